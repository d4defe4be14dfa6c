// The report control's mouse, focus, timers and in-place editing: clicks
// dispatched through the behaviour settings, the delayed edit, record
// dragging and auto-scrolling, and the edit of one cell at a time.
#include <algorithm>
#include <cstdlib>

#include "toolkit/report/reportbehavior.h"
#include "toolkit/common/refptr.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportheader.h"
#include "toolkit/report/reportinplaceedit.h"
#include "toolkit/report/reportinplacelist.h"
#include "toolkit/report/reportitemeditoptions.h"
#include "toolkit/report/reportnavigator.h"
#include "toolkit/report/reportpaintmanager.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportselectedrows.h"
#include "toolkit/report/reporttip.h"

namespace {
// Each timer needs its own id, because OnTimer tells them apart by this number alone and KillTimer
// is given the same constant.
constexpr UINT_PTR kAutoScrollTimer = 7;
constexpr UINT_PTR kDelayEditTimer = 20;
constexpr UINT_PTR kDelayEditMaxTimer = 10;
constexpr UINT kDelayEditMaxInterval = 3000;
constexpr int kAutoScrollBand = 20;
constexpr int kDragThreshold = 3;

// No row gives -1, which the temporary-focus code in OnMouseButtonEvent tests for before it puts a
// focus back.
int AllRowsIndex(CTKReportControl* control, CTKReportRow* row) { return row ? row->GetIndex() : -1; }

// One of the frozen columns at the left, which stay put when the grid scrolls.
bool IsFrozenColumn(const CTKReportControl& control, const CTKReportColumn* column) {
  CTKReportColumns* columns = control.GetColumns();
  const int frozen = control.GetFreezeColumnsCount();
  // Hidden columns do not use up the frozen count. With a count of 2 and columns A, hidden B, C
  // and D, the loop matches A, skips B, matches C and stops before D, so A and C are frozen.
  for (int i = 0, visible = 0; columns && i < columns->GetCount() && visible < frozen; ++i) {
    const CTKReportColumn* c = columns->GetAt(i);
    if (!c || !c->IsVisible()) continue;
    if (c == column) return true;
    ++visible;
  }
  return false;
}
}  // namespace

// ---- hit testing and focus --------------------------------------------------------------------------

CTKReportRow* CTKReportControl::HitTestRow(POINT pt) const {
  CTKReportSection* section = m_pSections ? m_pSections->HitTest(pt) : nullptr;
  if (!section || !section->GetRows()) return nullptr;
  CTKReportScreenRows* screen = section->GetRows()->GetScreenRows();
  return screen ? screen->HitTest(pt) : nullptr;
}

BOOL CTKReportControl::IsFocusInside() const {
  if (!m_hWnd) return FALSE;
  HWND focus = ::GetFocus();
  if (!focus) return FALSE;
  // GetParent reaches one level up, so a direct child such as an editor counts as inside, while a
  // window nested deeper does not. Windows owned by the grid are caught by the GW_OWNER test
  // below.
  if (focus == m_hWnd || ::GetParent(focus) == m_hWnd) return TRUE;
  HWND owner = ::GetWindow(focus, GW_OWNER);
  return owner == m_hWnd;
}

BOOL CTKReportControl::SetFocusedColumn(CTKReportColumn* pColumn) {
  if (m_pFocusedColumn == pColumn) return TRUE;
  // The owner can refuse a new column, but only while sub-items take the focus. Clearing the
  // column with null is not put to OnFocusChanging, and setting the same column again returns
  // above without any notice.
  if (m_bFocusSubItems && pColumn && !OnFocusChanging(nullptr, pColumn)) return FALSE;
  m_pFocusedColumn = pColumn;
  if (m_bFocusSubItems && pColumn) {
    EnsureColumnVisible(pColumn);
    OnSelectionChanged();
  }
  return TRUE;
}

void CTKReportControl::OnSetFocus(CWnd*) {
  Default();
  RedrawControl();
}

void CTKReportControl::OnKillFocus(CWnd*) {
  Default();
  StopAutoScrollTimer();
  RedrawControl();
}

// The two answers to WM_GETDLGCODE differ in the 0x02 bit, which asks for Tab. It is set just when
// sub-items take the focus, the state in which OnChar uses Tab to move between cells.
UINT CTKReportControl::OnGetDlgCode() { return m_bFocusSubItems ? 0x83u : 0x81u; }

