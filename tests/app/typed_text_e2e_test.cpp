// A new user's first tasks in the running program, by mouse and keyboard:
// a new task is for the work chosen in the work tree (from the date tree
// the work is asked for, in a dialog whose caption says so), what is
// typed into either task form reaches the database when the user leaves a
// field, changes the date, closes the form or exits (a grid cell being
// typed in too, when the form saves), and the first task of a new day
// shows in the date tree at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/mainframe/mainframe.h"
#include "app/pravenorapp.h"
#include "app/data/des.h"
#include "app/views/captiontree.h"
#include "app/views/datetree.h"
#include "app/views/planthings.h"
#include "app/views/pravenorview.h"
#include "platform/base/clock.h"
#include "platform/base/utf.h"
#include "platform/window/msgboxwnd.h"
#include "platform/window/sessionend.h"
#include "platform/window/test_input.h"
#include "store_fixture.h"
#include "tests/app/worktree_input.h"
#include "tests/support/fixture_reset.h"
#include "tests/support/lock_wait.h"
#include "toolkit/report/reportinplaceedit.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrecorditem.h"
#include "toolkit/report/reportrow.h"
#include "toolkit/report/reportrows.h"
#include "toolkit/tabmanager/tabclientwnd.h"

using storetest::Narrow;
using storetest::ProgramFolder;
using storetest::RawDb;

namespace {

using Table = std::vector<std::vector<std::string>>;

// One run of the program: started in process, closed at the end of scope.
class ProgramRun {
 public:
  ProgramRun() {
    AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
    ok_ = app_.InitApplication() && app_.InitInstance();
    pv::test::PumpUntilIdle();
  }
  ~ProgramRun() {
    if (app_.m_pMainWnd && app_.m_pMainWnd->m_hWnd) app_.m_pMainWnd->DestroyWindow();
    // The quit the main window's end posts goes, as the message loop takes it.
    pv::test::PumpUntilIdle();
    pv::test::TakeQuit();
    AfxDeleteTempMaps();
  }
  bool ok() const { return ok_; }
  // The desktop session ends (as SIGTERM ends it): the program's own loop
  // runs to its exit.
  void EndSession() {
    pv::BeginSessionEnd();
    app_.Run();
    pv::test::ForgetSessionEnd();
  }
  CMainFrame& Frame() { return *static_cast<CMainFrame*>(app_.m_pMainWnd); }
  bool Running() const { return app_.m_pMainWnd && app_.m_pMainWnd->m_hWnd; }
  void Command(UINT id) {
    Frame().SendMessage(WM_COMMAND, id, 0);
    pv::test::PumpUntilIdle();
  }
  CPravenorView* Form() {
    CMDIChildWnd* child = Frame().MDIGetActive();
    return child ? dynamic_cast<CPravenorView*>(child->GetActiveView()) : nullptr;
  }
  // A click in the middle of the part of the field the form shows (a
  // form wider than its window shows only its left part).
  void ClickField(CWnd& form, int id) {
    CWnd* field = form.GetDlgItem(id);
    ASSERT_NE(field, nullptr);
    CRect shown, visible;
    field->GetWindowRect(&shown);
    form.GetClientRect(&visible);
    form.ClientToScreen(&visible);
    ASSERT_TRUE(shown.IntersectRect(shown, visible));
    field->ScreenToClient(&shown);
    pv::test::ClickClient(field->m_hWnd, shown.CenterPoint().x, shown.CenterPoint().y);
    pv::test::PumpUntilIdle();
  }
  // A key pressed and taken as the program's loop takes it, pre-translation
  // included (Tab moves between a form's fields there).
  void Key(UINT vk, UINT modifier = 0) {
    if (modifier) pv::test::KeyDown(modifier);
    pv::test::KeyPress(vk);
    if (modifier) pv::test::KeyUp(modifier);
    MSG peek{};
    for (int guard = 0; guard < 10000 && ::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE); ++guard)
      if (!app_.PumpMessage()) break;
    pv::test::PumpUntilIdle();
  }
  void Type(std::u16string_view text) {
    pv::test::TypeText(text);
    pv::test::PumpUntilIdle();
  }
  // The form of the active MDI child, of either task form.
  CFormView* FormView() {
    CMDIChildWnd* child = Frame().MDIGetActive();
    return child ? dynamic_cast<CFormView*>(child->GetActiveView()) : nullptr;
  }
  // The loop runs dry and the program idles: the ribbon follows the tree.
  void Idle() {
    for (int round = 0; round < 2; ++round) {
      AfxIdleOnce();
      pv::test::PumpUntilIdle();
    }
  }
  // A new task command for a new work of the name, made in the work tree
  // and clicked there, as the user does.
  void NewTaskOfNewWork(std::u16string_view work, UINT command) {
    worktreetest::NewWorkInTree(Frame(), work, [this] { Idle(); });
    Command(command);
  }
  void NewCompletedTaskOfNewWork(std::u16string_view work) { NewTaskOfNewWork(work, ID_NEW_COMPLETED); }
  // Completed for the current work, the title typed into its form, then
  // the user turns to the date view; the form, or null.
  CPravenorView* TitledCompletedTaskThenDateView(std::u16string_view title) {
    Command(ID_NEW_COMPLETED);
    CPravenorView* form = Form();
    if (!form) return nullptr;
    ClickField(*form, IDC_TASK_TITLE);
    Type(title);
    Frame().ActivateTreePane(IDP_DATEVIEW_PANE);
    pv::test::PumpUntilIdle();
    return form;
  }

 private:
  CPravenorApp app_;
  bool ok_ = false;
};

class FirstTasks : public ::testing::Test {
 protected:
  FirstTasks() : config_(folder_.Path()) {}
  ProgramFolder folder_;
  pvtest::SettingsFolder config_;
  pv::MessageBoxRecorder boxes_;
  pv::FakeClockScope clock_{2026, 12, 10, 10, 0, 0};
};

