// The popup animations on the fake clock: the rectangles each step copies,
// the time they take, and nothing at all without steps.
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/clock.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/themes/paintthemeplain.h"

namespace paintmanager_animation_test {

// Runs the plain look's popup animations from one small memory canvas to another and checks what
// the target shows at each wait. The fixture puts a fake clock in force and hooks a listener to
// it, so whenever the clock reports, the listener samples the screen canvas into a list of frames.
// A test then sets step count and duration through one helper and compares the frames and the
// elapsed ticks with values worked out from the canvas size. The source canvas gives each pixel a
// colour derived from its position, which lets a single sampled pixel prove which part of the
// picture was copied there.
constexpr int kWidth = 40;
constexpr int kHeight = 20;
// Black must not occur in the source picture, because Painted() counts whatever differs from it.
// Source() keeps blue at 7, so even its pixel (0, 0) is told apart. Its largest channels, 39 * 6 =
// 234 and 19 * 12 = 228, still fit a byte.
constexpr COLORREF kScreen = RGB(0, 0, 0);

// The popup's finished picture: every pixel tells where it came from.
COLORREF Source(int x, int y) { return RGB(x * 6, y * 12, 7); }

// A 32-bit memory DC.
struct Canvas {
  CDC dc;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  Canvas() {
    CWindowDC screen(nullptr);
    BYTE* pBits = nullptr;
    bitmap = CTKImageManager::CreateDIB32(screen.GetSafeHdc(), kWidth, -kHeight, &pBits);
    dc.Attach(::CreateCompatibleDC(screen.GetSafeHdc()));
    // The DC's own bitmap is kept so that the destructor can select it back; GDI does not delete a
    // bitmap that is still selected into a DC.
    old = ::SelectObject(dc.m_hDC, bitmap);
    dc.FillSolidRect(0, 0, kWidth, kHeight, kScreen);
  }
  // The order matters: deselect, delete the bitmap, then the DC. Detach() empties the wrapper
  // first, so the CDC member does not delete the same handle again.
  ~Canvas() {
    ::SelectObject(dc.m_hDC, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc.Detach());
  }
  COLORREF At(int x, int y) { return dc.GetPixel(x, y); }
  int Painted() {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) n += At(x, y) != kScreen;
    return n;
  }
};

struct SourceCanvas : Canvas {
  SourceCanvas() {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) dc.SetPixel(x, y, Source(x, y));
  }
};

// What the screen showed each time the animation waited.
struct Frame {
  std::uint64_t tick;
  int nPainted;
  COLORREF clrTopLeft;
  COLORREF clrCentre;
};

// The clock is the first member, so it is in force before the canvases are built and goes away
// after them.
class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pLook = new CTKPlainTheme();
    m_pLook->RefreshMetrics();
    // The lambda holds this and writes to m_frames, so TearDown must remove the listener before
    // the fixture is destroyed.
    m_nListener = pv::Clock::AddListener([this] {
      m_frames.push_back({pv::Clock::TickCount64(), m_screen.Painted(), m_screen.At(0, 0),
                          m_screen.At(kWidth / 2, kHeight / 2)});
    });
    m_nStart = pv::Clock::TickCount64();
  }
  void TearDown() override {
    pv::Clock::RemoveListener(m_nListener);
    m_pLook->InternalRelease();
  }
  // nTime is the length of the whole animation, not of a step: 100 over 4 steps waits 25 at a
  // time.
  void Animate(TKPopupAnimation kind, int nSteps, int nTime = 100) {
    m_pLook->m_nAnimationSteps = nSteps;
    m_pLook->m_nAnimationTime = nTime;
    m_pLook->AnimatePopup(&m_screen.dc, &m_source.dc, CRect(0, 0, kWidth, kHeight), static_cast<int>(kind));
  }
  std::uint64_t Elapsed() const { return pv::Clock::TickCount64() - m_nStart; }

  pv::FakeClockScope m_clock;
  CTKPlainTheme* m_pLook = nullptr;
  Canvas m_screen;
  SourceCanvas m_source;
  std::vector<Frame> m_frames;
  int m_nListener = 0;
  std::uint64_t m_nStart = 0;
};

TEST_F(AnimationTest, UnfoldGrowsTheBottomRightCornerFromTheTopLeft) {
  Animate(TKPopupAnimation::Unfold, 4);
  ASSERT_EQ(m_frames.size(), 4u);
  // At i = 1 the visible part is 10 x 5, so 50 pixels are painted and the corner shows Source(30,
  // 15), the start of the picture's last 10 x 5 block.
  for (int i = 1; i <= 4; ++i) {
    const Frame& frame = m_frames[i - 1];
    const int w = i * kWidth / 4, h = i * kHeight / 4;
    EXPECT_EQ(frame.nPainted, w * h) << i;
    EXPECT_EQ(frame.clrTopLeft, Source(kWidth - w, kHeight - h)) << i;
    EXPECT_EQ(frame.tick - m_nStart, static_cast<std::uint64_t>(25 * i)) << i;
  }
  EXPECT_EQ(m_screen.At(kWidth - 1, kHeight - 1), Source(kWidth - 1, kHeight - 1));
}

