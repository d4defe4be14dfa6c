// The gallery control on a bar window painted by the window manager and
// driven by scripted mouse and keys: where its items lie, how it scrolls
// (the wheel, the inline scroller's animated steps), the keys, what it tells
// the owner while the user hovers, moves, presses and chooses, finding by
// caption, and its stored form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/utf.h"
#include "platform/shell/oleacc.h"
#include "tests/support/temp_home.h"
#include "tests/toolkit/commandbars/barwindow_support.h"
#include "tests/toolkit/commandbars/controlstore_support.h"
#include "tests/toolkit/commandbars/frameloop_support.h"
#include "tests/toolkit/commandbars/popupbar_support.h"
#include "tests/toolkit/commandbars/toolbar_support.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/controlgallery.h"
#include "toolkit/commandbars/controlgallery_popup.h"
#include "toolkit/commandbars/controlgalleryitems.h"
#include "toolkit/commandbars/gallerypaintmanager.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/keyboardmanager.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchange_backends.h"

// Named: the test sources may be built as one unit.
namespace gallerytest {

using cbtest::HasInk;
using cbtest::PixelsOfColour;
using cbtest::RowBar;

// The colours differ from one another so that a single pixel, or a count of pixels of one colour,
// tells which state or part was painted. Changing one to match another would let the wrong state
// pass for the right one.
constexpr COLORREF kFill = RGB(255, 255, 255);
constexpr COLORREF kSelected = RGB(255, 200, 0);
constexpr COLORREF kChecked = RGB(0, 200, 0);
constexpr COLORREF kLabelFill = RGB(200, 200, 255);
constexpr COLORREF kLabelLine = RGB(150, 150, 150);
// Used both for the gallery control and for its collection of items. The tests that put two
// galleries on a bar use it for both.
constexpr int kGalleryId = 500;

// The fixed sizes, a white bar and gallery, and item backgrounds in a colour
// for the selected and the checked state.
class GalleryLook : public cbtest::TestPaintManager {
 public:
  // The indices are read from a default TKGalleryColors, the same place the separator test takes
  // its index from. Any other index falls through to the base, so the rest of the bar keeps the
  // test painter's colours.
  COLORREF GetColor(int nIndex) override {
    const TKGalleryColors colors;
    if (nIndex == colors.nFill) return kFill;
    if (nIndex == colors.nLabelFill) return kLabelFill;
    if (nIndex == colors.nLabelLine) return kLabelLine;
    return TestPaintManager::GetColor(nIndex);
  }
  // Selected wins over checked, so an item that is both shows kSelected. An item that is neither
  // gets no fill, and the white behind it stays; tests rely on that when they expect no pixel of a
  // state's colour.
  void DrawRectangle(CDC* pDC, CRect rc, const TKControlStates& states, TKBarType, TKBarPosition) override {
    ++m_nRectangles;
    if (states.nSelected) pDC->FillSolidRect(rc, kSelected);
    else if (states.nChecked) pDC->FillSolidRect(rc, kChecked);
  }
  // Covers the whole client area in white before the controls are drawn, which gives the ink and
  // colour checks a known background.
  void FillCommandBarEntry(CDC* pDC, CTKCommandBar* pBar) override {
    CRect rc;
    pBar->GetClientRect(&rc);
    pDC->FillSolidRect(rc, kFill);
  }
};

// One entry of a gallery's items: a label or an item, with its own size.
struct ItemSpec {
  bool bLabel = false;
  // Left empty, the item takes the size set on the collection: an entry without a size in a
  // collection of 30 by 20 is laid out 30 by 20, while one given 60 by 30 keeps that.
  CSize size;
  bool bDisabled = false;
};

// The fixture owns the site, the command bars and the bar, drives them with scripted input and
// gathers the notification codes in m_codes in the order they arrive. Tests build a gallery with
// MakeGallery, act on it, then look at the codes, the WM_COMMANDs that reached the site, and the
// painted pixels.
class GalleryTest : public cbtest::BarWindowFixture {
 protected:
  GalleryTest() {
    m_commandBars.EnableActions(TRUE);
    m_commandBars.SetSite(&m_site);
    // The ids of the gallery and of the plain buttons MakeGallery puts before and after it. Tests
    // that add a combo box insert its id as well.
    m_site.m_commands = {kGalleryId, 100};
    // Keeps the code and drops the rest of the notification, which is valid only during the call.
    // Returning 0 leaves the control to go on as usual.
    m_site.m_handlers[TK_CBM_CONTROLNOTIFY] = [this](WPARAM, LPARAM lParam) -> LRESULT {
      m_codes.push_back(reinterpret_cast<const TK_NMCONTROL*>(lParam)->hdr.code);
      return 0;
    };
    m_site.SetActiveWindow();
    m_site.SetFocus();
  }
  // Tracking ends while the bar, the command bars and the site still exist; the members are
  // destroyed only after this body. m_bar may be null here, since some tests let the bar go
  // themselves.
  ~GalleryTest() override {
    if (m_bar) m_bar->SetTrackingMode(TKTrackingMode::Off);
    GetMouseManager()->CloseAllTracked();
  }

  // A bar at (100, 100) holding, after the given controls, a gallery of the
  // size whose items default to the item size.
  CTKControlGallery* MakeGallery(TKBarType type, CSize size, CSize itemSize, const std::vector<ItemSpec>& specs,
                                 int nButtonsBefore = 0, int nButtonsAfter = 0, DWORD exStyle = 0) {
    const TKBarPosition position = type == TKBarType::Popup ? TKBarPosition::Popup : TKBarPosition::Top;
    // The old bar goes before the new one is made. The assignment below alone would construct the
    // new window first and have two bars at the same place on the same site for a moment.
    m_bar.reset();
    m_bar = std::make_unique<RowBar>(type, position, &m_site, CRect(100, 100, 500, 400));
    // The extended style, used for the right-to-left cases, is set before any control is added or
    // laid out.
    if (exStyle) m_bar->ModifyStyleEx(0, exStyle);
    m_bar->SetCommandBars(&m_commandBars);
    m_look = new GalleryLook();
    m_bar->SetPaintManager(m_look);
    for (int i = 0; i < nButtonsBefore; ++i) m_bar->Add(TKControlType::Button, 100, u"Above");
    // Tests call this several times with one id on the same command bars, so the collection is
    // emptied in case it still holds the items of an earlier call.
    m_pItems = CTKControlGalleryItems::CreateItems(&m_commandBars, kGalleryId);
    m_pItems->RemoveAll();
    m_pItems->SetItemSize(itemSize);
    int n = 0;
    for (const ItemSpec& spec : specs) {
      CString strCaption;
      // The counter runs over labels and items alike, so the number in a caption is the entry's
      // index: an item, a label and an item become "I0", "Group 1" and "I2".
      strCaption.Format(spec.bLabel ? u"Group %d" : u"I%d", n++);
      CTKControlGalleryItem* pItem =
          spec.bLabel ? m_pItems->AddLabelCaption(strCaption) : m_pItems->AddItemCaption(strCaption);
      pItem->SetItemSize(spec.size);
      pItem->SetEnabled(!spec.bDisabled);
    }
    // The gallery is put on the bar first and then given its items and size, and the buttons meant
    // to follow it are added after it. A bar's order of controls decides whether a key can leave
    // the gallery upwards or downwards.
    auto* pGallery = new CTKControlGallery();
    m_bar->GetControls()->Add(pGallery, kGalleryId);
    pGallery->SetItems(m_pItems);
    pGallery->SetWidth(size.cx);
    pGallery->SetHeight(size.cy);
    for (int i = 0; i < nButtonsAfter; ++i) m_bar->Add(TKControlType::Button, 100, u"Below");
    m_bar->OnRecalcLayout();
    Paint();
    // Whatever was told while the bar was being built is dropped, so a test sees only the codes
    // its own actions cause.
    m_codes.clear();
    return pGallery;
  }
  static std::vector<ItemSpec> Plain(int nCount) { return std::vector<ItemSpec>(static_cast<size_t>(nCount)); }

  // Invalidate only marks the window; the painting happens while messages are pumped. Pixel checks
  // made after a change without this call would read the old picture.
  void Paint() {
    m_bar->Redraw();
    m_bar->Invalidate();
    pv::test::PumpUntilIdle();
  }
  HWND Hwnd() const { return m_bar->GetSafeHwnd(); }
  // Where a user points at an item: the middle of what shows of it.
  POINT ItemPoint(CTKControlGallery* pGallery, int nIndex, CPoint offset = CPoint(0, 0)) const {
    CPoint pt = pGallery->GetItemDrawRect(nIndex).CenterPoint() + offset;
    m_bar->ClientToScreen(&pt);
    return pt;
  }
  void MoveTo(POINT pt) {
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
  }
  // Empties the record as it returns it, so each check covers what happened since the last one.
  // Some tests call it just to throw away the codes of their preparation.
  std::vector<UINT> TakeCodes() {
    std::vector<UINT> codes;
    codes.swap(m_codes);
    return codes;
  }
  // The codes without the selection-changed ones (4117).
  std::vector<UINT> TakePreviewCodes() {
    std::vector<UINT> codes;
    for (UINT c : TakeCodes())
      if (c != CTKControlGallery::kNotifySelChange) codes.push_back(c);
    return codes;
  }
  int Commands() const { return m_site.Count(WM_COMMAND); }
  // Puts the bar in the state the keyboard leaves it in, with the gallery as its selected control,
  // so that keys reach the gallery. For nItem, -1 selects no item and -2 leaves the selection
  // untouched. The codes are cleared last, after the pump, so that this preparation is not
  // counted.
  void Track(CTKControlGallery* pGallery, int nItem) {
    m_bar->SetTrackingMode(TKTrackingMode::Tracking, FALSE, TRUE);
    m_bar->SetSelected(pGallery->GetIndex(), kTKSelectedKeyboard);
    if (nItem != -2) pGallery->SetSelectedItem(nItem);
    pv::test::PumpUntilIdle();
    m_codes.clear();
  }
  static void Press(UINT vk, BYTE modifiers = 0) {
    if (modifiers) pv::test::Chord(modifiers, vk);
    else pv::test::KeyPress(vk);
    pv::test::PumpUntilIdle();
  }
  // The item rectangle relative to the item area's top-left corner.
  static CRect Relative(const CTKControlGallery* pGallery, int nIndex) {
    CRect rc = pGallery->GetItemPositions()[static_cast<size_t>(nIndex)].rcItem;
    if (rc.IsRectEmpty()) return CRect(0, 0, 0, 0);
    rc.OffsetRect(-pGallery->GetItemsRect().TopLeft());
    return rc;
  }

