// The system's colours change while the panes show: told so, the manager
// has the look take the new colours and the captions are painted in them.
#include "tests/toolkit/docking/docking_look_support.h"

namespace docktest {
namespace {

class SysColorLookTest : public LookTest {
 protected:
  pvtest::ColorSchemeScope m_colors;  // the classic colours back afterwards
};

TEST_F(SysColorLookTest, CaptionsFollowTheNewColours) {
  for (int theme : {0, 6}) {
    SCOPED_TRACE(theme);
    pvtest::ResetColors();
    m_pManager = std::make_unique<CTKDockingPaneManager>();
    ASSERT_TRUE(m_pManager->InstallDockingPanes(m_pFrame));
    StackTwoPanes(theme);
    HWND hDate = ContainerWindow(4004);
    const COLORREF before = Pixel(hDate, 1, 4);
    ASSERT_EQ(before, ::GetSysColor(COLOR_INACTIVECAPTION) & 0xFFFFFF);
    // Both ends of the inactive caption, so that a gradient stays one colour.
    const INT indexes[] = {COLOR_INACTIVECAPTION, COLOR_GRADIENTINACTIVECAPTION};
    const COLORREF green = RGB(20, 180, 40);
    const COLORREF colors[] = {green, green};
    ASSERT_TRUE(::SetSysColors(2, indexes, colors));
    // The notice a frame passes on to its child windows.
    ::SendMessageW(m_pManager->GetSafeHwnd(), WM_SYSCOLORCHANGE, 0, 0);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(Pixel(hDate, 1, 4), green);
    EXPECT_EQ(m_pManager->GetPaintManager()->GetColor(COLOR_INACTIVECAPTION), green);
  }
}

}  // namespace
}  // namespace docktest
