// The desktop back end over SDL2: every visible top-level window is a
// borderless SDL window (the frame is ours, drawn into the backing bitmap)
// presented from its backing bitmap; SDL input becomes queue input; the
// system clipboard carries text; message boxes become real modal boxes.
// Ours first: Xlib's headers define names such as KeyPress as macros.
#include "platform/window/activationwatch_x11.h"
#include "platform/window/backend_x11.h"
#include "platform/window/msgboxwnd.h"
#include "platform/window/test_input.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/utf.h"
#include "platform/gdi/gdi_private.h"
#include "platform/system/msgbox.h"
#include "platform/window/display_library.h"
#include "platform/window/sdl_library.h"
#include "platform/window/sessionend.h"
#include "platform/window/wm_internal.h"

namespace pv::wm {

namespace {

// A hang-up (the terminal or the desktop session gone) ends the session as
// SIGTERM does; SDL turns only SIGTERM and SIGINT into its quit event. The
// handler only notes it and wakes the window thread (both safe in a signal
// handler); the next pump begins the end.
std::atomic<bool> g_sdlHangUpSeen{false};
std::atomic<int> g_sdlHangUpWakeFd{-1};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

void OnSdlHangUp(int) {
  g_sdlHangUpSeen.store(true);
  if (const int fd = g_sdlHangUpWakeFd.load(); fd >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(fd, &one, sizeof one);
  }
}

// Installs the hang-up handler, unless the signal is already taken or
// ignored (a program started through nohup is to outlive the hang-up).
bool CatchHangUp() {
  struct sigaction now {};
  if (sigaction(SIGHUP, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) return false;
  struct sigaction act {};
  act.sa_handler = OnSdlHangUp;
  sigemptyset(&act.sa_mask);
  act.sa_flags = SA_RESTART;
  return sigaction(SIGHUP, &act, nullptr) == 0;
}

// SDL makes each desktop window a colormap of its own and leaves it behind
// when it destroys the window: the display keeps every one until the
// program ends (some 40 KB each on Xvfb), so each menu, shadow and key tip
// shown cost that much for good. It is freed once SDL is done with it.
void DestroySdlWindow(SDL_Window* sw) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  const bool x11 = Sdl()->GetWindowWMInfo(sw, &info) && info.subsystem == SDL_SYSWM_X11;
  const unsigned long colormap = x11 ? X11OwnColormap(info.info.x11.display, info.info.x11.window) : 0;
  Sdl()->DestroyWindow(sw);
  if (colormap) XFreeColormap(info.info.x11.display, colormap);
}

// The X display SDL talks to, when it talks to one (a probe window tells).
Display* SdlX11Display() {
  SDL_Window* probe = Sdl()->CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  if (!probe) return nullptr;
  Display* dpy = nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (Sdl()->GetWindowWMInfo(probe, &info) && info.subsystem == SDL_SYSWM_X11) dpy = info.info.x11.display;
  DestroySdlWindow(probe);
  return dpy;
}

bool g_assumeCompositor = false;  // tests: take the ARGB path on a bare display

UINT VkFromScancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc == SDL_SCANCODE_0) return '0';
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return VK_NUMPAD1 + (sc - SDL_SCANCODE_KP_1);
  switch (sc) {
    case SDL_SCANCODE_RETURN:
      return VK_RETURN;
    case SDL_SCANCODE_ESCAPE:
      return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE:
      return VK_BACK;
    case SDL_SCANCODE_TAB:
      return VK_TAB;
    case SDL_SCANCODE_SPACE:
      return VK_SPACE;
    case SDL_SCANCODE_MINUS:
      return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS:
      return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET:
      return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET:
      return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH:
      return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON:
      return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE:
      return VK_OEM_7;
    case SDL_SCANCODE_GRAVE:
      return VK_OEM_3;
    case SDL_SCANCODE_COMMA:
      return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD:
      return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH:
      return VK_OEM_2;
    case SDL_SCANCODE_CAPSLOCK:
      return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN:
      return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK:
      return VK_SCROLL;
    case SDL_SCANCODE_PAUSE:
      return VK_PAUSE;
    case SDL_SCANCODE_INSERT:
      return VK_INSERT;
    case SDL_SCANCODE_HOME:
      return VK_HOME;
    case SDL_SCANCODE_PAGEUP:
      return VK_PRIOR;
    case SDL_SCANCODE_DELETE:
      return VK_DELETE;
    case SDL_SCANCODE_END:
      return VK_END;
    case SDL_SCANCODE_PAGEDOWN:
      return VK_NEXT;
    case SDL_SCANCODE_RIGHT:
      return VK_RIGHT;
    case SDL_SCANCODE_LEFT:
      return VK_LEFT;
    case SDL_SCANCODE_DOWN:
      return VK_DOWN;
    case SDL_SCANCODE_UP:
      return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE:
      return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY:
      return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS:
      return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS:
      return VK_ADD;
    case SDL_SCANCODE_KP_ENTER:
      return VK_RETURN;
    case SDL_SCANCODE_KP_0:
      return VK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD:
      return VK_DECIMAL;
    case SDL_SCANCODE_NONUSBACKSLASH:
      return VK_OEM_102;
    case SDL_SCANCODE_APPLICATION:
      return VK_APPS;
    case SDL_SCANCODE_LCTRL:
      return VK_LCONTROL;
    case SDL_SCANCODE_RCTRL:
      return VK_RCONTROL;
    case SDL_SCANCODE_LSHIFT:
      return VK_LSHIFT;
    case SDL_SCANCODE_RSHIFT:
      return VK_RSHIFT;
    case SDL_SCANCODE_LALT:
      return VK_LMENU;
    case SDL_SCANCODE_RALT:
      return VK_RMENU;
    case SDL_SCANCODE_LGUI:
      return VK_LWIN;
    case SDL_SCANCODE_RGUI:
      return VK_RWIN;
    default:
      return 0;
  }
}

SDL_SystemCursor SdlCursorFor(HCURSOR c) {
  ULONG_PTR v = reinterpret_cast<ULONG_PTR>(c);
  switch (v & 0xFFFF) {
    case 32513:
      return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514:
      return SDL_SYSTEM_CURSOR_WAIT;
    case 32515:
      return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32642:
      return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643:
      return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644:
      return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645:
      return SDL_SYSTEM_CURSOR_SIZENS;
    case 32646:
      return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648:
      return SDL_SYSTEM_CURSOR_NO;
    case 32649:
      return SDL_SYSTEM_CURSOR_HAND;
    case 32650:
      return SDL_SYSTEM_CURSOR_WAITARROW;
    default:
      return SDL_SYSTEM_CURSOR_ARROW;
  }
}

