// The ribbon look (theme 6) drawing from a package of our own: every image
// is cut into states of one plain colour each, so a pixel tells which state
// of which image the look chose. Bars, menus and the status bar are painted
// by the window manager and driven by the mouse.
#include "toolkit/themes/ribbontheme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/window/test_input.h"
#include "tests/toolkit/common/image_package_scope.h"
#include "tests/toolkit/themes/lookcanvas_support.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/commandbars/statusbar_support.h"
#include "tests/toolkit/commandbars/toolbar_support.h"
#include "tests/toolkit/common/image_test_support.h"
#include "tests/toolkit/common/input_test_support.h"
#include "toolkit/commandbars/barframepaintmanager.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/controledit.h"
#include "toolkit/commandbars/controlpopup.h"
#include "toolkit/commandbars/keyboardtip.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/commandbars/statusbarpane.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/themes/framepaintmanager.h"
#include "toolkit/themes/officetheme.h"

namespace ribbontheme_test {

using cbtest::PixelsOfColour;
using imagetest::Bytes;

// The package's images: name, states stacked vertically, columns side by
// side, and the size of one cell.
struct ImageSpec {
  // One cell is cx by cy pixels; the whole bitmap is cx * nColumns wide and cy * nStates high.
  // STATUSBARSWITCHES, with 6 states, 4 columns and 6 x 6 cells, is therefore 24 wide and 36 high.
  const char16_t* name;
  int nStates;
  int nColumns;
  int cx;
  int cy;
};

// Each value indexes kImages and also sets the red channel in CellColour, so a new image needs its
// enumerator and its table row at the same position. A swapped pair would register one image under
// the other's name and colour.
enum Image : int {
  kButtons22,
  kButtons50,
  kFaceHorizontal,
  kSplit22,
  kSplitDropDown22,
  kPopupFrame,
  kMenuSelected22,
  kMenuChecked,
  kStatusLight,
  kStatusDivider,
  kStatusDark,
  kStatusSeparator,
  kStatusSwitches,
  kStatusGripper,
  kDropDownGlyph,
  kCheckBox,
  kSpinButtons,
  kSpinGlyphs,
  kPopupGlyph,
  kExpandHorizontal,
  kExpandVertical,
  // Sizes the table and bounds the loop that fills the package. An enumerator without a row still
  // compiles: the last entry is then zero-filled, with a null name and no states.
  kImageCount
};

constexpr ImageSpec kImages[kImageCount] = {
    {u"TOOLBARBUTTONS22", 4, 1, 20, 20},
    {u"TOOLBARBUTTONS50", 4, 1, 20, 20},
    {u"TOOLBARFACEHORIZONTAL", 1, 1, 12, 12},
    {u"TOOLBARBUTTONSSPLIT22", 6, 1, 8, 8},
    {u"TOOLBARBUTTONSSPLITDROPDOWN22", 5, 1, 8, 8},
    {u"POPUPBARFRAME", 1, 1, 12, 12},
    {u"MENUSELECTEDITEM22", 1, 1, 10, 10},
    {u"MENUCHECKEDITEM", 2, 1, 6, 6},
    {u"STATUSBARLIGHT", 1, 1, 4, 4},
    {u"STATUSBARDEVIDER", 1, 1, 3, 4},
    {u"STATUSBARDARK", 1, 1, 4, 4},
    {u"STATUSBARSEPARATOR", 1, 1, 2, 6},
    {u"STATUSBARSWITCHES", 6, 4, 6, 6},
    {u"STATUSBARGRIPPER", 1, 1, 8, 8},
    {u"TOOLBARBUTTONDROPDOWNGLYPH", 4, 1, 5, 4},
    {u"TOOLBARBUTTONCHECKBOX", 12, 1, 13, 13},
    {u"TOOLBARBUTTONSPINARROWSVERTICAL", 10, 1, 8, 8},
    {u"TOOLBARBUTTONSPINARROWGLYPHS", 16, 1, 4, 3},
    {u"MENUPOPUPGLYPH", 2, 1, 4, 7},
    {u"TOOLBAREXPANDBUTTONHORIZONTAL", 3, 1, 12, 12},
    {u"TOOLBAREXPANDBUTTONVERTICAL", 3, 1, 12, 12},
};

// The one colour of a cell: distinct for every image, state and column.
constexpr COLORREF CellColour(int nImage, int nState, int nColumn = 0) {
  // Example: kSplit22 (3), state 5, gives RGB(35, 170, 40). RGB keeps the low byte of each part,
  // so green wraps from state 8 on: 20 + 240 = 260 becomes 4. The colours stay distinct, because
  // 30 times a difference under 128 is no multiple of 256. Red reaches 188 at the last image and
  // would wrap only from index 28.
  return RGB(8 + 9 * nImage, 20 + 30 * nState, 40 + 50 * nColumn);
}

// Must equal MenuPopupSeparator in kIni. No cell can be mistaken for it, since 8 + 9 * n never
// gives a red of 200.
constexpr COLORREF kSeparatorColour = RGB(200, 30, 30);

// A 32-bit opaque bitmap resource, rows bottom-up.
Bytes MakeImage(int nImage) {
  // nImage must be below kImageCount. The bitmap is built in memory as an info header followed by
  // the raw pixels, with no file header in between.
  const ImageSpec& spec = kImages[nImage];
  const int cx = spec.cx * spec.nColumns;
  const int cy = spec.cy * spec.nStates;
  imagetest::Writer w;
  w.raw(imagetest::InfoHeader(cx, cy, 32));
  // Counting down writes the bottom line first, as the format wants, while row / spec.cy still
  // numbers the states from the top. For kSpinGlyphs (16 states, 3 high) the first line written is
  // row 47, state 15, and the last is row 0, state 0.
  for (int row = cy - 1; row >= 0; --row)
    for (int x = 0; x < cx; ++x) {
      const COLORREF clr = CellColour(nImage, row / spec.cy, x / spec.cx);
      // The bytes go blue, green, red, alpha. Four bytes a pixel keep each line a multiple of four
      // long, so no padding is written; alpha 255 makes the pixel fully opaque.
      w.u8(GetBValue(clr)).u8(GetGValue(clr)).u8(GetRValue(clr)).u8(255);
    }
  return w.bytes;
}

// The tests compare painted pixels with these numbers, so a change here must be repeated there.
// TooltipLight and TooltipDark are equal on purpose of the test: a shading between them is one
// flat colour. GroupSpacing is left out, which gives the look group spacing.
const char kIni[] =
    "[Ribbon]\r\n"
    "GroupClientText = 0 0 0\r\n"
    "MenuPopupText = 0 0 0\r\n"
    "MenuPopupSeparator = 200 30 30\r\n"
    "MenuPopupGripper = 240 240 240\r\n"
    "MenuPopupGripperShadow = 11 22 33\r\n"
    "ControlHighlightText = 0 0 128\r\n"
    "[Toolbar]\r\n"
    "MenuBarText = 0 0 0\r\n"
    "[StatusBar]\r\n"
    "StatusBarText = 0 0 0\r\n"
    "[Window]\r\n"
    "TooltipLight = 250 240 200\r\n"
    "TooltipDark = 250 240 200\r\n"
    "TooltipBorder = 9 99 199\r\n";

// The package, installed as the process-wide image set while it lives;
// the set's earlier package comes back afterwards.
class RibbonPackage {
 public:
  // The package, less one image when asked.
  explicit RibbonPackage(const std::string& strIni = kIni, int nLeftOut = -1) {
    // The INI text goes in as a resource of the module beside the images, byte for byte and
    // without a terminating zero.
    m_module.Add(u"TEXTFILE", u"RIBBONTEST_INI", Bytes(strIni.begin(), strIni.end()));
    // The default of -1 equals no index, so all images are added. A test that leaves one out gets
    // a package in which that name cannot be found, which is how the fallbacks to another look are
    // reached.
    for (int i = 0; i < kImageCount; ++i)
      if (i != nLeftOut) m_module.AddNamed(2, kImages[i].name, MakeImage(i));
    m_module.Register();
    // Comes last: the scope is handed the module and the name of the INI text, so both have to be
    // registered by then. The optional lets it be built here in the body rather than with the
    // members.
    m_scope.emplace(m_module.module, u"RIBBONTEST_INI");
  }
  // The scope puts the earlier package back when it ends, so a second owner of the same
  // installation would undo it twice.
  RibbonPackage(const RibbonPackage&) = delete;
  RibbonPackage& operator=(const RibbonPackage&) = delete;

