// The classic look and its double-gripper variant, by the pixels they
// draw: control states as bevels and the dithered face, grippers,
// separators, embossed disabled icons and menu items.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/commandbars/popupbar_support.h"
#include "tests/toolkit/commandbars/toolbar_support.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/themes/defaulttheme.h"
#include "toolkit/themes/vs6theme.h"
#include "tests/toolkit/themes/redsquareicon_support.h"
#include "tests/toolkit/themes/lookcanvas_support.h"

namespace defaulttheme_test {

using cbtest::PixelsOfColour;

// The pixels of a window's client rectangle clearly lighter than the
// colour: smoothed light text on it.
int PixelsLighterThan(const CWnd* pWnd, const CRect& rc, COLORREF clr) {
  // Brightness is the plain sum of the three channels, 0 to 765. Against RGB(0, 0, 128), sum 128,
  // a pixel must reach 279 to count. The margin of 150 keeps near matches out, and a reference
  // summing to 615 or more can have no lighter pixel, so the helper suits dark backgrounds.
  auto sum = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); };
  int n = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x)
      n += sum(pv::test::WindowPixel(pWnd->GetSafeHwnd(), x, y)) > sum(clr) + 150;
  return n;
}

// These three are system colour indices, not colours. Pass them through a fixture's Color() before
// comparing them with a pixel.
constexpr int kFace = COLOR_BTNFACE;
constexpr int kShadow = COLOR_BTNSHADOW;
constexpr int kHilight = COLOR_BTNHIGHLIGHT;

// A 32-bit memory DC filled with one colour.
using themetest::Canvas;

// The look with its protected pieces reachable.
class Look : public CTKDefaultTheme {
 public:
  using CTKDefaultTheme::m_nControlHeight;
};

// The arguments are plain ints in a fixed order, so a swapped pair still compiles. States(1, 0, 1,
// 1, 0) is hot, enabled and checked. Selected and pressed are more than flags: the tables below
// also pass 2 for them and expect a different result than for 1.
TKControlStates States(int nSelected, int nPressed, int nEnabled, int nChecked, int nPopuped) {
  TKControlStates states;
  states.nSelected = nSelected;
  states.nPressed = nPressed;
  states.nEnabled = nEnabled;
  states.nChecked = nChecked;
  states.nPopuped = nPopuped;
  return states;
}

// Calls the look directly on memory canvases, with no window painting involved. Googletest builds
// a new fixture for each test, so a test may change the look's control height or flags without
// affecting the next one.
class DefaultThemeTest : public cbtest::CommandBarsFixture {
 protected:
  // Metrics are refreshed here so that the look is set up before a test asks it for a colour or a
  // size.
  DefaultThemeTest() {
    m_pLook = new Look();
    m_pLook->RefreshMetrics();
  }
  // The look is reference counted: the reference that came with new is given back through
  // InternalRelease, not delete.
  ~DefaultThemeTest() override { m_pLook->InternalRelease(); }
  COLORREF Color(int nIndex) const { return m_pLook->GetColor(nIndex); }

  Look* m_pLook;
};

// What a state background leaves on a 16 x 16 rectangle: its frame and
// its inside.
enum class Frame { None, Raised, Sunken };
// Untouched means the canvas colour still shows through, so painting even the plain face there
// fails the case. Highlight covers the edges as well as the inside and therefore goes with
// Frame::None.
enum class Inside { Untouched, Dithered, Highlight };

