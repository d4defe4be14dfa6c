// The collection rules, keys and mouse of the tab manager, through a small
// owner window.
#include <cstdlib>

#include "platform/window/toolinfo.h"
#include "toolkit/markup/markupcontext.h"
#include "tests/toolkit/tabmanager/tabowner_support.h"

namespace tabtest {
namespace {

// With three items an index below the range lands on 0 and one above it on 2. With no items even
// index 0 gives -1, so the empty collection has to be handled apart from the clamp.
TEST_F(TabTest, SetCurSelClampsIntoTheCollectionAndClearsWhenEmpty) {
  struct Case {
    int items;
    int index;
    int expected;
  };
  const Case cases[] = {{3, -5, 0}, {3, 7, 2}, {3, 1, 1}, {0, 0, -1}, {0, -5, -1}};
  for (const Case& c : cases) {
    TabOwner owner;
    for (int i = 0; i < c.items; ++i) owner.Add(u"Tab", 60);
    owner.SetCurSel(c.index);
    EXPECT_EQ(owner.GetCurSel(), c.expected) << c.items << " items, index " << c.index;
  }
}

// Deleting item 3 of four moves the selection to 2, the new last. Deleting item 0 afterwards must
// keep the same item selected, so its index drops from 2 to 1 while the pointer stays equal.
TEST_F(TabTest, DeletingTheSelectedLastItemSelectsTheNewLastAndOthersKeepTheSelection) {
  TabOwner owner;
  for (int i = 0; i < 4; ++i) owner.Add(u"Tab", 60);
  owner.SetCurSel(3);
  ASSERT_TRUE(owner.DeleteItem(3));
  EXPECT_EQ(owner.GetCurSel(), 2);
  CTKTabManagerItem* pSelected = owner.GetSelectedItem();
  ASSERT_TRUE(owner.DeleteItem(0));
  EXPECT_EQ(owner.GetSelectedItem(), pSelected);
  EXPECT_EQ(owner.GetCurSel(), 1);
  EXPECT_FALSE(owner.DeleteItem(5));
  EXPECT_FALSE(owner.DeleteItem(-1));
  // Indices follow the array after every change.
  for (int i = 0; i < owner.GetItemCount(); ++i) EXPECT_EQ(owner.GetItem(i)->GetIndex(), i);
}

TEST_F(TabTest, AddedItemsCycleThroughTheEightAutomaticColoursInPaint) {
  TabOwner owner(800, 100);
  // Nine items wrap once round the eight colours, so index 8 gets the colour of index 0. At 60
  // pixels each they take 540, which fits the 800 pixel window.
  for (int i = 0; i < 9; ++i) owner.Add(u"Tab", 60);
  owner.SetCurSel(-1);
  EXPECT_EQ(owner.GetItem(8)->GetColor(), owner.GetItem(0)->GetColor());
  EXPECT_NE(owner.GetItem(1)->GetColor(), owner.GetItem(0)->GetColor());
  EXPECT_EQ(owner.GetItem(0)->GetColor(), RGB(138, 168, 228));
  EXPECT_EQ(owner.GetItem(7)->GetColor(), RGB(216, 171, 192));
  // An item that is not selected shows its colour where the user looks: in
  // the middle of its tab.
  owner.SetCurSel(0);
  // Painting waits for the message pump, so this must come before the pixel is read. Item 8 is not
  // selected and is therefore filled with its own colour.
  Pump();
  const CRect rc8 = owner.GetItem(8)->GetRect();
  ASSERT_FALSE(rc8.IsRectEmpty());
  EXPECT_EQ(Pixel(owner, rc8.CenterPoint().x, rc8.CenterPoint().y), RGB(138, 168, 228));
}

TEST_F(TabTest, NavigationKeysSkipHiddenAndDisabledItemsAndAnswerTrue) {
  struct Case {
    const char* name;
    TKTabPosition position;
    int start;  // -1: nothing selected
    UINT key;
    int expected;
  };
  // Items: 0 disabled, 1, 2 hidden, 3, 4 disabled.
  const Case cases[] = {
      {"home", TKTabPosition::Top, 3, VK_HOME, 1},    {"end", TKTabPosition::Top, 1, VK_END, 3},
      {"right", TKTabPosition::Top, 1, VK_RIGHT, 3},  {"left", TKTabPosition::Top, 3, VK_LEFT, 1},
      {"left at first", TKTabPosition::Top, 1, VK_LEFT, 1},
      {"up on a row", TKTabPosition::Top, 1, VK_UP, 1}, {"down on a column", TKTabPosition::Left, 1, VK_DOWN, 3},
      {"right on a column", TKTabPosition::Left, 1, VK_RIGHT, 1},
      {"arrows without selection", TKTabPosition::Top, -1, VK_RIGHT, -1},
  };
  // From 1, the right arrow passes the hidden item 2 and lands on 3, while the left arrow finds
  // only the disabled item 0 and stays. Arrows across the direction of the tabs leave the
  // selection alone but are still answered with TRUE.
  for (const Case& c : cases) {
    TabOwner owner;
    owner.metrics.position = c.position;
    for (int i = 0; i < 5; ++i) owner.Add(u"Tab", 40);
    owner.GetItem(0)->SetEnabled(FALSE);
    owner.GetItem(2)->SetVisible(FALSE);
    owner.GetItem(4)->SetEnabled(FALSE);
    // SetCurSel raises a negative index to 0 when there are items, so it cannot express an empty
    // selection; the null item on the next line does that.
    owner.SetCurSel(c.start < 0 ? 0 : c.start);
    if (c.start < 0) owner.SetSelectedItem(nullptr);
    ::SetFocus(owner.hwnd());
    pv::test::KeyPress(c.key);
    Pump();
    ASSERT_EQ(owner.keyAnswers.size(), 1u) << c.name;
    EXPECT_TRUE(owner.keyAnswers[0]) << c.name;
    EXPECT_EQ(owner.GetCurSel(), c.expected) << c.name;
  }
}

TEST_F(TabTest, WithOnlyDisabledItemsTheKeysAnswerTrueAndOtherKeysFalse) {
  TabOwner owner;
  for (int i = 0; i < 3; ++i) owner.Add(u"Tab", 40)->SetEnabled(FALSE);
  owner.SetCurSel(1);
  ::SetFocus(owner.hwnd());
  // The first four keys navigate and are answered with TRUE although no item can take the
  // selection. The last is not a navigation key and gives the only FALSE.
  for (UINT key : std::vector<UINT>{VK_HOME, VK_END, VK_LEFT, VK_RIGHT, 0x41}) pv::test::KeyPress(key);
  Pump();
  EXPECT_EQ(owner.keyAnswers, (std::vector<BOOL>{TRUE, TRUE, TRUE, TRUE, FALSE}));
  EXPECT_EQ(owner.GetCurSel(), 1);
}

// Item 0 passes items 1, 2 and 3 in turn, which makes three swap notices, while the move from 0 to
// 3 is reported once for the whole drag.
TEST_F(TabTest, DraggingTheFirstItemOverTheFourthSwapsThreeTimesAndMovesOnce) {
  TabOwner owner;
  for (int i = 0; i < 5; ++i) owner.Add(u"Tab", 60);
  CTKTabManagerItem* pFirst = owner.GetItem(0);
  const CRect rc0 = pFirst->GetRect();
  const CRect rc3 = owner.GetItem(3)->GetRect();
  const POINT down = pv::test::ClientPoint(owner.hwnd(), rc0.CenterPoint().x, rc0.CenterPoint().y);
  const POINT over = pv::test::ClientPoint(owner.hwnd(), rc3.CenterPoint().x, rc3.CenterPoint().y);
  pv::test::MouseDown(pv::test::Button::Left, down.x, down.y);
  pv::test::MouseMove(over.x, over.y);
  pv::test::MouseUp(pv::test::Button::Left, over.x, over.y);
  Pump();
  EXPECT_EQ(owner.swaps.size(), 3u);
  ASSERT_EQ(owner.moves.size(), 1u);
  EXPECT_EQ(owner.moves[0].item, pFirst);
  EXPECT_EQ(owner.moves[0].from, 0);
  EXPECT_EQ(owner.moves[0].to, 3);
  EXPECT_EQ(owner.GetItem(3), pFirst);
  EXPECT_EQ(owner.GetSelectedItem(), pFirst);
}

TEST_F(TabTest, ClickTrackingSelectsOnlyWhenReleasedOverTheItem) {
  struct Case {
    const char* name;
    bool releaseInside;
    bool expectClick;
  };
  const Case cases[] = {{"release inside", true, true}, {"release outside", false, false}};
  for (const Case& c : cases) {
    TabOwner owner;
    // Reordering is off so that the press is tracked as a click, and selection on button down is
    // off so that the outcome depends on where the button is released.
    owner.SetAllowReorder(FALSE);
    owner.metrics.bSelectOnButtonDown = FALSE;
    owner.Add(u"One", 60);
    owner.Add(u"Two", 60);
    owner.SetCurSel(0);
    owner.clicks.clear();
    const CRect rc = owner.GetItem(1)->GetRect();
    const POINT down = pv::test::ClientPoint(owner.hwnd(), rc.CenterPoint().x, rc.CenterPoint().y);
    // The outside point lies at y 150, well below the 20 pixel header but still in the 200 pixel
    // high client area.
    const POINT up = c.releaseInside ? down : pv::test::ClientPoint(owner.hwnd(), rc.CenterPoint().x, 150);
    pv::test::MouseDown(pv::test::Button::Left, down.x, down.y);
    pv::test::MouseMove(up.x, up.y);
    pv::test::MouseUp(pv::test::Button::Left, up.x, up.y);
    Pump();
    EXPECT_EQ(owner.clicks.size(), c.expectClick ? 1u : 0u) << c.name;
    EXPECT_EQ(owner.GetCurSel(), c.expectClick ? 1 : 0) << c.name;
    EXPECT_EQ(owner.GetPressed(), nullptr) << c.name;
    EXPECT_EQ(::GetCapture(), nullptr) << c.name;
  }
}

TEST_F(TabTest, CaptureTakenByAnotherProgramEndsTheClickWithoutSelecting) {
  TabOwner owner;
  owner.SetAllowReorder(FALSE);
  owner.metrics.bSelectOnButtonDown = FALSE;
  owner.Add(u"One", 60);
  owner.Add(u"Two", 60);
  owner.SetCurSel(0);
  owner.clicks.clear();
  const CRect rc = owner.GetItem(1)->GetRect();
  const POINT down = pv::test::ClientPoint(owner.hwnd(), rc.CenterPoint().x, rc.CenterPoint().y);
  // The press makes OnBeforeItemClick post WM_APP, and the tracking loop dispatches it, so capture
  // is lost while the button is still held. The result rests on that message being handled before
  // the queued release, which would otherwise complete the click.
  owner.onApp = [] { pv::test::CaptureLoss(); };
  pv::test::MouseDown(pv::test::Button::Left, down.x, down.y);
  pv::test::MouseUp(pv::test::Button::Left, down.x, down.y);
  Pump();
  EXPECT_TRUE(owner.clicks.empty());
  EXPECT_EQ(owner.GetCurSel(), 0);
  EXPECT_EQ(owner.GetPressed(), nullptr);
}


TEST_F(TabTest, AnItemDeletedDuringTheClickLoopEndsItSafely) {
  TabOwner owner;
  owner.SetAllowReorder(FALSE);
  owner.metrics.bSelectOnButtonDown = FALSE;
  owner.Add(u"One", 60);
  owner.Add(u"Two", 60);
  owner.SetCurSel(0);
  owner.clicks.clear();
  const CRect rc = owner.GetItem(1)->GetRect();
  const POINT down = pv::test::ClientPoint(owner.hwnd(), rc.CenterPoint().x, rc.CenterPoint().y);
  // A posted message deletes the held item inside the loop.
  owner.onApp = [&owner] { owner.DeleteItem(1); };
  // The release is queued as well, but by the time it is handled item 1 is gone, so the loop must
  // not go back to the pointer it was holding.
  pv::test::MouseDown(pv::test::Button::Left, down.x, down.y);
  pv::test::MouseUp(pv::test::Button::Left, down.x, down.y);
  Pump();
  EXPECT_EQ(owner.GetItemCount(), 1);
  EXPECT_TRUE(owner.clicks.empty());
  EXPECT_EQ(owner.GetPressed(), nullptr);
  EXPECT_EQ(owner.GetCurSel(), 0);
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(TabTest, TheLoopsEndOnQuitAndPostItAgain) {
  TabOwner owner;
  owner.SetAllowReorder(FALSE);
  owner.metrics.bSelectOnButtonDown = FALSE;
  owner.Add(u"One", 60);
  owner.Add(u"Two", 60);
  owner.SetCurSel(0);
  const CRect rc = owner.GetItem(1)->GetRect();
  const POINT down = pv::test::ClientPoint(owner.hwnd(), rc.CenterPoint().x, rc.CenterPoint().y);
  // No release follows, so the click loop is still waiting when the quit message reaches it.
  pv::test::MouseDown(pv::test::Button::Left, down.x, down.y);
  ::PostQuitMessage(7);
  Pump();
  int code = 0;
  // A nested loop takes WM_QUIT off the queue, so it has to post it again with the same code, or
  // the outer loop would not learn of it. The 7 shows that the code survives the trip.
  EXPECT_TRUE(pv::test::TakeQuit(&code));
  EXPECT_EQ(code, 7);
  EXPECT_EQ(owner.GetCurSel(), 0);
  EXPECT_EQ(::GetCapture(), nullptr);
}

}  // namespace
}  // namespace tabtest

namespace tabtest {
namespace {

TEST_F(TabTest, ItemTipsFollowTheModeAndShowForTruncatedItemsByDefault) {
  struct Case {
    TKTabToolTipMode mode;
    bool truncated;
    bool expectTip;
  };
  const Case cases[] = {
      {TKTabToolTipMode::Truncated, true, true}, {TKTabToolTipMode::Truncated, false, false},
      {TKTabToolTipMode::Always, false, true},   {TKTabToolTipMode::Never, true, false},
  };
  for (const Case& c : cases) {
    // Size to fit shrinks the two items below their length in a narrow row.
    TabOwner owner(c.truncated ? 104 : 404, 100);
    // Margins of 2 on either side leave 100 pixels of the 104 for two items that measure 100 each,
    // so both are cut short. At 404 the row has 400 for the same 200 and nothing is shortened.
    owner.metrics.layout = TKTabLayout::SizeToFit;
    owner.metrics.toolTipMode = c.mode;
    owner.Add(u"One", 100)->SetTooltip(u"First tab");
    owner.Add(u"Two", 100);
    const CPoint pt = owner.GetItem(0)->GetRect().CenterPoint();
    // The tip text comes back in memory the caller has to free. Starting from a zeroed structure
    // keeps lpszText null when nothing is filled in, and free accepts null.
    TOOLINFOW ti = {};
    ti.cbSize = sizeof(ti);
    const INT_PTR hit = owner.PerformToolHitTest(owner.hwnd(), pt, &ti);
    EXPECT_EQ(hit, c.expectTip ? 0 : -1) << static_cast<int>(c.mode) << " truncated " << c.truncated;
    if (hit == 0) {
      EXPECT_EQ(CString(ti.lpszText), CString(u"First tab"));
    }
    ::free(ti.lpszText);
    // An item without a tip has no tool.
    TOOLINFOW t2 = {};
    t2.cbSize = sizeof(t2);
    // The second item was given no tip, so even the mode that always shows tips must report no
    // hit.
    EXPECT_EQ(owner.PerformToolHitTest(owner.hwnd(), owner.GetItem(1)->GetRect().CenterPoint(), &t2), -1);
    ::free(t2.lpszText);
  }
}

TEST_F(TabTest, CaptionChangesLayTheRowOutAgainOnlyWhenTheTextDiffers) {
  TabOwner owner(400, 100);
  // Without a given length the item is measured by its caption, so a longer text can widen it.
  CTKTabManagerItem* pItem = owner.Add(u"Short");
  const int before = pItem->GetRect().Width();
  const int repositions = owner.repositions;
  pItem->SetCaption(u"Short");
  EXPECT_EQ(owner.repositions, repositions);
  pItem->SetCaption(u"A much longer caption");
  EXPECT_GT(owner.repositions, repositions);
  EXPECT_GT(pItem->GetRect().Width(), before);
  EXPECT_EQ(pItem->GetMarkupUIElement(), nullptr);  // no markup context: plain text
  // With a context, a caption is parsed; a new caption replaces the element.
  owner.SetMarkupContext(MarkupCreateContext(owner.hwnd()));
  pItem->SetCaption(u"<TextBlock>Bold <Bold>tab</Bold></TextBlock>");
  EXPECT_NE(pItem->GetMarkupUIElement(), nullptr);
  pItem->SetCaption(u"<TextBlock>Other</TextBlock>");
  EXPECT_NE(pItem->GetMarkupUIElement(), nullptr);
}

}  // namespace
}  // namespace tabtest