// ---- editing --------------------------------------------------------------------------------------

BOOL CTKReportControl::IsEditMode() {
  // The active arguments are the first condition: EditItem clears them before it calls OnEndEdit,
  // so handlers run from there already see the control out of edit mode.
  if (!m_pActiveItemArgs) return FALSE;
  if (m_pInplaceEdit && m_pInplaceEdit->m_hWnd && ::IsWindowVisible(m_pInplaceEdit->m_hWnd)) return TRUE;
  // An item edited with buttons only (no text box) is in edit mode too.
  for (INT_PTR i = 0; m_pInplaceButtons && i < m_pInplaceButtons->GetSize(); ++i) {
    CTKReportInplaceButton* button = m_pInplaceButtons->GetAt(i);
    if (button->m_hWnd && ::IsWindowVisible(button->m_hWnd)) return TRUE;
  }
  return FALSE;
}

CTKReportRow* CTKReportControl::FindRowAgain(CTKReportRow* pRow) const {
  if (!pRow) return nullptr;
  CTKReportSection* section = pRow->GetSection() ? pRow->GetSection() : m_pSectionBody;
  CTKReportRows* rows = section ? section->GetRows() : nullptr;
  if (!rows) return nullptr;
  const int index = pRow->GetIndex();
  // The row is still good if it sits at its own index. After a rebuild the old object no longer
  // does, and its record is used to find the new row; a row without a record, once displaced,
  // gives null.
  if (index >= 0 && index < rows->GetCount() && rows->GetAt(index) == pRow) return pRow;
  return pRow->GetRecord() ? rows->FindRow(pRow->GetRecord()) : nullptr;
}

