// The main window's tree, window, enquiry and help commands in the running
// program, used from the ribbon as a user does: expanding and folding each
// tree (items and painted rows), closing and tiling the task windows, tree
// clicks opening a task's window once, the filters and their checked
// button, the search of the ribbon's enquiry fields, the manual and About.
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "tests/app/worktree_input.h"
#include "app/mainframe/mainframe.h"
#include "app/mainframe/ribbonids.h"
#include "app/views/financial.h"
#include "app/views/planthings.h"
#include "app/views/pravenorview.h"
#include "app/views/search.h"
#include "platform/shell/shellapi.h"
#include "platform/system/files.h"
#include "platform/window/test_input.h"
#include "tests/app/views/views_fixture.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controledit.h"
#include "toolkit/commandbars/controlgallery.h"
#include "toolkit/commandbars/controlgallery_popup.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/statusbar.h"
#include "toolkit/commandbars/statusbarpane.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"
#include "toolkit/report/reportrecords.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/tabmanager/tabclientwnd.h"

namespace viewcommands_test {

std::string Narrow(const CString& s) { return viewstest::Narrow(s); }

class ViewCommandsTest : public viewstest::ViewsTest {
 protected:
  ViewCommandsTest() : clock_(2010, 5, 17, 10, 0, 0) {}

  // Two works with tasks on two days, the trees filled as at start.
  void Run() {
    // Tall enough for every row of the trees.
    StartSized(800);
    if (HasFatalFailure()) return;
    garden_ = AddWork(u"Garden", 1);
    house_ = AddWork(u"House", 2);
    dig_ = AddTask(garden_, u"Dig", 1, COleDateTime(2010, 5, 14, 0, 0, 0));
    plant_ = AddTask(garden_, u"Plant", 2, COleDateTime(2010, 5, 15, 0, 0, 0));
    paint_ = AddTask(house_, u"Paint", 1, COleDateTime(2010, 5, 14, 0, 0, 0));
    RefillWorkTree();
    RefillDateTree();
    Idle();
  }
  CTKRibbonBar* Ribbon() { return Frame().GetRibbonBar(); }
  CTKControl* RibbonControl(int id) { return Ribbon()->GetControls()->FindControl(id); }
  void ClickAt(HWND hwnd, CPoint pt) {
    POINT screen{pt.x, pt.y};
    ::ClientToScreen(hwnd, &screen);
    pv::test::MouseMove(screen.x, screen.y);
    pv::test::Click(screen.x, screen.y);
    Idle();
  }
  // A click on the ribbon's control of the command (enabled by its update
  // handler at idle, else the click does nothing).
  void ClickCommand(int id) {
    CTKControl* control = RibbonControl(id);
    ASSERT_NE(control, nullptr) << id;
    ASSERT_TRUE(control->IsVisible()) << id;
    ClickAt(control->GetParent()->GetSafeHwnd(), control->GetRect().CenterPoint());
  }
  void ClickItem(CTreeCtrl& tree, HTREEITEM item) { worktreetest::ClickTreeItem(tree, item, [this] { Idle(); }); }
  // A click on the pane's tab makes its tree the active one; the bars
  // follow at idle.
  void ChooseTree(UINT paneId) {
    ClickTab(paneId);
    Idle();
  }
  CTKTreeCtrl& ActiveTree() {
    return Frame().ActiveTree() == CFrameState::Tree::kDate ? static_cast<CTKTreeCtrl&>(Frame().DateTree())
                                                             : Frame().WorkTree();
  }
  // The item at `level` whose text is `text` (the date tree's task labels
  // begin with the work's name).
  HTREEITEM Find(CTKTreeCtrl& tree, int level, const char* text) {
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextItem(item))
      if (GetTreeItemLevel(tree, item) == level && Narrow(tree.GetItemText(item)) == text) return item;
    return nullptr;
  }
  // The texts of the items a user can see (every ancestor expanded).
  std::string Shown(CTKTreeCtrl& tree) {
    std::string out;
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextItem(item)) {
      bool shown = true;
      for (HTREEITEM up = tree.GetParentItem(item); up; up = tree.GetParentItem(up))
        shown = shown && (tree.CTreeCtrl::GetItemState(up, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
      if (shown) out += Narrow(tree.GetItemText(item)) + ";";
    }
    return out;
  }
  // How many rows of the painted tree carry anything but its background,
  // counted from the top, one item height at a time.
  int InkedRows(CTKTreeCtrl& tree) {
    // What the tree itself asked to be painted again.
    tree.UpdateWindow();
    pv::test::PumpUntilIdle();
    CRect rc;
    tree.GetClientRect(&rc);
    const COLORREF background = pv::test::WindowPixel(tree.m_hWnd, rc.right - 2, rc.bottom - 2);
    const int rowHeight = tree.GetItemHeight();
    int rows = 0;
    for (int top = 0; top + rowHeight <= rc.bottom; top += rowHeight) {
      bool inked = false;
      for (int y = top; y < top + rowHeight && !inked; ++y)
        for (int x = 0; x < rc.right - 4 && !inked; x += 1) inked = pv::test::WindowPixel(tree.m_hWnd, x, y) != background;
      if (inked) ++rows;
    }
    return rows;
  }
  int Shows(const std::string& shown) { return static_cast<int>(std::count(shown.begin(), shown.end(), ';')); }

  // The task windows open, by their views' kinds.
  std::vector<CMDIChildWnd*> Children() {
    std::vector<CMDIChildWnd*> out;
    for (CWnd* w = CWnd::FromHandle(Frame().m_hWndMDIClient)->GetWindow(GW_CHILD); w; w = w->GetNextWindow())
      if (auto* child = dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(w->m_hWnd))) out.push_back(child);
    return out;
  }
  // The id of the task the active window shows (0 none).
  int ActiveTask() {
    CMDIChildWnd* child = Frame().MDIGetActive();
    CView* view = child ? child->GetActiveView() : nullptr;
    if (auto* form = dynamic_cast<CPravenorView*>(view)) return form->GetTaskId();
    if (auto* plan = dynamic_cast<CPlanThingsView*>(view)) return plan->m_nTaskId;
    return 0;
  }

