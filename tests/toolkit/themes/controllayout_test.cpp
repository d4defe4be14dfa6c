// How the look lays controls out on real bars: the sizes the bars give
// their controls after a layout, and where their captions, arrows and
// labels show once the bars are painted.
#include <gtest/gtest.h>

#include <vector>

#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/commandbars/popupbar_support.h"
#include "tests/toolkit/commandbars/toolbar_support.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/controledit.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/themes/paintthemeplain.h"
#include "tests/toolkit/themes/redsquareicon_support.h"

namespace controllayout_test {

using cbtest::PixelsOfColour;

// The painted pixels of a window's client area inside a rectangle that
// differ from the background colour, as a list of points.
std::vector<CPoint> Ink(const CWnd* pWnd, const CRect& rc, COLORREF clrBack) {
  std::vector<CPoint> ink;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x)
      if (pv::test::WindowPixel(pWnd->GetSafeHwnd(), x, y) != clrBack) ink.emplace_back(x, y);
  return ink;
}

CRect Bounds(const std::vector<CPoint>& ink) {
  CRect rc;
  for (const CPoint& pt : ink) {
    const CRect rcPixel(pt.x, pt.y, pt.x + 1, pt.y + 1);
    rc.UnionRect(&rc, &rcPixel);
  }
  return rc;
}

// Runs of rows that hold ink, top to bottom, each as the bounds of its ink.
std::vector<CRect> InkRowGroups(const std::vector<CPoint>& ink) {
  std::vector<CRect> groups;
  CRect rcAll = Bounds(ink);
  CRect rcGroup;
  for (int y = rcAll.top; y <= rcAll.bottom; ++y) {
    CRect rcRow;
    for (const CPoint& pt : ink)
      if (pt.y == y) {
        const CRect rcPixel(pt.x, pt.y, pt.x + 1, pt.y + 1);
        rcRow.UnionRect(&rcRow, &rcPixel);
      }
    if (rcRow.IsRectEmpty()) {
      if (!rcGroup.IsRectEmpty()) groups.push_back(rcGroup);
      rcGroup.SetRectEmpty();
    } else {
      rcGroup.UnionRect(&rcGroup, &rcRow);
    }
  }
  return groups;
}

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

// Runs of columns that hold ink, left to right, each as the bounds of its
// ink.
std::vector<CRect> InkColumnGroups(const std::vector<CPoint>& ink) {
  std::vector<CPoint> turned;
  for (const CPoint& pt : ink) turned.emplace_back(pt.y, pt.x);
  std::vector<CRect> groups = InkRowGroups(turned);
  for (CRect& rc : groups) rc = CRect(rc.top, rc.left, rc.bottom, rc.right);
  return groups;
}

using themetest::kIconRed;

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
  // A drop-down without icon is its caption and arrow: empty, it is as
  // large as one with a blank, across a bar and down one.
  for (const TKBarPosition position : {TKBarPosition::Top, TKBarPosition::Left}) {
    SCOPED_TRACE(static_cast<int>(position));
    const CSize szEmpty = OnBar(position, TKControlType::Popup, u"")->GetRect().Size();
    const CSize szBlank = OnBar(position, TKControlType::Popup, u" ")->GetRect().Size();
    EXPECT_EQ(szEmpty, szBlank);
  }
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

