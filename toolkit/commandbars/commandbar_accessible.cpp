// The bar's accessible answers: the bar is a menu bar, a menu or a tool
// bar, and its controls are its children, each a menu item.
#include "platform/shell/oleacc.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/control.h"

// Answers accessibility clients for a command bar, with the bar itself as CHILDID_SELF and its
// controls as children numbered from 1. A request for the window's object arrives in OnGetObject,
// which hands out the IAccessible of the bar or of one control. Later calls carry a child number
// that GetChildIndex reads and GetControl turns into a control by position. Nothing is cached
// between calls, so a child number means whatever control stands at that position at the time.
BEGIN_INTERFACE_MAP(CTKCommandBar, CWnd)
INTERFACE_PART(CTKCommandBar, IID_IAccessible, Accessible)
END_INTERFACE_MAP()

namespace {

// The object ids that can name a control by its command id.
constexpr LONG kFirstControlObjectId = 1;
// OBJID_CLIENT and OBJID_MENU are negative as a LONG, so they can't fall into this range of
// command ids.
constexpr LONG kLastControlObjectId = 0xFFFFFE;

// Every child can take the focus and be selected; the hot one is.
constexpr LONG kChildStates = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
constexpr LONG kHotChildStates = STATE_SYSTEM_FOCUSED | STATE_SYSTEM_SELECTED | STATE_SYSTEM_HOTTRACKED;

// GetIDispatch(TRUE) adds a reference that the caller must release. A null target or one without a
// dispatch leaves null in the result and gives E_FAIL.
HRESULT PutDispatch(CCmdTarget* pTarget, IDispatch** ppDispatch) {
  *ppDispatch = pTarget ? pTarget->GetIDispatch(TRUE) : nullptr;
  return *ppDispatch ? S_OK : E_FAIL;
}

}  // namespace

HRESULT CTKCommandBar::GetAccessibleParent(IDispatch** ppParent) {
  if (!ppParent) return E_POINTER;
  *ppParent = nullptr;
  // A menu belongs to the control that opened it.
  if (IsPopupBar())
    if (CTKControl* pOpener = GetControlPopup()) return PutDispatch(pOpener, ppParent);
  return GetWindowAsAccessibleParent(GetSafeHwnd(), ppParent);
}

HRESULT CTKCommandBar::GetAccessibleChildCount(LONG* pCount) {
  if (!pCount) return E_POINTER;
  *pCount = GetControlCount();
  return S_OK;
}

HRESULT CTKCommandBar::GetAccessibleChild(VARIANT varChild, IDispatch** ppChild) {
  if (!ppChild) return E_POINTER;
  *ppChild = nullptr;
  // Child numbers start at 1 and control indexes at 0: child 3 is GetControl(2).
  CTKControl* pControl = GetControl(GetChildIndex(&varChild) - 1);
  if (!pControl) return E_INVALIDARG;
  return PutDispatch(pControl, ppChild);
}

HRESULT CTKCommandBar::GetAccessibleName(VARIANT varChild, BSTR* pName) {
  if (!pName) return E_POINTER;
  *pName = nullptr;
  const LONG nChild = GetChildIndex(&varChild);
  CString strName;
  if (nChild == CHILDID_SELF) {
    strName = GetTitle();
  } else {
    CTKControl* pControl = GetControl(nChild - 1);
    if (!pControl) return E_INVALIDARG;
    strName = CTKBarPaintManager::StripMnemonics(pControl->GetCaption());
    const CString strShortcut = pControl->GetShortcutText();
    // The shortcut follows a tab, as in menu text: a caption "&Copy" with the shortcut "Ctrl+C"
    // reads as "Copy", a tab, "Ctrl+C".
    if (!strShortcut.IsEmpty()) strName += u"\t" + strShortcut;
  }
  *pName = ::SysAllocString(strName.GetString());
  return S_OK;
}

