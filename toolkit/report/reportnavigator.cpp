/*
 * Moves the report's focus for keyboard commands and starts editing of the focused cell. A move
 * reads the focused row from the control, asks a row collection for the neighbour and usually
 * hands it to FocusRow, which applies the Shift and Ctrl state. No position is kept here, so each
 * call starts from the control's current focus. A neighbour that is missing or the same row marks
 * the end of a section, where the vertical moves may cross between header, body and footer. The
 * icon variant counts in lines of icons, so its vertical and page moves try to keep the place
 * within the line.
 */
#include "toolkit/report/reportnavigator.h"

#include <algorithm>

#include "platform/framework/afx.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportheader.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrow.h"
#include "toolkit/report/reportrows.h"
#include "toolkit/report/reportsection.h"

// ---- the ordinary grid -------------------------------------------------------------------------

BOOL CTKReportNavigator::ControlState(BOOL bControlKey) const {
  return bControlKey || m_pReportControl->IsMultiSelectionMode();
}

// A null row is ignored, so callers may pass the result of GetAt unchecked. The clean-up runs
// after the focus change because it works on the selection that change has left.
void CTKReportNavigator::FocusRow(CTKReportRow* pRow, BOOL bShiftKey, BOOL bControlKey) {
  if (!pRow) return;
  m_pReportControl->SetFocusedRowShift(pRow, bShiftKey, ControlState(bControlKey));
  m_pReportControl->CleanSelectionGroupRows();
}

// The row count is part of the test, so after TRUE callers can take the first or last row of the
// section without checking for an empty one.
BOOL CTKReportNavigator::IsHeaderRowsReachable() const {
  CTKReportSection* s = m_pReportControl->GetSection(kTKReportSectionHeader);
  return s && s->IsVisible() && s->IsAllowAccess() && s->GetRows()->GetCount() > 0;
}

BOOL CTKReportNavigator::IsFooterRowsReachable() const {
  CTKReportSection* s = m_pReportControl->GetSection(kTKReportSectionFooter);
  return s && s->IsVisible() && s->IsAllowAccess() && s->GetRows()->GetCount() > 0;
}

// Runs header, body, footer, and stops on the last footer row. GetNext signals the end by null or
// by returning the same row, so both are tested. An empty body leaves the focus in the header,
// since MoveFirstVisibleRow then does nothing.
void CTKReportNavigator::MoveDown(BOOL bShiftKey, BOOL bControlKey) {
  if (!m_pReportControl) return;
  CTKReportRow* focused = m_pReportControl->GetFocusedRow();
  if (!focused) return;
  const BOOL skip = m_pReportControl->IsSkipGroupsFocusEnabled();
  switch (focused->GetSectionType()) {
    case kTKReportSectionHeader: {
      CTKReportRow* next = m_pReportControl->GetHeaderRows()->GetNext(focused, skip);
      if (next && next != focused) FocusRow(next, bShiftKey, bControlKey);
      else MoveFirstVisibleRow(kTKReportSectionBody);
      break;
    }
    case kTKReportSectionFooter: {
      CTKReportRow* next = m_pReportControl->GetFooterRows()->GetNext(focused, skip);
      if (next && next != focused) FocusRow(next, bShiftKey, bControlKey);
      break;
    }
    default: {
      CTKReportRow* next = m_pReportControl->GetBodyRows()->GetNext(focused, skip);
      // Shift and Ctrl are dropped on entering the footer, so no range is extended across the
      // sections. FocusRow still turns Ctrl on in multiple selection mode.
      if (next && next != focused) FocusRow(next, bShiftKey, bControlKey);
      else if (IsFooterRowsReachable()) FocusRow(m_pReportControl->GetFooterRows()->GetAt(0), FALSE, FALSE);
      break;
    }
  }
}