// Ends the open edit, if there is one, and then opens an edit on the cell asked for. A null
// argument does just the first half and returns FALSE. TRUE means that IsEditMode saw a visible
// editor or button for the new cell.
BOOL CTKReportControl::EditItem(TK_REPORTRECORDITEM_ARGS* pItemArgs) {
  // The cell asked for is copied and held before the open edit ends: ending
  // it runs the owner's handlers, and one that puts a refused value back may
  // rebuild the rows and free the row the caller took.
  TK_REPORTRECORDITEM_ARGS args = pItemArgs ? *pItemArgs : TK_REPORTRECORDITEM_ARGS();
  const CTKReportCellHold asked(args);
  // Remembered because ending an edit runs handlers that may rebuild the rows; only then must the
  // row be looked up again before it is used.
  const bool ended = m_pActiveItemArgs != nullptr;
  if (m_pActiveItemArgs) {
    TK_REPORTRECORDITEM_ARGS* active = m_pActiveItemArgs;
    // The member is cleared before OnEndEdit, so a handler that calls EditItem again finds no open
    // edit and cannot end or delete this one a second time. The local pointer keeps the arguments
    // for the delete below.
    m_pActiveItemArgs = nullptr;
    if (active->pItem) active->pItem->OnEndEdit(this, TRUE);
    m_activeItemHold.Reset();
    delete active;
    // Without sub-item focus, the column was focused just for the length of the edit, by the
    // SetFocusedColumn call further down, so it is cleared again here.
    if (!m_bFocusSubItems) m_pFocusedColumn = nullptr;
  }
  m_pEditRow.Reset();
  if (!args.pRow || !args.pItem) return FALSE;
  // The row shown now for the cell's record; none when the record has gone.
  // What is found again is held as the row asked for is.
  CTKRefPtr<CTKReportRow> found;
  auto findAgain = [&] {
    // The old row is still held while it is searched for, by the hold on the cell asked for or by
    // the previous result. Replacing the held row before the search would break that.
    args.pRow = FindRowAgain(args.pRow);
    found = CTKRefPtr(args.pRow);
    return args.pRow && args.pRow->GetRecord() == args.pItem->GetRecord();
  };
  // Virtual mode skips the search by record; its row is matched by index further down.
  if (ended && !IsVirtualMode() && !findAgain()) return FALSE;
  args.pControl = this;
  if (m_hWnd && !IsFocusInside()) SetFocus();
  if (IsVirtualMode()) {
    // The repaint is forced through at once, so the screen rows searched below are the current
    // ones. The edit then moves to the row object on screen with the same index, and m_pEditRow
    // keeps that object alive until the next EditItem call.
    RedrawControl();
    UpdateWindow();
    const int index = args.pRow->GetIndex();
    CTKReportScreenRows* screen = m_pSectionBody->GetRows()->GetScreenRows();
    CTKReportRow* held = nullptr;
    for (INT_PTR i = 0; screen && i < screen->GetSize(); ++i)
      if (screen->GetAt(i) && screen->GetAt(i)->GetIndex() == index) held = screen->GetAt(i);
    if (held) {
      m_pEditRow = CTKRefPtr(held);
      args.pRow = held;
    }
  } else if (args.pRow != GetFocusedRow()) {
    SetFocusedRow(args.pRow, FALSE);
    if (m_hWnd) UpdateWindow();
    // An owner may rebuild the rows as the focus moves: the editor opens on
    // the row shown for the record after that.
    if (!findAgain()) return FALSE;
  }
  // The cell is scrolled into view first (its row, then its column), so the
  // editor opens where the user sees the cell.
  if (m_hWnd && !IsVirtualMode()) {
    EnsureVisible(args.pRow);
    EnsureColumnVisible(args.pColumn);
    UpdateWindow();
  }

  CRect rc = args.pRow->GetItemRect(args.pItem);
  // With the grid's updates locked (a click being handled) the scroll drew
  // nothing: the columns still stand where they were last drawn, and a
  // scrollable column's cell has moved by the scroll since.
  if (m_pReportHeader && !IsFrozenColumn(*this, args.pColumn))
    rc.OffsetRect(m_pReportHeader->m_nDrawnOffset - m_nLeftOffset, 0);
  if (rc.left == 0 && m_pReportHeader) rc.left += m_pReportHeader->GetIndentLevel();
  if (m_bEditAfterIcon && args.pColumn && m_pPaintManager) {
    // The editor starts after the cell's icon (ends before it when the item
    // puts its icon at the right).
    TK_REPORTRECORDITEM_DRAWARGS draw;
    draw.pControl = this;
    draw.pRow = args.pRow;
    draw.pColumn = args.pColumn;
    draw.pItem = args.pItem;
    draw.rcItem = rc;
    draw.nTextAlign = args.pColumn->GetAlignment();
    const auto metrics = CTKRefPtr<TK_REPORTRECORDITEM_METRICS>::Adopt(new TK_REPORTRECORDITEM_METRICS);
    args.pRow->GetItemMetrics(&draw, metrics.Get());
    // An icon set in the metrics goes before the item's own, and -1 in both means no icon and a
    // width of 0.
    const int icon = metrics->nItemIcon != -1 ? metrics->nItemIcon : args.pItem->GetIconIndex();
    // DrawBitmap gets no device context here; the call is made for the width it returns.
    const int width = icon != -1 ? m_pPaintManager->DrawBitmap(nullptr, this, rc, icon) : 0;
    const int alignment = args.pItem->GetAlignment();
    // The test for -1 must come first: -1 has every bit set, so an item with no alignment of its
    // own would otherwise pass as having its icon at the right.
    if (alignment != -1 && (alignment & kTKAlignIconRight)) rc.right -= width;
    else rc.left += width;
  }
  if (args.pItem->HasCheckbox() && args.pItem->GetEditTextWithCheckbox()) rc.left += 15;
  // A cell wider or taller than the body (or still partly scrolled off) is
  // edited in the part the body shows: the editor and its buttons stay
  // inside the grid.
  if (m_hWnd) {
    const CRect body = m_pSectionBody->GetRect();
    if (!body.IsRectEmpty()) {
      // Left and top are clamped before right and bottom, which use them as lower bounds;
      // std::clamp needs its lower bound not to exceed the upper. In a body from 0 to 300, a cell
      // from 250 to 420 is cut to 250 to 300, and one from 350 to 420 becomes empty at 300.
      rc.left = std::clamp(rc.left, body.left, body.right);
      rc.right = std::clamp(rc.right, rc.left, body.right);
      rc.top = std::clamp(rc.top, body.top, body.bottom);
      rc.bottom = std::clamp(rc.bottom, rc.top, body.bottom);
    }
  }
  args.rcItem = rc;

  // A refusal here returns with no edit open, though the focused row may already have moved.
  if (!SetFocusedColumn(args.pColumn)) return FALSE;
  // The arguments outlive this call, so a heap copy is made; the control owns it until the next
  // EditItem call deletes it. It must be in place before OnBeginEdit, since IsEditMode answers
  // FALSE without it.
  m_pActiveItemArgs = new TK_REPORTRECORDITEM_ARGS(args);
  m_activeItemHold = CTKReportCellHold(*m_pActiveItemArgs);
  args.pItem->OnBeginEdit(m_pActiveItemArgs);
  // The item may decline to open anything. The nested call then takes the normal ending path,
  // which runs OnEndEdit and frees the copy just made.
  if (!IsEditMode()) {
    EditItem(nullptr);
    return FALSE;
  }
  // The editor is touched only if it belongs to this cell, since an item edited with buttons alone
  // has no text box of its own. The option selects the whole text; otherwise the caret goes after
  // the last character.
  if (m_pInplaceEdit && m_pInplaceEdit->m_hWnd && m_pInplaceEdit->pItem == args.pItem) {
    CTKReportRecordItemEditOptions* options = args.pItem->GetEditOptions(args.pColumn);
    if (options && options->m_bSelectTextOnEdit) {
      m_pInplaceEdit->SendMessage(EM_SETSEL, 0, -1);
    } else {
      const int length = m_pInplaceEdit->GetWindowTextLength();
      m_pInplaceEdit->SendMessage(EM_SETSEL, length, length);
    }
    m_pInplaceEdit->SendMessage(EM_SCROLLCARET);
  }
  RedrawControl();
  return TRUE;
}

