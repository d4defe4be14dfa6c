// The message box on the desktop: a window of our own, owned by the box's
// owner (so the window manager keeps it above it), with a caption showing
// the box's caption, the stock icon its style asks for beside its text,
// and its buttons. Enter presses the focused button (the default one at
// first), a button's letter (Y, N, C, O, R, A, I; with or without Alt)
// presses that button, Escape and the close button answer Cancel, or No
// where there is no Cancel, or the only button. Once the session ends it
// is never shown and answers as Escape would.
#pragma once

#include "platform/system/msgbox.h"

namespace pv::wm {

// Shows the box modally (its owner disabled meanwhile) and returns the answer.
int ShowMessageBoxWindow(const pv::MessageBoxRequest& request);

// The answer Escape and the close button give for a box type; 0 when the
// box has none (Abort/Retry/Ignore: one of them must be chosen).
int MessageBoxEscapeAnswer(UINT type);

}  // namespace pv::wm
