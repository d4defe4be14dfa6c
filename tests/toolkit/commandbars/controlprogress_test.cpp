// The progress control on a tool bar painted by the window manager: its
// range and position, what a change repaints, the classic bar's pixels
// (an empty or reversed range, a position left outside a narrowed range),
// the looks that always draw classically and the visual-style chunks under
// a recording theme module; its stored form.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gdi/syscolors.h"
#include "tests/toolkit/commandbars/barwindow_support.h"
#include "tests/toolkit/commandbars/controlstore_support.h"
#include "tests/toolkit/commandbars/toolbar_support.h"
#include "tests/toolkit/common/fake_uxtheme.h"
#include "toolkit/commandbars/controlprogress.h"
#include "toolkit/common/painttheme.h"

namespace progresstest {

using cbtest::PixelsOfColour;
using cbtest::RowBar;

constexpr COLORREF kBackground = RGB(255, 255, 255);

// A white bar under a look of the given factory number.
class NumberedLook : public cbtest::SolidBackgroundLook, public CTKPaintThemeSource {
 public:
  explicit NumberedLook(TKPaintTheme theme) : SolidBackgroundLook(kBackground), m_theme(theme) {}
  TKPaintTheme GetBaseTheme() override { return m_theme; }
  // Counts the bar's paints.
  void FillCommandBarEntry(CDC* pDC, CTKCommandBar* pBar) override {
    ++m_nFilled;
    SolidBackgroundLook::FillCommandBarEntry(pDC, pBar);
  }

 private:
  TKPaintTheme m_theme;
};

class ProgressTest : public cbtest::BarWindowFixture {
 protected:
  ~ProgressTest() override { tk_test::FakeUxTheme::Remove(); }

  // A tool bar under a look of the number holding one progress control,
  // laid out and painted.
  CTKControlProgress* Show(TKPaintTheme theme = TKPaintTheme::Default) {
    m_bar = std::make_unique<RowBar>(TKBarType::Normal, TKBarPosition::Top, &m_site);
    m_pLook = new NumberedLook(theme);
    m_bar->SetPaintManager(m_pLook);
    auto* pProgress = new CTKControlProgress();
    m_bar->GetControls()->Add(pProgress, 0);
    m_bar->OnRecalcLayout();
    m_bar->Redraw();
    pv::test::PumpUntilIdle();
    return pProgress;
  }
  // The bar is painted again as the window manager does.
  void Repaint() {
    m_bar->Redraw();
    pv::test::PumpUntilIdle();
  }
  int Highlight(const CRect& rc) const { return PixelsOfColour(m_bar.get(), rc, ::GetSysColor(COLOR_HIGHLIGHT)); }

  std::unique_ptr<RowBar> m_bar;
  NumberedLook* m_pLook = nullptr;
};

TEST_F(ProgressTest, SetPosClampsToTheRangeAndOnlyAChangeRepaints) {
  CTKControlProgress* pProgress = Show();
  EXPECT_EQ(pProgress->GetRect().Size(), CSize(100, 16));
  pProgress->SetRange(10, 60);
  struct Case {
    int nSet;
    int nPos;
  } cases[] = {{30, 30}, {5, 10}, {-2147483647 - 1, 10}, {61, 60}, {2147483647, 60}, {60, 60}, {10, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nSet);
    pv::test::PumpUntilIdle();
    const int nBefore = m_pLook->m_nFilled;
    const int nOld = pProgress->GetPos();
    pProgress->SetPos(c.nSet);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(pProgress->GetPos(), c.nPos);
    // Only a new position paints the bar again.
    EXPECT_EQ(m_pLook->m_nFilled > nBefore, c.nPos != nOld);
  }
  // A range set again as it is repaints nothing either.
  const int nBefore = m_pLook->m_nFilled;
  pProgress->SetRange(10, 60);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_pLook->m_nFilled, nBefore);
}

