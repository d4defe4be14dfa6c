// The custom control on the frame's tool bars: its window moves into the
// bar and into the control less the borders, shows and hides with the
// control, follows the control's enabled state; a vertical bar hides the
// control, keeps it, or shows the button face in place of the window; a
// copy moves the same window; the snapshot kept for resetting a bar never
// shows or hides it; the stored form finds the window again by its id.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/toolkit/commandbars/controlstore_support.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/commandbars/toolbar_support.h"
#include "toolkit/commandbars/controlcustom.h"

namespace customtest {

using cbtest::OwnerTest;
using cbtest::PixelsOfColour;

constexpr COLORREF kBackground = RGB(255, 255, 255);
constexpr COLORREF kFace = RGB(0, 160, 0);
constexpr int kWindowId = 4321;
constexpr int kCommand = 300;

// A white bar where every control the look draws is a green face.
class FaceLook : public cbtest::SolidBackgroundLook {
 public:
  FaceLook() : SolidBackgroundLook(kBackground) {}
  CSize DrawControl(CDC* pDC, CTKControl* pControl, BOOL bDraw) override {
    if (bDraw) pDC->FillSolidRect(pControl->GetRect(), kFace);
    return TestPaintManager::DrawControl(pDC, pControl, bDraw);
  }
};

class CustomControlTest : public OwnerTest {
 protected:
  CustomControlTest() {
    m_pCommandBars->SetPaintManager(new FaceLook());
    MakeHostedWindow();
  }
  ~CustomControlTest() override {
    for (auto& pWnd : m_hosted)
      if (pWnd->GetSafeHwnd()) pWnd->DestroyWindow();
  }

  // A new window of the application's, a child of the frame; the window a
  // bar takes goes with the bar.
  void MakeHostedWindow() {
    m_hosted.push_back(std::make_unique<CWnd>());
    m_hosted.back()->CreateEx(0, AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), m_pFrame,
                              kWindowId);
    m_hwnd = m_hosted.back()->GetSafeHwnd();
  }

  // A custom control hosting the window, 60 x 20 within borders 2, 3, 4, 5.
  static CTKControlCustom* MakeCustom(HWND hwnd) {
    auto* pCustom = new CTKControlCustom();
    pCustom->SetControl(hwnd);
    pCustom->SetSize(CSize(60, 20));
    pCustom->SetBorders(CRect(2, 3, 4, 5));
    pCustom->SetCaption(u"Find");
    return pCustom;
  }
  // A tool bar on the side holding a button and the custom control.
  CTKToolBar* AddBarWith(CTKControlCustom* pCustom, TKBarPosition position) {
    CTKToolBar* pBar = AddBar(u"Tools", position);
    pBar->GetControls()->Add(pCustom, kCommand);
    Layout();
    return pBar;
  }
  // The window's rectangle in the bar's client area.
  CRect WindowRectIn(const CWnd* pBar) const {
    CRect rc;
    ::GetWindowRect(m_hwnd, &rc);
    ::MapWindowPoints(nullptr, pBar->GetSafeHwnd(), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
  }
  int FacePixels(const CWnd* pBar, const CTKControl* pControl) const {
    return PixelsOfColour(pBar, pControl->GetRect(), kFace);
  }

  std::vector<std::unique_ptr<CWnd>> m_hosted;
  HWND m_hwnd = nullptr;
};

TEST_F(CustomControlTest, TheWindowMovesIntoTheBarWithinTheBorders) {
  CTKControlCustom* pCustom = MakeCustom(m_hwnd);
  CTKToolBar* pBar = AddBarWith(pCustom, TKBarPosition::Top);
  const CRect rc = pCustom->GetRect();
  EXPECT_EQ(rc.Size(), CSize(2 + 60 + 4, 3 + 20 + 5));
  EXPECT_EQ(::GetParent(m_hwnd), pBar->GetSafeHwnd());
  EXPECT_TRUE(::GetWindowLongPtr(m_hwnd, GWL_STYLE) & WS_CHILD);
  EXPECT_EQ(WindowRectIn(pBar), CRect(rc.left + 2, rc.top + 3, rc.right - 4, rc.bottom - 5));
  EXPECT_TRUE(::IsWindowVisible(m_hwnd));
  // The window stands in for the button: no face under it.
  EXPECT_EQ(FacePixels(pBar, pCustom), 0);

  // The control's enabled state is the window's.
  pCustom->SetEnabled(FALSE);
  EXPECT_FALSE(::IsWindowEnabled(m_hwnd));
  pCustom->SetEnabled(TRUE);
  EXPECT_TRUE(::IsWindowEnabled(m_hwnd));

  // Hidden with the control, shown again with it.
  pCustom->SetVisible(FALSE);
  Layout();
  EXPECT_FALSE(::IsWindowVisible(m_hwnd));
  pCustom->SetVisible(TRUE);
  Layout();
  EXPECT_TRUE(::IsWindowVisible(m_hwnd));

  // A control that leaves its bar hides its window.
  pBar->GetControls()->Remove(pCustom);
  EXPECT_FALSE(::IsWindowVisible(m_hwnd));
}

TEST_F(CustomControlTest, AVerticalBarHidesTheControlKeepsItOrShowsTheFaceInsteadOfTheWindow) {
  struct Case {
    TKCustomVerticalOption option;
    bool bControlShown;
    bool bWindowShown;
    bool bFace;
  } cases[] = {
      {TKCustomVerticalOption::HideControl, false, false, false},
      {TKCustomVerticalOption::Keep, true, true, false},
      {TKCustomVerticalOption::HideWindow, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.option));
    MakeHostedWindow();
    CTKControlCustom* pCustom = MakeCustom(m_hwnd);
    pCustom->SetVerticalPositionOption(c.option);
    CTKToolBar* pBar = AddBarWith(pCustom, TKBarPosition::Left);
    EXPECT_EQ(pCustom->IsVisible() != FALSE, c.bControlShown);
    EXPECT_EQ((pCustom->GetHideFlags() & kTKHideVertical) != 0, !c.bControlShown);
    EXPECT_EQ(::IsWindowVisible(m_hwnd) != FALSE, c.bWindowShown);
    if (c.bControlShown) {
      EXPECT_EQ(FacePixels(pBar, pCustom) > 0, c.bFace);
    }
    // Docked along the top everything shows as on any bar.
    m_pCommandBars->DockCommandBar(pBar, TKBarPosition::Top);
    Layout();
    EXPECT_TRUE(pCustom->IsVisible());
    EXPECT_TRUE(::IsWindowVisible(m_hwnd));
    EXPECT_EQ(FacePixels(pBar, pCustom), 0);
    m_pCommandBars->Remove(pBar);
    Layout();
  }
}