// The table pins down how states combine. On a normal bar, pressed 1 sinks the button only
// together with selected, while pressed 2 sinks it alone. A disabled button ignores selected 1 but
// sinks for selected 2. A disabled menu item is still highlighted when hot.
TEST_F(DefaultThemeTest, EachStateDrawsItsBevelAndFace) {
  struct Case {
    const char* name;
    TKControlStates states;
    TKBarType barType;
    BOOL bFullRow;
    Frame frame;
    Inside inside;
  } cases[] = {
      {"idle", States(0, 0, 1, 0, 0), TKBarType::Normal, FALSE, Frame::None, Inside::Untouched},
      {"hot", States(1, 0, 1, 0, 0), TKBarType::Normal, FALSE, Frame::Raised, Inside::Untouched},
      {"held outside", States(0, 1, 1, 0, 0), TKBarType::Normal, FALSE, Frame::Raised, Inside::Untouched},
      {"pressed", States(1, 1, 1, 0, 0), TKBarType::Normal, FALSE, Frame::Sunken, Inside::Untouched},
      {"executed", States(0, 2, 1, 0, 0), TKBarType::Normal, FALSE, Frame::Sunken, Inside::Untouched},
      {"open", States(0, 0, 1, 0, 1), TKBarType::Normal, FALSE, Frame::Sunken, Inside::Untouched},
      {"checked", States(0, 0, 1, 1, 0), TKBarType::Normal, FALSE, Frame::Sunken, Inside::Dithered},
      {"checked hot", States(1, 0, 1, 1, 0), TKBarType::Normal, FALSE, Frame::Sunken, Inside::Untouched},
      {"checked pressed", States(1, 1, 1, 1, 0), TKBarType::Normal, FALSE, Frame::Sunken, Inside::Untouched},
      {"disabled hot", States(1, 0, 0, 0, 0), TKBarType::Normal, FALSE, Frame::None, Inside::Untouched},
      {"disabled from keys", States(2, 0, 0, 0, 0), TKBarType::Normal, FALSE, Frame::Sunken, Inside::Untouched},
      {"disabled checked", States(0, 0, 0, 1, 0), TKBarType::Normal, FALSE, Frame::Sunken, Inside::Untouched},
      {"menu item", States(0, 0, 1, 0, 0), TKBarType::Popup, FALSE, Frame::None, Inside::Untouched},
      {"menu item hot", States(1, 0, 1, 0, 0), TKBarType::Popup, FALSE, Frame::None, Inside::Highlight},
      {"menu item disabled hot", States(1, 0, 0, 0, 0), TKBarType::Popup, FALSE, Frame::None, Inside::Highlight},
      {"menu item checked", States(0, 0, 1, 1, 0), TKBarType::Popup, FALSE, Frame::Sunken, Inside::Dithered},
      {"menu item checked hot", States(1, 0, 1, 1, 0), TKBarType::Popup, FALSE, Frame::Sunken, Inside::Untouched},
      {"full row, checked hot", States(1, 0, 1, 1, 0), TKBarType::Popup, TRUE, Frame::Sunken, Inside::Dithered},
  };
  // A near-black that the system colours are unlikely to match, so a pixel nobody painted can be
  // told from a painted one.
  const COLORREF clrBack = RGB(1, 2, 3);
  // Right and bottom are exclusive: the rectangle covers 2 to 17 both ways, leaving a margin of
  // two pixels in the 20 x 20 canvas where stray drawing would show.
  const CRect rc(2, 2, 18, 18);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The look is shared by the whole loop, so the flag is set for each case and cannot linger
    // from the one before. It alone separates the last two cases: with the same states, the
    // checked hot item keeps its dither when the flag is set.
    m_pLook->m_bSelectImageInPopupBar = c.bFullRow;
    Canvas canvas(20, 20, clrBack);
    m_pLook->DrawRectangle(&canvas.dc, rc, c.states, c.barType,
                           c.barType == TKBarType::Popup ? TKBarPosition::Popup : TKBarPosition::Top);
    EXPECT_EQ(canvas.At(0, 0), clrBack) << "nothing outside";
    // Without a frame the edges are expected to keep the canvas colour. The light falls from the
    // top left, so a sunken frame is a raised one with its two colours exchanged.
    COLORREF clrTopLeft = clrBack, clrBottomRight = clrBack;
    if (c.frame == Frame::Raised) clrTopLeft = Color(kHilight), clrBottomRight = Color(kShadow);
    if (c.frame == Frame::Sunken) clrTopLeft = Color(kShadow), clrBottomRight = Color(kHilight);
    // This comes after the frame colours because the highlight fill runs to the very edge of the
    // rectangle, replacing whatever edge was expected.
    if (c.inside == Inside::Highlight) clrTopLeft = clrBottomRight = Color(COLOR_HIGHLIGHT);
    // The edges are probed near their middle, at 9 between 2 and 17, because at the corners the
    // light and dark lines meet.
    EXPECT_EQ(canvas.At(rc.left, 9), clrTopLeft);
    EXPECT_EQ(canvas.At(9, rc.top), clrTopLeft);
    EXPECT_EQ(canvas.At(rc.right - 1, 9), clrBottomRight);
    EXPECT_EQ(canvas.At(9, rc.bottom - 1), clrBottomRight);
    switch (c.inside) {
      // Two neighbours are read because they differ in parity: (8, 8) is even and (9, 8) odd, so a
      // dither would put the face on one and the highlight on the other.
      case Inside::Untouched:
        EXPECT_EQ(canvas.At(8, 8), clrBack);
        EXPECT_EQ(canvas.At(9, 8), clrBack);
        break;
      case Inside::Dithered:
        // Rows of 0xAA and 0x55: the face where x + y is even, the
        // highlight where it is odd.
        for (int y = 5; y < 9; ++y)
          for (int x = 5; x < 9; ++x)
            EXPECT_EQ(canvas.At(x, y), Color((x + y) % 2 ? kHilight : kFace)) << x << "," << y;
        break;
      case Inside::Highlight:
        EXPECT_EQ(canvas.At(8, 8), Color(COLOR_HIGHLIGHT));
        break;
    }
  }
}

// The text colour has to agree with the background the same states produce. A hot menu item gets
// the highlight's text colour, but a hot checked one keeps the button text, since its background
// is not the highlight. Disabled text is grey even on a highlighted menu item.
TEST_F(DefaultThemeTest, TextColoursFollowTheBarAndTheState) {
  struct Case {
    TKControlStates states;
    TKBarType barType;
    TKBarPosition position;
    int nIndex;
  } cases[] = {
      {States(0, 0, 1, 0, 0), TKBarType::Normal, TKBarPosition::Top, COLOR_BTNTEXT},
      {States(1, 0, 1, 0, 0), TKBarType::Normal, TKBarPosition::Top, COLOR_BTNTEXT},
      {States(1, 0, 0, 0, 0), TKBarType::Normal, TKBarPosition::Top, COLOR_GRAYTEXT},
      {States(0, 0, 1, 0, 0), TKBarType::Popup, TKBarPosition::Popup, COLOR_BTNTEXT},
      {States(1, 0, 1, 0, 0), TKBarType::Popup, TKBarPosition::Popup, COLOR_HIGHLIGHTTEXT},
      {States(1, 0, 1, 1, 0), TKBarType::Popup, TKBarPosition::Popup, COLOR_BTNTEXT},
      {States(1, 0, 0, 0, 0), TKBarType::Popup, TKBarPosition::Popup, COLOR_GRAYTEXT},
  };
  for (const Case& c : cases)
    EXPECT_EQ(m_pLook->GetRectangleTextColor(c.states, c.barType, c.position), Color(c.nIndex))
        << c.states.nSelected << c.states.nEnabled << c.states.nChecked << static_cast<int>(c.barType);
}

