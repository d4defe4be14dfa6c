// The tab strip as accessibility tools see it, copies of a ribbon, and
// controls leaving the bar also leaving their group.
#include "platform/shell/oleacc.h"
#include "tests/toolkit/ribbon/ribbon_support.h"

namespace ribbontest {
namespace {

// BuildTestRibbon runs again for each test, so the tabs, selection and controls one test changes
// are not carried into the next through this fixture.
class RibbonStripTest : public RibbonTest {
 protected:
  RibbonStripTest() { BuildTestRibbon(); }
  // Accessibility calls name their target by a VT_I4 child id. CHILDID_SELF, which is 0, means the
  // strip itself and tabs count from 1, so tab index n is child n + 1.
  static VARIANT Child(LONG n) {
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = n;
    return v;
  }
};

TEST_F(RibbonStripTest, AccessibilityShowsTheTabsAsPageTabsOfAPageTabList) {
  // The hidden tab goes between Home and View, which moves View to index 2, child 3. It still
  // counts as a child, hence the 3 expected below.
  m_pRibbon->InsertTab(1, IDT_PLAIN)->SetVisible(FALSE);
  Idle();
  CTKRibbonControlTab* pStrip = m_pRibbon->GetControlTab();
  LONG nCount = 0;
  ASSERT_EQ(pStrip->GetAccessibleChildCount(&nCount), S_OK);
  EXPECT_EQ(nCount, 3);
  VARIANT role{};
  pStrip->GetAccessibleRole(Child(CHILDID_SELF), &role);
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_PAGETABLIST);
  pStrip->GetAccessibleRole(Child(1), &role);
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_PAGETAB);
  struct Case {
    LONG nChild;
    LONG lState;
  };
  // States are compared whole, so an extra bit fails as surely as a missing one. The hidden tab
  // gains INVISIBLE but stays focusable and selectable.
  const Case cases[] = {
      {1, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED},
      {2, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_INVISIBLE},
      {3, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE},
  };
  for (const Case& c : cases) {
    VARIANT state{};
    ASSERT_EQ(pStrip->GetAccessibleState(Child(c.nChild), &state), S_OK);
    EXPECT_EQ(state.lVal, c.lState) << c.nChild;
  }
  BSTR name = nullptr;
  ASSERT_EQ(pStrip->GetAccessibleName(Child(3), &name), S_OK);
  EXPECT_EQ(CString(name), CString(u"View"));
  ::SysFreeString(name);
  BSTR action = nullptr;
  pStrip->GetAccessibleDefaultAction(Child(3), &action);
  EXPECT_EQ(CString(action), CString(u"Switch"));
  ::SysFreeString(action);
  // Doing it selects the tab.
  EXPECT_EQ(pStrip->AccessibleDoDefaultAction(Child(3)), S_OK);
  EXPECT_EQ(m_pRibbon->GetCurSel(), 2);
  // A screen point on a tab answers that tab; the strip's location is the
  // tab's rectangle on the screen.
  const CRect rcTab = m_pRibbon->GetTab(0)->GetRect();
  // GetRect answers in the ribbon's client coordinates, while hit testing and location work in
  // screen coordinates.
  const CPoint pt = ScreenPoint(m_pRibbon, rcTab.CenterPoint());
  VARIANT hit{};
  ASSERT_EQ(pStrip->AccessibleHitTest(pt.x, pt.y, &hit), S_OK);
  EXPECT_EQ(hit.lVal, 1);
  LONG x = 0, y = 0, cx = 0, cy = 0;
  ASSERT_EQ(pStrip->AccessibleLocation(&x, &y, &cx, &cy, Child(1)), S_OK);
  // AccessibleLocation gives a width and height, not a far corner, so right and bottom are x + cx
  // and y + cy.
  EXPECT_EQ(CRect(x, y, x + cx, y + cy), CRect(ScreenPoint(m_pRibbon, rcTab.TopLeft()), rcTab.Size()));
}

TEST_F(RibbonStripTest, ACopyOfACustomisableRibbonHasItsTabsAndAMinimisedOneNoSelection) {
  m_pRibbon->SetCustomizable(TRUE);
  m_pRibbon->SetCurSel(1);
  CTKRibbonBar* pClone = static_cast<CTKRibbonBar*>(m_pRibbon->Clone());
  ASSERT_EQ(pClone->GetTabCount(), 2);
  EXPECT_EQ(pClone->GetTab(0)->GetCaption(), CString(u"Home"));
  EXPECT_EQ(pClone->GetCurSel(), 1);
  ASSERT_NE(pClone->FindGroup(IDG_FONT), nullptr);
  // The copy must own a separate group object; a shared one would let changes to either ribbon
  // show in both.
  EXPECT_NE(pClone->FindGroup(IDG_FONT), m_pRibbon->FindGroup(IDG_FONT));
  EXPECT_EQ(pClone->FindGroup(IDG_FONT)->GetCount(), 6);
#ifndef NDEBUG
  EXPECT_EQ(pClone->CheckInvariants(), "");
#endif
  // Gives up the test's reference before pClone is pointed at the second copy.
  pClone->InternalRelease();

  m_pRibbon->SetMinimized(TRUE);
  pClone = static_cast<CTKRibbonBar*>(m_pRibbon->Clone());
  EXPECT_TRUE(pClone->IsMinimized());
  EXPECT_EQ(pClone->GetSelectedTab(), nullptr);
  pClone->InternalRelease();
}

TEST_F(RibbonStripTest, AControlRemovedFromTheBarLeavesItsGroup) {
  CTKRibbonGroup* pFont = m_pRibbon->FindGroup(IDG_FONT);
  CTKControl* pItalic = pFont->GetAt(1);
  ASSERT_EQ(pItalic->GetID(), static_cast<int>(ID_ITALIC));
  // Removal goes through the bar's collection, not the group, so the group has to drop its own
  // entry: six controls become five.
  m_pRibbon->GetControls()->Remove(pItalic);
  EXPECT_EQ(pFont->GetCount(), 5);
  EXPECT_EQ(pFont->IndexOf(pItalic), -1);
  EXPECT_EQ(m_pRibbon->GetControls()->FindControl(ID_ITALIC), nullptr);
  ExpectRibbonSane();
  // The group's own removal takes it from the bar too.
  CTKControl* pBold = pFont->GetAt(0);
  pFont->Remove(pBold);
  EXPECT_EQ(m_pRibbon->GetControls()->FindControl(ID_BOLD), nullptr);
  Idle();
  ExpectRibbonSane();
}

}  // namespace
}  // namespace ribbontest
