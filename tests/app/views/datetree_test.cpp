// The date tree's three fills against a fake "today" of Monday 17 May 2010,
// and the day names checked against the standard library's calendar.
#include "app/views/datetree.h"

#include <chrono>
#include <map>

#include "views_fixture.h"

namespace {

using viewstest::Joined;
using viewstest::Outline;

// The clock is a member, so it is in place before a test body calls Start() and stays until the
// test ends. The expected outlines then hold on whatever day the tests run.
class DateTreeTest : public viewstest::ViewsTest {
 protected:
  // The time is 15:30 and not midnight, so a fill that lists today has to go by the date: the task
  // days made with Day are stored at 00:00.
  DateTreeTest() : clock_(2010, 5, 17, 15, 30, 0) {}
  // The outline of one fill of the tree.
  std::string Filled(int (CDateTree::*fill)()) {
    // Takes a fill as a member pointer. The recordset check sits here so that a fill which leaves
    // it open fails the test that ran it, even when the outline is right.
    RefillDateTree(fill);
    EXPECT_EQ(Frame().DateTree().m_pWorkRecordset->GetState(), adStateClosed);
    return Joined(Outline(Frame().DateTree()));
  }
  // Midnight of the given day. "Everyday" and "Workdays" list a task only when its time is
  // midnight, so tasks meant for them are made with this.
  static COleDateTime Day(int y, int m, int d) { return COleDateTime(y, m, d, 0, 0, 0); }

