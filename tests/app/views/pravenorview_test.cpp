// The completed-task form in the running application: a new task made by
// its first title, Save, Delete, attachments and income items, and an
// existing task loaded again. Every database effect is read back through a
// raw SQLite connection.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/mainframe/ribbonids.h"
#include "app/views/attachments.h"
#include "app/views/pravenorview.h"
#include "platform/shell/shellapi.h"
#include "platform/window/test_input.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportpaintmanager.h"
#include "toolkit/report/reportdatamanager.h"
#include "toolkit/report/reportinplaceedit.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportselectedrows.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrow.h"
#include "toolkit/report/reportrows.h"
#include "views_fixture.h"

namespace {

using viewstest::Narrow;
using storetest::LockingProcess;
using viewstest::RawDb;
using Table = std::vector<std::vector<std::string>>;
namespace fs = std::filesystem;

class CompletedFormTest : public viewstest::ViewsTest {
 protected:
  void SetUp() override {
    Start();
    work_ = AddWork(u"Plans", 1);
    // May 2010 has a day item (the 17th) in the date tree.
    other_ = AddTask(work_, u"Later", 1, COleDateTime(2010, 5, 17, 0, 0, 0));
    Refill();
  }
  void Refill() {
    Frame().WorkTree().DeleteAllItems();
    Frame().WorkTree().FillCategoryTree();
    Frame().DateTree().DeleteAllItems();
    Frame().DateTree().FillDateTree();
  }
  // The Completed command on the current work, as a click on the work does.
  CPravenorView& OpenNew(const COleDateTime& date = COleDateTime(2010, 5, 14, 15, 30, 0)) {
    Frame().SetCurrentWorkId(work_);
    Frame().SetCurrentWorkText(u"Plans");
    app_.OnNewCompletedTask();
    CPravenorView& view = ActiveView();
    view.m_taskDate = date;
    view.UpdateData(FALSE);  // the title is still empty: nothing is created
    return view;
  }
  CPravenorView& OpenExisting(int taskId) {
    Frame().SetRecordId(taskId);
    Frame().SetCurrentWorkId(work_);
    Frame().SetCurrentWorkText(u"Plans");
    Frame().SetOpeningTask(1);
    app_.OnNewCompletedTask();
    Frame().SetOpeningTask(0);
    return ActiveView();
  }
  CPravenorView& ActiveView() {
    CMDIChildWnd* child = Frame().MDIGetActive();
    EXPECT_NE(child, nullptr);
    auto* view = dynamic_cast<CPravenorView*>(child->GetActiveView());
    EXPECT_NE(view, nullptr);
    return *view;
  }
  // Types the text one character at a time, as the edit's changes come.
  void Type(CPravenorView& view, int id, const std::u16string& text) {
    for (std::size_t i = 1; i <= text.size(); ++i) {
      view.GetDlgItem(id)->SetWindowText(text.substr(0, i).c_str());
      if (id == IDC_TASK_TITLE) view.OnTitleChange();
    }
  }
  Table Rows(const std::string& sql) { return RawDb(folder_.Database()).Rows(sql); }
  // The program's loop runs dry, pre-translation included.
  void Pump() {
    MSG peek{};
    for (int guard = 0; guard < 10000 && ::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE); ++guard)
      if (!app_.PumpMessage()) break;
    pv::test::PumpUntilIdle();
  }
  // Characters typed on the keyboard into the focused control.
  void TypeKeys(std::u16string_view text) {
    pv::test::TypeText(text);
    Pump();
  }
  void Key(UINT vk) {
    pv::test::KeyPress(vk);
    Pump();
  }
  std::string Source(const std::string& name, const std::string& content = "data") {
    const fs::path dir = fs::path(folder_.Path()) / "sources";
    fs::create_directories(dir);
    std::ofstream(dir / name) << content;
    return (dir / name).string();
  }

  // A task "Review" with one attachment, note.txt: its row and its copy.
  int AddTaskWithNote() {
    const int taid = AddTask(work_, u"Review", 1);
    RawExec("insert into files (filename,extendionname,taid) values ('note','txt'," + std::to_string(taid) + ")");
    const fs::path folder = fs::path(folder_.Path()) / "Attachment";
    fs::create_directories(folder);
    std::ofstream(folder / "note.txt") << "note";
    Refill();
    return taid;
  }
  // A click on the first row's name, Modify, and "note" typed over: the
  // rename open with `typed` in its editor, not applied.
  void TypeOverNote(CFileReportControl& grid, std::u16string_view typed) {
    CTKReportRow* row = grid.GetBodyRows()->GetAt(0);
    CPoint at = CRect(row->GetItemRect(row->GetRecord()->GetItem(0))).CenterPoint();
    grid.ClientToScreen(&at);
    pv::test::MouseMove(at.x, at.y);
    pv::test::Click(at.x, at.y);
    Pump();
    Frame().SendMessage(WM_COMMAND, ID_ATTACHMENT_RENAME);
    Pump();
    ASSERT_TRUE(grid.IsEditMode());
    Key(VK_END);
    for (int i = 0; i < 4; ++i) Key(VK_BACK);
    TypeKeys(typed);
  }

