// CWnd: handle maps, creation, the window procedure, message dispatch,
// command routing for windows, reflection and the modal loop.
#include <string_view>
#include <unordered_map>

#include "platform/framework/afxapp.h"
#include "platform/framework/afxstate.h"
#include "platform/framework/wndwatch.h"
#include "platform/window/sessionend.h"
#include "platform/window/toolinfo.h"

// Binds C++ window objects to window handles and carries messages from the window manager to
// handlers. Creation goes through a CBT hook that attaches the object and swaps in AfxWndProc
// before the first message; from then on a message runs AfxWndProc, AfxCallWndProc, WindowProc and
// OnWndMsg, and falls back to the previous window procedure when nobody handles it. Handle maps,
// the current message and the hook state live in a per-thread State(). Reflection and Default read
// that current message, so they work just while it is being handled. WM_NCDESTROY ends the bond,
// and PostNcDestroy may then delete the object.
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

namespace pv::afx {

// One state for each thread: handle maps, current message, hook and wait cursor depth are not
// shared, so an object attached in one thread is not found from another and the maps need no lock.
ThreadState& State() {
  thread_local ThreadState state;
  return state;
}

ThreadState::~ThreadState() {
  // Temporary objects die with the thread; permanent ones belong to their owners.
  for (auto& [h, w] : tempWnds) {
    // With the handle cleared, ~CWnd skips both its map look-up and ::DestroyWindow. Without this
    // it would come back to State() while that state is being torn down.
    w->m_hWnd = nullptr;
    delete w;
  }
  tempWnds.clear();
  DeleteGdiTemps(*this);
  // Covers a thread that ends while a creation is still under way; otherwise AfxUnhookWindowCreate
  // has removed the hook and cleared the field.
  if (createHook) UnhookWindowsHookEx(createHook);
}

ProcessStateData& ProcessState() {
  static ProcessStateData* data = new ProcessStateData;  // lives until exit, used by any thread
  return *data;
}

}  // namespace pv::afx

using pv::afx::State;

// ---- handle maps -----------------------------------------------------------------------------------
namespace {
// Kept out of line so the frequent hit above needs no stack frame.
[[gnu::noinline]] CWnd* LookUpPermanent(pv::afx::ThreadState& st, pv::afx::ThreadState::RecentWnd& slot, HWND hWnd) {
  // A miss is stored in the slot as well, as a null object, so repeated questions about a foreign
  // window stay cheap. The price is that a change to permWnds must be followed by ForgetRecent for
  // that handle, as Attach and Detach do; otherwise the slot keeps giving the old answer.
  auto it = st.permWnds.find(hWnd);
  CWnd* pWnd = it == st.permWnds.end() ? nullptr : it->second;
  slot = {hWnd, pWnd};
  return pWnd;
}
}  // namespace

// Finds the object that was attached to the handle in this thread, or null; it creates nothing.
// The slot for the handle is tried first, and another handle that shares the slot simply
// overwrites it through LookUpPermanent.
CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  if (!hWnd) return nullptr;
  auto& st = State();
  auto& slot = st.RecentSlot(hWnd);
  if (slot.hWnd == hWnd) [[likely]]
    return slot.pWnd;
  return LookUpPermanent(st, slot, hWnd);
}

// Gives back the attached object if there is one, else a temporary wrapper that is reused for the
// same handle until DeleteTempMap or the end of the thread deletes it. Callers must not keep the
// pointer beyond that. A null handle gives null.
CWnd* CWnd::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  if (CWnd* w = FromHandlePermanent(hWnd)) return w;
  auto& temp = State().tempWnds;
  auto it = temp.find(hWnd);
  if (it != temp.end()) return it->second;
  CWnd* w = new CWnd;
  w->m_hWnd = hWnd;
  temp.emplace(hWnd, w);
  return w;
}

void CWnd::DeleteTempMap() {
  auto& temp = State().tempWnds;
  // The map is emptied before the objects are deleted, so a look-up made during a delete sees an
  // empty map and cannot disturb this loop or find a half-deleted wrapper.
  auto old = std::move(temp);
  temp.clear();
  for (auto& [h, w] : old) {
    w->m_hWnd = nullptr;
    delete w;
  }
}

int AfxPermanentWindowCount() { return static_cast<int>(State().permWnds.size()); }
int AfxTemporaryWindowCount() { return static_cast<int>(State().tempWnds.size()); }

// Makes this object the permanent one for the handle. It refuses a null handle, an object that
// already has a window, and a handle that already has a permanent object, so the relation stays
// one to one within the thread.
BOOL CWnd::Attach(HWND hWndNew) {
  if (!hWndNew || m_hWnd) return FALSE;
  auto& st = State();
  if (st.permWnds.count(hWndNew)) return FALSE;
  // A temporary object for the same handle is stale now.
  if (auto it = st.tempWnds.find(hWndNew); it != st.tempWnds.end()) {
    // Cleared first so that the wrapper's destructor leaves the living window and the maps alone.
    it->second->m_hWnd = nullptr;
    delete it->second;
    st.tempWnds.erase(it);
  }
  st.permWnds.emplace(hWndNew, this);
  // The handle may have been looked up before and remembered as having no object; without this
  // FromHandlePermanent would go on returning null.
  st.ForgetRecent(hWndNew);
  m_hWnd = hWndNew;
  return TRUE;
}

// Lets go of the handle without touching the window and returns it. The map entry is erased when
// it names this object; a temporary wrapper has no entry there and merely loses its handle.
HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h) {
    auto& st = State();
    auto it = st.permWnds.find(h);
    if (it != st.permWnds.end() && it->second == this) {
      st.permWnds.erase(it);
      st.ForgetRecent(h);
    }
  }
  m_hWnd = nullptr;
  return h;
}

// Takes over an existing window. Attach must come before the procedure is swapped, since
// AfxWndProc finds the object through the map and would otherwise pass messages to the system
// default. PreSubclassWindow already sees a valid m_hWnd but still runs under the old procedure.
BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (!::IsWindow(hWnd) || !Attach(hWnd)) return FALSE;
  PreSubclassWindow();
  WNDPROC old =
      reinterpret_cast<WNDPROC>(::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  // The old procedure is kept for DefWindowProc to call. AfxWndProc itself must not be stored
  // there: an unhandled message would go from DefWindowProc back to AfxWndProc and round again
  // without end.
  if (old != &AfxWndProc) m_pfnSuper = old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  HWND h = ::GetDlgItem(HwndOf(pParent), static_cast<int>(nID));
  return h ? SubclassWindow(h) : FALSE;
}

// Undoes SubclassWindow: the old procedure goes back while m_hWnd is still known, then the object
// is detached. The window lives on and its handle is returned to the caller.
HWND CWnd::UnsubclassWindow() {
  if (m_pfnSuper) ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

CWnd::~CWnd() {
  // From here on the object is no longer whole: a handler that comes back
  // to it through a watch stops.
  CWndWatch::ObjectGoing(this);
  // The derived parts are gone at this point, so virtual calls made by the messages of this
  // ::DestroyWindow reach CWnd's own versions. Cleanup that needs a derived handler must have the
  // window destroyed earlier. The map test keeps a temporary wrapper from destroying a window it
  // does not own.
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
    // Destroyed while its window still lives: the window goes too.
    ::DestroyWindow(m_hWnd);
  }
  // Normally WM_NCDESTROY has cleared the handle through FinishNcDestroy; this catches the handle
  // that is still set, so the map holds no pointer to a dead object.
  if (m_hWnd) Detach();
}

// Both branches end in PostNcDestroy: with an attached window it comes through WM_NCDESTROY,
// without a window it is called directly. A class that deletes itself there is thus freed in both
// cases.
void CWnd::OnFinalRelease() {
  if (m_hWnd) DestroyWindow();
  else PostNcDestroy();
}

