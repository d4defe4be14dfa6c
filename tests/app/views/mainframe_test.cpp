// The main window's trees: where they are and how they are made, the filter
// commands with their labels for the active tree, switching the active tree
// like a pane, and clicks on tree items setting the current work and task.
#include "app/mainframe/mainframe.h"

#include "app/resource.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpaneminiwnd.h"
#include "toolkit/docking/dockingpanelayout.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"
#include "platform/window/test_input.h"
#include "views_fixture.h"

namespace {

using viewstest::Joined;
using viewstest::Narrow;

class MainFrameTest : public viewstest::ViewsTest {
 protected:
  MainFrameTest() : clock_(2010, 5, 17, 10, 0, 0) {}
  // The state the update handler of `id` reports.
  CTestCmdUI Update(UINT id) {
    CTestCmdUI ui;
    ui.m_nID = id;
    EXPECT_TRUE(Frame().OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr)) << id;
    return ui;
  }
  // "label*" for the checked filter, in the order 25, 23, 24.
  std::string FilterButtons() {
    std::string out;
    for (UINT id : {25u, 23u, 24u}) {
      CTestCmdUI ui = Update(id);
      out += Narrow(ui.m_strText) + (ui.m_nCheck == 1 ? "*" : "") + ";";
    }
    return out;
  }
  void ClickItem(CTreeCtrl& tree, HTREEITEM item) {
    CRect r;
    ASSERT_TRUE(tree.GetItemRect(item, &r, TRUE));
    pv::test::ClickClient(tree.m_hWnd, r.left + 2, r.top + r.Height() / 2);
    pv::test::PumpUntilIdle();
  }

  pv::FakeClockScope clock_;
};

TEST_F(MainFrameTest, TheTreesSitInTwoTabsOfOnePaneContainerAtTheLeft) {
  Start();
  CMainFrame& frame = Frame();
  pv::test::PumpUntilIdle();
  struct Tree {
    CWnd* window;
    UINT id;
    UINT pane;
    const char* title;
  };
  const Tree trees[] = {{&frame.WorkTree(), IDC_WORKTREE, IDP_WORKVIEW_PANE, "Work View"},
                        {&frame.DateTree(), IDC_DATETREE, IDP_DATEVIEW_PANE, "Date View"}};
  CTKDockingPaneTabbedContainer* container = frame.WorkPane()->GetParentTabbedContainer();
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(frame.DatePane()->GetParentTabbedContainer(), container);
  // The look every skin gives the panes, in the colours of the package in use.
  EXPECT_EQ(frame.PaneManager().GetCurrentTheme(), TKDockingPaneTheme::Office2007Word);
  {
    CTKResourceImages* images = GetResourceImages();
    ASSERT_TRUE(images->IsLoaded());
    const COLORREF margin = images->GetIniColor(u"DockingPane", u"WordSplitter", 0);
    const COLORREF border = images->GetIniColor(u"DockingPane", u"WordPaneBorder", 0);
    const COLORREF active = images->GetIniColor(u"DockingPane", u"WordActiveCaption", 0);
    const COLORREF normal = images->GetIniColor(u"DockingPane", u"WordNormalCaption", 0);
    HWND hContainer = container->GetSafeHwnd();
    CRect rc;
    ::GetClientRect(hContainer, &rc);
    const int x = rc.Width() / 2;
    EXPECT_EQ(pv::test::WindowPixel(hContainer, x, 0) & 0xFFFFFF, margin);
    EXPECT_EQ(pv::test::WindowPixel(hContainer, x, 2) & 0xFFFFFF, border);
    const COLORREF caption = pv::test::WindowPixel(hContainer, 4, 4) & 0xFFFFFF;
    EXPECT_TRUE(caption == active || caption == normal) << std::hex << caption;
  }
#ifndef NDEBUG
  EXPECT_EQ(frame.PaneManager().GetCurrentLayout()->CheckInvariants(), "");
#endif
  for (const Tree& t : trees) {
    CTKDockingPane* pane = frame.PaneManager().FindPane(static_cast<int>(t.pane));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(t.window->GetDlgCtrlID(), static_cast<int>(t.id));
    // Made visible; the pane not shown hides its tree.
    EXPECT_EQ((t.window->GetStyle() | WS_VISIBLE) & 0x16000027u, 0x16000027u);
    EXPECT_EQ(t.window->GetStyle() & TVS_EDITLABELS, 0u);
    EXPECT_EQ(t.window->GetParent()->GetSafeHwnd(), container->GetSafeHwnd());
    EXPECT_EQ(pane->GetChild(), t.window->GetSafeHwnd());
    EXPECT_EQ(Narrow(pane->GetTitle()), t.title);
    // The trees float and hide but are never closed.
    EXPECT_EQ(pane->GetOptions() & (OptNoClose | OptNoHide | OptNoFloat), static_cast<DWORD>(OptNoClose));
  }
  // The work tree shows, filling the container under its caption and above its tabs.
  EXPECT_TRUE(frame.WorkTree().IsWindowVisible());
  EXPECT_FALSE(frame.DateTree().IsWindowVisible());
  CRect work, box;
  frame.WorkTree().GetWindowRect(&work);
  container->GetWindowRect(&box);
  EXPECT_GT(work.Width(), 200);
  EXPECT_GT(work.Height(), 100);
  EXPECT_TRUE(box.PtInRect(work.TopLeft()) && box.PtInRect(CPoint(work.right - 1, work.bottom - 1)));
  CRect frameClient;
  frame.GetClientRect(&frameClient);
  frame.ClientToScreen(&frameClient);
  EXPECT_LT(box.left - frameClient.left, 10);
  EXPECT_EQ(box.Width(), 300);
  EXPECT_EQ(frame.ActiveTree(), CFrameState::Tree::kWork);
  EXPECT_EQ(&app_.m_bRemindersChanged, &app_.m_remindDirty);
}