// The mirror of MoveDown: footer, body, header, stopping on the first header row. Leaving the
// footer goes to the last row in view of the body, not to the last row it has.
void CTKReportNavigator::MoveUp(BOOL bShiftKey, BOOL bControlKey) {
  if (!m_pReportControl) return;
  CTKReportRow* focused = m_pReportControl->GetFocusedRow();
  if (!focused) return;
  const BOOL skip = m_pReportControl->IsSkipGroupsFocusEnabled();
  switch (focused->GetSectionType()) {
    case kTKReportSectionHeader: {
      CTKReportRow* prev = m_pReportControl->GetHeaderRows()->GetPrev(focused, skip);
      if (prev && prev != focused) FocusRow(prev, bShiftKey, bControlKey);
      break;
    }
    case kTKReportSectionFooter: {
      CTKReportRow* prev = m_pReportControl->GetFooterRows()->GetPrev(focused, skip);
      if (prev && prev != focused) FocusRow(prev, bShiftKey, bControlKey);
      else MoveLastVisibleRow(kTKReportSectionBody);
      break;
    }
    default: {
      CTKReportRow* prev = m_pReportControl->GetBodyRows()->GetPrev(focused, skip);
      if (prev && prev != focused) {
        FocusRow(prev, bShiftKey, bControlKey);
      } else if (IsHeaderRowsReachable()) {
        // With group rows skipped, the groups above the first focusable row can't take the focus
        // themselves, so they are scrolled into view, innermost first, before the focus leaves the
        // body.
        for (CTKReportRow* parent = focused->GetParentRow(); parent; parent = parent->GetParentRow())
          m_pReportControl->EnsureVisible(parent);
        CTKReportRows* header = m_pReportControl->GetHeaderRows();
        FocusRow(header->GetAt(header->GetCount() - 1), FALSE, FALSE);
      }
      break;
    }
  }
}

// Left and right have no effect on rows in the ordinary grid; the icon navigator overrides both.
void CTKReportNavigator::MoveLeft(BOOL, BOOL) {}

void CTKReportNavigator::MoveRight(BOOL, BOOL) {}

void CTKReportNavigator::MovePageDown(BOOL bShiftKey, BOOL bControlKey) {
  if (!m_pReportControl) return;
  CTKReportRows* rows = m_pReportControl->GetBodyRows();
  const int count = rows->GetCount();
  if (count == 0) return;
  // Without a focused body row the index is negative, and the page is counted from row 0.
  const int current = std::max(0, rows->GetFocusedRowIndex());
  const int page = m_pReportControl->GetReportAreaRows(current, TRUE);
  if (page == 0) return;
  // The target is held inside the body: row 95 plus a page of 20 among 100 rows gives 99, not 115.
  const int target = std::clamp(current + page, 0, count - 1);
  CTKReportRow* row = rows->GetAt(target);
  // A group row that may not take the focus is left by one step back towards the start, so the
  // move does not exceed the page.
  if (row && row->IsGroupRow() && m_pReportControl->IsSkipGroupsFocusEnabled()) row = rows->GetPrev(row, FALSE);
  FocusRow(row, bShiftKey, bControlKey);
}

void CTKReportNavigator::MovePageUp(BOOL bShiftKey, BOOL bControlKey) {
  if (!m_pReportControl) return;
  CTKReportRows* rows = m_pReportControl->GetBodyRows();
  const int count = rows->GetCount();
  if (count == 0) return;
  const int current = std::max(0, rows->GetFocusedRowIndex());
  const int page = m_pReportControl->GetReportAreaRows(current, FALSE);
  if (page == 0) return;
  // Row 10 less a page of 20 gives row 0, not -10.
  const int target = std::clamp(current - page, 0, count - 1);
  CTKReportRow* row = rows->GetAt(target);
  // The step off a group row goes down here, again towards the row the move started from.
  if (row && row->IsGroupRow() && m_pReportControl->IsSkipGroupsFocusEnabled()) row = rows->GetNext(row, FALSE);
  FocusRow(row, bShiftKey, bControlKey);
}

