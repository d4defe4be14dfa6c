// The Jet statements the program issues, run through the ADO objects and
// checked through a raw SQLite connection.
#include <cmath>
#include <initializer_list>
#include <string>

#include "platform/ado/ado_engine.h"
#include "tests/platform/ado/ado_test_util.h"

using namespace adotest;

namespace {

// Turns one field value into text so that whole result sets can be compared as strings. The
// variant type picks the form: a NULL gives "NULL" and so stays apart from an empty text, which
// gives "". Numbers take the default branch, where a double of 12.5 becomes "12.5".
std::string Cell(const _variant_t& v) {
  switch (v.vt) {
    case VT_NULL:
      return "NULL";
    case VT_DATE:
      return Narrow(pv::ado::FormatJetDate(v.date));
    case VT_BOOL:
      return v.boolVal ? "true" : "false";
    case VT_BSTR:
      // SysStringLen supplies the length, so the copy does not stop at an embedded zero character.
      return Narrow(std::u16string(v.bstrVal, SysStringLen(v.bstrVal)));
    default: {
      _variant_t s;
      // A value with no text form gives "?", which makes the row comparison fail visibly instead
      // of ending the test with an exception.
      if (FAILED(VariantChangeType(&s, &v, 0, VT_BSTR))) return "?";
      return Narrow(std::u16string(s.bstrVal, SysStringLen(s.bstrVal)));
    }
  }
}

using Rows = std::vector<std::vector<std::string>>;

// Reads from the current position to the end and leaves the recordset at EOF, so a second call on
// the same recordset gives no rows. The order of the rows is kept, and the comparisons in the
// tests depend on it.
Rows ReadAll(_RecordsetPtr rs) {
  Rows out;
  // The Fields collection is fetched once and shows the values of whichever row is current, so
  // only MoveNext is needed to step through the data.
  FieldsPtr fields = rs->GetFields();
  long n = fields->GetCount();
  while (!rs->GetadoEOF()) {
    std::vector<std::string> row;
    for (long i = 0; i < n; ++i) row.push_back(Cell(fields->GetItem(i)->GetValue()));
    out.push_back(row);
    rs->MoveNext();
  }
  return out;
}

// Opens a query the way the data store does: client cursor, dynamic, pessimistic, text.
_RecordsetPtr OpenQuery(_ConnectionPtr c, const std::u16string& sql) {
  _RecordsetPtr rs(u"ADODB.Recordset");
  rs->PutCursorType(adOpenDynamic);
  rs->PutCursorLocation(adUseClient);
  // The transaction covers only the opening. It is committed before the caller reads a row, so the
  // recordset must stay readable after the commit.
  c->BeginTrans();
  // The existing connection is handed over as an IDispatch inside a variant, so the recordset
  // works on that connection and within the transaction just begun, rather than opening one of its
  // own.
  rs->Open(sql.c_str(), _variant_t(static_cast<IDispatch*>(c.GetInterfacePtr())), adOpenDynamic, adLockPessimistic,
           adCmdText);
  c->CommitTrans();
  return rs;
}

// Runs one statement in its own transaction, so its effect is committed when the call returns and
// a separate raw connection can see it. The count of affected rows is not asked for.
void Exec(_ConnectionPtr c, const std::u16string& sql) {
  c->BeginTrans();
  c->Execute(sql.c_str(), nullptr, adCmdText);
  c->CommitTrans();
}

// Adds works of one type, named as given (names without apostrophes).
void AddWorks(_ConnectionPtr c, const char16_t* worktype, std::initializer_list<const char16_t*> names) {
  // Each name is inserted on its own and in list order, so the tid values rise in that order and
  // "order by tid" gives the names back as listed. The worktype is spliced in without quotes and
  // must therefore be the text of a number.
  for (const char16_t* name : names)
    Exec(c, u"insert into things (workname,worktype) values ('" + std::u16string(name) + u"'," + worktype + u")");
}

// Gives each test a newly created database with the same few rows. Keys are assigned by insertion
// order, and the tests name them directly: works 1 to 3, tasks 1 to 4, and one row each in
// details, files, remind and FINANCIAL.
class StatementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("qty.tgd");
    c_.Attach(CreateDatabase(path_).Detach());  // (move-assigning a _com_ptr_t does not compile yet)
    // The order matters twice: the tasks refer to works by the tid those received, and the updates
    // address taid=2 and rid=1, which exist only after the inserts above them. Adding a row in the
    // middle shifts the keys that the expected results rely on. The update moves Meeting from 7 to
    // 8 February, so later checks expect 2012-02-08.
    for (const char16_t* s : {
             u"insert into things (workname,worktype,starttime) values ('Work A',1,#2012-02-05 10:11:12#)",
             u"insert into things (workname,worktype,starttime) values ('Enter work name',1,#2012-02-06 08:00:00#)",
             u"insert into things (workname,worktype,starttime) values ('Life B',2,#2012-01-01 00:00:00#)",
             u"insert into task (tasktitle,tid,tasktype,tasktime) values ('Report',1,1,#2012-02-05#)",
             u"insert into task (tasktitle,tid,tasktype,tasktime) values ('Meeting',1,2,#2012-02-07#)",
             u"insert into task (tasktitle,tid,tasktype,tasktime) values ('Enter task title',3,1,#2012-02-05#)",
             u"insert into task (tasktitle,tid,tasktype,tasktime) values ('Shopping',3,2,#2012-01-15#)",
             // The scheduled-task form writes its date as quoted text.
             u"update task set tasktitle='Meeting',personnel='p',place='pl',tasktime='2012-02-08',brief='b' where "
             u"taid=2",
             u"insert into details (detail,taid) values ('detail text',1)",
             u"insert into files (filename,extendionname,taid) values ('plan','doc',1)",
             u"insert into remind "
             u"(content,RemindDate,RemindTime,NumberOfTimes,separation,taid,executenumber,message,sendnumber,effect,"
             u"submitted) values ('',#2012-02-07#,#14:05:00#,0,0,2,-1,0,0,1,0)",
             u"update remind set content='Call "
             u"Bob',RemindDate=#2012-02-07#,RemindTime=#09:30:00#,NumberOfTimes=1,separation=3,message=1 where rid=1",
             u"insert into FINANCIAL (fiid,Item,income,expenditure,remarks,taid) values (1,'Ticket',0,12.5,'',1)",
         })
      Exec(c_, s);
  }
  // Members are destroyed in reverse order, so the connection below is released before the
  // directory object that holds the database file goes away. Keep this one first.
  TempDir dir_;
  std::string path_;
  _ConnectionPtr c_;
};

