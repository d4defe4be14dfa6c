// The status bar (window class "TKStatusBar"): a control bar at the bottom
// of a frame showing a row of panes. It lays them out itself (stretch
// panes share what is left, a pane that does not fit hides with every pane
// after it), draws them and a size gripper through the bars' look, lets
// the user hide and show panes from a right-click menu, and keeps that
// choice in the profile. The text of the pane of id 0 is the window text,
// so the frame's prompts reach it through WM_SETTEXT.
#pragma once

#include <utility>
#include <vector>

#include "platform/framework/afxframe.h"
#include "toolkit/commandbars/statusbarpane.h"
#include "toolkit/common/refptr.h"

class CTKCommandBars;
class CTKBarPaintManager;
class CTKImageManager;
class CTKToolTipContext;
class CTKPopupBar;
class CTKPropExchange;

// The window class of status bars.
#define TK_STATUSBAR_CLASSNAME u"TKStatusBar"
// Sets the bar's minimum height (wParam).
constexpr UINT kTKStatusBarSetMinHeight = 0x0400 + 8;

class CTKStatusBar : public CControlBar {
  DECLARE_DYNAMIC(CTKStatusBar)

 public:
  class CStatusCmdUI;
  class CControlCustomization;

  CTKStatusBar();
  ~CTKStatusBar() override;

  using CControlBar::Create;
  // The style's control-bar bits become the bar style; the size gripper
  // is on when the parent has a sizing frame.
  virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                      UINT nID = AFX_IDW_STATUS_BAR);
  // One pane per id; a non-zero id takes the string of that id as its
  // text. FALSE at the first id without a string (the panes made so far
  // stay).
  BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);

  // Appends (or inserts before nIndex) a pane; the bar takes over the
  // caller's reference. Null when the pane is null.
  CTKStatusBarPane* AddPane(CTKStatusBarPane* pPane, UINT nID, int nIndex = -1);
  CTKStatusBarPane* AddPane(UINT nID, int nIndex = -1);
  void RemoveAll();
  int GetPaneCount() const { return static_cast<int>(m_arrPanes.size()); }
  CTKStatusBarPane* GetPane(int nIndex) const;
  CTKStatusBarPane* FindPane(UINT nID) const;
  int CommandToIndex(UINT nID) const;
  DWORD GetPaneStyle(int nIndex) const;
  void SetPaneStyle(int nIndex, DWORD dwStyle);
  BOOL SetPaneText(int nIndex, LPCTSTR lpszText);
  CString GetPaneText(int nIndex) const;

  CTKBarPaintManager* GetPaintManager() const;
  CTKImageManager* GetImageManager() const;
  void SetCommandBars(CTKCommandBars* pCommandBars) { m_pCommandBars = pCommandBars; }
  CTKCommandBars* GetCommandBars() const { return m_pCommandBars; }
  // The bar's font, else the look's status-bar font. The bar keeps a copy.
  CFont* GetFont();
  void SetFont(CFont* pFont);
  void SetMinHeight(int nHeight) { m_nMinHeight = nHeight; }
  int GetMinHeight() const { return m_nMinHeight; }
  void SetGroupGap(int nGap);
  int GetGroupGap() const { return m_nGroupGap; }
  void EnableCustomization(BOOL bEnable = TRUE) { m_bCustomizable = bEnable; }
  BOOL IsCustomizationEnabled() const { return m_bCustomizable; }
  BOOL HasSizeGripper() const { return m_bSizeGripper; }
  void SetDrawDisabledText(BOOL bDraw) { m_bDrawDisabledText = bDraw; }
  BOOL GetDrawDisabledText() const { return m_bDrawDisabledText; }
  // In the ribbon look, the panes from this index on stand on the bar's
  // dark part.
  void SetDividerIndex(int nIndex) { m_nDividerIndex = nIndex; }
  int GetDividerIndex() const { return m_nDividerIndex; }
  CTKStatusBarPane* GetHotPane() const { return m_pHotPane; }
  CTKToolTipContext* GetToolTipContext() const { return m_pToolTipContext.Get(); }

  // The first visible pane whose rectangle holds the point, and that
  // rectangle.
  CTKStatusBarPane* HitTest(CPoint pt, CRect* lpRect = nullptr) const;

  // ---- saved state ----
  // "StatusBar" = 0 while hidden (none otherwise) and, with customisation
  // on, "StatusBarPanes" ("id=visible" joined with ";") in the section.
  void SaveState(LPCTSTR lpszProfileName);
  // Read whole and checked: entries that are not two numbers, id 0 or ids
  // no pane has are skipped.
  void LoadState(LPCTSTR lpszProfileName);
  // The panes' user visibility as stored, and the entries of a stored text
  // that read as "id=0" or "id=1" with a non-zero id (newlines part
  // entries as ";" does).
  CString GetPaneStateText() const;
  static std::vector<std::pair<UINT, BOOL>> ParsePaneStateText(const CString& strText);
  void ApplyPaneStates(const std::vector<std::pair<UINT, BOOL>>& arrStates);

  // ---- overridables ----
  virtual void DoPropExchange(CTKPropExchange* pPX);
  virtual void DrawPane(CDC* pDC, CTKStatusBarPane* pPane, CRect rcItem);
  virtual void RecalcLayout();
  virtual void DrawSizeGripper(CDC* pDC, CRect rcClient);
  // Sends WM_COMMAND with the pane's id to the parent.
  virtual void OnPaneClick(CTKStatusBarPane* pPane);
  virtual void OnSwitchClick(UINT nSwitchID);
  virtual CTKPopupBar* CreateCustomizationPopup();

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  void CalcInsideRect(CRect& rect, BOOL bHorz) const override;
  void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) override;
  INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* pTI) const override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  void PaintBar(CDC* pDC);
  void PlaceChildWindows();
  void SetHotPane(CTKStatusBarPane* pPane, CPoint point);
  void TrackHot(CPoint point);
  BOOL IsParentMaximized() const;
  int GripperWidth() const;
  void ShowCustomizationMenu(CPoint ptScreen);

  LRESULT OnNcHitTest(CPoint point);
  LRESULT OnSetText(LPARAM lParam);
  LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetTextLength();

  std::vector<CTKRefPtr<CTKStatusBarPane>> m_arrPanes;
  int m_nMinHeight = 20;
  CFont* m_pFont = nullptr;
  CTKStatusBarPane* m_pHotPane = nullptr;
  int m_nDividerIndex = 0;
  BOOL m_bSizeGripper = FALSE;
  int m_nGroupGap = 2;
  BOOL m_bCustomizable = FALSE;
  CTKCommandBars* m_pCommandBars = nullptr;
  CTKRefPtr<CTKToolTipContext> m_pToolTipContext;
  BOOL m_bDrawDisabledText = TRUE;
  BOOL m_bTrackingLeave = FALSE;

  friend class CTKStatusBarPane;
};

// The command-update object of one pane.
class CTKStatusBar::CStatusCmdUI : public CCmdUI {
 public:
  void Enable(BOOL bOn = TRUE) override;
  void SetCheck(int nCheck = 1) override;
  void SetText(LPCTSTR lpszText) override;
  CTKStatusBar* m_pBar = nullptr;
};
