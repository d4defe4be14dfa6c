// The manager's system commands: the next and previous pane, and the
// active pane's system menu opened at its caption, its one entry named as
// the frame's own "Move".
#include "tests/toolkit/docking/docking_look_support.h"

namespace docktest {
namespace {

// Records what the "Move" entry asks to move.
class RecordingManager : public CTKDockingPaneManager {
 public:
  std::vector<CTKDockingPaneBase*> moved;

 protected:
  void MovePaneByKeyboard(CTKDockingPaneBase* pNode) override { moved.push_back(pNode); }
};

class SysCommandTest : public LookTest {
 protected:
  void SetUp() override {
    m_pManager.reset();
    m_pRecording = new RecordingManager();
    m_pManager.reset(m_pRecording);
    ASSERT_TRUE(m_pManager->InstallDockingPanes(m_pFrame));
    TabTwoPanes(6);
    m_hManager = m_pManager->GetSafeHwnd();
  }
  // Posted as the frame's keyboard handling would, then run with whatever
  // input the test queued before.
  void SysCommand(UINT nID, LPARAM lParam = 0) {
    ::PostMessageW(m_hManager, WM_SYSCOMMAND, nID, lParam);
    pv::test::PumpUntilIdle();
  }
  int ActiveId() const {
    CTKDockingPane* pPane = m_pManager->GetActivePane();
    return pPane ? pPane->GetID() : 0;
  }

  RecordingManager* m_pRecording = nullptr;
  HWND m_hManager = nullptr;
};

TEST_F(SysCommandTest, NextAndPreviousPaneTakeTheFocus) {
  FocusPane(4000);
  ASSERT_EQ(ActiveId(), 4000);
  struct Step {
    UINT command;
    int expected;
  };
  // Two panes: forward and backward both wrap to the other one.
  const Step steps[] = {{SC_NEXTWINDOW, 4004}, {SC_NEXTWINDOW, 4000}, {SC_PREVWINDOW, 4004}, {SC_PREVWINDOW, 4000}};
  for (const Step& step : steps) {
    SysCommand(step.command);
    m_pManager->SyncActiveCaptions();
    pv::test::PumpUntilIdle();
    EXPECT_EQ(ActiveId(), step.expected) << std::hex << step.command;
    EXPECT_EQ(::GetFocus(), m_pManager->FindPane(step.expected)->GetChild());
    // The tab row shows the pane that has the focus.
    EXPECT_EQ(ContainerOf(4000)->GetSelected()->GetID(), step.expected);
  }
  EXPECT_EQ(Sanity(), "");
}

TEST_F(SysCommandTest, AltMinusOpensTheMenuAtTheCaption) {
  FocusPane(4000);
  ASSERT_EQ(ActiveId(), 4000);
  // A click just inside the caption's top-left corner lands on the menu's
  // entry only when the menu opened there.
  const POINT pt = pv::test::ClientPoint(ContainerWindow(4000), 12, 8);
  pv::test::Click(pt.x, pt.y);
  SysCommand(SC_KEYMENU, '-');
  ASSERT_EQ(m_pRecording->moved.size(), 1u);
  EXPECT_EQ(m_pRecording->moved[0], static_cast<CTKDockingPaneBase*>(ContainerOf(4000)));

  // Escape leaves the menu with nothing moved.
  pv::test::KeyPress(VK_ESCAPE);
  SysCommand(SC_KEYMENU, '-');
  EXPECT_EQ(m_pRecording->moved.size(), 1u);
  // Down and Enter take the one entry.
  pv::test::KeyPress(VK_DOWN);
  pv::test::KeyPress(VK_RETURN);
  SysCommand(SC_KEYMENU, '-');
  EXPECT_EQ(m_pRecording->moved.size(), 2u);
}

TEST_F(SysCommandTest, NoMenuWithoutAnActivePaneOrForOtherKeys) {
  struct Case {
    const char* name;
    int focus;  // 0: the frame
    LPARAM key;
  };
  const Case cases[] = {{"no active pane", 0, '-'}, {"another key", 4000, 'f'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FocusPane(c.focus);
    // Down and Enter would take the entry of a menu that opened.
    pv::test::KeyPress(VK_DOWN);
    pv::test::KeyPress(VK_RETURN);
    SysCommand(SC_KEYMENU, c.key);
    EXPECT_TRUE(m_pRecording->moved.empty());
  }
}

TEST_F(SysCommandTest, TheEntryIsNamedAsTheFramesOwnMove) {
  EXPECT_EQ(m_pManager->GetMoveText(), CString(u"&Move"));
  // A frame whose system menu says otherwise lends its text.
  auto* pFrame = new DockingFrame();
  HMENU hOther = ::GetSystemMenu(pFrame->GetSafeHwnd(), FALSE);
  ASSERT_TRUE(::ModifyMenuW(hOther, SC_MOVE, MF_BYCOMMAND | MF_STRING, SC_MOVE, u"Ver&schieben"));
  {
    CTKDockingPaneManager manager;
    ASSERT_TRUE(manager.InstallDockingPanes(pFrame));
    EXPECT_EQ(manager.GetMoveText(), CString(u"Ver&schieben"));
  }
  pFrame->DestroyWindow();
}

}  // namespace
}  // namespace docktest
