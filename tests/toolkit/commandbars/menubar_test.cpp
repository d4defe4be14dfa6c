// The menu bar on a real MDI frame: it takes the frame's menu and gives it
// back, shows each document type's menu while that type's child is active
// (customised apart when the bars may be customised), puts a maximised
// child's buttons and system menu on the bar, and opens on Alt alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/framework/afxframe.h"
#include "platform/system/msgbox.h"
#include "platform/window/test_input.h"
#include "tests/toolkit/commandbars/cbtest_support.h"
#include "tests/toolkit/commandbars/frameloop_support.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/mdiframewnd.h"
#include "toolkit/commandbars/menubar.h"
#include "toolkit/common/mousemanager.h"

namespace cbtest {
namespace {

// fixtures/menubar.pvrc
constexpr UINT kFrameMenu = 7400;
constexpr UINT kTypeAMenu = 7401;
constexpr UINT kTypeBMenu = 7402;

constexpr COLORREF kMenuBarColour = RGB(236, 233, 216);

// The fixed sizes, with the bar's background in one colour and each
// control's caption in black, so that pixels show what the bar drew.
class CaptionLook : public SolidBackgroundLook {
 public:
  CaptionLook() : SolidBackgroundLook(kMenuBarColour) {}
  CSize DrawControl(CDC* pDC, CTKControl* pControl, BOOL bDraw) override {
    if (!bDraw) return TestPaintManager::DrawControl(pDC, pControl, FALSE);
    CRect rc = pControl->GetRect();
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->DrawText(StripMnemonics(pControl->GetCaption()), &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    return CSize(0, 0);
  }
};

// A document window that notes the system commands it is given.
class RecordingChild : public CMDIChildWnd {
  DECLARE_DYNCREATE(RecordingChild)

 public:
  std::vector<UINT> m_sysCommands;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SYSCOMMAND) m_sysCommands.push_back(static_cast<UINT>(wParam & 0xFFF0));
    return CMDIChildWnd::WindowProc(message, wParam, lParam);
  }
};
IMPLEMENT_DYNCREATE(RecordingChild, CMDIChildWnd)

// The program's frame: command bars, then the menu bar from its menu.
class MenuBarFrame : public CTKMDIFrameWnd {
 public:
  struct Options {
    bool bCustomizable = false;  // routes Customize, so the bars may be customised
    bool bLoadMenuBar = true;    // else a menu bar loaded from no resource
  };
  explicit MenuBarFrame(Options options) : m_options(options) {}
  ~MenuBarFrame() override {
    if (GetSafeHwnd()) DestroyWindow();
  }
  void PostNcDestroy() override {}  // the test owns the object

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
    if (nID == TK_ID_CUSTOMIZE && nCode == CN_COMMAND && pHandlerInfo && m_options.bCustomizable) return TRUE;
    return CTKMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }
  int Count(UINT nMessage, WPARAM wParamMasked) const {
    int n = 0;
    for (const auto& m : m_messages) n += m.first == nMessage && m.second == wParamMasked;
    return n;
  }

  Options m_options;
  CTKMenuBar* m_pMenuBar = nullptr;
  HMENU m_hMenuAtDestroy = nullptr;
  std::vector<std::pair<UINT, WPARAM>> m_messages;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CTKMDIFrameWnd::OnCreate(lpCreateStruct) == -1 || !InitCommandBars()) return -1;
    GetCommandBars()->SetPaintManager(new CaptionLook());
    if (m_options.bLoadMenuBar) {
      m_pMenuBar = GetCommandBars()->SetMenu(u"Menu Bar", kFrameMenu);
    } else {
      m_pMenuBar =
          static_cast<CTKMenuBar*>(GetCommandBars()->Add(u"Menu Bar", TKBarPosition::Top, RUNTIME_CLASS(CTKMenuBar)));
      if (m_pMenuBar && m_pMenuBar->LoadMenuBar(0))
        m_pMenuBar->GetControls()->AddByType(TKControlType::Button, 7490)->SetCaption(u"Only");
    }
    return m_pMenuBar ? 0 : -1;
  }
  void OnDestroy() {
    m_hMenuAtDestroy = ::GetMenu(m_hWnd);
    CTKMDIFrameWnd::OnDestroy();
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SYSCOMMAND) m_messages.emplace_back(message, wParam & 0xFFF0);
    return CTKMDIFrameWnd::WindowProc(message, wParam, lParam);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MenuBarFrame, CTKMDIFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