TEST_F(AnimationTest, SlideBringsTheBottomStripDownFromTheTop) {
  Animate(TKPopupAnimation::Slide, 5);
  ASSERT_EQ(m_frames.size(), 5u);
  // At i = 1 the strip is 4 rows high: 160 pixels, with Source(0, 16) at the top left. The fifth
  // step shows all 20 rows.
  for (int i = 1; i <= 5; ++i) {
    const Frame& frame = m_frames[i - 1];
    const int h = i * kHeight / 5;
    EXPECT_EQ(frame.nPainted, kWidth * h) << i;
    EXPECT_EQ(frame.clrTopLeft, Source(0, kHeight - h)) << i;
  }
  EXPECT_EQ(Elapsed(), 100u);
}

TEST_F(AnimationTest, FadeBlendsOverTheScreenAndLeavesTheLastStepToTheCaller) {
  Animate(TKPopupAnimation::Fade, 4);
  // Three blends at a quarter, a half and three quarters; each step padded
  // to 25 ms on the clock.
  ASSERT_EQ(m_frames.size(), 3u);
  const COLORREF clrFinal = Source(kWidth / 2, kHeight / 2);
  for (int i = 1; i <= 3; ++i) {
    // The centre colour is (120, 120, 7). At i = 2 alpha is 127 and the result (59, 59, 3). The
    // black background adds nothing, and blending over the previous frame instead of the original
    // screen would come out brighter.
    const int nAlpha = 255 * i / 4;
    const COLORREF clrExpected = RGB(GetRValue(clrFinal) * nAlpha / 256, GetGValue(clrFinal) * nAlpha / 256,
                                     GetBValue(clrFinal) * nAlpha / 256);
    EXPECT_EQ(m_frames[i - 1].clrCentre, clrExpected) << i;
  }
  EXPECT_EQ(Elapsed(), 75u);
  EXPECT_NE(m_screen.At(kWidth / 2, kHeight / 2), clrFinal);
}

TEST_F(AnimationTest, WithoutStepsOrWithOneFadeStepNothingIsDrawnAndNoTimePasses) {
  struct Case {
    TKPopupAnimation kind;
    int nSteps;
  } cases[] = {
      {TKPopupAnimation::Unfold, 0}, {TKPopupAnimation::Slide, 0}, {TKPopupAnimation::Fade, 0},
      {TKPopupAnimation::Slide, -3}, {TKPopupAnimation::Fade, 1},  {TKPopupAnimation::None, 4},
  };
  // Neither the screen, the frames nor the clock is reset between cases, so something drawn by one
  // case also fails those after it.
  for (const Case& c : cases) {
    Animate(c.kind, c.nSteps);
    EXPECT_EQ(m_screen.Painted(), 0) << static_cast<int>(c.kind) << " " << c.nSteps;
    EXPECT_TRUE(m_frames.empty()) << static_cast<int>(c.kind) << " " << c.nSteps;
    EXPECT_EQ(Elapsed(), 0u) << static_cast<int>(c.kind) << " " << c.nSteps;
  }
}

TEST_F(AnimationTest, ThePopupBarsEntryEndsShowingTheWholePicture) {
  for (const int nSteps : {0, 1, 4}) {
    for (const TKPopupAnimation kind : {TKPopupAnimation::Unfold, TKPopupAnimation::Fade}) {
      // The previous round leaves the whole picture behind, which would satisfy the checks without
      // any drawing.
      m_screen.dc.FillSolidRect(0, 0, kWidth, kHeight, kScreen);
      m_pLook->m_nAnimationSteps = nSteps;
      // Unlike AnimatePopup, this entry has to finish the picture itself: with 0 steps, or a fade
      // of 1, the animation alone draws nothing.
      m_pLook->AnimatePopupBar(&m_screen.dc, &m_source.dc, CRect(0, 0, kWidth, kHeight), static_cast<int>(kind));
      EXPECT_EQ(m_screen.At(kWidth / 2, kHeight / 2), Source(kWidth / 2, kHeight / 2)) << nSteps;
      EXPECT_EQ(m_screen.At(kWidth - 1, 0), Source(kWidth - 1, 0)) << nSteps;
    }
  }
}

}  // namespace paintmanager_animation_test