// A large button's caption: the first line in the upper half of the caption
// band, the second (or the arrow alone) centred in its lower half.
TEST_F(ControlLayoutTest, ALargeButtonSplitsItsCaptionOverTwoLines) {
  struct Case {
    const char16_t* caption;
    bool bArrowAlone;  // a single word: the lower line is the arrow
  } cases[] = {{u"Paste", true}, {u"Paste Special", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(cbtest::Narrow(c.caption));
    CTKControl* pControl = OnBar(TKBarPosition::Top, TKControlType::ButtonPopup, c.caption);
    pControl->SetStyle(TKButtonStyle::IconAboveCaption);
    auto* pBar = static_cast<CTKToolBar*>(pControl->GetParent());
    pBar->OnRecalcLayout();
    Layout();
    const CRect rc = pControl->GetRect();
    const int t = m_pLook->GetLargeControlTextHeight();
    const int nBandTop = rc.bottom - 1 - t;
    const int nBandMiddle = rc.bottom - 1 - t / 2;
    const std::vector<CRect> lines = InkRowGroups(Ink(pBar, rc, m_pLook->GetColor(COLOR_BTNFACE)));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_GE(lines[0].top, nBandTop) << "under the icon";
    EXPECT_LE(lines[0].bottom, nBandMiddle + 1) << "the first line in the upper half";
    EXPECT_GE(lines[1].top, nBandMiddle) << "the second in the lower half";
    EXPECT_NEAR(lines[0].CenterPoint().x, rc.CenterPoint().x, 1) << "the first line centred";
    if (c.bArrowAlone) {
      EXPECT_LE(lines[1].Width(), 5) << "only the arrow";
      EXPECT_NEAR(lines[1].CenterPoint().x, rc.CenterPoint().x - 1, 1) << "the arrow centred";
    } else {
      EXPECT_GT(lines[1].Width(), 20) << "the second word, its arrow after it";
    }
    m_pCommandBars->Remove(pBar);
  }
}

// On a bar along a side the band runs down the button's start: the word
// in its right half, the arrow alone in its left half, centred.
TEST_F(ControlLayoutTest, AVerticalLargeButtonKeepsItsArrowBesideTheWord) {
  CTKControl* pControl = OnBar(TKBarPosition::Left, TKControlType::ButtonPopup, u"Paste");
  pControl->SetStyle(TKButtonStyle::IconAboveCaption);
  auto* pBar = static_cast<CTKToolBar*>(pControl->GetParent());
  pBar->OnRecalcLayout();
  Layout();
  const CRect rc = pControl->GetRect();
  const int t = m_pLook->GetLargeControlTextHeight();
  const CRect rcBand(rc.left, rc.top, rc.left + t + 2, rc.bottom);
  const std::vector<CRect> lines = InkColumnGroups(Ink(pBar, rcBand, m_pLook->GetColor(COLOR_BTNFACE)));
  ASSERT_EQ(lines.size(), 2u);
  const int nMiddle = rc.left + 1 + t / 2;
  EXPECT_LE(lines[0].Width(), 3) << "the arrow, pointing down the bar";
  EXPECT_LE(lines[0].right, nMiddle + 1) << "in the left half";
  EXPECT_NEAR(lines[0].CenterPoint().y, rc.CenterPoint().y, 2) << "centred along the button";
  EXPECT_GE(lines[1].left, nMiddle - 1) << "the word in the right half";
  EXPECT_GT(lines[1].Height(), 15) << "the word runs down";
}

// With text below icons the icon sits centred at the top, the caption under
// it.
TEST_F(ControlLayoutTest, TextBelowIconsPutsTheCaptionUnderTheIcon) {
  themetest::AddRedSquareIcon(m_pCommandBars->GetImageManager(), 730);
  CTKToolBar* pBar = m_pCommandBars->Add(u"Bar", TKBarPosition::Top);
  CTKControl* pControl = pBar->GetControls()->AddByType(TKControlType::Button, 730);
  pControl->SetCaption(u"Open");
  pBar->SetShowTextBelowIcons(1);
  m_pFrame->m_commands.insert(730);
  pBar->OnRecalcLayout();
  Layout();
  const CRect rc = pControl->GetRect();
  const CRect rcIcon = Bounds([&] {
    std::vector<CPoint> red;
    for (const CPoint& pt : Ink(pBar, rc, m_pLook->GetColor(COLOR_BTNFACE)))
      if (pv::test::WindowPixel(pBar->GetSafeHwnd(), pt.x, pt.y) == kIconRed) red.push_back(pt);
    return red;
  }());
  ASSERT_FALSE(rcIcon.IsRectEmpty()) << "the icon shows";
  // The icon's red square lies 4 in from its cell.
  EXPECT_EQ(rcIcon.top, rc.top + 4 + 4);
  EXPECT_NEAR(rcIcon.CenterPoint().x, rc.CenterPoint().x, 1);
  const CRect rcText = Bounds([&] {
    std::vector<CPoint> text;
    for (const CPoint& pt : Ink(pBar, rc, m_pLook->GetColor(COLOR_BTNFACE)))
      if (pv::test::WindowPixel(pBar->GetSafeHwnd(), pt.x, pt.y) != kIconRed) text.push_back(pt);
    return text;
  }());
  ASSERT_FALSE(rcText.IsRectEmpty()) << "the caption shows";
  EXPECT_GE(rcText.top, rcIcon.bottom + 4) << "under the icon";
  EXPECT_NEAR(rcText.CenterPoint().x, rc.CenterPoint().x, 2) << "centred";
}

// The room after a drop-down's caption for its arrow: 10, or 8 with the
// compact arrow.
TEST_F(ControlLayoutTest, ACompactArrowKeepsTwoPixelsLessAfterTheCaption) {
  CTKControl* pControl = OnBar(TKBarPosition::Top, TKControlType::Popup, u"Tools");
  const int nWide = pControl->GetRect().Width();
  m_pLook->m_bCompactDropDownArrow = TRUE;
  pControl->GetParent()->OnRecalcLayout();
  Layout();
  EXPECT_EQ(pControl->GetRect().Width(), nWide - 2);
}

// The caption band takes two lines: wide enough for the longer one.
TEST_F(ControlLayoutTest, ALargeButtonIsAsWideAsItsLongerCaptionLine) {
  CTKControl* pShort = OnBar(TKBarPosition::Top, TKControlType::Button, u"Go");
  pShort->SetStyle(TKButtonStyle::IconAboveCaption);
  CTKControl* pLong = OnBar(TKBarPosition::Top, TKControlType::Button, u"Extraordinarily Long");
  pLong->SetStyle(TKButtonStyle::IconAboveCaption);
  for (CTKControl* pControl : {pShort, pLong}) pControl->GetParent()->OnRecalcLayout();
  Layout();
  EXPECT_EQ(pShort->GetRect().Width(), std::max(2 * m_pLook->GetControlHeight() - 3, 42)) << "the least width";
  const std::vector<CPoint> ink = Ink(pLong->GetParent(), pLong->GetRect(), m_pLook->GetColor(COLOR_BTNFACE));
  const CRect rcInk = Bounds(ink);
  ASSERT_FALSE(rcInk.IsRectEmpty());
  EXPECT_GE(rcInk.left, pLong->GetRect().left) << "the longer line fits";
  EXPECT_GT(pLong->GetRect().Width(), pShort->GetRect().Width());
  EXPECT_EQ(InkRowGroups(ink).size(), 2u);
}

// The drop button of a combo box grows with the field: max(15, h * 9 / 14
// + 1), seen as the highlight under the pointer.
TEST_F(ControlLayoutTest, AComboDropButtonGrowsWithTheFieldHeight) {
  struct Case {
    int nHeight;
    int nButton;
  } cases[] = {{16, 15}, {30, 20}, {40, 27}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nHeight);
    m_pLook->m_nFixedControlHeight = c.nHeight;
    CTKToolBar* pBar = m_pCommandBars->Add(u"Bar", TKBarPosition::Top);
    auto* pCombo = static_cast<CTKControlComboBox*>(pBar->GetControls()->AddByType(TKControlType::ComboBox, 710));
    m_pFrame->m_commands.insert(710);
    pBar->OnRecalcLayout();
    Layout();
    const CRect rc = pCombo->GetRect();
    // The first move selects the combo, the next finds the button part.
    for (const int x : {rc.right - 4, rc.right - 3}) {
      CPoint pt(x, rc.CenterPoint().y);
      pBar->ClientToScreen(&pt);
      pv::test::MouseMove(pt.x, pt.y);
      pv::test::PumpUntilIdle();
    }
    const COLORREF clrHot = m_pLook->GetColor(COLOR_HIGHLIGHT);
    const int y = rc.CenterPoint().y + rc.Height() / 4;
    EXPECT_EQ(PixelsOfColour(pBar, CRect(rc.left, y, rc.right, y + 1), clrHot), c.nButton);
    pv::test::MouseMove(0, 0);
    pv::test::PumpUntilIdle();
    m_pCommandBars->Remove(pBar);
  }
}

