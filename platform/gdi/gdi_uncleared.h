// Bitmaps for callers that write every pixel before anything reads it.
#pragma once

#include "platform/gdi/wingdi.h"

// A 32-bit DIB section (height < 0: top-down) whose pixels are left as the
// allocator gives them, where CreateDIBSection's are zero: only for a
// caller that writes every pixel before anything reads it.
HBITMAP GdiCreateUnclearedDIB32(int width, int height, void** bits);
