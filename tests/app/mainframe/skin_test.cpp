// The program's own skin: with the ribbon look chosen and no skin selected,
// the main frame's status bar is painted from the package the program
// carries, not left to the fallback drawing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/pravenorapp.h"
#include "platform/shell/shellapi.h"
#include "platform/window/test_input.h"
#include "remind_fixture.h"
#include "tests/support/fixture_reset.h"
#include "toolkit/common/resourceimages.h"

namespace {

using namespace remindtest;

// The colour of the image's pixel (x, y), y counted from the top.
COLORREF ImagePixel(CTKResourceImage* pImage, int x, int y) {
  const CSize sz = pImage->GetExtent();
  const auto& bits = pImage->GetBits();
  const size_t i = (static_cast<size_t>(sz.cy - 1 - y) * sz.cx + x) * 4;  // rows bottom-up
  return RGB(bits[i + 2], bits[i + 1], bits[i]);
}

// The ribbon look's number, chosen for the frame's bars while it lives.
class BarThemeScope {
 public:
  explicit BarThemeScope(const char* pszTheme) { ::setenv("PRAVENOR_BAR_THEME", pszTheme, 1); }
  ~BarThemeScope() { ::unsetenv("PRAVENOR_BAR_THEME"); }
  BarThemeScope(const BarThemeScope&) = delete;
  BarThemeScope& operator=(const BarThemeScope&) = delete;
};

TEST(ProgramSkin, TheRibbonLookPaintsTheStatusBarFromTheProgramsPackage) {
  pvtest::ResetDesktop();
  pv::test::SetScreen(1280, 1024, 40);
  pv::shell::RegisterModules();
  pvtest::ResetShell();
  Home home;
  BarThemeScope theme("6");
  CPravenorApp app;
  AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
  ASSERT_TRUE(app.InitApplication());
  ASSERT_TRUE(app.InitInstance());
  pv::test::PumpUntilIdle();

  CTKResourceImage* pLight = GetResourceImages()->GetImage(u"STATUSBARLIGHT");
  ASSERT_NE(pLight, nullptr) << "the program carries its skin";
  HWND hwndStatus = ::GetDlgItem(app.m_pMainWnd->GetSafeHwnd(), AFX_IDW_STATUS_BAR);
  ASSERT_NE(hwndStatus, nullptr);
  ::RedrawWindow(hwndStatus, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  pv::test::PumpUntilIdle();
  // The light face's top row, stretched over the bar's left part.
  EXPECT_EQ(pv::test::WindowPixel(hwndStatus, 2, 0), ImagePixel(pLight, 0, 0));

  app.m_pMainWnd->DestroyWindow();
  pv::test::PumpUntilIdle();
  pv::test::TakeQuit();
  AfxDeleteTempMaps();
  pvtest::ResetShell();
  pvtest::ResetDesktop();
}

}  // namespace
