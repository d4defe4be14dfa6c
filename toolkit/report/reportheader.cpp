/*
 * Runs the column header of the report control: widths, painting, hit tests, mouse handling and
 * accessibility answers. Draw stores a rectangle in each visible column, which the footer, the
 * tooltips and the accessible locations read, so they depend on an earlier draw. The mouse
 * handlers move the control's mouse mode from idle to divider or pressed and from pressed to
 * dragging, and the button release ends in FinishClick or FinishDrag. A finished drag or a changed
 * grouping goes on to OnColumnsChanged, which corrects the frozen count, refits the widths,
 * adjusts the scroll bars and tells the owner.
 */
#include "toolkit/report/reportheader.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/framework/afx.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/common/splittertracker.h"
#include "toolkit/common/storedcopy.h"
#include "toolkit/report/reportdatahost.h"
#include "toolkit/common/tooltipcontext.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportdragwindows.h"
#include "toolkit/report/reportfieldchooser.h"
#include "toolkit/report/reportpaintmanager.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportres.h"
#include "toolkit/report/reportselectedrows.h"

namespace {

// Mouse modes of the header, kept by the control.
constexpr int kModeIdle = 0;
// OnMouseMove sets this mode while the pointer is over a divider. A button press starts a resize,
// and a double click a best fit, only from this mode.
constexpr int kModeDivider = 1;
constexpr int kModePressed = 2;
// Reached from the pressed mode once the pointer has moved far enough. OnMouseMove then keeps the
// drag kind and the drop index current, and FinishDrag acts on the last values.
constexpr int kModeDragging = 3;

// Drag kinds.
constexpr int kDragOff = 1;
// Over the header row the drop index is a position in the column collection, over the group box a
// position in the grouping order.
constexpr int kDragRow = 2;
constexpr int kDragBox = 4;
constexpr int kDragChooser = 8;

// The result keeps the order of the collection. A position in it is a visible index, so the first
// FrozenCount() entries are the frozen columns. A null collection gives an empty list.
std::vector<CTKReportColumn*> VisibleColumns(CTKReportColumns* columns) {
  std::vector<CTKReportColumn*> out;
  for (int i = 0; columns && i < columns->GetCount(); i++)
    if (CTKReportColumn* c = columns->GetAt(i); c && c->IsVisible()) out.push_back(c);
  return out;
}

}  // namespace

// Markup is measured with unlimited space and needs no device context, so it comes before the null
// test of pDC. Plain captions are measured in the caption font.
int CTKReportColumn::GetCaptionWidth(CDC* pDC) {
  if (m_pMarkupUIElement) return MarkupMeasureElement(m_pMarkupUIElement, 0x7FFFFFFF, 0x7FFFFFFF).cx;
  CTKReportControl* control = GetControl();
  CTKReportPaintManager* pm = control ? control->GetPaintManager() : nullptr;
  if (!pDC) return 0;
  CTKFontDC font(pDC, pm ? pm->GetCaptionFont() : nullptr);
  return pDC->GetTextExtent(m_strName).cx;
}

CTKReportHeader::CTKReportHeader(CTKReportControl* pControl, CTKReportColumns* pColumns)
    : m_pColumns(pColumns), m_pControl(pControl) {
  m_hDontDropCursor = GetResourceManager()->LoadCursor(TK_IDC_REPORT_NODROP);
  m_hResizeCursor = GetResourceManager()->LoadCursor(TK_IDC_REPORT_RESIZE);
}

// The drag window holds a pointer to this header, so it must not outlive it.
CTKReportHeader::~CTKReportHeader() {
  DestroyDropWnd();
  if (m_pDragWnd) {
    m_pDragWnd->DestroyWindow();
    m_pDragWnd = nullptr;
  }
}

CTKReportPaintManager* CTKReportHeader::GetPaintManager() const {
  return m_pControl ? m_pControl->GetPaintManager() : nullptr;
}

int CTKReportHeader::FrozenCount() const { return m_pControl ? m_pControl->GetFreezeColumnsCount() : 0; }

// The x at which the first column would start after sideways scrolling. With the header at 0 and
// an offset of 40 it is -40.
int CTKReportHeader::ScrollOrigin() const {
  return m_pControl ? m_pControl->GetElementRect(kTKReportElementHeader).left - m_pControl->GetLeftOffset() : 0;
}

// The sum covers all visible columns to the left, frozen ones included, for both kinds; only the
// origin differs, since frozen columns do not scroll. A hidden or unknown column gives -1, but a
// scrolled column may have a negative left as well.
int CTKReportHeader::ColumnLeft(CTKReportColumn* pColumn) const {
  const auto visible = VisibleColumns(m_pColumns);
  const int frozen = FrozenCount();
  int sum = 0;
  for (int i = 0; i < static_cast<int>(visible.size()); i++) {
    if (visible[i] == pColumn)
      return (i < frozen ? (m_pControl ? m_pControl->GetElementRect(kTKReportElementHeader).left : 0)
                         : ScrollOrigin()) +
             sum;
    sum = TKAddWidths(sum, visible[i]->GetWidth());
  }
  return -1;
}

// ---- layout ----

void CTKReportHeader::AdjustColumnsWidth(int nTotalWidth, int nFirstIndex) {
  if (nTotalWidth == 0 || !m_pColumns) return;
  if (!m_bAutoColumnSizing) {
    int sum = 0;
    for (CTKReportColumn* c : VisibleColumns(m_pColumns)) sum = TKAddWidths(sum, c->GetWidth());
    // Without automatic sizing the columns keep their widths and the header is as wide as their
    // sum. With no visible width it takes the whole area.
    m_nHeaderWidth = sum == 0 ? nTotalWidth : sum;
    return;
  }
  int remainder = nTotalWidth, weights = 0;
  CTKReportColumn* lastAuto = nullptr;
  for (int i = nFirstIndex; i < m_pColumns->GetCount(); i++) {
    CTKReportColumn* c = m_pColumns->GetAt(i);
    if (!c || !c->IsVisible()) continue;
    if (c->IsAutoSize()) {
      weights = TKAddWidths(weights, c->GetAutoWidth());
      lastAuto = c;
    } else {
      // Fixed columns take their width off the total first; the automatic ones share what is left
      // in proportion to their automatic widths.
      remainder = TKAddWidths(remainder, -c->GetWidth());
    }
  }
  // With no automatic column, or nothing left to share, the widths stay as they are and only the
  // totals below are computed.
  if (lastAuto && remainder > 0) {
    m_nForceLayoutAdjustment = 0;
    for (int i = nFirstIndex; i < m_pColumns->GetCount(); i++) {
      CTKReportColumn* c = m_pColumns->GetAt(i);
      if (!c || !c->IsVisible() || !c->IsAutoSize()) continue;
      int width;
      // The last automatic column takes the whole remainder, so pixels lost to integer division
      // end up there.
      if (c == lastAuto) {
        width = remainder > c->GetMinWidth() ? remainder : c->GetMinWidth();
      } else {
        // Each share is taken from what is still left, so a column held at its minimum narrows
        // only those after it. 300 pixels over weights 100, 100 and 200 give 75, 75 and 150. If
        // the first has a minimum of 100, the others get 66 and 134.
        width = static_cast<int>(static_cast<long long>(c->GetAutoWidth()) * remainder / std::max(1, weights));
        if (width <= c->GetMinWidth()) width = c->GetMinWidth();
        remainder -= width;
        weights -= c->GetAutoWidth();
      }
      width = std::clamp(width, 0, kTKReportMaxColumnWidth);
      c->m_nColumnStaticWidth = width;
      if (width != c->GetAutoWidth() && m_pControl) {
        // NMHDR must stay the first member: the owner receives only a pointer to it and reaches
        // the column and both widths through that.
        struct {
          NMHDR hdr;
          CTKReportColumn* column;
          int previous;
          int width;
        } notify{{}, c, c->GetAutoWidth(), width};
        m_pControl->SendOwnerNotify(TK_NM_REPORT_COLUMNWIDTHCHANGED, &notify.hdr);
      }
    }
  }
  const int area = m_pControl ? m_pControl->GetElementRect(kTKReportElementHeader).Width() : nTotalWidth;
  int sum = 0;
  for (int i = nFirstIndex; i < m_pColumns->GetCount(); i++)
    if (CTKReportColumn* c = m_pColumns->GetAt(i); c && c->IsVisible()) sum = TKAddWidths(sum, c->GetWidth());
  if (m_pControl && m_pControl->IsIconView()) sum = 0;
  // The amount by which minimum and fixed widths push the columns past the area: 340 pixels of
  // columns in an area of 300 give 40 and a header width of 340.
  m_nForceLayoutAdjustment = std::max(0, sum - area);
  m_nHeaderWidth = std::max(area, sum);
}