class SdlBackend : public Backend {
 public:
  // False, and why in `whyNot`, when the display cannot be used.
  bool Init(std::string* whyNot) {
    // Window surfaces in memory: an accelerated one makes SDL recreate the
    // window behind a renderer, which loses the shape of shaped windows.
    Sdl()->SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Every press reaches us, also the one the window manager focuses a
    // window for (SDL drops a press that comes with the focus): what a
    // click on an inactive window does is the window's to say
    // (WM_MOUSEACTIVATE), as the first press on a floating pane's caption
    // drags it and the first click on a floating bar is a command.
    Sdl()->SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The user's close of the only top-level window is that window's close
    // command, asked as the window asks it; SDL would add its quit event,
    // which closes every window as the session's end does, unasked.
    Sdl()->SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (Sdl()->Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      *whyNot = Sdl()->GetError();
      return false;
    }
    const char* driver = Sdl()->GetCurrentVideoDriver();
    if (!driver || std::string(driver) == "dummy" || std::string(driver) == "offscreen") {
      // SDL falls back to these when the display cannot be opened; asked
      // for by name, they are what stands in the way.
      const char* asked = std::getenv("SDL_VIDEODRIVER");
      if (asked && *asked) *whyNot = std::string("SDL_VIDEODRIVER=") + asked + " shows no window";
      Sdl()->QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
    wakeEvent_ = Sdl()->RegisterEvents(1);
    // The screen: one monitor per display.
    int n = Sdl()->GetNumVideoDisplays();
    auto& mons = Ui().system.monitors;
    mons.clear();
    for (int i = 0; i < n; ++i) {
      SDL_Rect b, u;
      if (Sdl()->GetDisplayBounds(i, &b) != 0) continue;
      if (Sdl()->GetDisplayUsableBounds(i, &u) != 0) u = b;
      std::u16string name = u"\\\\.\\DISPLAY";
      name += static_cast<char16_t>(u'1' + i);
      mons.push_back(Monitor{RECT{b.x, b.y, b.x + b.w, b.y + b.h}, RECT{u.x, u.y, u.x + u.w, u.y + u.h}, i == 0, name});
    }
    if (!mons.empty()) GdiSetScreenSize(mons[0].rect.right - mons[0].rect.left, mons[0].rect.bottom - mons[0].rect.top);
    // Other video systems (Wayland) always have a window manager and a
    // compositor, and SDL gives windows alpha there by itself.
    if ((x11_ = SdlX11Display())) {
      // A request that names a window the display has already destroyed
      // (one of SDL's, of another thread's, of a program gone) is recorded,
      // not the end of the program as with Xlib's own handler.
      InstallX11ErrorHandler();
      // Other threads wake this one through a descriptor of ours that the
      // wait below watches beside the display's connection: SDL's own
      // wake-up sends an event to one of its windows, which this thread
      // may be destroying at that moment.
      wakeFd_.store(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
      g_sdlHangUpWakeFd.store(wakeFd_.load());
      screen_ = DefaultScreen(x11_);
      managed_ = X11HasWindowManager(x11_);
      IconifiesWindows();
      argbVisual_ = ChooseArgbVisual(X11ScreenVisuals(x11_, screen_));
    }
    catchesHangUp_ = CatchHangUp();
    // Each display event comes first as it was read: a key SDL reports down
    // right after it is read off the display was pressed; one SDL reports
    // with nothing read was found held.
    Sdl()->EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    Sdl()->StartTextInput();
    // Boxes are windows of ours: captioned, owned, answered from the keyboard.
    pv::SetMessageBoxSink(ShowMessageBoxWindow);
    return true;
  }
  ~SdlBackend() override {
    for (auto& [id, w] : windows_) DestroySdlWindow(w);
    for (auto& [k, c] : cursors_) Sdl()->FreeCursor(c);
    if (catchesHangUp_) signal(SIGHUP, SIG_DFL);
    g_sdlHangUpWakeFd.store(-1);
    if (int fd = wakeFd_.exchange(-1); fd >= 0) close(fd);
  }

  bool Headless() const override { return false; }
  // A window manager without a task bar would hide an iconified window
  // with no way back: there minimised windows stay on the screen as their
  // captions, as on a bare display. Asked at each minimise (a panel may
  // have come or gone); the windows' iconic state follows that answer.
  bool IconifiesWindows() const override {
    iconifies_ = !x11_ || (managed_ && X11HasTaskBar(x11_));
    return iconifies_;
  }
  // SDL's flags follow the display's events as it reads them.
  bool DesktopShows(HWND hwnd, bool iconic) override {
    Wnd* w = FromHandleQuiet(hwnd);
    SDL_Window* sw = w ? Find(w) : nullptr;
    return !sw || ((Sdl()->GetWindowFlags(sw) & SDL_WINDOW_MINIMIZED) != 0) == iconic;
  }
  // Off X (a Wayland desktop composes every window) alpha always shows.
  bool ShowsWindowAlpha() const override {
    return !x11_ || (argbVisual_ && (g_assumeCompositor || X11HasCompositor(x11_, screen_)));
  }

  void WindowShown(Wnd* w) override {
    // The window's first frame on the screen is the window drawn: its frame,
    // background and contents (its children's too) are painted into its
    // bitmap before it is mapped and presented, not when the program gets
    // round to its paint messages; a busy program showed a black square
    // meanwhile. The painting may hide or destroy the window.
    const HWND hwnd = w->hwnd;
    PaintNow(w, true, false);
    w = FromHandleQuiet(hwnd);
    if (!w || !(w->style & WS_VISIBLE)) return;
    SDL_Window* sw = Ensure(w);
    if (!sw) return;
    WindowIconChanged(w);
    StatesBeforeMap(w, sw);
    Sdl()->ShowWindow(sw);
    if (iconifies_ && (w->style & WS_MINIMIZE)) Sdl()->MinimizeWindow(sw);
    Present(w);
    // Windows it owns that were mapped before it (panes restored floating
    // while the frame was being made) learnt their owner after the window
    // manager stacked them: raised now, they start above it as they stay.
    RaiseShownOwned(w);
    // Without a window manager SDL gives every window it maps the keyboard
    // focus; the active window keeps it (a tool tip or menu must not take it).
    GiveFocusToActive();
  }
  void WindowHidden(Wnd* w) override {
    hiddenWithDesktop_.erase(w->hwnd);
    if (SDL_Window* sw = Find(w)) {
      Sdl()->HideWindow(sw);
      WithdrawIconified(sw);
      GiveFocusToActive();  // the display does not hand it back by itself
    }
  }
  // A window the desktop iconified is unmapped already, and SDL's hide then
  // leaves it to the window manager: its task-bar entry would stay and bring
  // back a window the program has hidden (one that went to the notification
  // area when the desktop minimised it). Withdrawn, it is off the desktop.
  // So is one the desktop mapped again behind SDL's back meanwhile (an
  // owned window de-iconified with its owner's caption strip).
  void WithdrawIconified(SDL_Window* sw) {
    if (!x11_ || !managed_) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!Sdl()->GetWindowWMInfo(sw, &info) || info.subsystem != SDL_SYSWM_X11) return;
    const Atom wmState = XInternAtom(x11_, "WM_STATE", True);
    if (wmState == None) return;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool managed = false;  // iconified or shown by the window manager
    if (XGetWindowProperty(x11_, info.info.x11.window, wmState, 0, 2, False, wmState, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
      const unsigned long state = format == 32 && count >= 1 ? reinterpret_cast<unsigned long*>(data)[0] : 0;
      managed = state == IconicState || state == NormalState;
      XFree(data);
    }
    if (managed) {
      XWithdrawWindow(x11_, info.info.x11.window, screen_);
      XFlush(x11_);
    }
  }
  // The window manager drops a window's states when it is withdrawn (every
  // hide, and a window the desktop iconified), and SDL names them only when
  // it makes the window: a floating frame hidden with its minimised owner
  // came back with a task-bar entry of its own. They are named again before
  // each map, as a client must.
  // A box up over its window (a message box, a modal dialog: shown while
  // the window that owns it is disabled for it) is the desktop's dialog,
  // modal for that window: the window manager gives the box the focus when
  // the window is clicked or activated, and closes the box, not the window.
  static bool BoxOverOwner(const Wnd* w) {
    return w->owner && (w->owner->style & WS_DISABLED) && !(w->style & WS_DISABLED) &&
           (w->style & WS_CAPTION) == WS_CAPTION;
  }
  void StatesBeforeMap(Wnd* w, SDL_Window* sw) {
    if (!x11_) return;
    const Uint32 flags = Sdl()->GetWindowFlags(sw);
    const bool box = BoxOverOwner(w);
    std::vector<const char*> names;
    if (flags & SDL_WINDOW_SKIP_TASKBAR) names = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};
    if (flags & SDL_WINDOW_ALWAYS_ON_TOP) names.push_back("_NET_WM_STATE_ABOVE");
    if (box) names.push_back("_NET_WM_STATE_MODAL");
    if (names.empty()) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!Sdl()->GetWindowWMInfo(sw, &info) || info.subsystem != SDL_SYSWM_X11) return;
    const ::Window xw = info.info.x11.window;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x11_, xw, &attributes) || attributes.map_state != IsUnmapped) return;
    if (box) {
      Atom dialog = XInternAtom(x11_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
      XChangeProperty(x11_, xw, XInternAtom(x11_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&dialog), 1);
    }
    const Atom netState = XInternAtom(x11_, "_NET_WM_STATE", False);
    std::vector<Atom> states = X11ListProperty(x11_, xw, netState, XA_ATOM);
    const size_t before = states.size();
    for (const char* name : names) {
      const Atom state = XInternAtom(x11_, name, False);
      if (std::find(states.begin(), states.end(), state) == states.end()) states.push_back(state);
    }
    if (states.size() == before) return;
    XChangeProperty(x11_, xw, netState, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(states.data()),
                    static_cast<int>(states.size()));
  }
  void WindowMoved(Wnd* w) override {
    SDL_Window* sw = Find(w);
    if (!sw) return;
    if (iconifies_ && (w->style & WS_MINIMIZE)) {
      // Iconified by the desktop; the window keeps its place and size there.
      if (!(Sdl()->GetWindowFlags(sw) & SDL_WINDOW_MINIMIZED)) Sdl()->MinimizeWindow(sw);
      return;
    }
    Wnd* root = w;
    while (root->owner) root = root->owner;
    // An owned window iconified with its minimised owner stays so (it is
    // hidden with it next): put back on the screen, it would bring its
    // owner back with it, and the owner's restore would show it again.
    const bool withIconicOwner = root != w && (root->style & WS_MINIMIZE);
    // One hidden with its desktop is the desktop's to show again: mapped
    // now, it would bring that desktop back or show on this one.
    if ((Sdl()->GetWindowFlags(sw) & SDL_WINDOW_MINIMIZED) && !withIconicOwner && !hiddenWithDesktop_.count(w->hwnd)) {
      // Iconified by a desktop with no task bar to bring it back: shown again
      // as the caption strip the window now is. The desktop's word that it is
      // restored is the echo of this, not the user's restore.
      if (w->style & WS_MINIMIZE) ownRestores_.insert(w->hwnd);
      Sdl()->RestoreWindow(sw);
    }
    if (((Sdl()->GetWindowFlags(sw) & SDL_WINDOW_RESIZABLE) != 0) != Sizable(w))
      Sdl()->SetWindowResizable(sw, Sizable(w) ? SDL_TRUE : SDL_FALSE);
    RECT r = w->rect;
    int x = 0, y = 0, cx = 0, cy = 0;
    Sdl()->GetWindowPosition(sw, &x, &y);
    Sdl()->GetWindowSize(sw, &cx, &cy);
    if (x != r.left || y != r.top) Sdl()->SetWindowPosition(sw, r.left, r.top);
    int ncx = std::max<int>(1, r.right - r.left), ncy = std::max<int>(1, r.bottom - r.top);
    if (cx != ncx || cy != ncy) Sdl()->SetWindowSize(sw, ncx, ncy);
    if (Ui().input.active == w->hwnd && (w->style & WS_VISIBLE)) {
      Sdl()->RaiseWindow(sw);
      RaiseOwnedAbove(w);
      // The active window has the desktop's keyboard focus, as on Windows.
      if (Sdl()->GetKeyboardFocus() != sw) Sdl()->SetWindowInputFocus(sw);
    }
  }
  // Where the display has a top-level window now (root coordinates), for a
  // move SDL reported at `reported`. SDL reads a move off the display's
  // configure notice, relative to the parent the window has when SDL gets
  // to it: a notice sent while the window lay on the root (a move asked
  // before it was mapped) and read after the window manager had put it in
  // its frame counts the frame's place twice, and a floating pane shown
  // again at 400,200 was taken to be at 800,400 (then stored there, and
  // moved there by SDL's next request). The server's answer is the place;
  // SDL is told it too, as it places the window from its own idea of it.
  POINT DisplayPlace(Wnd* w, POINT reported) {
    SDL_Window* sw = Find(w);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!x11_ || !sw || !Sdl()->GetWindowWMInfo(sw, &info) || info.subsystem != SDL_SYSWM_X11) return reported;
    int x = 0, y = 0;
    ::Window child = 0;
    if (!XTranslateCoordinates(x11_, info.info.x11.window, RootWindow(x11_, screen_), 0, 0, &x, &y, &child))
      return reported;
    int sx = 0, sy = 0;
    Sdl()->GetWindowPosition(sw, &sx, &sy);
    if (sx != x || sy != y) Sdl()->SetWindowPosition(sw, x, y);
    return POINT{x, y};
  }
  void WindowDestroyed(Wnd* w) override {
    shapes_.erase(w->hwnd);
    ownRestores_.erase(w->hwnd);
    hiddenWithDesktop_.erase(w->hwnd);
    SDL_Window* sw = Find(w);
    if (!sw) return;
    ids_.erase(Sdl()->GetWindowID(sw));
    windows_.erase(w->hwnd);
    DestroySdlWindow(sw);
    w->backendData = nullptr;
    GiveFocusToActive();
  }
  void WindowIconChanged(Wnd* w) override {
    SDL_Window* sw = Find(w);
    HICON icon = w->iconBig ? w->iconBig : w->iconSmall;
    if (!icon && w->cls) icon = w->cls->icon ? w->cls->icon : w->cls->iconSm;
    if (!sw || !icon) return;
    // Drawn over two backgrounds: where they agree the icon is opaque.
    const int size = 32;
    uint32_t* on[2] = {nullptr, nullptr};
    HBITMAP bmp[2] = {nullptr, nullptr};
    HDC mem = CreateCompatibleDC(nullptr);
    for (int k = 0; k < 2; ++k) {
      BITMAPINFO bi{};
      bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      bi.bmiHeader.biWidth = size;
      bi.bmiHeader.biHeight = -size;
      bi.bmiHeader.biPlanes = 1;
      bi.bmiHeader.biBitCount = 32;
      void* bits = nullptr;
      bmp[k] = CreateDIBSection(nullptr, &bi, 0, &bits, nullptr, 0);
      if (!bmp[k]) continue;
      on[k] = static_cast<uint32_t*>(bits);
      HGDIOBJ old = SelectObject(mem, bmp[k]);
      RECT all{0, 0, size, size};
      HBRUSH b = CreateSolidBrush(k ? RGB(255, 255, 255) : RGB(0, 0, 0));
      FillRect(mem, &all, b);
      DeleteObject(b);
      DrawIconEx(mem, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
      SelectObject(mem, old);
    }
    DeleteDC(mem);
    if (on[0] && on[1]) {
      if (SDL_Surface* s = Sdl()->CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888)) {
        Sdl()->LockSurface(s);
        for (int y = 0; y < size; ++y) {
          auto* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
          for (int x = 0; x < size; ++x) {
            uint32_t a = on[0][y * size + x] & 0xFFFFFF, b = on[1][y * size + x] & 0xFFFFFF;
            row[x] = a == b ? (0xFF000000u | a) : 0;
          }
        }
        Sdl()->UnlockSurface(s);
        Sdl()->SetWindowIcon(sw, s);
        Sdl()->FreeSurface(s);
      }
    }
    for (HBITMAP h : bmp)
      if (h) DeleteObject(h);
  }
  void WindowTextChanged(Wnd* w) override {
    if (SDL_Window* sw = Find(w)) Sdl()->SetWindowTitle(sw, pv::Utf16ToUtf8(w->text).c_str());
  }

  void Present(Wnd* top) override {
    SDL_Window* sw = Find(top);
    if (sw && iconifies_ && (top->style & WS_MINIMIZE)) return;  // an icon of the desktop's
    if (sw && NeedsShape(top) && !Sdl()->IsShapedWindow(sw) && (top->style & WS_VISIBLE)) {
      sw = Ensure(top);
      if (sw) Sdl()->ShowWindow(sw);
    }
    if (!sw || !top->backing) return;
    uint32_t* bits = nullptr;
    int bw, bh, stride;
    if (!GdiGetDibPixels(top->backing, &bits, &bw, &bh, &stride)) return;
    SDL_Surface* dst = Sdl()->GetWindowSurface(sw);
    if (!dst) return;
    if (dst->format->Amask) {
      PresentArgb(top, dst);
    } else {
      SDL_Surface* src = Sdl()->CreateRGBSurfaceWithFormatFrom(bits, bw, bh, 32, stride, SDL_PIXELFORMAT_ARGB8888);
      if (!src) return;
      Sdl()->SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
      Sdl()->UpperBlit(src, nullptr, dst, nullptr);
      Sdl()->FreeSurface(src);
    }
    if (Sdl()->IsShapedWindow(sw)) {
      // A size the desktop gave that the window has not taken yet: the
      // shape waits for the window's own size.
      int cx = 0, cy = 0;
      Sdl()->GetWindowSize(sw, &cx, &cy);
      if (cx == bw && cy == bh) Shape(top, sw, bits, bw, bh, stride);
    }
    Sdl()->UpdateWindowSurface(sw);
    if (top->exStyle & WS_EX_LAYERED) Sdl()->SetWindowOpacity(sw, top->layeredAlpha / 255.0f);
  }

  void Pump(int timeoutMs) override {
    SDL_Event e;
    bool got = false;
    if (timeoutMs <= 0) {
      got = Sdl()->PollEvent(&e) != 0;
    } else if (wakeFd_.load() < 0) {
      got = Sdl()->WaitEventTimeout(&e, timeoutMs) != 0;
    } else {
      got = Sdl()->PollEvent(&e) != 0;
      if (!got) {
        // A held pointer SDL no longer follows is looked at often enough
        // for its moves and its release.
        WaitForDisplayOrWakeUp(HeldButton() ? std::min(timeoutMs, kHeldPointerWaitMs) : timeoutMs);
        got = Sdl()->PollEvent(&e) != 0;
      }
    }
    while (got) {
      Handle(e);
      got = Sdl()->PollEvent(&e) != 0;
    }
    // SDL reports the keys held at a focus change in the pump that reports
    // the change: a key pressed in a later pump was pressed for the window.
    focusArrived_ = false;
    pressRead_ = false;
    FollowHeldPointer();
    if (g_sdlHangUpSeen.exchange(false)) pv::BeginSessionEnd();
    // Focus that left our window and went to none of ours by the end of the
    // events at hand went to another program.
    if (focusLost_) {
      focusLost_ = false;
      DesktopChanged(kDesktopFocusLostInput);
    }
  }

  std::vector<unsigned long> DesktopClientWindows() override {
    return x11_ && managed_ ? X11ClientWindows(x11_) : std::vector<unsigned long>{};
  }
  unsigned long DesktopActiveClient() override { return x11_ && managed_ ? X11ActiveClient(x11_) : 0; }
  unsigned long DesktopWindowOf(Wnd* w) override {
    SDL_Window* sw = x11_ && managed_ ? Find(w) : nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return sw && Sdl()->GetWindowWMInfo(sw, &info) && info.subsystem == SDL_SYSWM_X11 ? info.info.x11.window : 0;
  }
  void AskDesktopFocus(Wnd* w) override {
    SDL_Window* sw = Find(w);
    if (!sw || !(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE)) return;
    Sdl()->RaiseWindow(sw);
    Sdl()->SetWindowInputFocus(sw);
  }
  // Whether the window manager took a window of ours off the screen with
  // its desktop rather than minimising it; read as the display says now, so
  // a switch away and back already made reads as the end state it is.
  bool HiddenWithItsDesktop(HWND h) {
    Wnd* w = FromHandleQuiet(h);
    const unsigned long xw = w ? DesktopWindowOf(w) : 0;
    return xw && !MinimisedByTheUser(X11ReadHiding(x11_, xw));
  }
  std::unique_ptr<DesktopActivationWatch> WatchDesktopActivations() override {
    if (!x11_ || !managed_) return nullptr;
    return X11ActivationWatch::Open(XDisplayString(x11_));
  }

  // Any thread: names no window, so it cannot fail whatever windows went.
  void WakeUp() override {
    if (int fd = wakeFd_.load(); fd >= 0) {
      const uint64_t one = 1;
      [[maybe_unused]] ssize_t n = write(fd, &one, sizeof one);
      return;
    }
    SDL_Event e{};
    e.type = wakeEvent_;
    Sdl()->PushEvent(&e);
  }

  bool GetClipboardText(std::u16string* text) override {
    if (!Sdl()->HasClipboardText()) return false;
    char* t = Sdl()->GetClipboardText();
    if (!t) return false;
    *text = DecodeSystemText(t);
    Sdl()->free(t);
    return true;
  }
  void SetClipboardText(const std::u16string& text) override {
    exported_ = pv::Utf16ToUtf8(text);
    exportedValid_ = Sdl()->SetClipboardText(exported_.c_str()) == 0;
  }
  // The system clipboard no longer holds what we put there: another
  // program copied something since.
  bool ClipboardChangedElsewhere() override {
    if (!exportedValid_) return false;
    char* t = Sdl()->GetClipboardText();
    bool same = t && exported_ == t;
    Sdl()->free(t);
    if (!same) exportedValid_ = false;
    return !same;
  }

  void SetCursorShape(HCURSOR c) override {
    SDL_SystemCursor id = SdlCursorFor(c);
    SDL_Cursor*& cur = cursors_[id];
    if (!cur) cur = Sdl()->CreateSystemCursor(id);
    if (cur) Sdl()->SetCursor(cur);
  }
  void SetCursorPos(int x, int y) override { Sdl()->WarpMouseGlobal(x, y); }
  void SetTextInputRect(const RECT& screen) override {
    // In the coordinates of the window that has the keyboard.
    Wnd* a = FromHandleQuiet(Ui().input.active);
    if (!a || !Find(a)) return;
    SDL_Rect r{screen.left - a->rect.left, screen.top - a->rect.top, std::max<int>(1, screen.right - screen.left),
               std::max<int>(1, screen.bottom - screen.top)};
    Sdl()->SetTextInputRect(&r);
  }

 private:
  // Waits until the display has something for us, another thread wakes
  // this one, or the time is up; events Xlib has already read count.
  void WaitForDisplayOrWakeUp(int timeoutMs) {
    XFlush(x11_);
    if (XEventsQueued(x11_, QueuedAlready) > 0) return;
    const int fd = wakeFd_.load();
    pollfd fds[2] = {{ConnectionNumber(x11_), POLLIN, 0}, {fd, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) > 0 && (fds[1].revents & POLLIN)) {
      uint64_t count = 0;
      [[maybe_unused]] ssize_t n = read(fd, &count, sizeof count);
    }
  }

  // Puts the desktop's keyboard focus back on our active window, while the
  // application is the active one, on a display without a window manager
  // (a window manager gives it back itself).
  void GiveFocusToActive() {
    Wnd* a = FromHandleQuiet(Ui().input.active);
    SDL_Window* sw = a ? Find(a) : nullptr;
    if (managed_ || !sw || !Ui().input.appActive || !(a->style & WS_VISIBLE)) return;
    Sdl()->SetWindowInputFocus(sw);
  }

  // Refused (the window is not to be active): the keyboard stays with the
  // active window.
  void KeyboardRefused(HWND) override { FocusActiveWindow(); }

  void FocusActiveWindow() {
    Wnd* a = FromHandleQuiet(Ui().input.active);
    SDL_Window* sw = a ? Find(a) : nullptr;
    if (!sw || !(a->style & WS_VISIBLE) || (a->style & WS_MINIMIZE)) return;
    if (Sdl()->GetKeyboardFocus() != sw) Sdl()->SetWindowInputFocus(sw);
  }

  SDL_Window* Find(Wnd* w) {
    auto it = windows_.find(w->hwnd);
    return it == windows_.end() ? nullptr : it->second;
  }

  // A window with a sizing border lets the window manager resize it too (a
  // window SDL makes without this is fixed at its size for the manager).
  static bool Sizable(const Wnd* w) { return (w->style & WS_THICKFRAME) && !(w->style & WS_CHILD); }

  // Layered and region-shaped windows become X-shaped windows: what the
  // window does not show (outside its region, fully transparent, colour
  // key) is cut out of the desktop window, for the eye and for the mouse.
  static bool NeedsShape(const Wnd* w) { return w->windowRgn || (w->exStyle & WS_EX_LAYERED); }

  // Layered windows take the visual with alpha while a compositor runs, so
  // their half-transparent pixels blend with what lies below; without one
  // they keep the screen's visual and only the shape cuts pixels out.
  bool WantsArgb(const Wnd* w) const {
    return (w->exStyle & WS_EX_LAYERED) && x11_ && argbVisual_ &&
           (g_assumeCompositor || X11HasCompositor(x11_, screen_));
  }

  // A window of the visual with alpha shows the premultiplied image.
  static void PresentArgb(Wnd* top, SDL_Surface* dst) {
    int iw = 0, ih = 0;
    std::vector<uint32_t> image = LayeredArgbImage(top, &iw, &ih);
    if (image.empty() || dst->format->format != SDL_PIXELFORMAT_ARGB8888) return;
    Sdl()->LockSurface(dst);
    int cw = std::min(iw, dst->w), ch = std::min(ih, dst->h);
    for (int y = 0; y < ch; ++y)
      std::memcpy(static_cast<BYTE*>(dst->pixels) + static_cast<size_t>(y) * dst->pitch,
                  image.data() + static_cast<size_t>(y) * iw, static_cast<size_t>(cw) * 4);
    Sdl()->UnlockSurface(dst);
  }

  void Shape(Wnd* top, SDL_Window* sw, const uint32_t* bits, int bw, int bh, int stride) {
    bool layered = (top->exStyle & WS_EX_LAYERED) != 0, pixels = layered && LayeredNeedsPixels(top);
    bool all = layered && !pixels && !LayeredPixelValueShown(top, 0xFF000000u);
    // The region is laid down by its rectangles, not asked pixel by pixel:
    // a skinned frame is shaped again at every expose, and a question per
    // pixel made each one cost as much as drawing the frame many times over.
    std::vector<uint8_t> mask(static_cast<size_t>(bw) * bh, top->windowRgn || all ? 0 : 0xFF);
    if (top->windowRgn && !all) {
      std::vector<RECT> rects(static_cast<size_t>(std::max(0, GdiGetRegionRects(top->windowRgn, nullptr, 0))));
      if (!rects.empty())
        rects.resize(
            static_cast<size_t>(GdiGetRegionRects(top->windowRgn, rects.data(), static_cast<int>(rects.size()))));
      for (const RECT& r : rects)
        for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, bh); ++y) {
          const int left = std::max<int>(r.left, 0), right = std::min<int>(r.right, bw);
          if (left < right) std::memset(&mask[static_cast<size_t>(y) * bw + left], 0xFF, static_cast<size_t>(right - left));
        }
    }
    if (pixels)
      for (int y = 0; y < bh; ++y) {
        const uint32_t* row = GdiDibRow(bits, stride, y);
        for (int x = 0; x < bw; ++x)
          if (!LayeredPixelValueShown(top, row[x])) mask[static_cast<size_t>(y) * bw + x] = 0;
      }
    std::vector<uint8_t>& last = shapes_[top->hwnd];
    if (last == mask) return;
    SDL_Surface* s = Sdl()->CreateRGBSurfaceWithFormat(0, bw, bh, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    Sdl()->LockSurface(s);
    for (int y = 0; y < bh; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
      for (int x = 0; x < bw; ++x) row[x] = mask[static_cast<size_t>(y) * bw + x] ? 0xFFFFFFFFu : 0;
    }
    Sdl()->UnlockSurface(s);
    SDL_WindowShapeMode mode{};
    mode.mode = ShapeModeBinarizeAlpha;
    mode.parameters.binarizationCutoff = 1;
    if (Sdl()->SetWindowShape(sw, s, &mode) == 0) last.swap(mask);
    Sdl()->FreeSurface(s);
    RECT r = top->rect;
    Sdl()->SetWindowPosition(sw, r.left, r.top);  // the first shape moves the window where SDL parked it
  }

 public:
  const std::vector<uint8_t>* ShapeOf(HWND h) {
    auto it = shapes_.find(h);
    return it == shapes_.end() ? nullptr : &it->second;
  }

 private:
  SDL_Window* Ensure(Wnd* w) {
    if (w->messageOnly) return nullptr;
    if (SDL_Window* sw = Find(w)) {
      if (!NeedsShape(w) || Sdl()->IsShapedWindow(sw)) return sw;
      // Shaped only now: the desktop window is made again, shaped.
      ids_.erase(Sdl()->GetWindowID(sw));
      windows_.erase(w->hwnd);
      DestroySdlWindow(sw);
      w->backendData = nullptr;
    }
    RECT r = w->rect;
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
    // A thin border (WS_BORDER, half of WS_CAPTION) still makes a pop-up.
    bool popup = (w->style & WS_POPUP) && (w->exStyle & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST)) &&
                 (w->style & WS_CAPTION) != WS_CAPTION;
    if (popup) flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
    if (Sizable(w)) flags |= SDL_WINDOW_RESIZABLE;
    if (w->exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if ((w->exStyle & WS_EX_TOOLWINDOW) && !(w->exStyle & WS_EX_APPWINDOW)) flags |= SDL_WINDOW_SKIP_TASKBAR;
    std::string title = pv::Utf16ToUtf8(w->text);
    int cx = std::max<int>(1, r.right - r.left), cy = std::max<int>(1, r.bottom - r.top);
    SDL_Window* sw = nullptr;
    // SDL reads the visual to create an X window with from a hint.
    const char* hint = Sdl()->GetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID);
    std::string before = hint ? hint : "";
    bool argb = WantsArgb(w);
    if (argb) Sdl()->SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(argbVisual_).c_str());
    if (NeedsShape(w)) {
      sw = Sdl()->CreateShapedWindow(title.c_str(), 0, 0, static_cast<unsigned>(cx), static_cast<unsigned>(cy), flags);
      if (sw) Sdl()->SetWindowPosition(sw, r.left, r.top);
    }
    if (!sw) sw = Sdl()->CreateWindow(title.c_str(), r.left, r.top, cx, cy, flags);
    if (argb && hint) Sdl()->SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, before.c_str());
    if (argb && !hint) Sdl()->ResetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID);
    if (!sw) return nullptr;
    shapes_.erase(w->hwnd);
    windows_[w->hwnd] = sw;
    ids_[Sdl()->GetWindowID(sw)] = w->hwnd;
    w->backendData = sw;
    KeepAboveOwner(w, sw);
    // Windows it owns that reached the display first (a bar floated while
    // its frame was still being made) are told whose they are now.
    for (const auto& [hwnd, owned] : windows_) {
      Wnd* t = FromHandleQuiet(hwnd);
      if (t && t != w && t->owner == w) KeepAboveOwner(t, owned);
    }
    return sw;
  }

  // A display without a window manager stacks only what it is told: the
  // visible windows the raised one owns go back above it, lowest first.
  void RaiseOwnedAbove(Wnd* w) {
    if (!x11_ || managed_) return;
    const std::vector<HWND> tops = TopLevelWindows();  // top first
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
      Wnd* t = FromHandleQuiet(*it);
      if (!t || t == w || !(t->style & WS_VISIBLE)) continue;
      bool owned = false;
      for (Wnd* o = t->owner; o && !owned; o = o->owner) owned = o == w;
      SDL_Window* tsw = owned ? Find(t) : nullptr;
      SDL_SysWMinfo info;
      SDL_VERSION(&info.version);
      if (tsw && Sdl()->GetWindowWMInfo(tsw, &info) && info.subsystem == SDL_SYSWM_X11)
        XRaiseWindow(x11_, info.info.x11.window);
    }
  }

  void RaiseShownOwned(Wnd* w) {
    if (!x11_) return;
    for (const auto& [hwnd, owned] : windows_) {
      Wnd* t = FromHandleQuiet(hwnd);
      if (!t || t == w || t->owner != w || !(t->style & WS_VISIBLE)) continue;
      // Told again: a window manager that heard of the owner before it was
      // mapped forgets whose the window is.
      KeepAboveOwner(t, owned);
      SDL_SysWMinfo info;
      SDL_VERSION(&info.version);
      if (Sdl()->GetWindowWMInfo(owned, &info) && info.subsystem == SDL_SYSWM_X11)
        XRaiseWindow(x11_, info.info.x11.window);
    }
  }

  // An owned window (a floating tool bar, a dialog) stays above its owner
  // however the desktop raises the owner: the window manager is told whose
  // it is. Pop-up menus and tips are not managed and need nothing.
  void KeepAboveOwner(Wnd* w, SDL_Window* sw) {
    if (!x11_ || !w->owner) return;
    SDL_Window* ownerWindow = Find(w->owner);
    if (!ownerWindow) return;
    SDL_SysWMinfo info, ownerInfo;
    SDL_VERSION(&info.version);
    SDL_VERSION(&ownerInfo.version);
    if (!Sdl()->GetWindowWMInfo(sw, &info) || info.subsystem != SDL_SYSWM_X11) return;
    if (!Sdl()->GetWindowWMInfo(ownerWindow, &ownerInfo) || ownerInfo.subsystem != SDL_SYSWM_X11) return;
    XSetTransientForHint(x11_, info.info.x11.window, ownerInfo.info.x11.window);
  }

  // The desktop gave a window a new size (the window manager's resize, a
  // tool such as xdotool): the window takes it as if SetWindowPos had, so
  // it hears WM_SIZE and lays itself out again. An echo of an older size
  // of ours (SDL already holds a newer one) and the size of an iconified or
  // maximised window are not the window's to take.
  void DesktopResized(HWND h, int cx, int cy) {
    Wnd* w = FromHandleQuiet(h);
    SDL_Window* sw = w ? Find(w) : nullptr;
    if (!sw || cx <= 0 || cy <= 0 || (w->style & (WS_MINIMIZE | WS_MAXIMIZE))) return;
    int nowX = 0, nowY = 0;
    Sdl()->GetWindowSize(sw, &nowX, &nowY);
    if (nowX != cx || nowY != cy) return;
    if (w->rect.right - w->rect.left == cx && w->rect.bottom - w->rect.top == cy) return;
    // SDL sizes a shaped window's shape buffer only when it is asked to
    // resize: the same size again makes it fit the new size before the
    // window's next shape is written into it.
    if (Sdl()->IsShapedWindow(sw)) Sdl()->SetWindowSize(sw, cx, cy);
    SetWindowPos(h, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // The mouse buttons as the window layer and the display name them.
  struct MouseButton {
    int vk;
    Uint32 mask;
    UINT up;
    unsigned int x11Button;
  };
  static constexpr MouseButton kMouseButtons[] = {{VK_LBUTTON, Button1Mask, WM_LBUTTONUP, Button1},
                                                  {VK_RBUTTON, Button3Mask, WM_RBUTTONUP, Button3},
                                                  {VK_MBUTTON, Button2Mask, WM_MBUTTONUP, Button2}};
  static constexpr int kHeldPointerWaitMs = 15;

  // A window of ours holds the capture while a button pressed on one of
  // ours is down (a drag, a press on a caption button).
  bool HeldButton() const {
    const UiState& s = Ui();
    if (!x11_ || !FromHandleQuiet(s.input.capture)) return false;
    for (const MouseButton& b : kMouseButtons)
      if (s.input.asyncKeys[b.vk] & 0x80) return true;
    return false;
  }

  // Where the display has the pointer and which buttons it holds down,
  // asked of the display itself (SDL answers from what it last followed).
  POINT GlobalPointer(Uint32* buttons) {
    if (buttons) *buttons = ~0u;
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    if (!x11_ || !XQueryPointer(x11_, DefaultRootWindow(x11_), &root, &child, &x, &y, &wx, &wy, &mask))
      return Ui().input.cursorPos;
    if (buttons) *buttons = mask;
    return POINT{x, y};
  }

  // The capture hears where the held pointer goes and when its button comes
  // up, over any window: SDL stops reporting a pointer that left the window
  // it was pressed in once another window of ours came up under it (a drag
  // outline), and a release never told would leave the capture's mode
  // running for the rest of the session.
  void FollowHeldPointer() {
    if (!HeldButton()) return;
    Uint32 buttons = 0;
    const POINT pt = GlobalPointer(&buttons);
    UiState& s = Ui();
    if (pt.x != s.input.cursorPos.x || pt.y != s.input.cursorPos.y) Input(WM_MOUSEMOVE, pt);
    for (const MouseButton& b : kMouseButtons) {
      if (!(s.input.asyncKeys[b.vk] & 0x80) || (buttons & b.mask)) continue;
      s.input.asyncKeys[b.vk] &= ~0x80;
      Input(b.up, pt);
      TellSdlReleased(b.x11Button, pt);
    }
  }

  // SDL holds a button it saw pressed until it hears the release: until
  // then it drops every later press of that button (drags of any caption,
  // ours or the window manager's, go nowhere) and keeps the pointer
  // grabbed. The release the display reported elsewhere is told to it on
  // one of its windows.
  void TellSdlReleased(unsigned int x11Button, POINT pt) {
    Wnd* top = TopLevelOf(FromHandleQuiet(Ui().input.capture));
    SDL_Window* sw = top ? Find(top) : nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sw || !Sdl()->GetWindowWMInfo(sw, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XEvent ev{};
    ev.xbutton.type = ButtonRelease;
    ev.xbutton.display = x11_;
    ev.xbutton.window = info.info.x11.window;
    ev.xbutton.root = DefaultRootWindow(x11_);
    ev.xbutton.time = CurrentTime;
    ev.xbutton.x_root = pt.x;
    ev.xbutton.y_root = pt.y;
    ev.xbutton.button = x11Button;
    ev.xbutton.same_screen = True;
    XSendEvent(x11_, info.info.x11.window, False, ButtonReleaseMask, &ev);
    XFlush(x11_);
  }

  HWND FromId(Uint32 id) {
    auto it = ids_.find(id);
    return it == ids_.end() ? nullptr : it->second;
  }

  void Input(UINT msg, POINT pt, WPARAM wp = 0, LPARAM lp = 0) {
    InputEvent ev;
    ev.message = msg;
    ev.pt = pt;
    ev.wParam = wp;
    ev.lParam = lp;
    ev.time = static_cast<DWORD>(GetTickCount());
    Ui().input.cursorPos = pt;
    PostInput(ev);
  }

  POINT ScreenPoint(Uint32 windowId, int x, int y) {
    HWND h = FromId(windowId);
    Wnd* w = FromHandleQuiet(h);
    if (!w) return POINT{x, y};
    return POINT{w->rect.left + x, w->rect.top + y};
  }

  // Whether a display event SDL read is the keyboard focus arriving at a
  // window of ours (the display tells only us of our windows' focus), one
  // SDL may no longer know: a box being destroyed that the window manager
  // focused again as we activated its owner. The focus is still ours then;
  // the display lets go of it as the box goes and the window manager gives
  // it to another of our windows. Taken for another program's, that pass
  // would deactivate the program and leave the field typed in.
  static bool FocusReadOnOurWindow(const SDL_Event& e) {
    if (!e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    // Not the keyboard's passing grab (SDL ignores those too), nor the
    // focus on no window, where the pointer is.
    return x.type == FocusIn && (x.xfocus.mode == NotifyNormal || x.xfocus.mode == NotifyWhileGrabbed) &&
           x.xfocus.detail != NotifyPointer && x.xfocus.detail != NotifyPointerRoot &&
           x.xfocus.detail != NotifyDetailNone;
  }

  void Handle(const SDL_Event& e) {
    // Keys SDL reports down the moment the keyboard focus arrives, with no
    // key press read off the display, were pressed before, for another
    // window (Alt held through a box the window manager closed at Alt+F4):
    // held, not pressed for this one. Keys typed ahead, read together with
    // the focus change, were pressed for this window (SDL stamps events as
    // it reads them: their time tells nothing).
    const bool pressRead = pressRead_;
    pressRead_ = e.type == SDL_SYSWMEVENT && e.syswm.msg && e.syswm.msg->subsystem == SDL_SYSWM_X11 &&
                 e.syswm.msg->msg.x11.event.type == KeyPress;
    if (e.type == SDL_SYSWMEVENT) {
      if (FocusReadOnOurWindow(e)) focusLost_ = false;
      return;
    }
    const bool heldOnArrival = focusArrived_ && e.type == SDL_KEYDOWN && !pressRead;
    if (e.type != SDL_KEYDOWN) focusArrived_ = false;
    switch (e.type) {
      case SDL_MOUSEMOTION:
        // A held pointer is where the display has it: SDL cuts its moves to
        // the window it last saw them in.
        Input(WM_MOUSEMOVE, HeldButton() ? GlobalPointer(nullptr) : ScreenPoint(e.motion.windowID, e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        UINT msg = 0;
        WPARAM wp = 0;
        int vk = 0;
        switch (e.button.button) {
          case SDL_BUTTON_LEFT:
            msg = WM_LBUTTONDOWN;
            vk = VK_LBUTTON;
            break;
          case SDL_BUTTON_RIGHT:
            msg = WM_RBUTTONDOWN;
            vk = VK_RBUTTON;
            break;
          case SDL_BUTTON_MIDDLE:
            msg = WM_MBUTTONDOWN;
            vk = VK_MBUTTON;
            break;
          case SDL_BUTTON_X1:
            msg = WM_XBUTTONDOWN;
            vk = VK_XBUTTON1;
            wp = MAKEWPARAM(0, XBUTTON1);
            break;
          case SDL_BUTTON_X2:
            msg = WM_XBUTTONDOWN;
            vk = VK_XBUTTON2;
            wp = MAKEWPARAM(0, XBUTTON2);
            break;
          default:
            return;
        }
        // A release already taken from the display (FollowHeldPointer) is
        // not told twice.
        if (!down && !(Ui().input.asyncKeys[vk] & 0x80)) break;
        if (down) Ui().input.asyncKeys[vk] |= 0x80;
        else Ui().input.asyncKeys[vk] &= ~0x80;
        Input(down ? msg : msg + 1, ScreenPoint(e.button.windowID, e.button.x, e.button.y), wp);
        break;
      }
      case SDL_MOUSEWHEEL: {
        int x, y;
        Sdl()->GetGlobalMouseState(&x, &y);
        POINT pt = Ui().input.cursorPos;
        if (e.wheel.y) Input(WM_MOUSEWHEEL, pt, static_cast<WPARAM>(static_cast<WORD>(e.wheel.y * WHEEL_DELTA)));
        if (e.wheel.x) Input(WM_MOUSEHWHEEL, pt, static_cast<WPARAM>(static_cast<WORD>(e.wheel.x * WHEEL_DELTA)));
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        UINT vk = VkFromScancode(e.key.keysym.scancode);
        if (!vk) break;
        bool down = e.type == SDL_KEYDOWN;
        UINT generic = vk;
        if (vk == VK_LSHIFT || vk == VK_RSHIFT) generic = VK_SHIFT;
        if (vk == VK_LCONTROL || vk == VK_RCONTROL) generic = VK_CONTROL;
        if (vk == VK_LMENU || vk == VK_RMENU) generic = VK_MENU;
        BYTE* ak = Ui().input.asyncKeys;
        if (down) {
          ak[vk] |= 0x80;
          ak[generic] |= 0x80;
        } else {
          ak[vk] &= ~0x80;
          if (generic != vk) {
            int l = generic == VK_SHIFT ? VK_LSHIFT : generic == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
            if (!((ak[l] | ak[l + 1]) & 0x80)) ak[generic] &= ~0x80;
          } else {
            ak[vk] &= ~0x80;
          }
        }
        bool alt = (ak[VK_MENU] & 0x80) != 0, ctrl = (ak[VK_CONTROL] & 0x80) != 0;
        // Alt's own release is a system key too, as is F10.
        bool sys = (alt && !ctrl) || (generic == VK_MENU && !ctrl) || generic == VK_F10;
        UINT scan = MapVirtualKey(vk, MAPVK_VK_TO_VSC);
        bool ext = MapVirtualKey(vk, MAPVK_VK_TO_VSC_EX) > 0xFF;
        // A key found held at the focus's arrival and then read pressed was
        // pressed for this window as the focus came (SDL, having counted it
        // down already, calls the press a repeat).
        const bool repeat = e.key.repeat && !(down && pressRead && heldKeys_.count(e.key.keysym.scancode));
        if (!down || pressRead) heldKeys_.erase(e.key.keysym.scancode);
        LPARAM lp = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16) | (ext ? (1 << 24) : 0) | (alt ? (1 << 29) : 0) |
                    (repeat ? (1 << 30) : 0);
        if (!down) lp |= static_cast<LPARAM>(0xC0000000u);
        if (heldOnArrival) {
          heldKeys_.insert(e.key.keysym.scancode);
          break;
        }
        Input(down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP), Ui().input.cursorPos, generic,
              lp);
        break;
      }
      case SDL_TEXTEDITING:
        // The input method's composition so far (start: the cursor in it).
        composing_ = e.edit.text[0] != 0;
        ImeEditing(pv::Utf8ToUtf16(e.edit.text), e.edit.start);
        break;
      case SDL_TEXTINPUT: {
        // Characters the US layout makes from keys come through
        // TranslateMessage; text the input method commits, and characters
        // of other layouts, come here as a composition's result.
        std::u16string text = pv::Utf8ToUtf16(e.text.text);
        bool plain = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
        if (composing_ || !plain) ImeCommit(text);
        composing_ = false;
        break;
      }
      case SDL_DROPBEGIN:
        dropped_.clear();
        break;
      case SDL_DROPFILE:
        if (e.drop.file) {
          dropped_.push_back(pv::Utf8ToUtf16(e.drop.file));
          Sdl()->free(e.drop.file);
        }
        break;
      case SDL_DROPTEXT:
        Sdl()->free(e.drop.file);
        break;
      case SDL_DROPCOMPLETE: {
        // The files arrive together, where the pointer let them go.
        int x = 0, y = 0;
        Sdl()->GetGlobalMouseState(&x, &y);
        Ui().input.cursorPos = POINT{x, y};
        DropFiles(dropped_, POINT{x, y});
        dropped_.clear();
        break;
      }
      case SDL_QUIT:
        // SIGTERM or SIGINT (SDL turns them into this event) or the session
        // ending: the program ends through its normal exit, saving what it
        // saves, whatever box is open or wherever its window is.
        pv::BeginSessionEnd();
        break;
      case SDL_WINDOWEVENT: {
        HWND h = FromId(e.window.windowID);
        if (!h || !IsWindow(h)) break;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            DesktopClosed(h);
            break;
          // The desktop's changes of state take their turn behind the keys
          // read before them: typed ahead of a minimise or of another
          // program's activation, they were typed into the focus of then.
          case SDL_WINDOWEVENT_MINIMIZED:
            // Hidden with its desktop (another desktop switched to, or the
            // desktop shown), it comes back with it, as other programs'
            // windows do: no minimise of ours, no notification area.
            if (HiddenWithItsDesktop(h)) {
              hiddenWithDesktop_.insert(h);
              break;
            }
            DesktopChanged(kDesktopIconicInput, h, true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
            if (hiddenWithDesktop_.erase(h)) break;
            if (ownRestores_.erase(h) && IsIconic(h)) break;
            DesktopChanged(kDesktopIconicInput, h, false);
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            if (Wnd* w = FromHandleQuiet(h)) Present(w);
            break;
          case SDL_WINDOWEVENT_LEAVE: {
            // Onto the desktop or another program's window; a window of ours
            // the pointer enters reports its own moves after this.
            int x = 0, y = 0;
            Sdl()->GetGlobalMouseState(&x, &y);
            Input(kPointerLeftInput, POINT{x, y});
            break;
          }
          case SDL_WINDOWEVENT_FOCUS_LOST: {
            SDL_Window* now = Sdl()->GetKeyboardFocus();
            HWND to = now ? FromId(Sdl()->GetWindowID(now)) : nullptr;
            if (!to || to == h) focusLost_ = true;
            break;
          }
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            focusLost_ = false;
            focusArrived_ = true;
            heldKeys_.clear();
            if (!managed_) {
              // Without a window manager the focus moves only because we (or
              // SDL, mapping a window) asked: our activation decides.
              if (Ui().input.active != h) GiveFocusToActive();
              break;
            }
            DesktopChanged(kDesktopFocusInput, h);
            break;
          case SDL_WINDOWEVENT_MOVED:
            if (Wnd* w = FromHandleQuiet(h)) {
              const POINT at = DisplayPlace(w, POINT{e.window.data1, e.window.data2});
              if (w->rect.left != at.x || w->rect.top != at.y)
                SetWindowPos(h, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
            }
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            DesktopResized(h, e.window.data1, e.window.data2);
            break;
        }
        break;
      }
      default:
        break;
    }
  }

  std::map<HWND, SDL_Window*> windows_;
  std::map<Uint32, HWND> ids_;
  std::map<int, SDL_Cursor*> cursors_;
  Uint32 wakeEvent_ = 0;
  std::atomic<int> wakeFd_{-1};  // on X: what other threads wake the window thread through
  bool catchesHangUp_ = false;   // SIGHUP's handler is ours, to give back at the end
  // Cleared by the focus arriving at a window of ours: as SDL reports it,
  // or read off the display (FocusReadOnOurWindow).
  bool focusLost_ = false;
  // SDL reports the keys held as it hands the focus on, in the same breath.
  bool focusArrived_ = false;      // the last event gave one of ours the keyboard focus
  bool pressRead_ = false;         // the last event was a key press read off the display
  // Keys found held as the focus arrived, not read pressed since.
  std::set<SDL_Scancode> heldKeys_;
  bool composing_ = false;         // the input method has a composition going
  bool managed_ = true;            // a window manager runs: it gives focus
  mutable bool iconifies_ = true;  // the desktop iconifies minimised windows (a task bar brings them back)
  std::set<HWND> ownRestores_;     // caption strips we un-iconified, the desktop's echo still to come
  std::set<HWND> hiddenWithDesktop_;  // off the screen with their desktop, until the desktop shows them
  Display* x11_ = nullptr;         // SDL's connection, on an X display
  int screen_ = 0;
  unsigned long argbVisual_ = 0;  // the screen's visual with alpha (0: none)
  std::string exported_;          // the text we last put on the system clipboard
  bool exportedValid_ = false;
  std::vector<std::u16string> dropped_;          // files of the drop in progress
  std::map<HWND, std::vector<uint8_t>> shapes_;  // the shape last given to each shaped window
};

}  // namespace

namespace {
std::atomic<bool> g_displayLibraryMissing{false};  // a display was there, SDL2 was not
}  // namespace

std::unique_ptr<Backend> MakeSdlBackend(std::string* whyNot) {
  std::string why;
  if (!whyNot) whyNot = &why;
  if (!Sdl()) {
    // Windows stay off the display; the program decides whether to go on.
    g_displayLibraryMissing = true;
    std::fprintf(stderr, "no display: %s\n", SdlLoadError().c_str());
    *whyNot = "the display's library could not be loaded";
    return nullptr;
  }
  auto b = std::make_unique<SdlBackend>();
  std::string reason;
  if (!b->Init(&reason)) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) display = std::getenv("WAYLAND_DISPLAY");
    *whyNot = std::string("the display ") + (display ? display : "") + " could not be opened";
    if (!reason.empty()) *whyNot += " (" + reason + ")";
    return nullptr;
  }
  return b;
}

}  // namespace pv::wm