class MenuBarTest : public CommandBarsFixture {
 protected:
  MenuBarTest() {
    pv::test::SetScreen(1280, 800, 40);
    GetMouseManager()->SetHook(FALSE);
    GetMouseManager()->SetHook(TRUE);
  }
  ~MenuBarTest() override {
    CTKCommandBars::ClosePopups();
    m_pFrame.reset();
    pv::test::PumpUntilIdle();
    for (auto& [id, hMenu] : m_typeMenus) ::DestroyMenu(hMenu);
  }

  MenuBarFrame& OpenFrame(MenuBarFrame::Options options = {}) {
    CTKCommandBars::ClosePopups();
    m_pFrame.reset();
    m_pFrame = std::make_unique<MenuBarFrame>(options);
    EXPECT_TRUE(m_pFrame->LoadFrame(kFrameMenu, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    m_pFrame->SetForegroundWindow();
    m_pFrame->SetFocus();
    Settle();
    return *m_pFrame;
  }
  // The program idles, as its loop does when the queue runs dry: posted
  // refreshes run, the frame and its bars update (a bar's change asks for
  // the frame's layout at the next round).
  void Settle() {
    pv::test::PumpUntilIdle();
    for (int round = 0; round < 2 && m_pFrame && m_pFrame->GetSafeHwnd(); ++round) {
      ::SendMessage(m_pFrame->GetSafeHwnd(), WM_IDLEUPDATECMDUI, TRUE, 0);
      m_pFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
      pv::test::PumpUntilIdle();
    }
  }
  // A document window of the type, showing that type's menu, made active.
  RecordingChild* OpenChild(UINT nType) {
    HMENU& hMenu = m_typeMenus[nType];
    if (!hMenu) hMenu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(nType));
    EXPECT_TRUE(m_pFrame->CreateNewChild(RUNTIME_CLASS(RecordingChild), nType, hMenu, nullptr));
    Settle();
    return dynamic_cast<RecordingChild*>(m_pFrame->MDIGetActive());
  }
  CTKMenuBar* Bar() const { return m_pFrame->m_pMenuBar; }
  // The captions of the bar's controls in order, mnemonics left out.
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (int i = 0; i < Bar()->GetControlCount(); ++i)
      captions.push_back(Narrow(CTKBarPaintManager::StripMnemonics(Bar()->GetControl(i)->GetCaption())));
    return captions;
  }
  // The ids of the maximised child's controls on the bar, in order.
  std::vector<int> ChildControlIds() const {
    std::vector<int> ids;
    for (int i = 0; i < Bar()->GetControlCount(); ++i) {
      const int nId = Bar()->GetControl(i)->GetID();
      if (nId >= static_cast<int>(TK_ID_MENUBAR_CLOSE) && nId <= static_cast<int>(TK_ID_MENUBAR_SYSMENU))
        ids.push_back(nId);
    }
    return ids;
  }
  static POINT ScreenCentre(CTKCommandBar* pBar, CTKControl* pControl) {
    POINT pt = pControl->GetRect().CenterPoint();
    ::ClientToScreen(pBar->GetSafeHwnd(), &pt);
    return pt;
  }

  pv::FakeClockScope m_clock;
  std::unique_ptr<MenuBarFrame> m_pFrame;
  std::map<UINT, HMENU> m_typeMenus;
};