  pv::FakeClockScope clock_;
};

// Member pointers, so that one loop or helper can run any of the fills. The first lists just the
// days that have tasks, the second each day from the first task up to today, the third the same
// without weekends.
constexpr auto kTaskDay = &CDateTree::FillDateTree;
constexpr auto kEveryday = &CDateTree::FillDateTreeEveryday;
constexpr auto kWorkday = &CDateTree::FillDateTreeWorkdays;

TEST_F(DateTreeTest, NoDatedTaskGivesTheRootAlone) {
  Start();
  const int work = AddWork(u"Garden", 1);
  // The insert gives no task time, so the task has a work and a type but no day it could be listed
  // under.
  ASSERT_EQ(Store().ExecuteSql(u"insert into task (tasktitle,tid,tasktype) values ('Undated',?,1)",
                               {_variant_t(static_cast<long>(work))}),
            1);
  for (auto fill : {kTaskDay, kEveryday, kWorkday}) EXPECT_EQ(Filled(fill), "Pravenor B\n");
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(DateTreeTest, WeekendTasksAndTodayInTheThreeVariants) {
  Start();
  const int garden = AddWork(u"Garden", 2);
  const int plan = AddWork(u"v1.2 plan", 1, COleDateTime(2012, 3, 5, 14, 7, 9));
  // Added out of order: the rows come by task time, then by work.
  const int sun = AddTask(plan, u"Review", 2, Day(2010, 5, 16));
  const int fri = AddTask(garden, u"Dig", 1, Day(2010, 5, 14));
  const int satLater = AddTask(plan, u"Write", 1, Day(2010, 5, 15));
  const int satEarlier = AddTask(garden, u"Water", 2, Day(2010, 5, 15));
  // Type 3 is neither 1 nor 2, so its item carries no number and no colour and is expected as bare
  // text.
  const int odd = AddTask(garden, u"Odd", 3, Day(2010, 5, 14));
  // A time of day: listed by "Task Day" only.
  const int noon = AddTask(garden, u"Lunch", 1, COleDateTime(2010, 5, 16, 12, 0, 0));
  // Builds the expected line of a task: eight spaces for the fifth level, the label, then the item
  // data, which is negated for type 2, and the colour. Task 4 gives "=4 #0383FB" as type 1 and
  // "=-4 #FC0289" as type 2.
  auto t = [](const char* text, int taid, int type) {
    std::string line = std::string("        ") + text + "=" + std::to_string(type == 2 ? -taid : taid);
    return line + (type == 2 ? " #FC0289" : " #0383FB");
  };
  const std::string fridayTasks = Joined({t("Garden.Dig", fri, 1), "        Garden.Odd"});
  // Both tasks fall on midnight of 15 May, so the work decides. Garden was added before the plan,
  // and Water therefore leads although Write was added first.
  const std::string saturdayTasks = Joined({t("Garden.Water", satEarlier, 2), t("v1.2 plan.Write", satLater, 1)});
  (void)odd;

  // Today has no task and gets no item here. The last day listed, Sunday, is the expanded one, and
  // Lunch follows Review because noon comes after midnight.
  EXPECT_EQ(Filled(kTaskDay),
            Joined({"Pravenor B E", "  2010 B E", "    2010.5 B E", "      2010.5.14 Friday"}) + fridayTasks +
                "      2010.5.15 Saturday\n" + saturdayTasks +
                Joined({"      2010.5.16 Sunday E", t("v1.2 plan.Review", sun, 2), t("Garden.Lunch", noon, 1)}));
  // This fill runs on to today, so Monday gets an item without tasks. It is the last day but has
  // no children, which is why no day shows an expansion.
  EXPECT_EQ(Filled(kEveryday),
            Joined({"Pravenor B E", "  2010 B E", "    2010.5 B E", "      2010.5.14 Friday"}) + fridayTasks +
                "      2010.5.15 Saturday\n" + saturdayTasks +
                Joined({"      2010.5.16 Sunday", t("v1.2 plan.Review", sun, 2), "      2010.5.17 Monday"}));
  // The weekend's tasks appear nowhere; today, a Monday without tasks, is
  // the last day.
  EXPECT_EQ(Filled(kWorkday), Joined({"Pravenor B E", "  2010 B E", "    2010.5 B E", "      2010.5.14 Friday"}) +
                                  fridayTasks + "      2010.5.17 Monday\n");
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(DateTreeTest, FutureTasksAndEarlyFirstDates) {
  Start();
  const int work = AddWork(u"Garden", 1);
  const int tomorrow = AddTask(work, u"Harvest", 1, Day(2010, 5, 18));
  // Only "Task Day" shows tomorrow, and expands its path.
  EXPECT_EQ(Filled(kTaskDay), Joined({"Pravenor B E", "  2010 B E", "    2010.5 B E", "      2010.5.18 Tuesday E",
                                      "        Garden.Harvest=" + std::to_string(tomorrow) + " #0383FB"}));
  // Every task after today: the first task's year and month, no day.
  EXPECT_EQ(Filled(kEveryday), Joined({"Pravenor B E", "  2010 B E", "    2010.5 B"}));
  EXPECT_EQ(Filled(kWorkday), Joined({"Pravenor B E", "  2010 B E", "    2010.5 B"}));

  // A first task in 2000 (a Friday): "Task Day" still lists it; the other
  // two list nothing below the root.
  const int old = AddTask(work, u"Plan", 1, Day(2000, 12, 29));
  // Only the path to the last day listed is expanded; 2000 and 2000.12 stay closed although they
  // hold a task.
  EXPECT_EQ(Filled(kTaskDay),
            Joined({"Pravenor B E", "  2000 B", "    2000.12 B", "      2000.12.29 Friday",
                    "        Garden.Plan=" + std::to_string(old) + " #0383FB", "  2010 B E", "    2010.5 B E",
                    "      2010.5.18 Tuesday E", "        Garden.Harvest=" + std::to_string(tomorrow) + " #0383FB"}));
  // The task of May 2010 is still stored and gave a year and a month above. With a first task in
  // 2000 even those two items are gone, so the first date decides for the whole fill.
  EXPECT_EQ(Filled(kEveryday), "Pravenor B\n");
  EXPECT_EQ(Filled(kWorkday), "Pravenor B\n");
}

TEST_F(DateTreeTest, MonthAndYearChangesMakeNewItemsWithoutLeadingZeros) {
  Start();
  const int work = AddWork(u"Garden", 1);
  // The dates sit on the borders: 31 December to 1 January changes year, month and day at once,
  // January to May changes the month alone, and 4 to 17 May just the day.
  AddTask(work, u"Last", 1, Day(2009, 12, 31));
  AddTask(work, u"First", 1, Day(2010, 1, 1));
  AddTask(work, u"May", 1, Day(2010, 5, 4));
  AddTask(work, u"Today", 1, Day(2010, 5, 17));
  std::vector<std::string> dates;
  RefillDateTree(kTaskDay);
  CDateTree& tree = Frame().DateTree();
  // GetNextItem walks the tree in pre-order. Levels below 5 are the root, years, months and days,
  // so the task items are left out.
  for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextItem(item))
    if (GetTreeItemLevel(tree, item) < 5) dates.push_back(viewstest::Narrow(tree.GetItemText(item)));
  EXPECT_EQ(Joined(dates), Joined({"Pravenor", "2009", "2009.12", "2009.12.31 Thursday", "2010", "2010.1",
                                   "2010.1.1 Friday", "2010.5", "2010.5.4 Tuesday", "2010.5.17 Monday"}));

  // "Everyday" from 31 December 2009 to today: every day once, under the
  // right year and month.
  RefillDateTree(kEveryday);
  int years = 0, months = 0, days = 0;
  for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextItem(item)) {
    const int level = GetTreeItemLevel(tree, item);
    // A comparison counts as 0 or 1, so an item adds to the counter of its own level; the root and
    // the tasks add to none.
    years += level == 2;
    months += level == 3;
    days += level == 4;
  }
  EXPECT_EQ(years, 2);
  EXPECT_EQ(months, 6);  // 2009.12, then January to May 2010
  // 31 December, four whole months with a February of 28 days, and May up to today: 138 days.
  EXPECT_EQ(days, 1 + 31 + 28 + 31 + 30 + 17);
  // The root's first child is 2009, so the sibling after it is 2010. Taking the first child twice
  // from there leads to its first month and that month's first day.
  const HTREEITEM y2010 = tree.GetNextSiblingItem(tree.GetChildItem(tree.GetRootItem()));
  EXPECT_EQ(viewstest::Narrow(tree.GetItemText(tree.GetChildItem(tree.GetChildItem(y2010)))), "2010.1.1 Friday");
  // The one expanded day is today's.
  std::vector<std::string> expandedDays;
  // 31 December, 1 January and 4 May have tasks too and could be expanded, so this also shows that
  // they stay closed.
  for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextItem(item))
    if (GetTreeItemLevel(tree, item) == 4 && (tree.CTreeCtrl::GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED))
      expandedDays.push_back(viewstest::Narrow(tree.GetItemText(item)));
  EXPECT_EQ(Joined(expandedDays), "2010.5.17 Monday\n");
}

