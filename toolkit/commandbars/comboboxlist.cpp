// The drop-downs of combo boxes: the family's list operations and key
// hook, and the standard list whose popup window is a LISTBOX.
#include <algorithm>
#include <vector>

#include "platform/base/exceptions.h"
#include "platform/controls/commctrl.h"
#include "platform/framework/afxdlg.h"
#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsinternal.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/common/refptr.h"

// Gives a combo box its drop-down: a base popup bar that turns hooked keys into selection moves,
// and a derived bar whose own window is a LISTBOX holding the items. A shown bar keeps the combo
// in m_pOwner; keys pass from OnHookKeyDown through ProcessKey to ApplyKey, and when the selection
// has moved the combo is told through OnSelChanged. The list's Popup must set the owner before
// tracking starts, because SetTrackingMode synchronises the list with the owner's text and
// notifies the site through it. Ending the list's tracking clears the owner but only hides the
// window, since the items live there. Calls into the owner or the site can run foreign code, so
// references are held and state is tested again afterwards.
IMPLEMENT_SERIAL(CTKControlComboBoxPopupBar, CTKPopupBar, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKControlComboBoxList, CTKControlComboBoxPopupBar, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

namespace {

// The schemas that added the list's keys.
constexpr int kSchemaListIconId = 23;
// Both schema constants are compared with ">", so each names the last schema without its key:
// "ListIconId" is exchanged from 24 on and "ItemData%i" from 37 on.
constexpr int kSchemaItemData = 36;
// More items than this in one stored list are refused.
constexpr DWORD kMaxStoredItems = 100000;
// The owner-drawn list styles.
constexpr DWORD kOwnerDrawStyles = LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE;
// The look's colour of a combo list's outer frame.
constexpr int kListFrameColor = 43;
constexpr int kColorWindow = COLOR_WINDOW;

// GetKeyState sets the high bit of its SHORT while the key is down, which makes the value
// negative; the toggle bit at the bottom does not disturb the test.
bool IsKeyDown(int vk) { return ::GetKeyState(vk) < 0; }

}  // namespace

// ---- the family ----

CTKControlComboBoxPopupBar::CTKControlComboBoxPopupBar() {
  // The lock the combo holds while it has the input is not this bar's.
  m_bMouseLockExempt = TRUE;
  // The edit's caret stays visible while the drop-down tracks.
  m_bHideCaret = FALSE;
}

CTKControlComboBoxPopupBar::~CTKControlComboBoxPopupBar() = default;

// These defaults let a popup that is no list stand in for one. With GetCurSel fixed at -1,
// ApplyKey sees no movement, so ProcessKey takes the key without calling OnSelChanged.
int CTKControlComboBoxPopupBar::GetCurSel() { return -1; }
int CTKControlComboBoxPopupBar::FindString(int, const CString&) { return -1; }
int CTKControlComboBoxPopupBar::FindStringExact(int, const CString&) { return -1; }
int CTKControlComboBoxPopupBar::SetTopIndex(int) { return -1; }
void CTKControlComboBoxPopupBar::SetCurSel(int) {}
void CTKControlComboBoxPopupBar::GetText(int, CString&) {}

// Decides whether a key belongs to the list or goes back to the owner. A taken key answers
// kTKKeyTaken even when the selection stayed put, such as Down on the last item, so nobody else
// acts on it.
int CTKControlComboBoxPopupBar::ProcessKey(CTKControlComboBox* pOwner, UINT nChar, LPARAM lParam) {
  if (!pOwner) return kTKKeyRefused;
  const bool bAlt = IsKeyDown(VK_MENU);
  if (pOwner->GetEditCtrl()) {
    // With an edit window the list may have only the four vertical movement keys, and those only
    // without Alt; letters, Home, End and the rest must reach the edit for typing and caret
    // movement.
    const bool bListKey = nChar == VK_PRIOR || nChar == VK_NEXT || nChar == VK_UP || nChar == VK_DOWN;
    if (bAlt || !bListKey) return kTKKeyRefused;
  } else {
    // Without an edit the list takes nearly everything, so that letters can select items. Alt+Up,
    // Alt+Down and plain F4 are left to the caller.
    if ((nChar == VK_UP || nChar == VK_DOWN) && bAlt) return kTKKeyRefused;
    if (nChar == VK_F4 && !bAlt) return kTKKeyRefused;
  }
  const CTKRefPtr<CTKControl> hold(pOwner);
  if (ApplyKey(pOwner, nChar, lParam)) {
    pOwner->OnSelChanged();
    // The edit is fetched again after OnSelChanged, as that call may have changed or destroyed it.
    // Selecting the whole text lets the next typed character replace the item just chosen.
    if (CTKControlComboBoxEditCtrl* pEdit = pOwner->GetEditCtrl(); pEdit && pEdit->GetSafeHwnd()) {
      pEdit->SetSel(0, -1);
      pEdit->SendMessage(EM_SCROLLCARET, 0, 0);
    }
  }
  return kTKKeyTaken;
}

BOOL CTKControlComboBoxPopupBar::ApplyKey(CTKControlComboBox*, UINT nChar, LPARAM lParam) {
  const int nBefore = GetCurSel();
  // The call names the base class on purpose: a virtual call would come back through OnHookKeyDown
  // and ProcessKey to this method without end.
  CTKPopupBar::OnHookKeyDown(nChar, lParam);
  return GetCurSel() != nBefore;
}

BOOL CTKControlComboBoxPopupBar::Popup(CTKControl* pControlPopup, BOOL bSelectFirst) {
  // The owner is set before the base shows the bar, so code that runs during the popup already
  // finds it; a popup that fails lets go of it again. A control that is no combo box leaves the
  // owner null, and keys then follow the plain popup bar's path.
  m_pOwner = dynamic_cast<CTKControlComboBox*>(pControlPopup);
  const BOOL bShown = CTKPopupBar::Popup(pControlPopup, bSelectFirst);
  if (!bShown) m_pOwner = nullptr;
  return bShown;
}

BOOL CTKControlComboBoxPopupBar::SetTrackingMode(TKTrackingMode mode, BOOL bSelectFirst, BOOL bKeyboard) {
  // A drop-down of its own kind tells the owner what it needs to.
  return CTKPopupBar::SetTrackingMode(mode, bSelectFirst, bKeyboard);
}

int CTKControlComboBoxPopupBar::OnHookKeyDown(UINT nChar, LPARAM lParam) {
  CTKControlComboBox* pOwner = m_pOwner;
  if (!pOwner) return CTKPopupBar::OnHookKeyDown(nChar, lParam);
  // The owner has the input: Escape is its own.
  if (nChar == VK_ESCAPE && pOwner->IsFocused()) return kTKKeyRefused;
  if (nChar == VK_ESCAPE) return CTKPopupBar::OnHookKeyDown(nChar, lParam);
  // Tab is turned away here because ProcessKey would take it for a combo without an edit, and the
  // key would never get past the list.
  if (nChar == VK_TAB) return kTKKeyRefused;
  return ProcessKey(pOwner, nChar, lParam);
}

// ---- the standard list ----

CTKControlComboBoxList::CTKControlComboBoxList() {
  // The preferred width is the list's (0: the control's), the style its
  // list box styles.
  m_nMRUWidth = 0;
  m_dwStyle = 0;
  m_barPosition = TKBarPosition::List;
  m_bCustomizable = FALSE;
}

CTKControlComboBoxList::~CTKControlComboBoxList() = default;

CTKControlComboBoxList* CTKControlComboBoxList::CreateComboBoxList(CTKCommandBars* pCommandBars) {
  auto* pList = new CTKControlComboBoxList();
  pList->SetCommandBars(pCommandBars);
  return pList;
}

// May be called repeatedly: an existing window is kept with its items. AddString, Popup, Copy and
// DoPropExchange rely on this to make the window only when it is first needed.
BOOL CTKControlComboBoxList::CreateListBox() {
  if (GetSafeHwnd()) return TRUE;
  pv::controls::RegisterStandardControls();
  // m_dwStyle carries list box styles next to the bar's own gripper flag; that flag is masked out
  // because the window would read the bit as a style of its own.
  const DWORD dwStyle = (m_dwStyle & ~kTKBarStyleShowGripper) | WS_VSCROLL | WS_CLIPCHILDREN | WS_POPUP;
  CWnd* pSite = (m_dwStyle & kOwnerDrawStyles) ? GetSite() : nullptr;
  // Owner-drawn items are drawn by this bar itself, so an owner-drawn list
  // needs no parent to answer for it; the site only owns it.
  if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_CLIENTEDGE, WC_LISTBOX, u"", dwStyle, CRect(0, 0, 0, 50), pSite, 0))
    return FALSE;
  // Rows are made to fit the list icon plus 4 pixels, so a 16-pixel icon gives rows of 20. Without
  // a positive icon id, or when the icon is not found, the LISTBOX keeps its own row height.
  if (CTKCommandBars* pCommandBars = GetCommandBars(); pCommandBars && m_nListIconId > 0)
    if (CTKImageManager* pImageManager = GetImageManager())
      if (CTKImageManagerIcon* pIcon = pImageManager->LookupIcon(static_cast<UINT>(m_nListIconId)))
        SendMessage(LB_SETITEMHEIGHT, 0, pIcon->GetHeight() + 4);
  return TRUE;
}