// The captions of the top-level dialogs the user sees come up, read as
// each is activated.
std::vector<std::string>& ActivatedDialogCaptions() {
  static auto* captions = new std::vector<std::string>();
  return *captions;
}
LRESULT CALLBACK NoteActivatedDialog(int code, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = reinterpret_cast<HWND>(wParam);
  WCHAR name[32] = {};
  if (code == HCBT_ACTIVATE && GetClassNameW(hwnd, name, 32) && std::u16string(name) == u"#32770" &&
      !(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) {
    CString caption;
    CWnd::FromHandle(hwnd)->GetWindowText(caption);
    ActivatedDialogCaptions().push_back(Narrow(caption));
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(FirstTasks, FromTheWorkTreeANewTaskIsForTheWorkChosenThere) {
  {
    ProgramRun run;
    ASSERT_TRUE(run.ok());
    ASSERT_EQ(run.Frame().ActiveTree(), CFrameState::Tree::kWork);  // the work tree is active at start
    // Nothing chosen in the tree: Completed and Scheduled wait for a work,
    // with no question and no form (an Escape is there for a question).
    HHOOK hook = SetWindowsHookExW(WH_CBT, NoteActivatedDialog, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    ActivatedDialogCaptions().clear();
    for (UINT command : {ID_NEW_COMPLETED, ID_NEW_SCHEDULED}) {
      pv::test::KeyPress(VK_ESCAPE);
      run.Command(command);
      EXPECT_EQ(run.FormView(), nullptr) << command;
    }
    UnhookWindowsHookEx(hook);
    EXPECT_TRUE(ActivatedDialogCaptions().empty());
    run.NewCompletedTaskOfNewWork(u"Garden");
    CPravenorView* form = run.Form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Narrow(form->m_strWorkName), "Garden");
    run.ClickField(*form, IDC_TASK_TITLE);
    run.Type(u"Rake");
    // The work tree shows the task under its work.
    CCaptionTree& tree = run.Frame().WorkTree();
    HTREEITEM item = nullptr;
    for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextItem(i))
      if (Narrow(tree.GetItemText(i)).rfind("R", 0) == 0 && GetTreeItemLevel(tree, i) == 4) item = i;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Narrow(tree.GetItemText(tree.GetParentItem(item))), "Garden");
  }
  RawDb raw(folder_.Database());
  EXPECT_EQ(raw.Rows("select count(*) from task where tid is null or tid not in (select tid from things)"),
            (Table{{"0"}}));
  EXPECT_EQ(raw.One("select count(*) from task inner join things on task.tid=things.tid"), "1");
}

TEST_F(FirstTasks, TheWorkChooserSaysWhatItAsksFor) {
  ProgramRun run;
  ASSERT_TRUE(run.ok());
  // A day with a task: a completed task of a new work, titled; that day
  // clicked in the date tree: a new task there asks for its work.
  worktreetest::NewWorkInTree(run.Frame(), u"Garden", [&run] { run.Idle(); });
  CPravenorView* form = run.TitledCompletedTaskThenDateView(u"Rake");
  ASSERT_NE(form, nullptr);
  CDateTree& dates = run.Frame().DateTree();
  HTREEITEM day = nullptr;
  for (HTREEITEM i = dates.GetRootItem(); i && !day; i = dates.GetNextItem(i))
    if (GetTreeItemLevel(dates, i) == 4) day = i;
  ASSERT_NE(day, nullptr);
  worktreetest::ClickTreeItem(dates, day, [&run] { run.Idle(); });
  HHOOK hook = SetWindowsHookExW(WH_CBT, NoteActivatedDialog, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  for (UINT command : {ID_NEW_COMPLETED, ID_NEW_SCHEDULED}) {
    SCOPED_TRACE(command);
    ActivatedDialogCaptions().clear();
    // The command asks for the work; Escape answers, and nothing opens.
    pv::test::KeyPress(VK_ESCAPE);
    run.Command(command);
    EXPECT_EQ(ActivatedDialogCaptions(), (std::vector<std::string>{"Choose worktype and workname"}));
    EXPECT_EQ(run.FormView(), form);
  }
  UnhookWindowsHookEx(hook);
}

// How the user stops: nothing (the program is killed), the form's close
// box, or Exit; or the date is changed by its keys and then the program is
// killed.
enum class Ending { Killed, FormClosed, ProgramExited, DateChangedThenKilled };

// The two task forms, as the Task menu opens them.
struct TaskForm {
  const char* name;
  UINT command;
  int title, personnel, place, date;
  const char* tasktype;
};
constexpr TaskForm kTaskForms[] = {
    {"completed", ID_NEW_COMPLETED, IDC_TASK_TITLE, IDC_TASK_PERSONNEL, IDC_TASK_PLACE, IDC_TASK_DATE, "1"},
    {"scheduled", ID_NEW_SCHEDULED, IDC_PLAN_TITLE, IDC_PLAN_PERSONNEL, IDC_PLAN_PLACE, IDC_PLAN_DATE, "2"},
};

// A day as the database stores a task's day: the number of its midnight.
std::string StoredDay(int year, int month, int day) {
  return std::to_string(static_cast<long>(DATE(COleDateTime(year, month, day, 0, 0, 0))));
}
// A new task in the form, of a new work "Garden", its title typed; the
// form, or null when none opened.
CFormView* NewTaskTitled(ProgramRun& run, const TaskForm& kind, std::u16string_view title) {
  run.NewTaskOfNewWork(u"Garden", kind.command);
  CFormView* form = run.FormView();
  if (!form) return nullptr;
  run.ClickField(*form, kind.title);
  run.Type(title);
  return form;
}

// The new task of `kind` titled "Fair" open in its form, the window
// maximised: room for the whole form, its grids included. Null (a failure
// told) when the program did not start, or no form opened.
CFormView* OpenFairTaskForm(ProgramRun& run, const TaskForm& kind) {
  if (!run.ok()) {
    ADD_FAILURE() << "the program did not start";
    return nullptr;
  }
  CFormView* form = NewTaskTitled(run, kind, u"Fair");
  if (!form) return nullptr;
  run.Frame().ShowWindow(SW_MAXIMIZE);
  pv::test::PumpUntilIdle();
  return form;
}

// The day the date picker shows.
std::string PickedDay(CWnd& form, int id) {
  SYSTEMTIME st{};
  form.SendDlgItemMessage(id, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
  return StoredDay(st.wYear, st.wMonth, st.wDay);
}

// The items of the task titled `title` in the two trees: the work tree's
// label under its work, the date tree's label.
std::vector<std::string> TreeLabels(CMainFrame& frame, const std::string& title) {
  std::vector<std::string> out;
  CCaptionTree& works = frame.WorkTree();
  for (HTREEITEM i = works.GetRootItem(); i; i = works.GetNextItem(i))
    if (GetTreeItemLevel(works, i) == 4 && Narrow(works.GetItemText(i)) == title)
      out.push_back(Narrow(works.GetItemText(works.GetParentItem(i))) + "/" + title);
  CDateTree& dates = frame.DateTree();
  for (HTREEITEM i = dates.GetRootItem(); i; i = dates.GetNextItem(i))
    if (GetTreeItemLevel(dates, i) == 5 && Narrow(dates.GetItemText(i)).find(title) != std::string::npos)
      out.push_back(Narrow(dates.GetItemText(i)));
  return out;
}

TEST_F(FirstTasks, TypedTextIsStoredWhenAFieldIsLeftTheFormClosedOrTheProgramExits) {
  struct Case {
    const char* what;
    Ending ending;
    const char* place;  // the field being typed in at the end
  };
  const Case cases[] = {
      {"killed: the field being typed in may be lost", Ending::Killed, ""},
      {"form closed", Ending::FormClosed, "Shed"},
      {"program exited", Ending::ProgramExited, "Shed"},
      {"date changed, then killed", Ending::DateChangedThenKilled, "Shed"},
  };
  for (const TaskForm& kind : kTaskForms)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + ", " + c.what);
      ProgramFolder folder;
      pvtest::SettingsFolder config(folder.Path());
      const std::string today = StoredDay(2026, 12, 10);
      std::string day = today;
      {
        ProgramRun run;
        ASSERT_TRUE(run.ok());
        CFormView* form = NewTaskTitled(run, kind, u"Kill test: buy rake");
        ASSERT_NE(form, nullptr);
        run.ClickField(*form, kind.personnel);
        run.Type(u"O'Brien");
        run.ClickField(*form, kind.place);
        run.Type(u"Shed");
        if (c.ending == Ending::Killed || c.ending == Ending::DateChangedThenKilled) {
          if (c.ending == Ending::DateChangedThenKilled) {
            // On to the date by the keyboard, a day field stepped up.
            run.Key(VK_TAB);
            ASSERT_EQ(::GetDlgCtrlID(::GetFocus()), kind.date);
            run.Key(VK_UP);
            day = PickedDay(*form, kind.date);
            EXPECT_NE(day, today);
          }
          // What a kill leaves: the database as it is now.
          RawDb raw(folder.Database());
          EXPECT_EQ(raw.Rows("select tasktitle,personnel,coalesce(place,''),tasktype,tasktime=" + day + " from task"),
                    (Table{{"Kill test: buy rake", "O'Brien", c.place, kind.tasktype, "1"}}));
          continue;
        }
        if (c.ending == Ending::FormClosed) {
          run.Frame().MDIGetActive()->SendMessage(WM_CLOSE);
          pv::test::PumpUntilIdle();
          EXPECT_EQ(run.FormView(), nullptr);
        } else {
          run.Command(ID_APP_EXIT);
          EXPECT_FALSE(run.Running());
        }
        RawDb raw(folder.Database());
        EXPECT_EQ(raw.Rows("select tasktitle,personnel,place,tasktype from task"),
                  (Table{{"Kill test: buy rake", "O'Brien", c.place, kind.tasktype}}));
      }
      // Never a task without its work.
      RawDb raw(folder.Database());
      EXPECT_EQ(raw.One("select count(*) from task inner join things on task.tid=things.tid"), "1");
      // Started again, the program shows the whole title in both trees.
      ProgramRun again;
      ASSERT_TRUE(again.ok());
      EXPECT_EQ(TreeLabels(again.Frame(), "Kill test: buy rake"),
                (std::vector<std::string>{"Garden/Kill test: buy rake", "Garden.Kill test: buy rake"}));
    }
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(FirstTasks, ATitleEmptiedByTheUserKeepsTheStoredOneWhenTheFieldIsLeftOrTheFormCloses) {
  for (const TaskForm& kind : kTaskForms) {
    SCOPED_TRACE(kind.name);
    ProgramFolder folder;
    pvtest::SettingsFolder config(folder.Path());
    {
      ProgramRun run;
      ASSERT_TRUE(run.ok());
      CFormView* form = NewTaskTitled(run, kind, u"Rake");
      ASSERT_NE(form, nullptr);
      run.ClickField(*form, kind.personnel);
      run.ClickField(*form, kind.title);
      for (int i = 0; i < 4; ++i) run.Key(VK_BACK);
      run.ClickField(*form, kind.personnel);
      run.Type(u"Ann");
      run.Frame().MDIGetActive()->SendMessage(WM_CLOSE);
      pv::test::PumpUntilIdle();
      EXPECT_EQ(run.FormView(), nullptr);
      // The tree keeps the label of the stored title.
      EXPECT_EQ(TreeLabels(run.Frame(), "Rake"), (std::vector<std::string>{"Garden/Rake", "Garden.Rake"}));
    }
    RawDb raw(folder.Database());
    EXPECT_EQ(raw.Rows("select tasktitle,personnel from task"), (Table{{"Rake", "Ann"}}));
  }
  // Only Save asks for a title.
  EXPECT_TRUE(boxes_.Shown().empty());
}

// A pixel drawn in the completed tasks' blue (RGB(3, 131, 251)), allowing
// for the anti-aliased edges of the letters.
bool ShowsTaskBlue(HWND tree, const CRect& r) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF c = pv::test::WindowPixel(tree, x, y);
      if (GetRValue(c) < 60 && GetGValue(c) > 100 && GetGValue(c) < 170 && GetBValue(c) > 220) return true;
    }
  return false;
}

TEST_F(FirstTasks, TheFirstTaskOfANewDayShowsInTheDateTreeAtOnce) {
  struct Case {
    const char* what;
    int year, month, day;  // an earlier task's day (year 0: none)
  };
  const Case cases[] = {
      {"the first task ever", 0, 0, 0},
      {"a new day of a month with tasks", 2026, 12, 9},
      {"a new month", 2026, 11, 30},
      {"a new year", 2025, 12, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFolder folder;
    pvtest::SettingsFolder config(folder.Path());
    {
      CDataStore store;
      ASSERT_GE(store.OpenDatabase(), 1);
      const COleDateTime start(2025, 1, 5, 9, 0, 0);
      CDES des;
      const int tid = store.InsertAndGetMaxId(
          u"insert into things (workname,worktype,starttime) values (?,1,?)", u"select max(tid) from things",
          {CDataStore::TextValue(des.TransformText(u"Garden", GetWorkNameKey(start), 0)),
           _variant_t(DATE(start), VT_DATE)});
      ASSERT_GT(tid, 0);
      if (c.year) {
        ASSERT_GT(store.InsertAndGetMaxId(u"insert into task (tasktitle,tid,tasktype,tasktime) values ('Dig',?,1,?)",
                                          u"select max(taid) from task",
                                          {_variant_t(static_cast<long>(tid)),
                                           _variant_t(DATE(COleDateTime(c.year, c.month, c.day, 0, 0, 0)), VT_DATE)}),
                  0);
      }
    }
    ProgramRun run;
    ASSERT_TRUE(run.ok());
    // The work clicked in the work tree, then Completed.
    CCaptionTree& works = run.Frame().WorkTree();
    HTREEITEM garden = nullptr;
    for (HTREEITEM i = works.GetRootItem(); i && !garden; i = works.GetNextItem(i))
      if (GetTreeItemLevel(works, i) == 3 && Narrow(works.GetItemText(i)) == "Garden") garden = i;
    worktreetest::ClickTreeItem(works, garden, [&run] { run.Idle(); });
    CPravenorView* form = run.TitledCompletedTaskThenDateView(u"Rake");
    ASSERT_NE(form, nullptr);

    CDateTree& tree = run.Frame().DateTree();
    HTREEITEM task = nullptr;
    for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextItem(i))
      if (GetTreeItemLevel(tree, i) == 5 && static_cast<LPARAM>(tree.GetItemData(i)) == form->GetTaskId()) task = i;
    ASSERT_NE(task, nullptr);
    HTREEITEM day = tree.GetParentItem(task);
    EXPECT_EQ(Narrow(tree.GetItemText(day)), "2026.12.10 Thursday");
    EXPECT_EQ(Narrow(tree.GetItemText(tree.GetParentItem(day))), "2026.12");
    // Shown: its row lies in the tree's window and is drawn in the task blue.
    CRect row, client;
    ASSERT_TRUE(tree.GetItemRect(task, &row, TRUE));
    tree.GetClientRect(&client);
    EXPECT_TRUE(CRect().IntersectRect(row, client));
    EXPECT_TRUE(ShowsTaskBlue(tree.m_hWnd, row));
  }
}

