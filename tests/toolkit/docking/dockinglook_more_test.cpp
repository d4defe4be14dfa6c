// The Visual Studio 6 look (13) and the Visio looks (5, 17, 18) by their
// pixels, painted by the window manager.
#include <algorithm>
#include <tuple>
#include <vector>

#include "tests/toolkit/docking/docking_look_support.h"
#include "toolkit/docking/dockingpaneoffice2002visiotheme.h"
#include "toolkit/docking/dockingpaneoffice2003outlooktheme.h"
#include "toolkit/docking/dockingpaneoffice2007outlooktheme.h"
#include "toolkit/docking/dockingpaneoffice2007wordtheme.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"
#include "toolkit/docking/dockingpaneminiwnd.h"
#include "toolkit/docking/dockingpanevisualstudio2010theme.h"
#include "toolkit/docking/dockingpanewinexplorertheme.h"
#include "toolkit/docking/dockingpanewinnativetheme.h"
#include "platform/window/test_input.h"
#include "toolkit/docking/dockingpanevisualstudio6theme.h"
#include "toolkit/docking/dockingpaneoffice2003theme.h"
#include "toolkit/docking/dockingpaneoffice2007theme.h"
#include "toolkit/docking/dockingpanevisualstudio2005theme.h"
#include "toolkit/docking/dockingpanevisualstudio2008theme.h"
#include "toolkit/docking/dockingpanevisualstudio2005beta2theme.h"
#include "toolkit/tabmanager/tabcolorset.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace docktest {
namespace more_looks {

using namespace TKDockingPanePaintThemes;

COLORREF Sys(int index) { return ::GetSysColor(index) & 0xFFFFFF; }

TEST_F(LookTest, FactoryMakesVisualStudio6AndTheVisioLooks) {
  struct Case {
    int theme;
    const std::type_info& type;
  };
  const Case cases[] = {{13, typeid(CTKDockingPaneVisualStudio6Theme)},
                        {5, typeid(CTKDockingPaneOffice2002VisioTheme)},
                        {17, typeid(CTKDockingPaneOffice2003VisioTheme)},
                        {18, typeid(CTKDockingPaneOffice2007VisioTheme)}};
  for (const Case& c : cases) {
    m_pManager->SetTheme(TKDockingPaneThemeFromNumber(c.theme).value());
    CTKDockingPanePaintManager* pLook = m_pManager->GetPaintManager();
    EXPECT_EQ(typeid(*pLook), c.type) << c.theme;
    EXPECT_EQ(TKDockingPaneThemeNumber(pLook->GetTheme()), c.theme);
  }
  EXPECT_NE(dynamic_cast<CTKDockingPaneGripperedTheme*>(m_pManager->GetPaintManager()), nullptr);
  EXPECT_NE(dynamic_cast<CTKDockingPaneOffice2002VisioTheme*>(m_pManager->GetPaintManager()), nullptr);
}

// Look 13: no title, two raised bars along the whole caption from 4
// pixels in (where look 4 shows its title), push-button caption buttons.
TEST_F(LookTest, VisualStudio6CaptionIsBarsWithoutTitle) {
  StackTwoPanes(13);
  Shot("look13");
  HWND hWork = ContainerWindow(4000);
  const int height = m_pManager->GetPaintManager()->GetCaptionHeight();
  const int mid = (2 + height + 1) / 2;
  const COLORREF light = Sys(COLOR_BTNHIGHLIGHT), shadow = Sys(COLOR_BTNSHADOW);
  for (int x : {5, 12, 40, 80}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(Pixel(hWork, x, mid - 3), light);
    EXPECT_EQ(Pixel(hWork, x, mid - 1), shadow);
    EXPECT_EQ(Pixel(hWork, x, mid + 1), light);
    EXPECT_EQ(Pixel(hWork, x, mid + 3), shadow);
  }
  EXPECT_EQ(Pixel(hWork, 3, mid - 3), Sys(COLOR_BTNFACE));
  // No pixel of a title (in the text colour) anywhere before the buttons.
  for (int x = 0; x < 100; ++x)
    for (int y = 0; y < height + 3; ++y) ASSERT_NE(Pixel(hWork, x, y), Sys(COLOR_BTNTEXT)) << x << "," << y;
}

// The Visio looks: the pane's face (lighter while active) with its corners
// in entry 51, the splitter face on the top row, grip lines after the
// title (button text while active, entry 38 not), the pane inside a frame
// in the tabs' frame colour 3 pixels below the caption.
class VisioLookTest : public LookTest, public ::testing::WithParamInterface<int> {};

TEST_P(VisioLookTest, PaneFaceCaptionGripAndFrame) {
  GetColorManager()->SetCurrentTheme(TKColorScheme::None);
  StackTwoPanes(GetParam());
  FocusPane(4000);
  Shot("visio");
  CTKDockingPanePaintManager* pLook = m_pManager->GetPaintManager();
  CTKColorManager* colors = GetColorManager();
  HWND hWork = ContainerWindow(4000), hDate = ContainerWindow(4004);
  const CRect rc = Client(hDate);
  const int w = rc.Width(), h = rc.Height();
  const int height = pLook->GetCaptionHeight();
  const int depth = 1 + height + 3;  // the top row, then the caption
  EXPECT_EQ(Pixel(hDate, w / 2, 0), Sys(COLOR_BTNFACE));
  EXPECT_EQ(Pixel(hDate, 0, 0), colors->GetColor(51));
  EXPECT_EQ(Pixel(hDate, w - 1, h - 1), colors->GetColor(51));
  EXPECT_EQ(Pixel(hDate, 1, h - 2), colors->GetColor(30));
  EXPECT_EQ(Pixel(hWork, 1, h - 2), colors->GetColor(31));
  // The grip lines run to the buttons, two rows apart round the middle.
  const int mid = (1 + depth) / 2;
  const int x = w - 40;
  for (int dy : {-3, -1, 1, 3}) {
    EXPECT_EQ(Pixel(hDate, x, mid + dy), colors->GetColor(38)) << dy;
    EXPECT_EQ(Pixel(hWork, x, mid + dy), Sys(COLOR_BTNTEXT)) << dy;
  }
  EXPECT_NE(Pixel(hDate, x, mid), colors->GetColor(38));
  // The pane: a margin of 3 below the caption, 1 more inside the frame.
  const COLORREF frame = pLook->GetTabPaintManager()->GetColorSet()->m_clrFrameBorder;
  EXPECT_EQ(FirstPaneRow(hDate, w / 2, kDateFill), depth - 1 + 3 + 1);
  EXPECT_EQ(Pixel(hDate, w / 2, depth - 1 + 3), frame);
  EXPECT_EQ(Pixel(hDate, w - 4, h / 2), frame);
}

INSTANTIATE_TEST_SUITE_P(Looks, VisioLookTest, ::testing::Values(5, 17, 18));

// Every stored number makes its own look on the base the family gives it.
TEST_F(LookTest, EveryNumberMakesItsLookOnItsBase) {
  struct Case {
    int theme;
    const std::type_info& type;
    bool (*onBase)(CTKDockingPanePaintManager*);
  };
  auto base = [](auto* p) { return p != nullptr; };
  const Case cases[] = {
      {0, typeid(CTKDockingPaneDefaultTheme), [](CTKDockingPanePaintManager* p) { return p != nullptr; }},
      {1, typeid(CTKDockingPaneVisualStudio2003Theme),
       [](CTKDockingPanePaintManager* p) { return dynamic_cast<CTKDockingPaneGripperedTheme*>(p) != nullptr; }},
      {2, typeid(CTKDockingPaneOffice2003Theme),
       [](CTKDockingPanePaintManager* p) { return dynamic_cast<CTKDockingPaneVisualStudio2003Theme*>(p) != nullptr; }},
      {3, typeid(CTKDockingPaneWinNativeTheme),
       [](CTKDockingPanePaintManager* p) { return dynamic_cast<CTKDockingPaneVisualStudio2003Theme*>(p) != nullptr; }},
      {4, typeid(CTKDockingPaneGripperedTheme),
       [](CTKDockingPanePaintManager* p) { return dynamic_cast<CTKDockingPaneDefaultTheme*>(p) != nullptr; }},
      {5, typeid(CTKDockingPaneOffice2002VisioTheme),
       [](CTKDockingPanePaintManager* p) { return dynamic_cast<CTKDockingPaneVisualStudio2003Theme*>(p) != nullptr; }},
      {6, typeid(CTKDockingPaneVisualStudio2005Beta1Theme),
       [](CTKDockingPanePaintManager* p) { return dynamic_cast<CTKDockingPaneVisualStudio2003Theme*>(p) != nullptr; }},
      {7, typeid(CTKDockingPaneOffice2003OutlookTheme),
       [](CTKDockingPanePaintManager* p) { return dynamic_cast<CTKDockingPaneOffice2003Theme*>(p) != nullptr; }},
      {8, typeid(CTKDockingPaneWinExplorerTheme),
       [](CTKDockingPanePaintManager* p) { return dynamic_cast<CTKDockingPaneGripperedTheme*>(p) != nullptr; }},
      {9, typeid(CTKDockingPaneVisualStudio2005Theme),
       [](CTKDockingPanePaintManager* p) {
         return dynamic_cast<CTKDockingPaneVisualStudio2005Beta2Theme*>(p) != nullptr;
       }},
      {10, typeid(CTKDockingPaneOffice2007Theme),
       [](CTKDockingPanePaintManager* p) { return dynamic_cast<CTKDockingPaneOffice2003Theme*>(p) != nullptr; }},
      {11, typeid(CTKDockingPaneOffice2007WordTheme),
       [](CTKDockingPanePaintManager* p) { return dynamic_cast<CTKDockingPaneOffice2003Theme*>(p) != nullptr; }},
      {12, typeid(CTKDockingPaneOffice2007OutlookTheme),
       [](CTKDockingPanePaintManager* p) { return dynamic_cast<CTKDockingPaneOffice2007Theme*>(p) != nullptr; }},
      {13, typeid(CTKDockingPaneVisualStudio6Theme),
       [](CTKDockingPanePaintManager* p) { return dynamic_cast<CTKDockingPaneGripperedTheme*>(p) != nullptr; }},
      {14, typeid(CTKDockingPaneVisualStudio2005Beta2Theme),
       [](CTKDockingPanePaintManager* p) {
         return dynamic_cast<CTKDockingPaneVisualStudio2005Beta1Theme*>(p) != nullptr;
       }},
      {15, typeid(CTKDockingPaneVisualStudio2008Theme),
       [](CTKDockingPanePaintManager* p) { return dynamic_cast<CTKDockingPaneVisualStudio2005Theme*>(p) != nullptr; }},
      {16, typeid(CTKDockingPaneVisualStudio2010Theme),
       [](CTKDockingPanePaintManager* p) { return dynamic_cast<CTKDockingPaneVisualStudio2008Theme*>(p) != nullptr; }},
      {17, typeid(CTKDockingPaneOffice2003VisioTheme),
       [](CTKDockingPanePaintManager* p) { return dynamic_cast<CTKDockingPaneOffice2002VisioTheme*>(p) != nullptr; }},
      {18, typeid(CTKDockingPaneOffice2007VisioTheme),
       [](CTKDockingPanePaintManager* p) { return dynamic_cast<CTKDockingPaneOffice2003VisioTheme*>(p) != nullptr; }},
  };
  (void)base;
  for (const Case& c : cases) {
    CTKDockingPanePaintManager* pLook =
        CTKDockingPanePaintManager::CreateTheme(TKDockingPaneThemeFromNumber(c.theme).value());
    EXPECT_EQ(typeid(*pLook), c.type) << c.theme;
    EXPECT_TRUE(c.onBase(pLook)) << c.theme;
    EXPECT_EQ(TKDockingPaneThemeNumber(pLook->GetTheme()), c.theme);
    pLook->InternalRelease();
  }
  // A number no look has is refused before it reaches the factory.
  for (const int nUnknown : {19, -1}) EXPECT_FALSE(TKDockingPaneThemeFromNumber(nUnknown).has_value()) << nUnknown;
}

// Without visual styles (this platform) the native look's captions are
// the grippered look's filled in the caption gradients and the explorer
// look's bare; their visual-style buttons fall back to thin frames.
TEST_F(LookTest, NativeAndExplorerLooksWithoutVisualStyles) {
  StackTwoPanes(3);
  Shot("look3");
  CTKDockingPanePaintManager* pLook = m_pManager->GetPaintManager();
  EXPECT_EQ(pLook->GetCaptionButtonStyle(), TKCaptionButtonStyle::ExplorerBar);
  EXPECT_EQ(pLook->GetTabPaintManager()->GetColor(), TKTabColorSet::WinNative);
  HWND hDate = ContainerWindow(4004);
  const int top = pLook->GetCaptionMargin().top;
  EXPECT_EQ(Pixel(hDate, 1, top), Sys(COLOR_INACTIVECAPTION));
  EXPECT_EQ(Pixel(hDate, 1, top - 1), Sys(COLOR_BTNFACE));
  EXPECT_EQ(FirstPaneRow(hDate, 100, kDateFill), pLook->GetCaptionHeight() + 3);

  m_pManager->SetTheme(TKDockingPaneTheme::WinExplorer);
  pv::test::PumpUntilIdle();
  Shot("look8");
  pLook = m_pManager->GetPaintManager();
  EXPECT_EQ(pLook->GetCaptionButtonStyle(), TKCaptionButtonStyle::Toolbar);
  EXPECT_EQ(pLook->GetCaptionMargin(), CRect(0, 0, 0, 0));
  EXPECT_EQ(pLook->GetTabPaintManager()->GetAppearance(), TKTabAppearance::VisualStudio);
  EXPECT_EQ(pLook->GetPanelPaintManager()->GetAppearance(), TKTabAppearance::Flat);
  EXPECT_EQ(FirstPaneRow(hDate, 100, kDateFill), pLook->GetCaptionHeight());
  EXPECT_EQ(Pixel(hDate, 1, 1), Sys(COLOR_BTNFACE));
}

// The Office caption-button face (style 2) under the mouse: without
// scheme colours filled in entry 31 and framed in entry 32 with the glyph
// in entry 45; with them a warm gradient, black glyph.
TEST_F(LookTest, OfficeCaptionButtonFaceWhenHot) {
  for (int scheme : {0, 1}) {
    SCOPED_TRACE(scheme);
    GetColorManager()->SetCurrentTheme(TKColorSchemeFromNumber(scheme).value());
    if (scheme == 0)
      StackTwoPanes(2);
    else m_pManager->SetTheme(TKDockingPaneTheme::Office2003);
    pv::test::PumpUntilIdle();
    CTKDockingPaneTabbedContainer* pContainer = ContainerOf(4004);
    ASSERT_NE(pContainer, nullptr);
    CTKDockingPaneCaptionButton* pClose = nullptr;
    for (CTKDockingPaneCaptionButton* pButton : pContainer->GetCaptionButtons())
      if (pButton->GetID() == tkcaption::kClose) pClose = pButton;
    ASSERT_NE(pClose, nullptr);
    const CRect rcButton = pClose->GetRect();
    ASSERT_FALSE(rcButton.IsRectEmpty());
    HWND hDate = pContainer->GetSafeHwnd();
    const POINT pt = pv::test::ClientPoint(hDate, rcButton.CenterPoint().x, rcButton.CenterPoint().y);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    Shot("hot");
    CTKDockingPanePaintManager* pLook = m_pManager->GetPaintManager();
    const CPoint c = rcButton.CenterPoint();
    EXPECT_EQ(Pixel(hDate, rcButton.left, c.y), pLook->GetColor(32));
    EXPECT_EQ(Pixel(hDate, rcButton.right - 1, c.y), pLook->GetColor(32));
    if (scheme == 0) {
      EXPECT_EQ(Pixel(hDate, rcButton.left + 1, rcButton.top + 1), pLook->GetColor(31));
      EXPECT_EQ(Pixel(hDate, c.x, c.y), pLook->GetColor(45));
    } else {
      // The gradient's light end, one row into it.
      const COLORREF face = Pixel(hDate, rcButton.left + 1, rcButton.top + 1);
      EXPECT_EQ(GetRValue(face), 255);
      EXPECT_NEAR(GetGValue(face), 242, 3);
      EXPECT_NEAR(GetBValue(face), 200, 5);
      EXPECT_EQ(Pixel(hDate, c.x, c.y), RGB(0, 0, 0));
    }
    pv::test::MouseMove(1, 1);
    pv::test::PumpUntilIdle();
  }
}

}  // namespace more_looks
}  // namespace docktest

