// The work tree's commands in the running program: a new work named through
// the tree's edit control, a rename (apostrophes and all), an empty name
// refused, and a work deleted with every task it has whatever the tree's
// filter shows, while other works stay; a refused delete changes neither
// the database nor the trees; with no database open, a new work is refused
// in the words the start used. Rows are read through a second connection.
#include "app/mainframe/mainframe.h"

#include <fstream>
#include <iterator>

#include "app/mainframe/ribbonids.h"
#include "app/resource.h"
#include "app/views/captiontree.h"
#include "app/views/workstore.h"
#include "platform/window/test_input.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "views_fixture.h"

namespace {

using viewstest::Joined;
using viewstest::Narrow;
using viewstest::Outline;
using viewstest::RawDb;

class WorkCommandsTest : public viewstest::ViewsTest {
 protected:
  WorkCommandsTest() : clock_(2026, 12, 12, 18, 5, 7) {}

  void Run() {
    StartSized(700);
    if (HasFatalFailure()) return;
    Idle();
  }
  CCaptionTree& Tree() { return Frame().WorkTree(); }
  // The item of the work tree whose data is `data` at `level`.
  HTREEITEM Find(int level, LPARAM data) {
    for (HTREEITEM item = Tree().GetRootItem(); item; item = Tree().GetNextItem(item))
      if (GetTreeItemLevel(Tree(), item) == level && static_cast<LPARAM>(Tree().GetItemData(item)) == data) return item;
    return nullptr;
  }
  void ClickItem(HTREEITEM item) { ClickItemIn(Tree(), item); }
  void ClickItemIn(CTreeCtrl& tree, HTREEITEM item) {
    ASSERT_NE(item, nullptr);
    tree.EnsureVisible(item);
    pv::test::PumpUntilIdle();
    CRect r;
    ASSERT_TRUE(tree.GetItemRect(item, &r, TRUE));
    pv::test::ClickClient(tree.m_hWnd, r.left + 2, r.top + r.Height() / 2);
    Idle();
  }
  // A click on the ribbon's button of the command (enabled by its update
  // handler at idle, else the click does nothing).
  void ClickCommand(int id) {
    CTKControl* control = Frame().GetRibbonBar()->GetControls()->FindControl(id);
    ASSERT_NE(control, nullptr) << id;
    ASSERT_TRUE(control->IsVisible()) << id;
    CRect rc = control->GetRect();
    HWND bar = control->GetParent()->GetSafeHwnd();
    pv::test::ClickClient(bar, rc.CenterPoint().x, rc.CenterPoint().y);
    pv::test::PumpUntilIdle();
  }
  bool Enabled(int id) { return Frame().GetRibbonBar()->GetControls()->FindControl(id)->GetEnabled() != FALSE; }
  // Types into the tree's label editor and ends it with the key.
  void TypeLabel(std::u16string_view text, UINT endKey = VK_RETURN) {
    ASSERT_NE(Tree().GetEditControl(), nullptr) << "no label editing";
    pv::test::TypeText(text);
    pv::test::KeyPress(endKey);
    Idle();
  }
  std::string Count(const std::string& sql) { return RawDb(folder_.Database()).One(sql); }
  // Rows of the task and its dependent tables for the tasks of work `tid`
  // (by the tasks' ids given).
  int RowsOfTasks(const std::string& taids) {
    int total = 0;
    for (const char* table : {"task", "files", "details", "remind", "statistics", "financial"})
      total += std::stoi(Count(std::string("select count(*) from ") + table + " where taid in (" + taids + ")"));
    return total;
  }
  void AddRowsOf(int taid) {
    const std::string t = std::to_string(taid);
    RawExec("insert into files (filename,extendionname,taid) values ('f" + t + "','txt'," + t + ")");
    RawExec("insert into details (no1,taid,detail) values (1," + t + ",'d')");
    RawExec("insert into remind (content,taid) values ('r'," + t + ")");
    RawExec("insert into statistics (taid,name1) values (" + t + ",'s')");
    RawExec("insert into financial (fiid,Item,income,taid) values (1,'i',2.5," + t + ")");
  }
  // Both trees as the user sees them.
  std::string Trees() { return Joined(Outline(Tree())) + "--\n" + Joined(Outline(Frame().DateTree())); }

