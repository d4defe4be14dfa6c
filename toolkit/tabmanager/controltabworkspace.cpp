/*
 * Lets a tab row of the MDI tab client live in a tool bar or menu bar. The bar drives the control
 * through GetSize, SetRect and Draw, which pass the work to the client's paint manager; without a
 * client, sizing and drawing fall back to the plain button. Clicks and mouse moves go on to the
 * workspace's own PerformClick and PerformMouseMove. The paint manager belongs to the client, so
 * its position is switched just for the length of a layout or drawing call.
 */
#include "toolkit/tabmanager/controltabworkspace.h"

#include "toolkit/commandbars/commandbar.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/common/tooltipcontext.h"

IMPLEMENT_SERIAL(CTKControlTabWorkspace, CTKControlButton, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

namespace {
// The control flags the row needs on its bar (no caption, no wrap).
constexpr DWORD kTabWorkspaceControlFlags = 18;

// The client's look lays out and draws this row at the bar's side; its
// own rows keep theirs.
class LookPositionScope {
 public:
  // A null look makes the whole scope do nothing. Otherwise the old position is kept here and put
  // back by the destructor, whichever way the caller's block is left.
  LookPositionScope(CTKTabPaintManager* pLook, TKTabPosition position) : m_pLook(pLook) {
    if (!m_pLook) return;
    m_nOld = m_pLook->GetPosition();
    m_pLook->SetPosition(static_cast<int>(position));
  }
  ~LookPositionScope() {
    if (m_pLook) m_pLook->SetPosition(m_nOld);
  }
  LookPositionScope(const LookPositionScope&) = delete;
  LookPositionScope& operator=(const LookPositionScope&) = delete;

 private:
  CTKTabPaintManager* m_pLook;
  int m_nOld = 0;
};
}  // namespace

CTKControlTabWorkspace::CTKControlTabWorkspace() { SetFlags(kTabWorkspaceControlFlags); }

CTKControlTabWorkspace::~CTKControlTabWorkspace() {
  if (CTKTabClientWnd* pClient = GetClient()) pClient->ForgetHostedWorkspace();
}

CTKTabPaintManager* CTKControlTabWorkspace::GetPaintManager() const {
  return GetClient() ? GetClient()->GetPaintManager() : nullptr;
}

HWND CTKControlTabWorkspace::GetWindow() const { return CTKControl::GetParent() ? CTKControl::GetParent()->GetSafeHwnd() : nullptr; }

// Without a bar, and for a bar position that is not Bottom, Left or Right, the row is laid out as
// on top.
TKTabPosition CTKControlTabWorkspace::GetPosition() const {
  const CTKCommandBar* pBar = CTKControl::GetParent();
  switch (pBar ? pBar->GetPosition() : TKBarPosition::Top) {
    case TKBarPosition::Bottom:
      return TKTabPosition::Bottom;
    case TKBarPosition::Left:
      return TKTabPosition::Left;
    case TKBarPosition::Right:
      return TKTabPosition::Right;
    default:
      return TKTabPosition::Top;
  }
}

CSize CTKControlTabWorkspace::GetSize(CDC* pDC) {
  CTKTabPaintManager* pLook = GetPaintManager();
  if (!pLook) return CTKControlButton::GetSize(pDC);
  int nThickness = pLook->GetHeaderHeight(this, pDC);
  if (pLook->m_bStaticFrame) nThickness += 2;
  const CTKCommandBar* pBar = CTKControl::GetParent();
  const TKBarPosition position = pBar ? pBar->GetPosition() : TKBarPosition::Top;
  // On a vertical bar the row's length runs downward. A header height of 25 with a static frame
  // makes a thickness of 27, so the size is 27 by 220 there and 220 by 27 on a horizontal bar.
  if (TKIsVertical(position) || position == TKBarPosition::Popup)
    return CSize(nThickness, kLength);
  return CSize(kLength, nThickness);
}

void CTKControlTabWorkspace::SetRect(CRect rcControl) {
  // An unchanged rectangle needs no new layout unless OnWorkspaceLayoutRequest has marked the row
  // dirty.
  if (rcControl == m_rcLaidOut && !m_bDirty) return;
  CTKControlButton::SetRect(rcControl);
  m_rcLaidOut = rcControl;
  // Cleared before the layout below, so that a request raised during it marks the row dirty again
  // and is not lost.
  m_bDirty = FALSE;
  CTKTabPaintManager* pLook = GetPaintManager();
  CTKCommandBar* pBar = CTKControl::GetParent();
  if (pLook && pBar && pBar->GetSafeHwnd()) {
    CClientDC dc(pBar);
    LookPositionScope side(pLook, GetPosition());
    pLook->RepositionTabControl(this, &dc, rcControl);
  }
}

void CTKControlTabWorkspace::OnWorkspaceLayoutRequest() {
  // Must be set before the bar lays out: the bar may hand back the same rectangle, and SetRect
  // would then return early and leave the tabs as they were.
  m_bDirty = TRUE;
  if (CTKCommandBar* pBar = CTKControl::GetParent()) {
    pBar->OnRecalcLayout();
    // Read after the layout, so the redraw covers the place the row has now.
    const CRect rc = CTKControl::GetRect();
    pBar->Redraw(&rc);
  }
}

void CTKControlTabWorkspace::RedrawControl(const RECT* lpRect, BOOL bAnimate) {
  if (CTKCommandBar* pBar = CTKControl::GetParent()) {
    // A null rectangle stands for the whole control.
    const CRect rc = lpRect ? CRect(lpRect) : CTKControl::GetRect();
    pBar->Redraw(&rc, bAnimate);
  }
}

void CTKControlTabWorkspace::Draw(CDC* pDC) {
  if (CTKTabPaintManager* pLook = GetPaintManager()) {
    LookPositionScope side(pLook, GetPosition());
    pLook->DrawTabControl(this, pDC, CTKControl::GetRect());
    return;
  }
  CTKControlButton::Draw(pDC);
}

void CTKControlTabWorkspace::OnClick(BOOL bKeyboard, CPoint pt) {
  CTKTabClientWnd* pClient = GetClient();
  if (!pClient) {
    CTKControlButton::OnClick(bKeyboard, pt);
    return;
  }
  if (bKeyboard) return;
  pClient->m_bMouseDown = TRUE;
  PerformClick(GetWindow(), pt, FALSE);
}

void CTKControlTabWorkspace::OnMouseMove(CPoint pt) {
  if (GetClient()) PerformMouseMove(GetWindow(), pt);
}

void CTKControlTabWorkspace::ResetAction() {
  CTKControlButton::ResetAction();
  // Tells the client to forget the row just when the client still hosts this one; a row hosted in
  // its place stays.
  if (CTKTabClientWnd* pClient = GetClient(); pClient && pClient->GetHostedWorkspace() == this)
    pClient->ForgetHostedWorkspace();
}

// Answers -1 without a client, 0 when the point is on no tab or no tip is due, and otherwise the
// tab's index.
INT_PTR CTKControlTabWorkspace::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const {
  if (!GetClient()) return -1;
  CTKTabManagerItem* pItem = HitTest(point);
  if (!pItem) return 0;
  const TKTabToolTipMode mode = GetMetrics().toolTipMode;
  // A tab laid out 80 long with a natural length of 120 counts as truncated; at 120 it does not,
  // and the Truncated mode then shows no tip.
  const BOOL bTruncated = pItem->GetLength() < pItem->GetNaturalLength();
  if (mode == TKTabToolTipMode::Always || (mode == TKTabToolTipMode::Truncated && bTruncated)) {
    const CString strTip = GetItemTooltip(pItem);
    if (strTip.IsEmpty()) return 0;
    if (pTI) CTKToolTipContext::InitToolInfo(pTI, GetWindow(), pItem->GetRect(), pItem->GetIndex(), strTip);
    return pItem->GetIndex();
  }
  return 0;
}

void CTKControlTabWorkspace::Copy(CTKControl* pSource, BOOL bRecursive) { CTKControlButton::Copy(pSource, bRecursive); }
