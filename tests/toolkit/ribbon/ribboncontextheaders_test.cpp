// The headers of contextual tabs in the caption row: one per run of
// adjacent tabs sharing colour and caption, at least 40 pixels wide, and
// none at all when they cannot fit.
#include "tests/toolkit/ribbon/ribbon_support.h"

namespace ribbontest {
namespace {

// Each test builds its own row of tabs, settles the layout with SetClientWidth or Idle, and only
// then reads the headers, since they are worked out from the tabs' colours, captions, visibility
// and widths. Bare AddTab tabs such as Home carry no context colour and stand before the coloured
// ones.
class RibbonContextHeaderTest : public RibbonTest {
 protected:
  // All these tabs come from IDT_PLAIN, so colour and caption are what sets them apart. The
  // headers are not read until the caller has laid the ribbon out.
  CTKRibbonTab* AddContextTab(TKRibbonContextColor color, const char16_t* caption) {
    CTKRibbonTab* pTab = m_pRibbon->AddTab(IDT_PLAIN);
    pTab->SetContextColor(static_cast<int>(color));
    pTab->SetContextCaption(caption);
    return pTab;
  }
  // A reference to the ribbon's own list, so each call sees the latest layout; the tests index it
  // anew instead of keeping a header pointer.
  const std::vector<CTKRibbonTabContextHeader*>& Headers() const { return m_pRibbon->GetContextHeaders(); }
};

TEST_F(RibbonContextHeaderTest, AdjacentTabsOfOneColourShareAHeaderPerCaption) {
  m_pRibbon->AddTab(IDT_HOME);
  CTKRibbonTab* p1 = AddContextTab(TKRibbonContextColor::Green, u"Picture");
  CTKRibbonTab* p2 = AddContextTab(TKRibbonContextColor::Green, u"Picture");
  CTKRibbonTab* p3 = AddContextTab(TKRibbonContextColor::Green, u"Table");
  SetClientWidth(900);
  // Three green tabs make two headers, because the change of caption from Picture to Table ends
  // the first run.
  ASSERT_EQ(Headers().size(), 2u);
  EXPECT_EQ(Headers()[0]->m_pFirstTab, p1);
  EXPECT_EQ(Headers()[0]->m_pLastTab, p2);
  EXPECT_EQ(Headers()[0]->m_strCaption, CString(u"Picture"));
  EXPECT_EQ(Headers()[1]->m_pFirstTab, p3);
  EXPECT_EQ(p2->GetContextHeader(), Headers()[0]);
  // Each spans its tabs in the caption row.
  const CRect rcCaption = m_pRibbon->GetCaptionRect();
  EXPECT_EQ(Headers()[0]->m_rcRect.left, p1->GetRect().left);
  EXPECT_EQ(Headers()[0]->m_rcRect.right, p2->GetRect().right);
  EXPECT_EQ(Headers()[0]->m_rcRect.top, rcCaption.top + 4);
  EXPECT_EQ(Headers()[0]->m_rcRect.bottom, rcCaption.bottom);
  // Another colour between breaks the run.
  p2->SetContextColor(static_cast<int>(TKRibbonContextColor::Red));
  Idle();
  // Now green Picture, red Picture and green Table: three runs of one tab each.
  EXPECT_EQ(Headers().size(), 3u);
  // A hidden tab has no header.
  p3->SetVisible(FALSE);
  Idle();
  EXPECT_EQ(Headers().size(), 2u);
  EXPECT_EQ(p3->GetContextHeader(), nullptr);
}

TEST_F(RibbonContextHeaderTest, AHeaderOverANarrowTabIsWidenedToFortyPixels) {
  m_pRibbon->AddTab(IDT_HOME);
  CTKRibbonTab* pTab = m_pRibbon->AddTab(IDT_NOSTRING);
  pTab->SetContextColor(static_cast<int>(TKRibbonContextColor::Blue));
  pTab->SetContextCaption(u"Tools");
  SetClientWidth(900);
  // Guards the premise: with a tab of 40 pixels or more the width check below would prove nothing
  // about widening.
  ASSERT_LT(pTab->GetRect().Width(), 40);
  ASSERT_EQ(Headers().size(), 1u);
  EXPECT_EQ(Headers()[0]->m_rcRect.Width(), 40);
  // The left edge stays on the tab, so the extra width goes to the right.
  EXPECT_EQ(Headers()[0]->m_rcRect.left, pTab->GetRect().left);
}

TEST_F(RibbonContextHeaderTest, HeadersThatCannotAllBeFortyWideAreDropped) {
  m_pRibbon->AddTab(IDT_HOME);
  // No two neighbours share a colour, so the equal captions cannot merge them into one header.
  const TKRibbonContextColor colours[] = {TKRibbonContextColor::Blue,   TKRibbonContextColor::Yellow,
                                          TKRibbonContextColor::Green,  TKRibbonContextColor::Red,
                                          TKRibbonContextColor::Purple, TKRibbonContextColor::Cyan,
                                          TKRibbonContextColor::Orange};
  for (TKRibbonContextColor colour : colours) AddContextTab(colour, u"Set");
  SetClientWidth(1600);
  EXPECT_EQ(Headers().size(), 7u);
  // Seven headers of 40 pixels need 280, which leaves only 20 of the 300 for the Home tab before
  // them.
  SetClientWidth(300);
  EXPECT_TRUE(Headers().empty());
  // The tabs must let go of their headers too, or they would point at ones no longer in the list.
  for (int i = 0; i < m_pRibbon->GetTabCount(); ++i) EXPECT_EQ(m_pRibbon->GetTab(i)->GetContextHeader(), nullptr);
  SetClientWidth(1600);
  EXPECT_EQ(Headers().size(), 7u);
}

TEST_F(RibbonContextHeaderTest, WithoutACaptionRowThereAreNoHeaders) {
  m_pRibbon->AddTab(IDT_HOME);
  AddContextTab(TKRibbonContextColor::Green, u"Picture");
  SetClientWidth(900);
  ASSERT_EQ(Headers().size(), 1u);
  // Both heights are taken while the caption row still shows, so the last check can demand that
  // the ribbon shrinks by exactly that row.
  const int nHeight = RibbonHeight();
  const int nCaption = m_pRibbon->GetCaptionRect().Height();
  ASSERT_GE(nCaption, m_pRibbon->GetRibbonPaintManager()->GetCaptionHeight());
  m_pRibbon->ShowCaptionAlways(FALSE);
  Idle();
  EXPECT_TRUE(Headers().empty());
  EXPECT_TRUE(m_pRibbon->GetCaptionRect().IsRectEmpty());
  EXPECT_EQ(RibbonHeight(), nHeight - nCaption);
}

}  // namespace
}  // namespace ribbontest