// The trees left floating come back floating at the next start, and their
// frames offer no close button, whatever the store says: the trees are
// never closed.
TEST_F(MainFrameTest, TreesLeftFloatingComeBackFloatingWithoutACloseButton) {
  Start();
  pv::test::PumpUntilIdle();
  CTKDockingPaneManager& panes = Frame().PaneManager();
  ASSERT_NE(panes.FloatPane(Frame().WorkPane(), CRect(420, 200, 700, 500)), nullptr);
  pv::test::PumpUntilIdle();
  ASSERT_TRUE(Frame().WorkPane()->IsFloating());
  // A store written with other options (an earlier version let the trees
  // close): the program's own options hold at the next start.
  Frame().WorkPane()->SetOptions(0);
  ::SendMessage(Frame().GetSafeHwnd(), WM_CLOSE, 0, 0);
  pv::test::PumpUntilIdle();
  pv::test::TakeQuit();
  ASSERT_FALSE(app_.m_pMainWnd && ::IsWindow(app_.m_pMainWnd->GetSafeHwnd()));

  auto* pFrame = new CMainFrame;
  ASSERT_TRUE(pFrame->LoadFrame(IDR_PRAVENORFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr));
  app_.m_pMainWnd = pFrame;
  pFrame->ShowWindow(SW_SHOW);
  pv::test::PumpUntilIdle();
  EXPECT_TRUE(pFrame->WorkPane()->IsFloating());
  EXPECT_FALSE(pFrame->DatePane()->IsFloating());
  const std::vector<CTKDockingPaneMiniWnd*> frames = pFrame->PaneManager().GetFloatingFrames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_FALSE(frames[0]->CanClose());
#ifndef NDEBUG
  EXPECT_EQ(pFrame->PaneManager().GetCurrentLayout()->CheckInvariants(), "");
#endif
}

