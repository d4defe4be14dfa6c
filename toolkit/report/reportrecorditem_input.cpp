// The record item's input: check boxes, hyperlinks, in-cell controls, and
// the in-place editing of its cell (begin, typing, buttons, commit).
#include <algorithm>
#include <climits>

#include "toolkit/report/reportcolumn.h"
#include "toolkit/common/refptr.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reporthyperlink.h"
#include "toolkit/report/reportinplacebutton.h"
#include "toolkit/report/reportinplaceedit.h"
#include "toolkit/report/reportinplacelist.h"
#include "toolkit/report/reportitemcontrols.h"
#include "toolkit/report/reportitemeditoptions.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrecorditem.h"
#include "toolkit/report/reportrow.h"

namespace {

// Right and bottom edges are outside, so neighbouring rectangles never claim the same point: with
// left 10 and right 20, x = 19 hits and x = 20 misses.
BOOL InRect(const RECT& rc, POINT pt) {
  return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

// The decimal integer at the start of the text (after blanks), held in 64
// bits and saturated; text that is no number counts as 0.
long long ParseSpinValue(const CString& text) {
  int i = 0;
  const int n = text.GetLength();
  while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < n && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    // A digit is added only while value * 10 + 9 is sure to fit. Later digits are read but
    // ignored, so the value stops growing instead of overflowing, and negating it also stays in
    // range.
    if (value < (LLONG_MAX - 9) / 10) value = value * 10 + (text[i] - u'0');
  }
  return negative ? -value : value;
}

// Whether the record and the item allow editing, whatever the sections.
BOOL ItemEditable(CTKReportRecordItem* item) {
  // An item without a record is not editable. The control's, section's and column's settings are
  // left out here: IsAllowEdit adds them all, the check box toggle only the column's.
  CTKReportRecord* record = item->GetRecord();
  return record && record->IsEditable() && item->IsEditable() && item->IsFocusable();
}

}  // namespace

void CTKReportRecordItem::DestroyControlHookWnd() {
  if (!m_pExtra || !m_pExtra->pControlHookWnd) return;
  CTKReportRecordItemControlHookWnd* hook = m_pExtra->pControlHookWnd;
  // The field is cleared before the window goes, so that messages handled during DestroyWindow
  // find no hook window on the item and cannot destroy it twice.
  m_pExtra->pControlHookWnd = nullptr;
  // The window may be handing this very button-up to the item: it goes
  // with its window, after its handler.
  if (hook->m_hWnd) {
    hook->m_bAutoDelete = TRUE;
    hook->DestroyWindow();
  } else {
    delete hook;
  }
}

// ---- may the item be edited ---------------------------------------------------------------------

BOOL CTKReportRecordItem::IsAllowEdit(TK_REPORTRECORDITEM_ARGS* pItemArgs) {
  CTKReportControl* control = pItemArgs && pItemArgs->pControl ? pItemArgs->pControl : m_pControl;
  if (!control) return FALSE;
  BOOL allowed = control->IsAllowEdit();
  CTKReportRecords* records = m_pRecord ? m_pRecord->GetRecords() : nullptr;
  // The section that holds the record picks the switch: header and footer records use their own
  // setting in place of the control's, so a header cell can be editable while the body is not.
  if (records && records == control->GetHeaderRecords()) allowed = control->IsHeaderRowsAllowEdit();
  else if (records && records == control->GetFooterRecords()) allowed = control->IsFooterRowsAllowEdit();
  if (!allowed || !ItemEditable(this)) return FALSE;
  CTKReportColumn* column = pItemArgs ? pItemArgs->pColumn : nullptr;
  // A given column has the last word, and the item's own edit options are then not consulted. They
  // decide only for a call without a column; if there are none either, the answer is TRUE.
  if (column) return column->IsEditable();
  if (CTKReportRecordItemEditOptions* own = Extra().pEditOptions.Get()) return own->m_bAllowEdit;
  return TRUE;
}

