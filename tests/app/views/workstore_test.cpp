// What the work tree's commands store: a placeholder work, a typed name
// (apostrophes and all) read back through the tree, and a work deleted with
// every row of every task it has, all or nothing. Rows are counted through
// an independent SQLite connection.
#include "app/views/workstore.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/views/captiontree.h"
#include "views_fixture.h"

namespace {

using viewstest::Joined;
using viewstest::Outline;
using viewstest::RawDb;

class WorkStoreTest : public viewstest::ViewsTest {
 protected:
  // Every dependent row a task can have: an attachment, a detail, a
  // reminder, a statistics row and an income and expenditure item.
  void AddRowsOf(int taid) {
    const std::string t = std::to_string(taid);
    RawExec("insert into files (filename,extendionname,taid) values ('f" + t + "','txt'," + t + ")");
    RawExec("insert into details (no1,taid,detail) values (1," + t + ",'d')");
    RawExec("insert into remind (content,taid) values ('r'," + t + ")");
    RawExec("insert into statistics (taid,name1) values (" + t + ",'s')");
    RawExec("insert into financial (fiid,Item,income,taid) values (1,'i',2.5," + t + ")");
  }
  // Rows that belong to `taids` across the task and its five dependent tables.
  int RowsOfTasks(const std::string& taids) {
    RawDb db(folder_.Database());
    int total = 0;
    for (const char* table : {"task", "files", "details", "remind", "statistics", "financial"})
      total += std::stoi(db.One(std::string("select count(*) from ") + table + " where taid in (" + taids + ")"));
    return total;
  }
  std::string WorkRow(int tid) {
    RawDb db(folder_.Database());
    return db.One("select count(*) from things where tid=" + std::to_string(tid));
  }
};

TEST_F(WorkStoreTest, APlaceholderWorkIsStoredInPlainTextUnderItsKind) {
  Start();
  const COleDateTime start(2026, 12, 12, 18, 5, 7);
  const int tid = InsertPlaceholderWork(Store(), 3, start);
  ASSERT_GT(tid, 0);
  RawDb db(folder_.Database());
  const auto rows = db.Rows("select workname,worktype,strftime('%Y-%m-%d %H:%M:%S',starttime) from things where tid=" +
                            std::to_string(tid));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "Enter work name");
  EXPECT_EQ(rows[0][1], "3");
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(WorkStoreTest, ATypedNameIsStoredAsTypedAndTheTreeShowsIt) {
  Start();
  const int tid = InsertPlaceholderWork(Store(), 1, COleDateTime(2011, 12, 31, 23, 59, 59));
  struct Case {
    const char16_t* typed;
  };
  for (const Case& c : {Case{u"O'Brien's plan"}, Case{u"  spaced  "}, Case{u"'; drop table things; --"},
                        Case{u"\u5317\u4eac trip"}}) {
    ASSERT_TRUE(StoreWorkName(Store(), tid, c.typed)) << viewstest::Narrow(c.typed);
    RefillWorkTree();
    const std::string outline = Joined(Outline(Frame().WorkTree()));
    EXPECT_NE(outline.find("    " + viewstest::Narrow(c.typed) + "=" + std::to_string(tid) + "\n"), std::string::npos)
        << outline;
  }
  // Stored enciphered, never as the typed text.
  RawDb db(folder_.Database());
  EXPECT_NE(db.One("select count(*) from things where workname like '%trip%'"), "1");
  EXPECT_EQ(db.One("select count(*) from things"), "1");
  EXPECT_TRUE(boxes_.Shown().empty());

  // A work that is not there is not named.
  EXPECT_FALSE(StoreWorkName(Store(), tid + 100, u"ghost"));
  EXPECT_EQ(db.One("select count(*) from things"), "1");
}

TEST_F(WorkStoreTest, DeletingAWorkTakesEveryTaskAndTheirRowsAndNothingElse) {
  Start();
  const int doomed = AddWork(u"Kitchen garden", 2);
  const int kept = AddWork(u"v1.2 plan", 1);
  const int placeholder = AddPlainWork(u"Enter work name", 1);
  // Completed, scheduled and of a kind no filter shows: all of them go.
  const int sow = AddTask(doomed, u"Sow", 1);
  const int water = AddTask(doomed, u"Water", 2);
  const int odd = AddTask(doomed, u"Odd type", 3);
  const int draft = AddTask(kept, u"Draft", 2);
  const int hidden = AddTask(placeholder, u"Hidden", 1);
  for (int taid : {sow, water, odd, draft, hidden}) AddRowsOf(taid);
  const std::string doomedTasks = std::to_string(sow) + "," + std::to_string(water) + "," + std::to_string(odd);
  const std::string keptTasks = std::to_string(draft) + "," + std::to_string(hidden);
  ASSERT_EQ(RowsOfTasks(doomedTasks), 18);
  ASSERT_EQ(RowsOfTasks(keptTasks), 12);

  // The reminders it deletes are named, read before they go: those of the
  // doomed work's tasks alone.
  const std::string doomedReminders =
      RawDb(folder_.Database()).One("select group_concat(rid) from (select rid from remind where taid in (" +
                                    doomedTasks + ") order by rid)");
  std::optional<std::vector<int>> reminders;
  ASSERT_TRUE(DeleteWorkWithTasks(Store(), doomed, &reminders));
  ASSERT_TRUE(reminders.has_value());
  std::sort(reminders->begin(), reminders->end());
  std::string named;
  for (const int rid : *reminders) named += (named.empty() ? "" : ",") + std::to_string(rid);
  EXPECT_EQ(named, doomedReminders);
  EXPECT_EQ(reminders->size(), 3u);
  EXPECT_EQ(WorkRow(doomed), "0");
  EXPECT_EQ(RowsOfTasks(doomedTasks), 0);
  EXPECT_EQ(WorkRow(kept), "1");
  EXPECT_EQ(WorkRow(placeholder), "1");  // another placeholder work stays
  EXPECT_EQ(RowsOfTasks(keptTasks), 12);
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(WorkStoreTest, AFailureHalfWayLeavesEveryRow) {
  Start();
  const int work = AddWork(u"Kitchen garden", 2);
  const int sow = AddTask(work, u"Sow", 1);
  const int water = AddTask(work, u"Water", 2);
  AddRowsOf(sow);
  AddRowsOf(water);
  const std::string tasks = std::to_string(sow) + "," + std::to_string(water);
  // The database refuses the fifth of the seven deletes.
  RawExec("create trigger refuse before delete on financial begin select raise(abort,'refused'); end");

  EXPECT_FALSE(DeleteWorkWithTasks(Store(), work));
  EXPECT_EQ(WorkRow(work), "1");
  EXPECT_EQ(RowsOfTasks(tasks), 12);
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(pv::Utf16ToUtf8(boxes_.Last().caption), "Prompt");
}

}  // namespace
