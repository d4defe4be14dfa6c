// A short menu growing to its hidden commands in the base look, on the fake
// clock: the commands that showed before keep their rows, the new ones grow
// step by step; without steps nothing is drawn and no time passes, and the
// menu still ends whole.
#include <gtest/gtest.h>

#include <vector>

#include "tests/toolkit/commandbars/popupbar_support.h"
#include "toolkit/themes/paintthemeplain.h"

namespace expandinganimation_test {

constexpr COLORREF kBackdrop = RGB(255, 0, 0);

// The plain look, answering what each expansion returned.
class ExpandingLook : public CTKPlainTheme {
 public:
  int AnimateExpanding(CTKCommandBar* pBar, CDC* pWindowDC, CDC* pBufferDC, BOOL bDownwards) override {
    const int nResult = CTKPlainTheme::AnimateExpanding(pBar, pWindowDC, pBufferDC, bDownwards);
    m_results.push_back(nResult);
    m_downwards.push_back(bDownwards);
    return nResult;
  }
  std::vector<int> m_results;
  std::vector<BOOL> m_downwards;
};

using Row = std::vector<COLORREF>;

class ExpandingAnimationTest : public cbtest::PopupBarTest {
 protected:
  ExpandingAnimationTest() {
    m_pLook = new ExpandingLook();
    m_pLook->RefreshMetrics();
    // The commands have no handler, so they are disabled, and a selected
    // disabled command has no embossed shadow: with the selection free to
    // move while the menu grows, the rows compare pixel for pixel only
    // without embossing.
    m_pLook->m_bEmbossedDisabledText = FALSE;
    m_pLook->InternalAddRef();
    m_commandBars.SetPaintManager(m_pLook);
    Options()->nAnimationType = static_cast<int>(TKPopupAnimation::Slide);
    Options()->bAlwaysShowFullMenus = FALSE;
    m_backdrop.CreateEx(0, AfxRegisterWndClass(0, nullptr, ::CreateSolidBrush(kBackdrop)), u"",
                        WS_POPUP | WS_VISIBLE, 0, 0, 1280, 800, nullptr, nullptr);
    pv::test::PumpUntilIdle();
  }
  ~ExpandingAnimationTest() override {
    if (m_nListener) pv::Clock::RemoveListener(m_nListener);
    if (m_menu) m_menu->SetTrackingMode(TKTrackingMode::Off);
    m_menu.reset();
    m_backdrop.DestroyWindow();
    m_pLook->InternalRelease();
  }
  static Row RowOf(HWND hWnd, int y, int nWidth) {
    Row row;
    for (int x = 0; x < nWidth; ++x) row.push_back(pv::test::WindowPixel(hWnd, x, y));
    return row;
  }
  // A menu of five commands, the second and fourth rarely used, popped up
  // at the point; every frame the expansion waits on is kept.
  void OpenShortMenu(int x, int y) {
    m_menu = NewMenu(5);
    Options()->m_mapHiddenCommands.SetAt(201, TRUE);
    Options()->m_mapHiddenCommands.SetAt(203, TRUE);
    ASSERT_TRUE(m_menu->PopupAt(x, y));
    pv::test::PumpUntilIdle();
    ASSERT_EQ(ShownCommands(m_menu.get()), 3);
    m_nListener = pv::Clock::AddListener([this] {
      HWND hWnd = m_menu->GetSafeHwnd();
      CRect rc;
      ::GetClientRect(hWnd, &rc);
      std::vector<Row> frame;
      for (int y = 0; y < rc.Height(); ++y) frame.push_back(RowOf(hWnd, y, rc.Width()));
      m_frames.push_back(frame);
    });
  }
  void Expand() {
    m_nStart = pv::Clock::TickCount64();
    pv::test::Chord(FCONTROL, VK_DOWN);
    pv::test::PumpUntilIdle();
    ASSERT_TRUE(m_menu->IsExpanded());
  }
  std::vector<Row> FinalPicture() {
    HWND hWnd = m_menu->GetSafeHwnd();
    CRect rc;
    ::GetClientRect(hWnd, &rc);
    std::vector<Row> picture;
    for (int y = 0; y < rc.Height(); ++y) picture.push_back(RowOf(hWnd, y, rc.Width()));
    return picture;
  }
  CRect RectOf(int nId) { return m_menu->GetControls()->FindControl(nId)->GetRect(); }

