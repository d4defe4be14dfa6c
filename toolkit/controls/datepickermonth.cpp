/*
 * Builds a grid of 42 dates around one month, places it on screen and turns mouse input into
 * scrolling or a date range. The constructor fills the cells, AdjustLayout gives them rectangles,
 * and Draw then records which of them are visible, so hit tests depend on both having run.
 * Mouse-down sets the control's mouse mode and the two ends of the range, and mouse-move shifts
 * those ends while a selection runs. The range lives in the control, not in the month, so a drag
 * can pass from one month to another.
 */
#include "toolkit/controls/datepickermonth.h"

#include <algorithm>

#include "toolkit/controls/datepickercontrol.h"
#include "toolkit/controls/datepickerdays.h"
#include "toolkit/controls/datepickerpaintmanager.h"

namespace {

// Steps stop at the calendar's first and last day.
COleDateTime AddDays(const COleDateTime& date, int days) {
  // Because of the clamp the result can lie fewer days away than asked, as when a week is stepped
  // from the last days of 9999.
  return CTKDatePickerDaysCollection::DateOfDay(
      CTKDatePickerDaysCollection::ClampToCalendar(CTKDatePickerDaysCollection::DayOf(date) + days));
}

// Whole days from b to a.
int DaysBetween(const COleDateTime& a, const COleDateTime& b) {
  return CTKDatePickerDaysCollection::DayOf(a) - CTKDatePickerDaysCollection::DayOf(b);
}

}  // namespace

// ---- CTKDatePickerItemDay ----------------------------------------------------------------------
CTKDatePickerItemDay::CTKDatePickerItemDay(CTKDatePickerControl* control, CTKDatePickerItemMonth* month,
                                           const COleDateTime& date)
    : m_pControl(control), m_pMonth(month), m_dtDay(date) {
  m_rcDay.SetRectEmpty();
}

void CTKDatePickerItemDay::Draw(CDC* dc) {
  // Cleared first, so that a cell that is not drawn this time stops answering the visible-only hit
  // tests.
  m_bVisible = FALSE;
  if (m_rcDay.IsRectEmpty() || !m_pControl || !m_pControl->GetPaintManager()) return;
  m_bVisible = m_pControl->GetPaintManager()->DrawDay(dc, this);
}

BOOL CTKDatePickerItemDay::IsToday(const COleDateTime& date) const {
  if (!m_pControl) return FALSE;
  const COleDateTime& today = m_pControl->m_dtToday;
  return date.GetYear() == today.GetYear() && date.GetMonth() == today.GetMonth() && date.GetDay() == today.GetDay();
}

// ---- CTKDatePickerItemMonth --------------------------------------------------------------------
CTKDatePickerItemMonth::CTKDatePickerItemMonth(CTKDatePickerControl* control, const COleDateTime& month, int row,
                                               int col)
    : m_pControl(control), m_nRow(row), m_nColumn(col), m_dtMonth(month) {
  for (CRect* r :
       {&m_rcMonth, &m_rcHeader, &m_rcDaysOfWeek, &m_rcWeekNumbers, &m_rcDaysArea, &m_rcLeftScroll, &m_rcRightScroll})
    r->SetRectEmpty();
  PopulateDays();
}

CTKDatePickerItemMonth::~CTKDatePickerItemMonth() { ClearDays(); }

void CTKDatePickerItemMonth::ClearDays() {
  m_arrDays.clear();
}

