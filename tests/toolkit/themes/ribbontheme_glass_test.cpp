// The ribbon look (6) on a composited desktop: a quick-access control in
// the ribbon's caption lies on glass and takes black text, not the
// package's ribbon text colour it has without composition; the groups
// never lie on glass. The desktop's composition is a test stand-in.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/window/test_input.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/common/image_package_scope.h"
#include "tests/toolkit/common/image_test_support.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/framehook.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbonres.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbontab.h"
#include "toolkit/themes/paintmanager.h"

namespace ribbontheme_glass_test {
namespace {

// Must stay equal to the RibbonText entry in kIni, 200 0 0, because the plain run compares the
// look's text colour with it exactly. It must also differ from black, or the two runs could not be
// told apart.
constexpr COLORREF kRibbonText = RGB(200, 0, 0);
constexpr char kIni[] =
    "[Ribbon]\r\n"
    "RibbonFace = 250 240 230\r\n"
    "RibbonText = 200 0 0\r\n"
    "GroupSpacing = 2\r\n";

// Puts kIni into a resource module and makes it the image package for as long as the object lives.
// Members are destroyed in reverse order, so m_scope ends before the module whose resource it
// names.
class Package {
 public:
  Package() {
    const std::string strIni = kIni;
    m_module.Add(u"TEXTFILE", u"GLASSFIXTURE_INI", imagetest::Bytes(strIni.begin(), strIni.end()));
    m_module.Register();
    // Comes last because the scope is given the module and resource name that Add and Register
    // have just set up; the optional delays its construction until then.
    m_scope.emplace(m_module.module, u"GLASSFIXTURE_INI");
  }
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

