// The side panel's caption and roll-up: its buttons (close and the pin),
// their hover, press and tips, the right click, and rolling up to the
// caption strip with the leave watch and the stepwise collapse. Every
// notification may reach an owner that changes the layout: the panel's
// life token is looked at after each.
#include <algorithm>

#include "platform/framework/afxmsg.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/tooltipcontext.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpanepaintmanager.h"
#include "toolkit/docking/dockingpaneres.h"
#include "toolkit/docking/dockingpanesidepanel.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

namespace {

// The panes of the panel, held while owners are told about them.
class HeldPanes {
 public:
  // Copies the pane list and takes a reference on each pane, so a handler that changes the
  // container or drops a pane leaves the loop over the copy valid.
  explicit HeldPanes(CTKDockingPaneTabbedContainer* pTabbed) {
    // Without a container the list stays empty and the loops over it do nothing.
    if (!pTabbed) return;
    m_panes = pTabbed->GetPanes();
    for (CTKDockingPane* pPane : m_panes) m_held.emplace_back(pPane);
  }
  const std::vector<CTKDockingPane*>& Get() const { return m_panes; }

 private:
  std::vector<CTKDockingPane*> m_panes;
  std::vector<CTKRefPtr<CTKDockingPane>> m_held;
};

}  // namespace

void CTKDockingPaneSidePanel::Invalidate() {
  if (m_hWnd) CWnd::Invalidate(FALSE);
}

BOOL CTKDockingPaneSidePanel::IsCaptionButtonVisible(CTKDockingPaneCaptionButton* pButton) const {
  // The selected pane speaks for the whole caption: its options hide or show the buttons, whatever
  // the other tabs allow. With no selected pane both buttons are hidden.
  CTKDockingPane* pPane = m_pTabbed ? m_pTabbed->GetSelected() : nullptr;
  if (!pPane) return FALSE;
  switch (static_cast<UINT>(pButton->GetID())) {
    case TK_IDS_DOCKINGPANE_CLOSE:
      return !(pPane->GetOptions() & OptNoClose);
    case TK_IDS_DOCKINGPANE_AUTOHIDE:
      return !(pPane->GetOptions() & OptNoHide);
    default:
      return FALSE;
  }
}

// The pin's picture is derived from m_bRollUp, so this has to run after that flag changes, as
// ToggleRollUp does.
void CTKDockingPaneSidePanel::UpdateCaptionButtons() {
  for (CTKDockingPaneCaptionButton* pButton : m_arrCaptionButtons)
    if (pButton->GetID() == static_cast<int>(TK_IDS_DOCKINGPANE_AUTOHIDE))
      pButton->SetState(m_bRollUp ? CTKDockingPaneCaptionButton::kStatePinLying : 0);
}

CTKDockingPaneCaptionButton* CTKDockingPaneSidePanel::HitTestCaptionButton(CPoint point) const {
  for (CTKDockingPaneCaptionButton* pButton : m_arrCaptionButtons)
    if (pButton->PtInRect(point) && pButton->IsVisible()) return pButton;
  return nullptr;
}

LRESULT CTKDockingPaneSidePanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  // The tip code sees the message before it is handled. The order matters, because a handler may
  // delete the panel and nothing of it may be used after the base call.
  if (CTKToolTipContext* pContext = pManager ? pManager->GetToolTipContext() : nullptr)
    if (m_hWnd) pContext->RelayToolTipMessage(this, message, wParam, lParam);
  return CWnd::WindowProc(message, wParam, lParam);
}

INT_PTR CTKDockingPaneSidePanel::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const {
  // The button's ID serves twice: as the string resource that holds the tip text and as the tool's
  // ID. The value -1 tells the framework that there is no tool at the point.
  CTKDockingPaneCaptionButton* pButton = HitTestCaptionButton(point);
  if (!pButton) return -1;
  CString strTip;
  strTip.LoadString(static_cast<UINT>(pButton->GetID()));
  if (strTip.IsEmpty()) return -1;
  CTKToolTipContext::InitToolInfoEx(pTI, m_hWnd, pButton->GetRect(), pButton->GetID(), strTip, strTip, u"", nullptr);
  return pButton->GetID();
}

void CTKDockingPaneSidePanel::ClosePanes() {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (!pManager) return;
  // Each pane answers for itself; the last one leaving empties the panel,
  // which may go meanwhile: only the held panes are touched.
  const HeldPanes panes(m_pTabbed);
  for (CTKDockingPane* pPane : panes.Get()) {
    if (pPane->GetOptions() & OptNoClose) continue;
    // A nonzero answer keeps this pane open, and the loop goes on to the next one.
    if (pManager->NotifyAction(TKDockingPaneAction::Closing, pPane)) continue;
    pManager->ClosePane(pPane);
    // A pane that still has a container did not really leave, so its closing is not reported.
    if (!pPane->GetContainer()) pManager->NotifyAction(TKDockingPaneAction::Closed, pPane);
  }
}

