// Input state: activation, focus, capture, mouse and keyboard input turned
// into messages, the US keyboard layout, cursors, the caret and mouse
// tracking.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/base/clock.h"
#include "platform/window/captureloop.h"
#include "platform/window/inputpresses.h"
#include "platform/window/wm_internal.h"

using namespace pv::wm;

namespace pv::wm {

namespace {
std::uint64_t Now() { return pv::Clock::TickCount64(); }

// The handles are gathered before the first send because a handler may create or destroy windows
// and so change the desktop's child list under the loop. Each handle is looked up again before its
// own send for the same reason. Windows of other threads are left out.
void SendToAllTopLevel(UINT msg, WPARAM wParam, LPARAM lParam) {
  std::vector<HWND> tops;
  for (Wnd* c : Desktop()->children)
    if (c->tid == CurrentTid()) tops.push_back(c->hwnd);
  for (HWND h : tops)
    if (FromHandleQuiet(h)) Send(h, msg, wParam, lParam);
}
}  // namespace

// Picks the window that takes the activation when one goes away: first the owner, or the popup
// last active over it, then the frontmost window of this thread that qualifies. Returns null when
// none does, which ActivateWindow takes as deactivating the whole application.
HWND NextActivatable(HWND except) {
  Wnd* x = FromHandleQuiet(except);
  // Null is refused here too, so the result of a lookup can be passed straight in.
  auto ok = [&](Wnd* c) {
    if (!c || c == x || c->destroying || !(c->style & WS_VISIBLE) || (c->style & (WS_DISABLED | WS_MINIMIZE)))
      return false;
    if (c->exStyle & WS_EX_NOACTIVATE) return false;
    if (c->messageOnly || !IsTopLevel(c)) return false;
    // A window owned by the one going away, directly or through other owners, is no successor.
    for (Wnd* o = c->owner; o; o = o->owner)
      if (o == x) return false;
    return true;
  };
  // With A owning dialogs B and C and C the last active popup, losing B gives the activation to C
  // if it qualifies and otherwise to A.
  if (x && x->owner) {
    Wnd* o = x->owner;
    if (ok(o)) {
      Wnd* popup = FromHandleQuiet(GetLastActivePopup(o->hwnd));
      return ok(popup) ? popup->hwnd : o->hwnd;
    }
  }
  for (Wnd* c : Desktop()->children)
    if (ok(c) && c->tid == CurrentTid()) return c->hwnd;
  return nullptr;
}

// Moves the activation and sends its messages: the old window hears first, then the application if
// it was inactive, then the new window, and the focus follows last. Each send runs window code
// that may destroy a window or activate another, so after the sends the handle and the active
// window are checked again and a call that has been overtaken stops. With setFocus false the
// caller places the focus itself, as SetFocus does.
void ActivateWindow(HWND hwnd, int how, bool setFocus) {
  UiState& s = Ui();
  HWND old = s.input.active;
  if (hwnd == old) return;
  if (hwnd) {
    Wnd* w = FromHandleQuiet(hwnd);
    if (!w || !IsTopLevel(w) || w->destroying) return;
    if (HooksInstalled(WH_CBT)) {
      CBTACTIVATESTRUCT cbt{how == WA_CLICKACTIVE, old};
      // A nonzero answer from the hook forbids the activation. It is asked before state changes,
      // so a refusal leaves nothing to undo.
      if (CallHooks(WH_CBT, HCBT_ACTIVATE, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt))) return;
    }
  }
  // The state changes before the messages go out, so handlers that ask already see the new window,
  // and the comparisons below can tell when a handler has activated something else.
  s.input.active = hwnd;
  // Not cleared when the application is deactivated, which is what lets LastActiveWindow name the
  // window afterwards.
  if (hwnd) s.input.lastActive = hwnd;
  if (FromHandleQuiet(old)) {
    Send(old, WM_NCACTIVATE, FALSE, 0);
    if (FromHandleQuiet(old))
      Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), reinterpret_cast<LPARAM>(hwnd));
  }
  if (s.input.active != hwnd) return;  // a handler activated something else meanwhile
  if (!hwnd) {
    // With no window active there can be no focus either. The field is cleared before WM_KILLFOCUS
    // so that the handler finds no focus window.
    if (s.input.focus) {
      HWND f = s.input.focus;
      s.input.focus = nullptr;
      if (FromHandleQuiet(f)) Send(f, WM_KILLFOCUS, 0, 0);
    }
    if (s.input.appActive) {
      s.input.appActive = false;
      SendToAllTopLevel(WM_ACTIVATEAPP, FALSE, 0);
    }
    return;
  }
  // WM_ACTIVATEAPP marks the step between no active window and some active window. Going from one
  // window of the program to another leaves appActive set and sends none.
  if (!s.input.appActive) {
    s.input.appActive = true;
    SendToAllTopLevel(WM_ACTIVATEAPP, TRUE, static_cast<LPARAM>(CurrentTid()));
    if (s.input.active != hwnd) return;
  }
  Wnd* w = FromHandleQuiet(hwnd);
  if (!w) return;
  // The owner remembers its popup, so that ActivationTarget can later lead from a disabled owner
  // to the box in front of it.
  if (w->owner) w->owner->lastActivePopup = hwnd;
  // Raised only if it is visible and not in front already. SWP_NOACTIVATE keeps the raise from
  // starting another activation inside this one.
  if (!Desktop()->children.empty() && Desktop()->children.front() != w && (w->style & WS_VISIBLE))
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (!FromHandleQuiet(hwnd) || s.input.active != hwnd) return;
  Send(hwnd, WM_NCACTIVATE, TRUE, 0);
  if (!FromHandleQuiet(hwnd) || s.input.active != hwnd) return;
  Send(hwnd, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(hwnd) ? 1 : 0), reinterpret_cast<LPARAM>(old));
  // The pointer from before the sends may be stale, so the window is looked up afresh from its
  // handle.
  w = FromHandleQuiet(hwnd);
  if (!w || s.input.active != hwnd) return;
  FireWinEvent(EVENT_SYSTEM_FOREGROUND, hwnd, OBJID_WINDOW, CHILDID_SELF);
  // A focus already inside the window stays where it is, for example on a child control that the
  // WM_ACTIVATE handler chose. Otherwise the top-level window gets it, unless it is minimized.
  if (setFocus) {
    Wnd* f = FromHandleQuiet(s.input.focus);
    if (!f || (f != w && !IsAncestorOf(w, f))) {
      if (!(w->style & WS_MINIMIZE)) SetFocus(hwnd);
    }
  }
  ActiveBackend().WindowMoved(w);
}

// Finds the window to activate in place of a disabled one by following the last active popups. If
// A is disabled for box B and B for box C, asking for A gives C. An enabled window is its own
// answer, and so is a handle that names no window. Null means a disabled window without a visible
// popup, or a chain of 32 disabled windows, the bound that also ends a cycle.
HWND ActivationTarget(HWND hwnd) {
  // A box over a box: the innermost, the one that can be answered.
  for (int depth = 0; depth < 32; ++depth) {
    Wnd* w = FromHandleQuiet(hwnd);
    if (!w || !(w->style & WS_DISABLED)) return hwnd;
    Wnd* popup = FromHandleQuiet(w->lastActivePopup);
    // The remembered popup may be out of date, so it counts only while it is still owned by this
    // window and visible.
    if (!popup || popup == w || popup->owner != w || !(popup->style & WS_VISIBLE)) return nullptr;
    hwnd = popup->hwnd;
  }
  return nullptr;
}

// The window that was active most recently, even if the application is inactive now. Null once
// that window is gone or being destroyed.
HWND LastActiveWindow() {
  Wnd* w = FromHandleQuiet(Ui().input.lastActive);
  return w && !w->destroying ? w->hwnd : nullptr;
}

// Only the loss of the active window moves the activation. NextActivatable leaves out the window
// passed to it, so it makes no difference whether that one still has its visible style at this
// point.
void OnWindowHiddenOrDestroyed(HWND hwnd) {
  UiState& s = Ui();
  if (s.input.active == hwnd) {
    HWND next = NextActivatable(hwnd);
    ActivateWindow(next, WA_ACTIVE, true);
  }
}

