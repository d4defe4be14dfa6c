// A bar whose animation is on cross-fades what changes: the window manager
// paints the bar, the pointer moves over it, the fake clock steps the fade
// and the pixels are read from the window's surface.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/toolkit/commandbars/barwindow_support.h"
#include "tests/toolkit/commandbars/popupbar_support.h"
#include "toolkit/commandbars/commandbaranimation.h"

namespace baranimation_test {

using cbtest::RowBar;

constexpr COLORREF kFadeBarColour = RGB(230, 230, 240);
constexpr COLORREF kFadeHotColour = RGB(255, 200, 60);
constexpr COLORREF kFadeCheckedColour = RGB(40, 90, 200);

// Draws as a look does: the bar's background, a hot or checked control's
// fill and the caption.
class FadeLook : public cbtest::SolidBackgroundLook {
 public:
  FadeLook() : SolidBackgroundLook(kFadeBarColour) {}
  CSize DrawControl(CDC* pDC, CTKControl* pControl, BOOL bDraw) override {
    if (!bDraw) return TestPaintManager::DrawControl(pDC, pControl, FALSE);
    CRect rc = pControl->GetRect();
    if (pControl->GetSelected()) pDC->FillSolidRect(&rc, kFadeHotColour);
    else if (pControl->GetChecked()) pDC->FillSolidRect(&rc, kFadeCheckedColour);
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->DrawText(StripMnemonics(pControl->GetCaption()), &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    return CSize(0, 0);
  }
};

// Where the switch that turns the fades on lives.
enum class Switch { Bar, Look };

// The pixels of a client rectangle, row by row.
std::vector<COLORREF> Pixels(HWND hwnd, const CRect& rc) {
  std::vector<COLORREF> pixels;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) pixels.push_back(pv::test::WindowPixel(hwnd, x, y));
  return pixels;
}

// Each colour byte of a step: the new image a/255 of the way over the old.
std::vector<COLORREF> Blend(const std::vector<COLORREF>& oldPixels, const std::vector<COLORREF>& newPixels, int a) {
  std::vector<COLORREF> blend;
  auto mix = [a](int nNew, int nOld) { return (nNew * a + nOld * (255 - a)) >> 8; };
  for (size_t i = 0; i < oldPixels.size(); ++i) {
    const COLORREF o = oldPixels[i];
    const COLORREF n = newPixels[i];
    blend.push_back(
        RGB(mix(GetRValue(n), GetRValue(o)), mix(GetGValue(n), GetGValue(o)), mix(GetBValue(n), GetBValue(o))));
  }
  return blend;
}

class BarAnimationTest : public cbtest::BarWindowFixture {
 protected:
  // A tool bar of three buttons in the drawing look, shown and painted.
  explicit BarAnimationTest(Switch where = Switch::Bar) : m_bar(TKBarType::Normal, TKBarPosition::Top, &m_site) {
    auto* pLook = new FadeLook();
    if (where == Switch::Look) pLook->m_bEnableAnimation = TRUE;
    m_bar.SetPaintManager(pLook);
    m_pCut = m_bar.Add(TKControlType::Button, 301, u"&Cut");
    m_pCopy = m_bar.Add(TKControlType::Button, 302, u"C&opy");
    m_pPaste = m_bar.Add(TKControlType::Button, 303, u"&Paste");
    m_bar.OnRecalcLayout();
    if (where == Switch::Bar) m_bar.SetAnimationEnabled(TRUE);
    ::SetActiveWindow(m_bar.GetSafeHwnd());
    pv::test::PumpUntilIdle();
  }
  void PointAt(const CTKControl* pControl) {
    const POINT pt = m_bar.ScreenPoint(pControl);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
  }
  HWND Hwnd() const { return m_bar.GetSafeHwnd(); }
  CTKCommandBarAnimation* Animation() const { return m_bar.GetAnimation(); }
  // What the bar shows when painted afresh without its image.
  std::vector<COLORREF> PlainPaint(const CRect& rc) {
    Animation()->DeleteCache();
    ::InvalidateRect(Hwnd(), nullptr, FALSE);
    pv::test::PumpUntilIdle();
    return Pixels(Hwnd(), rc);
  }