  static std::string CellName(CFileReportControl& grid) {
    return Narrow(grid.GetBodyRows()->GetAt(0)->GetRecord()->GetItem(0)->GetCaption(nullptr));
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  int work_ = 0;
  int other_ = 0;
};

TEST_F(CompletedFormTest, FirstTitleCreatesTheTaskOnceWithItsItemsInBothTrees) {
  CPravenorView& view = OpenNew();
  EXPECT_EQ(Rows("select count(*) from task"), (Table{{"1"}}));  // only the 17th's task
  Type(view, IDC_TASK_TITLE, u"Meeting");
  // 40312 is 14 May 2010 at midnight.
  const Table tasks =
      Rows("select taid,tasktitle,tasktype,tid,tasktime=40312 from task where taid<>" + std::to_string(other_));
  ASSERT_EQ(tasks.size(), 1u);
  const std::string taid = tasks[0][0];
  EXPECT_EQ(tasks[0][1], "M");
  EXPECT_EQ(tasks[0][2], "1");
  EXPECT_EQ(tasks[0][3], std::to_string(work_));
  EXPECT_EQ(tasks[0][4], "1");
  EXPECT_EQ(Rows("select taid from details"), (Table{{taid}}));
  const std::string all = viewstest::Joined(viewstest::Outline(Frame().WorkTree()));
  EXPECT_NE(all.find("      M=" + taid + " #0383FB"), std::string::npos) << all;
  const std::string days = viewstest::Joined(viewstest::Outline(Frame().DateTree()));
  // The new day goes before the 17th, opened down to its task.
  EXPECT_NE(days.find("2010.5.14 Friday E\n        Plans.M=" + taid + " #0383FB\n      2010.5.17 Monday"),
            std::string::npos)
      << days;
}

// A new task refused by the database, typed into the title as a user
// types. A read-only file refuses every keystroke alike: the user is told
// once and the keystrokes after it are not tried. Another program's lock
// may pass: the next keystroke tries again and makes the task.
TEST_F(CompletedFormTest, AReadOnlyDatabaseRefusesTheNewTaskWithOneBoxNotOnePerKeystroke) {
  // Opened again as a full disk opens it: read-only, the log written into
  // the file first (a read-only open cannot read a log).
  Store().CloseDatabase();
  RawExec("PRAGMA wal_checkpoint(TRUNCATE)");
  pv::ado::SimulateFullDiskAtNextOpenForTesting();
  ASSERT_EQ(Store().OpenDatabase(), 2);
  ASSERT_TRUE(Store().IsReadOnly());
  CPravenorView& view = OpenNew();
  view.GetDlgItem(IDC_TASK_TITLE)->SetFocus();
  boxes_.Clear();
  TypeKeys(u"Meeting");
  ASSERT_EQ(boxes_.Shown().size(), 1u) << "one box a keystroke";
  const std::string told = pv::Utf16ToUtf8(boxes_.Last().text);
  EXPECT_NE(told.find("the change was not saved"), std::string::npos) << told;
  EXPECT_EQ(Narrow(view.m_strTitle), "Meeting");
  EXPECT_FALSE(view.TaskExists());
  EXPECT_EQ(Rows("select count(*) from task"), (Table{{"1"}}));
}

// Another program's lock met as the title is typed: no box then (on the
// desktop it would take the keys typed next) and no try at each key (each
// would wait for the lock); the title is tried again as it is left: told
// once while held, and stored once the lock is gone.
TEST_F(CompletedFormTest, ANewTaskRefusedByAnotherProgramsLockIsTriedAgainWhenTheTitleIsLeft) {
  CPravenorView& view = OpenNew();
  CWnd* title = view.GetDlgItem(IDC_TASK_TITLE);
  CWnd* personnel = view.GetDlgItem(IDC_TASK_PERSONNEL);
  title->SetFocus();
  LockingProcess other(folder_.Database(), 60000);
  boxes_.Clear();
  TypeKeys(u"M");
  EXPECT_TRUE(boxes_.Shown().empty()) << "a box as the title was typed";
  EXPECT_FALSE(view.TaskExists());
  personnel->SetFocus();
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  const std::string told = pv::Utf16ToUtf8(boxes_.Last().text);
  EXPECT_NE(told.find("is locked by another process"), std::string::npos) << told;
  EXPECT_FALSE(view.TaskExists());
  other.End();
  title->SetFocus();
  TypeKeys(u"e");
  EXPECT_FALSE(view.TaskExists()) << "tried at a keystroke";
  personnel->SetFocus();
  EXPECT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_TRUE(view.TaskExists());
  EXPECT_EQ(Rows("select tasktitle from task where taid<>" + std::to_string(other_)), (Table{{"Me"}}));
}

TEST_F(CompletedFormTest, SaveStoresEveryFieldWithQuotesAndRelabelsBothItems) {
  CPravenorView& view = OpenNew();
  Type(view, IDC_TASK_TITLE, u"M");
  view.GetDlgItem(IDC_TASK_TITLE)->SetWindowText(u"O'Brien's review");
  view.GetDlgItem(IDC_TASK_PERSONNEL)->SetWindowText(u"O'Brien");
  view.GetDlgItem(IDC_TASK_PLACE)->SetWindowText(u"Room 'B'");
  view.GetDlgItem(IDC_TASK_BRIEF)->SetWindowText(u"It's short");
  view.GetDlgItem(IDC_TASK_DETAIL)->SetWindowText(u"Line one\r\nDon't forget");
  view.OnSaveTask();
  EXPECT_EQ(Rows("select tasktitle,personnel,place,brief from task where taid=" + std::to_string(view.GetTaskId())),
            (Table{{"O'Brien's review", "O'Brien", "Room 'B'", "It's short"}}));
  EXPECT_EQ(Rows("select detail from details"), (Table{{"Line one\r\nDon't forget"}}));
  EXPECT_EQ(Narrow(Frame().WorkTree().GetItemText(view.m_hWorkTreeItem)), "O'Brien's review");
  EXPECT_EQ(Narrow(Frame().DateTree().GetItemText(view.m_hDateTreeItem)), "Plans.O'Brien's review");
  EXPECT_TRUE(boxes_.Shown().empty());

  // An empty title is refused in plain words.
  view.GetDlgItem(IDC_TASK_TITLE)->SetWindowText(u"");
  view.OnSaveTask();
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(pv::Utf16ToUtf8(boxes_.Last().text), "tasktitle不能为空");
  EXPECT_EQ(Rows("select tasktitle from task where taid=" + std::to_string(view.GetTaskId())),
            (Table{{"O'Brien's review"}}));

  // A Save the database refuses leaves the labels as the database has them.
  Store().CloseDatabase();
  boxes_.Clear();
  view.GetDlgItem(IDC_TASK_TITLE)->SetWindowText(u"Lost");
  view.OnSaveTask();
  EXPECT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(Narrow(Frame().WorkTree().GetItemText(view.m_hWorkTreeItem)), "O'Brien's review");
  EXPECT_EQ(Narrow(Frame().DateTree().GetItemText(view.m_hDateTreeItem)), "Plans.O'Brien's review");
}

TEST_F(CompletedFormTest, DeleteAsksAndRemovesEveryRowAndBothItemsOnlyOnYes) {
  CPravenorView& view = OpenNew();
  Type(view, IDC_TASK_TITLE, u"M");
  const int taid = view.GetTaskId();
  view.OnAddIncomeExpenditure();
  AttachFile(&view.m_attachmentGrid, CString(pv::Utf8ToUtf16(Source("plan.doc")).c_str()), taid, nullptr);
  ASSERT_EQ(Rows("select count(*) from files"), (Table{{"1"}}));
  ASSERT_EQ(Rows("select count(*) from financial"), (Table{{"1"}}));

  boxes_.Answer(IDNO);
  view.OnDeleteTask();
  EXPECT_EQ(Rows("select count(*) from task"), (Table{{"2"}}));
  EXPECT_NE(view.m_hWorkTreeItem, nullptr);

  boxes_.Answer(IDYES);
  view.OnDeleteTask();
  for (const char* table : {"task", "files", "financial", "details"})
    EXPECT_EQ(Rows(std::string("select count(*) from ") + table + " where taid=" + std::to_string(taid)),
              (Table{{"0"}}))
        << table;
  EXPECT_EQ(Rows("select tasktitle from task"), (Table{{"Later"}}));
  const std::string all = viewstest::Joined(viewstest::Outline(Frame().WorkTree())) +
                          viewstest::Joined(viewstest::Outline(Frame().DateTree()));
  EXPECT_EQ(all.find("M=" + std::to_string(taid)), std::string::npos) << all;
  EXPECT_NE(all.find("Later="), std::string::npos) << all;
  EXPECT_TRUE(fs::exists(fs::path(folder_.Path()) / "Attachment" / "plan.doc"));
  EXPECT_EQ(Frame().MDIGetActive(), nullptr);
}

TEST_F(CompletedFormTest, IncomeItemsNeedTheTaskAndTakeTheNextItemNumber) {
  CPravenorView& view = OpenNew();
  view.OnAddIncomeExpenditure();  // no task yet: nothing stored, the title still creates it
  EXPECT_TRUE(Rows("select * from financial").empty());
  Type(view, IDC_TASK_TITLE, u"M");
  EXPECT_TRUE(view.TaskExists());
  view.OnAddIncomeExpenditure();
  view.OnAddIncomeExpenditure();
  const std::string t = std::to_string(view.GetTaskId());
  EXPECT_EQ(Rows("select fiid,Item,income,expenditure,taid from financial order by fiid"),
            (Table{{"1", "", "0", "0", t}, {"2", "", "0", "0", t}}));
  EXPECT_EQ(view.m_incomeGrid.GetBodyRows()->GetCount(), 2);

  // An edit the database refuses (Item holds 30 characters) is undone and said.
  CTKReportRecord* record = view.m_incomeGrid.GetBodyRows()->GetAt(0)->GetRecord();
  auto* item = static_cast<CTKReportRecordItemVariant*>(record->GetItem(0));
  item->SetValue(COleVariant(CString(std::u16string(31, u'x'))));
  ReportItemNotify nm{};
  nm.hdr.hwndFrom = view.m_incomeGrid.m_hWnd;
  nm.hdr.idFrom = IDC_TASK_INCOME;
  nm.hdr.code = static_cast<UINT>(TK_NM_REPORT_VALUECHANGED);
  nm.pRow = view.m_incomeGrid.GetBodyRows()->GetAt(0);
  nm.pItem = item;
  LRESULT result = 0;
  view.OnIncomeExpenditureValueChanged(&nm.hdr, &result);
  EXPECT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(Narrow(view.m_incomeGrid.GetBodyRows()->GetAt(0)->GetRecord()->GetItem(0)->GetCaption(nullptr)), "");
  EXPECT_EQ(Rows("select Item from financial where fiid=1"), (Table{{""}}));
}

TEST_F(CompletedFormTest, AttachmentsOpenThroughTheShellAndExistingTasksLoadAgain) {
  const int taid = AddTask(work_, u"Review", 1);
  RawExec("insert into details (detail,taid) values ('Notes'," + std::to_string(taid) + ")");
  Refill();
  CPravenorView& view = OpenExisting(taid);
  EXPECT_TRUE(view.TaskExists());
  EXPECT_EQ(Narrow(view.m_strTitle), "Review");
  EXPECT_EQ(Narrow(view.m_strDetail), "Notes");
  EXPECT_EQ(Frame().WorkTree().GetItemData(view.m_hWorkTreeItem), static_cast<DWORD_PTR>(taid));

  ASSERT_TRUE(AttachFile(&view.m_attachmentGrid, CString(pv::Utf8ToUtf16(Source("README")).c_str()), taid, nullptr));
  EXPECT_EQ(Rows("select filename,extendionname,taid from files"), (Table{{"README", "", std::to_string(taid)}}));
  view.m_attachmentGrid.GetSelectedRows()->Select(view.m_attachmentGrid.GetBodyRows()->GetAt(0));
  pv::shell::ClearShellExecuteCalls();
  LRESULT result = 0;
  NMHDR hdr{view.m_attachmentGrid.m_hWnd, IDC_TASK_ATTACHMENTS, static_cast<UINT>(NM_DBLCLK)};
  view.OnAttachmentDblClk(&hdr, &result);
  const auto calls = pv::shell::ShellExecuteCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(pv::Utf16ToUtf8(calls[0].verb), "open");
  EXPECT_EQ(fs::path(pv::Utf16ToUtf8(calls[0].file)), fs::path(folder_.Path()) / "Attachment" / "README");
}

TEST_F(CompletedFormTest, RenamingMovesTheCopyAndTheRowTogetherOrNeither) {
  CPravenorView& view = OpenNew();
  Type(view, IDC_TASK_TITLE, u"M");
  const fs::path folder = fs::path(folder_.Path()) / "Attachment";
  ASSERT_TRUE(AttachFile(&view.m_attachmentGrid, CString(pv::Utf8ToUtf16(Source("plan.doc", "plan")).c_str()),
                         view.GetTaskId(), nullptr));
  std::ofstream(folder / "taken.doc") << "another";
  CFileReportControl& grid = view.m_attachmentGrid;
  // Rename on the row, then the edit ends with the typed name.
  auto rename = [&](const std::u16string& name) {
    grid.GetSelectedRows()->Select(grid.GetBodyRows()->GetAt(0));
    grid.SetFocusedRow(grid.GetBodyRows()->GetAt(0), FALSE);
    view.OnRenameAttachment();
    CTKReportRecordItem* item = grid.GetBodyRows()->GetAt(0)->GetRecord()->GetItem(0);
    static_cast<CTKReportRecordItemVariant*>(item)->SetValue(COleVariant(CString(name)));
    ReportItemNotify nm{};
    nm.hdr.code = static_cast<UINT>(TK_NM_REPORT_VALUECHANGED);
    nm.pRow = grid.GetBodyRows()->GetAt(0);
    nm.pItem = item;
    LRESULT result = 0;
    boxes_.Clear();
    view.OnAttachmentValueChanged(&nm.hdr, &result);
    EXPECT_FALSE(grid.IsAllowEdit());
  };
  struct Case {
    std::u16string name;
    const char* message;  // the one box's text
  } cases[] = {
      {u"", "file name cannot be null"},
      {u"taken", "file name is exist ,change name"},
      // Typed in the grid: the advice is to type another name, not to
      // rename a file and add it again.
      {u"a/b",
       "The file name may not contain '/' or '\\'; the attachment keeps its name. To rename it, choose Modify and "
       "type another name."},
      {u"..",
       "The file name may not contain \"..\"; the attachment keeps its name. To rename it, choose Modify and type "
       "another name."},
      {std::u16string(41, u'n'),
       "The file name is longer than 40 characters; the attachment keeps its name. To rename it, choose Modify and "
       "type another name."},
  };
  for (const auto& c : cases) {
    rename(c.name);
    ASSERT_EQ(boxes_.Shown().size(), 1u) << pv::Utf16ToUtf8(c.name);
    EXPECT_EQ(pv::Utf16ToUtf8(boxes_.Last().text), c.message);
    EXPECT_EQ(CellName(grid), "plan");
    EXPECT_EQ(Rows("select filename from files"), (Table{{"plan"}}));
    EXPECT_TRUE(fs::exists(folder / "plan.doc"));
  }
  // A double click inside a rename (the row still bears the remembered
  // name) opens nothing.
  pv::shell::ClearShellExecuteCalls();
  NMHDR hdr{grid.m_hWnd, IDC_TASK_ATTACHMENTS, static_cast<UINT>(NM_DBLCLK)};
  LRESULT result = 0;
  view.OnAttachmentDblClk(&hdr, &result);
  EXPECT_TRUE(pv::shell::ShellExecuteCalls().empty());

  rename(u"O'Brien budget");
  EXPECT_TRUE(boxes_.Shown().empty());
  EXPECT_EQ(Rows("select filename,extendionname from files"), (Table{{"O'Brien budget", "doc"}}));
  EXPECT_FALSE(fs::exists(folder / "plan.doc"));
  EXPECT_EQ(Read(folder / "O'Brien budget.doc"), "plan");
  EXPECT_EQ(Read(folder / "taken.doc"), "another");

  // Delete removes the row, never the copy.
  grid.SetFocusedRow(grid.GetBodyRows()->GetAt(0), FALSE);
  view.OnDeleteAttachment();
  EXPECT_TRUE(Rows("select * from files").empty());
  EXPECT_EQ(grid.GetBodyRows()->GetCount(), 0);
  EXPECT_TRUE(fs::exists(folder / "O'Brien budget.doc"));
}

// ---- what the grids show on screen -------------------------------------------------------------

bool Differs(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
             std::abs(GetBValue(a) - GetBValue(b)) >
         120;
}

// The pixels of the text drawn alone, black on white, in the font.
int TextInk(CFont* font, const CString& text) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CTKImageManager::CreateDIB32(dc.GetSafeHdc(), 300, -30, nullptr);
  HGDIOBJ old = dc.SelectObject(bitmap);
  dc.FillSolidRect(0, 0, 300, 30, RGB(255, 255, 255));
  CFont* oldFont = dc.SelectObject(font);
  dc.SetTextColor(RGB(0, 0, 0));
  dc.SetBkMode(TRANSPARENT);
  CRect rc(2, 1, 300, 30);
  dc.DrawText(text, &rc, DT_SINGLELINE | DT_NOPREFIX);
  int ink = 0;
  for (int y = 0; y < 30; y++)
    for (int x = 0; x < 300; x++) ink += Differs(dc.GetPixel(x, y) & 0xFFFFFF, RGB(255, 255, 255)) ? 1 : 0;
  dc.SelectObject(oldFont);
  dc.SelectObject(old);
  ::DeleteObject(bitmap);
  return ink;
}