// ---- keyboard layout (US) -----------------------------------------------------------------------
namespace {
// One key of the layout. Translation to characters, scan code mapping, key names and the reverse
// search from character to key all read these rows.
struct KeyInfo {
  UINT vk;
  // Without the extended prefix. Two keys can share a number: 0x47 is both Num 7 and Home, and the
  // extended flag tells them apart.
  UINT scan;
  bool extended;
  // Zero means the key types nothing, so TranslateKeyToChar gives up on it before looking at the
  // modifiers.
  char16_t plain;
  char16_t shifted;
  const char16_t* name;
};

// The order of rows matters, because the searches take the first match. Scan code 0x2A finds
// VK_SHIFT and not VK_LSHIFT further down, and a backslash finds VK_OEM_5 before VK_OEM_102. A new
// row that repeats a scan code or character belongs after the one that should win.
const KeyInfo kKeys[] = {
    {VK_ESCAPE, 0x01, false, 0x1B, 0x1B, u"Esc"},
    {'1', 0x02, false, u'1', u'!', u"1"},
    {'2', 0x03, false, u'2', u'@', u"2"},
    {'3', 0x04, false, u'3', u'#', u"3"},
    {'4', 0x05, false, u'4', u'$', u"4"},
    {'5', 0x06, false, u'5', u'%', u"5"},
    {'6', 0x07, false, u'6', u'^', u"6"},
    {'7', 0x08, false, u'7', u'&', u"7"},
    {'8', 0x09, false, u'8', u'*', u"8"},
    {'9', 0x0A, false, u'9', u'(', u"9"},
    {'0', 0x0B, false, u'0', u')', u"0"},
    {VK_OEM_MINUS, 0x0C, false, u'-', u'_', u"-"},
    {VK_OEM_PLUS, 0x0D, false, u'=', u'+', u"="},
    {VK_BACK, 0x0E, false, 0x08, 0x08, u"Backspace"},
    {VK_TAB, 0x0F, false, 0x09, 0x09, u"Tab"},
    {'Q', 0x10, false, u'q', u'Q', u"Q"},
    {'W', 0x11, false, u'w', u'W', u"W"},
    {'E', 0x12, false, u'e', u'E', u"E"},
    {'R', 0x13, false, u'r', u'R', u"R"},
    {'T', 0x14, false, u't', u'T', u"T"},
    {'Y', 0x15, false, u'y', u'Y', u"Y"},
    {'U', 0x16, false, u'u', u'U', u"U"},
    {'I', 0x17, false, u'i', u'I', u"I"},
    {'O', 0x18, false, u'o', u'O', u"O"},
    {'P', 0x19, false, u'p', u'P', u"P"},
    {VK_OEM_4, 0x1A, false, u'[', u'{', u"["},
    {VK_OEM_6, 0x1B, false, u']', u'}', u"]"},
    {VK_RETURN, 0x1C, false, 0x0D, 0x0D, u"Enter"},
    {VK_CONTROL, 0x1D, false, 0, 0, u"Ctrl"},
    {'A', 0x1E, false, u'a', u'A', u"A"},
    {'S', 0x1F, false, u's', u'S', u"S"},
    {'D', 0x20, false, u'd', u'D', u"D"},
    {'F', 0x21, false, u'f', u'F', u"F"},
    {'G', 0x22, false, u'g', u'G', u"G"},
    {'H', 0x23, false, u'h', u'H', u"H"},
    {'J', 0x24, false, u'j', u'J', u"J"},
    {'K', 0x25, false, u'k', u'K', u"K"},
    {'L', 0x26, false, u'l', u'L', u"L"},
    {VK_OEM_1, 0x27, false, u';', u':', u";"},
    {VK_OEM_7, 0x28, false, u'\'', u'"', u"'"},
    {VK_OEM_3, 0x29, false, u'`', u'~', u"`"},
    {VK_SHIFT, 0x2A, false, 0, 0, u"Shift"},
    {VK_OEM_5, 0x2B, false, u'\\', u'|', u"\\"},
    {'Z', 0x2C, false, u'z', u'Z', u"Z"},
    {'X', 0x2D, false, u'x', u'X', u"X"},
    {'C', 0x2E, false, u'c', u'C', u"C"},
    {'V', 0x2F, false, u'v', u'V', u"V"},
    {'B', 0x30, false, u'b', u'B', u"B"},
    {'N', 0x31, false, u'n', u'N', u"N"},
    {'M', 0x32, false, u'm', u'M', u"M"},
    {VK_OEM_COMMA, 0x33, false, u',', u'<', u","},
    {VK_OEM_PERIOD, 0x34, false, u'.', u'>', u"."},
    {VK_OEM_2, 0x35, false, u'/', u'?', u"/"},
    {VK_RSHIFT, 0x36, false, 0, 0, u"Right Shift"},
    {VK_MULTIPLY, 0x37, false, u'*', u'*', u"Num *"},
    {VK_MENU, 0x38, false, 0, 0, u"Alt"},
    {VK_SPACE, 0x39, false, u' ', u' ', u"Space"},
    {VK_CAPITAL, 0x3A, false, 0, 0, u"Caps Lock"},
    {VK_F1, 0x3B, false, 0, 0, u"F1"},
    {VK_F2, 0x3C, false, 0, 0, u"F2"},
    {VK_F3, 0x3D, false, 0, 0, u"F3"},
    {VK_F4, 0x3E, false, 0, 0, u"F4"},
    {VK_F5, 0x3F, false, 0, 0, u"F5"},
    {VK_F6, 0x40, false, 0, 0, u"F6"},
    {VK_F7, 0x41, false, 0, 0, u"F7"},
    {VK_F8, 0x42, false, 0, 0, u"F8"},
    {VK_F9, 0x43, false, 0, 0, u"F9"},
    {VK_F10, 0x44, false, 0, 0, u"F10"},
    {VK_NUMLOCK, 0x45, true, 0, 0, u"Num Lock"},
    {VK_SCROLL, 0x46, false, 0, 0, u"Scroll Lock"},
    {VK_NUMPAD7, 0x47, false, u'7', u'7', u"Num 7"},
    {VK_NUMPAD8, 0x48, false, u'8', u'8', u"Num 8"},
    {VK_NUMPAD9, 0x49, false, u'9', u'9', u"Num 9"},
    {VK_SUBTRACT, 0x4A, false, u'-', u'-', u"Num -"},
    {VK_NUMPAD4, 0x4B, false, u'4', u'4', u"Num 4"},
    {VK_NUMPAD5, 0x4C, false, u'5', u'5', u"Num 5"},
    {VK_NUMPAD6, 0x4D, false, u'6', u'6', u"Num 6"},
    {VK_ADD, 0x4E, false, u'+', u'+', u"Num +"},
    {VK_NUMPAD1, 0x4F, false, u'1', u'1', u"Num 1"},
    {VK_NUMPAD2, 0x50, false, u'2', u'2', u"Num 2"},
    {VK_NUMPAD3, 0x51, false, u'3', u'3', u"Num 3"},
    {VK_NUMPAD0, 0x52, false, u'0', u'0', u"Num 0"},
    {VK_DECIMAL, 0x53, false, u'.', u'.', u"Num Del"},
    {VK_OEM_102, 0x56, false, u'\\', u'|', u"\\"},
    {VK_F11, 0x57, false, 0, 0, u"F11"},
    {VK_F12, 0x58, false, 0, 0, u"F12"},
    {VK_HOME, 0x47, true, 0, 0, u"Home"},
    {VK_UP, 0x48, true, 0, 0, u"Up"},
    {VK_PRIOR, 0x49, true, 0, 0, u"Page Up"},
    {VK_LEFT, 0x4B, true, 0, 0, u"Left"},
    {VK_RIGHT, 0x4D, true, 0, 0, u"Right"},
    {VK_END, 0x4F, true, 0, 0, u"End"},
    {VK_DOWN, 0x50, true, 0, 0, u"Down"},
    {VK_NEXT, 0x51, true, 0, 0, u"Page Down"},
    {VK_INSERT, 0x52, true, 0, 0, u"Insert"},
    {VK_DELETE, 0x53, true, 0, 0, u"Delete"},
    {VK_DIVIDE, 0x35, true, u'/', u'/', u"Num /"},
    {VK_LWIN, 0x5B, true, 0, 0, u"Left Windows"},
    {VK_RWIN, 0x5C, true, 0, 0, u"Right Windows"},
    {VK_APPS, 0x5D, true, 0, 0, u"Application"},
    {VK_SNAPSHOT, 0x37, true, 0, 0, u"Prnt Scrn"},
    {VK_PAUSE, 0x45, false, 0, 0, u"Pause"},
    {VK_LSHIFT, 0x2A, false, 0, 0, u"Shift"},
    {VK_LCONTROL, 0x1D, false, 0, 0, u"Ctrl"},
    {VK_RCONTROL, 0x1D, true, 0, 0, u"Right Ctrl"},
    {VK_LMENU, 0x38, false, 0, 0, u"Alt"},
    {VK_RMENU, 0x38, true, 0, 0, u"Right Alt"},
};

const KeyInfo* FindVk(UINT vk) {
  for (const KeyInfo& k : kKeys)
    if (k.vk == vk) return &k;
  return nullptr;
}
const KeyInfo* FindScan(UINT scan, bool extended) {
  for (const KeyInfo& k : kKeys)
    if (k.scan == scan && k.extended == extended) return &k;
  // A second pass ignores the extended flag, for keys listed in one form only. The Enter key of
  // the numeric pad sends 0x1C with the flag set, has no row of its own, and is found here as
  // VK_RETURN.
  for (const KeyInfo& k : kKeys)
    if (k.scan == scan) return &k;
  return nullptr;
}
// A null state array counts as no key held.
bool Down(const BYTE* st, int vk) { return st && (st[vk] & 0x80) != 0; }
}  // namespace

// Works out the character a key types under the given key state. Returns 1 with the character in
// *out, or 0 with *out untouched. The caller must test the result and not the character, since
// Ctrl+Shift+2 successfully types a zero. Alt held by itself does not change the outcome.
UINT TranslateKeyToChar(UINT vk, UINT scan, const BYTE* st, WCHAR* out) {
  const KeyInfo* k = FindVk(vk);
  if (!k || !k->plain) return 0;
  bool shift = Down(st, VK_SHIFT) || Down(st, VK_LSHIFT) || Down(st, VK_RSHIFT);
  bool ctrl = Down(st, VK_CONTROL) || Down(st, VK_LCONTROL) || Down(st, VK_RCONTROL);
  bool alt = Down(st, VK_MENU) || Down(st, VK_LMENU) || Down(st, VK_RMENU);
  // Bit 0 of a key's state is its toggle and bit 7 says it is down, so the lock keys are read
  // through bit 0.
  bool caps = st && (st[VK_CAPITAL] & 1);
  bool num = st && (st[VK_NUMLOCK] & 1);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
    // With Num Lock off, or without a state array, the digits of the pad type nothing.
    if (!num) return 0;
    *out = k->plain;
    return 1;
  }
  if (vk == VK_DECIMAL && !num) return 0;
  if (ctrl && alt) return 0;  // no AltGr characters on this layout
  if (ctrl) {
    // Letters with Ctrl give the control codes 1 to 26 whatever Shift and Caps Lock say: Ctrl+C is
    // 'C' - 'A' + 1 = 3.
    if (vk >= 'A' && vk <= 'Z') {
      *out = static_cast<WCHAR>(vk - 'A' + 1);
      return 1;
    }
    // Apart from the letters, only the keys listed here type something with Ctrl; the rest end at
    // the return of 0 below.
    switch (vk) {
      case VK_OEM_4:
        *out = 0x1B;
        return 1;
      case VK_OEM_5:
        *out = 0x1C;
        return 1;
      case VK_OEM_6:
        *out = 0x1D;
        return 1;
      case VK_RETURN:
        *out = 0x0A;
        return 1;
      case VK_BACK:
        *out = 0x7F;
        return 1;
      case VK_ESCAPE:
        *out = 0x1B;
        return 1;
      case VK_SPACE:
        *out = u' ';
        return 1;
      case VK_CANCEL:
        *out = 0x03;
        return 1;
      // Here the control code belongs to the shifted character, the caret, so Ctrl+6 without Shift
      // types nothing. The minus key and the 2 key follow the same pattern.
      case '6':
        if (shift) {
          *out = 0x1E;
          return 1;
        }
        return 0;
      case VK_OEM_MINUS:
        if (shift) {
          *out = 0x1F;
          return 1;
        }
        return 0;
      case '2':
        if (shift) {
          *out = 0;
          // The character is zero, and the result still says that one was typed.
          return 1;
        }
        return 0;
    }
    return 0;
  }
  bool upper = shift;
  // Caps Lock reverses Shift for letters only. With both on, A types a small a, while the 1 key
  // types 1 or ! by Shift alone.
  if (vk >= 'A' && vk <= 'Z' && caps) upper = !upper;
  *out = upper ? k->shifted : k->plain;
  (void)scan;
  return 1;
}

