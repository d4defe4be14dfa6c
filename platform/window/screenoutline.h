// A frame shown on top of every window. Drag loops draw their inverted
// outlines on the desktop's DC while window updates are locked; the
// desktop's surface is not what the display shows, so those outlines show
// through this window instead: a topmost pop-up shaped to the frame, which
// takes neither clicks nor activation.
#pragma once

#include "platform/base/wintypes.h"

namespace pv {

// Shows the frame of the rectangle (screen coordinates), thickness.cx wide
// at the left and right and thickness.cy at the top and bottom; moves it
// when it shows already. An empty rectangle or a zero thickness hides it.
void ShowScreenOutline(const RECT& rcScreen, SIZE thickness);
void HideScreenOutline();
// The rectangle shown now; false (and nothing written) while hidden.
bool GetScreenOutline(RECT* rcScreen);
// The outline's window on the calling thread; null while hidden.
HWND ScreenOutlineWindow();

}  // namespace pv