bool pv::DisplayLibraryMissing() { return pv::wm::g_displayLibraryMissing; }

namespace pv::test {

bool UseDesktopBackend() {
  auto b = pv::wm::MakeSdlBackend(nullptr);
  if (!b) return false;
  pv::wm::SetBackend(std::move(b));
  return true;
}

// The pixel the desktop shows at a point of a top-level window.
COLORREF PresentedPixel(HWND hwnd, int x, int y) {
  pv::wm::Wnd* w = pv::wm::FromHandleQuiet(hwnd);
  if (!w || !w->backendData) return CLR_INVALID;
  SDL_Surface* s = Sdl()->GetWindowSurface(static_cast<SDL_Window*>(w->backendData));
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return CLR_INVALID;
  Sdl()->LockSurface(s);
  const BYTE* row = static_cast<const BYTE*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
  Uint32 px = 0;
  std::memcpy(&px, row + static_cast<size_t>(x) * s->format->BytesPerPixel, s->format->BytesPerPixel);
  Sdl()->UnlockSurface(s);
  Uint8 r, g, b;
  Sdl()->GetRGB(px, s->format, &r, &g, &b);
  return RGB(r, g, b);
}

namespace {
// Puts an SDL window event for a top-level window into SDL's event queue.
bool SdlWindowEvent(HWND hwnd, Uint8 event) {
  pv::wm::Wnd* w = pv::wm::FromHandleQuiet(hwnd);
  if (!w || !w->backendData) return false;
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = Sdl()->GetWindowID(static_cast<SDL_Window*>(w->backendData));
  e.window.event = event;
  return Sdl()->PushEvent(&e) == 1;
}
}  // namespace

bool SdlPointerLeave(HWND hwnd) { return SdlWindowEvent(hwnd, SDL_WINDOWEVENT_LEAVE); }

int PresentedAlpha(HWND hwnd, int x, int y) {
  pv::wm::Wnd* w = pv::wm::FromHandleQuiet(hwnd);
  if (!w || !w->backendData) return -1;
  SDL_Surface* s = Sdl()->GetWindowSurface(static_cast<SDL_Window*>(w->backendData));
  if (!s || !s->format->Amask || x < 0 || y < 0 || x >= s->w || y >= s->h) return -1;
  Sdl()->LockSurface(s);
  Uint32 px = 0;
  std::memcpy(&px, static_cast<const BYTE*>(s->pixels) + static_cast<size_t>(y) * s->pitch + static_cast<size_t>(x) * 4,
              4);
  Sdl()->UnlockSurface(s);
  Uint8 r, g, b, a;
  Sdl()->GetRGBA(px, s->format, &r, &g, &b, &a);
  return a;
}

void SdlAssumeCompositor(bool on) { pv::wm::g_assumeCompositor = on; }

std::vector<HWND> DisplayStacking() {
  std::vector<HWND> order;
  auto* b = dynamic_cast<pv::wm::SdlBackend*>(&pv::wm::ActiveBackend());
  Display* dpy = pv::wm::SdlX11Display();
  if (!b || !dpy) return order;
  // The display's own order of its top windows, bottom first; each of
  // ours is found by its X window (or the frame a window manager made).
  std::map<::Window, HWND> ours;
  for (HWND h : pv::wm::TopLevelWindows()) {
    pv::wm::Wnd* w = pv::wm::FromHandleQuiet(h);
    if (!w || !w->backendData) continue;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!Sdl()->GetWindowWMInfo(static_cast<SDL_Window*>(w->backendData), &info) || info.subsystem != SDL_SYSWM_X11)
      continue;
    ::Window xw = info.info.x11.window, root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // Up to the root's child that holds it.
    for (::Window at = xw; XQueryTree(dpy, at, &root, &parent, &children, &count); at = parent) {
      if (children) XFree(children);
      if (parent == root) {
        ours[at] = h;
        break;
      }
    }
  }
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  XSync(dpy, False);
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count)) return order;
  for (unsigned int i = 0; i < count; ++i)
    if (auto it = ours.find(children[i]); it != ours.end()) order.push_back(it->second);
  if (children) XFree(children);
  return order;
}

