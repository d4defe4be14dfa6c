// What made the desktop's active window change, read on an X display: a key
// or button the user pressed anywhere, or a window that appeared.
#pragma once

#include <memory>
#include <optional>

#include "platform/window/wm_internal.h"

struct _XDisplay;

namespace pv::wm {

// Watches on a connection of its own, from its making on, the input the
// user gives any program (the input extension's raw presses), the windows
// that appear and the changes of the window manager's active window, all in
// the order the display saw them.
class X11ActivationWatch : public DesktopActivationWatch {
 public:
  // Null when the display cannot be opened again or has no input
  // extension that tells of other programs' input.
  static std::unique_ptr<X11ActivationWatch> Open(const char* displayName);
  ~X11ActivationWatch() override;

  bool LatestByUser() override;

 private:
  X11ActivationWatch(_XDisplay* display, int inputOpcode);

  _XDisplay* display_;
  int inputOpcode_;
  unsigned long activeAtom_;
  // What came last before the next change of the active window.
  enum class Cause { kNone, kPress, kNewWindow };
  Cause cause_ = Cause::kNone;
  // The display's time of the latest press, in milliseconds.
  std::optional<unsigned long> pressedAt_;
  // How soon after a press a window that appears and takes the focus is
  // taken for the one the press asked for.
  static constexpr unsigned long kAskedWithinMs = 500;
  bool latestByUser_ = false;
};

}  // namespace pv::wm