void CTKReportControl::CommitEdit() {
  // Whether the editor has the focus is read before the edit ends, because ending it can move the
  // focus. If a handler has sent the focus to some other window, the test below leaves it there.
  const HWND editor = m_pInplaceEdit ? m_pInplaceEdit->GetSafeHwnd() : nullptr;
  const bool focused = editor && ::GetFocus() == editor;
  EditItem(nullptr);
  // The keys typed next go to the grid, not to the hidden editor or nowhere.
  if (focused && m_hWnd && (!::GetFocus() || ::GetFocus() == editor)) SetFocus();
}

// ---- timers -----------------------------------------------------------------------------------------

void CTKReportControl::StartDelayEditTimer() {
  // A running timer is not restarted, so further clicks on the cell do not put off the edit.
  if (!m_hWnd || m_uiDelayEditTimer) return;
  m_uiDelayEditTimer = SetTimer(kDelayEditTimer, m_uDelayEditTimerInterval, nullptr);
}

void CTKReportControl::KillDelayEditMaxTimer(BOOL bForgetCell) {
  if (m_uiDelayEditMaxTimer && m_hWnd) KillTimer(kDelayEditMaxTimer);
  m_uiDelayEditMaxTimer = 0;
  // With FALSE the timer stops but the cell stays remembered, so the next click on it still counts
  // as a repeat.
  if (bForgetCell) {
    m_iLastRqstEditRow = -1;
    m_iLastRqstEditCol = -1;
  }
}

void CTKReportControl::OnDelayEditClick(int nRowIndex, int nColumnIndex) {
  // The edit takes two clicks on one cell. A click on row 4, column 2 only records the pair; a
  // second one there starts the delay timer, and OnTimer opens the editor. A click on row 5
  // instead replaces the recorded pair and starts nothing.
  if (nRowIndex == m_iLastRqstEditRow && nColumnIndex == m_iLastRqstEditCol) {
    KillDelayEditMaxTimer(FALSE);
    StartDelayEditTimer();
  } else {
    KillDelayEditMaxTimer(TRUE);
    m_iLastRqstEditRow = nRowIndex;
    m_iLastRqstEditCol = nColumnIndex;
  }
}

void CTKReportControl::StartAutoScrollTimer() {
  if (!m_hWnd || m_uAutoScrollTimerID) return;
  m_uAutoScrollTimerID = SetTimer(kAutoScrollTimer, static_cast<UINT>(m_nAutoScrollTimerInterval), nullptr);
}

void CTKReportControl::StopAutoScrollTimer() {
  if (m_uAutoScrollTimerID && m_hWnd) KillTimer(kAutoScrollTimer);
  m_uAutoScrollTimerID = 0;
}