// How the user stops while a grid cell is still being typed in: the focus
// moved out of the cell (a click into a field), Ctrl+F4, the tab's close
// button, the ribbon's Save, Exit, the session's end (as SIGTERM ends it).
enum class CellEnding { FocusMoved, CtrlF4, TabClosed, RibbonSave, Exited, SessionEnded };

// A grid cell whose editor is open with text typed into it.
enum class OpenCell { NewItemIncome, IncomeOverAnAmount, ReminderText, AttachmentName, PlanAttachmentName };

// A file of the name, with its name as its text, in a folder of its own
// under the program folder; its path.
std::string SourceFile(const ProgramFolder& folder, const std::string& name) {
  const std::string path = folder.Path() + "/source/" + name;
  CreateDirectoryW(std::u16string(pv::Utf8ToUtf16(folder.Path() + "/source")).c_str(), nullptr);
  FILE* f = fopen(path.c_str(), "w");
  if (f) {
    fputs(name.c_str(), f);
    fclose(f);
  }
  return path;
}

// The file dragged from the desktop and dropped on the grid.
void DropOn(CWnd& grid, const std::string& path) {
  CRect r;
  grid.GetWindowRect(&r);
  ASSERT_TRUE(pv::test::DropFiles({pv::Utf8ToUtf16(path)}, r.left + 20, r.top + 30));
  pv::test::PumpUntilIdle();
}

// The attachment's name cell clicked and Rename chosen: its editor opens on
// the name, which is rubbed out and `name` typed in its place.
void StartRenaming(ProgramRun& run, CTKReportControl& grid, int row, std::u16string_view name) {
  CTKReportRow* r = grid.GetBodyRows()->GetAt(row);
  ASSERT_NE(r, nullptr);
  CPoint at = CRect(r->GetItemRect(r->GetRecord()->GetItem(0))).CenterPoint();
  grid.ClientToScreen(&at);
  pv::test::MouseMove(at.x, at.y);
  pv::test::Click(at.x, at.y);
  pv::test::PumpUntilIdle();
  run.Command(ID_ATTACHMENT_RENAME);
  run.Key(VK_END);
  for (int i = 0; i < 60; ++i) run.Key(VK_BACK);
  run.Type(name);
}

// The active form's tab's close button, clicked (the tab row's own when
// the tab has none).
void ClickActiveTabsClose(CMainFrame& frame) {
  auto* client = dynamic_cast<CTKTabClientWnd*>(CWnd::FromHandlePermanent(frame.m_hWndMDIClient));
  ASSERT_NE(client, nullptr);
  CTKTabManagerItem* tab = client->FindItem(frame.MDIGetActive()->GetSafeHwnd());
  ASSERT_NE(tab, nullptr);
  auto* row = static_cast<CTKTabClientWnd::CWorkspace*>(tab->GetTabManager());
  CRect button;
  for (CTKTabManagerNavigateButtons* buttons : {&tab->GetNavigateButtons(), &row->GetNavigateButtons()})
    for (INT_PTR i = 0; i < buttons->GetSize() && button.IsRectEmpty(); ++i)
      if ((*buttons)[i]->GetID() == TKNavigateButtonId::Close) button = (*buttons)[i]->GetRect();
  ASSERT_FALSE(button.IsRectEmpty()) << "no close button on the tab";
  POINT pt{button.CenterPoint().x, button.CenterPoint().y};
  ::ClientToScreen(row->GetWindow(), &pt);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::Click(pt.x, pt.y);
  pv::test::PumpUntilIdle();
}

TEST_F(FirstTasks, AGridCellBeingTypedInIsStoredByEveryCloseSaveAndEndAsByLeavingIt) {
  struct Cell {
    const char* what;
    OpenCell cell;
    const char* stored;  // the statement reading what the cell stores
    Table then;
  };
  const Cell cells[] = {
      {"a new item's income", OpenCell::NewItemIncome, "select Item,income from financial", {{"", "7.25"}}},
      {"income typed over 120.75",
       OpenCell::IncomeOverAnAmount,
       "select Item,income from financial",
       {{"Gift", "7.25"}}},
      {"a new reminder's text", OpenCell::ReminderText, "select content from remind", {{"Call Bob"}}},
      {"an attachment's new name", OpenCell::AttachmentName, "select filename from files", {{"budget"}}},
      {"a scheduled task's attachment's new name",
       OpenCell::PlanAttachmentName,
       "select filename from files",
       {{"budget"}}},
  };
  const struct {
    const char* what;
    CellEnding ending;
  } endings[] = {
      {"focus moved out", CellEnding::FocusMoved},
      {"Ctrl+F4", CellEnding::CtrlF4},
      {"tab's close button", CellEnding::TabClosed},
      {"ribbon's Save", CellEnding::RibbonSave},
      {"Exit", CellEnding::Exited},
      {"session ended", CellEnding::SessionEnded},
  };
  for (const Cell& c : cells)
    for (const auto& e : endings) {
      SCOPED_TRACE(std::string(c.what) + ", " + e.what);
      ProgramFolder folder;
      pvtest::SettingsFolder config(folder.Path());
      const bool scheduled = c.cell == OpenCell::ReminderText || c.cell == OpenCell::PlanAttachmentName;
      const TaskForm& kind = scheduled ? kTaskForms[1] : kTaskForms[0];
      {
        ProgramRun run;
        CFormView* form = OpenFairTaskForm(run, kind);
        ASSERT_NE(form, nullptr);
        CTKReportControl* grid = nullptr;
        RawDb raw(folder.Database());
        switch (c.cell) {
          case OpenCell::NewItemIncome:
            grid = &static_cast<CPravenorView*>(form)->m_incomeGrid;
            run.Command(ID_INCOME_ADD);  // its item cell opens
            run.Key(VK_TAB);
            run.Type(u"7.25");
            break;
          case OpenCell::IncomeOverAnAmount:
            grid = &static_cast<CPravenorView*>(form)->m_incomeGrid;
            run.Command(ID_INCOME_ADD);
            run.Type(u"Gift");
            run.Key(VK_TAB);
            run.Type(u"120.75");
            run.Key(VK_TAB);
            ASSERT_EQ(raw.Rows(c.stored), (Table{{"Gift", "120.75"}}));
            run.Key(VK_TAB, VK_SHIFT);  // back into the amount, its text selected
            run.Type(u"7.25");
            break;
          case OpenCell::ReminderText:
            grid = &static_cast<CPlanThingsView*>(form)->m_wndReminders;
            run.Command(ID_REMINDER_ADD);  // its text cell opens
            run.Type(u"Call Bob");
            break;
          case OpenCell::AttachmentName:
          case OpenCell::PlanAttachmentName:
            grid = c.cell == OpenCell::AttachmentName ? &static_cast<CPravenorView*>(form)->m_attachmentGrid
                                                      : &static_cast<CPlanThingsView*>(form)->m_wndAttachments;
            DropOn(*grid, SourceFile(folder, "plan.doc"));
            ASSERT_EQ(raw.Rows(c.stored), (Table{{"plan"}}));
            StartRenaming(run, *grid, 0, u"budget");
            break;
        }
        CTKReportInplaceEdit* editor = grid->GetInplaceEdit();
        ASSERT_TRUE(editor && editor->m_hWnd && ::GetFocus() == editor->m_hWnd) << "the cell is not being typed in";
        switch (e.ending) {
          case CellEnding::FocusMoved:
            run.ClickField(*form, kind.place);
            break;
          case CellEnding::CtrlF4:
            run.Key(VK_F4, VK_CONTROL);
            EXPECT_EQ(run.FormView(), nullptr) << "the form stayed";
            break;
          case CellEnding::TabClosed:
            ClickActiveTabsClose(run.Frame());
            EXPECT_EQ(run.FormView(), nullptr) << "the form stayed";
            break;
          case CellEnding::RibbonSave:
            worktreetest::ClickRibbonCommand(run.Frame(), ID_TASK_SAVE, [&run] { run.Idle(); });
            // The form stays, the keys going on to the grid.
            EXPECT_EQ(run.FormView(), form);
            EXPECT_EQ(::GetFocus(), grid->GetSafeHwnd());
            break;
          case CellEnding::Exited:
            run.Command(ID_APP_EXIT);
            EXPECT_FALSE(run.Running());
            break;
          case CellEnding::SessionEnded:
            run.EndSession();
            EXPECT_FALSE(run.Running());
            break;
        }
        EXPECT_EQ(raw.Rows(c.stored), c.then);
      }
      RawDb raw(folder.Database());
      EXPECT_EQ(raw.Rows(c.stored), c.then) << "after the program ended";
    }
  EXPECT_TRUE(boxes_.Shown().empty());
}


// What another program does to the database file while the user types.
void RawExecute(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close_v2(db);
}

