// What a control in a pane tells its parent: the tabbed container offers it
// to the control's own (reflected) handlers once, then passes it to the
// frame the panes dock in.
#include "platform/controls/afxcmn.h"
#include "platform/framework/afxmsg.h"
#include "tests/toolkit/docking/docking_test_support.h"

namespace docktest {
namespace {

constexpr UINT kTreeId = 301;
constexpr UINT kEditId = 302;

// A tree that hears its own deletions and lets its parent hear them too.
class CountingTree : public CTreeCtrl {
 public:
  int reflected = 0;

 protected:
  BOOL OnDeleteItem(NMHDR*, LRESULT*) {
    ++reflected;
    return FALSE;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CountingTree, CTreeCtrl)
ON_NOTIFY_REFLECT_EX(TVN_DELETEITEM, OnDeleteItem)
END_MESSAGE_MAP()

class CountingEdit : public CEdit {
 public:
  int reflected = 0;

 protected:
  BOOL OnChange() {
    ++reflected;
    return FALSE;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CountingEdit, CEdit)
ON_CONTROL_REFLECT_EX(EN_CHANGE, OnChange)
END_MESSAGE_MAP()

class NotifiedFrame : public DockingFrame {
 public:
  int deletions = 0;
  int changes = 0;

 protected:
  void OnTreeDeleteItem(NMHDR*, LRESULT*) { ++deletions; }
  void OnEditChange() { ++changes; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(NotifiedFrame, DockingFrame)
ON_NOTIFY(TVN_DELETEITEM, kTreeId, OnTreeDeleteItem)
ON_EN_CHANGE(kEditId, OnEditChange)
END_MESSAGE_MAP()

class PaneNotifyTest : public ::testing::Test {
 protected:
  PaneNotifyTest() {
    pvtest::ResetDesktop();
    pv::test::SetScreen(1280, 800, 40);
    m_pFrame = new NotifiedFrame();
    m_hwndFrame = m_pFrame->GetSafeHwnd();
    m_pManager = std::make_unique<CTKDockingPaneManager>();
    EXPECT_TRUE(m_pManager->InstallDockingPanes(m_pFrame));
    CTKDockingPane* pTreePane = m_pManager->CreatePane(4000, PaneRect(), TKDockingDirection::Left);
    CTKDockingPane* pEditPane = m_pManager->CreatePane(4004, PaneRect(), TKDockingDirection::Right, pTreePane);
    m_pManager->AttachPane(pEditPane, pTreePane);
    m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES, CRect(0, 0, 0, 0), m_pFrame, kTreeId);
    m_edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), m_pFrame, kEditId);
    pTreePane->Attach(m_tree.GetSafeHwnd());
    pEditPane->Attach(m_edit.GetSafeHwnd());
    m_pManager->ShowPane(pTreePane, FALSE);
    m_pFrame->RecalcLayout();
    pv::test::PumpUntilIdle();
    m_pContainer = pTreePane->GetParentTabbedContainer();
  }
  ~PaneNotifyTest() override {
    if (::IsWindow(m_tree.GetSafeHwnd())) m_tree.DestroyWindow();
    if (::IsWindow(m_edit.GetSafeHwnd())) m_edit.DestroyWindow();
    m_pManager.reset();
    if (::IsWindow(m_hwndFrame)) m_pFrame->DestroyWindow();
    pvtest::ResetDesktop();
  }

  NotifiedFrame* m_pFrame = nullptr;
  HWND m_hwndFrame = nullptr;
  std::unique_ptr<CTKDockingPaneManager> m_pManager;
  CTKDockingPaneTabbedContainer* m_pContainer = nullptr;
  CountingTree m_tree;
  CountingEdit m_edit;
};

// Each item's deletion reaches the tree's own handler once and the frame once,
// whether one item goes or the whole tree is destroyed (as when the program closes).
TEST_F(PaneNotifyTest, ATreeDeletionIsHeardOnceByTheTreeAndOnceByTheFrame) {
  ASSERT_NE(m_pContainer, nullptr);
  ASSERT_EQ(::GetParent(m_tree.GetSafeHwnd()), m_pContainer->GetSafeHwnd());
  HTREEITEM hWorks = m_tree.InsertItem(u"Works");
  m_tree.InsertItem(u"Plan", hWorks);
  m_tree.InsertItem(u"Review", hWorks);
  m_tree.InsertItem(u"Notes");

  struct Step {
    const char* what;
    std::function<void()> act;
    int total;  // deletions heard by then
  };
  const Step steps[] = {
      {"a leaf", [&] { m_tree.DeleteItem(m_tree.GetNextSiblingItem(hWorks)); }, 1},
      {"a branch with two children", [&] { m_tree.DeleteItem(hWorks); }, 4},
      {"the tree window", [&] {
         m_tree.InsertItem(u"Later");
         m_tree.DestroyWindow();
       },
       5},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(m_tree.reflected, step.total);
    EXPECT_EQ(m_pFrame->deletions, step.total);
  }
}

TEST_F(PaneNotifyTest, AnEditChangeIsHeardOnceByTheEditAndOnceByTheFrame) {
  ASSERT_NE(m_pContainer, nullptr);
  ASSERT_EQ(::GetParent(m_edit.GetSafeHwnd()), m_pContainer->GetSafeHwnd());
  m_edit.SetWindowText(u"first");
  EXPECT_EQ(m_edit.reflected, 1);
  EXPECT_EQ(m_pFrame->changes, 1);
  m_edit.SetWindowText(u"second");
  EXPECT_EQ(m_edit.reflected, 2);
  EXPECT_EQ(m_pFrame->changes, 2);
}

}  // namespace
}  // namespace docktest
