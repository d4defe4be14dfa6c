/*
 * Fills a list box with an item's constraints, places it by the edited cell and passes the pick on
 * to the item and the grid. Create stores the cell's arguments in the object, and WindowProc turns
 * keys, clicks and focus changes into calls of Apply, Cancel or OnSelectionChanged. Apply and
 * Cancel do not close the window themselves: they move the focus, and the WM_KILLFOCUS that
 * follows reports a cancel unless m_bApply is set, then destroys the window. WM_DESTROY clears the
 * cell arguments, so code that runs after a focus change must work from local copies.
 */
#include "toolkit/report/reportinplacelist.h"

#include <algorithm>

#include "platform/base/clock.h"

#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/multimonitor.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportitemeditoptions.h"
#include "toolkit/report/reportpaintmanager.h"

namespace {
// In milliseconds: a longer gap between two typed characters starts a new search.
constexpr DWORD kTypeAheadPause = 1300;
constexpr int kTextMargin = 2;  // the list box's space left of an entry's text
}  // namespace

CTKReportInplaceList::~CTKReportInplaceList() {
  // Destroyed here, while this class's WindowProc still receives the messages, so that WM_DESTROY
  // takes out the click-outside hook.
  if (m_hWnd) DestroyWindow();
  SetItemArgs(nullptr);
}