// The pixels of a painted cell that differ from its background.
int CellInk(CTKReportControl& grid, int row, int itemIndex) {
  CTKReportRow* r = grid.GetBodyRows()->GetAt(row);
  CTKReportColumn* column = grid.GetColumns()->Find(itemIndex);
  if (!r || !column) return -1;
  const CRect rcRow(r->GetRect());
  const CRect cell(column->m_rcColumn.left, rcRow.top, column->m_rcColumn.right - 1, rcRow.bottom - 1);
  const COLORREF back = pv::test::WindowPixel(grid.m_hWnd, cell.right - 2, cell.bottom - 2) & 0xFFFFFF;
  int ink = 0;
  for (int y = cell.top; y < cell.bottom; y++)
    for (int x = cell.left; x < cell.right - 1; x++)
      ink += Differs(pv::test::WindowPixel(grid.m_hWnd, x, y) & 0xFFFFFF, back) ? 1 : 0;
  return ink;
}

// The form's window fills the desktop, so that no part of its grids is
// clipped away by its frame; then the grids paint, nothing selected.
void PaintGrids(std::initializer_list<CTKReportControl*> grids) {
  CWnd* frame = (*grids.begin())->GetParentFrame();
  if (CWnd* main = frame ? frame->GetParentFrame() : nullptr) main->ShowWindow(SW_MAXIMIZE);
  if (frame) frame->ShowWindow(SW_MAXIMIZE);
  pv::test::PumpUntilIdle();
  for (CTKReportControl* grid : grids) {
    grid->GetSelectedRows()->Clear();
    grid->AdjustLayout();
    grid->RedrawControl();
    grid->UpdateWindow();
  }
  pv::test::PumpUntilIdle();
}