void CTKReportNavigator::MoveFirstRow(BOOL bShiftKey, BOOL bControlKey) {
  if (!m_pReportControl) return;
  CTKReportRows* rows = m_pReportControl->GetBodyRows();
  if (rows->GetCount() == 0) return;
  CTKReportRow* first = rows->GetAt(0);
  // An already focused first row is left alone, which keeps its selection as it is. In virtual
  // mode the pointer comparison is not relied on and the row is focused again.
  if (first != m_pReportControl->GetFocusedRow() || rows->IsVirtualMode()) FocusRow(first, bShiftKey, bControlKey);
}

void CTKReportNavigator::MoveLastRow(BOOL bShiftKey, BOOL bControlKey) {
  if (!m_pReportControl) return;
  CTKReportRows* rows = m_pReportControl->GetBodyRows();
  if (rows->GetCount() == 0) return;
  CTKReportRow* last = rows->GetAt(rows->GetCount() - 1);
  if (last != m_pReportControl->GetFocusedRow() || rows->IsVirtualMode()) FocusRow(last, bShiftKey, bControlKey);
}

// The index is clamped, so among 100 rows 500 means row 99 and -3 means row 0. The empty body must
// be turned away first, as std::clamp needs an upper bound not below the lower one.
void CTKReportNavigator::MoveToRow(int nRowIndex, BOOL bShiftKey, BOOL bControlKey) {
  if (!m_pReportControl) return;
  CTKReportRows* rows = m_pReportControl->GetBodyRows();
  if (rows->GetCount() == 0) return;
  FocusRow(rows->GetAt(std::clamp(nRowIndex, 0, rows->GetCount() - 1)), bShiftKey, bControlKey);
}

// In the body the top row in view counts; in the header or footer it is simply the first row.
// These moves select without Shift or Ctrl, bypassing FocusRow, and so call the group-row clean-up
// themselves.
void CTKReportNavigator::MoveFirstVisibleRow(int nSectionKind) {
  if (!m_pReportControl) return;
  if (nSectionKind == kTKReportSectionBody) {
    CTKReportRows* rows = m_pReportControl->GetBodyRows();
    if (rows->GetCount() == 0) return;
    CTKReportRow* row = rows->GetAt(std::clamp(rows->GetTopRowIndex(), 0, rows->GetCount() - 1));
    // An expanded group gives way to the next row that is not a group. A collapsed one keeps the
    // focus, since its own rows are not on show.
    if (row && row->IsGroupRow() && row->IsExpanded() && m_pReportControl->IsSkipGroupsFocusEnabled())
      row = rows->GetNext(row, TRUE);
    if (row) m_pReportControl->SetFocusedRow(row, FALSE);
  } else if (nSectionKind == kTKReportSectionHeader || nSectionKind == kTKReportSectionFooter) {
    CTKReportRows* rows = m_pReportControl->GetSection(nSectionKind)->GetRows();
    CTKReportRow* first = rows->GetAt(0);
    if (first && first != m_pReportControl->GetFocusedRow())
      m_pReportControl->SetFocusedRowEx(FALSE, first, FALSE, FALSE);
  }
  m_pReportControl->CleanSelectionGroupRows();
}

void CTKReportNavigator::MoveLastVisibleRow(int nSectionKind) {
  if (!m_pReportControl) return;
  if (nSectionKind == kTKReportSectionBody) {
    CTKReportRows* rows = m_pReportControl->GetBodyRows();
    if (rows->GetCount() == 0) return;
    const int top = std::max(0, rows->GetTopRowIndex());
    const int page = m_pReportControl->GetReportAreaRows(top, TRUE);
    // The page includes the top row, hence the minus one: top 40 and a page of 20 give row 59, or
    // row 49 when the body has 50 rows. A page of 0 falls back to the top row.
    CTKReportRow* row = rows->GetAt(std::clamp(top + std::max(0, page - 1), 0, rows->GetCount() - 1));
    if (row) m_pReportControl->SetFocusedRow(row, FALSE);
  } else if (nSectionKind == kTKReportSectionHeader || nSectionKind == kTKReportSectionFooter) {
    CTKReportRows* rows = m_pReportControl->GetSection(nSectionKind)->GetRows();
    CTKReportRow* last = rows->GetAt(rows->GetCount() - 1);
    if (last && last != m_pReportControl->GetFocusedRow()) m_pReportControl->SetFocusedRowEx(FALSE, last, FALSE, FALSE);
  }
  m_pReportControl->CleanSelectionGroupRows();
}