void CTKDockingPaneSidePanel::OnRButtonUp(UINT, CPoint point) {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  CTKDockingPane* pPane = m_pTabbed ? m_pTabbed->GetSelected() : nullptr;
  if (!pManager || !pPane) return;
  CPoint ptScreen = point;
  ClientToScreen(&ptScreen);
  // The structure lives on the stack, so an owner may use it during the notification but must not
  // keep its address.
  TK_DOCKINGPANE_MENU menu{pPane, this, {ptScreen.x, ptScreen.y}, {0, 0, 0, 0}};
  pManager->NotifyOwner(TKDockingPaneNotifyContextMenu, reinterpret_cast<LPARAM>(&menu));
}

void CTKDockingPaneSidePanel::OnMouseMove(UINT, CPoint point) {
  for (CTKDockingPaneCaptionButton* pButton : m_arrCaptionButtons)
    if (pButton->IsVisible()) pButton->OnMouseMove(point);
  // Windows drops a tracking request once the hover or leave message has been sent, so it is made
  // again on each move while the panel is a strip.
  if (m_bRollUp && !m_bExpanded) {
    // Resting on the caption strip opens it.
    TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m_hWnd, HOVER_DEFAULT};
    ::TrackMouseEvent(&tme);
  }
}

void CTKDockingPaneSidePanel::OnMouseLeave() {
  // The point lies outside the client area, so each button, hidden ones included, takes the mouse
  // as gone.
  for (CTKDockingPaneCaptionButton* pButton : m_arrCaptionButtons) pButton->OnMouseMove(CPoint(-1, -1));
}

void CTKDockingPaneSidePanel::OnMouseHover(UINT, CPoint) {
  // Only for the window the user works in: a panel of an inactive frame
  // stays rolled up under a passing mouse.
  if (m_bRollUp && !m_bExpanded && CTKDrawHelpers::IsTopParentActive(this)) Expand();
}

void CTKDockingPaneSidePanel::OnTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case CTKDockingPaneStayOpen::kTimerLeave:
      LeaveTick();
      break;
    case CTKDockingPaneStayOpen::kTimerCollapse:
      CollapseStep();
      break;
    default:
      break;
  }
}

// ---- roll-up -------------------------------------------------------------------------------------

BOOL CTKDockingPaneSidePanel::NotifyActionForPanes(TKDockingPaneAction action) {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (!pManager) return FALSE;
  // The token is copied because m_pAlive itself goes with the panel; the copy can still be read
  // after a handler has deleted it.
  const std::shared_ptr<bool> alive = m_pAlive;
  const HeldPanes panes(m_pTabbed);
  BOOL bRefused = FALSE;
  for (CTKDockingPane* pPane : panes.Get()) {
    // A panel removed by an earlier answer is named to no one.
    if (!*alive) break;
    // A refusal does not end the loop: the remaining panes are told as well, and one refusal
    // decides the result. Callers must look at their own token copy before they touch the panel
    // again.
    if (pManager->NotifyAction(action, pPane, this)) bRefused = TRUE;
  }
  return bRefused;
}

// Measured on the full place, not on the present window, so the answer stays right while the panel
// is rolled up or halfway through a collapse.
int CTKDockingPaneSidePanel::FullThickness() const {
  const BOOL bHorizontal = m_direction == TKDockingDirection::Top || m_direction == TKDockingDirection::Bottom;
  return bHorizontal ? m_rcFull.Height() : m_rcFull.Width();
}

CRect CTKDockingPaneSidePanel::ThicknessRect(int nThickness) const {
  // With a full place from 600 to 800 across and a thickness of 20, a left panel gets 600 to 620
  // and a right panel 780 to 800.
  CRect rc = m_rcFull;
  switch (m_direction) {
    case TKDockingDirection::Left:
      rc.right = rc.left + nThickness;
      break;
    case TKDockingDirection::Right:
      rc.left = rc.right - nThickness;
      break;
    case TKDockingDirection::Top:
      rc.bottom = rc.top + nThickness;
      break;
    default:
      rc.top = rc.bottom - nThickness;
      break;
  }
  return rc;
}

