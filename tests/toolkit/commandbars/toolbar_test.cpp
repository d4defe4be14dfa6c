// The tool bar in a frame: its chevron when controls do not fit, the close
// button and chevron in a floating bar's caption, the chevron's popup with
// "Add or Remove Buttons", and the reset to the original buttons. Bars are
// docked or floated by the command bars, painted by the window manager and
// driven by scripted mouse clicks.
#include <gtest/gtest.h>

#include <vector>

#include "platform/system/msgbox.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/commandbars/toolbar_support.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/controlpopup.h"
#include "toolkit/commandbars/dockcontext.h"
#include "toolkit/commandbars/popupbar.h"

namespace {

// A dock context that only notes what the bar asked of it.
class NotingDockContext : public CTKDockContext {
 public:
  using CTKDockContext::CTKDockContext;
  // The base is not called, so a press in a test leaves the screen point here and starts no move
  // through this override.
  void StartDrag(CPoint ptScreen) override { m_drags.push_back(ptScreen); }
  // Keeps the hit-test code alone, such as HTLEFT, because the tests check which edge was pressed
  // and not where on it.
  void StartResize(int nHitTest, CPoint) override { m_resizes.push_back(nHitTest); }
  // Answers TRUE as a docking that worked would, though the bar stays where it is; the screen
  // points a test worked out beforehand therefore still hold.
  BOOL ToggleDocking() override {
    ++m_nToggles;
    return TRUE;
  }
  // Run before each case, so that the sizes and the count compared afterwards come from that
  // case's mouse input alone.
  void Forget() {
    m_drags.clear();
    m_resizes.clear();
    m_nToggles = 0;
  }
  // Screen points in the order the drags were asked for; the first is compared with the point
  // pressed.
  std::vector<CPoint> m_drags;
  std::vector<int> m_resizes;
  int m_nToggles = 0;
};

// A tool bar whose dock context notes the requests.
class DockNotingBar : public CTKToolBar {
  // Gives the class a runtime class and creation through its default constructor, which is what
  // SetToolBarClass needs to have the command bars make bars of this type.
  DECLARE_DYNCREATE(DockNotingBar)

 public:
  // The base constructor has already run and left a context in m_pDockContext. It is deleted
  // before the pointer is overwritten, or it would leak.
  DockNotingBar() {
    delete m_pDockContext;
    m_pDockContext = new NotingDockContext(this);
  }
  // The unchecked cast relies on the constructor having put a NotingDockContext there; it holds as
  // long as nothing replaces the context later.
  NotingDockContext* Noted() const { return static_cast<NotingDockContext*>(m_pDockContext); }
};
IMPLEMENT_DYNCREATE(DockNotingBar, CTKToolBar)

using cbtest::OwnerTest;
using cbtest::PixelsOfColour;
using cbtest::SolidBackgroundLook;
using cbtest::TestPaintManager;

// The test look's background, and the ink the chevron's marks are drawn in
// (the look's button-text colour).
constexpr COLORREF kBarBackground = RGB(200, 210, 220);
// The look's GetColor turns an index below 63 into a grey of that value, so COLOR_BTNTEXT, which
// is 18, becomes RGB(18, 18, 18). The look's DrawControl paints no captions and the background is
// far lighter, so pixels of this colour can be put down to the chevron.
constexpr COLORREF kGlyphInk = RGB(COLOR_BTNTEXT, COLOR_BTNTEXT, COLOR_BTNTEXT);
// A button captioned "Button": seven pixels a character and eight more.
constexpr int kButtonWidth = 6 * TestPaintManager::kCharWidth + 8;
// Buttons are numbered upwards from here in bar order: a bar of 20 holds 700 to 719, and
// kFirstButtonId + 1 is the second button.
constexpr int kFirstButtonId = 700;

// Adds to the owner fixture a way to build a bar that is already laid out, and helpers that find a
// control by id, click it and tell whether its popup is open. Tests chain these to walk through
// nested menus as a user would.
class ToolBarTest : public OwnerTest {
 protected:
  ToolBarTest() {
    // The bars paint a solid background and the chevron's marks.
    m_pCommandBars->SetPaintManager(new SolidBackgroundLook(kBarBackground));
  }

  // The options belong to the command bars and not to one bar, so tests set a flag first and then
  // build the bar whose layout should see it.
  CTKCommandBarsOptions* Options() const { return m_pCommandBars->GetCommandBarsOptions(); }

