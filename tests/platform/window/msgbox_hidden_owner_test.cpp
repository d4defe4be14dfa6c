// A message box over a window that is out of sight (put away into the
// notification area while the box waited): answered, it leaves that window
// hidden and inactive, as a visible owner would be made active again.
#include <functional>

#include "platform/window/msgboxwnd.h"
#include "wm_test_util.h"

using namespace wmtest;

// Named: the test programs are built as unity sources.
namespace msgboxhiddenownertest {

// Shows a box over `owner` and answers it with Enter once it waits, after
// `whileWaiting`.
int AnswerBox(HWND owner, const std::function<void()>& whileWaiting) {
  bool answered = false;
  Handlers()[owner] = [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT* r) {
    if (m != WM_ENTERIDLE || w != MSGF_DIALOGBOX || answered) return false;
    answered = true;
    whileWaiting();
    pv::test::KeyPress(VK_RETURN);
    *r = 0;
    return true;
  };
  pv::MessageBoxRequest request;
  request.owner = owner;
  request.caption = u"Prompt";
  request.text = u"The database is locked.";
  request.type = MB_OK;
  const int answer = pv::wm::ShowMessageBoxWindow(request);
  Handlers().erase(owner);
  return answer;
}

TEST_F(WmTest, ABoxAnsweredWhileItsOwnerIsHiddenDoesNotActivateIt) {
  struct Case {
    const char* what;
    bool hideBefore;  // else while the box waits
  };
  for (const Case& c : {Case{"hidden before the box", true}, Case{"hidden while the box waits", false}}) {
    SCOPED_TRACE(c.what);
    HWND other = Top(500, 100, 300, 200);
    HWND owner = Top(100, 100, 300, 200);
    SetActiveWindow(owner);
    pv::test::PumpUntilIdle();
    ASSERT_EQ(GetActiveWindow(), owner);
    if (c.hideBefore) ShowWindow(owner, SW_HIDE);
    EXPECT_EQ(AnswerBox(owner, [&] {
                if (!c.hideBefore) ShowWindow(owner, SW_HIDE);
              }),
              IDOK);
    pv::test::PumpUntilIdle();
    EXPECT_FALSE(IsWindowVisible(owner));
    EXPECT_NE(GetActiveWindow(), owner) << "the hidden window was activated";
    EXPECT_TRUE(IsWindowEnabled(owner));
    // Shown again, it is the window it was.
    ShowWindow(owner, SW_SHOW);
    SetActiveWindow(owner);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(GetActiveWindow(), owner);
    DestroyWindow(owner);
    DestroyWindow(other);
  }
}

}  // namespace msgboxhiddenownertest