// ---- check box --------------------------------------------------------------------------------------

BOOL CTKReportRecordItem::OnCheckStateChanging(TK_REPORTRECORDITEM_ARGS* pItemArgs) {
  // This only asks and toggles nothing. The owner refuses through bCancel in the structure, not
  // through the message result; without a control there is nobody to ask and the answer is TRUE.
  CTKReportControl* control = pItemArgs && pItemArgs->pControl ? pItemArgs->pControl : m_pControl;
  if (!control) return TRUE;
  TK_NM_REPORTITEMCHECKING nm{};
  nm.pRow = pItemArgs ? pItemArgs->pRow : nullptr;
  nm.pItem = this;
  nm.pColumn = pItemArgs ? pItemArgs->pColumn : nullptr;
  nm.nHyperlink = -1;
  nm.bCancel = FALSE;
  control->SendOwnerNotify(TK_NM_REPORT_ITEMCHECKING, &nm.hdr);
  return !nm.bCancel;
}

// The user's toggle of the check box: FALSE (and nothing sent) when the item
// cannot take it or the owner refused; otherwise the box toggles (when the
// control lets clicks toggle), the control redraws and -53 goes out once.
static BOOL ToggleCheckByUser(CTKReportRecordItem* item, TK_REPORTRECORDITEM_ARGS* args, POINT* point) {
  CTKReportControl* control = args->pControl;
  if (!control || !ItemEditable(item) || !item->HasCheckbox()) return FALSE;
  if (args->pColumn && !args->pColumn->IsEditable()) return FALSE;
  // The owner is asked after the plain tests, so it hears nothing about a box that could not
  // toggle, and before the state changes, so a refusal leaves nothing to undo.
  if (!item->OnCheckStateChanging(args)) return FALSE;
  // With this setting off the state stays as it was, yet the redraw and the notification still
  // follow, so a handler cannot assume that the state has changed.
  if (control->m_bCheckboxToggleOnClick) item->ToggleCheckState();
  control->RedrawControl();
  control->SendItemNotify(args->pRow, item, args->pColumn, TK_NM_REPORT_CHECKED, point);
  return TRUE;
}

// ---- mouse ------------------------------------------------------------------------------------------

int CTKReportRecordItem::HitTestHyperlink(POINT ptClick) {
  // The loop does not stop at the first hit: where spots overlap, the link with the highest index
  // wins. Index 0 is a valid link, so callers test for >= 0.
  int found = -1;
  for (int i = 0; i < GetHyperlinksCount(); ++i) {
    CTKReportHyperlink* link = GetHyperlinkAt(i);
    if (link && InRect(link->m_rcHyperSpot, ptClick)) found = i;
  }
  return found;
}

// Presses the in-cell control under the point and makes it the hot one. A child window of the
// report then captures the mouse, so that the release comes back even from outside the control;
// OnLButtonUp destroys that window. FALSE means that no in-cell control was hit.
BOOL CTKReportRecordItem::OnLButtonDown(TK_REPORTRECORDITEM_CLICKARGS* pClickArgs) {
  if (!pClickArgs || !pClickArgs->pControl) return FALSE;
  CTKReportRecordItemControl* itemControl = HitTestControl(pClickArgs->ptClient);
  if (!itemControl) return FALSE;
  CTKReportControl* control = pClickArgs->pControl;
  TK_REPORTRECORDITEM_EXTRA& extra = MakeExtra();
  extra.pHotControl = itemControl;
  extra.bHotControlInside = TRUE;
  itemControl->OnLButtonDown(pClickArgs);
  if (!extra.pControlHookWnd && control->m_hWnd) {
    extra.pControlHookWnd = new CTKReportRecordItemControlHookWnd(pClickArgs);
    CRect rc;
    control->GetClientRect(&rc);
    if (extra.pControlHookWnd->CreateEx(0, AfxRegisterWndClass(0), u"", WS_CHILD, rc, control, 0))
      extra.pControlHookWnd->SetCapture();
  }
  control->RedrawControl();
  return TRUE;
}

