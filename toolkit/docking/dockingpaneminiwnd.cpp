// The floating frame: its tree side (holding a top splitter, copying,
// storing), its window (standard or themed frame) and roll-up.
#include "toolkit/docking/dockingpaneminiwnd.h"

#include <algorithm>

#include "platform/framework/afxmsg.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/tooltipcontext.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"
#include "toolkit/docking/dockingpanecontext.h"
#include "toolkit/docking/dockingpanelayout.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpanepaintmanager.h"
#include "toolkit/docking/dockingpaneres.h"
#include "toolkit/docking/dockingpanesplittercontainer.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

namespace {

// Every tabbed container below a node, in tree order.
std::vector<CTKDockingPaneTabbedContainer*> TabbedBelow(CTKDockingPaneBase* pNode) {
  std::vector<CTKDockingPaneTabbedContainer*> result;
  if (!pNode) return result;
  CTKDockingPaneBaseList list;
  pNode->FindPane(TKDockingPaneType::TabbedContainer, &list);
  // Containers without content are left out, so the size of the result tells callers whether the
  // frame is empty, has one caption to lend, or has several.
  for (CTKDockingPaneBase* p : list)
    if (!p->IsEmpty()) result.push_back(static_cast<CTKDockingPaneTabbedContainer*>(p));
  return result;
}

// Collects the panes into a list of its own, so callers walk a copy while a notification or a
// close changes the tree. It holds plain pointers; a caller that may cause a pane's release must
// hold the pane itself, as CloseFrame does.
std::vector<CTKDockingPane*> PanesBelow(CTKDockingPaneBase* pNode) {
  std::vector<CTKDockingPane*> result;
  if (!pNode) return result;
  CTKDockingPaneBaseList list;
  pNode->FindPane(TKDockingPaneType::Pane, &list);
  for (CTKDockingPaneBase* p : list) result.push_back(static_cast<CTKDockingPane*>(p));
  return result;
}

// The node and every container below it of a type, empty ones included
// (FindPane passes over empty ones), in tree order.
void ContainersOfTypeFrom(CTKDockingPaneBase* pNode, TKDockingPaneType type, CTKDockingPaneBaseList* pList) {
  // The node goes in before its children, so a parent precedes what it holds in the list.
  if (pNode->IsType(type)) pList->push_back(pNode);
  const auto* pContainer = dynamic_cast<const CTKDockingPaneBaseContainer*>(pNode);
  // A node that is no container, such as a pane, ends the descent.
  if (!pContainer) return;
  for (CTKDockingPaneBase* pChild : pContainer->GetChildren()) ContainersOfTypeFrom(pChild, type, pList);
}

}  // namespace

CTKDockingPaneMiniWnd::CTKDockingPaneMiniWnd(CTKDockingPaneLayout* pLayout)
    : CTKDockingPaneBaseContainer(TKDockingPaneType::MiniWnd, pLayout) {
  // The frame has no site of its own: its rectangle is in screen coordinates.
  m_pDockingSite = nullptr;
  for (UINT id : {TK_IDS_DOCKINGPANE_CLOSE, TK_IDS_DOCKINGPANE_AUTOHIDE, TK_IDS_DOCKINGPANE_MENU})
    m_arrCaptionButtons.push_back(new CTKDockingPaneCaptionButton(static_cast<int>(id), this));
}

CTKDockingPaneMiniWnd::~CTKDockingPaneMiniWnd() {
  // The window goes while the object is still of this class, so messages sent during destruction
  // still reach its own overrides. After DeletePane the handle is already gone and this does
  // nothing.
  if (m_hWnd) DestroyWindow();
}

// Ends the object's life: it must have been made with new, and no member may be touched after the
// call.
void CTKDockingPaneMiniWnd::DeletePane() {
  if (m_hWnd) DestroyWindow();
  delete this;
}

// ---- node operations -----------------------------------------------------------------------------