void CTKReportControl::DoAutoScroll(int nStartX, int nStartY, int nX, int nY) {
  (void)nStartX;
  (void)nX;
  CTKReportScreenRows* screen = m_pSectionBody->GetRows()->GetScreenRows();
  if (!screen || screen->GetSize() == 0) {
    StopAutoScrollTimer();
    return;
  }
  const CRect body = m_pSectionBody->GetRect();
  const BOOL dragging = m_nDropPos != -1 || m_bDropAccept;
  int direction = 0;
  // The bands lie inside the body. For a body from 20 to 320, a pointer at 305 scrolls down and
  // one at 35 scrolls up, while a pointer outside the body stops the scrolling. Where a low body
  // makes the bands overlap, the lower one wins.
  if (nY >= body.bottom - kAutoScrollBand && nY <= body.bottom) direction = 1;
  else if (nY <= body.top + kAutoScrollBand && nY >= body.top) direction = -1;
  // A drag that began inside a band must move more than 2 pixels towards the edge first: begun at
  // 310, it does not scroll at 312 but does at 313.
  if (dragging && direction == 1 && nY <= nStartY + 2) direction = 0;
  if (dragging && direction == -1 && nY >= nStartY - 2) direction = 0;
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(SB_VERT, &si);
  const BOOL canUp = si.nPos > 0;
  // The last visible position is compared with the end of the range. With a maximum of 99 and a
  // page of 20, position 79 can still go down (98 < 99), but position 80 cannot.
  const BOOL canDown = si.nPos + static_cast<int>(si.nPage) - 1 < si.nMax;
  if ((direction == -1 && canUp) || (direction == 1 && canDown)) {
    // The step is doubled for this one scroll and put back right after it, so ordinary scrolling
    // keeps its own step.
    const int step = m_nVScrollStep;
    m_nVScrollStep = step * 2;
    OnVScroll(direction == 1 ? SB_LINEDOWN : SB_LINEUP, 0, nullptr);
    m_nVScrollStep = step;
    StartAutoScrollTimer();
    return;
  }
  StopAutoScrollTimer();
}

void CTKReportControl::OnTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case kAutoScrollTimer: {
      CPoint cursor;
      ::GetCursorPos(&cursor);
      ScreenToClient(&cursor);
      // The timer is restarted by the scroll when it goes on.
      StopAutoScrollTimer();
      DoAutoScroll(m_pointDrag.x, m_pointDrag.y, cursor.x, cursor.y);
      return;
    }
    case kDelayEditTimer: {
      // Windows timers repeat, so this one is stopped on its first tick. The id is cleared before
      // the edit opens, so that StartDelayEditTimer can arm it again.
      KillTimer(kDelayEditTimer);
      m_uiDelayEditTimer = 0;
      CTKReportRows* rows = GetBodyRows();
      // Rows may have gone while the timer was waiting, so the remembered index is checked against
      // the present count. The column is looked up with Find rather than by its position.
      if (m_iLastRqstEditRow >= 0 && m_iLastRqstEditRow < rows->GetCount() && m_bEditOnDelayClick) {
        CTKReportRow* row = rows->GetAt(m_iLastRqstEditRow);
        CTKReportColumn* column = m_pColumns->Find(m_iLastRqstEditCol);
        if (row && column) {
          TK_REPORTRECORDITEM_ARGS args(this, row, column);
          EditItem(&args);
        }
        // The cell stays remembered for another 3000 ms after the edit was tried. A click on it
        // within that time starts the delay at once; after it, two clicks are needed again.
        KillDelayEditMaxTimer(FALSE);
        m_uiDelayEditMaxTimer = SetTimer(kDelayEditMaxTimer, kDelayEditMaxInterval, nullptr);
      }
      return;
    }
    case kDelayEditMaxTimer:
      KillDelayEditMaxTimer(TRUE);
      return;
    default:
      Default();
      return;
  }
}

// ---- mouse ------------------------------------------------------------------------------------------