TEST_F(MenuBarTest, TheBarTakesTheFramesMenuAndPaintsEachItem) {
  MenuBarFrame& frame = OpenFrame();
  ASSERT_NE(Bar(), nullptr);
  EXPECT_EQ(frame.GetCommandBars()->GetMenuBar(), Bar());
  EXPECT_EQ(::GetMenu(frame.GetSafeHwnd()), nullptr) << "the frame has no menu of its own any more";
  EXPECT_NE(Bar()->GetFrameMenu(), nullptr);
  EXPECT_EQ(Bar()->GetPosition(), TKBarPosition::Top);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"File", "Window", "Help"}));

  // The window manager paints the bar: each item's caption shows in its
  // rectangle, the bar's background in its border.
  const HWND hwndBar = Bar()->GetSafeHwnd();
  ASSERT_TRUE(Bar()->IsVisibleOnScreen());
  ::InvalidateRect(hwndBar, nullptr, FALSE);
  pv::test::PumpUntilIdle();
  for (int i = 0; i < Bar()->GetControlCount(); ++i) {
    const CRect rc = Bar()->GetControl(i)->GetRect();
    SCOPED_TRACE(Captions()[static_cast<size_t>(i)]);
    EXPECT_FALSE(rc.IsRectEmpty());
    EXPECT_TRUE(HasInk(hwndBar, rc));
  }
  EXPECT_EQ(pv::test::WindowPixel(hwndBar, 0, 0), kMenuBarColour);
}

// A second SetMenu replaces the menu bar; one whose menu does not load
// changes nothing.
TEST_F(MenuBarTest, SetMenuKeepsOneMenuBarAndAMissingMenuChangesNothing) {
  MenuBarFrame& frame = OpenFrame();
  CTKCommandBars* pCommandBars = frame.GetCommandBars();
  const int nBars = pCommandBars->GetCount();
  EXPECT_EQ(pCommandBars->SetMenu(u"Other", 7499), nullptr);
  EXPECT_EQ(pCommandBars->GetMenuBar(), Bar());
  EXPECT_EQ(pCommandBars->GetCount(), nBars);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"File", "Window", "Help"}));

  const HMENU hFrameMenu = Bar()->GetFrameMenu();
  CTKMenuBar* pNew = pCommandBars->SetMenu(u"Menu Bar", kTypeBMenu);
  ASSERT_NE(pNew, nullptr);
  frame.m_pMenuBar = pNew;
  Settle();
  EXPECT_EQ(pCommandBars->GetMenuBar(), pNew);
  EXPECT_EQ(pCommandBars->GetCount(), nBars);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"File", "Chart", "Window"}));
  EXPECT_EQ(pNew->GetFrameMenu(), hFrameMenu) << "the first bar gave the frame's menu back to the new one";
  EXPECT_EQ(::GetMenu(frame.GetSafeHwnd()), nullptr);
}