HWND DisplayOwner(HWND hwnd) {
  Display* dpy = pv::wm::SdlX11Display();
  pv::wm::Wnd* w = pv::wm::FromHandleQuiet(hwnd);
  if (!dpy || !w || !w->backendData) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!Sdl()->GetWindowWMInfo(static_cast<SDL_Window*>(w->backendData), &info) || info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  ::Window owner = 0;
  if (!XGetTransientForHint(dpy, info.info.x11.window, &owner) || !owner) return nullptr;
  for (HWND h : pv::wm::TopLevelWindows()) {
    pv::wm::Wnd* t = pv::wm::FromHandleQuiet(h);
    SDL_SysWMinfo tinfo;
    SDL_VERSION(&tinfo.version);
    if (t && t->backendData && Sdl()->GetWindowWMInfo(static_cast<SDL_Window*>(t->backendData), &tinfo) &&
        tinfo.subsystem == SDL_SYSWM_X11 && tinfo.info.x11.window == owner)
      return h;
  }
  return nullptr;
}

namespace {
::Window DisplayWindowOf(HWND hwnd) {
  pv::wm::Wnd* w = pv::wm::FromHandleQuiet(hwnd);
  if (!w || !w->backendData) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!Sdl()->GetWindowWMInfo(static_cast<SDL_Window*>(w->backendData), &info) || info.subsystem != SDL_SYSWM_X11)
    return 0;
  return info.info.x11.window;
}
}  // namespace