int CTKControlComboBoxList::GetCurSel() {
  // LB_ERR is -1 as well, so "no window" and "nothing selected" look the same to the caller.
  return GetSafeHwnd() ? static_cast<int>(SendMessage(LB_GETCURSEL, 0, 0)) : -1;
}

// Matches a prefix without regard to case. The search begins after nStartAfter and wraps round to
// the top; -1 searches the whole list from the first item.
int CTKControlComboBoxList::FindString(int nStartAfter, const CString& strText) {
  if (!GetSafeHwnd()) return -1;
  return static_cast<int>(SendMessage(LB_FINDSTRING, static_cast<WPARAM>(nStartAfter),
                                      reinterpret_cast<LPARAM>(strText.GetString())));
}

// Unlike FindString the whole item must match, still without regard to case: "Ari" finds "Arial"
// there but not here.
int CTKControlComboBoxList::FindStringExact(int nStartAfter, const CString& strText) {
  if (!GetSafeHwnd()) return -1;
  return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(nStartAfter),
                                      reinterpret_cast<LPARAM>(strText.GetString())));
}

int CTKControlComboBoxList::SetTopIndex(int nIndex) {
  return GetSafeHwnd() ? static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(nIndex), 0)) : -1;
}

void CTKControlComboBoxList::SetCurSel(int nIndex) {
  // An index of -1 clears the selection of a single-selection LISTBOX.
  if (GetSafeHwnd()) SendMessage(LB_SETCURSEL, static_cast<WPARAM>(nIndex), 0);
}