TEST_F(MenuBarTest, AMaximisedChildPutsTheButtonsItsStylesAndTheBarAllowOnTheBar) {
  constexpr int kMin = TK_ID_MENUBAR_MINIMIZE, kRestore = TK_ID_MENUBAR_RESTORE, kClose = TK_ID_MENUBAR_CLOSE,
                kSys = TK_ID_MENUBAR_SYSMENU;
  struct Case {
    const char* what;
    DWORD dwStyleRemoved;  // taken from the child's styles
    DWORD dwBarFlags;      // added to the bar's flags
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"every box", 0, 0, {kMin, kRestore, kClose}},
      {"no minimise box", WS_MINIMIZEBOX, 0, {kRestore, kClose}},
      {"no maximise box", WS_MAXIMIZEBOX, 0, {kMin, kClose}},
      {"no system menu", WS_SYSMENU, 0, {}},
      {"bar flag 0x100", 0, CTKMenuBar::kFlagHideMinimizeBox, {kRestore, kClose}},
      {"bar flag 0x200", 0, CTKMenuBar::kFlagHideMaximizeBox, {kMin, kClose}},
      {"bar flag 0x1000", 0, CTKMenuBar::kFlagHideClose, {kMin, kRestore}},
      {"bar flag 0x2000", 0, CTKMenuBar::kFlagAddMDISysPopup, {kSys, kMin, kRestore, kClose}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuBarFrame& frame = OpenFrame();
    Bar()->ModifyFlags(c.dwBarFlags, 0);
    RecordingChild* pChild = OpenChild(kTypeAMenu);
    ASSERT_NE(pChild, nullptr);
    EXPECT_EQ(ChildControlIds(), std::vector<int>{}) << "not maximised";
    pChild->ModifyStyle(c.dwStyleRemoved, 0);
    frame.MDIMaximize(pChild);
    Settle();
    ASSERT_TRUE(pChild->IsZoomed());
    EXPECT_EQ(ChildControlIds(), c.expected);

    // The system-menu popup comes first; the buttons sit at the right end,
    // past the menu's items, each showing its glyph.
    const HWND hwndBar = Bar()->GetSafeHwnd();
    ::InvalidateRect(hwndBar, nullptr, FALSE);
    pv::test::PumpUntilIdle();
    int nRightOfItems = 0;
    for (int i = 0; i < Bar()->GetControlCount(); ++i) {
      CTKControl* pControl = Bar()->GetControl(i);
      if (pControl->GetID() == kSys) {
        EXPECT_EQ(i, 0);
      } else if (std::find(c.expected.begin(), c.expected.end(), pControl->GetID()) == c.expected.end()) {
        nRightOfItems = std::max(nRightOfItems, static_cast<int>(pControl->GetRect().right));
      }
    }
    for (int i = 0; i < Bar()->GetControlCount(); ++i) {
      CTKControl* pControl = Bar()->GetControl(i);
      if (pControl->GetID() == kSys ||
          std::find(c.expected.begin(), c.expected.end(), pControl->GetID()) == c.expected.end())
        continue;
      SCOPED_TRACE(pControl->GetID());
      EXPECT_TRUE(pControl->IsVisible());
      EXPECT_GE(pControl->GetRect().left, nRightOfItems);
      EXPECT_TRUE(HasInk(hwndBar, pControl->GetRect()));
    }

    // Restored, the child has no buttons on the bar.
    frame.MDIRestore(pChild);
    Settle();
    EXPECT_FALSE(pChild->IsZoomed());
    EXPECT_EQ(ChildControlIds(), std::vector<int>{});
  }
}