  ExpandingLook* m_pLook = nullptr;
  CWnd m_backdrop;
  cbtest::PopupPtr m_menu;
  std::vector<std::vector<Row>> m_frames;
  int m_nListener = 0;
  std::uint64_t m_nStart = 0;
};

TEST_F(ExpandingAnimationTest, OldRowsKeepTheirHeightWhileNewRowsGrowDownwards) {
  m_pLook->m_nAnimationSteps = 2;
  m_pLook->m_nAnimationTime = 100;
  OpenShortMenu(100, 100);
  Expand();
  ASSERT_EQ(m_pLook->m_results, (std::vector<int>{2}));
  EXPECT_EQ(m_pLook->m_downwards, (std::vector<BOOL>{TRUE}));
  ASSERT_EQ(m_frames.size(), 2u) << "one wait after each step";
  EXPECT_EQ(pv::Clock::TickCount64() - m_nStart, 100u);

  const std::vector<Row> final = FinalPicture();
  const CRect rc201 = RectOf(201), rc202 = RectOf(202), rc203 = RectOf(203), rc204 = RectOf(204);
  const int h201 = rc201.Height(), h203 = rc203.Height();
  ASSERT_GT(h201, 4);
  ASSERT_EQ(rc202.top, rc201.bottom);
  // Half way: the first command and the border above it in place; the new
  // second command half its height; the third command right under it, its
  // rows copied whole; then the fourth at half height and the fifth.
  const std::vector<Row>& half = m_frames[0];
  for (int y = 0; y < rc201.top; ++y) EXPECT_EQ(half[y], final[y]) << y;
  const int nShift201 = h201 - h201 / 2;
  for (int y = rc202.top; y < rc202.bottom; ++y) EXPECT_EQ(half[y - nShift201], final[y]) << y;
  const int nShift203 = nShift201 + h203 - h203 / 2;
  for (int y = rc204.top; y < rc204.bottom; ++y) EXPECT_EQ(half[y - nShift203], final[y]) << y;
  // The stretched rows come from the new command's own rows.
  for (int y = rc201.top; y < rc201.top + h201 / 2; ++y) {
    bool bFound = false;
    for (int ySource = rc201.top; ySource < rc201.bottom && !bFound; ++ySource) bFound = half[y] == final[ySource];
    EXPECT_TRUE(bFound) << y;
  }
  // Below the grown picture the screen under the menu still shows.
  const int nBottom = static_cast<int>(final.size()) - nShift203;
  for (int y = nBottom; y < static_cast<int>(final.size()); ++y) EXPECT_EQ(half[y][0], kBackdrop) << y;
  // The last step is the finished menu.
  EXPECT_EQ(m_frames[1], final);
}

TEST_F(ExpandingAnimationTest, GrowingUpwardsTheRowsAreLaidFromTheBottom) {
  m_pLook->m_nAnimationSteps = 2;
  m_pLook->m_nAnimationTime = 100;
  // Opened upwards from the screen's foot, the menu keeps its bottom.
  OpenShortMenu(100, 799);
  Expand();
  ASSERT_EQ(m_pLook->m_downwards, (std::vector<BOOL>{FALSE}));
  ASSERT_EQ(m_frames.size(), 2u);
  const std::vector<Row> final = FinalPicture();
  const int nHeight = static_cast<int>(final.size());
  const CRect rc201 = RectOf(201), rc203 = RectOf(203), rc204 = RectOf(204), rc200 = RectOf(200);
  const std::vector<Row>& half = m_frames[0];
  // The fifth command and the border under it in place.
  for (int y = rc204.top; y < nHeight; ++y) EXPECT_EQ(half[y], final[y]) << y;
  // The first command above both half-grown ones.
  const int nShift = (rc201.Height() - rc201.Height() / 2) + (rc203.Height() - rc203.Height() / 2);
  for (int y = rc200.top; y < rc200.bottom; ++y) EXPECT_EQ(half[y + nShift], final[y]) << y;
  EXPECT_EQ(m_frames[1], final);
}

TEST_F(ExpandingAnimationTest, WithoutStepsNothingIsAnimatedAndTheMenuEndsWhole) {
  m_pLook->m_nAnimationSteps = 0;
  OpenShortMenu(100, 100);
  Expand();
  EXPECT_EQ(m_pLook->m_results, (std::vector<int>{0}));
  EXPECT_TRUE(m_frames.empty());
  EXPECT_EQ(pv::Clock::TickCount64(), m_nStart);
  // The last command's row shows the menu, not the screen under it.
  const CRect rc204 = RectOf(204);
  EXPECT_NE(pv::test::WindowPixel(m_menu->GetSafeHwnd(), rc204.left + 2, rc204.CenterPoint().y), kBackdrop);
}

}  // namespace expandinganimation_test
