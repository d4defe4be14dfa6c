// A status-bar pane in the look, as the window manager paints it: where its
// text sits for each alignment, and the colours of enabled and disabled
// panes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <utility>
#include <vector>

#include "tests/toolkit/commandbars/statusbar_support.h"
#include "tests/toolkit/common/fake_uxtheme.h"
#include "toolkit/themes/paintthemeplain.h"

namespace statuspanelook_test {

constexpr COLORREF kFace = RGB(210, 210, 210);
constexpr COLORREF kText = RGB(0, 0, 160);
constexpr COLORREF kGray = RGB(160, 0, 0);
constexpr COLORREF kShadow = RGB(60, 60, 120);
constexpr COLORREF kLight = RGB(250, 250, 180);

class StatusPaneLookTest : public cbtest::StatusBarFixture {
 protected:
  StatusPaneLookTest() {
    // The colours go in before RefreshMetrics, and the look is made current before Layout, so the
    // pane is laid out under the look the tests probe.
    auto* pLook = new CTKPlainTheme();
    pLook->SetColor(COLOR_BTNFACE, kFace);
    pLook->SetColor(COLOR_BTNTEXT, kText);
    pLook->SetColor(COLOR_GRAYTEXT, kGray);
    pLook->SetColor(COLOR_BTNSHADOW, kShadow);
    pLook->SetColor(COLOR_BTNHIGHLIGHT, kLight);
    pLook->RefreshMetrics();
    CTKBarPaintManager::SetCurrent(pLook);
    // The caps-lock indicator, given text and width of our own.
    m_pPane = m_pBar->GetPane(1);
    Layout();
  }
  // Smoothed text: a pixel at least halfway from the face toward the
  // colour, on the line between the two.
  static bool IsInk(COLORREF c, COLORREF clr) {
    // Takes the channel where face and colour differ most, so the division below has the widest
    // range, and reads from it how far the pixel has moved from the face. For kText that is red: a
    // pixel of (105, 105, 185) gives t = (105 - 210) / (0 - 210) = 0.5 and an expected blue of
    // 185, so it counts. A pure kGray pixel gives 50 / 210, about 0.24, and is refused.
    const int face[3] = {GetRValue(kFace), GetGValue(kFace), GetBValue(kFace)};
    const int ink[3] = {GetRValue(clr), GetGValue(clr), GetBValue(clr)};
    const int seen[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
    int k = 0;
    for (int i = 1; i < 3; ++i)
      if (std::abs(ink[i] - face[i]) > std::abs(ink[k] - face[k])) k = i;
    const double t = static_cast<double>(seen[k] - face[k]) / (ink[k] - face[k]);
    if (t < 0.5) return false;
    for (int i = 0; i < 3; ++i)
      if (std::abs(seen[i] - (face[i] + t * (ink[i] - face[i]))) > 20) return false;
    return true;
  }
  // The first and last columns inside the pane holding pixels of the
  // colour; (-1, -1) without any.
  std::pair<int, int> InkColumns(COLORREF clr) {
    const CRect rc = m_pPane->GetRect();
    int nFirst = -1, nLast = -1;
    // Columns run left to right and one hit settles a column, so the first hit fixes nFirst while
    // nLast moves on to the last column with a hit.
    for (int x = rc.left; x < rc.right; ++x)
      for (int y = rc.top; y < rc.bottom; ++y)
        if (IsInk(pv::test::WindowPixel(m_pBar->GetSafeHwnd(), x, y), clr)) {
          if (nFirst < 0) nFirst = x;
          nLast = x;
          break;
        }
    return {nFirst, nLast};
  }
  // Which columns of the pane hold text.
  std::vector<bool> InkSignature() {
    const CRect rc = m_pPane->GetRect();
    // Indexed from the pane's own left edge, one entry a column, so two signatures compare equal
    // only when the panes are equally wide.
    std::vector<bool> columns;
    for (int x = rc.left; x < rc.right; ++x) {
      bool bInk = false;
      for (int y = rc.top; y < rc.bottom && !bInk; ++y)
        bInk = IsInk(pv::test::WindowPixel(m_pBar->GetSafeHwnd(), x, y), kText);
      columns.push_back(bInk);
    }
    return columns;
  }
  void Show(const char16_t* text, int nWidth, TKStatusPaneAlign align) {
    m_pPane->SetText(text);
    m_pPane->SetWidth(nWidth);
    m_pPane->SetTextAlignment(align);
    // Layout comes before the repaint so that GetRect is up to date, and the pumping lets the
    // paint happen before a caller reads pixels.
    Layout();
    m_pBar->Invalidate();
    pv::test::PumpUntilIdle();
  }

  CTKStatusBarPane* m_pPane = nullptr;
};

TEST_F(StatusPaneLookTest, TheTextTakesItsAlignmentWhenItFits) {
  struct Case {
    const char* name;
    TKStatusPaneAlign align;
    bool bAtLeft, bCentred, bAtRight;
  } cases[] = {
      {"left", TKStatusPaneAlign::Left, true, false, false},
      {"centre", TKStatusPaneAlign::Centre, false, true, false},
      {"right", TKStatusPaneAlign::Right, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Short text in a wide pane keeps the three places apart. In a pane from 100 to 300, ink from
    // 170 to 229 has its middle at 199, one off the centre of 200, and lies 70 and 71 from the
    // edges, so only bCentred holds. Each row checks the two false flags as well.
    Show(u"IIIIIIII", 200, c.align);
    const CRect rc = m_pPane->GetRect();
    const auto [nFirst, nLast] = InkColumns(kText);
    ASSERT_GE(nFirst, 0);
    EXPECT_EQ(nFirst - rc.left < 8, c.bAtLeft);
    EXPECT_EQ(std::abs((nFirst + nLast) / 2 - rc.CenterPoint().x) <= 3, c.bCentred);
    EXPECT_EQ(rc.right - nLast < 8, c.bAtRight);
  }
}

TEST_F(StatusPaneLookTest, TextWiderThanThePaneStaysLeftWhateverItsAlignment) {
  const int nWidth = cbtest::TextExtent(u"MiMiMiMi") / 2;
  Show(u"MiMiMiMi", nWidth, TKStatusPaneAlign::Left);
  const std::vector<bool> left = InkSignature();
  // Without this, panes that drew no text at all would have equal signatures and the comparison
  // below would pass.
  ASSERT_NE(std::count(left.begin(), left.end(), true), 0);
  for (const TKStatusPaneAlign align : {TKStatusPaneAlign::Centre, TKStatusPaneAlign::Right}) {
    Show(u"MiMiMiMi", nWidth, align);
    EXPECT_EQ(InkSignature(), left) << static_cast<int>(align);
  }
}

// A colour of -1 stands for none set on the pane. The first and third rows also set the colour
// that must not be used, a grey on the enabled pane and a text colour on the disabled one, to show
// that each state reads its own setting.
TEST_F(StatusPaneLookTest, ADisabledPaneTakesItsOwnGreyElseTheLooks) {
  m_pBar->SetDrawDisabledText(TRUE);
  struct Case {
    const char* name;
    BOOL bEnabled;
    COLORREF clrOwn, clrOwnGray, clrSeen;
  } cases[] = {
      {"enabled", TRUE, static_cast<COLORREF>(-1), RGB(0, 150, 0), kText},
      {"enabled, own colour", TRUE, RGB(0, 150, 0), static_cast<COLORREF>(-1), RGB(0, 150, 0)},
      {"disabled", FALSE, RGB(0, 150, 0), static_cast<COLORREF>(-1), kGray},
      {"disabled, own grey", FALSE, static_cast<COLORREF>(-1), RGB(150, 0, 150), RGB(150, 0, 150)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_pPane->SetEnabled(c.bEnabled);
    m_pPane->SetTextColor(c.clrOwn);
    m_pPane->SetTextGrayColor(c.clrOwnGray);
    Show(u"MMMM", 120, TKStatusPaneAlign::Left);
    EXPECT_GE(InkColumns(c.clrSeen).first, 0);
  }
}

TEST_F(StatusPaneLookTest, TheSizeGripperIsThreeRidgesInTheCorner) {
  m_pBar->Invalidate();
  pv::test::PumpUntilIdle();
  CRect rc;
  m_pBar->GetClientRect(&rc);
  const int w = rc.Width(), h = rc.Height();
  // Probes are given as distances from the bottom right corner, and a diagonal stroke joins points
  // whose two distances have the same sum. The first ridge has shadow at sums 5 and 6 and light at
  // 7, then comes face at 8. The third has 13, 14 and 15, so the ridges lie 4 apart.
  struct Case {
    int x, y;
    COLORREF clr;
  } cases[] = {
      // The first ridge: two shadow strokes and the light one beside them.
      {w - 3, h - 2, kShadow}, {w - 4, h - 2, kShadow}, {w - 2, h - 4, kShadow}, {w - 5, h - 2, kLight},
      {w - 2, h - 5, kLight},
      // Between the first and second ridges.
      {w - 6, h - 2, kFace},
      // The third ridge.
      {w - 11, h - 2, kShadow}, {w - 12, h - 2, kShadow}, {w - 13, h - 2, kLight}, {w - 2, h - 12, kShadow},
      {w - 2, h - 13, kLight},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pv::test::WindowPixel(m_pBar->GetSafeHwnd(), c.x, c.y), c.clr) << w - c.x << "," << h - c.y;
}

TEST_F(StatusPaneLookTest, AThemedGripperIsTheStatusStylesPartAtTheRightEnd) {
  tk_test::FakeUxThemeState state;
  state.classes = {u"STATUS"};
  // The fake theme is in place before the flag is set and the metrics refreshed, and the list of
  // drawn parts is cleared last, so it holds just what the repaint below draws.
  tk_test::FakeUxTheme::Install(state);
  auto* pLook = static_cast<CTKPaintManager*>(CTKBarPaintManager::GetCurrent());
  pLook->m_bThemedStatusBar = TRUE;
  pLook->RefreshMetrics();
  tk_test::FakeState().drawn.clear();
  m_pBar->Invalidate();
  pv::test::PumpUntilIdle();
  CRect rc;
  m_pBar->GetClientRect(&rc);
  int nGrippers = 0;
  for (const auto& d : tk_test::FakeState().drawn)
    if (d.cls == u"STATUS" && d.part == 3) {
      ++nGrippers;
      EXPECT_EQ(CRect(d.rect), CRect(rc.right - 18, rc.top, rc.right, rc.bottom));
    }
  // The loop checks nothing when no gripper was drawn, so the count is what proves that one was.
  EXPECT_EQ(nGrippers, 1);
  // No classic ridge under it.
  EXPECT_NE(pv::test::WindowPixel(m_pBar->GetSafeHwnd(), rc.right - 3, rc.bottom - 2), kShadow);
  // The look leaves the themed state and refreshes while the fake is still installed; only then is
  // the fake removed.
  pLook->m_bThemedStatusBar = FALSE;
  pLook->RefreshMetrics();
  tk_test::FakeUxTheme::Remove();
}

}  // namespace statuspanelook_test