// The icon of command 77.
CTKImageManagerIcon* MakeIcon(CTKImageManager* pImages) { return themetest::AddRedSquareIcon(pImages, 77); }

TEST_F(DefaultThemeTest, ADisabledIconWithoutItsOwnImageIsEmbossed) {
  CTKImageManager images;
  CTKImageManagerIcon* pIcon = MakeIcon(&images);
  // Both checks are fatal: a null icon would be dereferenced on the next line, and the exact
  // colours expected below are those of an icon without an alpha channel.
  ASSERT_NE(pIcon, nullptr);
  ASSERT_FALSE(pIcon->IsAlpha());
  const COLORREF clrBack = RGB(1, 2, 3);
  Canvas canvas(24, 24, clrBack);
  // Drawn at (2, 2), the icon covers 2 to 17. Its red square sits 4 pixels in and is 8 wide, which
  // gives 6 to 13; the highlight copy, one pixel further, covers 7 to 14.
  m_pLook->DrawImage(&canvas.dc, CPoint(2, 2), CSize(16, 16), pIcon, States(0, 0, 0, 0, 0), TRUE);
  // The square, 6 to 13, in the shadow colour; the highlight copy shows one
  // pixel below and right of it; the transparent border stays.
  EXPECT_EQ(canvas.At(6, 6), Color(kShadow));
  // Both copies cover (13, 13), so finding the shadow colour here shows that the shadow copy is
  // drawn over the highlight one. In the opposite order only the top row and left column would
  // stay dark.
  EXPECT_EQ(canvas.At(13, 13), Color(kShadow));
  EXPECT_EQ(canvas.At(14, 14), Color(kHilight));
  EXPECT_EQ(canvas.At(14, 8), Color(kHilight));
  EXPECT_EQ(canvas.At(5, 5), clrBack);
  EXPECT_EQ(canvas.At(2, 2), clrBack);

  // Enabled, the icon itself.
  Canvas enabled(24, 24, clrBack);
  m_pLook->DrawImage(&enabled.dc, CPoint(2, 2), CSize(16, 16), pIcon, States(0, 0, 1, 0, 0), TRUE);
  EXPECT_EQ(enabled.At(6, 6), RGB(200, 0, 0));
  // The pixel that held the highlight copy in the embossed icon must be bare here, so nothing of
  // the disabled drawing is left in the enabled one.
  EXPECT_EQ(enabled.At(14, 14), clrBack);
  // Pressed under the pointer it moves one pixel down and right.
  Canvas pressed(24, 24, clrBack);
  m_pLook->DrawImage(&pressed.dc, CPoint(2, 2), CSize(16, 16), pIcon, States(1, 1, 1, 0, 0), TRUE);
  // The square now covers 7 to 14, so its old corner at 6 is empty and 14 is filled. Checking both
  // ends tells a moved icon from one that was stretched or drawn twice.
  EXPECT_EQ(pressed.At(6, 6), clrBack);
  EXPECT_EQ(pressed.At(14, 14), RGB(200, 0, 0));
}

TEST_F(DefaultThemeTest, SeparatorsKeepTheirRoomByBar) {
  cbtest::TestBar popup(TKBarType::Popup, TKBarPosition::Popup);
  cbtest::TestBar toolBar(TKBarType::Normal, TKBarPosition::Top);
  // The DC and the control are both null, so the size has to come from the bar alone. The painted
  // separators further down lie within this room: 8 pixels in a menu and 6 on a toolbar.
  EXPECT_EQ(m_pLook->DrawCommandBarSeparator(nullptr, &popup, nullptr, FALSE), CSize(8, 8));
  EXPECT_EQ(m_pLook->DrawCommandBarSeparator(nullptr, &toolBar, nullptr, FALSE), CSize(6, 6));
}

TEST_F(DefaultThemeTest, ASplitButtonPushesItsArrowPartOnlyWhenActive) {
  cbtest::TestBar bar(TKBarType::Normal, TKBarPosition::Top);
  CTKControl* pSplit = bar.GetControls()->AddByType(TKControlType::SplitButtonPopup, 700);
  // The button covers 2 to 41 across, so its arrow part starts at 30 and the command part ends at
  // 29.
  const CRect rc(2, 2, 42, 24);
  pSplit->SetRect(rc);
  struct Case {
    const char* name;
    int nSelected, nPressed;
    Frame command, arrow;
  } cases[] = {
      {"idle", 0, 0, Frame::None, Frame::None},
      {"hot", 1, 0, Frame::Raised, Frame::Raised},
      {"pressed", 1, 1, Frame::Sunken, Frame::Raised},
  };
  const COLORREF clrBack = RGB(1, 2, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One control serves all the cases, so both states are written every time, including the
    // zeros.
    pSplit->SetPressed(c.nPressed);
    pSplit->SetSelected(c.nSelected);
    Canvas canvas(50, 30, clrBack);
    m_pLook->DrawSplitButtonFrame(&canvas.dc, pSplit, rc);
    // Gives the colour expected on the left edge of a part. One pixel there is enough, because
    // raised, sunken and no frame have three different colours on that side.
    auto light = [&](Frame frame) {
      return frame == Frame::None ? clrBack : Color(frame == Frame::Raised ? kHilight : kShadow);
    };
    // The command part ends 12 pixels before the right; the arrow part fills them.
    EXPECT_EQ(canvas.At(rc.left, 12), light(c.command));
    // Column 30 is the arrow part's own left edge. In the pressed case it must be light while the
    // command part's edge is dark, which shows that the two parts are framed separately.
    EXPECT_EQ(canvas.At(rc.right - 12, 12), light(c.arrow));
    // The arrow's glyph 7 pixels from the right: its top row and its tip.
    EXPECT_EQ(canvas.At(rc.right - 9, rc.CenterPoint().y - 1), Color(COLOR_BTNTEXT));
    // With the centre at y 13, the top row runs from x 33 to 37 at y 12, and the tip is at x 35, y
    // 14. The glyph is expected in all three cases, idle included, and it does not move when the
    // command part is pressed.
    EXPECT_EQ(canvas.At(rc.right - 5, rc.CenterPoint().y - 1), Color(COLOR_BTNTEXT));
    EXPECT_EQ(canvas.At(rc.right - 7, rc.CenterPoint().y + 1), Color(COLOR_BTNTEXT));
  }
}