// ---- input conversion ---------------------------------------------------------------------------
namespace {

// Knows the single client presses only. ConvertInput derives the double-click and non-client forms
// from these.
bool IsButtonDown(UINT m) {
  return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_XBUTTONDOWN;
}

// Reads asyncKeys, which change as input is posted, and not keys, which change only when
// CommitInput takes the event. PostInput stores the result with the event.
WPARAM MouseKeys() {
  const BYTE* k = Ui().input.asyncKeys;
  WPARAM w = 0;
  if (k[VK_LBUTTON] & 0x80) w |= MK_LBUTTON;
  if (k[VK_RBUTTON] & 0x80) w |= MK_RBUTTON;
  if (k[VK_MBUTTON] & 0x80) w |= MK_MBUTTON;
  if (k[VK_XBUTTON1] & 0x80) w |= MK_XBUTTON1;
  if (k[VK_XBUTTON2] & 0x80) w |= MK_XBUTTON2;
  if (k[VK_SHIFT] & 0x80) w |= MK_SHIFT;
  if (k[VK_CONTROL] & 0x80) w |= MK_CONTROL;
  return w;
}

// Keys go to the focus window. Without one they go to the active window, and *sys is set so that
// ConvertInput sends the system variants. *sys is not written otherwise, so the caller starts it
// at false.
HWND KeyTarget(bool* sys) {
  UiState& s = Ui();
  if (FromHandleQuiet(s.input.focus)) return s.input.focus;
  if (FromHandleQuiet(s.input.active)) {
    *sys = true;
    return s.input.active;
  }
  return nullptr;
}

// Compares a press with the click CommitInput last recorded: same button message, same window,
// close enough in time and place. It changes nothing, so the same event can be tested more than
// once.
bool DoubleClickOf(const InputEvent& ev, HWND target, bool client) {
  UiState& s = Ui();
  if (!IsButtonDown(ev.message)) return false;
  Wnd* w = FromHandleQuiet(target);
  if (!w || !w->cls) return false;
  // In the client area a class must ask for double clicks with CS_DBLCLKS. Title bars and borders
  // report them regardless.
  if (client && !(w->cls->style & CS_DBLCLKS)) return false;
  // A press that completed a double click cannot begin another. Four quick presses therefore come
  // out as down, double, down, double.
  if (s.input.lastWasDouble) return false;
  if (s.input.lastClickMsg != ev.message || s.input.lastClickWnd != target) return false;
  if (ev.time - s.input.lastClickTime > s.system.doubleClickTime) return false;
  // The system's sizes span the whole box, so half of each is allowed to either side. A box 4 wide
  // accepts a press up to 2 pixels left or right of the first.
  if (std::abs(ev.pt.x - s.input.lastClickPt.x) > s.system.doubleClickCx / 2 ||
      std::abs(ev.pt.y - s.input.lastClickPt.y) > s.system.doubleClickCy / 2)
    return false;
  if (ev.message == WM_XBUTTONDOWN && HIWORD(ev.wParam) != HIWORD(s.input.lastClickPt.x * 0 + 0)) {}
  return true;
}

// Posts the leave message when the pointer is no longer over the tracked
// window (or the tracked part of it); leaving ends every tracking request of
// the window, as Windows does.
bool LeaveTracked(HWND hitWnd, int hit) {
  UiState& s = Ui();
  if (!s.input.track.hwnd || !(s.input.track.flags & TME_LEAVE)) return false;
  bool nc = (s.input.track.flags & TME_NONCLIENT) != 0;
  // Client tracking ends when the pointer reaches the frame of the same window, and non-client
  // tracking when it reaches the client area.
  bool left = !hitWnd || hitWnd != s.input.track.hwnd || (nc ? hit == HTCLIENT : hit != HTCLIENT);
  if (!left) return false;
  HWND t = s.input.track.hwnd;
  // The request is wiped before the message is posted, so one request gives at most one leave
  // message. A window that wants another calls TrackMouseEvent again.
  s.input.track = MouseTrack{};
  return PostMessage(t, nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0) != FALSE;
}

}  // namespace

// For a pointer that is over none of the program's windows. The position is still recorded, and
// the result says whether a leave message was posted.
bool PointerOffWindows(POINT pt) {
  UiState& s = Ui();
  s.input.cursorPos = pt;
  s.input.lastMouseWnd = nullptr;
  return LeaveTracked(nullptr, HTNOWHERE);
}

// Puts the input state in order when the desktop moves its focus to another program. Held keys are
// let go first, then modes are cancelled, then the capture is dropped, and the deactivation comes
// last.
void DesktopFocusLost() {
  UiState& s = Ui();
  // Whatever the user held down was released somewhere else.
  for (int vk : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2, VK_SHIFT, VK_LSHIFT, VK_RSHIFT,
                 VK_CONTROL, VK_LCONTROL, VK_RCONTROL, VK_MENU, VK_LMENU, VK_RMENU}) {
    // Only the down bit is cleared; bit 0, the toggle, stays as it was.
    s.input.asyncKeys[vk] &= ~0x80;
    s.input.keys[vk] &= ~0x80;
  }
  // Modes end (menus, move/size, drags) and the capture goes, then the
  // application is deactivated.
  HWND target = FromHandleQuiet(s.input.capture) ? s.input.capture : s.input.active;
  // The window holding the capture is running the mode if there is one, so it is told in
  // preference to the active window.
  if (FromHandleQuiet(target)) Send(target, WM_CANCELMODE, 0, 0);
  // Asked after the send because the WM_CANCELMODE handler may have released the capture already.
  if (GetCapture()) ReleaseCapture();
  ActivateWindow(nullptr, WA_INACTIVE, false);
}

// Turns one raw event into the message a window will receive: picks the target, hit-tests, and
// packs the parameters. It writes none of the input state itself; CommitInput makes those changes
// from the same event and the hit and hitWnd filled in here. False means there is no window to
// receive the event.
bool ConvertInput(const InputEvent& ev, MSG* out, int* hit, HWND* hitWnd) {
  UiState& s = Ui();
  *out = MSG{};
  out->time = ev.time;
  out->pt = ev.pt;
  *hit = HTCLIENT;
  *hitWnd = nullptr;
  UINT m = ev.message;
  if (m == kPointerLeftInput) {
    // The pointer went onto a window of another program or the desktop:
    // the capture still hears of it as a move, nobody else does.
    if (!FromHandleQuiet(s.input.capture)) return false;
    // Recast as a move and converted again. The capture was just found alive, so the second pass
    // takes the capture branch and no hit test is made.
    InputEvent move = ev;
    move.message = WM_MOUSEMOVE;
    return ConvertInput(move, out, hit, hitWnd);
  }
  if (m == kDesktopCloseInput) {
    // The event carries the window's handle in wParam. The request becomes the same SC_CLOSE
    // command the system menu sends, so the window can still refuse to close.
    const HWND h = reinterpret_cast<HWND>(ev.wParam);
    if (!FromHandleQuiet(h)) return false;
    out->hwnd = h;
    out->message = WM_SYSCOMMAND;
    out->wParam = SC_CLOSE;
    return true;
  }
  if (m >= WM_KEYFIRST && m <= WM_KEYLAST) {
    bool sys = false;
    HWND target = KeyTarget(&sys);
    if (!target) return false;
    out->hwnd = target;
    out->message = m;
    // Without a focus window the plain messages become their system forms. Events that arrive as
    // system keys already are passed on unchanged.
    if (sys && m == WM_KEYDOWN) out->message = WM_SYSKEYDOWN;
    if (sys && m == WM_KEYUP) out->message = WM_SYSKEYUP;
    if (sys && m == WM_CHAR) out->message = WM_SYSCHAR;
    out->wParam = ev.wParam;
    out->lParam = ev.lParam;
    return true;
  }
  // Mouse.
  if (m == WM_MOUSEWHEEL || m == WM_MOUSEHWHEEL) {
    // The wheel looks for the capture, the focus and the active window in that order, and tries
    // the window under the pointer only when there is none of these.
    HWND target = nullptr;
    if (FromHandleQuiet(s.input.capture)) target = s.input.capture;
    else if (FromHandleQuiet(s.input.focus)) target = s.input.focus;
    else if (FromHandleQuiet(s.input.active)) target = s.input.active;
    else if (Wnd* w = HitWindow(ev.pt, hit)) target = w->hwnd;
    if (!target) return false;
    out->hwnd = target;
    out->message = m;
    // The low word holds the buttons and modifiers, the high word the signed distance. A turn of
    // -120 arrives as 0xFF88 and keeps that pattern.
    out->wParam = MAKEWPARAM(static_cast<WORD>(ev.mouseKeys), static_cast<WORD>(static_cast<short>(ev.wParam)));
    // Screen coordinates, unlike the client coordinates of the other mouse messages below.
    out->lParam = MAKELPARAM(ev.pt.x, ev.pt.y);
    *hitWnd = target;
    return true;
  }
  HWND target = nullptr;
  if (FromHandleQuiet(s.input.capture)) {
    // The capture receives the mouse wherever the pointer is, and as client input, so its frame is
    // never hit-tested.
    target = s.input.capture;
    *hit = HTCLIENT;
  } else {
    Wnd* w = HitWindow(ev.pt, hit);
    if (!w) return false;
    target = w->hwnd;
  }
  *hitWnd = target;
  out->hwnd = target;
  // The X button messages share one number for both buttons and name the button in the high word
  // of wParam.
  WPARAM xbutton = (m == WM_XBUTTONDOWN || m == WM_XBUTTONUP) ? (ev.wParam & 0xFFFF0000u) : 0;
  if (*hit == HTCLIENT) {
    POINT pt = ev.pt;
    // While the mouse is captured the point can lie left of or above the client area, so the
    // halves of lParam are signed.
    ScreenToClient(target, &pt);
    out->message = m;
    out->wParam = ev.mouseKeys | xbutton;
    out->lParam = MAKELPARAM(pt.x, pt.y);
    if (DoubleClickOf(ev, target, true)) out->message = m + 2;  // *DOWN -> *DBLCLK
  } else {
    // Non-client messages run parallel to the client ones. WM_LBUTTONDOWN, 0x201, less 0x200 plus
    // 0xA0 gives 0xA1, WM_NCLBUTTONDOWN. They carry the hit code in wParam and the point in screen
    // coordinates.
    out->message = m - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    out->wParam = static_cast<WPARAM>(*hit) | xbutton;
    out->lParam = MAKELPARAM(ev.pt.x, ev.pt.y);
    if (DoubleClickOf(ev, target, false)) out->message += 2;
  }
  return true;
}