TEST_F(ProgressTest, TheClassicBarFillsItsShareOfTheInnerWidth) {
  CTKControlProgress* pProgress = Show();
  const CRect rc = pProgress->GetRect();
  CRect rcInner(rc);
  rcInner.DeflateRect(2, 2);
  // The frame in the shadow colour, the face inside, the share highlighted
  // from the left.
  struct Case {
    int nLower, nUpper, nPos;
    int nFilled;
  } cases[] = {
      {0, 100, 0, 0},      {0, 100, 50, 48},   {0, 100, 100, 96},    {0, 100, 33, 32},
      {-50, 50, 0, 48},    {0, 3, 1, 32},      {0, 1000000, 999999, 96},
      {-2147483647 - 1, 2147483647, 2147483647, 96},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nLower << ".." << c.nUpper << " at " << c.nPos);
    pProgress->SetRange(c.nLower, c.nUpper);
    pProgress->SetPos(c.nPos);
    Repaint();
    EXPECT_EQ(Highlight(rc), c.nFilled * rcInner.Height());
    EXPECT_EQ(Highlight(CRect(rcInner.left, rcInner.top, rcInner.left + c.nFilled, rcInner.bottom)),
              c.nFilled * rcInner.Height());
    const COLORREF clrShadow = ::GetSysColor(COLOR_BTNSHADOW);
    EXPECT_EQ(pv::test::WindowPixel(m_bar->GetSafeHwnd(), rc.left, rc.top), clrShadow);
    EXPECT_EQ(pv::test::WindowPixel(m_bar->GetSafeHwnd(), rc.right - 1, rc.bottom - 1), clrShadow);
  }
}

TEST_F(ProgressTest, ANarrowedRangeKeepsThePositionAndTheFillStaysInside) {
  CTKControlProgress* pProgress = Show();
  const CRect rc = pProgress->GetRect();
  CRect rcInner(rc);
  rcInner.DeflateRect(2, 2);
  pProgress->SetPos(80);
  pProgress->SetRange(0, 50);
  EXPECT_EQ(pProgress->GetPos(), 80);
  int nLower = -1, nUpper = -1;
  pProgress->GetRange(nLower, nUpper);
  EXPECT_EQ(nLower, 0);
  EXPECT_EQ(nUpper, 50);
  Repaint();
  // Full, and not one pixel further: the frame and the bar beyond keep
  // their colours.
  EXPECT_EQ(Highlight(rcInner), rcInner.Width() * rcInner.Height());
  EXPECT_EQ(Highlight(CRect(rcInner.right, 0, rc.right + 40, rc.bottom + 4)), 0);
  EXPECT_EQ(PixelsOfColour(m_bar.get(), CRect(rc.right, rc.top, rc.right + 40, rc.bottom), kBackground),
            40 * rc.Height());
  // Below the range the bar shows empty.
  pProgress->SetRange(90, 120);
  EXPECT_EQ(pProgress->GetPos(), 80);
  Repaint();
  EXPECT_EQ(Highlight(rc), 0);
  // The next SetPos brings it in.
  pProgress->SetPos(80);
  EXPECT_EQ(pProgress->GetPos(), 90);
}