void CTKReportHeader::SetAutoColumnSizing(BOOL bAutoColumnSizing) {
  // The offset is reset before the widths are fitted, since the scroll bar is disabled below when
  // automatic sizing is turned on.
  if (m_pControl) m_pControl->ResetLeftOffset();
  m_bAutoColumnSizing = bAutoColumnSizing;
  if (bAutoColumnSizing && m_pControl && m_pControl->m_hWnd) m_pControl->EnableScrollBarCtrl(SB_HORZ, FALSE);
  AdjustColumnsWidth(m_pControl ? m_pControl->GetElementRect(kTKReportElementHeader).Width() : 0, 0);
  if (m_pControl) m_pControl->RedrawControl();
}

// What the column may take when those after it shrink to their minimum. In an area of 500, a
// column starting at 120 with two followers of minimum 20 can reach 340. Without automatic sizing
// the others need not give way, and 32000 is returned.
int CTKReportHeader::GetMaxAvailWidth(CTKReportColumn* pColumn) const {
  if (!m_bAutoColumnSizing || !m_pControl || !pColumn) return 32000;
  int width = m_pControl->GetElementRect(kTKReportElementHeader).Width() -
              (ColumnLeft(pColumn) - m_pControl->GetElementRect(kTKReportElementHeader).left);
  bool after = false;
  for (CTKReportColumn* c : VisibleColumns(m_pColumns)) {
    if (after) width -= c->GetMinWidth();
    if (c == pColumn) after = true;
  }
  return width;
}

// Follows the staircase of DrawGroupByControl, where each button starts half a button lower. With
// a header height of 20 the half is 8: no group or one group gives 31, three groups give 47.
int CTKReportHeader::GetGroupByHeight() const {
  CTKReportPaintManager* pm = GetPaintManager();
  const int h = pm ? pm->GetFixedHeaderHeight() : 20;
  const int b = (h - 3) / 2;
  const int n = m_pColumns && m_pColumns->GetGroupsOrder() ? m_pColumns->GetGroupsOrder()->GetCount() : 0;
  return n >= 1 ? b * (n + 1) + 15 : 2 * b + 15;
}

BOOL CTKReportHeader::IsLastVisibleColumn(CTKReportColumn* pColumn) const {
  const auto visible = VisibleColumns(m_pColumns);
  return !visible.empty() && visible.back() == pColumn;
}

// Only the columns after pColumn are tested, so the answer can be TRUE for a column that is not
// resizable itself. A hidden or unknown column gives FALSE.
BOOL CTKReportHeader::IsLastResizableColumn(CTKReportColumn* pColumn) const {
  const auto visible = VisibleColumns(m_pColumns);
  auto it = std::find(visible.begin(), visible.end(), pColumn);
  if (it == visible.end()) return FALSE;
  for (++it; it != visible.end(); ++it)
    if ((*it)->IsResizable()) return FALSE;
  return TRUE;
}

// Finds the first scrolled column that still shows to the right of the frozen ones, with its
// neighbours. Positions and the maximum count scrolled columns, not pixels; the return value is
// the frozen width.
int CTKReportHeader::GetFullColumnScrollInfo(CTKReportColumn*& pPrev, CTKReportColumn*& pCurr, CTKReportColumn*& pNext,
                                             int& nScrollPos, int& nScrollMax) const {
  pPrev = pCurr = pNext = nullptr;
  nScrollPos = nScrollMax = 0;
  const auto visible = VisibleColumns(m_pColumns);
  const int frozen = std::min(FrozenCount(), static_cast<int>(visible.size()));
  int frozenWidth = 0;
  for (int i = 0; i < frozen; i++) frozenWidth = TKAddWidths(frozenWidth, visible[i]->GetWidth());
  int x = m_pControl ? -m_pControl->GetLeftOffset() : 0;
  int index = 0;
  for (int i = 0; i < static_cast<int>(visible.size()); i++) {
    x = TKAddWidths(x, visible[i]->GetWidth());
    if (i < frozen) continue;
    // With one frozen column of 50, two others of 100 and an offset of 120, the right edges are
    // -70, 30 and 130. Only 130 is beyond 51, so the second scrolled column is current at position
    // 1 of 2. A column with a single pixel showing is passed over.
    if (!pCurr && x > frozenWidth + 1) {
      pCurr = visible[i];
      pPrev = i - 1 >= frozen ? visible[i - 1] : nullptr;
      pNext = i + 1 < static_cast<int>(visible.size()) ? visible[i + 1] : nullptr;
      nScrollPos = index;
    }
    index++;
  }
  nScrollMax = index;
  return frozenWidth;
}

// ---- resizing ----

void CTKReportHeader::ResizeColumn(CTKReportColumn* pColumn, int nWidth) {
  // The new width is set, the columns to the right are fitted into the space left to them, and the
  // whole header is fitted once more. Columns to the left keep their widths in the first step.
  if (!m_pColumns || !pColumn) return;
  nWidth = std::clamp(nWidth, 0, kTKReportMaxColumnWidth);
  m_pResizeColumn = pColumn;
  int rest = 0, next = 0;
  bool passed = false;
  auto report = [this](CTKReportColumn* c) {
    if (c->m_nColumnStaticWidth != c->GetAutoWidth() && m_pControl) {
      struct {
        NMHDR hdr;
        CTKReportColumn* column;
        int previous;
        int width;
      } notify{{}, c, c->GetAutoWidth(), c->m_nColumnStaticWidth};
      m_pControl->SendOwnerNotify(TK_NM_REPORT_COLUMNWIDTHCHANGED, &notify.hdr);
    }
  };
  CTKReportPaintManager* pm = GetPaintManager();
  for (int i = 0; i < m_pColumns->GetCount(); i++) {
    CTKReportColumn* c = m_pColumns->GetAt(i);
    if (!c || !c->IsVisible()) continue;
    if (passed) {
      rest = TKAddWidths(rest, c->m_nColumnStaticWidth);
    } else if (c == pColumn) {
      // Rest becomes the old width to the right of the column plus what the column gives up. If
      // the middle one of three 100-pixel columns grows to 150, rest is -50 + 100 = 50, and an
      // automatic third column gets 50.
      const int diff = c->GetWidth() - nWidth;
      rest = diff;
      next = i + 1;
      c->m_nColumnStaticWidth = nWidth;
      passed = true;
      if (m_bAutoColumnSizing) {
        CTKReportColumn* following = GetNextVisibleColumn(i, 1);
        // A fixed column that is the last resizable one would not be reached by the automatic fit,
        // so the difference is given to it directly.
        if (following && !following->IsAutoSize() && !(pm && pm->m_bAutoSizeOption) && following->IsResizable() &&
            IsLastResizableColumn(following)) {
          following->m_nColumnStaticWidth =
              std::clamp(TKAddWidths(following->m_nColumnStaticWidth, diff), 0, kTKReportMaxColumnWidth);
          report(following);
        }
      }
      // The present widths become the new weights before the fit. Each difference is reported
      // first, because the assignment erases it.
      for (int j = 0; j < m_pColumns->GetCount(); j++) {
        CTKReportColumn* v = m_pColumns->GetAt(j);
        if (!v || !v->IsVisible()) continue;
        report(v);
        v->m_nColumnAutoWidth = v->m_nColumnStaticWidth;
      }
    }
  }
  AdjustColumnsWidth(rest, next);
  // The weights now equal the widths just reached, so the fit over the full header below starts
  // from these proportions instead of restoring the old ones. Hidden columns are included.
  for (int i = 0; i < m_pColumns->GetCount(); i++)
    if (CTKReportColumn* c = m_pColumns->GetAt(i)) c->m_nColumnAutoWidth = c->m_nColumnStaticWidth;
  AdjustColumnsWidth(
      m_pControl ? m_pControl->GetElementRect(kTKReportElementHeader).Width() : CRect(m_rcHeader).Width(), 0);
  if (m_pControl) m_pControl->AdjustScrollBars();
  m_pResizeColumn = nullptr;
}

void CTKReportHeader::BestFit(CTKReportColumn* pColumn) {
  if (!pColumn || !pColumn->IsResizable() || !m_bAllowColumnResize) return;
  // With automatic sizing the last visible or last resizable column has no column after it to
  // trade width with, so it is left alone.
  if (m_bAutoColumnSizing &&
      ((m_pControl && m_pControl->m_bStrictBestFit) || IsLastResizableColumn(pColumn) || IsLastVisibleColumn(pColumn)))
    return;
  const int width = std::min(GetMaxAvailWidth(pColumn), pColumn->GetBestFitWidth());
  // A result at or below the minimum width changes nothing; the column is not set to the minimum.
  if (width > pColumn->GetMinWidth()) {
    ResizeColumn(pColumn, width);
    if (m_pControl) m_pControl->RedrawControl();
  }
}

