// Check boxes and radio buttons on a tool bar, as the window manager paints
// them: the button style's mark in the state the control is in, and the
// classic mark beside the caption without the style.
#include <gtest/gtest.h>

#include <vector>

#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/commandbars/toolbar_support.h"
#include "tests/toolkit/common/fake_uxtheme.h"
#include "toolkit/themes/paintthemeplain.h"

namespace checkmark_test {

using tk_test::FakeState;
using tk_test::FakeUxTheme;

constexpr COLORREF kFace = RGB(200, 200, 200);

class CheckMarkTest : public cbtest::OwnerTest {
 protected:
  explicit CheckMarkTest(bool bThemed = true) {
    tk_test::FakeUxThemeState state;
    state.classes = {u"BUTTON"};
    FakeUxTheme::Install(state);
    m_pLook = new CTKPlainTheme();
    m_pLook->m_bThemedCheckBox = bThemed;
    m_pLook->SetColor(COLOR_BTNFACE, kFace);
    m_pLook->RefreshMetrics();
    m_pCommandBars->SetPaintManager(m_pLook);
    m_pBar = m_pCommandBars->Add(u"Options", TKBarPosition::Top);
    m_pCheck = m_pBar->GetControls()->AddByType(TKControlType::CheckBox, 700);
    m_pCheck->SetCaption(u"Wrap");
    m_pRadio = m_pBar->GetControls()->AddByType(TKControlType::RadioButton, 701);
    m_pRadio->SetCaption(u"Tabs");
    m_pBar->OnRecalcLayout();
    Layout();
  }
  ~CheckMarkTest() override { FakeUxTheme::Remove(); }

  // The (part, state) of every button-style mark the bar's next paint draws.
  std::vector<std::pair<int, int>> PaintedMarks() {
    FakeState().drawn.clear();
    m_pBar->Invalidate();
    pv::test::PumpUntilIdle();
    std::vector<std::pair<int, int>> marks;
    for (const auto& d : FakeState().drawn)
      if (d.cls == u"BUTTON") marks.emplace_back(d.part, d.state);
    return marks;
  }

  CTKPlainTheme* m_pLook = nullptr;
  CTKToolBar* m_pBar = nullptr;
  CTKControl* m_pCheck = nullptr;
  CTKControl* m_pRadio = nullptr;
};

TEST_F(CheckMarkTest, TheMarkTakesTheButtonStylesStateOfTheControl) {
  struct Case {
    const char* name;
    int nChecked;
    BOOL bEnabled;
    int nState;  // of both marks
  } cases[] = {
      {"idle", 0, TRUE, 1},          {"checked", 1, TRUE, 5},           {"third state", 2, TRUE, 9},
      {"disabled", 0, FALSE, 4},     {"checked disabled", 1, FALSE, 8}, {"third state disabled", 2, FALSE, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (CTKControl* pControl : {m_pCheck, m_pRadio}) {
      pControl->SetChecked(c.nChecked);
      pControl->SetEnabled(c.bEnabled);
    }
    EXPECT_EQ(PaintedMarks(), (std::vector<std::pair<int, int>>{{3, c.nState}, {2, c.nState}}));
  }
}

TEST_F(CheckMarkTest, TheMarkUnderTheMouseIsHot) {
  m_pCheck->SetChecked(1);
  const CRect rc = m_pCheck->GetRect();
  const POINT pt = pv::test::ClientPoint(m_pBar->GetSafeHwnd(), rc.CenterPoint().x, rc.CenterPoint().y);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(PaintedMarks(), (std::vector<std::pair<int, int>>{{3, 6}, {2, 1}}));
}

class ClassicCheckMarkTest : public CheckMarkTest {
 protected:
  ClassicCheckMarkTest() : CheckMarkTest(false) {}
};

TEST_F(ClassicCheckMarkTest, WithoutTheStyleASunkenMarkSitsBeforeTheCaption) {
  m_pCheck->SetChecked(1);
  EXPECT_TRUE(PaintedMarks().empty());
  // The classic mark: a white well with a dark check inside, 13 pixels
  // square, 3 pixels from the control's left edge.
  const CRect rc = m_pCheck->GetRect();
  const CRect rcMark(CPoint(rc.left + 3, rc.CenterPoint().y - 6), CSize(13, 13));
  const HWND hwnd = m_pBar->GetSafeHwnd();
  int nWell = 0, nDark = 0;
  for (int y = rcMark.top + 2; y < rcMark.bottom - 2; ++y)
    for (int x = rcMark.left + 2; x < rcMark.right - 2; ++x) {
      const COLORREF c = pv::test::WindowPixel(hwnd, x, y);
      nWell += c == m_pLook->GetColor(COLOR_WINDOW);
      nDark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200;
    }
  EXPECT_GT(nWell, 20);
  EXPECT_GT(nDark, 5);
  // Nothing of the mark left of it: the control's own face.
  EXPECT_EQ(pv::test::WindowPixel(hwnd, rc.left + 1, rc.CenterPoint().y), kFace);
}

}  // namespace checkmark_test
