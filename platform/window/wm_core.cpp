// Window handles, classes, creation and destruction, the window tree,
// window data (longs, properties, text).
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>

#include "platform/base/clock.h"
#include "platform/gdi/gdi_private.h"
#include "platform/window/wm_internal.h"

namespace pv::wm {

// ---- handle table ---------------------------------------------------------------------------
constinit std::atomic<Slot*> g_slotChunks[kChunks] = {};

namespace {
// The handle table. `mutex` guards everything in it: the slots (window,
// generation and thread of each handle index), the free slots and the
// creation order; and, while held, keeps every window it finds alive
// (FreeWindow frees the handle before deleting the window) and guards each
// window's `text`.
struct HandleTable {
  std::mutex mutex;
  size_t used = 1;               // slots handed out so far; slot 0 is never used
  std::deque<size_t> freeSlots;  // the slot freed longest ago first
  std::vector<HWND> order;       // live windows in creation order
  bool reuseLastFreed = false;   // tests only
};

// Built on first use, so code that creates windows during static initialisation of another source
// file still finds a constructed table.
HandleTable& Handles() {
  static HandleTable& t = *new HandleTable;
  return t;
}

// Null when the index has no slot yet.
Slot* SlotAt(size_t index) {
  // The acquire load pairs with the release store in AllocHandle: a reader that sees the chunk
  // pointer also sees its slots constructed, even when it does not hold the table lock.
  Slot* chunk = g_slotChunks[index >> kChunkBits].load(std::memory_order_acquire);
  return chunk ? chunk + (index & (kChunkSize - 1)) : nullptr;
}

// Callers hold the table lock.
Wnd* LookupLocked(HWND hwnd) {
  // A handle packs the slot index into its low kIndexBits bits and the slot's generation above
  // them. FreeHandle raises the generation, so a handle kept from before fails the comparison
  // below even when its slot holds a new window.
  uintptr_t v = reinterpret_cast<uintptr_t>(hwnd);
  size_t index = v & kIndexMask;
  unsigned gen = static_cast<unsigned>(v >> kIndexBits);
  // The cast to unsigned above can drop high bits of a 64-bit value, so values beyond 31 bits are
  // rejected here rather than taken for a live handle. The test against `used` also means that the
  // slot's chunk exists, which is why SlotAt's result is not checked for null.
  if (index == 0 || index >= Handles().used || v > 0x7FFFFFFFu) return nullptr;
  const Slot* s = SlotAt(index);
  Wnd* w = s->wnd.load(std::memory_order_relaxed);
  if (!w || s->gen.load(std::memory_order_relaxed) != gen) return nullptr;
  return w;
}

// The lock covers the lookup alone. Once it is released nothing here keeps the window alive, so
// the caller must know by other means that the pointer stays valid, for instance because it runs
// on the window's own thread.
Wnd* Lookup(HWND hwnd) {
  std::lock_guard<std::mutex> lock(Handles().mutex);
  return LookupLocked(hwnd);
}
}  // namespace

// Answers with copies rather than a Wnd pointer, so it can be called for another thread's window.
// The copied shared_ptr keeps the queue alive even if the window is destroyed right after the
// return. On false the outputs are left untouched.
bool WindowThreadOf(HWND hwnd, DWORD* tid, std::shared_ptr<ThreadQueue>* queue) {
  if (!hwnd) return false;
  if (Wnd* w = OwnWindow(hwnd)) {  // this thread's window: it cannot go away under us
    *tid = w->tid;
    *queue = w->queue;
    return true;
  }
  std::lock_guard<std::mutex> lock(Handles().mutex);
  Wnd* w = LookupLocked(hwnd);
  if (!w) return false;
  // The window cannot be deleted while the lock is held (FreeWindow frees
  // the handle first), and tid/queue never change after creation.
  *tid = w->tid;
  *queue = w->queue;
  return true;
}

// Text is replaced under the table lock because CopyWndText may be reading it from another thread
// at the same moment. The string is built by the caller beforehand, so the lock is held for little
// more than the move.
void SetWndText(Wnd* w, std::u16string text) {
  std::lock_guard<std::mutex> lock(Handles().mutex);
  w->text = std::move(text);
}

// Distinguishes a missing window (-1) from nothing copied (0), so a caller that reports plain
// lengths has to clamp the result. The count excludes the terminator: "Hello" into a buffer of
// size 4 stores "Hel" plus a zero and returns 3.
int CopyWndText(HWND hwnd, LPWSTR buffer, int size) {
  if (!hwnd) return -1;
  std::lock_guard<std::mutex> lock(Handles().mutex);
  Wnd* w = LookupLocked(hwnd);
  if (!w) return -1;
  if (!buffer || size <= 0) return 0;
  int n = std::min(static_cast<int>(w->text.size()), size - 1);
  std::copy(w->text.begin(), w->text.begin() + n, buffer);
  buffer[n] = 0;
  return n;
}

// Guards the parent and child links. It is recursive because LinkToParent holds it while calling
// EnforceTopmostBands, which locks it again; a plain mutex would deadlock there.
std::recursive_mutex& TreeMutex() {
  static std::recursive_mutex& m = *new std::recursive_mutex;
  return m;
}

// Returns handles instead of pointers, topmost window first, because the lock ends with this call
// and a window may be gone by the time the caller reaches it.
std::vector<HWND> TopLevelWindows() {
  std::lock_guard<std::recursive_mutex> lock(TreeMutex());
  std::vector<HWND> tops;
  for (Wnd* c : Desktop()->children) tops.push_back(c->hwnd);
  return tops;
}

// Picks a slot, publishes the window in it and builds the handle. Freed slots are passed over
// until more than 64 are waiting, so in normal running a slot is reused after at least 64 others
// have been freed behind it. When the index space is full, the oldest free slot is taken however
// few there are.
HWND AllocHandle(Wnd* w) {
  HandleTable& t = Handles();
  std::lock_guard<std::mutex> lock(t.mutex);
  size_t index;
  if (t.reuseLastFreed && !t.freeSlots.empty()) {
    index = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else if (t.freeSlots.size() > 64 || (t.used >= kIndexMask && !t.freeSlots.empty())) {
    // The slot freed longest ago, so a stale handle stays stale for long.
    index = t.freeSlots.front();
    t.freeSlots.pop_front();
  } else {
    // No unused index and no free slot: the null goes back to CreateWindowEx, which reports
    // ERROR_NOT_ENOUGH_MEMORY.
    if (t.used >= kIndexMask) return nullptr;
    index = t.used++;
    // Chunks are allocated when the first index inside them is handed out and are not released, so
    // a Slot address stays valid for readers without the lock.
    auto& chunk = g_slotChunks[index >> kChunkBits];
    if (!chunk.load(std::memory_order_relaxed)) chunk.store(new Slot[kChunkSize], std::memory_order_release);
  }
  Slot* s = SlotAt(index);
  s->tid.store(w->tid, std::memory_order_relaxed);
  s->wnd.store(w, std::memory_order_release);  // after the thread: see OwnWindow
  uintptr_t gen = s->gen.load(std::memory_order_relaxed);
  HWND h = reinterpret_cast<HWND>((gen << kIndexBits) | index);
  t.order.push_back(h);
  return h;
}

// Clears the slot, then raises its generation so that copies of the old handle stop matching. An
// index that was not handed out is ignored. Must run before the Wnd is deleted, since a thread
// holding the table lock relies on found windows being alive.
void FreeHandle(HWND hwnd) {
  uintptr_t v = reinterpret_cast<uintptr_t>(hwnd);
  size_t index = v & kIndexMask;
  HandleTable& t = Handles();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (index == 0 || index >= t.used) return;
  Slot* s = SlotAt(index);
  s->wnd.store(nullptr, std::memory_order_relaxed);
  // A slot whose generations are used up is retired, never reused: starting
  // it again at generation 1 would make its old handles valid again.
  const unsigned gen = s->gen.load(std::memory_order_relaxed);
  if (gen < kGenMask) {
    s->gen.store(gen + 1, std::memory_order_relaxed);
    t.freeSlots.push_back(index);
  }
  auto& order = t.order;
  auto it = std::find(order.begin(), order.end(), hwnd);
  if (it != order.end()) order.erase(it);
}

void SetWindowSlotReuseLastFreedForTesting(bool on) {
  std::lock_guard<std::mutex> lock(Handles().mutex);
  Handles().reuseLastFreed = on;
}

// Changes the most recently freed slot, which is the one AllocHandle takes next when
// reuseLastFreed is on. The value is clamped to 1..kGenMask; with kGenMask itself, the next
// FreeHandle of that slot retires it. Does nothing when no slot is free.
void SetNextWindowGenerationForTesting(unsigned gen) {
  std::lock_guard<std::mutex> lock(Handles().mutex);
  if (!Handles().freeSlots.empty())
    SlotAt(Handles().freeSlots.back())->gen.store(std::clamp(gen, 1u, kGenMask), std::memory_order_relaxed);
}

Wnd* LookupUnderLock(HWND hwnd) { return hwnd ? Lookup(hwnd) : nullptr; }

// The variant that sets ERROR_INVALID_WINDOW_HANDLE on failure; LookupUnderLock answers null and
// leaves the last error alone.
Wnd* FromHandleElsewhere(HWND hwnd) {
  Wnd* w = LookupUnderLock(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

// A snapshot in creation order. Callers that send messages while walking it must look each handle
// up again, because a handler can destroy windows further on in the list.
std::vector<HWND> AllWindows() {
  std::lock_guard<std::mutex> lock(Handles().mutex);
  return Handles().order;
}

// ---- threads ----------------------------------------------------------------------------------
// The same thread ids as GetCurrentThreadId, so PostThreadMessage finds queues.
constinit thread_local DWORD t_currentTid = 0;
DWORD FirstCurrentTid() { return t_currentTid = ::GetCurrentThreadId(); }

namespace {
// The message queues of the threads that have one, by thread id. `mutex`
// guards the map; each queue has its own lock for its contents.
struct QueueRegistry {
  std::mutex mutex;
  std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> byThread;
};

QueueRegistry& Queues() {
  static QueueRegistry& r = *new QueueRegistry;
  return r;
}
}  // namespace

// Search and insertion happen under one lock, so two threads asking for the same id get the same
// queue. Without `create`, a thread that has no queue yields null and the map stays unchanged.
std::shared_ptr<ThreadQueue> QueueFor(DWORD tid, bool create) {
  std::lock_guard<std::mutex> lock(Queues().mutex);
  auto& qs = Queues().byThread;
  auto it = qs.find(tid);
  if (it != qs.end()) return it->second;
  if (!create) return nullptr;
  auto q = std::make_shared<ThreadQueue>();
  q->tid = tid;
  qs[tid] = q;
  return q;
}

// Gives the calling thread its queue, creating and registering it at the first call and caching it
// in thread-local storage afterwards. The clock listener is a function static, so it is installed
// once for the process, by whichever thread gets here first, and serves the queues of later
// threads too.
std::shared_ptr<ThreadQueue> CurrentQueue() {
  static thread_local std::shared_ptr<ThreadQueue> q;
  if (!q) {
    // When fake time moves, waiting loops look at their timers again.
    static const int listener = pv::Clock::AddListener([] {
      std::vector<std::shared_ptr<ThreadQueue>> all;
      {
        std::lock_guard<std::mutex> lock(Queues().mutex);
        for (auto& [tid, queue] : Queues().byThread) all.push_back(queue);
      }
      // The queues were copied out first so that the registry lock is no longer held while the
      // queue locks are taken. Holding both would tie the two kinds of lock to one order
      // throughout the program.
      for (auto& queue : all) {
        {
          std::lock_guard<std::mutex> lock(queue->m);
          queue->wake = true;
        }
        queue->cv.notify_all();
      }
    });
    (void)listener;
    q = QueueFor(CurrentTid(), true);
  }
  return q;
}

// Caches the raw pointer to avoid copying a shared_ptr at each use. It stays good because the
// registry's map holds a reference of its own and this code does not erase entries.
ThreadQueue& MyQueue() {
  static thread_local ThreadQueue* q = CurrentQueue().get();  // the registry keeps it
  return *q;
}

// The flag is set under the queue's lock so that a thread that has tested it and is about to wait
// on `cv` cannot miss the change. The notification follows after unlocking, so the woken thread
// need not block on the lock at once. The further calls reach threads that wait somewhere other
// than on `cv`.
void WakeQueue(ThreadQueue& q) {
  {
    std::lock_guard<std::mutex> lock(q.m);
    q.wake = true;
  }
  q.signal.store(true);
  q.cv.notify_all();
  ActiveBackend().WakeUp();
  pv::WakeWaiters();  // a thread in MsgWaitForMultipleObjects
}

// The window manager's tables are never destroyed: like the system they stand
// for, they must outlive every static object of the program (an application
// object's destructor still frees menus and windows at exit).
UiState& Ui() {
  static UiState& s = *new UiState;
  return s;
}

// ---- desktop ----------------------------------------------------------------------------------
namespace {
// A nonzero answer to WM_ERASEBKGND says that the background has been dealt with, so default
// erasing is skipped for the root windows.
LRESULT DesktopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ERASEBKGND) return 1;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Root windows are built by hand, outside CreateWindowEx: they have no class, get no thread or
// queue here and receive no creation messages. Code that reads `cls` must therefore accept null,
// as GetClassName and GetClassLongPtr do.
Wnd* MakeRoot(const char16_t* name) {
  Wnd* w = new Wnd();
  w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  w->proc = DesktopProc;
  w->text = name;
  w->created = true;
  w->hwnd = AllocHandle(w);
  return w;
}
}  // namespace

// The root of visible windows, made at the first call. Its size comes from the first monitor when
// one is configured at that moment, otherwise it is 1280 by 1024. Right and bottom are used as
// width and height, which fits a first monitor placed at 0,0.
Wnd* Desktop() {
  static Wnd* d = [] {
    Wnd* w = MakeRoot(u"");
    int cx = 1280, cy = 1024;
    if (!Ui().system.monitors.empty()) {
      cx = Ui().system.monitors[0].rect.right;
      cy = Ui().system.monitors[0].rect.bottom;
    }
    w->rect = RECT{0, 0, cx, cy};
    w->client = w->rect;
    // As on a desktop, a change of the system colours reaches every
    // top-level window.
    GdiSetSysColorListener([] { SendMessage(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0); });
    return w;
  }();
  return d;
}

// The root for message-only windows. It lacks WS_VISIBLE, and IsVisibleChain answers false on
// reaching it, so nothing below it counts as visible whatever its own style says.
Wnd* MessageRoot() {
  static Wnd* m = [] {
    Wnd* w = MakeRoot(u"");
    w->style = WS_POPUP;
    w->messageOnly = true;
    return w;
  }();
  return m;
}

// ---- classes ----------------------------------------------------------------------------------
namespace {
// The registered window classes and the next class atom: the UI thread's.
struct ClassTable {
  // Held through unique_ptr so that a class keeps its address when the vector grows: each Wnd
  // points straight at its class.
  std::vector<std::unique_ptr<WndClass>> classes;
  // Numbers for classes registered by name, counted upwards from here. A class registered by
  // integer keeps that integer as its atom.
  ATOM nextAtom = 0xC000;
};
ClassTable& Classes() {
  static ClassTable& t = *new ClassTable;
  return t;
}
// Folds ASCII letters alone: 'a' (97) becomes 'A' (65), while an accented letter compares as it
// is. Class, message and property names share this rule through SameName.
char16_t Upper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }
bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}
// A null string becomes an empty view, so WM_SETTEXT with a null pointer clears the text. The view
// does not own the characters and must not outlive them.
std::u16string_view View(LPCWSTR s) {
  if (!s) return {};
  size_t n = 0;
  while (s[n]) ++n;
  return std::u16string_view(s, n);
}

// An integer name is compared with the atoms, and this finds named classes too, by the atom that
// registration returned. A string is compared with the names, ignoring ASCII case. The instance
// handle plays no part, so names are unique across the whole process.
WndClass* FindClass(LPCWSTR name) {
  if (!name) return nullptr;
  if (IS_INTRESOURCE(name)) {
    ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    for (auto& c : Classes().classes)
      if (c->atom == atom) return c.get();
    return nullptr;
  }
  std::u16string_view n = View(name);
  for (auto& c : Classes().classes)
    if (SameName(c->name, n)) return c.get();
  return nullptr;
}

// Checks the input, builds the class completely and appends it last, so a failed registration
// leaves no entry behind. Names and menu names are copied, and the caller's strings may go away
// afterwards. Returns the class atom, or 0 with the last error set.
ATOM RegisterClassImpl(const WNDCLASSEXW& wc) {
  if (!wc.lpszClassName || !wc.lpfnWndProc || wc.cbClsExtra < 0 || wc.cbWndExtra < 0 || wc.cbClsExtra > 40000 ||
      wc.cbWndExtra > 40000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A duplicate string name is caught before anything is allocated; an integer name is checked
  // further down.
  if (!IS_INTRESOURCE(wc.lpszClassName) && FindClass(wc.lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_unique<WndClass>();
  c->atom = Classes().nextAtom++;
  if (IS_INTRESOURCE(wc.lpszClassName)) {
    c->atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(wc.lpszClassName));
    if (FindClass(wc.lpszClassName)) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  } else {
    c->name = std::u16string(View(wc.lpszClassName));
  }
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  c->clsExtra = wc.cbClsExtra;
  c->wndExtra = wc.cbWndExtra;
  c->inst = wc.hInstance;
  c->icon = wc.hIcon;
  c->iconSm = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->brush = wc.hbrBackground;
  if (wc.lpszMenuName) {
    // A menu is kept either as an integer id or as a name, not both. CreateWindowEx and
    // GetClassInfoEx look at `menuId` first, and zero there means that the name applies.
    if (IS_INTRESOURCE(wc.lpszMenuName)) c->menuId = reinterpret_cast<ULONG_PTR>(wc.lpszMenuName);
    else c->menuName = std::u16string(View(wc.lpszMenuName));
  }
  // Class extra bytes start as zero and are shared by the windows of the class. The range check
  // above keeps the count non-negative, so the cast cannot turn it into a huge size.
  c->extra.assign(static_cast<size_t>(wc.cbClsExtra), 0);
  c->global = (wc.style & CS_GLOBALCLASS) != 0;
  ATOM atom = c->atom;
  Classes().classes.push_back(std::move(c));
  return atom;
}
}  // namespace

const char16_t kPopupMenuClass[] = u"#32768";

}  // namespace pv::wm

using namespace pv::wm;

ATOM RegisterClassEx(const WNDCLASSEXW* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return RegisterClassImpl(*wc);
}
ATOM RegisterClassExW(const WNDCLASSEXW* wc) { return RegisterClassEx(wc); }

// Widens the older structure and takes the common path. It has no small icon member, so `hIconSm`
// stays null from the value initialisation.
ATOM RegisterClass(const WNDCLASSW* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXW ex{};
  ex.cbSize = sizeof(ex);
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return RegisterClassImpl(ex);
}
ATOM RegisterClassW(const WNDCLASSW* wc) { return RegisterClass(wc); }

// Matches by name or atom alone; the instance is ignored. An atom works here in place of the
// string, as it does in FindClass.
BOOL UnregisterClass(LPCWSTR className, HINSTANCE) {
  WndClass* c = FindClass(className);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // Windows hold a raw pointer to their class, so it may be removed once its count is zero.
  // CreateWindowEx raises the count and FreeWindow lowers it, which means that a window still
  // being destroyed blocks the removal.
  if (c->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  auto& cs = Classes().classes;
  cs.erase(std::remove_if(cs.begin(), cs.end(), [&](const std::unique_ptr<WndClass>& p) { return p.get() == c; }),
           cs.end());
  return TRUE;
}
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE inst) { return UnregisterClass(className, inst); }

// Returns the atom, which serves as the true value. The menu and class name strings point into the
// class table and stay valid until the class is unregistered, so a caller that needs them longer
// must copy them.
BOOL GetClassInfoEx(HINSTANCE, LPCWSTR className, WNDCLASSEXW* wc) {
  WndClass* c = FindClass(className);
  if (!c || !wc) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  wc->cbClsExtra = c->clsExtra;
  wc->cbWndExtra = c->wndExtra;
  wc->hInstance = c->inst;
  wc->hIcon = c->icon;
  wc->hIconSm = c->iconSm;
  wc->hCursor = c->cursor;
  wc->hbrBackground = c->brush;
  // Mirrors how registration stored the menu: an integer id goes back as an integer resource, a
  // name as a string, and a class without a menu as null.
  wc->lpszMenuName =
      c->menuId ? reinterpret_cast<LPCWSTR>(c->menuId) : (c->menuName.empty() ? nullptr : c->menuName.c_str());
  wc->lpszClassName = IS_INTRESOURCE(className) ? className : c->name.c_str();
  return c->atom;
}
BOOL GetClassInfoExW(HINSTANCE inst, LPCWSTR className, WNDCLASSEXW* wc) { return GetClassInfoEx(inst, className, wc); }

BOOL GetClassInfo(HINSTANCE inst, LPCWSTR className, WNDCLASSW* wc) {
  WNDCLASSEXW ex{};
  if (!wc || !GetClassInfoEx(inst, className, &ex)) return FALSE;
  wc->style = ex.style;
  wc->lpfnWndProc = ex.lpfnWndProc;
  wc->cbClsExtra = ex.cbClsExtra;
  wc->cbWndExtra = ex.cbWndExtra;
  wc->hInstance = ex.hInstance;
  wc->hIcon = ex.hIcon;
  wc->hCursor = ex.hCursor;
  wc->hbrBackground = ex.hbrBackground;
  wc->lpszMenuName = ex.lpszMenuName;
  wc->lpszClassName = ex.lpszClassName;
  return TRUE;
}
BOOL GetClassInfoW(HINSTANCE inst, LPCWSTR className, WNDCLASSW* wc) { return GetClassInfo(inst, className, wc); }

// Non-negative indexes address the class extra bytes, negative ones the named fields. A zero
// result can be a real value, so the last error is what tells a bad index apart.
ULONG_PTR GetClassLongPtr(HWND hwnd, int index) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !w->cls) return 0;
  WndClass* c = w->cls;
  if (index >= 0) {
    // With 12 extra bytes, index 4 gives a full 8-byte value (4 + 8 = 12), index 8 gives the last
    // 4 bytes zero-extended, and index 9 fails with ERROR_INVALID_INDEX.
    if (static_cast<size_t>(index) + sizeof(ULONG_PTR) > c->extra.size()) {
      // a 32-bit read of the last bytes is still fine
      if (static_cast<size_t>(index) + sizeof(DWORD) <= c->extra.size()) {
        DWORD v;
        std::memcpy(&v, c->extra.data() + index, sizeof(v));
        return v;
      }
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    ULONG_PTR v;
    std::memcpy(&v, c->extra.data() + index, sizeof(v));
    return v;
  }
  switch (index) {
    case GCLP_MENUNAME:
      return c->menuId ? c->menuId : reinterpret_cast<ULONG_PTR>(c->menuName.c_str());
    case GCLP_HBRBACKGROUND:
      return reinterpret_cast<ULONG_PTR>(c->brush);
    case GCLP_HCURSOR:
      return reinterpret_cast<ULONG_PTR>(c->cursor);
    case GCLP_HICON:
      return reinterpret_cast<ULONG_PTR>(c->icon);
    case GCLP_HICONSM:
      return reinterpret_cast<ULONG_PTR>(c->iconSm);
    case GCLP_HMODULE:
      return reinterpret_cast<ULONG_PTR>(c->inst);
    case GCL_CBWNDEXTRA:
      return static_cast<ULONG_PTR>(c->wndExtra);
    case GCL_CBCLSEXTRA:
      return static_cast<ULONG_PTR>(c->clsExtra);
    case GCLP_WNDPROC:
      return reinterpret_cast<ULONG_PTR>(c->proc);
    case GCL_STYLE:
      return c->style;
    case GCW_ATOM:
      return c->atom;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}
ULONG_PTR GetClassLongPtrW(HWND hwnd, int index) { return GetClassLongPtr(hwnd, index); }
// The procedure and the menu name can be pointers, which 32 bits cannot carry, so they are
// refused. Other values go through the pointer-sized form and are cut to 32 bits.
DWORD GetClassLong(HWND hwnd, int index) {
  if (index == GCLP_WNDPROC || index == GCLP_MENUNAME) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  return static_cast<DWORD>(GetClassLongPtr(hwnd, index));
}
DWORD GetClassLongW(HWND hwnd, int index) { return GetClassLong(hwnd, index); }

// Changes the class itself, so each window of the class sees fields that are read through `cls`.
// The atom, the menu name and the number of class extra bytes can be read but not set: they end in
// the default case.
ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !w->cls) return 0;
  WndClass* c = w->cls;
  // Read before the store, because the old value is the return value.
  ULONG_PTR old = GetClassLongPtr(hwnd, index);
  if (index >= 0) {
    if (static_cast<size_t>(index) + sizeof(LONG_PTR) > c->extra.size()) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    std::memcpy(c->extra.data() + index, &value, sizeof(value));
    return old;
  }
  switch (index) {
    case GCLP_HBRBACKGROUND:
      c->brush = reinterpret_cast<HBRUSH>(value);
      break;
    case GCLP_HCURSOR:
      c->cursor = reinterpret_cast<HCURSOR>(value);
      break;
    case GCLP_HICON:
      c->icon = reinterpret_cast<HICON>(value);
      break;
    case GCLP_HICONSM:
      c->iconSm = reinterpret_cast<HICON>(value);
      break;
    case GCLP_HMODULE:
      c->inst = reinterpret_cast<HINSTANCE>(value);
      break;
    case GCLP_WNDPROC:
      // Affects windows created from now on. CreateWindowEx copies the procedure into the window,
      // and existing windows keep the one they have.
      c->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GCL_STYLE:
      c->style = static_cast<UINT>(value);
      break;
    case GCL_CBWNDEXTRA:
      // Counts for later windows alone, since the extra bytes of a window are allocated when it is
      // created.
      c->wndExtra = static_cast<int>(value);
      break;
    default:
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
  return old;
}
ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value) { return SetClassLongPtr(hwnd, index, value); }
// Extra bytes are handled here with a 32-bit copy. Going through the pointer-sized form would
// write 8 bytes and overwrite the 4 that follow.
DWORD SetClassLong(HWND hwnd, int index, LONG value) {
  if (index == GCLP_WNDPROC || index == GCLP_MENUNAME) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  if (index >= 0) {
    Wnd* w = FromHandle(hwnd);
    if (!w || !w->cls || static_cast<size_t>(index) + sizeof(LONG) > w->cls->extra.size()) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    DWORD old;
    std::memcpy(&old, w->cls->extra.data() + index, sizeof(old));
    std::memcpy(w->cls->extra.data() + index, &value, sizeof(value));
    return old;
  }
  return static_cast<DWORD>(SetClassLongPtr(hwnd, index, value));
}
DWORD SetClassLongW(HWND hwnd, int index, LONG value) { return SetClassLong(hwnd, index, value); }

