// Every package (the program's own and each INI of the Styles libraries)
// answers every key and image the package looks ask of it while they draw
// a whole frame: the store's observer records each lookup while the ribbon
// look (6) and the resource look (5) paint a skinned frame (active,
// inactive, caption buttons hot and pressed, maximised), a menu bar with an
// open menu, tool bars with buttons in their states, split buttons, a
// chevron, a field, a combo, a gallery and a progress bar, a status bar
// with switches and its gripper, a message bar and a slider. A lookup the
// package could not answer is a miss, and none is expected: where a look
// has a fallback for a missing picture or key, the packages still carry
// it, so that each package draws as its author meant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/system/modules.h"
#include "platform/system/sysutil.h"
#include "platform/window/test_input.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/common/input_test_support.h"
#include "tests/toolkit/themes/lookcanvas_support.h"
#include "toolkit/commandbars/controledit.h"
#include "toolkit/commandbars/controlgallery.h"
#include "toolkit/commandbars/controlgalleryitems.h"
#include "toolkit/commandbars/controlpopup.h"
#include "toolkit/commandbars/controlprogress.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/framehook.h"
#include "toolkit/commandbars/menubar.h"
#include "toolkit/commandbars/messagebar.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/commandbars/statusbar.h"
#include "toolkit/commandbars/statusbarpane.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/common/scrollbase.h"
#include "toolkit/common/scrollbarpaintmanager.h"
#include "tests/toolkit/themes/lookup_recorder.h"
#include "toolkit/themes/paintmanager.h"

namespace packagelookups_test {
namespace {

using lookuptest::PackageCase;

// A horizontal slider laid out by the scroll base; no window of the bars
// hosts one, so the look's slider painter draws it onto a canvas.
class Slider : public CTKScrollBase {
 public:
  explicit Slider(CTKScrollBarPaintManager* pPainter) : m_pPainter(pPainter) {
    m_bVertical = FALSE;
    UpdateLayout();
  }
  BOOL IsScrollBarEnabled() const override { return TRUE; }
  CWnd* GetParentWindow() const override { return nullptr; }
  CRect GetScrollBarRect() override { return CRect(0, 0, 140, 20); }
  void GetScrollInfo(SCROLLINFO* psi) override {
    psi->nMin = 0;
    psi->nMax = 100;
    psi->nPage = 0;
    psi->nPos = 40;
  }
  void DoScroll(int, int) override {}
  void RedrawScrollBar() override {}
  CTKScrollBarPaintManager* GetScrollBarPaintManager() const override { return m_pPainter; }

 private:
  CTKScrollBarPaintManager* m_pPainter;
};

constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
constexpr DWORD kStatusBarStyle = 0x56008200;
constexpr int kGalleryId = 760;

class EveryPackageFrame : public cbtest::OwnerTest, public ::testing::WithParamInterface<PackageCase> {
 protected:
  ~EveryPackageFrame() override {
    pv::test::MouseMove(0, 0);
    CTKCommandBars::ClosePopups();
    if (m_pMenu) {
      m_pMenu->SetTrackingMode(TKTrackingMode::Off);
      m_pMenu = nullptr;
    }
    m_pHook.reset();
    m_pMessageBar.reset();
    if (::IsWindow(m_hwndOther)) ::DestroyWindow(m_hwndOther);
    if (m_pStatusBar && ::IsWindow(m_pStatusBar->GetSafeHwnd())) m_pStatusBar->DestroyWindow();
    m_pStatusBar.reset();
    CTKPaintManager::ReleasePaintManager();
    GetResourceImages()->SetModule(::GetModuleHandleW(nullptr), nullptr, FALSE);
    if (m_hLibrary) FreeLibrary(m_hLibrary);
  }

