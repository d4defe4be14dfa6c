// The test ribbon drawn with the program's own theme package (theme 6 over
// the blue package): it shows, and with PRAVENOR_RIBBON_SHOTS naming a
// folder its frame is saved there as PNGs to look at.
#include <cstdlib>
#include <string>

#include "tests/toolkit/ribbon/ribbon_support.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/framehook.h"
#include "toolkit/commandbars/popupbar.h"

namespace ribbontest {
namespace {

class RibbonShotTest : public RibbonTest {
 protected:
  RibbonShotTest() {
    // The package compiled into the program instead of the tests' own.
    GetResourceImages()->SetModule(AfxGetInstanceHandle(), u"OFFICE2007BLUE_INI", FALSE);
    CTKPaintManager::SetTheme(TKPaintTheme::Ribbon);
    ::SetWindowText(FrameHwnd(), u"Ribbon - test frame");
    BuildTestRibbon();
    CTKRibbonTab* pTab = m_pRibbon->AddTab(IDT_PLAIN);
    pTab->SetContextColor(static_cast<int>(TKRibbonContextColor::Green));
    pTab->SetContextCaption(u"Picture Tools");
    pTab->AddGroup(IDG_SHOW);
    m_pRibbon->EnableFrameTheme(TRUE);
    pv::test::PumpUntilIdle();
    Idle();
  }
  ~RibbonShotTest() override { m_pRibbon->EnableFrameTheme(FALSE); }
  void Shot(const char* name, HWND hwnd = nullptr) {
    if (!hwnd) hwnd = FrameHwnd();
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    pv::test::PumpUntilIdle();
    if (const char* folder = std::getenv("PRAVENOR_RIBBON_SHOTS")) {
      EXPECT_TRUE(pv::test::SaveWindowPng(hwnd, (std::string(folder) + "/" + name + ".png").c_str()));
    }
  }
};

TEST_F(RibbonShotTest, TheTestRibbonShowsInThePackageOfTheProgram) {
  ASSERT_TRUE(GetResourceImages()->IsLoaded());
  ASSERT_TRUE(CTKRibbonPaintManager::HasImage(u"RIBBONTAB"));
  const COLORREF clrFace = m_pRibbon->GetRibbonPaintManager()->GetRibbonFace();
  SetClientWidth(900);
  ASSERT_GT(RibbonHeight(), 0);
  // The selected tab and a group are drawn over the face.
  const CRect rcTab = m_pRibbon->GetTab(0)->GetRect();
  EXPECT_NE(Pixel(m_pRibbon, CPoint(rcTab.CenterPoint().x, rcTab.top + 3)), clrFace);
  const CRect rcGroup = m_pRibbon->FindGroup(IDG_CLIPBOARD)->GetRect();
  EXPECT_NE(Pixel(m_pRibbon, CPoint(rcGroup.left + 3, rcGroup.bottom - 3)), clrFace);
  Shot("ribbon_900");
  SetClientWidth(420);
  Shot("ribbon_420");
  // A group reduced to its button opens in a pop-up.
  SetClientWidth(330);
  CTKRibbonGroup* pEdit = m_pRibbon->FindGroup(IDG_EDIT);
  ASSERT_TRUE(pEdit->IsReduced());
  Shot("ribbon_330");
  Click(m_pRibbon, pEdit->GetControlGroupPopup()->GetRect().CenterPoint());
  CTKCommandBar* pGroupPopup = pEdit->GetControlGroupPopup()->GetCommandBar();
  ASSERT_TRUE(pGroupPopup && ::IsWindowVisible(pGroupPopup->GetSafeHwnd()));
  Shot("ribbon_group_popup", pGroupPopup->GetSafeHwnd());
  CTKCommandBars::ClosePopups();
  pv::test::PumpUntilIdle();
  // Minimised, a tab opens its groups in a pop-up.
  SetClientWidth(900);
  m_pRibbon->SetMinimized(TRUE);
  Idle();
  Shot("ribbon_minimised");
  Click(m_pRibbon, m_pRibbon->GetTab(1)->GetRect().CenterPoint());
  CTKCommandBar* pTabPopup = m_pRibbon->GetControlTab()->GetCommandBar();
  ASSERT_TRUE(pTabPopup && ::IsWindowVisible(pTabPopup->GetSafeHwnd()));
  Shot("ribbon_tab_popup", pTabPopup->GetSafeHwnd());
  CTKCommandBars::ClosePopups();
  pv::test::PumpUntilIdle();
}

}  // namespace
}  // namespace ribbontest
