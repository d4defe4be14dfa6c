// The report control's layout and scrolling: element rectangles, the two
// scroll bars (rows or pixels vertically, pixels or whole columns
// horizontally, with frozen columns), the wheel, positions kept while
// updates are locked, page counts and the widest cell of a column.
#include <algorithm>
#include <optional>

#include "platform/controls/afxcmn.h"
#include "platform/framework/afx.h"
#include "toolkit/common/lockguard.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportheader.h"
#include "toolkit/report/reportitemcontrols.h"
#include "toolkit/report/reportpaintmanager.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrecorditem.h"

namespace {

// The user's lines-per-notch setting, read on the first call and then kept for the life of the
// process. If the system call fails, the Windows default of 3 lines is used. The "one page per
// notch" setting is UINT_MAX, which becomes -1 through the cast; OnMouseWheel tests for that
// value.
int WheelScrollLines() {
  static const int lines = [] {
    UINT value = 3;
    if (!::SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &value, 0)) value = 3;
    return static_cast<int>(value);
  }();
  return lines;
}

// Where a scroll-bar code moves a position: a line or a page back or on
// (`page(bOn)` measures the page each way), to the start or `end`, or to
// the thumb; nothing for the other codes.
template <class PageFn>
std::optional<int> ScrolledTo(UINT nSBCode, UINT nPos, const SCROLLINFO& si, int pos, int line, PageFn page, int end) {
  // The result is not limited in any way: pos - line can fall below zero and pos + page can pass
  // the end, so each caller clamps it. Codes such as SB_ENDSCROLL yield nothing, which callers
  // take as "stay where you are".
  switch (nSBCode) {
    case SB_LINEUP:
      return pos - line;
    case SB_LINEDOWN:
      return pos + line;
    case SB_PAGEUP:
      return pos - page(false);
    case SB_PAGEDOWN:
      return pos + page(true);
    case SB_TOP:
      return 0;
    case SB_BOTTOM:
      return end;
    // While the thumb is dragged the position comes from SCROLLINFO, which holds 32 bits; the nPos
    // of a scroll message carries only 16.
    case SB_THUMBTRACK:
      return si.nTrackPos;
    case SB_THUMBPOSITION:
      return static_cast<int>(nPos);
    default:
      return std::nullopt;
  }
}

}  // namespace

// ---- element rectangles ----

CRect CTKReportControl::GetElementRect(int nElement) const {
  // The numbers are fixed codes for the parts of the control. A number outside 1 to 7 yields the
  // body's rectangle, so callers get no sign of an unknown element.
  switch (nElement) {
    case 1:
      return m_rcGroupByArea;
    case 2:
      return m_rcHeaderArea;
    case 3:
      return m_rcFooterArea;
    case 4:
      return m_pSectionHeader->GetRect();
    case 5:
      return m_pSectionFooter->GetRect();
    case 6:
      return m_pSectionHeader->GetDividerRect();
    case 7:
      return m_pSectionFooter->GetDividerRect();
    default:
      return m_pSectionBody->GetRect();
  }
}

// Divides the client area from top to bottom: group-by box, header, sections, footer. The scroll
// bar code reads the body rectangle set here, so this has to run before AdjustScrollBars whenever
// the size changes.
void CTKReportControl::AdjustLayout() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  // With an empty client area, as in a minimized window, the earlier rectangles stay as they are
  // instead of collapsing to nothing.
  if (client.IsRectEmpty()) return;
  // Laying out can lead back here, for instance through a scroll bar that appears or disappears;
  // the nested call returns at once and the outer one finishes the work.
  CTKReentryGuard guard(m_bAdjustLayoutRunning);
  if (!guard.Entered()) return;

  // Kept so that the columns are fitted again only when the available width has really changed,
  // not on each change of height.
  const int oldWidth = m_rcHeaderArea.Width();
  CClientDC dc(this);
  const int groupBy = m_bGroupByEnabled ? m_pReportHeader->GetGroupByHeight() : 0;
  const int header = m_bHeaderVisible ? m_pPaintManager->GetHeaderHeight(this, &dc, client.Width()) : 0;
  const int footer = m_bFooterVisible ? m_pPaintManager->GetFooterHeight(this, &dc, client.Width()) : 0;
  m_rcGroupByArea.SetRect(0, 0, client.Width(), groupBy);
  m_rcHeaderArea.SetRect(0, groupBy, client.Width(), groupBy + header);
  // The bottom edge never rises above the header's. With a client height of 50, a header of 40 and
  // a footer of 30, the footer would start at 20; the sections then get an empty rectangle at 40
  // and not one of negative height.
  m_pSections->AdjustLayout(&dc, CRect(0, m_rcHeaderArea.bottom, client.Width(),
                                       std::max(static_cast<int>(m_rcHeaderArea.bottom), client.bottom - footer)));
  m_rcFooterArea.SetRect(0, client.bottom - footer, client.Width(), client.bottom);
  m_rcReportArea = m_pSectionBody->GetRect();
  if (m_rcHeaderArea.Width() != oldWidth) m_pReportHeader->AdjustColumnsWidth(m_rcHeaderArea.Width());
}

