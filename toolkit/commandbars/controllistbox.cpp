/*
 * Embeds a list box window in a command bar and keeps the control and its window in step. The
 * window starts as a pop-up and is replaced by a child window when it is first attached to a bar,
 * so a pointer or handle to it goes stale across SetRect, SetParent and SetMultipleSel. Mouse
 * messages run from the window to the control, which adjusts the selection and tells the site;
 * keys run from the control into the window. The site may remove the control during such a call,
 * which is why references are held and deletion of the window can be delayed.
 */
#include "toolkit/commandbars/controllistbox.h"

#include <algorithm>
#include <vector>

#include "platform/base/exceptions.h"
#include "platform/controls/commctrl.h"
#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbarsinternal.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/common/refptr.h"

IMPLEMENT_SERIAL(CTKControlListBox, CTKControl, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

namespace {

// Without WS_VISIBLE, the list stays hidden until SetRect shows it.
constexpr DWORD kListStyle = WS_POPUP | WS_VSCROLL | WS_CLIPCHILDREN | LBS_NOTIFY;

// The window of a control, or none.
HWND ListHwnd(const CTKControlListBoxCtrl* pList) { return pList ? pList->GetSafeHwnd() : nullptr; }

}  // namespace

// ---- the list window ----

CTKControlListBoxCtrl::~CTKControlListBoxCtrl() {
  // The window goes while the object is still of this class, so its last messages still reach this
  // WindowProc.
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CTKControlListBoxCtrl::CreateList(DWORD dwStyle, CWnd* pParentWnd) {
  pv::controls::RegisterStandardControls();
  return CreateEx(0, WC_LISTBOX, u"", dwStyle, CRect(0, 0, 0, 0), pParentWnd, 0);
}

void CTKControlListBoxCtrl::Discard() {
  // Cleared first: messages sent while the window is hidden or destroyed must not reach a control
  // that may itself be in its destructor.
  m_pControl = nullptr;
  if (m_nMessageDepth == 0) {
    delete this;
    return;
  }
  m_bDiscarded = TRUE;
  if (GetSafeHwnd()) ::ShowWindow(m_hWnd, SW_HIDE);
}

// The depth counts nested messages. If a button release at depth 1 runs a handler that discards
// the list, hiding the window goes to depth 2 and back to 1 without deleting; the release's own
// return reaches 0 and deletes.
LRESULT CTKControlListBoxCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  ++m_nMessageDepth;
  const LRESULT lResult = HandleMessage(message, wParam, lParam);
  if (--m_nMessageDepth == 0 && m_bDiscarded) {
    // Once: the window's last messages come through here again.
    m_bDiscarded = FALSE;
    delete this;
  }
  // The result is a local because the object may be gone here; no member may be touched after the
  // delete.
  return lResult;
}

LRESULT CTKControlListBoxCtrl::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The list follows the mouse; a press neither selects nor takes focus.
      return 0;
    case WM_LBUTTONUP:
      if (m_pControl) m_pControl->OnExecute();
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      return 0;
    // Reports the background as erased, so it is not painted ahead of the items, which would
    // flicker.
    case WM_ERASEBKGND:
      return TRUE;
    case WM_VSCROLL:
      OnVScroll(wParam, lParam);
      return 0;
    default:
      return CListBox::WindowProc(message, wParam, lParam);
  }
}

void CTKControlListBoxCtrl::OnMouseMove(UINT nFlags, CPoint point) {
  CTKControlListBox* pControl = m_pControl;
  if (!pControl) return;
  // The site hears of the change and may remove the control meanwhile.
  const CTKRefPtr<CTKControl> hold(pControl);
  BOOL bOutside = TRUE;
  const int nItem = static_cast<int>(ItemFromPoint(point, bOutside));
  if (!bOutside) {
    // SetCurSel works on a single-selection list and SetSel on a multiple-selection one; calling
    // both spares a test of the mode.
    SetCurSel(nItem);
    SetSel(nItem, TRUE);
    pControl->UpdateSelection();
  }
  // Read only after UpdateSelection, since the site may have taken the control off its bar or had
  // the list replaced.
  CTKCommandBar* pBar = pControl->GetParent();
  if (!pBar || !pBar->GetSafeHwnd() || !GetSafeHwnd()) return;
  CPoint ptBar(point);
  ::MapWindowPoints(m_hWnd, pBar->GetSafeHwnd(), &ptBar, 1);
  // The list covers its part of the bar, so the bar gets the move passed on, in its own client
  // coordinates.
  pBar->OnMouseMove(nFlags, ptBar);
}