// ---- creation ---------------------------------------------------------------------------------------
namespace {

// HCBT_CREATEWND arrives with the new handle in wParam before the window gets its first message,
// so attaching here lets the object see WM_NCCREATE and WM_CREATE too.
LRESULT CALLBACK_CreateHook(int code, WPARAM wParam, LPARAM lParam) {
  auto& st = State();
  if (code == HCBT_CREATEWND && st.pWndInit) {
    CWnd* pWnd = st.pWndInit;
    // Cleared at once for two reasons: a child created from the object's own handlers must not be
    // bound to the same object, and AfxUnhookWindowCreate reads a null here as a sign that the
    // hook took the object.
    st.pWndInit = nullptr;
    HWND hWnd = reinterpret_cast<HWND>(wParam);
    if (pWnd->Attach(hWnd)) {
      pv::afx::CreateHookAccess::Subclass(pWnd, hWnd);
    }
  }
  return CallNextHookEx(st.createHook, code, wParam, lParam);
}

}  // namespace

// The second half of binding a new window, done after Attach for the same reason as in
// SubclassWindow. For the classes registered in RegisterNamed the procedure saved here is the
// system's DefWindowProc.
void pv::afx::CreateHookAccess::Subclass(CWnd* pWnd, HWND hWnd) {
  pWnd->PreSubclassWindow();
  WNDPROC old =
      reinterpret_cast<WNDPROC>(::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  if (old != &AfxWndProc) pWnd->m_pfnSuper = old;
}

// The hook is installed only while a creation is under way, so that tests
// resetting the window manager (and its hooks) leave nothing stale here.
void AfxHookWindowCreate(CWnd* pWnd) {
  auto& st = State();
  // Counts nested creations and installs one hook for all of them. When a frame creates a child in
  // its WM_CREATE the depth runs 1, 2, 1, 0, and the hook goes when it reaches 0. Every call needs
  // its AfxUnhookWindowCreate.
  if (st.hookDepth++ == 0) st.createHook = SetWindowsHookEx(WH_CBT, &CALLBACK_CreateHook, nullptr, 0);
  st.pWndInit = pWnd;
}

// Returns TRUE when the hook picked up the waiting object, FALSE when no window passed it. The
// waiting pointer is cleared either way, so a later, unrelated window cannot be bound to this
// object.
BOOL AfxUnhookWindowCreate() {
  auto& st = State();
  BOOL ok = st.pWndInit == nullptr;
  st.pWndInit = nullptr;
  if (st.hookDepth > 0 && --st.hookDepth == 0 && st.createHook) {
    UnhookWindowsHookEx(st.createHook);
    st.createHook = nullptr;
  }
  return ok;
}

WNDPROC AfxGetAfxWndProc() { return &AfxWndProc; }

namespace {
// Registers a class on first use and returns the name it was given. If the name is already known
// the other arguments are ignored, so the same name must stand for the same settings. The class
// procedure is plain DefWindowProc; objects get their messages by subclassing.
LPCTSTR RegisterNamed(LPCTSTR name, UINT style, HCURSOR cursor, HBRUSH background, HICON icon) {
  WNDCLASSW wc{};
  if (::GetClassInfo(AfxGetInstanceHandle(), name, &wc)) return name;
  wc.style = style;
  wc.lpfnWndProc = &::DefWindowProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = cursor;
  wc.hbrBackground = background;
  wc.hIcon = icon;
  wc.lpszClassName = name;
  ::RegisterClass(&wc);
  return name;
}
}  // namespace

// The class has no background brush, so the default erase paints nothing and the window has to
// fill its own area.
LPCTSTR CWnd::AfxWndClass() {
  return RegisterNamed(u"AfxWnd", CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
}

// Differs from AfxWndClass in its background, the system window colour written as index plus one
// as the API wants it, and in repainting the whole client area when the width or height changes.
LPCTSTR CWnd::AfxFrameOrViewClass() {
  return RegisterNamed(u"AfxFrameOrView", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                       reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)), nullptr);
}

// Builds the name out of the instance, style and handles, so equal arguments share one class and
// different ones get their own. With CS_DBLCLKS, CS_HREDRAW and CS_VREDRAW the style is 8 + 2 + 1
// = 11, which appears as b in the name.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
  CString name;
  name.Format(u"Afx:%x:%x:%p:%p:%p", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(AfxGetInstanceHandle())),
              nClassStyle, static_cast<void*>(hCursor), static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
  // The names live as long as the program: callers keep the pointer.
  auto& names = pv::afx::ProcessState().classNames;
  // Held to the end of the function, so the look-up, the insertion and the registration form one
  // step when two threads ask for the same class.
  std::lock_guard lock(pv::afx::ProcessState().mutex);
  auto it = names.find(name.Str());
  // Each string sits in its own heap block, so the pointer handed out stays good however the
  // container moves its entries when more names are added.
  if (it == names.end()) it = names.emplace(name.Str(), std::make_unique<std::u16string>(name.Str())).first;
  return RegisterNamed(it->second->c_str(), nClassStyle, hCursor, hbrBackground, hIcon);
}

// A class already registered under that name and instance counts as success, and its existing
// settings stay in force whatever lpWndClass asks for.
BOOL AfxRegisterClass(WNDCLASS* lpWndClass) {
  WNDCLASSW existing{};
  if (::GetClassInfo(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing)) return TRUE;
  return ::RegisterClass(lpWndClass) != 0;
}

// Runs before the window exists. An override may change any field of cs, since CreateEx creates
// from the structure and not from its own arguments; returning FALSE stops the creation.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = AfxWndClass();
  return TRUE;
}

// Creates the window and binds it to this object. Apart from the early refusal of an object that
// already has a window, a failure leads to PostNcDestroy, here or through WM_NCDESTROY. An object
// that deletes itself there is gone when FALSE comes back, so the caller must not touch it.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  if (m_hWnd) return FALSE;
  CREATESTRUCT cs{};
  cs.dwExStyle = dwExStyle;
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  cs.style = static_cast<LONG>(dwStyle);
  cs.x = x;
  cs.y = y;
  cs.cx = nWidth;
  cs.cy = nHeight;
  cs.hwndParent = hWndParent;
  cs.hMenu = nIDorHMenu;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = lpParam;
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  AfxHookWindowCreate(this);
  HWND hWnd = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx,
                               cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  // Tells two failures apart. If the hook took the object, WM_NCDESTROY has already run the
  // cleanup and a second PostNcDestroy could hit a deleted object. If the hook was not reached and
  // there is no handle, nobody has cleaned up yet. The unhook call stands first because it must
  // run in every case.
  if (!AfxUnhookWindowCreate() && !hWnd) {
    // No window was ever made (an unknown class): the object is cleaned up
    // as if its window had been destroyed.
    PostNcDestroy();
    return FALSE;
  }
  // The handle is tested first on purpose: after a failed creation the object may be gone, and
  // reading m_hWnd would then touch freed memory.
  if (hWnd && !m_hWnd && ::IsWindow(hWnd) && !FromHandlePermanent(hWnd)) {
    // Made without passing the hook (a class that creates windows its own
    // way): bind it now; only the creation messages were missed.
    if (Attach(hWnd)) pv::afx::CreateHookAccess::Subclass(this, hWnd);
  }
  // A window that failed in WM_CREATE was destroyed and detached already,
  // and PostNcDestroy may have deleted this object: touch nothing.
  return hWnd != nullptr;
}

// Turns the rectangle into a position and size, so {10, 20, 110, 70} becomes x 10, y 20, 100 wide
// and 50 high. The control id travels in the menu argument, which is where CreateWindowEx expects
// it for child windows.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, HwndOf(pParentWnd), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)),
                  lpParam);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext) {
  // Windows made with Create are children.
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  HWND h = m_hWnd;
  // Noted before the call, because destroying a permanent window may delete this object. The test
  // after the call reads the local first and so leaves the members of a permanent object alone.
  bool permanent = FromHandlePermanent(h) == this;
  BOOL ok = ::DestroyWindow(h);
  // A window we did not subclass gets no WM_NCDESTROY through us.
  if (!permanent && m_hWnd == h) Detach();
  return ok;
}

// Grows a client rectangle to the window rectangle that would hold it, in place. Menus are not
// counted, and an adjust type of 0 leaves out the sunken client edge.
void CWnd::CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType) {
  DWORD exStyle = GetExStyle();
  if (nAdjustType == 0) exStyle &= ~WS_EX_CLIENTEDGE;
  ::AdjustWindowRectEx(lpClientRect, GetStyle(), FALSE, exStyle);
}

