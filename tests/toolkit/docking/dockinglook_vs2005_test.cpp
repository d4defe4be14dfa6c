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
#include "toolkit/tabmanager/tabappearance.h"
#include "toolkit/tabmanager/tabappearanceflat.h"

namespace docktest {
namespace vs2005_looks {

using namespace TKDockingPanePaintThemes;

COLORREF Sys(int index) { return ::GetSysColor(index) & 0xFFFFFF; }

bool Near(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

struct Beta2Scheme {
  int scheme;
  COLORREF inactive, activeLight, activeDark, frame, inactiveText;
};

std::vector<Beta2Scheme> Beta2Schemes() {
  return {
      {0, Sys(COLOR_INACTIVECAPTION), Sys(COLOR_ACTIVECAPTION), Sys(COLOR_ACTIVECAPTION), Sys(COLOR_BTNSHADOW),
       Sys(COLOR_INACTIVECAPTIONTEXT)},
      {1, RGB(204, 199, 186), RGB(59, 128, 237), RGB(49, 106, 197), Sys(COLOR_BTNSHADOW), RGB(0, 0, 0)},
      {2, RGB(204, 199, 186), RGB(182, 195, 146), RGB(145, 160, 117), Sys(COLOR_BTNSHADOW), RGB(0, 0, 0)},
      {3, RGB(240, 240, 245), RGB(211, 212, 221), RGB(166, 165, 191), RGB(145, 155, 156), RGB(0, 0, 0)},
  };
}

class Beta2SchemeTest : public LookTest, public ::testing::WithParamInterface<size_t> {};

// The caption colours by scheme, and the caption drawn: the gradient
// framed left, top and right in the frame colour, the bottom row not.
TEST_P(Beta2SchemeTest, CaptionColoursAndFrame) {
  const Beta2Scheme s = Beta2Schemes()[GetParam()];
  GetColorManager()->SetCurrentTheme(s.scheme);
  StackTwoPanes(14);
  for (int theme : {14, 9, 15}) {
    SCOPED_TRACE(theme);
    m_pManager->SetTheme(theme);
    pv::test::PumpUntilIdle();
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
    EXPECT_EQ(Pixel(hDate, 0, height / 2), s.frame);
    EXPECT_EQ(Pixel(hDate, rc.Width() / 2, 0), s.frame);
    EXPECT_EQ(Pixel(hDate, rc.right - 1, height / 2), s.frame);
    EXPECT_EQ(Pixel(hDate, rc.Width() / 2, height - 1), s.inactive);
    EXPECT_EQ(Pixel(hDate, 1, height / 2), s.inactive);
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, Beta2SchemeTest, ::testing::Range<size_t>(0, 4));

// Looks 9 and 15: flat property-page tabs with the selected one rounded,
// in the nested Visual Studio 2003 colour set (muted text under a scheme),
// their strip continuing the header gradient across the frame.
class NestedColourSetTest : public LookTest, public ::testing::WithParamInterface<int> {};

TEST_P(NestedColourSetTest, TabsInTheNestedColourSet) {
  GetColorManager()->SetCurrentTheme(1);
  TabTwoPanes(GetParam());
  Shot("nested");
  CTKDockingPanePaintManager* pLook = m_pManager->GetPaintManager();
  CTKTabPaintManager* pTabs = pLook->GetTabPaintManager();
  auto* pSet = dynamic_cast<CTKDockingPaneVisualStudio2005Beta1Theme::CColorSetVisualStudio2003*>(pTabs->GetColorSet());
  ASSERT_NE(pSet, nullptr);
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
  CRect rcWindow;
  ::GetWindowRect(hWork, &rcWindow);
  ::MapWindowPoints(nullptr, m_hwndFrame, reinterpret_cast<POINT*>(&rcWindow), 2);
  CRect rcFrame;
  ::GetClientRect(m_hwndFrame, &rcFrame);
  const int extent = std::max<int>(rcFrame.Width(), ::GetSystemMetrics(SM_CXFULLSCREEN) / 2);
  const int x = rc.right - 3, y = rc.bottom - pLook->GetTabsHeight() / 2;
  const double f = static_cast<double>(rcWindow.left + x) / extent;
  const COLORREF expected = CTKDrawHelpers::BlendColors(RGB(244, 241, 231), RGB(229, 229, 215), f);
  EXPECT_TRUE(Near(Pixel(hWork, x, y), expected, 3)) << std::hex << Pixel(hWork, x, y) << " not " << expected;
  // The unselected tab's title (the right half of the strip) at its
  // darkest is the muted text colour, smoothed by the font.
  COLORREF darkest = RGB(255, 255, 255);
  auto sum = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); };
  for (int px = rc.Width() / 2; px < rc.right - 4; ++px)
    for (int py = rc.bottom - pLook->GetTabsHeight() + 2; py < rc.bottom - 2; ++py)
      if (sum(Pixel(hWork, px, py)) < sum(darkest)) darkest = Pixel(hWork, px, py);
  EXPECT_TRUE(Near(darkest, RGB(113, 111, 100), 16)) << std::hex << darkest;
}

INSTANTIATE_TEST_SUITE_P(Looks, NestedColourSetTest, ::testing::Values(9, 15));

TEST_F(LookTest, FactoryMakesTheLaterVisualStudioLooks) {
  m_pManager->SetTheme(14);
  EXPECT_EQ(typeid(*m_pManager->GetPaintManager()), typeid(CTKDockingPaneVisualStudio2005Beta2Theme));
  m_pManager->SetTheme(9);
  EXPECT_EQ(typeid(*m_pManager->GetPaintManager()), typeid(CTKDockingPaneVisualStudio2005Theme));
  m_pManager->SetTheme(15);
  EXPECT_EQ(typeid(*m_pManager->GetPaintManager()), typeid(CTKDockingPaneVisualStudio2008Theme));
  EXPECT_NE(dynamic_cast<CTKDockingPaneVisualStudio2005Theme*>(m_pManager->GetPaintManager()), nullptr);
  EXPECT_NE(dynamic_cast<CTKDockingPaneVisualStudio2005Beta1Theme*>(m_pManager->GetPaintManager()), nullptr);
  // No rebar visual style here: the Visual Studio 2005 tabs stay.
  EXPECT_EQ(typeid(*m_pManager->GetPaintManager()->GetTabPaintManager()->GetAppearanceSet()),
            typeid(CTKTabAppearancePropertyPageFlat));
}

}  // namespace vs2005_looks
}  // namespace docktest