namespace {
// Copies what fits and terminates it, returning the length without the terminator; a null buffer
// or a size below 1 gives 0. Size 1 stores just the terminator. The comparison is done in size_t
// so that a very long string is not narrowed before it is cut.
int CopyOut(const std::u16string& s, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  int n = static_cast<int>(std::min<size_t>(s.size(), static_cast<size_t>(size - 1)));
  std::memcpy(buffer, s.data(), static_cast<size_t>(n) * sizeof(WCHAR));
  buffer[n] = 0;
  return n;
}
}  // namespace

// A window without a class is one of the roots and answers with the desktop's system class name. A
// class registered by integer has no name, so its atom is written in decimal: atom 50000 reads
// "#50000".
int GetClassName(HWND hwnd, LPWSTR buffer, int size) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return 0;
  if (!w->cls) return CopyOut(u"#32769", buffer, size);
  if (w->cls->name.empty()) {
    std::u16string n = u"#";
    for (char c : std::to_string(w->cls->atom)) n += static_cast<char16_t>(c);
    return CopyOut(n, buffer, size);
  }
  return CopyOut(w->cls->name, buffer, size);
}
int GetClassNameW(HWND hwnd, LPWSTR buffer, int size) { return GetClassName(hwnd, buffer, size); }

// Returns the same number for the same name, ignoring ASCII case, for as long as the process runs.
// This holds because names are appended and not removed: the number is 0xC000 plus the position in
// the list, so the first name gets 0xC000 and the third 0xC002.
UINT RegisterWindowMessage(LPCWSTR name) {
  // Any thread may register: `mutex` guards the names, whose places give
  // the message numbers.
  struct MessageNames {
    std::mutex mutex;
    std::vector<std::u16string> names;
  };
  static MessageNames& registered = *new MessageNames;
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::mutex> lock(registered.mutex);
  auto& names = registered.names;
  std::u16string_view n = View(name);
  for (size_t i = 0; i < names.size(); ++i)
    if (SameName(names[i], n)) return static_cast<UINT>(0xC000 + i);
  // Keeps the numbers within 16 bits: the last name accepted has position 0x3FFE and gets 0xFFFE.
  if (names.size() >= 0x3FFF) return 0;
  names.emplace_back(n);
  return static_cast<UINT>(0xC000 + names.size() - 1);
}
UINT RegisterWindowMessageW(LPCWSTR name) { return RegisterWindowMessage(name); }