// ---- the window procedure ---------------------------------------------------------------------------
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& st = State();
  // Handlers send messages that come back through here, so the outer message is saved and put back
  // at the end. Without that, a Default or ReflectLastMsg called after a nested SendMessage would
  // act on the inner message.
  MSG saved = st.m_lastSentMsg;
  st.m_lastSentMsg.hwnd = hWnd;
  st.m_lastSentMsg.message = message;
  st.m_lastSentMsg.wParam = wParam;
  st.m_lastSentMsg.lParam = lParam;
  LRESULT result = 0;
  try {
    result = pWnd->WindowProc(message, wParam, lParam);
  } catch (CException* e) {
    // A handler's failure is reported, not thrown through the window manager.
    if (message != WM_NCDESTROY && message != WM_DESTROY) e->ReportError();
    e->Delete();
    // The answer -1 to WM_CREATE makes the window manager destroy the window again, so an
    // exception in a creation handler fails the creation instead of leaving a half-built window.
    // For other messages the result stays 0.
    if (message == WM_CREATE) result = -1;
  }
  // A handler may already have deleted the object. The test compares the pointer with the map
  // entry, which the destructor removes, and does not look inside the object.
  if (message == WM_NCDESTROY) {
    // Whatever the handlers did, the object lets go of the dead handle.
    if (CWnd::FromHandlePermanent(hWnd) == pWnd) pv::afx::CreateHookAccess::FinishNcDestroy(pWnd);
  }
  st.m_lastSentMsg = saved;
  return result;
}

LRESULT AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The answer 1 tells the sender that the window runs this procedure; it is given before the map
  // look-up, so it does not depend on an attached object.
  if (message == WM_QUERYAFXWNDPROC) return 1;
  CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
  if (!pWnd) return ::DefWindowProc(hWnd, message, wParam, lParam);
  return AfxCallWndProc(pWnd, hWnd, message, wParam, lParam);
}

// The last steps of a window's life, in a fixed order: restore the procedure while the handle is
// known, detach, clear the thread's pointers to the object, then PostNcDestroy. Nothing may follow
// that call, since the object can be deleted in it.
void pv::afx::CreateHookAccess::FinishNcDestroy(CWnd* pWnd) {
  HWND h = pWnd->m_hWnd;
  if (pWnd->m_pfnSuper && ::IsWindow(h))
    ::SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pWnd->m_pfnSuper));
  pWnd->m_pfnSuper = nullptr;
  pWnd->Detach();
  // The main window gone, the application's loop ends.
  if (CWinThread* thread = AfxGetThread(); thread && thread->m_pMainWnd == pWnd) {
    // Cleared so that the thread does not keep a pointer to an object that PostNcDestroy is about
    // to give up; the quit message posted next has exit code 0.
    thread->m_pMainWnd = nullptr;
    ::PostQuitMessage(0);
  }
  if (CWinThread* thread = AfxGetThread(); thread && thread->m_pActiveWnd == pWnd) thread->m_pActiveWnd = nullptr;
  pWnd->PostNcDestroy();  // may delete the object
}

void CWnd::OnNcDestroy() {
  Default();
  // Detaching happens after the handler returns (AfxCallWndProc), so a
  // derived handler may still use the object after calling the base.
}

AFX_THREAD_STATE* AfxGetThreadState() { return &State(); }

// Completes the thread's record with the time and place of the last message taken from the queue
// and returns a pointer into that record. The next message handled overwrites it, so callers copy
// what they want to keep.
const MSG* CWnd::GetCurrentMessage() {
  MSG& m = State().m_lastSentMsg;
  m.time = static_cast<DWORD>(::GetMessageTime());
  DWORD pos = ::GetMessagePos();
  // The halves are read as signed numbers because a monitor left of or above the main one has
  // negative coordinates: x = -10 arrives as 65526 and the cast makes it -10 again.
  m.pt.x = static_cast<short>(LOWORD(pos));
  m.pt.y = static_cast<short>(HIWORD(pos));
  return &m;
}

// Repeats the current message with its original parameters, so changes a handler made to its own
// arguments have no effect. It goes to this object's window, whatever window the record names, and
// so belongs inside a handler of this object.
LRESULT CWnd::Default() {
  const MSG& m = State().m_lastSentMsg;
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

// A subclassed control keeps its native behaviour through the saved procedure; a window without
// one falls to the system default.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// The result of a handled message is what OnWndMsg stored; the default procedure runs just when
// OnWndMsg returned FALSE.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

// Commands and notifications go to OnCommand and OnNotify because they are routed by control id
// and code; other messages are looked up by number in the message map. FALSE means not handled and
// sends the message on to DefWindowProc. A handled WM_COMMAND has the result 1.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT result = 0;
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    if (pResult) *pResult = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (!nm || !OnNotify(wParam, lParam, &result)) return FALSE;
    if (pResult) *pResult = result;
    return TRUE;
  }
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), message);
  if (!e) return FALSE;
  AFX_MSGCALL call;
  call.message = message;
  call.wParam = wParam;
  call.lParam = lParam;
  // A map entry can decline a message by returning false; it then goes to the default procedure as
  // if there were no entry.
  if (!e->pfn(this, call)) return FALSE;
  if (pResult) *pResult = call.result;
  return TRUE;
}

BOOL CWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// The low word of wParam is the id and the high word the notification code; a null lParam marks a
// menu item or accelerator. TRUE means dealt with, which includes commands that are dropped on
// purpose.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT nID = LOWORD(wParam);
  HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
  int nCode = HIWORD(wParam);
  if (hWndCtrl == nullptr) {
    // A menu item or accelerator: a command whose update handler disables
    // it is not carried out (the item may have changed since it was shown).
    if (nID == 0) return FALSE;
    CTestCmdUI state;
    state.m_nID = nID;
    // Asks the same route that will carry out the command whether it is enabled now. If no update
    // handler answers, the enabled state that CTestCmdUI started with decides.
    OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
    if (!state.m_bEnabled) return TRUE;
    // Replaces the high word, which is no notification code here: an accelerator puts 1 there and
    // a menu item 0, and both must reach the same handlers.
    nCode = CN_COMMAND;
  } else {
    // The control gets the first say (ON_CONTROL_REFLECT), once.
    if (!pv::afx::TakeReflectedMark(WM_COMMAND, wParam, lParam) && ReflectLastMsg(hWndCtrl)) return TRUE;
    // A click from a control that has been disabled in the meantime is swallowed; other codes
    // still pass, and so does a click from a control whose window is gone.
    if (::IsWindow(hWndCtrl) && !::IsWindowEnabled(hWndCtrl) && nCode == BN_CLICKED) return TRUE;
  }
  // The code goes in the low word and the message in the high word, so codes of different messages
  // cannot be confused. EN_CHANGE, 0x0300, becomes 0x01110300.
  return OnCmdMsg(nID, MAKELONG(static_cast<WORD>(nCode), WM_COMMAND), nullptr, nullptr);
}

// Offers the notification to the control itself first, unless the mark shows that it has had its
// turn, and then routes it by id. The handler writes its answer through the result pointer in
// notify.
BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NMHDR*>(lParam);
  HWND hWndCtrl = nm->hwndFrom;
  UINT nID = static_cast<UINT>(nm->idFrom);
  int nCode = static_cast<int>(nm->code);
  if (hWndCtrl && !pv::afx::TakeReflectedMark(WM_NOTIFY, wParam, lParam) && ReflectLastMsg(hWndCtrl, pResult))
    return TRUE;
  AFX_NOTIFY notify{pResult, nm};
  // Notification codes are mostly negative and are cut to 16 bits here: NM_CLICK, -2, becomes
  // 0xFFFE and the packed value 0x004EFFFE. Map entries have to be packed the same way to match.
  return OnCmdMsg(nID, MAKELONG(static_cast<WORD>(nCode), WM_NOTIFY), &notify, nullptr);
}

// ---- reflection -------------------------------------------------------------------------------------
bool pv::afx::TakeReflectedMark(UINT message, WPARAM wParam, LPARAM lParam) {
  // The mark is left by PassOnReflected. All three values must match, so an unrelated message sent
  // in between does not use it up, and it is cleared on a match so that the same message sent
  // again later is reflected as usual.
  auto& mark = State().reflected;
  if (mark.message != message || mark.wParam != wParam || mark.lParam != lParam) return false;
  mark = {};
  return true;
}