  pv::FakeClockScope clock_;
};

TEST_F(WorkCommandsTest, ANewWorkIsStoredAndNamedThroughTheTreesEditor) {
  Run();
  ClickItem(Find(2, 2));
  ASSERT_TRUE(Enabled(ID_WORK_NEW));
  EXPECT_FALSE(Enabled(ID_WORK_RENAME));
  ClickCommand(ID_WORK_NEW);
  // Stored under its placeholder before the user types a name.
  const std::string tid = Count("select max(tid) from things");
  ASSERT_NE(tid, "NULL");
  EXPECT_EQ(Count("select workname||'/'||worktype from things where tid=" + tid), "Enter work name/2");
  const HTREEITEM work = Find(3, std::stoi(tid));
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(Narrow(Tree().GetItemText(work)), "Enter work name");
  EXPECT_EQ(Tree().GetSelectedItem(), work);

  TypeLabel(u"Roof repairs");
  EXPECT_EQ(Narrow(Tree().GetItemText(work)), "Roof repairs");
  EXPECT_EQ(Tree().GetEditControl(), nullptr);
  EXPECT_EQ(Tree().GetStyle() & TVS_EDITLABELS, 0u) << "labels stop being editable";
  EXPECT_EQ(Count("select count(*) from things where workname='Enter work name'"), "0");
  EXPECT_EQ(Count("select count(*) from things"), "1");
  // Read back by a fresh fill, the stored name is the typed one.
  RefillWorkTree();
  EXPECT_NE(Joined(Outline(Tree())).find("    Roof repairs=" + tid), std::string::npos) << Joined(Outline(Tree()));
  EXPECT_TRUE(boxes_.Shown().empty());
}

// A text file where the database belongs: the start says it is no
// database, and Work > New, given twice, says so again each time in the
// start's words, storing nothing and adding nothing to the tree.
TEST_F(WorkCommandsTest, ANewWorkWithoutADatabaseSaysWhyAsTheStartDid) {
  const std::string text = "this is not a database file, only some text that is long enough";
  std::ofstream(folder_.Database()) << text;
  Run();
  ASSERT_EQ(boxes_.Shown().size(), 1u) << "the start told once";
  const pv::MessageBoxRequest start = boxes_.Last();
  EXPECT_NE(pv::Utf16ToUtf8(start.text).find("is not a database"), std::string::npos) << pv::Utf16ToUtf8(start.text);
  ClickItem(Find(2, 2));
  ASSERT_TRUE(Enabled(ID_WORK_NEW));
  const std::string tree = Joined(Outline(Tree()));
  for (size_t given = 1; given <= 2; ++given) {
    SCOPED_TRACE(given);
    ClickCommand(ID_WORK_NEW);
    ASSERT_EQ(boxes_.Shown().size(), 1u + given) << "Work > New said nothing";
    EXPECT_EQ(boxes_.Last().text, start.text);
    EXPECT_EQ(boxes_.Last().caption, start.caption);
    EXPECT_EQ(Tree().GetEditControl(), nullptr);
    EXPECT_EQ(Joined(Outline(Tree())), tree);
  }
  std::ifstream in(folder_.Database());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text) << "the file was changed";
}

