/*
 * Runs the edit box that floats over a cell: it shows the cell's text, checks each change with the
 * item and hands the result back when editing ends. Create sets the cell, window, font and text.
 * Changes then come through OnChildNotify to OnEditChange, while WindowProc takes the keys that
 * end, undo or pick a constraint. Losing the focus applies the edit and hides the window, which
 * clears the cell pointers, so code that moves the focus must not rely on them afterwards.
 * m_strText is the last accepted text and the base for judging the next change.
 */
#include "toolkit/report/reportinplaceedit.h"

#include <algorithm>

#include "toolkit/common/refptr.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportitemeditoptions.h"
#include "toolkit/report/reportpaintmanager.h"
#include "toolkit/report/reportrow.h"

CTKReportInplaceEdit::CTKReportInplaceEdit() = default;

CTKReportInplaceEdit::~CTKReportInplaceEdit() {
  if (m_hWnd) DestroyWindow();
  SetItemArgs(nullptr);
}

CTKReportRecordItemEditOptions* CTKReportInplaceEdit::EditOptions() {
  return pItem ? pItem->GetEditOptions(pColumn) : nullptr;
}

void CTKReportInplaceEdit::Create(TK_REPORTRECORDITEM_ARGS* pItemArgs) {
  if (!pItemArgs || !pItemArgs->pControl || !pItemArgs->pRow) return;
  SetItemArgs(pItemArgs);
  m_pSelectedConstraint = nullptr;
  CTKReportControl* control = pControl;

  const auto metrics = CTKRefPtr<TK_REPORTRECORDITEM_METRICS>::Adopt(new TK_REPORTRECORDITEM_METRICS);
  pRow->FillItemMetrics(pColumn, pItem, metrics.Get());
  CString text = metrics->strText;
  // In virtual mode the text from the metrics stands; otherwise the caption of the item, or of a
  // group row without an item, replaces it.
  if (!control->IsVirtualMode()) {
    if (pItem) {
      text = pItem->GetCaption(pColumn);
    } else if (auto* group = dynamic_cast<CTKReportGroupRow*>(pRow)) {
      text = group->GetCaption();
    }
  }
  CTKReportRecordItemEditOptions* options = EditOptions();
  if (!options) return;
  CRect rect(rcItem);
  rect.DeflateRect(1, 1);
  // A cell the grid shows only in part is edited in the part it shows.
  if (control->m_hWnd) {
    CRect client;
    control->GetClientRect(&client);
    rect.left = std::max(rect.left, client.left);
    rect.right = std::min(rect.right, client.right);
  }
  m_clrText = metrics->clrForeground;
  // The first copy is what Escape restores; the second moves on with each accepted change.
  m_strText_prev = text;
  m_strText = text;

  // The low two bits are the centre and right alignment styles. They are cleared so that the
  // column's alignment can be set below.
  DWORD style = (options->m_dwEditStyle & ~3u) | WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  CTKReportPaintManager* paint = control->GetPaintManager();
  if (!paint || paint->m_bUseEditTextAlignment) {
    if (metrics->nColumnAlignment & DT_RIGHT) style |= ES_RIGHT;
    else if (metrics->nColumnAlignment & DT_CENTER) style |= ES_CENTER;
  }
  if (m_hWnd) {
    const DWORD mask = WS_CHILD | WS_VISIBLE | ES_READONLY;
    // A kept window is reused only if its child, visible and read-only bits match the wanted
    // style; otherwise it is destroyed and created anew below.
    if ((GetStyle() & mask) != (style & mask)) DestroyWindow();
  }
  if (!m_hWnd) CEdit::Create(style, rect, control, 0);
  if (!m_hWnd) return;
  if (control->GetExStyle() & WS_EX_RTLREADING) ModifyStyleEx(0, WS_EX_RTLREADING);
  // The limit holds for what the user types; text set by the program is not cut by it.
  SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(options->m_nMaxLength));
  SetFont(metrics->pFont ? metrics->pFont : (paint ? paint->GetTextFont() : nullptr));
  SetWindowText(text);
  SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(1, 1));

  // Clipping to the grid's client area can leave no width, for a cell scrolled out of view; the
  // box is then hidden and takes no focus.
  if (rect.Width() > 0) {
    SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_SHOWWINDOW | SWP_NOZORDER);
    CEdit::SetFocus();
  } else {
    ShowWindow(SW_HIDE);
  }
}

void CTKReportInplaceEdit::HideWindow() {
  if (m_hWnd) ShowWindow(SW_HIDE);
  // The window stays for the next Create. With the item cleared, later change and focus
  // notifications do nothing.
  SetItemArgs(nullptr);
}

void CTKReportInplaceEdit::SetFont(CFont* pFont) {
  if (!pFont || !pFont->GetSafeHandle()) return;
  LOGFONT lf{};
  pFont->GetLogFont(&lf);
  // WM_SETFONT only lends the handle to the control, so the box keeps a font of its own that does
  // not depend on the caller's lifetime.
  m_fntEdit.DeleteObject();
  m_fntEdit.CreateFontIndirect(&lf);
  if (m_hWnd) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_fntEdit.GetSafeHandle()), FALSE);
}

