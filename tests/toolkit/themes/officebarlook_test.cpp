// The flat and gradient looks on real bars, as the window manager paints
// them: grippers (strokes, dot columns, none on a short bar), separators
// with and without their light line, edit and combo-box fields with their
// spin and buddy buttons in their states, check-box and radio marks, and
// the icons of menu items (faded, lifted off a shadow, a silhouette).
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/commandbars/popupbar_support.h"
#include "tests/toolkit/commandbars/toolbar_support.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/controledit.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/themes/office2003theme.h"
#include "tests/toolkit/themes/redsquareicon_support.h"

namespace officebarlook_test {

using cbtest::PixelsOfColour;

// Each table entry gets a colour of its own, so a pixel names its entry.
COLORREF EntryColor(int nIndex) { return RGB(40 + nIndex * 3, 90, 200 - nIndex * 2); }

class OfficeBarLookTest : public cbtest::OwnerTest {
 protected:
  template <class Look>
  Look* Install() {
    auto* pLook = new Look();
    pLook->RefreshMetrics();
    for (int i = 0; i < kTKPaintManagerColorCount; ++i) pLook->SetColor(i, EntryColor(i));
    m_pCommandBars->SetPaintManager(pLook);
    return pLook;
  }
  CTKToolBar* Bar(TKBarPosition position, int nButtons) {
    CTKToolBar* pBar = m_pCommandBars->Add(u"T", position);
    for (int i = 0; i < nButtons; ++i)
      pBar->GetControls()->AddByType(TKControlType::Button, 700 + i)->SetCaption(u"Button");
    pBar->OnRecalcLayout();
    Layout();
    return pBar;
  }
  void Relayout(CTKToolBar* pBar) {
    pBar->OnRecalcLayout();
    Layout();
  }
  static COLORREF Pixel(const CWnd* pWnd, int x, int y) { return pv::test::WindowPixel(pWnd->GetSafeHwnd(), x, y); }
  static bool Is(const CWnd* pWnd, int x, int y, int nIndex) { return Pixel(pWnd, x, y) == EntryColor(nIndex); }
  static CRect Client(const CWnd* pWnd) {
    CRect rc;
    ::GetClientRect(pWnd->GetSafeHwnd(), &rc);
    return rc;
  }
  void Hover(CTKCommandBar* pBar, CPoint ptClient) {
    pBar->ClientToScreen(&ptClient);
    pv::test::MouseMove(ptClient.x, ptClient.y);
    pv::test::PumpUntilIdle();
  }
  void Away() {
    pv::test::MouseMove(0, 0);
    pv::test::PumpUntilIdle();
  }
};

constexpr int kGripperColor = 38;
constexpr int kLightDot = 5;
constexpr int kSeparator = 39;
constexpr int kLightLine = 20;

// ---- grippers ----

TEST_F(OfficeBarLookTest, FlatLookGripperIsAStrokeEveryOtherRowAlongTheBarsStart) {
  Install<CTKOfficeTheme>();
  for (const TKBarPosition position : {TKBarPosition::Top, TKBarPosition::Left}) {
    const bool bVertical = position == TKBarPosition::Left;
    SCOPED_TRACE(bVertical ? "left" : "top");
    CTKToolBar* pBar = Bar(position, 3);
    const CRect rc = Client(pBar);
    const int nLength = bVertical ? rc.Width() : rc.Height();
    ASSERT_GT(nLength - 5, 5);
    // Across the bar at 5, 7, 9 ... a stroke from 3 to 6 along it.
    auto at = [&](int nAlong, int nAcross) { return bVertical ? CPoint(nAcross, nAlong) : CPoint(nAlong, nAcross); };
    int nStrokes = 0;
    for (int n = 0; n < nLength; ++n) {
      const bool bStroke = n >= 5 && (n - 5) % 2 == 0 && n < nLength - 5;
      nStrokes += bStroke;
      for (int nAlong = 3; nAlong <= 6; ++nAlong) {
        const CPoint pt = at(nAlong, n);
        EXPECT_EQ(Is(pBar, pt.x, pt.y, kGripperColor), bStroke) << nAlong << " across " << n;
      }
      for (int nAlong : {2, 7}) {
        const CPoint pt = at(nAlong, n);
        EXPECT_FALSE(Is(pBar, pt.x, pt.y, kGripperColor)) << nAlong << " across " << n;
      }
    }
    EXPECT_GE(nStrokes, 3);
    // Room kept: 6 before the buttons of a bar along the top, 8 on a side.
    const CRect rcBorders = pBar->GetBorders();
    if (bVertical) EXPECT_EQ(rcBorders.top - rcBorders.bottom, 8);
    else EXPECT_EQ(rcBorders.left - rcBorders.right, 6);
    m_pCommandBars->Remove(pBar);
  }
}

TEST_F(OfficeBarLookTest, ADockedBarUnder11PixelsReservesItsGripperWithoutStrokes) {
  struct Case {
    const char* name;
    bool bGradient;
    int nButtonHeight;
    bool bMarks;
  } cases[] = {
      {"flat, short", false, 6, false},
      {"flat, tall enough", false, 7, true},
      {"gradient, short", true, 8, false},
      {"gradient, tall enough", true, 9, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.bGradient) Install<CTKOffice2003Theme>();
    else Install<CTKOfficeTheme>();
    CTKToolBar* pBar = Bar(TKBarPosition::Top, 1);
    pBar->GetControls()->FindControl(700)->SetHeight(c.nButtonHeight);
    Relayout(pBar);
    const CRect rc = Client(pBar);
    // The bar is as short as its one short button and its borders.
    EXPECT_EQ(rc.Height(), c.nButtonHeight + 4);
    const CRect rcGripper(0, 0, 10, rc.bottom);
    EXPECT_EQ(PixelsOfColour(pBar, rcGripper, EntryColor(kGripperColor)) > 0, c.bMarks);
    // The room stays: 6 before the button.
    const CRect rcBorders = pBar->GetBorders();
    EXPECT_EQ(pBar->GetControls()->FindControl(700)->GetRect().left, rcBorders.left);
    EXPECT_EQ(rcBorders.left, (c.bGradient ? 4 : 2) + 6);
    m_pCommandBars->Remove(pBar);
  }
}

TEST_F(OfficeBarLookTest, GradientLookGripperIsAColumnOfDotsWithTheirLight) {
  for (const bool bNoLight : {false, true}) {
    for (const TKBarPosition position : {TKBarPosition::Top, TKBarPosition::Left}) {
      const bool bVertical = position == TKBarPosition::Left;
      SCOPED_TRACE(testing::Message() << (bVertical ? "left" : "top") << (bNoLight ? ", no light dots" : ""));
      CTKOffice2003Theme* pLook = Install<CTKOffice2003Theme>();
      pLook->m_bNoLightDots = bNoLight;
      CTKToolBar* pBar = Bar(position, 3);
      const CRect rc = Client(pBar);
      const int nLength = bVertical ? rc.Width() : rc.Height();
      auto at = [&](int nAcross, int nAlong) { return bVertical ? CPoint(nAlong, nAcross) : CPoint(nAcross, nAlong); };
      int nDots = 0;
      for (int n = 5; n < nLength - 7; n += 4, ++nDots) {
        SCOPED_TRACE(n);
        // The dark dot (6, n)-(8, n + 2) over the light one a pixel further.
        for (const CPoint& d : {CPoint(6, n), CPoint(7, n), CPoint(6, n + 1), CPoint(7, n + 1)}) {
          const CPoint pt = at(d.x, d.y);
          EXPECT_TRUE(Is(pBar, pt.x, pt.y, kGripperColor));
        }
        for (const CPoint& d : {CPoint(8, n + 1), CPoint(8, n + 2), CPoint(7, n + 2)}) {
          const CPoint pt = at(d.x, d.y);
          EXPECT_EQ(Is(pBar, pt.x, pt.y, kLightDot), !bNoLight);
        }
        // Nothing between two dots.
        const CPoint ptGap = at(6, n + 3);
        EXPECT_FALSE(Is(pBar, ptGap.x, ptGap.y, kGripperColor));
      }
      EXPECT_GE(nDots, 2);
      const CRect rcColumn = bVertical ? CRect(0, 0, rc.right, 10) : CRect(0, 0, 10, rc.bottom);
      EXPECT_EQ(PixelsOfColour(pBar, rcColumn, EntryColor(kGripperColor)), nDots * 4) << "no other dark pixel";
      m_pCommandBars->Remove(pBar);
    }
  }
}

// ---- separators ----

TEST_F(OfficeBarLookTest, FlatLookSeparatorIsOneLineOverTheRow) {
  Install<CTKOfficeTheme>();
  CTKToolBar* pBar = Bar(TKBarPosition::Top, 2);
  CTKControl* pSecond = pBar->GetControls()->FindControl(701);
  pSecond->SetBeginGroup(TRUE);
  Relayout(pBar);
  const CRect rc = pSecond->GetRect();
  const CRect rcRow = pSecond->GetRowRect();
  for (int y = rcRow.top; y < rcRow.bottom; ++y) EXPECT_TRUE(Is(pBar, rc.left - 4, y, kSeparator)) << y;
  const int y = rcRow.CenterPoint().y;
  EXPECT_FALSE(Is(pBar, rc.left - 5, y, kSeparator));
  EXPECT_FALSE(Is(pBar, rc.left - 3, y, kSeparator));
  EXPECT_FALSE(Is(pBar, rc.left - 3, y, kLightLine));
}

TEST_F(OfficeBarLookTest, GradientSeparatorsDropTheLightLineOnlyWithinARow) {
  for (const bool bSingle : {false, true}) {
    SCOPED_TRACE(bSingle ? "single-line separators" : "double-line separators");
    CTKOffice2003Theme* pLook = Install<CTKOffice2003Theme>();
    pLook->m_bSingleLineSeparators = bSingle;
    CTKToolBar* pBar = Bar(TKBarPosition::Top, 3);
    CTKControl* pSecond = pBar->GetControls()->FindControl(701);
    CTKControl* pThird = pBar->GetControls()->FindControl(702);
    pSecond->SetBeginGroup(TRUE);
    pThird->SetBeginGroup(TRUE);
    pThird->SetFlags(pThird->GetFlags() | kTKControlFlagWrapRow);
    Relayout(pBar);
    ASSERT_TRUE(pThird->GetWrap()) << "the third button starts a row";

    // Within the row: the dark line stops 4 short of the row's ends; the
    // light one, a pixel right and lower, only with double lines.
    const CRect rc = pSecond->GetRect();
    const CRect rcRow = pSecond->GetRowRect();
    const int y = rcRow.CenterPoint().y;
    EXPECT_TRUE(Is(pBar, rc.left - 4, rcRow.top + 4, kSeparator));
    EXPECT_TRUE(Is(pBar, rc.left - 4, rcRow.bottom - 5, kSeparator));
    EXPECT_FALSE(Is(pBar, rc.left - 4, rcRow.top + 3, kSeparator));
    EXPECT_FALSE(Is(pBar, rc.left - 4, rcRow.bottom - 4, kSeparator));
    EXPECT_EQ(Is(pBar, rc.left - 3, y, kLightLine), !bSingle);
    EXPECT_EQ(Is(pBar, rc.left - 3, rcRow.bottom - 4, kLightLine), !bSingle);
    EXPECT_FALSE(Is(pBar, rc.left - 3, rcRow.top + 4, kLightLine));

    // Before the new row: across the row's top, always with its light line.
    const CRect rcNewRow = pThird->GetRowRect();
    const int x = rcNewRow.CenterPoint().x;
    EXPECT_TRUE(Is(pBar, x, rcNewRow.top - 4, kSeparator));
    EXPECT_TRUE(Is(pBar, x, rcNewRow.top - 3, kLightLine));
    EXPECT_TRUE(Is(pBar, rcNewRow.left + 4, rcNewRow.top - 4, kSeparator));
    EXPECT_FALSE(Is(pBar, rcNewRow.left + 3, rcNewRow.top - 4, kSeparator));
    m_pCommandBars->Remove(pBar);
  }
}

// ---- edit and combo-box fields ----

TEST_F(OfficeBarLookTest, AnEditFieldIsFilledAndFramedOnlyWhileHot) {
  Install<CTKOfficeTheme>();
  CTKToolBar* pBar = Bar(TKBarPosition::Top, 1);
  auto* pEdit = static_cast<CTKControlEdit*>(pBar->GetControls()->AddByType(TKControlType::Edit, 720));
  // A fixed size: the field's drawing is checked, whatever the edit's
  // own measuring gives.
  pEdit->SetWidth(90);
  pEdit->SetHeight(22);
  Relayout(pBar);
  const CRect rc = pEdit->GetRect();
  const int y = rc.CenterPoint().y;
  constexpr int kField = 5;  // the window colour of an enabled field
  // Idle: the field's colour inside, the bar's colour on its edge.
  EXPECT_TRUE(Is(pBar, rc.left + 1, y, kField));
  EXPECT_TRUE(Is(pBar, rc.right - 2, rc.top + 1, kField));
  constexpr int kBarFace = 30;
  EXPECT_TRUE(Is(pBar, rc.left, y, kBarFace));
  EXPECT_TRUE(Is(pBar, rc.CenterPoint().x, rc.top, kBarFace));

  // Hot: a frame in the hot border colour round the whole field.
  Hover(pBar, CPoint(rc.left + 2, y));
  ASSERT_TRUE(pEdit->GetSelected());
  EXPECT_TRUE(Is(pBar, rc.left, y, 32));
  EXPECT_TRUE(Is(pBar, rc.right - 1, y, 32));
  EXPECT_TRUE(Is(pBar, rc.CenterPoint().x, rc.top, 32));
  EXPECT_TRUE(Is(pBar, rc.CenterPoint().x, rc.bottom - 1, 32));
  EXPECT_TRUE(Is(pBar, rc.left + 1, y, kField));
  Away();

  // Disabled: the face colour one pixel in, framed in the disabled colour.
  pEdit->SetEnabled(FALSE);
  pv::test::PumpUntilIdle();
  pBar->RedrawWindow();
  pv::test::PumpUntilIdle();
  EXPECT_TRUE(Is(pBar, rc.left + 1, y, 40));
  EXPECT_TRUE(Is(pBar, rc.right - 1, y, 40));
  EXPECT_TRUE(Is(pBar, rc.left + 2, rc.top + 1, 15));
  EXPECT_TRUE(Is(pBar, rc.left, y, kBarFace));
}

TEST_F(OfficeBarLookTest, AnEditsSpinButtonsLightUpWithTheEdit) {
  Install<CTKOfficeTheme>();
  CTKToolBar* pBar = Bar(TKBarPosition::Top, 1);
  auto* pEdit = static_cast<CTKControlEdit*>(pBar->GetControls()->AddByType(TKControlType::Edit, 724));
  pEdit->SetWidth(90);
  pEdit->SetHeight(22);
  pEdit->ShowSpinButtons(TRUE);
  Relayout(pBar);
  const CRect rcSpin = pEdit->GetSpinButtonsRect();
  ASSERT_FALSE(rcSpin.IsRectEmpty());
  const int yCut = rcSpin.top + rcSpin.Height() / 2;
  const CRect rcUp(rcSpin.left + 1, rcSpin.top + 1, rcSpin.right - 1, yCut);
  const CRect rcDown(rcSpin.left + 1, yCut + 1, rcSpin.right - 1, rcSpin.bottom - 1);
  auto arrows = [&](int nIndex) {
    return std::make_pair(PixelsOfColour(pBar, rcUp, EntryColor(nIndex)),
                          PixelsOfColour(pBar, rcDown, EntryColor(nIndex)));
  };
  // Idle: framed in the field's colour, the bar inside; a triangle in each.
  EXPECT_TRUE(Is(pBar, rcSpin.left, rcSpin.top + 2, 5));
  EXPECT_TRUE(Is(pBar, rcSpin.right - 1, rcSpin.bottom - 2, 5));
  EXPECT_TRUE(Is(pBar, rcSpin.left + 2, rcSpin.top + 2, 30));
  EXPECT_GE(arrows(18).first, 5);
  EXPECT_GE(arrows(18).second, 5);
  // The up triangle points up: its widest row is its lowest.
  const CPoint cUp = CRect(rcSpin.left, rcSpin.top, rcSpin.right, yCut).CenterPoint();
  EXPECT_TRUE(Is(pBar, cUp.x, cUp.y, 18));
  EXPECT_TRUE(Is(pBar, cUp.x - 2, cUp.y + 2, 18));
  EXPECT_FALSE(Is(pBar, cUp.x - 2, cUp.y, 18));

  // With the edit hot: the hot fill, a line down the left and one at the cut.
  Hover(pBar, CPoint(pEdit->GetRect().left + 4, pEdit->GetRect().CenterPoint().y));
  ASSERT_TRUE(pEdit->GetSelected());
  EXPECT_TRUE(Is(pBar, rcSpin.left, rcSpin.top + 2, 32));
  EXPECT_TRUE(Is(pBar, rcSpin.left + 3, yCut, 32));
  EXPECT_TRUE(Is(pBar, rcSpin.left + 2, rcSpin.top + 2, 31));
  EXPECT_TRUE(Is(pBar, rcSpin.right - 2, rcSpin.bottom - 2, 31));
  EXPECT_GE(arrows(18).first, 5);
  Away();

  // Disabled: grey triangles.
  pEdit->SetEnabled(FALSE);
  pBar->RedrawWindow();
  pv::test::PumpUntilIdle();
  EXPECT_EQ(arrows(18), std::make_pair(0, 0));
  EXPECT_GE(arrows(17).first, 5);
  EXPECT_GE(arrows(17).second, 5);
}

TEST_F(OfficeBarLookTest, AnEditsBuddyButtonShowsItsImageAndLightsUpUnderThePointer) {
  Install<CTKOfficeTheme>();
  // The image in an image manager of the bars' own.
  auto* pImages = new CTKImageManager();
  m_pCommandBars->SetImageManager(pImages);
  CWindowDC screen(nullptr);
  BYTE* pBits = nullptr;
  HBITMAP hBitmap = CTKImageManager::CreateDIB32(screen.GetSafeHdc(), 16, -16, &pBits);
  for (int i = 0; i < 16 * 16; ++i) {
    const bool bInside = i % 16 >= 4 && i % 16 < 12 && i / 16 >= 4 && i / 16 < 12;
    pBits[i * 4] = bInside ? 0 : 255;
    pBits[i * 4 + 1] = 0;
    pBits[i * 4 + 2] = bInside ? 200 : 255;
    pBits[i * 4 + 3] = 0;
  }
  const UINT ids[1] = {330};
  pImages->SetIconsFromBitmap(hBitmap, ids, 1, 16, 16, 0, FALSE);
  ::DeleteObject(hBitmap);

  CTKToolBar* pBar = Bar(TKBarPosition::Top, 1);
  auto* pEdit = static_cast<CTKControlEdit*>(pBar->GetControls()->AddByType(TKControlType::Edit, 725));
  pEdit->SetWidth(90);
  pEdit->SetHeight(22);
  pEdit->SetBuddyButtonId(330);
  Relayout(pBar);
  const CRect rcBuddy = pEdit->GetBuddyButtonRect();
  ASSERT_FALSE(rcBuddy.IsRectEmpty());
  constexpr COLORREF kRed = RGB(200, 0, 0);
  // Idle: the image centred, no frame.
  EXPECT_EQ(PixelsOfColour(pBar, rcBuddy, kRed), 64);
  const CPoint c = rcBuddy.CenterPoint();
  EXPECT_EQ(Pixel(pBar, c.x, c.y), kRed);
  EXPECT_FALSE(Is(pBar, rcBuddy.left, c.y, 32));
  // Under the pointer (the edit lit up first, then the button within it):
  // a hot rectangle behind the image.
  Hover(pBar, c);
  Hover(pBar, c + CPoint(1, 0));
  ASSERT_EQ(pEdit->GetSelected(), CTKControlEdit::kStateBuddy);
  EXPECT_TRUE(Is(pBar, rcBuddy.left, c.y, 32));
  EXPECT_TRUE(Is(pBar, rcBuddy.left + 1, rcBuddy.top + 1, 31));
  EXPECT_EQ(PixelsOfColour(pBar, rcBuddy, kRed), 64);
  Away();
  // Disabled: its disabled image, not the red one.
  pEdit->SetEnabled(FALSE);
  pBar->RedrawWindow();
  pv::test::PumpUntilIdle();
  EXPECT_EQ(PixelsOfColour(pBar, rcBuddy, kRed), 0);
  EXPECT_FALSE(Is(pBar, c.x, c.y, 30)) << "an image still shows";
}

TEST_F(OfficeBarLookTest, AComboBoxShowsItsButtonAndArrowInEachState) {
  Install<CTKOfficeTheme>();
  CTKToolBar* pBar = Bar(TKBarPosition::Top, 1);
  auto* pCombo = static_cast<CTKControlComboBox*>(pBar->GetControls()->AddByType(TKControlType::ComboBox, 721));
  pCombo->SetWidth(110);
  auto* pList = dynamic_cast<CTKControlComboBoxList*>(pCombo->GetCommandBar());
  ASSERT_NE(pList, nullptr);
  pList->AddString(u"One");
  pList->AddString(u"Two");
  Relayout(pBar);
  const CRect rc = pCombo->GetRect();
  const int nButton = pCombo->GetButtonWidth();
  ASSERT_GT(nButton, 6);
  const CRect rcButton(rc.right - nButton, rc.top, rc.right, rc.bottom);
  const CRect rcInner(rcButton.left + 1, rcButton.top + 1, rcButton.right - 1, rcButton.bottom - 1);
  const int y = rc.CenterPoint().y;
  constexpr int kField = 5;
  auto arrowPixels = [&](int nIndex) { return PixelsOfColour(pBar, rcInner, EntryColor(nIndex)); };

  // Idle: the field's colour up to the button, the button framed in it
  // one pixel in, the arrow in the bar's text colour.
  EXPECT_TRUE(Is(pBar, rc.left + 1, y, kField));
  EXPECT_TRUE(Is(pBar, rcButton.left, y, kField));
  EXPECT_TRUE(Is(pBar, rcInner.left, y, kField));
  EXPECT_TRUE(Is(pBar, rcInner.right - 1, y, kField));
  EXPECT_FALSE(Is(pBar, rcInner.left + 2, y, kField)) << "the button's inside is the bar's";
  EXPECT_FALSE(Is(pBar, rc.left, y, kField));
  EXPECT_GT(arrowPixels(46), 5);
  EXPECT_EQ(arrowPixels(45), 0);

  // Hot: the field framed in the hot border, the button a hot rectangle,
  // the arrow in the hot text colour.
  Hover(pBar, CPoint(rc.left + 4, y));
  ASSERT_TRUE(pCombo->GetSelected());
  EXPECT_TRUE(Is(pBar, rc.left, y, 32));
  EXPECT_TRUE(Is(pBar, rc.CenterPoint().x, rc.top, 32));
  EXPECT_TRUE(Is(pBar, rcButton.left, y, 32));
  EXPECT_TRUE(Is(pBar, rcInner.left + 1, rcInner.top + 1, 31));
  EXPECT_GT(arrowPixels(45), 5);
  EXPECT_EQ(arrowPixels(46), 0);

  // Dropped: the arrow in the pressed text colour on a pressed button.
  CPoint ptButton = rcButton.CenterPoint();
  pBar->ClientToScreen(&ptButton);
  pv::test::AdvanceAndPump(1000);
  pv::test::MouseMove(ptButton.x, ptButton.y);
  pv::test::Click(ptButton.x, ptButton.y);
  pv::test::PumpUntilIdle();
  ASSERT_TRUE(pCombo->GetPopuped());
  EXPECT_GT(arrowPixels(47), 5);
  EXPECT_EQ(arrowPixels(45), 0);
  if (pCombo->GetSelected()) {
    EXPECT_TRUE(Is(pBar, rcInner.left + 1, rcInner.top + 1, 33));
  }
  pv::test::KeyPress(VK_ESCAPE);
  pv::test::PumpUntilIdle();
  Away();

  // Disabled: framed in the disabled colour, the arrow in it too.
  pCombo->SetEnabled(FALSE);
  pBar->RedrawWindow();
  pv::test::PumpUntilIdle();
  EXPECT_TRUE(Is(pBar, rc.left + 1, y, 40));
  EXPECT_TRUE(Is(pBar, rc.left + 2, rc.top + 1, 15));
  EXPECT_GT(arrowPixels(40), 5);
  EXPECT_EQ(arrowPixels(46), 0);
}

// ---- check-box marks ----

TEST_F(OfficeBarLookTest, ACheckBoxMarkIsAFramedBoxWithAThreeRowCheck) {
  Install<CTKOfficeTheme>();
  CTKToolBar* pBar = Bar(TKBarPosition::Top, 1);
  CTKControl* pCheck = pBar->GetControls()->AddByType(TKControlType::CheckBox, 722);
  pCheck->SetCaption(u"Check");
  Relayout(pBar);
  const CRect rc = pCheck->GetRect();
  // The box is wherever the frame colour is before the caption (whose
  // smoothed letters may take any colour): 13 square.
  auto box = [&](int nIndex) {
    CRect rcBox;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.left + 18; ++x)
        if (Is(pBar, x, y, nIndex)) {
          const CRect rcPixel(x, y, x + 1, y + 1);
          rcBox.UnionRect(&rcBox, &rcPixel);
        }
    return rcBox;
  };
  struct Case {
    const char* name;
    int nChecked;
    BOOL bEnabled;
    int nFrame, nFill, nCheck;
  } cases[] = {
      {"unchecked", 0, TRUE, 52, 5, -1},
      {"checked", 1, TRUE, 52, 5, 18},
      {"third state", 2, TRUE, 52, 5, 35},
      {"disabled, checked", 1, FALSE, 35, -1, 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pCheck->SetChecked(c.nChecked);
    pCheck->SetEnabled(c.bEnabled);
    pBar->RedrawWindow();
    pv::test::PumpUntilIdle();
    const CRect rcBox = box(c.nFrame);
    ASSERT_EQ(rcBox.Size(), CSize(13, 13));
    const CPoint m = rcBox.CenterPoint();
    if (c.nFill >= 0) EXPECT_TRUE(Is(pBar, rcBox.left + 2, rcBox.top + 2, c.nFill));
    else EXPECT_FALSE(Is(pBar, rcBox.left + 2, rcBox.top + 2, c.nFrame)) << "only a frame";
    if (c.nCheck < 0) {
      EXPECT_TRUE(Is(pBar, m.x, m.y, c.nFill));
      continue;
    }
    // Three rows: down from (cx - 3, cy - 2) to (cx - 1, cy), then up to the
    // right; cy is one below the middle.
    const int cy = m.y + 1;
    for (int nRow = 0; nRow < 3; ++nRow) {
      SCOPED_TRACE(nRow);
      EXPECT_TRUE(Is(pBar, m.x - 3, cy - 2 + nRow, c.nCheck));
      EXPECT_TRUE(Is(pBar, m.x - 1, cy + nRow, c.nCheck));
      EXPECT_TRUE(Is(pBar, m.x + 2, cy - 3 + nRow, c.nCheck));
    }
    EXPECT_FALSE(Is(pBar, m.x - 3, cy + 1, c.nCheck)) << "below the short arm";
  }
}

TEST_F(OfficeBarLookTest, ARadioMarkIsARoundFieldWithABulletWhenChecked) {
  Install<CTKOfficeTheme>();
  CTKToolBar* pBar = Bar(TKBarPosition::Top, 1);
  CTKControl* pRadio = pBar->GetControls()->AddByType(TKControlType::RadioButton, 723);
  pRadio->SetCaption(u"Radio");
  Relayout(pBar);
  const CRect rc = pRadio->GetRect();
  // The mark lies before the caption, whose smoothed letters may take any
  // colour.
  auto bounds = [&](int nIndex) {
    CRect rcBounds;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.left + 18; ++x)
        if (Is(pBar, x, y, nIndex)) {
          const CRect rcPixel(x, y, x + 1, y + 1);
          rcBounds.UnionRect(&rcBounds, &rcPixel);
        }
    return rcBounds;
  };
  struct Case {
    const char* name;
    int nChecked;
    BOOL bEnabled;
    int nFill, nBullet;
  } cases[] = {
      {"unchecked", 0, TRUE, 5, -1},
      {"checked", 1, TRUE, 5, 18},
      {"third state", 2, TRUE, 5, 35},
      {"disabled, checked", 1, FALSE, 51, 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pRadio->SetChecked(c.nChecked);
    pRadio->SetEnabled(c.bEnabled);
    pBar->RedrawWindow();
    pv::test::PumpUntilIdle();
    // The round field, within the 13-pixel mark.
    const CRect rcField = bounds(c.nFill);
    ASSERT_FALSE(rcField.IsRectEmpty());
    EXPECT_LE(rcField.Width(), 13);
    EXPECT_GE(rcField.Width(), 9);
    EXPECT_FALSE(Is(pBar, rcField.left, rcField.top, c.nFill)) << "round, not square";
    if (c.nBullet < 0) {
      EXPECT_TRUE(Is(pBar, rcField.CenterPoint().x, rcField.CenterPoint().y, c.nFill));
      continue;
    }
    // The bullet: about 5 across, in the middle of the field.
    const CRect rcBullet = bounds(c.nBullet);
    EXPECT_GE(rcBullet.Width(), 3);
    EXPECT_LE(rcBullet.Width(), 6);
    EXPECT_LE(std::abs(rcBullet.CenterPoint().x - rcField.CenterPoint().x), 1);
    EXPECT_LE(std::abs(rcBullet.CenterPoint().y - rcField.CenterPoint().y), 1);
    // A ring of the field shows round it.
    const CPoint m = rcField.CenterPoint();
    for (const CPoint& pt : {CPoint(m.x - 3, m.y), CPoint(m.x + 3, m.y), CPoint(m.x, m.y - 3), CPoint(m.x, m.y + 3)})
      EXPECT_TRUE(Is(pBar, pt.x, pt.y, c.nFill)) << pt.x - m.x << "," << pt.y - m.y;
  }
}

// ---- icons on menus ----

class OfficeMenuLookTest : public cbtest::PopupBarTest {
 protected:
  OfficeMenuLookTest() {
    m_pLook = new CTKOfficeTheme();
    m_pLook->RefreshMetrics();
    for (int i = 0; i < kTKPaintManagerColorCount; ++i) m_pLook->SetColor(i, EntryColor(i));
    m_commandBars.SetPaintManager(m_pLook);
    m_site.m_commands.insert(kCommand);
    // An image manager of their own, so that the icon goes with them.
    m_commandBars.SetImageManager(new CTKImageManager());
    themetest::AddRedSquareIcon(m_commandBars.GetImageManager(), kCommand);
  }
  // Where the pixels of the colour lie in the item's icon column.
  CRect Find(CTKCommandBar* pMenu, CTKControl* pItem, COLORREF clr) {
    const CRect rc = pItem->GetRect();
    CRect rcBounds;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.left + 30; ++x)
        if (pv::test::WindowPixel(pMenu->GetSafeHwnd(), x, y) == clr) {
          const CRect rcPixel(x, y, x + 1, y + 1);
          rcBounds.UnionRect(&rcBounds, &rcPixel);
        }
    return rcBounds;
  }
  void Show(cbtest::PopupPtr& menu) {
    ASSERT_TRUE(menu->PopupAt(100, 100));
    pv::test::PumpUntilIdle();
  }