// ---- tree helpers -----------------------------------------------------------------------------
namespace pv::wm {

// Top-level means linked directly below one of the two roots, whatever the WS_CHILD bit says. A
// window that is unlinked at the moment is not top-level.
bool IsTopLevel(const Wnd* w) { return w && (w->parent == Desktop() || w->parent == MessageRoot()); }

// Climbs to the window just below a root. The roots themselves give null; a window with no parent
// link is returned as it is.
Wnd* TopLevelOf(Wnd* w) {
  while (w && w->parent && !IsTopLevel(w)) w = w->parent;
  if (w == Desktop() || w == MessageRoot()) return nullptr;
  return w;
}

// Strict: a window is not its own ancestor. The walk follows parents and not owners, so an owned
// pop-up does not count as lying inside its owner.
bool IsAncestorOf(const Wnd* anc, const Wnd* w) {
  for (const Wnd* p = w ? w->parent : nullptr; p; p = p->parent)
    if (p == anc) return true;
  return false;
}

// Visible means that the window and its ancestors up to the desktop have WS_VISIBLE. One hidden
// parent hides the whole branch although the children keep their own bit, and a chain that ends
// before the desktop counts as hidden.
bool IsVisibleChain(const Wnd* w) {
  for (; w; w = w->parent) {
    if (w == Desktop()) return true;
    if (w == MessageRoot()) return false;
    if (!(w->style & WS_VISIBLE)) return false;
  }
  return false;
}

// Harmless for a window that has no parent, so it may be called again after the window was
// unlinked.
void UnlinkFromParent(Wnd* w) {
  std::lock_guard<std::recursive_mutex> lock(TreeMutex());
  if (!w->parent) return;
  auto& c = w->parent->children;
  c.erase(std::remove(c.begin(), c.end(), w), c.end());
  w->parent = nullptr;
}

// Inserts the window among its siblings, where the front of the list is the top of the z-order.
// `insertAfter` is a position constant or a sibling's handle; the window goes directly below that
// sibling, or to the top when the handle is not among the children. The window must have been
// unlinked first, or it would appear in two lists.
void LinkToParent(Wnd* w, Wnd* parent, HWND insertAfter) {
  std::lock_guard<std::recursive_mutex> lock(TreeMutex());
  w->parent = parent;
  auto& c = parent->children;
  if (insertAfter == HWND_BOTTOM) {
    c.push_back(w);
  } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
    c.insert(c.begin(), w);
  } else {
    auto it = std::find_if(c.begin(), c.end(), [&](Wnd* x) { return x->hwnd == insertAfter; });
    if (it == c.end()) c.insert(c.begin(), w);
    else c.insert(it + 1, w);
  }
  // Insertion ignores the topmost and owner rules, so they are restored at once. They apply to the
  // desktop's children alone.
  if (parent == Desktop()) EnforceTopmostBands();
}

