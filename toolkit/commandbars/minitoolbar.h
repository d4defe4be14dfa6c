// A small floating tool bar shown near the cursor (over selected text, or
// above a context menu). It fades with the cursor's distance: faint until
// the cursor comes close, opaque while the cursor is on it, gone when the
// cursor moves far away, the user types or clicks elsewhere, or the program
// loses activation. It runs its own message loop while it shows.
#pragma once

#include "toolkit/commandbars/popupbar.h"

class CTKMiniToolBar : public CTKPopupToolBar {
  DECLARE_SERIAL(CTKMiniToolBar)

 public:
  // How far the context menu and the mini bar stand apart.
  static constexpr int kContextMenuGap = 15;

  CTKMiniToolBar();
  ~CTKMiniToolBar() override;

  // A new mini bar of the command bars; the caller holds its one reference
  // and adds the controls.
  static CTKMiniToolBar* CreateMiniToolBar(CTKCommandBars* pCommandBars);

  // Shows the bar with its bottom at the point and runs it until it
  // closes; FALSE when it could not show.
  virtual BOOL TrackMiniBar(UINT nFlags, int x, int y);
  // Shows the context menu at the point with the bar 15 pixels above it (or
  // below it, without room above), both as wide as the wider. With
  // TPM_RETURNCMD the chosen command (0 for none), else 1; 0 without a menu
  // or when either could not show.
  virtual int TrackMiniBarWithContextMenu(CTKPopupBar* pContextMenu, UINT nFlags, int x, int y);
  // Applies the opacity the cursor's place asks for.
  void UpdateOpacity();
  // The cursor is on the bar or on a popup opened from it.
  BOOL IsCursorOverBar() const;

  // The opacity last applied (0-255), and whether the bar has been reached
  // (the gentler fading applies).
  int GetOpacity() const { return m_nOpacity; }
  BOOL IsSticky() const { return m_bSticky; }
  BOOL IsRunning() const { return m_bRunning; }

  // Over a shown bar the tip is its controls' business only.
  INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* pTI) const override;
  // The plain bar's tracking: leaving it keeps the window.
  BOOL SetTrackingMode(TKTrackingMode mode, BOOL bSelectFirst = TRUE, BOOL bKeyboard = FALSE) override;
  CTKPopupBar* Clone(BOOL bRecursive = FALSE) override;
  void Animate() override;
  // A preferred width wider than the controls need widens the bar.
  CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
  int HandleHookedMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;

 protected:
  int OnHookKeyDown(UINT nChar, LPARAM lParam) override;
  // The loop that runs while the bar shows.
  virtual void RunLoop();

 private:
  using PFNSETLAYEREDWINDOWATTRIBUTES = BOOL (*)(HWND, COLORREF, BYTE, DWORD);
  using PFNUPDATELAYEREDWINDOW = BOOL (*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);

  // Whether a faded window shows faded here; otherwise the bar is shown or
  // hidden instead.
  BOOL IsAlphaShown() const;
  // The opacity rule for a cursor at the screen point.
  void UpdateOpacityAt(POINT pt);
  void ApplyOpacity(int nAlpha);
  BOOL IsPointOverBar(POINT ptScreen) const;
  // Whether the message, looked at before it is taken, ends the loop; a
  // press on the bar closes the context menu instead.
  void CheckMessage(const MSG& msg);
  void Stop() { m_bRunning = FALSE; }
  // Lets go of the context menu (closing it when it still shows).
  void ForgetContextMenu();

  PFNSETLAYEREDWINDOWATTRIBUTES m_pfnSetLayeredWindowAttributes = nullptr;
  PFNUPDATELAYEREDWINDOW m_pfnUpdateLayeredWindow = nullptr;
  BOOL m_bSticky = FALSE;
  // -1 until the first opacity is applied: a bar that has just been shown
  // shows until its opacity says otherwise.
  int m_nOpacity = 0;
  BOOL m_bRunning = FALSE;
  // Held (one reference) while it shows with the bar.
  CTKRefPtr<CTKPopupBar> m_pContextMenu;
};