TEST_F(MenuBarTest, TheButtonsAndTheSystemMenuHandTheirCommandToTheChild) {
  struct Case {
    const char* what;
    int nControl;   // clicked on the bar
    UINT nSysItem;  // then clicked in its popup (0: none)
    UINT nCommand;  // what the child is given
    bool bZoomedAfter;
  };
  const Case cases[] = {
      {"Restore on the system menu", TK_ID_MENUBAR_SYSMENU, SC_RESTORE, SC_RESTORE, false},
      {"the restore button", TK_ID_MENUBAR_RESTORE, 0, SC_RESTORE, false},
      {"the minimise button", TK_ID_MENUBAR_MINIMIZE, 0, SC_MINIMIZE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuBarFrame& frame = OpenFrame();
    Bar()->ModifyFlags(CTKMenuBar::kFlagAddMDISysPopup, 0);
    RecordingChild* pChild = OpenChild(kTypeAMenu);
    ASSERT_NE(pChild, nullptr);
    frame.MDIMaximize(pChild);
    Settle();
    pChild->m_sysCommands.clear();
    CTKControl* pControl = Bar()->GetControls()->FindControl(c.nControl);
    ASSERT_NE(pControl, nullptr);
    const POINT pt = ScreenCentre(Bar(), pControl);
    pv::test::Click(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    if (c.nSysItem) {
      ASSERT_TRUE(pControl->GetPopuped());
      CTKCommandBar* pPopup = pControl->GetCommandBar();
      ASSERT_NE(pPopup, nullptr);
      // The child's system menu, as a maximised child offers it, with the
      // commands' descriptions.
      CTKControl* pMove = pPopup->GetControls()->FindControl(SC_MOVE);
      ASSERT_NE(pMove, nullptr);
      EXPECT_FALSE(pMove->GetEnabled()) << "a maximised window does not move";
      CTKControl* pItem = pPopup->GetControls()->FindControl(static_cast<int>(c.nSysItem));
      ASSERT_NE(pItem, nullptr);
      EXPECT_TRUE(pItem->GetEnabled());
      EXPECT_EQ(Narrow(pItem->GetDescription()), "Bring the window back to its normal size");
      CTKControl* pClose = pPopup->GetControls()->FindControl(SC_CLOSE);
      ASSERT_NE(pClose, nullptr);
      EXPECT_EQ(Narrow(pClose->GetCaption()), "&Close");
      EXPECT_EQ(Narrow(pClose->GetShortcutText()), "Ctrl+F4");
      EXPECT_TRUE(pClose->GetDefaultItem());
      EXPECT_TRUE(pClose->GetBeginGroup()) << "after the separator";
      const POINT ptItem = ScreenCentre(pPopup, pItem);
      pv::test::Click(ptItem.x, ptItem.y);
      pv::test::PumpUntilIdle();
    }
    Settle();
    EXPECT_EQ(pChild->m_sysCommands, std::vector<UINT>{c.nCommand});
    EXPECT_EQ(pChild->IsZoomed() != FALSE, c.bZoomedAfter);
    EXPECT_EQ(ChildControlIds(), std::vector<int>{}) << "no child is maximised now";
  }
}

TEST_F(MenuBarTest, EachDocumentTypeShowsItsOwnMenuCustomisedApart) {
  struct Case {
    const char* what;
    bool bCustomizable;
    std::vector<std::string> typeAAgain;  // type A's menu when its child is active again
  };
  const Case cases[] = {
      {"bars may be customised", true, {"File", "Edit", "Window"}},
      {"bars may not be customised", false, {"File", "Edit", "View", "Window"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuBarFrame& frame = OpenFrame({c.bCustomizable, true});
    EXPECT_EQ(frame.GetCommandBars()->IsCustomizable(), c.bCustomizable ? TRUE : FALSE);
    const std::vector<std::string> frameMenu{"File", "Window", "Help"};
    EXPECT_EQ(Captions(), frameMenu);

    RecordingChild* pChildA = OpenChild(kTypeAMenu);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"File", "Edit", "View", "Window"}));
    EXPECT_EQ(Bar()->GetCurrentMenuId(), kTypeAMenu);
    // The user takes View off type A's menu.
    ASSERT_EQ(Captions()[2], "View");
    Bar()->GetControls()->Remove(Bar()->GetControl(2));

    RecordingChild* pChildB = OpenChild(kTypeBMenu);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"File", "Chart", "Window"}));
    // ... and renames type B's Chart.
    Bar()->GetControl(1)->SetCaption(u"&Graphs");

    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      frame.MDIActivate(pChildA);
      Settle();
      EXPECT_EQ(Captions(), c.typeAAgain);
      frame.MDIActivate(pChildB);
      Settle();
      EXPECT_EQ(Captions(), (std::vector<std::string>{"File", c.bCustomizable ? "Graphs" : "Chart", "Window"}));
    }
    EXPECT_EQ(::GetMenu(frame.GetSafeHwnd()), nullptr);

    // With no document window left the frame's own menu shows again.
    pChildA->MDIDestroy();
    pChildB->MDIDestroy();
    Settle();
    EXPECT_EQ(frame.MDIGetActive(), nullptr);
    EXPECT_EQ(Captions(), frameMenu);
    EXPECT_EQ(Bar()->GetCurrentMenuId(), kFrameMenu);
    EXPECT_EQ(::GetMenu(frame.GetSafeHwnd()), nullptr);
  }
}