void CTKDockingPaneMiniWnd::GetMinMaxInfo(MINMAXINFO* pMinMaxInfo) const {
  // While the frame is collapsed or collapsing its height is meant to be below the content's
  // minimum, so the content sets no limits then.
  if (!m_pTopContainer || (m_bRollUp && !m_bExpanded) || m_bCollapsing) return;
  MINMAXINFO info;
  m_pTopContainer->GetMinMaxInfo(&info);
  // The splitter's limits are for the client area; the frame's must include its borders and
  // caption. A content minimum of 200 in a window 16 wider than its client area makes a frame
  // minimum of 216. Without a window the difference counts as 0.
  CSize nc(0, 0);
  if (m_hWnd) {
    CRect rcWindow, rcClient;
    ::GetWindowRect(m_hWnd, &rcWindow);
    ::GetClientRect(m_hWnd, &rcClient);
    nc = CSize(rcWindow.Width() - rcClient.Width(), rcWindow.Height() - rcClient.Height());
  }
  // Limits are only ever tightened: the larger minimum and the smaller maximum win, so what the
  // caller put in must be valid beforehand.
  pMinMaxInfo->ptMinTrackSize.x = std::max(pMinMaxInfo->ptMinTrackSize.x, info.ptMinTrackSize.x + nc.cx);
  pMinMaxInfo->ptMinTrackSize.y = std::max(pMinMaxInfo->ptMinTrackSize.y, info.ptMinTrackSize.y + nc.cy);
  pMinMaxInfo->ptMaxTrackSize.x = std::min(pMinMaxInfo->ptMaxTrackSize.x, info.ptMaxTrackSize.x + nc.cx);
  pMinMaxInfo->ptMaxTrackSize.y = std::min(pMinMaxInfo->ptMaxTrackSize.y, info.ptMaxTrackSize.y + nc.cy);
}

void CTKDockingPaneMiniWnd::Invalidate() {
  // Only a themed frame has its non-client area repainted here; a standard one is left to the
  // system.
  if (!m_hWnd || !IsThemed()) return;
  CWnd::Invalidate(FALSE);
  ::SendMessage(m_hWnd, WM_NCPAINT, 0, 0);
}

