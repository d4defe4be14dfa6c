// What accessibility clients learn of the manager: a property page named
// after its window class whose children are the panes, in list order.
#include "platform/framework/afxwnd.h"
#include "platform/shell/oleacc.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanemanager.h"

// Answers IAccessible questions for the manager window, which the interface map exposes through
// its Accessible part. The child count and child lookup read the layout's pane list afresh on each
// call, so without a layout there are no children. Name, role, state and location describe the
// manager alone and refuse any id but CHILDID_SELF with E_INVALIDARG. For a pane's own details a
// client goes to the object that GetAccessibleChild hands out.
BEGIN_INTERFACE_MAP(CTKDockingPaneManager, CWnd)
INTERFACE_PART(CTKDockingPaneManager, IID_IAccessible, Accessible)
END_INTERFACE_MAP()

namespace {

constexpr LONG kRolePropertyPage = 0x26;
// The manager window is never shown; clients get a token place.
constexpr LONG kTokenExtent = 10;

}  // namespace

HRESULT CTKDockingPaneManager::GetAccessibleParent(IDispatch** ppParent) {
  return GetWindowAsAccessibleParent(GetSafeHwnd(), ppParent);
}

HRESULT CTKDockingPaneManager::GetAccessibleChildCount(LONG* pCount) {
  if (!pCount) return E_POINTER;
  *pCount = m_pLayout ? static_cast<LONG>(m_pLayout->GetPaneList().size()) : 0;
  return S_OK;
}

HRESULT CTKDockingPaneManager::GetAccessibleChild(VARIANT varChild, IDispatch** ppChild) {
  if (!ppChild) return E_POINTER;
  *ppChild = nullptr;
  // Child ids count from 1, since 0 is CHILDID_SELF: with three panes the ids 1 to 3 are valid,
  // and id 3 reads list index 2.
  const LONG nChild = GetChildIndex(&varChild);
  if (!m_pLayout || nChild < 1 || nChild > static_cast<LONG>(m_pLayout->GetPaneList().size())) return E_INVALIDARG;
  IAccessible* pAccessible = m_pLayout->GetPaneList()[static_cast<size_t>(nChild - 1)].pPane->GetAccessibleInterface();
  // The caller gets a reference of its own to release, as COM asks of an out parameter.
  pAccessible->AddRef();
  *ppChild = pAccessible;
  return S_OK;
}

HRESULT CTKDockingPaneManager::GetAccessibleName(VARIANT varChild, BSTR* pName) {
  if (!pName) return E_POINTER;
  *pName = nullptr;
  if (GetChildIndex(&varChild) != CHILDID_SELF) return E_INVALIDARG;
  *pName = ::SysAllocString(kWindowClass);
  return S_OK;
}

HRESULT CTKDockingPaneManager::GetAccessibleRole(VARIANT varChild, VARIANT* pRole) {
  if (!pRole) return E_POINTER;
  ::VariantInit(pRole);
  // The VARIANT is already initialised here, so a refused call leaves it VT_EMPTY rather than
  // undefined.
  if (GetChildIndex(&varChild) != CHILDID_SELF) return E_INVALIDARG;
  pRole->vt = VT_I4;
  pRole->lVal = kRolePropertyPage;
  return S_OK;
}

HRESULT CTKDockingPaneManager::GetAccessibleState(VARIANT varChild, VARIANT* pState) {
  if (!pState) return E_POINTER;
  ::VariantInit(pState);
  if (GetChildIndex(&varChild) != CHILDID_SELF) return E_INVALIDARG;
  pState->vt = VT_I4;
  pState->lVal = 0;
  return S_OK;
}

HRESULT CTKDockingPaneManager::AccessibleLocation(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight,
                                                  VARIANT varChild) {
  if (!pLeft || !pTop || !pWidth || !pHeight) return E_POINTER;
  if (GetChildIndex(&varChild) != CHILDID_SELF) return E_INVALIDARG;
  *pLeft = *pTop = 0;
  *pWidth = *pHeight = kTokenExtent;
  return S_OK;
}

// The token place is no real target, so each point misses: S_FALSE with an empty VARIANT tells the
// client that nothing lies there.
HRESULT CTKDockingPaneManager::AccessibleHitTest(LONG, LONG, VARIANT* pChild) {
  if (!pChild) return E_POINTER;
  ::VariantInit(pChild);
  return S_FALSE;
}
