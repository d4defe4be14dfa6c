// The command bars on their frame: the frame's messages they act on, print
// preview, right-to-left layout, the looks, customise mode, the menus of
// the bars and the overflow of a dock row.
#include <gtest/gtest.h>

#include <string>

#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/commandbars/popupbar_support.h"
#include "toolkit/commandbars/controlpopup.h"

namespace cbtest {
namespace {

// The fixture opens a popup for real and keeps hold of it, so that a test can send the frame a
// message and then ask the popup whether it was closed.
class FrameMessagesTest : public OwnerTest {
 protected:
  // A popup open at a point, tracked as the user sees it.
  CTKPopupBar* OpenPopup() {
    // Resetting the member lets go of the popup from an earlier call, so a loop over cases can
    // call this again and again.
    m_pPopup.reset(CTKPopupBar::CreatePopupBar(m_pCommandBars.get()));
    m_pPopup->GetControls()->AddByType(TKControlType::Button, 201)->SetCaption(u"Open");
    EXPECT_TRUE(m_pPopup->PopupAt(300, 200));
    pv::test::PumpUntilIdle();
    return m_pPopup.get();
  }
  // Held by the fixture so that the popup object outlives its window: tests call IsTrackingMode
  // and GetSafeHwnd on it after it has closed.
  PopupPtr m_pPopup;
};

// The system command rows show that the command and the mode both matter. A screen saver closes
// the popup except in customise mode, the menu key leaves it open, and so does a value with
// nothing in its low word, such as 0x10000.
TEST_F(FrameMessagesTest, MessagesThatClosePopupsTable) {
  struct Case {
    const char* what;
    UINT message;
    WPARAM wParam;
    bool bCustomizing;
    bool bCloses;
  };
  const Case cases[] = {
      {"cancel mode", WM_CANCELMODE, 0, false, true},
      {"application deactivated", WM_ACTIVATEAPP, FALSE, false, true},
      {"application activated", WM_ACTIVATEAPP, TRUE, false, false},
      {"system command", WM_SYSCOMMAND, SC_SCREENSAVE, false, true},
      {"system command while customising", WM_SYSCOMMAND, SC_SCREENSAVE, true, false},
      {"system menu key", WM_SYSCOMMAND, SC_KEYMENU, false, false},
      {"high word only", WM_SYSCOMMAND, 0x10000, false, false},
      {"paint", WM_PAINT, 0, false, false},
  };
  for (const Case& c : cases) {
    // The mode is set before the popup opens, so that switching it cannot be what closes the
    // popup.
    m_pCommandBars->SetCustomizeMode(c.bCustomizing);
    CTKPopupBar* pPopup = OpenPopup();
    ASSERT_TRUE(pPopup->IsTrackingMode()) << c.what;
    ::SendMessage(FrameHwnd(), c.message, c.wParam, 0);
    pv::test::PumpUntilIdle();
    // Tracking and the window have to end together. A popup that lost one but kept the other would
    // be half closed, and one of these two checks would fail.
    EXPECT_EQ(!pPopup->IsTrackingMode(), c.bCloses) << c.what;
    EXPECT_EQ(pPopup->GetSafeHwnd() == nullptr, c.bCloses) << c.what;
    // Cases that leave the popup open would otherwise hand it on to the next one.
    CTKCommandBars::ClosePopups();
  }
  m_pCommandBars->SetCustomizeMode(FALSE);
}

TEST_F(FrameMessagesTest, TheAppLosingActivationClosesThePopup) {
  CTKPopupBar* pPopup = OpenPopup();
  // Here the application really loses activation, where the table above only sends the frame the
  // message for it.
  pv::test::AppDeactivate();
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(pPopup->IsTrackingMode());
  EXPECT_EQ(GetMouseManager()->GetTrackedCount(), 0);
}

TEST_F(FrameMessagesTest, HelpOnAControlBecomesCommandHelp) {
  struct Case {
    int nHelpId;
    bool bHandler;
    bool bSent;
  };
  // Help is sent if a help id is set and the frame has a handler for ID_HELP. Id 0 means no help
  // topic, and the third row has an id but no handler.
  const Case cases[] = {{5, true, true}, {0, true, false}, {5, false, false}};
  for (const Case& c : cases) {
    // Commands and messages recorded by the previous case are dropped. Without this the handler
    // entered in the first row would still be there in the third.
    m_pFrame->m_messages.clear();
    m_pFrame->m_commands.clear();
    if (c.bHandler) m_pFrame->m_commands.insert(ID_HELP);
    m_pCommandBars->SetHelpId(c.nHelpId);
    ::SendMessage(FrameHwnd(), WM_COMMAND, ID_HELP, 0);
    std::vector<LPARAM> helps;
    for (const auto& m : m_pFrame->m_messages)
      if (m.message == WM_COMMANDHELP) helps.push_back(m.lParam);
    // The expected lParam is the help id on top of 0x10000: for id 5 this is 0x10005. Comparing
    // the whole vector also fails if the help message is sent twice.
    EXPECT_EQ(helps, c.bSent ? std::vector<LPARAM>{0x10005} : std::vector<LPARAM>{}) << c.nHelpId << " " << c.bHandler;
  }
}

// The focused window answers 1 to the bar edit's question and has a
// handler for Copy.
class BarEditStandIn : public CWnd {
 public:
  explicit BarEditStandIn(CWnd* pParent) {
    CreateEx(0, AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, pParent->GetSafeHwnd(), nullptr);
  }
  ~BarEditStandIn() override {
    // The window is destroyed while the object is still a BarEditStandIn, because in the base
    // destructor its overrides no longer apply. If the parent went first there is no handle left
    // and nothing to do.
    if (GetSafeHwnd()) DestroyWindow();
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // This answer is what makes the command bars treat the window as a bar edit, so other messages
    // must go on to CWnd unchanged.
    if (message == 0x2A48) return 1;
    return CWnd::WindowProc(message, wParam, lParam);
  }
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
    // Only the command itself is taken. Update requests for the same id arrive with another code
    // and go to the base class, so they do not count as copies.
    if (nID == ID_EDIT_COPY && nCode == CN_COMMAND) {
      ++m_nCopies;
      return TRUE;
    }
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }
  int m_nCopies = 0;
};

TEST_F(FrameMessagesTest, AFocusedBarEditTakesItsCommandsFirst) {
  BarEditStandIn edit(m_pFrame);
  ::SetFocus(edit.GetSafeHwnd());
  // The command is sent to the frame although the edit has the focus. The result 1 says it was
  // handled, and the count below shows that the edit did it.
  EXPECT_EQ(::SendMessage(FrameHwnd(), WM_COMMAND, ID_EDIT_COPY, 0), 1);
  EXPECT_EQ(edit.m_nCopies, 1);
  // A command the edit does not take goes to the frame.
  m_pFrame->m_messages.clear();
  ::SendMessage(FrameHwnd(), WM_COMMAND, ID_EDIT_PASTE, 0);
  // The focused window is offered Paste too but has no handler for it, so the count must stay at
  // 1.
  EXPECT_EQ(edit.m_nCopies, 1);
}

// A floating bar is a pop-up owned by the frame and not its child. A walk over the frame's child
// windows would miss it, so the idle update has to be passed on to it separately.
TEST_F(FrameMessagesTest, IdleUpdateReachesFloatingBars) {
  CTKToolBar* pFloating = AddBar(u"Tools", TKBarPosition::Floating, 4);
  // The button AddBar gave the bar, after the caption's own buttons.
  const int nId = pFloating->GetControl(pFloating->GetControlCount() - 1)->GetID();
  int nUpdates = 0;
  m_pFrame->m_updates[nId] = [&nUpdates](CCmdUI*) { ++nUpdates; };
  ::SendMessage(FrameHwnd(), WM_IDLEUPDATECMDUI, TRUE, 0);
  // One message may update a control more than once, so the check asks for at least one update and
  // not for an exact number.
  EXPECT_GE(nUpdates, 1);
}

// A control that counts the looks it was told of.
class ThemeCountingControl : public CTKControl {
 public:
  // The base class is not called, so the count is the only effect of a change of look on this
  // control.
  void OnThemeChanged() override { ++m_nThemeChanges; }
  int m_nThemeChanges = 0;
};

// Both messages must do the same three things: refresh the paint manager once, tell the controls,
// and have the frame redrawn.
TEST_F(FrameMessagesTest, SettingAndColourChangesRefreshTheLookAndRedraw) {
  struct Case {
    UINT message;
  };
  CTKToolBar* pBar = AddBar(u"Standard", TKBarPosition::Top, 2);
  auto* pControl = new ThemeCountingControl();
  pBar->GetControls()->Add(pControl, 900);
  int nThemeChanges = 0;
  for (const Case& c : {Case{WM_SETTINGCHANGE}, Case{WM_SYSCOLORCHANGE}}) {
    // The refresh count is compared with its value just before the message, since setting up the
    // fixture may already have refreshed the look.
    const int nBefore = m_look->m_nRefreshed;
    m_pFrame->m_messages.clear();
    ::SendMessage(FrameHwnd(), c.message, 0, 0);
    EXPECT_EQ(m_look->m_nRefreshed, nBefore + 1) << c.message;
    // The expected count goes up with each pass, to 1 after the first message and 2 after the
    // second. A control told twice for one message would fail here.
    EXPECT_EQ(pControl->m_nThemeChanges, ++nThemeChanges) << c.message;
    EXPECT_GE(m_pFrame->Count(WM_NCPAINT), 1) << c.message;
  }
}

// Messages on their way to the frame: while a popup is open, context-menu
// requests, Alt releases and wheel turns belong to the popup.
TEST_F(FrameMessagesTest, PretranslationKeepsMessagesFromTheFrameWhileAPopupIsOpen) {
  struct Case {
    const char* what;
    UINT message;
    WPARAM wParam;
    bool bPopup;
    bool bFrameGetsIt;
  };
  // The rows without a popup show that the same messages do reach the frame otherwise, so a filter
  // that swallowed them in every state would fail.
  const Case cases[] = {
      {"context menu, popup open", WM_CONTEXTMENU, 0, true, false},
      {"context menu", WM_CONTEXTMENU, 0, false, true},
      {"Alt released, popup open", WM_SYSKEYUP, VK_MENU, true, false},
      {"Alt released", WM_SYSKEYUP, VK_MENU, false, true},
      {"wheel, popup open", WM_MOUSEWHEEL, MAKEWPARAM(0, 120), true, false},
      {"wheel", WM_MOUSEWHEEL, MAKEWPARAM(0, 120), false, true},
      {"a key", WM_KEYDOWN, 'A', false, true},
  };
  for (const Case& c : cases) {
    CTKPopupBar* pPopup = c.bPopup ? OpenPopup() : nullptr;
    m_pFrame->m_messages.clear();
    ::PostMessage(FrameHwnd(), c.message, c.wParam, 0);
    // The message is posted and the program's own loop runs, because a message delivered with
    // SendMessage never passes through PreTranslateMessage.
    RunProgramLoop();
    EXPECT_EQ(m_pFrame->Count(c.message) > 0, c.bFrameGetsIt) << c.what;
    if (pPopup) {
      // The message is kept from the frame, but it must not close the popup either.
      EXPECT_TRUE(pPopup->IsTrackingMode()) << c.what;
    }
    CTKCommandBars::ClosePopups();
  }
}

// Without a document the active child's own id stands for its template.
TEST_F(FrameMessagesTest, ActiveDocTemplateOfTheMDIFrame) {
  // The fixture's frame is a plain one, and for such a site the answer is 0 rather than a default
  // template.
  EXPECT_EQ(m_pCommandBars->GetActiveDocTemplate(), 0u) << "the site is no MDI frame";

  auto* pMDIFrame = new CMDIFrameWnd();
  ASSERT_TRUE(pMDIFrame->Create(nullptr, u"mdi", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 650, 450)));
  // The command bars are local and live longer than the MDI frame, which is destroyed on the last
  // line of the test.
  CTKCommandBars commandBars;
  commandBars.SetSite(pMDIFrame);
  commandBars.SetDefaultDocTemplate(130);
  // The default is the answer while there is no active child. Once the child is active its own id,
  // 321, wins over 130.
  EXPECT_EQ(commandBars.GetActiveDocTemplate(), 130u) << "no child is active";

