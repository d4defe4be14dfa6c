// The flat look by the pixels it draws: every control state's frame and
// fill, the text colour of every state, and the docked gripper.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/toolkit/commandbars/cbtest_support.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/themes/officetheme.h"
#include "tests/toolkit/themes/lookcanvas_support.h"

namespace officetheme_test {

// A 32-bit memory DC filled with one colour.
using themetest::Canvas;

constexpr COLORREF kBackground = RGB(1, 2, 3);
constexpr int kNone = -1;

TKControlStates States(int nSelected, int nPressed, int nEnabled, int nChecked, int nPopuped) {
  TKControlStates states;
  states.nSelected = nSelected;
  states.nPressed = nPressed;
  states.nEnabled = nEnabled;
  states.nChecked = nChecked;
  states.nPopuped = nPopuped;
  return states;
}

// Each table entry gets a colour of its own, so a pixel names its entry.
COLORREF EntryColor(int nIndex) { return RGB(40 + nIndex * 3, 90, 200 - nIndex * 2); }
int EntryOf(COLORREF clr) {
  if (clr == kBackground) return kNone;
  for (int i = 0; i < kTKPaintManagerColorCount; ++i)
    if (EntryColor(i) == clr) return i;
  return -2;
}

class OfficeThemeTest : public cbtest::CommandBarsFixture {
 protected:
  OfficeThemeTest() {
    m_pLook = new CTKOfficeTheme();
    m_pLook->RefreshMetrics();
    for (int i = 0; i < kTKPaintManagerColorCount; ++i) m_pLook->SetColor(i, EntryColor(i));
  }
  ~OfficeThemeTest() override { m_pLook->InternalRelease(); }
  CTKOfficeTheme* m_pLook;
};

struct RectangleCase {
  int nSelected, nPressed, nEnabled, nChecked, nPopuped;
  TKBarType barType;
  TKBarPosition position;
  int nBorder, nFill;
};

TEST_F(OfficeThemeTest, EveryStateDrawsItsFrameAndFill) {
  using T = TKBarType;
  using P = TKBarPosition;
  const RectangleCase cases[] = {
      // enabled
      {0, 0, 1, 0, 1, T::Normal, P::Top, 43, 30},       // popped up
      {1, 1, 1, 1, 1, T::Normal, P::Top, 43, 30},       // popped up wins over everything
      {0, 0, 1, 1, 0, T::Normal, P::Top, 37, 36},       // checked
      {1, 0, 1, 1, 0, T::Normal, P::Top, 50, 33},       // checked and hot
      {1, 0, 1, 2, 0, T::MenuBar, P::Top, 50, 33},      // third state and hot
      {0, 0, 1, 2, 0, T::Normal, P::Left, 37, 51},      // third state
      {0, 2, 1, 0, 0, T::Normal, P::Top, 50, 33},       // pressed 2
      {0, 3, 1, 1, 0, T::Normal, P::Top, 50, 33},       // pressed 3, checked
      {1, 1, 1, 0, 0, T::Normal, P::Floating, 50, 33},  // hot and pressed
      {1, 1, 1, 1, 0, T::Normal, P::Top, 50, 33},       // hot, pressed, checked
      {1, 0, 1, 0, 0, T::Normal, P::Top, 32, 31},       // hot
      {2, 0, 1, 0, 0, T::Popup, P::Popup, 32, 31},      // keyboard selection
      {0, 1, 1, 0, 0, T::Normal, P::Bottom, 32, 31},    // pressed alone
      {0, 0, 1, 0, 0, T::Normal, P::Top, kNone, kNone}, // idle: the bar shows through
      {0, 0, 1, 0, 0, T::Popup, P::Popup, kNone, kNone},
      // disabled
      {2, 0, 0, 0, 0, T::Normal, P::Top, 32, 31},    // keyboard selection
      {3, 0, 0, 1, 0, T::Normal, P::Top, 32, 33},    // keyboard selection, checked
      {2, 0, 0, 1, 0, T::Popup, P::Popup, 32, 41},   // keyboard selection on a popup
      {1, 0, 0, 0, 0, T::Normal, P::Top, kNone, kNone},  // mouse selection shows nothing
      {0, 0, 0, 1, 0, T::Normal, P::Top, 58, 36},        // checked
      {0, 0, 0, 2, 0, T::Normal, P::Right, 58, 36},      // third state
      {0, 0, 0, 1, 0, T::Popup, P::Popup, 58, kNone},    // checked on a popup: frame only
      {1, 1, 0, 0, 1, T::Normal, P::Top, kNone, kNone},  // popped up but disabled
  };
  for (const RectangleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "states " << c.nSelected << c.nPressed << c.nEnabled << c.nChecked
                                    << c.nPopuped << " type " << static_cast<int>(c.barType) << " position "
                                    << static_cast<int>(c.position));
    Canvas canvas(24, 24, kBackground);
    m_pLook->DrawRectangle(&canvas.dc, CRect(2, 2, 22, 22),
                           States(c.nSelected, c.nPressed, c.nEnabled, c.nChecked, c.nPopuped), c.barType,
                           c.position);
    EXPECT_EQ(EntryOf(canvas.At(12, 2)), c.nBorder);
    EXPECT_EQ(EntryOf(canvas.At(2, 12)), c.nBorder);
    EXPECT_EQ(EntryOf(canvas.At(21, 21)), c.nBorder);
    EXPECT_EQ(EntryOf(canvas.At(12, 12)), c.nFill);
    EXPECT_EQ(EntryOf(canvas.At(1, 1)), kNone);
  }
}