TEST_F(StatementsTest, QueriesOfTheViewsReturnTheExpectedRows) {
  // One query and the complete result expected from it, as Cell renders each value.
  struct Case {
    const char16_t* sql;
    Rows rows;
  };
  // Rows are compared in order, even for queries without "order by". In the join sorted by
  // tasktime and things.tid, Report and Enter task title share 2012-02-05, so the tid decides: 1
  // comes before 3. A date at midnight is shown without a time, and a bare time without a date.
  // The count and sum query finds tasks 1 and 3, with tid 1 and 3, hence 2 and 4.
  const Case cases[] = {
      {u"select * from task where taid=1", {{"1", "Report", "NULL", "NULL", "2012-02-05", "NULL", "1", "1", "NULL"}}},
      {u"select * from details where taid=1", {{"1", "NULL", "1", "detail text"}}},
      {u"select max(taid) from task", {{"4"}}},
      {u"select max(fiid) from FINANCIAL", {{"1"}}},
      {u"select min(starttime) from things ", {{"2012-01-01"}}},
      {u"select filename,extendionname,taid from files where taid=1", {{"plan", "doc", "1"}}},
      {u"select Item,income,expenditure,remarks,taid,fiid from FINANCIAL where taid=1",
       {{"Ticket", "0", "12.5", "", "1", "1"}}},
      {u"select workname,tasktitle,tasktime,starttime,personnel,place,brief,task.tid,taid from task inner join things "
       u"on task.tid=things.tid where taid=2",
       {{"Work A", "Meeting", "2012-02-08", "2012-02-05 10:11:12", "p", "pl", "b", "1", "2"}}},
      {u"SELECT workname,starttime,tasktitle,tasktime,taid,tasktype FROM things INNER JOIN task ON things.tid=task.tid "
       u"order by tasktime,things.tid",
       {{"Life B", "2012-01-01", "Shopping", "2012-01-15", "4", "2"},
        {"Work A", "2012-02-05 10:11:12", "Report", "2012-02-05", "1", "1"},
        {"Life B", "2012-01-01", "Enter task title", "2012-02-05", "3", "1"},
        {"Work A", "2012-02-05 10:11:12", "Meeting", "2012-02-08", "2", "2"}}},
      // The placeholder filter compares without regard to case.
      {u"select workname,starttime,tid from things where worktype=1 and workname<>'Enter Work Name'",
       {{"Work A", "2012-02-05 10:11:12", "1"}}},
      {u"select tasktitle,taid,tasktype from task where tid=1 and tasktitle<>'Enter task title'",
       {{"Report", "1", "1"}, {"Meeting", "2", "2"}}},
      {u"select tasktitle,taid from task where tid=3 and tasktype=1 and tasktitle<>'ENTER TASK TITLE'", {}},
      {u"SELECT workname,starttime,tid FROM things where worktype=2", {{"Life B", "2012-01-01", "3"}}},
      {u"select taid,tid,tasktype,tasktitle,personnel,place,tasktime,brief from task where tasktitle like '%EPO%'",
       {{"1", "1", "1", "Report", "NULL", "NULL", "2012-02-05", "NULL"}}},
      {u"select taid,tid,tasktype,tasktitle,personnel,place,tasktime,brief from task where place like '%P_%'",
       {{"2", "1", "2", "Meeting", "p", "pl", "2012-02-08", "b"}}},
      {u"select taid,tid,tasktype,tasktitle,personnel,place,tasktime,brief from task where "
       u"tasktime=CDATE('2012-02-05')",
       {{"1", "1", "1", "Report", "NULL", "NULL", "2012-02-05", "NULL"},
        {"3", "3", "1", "Enter task title", "NULL", "NULL", "2012-02-05", "NULL"}}},
      {u"select files.taid,task.tid,task.tasktype,filename,extendionname from files inner join task on "
       u"files.taid=task.taid where filename like '%LA%'",
       {{"1", "1", "1", "plan", "doc"}}},
      {u"select REMIND.taid,task.tid,task.tasktype,content,RemindDate,RemindTime,NumberOfTimes from REMIND inner join "
       u"task on REMIND.taid=task.taid where RemindDate=CDATE('2012-02-07')",
       {{"2", "1", "2", "Call Bob", "2012-02-07", "09:30:00", "1"}}},
      {u"select REMIND.taid,task.tid,task.tasktype,content,RemindDate,RemindTime,NumberOfTimes from REMIND inner join "
       u"task on REMIND.taid=task.taid where content like '%bob%'",
       {{"2", "1", "2", "Call Bob", "2012-02-07", "09:30:00", "1"}}},
      {u"SELECT Item, income, expenditure, remarks, tasktime,task.taid FROM FINANCIAL INNER JOIN task ON "
       u"FINANCIAL.taid=task.taid where tasktime between #2012-02-01# and #2012-02-06#",
       {{"Ticket", "0", "12.5", "", "2012-02-05", "1"}}},
      {u"SELECT Item, income, expenditure, remarks, tasktime,task.taid,fiid FROM FINANCIAL INNER JOIN task ON "
       u"FINANCIAL.taid=task.taid where Item like '%tick%' and tasktime between #2012-02-06# and #2012-02-28#",
       {}},
      {u"select content,RemindDate,RemindTime,NumberOfTimes,separation,message,rid,taid from remind where taid=2 and "
       u"effect<>0",
       {{"Call Bob", "2012-02-07", "09:30:00", "1", "3", "true", "1", "2"}}},
      {u"select RemindDate,RemindTime,NumberOfTimes,separation,effect from remind where  effect<>0 and "
       u"NumberOfTimes<>3",
       {{"2012-02-07", "09:30:00", "1", "3", "true"}}},
      {u"select "
       u"content,RemindDate,RemindTime,NumberOfTimes,separation,taid,rid,executenumber,message,sendnumber,submitted "
       u"from remind where  effect<>0",
       {{"Call Bob", "2012-02-07", "09:30:00", "1", "3", "2", "1", "-1", "true", "0", "false"}}},
      {u"select content,RemindDate,RemindTime,NumberOfTimes,separation,rid,message,submitted from remind where "
       u"(message<>0 and submitted=0 and effect<>0) or (effect<>0 and message=0 and submitted<>0)",
       {{"Call Bob", "2012-02-07", "09:30:00", "1", "3", "1", "true", "false"}}},
      // Names in any case, bracketed names, the table's own case.
      {u"SELECT [TaskTitle] FROM [TASK] WHERE TAID=4", {{"Shopping"}}},
      // Quoted date text against a date column, either side, and in a range.
      {u"select taid from task where '2012-02-05' = tasktime order by taid", {{"1"}, {"3"}}},
      {u"select taid from task where tasktime between '2012-01-01' and '2012-02-05 23:59:59' order by taid",
       {{"1"}, {"3"}, {"4"}}},
      {u"select top 2 taid, tasktitle & '!' from task order by taid desc",
       {{"4", "Shopping!"}, {"3", "Enter task title!"}}},
      {u"select count(*), sum(tid) from task where tasktype=1 and tasktitle <> 'x''y'", {{"2", "4"}}},
      // Tables named in a list, a column of the second one compared with
      // date text, beside a list of values whose commas name no table.
      {u"select Item,tasktitle from FINANCIAL, things, task where things.tid=task.tid and FINANCIAL.taid=task.taid "
       u"and task.taid in (1,2,3,4) and tasktime='2012-02-05'",
       {{"Ticket", "Report"}}},
      {u"select taid from task where taid in (1,2,3) and tid in (select tid from things, FINANCIAL where "
       u"FINANCIAL.taid=1 and workname='Work A') and tasktime='2012-02-08'",
       {{"2"}}},
  };
  // The queries only read, so the cases are independent of one another and each can be run twice
  // against the same data.
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.sql));
    EXPECT_EQ(ReadAll(OpenQuery(c_, c.sql)), c.rows);
    // The same rows through Execute (forward-only).
    EXPECT_EQ(ReadAll(c_->Execute(c.sql, nullptr, adCmdText)), c.rows);
  }
}

