// The scheduled-task form in the running application: the first title
// makes the task, reminders are added, edited and deleted, Save and Delete;
// every effect read back through a raw SQLite connection.
#include "app/views/planthings.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/messages/scheduledmessages.h"
#include "app/messages/unwantedsends.h"
#include "app/reminders/reminderfingerprint.h"
#include "app/views/attachments.h"
#include "app/views/forms.h"
#include "app/views/planstore.h"
#include "app/views/remindrecord.h"
#include "app/views/treetasks.h"
#include "platform/base/clock.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportrow.h"
#include "toolkit/report/reportrows.h"
#include "views_fixture.h"

namespace {

using viewstest::Narrow;

// Turns a stored day number, as a raw query returns it, into readable text. The number counts days
// from 1899-12-30, so 41046 gives 2012-05-17 00:00:00. The text "NULL" is passed through because
// std::stod would throw on it.
std::string When(const std::string& stored) {
  return stored == "NULL" ? stored : Narrow(COleDateTime(std::stod(stored)).Format(u"%Y-%m-%d %H:%M:%S"));
}

// Each test starts with one work, Garden, already current and present in both trees, and with no
// task. Tests drive the form's handlers directly, then compare the grid and trees with what the
// database holds.
class PlanFormTest : public viewstest::ViewsTest {
 protected:
  // The work is added before the trees are filled so that both fills find it. The current work is
  // set last, and a task made through the form belongs to it.
  void SetUp() override {
    Start();
    work_ = AddWork(u"Garden", 1);
    RefillWorkTree();
    RefillDateTree();
    Frame().SetCurrentWorkId(work_);
    Frame().SetCurrentWorkText(u"Garden");
  }
  // Every call opens a connection of its own, so a check sees what reached the database file and
  // not what the form holds in memory.
  viewstest::RawDb Raw() { return viewstest::RawDb(folder_.Database()); }
  // The command returns nothing, so the view is taken from the active MDI child. The result is
  // null when no child is open or the active view is of another class; callers must assert on it
  // before use.
  CPlanThingsView* OpenForm() {
    app_.OnNewScheduledTask();
    CMDIChildWnd* child = Frame().MDIGetActive();
    if (!child) return nullptr;
    return dynamic_cast<CPlanThingsView*>(child->GetActiveView());
  }
  // Replaces the control's whole text, so typing is imitated by passing growing prefixes such as
  // "M", then "Me". The form's change handling has run by the time this returns: the tests look
  // for the new task straight afterwards.
  void Type(CPlanThingsView* view, int id, const char16_t* text) { view->SetDlgItemText(id, text); }
  int work_ = 0;
};

TEST_F(PlanFormTest, TheFirstTitleMakesOneScheduledTaskInBothTrees) {
  pv::FakeClockScope clock;
  // The clock must be set before the form opens, since the new task's date comes from it. The
  // 09:30 is there to be dropped: the stored time is midnight of the same day.
  pv::Clock::SetFakeLocal(2012, 5, 17, 9, 30, 0);
  AddTask(work_, u"Earlier", 1, COleDateTime(2012, 5, 3, 0, 0, 0));  // the year and month items
  RefillDateTree();
  CPlanThingsView* view = OpenForm();
  ASSERT_NE(view, nullptr);
  // Reminders belong to a task, so the form is not ready for them until the first title has made
  // one.
  EXPECT_FALSE(view->m_bRemindersReady);
  Type(view, 1049, u"M");
  // The second change must neither insert another task nor update the first. The count stays 1 and
  // the stored title stays "M" until Save writes "Me".
  Type(view, 1049, u"Me");
  ASSERT_TRUE(view->m_bTaskExists);
  EXPECT_EQ(Raw().One("select count(*) from task where tasktype=2"), "1");
  EXPECT_EQ(Raw().One("select tasktitle from task where tasktype=2"), "M");
  EXPECT_EQ(When(Raw().One("select tasktime from task where tasktype=2")), "2012-05-17 00:00:00");
  EXPECT_EQ(Raw().One("select count(*) from details"), "0");
  EXPECT_TRUE(view->m_bRemindersReady);
  ASSERT_NE(view->m_hWorkTreeItem, nullptr);
  ASSERT_NE(view->m_hDateTreeItem, nullptr);
  // A scheduled task sits in the work tree under its negated id, and a search for it there has to
  // pass the negative value too.
  EXPECT_EQ(static_cast<LPARAM>(Frame().WorkTree().GetItemData(view->m_hWorkTreeItem)), -view->m_nTaskId);
  EXPECT_EQ(Frame().WorkTree().GetItemColor(view->m_hWorkTreeItem), RGB(252, 2, 137));
  // The date tree puts the work's name before the title, joined by a dot, while the work tree
  // shows the title alone.
  EXPECT_EQ(Narrow(Frame().DateTree().GetItemText(view->m_hDateTreeItem)), "Garden.M");

  // Save stores every field, with a quote, and relabels both items.
  Type(view, 1050, u"O'Brien");
  Type(view, 1051, u"Shed");
  // The percent sign, like the quote in O'Brien, has to arrive unchanged, which would fail if the
  // text were pasted into a statement or used as a format string.
  Type(view, 1060, u"bring 50% more");
  view->OnSaveTask();
  EXPECT_EQ(Raw().Rows("select tasktitle,personnel,place,brief from task where tasktype=2"),
            (std::vector<std::vector<std::string>>{{"Me", "O'Brien", "Shed", "bring 50% more"}}));
  EXPECT_EQ(Narrow(Frame().WorkTree().GetItemText(view->m_hWorkTreeItem)), "Me");
  EXPECT_EQ(Narrow(Frame().DateTree().GetItemText(view->m_hDateTreeItem)), "Garden.Me");

  // An empty title is refused.
  Type(view, 1049, u"");
  boxes_.Clear();
  view->OnSaveTask();
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(Narrow(CString(boxes_.Last().text.c_str())), "tasktitle\u4e0d\u80fd\u4e3a\u7a7a");
  EXPECT_EQ(Raw().One("select tasktitle from task where tasktype=2"), "Me");
}

TEST_F(PlanFormTest, AddAtFiveToMidnightAndEditsReachTheDatabase) {
  pv::FakeClockScope clock;
  // A new reminder is set ten minutes ahead. From 23:55 on 31 December that gives 00:05 on 1
  // January, so the day, month and year must all carry over into the separate date column.
  pv::Clock::SetFakeLocal(2012, 12, 31, 23, 55, 0);
  CPlanThingsView* view = OpenForm();
  ASSERT_NE(view, nullptr);
  Type(view, 1049, u"Party");
  // Cleared just before the call, so that a true value afterwards can only come from adding the
  // reminder.
  app_.m_bRemindersChanged = false;
  view->OnAddReminder();
  EXPECT_TRUE(app_.m_bRemindersChanged);
  EXPECT_EQ(Raw().Rows("select RemindDate,RemindTime from remind").size(), 1u);
  // Each change names the reminder, for the text messages' search after it.
  const int rid = std::stoi(Raw().One("select rid from remind"));
  // True when the changes taken from the application name exactly this reminder. The unnamed flag
  // must be false as well, or the set of ids would not account for everything that changed.
  const auto named = [&] {
    const CReminderListOwner::EditedReminders edited = app_.TakeEditedReminders();
    return !edited.unnamed && edited.rids == std::set<int>{rid};
  };
  EXPECT_TRUE(named());
  EXPECT_EQ(When(Raw().One("select RemindDate from remind")), "2013-01-01 00:00:00");
  // The time column holds only the fraction of a day, here 5/1440, so its date part reads as day
  // zero, 1899-12-30.
  EXPECT_EQ(When(Raw().One("select RemindTime from remind")), "1899-12-30 00:05:00");
  CTKReportRows* rows = view->m_wndReminders.GetBodyRows();
  ASSERT_EQ(rows->GetCount(), 1);
  CTKReportRecord* record = rows->GetAt(0)->GetRecord();
  EXPECT_EQ(Narrow(record->GetItem(1)->GetCaption(nullptr)), "Tue 2013-01-01");
  EXPECT_EQ(Narrow(record->GetItem(2)->GetCaption(nullptr)), "00:05");

  // "Countless" and "day" chosen, a text typed: one update stores them.
  static_cast<CTKReportRecordItemText*>(record->GetItem(0))->SetValue(u"Bob's call");
  static_cast<CTKReportRecordItemText*>(record->GetItem(3))->SetValue(u"Countless");
  static_cast<CTKReportRecordItemText*>(record->GetItem(4))->SetValue(u"day");
  // The handler is called by hand with the notice the grid would send. It names only the text
  // cell, yet the repeats and the unit are stored too, so the handler saves the whole row and not
  // just the cell it was told of. "Countless" is stored as 3 and "day" as 8.
  ReportItemNotify notify{};
  notify.pRow = rows->GetAt(0);
  notify.pItem = record->GetItem(0);
  LRESULT result = 0;
  view->OnReminderEdited(&notify.hdr, &result);
  EXPECT_EQ(Raw().Rows("select content,NumberOfTimes,separation from remind"),
            (std::vector<std::vector<std::string>>{{"Bob's call", "3", "8"}}));
  EXPECT_TRUE(named());

  record->GetItem(5)->SetChecked(TRUE);
  notify.pItem = record->GetItem(5);
  view->OnReminderMessageCheck(&notify.hdr, &result);
  // A checked box is stored as -1, not 1, so a query for checked reminders must not compare with
  // 1.
  EXPECT_EQ(Raw().One("select message from remind"), "-1");
  EXPECT_TRUE(named());

  // Delete removes the focused row from the database and then the grid.
  view->m_wndReminders.SetFocusedRow(rows->GetAt(0), FALSE);
  view->OnDeleteReminder();
  EXPECT_EQ(Raw().One("select count(*) from remind"), "0");
  EXPECT_EQ(view->m_wndReminders.GetBodyRows()->GetCount(), 0);
  EXPECT_TRUE(named());
}

// Another program holds the database's write lock as a reminder's cell is
// changed: the store's one box says so, the database is not read again
// (the read would meet the lock and tell it a second time), and the row
// shows what is stored. Once the lock goes, the same change is stored.
TEST_F(PlanFormTest, AReminderChangeRefusedByAnotherProgramsLockIsToldOnce) {
  pv::FakeClockScope clock;
  pv::Clock::SetFakeLocal(2012, 5, 17, 9, 30, 0);
  enum class Change { Content, Repeats, Message };
  // For each kind of change: the query that reads its column, the stored value while the change is
  // refused, and the value once it goes through. The values are the text the raw connection
  // returns, so a check reads "0" and "-1".
  const struct {
    const char* what;
    Change change;
    const char* stored;
    const char* before;
    const char* after;
  } changes[] = {
      {"its text", Change::Content, "select content from remind", "Call Bob", "Call Ann"},
      {"its repeats", Change::Repeats, "select NumberOfTimes from remind", "0", "3"},
      {"its message check", Change::Message, "select message from remind", "0", "-1"},
  };
  CPlanThingsView* view = OpenForm();
  ASSERT_NE(view, nullptr);
  Type(view, 1049, u"Fair");
  view->OnAddReminder();
  view->m_wndReminders.EditItem(nullptr);  // its text cell, opened by Add, left empty
  CTKReportRows* rows = view->m_wndReminders.GetBodyRows();
  ASSERT_EQ(rows->GetCount(), 1);
  // Puts the new value into the row and then calls the handler for that kind of cell, as a
  // finished edit would. The record is fetched again on each call instead of being kept from
  // before a refused change.
  auto change = [&](Change c) {
    CTKReportRecord* record = rows->GetAt(0)->GetRecord();
    ReportItemNotify notify{};
    notify.pRow = rows->GetAt(0);
    LRESULT result = 0;
    switch (c) {
      case Change::Content:
        static_cast<CTKReportRecordItemText*>(record->GetItem(0))->SetValue(u"Call Ann");
        notify.pItem = record->GetItem(0);
        view->OnReminderEdited(&notify.hdr, &result);
        break;
      case Change::Repeats:
        static_cast<CTKReportRecordItemText*>(record->GetItem(3))->SetValue(u"Countless");
        notify.pItem = record->GetItem(3);
        view->OnReminderEdited(&notify.hdr, &result);
        break;
      case Change::Message:
        record->GetItem(5)->SetChecked(TRUE);
        notify.pItem = record->GetItem(5);
        view->OnReminderMessageCheck(&notify.hdr, &result);
        break;
    }
  };
  // What the row shows of the change's column.
  auto shown = [&](Change c) {
    CTKReportRecord* record = rows->GetAt(0)->GetRecord();
    switch (c) {
      case Change::Content:
        return Narrow(record->GetItem(0)->GetCaption(nullptr));
      case Change::Repeats:
        return Narrow(record->GetItem(3)->GetCaption(nullptr));
      case Change::Message:
        return std::string(record->GetItem(5)->IsChecked() ? "checked" : "unchecked");
    }
    return std::string();
  };
  // Stores "Call Bob" while nothing holds the lock, which gives the first case of the table its
  // starting value.
  static_cast<CTKReportRecordItemText*>(rows->GetAt(0)->GetRecord()->GetItem(0))->SetValue(u"Call Bob");
  ReportItemNotify first{};
  first.pRow = rows->GetAt(0);
  first.pItem = rows->GetAt(0)->GetRecord()->GetItem(0);
  LRESULT result = 0;
  view->OnReminderEdited(&first.hdr, &result);
  ASSERT_EQ(Raw().One("select content from remind"), "Call Bob");
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    // Read before the lock is taken, because change() overwrites the cell and the refused change
    // must bring this value back.
    const std::string before = shown(c.change);
    {
      storetest::LockingProcess other(folder_.Database(), 60000);
      boxes_.Clear();
      change(c.change);
      ASSERT_EQ(boxes_.Shown().size(), 1u);
      const std::string told = Narrow(CString(boxes_.Last().text.c_str()));
      EXPECT_NE(told.find("is locked by another process"), std::string::npos) << told;
      ASSERT_EQ(rows->GetCount(), 1);
      EXPECT_EQ(shown(c.change), before);
      // The lock has to be released before the same change is tried again below, where it must
      // succeed without a box.
      other.End();
    }
    EXPECT_EQ(Raw().One(c.stored), c.before);
    // Compared with the database and not with a fixed text, because the cases build on each other:
    // after the first one the content is "Call Ann" for the rest of the loop.
    EXPECT_EQ(Narrow(rows->GetAt(0)->GetRecord()->GetItem(0)->GetCaption(nullptr)),
              Raw().One("select content from remind"));
    boxes_.Clear();
    change(c.change);
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_EQ(Raw().One(c.stored), c.after);
  }
}