// Another program holding the database's write lock until Release, taken
// by `begin`. Held on the test's own thread, it is never let go while the
// program waits for it: the program's stores give up at once meanwhile.
class WriteLockHolder {
 public:
  explicit WriteLockHolder(const std::string& path, const char* begin = "BEGIN EXCLUSIVE") {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Taken however long the program's own write (if any) takes to end.
    sqlite3_busy_timeout(db_, 60000);
    held_ = sqlite3_exec(db_, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (held_) noWait_.emplace();
  }
  bool Held() const { return held_; }
  ~WriteLockHolder() { Release(); }
  WriteLockHolder(const WriteLockHolder&) = delete;
  WriteLockHolder& operator=(const WriteLockHolder&) = delete;
  void Release() {
    noWait_.reset();
    if (!db_) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(std::exchange(db_, nullptr));
  }

 private:
  sqlite3* db_ = nullptr;
  bool held_ = false;
  std::optional<pvtest::NoLockWait> noWait_;
};

// The texts of the boxes shown.
std::vector<std::string> BoxTexts(const pv::MessageBoxRecorder& boxes) {
  std::vector<std::string> out;
  for (const auto& b : boxes.Shown()) out.push_back(pv::Utf16ToUtf8(b.text));
  return out;
}

// The tab row: one tab for each form open, each tab a form's.
void ExpectATabForEachForm(CMainFrame& frame) {
  auto* client = dynamic_cast<CTKTabClientWnd*>(CWnd::FromHandlePermanent(frame.m_hWndMDIClient));
  ASSERT_NE(client, nullptr);
  int forms = 0;
  for (HWND child = ::GetWindow(frame.m_hWndMDIClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    ++forms;
    EXPECT_NE(client->FindItem(child), nullptr) << "a form without its tab";
  }
  EXPECT_EQ(client->GetItemCount(), forms) << "a tab without its form";
}

// How the user closes the form (or the program) while a cell is being
// typed in; or saves it. Alt+F4's question is answered Yes.
enum class Closing { CtrlF4, TabClosed, CloseAll, Exited, SessionEnded, Saved, AltF4 };

void Close(ProgramRun& run, Closing closing) {
  switch (closing) {
    case Closing::CtrlF4:
      run.Key(VK_F4, VK_CONTROL);
      break;
    case Closing::TabClosed:
      ClickActiveTabsClose(run.Frame());
      break;
    case Closing::CloseAll:
      run.Command(ID_WINDOW_CLOSE_ALL);
      break;
    case Closing::Exited:
      run.Command(ID_APP_EXIT);
      break;
    case Closing::SessionEnded:
      run.EndSession();
      break;
    case Closing::Saved:
      worktreetest::ClickRibbonCommand(run.Frame(), ID_TASK_SAVE, [&run] { run.Idle(); });
      break;
    case Closing::AltF4:
      // As the window manager passes Alt+F4 on: the close command.
      run.Frame().SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
      pv::test::PumpUntilIdle();
      break;
  }
}

TEST_F(FirstTasks, ATextCellTakesNoMoreCharactersThanItsColumnHolds) {
  // Typed on past the column's size, then on through the row as a user goes.
  const std::u16string item36 = u"Stall rent, table and two chairs!!!!";  // 36
  const std::u16string remarks45 = u"Paid in cash at the gate, receipt in the tin.";
  const std::u16string content66 = u"Call Bob about the stall, the table, the chairs and the awning, 66";
  const std::u16string name45 = u"A budget for the fair with the stall and more";
  ASSERT_EQ(item36.size(), 36u);
  ASSERT_EQ(remarks45.size(), 45u);
  ASSERT_EQ(content66.size(), 66u);
  ASSERT_EQ(name45.size(), 45u);
  struct Case {
    const char* what;
    OpenCell cell;
    const char* held;  // what its editor holds
    const char* stored;
    Table then;
  };
  const Case cases[] = {
      {"an item (30), then its amounts and remarks",
       OpenCell::NewItemIncome,
       "Stall rent, table and two chai",
       "select Item,income,expenditure,remarks from financial",
       {{"Stall rent, table and two chai", "50", "5", "fair"}}},
      {"remarks (40)",
       OpenCell::IncomeOverAnAmount,
       "Paid in cash at the gate, receipt in the",
       "select Item,remarks from financial",
       {{"Gift", "Paid in cash at the gate, receipt in the"}}},
      {"a reminder's content (60)",
       OpenCell::ReminderText,
       "Call Bob about the stall, the table, the chairs and the awni",
       "select content from remind",
       {{"Call Bob about the stall, the table, the chairs and the awni"}}},
      {"an attachment's name (40)",
       OpenCell::AttachmentName,
       "A budget for the fair with the stall and",
       "select filename from files",
       {{"A budget for the fair with the stall and"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFolder folder;
    pvtest::SettingsFolder config(folder.Path());
    boxes_.Clear();
    const TaskForm& kind = c.cell == OpenCell::ReminderText ? kTaskForms[1] : kTaskForms[0];
    ProgramRun run;
    CFormView* form = OpenFairTaskForm(run, kind);
    ASSERT_NE(form, nullptr);
    CTKReportControl* grid = nullptr;
    switch (c.cell) {
      case OpenCell::NewItemIncome:
        grid = &static_cast<CPravenorView*>(form)->m_incomeGrid;
        run.Command(ID_INCOME_ADD);
        run.Type(item36);
        break;
      case OpenCell::IncomeOverAnAmount:
        grid = &static_cast<CPravenorView*>(form)->m_incomeGrid;
        run.Command(ID_INCOME_ADD);
        run.Type(u"Gift");
        for (int i = 0; i < 3; ++i) run.Key(VK_TAB);
        run.Type(remarks45);
        break;
      case OpenCell::ReminderText:
        grid = &static_cast<CPlanThingsView*>(form)->m_wndReminders;
        run.Command(ID_REMINDER_ADD);
        run.Type(content66);
        break;
      default:
        grid = &static_cast<CPravenorView*>(form)->m_attachmentGrid;
        DropOn(*grid, SourceFile(folder, "plan.doc"));
        StartRenaming(run, *grid, 0, name45);
        break;
    }
    // The editor holds what the column holds, and no more.
    CTKReportInplaceEdit* editor = grid->GetInplaceEdit();
    ASSERT_TRUE(editor && editor->m_hWnd && ::GetFocus() == editor->m_hWnd);
    CString shown;
    editor->GetWindowText(shown);
    EXPECT_EQ(Narrow(shown), c.held);
    if (c.cell == OpenCell::NewItemIncome) {
      // On through the row: each key reaches its cell.
      run.Key(VK_TAB);
      run.Type(u"50");
      run.Key(VK_TAB);
      run.Type(u"5");
      run.Key(VK_TAB);
      run.Type(u"fair");
    }
    run.ClickField(*form, kind.place);
    RawDb raw(folder.Database());
    EXPECT_EQ(raw.Rows(c.stored), c.then);
    EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{});
  }
}

// `count` letters of the alphabet, over and over.
std::u16string Letters(std::size_t count) {
  std::u16string out;
  for (std::size_t i = 0; i < count; ++i) out += static_cast<char16_t>(u'a' + i % 26);
  return out;
}
// What SQLite's hex() shows of text kept as UTF-16 (little-endian units).
std::string StoredHex(std::u16string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned unit : text)
    for (const unsigned byte : {unit & 0xFFu, unit >> 8u}) {
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0xF];
    }
  return out;
}
// The text put on the clipboard, as another program copies it.
void CopyToClipboard(std::u16string_view text) {
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  auto* units = static_cast<char16_t*>(::GlobalLock(block));
  std::copy(text.begin(), text.end(), units);
  units[text.size()] = 0;
  ::GlobalUnlock(block);
  ::SetClipboardData(CF_UNICODETEXT, block);
  ::CloseClipboard();
}

// A character beyond the BMP is two units of the stored text: where the
// column's or the field's last unit is all that is left, it is not taken,
// typed or pasted, and no half of it reaches the database (nor any search,
// count or text message after it); where both units fit it is taken whole.
TEST_F(FirstTasks, ACharacterOfTwoUnitsIsStoredWholeOrNotAtAll) {
  const std::u16string smile = u"\U0001F600";  // D83D DE00
  enum class Where { IncomeItem, ReminderContent, AttachmentName, Personnel };
  struct Case {
    const char* what;
    Where where;
    std::u16string typed;  // before the smile
    bool pasted;           // the smile pasted, not typed
    const char* stored;
    std::u16string kept;
  };
  const std::u16string fee29 = u"Fee" + Letters(26);
  const Case cases[] = {
      {"an income item (30), the smile typed across its limit", Where::IncomeItem, fee29, false,
       "select hex(Item) from financial", fee29},
      {"an income item (30), the smile pasted across its limit", Where::IncomeItem, fee29, true,
       "select hex(Item) from financial", fee29},
      {"an income item (30), the smile typed into its last two units", Where::IncomeItem, u"Fee" + Letters(25), false,
       "select hex(Item) from financial", u"Fee" + Letters(25) + smile},
      {"a reminder's content (60), typed across", Where::ReminderContent, Letters(59), false,
       "select hex(content) from remind", Letters(59)},
      {"an attachment's name (40), pasted across", Where::AttachmentName, Letters(39), true,
       "select hex(filename) from files", Letters(39)},
      {"a form's field (personnel, 30), typed across", Where::Personnel, Letters(29), false,
       "select hex(personnel) from task", Letters(29)},
      {"a form's field (personnel, 30), pasted across", Where::Personnel, Letters(29), true,
       "select hex(personnel) from task", Letters(29)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFolder folder;
    pvtest::SettingsFolder config(folder.Path());
    boxes_.Clear();
    const TaskForm& kind = c.where == Where::ReminderContent ? kTaskForms[1] : kTaskForms[0];
    ProgramRun run;
    CFormView* form = OpenFairTaskForm(run, kind);
    ASSERT_NE(form, nullptr);
    switch (c.where) {
      case Where::IncomeItem:
        run.Command(ID_INCOME_ADD);
        run.Type(c.typed);
        break;
      case Where::ReminderContent:
        run.Command(ID_REMINDER_ADD);
        run.Type(c.typed);
        break;
      case Where::AttachmentName: {
        CTKReportControl& grid = static_cast<CPravenorView*>(form)->m_attachmentGrid;
        DropOn(grid, SourceFile(folder, "plan.doc"));
        StartRenaming(run, grid, 0, c.typed);
        break;
      }
      case Where::Personnel:
        run.ClickField(*form, kind.personnel);
        run.Type(c.typed);
        break;
    }
    if (c.pasted) {
      CopyToClipboard(smile);
      run.Key('V', VK_CONTROL);
    } else {
      run.Type(smile);
    }
    run.ClickField(*form, kind.place);
    RawDb raw(folder.Database());
    EXPECT_EQ(raw.Rows(c.stored), (Table{{StoredHex(c.kept)}}));
    EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{});
  }
}

// Typed one code point at a time, as a desktop sends them, into the title
// (40 units) or the personnel (30): a character that does not fit is
// stored neither whole nor in part (no skin tone, joiner, person or jamo
// of it) and no letter typed before it goes. Left steps over a character
// whole, so a letter typed after it goes before the character, not inside.
TEST_F(FirstTasks, AFieldStoresWholeCharactersAtItsLimitAndTheCaretStepsOverThem) {
  const std::u16string thumbToned = u"\U0001F44D\U0001F3FD", jamo = u"\u1100\u1161\u11A8";
  const std::u16string family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467";
  const std::u16string accented = u"e\u0301", flag = u"\U0001F1E9\U0001F1EA";
  enum class Field { Title, Personnel };
  struct Case {
    const char* what;
    Field field;
    std::u16string typed;
    bool left;  // then Left and a "Z"
    std::u16string stored;
  };
  const Case cases[] = {
      {"the title, 39 letters and a toned thumb", Field::Title, Letters(39) + thumbToned, false, Letters(39)},
      {"the title, 39 letters and a family", Field::Title, Letters(39) + family, false, Letters(39)},
      {"the title, 35 letters and a family", Field::Title, Letters(35) + family, false, Letters(35)},
      {"the title, 39 letters and a syllable of jamo", Field::Title, Letters(39) + jamo, false, Letters(39)},
      {"the title, 32 letters and a family", Field::Title, Letters(32) + family, false, Letters(32) + family},
      {"the personnel, 29 letters and a toned thumb", Field::Personnel, Letters(29) + thumbToned, false, Letters(29)},
      {"the personnel, 29 letters and a family", Field::Personnel, Letters(29) + family, false, Letters(29)},
      {"the personnel, 27 letters and a family", Field::Personnel, Letters(27) + family, false, Letters(27)},
      {"the personnel, 26 letters and a family", Field::Personnel, Letters(26) + family, false, Letters(26)},
      {"the personnel, 29 letters and a syllable of jamo", Field::Personnel, Letters(29) + jamo, false, Letters(29)},
      {"the title, an accented letter, Left, Z", Field::Title, u"x" + accented, true, u"xZ" + accented},
      {"the title, a flag, Left, Z", Field::Title, u"x" + flag, true, u"xZ" + flag},
      {"the personnel, a toned thumb, Left, Z", Field::Personnel, u"x" + thumbToned, true, u"xZ" + thumbToned},
  };
  const TaskForm& kind = kTaskForms[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFolder folder;
    pvtest::SettingsFolder config(folder.Path());
    boxes_.Clear();
    ProgramRun run;
    ASSERT_TRUE(run.ok());
    CFormView* form = nullptr;
    if (c.field == Field::Title) {
      form = NewTaskTitled(run, kind, c.typed);
    } else {
      form = NewTaskTitled(run, kind, u"Fair");
      ASSERT_NE(form, nullptr);
      run.ClickField(*form, kind.personnel);
      run.Type(c.typed);
    }
    ASSERT_NE(form, nullptr);
    if (c.left) {
      run.Key(VK_LEFT);
      run.Type(u"Z");
    }
    run.ClickField(*form, kind.place);
    RawDb raw(folder.Database());
    const char* stored =
        c.field == Field::Title ? "select hex(tasktitle) from task" : "select hex(personnel) from task";
    EXPECT_EQ(raw.Rows(stored), (Table{{StoredHex(c.stored)}}));
    EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{});
  }
}

// A cell the database or the form refuses while the user closes: one box
// says why, and the form stays whole and open on that cell, its tab with
// it; closed again, it goes. As the session ends nobody is there to
// correct it: the form closes whole, the refused text not stored.
TEST_F(FirstTasks, ACellRefusedAsTheFormClosesKeepsTheFormOpenOnIt) {
  enum class Refused { IncomeItem, AttachmentName, PlanAttachmentName };
  struct Cell {
    const char* what;
    Refused cell;
    const char* box;  // how the box's text begins
    const char* stored;
    Table kept;
  };
  const Cell cells[] = {
      {"an item the database refuses",
       Refused::IncomeItem,
       "The change could not be stored: ",
       "select Item from financial",
       {{""}}},
      {"an attachment renamed a/b", Refused::AttachmentName, "The file name may not contain '/'",
       "select filename from files", {{"plan"}}},
      {"a scheduled task's attachment renamed a/b", Refused::PlanAttachmentName,
       "The file name may not contain '/'", "select filename from files", {{"plan"}}},
  };
  const struct {
    const char* what;
    Closing closing;
  } closings[] = {
      {"Ctrl+F4", Closing::CtrlF4},         {"tab's close button", Closing::TabClosed},
      {"Close All", Closing::CloseAll},     {"Exit", Closing::Exited},
      {"session ended", Closing::SessionEnded},
  };
  for (const Cell& c : cells)
    for (const auto& k : closings) {
      SCOPED_TRACE(std::string(c.what) + ", " + k.what);
      ProgramFolder folder;
      pvtest::SettingsFolder config(folder.Path());
      const TaskForm& kind = c.cell == Refused::PlanAttachmentName ? kTaskForms[1] : kTaskForms[0];
      ProgramRun run;
      CFormView* form = OpenFairTaskForm(run, kind);
      ASSERT_NE(form, nullptr);
      CTKReportControl* grid = nullptr;
      if (c.cell == Refused::IncomeItem) {
        grid = &static_cast<CPravenorView*>(form)->m_incomeGrid;
        run.Command(ID_INCOME_ADD);
        RawExecute(folder.Database(),
                   "create trigger refuse before update on financial begin select raise(abort, 'held'); end");
        run.Type(u"Gift");
      } else {
        grid = c.cell == Refused::AttachmentName ? &static_cast<CPravenorView*>(form)->m_attachmentGrid
                                                 : &static_cast<CPlanThingsView*>(form)->m_wndAttachments;
        DropOn(*grid, SourceFile(folder, "plan.doc"));
        StartRenaming(run, *grid, 0, u"a/b");
      }
      CTKReportInplaceEdit* editor = grid->GetInplaceEdit();
      ASSERT_TRUE(editor && editor->m_hWnd && ::GetFocus() == editor->m_hWnd);
      boxes_.Clear();
      Close(run, k.closing);
      RawDb raw(folder.Database());
      EXPECT_EQ(raw.Rows(c.stored), c.kept);
      if (k.closing == Closing::SessionEnded) {
        EXPECT_FALSE(run.Running());
        continue;
      }
      // Told once; the form whole, on the refused cell.
      ASSERT_EQ(boxes_.Shown().size(), 1u) << testing::PrintToString(BoxTexts(boxes_));
      EXPECT_EQ(pv::Utf16ToUtf8(boxes_.Last().text).rfind(c.box, 0), 0u) << pv::Utf16ToUtf8(boxes_.Last().text);
      ASSERT_TRUE(run.Running());
      ASSERT_EQ(run.FormView(), form) << "the form went";
      EXPECT_EQ(::GetFocus(), grid->GetSafeHwnd());
      EXPECT_EQ(grid->GetFocusedRow(), grid->GetBodyRows()->GetAt(0));
      ExpectATabForEachForm(run.Frame());
      // Closed again, it goes, with nothing more to say.
      boxes_.Clear();
      Close(run, k.closing);
      EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{});
      if (k.closing == Closing::Exited) {
        EXPECT_FALSE(run.Running());
      } else {
        EXPECT_EQ(run.FormView(), nullptr);
        ExpectATabForEachForm(run.Frame());
      }
    }
}