// ---- scroll bars ----

void CTKReportControl::AdjustScrollBars() {
  // Without a window or a body height there is no page size to work out, so the bars stay as they
  // were until a later layout gives the body some room.
  if (!m_hWnd || m_pSectionBody->GetRect().Height() <= 0) return;
  CTKReentryGuard guard(m_bInAdjustScrollBars);
  if (!guard.Entered()) return;
  EditItem(nullptr);
  BeginUpdate();
  // Horizontal goes first: if that bar appears or goes, ShowScrollBarIfNeeded lays the control out
  // again, and the vertical calculation then reads the new body height.
  UpdateHorizontalScrollBar();
  UpdateVerticalScrollBar();
  EndUpdate();
}

// Applies the wanted state of one bar. The enabled state is set on each call, because it also
// depends on whether the window is enabled; the new layout and the redraw follow only when the
// visibility changes. The layout is done here directly because a WM_SIZE nested in OnSize is
// ignored.
void CTKReportControl::ShowScrollBarIfNeeded(int nBar, BOOL bNeeded) {
  EnableScrollBarCtrl(nBar, bNeeded);
  EnableScrollBar(nBar, bNeeded && IsWindowEnabled() ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
  BOOL& visible = nBar == SB_HORZ ? m_bHScrollBarVisible : m_bVScrollBarVisible;
  if (visible != bNeeded) {
    visible = bNeeded;
    AdjustLayout();
    RedrawScrollBar(nBar);
  }
}

// A bar that is a control of its own is simply invalidated. Otherwise the bar belongs to the
// window frame, and WM_NCPAINT with a wParam of 1 asks for the entire frame to be repainted.
void CTKReportControl::RedrawScrollBar(int nBar) {
  if (CScrollBar* bar = GetScrollBarCtrl(nBar)) bar->Invalidate();
  else if (m_hWnd) SendMessage(WM_NCPAINT, 1, 0);
}

void CTKReportControl::UpdateHorizontalScrollBar() {
  const int bodyWidth = m_pSectionBody->GetRect().Width();
  BOOL needed = FALSE;
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  // Scrolls by pixels over the columns' overflow beyond the body's width.
  auto scrollPixels = [&](int overflow) {
    // Pulls the offset back when the columns have become narrower or the body wider. With columns
    // 500 wide and a body of 300 the overflow is 200: an offset of 260 becomes 200, nMax is 500
    // and nPage 300. Without overflow the bar is not needed and its numbers are left alone.
    m_nLeftOffset = std::min(m_nLeftOffset, overflow);
    if (overflow <= 0) return FALSE;
    si.nMax = overflow + bodyWidth;
    si.nPage = static_cast<UINT>(bodyWidth);
    si.nPos = m_nLeftOffset;
    SetScrollInfo(SB_HORZ, &si, FALSE);
    return TRUE;
  };
  if (m_pReportHeader->IsAutoColumnSizing()) {
    needed = scrollPixels(m_pReportHeader->GetOverflowWidth());
  } else if (m_scrollModeH == kScrollModeWholeColumns) {
    CTKReportColumn *prev, *curr, *next;
    int pos = 0, steps = 0;
    m_pReportHeader->GetFullColumnScrollInfo(prev, curr, next, pos, steps);
    // Fewer than two steps means there is nowhere to scroll to, so the view returns to its left
    // edge.
    if (steps < 2) {
      m_nLeftOffset = 0;
      SetScrollPos(SB_HORZ, 0, FALSE);
    } else {
      needed = TRUE;
      // Positions here count columns, not pixels. With 5 steps the range is 0 to 4, and a page of
      // 1 lets the thumb reach the last of them.
      si.nMax = steps - 1;
      si.nPage = 1;
      si.nPos = pos;
      SetScrollInfo(SB_HORZ, &si, FALSE);
    }
  } else {
    int total = 0;
    CTKReportColumns* columns = GetColumns();
    for (int i = 0; i < columns->GetCount(); i++)
      if (CTKReportColumn* c = columns->GetAt(i); c && c->IsVisible()) total = TKAddWidths(total, c->GetWidth());
    needed = scrollPixels(std::max(0, total - bodyWidth));
  }
  ShowScrollBarIfNeeded(SB_HORZ, needed);
}

// Sets range, page and position in rows or in pixels, according to the mode, and pulls a position
// that lies past the end back into range. In both modes the last reachable position is nMax -
// nPage + 1, which is the limit OnVScroll computes again from the bar.
void CTKReportControl::UpdateVerticalScrollBar() {
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  CTKReportRows* rows = m_pSectionBody->GetRows();
  if (m_scrollModeV != kScrollModePixels) {
    const int count = rows->GetCount();
    const int fit = GetRowsFittingFromBottom();
    // The first row of the last full page is the furthest useful top row. A top row beyond it,
    // after rows were removed or the body grew, would leave blank space under the last row.
    if (fit < rows->GetTopRowIndex()) {
      int top = fit;
      if (m_bIconView) top -= top % GetIconViewColumnsCount();
      rows->SetTopRowIndex(std::max(0, top));
    }
    si.nMin = 0;
    si.nMax = count - 1;
    // With 100 rows of which the last 20 fit, fit is 80, nMax 99 and nPage 20, so the furthest
    // position is 99 - 20 + 1 = 80, the same row again.
    si.nPage = static_cast<UINT>(std::max(0, count - fit));
    si.nPos = rows->GetTopRowIndex();
  } else {
    const int total = GetRowsHeight(rows, m_pSectionBody->GetRect().Width());
    const int page = std::min(m_pSectionBody->GetRect().Height(), total);
    si.nMax = total - 1;
    si.nPage = static_cast<UINT>(std::max(0, page));
    // For rows 1000 pixels high in a body of 300, the offset is held between 0 and 700. If
    // everything fits, page equals total and the offset returns to 0.
    m_nTopOffset = std::max(0, std::min(m_nTopOffset, total - page));
    si.nPos = m_nTopOffset;
  }
  // An empty list gives an nMax of -1 and no bar. When all rows fit, nPage is nMax + 1 and there
  // is no bar either: 10 rows that fit give nMax 9 and nPage 10.
  const BOOL needed = si.nMax != -1 && si.nMax >= static_cast<int>(si.nPage) && si.nPage > 0 &&
                      !(m_scrollModeV != kScrollModePixels && si.nPage == static_cast<UINT>(si.nMax + 1));
  if (needed) SetScrollInfo(SB_VERT, &si, FALSE);
  ShowScrollBarIfNeeded(SB_VERT, needed);
}

// ---- positions ----

void CTKReportControl::SetTopRow(int nIndex) {
  CTKReportRows* rows = m_pSectionBody->GetRows();
  if (m_bIconView) nIndex -= nIndex % GetIconViewColumnsCount();
  nIndex = std::max(0, nIndex);
  // An unchanged index returns early only if no position is pending; a pending one still has to
  // reach the scroll bar.
  if (nIndex == rows->GetTopRowIndex() && m_nEnsureVisibleTopRowIdx < 0) return;
  rows->SetTopRowIndex(nIndex);
  // OnPaint picks this index up later and brings the scroll bar in line with it.
  if (m_nLockUpdateCount > 0 || !m_hWnd) {
    m_nEnsureVisibleTopRowIdx = nIndex;
    return;
  }
  SetScrollPos(SB_VERT, nIndex);
  // This can move the top row back again if the index lies beyond the last full page, so it comes
  // before the redraw.
  AdjustScrollBars();
  m_nEnsureVisibleTopRowIdx = -1;
  RedrawControl();
}

// Only the lower bound is checked here. The upper one is applied by UpdateHorizontalScrollBar,
// reached through AdjustScrollBars, which caps the offset at the overflow when scrolling by
// pixels.
void CTKReportControl::SetLeftOffset(int nOffset) {
  nOffset = std::max(0, nOffset);
  if (nOffset == m_nLeftOffset) return;
  m_nLeftOffset = nOffset;
  if (m_hWnd) {
    // In whole-column mode the bar counts columns, so a pixel offset must not be written to it;
    // OnHScroll sets the column position itself.
    if (m_scrollModeH != kScrollModeWholeColumns) SetScrollPos(SB_HORZ, nOffset);
    AdjustScrollBars();
  }
  RedrawControl();
}

// Neither redraws nor recomputes the bars; the callers in this file do both afterwards.
void CTKReportControl::ResetLeftOffset() {
  m_nLeftOffset = 0;
  if (m_hWnd) SetScrollPos(SB_HORZ, 0);
}

void CTKReportControl::SetTopOffset(int nOffset) {
  nOffset = std::max(0, nOffset);
  if (nOffset == m_nTopOffset) return;
  m_nTopOffset = nOffset;
  // Also cuts the offset down to the furthest one that still fills the body, so the redraw below
  // uses the corrected value.
  if (m_hWnd) UpdateVerticalScrollBar();
  RedrawControl();
}

// Without a window there is nothing to measure with, so the row's index is remembered and OnPaint
// scrolls to it. FALSE then means "not yet done", and it is also the answer for a null row.
BOOL CTKReportControl::EnsureVisible(CTKReportRow* pRow) {
  if (!pRow) return FALSE;
  if (!m_hWnd) {
    m_nEnsureVisibleRowIdx = pRow->GetIndex();
    return FALSE;
  }
  CClientDC dc(this);
  return m_pSections->EnsureVisible(&dc, pRow);
}

void CTKReportControl::EnsureColumnVisible(CTKReportColumn* pColumn) {
  // Hidden columns and columns that belong to another column list are ignored.
  if (!pColumn || !pColumn->IsVisible() || pColumn->GetColumns() != m_pColumns.Get()) return;
  const int bodyWidth = m_pSectionBody->GetRect().Width();
  // Before the first layout the body has no width to compare with; OnPaint repeats the call with
  // the remembered index.
  if (bodyWidth <= 0) {
    m_nEnsureVisibleColumnIdx = m_pColumns->IndexOf(pColumn);
    return;
  }
  int left = 0, frozenRight = 0, visibleIndex = 0;
  for (int i = 0; i < m_pColumns->GetCount(); i++) {
    CTKReportColumn* c = m_pColumns->GetAt(i);
    if (!c || !c->IsVisible()) continue;
    if (c == pColumn) break;
    if (visibleIndex < m_nFreezeColumnsCount) frozenRight = TKAddWidths(frozenRight, c->GetWidth());
    left = TKAddWidths(left, c->GetWidth());
    visibleIndex++;
  }
  if (visibleIndex < m_nFreezeColumnsCount) frozenRight = 0;
  const int right = left + pColumn->GetWidth();
  int offset = m_nLeftOffset;
  if (right - offset <= bodyWidth) {
    // The column's right edge is in view but its left edge lies under the frozen columns. With
    // offset 200, frozen width 50 and the column at 150, it shows at -50; the offset drops by 100
    // to 100 and the column starts at 50, right beside the frozen ones.
    if (left - offset < frozenRight && offset != 0) offset -= frozenRight - (left - offset);
  } else {
    // Scrolls just far enough to show the right edge, but not so far that the left edge slips
    // under the frozen columns. For a body of 300, frozen width 50 and a column at 400 that is 100
    // wide, this is min(200, 350) = 200. If the column is 400 wide, it is min(500, 350) = 350, and
    // its start wins over its end.
    offset = std::min(right - bodyWidth, left - frozenRight);
  }
  SetLeftOffset(offset);
}

void CTKReportControl::SetFullColumnScrolling(BOOL bSet) {
  // Offsets of the two modes do not correspond, so a change starts again at the left edge.
  m_scrollModeH = bSet ? kScrollModeWholeColumns : kScrollModePixels;
  if (!m_hWnd) return;
  ResetLeftOffset();
  RedrawControl();
  UpdateWindow();
  AdjustScrollBars();
}

void CTKReportControl::SetVerticalPixelScrolling(BOOL bSet) {
  const int mode = bSet ? kScrollModePixels : kScrollModeRows;
  if (mode == m_scrollModeV) return;
  m_scrollModeV = mode;
  // The other mode's position means nothing in this one: start at the top.
  m_nTopOffset = 0;
  m_pSectionBody->GetRows()->SetTopRowIndex(0);
  if (!m_hWnd) return;
  SetScrollPos(SB_VERT, 0);
  AdjustScrollBars();
  RedrawControl();
}

void CTKReportControl::SetFreezeColumnsCount(int nCount, BOOL bAdjustParent) {
  // At least one column must stay unfrozen, otherwise nothing could scroll. With 5 columns, 4 is
  // the highest count accepted; 5 or a negative number turns freezing off.
  if (nCount < 0 || nCount >= m_pColumns->GetCount()) {
    m_nFreezeColumnsCount = 0;
    return;
  }
  m_nFreezeColumnsCount = nCount;
  if (m_scrollModeH == kScrollModeWholeColumns) {
    SetFullColumnScrolling(TRUE);
  } else if (m_pPaintManager->m_bFreezeColsOption && m_hWnd) {
    ResetLeftOffset();
    RedrawControl();
    UpdateWindow();
    AdjustScrollBars();
  }
  CWnd* parent = m_hWnd ? GetParent() : nullptr;
  if (m_pPaintManager->m_bFreezeColsOption && parent && parent->IsKindOf(RUNTIME_CLASS(CView))) {
    CRect rc;
    parent->GetWindowRect(&rc);
    // A view that hosts the control is made to handle its size again, through a WM_SIZE built from
    // its window rectangle: width in the low word, height in the high word.
    parent->SendMessage(WM_SIZE, 0, MAKELPARAM(rc.Width(), rc.Height() - (bAdjustParent ? 4 : 0)));
  }
}

// ---- scrolling messages ----

// A window the control creates itself gets its first layout from the first
// WM_SIZE; a subclassed one from PreSubclassWindow.
int CTKReportControl::OnCreate(LPCREATESTRUCT lpCreateStruct) { return CWnd::OnCreate(lpCreateStruct); }

void CTKReportControl::OnSize(UINT nType, int cx, int cy) {
  // Showing or hiding a bar inside this handler can change the client size and send another
  // WM_SIZE; the nested one is dropped.
  CTKReentryGuard guard(m_bOnSizeRunning);
  if (!guard.Entered()) return;
  CWnd::OnSize(nType, cx, cy);
  BeginUpdate();
  EditItem(nullptr);
  // The order matters: ranges and pages of the bars are taken from the body rectangle that the
  // layout sets.
  AdjustLayout();
  AdjustScrollBars();
  EndUpdate();
}

// The arrows of the bars depend on IsWindowEnabled, which ShowScrollBarIfNeeded reads again here.
void CTKReportControl::OnEnable(BOOL) { AdjustScrollBars(); }

void CTKReportControl::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // A message from some other scroll bar is not about this control's own position and goes to the
  // base class.
  if (pScrollBar && pScrollBar != GetScrollBarCtrl(SB_HORZ)) {
    CWnd::OnHScroll(nSBCode, nPos, pScrollBar);
    return;
  }
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(SB_HORZ, &si);
  const int bodyWidth = m_pSectionBody->GetRect().Width();
  if (m_scrollModeH != kScrollModeWholeColumns) {
    const int limit = std::max(0, si.nMax - static_cast<int>(si.nPage) + 1);
    const int offset = ScrolledTo(nSBCode, nPos, si, m_nLeftOffset, m_nHScrollStep, [&](bool) { return bodyWidth; }, limit)
                           .value_or(m_nLeftOffset);
    SetLeftOffset(std::clamp(offset, 0, limit));
    return;
  }
  // Whole columns: the scrollable visible columns past the frozen ones.
  std::vector<CTKReportColumn*> scrollable;
  int frozenWidth = 0, visibleIndex = 0;
  for (int i = 0; i < m_pColumns->GetCount(); i++) {
    CTKReportColumn* c = m_pColumns->GetAt(i);
    if (!c || !c->IsVisible()) continue;
    // Frozen columns add to the width on the left but get no scroll step; the count runs over
    // visible columns only.
    if (visibleIndex++ < m_nFreezeColumnsCount) frozenWidth = TKAddWidths(frozenWidth, c->GetWidth());
    else scrollable.push_back(c);
  }
  if (scrollable.empty()) return;
  // A line and a page are both one column.
  const int pos = GetScrollPos(SB_HORZ);
  int step = ScrolledTo(nSBCode, nPos, si, pos, 1, [](bool) { return 1; }, static_cast<int>(scrollable.size()) - 1)
                 .value_or(pos);
  step = std::clamp(step, 0, std::max(0, si.nMax));
  step = std::min(step, static_cast<int>(scrollable.size()) - 1);
  int left = frozenWidth;
  for (int i = 0; i < step; i++) left = TKAddWidths(left, scrollable[i]->GetWidth());
  // The offset is the width of the columns scrolled past, without the frozen part. With frozen
  // width 50, scrollable columns of 80, 100 and 120 and step 2, left is 230 and the offset 180.
  SetLeftOffset(std::max(0, left - frozenWidth));
  // Comes last because SetLeftOffset recomputes the bar on its way; the thumb should end on the
  // chosen column step.
  SetScrollPos(SB_HORZ, step);
}