void CTKControlComboBoxList::GetText(int nIndex, CString& strText) {
  strText.Empty();
  if (!GetSafeHwnd()) return;
  const int nLength = static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(nIndex), 0));
  // LB_GETTEXTLEN gives LB_ERR (-1) for a bad index and 0 for an empty item; both leave the text
  // emptied above.
  if (nLength <= 0) return;
  // The length leaves out the terminator that LB_GETTEXT writes, so "Arial" with length 5 needs 6
  // characters.
  std::vector<char16_t> buffer(static_cast<size_t>(nLength) + 1, u'\0');
  SendMessage(LB_GETTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(buffer.data()));
  strText = CString(buffer.data());
}

int CTKControlComboBoxList::AddString(const CString& strText, DWORD_PTR dwData) {
  if (!CreateListBox()) return -1;
  const int nIndex = static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strText.GetString())));
  // The data goes to the index the list reports, which in a sorted list need not be the last one.
  // LB_ERR and LB_ERRSPACE are both negative, so a failed add touches no item.
  if (nIndex >= 0) SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwData));
  return nIndex;
}

int CTKControlComboBoxList::GetCount() const {
  return GetSafeHwnd() ? static_cast<int>(::SendMessage(m_hWnd, LB_GETCOUNT, 0, 0)) : 0;
}