HRESULT CTKCommandBar::GetAccessibleRole(VARIANT varChild, VARIANT* pRole) {
  if (!pRole) return E_POINTER;
  ::VariantInit(pRole);
  const LONG nChild = GetChildIndex(&varChild);
  LONG nRole = ROLE_SYSTEM_MENUITEM;
  if (nChild == CHILDID_SELF) {
    nRole = m_barType == TKBarType::MenuBar ? ROLE_SYSTEM_MENUBAR
            : m_barType == TKBarType::Popup ? ROLE_SYSTEM_MENUPOPUP
                                            : ROLE_SYSTEM_TOOLBAR;
  } else if (!GetControl(nChild - 1)) {
    return E_INVALIDARG;
  }
  pRole->vt = VT_I4;
  pRole->lVal = nRole;
  return S_OK;
}

HRESULT CTKCommandBar::GetAccessibleState(VARIANT varChild, VARIANT* pState) {
  if (!pState) return E_POINTER;
  ::VariantInit(pState);
  const LONG nChild = GetChildIndex(&varChild);
  // Visibility is the bar's own, and a child starts from the same value.
  LONG nState = IsVisible() ? STATE_SYSTEM_NORMAL : STATE_SYSTEM_INVISIBLE;
  if (nChild != CHILDID_SELF) {
    if (!GetControl(nChild - 1)) return E_INVALIDARG;
    nState |= kChildStates;
    // m_nSelected is an index from 0, so with 2 selected child 3 is hot. With -1 the sum is 0,
    // which is CHILDID_SELF and never gets here.
    if (nChild == m_nSelected + 1) nState |= kHotChildStates;
  }
  pState->vt = VT_I4;
  pState->lVal = nState;
  return S_OK;
}

HRESULT CTKCommandBar::AccessibleLocation(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight, VARIANT varChild) {
  // Any result but S_OK, success codes included, goes back to the client as it is.
  if (HRESULT hr = BeginWindowLocation(GetSafeHwnd(), pLeft, pTop, pWidth, pHeight); hr != S_OK) return hr;
  const LONG nChild = GetChildIndex(&varChild);
  CRect rc;
  if (nChild == CHILDID_SELF) {
    GetWindowRect(&rc);
  } else {
    CTKControl* pControl = GetControl(nChild - 1);
    if (!pControl) return E_INVALIDARG;
    // Controls lie in client coordinates.
    rc = pControl->GetRect();
    ClientToScreen(&rc);
  }
  return SetAccessibleLocation(rc, pLeft, pTop, pWidth, pHeight);
}

HRESULT CTKCommandBar::AccessibleHitTest(LONG x, LONG y, VARIANT* pChild) {
  CPoint point;
  if (HRESULT hr = BeginWindowHitTest(GetSafeHwnd(), x, y, pChild, &point); hr != S_OK) return hr;
  if (CTKControl* pControl = HitTestControl(point)) {
    // The reference taken here passes to the client inside the variant. A control without a
    // dispatch falls through, and the bar itself is reported as hit.
    IDispatch* pDispatch = pControl->GetIDispatch(TRUE);
    if (pDispatch) {
      pChild->vt = VT_DISPATCH;
      pChild->pdispVal = pDispatch;
      return S_OK;
    }
  }
  pChild->vt = VT_I4;
  pChild->lVal = CHILDID_SELF;
  return S_OK;
}

LRESULT CTKCommandBar::OnGetObject(WPARAM wParam, LPARAM lParam) {
  // The cast keeps the low 32 bits, so a negative object id compares correctly however lParam was
  // widened.
  const LONG nObjectId = static_cast<LONG>(lParam);
  CCmdTarget* pObject = nullptr;
  if (nObjectId >= kFirstControlObjectId && nObjectId <= kLastControlObjectId) {
    // Here a control is found by command id, not by child number. When several controls share an
    // id, the first one on the bar answers.
    for (int i = 0; i < GetControlCount() && !pObject; ++i)
      if (CTKControl* pControl = GetControl(i); pControl->GetID() == nObjectId) pObject = pControl;
  } else if (nObjectId == OBJID_CLIENT || nObjectId == OBJID_MENU) {
    pObject = this;
  }
  // Other object ids, and command ids that no control on the bar has, are left to the default
  // handling.
  if (!pObject) return Default();
  IUnknown* pAccessible = pObject->GetInterface(&IID_IAccessible);
  if (!pAccessible) return static_cast<LRESULT>(E_FAIL);
  return GetLresultFromObject(IID_IAccessible, wParam, pAccessible);
}