// A rename typed and still open ("a/b", which no name may hold) when the
// user asks the form for something else: the refusal is said once, the row
// keeps its name, and what was asked is done on the row as it is after the
// refusal: Modify opens the editor on it again (also after Close Other has
// closed the other forms around the open rename), Delete deletes it.
TEST_F(CompletedFormTest, ACommandAskedWhileARefusedRenameIsOpenWorksOnTheRowAsItIsAfterTheRefusal) {
  struct Case {
    const char* name;
    bool closeOtherFirst;
    UINT command;
    bool rowStays;
  } const cases[] = {
      {"Modify again", false, ID_ATTACHMENT_RENAME, true},
      {"Close Other, then Modify again", true, ID_WINDOW_CLOSE_OTHER, true},
      {"Delete", false, ID_ATTACHMENT_DELETE, false},
  };
  const fs::path folder = fs::path(folder_.Path()) / "Attachment";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int taid = AddTaskWithNote();
    if (c.closeOtherFirst) OpenExisting(other_);
    CPravenorView& view = OpenExisting(taid);
    Frame().ShowWindow(SW_MAXIMIZE);
    Frame().MDIMaximize(Frame().MDIGetActive());
    Pump();
    CFileReportControl& grid = view.m_attachmentGrid;
    ASSERT_EQ(grid.GetBodyRows()->GetCount(), 1);
    auto command = [&](UINT id) {
      Frame().SendMessage(WM_COMMAND, id);
      Pump();
    };
    ASSERT_NO_FATAL_FAILURE(TypeOverNote(grid, u"a/b"));
    boxes_.Clear();
    if (c.closeOtherFirst) {
      command(ID_WINDOW_CLOSE_OTHER);
      EXPECT_EQ(Documents(u"Completed"), 1);
    }
    command(c.command == ID_WINDOW_CLOSE_OTHER ? ID_ATTACHMENT_RENAME : c.command);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(pv::Utf16ToUtf8(boxes_.Last().text),
              "The file name may not contain '/' or '\\'; the attachment keeps its name. To rename it, choose Modify "
              "and type another name.");
    EXPECT_TRUE(fs::exists(folder / "note.txt"));
    if (c.rowStays) {
      ASSERT_EQ(grid.GetBodyRows()->GetCount(), 1);
      EXPECT_EQ(CellName(grid), "note");
      EXPECT_EQ(Rows("select filename,extendionname from files"), (Table{{"note", "txt"}}));
      // The editor is open again, on the row the grid shows now.
      ASSERT_TRUE(grid.IsEditMode());
      ASSERT_NE(grid.GetActiveItemArgs(), nullptr);
      EXPECT_EQ(grid.GetActiveItemArgs()->pRow, grid.GetBodyRows()->GetAt(0));
      CString text;
      grid.GetInplaceEdit()->GetWindowText(text);
      EXPECT_EQ(Narrow(text), "note");
      Key(VK_ESCAPE);
      Key(VK_RETURN);
      EXPECT_EQ(boxes_.Shown().size(), 1u);
    } else {
      EXPECT_EQ(grid.GetBodyRows()->GetCount(), 0);
      EXPECT_TRUE(Rows("select * from files").empty());
    }
    Frame().SendMessage(WM_COMMAND, ID_WINDOW_CLOSE_ALL);
    Pump();
    RawExec("delete from files");
  }
}