  // A bar of buttons captioned "Button" with ids from 700, its buttons kept
  // as its original ones, as a loaded tool bar has them.
  CTKToolBar* BarOfButtons(TKBarPosition position, int nButtons, const char16_t* title = u"Standard") {
    // Returns a bar whose control rectangles can be read at once, because it is laid out and the
    // frame too. The command bars list it; tests that loop take it out again with Remove.
    CTKToolBar* pBar = m_pCommandBars->Add(title, position);
    // Each bar built here gets the same id, even when a test has two at a time, so tests keep the
    // returned pointer instead of looking a bar up by id.
    pBar->SetBarID(2);
    for (int i = 0; i < nButtons; ++i)
      pBar->GetControls()->AddByType(TKControlType::Button, kFirstButtonId + i)->SetCaption(u"Button");
    // Must come after the buttons are added: this set is what a reset brings back and what the
    // customise list is built from, and a button added later would not be part of it.
    pBar->GetControls()->CreateOriginalControls();
    pBar->OnRecalcLayout();
    Layout();
    return pBar;
  }
  // Searches the controls of the bar passed in, so a line of an open menu is found by passing that
  // popup. The result is null when the bar has no such control, which callers check or rule out
  // first.
  static CTKControl* Find(const CTKCommandBar* pBar, UINT nId) {
    return pBar->GetControls()->FindControl(static_cast<int>(nId));
  }
  // A user clicks the middle of the control where its bar shows it.
  static void ClickOn(const CTKControl* pControl) {
    // A control's rectangle is in its bar's client coordinates, while the scripted mouse works in
    // screen coordinates, hence the conversion before the move.
    CPoint pt = pControl->GetRect().CenterPoint();
    ::ClientToScreen(pControl->GetParent()->GetSafeHwnd(), &pt);
    // The move is handled on its own before the press, so the bar has seen the cursor arrive over
    // the control by the time the button goes down.
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    pv::test::Click(pt.x, pt.y);
    // When this returns, the effects of the click have been handled. The control is not read after
    // the click, which matters when the click destroys the bar holding it, as with the close
    // button of a torn-off bar.
    pv::test::PumpUntilIdle();
  }
  // Collects ids in bar order. The flags are compared for equality and not masked, so a button
  // that is also hidden for another reason, such as by the user, does not count as wrapped.
  static std::vector<int> WrappedIds(const CTKToolBar* pBar) {
    std::vector<int> ids;
    for (int i = 0; i < pBar->GetControlCount(); ++i)
      if (pBar->GetControl(i)->GetHideFlags() == kTKHideWrap) ids.push_back(pBar->GetControl(i)->GetID());
    return ids;
  }
  // Gives the popup only while it is really open. A control may have no bar or one of another
  // type, and the cast then yields null; a popup that exists but is not tracking, or whose window
  // is hidden, gives null as well. Tests can thus use null to mean closed.
  static CTKPopupBar* OpenPopupOf(CTKControl* pControl) {
    auto* pPopup = dynamic_cast<CTKPopupBar*>(pControl->GetCommandBar());
    return pPopup && pPopup->IsTrackingMode() && ::IsWindowVisible(pPopup->GetSafeHwnd()) ? pPopup : nullptr;
  }
};

// Crosses the option with the fit. Twenty buttons need 1000 pixels and wrap, three need 150 and do
// not, so the chevron should be missing in just one case: option off and three buttons.
TEST_F(ToolBarTest, TheChevronShowsWhenSomethingWrapsAwayOrAlways) {
  struct Case {
    BOOL bAlways;
    int nButtons;
    bool bWraps;
  };
  // The frame's client area is about 600 pixels wide: 20 buttons of 50 do
  // not fit, 3 do.
  const Case cases[] = {{FALSE, 3, false}, {FALSE, 20, true}, {TRUE, 3, false}, {TRUE, 20, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "always " << c.bAlways << ", " << c.nButtons << " buttons");
    Options()->bShowExpandButtonAlways = c.bAlways;
    CTKToolBar* pBar = BarOfButtons(TKBarPosition::Top, c.nButtons);
    const CRect rcClient = ClientRectOf(pBar);
    EXPECT_EQ(!WrappedIds(pBar).empty(), c.bWraps);

    // Finds the right edge of the last button that shows. The chevron is left out, since it is the
    // thing measured against that edge.
    int nRightmost = 0;
    for (int i = 0; i < pBar->GetControlCount(); ++i)
      if (pBar->GetControl(i)->IsVisible() && pBar->GetControl(i)->GetID() != static_cast<int>(TK_ID_TOOLBAR_EXPAND))
        nRightmost = std::max(nRightmost, static_cast<int>(pBar->GetControl(i)->GetRect().right));

    CTKControl* pChevron = Find(pBar, TK_ID_TOOLBAR_EXPAND);
    const bool bShown = pChevron && pChevron->IsVisible();
    ASSERT_EQ(bShown, c.bAlways || c.bWraps);
    if (bShown) {
      // 11 pixels kept at the end of the bar, inside its border, after the
      // last button that shows.
      const CRect rc = pChevron->GetRect();
      EXPECT_EQ(rc.Width(), CTKToolBar::kExpandButtonReserve);
      EXPECT_EQ(rc.right, rcClient.right - TestPaintManager::kBorder);
      EXPECT_LE(nRightmost, rc.left);
      EXPECT_GT(PixelsOfColour(pBar, rc, kGlyphInk), 0) << "the chevron is painted";
    } else {
      // With nothing reserved, the client area ends one border, 2 pixels, after the last button.
      EXPECT_EQ(rcClient.right, nRightmost + TestPaintManager::kBorder) << "no room is kept";
      EXPECT_EQ(PixelsOfColour(pBar, rcClient, kGlyphInk), 0) << "no chevron is painted";
    }
    ExpectSane(*pBar);
#ifndef NDEBUG
    EXPECT_EQ(pBar->CheckInvariants(), "");
#endif
    // Without this the bars of earlier cases would stay in the top dock bar beside the next one
    // and could change the room it gets.
    m_pCommandBars->Remove(pBar);
  }
}

TEST_F(ToolBarTest, ABarThatStopsShowingItsChevronDropsIt) {
  CTKToolBar* pBar = BarOfButtons(TKBarPosition::Top, 3);
  CTKControl* pChevron = Find(pBar, TK_ID_TOOLBAR_EXPAND);
  // Three buttons fit, so the chevron can show here only because the option to show it always is
  // on by default. The test depends on that, and stops if it does not hold.
  ASSERT_TRUE(pChevron && pChevron->IsVisible());
  // The change shows after a new layout, which the next two calls run. The chevron's control is
  // hidden and not deleted, so the pointer found earlier can still be read.
  pBar->SetShowExpandButton(FALSE);
  pBar->OnRecalcLayout();
  Layout();
  EXPECT_FALSE(pChevron->IsVisible());
  EXPECT_EQ(PixelsOfColour(pBar, ClientRectOf(pBar), kGlyphInk), 0);
}

// The expected widths are 50 + 2 * 2 = 54 for one button and 54 + 11 = 65 for three.
TEST_F(ToolBarTest, ASizeQueryKeepsRoomForTheChevronOfTheNarrowestArrangement) {
  Options()->bShowExpandButtonAlways = FALSE;
  struct Case {
    int nButtons;
    int nExpected;
  };
  // The narrowest arrangement is one button wide; more than one button
  // needs the chevron's 11 pixels beside it.
  const Case cases[] = {{1, kButtonWidth + 2 * TestPaintManager::kBorder},
                        {3, kButtonWidth + 2 * TestPaintManager::kBorder + CTKToolBar::kExpandButtonReserve}};
  for (const Case& c : cases) {
    CTKToolBar* pBar = BarOfButtons(TKBarPosition::Top, c.nButtons);
    const DWORD dwQuery = LM_HORZ | LM_HORZDOCK | kTKLayoutHideWrap;
    // A length of 1 pixel is less than any button needs, which forces the narrowest arrangement.
    // The flags hold no LM_COMMIT, so the call measures and must not move or show controls.
    EXPECT_EQ(pBar->CalcDockingLayout(1, dwQuery).cx, c.nExpected) << c.nButtons;
    CTKControl* pChevron = Find(pBar, TK_ID_TOOLBAR_EXPAND);
    EXPECT_TRUE(!pChevron || !pChevron->IsVisible()) << "a query places nothing";
    m_pCommandBars->Remove(pBar);
  }
}

TEST_F(ToolBarTest, AFloatingBarsCaptionHoldsTheCloseButtonAndTheChevron) {
  // The same height the look returns for a floating bar's gripper: 13 + 4 = 17.
  constexpr int kCaption = TestPaintManager::kTextHeight + 4;
  for (const BOOL bAlways : {TRUE, FALSE}) {
    SCOPED_TRACE(testing::Message() << "always " << bAlways);
    Options()->bShowExpandButtonAlways = bAlways;
    CTKToolBar* pBar = BarOfButtons(TKBarPosition::Floating, 3, u"Tools");
    // The caption's buttons are placed from the right edge inwards: the close button takes the 17
    // pixels left of this, and the chevron, when shown, the 17 before those.
    const int nRight = ClientRectOf(pBar).right - CTKToolBar::kFloatingBorder;
    CTKControl* pClose = Find(pBar, TK_ID_TOOLBAR_HIDE);
    ASSERT_NE(pClose, nullptr);
    EXPECT_TRUE(pClose->IsVisible());
    // A square of the caption's height, 3 pixels in from the top and right.
    EXPECT_EQ(pClose->GetRect(), CRect(nRight - kCaption, 3, nRight, 3 + kCaption));
    CTKControl* pChevron = Find(pBar, TK_ID_TOOLBAR_EXPAND);
    ASSERT_NE(pChevron, nullptr);
    // In a floating bar the chevron's control exists either way and only its visibility follows
    // the option. Comparing with FALSE on both sides turns the BOOL values into bools.
    EXPECT_EQ(pChevron->IsVisible() != FALSE, bAlways != FALSE);
    if (bAlways) {
      EXPECT_EQ(pChevron->GetRect(), CRect(nRight - 2 * kCaption, 3, nRight - kCaption, 3 + kCaption));
    }
    // The bar's buttons lie below the caption.
    EXPECT_GE(Find(pBar, kFirstButtonId)->GetRect().top, 3 + kCaption + 1);

    // Drops the messages that building the bar may have sent, so the count below is that of the
    // click.
    m_pFrame->m_messages.clear();
    const HWND hwndBar = pBar->GetSafeHwnd();
    ClickOn(pClose);
    EXPECT_FALSE(pBar->IsVisible());
    EXPECT_FALSE(::IsWindowVisible(hwndBar));
    ASSERT_EQ(m_pFrame->Count(TK_CBM_TOOLBARVISIBLECHANGED), 1);
    for (const auto& m : m_pFrame->m_messages)
      if (m.message == TK_CBM_TOOLBARVISIBLECHANGED) {
        EXPECT_EQ(m.wParam, reinterpret_cast<WPARAM>(pBar));
        EXPECT_EQ(m.lParam, 0);
      }
    // Hiding is not removal for a bar that was not torn off; the next test shows the opposite for
    // one that was.
    EXPECT_NE(m_pCommandBars->IndexOf(pBar), -1) << "a bar of the application stays listed";
    m_pCommandBars->Remove(pBar);
  }
}

// The close button of a bar torn off a popup hides it, and a hidden torn-off
// bar is removed and destroyed: all of that inside the bar's own handler of
// the click.
TEST_F(ToolBarTest, ATornOffBarClosedByItsOwnButtonGoesAway) {
  // The last argument makes the bar a torn-off one, which is checked below before the test relies
  // on it.
  CTKToolBar* pBar = m_pCommandBars->AddCustomToolBar(u"Torn", 0, TRUE);
  ASSERT_NE(pBar, nullptr);
  pBar->GetControls()->AddByType(TKControlType::Button, kFirstButtonId)->SetCaption(u"Button");
  pBar->OnRecalcLayout();
  pv::test::PumpUntilIdle();
  ASSERT_TRUE(pBar->IsTearOff());
  // The window handle is saved because the click destroys the bar. After it neither pBar nor
  // pClose may be read, so the checks use the handle, the command bars and the frame's messages.
  const HWND hwndBar = pBar->GetSafeHwnd();
  CTKControl* pClose = Find(pBar, TK_ID_TOOLBAR_HIDE);
  ASSERT_NE(pClose, nullptr);
  ASSERT_TRUE(pClose->IsVisible());
  m_pFrame->m_messages.clear();
  ClickOn(pClose);
  EXPECT_EQ(m_pCommandBars->GetCount(), 0);
  EXPECT_FALSE(::IsWindow(hwndBar));
  // Hiding and removing in one go still tells the site just once.
  EXPECT_EQ(m_pFrame->Count(TK_CBM_TOOLBARVISIBLECHANGED), 1);
}

// Twenty buttons are used so that some must wrap. The popup should then hold one copy for each
// wrapped button, in bar order, and one more line at the end, hence the count plus one.
TEST_F(ToolBarTest, TheChevronsPopupListsWhatWrappedAndAddOrRemoveButtons) {
  CTKToolBar* pBar = BarOfButtons(TKBarPosition::Top, 20);
  const std::vector<int> wrapped = WrappedIds(pBar);
  ASSERT_FALSE(wrapped.empty());
  CTKControl* pChevron = Find(pBar, TK_ID_TOOLBAR_EXPAND);
  ASSERT_TRUE(pChevron && pChevron->IsVisible());
  ClickOn(pChevron);
  CTKPopupBar* pPopup = OpenPopupOf(pChevron);
  ASSERT_NE(pPopup, nullptr);
  ASSERT_EQ(pPopup->GetControlCount(), static_cast<int>(wrapped.size()) + 1);
  for (size_t i = 0; i < wrapped.size(); ++i) {
    CTKControl* pCopy = pPopup->GetControl(static_cast<int>(i));
    EXPECT_EQ(pCopy->GetID(), wrapped[i]);
    // The button on the bar carries the wrap flag; its copy must not take that over, or the popup
    // would list nothing to click.
    EXPECT_TRUE(pCopy->IsVisible()) << "the copy shows in the popup";
  }
  CTKControl* pAdd = pPopup->GetControl(pPopup->GetControlCount() - 1);
  EXPECT_EQ(pAdd->GetID(), static_cast<int>(TK_ID_TOOLBAR_ADDORREMOVE));
  EXPECT_EQ(pAdd->GetType(), TKControlType::Popup);
  EXPECT_EQ(pAdd->GetCaption(), CString(u"&Add or Remove Buttons"));
  EXPECT_TRUE(pAdd->GetBeginGroup());
  ExpectSane(*pBar);
}

// Clicks down through three menus: the chevron, the add-or-remove line, then the entry named after
// the bar, whose popup lists the buttons. Five buttons fit, so the chevron is there because the
// option is on by default.
TEST_F(ToolBarTest, UncheckingALineHidesTheButtonAtOnceAndTheListStaysOpen) {
  CTKToolBar* pBar = BarOfButtons(TKBarPosition::Top, 5);
  CTKControl* pSecond = Find(pBar, kFirstButtonId + 1);
  CTKControl* pThird = Find(pBar, kFirstButtonId + 2);
  // Taken before anything is hidden. The third button should land exactly here, 50 pixels to the
  // left of where it was, once the second is gone.
  const int nSecondLeft = pSecond->GetRect().left;

  ClickOn(Find(pBar, TK_ID_TOOLBAR_EXPAND));
  CTKPopupBar* pPopup = OpenPopupOf(Find(pBar, TK_ID_TOOLBAR_EXPAND));
  ASSERT_NE(pPopup, nullptr);
  CTKControl* pAdd = Find(pPopup, TK_ID_TOOLBAR_ADDORREMOVE);
  ASSERT_NE(pAdd, nullptr);
  ClickOn(pAdd);
  CTKPopupBar* pBars = OpenPopupOf(pAdd);
  ASSERT_NE(pBars, nullptr);
  ASSERT_GE(pBars->GetControlCount(), 1);
  CTKControl* pEntry = pBars->GetControl(0);
  EXPECT_EQ(pEntry->GetCaption(), CString(u"Standard"));
  ClickOn(pEntry);
  CTKPopupBar* pList = OpenPopupOf(pEntry);
  ASSERT_NE(pList, nullptr);

  // A line per button, in the bar's order, checked; then the reset line.
  ASSERT_EQ(pList->GetControlCount(), 6);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(pList->GetControl(i)->GetCaption(), CString(u"Button"));
    EXPECT_EQ(pList->GetControl(i)->GetChecked(), 1) << i;
  }
  CTKControl* pReset = pList->GetControl(5);
  EXPECT_EQ(pReset->GetID(), static_cast<int>(TK_ID_TOOLBAR_RESET));
  EXPECT_TRUE(pReset->GetBeginGroup());