  auto* pChild = new CMDIChildWnd();
  // MFC fills this id when a frame is loaded from a resource. This child is made with Create, so
  // the id is set by hand.
  pChild->m_nIDHelp = 321;
  ASSERT_TRUE(pChild->Create(nullptr, u"child", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault,
                             pMDIFrame));
  // The child has to be the active one before the next question, since GetActiveDocTemplate looks
  // at the active child.
  pMDIFrame->MDIActivate(pChild);
  pv::test::PumpUntilIdle();
  ASSERT_EQ(pMDIFrame->MDIGetActive(), pChild);
  EXPECT_EQ(commandBars.GetActiveDocTemplate(), 321u);
  pMDIFrame->DestroyWindow();
}

class PlainView : public CView {
 public:
  // OnDraw is pure virtual in CView, so without this override no view object could be made.
  void OnDraw(CDC*) override {}
};

// With a document, the template is the document's own while the child shows
// that template's menu or none; a menu of no template answers 0.
TEST_F(FrameMessagesTest, ActiveDocTemplateFollowsTheChildsMenu) {
  struct Case {
    const char* what;
    int nChildMenu;  // 0 none, 1 the template's, 2 a menu of no template
    UINT nExpected;
  };
  const Case cases[] = {
      {"child without a menu", 0, 140}, {"child with its template's menu", 1, 140}, {"child with another menu", 2, 0}};
  for (const Case& c : cases) {
    auto* pMDIFrame = new CMDIFrameWnd();
    ASSERT_TRUE(pMDIFrame->Create(nullptr, u"mdi", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 650, 450)));
    CTKCommandBars commandBars;
    commandBars.SetSite(pMDIFrame);
    // The test makes the child frame and the view itself, so the template is here for its id, 140,
    // its menu and its documents.
    auto* pTemplate =
        new CMultiDocTemplate(140, RUNTIME_CLASS(CDocument), RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CView));
    // The template destroys its shared menu in its destructor. The test therefore destroys only
    // the other menu.
    pTemplate->m_hMenuShared = ::CreateMenu();
    const HMENU hOtherMenu = ::CreateMenu();
    auto* pDocument = new CDocument();
    // AddDocument also ties the document to the template, and that link is how the id 140 can be
    // reached from the child's document.
    pTemplate->AddDocument(pDocument);

    auto* pChild = new CMDIChildWnd();
    ASSERT_TRUE(pChild->Create(nullptr, u"child", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault,
                               pMDIFrame));
    auto* pView = new PlainView();
    CCreateContext context;
    // The create context is how the new view learns its document and attaches to it. SetActiveView
    // then makes that document the child's active one.
    context.m_pCurrentDoc = pDocument;
    ASSERT_TRUE(pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), pChild,
                              AFX_IDW_PANE_FIRST, &context));
    pChild->SetActiveView(pView);
    // The child's menu is compared with the template's by handle. The same handle or none gives
    // 140, while the handle of the other menu gives 0.
    pChild->m_hMenuShared = c.nChildMenu == 0 ? nullptr : c.nChildMenu == 1 ? pTemplate->m_hMenuShared : hOtherMenu;
    pMDIFrame->MDIActivate(pChild);
    pv::test::PumpUntilIdle();
    ASSERT_EQ(pChild->GetActiveDocument(), pDocument) << c.what;
    EXPECT_EQ(commandBars.GetActiveDocTemplate(), c.nExpected) << c.what;

    // The child lets go of the menu before its window is destroyed, because the handle belongs to
    // the template or to the test.
    pChild->m_hMenuShared = nullptr;
    pMDIFrame->DestroyWindow();  // the view goes, and the document with it
    pv::test::PumpUntilIdle();
    // The template goes after its document. A document removes itself from its template when it is
    // destroyed, so the template must still exist at that moment.
    delete pTemplate;
    ::DestroyMenu(hOtherMenu);
  }
}