namespace {

// Shared by the header and footer moves, with `other` naming the opposite section. An accessible,
// visible section with `enable` set gets the focus on its first row; if it has no rows the focus
// stays put.
void MoveToSectionRows(CTKReportNavigator* navigator, CTKReportControl* control, int kind, int other, BOOL enable) {
  CTKReportSection* section = control->GetSection(kind);
  if (section->IsAllowAccess() && section->IsVisible() && enable) {
    CTKReportRow* first = section->GetRows()->GetAt(0);
    if (first) control->SetFocusedRowEx(FALSE, first, FALSE, FALSE);
    return;
  }
  CTKReportRow* focused = control->GetFocusedRow();
  // When entry is refused, the focus goes to the body, which is how a call with FALSE leaves the
  // section. It stays where it is when it lies in the opposite section or when this section is
  // hidden.
  if ((focused && focused->GetSectionType() == other) || !section->IsVisible()) return;
  navigator->MoveFirstVisibleRow(kTKReportSectionBody);
}

}  // namespace

void CTKReportNavigator::MoveToHeaderRows(BOOL bEnable) {
  if (m_pReportControl)
    MoveToSectionRows(this, m_pReportControl, kTKReportSectionHeader, kTKReportSectionFooter, bEnable);
}

void CTKReportNavigator::MoveToFooterRows(BOOL bEnable) {
  if (m_pReportControl)
    MoveToSectionRows(this, m_pReportControl, kTKReportSectionFooter, kTKReportSectionHeader, bEnable);
}

// Steps to the next focusable column and, past the end of the row, on to the neighbouring row of
// the same section. BeginUpdate and EndUpdate bracket the row and column changes, so a return
// added between them must still reach EndUpdate.
void CTKReportNavigator::MoveColumn(BOOL bBack, BOOL bShiftKey, BOOL bControlKey) {
  if (!m_pReportControl) return;
  CTKReportRow* focused = m_pReportControl->GetFocusedRow();
  if (!focused) return;
  CTKReportControl* control = m_pReportControl;
  control->BeginUpdate();
  const int step = bBack ? -1 : 1;
  CTKReportColumn* current = control->GetFocusedColumn();
  // From column 3 a step back starts the search at 2; from column 0 it starts at -1, which means
  // the previous row. Without a focused column, forward starts at 0 and back goes straight to the
  // previous row.
  const int start = current ? current->GetVisibleIndex() + step : (bBack ? -1 : 0);
  CTKReportColumn* next = start >= 0 ? control->GetNextFocusableColumn(focused, start, step) : nullptr;
  if (next) {
    control->SetFocusedColumn(next);
  } else {
    CTKReportRows* rows = focused->GetSection() ? focused->GetSection()->GetRows() : control->GetBodyRows();
    // Group rows are not skipped here, whatever the setting. On the first or last row of the
    // section there is no other row to go to, and nothing changes.
    CTKReportRow* row = bBack ? rows->GetPrev(focused, FALSE) : rows->GetNext(focused, FALSE);
    if (row && row != focused) {
      control->SetFocusedRowShift(row, bShiftKey, ControlState(bControlKey));
      const int count = control->GetColumns()->GetVisibleColumnsCount();
      // The search restarts at the far end of the new row: the last visible column going back,
      // column 0 going forward. If no column there can take the focus, the old one stays focused.
      CTKReportColumn* wrapped =
          bBack ? control->GetNextFocusableColumn(row, count - 1, -1) : control->GetNextFocusableColumn(row, 0, 1);
      if (wrapped) control->SetFocusedColumn(wrapped);
      // The group row keeps the focus but not the selection when groups are meant to be skipped.
      if (row->IsGroupRow() && control->IsSkipGroupsFocusEnabled()) row->SetSelected(FALSE);
    }
  }
  control->EndUpdate();
}