// While a box is up its own loop runs, as on the desktop: what was posted
// before it is dispatched under it.
// While it lives, each box runs `first` before the sink it replaced answers.
class BoxesDoFirst {
 public:
  explicit BoxesDoFirst(std::function<void(const pv::MessageBoxRequest&)> first) {
    previous_ = pv::SetMessageBoxSink([this, first = std::move(first)](const pv::MessageBoxRequest& request) {
      first(request);
      return previous_(request);
    });
  }
  ~BoxesDoFirst() { pv::SetMessageBoxSink(std::move(previous_)); }
  BoxesDoFirst(const BoxesDoFirst&) = delete;
  BoxesDoFirst& operator=(const BoxesDoFirst&) = delete;

 private:
  pv::MessageBoxSink previous_;
};

class BoxesRunTheirLoop : public BoxesDoFirst {
 public:
  BoxesRunTheirLoop() : BoxesDoFirst([](const pv::MessageBoxRequest&) { pv::test::PumpUntilIdle(); }) {}
};

// Each box also comes up as on the desktop before the recorder answers it:
// its window over its owner, which is disabled while it is up (the field
// typed in loses the focus to it and has it back after), and its loop
// taking what is queued: keys typed meanwhile go to the box.
class BoxesShownAsOnTheDesktop : public BoxesDoFirst {
 public:
  BoxesShownAsOnTheDesktop() : BoxesDoFirst([](const pv::MessageBoxRequest& r) { pv::wm::ShowMessageBoxWindow(r); }) {}
};