  ClickOn(pList->GetControl(1));
  EXPECT_FALSE(pSecond->IsVisible());
  // Masked, because the check is about the user's own hide flag and other flags may be set beside
  // it.
  EXPECT_EQ(pSecond->GetHideFlags() & kTKHideCustomize, kTKHideCustomize);
  EXPECT_EQ(pThird->GetRect().left, nSecondLeft) << "the bar closed up at once";
  EXPECT_EQ(pList->GetControl(1)->GetChecked(), 0);
  // Comparing with the earlier pointer shows that the same popup is still open, not one that
  // closed and was made again.
  EXPECT_EQ(OpenPopupOf(pEntry), pList) << "the list stays open";
  EXPECT_TRUE(Options()->bDirty);

  // Checked again, the button comes back in its place.
  ClickOn(pList->GetControl(1));
  EXPECT_TRUE(pSecond->IsVisible());
  EXPECT_EQ(pSecond->GetRect().left, nSecondLeft);
  EXPECT_EQ(OpenPopupOf(pEntry), pList);
  ExpectSane(*pBar);
}

// Removing a button takes it off the bar altogether, yet the list must still offer it. Building
// the list therefore changes the bar too: the missing button is put back at its original index,
// hidden.
TEST_F(ToolBarTest, AButtonTheUserRemovedIsListedInItsOriginalPlaceUnchecked) {
  CTKToolBar* pBar = BarOfButtons(TKBarPosition::Top, 4);
  pBar->GetControls()->Remove(Find(pBar, kFirstButtonId + 1));
  pBar->OnRecalcLayout();
  Layout();
  auto* pList = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
  // Called directly on a popup that is never opened, so the result can be read without any clicks.
  pBar->BuildCustomizePopup(pList);
  std::vector<int> checked;
  for (int i = 0; i < pList->GetControlCount(); ++i) checked.push_back(pList->GetControl(i)->GetChecked());
  EXPECT_EQ(checked, (std::vector<int>{1, 0, 1, 1, 0}));  // the reset line last, unchecked
  // The bar holds it again, hidden by the user, in its place.
  CTKControl* pBack = pBar->GetControl(1);
  EXPECT_EQ(pBack->GetID(), kFirstButtonId + 1);
  EXPECT_EQ(pBack->GetHideFlags(), kTKHideCustomize);
  // The button being on the bar again does not undo the change, as it is still hidden.
  EXPECT_TRUE(pBar->IsChanged());
  // The test created this popup itself and gives up its own reference.
  pList->InternalRelease();
  ExpectSane(*pBar);
}