BOOL CTKReportRecordItem::OnLButtonUp(TK_REPORTRECORDITEM_CLICKARGS* pClickArgs) {
  if (!pClickArgs || !pClickArgs->pControl) return FALSE;
  CTKReportControl* control = pClickArgs->pControl;
  const CTKRefPtr holdSelf(this);
  BOOL taken = FALSE;
  if (Extra().pControlHookWnd && Extra().pHotControl) {
    // The capture ends before the control's handler runs, so the handler can open something that
    // needs the mouse. A capture that another window has taken meanwhile is left alone.
    if (::GetCapture() == Extra().pControlHookWnd->m_hWnd) ::ReleaseCapture();
    // With the hook window in place ptClient is taken as a screen point. It is converted in a
    // copy, so the caller's arguments stay as they were.
    TK_REPORTRECORDITEM_CLICKARGS args(*pClickArgs);
    if (control->m_hWnd) ::ScreenToClient(control->m_hWnd, &args.ptClient);
    Extra().pHotControl->OnLButtonUp(&args);
    control->RedrawControl();
    DestroyControlHookWnd();
    taken = TRUE;
  } else if (CTKReportRecordItemControl* itemControl = HitTestControl(pClickArgs->ptClient)) {
    itemControl->OnLButtonUp(pClickArgs);
    control->RedrawControl();
    taken = TRUE;
  }
  return taken;
}

// Works in two modes. While a control is held down through the hook window, the point is in screen
// coordinates and only that control gets events, with enter and leave sent as the pointer crosses
// its edge. Otherwise the point is in client coordinates, links come first, and the control under
// the point becomes the hot one.
BOOL CTKReportRecordItem::OnMouseMove(UINT nFlags, POINT point, CTKReportControl* pControl) {
  if (!pControl) return FALSE;
  if (HitTestHyperlink(point) >= 0 && !Extra().pControlHookWnd) {
    ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    return TRUE;
  }
  BOOL changed = FALSE;
  if (m_pExtra && m_pExtra->pControlHookWnd && (nFlags & MK_LBUTTON) && m_pExtra->pHotControl) {
    CTKReportRecordItemControl* hot = m_pExtra->pHotControl;
    POINT pt = point;
    if (pControl->m_hWnd) ::ScreenToClient(pControl->m_hWnd, &pt);
    const BOOL inside = InRect(hot->GetRect(), pt);
    if (inside != m_pExtra->bHotControlInside) {
      m_pExtra->bHotControlInside = inside;
      if (inside) hot->OnMouseEnter(nFlags, pt);
      else hot->OnMouseLeave(nFlags, pt);
    } else {
      hot->OnMouseMove(nFlags, pt);
    }
    changed = TRUE;
  } else {
    CTKReportRecordItemControl* under = HitTestControl(point);
    // The old control gets its leave before the new one gets its enter. Either may be null: moving
    // from a control to the bare cell sends only the leave.
    if (under != Extra().pHotControl) {
      if (Extra().pHotControl) Extra().pHotControl->OnMouseLeave(nFlags, point);
      TK_REPORTRECORDITEM_EXTRA& extra = MakeExtra();
      extra.pHotControl = under;
      extra.bHotControlInside = under != nullptr;
      if (under) under->OnMouseEnter(nFlags, point);
      changed = TRUE;
    }
    if (under) {
      under->OnMouseMove(nFlags, point);
      changed = TRUE;
    }
  }
  if (changed && !pControl->IsEditMode()) pControl->RedrawControl();
  return changed;
}

