// The layout of a tab row: sizes, rows, scrolling, rotation and margins, as
// an owner window lays it out on every change.
#include <random>

#include "tests/toolkit/tabmanager/tabowner_support.h"

namespace tabtest {
namespace {

std::vector<int> Widths(const TabOwner& owner) {
  std::vector<int> widths;
  for (int i = 0; i < owner.GetItemCount(); ++i) widths.push_back(owner.GetItem(i)->GetRect().Width());
  return widths;
}

TEST_F(TabTest, SizeToFitLeavesShortItemsAndSharesTheRestAmongTheLongOnes) {
  struct Case {
    int available;
    std::vector<int> lengths;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {100, {20, 60, 80}, {20, 40, 40}},
      {101, {60, 60}, {50, 51}},
      {300, {20, 60, 80}, {20, 60, 80}},  // everything fits: nothing shrinks
      {50, {80}, {50}},
  };
  for (const Case& c : cases) {
    TabOwner owner(c.available + 4, 100);  // the header margin takes 2 at each end
    owner.metrics.layout = TKTabLayout::SizeToFit;
    for (int len : c.lengths) owner.Add(u"Tab", len);
    EXPECT_EQ(Widths(owner), c.expected) << "available " << c.available;
    // Size to fit never shows the scroll arrows.
    for (INT_PTR i = 0; i < owner.GetNavigateButtons().GetSize(); ++i)
      EXPECT_TRUE(owner.GetNavigateButtons()[i]->GetRect().IsRectEmpty());
  }
}

TEST_F(TabTest, MultiRowWrapsAndPutsTheSelectedItemsRowNextToTheClient) {
  TabOwner owner(154, 120);
  owner.metrics.layout = TKTabLayout::MultiRow;
  for (int i = 0; i < 4; ++i) owner.Add(u"Tab", 60);
  owner.SetCurSel(2);
  ASSERT_EQ(owner.GetRowIndexer()->GetRowCount(), 2);
  const auto* rows = owner.GetRowIndexer()->GetRowItems();
  EXPECT_EQ(rows[0].nFirstItem, 2);
  EXPECT_EQ(rows[0].nLastItem, 3);
  EXPECT_EQ(rows[1].nFirstItem, 0);
  EXPECT_EQ(rows[1].nLastItem, 1);
  EXPECT_EQ(owner.GetItem(2)->GetRow(), 0);
  EXPECT_EQ(owner.GetItem(0)->GetRow(), 1);
  // Row 0 lies below row 1 (next to the client area), rows overlap by the
  // row spacing, and justified items fill the 150 pixels of the row.
  const CRect rc0 = owner.GetItem(0)->GetRect();
  const CRect rc2 = owner.GetItem(2)->GetRect();
  EXPECT_EQ(rc2.top - rc0.top, 20 - 2);
  EXPECT_EQ(rc2.Width() + owner.GetItem(3)->GetRect().Width(), 150);
  EXPECT_LE(rc2.bottom, owner.GetClientRect().top + 1 + 2);
  // No navigate button shows in multi-row.
  for (INT_PTR i = 0; i < owner.GetNavigateButtons().GetSize(); ++i)
    EXPECT_TRUE(owner.GetNavigateButtons()[i]->GetRect().IsRectEmpty());
  // The user sees the selected tab in the row next to the content.
  Pump();
  EXPECT_EQ(Pixel(owner, rc2.CenterPoint().x, rc2.CenterPoint().y), kSelected);
  EXPECT_EQ(Pixel(owner, rc0.CenterPoint().x, rc0.top + 4), owner.GetItem(0)->GetColor());
}

TEST_F(TabTest, ScrollOffsetIsCorrectedWhenTheHeaderGrows) {
  struct Case {
    const char* name;
    int widthAfter;
    bool allFit;
  };
  const Case cases[] = {{"all fit", 700, true}, {"still overflowing", 500, false}};
  for (const Case& c : cases) {
    TabOwner owner(300, 100);
    for (int i = 0; i < 10; ++i) owner.Add(u"Tab", 60);
    owner.SetScrollOffset(-200);
    ASSERT_EQ(owner.GetScrollOffset(), -200) << c.name;
    owner.Resize(c.widthAfter, 100);
    Pump();
    if (c.allFit) {
      EXPECT_EQ(owner.GetScrollOffset(), 0) << c.name;
    } else {
      // The last item ends exactly at the header's end (less its margin).
      EXPECT_LT(owner.GetScrollOffset(), 0) << c.name;
      EXPECT_EQ(owner.GetItem(9)->GetRect().right, owner.GetHeaderRect().right - 2) << c.name;
    }
  }
}

TEST_F(TabTest, SelectingAnItemUnderTheArrowsScrollsItTwoPixelsInside) {
  TabOwner owner(300, 100);
  for (int i = 0; i < 10; ++i) owner.Add(u"Tab", 60);
  owner.SetCurSel(6);
  EXPECT_LT(owner.GetScrollOffset(), 0);
  EXPECT_EQ(owner.GetItem(6)->GetRect().right, owner.GetHeaderRect().right - 2);
  // The arrows take the header's end: the header stops before them.
  const CRect rcRight = owner.FindNavigateButton(TKNavigateButtonId::Right)->GetRect();
  ASSERT_FALSE(rcRight.IsRectEmpty());
  EXPECT_LE(owner.GetHeaderRect().right, rcRight.left);
  // Back to the first scrolls to its left edge plus the margin.
  owner.SetCurSel(0);
  EXPECT_EQ(owner.GetScrollOffset(), 0);
}

TEST_F(TabTest, RotatedTopHeaderGivesEveryItemTheHeaderHeightAndGrowsToTheLongest) {
  TabOwner owner(300, 200);
  owner.metrics.layout = TKTabLayout::Rotated;
  const int lengths[] = {40, 80, 60};
  for (int len : lengths) owner.Add(u"Tab", len);
  const CRect H = owner.GetHeaderRect();
  EXPECT_EQ(H.Height(), 2 + 80);  // header margin top + the longest item
  for (int i = 0; i < 3; ++i) {
    const CRect rc = owner.GetItem(i)->GetRect();
    EXPECT_EQ(rc.Width(), 20) << i;
    EXPECT_EQ(rc.Height(), lengths[i]) << i;
    EXPECT_EQ(rc.bottom, H.bottom) << i;
    EXPECT_EQ(rc.left, H.left + 2 + 20 * i) << i;
  }
  EXPECT_EQ(owner.GetItemsLength(), 3 * 20);
}

TEST_F(TabTest, WithoutTabsOrItemsTheClientTakesTheControl) {
  {
    TabOwner owner(300, 100);
    owner.metrics.bShowTabs = FALSE;
    owner.Add(u"Tab", 60);
    EXPECT_TRUE(owner.GetHeaderRect().IsRectEmpty());
    EXPECT_TRUE(owner.GetItem(0)->GetRect().IsRectEmpty());
    for (INT_PTR i = 0; i < owner.GetNavigateButtons().GetSize(); ++i)
      EXPECT_TRUE(owner.GetNavigateButtons()[i]->GetRect().IsRectEmpty());
    EXPECT_EQ(owner.GetClientRect(), CRect(2, 2, 298, 98));  // less the border frame
  }
  {
    TabOwner owner(300, 100);
    owner.metrics.bStaticFrame = TRUE;
    owner.Relayout();
    EXPECT_EQ(owner.GetClientRect(), CRect(2, 1, 298, 98));  // less the static frame only
    EXPECT_EQ(owner.GetHeaderRect().Height(), 22);           // the header keeps its height
  }
}

TEST_F(TabTest, MarginsAreTurnedToTheHeadersPosition) {
  struct Case {
    TKTabPosition position;
    TKTabMargin turned;
    CRect header;
    CRect client;
  };
  // Control 400 x 200, control margin (1, 2, 3, 4) for a top header, no
  // client frame; the header is 2 + 20 thick.
  const Case cases[] = {
      {TKTabPosition::Top, {1, 2, 3, 4}, CRect(1, 2, 397, 24), CRect(1, 23, 397, 196)},
      {TKTabPosition::Left, {2, 1, 4, 3}, CRect(2, 1, 24, 197), CRect(23, 1, 396, 197)},
      {TKTabPosition::Bottom, {1, 4, 3, 2}, CRect(1, 176, 397, 198), CRect(1, 4, 397, 177)},
      {TKTabPosition::Right, {4, 1, 2, 3}, CRect(376, 1, 398, 197), CRect(4, 1, 377, 197)},
  };
  for (const Case& c : cases) {
    const TKTabMargin t = CTKTabLayout::TurnMargin(TKTabMargin{1, 2, 3, 4}, c.position);
    EXPECT_EQ(t.left, c.turned.left);
    EXPECT_EQ(t.top, c.turned.top);
    EXPECT_EQ(t.right, c.turned.right);
    EXPECT_EQ(t.bottom, c.turned.bottom);
    TabOwner owner(400, 200);
    owner.metrics.position = c.position;
    owner.metrics.controlMargin = TKTabMargin{1, 2, 3, 4};
    owner.metrics.clientFrame = TKTabClientFrame::None;
    owner.Add(u"Tab", 60);
    EXPECT_EQ(owner.GetHeaderRect(), c.header) << static_cast<int>(c.position);
    EXPECT_EQ(owner.GetClientRect(), c.client) << static_cast<int>(c.position);
    // The item lies in the header where the user sees it.
    Pump();
    const CPoint mid = owner.GetItem(0)->GetRect().CenterPoint();
    EXPECT_TRUE(c.header.PtInRect(mid));
    EXPECT_EQ(Pixel(owner, mid.x, mid.y), owner.GetItem(0)->GetColor());
  }
}

// Random rows: every visible item in exactly one row, a row of several
// items never longer than the header, and the balancing always succeeds in
// the rows the greedy count gave.
TEST_F(TabTest, MultiRowRowsPartitionTheItemsAndNeverOverflow) {
  std::mt19937 random(20261212);
  for (int round = 0; round < 150; ++round) {
    const int width = std::uniform_int_distribution<int>(40, 600)(random);
    const int count = std::uniform_int_distribution<int>(1, 25)(random);
    TabOwner owner(width, 400);
    owner.metrics.layout = TKTabLayout::MultiRow;
    owner.metrics.bMultiRowJustify = round % 3 != 0;
    for (int i = 0; i < count; ++i) {
      CTKTabManagerItem* pItem = owner.Add(u"Tab", std::uniform_int_distribution<int>(10, 200)(random));
      if (i % 7 == 3) pItem->SetVisible(FALSE);
    }
    owner.SetCurSel(std::uniform_int_distribution<int>(0, count - 1)(random));
    const int avail = width - 4;
    const int rows = owner.GetRowIndexer()->GetRowCount();
    const auto* rowItems = owner.GetRowIndexer()->GetRowItems();
    std::vector<int> seen(static_cast<size_t>(count), 0);
    for (int r = 0; r < rows; ++r) {
      int sum = 0, n = 0;
      for (int i = rowItems[r].nFirstItem; i <= rowItems[r].nLastItem; ++i) {
        ASSERT_GE(i, 0);
        ASSERT_LT(i, count);
        ++seen[static_cast<size_t>(i)];
        EXPECT_EQ(owner.GetItem(i)->GetRow(), r);
        sum += owner.GetItem(i)->GetNaturalLength();
        if (owner.GetItem(i)->GetNaturalLength() > 0) ++n;
      }
      if (n > 1) {
        EXPECT_LE(sum, avail) << "round " << round << " row " << r;
      }
    }
    for (int i = 0; i < count; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], 1) << "round " << round << " item " << i;

    // The balancing itself, from the top, in the rows the fill counted.
    if (rows > 1) {
      int sum = 0;
      for (int i = 0; i < count; ++i) sum += owner.GetItem(i)->GetNaturalLength();
      auto* pRows = owner.GetRowIndexer()->GetRowItems();
      pRows[0].nFirstItem = pRows[0].nLastItem = 0;
      EXPECT_TRUE(CTKTabLayout::DistributeRows(&owner, avail, 0, sum)) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace tabtest