TEST_F(ProgressTest, AnEmptyOrReversedRangeDrawsAnEmptyBar) {
  CTKControlProgress* pProgress = Show();
  const CRect rc = pProgress->GetRect();
  struct Case {
    int nLower, nUpper, nPos;
  } cases[] = {{50, 50, 50}, {60, 10, 30}, {0, 0, 0}, {2147483647, -2147483647 - 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nLower << ".." << c.nUpper);
    pProgress->SetRange(0, 100);
    pProgress->SetPos(c.nPos);
    pProgress->SetRange(c.nLower, c.nUpper);
    Repaint();
    EXPECT_EQ(Highlight(rc), 0);
    // Still a bar: framed, the face inside.
    EXPECT_EQ(pv::test::WindowPixel(m_bar->GetSafeHwnd(), rc.left, rc.top), ::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(pv::test::WindowPixel(m_bar->GetSafeHwnd(), rc.CenterPoint().x, rc.CenterPoint().y),
              ::GetSysColor(COLOR_BTNFACE));
  }
}

TEST_F(ProgressTest, TheDefaultAndOfficeLooksDrawClassicallyOnAThemedSystem) {
  tk_test::FakeUxThemeState state;
  state.classes.push_back(u"PROGRESS");
  struct Case {
    TKPaintTheme theme;
    bool bAppThemed;
    bool bChunks;
  } cases[] = {
      {TKPaintTheme::Default, true, false},
      {TKPaintTheme::Office, true, false},
      {TKPaintTheme::Office2003, true, true},
      {TKPaintTheme::NativeXP, true, true},
      // Visual styles off for the application.
      {TKPaintTheme::Office2003, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(TKPaintThemeNumber(c.theme));
    state.appThemed = c.bAppThemed;
    tk_test::FakeUxTheme::Install(state);
    CTKControlProgress* pProgress = Show(c.theme);
    pProgress->SetPos(50);
    Repaint();
    const auto& drawn = tk_test::FakeState().drawn;
    EXPECT_EQ(!drawn.empty(), c.bChunks);
    EXPECT_EQ(Highlight(pProgress->GetRect()) > 0, !c.bChunks);
    for (const auto& d : drawn) EXPECT_EQ(d.cls, u"PROGRESS");
    m_bar.reset();
  }
}

TEST_F(ProgressTest, ChunksStepByTheThemesSizesAndEndBeforeTheInnerEdge) {
  constexpr int kBar = 1, kChunk = 3;
  // The inner rectangle of a themed 100 x 16 bar is 92 x 10.
  struct Case {
    int nChunk, nSpace, nPos;
    std::vector<std::pair<int, int>> chunks;  // left and right, from the inner left
  } cases[] = {
      // 46 filled: seven chunks of 5, 7 apart.
      {5, 2, 50, {{0, 5}, {7, 12}, {14, 19}, {21, 26}, {28, 33}, {35, 40}, {42, 47}}},
      // Nothing filled, no chunk.
      {5, 2, 0, {}},
      // A chunk size of 0 is taken as 1: 9 filled, three chunks.
      {0, 2, 10, {{0, 1}, {3, 4}, {6, 7}}},
      // The last chunk is cut to end a pixel before the inner edge.
      {30, 0, 100, {{0, 30}, {30, 60}, {60, 90}, {90, 91}}},
      // A chunk with no room left before that pixel is not drawn.
      {10, 3, 100, {{0, 10}, {13, 23}, {26, 36}, {39, 49}, {52, 62}, {65, 75}, {78, 88}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nChunk << "+" << c.nSpace << " at " << c.nPos);
    tk_test::FakeUxThemeState state;
    state.classes.push_back(u"PROGRESS");
    state.ints[tk_test::FakeThemeKey{u"PROGRESS", 0, 0, 2411}] = c.nChunk;
    state.ints[tk_test::FakeThemeKey{u"PROGRESS", 0, 0, 2412}] = c.nSpace;
    tk_test::FakeUxTheme::Install(state);
    CTKControlProgress* pProgress = Show(TKPaintTheme::Office2003);
    pProgress->SetPos(c.nPos);
    tk_test::FakeState().drawn.clear();
    Repaint();
    const CRect rc = pProgress->GetRect();
    const auto& drawn = tk_test::FakeState().drawn;
    ASSERT_EQ(drawn.size(), c.chunks.size() + 1);
    EXPECT_EQ(drawn[0].part, kBar);
    EXPECT_EQ(CRect(drawn[0].rect), rc);
    for (size_t i = 0; i < c.chunks.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(drawn[i + 1].part, kChunk);
      EXPECT_EQ(CRect(drawn[i + 1].rect), CRect(rc.left + 4 + c.chunks[i].first, rc.top + 3,
                                                rc.left + 4 + c.chunks[i].second, rc.bottom - 3));
    }
    m_bar.reset();
  }
}

TEST_F(ProgressTest, AClickRunsNoCommand) {
  CTKControlProgress* pProgress = Show();
  pProgress->SetID(700);
  const POINT pt = m_bar->ScreenPoint(pProgress);
  pv::test::Click(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_site.Count(WM_COMMAND), 0);
  EXPECT_EQ(m_site.Count(TK_CBM_CONTROLNOTIFY), 0);
}

// ---- copies and the stored form ----

TEST_F(ProgressTest, CopiesAndTheStoredFormKeepRangeAndPosition) {
  cbtest::TestBar bar;
  struct Case {
    int nLower, nUpper, nPos, nWidth;
  } cases[] = {{0, 100, 0, 100}, {-20, 300, 120, 150}, {5, 5, 5, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nPos);
    bar.GetControls()->RemoveAll();
    auto* pProgress = new CTKControlProgress();
    bar.GetControls()->Add(pProgress, 0);
    pProgress->SetRange(c.nLower, c.nUpper);
    pProgress->SetPos(c.nPos);
    pProgress->SetWidth(c.nWidth);
    std::unique_ptr<CTKControl, void (*)(CTKControl*)> clone(pProgress->Clone(),
                                                             [](CTKControl* p) { p->InternalRelease(); });
    const std::vector<BYTE> bytes = cbtest::StoreControls(bar.GetControls());
    cbtest::TestBar other;
    ASSERT_TRUE(cbtest::LoadControls(other.GetControls(), bytes));
    for (CTKControl* pControl : {clone.get(), other.GetControl(0)}) {
      auto* pCopy = dynamic_cast<CTKControlProgress*>(pControl);
      ASSERT_NE(pCopy, nullptr);
      int nLower = 0, nUpper = 0;
      pCopy->GetRange(nLower, nUpper);
      EXPECT_EQ(nLower, c.nLower);
      EXPECT_EQ(nUpper, c.nUpper);
      EXPECT_EQ(pCopy->GetPos(), c.nPos);
      EXPECT_EQ(pCopy->GetWidth(), c.nWidth);
    }
    EXPECT_EQ(cbtest::StoreControls(other.GetControls()), bytes);
  }
}

}  // namespace progresstest