void CTKDockingPaneSidePanel::SetThickness(int nThickness) {
  if (!m_hWnd || m_rcFull.IsRectEmpty()) return;
  const CRect rc = ThicknessRect(nThickness);
  // SetWindowPos sends its size messages before it returns; the flag marks them as coming from the
  // panel's own positioning. The container is laid out once afterwards.
  m_bPositioning = TRUE;
  ::SetWindowPos(m_hWnd, nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  m_bPositioning = FALSE;
  LayoutContainer();
  Invalidate();
}

void CTKDockingPaneSidePanel::ToggleRollUp() {
  if (!m_pTabbed) return;
  const std::shared_ptr<bool> alive = m_pAlive;
  if (!m_bRollUp) {
    // The panes are asked before any state changes, so a refusal leaves the panel as it was.
    if (NotifyActionForPanes(TKDockingPaneAction::Pinning) || !*alive) return;
    m_nStep = m_nStepsCount;
    m_bRollUp = TRUE;
    // Rolling up does not shrink the panel at once. It counts as opened, and the leave watch
    // started here brings on the collapse later.
    m_bExpanded = TRUE;
    m_stayOpen.Watch(m_hWnd, CTKDockingPaneStayOpen::kLeaveTicksRetry);
  } else {
    if (NotifyActionForPanes(TKDockingPaneAction::Unpinning) || !*alive) return;
    // Taken before the flags are cleared: a panel that is open and not collapsing already has its
    // full thickness and needs no resizing.
    const BOOL bFull = m_bExpanded && !m_bCollapsing;
    m_bRollUp = FALSE;
    m_bExpanded = FALSE;
    m_bCollapsing = FALSE;
    m_nStep = m_nStepsCount;
    if (m_hWnd) {
      KillTimer(CTKDockingPaneStayOpen::kTimerLeave);
      KillTimer(CTKDockingPaneStayOpen::kTimerCollapse);
    }
    if (!bFull) SetThickness(FullThickness());
  }
  UpdateCaptionButtons();
  Invalidate();
  // Comes last because a handler may delete the panel; no member is used after it.
  NotifyActionForPanes(m_bRollUp ? TKDockingPaneAction::Pinned : TKDockingPaneAction::Unpinned);
}

void CTKDockingPaneSidePanel::Expand() {
  // A running collapse has already cleared m_bExpanded, so it passes this test and can be turned
  // back into an opening.
  if (!m_hWnd || !m_bRollUp || m_bExpanded) return;
  const std::shared_ptr<bool> alive = m_pAlive;
  // Ends a running collapse first, so owners hear that it is over before they are asked about the
  // opening.
  StopCollapse();
  if (!*alive || !m_hWnd) return;
  if (NotifyActionForPanes(TKDockingPaneAction::Expanding) || !*alive || !m_hWnd) return;
  m_bExpanded = TRUE;
  m_nStep = m_nStepsCount;
  SetThickness(FullThickness());
  m_stayOpen.Watch(m_hWnd, CTKDockingPaneStayOpen::kLeaveTicksExpanded);
  NotifyActionForPanes(TKDockingPaneAction::Expanded);
}

void CTKDockingPaneSidePanel::StopCollapse() {
  if (!m_bCollapsing) return;
  // Cleared before the notification, so a handler that comes back here does not report the end
  // twice.
  m_bCollapsing = FALSE;
  if (m_hWnd) KillTimer(CTKDockingPaneStayOpen::kTimerCollapse);
  NotifyActionForPanes(TKDockingPaneAction::Collapsed);
}

void CTKDockingPaneSidePanel::LeaveTick() {
  if (m_stayOpen.OnLeaveTimer(m_hWnd, m_bRollUp && m_bExpanded, m_bCollapsing) != CTKDockingPaneStayOpen::Tick::Due)
    return;
  const std::shared_ptr<bool> alive = m_pAlive;
  const BOOL bRefused = NotifyActionForPanes(TKDockingPaneAction::Collapsing);
  // Checked before the refusal is handled, since m_stayOpen is a member and goes with the panel.
  if (!*alive || !m_hWnd) return;
  if (bRefused) {
    m_stayOpen.CollapseRefused();
    return;
  }
  m_bCollapsing = TRUE;
  // From here on Expand accepts a call again, so the mouse resting on the panel can reverse the
  // collapse.
  m_bExpanded = FALSE;
  CTKDockingPaneStayOpen::BeginCollapse(m_hWnd);
}

void CTKDockingPaneSidePanel::CollapseStep() {
  if (!m_bCollapsing) {
    KillTimer(CTKDockingPaneStayOpen::kTimerCollapse);
    return;
  }
  // With 4 steps and a full thickness of 200 the ticks give 150, 100, 50 and then the caption
  // size. The next tick takes the counter to -1, which ends the collapse and reports it.
  --m_nStep;
  if (m_nStep < 0) {
    m_nStep = 0;
    m_bCollapsing = FALSE;
    KillTimer(CTKDockingPaneStayOpen::kTimerCollapse);
    NotifyActionForPanes(TKDockingPaneAction::Collapsed);
    return;
  }
  // The caption size is the floor, so the strip stays reachable. The divisor is at least 1, so a
  // step count of zero cannot divide by zero.
  SetThickness(std::max(GetCaptionSize(), FullThickness() * m_nStep / std::max(1, m_nStepsCount)));
}
