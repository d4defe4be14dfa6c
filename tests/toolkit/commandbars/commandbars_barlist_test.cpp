// The command bars' list of tool bars: adding, finding, removing, showing
// and hiding, docking and floating, and the walk over the visible bars.
#include <gtest/gtest.h>

#include <string>

#include "tests/toolkit/commandbars/owner_support.h"
#include "toolkit/commandbars/menubar.h"
#include "toolkit/commandbars/popupbar.h"

namespace cbtest {
namespace {

// The menu bar, with no menu loaded.
class MenuBarLike : public CTKMenuBar {
  // DECLARE_DYNCREATE gives the class a runtime class that can make objects without arguments. Add
  // is handed such a runtime class to choose the type of the new bar.
  DECLARE_DYNCREATE(MenuBarLike)
};
// The base named here enters the runtime class chain, so a check by runtime class sees a
// MenuBarLike as a CTKMenuBar too.
IMPLEMENT_DYNCREATE(MenuBarLike, CTKMenuBar)

using BarListTest = OwnerTest;

TEST_F(BarListTest, AddedBarsAreListedDockedAndFound) {
  CTKToolBar* pStandard = AddBar(u"Standard", TKBarPosition::Top, 2);
  CTKToolBar* pFormat = AddBar(u"Format", TKBarPosition::Left, 3);
  CTKToolBar* pFloating = AddBar(u"Tools", TKBarPosition::Floating, 4);
  ASSERT_TRUE(pStandard && pFormat && pFloating);
  // The rectangles read below are those the frame's layout gives the dock bars and the bars in
  // them, so it has to run before the geometry checks.
  Layout();

  EXPECT_EQ(m_pCommandBars->GetCount(), 3);
  // Indexes follow the order of adding, whatever side a bar is on, while FindToolBar goes by bar
  // id: the floating bar has index 2 and id 4.
  EXPECT_EQ(m_pCommandBars->GetAt(0), pStandard);
  EXPECT_EQ(m_pCommandBars->GetAt(2), pFloating);
  // An index past the end or below zero answers null, so a caller may probe without checking the
  // count first.
  EXPECT_EQ(m_pCommandBars->GetAt(3), nullptr);
  EXPECT_EQ(m_pCommandBars->GetAt(-1), nullptr);
  EXPECT_EQ(m_pCommandBars->IndexOf(pFormat), 1);
  EXPECT_EQ(m_pCommandBars->FindToolBar(4), pFloating);
  EXPECT_EQ(m_pCommandBars->FindToolBar(9), nullptr);

  // Docked bars are children of their side's dock bar and lie inside it.
  CTKDockBar* pTop = m_pCommandBars->GetDockBar(TKBarPosition::Top);
  EXPECT_EQ(pStandard->GetDockBar(), pTop);
  EXPECT_EQ(::GetParent(pStandard->GetSafeHwnd()), pTop->GetSafeHwnd());
  EXPECT_EQ(pStandard->GetPosition(), TKBarPosition::Top);
  EXPECT_EQ(pFormat->GetPosition(), TKBarPosition::Left);
  EXPECT_EQ(pFormat->GetDockBar(), m_pCommandBars->GetDockBar(TKBarPosition::Left));
  CRect rcTop = ScreenRect(pTop);
  CRect rcBar = ScreenRect(pStandard);
  EXPECT_FALSE(rcBar.IsRectEmpty());
  // Vertically the bar must lie wholly between the top and bottom of the dock bar. Horizontally an
  // overlap is enough for this check.
  EXPECT_TRUE(CRect().IntersectRect(rcTop, rcBar) && CRect().IntersectRect(rcTop, rcBar) && rcTop.top <= rcBar.top &&
              rcBar.bottom <= rcTop.bottom)
      << "the bar lies in the top dock bar";
  // The floating bar is an owned pop-up window of the frame.
  EXPECT_EQ(pFloating->GetDockBar(), nullptr);
  EXPECT_EQ(pFloating->GetPosition(), TKBarPosition::Floating);
  EXPECT_TRUE(pFloating->GetStyle() & WS_POPUP);
  // A pop-up window has an owner instead of a parent, so the link to the frame is read with
  // GW_OWNER, where the docked bar above needed GetParent.
  EXPECT_EQ(::GetWindow(pFloating->GetSafeHwnd(), GW_OWNER), FrameHwnd());
  EXPECT_TRUE(pFloating->IsVisibleOnScreen());
  for (int i = 0; i < m_pCommandBars->GetCount(); ++i) ExpectSane(*m_pCommandBars->GetAt(i));
}

// Each side has a fixed control id, style and window text. The table pins them together, so
// changing one value for a side fails with that side's text in the message.
TEST_F(BarListTest, DockBarsHaveTheirIdsStylesAndTexts) {
  struct Case {
    TKBarPosition position;
    int nID;
    DWORD dwStyle;
    const char* text;
  };
  const Case cases[] = {
      {TKBarPosition::Top, 0xE81B, 0x2800, "tkBarTop"},
      {TKBarPosition::Bottom, 0xE81E, 0x8200, "tkBarBottom"},
      {TKBarPosition::Left, 0xE81C, 0x1400, "tkBarLeft"},
      {TKBarPosition::Right, 0xE81D, 0x4100, "tkBarRight"},
  };
  for (const Case& c : cases) {
    CTKDockBar* pDockBar = m_pCommandBars->GetDockBar(c.position);
    ASSERT_NE(pDockBar, nullptr);
    EXPECT_TRUE(pDockBar->IsKindOf(RUNTIME_CLASS(CTKDockBar)));
    EXPECT_EQ(pDockBar->GetCommandBars(), m_pCommandBars.get());
    EXPECT_EQ(::GetDlgCtrlID(pDockBar->GetSafeHwnd()), c.nID) << c.text;
    EXPECT_EQ(pDockBar->GetBarStyle(), c.dwStyle) << c.text;
    EXPECT_EQ(pDockBar->GetPosition(), c.position) << c.text;
    EXPECT_EQ(::GetParent(pDockBar->GetSafeHwnd()), FrameHwnd());
    const DWORD dwStyle = pDockBar->GetStyle();
    // The mask is compared with itself, so its bits must all be set while the other style bits
    // stay free.
    EXPECT_EQ(dwStyle & 0x56000000u, 0x56000000u) << c.text;
    CString strText;
    pDockBar->GetWindowText(strText);
    EXPECT_EQ(Narrow(strText), c.text);
  }
  // Floating is a position without a dock bar, and callers get null for it rather than some
  // default side.
  EXPECT_EQ(m_pCommandBars->GetDockBar(TKBarPosition::Floating), nullptr);
}

// Both conditions must hold. A plain tool bar with id 1 is not the menu bar, and neither is a bar
// of the menu bar type whose id is 2 or 0.
TEST_F(BarListTest, MenuBarIsTheBarWithIdOneOfTheMenuBarType) {
  struct Case {
    bool bMenuType;
    int nBarID;
    bool bFound;
  };
  const Case cases[] = {{true, 1, true}, {false, 1, false}, {true, 2, false}, {true, 0, false}};
  for (const Case& c : cases) {
    // A null runtime class still makes a bar, of a type that GetMenuBar does not accept.
    CTKToolBar* pBar =
        m_pCommandBars->Add(u"Menu", TKBarPosition::Top, c.bMenuType ? RUNTIME_CLASS(MenuBarLike) : nullptr);
    ASSERT_NE(pBar, nullptr);
    pBar->SetBarID(c.nBarID);
    EXPECT_EQ(m_pCommandBars->GetMenuBar(), c.bFound ? pBar : nullptr) << c.nBarID << " " << c.bMenuType;
    // The bar goes before the next case, since a menu bar left over from the first row would be
    // found in the later ones and hide their null result.
    m_pCommandBars->Remove(pBar);
  }
  // Id 0 names no bar, even when bars have it.
  AddBar(u"NoId", TKBarPosition::Top, 0);
  // The bar with id 0 is in the list at this point, so the null comes from the id asked for and
  // not from an empty list.
  EXPECT_EQ(m_pCommandBars->FindToolBar(0), nullptr);
}

TEST_F(BarListTest, AClassThatIsNoToolBarMakesNothing) {
  EXPECT_EQ(m_pCommandBars->Add(u"Wrong", TKBarPosition::Top, RUNTIME_CLASS(CTKDockBar)), nullptr);
  // A side without a window to dock into refuses the bar.
  CTKCommandBars noSite;
  // Without a site there is no frame to hold dock bars, so even Top, which works in the other
  // tests, has nowhere to put the bar.
  EXPECT_EQ(noSite.Add(u"Lost", TKBarPosition::Top), nullptr);
  EXPECT_EQ(noSite.Add(u"Nowhere", TKBarPosition::None), nullptr);
  // A refused bar must not stay behind as an entry. Both lists are counted, because the wrong
  // class and the missing dock bar are separate ways to fail.
  EXPECT_EQ(noSite.GetCount(), 0);
  EXPECT_EQ(m_pCommandBars->GetCount(), 0);
}

// AddCustomToolBar sends the site one request while it makes the bar. The record describes the bar
// and points to it, so the site can change the bar before the caller gets it.
TEST_F(BarListTest, CustomToolBarAsksTheSiteWithItsRecord) {
  struct Case {
    BOOL bTearOff;
    TKBarPosition position;
  };
  const Case cases[] = {{FALSE, TKBarPosition::Top}, {TRUE, TKBarPosition::Floating}};
  for (const Case& c : cases) {
    TK_CREATEBAR_REQUEST seen;
    int nAsked = 0;
    m_pFrame->m_handlers[TK_CBM_CREATECOMMANDBAR] = [&](WPARAM wParam, LPARAM lParam) -> LRESULT {
      ++nAsked;
      EXPECT_EQ(wParam, 0u);
      auto* pRequest = reinterpret_cast<TK_CREATEBAR_REQUEST*>(lParam);
      // The record is copied so that its fields can be checked after the call has returned, when
      // the pointer in lParam need not be valid any more.
      seen = *pRequest;
      // The site adjusts the bar it is given.
      pRequest->pCommandBar->ModifyFlags(0, kTKBarFlagFloating);
      return 0;
    };
    CTKToolBar* pBar = m_pCommandBars->AddCustomToolBar(u"Mine", 1000, c.bTearOff);
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(nAsked, 1);
    EXPECT_EQ(seen.pCommandBar, pBar);
    EXPECT_FALSE(seen.bPopupBar);
    EXPECT_FALSE(seen.bExpandBar);
    EXPECT_TRUE(seen.bCustomBar);
    EXPECT_EQ(seen.bTearOffBar, c.bTearOff);
    EXPECT_EQ(Narrow(seen.strCaption), "Mine");
    EXPECT_EQ(seen.nID, 1000);

    // The handler cleared this flag during the request, so nothing that runs after the request may
    // write the default flags back.
    EXPECT_EQ(pBar->GetFlags() & kTKBarFlagFloating, 0u) << "the site's change stays";
    EXPECT_EQ(Narrow(pBar->GetTitle()), "Mine");
    EXPECT_EQ(pBar->GetBarID(), 1000);
    EXPECT_FALSE(pBar->IsBuiltIn());
    EXPECT_EQ(pBar->IsTearOff(), c.bTearOff);
    // The position does not follow the flag: in the tear-off case the site cleared the floating
    // flag, yet the bar is still at Floating.
    EXPECT_EQ(pBar->GetPosition(), c.position);
    EXPECT_EQ(m_pCommandBars->IndexOf(pBar), m_pCommandBars->GetCount() - 1);
    if (!c.bTearOff) {
      // Laid out at once: the bar's window already lies in the top dock bar.
      EXPECT_EQ(pBar->GetDockBar(), m_pCommandBars->GetDockBar(TKBarPosition::Top));
      // No Layout call comes before this. The height is above zero because adding the docked bar
      // has already laid out the frame.
      CRect rcDock = ScreenRect(m_pCommandBars->GetDockBar(TKBarPosition::Top));
      EXPECT_GT(rcDock.Height(), 0);
    }
    m_pCommandBars->Remove(pBar);
  }
}

TEST_F(BarListTest, RemoveTakesTheBarOutOfItsDockBarAndTheList) {
  CTKToolBar* pFirst = AddBar(u"First", TKBarPosition::Top, 2);
  CTKToolBar* pSecond = AddBar(u"Second", TKBarPosition::Top, 3);
  Layout();
  // The handle is saved before the removal, so that Windows can be asked about it later without
  // going through the removed bar.
  const HWND hwndFirst = pFirst->GetSafeHwnd();
  CTKDockBar* pTop = m_pCommandBars->GetDockBar(TKBarPosition::Top);
  // Each bar docked without a place opens a row of its own: null, First,
  // null, Second, null.
  ASSERT_EQ(pTop->GetDockedCount(), 5);
  // FindBar counts the null separators as places, so the first bar of the first row is at 1 and
  // not at 0.
  ASSERT_EQ(pTop->FindBar(pFirst), 1);

  m_pCommandBars->Remove(pFirst);
  EXPECT_FALSE(::IsWindow(hwndFirst));
  EXPECT_EQ(pTop->FindBar(pFirst), -1);
  // Taking First out of null, First, null, Second, null leaves two nulls side by side. One of them
  // goes too, which gives null, Second, null: three entries with Second at 1.
  EXPECT_EQ(pTop->GetDockedCount(), 3) << "the emptied row went with its separator";
  EXPECT_EQ(pTop->GetDockedCommandBar(1), pSecond);
  EXPECT_EQ(m_pCommandBars->GetCount(), 1);
  // Indexes of later bars move down on a removal, so an index kept from before Remove no longer
  // names the same bar.
  EXPECT_EQ(m_pCommandBars->IndexOf(pSecond), 0);

  const HWND hwndSecond = pSecond->GetSafeHwnd();
  AddBar(u"Third", TKBarPosition::Floating, 4);
  // One docked and one floating bar are listed here, so RemoveAll has to clean up a dock bar row
  // as well as a free window.
  m_pCommandBars->RemoveAll();
  EXPECT_EQ(m_pCommandBars->GetCount(), 0);
  EXPECT_EQ(pTop->GetDockedCount(), 1) << "only the leading separator stays";
  EXPECT_EQ(pTop->GetDockedCommandBar(0), nullptr);
  EXPECT_FALSE(::IsWindow(hwndSecond));
  Layout();
  EXPECT_EQ(ScreenRect(pTop).Height(), 0) << "an empty dock bar takes no room";
}

TEST_F(BarListTest, ToggleVisibleShowsAndHidesAndTellsTheSite) {
  CTKToolBar* pBar = AddBar(u"Standard", TKBarPosition::Top, 2);
  Layout();
  const int nHeight = ScreenRect(m_pCommandBars->GetDockBar(TKBarPosition::Top)).Height();
  ASSERT_GT(nHeight, 0);
  // Cleared here so that the TRUE checked below can come from the toggle and not from adding the
  // bar.
  m_pCommandBars->GetCommandBarsOptions()->bDirty = FALSE;

  // The argument is an index into the list, not a bar id: this bar has id 2 and index 0.
  m_pCommandBars->ToggleVisible(0);
  EXPECT_FALSE(pBar->IsVisible());
  EXPECT_FALSE(::IsWindowVisible(pBar->GetSafeHwnd()));
  EXPECT_TRUE(m_pCommandBars->GetCommandBarsOptions()->bDirty);
  ASSERT_EQ(m_pFrame->Count(TK_CBM_TOOLBARVISIBLECHANGED), 1);
  Layout();
  // The hidden bar keeps its place in the list, but its row takes no height once the frame is laid
  // out again.
  EXPECT_EQ(ScreenRect(m_pCommandBars->GetDockBar(TKBarPosition::Top)).Height(), 0);

  m_pCommandBars->ToggleVisible(0);
  EXPECT_TRUE(pBar->IsVisible());
  Layout();
  EXPECT_TRUE(pBar->IsVisibleOnScreen());
  EXPECT_EQ(ScreenRect(m_pCommandBars->GetDockBar(TKBarPosition::Top)).Height(), nHeight);
  // The messages of both toggles are still recorded. wParam is the bar and lParam its new state,
  // so hiding and then showing gives 0, 1 in that order.
  std::vector<LPARAM> visibility;
  for (const auto& m : m_pFrame->m_messages)
    if (m.message == TK_CBM_TOOLBARVISIBLECHANGED) {
      EXPECT_EQ(m.wParam, reinterpret_cast<WPARAM>(pBar));
      visibility.push_back(m.lParam);
    }
  EXPECT_EQ(visibility, (std::vector<LPARAM>{0, 1}));
  m_pCommandBars->ToggleVisible(5);  // no such bar: nothing happens
}

// An ordinary bar stays in the list when hidden, as the toggle test shows. A torn-off one is
// dropped and its window destroyed, so its pointer must not be used after it is hidden.
TEST_F(BarListTest, HidingATornOffBarRemovesIt) {
  CTKToolBar* pBar = m_pCommandBars->AddCustomToolBar(u"Torn", 1001, TRUE);
  ASSERT_NE(pBar, nullptr);
  const HWND hwnd = pBar->GetSafeHwnd();
  m_pCommandBars->ToggleVisible(m_pCommandBars->IndexOf(pBar));
  EXPECT_EQ(m_pCommandBars->GetCount(), 0);
  EXPECT_FALSE(::IsWindow(hwnd));
}

// Every move must take the bar out of its old dock bar, switch the window between child and
// pop-up, and update the position. The checks after each step cover these together.
TEST_F(BarListTest, DockingMovesBarsBetweenSidesAndFloating) {
  CTKToolBar* pBar = AddBar(u"Standard", TKBarPosition::Top, 2);
  CTKDockBar* pTop = m_pCommandBars->GetDockBar(TKBarPosition::Top);
  CTKDockBar* pRight = m_pCommandBars->GetDockBar(TKBarPosition::Right);
  ASSERT_TRUE(m_pCommandBars->DockCommandBar(pBar, TKBarPosition::Right));
  EXPECT_EQ(pTop->GetDockedCount(), 1) << "only the leading separator stays";
  EXPECT_EQ(pTop->FindBar(pBar), -1);
  // The right side now holds null, bar, null. The bar is at 1 again because a new row starts
  // behind the leading separator.
  EXPECT_EQ(pRight->FindBar(pBar), 1);
  EXPECT_EQ(pBar->GetPosition(), TKBarPosition::Right);
  EXPECT_EQ(::GetParent(pBar->GetSafeHwnd()), pRight->GetSafeHwnd());

  ASSERT_TRUE(m_pCommandBars->FloatCommandBar(pBar));
  EXPECT_EQ(pRight->GetDockedCount(), 1);
  EXPECT_EQ(pRight->FindBar(pBar), -1);
  EXPECT_EQ(pBar->GetDockBar(), nullptr);
  EXPECT_EQ(pBar->GetPosition(), TKBarPosition::Floating);
  // WS_CHILD and WS_POPUP exclude each other, so floating has to clear one as it sets the other,
  // and docking does the reverse.
  EXPECT_TRUE(pBar->GetStyle() & WS_POPUP);
  EXPECT_FALSE(pBar->GetStyle() & WS_CHILD);

  ASSERT_TRUE(pBar->SetPosition(TKBarPosition::Bottom));
  EXPECT_EQ(pBar->GetDockBar(), m_pCommandBars->GetDockBar(TKBarPosition::Bottom));
  EXPECT_TRUE(pBar->GetStyle() & WS_CHILD);
  EXPECT_FALSE(pBar->GetStyle() & WS_POPUP);
  // Positions without a dock bar refuse.
  EXPECT_FALSE(m_pCommandBars->DockCommandBar(pBar, TKBarPosition::Popup));
  // This form takes a drop rectangle and a dock bar. With a null dock bar there is no target, and
  // the call reports failure.
  EXPECT_FALSE(m_pCommandBars->DockCommandBar(pBar, nullptr, nullptr));
  EXPECT_FALSE(pBar->SetPosition(TKBarPosition::None));
  // The three refused requests have changed nothing: the bar is still docked at the bottom, where
  // the last successful call put it.
  EXPECT_EQ(pBar->GetPosition(), TKBarPosition::Bottom);
  ExpectSane(*pBar);
}

// "N pixels outside" is the distance from the dock bar's rectangle: left -
// N and right + N, top - N and bottom + N.
TEST_F(BarListTest, CanDockWithinNineteenPixelsOnEverySide) {
  // An empty dock bar has no height, so a bar is needed to give the top one a rectangle with a
  // real middle.
  AddBar(u"Standard", TKBarPosition::Top, 2);
  Layout();
  CTKDockBar* pTop = m_pCommandBars->GetDockBar(TKBarPosition::Top);
  const CRect rc = ScreenRect(pTop);
  ASSERT_FALSE(rc.IsRectEmpty());
  // Each test point leaves the rectangle on one side and keeps to the middle on the other axis, so
  // a single distance decides the answer.
  const int midX = rc.CenterPoint().x;
  const int midY = rc.CenterPoint().y;
  struct Case {
    const char* side;
    CPoint pt19;
    CPoint pt20;
  };
  const Case cases[] = {
      {"left", {rc.left - 19, midY}, {rc.left - 20, midY}},
      {"right", {rc.right + 19, midY}, {rc.right + 20, midY}},
      {"top", {midX, rc.top - 19}, {midX, rc.top - 20}},
      {"bottom", {midX, rc.bottom + 19}, {midX, rc.bottom + 20}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m_pCommandBars->CanDock(c.pt19), pTop) << c.side << " 19";
    // At 20 pixels the top dock bar must not answer. Another dock bar may be near enough, so the
    // check does not ask for null.
    EXPECT_NE(m_pCommandBars->CanDock(c.pt20), pTop) << c.side << " 20";
    // The preferred dock bar is asked first, by the same measure.
    CTKDockBar* pBottom = m_pCommandBars->GetDockBar(TKBarPosition::Bottom);
    // The bottom dock bar is preferred but too far away, so the search goes on and still finds the
    // top one.
    EXPECT_EQ(m_pCommandBars->CanDock(c.pt19, pBottom), pTop) << c.side;
  }
  EXPECT_EQ(m_pCommandBars->CanDock(rc.CenterPoint(), pTop), pTop);
  EXPECT_EQ(m_pCommandBars->CanDock(CPoint(1200, 780)), nullptr);
}

// The walk leaves the start index, moves by the step and wraps at the ends. In "vhvh" it goes from
// 2 by +1 past the hidden bar 3 and round to 0. From -1 it finds the first visible bar going
// forward, 0, and the last going back, 2. An index past the end, as 5 in "vh", counts as no start.
TEST_F(BarListTest, NextVisibleBarTable) {
  struct Case {
    const char* visible;  // one letter per bar: v shows, h is hidden
    int nIndex;
    int nStep;
    int nExpected;
  };
  // When no other bar is visible the start index itself comes back, even if that bar is hidden:
  // "hhhh" from 1 gives 1. A caller must therefore not take the result as proof of a visible bar.
  const Case cases[] = {
      {"", -1, 1, -1},    {"", 0, 1, -1},      {"", -1, -1, -1},    {"vhvh", -1, 1, 0},   {"vhvh", -1, -1, 2},
      {"vhvh", 0, 1, 2},  {"vhvh", 2, 1, 0},   {"vhvh", 0, -1, 2},  {"vhvh", 2, -1, 0},   {"vhvh", 1, 1, 2},
      {"hhhv", -1, 1, 3}, {"vhhh", -1, -1, 0}, {"hhhh", -1, 1, -1}, {"hhhh", -1, -1, -1}, {"hhhh", 1, 1, 1},
      {"hhhh", 1, -1, 1}, {"hvhh", 1, 1, 1},   {"hvhh", 1, -1, 1},  {"vh", 5, 1, 0},      {"hh", 5, 1, -1},
  };
  for (const Case& c : cases) {
    // The bars of the previous case must go first, or their indexes would shift those that the
    // table expects.
    m_pCommandBars->RemoveAll();
    const std::string visible = c.visible;
    for (size_t i = 0; i < visible.size(); ++i) {
      CTKToolBar* pBar = AddBar(u"Bar", TKBarPosition::Top, static_cast<int>(i) + 2);
      ASSERT_NE(pBar, nullptr);
      if (visible[i] == 'h') pBar->SetVisible(FALSE);
    }
    Layout();
    EXPECT_EQ(m_pCommandBars->GetNextVisibleBar(c.nIndex, c.nStep), c.nExpected)
        << c.visible << " from " << c.nIndex << " step " << c.nStep;
  }
}

TEST_F(BarListTest, FindControlSearchesFromTheLastBar) {
  CTKToolBar* pFirst = AddBar(u"First", TKBarPosition::Top, 2);
  CTKToolBar* pSecond = AddBar(u"Second", TKBarPosition::Top, 3);
  CTKControl* pInFirst = pFirst->GetControls()->AddByType(TKControlType::Button, 700);
  CTKControl* pInSecond = pSecond->GetControls()->AddByType(TKControlType::Button, 700);
  // Both bars have a button with id 700. Plain matches a control of any type here, while Popup two
  // lines below matches neither button.
  EXPECT_EQ(m_pCommandBars->FindControl(TKControlType::Plain, 700, FALSE, FALSE), pInSecond);
  EXPECT_EQ(m_pCommandBars->FindControl(TKControlType::Button, 700, TRUE, FALSE), pInSecond);
  EXPECT_EQ(m_pCommandBars->FindControl(TKControlType::Popup, 700, FALSE, FALSE), nullptr);
  pSecond->SetVisible(FALSE);
  // With the third argument TRUE a hidden bar is passed over and the search reaches the first bar.
  // With FALSE, on the next line, the hidden bar still answers.
  EXPECT_EQ(m_pCommandBars->FindControl(TKControlType::Plain, 700, TRUE, FALSE), pInFirst);
  EXPECT_EQ(m_pCommandBars->FindControl(TKControlType::Plain, 700, FALSE, FALSE), pInSecond);
  EXPECT_EQ(m_pCommandBars->FindControl(TKControlType::Plain, 701, FALSE, FALSE), nullptr);
}

// A row too long for the frame: the first bar hides what does not fit and
// the bars after it still lie inside the dock bar, in their order.
TEST_F(BarListTest, BarsOfARowStayInsideTheDockBar) {
  CTKToolBar* pLong = AddBar(u"Long", TKBarPosition::Top, 2);
  for (int i = 0; i < 30; ++i) pLong->GetControls()->AddByType(TKControlType::Button, 700 + i)->SetCaption(u"Button");
  Layout();
  // The second bar is dropped at the right end of the first one's row.
  CTKDockBar* pTop = m_pCommandBars->GetDockBar(TKBarPosition::Top);
  const CRect rcRow = ScreenRect(pTop);
  CTKToolBar* pShort = AddBar(u"Short", TKBarPosition::Floating, 3);
  // The drop rectangle is 50 pixels wide, ends 10 pixels before the right edge and has the height
  // of the row, so it names this row and a place at its end.
  const CRect rcDrop(rcRow.right - 60, rcRow.top, rcRow.right - 10, rcRow.bottom);
  ASSERT_TRUE(m_pCommandBars->DockCommandBar(pShort, &rcDrop, pTop));
  Layout();
  const CRect rcDock = ScreenRect(pTop);
  const CRect rcLong = ScreenRect(pLong);
  const CRect rcShort = ScreenRect(pShort);
  EXPECT_GE(rcLong.left, rcDock.left);
  EXPECT_LE(rcLong.right, rcShort.left) << "in their order";
  EXPECT_LE(rcShort.right, rcDock.right);
  EXPECT_EQ(rcShort.top, rcLong.top) << "in one row";
  // 729 is the last of the thirty buttons added. It carries the wrap flag because the row ran out
  // of room, not because someone hid it.
  EXPECT_EQ(pLong->GetControls()->FindControl(729)->GetHideFlags(), kTKHideWrap);
}

TEST_F(BarListTest, TheOwnerGoingTakesItsBarsAndDockBarsWithIt) {
  std::vector<HWND> windows;
  windows.push_back(AddBar(u"Standard", TKBarPosition::Top, 2)->GetSafeHwnd());
  windows.push_back(AddBar(u"Tools", TKBarPosition::Floating, 3)->GetSafeHwnd());
  windows.push_back(m_pCommandBars->AddCustomToolBar(u"Torn", 4, TRUE)->GetSafeHwnd());
  // The values 0 to 3 are the four sides that have a dock bar. Their windows belong to the command
  // bars and must go with them.
  for (int i = 0; i < 4; ++i)
    windows.push_back(m_pCommandBars->GetDockBar(static_cast<TKBarPosition>(i))->GetSafeHwnd());
  m_pCommandBars->GetContextMenus()->AddPopup(CTKPopupBar::CreatePopupBar(m_pCommandBars.get()));
  Layout();
  // The frame's pointer is cleared first, so that messages during the teardown and the later
  // RecalcLayout do not reach command bars that are gone.
  m_pFrame->m_pCommandBars = nullptr;
  m_pCommandBars.reset();
  for (HWND hwnd : windows) EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_TRUE(::IsWindow(FrameHwnd()));
  // The frame lays out without them.
  m_pFrame->RecalcLayout();
  pv::test::PumpUntilIdle();
}

// The frame may go first: its windows take the bars' windows with them and
// the command bars let go of the rest.
TEST_F(BarListTest, TheFrameGoingFirstLeavesNothingBehind) {
  AddBar(u"Standard", TKBarPosition::Top, 2);
  AddBar(u"Tools", TKBarPosition::Floating, 3);
  Layout();
  m_pFrame->m_pCommandBars = nullptr;
  m_pFrame->DestroyWindow();
  pv::test::PumpUntilIdle();
  // Bars may still be listed after the frame has gone, but none may keep a window handle, since
  // the windows were destroyed with their parent or owner.
  for (int i = 0; i < m_pCommandBars->GetCount(); ++i) {
    EXPECT_FALSE(m_pCommandBars->GetAt(i)->GetSafeHwnd());
  }
  m_pCommandBars.reset();
}

TEST_F(BarListTest, VerticalPositionsAreLeftRightAndPopup) {
  // The loop also runs over the values that are not vertical, so a position wrongly counted as
  // vertical fails as surely as a missing one.
  for (int n = 0; n <= 7; ++n) {
    const auto position = static_cast<TKBarPosition>(n);
    EXPECT_EQ(CTKCommandBars::IsVerticalBarPositionEx(position), n == 2 || n == 3 || n == 5) << n;
  }
}

}  // namespace
}  // namespace cbtest