// Delete with a rename open whose name may be stored: the rename is stored
// without a word before the row goes, so nothing says the name could not
// be stored, and the copy keeps the new name.
TEST_F(CompletedFormTest, DeleteWithAGoodRenameOpenSaysNothing) {
  const fs::path folder = fs::path(folder_.Path()) / "Attachment";
  CPravenorView& view = OpenExisting(AddTaskWithNote());
  Frame().ShowWindow(SW_MAXIMIZE);
  Frame().MDIMaximize(Frame().MDIGetActive());
  Pump();
  CFileReportControl& grid = view.m_attachmentGrid;
  ASSERT_EQ(grid.GetBodyRows()->GetCount(), 1);
  ASSERT_NO_FATAL_FAILURE(TypeOverNote(grid, u"budget"));
  boxes_.Clear();
  Frame().SendMessage(WM_COMMAND, ID_ATTACHMENT_DELETE);
  Pump();
  EXPECT_TRUE(boxes_.Shown().empty()) << (boxes_.Shown().empty() ? "" : pv::Utf16ToUtf8(boxes_.Last().text));
  EXPECT_EQ(grid.GetBodyRows()->GetCount(), 0);
  EXPECT_TRUE(Rows("select * from files").empty());
  EXPECT_EQ(Read(folder / "budget.txt"), "note");
}

