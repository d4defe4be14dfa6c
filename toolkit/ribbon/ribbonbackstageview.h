// The backstage view: the full-window alternative to the application
// menu. Opened by the ribbon's system button, it covers the frame's client
// area below the tab row with a menu column of commands and tabs and, to
// its right, the page window of the active tab. The frame's other child
// windows hide while it is open and come back when it closes.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/common/refptr.h"

class CTKRibbonBar;
class CTKRibbonControlSystemButton;

// A tab of the view: shows its page window beside the menu.
class CTKRibbonBackstageTab : public CTKControl {
  DECLARE_SERIAL(CTKRibbonBackstageTab)

 public:
  explicit CTKRibbonBackstageTab(HWND hwndPage = nullptr);
  HWND GetPageWindow() const { return m_hwndPage; }
  void SetPageWindow(HWND hwndPage) { m_hwndPage = hwndPage; }
  int GetMinimumWidth() const { return m_nMinWidth; }
  int GetMinimumHeight() const { return m_nMinHeight; }
  void SetMinimumSize(int nWidth, int nHeight) {
    m_nMinWidth = nWidth;
    m_nMinHeight = nHeight;
  }
  void Copy(CTKControl* pSource, BOOL bRecursive = FALSE) override;

 private:
  HWND m_hwndPage = nullptr;
  int m_nMinWidth = 0;
  int m_nMinHeight = 0;
};

// A command of the view: runs once the view has closed.
class CTKRibbonBackstageCommand : public CTKControl {
  DECLARE_SERIAL(CTKRibbonBackstageCommand)

 public:
  CTKRibbonBackstageCommand();
};

// What the view sends the owner of its site frame before it shows, so that
// the application can fill it (wParam 0, lParam the view).
constexpr UINT kTKRibbonBackstageOpening = 10331;

class CTKRibbonBackstageView : public CTKCommandBar {
  DECLARE_DYNCREATE(CTKRibbonBackstageView)

 public:
  static constexpr int kMinMenuWidth = 132;
  // The top dock bar, which holds the ribbon and stays shown.
  static constexpr int kTopDockBarId = 59419;
  // What the active tab tells its site when it becomes active.
  static constexpr UINT kTabActivated = 0x1100;

  CTKRibbonBackstageView();
  ~CTKRibbonBackstageView() override;
  static CTKRibbonBackstageView* CreateBackstageView(CTKCommandBars* pCommandBars);

  // Opens over the frame of the system button; any other control is
  // refused.
  BOOL Popup(CTKControl* pControlPopup, BOOL bSelectFirst = FALSE) override;
  // Closes the view (its window goes).
  void Close();
  BOOL IsOpen() const { return m_bOpen; }
  BOOL SetTrackingMode(TKTrackingMode mode, BOOL bSelectFirst = TRUE, BOOL bKeyboard = FALSE) override;

  // Closes the view, then runs the command.
  void OnExecuteCommand(CTKControl* pItem);
  void SetActiveTab(CTKRibbonBackstageTab* pTab);
  CTKRibbonBackstageTab* GetActiveTab() const { return m_pActiveTab; }
  void SetSelectedItem(CTKControl* pItem);
  CTKControl* GetSelectedItem() const { return m_pSelected; }
  CTKControl* GetHotItem() const { return m_pHighlighted; }
  int IndexOf(const CTKControl* pItem) const;
  CTKControl* HitTestItem(CPoint point) const;
  static BOOL IsCommand(const CTKControl* pItem);
  int GetMenuWidth() const { return m_nMenuWidth; }
  CTKRibbonControlSystemButton* GetSystemButton() const { return m_pSystemButton.Get(); }
  // The frame's child windows hidden while the view is open.
  const std::vector<HWND>& GetHiddenWindows() const { return m_arrHiddenWindows; }
  void RecalcLayout();

#ifndef NDEBUG
  // The hot, selected and active items are the view's (the active one a
  // tab); open, the view has its window and button and the windows it hid
  // stay hidden; closed, it holds none of them.
  std::string CheckInvariants() const;
#endif

  int HandleHookedMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;

 protected:
  CTKRibbonBar* GetRibbonBar() const;
  CWnd* GetSiteFrame() const;
  void RefreshRibbonEnabledState();
  void DrawItems(CDC* pDC);
  // Hot, selected and active items that left the view are forgotten.
  int OnControlsChanged() override;

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  UINT OnGetDlgCode();
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnMouseLeave();
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  int m_nMenuWidth = kMinMenuWidth;
  CFont m_fntCommand;
  CFont m_fntTab;
  std::vector<HWND> m_arrHiddenWindows;
  CTKControl* m_pHighlighted = nullptr;
  CTKControl* m_pSelected = nullptr;
  CTKRibbonBackstageTab* m_pActiveTab = nullptr;
  CTKRefPtr<CTKRibbonControlSystemButton> m_pSystemButton;
  BOOL m_bOpen = FALSE;
  HWND m_hwndSite = nullptr;
  BOOL m_bTrackingLeave = FALSE;
};
