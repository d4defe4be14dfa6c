// The later Visual Studio docking looks (14, 9, 15): their captions by
// scheme and by pixels, and the nested tab colour set of looks 9 and 15 in
// the tab strip.
#include <algorithm>
#include <cstdlib>

#include "tests/toolkit/docking/docking_look_support.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/docking/dockingpanevisualstudio2005beta2theme.h"
#include "toolkit/docking/dockingpanevisualstudio2005theme.h"
#include "toolkit/docking/dockingpanevisualstudio2008theme.h"
#include "toolkit/docking/dockingpanevisualstudio2010theme.h"
#include "toolkit/common/osversioninfo.h"
#include "toolkit/tabmanager/tabappearance.h"
#include "toolkit/tabmanager/tabappearanceflat.h"

namespace docktest {
namespace vs2005_looks {

using namespace TKDockingPanePaintThemes;

// Keeps only the red, green and blue bytes, so the result compares directly with values built by
// RGB.
COLORREF Sys(int index) { return ::GetSysColor(index) & 0xFFFFFF; }

// Compares channel by channel, so with a tolerance of 3 all three channels may each be off by 3
// and still pass. The channel values are promoted to int before the subtraction, so a negative
// difference reaches abs intact.
bool Near(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// One expected row per colour scheme. The inactive caption has a single colour because both ends
// of its gradient are expected to be equal; the active one has a light and a dark end.
struct Beta2Scheme {
  int scheme;
  COLORREF inactive, activeLight, activeDark, frame, inactiveText;
};

// Built on each call rather than held as a constant, since several entries are system colours that
// have to be read while the test runs.
std::vector<Beta2Scheme> Beta2Schemes() {
  return {
      {0, Sys(COLOR_INACTIVECAPTION), Sys(COLOR_ACTIVECAPTION), Sys(COLOR_ACTIVECAPTION), Sys(COLOR_BTNSHADOW),
       Sys(COLOR_INACTIVECAPTIONTEXT)},
      {1, RGB(204, 199, 186), RGB(59, 128, 237), RGB(49, 106, 197), Sys(COLOR_BTNSHADOW), RGB(0, 0, 0)},
      {2, RGB(204, 199, 186), RGB(182, 195, 146), RGB(145, 160, 117), Sys(COLOR_BTNSHADOW), RGB(0, 0, 0)},
      {3, RGB(240, 240, 245), RGB(211, 212, 221), RGB(166, 165, 191), RGB(145, 155, 156), RGB(0, 0, 0)},
  };
}

// The parameter is a row index into Beta2Schemes, not a scheme number; the scheme is taken from
// the row.
class Beta2SchemeTest : public LookTest, public ::testing::WithParamInterface<size_t> {};

// The caption colours by scheme, and the caption drawn: the gradient
// framed left, top and right in the frame colour, the bottom row not.
TEST_P(Beta2SchemeTest, CaptionColoursAndFrame) {
  const Beta2Scheme s = Beta2Schemes()[GetParam()];
  GetColorManager()->SetCurrentTheme(TKColorSchemeFromNumber(s.scheme).value());
  StackTwoPanes(14);
  // The look is switched under panes that are already showing, so one stacked layout serves all
  // three numbers. The paint manager has to be fetched again after each switch, because a
  // different look is a different object.
  for (int theme : {14, 9, 15}) {
    SCOPED_TRACE(theme);
    m_pManager->SetTheme(TKDockingPaneThemeFromNumber(theme).value());
    pv::test::PumpUntilIdle();
    // Looks 9 and 15 pass this cast only as long as their classes derive from the Beta2 one, which
    // is why one set of expectations can cover all three.
    auto* pLook = dynamic_cast<CTKDockingPaneVisualStudio2005Beta2Theme*>(m_pManager->GetPaintManager());
    ASSERT_NE(pLook, nullptr);
    EXPECT_EQ(pLook->m_clrNormalCaption.clrLight.GetColor(), s.inactive);
    EXPECT_EQ(pLook->m_clrNormalCaption.clrDark.GetColor(), s.inactive);
    EXPECT_EQ(pLook->m_clrActiveCaption.clrLight.GetColor(), s.activeLight);
    EXPECT_EQ(pLook->m_clrActiveCaption.clrDark.GetColor(), s.activeDark);
    EXPECT_EQ(pLook->m_clrFrame, s.frame);
    EXPECT_EQ(pLook->m_clrNormalCaptionText.GetColor(), s.inactiveText);

    HWND hDate = ContainerWindow(4004);
    const CRect rc = Client(hDate);
    const int height = pLook->GetCaptionHeight();
    // Half the caption height keeps the side samples away from the corners, and half the width
    // does the same for the top sample.
    EXPECT_EQ(Pixel(hDate, 0, height / 2), s.frame);
    EXPECT_EQ(Pixel(hDate, rc.Width() / 2, 0), s.frame);
    EXPECT_EQ(Pixel(hDate, rc.right - 1, height / 2), s.frame);
    EXPECT_EQ(Pixel(hDate, rc.Width() / 2, height - 1), s.inactive);
    // Column 1 already shows the fill, so the frame at the left is exactly one pixel wide.
    EXPECT_EQ(Pixel(hDate, 1, height / 2), s.inactive);
  }
}

// The end of Range is excluded, giving rows 0 to 3. A row added to Beta2Schemes is not tested
// until this end grows with it.
INSTANTIATE_TEST_SUITE_P(Schemes, Beta2SchemeTest, ::testing::Range<size_t>(0, 4));

// Looks 9 and 15: flat property-page tabs with the selected one rounded,
// in the nested Visual Studio 2003 colour set (muted text under a scheme),
// their strip continuing the header gradient across the frame.
class NestedColourSetTest : public LookTest, public ::testing::WithParamInterface<int> {};

TEST_P(NestedColourSetTest, TabsInTheNestedColourSet) {
  GetColorManager()->SetCurrentTheme(TKColorScheme::LunaBlue);
  TabTwoPanes(GetParam());
  Shot("nested");
  CTKDockingPanePaintManager* pLook = m_pManager->GetPaintManager();
  CTKTabPaintManager* pTabs = pLook->GetTabPaintManager();
  auto* pSet = dynamic_cast<CTKDockingPaneVisualStudio2005Beta1Theme::CColorSetVisualStudio2003*>(pTabs->GetColorSet());
  ASSERT_NE(pSet, nullptr);
  // The tab strip and the panel use the same colour set class, and this flag tells the two uses
  // apart: set for the strip, clear for the panel.
  EXPECT_TRUE(pSet->m_bTabbedContainer);
  auto* pPanelSet = dynamic_cast<CTKDockingPaneVisualStudio2005Beta1Theme::CColorSetVisualStudio2003*>(
      pLook->GetPanelPaintManager()->GetColorSet());
  ASSERT_NE(pPanelSet, nullptr);
  EXPECT_FALSE(pPanelSet->m_bTabbedContainer);
  EXPECT_EQ(pSet->m_clrNormalText.GetColor(), RGB(113, 111, 100));
  EXPECT_EQ(pPanelSet->m_clrSelectedText.GetColor(), RGB(113, 111, 100));
  EXPECT_FALSE(pSet->m_bOffice2003ItemFill);
  EXPECT_TRUE(pTabs->GetAppearanceSet()->m_bRoundedSelected);
  EXPECT_FALSE(pTabs->GetAppearanceSet()->m_bBlendCorners);
  EXPECT_EQ(pTabs->m_clientFrame, TKTabClientFrame::SingleLine);
  EXPECT_EQ(pTabs->m_rcClientMargin.top, 1);
  EXPECT_TRUE(pLook->GetPanelPaintManager()->m_bRotateImageOnVerticalDraw);

  // The strip's far end shows the header gradient where it lies in the frame.
  HWND hWork = ContainerWindow(4000);
  const CRect rc = Client(hWork);
  // The gradient is laid out in frame coordinates while Pixel takes the pane container's own, so
  // the container's position in the frame is needed to convert between them.
  CRect rcWindow;
  ::GetWindowRect(hWork, &rcWindow);
  ::MapWindowPoints(nullptr, m_hwndFrame, reinterpret_cast<POINT*>(&rcWindow), 2);
  CRect rcFrame;
  ::GetClientRect(m_hwndFrame, &rcFrame);
  // The gradient spans at least half the full-screen width, so a narrow frame shows just its first
  // part. With a frame of 800 and a full-screen width of 1920 the extent is 960, and a point 240
  // from the frame's left lies at 0.25.
  const int extent = std::max<int>(rcFrame.Width(), ::GetSystemMetrics(SM_CXFULLSCREEN) / 2);
  const int x = rc.right - 3, y = rc.bottom - pLook->GetTabsHeight() / 2;
  const double f = static_cast<double>(rcWindow.left + x) / extent;
  const COLORREF expected = CTKDrawHelpers::BlendColors(RGB(244, 241, 231), RGB(229, 229, 215), f);
  EXPECT_TRUE(Near(Pixel(hWork, x, y), expected, 3)) << std::hex << Pixel(hWork, x, y) << " not " << expected;
  // The unselected tab's title (the right half of the strip) at its
  // darkest is the muted text colour, smoothed by the font.
  COLORREF darkest = RGB(255, 255, 255);
  // The channels add up as int, so white gives 765 without wrapping. Starting from white lets the
  // first darker pixel take over.
  auto sum = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); };
  // The margins of 4 columns and 2 rows keep the strip's edges out of the search, where a dark
  // line could be taken for text.
  for (int px = rc.Width() / 2; px < rc.right - 4; ++px)
    for (int py = rc.bottom - pLook->GetTabsHeight() + 2; py < rc.bottom - 2; ++py)
      if (sum(Pixel(hWork, px, py)) < sum(darkest)) darkest = Pixel(hWork, px, py);
  EXPECT_TRUE(Near(darkest, RGB(113, 111, 100), 16)) << std::hex << darkest;
}

INSTANTIATE_TEST_SUITE_P(Looks, NestedColourSetTest, ::testing::Values(9, 15));

TEST_F(LookTest, FactoryMakesTheLaterVisualStudioLooks) {
  // Binding the look to a reference first makes typeid report the object's dynamic type; applied
  // to the pointer it would give the declared type. The look is read anew on each call, so the
  // lambda stays valid across SetTheme.
  auto lookType = [this]() -> const std::type_info& {
    const auto& look = *m_pManager->GetPaintManager();
    return typeid(look);
  };
  m_pManager->SetTheme(TKDockingPaneTheme::VisualStudio2005Beta2);
  EXPECT_EQ(lookType(), typeid(CTKDockingPaneVisualStudio2005Beta2Theme));
  m_pManager->SetTheme(TKDockingPaneTheme::VisualStudio2005);
  EXPECT_EQ(lookType(), typeid(CTKDockingPaneVisualStudio2005Theme));
  m_pManager->SetTheme(TKDockingPaneTheme::VisualStudio2008);
  EXPECT_EQ(lookType(), typeid(CTKDockingPaneVisualStudio2008Theme));
  // The typeid check above wants the exact class; these casts check its bases, on which code
  // written for the earlier looks can rely.
  EXPECT_NE(dynamic_cast<CTKDockingPaneVisualStudio2005Theme*>(m_pManager->GetPaintManager()), nullptr);
  EXPECT_NE(dynamic_cast<CTKDockingPaneVisualStudio2005Beta1Theme*>(m_pManager->GetPaintManager()), nullptr);
  // No rebar visual style here: the Visual Studio 2005 tabs stay.
  const auto& tabLook = *m_pManager->GetPaintManager()->GetTabPaintManager()->GetAppearanceSet();
  EXPECT_EQ(typeid(tabLook), typeid(CTKTabAppearancePropertyPageFlat));
}

}  // namespace vs2005_looks
}  // namespace docktest