TEST_F(CompletedFormTest, AnExistingTasksGridsShowItsIncomeRowsAndAttachmentOnScreen) {
  const int taid = AddTask(work_, u"Sale", 1);
  const std::string t = std::to_string(taid);
  RawExec("insert into financial (fiid,Item,income,expenditure,remarks,taid) values (1,'wages',250,0,'May'," + t + ")");
  RawExec("insert into financial (fiid,Item,income,expenditure,remarks,taid) values (2,'rent',0,75.5,''," + t + ")");
  RawExec("insert into files (filename,extendionname,taid) values ('plan','doc'," + t + ")");
  Refill();
  CPravenorView& view = OpenExisting(taid);
  ASSERT_EQ(view.m_incomeGrid.GetBodyRows()->GetCount(), 2);
  ASSERT_EQ(view.m_attachmentGrid.GetBodyRows()->GetCount(), 1);
  PaintGrids({&view.m_incomeGrid, &view.m_attachmentGrid});
  CFont* font = view.m_incomeGrid.GetPaintManager()->GetTextFont();
  struct Cell {
    CTKReportControl* grid;
    int row, item;
    const char16_t* text;
  } cells[] = {{&view.m_incomeGrid, 0, 0, u"wages"},  {&view.m_incomeGrid, 0, 1, u"250"},
               {&view.m_incomeGrid, 0, 3, u"May"},    {&view.m_incomeGrid, 1, 0, u"rent"},
               {&view.m_incomeGrid, 1, 2, u"75.5"},   {&view.m_attachmentGrid, 0, 0, u"plan"},
               {&view.m_attachmentGrid, 0, 1, u"doc"}};
  for (const Cell& c : cells) {
    SCOPED_TRACE(Narrow(CString(c.text)));
    CTKReportRecordItem* item = c.grid->GetBodyRows()->GetAt(c.row)->GetRecord()->GetItem(c.item);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Narrow(item->GetCaption(nullptr)), Narrow(CString(c.text)));
    const int expected = TextInk(font, c.text);
    ASSERT_GT(expected, 10);
    EXPECT_NEAR(CellInk(*c.grid, c.row, c.item), expected, expected / 5);
  }
  // An empty remark shows nothing.
  EXPECT_EQ(CellInk(view.m_incomeGrid, 1, 3), 0);
}