// Another program holds the database's write lock while a cell is typed
// in: the refusal is told once (not by the store and again by the form,
// nor by a second reading of the refused rows), whether the cell is left
// or the form closed; the cell shows again what is stored, and what was
// typed waits in its editor, open on it again; once the other program lets
// go, the same ending stores it. The lock is held on this thread until the
// key is taken, so the store's wait for it always runs out.
TEST_F(FirstTasks, AChangeRefusedByAnotherProgramsLockIsToldOnceAndKeptToTryAgain) {
  enum class Cell { IncomeAmount, ReminderText };
  const struct {
    const char* what;
    Cell cell;
    const char* box;  // how the box's text begins
    const char* stored;
    Table kept;
    const char* typed;
    Table then;  // once tried again
  } cells[] = {
      {"an amount", Cell::IncomeAmount, "The change could not be stored: The database file '",
       "select Item,income from financial", {{"Gift", "0"}}, "120.75", {{"Gift", "120.75"}}},
      {"a reminder's text", Cell::ReminderText, "The database file '", "select content from remind", {{""}},
       "Call Bob", {{"Call Bob"}}},
  };
  enum class Ending { CellLeft, Enter, CtrlF4 };
  const struct {
    const char* what;
    Ending how;
  } endings[] = {{"the cell left", Ending::CellLeft}, {"Enter", Ending::Enter}, {"Ctrl+F4", Ending::CtrlF4}};
  for (const auto& c : cells)
    for (const auto& e : endings) {
      SCOPED_TRACE(std::string(c.what) + ", " + e.what);
      ProgramFolder folder;
      pvtest::SettingsFolder config(folder.Path());
      const TaskForm& kind = c.cell == Cell::ReminderText ? kTaskForms[1] : kTaskForms[0];
      ProgramRun run;
      CFormView* form = OpenFairTaskForm(run, kind);
      ASSERT_NE(form, nullptr);
      CTKReportControl* grid = nullptr;
      if (c.cell == Cell::IncomeAmount) {
        grid = &static_cast<CPravenorView*>(form)->m_incomeGrid;
        run.Command(ID_INCOME_ADD);
        run.Type(u"Gift");
        run.Key(VK_TAB);
        run.Type(u"120.75");
      } else {
        grid = &static_cast<CPlanThingsView*>(form)->m_wndReminders;
        run.Command(ID_REMINDER_ADD);
        run.Type(u"Call Bob");
      }
      CTKReportInplaceEdit* editor = grid->GetInplaceEdit();
      ASSERT_TRUE(editor && editor->m_hWnd && ::GetFocus() == editor->m_hWnd);
      boxes_.Clear();
      const BoxesRunTheirLoop loops;
      // The second time a click goes into another field: two clicks on one
      // place at once are a double click.
      const auto end = [&](bool again) {
        if (e.how == Ending::CtrlF4) run.Key(VK_F4, VK_CONTROL);
        else if (e.how == Ending::Enter) run.Key(VK_RETURN);
        else if (c.cell == Cell::IncomeAmount) run.Key(VK_TAB);
        else run.ClickField(*form, again ? kind.personnel : kind.place);
      };
      {
        WriteLockHolder other(folder.Database(), "BEGIN IMMEDIATE");
        ASSERT_TRUE(other.Held());
        end(false);
      }
      ASSERT_EQ(boxes_.Shown().size(), 1u) << testing::PrintToString(BoxTexts(boxes_));
      const std::string text = pv::Utf16ToUtf8(boxes_.Last().text);
      EXPECT_EQ(text.rfind(c.box, 0), 0u) << text;
      EXPECT_NE(text.find("locked by another process"), std::string::npos) << text;
      // The form is still there, its row as stored.
      ASSERT_EQ(run.FormView(), form);
      ASSERT_GT(grid->GetBodyRows()->GetCount(), 0);
      CTKReportRecord* record = grid->GetBodyRows()->GetAt(0)->GetRecord();
      RawDb raw(folder.Database());
      const Table stored = raw.Rows(c.stored);
      EXPECT_EQ(stored, c.kept);
      ASSERT_EQ(stored.size(), 1u);
      for (size_t i = 0; i < stored[0].size(); ++i)
        EXPECT_EQ(Narrow(record->GetItem(static_cast<int>(i))->GetCaption(nullptr)), stored[0][i]) << i;
      CTKReportInplaceEdit* again = grid->GetInplaceEdit();
      ASSERT_TRUE(again && again->m_hWnd && ::GetFocus() == again->m_hWnd) << "what was typed is gone";
      CString held;
      again->GetWindowText(held);
      EXPECT_EQ(Narrow(held), c.typed);
      // The other program let go: the same ending stores it, with nothing to say.
      boxes_.Clear();
      end(true);

      EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{});
      EXPECT_EQ(raw.Rows(c.stored), c.then);
      if (e.how == Ending::CtrlF4) {
        EXPECT_EQ(run.FormView(), nullptr);
      }
    }
}

// The boxes shown, but for the close question Alt+F4 asks.
std::vector<std::string> RefusalTexts(const pv::MessageBoxRecorder& boxes) {
  std::vector<std::string> out;
  for (const auto& b : boxes.Shown())
    if (b.caption != u"Confirm Close") out.push_back(pv::Utf16ToUtf8(b.text));
  return out;
}

// Fields typed into a task's form, refused by another program's lock as
// the user closes or saves it: one box says so, and the form stays open on
// what was typed, to be tried again; once the lock is gone the same close
// stores it and the form goes. A title that has not made its task yet
// (refused as it was typed) is tried again at the close the same way. A
// change the database refuses for itself is told once and the form goes,
// as a refused value cannot pass by trying again. As the session ends
// nobody is there to try again: the program ends, the database whole.
// With the boxes as on the desktop, the close question taking the focus
// from the field is no leave of it: the refusal is still told once.
TEST_F(FirstTasks, FieldsRefusedByAnotherProgramsLockKeepTheFormOpenOnThem) {
  enum class Typed { AddedToTitle, NewTaskTitle, RefusedForItself };
  enum class Boxes { Recorded, AsOnTheDesktop };
  const struct {
    const char* what;
    const TaskForm* kind;
    Typed typed;
    Closing closing;
    Boxes boxes = Boxes::Recorded;
  } cases[] = {
      {"completed, X added to the title, Alt+F4, boxes on the desktop", &kTaskForms[0], Typed::AddedToTitle,
       Closing::AltF4, Boxes::AsOnTheDesktop},
      {"scheduled, X added to the title, Alt+F4, boxes on the desktop", &kTaskForms[1], Typed::AddedToTitle,
       Closing::AltF4, Boxes::AsOnTheDesktop},
      {"completed, a new task's title, Alt+F4, boxes on the desktop", &kTaskForms[0], Typed::NewTaskTitle,
       Closing::AltF4, Boxes::AsOnTheDesktop},
      {"completed, X added to the title, Ctrl+F4", &kTaskForms[0], Typed::AddedToTitle, Closing::CtrlF4},
      {"completed, X added to the title, tab's close", &kTaskForms[0], Typed::AddedToTitle, Closing::TabClosed},
      {"completed, X added to the title, Close All", &kTaskForms[0], Typed::AddedToTitle, Closing::CloseAll},
      {"completed, X added to the title, Save", &kTaskForms[0], Typed::AddedToTitle, Closing::Saved},
      {"completed, X added to the title, Exit", &kTaskForms[0], Typed::AddedToTitle, Closing::Exited},
      {"completed, X added to the title, Alt+F4", &kTaskForms[0], Typed::AddedToTitle, Closing::AltF4},
      {"completed, X added to the title, session ended", &kTaskForms[0], Typed::AddedToTitle, Closing::SessionEnded},
      {"scheduled, X added to the title, Ctrl+F4", &kTaskForms[1], Typed::AddedToTitle, Closing::CtrlF4},
      {"completed, a new task's title, Ctrl+F4", &kTaskForms[0], Typed::NewTaskTitle, Closing::CtrlF4},
      {"scheduled, a new task's title, Close All", &kTaskForms[1], Typed::NewTaskTitle, Closing::CloseAll},
      {"completed, a title the database refuses, Ctrl+F4", &kTaskForms[0], Typed::RefusedForItself, Closing::CtrlF4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TaskForm& kind = *c.kind;
    ProgramFolder folder;
    pvtest::SettingsFolder config(folder.Path());
    ProgramRun run;
    ASSERT_TRUE(run.ok());
    const char* const titles = "select tasktitle from task";
    // What the database holds before the close, and what the field holds.
    Table before{{"Fair"}};
    std::string typed = "FairX";
    CFormView* form = nullptr;
    boxes_.Clear();
    if (c.typed == Typed::NewTaskTitle) {
      run.NewTaskOfNewWork(u"Garden", kind.command);
      form = run.FormView();
      ASSERT_NE(form, nullptr);
      run.ClickField(*form, kind.title);
      WriteLockHolder other(folder.Database(), "BEGIN IMMEDIATE");
      ASSERT_TRUE(other.Held());
      run.Type(u"F");
      before = {};
      typed = "F";
      // Told when the title is tried again: a box now would take the keys
      // typed next.
      ASSERT_EQ(BoxTexts(boxes_), std::vector<std::string>{}) << "the keystroke's refusal";
    } else {
      form = OpenFairTaskForm(run, kind);
      ASSERT_NE(form, nullptr);
      run.ClickField(*form, kind.personnel);  // the title stored as it is left
      ASSERT_EQ(RawDb(folder.Database()).Rows(titles), before);
      run.ClickField(*form, kind.title);
      run.Key(VK_END);
      run.Type(u"X");
    }
    const HWND title = form->GetDlgItem(kind.title)->GetSafeHwnd();
    ASSERT_EQ(::GetFocus(), title);
    {
      std::optional<WriteLockHolder> other;
      if (c.typed == Typed::RefusedForItself)
        RawExecute(folder.Database(),
                   "create trigger refuse before update on task begin select raise(abort, 'refused'); end");
      else other.emplace(folder.Database(), "BEGIN IMMEDIATE");
      if (other) {
        ASSERT_TRUE(other->Held());
      }
      const BoxesRunTheirLoop loops;
      std::optional<BoxesShownAsOnTheDesktop> shown;
      if (c.boxes == Boxes::AsOnTheDesktop) shown.emplace();
      boxes_.Clear();
      if (c.closing == Closing::AltF4) boxes_.Answer(IDYES);  // its question
      Close(run, c.closing);
    }
    RawDb raw(folder.Database());
    EXPECT_EQ(raw.Rows(titles), before) << "stored while held";
    if (c.closing == Closing::SessionEnded) {
      EXPECT_FALSE(run.Running());
      continue;
    }
    // Told once.
    const std::vector<std::string> told = RefusalTexts(boxes_);
    ASSERT_EQ(told.size(), 1u) << testing::PrintToString(told);
    if (c.typed == Typed::RefusedForItself) {
      EXPECT_NE(told[0].find("refused"), std::string::npos) << told[0];
      EXPECT_EQ(run.FormView(), nullptr) << "the form stayed on a change that cannot pass";
      continue;
    }
    EXPECT_NE(told[0].find("locked by another process"), std::string::npos) << told[0];
    // The form whole and open on what was typed.
    ASSERT_TRUE(run.Running()) << "the program ended";
    ASSERT_EQ(run.FormView(), form) << "the form went";
    CString shown;
    form->GetDlgItem(kind.title)->GetWindowText(shown);
    EXPECT_EQ(Narrow(shown), typed);
    EXPECT_EQ(::GetFocus(), title);
    // Its tab names what is stored.
    if (c.typed == Typed::AddedToTitle) {
      EXPECT_EQ(Narrow(form->GetDocument()->GetTitle()), "Fair");
    }
    ExpectATabForEachForm(run.Frame());

    // The other program let go: the same close stores it, with nothing to say.
    boxes_.Clear();
    if (c.closing == Closing::AltF4) boxes_.Answer(IDYES);
    {
      std::optional<BoxesShownAsOnTheDesktop> shown;
      if (c.boxes == Boxes::AsOnTheDesktop) shown.emplace();
      Close(run, c.closing);
    }
    EXPECT_EQ(RefusalTexts(boxes_), std::vector<std::string>{});
    EXPECT_EQ(raw.Rows(titles), (Table{{typed}}));
    if (c.closing == Closing::Saved) {
      EXPECT_EQ(run.FormView(), form);
    } else if (c.closing == Closing::Exited || c.closing == Closing::AltF4) {
      EXPECT_FALSE(run.Running());
    } else {
      EXPECT_EQ(run.FormView(), nullptr);
      ExpectATabForEachForm(run.Frame());
    }
  }
}

// Runs `body` for each case of a table of the task forms (`what`, `kind`),
// each in a run of the program on a data folder and settings of its own.
template <class Cases, class Body>
void ForEachCaseRun(const Cases& cases, const Body& body) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFolder folder;
    pvtest::SettingsFolder config(folder.Path());
    ProgramRun run;
    body(c, *c.kind, run, folder);
  }
}