// Works out the limits in client coordinates, lets the splitter tracker run in screen coordinates,
// and resizes only if it reports success. With a left edge of 100, a minimum of 20 and a maximum
// of 300, the line can move between 120 and 400.
void CTKReportHeader::TrackColumnResize(CTKReportColumn* pColumn, CPoint point) {
  if (!m_pControl || !pColumn || !m_pControl->m_hWnd) return;
  int maxWidth = GetMaxAvailWidth(pColumn);
  if (m_nMaxColumnWidth > 0 && !IsLastVisibleColumn(pColumn)) maxWidth = std::min(maxWidth, m_nMaxColumnWidth);
  // A maximum set on the column takes the place of the limits above; it is not combined with them.
  if (pColumn->GetMaxWidth() > 0) maxWidth = pColumn->GetMaxWidth();
  const int minWidth = pColumn->GetMinWidth();
  const int left = ColumnLeft(pColumn);
  const int right = TKAddWidths(left, pColumn->GetWidth());
  CRect client;
  m_pControl->GetClientRect(&client);
  CRect bounds(left + minWidth, m_rcHeader.top, left + maxWidth, client.bottom);
  CRect tracker(right, m_rcHeader.top, right + 1, client.bottom);
  const bool rtl = (m_pControl->GetExStyle() & WS_EX_LAYOUTRTL) != 0;
  // In a right-to-left layout the limits and the line are mirrored about the client's right edge
  // before they are turned into screen coordinates.
  if (rtl) {
    bounds.SetRect(client.right - bounds.right, bounds.top, client.right - bounds.left, bounds.bottom);
    tracker.SetRect(client.right - right - 1, tracker.top, client.right - right, tracker.bottom);
  }
  m_pControl->ClientToScreen(&bounds);
  m_pControl->ClientToScreen(&tracker);
  CPoint start(point);
  m_pControl->ClientToScreen(&start);
  CTKSplitterTracker splitter(TRUE, m_pControl->m_bDesktopTrackerMode);
  if (splitter.Track(m_pControl, bounds, tracker, start, TRUE)) {
    m_pControl->ScreenToClient(&tracker);
    const int width = rtl ? (client.right - left) - tracker.left : tracker.left - left;
    ResizeColumn(pColumn, width);
    m_pControl->RedrawControl();
  }
}

// ---- hit tests ----

int CTKReportHeader::HitTestIndex(CPoint pt) const {
  // The result is an index into the whole collection, hidden columns counted, unlike the visible
  // index that decides whether a column is frozen.
  if (!m_pControl || !m_pColumns || !m_pControl->GetElementRect(kTKReportElementHeader).PtInRect(pt)) return -1;
  const int frozen = FrozenCount();
  int sum = 0, visibleIndex = 0;
  // Frozen columns cover the scrolled ones.
  for (int pass = 0; pass < 2; pass++) {
    sum = 0;
    visibleIndex = 0;
    for (int i = 0; i < m_pColumns->GetCount(); i++) {
      CTKReportColumn* c = m_pColumns->GetAt(i);
      if (!c || !c->IsVisible()) continue;
      const bool isFrozen = visibleIndex < frozen;
      const int left = (isFrozen ? m_pControl->GetElementRect(kTKReportElementHeader).left : ScrollOrigin()) + sum;
      sum = TKAddWidths(sum, c->GetWidth());
      visibleIndex++;
      // The first pass accepts frozen columns and the second the others. With a frozen column of
      // 50, a second of 100 and an offset of 40, the second spans 10 to 110, yet x = 30 belongs to
      // the frozen one.
      if ((pass == 0) != isFrozen) continue;
      if (TKAddWidths(left, c->GetWidth()) > pt.x && pt.x >= left) return i;
    }
  }
  return -1;
}

CTKReportColumn* CTKReportHeader::HitTest(CPoint ptPoint) const {
  const int index = HitTestIndex(ptPoint);
  return index >= 0 ? m_pColumns->GetAt(index) : nullptr;
}

// The text is chosen in steps: the column's own tooltip, else its caption with the sort direction
// or the icon view prefix, and over the plus/minus button the text for expanding or collapsing in
// place of either.
INT_PTR CTKReportHeader::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const {
  if (!m_pControl || !pTI) return -1;
  CTKReportColumn* column = HitTest(point);
  if (!column) return -1;
  CTKReportPaintManager* pm = m_pControl->GetPaintManager();
  CString text = column->GetTooltip();
  if (text.IsEmpty()) {
    // A caption written as markup has no plain text to show.
    if (column->GetMarkupUIElement()) return -1;
    text = column->GetCaption();
    if (column->IsSortable() && m_bAllowColumnSort && pm) {
      if (m_pControl->GetIconViewColumn() >= 0 && column->GetItemIndex() == m_pControl->GetIconViewColumn())
        text = CString(pm->m_bRecOrRowNum ? u"Rec" : u"Row") + text;
      else if (column->IsSorted())
        text = pm->m_strSortBy + text + (column->IsSortedDecreasing() ? pm->m_strDecreasing : pm->m_strIncreasing);
    }
  }
  const CRect rcColumn(column->m_rcColumn);
  // The last 15 pixels of the column are the button, as in OnLButtonUp.
  if (column->IsPlusMinus() && pm && rcColumn.right - point.x <= 15)
    text = column->IsExpanded() ? pm->m_strCollapse : pm->m_strExpand;
  if (text.IsEmpty()) return -1;
  if (pm && pm->m_bCleanTooltip) {
    // Cuts out everything between angle brackets, so "<b>Name</b>" becomes "Name". A "<" without a
    // ">" after it ends the loop, which would otherwise find it again forever.
    for (int open = text.Find(u'<'); open >= 0; open = text.Find(u'<')) {
      const int close = text.Find(u'>', open);
      if (close < 0) break;
      text = text.Left(open) + text.Mid(close + 1);
    }
  }
  // The column's address serves as the tool id, so each column counts as a tool of its own.
  const INT_PTR id = reinterpret_cast<INT_PTR>(column);
  CTKToolTipContext::InitToolInfo(pTI, m_pControl->GetSafeHwnd(), rcColumn, id, text.GetString());
  return id;
}

// Returns the column to the left of the divider, the one a drag would resize. With automatic
// sizing, columns that have nothing resizable after them are excluded.
CTKReportColumn* CTKReportHeader::HitTestDivider(CPoint point) const {
  if (!m_pControl || point.y <= m_rcHeader.top || point.y >= m_rcHeader.bottom) return nullptr;
  const auto visible = VisibleColumns(m_pColumns);
  const int frozen = std::min(FrozenCount(), static_cast<int>(visible.size()));
  int frozenRight = m_pControl->GetElementRect(kTKReportElementHeader).left;
  for (int i = 0; i < frozen; i++) frozenRight = TKAddWidths(frozenRight, visible[i]->GetWidth());
  auto test = [&](CTKReportColumn* c) -> bool {
    if (m_bAutoColumnSizing && IsLastVisibleColumn(c)) return false;
    const int right = TKAddWidths(ColumnLeft(c), c->GetWidth());
    if (!c->IsResizable() || std::abs(right - point.x) > m_nResizeCaptureRange) return false;
    return !m_bAutoColumnSizing || (!IsLastResizableColumn(c) && !IsLastVisibleColumn(c));
  };
  for (int i = 0; i < frozen; i++)
    if (test(visible[i])) return visible[i];
  // Going from right to left lets a column of width zero be found before the neighbour whose edge
  // it shares, so it can be pulled open again. Once an edge lies under the frozen columns, all
  // those further left do too.
  for (int i = static_cast<int>(visible.size()) - 1; i >= frozen; i--) {
    if (TKAddWidths(ColumnLeft(visible[i]), visible[i]->GetWidth()) <= frozenRight) break;
    if (test(visible[i])) return visible[i];
  }
  return nullptr;
}