void CTKReportControl::OnMouseButtonEvent(int nButton, int nEvent, UINT nFlags, CPoint point) {
  (void)nFlags;
  CTKReportBehaviorRowMouseButton* settings = m_pBehavior ? m_pBehavior->GetRowButton(nButton, nEvent) : nullptr;
  // Multi-selection mode makes each click act as if Ctrl were held.
  const BOOL control = ::GetKeyState(VK_CONTROL) < 0 || m_bMultiSelectionMode;
  const BOOL shift = ::GetKeyState(VK_SHIFT) < 0;
  if (nEvent == 0) {
    // The modifiers held at the press are kept for the release, where the AtDown settings use them
    // even if the keys have been let go since.
    m_pointMouse = point;
    m_bWasControlKey = control;
    m_bWasShiftKey = shift;
  }
  if (nEvent == 0) {
    if (m_hWnd && ::GetFocus() != m_hWnd) SetFocus();
    EditItem(nullptr);
  }
  // Taken after the edit has ended: its owner may have rebuilt the rows.
  CTKReportRow* focused = GetFocusedRow();
  const int focusedIndex = AllRowsIndex(this, focused);
  if (nButton == 1 && m_pReportHeader) {
    if (nEvent == 0) m_pReportHeader->OnLButtonDown(point);
    else m_pReportHeader->OnLButtonUp(nFlags, point);
  }

  CTKReportRow* row = HitTestRow(point);
  CTKRefPtr holdRow(row);  // a handler may remove the row
  BOOL handled = FALSE;
  TK_REPORTRECORDITEM_CLICKARGS click;
  if (row) {
    click = row->ClickArgsAt(point);
    if (nButton == 1) {
      const BOOL answered = nEvent == 0 ? row->OnLButtonDown(&click) : row->OnLButtonUp(&click);
      // A row that answers the click keeps the behaviour settings from running, but only if its
      // section allows access.
      handled = answered && row->GetSection() && row->GetSection()->IsAllowAccess();
    }
  }
  if (!handled && settings) {
    if (row) {
      // Focus, selection and scrolling are changed under one lock, so nothing is drawn half done.
      // An early return added before EndUpdate would leave the grid locked.
      BeginUpdate();
      if (settings->bStartDrag) {
        // The press only prepares a drag; OnMouseMove starts it once the pointer has gone far
        // enough.
        m_pointDrag = point;
        m_bPrepareDrag = TRUE;
      }
      if (settings->bStopDrag) {
        m_bPrepareDrag = FALSE;
        StopAutoScrollTimer();
      }
      const BOOL selected = row->IsSelected();
      // Ctrl alone toggles the clicked row, selected or not (as Windows lists do).
      const BOOL toggling = control && !shift && m_bMultipleSelection;
      // A press on one of five selected rows can thus keep all five, ready to be dragged together.
      // A toggling click is left out of that first case, because keeping the selection would skip
      // the Invert call below.
      const BOOL keepSelection = (selected && settings->bKeepSelectionIfSelected && !toggling) ||
                                 ((m_bWasControlKey || m_bWasShiftKey) && settings->bKeepSelectionIfModifierAtDown) ||
                                 ((control || shift) && settings->bKeepSelectionIfModifier);
      const BOOL keepFocus = (selected && settings->bKeepFocusIfSelected) ||
                             ((m_bWasControlKey || m_bWasShiftKey) && settings->bKeepFocusIfModifierAtDown) ||
                             ((control || shift) && settings->bKeepFocusIfModifier);
      if (settings->bFocusColumn && m_bFocusSubItems && !keepFocus) {
        SetFocusedColumn(click.pItem && click.pItem->IsFocusable() ? click.pColumn : nullptr);
      }
      if ((settings->bFocusRow || settings->bFocusRowTemporarily) && !keepFocus) SetFocusedRowCore(row);
      if (settings->bSelectRow && !keepSelection) {
        // The index focused before this event is passed on, as SetFocusedRowCore above may already
        // have moved the focus to the clicked row.
        UpdateSelectionForFocus(row, focusedIndex, shift, control);
        if (m_pSectionBody->IsAllowSelection() && m_bMultipleSelection && !shift && control)
          m_pSelectedRows->Invert(row);
      }
      if (settings->bMakeRowVisible) EnsureVisible(row);
      if (settings->bClick) {
        row->OnClick(point);
        if (settings->bCheckSelectedRows && click.pItem) {
          const int itemIndex = click.pItem->GetIndex();
          // The state is read after OnClick, so a change made by the click is what gets copied. It
          // goes to the item at the same index in each selected record, and items without a
          // checkbox are passed over.
          const int state = click.pItem->GetCheckedState();
          for (int pos = m_pSelectedRows->GetFirstSelectedRowPosition(); pos > 0;) {
            CTKReportRow* selectedRow = m_pSelectedRows->GetNextSelectedRow(pos);
            CTKReportRecord* record = selectedRow ? selectedRow->GetRecord() : nullptr;
            CTKReportRecordItem* item = record ? record->GetItem(itemIndex) : nullptr;
            if (item && item->HasCheckbox()) item->SetCheckedState(state);
          }
        }
      }
      EndUpdate();
    } else if (m_bBlockSelection && !control && !shift) {
      m_pSelectedRows->Clear(TRUE);
    }
    if (settings->bContextMenu && m_pSections && m_pSections->HitTest(point)) {
      if (row) {
        row->OnContextMenu(point);
      } else {
        POINT pt = point;
        SendItemNotify(nullptr, nullptr, nullptr, TK_NM_REPORT_RCLICK, &pt);
      }
    }
    // The earlier focus returns after the context menu call. It is found by index, and if the
    // section now has fewer rows the focus stays where it is.
    if (settings->bFocusRowTemporarily && focusedIndex >= 0 && focused && focused->GetSection()) {
      BeginUpdate();
      CTKReportRows* rows = focused->GetSection()->GetRows();
      if (focusedIndex < rows->GetCount()) SetFocusedRowCore(rows->GetAt(focusedIndex));
      EndUpdate();
    }
  }
  holdRow.Reset();
  // The calls above may alter the selection several times; this check reports the result once,
  // after the update lock has ended.
  if (m_pSelectedRows->IsChanged()) OnSelectionChanged();
}

