// The quick-access toolbar, its menus and the keyboard tips drawn with the
// program's own theme package; with PRAVENOR_RIBBON_SHOTS naming a folder
// the frame, the menus and each tip (named with its screen place) are saved
// there as PNGs to look at.
#include <cstdlib>
#include <functional>
#include <string>

#include "tests/toolkit/commandbars/frameloop_support.h"
#include "tests/toolkit/ribbon/ribbon_support.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsoptions.h"
#include "toolkit/commandbars/framehook.h"
#include "toolkit/commandbars/keyboardtip.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/ribbon/ribbonquickaccess.h"
#include "toolkit/ribbon/ribbonres.h"

namespace ribbontest {
namespace {

// Builds a ribbon frame, drives it with simulated mouse and keyboard input, and captures what it
// draws at each stage. Opening a menu makes the frame's kTKRibbonContextMenu handler record the
// popup and post kShotUserActs, whose handler then runs the step the test stored in m_userActs.
// That step must therefore be set before the click that opens the menu. The drawing checks run on
// every pass, while files are written only when the folder variable is set.
constexpr UINT kShotUserActs = WM_APP + 72;

class RibbonQuickAccessShotTest : public RibbonTest {
 protected:
  RibbonQuickAccessShotTest() {
    GetResourceImages()->SetModule(AfxGetInstanceHandle(), u"OFFICE2007BLUE_INI", FALSE);
    CTKPaintManager::SetTheme(TKPaintTheme::Ribbon);
    ::SetWindowText(FrameHwnd(), u"Quick access - test frame");
    m_pCommandBars->GetCommandBarsOptions()->bShowKeyboardTips = TRUE;
    BuildTestRibbon();
    for (UINT nId : {ID_CUT, ID_COPY, ID_PASTE}) {
      CTKControl* pControl =
          m_pRibbon->GetQuickAccessControls()->AddByType(TKControlType::Button, static_cast<int>(nId));
      pControl->SetFlags(pControl->GetFlags() | kTKControlFlagManualUpdate);
    }
    // Taken after the three buttons are added, so that they count as the toolbar's defaults.
    m_pRibbon->GetQuickAccessControls()->CreateOriginalControls();
    m_pRibbon->EnableFrameTheme(TRUE);
    m_pFrame->m_handlers[kTKRibbonContextMenu] = [this](WPARAM, LPARAM lParam) -> LRESULT {
      // The popup arrives as a pointer in lParam. The work is posted rather than done here, so it
      // runs from a message loop after this notification has returned.
      m_pShowing = reinterpret_cast<CTKPopupBar*>(lParam);
      ::PostMessage(FrameHwnd(), kShotUserActs, 0, 0);
      return 0;
    };
    m_pFrame->m_handlers[kShotUserActs] = [this](WPARAM, LPARAM) -> LRESULT {
      // Moved out and cleared before the call, so each step runs once and a later menu with no
      // step set does nothing.
      std::function<void()> acts = std::move(m_userActs);
      m_userActs = nullptr;
      if (acts) acts();
      return 0;
    };
    pv::test::PumpUntilIdle();
    SetClientWidth(900);
    m_pRibbon->OnRecalcLayout();
    Idle();
  }
  // Runs before the base class destructor, while the bars and the ribbon still exist to be
  // switched back.
  ~RibbonQuickAccessShotTest() override {
    m_pCommandBars->HideKeyboardTips();
    m_pRibbon->SetTrackingMode(TKTrackingMode::Off);
    m_pRibbon->EnableFrameTheme(FALSE);
  }
  // Repaints and pumps even when nothing is saved; with a folder set, a failed save fails the
  // test.
  void Shot(const std::string& name, HWND hwnd = nullptr) {
    if (!hwnd) hwnd = FrameHwnd();
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    pv::test::PumpUntilIdle();
    if (const char* folder = std::getenv("PRAVENOR_RIBBON_SHOTS")) {
      EXPECT_TRUE(pv::test::SaveWindowPng(hwnd, (std::string(folder) + "/" + name + ".png").c_str()));
    }
  }
  // The menu shows, each visible item with text drawn over its face.
  void ExpectItemsDrawn(CTKPopupBar* pMenu) {
    ::UpdateWindow(pMenu->GetSafeHwnd());
    int nShown = 0;
    for (int i = 0; i < pMenu->GetControlCount(); ++i) {
      CTKControl* pItem = pMenu->GetControl(i);
      if (!pItem->IsVisible() || pItem->GetCaption().IsEmpty()) continue;
      const CRect rc = pItem->GetRect();
      // Samples the background three pixels in from the right edge at mid height, and takes that
      // colour as the item's face.
      const COLORREF face = Pixel(pMenu, CPoint(rc.right - 3, rc.CenterPoint().y));
      // The area less its face-coloured pixels is what was drawn on top: a 100 by 20 item with
      // 1950 face pixels leaves 50, which passes.
      EXPECT_GT(rc.Width() * rc.Height() - cbtest::PixelsOfColour(pMenu, rc, face), 10) << pItem->GetCaption();
      ++nShown;
    }
    // At least three items must have been checked, so an empty menu cannot pass.
    EXPECT_GT(nShown, 2);
  }

