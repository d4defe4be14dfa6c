// What accessibility clients learn of a tabbed container: a page tab list
// named by its title. Child 1 is the selected pane's window, the panes of
// the tabs follow, then the caption buttons (push buttons named by their
// tips, pressed by their default action).
#include "platform/framework/afxwnd.h"
#include "platform/shell/oleacc.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"
#include "toolkit/docking/dockingpaneres.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

// GetInterface in OnWndMsg looks IID_IAccessible up through this map; without the entry a client
// asking for the object would get E_FAIL.
BEGIN_INTERFACE_MAP(CTKDockingPaneTabbedContainer, CWnd)
INTERFACE_PART(CTKDockingPaneTabbedContainer, IID_IAccessible, Accessible)
END_INTERFACE_MAP()

namespace {

// The child numbers run without gaps. With three tabs and two caption buttons, 0 is the container
// itself, 1 the selected pane's window, 2 to 4 the tabs and 5 to 6 the buttons. Methods below rely
// on this order, so a new kind of child belongs after the buttons or needs all the arithmetic
// changed.
constexpr LONG kWindowChild = 1;
constexpr LONG kFirstTabChild = 2;

VARIANT SelfVariant() {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = CHILDID_SELF;
  return v;
}

// The string passes to the caller, who frees it. An empty text still gives an allocated, empty
// string and S_OK; a null result means the allocation failed.
HRESULT PutBstr(const CString& text, BSTR* pOut) {
  *pOut = ::SysAllocString(text.GetString());
  return *pOut ? S_OK : E_OUTOFMEMORY;
}

// Answers null for no pane, a pane without a window, or a handle whose window has been destroyed,
// so callers need a single test.
HWND SelectedWindow(const CTKDockingPane* pPane) {
  HWND hWnd = pPane ? pPane->GetChild() : nullptr;
  return hWnd && ::IsWindow(hWnd) ? hWnd : nullptr;
}

}  // namespace

BOOL CTKDockingPaneTabbedContainer::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Object ids are negative 32-bit values, and lParam may arrive without sign extension in a
  // 64-bit process. The cast to LONG makes the comparison hold either way.
  if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
    IUnknown* pAccessible = GetInterface(&IID_IAccessible);
    *pResult = pAccessible ? GetLresultFromObject(IID_IAccessible, wParam, pAccessible) : static_cast<LRESULT>(E_FAIL);
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// Called when the container is to go while clients may still hold it. A count of 1 or less means
// no outside holder: the answer is FALSE and nothing has changed. Otherwise the object is cut off
// from its tree and lives on for its clients, and PostNcDestroy deletes it later because of
// m_bOrphaned.
BOOL CTKDockingPaneTabbedContainer::OrphanWhileHeld() {
  if (m_dwRef <= 1) return FALSE;
  // Nothing of the tree it leaves may be reached through it any more.
  m_bOrphaned = TRUE;
  m_pSelectedPane = nullptr;
  m_pTrackingPane = nullptr;
  m_pParentContainer = nullptr;
  m_lstPanes.clear();
  // Raised before the tabs are deleted and not lowered again here: the parent and pane pointers
  // are already cleared, so there is no layout left to bring up to date.
  ++m_nLockUpdate;
  DeleteAllItems();
  m_pLayout = nullptr;
  m_pDockingSite = nullptr;
  // Gives up one reference after all the links are cut. The count was at least 2 on entry, so the
  // clients' references remain.
  ReleaseLayoutReference(this);
  return TRUE;
}

void CTKDockingPaneTabbedContainer::PostNcDestroy() {
  // The client's last release ends an orphan (its window is long gone).
  if (m_bOrphaned) delete this;
}

// Numbers below 2 give a negative index and so null, which lets callers try a tab first and deal
// with the container or its window child afterwards. Each tab item carries its pane's pointer as
// its data.
CTKDockingPane* CTKDockingPaneTabbedContainer::GetAccessiblePane(LONG nChild) const {
  const int nTab = static_cast<int>(nChild - kFirstTabChild);
  if (nTab < 0 || nTab >= GetItemCount()) return nullptr;
  return reinterpret_cast<CTKDockingPane*>(GetItem(nTab)->GetData());
}

// Buttons are counted from behind the last tab: with three tabs, child 5 is 5 - 2 - 3 = button 0.
// A button's number therefore shifts whenever a tab is added or removed.
CTKDockingPaneCaptionButton* CTKDockingPaneTabbedContainer::GetAccessibleButton(LONG nChild) {
  const LONG nButton = nChild - kFirstTabChild - GetItemCount();
  if (nButton < 0 || nButton >= static_cast<LONG>(m_arrCaptionButtons.size())) return nullptr;
  return m_arrCaptionButtons[static_cast<size_t>(nButton)];
}

