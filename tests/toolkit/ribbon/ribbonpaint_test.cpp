// What the ribbon look (theme 6) paints of the ribbon, read from the
// window's pixels: the tabs in their states, a group plain and highlighted,
// a large split button in a group, the face around them.
#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "tests/toolkit/common/input_test_support.h"
#include "tests/toolkit/ribbon/ribbon_support.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace ribbontest {
namespace {

class RibbonPaintTest : public RibbonTest {
 protected:
  RibbonPaintTest() { BuildTestRibbon(); }
  // A point inside the tab away from its caption.
  CPoint TabCorner(int nIndex) const {
    const CRect rc = m_pRibbon->GetTab(nIndex)->GetRect();
    return CPoint(rc.left + 2, rc.top + 3);
  }
  void MoveTo(CPoint ptClient) {
    const CPoint pt = ScreenPoint(m_pRibbon, ptClient);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
  }
};

TEST_F(RibbonPaintTest, TabsShowTheRowOfTheirState) {
  EXPECT_EQ(Pixel(m_pRibbon, TabCorner(0)), CellColour(kTab, 3)) << "selected";
  EXPECT_EQ(Pixel(m_pRibbon, TabCorner(1)), kRibbonFace) << "idle: no background";
  MoveTo(m_pRibbon->GetTab(1)->GetRect().CenterPoint());
  EXPECT_EQ(Pixel(m_pRibbon, TabCorner(1)), CellColour(kTab, 1)) << "hot";
  MoveTo(m_pRibbon->GetTab(0)->GetRect().CenterPoint());
  EXPECT_EQ(Pixel(m_pRibbon, TabCorner(0)), CellColour(kTab, 4)) << "selected and hot";
  EXPECT_EQ(Pixel(m_pRibbon, TabCorner(1)), kRibbonFace) << "idle again";
  MoveTo(CPoint(5, m_pRibbon->GetGroupsRect().bottom - 2));
  // The strip with the keyboard focus shows the selected tab focused.
  m_pRibbon->SetTrackingMode(TKTrackingMode::Tracking, FALSE, TRUE);
  m_pRibbon->SetSelected(m_pRibbon->GetControlTab()->GetIndex(), TRUE);
  pv::test::PumpUntilIdle();
  m_pRibbon->UpdateWindow();
  EXPECT_EQ(Pixel(m_pRibbon, TabCorner(0)), CellColour(kTab, 5)) << "selected and focused";
  m_pRibbon->SetTrackingMode(TKTrackingMode::Off);
  pv::test::PumpUntilIdle();
  // Minimised, the selected tab shows as any other.
  m_pRibbon->SetMinimized(TRUE);
  Idle();
  EXPECT_EQ(Pixel(m_pRibbon, TabCorner(0)), kRibbonFace);
}

TEST_F(RibbonPaintTest, ATabHeldDownShowsItsPressedRow) {
  // A strip whose tabs neither move nor select on the button going down
  // shows the tab pressed while the button is held.
  m_pRibbon->GetControlTab()->SetAllowReorder(FALSE);
  m_pRibbon->GetRibbonPaintManager()->GetTabPaintManager()->m_bSelectOnButtonDown = FALSE;
  m_pRibbon->DelayLayout();
  Idle();
  const CPoint pt = ScreenPoint(m_pRibbon, m_pRibbon->GetTab(1)->GetRect().CenterPoint());
  COLORREF clrHeld = 0;
  // Sampled from inside the click loop, then the button comes up.
  std::vector<std::function<void()>> steps;
  steps.push_back([&] {
    m_pRibbon->UpdateWindow();
    clrHeld = Pixel(m_pRibbon, TabCorner(1));
  });
  steps.push_back([&] { pv::test::MouseUp(pv::test::Button::Left, pt.x, pt.y); });
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  tktest::ScriptTicker ticker(steps);
  pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(clrHeld, CellColour(kTab, 2)) << "pressed";
  EXPECT_EQ(m_pRibbon->GetCurSel(), 1) << "selected when the button came up";
  EXPECT_EQ(Pixel(m_pRibbon, TabCorner(1)), CellColour(kTab, 4)) << "then selected and hot";
}

TEST_F(RibbonPaintTest, AGroupShowsItsClientAndCaptionAndLightsUpUnderTheMouse) {
  CTKRibbonGroup* pGroup = m_pRibbon->FindGroup(IDG_CLIPBOARD);
  const CRect rc = pGroup->GetRect();
  const int nCaption = m_pRibbon->GetRibbonPaintManager()->GetGroupCaptionHeight();
  const CPoint ptClient(rc.left + 2, rc.top + 3);
  const CPoint ptCaption(rc.left + 2, rc.bottom - nCaption + 2);
  EXPECT_EQ(Pixel(m_pRibbon, ptClient), CellColour(kGroupClient, 0));
  EXPECT_EQ(Pixel(m_pRibbon, ptCaption), CellColour(kGroupCaption, 0));
  // The groups' background around the groups.
  const CRect rcGroups = m_pRibbon->GetGroupsRect();
  EXPECT_EQ(Pixel(m_pRibbon, CPoint(rcGroups.right - 3, rcGroups.bottom - 2)), CellColour(kGroups, 0));
  // The separator after the group.
  EXPECT_EQ(Pixel(m_pRibbon, CPoint(rc.right, rc.top + 10)), CellColour(kGroupSeparator, 0));
  MoveTo(CPoint(rc.left + 3, rc.bottom - 3));
  EXPECT_EQ(Pixel(m_pRibbon, ptClient), CellColour(kGroupClient, 1)) << "highlighted";
  EXPECT_EQ(Pixel(m_pRibbon, ptCaption), CellColour(kGroupCaption, 1));
  MoveTo(CPoint(m_pRibbon->GetGroupsRect().right - 2, m_pRibbon->GetGroupsRect().bottom - 1));
  EXPECT_EQ(Pixel(m_pRibbon, ptClient), CellColour(kGroupClient, 0)) << "the highlight goes with the mouse";
}

// The groups' background is left out under groups whose pictures cover
// them with opaque pixels only, and the face under an opaque background:
// wherever a picture lets anything through, what lies under it shows, as
// it would with everything drawn whole.
TEST_F(RibbonPaintTest, WhatLiesUnderAPictureShowsThroughEveryPixelItLetsThrough) {
  // Wide enough for the background to show beside the groups.
  CRect rcFrame;
  ::GetClientRect(FrameHwnd(), &rcFrame);
  SetClientWidth(rcFrame.Width() + 200);
  CTKRibbonGroup* pGroup = m_pRibbon->FindGroup(IDG_EDIT);
  const CRect rc = pGroup->GetRect();
  const CRect rcGroups = m_pRibbon->GetGroupsRect();
  const int nCaption = m_pRibbon->GetRibbonPaintManager()->GetGroupCaptionHeight();
  // The first point of the rectangle that no control (and no group, when
  // asked) covers.
  const auto freePoint = [&](const CRect& rcArea, bool bOutsideGroups) {
    for (int y = rcArea.top; y < rcArea.bottom; ++y)
      for (int x = rcArea.left; x < rcArea.right; ++x) {
        const CPoint pt(x, y);
        bool bFree = true;
        for (int i = 0; i < m_pRibbon->GetControlCount(); ++i) {
          CTKControl* pControl = m_pRibbon->GetControl(i);
          if (pControl->IsVisible() && pControl->GetRect().PtInRect(pt)) bFree = false;
        }
        CTKRibbonGroups* pTabGroups = m_pRibbon->GetSelectedTab()->GetGroups();
        for (int g = 0; bOutsideGroups && g < pTabGroups->GetCount(); ++g)
          if (pTabGroups->GetAt(g)->GetRect().PtInRect(pt)) bFree = false;
        if (bFree) return pt;
      }
    return CPoint(-1, -1);
  };
  // The middle parts of the group client picture (margins of 5) and of the
  // background (margins of 8).
  const CPoint ptGroupMiddle = freePoint(CRect(rc.left + 5, rc.top + 5, rc.right - 5, rc.bottom - nCaption - 5), false);
  const CPoint ptGroupCorner(rc.left, rc.top);
  // After the last group and the separator drawn after it.
  CTKRibbonGroups* pGroups = m_pRibbon->GetSelectedTab()->GetGroups();
  const int nLastRight = pGroups->GetAt(pGroups->GetCount() - 1)->GetRect().right;
  const CPoint ptBackgroundMiddle = freePoint(
      CRect(std::max<int>(nLastRight + 3, rcGroups.left + 8), rcGroups.top + 8, rcGroups.right - 8, rcGroups.bottom - 8),
      true);
  ASSERT_GE(ptGroupMiddle.x, 0) << "the group has room beside its controls";
  ASSERT_GE(ptBackgroundMiddle.x, 0) << "the groups leave room beside them";
  const COLORREF clrClient = CellColour(kGroupClient, 0), clrGroups = CellColour(kGroups, 0);
  // A picture with its middle part or its top-left pixel left empty.
  const auto withHoles = [](int nImage, int nMargin, bool bMiddle, bool bCorner) {
    const ImageSpec& spec = kImages[nImage];
    imagetest::Writer w;
    w.raw(imagetest::InfoHeader(spec.cx, spec.cy * spec.nStates, 32));
    for (int row = spec.cy * spec.nStates - 1; row >= 0; --row)
      for (int x = 0; x < spec.cx; ++x) {
        const int y = row % spec.cy;
        const bool bHole = (bMiddle && x >= nMargin && x < spec.cx - nMargin && y >= nMargin && y < spec.cy - nMargin) ||
                           (bCorner && x == 0 && y == 0);
        const COLORREF clr = CellColour(nImage, row / spec.cy);
        if (bHole) w.u8(0).u8(0).u8(0).u8(0);
        else w.u8(GetBValue(clr)).u8(GetGValue(clr)).u8(GetRValue(clr)).u8(255);
      }
    return w.bytes;
  };
  struct Case {
    const char* name;
    int nImage;  // the picture with holes, -1 for none
    int nMargin;
    bool bMiddle, bCorner;
    COLORREF clrGroupMiddle, clrGroupCorner, clrBackgroundMiddle;
  };
  const Case cases[] = {
      {"opaque", -1, 0, false, false, clrClient, clrClient, clrGroups},
      {"group: empty middle", kGroupClient, 5, true, false, clrGroups, clrClient, clrGroups},
      {"group: one empty corner pixel", kGroupClient, 5, false, true, clrClient, clrGroups, clrGroups},
      {"background: empty middle", kGroups, 8, true, false, clrClient, clrClient, kRibbonFace},
  };
  for (const Case& c : cases) {
    imagetest::ResourceModule module(u"tkribbontestholes");
    const std::string strIni = kIni;
    module.Add(u"TEXTFILE", u"RIBBONHOLES_INI", Bytes(strIni.begin(), strIni.end()));
    for (int i = 0; i < kImageCount; ++i)
      module.AddNamed(2, kImages[i].name, i == c.nImage ? withHoles(i, c.nMargin, c.bMiddle, c.bCorner) : MakeImage(i));
    module.Register();
    imagetest::ImagePackageScope scope(module.module, u"RIBBONHOLES_INI");
    m_pRibbon->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_EQ(Pixel(m_pRibbon, ptGroupMiddle), c.clrGroupMiddle) << c.name;
    EXPECT_EQ(Pixel(m_pRibbon, ptGroupCorner), c.clrGroupCorner) << c.name;
    EXPECT_EQ(Pixel(m_pRibbon, ptBackgroundMiddle), c.clrBackgroundMiddle) << c.name;
  }
}

TEST_F(RibbonPaintTest, AControlThatBeginsAGroupHasAVerticalSeparatorBeforeItsColumn) {
  CTKRibbonGroup* pFont = m_pRibbon->FindGroup(IDG_FONT);
  CTKControl* pGrow = m_pRibbon->GetControls()->FindControl(ID_GROW);
  ASSERT_TRUE(pGrow && pGrow->GetBeginGroup());
  const CRect rc = pGrow->GetRect();
  const CRect rcGroup = pFont->GetRect();
  // A line down the column's left side, nothing across the group's top.
  const COLORREF clrLine = Pixel(m_pRibbon, CPoint(rc.left - 4, rc.top + 8));
  EXPECT_NE(clrLine, CellColour(kGroupClient, 0));
  EXPECT_EQ(Pixel(m_pRibbon, CPoint(rc.left - 4, rc.bottom - 8)), clrLine);
  EXPECT_EQ(Pixel(m_pRibbon, CPoint(rc.left - 8, rc.top + 8)), CellColour(kGroupClient, 0));
  for (int y = rcGroup.top - 5; y < rcGroup.top + 3; ++y)
    EXPECT_NE(Pixel(m_pRibbon, CPoint(rc.left + 6, y)), clrLine) << y;
}

TEST_F(RibbonPaintTest, ALargeSplitButtonInAGroupShowsItsTwoPartsWhenHot) {
  CTKRibbonTab* pTab = m_pRibbon->AddTab(IDT_PLAIN);
  CTKRibbonGroup* pGroup = pTab->AddGroup(IDG_PLAIN);
  CTKControl* pSplit = pGroup->AddByType(TKControlType::SplitButtonPopup, ID_PASTE);
  pSplit->SetFlags(pSplit->GetFlags() | kTKControlFlagManualUpdate);
  m_pRibbon->SetCurSel(2);
  Idle();
  ASSERT_EQ(pSplit->GetStyle(), TKButtonStyle::IconAboveCaption);
  const CRect rc = pSplit->GetRect();
  ASSERT_GT(rc.Height(), 50);
  const CPoint ptUpper(rc.left + 2, rc.top + 3);
  const CPoint ptLower(rc.left + 2, rc.bottom - 3);
  EXPECT_EQ(Pixel(m_pRibbon, ptUpper), CellColour(kGroupClient, 0)) << "idle: the group shows through";
  MoveTo(CPoint(rc.CenterPoint().x, rc.top + 8));
  std::set<COLORREF> command, dropDown;
  for (int i = 0; i < 6; ++i) command.insert(CellColour(kSplit50, i));
  for (int i = 0; i < 5; ++i) dropDown.insert(CellColour(kSplitDropDown50, i));
  EXPECT_TRUE(command.count(Pixel(m_pRibbon, ptUpper))) << "the command part";
  EXPECT_TRUE(dropDown.count(Pixel(m_pRibbon, ptLower))) << "the drop-down part below it";
}

TEST_F(RibbonPaintTest, AContextualTabReadsThreeStatesFromAShortImageAndFiveFromATallOne) {
  CTKRibbonTab* pGreen = m_pRibbon->AddTab(IDT_PLAIN);
  pGreen->SetContextColor(static_cast<int>(TKRibbonContextColor::Green));
  pGreen->SetContextCaption(u"Picture");
  CTKRibbonTab* pRed = m_pRibbon->AddTab(IDT_PLAIN);
  pRed->SetContextColor(static_cast<int>(TKRibbonContextColor::Red));
  pRed->SetContextCaption(u"Table");
  Idle();
  struct Case {
    const char* name;
    int nSelect;
    int nHover;
    int nTab;
    COLORREF clr;
  };
  const Case cases[] = {
      // A 69-pixel image: 0 normal, 1 selected, 2 selected and focused; a
      // hot tab that is not selected takes row 0.
      {"69 px, hot", 0, 2, 2, CellColour(kContextGreen, 0)},
      {"69 px, selected", 2, -1, 2, CellColour(kContextGreen, 1)},
      // A 100-pixel image: 1 hot, 3 selected; selected and hot falls back to
      // the plain tab's selected-and-focused row.
      {"100 px, hot", 0, 3, 3, CellColour(kContextRed, 1)},
      {"100 px, selected", 3, -1, 3, CellColour(kContextRed, 3)},
      {"100 px, selected and hot", 3, 3, 3, CellColour(kTab, 5)},
  };
  for (const Case& c : cases) {
    m_pRibbon->SetCurSel(c.nSelect);
    Idle();
    if (c.nHover >= 0) MoveTo(m_pRibbon->GetTab(c.nHover)->GetRect().CenterPoint());
    else MoveTo(CPoint(5, m_pRibbon->GetGroupsRect().bottom - 2));
    m_pRibbon->UpdateWindow();
    // Both ends of the tab come from the one state's rows.
    const CRect rcTab = m_pRibbon->GetTab(c.nTab)->GetRect();
    EXPECT_EQ(Pixel(m_pRibbon, TabCorner(c.nTab)), c.clr) << c.name;
    EXPECT_EQ(Pixel(m_pRibbon, CPoint(rcTab.left + 2, rcTab.bottom - 2)), c.clr) << c.name;
  }
}

}  // namespace
}  // namespace ribbontest