  CTKPopupBar* m_pShowing = nullptr;
  std::function<void()> m_userActs;
};

TEST_F(RibbonQuickAccessShotTest, TheToolbarItsMenusAndTheTipsShowInTheProgramsPackage) {
  CTKControl* pCut = m_pRibbon->GetQuickAccessControls()->GetAt(0);
  ASSERT_TRUE(pCut->IsVisible());
  Shot("qat_caption");

  // The customise button's menu.
  m_userActs = [&]() {
    ExpectItemsDrawn(m_pShowing);
    Shot("qat_customize_menu", m_pShowing->GetSafeHwnd());
    pv::test::KeyPress(VK_ESCAPE);
  };
  Click(m_pRibbon, m_pRibbon->GetControlQuickAccess()->GetRect().CenterPoint());
  CTKCommandBars::ClosePopups();
  pv::test::PumpUntilIdle();

  // A group control's context menu.
  m_userActs = [&]() {
    ExpectItemsDrawn(m_pShowing);
    Shot("qat_context_menu", m_pShowing->GetSafeHwnd());
    pv::test::KeyPress(VK_ESCAPE);
  };
  CTKControl* pBold = m_pRibbon->GetControls()->FindControl(static_cast<int>(ID_BOLD));
  // The input helpers are given screen coordinates, so the control's centre is converted first.
  const CPoint pt = ScreenPoint(m_pRibbon, pBold->GetRect().CenterPoint());
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::Click(pt.x, pt.y, pv::test::Button::Right);
  pv::test::PumpUntilIdle();
  CTKCommandBars::ClosePopups();
  pv::test::PumpUntilIdle();

  // Alt: the tips over the toolbar and the tabs, then a tab's groups.
  for (const UINT vk : {static_cast<UINT>(VK_MENU), static_cast<UINT>('H')}) {
    // The order matters: Alt brings up the first tips, and H then picks from them.
    pv::test::KeyPress(vk);
    cbtest::PumpWithPreTranslation();
    pv::test::PumpUntilIdle();
    ASSERT_GT(m_pCommandBars->GetKeyboardTipCount(), 2);
    Shot(vk == VK_MENU ? "qat_tips_level1" : "qat_tips_level2");
    for (int i = 0; i < m_pCommandBars->GetKeyboardTipCount(); ++i) {
      const HWND hwnd = m_pCommandBars->GetKeyboardTip(i)->GetSafeHwnd();
      CRect rc;
      ::GetWindowRect(hwnd, &rc);
      // A second-level tip at left 120, top 48 is saved as tip_2_120_48.
      Shot(
          "tip_" + std::to_string(vk == VK_MENU ? 1 : 2) + "_" + std::to_string(rc.left) + "_" + std::to_string(rc.top),
          hwnd);
    }
  }
  CRect rcFrame;
  ::GetWindowRect(FrameHwnd(), &rcFrame);
  if (const char* folder = std::getenv("PRAVENOR_RIBBON_SHOTS")) {
    if (FILE* f = std::fopen((std::string(folder) + "/frame_origin.txt").c_str(), "w")) {
      // Subtracting this origin from the numbers in a tip's name places it on the frame: 120,48
      // with the frame at 100,40 gives 20,8.
      std::fprintf(f, "%d %d\n", static_cast<int>(rcFrame.left), static_cast<int>(rcFrame.top));
      std::fclose(f);
    }
  }
}

}  // namespace
}  // namespace ribbontest