// Offers the current message to the control's object and returns TRUE if that handled it. The
// message is noted in lastReflected before the object is looked up, so it is recorded even for a
// control without a permanent object, which yields FALSE.
BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
  CWnd* pWnd = FromHandlePermanent(hWndChild);
  auto& st = State();
  if (st.m_lastSentMsg.message == WM_NOTIFY || st.m_lastSentMsg.message == WM_COMMAND)
    st.lastReflected = {st.m_lastSentMsg.message, st.m_lastSentMsg.wParam, st.m_lastSentMsg.lParam};
  if (!pWnd) return FALSE;
  return pWnd->SendChildNotifyLastMsg(pResult);
}

// Sends a command or notification on to another window without the control being asked a second
// time: the mark makes the target's OnCommand or OnNotify skip reflection. The old mark is put
// back afterwards, so such calls can nest.
LRESULT CWnd::PassOnReflected(CWnd* pTarget, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& mark = State().reflected;
  const auto saved = mark;
  mark = {message, wParam, lParam};
  const LRESULT result = pTarget->SendMessage(message, wParam, lParam);
  mark = saved;
  return result;
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult) {
  const MSG& m = State().m_lastSentMsg;
  return OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Runs in the control's object and turns a parent's message into its reflected form by adding
// WM_REFLECT_BASE, so a control's handler for its own notification is not mixed up with one for
// its children. FALSE lets the parent go on with its normal handling.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_COMMAND: {
      int nCode = HIWORD(wParam);
      // The id is 0 because the control is looking in its own route, where the id its parent gave
      // it means nothing.
      return OnCmdMsg(0, MAKELONG(static_cast<WORD>(nCode), WM_REFLECT_BASE + WM_COMMAND), nullptr, nullptr);
    }
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(lParam);
      // Stands in when the caller passed no result pointer, so a handler can write its answer
      // without a check.
      LRESULT local = 0;
      AFX_NOTIFY notify{pResult ? pResult : &local, nm};
      return OnCmdMsg(0, MAKELONG(static_cast<WORD>(nm->code), WM_REFLECT_BASE + WM_NOTIFY), &notify, nullptr);
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      // The seven colour messages become one, with the kind of control as a number:
      // WM_CTLCOLORSTATIC minus WM_CTLCOLORMSGBOX is 0x138 - 0x132 = 6. The structure lives on the
      // stack and is valid during the call alone.
      AFX_CTLCOLOR ctl{m_hWnd, reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
      return OnWndMsg(WM_REFLECT_BASE + WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&ctl), pResult);
    }
    // These keep their parameters and merely get a shifted number, so they go through the message
    // map and not the command route.
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
      return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
    default:
      return FALSE;
  }
}

// The control's own brush wins. The default procedure answers if the control has no permanent
// object, has no handler, or declines.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT) {
  LRESULT result = 0;
  if (pWnd && ReflectLastMsg(pWnd->m_hWnd, &result)) return reinterpret_cast<HBRUSH>(result);
  return reinterpret_cast<HBRUSH>(Default());
}

// A null pScrollBar means the window's own bar, which has no control to reflect to. The class is
// not defined in this layer, hence the cast, which relies on CScrollBar starting with its CWnd.
void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar) {
  auto* w = reinterpret_cast<CWnd*>(pScrollBar);
  if (w && ReflectLastMsg(w->m_hWnd)) return;
  Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar) {
  auto* w = reinterpret_cast<CWnd*>(pScrollBar);
  if (w && ReflectLastMsg(w->m_hWnd)) return;
  Default();
}

void CWnd::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDIS) {
  // For a menu item hwndItem holds the menu's handle and not a window, so it must be sorted out
  // before anything treats it as a control.
  if (lpDIS->CtlType == ODT_MENU) {
    if (CMenu* m = CMenu::FromHandle(reinterpret_cast<HMENU>(lpDIS->hwndItem))) {
      m->DrawItem(lpDIS);
      return;
    }
  } else if (ReflectLastMsg(lpDIS->hwndItem)) {
    return;
  }
  (void)nIDCtl;
  Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMIS) {
  // The measure structure carries no window handle, so the control is found through its id. Menu
  // items have no control to ask and go to the default.
  if (lpMIS->CtlType != ODT_MENU && nIDCtl != 0) {
    if (HWND h = ::GetDlgItem(m_hWnd, nIDCtl); h && ReflectLastMsg(h)) return;
  }
  Default();
}

// The control's answer is the sort order, negative, zero or positive, and is passed back
// unchanged.
int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT lpCIS) {
  LRESULT result = 0;
  if (ReflectLastMsg(lpCIS->hwndItem, &result)) return static_cast<int>(result);
  return static_cast<int>(Default());
}

void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT lpDIS) {
  if (lpDIS->hwndItem && ReflectLastMsg(lpDIS->hwndItem)) return;
  Default();
}

// The list box's answer goes back as it is; it tells the control which item to act on or whether
// to do its default action.
int CWnd::OnCharToItem(UINT, CListBox* pListBox, UINT) {
  LRESULT result = 0;
  auto* w = reinterpret_cast<CWnd*>(pListBox);
  if (w && ReflectLastMsg(w->m_hWnd, &result)) return static_cast<int>(result);
  return static_cast<int>(Default());
}

int CWnd::OnVKeyToItem(UINT, CListBox* pListBox, UINT) {
  LRESULT result = 0;
  auto* w = reinterpret_cast<CWnd*>(pListBox);
  if (w && ReflectLastMsg(w->m_hWnd, &result)) return static_cast<int>(result);
  return static_cast<int>(Default());
}

void CWnd::OnParentNotify(UINT message, LPARAM lParam) {
  // The low word is the event. For creation and destruction lParam is the child's handle; for
  // mouse clicks it holds coordinates and must not be taken for a handle.
  if ((LOWORD(message) == WM_CREATE || LOWORD(message) == WM_DESTROY) && ReflectLastMsg(reinterpret_cast<HWND>(lParam)))
    return;
  Default();
}

// CWnd's own map: the messages whose default handlers reflect to controls.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_CTLCOLOR()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_WM_COMPAREITEM()
ON_WM_DELETEITEM()
ON_WM_CHARTOITEM()
ON_WM_VKEYTOITEM()
ON_WM_PARENTNOTIFY()
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

// ---- pre-translation ------------------------------------------------------------------------------
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Walks from the message's window up through its parents to hWndStop, that one included, and lets
// attached objects look at the message before it is dispatched. The tool tip pass stops at the
// first window that has tips and does not consume the message; in the second pass the first TRUE
// ends the walk. A message without a window yields FALSE.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
  // The nearest window with the framework's tool tips sees the mouse first.
  for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
    if (CWnd* w = FromHandlePermanent(h); w && (w->m_nFlags & WF_TOOLTIPS)) {
      w->FilterToolTipMessage(pMsg);
      break;
    }
    if (h == hWndStop) break;
  }
  for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
    if (CWnd* w = FromHandlePermanent(h); w && w->PreTranslateMessage(pMsg)) return TRUE;
    if (h == hWndStop) break;
  }
  return FALSE;
}

// The default tool of a window is the visible child under the point (not a
// group box, which only frames the controls inside it); the tip text is asked
// for later through TTN_NEEDTEXT with the child's handle as the tool id.
INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const {
  if (!m_hWnd) return -1;
  POINT screen = point;
  ::ClientToScreen(m_hWnd, &screen);
  HWND found = nullptr;
  // Siblings are visited from the top of the z-order down, so the first visible hit is the one the
  // user sees when children overlap.
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(child)) continue;
    RECT r{};
    ::GetWindowRect(child, &r);
    if (!::PtInRect(&r, screen)) continue;
    // A longer class name is cut to 15 characters, which does no harm as the name is just compared
    // with that of the button class.
    WCHAR cls[16] = {};
    ::GetClassNameW(child, cls, 16);
    bool groupBox = std::u16string_view(cls) == WC_BUTTON &&
                    (static_cast<DWORD>(::GetWindowLongW(child, GWL_STYLE)) & BS_TYPEMASK) == BS_GROUPBOX;
    if (groupBox) continue;
    found = child;
    break;
  }
  if (!found) return -1;
  // The older, shorter structure is accepted too, because the fields written here are all part of
  // it.
  if (pTI && pTI->cbSize >= TTTOOLINFOW_V1_SIZE) {
    pTI->hwnd = m_hWnd;
    pTI->uId = reinterpret_cast<UINT_PTR>(found);
    pTI->uFlags |= TTF_IDISHWND;
    pTI->lpszText = LPSTR_TEXTCALLBACK;
  }
  // The id is the hit code, while uId holds the child's handle. FilterToolTipMessage compares
  // both, so two children with the same id still count as different tools.
  return ::GetDlgCtrlID(found);
}

