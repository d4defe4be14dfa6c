// A ribbon under a look without a theme package is drawn in the system
// colours: its face is the button face, its groups are framed with a
// caption band darkening towards the shadow colour, lighter under the
// mouse, its caption row is the active caption's gradient and the
// quick-access customise button the look's own button. A change of the
// system colours shows after a refresh. The templates behind the parts
// always parse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/gdi/syscolors.h"
#include "platform/window/test_input.h"
#include "tests/support/fixture_reset.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbongroups.h"
#include "toolkit/ribbon/ribbonres.h"
#include "toolkit/ribbon/ribbonsystemtheme.h"
#include "toolkit/ribbon/ribbontab.h"
#include "toolkit/themes/paintmanager.h"

namespace ribbonsystemtheme_test {
namespace {

constexpr COLORREF kFace = RGB(210, 220, 200);
constexpr COLORREF kShadow = RGB(40, 90, 40);
constexpr COLORREF kLight = RGB(255, 255, 255);
constexpr COLORREF kDarkShadow = RGB(0, 0, 0);
constexpr COLORREF kHighlight = RGB(230, 30, 30);
constexpr COLORREF kText = RGB(0, 0, 140);
constexpr COLORREF kCaption = RGB(0, 60, 160);
constexpr COLORREF kCaptionGradient = RGB(150, 200, 250);

const COLORREF* Scheme(COLORREF clrFace = kFace) {
  static COLORREF colors[PV_SYSCOLOR_COUNT];
  std::copy_n(GdiClassicSysColors(), PV_SYSCOLOR_COUNT, colors);
  colors[COLOR_BTNFACE] = clrFace;
  colors[COLOR_BTNSHADOW] = kShadow;
  colors[COLOR_3DHIGHLIGHT] = kLight;
  colors[COLOR_3DDKSHADOW] = kDarkShadow;
  colors[COLOR_HIGHLIGHT] = kHighlight;
  colors[COLOR_BTNTEXT] = kText;
  colors[COLOR_ACTIVECAPTION] = kCaption;
  colors[COLOR_GRADIENTACTIVECAPTION] = kCaptionGradient;
  return colors;
}

int Distance(COLORREF a, COLORREF b) {
  return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                   std::abs(GetBValue(a) - GetBValue(b))});
}
int Brightness(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); }

constexpr int kHome = 9600;
constexpr int kView = 9601;
constexpr int kFirstGroup = 9610;