// Passes the click that opened the editor on to the editor itself, so that the caret lands where
// the user clicked without a second click. The point is first mapped from the control's client
// area to the editor's.
void CTKReportRecordItem::SimulateClick(TK_REPORTRECORDITEM_CLICKARGS* pClickArgs) {
  if (!pClickArgs || !pClickArgs->pControl || !pClickArgs->pControl->GetInplaceEdit()) return;
  CTKReportInplaceEdit* edit = pClickArgs->pControl->GetInplaceEdit();
  if (!edit->m_hWnd) return;
  POINT pt = pClickArgs->ptClient;
  ::MapWindowPoints(pClickArgs->pControl->m_hWnd, edit->m_hWnd, &pt, 1);
  const LPARAM lParam = MAKELPARAM(pt.x, pt.y);
  edit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lParam);
  edit->SendMessage(WM_LBUTTONUP, 0, lParam);
}

// Opens the control's editor on the cell and puts the caret or selection as
// the click asks.
static void EditAfterClick(CTKReportRecordItem* item, TK_REPORTRECORDITEM_CLICKARGS* args) {
  CTKReportControl* control = args->pControl;
  control->EditItem(args);
  CTKReportInplaceEdit* edit = control->GetInplaceEdit();
  if (!edit || !edit->m_hWnd || edit->pItem != item || !control->m_hWnd) return;
  POINT screen = args->ptClient;
  ::ClientToScreen(control->m_hWnd, &screen);
  // The click is passed on only if the editor lies under it. After a click on an in-place button,
  // for example, the caret stays as the editor set it.
  if (::WindowFromPoint(screen) != edit->m_hWnd) return;
  CTKReportRecordItemEditOptions* options = item->GetEditOptions(args->pColumn);
  if (options && options->m_bSelectTextOnEdit) edit->SetSel(0, -1);
  else item->SimulateClick(args);
}

// A click is handled in a fixed order: check box, editing, click notification, hyperlink
// notification. A toggled check box keeps the editor closed, but the notifications still go out.
void CTKReportRecordItem::OnClick(TK_REPORTRECORDITEM_CLICKARGS* pClickArgs) {
  if (!pClickArgs || !pClickArgs->pControl) return;
  CTKReportControl* control = pClickArgs->pControl;
  // The work goes on with this copy, and the cell, item and control are held, because owner
  // handlers run in between and may remove records or end an edit.
  TK_REPORTRECORDITEM_CLICKARGS args(*pClickArgs);
  const CTKReportCellHold hold(args);
  CTKRefPtr holdSelf(this);
  CTKRefPtr holdControl(control);
  BOOL checked = FALSE;
  if (HasCheckbox()) {
    RECT box = Extra().rcGlyph;
    // In virtual mode one item serves many rows, so the stored top and bottom may belong to
    // another row. They are taken from the clicked cell; left and right are kept.
    if (control->IsVirtualMode()) {
      box.top = args.rcItem.top;
      box.bottom = args.rcItem.bottom;
      SetCheckboxRect(box);
    }
    // Both the press and the release on the box; the owner is asked only
    // for a click that would toggle it.
    if (InRect(box, args.ptClient) && InRect(box, control->GetMouseDownPoint()))
      checked = ToggleCheckByUser(this, &args, &args.ptClient);
  }
  if (!checked && IsAllowEdit(&args)) {
    if (control->m_bEditOnDelayClick) {
      const int rowIndex = args.pRow ? args.pRow->GetIndex() : -1;
      const int columnIndex = args.pColumn ? args.pColumn->GetItemIndex() : -1;
      control->OnDelayEditClick(rowIndex, columnIndex);
    }
    if (control->m_bEditOnClick) EditAfterClick(this, &args);
  }
  control->SendItemNotify(args.pRow, this, args.pColumn, TK_NM_REPORT_CLICK, &args.ptClient);
  const int link = HitTestHyperlink(args.ptClient);
  if (link >= 0 && HitTestHyperlink(control->GetMouseDownPoint()) >= 0)
    control->SendItemNotify(args.pRow, this, args.pColumn, TK_NM_REPORT_HYPERLINK, &args.ptClient, link);
  holdControl.Reset();
  holdSelf.Reset();
}