  static constexpr UINT kCommand = 200;
  CTKOfficeTheme* m_pLook;
};

constexpr COLORREF kRed = RGB(200, 0, 0);
// The red faded a third of the way to white.
constexpr COLORREF kFadedRed = RGB(216, 76, 76);

TEST_F(OfficeMenuLookTest, AnIdleIconIsFadedAndAHotOneLiftsOffItsShadow) {
  cbtest::PopupPtr menu = NewMenu(2);
  Show(menu);
  CTKControl* pItem = menu->GetControl(0);
  const CRect rcIdle = Find(menu.get(), pItem, kFadedRed);
  EXPECT_EQ(rcIdle.Size(), CSize(8, 8));
  EXPECT_TRUE(Find(menu.get(), pItem, kRed).IsRectEmpty());

  CPoint pt = pItem->GetRect().CenterPoint();
  menu->ClientToScreen(&pt);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  pv::test::AdvanceAndPump(1000);
  ASSERT_TRUE(pItem->GetSelected());
  // The icon itself, a pixel up and left; its shadow a pixel down and
  // right, showing below and right of it.
  const CRect rcHot = Find(menu.get(), pItem, kRed);
  EXPECT_EQ(rcHot, rcIdle - CPoint(1, 1));
  const COLORREF clrShadow = pv::test::WindowPixel(menu->GetSafeHwnd(), rcIdle.right, rcIdle.bottom);
  EXPECT_NE(clrShadow, kRed);
  EXPECT_NE(clrShadow, EntryColor(31)) << "not the hot item's fill";
  EXPECT_EQ(pv::test::WindowPixel(menu->GetSafeHwnd(), rcIdle.right, rcIdle.top + 1), clrShadow);
  EXPECT_TRUE(Find(menu.get(), pItem, kFadedRed).IsRectEmpty());
}