// Writes go through the ADO connection and are checked through a raw SQLite one, so the test sees
// the stored values themselves and not what the ADO layer converts them back to.
TEST_F(StatementsTest, ChangesReachTheFileAsJetWouldStoreThem) {
  RawDb raw(path_);
  // Dates are days since 30 December 1899; the quoted date text became a date.
  EXPECT_EQ(raw.One("SELECT tasktime = 40947 FROM TASK WHERE taid=2"), "1");
  // A date without a time is stored as a whole number, not as a floating-point value or as the
  // text that was given in the update.
  EXPECT_EQ(raw.One("SELECT typeof(tasktime) FROM TASK WHERE taid=2"), "integer");
  // 5 February 2012 is day 40944, and 10:11:12 is 10*3600 + 11*60 + 12 = 36672 seconds of 86400.
  // The fraction has no exact binary form, so a small tolerance is allowed.
  EXPECT_EQ(raw.One("SELECT abs(starttime - (40944 + 36672.0/86400)) < 1e-9 FROM THINGS WHERE tid=1"), "1");
  // A time alone lies on the zero date; true is -1.
  EXPECT_EQ(raw.One("SELECT RemindTime = 34200.0/86400 FROM REMIND"), "1");
  // The statements wrote message and effect as 1, and both are stored as -1, while a false
  // submitted stays 0. The executenumber was written as -1 to begin with.
  EXPECT_EQ(raw.Rows("SELECT message, effect, submitted, executenumber FROM REMIND"), (Rows{{"-1", "-1", "0", "-1"}}));

  // A statement, the number of rows it should report, and a raw query whose single value shows the
  // stored result.
  struct Change {
    const char16_t* sql;
    long affected;
    const char* check;
    const char* expected;
  };
  // The cases share one database and run in order: the remind row is updated twice before it is
  // deleted, and the task count of 3 assumes the four tasks of the fixture. The text T40969 is the
  // new title joined to the day number of 1 March 2012, 25 days after day 40944. The delete from
  // statistics matches no row, which counts as success with 0 affected.
  const Change changes[] = {
      {u"update details set detail ='new detail' where taid=1", 1, "SELECT detail FROM DETAILS", "new detail"},
      {u"update remind set message=0 where rid=1", 1, "SELECT message FROM REMIND", "0"},
      {u"update remind set submitted=1 where rid=1", 1, "SELECT submitted FROM REMIND", "-1"},
      {u"update task set tasktitle='T',personnel='P',place='Q',tasktime=#2012-03-01#,brief='B' where taid=1", 1,
       "SELECT tasktitle || tasktime FROM TASK WHERE taid=1", "T40969"},
      {u"delete from task  where taid=4", 1, "SELECT count(*) FROM TASK", "3"},
      {u"delete from things where workname='ENTER WORK NAME'", 1, "SELECT group_concat(tid) FROM THINGS", "1,3"},
      {u"delete from statistics where taid=1", 0, "SELECT count(*) FROM STATISTICS", "0"},
      {u"delete from remind where rid=1", 1, "SELECT count(*) FROM REMIND", "0"},
  };
  for (const Change& ch : changes) {
    SCOPED_TRACE(Narrow(ch.sql));
    _variant_t affected;
    // No transaction is begun here, so each change must be visible to the raw connection as soon
    // as Execute returns.
    c_->Execute(ch.sql, &affected, adCmdText);
    EXPECT_EQ(affected.vt, VT_I4);
    EXPECT_EQ(affected.lVal, ch.affected);
    EXPECT_EQ(raw.One(ch.check), ch.expected);
  }
}