// Gives the collection index at which a dropped column would be inserted, the column count for the
// end, or -1 for no target.
int CTKReportHeader::GetHeaderDropIndex(CPoint pt) const {
  if (!m_pControl || !m_pColumns) return -1;
  const CRect area = m_pControl->GetElementRect(kTKReportElementHeader);
  if (pt.y < area.top || pt.y >= area.bottom) return -1;
  const auto visible = VisibleColumns(m_pColumns);
  if (visible.empty()) return m_pColumns->GetCount();
  CTKReportColumn* last = visible.back();
  // Tested before the header rectangle, because a drag may also be released in the free space to
  // the right of the header.
  if (pt.x >= TKAddWidths(ColumnLeft(last), last->GetWidth())) return m_pColumns->GetCount();
  if (!area.PtInRect(pt)) return -1;
  const int frozen = std::min(FrozenCount(), static_cast<int>(visible.size()));
  int frozenRight = area.left;
  for (int i = 0; i < frozen; i++) frozenRight = TKAddWidths(frozenRight, visible[i]->GetWidth());
  // -2 means that the point is not on this column. Otherwise the half decides: on a column at
  // index 3 spanning 100 to 200, x = 120 gives 3 and x = 170 gives 4.
  auto target = [&](int v) -> int {
    CTKReportColumn* c = visible[v];
    const int left = ColumnLeft(c), right = TKAddWidths(left, c->GetWidth());
    if (pt.x < left || pt.x >= right) return -2;
    const int index = m_pColumns->IndexOf(c);
    if (pt.x < (left + right) / 2) return index;
    // While the report is scrolled, the place after the last frozen column lies under the frozen
    // area, so both halves stand for the place before it.
    if (v == frozen - 1 && m_pControl->GetLeftOffset() > 0) return index;
    return index + 1;
  };
  for (int v = 0; v < frozen; v++)
    if (int r = target(v); r != -2) return r;
  for (int v = static_cast<int>(visible.size()) - 1; v >= frozen; v--) {
    // A column whose left edge is covered is no target, and those before it lie further left
    // still.
    if (ColumnLeft(visible[v]) < frozenRight) break;
    if (int r = target(v); r != -2) return r;
  }
  return -1;
}

// With bExact the result is the button under the point, or the count when there is none, so
// callers must check the upper end. Otherwise it is an insertion position: on a first button
// spanning 10 to 70, x = 30 gives 0 and x = 60 gives 1.
int CTKReportHeader::GetGroupByIndex(CPoint pt, BOOL bExact) const {
  if (!CRect(m_rcGroupBy).PtInRect(pt) || !m_pColumns) return -1;
  CTKReportColumnOrder* groups = m_pColumns->GetGroupsOrder();
  const int count = groups->GetCount();
  for (int i = 0; i < count; i++) {
    const CRect button(groups->GetAt(i)->m_rcGroupBy);
    if (bExact) {
      if (button.PtInRect(pt)) return i;
    } else if (button.right >= pt.x) {
      return pt.x < (button.left + button.right) / 2 ? i : i + 1;
    }
  }
  return count;
}

// ---- drawing ----

void CTKReportHeader::Draw(CDC* pDC, CRect rcHeader) {
  CTKReportPaintManager* pm = GetPaintManager();
  if (!pDC || !pm || !m_pControl || !m_pColumns) return;
  const int offset = m_pControl->GetLeftOffset();
  m_nDrawnOffset = offset;
  m_rcHeader = rcHeader;
  // The stored rectangle moves with the scroll offset, while rcHeader stays at the place in the
  // window. Divider and press tests use the stored one.
  m_rcHeader.OffsetRect(-offset, 0);

  CRect client;
  if (m_pControl->m_hWnd) m_pControl->GetClientRect(&client);
  else client = rcHeader;
  CRect clip(rcHeader);
  clip.IntersectRect(&clip, &client);
  if (!m_pControl->IsHeaderVisible() && m_pControl->IsGroupByVisible()) clip.top -= 1;
  pm->FillHeaderControl(pDC, clip);

  const auto visible = VisibleColumns(m_pColumns);
  int x = m_rcHeader.left;
  for (CTKReportColumn* c : visible) {
    const CRect rc(x, rcHeader.top, TKAddWidths(x, c->GetWidth()), rcHeader.bottom);
    // Stored even for columns outside the clip, since hit tests and the footer use the rectangle
    // whether or not the column was painted.
    c->m_rcColumn = rc;
    if (rc.right > clip.left && rc.left < clip.right) pm->DrawColumn(pDC, c, this, rc, FALSE);
    c->SetWidestCell(0);
    x = rc.right;
  }
  const int frozen = std::min(FrozenCount(), static_cast<int>(visible.size()));
  // Frozen columns are painted last, at their unscrolled place, over whatever scrolled beneath
  // them. Their rectangles replace the ones set in the loop above, and the background is filled
  // first to cover the old drawing.
  if (frozen > 0) {
    int fx = rcHeader.left;
    for (int i = 0; i < frozen; i++) {
      CTKReportColumn* c = visible[i];
      const CRect rc(fx, rcHeader.top, TKAddWidths(fx, c->GetWidth()), rcHeader.bottom);
      c->m_rcColumn = rc;
      pm->FillHeaderControl(pDC, rc);
      pm->DrawColumn(pDC, c, this, rc, FALSE);
      fx = rc.right;
      if (i == frozen - 1 && TKHasAny(pm->GetFreezeColsDividerStyle(), TKReportFreezeColsDividerStyle::Header))
        pm->DrawFreezeColsDivider(pDC, rc, m_pControl, nullptr);
    }
  }
  if (x < clip.right) {
    // A filler column up to the edge, so the header face ends in a button.
    CTKReportColumn filler(-1, u"", clip.right - x + 10, FALSE, -1, FALSE);
    // The filler reaches 10 pixels past the clip, so its right border stays out of sight.
    pm->DrawColumn(pDC, &filler, this, CRect(x, rcHeader.top, clip.right + 10, rcHeader.bottom), FALSE);
  }
  if (pm->IsColumnWidthWYSIWYG() && pm->m_bPrintPageWidthMarkers && !pDC->IsPrinting()) {
    const int page = pm->GetPrintPageWidth();
    if (page > 0 && page <= m_nHeaderWidth) {
      const bool tall = m_bShowItemsInGroups || m_pControl->IsGroupByVisible();
      const int height = rcHeader.Height();
      // A marker stands at every multiple of the page width. The 64-bit counter keeps the last
      // addition from overflowing when the header is very wide.
      for (long long px = page; px <= m_nHeaderWidth; px += page) {
        const int mx = TKAddWidths(m_rcHeader.left, static_cast<int>(px));
        CRect marker(mx - 1, tall ? rcHeader.top + height : rcHeader.top, mx + 1,
                     tall ? rcHeader.top + 3 * height : rcHeader.bottom);
        pDC->Draw3dRect(&marker, RGB(255, 0, 0), RGB(255, 0, 0));
      }
    }
  }
}

void CTKReportHeader::DrawGroupByControl(CDC* pDC, CRect rcGroupBy) {
  // Stored before the height test, so an empty rectangle also takes the box out of the hit tests.
  m_rcGroupBy = rcGroupBy;
  CTKReportPaintManager* pm = GetPaintManager();
  if (rcGroupBy.Height() < 1 || !pDC || !pm || !m_pColumns) return;
  pm->FillGroupByControl(pDC, rcGroupBy);
  CTKFontDC font(pDC, pm->GetCaptionFont());
  const int h = pm->GetFixedHeaderHeight();
  CTKReportColumnOrder* groups = m_pColumns->GetGroupsOrder();
  int x = rcGroupBy.left + 9, y = rcGroupBy.top + 7;
  CRect previous;
  for (int i = 0; i < groups->GetCount(); i++) {
    CTKReportColumn* c = groups->GetAt(i);
    // The button is the caption plus 50 pixels wide and 3 lower than the header; a 40-pixel
    // caption gives 90. The rectangle stays in the column for presses and drops.
    const CRect button(x, y, x + c->GetCaptionWidth(pDC) + 50, y + h - 3);
    c->m_rcGroupBy = button;
    if (i > 0)
      pm->DrawLeftBottomEdges(pDC, CRect(previous.right - 5, previous.bottom, button.left, previous.bottom + 4));
    pm->FillHeaderControl(pDC, button);
    pm->DrawColumn(pDC, c, this, button, TRUE);
    previous = button;
    // The next button starts 5 pixels to the right and half a button lower, which forms the
    // staircase GetGroupByHeight makes room for. The edges drawn above join the two.
    x = button.right + 5;
    y += button.Height() / 2;
  }
  if (groups->GetCount() == 0) pm->DrawNoGroupByText(pDC, CRect(x, y, rcGroupBy.right, y + h - 3));
}

// Takes the horizontal place of each cell from the rectangle Draw stored, so the header must be
// drawn first at the same offset. Frozen cells come last and are filled again, because scrolled
// cells may have been painted beneath them.
void CTKReportHeader::DrawFooter(CDC* pDC, CRect rcFooter) {
  CTKReportPaintManager* pm = GetPaintManager();
  if (!pDC || !pm || !m_pColumns) return;
  pm->FillFooter(pDC, rcFooter);
  if (rcFooter.Height() <= 0) return;
  const auto visible = VisibleColumns(m_pColumns);
  const int frozen = std::min(FrozenCount(), static_cast<int>(visible.size()));
  auto cell = [&](CTKReportColumn* c) {
    const CRect column(c->m_rcColumn);
    return CRect(column.left, rcFooter.top, column.right, rcFooter.bottom);
  };
  for (int i = static_cast<int>(visible.size()) - 1; i >= frozen; i--)
    pm->DrawColumnFooter(pDC, visible[i], this, cell(visible[i]));
  for (int i = 0; i < frozen; i++) {
    const CRect rc = cell(visible[i]);
    pm->FillFooter(pDC, rc);
    pm->DrawColumnFooter(pDC, visible[i], this, rc);
  }
}

