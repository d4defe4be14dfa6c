// Whether the running program's looks can be read: greyed (disabled) ribbon
// text against its group in the dark skins, read from the pixels a user
// looks at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/mainframe/ribbonids.h"
#include "frame_fixture.h"
#include "tests/support/contrast.h"

namespace looks_contrast_test {

using pvtest::Contrast;

// The ink of text drawn in a rectangle of a window against the face around
// it: the face is the rectangle's most common colour, the ink the pixel
// furthest from it in luminance; returns their contrast ratio.
double TextContrast(HWND hwnd, const CRect& rc) {
  std::vector<COLORREF> pixels;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) pixels.push_back(pv::test::WindowPixel(hwnd, x, y));
  if (pixels.empty()) return 0;
  std::vector<COLORREF> sorted = pixels;
  std::sort(sorted.begin(), sorted.end());
  COLORREF face = sorted.front();
  size_t best = 0;
  for (size_t i = 0; i < sorted.size();) {
    size_t j = i;
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    if (j - i > best) {
      best = j - i;
      face = sorted[i];
    }
    i = j;
  }
  double widest = 1;
  for (COLORREF p : pixels) widest = std::max(widest, Contrast(p, face));
  return widest;
}

class LooksContrast : public frametest::ProgramFrame {
 protected:
  void SetUp() override {
    ProgramFrame::SetUp();
    Start();
  }
  void Command(UINT nId) {
    Frame().SendMessage(WM_COMMAND, nId);
    Idle();
  }
  void Redraw() {
    ::RedrawWindow(RibbonHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pv::test::PumpUntilIdle();
  }
};

// With no work chosen "New" is greyed; in every skin its caption stays
// readable on the group (a contrast a reader needs, 3:1), the dark skins'
// mid-grey groups included.
TEST_F(LooksContrast, GreyedRibbonTextCanBeReadInEverySkin) {
  struct Case {
    const char* skin;
    UINT style;
  };
  const Case cases[] = {{"Office 2010 Black", 2898},
                        {"Office 2007 Black", 2892},
                        {"Office 2007 Blue", 2890},
                        {"Office 2010 Silver", 2897}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skin);
    Command(c.style);
    CTKControl* pNew = Ribbon()->GetControls()->FindControl(ID_WORK_NEW);
    ASSERT_NE(pNew, nullptr);
    ASSERT_FALSE(pNew->GetEnabled()) << "the case needs the greyed button";
    Redraw();
    // The caption: below the icon of a large button, right of a small one's.
    CRect rc = pNew->GetRect();
    if (rc.Height() > 2 * ::GetSystemMetrics(SM_CYSMICON)) rc.top += rc.Height() / 2;
    else rc.left += ::GetSystemMetrics(SM_CXSMICON) + 4;
    EXPECT_GE(TextContrast(RibbonHwnd(), rc), 3.0);
  }
}

}  // namespace looks_contrast_test