void CTKReportControl::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  if (pScrollBar && pScrollBar != GetScrollBarCtrl(SB_VERT)) {
    CWnd::OnVScroll(nSBCode, nPos, pScrollBar);
    return;
  }
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(SB_VERT, &si);
  if (m_scrollModeV == kScrollModePixels) {
    const int page = static_cast<int>(si.nPage);
    const int offset = ScrolledTo(nSBCode, nPos, si, m_nTopOffset, m_nVScrollStep, [&](bool) { return page; }, si.nMax)
                           .value_or(m_nTopOffset);
    // With nMax 999 and a page of 300 the highest offset is 700, so SB_BOTTOM, which asks for
    // nMax, also ends there.
    SetTopOffset(std::clamp(offset, 0, std::max(0, si.nMax - page + 1)));
    return;
  }
  CTKReportRows* rows = m_pSectionBody->GetRows();
  const int top = rows->GetTopRowIndex();
  // In icon view several items share a line, so a line step skips a whole line of them.
  const int line = m_bIconView ? GetIconViewColumnsCount() : 1;
  const int limit = std::max(0, si.nMax - static_cast<int>(si.nPage) + 1);
  // A page keeps the last row of the old page in view.
  auto page = [&](bool bOn) { return std::max(1, GetReportAreaRows(top, bOn ? TRUE : FALSE) - 1); };
  const std::optional<int> target = ScrolledTo(nSBCode, nPos, si, top, line, page, limit);
  if (!target) return;
  SetTopRow(std::clamp(*target, 0, limit));
}