void CTKDatePickerItemMonth::PopulateDays() {
  ClearDays();
  // Leading days of January of the year 100 would lie before the first
  // day there is.
  if (m_dtMonth.GetStatus() != COleDateTime::valid || (m_dtMonth.GetYear() == 100 && m_dtMonth.GetMonth() <= 2))
    m_dtMonth.SetDate(100, 2, 1);
  // The grid is counted from the first of the month, whatever day the caller passed.
  m_dtMonth.SetDate(m_dtMonth.GetYear(), m_dtMonth.GetMonth(), 1);
  const int firstDayOfWeek = m_pControl ? m_pControl->m_nFirstDayOfWeek : 1;
  // Days to step back to reach the first column, with Sunday as 1. A month that starts on
  // Wednesday (4) in a Monday (2) calendar gives (4 - 2 + 7) % 7 = 2 leading days. Adding 7 keeps
  // the result from going negative: a Sunday start gives (1 - 2 + 7) % 7 = 6.
  const int back = (m_dtMonth.GetDayOfWeek() - firstDayOfWeek + 7) % 7;
  // Cells after 31 December 9999 hold no day: they stay invalid, and are
  // neither drawn nor hit.
  int day = CTKDatePickerDaysCollection::DayOf(m_dtMonth) - back;
  for (int i = 0; i < 42; ++i, ++day) {
    COleDateTime date = CTKDatePickerDaysCollection::DateOfDay(day);
    if (!CTKDatePickerDaysCollection::IsCalendarDay(day)) date.SetStatus(COleDateTime::invalid);
    // The vector holds the counted reference. The cell itself keeps plain pointers back to the
    // control and the month, so it must not be used after either is gone.
    m_arrDays.push_back(CTKRefPtr<CTKDatePickerItemDay>::Adopt(new CTKDatePickerItemDay(m_pControl, this, date)));
  }
}

CTKDatePickerItemDay* CTKDatePickerItemMonth::GetDay(int index) const {
  if (index < 0 || index >= GetDayCount()) return nullptr;
  return m_arrDays[static_cast<std::size_t>(index)].Get();
}

void CTKDatePickerItemMonth::AdjustLayout(CRect rect, BOOL fixedLayout) {
  m_rcMonth = rect;
  const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  if (fixedLayout) {
    // An arrow takes an eighth of the width but at most 18 pixels: a month 120 wide gets 15, one
    // 176 wide gets 18.
    const int g = std::min((r - l) / 8, 18);
    m_rcHeader.SetRect(l + g, t, r - g, t + 18);
    m_rcDaysOfWeek.SetRect(l, t + 18, r, t + 36);
    m_rcWeekNumbers.SetRect(l, t + 36, l + 18, b);
    m_rcDaysArea.SetRect(l + 18, t + 36, r - 18, b);
    m_rcLeftScroll.SetRect(l, t, l + g, t + 18);
    m_rcRightScroll.SetRect(r - g, t, r, t + 18);
    // The two side columns use 36 pixels and the two top rows another 36, so 176 by 144 gives
    // cells of 140 / 7 = 20 by 108 / 6 = 18. Division remainders stay blank at the right and
    // bottom.
    const int cw = (r - l - 36) / 7, ch = (b - t - 36) / 6;
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 7; ++j) {
        const int x = m_rcDaysArea.left + 1 + j * cw, y = m_rcDaysArea.top + i * ch;
        m_arrDays[static_cast<std::size_t>(i * 7 + j)]->SetRect(CRect(x, y, x + cw, y + ch));
      }
    return;
  }
  CTKDatePickerPaintManager* pm = m_pControl ? m_pControl->GetPaintManager() : nullptr;
  if (!pm) return;
  // A screen DC is enough here, as it is used only to measure text.
  CWindowDC dc(nullptr);
  const CSize cell = pm->GetDayCellSize(&dc);
  const int H = pm->GetHeaderSize(&dc).cy;
  const int D = pm->GetDayNameSize(&dc).cy;
  const int W = pm->GetWeekNumberSize(&dc).cx;
  m_rcHeader.SetRect(l, t, r, t + H);
  m_rcDaysOfWeek.SetRect(l, t + H, r, t + H + D);
  m_rcWeekNumbers.SetRect(l, t + H + D, l + W, b);
  // The right side gives up a strip as wide as the week-number column, which is why GetMonthSize
  // counts that width twice.
  m_rcDaysArea.SetRect(l + W, t + H + D, r - W, b);
  m_rcLeftScroll.SetRect(l, t, l + W + 3, t + H);
  m_rcRightScroll.SetRect(r - W - 3, t, r, t + H);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 7; ++j) {
      const int x = m_rcDaysArea.left + 1 + j * cell.cx, y = m_rcDaysArea.top + i * cell.cy;
      m_arrDays[static_cast<std::size_t>(i * 7 + j)]->SetRect(CRect(x, y, x + cell.cx, y + cell.cy));
    }
}