HRESULT CTKDockingPaneTabbedContainer::GetAccessibleParent(IDispatch** ppParent) {
  return GetWindowAsAccessibleParent(GetSafeHwnd(), ppParent);
}

HRESULT CTKDockingPaneTabbedContainer::GetAccessibleChildCount(LONG* pCount) {
  if (!pCount) return E_POINTER;
  *pCount = 1 + GetItemCount() + static_cast<LONG>(m_arrCaptionButtons.size());
  return S_OK;
}

// S_FALSE with a null object tells the client that the child exists but has no object of its own,
// or that the selected pane has no window just now. The container itself is not its own child and
// ends in E_INVALIDARG.
HRESULT CTKDockingPaneTabbedContainer::GetAccessibleChild(VARIANT varChild, IDispatch** ppChild) {
  if (!ppChild) return E_POINTER;
  *ppChild = nullptr;
  const LONG nChild = GetChildIndex(&varChild);
  if (nChild == kWindowChild) {
    HWND hWnd = SelectedWindow(m_pSelectedPane);
    if (!hWnd) return S_FALSE;
    return GetAccessibleObjectFromWindow(hWnd, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                         reinterpret_cast<void**>(ppChild));
  }
  if (CTKDockingPane* pPane = GetAccessiblePane(nChild)) {
    IAccessible* pAccessible = pPane->GetAccessibleInterface();
    // The client releases what it receives, so the reference handed out is added here.
    pAccessible->AddRef();
    *ppChild = pAccessible;
    return S_OK;
  }
  // Caption buttons are simple elements of the container.
  return GetAccessibleButton(nChild) ? S_FALSE : E_INVALIDARG;
}

HRESULT CTKDockingPaneTabbedContainer::GetAccessibleName(VARIANT varChild, BSTR* pName) {
  if (!pName) return E_POINTER;
  *pName = nullptr;
  const LONG nChild = GetChildIndex(&varChild);
  if (nChild == CHILDID_SELF) return PutBstr(GetTitle(), pName);
  if (CTKDockingPane* pPane = GetAccessiblePane(nChild)) return PutBstr(pPane->GetTabCaption(), pName);
  if (CTKDockingPaneCaptionButton* pButton = GetAccessibleButton(nChild)) {
    CString strTip;
    // A button's id is also the id of its tip's string resource, as in OnToolHitTest.
    strTip.LoadString(static_cast<UINT>(pButton->GetID()));
    return PutBstr(strTip, pName);
  }
  // The window child ends here too: GetAccessibleChild hands out a separate object for it, which
  // has a name of its own.
  return E_INVALIDARG;
}

HRESULT CTKDockingPaneTabbedContainer::GetAccessibleRole(VARIANT varChild, VARIANT* pRole) {
  if (!pRole) return E_POINTER;
  ::VariantInit(pRole);
  const LONG nChild = GetChildIndex(&varChild);
  LONG nRole = 0;
  if (nChild == CHILDID_SELF) nRole = ROLE_SYSTEM_PAGETABLIST;
  else if (GetAccessiblePane(nChild)) nRole = ROLE_SYSTEM_PAGETAB;
  else if (GetAccessibleButton(nChild)) nRole = ROLE_SYSTEM_PUSHBUTTON;
  else return E_INVALIDARG;
  pRole->vt = VT_I4;
  pRole->lVal = nRole;
  return S_OK;
}

HRESULT CTKDockingPaneTabbedContainer::GetAccessibleState(VARIANT varChild, VARIANT* pState) {
  if (!pState) return E_POINTER;
  ::VariantInit(pState);
  const LONG nChild = GetChildIndex(&varChild);
  if (CTKDockingPane* pPane = GetAccessiblePane(nChild)) {
    // The pane is asked about itself, since this container's child number means nothing to it.
    VARIANT self = SelfVariant();
    return pPane->GetAccessibleState(self, pState);
  }
  LONG nState = 0;
  if (nChild == CHILDID_SELF) {
    if (!GetSafeHwnd() || !IsWindowVisible()) nState = STATE_SYSTEM_INVISIBLE;
  } else if (CTKDockingPaneCaptionButton* pButton = GetAccessibleButton(nChild)) {
    if (!IsCaptionVisible() || !pButton->IsVisible()) nState = STATE_SYSTEM_INVISIBLE;
  } else {
    return E_INVALIDARG;
  }
  pState->vt = VT_I4;
  pState->lVal = nState;
  return S_OK;
}

