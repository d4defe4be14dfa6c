// A menu as the window manager paints it in the flat and gradient looks:
// the shaded icon column runs down its left side, and the classic look has
// none.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/window/test_input.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/themes/office2003theme.h"

namespace {

bool Near(COLORREF a, COLORREF b, int nTolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= nTolerance && std::abs(GetGValue(a) - GetGValue(b)) <= nTolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= nTolerance;
}

class PopupLookTest : public cbtest::OwnerTest {
 protected:
  ~PopupLookTest() override {
    if (m_pMenu) {
      m_pMenu->SetTrackingMode(TKTrackingMode::Off);
      m_pMenu->InternalRelease();
    }
    CTKPaintManager::ReleasePaintManager();
  }
  // An open menu of two items, painted.
  CTKPopupBar* OpenMenu(int nTheme) {
    CTKPaintManager::SetTheme(TKPaintThemeFromNumber(nTheme).value());
    m_pMenu = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
    m_pMenu->GetControls()->AddByType(TKControlType::Button, 700)->SetCaption(u"Open");
    m_pMenu->GetControls()->AddByType(TKControlType::Button, 701)->SetCaption(u"Close");
    EXPECT_TRUE(m_pMenu->PopupAt(200, 200));
    pv::test::PumpUntilIdle();
    return m_pMenu;
  }
  COLORREF At(int x, int y) const { return pv::test::WindowPixel(m_pMenu->GetSafeHwnd(), x, y); }

  CTKPopupBar* m_pMenu = nullptr;
};

TEST_F(PopupLookTest, TheFlatLooksShadeTheIconColumnOfAMenu) {
  struct Case {
    const char* look;
    TKPaintTheme theme;
  };
  const Case cases[] = {{"flat", TKPaintTheme::Office}, {"gradient", TKPaintTheme::Office2003}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.look);
    CTKPopupBar* pMenu = OpenMenu(TKPaintThemeNumber(c.theme));
    auto* pLook = CTKPaintManager::GetCurrent();
    const CRect rcBorders = pMenu->GetBorders();
    const CRect rcItem = pMenu->GetControls()->FindControl(701)->GetRect();
    const int y = rcItem.CenterPoint().y;
    // The column's first pixels, and the row's empty end beyond the caption.
    const COLORREF clrColumn = At(rcBorders.left + 1, y);
    const COLORREF clrBody = At(rcItem.right - 3, y);
    EXPECT_NE(clrColumn, clrBody) << "the column stands out from the menu's face";
    if (c.theme == TKPaintTheme::Office) {
      EXPECT_EQ(clrColumn, pLook->GetColor(30));
    } else {
      auto* pGradient = static_cast<CTKOffice2003Theme*>(pLook);
      EXPECT_TRUE(Near(clrColumn, pGradient->m_grcPopupIconColumn.clrLight.GetColor(), 6));
    }
    // It runs the whole height between the borders, the same on every row.
    const CRect rcFirst = pMenu->GetControls()->FindControl(700)->GetRect();
    EXPECT_EQ(At(rcBorders.left + 1, rcFirst.CenterPoint().y), clrColumn);
    pMenu->SetTrackingMode(TKTrackingMode::Off);
    pMenu->InternalRelease();
    m_pMenu = nullptr;
  }
}

TEST_F(PopupLookTest, TheClassicLookHasNoIconColumn) {
  CTKPopupBar* pMenu = OpenMenu(TKPaintThemeNumber(TKPaintTheme::Default));
  const CRect rcBorders = pMenu->GetBorders();
  const CRect rcItem = pMenu->GetControls()->FindControl(701)->GetRect();
  const int y = rcItem.CenterPoint().y;
  EXPECT_EQ(At(rcBorders.left + 1, y), At(rcItem.right - 3, y));
}

}  // namespace