#include "tests/toolkit/common/fake_uxtheme.h"

namespace docktest {
namespace themed_buttons {

using more_looks::Sys;

using namespace TKDockingPanePaintThemes;

// The visual-style caption-button faces through a visual-styles module of
// our own: style 3 draws close and pin from the explorer bar's parts,
// falls back to 4 (nothing while not hot) when those fail, and to the thin
// frame of 1 without visual styles. The native look's caption comes from
// the window class's small caption meanwhile.
class ThemedButtonTest : public LookTest {
 protected:
  ~ThemedButtonTest() override { tk_test::FakeUxTheme::Remove(); }
  static std::vector<std::tuple<std::u16string, int, int>> Drawn() {
    std::vector<std::tuple<std::u16string, int, int>> out;
    for (const tk_test::FakeThemeDraw& d : tk_test::FakeState().drawn) out.emplace_back(d.cls, d.part, d.state);
    return out;
  }
  static bool Has(const std::vector<std::tuple<std::u16string, int, int>>& drawn, const char16_t* cls, int part,
                  int state) {
    return std::find(drawn.begin(), drawn.end(), std::make_tuple(std::u16string(cls), part, state)) != drawn.end();
  }
  void Repaint() {
    tk_test::FakeState().drawn.clear();
    ::RedrawWindow(ContainerWindow(4004), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    pv::test::PumpUntilIdle();
  }
};

TEST_F(ThemedButtonTest, ExplorerBarFacesAndTheirFallbacks) {
  tk_test::FakeUxThemeState state;
  state.classes.push_back(u"EXPLORERBAR");
  state.classes.push_back(u"WINDOW");
  state.classes.push_back(u"REBAR");
  tk_test::FakeUxTheme::Install(state);
  StackTwoPanes(3);
  Repaint();
  auto drawn = Drawn();
  // The inactive caption, then close (normal) and the standing pin.
  EXPECT_TRUE(Has(drawn, u"WINDOW", 2, 2));
  EXPECT_TRUE(Has(drawn, u"EXPLORERBAR", 2, 1));
  EXPECT_TRUE(Has(drawn, u"EXPLORERBAR", 3, 1 + 3));
  EXPECT_EQ(m_pManager->GetPaintManager()->m_clrNormalCaptionText.GetColor(), Sys(COLOR_INACTIVECAPTIONTEXT));

  // The explorer bar's parts fail: the button face of style 4, not drawn
  // while the buttons are neither hot nor pressed.
  tk_test::FakeState().failingParts = {{u"EXPLORERBAR", 2}, {u"EXPLORERBAR", 3}};
  Repaint();
  drawn = Drawn();
  EXPECT_FALSE(Has(drawn, u"EXPLORERBAR", 2, 1));
  for (const auto& d : drawn) EXPECT_NE(std::get<0>(d), u"BUTTON");
  // Under the mouse the close button shows the push button's hot face.
  CTKDockingPaneTabbedContainer* pContainer = ContainerOf(4004);
  ASSERT_NE(pContainer, nullptr);
  CRect rcClose;
  for (CTKDockingPaneCaptionButton* pButton : pContainer->GetCaptionButtons())
    if (pButton->GetID() == tkcaption::kClose) rcClose = pButton->GetRect();
  ASSERT_FALSE(rcClose.IsRectEmpty());
  tk_test::FakeState().drawn.clear();
  const POINT pt = pv::test::ClientPoint(pContainer->GetSafeHwnd(), rcClose.CenterPoint().x, rcClose.CenterPoint().y);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_TRUE(Has(Drawn(), u"BUTTON", 1, 2));
  pv::test::MouseMove(1, 1);
  pv::test::PumpUntilIdle();

  // Without visual styles: nothing drawn through them; the caption is the
  // grippered one in the caption gradient.
  tk_test::FakeUxTheme::Remove();
  m_pManager->SetTheme(TKDockingPaneTheme::WinNative);
  Repaint();
  EXPECT_TRUE(Drawn().empty());
  EXPECT_EQ(Pixel(ContainerWindow(4004), 1, 2), Sys(COLOR_INACTIVECAPTION));
}

// The close button of style 6 is the window class's small close button,
// state 5 on an inactive caption, 1 on an active one.
// The native look's floating frame: the window class's small caption, and
// below it the small frame's left, right and bottom edges, 3 pixels thick,
// in the frame's state (inactive 2, active 1).
TEST_F(ThemedButtonTest, NativeFloatingFrameEdgesBelowTheSmallCaption) {
  tk_test::FakeUxThemeState state;
  state.classes.push_back(u"WINDOW");
  tk_test::FakeUxTheme::Install(state);
  StackTwoPanes(3);
  m_pManager->SetThemedFloatingFrames(TRUE);
  CTKDockingPaneBase* pFrame = m_pManager->FloatPane(m_pManager->FindPane(4004), CRect(400, 200, 660, 420));
  ASSERT_TRUE(pFrame);
  const HWND hFrame = static_cast<CTKDockingPaneMiniWnd*>(pFrame)->GetSafeHwnd();
  for (const BOOL bActive : {FALSE, TRUE}) {
    SCOPED_TRACE(bActive);
    ::SetFocus(bActive ? m_pManager->FindPane(4004)->GetChild() : ContainerWindow(4000));
    m_pManager->SyncActiveCaptions();
    pv::test::PumpUntilIdle();
    tk_test::FakeState().drawn.clear();
    ::RedrawWindow(hFrame, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    pv::test::PumpUntilIdle();
    CRect rcWindow;
    ::GetWindowRect(hFrame, &rcWindow);
    const int w = rcWindow.Width(), h = rcWindow.Height();
    const int nState = bActive ? 1 : 2;
    std::vector<RECT> parts(13, RECT{-1, -1, -1, -1});
    for (const tk_test::FakeThemeDraw& d : tk_test::FakeState().drawn)
      if (d.cls == u"WINDOW" && d.state == nState && d.part < 13) parts[d.part] = d.rect;
    const int nCaptionBottom = parts[2].bottom;
    ASSERT_GT(nCaptionBottom, 0) << "the small caption";
    const RECT rcLeft{0, nCaptionBottom, 3, h}, rcRight{w - 3, nCaptionBottom, w, h}, rcBottom{0, h - 3, w, h};
    EXPECT_TRUE(::EqualRect(&parts[10], &rcLeft)) << parts[10].left << "," << parts[10].top << "," << parts[10].right;
    EXPECT_TRUE(::EqualRect(&parts[11], &rcRight)) << parts[11].left << "," << parts[11].top << "," << parts[11].right;
    EXPECT_TRUE(::EqualRect(&parts[12], &rcBottom)) << parts[12].left << "," << parts[12].top << "," << parts[12].bottom;
  }
}

TEST_F(ThemedButtonTest, WindowStyleCloseButton) {
  tk_test::FakeUxThemeState state;
  state.classes.push_back(u"WINDOW");
  tk_test::FakeUxTheme::Install(state);
  StackTwoPanes(0);
  m_pManager->GetPaintManager()->m_captionButtonStyle = TKCaptionButtonStyle::Window;
  FocusPane(4000);
  tk_test::FakeState().drawn.clear();
  for (int id : {4000, 4004})
    ::RedrawWindow(ContainerWindow(id), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  pv::test::PumpUntilIdle();
  const auto drawn = Drawn();
  EXPECT_TRUE(Has(drawn, u"WINDOW", 19, 1));
  EXPECT_TRUE(Has(drawn, u"WINDOW", 19, 5));
}

// With the rebar's visual style the explorer look paints the rebar behind
// its captions and, like look 15, takes native tabs.
TEST_F(ThemedButtonTest, RebarStyleBehindExplorerCaptionsAndNativeTabs) {
  tk_test::FakeUxThemeState state;
  state.classes.push_back(u"REBAR");
  tk_test::FakeUxTheme::Install(state);
  StackTwoPanes(8);
  Repaint();
  EXPECT_TRUE(Has(Drawn(), u"REBAR", 0, 0));
  for (int theme : {8, 15}) {
    SCOPED_TRACE(theme);
    m_pManager->SetTheme(TKDockingPaneThemeFromNumber(theme).value());
    CTKTabPaintManager* pTabs = m_pManager->GetPaintManager()->GetTabPaintManager();
    EXPECT_EQ(pTabs->GetAppearance(), TKTabAppearance::PropertyPage);
    EXPECT_EQ(pTabs->GetColor(), TKTabColorSet::WinNative);
    EXPECT_TRUE(pTabs->m_bHotTracking);
  }
}

}  // namespace themed_buttons
}  // namespace docktest
