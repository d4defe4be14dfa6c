// The shared loop of the mouse-capture modes, run from a button press the
// way the modes run, with scripted input and posted messages.
#include "platform/window/captureloop.h"

#include <string>

#include "tests/platform/window/wm_test_util.h"

using namespace wmtest;

namespace {

constexpr UINT kMoment = WM_APP + 20;  // dispatched by the loop: the row's action runs
constexpr UINT kAfter = WM_APP + 21;   // recorded when the window procedure gets it
constexpr UINT kLeave = WM_APP + 22;   // the handler says the mode was ended from outside
constexpr UINT kEaten = WM_APP + 23;   // a message filter hook takes it
// EatFilter compares against this code, so a hook call made with another code takes nothing.
constexpr int kFilterCode = MSGF_USER + 7;

// One list shared by the window procedure, the loop's message handler and the idle call, so that a
// row can check the order among them and not just that each ran.
std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

const char* EndName(pv::CaptureEnd end) {
  switch (end) {
    case pv::CaptureEnd::Stopped:
      return "end Stopped";
    case pv::CaptureEnd::ButtonUp:
      return "end ButtonUp";
    case pv::CaptureEnd::Escaped:
      return "end Escaped";
    case pv::CaptureEnd::Lost:
      return "end Lost";
    case pv::CaptureEnd::Quit:
      return "end Quit";
  }
  return "?";
}

// TRUE tells the caller of the hook that the message is consumed.
LRESULT CALLBACK EatFilter(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* m = reinterpret_cast<const MSG*>(lParam);
  if (code == kFilterCode && m->message == kEaten) return TRUE;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(WmTest, CaptureLoopEndsAsItsRulesSayAndDropsNothing) {
  using pv::test::Button;
  struct Case {
    const char* name;
    // A row names just the rule it changes; with {} Escape cancels and the right button does not
    // end the mode.
    pv::CaptureRules rules;
    // Runs as the loop starts: the input and messages it will take.
    std::function<void(HWND)> script;
    // What happens when kMoment is dispatched.
    std::function<void(HWND)> moment;
    bool idle;
    std::vector<std::string> events;
    int quitCode;  // the WM_QUIT left on the queue afterwards (-1: none)
  };
  using Script = std::function<void(HWND)>;
  const Script moveAndUp = [](HWND) {
    pv::test::MouseMove(155, 152);
    pv::test::MouseUp(Button::Left, 155, 152);
  };
  // The left button's release comes last so that the loop still has an end where the right button
  // is only a message; where the right one ends it, no "right up" is recorded.
  const Script rightClickAndUp = [](HWND) {
    pv::test::MouseDown(Button::Right, 150, 150);
    pv::test::MouseUp(Button::Right, 150, 150);
    pv::test::MouseUp(Button::Left, 150, 150);
  };
  const Script escapeAndUp = [](HWND) {
    pv::test::KeyPress(VK_ESCAPE);
    pv::test::MouseUp(Button::Left, 150, 150);
  };
  const Script eatenAndUp = [](HWND h) {
    PostMessage(h, kEaten, 0, 0);
    pv::test::MouseUp(Button::Left, 150, 150);
  };
  const auto post = [](UINT msg) { return Script([msg](HWND h) { PostMessage(h, msg, 0, 0); }); };
  const Script loseCapture = [](HWND) { pv::test::CaptureLoss(); };
  // The extra message gives the loop something to take after the loss. With the default check it
  // is then that the loss is noticed: kMoment records "moment", kAfter is taken but held back,
  // "end Lost" and "free" follow, and only the hand-on records "after".
  const Script loseCaptureAndPost = [](HWND h) {
    pv::test::CaptureLoss();
    PostMessage(h, kAfter, 0, 0);
  };
  const Script quit = [](HWND) { PostQuitMessage(7); };
  using pv::CaptureCheck;
  const std::vector<std::string> upEnds{"end ButtonUp", "free"};
  const Case cases[] = {
      {"the left button coming up ends it", {}, moveAndUp, {}, false, {"move", "end ButtonUp", "free"}, -1},
      {"the right button ends it where asked", {.rightUpEnds = true}, rightClickAndUp, {}, false, upEnds, -1},
      {"the right button is only a message where not asked",
       {},
       rightClickAndUp,
       {},
       false,
       {"right up", "end ButtonUp", "free"},
       -1},
      {"Escape cancels where asked", {}, escapeAndUp, {}, false, {"end Escaped", "free"}, -1},
      {"Escape is only a key where not asked",
       {.escapeCancels = false},
       escapeAndUp,
       {},
       false,
       {"escape", "end ButtonUp", "free"},
       -1},
      {"a lost capture ends it and the message taken then is handed on after",
       {},
       post(kMoment),
       loseCaptureAndPost,
       false,
       {"moment", "end Lost", "free", "after"},
       -1},
      {"a capture lost with nothing more to come ends it only when a message comes",
       {},
       post(kMoment),
       loseCapture,
       false,
       {"moment", "end Quit", "free"},
       -1},
      {"a capture looked at before each message ends it at once where asked",
       {.check = CaptureCheck::BeforeEachMessage},
       post(kMoment),
       loseCapture,
       false,
       {"moment", "end Lost", "free"},
       -1},
      {"the handler's Leave keeps the message for after",
       {},
       post(kLeave),
       {},
       false,
       {"end Lost", "free", "leave"},
       -1},
      {"a WM_QUIT inside is put back after it", {}, quit, {}, false, {"end Quit", "free"}, 7},
      {"a dry queue ends it as a cancel and puts no WM_QUIT back", {}, {}, {}, false, {"end Quit", "free"}, -1},
      {"a message filter hook takes messages before it where asked",
       {.msgFilter = kFilterCode},
       eatenAndUp,
       {},
       false,
       upEnds,
       -1},
      {"no message filter hook is asked where not asked",
       {},
       eatenAndUp,
       {},
       false,
       {"eaten", "end ButtonUp", "free"},
       -1},
      {"the idle call comes once each time the queue empties",
       {},
       {},
       {},
       true,
       {"idle", "after", "idle", "end Quit", "free"},
       -1},
  };
  // The hook stays in place for every row, so the row that sets no msgFilter shows that the rule,
  // not the hook's presence, decides whether kEaten is taken.
  HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, EatFilter, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND w = Top(100, 100, 300, 200, WS_POPUP | WS_VISIBLE);
    pv::test::PumpUntilIdle();
    Events().clear();
    int idleCalls = 0;
    // Holds references to this pass's locals, and Handlers() keeps it under the window handle, so
    // it must be erased before the pass ends.
    Handlers()[w] = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
      if (m == kMoment) {
        Events().push_back("moment");
        if (c.moment) c.moment(h);
        return true;
      }
      if (m == kAfter || m == kLeave) {
        Events().push_back(m == kAfter ? "after" : "leave");
        return true;
      }
      if (m != WM_LBUTTONDOWN) return false;
      pv::CaptureLoop loop(h, c.rules);
      if (c.idle)
        loop.SetIdle([&] {
          Events().push_back("idle");
          // Only the first call posts, which makes the queue empty exactly twice: idle, after,
          // idle, then the dry queue ends the loop.
          if (++idleCalls == 1) PostMessage(h, kAfter, 0, 0);
          // Both expected calls answer true, so a loop that kept calling on an empty queue would
          // show up as extra "idle" entries; the count stops that at the fifth.
          return idleCalls < 5;
        });
      if (c.script) c.script(h);
      // Records what reaches the handler before it is dispatched. Leave ends the loop as Lost with
      // kLeave undispatched, so "leave" can only come from the hand-on below.
      const pv::CaptureEnd end = loop.Run([](MSG& msg) {
        if (msg.message == WM_MOUSEMOVE) Events().push_back("move");
        if (msg.message == WM_RBUTTONUP) Events().push_back("right up");
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) Events().push_back("escape");
        if (msg.message == kEaten) Events().push_back("eaten");
        if (msg.message == kLeave) return pv::CaptureStep::Leave;
        return pv::CaptureStep::Dispatch;
      });
      Events().push_back(EndName(end));
      // The capture goes before the leftover message is handed on, so whatever that message starts
      // finds the mouse free; "free" standing before "after" or "leave" checks this order.
      loop.ReleaseCapture();
      Events().push_back(GetCapture() ? "held" : "free");
      loop.HandOnLeftover();
      return true;
    };
    pv::test::MouseMove(150, 150);
    pv::test::MouseDown(Button::Left, 150, 150);
    // The whole loop runs nested in the dispatch of the button press, so the events are complete
    // once this returns.
    pv::test::PumpUntilIdle();
    EXPECT_EQ(Events(), c.events);
    int code = 0;
    const bool quit = pv::test::TakeQuit(&code);
    // Tells the two ways to "end Quit" apart: a real WM_QUIT comes back with its code 7, a dry
    // queue leaves none and gives -1.
    EXPECT_EQ(quit ? code : -1, c.quitCode);
    EXPECT_EQ(GetCapture(), nullptr);
    // Rows ended by a lost capture, Leave or a quit never let the button up; it is released here
    // and pumped through below so that the next row starts with it up.
    pv::test::MouseUp(Button::Left, 150, 150);
    Handlers().erase(w);
    DestroyWindow(w);
    pv::test::PumpUntilIdle();
  }
  UnhookWindowsHookEx(hook);
}

}  // namespace