void CTKControlListBoxCtrl::OnVScroll(WPARAM wParam, LPARAM lParam) {
  // One redraw after the scroll, not one per step.
  SendMessage(WM_SETREDRAW, FALSE);
  CListBox::WindowProc(WM_VSCROLL, wParam, lParam);
  // Invalidation covers only the client area; the frame change at the end repaints the scroll bar
  // as well.
  SendMessage(WM_SETREDRAW, TRUE);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::UpdateWindow(m_hWnd);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// ---- the control ----

CTKControlListBox::CTKControlListBox() {
  m_nWidth = kDefaultWidth;
  m_pListBox = new CTKControlListBoxCtrl(this);
  // The window exists before there is a bar, so the list can be filled early; AttachToBar carries
  // the items over.
  m_pListBox->CreateList(kListStyle);
}

CTKControlListBox::~CTKControlListBox() {
  Unlock();
  // The last reference may be dropped inside one of the window's own messages, as at the end of
  // OnMouseMove, so the window is discarded rather than deleted directly.
  if (m_pListBox) m_pListBox->Discard();
}

void CTKControlListBox::Unlock() { m_suspend.End(); }

void CTKControlListBox::SetMultipleSel(BOOL bMultipleSel) {
  m_bMultipleSel = bMultipleSel ? TRUE : FALSE;
  // A list's selection mode is fixed when it is created. The new window is a pop-up again, even if
  // the old one was a child, and the next SetRect attaches it although the rectangle has not
  // changed.
  if (m_pListBox) m_pListBox->Discard();
  m_pListBox = new CTKControlListBoxCtrl(this);
  m_pListBox->CreateList(kListStyle | (m_bMultipleSel ? LBS_MULTIPLESEL : 0));
}

void CTKControlListBox::SetLinesRange(int nMinLines, int nMaxLines) {
  // A range of 0 to 5 becomes 1 to 5, and 8 to 3 becomes 8 to 8.
  m_nMinLines = std::max(1, nMinLines);
  m_nMaxLines = std::max(m_nMinLines, nMaxLines);
}

void CTKControlListBox::SetWidth(int nWidth) { m_nWidth = nWidth; }

void CTKControlListBox::SetRect(CRect rcControl) {
  HWND hwndList = ListHwnd(m_pListBox);
  HWND hwndBar = m_pParent ? m_pParent->GetSafeHwnd() : nullptr;
  if (!hwndList) {
    m_rcControl = rcControl;
    return;
  }
  if (m_rcControl == rcControl && hwndBar && ::GetParent(hwndList) == hwndBar) return;
  m_rcControl = rcControl;
  // The window may be replaced here, so its handle is taken anew. A replacement starts hidden and
  // without a size, which the calls below put right.
  if (hwndBar) hwndList = AttachToBar(hwndBar);
  if (!hwndList) return;
  ::EnableWindow(hwndList, GetEnabled() != 0);
  ::MoveWindow(hwndList, rcControl.left, rcControl.top, rcControl.Width(), rcControl.Height(), FALSE);
  ::SetWindowPos(hwndList, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                     (IsVisible() ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void CTKControlListBox::SetParent(CTKCommandBar* pParent) {
  // A control leaving its bar was selected there: the lock it raised must
  // not outlive that, or hover stays off for every bar.
  if (pParent != m_pParent) Unlock();
  const BOOL bMoved = pParent != m_pParent;
  CTKControl::SetParent(pParent);
  HWND hwndList = ListHwnd(m_pListBox);
  if (!bMoved || !hwndList) return;
  // A bar whose window does not exist yet counts as no bar; SetRect attaches the list later.
  if (pParent && pParent->GetSafeHwnd()) {
    AttachToBar(pParent->GetSafeHwnd());
  } else {
    // No bar to show in: hidden and on its own, so that the window of the
    // bar it left cannot take it along.
    ::ShowWindow(hwndList, SW_HIDE);
    ::SetParent(hwndList, nullptr);
  }
}

HWND CTKControlListBox::AttachToBar(HWND hwndBar) {
  HWND hwndList = ListHwnd(m_pListBox);
  if (!hwndList || ::GetParent(hwndList) == hwndBar) return hwndList;
  const DWORD dwStyle = static_cast<DWORD>(::GetWindowLong(hwndList, GWL_STYLE));
  // A list that was a child once keeps WS_CHILD even after its parent was set to null, so a later
  // bar only needs a change of parent.
  if (dwStyle & WS_CHILD) {
    ::SetParent(hwndList, hwndBar);
    return hwndList;
  }
  // The window manager keeps a window a pop-up for life: a child window of
  // the bar takes the list's place, with its items and selection.
  CTKControlListBoxCtrl* pOld = m_pListBox;
  auto* pNew = new CTKControlListBoxCtrl(this);
  if (!pNew->CreateList((dwStyle & ~(WS_POPUP | WS_VISIBLE)) | WS_CHILD, CWnd::FromHandle(hwndBar))) {
    // The control keeps its old list with all items, and the caller carries on with that window.
    delete pNew;
    return hwndList;
  }
  if (HFONT hFont = reinterpret_cast<HFONT>(::SendMessage(hwndList, WM_GETFONT, 0, 0)))
    ::SendMessage(pNew->GetSafeHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
  for (int i = 0; i < pOld->GetCount(); ++i) {
    CString strItem;
    pOld->GetText(i, strItem);
    const int nItem = pNew->AddString(strItem);
    pNew->SetItemData(nItem, pOld->GetItemData(i));
    if (m_bMultipleSel && pOld->GetSel(i) > 0) pNew->SetSel(nItem, TRUE);
  }
  if (!m_bMultipleSel) pNew->SetCurSel(pOld->GetCurSel());
  // Set last, because SetCurSel scrolls the selected item into view and would move the top again.
  pNew->SetTopIndex(pOld->GetTopIndex());
  // Discard may delete the old list at once, so m_pListBox has to point to the new one before
  // that.
  m_pListBox = pNew;
  pOld->Discard();
  return pNew->GetSafeHwnd();
}

void CTKControlListBox::OnEnabledChanged() {
  if (HWND hwndList = ListHwnd(m_pListBox)) ::EnableWindow(hwndList, GetEnabled() != 0);
}

CSize CTKControlListBox::GetSize(CDC*) {
  HWND hwndList = ListHwnd(m_pListBox);
  if (!hwndList) return CSize(m_nWidth, 0);
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  // The font comes before the row height is read below, because the height depends on it.
  if (CFont* pFont = pPaintManager ? pPaintManager->GetIconFont() : nullptr)
    ::SendMessage(hwndList, WM_SETFONT, reinterpret_cast<WPARAM>(pFont->GetSafeHandle()), FALSE);
  // With the default range of 1 to 12, an empty list gets 1 row, 5 items get 5 and 40 items get
  // 12.
  const int nRows = std::min(std::max(m_pListBox->GetCount(), m_nMinLines), m_nMaxLines);
  // A stored line count may be anything: the height stays one a window
  // can have.
  const long long nHeight = static_cast<long long>(m_pListBox->GetItemHeight(0)) * nRows;
  // A minimum of 200,000,000 lines at 16 pixels gives 3,200,000,000, more than an int holds; the
  // 64-bit product is cut to 32767 before the cast.
  return CSize(m_nWidth, static_cast<int>(std::min<long long>(nHeight, kMaxHeight)));
}

void CTKControlListBox::OnCalcDynamicSize(DWORD) {
  if (HWND hwndList = ListHwnd(m_pListBox)) {
    const int nCount = m_pListBox->GetCount();
    if (!m_bMultipleSel) m_pListBox->SetCurSel(-1);
    else if (nCount > 0) ::SendMessage(hwndList, LB_SELITEMRANGEEX, static_cast<WPARAM>(nCount - 1), 0);
  }
  // Sent at every layout, even if nothing was selected before.
  NotifySite(kNotifySelCleared);
}

void CTKControlListBox::OnClick(BOOL bKeyboard, CPoint) {
  // A mouse click is the list window's.
  if (bKeyboard) OnExecute();
}

int CTKControlListBox::OnHookKeyDown(UINT nChar, LPARAM lParam) {
  // These three keys go back to the caller. Any other key is taken, even one that does nothing in
  // the list.
  if (nChar == VK_TAB || nChar == VK_RETURN || nChar == VK_ESCAPE) return kTKKeyRefused;
  HWND hwndList = ListHwnd(m_pListBox);
  if (!hwndList) return kTKKeyTaken;
  const CTKRefPtr<CTKControl> hold(this);
  // The list handles the key itself; comparing the index before and after keeps keys that moved
  // nothing from notifying the site.
  const int nBefore = m_pListBox->GetCurSel();
  ::SendMessage(hwndList, WM_KEYDOWN, nChar, lParam);
  if (m_pListBox && m_pListBox->GetCurSel() != nBefore) UpdateSelection();
  return kTKKeyTaken;
}

BOOL CTKControlListBox::SetSelected(int nSelected) {
  // The base's handling may run a handler that removes the control.
  const CTKRefPtr<CTKControl> hold(this);
  const BOOL bChanged = CTKControl::SetSelected(nSelected);
  // The state after the base call decides, not the argument, because a handler may have changed
  // it. IsHeld keeps a repeated selection from suspending twice.
  if (m_nSelected && !m_suspend.IsHeld() && m_pParent) {
    m_suspend = GetMouseManager()->Suspend();
  } else if (!m_nSelected) {
    Unlock();
  }
  return bChanged;
}

// LB_SELITEMRANGEEX deselects when its first index is not below its last. With 5 items and item 2
// current, (4, 3) clears items 4 and 3, then (0, 2) selects 0 to 2. For item 0 the pair (0, 0)
// would deselect, hence SetSel there.
void CTKControlListBox::UpdateSelection() {
  HWND hwndList = ListHwnd(m_pListBox);
  if (hwndList && m_bMultipleSel && m_pListBox->GetCount() > 0) {
    const int nCount = m_pListBox->GetCount();
    const int nCurrent = m_pListBox->GetCurSel();
    if (nCurrent == -1) {
      ::SendMessage(hwndList, LB_SELITEMRANGEEX, static_cast<WPARAM>(nCount - 1), 0);
    } else {
      if (nCurrent + 1 <= nCount - 1)
        ::SendMessage(hwndList, LB_SELITEMRANGEEX, static_cast<WPARAM>(nCount - 1), nCurrent + 1);
      if (nCurrent == 0) m_pListBox->SetSel(0, TRUE);
      else ::SendMessage(hwndList, LB_SELITEMRANGEEX, 0, nCurrent);
    }
  }
  // Comes last because the site may remove the control in response; callers that go on afterwards
  // hold a reference.
  NotifySite(kNotifySelChanged);
}

void CTKControlListBox::Copy(CTKControl* pSource, BOOL bRecursive) {
  CTKControl::Copy(pSource, bRecursive);
  auto* pList = dynamic_cast<CTKControlListBox*>(pSource);
  if (!pList) return;
  m_nWidth = pList->m_nWidth;
  SetMultipleSel(pList->m_bMultipleSel);
  m_nMaxLines = pList->m_nMaxLines;
  m_nMinLines = pList->m_nMinLines;
  if (!m_pListBox || !pList->m_pListBox) return;
  m_pListBox->ResetContent();
  // Only the texts are copied; item data and selection are not, unlike in AttachToBar.
  for (int i = 0; i < pList->m_pListBox->GetCount(); ++i) {
    CString strItem;
    pList->m_pListBox->GetText(i, strItem);
    m_pListBox->AddString(strItem);
  }
}

CTKControl* CTKControlListBox::Clone(BOOL bRecursive) {
  auto* pClone = new CTKControlListBox();
  pClone->Copy(this, bRecursive);
  return pClone;
}

void CTKControlListBox::DoPropExchange(CTKPropExchange* pPX) {
  CTKControl::DoPropExchange(pPX);
  int nWidth = m_nWidth;
  BOOL bMultipleSel = m_bMultipleSel;
  int nMaxLines = m_nMaxLines;
  int nMinLines = m_nMinLines;
  PropExchangeIntDefault(pPX, u"Width", &nWidth, kDefaultWidth);
  // The key's spelling is part of the stored format: under another name, values stored earlier
  // would not be found.
  PropExchangeBoolDefault(pPX, u"MultiplSel", &bMultipleSel, FALSE);
  PropExchangeIntDefault(pPX, u"ListBoxLinesMax", &nMaxLines, kDefaultMaxLines);
  PropExchangeIntDefault(pPX, u"ListBoxLinesMin", &nMinLines, kDefaultMinLines);

  CTKPropExchangeSection section(pPX->GetSection(u"Items"));
  if (pPX->IsStoring()) {
    const int nCount = m_pListBox ? m_pListBox->GetCount() : 0;
    if (section.GetExchange()) {
      section->WriteCount(static_cast<DWORD>(nCount));
      for (int i = 0; i < nCount; ++i) {
        CString strKey, strItem;
        strKey.Format(u"Item%i", i);
        m_pListBox->GetText(i, strItem);
        PropExchangeString(section, strKey, &strItem);
      }
    }
    return;
  }

  // Everything read and checked before the control changes.
  if (nWidth < 0 || nMinLines < 1 || nMaxLines < nMinLines) AfxThrowArchiveException(CArchiveException::badIndex);
  std::vector<CString> items;
  if (section.GetExchange()) {
    const DWORD nCount = section->ReadCount();
    // The count is only a claim: the items end at the first one missing.
    for (DWORD i = 0; i < nCount; ++i) {
      CString strKey, strItem;
      strKey.Format(u"Item%i", static_cast<int>(i));
      // A count of 1000 with only Item0 to Item2 present gives three items.
      if (!PropExchangeString(section, strKey, &strItem)) break;
      items.push_back(strItem);
    }
  }
  m_nWidth = nWidth;
  m_nMaxLines = nMaxLines;
  m_nMinLines = nMinLines;
  // Makes a new, empty window even if the mode stays the same, so the items read do not add to
  // earlier ones.
  SetMultipleSel(bMultipleSel);
  if (!m_pListBox) return;
  for (const CString& strItem : items) m_pListBox->AddString(strItem);
}