// The task item titled `title` in the tree: the work tree's at level 4,
// the date tree's at level 5; null when there is none.
template <class Tree>
HTREEITEM TaskItem(Tree& tree, int level, const std::string& title) {
  for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextItem(i))
    if (GetTreeItemLevel(tree, i) == level && Narrow(tree.GetItemText(i)).find(title) != std::string::npos) return i;
  return nullptr;
}

// A stored task clicked in a tree while another program holds the
// database's write lock: one box says why, and no form comes up: an empty
// one would be taken for a new task's, and a title typed there would make
// a second task. Once the lock is gone the same click opens the task as
// stored.
TEST_F(FirstTasks, ATaskThatCannotBeReadUnderAnotherProgramsLockOpensNoForm) {
  enum class From { WorkTree, DateTree };
  const struct {
    const char* what;
    const TaskForm* kind;
    From from;
  } cases[] = {
      {"completed, from the work tree", &kTaskForms[0], From::WorkTree},
      {"scheduled, from the work tree", &kTaskForms[1], From::WorkTree},
      {"completed, from the date tree", &kTaskForms[0], From::DateTree},
      {"scheduled, from the date tree", &kTaskForms[1], From::DateTree},
  };
  ForEachCaseRun(cases, [&](const auto& c, const TaskForm& kind, ProgramRun& run, const ProgramFolder& folder) {
    ASSERT_NE(OpenFairTaskForm(run, kind), nullptr);
    run.Key(VK_F4, VK_CONTROL);
    ASSERT_EQ(run.FormView(), nullptr);
    const char* const tasks = "select tasktitle,tasktype from task";
    const Table stored{{"Fair", kind.tasktype}};
    ASSERT_EQ(RawDb(folder.Database()).Rows(tasks), stored);
    const auto click = [&] {
      if (c.from == From::WorkTree) {
        worktreetest::ClickTreeItem(run.Frame().WorkTree(), TaskItem(run.Frame().WorkTree(), 4, "Fair"),
                                    [&run] { run.Idle(); });
        return;
      }
      run.Frame().ActivateTreePane(IDP_DATEVIEW_PANE);
      pv::test::PumpUntilIdle();
      worktreetest::ClickTreeItem(run.Frame().DateTree(), TaskItem(run.Frame().DateTree(), 5, "Fair"),
                                  [&run] { run.Idle(); });
    };
    boxes_.Clear();
    {
      WriteLockHolder other(folder.Database(), "BEGIN IMMEDIATE");
      ASSERT_TRUE(other.Held());
      const BoxesRunTheirLoop loops;
      click();
    }
    const std::vector<std::string> told = BoxTexts(boxes_);
    ASSERT_EQ(told.size(), 1u) << testing::PrintToString(told);
    EXPECT_NE(told[0].find("locked by another process"), std::string::npos) << told[0];
    if (CFormView* empty = run.FormView()) {
      ADD_FAILURE() << "a form came up for a task it could not read";
      // What the user then did: a title typed once the lock was gone.
      run.ClickField(*empty, kind.title);
      run.Type(u"Z");
      run.Key(VK_F4, VK_CONTROL);
    }
    ExpectATabForEachForm(run.Frame());
    EXPECT_EQ(RawDb(folder.Database()).Rows(tasks), stored) << "a second task";

    // The lock gone, the same click opens the task as stored (later: two
    // clicks on one place at once are a double click).
    boxes_.Clear();
    pv::Clock::AdvanceBy(::GetDoubleClickTime() + 1);
    click();
    EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{});
    CFormView* form = run.FormView();
    ASSERT_NE(form, nullptr);
    CString shown;
    form->GetDlgItem(kind.title)->GetWindowText(shown);
    EXPECT_EQ(Narrow(shown), "Fair");
    EXPECT_EQ(Narrow(form->GetDocument()->GetTitle()), "Fair");
  });
}

// Completed or Scheduled while another program holds the database's lock:
// the one box says why, and nothing more comes: no work chooser (with
// nothing to list it would ask for a work from an empty list), no form,
// nothing stored. A work still bearing the placeholder name gets its own
// box instead. Once the lock is gone the same command opens the form as
// before (from the date tree after the chooser, answered by the keys).
TEST_F(FirstTasks, ANewTaskUnderAnotherProgramsLockAsksForNothingAndOpensNoForm) {
  enum class From { WorkTree, DateTree, UnnamedWork };
  const struct {
    const char* what;
    const TaskForm* kind;
    From from;
    const char* begin;  // how the other program holds the file
    const char* told;   // what the one box says
  } cases[] = {
      {"completed, from the work tree", &kTaskForms[0], From::WorkTree, "BEGIN EXCLUSIVE", "locked by another process"},
      {"scheduled, from the work tree", &kTaskForms[1], From::WorkTree, "BEGIN IMMEDIATE", "locked by another process"},
      {"completed, from the date tree", &kTaskForms[0], From::DateTree, "BEGIN IMMEDIATE", "locked by another process"},
      {"scheduled, from the date tree", &kTaskForms[1], From::DateTree, "BEGIN EXCLUSIVE", "locked by another process"},
      {"completed, a work not named yet", &kTaskForms[0], From::UnnamedWork, "BEGIN EXCLUSIVE",
       "cannot be\u201CEnter Work Name\u201D"},
  };
  ForEachCaseRun(cases, [&](const auto& c, const TaskForm& kind, ProgramRun& run, const ProgramFolder& folder) {
    ASSERT_NE(OpenFairTaskForm(run, kind), nullptr);
    run.Key(VK_F4, VK_CONTROL);
    ASSERT_EQ(run.FormView(), nullptr);
    CMainFrame& frame = run.Frame();
    switch (c.from) {
      case From::WorkTree:
        worktreetest::ClickTreeItem(frame.WorkTree(),
                                    frame.WorkTree().GetParentItem(TaskItem(frame.WorkTree(), 4, "Fair")),
                                    [&run] { run.Idle(); });
        break;
      case From::DateTree:
        frame.ActivateTreePane(IDP_DATEVIEW_PANE);
        pv::test::PumpUntilIdle();
        worktreetest::ClickTreeItem(frame.DateTree(),
                                    frame.DateTree().GetParentItem(TaskItem(frame.DateTree(), 5, "Fair")),
                                    [&run] { run.Idle(); });
        break;
      case From::UnnamedWork:
        // A new work whose name is not typed: Escape leaves the placeholder.
        worktreetest::ClickTreeItem(frame.WorkTree(), worktreetest::KindItem(frame.WorkTree(), 0),
                                    [&run] { run.Idle(); });
        worktreetest::ClickRibbonCommand(frame, ID_WORK_NEW, [&run] { run.Idle(); });
        pv::test::KeyPress(VK_ESCAPE);
        run.Idle();
        worktreetest::ClickTreeItem(frame.WorkTree(), TaskItem(frame.WorkTree(), 3, "Enter work name"),
                                    [&run] { run.Idle(); });
        break;
    }
    ASSERT_EQ(frame.ActiveTree(), c.from == From::DateTree ? CFrameState::Tree::kDate : CFrameState::Tree::kWork);
    const char* const stored =
        "select tasktitle,tasktype,tid from task union all select workname,worktype,tid from things";
    const Table before = RawDb(folder.Database()).Rows(stored);
    HHOOK hook = SetWindowsHookExW(WH_CBT, NoteActivatedDialog, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    ActivatedDialogCaptions().clear();
    boxes_.Clear();
    {
      WriteLockHolder other(folder.Database(), c.begin);
      ASSERT_TRUE(other.Held());
      const BoxesRunTheirLoop loops;
      run.Command(kind.command);
    }
    const std::vector<std::string> told = BoxTexts(boxes_);
    EXPECT_EQ(told.size(), 1u) << testing::PrintToString(told);
    if (!told.empty()) {
      EXPECT_NE(told[0].find(c.told), std::string::npos) << told[0];
    }
    EXPECT_EQ(ActivatedDialogCaptions(), std::vector<std::string>{}) << "asked for a work";
    EXPECT_EQ(run.FormView(), nullptr);
    ExpectATabForEachForm(frame);
    EXPECT_EQ(RawDb(folder.Database()).Rows(stored), before);

    // The lock gone, the same command: the form, for the work shown (asked
    // for from the date tree: Tab to the work's name, typed, Enter).
    boxes_.Clear();
    ActivatedDialogCaptions().clear();
    if (c.from == From::DateTree) {
      pv::test::KeyPress(VK_TAB);
      pv::test::TypeText(u"Garden");
      pv::test::KeyPress(VK_RETURN);
    }
    run.Command(kind.command);
    UnhookWindowsHookEx(hook);
    if (c.from == From::UnnamedWork) {
      EXPECT_EQ(BoxTexts(boxes_).size(), 1u) << testing::PrintToString(BoxTexts(boxes_));
      EXPECT_EQ(run.FormView(), nullptr);
      return;
    }
    EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{});
    EXPECT_EQ(ActivatedDialogCaptions(), c.from == From::DateTree
                                             ? std::vector<std::string>{"Choose worktype and workname"}
                                             : std::vector<std::string>{});
    CFormView* form = run.FormView();
    ASSERT_NE(form, nullptr);
    run.ClickField(*form, kind.title);
    run.Type(u"Next");
    run.Key(VK_F4, VK_CONTROL);
    EXPECT_EQ(RawDb(folder.Database())
                  .Rows("select tasktitle from task where tid=(select tid from task where "
                        "tasktitle='Fair') order by taid"),
              (Table{{"Fair"}, {"Next"}}));
  });
}

