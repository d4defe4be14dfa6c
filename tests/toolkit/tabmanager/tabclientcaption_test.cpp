// A changed caption lays the tab row out again: the tab takes the new
// caption's length, and when the rows of a multi-row header grow or
// shrink the forms below them move with the row's client area.
#include "tests/toolkit/tabmanager/tabclient_support.h"

namespace tabclienttest {
namespace {

class TabClientCaptionTest : public TabClientFixture {
 protected:
  // The MDI client against the row's client area, on the screen.
  void ExpectClientUnderTheRows() {
    auto* pWorkspace = m_client.GetWorkspace(0);
    ASSERT_NE(pWorkspace, nullptr);
    CRect rcRow, rcMdi;
    ::GetWindowRect(pWorkspace->GetWindow(), &rcRow);
    ::GetWindowRect(m_pFrame->m_hWndMDIClient, &rcMdi);
    CRect rcInner = pWorkspace->GetClientRect();
    rcInner.OffsetRect(rcRow.TopLeft());
    EXPECT_EQ(rcMdi, rcInner);
  }
};

TEST_F(TabClientCaptionTest, LongerCaptionLengthensItsTab) {
  AnsweringChild* pFirst = AddChild(u"One");
  AddChild(u"Two");
  Idle();
  CTKTabManagerItem* pItem = m_client.FindItem(pFirst->GetSafeHwnd());
  ASSERT_NE(pItem, nullptr);
  const int nBefore = pItem->GetRect().Width();
  pFirst->SetWindowText(u"One with a much longer caption");
  Idle();
  EXPECT_EQ(Captions(), (std::vector<std::string>{"One with a much longer caption", "Two"}));
  EXPECT_GT(pItem->GetRect().Width(), nBefore + 40);
  const CRect rcSecond = m_client.GetWorkspace(0)->GetItem(1)->GetRect();
  EXPECT_TRUE(rcSecond.right <= pItem->GetRect().left || pItem->GetRect().right <= rcSecond.left) << "no overlap";
  ExpectClientUnderTheRows();
}

TEST_F(TabClientCaptionTest, RowsThatGrowOrShrinkMoveTheForms) {
  m_client.GetPaintManager()->SetLayout(static_cast<int>(TKTabLayout::MultiRow));
  std::vector<AnsweringChild*> children;
  for (const char16_t* title : {u"Diary", u"Contacts", u"Tasks", u"Notes"}) children.push_back(AddChild(title));
  m_client.Refresh(TRUE);
  Idle();
  const int nRows = m_client.GetWorkspace(0)->GetRowIndexer()->GetRowCount();
  CRect rcMdiBefore;
  ::GetWindowRect(m_pFrame->m_hWndMDIClient, &rcMdiBefore);
  // Captions long enough for the tabs to need more rows, then short again.
  for (AnsweringChild* pChild : children) {
    CString text;
    pChild->GetWindowText(text);
    pChild->SetWindowText(text + u" with a caption long enough to fill a good part of a row");
    Idle();
  }
  EXPECT_GT(m_client.GetWorkspace(0)->GetRowIndexer()->GetRowCount(), nRows);
  CRect rcMdi;
  ::GetWindowRect(m_pFrame->m_hWndMDIClient, &rcMdi);
  EXPECT_GT(rcMdi.top, rcMdiBefore.top);
  ExpectClientUnderTheRows();
  for (AnsweringChild* pChild : children) {
    pChild->SetWindowText(u"A");
    Idle();
  }
  EXPECT_EQ(m_client.GetWorkspace(0)->GetRowIndexer()->GetRowCount(), nRows);
  ExpectClientUnderTheRows();
}

// Captions are read with room for the usual lengths; longer ones (around
// that room and far past it) and an empty one reach the tab whole.
TEST_F(TabClientCaptionTest, CaptionsOfEveryLengthReachTheTabWhole) {
  AnsweringChild* pChild = AddChild(u"Short");
  Idle();
  for (const std::size_t nLength : {std::size_t{0}, std::size_t{1}, std::size_t{62}, std::size_t{63}, std::size_t{64},
                                    std::size_t{65}, std::size_t{127}, std::size_t{300}}) {
    std::u16string text;
    for (std::size_t i = 0; i < nLength; ++i) text.push_back(static_cast<char16_t>(u'a' + i % 26));
    pChild->SetWindowText(text.c_str());
    Idle();
    CTKTabManagerItem* pItem = m_client.FindItem(pChild->GetSafeHwnd());
    ASSERT_NE(pItem, nullptr) << nLength;
    EXPECT_EQ(std::u16string(pItem->GetCaption().GetString()), text) << nLength;
  }
}

class TabClientGroupCaptionTest : public TabClientFixture {
 protected:
  TabClientGroupCaptionTest() : TabClientFixture(TRUE) {}
};

TEST_F(TabClientGroupCaptionTest, LongerCaptionLengthensItsTab) {
  AnsweringChild* pFirst = AddChild(u"One");
  AddChild(u"Two");
  Idle();
  CTKTabManagerItem* pItem = m_client.FindItem(pFirst->GetSafeHwnd());
  ASSERT_NE(pItem, nullptr);
  const int nBefore = pItem->GetRect().Width();
  pFirst->SetWindowText(u"One with a much longer caption");
  Idle();
  EXPECT_GT(pItem->GetRect().Width(), nBefore + 40);
  const CRect rcSecond = m_client.GetWorkspace(0)->GetItem(1)->GetRect();
  EXPECT_GE(rcSecond.left, pItem->GetRect().right) << "the next tab moves along";
}

}  // namespace
}  // namespace tabclienttest