TEST_F(OfficeMenuLookTest, ADisabledIconIsItsSilhouetteWithoutGeneratedImages) {
  m_pLook->GetIconsInfo()->bUseDisabledIcons = FALSE;
  m_site.m_commands.clear();
  cbtest::PopupPtr menu = NewMenu(1);
  Show(menu);
  CTKControl* pItem = menu->GetControl(0);
  ASSERT_FALSE(pItem->GetEnabled());
  // The square in the disabled icons' colour, where the icon lies.
  const CRect rcShape = Find(menu.get(), pItem, EntryColor(40));
  EXPECT_EQ(rcShape.Size(), CSize(8, 8));
  EXPECT_TRUE(Find(menu.get(), pItem, kRed).IsRectEmpty());
  EXPECT_TRUE(Find(menu.get(), pItem, kFadedRed).IsRectEmpty());
}

// On a menu an idle combo box is framed, its button a small framed box.
TEST_F(OfficeMenuLookTest, AnIdleComboBoxOnAMenuIsFramed) {
  m_site.m_commands.insert(201);
  cbtest::PopupPtr menu = NewMenu(1);
  auto* pCombo = static_cast<CTKControlComboBox*>(menu->GetControls()->AddByType(TKControlType::ComboBox, 201));
  pCombo->SetWidth(120);
  Show(menu);
  ASSERT_TRUE(pCombo->IsVisible());
  const CRect rc = pCombo->GetRect();
  const CRect rcField(rc.left + pCombo->GetLabelWidth(), rc.top, rc.right, rc.bottom);
  const CRect rcButton(rcField.right - pCombo->GetButtonWidth(), rcField.top, rcField.right, rcField.bottom);
  auto is = [&](int x, int y, int nIndex) {
    return pv::test::WindowPixel(menu->GetSafeHwnd(), x, y) == EntryColor(nIndex);
  };
  const int y = rc.CenterPoint().y;
  constexpr int kFieldFrame = 53;
  EXPECT_TRUE(is(rcField.left, y, kFieldFrame));
  EXPECT_TRUE(is(rcField.CenterPoint().x, rcField.top, kFieldFrame));
  EXPECT_TRUE(is(rcField.left + 1, y, 5)) << "the field";
  // The button one pixel in: framed in the window colour, filled 53.
  EXPECT_TRUE(is(rcButton.left + 1, rcButton.top + 3, 5));
  EXPECT_TRUE(is(rcButton.left + 2, rcButton.top + 2, kFieldFrame));
}

}  // namespace officebarlook_test