using PreviewTest = OwnerTest;

TEST_F(PreviewTest, PreviewHidesTheBarsAndBringsBackTheShownOnes) {
  CTKToolBar* pShown = AddBar(u"Standard", TKBarPosition::Top, 2);
  CTKToolBar* pHidden = AddBar(u"Format", TKBarPosition::Top, 3);
  CTKToolBar* pFloating = AddBar(u"Tools", TKBarPosition::Floating, 4);
  // This bar is hidden before the preview starts, so it is the one that must not appear when the
  // preview ends.
  pHidden->SetVisible(FALSE);
  Layout();
  CTKDockBar* pTop = m_pCommandBars->GetDockBar(TKBarPosition::Top);
  const int nHeight = ScreenRect(pTop).Height();
  ASSERT_GT(nHeight, 0);

  m_pCommandBars->OnSetPreviewMode(TRUE);
  Layout();
  EXPECT_TRUE(m_pCommandBars->IsPreviewMode());
  for (CTKToolBar* pBar : {pShown, pHidden, pFloating}) {
    EXPECT_FALSE(pBar->IsVisible());
    EXPECT_FALSE(::IsWindowVisible(pBar->GetSafeHwnd()));
  }
  EXPECT_EQ(ScreenRect(pTop).Height(), 0) << "the frame gives the bars' room to its client";

  m_pCommandBars->OnSetPreviewMode(TRUE);  // no change: nothing happens
  // The repeated TRUE above must not record the state again. The bars are hidden by then, and a
  // second record would leave nothing to bring back.
  m_pCommandBars->OnSetPreviewMode(FALSE);
  Layout();
  EXPECT_TRUE(pShown->IsVisibleOnScreen());
  EXPECT_TRUE(pFloating->IsVisibleOnScreen());
  EXPECT_FALSE(pHidden->IsVisible());
  EXPECT_FALSE(::IsWindowVisible(pHidden->GetSafeHwnd()));
  // The same height as before shows that the hidden bar has not come back into the layout either.
  EXPECT_EQ(ScreenRect(pTop).Height(), nHeight);
  // Shown again without taking the activation from the frame.
  EXPECT_EQ(::GetActiveWindow(), FrameHwnd());
}