// An edit's label sits before its field: the field's window starts after
// the caption's ink.
TEST_F(ControlLayoutTest, AnEditShowsItsLabelBeforeItsField) {
  CTKToolBar* pBar = m_pCommandBars->Add(u"Bar", TKBarPosition::Top);
  auto* pEdit = static_cast<CTKControlEdit*>(pBar->GetControls()->AddByType(TKControlType::Edit, 720));
  pEdit->SetCaption(u"Find");
  pEdit->SetStyle(TKButtonStyle::Caption);
  m_pFrame->m_commands.insert(720);
  pBar->OnRecalcLayout();
  Layout();
  const CRect rc = pEdit->GetRect();
  EXPECT_GT(rc.Height(), 0);
  ASSERT_TRUE(pEdit->GetEditCtrl() && pEdit->GetEditCtrl()->GetSafeHwnd());
  CRect rcField;
  ::GetWindowRect(pEdit->GetEditCtrl()->GetSafeHwnd(), &rcField);
  pBar->ScreenToClient(&rcField);
  const CRect rcLabel(rc.left, rc.top, rcField.left, rc.bottom);
  const CRect rcInk = Bounds(Ink(pBar, rcLabel, m_pLook->GetColor(COLOR_BTNFACE)));
  ASSERT_FALSE(rcInk.IsRectEmpty()) << "the label shows";
  EXPECT_GT(rcInk.Width(), 15) << "the whole word";
  EXPECT_LT(rcInk.right, rcField.left);
}

// ---- menus ----

class PopupLayoutTest : public cbtest::PopupBarTest {
 protected:
  PopupLayoutTest() {
    m_pLook = new CTKPlainTheme();
    m_pLook->RefreshMetrics();
    m_commandBars.SetPaintManager(m_pLook);
  }
  CTKPlainTheme* m_pLook = nullptr;
};

