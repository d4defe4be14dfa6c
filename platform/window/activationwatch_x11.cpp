// The desktop's activations read in the display's own order, on a
// connection apart from SDL's (whose event loop would take the input
// extension's events for its own).
// Ours first: Xlib's headers define names such as KeyPress as macros.
#include "platform/window/activationwatch_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace pv::wm {

std::unique_ptr<X11ActivationWatch> X11ActivationWatch::Open(const char* displayName) {
  Display* d = XOpenDisplay(displayName);
  if (!d) return nullptr;
  int opcode = 0, event = 0, error = 0;
  // Version 2.1 on: raw events come whoever holds a grab, as the window
  // manager does while it focuses the window clicked.
  int major = 2, minor = 2;
  if (!XQueryExtension(d, "XInputExtension", &opcode, &event, &error) || XIQueryVersion(d, &major, &minor) != Success ||
      (major == 2 && minor < 1)) {
    XCloseDisplay(d);
    return nullptr;
  }
  const ::Window root = DefaultRootWindow(d);
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawButtonPress);
  XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
  XISelectEvents(d, root, &mask, 1);
  // The window manager's frames appear on the root; its active window is a
  // property of the root.
  XSelectInput(d, root, SubstructureNotifyMask | PropertyChangeMask);
  XSync(d, False);
  return std::unique_ptr<X11ActivationWatch>(new X11ActivationWatch(d, opcode));
}

X11ActivationWatch::X11ActivationWatch(_XDisplay* display, int inputOpcode)
    : display_(display), inputOpcode_(inputOpcode), activeAtom_(XInternAtom(display, "_NET_ACTIVE_WINDOW", False)) {}

X11ActivationWatch::~X11ActivationWatch() { XCloseDisplay(display_); }

bool X11ActivationWatch::LatestByUser() {
  // Everything the display has sent so far: a press made before the window
  // manager changed the active window is read before that change.
  XSync(display_, False);
  while (XPending(display_) > 0) {
    XEvent e;
    XNextEvent(display_, &e);
    if (e.type == GenericEvent && e.xcookie.extension == inputOpcode_) {
      if (e.xcookie.evtype == XI_RawKeyPress || e.xcookie.evtype == XI_RawButtonPress) {
        cause_ = Cause::kPress;
        // Only the time is read; the event's data stays unfetched.
        if (XGetEventData(display_, &e.xcookie)) {
          pressedAt_ = static_cast<const XIRawEvent*>(e.xcookie.data)->time;
          XFreeEventData(display_, &e.xcookie);
        }
      }
    } else if (e.type == MapNotify) {
      cause_ = Cause::kNewWindow;
    } else if (e.type == PropertyNotify && e.xproperty.atom == activeAtom_) {
      // The cause stays: a window manager may change the property more
      // than once for one change of the focus. A window that appears and
      // takes the focus right after a press was asked for (a program's
      // icon in the notification area clicked).
      latestByUser_ = cause_ == Cause::kPress ||
                      (pressedAt_ && e.xproperty.time - *pressedAt_ <= kAskedWithinMs);
    }
  }
  return latestByUser_;
}

}  // namespace pv::wm