TEST_F(PlanFormTest, ReopeningListsActiveRemindersAndDeleteYesRemovesEverything) {
  const int taid = InsertScheduledTask(Store(), u"Water", work_, COleDateTime(2012, 6, 1, 0, 0, 0));
  const int live = InsertReminder(Store(), taid, COleDateTime(2012, 6, 1, 8, 0, 0));
  const int off = InsertReminder(Store(), taid, COleDateTime(2012, 6, 1, 9, 0, 0));
  // Switched off behind the application's back. The form must then list one reminder out of two,
  // and its last reminder id is that of the live one although the other was inserted later.
  RawExec("update remind set effect=0 where rid=" + std::to_string(off));
  RefillWorkTree();
  // OpenForm runs the same command as for a new task. The record id and the two flags, set
  // beforehand, make the form load this task instead, and they are reset afterwards so that a
  // later opening starts a new one.
  Frame().SetRecordId(taid);
  Frame().SetOpeningTask(1);
  app_.m_openExistingTask = true;
  CPlanThingsView* view = OpenForm();
  Frame().SetOpeningTask(0);
  app_.m_openExistingTask = false;
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->m_bTaskExists);
  EXPECT_EQ(Narrow(view->m_strTitle), "Water");
  EXPECT_EQ(Narrow(view->m_strWorkName), "Garden");
  ASSERT_EQ(view->m_wndReminders.GetBodyRows()->GetCount(), 1);
  EXPECT_EQ(view->m_nLastReminderId, live);
  EXPECT_NE(view->m_hWorkTreeItem, nullptr);
  ASSERT_TRUE(ActivateOpenTaskView(taid));
  EXPECT_FALSE(ActivateOpenTaskView(taid + 1));

  // No keeps everything.
  boxes_.Answer(IDNO);
  view->OnDeleteTask();
  EXPECT_EQ(Raw().One("select count(*) from task"), "1");
  ASSERT_NE(Frame().MDIGetActive(), nullptr);

  // The service holds sends of both reminders.
  const CScheduledMessages notes(Store());
  for (const int rid : {live, off})
    notes.NoteHeld(ReminderFingerprint::Of(rid, u"", COleDateTime(2012, 6, 1, 8, 0, 0), 0, 0),
                   COleDateTime(2012, 6, 2, 8, 0, 0));
  (void)app_.TakeEditedReminders();

  app_.m_bRemindersChanged = false;
  boxes_.Answer(IDYES);
  view->OnDeleteTask();
  EXPECT_EQ(Raw().One("select count(*) from task"), "0");
  // The switched-off reminder has to go as well, although the form never listed it.
  EXPECT_EQ(Raw().One("select count(*) from remind"), "0");
  EXPECT_TRUE(app_.m_bRemindersChanged) << "today's list may hold the task's reminders";
  // The delete names the reminders it removed: the search after it, told
  // them, finds what the whole search finds.
  const CReminderListOwner::EditedReminders edited = app_.TakeEditedReminders();
  EXPECT_FALSE(edited.unnamed);
  EXPECT_EQ(edited.rids, (std::set<int>{live, off}));
  // Reduces the sends found to their reminder ids, so the two searches can be compared whatever
  // the order of their results.
  const auto ids = [](const std::vector<UnwantedSends>& found) {
    std::set<int> rids;
    for (const UnwantedSends& u : found) rids.insert(u.rid);
    return rids;
  };
  // Earlier than both held sends, which are due on 2 June, so neither is left out by its date.
  const COleDateTime after(2012, 6, 1, 0, 0, 0);
  const std::set<int> whole = ids(UnwantedSendsOf(Store(), notes, after));
  EXPECT_EQ(whole, (std::set<int>{live, off}));
  EXPECT_EQ(ids(UnwantedSendsOf(Store(), notes, after, &edited.rids)), whole);
  EXPECT_EQ(FindTaskInWorkTree(Frame().WorkTree(), work_, -taid), nullptr);
}

}  // namespace

