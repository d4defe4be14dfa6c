// The system look's caption title as a user reads it: its ink against the
// caption band around it, with the frame active and inactive; with
// PRAVENOR_RIBBON_SHOTS naming a folder the frame is saved there as PNGs.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "tests/support/contrast.h"
#include "tests/toolkit/ribbon/ribbon_support.h"
#include "tests/toolkit/ribbon/ribbon_system_support.h"

namespace ribbontest {
namespace {

using pvtest::Contrast;

class RibbonSystemCaptionTest : public RibbonTest {
 protected:
  RibbonSystemCaptionTest() {
    CTKPaintManager::SetTheme(TKPaintTheme::Office);
    ::SetWindowText(FrameHwnd(), u"Weekly plan - Pravenor");
    BuildTestRibbon();
    m_pRibbon->EnableFrameTheme(TRUE);
    SetClientWidth(900);
    pv::test::PumpUntilIdle();
    Idle();
  }
  ~RibbonSystemCaptionTest() override {
    m_pRibbon->EnableFrameTheme(FALSE);
    GdiInstallSysColorScheme(nullptr);
  }
  void Repaint() {
    ::RedrawWindow(FrameHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    pv::test::PumpUntilIdle();
  }
  // The title's ink at its best against the band beside it, row by row:
  // the band's colour of a row is read just left of the title, where the
  // caption shows nothing but the band (its gradient runs down only).
  double TitleContrast() const {
    const CRect rc = m_pRibbon->GetCaptionTextRect();
    double best = 1;
    for (int y = std::max(0, static_cast<int>(rc.top)); y < rc.bottom; ++y) {
      const COLORREF band = Pixel(m_pRibbon, CPoint(rc.left - 2, y));
      for (int x = rc.left; x < rc.right; ++x) best = std::max(best, Contrast(Pixel(m_pRibbon, CPoint(x, y)), band));
    }
    return best;
  }
  // How near the title's ink comes to a colour (the largest channel gap).
  int NearestInk(COLORREF clr) const {
    const CRect rc = m_pRibbon->GetCaptionTextRect();
    int nearest = 255;
    for (int y = std::max(0, static_cast<int>(rc.top)); y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) {
        const COLORREF p = Pixel(m_pRibbon, CPoint(x, y));
        nearest = std::min(nearest, std::max({std::abs(GetRValue(p) - GetRValue(clr)), std::abs(GetGValue(p) - GetGValue(clr)),
                                              std::abs(GetBValue(p) - GetBValue(clr))}));
      }
    return nearest;
  }
  void Shot(const char* name) {
    if (const char* folder = std::getenv("PRAVENOR_RIBBON_SHOTS")) {
      EXPECT_TRUE(pv::test::SaveWindowPng(FrameHwnd(), (std::string(folder) + "/" + name + ".png").c_str()));
    }
  }
};

// The title is drawn in the system's caption text colours: while the frame
// is active it reads well on the band (4.5:1), restored and maximised (the
// title lowered by half the border); inactive, its ink is the inactive
// caption text colour.
TEST_F(RibbonSystemCaptionTest, TheTitleTakesTheSystemCaptionTextColoursAndReadsWhileActive) {
  ASSERT_TRUE(m_pRibbon->IsFrameThemeEnabled());
  ASSERT_FALSE(m_pRibbon->GetCaptionTextRect().IsRectEmpty());
  Repaint();
  Shot("caption_active");
  EXPECT_GE(TitleContrast(), 4.5);
  EXPECT_LE(NearestInk(::GetSysColor(COLOR_CAPTIONTEXT)), 8);

  // The frame's deactivation alone redraws the caption band.
  m_pFrame->m_nFlags &= ~WF_STAYACTIVE;
  ::SendMessage(FrameHwnd(), WM_NCACTIVATE, FALSE, 0);
  pv::test::PumpUntilIdle();
  Shot("caption_inactive");
  EXPECT_LE(NearestInk(::GetSysColor(COLOR_INACTIVECAPTIONTEXT)), 8);

  m_pFrame->m_nFlags |= WF_STAYACTIVE;
  ::SendMessage(FrameHwnd(), WM_NCACTIVATE, TRUE, 0);
  ::ShowWindow(FrameHwnd(), SW_MAXIMIZE);
  pv::test::PumpUntilIdle();
  Idle();
  Repaint();
  Shot("caption_maximised");
  EXPECT_GE(TitleContrast(), 4.5);
}

}  // namespace
}  // namespace ribbontest
