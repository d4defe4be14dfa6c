// The main window over a profile of its own, started and started again: a
// first start on an empty profile takes every setting's default, comes up
// at 840 x 500 in the "Office 2010 Black" skin read from the Styles
// libraries with the "Normal" ribbon font, and leaves the pop-up settings
// written at exit; the panes' arrangement the user left comes back at the
// next start, and a damaged stored arrangement gives the first-start panes;
// the ribbon's tips come after a short rest and name the shortcut.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/mainframe/mainframe.h"
#include "app/mainframe/ribbonids.h"
#include "app/pravenorapp.h"
#include "platform/base/clock.h"
#include "platform/shell/shellapi.h"
#include "platform/system/msgbox.h"
#include "platform/system/registry.h"
#include "platform/system/sysutil.h"
#include "platform/window/test_input.h"
#include "frame_fixture.h"
#include "remind_fixture.h"
#include "tests/support/fixture_reset.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/common/registrymanager.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/common/tooltipcontext.h"
#include "toolkit/common/tooltipwindow.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"
#include "toolkit/docking/dockingpaneres.h"
#include "toolkit/docking/dockingpanelayout.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbonquickaccess.h"
#include "toolkit/ribbon/ribbontab.h"
#include "toolkit/themes/paintmanager.h"

namespace frame_start_test {

using namespace remindtest;

std::string Narrow(const CString& s) {
  std::string out;
  for (int i = 0; i < s.GetLength(); ++i) out += static_cast<char>(s[i]);
  return out;
}

class FrameStart : public frametest::ProgramFrameWithStyles {
 protected:
  // The program started again over the same profile.
  void Start() {
    Stop();
    Launch();
    if (HasFatalFailure()) return;
    Idle();
  }
  // The user's way out: the window is closed (as the tray menu's Exit and
  // Yes to the close question close it), so everything is saved. The
  // application object stays, and with it the profile the settings are
  // read from.
  void Close() {
    if (HWND hwnd = Hwnd()) ::SendMessage(hwnd, WM_CLOSE, 0, 0);
    pv::test::PumpUntilIdle();
    pv::test::TakeQuit();
    ASSERT_EQ(Hwnd(), nullptr);
  }
  std::string Stored(const char16_t* section, const char16_t* entry) {
    CTKRegistryManager registry(HKEY_CURRENT_USER);
    return Narrow(registry.GetProfileString(section, entry, u"<none>"));
  }
  int StoredInt(const char16_t* section, const char16_t* entry) {
    CTKRegistryManager registry(HKEY_CURRENT_USER);
    return static_cast<int>(registry.GetProfileInt(section, entry, -1));
  }
  // A pixel of the ribbon's tab row, away from the captions' letters.
  COLORREF TabRowPixel() {
    CTKRibbonBar* pRibbon = Frame().GetRibbonBar();
    const CRect rcTab = pRibbon->GetTab(1)->GetRect();
    ::RedrawWindow(pRibbon->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pv::test::PumpUntilIdle();
    return pv::test::WindowPixel(pRibbon->GetSafeHwnd(), rcTab.left + 3, rcTab.CenterPoint().y);
  }

  // ---- the panes ----
  CTKDockingPane* Pane(int nId) { return Frame().PaneManager().FindPane(nId); }
  // Where the trees are as the user sees them: "docked 300" (the two tabs of
  // one container docked at the left, its width), or "strip" (both on the
  // frame's left strip, the container out of sight).
  std::string Arrangement() {
    CTKDockingPane* pWork = Pane(IDP_WORKVIEW_PANE);
    CTKDockingPane* pDate = Pane(IDP_DATEVIEW_PANE);
    if (!pWork || !pDate) return "no panes";
    CTKDockingPaneManager& manager = Frame().PaneManager();
    if (manager.IsPaneHidden(pWork) && manager.IsPaneHidden(pDate)) return "strip";
    CTKDockingPaneTabbedContainer* pContainer = pWork->GetParentTabbedContainer();
    if (!pContainer || pDate->GetParentTabbedContainer() != pContainer || !pContainer->GetSafeHwnd() ||
        !::IsWindowVisible(pContainer->GetSafeHwnd()))
      return "other";
    CRect rcBox, rcClient;
    ::GetWindowRect(pContainer->GetSafeHwnd(), &rcBox);
    Frame().GetClientRect(&rcClient);
    Frame().ClientToScreen(&rcClient);
    if (rcBox.left - rcClient.left >= 10) return "not at the left";
    return "docked " + std::to_string(rcBox.Width());
  }
  // The documents' area: how far its left edge is from the frame's.
  int DocumentsLeft() {
    CRect rc, rcClient;
    ::GetWindowRect(Frame().m_hWndMDIClient, &rc);
    Frame().GetClientRect(&rcClient);
    Frame().ClientToScreen(&rcClient);
    return rc.left - rcClient.left;
  }
  // A click on the pin of the trees' container.
  void ClickPin() {
    CTKDockingPaneTabbedContainer* pContainer = Pane(IDP_WORKVIEW_PANE)->GetParentTabbedContainer();
    ASSERT_NE(pContainer, nullptr);
    CTKDockingPaneCaptionButton* pPin = nullptr;
    for (CTKDockingPaneCaptionButton* pButton : pContainer->GetCaptionButtons())
      if (pButton->GetID() == TK_IDS_DOCKINGPANE_AUTOHIDE) pPin = pButton;
    ASSERT_TRUE(pPin && pPin->IsVisible());
    const CPoint centre = pPin->GetRect().CenterPoint();
    const POINT pt = pv::test::ClientPoint(pContainer->GetSafeHwnd(), centre.x, centre.y);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::Click(pt.x, pt.y);
    Idle();
  }

  // ---- refused stores ----
  // The copies kept beside the settings file whose names hold the tag.
  std::vector<std::string> Copies(const char* tag) {
    const std::string file = pv::RegistryFilePath();
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(file.substr(0, file.rfind('/'))))
      if (entry.path().filename().string().find(tag) != std::string::npos) found.push_back(entry.path().string());
    return found;
  }
  // What the status bar shows in place of "Ready".
  std::string IdleText() {
    CString text;
    Frame().GetMessageString(AFX_IDS_IDLEMESSAGE, text);
    return Narrow(text);
  }