// ---- modal loop ------------------------------------------------------------------------------------
BOOL CWnd::ContinueModal() { return (m_nFlags & kContinueModal) != 0; }

// Stores the result and clears the flag that RunModalLoop tests. The empty message wakes a loop
// that waits in GetMessage, which would otherwise notice the end at the next input. The window is
// not destroyed here.
void CWnd::EndModalLoop(int nResult) {
  m_nModalResult = nResult;
  if (m_nFlags & kContinueModal) {
    m_nFlags &= ~kContinueModal;
    ::PostMessage(m_hWnd, WM_NULL, 0, 0);
  }
}

// Pumps messages until EndModalLoop, the death of the window, or a quit. While the queue is empty
// it does idle work; otherwise it takes one message at a time. The value -1 in m_nModalResult
// means that no result has been set. The C++ object must outlive the loop, as its flags and result
// are read at the end.
int CWnd::RunModalLoop(DWORD dwFlags) {
  // Nobody is there to answer once the session ends: cancelled at once.
  if (pv::SessionEnding()) {
    if (m_nModalResult == -1) m_nModalResult = IDCANCEL;
    return m_nModalResult;
  }
  m_nFlags |= kModalLoop | kContinueModal;
  // A copy is needed because m_hWnd is cleared when the window is destroyed during the loop, and
  // the IsWindow tests below must still name the old window.
  HWND hWnd = m_hWnd;
  MSG msg{};
  bool idle = true;
  LONG idleCount = 0;
  // A window created hidden is shown once everything queued at its start
  // has been handled, so it appears with its contents in place.
  bool showOnIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
  HWND owner = (GetStyle() & WS_CHILD) ? ::GetParent(hWnd) : ::GetWindow(hWnd, GW_OWNER);
  auto showNow = [&] {
    showOnIdle = false;
    ::ShowWindow(hWnd, SW_SHOWNORMAL);
    ::UpdateWindow(hWnd);
  };
  while (ContinueModal()) {
    // Idle rounds go on while no message waits and the window asks for more. A nonzero answer to
    // WM_KICKIDLE brings another round with the count 0, 1, 2 and so on; an answer of 0 ends the
    // spell and the loop blocks in GetMessage.
    while (idle && !::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!::IsWindow(hWnd)) {
        idle = false;
        break;
      }
      if (showOnIdle) showNow();
      // The owner hears once per idle spell that a modal window waits.
      if (!(dwFlags & MLF_NOIDLEMSG) && owner && idleCount == 0 && ::IsWindow(owner))
        ::SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(hWnd));
      // WM_KICKIDLE lets the modal window update its controls.
      if ((dwFlags & MLF_NOKICKIDLE) || !::IsWindow(hWnd) || !SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, idleCount++))
        idle = false;
      // The idle work may have ended the loop; it then leaves without taking another message from
      // the queue.
      if (!ContinueModal()) goto done;
    }
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      // The queue ran dry in test mode, or the program is quitting.
      if (msg.lParam == PV_DRY_CANCEL) {
        if (ContinueModal()) m_nModalResult = IDCANCEL;
      } else {
        ::PostQuitMessage(static_cast<int>(msg.wParam));
        // The quit has just been posted again so that the loops around this one end as well. A
        // result that was already set is kept; otherwise the dialog counts as cancelled.
        if (ContinueModal() && m_nModalResult == -1) m_nModalResult = IDCANCEL;
      }
      break;
    }
    if (!::IsWindow(hWnd)) break;
    if (!pv::afx::PreTranslateModal(this, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    // A key the user presses for a window not shown yet shows it.
    if (showOnIdle && msg.message == WM_SYSKEYDOWN && ::IsWindow(hWnd)) showNow();
    // Mouse moves, timers and paints do not start a new idle spell. They come in streams, and each
    // would otherwise set off a full update of the controls and another WM_ENTERIDLE to the owner.
    if (msg.message != WM_MOUSEMOVE && msg.message != WM_TIMER && msg.message != WM_PAINT) {
      idle = true;
      idleCount = 0;
    }
    if (!::IsWindow(hWnd)) break;
  }
done:
  m_nFlags &= ~(kModalLoop | kContinueModal);
  return m_nModalResult;
}

// ---- descendants and data --------------------------------------------------------------------------
void CWnd::SendMessageToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
  // Parents get the message before their own children. With bOnlyPerm attached objects are called
  // directly, without the window's procedure; children without an object are skipped but, in a
  // deep run, still searched for descendants.
  for (HWND child = ::GetWindow(hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    HWND next_guard = child;
    if (bOnlyPerm) {
      if (CWnd* w = FromHandlePermanent(child)) {
        AfxCallWndProc(w, child, message, wParam, lParam);
      }
    } else {
      ::SendMessage(child, message, wParam, lParam);
    }
    // A handler may destroy the child it was called for. Its handle then leads to no next sibling,
    // so the walk ends here.
    if (!::IsWindow(next_guard)) break;
    if (bDeep && ::GetWindow(child, GW_CHILD))
      SendMessageToDescendants(child, message, wParam, lParam, bDeep, bOnlyPerm);
  }
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
  SendMessageToDescendants(m_hWnd, message, wParam, lParam, bDeep, bOnlyPerm);
}

// Refreshes the enabled state, check and text of the child controls. Each one is offered to its
// own reflected handler, then to this window's handlers, and at last to the target through
// DoUpdate; the first taker ends the search for that control.
void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  CCmdUI state;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    UINT id = static_cast<UINT>(::GetDlgCtrlID(child));
    // Children without a usable id cannot be tied to a command.
    if (id == 0 || id == static_cast<UINT>(-1)) continue;
    // FromHandle supplies a temporary wrapper for controls nobody attached, so the CCmdUI methods
    // have an object to act on. Reflection below needs a permanent one, hence the second look-up.
    state.m_pOther = FromHandle(child);
    state.m_nID = id;
    state.m_bEnableChanged = FALSE;
    // A control that updates itself (a reflected handler) is left alone; the
    // call is direct so that nothing routes on from the control.
    CWnd* w = FromHandlePermanent(child);
    if (w && w->CWnd::OnCmdMsg(0, MAKELONG(static_cast<WORD>(CN_UPDATE_COMMAND_UI), WM_COMMAND + WM_REFLECT_BASE),
                               &state, nullptr))
      continue;
    // The window's own handlers (a dialog bar's, say) come before the target's.
    if (pTarget != this && CWnd::OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr)) continue;
    // Buttons that only close the dialog keep working with no handler; so do
    // buttons that work by themselves (auto check boxes and radio buttons).
    BOOL disable = bDisableIfNoHndler && id != IDOK && id != IDCANCEL;
    // Disabling for want of a handler is meant for buttons that trigger a command. An edit box
    // does not report DLGC_BUTTON and is spared, as is an auto check box, whose low style bits are
    // 3.
    if (disable) {
      UINT code = static_cast<UINT>(::SendMessage(child, WM_GETDLGCODE, 0, 0));
      DWORD type = static_cast<DWORD>(::GetWindowLong(child, GWL_STYLE)) & 0x0F;
      constexpr DWORD kAutoCheckBox = 0x03, kAuto3State = 0x06, kGroupBox = 0x07, kAutoRadio = 0x09;
      if (!(code & DLGC_BUTTON) || type == kAutoCheckBox || type == kAuto3State || type == kGroupBox ||
          type == kAutoRadio)
        disable = FALSE;
    }
    state.DoUpdate(pTarget, disable);
  }
}