  // Declared before m_bar, so the bar is destroyed while the command bars it points at still live.
  CTKCommandBars m_commandBars;
  std::unique_ptr<RowBar> m_bar;
  // A plain pointer to the painter given to the current bar's SetPaintManager. MakeGallery
  // replaces it together with the bar.
  GalleryLook* m_look = nullptr;
  // A plain pointer to a collection that goes with the command bars' actions. A test that removes
  // the actions has to clear it.
  CTKControlGalleryItems* m_pItems = nullptr;
  std::vector<UINT> m_codes;
};

using Codes = std::vector<UINT>;

// ---- layout ----

TEST_F(GalleryTest, ItemsFillRowsWrapAndLabelsTakeTheirRowWithABlankPixelBelow) {
  // In the mixed case the 60-wide item and a 30-wide one fill 90 of 100 pixels; the next would end
  // at 120 and wraps to y 30, under the taller first item, and the 20-wide one follows it at x 30.
  // In the label case the label has the row from 20 to 40 but its rectangle ends at 39.
  const ItemSpec I{}, L{true};
  struct Case {
    const char* name;
    CSize itemSize;
    int nWidth;
    BOOL bShowLabels;
    std::vector<ItemSpec> items;
    std::vector<CRect> expected;  // relative to the item area; empty for none
  } cases[] = {
      {"width 0: a full-width row each", CSize(0, 20), 100, TRUE, {I, I, I},
       {CRect(0, 0, 100, 20), CRect(0, 20, 100, 40), CRect(0, 40, 100, 60)}},
      {"hidden labels take no room and do not break the row", CSize(30, 20), 100, FALSE, {I, L, I, I, I},
       {CRect(0, 0, 30, 20), CRect(), CRect(30, 0, 60, 20), CRect(60, 0, 90, 20), CRect(0, 20, 30, 40)}},
      {"a label closes the row, one blank pixel under it", CSize(30, 20), 100, TRUE, {I, L, I, I, I},
       {CRect(0, 0, 30, 20), CRect(0, 20, 100, 39), CRect(0, 40, 30, 60), CRect(30, 40, 60, 60),
        CRect(60, 40, 90, 60)}},
      {"an area narrower than an item: a row each", CSize(50, 20), 40, TRUE, {I, I},
       {CRect(0, 0, 50, 20), CRect(0, 20, 50, 40)}},
      {"mixed sizes wrap under the tallest", CSize(30, 20), 100, TRUE,
       {ItemSpec{false, CSize(60, 30)}, I, I, ItemSpec{false, CSize(20, 10)}},
       {CRect(0, 0, 60, 30), CRect(60, 0, 90, 20), CRect(0, 30, 30, 50), CRect(30, 30, 50, 40)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTKControlGallery* pGallery = MakeGallery(TKBarType::Popup, CSize(c.nWidth, 200), c.itemSize, c.items);
    // Without a scroll bar the item area has the gallery's full width, which the expected
    // rectangles count on. The settings change after MakeGallery has already laid the bar out, so
    // it is laid out and painted again before anything is measured.
    pGallery->SetShowScrollBar(FALSE);
    pGallery->SetShowLabels(c.bShowLabels);
    m_bar->OnRecalcLayout();
    Paint();
    ASSERT_EQ(pGallery->GetItemPositions().size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(Relative(pGallery, static_cast<int>(i)), c.expected[i]);
      const CRect rcShown = pGallery->GetItemDrawRect(static_cast<int>(i));
      // Every item that shows is inked with its caption where it lies.
      if (!rcShown.IsRectEmpty()) {
        EXPECT_TRUE(HasInk(Hwnd(), rcShown));
      }
    }
    for (size_t i = 0; i < c.items.size(); ++i) {
      if (!c.items[i].bLabel || !c.bShowLabels) continue;
      const CRect rcLabel = pGallery->GetItemDrawRect(static_cast<int>(i));
      // The heading's fill, its line, then the gallery's own background.
      const int x = rcLabel.right - 3;
      EXPECT_EQ(pv::test::WindowPixel(Hwnd(), x, rcLabel.top + 1), kLabelFill);
      EXPECT_EQ(pv::test::WindowPixel(Hwnd(), x, rcLabel.bottom - 1), kLabelLine);
      EXPECT_EQ(pv::test::WindowPixel(Hwnd(), x, rcLabel.bottom), kFill);
    }
  }
}

// One turn of 120 moves three rows of 20, so 60. Twenty rows make 400 pixels, and seven turns
// would reach 420, past the last page. Three rows make 60 and fit in the area, so there is nothing
// to scroll.
TEST_F(GalleryTest, TheScrollPositionStaysWithinTheContent) {
  struct Case {
    const char* name;
    int nItems;
    std::vector<short> wheel;  // turns, in order
    int nExpected;             // -1: the content less the area
  } cases[] = {
      {"towards the user: three items down", 20, {-120}, 60},
      {"away at the top stays at 0", 20, {120}, 0},
      {"past the end clamps to the last page", 20, {-120, -120, -120, -120, -120, -120, -120}, -1},
      {"back up again", 20, {-120, -120, 120}, 60},
      {"content shorter than the area keeps 0", 3, {-120}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTKControlGallery* pGallery = MakeGallery(TKBarType::Popup, CSize(100, 100), CSize(0, 20), Plain(c.nItems));
    Track(pGallery, -2);
    // The point is taken once, while item 0 is in view. After the first turn that item may have
    // scrolled away, but the pointer has only to stay over the gallery.
    const POINT over = ItemPoint(pGallery, 0);
    for (short turn : c.wheel) {
      pv::test::Wheel(turn, over.x, over.y);
      pv::test::PumpUntilIdle();
    }
    // The last page is worked out from the gallery's own content and area, so the test does not
    // depend on margins. The lower bound of 0 covers content shorter than the area.
    const int nLastPage = std::max(0, pGallery->GetTotalHeight() - pGallery->GetItemsRect().Height());
    EXPECT_EQ(pGallery->GetScrollPos(), c.nExpected == -1 ? nLastPage : c.nExpected);
    // The first row shown carries the caption of the item scrolled there.
    const int nTopItem = pGallery->GetScrollPos() / 20;
    EXPECT_TRUE(HasInk(Hwnd(), pGallery->GetItemDrawRect(nTopItem)));
    // Tracking ends on the bar that began it, before the next round's MakeGallery destroys that
    // bar.
    m_bar->SetTrackingMode(TKTrackingMode::Off);
  }
}

// The inline form (a gallery with a popup of its own) animates its line
// scrolling on timer 23346: a first press (the scroll bar's 400 ms delay)
// steps an eighth of the way, the scroll bar's line command a third; no
// step is under a pixel and the last lands on the target.
TEST_F(GalleryTest, TheInlineScrollerAnimatesLinesInStepsEndingOnTheTarget) {
  // For a row of 20 an eighth is 2, giving ten ticks; a third is 6, giving 6, 12 and 18 and then a
  // last step cut to 2 so as not to pass 20. For a row of 2 an eighth rounds down to 0 and is
  // raised to 1.
  struct Case {
    const char* name;
    int nItemHeight;
    bool bPressButton;
    std::vector<int> positions;  // after each 40 ms tick
  } cases[] = {
      {"a press: an eighth", 20, true, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20}},
      {"the line command: a third", 20, false, {6, 12, 18, 20}},
      {"never under a pixel", 2, false, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTKControlGallery* pGallery =
        MakeGallery(TKBarType::Normal, CSize(120, 60), CSize(0, c.nItemHeight), Plain(80));
    // A popup of its own is what makes the gallery inline, and it is attached after MakeGallery
    // has laid the bar out, so the layout has to run again for the scroller column to be in place.
    cbtest::AttachSubMenu(pGallery);
    m_bar->OnRecalcLayout();
    Paint();
    ASSERT_TRUE(pGallery->IsInline());
    if (c.bPressButton) {
      // The down button: the second 19 pixels of the scroller column.
      CPoint pt(pGallery->GetScrollBarRect().CenterPoint().x, pGallery->GetScrollBarRect().top + 19 + 9);
      m_bar->ClientToScreen(&pt);
      pv::test::MouseMove(pt.x, pt.y);
      pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
      // The button comes up before the clock moves, so the ticks that follow belong to one short
      // press. The line must still run to its end.
      pv::test::MouseUp(pv::test::Button::Left, pt.x, pt.y);
      pv::test::PumpUntilIdle();
    } else {
      pGallery->DoScroll(SB_LINEDOWN, 0);
    }
    std::vector<int> seen;
    // Stops as soon as the target is reached, so the length of the list checks the number of ticks
    // as well as the positions. The guard of 40 turns a scroller that never arrives into a failed
    // comparison instead of an endless loop.
    for (int guard = 0; guard < 40 && pGallery->GetScrollPos() != c.nItemHeight; ++guard) {
      pv::test::AdvanceAndPump(CTKControlGallery::kAnimationInterval);
      seen.push_back(pGallery->GetScrollPos());
    }
    EXPECT_EQ(seen, c.positions);
    // Ended: no more ticks move it.
    pv::test::AdvanceAndPump(200);
    EXPECT_EQ(pGallery->GetScrollPos(), c.nItemHeight);
    m_bar.reset();
  }
}

// A keyboard selection under a heading scrolled away brings the heading
// into view with it; with headings hidden the item itself is the top row.
TEST_F(GalleryTest, SelectingUpwardsLiftsTheItemsHeadingIntoView) {
  const ItemSpec I{}, L{true};
  // The headings are at 0 and 8. End selects 15, and five steps up reach 10, the second item under
  // heading 8. At most five rows of 20 fit, so by then the view has to move up: with headings
  // shown row 8 comes to the top and 10 lies two rows below it; with them hidden 10 itself is the
  // top row.
  const std::vector<ItemSpec> rows = {L, I, I, I, I, I, I, I, L, I, I, I, I, I, I, I};
  for (BOOL bShowLabels : {TRUE, FALSE}) {
    SCOPED_TRACE(bShowLabels);
    CTKControlGallery* pGallery = MakeGallery(TKBarType::Popup, CSize(120, 100), CSize(0, 20), rows);
    pGallery->SetShowScrollBar(FALSE);
    pGallery->SetShowLabels(bShowLabels);
    m_bar->OnRecalcLayout();
    Track(pGallery, -1);
    Press(VK_END);
    EXPECT_EQ(pGallery->GetSelectedItem(), 15);
    for (int i = 0; i < 5; ++i) Press(VK_UP);
    ASSERT_EQ(pGallery->GetSelectedItem(), 10);
    Paint();
    const int nTop = pGallery->GetItemsRect().top;
    // Close to the right edge, away from the caption, so the pixel shows the row's fill: the
    // heading's colour or the selected item's.
    const int x = pGallery->GetItemsRect().right - 3;
    if (bShowLabels) {
      EXPECT_EQ(pGallery->GetItemDrawRect(8).top, nTop);
      EXPECT_EQ(pv::test::WindowPixel(Hwnd(), x, nTop + 1), kLabelFill);
    } else {
      EXPECT_EQ(pGallery->GetItemDrawRect(10).top, nTop);
      EXPECT_EQ(pv::test::WindowPixel(Hwnd(), x, nTop + 1), kSelected);
    }
    m_bar->SetTrackingMode(TKTrackingMode::Off);
  }
}

// In a menu, a gallery without borders followed by another control keeps
// two pixels at its bottom with a line across them.
TEST_F(GalleryTest, AMenuGalleryFollowedByAControlDrawsALineAboveIt) {
  for (int nAfter : {0, 1}) {
    SCOPED_TRACE(nAfter);
    CTKControlGallery* pGallery = MakeGallery(TKBarType::Popup, CSize(120, 60), CSize(0, 20), Plain(10), 0, nAfter);
    const CRect rc = pGallery->GetRect();
    // The two pixels come off the item area only if a control follows. The line is then the upper
    // of the two, at rc.bottom - 2, and without a following control that pixel must have some
    // other colour.
    EXPECT_EQ(pGallery->GetItemsRect().bottom, rc.bottom - (nAfter ? 2 : 0));
    const COLORREF clrLine = m_look->GetColor(TKGalleryColors().nSeparator);
    EXPECT_EQ(pv::test::WindowPixel(Hwnd(), rc.left + 5, rc.bottom - 2) == clrLine, nAfter == 1);
  }
}

// The command bars let the actions go while a gallery still shows: the
// gallery is left without items and never reads the ones that went.
TEST_F(GalleryTest, AGalleryWhoseItemsWentShowsAndAnswersNothing) {
  CTKControlGallery* pGallery = MakeGallery(TKBarType::Popup, CSize(120, 100), CSize(40, 20), Plain(9));
  // The point has to be taken while the items exist, since it is worked out from an item's
  // rectangle. It is used below to hover where item 4 used to be.
  const POINT pt = ItemPoint(pGallery, 4);
  m_commandBars.GetActions()->RemoveAll();
  // The collection went with the actions, so the fixture's plain pointer must not be used any
  // more.
  m_pItems = nullptr;
  EXPECT_EQ(pGallery->GetItemCount(), 0);
  MoveTo(pt);
  pv::test::AdvanceAndPump(CTKControlGallery::kHoverDelay);
  EXPECT_EQ(pGallery->GetSelectedItem(), -1);
  Track(pGallery, -2);
  for (UINT key : {VK_DOWN, VK_RIGHT, VK_NEXT, VK_HOME, VK_RETURN}) Press(key);
  EXPECT_EQ(pGallery->GetSelectedItem(), -1);
  Paint();
  EXPECT_FALSE(HasInk(Hwnd(), pGallery->GetItemsRect()));
  EXPECT_EQ(Commands(), 0);
}

// Two inline galleries share their bar's timer: the one that ends first
// leaves the other running to its own target.
TEST_F(GalleryTest, TwoInlineGalleriesOnOneBarEachEndOnTheirTarget) {
  CTKControlGallery* pFirst = MakeGallery(TKBarType::Normal, CSize(120, 60), CSize(0, 20), Plain(40));
  cbtest::AttachSubMenu(pFirst);
  // The second gallery is added by hand because MakeGallery would replace the bar. It shows the
  // same collection as the first, but scrolls on its own.
  auto* pSecond = new CTKControlGallery();
  m_bar->GetControls()->Add(pSecond, kGalleryId);
  pSecond->SetItems(m_pItems);
  cbtest::AttachSubMenu(pSecond);
  m_bar->OnRecalcLayout();
  pFirst->DoScroll(SB_LINEDOWN, 0);
  pv::test::AdvanceAndPump(CTKControlGallery::kAnimationInterval);
  // The second starts one tick later, so the first, with a single line of 20 to go, ends while the
  // second is still moving. The second's target of 80 is its page and one further line of 20.
  pSecond->DoScroll(SB_PAGEDOWN, 0);
  pSecond->DoScroll(SB_LINEDOWN, 0);
  pv::test::AdvanceAndPump(20 * CTKControlGallery::kAnimationInterval);
  EXPECT_EQ(pFirst->GetScrollPos(), 20);
  EXPECT_EQ(pSecond->GetScrollPos(), 80);
}

// ---- keys ----

// Three 40-pixel items a row under labels: 0 "Group", 1-3, 4-6 (5
// disabled), 7 "Group", 8-10, 11 "Group", 12-14, 15-17.
TEST_F(GalleryTest, KeysMoveByRowColumnAndPageSkippingLabelsButNotDisabledItems) {
  const ItemSpec I{}, L{true}, D{false, CSize(), true};
  // Rows are 20 high and labels take a row. Item 1 starts at y 20, so a page of 100 reaches to
  // 120: 8 to 10 end at 100 and 12 to 14 at 140, hence 10 for page down. Item 17 ends at 160, so a
  // page up reaches back to 60: 8 to 10 start at 80 and 4 to 6 at 40, hence 8.
  const std::vector<ItemSpec> grid = {L, I, I, I, I, D, I, L, I, I, I, L, I, I, I, I, I, I};
  // nExpected is the gallery's own selection even when the key goes to the bar: it then equals
  // nStart, because the gallery keeps its item while another control becomes the bar's selected
  // one. Tab cases have a button after the gallery, which gives the bar somewhere to go.
  struct Case {
    const char* name;
    int nBefore;  // buttons before the gallery
    int nAfter;   // and after it
    DWORD exStyle;
    int nStart;
    UINT key;
    BYTE modifiers;
    int nExpected;      // the selected item after the key
    bool bBarMovesOn;  // the key went to the bar: another control is selected
  } cases[] = {
      {"right", 0, 0, 0, 1, VK_RIGHT, 0, 2, false},
      {"right at the row's end rounds to its start", 0, 0, 0, 3, VK_RIGHT, 0, 1, false},
      {"left at the row's start rounds to its end", 0, 0, 0, 1, VK_LEFT, 0, 3, false},
      {"right to left: right goes left", 0, 0, WS_EX_LAYOUTRTL, 2, VK_RIGHT, 0, 1, false},
      {"right to left: left goes right", 0, 0, WS_EX_LAYOUTRTL, 2, VK_LEFT, 0, 3, false},
      {"down onto a disabled item", 0, 0, 0, 2, VK_DOWN, 0, 5, false},
      {"down over a label", 0, 0, 0, 5, VK_DOWN, 0, 9, false},
      {"up over a label", 0, 0, 0, 9, VK_UP, 0, 5, false},
      {"up from the first row rounds to the last item", 0, 0, 0, 1, VK_UP, 0, 17, false},
      {"down from the last row rounds to the first item", 0, 0, 0, 16, VK_DOWN, 0, 1, false},
      {"up from the first row with a control above", 1, 0, 0, 1, VK_UP, 0, 1, true},
      {"home", 0, 0, 0, 9, VK_HOME, 0, 1, false},
      {"end", 0, 0, 0, 9, VK_END, 0, 17, false},
      {"tab over a label", 0, 1, 0, 6, VK_TAB, 0, 8, false},
      {"tab on the last item goes to the bar", 0, 1, 0, 17, VK_TAB, 0, 17, true},
      {"shift+tab", 0, 1, 0, 4, VK_TAB, FSHIFT, 3, false},
      {"shift+tab on the first item goes to the bar", 0, 1, 0, 1, VK_TAB, FSHIFT, 1, true},
      {"page down: the farthest within a page", 0, 0, 0, 1, VK_NEXT, 0, 10, false},
      {"page up: the farthest within a page", 0, 0, 0, 17, VK_PRIOR, 0, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTKControlGallery* pGallery =
        MakeGallery(TKBarType::Popup, CSize(120, 100), CSize(40, 20), grid, c.nBefore, c.nAfter, c.exStyle);
    pGallery->SetShowScrollBar(FALSE);
    m_bar->OnRecalcLayout();
    Track(pGallery, c.nStart);
    // Checked before the key because one of the cases could otherwise pass by starting on its
    // expected item. The disabled item 5 is among the starts, so it must be selectable here.
    ASSERT_EQ(pGallery->GetSelectedItem(), c.nStart);
    Press(c.key, c.modifiers);
    EXPECT_EQ(pGallery->GetSelectedItem(), c.nExpected);
    EXPECT_EQ(m_bar->GetSelected() != pGallery->GetIndex(), c.bBarMovesOn);
    if (!c.bBarMovesOn) {
      // The item chosen shows in the selected colour, wholly in view.
      Paint();
      const CRect rcItem = pGallery->GetItemDrawRect(c.nExpected);
      // The draw rectangle is what shows of the item, so a full 20 pixels proves that the gallery
      // scrolled far enough not to cut it.
      EXPECT_EQ(rcItem.Height(), 20);
      EXPECT_GT(PixelsOfColour(m_bar.get(), rcItem, kSelected), 0);
    }
    m_bar->SetTrackingMode(TKTrackingMode::Off);
  }
}

// ---- what the owner is told ----

TEST_F(GalleryTest, HoverStartsAPreviewThatFollowsTheMouseAndEndsOnLeaving) {
  // Nothing here presses a button, so the codes come from movement and time alone. The first move
  // selects item 1 but tells no preview until the whole hover delay has passed; once a preview
  // runs, moving to another item changes it without a new delay.
  CTKControlGallery* pGallery = MakeGallery(TKBarType::Popup, CSize(120, 100), CSize(40, 20), Plain(9));
  MoveTo(ItemPoint(pGallery, 1));
  EXPECT_EQ(TakeCodes(), Codes{CTKControlGallery::kNotifySelChange});
  // Stops one millisecond short of the delay, and the next step supplies it, so the test holds the
  // delay to the exact value.
  pv::test::AdvanceAndPump(CTKControlGallery::kHoverDelay - 1);
  EXPECT_EQ(TakeCodes(), Codes{});
  pv::test::AdvanceAndPump(1);
  EXPECT_EQ(TakeCodes(), (Codes{CTKControlGallery::kNotifyPreviewStart, CTKControlGallery::kNotifyPreviewChange}));
  EXPECT_TRUE(pGallery->IsPreviewRunning());
  // The hot item shows in the selected colour.
  Paint();
  EXPECT_GT(PixelsOfColour(m_bar.get(), pGallery->GetItemDrawRect(1), kSelected), 0);

  MoveTo(ItemPoint(pGallery, 2));
  EXPECT_EQ(TakePreviewCodes(), Codes{CTKControlGallery::kNotifyPreviewChange});
  Paint();
  EXPECT_EQ(PixelsOfColour(m_bar.get(), pGallery->GetItemDrawRect(1), kSelected), 0);
  EXPECT_GT(PixelsOfColour(m_bar.get(), pGallery->GetItemDrawRect(2), kSelected), 0);

  // Off the bar altogether; the bar polls for the pointer's leaving.
  MoveTo(POINT{50, 50});
  pv::test::AdvanceAndPump(100);
  EXPECT_EQ(TakePreviewCodes(), (Codes{CTKControlGallery::kNotifyPreviewChange, CTKControlGallery::kNotifyPreviewCancel}));
  EXPECT_FALSE(pGallery->IsPreviewRunning());
  Paint();
  EXPECT_EQ(PixelsOfColour(m_bar.get(), pGallery->GetItemDrawRect(2), kSelected), 0);
}

TEST_F(GalleryTest, AClickExecutesEndingThePreviewAsApplied) {
  CTKControlGallery* pGallery = MakeGallery(TKBarType::Popup, CSize(120, 100), CSize(40, 20), Plain(9));
  const POINT pt = ItemPoint(pGallery, 4);
  MoveTo(pt);
  pv::test::AdvanceAndPump(CTKControlGallery::kHoverDelay);
  ASSERT_TRUE(pGallery->IsPreviewRunning());
  // Drops the codes that started the preview, so that the first code left must be the one the
  // click caused.
  TakeCodes();
  pv::test::Click(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  const Codes codes = TakePreviewCodes();
  // Fatal, since front() on an empty vector is undefined.
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front(), CTKControlGallery::kNotifyPreviewApply);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), CTKControlGallery::kNotifyPreviewCancel), 0);
  // The gallery tells its owner of the execution once and the site gets one WM_COMMAND. A second
  // of either would run the user's choice twice.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), static_cast<UINT>(TK_CBN_EXECUTE)), 1);
  EXPECT_EQ(Commands(), 1);
  // The owner learns the choice from the gallery.
  EXPECT_EQ(pGallery->GetSelectedItem(), 4);
}

// Distance counts on each axis by itself and has to exceed 4: a move of (4, 0) or (0, -4) is still
// a click, while 5 in either direction begins a drag.
TEST_F(GalleryTest, APressedMoveStartsADragOncePastFourPixels) {
  struct Case {
    int dx, dy;
    int nDrags;
  } cases[] = {{4, 0, 0}, {0, -4, 0}, {5, 0, 1}, {0, 5, 1}, {-5, -5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    CTKControlGallery* pGallery = MakeGallery(TKBarType::Popup, CSize(120, 100), CSize(40, 20), Plain(9));
    const POINT pt = ItemPoint(pGallery, 4);
    MoveTo(pt);
    pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
    pv::test::PumpUntilIdle();
    ASSERT_TRUE(pGallery->IsItemPressed());
    TakeCodes();
    // Cases that expect no drag stop after this move, because doubling a distance of 4 to 8 would
    // pass the limit and start one.
    MoveTo(POINT{pt.x + c.dx, pt.y + c.dy});
    // Farther still: a drag starts once per press.
    if (c.nDrags) MoveTo(POINT{pt.x + 2 * c.dx, pt.y + 2 * c.dy});
    const Codes codes = TakeCodes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CTKControlGallery::kNotifyBeginDrag), c.nDrags);
    // The release goes to the bar that holds the press, before that bar is destroyed and the next
    // case builds another.
    pv::test::MouseUp(pv::test::Button::Left, pt.x, pt.y);
    pv::test::PumpUntilIdle();
    m_bar.reset();
  }
}

TEST_F(GalleryTest, TheKeyboardPreviewsAtOnceAndASelectionOutsideTheItemsSendsNothing) {
  CTKControlGallery* pGallery = MakeGallery(TKBarType::Popup, CSize(120, 100), CSize(40, 20), Plain(9));
  Track(pGallery, -1);
  // A selection outside the items: nothing selected, nothing told.
  for (int nIndex : {9, 42, -7}) pGallery->SetSelectedItem(nIndex);
  EXPECT_EQ(pGallery->GetSelectedItem(), -1);
  EXPECT_EQ(TakeCodes(), Codes{});
  // Enter with no item selected must neither execute nor notify. On a gallery that has a popup of
  // its own it would open that instead.
  Press(VK_RETURN);
  EXPECT_EQ(TakeCodes(), Codes{});
  EXPECT_EQ(Commands(), 0);

  Press(VK_HOME);
  EXPECT_EQ(pGallery->GetSelectedItem(), 0);
  // The clock has not been moved since the key, so the preview cannot have waited for the hover
  // delay as it does with the mouse.
  EXPECT_EQ(TakePreviewCodes(), (Codes{CTKControlGallery::kNotifyPreviewStart, CTKControlGallery::kNotifyPreviewChange}));
  Press(VK_RIGHT);
  EXPECT_EQ(TakePreviewCodes(), Codes{CTKControlGallery::kNotifyPreviewChange});
  Press(VK_RETURN);
  const Codes codes = TakePreviewCodes();
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front(), CTKControlGallery::kNotifyPreviewApply);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), CTKControlGallery::kNotifyPreviewCancel), 0);
  EXPECT_EQ(Commands(), 1);
}

