// What the scheduled-task form stores: its task row, its reminders, and
// the delete of the whole task; checked through a raw SQLite connection.
#include "app/views/planstore.h"

#include <functional>

#include "platform/base/clock.h"
#include "views_fixture.h"

namespace {

// The stored Automation date (a day number) as "YYYY-MM-DD HH:MM:SS".
std::string When(const std::string& stored) {
  // std::stod throws on text that is not a number, so the word a NULL column is read as goes
  // through unchanged.
  if (stored == "NULL") return stored;
  // Whole days count from 1899-12-30 and the fraction is the time of day, so a bare time of five
  // past midnight (5/1440) reads as "1899-12-30 00:05:00".
  return viewstest::Narrow(COleDateTime(std::stod(stored)).Format(u"%Y-%m-%d %H:%M:%S"));
}
// The rows with the columns at `dates` read as dates.
std::vector<std::vector<std::string>> WithDates(std::vector<std::vector<std::string>> rows,
                                                std::initializer_list<std::size_t> dates) {
  // The columns count from 0 in the order of the select list, and each index must exist in every
  // row because the access is unchecked. The rows came in by value, so the caller's own stay as
  // they were.
  for (auto& row : rows)
    for (std::size_t c : dates) row[c] = When(row[c]);
  return rows;
}

// Each test starts the program with one work for its tasks to belong to. Changes go through the
// store functions under test, while the checks read the database file over a separate connection,
// so a value the program merely remembers cannot pass for a stored one.
class PlanStoreTest : public viewstest::ViewsTest {
 protected:
  void SetUp() override {
    Start();
    work_ = AddWork(u"Garden", 1);
  }
  // A new connection for each check, opened on the file by its path.
  viewstest::RawDb Raw() { return viewstest::RawDb(folder_.Database()); }
  int work_ = 0;
};

TEST_F(PlanStoreTest, ATaskWithAQuoteIsStoredSavedAndDeletedWithItsRows) {
  // The quote would end an SQL literal early if the title were pasted into the statement. The
  // 15:20 is there to be dropped: a task keeps only its day, stored as midnight.
  const int taid = InsertScheduledTask(Store(), u"O'Brien", work_, COleDateTime(2012, 5, 17, 15, 20, 0));
  ASSERT_GT(taid, 0);
  EXPECT_EQ(
      WithDates(Raw().Rows("select tasktitle,tasktype,tasktime from task where taid=" + std::to_string(taid)), {2}),
      (std::vector<std::vector<std::string>>{{"O'Brien", "2", "2012-05-17 00:00:00"}}));
  EXPECT_EQ(Raw().One("select count(*) from details"), "0");

  // Quotes and a percent sign must come back exactly as given, and 09:00 is cut to midnight here
  // as it is on insert.
  ASSERT_TRUE(UpdateScheduledTask(Store(), taid, u"Prune 'n' tidy", u"Ann", u"Back yard",
                                  COleDateTime(2012, 6, 1, 9, 0, 0), u"50% of the hedge"));
  // No where clause is needed: the task is still the only row.
  EXPECT_EQ(WithDates(Raw().Rows("select tasktitle,personnel,place,tasktime,brief from task"), {3}),
            (std::vector<std::vector<std::string>>{
                {"Prune 'n' tidy", "Ann", "Back yard", "2012-06-01 00:00:00", "50% of the hedge"}}));

  // A second task with a reminder of its own shows that the delete goes by task id and does not
  // empty the tables.
  const int other = InsertScheduledTask(Store(), u"Other", work_, COleDateTime(2012, 6, 1, 0, 0, 0));
  ASSERT_GT(InsertReminder(Store(), taid, COleDateTime(2012, 6, 1, 8, 0, 0)), 0);
  ASSERT_GT(InsertReminder(Store(), other, COleDateTime(2012, 6, 1, 8, 0, 0)), 0);
  RawExec("insert into files (filename,extendionname,taid) values ('plan','doc'," + std::to_string(taid) + ")");
  ASSERT_TRUE(DeleteScheduledTaskRows(Store(), taid));
  const std::string id = std::to_string(taid);
  EXPECT_EQ(Raw().One("select count(*) from task where taid=" + id), "0");
  EXPECT_EQ(Raw().One("select count(*) from remind where taid=" + id), "0");
  EXPECT_EQ(Raw().One("select count(*) from files where taid=" + id), "0");
  EXPECT_EQ(Raw().One("select count(*) from remind"), "1") << "the other task's reminder stays";
}

TEST_F(PlanStoreTest, AFailedStatementReportsFailureAndChangesNothing) {
  const int taid = InsertScheduledTask(Store(), u"Keep", work_, COleDateTime(2012, 6, 1, 0, 0, 0));
  // A title over its 40 characters is refused by the database.
  EXPECT_FALSE(UpdateScheduledTask(Store(), taid, CString(u'x', 41), u"", u"", COleDateTime(2012, 6, 1, 0, 0, 0), u""));
  EXPECT_EQ(Raw().One("select tasktitle from task"), "Keep");
  // A refused insert returns 0 instead of an id, which is why successful inserts are checked with
  // "greater than 0".
  EXPECT_EQ(InsertScheduledTask(Store(), CString(u'x', 41), work_, COleDateTime(2012, 6, 1, 0, 0, 0)), 0);
  EXPECT_EQ(Raw().One("select count(*) from task"), "1");
}

TEST_F(PlanStoreTest, AddAtFiveToMidnightStoresTheNextDayAtFivePast) {
  // The clock has to stand still before the due time is worked out. Ten minutes after 23:55 on 31
  // December is 00:05 on 1 January 2013, so day, month and year all roll over.
  pv::FakeClockScope clock(2012, 12, 31, 23, 55, 0);
  pv::Clock::SetFakeLocal(2012, 12, 31, 23, 55, 0);
  const int taid = InsertScheduledTask(Store(), u"Party", work_, COleDateTime(2012, 12, 31, 0, 0, 0));
  const COleDateTime due = NewReminderDue(COleDateTime::GetCurrentTime());
  const int rid = InsertReminder(Store(), taid, due);
  ASSERT_GT(rid, 0);
  // The due moment is split over two columns: RemindDate holds the day at midnight, RemindTime the
  // time on day zero, 1899-12-30. The other columns show what a new reminder starts with, among
  // them an effect of -1, which keeps it among the rows that LoadReminders lists.
  EXPECT_EQ(WithDates(Raw().Rows("select content,RemindDate,RemindTime,NumberOfTimes,separation,executenumber,message,"
                                 "sendnumber,effect,submitted from remind where rid=" +
                                 std::to_string(rid)),
                      {1, 2}),
            (std::vector<std::vector<std::string>>{
                {"", "2013-01-01 00:00:00", "1899-12-30 00:05:00", "0", "0", "-1", "0", "0", "-1", "0"}}));
}

TEST_F(PlanStoreTest, EditsStoreChoicePositionsAndTheMessageFlag) {
  const int taid = InsertScheduledTask(Store(), u"Water", work_, COleDateTime(2012, 6, 1, 0, 0, 0));
  const int rid = InsertReminder(Store(), taid, COleDateTime(2012, 6, 1, 8, 0, 0));
  ReminderValues v;
  v.rid = rid;
  v.content = u"Don't forget";
  // Both values carry a part that must not be stored: the 13:00 of the date and the 2000-01-01 of
  // the time.
  v.date = COleDateTime(2012, 6, 2, 13, 0, 0);
  v.time = COleDateTime(2000, 1, 1, 7, 45, 0);
  // The row stores a caption's position, not its words: "Countless" is 3 and "day" is 8.
  v.numberOfTimes = PositionOf(ReminderNumberCaptions(), u"Countless");
  v.separation = PositionOf(ReminderSeparationCaptions(), u"day");
  ASSERT_TRUE(UpdateReminder(Store(), v));
  EXPECT_EQ(WithDates(Raw().Rows("select content,RemindDate,RemindTime,NumberOfTimes,separation,message,executenumber "
                                 "from remind"),
                      {1, 2}),
            (std::vector<std::vector<std::string>>{
                {"Don't forget", "2012-06-02 00:00:00", "1899-12-30 07:45:00", "3", "8", "0", "-1"}}));
  ASSERT_TRUE(UpdateReminderMessage(Store(), rid, true));
  EXPECT_EQ(Raw().One("select message from remind"), "-1");  // a logical column's true
  EXPECT_EQ(CaptionAt(ReminderSeparationCaptions(), 11), CString(u"year"));
  // A position that has no caption gives an empty string.
  EXPECT_EQ(CaptionAt(ReminderNumberCaptions(), 4), CString());
}

// A flagged reminder handed to the text-message service (submitted) and
// then changed in what it was handed over as is pending again, so that it
// is texted or handed over anew (the service's old send is withdrawn by the
// notes' owner); one stored unchanged stays submitted, and so does one
// un-flagged, which is what withdraws it.
TEST_F(PlanStoreTest, AHandedOverReminderChangedInWhatWasHandedOverIsPendingAgain) {
  const int taid = InsertScheduledTask(Store(), u"Water", work_, COleDateTime(2012, 6, 1, 0, 0, 0));
  // In order: content, date, time, number of times, separation, message flag and rid. The rid of 0
  // is a placeholder that each case replaces with its own reminder's.
  const ReminderValues handedOver{
      u"Water the beans", COleDateTime(2012, 6, 2, 0, 0, 0), COleDateTime(1899, 12, 30, 9, 30, 0), 0, 0, true, 0};
  struct Case {
    const char* what;
    std::function<void(ReminderValues&)> edit;
    const char* submitted;
  };
  const Case cases[] = {
      {"stored as it was", [](ReminderValues&) {}, "1"},
      {"its text", [](ReminderValues& v) { v.content = u"Water the peas"; }, "0"},
      {"moved later", [](ReminderValues& v) { v.time = COleDateTime(1899, 12, 30, 9, 45, 0); }, "0"},
      {"moved earlier by a second", [](ReminderValues& v) { v.time = COleDateTime(1899, 12, 30, 9, 29, 59); }, "0"},
      {"to the next day", [](ReminderValues& v) { v.date = COleDateTime(2012, 6, 3, 0, 0, 0); }, "0"},
      {"the same day and time typed anew",
       [](ReminderValues& v) {
         // Reduced to what is stored, these are still 2 June and 09:30. The comparison has to use
         // the reduced values, or retyping the same moment would count as a change.
         v.date = COleDateTime(2012, 6, 2, 17, 0, 0);
         v.time = COleDateTime(2000, 1, 1, 9, 30, 0);
       },
       "1"},
      {"repeated", [](ReminderValues& v) { v.numberOfTimes = 1; }, "0"},
      {"another step", [](ReminderValues& v) { v.separation = 8; }, "0"},
      {"un-flagged and moved: still to withdraw",
       [](ReminderValues& v) {
         // The moved time alone would make the reminder pending, as "moved later" shows, but
         // clearing the flag takes precedence and submitted stays 1.
         v.message = false;
         v.time = COleDateTime(1899, 12, 30, 9, 45, 0);
       },
       "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReminderValues v = handedOver;
    // A fresh reminder for each case, so no case inherits the submitted mark of the one before.
    v.rid = InsertReminder(Store(), taid, COleDateTime(2012, 6, 1, 8, 0, 0));
    // The order matters: the values are stored first, then the row is marked as submitted, and
    // only then is the edit stored. Without this first update the edit would be compared with the
    // new reminder's defaults, and even the unchanged case would differ.
    ASSERT_TRUE(UpdateReminder(Store(), v));
    RawExec("update remind set submitted=1 where rid=" + std::to_string(v.rid));
    c.edit(v);
    ASSERT_TRUE(UpdateReminder(Store(), v));
    // Comparing with 0 turns any stored form of true into 1; the program writes -1 for a logical
    // true, while this test wrote 1.
    EXPECT_EQ(Raw().One("select submitted<>0 from remind where rid=" + std::to_string(v.rid)), c.submitted);
    EXPECT_EQ(Raw().One("select message<>0 from remind where rid=" + std::to_string(v.rid)), v.message ? "1" : "0");
  }
  // One never handed over stays pending, whatever changes.
  ReminderValues pending = handedOver;
  pending.rid = InsertReminder(Store(), taid, COleDateTime(2012, 6, 1, 8, 0, 0));
  pending.content = u"Weed";
  ASSERT_TRUE(UpdateReminder(Store(), pending));
  EXPECT_EQ(Raw().One("select submitted<>0 from remind where rid=" + std::to_string(pending.rid)), "0");
}

TEST_F(PlanStoreTest, LoadingListsActiveRowsEachFromEmptyValues) {
  const int taid = InsertScheduledTask(Store(), u"Water", work_, COleDateTime(2012, 6, 1, 0, 0, 0));
  const int first = InsertReminder(Store(), taid, COleDateTime(2012, 6, 1, 8, 0, 0));
  // Every field differs from its empty value, so anything carried over into the next row would
  // show.
  ReminderValues v{u"first", COleDateTime(2012, 6, 1, 0, 0, 0), COleDateTime(1899, 12, 30, 8, 0, 0), 3, 8, true, first};
  ASSERT_TRUE(UpdateReminder(Store(), v));
  const int second = InsertReminder(Store(), taid, COleDateTime(2012, 6, 1, 9, 0, 0));
  const int hidden = InsertReminder(Store(), taid, COleDateTime(2012, 6, 1, 9, 0, 0));
  const std::string ids = std::to_string(second);
  // A damaged row: NULL fields read as empty values, not as the row before's.
  RawExec("update remind set content=NULL,RemindDate=NULL,NumberOfTimes=NULL,separation=NULL where rid=" + ids);
  // An effect of 0 takes the reminder out of the list while its row stays in the table.
  RawExec("update remind set effect=0 where rid=" + std::to_string(hidden));
  std::vector<ReminderValues> rows;
  ASSERT_TRUE(LoadReminders(Store(), taid, rows));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].content, CString(u"first"));
  EXPECT_EQ(rows[0].numberOfTimes, 3);
  EXPECT_EQ(rows[0].separation, 8);
  EXPECT_TRUE(rows[0].message);
  EXPECT_EQ(rows[1].rid, second);
  EXPECT_EQ(rows[1].content, CString());
  // A NULL date reads as day number 0.
  EXPECT_EQ(rows[1].date.m_dt, 0.0);
  EXPECT_EQ(rows[1].numberOfTimes, 0);
  EXPECT_EQ(rows[1].separation, 0);
  EXPECT_FALSE(rows[1].message);

  // Deleting removes the row itself, unlike clearing effect.
  ASSERT_TRUE(DeleteReminder(Store(), second));
  EXPECT_EQ(Raw().One("select count(*) from remind where rid=" + ids), "0");
}

}  // namespace