  pv::MessageBoxRecorder m_boxes;
};

TEST_F(FrameStart, AFirstStartOnAnEmptyProfileTakesEveryDefault) {
  Start();
  CMainFrame& f = Frame();
  EXPECT_TRUE(m_boxes.Shown().empty());
  CRect rcWindow;
  f.GetWindowRect(&rcWindow);
  // Every setting the frame keeps, by its stored place.
  struct Setting {
    const char16_t* section;
    const char16_t* entry;
    const char* value;  // at first start
    std::function<std::string()> held;
    bool writtenAtExit;  // by the frame's end (the others by the settings dialog or a resize)
    bool size = false;   // written at every resize
  };
  auto text = [&](const CString& s) { return [&s] { return Narrow(s); }; };
  auto flag = [&](const int& b) { return [&b] { return std::string(b ? "1" : "0"); }; };
  const Setting settings[] = {
      {u"PopSettings", u"m_popStyle", "Silvery", text(f.PopupSettings().m_popStyle), true},
      {u"PopSettings", u"m_popTran", "255", text(f.PopupSettings().m_popTran), true},
      {u"PopSettings", u"m_animateStyle", "No", text(f.PopupSettings().m_animateStyle), true},
      {u"PopSettings", u"m_animateSpeed", "Fast", text(f.PopupSettings().m_animateSpeed), true},
      {u"PopSettings", u"m_popTime", "60", text(f.PopupSettings().m_popTime), true},
      {u"PopSettings", u"m_popSound", "2.wav", text(f.PopupSettings().m_popSound), true},
      {u"PopSettings", u"m_skinStyle", "Office 2010 Black", text(f.PopupSettings().m_skinStyle), true},
      {u"PopSettings", u"m_skinSize", "Normal", text(f.PopupSettings().m_skinSize), true},
      {u"UseMessage", u"m_useMessage", "1", flag(f.MessageSettings().m_useMessage), false},
      {u"RunSend", u"m_runSend", "0", flag(f.MessageSettings().m_runSend), false},
      {u"QuitSend", u"m_quitSend", "1", flag(f.MessageSettings().m_quitSend), false},
      {u"day", u"m_day", "1", text(f.MessageSettings().m_day), false},
      {u"UserName", u"m_userName", "", text(f.MessageSettings().m_userName), false},
      {u"UserPwd", u"m_userPwd", "", text(f.MessageSettings().m_userPwd), false},
      {u"TongDao", u"m_tongDao", "", text(f.MessageSettings().m_tongDao), false},
      {u"PhoneNo", u"m_phoneNo", "", text(f.MessageSettings().m_phoneNo), false},
      {u"houzhui", u"m_houZhui", "Morvesk Digital", text(f.MessageSettings().m_houZhui), false},
      {u"width", u"m_windowWidth", "840", [&] { return std::to_string(rcWindow.Width()); }, false, true},
      {u"height", u"m_windowHeight", "500", [&] { return std::to_string(rcWindow.Height()); }, false, true},
  };
  for (const Setting& s : settings) {
    SCOPED_TRACE(Narrow(CString(s.entry)));
    EXPECT_EQ(s.held(), s.value);
  }
  // The pop-up owner holds them converted: the silvery look, opaque, no
  // animation, fast, an hour.
  EXPECT_TRUE(f.Reminders().Popups().m_style == PopupStyle::Silvery);
  EXPECT_EQ(f.Reminders().Popups().m_nTransparency, 255);
  EXPECT_EQ(f.Reminders().Popups().m_nAnimation, 0);
  EXPECT_EQ(f.Reminders().Popups().m_nAnimationDelay, 100);
  EXPECT_EQ(f.Reminders().Popups().m_nShowTime, 60 * 60000);
  EXPECT_TRUE(f.Reminders().Popups().m_popups.IsEmpty());

  // The skin is the Office 2010 library's black package from the Styles
  // folder, and the ribbon's font is the normal one.
  CTKResourceImages* pImages = GetResourceImages();
  EXPECT_NE(pImages->GetModule(), AfxGetResourceHandle()) << "drawn from a Styles library";
  EXPECT_EQ(Narrow(pImages->GetIniName()), "OFFICE2010BLACK_INI");
  EXPECT_EQ(StyleCommand(f.Skins().CurrentStyle()), 2898u);
  EXPECT_TRUE(Checked(2898));
  EXPECT_EQ(f.GetRibbonFontHeight(), 11);
  EXPECT_TRUE(Checked(ID_FONT_NORMAL));
  EXPECT_FALSE(Checked(ID_FONT_LARGE));
  // On the screen: the tab row in that skin's face, not the program's own.
  const COLORREF atStart = TabRowPixel();
  f.SendMessage(WM_COMMAND, 2890);
  Idle();
  EXPECT_NE(TabRowPixel(), atStart);
  f.SendMessage(WM_COMMAND, 2898);
  Idle();
  EXPECT_EQ(TabRowPixel(), atStart);

  std::map<std::u16string, CString> skinWindow;
  for (const char16_t* key : {u"BorderActive0", u"CaptionTextActive"})
    skinWindow[key] = pImages->GetIniString(u"Window", key);

  // The end writes the pop-up and skin settings; the size is the one the
  // window came up at; the text-message values are the dialog's to write.
  Close();
  for (const Setting& s : settings) {
    SCOPED_TRACE(Narrow(CString(s.entry)));
    if (s.writtenAtExit) {
      EXPECT_EQ(Stored(s.section, s.entry), s.value);
    } else if (!s.size) {
      EXPECT_EQ(Stored(s.section, s.entry), "<none>");
    }
  }
  EXPECT_EQ(StoredInt(u"width", u"m_windowWidth"), 840);
  EXPECT_EQ(StoredInt(u"height", u"m_windowHeight"), 500);
  // The images' store, which outlives the frame, holds the program's own
  // package again, and the next start draws in the stored skin as before.
  EXPECT_EQ(pImages->GetModule(), AfxGetResourceHandle());
  EXPECT_EQ(Narrow(pImages->GetIniName()), "OFFICE2007BLUE_INI");
  // What the next reader gets is that package's own text, not the skin's.
  CTKResourceImages own;
  own.SetModule(AfxGetResourceHandle(), u"OFFICE2007BLUE_INI", FALSE);
  for (const char16_t* key : {u"BorderActive0", u"CaptionTextActive"}) {
    SCOPED_TRACE(Narrow(CString(key)));
    EXPECT_NE(skinWindow[key], own.GetIniString(u"Window", key)) << "the skin's own value";
    EXPECT_EQ(pImages->GetIniString(u"Window", key), own.GetIniString(u"Window", key));
  }
  Start();
  EXPECT_NE(GetResourceImages()->GetModule(), AfxGetResourceHandle());
  EXPECT_EQ(TabRowPixel(), atStart);
}

TEST_F(FrameStart, ThePanesComeBackAsTheUserLeftThemAndADamagedStoreGivesTheFirstStartPanes) {
  Start();
  const std::string firstStart = Arrangement();
  ASSERT_EQ(firstStart, "docked 300");
  const int documentsLeftDocked = DocumentsLeft();
  // The user pins the trees to the strip and leaves.
  ClickPin();
  ASSERT_EQ(Arrangement(), "strip");
  Close();

  Start();
  EXPECT_EQ(Arrangement(), "strip");
  EXPECT_LT(DocumentsLeft(), documentsLeftDocked - 200) << "the documents take the trees' room";
#ifndef NDEBUG
  EXPECT_EQ(Frame().PaneManager().GetCurrentLayout()->CheckInvariants(), "");
#endif
  // The trees are still the frame's, in their panes.
  EXPECT_EQ(Pane(IDP_WORKVIEW_PANE)->GetChild(), Frame().WorkTree().GetSafeHwnd());
  EXPECT_EQ(Pane(IDP_DATEVIEW_PANE)->GetChild(), Frame().DateTree().GetSafeHwnd());
  Close();

  // The stored arrangement (the strip) damaged in one place at a time.
  constexpr const char16_t* kSummary = u"DockingPaneLayouts\\NormalLayout\\Summary";
  constexpr const char16_t* kFirstNode = u"DockingPaneLayouts\\NormalLayout\\Pane-1";
  struct Damage {
    const char* what;
    const char16_t* section;
    const char16_t* entry;
    int value;
  };
  const Damage damages[] = {
      {"fewer nodes than a layout has", kSummary, u"Panes", 1},
      {"more nodes than are stored", kSummary, u"Panes", 60},
      {"the client is a pane", kSummary, u"Client", 1},
      {"a node of no known kind", kFirstNode, u"Type", 99},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    Start();
    if (Arrangement() != "strip") ClickPin();
    ASSERT_EQ(Arrangement(), "strip");
    Close();
    {
      CTKRegistryManager registry(HKEY_CURRENT_USER);
      ASSERT_NE(registry.GetProfileInt(d.section, d.entry, -1), static_cast<UINT>(-1)) << "the place exists";
      ASSERT_TRUE(registry.WriteProfileInt(d.section, d.entry, d.value));
    }
    Start();
    EXPECT_EQ(Arrangement(), firstStart);
    EXPECT_EQ(DocumentsLeft(), documentsLeftDocked);
#ifndef NDEBUG
    EXPECT_EQ(Frame().PaneManager().GetCurrentLayout()->CheckInvariants(), "");
#endif
    EXPECT_TRUE(Frame().WorkTree().IsWindowVisible());
    EXPECT_EQ(Frame().ActiveTree(), CFrameState::Tree::kWork);
    Close();
  }
}

// Maximised at the close: the next start shows the window maximised, and
// restoring it gives the size it had before maximising, on the screen. A
// size stored larger than the screen (as a maximised window's was) starts
// inside the work area.
TEST_F(FrameStart, ARestartAfterMaximisingComesBackMaximisedAndRestoresTheEarlierSize) {
  RECT work{};
  ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  const auto onScreen = [&](const CRect& rc) {
    return rc.left >= work.left && rc.top >= work.top && rc.right <= work.right && rc.bottom <= work.bottom;
  };
  Start();
  Frame().SetWindowPos(nullptr, work.left + 30, work.top + 20, 900, 600, SWP_NOZORDER | SWP_NOACTIVATE);
  Idle();
  Frame().ShowWindow(SW_MAXIMIZE);
  Idle();
  CRect rcMaximized;
  Frame().GetWindowRect(&rcMaximized);
  Close();
  EXPECT_EQ(StoredInt(u"width", u"m_windowWidth"), 900);
  EXPECT_EQ(StoredInt(u"height", u"m_windowHeight"), 600);

  Start();
  EXPECT_TRUE(Frame().IsZoomed());
  CRect rc;
  Frame().GetWindowRect(&rc);
  EXPECT_EQ(rc, rcMaximized);
  Frame().ShowWindow(SW_RESTORE);
  Idle();
  Frame().GetWindowRect(&rc);
  EXPECT_EQ(rc.Size(), CSize(900, 600));
  EXPECT_TRUE(onScreen(rc)) << rc.left << "," << rc.top << " " << rc.Width() << "x" << rc.Height();
  // Restored at the close: the next start is not maximised.
  Close();
  Start();
  EXPECT_FALSE(Frame().IsZoomed());
  Close();

  {
    CTKRegistryManager registry(HKEY_CURRENT_USER);
    registry.WriteProfileInt(u"width", u"m_windowWidth", work.right - work.left + 8);
    registry.WriteProfileInt(u"height", u"m_windowHeight", work.bottom - work.top + 8);
  }
  Start();
  Frame().GetWindowRect(&rc);
  EXPECT_FALSE(Frame().IsZoomed());
  EXPECT_LE(rc.Width(), work.right - work.left);
  EXPECT_LE(rc.Height(), work.bottom - work.top);
}

// A stored part that is refused (the panes' arrangement, the ribbon) is
// kept aside beside the settings file, named once in the status bar, and
// stays stored as it was until the user changes what the program showed.
TEST_F(FrameStart, ARefusedStoreIsKeptAsideToldAndLeftUntilTheUserChangesIt) {
  struct Damage {
    const char* what;
    const char16_t* section;
    const char16_t* entry;
    int value;
    const char* told;  // what the status bar names
    const char* tag;   // the copy's name
    std::function<void()> change;  // the user's change of that part
  };
  const Damage damages[] = {
      {"a layout of one node", u"DockingPaneLayouts\\NormalLayout\\Summary", u"Panes", 1, "the panes' arrangement",
       ".refused-panes-", [this] { ClickPin(); }},
      {"a customisable ribbon without its system button", u"CommandBars\\Ribbon", u"Customizable", 1, "the ribbon",
       ".refused-ribbon-", [this] { Frame().GetRibbonBar()->SetQuickAccessBelow(TRUE); }},
  };
  auto copies = [this](const char* tag) { return static_cast<int>(Copies(tag).size()); };
  auto idleText = [this] { return IdleText(); };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    // The user's own arrangement (a case before may have left it so).
    Start();
    if (Arrangement() != "strip") ClickPin();
    ASSERT_EQ(Arrangement(), "strip");
    Close();
    {
      CTKRegistryManager registry(HKEY_CURRENT_USER);
      ASSERT_TRUE(registry.WriteProfileInt(d.section, d.entry, d.value));
    }
    const int nCopies = copies(d.tag);
    Start();
    EXPECT_NE(idleText().find(d.told), std::string::npos) << idleText();
    EXPECT_EQ(copies(d.tag), nCopies + 1);
    EXPECT_TRUE(m_boxes.Shown().empty()) << "the status bar tells, no box";
    // Closed untouched: the refused store stays as it was.
    Close();
    EXPECT_EQ(StoredInt(d.section, d.entry), d.value);
    // The user changes the arrangement the program showed: that is stored.
    Start();
    d.change();
    Close();
    Start();
    EXPECT_EQ(idleText().find("Damaged"), std::string::npos) << idleText();
    Close();
  }
}