BOOL CTKReportControl::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  if (m_bVScrollBarVisible) {
    // The steps run with updates held, so several lines lead to one repaint. Each step still
    // starts from the previous one's result, because the top row or offset is stored at once.
    BeginUpdate();
    const int lines = WheelScrollLines();
    const BOOL up = zDelta > 0;
    if (lines == -1 || lines == static_cast<int>(WHEEL_PAGESCROLL)) {
      for (int i = 0; i < std::abs(zDelta / WHEEL_DELTA); i++) OnVScroll(up ? SB_PAGEUP : SB_PAGEDOWN, 0, nullptr);
    } else {
      // Multiplying before dividing keeps partial notches useful: with 3 lines per notch, a delta
      // of 40 gives 3 * 40 / 120 = 1 line. Smaller fractions round to zero and are not carried
      // over.
      for (int i = 0; i < std::abs(lines * zDelta / WHEEL_DELTA); i++)
        OnVScroll(up ? SB_LINEUP : SB_LINEDOWN, 0, nullptr);
    }
    EndUpdate();
    UpdateWindow();
  }
  return CWnd::OnMouseWheel(nFlags, zDelta, pt);
}

// Reports the strips along the client edges, as wide as the system's scroll bars, as scroll bars
// if the window has the matching style. Only points that default handling places in the client
// area are examined.
LRESULT CTKReportControl::OnNcHitTest(CPoint point) {
  const LRESULT hit = static_cast<LRESULT>(Default());
  if (hit != HTCLIENT) return hit;
  const DWORD style = GetStyle();
  if (!(style & (WS_VSCROLL | WS_HSCROLL))) return hit;
  CRect client;
  GetClientRect(&client);
  CPoint pt(point);
  ScreenToClient(&pt);
  const int cx = ::GetSystemMetrics(SM_CXVSCROLL), cy = ::GetSystemMetrics(SM_CYHSCROLL);
  if (style & WS_VSCROLL) {
    const bool left = (GetExStyle() & (WS_EX_LAYOUTRTL | WS_EX_LEFTSCROLLBAR)) != 0;
    CRect bar = left ? CRect(client.left, client.top, client.left + cx, client.bottom)
                     : CRect(client.right - cx, client.top, client.right, client.bottom);
    // When both styles are set, each strip stops short of the corner where they would meet, so the
    // corner still counts as client area.
    if (style & WS_HSCROLL) bar.bottom -= cy;
    if (bar.PtInRect(pt)) return HTVSCROLL;
  }
  if (style & WS_HSCROLL) {
    CRect bar(client.left, client.bottom - cy, client.right, client.bottom);
    if (style & WS_VSCROLL) bar.right -= cx;
    if (bar.PtInRect(pt)) return HTHSCROLL;
  }
  return hit;
}

