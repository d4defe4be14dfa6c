/*
 * Lays out, paints and runs a row of status panes, and stores which of them the user has hidden.
 * Changes to the pane list, the font or the group gap end in RecalcLayout, which sets the pane
 * rectangles that painting, hit testing and child window placement then read. Mouse messages enter
 * through OnWndMsg and are reduced to one hot pane, which gets the presses. Command updates reach
 * panes by index, saved state by command ID, and the window text messages go to the pane with ID
 * 0. The bar holds a reference to each listed pane and clears the pane's back pointer before
 * letting go.
 */
#include "toolkit/commandbars/statusbar.h"

#include <algorithm>
#include <climits>

#include "platform/controls/commctrl.h"
#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/controlbutton.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/common/painttheme.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchange_backends.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/common/tooltipcontext.h"

IMPLEMENT_DYNAMIC(CTKStatusBar, CControlBar)

namespace {

// Window styles of the common-control family the bar's window takes.
constexpr DWORD kCcsNoMoveY = 0x0002;
constexpr DWORD kCcsNoResize = 0x0004;
constexpr DWORD kCcsNoParentAlign = 0x0008;
constexpr DWORD kCcsNoDivider = 0x0040;
// The control-bar bits of Create's style.
constexpr DWORD kBarStyleMask = CBRS_ALL;
// A bottom bar with only its top border line draws none.
constexpr DWORD kBottomWithTopBorder = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
constexpr DWORD kDroppedBorderBits = 0x0F80;
// Sizing by the bottom edge of the parent.
constexpr WPARAM kSizeBottom = SC_SIZE | 6;
// The ribbon's bottom edge of a skinned frame.
constexpr int kRibbonEdge = 3;

constexpr const char16_t* kStatusBarKey = u"StatusBar";
constexpr const char16_t* kStatusBarPanesKey = u"StatusBarPanes";
// A stored list longer than this is no list the bar wrote.
constexpr int kMaxPaneStateText = 64 * 1024;

// A null paint manager, or one that is no theme source, counts as not being the ribbon look.
BOOL IsRibbonLook(CTKBarPaintManager* pPaintManager) {
  auto* pSource = dynamic_cast<CTKPaintThemeSource*>(pPaintManager);
  return pSource && pSource->GetPaintTheme() == TKPaintTheme::Ribbon;
}

// A whole decimal number, optionally signed, within int; nothing else.
bool ParseInt(const std::u16string_view text, long long nMin, long long nMax, long long& nValue) {
  // Eleven characters hold a sign and the ten digits of the longest int, such as -2147483648. The
  // limit also keeps the sum below from overflowing a long long.
  if (text.empty() || text.size() > 11) return false;
  size_t i = 0;
  bool bNegative = false;
  if (text[0] == u'-' || text[0] == u'+') {
    bNegative = text[0] == u'-';
    i = 1;
  }
  // A sign with no digits after it is no number.
  if (i == text.size()) return false;
  long long n = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    n = n * 10 + (text[i] - u'0');
  }
  if (bNegative) n = -n;
  // The range is tested after the sign is applied, so INT_MIN itself can pass. nValue is written
  // only on success.
  if (n < nMin || n > nMax) return false;
  nValue = n;
  return true;
}

}  // namespace

// ---- the customisation menu's entries ----

class CTKStatusBar::CControlCustomization : public CTKControlButton {
 public:
  explicit CControlCustomization(CTKStatusBarPane* pPane) : m_pPane(pPane) {}
  // The pane shows or hides for the user; the menu stays open.
  void OnExecute() override {
    m_pPane->SetCustomVisible(!m_pPane->IsCustomVisible());
    // The check mark is read back from the pane instead of being toggled on its own, so the two
    // cannot drift apart.
    SetChecked(m_pPane->IsCustomVisible() ? 1 : 0);
    if (CTKCommandBar* pBar = GetParent()) pBar->Redraw();
  }

 private:
  // The reference keeps the pane alive while the menu is open, even if the bar drops its panes
  // meanwhile.
  const CTKRefPtr<CTKStatusBarPane> m_pPane;
};

// ---- construction ----

CTKStatusBar::CTKStatusBar() {
  m_cxLeftBorder = 0;
  m_cxRightBorder = 0;
  // WM_NCCALCSIZE gives these 2 pixels back to the client area, and CalcInsideRect takes them off
  // again for the panes. They end up as a strip the bar paints above its panes.
  m_cyTopBorder = 2;
  m_cyBottomBorder = 0;
  m_pToolTipContext = CTKRefPtr<CTKToolTipContext>::Adopt(new CTKToolTipContext());
}

CTKStatusBar::~CTKStatusBar() {
  // Others may hold references to a pane and so outlive the bar. The back pointer is cleared
  // first, because Reset may destroy the pane.
  for (CTKRefPtr<CTKStatusBarPane>& pPane : m_arrPanes) {
    pPane->m_pStatusBar = nullptr;
    pPane.Reset();
  }
  m_arrPanes.clear();
  m_pHotPane = nullptr;
  m_pToolTipContext.Reset();
  delete m_pFont;
}

BOOL CTKStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  if (!pParentWnd || !pParentWnd->GetSafeHwnd()) return FALSE;
  // CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK to the bar.
  if (!CTKDrawHelpers::RegisterWndClass(nullptr, TK_STATUSBAR_CLASSNAME, CS_DBLCLKS, nullptr, nullptr)) return FALSE;
  // The control-bar bits stay in m_dwStyle and are masked out of the window style, where the same
  // bits would mean something else. This must come before CWnd::Create, since PreCreateWindow
  // reads m_dwStyle.
  m_dwStyle = dwStyle & kBarStyleMask;
  const DWORD dwWindowStyle =
      (dwStyle & ~kBarStyleMask) | kCcsNoParentAlign | kCcsNoMoveY | kCcsNoDivider | kCcsNoResize;
  // Only a parent with a sizing border gets a gripper. The style is read once, here.
  m_bSizeGripper = (pParentWnd->GetStyle() & WS_THICKFRAME) != 0;
  return CWnd::Create(TK_STATUSBAR_CLASSNAME, nullptr, dwWindowStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

BOOL CTKStatusBar::PreCreateWindow(CREATESTRUCT& cs) {
  // The match is exact: a bar with another alignment or a further border line keeps its bits.
  if ((m_dwStyle & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY)) == kBottomWithTopBorder) m_dwStyle &= ~kDroppedBorderBits;
  return CControlBar::PreCreateWindow(cs);
}

