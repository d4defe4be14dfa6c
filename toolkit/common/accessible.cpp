/*
 * Routes a client's IAccessible calls from the embedded XAccessible part to virtual methods of the
 * owning CTKAccessible, whose defaults here report that nothing is implemented. Reference counting
 * and interface queries go to the command target when there is one. Apart from that, the code
 * finds NotifyWinEvent and two oleacc.dll functions at run time and caches handles and pointers
 * per object. A handle has three states: null (not loaded yet), a real module, or kUnavailable
 * (given up). Static helpers carry the argument checks and coordinate work that overrides share.
 */
#include "toolkit/common/accessible.h"

#include "platform/base/cmdtarget.h"
#include "platform/system/modules.h"
#include "platform/window/winuser.h"
#include "toolkit/common/systemservices.h"

CTKAccessible::CTKAccessible() = default;

CTKAccessible::~CTKAccessible() {
  // kUnavailable is a marker (-1), not a module, so it must not reach FreeLibrary. m_hUser32 is
  // left alone because GetModuleHandleW took no reference on it.
  if (m_hOleAcc && m_hOleAcc != kUnavailable) ::FreeLibrary(m_hOleAcc);
}

HRESULT CTKAccessible::GetAccessibleParent(IDispatch**) { return E_NOTIMPL; }
HRESULT CTKAccessible::GetAccessibleChildCount(LONG*) { return E_NOTIMPL; }
HRESULT CTKAccessible::GetAccessibleChild(VARIANT, IDispatch**) { return E_NOTIMPL; }
HRESULT CTKAccessible::GetAccessibleName(VARIANT, BSTR*) { return E_NOTIMPL; }
HRESULT CTKAccessible::GetAccessibleValue(VARIANT, BSTR*) { return E_NOTIMPL; }
HRESULT CTKAccessible::GetAccessibleDescription(VARIANT, BSTR*) { return E_NOTIMPL; }
HRESULT CTKAccessible::GetAccessibleRole(VARIANT, VARIANT*) { return E_NOTIMPL; }
HRESULT CTKAccessible::GetAccessibleState(VARIANT, VARIANT*) { return E_NOTIMPL; }
HRESULT CTKAccessible::GetAccessibleHelp(VARIANT, BSTR*) { return E_NOTIMPL; }
HRESULT CTKAccessible::GetAccessibleHelpTopic(BSTR*, VARIANT, LONG*) { return E_NOTIMPL; }
HRESULT CTKAccessible::GetAccessibleKeyboardShortcut(VARIANT, BSTR*) { return E_NOTIMPL; }
HRESULT CTKAccessible::GetAccessibleFocus(VARIANT*) { return S_FALSE; }
HRESULT CTKAccessible::GetAccessibleSelection(VARIANT*) { return S_FALSE; }
HRESULT CTKAccessible::GetAccessibleDefaultAction(VARIANT, BSTR*) { return E_NOTIMPL; }
HRESULT CTKAccessible::AccessibleSelect(LONG, VARIANT) { return E_NOTIMPL; }
HRESULT CTKAccessible::AccessibleLocation(LONG*, LONG*, LONG*, LONG*, VARIANT) { return E_NOTIMPL; }
HRESULT CTKAccessible::AccessibleNavigate(LONG, VARIANT, VARIANT*) { return E_NOTIMPL; }
HRESULT CTKAccessible::AccessibleHitTest(LONG, LONG, VARIANT*) { return E_NOTIMPL; }
HRESULT CTKAccessible::AccessibleDoDefaultAction(VARIANT) { return E_NOTIMPL; }
HRESULT CTKAccessible::SetAccessibleName(VARIANT, BSTR) { return E_NOTIMPL; }
HRESULT CTKAccessible::SetAccessibleValue(VARIANT, BSTR) { return E_NOTIMPL; }
// With a null target the interface part runs uncounted; a class whose clients hold references must
// override this.
CCmdTarget* CTKAccessible::GetCmdTarget() { return nullptr; }