// ---- queries ---------------------------------------------------------------------------------------
void CWnd::GetWindowText(CString& rString) const {
  // One extra place is for the terminator. The reported length may be larger than the text really
  // is, so the string is cut to the count actually copied; an empty text gives an empty string.
  int n = ::GetWindowTextLength(m_hWnd);
  std::u16string buf(static_cast<size_t>(n) + 1, u'\0');
  int got = ::GetWindowText(m_hWnd, buf.data(), n + 1);
  buf.resize(static_cast<size_t>(got < 0 ? 0 : got));
  rString = CString(std::move(buf));
}

// The string is emptied first, so a missing control yields 0 and an empty string, not the caller's
// old text.
int CWnd::GetDlgItemText(int nID, CString& rString) const {
  rString.Empty();
  HWND h = ::GetDlgItem(m_hWnd, nID);
  if (!h) return 0;
  FromHandle(h)->GetWindowText(rString);
  return rString.GetLength();
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(CGdiObject::SafeHandleOf(pFont)), bRedraw);
}

CFont* CWnd::GetFont() const { return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0))); }

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
BOOL CWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : nullptr); }
CMenu* CWnd::GetSystemMenu(BOOL bRevert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert)); }

// Bits are removed before others are added, so a bit named in both ends up set: 0x5 without 0x4
// and with 0x2 gives 0x3. FALSE means nothing changed, and then no repositioning takes place
// either.
BOOL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  DWORD style = static_cast<DWORD>(::GetWindowLong(hWnd, GWL_STYLE));
  DWORD newStyle = (style & ~dwRemove) | dwAdd;
  if (style == newStyle) return FALSE;
  ::SetWindowLong(hWnd, GWL_STYLE, static_cast<LONG>(newStyle));
  // Window frames are cached by the system; passing SWP_FRAMECHANGED here makes a changed border
  // or caption show. With 0 just the stored bits change.
  if (nFlags)
    ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}

// The same procedure as ModifyStyle, applied to the extended style word.
BOOL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  DWORD style = static_cast<DWORD>(::GetWindowLong(hWnd, GWL_EXSTYLE));
  DWORD newStyle = (style & ~dwRemove) | dwAdd;
  if (style == newStyle) return FALSE;
  ::SetWindowLong(hWnd, GWL_EXSTYLE, static_cast<LONG>(newStyle));
  if (nFlags)
    ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags);
}
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags);
}

// A RECT is laid out as two points, top left and bottom right, and each is converted in place.
void CWnd::ClientToScreen(LPRECT lpRect) const {
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  HWND after = nullptr;
  // The four constants are recognised by their address and not by a handle, since they have no
  // window. A copy of one of them would not match.
  if (pWndInsertAfter == &wndTop) after = HWND_TOP;
  else if (pWndInsertAfter == &wndBottom) after = HWND_BOTTOM;
  else if (pWndInsertAfter == &wndTopMost) after = HWND_TOPMOST;
  else if (pWndInsertAfter == &wndNoTopMost) after = HWND_NOTOPMOST;
  else after = HwndOf(pWndInsertAfter);
  return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, nFlags);
}

