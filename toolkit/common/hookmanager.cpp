/*
 * Subclasses windows by putting one shared window procedure in place of their own and offering
 * incoming messages to the clients hooked on each window. The manager maps a window handle to its
 * sink, which holds the saved procedure, the clients and the union of the messages they want.
 * HookWindowProc passes unwanted messages straight to the saved procedure; the others go through
 * the clients, then to that procedure unless a client ends the message. The message being handled
 * sits in the thread state, where CallOriginalProc picks it up. Unhook has to run before a sink is
 * deleted.
 */
#include "toolkit/common/hookmanager.h"

#include <algorithm>
#include <memory>

#include "platform/framework/afxwnd.h"
#include "platform/window/winuser.h"

// Registering the same string gives the same number in every module, so subclassers in different
// modules can understand each other's hand-over.
const UINT WM_HOOKMANAGER_SINKREMOVED = ::RegisterWindowMessageW(u"WM_HOOKMANAGER_SINKREMOVED");

namespace {

WNDPROC ReadWndProc(HWND hWnd) { return reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hWnd, GWLP_WNDPROC)); }

void WriteWndProc(HWND hWnd, WNDPROC proc) {
  ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
}

// Puts the thread's current message back however the handler leaves.
class CurrentMessageScope {
 public:
  // A handler may send further messages to hooked windows. Each nested call saves and restores the
  // whole MSG, so CallOriginalProc in the outer handler still sees its own message.
  CurrentMessageScope(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
      : m_state(AfxGetThreadState()), m_saved(m_state->m_lastSentMsg) {
    m_state->m_lastSentMsg.hwnd = hWnd;
    m_state->m_lastSentMsg.message = nMessage;
    m_state->m_lastSentMsg.wParam = wParam;
    m_state->m_lastSentMsg.lParam = lParam;
  }
  ~CurrentMessageScope() { m_state->m_lastSentMsg = m_saved; }
  CurrentMessageScope(const CurrentMessageScope&) = delete;
  CurrentMessageScope& operator=(const CurrentMessageScope&) = delete;

 private:
  // Must stay declared before m_saved, whose initializer reads through it.
  AFX_THREAD_STATE* m_state;
  MSG m_saved;
};

}  // namespace

// ---- message sets -------------------------------------------------------------------------------

CTKHookMessageSet::CTKHookMessageSet(std::initializer_list<UINT> messages) : m_bAll(false) {
  for (UINT nMessage : messages) Add(nMessage);
}

// Low numbers go into a bit set, the rest into a vector kept sorted and free of duplicates, which
// ContainsHigh's binary search relies on. If the vector holds 50000 and 50005, adding 50003
// inserts it before 50005, and adding 50005 again changes nothing.
void CTKHookMessageSet::Add(UINT nMessage) {
  if (m_bAll) return;
  if (nMessage < kLowCount) {
    m_low.set(nMessage);
    return;
  }
  auto it = std::lower_bound(m_high.begin(), m_high.end(), nMessage);
  if (it == m_high.end() || *it != nMessage) m_high.insert(it, nMessage);
}

void CTKHookMessageSet::Add(const CTKHookMessageSet& other) {
  if (m_bAll) return;
  if (other.m_bAll) {
    *this = CTKHookMessageSet();
    return;
  }
  m_low |= other.m_low;
  for (UINT nMessage : other.m_high) Add(nMessage);
}

bool CTKHookMessageSet::ContainsHigh(UINT nMessage) const {
  return std::binary_search(m_high.begin(), m_high.end(), nMessage);
}

// ---- sinks ---------------------------------------------------------------------------------------

CTKHookManager::CHookSink::CHookSink(HWND hWnd) : m_hWnd(hWnd) {
  m_bUnicode = ::IsWindowUnicode(hWnd);
  // Read before the write below: otherwise the sink would save HookWindowProc itself and forward
  // messages to it without end.
  m_pOldWndProc = ReadWndProc(hWnd);
  WriteWndProc(hWnd, &CTKHookManager::HookWindowProc);
}

// Frees the clients marked for auto-destruction but does not restore the window procedure; that is
// Unhook's job.
CTKHookManager::CHookSink::~CHookSink() {
  for (INT_PTR i = m_arrClients.GetSize() - 1; i >= 0; --i) {
    CTKHookManagerHookAble* client = m_arrClients[i];
    if (client && client->m_bAutoDestroy) delete client;
  }
}

// The two containers run in parallel, index for index. The client is asked for its messages only
// here, so a later change in its answer goes unnoticed.
void CTKHookManager::CHookSink::Add(CTKHookManagerHookAble* pHook) {
  m_arrClients.Add(pHook);
  m_clientMessages.push_back(pHook->GetHookedMessages());
  UpdateWanted();
}