// ---- page counts and heights ----

// The rows that fit in the body from the start row, down or up (the
// navigator's page size).
int CTKReportControl::GetReportAreaRows(int nStartRow, BOOL bMoveDown) {
  CTKReportRows* rows = m_pSectionBody->GetRows();
  if (m_bIconView) nStartRow -= nStartRow % GetIconViewColumnsCount();
  const CRect body = m_pSectionBody->GetRect();
  int used = 0, count = 0;
  // Rows can differ in height, so they are added up one at a time. Only rows that fit whole are
  // counted: a start row taller than the body, or one outside the list, gives 0.
  for (int i = nStartRow; i >= 0 && i < rows->GetCount(); i += bMoveDown ? 1 : -1) {
    CTKReportRow* row = rows->GetAt(i);
    used += row ? row->GetHeight(nullptr, body.Width()) : 0;
    if (used > body.Height()) break;
    ++count;
  }
  return count;
}

// Returns the index of the first row on the last full page, found by adding heights from the end.
// With 10 rows of 30 in a body of 100, three fit and the result is 7; with no rows it is 0.
int CTKReportControl::GetRowsFittingFromBottom() {
  CTKReportRows* rows = m_pSectionBody->GetRows();
  const CRect body = m_pSectionBody->GetRect();
  CWindowDC dc(nullptr);
  int height = 0, first = rows->GetCount();
  for (int i = rows->GetCount() - 1; i >= 0; i--) {
    CTKReportRow* row = rows->GetAt(i);
    height += row ? row->GetHeight(&dc, body.Width()) : 0;
    if (height > body.Height()) break;
    first = i;
  }
  // Rounds up to the start of an icon line: with 3 columns, 7 becomes 9 and 6 stays 6.
  if (m_bIconView) first += (GetIconViewColumnsCount() - first % GetIconViewColumnsCount()) % GetIconViewColumnsCount();
  return std::max(0, first);
}