namespace {
// Alt pressed and released with no other key or button between is the
// keyboard's way into the menu bar.
void TrackAltAlone(const InputEvent& ev, HWND target) {
  bool& armed = Ui().input.altAlone;
  const bool keyDown = ev.message == WM_KEYDOWN || ev.message == WM_SYSKEYDOWN;
  // Bit 30 says the key was down before, so the repeats of a held Alt neither arm the flag again
  // nor clear it.
  const bool repeat = (ev.lParam & (1 << 30)) != 0;
  if (ev.message == WM_SYSKEYDOWN && ev.wParam == VK_MENU) {
    if (!repeat) {
      armed = true;
      Wnd* top = TopLevelOf(FromHandleQuiet(target));
      // The top-level window is kept with the flag, so that the release of Alt can be matched to
      // the window that saw the press.
      Ui().input.altAloneTop = top ? top->hwnd : nullptr;
    }
  } else if (keyDown || ev.message == WM_LBUTTONDOWN || ev.message == WM_RBUTTONDOWN || ev.message == WM_MBUTTONDOWN ||
             ev.message == WM_XBUTTONDOWN || ev.message == WM_NCLBUTTONDOWN || ev.message == WM_NCRBUTTONDOWN) {
    // A press of another key or of a button means Alt served as a modifier. Releases and moves do
    // not clear the flag.
    armed = false;
  }
}
}  // namespace

namespace {
// Counts the key and button presses taken by CommitInput, repeats of a held key included. It is
// atomic so that it can be read from another thread, and relaxed order is enough because no other
// data is published through it.
std::atomic<std::uint64_t> g_presses{0};
}  // namespace

// Carries out the effects of an event that ConvertInput has turned into msg: key state, hooks,
// hover and leave tracking, the cursor, the click record and activation by click. *eat comes back
// true when the message should not be delivered, because a hook or the window itself refused it or
// the target is disabled or gone. Hooks and sends run window code, so the target is checked again
// after them.
void CommitInput(const InputEvent& ev, MSG* msg, int hit, HWND hitWnd, bool* eat) {
  UiState& s = Ui();
  *eat = false;
  if (ev.message == kDesktopCloseInput) {
    // The window manager took a key for itself (F4): Alt was not alone.
    s.input.altAlone = false;
    return;
  }
  if (ev.message == WM_KEYDOWN || ev.message == WM_SYSKEYDOWN || IsButtonDown(ev.message))
    g_presses.fetch_add(1, std::memory_order_relaxed);
  // In the order taken, not as queued: a key typed right after Alt's
  // release, queued before that release is handled, comes after it.
  TrackAltAlone(ev, msg->hwnd);
  UINT m = ev.message;
  if (m >= WM_KEYFIRST && m <= WM_KEYLAST) {
    // The system variants (Alt held, F10) are keys too: their state counts
    // and the keyboard hooks see them.
    if (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP) {
      // Masked to 8 bits, so it can index the 256 key states.
      UINT vk = static_cast<UINT>(ev.wParam) & 0xFF;
      bool down = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
      auto set = [&](UINT k) {
        if (down) {
          // The toggle flips only as the key goes from up to down, so repeats leave it alone. Caps
          // Lock starting at 0x00 becomes 0x81 on the press, stays 0x81 while it repeats and is
          // 0x01 after the release.
          if (!(s.input.keys[k] & 0x80)) s.input.keys[k] ^= 0x01;
          s.input.keys[k] |= 0x80;
        } else {
          s.input.keys[k] &= ~0x80;
        }
      };
      set(vk);
      // Messages name Shift, Ctrl and Alt without a side, so the state of the left or right key is
      // set as well. The right Shift key has its own scan code, 0x36, and no extended flag; the
      // right Ctrl and Alt are known by the flag, bit 24.
      if (vk == VK_SHIFT) set((ev.lParam >> 16 & 0xFF) == 0x36 ? VK_RSHIFT : VK_LSHIFT);
      if (vk == VK_CONTROL) set((ev.lParam & (1 << 24)) ? VK_RCONTROL : VK_LCONTROL);
      if (vk == VK_MENU) set((ev.lParam & (1 << 24)) ? VK_RMENU : VK_LMENU);
      // The key state has been updated by now, so the hook sees the key as down, and a key that
      // the hook eats still counts as pressed.
      if (HooksInstalled(WH_KEYBOARD) && CallHooks(WH_KEYBOARD, HC_ACTION, ev.wParam, ev.lParam)) *eat = true;
    }
    return;
  }
  // Mouse.
  s.input.cursorPos = ev.pt;
  if (m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_RBUTTONDOWN || m == WM_RBUTTONUP || m == WM_MBUTTONDOWN ||
      m == WM_MBUTTONUP || m == WM_XBUTTONDOWN || m == WM_XBUTTONUP) {
    // Relies on the numeric order of the messages: each button's down, up and double-click numbers
    // come together, left before right before middle before X.
    int vk = (m <= WM_LBUTTONDBLCLK)   ? VK_LBUTTON
             : (m <= WM_RBUTTONDBLCLK) ? VK_RBUTTON
             : (m <= WM_MBUTTONDBLCLK) ? VK_MBUTTON
                                       : (HIWORD(ev.wParam) == XBUTTON2 ? VK_XBUTTON2 : VK_XBUTTON1);
    if (IsButtonDown(m)) s.input.keys[vk] |= 0x80;
    else s.input.keys[vk] &= ~0x80;
  }
  HWND target = msg->hwnd;
  // Comes before the hover test. If the pointer has left, the whole request is wiped and the test
  // below finds no hover flag.
  if (m == WM_MOUSEMOVE) LeaveTracked(hitWnd, hit);
  if (m == WM_MOUSEMOVE && (s.input.track.flags & TME_HOVER)) {
    // Movement of up to 2 pixels from the starting point still counts as resting. Going further,
    // or onto another window, starts the hover time again.
    if (std::abs(ev.pt.x - s.input.track.hoverPt.x) > 2 || std::abs(ev.pt.y - s.input.track.hoverPt.y) > 2 ||
        hitWnd != s.input.track.hwnd) {
      s.input.track.hoverPt = ev.pt;
      s.input.track.hoverStart = ev.time;
    }
  }
  s.input.lastMouseWnd = hitWnd;
  if (HooksInstalled(WH_MOUSE)) {
    MOUSEHOOKSTRUCTEX mh{};
    mh.pt = ev.pt;
    mh.hwnd = target;
    mh.wHitTestCode = static_cast<UINT>(hit);
    // For the wheel the distance lies in the low word of the event and is moved to the high word.
    // The X button's number is in the high word already.
    mh.mouseData = (m == WM_MOUSEWHEEL || m == WM_MOUSEHWHEEL) ? static_cast<DWORD>(ev.wParam << 16)
                                                               : static_cast<DWORD>(ev.wParam & 0xFFFF0000u);
    if (CallHooks(WH_MOUSE, HC_ACTION, msg->message, reinterpret_cast<LPARAM>(&mh))) {
      *eat = true;
      return;
    }
    // The hook may have destroyed the window the message was meant for.
    if (!FromHandleQuiet(target)) {
      *eat = true;
      return;
    }
  }
  // Turning the wheel neither asks for a cursor nor activates a window.
  if (m == WM_MOUSEWHEEL || m == WM_MOUSEHWHEEL) return;
  if (hit == HTERROR) {
    // Over a disabled window: the cursor is asked for, clicks are refused.
    Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTERROR, m));
    *eat = true;
    return;
  }
  // While the mouse is captured no WM_SETCURSOR is sent, so the cursor stays as the capturing
  // window set it.
  if (!FromHandleQuiet(s.input.capture)) {
    Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, m));
    if (!FromHandleQuiet(target)) {
      *eat = true;
      return;
    }
  }
  if (IsButtonDown(m)) {
    // Click state for double clicks.
    if (msg->message == m + 2 || msg->message == m - WM_MOUSEMOVE + WM_NCMOUSEMOVE + 2) {
      // The record of the first click stays as it is; the flag alone stops a third press from
      // pairing with it.
      s.input.lastWasDouble = true;
    } else {
      s.input.lastWasDouble = false;
      s.input.lastClickMsg = m;
      s.input.lastClickWnd = target;
      s.input.lastClickTime = ev.time;
      s.input.lastClickPt = ev.pt;
    }
    // Clicking a window other than the active one asks it (a child asks its
    // parents through DefWindowProc, so an MDI child comes forward) and
    // activates its top-level window unless it says otherwise, as Windows does.
    Wnd* w = FromHandleQuiet(target);
    Wnd* top = w ? TopLevelOf(w) : nullptr;
    if (top && s.input.active != target && !FromHandleQuiet(s.input.capture)) {
      LRESULT ma = Send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->hwnd), MAKELPARAM(hit, m));
      top = FromHandleQuiet(top->hwnd);
      // An answer of 0 is treated like MA_ACTIVATE. Activating and eating are decided apart:
      // MA_ACTIVATEANDEAT does both, and MA_NOACTIVATEANDEAT only drops the click.
      if ((ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0) && top && s.input.active != top->hwnd &&
          !(top->exStyle & WS_EX_NOACTIVATE))
        ActivateWindow(top->hwnd, WA_CLICKACTIVE, true);
      if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) *eat = true;
      if (!FromHandleQuiet(target)) *eat = true;
    }
  }
}

// Adds an event to the input queue of the calling thread. Target and meaning are settled later by
// ConvertInput, so the focus and windows of that later moment decide who receives it.
void PostInput(const InputEvent& input) {
  // Buttons and Shift/Ctrl are reported as they were when the input
  // happened, not when the message is taken off the queue.
  InputEvent ev = input;
  // MouseInput changes asyncKeys before it posts, so a left press carries MK_LBUTTON itself and
  // the matching release does not.
  ev.mouseKeys = MouseKeys();
  auto q = CurrentQueue();
  std::lock_guard<std::mutex> lock(q->m);
  // Consecutive moves merge, as a real mouse reports only where it is now.
  if (ev.message == WM_MOUSEMOVE && !q->input.empty() && q->input.back().message == WM_MOUSEMOVE) {
    // Only the newest event is replaced. A press between two moves keeps them apart, so the click
    // stays at the place where it happened. Point, time and key flags are all those of the later
    // move.
    q->input.back() = ev;
    return;
  }
  q->input.push_back(ev);
}