void CTKControlComboBoxList::ResetContent() {
  if (GetSafeHwnd()) SendMessage(LB_RESETCONTENT, 0, 0);
}

int CTKControlComboBoxList::ProcessKey(CTKControlComboBox* pOwner, UINT nChar, LPARAM lParam) {
  return CTKControlComboBoxPopupBar::ProcessKey(pOwner, nChar, lParam);
}

// Feeds the key straight to the LISTBOX's own handling, past this class's WindowProc, and compares
// the selection before and after. The window handle is kept in a local so that IsWindow can still
// be asked if the window goes away during the key.
BOOL CTKControlComboBoxList::ApplyKey(CTKControlComboBox* pOwner, UINT nChar, LPARAM lParam) {
  if (!GetSafeHwnd()) return FALSE;
  const HWND hwndList = m_hWnd;
  const int nBefore = GetCurSel();
  DefWindowProc(WM_KEYDOWN, nChar, lParam);
  if (!(pOwner && pOwner->GetEditCtrl()) && ::IsWindow(hwndList)) {
    // Without an edit typing selects by first letters: the key was taken
    // before it made its character, so the list makes it and takes it.
    MSG msg{hwndList, WM_KEYDOWN, nChar, lParam, 0, {}};
    ::TranslateMessage(&msg);
    // TranslateMessage posts the WM_CHAR to the queue. It is removed at once and given to the
    // list, so typing "b" moves to an item beginning with b; a key without a character, such as
    // Down, leaves nothing to fetch.
    MSG msgChar{};
    if (::PeekMessage(&msgChar, hwndList, WM_CHAR, WM_CHAR, PM_REMOVE))
      DefWindowProc(WM_CHAR, msgChar.wParam, msgChar.lParam);
  }
  // A window destroyed by the key counts as no movement, so ProcessKey does not report a selection
  // from a list that is gone.
  return ::IsWindow(hwndList) && GetCurSel() != nBefore;
}

void CTKControlComboBoxList::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if (m_pOwner) m_pOwner->DrawItem(lpDrawItemStruct);
}

void CTKControlComboBoxList::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  if (m_pOwner) m_pOwner->MeasureItem(lpMeasureItemStruct);
}

