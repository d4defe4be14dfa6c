// The session's end: the state boxes and modal loops ask, and the closes
// and the quit that unwind the program to its exit.
#include "platform/window/sessionend.h"

#include <atomic>
#include <vector>

#include "platform/window/winuser.h"
#include "platform/window/wm_internal.h"

namespace pv {

namespace {
std::atomic<bool> g_sessionEnding{false};
}  // namespace

void BeginSessionEnd() {
  g_sessionEnding.store(true);
  // Owned windows go with their owners; hidden ones (a frame in the
  // notification area) are the application loop's to close once the quit
  // reaches it.
  std::vector<HWND> closing;
  for (pv::wm::Wnd* c : pv::wm::Desktop()->children)
    if (IsWindowVisible(c->hwnd) && !GetWindow(c->hwnd, GW_OWNER)) closing.push_back(c->hwnd);
  for (HWND h : closing) PostMessage(h, WM_CLOSE, 0, 0);
  // Taken only once the closes above (and what they post) are handled.
  PostQuitMessage(0);
}

bool SessionEnding() { return g_sessionEnding.load(); }

void test::ForgetSessionEnd() { g_sessionEnding.store(false); }

}  // namespace pv