// Needs a focused row with a record, a focused column and an item that allows editing; otherwise
// it ends quietly.
void CTKReportNavigator::BeginEdit() {
  if (!m_pReportControl) return;
  CTKReportControl* control = m_pReportControl;
  if (!control->IsIconView()) {
    // Scroll bars and drawing are brought up to date before the item is edited. UpdateWindow needs
    // a window, hence the handle test.
    control->AdjustScrollBars();
    control->RedrawControl();
    if (control->m_hWnd) control->UpdateWindow();
  }
  CTKReportRow* row = control->GetFocusedRow();
  CTKReportColumn* column = control->GetFocusedColumn();
  if (!row || !column || !row->GetRecord()) return;
  TK_REPORTRECORDITEM_ARGS args(control, row, column);
  if (!args.pItem || !args.pItem->IsAllowEdit(&args)) return;
  // The row is scrolled into view before editing starts, so the edited cell is on screen.
  control->EnsureVisible(row);
  control->EditItem(&args);
}

// ---- icon view ---------------------------------------------------------------------------------

void CTKReportIconNavigator::BeginEdit() {
  if (!m_pReportControl) return;
  CTKReportControl* control = m_pReportControl;
  CTKReportRow* row = control->GetFocusedRow();
  CTKReportColumn* column = control->GetColumns()->Find(control->GetIconViewColumn());
  if (!row || !column || !row->GetRecord()) return;
  TK_REPORTRECORDITEM_ARGS args(control, row, column);
  if (args.pItem && args.pItem->IsAllowEdit(&args)) control->EditItem(&args);
}

// Callers must have checked for a focused row. With 4 icons a line and row 6 focused, the place in
// the line is 2, so going down passes 7, 8 and 9 and returns 10; going up returns 2.
CTKReportRow* CTKReportIconNavigator::FindInColumn(BOOL bDown) const {
  CTKReportRow* focused = m_pReportControl->GetFocusedRow();
  CTKReportRows* rows = m_pReportControl->GetBodyRows();
  const int perLine = m_pReportControl->GetIconViewColumnsCount();
  const int position = focused->GetIndex() % perLine;
  CTKReportRow* row = focused;
  for (;;) {
    CTKReportRow* next = bDown ? rows->GetNext(row, FALSE) : rows->GetPrev(row, FALSE);
    // Requiring the index to advance in the direction of travel ends the loop even if the row
    // collection returns the same row or an earlier one at its end.
    if (!next || next == row || (bDown ? next->GetIndex() <= row->GetIndex() : next->GetIndex() >= row->GetIndex()))
      return nullptr;
    row = next;
    if (row->GetIndex() % perLine == position) return row;
  }
}

// With 4 icons a line and 9 rows, row 6 has nothing below it in its place, so the move goes to the
// footer if that is reachable, not to row 8 on the shorter last line.
void CTKReportIconNavigator::MoveDown(BOOL bShiftKey, BOOL bControlKey) {
  if (!m_pReportControl || !m_pReportControl->GetFocusedRow()) return;
  if (CTKReportRow* row = FindInColumn(TRUE)) {
    FocusRow(row, bShiftKey, bControlKey);
    return;
  }
  if (IsFooterRowsReachable()) FocusRow(m_pReportControl->GetFooterRows()->GetAt(0), FALSE, FALSE);
}

void CTKReportIconNavigator::MoveUp(BOOL bShiftKey, BOOL bControlKey) {
  if (!m_pReportControl || !m_pReportControl->GetFocusedRow()) return;
  if (CTKReportRow* row = FindInColumn(FALSE)) {
    FocusRow(row, bShiftKey, bControlKey);
    return;
  }
  if (IsHeaderRowsReachable()) {
    CTKReportRows* header = m_pReportControl->GetHeaderRows();
    FocusRow(header->GetAt(header->GetCount() - 1), FALSE, FALSE);
  }
}

