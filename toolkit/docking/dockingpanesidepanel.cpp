// The side panel: its tree side (holding one tabbed container, copying,
// storing), the arrangement of the panels of a side, its window (caption,
// sizing edges, caption press and double-click). Caption buttons, roll-up
// and the mouse over the caption: dockingpanesidepanel_caption.cpp.
#include "toolkit/docking/dockingpanesidepanel.h"

#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "platform/window/captureloop.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"
#include "toolkit/docking/dockingpaneclientcontainer.h"
#include "toolkit/docking/dockingpanelayout.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpanepaintmanager.h"
#include "toolkit/docking/dockingpaneres.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

BEGIN_MESSAGE_MAP(CTKDockingPaneSidePanel, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_NCHITTEST()
ON_WM_NCLBUTTONDOWN()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_MOUSEHOVER()
ON_WM_TIMER()
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

BOOL IsHorizontalSide(TKDockingDirection direction) {
  return direction == TKDockingDirection::Top || direction == TKDockingDirection::Bottom;
}

// What the panel's frame adds around its container: the caption across
// the side's thickness and a border of 3 on every side.
constexpr int kBorder = 3;
constexpr int kFrame = 2 * kBorder;

}  // namespace

CTKDockingPaneSidePanel::CTKDockingPaneSidePanel(CTKDockingPaneLayout* pLayout)
    : CTKDockingPaneBaseContainer(TKDockingPaneType::SidePanel, pLayout) {
  m_nStepsCount = CTKDockingPaneStayOpen::kStepsCount;
  for (UINT id : {TK_IDS_DOCKINGPANE_CLOSE, TK_IDS_DOCKINGPANE_AUTOHIDE})
    m_arrCaptionButtons.push_back(new CTKDockingPaneCaptionButton(static_cast<int>(id), this));
}

CTKDockingPaneSidePanel::~CTKDockingPaneSidePanel() {
  *m_pAlive = false;
  if (m_hWnd) DestroyWindow();
}

void CTKDockingPaneSidePanel::DeletePane() {
  if (m_hWnd) DestroyWindow();
  delete this;
}

// ---- node operations -----------------------------------------------------------------------------

void CTKDockingPaneSidePanel::GetMinMaxInfo(MINMAXINFO* pMinMaxInfo) const {
  CTKDockingPaneBase::GetMinMaxInfo(pMinMaxInfo);
  if (IsEmpty() || !m_pTabbed) return;
  m_pTabbed->GetMinMaxInfo(pMinMaxInfo);
  CTKDockingPanePaintManager* pPaintManager = GetPaintManager();
  const int caption = pPaintManager ? pPaintManager->GetCaptionHeight() : 0;
  const BOOL bHorizontal = IsHorizontalSide(m_direction);
  // The caption lies across the thickness: a top or bottom panel is taller
  // by it, a left or right one wider.
  LONG& minAcross = bHorizontal ? pMinMaxInfo->ptMinTrackSize.y : pMinMaxInfo->ptMinTrackSize.x;
  LONG& maxAcross = bHorizontal ? pMinMaxInfo->ptMaxTrackSize.y : pMinMaxInfo->ptMaxTrackSize.x;
  LONG& minAlong = bHorizontal ? pMinMaxInfo->ptMinTrackSize.x : pMinMaxInfo->ptMinTrackSize.y;
  LONG& maxAlong = bHorizontal ? pMinMaxInfo->ptMaxTrackSize.x : pMinMaxInfo->ptMaxTrackSize.y;
  minAcross += caption + kFrame;
  maxAcross += caption + kFrame;
  minAlong += kFrame;
  maxAlong += kFrame;
  pMinMaxInfo->ptMinTrackSize.x = std::max<LONG>(pMinMaxInfo->ptMinTrackSize.x, 2 * caption);
  pMinMaxInfo->ptMinTrackSize.y = std::max<LONG>(pMinMaxInfo->ptMinTrackSize.y, 2 * caption);
}