// Picks what to centre on: the given window, else the parent of a child or the owner of a
// top-level window. A child is placed in its parent's client coordinates, a top-level window in
// screen coordinates on the monitor of its owner.
void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  DWORD style = GetStyle();
  HWND center = pAlternateOwner ? pAlternateOwner->m_hWnd : nullptr;
  if (!center) center = (style & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
  if (center && !(style & WS_CHILD)) {
    // A hidden or minimised owner is no place to centre on.
    if (!::IsWindowVisible(center) || ::IsIconic(center)) center = nullptr;
  }
  RECT dlg{}, area{};
  ::GetWindowRect(m_hWnd, &dlg);
  // Centred on `area`, then moved inside `bounds`, its top left first when
  // it cannot fit.
  auto placeWithin = [&](const RECT& bounds) {
    int w = dlg.right - dlg.left, h = dlg.bottom - dlg.top;
    // With an area from 0 to 1000 and a width of 300 this gives 500 - 150 = 350.
    int x = (area.left + area.right) / 2 - w / 2;
    int y = (area.top + area.bottom) / 2 - h / 2;
    // The right edge is corrected before the left, so the left one wins when both cannot hold: 300
    // wide in bounds from 0 to 200 gives -100 first and then 0. Top and bottom follow the same
    // order.
    if (x + w > bounds.right) x = bounds.right - w;
    if (x < bounds.left) x = bounds.left;
    if (y + h > bounds.bottom) y = bounds.bottom - h;
    if (y < bounds.top) y = bounds.top;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  if (style & WS_CHILD) {
    HWND parent = ::GetParent(m_hWnd);
    ::GetClientRect(parent, &area);
    // A child may be centred on some other window; its screen rectangle is brought into the
    // parent's coordinates, the ones the child is positioned in.
    if (center && center != parent) {
      RECT c{};
      ::GetWindowRect(center, &c);
      ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&c), 2);
      area = c;
    }
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&dlg), 2);
    RECT client{};
    ::GetClientRect(parent, &client);
    // Kept inside the parent.
    placeWithin(client);
  } else {
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    ::GetMonitorInfo(::MonitorFromWindow(center ? center : m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
    RECT work = mi.rcWork;
    // Without a usable owner the window goes to the middle of the work area, which leaves out the
    // taskbar.
    if (center) ::GetWindowRect(center, &area);
    else area = work;
    // Kept on the work area.
    placeWithin(work);
  }
}

CWnd* CWnd::GetOwner() const {
  // An owner set on the object takes precedence over the one the window manager knows.
  if (m_hWndOwner) return FromHandle(m_hWndOwner);
  // A child's parent or a top-level window's owner, read in one look-up (it
  // is asked for every notification a control sends). As GetParent does, a
  // child of the desktop has none.
  HWND h = reinterpret_cast<HWND>(::GetWindowLongPtr(m_hWnd, GWLP_HWNDPARENT));
  return h && h != ::GetDesktopWindow() ? FromHandle(h) : nullptr;
}

// Climbs while the window is a child and stops at the last window reached if a child has no
// parent, so a window with a handle gets a non-null answer.
CWnd* CWnd::GetTopLevelParent() const {
  if (!m_hWnd) return nullptr;
  HWND h = m_hWnd;
  while (::GetWindowLong(h, GWL_STYLE) & WS_CHILD) {
    HWND p = ::GetParent(h);
    if (!p) break;
    h = p;
  }
  return FromHandle(h);
}

// Unlike GetTopLevelParent this gives null when the chain of parents breaks off before a window
// that is no child.
CWnd* CWnd::GetParentOwner() const {
  HWND h = m_hWnd;
  while (h && (::GetWindowLong(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
  return FromHandle(h);
}

// Follows owners and not parents. A child window has no owner in this sense, so called on a child
// it returns that child.
CWnd* CWnd::GetTopLevelOwner() const {
  HWND h = m_hWnd;
  for (HWND o; h && (o = ::GetWindow(h, GW_OWNER)) != nullptr;) h = o;
  return FromHandle(h);
}

// Looks for a control by id at any depth. With bOnlyPerm a match without an attached object is
// passed over and the search goes on.
CWnd* CWnd::GetDescendantWindow(HWND hWnd, int nID, BOOL bOnlyPerm) {
  if (HWND direct = ::GetDlgItem(hWnd, nID)) {
    // A direct child that has no children of its own is taken at once. Otherwise the search is
    // depth first, so a match inside an earlier sibling comes before a later direct child.
    if (::GetTopWindow(direct) == nullptr) {
      CWnd* w = bOnlyPerm ? FromHandlePermanent(direct) : FromHandle(direct);
      if (w) return w;
    }
  }
  for (HWND child = ::GetTopWindow(hWnd); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (::GetDlgCtrlID(child) == nID) {
      CWnd* w = bOnlyPerm ? FromHandlePermanent(child) : FromHandle(child);
      if (w) return w;
    }
    if (CWnd* w = GetDescendantWindow(child, nID, bOnlyPerm)) return w;
  }
  return nullptr;
}

CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const { return GetDescendantWindow(m_hWnd, nID, bOnlyPerm); }

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { SendDlgItemMessage(nIDButton, BM_SETCHECK, nCheck, 0); }
UINT CWnd::IsDlgButtonChecked(int nIDButton) const {
  return static_cast<UINT>(SendDlgItemMessage(nIDButton, BM_GETCHECK, 0, 0));
}
// Sets the chosen button and clears the others in the range, bounds included; an id outside the
// range clears them all. The ids have to be consecutive.
void CWnd::CheckRadioButton(int first, int last, int check) {
  for (int id = first; id <= last; ++id) CheckDlgButton(id, id == check ? 1 : 0);
}
// Returns the lowest id in the range with a nonzero check state, or 0 if there is none.
int CWnd::GetCheckedRadioButton(int first, int last) const {
  for (int id = first; id <= last; ++id)
    if (IsDlgButtonChecked(id)) return id;
  return 0;
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const {
  return FromHandle(pv::afx::NextTabItem(m_hWnd, HwndOf(pWndCtl), bPrevious != FALSE));
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const {
  return FromHandle(pv::afx::NextGroupItem(m_hWnd, HwndOf(pWndCtl), bPrevious != FALSE));
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
  CString caption;
  if (!lpszCaption) {
    // The local string must live until the box is closed, because lpszCaption points into it.
    caption = pv::afx::AppTitle();
    lpszCaption = caption;
  }
  return ::MessageBox(m_hWnd, lpszText, lpszCaption, nType);
}

// Finds a window fit to own a dialog: the given parent, else the main window, raised to its
// top-level window because a child cannot own one. The handle also goes to pWndTop when the caller
// passes it; both are null if there is no window.
CWnd* CWnd::GetSafeOwner(CWnd* pParent, HWND* pWndTop) {
  HWND h = pParent ? pParent->m_hWnd : nullptr;
  if (!h) {
    h = pv::afx::MainWindowHandle();
  }
  while (h && (::GetWindowLong(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
  if (pWndTop) *pWndTop = h;
  return FromHandle(h);
}

// ---- scroll bars ----------------------------------------------------------------------------------
CScrollBar* CWnd::GetScrollBarCtrl(int) const { return nullptr; }

CScrollBar* CWnd::ScrollBarFromHandle(HWND hWnd) {
  // Temporary wrappers are plain CWnd objects and would fail the class test below, so just
  // attached ones are considered.
  CWnd* w = FromHandlePermanent(hWnd);
  if (!w) return nullptr;
  // The controls live above this layer: the class is known by its name.
  const CRuntimeClass* scrollBarClass = CRuntimeClass::FromName("CScrollBar");
  if (!scrollBarClass || !w->IsKindOf(scrollBarClass)) return nullptr;
  // CScrollBar derives from CWnd alone, so the object starts with its CWnd.
  return reinterpret_cast<CScrollBar*>(w);
}

namespace {
// Where a scroll call for nBar goes: the control GetScrollBarCtrl names
// (as SB_CTL), else the window's own bar.
struct ScrollTarget {
  HWND hWnd;
  int nBar;
  bool control;
};
ScrollTarget TargetOf(const CWnd* pWnd, int nBar) {
  if (nBar == SB_HORZ || nBar == SB_VERT) {
    if (CScrollBar* bar = pWnd->GetScrollBarCtrl(nBar)) return {reinterpret_cast<CWnd*>(bar)->m_hWnd, SB_CTL, true};
  }
  // Other values, SB_CTL among them, pass unchanged, so a window that is itself a scroll bar can
  // use the same methods.
  return {pWnd->m_hWnd, nBar, false};
}
}  // namespace

int CWnd::GetScrollPos(int nBar) const {
  ScrollTarget t = TargetOf(this, nBar);
  return ::GetScrollPos(t.hWnd, t.nBar);
}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) {
  ScrollTarget t = TargetOf(this, nBar);
  return ::SetScrollPos(t.hWnd, t.nBar, nPos, bRedraw);
}

void CWnd::GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const {
  ScrollTarget t = TargetOf(this, nBar);
  ::GetScrollRange(t.hWnd, t.nBar, lpMinPos, lpMaxPos);
}

void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
  ScrollTarget t = TargetOf(this, nBar);
  ::SetScrollRange(t.hWnd, t.nBar, nMinPos, nMaxPos, bRedraw);
}

BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw) {
  ScrollTarget t = TargetOf(this, nBar);
  return ::SetScrollInfo(t.hWnd, t.nBar, lpScrollInfo, bRedraw) != 0;
}

// Fills in the size and mask itself, so the caller has to supply nothing but the structure; fields
// not named in nMask are not filled.
BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) {
  lpScrollInfo->cbSize = sizeof(SCROLLINFO);
  lpScrollInfo->fMask = nMask;
  ScrollTarget t = TargetOf(this, nBar);
  return ::GetScrollInfo(t.hWnd, t.nBar, lpScrollInfo);
}

void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) {
  ScrollTarget t = TargetOf(this, static_cast<int>(nBar));
  // A scroll bar control is a window of its own and is shown as such; the window's built-in bar
  // needs the scroll bar call.
  if (t.control) ::ShowWindow(t.hWnd, bShow ? SW_SHOW : SW_HIDE);
  else ::ShowScrollBar(m_hWnd, static_cast<int>(nBar), bShow);
}

void CWnd::EnableScrollBarCtrl(int nBar, BOOL bEnable) {
  // Split into two calls because each direction may have its own control, and TargetOf resolves
  // one direction at a time.
  if (nBar == SB_BOTH) {
    EnableScrollBarCtrl(SB_HORZ, bEnable);
    EnableScrollBarCtrl(SB_VERT, bEnable);
    return;
  }
  ScrollTarget t = TargetOf(this, nBar);
  if (t.control) ::EnableWindow(t.hWnd, bEnable);
  else ::ShowScrollBar(m_hWnd, nBar, bEnable);
}

BOOL CWnd::EnableScrollBar(int nSBFlags, UINT nArrowFlags) {
  if (nSBFlags == SB_BOTH) {
    // Both results are fetched before they are combined, so a failure of the first does not keep
    // the second bar from being changed.
    BOOL horz = EnableScrollBar(SB_HORZ, nArrowFlags);
    BOOL vert = EnableScrollBar(SB_VERT, nArrowFlags);
    return horz && vert;
  }
  ScrollTarget t = TargetOf(this, nSBFlags);
  return ::EnableScrollBar(t.hWnd, static_cast<UINT>(t.nBar), nArrowFlags);
}

int CWnd::GetScrollLimit(int nBar) {
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE | SIF_PAGE;
  ScrollTarget t = TargetOf(this, nBar);
  if (!::GetScrollInfo(t.hWnd, t.nBar, &si)) return 0;
  // The highest position the thumb can reach is less than the range when a page is set: 0 to 99
  // with a page of 10 gives 99 - 9 = 90. A page larger than the range, say 10 on 0 to 4, gives -5
  // and is raised to the minimum.
  int limit = si.nMax - (si.nPage ? static_cast<int>(si.nPage) - 1 : 0);
  return limit < si.nMin ? si.nMin : limit;
}

// ---- painting --------------------------------------------------------------------------------------
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
CDC* CWnd::GetDCEx(CRgn* prgnClip, DWORD flags) {
  return CDC::FromHandle(::GetDCEx(m_hWnd, static_cast<HRGN>(CGdiObject::SafeHandleOf(prgnClip)), flags));
}
// Belongs to GetDC, GetWindowDC and GetDCEx; a context from BeginPaint is given back with
// EndPaint.
int CWnd::ReleaseDC(CDC* pDC) { return ::ReleaseDC(m_hWnd, pDC ? pDC->m_hDC : nullptr); }
CDC* CWnd::BeginPaint(LPPAINTSTRUCT lpPaint) { return CDC::FromHandle(::BeginPaint(m_hWnd, lpPaint)); }
void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase) {
  ::InvalidateRgn(m_hWnd, static_cast<HRGN>(CGdiObject::SafeHandleOf(pRgn)), bErase);
}
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags) {
  return ::RedrawWindow(m_hWnd, lpRectUpdate, static_cast<HRGN>(CGdiObject::SafeHandleOf(prgnUpdate)), flags);
}
void CWnd::Print(CDC* pDC, DWORD dwFlags) const {
  SendMessage(WM_PRINT, reinterpret_cast<WPARAM>(pDC ? pDC->m_hDC : nullptr), static_cast<LPARAM>(dwFlags));
}
void CWnd::PrintClient(CDC* pDC, DWORD dwFlags) const {
  SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(pDC ? pDC->m_hDC : nullptr), static_cast<LPARAM>(dwFlags));
}

BOOL CWnd::CreateCaret(CBitmap* pBitmap) {
  return ::CreateCaret(m_hWnd, static_cast<HBITMAP>(CGdiObject::SafeHandleOf(pBitmap)), 0, 0);
}

void CWnd::DragAcceptFiles(BOOL bAccept) {
  ModifyStyleEx(bAccept ? 0 : WS_EX_ACCEPTFILES, bAccept ? WS_EX_ACCEPTFILES : 0);
}

// ---- control-bar layout ------------------------------------------------------------------------------
void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlags, LPRECT lpRectParam,
                          LPCRECT lpRectClient, BOOL bStretch) {
  // The layout structure travels from bar to bar by WM_SIZEPARENT. What is left in its rectangle
  // after the loop is taken as the space for the left-over window, so the order of the children
  // decides which bar is served first.
  AFX_SIZEPARENTPARAMS layout{};
  HWND leftOver = nullptr;
  layout.bStretch = bStretch;
  layout.sizeTotal = SIZE{0, 0};
  if (lpRectClient) layout.rect = *lpRectClient;
  else ::GetClientRect(m_hWnd, &layout.rect);
  // A query leaves the handle null so that nothing is moved. The 8 is a starting size, and the
  // list grows when more windows are added.
  if ((nFlags & ~reposNoPosLeftOver) != reposQuery) layout.hDWP = ::BeginDeferWindowPos(8);
  for (HWND child = ::GetTopWindow(m_hWnd); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    UINT id = static_cast<UINT>(::GetDlgCtrlID(child));
    CWnd* w = FromHandlePermanent(child);
    if (id == nIDLeftOver) leftOver = child;
    else if (w && id >= nIDFirst && id <= nIDLast)
      ::SendMessage(child, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
  }
  if ((nFlags & ~reposNoPosLeftOver) == reposQuery) {
    // A query ends here and needs lpRectParam: stretched it receives the remaining rectangle,
    // otherwise the total size with its corner at 0, 0.
    if (bStretch) *lpRectParam = layout.rect;
    else {
      lpRectParam->left = lpRectParam->top = 0;
      lpRectParam->right = layout.sizeTotal.cx;
      lpRectParam->bottom = layout.sizeTotal.cy;
    }
    return;
  }
  if (nIDLeftOver != 0 && leftOver && !(nFlags & reposNoPosLeftOver)) {
    RECT r = layout.rect;
    // In this mode lpRectParam holds margins, not a rectangle: {2, 2, 2, 2} shrinks the left-over
    // area by 2 on each side.
    if (nFlags == reposExtra && lpRectParam) {
      r.left += lpRectParam->left;
      r.top += lpRectParam->top;
      r.right -= lpRectParam->right;
      r.bottom -= lpRectParam->bottom;
    }
    // The remaining space is meant for the client area, so it is enlarged by the window's own
    // borders before the window is placed.
    CWnd::FromHandle(leftOver)->CalcWindowRect(&r);
    if (layout.hDWP)
      layout.hDWP = ::DeferWindowPos(layout.hDWP, leftOver, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                     SWP_NOACTIVATE | SWP_NOZORDER);
  }
  // The collected moves are carried out together, which avoids painting the stages in between. The
  // handle is null if an earlier step failed.
  if (layout.hDWP) ::EndDeferWindowPos(layout.hDWP);
}

// ---- CCmdUI ---------------------------------------------------------------------------------------
void CCmdUI::Enable(BOOL bOn) {
  // An entry that opens a submenu is left as it is, though the change flag below is still set.
  if (m_pMenu) {
    if (!m_pSubMenu) m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
  } else if (m_pOther) {
    // Disabling the focused control would strand the keyboard: move on first.
    HWND ctl = m_pOther->m_hWnd;
    // Checked before the control is disabled, while the dialog can still work out the next control
    // from it.
    if (!bOn && ::GetFocus() == ctl) {
      HWND parent = ::GetParent(ctl);
      ::SendMessage(parent, WM_NEXTDLGCTL, 0, FALSE);
      // A parent that is no dialog ignores that: move the focus here.
      if (::GetFocus() == ctl) {
        HWND next = pv::afx::NextTabItem(parent, ctl, false);
        if (next && next != ctl) ::SetFocus(next);
      }
    }
    m_pOther->EnableWindow(bOn);
  }
  // Tells DoUpdate that the handler decided the state itself, so that it does not disable the item
  // on its own.
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
  if (m_pMenu) {
    if (!m_pSubMenu) m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
  } else if (m_pOther) {
    // Controls that do not report themselves as buttons have no check mark and are skipped.
    if (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON) m_pOther->SendMessage(BM_SETCHECK, nCheck);
  }
}

void CCmdUI::SetRadio(BOOL bOn) {
  if (m_pMenu) {
    if (!m_pSubMenu) {
      UINT pos = m_nIndex;
      // The group consists of this one item, so the call gives it the round mark but does not
      // clear its neighbours; each of them is cleared by its own update.
      if (bOn) ::CheckMenuRadioItem(m_pMenu->m_hMenu, pos, pos, pos, MF_BYPOSITION);
      else m_pMenu->CheckMenuItem(pos, MF_BYPOSITION | MF_UNCHECKED);
    }
    return;
  }
  SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCTSTR lpszText) {
  if (m_pMenu) {
    if (m_pSubMenu) return;
    // Reads the present flags so that a check mark or greyed state survives the new text; the bits
    // for the kind of item are removed because it becomes a plain string.
    UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
    state &= ~(MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_POPUP);
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, lpszText);
  } else if (m_pOther) {
    CString current;
    m_pOther->GetWindowText(current);
    // Updates run again and again during idle time, so an unchanged text is not set once more,
    // which would repaint the control each time.
    if (current != CString(lpszText)) m_pOther->SetWindowText(lpszText);
  }
}

