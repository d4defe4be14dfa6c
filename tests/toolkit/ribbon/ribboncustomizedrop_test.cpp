// Customise mode on the ribbon: a control dropped on a group's control goes
// into that group beside it, taking over the group mark of the control it
// goes before; the quick-access toolbar shows no insertion marker.
#include "tests/toolkit/ribbon/ribbon_support.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controlbutton.h"
#include "toolkit/ribbon/ribbonquickaccess.h"

namespace ribbontest {
namespace {

class RibbonCustomizeDropTest : public RibbonTest {
 protected:
  RibbonCustomizeDropTest() {
    BuildTestRibbon();
    m_pRibbon->SetCustomizable(TRUE);
    m_pCommandBars->SetCustomizeMode(TRUE);
    m_pDragged = new CTKControlButton();
    m_pDragged->SetID(static_cast<int>(ID_FIND));
    m_pDragged->SetCaption(u"Find");
  }
  ~RibbonCustomizeDropTest() override {
    m_pCommandBars->SetCustomizeMode(FALSE);
    m_pDragged->InternalRelease();
  }
  static std::vector<int> GroupIds(CTKRibbonGroup* pGroup) {
    std::vector<int> ids;
    for (int i = 0; i < pGroup->GetCount(); ++i)
      ids.push_back(pGroup->GetAt(i)->GetID() * (pGroup->GetAt(i)->GetBeginGroup() ? -1 : 1));
    return ids;
  }
  CTKControl* m_pDragged;
};

TEST_F(RibbonCustomizeDropTest, ADropOnAGroupControlGoesIntoItsGroupBesideIt) {
  CTKRibbonGroup* pFont = m_pRibbon->FindGroup(IDG_FONT);
  ASSERT_NE(pFont, nullptr);
  // Font: Bold, Italic, Underline, then Grow (a new group) ...
  const std::vector<int> before = GroupIds(pFont);
  ASSERT_LT(before[3], 0) << "Grow begins a group";
  // Dropped on the left half of Grow: before it, taking its group mark.
  CTKControl* pGrow = pFont->GetAt(3);
  const CPoint pt(pGrow->GetRect().left + 2, pGrow->GetRect().CenterPoint().y);
  TKCustomizeDropEffect effect = TKCustomizeDropEffect::Copy;
  m_pRibbon->OnCustomizeDrop(m_pDragged, effect, pt, CPoint(0, 0));
  std::vector<int> expected = before;
  expected[3] = -expected[3];
  expected.insert(expected.begin() + 3, -static_cast<int>(ID_FIND));
  EXPECT_EQ(GroupIds(pFont), expected);
  CTKControl* pCopy = pFont->GetAt(3);
  EXPECT_NE(pCopy, m_pDragged);
  EXPECT_EQ(m_pCommandBars->GetDragControl(), pCopy);
  Idle();
  ::UpdateWindow(m_pRibbon->GetSafeHwnd());
  EXPECT_TRUE(pCopy->IsVisible());
  EXPECT_GE(cbtest::PixelsOfColour(m_pRibbon, pCopy->GetRect(), RGB(255, 255, 255)), 16 * 16 / 2)
      << "the copy's icon is drawn";
  ExpectRibbonSane();
}

TEST_F(RibbonCustomizeDropTest, TheQuickAccessToolbarShowsNoMarker) {
  CTKControl* pCut = m_pRibbon->GetQuickAccessControls()->AddByType(TKControlType::Button, static_cast<int>(ID_CUT));
  pCut->SetFlags(pCut->GetFlags() | kTKControlFlagManualUpdate);
  m_pRibbon->OnRecalcLayout();
  Idle();
  m_pRibbon->RecalcRibbonLayout();
  ASSERT_TRUE(pCut->IsVisible());
  CRect rcMarker(1, 1, 2, 2);
  int nIndex = 0;
  BOOL bAfter = FALSE;
  m_pRibbon->FindInsertPosition(m_pDragged, pCut->GetRect().CenterPoint(), rcMarker, nIndex, bAfter);
  EXPECT_TRUE(rcMarker.IsRectEmpty());
  EXPECT_EQ(nIndex, -1);
}

}  // namespace
}  // namespace ribbontest