// Top-level z-order keeps topmost windows above the others, and owned
// windows above their owners.
void EnforceTopmostBands() {
  std::lock_guard<std::recursive_mutex> lock(TreeMutex());
  auto& c = Desktop()->children;
  // A stable partition keeps the relative order inside both bands, so windows that already obey
  // the rule do not change places.
  std::stable_partition(c.begin(), c.end(), [](Wnd* x) { return (x->exStyle & WS_EX_TOPMOST) != 0; });
  // Owned windows above their owner: move any owner that sits above one of
  // its owned windows (same band) to just below its lowest owned window.
  for (size_t guard = 0; guard < c.size() * 2 + 2; ++guard) {
    // Each round makes at most one move and then starts over, because a move shifts the indexes.
    // The number of rounds is bounded, so ownership links that cannot be satisfied do not loop
    // here for ever. Example, top first: A, B, C with B and C owned by A becomes B, A, C in the
    // first round and B, C, A in the second.
    bool moved = false;
    for (size_t i = 0; i < c.size() && !moved; ++i) {
      Wnd* owner = c[i];
      for (size_t j = i + 1; j < c.size(); ++j) {
        Wnd* o = c[j];
        bool owned = false;
        // Follows the whole chain of owners, so a window owned indirectly also stays above the
        // window at the end of the chain.
        for (Wnd* p = o->owner; p; p = p->owner)
          if (p == owner) owned = true;
        if (owned &&
            ((o->exStyle & WS_EX_TOPMOST) == (owner->exStyle & WS_EX_TOPMOST) || (o->exStyle & WS_EX_TOPMOST))) {
          // Erasing position i moves the later entries up by one, so inserting at j puts the owner
          // directly below the owned window that was found there.
          c.erase(c.begin() + static_cast<long>(i));
          c.insert(c.begin() + static_cast<long>(j), owner);
          moved = true;
          break;
        }
      }
    }
    if (!moved) break;
  }
}

}  // namespace pv::wm

// ---- creation ---------------------------------------------------------------------------------
namespace {

// Tells the chain of parents that a child was created or destroyed. It climbs as long as the
// current window is a WS_CHILD without WS_EX_NOPARENTNOTIFY and stops below a root. Every parent
// receives the original child's handle and id, the event being in the low word and the id, cut to
// 16 bits, in the high word. Handles are looked up again at each level because a handler may
// destroy windows.
void SendParentNotify(Wnd* child, UINT event) {
  HWND h = child->hwnd;
  for (;;) {
    Wnd* w = FromHandleQuiet(h);
    if (!w || !(w->style & WS_CHILD) || (w->exStyle & WS_EX_NOPARENTNOTIFY)) return;
    Wnd* p = w->parent;
    if (!p || p == Desktop() || p == MessageRoot()) return;
    Send(p->hwnd, WM_PARENTNOTIFY, MAKEWPARAM(event, static_cast<WORD>(child->id)),
         reinterpret_cast<LPARAM>(child->hwnd));
    h = p->hwnd;
  }
}

// The last step of a window's life, run after its messages, timers and menus are gone. The window
// leaves the tree and the handle table before it is deleted, so that neither can lead to freed
// memory. The class count drops here and not earlier, because the class must outlive the window.
void FreeWindow(Wnd* w) {
  if (w->cls) w->cls->windows--;
  if (w->windowRgn) DeleteObject(w->windowRgn);
  w->windowRgn = nullptr;
  UnlinkFromParent(w);
  FreeHandle(w->hwnd);
  delete w;
}

}  // namespace