namespace {
// The names in a list property of atoms of a top-level window on the display.
std::vector<std::string> DisplayAtomNames(HWND hwnd, const char* property) {
  std::vector<std::string> names;
  Display* dpy = pv::wm::SdlX11Display();
  const ::Window xw = dpy ? DisplayWindowOf(hwnd) : 0;
  if (!xw) return names;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, xw, XInternAtom(dpy, property, False), 0, 64, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    const auto* states = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; format == 32 && i < count; ++i)
      if (char* name = XGetAtomName(dpy, states[i])) {
        names.emplace_back(name);
        XFree(name);
      }
    XFree(data);
  }
  return names;
}
}  // namespace

std::vector<std::string> DisplayStates(HWND hwnd) { return DisplayAtomNames(hwnd, "_NET_WM_STATE"); }
std::vector<std::string> DisplayWindowTypes(HWND hwnd) { return DisplayAtomNames(hwnd, "_NET_WM_WINDOW_TYPE"); }

void DisplayDropsStates(HWND hwnd) {
  Display* dpy = pv::wm::SdlX11Display();
  if (const ::Window xw = dpy ? DisplayWindowOf(hwnd) : 0) {
    XDeleteProperty(dpy, xw, XInternAtom(dpy, "_NET_WM_STATE", False));
    XSync(dpy, False);
  }
}

