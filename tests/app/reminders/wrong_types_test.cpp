// Values of the wrong type another tool wrote into REMIND: the rows that
// hold them are left out of today's list, and one box says which and why;
// no box is ever empty.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <string>
#include <vector>

#include "app/reminders/remind.h"
#include "remind_fixture.h"

namespace {

using namespace remindtest;

class WrongTypesTest : public ::testing::Test {
 protected:
  WrongTypesTest() { EXPECT_EQ(store_.OpenDatabase(), 1); }
  void OtherTool(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(home_.Database().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close_v2(db);
  }
  Home home_;
  pv::MessageBoxRecorder boxes_;
  CDataStore store_;
};

TEST_F(WrongTypesTest, RowsWithValuesOfTheWrongTypeAreLeftOutAndNamed) {
  Insert(store_, {u"kept", {2026, 3, 10, 11, 0, 0}});
  struct Case {
    const char* column;
    const char* value;  // as another tool writes it
    const char* shown;
  } cases[] = {
      {"NumberOfTimes", "'abc'", "NumberOfTimes holds 'abc'"},
      {"separation", "1e300", "separation holds '1E+300'"},
      {"separation", "2.5", "separation holds '2.5'"},
      {"message", "'maybe'", "message holds 'maybe'"},
      {"submitted", "'yes'", "submitted holds 'yes'"},
  };
  std::vector<int> rids;
  for (const Case& c : cases) {
    rids.push_back(Insert(store_, {u"damaged", {2026, 3, 10, 12, 0, 0}}));
    OtherTool(std::string("update remind set ") + c.column + "=" + c.value + " where rid=" + std::to_string(rids.back()));
  }
  // A row after the damaged ones is read all the same.
  Insert(store_, {u"kept after", {2026, 3, 10, 13, 0, 0}});
  CArray<RemindSTR> list;
  EXPECT_TRUE(AppendTodayReminders(store_, At({2026, 3, 10, 0, 0, 0}), list));
  ASSERT_EQ(list.GetSize(), 2);
  EXPECT_EQ(Narrow(list[0].content), "kept");
  EXPECT_EQ(Narrow(list[1].content), "kept after");
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  const std::string text = pv::Utf16ToUtf8(boxes_.Shown()[0].text);
  EXPECT_EQ(pv::Utf16ToUtf8(boxes_.Shown()[0].caption), "Prompt");
  EXPECT_NE(text.find("values of the wrong type"), std::string::npos) << text;
  for (std::size_t i = 0; i < rids.size(); ++i)
    EXPECT_NE(text.find("reminder " + std::to_string(rids[i]) + ": " + cases[i].shown), std::string::npos) << text;
}

// The rows left out are given by id too, and read again alone, in the
// window asked for: those put right since come back as list elements, the
// others are given again, and nothing is told either time.
TEST_F(WrongTypesTest, TheRowsLeftOutAreReadAgainByIdAlone) {
  Insert(store_, {u"kept", {2026, 3, 10, 11, 0, 0}});
  const char* const damages[] = {"NumberOfTimes='abc'", "separation=2.5", "message='maybe'", "submitted='yes'"};
  std::vector<int> rids;
  for (const char* damage : damages) {
    rids.push_back(Insert(store_, {u"damaged", {2026, 3, 10, 12, 0, 0}}));
    OtherTool(std::string("update remind set ") + damage + " where rid=" + std::to_string(rids.back()));
  }
  CArray<RemindSTR> list;
  CString leftOut;
  std::set<int> leftOutRids;
  EXPECT_TRUE(AppendTodayReminders(store_, At({2026, 3, 10, 0, 0, 0}), list, &leftOut, nullptr, &leftOutRids));
  EXPECT_EQ(leftOutRids, std::set<int>(rids.begin(), rids.end()));
  EXPECT_EQ(leftOut.Find(kRowsLeftOutText), 0);
  // Another tool puts the repeat count and the message flag right.
  OtherTool("update remind set NumberOfTimes=0 where rid=" + std::to_string(rids[0]));
  OtherTool("update remind set message=1 where rid=" + std::to_string(rids[2]));
  // After 12:00 no row has an occurrence: a flag is read only where one
  // falls, so only the step's row is given again.
  struct Window {
    Moment from;
    int listed;
    std::set<int> stillOut;
  } windows[] = {{{2026, 3, 10, 0, 0, 0}, 2, {rids[1], rids[3]}}, {{2026, 3, 10, 12, 30, 0}, 0, {rids[1]}}};
  for (const Window& w : windows) {
    CArray<RemindSTR> again;
    std::set<int> stillOut;
    EXPECT_TRUE(AppendRemindersOf(store_, leftOutRids, At(w.from), At({2026, 3, 10, 23, 59, 59}), again, stillOut));
    EXPECT_EQ(stillOut, w.stillOut);
    ASSERT_EQ(again.GetSize(), w.listed);
    for (INT_PTR i = 0; i < again.GetSize(); ++i) {
      EXPECT_TRUE(again[i].rid == rids[0] || again[i].rid == rids[2]) << again[i].rid;
      EXPECT_EQ(again[i].occurrence, At({2026, 3, 10, 12, 0, 0}));
    }
  }
  EXPECT_TRUE(boxes_.Shown().empty());
}

// The flags read as the exit reads them: a whole number, set when not 0;
// an empty flag is not set.
// A finished series whose flag another tool made text stays on: the list
// leaves it out until it is put right, and only then texts what it owes,
// which a row the expiry scan switched off would never do.
TEST_F(WrongTypesTest, TheExpiryScanLeavesOnAFinishedSeriesWithAFlagOfTheWrongType) {
  const char* const columns[] = {"message", "submitted"};
  std::vector<int> rids;
  for (const char* column : columns) {
    rids.push_back(Insert(store_, {u"third occurrence past", {2026, 3, 8, 9, 0, 0}, kRemindThrice, 8}));
    OtherTool(std::string("update remind set ") + column + "='yes' where rid=" + std::to_string(rids.back()));
  }
  const int readable = Insert(store_, {u"readable, past", {2026, 3, 8, 9, 0, 0}, kRemindThrice, 8});
  pv::FakeClockScope clock(2026, 3, 10, 9, 1, 0);
  store_.ScanRepeatingReminders();
  auto effect = [&](int rid) {
    return pvtest::RawSqlite(home_.Database()).One("select effect from remind where rid=" + std::to_string(rid));
  };
  for (std::size_t i = 0; i < rids.size(); ++i) EXPECT_EQ(effect(rids[i]), "-1") << columns[i];
  EXPECT_EQ(effect(readable), "0");
}

TEST_F(WrongTypesTest, TheFlagsReadAsWholeNumbers) {
  struct Case {
    const char* value;
    bool set;
  } cases[] = {{"1", true}, {"0", false}, {"NULL", false}, {"-1", true}, {"'1'", true}, {"2.0", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    store_.ExecuteUpdate(u"delete from remind");
    const int rid = Insert(store_, {u"flags", {2026, 3, 10, 12, 0, 0}});
    OtherTool(std::string("update remind set message=") + c.value + ", submitted=" + c.value +
              " where rid=" + std::to_string(rid));
    CArray<RemindSTR> list;
    EXPECT_TRUE(AppendTodayReminders(store_, At({2026, 3, 10, 0, 0, 0}), list));
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_EQ(list[0].message, c.set);
    EXPECT_EQ(list[0].submitted, c.set);
  }
  EXPECT_TRUE(boxes_.Shown().empty());
}

// A database error raised without a description still says what it is.
TEST_F(WrongTypesTest, AnErrorWithoutADescriptionIsNeverShownEmpty) {
  EXPECT_EQ(Narrow(ComErrorText(_com_error(DISP_E_TYPEMISMATCH))), "Type mismatch.");
  EXPECT_EQ(Narrow(ComErrorText(_com_error(DISP_E_OVERFLOW))), "Out of present range.");
  EXPECT_FALSE(ComErrorText(_com_error(static_cast<HRESULT>(0x80041234))).IsEmpty());
}

}  // namespace
