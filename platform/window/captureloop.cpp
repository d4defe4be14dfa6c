// The shared loop of the mouse-capture modes.
#include "platform/window/captureloop.h"

#include "platform/window/wm_internal.h"

namespace pv {

CaptureLoop::CaptureLoop(HWND hwnd, CaptureRules rules) : hwnd_(hwnd), rules_(rules) { SetCapture(hwnd); }

// Dispatching runs window procedures, so the caller's own state must be undone before the loop
// object goes.
CaptureLoop::~CaptureLoop() { HandOnLeftover(); }

CaptureEnd CaptureLoop::Run(const Handler& onMessage) {
  bool idled = false;
  for (;;) {
    if (rules_.check == CaptureCheck::BeforeEachMessage && GetCapture() != hwnd_) return CaptureEnd::Lost;
    MSG m;
    // Once idle_ has returned true it is not asked again until a message is taken; otherwise an
    // idle handler that always found work would keep the loop from waiting in GetMessage.
    if (idle_ && !PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE) && !idled && idle_()) {
      idled = true;
      continue;
    }
    if (!GetMessage(&m, nullptr, 0, 0)) {
      last_ = m;
      // GetMessage has removed the quit; without posting it again the outer loop would never end.
      if (m.lParam != PV_DRY_CANCEL) PostQuitMessage(static_cast<int>(m.wParam));
      return CaptureEnd::Quit;
    }
    idled = false;
    if (rules_.msgFilter != kNoCaptureMsgFilter && CallMsgFilter(&m, rules_.msgFilter)) continue;
    last_ = m;
    // A dead window has lost the capture too: GetCapture never names it.
    if (rules_.check == CaptureCheck::OnEachMessage && GetCapture() != hwnd_) {
      leftover_ = m;
      return CaptureEnd::Lost;
    }
    if ((m.message == WM_LBUTTONUP && rules_.leftUpEnds) || (m.message == WM_RBUTTONUP && rules_.rightUpEnds))
      return CaptureEnd::ButtonUp;
    if (rules_.escapeCancels && m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) return CaptureEnd::Escaped;
    switch (onMessage(m)) {
      case CaptureStep::Dispatch:
        TranslateMessage(&m);
        DispatchMessage(&m);
        break;
      case CaptureStep::Swallow:
        break;
      case CaptureStep::Stop:
        return CaptureEnd::Stopped;
      case CaptureStep::Leave:
        leftover_ = m;
        return CaptureEnd::Lost;
    }
  }
}

void CaptureLoop::ReleaseCapture() {
  // The :: is needed: unqualified, the call would recurse into this method.
  if (GetCapture() == hwnd_) ::ReleaseCapture();
}

std::optional<MSG> CaptureLoop::TakeLeftover() {
  std::optional<MSG> m = leftover_;
  leftover_.reset();
  return m;
}

// TakeLeftover empties the slot before dispatching, so a nested call finds nothing to repeat.
void CaptureLoop::HandOnLeftover() {
  if (std::optional<MSG> m = TakeLeftover()) wm::DispatchLeftover(*m);
}

}  // namespace pv