// Follows the row order, so the last icon of a line leads to the first of the next, and the last
// icon of the body to the footer.
void CTKReportIconNavigator::MoveRight(BOOL bShiftKey, BOOL bControlKey) {
  if (!m_pReportControl) return;
  CTKReportRow* focused = m_pReportControl->GetFocusedRow();
  if (!focused) return;
  CTKReportRow* next = m_pReportControl->GetBodyRows()->GetNext(focused, FALSE);
  if (next && next != focused) FocusRow(next, bShiftKey, bControlKey);
  else if (IsFooterRowsReachable()) FocusRow(m_pReportControl->GetFooterRows()->GetAt(0), FALSE, FALSE);
}

// The first icon of a line leads to the last of the line above; from the first icon of the body
// the move goes to the last header row.
void CTKReportIconNavigator::MoveLeft(BOOL bShiftKey, BOOL bControlKey) {
  if (!m_pReportControl) return;
  CTKReportRow* focused = m_pReportControl->GetFocusedRow();
  if (!focused) return;
  CTKReportRow* prev = m_pReportControl->GetBodyRows()->GetPrev(focused, FALSE);
  if (prev && prev != focused) {
    FocusRow(prev, bShiftKey, bControlKey);
  } else if (IsHeaderRowsReachable()) {
    CTKReportRows* header = m_pReportControl->GetHeaderRows();
    FocusRow(header->GetAt(header->GetCount() - 1), FALSE, FALSE);
  }
}

void CTKReportIconNavigator::MovePageDown(BOOL bShiftKey, BOOL bControlKey) {
  if (!m_pReportControl) return;
  CTKReportRows* rows = m_pReportControl->GetBodyRows();
  const int count = rows->GetCount();
  if (count == 0) return;
  const int perLine = m_pReportControl->GetIconViewColumnsCount();
  const int current = std::max(0, rows->GetFocusedRowIndex());
  const int lineStart = current - current % perLine;
  // The page is counted from the start of the line, then the target is moved back to the same
  // place in a line. With 4 a line, 100 rows, row 6 focused and an area of 12, it starts at 4 + 12
  // = 16 and settles on 14.
  int target = std::min(count - 1, lineStart + m_pReportControl->GetReportAreaRows(current, TRUE));
  while (target > current && target % perLine != current % perLine) --target;
  // The walk back stops at the current row at the latest, as that row has the matching place.
  // Arriving there means no full step is left, and the last row is taken instead: with 9 rows, row
  // 6 leads to row 8.
  if (target == current) MoveLastRow(bShiftKey, bControlKey);
  else FocusRow(rows->GetAt(target), bShiftKey, bControlKey);
}

void CTKReportIconNavigator::MovePageUp(BOOL bShiftKey, BOOL bControlKey) {
  if (!m_pReportControl) return;
  CTKReportRows* rows = m_pReportControl->GetBodyRows();
  const int count = rows->GetCount();
  if (count == 0) return;
  const int perLine = m_pReportControl->GetIconViewColumnsCount();
  const int current = std::max(0, rows->GetFocusedRowIndex());
  const int lineStart = current - current % perLine;
  // With 4 a line, row 22 and an area of 12, the target starts at 20 - 12 = 8 and moves forward to
  // 10, which has the same place in its line.
  int target = std::max(0, lineStart - m_pReportControl->GetReportAreaRows(current, FALSE));
  while (target < current && target % perLine != current % perLine) ++target;
  // On the first line the search comes back to the current row, so the move ends on row 0.
  if (target == current) MoveFirstRow(bShiftKey, bControlKey);
  else FocusRow(rows->GetAt(target), bShiftKey, bControlKey);
}

// Tab-like moves become left and right moves between icons. FocusRow applies ControlState again,
// which changes nothing, since it only ever turns Ctrl on.
void CTKReportIconNavigator::MoveColumn(BOOL bBack, BOOL bShiftKey, BOOL bControlKey) {
  if (bBack) MoveLeft(bShiftKey, ControlState(bControlKey));
  else MoveRight(bShiftKey, ControlState(bControlKey));
}
