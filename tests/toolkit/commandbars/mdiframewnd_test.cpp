// The MDI frame as a command-bars site: keys typed into a command-bar edit
// stay the edit's, the tab-group commands reach the MDI client's object
// first, the command bars' state is saved and loaded only once they exist,
// and the options saved by one frame come back in the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/framework/afxwnd.h"
#include "platform/window/test_input.h"
#include "tests/support/fixture_reset.h"
#include "tests/toolkit/commandbars/frameloop_support.h"
#include "tests/toolkit/common/settings_test_support.h"
#include "toolkit/commandbars/commandbareditctrl.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/mdiframewnd.h"

namespace {

using cbtest::PumpWithPreTranslation;
using tk_settings_test::ReadFileText;
using tk_settings_test::TempHome;

// Commands the frame's own message map ran, in order.
class SiteFrame : public CTKMDIFrameWnd {
 public:
  SiteFrame() { Create(nullptr, u"Site", WS_OVERLAPPEDWINDOW | WS_VISIBLE); }
  ~SiteFrame() override {
    if (GetSafeHwnd()) DestroyWindow();
  }
  void PostNcDestroy() override {}  // the test owns the object
  void OnAnyCommand(UINT nID) { m_log.push_back("frame:" + std::to_string(nID)); }
  std::vector<std::string> m_log;

 protected:
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SiteFrame, CTKMDIFrameWnd)
ON_COMMAND_RANGE(500, 503, OnAnyCommand)
ON_COMMAND_RANGE(9150, 9160, OnAnyCommand)
END_MESSAGE_MAP()

// An edit of either kind that records the keys reaching it.
template <class TEdit>
class RecordingEdit : public TEdit {
 public:
  std::vector<UINT> m_keys;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN) m_keys.push_back(static_cast<UINT>(wParam));
    return TEdit::WindowProc(message, wParam, lParam);
  }
};

class SiteFixture : public ::testing::Test {
 protected:
  SiteFixture() { pvtest::ResetDesktop(); }
  ~SiteFixture() override { pvtest::ResetDesktop(); }
};

// Ctrl+C, Enter, Tab and Esc are the frame's accelerators (500-503).
HACCEL SiteAccelerators() {
  ACCEL accels[] = {
      {FVIRTKEY | FCONTROL, 'C', 500}, {FVIRTKEY, VK_RETURN, 501}, {FVIRTKEY, VK_TAB, 502}, {FVIRTKEY, VK_ESCAPE, 503}};
  return ::CreateAcceleratorTable(accels, 4);
}

TEST_F(SiteFixture, KeysInACommandBarEditReachItExceptEnterTabAndEsc) {
  struct Case {
    BYTE modifiers;
    UINT vk;
    bool barEdit;  // the focus is a command-bar edit, else a plain edit
    bool reachesEdit;
    const char* command;  // the accelerator's command, or ""
  };
  const Case cases[] = {
      {FCONTROL, 'C', true, true, ""},
      {0, VK_RETURN, true, false, "frame:501"},
      {0, VK_TAB, true, false, "frame:502"},
      {0, VK_ESCAPE, true, false, "frame:503"},
      {0, 'A', true, true, ""},
      {FCONTROL, 'C', false, false, "frame:500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vk << (c.barEdit ? " in a command-bar edit" : " in a plain edit"));
    SiteFrame frame;
    ASSERT_TRUE(frame.InitCommandBars());
    frame.m_hAccelTable = SiteAccelerators();
    RecordingEdit<CTKCommandBarEditCtrl> barEdit;
    RecordingEdit<CEdit> plainEdit;
    ASSERT_TRUE(barEdit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &frame, 1001));
    ASSERT_TRUE(plainEdit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 30, 100, 50), &frame, 1002));
    frame.SetForegroundWindow();
    if (c.barEdit) barEdit.SetFocus();
    else plainEdit.SetFocus();
    PumpWithPreTranslation();
    if (c.modifiers) pv::test::Chord(c.modifiers, c.vk);
    else pv::test::KeyPress(c.vk);
    PumpWithPreTranslation();
    const std::vector<UINT>& keys = c.barEdit ? barEdit.m_keys : plainEdit.m_keys;
    EXPECT_EQ(std::count(keys.begin(), keys.end(), c.vk), c.reachesEdit ? 1 : 0);
    std::vector<std::string> expected;
    if (*c.command) expected.push_back(c.command);
    EXPECT_EQ(frame.m_log, expected);
    ::DestroyAcceleratorTable(frame.m_hAccelTable);
    frame.m_hAccelTable = nullptr;
  }
}

