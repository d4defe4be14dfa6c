// Whether and why windows stay off a display (its library, SDL2, is opened
// on first use; see sdl_library.h). Kept apart from
// sdl_library.h so that callers need none of SDL's headers.
#pragma once

#include <string>

namespace pv {

// True once the display back end was asked for on a display and SDL2 could
// not be loaded (the reason went to stderr). Never opens the library.
bool DisplayLibraryMissing();

// Why windows stay off the display though no headless run was asked for
// (PRAVENOR_HEADLESS): no display is set, the one set could not be opened
// (which, and what the display library said), or the library is missing.
// Empty when windows are shown or a headless run was asked for. Picks the
// back end if nothing has yet.
std::string WhyNoDisplay();

}  // namespace pv
