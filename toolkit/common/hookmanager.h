// Routing of window messages to toolkit objects that do not own the window:
// the client contract shared with the keyboard manager, and the
// process-wide hook manager, through which several clients subclass one
// window and leave in any order.
#pragma once

#include <bitset>
#include <initializer_list>
#include <vector>

#include "platform/base/collections.h"
#include "platform/base/wintypes.h"
#include "platform/window/winuser.h"

// The messages a client of the hook manager wants from the windows it is
// hooked to; a window's other messages go straight to its procedure. The
// default set holds every message.
class CTKHookMessageSet {
 public:
  CTKHookMessageSet() = default;  // every message
  CTKHookMessageSet(std::initializer_list<UINT> messages);
  static CTKHookMessageSet Every() { return {}; }
  static CTKHookMessageSet None() { return CTKHookMessageSet(std::initializer_list<UINT>{}); }

  void Add(UINT nMessage);
  void Add(const CTKHookMessageSet& other);
  bool Contains(UINT nMessage) const {
    if (m_bAll) return true;
    return nMessage < kLowCount ? m_low.test(nMessage) : ContainsHigh(nMessage);
  }

 private:
  static constexpr UINT kLowCount = 0x400;  // the system's own messages
  bool ContainsHigh(UINT nMessage) const;

  bool m_bAll = true;
  std::bitset<kLowCount> m_low;
  std::vector<UINT> m_high;  // sorted: private and registered messages
};

// A client of the keyboard and hook managers.
class CTKHookManagerHookAble {
 public:
  virtual ~CTKHookManagerHookAble() = default;
  // Asked once as the client is hooked to a window: the messages it may
  // answer or act on there (the keyboard manager offers keys regardless).
  virtual CTKHookMessageSet GetHookedMessages() const { return CTKHookMessageSet::Every(); }
  // 0: not handled, offer it on; 1: handled, `result` is the answer and the
  // window's procedure is not called; 2: stop offering, let it through.
  // `hWnd` is null for keys offered by the keyboard manager.
  virtual int HandleHookedMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) = 0;

  // Set: the hook manager deletes the client when it is removed from a
  // window or when the window's sink goes away.
  BOOL m_bAutoDestroy = FALSE;
};

// Process-wide (GetHookManager); used from the UI thread only.
class CTKHookManager {
 public:
  // The clients of one subclassed window.
  class CHookSink {
   public:
    CHookSink(HWND hWnd);
    ~CHookSink();
    CHookSink(const CHookSink&) = delete;
    CHookSink& operator=(const CHookSink&) = delete;

    int Find(CTKHookManagerHookAble* pHook) const;
    void Add(CTKHookManagerHookAble* pHook);
    // Removes the client's first occurrence (deleting an auto-delete one);
    // the last client takes the sink and the subclassing with it.
    void RemoveClient(CTKHookManagerHookAble* pHook);
    BOOL OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult);
    void Unhook();
    INT_PTR GetClientCount() const { return m_arrClients.GetSize(); }
    // Whether any client (or the sink itself) wants the message.
    bool Wants(UINT nMessage) const { return m_wanted.Contains(nMessage); }

    CArray<CTKHookManagerHookAble*, CTKHookManagerHookAble*> m_arrClients;
    std::vector<CTKHookMessageSet> m_clientMessages;  // beside m_arrClients
    CTKHookMessageSet m_wanted;
    WNDPROC m_pOldWndProc = nullptr;
    HWND m_hWnd = nullptr;
    BOOL m_bUnicode = FALSE;
    BOOL m_bWindowDestroyed = FALSE;

   private:
    void UpdateWanted();
  };

  CTKHookManager() = default;
  ~CTKHookManager();
  CTKHookManager(const CTKHookManager&) = delete;
  CTKHookManager& operator=(const CTKHookManager&) = delete;

  void AddHook(HWND hWnd, CTKHookManagerHookAble* pHook);
  void RemoveHook(HWND hWnd, CTKHookManagerHookAble* pHook);
  // From every window it is hooked to.
  void RemoveClient(CTKHookManagerHookAble* pHook);
  CHookSink* FindSink(HWND hWnd) const;
  // The saved procedure of the window whose message this thread is handling.
  LRESULT CallOriginalProc();
  LRESULT CallOriginalProcWithParams(WPARAM wParam, LPARAM lParam);

  static LRESULT HookWindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);

 private:
  void RemoveAll(HWND hWnd, BOOL bDestroyed);
  void RemoveSink(HWND hWnd);

  CMap<HWND, HWND, CHookSink*, CHookSink*> m_mapSinks;
  // The window asked last: its messages come one after another.
  mutable HWND m_hWndLast = nullptr;
  mutable CHookSink* m_pSinkLast = nullptr;
  friend class CHookSink;
};

CTKHookManager* GetHookManager();

// The registered message "WM_HOOKMANAGER_SINKREMOVED": wParam is the
// procedure of the subclasser that leaves, lParam the procedure it had saved.
extern const UINT WM_HOOKMANAGER_SINKREMOVED;