void CTKReportControl::OnLButtonDown(UINT nFlags, CPoint point) {
  Default();
  m_nLastButtonMessage = WM_LBUTTONDOWN;
  OnMouseButtonEvent(1, 0, nFlags, point);
}

void CTKReportControl::OnLButtonUp(UINT nFlags, CPoint point) {
  Default();
  // A release counts only after a press this control saw, or while the header is in a mouse mode.
  // A button pressed in another window and let go over the grid does nothing.
  const BOOL ours = m_nLastButtonMessage == WM_LBUTTONDOWN || m_nLastButtonMessage == WM_LBUTTONDBLCLK ||
                    (m_pReportHeader && GetMouseMode() != 0);
  if (!ours) return;
  m_nLastButtonMessage = WM_LBUTTONUP;
  OnMouseButtonEvent(1, 1, nFlags, point);
}

void CTKReportControl::OnRButtonDown(UINT nFlags, CPoint point) {
  Default();
  OnMouseButtonEvent(3, 0, nFlags, point);
}

void CTKReportControl::OnRButtonUp(UINT nFlags, CPoint point) {
  Default();
  // Default handling of a right release sends WM_CONTEXTMENU, and a handler may destroy the window
  // during it.
  if (!m_hWnd) return;
  OnMouseButtonEvent(3, 1, nFlags, point);
}

void CTKReportControl::OnLButtonDblClk(UINT nFlags, CPoint point) {
  Default();
  m_nLastButtonMessage = WM_LBUTTONDBLCLK;
  EditItem(nullptr);
  // The first click of the pair may have started the delayed edit. It is cancelled here and the
  // cell forgotten, so the editor does not open on top of the double-click's own action.
  if (m_uiDelayEditTimer && m_hWnd) KillTimer(kDelayEditTimer);
  m_uiDelayEditTimer = 0;
  m_iLastRqstEditRow = -1;
  m_iLastRqstEditCol = -1;
  if (m_pReportHeader) m_pReportHeader->OnLButtonDblClk(point);
  (void)nFlags;
  if (CTKReportRow* row = HitTestRow(point)) {
    const CTKRefPtr holdRow(row);
    row->OnDblClick(point);
  } else {
    POINT pt = point;
    SendItemNotify(nullptr, nullptr, nullptr, TK_NM_REPORT_DBLCLK, &pt);
  }
}