void CTKReportRecordItem::OnDblClick(TK_REPORTRECORDITEM_CLICKARGS* pClickArgs) {
  if (!pClickArgs || !pClickArgs->pControl) return;
  CTKReportControl* control = pClickArgs->pControl;
  TK_REPORTRECORDITEM_CLICKARGS args(*pClickArgs);
  const CTKReportCellHold hold(args);
  CTKRefPtr holdSelf(this);
  const CTKReportInplaceEdit* edit = control->GetInplaceEdit();
  const BOOL editing = edit && edit->m_hWnd && edit->pItem == this;
  // With editing on a single click, the first click of the pair already had its chance to open the
  // editor. An editor open on this item is left alone, so its text and selection survive the
  // double click.
  if (IsAllowEdit(&args) && !control->m_bEditOnClick && control->m_bEditOnDoubleClick && !editing)
    EditAfterClick(this, &args);
  control->SendItemNotify(args.pRow, this, args.pColumn, TK_NM_REPORT_DBLCLK, &args.ptClient);
  holdSelf.Reset();
}

// ---- editing ----------------------------------------------------------------------------------------

void CTKReportRecordItem::OnBeginEdit(TK_REPORTRECORDITEM_ARGS* pItemArgs) {
  // Shares out the cell's width: in-cell controls first, then the buttons, and the editor gets
  // what is left between them. Buttons are created even when the options then allow no text
  // editing.
  if (!pItemArgs || !pItemArgs->pControl || !ItemEditable(this) || !IsAllowEdit(pItemArgs)) return;
  CTKReportControl* control = pItemArgs->pControl;
  CRect rcCaption(pItemArgs->rcItem);
  GetCaptionRect(pItemArgs, rcCaption);
  CTKReportRecordItemEditOptions* options = GetEditOptions(pItemArgs->pColumn);

  CRect rcEdit(pItemArgs->rcItem);
  int reservedRight = 0;
  CTKReportRecordItemControls* controls = FindItemControls();
  // Alignment 2 takes width from the right, other values from the left. With 16 on the left and 20
  // on the right, a cell from 100 to 200 leaves 116 to 180 for the editor.
  for (INT_PTR i = 0; controls && i < controls->GetSize(); ++i) {
    CTKReportRecordItemControl* itemControl = controls->GetAt(i);
    if (!itemControl) continue;
    const int width = itemControl->GetSize().cx;
    if (itemControl->GetAlignment() == 2) reservedRight += width;
    else rcEdit.left += width;
  }

  // The point pair the buttons grow from: inside buttons leftwards, the
  // others rightwards, all of them kept inside the control.
  CRect client;
  if (control->m_hWnd) control->GetClientRect(&client);
  int outside = pItemArgs->rcItem.right;
  int outsideWidth = 0;
  for (int i = 0; options && i < options->GetButtonCount(); ++i)
    if (!options->GetButton(i)->IsInsideCellButton()) outsideWidth += options->GetButton(i)->GetWidth();
  // Example: a cell ends at 200, the client area at 210, and one outside button is 20 wide. It
  // would reach 220, so outside becomes 190 and both points start there.
  if (control->m_hWnd && outside + outsideWidth > client.right) outside = client.right - outsideWidth;
  CRect points(std::min<LONG>(outside, pItemArgs->rcItem.right - reservedRight), 0, outside, 0);
  for (int i = 0; options && i < options->GetButtonCount(); ++i) {
    CTKReportInplaceButton* button = options->GetButton(i);
    button->Create(pItemArgs, points);
    if (control->GetInplaceButtons()) control->GetInplaceButtons()->Add(button);
  }
  rcEdit.right = std::min<LONG>(rcEdit.right - reservedRight, points.left);

  if (options && options->m_bAllowEdit) {
    // For such an item no editor is created and no begin notification is sent, although its
    // buttons exist by now.
    if (HasCheckbox() && !m_bEditTextWithCheckbox) return;
    TK_REPORTRECORDITEM_ARGS args(*pItemArgs);
    args.rcItem = rcEdit;
    if (control->GetInplaceEdit()) control->GetInplaceEdit()->Create(&args);
  }
  control->SendItemNotify(pItemArgs->pRow, this, pItemArgs->pColumn, TK_NM_REPORT_BEGINEDIT);
}