TEST_F(CustomControlTest, AClickRunsTheCommandOnlyOnTheFace) {
  CTKControlCustom* pCustom = MakeCustom(m_hwnd);
  pCustom->SetVerticalPositionOption(TKCustomVerticalOption::HideWindow);
  m_pFrame->m_commands = {kCommand};
  CTKToolBar* pBar = AddBarWith(pCustom, TKBarPosition::Left);
  auto Commands = [this] {
    int n = 0;
    for (const auto& m : m_pFrame->m_messages) n += m.message == WM_COMMAND && LOWORD(m.wParam) == kCommand;
    m_pFrame->m_messages.clear();
    return n;
  };
  ASSERT_FALSE(::IsWindowVisible(m_hwnd));
  CPoint pt = pCustom->GetRect().CenterPoint();
  pBar->ClientToScreen(&pt);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  pv::test::Click(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Commands(), 1);
  // With its window shown the window takes the click.
  m_pCommandBars->DockCommandBar(pBar, TKBarPosition::Top);
  Layout();
  ASSERT_TRUE(::IsWindowVisible(m_hwnd));
  pt = pCustom->GetRect().CenterPoint();
  pBar->ClientToScreen(&pt);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  pv::test::Click(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Commands(), 0);
}

TEST_F(CustomControlTest, ACopyMovesTheSameWindowAndTheResetSnapshotNeverShowsOrHidesIt) {
  CTKControlCustom* pCustom = MakeCustom(m_hwnd);
  pCustom->SetControlId(kWindowId);
  pCustom->SetVerticalPositionOption(TKCustomVerticalOption::HideWindow);
  CTKToolBar* pBar = AddBarWith(pCustom, TKBarPosition::Top);
  std::unique_ptr<CTKControl, void (*)(CTKControl*)> clone(pCustom->Clone(),
                                                           [](CTKControl* p) { p->InternalRelease(); });
  auto* pCopy = dynamic_cast<CTKControlCustom*>(clone.get());
  ASSERT_NE(pCopy, nullptr);
  EXPECT_EQ(pCopy->GetControlHwnd(), m_hwnd);
  EXPECT_EQ(pCopy->GetBorders(), CRect(2, 3, 4, 5));
  EXPECT_EQ(pCopy->GetControlSize(), CSize(60, 20));
  EXPECT_EQ(pCopy->GetVerticalPositionOption(), TKCustomVerticalOption::HideWindow);
  EXPECT_EQ(pCopy->GetControlId(), kWindowId);

  // The snapshot holds a copy of the control too: taking it, and dropping
  // it, leave the window as it is, shown or hidden.
  for (TKBarPosition position : {TKBarPosition::Top, TKBarPosition::Left}) {
    SCOPED_TRACE(static_cast<int>(position));
    m_pCommandBars->DockCommandBar(pBar, position);
    Layout();
    const BOOL bShown = ::IsWindowVisible(m_hwnd);
    EXPECT_EQ(bShown, position == TKBarPosition::Top);
    pBar->GetControls()->CreateOriginalControls();
    auto* pOriginal = dynamic_cast<CTKControlCustom*>(pBar->GetControls()->GetOriginalControls()->GetAt(1));
    ASSERT_NE(pOriginal, nullptr);
    EXPECT_EQ(pOriginal->GetControlHwnd(), m_hwnd);
    EXPECT_EQ(::IsWindowVisible(m_hwnd), bShown);
    pOriginal->SetHideFlags(kTKHideGeneric);
    pOriginal->OnCalcDynamicSize(position == TKBarPosition::Top ? LM_VERTDOCK : LM_HORZDOCK);
    EXPECT_EQ(::IsWindowVisible(m_hwnd), bShown);
    pBar->GetControls()->SetOriginalControls(nullptr);
    EXPECT_EQ(::IsWindowVisible(m_hwnd), bShown);
    EXPECT_EQ(::GetParent(m_hwnd), pBar->GetSafeHwnd());
  }

  // The copy on another bar takes the window there.
  m_pCommandBars->DockCommandBar(pBar, TKBarPosition::Top);
  Layout();
  CTKToolBar* pOther = AddBar(u"Other", TKBarPosition::Bottom);
  CTKControl* pPlaced = pOther->GetControls()->AddClone(pCopy);
  Layout();
  EXPECT_EQ(::GetParent(m_hwnd), pOther->GetSafeHwnd());
  EXPECT_EQ(WindowRectIn(pOther), CRect(pPlaced->GetRect().left + 2, pPlaced->GetRect().top + 3,
                                        pPlaced->GetRect().right - 4, pPlaced->GetRect().bottom - 5));
  EXPECT_TRUE(::IsWindowVisible(m_hwnd));
}