// An item may keep the execution to itself.
class KeepingItem : public CTKControlGalleryItem {
 public:
  // Answering TRUE tells the gallery that the click is dealt with, and no command follows. The
  // count lets the test tell a click that was kept from one that missed the item.
  BOOL OnClick() override {
    ++m_nClicks;
    return TRUE;
  }
  int m_nClicks = 0;
};

TEST_F(GalleryTest, AnItemThatTakesTheClickStopsTheExecution) {
  CTKControlGallery* pGallery = MakeGallery(TKBarType::Popup, CSize(120, 100), CSize(40, 20), Plain(3));
  auto* pItem = new KeepingItem();
  // Added after the three plain items, so its index is 3. It has no place on the bar until the
  // next layout, which therefore comes before its point is taken.
  m_pItems->AddItem(pItem);
  m_bar->OnRecalcLayout();
  Paint();
  const POINT pt = ItemPoint(pGallery, 3);
  MoveTo(pt);
  pv::test::Click(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(pItem->m_nClicks, 1);
  EXPECT_EQ(Commands(), 0);
}

// ---- what a user sees besides the items ----

TEST_F(GalleryTest, TheCheckedItemShowsInTheCheckedColour) {
  CTKControlGallery* pGallery = MakeGallery(TKBarType::Popup, CSize(120, 100), CSize(40, 20), Plain(6));
  // The checked item is named by id, not by index: 803 belongs to index 3, the one item that may
  // show the checked colour.
  for (int i = 0; i < 6; ++i) m_pItems->GetItem(i)->SetID(800 + i);
  pGallery->SetCheckedItem(803);
  Paint();
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(PixelsOfColour(m_bar.get(), pGallery->GetItemDrawRect(i), kChecked) > 0, i == 3);
    // Every item keeps its caption's ink.
    EXPECT_TRUE(HasInk(Hwnd(), pGallery->GetItemDrawRect(i)));
  }
}