TEST_F(DefaultThemeTest, SmallPiecesOfBarsAndMenus) {
  cbtest::TestBar popup(TKBarType::Popup, TKBarPosition::Popup);
  cbtest::TestBar toolBar(TKBarType::Normal, TKBarPosition::Top);
  EXPECT_EQ(m_pLook->GetCommandBarBorders(&popup), CRect(3, 3, 3, 3));
  EXPECT_EQ(m_pLook->GetCommandBarBorders(&toolBar), CRect(2, 2, 2, 2));
  // A floating bar's gripper: 6 wide, at least 22 high.
  m_pLook->m_nControlHeight = 15;
  // The heights fit the control height plus 4 with a floor of 22: 15 would give 19 and is lifted
  // to 22, while 20 gives 24.
  EXPECT_EQ(m_pLook->DrawFloatingBarGripper(nullptr, &toolBar, FALSE), CSize(6, 22));
  m_pLook->m_nControlHeight = 20;
  EXPECT_EQ(m_pLook->DrawFloatingBarGripper(nullptr, &toolBar, FALSE), CSize(6, 24));
  // The rectangle a popup leaves uncovered.
  CTKControl* pItem = popup.GetControls()->AddByType(TKControlType::Button, 1);
  CTKControl* pButton = toolBar.GetControls()->AddByType(TKControlType::Button, 2);
  CTKControl* pCombo = toolBar.GetControls()->AddByType(TKControlType::ComboBox, 3);
  // The popup's own item gives up a pixel at the left and right, so 10 to 30 becomes 11 to 29. A
  // toolbar button gains a pixel at both ends instead, across on a horizontal bar and down on a
  // vertical one. A combo box is left as it is.
  struct Case {
    CTKControl* pControl;
    BOOL bVertical;
    CRect expected;
  } cases[] = {{pItem, FALSE, CRect(11, 10, 29, 20)},
               {pButton, FALSE, CRect(9, 10, 31, 20)},
               {pButton, TRUE, CRect(10, 9, 30, 21)},
               {pCombo, FALSE, CRect(10, 10, 30, 20)}};
  for (const Case& c : cases) {
    // The rectangle is changed in place, so each case starts from a new copy.
    CRect rc(10, 10, 30, 20);
    m_pLook->AdjustExcludeRect(rc, c.pControl, c.bVertical);
    EXPECT_EQ(rc, c.expected) << c.pControl->GetID() << c.bVertical;
  }
  // The tear-off strip: 8 high, the caption colours by hot state, its last
  // row left alone.
  const COLORREF clrBack = RGB(1, 2, 3);
  for (const BOOL bHot : {FALSE, TRUE}) {
    Canvas canvas(40, 12, clrBack);
    EXPECT_EQ(m_pLook->DrawTearOffGripper(&canvas.dc, CRect(0, 0, 40, 8), bHot, TRUE).cy, 8);
    EXPECT_EQ(canvas.At(20, 3), Color(bHot ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    EXPECT_EQ(canvas.At(20, 7), clrBack);
  }
  // Buttons: the base control height or the icon with 4 around it.
  auto* pIconBar = new CTKToolBar();
  // Fixes the base height that the sizes below depend on. Width and height are settled separately:
  // a 16 icon needs 20 and gets the base 22, a 32 icon needs 36, and a 24 x 16 icon gives 28 x 22.
  m_pLook->m_nControlHeight = 22;
  for (const auto& [szIcon, szButton] :
       {std::pair{CSize(16, 16), CSize(22, 22)}, {CSize(32, 32), CSize(36, 36)}, {CSize(24, 16), CSize(28, 22)}}) {
    pIconBar->SetIconSize(szIcon);
    EXPECT_EQ(m_pLook->GetButtonSize(pIconBar), szButton) << szIcon.cx << "x" << szIcon.cy;
  }
  // This bar came from new and is released through its reference count, unlike the TestBar objects
  // above, which live on the stack.
  pIconBar->InternalRelease();
  EXPECT_EQ(m_pLook->GetBaseTheme(), TKPaintTheme::Default);
  CTKVisualStudio6Theme vs6;
  // The double-gripper variant reports the same base theme as the classic look, so code that
  // chooses by base theme treats the two alike.
  EXPECT_EQ(vs6.GetBaseTheme(), TKPaintTheme::Default);
}

// Off until the base's check mark follows the DC's direction (it draws the
// left-to-right strokes on a mirrored DC for now).
TEST_F(DefaultThemeTest, AMenuCheckMarkIsMirroredRightToLeft) {
  cbtest::TestBar popup(TKBarType::Popup, TKBarPosition::Popup);
  CTKControl* pItem = popup.GetControls()->AddByType(TKControlType::Button, 800);
  pItem->SetCaption(u"");
  pItem->SetChecked(TRUE);
  const CRect rc(0, 0, 120, 22);
  pItem->SetRect(rc);
  // The mark is centred in a square cell at the item's leading edge. With a control height of 22
  // the cell is 22 wide, so x0 is 11 - 10 = 1; the row's centre at 11 makes y0 1 too.
  const int nCell = std::max(m_pLook->m_nControlHeight, 16 + 4);
  const int x0 = nCell / 2 - 10, y0 = rc.CenterPoint().y - 10;
  // Points only the left-to-right strokes reach, and points only the
  // right-to-left ones do, from the mark's square.
  const CPoint ltrOnly[] = {CPoint(6, 9), CPoint(12, 7)};
  const CPoint rtlOnly[] = {CPoint(6, 7), CPoint(10, 12)};
  for (const bool bRightToLeft : {false, true}) {
    SCOPED_TRACE(bRightToLeft ? "right to left" : "left to right");
    Canvas canvas(rc.Width(), rc.Height(), RGB(1, 2, 3));
    // LAYOUT_RTL makes GDI mirror the x coordinates of what is drawn. The layout goes back to 0
    // before the pixels are read, since a DC still mirrored would turn the reading around as well.
    if (bRightToLeft) ::SetLayout(canvas.dc.GetSafeHdc(), LAYOUT_RTL);
    m_pLook->DrawControlPopupParent(&canvas.dc, pItem, TRUE);
    ::SetLayout(canvas.dc.GetSafeHdc(), 0);
    // Read back in the bitmap's own columns: mirrored, x is width - 1 - x.
    auto ink = [&](CPoint pt) {
      const int x = bRightToLeft ? rc.Width() - 1 - (x0 + pt.x) : x0 + pt.x;
      return canvas.At(x, y0 + pt.y) == Color(COLOR_BTNTEXT);
    };
    for (const CPoint& pt : ltrOnly) EXPECT_EQ(ink(pt), !bRightToLeft) << pt.x << "," << pt.y;
    for (const CPoint& pt : rtlOnly) EXPECT_EQ(ink(pt), bRightToLeft) << pt.x << "," << pt.y;
  }
}

// Checks the edit's two nested frame lines and then the combo's drop button, both drawn straight
// to a canvas without a control.
TEST_F(DefaultThemeTest, EditFramesAndComboButtonsByState) {
  const COLORREF clrBack = RGB(1, 2, 3);
  struct FrameCase {
    const char* name;
    BOOL bEnabled, bSelected;
    // The outer line is expected only for the hot, enabled edit; elsewhere the canvas colour means
    // that it was not drawn. The inner line changes with the state in the disabled cases.
    COLORREF outer, inner;
  } frames[] = {
      {"hot", TRUE, TRUE, Color(kShadow), Color(kFace)},
      {"idle", TRUE, FALSE, clrBack, Color(kFace)},
      {"disabled from keys", FALSE, TRUE, clrBack, Color(kShadow)},
      {"disabled", FALSE, FALSE, clrBack, Color(kHilight)},
  };
  for (const FrameCase& c : frames) {
    Canvas canvas(40, 30, clrBack);
    m_pLook->DrawEditFrame(&canvas.dc, CRect(2, 2, 38, 26), c.bEnabled, c.bSelected);
    // The frame starts at x 2, so column 2 is the outer line, column 3 the inner one, and column
    // 20 lies well inside, where the frame must not fill.
    EXPECT_EQ(canvas.At(2, 10), c.outer) << c.name;
    EXPECT_EQ(canvas.At(3, 10), c.inner) << c.name;
    EXPECT_EQ(canvas.At(20, 10), clrBack) << c.name;
  }
  // The drop button: shrunk by 1, 2, 2, 2; raised while hot, sunken and
  // its glyph one pixel lower while dropped, a flat frame while idle.
  struct ButtonCase {
    const char* name;
    BOOL bSelected, bDropped;
    COLORREF topLeft;
    int nGlyphShift;
  } buttons[] = {
      {"idle", FALSE, FALSE, Color(kHilight), 0},
      {"hot", TRUE, FALSE, Color(kHilight), 0},
      {"dropped", TRUE, TRUE, Color(kShadow), 1},
  };
  const CRect rc(10, 0, 28, 22);  // the button drawn in (11, 2)-(26, 20)
  for (const ButtonCase& c : buttons) {
    Canvas canvas(40, 30, clrBack);
    m_pLook->DrawComboDropButton(&canvas.dc, rc, TRUE, c.bSelected, c.bDropped);
    EXPECT_EQ(canvas.At(11, 10), c.topLeft) << c.name;
    // Row 1 is inside the given rectangle but above the shrunk button, so it must stay unpainted.
    EXPECT_EQ(canvas.At(18, 1), clrBack) << c.name;
    EXPECT_EQ(canvas.At(18, 4), Color(kFace)) << c.name;
    // The glyph's top row, centred, in the button text colour.
    const int x = 18 + c.nGlyphShift, y = 11 - 1 + c.nGlyphShift;
    EXPECT_EQ(canvas.At(x, y), Color(COLOR_BTNTEXT)) << c.name;
    // The row above must be plain face. Together with the check before it, this fixes the top edge
    // of the glyph, so a glyph that is too tall or not shifted does not pass by overlapping the
    // probe.
    EXPECT_EQ(canvas.At(x, y - 1), Color(kFace)) << c.name;
  }
}

// ---- through bars the window manager paints ----

class DefaultThemeBarTest : public cbtest::OwnerTest {
 protected:
  // Installs the look before the bar is added, so the bar is created and laid out with it. The
  // look is handed over to the command bars and callers do not release it. Buttons get the ids
  // 700, 701 and so on, which the tests use to find them. Layout comes last because the buttons
  // change the bar's size.
  CTKToolBar* Bar(CTKPaintManager* pLook, TKBarPosition position, int nButtons) {
    pLook->RefreshMetrics();
    m_pCommandBars->SetPaintManager(pLook);
    CTKToolBar* pBar = m_pCommandBars->Add(u"T", position);
    for (int i = 0; i < nButtons; ++i)
      pBar->GetControls()->AddByType(TKControlType::Button, 700 + i)->SetCaption(u"Button");
    pBar->OnRecalcLayout();
    Layout();
    return pBar;
  }
  // Asks the look currently installed, so a test that goes through several looks compares with the
  // right one. Call it after Bar().
  COLORREF Color(int nIndex) const {
    return static_cast<CTKPaintManager*>(m_pCommandBars->GetPaintManager())->GetColor(nIndex);
  }
  static COLORREF Pixel(const CWnd* pWnd, int x, int y) { return pv::test::WindowPixel(pWnd->GetSafeHwnd(), x, y); }
};

TEST_F(DefaultThemeBarTest, ACheckedButtonIsDitheredUntilThePointerIsOnIt) {
  CTKToolBar* pBar = Bar(new CTKDefaultTheme(), TKBarPosition::Top, 2);
  CTKControl* pButton = pBar->GetControls()->FindControl(700);
  pButton->SetChecked(TRUE);
  // The check changes after the bar was laid out, so a repaint is requested and the queue drained
  // before any pixel is read.
  pBar->Invalidate();
  pv::test::PumpUntilIdle();
  const CRect rc = pButton->GetRect();
  // Along the inside of the left edge, away from the caption.
  auto countDithered = [&] {
    // Counts matches down a single column, leaving out two rows at each end, so a complete dither
    // scores the height less 4. The parity is taken from the bar's coordinates, not from the
    // button's corner.
    int n = 0;
    for (int y = rc.top + 2; y < rc.bottom - 2; ++y)
      n += Pixel(pBar, rc.left + 1, y) == Color((rc.left + 1 + y) % 2 ? kHilight : kFace);
    return n;
  };
  EXPECT_EQ(countDithered(), rc.Height() - 4);
  EXPECT_EQ(Pixel(pBar, rc.left, rc.CenterPoint().y), Color(kShadow)) << "sunken";
  EXPECT_EQ(Pixel(pBar, rc.right - 1, rc.CenterPoint().y), Color(kHilight));

  CPoint pt = rc.CenterPoint();
  pBar->ClientToScreen(&pt);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  // Without this stop, a pointer move that did not reach the button would show up as confusing
  // colour failures below.
  ASSERT_TRUE(pButton->GetSelected());
  // The same column and rows as countDithered, one pixel wide. A remaining dither would have the
  // face on only about half of them.
  EXPECT_EQ(PixelsOfColour(pBar, CRect(rc.left + 1, rc.top + 2, rc.left + 2, rc.bottom - 2), Color(kFace)),
            rc.Height() - 4)
      << "the plain face";
  EXPECT_EQ(Pixel(pBar, rc.left, rc.CenterPoint().y), Color(kShadow)) << "still sunken";
}

TEST_F(DefaultThemeBarTest, GrippersAreOneBevelOrTwo) {
  struct Case {
    const char* name;
    bool bVs6;
    TKBarPosition position;
    int nGripper;
    std::vector<int> raisedAt;  // where a bevel's light edge runs
  } cases[] = {
      {"default, top", false, TKBarPosition::Top, 6, {3}},
      {"default, left", false, TKBarPosition::Left, 8, {3}},
      {"double, top", true, TKBarPosition::Top, 10, {3, 7}},
      {"double, left", true, TKBarPosition::Left, 10, {3, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new look for each case, because Bar() hands it over to the command bars.
    CTKPaintManager* pLook = c.bVs6 ? new CTKVisualStudio6Theme() : new CTKDefaultTheme();
    CTKToolBar* pBar = Bar(pLook, c.position, 2);
    const bool bVertical = c.position == TKBarPosition::Left;
    const CRect rcBorders = pBar->GetBorders();
    // The border on the gripper's side is the toolbar's usual 2 plus the gripper's room: 8 for the
    // default look at the top, 10 at the left, and 12 for the double one on both sides.
    EXPECT_EQ(bVertical ? rcBorders.top : rcBorders.left, 2 + c.nGripper);
    CRect rcClient;
    pBar->GetClientRect(&rcClient);
    const int nMiddle = bVertical ? rcClient.CenterPoint().x : rcClient.CenterPoint().y;
    // Reads along the bar from its start, at the middle of its thickness. A bar docked left runs
    // downwards, so the position becomes y, and the same offsets serve both directions.
    auto at = [&](int nAlong) { return bVertical ? Pixel(pBar, nMiddle, nAlong) : Pixel(pBar, nAlong, nMiddle); };
    // A bevel is three pixels wide: light edge, face, dark edge. The double gripper therefore
    // fills 3 to 5 and 7 to 9.
    for (int nStart : c.raisedAt) {
      EXPECT_EQ(at(nStart), Color(kHilight)) << nStart;
      EXPECT_EQ(at(nStart + 1), Color(kFace)) << nStart;
      EXPECT_EQ(at(nStart + 2), Color(kShadow)) << nStart;
    }
    EXPECT_EQ(at(c.raisedAt.back() + 3), Color(kFace)) << "nothing after the last";
    // The bar is taken away so that the next case docks without a neighbour. It must not be used
    // after this.
    m_pCommandBars->Remove(pBar);
  }
}

TEST_F(DefaultThemeBarTest, ASeparatorIsASunkenLineBeforeItsGroup) {
  CTKToolBar* pBar = Bar(new CTKDefaultTheme(), TKBarPosition::Top, 2);
  CTKControl* pSecond = pBar->GetControls()->FindControl(701);
  pSecond->SetBeginGroup(TRUE);
  // Starting a group makes room before the button and moves it, so the layout is redone before its
  // rectangle is read.
  pBar->OnRecalcLayout();
  Layout();
  const CRect rc = pSecond->GetRect();
  const int y = rc.CenterPoint().y;
  // The separator's room is the 6 pixels before the button. The dark and light lines sit in the
  // middle of it, at 4 and 3 before the edge, with face on either side.
  EXPECT_EQ(Pixel(pBar, rc.left - 4, y), Color(kShadow));
  EXPECT_EQ(Pixel(pBar, rc.left - 3, y), Color(kHilight));
  EXPECT_EQ(Pixel(pBar, rc.left - 5, y), Color(kFace));
  EXPECT_EQ(Pixel(pBar, rc.left - 2, y), Color(kFace));
}

// ---- menus ----

class DefaultThemeMenuTest : public cbtest::PopupBarTest {
 protected:
  // The look is installed in the command bars before a menu is built, and the pointer is kept for
  // colours and metrics only. Unlike DefaultThemeTest, this fixture does not release it.
  DefaultThemeMenuTest() {
    m_pLook = new Look();
    m_pLook->RefreshMetrics();
    m_commandBars.SetPaintManager(m_pLook);
    // The site handles the menus' commands: they are enabled.
    for (UINT nId : {200u, 201u, 202u, 400u}) m_site.m_commands.insert(nId);
  }
  COLORREF Color(int nIndex) const { return m_pLook->GetColor(nIndex); }
  static COLORREF Pixel(const CWnd* pWnd, int x, int y) { return pv::test::WindowPixel(pWnd->GetSafeHwnd(), x, y); }
  // Mouse moves take screen coordinates, so the item's centre is converted first. The queue is
  // pumped after the move so that the hot state is painted; the tests still assert that the item
  // is selected before they read pixels.
  void Hover(CTKCommandBar* pBar, CTKControl* pControl) {
    CPoint pt = pControl->GetRect().CenterPoint();
    pBar->ClientToScreen(&pt);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    pv::test::AdvanceAndPump(1000);
  }

  Look* m_pLook;
};

TEST_F(DefaultThemeMenuTest, AMenuIsFramedAndItsHotItemHighlighted) {
  cbtest::PopupPtr menu = NewMenu(3);
  // Set before the menu opens, so that its first layout already includes the separator.
  menu->GetControl(2)->SetBeginGroup(TRUE);
  ASSERT_TRUE(menu->PopupAt(100, 100));
  pv::test::PumpUntilIdle();
  CRect rcClient;
  menu->GetClientRect(&rcClient);
  // A bevel of face and dark shadow, then a raised one.
  EXPECT_EQ(Pixel(menu.get(), 0, 10), Color(kFace));
  EXPECT_EQ(Pixel(menu.get(), rcClient.right - 1, 10), Color(COLOR_3DDKSHADOW));
  EXPECT_EQ(Pixel(menu.get(), 1, 10), Color(kHilight));
  EXPECT_EQ(Pixel(menu.get(), rcClient.right - 2, 10), Color(kShadow));
  // The two bevels checked above take up two of these three pixels on a side.
  EXPECT_EQ(menu->GetBorders(), CRect(3, 3, 3, 3));

  // The separator over the third item: sunken, from 11 in.
  const CRect rcThird = menu->GetControl(2)->GetRect();
  const int x = rcThird.CenterPoint().x;
  // The separator has 8 rows above the item, and its two lines sit in the middle of them, at 5 and
  // 4 above the item's top.
  EXPECT_EQ(Pixel(menu.get(), x, rcThird.top - 5), Color(kShadow));
  EXPECT_EQ(Pixel(menu.get(), x, rcThird.top - 4), Color(kHilight));
  EXPECT_EQ(Pixel(menu.get(), rcThird.left + 10, rcThird.top - 5), Color(kFace));
  EXPECT_EQ(Pixel(menu.get(), rcThird.left + 11, rcThird.top - 5), Color(kShadow));

  // Hot, an item without icon is highlighted whole, its caption in the
  // highlight's text colour.
  CTKControl* pItem = menu->GetControl(0);
  Hover(menu.get(), pItem);
  ASSERT_TRUE(pItem->GetSelected());
  const CRect rc = pItem->GetRect();
  // Opposite corners are probed because a bevel or an inset highlight would leave at least one of
  // them in another colour.
  EXPECT_EQ(Pixel(menu.get(), rc.left, rc.top), Color(COLOR_HIGHLIGHT));
  EXPECT_EQ(Pixel(menu.get(), rc.right - 1, rc.bottom - 1), Color(COLOR_HIGHLIGHT));
  // Smoothed text has few pixels in the exact text colour, so the test counts clearly lighter ones
  // and asks for more than a handful.
  EXPECT_GT(PixelsLighterThan(menu.get(), rc, Color(COLOR_HIGHLIGHT)), 10) << "the caption";
  const CRect rcOther = menu->GetControl(1)->GetRect();
  EXPECT_EQ(PixelsOfColour(menu.get(), rcOther, Color(COLOR_HIGHLIGHT)), 0);
}

TEST_F(DefaultThemeMenuTest, ACheckedItemShowsItsMarkInADitheredCell) {
  cbtest::PopupPtr menu = NewMenu(2);
  CTKControl* pItem = menu->GetControl(0);
  pItem->SetChecked(TRUE);
  ASSERT_TRUE(menu->PopupAt(100, 100));
  pv::test::PumpUntilIdle();
  const CRect rc = pItem->GetRect();
  // The side of the square cell for the mark: the control height, but never less than a 16-pixel
  // icon with 4 added. With a control height of 18 it would be 20.
  const int nCell = std::max(m_pLook->m_nControlHeight, 16 + 4);
  // The cell: sunken, dithered in its corner.
  EXPECT_EQ(Pixel(menu.get(), rc.left, rc.top + 5), Color(kShadow));
  EXPECT_EQ(Pixel(menu.get(), rc.left + nCell - 1, rc.top + 5), Color(kHilight));
  // The dither is read in the corner to stay clear of the mark, and on two neighbours, since one
  // pixel of the face colour could also be the plain face.
  EXPECT_EQ(Pixel(menu.get(), rc.left + 1, rc.top + 1), Color((rc.left + 1 + rc.top + 1) % 2 ? kHilight : kFace));
  EXPECT_EQ(Pixel(menu.get(), rc.left + 2, rc.top + 1), Color((rc.left + 2 + rc.top + 1) % 2 ? kHilight : kFace));
  // The mark's two strokes in the menu text colour, in a 20-pixel square
  // centred in the cell: down to the elbow, then up to the right.
  const CPoint c(rc.left + nCell / 2, rc.CenterPoint().y);
  const int x0 = c.x - 10, y0 = c.y - 10;
  for (const CPoint& pt : {CPoint(6, 9), CPoint(8, 11), CPoint(8, 12), CPoint(12, 7), CPoint(12, 8)})
    EXPECT_EQ(Pixel(menu.get(), x0 + pt.x, y0 + pt.y), Color(COLOR_BTNTEXT)) << pt.x << "," << pt.y;
  EXPECT_NE(Pixel(menu.get(), x0 + 12, y0 + 10), Color(COLOR_BTNTEXT)) << "not the mirrored mark";

  // Hot: the highlight starts after the cell, which keeps its bevel.
  Hover(menu.get(), pItem);
  ASSERT_TRUE(pItem->GetSelected());
  EXPECT_EQ(Pixel(menu.get(), rc.left + nCell, rc.top), Color(COLOR_HIGHLIGHT));
  EXPECT_EQ(Pixel(menu.get(), rc.right - 1, rc.top), Color(COLOR_HIGHLIGHT));
  EXPECT_EQ(Pixel(menu.get(), rc.left, rc.top + 5), Color(kShadow));
  EXPECT_EQ(Pixel(menu.get(), rc.left + 1, rc.top + 1), Color(kFace)) << "the plain face while hot";
  // The count starts after the cell, whose light bevel edge could otherwise be taken for caption
  // pixels.
  EXPECT_GT(PixelsLighterThan(menu.get(), CRect(rc.left + nCell, rc.top, rc.right, rc.bottom), Color(COLOR_HIGHLIGHT)),
            10);
}

TEST_F(DefaultThemeMenuTest, ASubMenuItemEndsInATriangle) {
  cbtest::PopupPtr menu = NewMenu(1);
  cbtest::PopupPtr sub = NewMenu(1, 300);
  // The opener receives a plain pointer to the submenu, which the local PopupPtr holds for the
  // length of the test. The submenu itself is never opened here.
  auto* pOpener = new cbtest::SubMenuControl(sub.get());
  menu->GetControls()->Add(pOpener, 400);
  pOpener->SetCaption(u"More");
  ASSERT_TRUE(menu->PopupAt(100, 100));
  pv::test::PumpUntilIdle();
  const CRect rc = pOpener->GetRect();
  const int y = rc.CenterPoint().y;
  // From the right less 11 to its tip three pixels further, in the text colour.
  const COLORREF clrText = Color(COLOR_BTNTEXT);
  // The probes fit columns of 7, 5, 3 and 1 pixels, from 11 to 8 before the right edge. At 9
  // before it the column reaches only one pixel above and below the middle, so y - 3 is face
  // there, as are the columns just outside the triangle.
  EXPECT_EQ(Pixel(menu.get(), rc.right - 11, y - 3), clrText);
  EXPECT_EQ(Pixel(menu.get(), rc.right - 11, y + 3), clrText);
  EXPECT_EQ(Pixel(menu.get(), rc.right - 8, y), clrText);
  EXPECT_EQ(Pixel(menu.get(), rc.right - 9, y - 3), Color(kFace));
  EXPECT_EQ(Pixel(menu.get(), rc.right - 7, y), Color(kFace));
  EXPECT_EQ(Pixel(menu.get(), rc.right - 12, y), Color(kFace));
}

}  // namespace defaulttheme_test