// ---- panes ----

BOOL CTKStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
  RemoveAll();
  BOOL bResult = TRUE;
  for (int i = 0; i < nIDCount && lpIDArray; ++i) {
    const UINT nID = lpIDArray[i];
    CString strText;
    // A string that cannot be loaded ends the loop. The panes built so far stay and are laid out,
    // and the result is FALSE. ID 0 needs no string.
    if (nID != 0 && !strText.LoadString(nID)) {
      bResult = FALSE;
      break;
    }
    auto* pPane = new CTKStatusBarPane();
    pPane->m_nID = nID;
    pPane->m_strText = strText;
    // A leading ID 0 makes the message pane: borderless, 1 pixel wide by itself, and widened by
    // the space the other panes leave.
    if (i == 0 && nID == 0) {
      pPane->m_dwStyle = kTKStatusPaneStretch | kTKStatusPaneNoBorders;
      pPane->m_nWidth = 1;
    }
    pPane->m_pStatusBar = this;
    // Adopt takes over the reference the new pane was born with, so no extra one is left to
    // release.
    m_arrPanes.push_back(CTKRefPtr<CTKStatusBarPane>::Adopt(pPane));
  }
  RecalcLayout();
  return bResult;
}

// Takes over the caller's reference; the returned pointer is for use only while the pane stays
// listed or another reference is held. An index below 0 or past the last pane appends.
CTKStatusBarPane* CTKStatusBar::AddPane(CTKStatusBarPane* pPane, UINT nID, int nIndex) {
  if (!pPane) return nullptr;
  pPane->m_nID = nID;
  pPane->m_pStatusBar = this;
  auto pListed = CTKRefPtr<CTKStatusBarPane>::Adopt(pPane);
  if (nIndex < 0 || nIndex >= GetPaneCount()) m_arrPanes.push_back(std::move(pListed));
  else m_arrPanes.insert(m_arrPanes.begin() + nIndex, std::move(pListed));
  RecalcLayout();
  return pPane;
}

CTKStatusBarPane* CTKStatusBar::AddPane(UINT nID, int nIndex) {
  auto* pPane = new CTKStatusBarPane();
  CString strText;
  // Unlike SetIndicators, a string that cannot be loaded still gives a pane, with its text left
  // unset.
  if (nID != 0 && strText.LoadString(nID)) pPane->m_strText = strText;
  return AddPane(pPane, nID, nIndex);
}

void CTKStatusBar::RemoveAll() {
  std::vector<CTKRefPtr<CTKStatusBarPane>> arrPanes;
  // The list is emptied before any pane is released, so code that runs during a release finds a
  // bar without panes and not a half-cleared one.
  arrPanes.swap(m_arrPanes);
  m_pHotPane = nullptr;
  for (CTKRefPtr<CTKStatusBarPane>& pPane : arrPanes) {
    pPane->m_pStatusBar = nullptr;
    pPane.Reset();
  }
  RecalcLayout();
}

CTKStatusBarPane* CTKStatusBar::GetPane(int nIndex) const {
  return nIndex >= 0 && nIndex < GetPaneCount() ? m_arrPanes[static_cast<size_t>(nIndex)].Get() : nullptr;
}

// When several panes share an ID, the first in list order is the one found. ApplyPaneStates and
// the window text handlers depend on this lookup.
CTKStatusBarPane* CTKStatusBar::FindPane(UINT nID) const {
  for (const CTKRefPtr<CTKStatusBarPane>& pPane : m_arrPanes)
    if (pPane->m_nID == nID) return pPane.Get();
  return nullptr;
}

int CTKStatusBar::CommandToIndex(UINT nID) const {
  for (int i = 0; i < GetPaneCount(); ++i)
    if (m_arrPanes[static_cast<size_t>(i)]->m_nID == nID) return i;
  return -1;
}

DWORD CTKStatusBar::GetPaneStyle(int nIndex) const {
  const CTKStatusBarPane* pPane = GetPane(nIndex);
  return pPane ? pPane->GetStyle() : 0;
}

void CTKStatusBar::SetPaneStyle(int nIndex, DWORD dwStyle) {
  if (CTKStatusBarPane* pPane = GetPane(nIndex)) pPane->SetStyle(dwStyle);
}

BOOL CTKStatusBar::SetPaneText(int nIndex, LPCTSTR lpszText) {
  CTKStatusBarPane* pPane = GetPane(nIndex);
  if (!pPane) return FALSE;
  // A null text clears the pane. FALSE is returned only for an index without a pane.
  pPane->SetText(lpszText ? CString(lpszText) : CString());
  return TRUE;
}

CString CTKStatusBar::GetPaneText(int nIndex) const {
  const CTKStatusBarPane* pPane = GetPane(nIndex);
  return pPane ? pPane->GetText() : CString();
}

// ---- look ----

CTKBarPaintManager* CTKStatusBar::GetPaintManager() const {
  // A bar not tied to command bars falls back to the current paint manager. Callers here test the
  // result for null.
  return m_pCommandBars ? m_pCommandBars->GetPaintManager() : CTKBarPaintManager::GetCurrent();
}

CTKImageManager* CTKStatusBar::GetImageManager() const {
  return m_pCommandBars ? m_pCommandBars->GetImageManager() : CTKImageManager::GetDefault();
}