int PresentedShape(HWND hwnd, int x, int y) {
  pv::wm::Wnd* w = pv::wm::FromHandleQuiet(hwnd);
  if (!w || !w->backendData) return -1;
  auto* sw = static_cast<SDL_Window*>(w->backendData);
  SDL_WindowShapeMode mode{};
  if (!Sdl()->IsShapedWindow(sw) || Sdl()->GetShapedWindowMode(sw, &mode) != 0) return -1;
  auto* b = dynamic_cast<pv::wm::SdlBackend*>(&pv::wm::ActiveBackend());
  const std::vector<uint8_t>* m = b ? b->ShapeOf(hwnd) : nullptr;
  int cx = w->rect.right - w->rect.left;
  if (!m || x < 0 || y < 0 || x >= cx || static_cast<size_t>(y * cx + x) >= m->size()) return -1;
  return (*m)[static_cast<size_t>(y * cx + x)] ? 1 : 0;
}

bool SdlTextEditing(const char* utf8, int start) {
  if (!Sdl()) return false;
  SDL_Event e{};
  e.type = SDL_TEXTEDITING;
  Sdl()->strlcpy(e.edit.text, utf8, sizeof(e.edit.text));
  e.edit.start = start;
  e.edit.length = 0;
  return Sdl()->PushEvent(&e) == 1;
}