using LayoutRTLTest = OwnerTest;

// The loop turns right-to-left on and then off. The second pass matters most: the docked bar goes
// back to left-to-right while the edit inside it must not.
TEST_F(LayoutRTLTest, EveryBarWindowFollowsAndBarEditsStayRightToLeft) {
  CTKToolBar* pDocked = AddBar(u"Standard", TKBarPosition::Top, 2);
  CTKToolBar* pFloating = AddBar(u"Tools", TKBarPosition::Floating, 4);
  BarEditStandIn edit(pDocked);
  auto isRTL = [](const CWnd* pWnd) { return (pWnd->GetExStyle() & WS_EX_LAYOUTRTL) != 0; };
  for (BOOL bRightToLeft : {TRUE, FALSE}) {
    m_pCommandBars->SetLayoutRTL(bRightToLeft);
    EXPECT_EQ(m_pCommandBars->IsLayoutRTL(), bRightToLeft);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(isRTL(m_pCommandBars->GetDockBar(static_cast<TKBarPosition>(i))), !!bRightToLeft) << i;
    EXPECT_EQ(isRTL(pDocked), !!bRightToLeft);
    EXPECT_EQ(isRTL(pFloating), !!bRightToLeft);
    EXPECT_TRUE(isRTL(&edit)) << "a bar edit keeps right-to-left in either case";
    EXPECT_EQ(m_pCommandBars->GetCommandBarsOptions()->bPopupsRightToLeft, bRightToLeft);
  }
  // A frame laid out right to left makes its bars so.
  CTKCommandBars other;
  // The frame's style is set before SetSite, which takes the direction over from the frame. No
  // call to SetLayoutRTL is made on these command bars.
  m_pFrame->ModifyStyleEx(0, WS_EX_LAYOUTRTL);
  other.SetSite(m_pFrame);
  EXPECT_TRUE(other.IsLayoutRTL());
  // The frame belongs to the fixture, so its style is put back.
  m_pFrame->ModifyStyleEx(WS_EX_LAYOUTRTL, 0);
}