// Builds the window in the order that programs rely on: style and size defaults, handle and tree
// link, the CBT hook, WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, the parent's
// notice and finally showing. Any of these can run program code that destroys the window, so the
// handle is looked up again after each and null is returned when the window has gone.
HWND CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int cx, int cy,
                    HWND parentHandle, HMENU menuOrId, HINSTANCE inst, LPVOID param) {
  WndClass* cls = FindClass(className);
  if (!cls) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return nullptr;
  }
  Wnd* parent = Desktop();
  Wnd* owner = nullptr;
  bool messageOnly = false;
  if (parentHandle == HWND_MESSAGE) {
    // The message root takes the place of the parent, and WS_CHILD is dropped so that later code
    // treats the window as a top-level one without an owner.
    parent = MessageRoot();
    messageOnly = true;
    style &= ~static_cast<DWORD>(WS_CHILD);
  } else if (style & WS_CHILD) {
    parent = FromHandle(parentHandle);
    if (!parent) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
    if (parent->tid != CurrentTid() && parent != Desktop()) {
      // A child always lives on its parent's thread's queue here.
    }
  } else if (parentHandle) {
    // For a window that is not a child the handle names an owner, not a parent. A child window
    // given here is replaced by the top-level window that contains it, and the desktop counts as
    // no owner.
    Wnd* o = FromHandle(parentHandle);
    if (!o) return nullptr;
    while (o && !IsTopLevel(o)) o = o->parent;
    owner = (o == Desktop()) ? nullptr : o;
  }

  bool child = (style & WS_CHILD) != 0;
  // Neither child nor pop-up means an overlapped window, which gets a caption even if the caller
  // did not ask for one.
  if (!child && !(style & WS_POPUP)) {
    style |= WS_CAPTION | WS_CLIPSIBLINGS;
  }
  if (!child) style |= WS_CLIPSIBLINGS;
  // WS_CAPTION consists of two bits, so it is compared as a whole; testing for nonzero would also
  // match a window with WS_BORDER alone. WS_EX_WINDOWEDGE is derived from the frame styles, and
  // what the caller passed for it does not matter.
  if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_THICKFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    exStyle |= WS_EX_WINDOWEDGE;
  else exStyle &= ~static_cast<DWORD>(WS_EX_WINDOWEDGE);
  if (child && parent && (parent->exStyle & WS_EX_LAYOUTRTL) && !(parent->exStyle & WS_EX_NOINHERITLAYOUT))
    exStyle |= WS_EX_LAYOUTRTL;

  // Default position and size for overlapped windows.
  RECT work{0, 0, 1280, 1024};
  // The rectangle above is the fallback: `work` keeps 1280 by 1024 if the call does not fill it.
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  if (!child && !(style & WS_POPUP)) {
    // A default x decides y as well, and the y argument is ignored. Windows cascade in eight steps
    // and then start again: with a step of 23, a cascade count of 2 opens the window 46 pixels
    // right of and below the work area's corner, and count 8 is back in the corner.
    if (x == CW_USEDEFAULT) {
      int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
      x = work.left + step * (Ui().system.cascade % 8);
      y = work.top + step * (Ui().system.cascade % 8);
      Ui().system.cascade++;
    }
    // A default width decides the height as well. Three quarters of a 1280 by 1024 work area is
    // 960 by 768.
    if (cx == CW_USEDEFAULT) {
      cx = (work.right - work.left) * 3 / 4;
      cy = (work.bottom - work.top) * 3 / 4;
    }
  }
  // Defaults that are still open belong to children, pop-ups or a lone y or cy, and become 0.
  if (x == CW_USEDEFAULT) x = 0;
  if (y == CW_USEDEFAULT) y = 0;
  if (cx == CW_USEDEFAULT) cx = 0;
  if (cy == CW_USEDEFAULT) cy = 0;
  if (cx < 0) cx = 0;
  if (cy < 0) cy = 0;

  Wnd* w = new Wnd();
  w->tid = CurrentTid();
  w->queue = CurrentQueue();
  w->cls = cls;
  cls->windows++;
  w->proc = cls->proc;
  // Visible, minimised and maximised are left out for now. The window has to go through ShowWindow
  // at the end to reach these states, and while it is being created it must not count as visible.
  // The CREATESTRUCT still carries the style bits as asked for.
  w->style = style & ~static_cast<DWORD>(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  w->exStyle = exStyle;
  w->inst = inst;
  w->owner = owner;
  w->messageOnly = messageOnly;
  w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
  // The one argument has two meanings: a control id for a child, a menu handle otherwise.
  // GetWindowLongPtr with GWLP_ID follows the same split.
  if (child) w->id = reinterpret_cast<UINT_PTR>(menuOrId);
  else w->menu = menuOrId;
  // Position and size become edges: x 10, y 20, width 300 and height 200 give 10, 20, 310, 220.
  // The client area, held relative to the window, covers the whole window until ComputeClient has
  // run.
  w->rect = RECT{x, y, x + cx, y + cy};
  w->client = RECT{0, 0, cx, cy};
  w->normalRect = w->rect;
  w->hwnd = AllocHandle(w);
  // No message has been sent and the window is not in the tree yet, so undoing the class count and
  // deleting it is enough.
  if (!w->hwnd) {
    cls->windows--;
    delete w;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  HWND hwnd = w->hwnd;
  // A new child goes to the bottom of its siblings' z-order, so that walking
  // the children follows creation order (dialog tab order relies on it); a
  // new top-level window goes to the top.
  LinkToParent(w, parent, child ? HWND_BOTTOM : HWND_TOP);
  // The owner's last active pop-up changes when the new window is activated,
  // not when it is made (a tip window that never activates must not count).

  if (!child && !w->menu && !messageOnly && (cls->menuId || !cls->menuName.empty())) {
    // The class menu is used when the caller gave none. It is loaded from the caller's instance,
    // or from the class's own when the caller passed null.
    w->menu =
        LoadMenu(inst ? inst : cls->inst, cls->menuId ? reinterpret_cast<LPCWSTR>(cls->menuId) : cls->menuName.c_str());
  }

  CREATESTRUCTW cs{};
  cs.lpCreateParams = param;
  cs.hInstance = inst;
  cs.hMenu = menuOrId;
  cs.hwndParent = messageOnly ? HWND_MESSAGE : parentHandle;
  cs.x = x;
  cs.y = y;
  cs.cx = cx;
  cs.cy = cy;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;

  // Common way out for a creation that was refused. WM_NCDESTROY goes only to a window that was
  // sent WM_NCCREATE. The window is looked up again after it, and if it is still there its timers,
  // queued messages, paint state and menus are released before the memory.
  auto abandon = [&](bool sendNcDestroy) -> HWND {
    Wnd* ww = FromHandleQuiet(hwnd);
    if (ww && sendNcDestroy) {
      Send(hwnd, WM_NCDESTROY, 0, 0);
      ww = FromHandleQuiet(hwnd);
    }
    if (ww) {
      RemoveWindowTimers(hwnd);
      RemoveWindowMessages(hwnd);
      ReleaseWindowPaint(ww);
      DestroyWindowMenus(ww);
      FreeWindow(ww);
    }
    return nullptr;
  };

  // A hook may refuse the window by answering nonzero. It receives a pointer to `cs` and may
  // change position and size, which is why the rectangle is rebuilt from `cs` afterwards.
  if (HooksInstalled(WH_CBT)) {
    CBT_CREATEWNDW cbt{&cs, HWND_TOP};
    if (CallHooks(WH_CBT, HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt)))
      return abandon(false);
    if (!FromHandleQuiet(hwnd)) return nullptr;
    w->rect = RECT{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
  }

  if ((style & WS_THICKFRAME) || (!child && !(style & WS_POPUP))) {
    MINMAXINFO mmi{};
    // The requested rectangle is kept from before the message, so the limits are applied to the
    // size asked for.
    RECT wr = w->rect;
    int mw = work.right - work.left, mh = work.bottom - work.top;
    RECT ins = NcFrameInsets(w->style, w->exStyle, false);
    mmi.ptMaxSize = POINT{mw + ins.left + ins.right, mh + ins.top - GetSystemMetrics(SM_CYCAPTION) + ins.bottom};
    // A maximised window hangs over the work area by its frame so that the borders lie outside.
    // With insets of 4 on the left and right and a work area 1280 wide, the proposal is a width of
    // 1288 at x -4. The window procedure may change these values.
    mmi.ptMaxPosition = POINT{-ins.left, -ins.left};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    w = FromHandleQuiet(hwnd);
    if (!w) return nullptr;
    // std::clamp needs a lower bound no greater than the upper one, and the window procedure may
    // have answered otherwise. The maximum wins then: a minimum of 300 with a maximum of 200 gives
    // a width of 200.
    int ncx =
        std::clamp<int>(wr.right - wr.left, std::min(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x), mmi.ptMaxTrackSize.x);
    int ncy =
        std::clamp<int>(wr.bottom - wr.top, std::min(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y), mmi.ptMaxTrackSize.y);
    if (style & WS_THICKFRAME || !(style & WS_POPUP)) {
      w->rect.right = w->rect.left + ncx;
      w->rect.bottom = w->rect.top + ncy;
      cs.cx = ncx;
      cs.cy = ncy;
    }
  }
  w->normalRect = w->rect;

  // Zero refuses the window. It has seen its first message, so it is sent WM_NCDESTROY to free
  // what it may have allocated.
  if (!Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) return abandon(true);
  w = FromHandleQuiet(hwnd);
  if (!w) return nullptr;
  w->created = true;

  // Until here the client area was the whole window. It has to be right before WM_CREATE, where
  // programs commonly lay out their children by it.
  ComputeClient(w, w->rect, nullptr);
  w = FromHandleQuiet(hwnd);
  if (!w) return nullptr;

  // By now the window may have children and other state of its own, so a refusal takes the full
  // DestroyWindow path and not the short one above.
  if (Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (FromHandleQuiet(hwnd)) DestroyWindow(hwnd);
    return nullptr;
  }
  w = FromHandleQuiet(hwnd);
  if (!w) return nullptr;

  Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
  w = FromHandleQuiet(hwnd);
  if (!w) return nullptr;
  {
    // WM_MOVE reports the corner of the client area. `client` is relative to the window, so a
    // window at x 100 with client.left 4 reports 104.
    POINT org{w->rect.left + w->client.left, w->rect.top + w->client.top};
    Send(hwnd, WM_MOVE, 0, MAKELPARAM(org.x, org.y));
  }
  w = FromHandleQuiet(hwnd);
  if (!w) return nullptr;

  if (child) SendParentNotify(w, WM_CREATE);
  if (!FromHandleQuiet(hwnd)) return nullptr;
  FireWinEvent(EVENT_OBJECT_CREATE, hwnd, OBJID_WINDOW, CHILDID_SELF);

  if (style & WS_VISIBLE) {
    // Minimised is tested last and wins when both bits were given.
    int cmd = SW_SHOW;
    if (style & WS_MAXIMIZE) cmd = SW_SHOWMAXIMIZED;
    if (style & WS_MINIMIZE) cmd = SW_SHOWMINIMIZED;
    ShowWindow(hwnd, cmd);
  } else if (style & WS_MAXIMIZE) {
    // A hidden window asked to be maximised goes through the maximised state and is then hidden
    // again, so that it has the maximised size when it is shown later.
    ShowWindow(hwnd, SW_MAXIMIZE);
    ShowWindow(hwnd, SW_HIDE);
  }
  if (!FromHandleQuiet(hwnd)) return nullptr;
  return hwnd;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int cx, int cy,
                     HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
  return CreateWindowEx(exStyle, className, windowName, style, x, y, cx, cy, parent, menu, inst, param);
}

// ---- destruction ------------------------------------------------------------------------------
namespace {

// Sends WM_DESTROY from the top down: a parent hears of it while its children still exist.
// Children are marked before the recursion, so a DestroyWindow call made from a handler finds them
// already being destroyed and does nothing.
void SendDestroyTree(HWND hwnd) {
  Send(hwnd, WM_DESTROY, 0, 0);
  Wnd* w = FromHandleQuiet(hwnd);
  if (!w) return;
  // Handles are copied because a handler may add or remove children, which would invalidate an
  // iterator over the live list.
  std::vector<HWND> kids;
  for (Wnd* c : w->children) kids.push_back(c->hwnd);
  for (HWND k : kids) {
    Wnd* kw = FromHandleQuiet(k);
    if (!kw || kw->destroying) continue;
    kw->destroying = true;
    SendDestroyTree(k);
  }
}

// Second pass, run after SendDestroyTree and from the bottom up: children are freed before their
// parent, so no window is deleted while its children still point to it. The window gets
// WM_NCDESTROY once its children have been dealt with.
void FreeTree(HWND hwnd) {
  Wnd* w = FromHandleQuiet(hwnd);
  if (!w) return;
  std::vector<HWND> kids;
  for (Wnd* c : w->children) kids.push_back(c->hwnd);
  for (HWND k : kids) {
    Wnd* kw = FromHandleQuiet(k);
    if (kw && kw->destroying) FreeTree(k);
    else if (kw) {
      // A child created while its parent was dying: destroy it properly.
      kw->destroying = true;
      SendDestroyTree(k);
      FreeTree(k);
    }
  }
  Send(hwnd, WM_NCDESTROY, 0, 0);
  w = FromHandleQuiet(hwnd);
  if (!w) return;
  UiState& s = Ui();
  // Input and caret state refer to windows by handle and would otherwise keep naming a window that
  // is gone. This comes after WM_NCDESTROY so that whatever the handler did last, such as taking
  // the capture, is undone too.
  if (s.input.capture == hwnd) s.input.capture = nullptr;
  if (s.input.focus == hwnd) s.input.focus = nullptr;
  if (s.input.active == hwnd) s.input.active = nullptr;
  if (s.input.lastMouseWnd == hwnd) s.input.lastMouseWnd = nullptr;
  if (s.input.track.hwnd == hwnd) s.input.track = MouseTrack{};
  if (s.caret.hwnd == hwnd) s.caret = Caret{};
  if (s.input.lockUpdate == hwnd) s.input.lockUpdate = nullptr;
  if (s.input.lastClickWnd == hwnd) s.input.lastClickWnd = nullptr;
  RemoveWindowTimers(hwnd);
  RemoveWindowMessages(hwnd);
  RemoveWindowHooksState(hwnd);
  if (IsTopLevel(w)) ActiveBackend().WindowDestroyed(w);
  ReleaseWindowPaint(w);
  DestroyWindowMenus(w);
  // Owners are raw pointers, so links from windows that are still alive must be cut before the
  // memory goes. Such windows exist when, for example, an owned window belongs to another thread
  // and DestroyWindow refused it.
  for (HWND other : AllWindows()) {
    Wnd* o = FromHandleQuiet(other);
    if (o && o->owner == w) o->owner = nullptr;
    if (o && o->lastActivePopup == hwnd) o->lastActivePopup = nullptr;
  }
  // Sent while the handle is still valid, so a listener can look the window up.
  FireWinEvent(EVENT_OBJECT_DESTROY, hwnd, OBJID_WINDOW, CHILDID_SELF);
  FreeWindow(w);
}

}  // namespace

// Destroys a window of the calling thread together with its children and the windows it owns. The
// order matters: hook, parent's notice, owned windows, hiding, end of capture and focus, then
// WM_DESTROY down the tree and WM_NCDESTROY up it. TRUE is also returned when a handler has
// destroyed the window meanwhile or its destruction is already under way.
BOOL DestroyWindow(HWND hwnd) {
  // Another thread's window may be destroyed meanwhile: look at its thread
  // under the table lock before touching it.
  DWORD tid = 0;
  std::shared_ptr<ThreadQueue> queue;
  if (!WindowThreadOf(hwnd, &tid, &queue)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (tid != CurrentTid()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  Wnd* w = FromHandle(hwnd);
  if (!w || w == Desktop() || w == MessageRoot()) {
    if (w) SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (w->destroying) return TRUE;
  // A nonzero answer keeps the window. The hook may also destroy it itself, which is why the
  // handle and the flag are tested again below.
  if (HooksInstalled(WH_CBT) && CallHooks(WH_CBT, HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hwnd), 0)) return FALSE;
  w = FromHandleQuiet(hwnd);
  if (!w || w->destroying) return TRUE;
  // Set before further messages go out, so that a nested call for the same window returns at once
  // and does not free it twice.
  w->destroying = true;

  if (w->style & WS_CHILD) SendParentNotify(w, WM_DESTROY);

  // Owned windows go first.
  if (IsTopLevel(w)) {
    // Collected before the first is destroyed, since each destruction changes the list of windows
    // and the owner links. An owned window may own others, and the recursion takes care of those.
    std::vector<HWND> owned;
    for (HWND other : AllWindows()) {
      Wnd* o = FromHandleQuiet(other);
      if (o && o->owner == w && !o->destroying) owned.push_back(other);
    }
    for (HWND o : owned) DestroyWindow(o);
  }

  w = FromHandleQuiet(hwnd);
  if (!w) return TRUE;
  if (w->style & WS_VISIBLE) {
    // Hide first so that activation moves on and the parent repaints.
    w->destroying = false;
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (IsTopLevel(w) ? 0 : 0));
    w = FromHandleQuiet(hwnd);
    if (!w) return TRUE;
    w->destroying = true;
  }
  OnWindowHiddenOrDestroyed(hwnd);
  w = FromHandleQuiet(hwnd);
  if (!w) return TRUE;
  // Capture inside the tree ends now (the window still exists for WM_CAPTURECHANGED).
  if (Wnd* cap = FromHandleQuiet(Ui().input.capture); cap && (cap == w || IsAncestorOf(w, cap))) ReleaseCapture();
  if (Wnd* f = FromHandleQuiet(Ui().input.focus); f && (f == w || IsAncestorOf(w, f))) {
    // Focus inside a dying child tree is simply lost.
    Ui().input.focus = nullptr;
  }

  // The two passes are kept apart: the whole tree hears WM_DESTROY while its windows still exist,
  // and only then is memory freed.
  SendDestroyTree(hwnd);
  FreeTree(hwnd);
  return TRUE;
}

// ---- queries ----------------------------------------------------------------------------------
BOOL IsWindow(HWND hwnd) {
  // The message root is an internal helper and does not count as a window; the desktop does.
  Wnd* w = FromHandleQuiet(hwnd);
  return w != nullptr && w != MessageRoot();
}

BOOL IsWindowUnicode(HWND hwnd) { return FromHandleQuiet(hwnd) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hwnd) {
  Wnd* w = FromHandleQuiet(hwnd);
  return w && IsVisibleChain(w) ? TRUE : FALSE;
}

// Looks at the window's own bit and not at its parents: a control in a disabled dialog still
// answers TRUE.
BOOL IsWindowEnabled(HWND hwnd) {
  Wnd* w = FromHandleQuiet(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  Wnd* w = FromHandleQuiet(hwnd);
  return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  Wnd* w = FromHandleQuiet(hwnd);
  return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

// Climbs while the windows have WS_CHILD, so the search ends at a top-level window and does not
// pass on to its owner. A window is not its own child.
BOOL IsChild(HWND parent, HWND hwnd) {
  Wnd* p = FromHandleQuiet(parent);
  Wnd* w = FromHandleQuiet(hwnd);
  if (!p || !w) return FALSE;
  for (Wnd* x = w; x && (x->style & WS_CHILD); x = x->parent)
    if (x->parent == p) return TRUE;
  return FALSE;
}

// Returns whether the window was disabled before, not whether the call succeeded. If the state
// does not change, neither WM_ENABLE nor WM_CANCELMODE is sent.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable && wasDisabled) {
    w->style &= ~static_cast<DWORD>(WS_DISABLED);
    Send(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    // Lets the window end a drag, a menu or another mode while it is still enabled. The handler
    // may destroy it, hence the new lookup.
    Send(hwnd, WM_CANCELMODE, 0, 0);
    w = FromHandleQuiet(hwnd);
    if (!w) return wasDisabled;
    w->style |= WS_DISABLED;
    // A disabled window must not keep the keyboard, nor may a control inside it, so focus is
    // dropped for the whole branch.
    if (Wnd* f = FromHandleQuiet(Ui().input.focus); f && (f == w || IsAncestorOf(w, f))) SetFocus(nullptr);
    if (Ui().input.capture == hwnd) ReleaseCapture();
    Send(hwnd, WM_ENABLE, FALSE, 0);
  }
  FireWinEvent(EVENT_OBJECT_STATECHANGE, hwnd, OBJID_WINDOW, CHILDID_SELF);
  return wasDisabled;
}

// Parent for a child, owner for a pop-up, null for an overlapped window even when it has an owner.
// A child placed directly on the desktop also answers null.
HWND GetParent(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return nullptr;
  if (w->style & WS_CHILD) return (w->parent && w->parent != Desktop()) ? w->parent->hwnd : nullptr;
  if (w->style & WS_POPUP) return w->owner ? w->owner->hwnd : nullptr;
  return nullptr;
}

// Unlike GetParent, GA_PARENT follows the tree alone and can answer the desktop. GA_ROOT stops at
// the top-level window, and GA_ROOTOWNER goes on from there along the owners to the last one.
HWND GetAncestor(HWND hwnd, UINT flags) {
  Wnd* w = FromHandle(hwnd);
  if (!w || w == Desktop()) return nullptr;
  switch (flags) {
    case GA_PARENT:
      return w->parent ? w->parent->hwnd : nullptr;
    case GA_ROOT: {
      Wnd* t = TopLevelOf(w);
      return t ? t->hwnd : nullptr;
    }
    case GA_ROOTOWNER: {
      Wnd* t = TopLevelOf(w);
      while (t && t->owner) t = t->owner;
      return t ? t->hwnd : nullptr;
    }
  }
  return nullptr;
}

// Moves a window to another parent, keeping its place on the screen, and returns the previous
// parent, with the desktop standing in for either root. Null as the new parent means the desktop.
// The WS_CHILD bit is not changed here.
HWND SetParent(HWND hwnd, HWND newParent) {
  Wnd* w = FromHandle(hwnd);
  if (!w || w == Desktop()) return nullptr;
  Wnd* np = newParent ? (newParent == HWND_MESSAGE ? MessageRoot() : FromHandle(newParent)) : Desktop();
  if (!np) return nullptr;
  // Placing a window inside itself or one of its descendants would close the parent chain into a
  // ring, and the walks up the tree would not end.
  if (np == w || IsAncestorOf(w, np)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Wnd* old = w->parent;
  HWND oldHandle = (old == Desktop() || old == MessageRoot()) ? GetDesktopWindow() : old->hwnd;
  // The parent it has already: nothing moves, and a shown window is not
  // taken off the screen and back (its desktop window would be unmapped:
  // the keys typed meanwhile went to another window).
  if (np == old) return oldHandle;
  bool wasVisible = (w->style & WS_VISIBLE) != 0;
  if (wasVisible) ShowWindow(hwnd, SW_HIDE);
  w = FromHandleQuiet(hwnd);
  if (!w) return nullptr;
  // Keep the on-screen position.
  RECT sr = ScreenRect(w);
  UnlinkFromParent(w);
  bool topBefore = IsTopLevel(w);
  LinkToParent(w, np, HWND_TOP);
  POINT org{0, 0};
  if (np != Desktop() && np != MessageRoot()) {
    org = ClientOrigin(np);
  }
  // Screen coordinates are turned into the new parent's. With its client origin at x 100, a window
  // at screen x 300 gets left 200. In a mirrored parent x runs leftwards from the origin: with the
  // origin at 500, a window from 100 to 200 becomes 300 to 400, and the width stays 100.
  int cx = sr.right - sr.left, cy = sr.bottom - sr.top;
  if (np != Desktop() && np != MessageRoot() && Mirrored(np))
    w->rect = RECT{org.x - sr.right, sr.top - org.y, org.x - sr.right + cx, sr.top - org.y + cy};
  else w->rect = RECT{sr.left - org.x, sr.top - org.y, sr.left - org.x + cx, sr.top - org.y + cy};
  if (topBefore && !IsTopLevel(w)) {
    ActiveBackend().WindowDestroyed(w);
    if (w->backing) DeleteObject(w->backing);
    w->backing = nullptr;
    w->backingW = w->backingH = 0;
  }
  // Shown again without being activated, so a change of parent does not take the activation from
  // another window.
  if (wasVisible) ShowWindow(hwnd, SW_SHOWNA);
  return oldHandle;
}

HWND GetDesktopWindow() { return Desktop()->hwnd; }
HWND GetShellWindow() { return nullptr; }

// Siblings are read from the parent's list, whose front is the top of the z-order: GW_HWNDNEXT
// therefore goes down and GW_HWNDPREV up. At either end the answer is null and the last error is
// not set; an unknown command sets ERROR_INVALID_PARAMETER.
HWND GetWindow(HWND hwnd, UINT cmd) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return nullptr;
  auto siblings = [&]() -> std::vector<Wnd*>* { return w->parent ? &w->parent->children : nullptr; };
  switch (cmd) {
    case GW_HWNDFIRST: {
      auto* s = siblings();
      return s && !s->empty() ? s->front()->hwnd : nullptr;
    }
    case GW_HWNDLAST: {
      auto* s = siblings();
      return s && !s->empty() ? s->back()->hwnd : nullptr;
    }
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
      auto* s = siblings();
      if (!s) return nullptr;
      auto it = std::find(s->begin(), s->end(), w);
      if (it == s->end()) return nullptr;
      if (cmd == GW_HWNDNEXT) return (it + 1) != s->end() ? (*(it + 1))->hwnd : nullptr;
      return it != s->begin() ? (*(it - 1))->hwnd : nullptr;
    }
    case GW_OWNER:
      return w->owner ? w->owner->hwnd : nullptr;
    case GW_CHILD:
      return w->children.empty() ? nullptr : w->children.front()->hwnd;
    case GW_ENABLEDPOPUP: {
      // Looks for the highest window in the z-order that this window owns directly and that is
      // both visible and enabled.
      for (Wnd* c : Desktop()->children)
        if (c->owner == w && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED)) return c->hwnd;
      return nullptr;
    }
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

HWND GetTopWindow(HWND hwnd) {
  Wnd* w = hwnd ? FromHandle(hwnd) : Desktop();
  if (!w) return nullptr;
  return w->children.empty() ? nullptr : w->children.front()->hwnd;
}

HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

// The remembered pop-up may have been hidden, disabled or given another owner since, so it is
// checked again here. If it no longer qualifies, the window itself is the answer.
HWND GetLastActivePopup(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return nullptr;
  Wnd* p = FromHandleQuiet(w->lastActivePopup);
  if (p && (p->style & WS_VISIBLE) && !(p->style & WS_DISABLED) && p->owner == w) return p->hwnd;
  return hwnd;
}

namespace {
// Null for either name means that it is not compared. Class names ignore ASCII case because they
// go through FindClass, but the window text must match exactly. The stored text is read and no
// message is sent, so a window that answers WM_GETTEXT differently is still matched by what is
// stored.
bool MatchesFind(Wnd* w, LPCWSTR className, LPCWSTR windowName) {
  if (className) {
    WndClass* c = FindClass(className);
    if (!c || w->cls != c) return false;
  }
  if (windowName && w->text != View(windowName)) return false;
  return true;
}
}  // namespace

// Searches direct children from the top of the z-order, starting after `childAfter`; if that
// handle is not among them, nothing is found. Windows already being destroyed are passed over. To
// continue a search, pass the last result as `childAfter`.
HWND FindWindowEx(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
  Wnd* p = parent ? (parent == HWND_MESSAGE ? MessageRoot() : FromHandle(parent)) : Desktop();
  if (!p) return nullptr;
  bool started = childAfter == nullptr;
  std::vector<Wnd*> kids = p->children;
  for (Wnd* c : kids) {
    if (!started) {
      if (c->hwnd == childAfter) started = true;
      continue;
    }
    if (!c->destroying && MatchesFind(c, className, windowName)) return c->hwnd;
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}
HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
  return FindWindowEx(parent, childAfter, className, windowName);
}
HWND FindWindow(LPCWSTR className, LPCWSTR windowName) { return FindWindowEx(nullptr, nullptr, className, windowName); }
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) { return FindWindow(className, windowName); }

namespace {
// Lists each window before its own children, so the order is depth first and, among siblings, from
// the top of the z-order down.
void CollectDescendants(Wnd* w, std::vector<HWND>& out) {
  for (Wnd* c : w->children) {
    out.push_back(c->hwnd);
    CollectDescendants(c, out);
  }
}
}  // namespace

// Handles are gathered before the first callback, which may then create or destroy windows freely.
// Those gone by their turn are skipped and new ones are not visited. FALSE means that the callback
// stopped the walk or an argument was invalid.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  Wnd* p = parent ? FromHandle(parent) : Desktop();
  if (!p || !proc) return FALSE;
  std::vector<HWND> list;
  CollectDescendants(p, list);
  for (HWND h : list)
    if (FromHandleQuiet(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  std::vector<HWND> list;
  for (Wnd* c : Desktop()->children) list.push_back(c->hwnd);
  for (HWND h : list)
    if (FromHandleQuiet(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  std::vector<HWND> list;
  for (Wnd* c : Desktop()->children)
    if (c->tid == threadId) list.push_back(c->hwnd);
  for (HWND h : list)
    if (FromHandleQuiet(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}

// Windows live in this process, so the process id is our own. A window with thread id 0 was not
// made by CreateWindowEx, as with the roots, and the calling thread's id is given for it.
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return 0;
  if (processId) *processId = static_cast<DWORD>(::getpid());
  return w->tid ? w->tid : CurrentTid();
}

DWORD GetWindowThreadId(HWND hwnd) { return GetWindowThreadProcessId(hwnd, nullptr); }

// ---- dialog item helpers ------------------------------------------------------------------------
int GetDlgCtrlID(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  // A top-level window has a menu where a child has its id, so 0 is returned for it.
  if (!w || !(w->style & WS_CHILD)) return 0;
  return static_cast<int>(w->id);
}

// Looks at direct children alone, from the top of the z-order; of several with the same id the
// first wins. Children are created at the bottom, so this is the one created first unless the
// order was changed.
HWND GetDlgItem(HWND dialog, int id) {
  Wnd* d = FromHandle(dialog);
  if (!d) return nullptr;
  for (Wnd* c : d->children)
    if ((c->style & WS_CHILD) && static_cast<int>(c->id) == id) return c->hwnd;
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SendMessage(item, msg, wParam, lParam) : 0;
}
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  return SendDlgItemMessage(dialog, id, msg, wParam, lParam);
}
BOOL SetDlgItemText(HWND dialog, int id, LPCWSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SetWindowText(item, text) : FALSE;
}
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) { return SetDlgItemText(dialog, id, text); }
UINT GetDlgItemText(HWND dialog, int id, LPWSTR buffer, int size) {
  HWND item = GetDlgItem(dialog, id);
  // The buffer is made an empty string even when the control is missing, so a caller that ignores
  // the result does not read old contents.
  if (!item) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowText(item, buffer, size));
}
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size) { return GetDlgItemText(dialog, id, buffer, size); }

// The same bits are written in two ways: 4294967295 becomes "-1" when signed and "4294967295"
// otherwise. The result is plain ASCII, so widening it character by character is correct.
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  std::string s = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  std::u16string t(s.begin(), s.end());
  return SetDlgItemText(dialog, id, t.c_str());
}

// Accepts blanks, one sign, digits and trailing blanks, and nothing else. A failed conversion
// returns 0, which is also a valid number, so `translated` tells them apart; it is set to FALSE
// first and to TRUE on success alone. "12abc" fails, and so does "-5" when unsigned.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  WCHAR buf[64];
  if (!GetDlgItem(dialog, id)) return 0;
  GetDlgItemText(dialog, id, buf, 64);
  const WCHAR* p = buf;
  while (*p == u' ' || *p == u'\t') ++p;
  bool neg = false;
  if (*p == u'-' && isSigned) {
    neg = true;
    ++p;
  } else if (*p == u'+') {
    ++p;
  }
  if (*p < u'0' || *p > u'9') return 0;
  unsigned long long v = 0;
  // Checked after each digit, so `v` is at most 0xFFFFFFFF before it is multiplied by ten and
  // cannot overflow 64 bits however many digits follow.
  while (*p >= u'0' && *p <= u'9') {
    v = v * 10 + static_cast<unsigned>(*p - u'0');
    if (v > 0xFFFFFFFFull) return 0;
    ++p;
  }
  while (*p == u' ' || *p == u'\t') ++p;
  if (*p) return 0;
  if (isSigned) {
    // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
    if ((!neg && v > 0x7FFFFFFFull) || (neg && v > 0x80000000ull)) return 0;
    if (translated) *translated = TRUE;
    // Negated in 64 bits, because 2147483648 has no negative counterpart to start from in 32-bit
    // arithmetic. "-5" returns 0xFFFFFFFB.
    return neg ? static_cast<UINT>(-static_cast<long long>(v)) : static_cast<UINT>(v);
  }
  if (translated) *translated = TRUE;
  return static_cast<UINT>(v);
}

