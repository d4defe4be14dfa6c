// The Office docking looks by their colours and pixels: the Office 2003
// look (2) under each colour scheme, and the Office 2007 Word look (11),
// the program's, coloured by a theme package of our own, with and without
// its 2010 switch and with keys missing.
#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "platform/gdi/fontenum_testing.h"
#include "tests/toolkit/docking/docking_look_support.h"
#include "tests/toolkit/themes/lookcanvas_support.h"
#include "tests/toolkit/themes/resourcetheme_support.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/docking/dockingpaneoffice2003outlooktheme.h"
#include "toolkit/docking/dockingpaneoffice2003theme.h"
#include "toolkit/docking/dockingpaneoffice2007outlooktheme.h"
#include "toolkit/docking/dockingpaneoffice2007theme.h"
#include "toolkit/docking/dockingpaneoffice2007wordtheme.h"

namespace docktest {
namespace office_looks {

using namespace TKDockingPanePaintThemes;
using restheme_test::IniKey;
using restheme_test::Package;

COLORREF Sys(int index) { return ::GetSysColor(index) & 0xFFFFFF; }

bool Near(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Holds the one reference CreateTheme gives.
struct LookRef {
  explicit LookRef(CTKDockingPanePaintManager* p) : look(p) {}
  ~LookRef() { look->InternalRelease(); }
  LookRef(const LookRef&) = delete;
  LookRef& operator=(const LookRef&) = delete;
  CTKDockingPanePaintManager* operator->() const { return look; }
  template <typename T>
  T* As() const {
    return dynamic_cast<T*>(look);
  }
  CTKDockingPanePaintManager* look;
};

// ---- the factory ----

TEST(DockingOfficeLooks, FactoryMakesTheOfficeLooksOnTheirBases) {
  pvtest::ResetDesktop();
  {
    LookRef look2(CTKDockingPanePaintManager::CreateTheme(TKDockingPaneTheme::Office2003));
    EXPECT_EQ(typeid(*look2.look), typeid(CTKDockingPaneOffice2003Theme));
    EXPECT_NE(look2.As<CTKDockingPaneVisualStudio2003Theme>(), nullptr);
    EXPECT_EQ(TKDockingPaneThemeNumber(look2->GetTheme()), 2);
    LookRef look11(CTKDockingPanePaintManager::CreateTheme(TKDockingPaneTheme::Office2007Word));
    EXPECT_EQ(typeid(*look11.look), typeid(CTKDockingPaneOffice2007WordTheme));
    EXPECT_NE(look11.As<CTKDockingPaneOffice2003Theme>(), nullptr);
    EXPECT_EQ(TKDockingPaneThemeNumber(look11->GetTheme()), 11);
    LookRef look7(CTKDockingPanePaintManager::CreateTheme(TKDockingPaneTheme::Office2003Outlook));
    EXPECT_EQ(typeid(*look7.look), typeid(CTKDockingPaneOffice2003OutlookTheme));
    EXPECT_NE(look7.As<CTKDockingPaneOffice2003Theme>(), nullptr);
    LookRef look10(CTKDockingPanePaintManager::CreateTheme(TKDockingPaneTheme::Office2007));
    EXPECT_EQ(typeid(*look10.look), typeid(CTKDockingPaneOffice2007Theme));
    EXPECT_NE(look10.As<CTKDockingPaneOffice2003Theme>(), nullptr);
    LookRef look12(CTKDockingPanePaintManager::CreateTheme(TKDockingPaneTheme::Office2007Outlook));
    EXPECT_EQ(typeid(*look12.look), typeid(CTKDockingPaneOffice2007OutlookTheme));
    EXPECT_NE(look12.As<CTKDockingPaneOffice2007Theme>(), nullptr);
  }
  pvtest::ResetDesktop();
}

// ---- look 2 by scheme ----

struct Office2003Scheme {
  int scheme;  // the colour manager's scheme
  BOOL luna;   // scheme colours in use
  COLORREF inactiveLight, inactiveDark, splitterFace, entry38, entry30, entry32, activeLight;
};

std::vector<Office2003Scheme> Office2003Schemes() {
  const COLORREF face = Sys(COLOR_BTNFACE);
  return {
      // Classic: the system-derived colours, the active caption in entry 36.
      {0, FALSE, CTKColorManager::MixColors(face, Sys(COLOR_WINDOW), 205), face, face,
       GetColorManager()->GetColor(38), GetColorManager()->GetColor(30), GetColorManager()->GetColor(32),
       GetColorManager()->GetColor(36)},
      {1, TRUE, RGB(221, 236, 254), RGB(129, 169, 226), RGB(216, 231, 252), RGB(39, 65, 118), RGB(158, 190, 245),
       RGB(0, 0, 128), RGB(255, 213, 140)},
      {2, TRUE, RGB(244, 247, 222), RGB(183, 198, 145), RGB(226, 231, 191), RGB(81, 94, 51), RGB(217, 217, 167),
       RGB(63, 93, 56), RGB(255, 213, 140)},
      {3, TRUE, RGB(249, 249, 255), RGB(156, 155, 183), RGB(223, 223, 234), RGB(84, 84, 117), RGB(215, 215, 229),
       RGB(75, 75, 111), RGB(255, 213, 140)},
      // Aero takes the blue scheme's colours.
      {5, TRUE, RGB(221, 236, 254), RGB(129, 169, 226), RGB(216, 231, 252), RGB(39, 65, 118), RGB(158, 190, 245),
       RGB(0, 0, 128), RGB(255, 213, 140)},
  };
}

class Office2003SchemeTest : public LookTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(Office2003SchemeTest, RefreshMetricsTakesTheSchemeColours) {
  GetColorManager()->SetCurrentTheme(TKColorScheme::None);
  const Office2003Scheme s = Office2003Schemes()[GetParam()];
  GetColorManager()->SetCurrentTheme(TKColorSchemeFromNumber(s.scheme).value());
  LookRef look(CTKDockingPanePaintManager::CreateTheme(TKDockingPaneTheme::Office2003));
  EXPECT_EQ(look->m_bLunaColors, s.luna);
  EXPECT_EQ(look->m_clrNormalCaption.clrLight.GetColor(), s.inactiveLight);
  EXPECT_EQ(look->m_clrNormalCaption.clrDark.GetColor(), s.inactiveDark);
  EXPECT_EQ(look->m_clrSplitterBackground.GetColor(), s.splitterFace);
  EXPECT_EQ(look->GetColor(38), s.entry38);
  EXPECT_EQ(look->GetColor(30), s.entry30);
  EXPECT_EQ(look->GetColor(32), s.entry32);
  EXPECT_EQ(look->GetColor(50), s.entry32);
  EXPECT_EQ(look->GetColor(37), s.entry32);
  EXPECT_EQ(look->m_clrActiveCaption.clrLight.GetColor(), s.activeLight);
  EXPECT_EQ(look->m_clrNormalCaptionText.GetColor(), Sys(COLOR_BTNTEXT));
  if (s.luna) {
    EXPECT_EQ(look->GetColor(47), RGB(0, 0, 0));
    EXPECT_EQ(look->m_clrActiveCaption.clrDark.GetColor(), RGB(255, 166, 76));
    // The splitter's dark colour is the colour manager's entry, not the table's.
    EXPECT_EQ(look->m_clrSplitter.GetColor(), GetColorManager()->GetColor(38));
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, Office2003SchemeTest, ::testing::Range<size_t>(0, 5));

// The entries the look gives each scheme as the bars' Office 2003 look
// does: frames, the hot, pressed and checked fills, in one column a scheme.
TEST_F(LookTest, Office2003SchemesGiveTheEntriesTheBarsLookShares) {
  const int indexes[] = {38, 39, 40, 41, 43, 31, 32, 50, 37, 33, 36, 47};
  const struct {
    TKColorScheme scheme;
    COLORREF colors[12];
  } cases[] = {
      {TKColorScheme::LunaBlue,
       {RGB(39, 65, 118), RGB(106, 140, 203), RGB(109, 150, 208), RGB(246, 246, 246), RGB(0, 45, 150),
        RGB(255, 238, 194), RGB(0, 0, 128), RGB(0, 0, 128), RGB(0, 0, 128), RGB(254, 128, 62), RGB(255, 192, 111),
        RGB(0, 0, 0)}},
      {TKColorScheme::LunaOlive,
       {RGB(81, 94, 51), RGB(96, 128, 88), RGB(159, 174, 122), RGB(244, 244, 238), RGB(117, 141, 94),
        RGB(255, 238, 194), RGB(63, 93, 56), RGB(63, 93, 56), RGB(63, 93, 56), RGB(254, 128, 62), RGB(255, 192, 111),
        RGB(0, 0, 0)}},
      {TKColorScheme::LunaSilver,
       {RGB(84, 84, 117), RGB(110, 109, 143), RGB(168, 167, 190), RGB(253, 250, 255), RGB(124, 124, 148),
        RGB(255, 238, 194), RGB(75, 75, 111), RGB(75, 75, 111), RGB(75, 75, 111), RGB(254, 128, 62), RGB(255, 192, 111),
        RGB(0, 0, 0)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(TKColorSchemeNumber(c.scheme));
    GetColorManager()->SetCurrentTheme(c.scheme);
    LookRef look(CTKDockingPanePaintManager::CreateTheme(TKDockingPaneTheme::Office2003));
    for (int i = 0; i < 12; ++i) EXPECT_EQ(look->GetColor(indexes[i]), c.colors[i]) << "entry " << indexes[i];
  }
}

// Look 2's caption by its pixels: the splitter face above the caption and
// in its cut corners, the gradient from light at the left, the gripper
// dots at its start, the pane below caption height + 3.
TEST_F(LookTest, Office2003CaptionWithCutCornersAndGripperDots) {
  GetColorManager()->SetCurrentTheme(TKColorScheme::LunaBlue);
  StackTwoPanes(2);
  Shot("look2");
  CTKDockingPanePaintManager* pLook = m_pManager->GetPaintManager();
  HWND hDate = ContainerWindow(4004);
  const CRect rc = Client(hDate);
  const int height = pLook->GetCaptionHeight();
  EXPECT_EQ(FirstPaneRow(hDate, rc.Width() / 2, kDateFill), height + 3);
  const COLORREF face = RGB(216, 231, 252);
  EXPECT_EQ(Pixel(hDate, rc.Width() / 2, 0), face);  // the row above the caption
  EXPECT_EQ(Pixel(hDate, 0, 1), face);               // a cut corner
  EXPECT_EQ(Pixel(hDate, rc.right - 1, height + 2), face);
  // Light at the left end, dark at the right (factor 0.75: the middle
  // colour three quarters along).
  EXPECT_TRUE(Near(Pixel(hDate, 1, 1), RGB(221, 236, 254), 3)) << std::hex << Pixel(hDate, 1, 1);
  EXPECT_TRUE(Near(Pixel(hDate, rc.right - 2, 1), RGB(129, 169, 226), 6)) << std::hex << Pixel(hDate, rc.right - 2, 1);
  // A column of dots: dark at (3, y - 1), its light shadow at (5, y + 1).
  const COLORREF dark = RGB(39, 65, 118), light = Sys(COLOR_WINDOW);
  int dots = 0;
  for (int y = 1; y < height + 3; ++y)
    if (Pixel(hDate, 4, y) == dark && Pixel(hDate, 5, y + 1) == light) ++dots;
  EXPECT_GE(dots, 3);
  EXPECT_EQ(Pixel(hDate, 4, 3), dark);
  EXPECT_EQ(Pixel(hDate, 6, 3), Pixel(hDate, 6, 7));  // no dot in the next column
  // The title after the dots' 8 pixels and its own inset of 6.
  int firstText = -1;
  for (int x = 0; x < 80 && firstText < 0; ++x)
    for (int y = 1; y < height + 3 && firstText < 0; ++y)
      if (Pixel(hDate, x, y) == Sys(COLOR_BTNTEXT)) firstText = x;
  EXPECT_GE(firstText, 8 + 6);
  EXPECT_LE(firstText, 8 + 6 + 2);
}

// ---- look 11 and the theme package ----

constexpr COLORREF kSplitter = RGB(201, 202, 203);
constexpr COLORREF kNormalCaption = RGB(150, 160, 170);
constexpr COLORREF kActiveCaption = RGB(240, 200, 100);
constexpr COLORREF kPaneBackground = RGB(230, 231, 232);
constexpr COLORREF kCaptionText = RGB(10, 20, 90);
constexpr COLORREF kPaneBorder = RGB(30, 90, 180);
constexpr COLORREF kEdge = RGB(254, 253, 252);
constexpr COLORREF kSelected = RGB(255, 240, 200);

std::vector<IniKey> WordKeys(bool office2010) {
  return {
      {"DockingPane", "WordSplitter", kSplitter},
      {"DockingPane", "WordNormalCaption", kNormalCaption},
      {"DockingPane", "WordActiveCaption", kActiveCaption},
      {"DockingPane", "WordPaneBackground", kPaneBackground},
      {"DockingPane", "WordCaptionText", kCaptionText},
      {"DockingPane", "WordPaneBorder", kPaneBorder},
      // "1 0 0" reads as the number 1.
      {"DockingPane", "Office2010Style", office2010 ? RGB(1, 0, 0) : RGB(0, 0, 0)},
      {"Window", "EdgeHighLightColor", kEdge},
      {"Window", "HighlightSelected", kSelected},
      {"Window", "HighlightSelectedBorder", RGB(1, 2, 3)},
      {"Window", "HighlightPressed", RGB(4, 5, 6)},
      {"Window", "HighlightPressedBorder", RGB(7, 8, 9)},
  };
}

class WordLookTest : public LookTest {
 protected:
  void UsePackage(const std::vector<IniKey>& keys) {
    m_package.Ini(u"DOCKWORD_INI", keys);
    ASSERT_TRUE(GetResourceImages()->SetModule(m_package.Register(), u"DOCKWORD_INI", FALSE));
  }
  Package m_package;
};

struct WordMetrics {
  bool office2010;
  int splitterSize, splitterGap;
  COLORREF entry43;
};

TEST_F(WordLookTest, RefreshMetricsReadsThePackage) {
  for (const WordMetrics& m : {WordMetrics{false, 0, 2, kSplitter}, WordMetrics{true, 4, 0, kPaneBorder}}) {
    SCOPED_TRACE(m.office2010);
    Package package;
    package.Ini(u"DOCKWORD_INI", WordKeys(m.office2010));
    ASSERT_TRUE(GetResourceImages()->SetModule(package.Register(), u"DOCKWORD_INI", FALSE));
    LookRef look(CTKDockingPanePaintManager::CreateTheme(TKDockingPaneTheme::Office2007Word));
    auto* word = look.As<CTKDockingPaneOffice2007WordTheme>();
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->m_bOffice2010Style, m.office2010);
    EXPECT_EQ(look->m_nSplitterSize, m.splitterSize);
    EXPECT_EQ(look->m_nCaptionSplitterGap, m.splitterGap);
    EXPECT_EQ(look->GetSplitterGap(), m.splitterSize + m.splitterGap);
    struct Entry {
      int index;
      COLORREF clr;
    };
    for (const Entry& e : {Entry{54, kSplitter}, Entry{51, kPaneBackground}, Entry{38, kPaneBorder},
                           Entry{43, m.entry43}, Entry{20, kEdge}, Entry{35, kSelected}, Entry{36, RGB(1, 2, 3)},
                           Entry{37, RGB(4, 5, 6)}, Entry{53, RGB(7, 8, 9)}, Entry{45, RGB(0, 0, 0)},
                           Entry{47, RGB(0, 0, 0)}})
      EXPECT_EQ(look->GetColor(e.index), e.clr) << e.index;
    EXPECT_EQ(look->m_clrSplitterBackground.GetColor(), kSplitter);
    EXPECT_EQ(look->m_clrSplitterGradient.clrLight.GetColor(), kSplitter);
    EXPECT_EQ(look->m_clrSplitterGradient.clrDark.GetColor(), kSplitter);
    EXPECT_EQ(look->m_clrNormalCaption.clrLight.GetColor(), kNormalCaption);
    EXPECT_EQ(look->m_clrNormalCaption.clrDark.GetColor(), kNormalCaption);
    EXPECT_EQ(look->m_clrActiveCaption.clrDark.GetColor(), kActiveCaption);
    EXPECT_EQ(look->m_clrNormalCaptionText.GetColor(), kCaptionText);
    EXPECT_EQ(look->m_clrActiveCaptionText.GetColor(), kCaptionText);
    EXPECT_EQ(look->m_clrSplitter.GetColor(), kCaptionText);
    EXPECT_FALSE(look->m_bLunaColors);
    EXPECT_EQ(look->GetTabPaintManager()->GetAppearance(), TKTabAppearance::PropertyPageAccess2007);
  }
}

// A package without the look's keys keeps the Office 2003 look's values
// (never "no colour"), and without the 2010 switch the thin bars.
TEST_F(WordLookTest, MissingKeysKeepTheBuiltInColours) {
  GetColorManager()->SetCurrentTheme(TKColorScheme::LunaBlue);
  UsePackage({{"Global", "Unrelated", RGB(1, 1, 1)}});
  LookRef word(CTKDockingPanePaintManager::CreateTheme(TKDockingPaneTheme::Office2007Word));
  LookRef office(CTKDockingPanePaintManager::CreateTheme(TKDockingPaneTheme::Office2003));
  for (int index : {54, 51, 38, 43, 20, 35, 36, 37, 53}) {
    EXPECT_NE(word->GetColor(index), CTKPaintManagerColor::kNone) << index;
    EXPECT_EQ(word->GetColor(index), office->GetColor(index)) << index;
  }
  EXPECT_EQ(word->m_clrSplitterBackground.GetColor(), office->m_clrSplitterBackground.GetColor());
  EXPECT_EQ(word->m_clrNormalCaption.clrLight.GetColor(), office->m_clrNormalCaption.clrLight.GetColor());
  EXPECT_EQ(word->m_clrActiveCaption.clrLight.GetColor(), office->m_clrActiveCaption.clrLight.GetColor());
  EXPECT_EQ(word->m_clrNormalCaptionText.GetColor(), office->m_clrNormalCaptionText.GetColor());
  EXPECT_EQ(word->m_nSplitterSize, 0);
  EXPECT_EQ(word->m_nCaptionSplitterGap, 2);

  // Drawn in those colours: the margin, the frame and the caption's fill.
  StackTwoPanes(11);
  HWND hWork = ContainerWindow(4000);
  const CRect rc = Client(hWork);
  for (int y = 3; y < 3 + word->GetCaptionHeight() + 3; ++y) {
    EXPECT_EQ(Pixel(hWork, 0, y), office->GetColor(54)) << y;
    EXPECT_EQ(Pixel(hWork, 2, y), office->GetColor(38)) << y;
    EXPECT_EQ(Pixel(hWork, rc.right - 3, y), office->GetColor(38)) << y;
  }
  EXPECT_EQ(Pixel(hWork, 3, 4), office->m_clrNormalCaption.clrLight.GetColor());
}

// The program's panes in look 11, 2007 style: each container has a margin
// in the splitter colour and a frame in the border colour with its corners
// cut, 3 pixels in; inside it the caption in the package's caption
// colours (active with the focus inside), the title in its text colour;
// between two containers no bar of its own but the two margins and the gap.
TEST_F(WordLookTest, PanesFramedAndCaptionedInThePackageColours) {
  UsePackage(WordKeys(false));
  StackTwoPanes(11);
  FocusPane(4000);
  Shot("look11");
  CTKDockingPanePaintManager* pLook = m_pManager->GetPaintManager();
  HWND hWork = ContainerWindow(4000), hDate = ContainerWindow(4004);
  const CRect rc = Client(hWork);
  const int height = pLook->GetCaptionHeight();
  const int w = rc.Width();
  // Margin, frame, caption, pane.
  EXPECT_EQ(Pixel(hWork, w / 2, 0), kSplitter);
  EXPECT_EQ(Pixel(hWork, w / 2, 1), kSplitter);
  EXPECT_EQ(Pixel(hWork, w / 2, 2), kPaneBorder);
  EXPECT_EQ(Pixel(hWork, 2, 2), kSplitter);  // the frame's cut corner
  EXPECT_EQ(Pixel(hWork, 2, 10), kPaneBorder);
  EXPECT_EQ(Pixel(hWork, w - 3, 10), kPaneBorder);
  EXPECT_EQ(Pixel(hWork, w - 2, 10), kSplitter);
  EXPECT_EQ(Pixel(hWork, 3, 4), kActiveCaption);
  EXPECT_EQ(Pixel(hDate, 3, 4), kNormalCaption);
  EXPECT_EQ(FirstPaneRow(hWork, w / 2, kWorkFill), 3 + height + 3);
  EXPECT_EQ(Pixel(hWork, w / 2, rc.bottom - 3), kPaneBorder);
  EXPECT_EQ(Pixel(hWork, w / 2, rc.bottom - 1), kSplitter);
  EXPECT_EQ(Pixel(hWork, w - 1, 10), kSplitter);
  // The title in the caption text colour, 2 pixels after the frame.
  int firstText = -1;
  for (int x = 3; x < 80 && firstText < 0; ++x)
    for (int y = 3; y < 3 + height + 3 && firstText < 0; ++y)
      if (Pixel(hDate, x, y) == kCaptionText) firstText = x;
  EXPECT_GE(firstText, 3 + 2);
  EXPECT_LE(firstText, 3 + 2 + 3);
  // The close glyph in the text colour at the caption's right end (16-pixel slots).
  const CPoint close(w - 3 - 8, 3 + (height + 3) / 2);
  EXPECT_EQ(Pixel(hDate, close.x, close.y), kCaptionText);
  // No bar between the containers, only the gap of 2.
  CRect rcWork, rcDate;
  ::GetWindowRect(hWork, &rcWork);
  ::GetWindowRect(hDate, &rcDate);
  EXPECT_EQ(rcDate.top - rcWork.bottom, 2);
}

// The 2010 style: the pane background and a frame at the container's edge,
// real bars 4 pixels thick in the splitter colour between containers.
TEST_F(WordLookTest, Office2010StyleHasRealBars) {
  UsePackage(WordKeys(true));
  StackTwoPanes(11);
  Shot("look11_2010");
  HWND hWork = ContainerWindow(4000), hDate = ContainerWindow(4004);
  const CRect rc = Client(hWork);
  EXPECT_EQ(Pixel(hWork, rc.Width() / 2, 0), kPaneBorder);
  EXPECT_EQ(Pixel(hWork, rc.Width() / 2, 1), kPaneBackground);
  EXPECT_EQ(Pixel(hWork, 0, 10), kPaneBorder);
  EXPECT_EQ(Pixel(hWork, 1, 10), kPaneBackground);
  CRect rcWork, rcDate;
  ::GetWindowRect(hWork, &rcWork);
  ::GetWindowRect(hDate, &rcDate);
  EXPECT_EQ(rcDate.top - rcWork.bottom, 4);
  const std::vector<HWND> bars = SplitterBars();
  ASSERT_FALSE(bars.empty());
  for (HWND hBar : bars) {
    const CRect rcBar = Client(hBar);
    EXPECT_EQ(std::min<int>(rcBar.Width(), rcBar.Height()), 4);
    EXPECT_EQ(Pixel(hBar, 0, 0), kSplitter);
    EXPECT_EQ(Pixel(hBar, rcBar.right - 1, rcBar.bottom - 1), kSplitter);
  }
}

// ---- looks 10, 12 and 7 ----

// Look 10 without a package: its own blue colours.
TEST_F(WordLookTest, Office2007WithoutAPackage) {
  GetResourceImages()->SetModule(::GetModuleHandleW(nullptr), nullptr, FALSE);
  ASSERT_FALSE(GetResourceImages()->IsLoaded());
  LookRef look(CTKDockingPanePaintManager::CreateTheme(TKDockingPaneTheme::Office2007));
  EXPECT_EQ(look->GetColor(54), RGB(101, 147, 207));
  EXPECT_EQ(look->GetColor(51), RGB(191, 219, 255));
  EXPECT_EQ(look->GetColor(20), RGB(255, 255, 255));
  EXPECT_EQ(look->GetColor(38), RGB(39, 65, 118));  // the Office 2003 blue entries
  EXPECT_EQ(look->GetColor(30), RGB(158, 190, 245));
  EXPECT_EQ(look->m_clrNormalCaption.clrLight.GetColor(), RGB(227, 239, 255));
  EXPECT_EQ(look->m_clrNormalCaption.clrDark.GetColor(), RGB(175, 210, 255));
  EXPECT_EQ(look->m_clrNormalCaption.fGradientFactor, 0.25f);
  EXPECT_EQ(look->m_clrActiveCaption.clrLight.GetColor(), RGB(255, 231, 162));
  EXPECT_EQ(look->m_clrActiveCaption.clrDark.GetColor(), RGB(255, 166, 76));
  EXPECT_EQ(look->m_clrSplitterBackground.GetColor(), RGB(216, 231, 252));
  EXPECT_EQ(look->m_clrSplitterGradient.clrLight.GetColor(), RGB(190, 218, 254));
  EXPECT_EQ(look->m_clrSplitterGradient.clrDark.GetColor(), RGB(100, 143, 203));
  EXPECT_EQ(look->m_clrNormalCaptionText.GetColor(), RGB(8, 55, 114));
  EXPECT_EQ(look->m_clrActiveCaptionText.GetColor(), RGB(8, 55, 114));
  EXPECT_TRUE(look->m_bLunaColors);
  EXPECT_EQ(look->m_nSplitterStyle, tksplitter::kVerticalGradient);
}

// Look 10 with a package: its keys, and the built-in value for each key
// it lacks (here the active caption's dark end, the toolbar's gripper and
// the splitter's face).
TEST_F(WordLookTest, Office2007FromThePackageKeepsBuiltInValuesForMissingKeys) {
  UsePackage({
      {"Window", "WindowFrame", RGB(11, 12, 13)},
      {"Window", "ButtonFace", RGB(21, 22, 23)},
      {"Window", "EdgeHighLightColor", RGB(31, 32, 33)},
      {"Toolbar", "MenuPopupBorder", RGB(41, 42, 43)},
      {"DockingPane", "SplitterLight", RGB(51, 52, 53)},
      {"DockingPane", "SplitterDark", RGB(61, 62, 63)},
      {"DockingPane", "NormalCaptionLight", RGB(71, 72, 73)},
      {"DockingPane", "NormalCaptionDark", RGB(81, 82, 83)},
      {"DockingPane", "NormalCaptionText", RGB(91, 92, 93)},
      {"DockingPane", "ActiveCaptionLight", RGB(101, 102, 103)},
      {"DockingPane", "ActiveCaptionText", RGB(111, 112, 113)},
  });
  LookRef look(CTKDockingPanePaintManager::CreateTheme(TKDockingPaneTheme::Office2007));
  EXPECT_EQ(look->GetColor(54), RGB(11, 12, 13));
  EXPECT_EQ(look->GetColor(51), RGB(21, 22, 23));
  EXPECT_EQ(look->GetColor(20), RGB(31, 32, 33));
  EXPECT_EQ(look->GetColor(43), RGB(41, 42, 43));
  EXPECT_EQ(look->GetColor(38), RGB(39, 65, 118));  // missing: the built-in entry
  EXPECT_EQ(look->m_clrSplitter.GetColor(), RGB(11, 12, 13));
  EXPECT_EQ(look->m_clrSplitterBackground.GetColor(), RGB(216, 231, 252));  // missing
  EXPECT_EQ(look->m_clrSplitterGradient.clrLight.GetColor(), RGB(51, 52, 53));
  EXPECT_EQ(look->m_clrSplitterGradient.clrDark.GetColor(), RGB(61, 62, 63));
  EXPECT_EQ(look->m_clrNormalCaption.clrLight.GetColor(), RGB(71, 72, 73));
  EXPECT_EQ(look->m_clrNormalCaption.clrDark.GetColor(), RGB(81, 82, 83));
  EXPECT_EQ(look->m_clrNormalCaptionText.GetColor(), RGB(91, 92, 93));
  EXPECT_EQ(look->m_clrActiveCaption.clrLight.GetColor(), RGB(101, 102, 103));
  EXPECT_EQ(look->m_clrActiveCaption.clrDark.GetColor(), RGB(255, 166, 76));  // missing
  EXPECT_EQ(look->m_clrActiveCaptionText.GetColor(), RGB(111, 112, 113));
}

// Look 10 drawn: the caption's gradient from its top down, the pane below
// it, the bar continuing a gradient down the frame.
TEST_F(WordLookTest, Office2007CaptionAndBarByPixels) {
  UsePackage({
      {"DockingPane", "NormalCaptionLight", RGB(200, 220, 240)},
      {"DockingPane", "NormalCaptionDark", RGB(100, 120, 140)},
      {"DockingPane", "SplitterLight", RGB(250, 250, 250)},
      {"DockingPane", "SplitterDark", RGB(50, 50, 50)},
  });
  StackTwoPanes(10);
  Shot("look10");
  HWND hDate = ContainerWindow(4004);
  const CRect rc = Client(hDate);
  const int height = m_pManager->GetPaintManager()->GetCaptionHeight();
  EXPECT_EQ(FirstPaneRow(hDate, rc.Width() / 2, kDateFill), height + 3);
  EXPECT_TRUE(Near(Pixel(hDate, 1, 0), RGB(200, 220, 240), 4)) << std::hex << Pixel(hDate, 1, 0);
  EXPECT_TRUE(Near(Pixel(hDate, 1, height + 2), RGB(100, 120, 140), 8)) << std::hex << Pixel(hDate, 1, height + 2);
  // Along the caption the colour stays.
  EXPECT_EQ(Pixel(hDate, 1, 3), Pixel(hDate, rc.Width() / 2, 3));
  // The horizontal bar between the two: light above, darker below, in the
  // colours of its place down the frame.
  CRect rcFrame;
  ::GetClientRect(m_hwndFrame, &rcFrame);
  for (HWND hBar : SplitterBars()) {
    CRect rcBar;
    ::GetWindowRect(hBar, &rcBar);
    ::MapWindowPoints(nullptr, m_hwndFrame, reinterpret_cast<POINT*>(&rcBar), 2);
    const double f = static_cast<double>(rcBar.top) / rcFrame.Height();
    const COLORREF expected = CTKDrawHelpers::BlendColors(RGB(50, 50, 50), RGB(250, 250, 250), f);
    EXPECT_TRUE(Near(Pixel(hBar, 0, 0), expected, 3)) << std::hex << Pixel(hBar, 0, 0) << " not " << expected;
  }
}

// A gradient bar of a collapsed parent (no height to lay the gradient
// down) is filled with the gradient's first colour; a parent with a height
// gives the bar the colours of its place.
TEST_F(WordLookTest, VerticalGradientBarOfACollapsedParent) {
  GetResourceImages()->SetModule(::GetModuleHandleW(nullptr), nullptr, FALSE);
  LookRef look(CTKDockingPanePaintManager::CreateTheme(TKDockingPaneTheme::Office2007));
  const COLORREF light = look->m_clrSplitterGradient.clrLight, dark = look->m_clrSplitterGradient.clrDark;
  struct Case {
    CRect parent;  // in the bar's coordinates
    COLORREF top;  // the bar's first row
  };
  for (const Case& c : {Case{CRect(0, 0, 200, 0), light}, Case{CRect(0, -10, 200, -10), light},
                        Case{CRect(0, -100, 200, 100), CTKDrawHelpers::BlendColors(dark, light, 0.5)}}) {
    SCOPED_TRACE(c.parent.Height());
    themetest::Canvas canvas(100, 4, RGB(1, 2, 3));
    look->DrawSplitterBar(&canvas.dc, CRect(0, 0, 100, 4), TRUE, c.parent);
    EXPECT_TRUE(Near(canvas.At(50, 0), c.top, 2)) << std::hex << canvas.At(50, 0);
    EXPECT_NE(canvas.At(99, 3), RGB(1, 2, 3));
  }
}

// Looks 7 and 12 take a large bold caption font of their own: look 12
// "Segoe UI" where it is installed and "Arial" where not (asking for the
// face it uses, not for another one), look 7 "Arial".
TEST_F(WordLookTest, OutlookLooksTakeTheirCaptionFonts) {
  struct Case {
    int theme;
    bool segoeInstalled;
    const char16_t* face;
  };
  for (const Case& c : {Case{12, false, u"Arial"}, Case{12, true, u"Segoe UI"}, Case{7, false, u"Arial"}}) {
    SCOPED_TRACE(c.theme);
    if (c.segoeInstalled) {
      pv::gdi::EnumeratedFontForTests segoe;
      segoe.face = u"Segoe UI";
      pv::gdi::SetExtraEnumeratedFontsForTests({segoe});
    }
    // Tahoma is there either way: a test asking for it would pick Segoe UI.
    ASSERT_TRUE(CTKDrawHelpers::FontExists(u"Tahoma"));
    ASSERT_EQ(CTKDrawHelpers::FontExists(u"Segoe UI") != FALSE, c.segoeInstalled);
    LookRef look(CTKDockingPanePaintManager::CreateTheme(TKDockingPaneThemeFromNumber(c.theme).value()));
    pv::gdi::SetExtraEnumeratedFontsForTests({});
    LOGFONT lf{};
    look->GetCaptionFont()->GetLogFont(&lf);
    EXPECT_EQ(std::u16string(lf.lfFaceName), c.face);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfHeight, 20);
    EXPECT_FALSE(look->m_bUseStandardFont);
  }
}

// Look 7: no move cursor at the caption's start (look 2 has one), and
// under a scheme the inactive caption in the colour manager's second
// gradient with white text.
TEST_F(WordLookTest, Office2003OutlookGripperAndInactiveCaption) {
  GetColorManager()->SetCurrentTheme(TKColorScheme::LunaBlue);
  StackTwoPanes(7);
  CTKDockingPaneTabbedContainer* pContainer = ContainerOf(4000);
  ASSERT_NE(pContainer, nullptr);
  CTKDockingPanePaintManager* pLook = m_pManager->GetPaintManager();
  EXPECT_TRUE(pLook->GetCaptionGripperRect(pContainer).IsRectEmpty());
  EXPECT_TRUE(pLook->m_bLunaColors);
  const CTKPaintManagerColorGradient& second = GetColorManager()->GetGradientColor(1);
  EXPECT_EQ(pLook->m_clrNormalCaption.clrLight.GetColor(), second.clrLight.GetColor());
  EXPECT_EQ(pLook->m_clrNormalCaption.clrDark.GetColor(), second.clrDark.GetColor());
  EXPECT_EQ(pLook->m_clrNormalCaptionText.GetColor(), RGB(255, 255, 255));
  m_pManager->SetTheme(TKDockingPaneTheme::Office2003);
  EXPECT_EQ(m_pManager->GetPaintManager()->GetCaptionGripperRect(pContainer),
            CRect(0, 0, 10, m_pManager->GetPaintManager()->GetCaptionHeight()));
  // Classic: the inactive caption from a light shadow to the shadow.
  GetColorManager()->SetCurrentTheme(TKColorScheme::None);
  m_pManager->SetTheme(TKDockingPaneTheme::Office2003Outlook);
  const COLORREF shadow = Sys(COLOR_BTNSHADOW);
  EXPECT_EQ(m_pManager->GetPaintManager()->m_clrNormalCaption.clrDark.GetColor(), shadow);
  EXPECT_EQ(m_pManager->GetPaintManager()->m_clrNormalCaption.clrLight.GetColor(),
            CTKColorManager::MixColors(shadow, Sys(COLOR_WINDOW), 205));
}

// Look 12's caption: outlined in the frame colour on top, left and right,
// a highlight one pixel inside along the top and left.
TEST_F(WordLookTest, Office2007OutlookCaptionOutline) {
  UsePackage({{"Window", "WindowFrame", RGB(10, 60, 160)}, {"Window", "EdgeHighLightColor", RGB(250, 250, 200)}});
  StackTwoPanes(12);
  Shot("look12");
  HWND hDate = ContainerWindow(4004);
  const CRect rc = Client(hDate);
  const int w = rc.Width();
  EXPECT_EQ(Pixel(hDate, w / 2, 0), RGB(10, 60, 160));
  EXPECT_EQ(Pixel(hDate, 0, 5), RGB(10, 60, 160));
  EXPECT_EQ(Pixel(hDate, w - 1, 5), RGB(10, 60, 160));
  EXPECT_EQ(Pixel(hDate, w / 2, 1), RGB(250, 250, 200));
  EXPECT_EQ(Pixel(hDate, 1, 5), RGB(250, 250, 200));
  EXPECT_NE(Pixel(hDate, w - 2, 5), RGB(250, 250, 200));
}

}  // namespace office_looks
}  // namespace docktest