  // The Display group's three buttons as the ribbon labels them.
  std::string DisplayLabels() {
    std::string labels;
    for (int id : {ID_TREE_FILTER_25, ID_TREE_FILTER_23, ID_TREE_FILTER_24})
      labels += (labels.empty() ? "" : "|") + Narrow(RibbonControl(id)->GetCaption());
    return labels;
  }
  // The work the work tree's selection shows: the selected work, or the work
  // of the selected task; "" for the root, a kind or nothing.
  std::string SelectedWork() {
    CCaptionTree& tree = Frame().WorkTree();
    HTREEITEM item = tree.GetSelectedItem();
    if (!item) return "";
    const int level = GetTreeItemLevel(tree, item);
    if (level == 4) item = tree.GetParentItem(item);
    return level >= 3 ? Narrow(tree.GetItemText(item)) : "";
  }
  // The work heading of the active task window.
  std::string Heading() {
    CMDIChildWnd* child = Frame().MDIGetActive();
    CView* view = child ? child->GetActiveView() : nullptr;
    CString text;
    if (dynamic_cast<CPravenorView*>(view)) view->GetDlgItemText(IDC_TASK_WORKNAME, text);
    if (dynamic_cast<CPlanThingsView*>(view)) view->GetDlgItemText(IDC_PLAN_WORKNAME, text);
    return Narrow(text);
  }
  // A double click on the row's cell of the grid, as painted.
  void DoubleClickRow(CTKReportControl& grid, int row, int item) {
    grid.UpdateWindow();
    pv::test::PumpUntilIdle();
    CTKReportRow* r = grid.GetBodyRows()->GetAt(row);
    ASSERT_NE(r, nullptr);
    CPoint at = CRect(r->GetItemRect(r->GetRecord()->GetItem(item))).CenterPoint();
    grid.ClientToScreen(&at);
    ASSERT_EQ(::WindowFromPoint(at), grid.m_hWnd);
    pv::test::AdvanceAndPump(1000);  // no double click with an earlier click
    pv::test::MouseMove(at.x, at.y);
    pv::test::DoubleClick(at.x, at.y);
    Idle();
  }

  pv::FakeClockScope clock_;
  int garden_ = 0, house_ = 0, dig_ = 0, plant_ = 0, paint_ = 0;
};

// Each tree answers its own clicks wherever its pane is: floating, docked
// back by a double click on the floating frame's caption, on the auto-hide
// strip and docked back again. A click on a task opens that task, and the
// Display buttons read the tree clicked; with one tree shown, they read it.
TEST_F(ViewCommandsTest, TreesAnswerFromWhereverTheirPanesAre) {
  Run();
  CMainFrame& frame = Frame();
  CTKDockingPaneManager& panes = frame.PaneManager();
  CCaptionTree& works = frame.WorkTree();
  CDateTree& dates = frame.DateTree();
  for (CTKTreeCtrl* tree : {static_cast<CTKTreeCtrl*>(&works), static_cast<CTKTreeCtrl*>(&dates)})
    for (HTREEITEM item = tree->GetRootItem(); item; item = tree->GetNextItem(item)) tree->Expand(item, TVE_EXPAND);
  struct Tree {
    CTKTreeCtrl* tree;
    HTREEITEM task;
    int taskId;
    const char* labels;
  };
  const Tree trees[] = {{&works, Find(works, 4, "Dig"), dig_, "All|Completed|Scheduled"},
                        {&dates, Find(dates, 5, "House.Paint"), paint_, "Everyday|Workday|Task Day"}};
  // What a user meets after each arrangement; the number of trees shown.
  auto check = [&](const char* arrangement) {
    SCOPED_TRACE(arrangement);
    Idle();
    int shown = 0;
    for (const Tree& t : trees) shown += t.tree->IsWindowVisible() ? 1 : 0;
    if (shown == 1) {
      EXPECT_EQ(DisplayLabels(), works.IsWindowVisible() ? trees[0].labels : trees[1].labels) << "the shown tree's";
    }
    for (const Tree& t : trees) {
      if (!t.tree->IsWindowVisible()) continue;
      SCOPED_TRACE(t.labels);
      frame.SendMessage(WM_COMMAND, ID_WINDOW_CLOSE_ALL);
      pv::test::AdvanceAndPump(1000);  // each click a click of its own
      ClickItem(*t.tree, t.task);
      Idle();
      EXPECT_EQ(ActiveTask(), t.taskId);
      EXPECT_EQ(DisplayLabels(), t.labels);
    }
    return shown;
  };
  ASSERT_NE(panes.FloatPane(frame.DatePane(), CRect(700, 250, 1000, 700)), nullptr);
  ASSERT_TRUE(frame.DatePane()->IsFloating());
  EXPECT_EQ(check("the Date View floating"), 2);

  // Docked back by a double click on its frame's caption.
  CRect caption;
  ::GetWindowRect(::GetAncestor(dates.m_hWnd, GA_ROOT), &caption);
  pv::test::AdvanceAndPump(1000);
  pv::test::DoubleClick(caption.left + 40, caption.top + 8);
  Idle();
  ASSERT_FALSE(frame.DatePane()->IsFloating());
  EXPECT_EQ(check("docked back by a double click"), 1);

  // On the auto-hide strip, then docked back as its pin does.
  panes.HidePane(frame.DatePane());
  ASSERT_TRUE(frame.DatePane()->IsHidden());
  check("auto-hidden");
  panes.ToggleDocking(frame.DatePane());
  ASSERT_FALSE(frame.DatePane()->IsHidden());
  EXPECT_EQ(check("docked back from the strip"), 1);
  EXPECT_TRUE(boxes_.Shown().empty());
}