// Floating the trees' container by a double click on its caption keeps the
// tree the user sees as the one the filter commands act on.
TEST_F(MainFrameTest, FloatingTheTreesKeepsTheShownTreeActive) {
  Start();
  pv::test::PumpUntilIdle();
  for (UINT shown : {IDP_WORKVIEW_PANE, IDP_DATEVIEW_PANE}) {
    SCOPED_TRACE(shown);
    ClickTab(shown);
    CTKDockingPane* pane = Frame().PaneManager().FindPane(static_cast<int>(shown));
    ASSERT_NE(pane, nullptr);
    CTKDockingPaneTabbedContainer* container = pane->GetParentTabbedContainer();
    ASSERT_NE(container, nullptr);
    const bool wasFloating = pane->IsFloating();
    CRect rc;
    ::GetWindowRect(container->GetSafeHwnd(), &rc);
    // The caption: a floating frame's own, else the container's.
    if (wasFloating) ::GetWindowRect(::GetAncestor(container->GetSafeHwnd(), GA_ROOT), &rc);
    pv::test::DoubleClick(rc.left + 40, rc.top + (wasFloating ? 8 : 6));
    pv::test::PumpUntilIdle();
    EXPECT_NE(pane->IsFloating(), wasFloating);
    EXPECT_EQ(Frame().ActiveTree(), shown == IDP_WORKVIEW_PANE ? CFrameState::Tree::kWork : CFrameState::Tree::kDate);
    EXPECT_EQ(FilterButtons(), shown == IDP_WORKVIEW_PANE ? "All*;Completed;Scheduled;" : "Everyday;Workday;Task Day*;");
  }
}

