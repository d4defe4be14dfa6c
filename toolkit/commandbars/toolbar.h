// A tool bar: the bars the command bars keep in their list (the menu bar
// among them), docked in one of the four dock bars or floating.
//
// What it does now: it holds its id (the bar id), whether the application
// defined it or it was torn off a popup, its own visibility and where it
// is; it makes its window (class "TKToolBar") as a child for a dock bar or
// as an owned floating window, shows and hides it, and steps aside while
// the frame shows print preview. It lays its controls out in one row with
// the layout engine. Its chevron, caption buttons, dragging, docked and
// floating layouts and reset are still to come.
#pragma once

#include "toolkit/commandbars/commandbar.h"

class CTKDockBar;

class CTKToolBar : public CTKCommandBar {
  DECLARE_DYNCREATE(CTKToolBar)

 public:
  // A new tool bar may dock on every side, float and hide what does not fit.
  static constexpr DWORD kDefaultFlags = kTKBarFlagAlignTop | kTKBarFlagAlignBottom | kTKBarFlagAlignLeft |
                                         kTKBarFlagAlignRight | kTKBarFlagFloating | kTKBarFlagHideWrap;

  CTKToolBar();
  ~CTKToolBar() override;

  // Makes the bar's window when it has none or has one of the other kind
  // (docked: a child of the parent; floating: a window the parent owns).
  // FALSE only when the window cannot be made.
  virtual BOOL CreateBarWindow(CWnd* pParent, BOOL bFloating);
  // 0-3 docks the bar on that side, 4 floats it; FALSE for any other
  // position, without command bars or when the bar's window cannot be made.
  virtual BOOL SetPosition(TKBarPosition position);
  // The position the command bars gave the bar when they placed it.
  void SetBarPosition(TKBarPosition position) { m_barPosition = position; }

  // The bar's own visibility: hiding leaves tracking, the window follows,
  // the site hears of it and a torn-off bar goes away.
  void SetVisible(BOOL bVisible) override;
  BOOL IsVisible() const override { return m_bVisible; }
  // The flag alone, for a bar being taken away.
  void SetVisibleFlag(BOOL bVisible) { m_bVisible = bVisible; }
  // Visible and with a window that shows a non-empty rectangle.
  BOOL IsVisibleOnScreen() const;

  CTKDockBar* GetDockBar() const { return m_pDockBar; }
  void SetDockBar(CTKDockBar* pDockBar) { m_pDockBar = pDockBar; }
  BOOL IsBuiltIn() const { return m_bBuiltIn; }
  void SetBuiltIn(BOOL bBuiltIn) { m_bBuiltIn = bBuiltIn; }
  BOOL IsTearOff() const { return m_bTearOff; }
  void SetTearOff(BOOL bTearOff) { m_bTearOff = bTearOff; }
  BOOL IsContextMenuPresent() const { return m_bContextMenuPresent; }
  void SetContextMenuPresent(BOOL bPresent) { m_bContextMenuPresent = bPresent; }

  // Entering hides a visible bar and remembers it was; leaving shows it again.
  void OnSetPreviewMode(BOOL bPreview);

  // The bar's size for a length along its dock bar (one row of controls).
  virtual CSize CalcDockingLayout(int nLength, DWORD dwMode);
  // A floating bar takes its size; a docked one asks for the frame's layout.
  void OnRecalcLayout() override;

  static constexpr const char16_t* kWindowClass = u"TKToolBar";

 protected:
  CTKDockBar* m_pDockBar = nullptr;
  BOOL m_bBuiltIn = TRUE;
  BOOL m_bTearOff = FALSE;
  BOOL m_bPreviewVisible = FALSE;
  BOOL m_bPreviewHidden = FALSE;
  BOOL m_bContextMenuPresent = TRUE;
  BOOL m_bInRecalcLayout = FALSE;
  BOOL m_bVisible = TRUE;
  // Where a floating window first appears.
  CPoint m_ptFloat;
};