// Posts the hover message once the pointer has rested long enough, and returns true if it did.
// Nothing here sets a timer, so it has to be called again and again while a request is open.
bool CheckHover() {
  UiState& s = Ui();
  if (!(s.input.track.flags & TME_HOVER) || !s.input.track.hwnd) return false;
  if (!FromHandleQuiet(s.input.track.hwnd)) {
    s.input.track = MouseTrack{};
    return false;
  }
  std::uint64_t now = Now();
  if (now - s.input.track.hoverStart < s.input.track.hoverTime) return false;
  HWND h = s.input.track.hwnd;
  bool nc = (s.input.track.flags & TME_NONCLIENT) != 0;
  // A hover request is good for one message. A leave request of the same window lives on, and the
  // window is forgotten only when there is none.
  s.input.track.flags &= ~static_cast<DWORD>(TME_HOVER);
  if (!(s.input.track.flags & TME_LEAVE)) s.input.track.hwnd = nullptr;
  POINT pt = s.input.cursorPos;
  if (nc) {
    PostMessage(h, WM_NCMOUSEHOVER, static_cast<WPARAM>(HTCLIENT), MAKELPARAM(pt.x, pt.y));
  } else {
    ScreenToClient(h, &pt);
    PostMessage(h, WM_MOUSEHOVER, MouseKeys(), MAKELPARAM(pt.x, pt.y));
  }
  return true;
}

}  // namespace pv::wm

// ---- activation, focus, capture -----------------------------------------------------------------
HWND SetActiveWindow(HWND hwnd) {
  // The result is the window that was active before, even if a hook then refused the change. Null
  // comes back for a handle that names no window, for a window of another thread and for a
  // disabled one with no box to go to. A child stands for its top-level window, and a null handle
  // deactivates.
  HWND old = Ui().input.active;
  if (hwnd) {
    Wnd* w = FromHandle(hwnd);
    if (!w) return nullptr;
    Wnd* top = TopLevelOf(w);
    if (!top || top->tid != CurrentTid()) return nullptr;
    // A window disabled for a box it waits on gives the activation to the box.
    hwnd = ActivationTarget(top->hwnd);
    if (!hwnd) return nullptr;
  }
  ActivateWindow(hwnd, WA_ACTIVE, true);
  return old;
}

// The stored handle can outlive its window, in which case the answer is null. GetFocus and
// GetCapture guard their fields in the same way.
HWND GetActiveWindow() { return FromHandleQuiet(Ui().input.active) ? Ui().input.active : nullptr; }

// TRUE says that the handle names a window; the result of SetActiveWindow is not passed on.
BOOL SetForegroundWindow(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  SetActiveWindow(hwnd);
  return TRUE;
}

// Foreground and active window are one here, so the answer is null while another program is in
// front.
HWND GetForegroundWindow() { return GetActiveWindow(); }
// Only other processes are kept from taking the foreground: nothing to do here.
BOOL LockSetForegroundWindow(UINT code) {
  if (code != LSFW_LOCK && code != LSFW_UNLOCK) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}
BOOL AllowSetForegroundWindow(DWORD) { return TRUE; }

// Moves the focus, activating the top-level window first if needed. Returns the window that had
// the focus before, or null if there was none or the change was refused. The hook, the activation
// and WM_KILLFOCUS all run window code, hence the repeated lookups.
HWND SetFocus(HWND hwnd) {
  UiState& s = Ui();
  HWND old = FromHandleQuiet(s.input.focus) ? s.input.focus : nullptr;
  const HWND before = old;  // what the caller gets back, even if activation moved the focus meanwhile
  if (hwnd) {
    Wnd* w = FromHandle(hwnd);
    if (!w || w->tid != CurrentTid()) return nullptr;
    if (hwnd == old) return old;
    if (HooksInstalled(WH_CBT) &&
        CallHooks(WH_CBT, HCBT_SETFOCUS, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(old)))
      return nullptr;
    w = FromHandleQuiet(hwnd);
    if (!w) return nullptr;
    Wnd* top = TopLevelOf(w);
    // Neither a minimized window nor a child inside one takes the focus.
    if (top && (top->style & WS_MINIMIZE)) return nullptr;
    if (top && s.input.active != top->hwnd) {
      // False keeps ActivateWindow from giving the focus to the top-level window first, which
      // would send the target's parent a needless pair of focus messages.
      ActivateWindow(top->hwnd, WA_ACTIVE, false);
      if (!FromHandleQuiet(hwnd)) return nullptr;
      // A WM_ACTIVATE handler may have moved the focus, so the window to be told of the loss is
      // read again. If the handler chose this very window, the messages have been sent and the
      // work is done.
      old = FromHandleQuiet(s.input.focus) ? s.input.focus : nullptr;
      if (old == hwnd) return before;
    }
  } else {
    if (!old) return nullptr;
    if (HooksInstalled(WH_CBT) && CallHooks(WH_CBT, HCBT_SETFOCUS, 0, reinterpret_cast<LPARAM>(old))) return nullptr;
  }
  // Set before WM_KILLFOCUS goes out. If that handler gives the focus to yet another window, the
  // comparison below fails and no stale WM_SETFOCUS follows.
  s.input.focus = hwnd;
  if (old && FromHandleQuiet(old)) Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd && s.input.focus == hwnd && FromHandleQuiet(hwnd)) {
    Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    FireWinEvent(EVENT_OBJECT_FOCUS, hwnd, OBJID_CLIENT, CHILDID_SELF);
  }
  return FromHandleQuiet(before) ? before : nullptr;
}

HWND GetFocus() { return FromHandleQuiet(Ui().input.focus) ? Ui().input.focus : nullptr; }

// Returns the window that held the capture before. A handle that names no window leaves the
// capture where it was.
HWND SetCapture(HWND hwnd) {
  UiState& s = Ui();
  HWND old = FromHandleQuiet(s.input.capture) ? s.input.capture : nullptr;
  Wnd* w = FromHandle(hwnd);
  if (!w) return old;
  if (old == hwnd) return old;
  // Changed before the old holder is told, so its handler already finds the new one. The new
  // holder's handle goes along in lParam.
  s.input.capture = hwnd;
  if (old) Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  FireWinEvent(EVENT_SYSTEM_CAPTURESTART, hwnd, OBJID_WINDOW, CHILDID_SELF);
  return old;
}

BOOL ReleaseCapture() {
  UiState& s = Ui();
  HWND old = s.input.capture;
  // Cleared first, so that a WM_CAPTURECHANGED handler which calls ReleaseCapture again finds
  // nothing to release and the calls do not nest further.
  s.input.capture = nullptr;
  if (old && FromHandleQuiet(old)) {
    Send(old, WM_CAPTURECHANGED, 0, 0);
    FireWinEvent(EVENT_SYSTEM_CAPTUREEND, old, OBJID_WINDOW, CHILDID_SELF);
  }
  return TRUE;
}

HWND GetCapture() { return FromHandleQuiet(Ui().input.capture) ? Ui().input.capture : nullptr; }

// The thread id is ignored: the answer describes the state that Ui() returns.
BOOL GetGUIThreadInfo(DWORD, PGUITHREADINFO info) {
  if (!info) return FALSE;
  UiState& s = Ui();
  info->flags = (s.input.inMenuMode ? GUI_INMENUMODE : 0) | (s.input.moveSizeWnd ? GUI_INMOVESIZE : 0);
  info->hwndActive = GetActiveWindow();
  info->hwndFocus = GetFocus();
  info->hwndCapture = GetCapture();
  info->hwndMenuOwner = s.input.menuOwner;
  info->hwndMoveSize = s.input.moveSizeWnd;
  info->hwndCaret = s.caret.hwnd;
  // Caret positions are stored in client coordinates of the caret's window, and the rectangle is
  // given in the same ones.
  info->rcCaret = RECT{s.caret.pos.x, s.caret.pos.y, s.caret.pos.x + s.caret.width, s.caret.pos.y + s.caret.height};
  return TRUE;
}

// ---- key state ----------------------------------------------------------------------------------
SHORT GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  // This is the state as of the last event taken by CommitInput, so it agrees with the message
  // being handled and not with keys still in the queue.
  BYTE k = Ui().input.keys[vk];
  if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) {
    // Each right-hand code follows its left-hand one, so l + 1 is the right key. The generic key
    // counts as down if either side is.
    int l = vk == VK_SHIFT ? VK_LSHIFT : vk == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
    k |= (Ui().input.keys[l] | Ui().input.keys[l + 1]) & 0x80;
  }
  // The down state fills the upper bits and makes the result negative, while bit 0 carries the
  // toggle. A state of 0x81 comes out as 0xFF81.
  return static_cast<SHORT>(((k & 0x80) ? 0xFF80 : 0) | (k & 0x01));
}

// Reads the state as input is posted, so it can be ahead of GetKeyState by whatever is still
// queued. Only the down bit is reported, without a toggle.
SHORT GetAsyncKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  BYTE k = Ui().input.asyncKeys[vk];
  if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) {
    int l = vk == VK_SHIFT ? VK_LSHIFT : vk == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
    k |= (Ui().input.asyncKeys[l] | Ui().input.asyncKeys[l + 1]) & 0x80;
  }
  return static_cast<SHORT>((k & 0x80) ? 0x8000 : 0);
}

// The array must have room for 256 bytes. The generic and sided keys are copied as stored, without
// the merging GetKeyState does.
BOOL GetKeyboardState(PBYTE state) {
  if (!state) return FALSE;
  std::memcpy(state, Ui().input.keys, 256);
  return TRUE;
}

// Replaces what GetKeyState and later translations see. The asynchronous state keeps following the
// posted input.
BOOL SetKeyboardState(PBYTE state) {
  if (!state) return FALSE;
  std::memcpy(Ui().input.keys, state, 256);
  return TRUE;
}

// ---- keyboard layout services -------------------------------------------------------------------
namespace {
const HKL kUsLayout = reinterpret_cast<HKL>(static_cast<ULONG_PTR>(0x04090409));
}