 private:
  imagetest::ResourceModule m_module{u"tkribbonfixture"};
  std::optional<imagetest::ImagePackageScope> m_scope;  // ends before the module goes
};

// ---- split-button rows ----

TEST(RibbonSplitButtonRows, EachPartTakesTheRowOfItsStates) {
  // Marks a part for which no picture is drawn. It is an expected result of its own here,
  // different from row 0, which is a real picture.
  constexpr int kNone = CTKRibbonTheme::kNoRow;
  constexpr int kCommandPart = kTKSelectedCommandPart;
  constexpr int kDropPart = kTKSelectedDropDownPart;
  // The five numbers after the name are the control's states in the order selected, pressed,
  // enabled, checked, popped up. Then come the group spacing flag and the two expected rows.
  struct Case {
    const char* name;
    int nSelected, nPressed, nEnabled, nChecked, nPopuped;
    BOOL bNoGroupSpacing;
    int nCommand, nDropDown;
  };
  // Rows count the cells of the two split pictures from the top, 0 to 5 for the command part and 0
  // to 4 for the drop-down part. Pairs that differ in one input show what it decides: a popped-up
  // button goes from command row 5 to 1 without group spacing, and a disabled one draws nothing at
  // nSelected 1 but rows 5 and 4 at nSelected 2.
  const Case cases[] = {
      {"idle", 0, 0, 1, 0, 0, FALSE, kNone, kNone},
      {"hot", 1, 0, 1, 0, 0, FALSE, 5, 4},
      {"hot over the command part", kCommandPart, 0, 1, 0, 0, FALSE, 0, 4},
      {"hot over the drop-down part", kDropPart, 0, 1, 0, 0, FALSE, 5, 0},
      {"hot and pressed", 1, 1, 1, 0, 0, FALSE, 1, 0},
      {"hot and pressed, no spacing", 1, 1, 1, 0, 0, TRUE, 1, 4},
      {"pressed from the keyboard", 0, 2, 1, 0, 0, FALSE, 1, 0},
      {"pressed without selection", 0, 1, 1, 0, 0, FALSE, 5, 4},
      {"popped up", 1, 0, 1, 0, 1, FALSE, 5, 2},
      {"popped up, no spacing", 1, 0, 1, 0, 1, TRUE, 1, 2},
      {"checked, idle", 0, 0, 1, 1, 0, FALSE, 2, 2},
      {"checked, hot", 1, 0, 1, 1, 0, FALSE, 3, 4},
      {"checked, hot, no spacing", 1, 0, 1, 1, 0, TRUE, 3, 2},
      {"checked, hot over the drop-down part", kDropPart, 0, 1, 1, 0, FALSE, 3, 0},
      {"checked, hot and pressed", 1, 1, 1, 1, 0, FALSE, 1, 0},
      {"checked, pressed without selection", 0, 1, 1, 1, 0, FALSE, 2, 4},
      {"checked, pressed from the keyboard", 0, 3, 1, 1, 0, FALSE, 1, 0},
      {"disabled", 1, 0, 0, 0, 0, FALSE, kNone, kNone},
      {"disabled, keyboard selection", 2, 0, 0, 0, 0, FALSE, 5, 4},
      {"drop-down disabled, hot", 1, 0, kTKEnabledNoDropDown, 0, 0, FALSE, 5, 3},
      {"drop-down disabled, idle", 0, 0, kTKEnabledNoDropDown, 0, 0, FALSE, kNone, kNone},
      {"drop-down disabled, popped up", 0, 0, kTKEnabledNoDropDown, 0, 1, FALSE, 5, 3},
      {"command disabled, hot", 1, 0, kTKEnabledNoCommand, 0, 0, FALSE, 4, 4},
      {"command disabled, pressed", 0, 1, kTKEnabledNoCommand, 0, 0, FALSE, 4, 4},
      {"command disabled, popped up", 0, 0, kTKEnabledNoCommand, 0, 1, TRUE, 4, 2},
  };
  for (const Case& c : cases) {
    // Puts the case's name into each failure message, since the EXPECT checks go on to the next
    // case instead of stopping at the first mismatch.
    SCOPED_TRACE(c.name);
    TKControlStates states;
    states.nSelected = c.nSelected;
    states.nPressed = c.nPressed;
    states.nEnabled = c.nEnabled;
    states.nChecked = c.nChecked;
    states.nPopuped = c.nPopuped;
    // A static function of the states and the flag alone, so this test needs neither a package nor
    // a window.
    const CTKRibbonTheme::SplitRows rows = CTKRibbonTheme::GetSplitButtonRows(states, c.bNoGroupSpacing);
    EXPECT_EQ(rows.nCommand, c.nCommand);
    EXPECT_EQ(rows.nDropDown, c.nDropDown);
  }
}

// ---- fonts and metrics ----

class FontProbe : public CTKRibbonTheme {
 public:
  // Lets the test read the base control height; the fixed height and the drop-down width are read
  // from the look directly.
  int BaseControlHeight() const { return m_nControlHeight; }
};

// pFont must not be null. The structure starts zeroed, so if the font could not be read the result
// is 0, which matches none of the expected heights.
int FontHeight(CFont* pFont) {
  LOGFONT lf{};
  pFont->GetLogFont(&lf);
  return lf.lfHeight;
}

// In each row the fixed height is twice the height used: 13 gives 26, 20 gives 40. The base height
// grows more slowly, 36 at 20, and the drop-down width stays at 12 for the smaller heights.
TEST(RibbonFonts, HeightsFollowTheFixedFontHeight) {
  struct Case {
    int nFontHeight;
    int nFontUsed;  // the height the metrics are derived from
    int nBase, nFixed, nSplit;
  };
  const Case cases[] = {
      {11, 11, 22, 22, 12},
      {12, 11, 22, 22, 12},  // 12 reads as 11
      {13, 13, 25, 26, 12},
      {16, 16, 30, 32, 15},
      {20, 20, 36, 40, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nFontHeight);
    // A new look for each case, so no metric is carried over from the height before.
    FontProbe look;
    look.SetFontHeight(c.nFontHeight);
    EXPECT_EQ(look.BaseControlHeight(), c.nBase);
    EXPECT_EQ(look.m_nFixedControlHeight, c.nFixed);
    EXPECT_EQ(look.m_nSplitButtonDropDownWidth, c.nSplit);
    // The product is taken first and the division drops the remainder: 11 * 120 = 1320, and 1320 /
    // 96 gives 13. Writing 120 / 96 in brackets would make the factor 1 and the expectation 11.
    EXPECT_EQ(FontHeight(look.GetRegularFont()), c.nFontUsed * 120 / 96);
    EXPECT_EQ(FontHeight(look.GetIconFont()), c.nFontUsed * 120 / 96);
  }
}

TEST(RibbonTheme, TheFactoryMakesItForSix) {
  // The look is reference counted, so the deleter gives back the factory's reference with
  // InternalRelease instead of deleting the object. It also runs when a check below fails.
  std::unique_ptr<CTKPaintManager, void (*)(CTKPaintManager*)> pLook(CTKPaintManager::CreateTheme(TKPaintTheme::Ribbon),
                                                                     [](CTKPaintManager* p) { p->InternalRelease(); });
  // The cast looks at the object's real type; GetBaseTheme below only reports what the look says
  // of itself.
  EXPECT_NE(dynamic_cast<CTKRibbonTheme*>(pLook.get()), nullptr);
  EXPECT_EQ(pLook->GetBaseTheme(), TKPaintTheme::Ribbon);
  EXPECT_EQ(pLook->m_nSplitButtonPopupWidth, 26);
  // Its frame painter draws the status bar into the frame.
  EXPECT_TRUE(pLook->GetFramePaintManager()->IsStatusBarInFrame());
}

// ---- colours and the frame from the package ----

TEST(RibbonMetrics, ThePackageGivesTheRibbonColoursAndTheFramesShape) {
  // strIni replaces kIni completely, so a key that a row does not name is missing from the
  // package, and the expected value is then the look's default.
  struct Case {
    const char* name;
    std::string strIni;
    bool bNoGroupSpacing;
    COLORREF clrBarText, clrRibbonText, clrSeparator;
  };
  // GroupSpacing = 0 is what turns group spacing off. A missing key and the value 3 both leave it
  // on, so absence must not be read as zero.
  const Case cases[] = {
      {"every key",
       "[Ribbon]\r\nGroupSpacing = 0\r\nGroupClientText = 10 20 30\r\nRibbonText = 1 2 3\r\n"
       "MenuPopupSeparator = 7 8 9\r\n",
       true, RGB(10, 20, 30), RGB(1, 2, 3), RGB(7, 8, 9)},
      // Missing keys: the resource look's bar text, no ribbon text, the
      // separator's own default.
      {"no ribbon keys", "[Window]\r\nButtonFace = 1 1 1\r\n", false, RGB(0, 0, 0), CTKPaintManagerColor::kNone,
       RGB(0xC5, 0xC5, 0xC5)},
      {"group spacing", "[Ribbon]\r\nGroupSpacing = 3\r\n", false, RGB(0, 0, 0), CTKPaintManagerColor::kNone,
       RGB(0xC5, 0xC5, 0xC5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built before the look, which reads its colours and metrics from the installed package in
    // RefreshMetrics. At the end of each pass the look goes first, then the package.
    RibbonPackage package(c.strIni);
    CTKRibbonTheme look;
    look.RefreshMetrics();
    EXPECT_EQ(look.m_bNoGroupSpacing != FALSE, c.bNoGroupSpacing);
    EXPECT_EQ(look.GetColor(46), c.clrBarText);
    EXPECT_EQ(look.m_clrRibbonText.GetColor(), c.clrRibbonText);
    EXPECT_EQ(look.m_clrPopupSeparator.GetColor(), c.clrSeparator);
    // Without group spacing the frame keeps the status bar out and rounds
    // its bottom corners.
    auto* pFrame = static_cast<CTKFramePaintManager*>(look.GetFramePaintManager());
    // The two frame flags are opposites: with spacing the status bar is in the frame and the
    // bottom corners are not rounded; without spacing it is the other way round.
    EXPECT_EQ(pFrame->IsStatusBarInFrame() != FALSE, !c.bNoGroupSpacing);
    EXPECT_EQ(pFrame->m_bRoundedBottom != FALSE, c.bNoGroupSpacing);
  }
}

// A hot button under 33 pixels high takes the small picture, from 33 on the
// large one, on a bar and in a menu alike.
TEST(RibbonButtonImages, ThirtyThreePixelsHighTakesTheLargePicture) {
  // Has to be installed before RefreshMetrics; the look below is not the process-wide one, and its
  // drawing is called directly on a canvas.
  RibbonPackage package;
  CTKRibbonTheme look;
  look.RefreshMetrics();
  TKControlStates hot;
  hot.nSelected = 1;
  struct Case {
    int cy;
    TKBarType bar;
    TKBarPosition position;
    COLORREF expected;
  };
  // 32 and 33 stand on either side of the limit. The popup row shows that the bar type, not only
  // the height, chooses the picture.
  const Case cases[] = {
      {32, TKBarType::Normal, TKBarPosition::Top, CellColour(kButtons22, 0)},
      {33, TKBarType::Normal, TKBarPosition::Top, CellColour(kButtons50, 0)},
      {32, TKBarType::Popup, TKBarPosition::Popup, CellColour(kMenuSelected22, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cy);
    // The background is no cell's colour, so a button that was not drawn at all cannot pass the
    // check.
    themetest::Canvas canvas(60, 60, RGB(1, 2, 3));
    look.DrawRectangle(&canvas.dc, CRect(0, 0, 40, c.cy), hot, c.bar, c.position);
    // Samples the middle, clear of the picture's edges: x is half of 40, and cy / 2 is 16 for both
    // 32 and 33.
    EXPECT_EQ(canvas.At(20, c.cy / 2), c.expected);
  }
  // No large menu picture in the package: a 33-high menu item draws none.
  themetest::Canvas canvas(60, 60, RGB(1, 2, 3));
  // Guards against the small menu picture being stretched to fill in for the large one.
  look.DrawRectangle(&canvas.dc, CRect(0, 0, 40, 33), hot, TKBarType::Popup, TKBarPosition::Popup);
  EXPECT_NE(canvas.At(20, 16), CellColour(kMenuSelected22, 0));
}

// ---- bars and menus, painted ----

class RibbonBarsTest : public cbtest::OwnerTest {
 protected:
  // Members are built before this body runs, so the package is already installed when the look is
  // made.
  RibbonBarsTest() { CTKPaintManager::SetTheme(TKPaintTheme::Ribbon); }
  // The body runs before the members go, so the look is released while its package is still
  // installed. The mouse is moved away so that the next test does not start with something hot
  // under it.
  ~RibbonBarsTest() override {
    // Stays null in tests without a menu. Tracking is switched off before the reference is given
    // back, so the menu is not released while it still tracks the mouse.
    if (m_pMenu) {
      m_pMenu->SetTrackingMode(TKTrackingMode::Off);
      m_pMenu->InternalRelease();
    }
    pv::test::MouseMove(0, 0);
    CTKPaintManager::ReleasePaintManager();
  }
  // Makes a docked bar with two plain buttons and a split button, under the ids 700 to 702. The
  // layout is done before it returns, so callers can use the controls' rectangles straight away.
  CTKToolBar* Bar() {
    CTKToolBar* pBar = m_pCommandBars->Add(u"T", TKBarPosition::Top);
    pBar->GetControls()->AddByType(TKControlType::Button, 700)->SetCaption(u"Open");
    pBar->GetControls()->AddByType(TKControlType::Button, 701)->SetCaption(u"Save");
    pBar->GetControls()->AddByType(TKControlType::SplitButtonPopup, 702)->SetCaption(u"Paste");
    // No handler stands behind the commands: the buttons keep their own states.
    for (UINT nId : {700u, 701u, 702u}) Find(pBar, nId)->SetFlags(kTKControlFlagManualUpdate);
    pBar->OnRecalcLayout();
    Layout();
    return pBar;
  }
  static CTKControl* Find(const CTKCommandBar* pBar, UINT nId) {
    return pBar->GetControls()->FindControl(static_cast<int>(nId));
  }
  // The point comes by value and is converted in that copy, so the caller's client coordinates
  // stay as they were.
  static CPoint ScreenPoint(const CWnd* pWnd, CPoint pt) {
    ::ClientToScreen(pWnd->GetSafeHwnd(), &pt);
    return pt;
  }
  // Takes client coordinates of the window. It returns only once the messages are handled, so the
  // new hot state has been painted and pixels can be read at once.
  void MoveTo(const CWnd* pWnd, CPoint pt) {
    const CPoint ptScreen = ScreenPoint(pWnd, pt);
    pv::test::MouseMove(ptScreen.x, ptScreen.y);
    pv::test::PumpUntilIdle();
  }
  // Most of the rectangle shows the colour.
  static bool Shows(const CWnd* pWnd, const CRect& rc, COLORREF clr) {
    // Strictly more than half, which leaves room for caption, glyph and borders: a 40 x 20 button
    // needs 401 of its 800 pixels. An empty rectangle shows nothing, since 0 > 0 is false.
    return PixelsOfColour(pWnd, rc, clr) * 2 > rc.Width() * rc.Height();
  }

  // Declared in the fixture so that it is installed before the look is chosen and removed after
  // the look is released.
  RibbonPackage m_package;
  CTKPopupBar* m_pMenu = nullptr;
};

// Follows one bar through the four rows of the button picture: 0 hot, 1 pressed, 2 checked, 3
// checked and hot. An idle button has no row and leaves the bar's face visible.
TEST_F(RibbonBarsTest, ToolBarButtonsShowTheRowOfTheirState) {
  CTKToolBar* pBar = Bar();
  CTKControl* pOpen = Find(pBar, 700);
  CTKControl* pSave = Find(pBar, 701);
  const CRect rcOpen = pOpen->GetRect();
  // Without this a taller button would take the large picture and each later check would fail for
  // a misleading reason.
  ASSERT_LT(rcOpen.Height(), 33) << "small buttons take the 22 image";
  // Idle, the bar's face image shows through.
  EXPECT_TRUE(Shows(pBar, rcOpen, CellColour(kFaceHorizontal, 0)));

  MoveTo(pBar, rcOpen.CenterPoint());
  EXPECT_TRUE(Shows(pBar, rcOpen, CellColour(kButtons22, 0))) << "hot";
  // Held down: the press loop runs until the button is released.
  const CPoint pt = ScreenPoint(pBar, rcOpen.CenterPoint());
  // Stays false if the sampling step never runs, so a press that is not observed fails the test.
  bool bPressedShown = false;
  // Must exist before MouseDown, because that call does not come back until the button is up. The
  // first step samples the pressed picture, the second releases the button; in the other order the
  // sample would come too late, and without the release the loop would not end.
  tktest::ScriptTicker ticker({[&] { bPressedShown = Shows(pBar, rcOpen, CellColour(kButtons22, 1)); },
                               [&] { pv::test::MouseUp(pv::test::Button::Left, pt.x, pt.y); }});
  pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_TRUE(bPressedShown) << "pressed";

  // The mouse still rests on the other button, so this one is checked without being hot and shows
  // row 2, not row 3.
  pSave->SetChecked(1);
  pBar->Invalidate();
  pv::test::PumpUntilIdle();
  EXPECT_TRUE(Shows(pBar, pSave->GetRect(), CellColour(kButtons22, 2))) << "checked";
  MoveTo(pBar, pSave->GetRect().CenterPoint());
  EXPECT_TRUE(Shows(pBar, pSave->GetRect(), CellColour(kButtons22, 3))) << "checked and hot";
}

// Reads single pixels along one line of the menu: first the column's last pixels and the light
// line after it, then the submenu glyph, counted and located.
TEST_F(RibbonBarsTest, AMenusIconColumnIsEdgedAndASubmenuShowsItsGlyph) {
  m_pMenu = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
  CTKControl* pOpen = m_pMenu->GetControls()->AddByType(TKControlType::Button, 700);
  pOpen->SetCaption(u"Open");
  CTKControl* pMore = m_pMenu->GetControls()->AddByType(TKControlType::Popup, 701);
  pMore->SetCaption(u"More");
  for (CTKControl* pControl : {pOpen, pMore}) pControl->SetFlags(kTKControlFlagManualUpdate);
  ASSERT_TRUE(m_pMenu->PopupAt(200, 200));
  pv::test::PumpUntilIdle();
  const HWND hwndMenu = m_pMenu->GetSafeHwnd();
  const CRect rcOpen = pOpen->GetRect();
  const int y = rcOpen.CenterPoint().y;
  // The first pixel right of the icon column: the menu's left border plus the gripper width the
  // look reports. The shadow line is the column's last pixel, one to the left of it.
  const int xEdge = m_pMenu->GetBorders().left + CTKPaintManager::GetCurrent()->GetPopupBarGripperWidth(m_pMenu);
  EXPECT_EQ(pv::test::WindowPixel(hwndMenu, xEdge - 3, y), RGB(240, 240, 240)) << "the column";
  EXPECT_EQ(pv::test::WindowPixel(hwndMenu, xEdge - 1, y), RGB(11, 22, 33)) << "its shadow line";
  EXPECT_EQ(pv::test::WindowPixel(hwndMenu, xEdge, y), RGB(0xF5, 0xF5, 0xF5)) << "its light line";
  // The submenu glyph: its left 14 pixels before the item's right edge.
  const CRect rcMore = pMore->GetRect();
  // Exactly 28 pixels means that the 4 x 7 glyph is drawn once, whole and unscaled.
  EXPECT_EQ(PixelsOfColour(m_pMenu, rcMore, CellColour(kPopupGlyph, 0)), 4 * 7);
  EXPECT_EQ(pv::test::WindowPixel(hwndMenu, rcMore.right - 14, rcMore.CenterPoint().y), CellColour(kPopupGlyph, 0));
  // The control case: an item without a submenu has no glyph pixel at all.
  EXPECT_EQ(PixelsOfColour(m_pMenu, rcOpen, CellColour(kPopupGlyph, 0)), 0);
}

// Checks the shape through the window region and the paint through two pixels, one on the border
// and one on the face.
TEST_F(RibbonBarsTest, KeyboardTipsAreShadedFramedAndCornerless) {
  CTKToolBar* pBar = Bar();
  m_pCommandBars->GetCommandBarsOptions()->bShowKeyboardTips = TRUE;
  m_pCommandBars->ShowKeyboardTips(pBar);
  pv::test::PumpUntilIdle();
  CTKCommandBarKeyboardTip* pTip = m_pCommandBars->GetKeyboardTip(0);
  ASSERT_NE(pTip, nullptr);
  const HWND hwndTip = pTip->GetSafeHwnd();
  CRect rc;
  ::GetWindowRect(hwndTip, &rc);
  const int w = rc.Width(), h = rc.Height();
  // The window without its corner pixels.
  HRGN hRegion = ::CreateRectRgn(0, 0, 0, 0);
  // GetWindowRgn copies into a region that already exists, so hRegion is created first and stays
  // the test's own to delete. Its coordinates count from the window's top-left corner, which is
  // why the points are made from the width and height only.
  ASSERT_NE(::GetWindowRgn(hwndTip, hRegion), ERROR);
  for (const CPoint& pt : {CPoint(0, 0), CPoint(w - 1, 0), CPoint(0, h - 1), CPoint(w - 1, h - 1)})
    EXPECT_FALSE(::PtInRegion(hRegion, pt.x, pt.y)) << pt.x << "," << pt.y;
  // Pixels next to a corner are still inside, so the cut is a single pixel and not a larger
  // rounding.
  for (const CPoint& pt : {CPoint(1, 0), CPoint(0, 1), CPoint(w - 1, h - 2), CPoint(w / 2, h / 2)})
    EXPECT_TRUE(::PtInRegion(hRegion, pt.x, pt.y)) << pt.x << "," << pt.y;
  ::DeleteObject(hRegion);
  // Without a frame image: the package's border round its shaded face.
  EXPECT_EQ(pv::test::WindowPixel(hwndTip, 0, h / 2), RGB(9, 99, 199));
  EXPECT_EQ(pv::test::WindowPixel(hwndTip, 1, 1), RGB(250, 240, 200));
  m_pCommandBars->HideKeyboardTips();
}

// The button picture holds the up rows first and the down rows five further on, 0 and 5 idle, 4
// and 9 disabled. In the glyph picture the distance is four: 0 and 4, 3 and 7.
TEST_F(RibbonBarsTest, AnEditsSpinButtonsAndArrowsComeFromTheirRows) {
  CTKToolBar* pBar = m_pCommandBars->Add(u"T", TKBarPosition::Top);
  auto* pEdit = static_cast<CTKControlEdit*>(pBar->GetControls()->AddByType(TKControlType::Edit, 724));
  pEdit->SetFlags(kTKControlFlagManualUpdate);
  pEdit->SetWidth(90);
  pEdit->SetHeight(22);
  pEdit->ShowSpinButtons(TRUE);
  pBar->OnRecalcLayout();
  Layout();
  const CRect rcSpin = pEdit->GetSpinButtonsRect();
  ASSERT_FALSE(rcSpin.IsRectEmpty());
  // The division rounds down, so with an odd height the lower button gets the extra line: 21
  // pixels split into 10 above and 11 below.
  const int yCut = rcSpin.top + rcSpin.Height() / 2;
  const CRect rcUp(rcSpin.left, rcSpin.top, rcSpin.right, yCut);
  const CRect rcDown(rcSpin.left, yCut, rcSpin.right, rcSpin.bottom);
  // Taller buttons would not take the 4 x 3 arrows whose pixels are counted below.
  ASSERT_LT(rcUp.Height(), 13) << "small buttons take the small arrows";
  struct Case {
    const char* name;
    BOOL bEnabled;
    int nUp, nDown, nUpGlyph, nDownGlyph;
  };
  const Case cases[] = {{"idle", TRUE, 0, 5, 0, 4}, {"disabled", FALSE, 4, 9, 3, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pEdit->SetEnabled(c.bEnabled);
    pBar->RedrawWindow();
    pv::test::PumpUntilIdle();
    EXPECT_TRUE(Shows(pBar, rcUp, CellColour(kSpinButtons, c.nUp)));
    EXPECT_TRUE(Shows(pBar, rcDown, CellColour(kSpinButtons, c.nDown)));
    // The count is exact, 12 pixels, so a stretched, clipped or doubled arrow fails; the button
    // behind it only has to fill most of its half.
    EXPECT_EQ(PixelsOfColour(pBar, rcUp, CellColour(kSpinGlyphs, c.nUpGlyph)), 4 * 3);
    EXPECT_EQ(PixelsOfColour(pBar, rcDown, CellColour(kSpinGlyphs, c.nDownGlyph)), 4 * 3);
  }
}

// The rows come in groups of four, one group for each check value: 0 starts at row 0, 1 at row 4,
// 2 at row 8. Disabled is the last of its group, so a disabled, checked box takes 4 + 3 = 7.
TEST_F(RibbonBarsTest, ACheckBoxOnABarShowsTheMarkOfItsState) {
  CTKToolBar* pBar = m_pCommandBars->Add(u"T", TKBarPosition::Top);
  CTKControl* pCheck = pBar->GetControls()->AddByType(TKControlType::CheckBox, 720);
  pCheck->SetCaption(u"Wrap");
  pCheck->SetFlags(kTKControlFlagManualUpdate);
  pBar->OnRecalcLayout();
  Layout();
  struct Case {
    const char* name;
    int nChecked;
    int nEnabled;
    int nState;
  };
  const Case cases[] = {
      {"idle", 0, 1, 0},
      {"checked", 1, 1, 4},
      {"third state", 2, 1, 8},
      {"disabled, checked", 1, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pCheck->SetChecked(c.nChecked);
    pCheck->SetEnabled(c.nEnabled);
    pBar->Invalidate();
    pv::test::PumpUntilIdle();
    // The whole 13 x 13 mark, in the state's row only.
    EXPECT_EQ(PixelsOfColour(pBar, pCheck->GetRect(), CellColour(kCheckBox, c.nState)), 13 * 13);
  }
}

// Paints for real what RibbonSplitButtonRows checks as plain numbers: rows 0 and 4 with the mouse
// over the command part, 5 and 0 over the drop-down part.
TEST_F(RibbonBarsTest, ASplitButtonShowsThePartUnderTheMouse) {
  CTKToolBar* pBar = Bar();
  auto* pSplit = static_cast<CTKControlPopup*>(Find(pBar, 702));
  // Its drop-down menu.
  CTKPopupBar* pDropDown = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
  pDropDown->GetControls()->AddByType(TKControlType::Button, 710)->SetCaption(u"Special");
  // The button gets the menu before the test gives up its own reference in the next statement.
  // Released first, the menu could be gone before the button holds it.
  pSplit->SetCommandBar(pDropDown);
  pDropDown->InternalRelease();
  const CRect rc = pSplit->GetRect();
  // Taken from the current look, since the width depends on its font height. The command part is
  // whatever remains to the left.
  const int nDropWidth = CTKPaintManager::GetCurrent()->m_nSplitButtonDropDownWidth;
  const CRect rcCommand(rc.left, rc.top, rc.right - nDropWidth, rc.bottom);
  const CRect rcDropDown(rc.right - nDropWidth, rc.top, rc.right, rc.bottom);
  struct Case {
    const char* where;
    CPoint pt;
    int nCommandRow, nDropDownRow;
  };
  // Idle: no part drawn, the idle arrow.
  EXPECT_TRUE(Shows(pBar, rc, CellColour(kFaceHorizontal, 0)));
  // Row 0 of the arrow picture is the idle arrow, 5 x 4 pixels drawn once. Under the mouse the
  // arrow comes from row 1 instead.
  EXPECT_EQ(PixelsOfColour(pBar, rcDropDown, CellColour(kDropDownGlyph, 0)), 5 * 4);
  const Case cases[] = {
      {"over the command part", CPoint(rcCommand.left + 4, rc.CenterPoint().y), 0, 4},
      {"over the drop-down part", CPoint(rcDropDown.CenterPoint().x, rc.top + 3), 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // The bar selects the button; moving on inside it picks the part.
    MoveTo(pBar, c.pt);
    // One pixel further right is still inside the same part, so the second move changes the
    // tracked part and not the expected rows.
    MoveTo(pBar, c.pt + CPoint(1, 0));
    EXPECT_TRUE(Shows(pBar, rcCommand, CellColour(kSplit22, c.nCommandRow)));
    EXPECT_TRUE(Shows(pBar, rcDropDown, CellColour(kSplitDropDown22, c.nDropDownRow)));
    // The arrow image of a hot button sits in the drop-down part.
    EXPECT_EQ(PixelsOfColour(pBar, rcDropDown, CellColour(kDropDownGlyph, 1)), 5 * 4);
  }
}

TEST_F(RibbonBarsTest, ADockedChevronIsItsPictureUnderAnEmbossedGlyph) {
  // With the option off, the 30 buttons added below are what bring the chevron out, by not fitting
  // on the bar.
  m_pCommandBars->GetCommandBarsOptions()->bShowExpandButtonAlways = FALSE;
  CTKPaintManager* pLook = CTKPaintManager::GetCurrent();
  // Asked from the live look rather than written as numbers, so the counts below follow the
  // colours the look really draws with.
  const COLORREF clrText = pLook->GetColor(tkoffice::kBarText);
  const COLORREF clrHotText = pLook->GetColor(tkoffice::kHotText);
  const COLORREF clrLight = pLook->GetColor(tkoffice::kHilight);
  // If the two were equal, the later check that no idle text colour is left on the hot chevron
  // could not hold.
  ASSERT_NE(clrText, clrHotText);
  struct Case {
    const char* where;
    TKBarPosition position;
    int nImage;
  };
  const Case cases[] = {
      {"top", TKBarPosition::Top, kExpandHorizontal},
      {"left", TKBarPosition::Left, kExpandVertical},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // More buttons than the owner holds: some are hidden behind the chevron.
    CTKToolBar* pBar = m_pCommandBars->Add(u"T", c.position);
    // The docked side decides which of the two chevron pictures is used, so the same bar is built
    // once along the top and once down the left.
    for (int i = 0; i < 30; ++i) {
      CTKControl* pButton = pBar->GetControls()->AddByType(TKControlType::Button, 800 + i);
      pButton->SetCaption(u"Button");
      pButton->SetFlags(kTKControlFlagManualUpdate);
    }
    pBar->OnRecalcLayout();
    Layout();
    pv::test::PumpUntilIdle();
    CTKControl* pChevron = Find(pBar, TK_ID_TOOLBAR_EXPAND);
    // Stops the test here if there is no chevron, since its rectangle is used straight after.
    ASSERT_TRUE(pChevron && pChevron->IsVisible());
    const CRect rc = pChevron->GetRect();
    EXPECT_TRUE(Shows(pBar, rc, CellColour(c.nImage, 0))) << "idle";
    // The hot row must not show before the mouse arrives; otherwise the hot check further down
    // would prove nothing.
    EXPECT_EQ(PixelsOfColour(pBar, rc, CellColour(c.nImage, 1)), 0);
    // The glyph and the ">>" marks, dark over light.
    EXPECT_GT(PixelsOfColour(pBar, rc, clrText), 10);
    EXPECT_GT(PixelsOfColour(pBar, rc, clrLight), 10);

    // The first move brings the mouse into the bar, the second onto the chevron.
    MoveTo(pBar, rc.CenterPoint());
    MoveTo(pBar, rc.CenterPoint() + CPoint(1, 1));
    EXPECT_TRUE(Shows(pBar, rc, CellColour(c.nImage, 1))) << "hot";
    EXPECT_GT(PixelsOfColour(pBar, rc, clrHotText), 10);
    // The glyph changes colour as a whole; no pixel keeps the idle text colour.
    EXPECT_EQ(PixelsOfColour(pBar, rc, clrText), 0);
    // Leaves the bar before it is removed, so the second pass starts idle and no removed control
    // is hot.
    MoveTo(pBar, CPoint(-50, -50));
    m_pCommandBars->Remove(pBar);
  }
}

// Reads the frame, the check cell and the separator with no item hot, then moves onto the first
// item for the selection picture.
TEST_F(RibbonBarsTest, AMenuDrawsItsFrameSelectionCheckAndSeparator) {
  m_pMenu = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
  CTKControl* pOpen = m_pMenu->GetControls()->AddByType(TKControlType::Button, 700);
  pOpen->SetCaption(u"Open");
  CTKControl* pChecked = m_pMenu->GetControls()->AddByType(TKControlType::Button, 701);
  pChecked->SetCaption(u"Ruler");
  pChecked->SetChecked(1);
  CTKControl* pGrouped = m_pMenu->GetControls()->AddByType(TKControlType::Button, 702);
  pGrouped->SetCaption(u"Close");
  // Starting a group is what puts the separator above this item.
  pGrouped->SetBeginGroup(TRUE);
  // No handler stands behind the commands: the items keep their own states.
  for (CTKControl* pControl : {pOpen, pChecked, pGrouped}) pControl->SetFlags(kTKControlFlagManualUpdate);
  ASSERT_TRUE(m_pMenu->PopupAt(200, 200));
  pv::test::PumpUntilIdle();

  CRect rcClient;
  m_pMenu->GetClientRect(&rcClient);
  // The frame image's margin runs round the menu.
  EXPECT_EQ(pv::test::WindowPixel(m_pMenu->GetSafeHwnd(), rcClient.right - 2, rcClient.bottom - 2),
            CellColour(kPopupFrame, 0));
  EXPECT_GT(PixelsOfColour(m_pMenu, pChecked->GetRect(), CellColour(kMenuChecked, 0)), 0) << "the checked cell";
  // The separator: a line in the package's colour just above the group.
  const CRect rcGrouped = pGrouped->GetRect();
  const CRect rcLine(rcGrouped.left, rcGrouped.top - 2, rcGrouped.right, rcGrouped.top - 1);
  EXPECT_GT(PixelsOfColour(m_pMenu, rcLine, kSeparatorColour), rcLine.Width() / 2);

  const CRect rcOpen = pOpen->GetRect();
  // The selection colour is absent first, so the pixels counted after the move come from the
  // mouse.
  EXPECT_EQ(PixelsOfColour(m_pMenu, rcOpen, CellColour(kMenuSelected22, 0)), 0);
  MoveTo(m_pMenu, rcOpen.CenterPoint());
  // More pixels than the item is wide, so the picture covers more than one full line of it.
  EXPECT_GT(PixelsOfColour(m_pMenu, rcOpen, CellColour(kMenuSelected22, 0)), rcOpen.Width()) << "hot item";
}

// A package without the docked face: the bar's face is the gradient look's.
class RibbonWithoutFaceTest : public cbtest::OwnerTest {
 protected:
  // The package is a member and goes after this body, so the look is released first.
  ~RibbonWithoutFaceTest() override { CTKPaintManager::ReleasePaintManager(); }
  // The bar's gripper end, as painted in the look.
  std::vector<COLORREF> FaceColumn(TKPaintTheme theme) {
    // The theme is set before the bar exists, so the bar is created, measured and painted in that
    // look from the start.
    CTKPaintManager::SetTheme(theme);
    CTKToolBar* pBar = m_pCommandBars->Add(u"T", TKBarPosition::Top);
    pBar->OnRecalcLayout();
    Layout();
    pBar->Invalidate();
    pv::test::PumpUntilIdle();
    CRect rc;
    pBar->GetClientRect(&rc);
    std::vector<COLORREF> pixels;
    // Pixels are stored line by line over the 12 leftmost columns, so comparing two vectors
    // compares height and position as well as colour.
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.left + 12; ++x) pixels.push_back(pv::test::WindowPixel(pBar->GetSafeHwnd(), x, y));
    // Leaves the owner as it was, so the bar for the second look lands in the same place.
    m_pCommandBars->Remove(pBar);
    return pixels;
  }

  // kIni with one image left out: the colours stay available and only the docked face is missing.
  RibbonPackage m_package{kIni, kFaceHorizontal};
};

TEST_F(RibbonWithoutFaceTest, ADockedBarIsPaintedAsTheGradientLookPaintsIt) {
  const std::vector<COLORREF> ribbon = FaceColumn(TKPaintTheme::Ribbon);
  // Two empty vectors would compare equal, so an empty bar must not count as a match.
  ASSERT_FALSE(ribbon.empty());
  EXPECT_EQ(std::count(ribbon.begin(), ribbon.end(), CellColour(kFaceHorizontal, 0)), 0);
  EXPECT_EQ(ribbon, FaceColumn(TKPaintTheme::Resource));
}

// A package without the chevron's picture: the chevron is the gradient
// look's.
class RibbonWithoutChevronTest : public cbtest::OwnerTest {
 protected:
  ~RibbonWithoutChevronTest() override { CTKPaintManager::ReleasePaintManager(); }
  // The chevron's inside (its corners show the bar) as painted in the look.
  std::vector<COLORREF> Chevron(TKPaintTheme theme) {
    CTKPaintManager::SetTheme(theme);
    // The chevron has to come from buttons that do not fit, in the same way for both looks.
    m_pCommandBars->GetCommandBarsOptions()->bShowExpandButtonAlways = FALSE;
    CTKToolBar* pBar = m_pCommandBars->Add(u"T", TKBarPosition::Top);
    for (int i = 0; i < 30; ++i) pBar->GetControls()->AddByType(TKControlType::Button, 800 + i)->SetCaption(u"Button");
    pBar->OnRecalcLayout();
    Layout();
    pBar->Invalidate();
    pv::test::PumpUntilIdle();
    std::vector<COLORREF> pixels;
    const CTKControl* pChevron = pBar->GetControls()->FindControl(static_cast<int>(TK_ID_TOOLBAR_EXPAND));
    // EXPECT, not ASSERT, because the fatal form returns without a value and cannot be used in a
    // function that returns one. The null test that follows then keeps the pointer from being
    // used.
    EXPECT_TRUE(pChevron && pChevron->IsVisible());
    if (pChevron) {
      CRect rc = pChevron->GetRect();
      // Drops the outermost pixel on all four sides, which takes the corners with it.
      rc.DeflateRect(1, 1);
      for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) pixels.push_back(pv::test::WindowPixel(pBar->GetSafeHwnd(), x, y));
    }
    m_pCommandBars->Remove(pBar);
    return pixels;
  }

  // Leaves out the chevron picture for bars along the top, the side this test docks to.
  RibbonPackage m_package{kIni, kExpandHorizontal};
};

TEST_F(RibbonWithoutChevronTest, TheChevronIsPaintedAsTheGradientLookPaintsIt) {
  const std::vector<COLORREF> ribbon = Chevron(TKPaintTheme::Ribbon);
  ASSERT_FALSE(ribbon.empty());
  // Not left blank: the glyph's dark ink is there.
  EXPECT_GT(std::count(ribbon.begin(), ribbon.end(), RGB(0, 0, 0)), 10);
  // Both looks paint from the same package, so a difference can only come from how they draw the
  // chevron.
  EXPECT_EQ(ribbon, Chevron(TKPaintTheme::Resource));
}

// ---- the status bar, painted ----

class RibbonStatusBarTest : public cbtest::StatusBarFixture {
 protected:
  // The status bar already exists when this body runs, so the change of look is followed by a
  // layout and a repaint.
  RibbonStatusBarTest() {
    CTKPaintManager::SetTheme(TKPaintTheme::Ribbon);
    Layout();
    m_pBar->Invalidate();
    pv::test::PumpUntilIdle();
  }
  // The frame is destroyed before the look is released, so no window is left that could ask for
  // it; the package goes last, with the members.
  ~RibbonStatusBarTest() override {
    pv::test::MouseMove(0, 0);
    DestroyFrame();
    CTKPaintManager::ReleasePaintManager();
  }
  // Client coordinates of the status bar.
  COLORREF At(int x, int y) const { return pv::test::WindowPixel(BarHwnd(), x, y); }
  void Repaint() {
    Layout();
    m_pBar->Invalidate();
    pv::test::PumpUntilIdle();
  }
  // Adds a pane of nCount switches, has the look measure them, then lays out and paints. The
  // ribbon look must be the current one, as the cast to its type is unchecked.
  CTKStatusBarSwitchPane* AddSwitches(int nCount) {
    // The measuring call after the loop passes no device context and an empty rectangle: it stores
    // a width in each switch and returns their sum, without painting.
    auto* pPane = static_cast<CTKStatusBarSwitchPane*>(m_pBar->AddPane(new CTKStatusBarSwitchPane(), 900));
    for (int i = 0; i < nCount; ++i) pPane->AddSwitch(901 + i, 0);
    // The look measures the switches.
    m_nMeasured = static_cast<CTKRibbonTheme*>(CTKPaintManager::GetCurrent())
                      ->DrawStatusBarSwitchPane(nullptr, CRect(), pPane);
    // The pane's place follows from the widths just measured, so the layout must come after the
    // measuring.
    m_pBar->RecalcLayout();
    Repaint();
    return pPane;
  }

  RibbonPackage m_package;
  // The sum that the last measuring returned; the test compares it with the single widths.
  int m_nMeasured = 0;
};

// The divider picture is 3 wide and ends 3 pixels before the pane. With the pane at 100, light
// runs to 93, the divider covers 94 to 96 and dark starts at 97.
TEST_F(RibbonStatusBarTest, TheFaceIsLightUpToThePanesAfterTheDividerAndDarkFromThere) {
  m_pBar->SetDividerIndex(0);
  Repaint();
  const CRect rcClient = BarClient();
  const int xPane = PaneRect(1).left;  // the first visible pane after the divider
  const int y = rcClient.top + 1;
  EXPECT_EQ(At(rcClient.left + 1, y), CellColour(kStatusLight, 0));
  EXPECT_EQ(At(xPane - 7, y), CellColour(kStatusLight, 0));
  EXPECT_EQ(At(xPane - 6, y), CellColour(kStatusDivider, 0));
  EXPECT_EQ(At(xPane - 4, y), CellColour(kStatusDivider, 0));
  EXPECT_EQ(At(xPane - 3, y), CellColour(kStatusDark, 0));
  // The dark part reaches the right edge; the gripper sits 4 pixels above
  // the bottom in the corner.
  EXPECT_EQ(At(rcClient.right - 1, y), CellColour(kStatusDark, 0));
  // The lowest line of the 8 x 8 gripper, which covers the lines from bottom - 12 to bottom - 5.
  // Two lines further down the gripper must be absent.
  EXPECT_EQ(At(rcClient.right - 4, rcClient.bottom - 5), CellColour(kStatusGripper, 0));
  EXPECT_NE(At(rcClient.right - 4, rcClient.bottom - 3), CellColour(kStatusGripper, 0));
}

TEST_F(RibbonStatusBarTest, PanesBeforeTheDividerGetASeparatorAtTheirRightEdge) {
  // Panes 1 to 3 have borders; the first is the borderless message pane.
  m_pBar->SetDividerIndex(2);
  Repaint();
  const int y = PaneRect(1).CenterPoint().y;
  struct Case {
    int nPane;
    bool bSeparator;
  };
  // With the divider at 2 only pane 1 of these three lies before it. The separator is 2 pixels
  // wide and straddles the edge, so both right - 1 and right are read.
  for (const Case& c : {Case{1, true}, Case{2, false}, Case{3, false}}) {
    SCOPED_TRACE(c.nPane);
    const CRect rc = PaneRect(c.nPane);
    EXPECT_EQ(At(rc.right - 1, y) == CellColour(kStatusSeparator, 0), c.bSeparator);
    EXPECT_EQ(At(rc.right, y) == CellColour(kStatusSeparator, 0), c.bSeparator);
  }
}

// Column 0 is the left end of a run, 1 a middle switch, 2 the right end and 3 a switch standing
// alone. Middles measure 18, the others 19, so four switches add up to 19 + 18 + 18 + 19 = 74.
TEST_F(RibbonStatusBarTest, SwitchesAreMeasuredAndCutFromTheirColumn) {
  struct Case {
    int nCount;
    std::vector<int> widths;
    std::vector<int> columns;
  };
  const Case cases[] = {
      {1, {19}, {3}},
      {2, {19, 19}, {0, 2}},
      {3, {19, 18, 19}, {0, 1, 2}},
      {4, {19, 18, 18, 19}, {0, 1, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nCount);
    // A new frame for each count; otherwise the panes added by the earlier cases would still be on
    // the bar.
    DestroyFrame();
    MakeFrame();
    CTKStatusBarSwitchPane* pPane = AddSwitches(c.nCount);
    int nSum = 0;
    for (int i = 0; i < c.nCount; ++i) {
      EXPECT_EQ(pPane->GetSwitch(i)->nWidth, c.widths[static_cast<size_t>(i)]);
      nSum += c.widths[static_cast<size_t>(i)];
      const CPoint pt = pPane->GetSwitchRect(i).CenterPoint();
      // Row 0 is the idle row. The centre lies inside the cell's fill whatever the size the
      // picture is stretched to.
      EXPECT_EQ(At(pt.x, pt.y), CellColour(kStatusSwitches, 0, c.columns[static_cast<size_t>(i)])) << i;
    }
    EXPECT_EQ(m_nMeasured, nSum);
  }
}

// State picks the row and position the column: the middle switch of three goes to row 1 in column
// 1, while its left neighbour stays in row 0, column 0.
TEST_F(RibbonStatusBarTest, AHotSwitchTakesTheHotRow) {
  CTKStatusBarSwitchPane* pPane = AddSwitches(3);
  const CRect rc = pPane->GetSwitchRect(1);
  CPoint pt = rc.CenterPoint();
  // Converts pt in place to screen coordinates for the mouse, so the client point for reading
  // pixels is taken afresh from rc below.
  m_pBar->ClientToScreen(&pt);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  const CPoint c = rc.CenterPoint();
  EXPECT_EQ(At(c.x, c.y), CellColour(kStatusSwitches, 1, 1));
  const CPoint cFirst = pPane->GetSwitchRect(0).CenterPoint();
  EXPECT_EQ(At(cFirst.x, cFirst.y), CellColour(kStatusSwitches, 0, 0));
}

// ---- a look with no images and no colours ----

// A package with an empty INI text and no images, installed as the
// process-wide image set while it lives.
class EmptyPackage {
 public:
  // Registered and installed although it holds no image, so that lookups meet this package and not
  // one that was installed earlier.
  EmptyPackage() {
    m_module.Add(u"TEXTFILE", u"EMPTYTEST_INI", Bytes());
    m_module.Register();
    m_scope.emplace(m_module.module, u"EMPTYTEST_INI");
  }
  EmptyPackage(const EmptyPackage&) = delete;
  EmptyPackage& operator=(const EmptyPackage&) = delete;

 private:
  imagetest::ResourceModule m_module{u"tkribbonempty"};
  std::optional<imagetest::ImagePackageScope> m_scope;  // ends before the module goes
};

// The status bar as each look paints it: the ribbon look must fall back to
// the gradient look's face, never leave the bar unpainted.
class RibbonWithoutPackageStatusBarTest : public cbtest::StatusBarFixture {
 protected:
  // The same order as in the fixture above: windows first, then the look, then the package with
  // the members.
  ~RibbonWithoutPackageStatusBarTest() override {
    DestroyFrame();
    CTKPaintManager::ReleasePaintManager();
  }
  // Reads one column of pixels, 2 in from the left, from top to bottom. It repaints the same bar
  // in the look given, so it can be called for one look after another.
  std::vector<COLORREF> FaceColumn(TKPaintTheme theme) {
    CTKPaintManager::SetTheme(theme);
    Layout();
    m_pBar->Invalidate();
    pv::test::PumpUntilIdle();
    const CRect rc = BarClient();
    std::vector<COLORREF> pixels;
    for (int y = rc.top; y < rc.bottom; ++y) pixels.push_back(pv::test::WindowPixel(BarHwnd(), rc.left + 2, y));
    return pixels;
  }

  EmptyPackage m_package;
};

TEST_F(RibbonWithoutPackageStatusBarTest, TheFaceIsTheGradientLooksAndNeverBlack) {
  const std::vector<COLORREF> ribbon = FaceColumn(TKPaintTheme::Ribbon);
  ASSERT_FALSE(ribbon.empty());
  // An unpainted bar would show up here as black pixels.
  EXPECT_EQ(std::count(ribbon.begin(), ribbon.end(), RGB(0, 0, 0)), 0);
  // The bars differ in height with their fonts: the colours are the same.
  const std::vector<COLORREF> office = FaceColumn(TKPaintTheme::Office2003);
  EXPECT_EQ(std::set<COLORREF>(ribbon.begin(), ribbon.end()), std::set<COLORREF>(office.begin(), office.end()));
}

// A menu's hot item in the ribbon look without images shows the gradient
// look's highlight.
class RibbonWithoutPackageMenuTest : public cbtest::OwnerTest {
 protected:
  // Closes a menu that a failed test left open, while the look that paints it still exists.
  ~RibbonWithoutPackageMenuTest() override {
    CloseMenu();
    pv::test::MouseMove(0, 0);
    CTKPaintManager::ReleasePaintManager();
  }
  // May be called twice: Paint closes its menu and the destructor calls this again, finding the
  // pointer null. The pump lets the closing finish before the next menu opens.
  void CloseMenu() {
    if (!m_pMenu) return;
    m_pMenu->SetTrackingMode(TKTrackingMode::Off);
    m_pMenu->InternalRelease();
    m_pMenu = nullptr;
    pv::test::PumpUntilIdle();
  }
  // The same item's pixels without and with the mouse over it, in the same order.
  struct Painted {
    std::vector<COLORREF> idle, hot;
  };
  // The colour most of the pixels have.
  static COLORREF MostFrequent(const std::vector<COLORREF>& pixels) {
    // There must be at least one pixel, as the result of max_element is dereferenced. On a tie the
    // lowest colour value wins, because the map is sorted by it and the first maximum is returned.
    std::map<COLORREF, int> counts;
    for (COLORREF clr : pixels) ++counts[clr];
    return std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
             return a.second < b.second;
           })->first;
  }
  static std::vector<COLORREF> Pixels(const CWnd* pWnd, const CRect& rc) {
    std::vector<COLORREF> pixels;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) pixels.push_back(pv::test::WindowPixel(pWnd->GetSafeHwnd(), x, y));
    return pixels;
  }
  // A menu's item before and under the mouse.
  Painted Paint(TKPaintTheme theme) {
    // The look is set before the menu is made, and the mouse is parked away from where the menu
    // opens, so the first reading is really idle.
    CTKPaintManager::SetTheme(theme);
    pv::test::MouseMove(0, 0);
    m_pMenu = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
    CTKControl* pOpen = m_pMenu->GetControls()->AddByType(TKControlType::Button, 700);
    pOpen->SetCaption(u"Open");
    pOpen->SetFlags(kTKControlFlagManualUpdate);
    EXPECT_TRUE(m_pMenu->PopupAt(200, 200));
    pv::test::PumpUntilIdle();
    Painted painted;
    const CRect rcOpen = pOpen->GetRect();
    // Read before the mouse moves; the second reading below takes the same rectangle after the
    // move has been handled.
    painted.idle = Pixels(m_pMenu, rcOpen);
    CPoint pt = rcOpen.CenterPoint();
    ::ClientToScreen(m_pMenu->GetSafeHwnd(), &pt);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    painted.hot = Pixels(m_pMenu, rcOpen);
    // Closed before returning, so that the next call does not overwrite m_pMenu while a menu is
    // still open.
    CloseMenu();
    return painted;
  }

  EmptyPackage m_package;
  CTKPopupBar* m_pMenu = nullptr;
};

TEST_F(RibbonWithoutPackageMenuTest, TheHotItemShowsTheGradientLooksHighlight) {
  const Painted ribbon = Paint(TKPaintTheme::Ribbon);
  const Painted office = Paint(TKPaintTheme::Office2003);
  ASSERT_FALSE(ribbon.hot.empty());
  // The highlight is taken from what the other look paints, so the test holds no colour of its
  // own. The checks after it make sure that neither look shows this colour on an idle item.
  const COLORREF clrHighlight = MostFrequent(office.hot);
  ASSERT_EQ(std::count(office.idle.begin(), office.idle.end(), clrHighlight), 0) << "the highlight is the hot one's";
  EXPECT_EQ(std::count(ribbon.idle.begin(), ribbon.idle.end(), clrHighlight), 0);
  EXPECT_GT(std::count(ribbon.hot.begin(), ribbon.hot.end(), clrHighlight) * 2,
            static_cast<std::ptrdiff_t>(ribbon.hot.size()));
}

// A tool bar's split button in the ribbon look without images lights up
// under the mouse, drawn as the gradient look draws it.
class RibbonWithoutPackageSplitButtonTest : public cbtest::OwnerTest {
 protected:
  // The empty package is already installed as a member, so the look finds no images from the
  // start.
  RibbonWithoutPackageSplitButtonTest() { CTKPaintManager::SetTheme(TKPaintTheme::Ribbon); }
  ~RibbonWithoutPackageSplitButtonTest() override {
    pv::test::MouseMove(0, 0);
    CTKPaintManager::ReleasePaintManager();
  }
  static std::vector<COLORREF> Pixels(const CWnd* pWnd, const CRect& rc) {
    std::vector<COLORREF> pixels;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) pixels.push_back(pv::test::WindowPixel(pWnd->GetSafeHwnd(), x, y));
    return pixels;
  }

  EmptyPackage m_package;
};

TEST_F(RibbonWithoutPackageSplitButtonTest, TheHotCommandPartLightsUp) {
  CTKToolBar* pBar = m_pCommandBars->Add(u"T", TKBarPosition::Top);
  CTKControl* pSplit = pBar->GetControls()->AddByType(TKControlType::SplitButtonPopup, 702);
  pSplit->SetCaption(u"Paste");
  // No handler stands behind the command: the button keeps its own state.
  pSplit->SetFlags(kTKControlFlagManualUpdate);
  pBar->OnRecalcLayout();
  Layout();
  pv::test::PumpUntilIdle();
  const CRect rc = pSplit->GetRect();
  // Leaves out the drop-down part; only the command part is expected to light up.
  const CRect rcCommand(rc.left, rc.top, rc.right - CTKPaintManager::GetCurrent()->m_nSplitButtonDropDownWidth,
                        rc.bottom);
  const std::vector<COLORREF> idle = Pixels(pBar, rcCommand);
  // Kept as a set, so a pixel counts as lit only if its colour occurred nowhere in the idle part;
  // a caption that merely shifts does not count.
  const std::set<COLORREF> idleColours(idle.begin(), idle.end());

  // The bar selects the button; moving on inside it picks the part.
  for (const int dx : {4, 5}) {
    // Two neighbouring points, 4 and 5 pixels in from the left, both inside the command part.
    CPoint pt(rcCommand.left + dx, rc.CenterPoint().y);
    pBar->ClientToScreen(&pt);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
  }
  const std::vector<COLORREF> hot = Pixels(pBar, rcCommand);
  // Most of the part takes colours the idle bar does not have there.
  const auto nLit = std::count_if(hot.begin(), hot.end(), [&](COLORREF clr) { return !idleColours.count(clr); });
  // Doubling the count avoids a division: of 800 pixels at least 401 must be lit.
  EXPECT_GT(nLit * 2, static_cast<std::ptrdiff_t>(hot.size()));
}

}  // namespace ribbontheme_test
