// The Visual Studio 6 look (13) and the Visio looks (5, 17, 18) by their
// pixels, painted by the window manager.
#include "tests/toolkit/docking/docking_look_support.h"
#include "toolkit/docking/dockingpaneoffice2002visiotheme.h"
#include "toolkit/docking/dockingpanevisualstudio6theme.h"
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
    m_pManager->SetTheme(c.theme);
    CTKDockingPanePaintManager* pLook = m_pManager->GetPaintManager();
    EXPECT_EQ(typeid(*pLook), c.type) << c.theme;
    EXPECT_EQ(pLook->GetTheme(), c.theme);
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
  GetColorManager()->SetCurrentTheme(0);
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

}  // namespace more_looks
}  // namespace docktest