// ---- mouse ----

void CTKReportHeader::SetPressedColumn(CTKReportColumn* pColumn, BOOL bInHeader) {
  m_pPressedColumn = pColumn;
  m_bPressedInHeader = bInHeader;
  m_bPressedInGroupBox = !bInHeader;
  m_nDropIndex = -1;
}

// With hot tracking off the column counts as none, which also clears a column that was hot before.
// The control is redrawn only on a change.
void CTKReportHeader::SetHotColumn(CTKReportColumn* pColumn) {
  CTKReportPaintManager* pm = GetPaintManager();
  if (!pm || !pm->IsColumnHotTrackingEnabled()) pColumn = nullptr;
  if (pColumn != m_pHotColumn) {
    m_pHotColumn = pColumn;
    if (m_pControl) m_pControl->RedrawControl();
  }
  // The system's leave tracking ends once its message has been sent, so it is requested again on
  // each move; not while the mouse is captured.
  if (m_pControl && m_pControl->m_hWnd && !::GetCapture()) {
    TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_pControl->m_hWnd, 0};
    ::TrackMouseEvent(&tme);
  }
}

void CTKReportHeader::DestroyDropWnd() {
  if (m_pDropWnd) {
    m_pDropWnd->DestroyWindow();
    m_pDropWnd = nullptr;
  }
}

// Drops a press or drag without carrying it out: nothing is reordered, hidden or sorted.
void CTKReportHeader::CancelMouseMode() {
  if (!m_pControl || m_pControl->GetMouseMode() == kModeIdle) return;
  // The mode is set to idle first. Releasing the capture sends a message to the window, and a
  // nested call would then return at the first test.
  m_pControl->SetMouseMode(kModeIdle);
  m_pPressedColumn = nullptr;
  m_pResizeColumn = nullptr;
  ShowDropMarker(-1, TRUE);
  if (m_pDragWnd) {
    m_pDragWnd->DestroyWindow();
    m_pDragWnd = nullptr;
  }
  if (m_pControl->m_hWnd && ::GetCapture() == m_pControl->m_hWnd) ::ReleaseCapture();
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  m_bPressedInHeader = m_bPressedInGroupBox = FALSE;
  m_pControl->RedrawControl();
}

void CTKReportHeader::OnLButtonDown(CPoint point) {
  if (!m_pControl) return;
  if (m_pControl->m_hWnd) m_pControl->SetCapture();
  // A press on a divider is a resize or nothing: if no column qualifies, the mode is still not
  // idle and the test below ends the call.
  if (m_pControl->GetMouseMode() == kModeDivider) {
    CTKReportColumn* column = HitTestDivider(point);
    if (column && column->IsResizable() && m_bAllowColumnResize &&
        !(m_bAutoColumnSizing && (IsLastResizableColumn(column) || IsLastVisibleColumn(column)))) {
      m_pControl->SetMouseMode(kModeIdle);
      TrackColumnResize(column, point);
      return;
    }
  }
  if (m_pControl->GetMouseMode() != kModeIdle) return;
  CTKReportColumn* column = nullptr;
  BOOL inHeader = FALSE;
  // Both rectangles must hold the point: the stored one moves with the scroll offset, the other is
  // the area the header has in the window.
  if (CRect(m_rcHeader.left, m_rcHeader.top, m_pControl->GetElementRect(kTKReportElementHeader).right,
            m_rcHeader.bottom)
          .PtInRect(point) &&
      m_pControl->GetElementRect(kTKReportElementHeader).PtInRect(point)) {
    column = HitTest(point);
    inHeader = TRUE;
  } else if (CRect(m_rcGroupBy).PtInRect(point)) {
    // The count means that no button was hit, hence the upper bound test.
    const int index = GetGroupByIndex(point, TRUE);
    CTKReportColumnOrder* groups = m_pColumns->GetGroupsOrder();
    if (index >= 0 && index < groups->GetCount()) column = groups->GetAt(index);
  }
  if (!column) return;
  SetPressedColumn(column, inHeader);
  m_ptMouse = point;
  m_pControl->SetMouseMode(kModePressed);
  m_pControl->RedrawControl();
}

// The mode is read and then set to idle before the capture is released, so messages caused by the
// release already find the header idle. A drag goes to FinishDrag, a press to FinishClick.
void CTKReportHeader::OnLButtonUp(UINT nFlags, CPoint point) {
  if (!m_pControl) return;
  const int mode = m_pControl->GetMouseMode();
  m_pControl->SetMouseMode(kModeIdle);
  if (m_pControl->m_hWnd && ::GetCapture() == m_pControl->m_hWnd) ::ReleaseCapture();
  if (mode == kModeDragging) {
    FinishDrag(nFlags, point);
    return;
  }
  CTKReportColumn* column = m_pPressedColumn;
  const BOOL overPressed =
      column && (m_bPressedInHeader ? HitTest(point) == column : CRect(column->m_rcGroupBy).PtInRect(point));
  if (overPressed) {
    if (column->IsPlusMinus()) {
      const CRect rc(m_bPressedInHeader ? column->m_rcColumn : column->m_rcGroupBy);
      // The button at the right end only expands or collapses and returns before the sort.
      // Elsewhere on such a column no click notice is sent, but the sort below still runs.
      if (point.x >= rc.right - 15) {
        column->SetExpanded(!column->IsExpanded());
        m_bPressedInHeader = FALSE;
        m_nDragKind = 0;
        m_pControl->SendItemNotify(nullptr, nullptr, column, TK_NM_REPORT_COLUMNEXPANDED, &point);
        return;
      }
    } else {
      m_pControl->SendItemNotify(nullptr, nullptr, column, TK_NM_REPORT_CLICK, &point);
    }
  }
  if (mode != kModePressed || !column) return;
  FinishClick(nFlags, point);
}

// Turns a click into a new sort or group order. A press in the header replaces the list, or
// extends it with Shift; a press on a group button only turns its direction around.
void CTKReportHeader::FinishClick(UINT nFlags, CPoint) {
  CTKReportColumn* column = m_pPressedColumn;
  m_pPressedColumn = nullptr;
  const BOOL inHeader = m_bPressedInHeader;
  m_bPressedInHeader = m_bPressedInGroupBox = FALSE;
  if (!column->IsSortable() || !m_bAllowColumnSort) {
    m_pControl->RedrawControl();
    return;
  }
  BOOL groupingChanged = FALSE;
  if (inHeader) {
    // Where clicks group the rows, a groupable column goes to the grouping order; any other goes
    // to the sort order.
    const BOOL toGroups = m_bShowItemsInGroups && column->IsGroupable();
    CTKReportColumnOrder* target = toGroups ? m_pColumns->GetGroupsOrder() : m_pColumns->GetSortOrder();
    const BOOL shift = (nFlags & MK_SHIFT) != 0;
    const BOOL listed = target->IndexOf(column) >= 0;
    if (!shift) {
      // Clearing the list takes its columns out of it. Where columns may not be removed they are
      // shown first, so that one hidden by its grouping does not stay out of sight.
      if (m_bShowItemsInGroups && !m_bAllowColumnRemove)
        for (int i = 0; i < target->GetCount(); i++) target->GetAt(i)->SetVisible(TRUE);
      target->Clear();
      target->Add(column);
      // The direction turns only when the column was in the list already: the first click on a
      // column sorts by it in its present direction, the second reverses it.
      if (listed) column->SetSortIncreasing(!column->IsSortedIncreasing());
      groupingChanged = m_bShowItemsInGroups;
    } else if (listed) {
      column->SetSortIncreasing(!column->IsSortedIncreasing());
    } else {
      target->Add(column);
      groupingChanged = m_bShowItemsInGroups;
    }
  } else {
    column->SetSortIncreasing(!column->IsSortedIncreasing());
  }
  // The selection is kept as records, because rows may be rebuilt below. Afterwards each row whose
  // record is in the list is selected again.
  std::vector<CTKReportRecord*> selected;
  if (m_pControl->m_bKeepSelectionAfterSort) {
    CTKReportSelectedRows* rows = m_pControl->GetSelectedRows();
    for (int i = 0; rows && i < rows->GetCount(); i++)
      if (CTKReportRow* row = rows->GetAt(i); row && row->GetRecord()) selected.push_back(row->GetRecord());
  }
  // The owner is told before the rows move and again once the order and the selection are in
  // place.
  m_pControl->SendOwnerNotify(TK_NM_REPORT_PRESORTORDERCHANGED);
  if (groupingChanged) m_pControl->RebuildRows();
  else m_pControl->ReSortRows();
  if (!selected.empty()) {
    CTKReportRows* rows = m_pControl->GetRows();
    for (int i = 0; rows && i < rows->GetCount(); i++) {
      CTKReportRow* row = rows->GetAt(i);
      if (row && row->GetRecord() && std::find(selected.begin(), selected.end(), row->GetRecord()) != selected.end())
        row->SetSelected(TRUE);
    }
  }
  m_pControl->SendOwnerNotify(TK_NM_REPORT_SORTORDERCHANGED);
  if (groupingChanged) OnColumnsChanged(TKColumnChange::kGroupingChanged, column);
}

