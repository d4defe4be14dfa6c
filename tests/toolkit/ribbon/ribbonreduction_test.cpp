// One group's reduction steps at their edges, its centred columns, its
// rows when it groups its controls, and a gallery taking spare room.
#include <set>
#include <string>
#include <vector>

#include "platform/framework/afxgdi.h"
#include "tests/toolkit/ribbon/ribbon_support.h"
#include "toolkit/commandbars/controlgallery.h"
#include "toolkit/commandbars/controlgalleryitems.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/controledit.h"

namespace ribbontest {
namespace {

class RibbonReductionTest : public RibbonTest {
 protected:
  RibbonReductionTest() {
    m_pTab = m_pRibbon->AddTab(IDT_PLAIN);
    // A group without caption: only its controls set its width.
    m_pGroup = m_pTab->AddGroup(IDG_NOTOOLBAR);
  }
  // 'L' a button with a large icon, 's' one without.
  void Fill(const std::string& controls) {
    const UINT large[] = {ID_PASTE, ID_CUT, ID_COPY, ID_BOLD, ID_ITALIC, ID_UNDERLINE};
    const UINT small[] = {ID_GROW, ID_SHRINK, ID_CLEAR, ID_REPLACE, ID_SELECT, ID_RULER};
    int nLarge = 0, nSmall = 0;
    for (char c : controls) {
      const UINT nId = c == 'L' ? large[nLarge++] : small[nSmall++];
      CTKControl* pControl = m_pGroup->AddByType(TKControlType::Button, static_cast<int>(nId));
      pControl->SetFlags(pControl->GetFlags() | kTKControlFlagManualUpdate);
    }
    Idle();
  }
  std::string DescribeGroup() const {
    if (m_pGroup->IsReduced()) return "P";
    std::string text;
    for (int i = 0; i < m_pGroup->GetCount(); ++i) {
      switch (m_pGroup->GetAt(i)->GetStyle()) {
        case TKButtonStyle::IconAboveCaption: text += 'L'; break;
        case TKButtonStyle::IconAndCaption: text += 'S'; break;
        case TKButtonStyle::Icon: text += 'I'; break;
        default: text += '?'; break;
      }
    }
    return text;
  }