void CTKReportControl::OnMouseMove(UINT nFlags, CPoint point) {
  Default();
  if (m_pReportHeader && !m_bMouseLeaving) m_pReportHeader->OnMouseMove(nFlags, point);
  CTKReportRow* hotRow = nullptr;
  int hotLink = -1;
  // While the header is in a mouse mode, the rows get no moves and nothing in them turns hot.
  CTKReportRow* row = GetMouseMode() == 0 ? HitTestRow(point) : nullptr;
  if (row) {
    row->OnMouseMove(nFlags, point);
    if (CTKReportRecordItem* item = row->HitTest(point)) hotLink = item->HitTestHyperlink(point);
    if (m_bShowTooltips && !(nFlags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && m_pTip)
      row->ShowToolTip(point, m_pTip);
    if (row->IsGroupRow() && m_pPaintManager &&
        m_pPaintManager->GetColumnStyle() == TKReportColumnStyle::Resource &&
        CRect(row->GetExpandButtonRect()).PtInRect(point))
      hotRow = row;
  }
  // A leave request works once, so it is made again when the pointer changes rows rather than on
  // every move.
  if (row != m_pLastMouseRow && m_hWnd) {
    TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&tme);
    m_pLastMouseRow = row;
  }
  // The pointer must travel more than 3 pixels on either axis: from x = 100, 103 is still a click
  // and 104 starts the drag. The flag is cleared first so that one press starts one drag.
  if (m_bPrepareDrag &&
      (std::abs(point.x - m_pointDrag.x) > kDragThreshold || std::abs(point.y - m_pointDrag.y) > kDragThreshold)) {
    m_bPrepareDrag = FALSE;
    BeginDragRecords(m_pointDrag, nFlags);
  }
  if (hotLink != m_nHotHyperlink || hotRow != m_pHotRow) {
    m_nHotHyperlink = hotLink;
    m_pHotRow = hotRow;
    RedrawControl();
  }
}

void CTKReportControl::OnMouseLeave() {
  // Clearing this first makes the move to (-1, -1) below, which hits no row, look like no change
  // of row. Otherwise OnMouseMove would ask for another leave with the pointer already outside,
  // and it would arrive at once.
  m_pLastMouseRow = nullptr;
  // The header asks for a leave on every move it sees, and a leave asked
  // for while the pointer is over a child (the editor) arrives at once: it
  // sees the leave only while it still has a hot column to clear.
  m_bMouseLeaving = !(m_pReportHeader && m_pReportHeader->m_pHotColumn);
  OnMouseMove(0, CPoint(-1, -1));
  m_bMouseLeaving = FALSE;
}

void CTKReportControl::OnCaptureChanged(CWnd*) {
  if (m_pReportHeader && GetMouseMode() != 0) m_pReportHeader->CancelMouseMode();
  Default();
}

BOOL CTKReportControl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (nHitTest == HTCLIENT && GetMouseMode() == 1 && m_pReportHeader && m_pReportHeader->m_hResizeCursor) {
    ::SetCursor(m_pReportHeader->m_hResizeCursor);
    return TRUE;
  }
  (void)pWnd;
  (void)message;
  return static_cast<BOOL>(Default());
}

void CTKReportControl::OnContextMenu(CWnd*, CPoint pos) {
  if (GetMouseMode() != 0) return;
  // A context menu opened from the keyboard arrives with the position (-1, -1), which must not be
  // converted to client coordinates.
  const BOOL keyboard = pos.x == -1 && pos.y == -1;
  CPoint client = pos;
  if (!keyboard) ScreenToClient(&client);
  if (!keyboard && (m_rcHeaderArea.PtInRect(client) || m_rcGroupByArea.PtInRect(client))) {
    if (m_pReportHeader) m_pReportHeader->OnContextMenu(client);
    return;
  }
  // Right clicks over the rows are left to OnMouseButtonEvent, which sends them by its
  // bContextMenu setting; handling them here too would report them twice.
  if (!keyboard) return;
  if (CTKReportRow* focused = GetFocusedRow()) {
    const CRect rc(focused->GetRect());
    focused->OnContextMenu(CPoint(rc.left, rc.bottom));
    return;
  }
  POINT corner = m_pSectionBody->GetRect().TopLeft();
  ClientToScreen(&corner);
  SendItemNotify(nullptr, nullptr, nullptr, TK_NM_REPORT_RCLICK, &corner);
}