// Carries out the drag by the kind and drop index of the last mouse move. It changes visibility,
// order or grouping, then reports through OnColumnsChanged and clears the drag state.
void CTKReportHeader::FinishDrag(UINT nFlags, CPoint point) {
  CTKReportColumn* column = m_pPressedColumn;
  const BOOL fromBox = m_bPressedInGroupBox;
  BOOL changed = FALSE;
  const BOOL ctrl = (nFlags & MK_CONTROL) != 0;
  CTKReportColumnOrder* groups = m_pColumns->GetGroupsOrder();
  const int kind = m_nDragKind;
  if (column) {
    const BOOL removable = m_bAllowColumnRemove && column->m_bAllowRemove;
    // Dropped outside or on the field chooser, a column from the header is hidden, while one from
    // the group box only leaves the grouping.
    if ((kind == kDragOff || kind == kDragChooser) && removable) {
      if (!fromBox) {
        column->SetVisible(FALSE);
      } else {
        groups->Remove(column);
        m_pControl->RebuildRows();
        changed = TRUE;
      }
    } else if ((kind == kDragRow || kind == kDragBox) && m_nDropIndex >= 0) {
      // The row is widened to the client's right edge as in OnMouseMove, so a drop to the right of
      // the last column counts.
      CRect row(m_pControl->GetElementRect(kTKReportElementHeader));
      if (m_pControl->m_hWnd) {
        CRect client;
        m_pControl->GetClientRect(&client);
        row.right = client.right;
      }
      if (row.PtInRect(point)) {
        column->SetVisible(TRUE);
        m_pColumns->ChangeColumnOrder(m_nDropIndex, m_pColumns->IndexOf(column));
        // Holding Ctrl keeps the column in the grouping while it also takes its place in the
        // header.
        if (fromBox && !ctrl) {
          groups->Remove(column);
          m_pControl->RebuildRows();
          changed = TRUE;
        }
      } else if (CRect(m_rcGroupBy).PtInRect(point)) {
        const BOOL fullColumns = m_pControl->IsFullColumnScrolling();
        const BOOL switchOff = fullColumns && column->GetVisibleIndex() > 0;
        if (switchOff) m_pControl->SetFullColumnScrolling(FALSE);
        groups->InsertAt(m_nDropIndex, column);
        changed = TRUE;
        // Ctrl reverses the setting: when grouped columns are normally hidden it keeps this one
        // visible, otherwise it hides it.
        if (!fromBox && (m_bHideColumnAfterGroupBoxDrop ? !ctrl : ctrl)) column->SetVisible(FALSE);
        m_pControl->RebuildRows();
        if (switchOff) m_pControl->SetFullColumnScrolling(TRUE);
      }
    }
  }
  int flags = changed ? TKColumnChange::kOrderChanged : TKColumnChange::kPlacement;
  if (kind == kDragChooser) flags |= TKColumnChange::kFromFieldChooser;
  else if (kind == kDragRow && fromBox) flags |= TKColumnChange::kRowFromGroupBox;
  // The flags follow where the drag began: kDroppedInGroupBox is set for one that started in the
  // group box, kMovedInGroupBox for one that started in the header and ended in the box. Without a
  // changed grouping neither is set.
  if (changed)
    flags |= fromBox ? TKColumnChange::kDroppedInGroupBox : (kind == kDragBox ? TKColumnChange::kMovedInGroupBox : 0);
  // OnColumnsChanged looks at the drag kind, so it is cleared first; the call below is then judged
  // by its flags alone.
  m_nDragKind = 0;
  if (column) OnColumnsChanged(flags, column);
  ShowDropMarker(-1, TRUE);
  m_pPressedColumn = nullptr;
  if (m_pDragWnd) {
    m_pDragWnd->DestroyWindow();
    m_pDragWnd = nullptr;
  }
  m_bPressedInHeader = m_bPressedInGroupBox = FALSE;
}