// Covers the way a caller learns the key of a row it has just inserted: insert, then ask for the
// maximum before committing.
TEST_F(StatementsTest, InsertThenMaxIdInOneTransactionGivesTheNewKeyAndKeysAreNeverReused) {
  RawDb raw(path_);
  c_->BeginTrans();
  c_->Execute(u"insert into task (tasktitle,tid,tasktype,tasktime) values ('New',1,1,#2012-02-09#)", nullptr,
              adCmdText);
  // Read on the same connection inside the open transaction, so the uncommitted row counts. The
  // fixture used keys 1 to 4, which makes the new one 5.
  _RecordsetPtr max = c_->Execute(u"select max(taid) from task", nullptr, adCmdText);
  EXPECT_EQ(static_cast<long>(max->GetFields()->GetItem(0L)->GetValue()), 5);
  c_->CommitTrans();
  // Deleting the highest key and inserting again gives a new key, as COUNTER does.
  Exec(c_, u"delete from task  where taid=5");
  // After the delete the highest key left is 4, so taking the maximum plus one would hand out 5
  // again. The expected 6 shows that the counter remembers keys of deleted rows.
  Exec(c_, u"insert into task (tasktitle,tid,tasktype,tasktime) values ('Again',1,1,#2012-02-09#)");
  EXPECT_EQ(raw.One("SELECT max(taid) FROM TASK"), "6");
  // An empty FINANCIAL gives a NULL maximum (the caller adds one to it).
  Exec(c_, u"delete from financial  where taid=1");
  // An aggregate over no rows still yields one row, so the field can be read without an EOF check,
  // but its value is NULL and not 0.
  _RecordsetPtr fi = c_->Execute(u"select max(fiid) from FINANCIAL", nullptr, adCmdText);
  EXPECT_EQ(fi->GetFields()->GetItem(0L)->GetValue().vt, VT_NULL);
}