TEST_F(WorkCommandsTest, RenameStoresTheTypedTextAndRefusesAnEmptyName) {
  Run();
  const int tid = AddWork(u"Garden", 1);
  Frame().SendMessage(WM_COMMAND, ID_TREE_FILTER_25);
  Idle();
  ClickItem(Find(3, tid));
  ASSERT_TRUE(Enabled(ID_WORK_RENAME));
  ClickCommand(ID_WORK_RENAME);
  ASSERT_NE(Tree().GetEditControl(), nullptr);

  // Blanks only: refused, and the editor opens again on the same work.
  TypeLabel(u"   ");
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Last().text, u"work name cannot be null,please change name");
  EXPECT_EQ(boxes_.Last().caption, u"Prompt");
  EXPECT_NE(Tree().GetEditControl(), nullptr) << "renaming restarts";
  EXPECT_EQ(Narrow(Tree().GetItemText(Find(3, tid))), "Garden");

  TypeLabel(u"O'Brien's plan");
  EXPECT_EQ(Narrow(Tree().GetItemText(Find(3, tid))), "O'Brien's plan");
  EXPECT_EQ(Narrow(Frame().CurrentWorkText()), "O'Brien's plan");
  EXPECT_EQ(Frame().CurrentWorkId(), tid);
  EXPECT_EQ(Count("select count(*) from things"), "1");
  RefillWorkTree();
  EXPECT_NE(Joined(Outline(Tree())).find("    O'Brien's plan=" + std::to_string(tid)), std::string::npos)
      << Joined(Outline(Tree()));

  // Escape leaves the stored name.
  ClickItem(Find(3, tid));
  ClickCommand(ID_WORK_RENAME);
  TypeLabel(u"Never mind", VK_ESCAPE);
  EXPECT_EQ(Narrow(Tree().GetItemText(Find(3, tid))), "O'Brien's plan");
  RefillWorkTree();
  EXPECT_NE(Joined(Outline(Tree())).find("O'Brien's plan"), std::string::npos);
  EXPECT_EQ(boxes_.Shown().size(), 1u);
}

TEST_F(WorkCommandsTest, DeleteRemovesEveryTaskOfTheWorkUnderEachFilterAndKeepsOtherWorks) {
  Run();
  for (UINT filter : {ID_TREE_FILTER_25, ID_TREE_FILTER_23, ID_TREE_FILTER_24}) {
    SCOPED_TRACE(filter);
    const int work = AddWork(u"Garden", 1);
    const int done = AddTask(work, u"Dig", 1);
    const int planned = AddTask(work, u"Plant", 2);
    AddRowsOf(done);
    AddRowsOf(planned);
    const int other = AddWork(u"House", 1);
    const int otherTask = AddTask(other, u"Paint", 1);
    AddRowsOf(otherTask);
    const int placeholder = AddPlainWork(kWorkNamePlaceholder, 1);
    const std::string taids = std::to_string(done) + "," + std::to_string(planned);
    RefillDateTree();
    Frame().SendMessage(WM_COMMAND, filter);
    Idle();
    ASSERT_NE(Joined(Outline(Frame().DateTree())).find("Garden.Dig"), std::string::npos)
        << Joined(Outline(Frame().DateTree()));
    ClickItem(Find(3, work));
    ASSERT_TRUE(Enabled(ID_WORK_DELETE));

    // No: nothing goes.
    boxes_.Answer(IDNO);
    ClickCommand(ID_WORK_DELETE);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Last().text, u"Confirm delete all task of this work?");
    EXPECT_EQ(boxes_.Last().Buttons(), static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(RowsOfTasks(taids), 12);
    EXPECT_NE(Find(3, work), nullptr);

    boxes_.Answer(IDYES);
    ClickCommand(ID_WORK_DELETE);
    EXPECT_EQ(boxes_.Shown().size(), 2u);
    EXPECT_EQ(RowsOfTasks(taids), 0);
    EXPECT_EQ(Count("select count(*) from things where tid=" + std::to_string(work)), "0");
    EXPECT_EQ(Count("select count(*) from things where tid in (" + std::to_string(other) + "," +
                    std::to_string(placeholder) + ")"),
              "2");
    EXPECT_EQ(RowsOfTasks(std::to_string(otherTask)), 6);
    EXPECT_EQ(Find(3, work), nullptr);
    EXPECT_NE(Find(3, other), nullptr);
    EXPECT_EQ(Trees().find("Dig"), std::string::npos) << Trees();
    EXPECT_EQ(Trees().find("Plant"), std::string::npos) << Trees();
    EXPECT_EQ(GetTreeItemLevel(Tree(), Tree().GetSelectedItem()), 2) << "the kind is selected";
    EXPECT_TRUE(Enabled(ID_WORK_NEW) || Frame().WorkTreeFlags()[CMainFrame::kNewWork] == 1);
    boxes_.Clear();
  }
}