bool SdlTextInput(const char* utf8) {
  if (!Sdl()) return false;
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  Sdl()->strlcpy(e.text.text, utf8, sizeof(e.text.text));
  return Sdl()->PushEvent(&e) == 1;
}

bool SdlResizedByDesktop(HWND hwnd, int cx, int cy) {
  pv::wm::Wnd* w = pv::wm::FromHandleQuiet(hwnd);
  if (!w || !w->backendData) return false;
  auto* sw = static_cast<SDL_Window*>(w->backendData);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!Sdl()->GetWindowWMInfo(sw, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // A connection of its own, as another program's.
  Display* other = XOpenDisplay(nullptr);
  if (!other) return false;
  XResizeWindow(other, info.info.x11.window, static_cast<unsigned>(cx), static_cast<unsigned>(cy));
  XSync(other, False);
  XCloseDisplay(other);
  for (int round = 0; round < 100; ++round) {
    XSync(info.info.x11.display, False);
    Sdl()->PumpEvents();
    int nowX = 0, nowY = 0;
    Sdl()->GetWindowSize(sw, &nowX, &nowY);
    if (nowX == cx && nowY == cy) return true;
    Sdl()->Delay(10);
  }
  return false;
}

bool DisplayLetsResize(HWND hwnd) {
  pv::wm::Wnd* w = pv::wm::FromHandleQuiet(hwnd);
  if (!w || !w->backendData) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!Sdl()->GetWindowWMInfo(static_cast<SDL_Window*>(w->backendData), &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  XSync(info.info.x11.display, False);
  XSizeHints hints{};
  long supplied = 0;
  if (!XGetWMNormalHints(info.info.x11.display, info.info.x11.window, &hints, &supplied)) return true;
  bool pinned = (hints.flags & PMinSize) && (hints.flags & PMaxSize) && hints.min_width == hints.max_width &&
                hints.min_height == hints.max_height;
  return !pinned;
}

bool SdlSetSystemClipboard(const char* bytes) { return Sdl() && Sdl()->SetClipboardText(bytes) == 0; }

bool SdlDropFiles(HWND hwnd, const std::vector<std::string>& files) {
  pv::wm::Wnd* w = pv::wm::FromHandleQuiet(hwnd);
  if (!w || !w->backendData) return false;
  Uint32 id = Sdl()->GetWindowID(static_cast<SDL_Window*>(w->backendData));
  SDL_Event e{};
  e.type = SDL_DROPBEGIN;
  e.drop.windowID = id;
  Sdl()->PushEvent(&e);
  for (const std::string& f : files) {
    SDL_Event d{};
    d.type = SDL_DROPFILE;
    d.drop.windowID = id;
    d.drop.file = Sdl()->strdup(f.c_str());
    Sdl()->PushEvent(&d);
  }
  SDL_Event c{};
  c.type = SDL_DROPCOMPLETE;
  c.drop.windowID = id;
  return Sdl()->PushEvent(&c) == 1;
}
bool SdlFocusLost(HWND hwnd) { return SdlWindowEvent(hwnd, SDL_WINDOWEVENT_FOCUS_LOST); }

bool SdlFocusLostToOurGoingWindow(HWND hwnd) {
  if (!SdlFocusLost(hwnd)) return false;
  if (Sdl()->EventState(SDL_SYSWMEVENT, SDL_QUERY) != SDL_ENABLE) return false;
  // SDL keeps a copy of the message with the event.
  SDL_SysWMmsg msg{};
  SDL_VERSION(&msg.version);
  msg.subsystem = SDL_SYSWM_X11;
  msg.msg.x11.event.xfocus.type = FocusIn;
  msg.msg.x11.event.xfocus.mode = NotifyNormal;
  msg.msg.x11.event.xfocus.detail = NotifyNonlinear;
  SDL_Event read{};
  read.type = SDL_SYSWMEVENT;
  read.syswm.msg = &msg;
  return Sdl()->PushEvent(&read) == 1;
}

HWND SdlKeyboardFocus() {
  if (!Sdl()) return nullptr;
  // Waits until the display has carried out what we asked and its answers
  // (focus changes) have arrived, then reads them.
  for (int round = 0; round < 3; ++round) {
    for (pv::wm::Wnd* w = nullptr; HWND h : pv::wm::TopLevelWindows()) {
      w = pv::wm::FromHandleQuiet(h);
      if (!w || !w->backendData) continue;
      SDL_SysWMinfo info;
      SDL_VERSION(&info.version);
      if (Sdl()->GetWindowWMInfo(static_cast<SDL_Window*>(w->backendData), &info) && info.subsystem == SDL_SYSWM_X11)
        XSync(info.info.x11.display, False);
      break;
    }
    Sdl()->PumpEvents();
    PumpUntilIdle();
  }
  SDL_Window* f = Sdl()->GetKeyboardFocus();
  if (!f) return nullptr;
  for (HWND h : pv::wm::TopLevelWindows())
    if (pv::wm::Wnd* w = pv::wm::FromHandleQuiet(h); w && w->backendData == f) return h;
  return nullptr;
}

// Puts an SDL mouse click into SDL's own event queue, so it travels the
// same way a real click does.
bool SdlClick(HWND hwnd, int x, int y) {
  pv::wm::Wnd* w = pv::wm::FromHandleQuiet(hwnd);
  if (!w || !w->backendData) return false;
  Uint32 id = Sdl()->GetWindowID(static_cast<SDL_Window*>(w->backendData));
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = id;
  e.motion.x = x;
  e.motion.y = y;
  Sdl()->PushEvent(&e);
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event b{};
    b.type = type;
    b.button.windowID = id;
    b.button.button = SDL_BUTTON_LEFT;
    b.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    b.button.clicks = 1;
    b.button.x = x;
    b.button.y = y;
    Sdl()->PushEvent(&b);
  }
  return true;
}

bool SdlAltPress(HWND hwnd) {
  pv::wm::Wnd* w = pv::wm::FromHandleQuiet(hwnd);
  if (!w || !w->backendData) return false;
  Uint32 id = Sdl()->GetWindowID(static_cast<SDL_Window*>(w->backendData));
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = id;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_SCANCODE_LALT;
    e.key.keysym.sym = SDLK_LALT;
    Sdl()->PushEvent(&e);
  }
  return true;
}