// An item with an icon, by the gallery's style: the icon alone in the
// middle, above its caption, or in a box at the left with the text beside.
TEST_F(GalleryTest, AnItemsIconAndCaptionLieAsTheGallerysStyleSays) {
  constexpr COLORREF kRed = RGB(255, 0, 0);
  // Rectangles are relative to an item of 100 by 40. A 16-pixel icon in the middle spans 42 to 58
  // across and 12 to 28 down, and the red is looked for a little inside that, 45 to 55 and 15 to
  // 25. The icon's red does not count as ink: the Caption case allows none in the whole item,
  // which proves that no caption is drawn.
  struct Case {
    TKButtonStyle style;
    CRect rcIcon;     // where the icon's red shows, relative to the item
    CRect rcText;     // where the caption's ink shows; empty for none
    CRect rcNoInk;    // where no ink may be
  } cases[] = {
      {TKButtonStyle::Caption, CRect(45, 15, 55, 25), CRect(), CRect(0, 0, 100, 40)},
      {TKButtonStyle::IconAboveCaption, CRect(45, 3, 55, 17), CRect(0, 22, 100, 40), CRect(0, 0, 100, 18)},
      {TKButtonStyle::IconAndCaption, CRect(13, 15, 25, 25), CRect(50, 0, 100, 40), CRect(0, 0, 38, 40)},
      {TKButtonStyle::CaptionAndDescription, CRect(13, 15, 25, 25), CRect(50, 0, 100, 40), CRect(0, 0, 38, 40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    CTKControlGallery* pGallery = MakeGallery(TKBarType::Popup, CSize(200, 100), CSize(100, 40), Plain(1));
    CWindowDC screen(nullptr);
    BYTE* pBits = nullptr;
    // The negative height makes the rows run from the top down. Each pixel is four bytes in the
    // order blue, green, red, alpha, so the loop below writes an opaque red.
    HBITMAP hBitmap = CTKImageManager::CreateDIB32(screen.GetSafeHdc(), 16, -16, &pBits);
    ASSERT_NE(pBits, nullptr);
    for (int i = 0; i < 16 * 16; ++i) {
      pBits[i * 4 + 0] = 0;
      pBits[i * 4 + 1] = 0;
      pBits[i * 4 + 2] = 255;
      pBits[i * 4 + 3] = 255;
    }
    const UINT ids[1] = {77};
    // The icon is registered under the id 77, and the item refers to it by that number through
    // SetImageIndex. The bitmap stays the caller's and is deleted straight after, while the icon
    // is still to be painted.
    ASSERT_TRUE(m_pItems->GetImageManager()->SetIconsFromBitmap(hBitmap, ids, 1, 16, 16, 0, TRUE));
    ::DeleteObject(hBitmap);
    CTKControlGalleryItem* pItem = m_pItems->GetItem(0);
    pItem->SetImageIndex(77);
    pItem->SetCaption(u"Red square");
    pItem->SetDescription(u"All red");
    pGallery->SetStyle(c.style);
    ASSERT_FALSE(pGallery->IsShownAsButton());
    m_bar->OnRecalcLayout();
    Paint();
    const CPoint origin = pGallery->GetItemDrawRect(0).TopLeft();
    CRect rcIcon(c.rcIcon);
    rcIcon.OffsetRect(origin);
    // Compares with the full area, so every pixel of the inner rectangle has to be red. An icon
    // shifted by a few pixels or blended with the background fails.
    EXPECT_EQ(PixelsOfColour(m_bar.get(), rcIcon, kRed), rcIcon.Width() * rcIcon.Height());
    if (!c.rcText.IsRectEmpty()) {
      CRect rcText(c.rcText);
      rcText.OffsetRect(origin);
      EXPECT_TRUE(HasInk(Hwnd(), rcText));
    }
    CRect rcNoInk(c.rcNoInk);
    rcNoInk.OffsetRect(origin);
    EXPECT_FALSE(HasInk(Hwnd(), rcNoInk));
  }
}

// With markup on, a caption is drawn as the element it parses to, not as
// its text.
TEST_F(GalleryTest, AMarkupCaptionDrawsItsElement) {
  for (BOOL bMarkup : {FALSE, TRUE}) {
    SCOPED_TRACE(bMarkup);
    CTKControlGallery* pGallery = MakeGallery(TKBarType::Popup, CSize(300, 100), CSize(0, 24), {});
    // Set before the item is added, so that the caption is parsed as it comes in; the check
    // straight after expects the element to exist already.
    m_pItems->EnableMarkup(bMarkup);
    CTKControlGalleryItem* pItem = m_pItems->AddItemCaption(u"<TextBlock>Markup</TextBlock>");
    EXPECT_EQ(pItem->GetMarkup() != nullptr, bMarkup == TRUE);
    m_bar->OnRecalcLayout();
    Paint();
    const CRect rcItem = pGallery->GetItemDrawRect(0);
    EXPECT_TRUE(HasInk(Hwnd(), CRect(rcItem.left, rcItem.top, rcItem.left + 60, rcItem.bottom)));
    // The element's six letters end long before the tags' text would.
    EXPECT_EQ(HasInk(Hwnd(), CRect(rcItem.left + 100, rcItem.top, rcItem.right, rcItem.bottom)), !bMarkup);
  }
}

// The inline scroller: up and down enabled only where the content goes on,
// the third button opens the full gallery, as Enter does with nothing
// selected.
TEST_F(GalleryTest, TheInlineScrollerGreysTheEndsAndItsThirdButtonOpensTheFullGallery) {
  CTKControlGallery* pGallery = MakeGallery(TKBarType::Normal, CSize(120, 60), CSize(0, 20), Plain(10));
  cbtest::SubMenuBar* pFull = cbtest::AttachSubMenu(pGallery);
  m_bar->OnRecalcLayout();
  Paint();
  const CRect rcColumn = pGallery->GetScrollBarRect();
  // The column holds three buttons of 19 pixels each, starting at 0, 19 and 38. Adding 9 hits the
  // middle, where the glyph's colour tells an enabled button from a greyed one.
  const CPoint up(rcColumn.CenterPoint().x, rcColumn.top + 9);
  const CPoint down(rcColumn.CenterPoint().x, rcColumn.top + 19 + 9);
  const CPoint open(rcColumn.CenterPoint().x, rcColumn.top + 38 + 9);
  auto glyph = [&](CPoint pt) { return pv::test::WindowPixel(Hwnd(), pt.x, pt.y); };
  const COLORREF kEnabledGlyph = RGB(0, 0, 0), kDisabledGlyph = RGB(128, 128, 128);
  EXPECT_EQ(glyph(up), kDisabledGlyph);
  EXPECT_EQ(glyph(down), kEnabledGlyph);
  // Ten rows of 20 make 200 and the gallery is 60 high, so row 7 at 140 is the top of the last
  // page. Up must now be enabled and down greyed, the reverse of the start.
  pGallery->SetTopIndex(7);
  Paint();
  EXPECT_EQ(glyph(up), kEnabledGlyph);
  EXPECT_EQ(glyph(down), kDisabledGlyph);

  CPoint ptOpen(open);
  m_bar->ClientToScreen(&ptOpen);
  MoveTo(ptOpen);
  pv::test::Click(ptOpen.x, ptOpen.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(pFull->m_nPopups, 1);
  // The popup and the tracking are ended here so that the second half starts from a closed
  // gallery, and a rise of the count to 2 can come only from the Enter key.
  m_bar->SetPopupedControl(-1);
  m_bar->SetTrackingMode(TKTrackingMode::Off);

  Track(pGallery, -1);
  Press(VK_DOWN);
  // With nothing selected, Down does not pick an item in the inline gallery. The Enter that
  // follows therefore finds no item to execute and opens the full gallery.
  EXPECT_EQ(pGallery->GetSelectedItem(), -1);
  Press(VK_RETURN);
  EXPECT_EQ(pFull->m_nPopups, 2);
}

// The full gallery opens over the inline one: at one pixel left of its
// top-left corner, not below it as a menu would.
TEST_F(GalleryTest, TheFullGalleryOpensOverTheInlineOne) {
  pv::test::SetScreen(1280, 800, 40);
  CTKControlGallery* pGallery = MakeGallery(TKBarType::Normal, CSize(120, 60), CSize(0, 20), Plain(10));
  std::unique_ptr<CTKPopupBar, cbtest::ReleaseBar> full(CTKPopupBar::CreatePopupBar(&m_commandBars));
  full->GetControls()->AddByType(TKControlType::Button, 600)->SetCaption(u"More");
  // Giving the gallery a real popup bar makes it inline, so the layout that follows provides the
  // scroller whose third button is clicked below.
  pGallery->SetCommandBar(full.get());
  m_bar->OnRecalcLayout();
  Paint();
  const CRect rcColumn = pGallery->GetScrollBarRect();
  CPoint ptOpen(rcColumn.CenterPoint().x, rcColumn.top + 38 + 9);
  m_bar->ClientToScreen(&ptOpen);
  MoveTo(ptOpen);
  pv::test::Click(ptOpen.x, ptOpen.y);
  pv::test::PumpUntilIdle();
  ASSERT_TRUE(full->IsVisible());
  CRect rcGallery = pGallery->GetRect();
  // The gallery's rectangle is in the bar's client coordinates and the popup's in screen
  // coordinates, so it is converted before the corners are compared.
  m_bar->ClientToScreen(&rcGallery);
  CRect rcFull;
  ::GetWindowRect(full->GetSafeHwnd(), &rcFull);
  EXPECT_EQ(rcFull.TopLeft(), CPoint(rcGallery.left - 1, rcGallery.top));
  full->SetTrackingMode(TKTrackingMode::Off);
}

TEST_F(GalleryTest, TipsAndAccessibleChildrenAnswerForTheItemUnderThePoint) {
  CTKControlGallery* pGallery = MakeGallery(TKBarType::Popup, CSize(120, 100), CSize(40, 20), Plain(6));
  m_pItems->GetItem(2)->SetToolTip(u"Third");
  m_pItems->GetItem(2)->SetID(812);
  // Item 4 has no id and no caption, which makes the other answers visible: the tool is known by
  // its image index 7, and its accessible name is the tip's text. Item 2, with an id, is known by
  // 812.
  m_pItems->GetItem(4)->SetImageIndex(7);
  m_pItems->GetItem(4)->SetCaption(u"");
  m_pItems->GetItem(4)->SetToolTip(u"Picture");
  pGallery->SetCheckedItem(812);
  Paint();
  struct Case {
    int nItem;
    INT_PTR nTool;
    const char16_t* tip;
  } cases[] = {{2, 812, u"Third"}, {4, 7, u"Picture"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nItem);
    const CPoint pt = pGallery->GetItemDrawRect(c.nItem).CenterPoint();
    TOOLINFO ti{};
    ti.cbSize = sizeof(ti);
    EXPECT_EQ(m_bar->OnToolHitTest(pt, &ti), c.nTool);
    EXPECT_EQ(CRect(ti.rect), pGallery->GetItemDrawRect(c.nItem));
    EXPECT_EQ(ti.hwnd, Hwnd());
    ASSERT_NE(ti.lpszText, nullptr);
    EXPECT_EQ(CString(ti.lpszText), CString(c.tip));
    // The hit test allocates the text and the caller frees it, here with free to match.
    std::free(ti.lpszText);
  }

  LONG nChildren = 0;
  ASSERT_EQ(pGallery->GetAccessibleChildCount(&nChildren), S_OK);
  EXPECT_EQ(nChildren, 6);
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT role{};
  ASSERT_EQ(pGallery->GetAccessibleRole(self, &role), S_OK);
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_LIST);
  pGallery->SetSelectedItem(1);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    VARIANT child{};
    child.vt = VT_I4;
    // Accessible children count from 1, because 0 is CHILDID_SELF, the gallery itself. Item i is
    // therefore child i + 1, both here and in the hit test's answer.
    child.lVal = i + 1;
    BSTR name = nullptr;
    ASSERT_EQ(pGallery->GetAccessibleName(child, &name), S_OK);
    EXPECT_EQ(CString(name), i == 4 ? CString(u"Picture") : m_pItems->GetItem(i)->GetCaption());
    ::SysFreeString(name);
    ASSERT_EQ(pGallery->GetAccessibleRole(child, &role), S_OK);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_LISTITEM);
    VARIANT state{};
    ASSERT_EQ(pGallery->GetAccessibleState(child, &state), S_OK);
    // The two states follow different things: focus goes with the gallery's selected item, index
    // 1, while the selected state goes with the checked item, the one with id 812 at index 2.
    EXPECT_EQ((state.lVal & STATE_SYSTEM_FOCUSED) != 0, i == 1);
    EXPECT_EQ((state.lVal & STATE_SYSTEM_SELECTED) != 0, i == 2);
    LONG x = 0, y = 0, cx = 0, cy = 0;
    ASSERT_EQ(pGallery->AccessibleLocation(&x, &y, &cx, &cy, child), S_OK);
    CRect rcScreen = pGallery->GetItemDrawRect(i);
    m_bar->ClientToScreen(&rcScreen);
    EXPECT_EQ(CRect(x, y, x + cx, y + cy), rcScreen);
    VARIANT hit{};
    ASSERT_EQ(pGallery->AccessibleHitTest(rcScreen.CenterPoint().x, rcScreen.CenterPoint().y, &hit), S_OK);
    EXPECT_EQ(hit.lVal, i + 1);
  }
  VARIANT fourth{};
  fourth.vt = VT_I4;
  // The fourth child is index 3. Its default action selects it, moving the selection away from
  // item 1.
  fourth.lVal = 4;
  ASSERT_EQ(pGallery->AccessibleDoDefaultAction(fourth), S_OK);
  EXPECT_EQ(pGallery->GetSelectedItem(), 3);
}