// A part refused at every start with the same stored content is kept aside
// once and told once: later starts find its copy and say nothing, and the
// store stays as it was. The copy spells the values as the settings file
// does, whatever their size. A quick-access entry of a class the program
// does not make is refused so too, its neighbours kept.
TEST_F(FrameStart, APartRefusedAtEveryStartIsKeptAsideAndToldOnce) {
  constexpr const char16_t* kContainer = u"DockingPaneLayouts\\NormalLayout\\Pane-4";
  constexpr const char16_t* kWorkPane = u"DockingPaneLayouts\\NormalLayout\\Pane-1";
  constexpr const char16_t* kQuickAccess = u"CommandBars\\Ribbon\\QuickAccessControls\\Control0";
  const CString longTitle(u'x', 2000000);
  struct Damage {
    const char* what;
    std::function<void()> damage;   // after a start and close that stored the part
    const char* told;               // what the status bar names
    const char* tag;                // the copy's name
    const char* kept;               // a line the copy holds
    std::function<void()> check;    // what the program shows at each start
  };
  const Damage damages[] = {
      {"a container selecting pane 99",
       [] {
         CTKRegistryManager registry(HKEY_CURRENT_USER);
         ASSERT_EQ(registry.GetProfileInt(kContainer, u"Type", -1), 1);
         ASSERT_TRUE(registry.WriteProfileInt(kContainer, u"Selected", 99));
       },
       "the panes' arrangement", ".refused-panes-", "\"Selected\"=dword:00000063", [] {}},
      {"a pane's title of two million characters",
       [&longTitle] {
         CTKRegistryManager registry(HKEY_CURRENT_USER);
         ASSERT_TRUE(registry.WriteProfileString(kWorkPane, u"Title", longTitle));
       },
       "the panes' arrangement", ".refused-panes-", "\"Title\"=sz:\"xxxxxxxxxxxxxxxx", [] {}},
      {"a quick-access entry of an unknown class",
       [] {
         CTKRegistryManager registry(HKEY_CURRENT_USER);
         ASSERT_EQ(registry.GetProfileString(kQuickAccess, u"Class"), CString(u"CTKControlButton"));
         ASSERT_TRUE(registry.WriteProfileString(kQuickAccess, u"Class", u"CTKNoSuchControl"));
       },
       "the ribbon", ".refused-ribbon-", "\"Class\"=sz:\"CTKNoSuchControl\"",
       [this] {
         // Its neighbour is kept.
         CTKRibbonQuickAccessControls* pQuick = Ribbon()->GetQuickAccessControls();
         ASSERT_EQ(pQuick->GetCount(), 1);
         EXPECT_EQ(pQuick->GetAt(0)->GetID(), ID_TASK_SAVE);
       }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    // The program's own store of the part: two controls on the quick access
    // toolbar, the panes as the first start has them.
    Start();
    CTKRibbonQuickAccessControls* pQuick = Ribbon()->GetQuickAccessControls();
    pQuick->RemoveAll();
    pQuick->AddByType(TKControlType::Button, ID_OPEN_COUNT);
    pQuick->AddByType(TKControlType::Button, ID_TASK_SAVE);
    Close();
    d.damage();
    if (HasFatalFailure()) return;
    pv::FlushRegistry();
    for (const std::string& copy : Copies(".refused-")) std::filesystem::remove(copy);
    std::string stored;
    ASSERT_TRUE(pv::sys::ReadWholeFile(pv::RegistryFilePath(), &stored));
    for (int start = 1; start <= 3; ++start) {
      SCOPED_TRACE(start);
      Start();
      d.check();
      if (start == 1) EXPECT_NE(IdleText().find(d.told), std::string::npos) << IdleText();
      else EXPECT_EQ(IdleText().find("Damaged"), std::string::npos) << IdleText();
      EXPECT_TRUE(m_boxes.Shown().empty()) << "the status bar tells, no box";
      Close();
      pv::FlushRegistry();
      const std::vector<std::string> kept = Copies(".refused-");
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_NE(kept[0].find(d.tag), std::string::npos) << kept[0];
      std::string copy;
      ASSERT_TRUE(pv::sys::ReadWholeFile(kept[0], &copy));
      EXPECT_NE(copy.find(d.kept), std::string::npos);
      // As the settings file spells it, not four times larger.
      EXPECT_LT(copy.size(), stored.size());
      std::string now;
      ASSERT_TRUE(pv::sys::ReadWholeFile(pv::RegistryFilePath(), &now));
      EXPECT_NE(now.find(d.kept), std::string::npos) << "the refused part stays stored";
    }
    // The next case starts from the program's own arrangement and toolbar.
    HKEY hApp = AfxGetApp()->GetAppRegistryKey();
    ASSERT_EQ(::RegDeleteTreeW(hApp, u"DockingPaneLayouts"), ERROR_SUCCESS);
    ::RegCloseKey(hApp);
  }
}

// A store that leaves a tree's pane closed or out shows it all the same,
// docked or floating, whatever holders it names: the trees are never
// closed, and no command opens them. What the next close stores lists the
// pane in a container again.
TEST_F(FrameStart, BothTreesShowWhateverTheStoreSaysOfTheirPanes) {
  // The panes are stored first: the work tree's is number 1, the date
  // tree's number 2.
  constexpr int kWork = 1, kDate = 2;
  struct Damage {
    const char* what;
    bool bFloated;              // both trees floated in their one container first
    std::vector<const char16_t*> cleared;  // the date pane's holders the store loses
  };
  const Damage damages[] = {
      {"docked, the date tree out of its container", false, {}},
      {"docked, out, no last holder", false, {u"LastHolder"}},
      {"floating, out, no last holder", true, {u"LastHolder"}},
      {"floating, out, no last or docking holder", true, {u"LastHolder", u"DockingHolder"}},
      {"floating, out, no holder at all", true, {u"LastHolder", u"DockingHolder", u"FloatingHolder"}},
  };
  const CString layout = u"DockingPaneLayouts\\NormalLayout";
  auto node = [&layout](int n) {
    CString name;
    name.Format(u"%s\\Pane-%d", static_cast<LPCTSTR>(layout), n);
    return name;
  };
  // The stored container that lists the date pane, 0 for none.
  auto dateContainer = [&] {
    CTKRegistryManager registry(HKEY_CURRENT_USER);
    const int nodes = registry.GetProfileInt(layout + u"\\Summary", u"Panes", 0);
    for (int n = 1; n <= nodes; ++n) {
      if (registry.GetProfileInt(node(n), u"Type", -1) != 1) continue;
      const int panes = registry.GetProfileInt(node(n), u"Panes", 0);
      for (int i = 1; i <= panes; ++i) {
        CString entry;
        entry.Format(u"Pane-%d", i);
        if (registry.GetProfileInt(node(n), entry, 0) == kDate) return n;
      }
    }
    return 0;
  };
  auto shown = [this](int nId) {
    CTKDockingPane* pPane = Pane(nId);
    if (!pPane || Frame().PaneManager().IsPaneClosed(pPane)) return false;
    CTKDockingPaneTabbedContainer* pContainer = pPane->GetParentTabbedContainer();
    return pContainer && pContainer->GetSafeHwnd() && ::IsWindowVisible(pContainer->GetSafeHwnd());
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    // The user's arrangement: the first start's, or both trees floated.
    Start();
    if (d.bFloated) {
      CTKDockingPaneTabbedContainer* pContainer = Pane(IDP_WORKVIEW_PANE)->GetParentTabbedContainer();
      ASSERT_NE(pContainer, nullptr);
      CRect rc;
      ::GetWindowRect(pContainer->GetSafeHwnd(), &rc);
      pv::test::DoubleClick(rc.left + 40, rc.top + 6);
      Idle();
      ASSERT_TRUE(Pane(IDP_WORKVIEW_PANE)->IsFloating());
      ASSERT_EQ(Pane(IDP_DATEVIEW_PANE)->GetParentTabbedContainer(), Pane(IDP_WORKVIEW_PANE)->GetParentTabbedContainer());
    }
    Close();
    const int container = dateContainer();
    {
      CTKRegistryManager registry(HKEY_CURRENT_USER);
      ASSERT_EQ(registry.GetProfileInt(node(kDate), u"ID", 0), IDP_DATEVIEW_PANE);
      ASSERT_NE(container, 0);
      ASSERT_EQ(registry.GetProfileInt(node(container), u"Panes", 0), 2);
      ASSERT_EQ(registry.GetProfileInt(node(kDate), u"FloatingHolder", 0) != 0, d.bFloated);
      // The container lists the work tree only: the date tree is out.
      ASSERT_TRUE(registry.WriteProfileInt(node(container), u"Panes", 1));
      ASSERT_TRUE(registry.WriteProfileInt(node(container), u"Pane-1", kWork));
      ASSERT_TRUE(registry.WriteProfileInt(node(container), u"Selected", kWork));
    }
    for (const char16_t* holder : d.cleared) {
      HKEY hKey = AfxGetApp()->GetSectionKey(node(kDate));
      ASSERT_NE(hKey, nullptr);
      ASSERT_EQ(::RegDeleteValueW(hKey, holder), ERROR_SUCCESS) << Narrow(holder) << " was stored";
      ::RegCloseKey(hKey);
    }
    Start();
    EXPECT_TRUE(shown(IDP_WORKVIEW_PANE));
    EXPECT_TRUE(shown(IDP_DATEVIEW_PANE));
    EXPECT_EQ(Pane(IDP_WORKVIEW_PANE)->IsFloating(), d.bFloated);
#ifndef NDEBUG
    EXPECT_EQ(Frame().PaneManager().GetCurrentLayout()->CheckInvariants(), "");
#endif
    Close();
    EXPECT_NE(dateContainer(), 0) << "stored shown";
    // The next case starts from the first start's arrangement.
    HKEY hApp = AfxGetApp()->GetAppRegistryKey();
    ASSERT_EQ(::RegDeleteTreeW(hApp, u"DockingPaneLayouts"), ERROR_SUCCESS);
    ::RegCloseKey(hApp);
  }
}

TEST_F(FrameStart, TheRibbonsTipNamesTheCommandAndItsShortcutAfterAShortRest) {
  Start();
  CTKRibbonBar* pRibbon = Frame().GetRibbonBar();
  CTKControl* pButton = pRibbon->GetControls()->FindControl(TKControlType::Button, ID_NEW_COMPLETED, TRUE, TRUE);
  ASSERT_NE(pButton, nullptr);
  CTKToolTipContext* pTips = pRibbon->GetToolTipContext();
  ASSERT_NE(pTips, nullptr);
  auto tip = [&] { return dynamic_cast<CTKToolTipContextToolTip*>(pTips->GetToolTip()); };
  auto shown = [&] { return tip() && tip()->GetSafeHwnd() && tip()->IsWindowVisible(); };
  // The pointer comes to rest on the button.
  const CPoint centre = pButton->GetRect().CenterPoint();
  const POINT pt = pv::test::ClientPoint(pRibbon->GetSafeHwnd(), centre.x, centre.y);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::MouseMove(pt.x, pt.y + 1);
  pv::test::PumpUntilIdle();
  pv::test::AdvanceAndPump(700);
  EXPECT_FALSE(shown()) << "not yet";
  pv::test::AdvanceAndPump(300);
  ASSERT_TRUE(shown());
  // The command's name with its shortcut as the title, its description below.
  const std::string title = Narrow(tip()->GetTitle());
  EXPECT_NE(title.find("(Ctrl+D)"), std::string::npos) << title;
  EXPECT_EQ(Narrow(tip()->GetCurrentItem().strText), "Record a completed task of the current work");
  // Beside the pointer, narrow, in the look's own window.
  CRect rc;
  tip()->GetWindowRect(&rc);
  EXPECT_LE(rc.Width(), CMainFrame::kBarsTipMaxWidth + 40);
  EXPECT_LT(std::abs(rc.left - pt.x), 200);
  EXPECT_EQ(pTips->GetStyle(), TKToolTipStyle::Theme);
  // Away from the bars, the tip goes.
  pv::test::MouseMove(600, 600);
  pv::test::PumpUntilIdle();
  pv::test::AdvanceAndPump(100);
  EXPECT_FALSE(shown());
}

}  // namespace frame_start_test