namespace docktest {
namespace vs2010_look {

using namespace TKDockingPanePaintThemes;
using vs2005_looks::Near;

// Holds the process-wide version record at a major version for one test.
class VersionOverride {
 public:
  // The old value is saved in the initialiser, before the body overwrites it.
  explicit VersionOverride(DWORD major) : m_saved(GetOSVersionInfo()->dwMajorVersion) {
    GetOSVersionInfo()->dwMajorVersion = major;
  }
  // Restoring in the destructor also covers a failed ASSERT, which returns from the test early.
  ~VersionOverride() { GetOSVersionInfo()->dwMajorVersion = m_saved; }
  // A copy would write the saved version back a second time, at the end of its own life.
  VersionOverride(const VersionOverride&) = delete;
  VersionOverride& operator=(const VersionOverride&) = delete;

 private:
  DWORD m_saved;
};

// The luna value is expected twice: from the version query and from the look's own flag.
struct Vs2010Case {
  DWORD major;
  BOOL luna;
  COLORREF inactiveLight, inactiveDark, active;
};

TEST_F(LookTest, VisualStudio2010MetricsBeforeAndSinceVista) {
  for (const Vs2010Case& c : {Vs2010Case{6, TRUE, RGB(77, 96, 130), RGB(61, 82, 119), RGB(255, 232, 166)},
                              Vs2010Case{5, FALSE, RGB(74, 97, 132), RGB(74, 97, 132), RGB(255, 243, 206)}}) {
    SCOPED_TRACE(c.major);
    // Must stand before SetTheme, so that the look is set up under the overridden version. It ends
    // with each pass, so the second pass starts from the real version again.
    VersionOverride version(c.major);
    ASSERT_EQ(GetOSVersionInfo()->IsWinVistaOrLater(), c.luna);
    // The second pass sets the same theme once more and expects other colours, so setting an
    // unchanged theme still has to work them out afresh.
    m_pManager->SetTheme(TKDockingPaneTheme::VisualStudio2010);
    auto* pLook = dynamic_cast<CTKDockingPaneVisualStudio2010Theme*>(m_pManager->GetPaintManager());
    ASSERT_NE(pLook, nullptr);
    EXPECT_EQ(pLook->m_bLunaColors, c.luna);
    EXPECT_EQ(pLook->m_clrNormalCaption.clrLight.GetColor(), c.inactiveLight);
    EXPECT_EQ(pLook->m_clrNormalCaption.clrDark.GetColor(), c.inactiveDark);
    EXPECT_EQ(pLook->m_clrActiveCaption.clrLight.GetColor(), c.active);
    EXPECT_EQ(pLook->m_clrActiveCaption.clrDark.GetColor(), c.active);
    // Taken from the tab colour set instead of a literal: the frame, the splitter and entry 51
    // have to agree with it, whatever its value.
    const COLORREF face = pLook->GetTabPaintManager()->GetColorSet()->m_clrAutoHideFace.clrDark;
    EXPECT_EQ(pLook->m_clrFrame, face);
    EXPECT_EQ(pLook->m_clrSplitterBackground.GetColor(), face);
    EXPECT_EQ(pLook->m_clrSplitterGradient.clrLight.GetColor(), face);
    EXPECT_EQ(pLook->GetColor(51), face);
    EXPECT_EQ(pLook->m_clrNormalCaptionText.GetColor(), RGB(255, 255, 255));
    EXPECT_EQ(pLook->m_clrActiveCaptionText.GetColor(), RGB(0, 0, 0));
    EXPECT_EQ(pLook->GetColor(31), RGB(255, 255, 247));
    EXPECT_EQ(pLook->GetColor(32), RGB(231, 195, 99));
    EXPECT_EQ(pLook->GetColor(33), RGB(255, 235, 165));
    EXPECT_EQ(pLook->GetColor(50), RGB(231, 195, 99));
    EXPECT_EQ(pLook->GetColor(47), RGB(0, 0, 0));
    EXPECT_EQ(pLook->GetCaptionButtonStyle(), TKCaptionButtonStyle::Office);
    EXPECT_FALSE(pLook->m_bSelectCurrentAutoHideTab);
  }
}

// The captions drawn: the active one's lighter upper half, the softened
// upper corners, the glyphs in the look's own colours and its long pin.
TEST_F(LookTest, VisualStudio2010CaptionsAndGlyphs) {
  VersionOverride version(6);
  StackTwoPanes(16);
  // Makes the first pane's caption the active one and leaves the second inactive, so both states
  // can be sampled side by side.
  FocusPane(4000);
  Shot("look16");
  auto* pLook = dynamic_cast<CTKDockingPaneVisualStudio2010Theme*>(m_pManager->GetPaintManager());
  ASSERT_NE(pLook, nullptr);
  HWND hWork = ContainerWindow(4000), hDate = ContainerWindow(4004);
  // Measured on one pane but used for both, which holds because the stacked panes are equally
  // wide.
  const CRect rc = Client(hDate);
  const int height = pLook->GetCaptionHeight();
  EXPECT_TRUE(Near(Pixel(hWork, rc.Width() / 2, 0), RGB(255, 252, 242), 2)) << std::hex << Pixel(hWork, rc.Width() / 2, 0);
  EXPECT_EQ(Pixel(hWork, rc.Width() / 2, height - 1), RGB(255, 232, 166));
  EXPECT_TRUE(Near(Pixel(hDate, rc.Width() / 2, 0), RGB(77, 96, 130), 2));
  // The corner pixel mostly the frame, its neighbour half way.
  const COLORREF frame = pLook->m_clrFrame;
  auto mix = [](COLORREF a, COLORREF b, int share) {
    // The share is out of 255 and the division truncates. A caption channel of 61 over a frame
    // channel of 41 with share 60 gives (3660 + 7995) / 255 = 45.
    auto ch = [&](int x, int y) { return static_cast<BYTE>((x * share + y * (255 - share)) / 255); };
    return RGB(ch(GetRValue(a), GetRValue(b)), ch(GetGValue(a), GetGValue(b)), ch(GetBValue(a), GetBValue(b)));
  };
  // The corners are mixed from the gradient's dark end, although the middle of this same row shows
  // the light end.
  EXPECT_EQ(Pixel(hDate, 0, 0), mix(RGB(61, 82, 119), frame, 60));
  EXPECT_EQ(Pixel(hDate, 1, 0), mix(RGB(61, 82, 119), frame, 120));
  EXPECT_EQ(Pixel(hDate, rc.right - 1, 0), mix(RGB(61, 82, 119), frame, 60));
  // Close at the end (15-pixel slots, 2 apart, 2 pixels off the end), the
  // pin before it with its needle reaching 6 below the centre.
  const int cy = (height + 1) / 2;
  // In a client area 200 wide the slot starts at 200 - 2 - 15 = 183, and its centre is 7 further
  // on, at 190.
  const int closeX = rc.right - 2 - 15 + 7;
  // One slot of 15 plus the gap of 2, so the pin's centre would be at 173 in that example.
  const int pinX = closeX - 17;
  for (HWND h : {hWork, hDate}) {
    const COLORREF glyph = h == hWork ? RGB(115, 97, 57) : RGB(206, 215, 222);
    EXPECT_EQ(Pixel(h, closeX, cy), glyph);
    EXPECT_EQ(Pixel(h, pinX, cy + 5), glyph);
    EXPECT_EQ(Pixel(h, pinX - 2, cy - 4), glyph);
    // The pin's head is hollow: its side at two columns left is drawn, while the middle column
    // above the centre shows the caption.
    EXPECT_NE(Pixel(h, pinX, cy - 3), glyph);
  }
}

}  // namespace vs2010_look
}  // namespace docktest