namespace {

TEST_F(PlanFormTest, AttachmentsRenameWithTheDatabaseAndDeleteTheirRows) {
  namespace fs = std::filesystem;
  CPlanThingsView* view = OpenForm();
  ASSERT_NE(view, nullptr);
  Type(view, 1049, u"Water");
  const fs::path source = fs::path(folder_.Path()) / "in" / "plan.doc";
  fs::create_directories(source.parent_path());
  std::ofstream(source) << "plan";
  ASSERT_TRUE(AttachFile(&view->m_wndAttachments, CString(source.u16string()), view->m_nTaskId, nullptr));
  CFileReportControl& grid = view->m_wndAttachments;
  ASSERT_EQ(grid.GetBodyRows()->GetCount(), 1);
  // Renames the first attachment as a user would: focus the row, choose the command, change the
  // cell, then deliver the grid's notice. Boxes are cleared just before that last step, so any
  // counted later come from the rename itself.
  auto rename = [&](const std::u16string& name) {
    grid.SetFocusedRow(grid.GetBodyRows()->GetAt(0), FALSE);
    view->OnRenameAttachment();
    CTKReportRecordItem* item = grid.GetBodyRows()->GetAt(0)->GetRecord()->GetItem(0);
    static_cast<CTKReportRecordItemVariant*>(item)->SetValue(COleVariant(CString(name)));
    ReportItemNotify nm{};
    nm.pRow = grid.GetBodyRows()->GetAt(0);
    nm.pItem = item;
    LRESULT result = 0;
    boxes_.Clear();
    view->OnAttachmentValueChanged(&nm.hdr, &result);
  };
  const fs::path folder = fs::path(folder_.Path()) / "Attachment";
  rename(u"a/b");
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  // Typed in the grid, so to be typed again there.
  EXPECT_EQ(pv::Utf16ToUtf8(boxes_.Last().text),
            "The file name may not contain '/' or '\\'; the attachment keeps its name. To rename it, choose Modify "
            "and type another name.");
  // The name is stored without its extension while the file on disk has it. A refused name must
  // leave both as they were, or the row would point to a file that is not there.
  EXPECT_EQ(Raw().One("select filename from files"), "plan");
  EXPECT_TRUE(fs::exists(folder / "plan.doc"));
  rename(u"O'Brien plan");
  EXPECT_TRUE(boxes_.Shown().empty());
  EXPECT_EQ(Raw().One("select filename from files"), "O'Brien plan");
  // The extension is carried over from the old file: "O'Brien plan" typed over "plan" turns
  // plan.doc into O'Brien plan.doc.
  EXPECT_TRUE(fs::exists(folder / "O'Brien plan.doc"));
  EXPECT_FALSE(fs::exists(folder / "plan.doc"));

  grid.SetFocusedRow(grid.GetBodyRows()->GetAt(0), FALSE);
  view->OnDeleteAttachment();
  EXPECT_EQ(Raw().One("select count(*) from files"), "0");
  EXPECT_EQ(grid.GetBodyRows()->GetCount(), 0);
}

// A delete that works says nothing: whichever row goes, the last one left
// or one of several, the grid is read again without a box.
TEST_F(PlanFormTest, DeletingAnAttachmentThatGoesShowsNoBox) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    int attached;
  } cases[] = {
      {"the only attachment", 1},
      {"one of two", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each pass makes a task of its own. The earlier pass's task stays in the database, which is
    // why the rows are counted by taid below.
    CPlanThingsView* view = OpenForm();
    ASSERT_NE(view, nullptr);
    Type(view, 1049, u"Water");
    const int task = view->m_nTaskId;
    for (int i = 0; i < c.attached; ++i) {
      const std::u16string base = u"delete" + std::u16string(1, static_cast<char16_t>(u'a' + i));
      const fs::path source = fs::path(folder_.Path()) / "in" / fs::path(base + u".txt");
      fs::create_directories(source.parent_path());
      std::ofstream(source) << "text";
      ASSERT_TRUE(AttachFile(&view->m_wndAttachments, CString(source.u16string()), task, nullptr));
    }
    CFileReportControl& grid = view->m_wndAttachments;
    ASSERT_EQ(grid.GetBodyRows()->GetCount(), c.attached);
    grid.SetFocusedRow(grid.GetBodyRows()->GetAt(0), FALSE);
    boxes_.Clear();
    view->OnDeleteAttachment();
    // The box's text is added to the failure message only if there is a box, since Last() has
    // nothing to return otherwise.
    EXPECT_TRUE(boxes_.Shown().empty()) << (boxes_.Shown().empty() ? "" : Narrow(CString(boxes_.Last().text.c_str())));
    const std::string left = std::to_string(c.attached - 1);
    EXPECT_EQ(Raw().One("select count(*) from files where taid=" + std::to_string(task)), left);
    EXPECT_EQ(grid.GetBodyRows()->GetCount(), c.attached - 1);
    // The form is closed and the messages are pumped, so that the next pass does not start with
    // this form still open.
    Frame().MDIGetActive()->SendMessage(WM_CLOSE);
    pv::test::PumpUntilIdle();
  }
}

}  // namespace