// Makes both kinds of change, one button hidden and one removed, and then answers the question
// both ways. Each check below is written so that it equals bReset: false after Cancel, true after
// OK.
TEST_F(ToolBarTest, ResetAsksWithTheTitleAndCancelChangesNothing) {
  struct Case {
    int nAnswer;
    bool bReset;
  };
  for (const Case& c : {Case{IDCANCEL, false}, Case{IDOK, true}}) {
    SCOPED_TRACE(c.nAnswer);
    CTKToolBar* pBar = BarOfButtons(TKBarPosition::Top, 3);
    Find(pBar, kFirstButtonId + 1)->SetHideFlag(kTKHideCustomize, TRUE);
    pBar->GetControls()->Remove(Find(pBar, kFirstButtonId + 2));
    ASSERT_TRUE(pBar->IsChanged());
    m_pFrame->m_messages.clear();

    // Takes the place of real message boxes while it lives, so the answer has to be set before
    // Reset asks.
    pv::MessageBoxRecorder boxes;
    boxes.Answer(c.nAnswer);
    pBar->Reset(TRUE);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Last().text, u"Are you sure you want to reset the changes made to the 'Standard' toolbar?");
    EXPECT_EQ(boxes.Last().Buttons(), MB_OKCANCEL);
    EXPECT_EQ(boxes.Last().Icon(), MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes.Last().owner, FrameHwnd());

    EXPECT_EQ(pBar->IsChanged() == FALSE, c.bReset);
    // The removed button is looked up by id again, because the pointer from before the removal
    // must not be used.
    EXPECT_EQ(Find(pBar, kFirstButtonId + 2) != nullptr, c.bReset);
    EXPECT_EQ(Find(pBar, kFirstButtonId + 1)->IsVisible() != FALSE, c.bReset);
    // The site hears of a reset that took place, not of one that was called off.
    EXPECT_EQ(m_pFrame->Count(TK_CBM_BARRESET), c.bReset ? 1 : 0);
    ExpectSane(*pBar);
    m_pCommandBars->Remove(pBar);
  }
}