void CTKDatePickerItemMonth::Draw(CDC* dc) {
  CTKDatePickerPaintManager* pm = m_pControl ? m_pControl->GetPaintManager() : nullptr;
  if (!pm) return;
  pm->DrawMonthHeader(dc, this);
  pm->DrawDaysOfWeek(dc, this);
  // The days must come before the week numbers, because DrawWeekNumbers reads the visible flags
  // set by these calls.
  for (const CTKRefPtr<CTKDatePickerItemDay>& day : m_arrDays) day->Draw(dc);
  pm->DrawWeekNumbers(dc, this);
}

CTKDatePickerItemDay* CTKDatePickerItemMonth::HitTestDay(CPoint point, BOOL visibleOnly) const {
  // PtInRect leaves out the right and bottom edges, so a point on the border of two cells belongs
  // to just one of them.
  for (const CTKRefPtr<CTKDatePickerItemDay>& day : m_arrDays)
    if (day->GetRect().PtInRect(point) && (!visibleOnly || day->IsVisible())) return day.Get();
  return nullptr;
}

BOOL CTKDatePickerItemMonth::OnSetCursor(CPoint point) {
  if (m_rcWeekNumbers.IsRectEmpty() || !m_rcWeekNumbers.PtInRect(point)) return FALSE;
  if (!m_pControl || !m_pControl->GetPaintManager()) return FALSE;
  ::SetCursor(m_pControl->GetPaintManager()->GetWeekCursor());
  return TRUE;
}

CTKDatePickerItemDay* CTKDatePickerItemMonth::DragCellAt(CPoint point) const {
  // In week mode the point is moved just inside the first day column, so any place in a row yields
  // the date that starts its week. Both callers have checked m_pControl before they get here.
  if (m_pControl->m_bSelectWeek) point.x = m_rcWeekNumbers.right + 3;
  CTKDatePickerItemDay* cell = HitTestDay(point, FALSE);
  return cell && cell->GetDate().GetStatus() == COleDateTime::valid ? cell : nullptr;
}

void CTKDatePickerItemMonth::OnLButtonDown(UINT flags, CPoint point) {
  CTKDatePickerControl* c = m_pControl;
  if (!c) return;
  const BOOL multi = (flags & MK_CONTROL) || c->m_bMultiSelectionMode;
  const int step = c->m_nMonthDelta ? c->m_nMonthDelta : 1;

  if (m_bShowLeftScroll && !m_rcLeftScroll.IsRectEmpty() && m_rcLeftScroll.PtInRect(point)) {
    c->m_mouseMode = CTKDatePickerControl::mouseScrollingLeft;
    c->StartRepeatTimer(200);
    // With year arrows the strip has two zones of 9 pixels: the outer one scrolls by one step, the
    // inner one by twelve. A click between them scrolls nothing, though the mode and the timer are
    // already set.
    if (!c->m_bYearsTriangle) {
      c->ScrollLeft(step);
    } else if (point.x < m_rcLeftScroll.left + 9) {
      c->ScrollLeft(step);
    } else if (point.x > m_rcLeftScroll.right - 9 && m_dtMonth.GetYear() >= 101) {
      // The long jump is offered from year 101 on, as the calendar begins in year 100.
      c->ScrollLeft(12 * step);
    }
    return;
  }
  if (m_bShowRightScroll && !m_rcRightScroll.IsRectEmpty() && m_rcRightScroll.PtInRect(point)) {
    c->m_mouseMode = CTKDatePickerControl::mouseScrollingRight;
    c->StartRepeatTimer(200);
    if (!c->m_bYearsTriangle) {
      c->ScrollRight(step);
    } else if (point.x < m_rcRightScroll.left + 9) {
      c->ScrollRight(12 * step);
    } else if (point.x > m_rcRightScroll.right - 9) {
      c->ScrollRight(step);
    }
    return;
  }
  if (!m_rcHeader.IsRectEmpty()) {
    CRect title = m_rcHeader;
    title.DeflateRect(20, 0);
    if (title.PtInRect(point)) {
      c->ShowMonthList(m_rcHeader, m_dtMonth);
      return;
    }
  }

  c->m_bSelectWeek = !m_rcWeekNumbers.IsRectEmpty() && m_rcWeekNumbers.PtInRect(point);
  CTKDatePickerItemDay* cell = DragCellAt(point);
  if (!cell) return;
  const COleDateTime date = cell->GetDate();
  c->ClearFocus();

  BOOL selected = c->IsSelected(date);
  if (c->m_bSelectWeek) {
    // A week counts as selected only if all seven of its days are; the loop ends at the first one
    // that is not.
    selected = TRUE;
    for (int i = 0; i < 7 && selected; ++i) selected = c->IsSelected(AddDays(date, i));
  }
  // Dragging from a selected day removes days only when adding to the selection is both asked for
  // and allowed. This is decided before the Clear below empties the list.
  c->m_mouseMode = (selected && multi && c->m_bMultiSelection) ? CTKDatePickerControl::mouseDeselecting
                                                               : CTKDatePickerControl::mouseSelecting;
  if (!(multi && c->m_bMultiSelection)) c->m_pSelectedDays->Clear();

  COleDateTime& anchor = c->m_dtFirstClicked;
  COleDateTime& end = c->m_dtLastClicked;
  // Shift extends from the earlier anchor. Failing that, it starts from the last clicked day, then
  // from the existing selection, and at last from the clicked day alone.
  if (flags & MK_SHIFT) {
    COleDateTime lo, hi;
    if (anchor.GetStatus() == COleDateTime::valid) {
      end = date;
    } else if (end.GetStatus() == COleDateTime::valid) {
      anchor = end;
      end = date;
    } else if (c->GetSelRange(lo, hi)) {
      anchor = lo;
      end = hi;
      // With 5 to 9 selected, a click on 12 gives 5 to 12 and a click on 3 gives 3 to 9.
      if (lo < date) end = date;
      else anchor = date;
    } else {
      anchor = end = date;
    }
  } else {
    anchor = date;
    end = c->m_bSelectWeek ? AddDays(date, 6) : date;
  }
  c->RedrawControl(FALSE);
}