// Shows the list under the combo: the window is made if needed, the font set, the site told,
// tracking started, and only then the size worked out. FALSE comes back for a control that is no
// combo box, for a window that cannot be made and when a step on the way ends the popup.
BOOL CTKControlComboBoxList::Popup(CTKControl* pControlPopup, BOOL /*bSelectFirst*/) {
  const CTKRefPtr<CTKCommandBar> hold(this);
  const CTKRefPtr<CTKControl> holdControl(pControlPopup);
  auto* pOwner = dynamic_cast<CTKControlComboBox*>(pControlPopup);
  if (!pOwner || !CreateListBox()) return FALSE;
  // Must come before SetTrackingMode, which reads m_pOwner to match the list to the text and to
  // send kNotifyDropDown.
  m_pOwner = pOwner;
  m_pControlPopup = pControlPopup;
  if (CTKBarPaintManager* pPaintManager = GetPaintManager())
    if (CFont* pFont = pPaintManager->GetIconFont())
      SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont->GetSafeHandle()), FALSE);
  if (CWnd* pSite = GetSite(); pSite && pSite->GetSafeHwnd())
    ::SendMessage(pSite->GetSafeHwnd(), TK_CBM_POPUPSHOWING, 0, reinterpret_cast<LPARAM>(this));
  // The site's handler may have destroyed the window or given the list another owner; going on
  // would place a list that no longer belongs to this combo. The same test follows
  // SetTrackingMode, which also notifies the site.
  if (!GetSafeHwnd() || m_pOwner != pOwner) return FALSE;
  constexpr DWORD kRightToLeft = WS_EX_RIGHT | WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR;
  CTKCommandBars* pCommandBars = GetCommandBars();
  const CTKCommandBarsOptions* pOptions = pCommandBars ? pCommandBars->GetCommandBarsOptions() : nullptr;
  // ModifyStyleEx takes the styles to remove first and those to add second. Right-to-left is done
  // with text and scroll bar styles, and the mirrored layout is removed.
  if (pOptions && pOptions->bPopupsRightToLeft) ModifyStyleEx(WS_EX_LAYOUTRTL, kRightToLeft);
  else ModifyStyleEx(kRightToLeft, 0);
  if (!SetTrackingMode(TKTrackingMode::Tracking, FALSE, FALSE)) return FALSE;
  if (!GetSafeHwnd() || m_pOwner != pOwner) return FALSE;
  UpdateLocation();
  // At most the owner's rows, and never fewer than one.
  const int nItems = std::max(GetCount(), 1);
  // Counted after the notifications, so items added by their handlers are included. With 30 items,
  // a limit of 12 and rows of 16 pixels the list is 12 * 16 + 4 = 196 high; an empty list still
  // gets one row and is 20 high.
  const int nRows = std::max(1, std::min(pOwner->GetDropDownItemCount(), nItems));
  const int nItemHeight = std::max(1, static_cast<int>(SendMessage(LB_GETITEMHEIGHT, 0, 0)));
  const int nWidth = m_nMRUWidth > 0 ? m_nMRUWidth : pOwner->GetRect().Width();
  MoveToPoint(CSize(nWidth, nItemHeight * nRows + 4));
  EnableWindow(TRUE);
  return IsTrackingMode();
}

// Starting suspends the mouse manager, points the list at the owner's text and reports the
// drop-down. Stopping reports the close-up, ends the suspension, hides the window and then lets go
// of the owner. If the base refuses the change, none of this happens.
BOOL CTKControlComboBoxList::SetTrackingMode(TKTrackingMode mode, BOOL bSelectFirst, BOOL bKeyboard) {
  const CTKRefPtr<CTKCommandBar> hold(this);
  if (mode != TKTrackingMode::Off) {
    // The plain bar's tracking: the list keeps no controls to select.
    if (!CTKCommandBar::SetTrackingMode(mode, FALSE, bKeyboard)) return FALSE;
    m_suspend = GetMouseManager()->Suspend();
    if (CTKControlComboBox* pOwner = m_pOwner) {
      const CTKRefPtr<CTKControl> holdOwner(pOwner);
      // The list is matched to the text before the site hears of the drop-down, so a handler
      // reading the selection finds it in step with the edit.
      pOwner->SyncListToText();
      pOwner->NotifySite(CTKControlComboBox::kNotifyDropDown);
    }
    return TRUE;
  }
  // The list window stays: it holds the items. It only hides.
  if (!CTKCommandBar::SetTrackingMode(mode, bSelectFirst, bKeyboard)) return FALSE;
  CTKControlComboBox* pOwner = m_pOwner;
  const CTKRefPtr<CTKControl> holdOwner(pOwner);
  // Sent while m_pOwner is still set, so a handler can still ask the list for its combo box.
  if (pOwner) pOwner->NotifySite(CTKControlComboBox::kNotifyCloseUp);
  m_suspend.End();
  if (GetSafeHwnd()) ShowWindow(SW_HIDE);
  if (CTKCommandBar* pParentBar = GetParentCommandBar()) pParentBar->SetPopupedControl(-1);
  // Cleared last. From here on key handling falls back to the popup bar, and DrawItem and
  // MeasureItem do nothing until the next Popup.
  m_pOwner = nullptr;
  m_pControlPopup = nullptr;
  return TRUE;
}