// Before a save the bar shows its default menu and tells which menus the
// user changed; afterwards the active form's menu comes back as it was.
TEST_F(MenuBarTest, ASaveCheckLooksAtEveryTypesMenuAndPutsTheActiveOneBack) {
  OpenFrame({true, true});
  OpenChild(kTypeBMenu);
  OpenChild(kTypeAMenu);
  ASSERT_EQ(Captions()[2], "View");
  Bar()->GetControls()->Remove(Bar()->GetControl(2));
  const std::vector<std::string> customisedA{"File", "Edit", "Window"};
  ASSERT_EQ(Captions(), customisedA);

  EXPECT_TRUE(Bar()->IsChanged());
  EXPECT_EQ(Bar()->GetCurrentMenuId(), kFrameMenu);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"File", "Window", "Help"}));
  CTKMenuBarMDIMenuInfo* pInfoA = Bar()->GetMDIMenus()->Lookup(kTypeAMenu);
  CTKMenuBarMDIMenuInfo* pInfoB = Bar()->GetMDIMenus()->Lookup(kTypeBMenu);
  ASSERT_TRUE(pInfoA && pInfoB);
  EXPECT_TRUE(pInfoA->m_bChanged);
  EXPECT_FALSE(pInfoB->m_bChanged);

  Bar()->RestoreAfterSave();
  Settle();
  EXPECT_EQ(Bar()->GetCurrentMenuId(), kTypeAMenu);
  EXPECT_EQ(Captions(), customisedA);
}

// Reset loads the shown menu again; asked first, Cancel keeps the bar.
TEST_F(MenuBarTest, ResetLoadsTheMenuAgainUnlessTheUserCancels) {
  struct Case {
    const char* what;
    BOOL bAsk;
    int nAnswer;  // the question's answer
    bool bReset;
  };
  const Case cases[] = {
      {"without asking", FALSE, 0, true}, {"asked, OK", TRUE, IDOK, true}, {"asked, Cancel", TRUE, IDCANCEL, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenFrame();
    Bar()->SetTitle(u"Menu Bar");
    Bar()->GetControls()->Remove(Bar()->GetControl(1));
    ASSERT_EQ(Captions(), (std::vector<std::string>{"File", "Help"}));
    pv::MessageBoxRecorder boxes;
    if (c.bAsk) boxes.Answer(c.nAnswer);
    Bar()->Reset(c.bAsk);
    Settle();
    ASSERT_EQ(boxes.Shown().size(), c.bAsk ? 1u : 0u);
    if (c.bAsk) {
      EXPECT_EQ(Narrow(CString(boxes.Last().text.c_str())),
                "Are you sure you want to reset the changes made to the 'Menu Bar' toolbar?");
      EXPECT_EQ(boxes.Last().Buttons(), static_cast<UINT>(MB_OKCANCEL));
      EXPECT_EQ(boxes.Last().Icon(), static_cast<UINT>(MB_ICONEXCLAMATION));
    }
    EXPECT_EQ(Captions(), c.bReset ? (std::vector<std::string>{"File", "Window", "Help"})
                                   : (std::vector<std::string>{"File", "Help"}));
  }
}

TEST_F(MenuBarTest, SetMenuMessagesAreConsumedAndTheFrameGetsItsMenuBack) {
  enum class End { BarRemoved, FrameDestroyed };
  for (End end : {End::BarRemoved, End::FrameDestroyed}) {
    SCOPED_TRACE(end == End::BarRemoved ? "bar removed" : "frame destroyed");
    MenuBarFrame& frame = OpenFrame();
    const HMENU hFrameMenu = Bar()->GetFrameMenu();
    ASSERT_NE(hFrameMenu, nullptr);
    const HMENU hOther = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(kTypeBMenu));
    // Shown or hidden, the bar keeps the frame without a menu.
    for (BOOL bVisible : {TRUE, FALSE}) {
      Bar()->SetVisible(bVisible);
      Settle();
      EXPECT_EQ(::SendMessage(frame.m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(hOther), 0), 0);
      EXPECT_EQ(::GetMenu(frame.GetSafeHwnd()), nullptr) << bVisible;
    }
    Bar()->SetVisible(TRUE);
    if (end == End::BarRemoved) {
      frame.GetCommandBars()->Remove(Bar());
      frame.m_pMenuBar = nullptr;
      EXPECT_EQ(::GetMenu(frame.GetSafeHwnd()), hFrameMenu);
    } else {
      frame.DestroyWindow();
      EXPECT_EQ(frame.m_hMenuAtDestroy, hFrameMenu);
    }
    ::DestroyMenu(hOther);
  }
}