// Asks the target to update one item and returns whether a handler did. If none did and the
// handler route left the state alone, the item is disabled when the command has no handler either.
BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF) return TRUE;  // separators and ids to ignore
  m_bEnableChanged = FALSE;
  BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  if (!handled && bDisableIfNoHndler && !m_bEnableChanged) {
    // Passing info turns the call into a question: the route reports whether it has a handler for
    // the command and does not carry it out.
    AFX_CMDHANDLERINFO info{};
    if (!pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info)) Enable(FALSE);
  }
  return handled;
}

// ---- wait cursor --------------------------------------------------------------------------------------
namespace {
// Takes 1 to begin waiting, -1 to end it and 0 to show the wait cursor again if something changed
// it meanwhile. Nested waits are counted: two inside each other run 1, 2, 1, 0, and the cursor
// saved at the first step returns at the last. A surplus -1 is ignored.
void WaitCursorHook(int change) {
  auto& st = State();
  if (change > 0) {
    if (st.waitDepth++ == 0) st.savedCursor = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  } else if (change < 0) {
    if (st.waitDepth > 0 && --st.waitDepth == 0) ::SetCursor(st.savedCursor);
  } else if (st.waitDepth > 0) {
    ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  }
}
// The variable exists for its initialiser, which installs the hook when the program's static
// objects are set up, so code below the framework can show the wait cursor without calling into
// it.
[[maybe_unused]] const bool g_hookInstalled = (pv::SetWaitCursorHook(&WaitCursorHook), true);
}  // namespace

CWaitCursor::CWaitCursor() { WaitCursorHook(1); }
CWaitCursor::~CWaitCursor() { WaitCursorHook(-1); }
void CWaitCursor::Restore() { WaitCursorHook(0); }
int AfxWaitCursorDepth() { return State().waitDepth; }