TEST_F(DateTreeTest, DayNamesFollowTheCalendar) {
  using namespace std::chrono;
  // Stepping through sys_days leaves month ends and the seven leap days from 2004 to 2028 to the
  // library, so the expected text shares no calendar arithmetic with the code under test.
  for (sys_days d = sys_days{2001y / January / 1}; d <= sys_days{2030y / December / 31}; d += days{1}) {
    const year_month_day ymd{d};
    const COleDateTime date(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                            static_cast<int>(static_cast<unsigned>(ymd.day())), 0, 0, 0);
    const unsigned dayOfWeek = std::chrono::weekday{d}.c_encoding();  // 0 = Sunday
    static const char* const names[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    // to_string adds no leading zeros: the first day checked is "2001.1.1 Monday".
    const std::string want = std::to_string(static_cast<int>(ymd.year())) + "." +
                             std::to_string(static_cast<unsigned>(ymd.month())) + "." +
                             std::to_string(static_cast<unsigned>(ymd.day())) + " " + names[dayOfWeek];
    // Stops at the first wrong day, since a wrong rule would otherwise report thousands of them.
    ASSERT_EQ(viewstest::Narrow(DateTreeDayText(date)), want);
  }
}

TEST_F(DateTreeTest, DatabaseErrorEndsTheFillWithOneMessage) {
  Start();
  const int work = AddWork(u"Garden", 1);
  AddTask(work, u"Dig", 1, Day(2010, 5, 14));
  const int bad = AddTask(work, u"Broken", 1, Day(2010, 5, 15));
  // SQLite stores the text as it is, and reading it as a number fails on the second row, after 14
  // May has been listed.
  RawExec("update task set tasktype='x' where taid=" + std::to_string(bad));
  // The workday fill is left out because the broken task falls on a Saturday, a day it does not
  // list.
  for (auto fill : {kTaskDay, kEveryday}) {
    boxes_.Clear();
    RefillDateTree(fill);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Last().owner, Frame().DateTree().m_hWnd);
    EXPECT_EQ(Frame().DateTree().m_pWorkRecordset->GetState(), adStateClosed);
    // The items so far, none expanded, and no item for the broken row.
    const std::string outline = Joined(Outline(Frame().DateTree()));
    // No label here has a space before a capital E, so a match can only be an expansion mark.
    EXPECT_EQ(outline.find(" E"), std::string::npos) << outline;
    EXPECT_EQ(outline.find("Broken"), std::string::npos) << outline;
    EXPECT_NE(outline.find("Garden.Dig"), std::string::npos) << outline;
  }
}

