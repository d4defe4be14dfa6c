// The system button, its application menu with recent files and the
// backstage view drawn with the program's own theme package: they show,
// and with PRAVENOR_RIBBON_SHOTS naming a folder they are saved there as
// PNGs to look at.
#include <cstdlib>
#include <string>

#include "platform/framework/afxapp.h"
#include "tests/toolkit/ribbon/ribbon_support.h"
#include "tests/toolkit/ribbon/ribbon_system_support.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsdefs.h"
#include "toolkit/commandbars/framehook.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/ribbon/pinablerecentfilelist.h"
#include "toolkit/ribbon/ribbonbackstageview.h"
#include "toolkit/ribbon/ribbonsystembutton.h"
#include "toolkit/ribbon/ribbonsystemlist.h"

namespace ribbontest {
namespace {

// One frame serves the whole test. The constructor goes from theme images to recent files to
// ribbon and menu, then turns the frame theme on and pumps until layout and painting have settled.
class RibbonSystemShotTest : public RibbonTest {
 protected:
  RibbonSystemShotTest() {
    // The images come from the running program's own module, chosen before the theme that is to
    // draw with them.
    GetResourceImages()->SetModule(AfxGetInstanceHandle(), u"OFFICE2007BLUE_INI", FALSE);
    CTKPaintManager::SetTheme(TKPaintTheme::Ribbon);
    ::SetWindowText(FrameHwnd(), u"Ribbon - test frame");
    // Installed before LoadMenuBar, so the frame can already answer requests for the menu's
    // special controls; 1 reports that one was created, 0 leaves the request unanswered.
    m_pFrame->m_handlers[TK_CBM_CREATECONTROL] = [](WPARAM, LPARAM lParam) -> LRESULT {
      return CreateSystemMenuControl(reinterpret_cast<TK_CREATECONTROL_REQUEST*>(lParam)) ? 1 : 0;
    };
    // Four slots with three filled, so the last stays empty. The ampersand in the second name is a
    // character that menu text usually takes as a mnemonic prefix.
    m_app.m_pRecentFileList = new CTKPinableRecentFileList(0, CTKPinableRecentFileList::kSectionName, u"File%d", 4);
    (*m_app.m_pRecentFileList)[0] = u"/notes/Plans for spring.txt";
    (*m_app.m_pRecentFileList)[1] = u"/notes/Tom & Jerry.txt";
    (*m_app.m_pRecentFileList)[2] = u"/notes/budget.txt";
    // Indexes start at 0, so this pins the second file. The cast is needed because the application
    // holds the list by its base type.
    static_cast<CTKPinableRecentFileList*>(m_app.m_pRecentFileList)->SetPinned(1, TRUE);
    BuildTestRibbon();
    EXPECT_TRUE(m_pRibbon->LoadMenuBar(IDR_SYSTEMMENU));
    m_pRibbon->EnableFrameTheme(TRUE);
    pv::test::PumpUntilIdle();
    Idle();
  }
  ~RibbonSystemShotTest() override {
    // The body runs before m_app is destroyed, so pop-ups close while the application object still
    // exists.
    CTKCommandBars::ClosePopups();
    m_pRibbon->EnableFrameTheme(FALSE);
  }
  // Without a window it takes the frame. The repaint runs even when no folder is set, so drawing
  // is exercised on every run; "backstage" with folder /tmp/a gives /tmp/a/backstage.png.
  void Shot(const char* name, HWND hwnd = nullptr) {
    if (!hwnd) hwnd = FrameHwnd();
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    pv::test::PumpUntilIdle();
    if (const char* folder = std::getenv("PRAVENOR_RIBBON_SHOTS")) {
      EXPECT_TRUE(pv::test::SaveWindowPng(hwnd, (std::string(folder) + "/" + name + ".png").c_str()));
    }
  }

  CWinApp m_app{u"RibbonSystemShotTest"};
};

TEST_F(RibbonSystemShotTest, ButtonMenuAndBackstageShowInThePackageOfTheProgram) {
  ASSERT_TRUE(CTKRibbonPaintManager::HasImage(u"FRAMESYSTEMBUTTON"));
  SetClientWidth(900);
  CTKRibbonControlSystemButton* pButton = m_pRibbon->GetSystemButton();
  const COLORREF clrFace = m_pRibbon->GetRibbonPaintManager()->GetRibbonFace();
  const CRect rc = pButton->GetRect();
  // A point 4 pixels inside the left edge at mid-height must differ from the bare ribbon face,
  // which shows that the button painted something there.
  EXPECT_NE(Pixel(m_pRibbon, CPoint(rc.left + 4, rc.CenterPoint().y)), clrFace);
  Shot("system_button");

  Click(m_pRibbon, rc.CenterPoint());
  // The cast gives null for any other kind of bar, and the check below then fails before the
  // window handle is asked for.
  auto* pMenu = dynamic_cast<CTKPopupBar*>(pButton->GetCommandBar());
  ASSERT_TRUE(pMenu && ::IsWindowVisible(pMenu->GetSafeHwnd()));
  Shot("application_menu", pMenu->GetSafeHwnd());
  CTKCommandBars::ClosePopups();
  pv::test::AdvanceAndPump(1000);

  pButton->SetStyle(TKButtonStyle::Caption);
  m_pRibbon->RecalcRibbonLayout();
  Idle();
  Shot("file_button");

  CTKRibbonBackstageView* pView = CTKRibbonBackstageView::CreateBackstageView(m_pCommandBars.get());
  pButton->SetCommandBar(pView);
  // Drops the creator's reference only after the button has taken the view; the other order could
  // destroy it. From here pView relies on the button's hold.
  pView->InternalRelease();
  pView->GetControls()->Add(new CTKRibbonBackstageCommand(), 8321)->SetCaption(u"Save");
  CTKControl* pInfo = pView->GetControls()->Add(new CTKRibbonBackstageTab(), 8322);
  pInfo->SetCaption(u"Info");
  pInfo->SetDefaultItem(TRUE);
  pView->GetControls()->Add(new CTKRibbonBackstageTab(), 8323)->SetCaption(u"Recent");
  pView->GetControls()->Add(new CTKRibbonBackstageCommand(), 8324)->SetCaption(u"Exit");
  // The rectangle is read afresh, since rc dates from before the style change and new layout.
  Click(m_pRibbon, pButton->GetRect().CenterPoint());
  ASSERT_TRUE(pView->IsOpen());
  Shot("backstage");
  pView->Close();
  pv::test::PumpUntilIdle();
}

}  // namespace
}  // namespace ribbontest