// ---- text -------------------------------------------------------------------------------------
int GetWindowTextLength(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return 0;
  // Asks the window itself, so a control that keeps its text elsewhere can answer for it.
  return static_cast<int>(Send(hwnd, WM_GETTEXTLENGTH, 0, 0));
}
int GetWindowTextLengthW(HWND hwnd) { return GetWindowTextLength(hwnd); }

int GetWindowText(HWND hwnd, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Emptied first, so the buffer holds a valid string on each path, including a window that does
  // not exist or ignores WM_GETTEXT.
  buffer[0] = 0;
  DWORD tid = 0;
  std::shared_ptr<ThreadQueue> queue;
  if (!WindowThreadOf(hwnd, &tid, &queue)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Sending WM_GETTEXT would run the window procedure, which belongs on the window's thread. The
  // stored text is taken instead, so a busy thread does not hold up the caller. The -1 for a
  // window that vanished meanwhile becomes 0.
  if (tid != CurrentTid()) {
    // Another thread's window: its text as stored, read under the lock.
    return std::max(CopyWndText(hwnd, buffer, size), 0);
  }
  return static_cast<int>(Send(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size) { return GetWindowText(hwnd, buffer, size); }

// Reads the stored text without sending WM_GETTEXT, so the window procedure has no say in the
// answer.
int InternalGetWindowText(HWND hwnd, LPWSTR buffer, int size) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return 0;
  return CopyOut(w->text, buffer, size);
}

BOOL SetWindowText(HWND hwnd, LPCWSTR text) {
  if (!FromHandle(hwnd)) return FALSE;
  return Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) { return SetWindowText(hwnd, text); }

namespace pv::wm {
// DefWindowProc's part of the text messages.
LRESULT DefTextMessage(Wnd* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT: {
      // Stores the text through SetWndText for the sake of readers on other threads, then tells
      // the backend about top-level windows, repaints the frame where a caption shows the text,
      // and finally reports the name change.
      SetWndText(w, std::u16string(View(reinterpret_cast<LPCWSTR>(lParam))));
      if (IsTopLevel(w)) ActiveBackend().WindowTextChanged(w);
      if ((w->style & WS_CAPTION) == WS_CAPTION) RedrawWindow(w->hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      FireWinEvent(EVENT_OBJECT_NAMECHANGE, w->hwnd, OBJID_WINDOW, CHILDID_SELF);
      return TRUE;
    }
    case WM_GETTEXT:
      return CopyOut(w->text, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
  }
  return 0;
}
}  // namespace pv::wm

// ---- window longs -----------------------------------------------------------------------------
namespace {

// The negative test comes first because the cast would turn a negative index into a huge number.
// With 12 extra bytes, 8 bytes fit at index 4 (4 + 8 = 12) but not at index 8.
bool ExtraRange(Wnd* w, int index, size_t bytes) {
  return index >= 0 && static_cast<size_t>(index) + bytes <= w->extra.size();
}

// A T in the window's extra bytes at `index`; false, with ERROR_INVALID_INDEX,
// when it does not fit there.
template <class T>
bool ReadExtra(Wnd* w, int index, T* out) {
  if (!ExtraRange(w, index, sizeof(T))) {
    SetLastError(ERROR_INVALID_INDEX);
    return false;
  }
  // Copied bytewise because any index is allowed, including one that is not aligned for T.
  std::memcpy(out, w->extra.data() + index, sizeof(T));
  return true;
}

// Stores `value` there and answers what it replaced (0 when it does not fit).
template <class T>
T SwapExtra(Wnd* w, int index, T value) {
  // The read doubles as the range check: nothing is written unless the old value could be read,
  // and the error is already set then.
  T old{};
  if (!ReadExtra(w, index, &old)) return 0;
  std::memcpy(w->extra.data() + index, &value, sizeof(T));
  return old;
}

// Tells the window before and after the change. It may edit `styleNew` while handling
// WM_STYLECHANGING, so the value stored is the one in `ss` after that message and not the one
// passed in. Bits that may not change this way are then put back from the current style.
void ChangeStyle(HWND hwnd, int index, DWORD newValue) {
  Wnd* w = FromHandleQuiet(hwnd);
  if (!w) return;
  STYLESTRUCT ss{index == GWL_STYLE ? w->style : w->exStyle, newValue};
  Send(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
  w = FromHandleQuiet(hwnd);
  if (!w) return;
  if (index == GWL_STYLE) {
    // WS_CHILD cannot be changed this way.
    ss.styleNew = (ss.styleNew & ~static_cast<DWORD>(WS_CHILD)) | (w->style & WS_CHILD);
    w->style = ss.styleNew;
  } else {
    // Topmost goes through SetWindowPos.
    ss.styleNew = (ss.styleNew & ~static_cast<DWORD>(WS_EX_TOPMOST)) | (w->exStyle & WS_EX_TOPMOST);
    // Leaving layered mode resets the opacity to full and clears the flags, so setting the bit
    // again later does not bring back old settings.
    if (!(ss.styleNew & WS_EX_LAYERED) && (w->exStyle & WS_EX_LAYERED)) {
      w->layeredAlpha = 255;
      w->layeredFlags = 0;
      w->layeredByUpdate = false;
    }
    w->exStyle = ss.styleNew;
  }
  Send(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
}
}  // namespace

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return 0;
  // Same fallback as for classes: a full-width read where 8 bytes fit, otherwise a sign-extended
  // 32-bit value, otherwise ERROR_INVALID_INDEX and 0.
  if (index >= 0) {
    if (ExtraRange(w, index, sizeof(LONG_PTR))) {
      LONG_PTR v;
      std::memcpy(&v, w->extra.data() + index, sizeof(v));
      return v;
    }
    // A 32-bit value at the end of the extra bytes.
    LONG v = 0;
    return ReadExtra(w, index, &v) ? v : 0;
  }
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->inst);
    case GWLP_HWNDPARENT:
      if (w->style & WS_CHILD) return reinterpret_cast<LONG_PTR>(w->parent ? w->parent->hwnd : nullptr);
      return reinterpret_cast<LONG_PTR>(w->owner ? w->owner->hwnd : nullptr);
    case GWLP_ID:
      return (w->style & WS_CHILD) ? static_cast<LONG_PTR>(w->id) : reinterpret_cast<LONG_PTR>(w->menu);
    case GWL_STYLE:
      // Goes through LONG, so a style with the top bit set, such as WS_POPUP, comes back as a
      // negative number. Cast it to DWORD before comparing it as a whole.
      return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(w->exStyle);
    case GWLP_USERDATA:
      return w->userData;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) { return GetWindowLongPtr(hwnd, index); }

// Returns the previous value. Windows other than the desktop may be changed; extra bytes are
// replaced at full pointer width and must have 8 bytes of room.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return 0;
  if (w == Desktop()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  // Zero can be a genuine old value. With the error cleared first, a caller can tell that case
  // from a failure by looking at GetLastError afterwards.
  SetLastError(ERROR_SUCCESS);
  if (index >= 0) return SwapExtra(w, index, value);
  LONG_PTR old = GetWindowLongPtr(hwnd, index);
  switch (index) {
    case GWLP_WNDPROC:
      if (!value) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_HINSTANCE:
      w->inst = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWLP_HWNDPARENT:
      if (w->style & WS_CHILD) {
        SetParent(hwnd, reinterpret_cast<HWND>(value));
      } else {
        // Sets the owner and not the parent. The handle is replaced by the top-level window that
        // contains it, and a window cannot own itself: that would make the walks along the owners
        // endless. The z-order is then brought in line with the new owner.
        Wnd* o = FromHandleQuiet(reinterpret_cast<HWND>(value));
        while (o && !IsTopLevel(o)) o = o->parent;
        if (o == w) o = nullptr;
        w->owner = o;
        EnforceTopmostBands();
      }
      return old;
    case GWLP_ID:
      if (w->style & WS_CHILD) w->id = static_cast<UINT_PTR>(value);
      else w->menu = reinterpret_cast<HMENU>(value);
      return old;
    case GWL_STYLE:
    case GWL_EXSTYLE:
      ChangeStyle(hwnd, index, static_cast<DWORD>(value));
      return old;
    case GWLP_USERDATA:
      w->userData = value;
      return old;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) { return SetWindowLongPtr(hwnd, index, value); }

// The 32-bit forms cannot carry pointers: procedures, instances and parents
// must go through the pointer-sized forms (as on every 64-bit system).
LONG GetWindowLong(HWND hwnd, int index) {
  if (index == GWLP_WNDPROC || index == GWLP_HINSTANCE || index == GWLP_HWNDPARENT) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  // Read as exactly 32 bits, so the last 4 extra bytes can be reached and the bytes after the
  // value do not matter.
  if (index >= 0) {
    Wnd* w = FromHandle(hwnd);
    LONG v = 0;
    return w && ReadExtra(w, index, &v) ? v : 0;
  }
  return static_cast<LONG>(GetWindowLongPtr(hwnd, index));
}
LONG GetWindowLongW(HWND hwnd, int index) { return GetWindowLong(hwnd, index); }

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  if (index == GWLP_WNDPROC || index == GWLP_HINSTANCE || index == GWLP_HWNDPARENT) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  // Writes 4 bytes and leaves the neighbouring ones as they are, which the pointer-sized form
  // would not.
  if (index >= 0) {
    Wnd* w = FromHandle(hwnd);
    return w ? SwapExtra(w, index, value) : 0;
  }
  // The style is widened without its sign, so it travels as a plain 32-bit pattern until
  // ChangeStyle cuts it back to a DWORD.
  if (index == GWL_STYLE || index == GWL_EXSTYLE)
    return static_cast<LONG>(SetWindowLongPtr(hwnd, index, static_cast<LONG_PTR>(static_cast<DWORD>(value))));
  return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}
LONG SetWindowLongW(HWND hwnd, int index, LONG value) { return SetWindowLong(hwnd, index, value); }
LONG GetWindowLongA(HWND hwnd, int index) { return GetWindowLong(hwnd, index); }
LONG SetWindowLongA(HWND hwnd, int index, LONG value) { return SetWindowLong(hwnd, index, value); }
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) { return GetWindowLongPtr(hwnd, index); }
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) { return SetWindowLongPtr(hwnd, index, value); }

WORD GetWindowWord(HWND hwnd, int index) {
  Wnd* w = FromHandle(hwnd);
  WORD v = 0;
  return w && ReadExtra(w, index, &v) ? v : 0;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
  Wnd* w = FromHandle(hwnd);
  return w ? SwapExtra(w, index, value) : 0;
}

// ---- properties -------------------------------------------------------------------------------
namespace {
// Integer and string names are separate: an entry with a nonzero atom matches integers alone, one
// with atom 0 matches strings alone, ignoring ASCII case. The pointer leads into the window's
// vector and is invalid after the next insertion or removal.
Prop* FindProp(Wnd* w, LPCWSTR name) {
  for (Prop& p : w->props) {
    if (IS_INTRESOURCE(name)) {
      if (p.atom && p.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))) return &p;
    } else if (!p.atom && SameName(p.name, View(name))) {
      return &p;
    }
  }
  return nullptr;
}
}  // namespace