// The income grid's keys, as the program's loop takes them (pre-translation
// included): Tab goes from cell to cell of an item and on to the next row,
// Shift+Tab back, each cell opening for typing while the grid is editable;
// past the last cell (before the first) Tab goes on through the form. Enter
// ends an edit and leaves the grid the keys; the arrows move between cells.
// What is typed lands in the cell that shows open, and is stored.
TEST_F(CompletedFormTest, TabInTheIncomeGridMovesFromCellToCellAndLeavesAtItsEnds) {
  const int taid = AddTask(work_, u"Sale", 1);
  RawExec("insert into financial (fiid,Item,income,expenditure,remarks,taid) values (1,'wages',250,0,'May'," +
          std::to_string(taid) + ")");
  Refill();
  CPravenorView& view = OpenExisting(taid);
  Frame().ShowWindow(SW_SHOW);
  view.OnAddIncomeExpenditure();  // row 1, its Item open
  Pump();
  CFileReportControl& grid = view.m_incomeGrid;
  // Where the keys go: "edit r:c" (the cell open for typing), "grid r:c"
  // (the focused cell, none open) or the form's field that has the focus.
  auto where = [&]() -> std::string {
    const HWND focus = ::GetFocus();
    auto cell = [&] {
      CTKReportRow* row = grid.GetFocusedRow();
      CTKReportColumn* column = grid.GetFocusedColumn();
      return (row ? std::to_string(row->GetIndex()) : "-") + ":" +
             (column ? std::to_string(column->GetItemIndex()) : "-");
    };
    CTKReportInplaceEdit* edit = grid.GetInplaceEdit();
    if (edit && edit->m_hWnd && focus == edit->m_hWnd && edit->IsWindowVisible()) return "edit " + cell();
    if (focus == grid.m_hWnd) return "grid " + cell();
    return focus ? "field " + std::to_string(::GetDlgCtrlID(focus)) : "none";
  };
  ASSERT_EQ(where(), "edit 1:0");
  const std::string attachments = "field " + std::to_string(IDC_TASK_ATTACHMENTS);
  struct Step {
    const char* keys;  // a text typed, a key's name, or "Shift+Tab"
    std::string then;
  } steps[] = {
      {"Seed", "edit 1:0"},      {"Shift+Tab", "edit 0:3"}, {"Tab", "edit 1:0"},   {"Tab", "edit 1:1"},
      {"12", "edit 1:1"},        {"Tab", "edit 1:2"},       {"Tab", "edit 1:3"},   {"x", "edit 1:3"},
      {"Tab", attachments},      {"Shift+Tab", "grid 1:3"}, {"Shift+Tab", "edit 1:2"}, {"Enter", "grid 1:2"},
      {"Tab", "edit 1:3"},       {"Enter", "grid 1:3"},     {"Left", "grid 1:2"},  {"Up", "grid 0:2"},
      {"Right", "grid 0:3"},     {"Down", "grid 1:3"},      {"Tab", attachments},
  };
  for (const Step& step : steps) {
    const std::string keys = step.keys;
    const std::pair<const char*, UINT> named[] = {{"Tab", VK_TAB},   {"Enter", VK_RETURN}, {"Left", VK_LEFT},
                                                  {"Right", VK_RIGHT}, {"Up", VK_UP},        {"Down", VK_DOWN}};
    const auto key = std::find_if(std::begin(named), std::end(named), [&](const auto& n) { return keys == n.first; });
    if (key != std::end(named)) {
      Key(key->second);
    } else if (keys == "Shift+Tab") {
      pv::test::KeyDown(VK_SHIFT);
      Key(VK_TAB);
      pv::test::KeyUp(VK_SHIFT);
      Pump();
    } else {
      pv::test::TypeText(std::u16string(keys.begin(), keys.end()));
      Pump();
    }
    EXPECT_EQ(where(), step.then) << "after " << keys;
  }
  EXPECT_EQ(Rows("select Item,income,expenditure,remarks from financial order by fiid"),
            (Table{{"wages", "250", "0", "May"}, {"Seed", "12", "0", "x"}}));
}