 private:
  imagetest::ResourceModule m_module{u"tkthemesglasspackage"};
  std::optional<imagetest::ImagePackageScope> m_scope;
};

// A composited desktop that answers none of the frame's messages.
class Composition : public CTKCommandBarsFrameHook::CCompositionApi {
 public:
  BOOL IsCompositionEnabled() override { return TRUE; }
  BOOL DefWindowProc(HWND, UINT, WPARAM, LPARAM, LRESULT*) override { return FALSE; }
  void ExtendFrameIntoClientArea(HWND, int, int, int, int) override {}
};

constexpr int kGroupButton = 9501;


class RibbonGlassTest : public cbtest::OwnerTest, public ::testing::WithParamInterface<bool> {
 protected:
  RibbonGlassTest() {
    // Installed before the ribbon exists and its frame theme is enabled. The hook is given a
    // pointer to a member, which the destructor has to withdraw.
    if (GetParam()) CTKCommandBarsFrameHook::SetCompositionApi(&m_composition);
    pv::test::SetScreen(1600, 900, 40);
    CTKPaintManager::SetTheme(TKPaintTheme::Ribbon);
    m_pRibbon =
        static_cast<CTKRibbonBar*>(m_pCommandBars->Add(u"Ribbon", TKBarPosition::Top, RUNTIME_CLASS(CTKRibbonBar)));
    CTKRibbonTab* pTab = m_pRibbon->AddTab(9400);
    pTab->SetCaption(u"Home");
    CTKRibbonGroup* pGroup = pTab->AddGroup(9401);
    pGroup->SetCaption(u"Group");
    CTKControl* pButton = pGroup->AddByType(TKControlType::Button, kGroupButton);
    pButton->SetCaption(u"WWWW");
    pButton->SetStyle(TKButtonStyle::Caption);
    pButton->SetFlags(pButton->GetFlags() | kTKControlFlagManualUpdate);
    m_pFrame->MoveWindow(20, 20, 900, 400);
    m_pRibbon->EnableFrameTheme(TRUE);
    ::SetActiveWindow(FrameHwnd());
    pv::test::PumpUntilIdle();
    Idle();
  }
  ~RibbonGlassTest() override {
    pv::test::MouseMove(0, 0);
    // Has to precede the reset of m_pCommandBars, since m_pRibbon is a bare pointer to a bar
    // obtained from there.
    m_pRibbon->EnableFrameTheme(FALSE);
    CTKCommandBars::ClosePopups();
    // The frame's own pointer is cleared first, so messages sent while its window is destroyed
    // cannot reach command bars that are already gone.
    if (::IsWindow(FrameHwnd())) m_pFrame->m_pCommandBars = nullptr;
    m_pCommandBars.reset();
    if (::IsWindow(FrameHwnd())) m_pFrame->DestroyWindow();
    CTKPaintManager::ReleasePaintManager();
    // Runs in the body because m_composition is destroyed right after it; the hook would otherwise
    // keep a dangling pointer into the next test.
    CTKCommandBarsFrameHook::SetCompositionApi(nullptr);
  }
  // The frame gets the update message separately because SendMessageToDescendants skips the window
  // it starts from. Layout precedes the redraw so that painting and later GetRect calls use
  // current positions.
  void Idle() {
    ::SendMessage(FrameHwnd(), WM_IDLEUPDATECMDUI, TRUE, 0);
    CWnd::SendMessageToDescendants(FrameHwnd(), WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    Layout();
    m_pRibbon->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    pv::test::PumpUntilIdle();
  }
  Package m_package;
  Composition m_composition;
  CTKRibbonBar* m_pRibbon = nullptr;
};

TEST_P(RibbonGlassTest, TheQuickAccessToolbarInTheCaptionLiesOnGlassAndTakesBlackText) {
  const bool bComposited = GetParam();
  ASSERT_EQ(m_pRibbon->IsDwmEnabled() != FALSE, bComposited);
  // The quick-access toolbar's customise button, laid out in the caption.
  CTKControl* pCustomise = m_pRibbon->GetControls()->FindControl(static_cast<int>(TK_ID_RIBBONCUSTOMIZE));
  ASSERT_NE(pCustomise, nullptr);
  ASSERT_TRUE(pCustomise->IsVisible() && !pCustomise->GetRect().IsRectEmpty());
  ASSERT_TRUE(m_pRibbon->IsQuickAccessControl(pCustomise));
  // Enabled (no command handler here would enable it).
  pCustomise->SetFlags(pCustomise->GetFlags() | kTKControlFlagManualUpdate);
  pCustomise->SetEnabled(TRUE);
  CRect rcCommon;
  // IntersectRect returns zero for an empty intersection, so a partial overlap with the caption is
  // enough to pass.
  ASSERT_TRUE(rcCommon.IntersectRect(pCustomise->GetRect(), m_pRibbon->GetCaptionRect())) << "it sits in the caption";
  CTKControl* pGroupButton = m_pRibbon->GetControls()->FindControl(kGroupButton);
  ASSERT_FALSE(pGroupButton->GetRect().IsRectEmpty());

  EXPECT_EQ(pCustomise->IsDrawnOnGlass() != FALSE, bComposited);
  EXPECT_FALSE(pGroupButton->IsDrawnOnGlass()) << "the groups are never on glass";

  // Its text colour: black on glass, else the package's ribbon text.
  CTKPaintManager* pLook = CTKPaintManager::GetCurrent();
  EXPECT_EQ(pLook->GetControlTextColor(pCustomise), bComposited ? RGB(0, 0, 0) : kRibbonText);
  // Without its frame theme the ribbon has no caption on glass.
  m_pRibbon->EnableFrameTheme(FALSE);
  // Lays out and repaints after the switch. The expectation that follows holds in both runs, but
  // only the composited one sees the value change from true to false.
  Idle();
  EXPECT_FALSE(pCustomise->IsDrawnOnGlass());
}

INSTANTIATE_TEST_SUITE_P(Desktops, RibbonGlassTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // Becomes the suffix of the test's name, as in Desktops/RibbonGlassTest
                           // with /Composited at the end; googletest requires these suffixes to be
                           // unique.
                           return std::string(info.param ? "Composited" : "Plain");
                         });

}  // namespace
}  // namespace ribbontheme_glass_test