void CTKDatePickerItemMonth::OnMouseMove(UINT flags, CPoint point) {
  CTKDatePickerControl* c = m_pControl;
  if (!c || (c->m_mouseMode != CTKDatePickerControl::mouseSelecting &&
             c->m_mouseMode != CTKDatePickerControl::mouseDeselecting))
    return;
  if (!m_rcDaysArea.PtInRect(point) && !m_rcWeekNumbers.PtInRect(point)) return;
  CTKDatePickerItemDay* cell = DragCellAt(point);
  if (!cell) return;
  const COleDateTime date = cell->GetDate();
  COleDateTime& anchor = c->m_dtFirstClicked;
  COleDateTime& end = c->m_dtLastClicked;
  // These are copies, since anchor and end refer to the control's own fields and are overwritten
  // below.
  const COleDateTime oldAnchor = anchor, oldEnd = end;
  if (!c->m_bSelectWeek) {
    end = date;
  } else {
    // The anchor sits at the start of its week while the drag runs forward
    // and at the end of its week while it runs backward.
    const COleDateTime weekEnd = AddDays(date, 6);
    // Take Monday weeks with the 8th as anchor. Dragging up to the row of the 1st moves the anchor
    // to the 14th and the end to the 1st, so both weeks are covered whole. Dragging down to the
    // row of the 15th restores the 8th and ends on the 21st. The zero case brings the anchor back
    // when the drag returns to its own week.
    if (DaysBetween(weekEnd, anchor) >= 0) {
      if (anchor.GetDayOfWeek() != date.GetDayOfWeek()) anchor = AddDays(anchor, -6);
      end = weekEnd;
    }
    if (DaysBetween(date, anchor) < 0) {
      if (anchor.GetDayOfWeek() == date.GetDayOfWeek()) anchor = AddDays(anchor, 6);
      end = date;
    }
  }
  auto moved = [](const COleDateTime& a, const COleDateTime& b) {
    // The status is compared first, because a day count means something only for valid dates.
    if (a.GetStatus() != b.GetStatus()) return true;
    return a.GetStatus() == COleDateTime::valid && DaysBetween(a, b) != 0;
  };
  // Repainting only when an end lands on another day spares a redraw for each pixel of mouse
  // movement.
  if (moved(end, oldEnd) || moved(anchor, oldAnchor)) c->RedrawNow();
}
