// What the desktop the program runs on shows, for code that would take
// another path where a window's look cannot appear as drawn.
#pragma once

namespace pv {

// Whether a layered window's constant or per-pixel alpha shows on the
// screen. Without a compositor a layered window shows opaque: a window that
// should fade is better hidden there than shown solid.
bool DesktopShowsWindowAlpha();

}  // namespace pv