int CTKControlComboBoxList::HandleHookedMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam,
                                                LRESULT& lResult) {
  // The list never takes the focus, so the wheel message is addressed to some other window. While
  // the list tracks, it scrolls the items whatever hWnd says, and the message ends here.
  if (nMessage == WM_MOUSEWHEEL && IsTrackingMode() && GetSafeHwnd()) {
    lResult = DefWindowProc(WM_MOUSEWHEEL, wParam, lParam);
    return kTKKeyTaken;
  }
  return CTKControlComboBoxPopupBar::HandleHookedMessage(hWnd, nMessage, wParam, lParam, lResult);
}

int CTKControlComboBoxList::OnHookKeyDown(UINT nChar, LPARAM lParam) {
  CTKControlComboBox* pOwner = m_pOwner;
  if (!pOwner) return CTKPopupBar::OnHookKeyDown(nChar, lParam);
  CTKControlComboBoxEditCtrl* pEdit = pOwner->GetEditCtrl();
  // During input composition Escape, Tab and Return belong to the composition. They skip this
  // block and reach ProcessKey, which refuses them because an edit exists.
  if (!(pEdit && pEdit->IsComposing())) {
    if (nChar == VK_ESCAPE) {
      // A combo that holds the input handles Escape itself; otherwise the list closes itself and
      // takes the key.
      if (pOwner->IsFocused()) return kTKKeyRefused;
      SetTrackingMode(TKTrackingMode::Off);
      return kTKKeyTaken;
    }
    if (nChar == VK_TAB) return kTKKeyRefused;
    if (nChar == VK_RETURN) {
      const CTKRefPtr<CTKControl> hold(pOwner);
      // Return runs the owner with the selection as it stands. The reference above keeps the combo
      // alive, since executing may close the list or remove the control.
      pOwner->OnExecute();
      return kTKKeyTaken;
    }
  }
  return ProcessKey(pOwner, nChar, lParam);
}

void CTKControlComboBoxList::OnMouseMove(UINT nFlags, CPoint point) {
  if (GetSafeHwnd() && IsTrackingMode()) {
    // The low word is the nearest item and the high word is nonzero when the point lies outside
    // the client area. Without the second test, a mouse beside the list would still select the
    // nearest row.
    const LRESULT lHit = SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
    const int nItem = LOWORD(lHit);
    const bool bOutside = HIWORD(lHit) != 0;
    // The hot row follows the mouse.
    if (!bOutside && nItem != GetCurSel()) SetCurSel(nItem);
  }
  CTKControlComboBoxPopupBar::OnMouseMove(nFlags, point);
}

// Messages without a case of their own go directly to the LISTBOX procedure, not to the popup
// bar's WindowProc, so the window goes on behaving as a list.
LRESULT CTKControlComboBoxList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      OnMouseMove(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The list follows the mouse; a press neither selects nor takes focus.
      return 0;
    case WM_LBUTTONUP:
      if (CTKControlComboBox* pOwner = m_pOwner) {
        const CTKRefPtr<CTKCommandBar> hold(this);
        const CTKRefPtr<CTKControl> holdOwner(pOwner);
        // Hovering moved the selection without telling the owner, so the change is reported first
        // and then executed; the other way round the owner would execute with its earlier text.
        pOwner->OnSelChanged();
        pOwner->OnExecute();
      }
      return 0;
    case WM_MOUSEACTIVATE:
      // Keeps the click from activating the popup, so the focus stays in the edit or wherever it
      // was.
      return MA_NOACTIVATE;
    case WM_PAINT:
      PaintList();
      return 0;
    case WM_NCPAINT: {
      // The default drawing comes first because it paints the scroll bar and the sunken edge;
      // PaintFrame then draws over that edge.
      const LRESULT lResult = DefWindowProc(message, wParam, lParam);
      PaintFrame();
      return lResult;
    }
    default:
      return DefWindowProc(message, wParam, lParam);
  }
}