BOOL CTKReportRecordItem::OnChar(TK_REPORTRECORDITEM_ARGS* pItemArgs, UINT nChar) {
  if (!pItemArgs || !pItemArgs->pControl) return FALSE;
  CTKReportControl* control = pItemArgs->pControl;
  if (nChar == VK_SPACE && HasCheckbox() && ItemEditable(this)) {
    ToggleCheckByUser(this, pItemArgs, nullptr);
    // The space is used up even when the toggle was refused, so it does not go on to open the
    // editor.
    return TRUE;
  }
  if (!IsAllowEdit(pItemArgs)) return FALSE;
  BOOL opened = FALSE;
  if (!control->GetActiveItemArgs() || control->GetActiveItemArgs()->pItem != this) {
    control->EditItem(pItemArgs);
    opened = TRUE;
  }
  CTKReportInplaceEdit* edit = control->GetInplaceEdit();
  if (edit && edit->m_hWnd && edit->pItem == this) {
    // The text is selected only on opening, so that the first character replaces the old value:
    // typing x over "abc" gives "x". In an editor that was already open the character goes in at
    // the caret.
    if (opened) {
      edit->SetFocus();
      edit->SetSel(0, -1);
    }
    if (nChar != VK_TAB) edit->SendMessage(WM_CHAR, nChar, 0);
  }
  return TRUE;
}

// Closes the buttons first, then the drop-down list, then the editor. The text must be applied
// while the editor's window still exists, because OnEditApply reads it from there.
void CTKReportRecordItem::OnEndEdit(CTKReportControl* pControl, BOOL bApply) {
  if (!pControl) return;
  const CTKRefPtr holdSelf(this);
  if (CTKReportInplaceButtons* buttons = pControl->GetInplaceButtons()) {
    for (INT_PTR i = 0; i < buttons->GetSize(); ++i) {
      CTKReportInplaceButton* button = buttons->GetAt(i);
      if (button->m_hWnd) button->DestroyWindow();
      button->SetItemArgs(nullptr);
    }
    buttons->RemoveAll();
  }
  if (CTKReportInplaceList* list = pControl->GetInplaceList(); list && list->m_hWnd) list->DestroyWindow();
  if (CTKReportInplaceEdit* edit = pControl->GetInplaceEdit(); edit && edit->m_hWnd) {
    if (bApply && edit->pItem == this) OnEditApply(edit);
    edit->HideWindow();
    edit->DestroyWindow();
  }
}

void CTKReportRecordItem::OnEditApply(TK_REPORTRECORDITEM_ARGS* pItemArgs) {
  if (!pItemArgs || !pItemArgs->pControl) return;
  CTKReportControl* control = pItemArgs->pControl;
  CTKReportInplaceEdit* edit = control->GetInplaceEdit();
  if (!edit || !edit->m_hWnd || edit->pItem != this) return;
  // When OnEndEdit calls, pItemArgs is the editor itself, which SetItemArgs(nullptr) below
  // detaches from the cell. The cell's data, the constraint and the text must therefore be taken
  // out before that call.
  TK_REPORTRECORDITEM_ARGS args(*pItemArgs);
  const CTKReportCellHold hold(args);
  CTKReportRecordItemConstraint* constraint = edit->GetSelectedConstraint();
  CString text;
  edit->GetWindowText(text);
  edit->SetItemArgs(nullptr);

  BOOL changed = FALSE;
  CTKReportRecordItemEditOptions* options = GetEditOptions(args.pColumn);
  // In a constraint-only cell the typed text is ignored. A chosen constraint counts as a change,
  // even if it was already set; without a choice the edit ends as cancelled.
  if (options && options->m_bConstraintEdit) {
    if (constraint) {
      OnConstraintChanged(&args, constraint);
      changed = TRUE;
    }
  } else if (text != GetCaption(args.pColumn) || control->IsVirtualMode()) {
    // The text is offered once more as a whole: an item that refuses it
    // keeps its value, and the user hears so.
    if (OnValidateEdit(&args, text)) {
      OnEditChanged(&args, text);
      changed = TRUE;
    } else {
      ::MessageBeep(MB_ICONEXCLAMATION);
    }
  }
  // Text that equals the caption, or that validation refused, ends in the cancel branch. In
  // virtual mode equal text is still validated and applied, and so reported as a change.
  if (changed) {
    control->RedrawControl();
    control->SendItemNotify(args.pRow, this, args.pColumn, TK_NM_REPORT_VALUECHANGED);
  } else {
    OnInplaceListCancel(&args);
    control->SendItemNotify(args.pRow, this, args.pColumn, TK_NM_REPORT_EDIT_CANCELED);
  }
}

