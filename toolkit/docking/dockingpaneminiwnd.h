// The floating frame: a small top-level frame that holds panes outside the
// site, through a top splitter container of its own (its only child). Its
// caption is the standard small-frame caption, or with the manager's themed
// floating frames one the look draws, with caption buttons, opacity and
// roll-up (the frame shrinks to its caption while the mouse is away).
#pragma once

#include "platform/framework/afxframe.h"
#include "toolkit/docking/dockingpanebase.h"
#include "toolkit/docking/dockingpanestayopen.h"

class CTKDockingPane;
class CTKDockingPaneSplitterContainer;

class CTKDockingPaneMiniWnd : public CMiniFrameWnd,
                              public CTKDockingPaneBaseContainer,
                              private CTKDockingPaneStayOpen::Node {
 public:
  static constexpr const char16_t* kWindowClass = u"TKDockingPaneMiniWnd";
  // Caption-button hover; roll-up's timers are CTKDockingPaneStayOpen's.
  static constexpr UINT_PTR kTimerHover = 2345;
  static constexpr UINT kHoverInterval = CTKDockingPaneStayOpen::kLeaveInterval;
  static constexpr int kThemedBorder = 3;
  // The themed caption under the border is this much deeper than the
  // look's caption height; the look's caption strip fills exactly that.
  static constexpr int kThemedCaptionExtra = 2;
  static constexpr LONG kThemedMinTrackWidth = 46;

  explicit CTKDockingPaneMiniWnd(CTKDockingPaneLayout* pLayout);
  ~CTKDockingPaneMiniWnd() override;

  // ---- node operations ----
  HWND GetPaneHwnd() const override { return m_hWnd; }
  void GetMinMaxInfo(MINMAXINFO* pMinMaxInfo) const override;
  void Invalidate() override;
  void OnChildContentChanged(BOOL bRelayout) override;
  void OnFocusChanged() override;
  void OnChildContainerChanged(CTKDockingPaneBase* pChild) override;
  void RemovePane(CTKDockingPaneBase* pChild) override;
  void Copy(CTKDockingPaneBase* pSource, CNodeMap* pMap, DWORD dwIgnoredOptions) override;
  BOOL IsCaptionButtonVisible(CTKDockingPaneCaptionButton* pButton) const override;
  void CreateContainer() override;
  void DeletePane() override;
  BOOL DoPropExchange(CTKPropExchange* pPX) override;

  // ---- own operations ----
  // Holds the node (a pane is wrapped in a tabbed container first) at the
  // screen rectangle and shows the frame.
  void Init(CTKDockingPaneBase* pNode, CRect rcScreen);
  BOOL CreateFrame(CRect rcScreen);
  // The content follows the frame's window: sites, container windows, the
  // panes' windows and the bars.
  void AttachContent();
  void RecalcLayout(BOOL bNotify = TRUE) override;
  void UpdateOpacity();
  void RefreshStyle();
  void ToggleRollUp() override;
  void Expand();
  // Out of sight with the manager's site, or back with it when the frame
  // has panes to show.
  void FollowSite(BOOL bSiteShown);
  // The manager's action for every pane; TRUE when one refuses.
  BOOL NotifyActionForPanes(TKDockingPaneAction action);
  // Moves the frame (or the stored rectangle) into the nearest work area
  // when its caption is out of reach there (off every screen, its top edge
  // above the work area, or less of it inside than a drag keeps) or when
  // it is larger than that work area.
  static CRect FitToWorkArea(CRect rcScreen);

  CTKDockingPaneSplitterContainer* GetTopContainer() const { return m_pTopContainer; }
  // The frame's rectangle: the window's, else the stored one.
  CRect GetFrameRect() const;
  BOOL IsActive() const { return m_bActive; }
  BOOL IsRollUp() const { return m_bRollUp; }
  BOOL IsCollapsing() const { return m_bCollapsing; }
  BOOL IsExpanded() const { return m_bExpanded; }
  BOOL CanClose() const { return m_bCanClose; }
  BOOL IsThemed() const;
  int GetExpandedHeight() const { return m_nExpandedHeight; }
  // The height the themed caption takes in the frame (without its border).
  int GetThemedCaptionHeight() const;
  // The single selected pane when the frame holds one tabbed container.
  CTKDockingPane* GetSelectedPane() const;
  int GetTabbedContainerCount() const;

 protected:
  void PostNcDestroy() override {}  // the layout owns the object
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnFrameTimer(UINT_PTR nIDEvent);
  void OnFrameClose();
  void OnFrameSetFocus();
  void OnFrameMinMaxInfo(MINMAXINFO* pMMI);
  // A caption double-click; TRUE when handled.
  BOOL OnCaptionDblClk();
  void OnFrameContextMenu(CPoint ptScreen);

  // Themed non-client handling; FALSE leaves the message to the frame.
  BOOL OnThemedNcMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  void PaintThemedFrame();
  void UpdateCaptionButtons();
  CTKDockingPaneCaptionButton* HitTestCaptionButton(CPoint ptScreen) const;
  void SetFrameHeight(int nHeight);
  void CollapseStep();
  void LeaveTick();
  void UpdateSystemMenu();
  void CloseFrame();
  void CloseFromCaption() override { OnFrameClose(); }

  BOOL m_bActive = FALSE;
  CTKDockingPaneSplitterContainer* m_pTopContainer = nullptr;  // also m_lstPanes' only entry
  BOOL m_bCanClose = TRUE;
  int m_nExpandedHeight = 0;   // "ExpandedHeight"
  int m_nStepsCount = 1;
  int m_nStep = 0;
  CTKDockingPaneStayOpen m_stayOpen;
  BOOL m_bRollUp = FALSE;      // "Collapsed"
  BOOL m_bExpanded = FALSE;    // expanded by hover
  BOOL m_bCollapsing = FALSE;
  BOOL m_bUpdatePending = FALSE;
  BOOL m_bLayingOut = FALSE;
  BOOL m_bHoverTimer = FALSE;
};