void CTKDockingPaneSidePanel::OnChildContentChanged(BOOL) {
  if (m_hWnd) CWnd::Invalidate(FALSE);
}

void CTKDockingPaneSidePanel::OnFocusChanged() {
  if (!m_pTabbed) return;
  m_pTabbed->OnFocusChanged();
  const BOOL bActive = m_pTabbed->GetSafeHwnd() && ::GetFocus() &&
                       (::GetFocus() == m_pTabbed->GetSafeHwnd() || ::IsChild(m_pTabbed->GetSafeHwnd(), ::GetFocus()));
  if (bActive == m_bActive) return;
  m_bActive = bActive;
  if (m_hWnd) CWnd::Invalidate(FALSE);
}

void CTKDockingPaneSidePanel::OnChildContainerChanged(CTKDockingPaneBase*) {
  m_bExpanded = FALSE;
  m_nStep = 0;
  if (IsEmpty()) {
    // The timers go with the window: nothing is left collapsing.
    m_bCollapsing = FALSE;
    if (m_hWnd) DestroyWindow();
  } else if (m_hWnd) {
    PostMessage(WM_IDLEUPDATECMDUI);
  }
  if (CTKDockingPaneManager* pManager = GetDockingPaneManager()) pManager->RecalcFrameLayout(this, TRUE);
}

void CTKDockingPaneSidePanel::SetDockingSite(CWnd* pSite) {
  m_pDockingSite = pSite;
  // The container keeps the panel as its site, whatever the site of the
  // panel becomes.
  if (m_pTabbed && m_hWnd) m_pTabbed->SetDockingSite(this);
}

void CTKDockingPaneSidePanel::RemovePane(CTKDockingPaneBase* pChild) {
  if (!pChild || pChild != m_pTabbed) return;
  m_lstPanes.clear();
  m_pTabbed = nullptr;
  pChild->SetParentContainer(nullptr);
  if (m_hWnd) DestroyWindow();
}

void CTKDockingPaneSidePanel::Copy(CTKDockingPaneBase* pSource, CNodeMap* pMap, DWORD dwIgnoredOptions) {
  auto* pFrom = static_cast<CTKDockingPaneSidePanel*>(pSource);
  CTKDockingPaneBase::Copy(pSource, pMap, dwIgnoredOptions);
  m_direction = pFrom->m_direction;
  m_rcWindow = pFrom->m_rcWindow;
  m_bRollUp = pFrom->m_bRollUp;
  UpdateCaptionButtons();
  if (CTKDockingPaneManager* pManager = GetDockingPaneManager()) m_pDockingSite = pManager->GetSite();
  if (pFrom->m_pTabbed) {
    auto* pTabbed =
        static_cast<CTKDockingPaneTabbedContainer*>(pFrom->m_pTabbed->Clone(m_pLayout, pMap, dwIgnoredOptions));
    if (pTabbed) SetTabbedContainer(pTabbed);
  }
}

void CTKDockingPaneSidePanel::CreateContainer() {
  if (m_bPositioning) return;
  m_bPositioning = TRUE;
  CreatePanelWindow();
  m_bPositioning = FALSE;
}