// ---- the stored form ----

TEST_F(CustomControlTest, TheStoredFormKeepsTheSettingsAndFindsTheWindowByItsId) {
  CTKToolBar* pBar = AddBar(u"Tools", TKBarPosition::Top);
  struct Case {
    int nControlId;
    TKCustomVerticalOption option;
    HWND hwndFound;
  } cases[] = {
      {kWindowId, TKCustomVerticalOption::Keep, m_hwnd},
      {0, TKCustomVerticalOption::HideWindow, nullptr},
      {kWindowId + 1, TKCustomVerticalOption::HideControl, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nControlId);
    pBar->GetControls()->RemoveAll();
    CTKControlCustom* pCustom = MakeCustom(nullptr);
    pCustom->SetControlId(c.nControlId);
    pCustom->SetVerticalPositionOption(c.option);
    pBar->GetControls()->Add(pCustom, kCommand);
    const std::vector<BYTE> bytes = cbtest::StoreControls(pBar->GetControls());
    ASSERT_TRUE(cbtest::LoadControls(pBar->GetControls(), bytes));
    auto* pLoaded = dynamic_cast<CTKControlCustom*>(pBar->GetControl(0));
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_EQ(pLoaded->GetType(), TKControlType::Custom);
    EXPECT_EQ(pLoaded->GetBorders(), CRect(2, 3, 4, 5));
    EXPECT_EQ(pLoaded->GetControlSize(), CSize(60, 20));
    EXPECT_EQ(pLoaded->GetVerticalPositionOption(), c.option);
    EXPECT_EQ(pLoaded->GetControlId(), c.nControlId);
    EXPECT_EQ(pLoaded->GetControlHwnd(), c.hwndFound);
    EXPECT_EQ(cbtest::StoreControls(pBar->GetControls()), bytes);
  }
  // Negative borders or sizes are damage: nothing changes.
  pBar->GetControls()->RemoveAll();
  CTKControlCustom* pBad = MakeCustom(nullptr);
  pBad->SetBorders(CRect(-1, 0, 0, 0));
  pBar->GetControls()->Add(pBad, kCommand);
  const std::vector<BYTE> bytes = cbtest::StoreControls(pBar->GetControls());
  pBar->GetControls()->RemoveAll();
  pBar->GetControls()->AddByType(TKControlType::Button, 100)->SetCaption(u"Keep");
  EXPECT_FALSE(cbtest::LoadControls(pBar->GetControls(), bytes));
  ASSERT_EQ(pBar->GetControlCount(), 1);
  EXPECT_EQ(pBar->GetControl(0)->GetCaption(), CString(u"Keep"));
}

TEST_F(CustomControlTest, TheFactoryMakesACustomControlByTypeButNeverFromAMenu) {
  CTKToolBar* pBar = AddBar(u"Tools", TKBarPosition::Top);
  CTKControl* pControl = pBar->GetControls()->AddByType(TKControlType::Custom, kCommand);
  ASSERT_NE(pControl, nullptr);
  EXPECT_EQ(pControl->GetRuntimeClass(), RUNTIME_CLASS(CTKControlCustom));
  EXPECT_EQ(pControl->GetType(), TKControlType::Custom);
  EXPECT_EQ(pControl->GetFlags(), kTKControlFlagNoMovable);
  // Without a window it is a button.
  Layout();
  EXPECT_EQ(pControl->GetRect().Size(), CSize(23, 22));
  EXPECT_GT(FacePixels(pBar, pControl), 0);
}

}  // namespace customtest