  CTKRibbonTab* m_pTab = nullptr;
  CTKRibbonGroup* m_pGroup = nullptr;
};

TEST_F(RibbonReductionTest, EachLevelTakesItsStepOrRefuses) {
  struct Step {
    int nLevel;
    bool bTaken;
    const char* after;
  };
  struct Case {
    const char* controls;
    int nAllowed;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      // Three large buttons (R = 3): one column of small ones; no icons-only
      // column in a group of only three; then the pop-up button.
      {"LLL", 4, {{0, true, "SSS"}, {0, false, "SSS"}, {1, false, "SSS"}, {2, false, "SSS"}, {3, true, "P"},
                  {3, false, "P"}}},
      // Four: the last three first, then three with a large one among them,
      // then the first full column becomes icons only.
      {"LLLL", 4, {{0, true, "LSSS"}, {0, false, "LSSS"}, {1, true, "SSSS"}, {2, true, "IIIS"}, {2, false, "IIIS"},
                   {3, true, "P"}}},
      // Exactly three small buttons: nothing until the pop-up button.
      {"sss", 4, {{0, false, "SSS"}, {1, false, "SSS"}, {2, false, "SSS"}, {3, true, "P"}}},
      {"ssss", 4, {{2, true, "IIIS"}, {3, true, "P"}}},
      // A run broken by a group start is no column.
      {"LL|L", 4, {{0, false, "LLL"}, {1, false, "LLL"}}},
      // One control never collapses; the allowed levels cap the steps.
      {"L", 4, {{0, false, "L"}, {3, false, "L"}}},
      {"LLL", 1, {{0, true, "SSS"}, {3, false, "SSS"}}},
      {"LLL", 0, {{0, false, "LLL"}}},
  };
  for (const Case& c : cases) {
    m_pGroup->RemoveAll();
    std::string controls = c.controls;
    const size_t nBreak = controls.find('|');
    if (nBreak != std::string::npos) controls.erase(nBreak, 1);
    Fill(controls);
    if (nBreak != std::string::npos) m_pGroup->GetAt(static_cast<int>(nBreak))->SetBeginGroup(TRUE);
    m_pGroup->SetAllowReduceLevels(c.nAllowed);
    CClientDC dc(m_pRibbon);
    m_pGroup->OnBeforeReposition(&dc);
    m_pGroup->CalcWidth(&dc);
    int nStep = 0;
    for (const Step& step : c.steps) {
      EXPECT_EQ(m_pGroup->OnReduceSize(step.nLevel, 1000) != FALSE, step.bTaken) << c.controls << " step " << nStep;
      m_pGroup->CalcWidth(&dc);
      EXPECT_EQ(DescribeGroup(), step.after) << c.controls << " step " << nStep;
      ++nStep;
    }
    m_pGroup->SetPosition(m_pGroup->CalcWidth(&dc), 4, m_pRibbon->GetGroupsRect().top + 3);
    m_pGroup->OnAfterReposition();
    ExpectRibbonSane();
  }
}

TEST_F(RibbonReductionTest, ACaptionWiderThanTheControlsGivesWayAtLevelTwoDownToTheirWidth) {
  Fill("sss");
  m_pGroup->SetCaption(u"A caption much wider than its one column");
  CClientDC dc(m_pRibbon);
  m_pGroup->OnBeforeReposition(&dc);
  const int nWide = m_pGroup->CalcWidth(&dc);
  EXPECT_EQ(nWide, m_pGroup->GetCaptionWidth(&dc));
  for (int nLevel : {0, 1, 3}) EXPECT_FALSE(m_pGroup->OnReduceSize(nLevel, 10)) << nLevel;
  EXPECT_TRUE(m_pGroup->OnReduceSize(2, 10));
  EXPECT_EQ(m_pGroup->CalcWidth(&dc), nWide - 10);
  EXPECT_TRUE(m_pGroup->OnReduceSize(2, 1000));
  const int nControls = m_pGroup->CalcWidth(&dc);
  EXPECT_LT(nControls, nWide - 10);
  EXPECT_FALSE(m_pGroup->OnReduceSize(2, 1000)) << "not below the controls' width";
  EXPECT_TRUE(m_pGroup->OnReduceSize(3, 1000)) << "then the group collapses";
  m_pGroup->SetPosition(m_pGroup->CalcWidth(&dc), 4, m_pRibbon->GetGroupsRect().top + 3);
  m_pGroup->OnAfterReposition();
}

TEST_F(RibbonReductionTest, ACentredColumnOfTwoHasEqualGapsAboveBetweenAndBelow) {
  Fill("ss");
  m_pGroup->SetControlsCentering(TRUE);
  Idle();
  const CRect rcGroup = m_pGroup->GetRect();
  const CRect rc0 = m_pGroup->GetAt(0)->GetRect();
  const CRect rc1 = m_pGroup->GetAt(1)->GetRect();
  ASSERT_EQ(rc0.left, rc1.left) << "one column";
  const int nCaption = m_pRibbon->GetRibbonPaintManager()->GetGroupCaptionHeight();
  // The column's room: the controls area less three pixels, from 2 below
  // the group's top.
  const int nRoomTop = rcGroup.top + 2;
  const int nRoomBottom = rcGroup.top + 2 + (rcGroup.Height() - nCaption - 3);
  const int nAbove = rc0.top - nRoomTop;
  const int nBetween = rc1.top - rc0.bottom;
  const int nBelow = nRoomBottom - rc1.bottom;
  EXPECT_GT(nAbove, 0);
  EXPECT_EQ(nAbove, nBetween);
  EXPECT_GE(nBelow, nBetween);
  EXPECT_LE(nBelow - nBetween, 2) << "only the division's remainder";
  // Without centring they stack from the top.
  m_pGroup->SetControlsCentering(FALSE);
  m_pRibbon->DelayLayout();
  Idle();
  EXPECT_EQ(m_pGroup->GetAt(0)->GetRect().top, nRoomTop);
  EXPECT_EQ(m_pGroup->GetAt(1)->GetRect().top, m_pGroup->GetAt(0)->GetRect().bottom);
}

TEST_F(RibbonReductionTest, AGroupingGroupKeepsItsExplicitRowsAndOtherwiseFlowsInTwoThenThree) {
  Fill("ssssss");
  m_pGroup->SetControlsGrouping(TRUE);
  for (int i : {2, 4}) m_pGroup->GetAt(i)->SetBeginGroup(TRUE);
  auto rows = [this] {
    std::set<int> tops;
    for (int i = 0; i < m_pGroup->GetCount(); ++i) tops.insert(m_pGroup->GetAt(i)->GetRect().top);
    return static_cast<int>(tops.size());
  };
  m_pRibbon->DelayLayout();
  Idle();
  EXPECT_EQ(rows(), 2) << "no breaks: two rows";
  // The level-1 step makes a grouping group use three rows.
  CClientDC dc(m_pRibbon);
  m_pGroup->OnBeforeReposition(&dc);
  m_pGroup->CalcWidth(&dc);
  EXPECT_TRUE(m_pGroup->OnReduceSize(1, 1000));
  EXPECT_FALSE(m_pGroup->OnReduceSize(0, 1000)) << "grouping groups take no column steps";
  EXPECT_FALSE(m_pGroup->OnReduceSize(2, 1000));
  const int nWidth = m_pGroup->CalcWidth(&dc);
  m_pGroup->SetPosition(nWidth, 4, m_pRibbon->GetGroupsRect().top + 3);
  m_pGroup->OnAfterReposition();
  EXPECT_EQ(rows(), 3);
  // Explicit breaks keep their rows at any width.
  m_pGroup->GetAt(4)->SetFlags(m_pGroup->GetAt(4)->GetFlags() | kTKRibbonControlFlagBreak);
  for (int nWidth2 : {1200, 300}) {
    SetClientWidth(nWidth2);
    EXPECT_EQ(rows(), 2) << nWidth2;
    EXPECT_EQ(m_pGroup->GetAt(4)->GetRect().left, m_pGroup->GetAt(0)->GetRect().left) << nWidth2;
  }
  m_pGroup->GetAt(2)->SetFlags(m_pGroup->GetAt(2)->GetFlags() | kTKRibbonControlFlagBreak);
  m_pRibbon->DelayLayout();
  Idle();
  EXPECT_EQ(rows(), 3);
  ExpectRibbonSane();
}

TEST_F(RibbonReductionTest, AResizableGalleryGrowsByWholeItemsIntoSpareRoomAndBackWhenNarrower) {
  m_pCommandBars->EnableActions();
  CTKControlGalleryItems* pItems = CTKControlGalleryItems::CreateItems(m_pCommandBars.get(), ID_GRID);
  ASSERT_NE(pItems, nullptr);
  pItems->SetItemSize(CSize(30, 20));
  for (int i = 0; i < 10; ++i) pItems->AddItemCaption(u"x");
  auto* pGallery = static_cast<CTKControlGallery*>(m_pGroup->AddByType(TKControlType::Gallery, ID_GRID));
  ASSERT_NE(pGallery, nullptr);
  pGallery->SetItems(pItems);
  pGallery->SetResizable(TRUE, FALSE);
  pGallery->SetWidth(90);
  pGallery->SetFlags(pGallery->GetFlags() | kTKControlFlagManualUpdate);
  const CRect rcBorders = pGallery->GetBorders();
  const int nFull = 10 * 30 + rcBorders.left + rcBorders.right;
  SetClientWidth(1600);
  EXPECT_EQ(pGallery->GetRect().Width(), nFull) << "all items show, no wider";
  SetClientWidth(300);
  const int nNarrow = pGallery->GetRect().Width();
  EXPECT_LT(nNarrow, nFull);
  EXPECT_GE(nNarrow, 90);
  EXPECT_EQ((nNarrow - 90) % 30, 0) << "whole items only";
  SetClientWidth(260);
  EXPECT_LE(pGallery->GetRect().Width(), nNarrow) << "the next pass starts from the gallery's own width";
  ExpectRibbonSane();
}

TEST_F(RibbonReductionTest, StackedFieldsOfAColumnStartTheirFieldsAtTheWidestLabel) {
  // Two fields and a combo box of one width stack in one column; a wider
  // field stands in a column of its own.
  struct Field {
    TKControlType type;
    UINT nId;
    const char16_t* label;
    int nWidth;
  };
  const Field fields[] = {{TKControlType::Edit, ID_GROW, u"A", 160},
                          {TKControlType::Edit, ID_SHRINK, u"A longer label", 160},
                          {TKControlType::ComboBox, ID_CLEAR, u"Mid", 160},
                          {TKControlType::Edit, ID_REPLACE, u"B", 220}};
  std::vector<CTKControl*> controls;
  for (const Field& f : fields) {
    CTKControl* pControl = m_pGroup->AddByType(f.type, static_cast<int>(f.nId));
    pControl->SetFlags(pControl->GetFlags() | kTKControlFlagManualUpdate);
    pControl->SetCaption(f.label);
    pControl->SetStyle(TKButtonStyle::Caption);
    pControl->SetWidth(f.nWidth);
    controls.push_back(pControl);
  }
  // Where the user sees each field begin: its edit window.
  auto fieldLeft = [&](int i) {
    CWnd* pEdit = nullptr;
    if (auto* pField = dynamic_cast<CTKControlEdit*>(controls[static_cast<size_t>(i)])) pEdit = pField->GetEditCtrl();
    if (auto* pCombo = dynamic_cast<CTKControlComboBox*>(controls[static_cast<size_t>(i)])) pEdit = pCombo->GetEditCtrl();
    if (!pEdit || !pEdit->GetSafeHwnd()) return -1;
    CRect rc;
    pEdit->GetWindowRect(&rc);
    m_pRibbon->ScreenToClient(&rc);
    return static_cast<int>(rc.left) - controls[static_cast<size_t>(i)]->GetRect().left;
  };
  auto layout = [&] {
    m_pRibbon->DelayLayout();
    Idle();
  };
  static_cast<CTKControlComboBox*>(controls[2])->SetDropDownStyle(TRUE);
  // Room for all of them in one row too.
  SetClientWidth(1600);
  ASSERT_EQ(controls[0]->GetRect().left, controls[2]->GetRect().left) << "one column";
  ASSERT_NE(controls[3]->GetRect().left, controls[0]->GetRect().left);
  const int nShared = fieldLeft(1);
  ASSERT_GT(nShared, 0);
  EXPECT_EQ(fieldLeft(0), nShared) << "the short label's field moves to the widest";
  EXPECT_EQ(fieldLeft(2), nShared) << "a combo box of the column too";
  EXPECT_LT(fieldLeft(3), nShared) << "another column keeps its own";
  // Not asked to align, or flowing in rows: each field after its own label.
  m_pGroup->SetAlignLabels(FALSE);
  layout();
  EXPECT_LT(fieldLeft(0), nShared);
  m_pGroup->SetAlignLabels(TRUE);
  layout();
  EXPECT_EQ(fieldLeft(0), nShared) << "again";
  m_pGroup->SetControlsGrouping(TRUE);
  layout();
  EXPECT_LT(fieldLeft(0), nShared) << "grouping rows";
  ExpectRibbonSane();
}

TEST_F(RibbonReductionTest, AtLevelTwoAGalleryWithoutAFullColumnBeforeItShowsAsAButton) {
  m_pCommandBars->EnableActions();
  CTKControlGalleryItems* pItems = CTKControlGalleryItems::CreateItems(m_pCommandBars.get(), ID_GRID);
  ASSERT_NE(pItems, nullptr);
  pItems->SetItemSize(CSize(40, 20));
  for (int i = 0; i < 10; ++i) pItems->AddItemCaption(u"x");
  auto* pGallery = static_cast<CTKControlGallery*>(m_pGroup->AddByType(TKControlType::Gallery, ID_GRID));
  ASSERT_NE(pGallery, nullptr);
  pGallery->SetItems(pItems);
  pGallery->SetWidth(400);
  pGallery->SetFlags(pGallery->GetFlags() | kTKControlFlagManualUpdate);
  SetClientWidth(1600);
  EXPECT_FALSE(pGallery->IsShownAsButton());
  EXPECT_EQ(pGallery->GetRect().Width(), 400);
  // Too narrow for its items: the one control cannot collapse the group,
  // the gallery becomes a large button instead.
  SetClientWidth(300);
  EXPECT_TRUE(pGallery->IsShownAsButton());
  EXPECT_LT(pGallery->GetRect().Width(), 100);
  EXPECT_FALSE(m_pGroup->IsReduced());
  SetClientWidth(1600);
  EXPECT_FALSE(pGallery->IsShownAsButton()) << "back with room";
  ExpectRibbonSane();
}

}  // namespace
}  // namespace ribbontest