struct TextCase {
  int nSelected, nPressed, nEnabled, nChecked, nPopuped;
  TKBarType barType;
  TKBarPosition position;
  int nText;
};

TEST_F(OfficeThemeTest, EveryStateHasItsTextColour) {
  using T = TKBarType;
  using P = TKBarPosition;
  const TextCase cases[] = {
      // popup bars
      {0, 0, 0, 0, 0, T::Popup, P::Popup, 35},
      {1, 0, 0, 1, 0, T::Popup, P::Popup, 35},
      {1, 0, 1, 0, 0, T::Popup, P::Popup, 45},
      {2, 1, 1, 1, 0, T::Popup, P::Popup, 45},
      {0, 0, 1, 0, 0, T::Popup, P::Popup, 44},
      {0, 0, 1, 1, 1, T::Popup, P::Popup, 44},
      // other bars
      {1, 1, 0, 1, 1, T::Normal, P::Top, 60},
      {1, 1, 1, 0, 1, T::Normal, P::Top, 46},
      {0, 0, 1, 1, 0, T::Normal, P::Top, 45},
      {0, 0, 1, 2, 0, T::MenuBar, P::Top, 45},
      {0, 2, 1, 0, 0, T::Normal, P::Top, 47},
      {0, 3, 1, 1, 0, T::Normal, P::Left, 47},
      {1, 1, 1, 0, 0, T::Normal, P::Top, 47},
      {1, 0, 1, 1, 0, T::Normal, P::Top, 47},
      {1, 0, 1, 0, 0, T::Normal, P::Top, 45},
      {0, 1, 1, 0, 0, T::Normal, P::Top, 45},
      {0, 0, 1, 0, 0, T::Normal, P::Popup, 44},
      {0, 0, 1, 0, 0, T::MenuBar, P::Top, 46},
      {0, 0, 1, 0, 0, T::Normal, P::Floating, 46},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "states " << c.nSelected << c.nPressed << c.nEnabled << c.nChecked
                                    << c.nPopuped << " type " << static_cast<int>(c.barType) << " position "
                                    << static_cast<int>(c.position));
    EXPECT_EQ(EntryOf(m_pLook->GetRectangleTextColor(States(c.nSelected, c.nPressed, c.nEnabled, c.nChecked,
                                                              c.nPopuped),
                                                       c.barType, c.position)),
              c.nText);
  }
}