// Floating and docking make the bar's window again; the frame stays without
// a menu of its own, and the bar still paints the frame's items.
TEST_F(MenuBarTest, FloatingAndDockingKeepTheFramesMenuOnTheBar) {
  MenuBarFrame& frame = OpenFrame();
  const HMENU hFrameMenu = Bar()->GetFrameMenu();
  ASSERT_NE(hFrameMenu, nullptr);
  for (TKBarPosition position :
       {TKBarPosition::Floating, TKBarPosition::Left, TKBarPosition::Floating, TKBarPosition::Top}) {
    SCOPED_TRACE(static_cast<int>(position));
    ASSERT_TRUE(Bar()->SetPosition(position));
    Settle();
    EXPECT_EQ(Bar()->GetPosition(), position);
    EXPECT_EQ(::GetMenu(frame.GetSafeHwnd()), nullptr);
    EXPECT_EQ(Bar()->GetFrameMenu(), hFrameMenu);
    EXPECT_TRUE(Bar()->IsVisibleOnScreen());
  }
  frame.GetCommandBars()->Remove(Bar());
  frame.m_pMenuBar = nullptr;
  EXPECT_EQ(::GetMenu(frame.GetSafeHwnd()), hFrameMenu) << "the bar gone, the frame has its menu again";
}

TEST_F(MenuBarTest, AltAloneActivatesTheBarUnlessShiftIsDownOrALoopRuns) {
  struct Case {
    const char* what;
    bool bShift;
    int nLock;  // the mouse manager's lock count meanwhile
    bool bActivates;
  };
  const Case cases[] = {
      {"Alt alone", false, 0, true},
      {"Shift held", true, 0, false},
      {"a drag loop runs", false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuBarFrame& frame = OpenFrame();
    OpenChild(kTypeAMenu);
    frame.SetFocus();
    PumpWithPreTranslation();
    frame.m_messages.clear();
    {
      std::vector<CTKMouseManager::CSuspendScope> suspensions;
      for (int i = 0; i < c.nLock; ++i) suspensions.push_back(GetMouseManager()->Suspend());
      if (c.bShift) pv::test::KeyDown(VK_SHIFT);
      pv::test::KeyPress(VK_MENU);
      if (c.bShift) pv::test::KeyUp(VK_SHIFT);
      PumpWithPreTranslation();
    }
    EXPECT_EQ(Bar()->IsTrackingMode() != FALSE, c.bActivates);
    if (c.bActivates) {
      EXPECT_EQ(Bar()->GetSelected(), 0);
    }
    // Taken by the bar, or passed on to the frame.
    EXPECT_EQ(frame.Count(WM_SYSCOMMAND, SC_KEYMENU), c.bActivates ? 0 : 1);
    Bar()->SetTrackingMode(TKTrackingMode::Off);
  }
}

TEST_F(MenuBarTest, ABarLoadedFromNoMenuNeverSwitches) {
  MenuBarFrame& frame = OpenFrame({false, false});
  ASSERT_NE(Bar(), nullptr);
  EXPECT_EQ(Bar()->GetCurrentMenuId(), 0u);
  EXPECT_EQ(::GetMenu(frame.GetSafeHwnd()), nullptr);
  OpenChild(kTypeAMenu);
  OpenChild(kTypeBMenu);
  EXPECT_EQ(Captions(), std::vector<std::string>{"Only"});
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(kTypeAMenu));
  Bar()->SwitchMDIMenu(kTypeAMenu, &menu);
  EXPECT_EQ(Captions(), std::vector<std::string>{"Only"});
  EXPECT_EQ(Bar()->GetCurrentMenuId(), 0u);
  EXPECT_EQ(::GetMenu(frame.GetSafeHwnd()), nullptr);
}

}  // namespace
}  // namespace cbtest