void CTKReportInplaceEdit::SetWindowText(LPCTSTR lpszString) {
  // Setting text can raise EN_CHANGE before the call returns. The flag keeps OnEditChange from
  // validating it as typing, and from calling back into this method.
  m_bSetWindowText = TRUE;
  CEdit::SetWindowText(lpszString);
  m_bSetWindowText = FALSE;
  m_strText = lpszString ? lpszString : u"";
}

void CTKReportInplaceEdit::ShowConstraint(CTKReportRecordItemConstraint* pConstraint) {
  if (!pConstraint) return;
  // Taken first, because SetWindowText overwrites m_strText. The control hears of the choice only
  // when it differs from the old text by more than case.
  const CString previous = m_strText;
  m_pSelectedConstraint = pConstraint;
  if (pControl && pControl->GetPaintManager()) SetFont(pControl->GetPaintManager()->GetTextFont());
  SetWindowText(pConstraint->m_strConstraint);
  SetSel(0, -1);
  if (previous.CompareNoCase(pConstraint->m_strConstraint) != 0 && pControl)
    pControl->OnConstraintSelecting(pRow, pColumn, pItem, pConstraint);
}

// Moves through the constraints by key; FALSE leaves the key to the edit box. Page Down takes the
// last and Page Up the first. With three choices and the second shown, Down goes from 1 to 2 and
// Up to 0; a further Down at 2 is clamped and stays. Text that matches no choice leads to the
// first.
BOOL CTKReportInplaceEdit::SelectConstraintByKey(UINT nChar) {
  CTKReportRecordItemEditOptions* options = EditOptions();
  if (!options || !options->m_bConstraintEdit) return FALSE;
  CTKReportRecordItemConstraints* constraints = options->GetConstraints();
  const int count = constraints->GetCount();
  if (count < 2) return FALSE;
  CTKReportRecordItemConstraint* chosen = nullptr;
  if (nChar == VK_NEXT) {
    chosen = constraints->GetAt(count - 1);
  } else if (nChar == VK_PRIOR) {
    chosen = constraints->GetAt(0);
  } else {
    CString text;
    GetWindowText(text);
    int found = -1;
    for (int i = 0; i < count && found < 0; ++i)
      if (constraints->GetAt(i)->m_strConstraint.CompareNoCase(text) == 0) found = i;
    if (found < 0) {
      chosen = constraints->GetAt(0);
    } else {
      const int next = found + (nChar == VK_DOWN ? 1 : -1);
      chosen = constraints->GetAt(std::clamp(next, 0, count - 1));
    }
  }
  ShowConstraint(chosen);
  return TRUE;
}

void CTKReportInplaceEdit::SelectConstraintByChar(UINT nChar) {
  CTKReportRecordItemEditOptions* options = EditOptions();
  if (!options) return;
  CTKReportRecordItemConstraints* constraints = options->GetConstraints();
  const int count = constraints->GetCount();
  if (count == 0) return;
  // The search starts after the current choice and wraps round, so repeating a letter cycles. With
  // Red, Rose, Blue and Red current, start is 1 and "r" finds Rose; again, start is 2, Blue fails
  // and Red is found.
  int start = 0;
  if (m_pSelectedConstraint) {
    for (int i = 0; i < count; ++i)
      if (constraints->GetAt(i) == m_pSelectedConstraint) start = i + 1;
  } else {
    CString text;
    GetWindowText(text);
    for (int i = 0; i < count; ++i)
      if (constraints->GetAt(i)->m_strConstraint == text) {
        start = i + 1;
        break;
      }
  }
  CString typed(static_cast<WCHAR>(nChar));
  for (int n = 0; n < count; ++n) {
    CTKReportRecordItemConstraint* candidate = constraints->GetAt((start + n) % count);
    if (candidate->m_strConstraint.Left(1).CompareNoCase(typed) == 0) {
      ShowConstraint(candidate);
      return;
    }
  }
}

void CTKReportInplaceEdit::OnEditChange() {
  if (m_bSetWindowText || !pItem) return;
  CString typed;
  GetWindowText(typed);
  if (typed == m_strText) return;
  // The span the user changed: from the first difference to where the
  // common ending begins.
  const int oldLength = m_strText.GetLength();
  const int newLength = typed.GetLength();
  int first = 0;
  while (first < oldLength && first < newLength && m_strText[first] == typed[first]) ++first;
  int tail = 0;
  // Bounding the tail by what follows the common start keeps the two from overlapping. From "abcd"
  // to "abXd", first is 2 and tail 1, so a rejection selects 2 to 3, the "c". From "aa" to "aaa",
  // first is 2 and tail must stay 0.
  while (tail < oldLength - first && tail < newLength - first &&
         m_strText[oldLength - 1 - tail] == typed[newLength - 1 - tail])
    ++tail;
  CString offered = typed;
  if (pItem->OnValidateEdit(this, offered)) {
    if (offered == typed) {
      m_strText = typed;
    } else {
      SetWindowText(offered);
      // Setting the text loses the caret, so it is put where the item's version departs from the
      // typed one: for "12" turned into "12.00" it lands at 2, ready for the next digit.
      int caret = 0;
      while (caret < offered.GetLength() && caret < typed.GetLength() && offered[caret] == typed[caret]) ++caret;
      SetSel(caret, caret);
    }
    return;
  }
  // Rejected: the accepted text comes back and the changed span is shown.
  const CString accepted = m_strText;
  SetWindowText(accepted);
  SetSel(first, oldLength - tail);
  ::MessageBeep(MB_ICONEXCLAMATION);
}