// Brings the frame in line with its content: caption, title, close command, size and visibility,
// then buttons, layout and focus. It runs at once when called; OnChildContainerChanged instead
// sets m_bUpdatePending and posts an idle message.
void CTKDockingPaneMiniWnd::OnChildContentChanged(BOOL) {
  if (!m_pTopContainer || !m_hWnd) return;
  m_bUpdatePending = FALSE;
  const std::vector<CTKDockingPaneTabbedContainer*> tabbed = TabbedBelow(m_pTopContainer);
  if (tabbed.empty()) {
    // Nothing left to show: the frame hides until a pane comes back to one
    // of its containers, or the layout removes it.
    ::ShowWindow(m_hWnd, SW_HIDE);
    return;
  }
  // A single container lends the frame its caption.
  for (CTKDockingPaneTabbedContainer* pTabbed : tabbed) {
    // With two or more containers each shows its own caption, as the frame's title is then left
    // empty; with one, the title comes from that container.
    pTabbed->ShowCaption(tabbed.size() > 1);
    pTabbed->Invalidate();
  }
  SetWindowText(tabbed.size() == 1 ? static_cast<LPCTSTR>(tabbed.front()->GetTitle()) : u"");
  if (!tabbed.empty()) {
    // One pane without OptNoClose is enough to make the frame closable. CloseFrame then passes
    // over the panes that have the option.
    m_bCanClose = FALSE;
    for (CTKDockingPane* pPane : PanesBelow(m_pTopContainer))
      if (!(pPane->GetOptions() & OptNoClose)) m_bCanClose = TRUE;
    UpdateSystemMenu();
    // A rolled-up frame is fitted only while it is expanded, otherwise this would undo the height
    // that CollapseStep set.
    if (!(m_bRollUp && !m_bExpanded) && !m_bCollapsing) {
      // Fit the frame to what its content allows.
      MINMAXINFO info{};
      // GetMinMaxInfo only narrows what it is given, so it starts from the widest range.
      info.ptMinTrackSize = {0, 0};
      info.ptMaxTrackSize = {32000, 32000};
      GetMinMaxInfo(&info);
      CRect rc;
      ::GetWindowRect(m_hWnd, &rc);
      // The upper bound is raised to the minimum if it lies below it, because std::clamp needs
      // ordered bounds. With a minimum of 300 and a maximum of 200, a width of 250 becomes 300.
      const int cx = std::clamp<int>(rc.Width(), info.ptMinTrackSize.x, std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
      const int cy = std::clamp<int>(rc.Height(), info.ptMinTrackSize.y, std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
      if (cx != rc.Width() || cy != rc.Height())
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Away with the site, the frame comes back with it.
    const CTKDockingPaneManager* pManager = GetDockingPaneManager();
    // SW_SHOWNA shows the frame without activating it, so a content change does not take the focus
    // from where the user works.
    if (!::IsWindowVisible(m_hWnd) && !(pManager && pManager->IsSiteHidden())) ::ShowWindow(m_hWnd, SW_SHOWNA);
  }
  UpdateCaptionButtons();
  RecalcLayout(FALSE);
  ::SendMessage(m_hWnd, WM_NCPAINT, 0, 0);
  OnFocusChanged();
}

// Follows the site's visibility without touching the content. A frame whose containers are all
// empty stays hidden when the site returns.
void CTKDockingPaneMiniWnd::FollowSite(BOOL bSiteShown) {
  if (!m_hWnd) return;
  if (!bSiteShown) ::ShowWindow(m_hWnd, SW_HIDE);
  else if (!TabbedBelow(m_pTopContainer).empty()) ::ShowWindow(m_hWnd, SW_SHOWNA);
}

void CTKDockingPaneMiniWnd::OnFocusChanged() {
  if (!m_hWnd) return;
  HWND hwndFocus = ::GetFocus();
  BOOL bActive = FALSE;
  if (hwndFocus) {
    bActive = hwndFocus == m_hWnd || ::IsChild(m_hWnd, hwndFocus);
    // A focused window may be a popup that belongs to the frame or to something inside it. Its
    // owner is checked too, so opening such a popup does not make the frame look inactive.
    HWND hwndOwner = ::GetWindow(hwndFocus, GW_OWNER);
    if (!bActive && hwndOwner) bActive = hwndOwner == m_hWnd || ::IsChild(m_hWnd, hwndOwner);
  }
  // Without a change there is nothing to repaint, which keeps frequent focus messages cheap.
  if (bActive == m_bActive) return;
  m_bActive = bActive;
  if (IsThemed()) ::SendMessage(m_hWnd, WM_NCPAINT, 0, 0);
  UpdateOpacity();
}

void CTKDockingPaneMiniWnd::OnChildContainerChanged(CTKDockingPaneBase*) {
  // The tree may be half-way through a change (a splitter being replaced):
  // the frame looks at its content at the next idle time, and hides when
  // nothing is left to show.
  if (!m_hWnd) return;
  m_bUpdatePending = TRUE;
  PostMessage(WM_IDLEUPDATECMDUI);
}

// Lets go of the top splitter, the only child a frame has; any other node is ignored. Both
// directions of the link are cleared, and the frame hides but is not deleted here.
void CTKDockingPaneMiniWnd::RemovePane(CTKDockingPaneBase* pChild) {
  if (!pChild || pChild != m_pTopContainer) return;
  m_lstPanes.clear();
  m_pTopContainer = nullptr;
  pChild->SetParentContainer(nullptr);
  if (m_hWnd) ::ShowWindow(m_hWnd, SW_HIDE);
  // An empty frame has no height worth keeping rolled up, so the next content starts in an open
  // one.
  m_bRollUp = FALSE;
}

void CTKDockingPaneMiniWnd::Copy(CTKDockingPaneBase* pSource, CNodeMap* pMap, DWORD dwIgnoredOptions) {
  auto* pFrom = static_cast<CTKDockingPaneMiniWnd*>(pSource);
  CTKDockingPaneBase::Copy(pSource, pMap, dwIgnoredOptions);
  // Taken from the source's window if it has one, since m_rcWindow is not updated as the user
  // moves the frame.
  m_rcWindow = pFrom->GetFrameRect();
  m_bRollUp = pFrom->m_bRollUp;
  m_nExpandedHeight = pFrom->m_nExpandedHeight;
  if (pFrom->m_hWnd && pFrom->m_bRollUp) {
    // A rolled-up frame is stored at its full height.
    if (pFrom->m_nExpandedHeight > 0) m_rcWindow.bottom = m_rcWindow.top + pFrom->m_nExpandedHeight;
  }
  if (pFrom->m_pTopContainer) {
    // The clone belongs to this frame's layout, not the source's, and is linked below only if
    // cloning gave a node.
    auto* pTop = static_cast<CTKDockingPaneSplitterContainer*>(pFrom->m_pTopContainer->Clone(m_pLayout, pMap, dwIgnoredOptions));
    if (pTop) {
      m_pTopContainer = pTop;
      m_lstPanes.assign(1, pTop);
      pTop->SetParentContainer(this);
    }
  }
  // A user layout is only a stored arrangement here and gets no window; a copy into any other
  // layout gets its frame at once.
  if (m_pLayout && !m_pLayout->IsUserLayout()) CreateContainer();
}

BOOL CTKDockingPaneMiniWnd::IsCaptionButtonVisible(CTKDockingPaneCaptionButton* pButton) const {
  switch (static_cast<UINT>(pButton->GetID())) {
    case TK_IDS_DOCKINGPANE_CLOSE:
      return m_bCanClose;
    case TK_IDS_DOCKINGPANE_MENU: {
      // GetSelectedPane gives null unless there is exactly one filled container, so a frame with
      // several shows no menu button.
      CTKDockingPane* pPane = GetSelectedPane();
      return pPane && (pPane->GetOptions() & OptMenuButton);
    }
    default:
      return TRUE;
  }
}

void CTKDockingPaneMiniWnd::CreateContainer() {
  // Calling this again is harmless: a frame with a window is left as it is, its content not
  // attached a second time.
  if (m_hWnd || !m_pLayout || m_pLayout->IsUserLayout()) return;
  if (!CreateFrame(m_rcWindow)) return;
  AttachContent();
}

// Makes this window the site of the whole tree below it. Sites are set before a container creates
// its window, since the window is made in the site the container names, and splitters are rebuilt
// only once the tabbed containers stand.
void CTKDockingPaneMiniWnd::AttachContent() {
  if (!m_hWnd || !m_pTopContainer) return;
  // Empty containers too (a frame restored empty is all empty ones): a pane
  // added to one later makes its window in the site the container names.
  m_pTopContainer->SetDockingSite(this);
  CTKDockingPaneBaseList splitters;
  ContainersOfTypeFrom(m_pTopContainer, TKDockingPaneType::SplitterContainer, &splitters);
  for (CTKDockingPaneBase* pNode : splitters) pNode->SetDockingSite(this);
  CTKDockingPaneBaseList tabbed;
  ContainersOfTypeFrom(m_pTopContainer, TKDockingPaneType::TabbedContainer, &tabbed);
  for (CTKDockingPaneBase* pNode : tabbed) {
    auto* pTabbed = static_cast<CTKDockingPaneTabbedContainer*>(pNode);
    pTabbed->SetDockingSite(this);
    // An empty container only learns its site; its window waits until a pane arrives.
    if (pTabbed->IsEmpty()) continue;
    pTabbed->CreateContainer();
    for (CTKDockingPane* pPane : pTabbed->GetPanes()) pPane->SetParentContainer(pTabbed);
  }
  for (CTKDockingPaneBase* pNode : splitters) static_cast<CTKDockingPaneSplitterContainer*>(pNode)->RebuildSplitters();
  // Title, buttons and visibility wait for the idle message, when the tree has settled, and the
  // layout is delayed as well.
  m_bUpdatePending = TRUE;
  PostMessage(WM_IDLEUPDATECMDUI);
  DelayRecalcLayout(TRUE);
}

// One path serves storing and loading: the locals are filled from the frame first, and the
// exchange either writes them or overwrites them. When loading, any missing edge, bad size or
// unsuitable child fails the whole frame. No window is made here; CreateContainer does that later.
BOOL CTKDockingPaneMiniWnd::DoPropExchange(CTKPropExchange* pPX) {
  if (!CTKDockingPaneBase::DoPropExchange(pPX)) return FALSE;
  auto* pContext = static_cast<CTKDockingPaneLayout::CExchangeContext*>(pPX->m_pLoadParent);
  if (!pContext) return FALSE;
  CRect rc = pPX->IsStoring() ? GetFrameRect() : CRect(0, 0, 0, 0);
  // A collapsed frame is stored with its full height, as Copy does, so the rectangle alone
  // describes the open frame.
  if (pPX->IsStoring() && m_bRollUp && m_nExpandedHeight > 0) rc.bottom = rc.top + m_nExpandedHeight;
  int top = static_cast<int>(rc.top), bottom = static_cast<int>(rc.bottom);
  int left = static_cast<int>(rc.left), right = static_cast<int>(rc.right);
  if (!PropExchangeInt(pPX, u"WindowRectTopPos", &top) || !PropExchangeInt(pPX, u"WindowRectBottomPos", &bottom) ||
      !PropExchangeInt(pPX, u"WindowRectLeftPos", &left) || !PropExchangeInt(pPX, u"WindowRectRightPos", &right))
    return FALSE;
  PropExchangeBoolDefault(pPX, u"Collapsed", &m_bRollUp, FALSE);
  PropExchangeIntDefault(pPX, u"ExpandedHeight", &m_nExpandedHeight, 0);
  int number = CTKDockingPaneLayout::CExchangeContext::NumberOf(m_pTopContainer);
  // The key has to keep this exact spelling: the same string writes and reads, so layouts stored
  // with it would not be found under another.
  if (!PropExchangeInt(pPX, u"TopContaner", &number)) return FALSE;
  // Everything below checks and takes over loaded values, so storing ends here.
  if (pPX->IsStoring()) return TRUE;
  // A frame is a window on some screen: its edges must make a rectangle of
  // a sane size, and its content must be a splitter of its own.
  // Edges are checked before they are subtracted: a hostile store may hold
  // values whose difference does not fit an int.
  if (left < -kTKDockingLayoutMaxSize || left > kTKDockingLayoutMaxSize || top < -kTKDockingLayoutMaxSize ||
      top > kTKDockingLayoutMaxSize)
    return FALSE;
  // The difference is taken in 64 bits because right and bottom have not been checked yet. With
  // left at -10 and right at 2147483647 the width is 2147483657, more than an int holds, and it is
  // compared with the limit as it is.
  const long long width = static_cast<long long>(right) - left, height = static_cast<long long>(bottom) - top;
  if (width <= 0 || height <= 0 || width > kTKDockingLayoutMaxSize || height > kTKDockingLayoutMaxSize) return FALSE;
  if (m_nExpandedHeight < 0 || m_nExpandedHeight > kTKDockingLayoutMaxSize) return FALSE;
  // The stored number becomes a node only through ClaimChild; a null result or anything but a
  // splitter rejects the frame.
  CTKDockingPaneBase* pNode = pContext->ClaimChild(number, this);
  if (!pNode || !pNode->IsType(TKDockingPaneType::SplitterContainer)) return FALSE;
  // The rectangle and the top container are taken over only after the checks above have passed.
  m_rcWindow = CRect(left, top, right, bottom);
  m_pTopContainer = static_cast<CTKDockingPaneSplitterContainer*>(pNode);
  m_lstPanes.assign(1, pNode);
  pNode->SetParentContainer(this);
  return TRUE;
}

// ---- own operations ------------------------------------------------------------------------------

CRect CTKDockingPaneMiniWnd::GetFrameRect() const {
  // Before the window exists the remembered rectangle stands in for it, as in a user layout or a
  // frame just loaded.
  if (!m_hWnd) return m_rcWindow;
  CRect rc;
  ::GetWindowRect(m_hWnd, &rc);
  return rc;
}

BOOL CTKDockingPaneMiniWnd::IsThemed() const {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  return pManager && pManager->m_bThemedFloatingFrames;
}

int CTKDockingPaneMiniWnd::GetThemedCaptionHeight() const {
  CTKDockingPanePaintManager* pPaintManager = GetPaintManager();
  // The fixed height serves while there is no paint manager to ask, so callers always have a
  // height to work with.
  return pPaintManager ? pPaintManager->GetCaptionHeight() : 18;
}

int CTKDockingPaneMiniWnd::GetTabbedContainerCount() const {
  return static_cast<int>(TabbedBelow(m_pTopContainer).size());
}

CTKDockingPane* CTKDockingPaneMiniWnd::GetSelectedPane() const {
  const std::vector<CTKDockingPaneTabbedContainer*> tabbed = TabbedBelow(m_pTopContainer);
  // With several containers no single pane speaks for the frame, so the answer is null, as it is
  // for an empty one.
  return tabbed.size() == 1 ? tabbed.front()->GetSelected() : nullptr;
}

// Returns the rectangle unchanged if it fits and its caption can be reached, otherwise shrinks and
// shifts it into the nearest monitor's work area. In a work area from 0,0 to 1920,1040, a 400 by
// 300 frame at 3000,100 overlaps by -1080, so it moves to x = 1520 and keeps y = 100.
CRect CTKDockingPaneMiniWnd::FitToWorkArea(CRect rc) {
  HMONITOR monitor = ::MonitorFromRect(&rc, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!monitor || !::GetMonitorInfoW(monitor, &info)) return rc;
  const CRect work(info.rcWork);
  const bool fits = rc.Width() <= work.Width() && rc.Height() <= work.Height();
  // Its caption within reach, as much of it as a drag leaves inside the
  // work area at least: the user put it there. A frame the user can neither
  // drag nor double-click (less of it left on the screen, its caption
  // above the work area) has no command that brings it back.
  const int keep = CTKDockingPaneContext::kWorkAreaKeep;
  const int across = std::min<int>(rc.right, work.right) - std::max<int>(rc.left, work.left);
  // A frame narrower than the margin need only be visible over its whole width, since more than
  // that can't be asked of it.
  const bool reachable = rc.top >= work.top && rc.top <= work.bottom - keep && across >= std::min<int>(keep, rc.Width());
  if (fits && reachable) return rc;
  // Off every screen, out of reach, or larger than the work area (stored
  // on a larger screen, its tabs and edges out of reach): into the nearest
  // work area, as much of it as fits.
  const int cx = std::min(rc.Width(), work.Width()), cy = std::min(rc.Height(), work.Height());
  const int x = std::clamp<int>(rc.left, work.left, work.right - cx);
  const int y = std::clamp<int>(rc.top, work.top, work.bottom - cy);
  return CRect(x, y, x + cx, y + cy);
}

BOOL CTKDockingPaneMiniWnd::CreateFrame(CRect rc) {
  if (m_hWnd) return TRUE;
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  // The site supplies the owner window, so there is no frame without a manager and a site.
  if (!pManager || !pManager->GetSite()) return FALSE;
  CTKDrawHelpers::RegisterWndClass(nullptr, kWindowClass, CS_DBLCLKS, nullptr, nullptr);
  CWnd* pOwner = pManager->GetSite();
  // A popup is owned by a top-level window, so a site that is a child window passes the role to
  // its top-level parent.
  if (pOwner->GetStyle() & WS_CHILD) pOwner = pOwner->GetTopLevelParent();
  DWORD dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | MFS_BLOCKSYSMENU;
  if (pManager->m_bSyncActiveFloatingFrames) dwStyle |= MFS_SYNCACTIVE;
  // Clearing WS_BORDER and WS_DLGFRAME also removes WS_CAPTION, which is made of the two; a themed
  // frame has no system caption or sizing border.
  if (IsThemed()) dwStyle &= ~static_cast<DWORD>(WS_BORDER | WS_THICKFRAME | WS_DLGFRAME);
  const DWORD dwExStyle = pManager->IsLayoutRTL() ? WS_EX_LAYOUTRTL : 0;
  rc = FitToWorkArea(rc);
  if (!CMiniFrameWnd::CreateEx(dwExStyle, kWindowClass, u"", dwStyle, rc, pOwner, 0)) return FALSE;
  // With FALSE this is the window's own copy of the system menu, so the changes do not reach other
  // windows.
  if (CMenu* pMenu = GetSystemMenu(FALSE)) {
    pMenu->DeleteMenu(SC_MINIMIZE, MF_BYCOMMAND);
    pMenu->DeleteMenu(SC_MAXIMIZE, MF_BYCOMMAND);
    pMenu->DeleteMenu(SC_RESTORE, MF_BYCOMMAND);
    CString hide;
    // Only the text changes: the item still sends SC_CLOSE, which is also the id UpdateSystemMenu
    // enables or greys. If the string can't be loaded, the system's text stays.
    if (hide.LoadString(TK_IDS_DOCKINGPANE_HIDE)) pMenu->ModifyMenu(SC_CLOSE, MF_BYCOMMAND | MF_STRING, SC_CLOSE, hide);
  }
  // SWP_FRAMECHANGED makes the system work out the client area again for the style without
  // borders.
  if (IsThemed()) SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  ::SetWindowPos(m_hWnd, nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  // The fitted rectangle is remembered, which may differ from the one asked for.
  m_rcWindow = rc;
  UpdateOpacity();
  return TRUE;
}

// Builds the frame's fixed shape around a node: window, top splitter, then the node. The window
// must come first, because the containers below name it as their site.
void CTKDockingPaneMiniWnd::Init(CTKDockingPaneBase* pNode, CRect rcScreen) {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (!pNode || !pManager) return;
  m_rcWindow = rcScreen;
  if (!CreateFrame(rcScreen)) return;
  // A lone pane can't sit directly in a splitter here, so it is first put into a tabbed container;
  // other nodes go in as they are.
  if (pNode->IsType(TKDockingPaneType::Pane)) {
    auto* pTabbed = static_cast<CTKDockingPaneTabbedContainer*>(
        pManager->CreatePaneObject(TKDockingPaneType::TabbedContainer, m_pLayout));
    pTabbed->SetDockingSite(this);
    pTabbed->InitFromPane(static_cast<CTKDockingPane*>(pNode), this);
    pNode = pTabbed;
  }
  auto* pTop = static_cast<CTKDockingPaneSplitterContainer*>(
      pManager->CreatePaneObject(TKDockingPaneType::SplitterContainer, m_pLayout));
  pTop->Init(pNode, TRUE, this);
  m_pTopContainer = pTop;
  m_lstPanes.assign(1, pTop);
  pTop->SetParentContainer(this);
  pTop->SetDockingSite(this);
  // The node hears of its new parent only when the splitter is linked to the frame and names its
  // site, so it can look upwards through a complete chain.
  pNode->OnParentContainerChanged(pTop);
  AttachContent();
  OnFocusChanged();
}

void CTKDockingPaneMiniWnd::RecalcLayout(BOOL) {
  // Moving child windows can lead back here, so a call during a layout is dropped instead of
  // starting a second one inside it.
  if (m_bLayingOut || !m_hWnd) return;
  // Until the content is attached to the window (AttachContent) its nodes
  // still name the site they came from: laying them out would record the
  // panes' holders as docked ones.
  if (m_pTopContainer && m_pTopContainer->GetDockingSite() != this) return;
  m_bLayingOut = TRUE;
  // This pass answers any layout still waiting for idle time, so the request is withdrawn.
  m_nIdleFlags &= ~static_cast<UINT>(idleLayout | idleNotify);
  if (!m_pTopContainer || m_pTopContainer->IsEmpty()) {
    ::ShowWindow(m_hWnd, SW_HIDE);
    m_bRollUp = FALSE;
  } else {
    CRect rcClient;
    ::GetClientRect(m_hWnd, &rcClient);
    AFX_SIZEPARENTPARAMS params{};
    params.hDWP = reinterpret_cast<HDWP>(1);  // a real pass: containers move their windows directly
    params.rect = rcClient;
    m_pTopContainer->OnSizeParent(this, rcClient, &params);
    // Holders are updated after the containers have been placed, still under the guard against a
    // second layout.
    if (CTKDockingPaneManager* pManager = GetDockingPaneManager()) pManager->UpdatePaneHolders();
  }
  m_bLayingOut = FALSE;
}

void CTKDockingPaneMiniWnd::UpdateOpacity() {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (!m_hWnd || !pManager) return;
  // The setting applies to inactive frames; the active one is drawn at 255. With a setting of 180,
  // a frame goes from 180 to 255 when it gains the focus, which is why OnFocusChanged calls this.
  const int opacity = std::clamp(pManager->m_nFloatingFramesOpacity, 0, 255);
  if (opacity == 255) {
    // A fully opaque frame needs no layering, so the style is removed instead of setting an alpha
    // of 255.
    if (GetExStyle() & WS_EX_LAYERED) ModifyStyleEx(WS_EX_LAYERED, 0);
    return;
  }
  if (!(GetExStyle() & WS_EX_LAYERED)) ModifyStyleEx(0, WS_EX_LAYERED);
  ::SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(m_bActive ? 255 : opacity), LWA_ALPHA);
}

void CTKDockingPaneMiniWnd::RefreshStyle() {
  if (!m_hWnd) return;
  if (IsThemed()) {
    ModifyStyle(WS_BORDER | WS_THICKFRAME | WS_DLGFRAME, 0, SWP_FRAMECHANGED);
    // Puts a collapsed frame back at the height of its current step, using the same formula as
    // CollapseStep. m_nStepsCount is 0 until the frame has been rolled up once, and the test keeps
    // that out of the division.
    if (m_bRollUp && !m_bExpanded && m_nStepsCount > 0) SetFrameHeight(std::max(GetThemedCaptionHeight() + 8, m_nStep * m_nExpandedHeight / m_nStepsCount));
  } else {
    // Leaving the themed style goes through ToggleRollUp, so the panes are asked as for any
    // unpinning, and the full height returns only if none refuses.
    if (m_bRollUp) ToggleRollUp();
    ModifyStyle(0, WS_THICKFRAME | WS_CAPTION, SWP_FRAMECHANGED);
  }
  UpdateCaptionButtons();
}

// Sends the action to every pane, even after one has refused, and returns TRUE if any did. Callers
// use the result before a change and ignore it for the notices afterwards. Without a manager
// nobody can refuse, and the answer is FALSE.
BOOL CTKDockingPaneMiniWnd::NotifyActionForPanes(TKDockingPaneAction action) {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (!pManager) return FALSE;
  BOOL bRefused = FALSE;
  for (CTKDockingPane* pPane : PanesBelow(m_pTopContainer))
    if (pManager->NotifyAction(action, pPane, this)) bRefused = TRUE;
  return bRefused;
}

void CTKDockingPaneMiniWnd::SetFrameHeight(int nHeight) {
  if (!m_hWnd) return;
  CRect rc;
  ::GetWindowRect(m_hWnd, &rc);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, rc.Width(), nHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Pinning and unpinning both ask the panes first and change nothing if one refuses. Rolling up
// does not shrink the frame yet: it records the height, marks the frame expanded and starts the
// watch, and LeaveTick begins the collapse later.
void CTKDockingPaneMiniWnd::ToggleRollUp() {
  if (!m_hWnd) return;
  if (!m_bRollUp) {
    if (NotifyActionForPanes(TKDockingPaneAction::Pinning)) return;
    CRect rc;
    ::GetWindowRect(m_hWnd, &rc);
    m_nExpandedHeight = rc.Height();
    m_nStepsCount = CTKDockingPaneStayOpen::kStepsCount;
    m_nStep = m_nStepsCount;
    m_bRollUp = TRUE;
    m_bExpanded = TRUE;
    m_stayOpen.Watch(m_hWnd, CTKDockingPaneStayOpen::kLeaveTicksRetry);
  } else {
    if (NotifyActionForPanes(TKDockingPaneAction::Unpinning)) return;
    CRect rc;
    ::GetWindowRect(m_hWnd, &rc);
    // The height is restored before the state is cleared, whether the frame was expanded,
    // collapsed or on its way between.
    if (m_nExpandedHeight > 0 && rc.Height() != m_nExpandedHeight) SetFrameHeight(m_nExpandedHeight);
    m_bRollUp = FALSE;
    m_bExpanded = FALSE;
    m_bCollapsing = FALSE;
    // Both timers stop, or a tick still to come could shrink a frame that is no longer rolled up.
    KillTimer(CTKDockingPaneStayOpen::kTimerLeave);
    KillTimer(CTKDockingPaneStayOpen::kTimerCollapse);
  }
  UpdateCaptionButtons();
  ::SendMessage(m_hWnd, WM_NCPAINT, 0, 0);
  // m_bRollUp has already been switched, so it now tells which of the two changes has just
  // happened.
  NotifyActionForPanes(m_bRollUp ? TKDockingPaneAction::Pinned : TKDockingPaneAction::Unpinned);
}

// Opens a rolled-up frame in one move, unlike the stepwise collapse, and then watches for the
// pointer to leave again.
void CTKDockingPaneMiniWnd::Expand() {
  if (!m_hWnd || !m_bRollUp || m_bExpanded) return;
  if (m_bCollapsing) {
    m_bCollapsing = FALSE;
    KillTimer(CTKDockingPaneStayOpen::kTimerCollapse);
    // Panes told of Collapsing hear Collapsed before Expanding, even though the collapse was cut
    // short.
    NotifyActionForPanes(TKDockingPaneAction::Collapsed);
  }
  if (NotifyActionForPanes(TKDockingPaneAction::Expanding)) return;
  m_bExpanded = TRUE;
  m_nStep = m_nStepsCount;
  if (m_nExpandedHeight > 0) SetFrameHeight(m_nExpandedHeight);
  m_stayOpen.Watch(m_hWnd, CTKDockingPaneStayOpen::kLeaveTicksExpanded);
  NotifyActionForPanes(TKDockingPaneAction::Expanded);
}

// Runs on the leave timer and starts a collapse once m_stayOpen reports it due and no pane
// objects. The shrinking itself is left to CollapseStep on its own timer.
void CTKDockingPaneMiniWnd::LeaveTick() {
  if (m_stayOpen.OnLeaveTimer(m_hWnd, m_bRollUp && m_bExpanded, m_bCollapsing) != CTKDockingPaneStayOpen::Tick::Due)
    return;
  CRect rc;
  ::GetWindowRect(m_hWnd, &rc);
  if (NotifyActionForPanes(TKDockingPaneAction::Collapsing)) {
    m_stayOpen.CollapseRefused();
    return;
  }
  // Read only while the frame is at its full step, so a size the user gave the open frame becomes
  // the height it next expands to.
  if (m_nStep >= m_nStepsCount) m_nExpandedHeight = rc.Height();
  m_bCollapsing = TRUE;
  m_bExpanded = FALSE;
  CTKDockingPaneStayOpen::BeginCollapse(m_hWnd);
}

// Takes one step off the height per tick. With 10 steps, an expanded height of 300 and a caption
// of 18, step 9 gives 270, step 1 gives 30 and step 0 gives the floor of 26; the next tick falls
// below 0 and ends the collapse.
void CTKDockingPaneMiniWnd::CollapseStep() {
  --m_nStep;
  if (m_nStep < 0) {
    m_nStep = 0;
    m_bCollapsing = FALSE;
    KillTimer(CTKDockingPaneStayOpen::kTimerCollapse);
    NotifyActionForPanes(TKDockingPaneAction::Collapsed);
    return;
  }
  const int floor = GetThemedCaptionHeight() + 8;
  // The count is raised to at least 1 so the division holds even when no roll-up has set it.
  SetFrameHeight(std::max(floor, m_nStep * m_nExpandedHeight / std::max(1, m_nStepsCount)));
}

void CTKDockingPaneMiniWnd::UpdateSystemMenu() {
  CMenu* pMenu = m_hWnd ? GetSystemMenu(FALSE) : nullptr;
  if (pMenu) pMenu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | (m_bCanClose ? MF_ENABLED : MF_GRAYED));
}

void CTKDockingPaneMiniWnd::UpdateCaptionButtons() {
  for (CTKDockingPaneCaptionButton* pButton : m_arrCaptionButtons)
    if (pButton->GetID() == static_cast<int>(TK_IDS_DOCKINGPANE_AUTOHIDE))
      pButton->SetState(m_bRollUp ? CTKDockingPaneCaptionButton::kStatePinLying : 0);
}

// Closes what may be closed, pane by pane, and leaves the rest in the frame, which therefore stays
// if a pane has OptNoClose or refuses Closing.
void CTKDockingPaneMiniWnd::CloseFrame() {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (!pManager) return;
  // Each pane answers for itself; the frame empties through the removals.
  for (CTKDockingPane* pPane : PanesBelow(m_pTopContainer)) {
    if (pPane->GetOptions() & OptNoClose) continue;
    // Closing may drop the last other reference to the pane, which is still asked for its
    // container afterwards.
    const CTKRefPtr holdPane(pPane);
    if (!pManager->NotifyAction(TKDockingPaneAction::Closing, pPane, this)) {
      pManager->ClosePane(pPane);
      // Closed is sent only if the pane really left its container, so a close that did not take
      // effect is not reported.
      if (!pPane->GetContainer()) pManager->NotifyAction(TKDockingPaneAction::Closed, pPane, this);
    }
  }
}