TEST_F(SiteFixture, TheEditAnswersItsIdentityMessage) {
  SiteFrame frame;
  CTKCommandBarEditCtrl barEdit;
  CEdit plainEdit;
  ASSERT_TRUE(barEdit.Create(WS_CHILD, CRect(0, 0, 100, 20), &frame, 1001));
  ASSERT_TRUE(plainEdit.Create(WS_CHILD, CRect(0, 30, 100, 50), &frame, 1002));
  EXPECT_EQ(barEdit.SendMessage(TK_WM_ISCOMMANDBAREDIT), 1);
  EXPECT_EQ(plainEdit.SendMessage(TK_WM_ISCOMMANDBAREDIT), 0);
}

// The accelerator resource of the shortcut tests: Ctrl+D runs 7301.
constexpr UINT kSiteAcceleratorResource = 7220;
constexpr UINT kSiteCtrlDCommand = 7301;

// A frame loaded from the resource, as an application's main frame is:
// its creation makes the command bars and, when told, hands the
// accelerators to their shortcut manager.
class LoadedSiteFrame : public CTKMDIFrameWnd {
 public:
  explicit LoadedSiteFrame(bool bShortcuts) : m_bShortcuts(bShortcuts) {}
  ~LoadedSiteFrame() override {
    if (GetSafeHwnd()) DestroyWindow();
  }
  void PostNcDestroy() override {}
  int OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CTKMDIFrameWnd::OnCreate(lpCreateStruct) == -1 || !InitCommandBars()) return -1;
    if (m_bShortcuts) GetShortcutManager()->LoadAcceleratorTable(kSiteAcceleratorResource);
    return 0;
  }
  void OnDone() { ++m_nDone; }
  bool m_bShortcuts;
  int m_nDone = 0;

 protected:
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LoadedSiteFrame, CTKMDIFrameWnd)
ON_WM_CREATE()
ON_COMMAND(kSiteCtrlDCommand, OnDone)
END_MESSAGE_MAP()