HRESULT CTKDockingPaneTabbedContainer::GetAccessibleDefaultAction(VARIANT varChild, BSTR* pAction) {
  if (!pAction) return E_POINTER;
  *pAction = nullptr;
  const LONG nChild = GetChildIndex(&varChild);
  if (GetAccessiblePane(nChild)) return PutBstr(u"Switch", pAction);
  if (GetAccessibleButton(nChild)) return PutBstr(u"Press", pAction);
  // The container and the window child are valid but have no default action, hence S_FALSE; a
  // number beyond the buttons is an error.
  return nChild == CHILDID_SELF || nChild == kWindowChild ? S_FALSE : E_INVALIDARG;
}

HRESULT CTKDockingPaneTabbedContainer::AccessibleDoDefaultAction(VARIANT varChild) {
  const LONG nChild = GetChildIndex(&varChild);
  if (CTKDockingPane* pPane = GetAccessiblePane(nChild)) {
    pPane->Select();
    return S_OK;
  }
  CTKDockingPaneCaptionButton* pButton = GetAccessibleButton(nChild);
  if (!pButton) return nChild == CHILDID_SELF || nChild == kWindowChild ? DISP_E_MEMBERNOTFOUND : E_INVALIDARG;
  // As a click would: only a shown button, and only with a pane selected.
  if (!IsCaptionVisible() || !pButton->IsVisible() || !m_pSelectedPane) return E_FAIL;
  // The same split as in OnLButtonDown, without the modal press loop. Either call can run owner
  // code that ends this container, so no member is read after it.
  if (pButton->GetID() == static_cast<int>(TK_IDS_DOCKINGPANE_MENU)) {
    OnMenuButtonDown(pButton);
  } else {
    OnCaptionButtonClick(pButton);
  }
  return S_OK;
}

HRESULT CTKDockingPaneTabbedContainer::AccessibleLocation(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight,
                                                          VARIANT varChild) {
  // Any result but S_OK, S_FALSE included, goes straight back to the client.
  if (HRESULT hr = BeginWindowLocation(GetSafeHwnd(), pLeft, pTop, pWidth, pHeight); hr != S_OK) return hr;
  const LONG nChild = GetChildIndex(&varChild);
  if (CTKDockingPane* pPane = GetAccessiblePane(nChild)) {
    VARIANT self = SelfVariant();
    return pPane->AccessibleLocation(pLeft, pTop, pWidth, pHeight, self);
  }
  CRect rc;
  if (nChild == CHILDID_SELF) {
    GetWindowRect(&rc);
  } else if (nChild == kWindowChild) {
    HWND hWnd = SelectedWindow(m_pSelectedPane);
    if (!hWnd) return S_FALSE;
    ::GetWindowRect(hWnd, &rc);
  } else if (CTKDockingPaneCaptionButton* pButton = GetAccessibleButton(nChild)) {
    // Button rectangles are in client coordinates, while clients expect screen coordinates.
    rc = pButton->GetRect();
    ClientToScreen(&rc);
  } else {
    return E_INVALIDARG;
  }
  return SetAccessibleLocation(rc, pLeft, pTop, pWidth, pHeight);
}

// Tries the caption buttons, then the tabs. A point on neither, such as the caption's title, keeps
// the answer set at the start: the container itself.
HRESULT CTKDockingPaneTabbedContainer::AccessibleHitTest(LONG x, LONG y, VARIANT* pChild) {
  CPoint point;
  if (HRESULT hr = BeginWindowHitTest(GetSafeHwnd(), x, y, pChild, &point); hr != S_OK) return hr;
  pChild->vt = VT_I4;
  pChild->lVal = CHILDID_SELF;
  if (CTKDockingPaneCaptionButton* pButton = HitTestCaptionButton(point)) {
    // Turns the button back into its child number: with three tabs, the button at index 1 becomes
    // 2 + 3 + 1 = 6, which GetAccessibleButton maps back to 1.
    for (size_t i = 0; i < m_arrCaptionButtons.size(); ++i)
      if (m_arrCaptionButtons[i] == pButton) pChild->lVal = kFirstTabChild + GetItemCount() + static_cast<LONG>(i);
    return S_OK;
  }
  const int hit = HitTest(point);
  if (hit >= 0) {
    if (CTKDockingPane* pPane = GetAccessiblePane(kFirstTabChild + hit)) {
      IAccessible* pAccessible = pPane->GetAccessibleInterface();
      pAccessible->AddRef();
      // A tab is answered as an object and not as a number, replacing the VT_I4 answer set above.
      pChild->vt = VT_DISPATCH;
      pChild->pdispVal = pAccessible;
    }
  }
  return S_OK;
}
