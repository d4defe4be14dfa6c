// Every package answers every key and image the ribbon look (6) asks of it
// while a ribbon draws: the ribbon drawing the frame's caption (active and
// inactive) with its quick-access toolbar, tabs (a contextual one among
// them) hot and selected, groups of large and small buttons, split buttons,
// a grouped group, fields and a check box, each under the mouse, a group
// reduced to its button and opened, and the frame's status bar. A lookup
// the package could not answer is a miss; none is expected.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/modules.h"
#include "platform/window/test_input.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/themes/lookup_recorder.h"
#include "toolkit/commandbars/controledit.h"
#include "toolkit/commandbars/controlpopup.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/framehook.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/commandbars/statusbar.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbonquickaccess.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbongroups.h"
#include "toolkit/ribbon/ribbonpaintmanager.h"
#include "toolkit/ribbon/ribbontab.h"

namespace packagelookups_ribbon_test {
namespace {

using lookuptest::PackageCase;

// Builds a ribbon, a quick-access button and a status bar on a real frame, then walks mouse,
// selection, activation and width through their states so that painting asks the current package
// for its pictures and keys. The test hands this work to the lookup recorder as a callback, so
// what is painted inside it is what gets judged. Building must finish without a fatal failure
// before driving starts, since driving uses the ribbon pointer unchecked. One id counter ties the
// controls to the icons registered for them.
constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
constexpr DWORD kStatusBarStyle = 0x56008200;
constexpr int kHomeTab = 9200;
constexpr int kViewTab = 9201;
constexpr int kContextTab = 9202;
constexpr int kClipboard = 9210;
constexpr int kFont = 9211;
constexpr int kGrouped = 9212;
constexpr int kShow = 9213;
constexpr int kFirstButton = 9300;
// Must stay above the ids counted up from kFirstButton. The ribbon as built uses 18 of them, 9300
// to 9317, drop-down items included.
constexpr int kQuickAccessButton = 9400;

class EveryPackageRibbon : public cbtest::OwnerTest, public ::testing::WithParamInterface<PackageCase> {
 protected:
  // Runs after a failed assertion too, so each piece is tested before it is taken down. The order
  // runs from users to what they use: popups and the frame theme first, then the windows, the
  // command bars, the paint manager and last the library.
  ~EveryPackageRibbon() override {
    pv::test::MouseMove(0, 0);
    CTKCommandBars::ClosePopups();
    if (m_pRibbon) m_pRibbon->EnableFrameTheme(FALSE);
    if (::IsWindow(m_hwndOther)) ::DestroyWindow(m_hwndOther);
    // The window goes while its C++ object still exists; the reset that follows would otherwise
    // delete the object under a live window.
    if (m_pStatusBar && ::IsWindow(m_pStatusBar->GetSafeHwnd())) m_pStatusBar->DestroyWindow();
    m_pStatusBar.reset();
    // The frame's pointer is cleared before the command bars are deleted, so messages the frame
    // still receives, those of its own destruction included, find null and not a dangling pointer.
    if (::IsWindow(FrameHwnd())) m_pFrame->m_pCommandBars = nullptr;
    m_pCommandBars.reset();
    if (::IsWindow(FrameHwnd())) m_pFrame->DestroyWindow();
    CTKPaintManager::ReleasePaintManager();
    // The image source is pointed back at the program's own module before the library is freed, so
    // that it does not keep the handle of an unloaded module.
    GetResourceImages()->SetModule(::GetModuleHandleW(nullptr), nullptr, FALSE);
    if (m_hLibrary) FreeLibrary(m_hLibrary);
  }