// A bar in no dock bar takes its room at the top of the frame when the
// frame lays out its bars.
TEST_F(ToolBarTest, ABarOutsideTheDockBarsIsPlacedByTheFramesLayout) {
  struct Case {
    DWORD dwFlags;
    bool bFullWidth;
  };
  for (const Case& c : {Case{0, false}, Case{kTKBarFlagStretched, true}}) {
    SCOPED_TRACE(c.dwFlags);
    // Made by hand and not through Add, so no dock bar takes it in. The test holds the reference
    // and releases it at the end of each round.
    auto* pBar = new CTKToolBar();
    pBar->SetCommandBars(m_pCommandBars.get());
    // The first argument holds the flags to set and the second those to clear; for the plain case
    // both are 0.
    pBar->ModifyFlags(c.dwFlags, 0);
    for (int i = 0; i < 3; ++i)
      pBar->GetControls()->AddByType(TKControlType::Button, kFirstButtonId + i)->SetCaption(u"Button");
    ASSERT_TRUE(pBar->CreateBarWindow(m_pFrame, FALSE));
    m_pFrame->RecalcLayout();
    pv::test::PumpUntilIdle();
    CRect rc;
    ::GetWindowRect(pBar->GetSafeHwnd(), &rc);
    // Moves the rectangle from the screen to the frame's client area, where a left edge of 0 means
    // flush with the frame.
    m_pFrame->ScreenToClient(&rc);
    const CRect rcClient = ClientRectOf(m_pFrame);
    EXPECT_EQ(rc.left, 0);
    EXPECT_GE(rc.top, 0);
    // One row of buttons and two borders: 22 + 2 * 2 = 26.
    EXPECT_EQ(rc.Height(), TestPaintManager::kControlHeight + 2 * TestPaintManager::kBorder);
    // Three buttons, the borders and the chevron's room, or all the width.
    const int nWidth = c.bFullWidth
                           ? rcClient.Width()
                           : 3 * kButtonWidth + 2 * TestPaintManager::kBorder + CTKToolBar::kExpandButtonReserve;
    // Without the stretch flag this is 3 * 50 + 2 * 2 + 11 = 165.
    EXPECT_EQ(rc.Width(), nWidth);
    EXPECT_GT(PixelsOfColour(pBar, ClientRectOf(pBar), kBarBackground), 0) << "painted where it stands";
    pBar->InternalRelease();
  }
}

