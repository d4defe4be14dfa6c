// The groups of the test ribbon as the frame narrows and widens: the
// reduction order, the pop-up buttons coming back with one more layout,
// and the ribbon hiding below its least width.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/toolkit/ribbon/ribbon_support.h"

namespace ribbontest {
namespace {

class RibbonLayoutTest : public RibbonTest {
 protected:
  RibbonLayoutTest() { BuildTestRibbon(); }
};

TEST_F(RibbonLayoutTest, NarrowingReducesLevelByLevelFromTheLastGroup) {
  std::vector<std::string> states;
  for (int nWidth = 1600; nWidth >= 250; nWidth -= 10) {
    SetClientWidth(nWidth);
    ASSERT_GT(RibbonHeight(), 0) << nWidth;
    const std::string state = Describe();
    if (states.empty() || states.back() != state) states.push_back(state);
    ExpectRibbonSane();
  }
  // Groups: Clipboard, Font, Paragraph, Styles, Editing.
  const std::vector<std::string> expected = {
      "LLL|LLLSSS|SSSSSS|LLL|LSS",
      // Level 0, last group first: a run of three large buttons becomes a
      // column of small ones (Editing has no such run).
      "LLL|LLLSSS|SSSSSS|SSS|LSS",
      "LLL|SSSSSS|SSSSSS|SSS|LSS",
      "SSS|SSSSSS|SSSSSS|SSS|LSS",
      // Level 1: three controls with a large one among them.
      "SSS|SSSSSS|SSSSSS|SSS|SSS",
      // Level 2: full columns become icons only, but not in a group of
      // just three controls.
      "SSS|SSSSSS|SSSIII|SSS|SSS",
      "SSS|SSSSSS|IIIIII|SSS|SSS",
      "SSS|SSSIII|IIIIII|SSS|SSS",
      "SSS|IIIIII|IIIIII|SSS|SSS",
      // Level 3: groups collapse to their pop-up buttons, last first.
      "SSS|IIIIII|IIIIII|SSS|P",
      "SSS|IIIIII|IIIIII|P|P",
      "SSS|P|P|P|P",
      "P|P|P|P|P",
  };
  EXPECT_EQ(states, expected);
}

// A state holds down to the width where its groups, with their gaps,
// exactly fill the ribbon: one pixel less and it gives way. So at each
// state's narrowest width the room left after the last group is the same
// (the ribbon's right margin), whatever the number of groups and gaps.
TEST_F(RibbonLayoutTest, EachStateHoldsDownToTheWidthItsGroupsExactlyFill) {
  auto rightSlack = [&]() {
    CRect rcClient;
    m_pRibbon->GetClientRect(&rcClient);
    CTKRibbonGroups* pGroups = m_pRibbon->GetSelectedTab()->GetGroups();
    int nRight = 0;
    for (int g = 0; g < pGroups->GetCount(); ++g)
      if (pGroups->GetAt(g)->IsVisible()) nRight = std::max(nRight, static_cast<int>(pGroups->GetAt(g)->GetRect().right));
    return static_cast<int>(rcClient.right) - nRight;
  };
  // The narrowest width of each state, found coarsely, then to the pixel.
  std::vector<std::pair<std::string, int>> slacks;
  SetClientWidth(1600);
  std::string state = Describe();
  for (int nWidth = 1590; nWidth >= 300; nWidth -= 10) {
    SetClientWidth(nWidth);
    if (Describe() == state) continue;
    int nLast = nWidth + 10;
    for (int w = nWidth + 9; w > nWidth; --w) {
      SetClientWidth(w);
      if (Describe() != state) break;
      nLast = w;
    }
    SetClientWidth(nLast);
    ASSERT_EQ(Describe(), state) << nLast;
    slacks.emplace_back(state, rightSlack());
    SetClientWidth(nWidth);
    state = Describe();
  }
  ASSERT_GE(slacks.size(), 8u);
  for (const auto& [name, nSlack] : slacks) {
    EXPECT_EQ(nSlack, slacks.front().second) << name;
    EXPECT_GE(nSlack, 0) << name << " fits";
    EXPECT_LE(nSlack, 10) << name << " gave way with room to spare";
  }
}

TEST_F(RibbonLayoutTest, WideningRestoresTheStatesInTurnWithOneMoreLayoutForAPopupButton) {
  SetClientWidth(250);
  ASSERT_EQ(Describe(), "P|P|P|P|P");
  std::vector<std::string> states{Describe()};
  for (int nWidth = 260; nWidth <= 1600; nWidth += 10) {
    const int nBefore = m_pRibbon->GetLayoutCount();
    const std::string strBefore = Describe();
    SetClientWidth(nWidth);
    const std::string state = Describe();
    const int nLayouts = m_pRibbon->GetLayoutCount() - nBefore;
    // A group that came back from its pop-up button lays the bar out once
    // more; any other step once.
    const bool bUnreduced = std::count(strBefore.begin(), strBefore.end(), 'P') >
                            std::count(state.begin(), state.end(), 'P');
    EXPECT_EQ(nLayouts, bUnreduced ? 2 : 1) << nWidth << " " << strBefore << " -> " << state;
    if (states.back() != state) states.push_back(state);
  }
  EXPECT_EQ(states.back(), "LLL|LLLSSS|SSSSSS|LLL|LSS");
  EXPECT_EQ(states.size(), 13u);
}

TEST_F(RibbonLayoutTest, BelowTheLeastWidthTheRibbonHasNoHeightAndTheFrameUpdatesOnce) {
  SetClientWidth(400);
  const int nHeight = RibbonHeight();
  ASSERT_GT(nHeight, 0);
  const int nUpdates = m_pRibbon->GetFrameUpdateCount();
  SetClientWidth(249);
  EXPECT_EQ(RibbonHeight(), 0);
  EXPECT_EQ(m_pRibbon->GetFrameUpdateCount(), nUpdates + 1);
  SetClientWidth(240);
  EXPECT_EQ(m_pRibbon->GetFrameUpdateCount(), nUpdates + 1) << "no change, no update";
  SetClientWidth(400);
  EXPECT_EQ(RibbonHeight(), nHeight);
  EXPECT_EQ(m_pRibbon->GetFrameUpdateCount(), nUpdates + 2);
}

// A control that takes a longer caption at the program's idle time (an
// update handler relabelling it) gets the room for it, and the controls
// after it move: the ribbon keeps its size, so the frame would not lay it
// out again by itself.
TEST_F(RibbonLayoutTest, ACaptionChangedAtIdleTimeIsLaidOut) {
  SetClientWidth(1600);
  CTKRibbonGroup* pParagraph = m_pRibbon->GetSelectedTab()->GetGroups()->GetAt(2);
  CTKControl* pControl = pParagraph->GetAt(0);
  CTKRibbonGroup* pStyles = m_pRibbon->GetSelectedTab()->GetGroups()->GetAt(3);
  const CRect rcBefore = pControl->GetRect();
  const CRect rcStylesBefore = pStyles->GetAt(0)->GetRect();
  const int nLayouts = m_pRibbon->GetLayoutCount();
  pControl->SetCaption(pControl->GetCaption() + u" with a much longer caption");
  Idle();
  EXPECT_EQ(m_pRibbon->GetLayoutCount(), nLayouts + 1);
  const CRect rcAfter = pControl->GetRect();
  EXPECT_EQ(rcAfter.left, rcBefore.left);
  EXPECT_GT(rcAfter.Width(), rcBefore.Width() + 50);
  EXPECT_GT(pStyles->GetAt(0)->GetRect().left, rcStylesBefore.left + 50) << "the groups after it move";
  ExpectRibbonSane();
  Idle();
  EXPECT_EQ(m_pRibbon->GetLayoutCount(), nLayouts + 1) << "laid out once, not at every idle time";
}

}  // namespace
}  // namespace ribbontest