// Each bad statement must raise an error that names the cause, leave the same text in the
// connection's Errors collection, and leave the task titles as they were.
TEST_F(StatementsTest, FailingStatementsNameWhatIsWrongAndChangeNothing) {
  RawDb raw(path_);
  // The titles of all tasks joined into one text, taken before the failures and compared again at
  // the end. It would reveal a changed title as well as an added or deleted task.
  const std::string before = raw.One("SELECT group_concat(tasktitle, '|') FROM TASK");
  struct Case {
    // Fragments that must all occur in the error text. The full wording is left open, so messages
    // can be rephrased as long as the table, column, value or limit is still named.
    const char16_t* sql;
    std::vector<const char*> mentions;
  };
  // The long task title has 41 characters against a limit of 40, so it is just one too many. In
  // the join, tid exists in both tables and needs a table name in front. The case with two
  // statements must fail as a whole, since a delete that ran would show in the final comparison.
  const Case cases[] = {
      // An apostrophe in a value the caller did not double ends the text early.
      {u"update task set tasktitle='It's',personnel='',place='',tasktime='2012-02-05',brief='' where taid=1",
       {"Syntax error"}},
      {u"insert into task (tasktitle,tid) values ('12345678901234567890123456789012345678901',1)",
       {"TASK.tasktitle", "too small", "40"}},
      {u"update things set remarks='far too long here' where tid=1", {"THINGS.remarks", "10"}},
      {u"insert into nosuch (a) values (1)", {"nosuch", "does not exist"}},
      {u"select nofield from task", {"nofield"}},
      {u"update task set tasktime='not a date' where taid=1", {"not a date", "tasktime"}},
      {u"select * from task where tasktime=CDATE('2012-13-45')", {"CDATE", "2012-13-45"}},
      {u"select * from task where tasktime=#2012-02-30#", {"#2012-02-30#"}},
      {u"selec * from task", {"selec"}},
      {u"select * from task where", {"Syntax error"}},
      {u"select tid from task inner join things on task.tid=things.tid", {"tid", "more than one table"}},
      {u"insert into details (no1,taid) values (300,1)", {"DETAILS.no1", "out of range"}},
      {u"select * from task; delete from task", {"after the end"}},
      {u"insert into task (tasktitle,nofield) values ('a',1)", {"task.nofield", "does not exist"}},
      {u"insert into task (tasktitle,tid) values ('a')", {"number of values"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.sql));
    std::string error = ErrorOf([&] {
      c_->BeginTrans();
      try {
        c_->Execute(c.sql, nullptr, adCmdText);
      } catch (...) {
        // The transaction must be closed before the error travels on, or the next case would call
        // BeginTrans while this one is still open. The bare throw passes on the original exception
        // for ErrorOf to turn into text.
        c_->RollbackTrans();
        throw;
      }
      c_->CommitTrans();
    });
    // An empty text means that the statement was accepted. Stopping here avoids reading an Errors
    // entry that may not exist.
    ASSERT_FALSE(error.empty());
    for (const char* m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << error;
    ErrorsPtr errors = c_->GetErrors();
    // Exactly one entry is expected each time, so errors of earlier cases must not pile up. The
    // collection is read after the rollback, which therefore must not clear it.
    ASSERT_EQ(errors->GetCount(), 1);
    EXPECT_EQ(std::string(static_cast<const char*>(errors->GetItem(0L)->GetDescription())), error);
  }
  EXPECT_EQ(raw.One("SELECT group_concat(tasktitle, '|') FROM TASK"), before);
}

// Parses each text and formats the result again, which checks the value and shows the normal form
// together.
TEST(JetDates, TextsJetAcceptsAndRejects) {
  struct Case {
    const char16_t* text;
    bool ok;
    const char* formatted;
  };
  // Day 0 is 30 December 1899, and a value on it is formatted as a time alone. That is why "12:00
  // am" and "1899-12-30" both give 00:00:00. Among the rejected texts are 29 February in 2011,
  // which is no leap year, an hour of 24, and a valid date followed by a stray letter.
  const Case cases[] = {
      {u"2012-02-05", true, "2012-02-05"},
      {u"2012-02-05 14:05:09", true, "2012-02-05 14:05:09"},
      {u"2012/2/5", true, "2012-02-05"},
      {u"2/5/2012", true, "2012-02-05"},  // month/day/year
      {u"20120205", true, "2012-02-05"},
      {u"14:05:00", true, "14:05:00"},
      {u"2:05 PM", true, "14:05:00"},
      {u"12:00 am", true, "00:00:00"},
      {u"1899-12-30", true, "00:00:00"},
      {u"1899-12-29 06:00:00", true, "1899-12-29 06:00:00"},
      {u"2012-02-30", false, ""},
      {u"2011-02-29", false, ""},
      {u"2012-02-05 24:00", false, ""},
      {u"hello", false, ""},
      {u"", false, ""},
      {u"2012-02-05x", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    double d = 0;
    // The result is asserted first because d is formatted only after a successful parse. For
    // rejected texts the expected format is left empty and is not looked at.
    ASSERT_EQ(pv::ado::ParseJetDate(c.text, &d), c.ok);
    if (c.ok) {
      EXPECT_EQ(Narrow(pv::ado::FormatJetDate(d)), c.formatted);
    }
  }
  double d = 0;
  ASSERT_TRUE(pv::ado::ParseJetDate(u"1899-12-29 06:00:00", &d));
  // The whole part -1 is 29 December 1899, and 6 hours are 0.25 of a day, giving -1.25. Plain
  // addition on the number line would give -0.75, which here means 18:00 on day 0.
  EXPECT_EQ(d, -1.25);  // negative dates keep the time as a positive fraction
}

// Checks the split of a day number into calendar fields, including rounding to whole seconds and
// the two ends of the supported range.
TEST(JetDates, PartsFollowTheBaseCalendar) {
  struct Case {
    double date;
    bool ok;
    const char* parts;  // "y-m-d h:mi:s"
  };
  // 1.9999999999 is under ten microseconds short of midnight, so it rounds into day 2, 1 January
  // 1900. For -1.9999999999 the day is -1 and the fraction again counts forward, so rounding leads
  // to day 0, 30 December, and not to day -2. The value 2958465.99999 is about 0.9 seconds before
  // the end of the last day and must stay at 23:59:59, since rounding up would leave the range.
  const Case cases[] = {
      {-1.25, true, "1899-12-29 6:0:0"},
      // A time that rounds up to midnight goes forward in time on both sides of day 0.
      {1.9999999999, true, "1900-1-1 0:0:0"},
      {-1.9999999999, true, "1899-12-30 0:0:0"},
      {-2.9999999999, true, "1899-12-29 0:0:0"},
      {2958465.99999, true, "9999-12-31 23:59:59"},
      // Before 1 January 100 and after 9999 no field can hold the date.
      {-657434.0, true, "100-1-1 0:0:0"},
      {-657435.0, false, ""},
      {2958466.0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    int y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
    ASSERT_EQ(pv::ado::DateToParts(c.date, &y, &m, &d, &h, &mi, &s), c.ok);
    if (c.ok) {
      // to_string adds no leading zeros, which is why the expected texts read 6:0:0 and not
      // 06:00:00.
      std::string parts = std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d) + " " +
                          std::to_string(h) + ":" + std::to_string(mi) + ":" + std::to_string(s);
      EXPECT_EQ(parts, c.parts);
    }
  }
  // The reverse direction must use the same rule for negative days: 6:00 on day -1 gives -1.25.
  // The next check has noon as half a day on a positive date.
  EXPECT_EQ(pv::ado::DateFromParts(1899, 12, 29, 6, 0, 0), -1.25);
  EXPECT_EQ(pv::ado::DateFromParts(2013, 3, 26, 12, 0, 0), 41359.5);
}

TEST(JetText, LikeAndComparisonIgnoreCaseAcrossScripts) {
  struct Case {
    const char16_t* text;
    const char16_t* pattern;
    bool match;
  };
  // A % stands for any run of characters, also an empty one, and _ for exactly one, so "" matches
  // "%" but not "_". The pattern %a%a%a% needs three separate letters, which "aaa" has and "aa"
  // lacks. Without an escape character the ! in "50!%" is ordinary text, so "50%" does not match.
  const Case cases[] = {
      {u"Report", u"%EPO%", true}, {u"Report", u"r_port", true}, {u"Report", u"R%t", true},  {u"Report", u"R%x", false},
      {u"", u"%", true},           {u"", u"_", false},           {u"aaa", u"%a%a%a%", true}, {u"aa", u"%a%a%a%", false},
      {u"ÉCOLE", u"%éco%", true},  {u"Москва", u"%МОСК%", true}, {u"工作", u"%作", true},    {u"50%", u"50!%", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text) + " LIKE " + Narrow(c.pattern));
    EXPECT_EQ(pv::ado::JetLike(c.text, c.pattern), c.match);
  }
  // With ! named as the escape character, the % after it is literal and the same pair now matches.
  EXPECT_TRUE(pv::ado::JetLike(u"50%", u"50!%", u'!'));
  EXPECT_EQ(pv::ado::CompareNoCase(u"Enter Work Name", u"enter work name"), 0);
  // The letters c and D decide the order. Comparing raw character codes would already stop at the
  // first letter, where lowercase a is greater than uppercase A, and give the opposite sign.
  EXPECT_LT(pv::ado::CompareNoCase(u"abc", u"ABD"), 0);
}

}  // namespace