using LookTest = OwnerTest;

TEST_F(LookTest, ThemeComesFromTheLooksFactory) {
  const CTKBarPaintManager::Factory saved = CTKBarPaintManager::GetFactory();
  // The factory lambda captures nothing, so the theme it is asked for is passed out through a
  // static.
  static TKPaintTheme s_asked = TKPaintTheme::Custom;
  CTKBarPaintManager::SetFactory([](TKPaintTheme theme) -> CTKBarPaintManager* {
    s_asked = theme;
    return new TestPaintManager();
  });
  m_pFrame->m_messages.clear();
  EXPECT_TRUE(m_pCommandBars->SetTheme(TKPaintTheme::Office2003));
  // The factory is shared by the whole program. It is put back before the checks, because a
  // failing ASSERT leaves the test at once.
  CTKBarPaintManager::SetFactory(saved);
  EXPECT_EQ(s_asked, TKPaintTheme::Office2003);
  auto* pLook = dynamic_cast<TestPaintManager*>(m_pCommandBars->GetPaintManager());
  ASSERT_NE(pLook, nullptr);
  // The look in use must be the one the factory has just made and not the fixture's own, which has
  // the same type and would pass the cast above.
  EXPECT_NE(pLook, m_look.Get());
  EXPECT_EQ(pLook->m_nRefreshed, 1);
  EXPECT_GE(m_pFrame->Count(WM_NCPAINT), 1) << "the bars are drawn again";
}