void CTKReportInplaceEdit::EndEditing() {
  if (pControl) pControl->CommitEdit();
}

BOOL CTKReportInplaceEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND) {
    switch (HIWORD(wParam)) {
      case EN_CHANGE:
        OnEditChange();
        return TRUE;
      case EN_KILLFOCUS:
        if (pItem) {
          CTKReportRecordItem* item = pItem;
          // Applying may hide the box and drop its own reference, so this one keeps the item alive
          // until the call returns.
          const CTKRefPtr holdItem(item);
          item->OnEditApply(this);
          HideWindow();
        }
        return TRUE;
      default:
        break;
    }
  }
  return CEdit::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CTKReportInplaceEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const UINT nChar = static_cast<UINT>(wParam);
  switch (message) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_GETDLGCODE:
      // Inside a dialog, Tab, Enter, Escape and the arrows would otherwise be taken for navigation
      // and not reach the cases below.
      return DLGC_WANTALLKEYS | CEdit::WindowProc(message, wParam, lParam);
    case WM_KEYDOWN: {
      if (!pControl) break;
      if (nChar == VK_TAB) {
        // Held locally: moving the focus raises EN_KILLFOCUS, whose HideWindow clears pControl
        // before the next line runs.
        CTKReportControl* control = pControl;
        control->SetFocus();
        control->SendMessage(WM_CHAR, VK_TAB, 0);
        return 0;
      }
      if (nChar == VK_ESCAPE) {
        // Escape works in two steps. The key press puts the starting text back, and the WM_CHAR
        // that follows ends the edit, so what is committed is the old text.
        SetWindowText(m_strText_prev);
        m_pSelectedConstraint = nullptr;
        if (CTKReportRecordItemEditOptions* options = EditOptions(); options && options->m_bConstraintEdit && pItem)
          m_pSelectedConstraint = options->FindConstraintByCaption(m_strText_prev);
        return 0;
      }
      // In a box where Enter starts a new line, Ctrl+Enter ends the edit instead.
      if (nChar == VK_RETURN && (GetStyle() & ES_WANTRETURN) && ::GetKeyState(VK_CONTROL) < 0) {
        EndEditing();
        return 0;
      }
      if ((nChar == VK_PRIOR || nChar == VK_NEXT || nChar == VK_UP || nChar == VK_DOWN) && SelectConstraintByKey(nChar))
        return 0;
      if (nChar == VK_F5) {
        // Also held locally, since leaving the edit can clear pControl before the recalculation.
        CTKReportControl* control = pControl;
        control->EditItem(nullptr);
        control->RecalculateFormulas(FALSE);
        return 0;
      }
      break;
    }
    case WM_SYSKEYDOWN:
      if ((nChar == VK_UP || nChar == VK_DOWN) && pControl && pControl->GetInplaceButtons() &&
          pControl->GetInplaceButtons()->GetSize() > 0) {
        CTKReportInplaceButton* button = pControl->GetInplaceButtons()->GetAt(0);
        // Alt with Up or Down acts as a press of the first button, but only if that button serves
        // the item being edited.
        if (button && button->pItem == pItem && pItem) {
          pItem->OnInplaceButtonDown(button);
          return 0;
        }
      }
      break;
    case WM_CHAR: {
      if (!pControl) break;
      if (nChar == VK_TAB) return 0;
      if (nChar == VK_ESCAPE) {
        EndEditing();
        return 0;
      }
      if (nChar == VK_RETURN) {
        if (GetStyle() & ES_WANTRETURN) break;
        EndEditing();
        return 0;
      }
      if (nChar == 1) {  // Ctrl+A
        SetSel(0, -1);
        return 0;
      }
      CTKReportRecordItemEditOptions* options = EditOptions();
      if (options && options->m_bConstraintEdit) {
        // With constraint editing no character reaches the box: printable ones pick a choice by
        // its first letter, and control characters such as Backspace are swallowed.
        if (nChar >= 32) SelectConstraintByChar(nChar);
        return 0;
      }
      break;
    }
    case WM_LBUTTONDBLCLK:
      if (pControl && pRow) {
        // The row works in the grid's client coordinates, so the point is mapped from the box
        // first.
        CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        ::MapWindowPoints(m_hWnd, pControl->m_hWnd, &point, 1);
        pRow->OnDblClick(point);
        return 0;
      }
      break;
    default:
      break;
  }
  return CEdit::WindowProc(message, wParam, lParam);
}