void CTKControlComboBoxList::PaintList() {
  PAINTSTRUCT ps{};
  HDC hdc = ::BeginPaint(m_hWnd, &ps);
  CRect rcClient;
  GetClientRect(&rcClient);
  CDC* pWindowDC = CDC::FromHandle(hdc);
  CDC dcMem;
  CBitmap bitmap;
  // If the memory DC or its bitmap cannot be made, the items are drawn straight to the window:
  // same picture, without the buffer.
  const bool bBuffered = dcMem.CreateCompatibleDC(pWindowDC) &&
                         bitmap.CreateCompatibleBitmap(pWindowDC, std::max(1, rcClient.Width()),
                                                       std::max(1, rcClient.Height()));
  CDC* pDC = bBuffered ? &dcMem : pWindowDC;
  CBitmap* pOldBitmap = bBuffered ? dcMem.SelectObject(&bitmap) : nullptr;
  pDC->FillSolidRect(&rcClient, GetColorManager()->GetColor(kColorWindow));
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  CFont* pFont = pPaintManager ? pPaintManager->GetIconFont() : nullptr;
  CFont* pOldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
  const bool bOwnerDraw = (GetStyle() & kOwnerDrawStyles) != 0;
  const int nCount = GetCount();
  const int nSel = GetCurSel();
  const int nTop = static_cast<int>(SendMessage(LB_GETTOPINDEX, 0, 0));
  // Starts at the first visible row and stops at the first one below the client area, so the cost
  // follows the visible rows and not the length of the list.
  for (int i = std::max(nTop, 0); i < nCount; ++i) {
    RECT rcItem{};
    if (SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&rcItem)) == LB_ERR) break;
    if (rcItem.top >= rcClient.bottom) break;
    // Because this class handles WM_PAINT itself, the LISTBOX does not send its draw requests; the
    // structure is filled here and passed to the owner through DrawItem. An owner-drawn list
    // without an owner falls through to plain text.
    if (bOwnerDraw && m_pOwner) {
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_LISTBOX;
      dis.itemID = static_cast<UINT>(i);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = i == nSel ? ODS_SELECTED : 0;
      dis.hwndItem = m_hWnd;
      dis.hDC = pDC->GetSafeHdc();
      dis.rcItem = rcItem;
      dis.itemData = static_cast<ULONG_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
      DrawItem(&dis);
      continue;
    }
    CString strText;
    GetText(i, strText);
    if (i == nSel) pDC->FillSolidRect(&rcItem, ::GetSysColor(COLOR_HIGHLIGHT));
    pDC->SetTextColor(::GetSysColor(i == nSel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    pDC->SetBkMode(TRANSPARENT);
    CRect rcText(rcItem);
    rcText.left += 2;
    // DT_NOPREFIX shows an ampersand as it is, so "A&B" is not drawn as "AB" with an underline.
    pDC->DrawText(strText, &rcText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  if (pOldFont) pDC->SelectObject(pOldFont);
  if (bBuffered) {
    pWindowDC->BitBlt(0, 0, rcClient.Width(), rcClient.Height(), &dcMem, 0, 0, SRCCOPY);
    // The bitmap is declared after dcMem and so destroyed before it; GDI cannot delete a bitmap
    // that is still selected into a DC.
    dcMem.SelectObject(pOldBitmap);
  }
  ::EndPaint(m_hWnd, &ps);
}

void CTKControlComboBoxList::PaintFrame() {
  CWindowDC dc(this);
  CRect rc;
  GetWindowRect(&rc);
  // A window DC has its origin at the window's corner while GetWindowRect answers in screen
  // coordinates: (300,200)-(400,396) becomes (0,0)-(100,196).
  rc.OffsetRect(-rc.left, -rc.top);
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  const COLORREF clrFrame =
      pPaintManager ? pPaintManager->GetColor(kListFrameColor) : ::GetSysColor(COLOR_BTNSHADOW);
  const COLORREF clrWindow = GetColorManager()->GetColor(kColorWindow);
  dc.Draw3dRect(&rc, clrFrame, clrFrame);
  rc.DeflateRect(1, 1);
  dc.Draw3dRect(&rc, clrWindow, clrWindow);
}

// ---- stored form and copies ----

void CTKControlComboBoxList::DoPropExchange(CTKPropExchange* pPX) {
  CTKControlComboBoxPopupBar::DoPropExchange(pPX);
  int nListIconId = m_nListIconId;
  // An older schema has no such key, so the current icon id is kept rather than reset to -1.
  if (pPX->m_nSchema > kSchemaListIconId) PropExchangeIntDefault(pPX, u"ListIconId", &nListIconId, -1);
  const bool bItemData = pPX->m_nSchema > kSchemaItemData;
  CTKPropExchangeSection section(pPX->GetSection(u"Items"));
  if (pPX->IsStoring()) {
    if (!section.GetExchange()) return;
    const int nCount = GetCount();
    section->WriteCount(static_cast<DWORD>(nCount));
    for (int i = 0; i < nCount; ++i) {
      CString strKey, strItem;
      strKey.Format(u"Item%i", i);
      GetText(i, strItem);
      PropExchangeString(section, strKey, &strItem);
      if (bItemData) {
        int nData = static_cast<int>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        strKey.Format(u"ItemData%i", i);
        PropExchangeIntDefault(section, strKey, &nData, 0);
      }
    }
    return;
  }
  // Everything read and checked before the list changes.
  struct StoredItem {
    CString strText;
    int nData = 0;
  };
  std::vector<StoredItem> items;
  if (section.GetExchange()) {
    // The count is only a claim: the items end at the first one missing,
    // and no list takes more than the cap.
    const DWORD nCount = std::min(section->ReadCount(), kMaxStoredItems);
    for (DWORD i = 0; i < nCount; ++i) {
      StoredItem item;
      CString strKey;
      strKey.Format(u"Item%i", static_cast<int>(i));
      // A stored count of 5 with Item3 missing yields Item0 to Item2; what lies beyond the gap is
      // not looked for.
      if (!PropExchangeString(section, strKey, &item.strText)) break;
      if (bItemData) {
        strKey.Format(u"ItemData%i", static_cast<int>(i));
        PropExchangeIntDefault(section, strKey, &item.nData, 0);
      }
      items.push_back(item);
    }
  }
  m_nListIconId = nListIconId;
  if (items.empty() || !CreateListBox()) return;
  // The cast through UINT keeps a negative number from being sign-extended: -1 becomes 0xFFFFFFFF
  // where DWORD_PTR has 64 bits.
  for (const StoredItem& item : items) AddString(item.strText, static_cast<DWORD_PTR>(static_cast<UINT>(item.nData)));
}

void CTKControlComboBoxList::Copy(CTKCommandBar* pSource, BOOL bRecursive) {
  CTKControlComboBoxPopupBar::Copy(pSource, bRecursive);
  auto* pList = dynamic_cast<CTKControlComboBoxList*>(pSource);
  if (!pList) return;
  m_nListIconId = pList->m_nListIconId;
  // An empty source makes no window, so copying a list that was never filled stays cheap.
  if (pList->GetCount() == 0 || !CreateListBox()) return;
  for (int i = 0; i < pList->GetCount(); ++i) {
    CString strItem;
    pList->GetText(i, strItem);
    // The item data is copied as a bare value; if it holds a pointer, both lists then refer to the
    // same object.
    AddString(strItem, static_cast<DWORD_PTR>(pList->SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
  }
}

CTKPopupBar* CTKControlComboBoxList::Clone(BOOL bRecursive) {
  auto* pClone = new CTKControlComboBoxList();
  pClone->Copy(this, bRecursive);
  return pClone;
}