// A command list's rows (the customisation lists draw them): the icon
// column, the caption, and the value box of edits and combos, framed in
// the hot border when selected.
TEST_F(OfficeThemeTest, ACommandListRowShowsItsValueBoxAndSelection) {
  cbtest::TestBar bar(TKBarType::Normal, TKBarPosition::Top);
  CTKControl* pEdit = bar.GetControls()->AddByType(TKControlType::Edit, 5);
  pEdit->SetCaption(u"Find");
  CTKControl* pCombo = bar.GetControls()->AddByType(TKControlType::ComboBox, 6);
  pCombo->SetCaption(u"Size");
  const CRect rc(0, 0, 200, 24);
  const int nCell = std::max(16, m_pLook->GetControlHeight()) + 4;
  struct Case {
    CTKControl* pControl;
    BOOL bSelected;
    int nCell, nValueFrame, nButtonFill;
  } cases[] = {
      {pEdit, FALSE, 30, 15, 5},
      {pEdit, TRUE, 31, 32, 5},
      {pCombo, FALSE, 30, 15, 15},
      {pCombo, TRUE, 31, 32, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pControl->GetID() << (c.bSelected ? " selected" : ""));
    Canvas canvas(200, 24, kBackground);
    m_pLook->DrawListBoxControl(&canvas.dc, c.pControl, rc, c.bSelected, TRUE, nullptr);
    EXPECT_EQ(EntryOf(canvas.At(nCell / 2, 2)), c.nCell);
    EXPECT_EQ(EntryOf(canvas.At(nCell + 3, 12)), c.bSelected ? 31 : 41) << "before the caption";
    EXPECT_EQ(EntryOf(canvas.At(0, 0)), c.bSelected ? 32 : 30);
    // The value box reaches the row's right edge, framed, the window colour
    // inside; a combo's button at its end.
    EXPECT_EQ(EntryOf(canvas.At(199, 12)), c.nValueFrame);
    EXPECT_EQ(EntryOf(canvas.At(150, 1)), c.nValueFrame);
    EXPECT_EQ(EntryOf(canvas.At(150, 12)), 5);
    EXPECT_EQ(EntryOf(canvas.At(195, 4)), c.nButtonFill);
  }
}

// A large split button is one shape with a line over its caption band; its
// command part alone shows pressed.
TEST_F(OfficeThemeTest, ALargeSplitButtonPressesItsCommandPartAlone) {
  cbtest::TestBar bar(TKBarType::Normal, TKBarPosition::Top);
  CTKControl* pSplit = bar.GetControls()->AddByType(TKControlType::SplitButtonPopup, 7);
  pSplit->SetStyle(TKButtonStyle::IconAboveCaption);
  const int nBand = m_pLook->GetLargeControlTextHeight();
  const CRect rc(2, 2, 50, 4 + 40 + nBand);
  const int yLine = rc.bottom - nBand - 1;
  struct Case {
    const char* name;
    int nPressed;
    int nCommandFill;
  } cases[] = {{"hot", 0, 31}, {"pressed", 1, 33}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pSplit->SetSelected(TRUE);
    pSplit->SetPressed(c.nPressed);
    Canvas canvas(60, rc.bottom + 4, kBackground);
    m_pLook->DrawSplitButtonFrame(&canvas.dc, pSplit, rc);
    // The line over the band; pressed, the command part's frame ends on it.
    EXPECT_EQ(EntryOf(canvas.At(25, yLine)), c.nPressed ? 50 : 32);
    EXPECT_EQ(EntryOf(canvas.At(25, yLine + 3)), 31) << "the band stays hot";
    EXPECT_EQ(EntryOf(canvas.At(25, rc.bottom - 1)), 32);
    EXPECT_EQ(EntryOf(canvas.At(25, rc.top + 10)), c.nCommandFill);
    EXPECT_EQ(EntryOf(canvas.At(25, rc.top)), c.nPressed ? 50 : 32);
    EXPECT_EQ(EntryOf(canvas.At(rc.left, yLine + 3)), 32);
  }
}

}  // namespace officetheme_test