TEST_F(WorkCommandsTest, ARefusedDeleteChangesNeitherTheDatabaseNorTheTrees) {
  Run();
  const int work = AddWork(u"Garden", 1);
  const int done = AddTask(work, u"Dig", 1);
  const int planned = AddTask(work, u"Plant", 2);
  AddRowsOf(done);
  AddRowsOf(planned);
  RawExec("create trigger refuse_remind before delete on remind begin select raise(abort,'refused'); end");
  Frame().SendMessage(WM_COMMAND, ID_TREE_FILTER_25);
  RefillDateTree();
  Idle();
  ClickItem(Find(3, work));
  const std::string trees = Trees();
  const std::string taids = std::to_string(done) + "," + std::to_string(planned);

  boxes_.Answer(IDYES);
  ClickCommand(ID_WORK_DELETE);
  ASSERT_EQ(boxes_.Shown().size(), 2u) << "the question, then the database's refusal";
  EXPECT_EQ(boxes_.Last().caption, u"Prompt");
  EXPECT_EQ(RowsOfTasks(taids), 12);
  EXPECT_EQ(Count("select count(*) from things where tid=" + std::to_string(work)), "1");
  EXPECT_EQ(Trees(), trees);
  EXPECT_EQ(Tree().GetSelectedItem(), Find(3, work));
}

// Each tree keeps its own selection's commands: a kind chosen in the work
// tree and a day in the date tree, the ribbon's work and task commands are
// those of whichever tree's tab is in front, back and forth.
TEST_F(WorkCommandsTest, TheCommandsFollowTheSelectionOfTheTreeInFront) {
  Run();
  const int work = AddWork(u"Garden", 1);
  AddTask(work, u"Dig", 1);
  Frame().SendMessage(WM_COMMAND, ID_TREE_FILTER_25);
  RefillDateTree();
  Idle();

  ClickTab(IDP_WORKVIEW_PANE);
  const HTREEITEM kind = Find(2, 2);
  ClickItemIn(Tree(), kind);
  ClickTab(IDP_DATEVIEW_PANE);
  Idle();
  CDateTree& dates = Frame().DateTree();
  const HTREEITEM day = dates.GetChildItem(dates.GetChildItem(dates.GetChildItem(dates.GetRootItem())));
  ASSERT_EQ(GetTreeItemLevel(dates, day), 4);
  ClickItemIn(dates, day);

  static constexpr UINT kCommands[] = {ID_WORK_NEW,      ID_WORK_RENAME,   ID_WORK_DELETE,
                                       ID_NEW_COMPLETED, ID_NEW_SCHEDULED, ID_TASK_DELETE};
  struct Case {
    UINT pane;
    CFrameState::Tree tree;
    bool enabled[6];  // in the order of kCommands
  };
  const Case cases[] = {
      {IDP_DATEVIEW_PANE, CFrameState::Tree::kDate, {false, false, false, true, true, false}},
      {IDP_WORKVIEW_PANE, CFrameState::Tree::kWork, {true, false, false, false, false, false}},
      {IDP_DATEVIEW_PANE, CFrameState::Tree::kDate, {false, false, false, true, true, false}},
      {IDP_WORKVIEW_PANE, CFrameState::Tree::kWork, {true, false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pane);
    ClickTab(c.pane);
    Idle();
    ASSERT_EQ(Frame().ActiveTree(), c.tree);
    for (size_t i = 0; i < std::size(kCommands); ++i) EXPECT_EQ(Enabled(kCommands[i]), c.enabled[i]) << kCommands[i];
    // Each tree still stands where it was put.
    EXPECT_EQ(Frame().WorkTreeItem(), kind);
    EXPECT_EQ(Frame().DateTreeItem(), day);
    EXPECT_EQ(Tree().GetSelectedItem(), kind);
    EXPECT_EQ(dates.GetSelectedItem(), day);
  }
  EXPECT_TRUE(boxes_.Shown().empty());
}

}  // namespace