// The lookup runs on the first event only; its outcome, good or bad, is kept in m_hUser32 for the
// life of the object.
void CTKAccessible::NotifyAccessibleEvent(DWORD event, HWND hwnd, LONG objectId, LONG childId) {
  if (m_hUser32 == kUnavailable) return;
  if (!m_hUser32) {
    TKEnsureUser32Module();
    // GetModuleHandleW finds only a module already loaded into the process, so the ensuring call
    // has to come first.
    m_hUser32 = ::GetModuleHandleW(u"user32.dll");
    FARPROC proc = m_hUser32 ? ::GetProcAddress(m_hUser32, "NotifyWinEvent") : nullptr;
    if (!proc) {
      // A missing module and a missing function end alike: later events return at the first test
      // without another lookup.
      m_hUser32 = kUnavailable;
      return;
    }
    m_pNotifyWinEvent = pv::ProcAs<void(DWORD, HWND, LONG, LONG)>(proc);
  }
  if (m_pNotifyWinEvent) m_pNotifyWinEvent(event, hwnd, objectId, childId);
}

// A library that fails to load leaves the handle null and may succeed on a later call; only a
// missing entry point, marked by ResolveOleAcc, makes the refusal permanent.
bool CTKAccessible::LoadOleAcc() {
  if (m_hOleAcc == kUnavailable) return false;
  if (!m_hOleAcc) m_hOleAcc = ::LoadLibraryW(u"oleacc.dll");  // null again on failure: tried again later
  return m_hOleAcc != nullptr;
}

// Returns the cached pointer in slot, filling it on first use. slot refers to the member itself,
// so F is deduced from that member's type and the address found is stored for the next call.
template <class F>
F* CTKAccessible::ResolveOleAcc(F*& slot, const char* name) {
  if (!LoadOleAcc()) return nullptr;
  if (!slot) {
    FARPROC proc = ::GetProcAddress(m_hOleAcc, name);
    if (!proc) {
      // A library without the entry point is given up for this object.
      ::FreeLibrary(m_hOleAcc);
      // Both cached pointers are cleared, not just the one asked for: the other may already point
      // into the library that was just released.
      m_hOleAcc = kUnavailable;
      m_pLresultFromObject = nullptr;
      m_pAccessibleObjectFromWindow = nullptr;
      return nullptr;
    }
    slot = pv::ProcAs<F>(proc);
  }
  return slot;
}

LRESULT CTKAccessible::GetLresultFromObject(REFIID riid, WPARAM wParam, LPUNKNOWN object) {
  auto* fn = ResolveOleAcc(m_pLresultFromObject, "LresultFromObject");
  return fn ? fn(riid, wParam, object) : static_cast<LRESULT>(E_FAIL);
}

// On E_FAIL from a failed lookup, object is not written, so a caller that reads it afterwards must
// set it beforehand, as GetWindowAsAccessibleParent does.
HRESULT CTKAccessible::GetAccessibleObjectFromWindow(HWND hwnd, DWORD objectId, REFIID riid, void** object) {
  auto* fn = ResolveOleAcc(m_pAccessibleObjectFromWindow, "AccessibleObjectFromWindow");
  return fn ? fn(hwnd, objectId, riid, object) : E_FAIL;
}

HRESULT CTKAccessible::GetWindowAsAccessibleParent(HWND hwnd, IDispatch** parent) {
  if (!parent) return E_POINTER;
  *parent = nullptr;
  if (!hwnd) return E_FAIL;
  // The system hands back a counted reference, which the caller of this method must release.
  return GetAccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                       reinterpret_cast<void**>(parent));
}