// ---- finding ----

TEST_F(GalleryTest, FindItemMatchesPrefixesOrWholeCaptionsWithoutCaseWrappingOnce) {
  CTKControlGallery* pGallery = MakeGallery(TKBarType::Popup, CSize(120, 100), CSize(0, 20), {});
  for (const char16_t* s : {u"AB", u"ABCD", u"xyz", u"abc", u"Abcdef"}) m_pItems->AddItemCaption(s);
  // The search begins after nStartAfter, goes round once and looks at the starting item last: an
  // exact "ABC" from 3 finds 3 again. An empty text matches nothing, although it would be a prefix
  // of every caption. A start of 99, beyond the items, still finds "xyz" at 2.
  struct Case {
    int nStartAfter;
    const char16_t* text;
    BOOL bExact;
    int nExpected;
  } cases[] = {
      {-1, u"abc", FALSE, 1},  // "ABCD", not the shorter "AB"
      {1, u"abc", FALSE, 3},   {3, u"abc", FALSE, 4},  {4, u"abc", FALSE, 1},  // round once
      {-1, u"abc", TRUE, 3},   {3, u"ABC", TRUE, 3},   {-1, u"ab", TRUE, 0},   {-1, u"q", FALSE, -1},
      {-1, u"", FALSE, -1},    {99, u"xy", FALSE, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(cbtest::Narrow(CString(c.text)));
    EXPECT_EQ(pGallery->FindItem(c.nStartAfter, c.text, c.bExact), c.nExpected) << c.nStartAfter;
  }
  EXPECT_EQ(pGallery->SetTopIndex(m_pItems->GetItemCount()), -1);
}

// ---- a combo box's gallery drop-down ----

TEST_F(GalleryTest, AComboDropDownAnswersTheListOperationsFromItsGallery) {
  std::unique_ptr<CTKControlComboBoxGalleryPopupBar, cbtest::ReleaseBar> dropDown(
      CTKControlComboBoxGalleryPopupBar::CreateComboBoxGalleryPopupBar(&m_commandBars));
  dropDown->SetPaintManager(new GalleryLook());
  m_pItems = CTKControlGalleryItems::CreateItems(&m_commandBars, kGalleryId);
  m_pItems->RemoveAll();
  m_pItems->SetItemSize(CSize(0, 20));
  for (const char16_t* s : {u"Arial", u"Book", u"Courier", u"Abc Sans", u"abc", u"Zed", u"Mono", u"Serif"})
    m_pItems->AddItemCaption(s);
  auto* pGallery = new CTKControlGallery();
  dropDown->GetControls()->Add(pGallery, kGalleryId);
  pGallery->SetItems(m_pItems);
  // Three rows of 20 fit in this height. Eight items make 160 pixels, so 5 is the highest index
  // that can stand at the top, which is what the SetTopIndex check further down uses.
  pGallery->SetHeight(60);
  ASSERT_TRUE(dropDown->PopupAt(300, 200));
  pv::test::PumpUntilIdle();
  ASSERT_EQ(dropDown->GetGallery(), pGallery);
  // Opening made the gallery the bar's control, as the keyboard does.
  EXPECT_EQ(dropDown->GetSelected(), pGallery->GetIndex());

  dropDown->SetCurSel(2);
  EXPECT_EQ(dropDown->GetCurSel(), 2);
  EXPECT_EQ(pGallery->GetSelectedItem(), 2);
  dropDown->Invalidate();
  pv::test::PumpUntilIdle();
  EXPECT_GT(PixelsOfColour(dropDown.get(), pGallery->GetItemDrawRect(2), kSelected), 0);
  // A layout of the drop-down keeps the combo's selection.
  dropDown->OnRecalcLayout();
  EXPECT_EQ(dropDown->GetCurSel(), 2);

  // "Abc Sans" is 3 and "abc" is 4. The prefix search meets 3 first and goes on to 4 from there,
  // while the exact search passes over 3.
  EXPECT_EQ(dropDown->FindString(-1, u"abc"), 3);
  EXPECT_EQ(dropDown->FindString(3, u"abc"), 4);
  EXPECT_EQ(dropDown->FindStringExact(-1, u"ABC"), 4);
  EXPECT_EQ(dropDown->FindString(-1, u"q"), -1);
  CString strText;
  dropDown->GetText(5, strText);
  EXPECT_EQ(strText, CString(u"Zed"));
  // Index 8 is one past the last item. strText still holds "Zed" from the call before, so the
  // check proves that the text is emptied and not just left alone.
  dropDown->GetText(8, strText);
  EXPECT_TRUE(strText.IsEmpty());

  // Success is 0 and a bad index gives -1, as with a list box's LB_SETTOPINDEX.
  EXPECT_EQ(dropDown->SetTopIndex(5), 0);
  EXPECT_EQ(pGallery->GetItemDrawRect(5).top, pGallery->GetItemsRect().top);
  EXPECT_EQ(dropDown->SetTopIndex(8), -1);
  dropDown->SetTrackingMode(TKTrackingMode::Off);
}

TEST_F(GalleryTest, AComboOpensItsGalleryDropDownMovesThroughItByKeysAndChoosesWithEnter) {
  constexpr int kComboId = 330;
  m_site.m_commands.insert(kComboId);
  // Filled by the handlers below through references. They are declared before the bar and the
  // drop-down, so they still exist if those notify while being destroyed.
  std::vector<UINT> comboCodes;
  std::vector<std::string> order;
  m_site.m_handlers[TK_CBM_CONTROLNOTIFY] = [&](WPARAM, LPARAM lParam) -> LRESULT {
    const auto* pNotify = reinterpret_cast<const TK_NMCONTROL*>(lParam);
    // Lets through the combo box's own codes, which end at this one. The gallery's codes, such as
    // 4117, arrive at the same handler and would blur the order being checked.
    if (pNotify->hdr.code <= CTKControlComboBox::kNotifySelEndCancel) {
      comboCodes.push_back(pNotify->hdr.code);
      order.push_back("code " + std::to_string(pNotify->hdr.code));
    }
    return 0;
  };
  m_site.m_handlers[WM_COMMAND] = [&](WPARAM wParam, LPARAM) -> LRESULT {
    if (LOWORD(wParam) == kComboId) order.push_back("command");
    return 0;
  };
  RowBar bar(TKBarType::Normal, TKBarPosition::Top, &m_site, CRect(100, 100, 500, 140));
  bar.SetCommandBars(&m_commandBars);
  auto* pCombo = static_cast<CTKControlComboBox*>(bar.Add(TKControlType::ComboBox, kComboId, u"Font"));
  pCombo->SetDropDownStyle(TRUE);
  pCombo->SetWidth(160);
  std::unique_ptr<CTKControlComboBoxGalleryPopupBar, cbtest::ReleaseBar> dropDown(
      CTKControlComboBoxGalleryPopupBar::CreateComboBoxGalleryPopupBar(&m_commandBars));
  dropDown->SetPaintManager(new GalleryLook());
  m_pItems = CTKControlGalleryItems::CreateItems(&m_commandBars, kGalleryId);
  m_pItems->RemoveAll();
  m_pItems->SetItemSize(CSize(0, 20));
  for (const char16_t* s : {u"Arial", u"Book", u"Courier", u"Mono"}) m_pItems->AddItemCaption(s);
  auto* pGallery = new CTKControlGallery();
  dropDown->GetControls()->Add(pGallery, kGalleryId);
  pGallery->SetItems(m_pItems);
  pGallery->SetWidth(160);
  pGallery->SetHeight(80);
  pCombo->SetCommandBar(dropDown.get());
  bar.OnRecalcLayout();
  pv::test::PumpUntilIdle();

  const POINT pt = bar.ScreenPoint(pCombo, 4);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::Click(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  ASSERT_TRUE(pCombo->GetPopuped());
  ASSERT_TRUE(::IsWindowVisible(dropDown->GetSafeHwnd()));
  EXPECT_NE(std::find(comboCodes.begin(), comboCodes.end(), CTKControlComboBox::kNotifyDropDown), comboCodes.end());
  // Opening has already been checked through comboCodes. Clearing here means that whatever is
  // found next was caused by the keys.
  order.clear();

  Press(VK_DOWN);
  Press(VK_DOWN);
  // The keys moved through the gallery and the edit follows the selection.
  const int nChosen = pGallery->GetSelectedItem();
  ASSERT_GE(nChosen, 0);
  EXPECT_EQ(pCombo->GetCurSel(), nChosen);
  CString strItem;
  dropDown->GetText(nChosen, strItem);
  EXPECT_EQ(pCombo->GetEditText(), strItem);
  EXPECT_NE(std::find(order.begin(), order.end(), "code 1"), order.end());  // CBN_SELCHANGE
  order.clear();

  Press(VK_RETURN);
  EXPECT_FALSE(pCombo->GetPopuped());
  EXPECT_FALSE(::IsWindowVisible(dropDown->GetSafeHwnd()));
  // The choice is told before the command runs, and the drop-down closed.
  const auto ok = std::find(order.begin(), order.end(), "code 9");
  const auto command = std::find(order.begin(), order.end(), "command");
  ASSERT_NE(ok, order.end());
  ASSERT_NE(command, order.end());
  EXPECT_LT(ok, command);
  EXPECT_NE(std::find(order.begin(), order.end(), "code 8"), order.end());
  EXPECT_EQ(pCombo->GetEditText(), strItem);
  ::SetFocus(m_site.GetSafeHwnd());
  pv::test::PumpUntilIdle();
}

// ---- items made when first shown ----

// A combo box on a bar whose gallery drop-down shows a collection that makes
// its four items only when asked; the runs of the filler are counted.
class DeferredGalleryTest : public GalleryTest {
 protected:
  static constexpr int kComboId = 330;

  // The bar is built on the base fixture's site, which exists by then. The combo opens m_dropDown,
  // the drop-down holds the gallery, and the gallery shows m_pItems. Layout and pumping are done
  // here, so that a test can check that none of this ran the filler.
  DeferredGalleryTest() : m_comboBar(TKBarType::Normal, TKBarPosition::Top, &m_site, CRect(100, 100, 500, 140)) {
    m_site.m_commands.insert(kComboId);
    m_comboBar.SetCommandBars(&m_commandBars);
    m_pCombo = static_cast<CTKControlComboBox*>(m_comboBar.Add(TKControlType::ComboBox, kComboId, u"Font"));
    m_pCombo->SetDropDownStyle(TRUE);
    m_pCombo->EnableAutoComplete(TRUE);
    m_pCombo->SetWidth(160);
    m_dropDown.reset(CTKControlComboBoxGalleryPopupBar::CreateComboBoxGalleryPopupBar(&m_commandBars));
    m_dropDown->SetPaintManager(new GalleryLook());
    m_pItems = CTKControlGalleryItems::CreateItems(&m_commandBars, kGalleryId);
    m_pItems->RemoveAll();
    m_pItems->SetItemSize(CSize(0, 20));
    // Setting the filler runs nothing here, because no gallery shows the collection yet. It
    // captures the fixture to count its runs in m_nFills, and the collection it fills is the one
    // handed to it.
    m_pItems->SetFiller([this](CTKControlGalleryItems& items) {
      ++m_nFills;
      for (const char16_t* s : {u"Arial", u"Book", u"Courier", u"Mono"}) items.AddItemCaption(s);
    });
    m_pGallery = new CTKControlGallery();
    m_dropDown->GetControls()->Add(m_pGallery, kGalleryId);
    m_pGallery->SetItems(m_pItems);
    m_pGallery->SetWidth(160);
    m_pGallery->SetHeight(80);
    m_pGallery->SetResizable(FALSE, TRUE);
    m_pCombo->SetCommandBar(m_dropDown.get());
    m_comboBar.OnRecalcLayout();
    pv::test::PumpUntilIdle();
  }
  // The drop-down stops tracking and the focus leaves the combo's edit field while the bar and the
  // popup still exist; both are destroyed after this body.
  ~DeferredGalleryTest() override {
    if (m_dropDown) m_dropDown->SetTrackingMode(TKTrackingMode::Off);
    ::SetFocus(m_site.GetSafeHwnd());
    pv::test::PumpUntilIdle();
  }

  void OpenDropDown() {
    const POINT pt = m_comboBar.ScreenPoint(m_pCombo, 4);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::Click(pt.x, pt.y);
    pv::test::PumpUntilIdle();
  }
  // Each item of the open drop-down painted where it lies, with its caption.
  void ExpectItemsShown() {
    // A fatal failure here leaves only this helper, not the test that called it. The count is
    // asserted before the loop because the loop asks for items 0 to 3.
    ASSERT_TRUE(m_pCombo->GetPopuped());
    ASSERT_TRUE(::IsWindowVisible(m_dropDown->GetSafeHwnd()));
    ASSERT_EQ(m_pGallery->GetItemCount(), 4);
    m_dropDown->Invalidate();
    pv::test::PumpUntilIdle();
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const CRect rc = m_pGallery->GetItemDrawRect(i);
      ASSERT_FALSE(rc.IsRectEmpty());
      EXPECT_TRUE(HasInk(m_dropDown->GetSafeHwnd(), rc));
    }
  }

  RowBar m_comboBar;
  CTKControlComboBox* m_pCombo = nullptr;
  // Declared after the bar, so the popup is released before the combo box that refers to it.
  std::unique_ptr<CTKControlComboBoxGalleryPopupBar, cbtest::ReleaseBar> m_dropDown;
  CTKControlGallery* m_pGallery = nullptr;
  int m_nFills = 0;
};

// Laying the bar out and copying the drop-down (as the bars keep a copy of
// their controls for a reset) make nothing; the first opening shows every
// item, made once, and so does the next.
TEST_F(DeferredGalleryTest, TheItemsAreMadeOnceWhenTheDropDownFirstOpens) {
  // The copy is made before the first opening, while the collection is still empty. It must not
  // set off the filler, and it has to show the items once they are made.
  cbtest::PopupPtr copy(m_dropDown->Clone(TRUE));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(m_nFills, 0);
  OpenDropDown();
  ExpectItemsShown();
  EXPECT_EQ(m_nFills, 1);
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  // Asserted before reopening: if the drop-down were still open, the next click would close it and
  // the second half would test nothing.
  ASSERT_FALSE(m_pCombo->GetPopuped());
  OpenDropDown();
  ExpectItemsShown();
  EXPECT_EQ(m_nFills, 1);
  // The copy shows the same collection.
  auto* pCopied = dynamic_cast<CTKControlGallery*>(copy->GetControl(0));
  ASSERT_NE(pCopied, nullptr);
  EXPECT_EQ(pCopied->GetItemText(2), CString(u"Courier"));
}

// Typing in the field before the list was ever opened completes from the
// items, made for it.
TEST_F(DeferredGalleryTest, TypingInTheFieldCompletesFromItemsNotMadeBefore) {
  const POINT pt = m_comboBar.ScreenPoint(m_pCombo);
  pv::test::AdvanceAndPump(1000);
  pv::test::Click(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  ASSERT_TRUE(m_pCombo->GetEditCtrl() && m_pCombo->GetEditCtrl()->GetSafeHwnd());
  // The match ignores case and the field takes the item's own spelling, so "co" becomes "Courier".
  // It also shows that the items were made without the list being opened, with the filler run
  // once.
  pv::test::TypeText(u"co");
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_pCombo->GetEditText(), CString(u"Courier"));
  EXPECT_EQ(m_nFills, 1);
}

// A gallery on a tool bar over a collection still to be made: the bar's
// first layout makes the items, and they show.
TEST_F(GalleryTest, AToolBarGalleryShowsItemsMadeAtItsFirstLayout) {
  RowBar bar(TKBarType::Normal, TKBarPosition::Top, &m_site, CRect(100, 100, 500, 180));
  bar.SetCommandBars(&m_commandBars);
  bar.SetPaintManager(new GalleryLook());
  m_pItems = CTKControlGalleryItems::CreateItems(&m_commandBars, kGalleryId);
  m_pItems->RemoveAll();
  m_pItems->SetItemSize(CSize(40, 20));
  int nFills = 0;
  m_pItems->SetFiller([&nFills](CTKControlGalleryItems& items) {
    ++nFills;
    for (int i = 0; i < 6; ++i) items.AddItemCaption(u"Item");
  });
  auto* pGallery = new CTKControlGallery();
  bar.GetControls()->Add(pGallery, kGalleryId);
  pGallery->SetItems(m_pItems);
  pGallery->SetWidth(120);
  pGallery->SetHeight(40);
  // Putting the gallery on the bar, giving it its items and setting its size must not make the
  // items. The layout on the next line is the first thing that needs them.
  EXPECT_EQ(nFills, 0);
  bar.OnRecalcLayout();
  bar.Invalidate();
  pv::test::PumpUntilIdle();
  EXPECT_EQ(nFills, 1);
  ASSERT_EQ(pGallery->GetItemCount(), 6);
  // The rows the scroller's height shows, each item inked.
  int nShown = 0;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const CRect rc = pGallery->GetItemDrawRect(i);
    if (rc.IsRectEmpty()) continue;
    ++nShown;
    EXPECT_TRUE(HasInk(bar.GetSafeHwnd(), rc));
  }
  // Rows of 20 in a height of 40 give two rows. The scroller takes some of the 120 pixels of
  // width, so two or three items of 40 fit in a row, and at least four show.
  EXPECT_GE(nShown, 4);
}