int CTKReportControl::GetRowsHeight(CTKReportRows* pRows, int nTotalWidth, int nMaxHeight) {
  CWindowDC dc(nullptr);
  int height = 0;
  for (int i = 0; pRows && i < pRows->GetCount(); ++i) {
    height += pRows->GetAt(i)->GetHeight(&dc, nTotalWidth);
    // A limit of zero or more ends the sum early, so the result then only tells that the limit was
    // passed, not the full height. A negative limit measures all rows.
    if (nMaxHeight >= 0 && height > nMaxHeight) break;
  }
  return height;
}

// ---- best fit ----

int CTKReportControl::GetColumnDataWidth(CTKReportColumn* pColumn) {
  if (!pColumn) return 0;
  CWindowDC screen(nullptr);
  CDC dc;
  dc.CreateCompatibleDC(&screen);
  CTKFontDC font(&dc, m_pPaintManager->GetTextFont());
  int width = 0;
  CTKReportRows* rows = m_pSectionBody->GetRows();
  const int mode = pColumn->GetBestFitMode();
  // In mode 0 only the rows that fit on screen are measured. Mode 1 measures the whole list,
  // except in virtual mode, where it too stays with the visible rows. In other modes the body adds
  // nothing, and only the header and footer sections below count.
  if (mode == 0 || (mode == 1 && IsVirtualMode())) {
    const int top = rows->GetTopRowIndex();
    width = GetRowsDataWidth(&dc, rows, pColumn, top, GetReportAreaRows(top, TRUE));
  } else if (mode == 1) {
    width = GetRowsDataWidth(&dc, rows, pColumn, 0, rows->GetCount());
  }
  if (m_pSectionHeader->IsVisible())
    width = std::max(
        width, GetRowsDataWidth(&dc, m_pSectionHeader->GetRows(), pColumn, 0, m_pSectionHeader->GetRows()->GetCount()));
  if (m_pSectionFooter->IsVisible())
    width = std::max(
        width, GetRowsDataWidth(&dc, m_pSectionFooter->GetRows(), pColumn, 0, m_pSectionFooter->GetRows()->GetCount()));
  return width;
}

