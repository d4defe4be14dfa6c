// A message box that is modal as the desktop's is (its owner disabled while
// it is up), whose loop runs what the test does meanwhile: the minute
// timer, the user's or the session's close. Every box is recorded; the
// close question gets the answer given, every other box OK.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/utf.h"
#include "platform/system/msgbox.h"
#include "platform/window/winuser.h"

namespace pvtest {

class ModalBoxLoop {
 public:
  using Inside = std::function<void()>;
  // `inside` runs in the first box that is not `questionCaption`'s.
  ModalBoxLoop(Inside inside, std::u16string questionCaption, int questionAnswer)
      : inside_(std::move(inside)), question_(std::move(questionCaption)), answer_(questionAnswer) {
    previous_ = pv::SetMessageBoxSink([this](const pv::MessageBoxRequest& r) {
      shown_.push_back(pv::Utf16ToUtf8(r.caption) + ": " + pv::Utf16ToUtf8(r.text));
      if (r.caption == question_) return answer_;
      if (!inside_) return IDOK;
      HWND owner = r.owner ? ::GetAncestor(r.owner, GA_ROOT) : ::GetActiveWindow();
      const bool disabled = owner && ::IsWindowEnabled(owner);
      if (disabled) ::EnableWindow(owner, FALSE);
      std::exchange(inside_, nullptr)();
      if (disabled && ::IsWindow(owner)) ::EnableWindow(owner, TRUE);
      return IDOK;
    });
  }
  ~ModalBoxLoop() { pv::SetMessageBoxSink(std::move(previous_)); }
  ModalBoxLoop(const ModalBoxLoop&) = delete;
  ModalBoxLoop& operator=(const ModalBoxLoop&) = delete;

  // "caption: text" of each box, in order.
  const std::vector<std::string>& Shown() const { return shown_; }
  int Count(const std::string& caption) const {
    return static_cast<int>(std::count_if(shown_.begin(), shown_.end(),
                                          [&](const std::string& s) { return s.rfind(caption + ": ", 0) == 0; }));
  }

 private:
  Inside inside_;
  std::u16string question_;
  int answer_;
  pv::MessageBoxSink previous_;
  std::vector<std::string> shown_;
};

}  // namespace pvtest