// A new filler for a collection a laid-out gallery shows: the gallery shows
// the new items at once.
TEST_F(GalleryTest, ANewFillerForAShownCollectionShowsItsItemsAtOnce) {
  CTKControlGallery* pGallery = MakeGallery(TKBarType::Popup, CSize(120, 100), CSize(40, 20), Plain(2));
  int nFills = 0;
  // The gallery already shows this collection, so the filler runs within this call, as the count
  // straight after proves. Its seven items replace the two from before: the total is 7, not 9.
  m_pItems->SetFiller([&nFills](CTKControlGalleryItems& items) {
    ++nFills;
    for (int i = 0; i < 7; ++i) items.AddItemCaption(u"New");
  });
  EXPECT_EQ(nFills, 1);
  Paint();
  ASSERT_EQ(pGallery->GetItemCount(), 7);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    ASSERT_FALSE(pGallery->GetItemDrawRect(i).IsRectEmpty());
    EXPECT_TRUE(HasInk(Hwnd(), pGallery->GetItemDrawRect(i)));
  }
  // Items added later come after the filler's.
  m_pItems->AddItemCaption(u"Last");
  EXPECT_EQ(pGallery->GetItemText(7), CString(u"Last"));
  EXPECT_EQ(nFills, 1);
}

// ---- the stored form ----