// An amount the cell cannot take (beyond what the column's single precision
// holds, or no number at all) is not dropped without a word: it is refused
// as other refused cells are, saying why, and the cell shows the stored
// amount again. An amount it can take is stored without a word.
TEST_F(CompletedFormTest, AnAmountTheColumnCannotHoldIsRefusedSayingWhy) {
  const int taid = AddTask(work_, u"Sale", 1);
  Refill();
  CPravenorView& view = OpenExisting(taid);
  Frame().ShowWindow(SW_SHOW);
  CFileReportControl& grid = view.m_incomeGrid;
  struct Case {
    const char* what;
    int tabs;  // from the new item's name to its amount
    std::u16string typed;
    const char* told;  // the one box; none when null
    Table stored;      // income and expenditure of the new item
  } const cases[] = {
      {"an income of 41 nines", 1, std::u16string(41, u'9'),
       "The change could not be stored: The value is out of range for the field 'income' (SINGLE).", {{"0", "0"}}},
      {"an expenditure beyond the range", 2, u"-5e39",
       "The change could not be stored: The value is out of range for the field 'expenditure' (SINGLE).",
       {{"0", "0"}}},
      {"an income that is no number", 1, u"12 pounds",
       "The change could not be stored: Data type mismatch: the value cannot be stored in the field 'income' "
       "(SINGLE).",
       {{"0", "0"}}},
      {"an income it holds", 1, u"12.50", nullptr, {{"12.5", "0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view.OnAddIncomeExpenditure();  // the new item's name open
    Pump();
    const int fiid = std::stoi(Rows("select max(fiid) from financial")[0][0]);
    for (int i = 0; i < c.tabs; ++i) Key(VK_TAB);
    boxes_.Clear();
    TypeKeys(c.typed);
    Key(VK_TAB);
    if (c.told) {
      ASSERT_EQ(boxes_.Shown().size(), 1u);
      EXPECT_EQ(pv::Utf16ToUtf8(boxes_.Last().text), c.told);
      // The refused cell shows what is stored.
      ASSERT_NE(grid.GetFocusedRow(), nullptr);
      EXPECT_EQ(Narrow(grid.GetFocusedRow()->GetRecord()->GetItem(c.tabs)->GetCaption(nullptr)), "0");
    } else {
      EXPECT_TRUE(boxes_.Shown().empty()) << pv::Utf16ToUtf8(boxes_.Last().text);
    }
    EXPECT_EQ(Rows("select income,expenditure from financial where fiid=" + std::to_string(fiid)), c.stored);
    grid.EditItem(nullptr);
    Pump();
  }
}

}  // namespace