// The menu request should come from anywhere on the bar, button or border, and stop while
// customising. The point (1, 1) lies inside the 2-pixel border, where no control can be.
TEST_F(ToolBarTest, TheRightButtonOffersTheToolBarsMenuExceptWhileCustomising) {
  CTKToolBar* pBar = BarOfButtons(TKBarPosition::Top, 3);
  struct Case {
    const char* where;
    CPoint ptClient;
    BOOL bCustomize;
    int nMenus;
  };
  const Case cases[] = {
      {"on a button", Find(pBar, kFirstButtonId)->GetRect().CenterPoint(), FALSE, 1},
      {"on the border", CPoint(1, 1), FALSE, 1},
      {"on the border while customising", CPoint(1, 1), TRUE, 0},
  };
  for (const Case& c : cases) {
    m_pCommandBars->SetCustomizeMode(c.bCustomize);
    m_pFrame->m_messages.clear();
    // A copy, since the conversion to screen coordinates changes the point in place and the case
    // is const.
    CPoint pt(c.ptClient);
    pBar->ClientToScreen(&pt);
    pv::test::Click(pt.x, pt.y, pv::test::Button::Right);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(m_pFrame->Count(TK_CBM_TOOLBARSCONTEXTMENU), c.nMenus) << c.where;
    EXPECT_FALSE(pBar->IsTrackingMode()) << c.where;
  }
  // Put back so that the fixture is taken down in the normal mode.
  m_pCommandBars->SetCustomizeMode(FALSE);
}

TEST_F(ToolBarTest, AFloatingBarsEdgesAreItsSizingBorders) {
  CTKToolBar* pBar = BarOfButtons(TKBarPosition::Floating, 3);
  CRect rc;
  ::GetWindowRect(pBar->GetSafeHwnd(), &rc);
  const CPoint c = rc.CenterPoint();
  struct Case {
    CPoint pt;
    LRESULT nHit;
  };
  // The borders are 3 pixels deep. From the top, rows 0 to 2 size the bar and row 3 is client
  // area. The right and bottom of a window rectangle lie just outside it, so right - 3 is the
  // innermost sizing column. The corner at the top left counts as the top edge, not as a corner.
  const Case cases[] = {
      {CPoint(c.x, rc.top), HTTOP},           {CPoint(c.x, rc.top + 2), HTTOP},    {CPoint(rc.left, rc.top), HTTOP},
      {CPoint(c.x, rc.bottom - 1), HTBOTTOM}, {CPoint(rc.left + 2, c.y), HTLEFT},  {CPoint(rc.right - 3, c.y), HTRIGHT},
      {CPoint(rc.left + 3, c.y), HTCLIENT},   {CPoint(c.x, rc.top + 3), HTCLIENT},
  };
  for (const Case& k : cases)
    EXPECT_EQ(::SendMessage(pBar->GetSafeHwnd(), WM_NCHITTEST, 0, MAKELPARAM(k.pt.x, k.pt.y)), k.nHit)
        << k.pt.x - rc.left << "," << k.pt.y - rc.top;
}

// Floating bars go while the frame is inactive and come back with it, when
// the bars follow the frame.
TEST_F(ToolBarTest, FloatingBarsFollowTheFramesActivation) {
  // A second window to hand the activation to, so that the frame really loses it.
  cbtest::SiteWnd other;
  for (const BOOL bSync : {TRUE, FALSE}) {
    SCOPED_TRACE(bSync);
    Options()->bSyncFloatingBars = bSync;
    CTKToolBar* pBar = BarOfButtons(TKBarPosition::Floating, 2);
    ::SetActiveWindow(FrameHwnd());
    pv::test::PumpUntilIdle();
    ASSERT_TRUE(::IsWindowVisible(pBar->GetSafeHwnd()));
    ::SetActiveWindow(other.GetSafeHwnd());
    pv::test::PumpUntilIdle();
    // With the option on, the window must be hidden while the other window is active; with it off,
    // it stays.
    EXPECT_EQ(::IsWindowVisible(pBar->GetSafeHwnd()) != FALSE, !bSync);
    // The bar's flag and its window's visibility are separate here. If the flag were cleared as
    // well, nothing would tell that the bar should come back with the frame.
    EXPECT_TRUE(pBar->IsVisible()) << "the bar's own flag stays";
    ::SetActiveWindow(FrameHwnd());
    pv::test::PumpUntilIdle();
    EXPECT_TRUE(::IsWindowVisible(pBar->GetSafeHwnd()));
    m_pCommandBars->Remove(pBar);
  }
}

TEST_F(ToolBarTest, CopiesTakeTheToolBarsOwnSettings) {
  CTKToolBar* pBar = BarOfButtons(TKBarPosition::Top, 2);
  pBar->SetBuiltIn(FALSE);
  pBar->SetTearOff(TRUE);
  pBar->SetCloseable(FALSE);
  // The copy comes with a reference that the test releases at the end.
  auto* pClone = static_cast<CTKToolBar*>(pBar->Clone());
  EXPECT_FALSE(pClone->IsBuiltIn());
  EXPECT_TRUE(pClone->IsTearOff());
  EXPECT_FALSE(pClone->IsCloseable());
  EXPECT_EQ(pClone->GetTitle(), CString(u"Standard"));
  EXPECT_NE(pClone->GetControls()->FindControl(kFirstButtonId + 1), nullptr);
  // The original shows a chevron, which the bar makes for itself, so copying all controls blindly
  // would carry it over.
  EXPECT_EQ(pClone->GetControls()->FindControl(static_cast<int>(TK_ID_TOOLBAR_EXPAND)), nullptr)
      << "the bar's own buttons are not copied";
  pClone->InternalRelease();
}