// An existing entry keeps its place and gets the new data, so a name occurs once per window. The
// string is copied, but the data is stored as given and is not freed by these functions.
BOOL SetProp(HWND hwnd, LPCWSTR name, HANDLE data) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !name) return FALSE;
  if (Prop* p = FindProp(w, name)) {
    p->data = data;
    return TRUE;
  }
  Prop p;
  if (IS_INTRESOURCE(name)) p.atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
  else p.name = std::u16string(View(name));
  p.data = data;
  w->props.push_back(std::move(p));
  return TRUE;
}
BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data) { return SetProp(hwnd, name, data); }

HANDLE GetProp(HWND hwnd, LPCWSTR name) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !name) return nullptr;
  // Null can mean that the property is missing or that null was stored under the name.
  Prop* p = FindProp(w, name);
  return p ? p->data : nullptr;
}
HANDLE GetPropW(HWND hwnd, LPCWSTR name) { return GetProp(hwnd, name); }

// Hands the data back to the caller, who remains responsible for whatever it refers to.
HANDLE RemoveProp(HWND hwnd, LPCWSTR name) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !name) return nullptr;
  Prop* p = FindProp(w, name);
  if (!p) return nullptr;
  HANDLE d = p->data;
  // The distance from the start of the vector gives the position to erase. The data had to be read
  // before this, since `p` no longer refers to the removed entry afterwards.
  w->props.erase(w->props.begin() + (p - w->props.data()));
  return d;
}
HANDLE RemovePropW(HWND hwnd, LPCWSTR name) { return RemoveProp(hwnd, name); }