namespace {
// Puts what SDL reports of a display event it read into its queue (when
// the program asked for those reports).
void SdlRead(int type) {
  if (Sdl()->EventState(SDL_SYSWMEVENT, SDL_QUERY) != SDL_ENABLE) return;
  // SDL keeps a copy of the message with the event.
  SDL_SysWMmsg msg{};
  SDL_VERSION(&msg.version);
  msg.subsystem = SDL_SYSWM_X11;
  msg.msg.x11.event.type = type;
  SDL_Event read{};
  read.type = SDL_SYSWMEVENT;
  read.syswm.msg = &msg;
  Sdl()->PushEvent(&read);
}

void SdlKey(Uint32 id, int scancode, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = id;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  Sdl()->PushEvent(&e);
}
}  // namespace

bool SdlFocusLeaves(HWND hwnd, const std::vector<SdlKeyReport>& keys, const std::vector<int>& letGo) {
  pv::wm::Wnd* w = pv::wm::FromHandleQuiet(hwnd);
  if (!w || !w->backendData) return false;
  Uint32 id = Sdl()->GetWindowID(static_cast<SDL_Window*>(w->backendData));
  for (const SdlKeyReport& k : keys) {
    if (k.read) SdlRead(k.down ? KeyPress : KeyRelease);
    SdlKey(id, k.scancode, k.down, k.repeat);
  }
  SdlRead(FocusOut);
  for (int scancode : letGo) SdlKey(id, scancode, false);
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.windowID = id;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  return Sdl()->PushEvent(&lost) == 1;
}

bool SdlFocusArrives(HWND hwnd, const std::vector<SdlKeyReport>& keys) {
  pv::wm::Wnd* w = pv::wm::FromHandleQuiet(hwnd);
  if (!w || !w->backendData) return false;
  Uint32 id = Sdl()->GetWindowID(static_cast<SDL_Window*>(w->backendData));
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.windowID = id;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  Sdl()->PushEvent(&focus);
  for (const SdlKeyReport& k : keys) {
    if (k.read) SdlRead(k.down ? KeyPress : KeyRelease);
    SdlKey(id, k.scancode, k.down, k.repeat);
  }
  return true;
}

}  // namespace pv::test