// clientPoint is written only together with S_OK; an override should return any other result at
// once.
HRESULT CTKAccessible::BeginWindowHitTest(HWND hwnd, LONG x, LONG y, VARIANT* child, POINT* clientPoint) {
  if (!child) return E_POINTER;
  ::VariantInit(child);
  if (!hwnd) return E_FAIL;
  // Starts empty, and an empty rectangle contains no point, so a rectangle that was never filled
  // in gives S_FALSE.
  RECT rcWindow = {};
  ::GetWindowRect(hwnd, &rcWindow);
  POINT point = {x, y};
  // The right and bottom edges count as outside: with a window from x = 100 to 300, x = 299 is in
  // and x = 300 is not. The window rectangle includes caption and borders, so the client point can
  // be negative.
  if (!::PtInRect(&rcWindow, point)) return S_FALSE;
  ::ScreenToClient(hwnd, &point);
  *clientPoint = point;
  return S_OK;
}

HRESULT CTKAccessible::BeginWindowLocation(HWND hwnd, LONG* left, LONG* top, LONG* width, LONG* height) {
  // All four pointers are tested before the first write, so E_POINTER leaves every output as it
  // was.
  if (!left || !top || !width || !height) return E_POINTER;
  *left = *top = *width = *height = 0;
  return hwnd ? S_OK : E_FAIL;
}

// Expects pointers already checked by BeginWindowLocation. For example, (10, 20, 110, 70) becomes
// position 10, 20 and size 100 by 50.
HRESULT CTKAccessible::SetAccessibleLocation(const RECT& rc, LONG* left, LONG* top, LONG* width, LONG* height) {
  *left = rc.left;
  *top = rc.top;
  *width = rc.right - rc.left;
  *height = rc.bottom - rc.top;
  return S_OK;
}

LONG CTKAccessible::GetChildIndex(const VARIANT* child) {
  // References to references are followed, but not for ever: a VARIANT that
  // refers to itself must not hang the caller.
  for (int depth = 0; child && depth < 64; ++depth) {
    // The type must match exactly; an unsigned or string id falls to the default and gives -1. An
    // integer that itself holds -1 gives the same answer.
    switch (child->vt) {
      case VT_EMPTY:
        return 0;
      case VT_I2:
        return child->iVal;
      case VT_I4:
        return child->lVal;
      case VT_I4 | VT_BYREF:
        return child->plVal ? *child->plVal : -1;
      case VT_I2 | VT_BYREF:
        return child->piVal ? *child->piVal : -1;
      case VT_VARIANT | VT_BYREF:
        child = child->pvarVal;
        // Continues the for loop, not the switch, so each reference costs one of the 64 steps. A
        // null pvarVal ends the loop and yields -1. A reference to a VT_I2 of 3 returns 3 on the
        // second pass.
        continue;
      default:
        return -1;
    }
  }
  return -1;
}

// ---- the interface part -------------------------------------------------------------------------

