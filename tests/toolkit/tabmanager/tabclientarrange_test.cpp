// Tile, cascade and icon arrangement of the MDI children under the tab
// client: under the image-drawn looks (themes 5 and 6) the children whose
// frames a frame hook draws have their frame computed while the hook holds
// its own style messages, and get the hook's 100 ms frame reset timer.
#include "tests/toolkit/tabmanager/tabclient_support.h"
#include "toolkit/commandbars/framehook.h"

namespace tabclienttest {
namespace {

// A child that answers the frame hook's query with a hook of its own (not
// hooked into anything) and records what the arrangement sends it.
class HookedChild : public AnsweringChild {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == CTKCommandBarsFrameHook::GetFrameHookMessage())
      return m_bAnswers ? reinterpret_cast<LRESULT>(&m_hook) : 0;
    if (message == WM_NCCALCSIZE && !wParam && m_hook.m_nLockCount > 0) ++m_nLockedCalcs;
    if (message == WM_TIMER && wParam == kTKFrameHookResetTimer) {
      m_arrTimerTicks.push_back(pv::Clock::TickCount64());
      ::KillTimer(m_hWnd, kTKFrameHookResetTimer);
      return 0;
    }
    return AnsweringChild::WindowProc(message, wParam, lParam);
  }
  CTKCommandBarsFrameHook m_hook;
  BOOL m_bAnswers = TRUE;
  int m_nLockedCalcs = 0;
  std::vector<std::uint64_t> m_arrTimerTicks;
};

class TabClientArrangeTest : public TabClientFixture {};

TEST_F(TabClientArrangeTest, HookedChildrenGetTheFrameResetTimer) {
  struct Case {
    int nTheme;
    UINT nMessage;
    BOOL bExpected;
  };
  const Case cases[] = {
      {6, WM_MDITILE, TRUE},     {6, WM_MDICASCADE, TRUE}, {5, WM_MDIICONARRANGE, TRUE},
      {5, WM_MDICASCADE, TRUE},  {2, WM_MDITILE, FALSE},   {0, WM_MDICASCADE, FALSE},
  };
  HookedChild* pHooked = AddChild<HookedChild>(u"Diary");
  HookedChild* pPlain = AddChild<HookedChild>(u"Contacts");
  pPlain->m_bAnswers = FALSE;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "theme " << c.nTheme << " message " << c.nMessage);
    CTKPaintManager::SetTheme(TKPaintThemeFromNumber(c.nTheme).value());
    pv::test::PumpUntilIdle();
    for (HookedChild* pChild : {pHooked, pPlain}) {
      pChild->m_nLockedCalcs = 0;
      pChild->m_arrTimerTicks.clear();
    }
    const std::uint64_t nStart = pv::Clock::TickCount64();
    ::SendMessage(m_pFrame->m_hWndMDIClient, c.nMessage, 0, 0);
    EXPECT_EQ(pHooked->m_hook.m_nLockCount, 0) << "the hook's count comes back down";
    EXPECT_EQ(pHooked->m_nLockedCalcs, c.bExpected ? 1 : 0);
    pv::Clock::AdvanceBy(99);
    pv::test::PumpUntilIdle();
    EXPECT_TRUE(pHooked->m_arrTimerTicks.empty()) << "not before 100 ms";
    pv::Clock::AdvanceBy(1);
    pv::test::PumpUntilIdle();
    if (c.bExpected) {
      ASSERT_EQ(pHooked->m_arrTimerTicks.size(), 1u);
      EXPECT_EQ(pHooked->m_arrTimerTicks[0] - nStart, 100u);
    } else {
      EXPECT_TRUE(pHooked->m_arrTimerTicks.empty());
    }
    EXPECT_EQ(pPlain->m_nLockedCalcs, 0) << "a child without a hook is left alone";
    EXPECT_TRUE(pPlain->m_arrTimerTicks.empty());
  }
}

// A child that closes itself while its frame is computed: the arrangement
// goes on without it and touches neither it nor its hook again.
class ClosingChild : public HookedChild {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NCCALCSIZE && !wParam && m_hook.m_nLockCount > 0 && m_bCloseOnCalc) {
      m_bCloseOnCalc = FALSE;
      ::SendMessage(::GetParent(m_hWnd), WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0);
      return 0;
    }
    return HookedChild::WindowProc(message, wParam, lParam);
  }
  BOOL m_bCloseOnCalc = TRUE;
};

TEST_F(TabClientArrangeTest, AChildClosingDuringTheArrangementIsLeftAlone) {
  CTKPaintManager::SetTheme(TKPaintTheme::Ribbon);
  pv::test::PumpUntilIdle();
  HookedChild* pStays = AddChild<HookedChild>(u"Diary");
  AddChild<ClosingChild>(u"Contacts");
  ::SendMessage(m_pFrame->m_hWndMDIClient, WM_MDITILE, 0, 0);
  pv::Clock::AdvanceBy(100);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(pStays->m_arrTimerTicks.size(), 1u);
  EXPECT_EQ(pStays->m_hook.m_nLockCount, 0);
  Idle();
  EXPECT_EQ(Captions(), std::vector<std::string>{"Diary"});
}

}  // namespace
}  // namespace tabclienttest