int EnumPropsEx(HWND hwnd, PROPENUMPROCEX proc, LPARAM lParam) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !proc) return -1;
  // Works on a copy, so the callback may add or remove properties. It is shown the state from
  // before the first call, including entries it has removed since.
  std::vector<Prop> copy = w->props;
  int last = -1;
  for (Prop& p : copy) {
    // The callback gets the name in the form it was set with: an integer name as an integer
    // resource, a string as a pointer into the copy, valid during this enumeration alone.
    LPWSTR name = p.atom ? reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(p.atom)) : p.name.data();
    last = proc(hwnd, name, p.data, static_cast<ULONG_PTR>(lParam));
    if (!last) break;
  }
  // The last callback's answer, 0 when it stopped the walk, or -1 when there was no property to
  // visit.
  return last;
}

BOOL SetWindowContextHelpId(HWND hwnd, DWORD id) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  w->helpId = id;
  return TRUE;
}
DWORD GetWindowContextHelpId(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  return w ? w->helpId : 0;
}

// Reports the window and client rectangles in screen coordinates. The structure is left untouched
// when the window is invalid, and the window type is 0 for a root, which has no class.
BOOL GetWindowInfo(HWND hwnd, PWINDOWINFO info) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !info) return FALSE;
  info->rcWindow = ScreenRect(w);
  info->rcClient = ScreenClient(w);
  info->dwStyle = w->style;
  info->dwExStyle = w->exStyle;
  info->dwWindowStatus = w->ncActive ? WS_ACTIVECAPTION : 0;
  RECT ins = NcFrameInsets(w->style & ~static_cast<DWORD>(WS_CAPTION & ~WS_BORDER & ~WS_DLGFRAME), w->exStyle, false);
  info->cxWindowBorders = static_cast<UINT>(ins.left);
  info->cyWindowBorders = static_cast<UINT>(ins.bottom);
  info->atomWindowType = w->cls ? w->cls->atom : 0;
  info->wCreatorVersion = 0x0500;
  return TRUE;
}
