// Posting with a position of its own: the one call of the queue that lets
// the poster say where the message happened.
#pragma once

#include "platform/window/winuser.h"

namespace pv {
// PostMessage whose message carries `pt` as its position (GetMessagePos):
// a click the desktop reports on something outside our windows (the
// notification area) happened there, not where our pointer was last seen.
BOOL PostMessageAt(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, POINT pt);
}  // namespace pv
