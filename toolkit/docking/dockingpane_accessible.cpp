// What accessibility clients learn of a pane: a page tab named by its tab
// caption, described by its title, whose one child is the attached window;
// its default action switches to it.
#include "platform/framework/afxwnd.h"
#include "platform/shell/oleacc.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

// Answers IAccessible calls from the pane's live state and its tabbed container. Queries with an
// out parameter reject a null pointer and clear the value before looking further, so a refused
// call leaves nothing stale behind. Child index 0 is the pane and 1 the attached window, which has
// an accessible object of its own: here it yields only that object and its rectangle. Hit testing
// builds on the location query, and both actions end in Select().
BEGIN_INTERFACE_MAP(CTKDockingPane, CCmdTarget)
INTERFACE_PART(CTKDockingPane, IID_IAccessible, Accessible)
END_INTERFACE_MAP()

namespace {

constexpr LONG kWindowChild = 1;

// An empty text still gives a valid zero-length BSTR and S_OK; null comes back just when the
// allocation fails. The client frees the string.
HRESULT PutBstr(const CString& text, BSTR* pOut) {
  *pOut = ::SysAllocString(text.GetString());
  return *pOut ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT CTKDockingPane::GetAccessibleParent(IDispatch** ppParent) {
  if (!ppParent) return E_POINTER;
  *ppParent = nullptr;
  CTKDockingPaneTabbedContainer* pContainer = GetParentTabbedContainer();
  // A pane in no tabbed container has no parent to name, which is S_FALSE and not an error.
  if (!pContainer) return S_FALSE;
  IAccessible* pAccessible = pContainer->GetAccessibleInterface();
  // The client releases what it is handed, so the reference is taken before the pointer leaves.
  pAccessible->AddRef();
  *ppParent = pAccessible;
  return S_OK;
}

HRESULT CTKDockingPane::GetAccessibleChildCount(LONG* pCount) {
  if (!pCount) return E_POINTER;
  *pCount = HasChildWindow() && ::IsWindow(m_hwndChild) ? 1 : 0;
  return S_OK;
}

HRESULT CTKDockingPane::GetAccessibleChild(VARIANT varChild, IDispatch** ppChild) {
  if (!ppChild) return E_POINTER;
  *ppChild = nullptr;
  // A non-null handle does not prove that the window still exists, hence IsWindow on each call.
  if (GetChildIndex(&varChild) != kWindowChild || !m_hwndChild || !::IsWindow(m_hwndChild)) return E_INVALIDARG;
  return GetAccessibleObjectFromWindow(m_hwndChild, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                       reinterpret_cast<void**>(ppChild));
}

HRESULT CTKDockingPane::GetAccessibleName(VARIANT varChild, BSTR* pName) {
  if (!pName) return E_POINTER;
  *pName = nullptr;
  if (GetChildIndex(&varChild) != CHILDID_SELF) return E_INVALIDARG;
  return PutBstr(GetTabCaption(), pName);
}

HRESULT CTKDockingPane::GetAccessibleDescription(VARIANT varChild, BSTR* pDescription) {
  if (!pDescription) return E_POINTER;
  *pDescription = nullptr;
  if (GetChildIndex(&varChild) != CHILDID_SELF) return E_INVALIDARG;
  return PutBstr(GetTitle(), pDescription);
}

HRESULT CTKDockingPane::GetAccessibleRole(VARIANT varChild, VARIANT* pRole) {
  if (!pRole) return E_POINTER;
  ::VariantInit(pRole);
  if (GetChildIndex(&varChild) != CHILDID_SELF) return E_INVALIDARG;
  pRole->vt = VT_I4;
  pRole->lVal = ROLE_SYSTEM_PAGETAB;
  return S_OK;
}

HRESULT CTKDockingPane::GetAccessibleState(VARIANT varChild, VARIANT* pState) {
  if (!pState) return E_POINTER;
  ::VariantInit(pState);
  if (GetChildIndex(&varChild) != CHILDID_SELF) return E_INVALIDARG;
  LONG nState = STATE_SYSTEM_SELECTABLE;
  // Invisible and selected are worked out independently of each other.
  if (!m_pParentContainer) nState |= STATE_SYSTEM_INVISIBLE;
  if (IsSelected()) nState |= STATE_SYSTEM_SELECTED;
  pState->vt = VT_I4;
  pState->lVal = nState;
  return S_OK;
}

HRESULT CTKDockingPane::GetAccessibleDefaultAction(VARIANT varChild, BSTR* pAction) {
  if (!pAction) return E_POINTER;
  *pAction = nullptr;
  if (GetChildIndex(&varChild) != CHILDID_SELF) return E_INVALIDARG;
  return PutBstr(u"Switch", pAction);
}

HRESULT CTKDockingPane::AccessibleDoDefaultAction(VARIANT varChild) {
  if (GetChildIndex(&varChild) != CHILDID_SELF) return E_INVALIDARG;
  Select();
  return S_OK;
}

HRESULT CTKDockingPane::AccessibleSelect(LONG, VARIANT varChild) {
  if (GetChildIndex(&varChild) != CHILDID_SELF) return E_INVALIDARG;
  Select();
  return S_OK;
}

HRESULT CTKDockingPane::AccessibleLocation(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight, VARIANT varChild) {
  if (!pLeft || !pTop || !pWidth || !pHeight) return E_POINTER;
  *pLeft = *pTop = *pWidth = *pHeight = 0;
  const LONG nChild = GetChildIndex(&varChild);
  CRect rc;
  if (nChild == kWindowChild) {
    if (!m_hwndChild || !::IsWindow(m_hwndChild)) return E_INVALIDARG;
    ::GetWindowRect(m_hwndChild, &rc);
  } else if (nChild == CHILDID_SELF) {
    CTKDockingPaneTabbedContainer* pContainer = GetParentTabbedContainer();
    if (!pContainer || !pContainer->GetSafeHwnd()) return S_FALSE;
    // With a row of tabs the pane is its tab; alone, the whole container.
    CTKTabManagerItem* pItem = nullptr;
    // An item's data holds its pane's address. If no item carries this pane, pItem stays null and
    // the container's rectangle serves, as for a single pane.
    if (pContainer->GetItemCount() >= 2)
      for (int i = 0; i < pContainer->GetItemCount() && !pItem; ++i)
        if (reinterpret_cast<CTKDockingPane*>(pContainer->GetItem(i)->GetData()) == this) pItem = pContainer->GetItem(i);
    if (pItem) {
      // Tab rectangles are in the container's client coordinates, but accessibility clients expect
      // screen coordinates.
      rc = pItem->GetRect();
      pContainer->ClientToScreen(&rc);
    } else {
      pContainer->GetWindowRect(&rc);
    }
  } else {
    return E_INVALIDARG;
  }
  *pLeft = rc.left;
  *pTop = rc.top;
  *pWidth = rc.Width();
  *pHeight = rc.Height();
  return S_OK;
}

HRESULT CTKDockingPane::AccessibleHitTest(LONG x, LONG y, VARIANT* pChild) {
  if (!pChild) return E_POINTER;
  ::VariantInit(pChild);
  LONG left = 0, top = 0, width = 0, height = 0;
  VARIANT self;
  ::VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  // Compared with S_OK because a pane without a container window gives S_FALSE, a success code
  // that a FAILED test would let through.
  if (AccessibleLocation(&left, &top, &width, &height, self) != S_OK) return S_FALSE;
  // The right and bottom edges lie outside: with left 100 and width 50, x 149 hits and 150 misses.
  if (x < left || y < top || x >= left + width || y >= top + height) return S_FALSE;
  pChild->vt = VT_I4;
  pChild->lVal = CHILDID_SELF;
  return S_OK;
}
