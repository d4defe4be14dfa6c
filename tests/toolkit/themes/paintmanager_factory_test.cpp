// The looks the factory makes and the process-wide look: the class, base
// theme and stored number of every theme number, a look installed directly,
// installing the current look again, and a bar whose look changes while it
// draws.
#include <gtest/gtest.h>

#include <typeinfo>

#include "tests/toolkit/commandbars/owner_support.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controlbutton.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/themes/defaulttheme.h"
#include "toolkit/themes/nativexptheme.h"
#include "toolkit/themes/office2003theme.h"
#include "toolkit/themes/visualstudio2008theme.h"
#include "toolkit/themes/visualstudio2010theme.h"
#include "toolkit/themes/whidbeytheme.h"
#include "toolkit/themes/officetheme.h"
#include "toolkit/themes/resourcetheme.h"
#include "toolkit/themes/ribbontheme.h"
#include "toolkit/themes/vs6theme.h"

namespace pm_factory {

class PaintManagerFactoryTest : public ::testing::Test {
 protected:
  // As the program does at its start: the bars make their looks through
  // this factory, whichever test runs first or alone.
  void SetUp() override { CTKPaintManager::InstallForBars(); }
  void TearDown() override { CTKPaintManager::ReleasePaintManager(); }
  static CTKPaintManager* Current() { return CTKPaintManager::GetCurrent(); }
};

TEST_F(PaintManagerFactoryTest, EveryThemeNumberMakesItsLookKeepingTheNumber) {
  // Custom has no look of its own: it makes the default look. A number no
  // look has is refused before it reaches the factory.
  enum class Kind {
    Default,
    Office,
    Office2003,
    NativeXP,
    Whidbey,
    Resource,
    Ribbon,
    VisualStudio2008,
    VisualStudio6,
    VisualStudio2010
  };
  struct Case {
    int nTheme;
    Kind kind;
    int nBase;
  } cases[] = {{0, Kind::Default, 0},          {1, Kind::Office, 1},           {2, Kind::Office2003, 2},
               {3, Kind::NativeXP, 3},         {4, Kind::Whidbey, 4},          {5, Kind::Resource, 5},
               {6, Kind::Ribbon, 6},           {7, Kind::VisualStudio2008, 7}, {8, Kind::VisualStudio6, 0},
               {9, Kind::VisualStudio2010, 9}, {10, Kind::Default, 0}};
  auto kindOf = [](CTKPaintManager* pLook) {
    const std::type_info& type = typeid(*pLook);
    if (type == typeid(CTKOfficeTheme)) return Kind::Office;
    if (type == typeid(CTKOffice2003Theme)) return Kind::Office2003;
    if (type == typeid(CTKNativeXPTheme)) return Kind::NativeXP;
    if (type == typeid(CTKWhidbeyTheme)) return Kind::Whidbey;
    if (type == typeid(CTKResourceTheme)) return Kind::Resource;
    if (type == typeid(CTKRibbonTheme)) return Kind::Ribbon;
    if (type == typeid(CTKVisualStudio2008Theme)) return Kind::VisualStudio2008;
    if (type == typeid(CTKVisualStudio6Theme)) return Kind::VisualStudio6;
    if (type == typeid(CTKVisualStudio2010Theme)) return Kind::VisualStudio2010;
    if (type == typeid(CTKDefaultTheme)) return Kind::Default;
    ADD_FAILURE() << "an unexpected look";
    return Kind::Default;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nTheme);
    CTKPaintManager::SetTheme(TKPaintThemeFromNumber(c.nTheme).value());
    CTKPaintManager* pLook = Current();
    ASSERT_NE(pLook, nullptr);
    EXPECT_EQ(kindOf(pLook), c.kind);
    EXPECT_EQ(TKPaintThemeNumber(pLook->GetBaseTheme()), c.nBase);
    EXPECT_EQ(TKPaintThemeNumber(pLook->GetThemeNumber()), c.nTheme);
    // Installed means refreshed: the table is filled.
    EXPECT_EQ(pLook->GetColor(COLOR_BTNFACE), GetColorManager()->GetColor(COLOR_BTNFACE));
  }
  for (const int nUnknown : {11, -1}) EXPECT_FALSE(TKPaintThemeFromNumber(nUnknown).has_value()) << nUnknown;
}

TEST_F(PaintManagerFactoryTest, ALookInstalledDirectlyIsNumberedAsSuch) {
  CTKPaintManager* pLook = CTKPaintManager::CreateTheme(TKPaintTheme::NativeXP);
  EXPECT_EQ(pLook->GetThemeNumber(), TKPaintTheme::NativeXP);
  CTKPaintManager::SetPaintManager(pLook);
  EXPECT_EQ(Current(), pLook);
  EXPECT_EQ(pLook->GetThemeNumber(), TKPaintTheme::Custom);
}