STDMETHODIMP CTKAccessible::XAccessible::QueryInterface(REFIID riid, void** object) {
  // Asking the target keeps COM identity: IUnknown requested through this part is the one the
  // target gives for all its interfaces.
  if (CCmdTarget* target = m_pOwner->GetCmdTarget()) return target->ExternalQueryInterface(&riid, object);
  // No owner to ask (the bare base): the part answers for itself, uncounted.
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible) {
    *object = static_cast<IAccessible*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// Without a target the constant 1 is no real count: the part lives exactly as long as its owner,
// and Release destroys nothing.
STDMETHODIMP_(ULONG) CTKAccessible::XAccessible::AddRef() {
  CCmdTarget* target = m_pOwner->GetCmdTarget();
  return target ? target->ExternalAddRef() : 1;
}

STDMETHODIMP_(ULONG) CTKAccessible::XAccessible::Release() {
  CCmdTarget* target = m_pOwner->GetCmdTarget();
  return target ? target->ExternalRelease() : 1;
}

// IAccessible derives from IDispatch, but late binding is not offered; clients have to call the
// accessibility methods through the vtable.
STDMETHODIMP CTKAccessible::XAccessible::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
STDMETHODIMP CTKAccessible::XAccessible::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
STDMETHODIMP CTKAccessible::XAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
STDMETHODIMP CTKAccessible::XAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

// The forwarders from here on pass arguments and results through unchecked, so each override must
// test the client's pointers itself. Calls through m_pOwner are virtual and reach the most derived
// override.
STDMETHODIMP CTKAccessible::XAccessible::get_accParent(IDispatch** parent) {
  return m_pOwner->GetAccessibleParent(parent);
}
STDMETHODIMP CTKAccessible::XAccessible::get_accChildCount(LONG* count) {
  return m_pOwner->GetAccessibleChildCount(count);
}
STDMETHODIMP CTKAccessible::XAccessible::get_accChild(VARIANT child, IDispatch** dispatch) {
  return m_pOwner->GetAccessibleChild(child, dispatch);
}
STDMETHODIMP CTKAccessible::XAccessible::get_accName(VARIANT child, BSTR* name) {
  return m_pOwner->GetAccessibleName(child, name);
}
STDMETHODIMP CTKAccessible::XAccessible::get_accValue(VARIANT child, BSTR* value) {
  return m_pOwner->GetAccessibleValue(child, value);
}
STDMETHODIMP CTKAccessible::XAccessible::get_accDescription(VARIANT child, BSTR* description) {
  return m_pOwner->GetAccessibleDescription(child, description);
}
STDMETHODIMP CTKAccessible::XAccessible::get_accRole(VARIANT child, VARIANT* role) {
  return m_pOwner->GetAccessibleRole(child, role);
}
STDMETHODIMP CTKAccessible::XAccessible::get_accState(VARIANT child, VARIANT* state) {
  return m_pOwner->GetAccessibleState(child, state);
}
STDMETHODIMP CTKAccessible::XAccessible::get_accHelp(VARIANT child, BSTR* help) {
  return m_pOwner->GetAccessibleHelp(child, help);
}
STDMETHODIMP CTKAccessible::XAccessible::get_accHelpTopic(BSTR* helpFile, VARIANT child, LONG* topic) {
  return m_pOwner->GetAccessibleHelpTopic(helpFile, child, topic);
}
STDMETHODIMP CTKAccessible::XAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
  return m_pOwner->GetAccessibleKeyboardShortcut(child, shortcut);
}
STDMETHODIMP CTKAccessible::XAccessible::get_accFocus(VARIANT* child) { return m_pOwner->GetAccessibleFocus(child); }
STDMETHODIMP CTKAccessible::XAccessible::get_accSelection(VARIANT* children) {
  return m_pOwner->GetAccessibleSelection(children);
}
STDMETHODIMP CTKAccessible::XAccessible::get_accDefaultAction(VARIANT child, BSTR* action) {
  return m_pOwner->GetAccessibleDefaultAction(child, action);
}
STDMETHODIMP CTKAccessible::XAccessible::accSelect(LONG flags, VARIANT child) {
  return m_pOwner->AccessibleSelect(flags, child);
}
STDMETHODIMP CTKAccessible::XAccessible::accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) {
  return m_pOwner->AccessibleLocation(left, top, width, height, child);
}
STDMETHODIMP CTKAccessible::XAccessible::accNavigate(LONG direction, VARIANT start, VARIANT* endUpAt) {
  return m_pOwner->AccessibleNavigate(direction, start, endUpAt);
}
// The coordinates are screen coordinates, the form that BeginWindowHitTest takes.
STDMETHODIMP CTKAccessible::XAccessible::accHitTest(LONG x, LONG y, VARIANT* child) {
  return m_pOwner->AccessibleHitTest(x, y, child);
}
STDMETHODIMP CTKAccessible::XAccessible::accDoDefaultAction(VARIANT child) {
  return m_pOwner->AccessibleDoDefaultAction(child);
}
STDMETHODIMP CTKAccessible::XAccessible::put_accName(VARIANT child, BSTR name) {
  return m_pOwner->SetAccessibleName(child, name);
}
STDMETHODIMP CTKAccessible::XAccessible::put_accValue(VARIANT child, BSTR value) {
  return m_pOwner->SetAccessibleValue(child, value);
}