TEST_F(ViewCommandsTest, ExpandFoldAndFoldOtherActOnTheActiveTreeAndItsPaintedRows) {
  Run();
  struct Case {
    UINT pane;
    int hitLevel;          // the level of the item clicked before Fold Other
    const char* hit;       // its text
    const char* expanded;  // every item shown
    const char* other;     // shown after Fold Other
  };
  const Case cases[] = {
      {IDP_WORKVIEW_PANE, 3, "House", "Pravenor;Work;Garden;Dig;Plant;Affairs of Life;House;Paint;Other Things;",
       "Pravenor;Work;Affairs of Life;House;Paint;Other Things;"},
      {IDP_DATEVIEW_PANE, 4, "2010.5.14 Friday",
       "Pravenor;2010;2010.5;2010.5.14 Friday;Garden.Dig;House.Paint;2010.5.15 Saturday;Garden.Plant;",
       "Pravenor;2010;2010.5;2010.5.14 Friday;Garden.Dig;House.Paint;2010.5.15 Saturday;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pane);
    ChooseTree(c.pane);
    CTKTreeCtrl& tree = ActiveTree();
    ClickCommand(ID_TREE_EXPAND_ALL);
    const std::string all = Shown(tree);
    int items = 0;
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextItem(item)) {
      ++items;
      if (tree.GetChildItem(item)) {
        EXPECT_NE(tree.CTreeCtrl::GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED, 0u)
            << Narrow(tree.GetItemText(item));
      }
    }
    EXPECT_EQ(all, c.expanded);
    EXPECT_EQ(Shows(all), items);
    EXPECT_EQ(InkedRows(tree), items);

    ClickCommand(ID_TREE_FOLD_ALL);
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextItem(item))
      EXPECT_EQ(tree.CTreeCtrl::GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED, 0u) << Narrow(tree.GetItemText(item));
    EXPECT_EQ(Shows(Shown(tree)), 1);  // the root alone
    EXPECT_EQ(InkedRows(tree), 1);

    // Everything again, then an item is clicked and the rest folded.
    ClickCommand(ID_TREE_EXPAND_ALL);
    const HTREEITEM hit = Find(tree, c.hitLevel, c.hit);
    ClickItem(tree, hit);
    ClickCommand(ID_TREE_FOLD_OTHER);
    const std::string other = Shown(tree);
    EXPECT_EQ(other, c.other);
    EXPECT_EQ(tree.GetSelectedItem(), hit);
    EXPECT_EQ(InkedRows(tree), Shows(other));
    EXPECT_LT(Shows(other), items);
  }
  // The work tree kept its folding while the date tree was folded.
  EXPECT_EQ(Shown(Frame().WorkTree()), cases[0].other);
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(ViewCommandsTest, FoldOtherAfterTheHitItemIsGoneFoldsEverything) {
  Run();
  CCaptionTree& tree = Frame().WorkTree();
  ClickCommand(ID_TREE_EXPAND_ALL);
  const HTREEITEM house = Find(tree, 3, "House");
  ClickItem(tree, house);
  ASSERT_EQ(Frame().WorkTreeItem(), house);
  // The work's item goes and a new item takes its place in the tree's store.
  const HTREEITEM kind = tree.GetParentItem(house);
  tree.DeleteItem(house);
  const HTREEITEM newcomer = tree.InsertItem(u"Newcomer", kind, TVI_LAST);
  tree.InsertItem(u"Below", newcomer, TVI_LAST);
  EXPECT_EQ(Frame().WorkTreeItem(), nullptr);
  ClickCommand(ID_TREE_FOLD_OTHER);
  EXPECT_EQ(Shows(Shown(tree)), 1);
  EXPECT_EQ(tree.CTreeCtrl::GetItemState(newcomer, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
}

TEST_F(ViewCommandsTest, TreeClicksOpenATasksWindowOnceAndActivateItAfterwards) {
  Run();
  // The clicks in order; in the date tree a task's item names its work first.
  struct Click {
    UINT pane;
    int level;
    const char* item;
    int task;              // the task whose window is active after
    const char16_t* kind;  // the windows of this kind ...
    int windows;           // ... open after
  };
  const Click clicks[] = {
      {IDP_WORKVIEW_PANE, 4, "Dig", dig_, u"Completed", 1},
      {IDP_WORKVIEW_PANE, 4, "Paint", paint_, u"Completed", 2},
      {IDP_WORKVIEW_PANE, 4, "Dig", dig_, u"Completed", 2},
      {IDP_DATEVIEW_PANE, 5, "House.Paint", paint_, u"Completed", 2},
      {IDP_DATEVIEW_PANE, 5, "Garden.Plant", plant_, u"Scheduled", 1},
      {IDP_DATEVIEW_PANE, 5, "Garden.Plant", plant_, u"Scheduled", 1},
  };
  UINT pane = 0;
  for (const Click& c : clicks) {
    SCOPED_TRACE(c.item);
    if (c.pane != pane) {
      if (pane) ChooseTree(c.pane);
      ClickCommand(ID_TREE_EXPAND_ALL);
      pane = c.pane;
    }
    CTKTreeCtrl& tree =
        c.pane == IDP_DATEVIEW_PANE ? static_cast<CTKTreeCtrl&>(Frame().DateTree()) : Frame().WorkTree();
    ClickItem(tree, Find(tree, c.level, c.item));
    EXPECT_EQ(ActiveTask(), c.task);
    EXPECT_EQ(Documents(c.kind), c.windows);
  }
  EXPECT_EQ(Children().size(), 3u);
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(ViewCommandsTest, CloseOtherKeepsTheActiveWindowAndCloseAllClosesEvery) {
  Run();
  CCaptionTree& work = Frame().WorkTree();
  ClickCommand(ID_TREE_EXPAND_ALL);
  auto openAll = [&] {
    ClickItem(work, Find(work, 4, "Dig"));
    ClickItem(work, Find(work, 4, "Plant"));
    app_.OnOpenCount();
    Frame().SetEnquiryRange(u"tasktitle");
    Frame().SetEnquiryKeyword(u"a");
    app_.OpenEnquiryView();
    Idle();
    ClickItem(work, Find(work, 4, "Paint"));  // open last: the active one
  };
  openAll();
  ASSERT_EQ(Children().size(), 5u);
  CMDIChildWnd* active = Frame().MDIGetActive();
  ASSERT_EQ(ActiveTask(), paint_);
  ClickCommand(ID_WINDOW_CLOSE_OTHER);
  ASSERT_EQ(Children().size(), 1u);
  EXPECT_EQ(Children()[0], active);
  EXPECT_EQ(ActiveTask(), paint_);
  EXPECT_EQ(Documents(u"Count") + Documents(u"Enquiry") + Documents(u"Scheduled"), 0);

  openAll();
  ASSERT_EQ(Children().size(), 5u);
  ClickCommand(ID_WINDOW_CLOSE_ALL);
  EXPECT_TRUE(Children().empty());
  EXPECT_EQ(Documents(u"Completed") + Documents(u"Count") + Documents(u"Enquiry") + Documents(u"Scheduled"), 0);
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(ViewCommandsTest, VerticalTileShowsEveryWindowSideBySide) {
  Run();
  CCaptionTree& work = Frame().WorkTree();
  ClickCommand(ID_TREE_EXPAND_ALL);
  for (const char* task : {"Dig", "Plant", "Paint"}) ClickItem(work, Find(work, 4, task));
  auto* client = dynamic_cast<CTKTabClientWnd*>(CWnd::FromHandlePermanent(Frame().m_hWndMDIClient));
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->GetWorkspaceCount(), 1);
  ClickCommand(ID_WINDOW_VERTICAL_TILE);
  EXPECT_EQ(client->GetWorkspaceCount(), 3);
  // Three windows shown at once, left to right, each as tall as the others.
  std::vector<CRect> shown;
  for (CMDIChildWnd* child : Children()) {
    if (!child->IsWindowVisible()) continue;
    CRect rc;
    child->GetWindowRect(&rc);
    shown.push_back(rc);
  }
  ASSERT_EQ(shown.size(), 3u);
  std::sort(shown.begin(), shown.end(), [](const CRect& a, const CRect& b) { return a.left < b.left; });
  for (std::size_t i = 1; i < shown.size(); ++i) {
    EXPECT_GE(shown[i].left, shown[i - 1].right);
    EXPECT_EQ(shown[i].top, shown[0].top);
    EXPECT_EQ(shown[i].Height(), shown[0].Height());
  }
  EXPECT_GT(shown[0].Width(), 100);
#ifndef NDEBUG
  EXPECT_EQ(client->CheckInvariants(), "");
#endif
}

TEST_F(ViewCommandsTest, TheFiltersRefillTheActiveTreeAndCheckTheirButton) {
  Run();
  struct Case {
    UINT pane;
    int id;
    const char* checked;  // the buttons 25, 23, 24: "x" checked
    int tasks;            // task items listed
  };
  const Case cases[] = {
      {IDP_WORKVIEW_PANE, ID_TREE_FILTER_23, ".x.", 2}, {IDP_WORKVIEW_PANE, ID_TREE_FILTER_24, "..x", 1},
      {IDP_WORKVIEW_PANE, ID_TREE_FILTER_25, "x..", 3}, {IDP_DATEVIEW_PANE, ID_TREE_FILTER_25, "x..", 3},
      {IDP_DATEVIEW_PANE, ID_TREE_FILTER_24, "..x", 3}, {IDP_WORKVIEW_PANE, ID_TREE_FILTER_23, ".x.", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pane) + "/" + std::to_string(c.id));
    ChooseTree(c.pane);
    ClickCommand(c.id);
    std::string checked;
    for (int id : {ID_TREE_FILTER_25, ID_TREE_FILTER_23, ID_TREE_FILTER_24})
      checked += RibbonControl(id)->GetChecked() ? "x" : ".";
    EXPECT_EQ(checked, c.checked);
    CTKTreeCtrl& tree = ActiveTree();
    const int taskLevel = c.pane == IDP_DATEVIEW_PANE ? 5 : 4;
    int tasks = 0;
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextItem(item))
      tasks += GetTreeItemLevel(tree, item) == taskLevel;
    EXPECT_EQ(tasks, c.tasks);
  }
}

// The ribbon's work and task commands follow the selected item of the
// active tree, as the bars' idle update enables them, whatever was chosen
// before and however the selection got there (a click, the keys, a refill
// leaving none).
TEST_F(ViewCommandsTest, TheWorkAndTaskCommandsFollowTheActiveTreesSelection) {
  Run();
  AddWork(u"Shed", 3);
  RefillWorkTree();
  Idle();
  // Completed, Scheduled, Delete task, New, Modify, Delete work: "x" enabled.
  auto enabled = [&] {
    std::string out;
    for (int id : {ID_NEW_COMPLETED, ID_NEW_SCHEDULED, ID_TASK_DELETE, ID_WORK_NEW, ID_WORK_RENAME, ID_WORK_DELETE}) {
      CTKControl* control = RibbonControl(id);
      out += control && control->GetEnabled() ? "x" : ".";
    }
    return out;
  };
  CCaptionTree& works = Frame().WorkTree();
  ASSERT_EQ(works.GetSelectedItem(), nullptr);
  EXPECT_EQ(enabled(), "......") << "nothing selected";
  struct Case {
    const char* what;
    CTKTreeCtrl& tree;
    int level;
    const char* text;  // null: the tree's root
    const char* enabled;
  };
  CDateTree& dates = Frame().DateTree();
  const Case cases[] = {
      {"a work of the first kind", works, 3, "Garden", "xx..xx"},
      {"the root", works, 1, nullptr, "......"},
      {"a kind", works, 2, "Affairs of Life", "...x.."},
      {"a completed task", works, 4, "Dig", "..x..."},
      {"a work of the second kind", works, 3, "House", "xx..xx"},
      {"a scheduled task", works, 4, "Plant", "..x..."},
      {"a work of the third kind", works, 3, "Shed", "xx..xx"},
      {"the root after a work", works, 1, nullptr, "......"},
      {"a day of the date tree", dates, 4, "2010.5.14 Friday", "xx...."},
      {"the date tree's root", dates, 1, nullptr, "......"},
      {"a task of the date tree", dates, 5, "Garden.Plant", "..x..."},
      {"a month of the date tree", dates, 3, "2010.5", "......"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChooseTree(&c.tree == &dates ? IDP_DATEVIEW_PANE : IDP_WORKVIEW_PANE);
    HTREEITEM item = c.text ? Find(c.tree, c.level, c.text) : c.tree.GetRootItem();
    ASSERT_NE(item, nullptr);
    ClickItem(c.tree, item);
    EXPECT_EQ(c.tree.GetSelectedItem(), item);
    EXPECT_EQ(enabled(), c.enabled);
  }

  // By the keys, in either tree: from the item clicked to the one a key
  // moves to (null text: the root).
  struct KeyCase {
    const char* what;
    CTKTreeCtrl& tree;
    int level;
    const char* text;
    UINT key;
    int toLevel;
    const char* toText;
    const char* enabled;
  };
  const KeyCase keys[] = {
      {"the work tree's root", works, 3, "Garden", VK_HOME, 1, nullptr, "......"},
      {"a day of the date tree", dates, 3, "2010.5", VK_DOWN, 4, "2010.5.14 Friday", "xx...."},
      {"the date tree's root", dates, 4, "2010.5.15 Saturday", VK_HOME, 1, nullptr, "......"},
  };
  for (const KeyCase& c : keys) {
    SCOPED_TRACE(std::string(c.what) + " reached by the keys");
    ChooseTree(&c.tree == &dates ? IDP_DATEVIEW_PANE : IDP_WORKVIEW_PANE);
    ClickItem(c.tree, Find(c.tree, c.level, c.text));
    ASSERT_NE(enabled(), c.enabled) << "the click's commands differ";
    pv::test::KeyPress(c.key);
    Idle();
    EXPECT_EQ(c.tree.GetSelectedItem(), c.toText ? Find(c.tree, c.toLevel, c.toText) : c.tree.GetRootItem());
    EXPECT_EQ(enabled(), c.enabled);
  }
  // A refill by the filter leaves nothing selected, and nothing enabled.
  ChooseTree(IDP_WORKVIEW_PANE);
  ClickItem(works, Find(works, 3, "House"));
  ASSERT_EQ(enabled(), "xx..xx");
  ClickCommand(ID_TREE_FILTER_25);
  EXPECT_EQ(works.GetSelectedItem(), nullptr);
  EXPECT_EQ(enabled(), "......") << "nothing selected after the refill";
}

// The ribbon's enquiry: a range chosen from the field's list and a keyword
// typed; Search, or Enter in the keyword, opens a result window only when
// both fields hold a value.
class EnquiryFieldsTest : public ViewCommandsTest {
 protected:
  void ChooseRange(const char* range) {
    auto* combo = dynamic_cast<CTKControlComboBox*>(RibbonControl(IDC_ENQUIRY_RANGE));
    ASSERT_NE(combo, nullptr);
    const CRect rc = combo->GetRect();
    ClickAt(Ribbon()->GetSafeHwnd(), CPoint(rc.right - 4, rc.CenterPoint().y));
    auto* dropDown = dynamic_cast<CTKControlComboBoxGalleryPopupBar*>(combo->GetCommandBar());
    ASSERT_NE(dropDown, nullptr);
    CTKControlGallery* gallery = dropDown->GetGallery();
    ASSERT_NE(gallery, nullptr);
    for (int i = 0; i < gallery->GetItemCount(); ++i)
      if (Narrow(gallery->GetItemText(i)) == range) {
        gallery->EnsureVisible(i);
        pv::test::PumpUntilIdle();
        ClickAt(dropDown->GetSafeHwnd(), gallery->GetItemDrawRect(i).CenterPoint());
        return;
      }
    FAIL() << "no range " << range;
  }
  // Clicks into the keyword field, erases `erase` characters, types the
  // text and, with `enter`, presses Enter.
  void TypeKeyword(int erase, std::u16string_view text, bool enter) {
    CTKControl* edit = RibbonControl(IDC_ENQUIRY_KEYWORD);
    ASSERT_NE(edit, nullptr);
    const CRect rc = edit->GetRect();
    // A while after the last click there: no double click.
    pv::test::AdvanceAndPump(1000);
    ClickAt(Ribbon()->GetSafeHwnd(), CPoint(rc.right - 10, rc.CenterPoint().y));
    pv::test::KeyPress(VK_END);
    for (int i = 0; i < erase; ++i) pv::test::KeyPress(VK_BACK);
    pv::test::TypeText(text);
    if (enter) pv::test::KeyPress(VK_RETURN);
    Idle();
  }
  int EnquiryWindows() { return Documents(u"Enquiry"); }
  // The task ids the active result window lists.
  CSearchView* ActiveResults() {
    CMDIChildWnd* child = Frame().MDIGetActive();
    return child ? dynamic_cast<CSearchView*>(child->GetActiveView()) : nullptr;
  }
};

TEST_F(EnquiryFieldsTest, SearchOpensAResultWindowOnlyWhenBothFieldsHoldAValue) {
  Run();
  // Nothing in either field: the hints show, nothing opens.
  ClickCommand(ID_OPEN_ENQUIRY);
  EXPECT_EQ(EnquiryWindows(), 0);
  // A keyword alone.
  TypeKeyword(0, u"Dig", false);
  ClickCommand(ID_OPEN_ENQUIRY);
  EXPECT_EQ(EnquiryWindows(), 0);
  EXPECT_EQ(Narrow(Frame().EnquiryKeyword()), "Dig");
  // With a range chosen from the list, Search opens one.
  ChooseRange("tasktitle");
  EXPECT_EQ(Narrow(Frame().EnquiryRange()), "tasktitle");
  ClickCommand(ID_OPEN_ENQUIRY);
  ASSERT_EQ(EnquiryWindows(), 1);
  ASSERT_NE(ActiveResults(), nullptr);
  EXPECT_EQ(ActiveResults()->m_wndResults.GetRecords()->GetCount(), 1);
  // Enter in the keyword field searches as well.
  TypeKeyword(3, u"Paint", true);
  EXPECT_EQ(Narrow(Frame().EnquiryKeyword()), "Paint");
  ASSERT_EQ(EnquiryWindows(), 2);
  // The hint's own words typed as the keyword are no keyword.
  TypeKeyword(5, u"Enter enquiry keyword", true);
  EXPECT_EQ(Narrow(Frame().EnquiryKeyword()), "Enter enquiry keyword");
  ClickCommand(ID_OPEN_ENQUIRY);
  EXPECT_EQ(EnquiryWindows(), 2);
  EXPECT_TRUE(boxes_.Shown().empty());
}

// The range field starts on its list's first entry, "Enter enquiry range",
// chosen and shown as its text; a search with it and a keyword looks for
// nothing, as with no range.
TEST_F(EnquiryFieldsTest, TheRangeFieldStartsOnItsFirstEntryWhichIsNoRange) {
  Run();
  auto* combo = dynamic_cast<CTKControlComboBox*>(RibbonControl(IDC_ENQUIRY_RANGE));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(Narrow(combo->GetEditText()), "Enter enquiry range");
  TypeKeyword(0, u"Dig", true);
  EXPECT_EQ(Narrow(Frame().EnquiryRange()), "Enter enquiry range");
  EXPECT_EQ(EnquiryWindows(), 0);
}

// The current work and the work tree's selection agree after a task is
// opened from the enquiry (also right after the start) and from the count
// form; with a kind selected there is no current work, and a new task asks
// for its work instead of taking the last one.
TEST_F(EnquiryFieldsTest, TheCurrentWorkIsTheWorkTheTreeSelects) {
  Run();
  ASSERT_TRUE(Store().ExecuteSql(u"insert into financial (fiid,Item,income,expenditure,remarks,taid) values "
                                 u"(1,'paint pots',0,12,'',?)",
                                 {_variant_t(static_cast<long>(paint_))}));
  CCaptionTree& works = Frame().WorkTree();
  // From an enquiry's result, before anything was clicked.
  ChooseRange("tasktitle");
  TypeKeyword(0, u"Paint", true);
  CSearchView* results = ActiveResults();
  ASSERT_NE(results, nullptr);
  ASSERT_EQ(results->m_wndResults.GetBodyRows()->GetCount(), 1);
  DoubleClickRow(results->m_wndResults, 0, 3);
  EXPECT_EQ(ActiveTask(), paint_);
  EXPECT_EQ(Heading(), "House");
  EXPECT_EQ(Frame().CurrentWorkId(), house_);
  EXPECT_EQ(works.GetSelectedItem(), Find(works, 4, "Paint"));

  // Another work pointed at, then a task of the first opened from a count row.
  ClickItem(works, Find(works, 4, "Dig"));
  EXPECT_EQ(SelectedWork(), "Garden");
  ClickCommand(ID_OPEN_COUNT);
  CMDIChildWnd* child = Frame().MDIGetActive();
  auto* count = child ? dynamic_cast<CFinancialView*>(child->GetActiveView()) : nullptr;
  ASSERT_NE(count, nullptr);
  count->m_start = count->m_end = COleDateTime(2010, 5, 14, 0, 0, 0);
  count->UpdateData(FALSE);
  count->OnSearch();
  ASSERT_EQ(count->m_wndItems.GetBodyRows()->GetCount(), 1);
  DoubleClickRow(count->m_wndItems, 0, 0);
  EXPECT_EQ(ActiveTask(), paint_);
  EXPECT_EQ(SelectedWork(), "House");
  EXPECT_EQ(Narrow(Frame().CurrentWorkText()), "House");
  // The tree shows the task: a new task waits for its work to be clicked,
  // and then goes under it.
  EXPECT_FALSE(RibbonControl(ID_NEW_COMPLETED)->GetEnabled()) << "a task selected";
  ClickItem(works, works.GetParentItem(works.GetSelectedItem()));
  EXPECT_EQ(SelectedWork(), "House");
  ClickCommand(ID_NEW_COMPLETED);
  EXPECT_EQ(ActiveTask(), 0);
  EXPECT_EQ(Heading(), SelectedWork());

  // A kind selected: no work is current; Completed is greyed and a click
  // on it asks nothing and opens nothing.
  const int forms = Documents(u"Completed");
  pv::test::AdvanceAndPump(1000);
  ClickItem(works, works.GetChildItem(works.GetRootItem()));
  EXPECT_EQ(SelectedWork(), "");
  EXPECT_EQ(Frame().CurrentWorkId(), 0);
  EXPECT_FALSE(RibbonControl(ID_NEW_COMPLETED)->GetEnabled());
  ClickCommand(ID_NEW_COMPLETED);
  EXPECT_EQ(Documents(u"Completed"), forms);
  EXPECT_TRUE(boxes_.Shown().empty());
}

// Task > Delete with a task chosen in the tree is enabled only while the
// window in front is a task's form, the one that deletes its task; with no
// window, or an enquiry or count window in front, it is greyed.
TEST_F(EnquiryFieldsTest, TaskDeleteIsEnabledOnlyWhereAFormDeletesItsTask) {
  Run();
  CCaptionTree& works = Frame().WorkTree();
  ChooseRange("tasktitle");
  struct Case {
    const char* window;
    std::function<void()> open;
    bool enabled;
  };
  const Case cases[] = {
      {"a completed task", [&] { ClickItem(works, Find(works, 4, "Dig")); }, true},
      {"none", [&] { ClickCommand(ID_WINDOW_CLOSE_ALL); }, false},
      {"an enquiry", [&] { TypeKeyword(20, u"Dig", true); }, false},
      {"a scheduled task", [&] { ClickItem(works, Find(works, 4, "Plant")); }, true},
      {"a count", [&] { ClickCommand(ID_OPEN_COUNT); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    c.open();
    Idle();
    // The tree still has a task chosen: its flag alone would enable Delete.
    ASSERT_EQ(GetTreeItemLevel(works, works.GetSelectedItem()), 4);
    CMDIChildWnd* child = Frame().MDIGetActive();
    const char* kind = !child                                                      ? "none"
                       : dynamic_cast<CSearchView*>(child->GetActiveView())        ? "an enquiry"
                       : dynamic_cast<CFinancialView*>(child->GetActiveView())     ? "a count"
                       : dynamic_cast<CPlanThingsView*>(child->GetActiveView())    ? "a scheduled task"
                       : dynamic_cast<CPravenorView*>(child->GetActiveView())      ? "a completed task"
                                                                                   : "another";
    ASSERT_STREQ(kind, c.window);
    EXPECT_EQ(RibbonControl(ID_TASK_DELETE)->GetEnabled() != FALSE, c.enabled);
  }
  // The greyed command does nothing when clicked, and asks nothing.
  ClickCommand(ID_TASK_DELETE);
  EXPECT_EQ(Documents(u"Count"), 1);
  EXPECT_TRUE(boxes_.Shown().empty());
  viewstest::RawDb raw(folder_.Database());
  EXPECT_EQ(raw.One("select count(*) from task"), "3");
}

// A keyword a date range cannot take is refused before a window is made:
// one message naming it, and no result window, empty or not.
TEST_F(EnquiryFieldsTest, ARefusedDateOpensNoWindow) {
  Run();
  ChooseRange("Task RemindDate,like:20120205");
  struct Case {
    const char16_t* keyword;
    int windows;
    std::size_t boxes;
  };
  int erase = 0;
  for (const Case& c : {Case{u"tomorrow", 0, 1}, Case{u"2010-02-30", 0, 1}, Case{u"20100514", 1, 0}}) {
    SCOPED_TRACE(Narrow(c.keyword));
    boxes_.Clear();
    TypeKeyword(erase, c.keyword, true);
    erase = static_cast<int>(std::u16string_view(c.keyword).size());
    EXPECT_EQ(EnquiryWindows(), c.windows);
    ASSERT_EQ(boxes_.Shown().size(), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(pv::Utf16ToUtf8(boxes_.Last().caption), "Prompt");
      EXPECT_NE(boxes_.Last().text.find(c.keyword), std::u16string::npos);
    }
  }
  // The day's tasks at midnight are listed.
  ASSERT_NE(ActiveResults(), nullptr);
  EXPECT_EQ(ActiveResults()->m_wndResults.GetRecords()->GetCount(), 2);
}

// Financial > Add on a completed task's window opens the new row's Item
// cell: what is typed straight after the click is the item, stored at Enter.
TEST_F(ViewCommandsTest, FinancialAddOpensTheNewRowsItemForTyping) {
  Run();
  Frame().ShowWindow(SW_MAXIMIZE);
  Idle();
  ClickItem(Frame().WorkTree(), Find(Frame().WorkTree(), 4, "Dig"));
  ASSERT_EQ(ActiveTask(), dig_);
  Frame().MDIMaximize(Frame().MDIGetActive());
  Idle();
  for (const char16_t* item : {u"Pens", u"Ink"}) {
    SCOPED_TRACE(Narrow(item));
    pv::test::AdvanceAndPump(1000);
    ClickCommand(ID_INCOME_ADD);
    pv::test::TypeText(item);
    pv::test::KeyPress(VK_RETURN);
    Idle();
  }
  viewstest::RawDb raw(folder_.Database());
  EXPECT_EQ(raw.One("select group_concat(Item,'|') from (select Item from financial where taid=" +
                    std::to_string(dig_) + " order by fiid)"),
            "Pens|Ink");
  EXPECT_TRUE(boxes_.Shown().empty());
}

// The Help menu's items on the tab row.
class HelpMenuTest : public ViewCommandsTest {
 protected:
  void ChooseHelp(int id) {
    CTKControl* help = RibbonControl(ID_HELP_POPUP);
    ASSERT_NE(help, nullptr);
    ClickAt(Ribbon()->GetSafeHwnd(), help->GetRect().CenterPoint());
    ASSERT_TRUE(help->GetPopuped());
    CTKCommandBar* menu = help->GetCommandBar();
    CTKControl* item = menu->GetControls()->FindControl(id);
    ASSERT_NE(item, nullptr);
    ClickAt(menu->GetSafeHwnd(), item->GetRect().CenterPoint());
  }
};

TEST_F(HelpMenuTest, AboutSaysTheVersion) {
  Run();
  ChooseHelp(ID_HELP_ABOUT);
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(pv::Utf16ToUtf8(boxes_.Last().caption), "About");
  EXPECT_EQ(pv::Utf16ToUtf8(boxes_.Last().text).rfind("Pravenor Version2.1.0", 0), 0u);
  EXPECT_EQ(boxes_.Last().type & 0xF, static_cast<UINT>(MB_OK));
}

// Help > Manual opens the manual the build installs beside the program (in
// process, the test program's folder); without it the command says which
// file it could not open.
TEST_F(HelpMenuTest, TheManualBesideTheProgramOpensAndAMissingOneIsSaid) {
  Run();
  const std::u16string manual = pv::JoinPath(pv::InstalledFolder(), u"Manual.txt");
  const std::filesystem::path file(pv::Utf16ToUtf8(manual));
  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  ASSERT_TRUE(std::filesystem::exists(file)) << "the build puts the manual beside the program";
  EXPECT_EQ(read(file), read(PRAVENOR_MANUAL_SOURCE));
  EXPECT_EQ(read(file).rfind("Pravenor - user's manual", 0), 0u);
  // Set aside for the missing case, put back whatever happens.
  const std::filesystem::path aside = file.string() + ".aside";
  struct PutBack {
    std::filesystem::path from, to;
    ~PutBack() {
      std::error_code ec;
      if (std::filesystem::exists(from)) std::filesystem::rename(from, to, ec);
    }
  } putBack{aside, file};
  struct Case {
    bool present;
    std::size_t boxes;
  };
  for (const Case c : {Case{true, 0}, Case{false, 1}}) {
    SCOPED_TRACE(c.present);
    if (!c.present) std::filesystem::rename(file, aside);
    boxes_.Clear();
    pv::shell::ClearShellExecuteCalls();
    ChooseHelp(ID_HELP_MANUAL);
    const auto calls = pv::shell::ShellExecuteCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].verb, u"open");
    EXPECT_EQ(calls[0].file, manual);
    EXPECT_EQ(calls[0].show, SW_SHOW);
    EXPECT_EQ(calls[0].result > 32, c.present);
    ASSERT_EQ(boxes_.Shown().size(), c.boxes);
    if (c.boxes) {
      EXPECT_NE(boxes_.Last().text.find(manual), std::u16string::npos);
    }
  }
}

// The pane notification: the date pane shown relabels the filters, and a
// task of a work whose name holds a '.' keeps that name as the current work.
TEST_F(ViewCommandsTest, ShowingAPaneRelabelsTheFiltersAndADottedWorkNameIsKept) {
  Run();
  const int plan = AddWork(u"v1.2 plan", 1);
  const int draft = AddTask(plan, u"Draft", 2, COleDateTime(2010, 5, 16, 0, 0, 0));
  RefillDateTree();
  struct Case {
    UINT pane;
    const char* labels;
  };
  // The "All" button as wide as its label, and then as wide as "Everyday".
  const int allWidth = RibbonControl(ID_TREE_FILTER_25)->GetRect().Width();
  for (const Case& c : {Case{IDP_DATEVIEW_PANE, "Everyday|Workday|Task Day"},
                        Case{IDP_WORKVIEW_PANE, "All|Completed|Scheduled"}}) {
    ChooseTree(c.pane);
    std::string labels;
    for (int id : {ID_TREE_FILTER_25, ID_TREE_FILTER_23, ID_TREE_FILTER_24})
      labels += (labels.empty() ? "" : "|") + Narrow(RibbonControl(id)->GetCaption());
    EXPECT_EQ(labels, c.labels);
    // Each button is laid out for its new label: wide enough for it.
    if (c.pane == IDP_DATEVIEW_PANE) EXPECT_GT(RibbonControl(ID_TREE_FILTER_25)->GetRect().Width(), allWidth);
    else EXPECT_EQ(RibbonControl(ID_TREE_FILTER_25)->GetRect().Width(), allWidth);
  }
  ChooseTree(IDP_DATEVIEW_PANE);
  CDateTree& dates = Frame().DateTree();
  ClickCommand(ID_TREE_EXPAND_ALL);
  ClickItem(dates, Find(dates, 5, "v1.2 plan.Draft"));
  EXPECT_EQ(Narrow(Frame().CurrentWorkText()), "v1.2 plan");
  EXPECT_EQ(Frame().CurrentWorkId(), plan);
  EXPECT_EQ(ActiveTask(), draft);
}

// Toggles no control carries (a command from elsewhere, such as a
// customised bar): each is only shown checked, and a second run unchecks it.
TEST_F(ViewCommandsTest, TheShownOnlyTogglesCheckAndUncheck) {
  Run();
  auto checked = [&](UINT id) {
    CTestCmdUI ui;
    ui.m_nID = id;
    EXPECT_TRUE(Frame().OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr)) << id;
    return ui.m_nCheck;
  };
  const UINT ids[] = {ID_THEMES, 2807, 2808, 2809, 2810, 2811};
  for (UINT id : ids) {
    SCOPED_TRACE(id);
    EXPECT_EQ(checked(id), 0);
    Frame().SendMessage(WM_COMMAND, id);
    EXPECT_EQ(checked(id), 1);
    for (UINT other : ids) {
      if (other != id) {
        EXPECT_EQ(checked(other), 0) << other;
      }
    }
    Frame().SendMessage(WM_COMMAND, id);
    EXPECT_EQ(checked(id), 0);
  }
}

// The status-bar panes the frame serves when a bar has them: Caps Lock's
// state shown only while it is on, and the view-layout switches.
TEST_F(ViewCommandsTest, ACapsStatePaneAndViewLayoutSwitchesFollowTheirCommands) {
  Run();
  auto* bar = dynamic_cast<CTKStatusBar*>(
      CWnd::FromHandlePermanent(::GetDlgItem(Frame().GetSafeHwnd(), AFX_IDW_STATUS_BAR)));
  ASSERT_NE(bar, nullptr);
  CTKStatusBarPane* caps = bar->AddPane(ID_INDICATOR_CAPS_STATE);
  auto* layouts = static_cast<CTKStatusBarSwitchPane*>(bar->AddPane(new CTKStatusBarSwitchPane, ID_PANE_VIEW_LAYOUT));
  ASSERT_NE(caps, nullptr);
  ASSERT_NE(layouts, nullptr);
  for (UINT id = ID_VIEW_LAYOUT_FIRST; id <= ID_VIEW_LAYOUT_LAST; ++id) layouts->AddSwitch(id, 18);
  // Each press turns Caps Lock the other way: both states are seen.
  for (int press = 0; press < 2; ++press) {
    SCOPED_TRACE(press);
    Idle();
    const bool on = (::GetKeyState(VK_CAPITAL) & 1) != 0;
    EXPECT_EQ(caps->IsVisible() != FALSE, on);
    EXPECT_EQ(Narrow(caps->GetText()), on ? "On" : "Off");
    pv::test::KeyPress(VK_CAPITAL);
  }
  Idle();
  for (UINT id : {7702u, 7700u}) {
    Frame().SendMessage(WM_COMMAND, id);
    for (int i = 0; i < layouts->GetSwitchCount(); ++i)
      EXPECT_EQ(layouts->GetSwitch(i)->bChecked != FALSE, layouts->GetSwitch(i)->nID == id) << id;
  }
}

}  // namespace viewcommands_test