namespace {

// A read-only database refuses the new task once: the box comes with the
// first keystroke of the title and the ones after it are not tried.
TEST_F(PlanFormTest, AReadOnlyDatabaseRefusesTheNewTaskWithOneBoxNotOnePerKeystroke) {
  // Opened again as a full disk opens it: read-only, the log written into
  // the file first (a read-only open cannot read a log).
  Store().CloseDatabase();
  RawExec("PRAGMA wal_checkpoint(TRUNCATE)");
  // This affects the next open only, so it has to come after the close and before OpenDatabase,
  // which reports the read-only open as 2.
  pv::ado::SimulateFullDiskAtNextOpenForTesting();
  ASSERT_EQ(Store().OpenDatabase(), 2);
  CPlanThingsView* view = OpenForm();
  ASSERT_NE(view, nullptr);
  boxes_.Clear();
  // Five changes of the title but one box: after the first refusal the form must remember not to
  // try again.
  for (const char16_t* typed : {u"W", u"Wa", u"Wat", u"Wate", u"Water"}) Type(view, 1049, typed);
  ASSERT_EQ(boxes_.Shown().size(), 1u) << "one box a keystroke";
  EXPECT_NE(Narrow(CString(boxes_.Last().text.c_str())).find("the change was not saved"), std::string::npos);
  EXPECT_FALSE(view->m_bTaskExists);
  EXPECT_EQ(Raw().One("select count(*) from task"), "0");
}

TEST_F(PlanFormTest, ARefusedSaveKeepsTheStoredTaskAndTheTreeLabels) {
  CPlanThingsView* view = OpenForm();
  ASSERT_NE(view, nullptr);
  Type(view, 1049, u"Water");
  ASSERT_TRUE(view->m_bTaskExists);
  // This title would be accepted by itself. It is changed together with a personnel text of 31
  // characters to show that a refused save stores none of its fields.
  Type(view, 1049, u"Water the roses");
  Type(view, 1050, std::u16string(31, u'p').c_str());  // personnel holds 30
  boxes_.Clear();
  view->OnSaveTask();
  EXPECT_EQ(boxes_.Shown().size(), 1u);
  // Joining with NULL gives NULL in SQLite, so ifnull turns an unset personnel into an empty text.
  // "Water/" then shows in one value that neither field changed.
  EXPECT_EQ(Raw().One("select tasktitle||'/'||ifnull(personnel,'')from task"), "Water/");
  EXPECT_EQ(Narrow(Frame().WorkTree().GetItemText(view->m_hWorkTreeItem)), "Water");
}

}  // namespace