void CTKReportInplaceList::Create(TK_REPORTRECORDITEM_ARGS* pItemArgs, CTKReportRecordItemConstraints* pConstaints) {
  if (!pItemArgs || !pItemArgs->pControl || !pConstaints) return;
  SetItemArgs(pItemArgs);
  CTKReportControl* control = pControl;
  CRect rect(rcItem);
  // A cell that runs past the grid's edge hangs its list from the part the
  // grid shows.
  if (control->m_hWnd) {
    CRect client;
    control->GetClientRect(&client);
    rect.left = std::clamp(rect.left, client.left, client.right);
    rect.right = std::clamp(rect.right, rect.left, client.right);
  }
  if (!m_hWnd) {
    // A right-to-left grid passes its mirrored layout on to the list.
    const DWORD exStyle = WS_EX_TOOLWINDOW | (control->GetExStyle() & WS_EX_LAYOUTRTL);
    CreateEx(exStyle, u"LISTBOX", u"", WS_CHILD | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, rect, control, 0);
  }
  if (!m_hWnd) return;
  if (control->GetPaintManager()) CWnd::SetFont(control->GetPaintManager()->GetTextFont(), FALSE);
  ResetContent();
  m_strHotSearchText.Empty();

  // The cell's width is the minimum; the loop below widens the list to its longest entry.
  int width = rect.Width() + 1;
  {
    CClientDC dc(this);
    // A fresh DC does not carry the list's font, so the grid's text font is selected for
    // measuring.
    CFont* old = control->GetPaintManager() ? dc.SelectObject(control->GetPaintManager()->GetTextFont()) : nullptr;
    for (int i = 0; i < pConstaints->GetCount(); ++i) {
      CTKReportRecordItemConstraint* constraint = pConstaints->GetAt(i);
      const int index = AddString(constraint->m_strConstraint);
      // The list box keeps the bare pointer, which Apply reads back, so the constraints must
      // outlive the open list.
      SetItemDataPtr(index, constraint);
      // The caption, the scroll bar, the list's frame and its text margin.
      const int needed = dc.GetTextExtent(constraint->m_strConstraint).cx + ::GetSystemMetrics(SM_CXHTHUMB) +
                         2 * ::GetSystemMetrics(SM_CXBORDER) + kTextMargin;
      width = std::max(width, needed);
    }
    if (old) dc.SelectObject(old);
  }
  // With -1 the entry is matched by the cell's caption, otherwise by its data; the first match is
  // selected.
  const int data = pItem ? pItem->GetSelectedConstraintData(this) : -1;
  for (int i = 0; i < GetCount(); ++i) {
    auto* constraint = static_cast<CTKReportRecordItemConstraint*>(GetItemDataPtr(i));
    const BOOL match = data == -1 ? (pItem && constraint->m_strConstraint == pItem->GetCaption(pColumn))
                                  : constraint->m_dwData == static_cast<DWORD_PTR>(data);
    if (match) {
      SetCurSel(i);
      break;
    }
  }

  // At least 1, because the row height is a divisor below.
  const int itemHeight = std::max(1, GetItemHeight(0));
  // Three entries of 16 pixels give 3 * 16 + 2 = 50, the 2 being the top and bottom border.
  int height = std::min(m_nItemsShow, GetCount()) * itemHeight + 2;
  CRect list(rect.right - width, rect.bottom, rect.right, rect.bottom + height);
  // Inside the grid's visible area: below the cell, or above it when more
  // room is there, as many rows as that room holds (the list scrolls); as
  // wide as the grid at most, its right edge on the cell's.
  if (control->m_hWnd) {
    CRect client;
    control->GetClientRect(&client);
    if (list.Width() > client.Width()) list.left = list.right - client.Width();
    if (list.left < client.left) list.OffsetRect(client.left - list.left, 0);
    const int below = client.bottom - rect.bottom;
    const int above = rect.top - client.top;
    if (height > below && above > below) {
      // Rounds down to whole rows: with 100 pixels above and rows of 16, (100 - 2) / 16 = 6 rows,
      // so a 162 pixel list shrinks to 98. The inner max keeps one row even when there is less
      // room.
      height = std::min(height, std::max(itemHeight + 2, (above - 2) / itemHeight * itemHeight + 2));
      list.top = rect.top - height;
    } else {
      height = std::min(height, std::max(itemHeight + 2, (below - 2) / itemHeight * itemHeight + 2));
      list.top = rect.bottom;
    }
    list.bottom = list.top + height;
  }
  // From here on the rectangles are in screen coordinates, to be checked against the monitor's
  // work area.
  control->ClientToScreen(&list);
  CRect cellScreen(rect);
  control->ClientToScreen(&cellScreen);
  CTKMultiMonitor monitors;
  const CRect work = monitors.GetWorkAreaOfRect(list);
  // Goes above the cell only when the list passes the bottom of the work area and the cell lies in
  // its lower half.
  if (list.bottom > work.bottom && cellScreen.top > work.top + work.Height() / 2)
    list.OffsetRect(0, cellScreen.top - height - list.top);
  if (list.right > work.right) list.OffsetRect(work.right - list.right, 0);
  // Checked last, so a list wider than the work area keeps its left edge visible.
  if (list.left < work.left) list.OffsetRect(work.left - list.left, 0);

  // The list takes the focus while it is still the grid's child (so the
  // grid's window stays the active one), then hangs from the desktop: placed
  // in screen coordinates and not clipped by the grid. A window keeps its
  // WS_CHILD bit for life, so it is moved to the desktop rather than restyled.
  SetFocus();
  ModifyStyle(0, WS_POPUP);
  ::SetParent(m_hWnd, nullptr);
  SetWindowPos(&CWnd::wndTopMost, list.left, list.top, list.Width(), list.Height(),
               SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  CTKDrawHelpers::SetClickOutsideHook(this);
}

void CTKReportInplaceList::Apply() {
  if (!pControl) return;
  // Taken before the calls below, as losing the focus destroys the window and clears pControl.
  CTKReportControl* control = pControl;
  const int selected = GetCurSel();
  if (selected != LB_ERR && pItem) {
    // Set before the focus moves, so that WM_KILLFOCUS does not report a cancel. With nothing
    // selected it stays FALSE and the closing counts as one.
    m_bApply = TRUE;
    auto* constraint = static_cast<CTKReportRecordItemConstraint*>(GetItemDataPtr(selected));
    // The notification reads this copy, which keeps its row, item and column even if the item's
    // handler closes the list.
    TK_REPORTRECORDITEM_ARGS args(*this);
    const CTKReportCellHold hold(args);
    pItem->OnConstraintChanged(&args, constraint);
    control->RedrawControl();
    control->SendItemNotify(args.pRow, args.pItem, args.pColumn, TK_NM_REPORT_VALUECHANGED);
  }
  control->SetFocus();
}

void CTKReportInplaceList::Cancel() {
  m_bApply = FALSE;
  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  if (!owner && pControl) owner = pControl->m_hWnd;
  if (owner) ::SetFocus(owner);
}

// Announces the highlighted choice to the grid without applying it. The constraint is looked up by
// its text, ignoring case, and the first match wins.
void CTKReportInplaceList::OnSelectionChanged(int nLBIndex) {
  if (!pControl || nLBIndex < 0) return;
  CString text;
  GetText(nLBIndex, text);
  CTKReportRecordItemEditOptions* options = pItem ? pItem->GetEditOptions(pColumn) : nullptr;
  if (!options) return;
  CTKReportRecordItemConstraints* constraints = options->GetConstraints();
  for (int i = 0; i < constraints->GetCount(); ++i) {
    CTKReportRecordItemConstraint* constraint = constraints->GetAt(i);
    if (constraint->m_strConstraint.CompareNoCase(text) == 0) {
      pControl->OnConstraintSelecting(pRow, pColumn, pItem, constraint);
      return;
    }
  }
}

void CTKReportInplaceList::OnTypeAhead(UINT nChar) {
  const DWORD now = ::GetTickCount();
  // The unsigned difference stays right when the tick count wraps. Typing "b" and "l" within the
  // pause searches for "bl"; after a longer one, for "l" alone.
  if (now - m_dwLastKeyDownTime > kTypeAheadPause) m_strHotSearchText.Empty();
  m_dwLastKeyDownTime = now;
  m_strHotSearchText += static_cast<WCHAR>(nChar);
  const int current = GetCurSel();
  int found = FindString(current == LB_ERR ? 0 : current, m_strHotSearchText);
  // Searching "after" the selection still finds it first when it matches;
  // LB_FINDSTRING starts after the index and wraps.
  if (found == LB_ERR && current != 0) found = FindString(0, m_strHotSearchText);
  if (found != LB_ERR) {
    SetCurSel(found);
    if (found != current) OnSelectionChanged(found);
  }
}

LRESULT CTKReportInplaceList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const UINT nChar = static_cast<UINT>(wParam);
  switch (message) {
    case WM_MOUSEACTIVATE:
      // A click must not activate the list, so the grid's window stays the active one.
      return MA_NOACTIVATE;
    case WM_GETDLGCODE:
      // Inside a dialog, Enter, Escape and the arrows would otherwise go to the dialog's own
      // navigation.
      return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      if (nChar == VK_RETURN || nChar == VK_F4) {
        Apply();
        return 0;
      }
      if (nChar == VK_ESCAPE) {
        Cancel();
        return 0;
      }
      if (nChar == VK_PRIOR || nChar == VK_NEXT || nChar == VK_END || nChar == VK_HOME || nChar == VK_UP ||
          nChar == VK_DOWN) {
        // Moving by key ends the typed search, so the next character starts a new one.
        m_strHotSearchText.Empty();
      }
      {
        // The list box moves the selection itself; comparing before and after shows whether there
        // is a change to announce.
        const int before = GetCurSel();
        LRESULT result = CListBox::WindowProc(message, wParam, lParam);
        const int after = m_hWnd ? GetCurSel() : LB_ERR;
        if (after != before && after != LB_ERR) OnSelectionChanged(after);
        return result;
      }
    case WM_SYSKEYDOWN:
      // These arrive as system keys while Alt is held: Alt+Up and Alt+Down close the list with the
      // current choice.
      if (nChar == VK_UP || nChar == VK_DOWN) {
        Apply();
        return 0;
      }
      break;
    case WM_CHAR:
      // Control characters such as Backspace (8) are dropped. The base class gets no WM_CHAR, so
      // the list box's own character search does not interfere.
      if (nChar >= 32) OnTypeAhead(nChar);
      return 0;
    case WM_LBUTTONUP: {
      // Runs first, so the list box finishes with the click before Apply reads the selection.
      LRESULT result = CListBox::WindowProc(message, wParam, lParam);
      CRect client;
      GetClientRect(&client);
      if (client.PtInRect(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))) Apply();
      else Cancel();
      return result;
    }
    case WM_KILLFOCUS: {
      LRESULT result = CListBox::WindowProc(message, wParam, lParam);
      if (!m_bApply && pItem) {
        TK_REPORTRECORDITEM_ARGS args(*this);
        pItem->OnInplaceListCancel(&args);
      }
      m_bApply = FALSE;
      // Comes after the cancel call, since WM_DESTROY clears the arguments which that call needs.
      DestroyWindow();
      return result;
    }
    case WM_DESTROY:
      CTKDrawHelpers::SetClickOutsideHook(nullptr);
      SetItemArgs(nullptr);
      break;
    default:
      break;
  }
  return CListBox::WindowProc(message, wParam, lParam);
}