// A new task's title typed at once while another program holds the
// database's write lock: the first key waits for the lock, and no box then
// takes the keys typed after it (on the desktop a box's loop takes what is
// queued): every key stays in the title. The refusal is told once, when the
// title is left while still held; once the lock is gone the task is made
// with the whole title by leaving the field or by the close, and shows in
// both trees.
TEST_F(FirstTasks, ANewTaskTitleTypedUnderAnotherProgramsLockKeepsEveryKey) {
  enum class Then { LeftAfter, ClosedAfter, LeftWhileHeldThenClosed };
  const struct {
    const char* what;
    const TaskForm* kind;
    Then then;
  } cases[] = {
      {"completed, the title left after", &kTaskForms[0], Then::LeftAfter},
      {"completed, Ctrl+F4 after", &kTaskForms[0], Then::ClosedAfter},
      {"completed, the title left while held, Ctrl+F4 after", &kTaskForms[0], Then::LeftWhileHeldThenClosed},
      {"scheduled, the title left after", &kTaskForms[1], Then::LeftAfter},
      {"scheduled, the title left while held, Ctrl+F4 after", &kTaskForms[1], Then::LeftWhileHeldThenClosed},
  };
  ForEachCaseRun(cases, [&](const auto& c, const TaskForm& kind, ProgramRun& run, const ProgramFolder& folder) {
    ASSERT_TRUE(run.ok());
    run.NewTaskOfNewWork(u"Garden", kind.command);
    CFormView* form = run.FormView();
    ASSERT_NE(form, nullptr);
    run.ClickField(*form, kind.title);
    const HWND title = form->GetDlgItem(kind.title)->GetSafeHwnd();
    const auto titleText = [&] {
      CString text;
      ::GetWindowTextW(title, text.GetBuffer(64), 64);
      text.ReleaseBuffer();
      return Narrow(text);
    };
    const char* const tasks = "select tasktitle,tasktype from task";
    const BoxesShownAsOnTheDesktop shown;
    boxes_.Clear();
    {
      WriteLockHolder other(folder.Database(), "BEGIN IMMEDIATE");
      ASSERT_TRUE(other.Held());
      run.Type(u"Hello");
      EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{}) << "a box as the title was typed";
      EXPECT_EQ(titleText(), "Hello");
      if (c.then == Then::LeftWhileHeldThenClosed) {
        run.ClickField(*form, kind.personnel);
        const std::vector<std::string> told = BoxTexts(boxes_);
        ASSERT_EQ(told.size(), 1u) << testing::PrintToString(told);
        EXPECT_NE(told[0].find("locked by another process"), std::string::npos) << told[0];
        EXPECT_EQ(titleText(), "Hello");
        // Typed on elsewhere: a field left to another asks nothing more.
        run.Type(u"Ann");
        run.ClickField(*form, kind.place);
        EXPECT_EQ(told.size(), BoxTexts(boxes_).size()) << testing::PrintToString(BoxTexts(boxes_));
      }
      EXPECT_EQ(RawDb(folder.Database()).Rows(tasks), Table{}) << "stored while held";
    }
    boxes_.Clear();
    if (c.then == Then::LeftAfter) run.ClickField(*form, kind.personnel);
    else run.Key(VK_F4, VK_CONTROL);
    EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{});
    EXPECT_EQ(RawDb(folder.Database()).Rows(tasks), (Table{{"Hello", kind.tasktype}}));
    if (c.then == Then::LeftAfter) {
      EXPECT_EQ(TreeLabels(run.Frame(), "Hello").size(), 2u)
          << testing::PrintToString(TreeLabels(run.Frame(), "Hello"));
      EXPECT_EQ(Narrow(form->GetDocument()->GetTitle()), "Hello");
    } else {
      EXPECT_EQ(run.FormView(), nullptr);
    }
    if (c.then == Then::LeftWhileHeldThenClosed) {
      EXPECT_EQ(RawDb(folder.Database()).Rows("select personnel from task"), (Table{{"Ann"}}));
    }
  });
}

// A field typed into while another program holds the database's write
// lock, then Alt+F4, the boxes as on the desktop: the close question takes
// the focus from the field while it is up and gives it back as it goes,
// neither of which is a leave of the field (nor of any other field on the
// way back). Yes tells the refusal once, the close's, and keeps the form
// open on what was typed; Cancel tells nothing; No, the window put out of
// sight, at most once. Once the other program lets go, the same close
// (Yes) stores it with nothing to say.
TEST_F(FirstTasks, AFieldLeftWhileABoxIsUpStoresNothing) {
  struct Answer {
    int id;
    size_t fewest, most;  // refusals told
  };
  const Answer yes{IDYES, 1, 1}, cancel{IDCANCEL, 0, 0}, no{IDNO, 0, 1};
  const struct {
    const char* what;
    const TaskForm* kind;
    int field;
    const char* stored;
    Answer answer;
  } cases[] = {
      {"completed, personnel, Yes", &kTaskForms[0], IDC_TASK_PERSONNEL, "select personnel from task", yes},
      {"completed, place, Yes", &kTaskForms[0], IDC_TASK_PLACE, "select place from task", yes},
      {"completed, brief, Yes", &kTaskForms[0], IDC_TASK_BRIEF, "select brief from task", yes},
      {"completed, detail, Yes", &kTaskForms[0], IDC_TASK_DETAIL, "select detail from details", yes},
      {"scheduled, personnel, Yes", &kTaskForms[1], IDC_PLAN_PERSONNEL, "select personnel from task", yes},
      {"scheduled, place, Yes", &kTaskForms[1], IDC_PLAN_PLACE, "select place from task", yes},
      {"scheduled, brief, Yes", &kTaskForms[1], IDC_PLAN_BRIEF, "select brief from task", yes},
      {"completed, personnel, Cancel", &kTaskForms[0], IDC_TASK_PERSONNEL, "select personnel from task", cancel},
      {"completed, detail, Cancel", &kTaskForms[0], IDC_TASK_DETAIL, "select detail from details", cancel},
      {"scheduled, brief, Cancel", &kTaskForms[1], IDC_PLAN_BRIEF, "select brief from task", cancel},
      {"completed, personnel, No", &kTaskForms[0], IDC_TASK_PERSONNEL, "select personnel from task", no},
      {"scheduled, place, No", &kTaskForms[1], IDC_PLAN_PLACE, "select place from task", no},
  };
  ForEachCaseRun(cases, [&](const auto& c, const TaskForm& kind, ProgramRun& run, const ProgramFolder& folder) {
    CFormView* form = OpenFairTaskForm(run, kind);
    ASSERT_NE(form, nullptr);
    run.ClickField(*form, c.field);
    run.Type(u"Ann");
    const HWND field = form->GetDlgItem(c.field)->GetSafeHwnd();
    ASSERT_EQ(::GetFocus(), field);
    RawDb raw(folder.Database());
    const Table before = raw.Rows(c.stored);
    {
      WriteLockHolder other(folder.Database(), "BEGIN IMMEDIATE");
      ASSERT_TRUE(other.Held());
      const BoxesRunTheirLoop loops;
      const BoxesShownAsOnTheDesktop shown;
      boxes_.Clear();
      boxes_.Answer(c.answer.id);  // the close question
      Close(run, Closing::AltF4);
    }
    const std::vector<std::string> told = RefusalTexts(boxes_);
    EXPECT_GE(told.size(), c.answer.fewest) << testing::PrintToString(told);
    EXPECT_LE(told.size(), c.answer.most) << testing::PrintToString(told);
    for (const std::string& text : told) EXPECT_NE(text.find("locked by another process"), std::string::npos) << text;
    EXPECT_EQ(raw.Rows(c.stored), before) << "stored while held";
    ASSERT_TRUE(run.Running()) << "the program ended";
    ASSERT_EQ(run.FormView(), form) << "the form went";
    CString typed;
    form->GetDlgItem(c.field)->GetWindowText(typed);
    EXPECT_EQ(Narrow(typed), "Ann");
    if (c.answer.id != IDNO) {
      EXPECT_EQ(::GetFocus(), field);
    }

    // The other program let go: the same close stores it, told nothing.
    boxes_.Clear();
    boxes_.Answer(IDYES);
    {
      const BoxesShownAsOnTheDesktop shown;
      Close(run, Closing::AltF4);
    }
    EXPECT_EQ(RefusalTexts(boxes_), std::vector<std::string>{});
    EXPECT_EQ(raw.Rows(c.stored), (Table{{"Ann"}}));
    EXPECT_FALSE(run.Running());
  });
}

}  // namespace