TEST_F(DateTreeTest, LabelsNameEachWorkByItsStoredTextAndStartTogether) {
  // Two works whose names are stored as the same text under different start
  // times decipher differently: each task's label carries its own work's
  // name, also when its title is null.
  Start();
  const COleDateTime early(2009, 4, 7, 9, 30, 0), late(2011, 8, 3, 16, 5, 0);
  const int first = AddWork(u"Garden", 1, early);
  CString stored;
  {
    _RecordsetPtr rs(u"ADODB.Recordset");
    ASSERT_EQ(
        Store().OpenRecordset(u"select workname from things where tid=?", {_variant_t(static_cast<long>(first))}, rs),
        1);
    // The enciphered text is read back as stored, so that the second work can be given exactly the
    // same one.
    stored = FieldText(rs->GetCollect(_variant_t(0L)));
    rs->Close();
  }
  // Written straight through the data store, because the text must go in unchanged beside a
  // different start time. VT_DATE marks the plain number as a date.
  const int second = Store().InsertAndGetMaxId(
      u"insert into things (workname,worktype,starttime) values (?,?,?)", u"select max(tid) from things",
      {CDataStore::TextValue(stored), _variant_t(1L), _variant_t(DATE(late), VT_DATE)});
  ASSERT_GT(second, 0);
  const CString firstName = WorkNameFromStored(stored, early), secondName = WorkNameFromStored(stored, late);
  ASSERT_EQ(firstName, CString(u"Garden"));
  // If the two names were equal, the labels below could not show that the works had been mixed up.
  ASSERT_NE(firstName, secondName);
  // Both tasks lie on one day, so a name wrongly carried over from the row before would show in
  // the other label.
  const int dig = AddTask(first, u"Dig", 1, Day(2010, 5, 14));
  const int plant = AddTask(second, u"Plant", 1, Day(2010, 5, 14));
  RawExec("update task set tasktitle=NULL where taid=" + std::to_string(plant));
  RefillDateTree(kTaskDay);
  CTKTreeCtrl& tree = Frame().DateTree();
  std::map<int, CString> labels;
  // Both tasks are of type 1, so the item data is the task's id itself and can serve as the key.
  for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextItem(item))
    if (const auto data = static_cast<LPARAM>(tree.GetItemData(item)); GetTreeItemLevel(tree, item) == 5)
      labels[static_cast<int>(data)] = tree.GetItemText(item);
  EXPECT_EQ(labels[dig], CString(u"Garden.Dig"));
  EXPECT_EQ(labels[plant], secondName + u".");
  // Indexing adds a missing id with an empty text, which the two comparisons above would catch.
  // The size catches a label stored under some other id.
  EXPECT_EQ(labels.size(), 2u);
}

}  // namespace