  RowBar m_bar;
  CTKControl* m_pCut;
  CTKControl* m_pCopy;
  CTKControl* m_pPaste;
};

class BarAnimationSwitchTest : public BarAnimationTest, public ::testing::WithParamInterface<Switch> {
 protected:
  BarAnimationSwitchTest() : BarAnimationTest(GetParam()) {}
};

// The pointer moves on from a hot button: its highlight fades out in five
// blended steps 50 ms apart, then shows the plain button.
TEST_P(BarAnimationSwitchTest, ALeavingHighlightFadesInSixStepsOf50Milliseconds) {
  PointAt(m_pCut);
  ASSERT_EQ(m_bar.GetSelected(), 0);
  const CRect rc = m_pCut->GetRect();
  const std::vector<COLORREF> hot = Pixels(Hwnd(), rc);
  EXPECT_EQ(pv::test::WindowPixel(Hwnd(), rc.left + 1, rc.top + 1), kFadeHotColour);

  PointAt(m_pCopy);
  ASSERT_EQ(m_bar.GetSelected(), 1);
  EXPECT_TRUE(Animation()->IsTimerRunning());
  // The button the pointer reached lights up at once.
  EXPECT_EQ(pv::test::WindowPixel(Hwnd(), m_pCopy->GetRect().left + 1, m_pCopy->GetRect().top + 1), kFadeHotColour);
  std::vector<std::vector<COLORREF>> steps{Pixels(Hwnd(), rc)};
  for (int i = 0; i < 5; ++i) {
    pv::test::AdvanceAndPump(50);
    steps.push_back(Pixels(Hwnd(), rc));
  }
  const std::vector<COLORREF> plain = steps.back();
  steps.pop_back();
  EXPECT_NE(plain, hot);
  EXPECT_EQ(pv::test::WindowPixel(Hwnd(), rc.left + 1, rc.top + 1), kFadeBarColour);
  const int alphas[] = {42, 85, 127, 170, 212};
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(alphas[i]);
    EXPECT_EQ(steps[i], Blend(hot, plain, alphas[i]));
  }
  // Done: the timer is gone and the last image stays.
  EXPECT_FALSE(Animation()->IsTimerRunning());
  pv::test::AdvanceAndPump(200);
  EXPECT_EQ(Pixels(Hwnd(), rc), plain);
  // The final image is what a plain paint draws.
  EXPECT_EQ(PlainPaint(rc), plain);
}

INSTANTIATE_TEST_SUITE_P(BarOrLook, BarAnimationSwitchTest, ::testing::Values(Switch::Bar, Switch::Look),
                         [](const ::testing::TestParamInfo<Switch>& info) {
                           return info.param == Switch::Bar ? "BarSwitch" : "LookSwitch";
                         });

