// How the look lays controls out on real bars: the sizes the bars give
// their controls after a layout.
#include <gtest/gtest.h>

#include "tests/toolkit/commandbars/owner_support.h"
#include "toolkit/themes/paintthemeplain.h"

namespace controllayout_test {

class ControlLayoutTest : public cbtest::OwnerTest {
 protected:
  ControlLayoutTest() {
    m_pLook = new CTKPlainTheme();
    m_pLook->RefreshMetrics();
    m_pCommandBars->SetPaintManager(m_pLook);
  }
  // A bar at the position with one control, laid out.
  CTKControl* OnBar(TKBarPosition position, TKControlType type, const char16_t* caption, int nFixedWidth = 0) {
    CTKToolBar* pBar = m_pCommandBars->Add(u"Bar", position);
    CTKControl* pControl = pBar->GetControls()->AddByType(type, 700);
    pControl->SetCaption(caption);
    pControl->SetStyle(TKButtonStyle::Caption);
    if (nFixedWidth) pControl->SetWidth(nFixedWidth);
    pBar->OnRecalcLayout();
    Layout();
    return pControl;
  }

  CTKPlainTheme* m_pLook = nullptr;
};

TEST_F(ControlLayoutTest, ASplitButtonWithoutCaptionOrIconIsTheButtonAndItsArrow) {
  CTKControl* pSplit = OnBar(TKBarPosition::Top, TKControlType::SplitButtonPopup, u"");
  pSplit->SetStyle(TKButtonStyle::Icon);
  pSplit->GetParent()->OnRecalcLayout();
  Layout();
  EXPECT_EQ(pSplit->GetRect().Width(), 22 + 11);
}

TEST_F(ControlLayoutTest, AnEmptyCaptionIsMeasuredAsABlank) {
  CTKControl* pEmpty = OnBar(TKBarPosition::Top, TKControlType::Button, u"");
  CTKControl* pBlank = OnBar(TKBarPosition::Top, TKControlType::Button, u" ");
  EXPECT_GT(pEmpty->GetRect().Width(), 0);
  EXPECT_GT(pEmpty->GetRect().Height(), 0);
  EXPECT_EQ(pEmpty->GetRect().Height(), pBlank->GetRect().Height());
}

TEST_F(ControlLayoutTest, AFixedWidthIsKeptAndRunsDownAVerticalBar) {
  struct Case {
    TKBarPosition position;
    bool bVertical;
  } cases[] = {{TKBarPosition::Top, false}, {TKBarPosition::Left, true}};
  for (const Case& c : cases) {
    for (const char16_t* caption : {u"Go", u"A much longer caption than the width"}) {
      CTKControl* pControl = OnBar(c.position, TKControlType::Button, caption, 90);
      const CRect rc = pControl->GetRect();
      EXPECT_EQ(c.bVertical ? rc.Height() : rc.Width(), 90) << static_cast<int>(c.position);
    }
  }
}

}  // namespace controllayout_test