// Maps between key codes, scan codes and characters by searching kKeys; the layout handle is
// ignored. Zero means there is no such key or that the mapping type is not handled.
UINT MapVirtualKeyEx(UINT code, UINT type, HKL) {
  switch (type) {
    case MAPVK_VK_TO_VSC:
    case MAPVK_VK_TO_VSC_EX: {
      const KeyInfo* k = FindVk(code);
      if (!k) return 0;
      // Only the extended form of the mapping adds the prefix: the right Ctrl key gives 0xE01D
      // with it and 0x1D without.
      return (type == MAPVK_VK_TO_VSC_EX && k->extended) ? (0xE000 | k->scan) : k->scan;
    }
    case MAPVK_VSC_TO_VK:
    case MAPVK_VSC_TO_VK_EX: {
      // The prefix chooses between keys that share a scan code: 0xE047 is Home and 0x47 is Num 7.
      bool ext = (code & 0xFF00) == 0xE000;
      const KeyInfo* k = FindScan(code & 0xFF, ext);
      if (!k) return 0;
      UINT vk = k->vk;
      if (type == MAPVK_VSC_TO_VK) {
        // This form reports no sides, so 0x36, found in the table as VK_RSHIFT, comes back as
        // VK_SHIFT.
        if (vk == VK_LSHIFT || vk == VK_RSHIFT) vk = VK_SHIFT;
        if (vk == VK_LCONTROL || vk == VK_RCONTROL) vk = VK_CONTROL;
        if (vk == VK_LMENU || vk == VK_RMENU) vk = VK_MENU;
      } else {
        // This form must name a side, but the search stops at the generic row for 0x2A, 0x1D and
        // 0x38. Shift is split by scan code, Ctrl and Alt by the prefix.
        if (vk == VK_SHIFT) vk = (code & 0xFF) == 0x36 ? VK_RSHIFT : VK_LSHIFT;
        if (vk == VK_CONTROL) vk = ext ? VK_RCONTROL : VK_LCONTROL;
        if (vk == VK_MENU) vk = ext ? VK_RMENU : VK_LMENU;
      }
      return vk;
    }
    case MAPVK_VK_TO_CHAR: {
      const KeyInfo* k = FindVk(code);
      if (!k || !k->plain || code == VK_ESCAPE || code == VK_BACK || code == VK_TAB || code == VK_RETURN) {
        if (k && (code == VK_BACK || code == VK_TAB || code == VK_RETURN || code == VK_ESCAPE)) return k->plain;
        return 0;
      }
      // Letters are reported as capitals although the table lists the small letter as the
      // unshifted character.
      if (code >= 'A' && code <= 'Z') return code;
      return k->plain;
    }
  }
  return 0;
}
UINT MapVirtualKeyExW(UINT code, UINT type, HKL hkl) { return MapVirtualKeyEx(code, type, hkl); }
UINT MapVirtualKey(UINT code, UINT type) { return MapVirtualKeyEx(code, type, kUsLayout); }
UINT MapVirtualKeyW(UINT code, UINT type) { return MapVirtualKey(code, type); }

// Returns 1 when the key types a character and 0 when it does not; this layout has no dead keys to
// report. The result is the same without a buffer, and the terminating zero is written only if
// there is room for it.
int ToUnicodeEx(UINT vk, UINT scan, const BYTE* state, LPWSTR buffer, int size, UINT, HKL) {
  if (scan & 0x8000) return 0;  // key up
  WCHAR ch;
  if (!TranslateKeyToChar(vk, scan, state, &ch)) return 0;
  if (buffer && size > 0) {
    buffer[0] = ch;
    if (size > 1) buffer[1] = 0;
  }
  return 1;
}
int ToUnicode(UINT vk, UINT scan, const BYTE* state, LPWSTR buffer, int size, UINT flags) {
  return ToUnicodeEx(vk, scan, state, buffer, size, flags, kUsLayout);
}
int ToAscii(UINT vk, UINT scan, const BYTE* state, LPWORD chars, UINT flags) {
  WCHAR ch[2];
  int n = ToUnicode(vk, scan, state, ch, 2, flags);
  // One WORD is written per character, and characters outside ASCII become a question mark.
  if (n == 1 && chars) chars[0] = ch[0] < 0x80 ? ch[0] : u'?';
  return n;
}

// Finds the key that types a character. The low byte of the result is the key, 0x100 adds Shift
// and 0x200 adds Ctrl: a gives 0x41, A gives 0x141 and code 3 gives 0x243. Codes 1 to 26 are
// answered as Ctrl with a letter before the table is searched. The result is -1 if no key types
// the character.
SHORT VkKeyScanEx(WCHAR ch, HKL) {
  if (ch >= u'a' && ch <= u'z') return static_cast<SHORT>(ch - u'a' + 'A');
  if (ch >= u'A' && ch <= u'Z') return static_cast<SHORT>(0x100 | ch);
  if (ch >= 1 && ch <= 26) return static_cast<SHORT>(0x200 | (ch - 1 + 'A'));
  for (const KeyInfo& k : kKeys) {
    // The numeric pad is passed over, so digits and operators name the main keys: an asterisk
    // gives Shift+8, 0x138.
    if (k.vk >= VK_NUMPAD0 && k.vk <= VK_DIVIDE) continue;
    if (k.plain && k.plain == ch) return static_cast<SHORT>(k.vk);
    if (k.shifted && k.shifted == ch && k.shifted != k.plain) return static_cast<SHORT>(0x100 | k.vk);
  }
  if (ch == 0x1B) return VK_ESCAPE;
  return -1;
}
SHORT VkKeyScanExW(WCHAR ch, HKL hkl) { return VkKeyScanEx(ch, hkl); }
SHORT VkKeyScan(WCHAR ch) { return VkKeyScanEx(ch, kUsLayout); }
SHORT VkKeyScanW(WCHAR ch) { return VkKeyScan(ch); }

// Takes lParam as a key message carries it: the scan code in bits 16 to 23 and the extended flag
// in bit 24. 0x01470000 gives Home and 0x00470000 gives Num 7. Returns the length without the
// terminating zero.
int GetKeyNameText(LONG lParam, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  UINT scan = (static_cast<UINT>(lParam) >> 16) & 0xFF;
  bool ext = (lParam & (1 << 24)) != 0;
  const KeyInfo* k = FindScan(scan, ext);
  if (!k) {
    buffer[0] = 0;
    return 0;
  }
  const char16_t* name = k->name;
  // Bit 25 says the caller does not care about left or right, so the right Shift key loses its
  // side.
  if ((lParam & (1 << 25)) && (k->vk == VK_LSHIFT || k->vk == VK_SHIFT || k->vk == VK_RSHIFT)) name = u"Shift";
  int n = 0;
  // One place is kept for the terminating zero, so a long name is cut short; with size 1 the
  // result is an empty string.
  while (name[n] && n < size - 1) {
    buffer[n] = name[n];
    ++n;
  }
  buffer[n] = 0;
  return n;
}
int GetKeyNameTextW(LONG lParam, LPWSTR buffer, int size) { return GetKeyNameText(lParam, buffer, size); }

HKL GetKeyboardLayout(DWORD) { return kUsLayout; }
// There is a single layout. The count is returned even when no list is given, so a caller can ask
// for the size first.
int GetKeyboardLayoutList(int count, HKL* list) {
  if (count > 0 && list) list[0] = kUsLayout;
  return 1;
}
BOOL GetKeyboardLayoutName(LPWSTR name) {
  if (!name) return FALSE;
  const char16_t* id = u"00000409";
  // Eight digits and the terminating zero, so the buffer needs room for nine characters.
  for (int i = 0; i < 9; ++i) name[i] = id[i];
  return TRUE;
}
BOOL GetKeyboardLayoutNameW(LPWSTR name) { return GetKeyboardLayoutName(name); }
HKL ActivateKeyboardLayout(HKL, UINT) { return kUsLayout; }
int GetKeyboardType(int typeFlag) {
  switch (typeFlag) {
    case 0:
      return 4;  // enhanced 101/102-key
    case 1:
      return 0;
    case 2:
      return 12;  // function keys
  }
  return 0;
}

// ---- cursors ------------------------------------------------------------------------------------
namespace {
// The ids LoadCursor accepts without a module; other ids fail with ERROR_RESOURCE_NAME_NOT_FOUND.
const WORD kSystemCursors[] = {32512, 32513, 32514, 32515, 32516, 32640, 32641, 32642,
                               32643, 32644, 32645, 32646, 32648, 32649, 32650, 32651};
}

