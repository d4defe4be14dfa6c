// The loop of a mouse-capture mode (moving a window, pressing a caption
// button or a scroll bar, a drag check, a menu): the window holds the
// capture while messages are taken one by one until the mode ends.
//
// What every such loop must do is done here once: a WM_QUIT met is put back
// on the queue (unless it is the dry queue's cancel of a test), and a message
// taken just as the capture went elsewhere is kept, to be handed on once the
// caller has undone its own state (as the program's loop would have seen it).
#pragma once

#include <functional>
#include <optional>

#include "platform/window/winuser.h"

namespace pv {

// What the loop makes of one message its handler looked at.
enum class CaptureStep {
  Dispatch,  // not the mode's: translated and dispatched, the loop goes on
  Swallow,   // used or dropped by the mode; the loop goes on
  Stop,      // the mode is over
  Leave,     // the mode was ended from outside: stop, keep the message to hand on
};

// Why the loop ended.
enum class CaptureEnd {
  Stopped,   // the handler said Stop
  ButtonUp,  // a button that ends the mode came up (LastMessage())
  Escaped,   // Escape, where it cancels
  Lost,      // the capture went elsewhere (or the handler said Leave): a leftover may wait
  Quit,      // a WM_QUIT (put back unless it was the dry queue's cancel)
};

// No message filter hook is called for the loop's messages.
inline constexpr int kNoCaptureMsgFilter = -1;

// When the loop looks whether the window still has the capture.
enum class CaptureCheck {
  OnEachMessage,      // as each message is taken: the one taken as the capture went is kept to hand on
  BeforeEachMessage,  // before waiting for each: the loop ends at once, taking nothing more
};

struct CaptureRules {
  bool leftUpEnds = true;
  bool rightUpEnds = false;
  bool escapeCancels = true;
  CaptureCheck check = CaptureCheck::OnEachMessage;
  // The code CallMsgFilter is given for each message (a message a filter
  // hook takes is not seen by the loop).
  int msgFilter = kNoCaptureMsgFilter;
};

class CaptureLoop {
 public:
  using Handler = std::function<CaptureStep(MSG&)>;
  // Called when the queue is found empty, until it says it did something
  // (true: the queue is looked at again); once more after the next message.
  using Idle = std::function<bool()>;

  // Takes the capture for hwnd.
  CaptureLoop(HWND hwnd, CaptureRules rules);
  // Hands on a leftover the caller did not take.
  ~CaptureLoop();
  CaptureLoop(const CaptureLoop&) = delete;
  CaptureLoop& operator=(const CaptureLoop&) = delete;

  void SetIdle(Idle idle) { idle_ = std::move(idle); }
  // Takes messages until the mode ends. The capture check, the ending
  // buttons and Escape come before the handler.
  CaptureEnd Run(const Handler& onMessage);
  // The message that ended the loop.
  const MSG& LastMessage() const { return last_; }
  // Releases the capture if the window still has it.
  void ReleaseCapture();
  // The message taken as the mode was ended from outside, if any.
  bool HasLeftover() const { return leftover_.has_value(); }
  std::optional<MSG> TakeLeftover();
  // Translates and dispatches the leftover (once).
  void HandOnLeftover();

 private:
  HWND hwnd_;
  CaptureRules rules_;
  Idle idle_;
  MSG last_{};
  std::optional<MSG> leftover_;
};

}  // namespace pv