// With a shortcut, the caption ends the shortcut's width and 19 before the
// item's right edge, the shortcut itself 19 before it.
TEST_F(PopupLayoutTest, AShortcutEndsNineteenBeforeTheRightEdge) {
  cbtest::PopupPtr menu = NewMenu(2);
  CTKControl* pWide = menu->GetControl(0);
  const char16_t* kLong = u"A caption far wider than the three hundred pixels the menu is given";
  pWide->SetCaption(kLong);
  CTKControl* pItem = menu->GetControl(1);
  pItem->SetCaption(kLong);
  pItem->SetShortcutText(u"Ctrl+W");
  for (UINT nId : {200u, 201u}) m_site.m_commands.insert(nId);
  // Both items are given a width their captions do not fit in.
  pWide->SetWidth(300);
  pItem->SetWidth(300);
  ASSERT_TRUE(menu->PopupAt(100, 100));
  pv::test::PumpUntilIdle();
  const CRect rc = pItem->GetRect();
  const COLORREF clrFace = m_pLook->GetColor(COLOR_BTNFACE);
  // The shortcut's width in the look's font.
  CClientDC dc(menu.get());
  CFont* pOld = dc.SelectObject(m_pLook->GetRegularFont());
  const int nShortcut = dc.GetTextExtent(CString(u"Ctrl+W")).cx;
  dc.SelectObject(pOld);
  const CRect rcShortcutInk =
      Bounds(Ink(menu.get(), CRect(rc.right - 19 - nShortcut, rc.top, rc.right, rc.bottom), clrFace));
  ASSERT_FALSE(rcShortcutInk.IsRectEmpty());
  EXPECT_LE(rcShortcutInk.right, rc.right - 19);
  EXPECT_GE(rcShortcutInk.right, rc.right - 19 - 2) << "right-aligned";
  // The caption is cut short before the shortcut's room.
  const CRect rcCaptionInk =
      Bounds(Ink(menu.get(), CRect(rc.left, rc.top, rc.right - 19 - nShortcut, rc.bottom), clrFace));
  ASSERT_FALSE(rcCaptionInk.IsRectEmpty());
  EXPECT_LE(rcCaptionInk.right, rc.right - 19 - nShortcut);
  EXPECT_GE(rcCaptionInk.right, rc.right - 19 - nShortcut - 8) << "the caption runs up to it";
  // Without a shortcut the caption takes the whole row.
  const CRect rcWide = pWide->GetRect();
  EXPECT_GT(Bounds(Ink(menu.get(), rcWide, clrFace)).right, rc.right - 19 - nShortcut);
}

// Caption and description: the caption in bold on its own line, the
// description wrapped under it, the item taller than a plain one.
TEST_F(PopupLayoutTest, ADescribedItemWrapsItsDescriptionUnderABoldCaption) {
  cbtest::PopupPtr menu = NewMenu(2);
  CTKControl* pPlain = menu->GetControl(0);
  pPlain->SetCaption(u"Open");
  CTKControl* pItem = menu->GetControl(1);
  pItem->SetCaption(u"Open");
  pItem->SetStyle(TKButtonStyle::CaptionAndDescription);
  pItem->SetDescription(u"Opens a work from the disk and shows it in a window of its own beside the others");
  for (UINT nId : {200u, 201u}) m_site.m_commands.insert(nId);
  ASSERT_TRUE(menu->PopupAt(100, 100));
  pv::test::PumpUntilIdle();
  const COLORREF clrFace = m_pLook->GetColor(COLOR_BTNFACE);
  const CRect rcPlain = pPlain->GetRect();
  const CRect rc = pItem->GetRect();
  EXPECT_GT(rc.Height(), rcPlain.Height());
  const std::vector<CRect> lines = InkRowGroups(Ink(menu.get(), rc, clrFace));
  ASSERT_GE(lines.size(), 3u) << "the caption and two lines of description";
  // The first line is the caption, bolder than the plain item's.
  const CRect rcFirst(rc.left, lines[0].top, rc.right, lines[0].bottom);
  const CRect rcPlainInk = Bounds(Ink(menu.get(), rcPlain, clrFace));
  const int nPlainInk = static_cast<int>(Ink(menu.get(), rcPlainInk, clrFace).size());
  EXPECT_GT(static_cast<int>(Ink(menu.get(), rcFirst, clrFace).size()), nPlainInk);
  EXPECT_EQ(lines[0].left, rcPlainInk.left) << "where the plain caption starts";
  // The description wraps before the right edge, less 10.
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_LE(lines[i].right, rc.right - 10);
}

}  // namespace controllayout_test