// Updates the hot column on each move and then acts by mode: idle and divider look for a divider,
// pressed waits for enough movement to start a drag, and dragging moves the image and picks the
// target.
void CTKReportHeader::OnMouseMove(UINT, CPoint point) {
  if (!m_pControl) return;
  CTKReportColumn* hot = HitTest(point);
  SetHotColumn(hot);
  // Leaving the caption's tip for the plus/minus button's.
  if (hot && hot->IsPlusMinus() && m_pControl->GetToolTipContext()) {
    const int fromRight = hot->m_rcColumn.right - point.x;
    if (fromRight >= 16 && fromRight <= 20) m_pControl->GetToolTipContext()->DeactivateTip();
  }
  const int mode = m_pControl->GetMouseMode();
  if (m_bAllowColumnResize && (mode == kModeIdle || mode == kModeDivider)) {
    if (HitTestDivider(point)) {
      if (mode == kModeIdle && m_hResizeCursor) ::SetCursor(m_hResizeCursor);
      m_pControl->SetMouseMode(kModeDivider);
    } else if (mode == kModeDivider) {
      m_pControl->SetMouseMode(kModeIdle);
    }
    return;
  }
  CTKReportColumn* column = m_pPressedColumn;
  if (mode == kModePressed && column) {
    // Distances are added, not measured diagonally: a move by 2 and 1 is still a click, one by 2
    // and 2 starts the drag.
    if (std::abs(point.x - m_ptMouse.x) + std::abs(point.y - m_ptMouse.y) < 4) return;
    // Dragging needs a possible target: reordering, removal or a visible group box. The column's
    // own m_bAllowDrag is needed in any case.
    const BOOL canDrag =
        (m_bAllowColumnReorder || (m_bAllowColumnRemove && column->m_bAllowRemove) || m_pControl->IsGroupByVisible()) &&
        column->m_bAllowDrag;
    // The press is dropped altogether, so the release that follows neither sorts nor sends a
    // click.
    if (!canDrag) {
      m_pPressedColumn = nullptr;
      m_pControl->SetMouseMode(kModeIdle);
      m_pControl->RedrawControl();
      return;
    }
    m_pControl->SetMouseMode(kModeDragging);
    m_nDragKind = m_bPressedInHeader ? kDragRow : kDragBox;
    CRect rc(m_bPressedInHeader ? column->m_rcColumn : column->m_rcGroupBy);
    if (m_pControl->m_hWnd) m_pControl->ClientToScreen(&rc);
    m_pDragWnd = new CTKReportHeaderDragWnd();
    if (!m_pDragWnd->Create(rc.left, rc.top, rc.right, rc.bottom, this, GetPaintManager(), column)) {
      delete m_pDragWnd;
      m_pDragWnd = nullptr;
    }
    // The visible index at the start is kept for the frozen count in OnColumnsChanged, which has
    // to compare the old place with the new.
    m_nDragStartIndex = column->GetVisibleIndex();
    return;
  }
  if (mode != kModeDragging || !column) return;
  if (m_pDragWnd) {
    CRect rc;
    m_pDragWnd->GetWindowRect(&rc);
    CPoint screen(point);
    if (m_pControl->m_hWnd) m_pControl->ClientToScreen(&screen);
    // Centres the image on the pointer without taking the activation from the control.
    m_pDragWnd->SetWindowPos(nullptr, screen.x - rc.Width() / 2, screen.y - rc.Height() / 2, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  CRect row(m_pControl->GetElementRect(kTKReportElementHeader));
  if (m_pControl->m_hWnd) {
    CRect client;
    m_pControl->GetClientRect(&client);
    row.right = client.right;
  }
  // The field chooser is tested first and in screen coordinates, because it is a window of its own
  // and may lie over the header.
  if (m_pSubList && m_pSubList->m_hWnd && m_pSubList->IsWindowVisible() && m_pControl->m_hWnd) {
    CRect list;
    m_pSubList->GetWindowRect(&list);
    CPoint screen(point);
    m_pControl->ClientToScreen(&screen);
    if (list.PtInRect(screen)) {
      m_nDragKind = kDragChooser;
      ShowDropMarker(-1, TRUE);
      return;
    }
  }
  if (row.PtInRect(point)) {
    // Without reordering the index is -1, so the marker stays hidden and FinishDrag does nothing
    // over the header row.
    int index = m_bAllowColumnReorder ? GetHeaderDropIndex(point) : -1;
    m_nDragKind = kDragRow;
    ShowDropMarker(index, TRUE);
  } else if (CRect(m_rcGroupBy).PtInRect(point) && column->IsGroupable()) {
    m_nDragKind = kDragBox;
    ShowDropMarker(GetGroupByIndex(point, FALSE), FALSE);
  } else {
    m_nDragKind = kDragOff;
    ShowDropMarker(-1, TRUE);
    if (m_bAllowColumnRemove && column->m_bAllowRemove && m_hDontDropCursor) ::SetCursor(m_hDontDropCursor);
  }
}

// Records the drop index and places the marker for it, in the header or in the group box. The
// marker window is created on first use and afterwards only hidden and moved.
void CTKReportHeader::ShowDropMarker(int nIndex, BOOL bHeader) {
  // Stored before any test, so the index remains valid for FinishDrag even when the marker is not
  // shown.
  m_nDropIndex = nIndex;
  auto hide = [this]() {
    if (m_pDropWnd) m_pDropWnd->ShowWindow(SW_HIDE);
  };
  CTKReportPaintManager* pm = GetPaintManager();
  if (nIndex < 0 || !pm || !m_pControl || !m_pPressedColumn) {
    hide();
    return;
  }
  const int h = pm->GetFixedHeaderHeight();
  CPoint pt;
  if (bHeader) {
    CTKReportColumn* dragged = m_pPressedColumn;
    CTKReportColumn* before = GetNextVisibleColumn(nIndex, -1);
    CTKReportColumn* from = nIndex < m_pColumns->GetCount() ? m_pColumns->GetAt(nIndex) : nullptr;
    if (from && !from->IsVisible()) from = GetNextVisibleColumn(nIndex, 1);
    // If the dragged column is the visible neighbour on either side, the drop would leave it where
    // it is, so no marker is shown.
    if (before == dragged || from == dragged) {
      hide();
      return;
    }
    pt.y = (m_pControl->GetElementRect(kTKReportElementHeader).top +
            m_pControl->GetElementRect(kTKReportElementHeader).bottom) /
           2;
    CTKReportColumn* at = nIndex < m_pColumns->GetCount() ? m_pColumns->GetAt(nIndex) : nullptr;
    // A hidden column has no edge of its own; the marker then goes to the right edge of the
    // visible column before it.
    if (at && at->IsVisible()) pt.x = ColumnLeft(at);
    else if (before) pt.x = TKAddWidths(ColumnLeft(before), before->GetWidth());
    else pt.x = m_rcHeader.right;
    if (!at) {
      const auto visible = VisibleColumns(m_pColumns);
      pt.x = visible.empty() ? m_rcHeader.left : TKAddWidths(ColumnLeft(visible.back()), visible.back()->GetWidth());
    }
    if (pt.x < 0) {
      hide();
      return;
    }
  } else {
    CTKReportColumnOrder* groups = m_pColumns->GetGroupsOrder();
    const int own = groups->IndexOf(m_pPressedColumn);
    // The places just before and just after the column's own button leave the grouping order as it
    // is.
    if (own >= 0 && (nIndex == own || nIndex == own + 1)) {
      hide();
      return;
    }
    // Starts at the left edge and about the middle of the first button, then walks to the end of
    // the button before the drop place. With a header height of 20, buttons 90 and 70 wide and
    // index 2, x is 9 + 90 + 5 + 70 = 174 and y is 16 + 8 = 24 from the box's corner.
    pt = CPoint(m_rcGroupBy.left + 9, m_rcGroupBy.top + h / 2 + 6);
    for (int i = 0; i < nIndex && i < groups->GetCount(); i++) {
      const CRect button(groups->GetAt(i)->m_rcGroupBy);
      pt.x += button.Width();
      if (i + 1 < nIndex) {
        pt.x += 5;
        pt.y += (h - 3) / 2;
      }
    }
  }
  if (!m_pDropWnd) {
    m_pDropWnd = new CTKReportHeaderDropWnd(pm->m_clrHotDivider);
    if (!m_pDropWnd->Create(m_pControl, h)) {
      delete m_pDropWnd;
      m_pDropWnd = nullptr;
      return;
    }
  }
  if (m_pControl->m_hWnd) m_pControl->ClientToScreen(&pt);
  m_pDropWnd->SetPosition(pt.x, pt.y);
}

void CTKReportHeader::OnLButtonDblClk(CPoint point) {
  if (!m_pControl || m_pControl->GetMouseMode() != kModeDivider) return;
  // The point is moved left by the capture range and one more pixel to land in the column before
  // the divider. With a divider at 200 and a range of 3, clicks from 197 to 203 test 193 to 199.
  if (CTKReportColumn* column = HitTest(CPoint(point.x - m_nResizeCaptureRange - 1, point.y))) BestFit(column);
}

void CTKReportHeader::OnContextMenu(CPoint ptClick) {
  if (!m_pControl || !m_pControl->m_hWnd || m_pControl->GetMouseMode() != kModeIdle) return;
  CPoint client(ptClick);
  m_pControl->ScreenToClient(&client);
  if (!m_pControl->GetElementRect(kTKReportElementHeader).PtInRect(client)) return;
  if (CTKReportColumn* column = HitTest(client)) {
    // The notice carries the screen position as received; the client position serves only the hit
    // tests.
    m_pControl->SendItemNotify(nullptr, nullptr, column, TK_NM_REPORT_HEADER_RCLICK, &ptClick);
    m_pControl->RedrawControl();
  }
}

// ---- column changes ----

void CTKReportHeader::OnColumnsChanged(int nReason, CTKReportColumn* pColumn) {
  // Called after the column has changed, so the rules below compare its present visible index with
  // the old one and with the one at the start of the drag.
  if (!m_pControl) return;
  int frozen = m_pControl->GetFreezeColumnsCount();
  if (m_pControl->m_nFreezeColumnsAbs && frozen > 0 && pColumn) {
    // What remains when the last frozen column goes away: one column fewer with m_bMovePivot,
    // otherwise no frozen columns at all.
    const int pin = m_pControl->m_bMovePivot ? frozen - 1 : 0;
    const int v = pColumn->GetVisibleIndex();
    const int p = m_pColumns->IndexOf(pColumn);
    const int o = pColumn->GetOldVisibleIndex();
    const int d = m_nDragStartIndex;
    // With 3 frozen columns, a start index of 1 gives 2, a start index of 3 gives the pin value,
    // and 5 leaves 3.
    auto rule1000 = [&]() {
      if (frozen > d) frozen -= 1;
      else if (frozen == d) frozen = pin;
    };
    if (m_nDragKind == kDragBox) {
      if (nReason == TKColumnChange::kHidden) {
        if (frozen == o + 1) frozen = pin;
        else if (frozen > o + 1) frozen -= 1;
      } else {
        rule1000();
      }
    } else if (nReason & TKColumnChange::kPlacement) {
      if (nReason & TKColumnChange::kShownBit) {
        // A column shown among the frozen ones raises the count; otherwise the last frozen column
        // would be pushed out.
        if (v < frozen) frozen += 1;
      } else if (nReason & TKColumnChange::kHiddenBit) {
        if (frozen == o + 1) frozen = pin;
        else if (d == -1 && v == -1) {
          if (o < frozen) frozen -= 1;
        } else if (p < frozen || (v > -1 && v < frozen) || (d > -1 && d < frozen)) {
          frozen -= 1;
        }
      } else if (nReason & TKColumnChange::kMovedInGroupBox) {
        rule1000();
      } else if (nReason & TKColumnChange::kDroppedInGroupBox) {
        if (v < frozen) frozen += 1;
        else if (frozen == d + 1) frozen = pin;
      } else if (frozen == d + 1) {
        // When the last frozen column is moved, the frozen edge goes with it: with 3 frozen
        // columns, a move from visible index 2 to 4 gives 3 + 4 - 2 = 5.
        frozen = frozen + v - d;
      } else if (d < frozen) {
        frozen -= 1;
      } else {
        frozen += 1;
      }
    }
  }
  // Kept within the columns there are now, also when no rule moved it.
  m_pControl->StoreFreezeColumnsCount(frozen);
  const int areaWidth = m_pControl->GetElementRect(kTKReportElementHeader).Width();
  // A hidden column has no visible index now, so the one it had before is used.
  const int vIndex = pColumn ? (pColumn->IsVisible() ? pColumn->GetVisibleIndex() : pColumn->GetOldVisibleIndex()) : -1;
  // Whole-column scrolling counts its position in columns. A change to the left of that position
  // shifts what it points to, so the header is moved by the column's width and the same position
  // is sent again to rework the scrolling.
  if (m_pControl->IsFullColumnScrolling() && pColumn && m_pControl->m_hWnd && vIndex >= 0 &&
      vIndex < m_pControl->GetScrollPos(SB_HORZ)) {
    if (nReason & TKColumnChange::kShownBit) m_rcHeader.left -= pColumn->GetWidth();
    if (nReason & TKColumnChange::kHiddenBit) m_rcHeader.left += pColumn->GetWidth();
    AdjustColumnsWidth(areaWidth);
    m_pControl->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, m_pControl->GetScrollPos(SB_HORZ)), 0);
  } else {
    AdjustColumnsWidth(areaWidth);
  }
  m_pControl->AdjustScrollBars();
  // The list may have been attached to another control since, in which case it is left alone.
  if (m_pSubList && m_pSubList->GetReportCtrl() == m_pControl) m_pSubList->UpdateList();
  m_pControl->RedrawControl();
  struct {
    NMHDR hdr;
    CTKReportColumn* column;
    int flags;
  } notify{{}, pColumn, nReason};
  // A changed order is reported by its own notice first; the general notice follows in every case,
  // with the same data.
  if (nReason & TKColumnChange::kOrderChanged)
    m_pControl->SendOwnerNotify(TK_NM_REPORT_COLUMNORDERCHANGED, &notify.hdr);
  m_pControl->SendOwnerNotify(TK_NM_REPORT_COLUMNCHANGED, &notify.hdr);
}