// A redraw that changes no pixel starts nothing; a changed control does.
TEST_F(BarAnimationTest, OnlyARedrawThatChangesPixelsStartsAFade) {
  struct Case {
    const char* what;
    std::function<void()> change;
    bool fades;
  };
  const CRect rcPaste = m_pPaste->GetRect();
  const Case cases[] = {
      {"the same button redrawn", [&] { m_bar.Redraw(&rcPaste, TRUE); }, false},
      {"a check mark set", [&] { m_pPaste->SetChecked(1); }, true},
      {"the check mark cleared", [&] { m_pPaste->SetChecked(0); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(Animation()->IsTimerRunning(), c.fades);
    EXPECT_EQ(Animation()->GetAnimationCount(), c.fades ? 1 : 0);
    pv::test::AdvanceAndPump(300);
    EXPECT_FALSE(Animation()->IsTimerRunning());
  }
  EXPECT_EQ(pv::test::WindowPixel(Hwnd(), m_pPaste->GetRect().left + 1, m_pPaste->GetRect().top + 1), kFadeBarColour);
}

// A plain redraw over a fade wins: one that covers part of it keeps that
// part plain while the rest fades on; one that covers it ends it.
TEST_F(BarAnimationTest, APlainRedrawOverAFadeCutsItOutOrEndsIt) {
  PointAt(m_pCut);
  const CRect rc = m_pCut->GetRect();
  const CRect rcLeft(rc.left, rc.top, rc.CenterPoint().x, rc.bottom);
  const CRect rcRight(rcLeft.right, rc.top, rc.right, rc.bottom);
  const std::vector<COLORREF> hot = Pixels(Hwnd(), rc);
  const std::vector<COLORREF> hotRight = Pixels(Hwnd(), rcRight);
  PointAt(m_pCopy);
  ASSERT_EQ(Animation()->GetAnimationCount(), 1);

  m_bar.Redraw(&rcLeft, FALSE);
  const std::vector<COLORREF> plainLeft = Pixels(Hwnd(), rcLeft);
  EXPECT_EQ(pv::test::WindowPixel(Hwnd(), rcLeft.left + 1, rcLeft.top + 1), kFadeBarColour);
  pv::test::AdvanceAndPump(50);
  EXPECT_EQ(Pixels(Hwnd(), rcLeft), plainLeft);
  const std::vector<COLORREF> rightAt85 = Pixels(Hwnd(), rcRight);
  pv::test::AdvanceAndPump(200);
  EXPECT_FALSE(Animation()->IsTimerRunning());
  EXPECT_EQ(Pixels(Hwnd(), rcLeft), plainLeft);
  EXPECT_EQ(rightAt85, Blend(hotRight, Pixels(Hwnd(), rcRight), 85));

  // The pointer comes back while the button fades out: the highlight is
  // redrawn plainly over the whole fade, which ends there (only the button
  // the pointer left fades now).
  PointAt(m_pCut);
  PointAt(m_pCopy);
  ASSERT_EQ(Animation()->GetAnimationCount(), 1);
  PointAt(m_pCut);
  EXPECT_EQ(Animation()->GetAnimationCount(), 1);
  EXPECT_EQ(Pixels(Hwnd(), rc), hot);
  pv::test::AdvanceAndPump(300);
  EXPECT_EQ(Pixels(Hwnd(), rc), hot);
  EXPECT_FALSE(Animation()->IsTimerRunning());
}

// A bar made larger paints its new part: the image of the old size is not
// shown again, and fades go on in the new one.
TEST_F(BarAnimationTest, ASizeChangeDropsTheImage) {
  CRect rcWindow;
  m_bar.GetWindowRect(&rcWindow);
  const int nOldWidth = rcWindow.Width();
  m_bar.SetWindowPos(nullptr, 0, 0, nOldWidth + 120, rcWindow.Height() + 20,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(pv::test::WindowPixel(Hwnd(), nOldWidth + 60, 5), kFadeBarColour);
  EXPECT_EQ(pv::test::WindowPixel(Hwnd(), 5, rcWindow.Height() + 10), kFadeBarColour);

  PointAt(m_pCut);
  PointAt(m_pCopy);
  EXPECT_EQ(Animation()->GetAnimationCount(), 1);
  pv::test::AdvanceAndPump(300);
  const CRect rc = m_pCut->GetRect();
  EXPECT_EQ(Pixels(Hwnd(), rc), PlainPaint(rc));
}

// A bar told always to paint through its image, with animation off, shows
// each change at its next paint and fades nothing.
TEST_F(BarAnimationTest, ABarAlwaysPaintedThroughItsImageShowsChangesWithoutFading) {
  m_bar.SetAnimationEnabled(FALSE);
  m_bar.SetAlwaysAnimatedPaint(TRUE);
  pv::test::PumpUntilIdle();
  EXPECT_TRUE(Animation()->HasCache());
  const CRect rcCut = m_pCut->GetRect();
  const CRect rcCopy = m_pCopy->GetRect();
  PointAt(m_pCut);
  EXPECT_EQ(pv::test::WindowPixel(Hwnd(), rcCut.left + 1, rcCut.top + 1), kFadeHotColour);
  PointAt(m_pCopy);
  EXPECT_FALSE(Animation()->IsTimerRunning());
  EXPECT_EQ(pv::test::WindowPixel(Hwnd(), rcCut.left + 1, rcCut.top + 1), kFadeBarColour);
  EXPECT_EQ(pv::test::WindowPixel(Hwnd(), rcCopy.left + 1, rcCopy.top + 1), kFadeHotColour);
  // A window uncovered again shows the image as it now stands.
  ::InvalidateRect(Hwnd(), nullptr, FALSE);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(pv::test::WindowPixel(Hwnd(), rcCut.left + 1, rcCut.top + 1), kFadeBarColour);
  EXPECT_EQ(pv::test::WindowPixel(Hwnd(), rcCopy.left + 1, rcCopy.top + 1), kFadeHotColour);
}

// What changes while the bar is hidden shows when it is shown again: its
// image of before is not put back.
TEST_F(BarAnimationTest, AShownBarShowsWhatChangedWhileHidden) {
  const CRect rc = m_pPaste->GetRect();
  ASSERT_EQ(pv::test::WindowPixel(Hwnd(), rc.left + 1, rc.top + 1), kFadeBarColour);
  m_bar.ShowWindow(SW_HIDE);
  pv::test::PumpUntilIdle();
  m_pPaste->SetChecked(1);
  m_bar.ShowWindow(SW_SHOWNA);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(pv::test::WindowPixel(Hwnd(), rc.left + 1, rc.top + 1), kFadeCheckedColour);
}

// The bar's window goes in the middle of a fade: the fade and its timer go
// with it, and a bar released meanwhile is never reached again.
TEST_F(BarAnimationTest, DestroyingTheBarMidFadeStopsIt) {
  PointAt(m_pCut);
  PointAt(m_pCopy);
  ASSERT_TRUE(Animation()->IsTimerRunning());
  m_bar.DestroyWindow();
  EXPECT_FALSE(Animation()->IsTimerRunning());
  EXPECT_EQ(Animation()->GetAnimationCount(), 0);
  EXPECT_FALSE(Animation()->HasCache());
  pv::test::AdvanceAndPump(300);

  auto* pBar = new RowBar(TKBarType::Normal, TKBarPosition::Top, &m_site);
  pBar->SetPaintManager(new FadeLook());
  CTKControl* pFirst = pBar->Add(TKControlType::Button, 401, u"One");
  CTKControl* pSecond = pBar->Add(TKControlType::Button, 402, u"Two");
  pBar->SetAnimationEnabled(TRUE);
  ::SetActiveWindow(pBar->GetSafeHwnd());
  pv::test::PumpUntilIdle();
  POINT pt = pBar->ScreenPoint(pFirst);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  pt = pBar->ScreenPoint(pSecond);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  ASSERT_TRUE(pBar->GetAnimation()->IsTimerRunning());
  pBar->InternalRelease();
  pv::test::AdvanceAndPump(300);
}

// A menu paints through the same image: the item the pointer leaves fades
// out like a tool-bar button.
class MenuFadeTest : public cbtest::PopupBarTest {};

TEST_F(MenuFadeTest, TheItemThePointerLeavesFadesOut) {
  auto* pLook = new FadeLook();
  pLook->m_bEnableAnimation = TRUE;
  m_commandBars.SetPaintManager(pLook);
  // Items without a handler stay enabled, so that the pointer lights them.
  Options()->bDisableCommandIfNoHandler = FALSE;
  cbtest::PopupPtr menu = NewMenu(3);
  // The pointer comes from outside the menu.
  pv::test::MouseMove(10, 10);
  pv::test::PumpUntilIdle();
  ASSERT_TRUE(menu->PopupAt(300, 300));
  pv::test::PumpUntilIdle();
  const HWND hwnd = menu->GetSafeHwnd();
  CTKControl* pFirst = menu->GetControl(0);
  CTKControl* pSecond = menu->GetControl(1);
  auto pointAt = [&](const CTKControl* pItem) {
    CPoint pt = pItem->GetRect().CenterPoint();
    menu->ClientToScreen(&pt);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
  };
  pointAt(pFirst);
  ASSERT_EQ(menu->GetSelected(), 0);
  const CRect rc = pFirst->GetRect();
  const std::vector<COLORREF> hot = Pixels(hwnd, rc);
  EXPECT_EQ(pv::test::WindowPixel(hwnd, rc.left + 1, rc.top + 1), kFadeHotColour);

  pointAt(pSecond);
  ASSERT_EQ(menu->GetSelected(), 1);
  const std::vector<COLORREF> first = Pixels(hwnd, rc);
  pv::test::AdvanceAndPump(50);
  const std::vector<COLORREF> second = Pixels(hwnd, rc);
  pv::test::AdvanceAndPump(200);
  const std::vector<COLORREF> plain = Pixels(hwnd, rc);
  EXPECT_EQ(pv::test::WindowPixel(hwnd, rc.left + 1, rc.top + 1), kFadeBarColour);
  EXPECT_EQ(first, Blend(hot, plain, 42));
  EXPECT_EQ(second, Blend(hot, plain, 85));
  EXPECT_FALSE(menu->GetAnimation()->IsTimerRunning());
  menu->SetTrackingMode(TKTrackingMode::Off);
}

// The last reference to an open menu goes in the middle of a fade: the menu
// leaves tracking, its window and its fade go, and it is deleted once.
TEST_F(MenuFadeTest, ReleasingAnOpenMenuMidFadeEndsItOnce) {
  auto* pLook = new FadeLook();
  pLook->m_bEnableAnimation = TRUE;
  m_commandBars.SetPaintManager(pLook);
  Options()->bDisableCommandIfNoHandler = FALSE;
  cbtest::PopupPtr menu = NewMenu(2);
  pv::test::MouseMove(10, 10);
  pv::test::PumpUntilIdle();
  ASSERT_TRUE(menu->PopupAt(400, 300));
  pv::test::PumpUntilIdle();
  for (int i = 0; i < 2; ++i) {
    CPoint pt = menu->GetControl(i)->GetRect().CenterPoint();
    menu->ClientToScreen(&pt);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
  }
  ASSERT_TRUE(menu->IsTrackingMode());
  ASSERT_TRUE(menu->GetAnimation()->IsTimerRunning());
  const HWND hwnd = menu->GetSafeHwnd();
  menu.reset();
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(GetMouseManager()->GetTrackedCount(), 0);
  pv::test::AdvanceAndPump(300);
}

}  // namespace baranimation_test