class RibbonSystemThemeTest : public cbtest::OwnerTest {
 protected:
  RibbonSystemThemeTest() : m_colors(Scheme()) {
    pv::test::SetScreen(1600, 900, 40);
    GetColorManager()->RefreshColors();
    // A look without a package: the flat look.
    CTKPaintManager::SetTheme(TKPaintTheme::Office);
    m_pRibbon =
        static_cast<CTKRibbonBar*>(m_pCommandBars->Add(u"Ribbon", TKBarPosition::Top, RUNTIME_CLASS(CTKRibbonBar)));
    for (int nTab : {kHome, kView}) {
      CTKRibbonTab* pTab = m_pRibbon->AddTab(nTab);
      pTab->SetCaption(nTab == kHome ? u"Home" : u"View");
      for (int g = 0; g < 2; ++g) {
        CTKRibbonGroup* pGroup = pTab->AddGroup(kFirstGroup + 10 * (nTab - kHome) + g);
        pGroup->SetCaption(u"Group");
        CTKControl* pButton = pGroup->AddByType(TKControlType::Button, 9700 + 10 * (nTab - kHome) + g);
        pButton->SetCaption(u"Button");
        pButton->SetFlags(pButton->GetFlags() | kTKControlFlagManualUpdate);
      }
    }
    m_pFrame->MoveWindow(20, 20, 900, 400);
    Idle();
  }
  ~RibbonSystemThemeTest() override {
    pv::test::MouseMove(0, 0);
    CTKCommandBars::ClosePopups();
    if (::IsWindow(FrameHwnd())) m_pFrame->m_pCommandBars = nullptr;
    m_pCommandBars.reset();
    if (::IsWindow(FrameHwnd())) m_pFrame->DestroyWindow();
    CTKPaintManager::ReleasePaintManager();
    pvtest::ResetColors();
    GetColorManager()->RefreshColors();
  }
  void Idle() {
    ::SendMessage(FrameHwnd(), WM_IDLEUPDATECMDUI, TRUE, 0);
    CWnd::SendMessageToDescendants(FrameHwnd(), WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    Layout();
    Repaint();
  }
  void Repaint() {
    m_pRibbon->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    pv::test::PumpUntilIdle();
  }
  void HoverAt(CPoint ptClient) {
    ::ClientToScreen(m_pRibbon->GetSafeHwnd(), &ptClient);
    pv::test::MouseMove(ptClient.x, ptClient.y);
    pv::test::PumpUntilIdle();
  }
  COLORREF Pixel(int x, int y) const { return pv::test::WindowPixel(m_pRibbon->GetSafeHwnd(), x, y); }
  CRect TabRect(int i) const { return m_pRibbon->GetTab(i)->GetRect(); }
  CTKRibbonGroup* Group(int i) const { return m_pRibbon->GetTab(0)->GetGroups()->GetAt(i); }

  pvtest::ColorSchemeScope m_colors;
  CTKRibbonBar* m_pRibbon = nullptr;
};

TEST(RibbonSystemThemeMarkup, EveryTemplateParses) {
  CTKMarkupContext* pContext = MarkupCreateContext(nullptr);
  std::vector<LPCWSTR> templates = {CTKRibbonSystemTheme::GetGroupsBackgroundTemplate(),
                                    CTKRibbonSystemTheme::GetGroupHighlightEdgeTemplate()};
  for (BOOL b : {FALSE, TRUE}) {
    templates.push_back(CTKRibbonSystemTheme::GetGroupFrameTemplate(b));
    templates.push_back(CTKRibbonSystemTheme::GetGroupCaptionTemplate(b));
  }
  for (BOOL bHot : {FALSE, TRUE})
    for (BOOL bFocused : {FALSE, TRUE}) templates.push_back(CTKRibbonSystemTheme::GetTabTemplate(TRUE, bHot, bFocused));
  templates.push_back(CTKRibbonSystemTheme::GetTabTemplate(FALSE, TRUE, FALSE));
  templates.push_back(CTKRibbonSystemTheme::GetCaptionBarTemplate());
  const CString strShape = CTKRibbonSystemTheme::GetQuickAccessShapeTemplate(60, 22);
  templates.push_back(strShape.GetString());
  EXPECT_EQ(CTKRibbonSystemTheme::GetTabTemplate(FALSE, FALSE, FALSE), nullptr) << "an idle tab draws nothing";
  for (LPCWSTR text : templates) {
    ASSERT_NE(text, nullptr);
    CTKMarkupInputElement* pElement = MarkupParseText(pContext, text);
    EXPECT_NE(pElement, nullptr);
    MarkupReleaseElement(pElement);
  }
  MarkupReleaseContext(pContext);
}

TEST_F(RibbonSystemThemeTest, ALookWithoutAPackageMakesTheSystemColourRibbon) {
  EXPECT_NE(dynamic_cast<CTKRibbonSystemTheme*>(m_pRibbon->GetRibbonPaintManager()), nullptr);
  CTKPaintManager::SetTheme(TKPaintTheme::Ribbon);
  EXPECT_EQ(dynamic_cast<CTKRibbonSystemTheme*>(m_pRibbon->GetRibbonPaintManager()), nullptr)
      << "the package's look draws the ribbon from its images";
}

TEST_F(RibbonSystemThemeTest, GroupsAreFramedWithADarkeningCaptionAndLightenUnderTheMouse) {
  CTKRibbonGroup* pFirst = Group(0);
  CTKRibbonGroup* pSecond = Group(1);
  const CRect rcFirst = pFirst->GetRect();
  const CRect rcSecond = pSecond->GetRect();
  ASSERT_FALSE(rcFirst.IsRectEmpty());
  const int nCaptionHeight = m_pRibbon->GetRibbonPaintManager()->GetGroupCaptionHeight();
  // The caption band darkens downwards towards the shadow colour.
  const int x = rcFirst.left + 6;
  const COLORREF clrBandTop = Pixel(x, rcFirst.bottom - nCaptionHeight + 1);
  const COLORREF clrBandBottom = Pixel(x, rcFirst.bottom - 4);
  EXPECT_GT(Brightness(clrBandTop), Brightness(clrBandBottom));
  EXPECT_LT(Distance(clrBandBottom, kShadow), Distance(clrBandTop, kShadow));
  // The group's right edge: the shadow-coloured frame inside a light line.
  EXPECT_LT(Distance(Pixel(rcFirst.right - 2, rcFirst.CenterPoint().y - 10), kShadow), 60);

  // Under the mouse the group's client area lightens; the other stays.
  const CPoint ptClient(rcFirst.left + 4, rcFirst.top + 6);
  const COLORREF clrBefore = Pixel(ptClient.x, ptClient.y);
  const COLORREF clrOther = Pixel(rcSecond.left + 4, rcSecond.top + 6);
  HoverAt(CPoint(rcFirst.CenterPoint().x, rcFirst.bottom - nCaptionHeight - 2));
  ASSERT_TRUE(pFirst->IsHighlighted());
  EXPECT_GT(Brightness(Pixel(ptClient.x, ptClient.y)), Brightness(clrBefore) + 20);
  EXPECT_EQ(Pixel(rcSecond.left + 4, rcSecond.top + 6), clrOther);
}

TEST_F(RibbonSystemThemeTest, TheFaceFollowsTheSystemColoursAfterARefresh) {
  CRect rcClient;
  m_pRibbon->GetClientRect(&rcClient);
  // The tab row right of the last tab: the face.
  const CPoint pt(rcClient.right - 20, TabRect(0).CenterPoint().y);
  EXPECT_EQ(Pixel(pt.x, pt.y), kFace);
  constexpr COLORREF kNewFace = RGB(180, 200, 240);
  GdiInstallSysColorScheme(Scheme(kNewFace));
  GetColorManager()->RefreshColors();
  CTKPaintManager::GetCurrent()->RefreshMetrics();
  Repaint();
  EXPECT_EQ(Pixel(pt.x, pt.y), kNewFace);
}

// (The tabs' states and the shape behind the quick-access toolbar are the
// ribbon's own tests.)
TEST_F(RibbonSystemThemeTest, TheCaptionRowIsTheActiveCaptionsGradient) {
  const CRect rc = m_pRibbon->GetCaptionRect();
  ASSERT_GT(rc.Height(), 10) << "the ribbon shows its caption row";
  // The gradient from the gradient colour at the top to the caption colour
  // a fifth of the way down, over a line of the caption colour at the
  // bottom.
  const int x = rc.CenterPoint().x;
  const COLORREF clrTop = Pixel(x, std::max(0, static_cast<int>(rc.top)));
  EXPECT_LT(Distance(clrTop, kCaptionGradient), Distance(clrTop, kCaption));
  EXPECT_LT(Distance(Pixel(x, rc.top + rc.Height() / 5), kCaption), 40);
  EXPECT_LT(Distance(Pixel(x, rc.bottom - 2), kCaption), 10);
}

TEST_F(RibbonSystemThemeTest, TheQuickAccessCustomiseButtonIsTheLooksButtonUnderAnEmbossedGlyph) {
  CTKControl* pCustomise = m_pRibbon->GetControls()->FindControl(static_cast<int>(TK_ID_RIBBONCUSTOMIZE));
  ASSERT_NE(pCustomise, nullptr);
  // Enabled (no command handler here would enable it).
  pCustomise->SetFlags(pCustomise->GetFlags() | kTKControlFlagManualUpdate);
  pCustomise->SetEnabled(TRUE);
  Repaint();
  const CRect rc = pCustomise->GetRect();
  ASSERT_FALSE(rc.IsRectEmpty());
  const CPoint c = rc.CenterPoint();
  // Idle: the caption row shows through the button (its gradient runs
  // down, so the pixel left of the button on the same row matches).
  const int y = rc.top + 2;
  EXPECT_LT(Distance(Pixel(rc.left + 1, y), Pixel(rc.left - 2, y)), 4) << "idle: no face";
  // The glyph's bar in the text colour over its light copy a pixel lower.
  EXPECT_EQ(Pixel(c.x, c.y - 3), kText);
  EXPECT_EQ(Pixel(c.x - 2, c.y - 2), kLight);
  // Under the mouse, the look's hot button face; the glyph stays on top.
  HoverAt(c);
  EXPECT_GT(Distance(Pixel(rc.left + 1, y), Pixel(rc.left - 2, y)), 20) << "hot: the look's face";
  EXPECT_EQ(Pixel(c.x, c.y - 3), kText);
}

}  // namespace
}  // namespace ribbonsystemtheme_test