  static CPoint ScreenPoint(const CWnd* pWnd, CPoint pt) {
    ::ClientToScreen(pWnd->GetSafeHwnd(), &pt);
    return pt;
  }
  void MoveTo(CPoint ptScreen) {
    pv::test::MouseMove(ptScreen.x, ptScreen.y);
    pv::test::PumpUntilIdle();
  }
  // Pressed and held while the press loop paints, then let go away from it.
  void PressAndLeave(CPoint ptScreen) {
    const CPoint ptAway(ptScreen.x - 150, ptScreen.y + 150);
    tktest::ScriptTicker ticker({[] {},
                                 [&] { pv::test::MouseMove(ptAway.x, ptAway.y); },
                                 [&] { pv::test::MouseUp(pv::test::Button::Left, ptAway.x, ptAway.y); }});
    pv::test::MouseMove(ptScreen.x, ptScreen.y);
    pv::test::MouseDown(pv::test::Button::Left, ptScreen.x, ptScreen.y);
    pv::test::PumpUntilIdle();
  }
  void RedrawFrame() {
    ::RedrawWindow(m_hwndFrame, nullptr, nullptr,
                   RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pv::test::PumpUntilIdle();
  }

  // The frame, its bars and its status bar, as a program puts them up.
  void BuildFrame() {
    m_pFrame->MoveWindow(100, 60, 900, 640);
    // The menu bar, with a menu of every kind of item.
    auto* pMenuBar =
        static_cast<CTKMenuBar*>(m_pCommandBars->Add(u"Menu Bar", TKBarPosition::Top, RUNTIME_CLASS(CTKMenuBar)));
    ASSERT_NE(pMenuBar, nullptr);
    ASSERT_TRUE(pMenuBar->LoadMenuBar(0));
    m_pFileMenu = static_cast<CTKControlPopup*>(pMenuBar->GetControls()->AddByType(TKControlType::Popup, 701));
    m_pFileMenu->SetCaption(u"&File");
    pMenuBar->GetControls()->AddByType(TKControlType::Popup, 702)->SetCaption(u"&Edit");
    CTKPopupBar* pMenu = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
    CTKControls* pItems = pMenu->GetControls();
    pItems->AddByType(TKControlType::Button, 710)->SetCaption(u"&Open");
    CTKControl* pChecked = pItems->AddByType(TKControlType::Button, 711);
    pChecked->SetCaption(u"&Ruler");
    pChecked->SetChecked(1);
    CTKControl* pDisabled = pItems->AddByType(TKControlType::Button, 712);
    pDisabled->SetCaption(u"&Undo");
    pDisabled->SetEnabled(FALSE);
    CTKControl* pGrouped = pItems->AddByType(TKControlType::Button, 713);
    pGrouped->SetCaption(u"&Close");
    pGrouped->SetBeginGroup(TRUE);
    pItems->AddByType(TKControlType::Popup, 714)->SetCaption(u"&More");
    CTKControl* pCheckBox = pItems->AddByType(TKControlType::CheckBox, 715);
    pCheckBox->SetCaption(u"&Wrap");
    pCheckBox->SetChecked(1);
    pItems->AddByType(TKControlType::RadioButton, 716)->SetCaption(u"&Lines");
    for (int i = 0; i < pItems->GetCount(); ++i) pItems->GetAt(i)->SetFlags(kTKControlFlagManualUpdate);
    m_pFileMenu->SetCommandBar(pMenu);
    pMenu->InternalRelease();

    // A tool bar of buttons in their states, split buttons and fields.
    m_pToolBar = m_pCommandBars->Add(u"Standard", TKBarPosition::Top);
    CTKControls* pControls = m_pToolBar->GetControls();
    for (UINT nId = 720; nId < 725; ++nId) pControls->AddByType(TKControlType::Button, nId)->SetCaption(u"Btn");
    pControls->FindControl(722)->SetChecked(1);
    pControls->FindControl(723)->SetEnabled(FALSE);
    pControls->FindControl(724)->SetChecked(1);
    pControls->FindControl(724)->SetEnabled(FALSE);
    for (UINT nId : {726u, 727u}) {
      auto* pSplit = static_cast<CTKControlPopup*>(pControls->AddByType(TKControlType::SplitButtonPopup, nId));
      pSplit->SetCaption(u"Paste");
      CTKPopupBar* pDropDown = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
      pDropDown->GetControls()->AddByType(TKControlType::Button, 790)->SetCaption(u"Special");
      pSplit->SetCommandBar(pDropDown);
      pDropDown->InternalRelease();
    }
    pControls->AddByType(TKControlType::ButtonPopup, 728)->SetCaption(u"Colour");
    auto* pEdit = static_cast<CTKControlEdit*>(pControls->AddByType(TKControlType::Edit, 730));
    pEdit->SetWidth(90);
    pEdit->ShowSpinButtons(TRUE);
    pEdit->SetBeginGroup(TRUE);
    CTKControl* pCombo = pControls->AddByType(TKControlType::ComboBox, 731);
    pCombo->SetWidth(100);
    CTKControl* pCheck = pControls->AddByType(TKControlType::CheckBox, 732);
    pCheck->SetCaption(u"Wrap");
    pCheck->SetChecked(1);
    for (int i = 0; i < pControls->GetCount(); ++i) pControls->GetAt(i)->SetFlags(kTKControlFlagManualUpdate);
    m_pToolBar->OnRecalcLayout();

    // A bar too long for its row: its chevron shows.
    m_pLongBar = m_pCommandBars->Add(u"Long", TKBarPosition::Left);
    for (int i = 0; i < 40; ++i) {
      CTKControl* pButton = m_pLongBar->GetControls()->AddByType(TKControlType::Button, 800 + i);
      pButton->SetCaption(u"Button");
      pButton->SetFlags(kTKControlFlagManualUpdate);
    }
    m_pLongBar->OnRecalcLayout();

    // A gallery and a progress bar on a bar of their own.
    CTKToolBar* pGalleryBar = m_pCommandBars->Add(u"Gallery", TKBarPosition::Bottom);
    m_pCommandBars->EnableActions(TRUE);
    m_pItems = CTKControlGalleryItems::CreateItems(m_pCommandBars.get(), kGalleryId);
    ASSERT_NE(m_pItems, nullptr);
    m_pItems->RemoveAll();
    m_pItems->SetItemSize(CSize(30, 20));
    m_pItems->AddLabelCaption(u"Group");
    for (int i = 0; i < 12; ++i) m_pItems->AddItemCaption(u"I");
    m_pGallery = new CTKControlGallery();
    pGalleryBar->GetControls()->Add(m_pGallery, kGalleryId);
    m_pGallery->SetItems(m_pItems);
    m_pGallery->SetWidth(130);
    m_pGallery->SetHeight(50);
    m_pGallery->SetFlags(kTKControlFlagManualUpdate);
    auto* pProgress = new CTKControlProgress();
    pGalleryBar->GetControls()->Add(pProgress, 761);
    pProgress->SetRange(0, 100);
    pProgress->SetPos(40);
    pGalleryBar->OnRecalcLayout();

    // The message bar, with buttons and its close button.
    m_pMessageBar = std::make_unique<CTKMessageBar>();
    ASSERT_TRUE(m_pMessageBar->Create(m_pFrame, m_pCommandBars.get()));
    m_pMessageBar->SetMessage(u"The look is drawn from its package.");
    m_pMessageBar->AddButton(770, u"Enable", u"Enable it");
    m_pMessageBar->AddCloseButton(u"Close");

    // The status bar with its panes, switches and gripper.
    m_pStatusBar = std::make_unique<CTKStatusBar>();
    ASSERT_TRUE(m_pStatusBar->Create(m_pFrame, kStatusBarStyle, AFX_IDW_STATUS_BAR));
    ASSERT_TRUE(m_pStatusBar->SetIndicators(kIndicators, 4));
    m_pStatusBar->SetCommandBars(m_pCommandBars.get());
    auto* pSwitches =
        static_cast<CTKStatusBarSwitchPane*>(m_pStatusBar->AddPane(new CTKStatusBarSwitchPane(), 0x7200));
    pSwitches->AddSwitch(0x7201, 0);
    pSwitches->AddSwitch(0x7202, 0);
    pSwitches->AddSwitch(0x7203, 0);
    pSwitches->SetChecked(0x7201);
    m_pStatusBar->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    // The frame drawn by the look.
    m_pHook = std::make_unique<CTKCommandBarsFrameHook>();
    m_pHook->EnableFrameTheme(m_pCommandBars.get());
    ::SetActiveWindow(m_hwndFrame);
    m_pFrame->RecalcLayout();
    Layout();
    RedrawFrame();
  }

  // Each caption button hot, then pressed and dragged off.
  void HoverAndPressCaptionButtons() {
    CRect rcWindow;
    ::GetWindowRect(m_hwndFrame, &rcWindow);
    CTKControls* pButtons = m_pHook->GetCaptionButtons();
    ASSERT_NE(pButtons, nullptr);
    int nShown = 0;
    for (int i = 0; i < pButtons->GetCount(); ++i) {
      CTKControl* pButton = pButtons->GetAt(i);
      if (!pButton->IsVisible()) continue;
      ++nShown;
      const CPoint pt = rcWindow.TopLeft() + pButton->GetRect().CenterPoint();
      MoveTo(pt);
      PressAndLeave(pt);
    }
    EXPECT_EQ(nShown, 3);
  }

  // Every part of the frame in each of its states.
  void DriveFrame() {
    HoverAndPressCaptionButtons();
    // Tool-bar buttons hot and pressed, split buttons by their parts.
    for (UINT nId : {720u, 722u, 728u}) {
      const CRect rc = m_pToolBar->GetControls()->FindControl(static_cast<int>(nId))->GetRect();
      MoveTo(ScreenPoint(m_pToolBar, rc.CenterPoint()));
      MoveTo(ScreenPoint(m_pToolBar, rc.CenterPoint() + CPoint(1, 0)));
      if (nId == 720) PressAndLeave(ScreenPoint(m_pToolBar, rc.CenterPoint()));
    }
    const CRect rcSplit = m_pToolBar->GetControls()->FindControl(726)->GetRect();
    for (CPoint pt : {CPoint(rcSplit.left + 4, rcSplit.CenterPoint().y), CPoint(rcSplit.right - 3, rcSplit.top + 3)}) {
      MoveTo(ScreenPoint(m_pToolBar, pt));
      MoveTo(ScreenPoint(m_pToolBar, pt + CPoint(1, 0)));
    }
    // The chevron, hot.
    CTKControl* pChevron = m_pLongBar->GetControls()->FindControl(TK_ID_TOOLBAR_EXPAND);
    ASSERT_TRUE(pChevron && pChevron->IsVisible()) << "the long bar shows its chevron";
    MoveTo(ScreenPoint(m_pLongBar, pChevron->GetRect().CenterPoint()));
    MoveTo(ScreenPoint(m_pLongBar, pChevron->GetRect().CenterPoint() + CPoint(1, 1)));
    // The gallery's items under the mouse.
    MoveTo(ScreenPoint(m_pGallery->GetParent(), m_pGallery->GetRect().TopLeft() + CPoint(10, 30)));
    // A message-bar button, hot.
    MoveTo(ScreenPoint(m_pMessageBar.get(), m_pMessageBar->GetButton(0)->rcButton.CenterPoint()));
    // A switch, hot.
    MoveTo(ScreenPoint(m_pStatusBar.get(), m_pStatusBar->GetPane(4)->GetRect().CenterPoint()));

    // The menu opened from the menu bar, an item hot.
    CTKCommandBar* pMenuBar = m_pFileMenu->GetParent();
    const CPoint ptFile = ScreenPoint(pMenuBar, m_pFileMenu->GetRect().CenterPoint());
    MoveTo(ptFile);
    pv::test::MouseDown(pv::test::Button::Left, ptFile.x, ptFile.y);
    pv::test::MouseUp(pv::test::Button::Left, ptFile.x, ptFile.y);
    pv::test::PumpUntilIdle();
    m_pMenu = static_cast<CTKPopupBar*>(m_pFileMenu->GetCommandBar());
    ASSERT_TRUE(m_pMenu && ::IsWindowVisible(m_pMenu->GetSafeHwnd())) << "the File menu opens";
    for (UINT nId : {710u, 711u, 712u}) {
      const CRect rc = m_pMenu->GetControls()->FindControl(static_cast<int>(nId))->GetRect();
      MoveTo(ScreenPoint(m_pMenu, rc.CenterPoint()));
    }
    CTKCommandBars::ClosePopups();
    m_pMenu = nullptr;
    pv::test::PumpUntilIdle();

    // Inactive: another window takes the activation.
    auto* pOther = new CFrameWnd();
    pOther->Create(nullptr, u"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(1000, 600, 1200, 760));
    m_hwndOther = pOther->GetSafeHwnd();
    ::SetActiveWindow(m_hwndOther);
    pv::test::PumpUntilIdle();
    RedrawFrame();
    ::SetActiveWindow(m_hwndFrame);
    pv::test::PumpUntilIdle();
    // Maximised.
    ::ShowWindow(m_hwndFrame, SW_MAXIMIZE);
    pv::test::PumpUntilIdle();
    RedrawFrame();
    HoverAndPressCaptionButtons();

    // The slider, through the look's slider painter.
    CTKPaintManager* pLook = CTKPaintManager::GetCurrent();
    ASSERT_NE(pLook->GetSliderPaintManager(), nullptr);
    themetest::Canvas canvas(140, 20, RGB(255, 255, 255));
    Slider slider(pLook->GetSliderPaintManager());
    pLook->GetSliderPaintManager()->DrawScrollBar(&canvas.dc, &slider);
  }

  HMODULE m_hLibrary = nullptr;
  CTKControlPopup* m_pFileMenu = nullptr;
  CTKPopupBar* m_pMenu = nullptr;
  CTKToolBar* m_pToolBar = nullptr;
  CTKToolBar* m_pLongBar = nullptr;
  CTKControlGallery* m_pGallery = nullptr;
  CTKControlGalleryItems* m_pItems = nullptr;
  std::unique_ptr<CTKMessageBar> m_pMessageBar;
  std::unique_ptr<CTKStatusBar> m_pStatusBar;
  std::unique_ptr<CTKCommandBarsFrameHook> m_pHook;
  HWND m_hwndOther = nullptr;
};

TEST_P(EveryPackageFrame, AnswersEveryLookupOfAFullFrame) {
  // The recording heard the parts it is meant to hear: the ribbon look
  // draws its frame, menus, buttons and status bar from images; the
  // resource look its colours, gallery, progress and slider.
  const std::vector<const char*> heard =
      GetParam().look == TKPaintTheme::Ribbon
          ? std::vector<const char*>{"image FRAMETOPCENTER", "image FRAMECAPTIONCLOSEBUTTON", "image FRAMECAPTIONRESTOREBUTTON",
                                     "image MENUSELECTEDITEM22", "image TOOLBARBUTTONS22",
                                     "image TOOLBARBUTTONSSPLIT22", "image STATUSBARLIGHT", "image STATUSBARSWITCHES",
                                     "image PROGRESSCHUNK", "image SLIDERTHUMB", "key WINDOW/BORDERACTIVE0"}
          : std::vector<const char*>{"key STATUSBAR/STATUSBARTEXT", "key MESSAGEBAR/MESSAGEBAR", "image PROGRESSCHUNK",
                                     "image SLIDERTHUMB"};
  lookuptest::ExpectEveryLookupAnswered(GetParam(), m_hLibrary,
                                        [&] {
                                          BuildFrame();
                                          if (!HasFatalFailure()) DriveFrame();
                                        },
                                        heard);
}

INSTANTIATE_TEST_SUITE_P(Packages, EveryPackageFrame,
                         ::testing::ValuesIn(lookuptest::EveryPackageUnder({TKPaintTheme::Ribbon,
                                                                            TKPaintTheme::Resource})));

}  // namespace
}  // namespace packagelookups_test