// The search begins next to nIndex, so the column at nIndex itself is not returned. A direction
// other than 1 or -1 is refused, since a step of 0 would never leave the loop.
CTKReportColumn* CTKReportHeader::GetNextVisibleColumn(int nIndex, int nDirection) {
  if (!m_pColumns || (nDirection != 1 && nDirection != -1)) return nullptr;
  for (int i = nIndex + nDirection; i >= 0 && i < m_pColumns->GetCount(); i += nDirection) {
    CTKReportColumn* column = m_pColumns->GetAt(i);
    if (column && column->IsVisible()) return column;
  }
  return nullptr;
}

// Attaching a list binds it to this control and fills it at once. Null detaches the list without
// changing it.
void CTKReportHeader::SetFieldChooser(CTKReportFieldChooserList* pList) {
  m_pSubList = pList;
  if (!pList) return;
  pList->SetReportCtrl(m_pControl);
  pList->UpdateList();
}

// While a header column is pressed it stays the tracked one, even when the pointer is over another
// column.
CTKReportColumn* CTKReportHeader::GetHotTrackedColumn() const {
  return m_bPressedInHeader ? m_pPressedColumn : m_pHotColumn;
}

void CTKReportHeader::StoredOptions::Exchange(CTKPropExchange* pPX) {
  PropExchangeBoolDefault(pPX, u"AllowColumnRemove", &bAllowColumnRemove, TRUE);
  PropExchangeBoolDefault(pPX, u"AllowColumnResize", &bAllowColumnResize, TRUE);
  PropExchangeBoolDefault(pPX, u"AllowColumnReorder", &bAllowColumnReorder, TRUE);
  PropExchangeBoolDefault(pPX, u"AllowColumnSort", &bAllowColumnSort, TRUE);
  PropExchangeBoolDefault(pPX, u"AutoColumnSizing", &bAutoColumnSizing, TRUE);
  PropExchangeBoolDefault(pPX, u"ShowItemsInGroups", &bShowItemsInGroups, TRUE);
}

// The options go through a copy: the present values are put into it, exchanged, and taken back
// only when loading, so storing leaves the header unchanged.
void CTKReportHeader::DoPropExchange(CTKPropExchange* pPX) {
  StoredOptions options;
  CopyStoredOptions(options, TKStoreOut());
  options.Exchange(pPX);
  if (pPX->IsLoading()) CopyStoredOptions(options, TKStoreIn());
}

// ---- accessibility ----

namespace {
// Role and state values as Microsoft Active Accessibility defines them for a column header and an
// invisible object.
constexpr LONG kRoleColumnHeader = 25;
constexpr LONG kStateInvisible = 0x8000;
}  // namespace

// The reference is requested with TRUE because the caller of a COM method releases the interface
// it is given.
HRESULT CTKReportHeader::GetAccessibleParent(IDispatch** ppdispParent) {
  if (!ppdispParent) return E_POINTER;
  *ppdispParent = m_pControl ? m_pControl->GetIDispatch(TRUE) : nullptr;
  return *ppdispParent ? S_OK : E_FAIL;
}

// Hidden columns are counted too, so child ids match positions in the collection and do not change
// when a column is hidden.
HRESULT CTKReportHeader::GetAccessibleChildCount(LONG* pcountChildren) {
  if (!pcountChildren) return E_POINTER;
  *pcountChildren = m_pColumns ? m_pColumns->GetCount() : 0;
  return S_OK;
}

HRESULT CTKReportHeader::GetAccessibleChild(VARIANT varChild, IDispatch** ppdispChild) {
  if (!ppdispChild) return E_POINTER;
  *ppdispChild = nullptr;
  const LONG child = CTKAccessible::GetChildIndex(&varChild);
  // Ids start at 1 for the first column, and 0 is the header itself, so an id equal to the count
  // is still valid and column id - 1 is the one meant.
  if (child < 0 || !m_pColumns || child > m_pColumns->GetCount()) return E_INVALIDARG;
  // Columns are no objects of their own.
  return S_FALSE;
}

// The caller owns the returned string and frees it, as COM requires for BSTR results.
HRESULT CTKReportHeader::GetAccessibleName(VARIANT varChild, BSTR* pszName) {
  if (!pszName) return E_POINTER;
  const LONG child = CTKAccessible::GetChildIndex(&varChild);
  if (child == 0) {
    *pszName = ::SysAllocString(u"Report Header");
    return S_OK;
  }
  if (child < 0 || !m_pColumns || child > m_pColumns->GetCount()) return E_INVALIDARG;
  *pszName = ::SysAllocString(m_pColumns->GetAt(child - 1)->GetCaption().GetString());
  return S_OK;
}

HRESULT CTKReportHeader::GetAccessibleRole(VARIANT varChild, VARIANT* pvarRole) {
  if (!pvarRole) return E_POINTER;
  const LONG child = CTKAccessible::GetChildIndex(&varChild);
  if (child < 0 || !m_pColumns || child > m_pColumns->GetCount()) return E_INVALIDARG;
  pvarRole->vt = VT_I4;
  pvarRole->lVal = kRoleColumnHeader;
  return S_OK;
}

HRESULT CTKReportHeader::GetAccessibleState(VARIANT varChild, VARIANT* pvarState) {
  if (!pvarState) return E_POINTER;
  const LONG child = CTKAccessible::GetChildIndex(&varChild);
  if (child < 0 || !m_pColumns || child > m_pColumns->GetCount()) return E_INVALIDARG;
  pvarState->vt = VT_I4;
  // The header itself, child 0, has no column to ask and reports no state.
  pvarState->lVal = child > 0 && !m_pColumns->GetAt(child - 1)->IsVisible() ? kStateInvisible : 0;
  return S_OK;
}

HRESULT CTKReportHeader::AccessibleLocation(LONG* pxLeft, LONG* pyTop, LONG* pcxWidth, LONG* pcyHeight,
                                            VARIANT varChild) {
  if (!pxLeft || !pyTop || !pcxWidth || !pcyHeight) return E_POINTER;
  const LONG child = CTKAccessible::GetChildIndex(&varChild);
  if (child < 0 || !m_pColumns || !m_pControl || child > m_pColumns->GetCount()) return E_INVALIDARG;
  // A column's rectangle is the one set by the latest Draw, in client coordinates, and is turned
  // into screen coordinates like the header's own.
  CRect rc =
      child == 0 ? m_pControl->GetElementRect(kTKReportElementHeader) : CRect(m_pColumns->GetAt(child - 1)->m_rcColumn);
  if (m_pControl->m_hWnd) m_pControl->ClientToScreen(&rc);
  *pxLeft = rc.left;
  *pyTop = rc.top;
  *pcxWidth = rc.Width();
  *pcyHeight = rc.Height();
  return S_OK;
}

HRESULT CTKReportHeader::AccessibleHitTest(LONG xLeft, LONG yTop, VARIANT* pvarChild) {
  if (!pvarChild) return E_POINTER;
  pvarChild->vt = VT_EMPTY;
  if (!m_pControl) return S_FALSE;
  CPoint pt(xLeft, yTop);
  if (m_pControl->m_hWnd) m_pControl->ScreenToClient(&pt);
  if (!m_pControl->GetElementRect(kTKReportElementHeader).PtInRect(pt)) return S_FALSE;
  pvarChild->vt = VT_I4;
  const int index = HitTestIndex(pt);
  // The zero-based column index becomes a one-based child id. A point in the header but on no
  // column means the header itself.
  pvarChild->lVal = index >= 0 ? index + 1 : CHILDID_SELF;
  return S_OK;
}