TEST_F(PaintManagerFactoryTest, WithoutALookTheBarsFirstLookupMakesTheDefaultOne) {
  CTKPaintManager::ReleasePaintManager();
  CTKCommandBars commandBars;
  auto* pLook = dynamic_cast<CTKPaintManager*>(commandBars.GetPaintManager());
  ASSERT_NE(pLook, nullptr);
  EXPECT_NE(dynamic_cast<CTKDefaultTheme*>(pLook), nullptr);
  EXPECT_EQ(pLook->GetThemeNumber(), TKPaintTheme::Default);
  EXPECT_EQ(pLook->GetColor(COLOR_BTNFACE), GetColorManager()->GetColor(COLOR_BTNFACE));  // refreshed
  EXPECT_EQ(Current(), pLook);  // made once, and current
}

TEST_F(PaintManagerFactoryTest, InstallingTheCurrentLookAgainOnlyRefreshesIt) {
  CTKPaintManager::SetTheme(TKPaintTheme::Default);
  CTKPaintManager* pLook = Current();
  pLook->SetColor(COLOR_BTNFACE, RGB(1, 2, 3));
  CTKPaintManager::SetPaintManager(pLook);
  ASSERT_EQ(Current(), pLook);
  // Still alive (ASan would see a freed object here), and refreshed.
  EXPECT_EQ(pLook->GetColor(COLOR_BTNFACE), RGB(1, 2, 3));
  EXPECT_EQ(pLook->GetColor(COLOR_WINDOW), GetColorManager()->GetColor(COLOR_WINDOW));
  // Replacing it releases it once, with nothing left over.
  CTKPaintManager::SetTheme(TKPaintTheme::Default);
  EXPECT_NE(Current(), nullptr);
}

// A button whose drawing changes the look, as a handler run from a paint
// could.
class ThemeChangingButton : public CTKControlButton {
 public:
  void Draw(CDC* pDC) override {
    ++m_nDrawn;
    CTKPaintManager::SetTheme(TKPaintTheme::Default);
    CTKControlButton::Draw(pDC);
  }
  int m_nDrawn = 0;
};

class ThemeChangeWhileDrawingTest : public cbtest::OwnerTest {
 protected:
  ~ThemeChangeWhileDrawingTest() override { CTKPaintManager::ReleasePaintManager(); }
  static CTKPaintManager* Current() { return CTKPaintManager::GetCurrent(); }
};

TEST_F(ThemeChangeWhileDrawingTest, ABarDrawingKeepsItsLookAliveUntilItIsDone) {
  CTKPaintManager::SetTheme(TKPaintTheme::Default);
  CTKToolBar* pBar = m_pCommandBars->Add(u"Bar", TKBarPosition::Top);
  auto* pChanger = new ThemeChangingButton();
  pBar->GetControls()->Add(pChanger, 700)->SetCaption(u"Change");
  // After the change the bar still draws a separator and the next control
  // with the look it started with.
  CTKControl* pNext = pBar->GetControls()->AddByType(TKControlType::Button, 701);
  pNext->SetCaption(u"Next");
  pNext->SetBeginGroup(TRUE);
  pBar->OnRecalcLayout();
  Layout();
  const int nBefore = pChanger->m_nDrawn;
  pBar->Invalidate();
  pBar->UpdateWindow();
  EXPECT_GT(pChanger->m_nDrawn, nBefore);
  EXPECT_NE(Current(), nullptr);
}

TEST_F(ThemeChangeWhileDrawingTest, AnOpenMenuDrawingKeepsItsLookAliveUntilItIsDone) {
  CTKPaintManager::SetTheme(TKPaintTheme::Default);
  CTKPopupBar* pMenu = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
  auto* pChanger = new ThemeChangingButton();
  pMenu->GetControls()->Add(pChanger, 700)->SetCaption(u"Change");
  CTKControl* pNext = pMenu->GetControls()->AddByType(TKControlType::Button, 701);
  pNext->SetCaption(u"Next");
  pNext->SetBeginGroup(TRUE);
  ASSERT_TRUE(pMenu->PopupAt(200, 200));
  pv::test::PumpUntilIdle();
  const int nBefore = pChanger->m_nDrawn;
  pMenu->Invalidate();
  pMenu->UpdateWindow();
  EXPECT_GT(pChanger->m_nDrawn, nBefore);
  pMenu->SetTrackingMode(TKTrackingMode::Off);
  pMenu->InternalRelease();
}

class FixedSizeOnBarTest : public cbtest::OwnerTest {
 protected:
  ~FixedSizeOnBarTest() override { CTKPaintManager::ReleasePaintManager(); }
};

TEST_F(FixedSizeOnBarTest, AFixedWidthRunsAlongTheBarOnEverySide) {
  CTKPaintManager::SetTheme(TKPaintTheme::Default);
  for (const TKBarPosition position : {TKBarPosition::Top, TKBarPosition::Left}) {
    const bool bVertical = position == TKBarPosition::Left;
    SCOPED_TRACE(bVertical ? "left" : "top");
    CTKToolBar* pBar = m_pCommandBars->Add(u"Fixed", position);
    CTKControl* pControl = pBar->GetControls()->AddByType(TKControlType::Button, 700);
    pControl->SetCaption(u"Go");
    pControl->SetWidth(60);
    pBar->OnRecalcLayout();
    Layout();
    const CRect rc = pControl->GetRect();
    EXPECT_EQ(bVertical ? rc.Height() : rc.Width(), 60);
    m_pCommandBars->Remove(pBar);
  }
}

}  // namespace pm_factory