  // Next free command id, shared by controls and drop-down items. SetIcons uses it as the
  // exclusive end of its range.
  int m_nNextId = kFirstButton;
  // Takes one id for the control and, for the two popup types, a second for the single item of its
  // drop-down. Paste, the first call, gets 9300 and its item 9301, so Cut gets 9302.
  CTKControl* AddButton(CTKRibbonGroup* pGroup, TKControlType type, TKButtonStyle style, const char16_t* caption) {
    CTKControl* pControl = pGroup->AddByType(type, m_nNextId++);
    pControl->SetCaption(caption);
    pControl->SetStyle(style);
    if (type == TKControlType::SplitButtonPopup || type == TKControlType::ButtonPopup) {
      CTKPopupBar* pDropDown = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
      pDropDown->GetControls()->AddByType(TKControlType::Button, m_nNextId++)->SetCaption(u"Special");
      static_cast<CTKControlPopup*>(pControl)->SetCommandBar(pDropDown);
      // Gives up this function's own reference, and only after the control has been given the bar.
      pDropDown->InternalRelease();
    }
    // Added to the flags already there, so that whatever the control type set for itself is kept.
    pControl->SetFlags(pControl->GetFlags() | kTKControlFlagManualUpdate);
    return pControl;
  }
  // 16-pixel icons for the small buttons, 32-pixel ones for the large.
  void SetIcons() {
    // Covers the whole id range, gaps included, so it has to run after the last control is added.
    CTKImageManager* pImages = m_pCommandBars->GetImageManager();
    for (int nId = kFirstButton; nId < m_nNextId; ++nId)
      for (int nSize : {16, 32}) {
        LPBYTE bits = nullptr;
        HBITMAP hBitmap = CTKImageManager::CreateDIB32(nullptr, nSize, nSize, &bits);
        // All four bytes of each pixel become 200, the fourth as well as the colours, so the icon
        // is not blank. A 16-pixel icon takes 16 * 16 * 4 = 1024 bytes, a 32-pixel one 4096.
        std::fill(bits, bits + nSize * nSize * 4, BYTE{200});
        CTKImageHandle image(hBitmap);
        pImages->SetIcon(image, nId, nSize, nSize, tkImageNormal);
        ::DeleteObject(hBitmap);
      }
  }
  // Brings the frame up to date at once: the idle update goes to the frame itself and then to its
  // descendants, the layout follows, and the redraw paints before it returns, non-client area
  // included. The pump then handles what these steps posted.
  void Idle() {
    ::SendMessage(FrameHwnd(), WM_IDLEUPDATECMDUI, TRUE, 0);
    CWnd::SendMessageToDescendants(FrameHwnd(), WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    Layout();
    ::RedrawWindow(FrameHwnd(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pv::test::PumpUntilIdle();
  }
  // Takes ribbon client coordinates; the point is passed by value, so the conversion to screen
  // coordinates leaves the caller's copy alone. The second move, one pixel to the right, gives the
  // control a further mouse move after the first has been handled.
  void HoverAt(CPoint ptClient) {
    ::ClientToScreen(m_pRibbon->GetSafeHwnd(), &ptClient);
    pv::test::MouseMove(ptClient.x, ptClient.y);
    pv::test::PumpUntilIdle();
    pv::test::MouseMove(ptClient.x + 1, ptClient.y);
    pv::test::PumpUntilIdle();
  }
  // Press and release follow each other with no pumping between them, so this is a click and not a
  // held button.
  void ClickAt(CPoint ptClient) {
    ::ClientToScreen(m_pRibbon->GetSafeHwnd(), &ptClient);
    pv::test::MouseMove(ptClient.x, ptClient.y);
    pv::test::MouseDown(pv::test::Button::Left, ptClient.x, ptClient.y);
    pv::test::MouseUp(pv::test::Button::Left, ptClient.x, ptClient.y);
    pv::test::PumpUntilIdle();
  }

  // The ribbon, its caption, quick-access toolbar and the status bar.
  void BuildRibbon() {
    ::SetWindowText(FrameHwnd(), u"Lookups");
    m_pFrame->MoveWindow(40, 40, 1100, 500);
    m_pRibbon =
        static_cast<CTKRibbonBar*>(m_pCommandBars->Add(u"Ribbon", TKBarPosition::Top, RUNTIME_CLASS(CTKRibbonBar)));
    // A fatal assertion leaves only this method, which is why the test body checks for failure
    // before it goes on to drive the ribbon.
    ASSERT_NE(m_pRibbon, nullptr);
    CTKRibbonTab* pHome = m_pRibbon->AddTab(kHomeTab);
    pHome->SetCaption(u"Home");
    CTKRibbonGroup* pClipboard = pHome->AddGroup(kClipboard);
    pClipboard->SetCaption(u"Clipboard");
    AddButton(pClipboard, TKControlType::SplitButtonPopup, TKButtonStyle::IconAboveCaption, u"Paste");
    AddButton(pClipboard, TKControlType::Button, TKButtonStyle::IconAndCaption, u"Cut");
    AddButton(pClipboard, TKControlType::Button, TKButtonStyle::IconAndCaption, u"Copy")->SetChecked(1);
    AddButton(pClipboard, TKControlType::ButtonPopup, TKButtonStyle::IconAndCaption, u"Format");
    pClipboard->ShowOptionButton(TRUE);
    CTKRibbonGroup* pFont = pHome->AddGroup(kFont);
    pFont->SetCaption(u"Font");
    auto* pEdit = static_cast<CTKControlEdit*>(AddButton(pFont, TKControlType::Edit, TKButtonStyle::IconAndCaption, u"Size"));
    pEdit->SetWidth(80);
    pEdit->ShowSpinButtons(TRUE);
    AddButton(pFont, TKControlType::ComboBox, TKButtonStyle::IconAndCaption, u"Face")->SetWidth(100);
    AddButton(pFont, TKControlType::CheckBox, TKButtonStyle::IconAndCaption, u"Wrap")->SetChecked(1);
    AddButton(pFont, TKControlType::SplitButtonPopup, TKButtonStyle::IconAndCaption, u"Colour");
    CTKRibbonGroup* pGrouped = pHome->AddGroup(kGrouped);
    pGrouped->SetCaption(u"Paragraph");
    AddButton(pGrouped, TKControlType::Button, TKButtonStyle::Icon, u"Left");
    AddButton(pGrouped, TKControlType::Button, TKButtonStyle::Icon, u"Centre")->SetChecked(1);
    AddButton(pGrouped, TKControlType::SplitButtonPopup, TKButtonStyle::Icon, u"Bullets");
    AddButton(pGrouped, TKControlType::SplitButtonPopup, TKButtonStyle::Icon, u"Numbers");
    // Set once the group's four icon buttons are in place; two are plain and two are split.
    pGrouped->SetControlsGrouping(TRUE);
    CTKRibbonTab* pView = m_pRibbon->AddTab(kViewTab);
    pView->SetCaption(u"View");
    CTKRibbonGroup* pShow = pView->AddGroup(kShow);
    pShow->SetCaption(u"Show");
    AddButton(pShow, TKControlType::CheckBox, TKButtonStyle::IconAndCaption, u"Ruler");
    CTKRibbonTab* pContext = m_pRibbon->AddTab(kContextTab);
    pContext->SetCaption(u"Format");
    // The colour chosen here decides which contextual picture is asked for: the test expects
    // CONTEXTTABGREEN among the recorded lookups.
    pContext->SetContextColor(static_cast<int>(TKRibbonContextColor::Green));
    pContext->SetContextCaption(u"Picture Tools");
    // The quick-access toolbar above the ribbon, in the caption.
    CTKControl* pQuick = m_pRibbon->GetQuickAccessControls()->AddByType(TKControlType::Button, kQuickAccessButton);
    pQuick->SetFlags(pQuick->GetFlags() | kTKControlFlagManualUpdate);
    // Stretches the icon range over the quick-access button: the counter stands at 9318 here and
    // becomes 9401, so SetIcons runs from 9300 through 9400. Unused ids in between get icons too,
    // which does no more than take a little time.
    m_nNextId = std::max(m_nNextId, kQuickAccessButton + 1);
    SetIcons();

    m_pStatusBar = std::make_unique<CTKStatusBar>();
    ASSERT_TRUE(m_pStatusBar->Create(m_pFrame, kStatusBarStyle, AFX_IDW_STATUS_BAR));
    // The count has to match the length of kIndicators.
    ASSERT_TRUE(m_pStatusBar->SetIndicators(kIndicators, 3));
    m_pStatusBar->SetCommandBars(m_pCommandBars.get());

    // Turned on after the tabs, icons and status bar exist, so the first themed layout and paint
    // already include them.
    m_pRibbon->EnableFrameTheme(TRUE);
    ::SetActiveWindow(FrameHwnd());
    pv::test::PumpUntilIdle();
    Idle();
  }

  // Every part of the ribbon in its states.
  void DriveRibbon() {
    // Without the drawn caption the frame pictures would not be asked for through the ribbon, so
    // the walk stops here.
    ASSERT_TRUE(m_pRibbon->IsFrameCaptionDrawn()) << "the ribbon draws the caption";
    // The tabs under the mouse, then each selected.
    for (int i = 0; i < m_pRibbon->GetTabCount(); ++i) HoverAt(m_pRibbon->GetTab(i)->GetRect().CenterPoint());
    // Each control of the Home tab under the mouse, split buttons by part.
    CTKControls* pControls = m_pRibbon->GetControls();
    for (int i = 0; i < pControls->GetCount(); ++i) {
      CTKControl* pControl = pControls->GetAt(i);
      // Hidden controls and those without an area have no place to put the mouse.
      if (!pControl->IsVisible() || pControl->GetRect().IsRectEmpty()) continue;
      const CRect rc = pControl->GetRect();
      // Two points reach both halves of a split button, whether its arrow lies to the right or
      // below. For a rectangle from (10, 20) to (50, 40) they are (13, 30) and (47, 36).
      HoverAt(CPoint(rc.left + 3, rc.CenterPoint().y));
      HoverAt(CPoint(rc.right - 3, rc.bottom - 4));
    }
    // The quick-access toolbar's buttons.
    CTKControls* pQuick = m_pRibbon->GetQuickAccessControls();
    for (int i = 0; i < pQuick->GetCount(); ++i)
      if (pQuick->GetAt(i)->IsVisible()) HoverAt(pQuick->GetAt(i)->GetRect().CenterPoint());
    // The other tabs selected.
    for (int i = m_pRibbon->GetTabCount() - 1; i >= 0; --i) {
      m_pRibbon->SetCurSel(i);
      Idle();
    }
    // Inactive.
    auto* pOther = new CFrameWnd();
    pOther->Create(nullptr, u"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(1200, 600, 1250, 650));
    m_hwndOther = pOther->GetSafeHwnd();
    ::SetActiveWindow(m_hwndOther);
    pv::test::PumpUntilIdle();
    // Repaints everything while the other window holds the activation, which is when the inactive
    // pictures are asked for.
    Idle();
    ::SetActiveWindow(FrameHwnd());
    pv::test::PumpUntilIdle();
    // Narrow: a group reduced to its button, opened.
    m_pFrame->MoveWindow(40, 40, 420, 500);
    // The layout inside this call fits the groups to the new width of 420; before it none has been
    // reduced for that width.
    Idle();
    // If several groups are reduced, the last one found is used.
    CTKRibbonGroup* pReduced = nullptr;
    CTKRibbonTab* pHome = m_pRibbon->GetTab(0);
    for (int g = 0; g < pHome->GetGroups()->GetCount(); ++g)
      if (pHome->GetGroups()->GetAt(g)->IsReduced()) pReduced = pHome->GetGroups()->GetAt(g);
    ASSERT_NE(pReduced, nullptr) << "a group is reduced to its button";
    // Copied before the click, so hover and click aim at the same point whatever opening the group
    // changes.
    const CRect rcReduced = pReduced->GetControlGroupPopup()->GetRect();
    HoverAt(rcReduced.CenterPoint());
    ClickAt(rcReduced.CenterPoint());
    CTKCommandBar* pPopup = pReduced->GetControlGroupPopup()->GetCommandBar();
    ASSERT_TRUE(pPopup && ::IsWindowVisible(pPopup->GetSafeHwnd())) << "the reduced group opens";
    CTKCommandBars::ClosePopups();
    pv::test::PumpUntilIdle();
  }

  // Handed to the lookup helper by the test and freed in the destructor if set; the fixture does
  // not load it itself.
  HMODULE m_hLibrary = nullptr;
  // Obtained from the command bars and not deleted here; it must not be used once they are reset.
  CTKRibbonBar* m_pRibbon = nullptr;
  std::unique_ptr<CTKStatusBar> m_pStatusBar;
  HWND m_hwndOther = nullptr;
};

// Runs once per package. The list of expected lookups guards against an empty success: a run that
// painted nothing would have no misses either, so the named pictures and the key must have been
// heard.
TEST_P(EveryPackageRibbon, AnswersEveryLookupOfARibbon) {
  lookuptest::ExpectEveryLookupAnswered(GetParam(), m_hLibrary,
                                        [&] {
                                          BuildRibbon();
                                          // Skipped after a fatal failure in building, when the
                                          // ribbon or the status bar may not exist.
                                          if (!HasFatalFailure()) DriveRibbon();
                                        },
                                        // The recording heard the ribbon's own parts.
                                        {"image RIBBONTAB", "image RIBBONGROUPS", "image RIBBONGROUPCLIENT",
                                         "image RIBBONGROUPBUTTON", "image CONTEXTTABGREEN",
                                         "image RIBBONQUICKACCESSBUTTON", "image TOOLBARBUTTONSSPECIALSPLITCENTER",
                                         "image TOOLBARBUTTONSSPECIALSPLITDROPDOWNRIGHT", "image TOOLBARBUTTONSSPLIT50",
                                         "image FRAMETOPCENTER", "key RIBBON/RIBBONFACE"});
}

// Only packages under the Ribbon look are listed, since the expected names belong to that look.
INSTANTIATE_TEST_SUITE_P(Packages, EveryPackageRibbon,
                         ::testing::ValuesIn(lookuptest::EveryPackageUnder({TKPaintTheme::Ribbon})));

}  // namespace
}  // namespace packagelookups_ribbon_test