int CTKReportControl::GetRowsDataWidth(CDC* pDC, CTKReportRows* pRows, CTKReportColumn* pColumn, int nStartRow,
                                       int nRowsCount) {
  if (!pDC || !pRows || !pColumn) return 0;
  int widest = 0, expandWidth = -1;
  const int end = std::min(pRows->GetCount(), nStartRow + nRowsCount);
  for (int i = std::max(0, nStartRow); i < end; i++) {
    CTKReportRow* row = pRows->GetAt(i);
    // Group rows and rows without a record have no cell in this column.
    if (!row || row->IsGroupRow() || !row->GetRecord()) continue;
    CTKReportRecordItem* item = row->GetRecord()->GetItem(pColumn);
    if (!item) continue;
    auto metrics = CTKRefPtr<TK_REPORTRECORDITEM_METRICS>::Adopt(new TK_REPORTRECORDITEM_METRICS());
    metrics->strText = item->GetCaption(pColumn);
    TK_REPORTRECORDITEM_DRAWARGS args;
    args.pControl = this;
    args.pRow = row;
    args.pColumn = pColumn;
    args.pItem = item;
    args.pDC = pDC;
    row->GetItemMetrics(&args, metrics.Get());
    CTKFontDC font(pDC, metrics->pFont ? metrics->pFont : m_pPaintManager->GetTextFont());
    int width;
    if (CTKMarkupInputElement* markup = item->GetMarkupUIElement()) {
      width = MarkupMeasureElement(markup, 0x7FFFFFFF, 0x7FFFFFFF).cx + 4;
    } else {
      int line = 0;
      const CString& text = metrics->strText;
      int start = 0;
      // Using <= lets an empty text pass through once and ends the loop after the last line: for
      // "ab" and "cd" split by a newline, start goes 0, 3, 6, and 6 is past the length of 5.
      while (start <= text.GetLength()) {
        int endLine = text.Find(u'\n', start);
        if (endLine < 0) endLine = text.GetLength();
        line = std::max(line, m_pPaintManager->GetTextWidth(pDC, text.Mid(start, endLine - start)));
        start = endLine + 1;
      }
      width = line + 7;
    }
    metrics.Reset();
    if (pColumn == m_pColumns->GetTreeColumn() || pColumn->IsTreeColumn()) {
      // Measured for the first tree cell and reused for the rest; -1 means not measured yet.
      if (expandWidth < 0) {
        CRect rcButton(0, 0, 100, 100);
        expandWidth = m_pPaintManager->DrawExpandButton(nullptr, row, rcButton).cx + 2;
      }
      width += GetIndent(row->GetTreeDepth() + 1) + expandWidth;
    }
    if (pColumn == m_pColumns->GetFirstVisibleColumn()) width += pColumn->GetIndent();
    if (item->GetIconIndex() != -1)
      width += m_pPaintManager->DrawBitmap(nullptr, this, CRect(0, 0, 0, 0), item->GetIconIndex()) - 1 + 4;
    if (item->HasCheckbox()) width += 16;
    if (CTKReportRecordItemControls* controls = item->FindItemControls()) {
      for (int c = 0; c < controls->GetCount(); c++) {
        CTKReportRecordItemControl* control = controls->GetAt(c);
        // A missing control, or one with a negative width, is counted as 20 pixels.
        width += control && control->GetSize().cx >= 0 ? control->GetSize().cx : 20;
      }
    }
    widest = std::max(widest, width);
  }
  return widest;
}
