// A reduced group opening in its pop-up, and the groups row scrolling when
// nothing can give way any more.
#include <vector>

#include "tests/toolkit/common/input_test_support.h"
#include "tests/toolkit/ribbon/ribbon_support.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/ribbon/ribbonpopups.h"

namespace ribbontest {
namespace {

// Covers what happens when the groups need more room than the frame gives. In the first fixture a
// narrow frame reduces a group to one button, and a click on it opens a pop-up holding a copy of
// the group, whose controls are then checked and clicked. The second fixture forbids reducing, so
// the same ribbon keeps its full layout and scrolls, either by a held mouse button or by direct
// calls to OnGroupsScroll. Both read positions and pixels back from the ribbon after layout.
class RibbonGroupPopupTest : public RibbonTest {
 protected:
  RibbonGroupPopupTest() { BuildTestRibbon(); }
  CTKRibbonGroup* Group(UINT nId) const { return m_pRibbon->FindGroup(static_cast<int>(nId)); }
};

TEST_F(RibbonGroupPopupTest, AReducedGroupOpensACopyOfItsControlsInAPopup) {
  SetClientWidth(330);
  CTKRibbonGroup* pEdit = Group(IDG_EDIT);
  ASSERT_TRUE(pEdit->IsReduced()) << Describe();
  CTKRibbonGroupControlPopup* pButton = pEdit->GetControlGroupPopup();
  ASSERT_TRUE(pButton->IsVisible());
  EXPECT_EQ(pButton->GetRect(), pEdit->GetRect());
  // The group keeps its controls while reduced; they are only hidden, so the count and the ids
  // remain readable.
  for (int i = 0; i < pEdit->GetCount(); ++i) EXPECT_FALSE(pEdit->GetAt(i)->IsVisible()) << i;
  // The reduced group shows its large button, not the group frame.
  EXPECT_TRUE(Shows(m_pRibbon, pButton->GetRect(), CellColour(kGroupButton, 0)));
  // Below its one-line caption the button shows the drop-down glyph.
  const CRect rcButton = pButton->GetRect();
  // Counts dark pixels in a strip 13 wide and 12 high around the button's centre line. The channel
  // sum runs from 0 to 765, so below 400 takes in the glyph's dark pixels, and three are enough
  // whatever its exact shape.
  int nInk = 0;
  for (int y = rcButton.bottom - 14; y < rcButton.bottom - 2; ++y)
    for (int x = rcButton.CenterPoint().x - 6; x <= rcButton.CenterPoint().x + 6; ++x) {
      const COLORREF clr = Pixel(m_pRibbon, CPoint(x, y));
      if (GetRValue(clr) + GetGValue(clr) + GetBValue(clr) < 400) ++nInk;  // far darker than the face
    }
  EXPECT_GE(nInk, 3);

  Click(m_pRibbon, pButton->GetRect().CenterPoint());
  auto* pPopup = dynamic_cast<CTKRibbonGroupPopupToolBar*>(pButton->GetCommandBar());
  ASSERT_NE(pPopup, nullptr);
  ASSERT_TRUE(::IsWindowVisible(pPopup->GetSafeHwnd()));
  CTKRibbonGroup* pCopy = pPopup->GetGroupCopy();
  ASSERT_EQ(pCopy->GetCount(), 3);
  EXPECT_FALSE(pCopy->IsReduced());
  EXPECT_EQ(pCopy->GetAt(0)->GetID(), static_cast<int>(ID_FIND));
  EXPECT_EQ(pCopy->GetAt(0)->GetStyle(), TKButtonStyle::IconAboveCaption);
  for (int i = 0; i < pCopy->GetCount(); ++i) {
    EXPECT_TRUE(pCopy->GetAt(i)->IsVisible()) << i;
    // The copy's controls belong to the pop-up and not to the ribbon, so their rectangles are in
    // the pop-up's client coordinates, as the click below relies on.
    EXPECT_EQ(pCopy->GetAt(i)->GetParent(), pPopup);
  }
  CRect rcClient;
  pPopup->GetClientRect(&rcClient);
  EXPECT_EQ(rcClient.Height(), m_pRibbon->GetGroupHeight() - 7);
  // The group's frame, not the pop-up background, shows round the controls.
  EXPECT_TRUE(Shows(pPopup, CRect(pCopy->GetRect().left + 2, pCopy->GetRect().bottom - 8, pCopy->GetRect().right - 2,
                                  pCopy->GetRect().bottom - 4),
                    CellColour(kGroupCaption, 0)));

  // A command of the copy runs the command of the control it copies.
  m_pFrame->m_commands.insert(ID_REPLACE);
  // The count is taken before the click, so that a rise can only come from what follows. The id is
  // looked for separately, in the low word of wParam, where WM_COMMAND carries it.
  const int nBefore = m_pFrame->Count(WM_COMMAND);
  Click(pPopup, pCopy->GetAt(1)->GetRect().CenterPoint());
  bool bReplace = false;
  for (const auto& m : m_pFrame->m_messages)
    bReplace = bReplace || (m.message == WM_COMMAND && LOWORD(m.wParam) == ID_REPLACE);
  EXPECT_GT(m_pFrame->Count(WM_COMMAND), nBefore);
  EXPECT_TRUE(bReplace);
  CTKCommandBars::ClosePopups();
  pv::test::PumpUntilIdle();
  ExpectRibbonSane();
}

class RibbonScrollTest : public RibbonTest {
 protected:
  RibbonScrollTest() {
    BuildTestRibbon();
    // No group gives way: the row scrolls instead.
    CTKRibbonGroups* pGroups = m_pRibbon->GetTab(0)->GetGroups();
    // Reducing is switched off before the frame narrows, so the layout at 400 pixels already finds
    // no group that may give way.
    for (int i = 0; i < pGroups->GetCount(); ++i) pGroups->GetAt(i)->SetAllowReduceLevels(0);
    SetClientWidth(400);
  }
  int ScrollPos() const { return m_pRibbon->GetTab(0)->GetGroups()->GetScrollPos(); }
  CTKControl* Button(BOOL bLeft) const { return m_pRibbon->GetScrollButton(bLeft); }
};

TEST_F(RibbonScrollTest, OnlyTheButtonsWithSomethingBeyondThemShow) {
  EXPECT_EQ(Describe(), "LLL|LLLSSS|SSSSSS|LLL|LSS");
  EXPECT_EQ(ScrollPos(), 0);
  EXPECT_FALSE(Button(TRUE)->IsVisible());
  ASSERT_TRUE(Button(FALSE)->IsVisible());
  const CRect rcGroups = m_pRibbon->GetGroupsRect();
  // The button is 13 pixels wide: it covers the last 12 of the row and reaches one pixel past its
  // right edge.
  EXPECT_EQ(Button(FALSE)->GetRect(), CRect(rcGroups.right - 12, rcGroups.top, rcGroups.right + 1, rcGroups.bottom));
  // The right button is drawn from the package's image and glyph.
  const CRect rcButton = Button(FALSE)->GetRect();
  EXPECT_EQ(Pixel(m_pRibbon, CPoint(rcButton.left + 2, rcButton.top + 4)), CellColour(kScrollRight, 0));
  const CPoint c = rcButton.CenterPoint();
  EXPECT_EQ(Pixel(m_pRibbon, c), CellColour(kScrollRightGlyph, 0));
}

TEST_F(RibbonScrollTest, HoldingAButtonScrollsAtOnceThenAfterFourFifthsThenEveryTenthOfTheDoubleClickTime) {
  // The delays derive from this system setting: four fifths of 500 is 400 ms and a tenth is 50 ms.
  // With another setting the sample times below would not match.
  ASSERT_EQ(::GetDoubleClickTime(), 500u);
  const CPoint pt = ScreenPoint(m_pRibbon, Button(FALSE)->GetRect().CenterPoint());
  // One step per 10 ms tick: the positions seen along the way.
  std::vector<int> seen;
  std::vector<std::function<void()>> steps;
  for (int i = 0; i < 56; ++i) steps.push_back([&] { seen.push_back(ScrollPos()); });
  // The release is the 57th step, due at about 570 ms, after the last sample. It has to come from
  // the script, since the button is held while the samples are taken.
  steps.push_back([&] { pv::test::MouseUp(pv::test::Button::Left, pt.x, pt.y); });
  // The ticker starts before the press so that the first tick already sees the first step. Its
  // steps refer to seen and pt, which are declared earlier and so outlive it.
  tktest::ScriptTicker ticker(steps);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
  pv::test::PumpUntilIdle();
  ASSERT_GE(seen.size(), 56u);
  // Tick i runs at (i + 1) * 10 ms after the press.
  EXPECT_EQ(seen[0], 40) << "one step at once";
  // Repeats fall at 400, 450, 500 and 550 ms and add 40 pixels each. The samples keep 10 ms away
  // from those moments, on one side or the other.
  EXPECT_EQ(seen[38], 40) << "390 ms";
  EXPECT_EQ(seen[40], 80) << "410 ms: the first repeat after 400";
  EXPECT_EQ(seen[43], 80) << "440 ms";
  EXPECT_EQ(seen[45], 120) << "460 ms: then every 50";
  EXPECT_EQ(seen[50], 160) << "510 ms";
  EXPECT_EQ(seen[55], 200) << "560 ms";
  EXPECT_FALSE(Button(FALSE)->GetPressed());
  EXPECT_TRUE(Button(TRUE)->IsVisible()) << "something lies to the left now";
  ExpectRibbonSane();
}

TEST_F(RibbonScrollTest, TheLastStepStopsAtTheEndAndHidesTheButton) {
  CTKRibbonGroups* pGroups = m_pRibbon->GetTab(0)->GetGroups();
  // The limit of 40 steps ends the loop even if the button never hides; at 40 pixels a step it
  // allows for 1600 pixels of scrolling.
  for (int i = 0; i < 40 && Button(FALSE)->IsVisible(); ++i) m_pRibbon->OnGroupsScroll(FALSE);
  EXPECT_FALSE(Button(FALSE)->IsVisible());
  EXPECT_EQ(pGroups->GetScrollOverflow(), 0);
  const int nEnd = ScrollPos();
  // The end position counts 12 pixels of the row as unavailable to the groups. With groups 700
  // wide in a row of 380 it would be 700 - 368 = 332, so the last step can be shorter than 40.
  EXPECT_EQ(nEnd, pGroups->GetTotalWidth() - (m_pRibbon->GetGroupsRect().Width() - 12));
  m_pRibbon->OnGroupsScroll(TRUE);
  // Going back from the end is a full step, which leaves 40 pixels beyond the right edge and so
  // brings the right button back.
  EXPECT_EQ(ScrollPos(), nEnd - 40);
  EXPECT_TRUE(Button(FALSE)->IsVisible());
}

}  // namespace
}  // namespace ribbontest