// The owner sees the press first and takes it over by returning 1. Otherwise a combo button opens
// the constraint list and a spin button steps the number in the open editor; other IDs do nothing
// more.
void CTKReportRecordItem::OnInplaceButtonDown(CTKReportInplaceButton* pButton) {
  if (!pButton || !pButton->pControl) return;
  CTKReportControl* control = pButton->pControl;
  TK_NM_REPORTINPLACEBUTTON nm{};
  nm.pItem = this;
  nm.pButton = pButton;
  if (control->SendOwnerNotify(TK_NM_REPORT_INPLACEBUTTONDOWN, &nm.hdr) == 1) return;

  if (pButton->GetID() == kTKReportComboButton) {
    if (!pButton->pRow && !pButton->pControl) return;
    TK_REPORTRECORDITEM_ARGS args(*pButton);
    CRect rc(args.rcItem);
    if (pButton->m_hWnd) {
      CRect rcButton;
      pButton->GetWindowRect(&rcButton);
      control->ScreenToClient(&rcButton);
      // The rectangle for the list grows to cover a button outside the cell: with the cell ending
      // at 200 and the button at 220, it ends at 220.
      rc.right = std::max(rc.right, rcButton.right);
      rc.bottom = std::max(rc.bottom, rcButton.bottom);
    }
    args.rcItem = rc;
    CTKReportRecordItemEditOptions* options = GetEditOptions(args.pColumn);
    if (options && options->GetConstraints()->GetCount() > 0 && control->GetInplaceList()) {
      control->GetInplaceList()->m_nItemsShow = pButton->m_nDropDownItemCount;
      control->GetInplaceList()->Create(&args, options->GetConstraints());
    }
    return;
  }
  if (pButton->GetID() == kTKReportSpinButton) {
    CTKReportInplaceEdit* edit = control->GetInplaceEdit();
    // Spinning changes the editor's text, not the stored value, so the editor must be open on this
    // item. The item gets the number only when the edit is applied.
    if (!pButton->pRow || !pButton->pColumn || !edit || !edit->m_hWnd || edit->pItem != this) return;
    CString text;
    edit->GetWindowText(text);
    const long long current = ParseSpinValue(text);
    // In 64 bits, so that a step past the int range cannot wrap.
    long long value = current + pButton->GetSpinIncrement();
    // Text outside the range is pulled in by a step: with bounds 0 to 100 and an increment of 1,
    // "500" becomes 501 and then 100, while "100" stays and nothing is written.
    value = std::max<long long>(value, pButton->GetSpinButtonMin());
    value = std::min<long long>(value, pButton->GetSpinButtonMax());
    if (value != current) {
      CString proposed;
      proposed.Format(u"%d", static_cast<int>(value));
      if (OnValidateEdit(edit, proposed)) edit->SetWindowText(proposed);
    }
    control->RedrawControl();
  }
}