CFont* CTKStatusBar::GetFont() {
  // The bar's own font counts only while it has a live GDI handle; otherwise the paint manager's
  // status bar font is used.
  if (m_pFont && m_pFont->GetSafeHandle()) return m_pFont;
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  return pPaintManager ? pPaintManager->GetStatusBarFont() : nullptr;
}

void CTKStatusBar::SetFont(CFont* pFont) {
  TKKeepFontCopy(m_pFont, pFont);
  // Pane widths depend on the font, so the row has to be measured again.
  RecalcLayout();
}

void CTKStatusBar::SetGroupGap(int nGap) {
  m_nGroupGap = nGap;
  RecalcLayout();
}

// ---- layout ----

BOOL CTKStatusBar::IsParentMaximized() const {
  const HWND hwndParent = GetSafeHwnd() ? ::GetParent(m_hWnd) : nullptr;
  return hwndParent && ::IsZoomed(hwndParent);
}

// With a border width of 1, no right border and a scroll bar width of 17 this is 2 * 1 + 0 + 17 =
// 19 pixels. Layout and hit testing share the value, so the panes end where the grip begins.
int CTKStatusBar::GripperWidth() const {
  return 2 * ::GetSystemMetrics(SM_CXBORDER) + m_cxRightBorder + ::GetSystemMetrics(SM_CXVSCROLL);
}

void CTKStatusBar::CalcInsideRect(CRect& rect, BOOL bHorz) const {
  CControlBar::CalcInsideRect(rect, bHorz);
  if (CTKBarPaintManager* pPaintManager = GetPaintManager()) {
    const CRect& rcMargins = pPaintManager->m_rcStatusBarMargins;
    rect.DeflateRect(rcMargins.left, rcMargins.top, rcMargins.right, rcMargins.bottom);
  }
  // PaintBar and OnNcHitTest apply the same condition. Change all three together, or panes and
  // gripper will overlap or leave a dead area.
  if (m_bSizeGripper && !IsParentMaximized()) rect.right -= GripperWidth();
}

// The height is one text line plus margins, borders and the top strip, then raised to the two
// minimums. Text of 15, margins of 1 and 1, a border of 1 and the strip of 2 give 15 + 2 + 2 + 2 =
// 21, and an m_nMinHeight of 24 would lift that to 24.
CSize CTKStatusBar::CalcFixedLayout(BOOL, BOOL) {
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  CWindowDC dc(nullptr);
  CTKFontDC font(&dc, GetFont());
  int nHeight = dc.GetTextExtent(CString(u"X")).cy;
  if (pPaintManager) nHeight += pPaintManager->m_rcStatusBarMargins.top + pPaintManager->m_rcStatusBarMargins.bottom;
  nHeight += 2 * ::GetSystemMetrics(SM_CYBORDER) + m_cyTopBorder + m_cyBottomBorder;
  nHeight = std::max(nHeight, m_nMinHeight);
  if (pPaintManager) nHeight = std::max(nHeight, pPaintManager->m_nStatusBarMinHeight);
  // A very large width asks the frame for the whole row; the frame cuts it to the space it has.
  return CSize(32767, nHeight);
}

void CTKStatusBar::RecalcLayout() {
  // Without a window only the indexes are kept up to date. WM_SIZE brings the full layout once the
  // window exists.
  if (!GetSafeHwnd()) {
    for (int i = 0; i < GetPaneCount(); ++i) m_arrPanes[static_cast<size_t>(i)]->m_nIndex = i;
    return;
  }
  CRect rect;
  GetWindowRect(&rect);
  rect.OffsetRect(-rect.left, -rect.top);
  CalcInsideRect(rect, TRUE);

  // First pass: what the visible panes take, and what is left to share.
  int nAvailable = rect.Width();
  int nStretch = 0;
  BOOL bVisibleBefore = FALSE;
  // A hidden pane that begins a group passes its gap on to the next shown one.
  BOOL bGap = FALSE;
  for (int i = 0; i < GetPaneCount(); ++i) {
    CTKStatusBarPane* pPane = m_arrPanes[static_cast<size_t>(i)].Get();
    // Cleared before visibility is asked, so a pane that did not fit last time gets another try
    // when the bar has grown.
    pPane->m_dwHideFlags &= ~kTKStatusPaneHideNoFit;
    pPane->m_nIndex = i;
    // A group gap needs a shown pane on its left, so the first visible pane never gets one.
    if (pPane->m_bBeginGroup && bVisibleBefore) bGap = TRUE;
    if (!pPane->IsVisible()) continue;
    const int nWidth = pPane->GetWidth();
    // Kept for the second pass, which must place panes with the same widths that were subtracted
    // here.
    pPane->m_nMeasuredWidth = nWidth;
    if (pPane->IsStretched()) ++nStretch;
    // With 400 pixels inside, a borderless stretched pane of 1 and two bordered panes of 60 and
    // 80, the rest is 400 - 1 - 62 - 82 = 255. The stretched pane then ends at 256 and the others
    // at 318 and 400.
    nAvailable -= pPane->m_rcMargins.left + pPane->m_rcMargins.right + (pPane->HasBorders() ? 2 : 0) + nWidth +
                  (bGap ? m_nGroupGap : 0);
    bGap = FALSE;
    bVisibleBefore = TRUE;
  }

  // Second pass: the panes in a row; the first one that does not fit hides
  // with all after it.
  int x = rect.left;
  BOOL bNoFit = FALSE;
  bVisibleBefore = FALSE;
  bGap = FALSE;
  for (const CTKRefPtr<CTKStatusBarPane>& pPane : m_arrPanes) {
    if (bNoFit) {
      pPane->m_dwHideFlags |= kTKStatusPaneHideNoFit;
      pPane->m_rcPane.SetRectEmpty();
      continue;
    }
    if (pPane->m_bBeginGroup && bVisibleBefore) bGap = TRUE;
    if (!pPane->IsVisible()) {
      pPane->m_rcPane.SetRectEmpty();
      continue;
    }
    if (bGap) x += m_nGroupGap;
    bGap = FALSE;
    const int nLeft = x + pPane->m_rcMargins.left;
    int nRight = nLeft + (pPane->HasBorders() ? 2 : 0) + pPane->m_nMeasuredWidth;
    if (pPane->IsStretched()) {
      // Dividing by the stretched panes still to come hands out the remainder too: 100 pixels
      // among three become 33, 33 and 34. When nothing is left over, a stretched pane keeps its
      // measured width.
      if (nAvailable > 0 && nStretch > 0) {
        const int nShare = nAvailable / nStretch;
        nRight += nShare;
        nAvailable -= nShare;
      }
      --nStretch;
    }
    if (nRight > rect.right) {
      // A stretched pane is cut at the right edge. Any other pane that would cross it is hidden,
      // and so are all the panes after it, even one narrow enough to fit.
      if (pPane->IsStretched()) {
        nRight = rect.right;
      } else {
        pPane->m_dwHideFlags |= kTKStatusPaneHideNoFit;
        pPane->m_rcPane.SetRectEmpty();
        bNoFit = TRUE;
        continue;
      }
    }
    // The maximum keeps the width from going negative when the left edge already lies beyond the
    // right end of the bar.
    pPane->m_rcPane.SetRect(nLeft, rect.top + pPane->m_rcMargins.top, std::max(nLeft, nRight),
                            rect.bottom - pPane->m_rcMargins.bottom);
    x = nRight + pPane->m_rcMargins.right;
    bVisibleBefore = TRUE;
  }

  // The rectangles have moved, so the old hot pane may no longer be under the cursor. It is looked
  // up again below from the current cursor position, without waiting for a mouse move.
  m_pHotPane = nullptr;
  Invalidate(TRUE);
  PlaceChildWindows();
  POINT pt{};
  if (::GetCursorPos(&pt)) {
    ScreenToClient(&pt);
    TrackHot(pt);
  }
}

