// Values of the wrong type another tool wrote into REMIND: the rows that
// hold them are left out of today's list, and one box says which and why;
// no box is ever empty.
#include <gtest/gtest.h>
#include <sqlite3.h>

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

// The flags read as the exit reads them: a whole number, set when not 0;
// an empty flag is not set.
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