namespace {

// A pattern "%text%" is read once per statement and searched for; every
// other pattern goes the general way. Both answer alike, row after row.
TEST_F(StatementsTest, LikeAnswersEveryRowOfAQueryAlike) {
  // Type 8 is not used by the fixture, so the filter in the query below leaves just these six
  // names.
  AddWorks(c_, u"8", {u"aaab", u"Task 10", u"my TASK 1", u"Tas", u"École task 1", u"ab_c[d]"});
  struct Case {
    const char16_t* pattern;
    Rows rows;
  };
  // Near misses are part of the data: "Tas" matches %tas% but not %task 1%. The pattern %% has an
  // empty text between its signs and matches every name. In %[_]% the brackets make the underscore
  // literal, so one name matches, while in %k_1% it is a wildcard that takes the space.
  const Case cases[] = {
      {u"%task 1%", {{"Task 10"}, {"my TASK 1"}, {"École task 1"}}},
      {u"%AAB%", {{"aaab"}}},
      {u"%ÉCOLE%", {{"École task 1"}}},
      {u"%k 1%", {{"Task 10"}, {"my TASK 1"}, {"École task 1"}}},
      {u"%tas%", {{"Task 10"}, {"my TASK 1"}, {"Tas"}, {"École task 1"}}},
      {u"%tasks%", {}},
      {u"%%", {{"aaab"}, {"Task 10"}, {"my TASK 1"}, {"Tas"}, {"École task 1"}, {"ab_c[d]"}}},
      {u"%[_]%", {{"ab_c[d]"}}},
      {u"%k_1%", {{"Task 10"}, {"my TASK 1"}, {"École task 1"}}},
      {u"task%", {{"Task 10"}}},
      {u"%1", {{"my TASK 1"}, {"École task 1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.pattern));
    // The pattern is bound as a parameter instead of being written into the statement, so one
    // statement text serves all cases and must not carry over a pattern from an earlier run.
    EXPECT_EQ(ReadAll(c_->ExecuteWithParameters(
                  u"select workname from things where worktype=8 and workname like ? order by tid",
                  {_variant_t(c.pattern)})),
              c.rows);
  }
}

TEST_F(StatementsTest, TextComparesWithoutRegardToCaseBeyondAscii) {
  // Type 9 keeps these names apart from the fixture's works in the two queries that list by type.
  // The other two search all works, so their expected results also require that no fixture name
  // matches.
  AddWorks(c_, u"9", {u"école", u"Москва", u"b", u"A"});
  struct Case {
    const char16_t* sql;
    Rows rows;
  };
  // Excluding 'a' also removes "A", because <> ignores case just as = does. The descending query
  // returns all four names in exactly the reverse order, with the Cyrillic name first and "A"
  // last.
  const Case cases[] = {
      {u"select workname from things where workname='ÉCOLE'", {{"école"}}},
      {u"select workname from things where workname like '%МОСК%'", {{"Москва"}}},
      {u"select workname from things where worktype=9 and workname<>'a' order by workname",
       {{"b"}, {"école"}, {"Москва"}}},
      {u"select workname from things where worktype=9 order by workname desc", {{"Москва"}, {"école"}, {"b"}, {"A"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.sql));
    EXPECT_EQ(ReadAll(OpenQuery(c_, c.sql)), c.rows);
  }
}

}  // namespace