TEST_F(MainFrameTest, FilterCommandsActOnTheActiveTreeAndFollowItsLabels) {
  Start();
  const int work = AddWork(u"Garden", 1);
  AddTask(work, u"Dig", 1, COleDateTime(2010, 5, 14, 0, 0, 0));
  AddTask(work, u"Plant", 2, COleDateTime(2010, 5, 15, 0, 0, 0));
  CMainFrame& frame = Frame();
  EXPECT_EQ(FilterButtons(), "All*;Completed;Scheduled;");

  frame.SendMessage(WM_COMMAND, ID_TREE_FILTER_23);
  EXPECT_EQ(frame.WorkTree().m_filterMode, 1);
  EXPECT_EQ(frame.WorkTree().GetCount(), 6u);  // root, kinds, the work, its completed task
  EXPECT_EQ(FilterButtons(), "All;Completed*;Scheduled;");

  // Showing the date pane makes the date tree the one the filters act on.
  ClickTab(IDP_DATEVIEW_PANE);
  EXPECT_EQ(frame.ActiveTree(), CFrameState::Tree::kDate);
  EXPECT_EQ(FilterButtons(), "Everyday;Workday;Task Day*;");
  frame.SendMessage(WM_COMMAND, ID_TREE_FILTER_25);
  EXPECT_EQ(frame.DateTree().m_filterMode, 0);
  EXPECT_EQ(FilterButtons(), "Everyday*;Workday;Task Day;");
  std::vector<std::string> days;
  for (HTREEITEM item = frame.DateTree().GetRootItem(); item; item = frame.DateTree().GetNextItem(item))
    if (GetTreeItemLevel(frame.DateTree(), item) == 4) days.push_back(Narrow(frame.DateTree().GetItemText(item)));
  EXPECT_EQ(Joined(days), Joined({"2010.5.14 Friday", "2010.5.15 Saturday", "2010.5.16 Sunday", "2010.5.17 Monday"}));
  frame.SendMessage(WM_COMMAND, ID_TREE_FILTER_23);
  EXPECT_EQ(frame.DateTree().m_filterMode, 1);
  frame.SendMessage(WM_COMMAND, ID_TREE_FILTER_24);
  EXPECT_EQ(frame.DateTree().m_filterMode, 2);
  EXPECT_EQ(frame.WorkTree().m_filterMode, 1);  // untouched

  ClickTab(IDP_WORKVIEW_PANE);
  EXPECT_EQ(frame.ActiveTree(), CFrameState::Tree::kWork);
  EXPECT_EQ(FilterButtons(), "All;Completed*;Scheduled;");
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(MainFrameTest, ClicksOnItemsSetTheCurrentWorkAndOpenTasks) {
  Start();
  const int work = AddWork(u"Garden", 1);
  const int dig = AddTask(work, u"Dig", 1, COleDateTime(2010, 5, 14, 0, 0, 0));
  CMainFrame& frame = Frame();
  frame.SendMessage(WM_COMMAND, ID_TREE_FILTER_25);  // refill with the work
  pv::test::PumpUntilIdle();
  EXPECT_EQ(frame.WorkTreeFlags()[CMainFrame::kNewCompleted], 0);

  CCaptionTree& tree = frame.WorkTree();
  const HTREEITEM workItem = tree.GetChildItem(tree.GetChildItem(tree.GetRootItem()));
  ClickItem(tree, workItem);
  EXPECT_EQ(frame.WorkTreeItem(), workItem);
  EXPECT_EQ(tree.GetSelectedItem(), workItem);
  EXPECT_EQ(Narrow(frame.CurrentWorkText()), "Garden");
  EXPECT_EQ(frame.CurrentWorkId(), work);
  EXPECT_EQ(frame.RecordId(), work);
  EXPECT_EQ(frame.WorkTreeFlags()[CMainFrame::kNewCompleted], 1);
  EXPECT_EQ(frame.WorkTreeFlags()[CMainFrame::kNewScheduled], 1);
  EXPECT_EQ(frame.WorkTreeFlags()[CMainFrame::kRenameWork], 1);

  // A task item opens its form for the existing task, without the chooser.
  const int before = Documents(u"Completed");
  tree.Expand(workItem, TVE_EXPAND);
  ClickItem(tree, tree.GetChildItem(workItem));
  EXPECT_EQ(frame.RecordId(), dig);
  EXPECT_EQ(Documents(u"Completed"), before + 1);
  EXPECT_EQ(frame.OpeningTask(), 0);
  EXPECT_FALSE(app_.m_openExistingTask);

  // In the date tree, shown by its tab, which makes it the active tree; a
  // task's work name is the part of its text before the first '.'.
  CDateTree& dates = frame.DateTree();
  dates.DeleteAllItems();
  dates.FillDateTree();
  ClickTab(IDP_DATEVIEW_PANE);
  HTREEITEM day = dates.GetChildItem(dates.GetChildItem(dates.GetChildItem(dates.GetRootItem())));
  ClickItem(dates, day);
  EXPECT_EQ(frame.ActiveTree(), CFrameState::Tree::kDate);
  EXPECT_EQ(frame.DateTreeItem(), day);
  EXPECT_EQ(frame.DateTreeFlags()[CMainFrame::kNewCompleted], 1);
  EXPECT_EQ(frame.DateTreeFlags()[CMainFrame::kDeleteTask], 0);
  frame.SetCurrentWorkText(u"");
  ClickItem(dates, dates.GetChildItem(day));
  EXPECT_EQ(Narrow(frame.CurrentWorkText()), "Garden");
  EXPECT_EQ(frame.CurrentWorkId(), work);
  // The task's form is open already: it is activated, not opened twice.
  EXPECT_EQ(Documents(u"Completed"), before + 1);
  EXPECT_EQ(frame.DateTreeFlags()[CMainFrame::kDeleteTask], 1);

  // A work name with a '.' in it: the label "v1.2 plan.Draft" does not tell
  // where the name ends; the task's work id does.
  const int plan = AddWork(u"v1.2 plan", 2, COleDateTime(2012, 3, 5, 14, 7, 9));
  const int draft = AddTask(plan, u"Draft", 2, COleDateTime(2010, 5, 14, 0, 0, 0));
  dates.DeleteAllItems();
  dates.FillDateTree();
  day = dates.GetChildItem(dates.GetChildItem(dates.GetChildItem(dates.GetRootItem())));
  const HTREEITEM draftItem = dates.GetNextSiblingItem(dates.GetChildItem(day));
  ASSERT_EQ(Narrow(dates.GetItemText(draftItem)), "v1.2 plan.Draft");
  ClickItem(dates, draftItem);
  EXPECT_EQ(frame.RecordId(), draft);
  EXPECT_EQ(Narrow(frame.CurrentWorkText()), "v1.2 plan");
  EXPECT_EQ(frame.CurrentWorkId(), plan);
  EXPECT_EQ(Documents(u"Scheduled"), 1);
  EXPECT_TRUE(boxes_.Shown().empty());
}

}  // namespace