BOOL CTKDockingPaneSidePanel::CreatePanelWindow() {
  if (m_hWnd) return TRUE;
  if (!m_pLayout || m_pLayout->IsUserLayout()) return FALSE;
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  CWnd* pSite = pManager ? pManager->GetSite() : nullptr;
  if (!pSite || !pSite->GetSafeHwnd()) return FALSE;
  m_pDockingSite = pSite;
  CTKDrawHelpers::RegisterWndClass(nullptr, kWindowClass, CS_DBLCLKS, nullptr, nullptr);
  if (!CreateEx(0, kWindowClass, u"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, m_rcWindow, pSite, 0)) return FALSE;
  // A panel rolled up but open watches for the mouse leaving again.
  if (m_bRollUp && m_bExpanded) m_stayOpen.Watch(m_hWnd, CTKDockingPaneStayOpen::kLeaveTicksExpanded);
  // The container and its panes move into the panel's window.
  if (m_pTabbed) {
    m_pTabbed->SetDockingSite(this);
    if (!m_pTabbed->IsEmpty()) {
      m_pTabbed->CreateContainer();
      for (CTKDockingPane* pPane : m_pTabbed->GetPanes()) pPane->SetParentContainer(m_pTabbed);
    }
  }
  return TRUE;
}

BOOL CTKDockingPaneSidePanel::DoPropExchange(CTKPropExchange* pPX) {
  if (!CTKDockingPaneBase::DoPropExchange(pPX)) return FALSE;
  auto* pContext = static_cast<CTKDockingPaneLayout::CExchangeContext*>(pPX->m_pLoadParent);
  if (!pContext) return FALSE;
  int direction = static_cast<int>(m_direction);
  if (!PropExchangeInt(pPX, u"Direction", &direction)) return FALSE;
  RECT rc = m_rcWindow;
  PropExchangeRect(pPX, u"WindowRect", &rc, RECT{0, 0, 0, 0});
  BOOL bRollUp = m_bRollUp;
  PropExchangeBoolDefault(pPX, u"Collapsed", &bRollUp, FALSE);
  int number = CTKDockingPaneLayout::CExchangeContext::NumberOf(m_pTabbed);
  if (!PropExchangeInt(pPX, u"TopContaner", &number)) return FALSE;
  if (pPX->IsStoring()) return TRUE;
  // A panel lies along one of four sides, within sane sizes, and holds a
  // tabbed container of its own.
  if (direction < 0 || direction > 3) return FALSE;
  const CRect rect(rc);
  for (LONG v : {rect.left, rect.top, rect.right, rect.bottom})
    if (v < -kTKDockingLayoutMaxSize || v > kTKDockingLayoutMaxSize) return FALSE;
  if (rect.right < rect.left || rect.bottom < rect.top) return FALSE;
  CTKDockingPaneBase* pNode = pContext->ClaimChild(number, this);
  if (!pNode || !pNode->IsType(TKDockingPaneType::TabbedContainer)) return FALSE;
  m_direction = static_cast<TKDockingDirection>(direction);
  m_rcWindow = rect;
  m_bRollUp = bRollUp;
  UpdateCaptionButtons();
  m_pTabbed = static_cast<CTKDockingPaneTabbedContainer*>(pNode);
  m_lstPanes.assign(1, pNode);
  pNode->SetParentContainer(this);
  m_pTabbed->ShowCaption(FALSE);
  return TRUE;
}

// ---- own operations ------------------------------------------------------------------------------

BOOL CTKDockingPaneSidePanel::Init(CTKDockingPaneBase* pNode, TKDockingDirection direction, CRect rc) {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (!pNode || !pManager) return FALSE;
  CTKDockingPaneBaseList panes;
  if (pNode->IsType(TKDockingPaneType::Pane))
    panes.push_back(pNode);
  else
    pNode->FindPane(TKDockingPaneType::Pane, &panes);
  if (panes.empty()) return FALSE;
  m_rcWindow = rc;
  m_direction = direction;
  m_pDockingSite = pManager->GetSite();
  CreateContainer();
  CTKDockingPaneTabbedContainer* pTabbed = nullptr;
  if (pNode->IsType(TKDockingPaneType::TabbedContainer) && !pNode->GetContainer()) {
    pTabbed = static_cast<CTKDockingPaneTabbedContainer*>(pNode);
  } else {
    pTabbed = static_cast<CTKDockingPaneTabbedContainer*>(
        pManager->CreatePaneObject(TKDockingPaneType::TabbedContainer, m_pLayout));
    BOOL bFirst = TRUE;
    for (CTKDockingPaneBase* p : panes) {
      auto* pPane = static_cast<CTKDockingPane*>(p);
      if (CTKDockingPaneBase* pParent = pPane->GetContainer()) pParent->RemovePane(pPane);
      if (bFirst) pTabbed->InitFromPane(pPane, this);
      else pTabbed->AddPane(pPane, FALSE);
      bFirst = FALSE;
    }
  }
  SetTabbedContainer(pTabbed);
  OnFocusChanged();
  m_bActive = FALSE;
  return TRUE;
}

void CTKDockingPaneSidePanel::SetTabbedContainer(CTKDockingPaneTabbedContainer* pTabbed) {
  if (!pTabbed) return;
  if (pTabbed->GetSafeHwnd() && !m_hWnd && m_pLayout && !m_pLayout->IsUserLayout()) CreateContainer();
  m_pTabbed = pTabbed;
  m_lstPanes.assign(1, pTabbed);
  pTabbed->SetParentContainer(this);
  pTabbed->OnParentContainerChanged(this);
  // The container lives in the panel's window (the panel's own site is the frame).
  if (m_hWnd) pTabbed->SetDockingSite(this);
  // The panel draws the caption.
  pTabbed->ShowCaption(FALSE);
  if (m_hWnd && !pTabbed->IsEmpty()) {
    pTabbed->CreateContainer();
    for (CTKDockingPane* pPane : pTabbed->GetPanes()) pPane->SetParentContainer(pTabbed);
  }
}

void CTKDockingPaneSidePanel::SetPanelRect(TKDockingDirection direction, CRect rc) {
  m_direction = direction;
  m_rcWindow = rc;
  if (m_pLayout) {
    // Last in the list: this panel keeps its place in the arrangement.
    CTKDockingPaneBaseList& nodes = m_pLayout->GetNodeList();
    auto it = std::find(nodes.begin(), nodes.end(), static_cast<CTKDockingPaneBase*>(this));
    if (it != nodes.end()) std::rotate(it, it + 1, nodes.end());
    RepositionSidePanels(m_pLayout);
  }
  if (m_hWnd) CWnd::Invalidate(FALSE);
}

int CTKDockingPaneSidePanel::GetCaptionSize() const {
  CTKDockingPanePaintManager* pPaintManager = GetPaintManager();
  if (!pPaintManager) return 2;
  const CRect rc = pPaintManager->GetSidePanelCaptionRect(this);
  return (IsHorizontalSide(m_direction) ? rc.Height() : rc.Width()) + 2;
}

CString CTKDockingPaneSidePanel::GetTitle() const { return m_pTabbed ? m_pTabbed->GetTitle() : CString(); }

CRect CTKDockingPaneSidePanel::GetCaptionRect() const {
  CTKDockingPanePaintManager* pPaintManager = GetPaintManager();
  if (!m_hWnd || !pPaintManager) return CRect(0, 0, 0, 0);
  return pPaintManager->GetSidePanelCaptionRect(this);
}

// ---- arrangement ---------------------------------------------------------------------------------

std::vector<CTKDockingPaneSidePanel::ArrangeItem> CTKDockingPaneSidePanel::Arrange(std::vector<ArrangeItem> items,
                                                                                    int sideLength) {
  auto byStart = [](const ArrangeItem& a, const ArrangeItem& b) { return a.start < b.start; };
  std::stable_sort(items.begin(), items.end(), byStart);
  const int count = static_cast<int>(items.size());
  // In list order from the second on, each keeps its place and pushes the
  // panels listed before it out of its way (on the side they overlap from).
  for (int k = 1; k < count; ++k) {
    auto it = std::find_if(items.begin(), items.end(), [k](const ArrangeItem& a) { return a.index == k; });
    if (it == items.end()) continue;
    const int p = static_cast<int>(it - items.begin());
    const ArrangeItem keep = items[static_cast<size_t>(p)];
    int limit = keep.start;
    for (int j = p - 1; j >= 0; --j) {
      ArrangeItem& other = items[static_cast<size_t>(j)];
      if (other.index > k || other.start + other.length <= limit) continue;
      other.start = limit - other.length;
      limit = other.start;
    }
    limit = keep.start + keep.length;
    for (int j = p + 1; j < count; ++j) {
      ArrangeItem& other = items[static_cast<size_t>(j)];
      if (other.index > k || other.start >= limit) continue;
      other.start = limit;
      limit = other.start + other.length;
    }
    std::stable_sort(items.begin(), items.end(), byStart);
  }
  // Back inside the far end...
  int limit = sideLength;
  for (int j = count - 1; j >= 0; --j) {
    ArrangeItem& item = items[static_cast<size_t>(j)];
    if (item.start + item.length > limit) {
      item.start = limit - item.length;
      limit = item.start;
    }
  }
  // ...and after the near end and each other.
  int end = 0;
  for (ArrangeItem& item : items) {
    if (item.start < end) item.start = end;
    end = item.start + item.length;
  }
  // Still too long: every panel gives up its share of the excess.
  if (count > 0 && end > sideLength) {
    long long h = end, e = end - sideLength;
    int running = 0;
    for (ArrangeItem& item : items) {
      const long long cut = h > 0 ? e * item.length / h : e / count;
      h -= item.length;
      e -= cut;
      item.start = running;
      item.length -= static_cast<int>(cut);
      running = item.start + item.length;
    }
  }
  return items;
}

CRect CTKDockingPaneSidePanel::SideArea(CTKDockingPaneLayout* pLayout) {
  CTKDockingPaneBase* pClient = pLayout ? pLayout->GetClientContainer() : nullptr;
  if (!pClient) return CRect(0, 0, 0, 0);
  CRect area = pClient->GetPaneWindowRect();
  if (CTKDockingPaneManager* pManager = pClient->GetDockingPaneManager()) {
    const CRect& margin = pManager->m_rcSideDockingMargin;
    area.DeflateRect(margin.left, margin.top, margin.right, margin.bottom);
  }
  return area;
}

void CTKDockingPaneSidePanel::RepositionSidePanels(CTKDockingPaneLayout* pLayout) {
  if (!pLayout || pLayout->IsUserLayout()) return;
  // Panels are placed anew: a collapse under way ends first, and its owner
  // hears of it before anything is measured.
  std::vector<std::pair<CTKDockingPaneSidePanel*, std::shared_ptr<bool>>> collapsing;
  for (CTKDockingPaneBase* pNode : pLayout->GetNodeList())
    if (pNode->IsType(TKDockingPaneType::SidePanel) && static_cast<CTKDockingPaneSidePanel*>(pNode)->m_bCollapsing)
      collapsing.emplace_back(static_cast<CTKDockingPaneSidePanel*>(pNode), static_cast<CTKDockingPaneSidePanel*>(pNode)->m_pAlive);
  if (!collapsing.empty()) {
    // An owner may replace the layout meanwhile: then there is nothing
    // left here to arrange.
    CTKDockingPaneManager* pManager = pLayout->GetDockingPaneManager();
    bool bLive = false;
    {
      const CTKRefPtr holdLayout(pLayout);
      for (auto& [pPanel, alive] : collapsing)
        if (*alive) pPanel->StopCollapse();
      bLive = pManager && pManager->GetCurrentLayout() == pLayout;
    }
    if (!bLive) return;
  }
  const CRect area = SideArea(pLayout);
  for (TKDockingDirection side : {TKDockingDirection::Left, TKDockingDirection::Right, TKDockingDirection::Top,
                                  TKDockingDirection::Bottom}) {
    const BOOL bHorizontal = IsHorizontalSide(side);
    std::vector<ArrangeItem> items;
    for (CTKDockingPaneBase* pNode : pLayout->GetNodeList()) {
      if (!pNode->IsType(TKDockingPaneType::SidePanel) || pNode->IsEmpty()) continue;
      auto* pPanel = static_cast<CTKDockingPaneSidePanel*>(pNode);
      if (pPanel->m_direction != side) continue;
      MINMAXINFO info;
      pPanel->GetMinMaxInfo(&info);
      const CRect& rc = pPanel->m_rcWindow;
      const int width = std::clamp<int>(rc.Width(), info.ptMinTrackSize.x, std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
      const int height = std::clamp<int>(rc.Height(), info.ptMinTrackSize.y, std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
      ArrangeItem item;
      item.start = bHorizontal ? rc.left : rc.top;
      item.length = bHorizontal ? width : height;
      item.thickness = std::min<int>(bHorizontal ? height : width, bHorizontal ? area.Height() : area.Width());
      item.index = static_cast<int>(items.size());
      item.pPanel = pPanel;
      pPanel->m_nArrangeIndex = item.index;
      items.push_back(item);
    }
    if (items.empty()) continue;
    const int sideLength = bHorizontal ? area.Width() : area.Height();
    for (const ArrangeItem& item : Arrange(items, sideLength)) {
      CTKDockingPaneSidePanel* pPanel = item.pPanel;
      if (!pPanel->m_hWnd) pPanel->CreateContainer();
      if (!pPanel->m_hWnd) continue;
      // The container may have been given the frame as its site meanwhile.
      if (pPanel->m_pTabbed && pPanel->m_pTabbed->GetDockingSite() != pPanel) pPanel->SetTabbedContainer(pPanel->m_pTabbed);
      const int caption = pPanel->GetCaptionSize();
      const int full = std::max(item.thickness, caption);
      CRect rc;
      switch (side) {
        case TKDockingDirection::Left:
          rc = CRect(area.left, area.top + item.start, area.left + full, area.top + item.start + item.length);
          break;
        case TKDockingDirection::Right:
          rc = CRect(area.right - full, area.top + item.start, area.right, area.top + item.start + item.length);
          break;
        case TKDockingDirection::Top:
          rc = CRect(area.left + item.start, area.top, area.left + item.start + item.length, area.top + full);
          break;
        default:
          rc = CRect(area.left + item.start, area.bottom - full, area.left + item.start + item.length, area.bottom);
          break;
      }
      pPanel->m_rcFull = rc;
      // Rolled up and not opened by the mouse: only the caption shows.
      rc = pPanel->ThicknessRect(pPanel->m_bRollUp && !pPanel->m_bExpanded ? caption : full);
      pPanel->m_bPositioning = TRUE;
      ::SetWindowPos(pPanel->m_hWnd, HWND_TOP, rc.left, rc.top, rc.Width(), rc.Height(),
                     SWP_SHOWWINDOW | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
      pPanel->m_bPositioning = FALSE;
      pPanel->LayoutContainer();
    }
  }
}

void CTKDockingPaneSidePanel::LayoutContainer() {
  if (!m_hWnd || !m_pTabbed || m_pTabbed->GetDockingSite() != this) return;
  CTKDockingPanePaintManager* pPaintManager = GetPaintManager();
  if (!pPaintManager) return;
  CRect rc;
  GetClientRect(&rc);
  pPaintManager->AdjustSidePanelClientRect(this, rc);
  AFX_SIZEPARENTPARAMS params{};
  params.hDWP = reinterpret_cast<HDWP>(1);  // a real pass: the container moves its window directly
  params.rect = rc;
  m_pTabbed->OnSizeParent(this, rc, &params);
}

// ---- the window ----------------------------------------------------------------------------------

void CTKDockingPaneSidePanel::OnPaint() {
  PAINTSTRUCT ps;
  CDC* pDC = BeginPaint(&ps);
  CRect rc;
  GetClientRect(&rc);
  CTKDockingPanePaintManager* pPaintManager = GetPaintManager();
  if (pPaintManager && !rc.IsRectEmpty()) {
    // Off screen and copied once, so a panel being sized does not flicker.
    CTKBufferDC buffer(pDC->GetSafeHdc(), rc);
    pPaintManager->DrawSidePanel(&buffer, this, rc);
  }
  EndPaint(&ps);
}

BOOL CTKDockingPaneSidePanel::OnEraseBkgnd(CDC*) { return TRUE; }

void CTKDockingPaneSidePanel::OnSize(UINT, int, int) {
  if (m_hWnd) CWnd::Invalidate(FALSE);
  if (!m_bPositioning) LayoutContainer();
}

LRESULT CTKDockingPaneSidePanel::OnNcHitTest(CPoint point) {
  if (m_bRollUp && !m_bExpanded) return HTCLIENT;
  CRect rc;
  GetWindowRect(&rc);
  if (!rc.PtInRect(point)) return HTCLIENT;
  CRect inner = rc;
  inner.DeflateRect(kSizingBand, kSizingBand);
  if (inner.PtInRect(point)) return HTCLIENT;
  // In the band: the corners reach further in along each edge.
  const int reach = kSizingBand + kCornerReach;
  BOOL bLeft = point.x < rc.left + kSizingBand, bRight = point.x >= rc.right - kSizingBand;
  BOOL bTop = point.y < rc.top + kSizingBand, bBottom = point.y >= rc.bottom - kSizingBand;
  if (bTop || bBottom) {
    bLeft = point.x < rc.left + reach;
    bRight = point.x >= rc.right - reach;
  }
  if (bLeft || bRight) {
    bTop = point.y < rc.top + reach;
    bBottom = point.y >= rc.bottom - reach;
  }
  // The edge against the side never sizes.
  if (m_direction == TKDockingDirection::Left) bLeft = FALSE;
  if (m_direction == TKDockingDirection::Right) bRight = FALSE;
  if (m_direction == TKDockingDirection::Top) bTop = FALSE;
  if (m_direction == TKDockingDirection::Bottom) bBottom = FALSE;
  if (bTop) return bLeft ? HTTOPLEFT : bRight ? HTTOPRIGHT : HTTOP;
  if (bBottom) return bLeft ? HTBOTTOMLEFT : bRight ? HTBOTTOMRIGHT : HTBOTTOM;
  if (bLeft) return HTLEFT;
  if (bRight) return HTRIGHT;
  return HTBORDER;  // a band that starts no sizing
}

void CTKDockingPaneSidePanel::OnNcLButtonDown(UINT nHitTest, CPoint point) {
  if (nHitTest >= HTLEFT && nHitTest <= HTBOTTOMRIGHT) {
    if (m_pTabbed && m_pTabbed->GetSafeHwnd()) ::SetFocus(m_pTabbed->GetSafeHwnd());
    TrackSize(nHitTest, point);
    return;
  }
  CWnd::OnNcLButtonDown(nHitTest, point);
}

void CTKDockingPaneSidePanel::TrackSize(UINT nHitTest, CPoint ptScreen) {
  CTKDockingPaneLayout* pLayout = m_pLayout;
  if (!pLayout || !m_hWnd) return;
  HWND hWnd = m_hWnd;
  const std::shared_ptr<bool> alive = m_pAlive;
  const BOOL bLeft = nHitTest == HTLEFT || nHitTest == HTTOPLEFT || nHitTest == HTBOTTOMLEFT;
  const BOOL bRight = nHitTest == HTRIGHT || nHitTest == HTTOPRIGHT || nHitTest == HTBOTTOMRIGHT;
  const BOOL bTop = nHitTest == HTTOP || nHitTest == HTTOPLEFT || nHitTest == HTTOPRIGHT;
  const BOOL bBottom = nHitTest == HTBOTTOM || nHitTest == HTBOTTOMLEFT || nHitTest == HTBOTTOMRIGHT;
  // Sizing starts from the panel as it shows now, relative to the area.
  const CRect area = SideArea(pLayout);
  CRect start;
  ::GetWindowRect(hWnd, &start);
  if (CWnd* pSite = GetParent()) pSite->ScreenToClient(&start);
  start.OffsetRect(-area.left, -area.top);
  // Moved last in the list, it keeps its place while the others make room.
  SetPanelRect(m_direction, start);
  pv::CaptureLoop loop(hWnd, pv::CaptureRules{.check = pv::CaptureCheck::BeforeEachMessage});
  loop.Run([&](MSG& msg) {
    if (msg.message == WM_MOUSEMOVE) {
      CPoint pt(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
      ::ClientToScreen(msg.hwnd, &pt);
      const CSize delta = pt - ptScreen;
      CRect rc = start;
      MINMAXINFO info;
      GetMinMaxInfo(&info);
      // The moving edge yields to the limits. Panes of one container can
      // bring a minimum above another's maximum: the minimum wins.
      const LONG minX = info.ptMinTrackSize.x, maxX = std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x);
      const LONG minY = info.ptMinTrackSize.y, maxY = std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y);
      if (bLeft) rc.left = std::clamp<LONG>(rc.left + delta.cx, rc.right - maxX, rc.right - minX);
      if (bRight) rc.right = std::clamp<LONG>(rc.right + delta.cx, rc.left + minX, rc.left + maxX);
      if (bTop) rc.top = std::clamp<LONG>(rc.top + delta.cy, rc.bottom - maxY, rc.bottom - minY);
      if (bBottom) rc.bottom = std::clamp<LONG>(rc.bottom + delta.cy, rc.top + minY, rc.top + maxY);
      m_rcWindow = rc;
      RepositionSidePanels(pLayout);
      return pv::CaptureStep::Swallow;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    // A handler may have removed the panel: nothing of it is touched then.
    return *alive && ::IsWindow(hWnd) ? pv::CaptureStep::Swallow : pv::CaptureStep::Stop;
  });
  if (*alive && ::IsWindow(hWnd)) loop.ReleaseCapture();
}

void CTKDockingPaneSidePanel::OnLButtonDown(UINT, CPoint point) {
  const std::shared_ptr<bool> alive = m_pAlive;
  if (m_bRollUp && !m_bExpanded) {
    // Opening moves a right or bottom panel's origin: the press stays
    // where it was on the screen.
    CPoint ptScreen = point;
    ClientToScreen(&ptScreen);
    Expand();
    if (!*alive || !m_hWnd) return;
    ::UpdateWindow(m_hWnd);  // the caption buttons take their places
    point = ptScreen;
    ScreenToClient(&point);
  }
  if (m_pTabbed && m_pTabbed->GetSafeHwnd()) ::SetFocus(m_pTabbed->GetSafeHwnd());
  if (!*alive || !m_hWnd) return;
  if (CTKDockingPaneCaptionButton* pButton = HitTestCaptionButton(point)) {
    // The press loop answers FALSE without touching the button again when
    // a handler deleted it (and with it this panel).
    if (pButton->TrackClick(m_hWnd, point) && *alive) CTKDockingPaneStayOpen::OnCaptionButtonClick(pButton, *this);
    return;
  }
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (!pManager || !m_pTabbed || !GetCaptionRect().PtInRect(point)) return;
  // A press in the caption drags the container while the button is down.
  if (::GetKeyState(VK_LBUTTON) >= 0) return;
  CTKDockingPane* pSelected = m_pTabbed->GetSelected();
  if (pSelected && pManager->NotifyAction(TKDockingPaneAction::DragStarting, pSelected, this)) return;
  if (!*alive || !m_pTabbed) return;
  CPoint ptScreen = point;
  ClientToScreen(&ptScreen);
  pManager->DragPane(m_pTabbed, ptScreen);
}

void CTKDockingPaneSidePanel::OnLButtonDblClk(UINT, CPoint point) {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (HitTestCaptionButton(point)) return;
  if (pManager && m_pTabbed && GetCaptionRect().PtInRect(point)) pManager->ToggleDocking(m_pTabbed);
}