// Presses off the controls move the bar, double clicks there dock or float
// it, and a floating bar's edges resize it: the bar hands each to its dock
// context.
TEST_F(ToolBarTest, TheMouseOffTheControlsGoesToTheDockContext) {
  // From here on the command bars create DockNotingBar objects, which is what makes the casts on
  // the next lines valid. The default class is restored at the end of the test.
  m_pCommandBars->SetToolBarClass(RUNTIME_CLASS(DockNotingBar));
  auto* pDocked = static_cast<DockNotingBar*>(BarOfButtons(TKBarPosition::Top, 3));
  auto* pFloating = static_cast<DockNotingBar*>(BarOfButtons(TKBarPosition::Floating, 3, u"Tools"));
  const CRect rcFloating = [&] {
    CRect rc;
    ::GetWindowRect(pFloating->GetSafeHwnd(), &rc);
    return rc;
  }();
  auto screen = [](const CWnd* pWnd, CPoint pt) {
    ::ClientToScreen(pWnd->GetSafeHwnd(), &pt);
    return pt;
  };
  // One pixel from the left is inside the 2-pixel border, so this press cannot hit a control.
  const CPoint ptBorder = screen(pDocked, CPoint(1, 10));
  const CPoint ptButton = screen(pDocked, Find(pDocked, kFirstButtonId)->GetRect().CenterPoint());
  enum class Act { Press, DoubleClick };
  struct Case {
    const char* what;
    DockNotingBar* pBar;
    Act act;
    CPoint pt;
    size_t nDrags;
    int nToggles;
    std::vector<int> resizes;
  };
  // A double click off the buttons gives one drag and one toggle: its first press arrives as a
  // plain press and starts a drag, and the second is the double click. The caption point, 6 pixels
  // in both ways, is past the 3-pixel sizing edges and far from the close button at the right.
  const Case cases[] = {
      {"press off the buttons", pDocked, Act::Press, ptBorder, 1, 0, {}},
      {"press on a button", pDocked, Act::Press, ptButton, 0, 0, {}},
      {"double click off the buttons", pDocked, Act::DoubleClick, ptBorder, 1, 1, {}},
      {"double click on a button", pDocked, Act::DoubleClick, ptButton, 0, 0, {}},
      {"press on a floating bar's caption",
       pFloating,
       Act::Press,
       CPoint(rcFloating.left + 6, rcFloating.top + 6),
       1,
       0,
       {}},
      {"press on a floating bar's left edge",
       pFloating,
       Act::Press,
       CPoint(rcFloating.left + 1, rcFloating.CenterPoint().y),
       0,
       0,
       {HTLEFT}},
      {"press on a floating bar's bottom edge",
       pFloating,
       Act::Press,
       CPoint(rcFloating.CenterPoint().x, rcFloating.bottom - 1),
       0,
       0,
       {HTBOTTOM}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NotingDockContext* pNoted = c.pBar->Noted();
    pNoted->Forget();
    pv::test::MouseMove(c.pt.x, c.pt.y);
    if (c.act == Act::Press) {
      pv::test::MouseDown(pv::test::Button::Left, c.pt.x, c.pt.y);
      // Lets the bar handle the press while the button is still down, as in a real drag.
      pv::test::PumpUntilIdle();
      pv::test::MouseUp(pv::test::Button::Left, c.pt.x, c.pt.y);
    } else {
      pv::test::DoubleClick(c.pt.x, c.pt.y);
    }
    pv::test::PumpUntilIdle();
    EXPECT_EQ(pNoted->m_drags.size(), c.nDrags);
    if (!pNoted->m_drags.empty()) {
      EXPECT_EQ(pNoted->m_drags[0], c.pt) << "from the screen point pressed";
    }
    EXPECT_EQ(pNoted->m_nToggles, c.nToggles);
    EXPECT_EQ(pNoted->m_resizes, c.resizes);
    // The bar never takes the activation; a press on its edge activates
    // the frame.
    EXPECT_NE(::GetActiveWindow(), c.pBar->GetSafeHwnd());
    if (!c.resizes.empty()) {
      EXPECT_EQ(::GetActiveWindow(), FrameHwnd());
    }
  }

  // A bar that may neither dock nor float does not move; a press off its
  // buttons still closes the open popups.
  ClickOn(Find(pDocked, TK_ID_TOOLBAR_EXPAND));
  ASSERT_NE(OpenPopupOf(Find(pDocked, TK_ID_TOOLBAR_EXPAND)), nullptr);
  // Clears the flags that allow moving, with nothing to set. The same border press that gave one
  // drag above must now give none, yet still close the popup.
  pDocked->ModifyFlags(0, CTKToolBar::kDragFlags);
  pDocked->Noted()->Forget();
  pv::test::MouseDown(pv::test::Button::Left, ptBorder.x, ptBorder.y);
  pv::test::PumpUntilIdle();
  pv::test::MouseUp(pv::test::Button::Left, ptBorder.x, ptBorder.y);
  pv::test::PumpUntilIdle();
  EXPECT_TRUE(pDocked->Noted()->m_drags.empty());
  EXPECT_EQ(OpenPopupOf(Find(pDocked, TK_ID_TOOLBAR_EXPAND)), nullptr);
  m_pCommandBars->SetToolBarClass(nullptr);
}

// A floating bar of the popup type lays its controls out as a menu, under a
// caption with its close button, and has no sizing borders.
TEST_F(ToolBarTest, AFloatingPopupBarStacksItsControlsUnderItsCaption) {
  // The class given here overrides the usual one for this bar alone.
  CTKToolBar* pBar = m_pCommandBars->Add(u"Menu", TKBarPosition::Floating, RUNTIME_CLASS(CTKFloatingPopupBar));
  ASSERT_NE(pBar, nullptr);
  const char16_t* captions[] = {u"A", u"Longer item", u"Mid"};
  for (int i = 0; i < 3; ++i)
    pBar->GetControls()->AddByType(TKControlType::Button, kFirstButtonId + i)->SetCaption(captions[i]);
  pBar->OnRecalcLayout();
  Layout();
  constexpr int kCaption = TestPaintManager::kTextHeight + 4;
  CTKControl* pClose = Find(pBar, TK_ID_TOOLBAR_HIDE);
  ASSERT_TRUE(pClose && pClose->IsVisible());
  EXPECT_EQ(pClose->GetRect().Height(), kCaption);
  // The caption ends at 3 + 17 = 20. Each item must start at or below the end of the one before,
  // which together proves a single column in the order added.
  int nTop = 3 + kCaption;
  for (int i = 0; i < 3; ++i) {
    const CRect rc = Find(pBar, kFirstButtonId + i)->GetRect();
    EXPECT_GE(rc.top, nTop) << i;
    EXPECT_EQ(rc.Height(), TestPaintManager::kControlHeight) << i;
    // One column as wide as its longest item.
    EXPECT_EQ(rc.Width(), Find(pBar, kFirstButtonId + 1)->GetRect().Width()) << i;
    nTop = rc.bottom;
  }
  CRect rcWindow;
  ::GetWindowRect(pBar->GetSafeHwnd(), &rcWindow);
  const CPoint ptEdge(rcWindow.left + 1, rcWindow.CenterPoint().y);
  // The same spot on an ordinary floating bar lies within the left sizing border and would give
  // HTLEFT.
  EXPECT_NE(::SendMessage(pBar->GetSafeHwnd(), WM_NCHITTEST, 0, MAKELPARAM(ptEdge.x, ptEdge.y)), HTLEFT);
}

TEST_F(ToolBarTest, TheAddOrRemoveListNamesTheBarAndOffersCustomizeWhenTheSiteHandlesIt) {
  CTKToolBar* pBar = BarOfButtons(TKBarPosition::Top, 2);
  // The order matters: the command is added to the frame in the second round and never taken out,
  // so the round without it has to come first.
  for (const bool bHandled : {false, true}) {
    SCOPED_TRACE(bHandled);
    if (bHandled) m_pFrame->m_commands.insert(TK_ID_CUSTOMIZE);
    // Set after the command is added, so the site already handles it when it is handed to the
    // command bars.
    m_pCommandBars->SetSite(m_pFrame);
    auto* pPopup = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
    m_pCommandBars->FillCustomizePopup(pBar, pPopup);
    ASSERT_EQ(pPopup->GetControlCount(), bHandled ? 2 : 1);
    CTKControl* pEntry = pPopup->GetControl(0);
    EXPECT_EQ(pEntry->GetCaption(), CString(u"Standard"));
    ASSERT_NE(pEntry->GetCommandBar(), nullptr);
    EXPECT_EQ(pEntry->GetCommandBar()->GetControlCount(), 3) << "two buttons and the reset line";
    if (bHandled) {
      CTKControl* pCustomize = pPopup->GetControl(1);
      EXPECT_EQ(pCustomize->GetID(), static_cast<int>(TK_ID_CUSTOMIZE));
      EXPECT_TRUE(pCustomize->GetBeginGroup());
    }
    pPopup->InternalRelease();
  }
}

// Goes the whole way through the menus to the reset line, where the earlier reset test calls the
// bar directly. Cancel or OK, the menus must be gone; only the hidden button tells the two answers
// apart.
TEST_F(ToolBarTest, TheResetLineClosesTheMenusAndAsksFirst) {
  for (const int nAnswer : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(nAnswer);
    CTKToolBar* pBar = BarOfButtons(TKBarPosition::Top, 3);
    Find(pBar, kFirstButtonId)->SetHideFlag(kTKHideCustomize, TRUE);
    pBar->OnRecalcLayout();
    Layout();
    CTKControl* pChevron = Find(pBar, TK_ID_TOOLBAR_EXPAND);
    ClickOn(pChevron);
    CTKControl* pAdd = Find(OpenPopupOf(pChevron), TK_ID_TOOLBAR_ADDORREMOVE);
    ClickOn(pAdd);
    CTKControl* pEntry = OpenPopupOf(pAdd)->GetControl(0);
    ClickOn(pEntry);
    CTKPopupBar* pList = OpenPopupOf(pEntry);
    ASSERT_NE(pList, nullptr);

    // Has to be in place before the click, because the question is asked while the click is being
    // handled.
    pv::MessageBoxRecorder boxes;
    boxes.Answer(nAnswer);
    ClickOn(Find(pList, TK_ID_TOOLBAR_RESET));
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(GetMouseManager()->GetTrackedCount(), 0) << "every menu closed";
    EXPECT_EQ(Find(pBar, kFirstButtonId)->IsVisible() != FALSE, nAnswer == IDOK);
    ExpectSane(*pBar);
    m_pCommandBars->Remove(pBar);
  }
}

// Only the close button hides a floating bar; the window manager's close
// request leaves it as it is.
TEST_F(ToolBarTest, AFloatingBarOutlivesTheWindowManagersClose) {
  CTKToolBar* pBar = BarOfButtons(TKBarPosition::Floating, 2);
  const HWND hwndBar = pBar->GetSafeHwnd();
  ::SendMessage(hwndBar, WM_CLOSE, 0, 0);
  pv::test::PumpUntilIdle();
  // The default handling of WM_CLOSE destroys the window, so a window that survives shows that the
  // bar answers the message itself.
  EXPECT_TRUE(::IsWindow(hwndBar));
  EXPECT_TRUE(::IsWindowVisible(hwndBar));
  EXPECT_TRUE(pBar->IsVisible());
}

}  // namespace