TEST_F(LookTest, WithoutInstalledLooksSetThemeSaysSoAndKeepsTheLook) {
  const CTKBarPaintManager::Factory saved = CTKBarPaintManager::GetFactory();
  CTKBarPaintManager::SetFactory(nullptr);
  CTKBarPaintManager* pBefore = m_pCommandBars->GetPaintManager();
  // The result is kept in a variable so that the saved factory is back in place before it is
  // checked.
  const BOOL bSet = m_pCommandBars->SetTheme(TKPaintTheme::Office2003);
  CTKBarPaintManager::SetFactory(saved);
  EXPECT_FALSE(bSet);
  EXPECT_EQ(m_pCommandBars->GetPaintManager(), pBefore);
}

using CustomizeTest = OwnerTest;

TEST_F(CustomizeTest, CustomiseModeAndTheSelectedControl) {
  CTKToolBar* pBar = AddBar(u"Standard", TKBarPosition::Top, 2);
  // Cleared so that the TRUE below shows that entering customise mode marks the options as
  // changed.
  m_pCommandBars->GetCommandBarsOptions()->bDirty = FALSE;
  m_pCommandBars->SetCustomizeMode(TRUE);
  EXPECT_TRUE(m_pCommandBars->IsCustomizeMode());
  EXPECT_TRUE(m_pCommandBars->GetCommandBarsOptions()->bDirty);

  CTKControl* pControl = pBar->GetControl(0);
  m_pCommandBars->SetDragControl(pControl);
  EXPECT_EQ(m_pCommandBars->GetDragControl(), pControl);
  EXPECT_EQ(m_pFrame->Count(TK_CBM_CUSTOMIZESELCHANGED), 1);
  m_pCommandBars->SetDragControl(pControl);  // the same: no news
  // The site hears about a change of selection and not about each call, so the count stays at 1.
  EXPECT_EQ(m_pFrame->Count(TK_CBM_CUSTOMIZESELCHANGED), 1);

  m_pCommandBars->SetCustomizeMode(FALSE);
  EXPECT_FALSE(m_pCommandBars->IsCustomizeMode());
  // Leaving customise mode also drops the selected control. That is a change of selection, so the
  // site gets a second message without any SetDragControl call.
  EXPECT_EQ(m_pCommandBars->GetDragControl(), nullptr);
  EXPECT_EQ(m_pFrame->Count(TK_CBM_CUSTOMIZESELCHANGED), 2);
}

using BarMenusTest = OwnerTest;

// Add builds a popup from a Windows menu, one control per item in the same order with the item's
// id. AddPopup takes a popup that is ready and returns the same pointer.
TEST_F(BarMenusTest, ContextMenusComeFromMenus) {
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 401, u"&Rename");
  menu.AppendMenu(MF_STRING, 402, u"&Delete");
  CTKPopupBar* pPopup = m_pCommandBars->GetContextMenus()->Add(7000, u"Tree", &menu);
  ASSERT_NE(pPopup, nullptr);
  EXPECT_EQ(pPopup->GetBarID(), 7000);
  EXPECT_EQ(Narrow(pPopup->GetTitle()), "Tree");
  EXPECT_TRUE(pPopup->m_bContextMenu);
  ASSERT_EQ(pPopup->GetControlCount(), 2);
  EXPECT_EQ(pPopup->GetControl(1)->GetID(), 402);
  EXPECT_NE(pPopup->GetControls()->GetOriginalControls(), nullptr);
  EXPECT_EQ(m_pCommandBars->GetContextMenus()->FindBar(7000), pPopup);
  // Without a menu there is nothing to build from. The call gives null and adds no entry, which is
  // why the count below is 2 and not 3.
  EXPECT_EQ(m_pCommandBars->GetContextMenus()->Add(7001, u"None", nullptr), nullptr);

  CTKPopupBar* pReady = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
  EXPECT_EQ(m_pCommandBars->GetContextMenus()->AddPopup(pReady), pReady);
  EXPECT_TRUE(pReady->m_bContextMenu);
  EXPECT_EQ(m_pCommandBars->GetContextMenus()->GetCount(), 2);
  menu.DestroyMenu();
}