class GalleryExchangeTest : public cbtest::CommandBarsFixture {
 protected:
  // The four margins and the two sizes all differ, so values stored or read in the wrong order
  // show up. Borders are left as the constructor has them, which the tests below find to be off.
  // The controls keep the gallery; the pointer is for the caller's use.
  static CTKControlGallery* Fill(CTKControls* pControls) {
    auto* pGallery = new CTKControlGallery();
    pControls->Add(pGallery, kGalleryId);
    pGallery->SetShowLabels(FALSE);
    pGallery->SetShowScrollBar(FALSE);
    pGallery->SetMargins(CRect(1, 2, 3, 4));
    pGallery->SetResizable(TRUE, TRUE);
    pGallery->SetWidth(200);
    pGallery->SetHeight(90);
    return pGallery;
  }
  cbtest::TestBar m_bar;
};

TEST_F(GalleryExchangeTest, AStoredGalleryComesBackWithItsSettings) {
  Fill(m_bar.GetControls());
  const std::vector<BYTE> bytes = cbtest::StoreControls(m_bar.GetControls());
  cbtest::TestBar other;
  ASSERT_TRUE(cbtest::LoadControls(other.GetControls(), bytes));
  auto* pGallery = dynamic_cast<CTKControlGallery*>(other.GetControl(0));
  ASSERT_NE(pGallery, nullptr);
  EXPECT_FALSE(pGallery->GetShowLabels());
  EXPECT_FALSE(pGallery->GetShowBorders());
  EXPECT_FALSE(pGallery->GetShowScrollBar());
  EXPECT_EQ(pGallery->GetMargins(), CRect(1, 2, 3, 4));
  EXPECT_EQ(pGallery->GetResizable(), CTKControlGallery::kResizeHorizontal | CTKControlGallery::kResizeVertical);
  EXPECT_EQ(pGallery->GetWidth(), 200);
  EXPECT_EQ(pGallery->GetHeight(), 90);
  // Storing the loaded gallery must give the same bytes again. That also covers stored values the
  // checks above do not read one by one.
  EXPECT_EQ(cbtest::StoreControls(other.GetControls()), bytes);
  // A copy keeps the same.
  std::unique_ptr<CTKControl, void (*)(CTKControl*)> clone(pGallery->Clone(), [](CTKControl* p) {
    p->InternalRelease();
  });
  auto* pCopy = dynamic_cast<CTKControlGallery*>(clone.get());
  ASSERT_NE(pCopy, nullptr);
  EXPECT_EQ(pCopy->GetMargins(), CRect(1, 2, 3, 4));
  EXPECT_EQ(pCopy->GetResizable(), pGallery->GetResizable());
  EXPECT_FALSE(pCopy->GetShowLabels());
}

