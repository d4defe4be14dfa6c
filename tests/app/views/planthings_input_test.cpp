// The scheduled-task form worked as a user works it: files dropped on the
// attachment grid, renamed, opened by double click and deleted; a reminder
// flagged for a text message by a click in its message column; the task
// deleted. Everything through the painted windows and scripted input.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/views/planstore.h"
#include "app/views/planthings.h"
#include "app/views/treetasks.h"
#include "platform/shell/shellapi.h"
#include "platform/window/test_input.h"
#include "tests/support/fixture_reset.h"
#include "tests/support/modal_box.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrow.h"
#include "toolkit/report/reportrows.h"
#include "toolkit/report/reportinplacebutton.h"
#include "toolkit/report/reportinplaceedit.h"
#include "toolkit/report/reportinplacelist.h"
#include "toolkit/report/reportitemeditoptions.h"
#include "views_fixture.h"

namespace {

using viewstest::Narrow;
namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PlanInputTest : public viewstest::ViewsTest {
 protected:
  void SetUp() override {
    pvtest::ResetDesktop();
    pv::test::SetScreen(1600, 1400);
    pvtest::ResetShell();
    Start();
    work_ = AddWork(u"Garden", 1);
  }
  void TearDown() override { pvtest::ResetShell(); }
  // The task's form opened as a click in the tree opens it, with room for
  // the whole form.
  CPlanThingsView* Open(int taid) {
    RefillWorkTree();
    RefillDateTree();
    Frame().SetCurrentWorkId(work_);
    Frame().SetCurrentWorkText(u"Garden");
    Frame().SetRecordId(taid);
    Frame().SetOpeningTask(1);
    app_.m_openExistingTask = true;
    app_.OnNewScheduledTask();
    Frame().SetOpeningTask(0);
    app_.m_openExistingTask = false;
    CMDIChildWnd* child = Frame().MDIGetActive();
    if (!child) return nullptr;
    Frame().ShowWindow(SW_MAXIMIZE);
    Frame().MDIMaximize(child);
    pv::test::PumpUntilIdle();
    return dynamic_cast<CPlanThingsView*>(child->GetActiveView());
  }
  // A task "Water" with one reminder, its form open; the reminder's id.
  CPlanThingsView* OpenWithReminder(int* rid) {
    const int taid = InsertScheduledTask(Store(), u"Water", work_, COleDateTime(2012, 6, 1, 0, 0, 0));
    *rid = InsertReminder(Store(), taid, COleDateTime(2012, 6, 1, 8, 0, 0));
    return Open(taid);
  }
  // A task "Water" with one reminder, its form open, the database refusing
  // every change of a reminder, and "Call Bob" typed into the reminder's
  // content by Modify: Enter ends the edit. The form's reminder grid.
  CFileReportControl* TypeIntoARefusedReminder() {
    const int taid = InsertScheduledTask(Store(), u"Water", work_, COleDateTime(2012, 6, 1, 0, 0, 0));
    InsertReminder(Store(), taid, COleDateTime(2012, 6, 1, 8, 0, 0));
    CPlanThingsView* view = Open(taid);
    if (!view || view->m_wndReminders.GetBodyRows()->GetCount() != 1) return nullptr;
    CFileReportControl& grid = view->m_wndReminders;
    RawExec("create trigger refuse before update on remind begin select raise(abort, 'read only'); end");
    const CPoint at = CellCentre(grid, 0, 0);
    pv::test::MouseMove(at.x, at.y);
    pv::test::Click(at.x, at.y);
    pv::test::PumpUntilIdle();
    Command(ID_REMINDER_MODIFY);
    pv::test::TypeText(u"Call Bob");
    return &grid;
  }
  fs::path Source(const std::string& name, const std::string& text) {
    const fs::path p = fs::path(folder_.Path()) / "source" / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
    return p;
  }
  void Drop(CWnd& grid, const fs::path& file) {
    CRect r;
    grid.GetWindowRect(&r);
    ASSERT_TRUE(pv::test::DropFiles({file.u16string()}, r.left + 20, r.top + 30));
    pv::test::PumpUntilIdle();
  }
  // The centre of a row's cell, in screen coordinates.
  CPoint CellCentre(CTKReportControl& grid, int row, int item) {
    CTKReportRow* r = grid.GetBodyRows()->GetAt(row);
    CRect cell = r->GetItemRect(r->GetRecord()->GetItem(item));
    CPoint at = cell.CenterPoint();
    grid.ClientToScreen(&at);
    return at;
  }
  int RowNamed(CTKReportControl& grid, const std::string& name) {
    for (int i = 0; i < grid.GetBodyRows()->GetCount(); ++i)
      if (Narrow(grid.GetBodyRows()->GetAt(i)->GetRecord()->GetItem(0)->GetCaption(nullptr)) == name) return i;
    return -1;
  }
  void Command(UINT id) {
    Frame().SendMessage(WM_COMMAND, id);
    pv::test::PumpUntilIdle();
  }
  // A click on the row's name, Modify, and a name of `length` characters
  // typed over: the rename open with `typed` in its editor, not applied.
  void TypeRename(CFileReportControl& grid, int row, std::size_t length, std::u16string_view typed) {
    const CPoint at = CellCentre(grid, row, 0);
    pv::test::MouseMove(at.x, at.y);
    pv::test::Click(at.x, at.y);
    pv::test::PumpUntilIdle();
    Command(ID_ATTACHMENT_RENAME);
    ASSERT_TRUE(grid.IsEditMode());
    pv::test::KeyPress(VK_END);
    for (std::size_t i = 0; i < length; ++i) pv::test::KeyPress(VK_BACK);
    pv::test::TypeText(typed);
    pv::test::PumpUntilIdle();
  }
  fs::path Attachments() { return fs::path(folder_.Path()) / "Attachment"; }
  viewstest::RawDb Raw() { return viewstest::RawDb(folder_.Database()); }

  int work_ = 0;
};

TEST_F(PlanInputTest, AttachmentsAreRenamedOpenedAndDeletedAsInTheCompletedForm) {
  const int taid = InsertScheduledTask(Store(), u"Water", work_, COleDateTime(2012, 6, 1, 0, 0, 0));
  CPlanThingsView* view = Open(taid);
  ASSERT_NE(view, nullptr);
  CFileReportControl& grid = view->m_wndAttachments;
  for (const char* name : {"plan.doc", "notes.txt", "taken.doc"}) Drop(grid, Source(name, name));
  ASSERT_EQ(grid.GetBodyRows()->GetCount(), 3);

  // Rename to a name in use: this form's own words, and the old name back.
  auto rename = [&](const std::string& from, const std::u16string& to) {
    const CPoint at = CellCentre(grid, RowNamed(grid, from), 0);
    pv::test::MouseMove(at.x, at.y);
    pv::test::Click(at.x, at.y);
    pv::test::PumpUntilIdle();
    Command(ID_ATTACHMENT_RENAME);
    pv::test::KeyPress(VK_END);
    for (size_t i = 0; i < from.size(); ++i) pv::test::KeyPress(VK_BACK);
    pv::test::TypeText(to);
    pv::test::KeyPress(VK_RETURN);
    pv::test::PumpUntilIdle();
  };
  boxes_.Clear();
  rename("plan", u"taken");
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(pv::Utf16ToUtf8(boxes_.Last().text), "filename is exist,change name");
  EXPECT_GE(RowNamed(grid, "plan"), 0);
  EXPECT_EQ(Read(Attachments() / "taken.doc"), "taken.doc");

  // A double click on the row of that rename opens nothing; on another row
  // it opens that row's copy, whichever row has the focus.
  pv::shell::ClearShellExecuteCalls();
  CPoint at = CellCentre(grid, RowNamed(grid, "plan"), 0);
  pv::test::DoubleClick(at.x, at.y);
  pv::test::PumpUntilIdle();
  EXPECT_TRUE(pv::shell::ShellExecuteCalls().empty());
  at = CellCentre(grid, RowNamed(grid, "notes"), 0);
  pv::test::DoubleClick(at.x, at.y);
  pv::test::PumpUntilIdle();
  auto calls = pv::shell::ShellExecuteCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(fs::path(pv::Utf16ToUtf8(calls[0].file)), Attachments() / "notes.txt");

  // A rename that goes: the copy and the row together.
  boxes_.Clear();
  rename("plan", u"budget");
  EXPECT_TRUE(boxes_.Shown().empty());
  EXPECT_EQ(Raw().One("select count(*) from files where filename='budget' and extendionname='doc'"), "1");
  EXPECT_EQ(Read(Attachments() / "budget.doc"), "plan.doc");
  EXPECT_FALSE(fs::exists(Attachments() / "plan.doc"));

  // Delete: the row goes, the copy stays; the same file can be attached
  // again, and its copy is the new one.
  at = CellCentre(grid, RowNamed(grid, "notes"), 0);
  pv::test::Click(at.x, at.y);
  pv::test::PumpUntilIdle();
  Command(ID_ATTACHMENT_DELETE);
  EXPECT_EQ(RowNamed(grid, "notes"), -1);
  EXPECT_EQ(Raw().One("select count(*) from files where filename='notes'"), "0");
  EXPECT_TRUE(fs::exists(Attachments() / "notes.txt"));
  boxes_.Clear();
  Drop(grid, Source("notes.txt", "notes, again"));
  EXPECT_TRUE(boxes_.Shown().empty());
  EXPECT_GE(RowNamed(grid, "notes"), 0);
  EXPECT_EQ(Read(Attachments() / "notes.txt"), "notes, again");
  // A copy another row names is still refused.
  Drop(grid, Source("taken.doc", "someone else's"));
  EXPECT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(Read(Attachments() / "taken.doc"), "taken.doc");
}

// Modify asked again while a rename the form refuses ("a/b") is still open:
// the refusal is said once, the row keeps its name and the editor opens
// again on the row the grid shows after the refusal.
TEST_F(PlanInputTest, ModifyAskedAgainWhileARefusedRenameIsOpenEditsTheRowAsItIsNow) {
  const int taid = InsertScheduledTask(Store(), u"Water", work_, COleDateTime(2012, 6, 1, 0, 0, 0));
  CPlanThingsView* view = Open(taid);
  ASSERT_NE(view, nullptr);
  CFileReportControl& grid = view->m_wndAttachments;
  Drop(grid, Source("note.txt", "note"));
  ASSERT_EQ(grid.GetBodyRows()->GetCount(), 1);
  ASSERT_NO_FATAL_FAILURE(TypeRename(grid, 0, 4, u"a/b"));
  boxes_.Clear();
  Command(ID_ATTACHMENT_RENAME);
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(pv::Utf16ToUtf8(boxes_.Last().text),
            "The file name may not contain '/' or '\\'; the attachment keeps its name. To rename it, choose Modify "
            "and type another name.");
  ASSERT_EQ(grid.GetBodyRows()->GetCount(), 1);
  EXPECT_EQ(RowNamed(grid, "note"), 0);
  EXPECT_EQ(Raw().One("select filename from files"), "note");
  EXPECT_EQ(Read(Attachments() / "note.txt"), "note");
  ASSERT_TRUE(grid.IsEditMode());
  ASSERT_NE(grid.GetActiveItemArgs(), nullptr);
  EXPECT_EQ(grid.GetActiveItemArgs()->pRow, grid.GetBodyRows()->GetAt(0));
  pv::test::KeyPress(VK_ESCAPE);
  pv::test::KeyPress(VK_RETURN);
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(grid.IsEditMode());
  EXPECT_EQ(boxes_.Shown().size(), 1u);
}

// Delete while a rename of the row is open: the rename ends first as it
// ends anywhere, a name that may be stored silently and a bad one with its
// own reason, never with a word that the name could not be stored; then
// the row goes and its copy stays.
TEST_F(PlanInputTest, DeleteWithARenameOpenEndsTheRenameBeforeTheRowGoes) {
  const int taid = InsertScheduledTask(Store(), u"Water", work_, COleDateTime(2012, 6, 1, 0, 0, 0));
  CPlanThingsView* view = Open(taid);
  ASSERT_NE(view, nullptr);
  CFileReportControl& grid = view->m_wndAttachments;
  for (const char* name : {"note.txt", "plan.doc"}) Drop(grid, Source(name, name));
  struct Case {
    const char* row;
    std::u16string typed;
    const char* told;  // the one box's text; none when null
    const char* copy;  // the copy left in the folder
    const char* left;  // FILES rows left
  } cases[] = {
      // Two different rows, so the clicks are not taken for a double click.
      {"plan", u"a/b",
       "The file name may not contain '/' or '\\'; the attachment keeps its name. To rename it, choose Modify and "
       "type another name.",
       "plan.doc", "1"},
      {"note", u"budget", nullptr, "budget.txt", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    ASSERT_NO_FATAL_FAILURE(TypeRename(grid, RowNamed(grid, c.row), 4, c.typed));
    boxes_.Clear();
    Command(ID_ATTACHMENT_DELETE);
    if (c.told) {
      ASSERT_EQ(boxes_.Shown().size(), 1u);
      EXPECT_EQ(pv::Utf16ToUtf8(boxes_.Last().text), c.told);
    } else {
      EXPECT_TRUE(boxes_.Shown().empty()) << (boxes_.Shown().empty() ? "" : pv::Utf16ToUtf8(boxes_.Last().text));
    }
    EXPECT_FALSE(grid.IsEditMode());
    EXPECT_EQ(RowNamed(grid, c.row), -1);
    EXPECT_EQ(std::to_string(grid.GetBodyRows()->GetCount()), c.left);
    EXPECT_EQ(Raw().One("select count(*) from files"), c.left);
    EXPECT_TRUE(fs::exists(Attachments() / c.copy));
  }
}

// An attachment whose copy is gone from the "Attachment" folder: a double
// click says so once, naming the file, and opens nothing; a copy that is
// there opens without a word.
TEST_F(PlanInputTest, AMissingAttachmentIsSaidOnceByName) {
  const int taid = InsertScheduledTask(Store(), u"Water", work_, COleDateTime(2012, 6, 1, 0, 0, 0));
  CPlanThingsView* view = Open(taid);
  ASSERT_NE(view, nullptr);
  CFileReportControl& grid = view->m_wndAttachments;
  for (const char* name : {"plan.doc", "gone.txt"}) Drop(grid, Source(name, name));
  ASSERT_EQ(grid.GetBodyRows()->GetCount(), 2);
  fs::remove(Attachments() / "gone.txt");
  struct Case {
    const char* row;
    std::size_t boxes;
  };
  for (const Case& c : {Case{"gone", 1}, Case{"plan", 0}}) {
    SCOPED_TRACE(c.row);
    boxes_.Clear();
    const CPoint at = CellCentre(grid, RowNamed(grid, c.row), 0);
    pv::test::DoubleClick(at.x, at.y);
    pv::test::PumpUntilIdle();
    ASSERT_EQ(boxes_.Shown().size(), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(pv::Utf16ToUtf8(boxes_.Last().caption), "Prompt");
      EXPECT_NE(pv::Utf16ToUtf8(boxes_.Last().text).find("gone.txt"), std::string::npos);
    }
  }
}

TEST_F(PlanInputTest, AClickInTheMessageColumnFlagsTheReminder) {
  int rid = 0;
  CPlanThingsView* view = OpenWithReminder(&rid);
  ASSERT_NE(view, nullptr);
  CFileReportControl& grid = view->m_wndReminders;
  CTKReportColumn* message = grid.GetColumns()->Find(5);
  ASSERT_NE(message, nullptr);
  EXPECT_TRUE(message->IsVisible());
  ASSERT_EQ(grid.GetBodyRows()->GetCount(), 1);
  grid.RedrawWindow();
  pv::test::PumpUntilIdle();
  const CPoint at = CellCentre(grid, 0, 5);
  // Inside the grid as the user sees it.
  CRect window;
  grid.GetWindowRect(&window);
  EXPECT_TRUE(window.PtInRect(at));
  pv::test::MouseMove(at.x, at.y);
  pv::test::Click(at.x, at.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Raw().One("select message<>0 from remind where rid=" + std::to_string(rid)), "1");
  EXPECT_TRUE(grid.GetBodyRows()->GetAt(0)->GetRecord()->GetItem(5)->IsChecked());
  pv::test::Click(at.x, at.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Raw().One("select message<>0 from remind where rid=" + std::to_string(rid)), "0");
}

TEST_F(PlanInputTest, DeletingTheTaskSelectsThePartsAboveItInBothTrees) {
  const int taid = InsertScheduledTask(Store(), u"Water", work_, COleDateTime(2012, 6, 1, 0, 0, 0));
  CPlanThingsView* view = Open(taid);
  ASSERT_NE(view, nullptr);
  HTREEITEM workItem = view->m_hWorkTreeItem, dateItem = view->m_hDateTreeItem;
  ASSERT_NE(workItem, nullptr);
  ASSERT_NE(dateItem, nullptr);
  HTREEITEM workParent = Frame().WorkTree().GetParentItem(workItem);
  HTREEITEM dateParent = Frame().DateTree().GetParentItem(dateItem);
  Frame().WorkTreeFlags()[CFrameState::kDeleteTask] = 1;
  Frame().DateTreeFlags()[CFrameState::kDeleteTask] = 1;
  boxes_.Answer(IDYES);
  Command(ID_TASK_DELETE);
  EXPECT_EQ(Raw().One("select count(*) from task"), "0");
  EXPECT_EQ(Frame().WorkTree().GetSelectedItem(), workParent);
  EXPECT_EQ(Frame().DateTree().GetSelectedItem(), dateParent);
  for (BYTE* flags : {Frame().WorkTreeFlags(), Frame().DateTreeFlags()}) {
    EXPECT_EQ(flags[CFrameState::kDeleteTask], 0);
    EXPECT_EQ(flags[CFrameState::kNewCompleted], 1);
    EXPECT_EQ(flags[CFrameState::kNewScheduled], 1);
  }
}

TEST_F(PlanInputTest, ARefusedReminderEditShowsWhatIsStored) {
  CFileReportControl* edited = TypeIntoARefusedReminder();
  ASSERT_NE(edited, nullptr);
  CFileReportControl& grid = *edited;
  pv::test::KeyPress(VK_RETURN);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(Raw().One("select content from remind"), "");
  ASSERT_EQ(grid.GetBodyRows()->GetCount(), 1);
  EXPECT_EQ(Narrow(grid.GetBodyRows()->GetAt(0)->GetRecord()->GetItem(0)->GetCaption(nullptr)), "");
}

// The window is closed while the refused edit's message is up (the window
// manager's close button): nothing is asked over the message, which comes
// forward; the form that showed it finishes, and the close given again then
// ("Confirm Close", Yes) closes the window, with the row as stored.
TEST_F(PlanInputTest, AWindowClosedWhileARefusedEditIsShownClosesAfterIt) {
  ASSERT_NE(TypeIntoARefusedReminder(), nullptr);
  const HWND frame = Frame().m_hWnd;
  bool shownWhileBoxUp = false;
  pvtest::ModalBoxLoop box(
      [&] {
        ::PostMessage(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
        pv::test::PumpUntilIdle();
        shownWhileBoxUp = ::IsWindow(frame);
      },
      CMainFrame::kCloseTitle, IDYES);
  pv::test::KeyPress(VK_RETURN);
  pv::test::PumpUntilIdle();
  ASSERT_EQ(box.Count("Prompt"), 1);
  EXPECT_EQ(box.Count(Narrow(CMainFrame::kCloseTitle)), 0) << "the close was asked over the message";
  EXPECT_TRUE(shownWhileBoxUp);
  EXPECT_TRUE(::IsWindow(frame)) << "a close given while the message was up closed the window";
  ::PostMessage(frame, WM_SYSCOMMAND, SC_CLOSE, 0);  // given again once the message is gone
  pv::test::PumpUntilIdle();
  EXPECT_EQ(box.Count(Narrow(CMainFrame::kCloseTitle)), 1);
  EXPECT_FALSE(::IsWindow(frame)) << "the close was lost";
  EXPECT_EQ(Raw().One("select content from remind"), "");
}

// Every in-place editor of the reminder grid opens inside the grid, its
// cell scrolled into view first, with its drop-down button and list inside
// too, also in a window too small for the whole row; after Enter a click on
// a cell edits it again.
TEST_F(PlanInputTest, ReminderEditorsOpenInsideTheGridAndAClickEditsAgainAfterEnter) {
  int rid = 0;
  CPlanThingsView* view = OpenWithReminder(&rid);
  ASSERT_NE(view, nullptr);
  CFileReportControl& grid = view->m_wndReminders;
  ASSERT_EQ(grid.GetBodyRows()->GetCount(), 1);
  // The grid narrower than its columns, as in a small window.
  CRect rc;
  grid.GetWindowRect(&rc);
  view->ScreenToClient(&rc);
  grid.MoveWindow(rc.left, rc.top, 330, rc.Height());
  grid.AdjustLayout();
  grid.RedrawWindow();
  pv::test::PumpUntilIdle();
  CRect client;
  grid.GetClientRect(&client);
  grid.ClientToScreen(&client);
  auto inside = [&](HWND hwnd) {
    CRect r;
    ::GetWindowRect(hwnd, &r);
    return r.left >= client.left && r.right <= client.right && r.top >= client.top && r.bottom <= client.bottom;
  };
  grid.SetAllowEdit(TRUE);  // as the form's Modify does
  for (int itemIndex : {0, 2, 3, 4}) {
    SCOPED_TRACE(itemIndex);
    TK_REPORTRECORDITEM_ARGS args(&grid, grid.GetBodyRows()->GetAt(0), grid.GetColumns()->Find(itemIndex));
    ASSERT_TRUE(grid.EditItem(&args));
    pv::test::PumpUntilIdle();
    CTKReportInplaceEdit* edit = grid.GetInplaceEdit();
    if (edit->m_hWnd && edit->IsWindowVisible()) {
      EXPECT_TRUE(inside(edit->m_hWnd)) << "editor";
    }
    CTKReportInplaceButton* button = grid.GetColumns()->Find(itemIndex)->GetEditOptions()->GetButton(0);
    if (itemIndex < 3) {
      grid.EditItem(nullptr);
      continue;
    }
    ASSERT_TRUE(button && button->m_hWnd && button->IsWindowVisible());
    EXPECT_TRUE(inside(button->m_hWnd)) << "button";
    CRect b;
    button->GetWindowRect(&b);
    pv::test::Click(b.CenterPoint().x, b.CenterPoint().y);
    pv::test::PumpUntilIdle();
    CTKReportInplaceList* list = grid.GetInplaceList();
    ASSERT_TRUE(list->m_hWnd && list->IsWindowVisible());
    EXPECT_TRUE(inside(list->m_hWnd)) << "list";
    pv::test::KeyPress(VK_ESCAPE);
    pv::test::PumpUntilIdle();
    grid.EditItem(nullptr);
    pv::test::PumpUntilIdle();
  }
  // A click edits the content; Enter stores it; a click edits it again.
  grid.SetLeftOffset(0);
  grid.RedrawWindow();
  pv::test::PumpUntilIdle();
  for (const char16_t* text : {u"Call", u"Call Bob"}) {
    SCOPED_TRACE(Narrow(text));
    const CPoint at = CellCentre(grid, 0, 0);
    pv::test::MouseMove(at.x, at.y);
    pv::test::Click(at.x, at.y);
    pv::test::PumpUntilIdle();
    CTKReportInplaceEdit* edit = grid.GetInplaceEdit();
    ASSERT_TRUE(edit->m_hWnd && edit->IsWindowVisible()) << "a click edits";
    edit->SetSel(0, -1);
    pv::test::TypeText(text);
    pv::test::KeyPress(VK_RETURN);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(Raw().One("select content from remind where rid=" + std::to_string(rid)), Narrow(text));
    // Away from the cell, so the next click is no double click.
    pv::test::Click(at.x, at.y + 200);
    pv::test::PumpUntilIdle();
  }
}

// A click on the part of a cell the grid shows at its right edge scrolls
// the cell into view and opens the editor over the cell where it now shows,
// not where it was before the scroll.
TEST_F(PlanInputTest, AClickOnACellCutOffAtTheRightEdgeEditsItWhereItShowsAfterTheScroll) {
  int rid = 0;
  CPlanThingsView* view = OpenWithReminder(&rid);
  ASSERT_NE(view, nullptr);
  CFileReportControl& grid = view->m_wndReminders;
  ASSERT_EQ(grid.GetBodyRows()->GetCount(), 1);
  CTKReportRow* row = grid.GetBodyRows()->GetAt(0);
  int last = -1;
  for (int i = 0; i < grid.GetColumns()->GetCount(); ++i)
    if (grid.GetColumns()->GetAt(i)->IsVisible()) last = grid.GetColumns()->GetAt(i)->GetItemIndex();
  ASSERT_GE(last, 0);
  CTKReportRecordItem* item = row->GetRecord()->GetItem(last);
  // The grid narrower than its columns: the last one shows its first 40
  // pixels at the right edge.
  CRect rc;
  grid.GetWindowRect(&rc);
  view->ScreenToClient(&rc);
  grid.MoveWindow(rc.left, rc.top, row->GetItemRect(item).left + 40, rc.Height());
  grid.AdjustLayout();
  grid.SetAllowEdit(TRUE);  // as the form's Modify does
  grid.RedrawWindow();
  pv::test::PumpUntilIdle();
  CRect client;
  grid.GetClientRect(&client);
  CRect cell = row->GetItemRect(item);
  ASSERT_LT(cell.left, client.right);
  ASSERT_GT(cell.right, client.right) << "the last column is not cut off";
  // Its visible part, clicked: once to focus the row, once to edit.
  CPoint at((cell.left + client.right) / 2, cell.CenterPoint().y);
  grid.ClientToScreen(&at);
  CTKReportInplaceEdit* edit = grid.GetInplaceEdit();
  for (int click = 0; click < 2 && !(edit->m_hWnd && edit->IsWindowVisible()); ++click) {
    pv::test::MouseMove(at.x, at.y);
    pv::test::Click(at.x, at.y);
    pv::test::PumpUntilIdle();
  }
  ASSERT_TRUE(edit->m_hWnd && edit->IsWindowVisible()) << "a click does not edit the cell";
  // Where the cell shows now (scrolled in), and where the editor is.
  cell = row->GetItemRect(item);
  grid.ClientToScreen(&cell);
  CRect box;
  edit->GetWindowRect(&box);
  EXPECT_LE(std::abs(box.left - cell.left), 4) << "the editor starts at " << box.left << ", the cell at " << cell.left;
  EXPECT_LE(box.right, cell.right);
  grid.EditItem(nullptr);
}

// The reminder's drop-down buttons by mouse: the interval's drops its
// choices in sight and a click on one stores it; the date's shows the
// calendar instead of a list.
TEST_F(PlanInputTest, TheReminderButtonsDropTheirChoicesByAClick) {
  int rid = 0;
  CPlanThingsView* view = OpenWithReminder(&rid);
  ASSERT_NE(view, nullptr);
  CFileReportControl& grid = view->m_wndReminders;
  grid.SetAllowEdit(TRUE);
  ASSERT_EQ(grid.GetBodyRows()->GetCount(), 1);
  // Presses the cell's button as the user sees it.
  auto press = [&](int itemIndex, void (*then)() = nullptr) {
    TK_REPORTRECORDITEM_ARGS args(&grid, grid.GetBodyRows()->GetAt(0), grid.GetColumns()->Find(itemIndex));
    grid.EditItem(&args);
    pv::test::PumpUntilIdle();
    CTKReportInplaceButton* button = grid.GetColumns()->Find(itemIndex)->GetEditOptions()->GetButton(0);
    if (!button || !button->m_hWnd || !button->IsWindowVisible()) return false;
    CRect rc;
    button->GetWindowRect(&rc);
    pv::test::Click(rc.CenterPoint().x, rc.CenterPoint().y);
    if (then) then();
    pv::test::PumpUntilIdle();
    return true;
  };
  ASSERT_TRUE(press(4));
  CTKReportInplaceList* list = grid.GetInplaceList();
  ASSERT_TRUE(list->m_hWnd && list->IsWindowVisible());
  EXPECT_EQ(list->GetCount(), 12);
  CRect dropped, client;
  list->GetWindowRect(&dropped);
  grid.GetClientRect(&client);
  grid.ClientToScreen(&client);
  EXPECT_LE(dropped.right, client.right);
  RECT work{};
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_TRUE(dropped.left >= work.left && dropped.top >= work.top && dropped.right <= work.right &&
              dropped.bottom <= work.bottom);
  const int ih = list->GetItemHeight(0);
  const int second = dropped.top + 1 + (1 - list->GetTopIndex()) * ih + ih / 2;
  pv::test::Click(dropped.left + 10, second);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(grid.GetBodyRows()->GetAt(0)->GetRecord()->GetItem(4)->GetCaption(grid.GetColumns()->Find(4)),
            CString(u"15 minutes"));
  EXPECT_EQ(Raw().One("select separation from remind where rid=" + std::to_string(rid)), "1");

  // The date's button: the calendar pops up (and ends when the queue runs dry), no list.
  static int calendars = 0;
  calendars = 0;
  HHOOK hook = ::SetWindowsHookExW(
      WH_CBT,
      [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
        WCHAR name[64] = {};
        if (code == HCBT_CREATEWND && ::GetClassNameW(reinterpret_cast<HWND>(wParam), name, 64) &&
            std::u16string(name) == u"TKDatePicker")
          ++calendars;
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
      },
      nullptr, ::GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  // In the calendar: the next day, Enter.
  auto chooseNextDay = [] {
    pv::test::KeyPress(VK_RIGHT);
    pv::test::KeyPress(VK_RETURN);
  };
  const bool pressed = press(1, chooseNextDay);
  ::UnhookWindowsHookEx(hook);
  ASSERT_TRUE(pressed);
  EXPECT_EQ(calendars, 1);
  // Stored as the day's number.
  EXPECT_EQ(Raw().One("select RemindDate from remind where rid=" + std::to_string(rid)),
            std::to_string(static_cast<long>(COleDateTime(2012, 6, 2, 0, 0, 0).m_dt)));
  EXPECT_FALSE(list->m_hWnd && list->IsWindowVisible());
}

// A reminder's time typed into its cell and left with Tab. A time is stored
// as typed; a day alone ("9.30" reads as 30 September, at midnight) keeps
// the time and says why; text that is no date-time keeps it without a word.
TEST_F(PlanInputTest, ATypedTimeIsStoredAndADayAloneKeepsTheTimeAndSaysWhy) {
  int rid = 0;
  CPlanThingsView* view = OpenWithReminder(&rid);  // due at 08:00
  ASSERT_NE(view, nullptr);
  CFileReportControl& grid = view->m_wndReminders;
  ASSERT_EQ(grid.GetBodyRows()->GetCount(), 1);
  const CPoint content = CellCentre(grid, 0, 0);
  pv::test::MouseMove(content.x, content.y);
  pv::test::Click(content.x, content.y);
  pv::test::PumpUntilIdle();
  Command(ID_REMINDER_MODIFY);
  const std::string where = " from remind where rid=" + std::to_string(rid);
  auto storedTime = [&] {
    return Narrow(COleDateTime(std::stod(Raw().One("select RemindTime" + where))).Format(u"%H:%M:%S"));
  };
  struct Case {
    const char16_t* typed;
    const char* shown;
    const char* stored;
    bool told;
  };
  const Case cases[] = {
      {u"9.30", "08:00", "08:00:00", true},              // 30 September
      {u"09:30", "09:30", "09:30:00", false},            // a time
      {u"9,30", "09:30", "09:30:00", true},              // 30 September
      {u"12.5", "09:30", "09:30:00", true},              // 5 December
      {u"11:15:20", "11:15", "11:15:20", false},         // a time with seconds
      {u"2026-03-05", "11:15", "11:15:20", true},        // a day
      {u"930", "11:15", "11:15:20", false},              // no date-time
      {u"abc", "11:15", "11:15:20", false},              // no date-time
      {u"9:30 PM", "21:30", "21:30:00", false},          // a time of the afternoon
      {u"2026-03-05 7:45", "07:45", "07:45:00", false},  // a day and a time
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.typed));
    boxes_.Clear();
    const CPoint at = CellCentre(grid, 0, 2);
    pv::test::MouseMove(at.x, at.y);
    pv::test::Click(at.x, at.y);
    pv::test::PumpUntilIdle();
    CTKReportInplaceEdit* edit = grid.GetInplaceEdit();
    ASSERT_TRUE(edit->m_hWnd && edit->IsWindowVisible() &&
                edit->pItem == grid.GetBodyRows()->GetAt(0)->GetRecord()->GetItem(2))
        << "a click edits the time";
    edit->SetSel(0, -1);
    pv::test::TypeText(c.typed);
    pv::test::KeyPress(VK_TAB);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(Narrow(grid.GetBodyRows()->GetAt(0)->GetRecord()->GetItem(2)->GetCaption(nullptr)), c.shown);
    EXPECT_EQ(storedTime(), c.stored);
    if (c.told) {
      ASSERT_EQ(boxes_.Shown().size(), 1u);
      EXPECT_EQ(pv::Utf16ToUtf8(boxes_.Last().caption), "Prompt");
      EXPECT_EQ(pv::Utf16ToUtf8(boxes_.Last().text), "The change could not be stored: \"" + Narrow(c.typed) +
                                                         "\" gives no time of day. Please enter a time such as 09:30.");
    } else {
      EXPECT_TRUE(boxes_.Shown().empty());
    }
    // Away from the cell, so the next click is no double click.
    pv::test::Click(at.x, at.y + 200);
    pv::test::PumpUntilIdle();
  }
  EXPECT_EQ(Raw().One("select RemindDate" + where),
            std::to_string(static_cast<long>(COleDateTime(2012, 6, 1, 0, 0, 0).m_dt)));
}

}  // namespace