// The site gets an empty popup and may fill it. Left empty, it is not opened. In customise mode
// the site is not even asked, so its handler cannot fill anything.
TEST_F(BarMenusTest, ToolBarsMenuIsOfferedToTheSiteAndOpensWhenFilled) {
  struct Case {
    bool bCustomizing;
    bool bSiteAdds;
    int nOffered;
    bool bOpens;
  };
  const Case cases[] = {{false, false, 1, false}, {false, true, 1, true}, {true, true, 0, false}};
  for (const Case& c : cases) {
    m_pCommandBars->SetCustomizeMode(c.bCustomizing);
    bool bOpened = false;
    WPARAM wOffered = 0;
    m_pFrame->m_messages.clear();
    m_pFrame->m_handlers[TK_CBM_TOOLBARSCONTEXTMENU] = [&](WPARAM wParam, LPARAM lParam) -> LRESULT {
      wOffered = wParam;
      if (c.bSiteAdds)
        reinterpret_cast<CTKPopupBar*>(lParam)
            ->GetControls()
            ->AddByType(TKControlType::Button, 501)
            ->SetCaption(u"Bars");
      return 0;
    };
    m_pFrame->m_handlers[TK_CBM_POPUPSHOWING] = [&](WPARAM, LPARAM) -> LRESULT {
      bOpened = true;
      // Escape is pressed while the popup is showing, so that it closes again and nothing is left
      // tracked after the call.
      pv::test::KeyPress(VK_ESCAPE);
      return 0;
    };
    m_pCommandBars->ShowToolBarsContextMenu(33, CPoint(300, 200));
    EXPECT_EQ(m_pFrame->Count(TK_CBM_TOOLBARSCONTEXTMENU), c.nOffered);
    if (c.nOffered) {
      // The first argument reaches the site unchanged in wParam. It is checked only if the site
      // was asked, as otherwise the variable keeps its 0.
      EXPECT_EQ(wOffered, 33u);
    }
    EXPECT_EQ(bOpened, c.bOpens);
    EXPECT_EQ(GetMouseManager()->GetTrackedCount(), 0);
  }
  m_pCommandBars->SetCustomizeMode(FALSE);
}

TEST_F(BarMenusTest, ExpandPopupGetsWhatTheDockRowHid) {
  CTKToolBar* pBar = AddBar(u"Standard", TKBarPosition::Top, 2);
  // Far more buttons than the frame is wide.
  for (int i = 0; i < 30; ++i) {
    CTKControl* pControl = pBar->GetControls()->AddByType(TKControlType::Button, 600 + i);
    pControl->SetCaption(u"Button");
    // Every fifth button starts a group, from 600 to 625, so hidden buttons with that mark can be
    // among those that are copied.
    pControl->SetBeginGroup(i % 5 == 0);
  }
  Layout();
  std::vector<int> hidden;
  for (int i = 0; i < pBar->GetControlCount(); ++i)
    if (pBar->GetControl(i)->GetHideFlags() == kTKHideWrap) hidden.push_back(pBar->GetControl(i)->GetID());
  ASSERT_FALSE(hidden.empty()) << "the row does not fit the frame";

  PopupPtr pPopup(CTKPopupBar::CreatePopupBar(m_pCommandBars.get()));
  m_pCommandBars->FillExpandPopup(pBar, pPopup.get());
  std::vector<int> copied;
  for (int i = 0; i < pPopup->GetControlCount(); ++i) {
    const CTKControl* pControl = pPopup->GetControl(i);
    copied.push_back(pControl->GetID());
    // The copies must not inherit the wrap flag, or they would be hidden in the popup as well. The
    // group marks are dropped too.
    EXPECT_EQ(pControl->GetHideFlags(), 0u);
    EXPECT_FALSE(pControl->GetBeginGroup());
  }
  // Comparing the vectors checks the order and the number of copies along with the ids, so a
  // doubled or missing button fails.
  EXPECT_EQ(copied, hidden);
  ExpectSane(*pPopup);
  // A floating bar has no row.
  CTKToolBar* pFloating = AddBar(u"Tools", TKBarPosition::Floating, 4);
  PopupPtr pEmpty(CTKPopupBar::CreatePopupBar(m_pCommandBars.get()));
  m_pCommandBars->FillExpandPopup(pFloating, pEmpty.get());
  EXPECT_EQ(pEmpty->GetControlCount(), 0);
}

}  // namespace
}  // namespace cbtest