TEST_F(GalleryExchangeTest, ADamagedStoreLeavesTheBarAsItWas) {
  Fill(m_bar.GetControls());
  const std::vector<BYTE> bytes = cbtest::StoreControls(m_bar.GetControls());
  cbtest::TestBar other;
  auto* pKept = new CTKControlGallery();
  other.GetControls()->Add(pKept, 600);
  pKept->SetMargins(CRect(7, 7, 7, 7));
  // One byte too few is already enough for a refusal, and the other cuts end further inside the
  // data. The pointer comparison below shows that the bar keeps the same object, not one built
  // again with equal settings.
  for (size_t nCut : {bytes.size() - 1, bytes.size() - 5, bytes.size() / 2}) {
    SCOPED_TRACE(nCut);
    std::vector<BYTE> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(nCut));
    EXPECT_FALSE(cbtest::LoadControls(other.GetControls(), cut));
    ASSERT_EQ(other.GetControlCount(), 1);
    EXPECT_EQ(other.GetControl(0), pKept);
    EXPECT_EQ(pKept->GetMargins(), CRect(7, 7, 7, 7));
  }
}

// In a keyed store: a gallery without borders stores "ShowBorders" 0; a
// store without the key (or with values no gallery has) reads as told.
TEST_F(GalleryExchangeTest, KeyedStoreBordersDefaultToShownAndBadValuesAreRefused) {
  // A fresh gallery has no borders, so in the second case TRUE can come only from the default the
  // load applies when the key is absent. bBorders is not looked at where bLoads is false.
  struct Case {
    const char* name;
    const char* drop;     // the key line taken out
    const char* replace;  // a line written over the key's
    bool bLoads;
    BOOL bBorders;
  } cases[] = {
      {"as stored", nullptr, nullptr, true, FALSE},
      {"no ShowBorders: shown", "ShowBorders=", nullptr, true, TRUE},
      {"a resizable bit no gallery has", nullptr, "Resizable=9", false, FALSE},
      {"a negative margin", nullptr, "GalleryMargin=-1,0,0,0", false, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pvtest::TempFolder dir("pv_gallery");
    const std::string path = dir.File("state.ini");
    const std::u16string wpath = pv::Utf8ToUtf16(path);
    CTKControlGallery stored;
    stored.SetMargins(CRect(1, 2, 3, 4));
    stored.SetResizable(TRUE, FALSE);
    {
      CTKPropExchangeIniFile px(FALSE, nullptr, u"Gallery");
      px.AssignFile(wpath.c_str());
      stored.DoPropExchange(&px);
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    ASSERT_NE(text.str().find("ShowBorders=0"), std::string::npos) << text.str();
    std::string damaged, line;
    int nTouched = 0;
    // Goes through the store line by line and drops or rewrites the one wanted; rfind with
    // position 0 tests whether the line begins with the key. The key is the replacement up to and
    // including its equals sign, so "GalleryMargin=-1,0,0,0" looks for "GalleryMargin=".
    while (std::getline(text, line)) {
      if (c.drop && line.rfind(c.drop, 0) == 0) {
        ++nTouched;
        continue;
      }
      if (c.replace) {
        const std::string key = std::string(c.replace).substr(0, std::string(c.replace).find('=') + 1);
        if (line.rfind(key, 0) == 0) {
          line = c.replace;
          ++nTouched;
        }
      }
      damaged += line + "\n";
    }
    if (c.drop || c.replace) {
      // Exactly one line must have been changed. If the key were stored under another name, the
      // case would otherwise load an undamaged file.
      ASSERT_EQ(nTouched, 1) << text.str();
    }
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the load opens it.
    std::ofstream(path) << damaged;

    CTKControlGallery loaded;
    // Margins that neither the store nor the damaged line contains: after a refused load they must
    // still be there, which shows that values are not taken over piece by piece.
    loaded.SetMargins(CRect(9, 9, 9, 9));
    bool bLoaded = true;
    // Here the control is loaded directly, so a refusal arrives as a CArchiveException, caught by
    // pointer and released with Delete.
    try {
      CTKPropExchangeIniFile px(TRUE, nullptr, u"Gallery");
      px.AssignFile(wpath.c_str());
      loaded.DoPropExchange(&px);
    } catch (CArchiveException* e) {
      e->Delete();
      bLoaded = false;
    }
    EXPECT_EQ(bLoaded, c.bLoads) << damaged;
    if (bLoaded) {
      EXPECT_EQ(loaded.GetShowBorders(), c.bBorders);
      EXPECT_EQ(loaded.GetMargins(), CRect(1, 2, 3, 4));
    } else {
      EXPECT_EQ(loaded.GetMargins(), CRect(9, 9, 9, 9));
    }
  }
}

}  // namespace gallerytest
