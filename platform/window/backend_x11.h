// What the desktop back end asks of an X display beyond what SDL offers:
// whether a window manager and a compositor run, the visual with an alpha
// channel that layered windows are created with, and the premultiplied
// image such a window shows.
#pragma once

#include <cstdint>
#include <vector>

struct _XDisplay;

namespace pv::wm {

struct Wnd;

// Visual classes, as X numbers them.
constexpr int kX11TrueColor = 4;
constexpr int kX11DirectColor = 5;

// One visual of a screen, as the display describes it.
struct X11Visual {
  unsigned long id = 0;
  int depth = 0;
  int visualClass = 0;  // kX11TrueColor, kX11DirectColor, ...
  unsigned long redMask = 0, greenMask = 0, blueMask = 0;
};

// The first visual that holds 32-bit ARGB (true colour, depth 32, red,
// green and blue in bits 16, 8 and 0, alpha above): 0 when there is none.
unsigned long ChooseArgbVisual(const std::vector<X11Visual>& visuals);

// The visuals of a screen of the display.
std::vector<X11Visual> X11ScreenVisuals(_XDisplay* display, int screen);
// Whether a window manager that follows the desktop conventions runs (it
// names its check window on the root window).
bool X11HasWindowManager(_XDisplay* display);
// Whether the desktop has a task bar or panel (a dock window among the
// window manager's clients): only then can an iconified window be brought
// back by the user.
bool X11HasTaskBar(_XDisplay* display);
// Whether a compositing manager runs on the screen (it owns the screen's
// _NET_WM_CM_Sn selection): only then does an ARGB window blend with what
// lies below it.
bool X11HasCompositor(_XDisplay* display, int screen);

// The items of a window's list property of atoms (XA_ATOM) or of windows
// (XA_WINDOW); empty when it has none of that type.
std::vector<unsigned long> X11ListProperty(_XDisplay* display, unsigned long window, unsigned long property,
                                           unsigned long itemType);

// What the window manager says of a client window it took off the screen,
// and of the desktop then: enough to tell the user's minimise from a window
// hidden with its desktop (another desktop switched to, the desktop shown).
struct X11Hiding {
  static constexpr long kNoDesktop = -1;            // the property is not there
  static constexpr long kAllDesktops = 0xFFFFFFFF;  // a window on every desktop
  bool hiddenSupported = false;                     // the window manager names _NET_WM_STATE_HIDDEN as supported
  bool hidden = false;                              // the window holds _NET_WM_STATE_HIDDEN
  bool hasWmState = false;                          // the window has a WM_STATE ...
  bool iconicState = false;                         // ... that is IconicState
  long desktop = kNoDesktop;                        // the window's _NET_WM_DESKTOP
  long currentDesktop = kNoDesktop;                 // the root's _NET_CURRENT_DESKTOP
  bool showingDesktop = false;                      // the root's _NET_SHOWING_DESKTOP
};
X11Hiding X11ReadHiding(_XDisplay* display, unsigned long window);
// Whether the window is off the screen because the user minimised it. A
// window manager hides the windows of a desktop no longer shown, and all
// windows while the desktop is shown, as it hides a minimised one; only
// the minimised one is marked hidden (or, by a window manager that knows no
// such mark, iconic) while its desktop is shown.
bool MinimisedByTheUser(const X11Hiding& hiding);

// The top-level windows of every program the window manager lists, and
// the one it has made active (0: none, or no window manager says).
std::vector<unsigned long> X11ClientWindows(_XDisplay* display);
unsigned long X11ActiveClient(_XDisplay* display);

// The colormap a window was made with when it is not the screen's default
// one (a window of ours made with a colormap of its own); 0 otherwise, or
// when the window is gone.
unsigned long X11OwnColormap(_XDisplay* display, unsigned long window);

// The errors the display answered requests with since the handler was
// installed. A request that names a window already destroyed (by this
// thread, another one, or SDL behind our back) is an answer, not a reason to
// end the program: the handler records it, writes the first one to stderr,
// and the program goes on. Installed once per process by the desktop back
// end (Xlib's own handler would exit(1) from whichever thread read it).
struct X11ErrorRecord {
  unsigned long count = 0;
  int lastCode = 0;     // BadWindow is 3
  int lastRequest = 0;  // the major opcode (X_SendEvent is 25)
  unsigned long lastResource = 0;
};
void InstallX11ErrorHandler();
X11ErrorRecord X11ErrorsSurvived();

// The image a top-level window shows through a visual with alpha, as
// premultiplied ARGB rows of `width` pixels: per-pixel alpha from the image
// UpdateLayeredWindow gave (colours clamped to their alpha), opaque
// elsewhere, and 0 where the window shows nothing (alpha 0, the colour key,
// outside its region). The constant alpha is not in it: the desktop applies
// it as the window's opacity. Empty when the window has no backing bitmap.
std::vector<uint32_t> LayeredArgbImage(const Wnd* top, int* width, int* height);

}  // namespace pv::wm