TEST_F(SiteFixture, AfterLoadFrameOnlyTheShortcutManagerTranslatesAndEachKeyRunsOnce) {
  for (bool bShortcuts : {true, false}) {
    SCOPED_TRACE(bShortcuts ? "accelerators in the shortcut manager" : "accelerators in the frame");
    LoadedSiteFrame frame(bShortcuts);
    ASSERT_TRUE(frame.LoadFrame(kSiteAcceleratorResource, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    EXPECT_EQ(frame.m_hAccelTable == nullptr, bShortcuts);
    frame.SetForegroundWindow();
    frame.SetFocus();
    PumpWithPreTranslation();
    pv::test::Chord(FCONTROL, 'D');
    PumpWithPreTranslation();
    EXPECT_EQ(frame.m_nDone, 1);
  }
}

TEST_F(SiteFixture, PrintPreviewRestsTheAcceleratorsUntilItEnds) {
  LoadedSiteFrame frame(true);
  ASSERT_TRUE(frame.LoadFrame(kSiteAcceleratorResource, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
  frame.SetForegroundWindow();
  frame.SetFocus();
  const struct {
    BOOL bPreview;
    int nDone;  // Ctrl+D has run this often afterwards
  } steps[] = {{TRUE, 0}, {FALSE, 1}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.bPreview ? "previewing" : "back from the preview");
    frame.OnSetPreviewMode(step.bPreview, nullptr);
    PumpWithPreTranslation();
    pv::test::Chord(FCONTROL, 'D');
    PumpWithPreTranslation();
    EXPECT_EQ(frame.m_nDone, step.nDone);
  }
}

// The MDI client's object: it takes the commands it is told to.
class TabClient : public CWnd {
 public:
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
    if (LOWORD(nCode) == CN_COMMAND && !pHandlerInfo) {
      m_log->push_back("client:" + std::to_string(nID));
      if (m_bTakes) return TRUE;
    }
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }
  std::vector<std::string>* m_log = nullptr;
  BOOL m_bTakes = TRUE;
};

TEST_F(SiteFixture, TabGroupCommandsReachTheMdiClientObjectFirst) {
  struct Case {
    UINT id;
    bool clientObject;  // the MDI client has a permanent object
    bool takes;         // which handles the command
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {TK_ID_TABGROUP_MOVEPREVIOUS, true, true, {"client:9155"}},
      {TK_ID_TABGROUP_MOVENEXT, true, true, {"client:9156"}},
      {TK_ID_TABGROUP_NEWHORIZONTAL, true, true, {"client:9157"}},
      {TK_ID_TABGROUP_NEWVERTICAL, true, false, {"client:9158", "frame:9158"}},
      {TK_ID_TABGROUP_NEWVERTICAL, false, true, {"frame:9158"}},
      {TK_ID_TABGROUP_MOVEPREVIOUS - 1, true, true, {"frame:9154"}},
      {TK_ID_TABGROUP_NEWVERTICAL + 1, true, true, {"frame:9159"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << (c.clientObject ? " with" : " without") << " a client object");
    SiteFrame frame;
    ASSERT_NE(frame.m_hWndMDIClient, nullptr);
    TabClient client;
    client.m_log = &frame.m_log;
    client.m_bTakes = c.takes;
    if (c.clientObject) {
      ASSERT_TRUE(client.SubclassWindow(frame.m_hWndMDIClient));
    }
    frame.SendMessage(WM_COMMAND, c.id, 0);
    EXPECT_EQ(frame.m_log, c.expected);
    if (c.clientObject) client.UnsubclassWindow();
  }
}

// The options of a profile kept in an INI file of a temporary home.
class SiteProfileFixture : public SiteFixture {
 protected:
  SiteProfileFixture() { TempHome::SetAppNames("", m_ini.c_str()); }
  TempHome m_home;
  std::string m_ini = m_home.path() + "/site.ini";
};

TEST_F(SiteProfileFixture, SavingAndLoadingBeforeTheCommandBarsExistDoesNothing) {
  SiteFrame frame;
  frame.SaveCommandBars(u"CommandBars");
  frame.LoadCommandBars(u"CommandBars");
  EXPECT_EQ(frame.GetCommandBars(), nullptr);
  EXPECT_EQ(ReadFileText(CString(m_ini.c_str())), "");
}

TEST_F(SiteProfileFixture, OptionsSavedByOneFrameComeBackInTheNext) {
  {
    SiteFrame frame;
    ASSERT_TRUE(frame.InitCommandBars());
    CTKCommandBarsOptions* o = frame.GetCommandBars()->GetCommandBarsOptions();
    o->bLargeIcons = TRUE;
    o->nAnimationType = 2;
    o->m_mapUsedCommands[40001] = TRUE;
    frame.SaveCommandBars(u"CommandBars");
  }
  SiteFrame frame;
  ASSERT_TRUE(frame.InitCommandBars());
  frame.LoadCommandBars(u"CommandBars");
  const CTKCommandBarsOptions* o = frame.GetCommandBars()->GetCommandBarsOptions();
  EXPECT_TRUE(o->bLargeIcons);
  EXPECT_EQ(o->nAnimationType, 2);
  BOOL used = FALSE;
  EXPECT_TRUE(o->m_mapUsedCommands.Lookup(40001, used));
}

TEST_F(SiteFixture, InitCommandBarsMakesTheClassGivenAndRefusesOthers) {
  SiteFrame frame;
  ASSERT_TRUE(frame.InitCommandBars());
  CTKCommandBars* first = frame.GetCommandBars();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetSite(), &frame);
  // A class that is no command bars makes none; the old ones are gone.
  EXPECT_FALSE(frame.InitCommandBars(RUNTIME_CLASS(CTKMDIFrameWnd)));
  EXPECT_EQ(frame.GetCommandBars(), nullptr);
  ASSERT_TRUE(frame.InitCommandBars());
  EXPECT_EQ(frame.GetCommandBars()->GetSite(), &frame);
}

}  // namespace