void CTKStatusBar::PlaceChildWindows() {
  const int cxEdge = ::GetSystemMetrics(SM_CXEDGE);
  for (const CTKRefPtr<CTKStatusBarPane>& pPane : m_arrPanes) {
    CWnd* pChild = pPane->m_pChild;
    if (!pChild || !pChild->GetSafeHwnd()) continue;
    // A child window is hidden along with its pane; otherwise it would stay at its old place on
    // top of other panes.
    if (pPane->m_rcPane.IsRectEmpty() || !pPane->IsVisible()) {
      pChild->SetWindowPos(nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      continue;
    }
    CRect rc = pPane->m_rcPane;
    // The child is inset so that it does not cover the border painted around the pane.
    if (pPane->HasBorders()) rc.DeflateRect(cxEdge, cxEdge);
    pChild->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                         SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
    pChild->Invalidate(TRUE);
  }
}

// PtInRect leaves out the right and bottom edges, so a point where two panes meet belongs to just
// one. lpRect is written only on a hit and may be null.
CTKStatusBarPane* CTKStatusBar::HitTest(CPoint pt, CRect* lpRect) const {
  for (const CTKRefPtr<CTKStatusBarPane>& pPane : m_arrPanes) {
    if (!pPane->IsVisible() || !pPane->m_rcPane.PtInRect(pt)) continue;
    if (lpRect) *lpRect = pPane->m_rcPane;
    return pPane.Get();
  }
  return nullptr;
}

// ---- painting ----

void CTKStatusBar::DrawPane(CDC* pDC, CTKStatusBarPane* pPane, CRect rcItem) { pPane->Draw(pDC, rcItem); }

void CTKStatusBar::DrawSizeGripper(CDC* pDC, CRect rcClient) {
  if (CTKBarPaintManager* pPaintManager = GetPaintManager()) pPaintManager->DrawStatusBarGripper(pDC, rcClient);
}

void CTKStatusBar::PaintBar(CDC* pDC) {
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  if (!pPaintManager) return;
  pPaintManager->FillStatusBar(pDC, this);
  // Found ahead of the drawing loop, because the border drawing is told whether its pane is the
  // last visible one.
  CTKStatusBarPane* pLast = nullptr;
  for (const CTKRefPtr<CTKStatusBarPane>& pPane : m_arrPanes)
    if (pPane->IsVisible()) pLast = pPane.Get();
  CRect rcClip;
  if (pDC->GetClipBox(&rcClip) == NULLREGION) return;
  BOOL bVisibleBefore = FALSE;
  BOOL bGroup = FALSE;
  for (const CTKRefPtr<CTKStatusBarPane>& pListed : m_arrPanes) {
    CTKStatusBarPane* pPane = pListed.Get();
    // This follows the group rule of RecalcLayout, so separators appear exactly where that pass
    // left a gap.
    if (pPane->m_bBeginGroup && bVisibleBefore) bGroup = TRUE;
    if (!pPane->IsVisible()) continue;
    const CRect rc = pPane->m_rcPane;
    // A separator stands just left of its pane.
    CRect rcReach(rc.left - m_nGroupGap, rc.top, rc.right, rc.bottom);
    // A pane outside the clip still counts as shown, so a later group gets its separator. The
    // pending separator belonged to the skipped pane and is dropped with it.
    if (!rcReach.IntersectRect(&rcReach, &rcClip)) {
      bGroup = FALSE;
      bVisibleBefore = TRUE;
      continue;
    }
    // A bordered pane that begins a group gets its border only; the separator is for panes without
    // borders.
    if (pPane->HasBorders()) pPaintManager->DrawStatusBarPaneBorder(pDC, rc, pPane, pPane == pLast);
    else if (bGroup) pPaintManager->DrawStatusBarPaneSeparator(pDC, rc, pPane);
    DrawPane(pDC, pPane, rc);
    bGroup = FALSE;
    bVisibleBefore = TRUE;
  }
  if (m_bSizeGripper && !IsParentMaximized()) {
    CRect rcClient;
    GetClientRect(&rcClient);
    DrawSizeGripper(pDC, rcClient);
  }
}

// ---- hot tracking ----

void CTKStatusBar::TrackHot(CPoint point) {
  CTKStatusBarPane* pPane = nullptr;
  // While the mouse is locked no pane is hot, so the previous one is cooled down as well.
  if (!GetMouseManager()->IsMouseLocked(nullptr)) {
    pPane = HitTest(point);
    // Only enabled button panes can be hot. Since presses go to the hot pane, this also decides
    // which panes can be clicked.
    if (pPane && !(pPane->m_bButton && pPane->IsEnabled())) pPane = nullptr;
  }
  SetHotPane(pPane, point);
}

void CTKStatusBar::SetHotPane(CTKStatusBarPane* pPane, CPoint point) {
  if (pPane != m_pHotPane) {
    CTKStatusBarPane* pOld = m_pHotPane;
    // Updated before the redraws, so that both panes are drawn against the new state. The point
    // (-1, -1) tells the old pane that the mouse is gone.
    m_pHotPane = pPane;
    if (pOld) {
      pOld->Redraw();
      pOld->OnMouseMove(CPoint(-1, -1));
    }
    if (pPane) {
      pPane->Redraw();
      // Windows drops a leave request once it has sent WM_MOUSELEAVE, so one is made each time a
      // pane becomes hot.
      TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
      ::TrackMouseEvent(&tme);
    }
  }
  // Moves within the same pane are passed on too. The member is read again because the calls above
  // may have changed it.
  if (m_pHotPane) m_pHotPane->OnMouseMove(point);
}

// ---- clicks ----

void CTKStatusBar::OnPaneClick(CTKStatusBarPane* pPane) {
  // The parent gets the click as a WM_COMMAND, just as from a menu item. The send returns only
  // after the handler has run, and as that may remove panes, pPane is not used afterwards.
  if (!pPane || !GetSafeHwnd()) return;
  if (const HWND hwndParent = ::GetParent(m_hWnd))
    ::SendMessage(hwndParent, WM_COMMAND, static_cast<WPARAM>(pPane->GetID()), 0);
}

void CTKStatusBar::OnSwitchClick(UINT nSwitchID) {
  if (!GetSafeHwnd()) return;
  if (const HWND hwndParent = ::GetParent(m_hWnd))
    ::SendMessage(hwndParent, WM_COMMAND, static_cast<WPARAM>(nSwitchID), 0);
}

// ---- tooltips ----

INT_PTR CTKStatusBar::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const {
  // Tried in order: the base class, the pane's own hit test, then the pane's tooltip text. Only -1
  // means no tool, so a hit on the pane with ID 0 is still a hit.
  const INT_PTR nHit = CControlBar::OnToolHitTest(point, pTI);
  if (nHit != -1) return nHit;
  CRect rcPane;
  CTKStatusBarPane* pPane = HitTest(point, &rcPane);
  if (!pPane) return -1;
  const INT_PTR nPaneHit = pPane->OnToolHitTest(point, pTI);
  if (nPaneHit != -1) return nPaneHit;
  if (pPane->GetTooltip().IsEmpty()) return -1;
  const CString strTip = pPane->GetTooltip();
  CTKToolTipContext::InitToolInfoEx(pTI, m_hWnd, rcPane, static_cast<INT_PTR>(pPane->GetID()), strTip.GetString(),
                                    strTip.GetString(), u"", GetImageManager());
  return static_cast<INT_PTR>(pPane->GetID());
}

// ---- the customisation menu ----

CTKPopupBar* CTKStatusBar::CreateCustomizationPopup() {
  CTKPopupBar* pPopup = CTKPopupBar::CreatePopupBar(m_pCommandBars);
  CTKControls* pControls = pPopup->GetControls();
  if (CTKControl* pLabel = pControls->AddByType(TKControlType::Label, TK_ID_STATUSBAR_CUSTOMIZE)) {
    CString strTitle;
    if (strTitle.LoadString(TK_ID_STATUSBAR_CUSTOMIZE)) pLabel->SetCaption(strTitle);
    pLabel->SetDefaultItem(TRUE);
    pLabel->SetDescription(CString());
  }
  for (int i = 0; i < GetPaneCount(); ++i) {
    CTKStatusBarPane* pPane = m_arrPanes[static_cast<size_t>(i)].Get();
    // A pane with ID 0 is left out: ParsePaneStateText rejects that ID, so a choice made for it
    // could not be restored.
    if (pPane->GetID() == 0 || !pPane->GetCustomizable()) continue;
    CTKControl* pControl =
        pControls->Add(new CControlCustomization(pPane), static_cast<int>(pPane->GetID()), CString(), -1, TRUE);
    if (!pControl) continue;
    // The entry stands for the pane, not for its command: the command's
    // update handlers (a lock key's) must not disable or check it.
    pControl->SetFlags(pControl->GetFlags() | kTKControlFlagManualUpdate);
    // A pane without a caption is listed by its current text.
    pControl->SetCaption(pPane->GetCaption().IsEmpty() ? pPane->GetText() : pPane->GetCaption());
    pControl->SetShortcutText(pPane->GetValue());
    // The first pane never starts a group, whatever its own setting.
    pControl->SetBeginGroup(pPane->GetBeginGroup() && i != 0);
    pControl->SetChecked(pPane->IsCustomVisible() ? 1 : 0);
  }
  return pPopup;
}

void CTKStatusBar::ShowCustomizationMenu(CPoint ptScreen) {
  // The pane under the cursor is cooled first, so it does not stay highlighted behind the menu.
  SetHotPane(nullptr, CPoint(-1, -1));
  const HWND hwnd = m_hWnd;
  // The reference is adopted here, which releases the popup when this method returns.
  const auto pPopup = CTKRefPtr<CTKPopupBar>::Adopt(CreateCustomizationPopup());
  if (!pPopup) return;
  if (pPopup->GetControls()->GetCount() > 0)
    CTKCommandBars::TrackPopupMenu(pPopup.Get(), TPM_RIGHTBUTTON, ptScreen.x, ptScreen.y, this);
  (void)hwnd;
}

// ---- command update ----

void CTKStatusBar::CStatusCmdUI::Enable(BOOL bOn) {
  // Records that a handler answered, even when the index no longer has a pane.
  m_bEnableChanged = TRUE;
  if (CTKStatusBarPane* pPane = m_pBar ? m_pBar->GetPane(static_cast<int>(m_nIndex)) : nullptr)
    pPane->SetEnabled(bOn);
}

void CTKStatusBar::CStatusCmdUI::SetCheck(int nCheck) {
  CTKStatusBarPane* pPane = m_pBar ? m_pBar->GetPane(static_cast<int>(m_nIndex)) : nullptr;
  if (!pPane) return;
  // A checked command shows as the popout style; the pane's other style bits are kept.
  pPane->SetStyle(nCheck ? (pPane->GetStyle() | kTKStatusPanePopout) : (pPane->GetStyle() & ~kTKStatusPanePopout));
}

void CTKStatusBar::CStatusCmdUI::SetText(LPCTSTR lpszText) {
  if (m_pBar) m_pBar->SetPaneText(static_cast<int>(m_nIndex), lpszText);
}

void CTKStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CStatusCmdUI state;
  state.m_pOther = this;
  state.m_pBar = this;
  state.m_nIndexMax = static_cast<UINT>(GetPaneCount());
  for (int i = 0; i < GetPaneCount(); ++i) {
    state.m_nIndex = static_cast<UINT>(i);
    state.m_nID = m_arrPanes[static_cast<size_t>(i)]->GetID();
    state.m_bContinueRouting = FALSE;
    // The bar's own handlers come first, and the target is asked only if they leave the pane
    // unanswered. FALSE means that a pane without a handler is not disabled.
    if (!state.DoUpdate(this, FALSE) && pTarget) state.DoUpdate(pTarget, FALSE);
    // A handler may have removed the panes.
    state.m_nIndexMax = static_cast<UINT>(GetPaneCount());
  }
  // Controls in the bar's child windows are updated here, and these do follow the caller's wish to
  // disable commands without a handler.
  UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

void CTKStatusBar::OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) {
  // Only a change of the border lines alters the frame. SWP_FRAMECHANGED makes Windows send
  // WM_NCCALCSIZE again at the same position and size.
  if (GetSafeHwnd() && ((dwOldStyle ^ dwNewStyle) & CBRS_BORDER_ANY))
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- saved state ----

CString CTKStatusBar::GetPaneStateText() const {
  CString strText;
  for (const CTKRefPtr<CTKStatusBarPane>& pPane : m_arrPanes) {
    if (!strText.IsEmpty()) strText += u";";
    CString strEntry;
    // Gives text such as "100=1;101=0". IDs are written signed, so one above INT_MAX appears as a
    // negative number, which ParsePaneStateText casts back to the same ID.
    strEntry.Format(u"%i=%i", static_cast<int>(pPane->GetID()), pPane->IsCustomVisible() ? 1 : 0);
    strText += strEntry;
  }
  return strText;
}

std::vector<std::pair<UINT, BOOL>> CTKStatusBar::ParsePaneStateText(const CString& strText) {
  std::vector<std::pair<UINT, BOOL>> arrStates;
  if (strText.GetLength() > kMaxPaneStateText) return arrStates;
  const std::u16string_view text(strText.GetString(), static_cast<size_t>(strText.GetLength()));
  size_t nStart = 0;
  // The last entry sets nStart to one past the length, which ends the loop. A damaged entry is
  // skipped alone: "100=1;x=0;101=2;102=0" gives 100 shown and 102 hidden.
  while (nStart <= text.size()) {
    size_t nEnd = text.find_first_of(u";\r\n", nStart);
    if (nEnd == std::u16string_view::npos) nEnd = text.size();
    const std::u16string_view entry = text.substr(nStart, nEnd - nStart);
    nStart = nEnd + 1;
    const size_t nEqual = entry.find(u'=');
    if (nEqual == std::u16string_view::npos) continue;
    long long nID = 0, nVisible = 0;
    if (!ParseInt(entry.substr(0, nEqual), INT_MIN, INT_MAX, nID) ||
        !ParseInt(entry.substr(nEqual + 1), 0, 1, nVisible) || nID == 0)
      continue;
    arrStates.emplace_back(static_cast<UINT>(static_cast<int>(nID)), nVisible != 0);
  }
  return arrStates;
}

void CTKStatusBar::ApplyPaneStates(const std::vector<std::pair<UINT, BOOL>>& arrStates) {
  // IDs without a pane are ignored, and panes not named keep their state. If an ID occurs twice,
  // its last entry wins.
  for (const auto& [nID, bVisible] : arrStates)
    if (CTKStatusBarPane* pPane = FindPane(nID)) pPane->SetCustomVisible(bVisible);
}

void CTKStatusBar::SaveState(LPCTSTR lpszProfileName) {
  CTKPropExchangeProfileSection px(FALSE, lpszProfileName);
  px->UseDefaultOnSave(TRUE);
  // Stored only while hidden: the default removes it.
  int nVisible = IsVisible() ? 1 : 0;
  const int nDefaultVisible = 1;
  px->ExchangeProp(kStatusBarKey, VT_I4, &nVisible, &nDefaultVisible);
  // A bar that is not customizable passes an empty text, which equals the default, so no pane list
  // is kept for it.
  CString strPanes = m_bCustomizable ? GetPaneStateText() : CString();
  px->ExchangeProp(kStatusBarPanesKey, VT_TK_STRING, &strPanes, u"");
}

void CTKStatusBar::LoadState(LPCTSTR lpszProfileName) {
  int nVisible = 1;
  CString strPanes;
  {
    CTKPropExchangeProfileSection px(TRUE, lpszProfileName);
    const int nDefaultVisible = 1;
    px->ExchangeProp(kStatusBarKey, VT_I4, &nVisible, &nDefaultVisible);
    if (m_bCustomizable) px->ExchangeProp(kStatusBarPanesKey, VT_TK_STRING, &strPanes, u"");
  }
  // Loading only ever hides the bar; a stored or default 1 leaves it as it is. The frame is
  // preferred because it also lays out its other bars again.
  if (nVisible == 0 && GetSafeHwnd()) {
    if (CFrameWnd* pFrame = GetParentFrame()) pFrame->ShowControlBar(this, FALSE, FALSE);
    else ShowWindow(SW_HIDE);
  }
  // States are matched to panes that exist now, so add the panes before loading.
  if (m_bCustomizable) ApplyPaneStates(ParsePaneStateText(strPanes));
}

void CTKStatusBar::DoPropExchange(CTKPropExchange* pPX) {
  if (!pPX) return;
  BOOL bVisible = IsVisible();
  const BOOL bDefaultVisible = TRUE;
  pPX->ExchangeProp(u"Visible", VT_BOOL, &bVisible, &bDefaultVisible);
  CString strPanes;
  if (m_bCustomizable) {
    // The text is built only for storing. When loading it starts empty, and a missing value then
    // changes no pane.
    if (pPX->IsStoring()) strPanes = GetPaneStateText();
    pPX->ExchangeProp(u"Panes", VT_TK_STRING, &strPanes, u"");
  }
  if (!pPX->IsLoading()) return;
  // In contrast to LoadState, this can show a hidden bar as well as hide a shown one. A missing
  // value counts as visible.
  if (GetSafeHwnd() && bVisible != IsVisible()) {
    if (CFrameWnd* pFrame = GetParentFrame()) pFrame->ShowControlBar(this, bVisible, FALSE);
    else ShowWindow(bVisible ? SW_SHOWNA : SW_HIDE);
  }
  if (m_bCustomizable) ApplyPaneStates(ParsePaneStateText(strPanes));
}

// ---- window messages ----

LRESULT CTKStatusBar::OnNcHitTest(CPoint point) {
  if (!m_bSizeGripper || IsParentMaximized()) return HTCLIENT;
  CRect rcWindow;
  GetWindowRect(&rcWindow);
  const int nGripper = GripperWidth();
  // The point is in screen coordinates. In a mirrored window the gripper is on the left, so the
  // corner to report changes with it.
  if (GetExStyle() & WS_EX_LAYOUTRTL) {
    if (point.x < rcWindow.left + nGripper) return HTBOTTOMLEFT;
  } else if (point.x >= rcWindow.right - nGripper) {
    return HTBOTTOMRIGHT;
  }
  if (point.y >= rcWindow.bottom - kRibbonEdge && IsRibbonLook(GetPaintManager())) {
    // Only a skinned frame (one that answers the hook's message) sizes
    // from its ribbon edge here.
    const UINT kGetFrameHook = ::RegisterWindowMessageW(u"WM_GETFRAMEHOOK");
    const HWND hwndParent = ::GetParent(m_hWnd);
    // HTBOTTOM makes the later press arrive as a non-client message, which OnWndMsg forwards to
    // the parent.
    if (hwndParent && ::SendMessage(hwndParent, kGetFrameHook, 0, 0) != 0) return HTBOTTOM;
  }
  return HTCLIENT;
}

LRESULT CTKStatusBar::OnSetText(LPARAM lParam) {
  // The window text of the bar is the text of its first pane with ID 0. Without such a pane
  // WM_SETTEXT fails and the text reads as empty.
  CTKStatusBarPane* pPane = FindPane(0);
  if (!pPane) return FALSE;
  const auto* lpszText = reinterpret_cast<LPCTSTR>(lParam);
  pPane->SetText(lpszText ? CString(lpszText) : CString());
  return TRUE;
}

LRESULT CTKStatusBar::OnGetText(WPARAM wParam, LPARAM lParam) {
  auto* lpszBuffer = reinterpret_cast<LPTSTR>(lParam);
  const int nSize = static_cast<int>(wParam);
  if (!lpszBuffer || nSize <= 0) return 0;
  const CTKStatusBarPane* pPane = FindPane(0);
  const CString strText = pPane ? pPane->GetText() : CString();
  // One place is kept for the terminator: "Ready" read into a buffer of 5 becomes "Read" and the
  // result is 4.
  const int nCopy = std::min(strText.GetLength(), nSize - 1);
  std::copy_n(strText.GetString(), nCopy, lpszBuffer);
  lpszBuffer[nCopy] = 0;
  // The characters copied, without the terminator.
  return nCopy;
}

LRESULT CTKStatusBar::OnGetTextLength() {
  const CTKStatusBarPane* pPane = FindPane(0);
  return pPane ? pPane->GetText().GetLength() : 0;
}

BOOL CTKStatusBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT lDummy = 0;
  // Lets the cases below write their result without testing for a null pointer.
  if (!pResult) pResult = &lDummy;
  // Relayed ahead of the switch, because most mouse cases return from inside it.
  if (m_pToolTipContext && message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
    m_pToolTipContext->RelayToolTipMessage(this, message, wParam, lParam);

  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_PAINT: {
      // Only the invalid part is buffered and drawn: a new prompt paints
      // its pane alone.
      CPaintDC paintDC(this);
      // Declared after the paint DC and therefore destroyed before it, while its target is still
      // valid.
      CTKBufferDC dc(paintDC);
      PaintBar(&dc);
      *pResult = 0;
      return TRUE;
    }
    case WM_PRINTCLIENT:
      if (!GetPaintManager()) break;
      PaintBar(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
      *pResult = 1;
      return TRUE;
    // Reported as done without erasing: PaintBar fills the background itself, and a separate erase
    // would flicker.
    case WM_ERASEBKGND:
      *pResult = TRUE;
      return TRUE;
    case WM_SIZE:
      CControlBar::OnWndMsg(message, wParam, lParam, pResult);
      RecalcLayout();
      *pResult = 0;
      return TRUE;
    case WM_MOUSEMOVE:
      TrackHot(point);
      *pResult = 0;
      return TRUE;
    case WM_MOUSELEAVE:
      // A point outside the panes leaves none hot.
      TrackHot(CPoint(-1, -1));
      *pResult = 0;
      return TRUE;
    case WM_LBUTTONDOWN: {
      Default();
      // The hot pane is found again at the press, since a layout change or a lock may have come
      // after the last move.
      TrackHot(point);
      if (CTKStatusBarPane* pPane = m_pHotPane) pPane->OnLButtonDown(point);
      *pResult = 0;
      return TRUE;
    }
    case WM_LBUTTONDBLCLK: {
      const HWND hwnd = m_hWnd;
      Default();
      TrackHot(point);
      NMMOUSE nm{};
      nm.hdr.hwndFrom = m_hWnd;
      nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
      nm.hdr.code = static_cast<UINT>(NM_DBLCLK);
      // -1 tells the owner that the double click hit no hot pane.
      nm.dwItemSpec = m_pHotPane ? static_cast<DWORD_PTR>(m_pHotPane->GetID()) : static_cast<DWORD_PTR>(-1);
      nm.pt = point;
      CWnd* pOwner = GetOwner();
      const HWND hwndNotify = pOwner && pOwner->GetSafeHwnd() ? pOwner->GetSafeHwnd() : ::GetParent(m_hWnd);
      const LRESULT lAnswer =
          hwndNotify ? ::SendMessage(hwndNotify, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)) : 0;
      // An answer of 0 lets the double click count as another press, so fast clicking on a button
      // pane loses none. The saved handle is tested first, because the owner's handler may have
      // destroyed the bar, and the hot pane is read only after that.
      if (lAnswer == 0 && ::IsWindow(hwnd))
        if (CTKStatusBarPane* pPane = m_pHotPane) pPane->OnLButtonDown(point);
      *pResult = 0;
      return TRUE;
    }
    case WM_RBUTTONUP:
      if (!m_bCustomizable) break;
      {
        CPoint ptScreen = point;
        ClientToScreen(&ptScreen);
        ShowCustomizationMenu(ptScreen);
      }
      *pResult = 0;
      return TRUE;
    case WM_CANCELMODE:
      Default();
      // Ends a pane's press.
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
      *pResult = 0;
      return TRUE;
    case WM_NCHITTEST:
      *pResult = OnNcHitTest(point);
      return TRUE;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      // The gripper sizes the parent, not the bar.
      if (wParam >= HTLEFT && wParam <= HTBOTTOMRIGHT) {
        if (const HWND hwndParent = ::GetParent(m_hWnd)) {
          *pResult = ::SendMessage(hwndParent, message, wParam, lParam);
          return TRUE;
        }
      }
      break;
    case WM_SYSCOMMAND:
      if (wParam == kSizeBottom) {
        if (const HWND hwndParent = ::GetParent(m_hWnd)) {
          *pResult = ::SendMessage(hwndParent, message, wParam, lParam);
          return TRUE;
        }
      }
      break;
    case WM_WINDOWPOSCHANGED: {
      const auto* pPos = reinterpret_cast<const WINDOWPOS*>(lParam);
      // The default sends WM_SIZE and WM_MOVE.
      if (!CControlBar::OnWndMsg(message, wParam, lParam, pResult)) Default();
      // Showing or hiding the bar changes the bottom edge of a ribbon frame, so the parent is made
      // to work out its frame again.
      if (pPos && (pPos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) && IsRibbonLook(GetPaintManager()))
        if (const HWND hwndParent = ::GetParent(m_hWnd))
          ::SetWindowPos(hwndParent, nullptr, 0, 0, 0, 0,
                         SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      *pResult = 0;
      return TRUE;
    }
    case WM_WINDOWPOSCHANGING: {
      // The border lines the bar no longer draws need no repainting.
      const DWORD dwStyle = m_dwStyle;
      m_dwStyle &= ~static_cast<DWORD>(CBRS_BORDER_ANY);
      OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
      m_dwStyle = dwStyle;
      *pResult = 0;
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      auto* pParams = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
      if (!pParams) break;
      CRect rc(pParams->rgrc[0]);
      // The base version is called by name: the override would also take the margins and the
      // gripper out of the client area, which the bar has to paint. The next line gives back the
      // top border of 2 set in the constructor.
      CControlBar::CalcInsideRect(rc, TRUE);
      rc.top -= 2;
      pParams->rgrc[0] = rc;
      *pResult = 0;
      return TRUE;
    }
    case WM_SETTEXT:
      *pResult = OnSetText(lParam);
      return TRUE;
    case WM_GETTEXT:
      *pResult = OnGetText(wParam, lParam);
      return TRUE;
    case WM_GETTEXTLENGTH:
      *pResult = OnGetTextLength();
      return TRUE;
    case kTKStatusBarSetMinHeight:
      // Only stored here. It takes effect when the frame next asks CalcFixedLayout for the height.
      m_nMinHeight = static_cast<int>(wParam);
      *pResult = TRUE;
      return TRUE;
    default:
      break;
  }
  return CControlBar::OnWndMsg(message, wParam, lParam, pResult);
}
