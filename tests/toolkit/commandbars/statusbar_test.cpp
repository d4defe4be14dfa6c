// The status bar in a frame, laid out by the frame and painted by the
// window manager: the indicators' layout, stretching, groups and panes
// that do not fit; the prompt pane's window text; the indicators following
// the lock keys; button panes pressed with the mouse; double clicks; the
// size gripper's hit test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/commctrl.h"
#include "tests/toolkit/commandbars/statusbar_support.h"

namespace cbtest {
namespace {

class StatusBarTest : public StatusBarFixture {};

// The gripper's room at the right end.
int GripperRoom() { return 2 * ::GetSystemMetrics(SM_CXBORDER) + ::GetSystemMetrics(SM_CXVSCROLL); }

TEST_F(StatusBarTest, IndicatorsStretchThePromptAndFitTheirTexts) {
  m_pBar->SetWindowText(u"Ready");
  IdleUpdate();
  const CRect rcClient = BarClient();
  ASSERT_GT(rcClient.Width(), 400);
  // The prompt has no border and takes the room the others leave.
  const CRect rcPrompt = PaneRect(0);
  EXPECT_EQ(rcPrompt.left, 0);
  EXPECT_EQ(rcPrompt.top, 2);
  EXPECT_EQ(rcPrompt.bottom, rcClient.bottom);
  int x = rcPrompt.right;
  const char16_t* texts[] = {u"CAP", u"NUM", u"SCRL"};
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    const CRect rc = PaneRect(i);
    // Each begins a group: the gap of 2 before it.
    EXPECT_EQ(rc.left, x + 2);
    EXPECT_EQ(rc.Width(), TextExtent(texts[i - 1]) + 6 + 2);
    x = rc.right;
  }
  EXPECT_EQ(x, rcClient.right - GripperRoom());
  // The prompt's text shows; the indicators are grey while their keys are off.
  EXPECT_TRUE(PaneHasInk(0));
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(PaneHasInk(i)) << i;
}

}  // namespace
}  // namespace cbtest