HCURSOR LoadCursor(HINSTANCE inst, LPCWSTR name) {
  if (!inst && IS_INTRESOURCE(name)) {
    WORD id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    // System cursors load no image. Their handle is the id with a fixed tag in the upper bits, so
    // 32512, which is 0x7F00, becomes 0x7F007F00, and loading it twice gives the same handle.
    for (WORD c : kSystemCursors)
      if (c == id) return reinterpret_cast<HCURSOR>(static_cast<ULONG_PTR>(0x7F000000u | id));
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  HANDLE h = LoadImage(inst, name, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
  return reinterpret_cast<HCURSOR>(h);
}
HCURSOR LoadCursorW(HINSTANCE inst, LPCWSTR name) { return LoadCursor(inst, name); }
HCURSOR LoadCursorFromFile(LPCWSTR path) {
  return reinterpret_cast<HCURSOR>(LoadImage(nullptr, path, IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = Ui().input.cursor;
  Ui().input.cursor = cursor;
  // Windows set the cursor on nearly every mouse move, so the backend is told only when it
  // changes.
  if (old != cursor) ActiveBackend().SetCursorShape(cursor);
  return old;
}
HCURSOR GetCursor() { return Ui().input.cursor; }
// Keeps a count and returns the new value. GetCursorInfo reports the cursor as showing while the
// count is zero or more, so each hide needs a show to match it.
int ShowCursor(BOOL show) { return show ? ++Ui().input.cursorShowCount : --Ui().input.cursorShowCount; }

BOOL GetCursorPos(LPPOINT pt) {
  if (!pt) return FALSE;
  *pt = Ui().input.cursorPos;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  UiState& s = Ui();
  if (s.input.clipCursorOn) {
    // The right and bottom edges lie outside the rectangle, hence the 1 taken off. With a clip
    // from 0 to 100, x = 500 becomes 99.
    x = std::clamp<int>(x, s.input.clipCursor.left, s.input.clipCursor.right - 1);
    y = std::clamp<int>(y, s.input.clipCursor.top, s.input.clipCursor.bottom - 1);
  }
  s.input.cursorPos = POINT{x, y};
  ActiveBackend().SetCursorPos(x, y);
  // Moving the pointer is a mouse move for whoever is under it.
  InputEvent ev;
  ev.message = WM_MOUSEMOVE;
  ev.pt = s.input.cursorPos;
  ev.time = static_cast<DWORD>(Now());
  // Queued like real input, so it merges with a move that is already last in the queue.
  PostInput(ev);
  return TRUE;
}

BOOL GetCursorInfo(PCURSORINFO info) {
  if (!info) return FALSE;
  info->flags = Ui().input.cursorShowCount >= 0 ? CURSOR_SHOWING : 0;
  info->hCursor = Ui().input.cursor;
  info->ptScreenPos = Ui().input.cursorPos;
  return TRUE;
}

BOOL ClipCursor(const RECT* rect) {
  UiState& s = Ui();
  if (!rect) {
    s.input.clipCursorOn = false;
    return TRUE;
  }
  // The rectangle is copied and applies from the next SetCursorPos or mouse input that moves the
  // pointer. The pointer does not jump inside at once.
  s.input.clipCursor = *rect;
  s.input.clipCursorOn = true;
  return TRUE;
}

BOOL GetClipCursor(LPRECT rect) {
  if (!rect) return FALSE;
  UiState& s = Ui();
  if (s.input.clipCursorOn) {
    *rect = s.input.clipCursor;
  } else {
    rect->left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    rect->top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    rect->right = rect->left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    rect->bottom = rect->top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
  }
  return TRUE;
}

// ---- caret --------------------------------------------------------------------------------------
// The caret is drawn by inverting its rectangle in the owner's client area,
// so drawing it twice takes it away again. It is taken off around painting
// and scrolling of its window, and blinks on the clock (not in test mode,
// where a shown caret stays on so pixels are predictable).
namespace pv::wm {
namespace {
void Invert() {
  Caret& c = Ui().caret;
  HDC dc = GetDC(c.hwnd);
  // Without a device context nothing is inverted, and drawn is left alone so that it still matches
  // the screen.
  if (!dc) return;
  PatBlt(dc, c.pos.x, c.pos.y, c.width, c.height, DSTINVERT);
  ReleaseDC(c.hwnd, dc);
  c.drawn = !c.drawn;
}
// The caret is visible only when a window owns it, the hides are all taken back, the blink is in
// its on phase and the window itself is visible.
bool ShouldShow() {
  Caret& c = Ui().caret;
  return c.hwnd && c.hideCount == 0 && !c.blinkOff && IsWindowVisible(c.hwnd);
}
}  // namespace

// Takes the caret off if it is on and belongs to hwnd, where null stands for whichever window owns
// it. Since drawn is checked, calling it twice does not bring the caret back.
void CaretErase(HWND hwnd) {
  Caret& c = Ui().caret;
  if (c.drawn && (!hwnd || c.hwnd == hwnd) && FromHandleQuiet(c.hwnd)) Invert();
  // The pixels went with the window, so only the flag needs to be put right.
  if (!FromHandleQuiet(c.hwnd)) c.drawn = false;
}

// The counterpart of CaretErase, to be called when painting or scrolling is over. It does nothing
// if the caret is on already or should be hidden.
void CaretRestore(HWND hwnd) {
  Caret& c = Ui().caret;
  if (!c.drawn && (!hwnd || c.hwnd == hwnd) && ShouldShow()) Invert();
}

void CheckCaretBlink() {
  Caret& c = Ui().caret;
  // A blink time of 0 or INFINITE turns blinking off.
  if (!c.hwnd || c.hideCount != 0 || TestMode() || Ui().system.caretBlink == INFINITE || Ui().system.caretBlink == 0)
    return;
  std::uint64_t now = pv::Clock::TickCount64();
  if (now < c.nextBlink) return;
  // Counted from now and not from the time that was due, so a late check leads to one change and
  // not to a burst of them.
  c.nextBlink = now + Ui().system.caretBlink;
  if (c.blinkOff) {
    // Cleared before CaretRestore, which asks ShouldShow and would refuse while the flag is set.
    c.blinkOff = false;
    CaretRestore(c.hwnd);
  } else {
    CaretErase(c.hwnd);
    c.blinkOff = true;
  }
  if (Wnd* w = FromHandleQuiet(c.hwnd)) MarkPresent(w);
}
}  // namespace pv::wm

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  // There is one caret at a time. The old one must be erased while its window, place and size are
  // still known, so this comes before the record is reset.
  DestroyCaret();
  Caret& c = Ui().caret;
  c = Caret{};
  c.hwnd = hwnd;
  c.bitmap = bitmap;
  c.width = width ? width : GetSystemMetrics(SM_CXBORDER);
  c.height = height ? height : GetSystemMetrics(SM_CYBORDER);
  // A new caret starts hidden once, and nothing is drawn until ShowCaret takes that back.
  c.hideCount = 1;
  return TRUE;
}

BOOL DestroyCaret() {
  if (!Ui().caret.hwnd) return FALSE;
  // Erased before the record is cleared, since the inversion needs the old place and size.
  CaretErase(nullptr);
  Ui().caret = Caret{};
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  Caret& c = Ui().caret;
  if (!c.hwnd || (hwnd && hwnd != c.hwnd)) return FALSE;
  // Hides add up, so a caret hidden three times needs three calls. The count stops at zero, and
  // extra calls do not build up credit against later hides.
  if (c.hideCount > 0) c.hideCount--;
  if (c.hideCount == 0) {
    // The caret appears at once and stays for a full blink period, whatever phase it was in
    // before.
    c.blinkOff = false;
    c.nextBlink = pv::Clock::TickCount64() + Ui().system.caretBlink;
    CaretRestore(c.hwnd);
  }
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  Caret& c = Ui().caret;
  if (!c.hwnd || (hwnd && hwnd != c.hwnd)) return FALSE;
  CaretErase(c.hwnd);
  // Counted even if the caret was hidden already, so each HideCaret must be matched by a
  // ShowCaret.
  c.hideCount++;
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  Caret& c = Ui().caret;
  if (!c.hwnd) return FALSE;
  if (c.pos.x == x && c.pos.y == y) return TRUE;
  // Must come before the position changes: inverting at the new place would leave the old mark on
  // the screen.
  CaretErase(c.hwnd);
  c.pos = POINT{x, y};
  // A caret that has just moved is shown for a full period, so it stays visible while the user
  // types.
  c.blinkOff = false;
  c.nextBlink = pv::Clock::TickCount64() + Ui().system.caretBlink;
  CaretRestore(c.hwnd);
  PlaceCandidates();  // the input method's candidates open at the caret
  return TRUE;
}

BOOL GetCaretPos(LPPOINT pt) {
  if (!pt) return FALSE;
  *pt = Ui().caret.pos;
  return TRUE;
}

UINT GetCaretBlinkTime() { return Ui().system.caretBlink; }
BOOL SetCaretBlinkTime(UINT ms) {
  Ui().system.caretBlink = ms;
  return TRUE;
}

// ---- mouse tracking -------------------------------------------------------------------------------
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme) {
  if (!tme || tme->cbSize < sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  UiState& s = Ui();
  if (tme->dwFlags & TME_QUERY) {
    // With nothing tracked the flags are reported as 0.
    tme->dwFlags = s.input.track.hwnd ? s.input.track.flags : 0;
    tme->hwndTrack = s.input.track.hwnd;
    tme->dwHoverTime = s.input.track.hoverTime;
    return TRUE;
  }
  if (!FromHandle(tme->hwndTrack)) return FALSE;
  // There is one tracking record for all windows. What follows changes it according to these
  // kinds.
  DWORD kinds = tme->dwFlags & (TME_HOVER | TME_LEAVE | TME_NONCLIENT);
  if (tme->dwFlags & TME_CANCEL) {
    if (s.input.track.hwnd == tme->hwndTrack) {
      // Only the kinds named are cancelled: taking back the hover leaves a leave request standing.
      // The record is dropped when neither is left, and a request held by another window is not
      // touched.
      s.input.track.flags &= ~(kinds & (TME_HOVER | TME_LEAVE));
      if (!(s.input.track.flags & (TME_HOVER | TME_LEAVE))) s.input.track = MouseTrack{};
    }
    return TRUE;
  }
  // Is the pointer over the window (in the part asked for) now?
  int hit = HTNOWHERE;
  Wnd* under = HitWindow(s.input.cursorPos, &hit);
  bool nc = (kinds & TME_NONCLIENT) != 0;
  bool over = under && under->hwnd == tme->hwndTrack && (nc ? hit != HTCLIENT : hit == HTCLIENT);
  // The holder of the capture receives the mouse wherever the pointer is, so it counts as being
  // under it.
  if (Ui().input.capture == tme->hwndTrack) over = true;
  // A request from another window replaces the old one, while one from the same window adds to the
  // flags already set.
  if (s.input.track.hwnd != tme->hwndTrack) s.input.track = MouseTrack{};
  s.input.track.hwnd = tme->hwndTrack;
  if (kinds & TME_LEAVE) {
    if (!over) {
      // The pointer is outside already, so no later move would show it leaving. The message is
      // posted at once and no leave request is kept.
      PostMessage(tme->hwndTrack, nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
    } else {
      s.input.track.flags |= TME_LEAVE;
    }
  }
  if (kinds & TME_HOVER) {
    s.input.track.flags |= TME_HOVER;
    UINT hoverDefault = 400;
    s.input.track.hoverTime =
        (tme->dwHoverTime == HOVER_DEFAULT || tme->dwHoverTime == 0) ? hoverDefault : tme->dwHoverTime;
    // The rest is measured from the request, at the place where the pointer is now, and
    // CommitInput starts it again if the pointer moves away.
    s.input.track.hoverStart = Now();
    s.input.track.hoverPt = s.input.cursorPos;
  }
  if (nc) s.input.track.flags |= TME_NONCLIENT;
  // Drops the record when nothing is left to wait for, as after a leave message that was posted at
  // once.
  if (!(s.input.track.flags & (TME_HOVER | TME_LEAVE))) s.input.track = MouseTrack{};
  return TRUE;
}
BOOL _TrackMouseEvent(LPTRACKMOUSEEVENT tme) { return TrackMouseEvent(tme); }

UINT GetDoubleClickTime() { return Ui().system.doubleClickTime; }
BOOL SetDoubleClickTime(UINT ms) {
  // Zero restores the default of 500 milliseconds.
  Ui().system.doubleClickTime = ms ? ms : 500;
  return TRUE;
}

// Returns the former setting. MouseInput reads the new one for the input that follows.
BOOL SwapMouseButton(BOOL swap) {
  BOOL old = Ui().system.swapButtons;
  Ui().system.swapButtons = swap != FALSE;
  return old;
}

BOOL DragDetect(HWND hwnd, POINT pt) {
  if (!FromHandle(hwnd)) return FALSE;
  // The right and bottom edges count as outside. With a drag width of 4 and a press at x = 100,
  // the range is 96 to 104: a move to 103 is no drag yet, one to 104 is.
  RECT r{pt.x - GetSystemMetrics(SM_CXDRAG), pt.y - GetSystemMetrics(SM_CYDRAG), pt.x + GetSystemMetrics(SM_CXDRAG),
         pt.y + GetSystemMetrics(SM_CYDRAG)};
  pv::CaptureLoop loop(hwnd, pv::CaptureRules{.rightUpEnds = true});
  BOOL result = FALSE;
  // Moves inside the rectangle are swallowed and other messages go on to their windows. The first
  // move outside ends the loop with TRUE; if the loop ends in another way, the result stays FALSE.
  loop.Run([&](MSG& m) {
    if (m.message != WM_MOUSEMOVE) return pv::CaptureStep::Dispatch;
    const POINT p = m.pt;
    result = p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom;
    return result ? pv::CaptureStep::Stop : pv::CaptureStep::Swallow;
  });
  loop.ReleaseCapture();
  loop.HandOnLeftover();
  return result;
}

namespace {
// Turns one MOUSEINPUT into queued events. Several flags may be set together, and the events then
// come in a fixed order: the move, the left, right and middle buttons, the X buttons, the wheel.
// The buttons are posted at the new point, so a move with a press clicks where the pointer
// arrives.
void MouseInput(const MOUSEINPUT& mi) {
  UiState& s = Ui();
  POINT pt = s.input.cursorPos;
  if (mi.dwFlags & MOUSEEVENTF_MOVE) {
    if (mi.dwFlags & MOUSEEVENTF_ABSOLUTE) {
      bool virt = (mi.dwFlags & MOUSEEVENTF_VIRTUALDESK) != 0;
      int x0 = virt ? GetSystemMetrics(SM_XVIRTUALSCREEN) : 0, y0 = virt ? GetSystemMetrics(SM_YVIRTUALSCREEN) : 0;
      int cx = GetSystemMetrics(virt ? SM_CXVIRTUALSCREEN : SM_CXSCREEN);
      int cy = GetSystemMetrics(virt ? SM_CYVIRTUALSCREEN : SM_CYSCREEN);
      // 0 is the first pixel, 65535 the last.
      auto map = [](LONG d, int size) {
        // Scales 0 to 65535 onto the pixels, and adding 32767 rounds to the nearest one. On a
        // width of 1920, 65535 gives 1919 and 32768 gives 960. The product is formed in long long
        // because a wide desktop could overflow 32 bits.
        return static_cast<int>(
            (static_cast<long long>(std::clamp<LONG>(d, 0, 65535)) * std::max(0, size - 1) + 32767) / 65535);
      };
      pt.x = x0 + map(mi.dx, cx);
      pt.y = y0 + map(mi.dy, cy);
    } else {
      pt.x += mi.dx;
      pt.y += mi.dy;
    }
    if (s.input.clipCursorOn) {
      pt.x = std::clamp<int>(pt.x, s.input.clipCursor.left, s.input.clipCursor.right - 1);
      pt.y = std::clamp<int>(pt.y, s.input.clipCursor.top, s.input.clipCursor.bottom - 1);
    }
  }
  auto post = [&](UINT msg, WPARAM wp) {
    InputEvent ev;
    ev.message = msg;
    ev.pt = pt;
    ev.wParam = wp;
    // A time given by the caller is kept; zero means now.
    ev.time = mi.time ? mi.time : static_cast<DWORD>(Now());
    ev.extra = mi.dwExtraInfo;
    // The pointer is at the new place as soon as the event is queued, so GetCursorPos can be ahead
    // of the mouse messages.
    s.input.cursorPos = pt;
    PostInput(ev);
  };
  if (mi.dwFlags & MOUSEEVENTF_MOVE) post(WM_MOUSEMOVE, 0);
  struct Button {
    DWORD down, up;
    UINT msg;
    int vk;
  };
  const Button buttons[] = {
      {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, WM_LBUTTONDOWN, s.system.swapButtons ? VK_RBUTTON : VK_LBUTTON},
      {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, WM_RBUTTONDOWN, s.system.swapButtons ? VK_LBUTTON : VK_RBUTTON},
      {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, WM_MBUTTONDOWN, VK_MBUTTON}};
  for (const Button& b : buttons) {
    UINT msg = b.msg;
    // With the buttons swapped both the message and the key state change sides: the left flag
    // posts WM_RBUTTONDOWN and marks VK_RBUTTON.
    if (s.system.swapButtons && msg != WM_MBUTTONDOWN) msg = msg == WM_LBUTTONDOWN ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    if (mi.dwFlags & b.down) {
      // Set before posting, because PostInput reads this state for the flags of the event.
      s.input.asyncKeys[b.vk] |= 0x80;
      post(msg, 0);
    }
    if (mi.dwFlags & b.up) {
      s.input.asyncKeys[b.vk] &= ~0x80;
      // Each button's release message is numbered one above its press. With both flags set, the
      // press is posted before the release and the pair makes a click.
      post(msg + 1, 0);
    }
  }
  for (WORD x : {static_cast<WORD>(XBUTTON1), static_cast<WORD>(XBUTTON2)}) {
    // Here mouseData is a set of bits, so both X buttons can be named at once. Wheel input uses
    // the field for its distance, but without the X flags nothing is posted from this loop.
    if (!(mi.mouseData & x)) continue;
    int vk = x == XBUTTON1 ? VK_XBUTTON1 : VK_XBUTTON2;
    if (mi.dwFlags & MOUSEEVENTF_XDOWN) {
      s.input.asyncKeys[vk] |= 0x80;
      post(WM_XBUTTONDOWN, MAKEWPARAM(0, x));
    }
    if (mi.dwFlags & MOUSEEVENTF_XUP) {
      s.input.asyncKeys[vk] &= ~0x80;
      post(WM_XBUTTONUP, MAKEWPARAM(0, x));
    }
  }
  // Only the low 16 bits are kept, and ConvertInput reads them back as a signed number: -120
  // travels as 0xFF88.
  if (mi.dwFlags & MOUSEEVENTF_WHEEL) post(WM_MOUSEWHEEL, static_cast<WORD>(mi.mouseData));
  if (mi.dwFlags & MOUSEEVENTF_HWHEEL) post(WM_MOUSEHWHEEL, static_cast<WORD>(mi.mouseData));
}
}  // namespace

// Feeds the inputs in order and returns how many were accepted. An unknown type stops the run, so
// the entries before it have taken effect already. Hardware input is counted without doing
// anything.
UINT SendInput(UINT count, LPINPUT inputs, int size) {
  if (!inputs || size != static_cast<int>(sizeof(INPUT))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UINT done = 0;
  for (UINT i = 0; i < count; ++i) {
    const INPUT& in = inputs[i];
    if (in.type == INPUT_MOUSE) {
      MouseInput(in.mi);
    } else if (in.type == INPUT_KEYBOARD) {
      const KEYBDINPUT& k = in.ki;
      if (k.dwFlags & KEYEVENTF_UNICODE) {
        // A character, not a key: it reaches the focus as WM_CHAR on the way down.
        if (!(k.dwFlags & KEYEVENTF_KEYUP)) {
          InputEvent ev;
          ev.message = WM_CHAR;
          ev.wParam = k.wScan;
          ev.lParam = 1;
          ev.time = k.time ? k.time : static_cast<DWORD>(Now());
          ev.pt = Ui().input.cursorPos;
          PostInput(ev);
        }
      } else {
        BYTE vk = static_cast<BYTE>(k.wVk);
        // The key is found from its scan code, with the extended flag turned into the prefix
        // MapVirtualKey expects: 0x48 gives Up with the flag and Num 8 without.
        if (k.dwFlags & KEYEVENTF_SCANCODE)
          vk = static_cast<BYTE>(
              MapVirtualKey(k.wScan | ((k.dwFlags & KEYEVENTF_EXTENDEDKEY) ? 0xE000 : 0), MAPVK_VSC_TO_VK));
        keybd_event(vk, static_cast<BYTE>(k.wScan), k.dwFlags & (KEYEVENTF_KEYUP | KEYEVENTF_EXTENDEDKEY),
                    k.dwExtraInfo);
      }
    } else if (in.type != INPUT_HARDWARE) {
      SetLastError(ERROR_INVALID_PARAMETER);
      break;
    }
    ++done;
  }
  return done;
}

void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  // The distances arrive unsigned and are cast back, so a relative move to the left or up keeps
  // its sign. The time of 0 makes MouseInput use the current one.
  in.mi = MOUSEINPUT{static_cast<LONG>(dx), static_cast<LONG>(dy), data, flags, 0, extra};
  SendInput(1, &in, sizeof in);
}

void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR) {
  InputEvent ev;
  ev.message = (flags & KEYEVENTF_KEYUP) ? WM_KEYUP : WM_KEYDOWN;
  ev.wParam = vk;
  // A caller may leave the scan code out, in which case it comes from the layout table.
  UINT sc = scan ? scan : MapVirtualKey(vk, MAPVK_VK_TO_VSC);
  // Packed as a key message's lParam: a repeat count of 1, the scan code from bit 16, the extended
  // flag in bit 24, and for a release bits 30 and 31. Pressing A gives 0x001E0001 and releasing it
  // 0xC01E0001.
  ev.lParam = static_cast<LPARAM>(1 | (sc << 16) | ((flags & KEYEVENTF_EXTENDEDKEY) ? (1u << 24) : 0) |
                                  ((flags & KEYEVENTF_KEYUP) ? 0xC0000000u : 0));
  ev.time = static_cast<DWORD>(Now());
  // The asynchronous state changes right away, while the state GetKeyState reads waits until
  // CommitInput takes the event.
  if (flags & KEYEVENTF_KEYUP) Ui().input.asyncKeys[vk] &= ~0x80;
  else Ui().input.asyncKeys[vk] |= 0x80;
  PostInput(ev);
}

// Two readings that differ mean a key or button press was taken in between.
std::uint64_t pv::InputPresses() { return pv::wm::g_presses.load(std::memory_order_relaxed); }