// Rebuilt from nothing each time, because a union cannot tell which messages a departed client
// alone had asked for.
void CTKHookManager::CHookSink::UpdateWanted() {
  // The sink's own hand-over and the window's end always come in.
  m_wanted = CTKHookMessageSet{WM_NCDESTROY, WM_HOOKMANAGER_SINKREMOVED};
  for (const CTKHookMessageSet& messages : m_clientMessages) m_wanted.Add(messages);
}

int CTKHookManager::CHookSink::Find(CTKHookManagerHookAble* pHook) const {
  for (INT_PTR i = 0; i < m_arrClients.GetSize(); ++i)
    if (m_arrClients[i] == pHook) return static_cast<int>(i);
  return -1;
}

void CTKHookManager::CHookSink::RemoveClient(CTKHookManagerHookAble* pHook) {
  const int index = Find(pHook);
  if (index >= 0) {
    m_arrClients.RemoveAt(index);
    m_clientMessages.erase(m_clientMessages.begin() + index);
    UpdateWanted();
    if (pHook->m_bAutoDestroy) delete pHook;
  }
  // When no client is left the window is unhooked, then the sink deleted, in that order because
  // Unhook needs the saved procedure. Callers must not touch the sink after this.
  if (m_arrClients.GetSize() == 0) {
    const HWND hWnd = m_hWnd;
    Unhook();
    GetHookManager()->RemoveSink(hWnd);  // deletes this sink
  }
}

BOOL CTKHookManager::CHookSink::OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam,
                                              LRESULT& lResult) {
  // wParam names the procedure that is leaving, so the hand-over is taken only by the sink that
  // calls it directly. The result 1 tells the sender that it was taken.
  if (nMessage == WM_HOOKMANAGER_SINKREMOVED && wParam == reinterpret_cast<WPARAM>(m_pOldWndProc)) {
    // The subclasser below this sink leaves and hands over what it had saved.
    m_pOldWndProc = reinterpret_cast<WNDPROC>(lParam);
    lResult = 1;
    return TRUE;
  }
  CTKHookManager* manager = GetHookManager();
  // The client added last is asked first. Answer 1 ends the message with lResult, 2 skips the
  // remaining clients but still lets the saved procedure run, and other answers move on to the
  // next client.
  for (INT_PTR i = m_arrClients.GetSize() - 1; i >= 0; --i) {
    if (i >= m_arrClients.GetSize()) continue;  // clients removed themselves meanwhile
    if (!m_clientMessages[static_cast<size_t>(i)].Contains(nMessage)) continue;
    const int answer = m_arrClients[i]->HandleHookedMessage(hWnd, nMessage, wParam, lParam, lResult);
    if (answer == 1) return TRUE;
    if (answer == 2) return FALSE;
    // Compares the pointer before the loop reads a member again, since the handler may have caused
    // this sink to be deleted.
    if (manager->FindSink(hWnd) != this) return FALSE;  // the sink went away with its last client
  }
  return FALSE;
}

void CTKHookManager::CHookSink::Unhook() {
  // Asked from another thread than the window's (the manager destroyed at
  // exit on whichever thread called exit): the window's thread may never
  // answer, so no message waits on it; the procedure is put back directly.
  const bool windowsThread = ::GetWindowThreadProcessId(m_hWnd, nullptr) == ::GetCurrentThreadId();
  if (!m_bWindowDestroyed && windowsThread && ::IsWindow(m_hWnd)) {
    const LRESULT taken =
        ::SendMessageW(m_hWnd, WM_HOOKMANAGER_SINKREMOVED, reinterpret_cast<WPARAM>(&CTKHookManager::HookWindowProc),
                       reinterpret_cast<LPARAM>(m_pOldWndProc));
    if (taken) return;  // a subclasser above this sink now calls the saved procedure itself
  }
  if (::IsWindow(m_hWnd)) WriteWndProc(m_hWnd, m_pOldWndProc);
}

// ---- the manager ---------------------------------------------------------------------------------

CTKHookManager::~CTKHookManager() {
  // Sinks are deleted directly rather than through RemoveSink, which would remove map entries
  // during the walk.
  POSITION pos = m_mapSinks.GetStartPosition();
  while (pos) {
    HWND hWnd = nullptr;
    CHookSink* sink = nullptr;
    m_mapSinks.GetNextAssoc(pos, hWnd, sink);
    sink->Unhook();
    delete sink;
  }
  m_mapSinks.RemoveAll();
  m_hWndLast = nullptr;
  m_pSinkLast = nullptr;
}

CTKHookManager* GetHookManager() {
  static CTKHookManager manager;
  return &manager;
}

// Remembers the last sink found, as messages tend to come in runs for one window. Misses are not
// remembered, so a newly added sink needs no cache reset.
CTKHookManager::CHookSink* CTKHookManager::FindSink(HWND hWnd) const {
  if (hWnd && hWnd == m_hWndLast) return m_pSinkLast;
  CHookSink* sink = nullptr;
  if (!m_mapSinks.Lookup(hWnd, sink)) return nullptr;
  m_hWndLast = hWnd;
  m_pSinkLast = sink;
  return sink;
}

// Does nothing for a null argument, a dead window or a client already hooked on this window.
void CTKHookManager::AddHook(HWND hWnd, CTKHookManagerHookAble* pHook) {
  if (!hWnd || !pHook || !::IsWindow(hWnd)) return;
  CHookSink* sink = FindSink(hWnd);
  if (!sink) {
    sink = new CHookSink(hWnd);
    m_mapSinks.SetAt(hWnd, sink);
  } else if (sink->Find(pHook) >= 0) {
    return;
  }
  sink->Add(pHook);
}

void CTKHookManager::RemoveHook(HWND hWnd, CTKHookManagerHookAble* pHook) {
  if (CHookSink* sink = FindSink(hWnd)) sink->RemoveClient(pHook);
}

void CTKHookManager::RemoveClient(CTKHookManagerHookAble* pHook) {
  // Collect first: removing the last client of a window changes the map.
  CArray<HWND, HWND> windows;
  POSITION pos = m_mapSinks.GetStartPosition();
  while (pos) {
    HWND hWnd = nullptr;
    CHookSink* sink = nullptr;
    m_mapSinks.GetNextAssoc(pos, hWnd, sink);
    if (sink->Find(pHook) >= 0) windows.Add(hWnd);
  }
  for (INT_PTR i = 0; i < windows.GetSize(); ++i) RemoveHook(windows[i], pHook);
}

void CTKHookManager::RemoveSink(HWND hWnd) {
  CHookSink* sink = FindSink(hWnd);
  if (!sink) return;
  m_mapSinks.RemoveKey(hWnd);
  // The lookup above has just cached this sink; left in place, the next FindSink for the same
  // handle would return a deleted object.
  if (m_pSinkLast == sink) {
    m_hWndLast = nullptr;
    m_pSinkLast = nullptr;
  }
  delete sink;
}

void CTKHookManager::RemoveAll(HWND hWnd, BOOL bDestroyed) {
  CHookSink* sink = FindSink(hWnd);
  if (!sink) return;
  // Set before Unhook, which then skips the hand-over message.
  sink->m_bWindowDestroyed = bDestroyed;
  sink->Unhook();
  RemoveSink(hWnd);
}

// Uses the parameters as they arrived, not changes a client made through its references.
LRESULT CTKHookManager::CallOriginalProc() {
  const MSG& msg = AfxGetThreadState()->m_lastSentMsg;
  return CallOriginalProcWithParams(msg.wParam, msg.lParam);
}

LRESULT CTKHookManager::CallOriginalProcWithParams(WPARAM wParam, LPARAM lParam) {
  const MSG& msg = AfxGetThreadState()->m_lastSentMsg;
  CHookSink* sink = FindSink(msg.hwnd);
  if (!sink) return 0;
  return ::CallWindowProcW(sink->m_pOldWndProc, msg.hwnd, msg.message, wParam, lParam);
}

LRESULT CTKHookManager::HookWindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
  CTKHookManager* manager = GetHookManager();
  CHookSink* sink = manager->FindSink(hWnd);
  if (!sink) return 0;
  // A message no client wants (a tree's notification per item, say) costs
  // one test: no client could read it as the current one.
  if (!sink->Wants(nMessage)) return ::CallWindowProcW(sink->m_pOldWndProc, hWnd, nMessage, wParam, lParam);
  CurrentMessageScope current(hWnd, nMessage, wParam, lParam);
  WNDPROC oldProc = sink->m_pOldWndProc;
  // Clients are not offered this message. RemoveAll deletes the sink, so the procedure to call was
  // copied beforehand.
  if (nMessage == WM_NCDESTROY) {
    manager->RemoveAll(hWnd, TRUE);
    return ::CallWindowProcW(oldProc, hWnd, nMessage, wParam, lParam);
  }
  LRESULT lResult = 0;
  if (sink->OnHookMessage(hWnd, nMessage, wParam, lParam, lResult)) return lResult;
  // A client may have removed the sink (and restored the procedure) meanwhile.
  if (CHookSink* still = manager->FindSink(hWnd)) oldProc = still->m_pOldWndProc;
  // Clients receive wParam and lParam by reference, so their changes reach the saved procedure
  // here.
  return ::CallWindowProcW(oldProc, hWnd, nMessage, wParam, lParam);
}
