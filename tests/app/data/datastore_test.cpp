/*
 * Exercises CDataStore against real SQLite files in temporary program folders, from first start
 * and table creation to queries, bound values, grouped statements and failures. Most tests drive
 * the store first and then read the same file through RawDb, so that what was written is judged
 * without the store's own reading code. A MessageBoxRecorder takes the boxes the store would show,
 * and the tests count them as part of the result. The program folder has to exist before a
 * CDataStore is built, because the store has its database path from construction. Failures are
 * expected as result 0 with one box.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/data/datastore.h"
#include "app/data/schema.h"
#include "platform/base/oledatetime.h"
#include "platform/system/files.h"
#include "store_fixture.h"

using storetest::Captions;
using storetest::Narrow;
using storetest::ProgramFolder;
using storetest::RawDb;
using storetest::Units;

namespace {

// What the program does at start-up with the file.
void StartUp(CDataStore& store, int* created = nullptr, int* tables = nullptr, int* opened = nullptr) {
  // Both stay 0 when the file already exists, so a caller can tell "not called" from "called and
  // succeeded", which gives 1.
  int c = 0, t = 0;
  if (!PathFileExistsW(store.m_databasePath.GetString())) {
    // The file comes before its tables, and both before the open. OpenDatabase then finds an
    // existing file and gives 2 even on a first start. Called alone on an empty folder it would
    // make the file itself and give 1.
    c = store.CreateDatabaseFile();
    t = store.CreateMissingTables();
  }
  int o = store.OpenDatabase();
  if (created) *created = c;
  if (tables) *tables = t;
  if (opened) *opened = o;
}

// "name TYPE [pk]" for each column, from SQLite's own view of the file.
std::vector<std::string> Columns(RawDb& raw, const std::string& table) {
  std::vector<std::string> out;
  for (const auto& row : raw.Rows("PRAGMA table_info(" + table + ")"))
    out.push_back(row[1] + " " + row[2] + (row[5] != "0" ? " pk" : ""));
  return out;
}

// Gives each test a fresh folder with a database already created and open. Tests that need a
// missing, damaged or incomplete file use plain TEST and call StartUp or OpenDatabase themselves.
class StoreTest : public ::testing::Test {
 protected:
  // The assertions here stop a test before its body runs if start-up failed, so a later box count
  // of 1 belongs to the test's own statement and not to a start-up message.
  void SetUp() override {
    StartUp(store_);
    ASSERT_TRUE(store_.IsOpen());
    ASSERT_TRUE(boxes_.Shown().empty());
  }
  _RecordsetPtr NewRecordset() { return _RecordsetPtr(u"ADODB.Recordset"); }
  // Column 0 of every row of `sql`, read through the store.
  std::vector<_variant_t> Column(const CString& sql) {
    std::vector<_variant_t> out;
    _RecordsetPtr rs = NewRecordset();
    EXPECT_EQ(store_.OpenRecordset(sql, rs), 1) << Narrow(sql);
    // A refused query leaves the recordset closed, and moving through a closed recordset raises a
    // COM error. The failed expectation above is already recorded, so an empty list is enough for
    // the caller.
    if (rs->GetState() == adStateClosed) return out;
    // The column is addressed by number, since a VT_I4 variant selects by position and a string
    // variant by name. That lets one helper serve any select list.
    for (; !rs->GetadoEOF(); rs->MoveNext()) out.push_back(rs->GetCollect(_variant_t(0L)));
    rs->Close();
    return out;
  }

  // The order of these three members matters. The folder must be in place when the store works out
  // its path, and the recorder must be there before the store can show a box. Destruction runs
  // backwards, so the store lets go of the file before the folder goes away.
  ProgramFolder folder_;
  pv::MessageBoxRecorder boxes_;
  CDataStore store_;
};

}  // namespace

TEST(DataStoreStartUp, EmptyFolderGetsTheEightTablesWithExactColumns) {
  ProgramFolder folder;
  pv::MessageBoxRecorder boxes;
  {
    CDataStore store;
    EXPECT_EQ(Narrow(store.m_databasePath), folder.Database());
    EXPECT_EQ(Narrow(store.m_connectionString), "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder.Database());
    int created = 0, tables = 0, opened = 0;
    StartUp(store, &created, &tables, &opened);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(tables, 1);
    // 2 and not 1, because StartUp had already made the file when it called OpenDatabase.
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(store.IsOpen());
  }
  EXPECT_TRUE(boxes.Shown().empty());

  // Opened only after the block above has destroyed the store, so the file is read as the store
  // left it on closing.
  RawDb raw(folder.Database());
  std::vector<std::string> names;
  // Names beginning with sqlite belong to SQLite's own tables and are left out. Ordering by rowid
  // gives the order in which the tables were created, so the list below checks that order too.
  for (const auto& row : raw.Rows("select name from sqlite_master where type='table' and name not like 'sqlite%' "
                                  "order by rowid"))
    names.push_back(row[0]);
  EXPECT_EQ(names, (std::vector<std::string>{"THINGS", "USERS", "FINANCIAL", "STATISTICS", "FILES", "REMIND", "DETAILS",
                                             "TASK"}));
  // Jet's types as the file declares them: COUNTER is the integer key,
  // LONG/INTEGER integer, logical BIT, FLOAT DOUBLE, MEMO LONGTEXT, BYTE TINYINT.
  struct Expected {
    // The column strings have the form that Columns builds, in declaration order. A changed type,
    // width, position or key in the schema therefore fails here.
    const char* table;
    std::vector<std::string> columns;
  };
  const Expected expected[] = {
      {"THINGS", {"tid INTEGER pk", "workname TEXT(80)", "worktype INTEGER", "starttime DATETIME", "remarks TEXT(10)"}},
      {"USERS", {"uid INTEGER pk", "username TEXT(40)", "pwd TEXT(20)", "safety TEXT(20)"}},
      {"FINANCIAL",
       {"fiid INTEGER", "Item TEXT(30)", "income SINGLE", "expenditure SINGLE", "remarks TEXT(40)", "taid INTEGER"}},
      {"STATISTICS",
       {"sid INTEGER pk", "taid INTEGER", "name1 TEXT(20)", "data1 DOUBLE", "name2 TEXT(20)", "data2 DOUBLE",
        "name3 TEXT(20)", "data3 DOUBLE", "name4 TEXT(20)", "data4 DOUBLE", "name5 TEXT(20)", "data5 DOUBLE",
        "nam6 TEXT(20)", "data6 DOUBLE"}},
      {"FILES", {"fid INTEGER pk", "filename TEXT(40)", "extendionname TEXT(5)", "taid INTEGER"}},
      {"REMIND",
       {"rid INTEGER pk", "content TEXT(60)", "RemindDate DATETIME", "RemindTime DATETIME", "NumberOfTimes INTEGER",
        "separation INTEGER", "executenumber INTEGER", "message BIT", "effect BIT", "submitted BIT",
        "sendnumber INTEGER", "phonenumber TEXT(13)", "taid INTEGER", "remarks TEXT(10)"}},
      {"DETAILS", {"did INTEGER pk", "no1 TINYINT", "taid INTEGER", "detail LONGTEXT"}},
      {"TASK",
       {"taid INTEGER pk", "tasktitle TEXT(40)", "personnel TEXT(30)", "place TEXT(20)", "tasktime DATETIME",
        "brief TEXT(255)", "tid INTEGER", "tasktype INTEGER", "remark TEXT(10)"}},
  };
  for (const auto& e : expected) EXPECT_EQ(Columns(raw, e.table), e.columns) << e.table;
  EXPECT_EQ(raw.One("PRAGMA integrity_check"), "ok");
}

TEST(DataStoreStartUp, OpenDatabaseResults) {
  ProgramFolder folder;
  pv::MessageBoxRecorder boxes;
  {
    CDataStore store;  // missing file: created with its tables, result 1
    EXPECT_EQ(store.OpenDatabase(), 1);
    EXPECT_TRUE(store.IsOpen());
  }
  {
    CDataStore store;  // now it exists: opened, result 2
    EXPECT_EQ(store.OpenDatabase(), 2);
    EXPECT_EQ(store.CreateDatabaseFile(), 0);  // an existing file is never re-created
  }
  // One box in total: the two opens showed nothing, and only the refused CreateDatabaseFile spoke.
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(pv::Utf16ToUtf8(boxes.Last().text), folder.Database() + " is exist!");
  EXPECT_EQ(pv::Utf16ToUtf8(boxes.Last().caption), "Prompt");
  EXPECT_EQ(boxes.Last().Icon(), 0u);
  RawDb raw(folder.Database());
  EXPECT_EQ(raw.One("select count(*) from sqlite_master where type='table' and name not like 'sqlite%'"), "8");
}

TEST(DataStoreStartUp, FailingCreationIsNotReportedAsCreatedAndLeavesNoFile) {
  ProgramFolder folder;
  // The program's folder cannot hold a file: a directory stands where the
  // file is built.
  std::filesystem::create_directory(folder.Database() + ".new");
  // The file inside keeps the directory from being removed as an empty one, so the way to the new
  // file stays blocked.
  std::ofstream(folder.Database() + ".new/blocker") << "x";
  pv::MessageBoxRecorder boxes;
  {
    CDataStore store;
    EXPECT_EQ(store.OpenDatabase(), 0);
    EXPECT_FALSE(store.IsOpen());
  }
  EXPECT_EQ(boxes.Shown().size(), 1u);
  // The result 0 must agree with the disk: a leftover file would make the next start take it for
  // an existing database and skip creating the tables.
  EXPECT_FALSE(std::filesystem::exists(folder.Database()));
}

// The first start is killed at every point of writing the new file (the
// file-size limit ends the process with SIGXFSZ as it crosses the limit).
// Each time the folder holds no database or a whole one, and the next start
// works.
TEST(DataStoreStartUp, AFirstStartKilledOnTheWayLeavesNoFileOrAWholeOne) {
  int killedBefore = 0, finished = 0;
  // The limit grows by 12288 bytes a round: 0, 12288, 24576 and so on. The loop ends once two
  // children have run to their end without being killed, so the last rounds cover a start that the
  // limit no longer cuts short.
  for (rlim_t limit = 0; finished < 2; limit += 3 * 4096) {
    SCOPED_TRACE("file size limit " + std::to_string(limit));
    ProgramFolder folder;
    // The limit has to be set in a child process: it cannot be raised again by an ordinary process
    // once the hard limit is lowered, and the parent must still write the file afterwards.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      rlimit cap{limit, limit};
      setrlimit(RLIMIT_FSIZE, &cap);
      pv::MessageBoxRecorder boxes;  // no box may wait for a user
      CDataStore store;
      StartUp(store);
      // _exit skips destructors and exit handlers. A normal exit would run the test framework's
      // own exit work a second time, in the child, and returning from here would remove the folder
      // that the parent is about to inspect.
      _exit(store.IsOpen() ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Any end by signal counts as killed. An exit with a code counts as finished, whatever the
    // code.
    if (WIFSIGNALED(status)) ++killedBefore;
    else ++finished;
    // Looked at before the next start, which could otherwise complete a half-made file and hide
    // it. No file at all is a valid outcome; a file that exists must hold all eight tables.
    if (std::filesystem::exists(folder.Database())) {
      RawDb raw(folder.Database());
      EXPECT_EQ(raw.One("select count(*) from sqlite_master where type='table' and name not like 'sqlite%'"), "8");
      EXPECT_EQ(raw.One("PRAGMA integrity_check"), "ok");
    }
    // From here the parent plays the next start, without a size limit, in the folder the child
    // left behind.
    pv::MessageBoxRecorder boxes;
    CDataStore store;
    StartUp(store);
    EXPECT_TRUE(store.IsOpen());
    EXPECT_TRUE(boxes.Shown().empty());
    store.CloseDatabase();
    RawDb raw(folder.Database());
    EXPECT_EQ(raw.One("select count(*) from sqlite_master where type='table' and name not like 'sqlite%'"), "8");
    // The file is built under the name ending in .new, which a killed start may leave behind. It
    // must be gone once a later start has succeeded.
    EXPECT_FALSE(std::filesystem::exists(folder.Database() + ".new"));
    // Bounds the loop. 4096 * 400 is 1638400, so if two children never finish, the round with
    // limit 1646592 ends the test.
    ASSERT_LT(limit, 4096u * 400) << "creation never finished";
  }
  // At least four children must have been killed. Without this the test could pass with a limit
  // that never interrupted the writing.
  EXPECT_GT(killedBefore, 3);  // the limit did cut creation short
}

TEST(DataStoreStartUp, ExistingFileLackingATableIsLeftAloneAndItsQueriesShowPrompt) {
  ProgramFolder folder;
  {
    // A file made elsewhere with THINGS only.
    CString cs = CString(u"Provider=x;Data Source=") + CString(folder.Database().c_str());
    // Made through ADOX and not through the store, so the file gets one table and none of the
    // store's own creation steps.
    _CatalogPtr catalog(u"ADOX.Catalog");
    _ConnectionPtr c(catalog->Create(cs.GetString()));
    c->Execute(
        u"CREATE TABLE THINGS(tid COUNTER PRIMARY KEY,workname TEXT(80),worktype INTEGER,starttime "
        u"DATETIME,remarks TEXT(10))",
        nullptr, adCmdText);
    // Closed so that the store opened below is the only user of the file.
    c->Close();
  }
  pv::MessageBoxRecorder boxes;
  CDataStore store;
  // -9 is a value StartUp never writes here, so reading 0 afterwards shows that the result was
  // really handed back.
  int created = -9, opened = 0;
  StartUp(store, &created, nullptr, &opened);
  EXPECT_EQ(created, 0);  // not called: the file exists
  EXPECT_EQ(opened, 2);
  EXPECT_TRUE(boxes.Shown().empty());

  bool ok = true;
  // The number alone cannot show the failure, because an empty table also gives 0. The ok flag
  // separates the two: it is false here and true for the max over an empty FINANCIAL in
  // KeysScalarsAndDatesReadBack.
  EXPECT_EQ(store.QueryScalarInt(u"select max(taid) from task", &ok), 0);
  EXPECT_FALSE(ok);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(pv::Utf16ToUtf8(boxes.Last().caption), "Prompt");
  EXPECT_EQ(boxes.Last().Icon(), MB_ICONEXCLAMATION);
  EXPECT_EQ(boxes.Last().language, 1033);
  EXPECT_NE(pv::Utf16ToUtf8(boxes.Last().text).find("task"), std::string::npos) << pv::Utf16ToUtf8(boxes.Last().text);
  // The same through a bound value: the same box and result.
  boxes.Clear();
  EXPECT_EQ(store.ExecuteSql(u"delete from task where taid=?", {_variant_t(1L)}), 0);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(pv::Utf16ToUtf8(boxes.Last().caption), "Prompt");
  EXPECT_NE(pv::Utf16ToUtf8(boxes.Last().text).find("task"), std::string::npos);
  // The store is still usable: its transaction was rolled back.
  EXPECT_EQ(
      store.InsertAndGetMaxId(u"insert into things (workname,worktype) values ('w',1)", u"select max(tid) from things"),
      1);

  RawDb raw(folder.Database());
  // Still THINGS alone: neither opening the file nor the failed statements added the tables that
  // were lacking.
  EXPECT_EQ(raw.One("select group_concat(name) from sqlite_master where type='table' and name not like 'sqlite%'"),
            "THINGS");
}

TEST_F(StoreTest, KeysScalarsAndDatesReadBack) {
  EXPECT_EQ(store_.InsertAndGetMaxId(u"insert into things (workname,worktype,starttime) values "
                                     u"('a',1,#2013-03-26 09:30:00#)",
                                     u"select max(tid) from things"),
            1);
  EXPECT_EQ(store_.InsertAndGetMaxId(u"insert into things (workname,worktype,starttime) values "
                                     u"('b',2,#2013-03-27 09:30:00#)",
                                     u"select max(tid) from things"),
            2);
  // The store keeps the last max-id result.
  ASSERT_TRUE(store_.m_recordset);
  // The value is 2 and not 1 because the second insert's max query replaced the recordset of the
  // first.
  EXPECT_EQ(static_cast<long>(store_.m_recordset->GetCollect(_variant_t(0L))), 2);

  // An empty FINANCIAL: max is NULL, read as 0 (and a success), so the first item gets 1.
  bool ok = false;
  EXPECT_EQ(store_.QueryScalarInt(u"select max(fiid) from FINANCIAL", &ok), 0);
  EXPECT_TRUE(ok);
  // fiid is written out because FINANCIAL declares it as a plain INTEGER and not as a key, so the
  // database does not number the rows. The caller takes the highest value plus one, as the next
  // expectation does: 1 + 1 = 2.
  EXPECT_EQ(store_.ExecuteSql(u"insert into financial (fiid,Item,income,expenditure,taid) values (1,'seed',2.5,0,7)"),
            1);
  EXPECT_EQ(store_.QueryScalarInt(u"select max(fiid) from FINANCIAL") + 1, 2);

  // A reminder at 14:05:00 reads back as that time of day on the zero date.
  int rid = store_.InsertAndGetMaxId(
      u"insert into remind (content,RemindDate,RemindTime,NumberOfTimes,separation,taid,executenumber,message,"
      u"sendnumber,effect,submitted) values ('',#2013-03-26#,#14:05:00#,0,0,5,-1,0,0,1,0)",
      u"select max(rid) from remind");
  EXPECT_EQ(rid, 1);
  auto times = Column(u"select RemindTime from remind where rid=1");
  ASSERT_EQ(times.size(), 1u);
  EXPECT_EQ(times[0].vt, VT_DATE);
  // A date is a count of days from 30 December 1899 with the time as the fraction. 14:05 is 845 of
  // 1440 minutes, about 0.5868, so a bare time has day 0 and reads back as 1899-12-30.
  COleDateTime t(times[0]);
  EXPECT_EQ(t.GetYear(), 1899);
  EXPECT_EQ(t.GetMonth(), 12);
  EXPECT_EQ(t.GetDay(), 30);
  EXPECT_EQ(std::string(Narrow(t.Format(u"%H:%M:%S"))), "14:05:00");
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(StoreTest, FailuresAreShownRolledBackAndReportedAsZero) {
  // The one row that must survive. The failing cases below try to add to it, rename it or delete
  // around it, and the raw read at the end expects exactly this row.
  ASSERT_EQ(store_.ExecuteSql(u"insert into task (tasktitle,tid,tasktype) values ('kept',1,1)"), 1);
  struct Case {
    const char* what;
    std::function<int(CDataStore&)> run;
  };
  const Case cases[] = {
      {"INSERT of a title too long for its column",
       [](CDataStore& s) {
         // The title is four runs of ten digits and a dash, 41 characters for a TEXT(40) column,
         // so it is one character too long.
         return s.InsertAndGetMaxId(
             u"insert into task (tasktitle,tid,tasktype) values "
             u"('0123456789012345678901234567890123456789-',1,1)",
             u"select max(taid) from task");
       }},
      {"INSERT whose max query fails",
       [](CDataStore& s) {
         // This INSERT is valid by itself and only the query after it fails. The new row has to be
         // undone as well, or a caller told 0 would leave a task behind that it knows nothing of.
         return s.InsertAndGetMaxId(u"insert into task (tasktitle,tid,tasktype) values ('undone',1,1)",
                                    u"select max(nosuchcolumn) from task");
       }},
      {"UPDATE naming a missing column",
       [](CDataStore& s) { return s.ExecuteUpdate(u"update task set tasktitle='x', nosuch=1 where taid=1"); }},
      {"UPDATE broken by an unescaped apostrophe",
       [](CDataStore& s) { return s.ExecuteUpdate(u"update task set tasktitle='O'Brien' where taid=1"); }},
      {"DELETE from a missing table",
       [](CDataStore& s) { return s.ExecuteSql(u"delete from nosuchtable where taid=1"); }},
      {"malformed SELECT",
       [](CDataStore& s) {
         _RecordsetPtr rs(u"ADODB.Recordset");
         // "form" in place of "from" makes this a syntax error. The recordset must stay closed, so
         // that a caller checking its state does not walk through rows that are not there.
         int r = s.OpenRecordset(u"select tasktitle form task", rs);
         EXPECT_EQ(rs->GetState(), adStateClosed);
         return r;
       }},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so the count of one below belongs to this case alone and earlier
    // boxes cannot stand in for a missing one.
    boxes_.Clear();
    EXPECT_EQ(c.run(store_), 0) << c.what;
    ASSERT_EQ(boxes_.Shown().size(), 1u) << c.what;
    EXPECT_EQ(pv::Utf16ToUtf8(boxes_.Last().caption), "Prompt") << c.what;
    EXPECT_EQ(boxes_.Last().Icon(), MB_ICONEXCLAMATION) << c.what;
    EXPECT_EQ(boxes_.Last().Buttons(), static_cast<UINT>(MB_OK)) << c.what;
    EXPECT_FALSE(boxes_.Last().text.empty()) << c.what;
    // A failed statement must not close the store; the next case runs on the same connection.
    EXPECT_TRUE(store_.IsOpen()) << c.what;
  }
  store_.CloseDatabase();
  RawDb raw(folder_.Database());
  // No row titled 'undone' and no title 'x' shows that both the inserts and the updates were
  // rolled back in the file, not just reported as failed.
  EXPECT_EQ(raw.Rows("select taid, tasktitle from task"), (std::vector<std::vector<std::string>>{{"1", "kept"}}));
}

TEST_F(StoreTest, QuotedTextRoundTripsAndCannotChangeTheStatement) {
  // Each text strains a different step: apostrophes, a piece that would end the statement and
  // start a delete, nothing but apostrophes, text outside ASCII, a zero unit in the middle, and
  // surrogates without their partner, which are not valid UTF-16. The length 9 is given because a
  // plain literal would end at the zero: 4 + 1 + 4 units.
  const std::u16string texts[] = {
      u"O'Brien's task",         u"x'); delete from task; --",     u"''",
      u"it\u2019s \u5317\u4eac", std::u16string(u"zero\0unit", 9), u"lone \xD800 high and \xDC00 low",
  };
  for (const auto& t : texts) {
    CString text = Units(t);
    // Joined with concatenation, as the header asks for text with zero units.
    CString sql = CString(u"insert into task (tasktitle,tid,tasktype) values (") + CDataStore::Quote(text) + u",3,1)";
    int id = store_.InsertAndGetMaxId(sql, u"select max(taid) from task");
    ASSERT_GT(id, 0) << Narrow(text);
    CString where;
    where.Format(u"select tasktitle from task where taid=%d", id);
    auto back = Column(where);
    ASSERT_EQ(back.size(), 1u);
    // The length comes from SysStringLen, since a BSTR carries its own length. Reading up to the
    // first zero would turn "zero\0unit" into "zero" and hide a loss.
    EXPECT_EQ(std::u16string(back[0].bstrVal, SysStringLen(back[0].bstrVal)), t);
    // Found again by the text itself.
    auto found = Column(CString(u"select taid from task where tasktitle=") + CDataStore::Quote(text));
    ASSERT_EQ(found.size(), 1u) << Narrow(text);
    EXPECT_EQ(static_cast<long>(found[0]), id);
  }
  // The parameter form binds the same units.
  int id =
      store_.InsertAndGetMaxId(u"insert into task (tasktitle,tid,tasktype) values (?,?,1)",
                               u"select max(taid) from task", {CDataStore::TextValue(Units(texts[4])), _variant_t(4L)});
  ASSERT_GT(id, 0);
  EXPECT_TRUE(boxes_.Shown().empty());
  store_.CloseDatabase();
  RawDb raw(folder_.Database());
  // Six texts from the loop and texts[4] once more from the parameter form make seven rows, in the
  // order of their keys. Had the second text been run as SQL, its delete would have emptied the
  // table and the count would differ.
  std::vector<std::u16string> expected(std::begin(texts), std::end(texts));
  expected.push_back(texts[4]);
  EXPECT_EQ(raw.UnitsOfEachRow("select tasktitle from task order by taid"), expected);
  EXPECT_EQ(raw.One("select count(*) from task"), "7");
}

TEST_F(StoreTest, ParameterFormsBindEveryUnitAndConvertByColumnType) {
  const CString zeroName = Units(std::u16string(u"half\0name", 9));
  ASSERT_EQ(store_.ExecuteSql(u"insert into things (workname,worktype,starttime) values (?,?,?)",
                              {CDataStore::TextValue(zeroName), _variant_t(1L), _variant_t(u"2013-03-26 09:30:00")}),
            1);
  // This name is the first half of the other one. A value cut at the zero unit would match this
  // row, so the lookup for the whole name below can tell the two apart.
  ASSERT_EQ(store_.ExecuteSql(u"insert into things (workname,worktype,starttime) values (?,?,?)",
                              {CDataStore::TextValue(u"half"), _variant_t(2L), _variant_t(u"2013-03-27")}),
            1);
  // The whole name is what is looked for, not its first half.
  bool ok = false;
  EXPECT_EQ(store_.QueryScalarInt(u"select tid from things where workname=?", {CDataStore::TextValue(zeroName)}, &ok),
            1);
  EXPECT_TRUE(ok);
  _RecordsetPtr rs = NewRecordset();
  // The first row matches by name and the second by worktype, so both bound values are needed to
  // get the two rows, and swapped or dropped values would change the result.
  ASSERT_EQ(store_.OpenRecordset(u"select tid,starttime from things where workname=? or worktype=? order by tid",
                                 {CDataStore::TextValue(zeroName), _variant_t(2L)}, rs),
            1);
  std::vector<long> tids;
  for (; !rs->GetadoEOF(); rs->MoveNext()) {
    tids.push_back(static_cast<long>(rs->GetCollect(_variant_t(u"tid"))));
    EXPECT_EQ(rs->GetCollect(_variant_t(u"starttime")).vt, VT_DATE);
  }
  EXPECT_EQ(tids, (std::vector<long>{1, 2}));
  // A requery binds the same values again.
  rs->Requery();
  EXPECT_EQ(rs->GetRecordCount(), 2);
  rs->Close();
  EXPECT_TRUE(boxes_.Shown().empty());
  store_.CloseDatabase();
  // The dates are stored as day counts: 2013-03-26 is 41359 and 09:30 is 9.5 / 24 = 0.3958333333.
  // The second date has no time part, and SQLite keeps a whole number in a DATETIME column as an
  // integer, hence the two different types.
  RawDb raw(folder_.Database());
  EXPECT_EQ(raw.Units("select workname from things where tid=1"), std::u16string(u"half\0name", 9));
  // The date text was stored as a date.
  EXPECT_EQ(raw.Rows("select typeof(starttime), starttime from things order by tid"),
            (std::vector<std::vector<std::string>>{{"real", "41359.3958333333"}, {"integer", "41360"}}));
}

TEST_F(StoreTest, BoundValueErrorsShowPromptAndFailLikeLiterals) {
  // 51 units for a column of 40, long enough to be refused by the width check.
  const CString title51(std::u16string(51, u'x'));
  struct Case {
    const char* what;
    std::function<int(CDataStore&)> run;
    // Text that the box must contain. It ties the message to the column or table at fault, so an
    // unrelated error with the same caption does not pass.
    const char* mentions;
  };
  const Case cases[] = {
      {"51 characters into TEXT(40)",
       [&](CDataStore& s) {
         return s.ExecuteSql(u"insert into task (tasktitle,tid,tasktype) values (?,1,1)",
                             {CDataStore::TextValue(title51)});
       },
       "TASK.tasktitle"},
      {"a new key after a refused INSERT",
       [&](CDataStore& s) {
         // The max query would succeed by itself, so 0 must come from the refused INSERT; a key
         // from an earlier row must not be passed off as the new one.
         return s.InsertAndGetMaxId(u"insert into task (tasktitle,tid,tasktype) values (?,1,1)",
                                    u"select max(taid) from task", {CDataStore::TextValue(title51)});
       },
       "TASK.tasktitle"},
      {"text that is no number",
       [](CDataStore& s) {
         // FINANCIAL is empty in this test, so no row matches fiid=1. The error has to come from
         // converting the bound value to the column's type and not from changing a row.
         return s.ExecuteUpdate(u"update financial set income=? where fiid=1", {_variant_t(u"lots")});
       },
       "FINANCIAL.income"},
      {"a query on a missing table",
       [](CDataStore& s) {
         _RecordsetPtr rs(u"ADODB.Recordset");
         int r = s.OpenRecordset(u"select * from nosuch where a=?", {_variant_t(1L)}, rs);
         EXPECT_EQ(rs->GetState(), adStateClosed);
         return r;
       },
       "nosuch"},
      {"a scalar on a missing table",
       [](CDataStore& s) { return s.QueryScalarInt(u"select max(a) from nosuch where b=?", {_variant_t(1L)}); },
       "nosuch"},
  };
  for (const auto& c : cases) {
    boxes_.Clear();
    EXPECT_EQ(c.run(store_), 0) << c.what;
    ASSERT_EQ(boxes_.Shown().size(), 1u) << c.what;
    EXPECT_EQ(pv::Utf16ToUtf8(boxes_.Last().caption), "Prompt") << c.what;
    EXPECT_EQ(boxes_.Last().Icon(), MB_ICONEXCLAMATION) << c.what;
    EXPECT_NE(pv::Utf16ToUtf8(boxes_.Last().text).find(c.mentions), std::string::npos)
        << c.what << ": " << pv::Utf16ToUtf8(boxes_.Last().text);
    EXPECT_TRUE(store_.IsOpen()) << c.what;
  }
  store_.CloseDatabase();
  RawDb raw(folder_.Database());
  EXPECT_EQ(raw.One("select count(*) from task"), "0");
}

TEST_F(StoreTest, StatementsRunTogetherTakeEffectTogetherOrNotAtAll) {
  ASSERT_EQ(store_.ExecuteSql(u"insert into task (taid,tasktitle,tid,tasktype) values (5,'kept',1,1)"), 1);
  ASSERT_EQ(store_.ExecuteSql(u"insert into details (detail,taid) values ('d',5)"), 1);
  ASSERT_EQ(store_.ExecuteSql(u"insert into files (filename,extendionname,taid) values ('f','doc',5)"), 1);
  // A task's rows are deleted together; the last statement fails, so none is.
  EXPECT_EQ(store_.ExecuteTogether({u"delete from files  where taid=5",
                                    {u"delete from details where taid=?", {_variant_t(5L)}},
                                    {u"delete from task  where taid=?", {_variant_t(5L)}},
                                    u"delete from nosuch where taid=5"}),
            0);
  // The three deletes before the failing one were valid, so one box is the sign of a single
  // failure for the whole group.
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(pv::Utf16ToUtf8(boxes_.Last().caption), "Prompt");
  EXPECT_NE(pv::Utf16ToUtf8(boxes_.Last().text).find("nosuch"), std::string::npos);
  {
    RawDb raw(folder_.Database());
    // The three counts are joined into one string, so "111" means one row left in each table. The
    // inner block closes this second connection before the store writes again.
    EXPECT_EQ(raw.One("select (select count(*) from task) || (select count(*) from details) || "
                      "(select count(*) from files)"),
              "111");
  }
  // A new task with its detail row, together.
  boxes_.Clear();
  // An entry is either plain SQL text or SQL with its list of bound values. Both statements name
  // key 6 directly, because the detail row needs the task's key and the group hands back only
  // success or failure.
  EXPECT_EQ(store_.ExecuteTogether({{u"insert into task (taid,tasktitle,tid,tasktype,tasktime) values (6,?,1,1,?)",
                                     {CDataStore::TextValue(u"new"), _variant_t(u"2013-03-26")}},
                                    {u"insert into details (detail,taid) values (?,6)", {CDataStore::TextValue(u"")}}}),
            1);
  EXPECT_EQ(store_.ExecuteTogether({u"delete from files  where taid=5", u"delete from details where taid=5",
                                    u"delete from task  where taid=5"}),
            1);
  EXPECT_TRUE(boxes_.Shown().empty());
  store_.CloseDatabase();
  RawDb raw(folder_.Database());
  // Only task 6 is left, with its date text stored as day 41359, so the bound value was converted
  // by column type in a group as well.
  EXPECT_EQ(raw.Rows("select taid, tasktime from task"), (std::vector<std::vector<std::string>>{{"6", "41359"}}));
  EXPECT_EQ(raw.Rows("select taid from details"), (std::vector<std::vector<std::string>>{{"6"}}));
  EXPECT_EQ(raw.One("select count(*) from files"), "0");
}

TEST(DataStoreNotOpen, OperationsRefuseWithOneMessage) {
  ProgramFolder folder;
  pv::MessageBoxRecorder boxes;
  CDataStore store;  // never opened
  _RecordsetPtr rs(u"ADODB.Recordset");
  bool ok = true;
  EXPECT_EQ(store.ExecuteSql(u"delete from task where taid=1"), 0);
  EXPECT_EQ(store.ExecuteUpdate(u"update task set tasktitle='x' where taid=1"), 0);
  EXPECT_EQ(store.InsertAndGetMaxId(u"insert into things (workname) values ('a')", u"select max(tid) from things"), 0);
  EXPECT_EQ(store.OpenRecordset(u"select * from task", rs), 0);
  EXPECT_EQ(store.QueryScalarInt(u"select max(fiid) from FINANCIAL", &ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(rs->GetState(), adStateClosed);
  EXPECT_EQ(store.OpenRecordset(u"select * from task", _RecordsetPtr()), 0);  // no recordset: no crash
  // Six calls were refused, and together they show one box. Without that limit a store that failed
  // to open would make the user dismiss a box for each query.
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(Captions(boxes), std::vector<std::string>{"Prompt"});
  // A refused operation must not create the file as a side effect; that belongs to the start-up
  // calls.
  EXPECT_FALSE(std::filesystem::exists(folder.Database()));
}

TEST(DataStoreNotOpen, StartUpWithoutADatabaseShowsOneClearMessage) {
  struct Case {
    const char* what;
    // Spoils the surroundings before the store is built: one case points the program folder at a
    // path that is not there, the other puts a damaged file in place.
    std::function<void(const ProgramFolder&)> prepare;
    const char* expectedText;
  };
  const Case cases[] = {
      {"folder that does not exist",
       [](const ProgramFolder& f) { setenv("PRAVENOR_HOME", (f.Path() + "/missing/deeper").c_str(), 1); },
       "/missing/deeper' does not exist and could not be made (No such file or directory)"},
      {"damaged file",
       [](const ProgramFolder& f) {
         std::ofstream(f.Database()) << "this is not a database file, only some text that is long enough";
       },
       "not a database or is damaged"},
  };
  for (const auto& c : cases) {
    ProgramFolder folder;
    // Has to run before the store is constructed, or the store would already hold the path of the
    // intact folder.
    c.prepare(folder);
    pv::MessageBoxRecorder boxes;
    CDataStore store;
    // With no file there, StartUp goes through creation, tables and open, and more than one of
    // these can fail. With the damaged file it goes straight to the open. In both cases a single
    // box is expected, even after the three refused queries below.
    StartUp(store);
    EXPECT_FALSE(store.IsOpen()) << c.what;
    // What start-up does next: fill the trees and build the reminder list.
    _RecordsetPtr rs(u"ADODB.Recordset");
    EXPECT_EQ(store.OpenRecordset(u"select * from things", rs), 0);
    EXPECT_EQ(store.OpenRecordset(u"select * from task", rs), 0);
    EXPECT_EQ(store.QueryScalarInt(u"select max(rid) from remind"), 0);
    ASSERT_EQ(boxes.Shown().size(), 1u) << c.what;
    EXPECT_FALSE(boxes.Last().text.empty()) << c.what;
    EXPECT_NE(pv::Utf16ToUtf8(boxes.Last().text).find(c.expectedText), std::string::npos)
        << c.what << ": " << pv::Utf16ToUtf8(boxes.Last().text);
  }
}

namespace {

// A catalog whose table list cannot be read.
struct BrokenCatalog final : _Catalog {
  // Starts at 1 for the code that creates the object. The factory below asks for an interface,
  // which adds a reference, and then releases its own.
  LONG refs = 1;
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (riid == __uuidof(_Catalog) || riid == IID_IUnknown || riid == IID_IDispatch) {
      *out = static_cast<_Catalog*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override {
    // The object deletes itself, so 0 is returned directly; refs may no longer be read after the
    // delete.
    if (--refs == 0) {
      delete this;
      return 0;
    }
    return refs;
  }
  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP get_Tables(Tables**) override {
    // The text travels as COM error information next to the failing HRESULT, and the test expects
    // it word for word in the box. SetErrorInfo keeps its own reference, so the local one is
    // released here.
    IErrorInfo* info = pv::MakeErrorInfo(u"The table list cannot be read.");
    SetErrorInfo(0, info);
    info->Release();
    return E_FAIL;
  }
  STDMETHODIMP get_ActiveConnection(VARIANT*) override { return E_NOTIMPL; }
  // Accepts the connection, so that the failure comes from reading the table list and not from an
  // earlier step.
  STDMETHODIMP put_ActiveConnection(VARIANT) override { return S_OK; }
  STDMETHODIMP putref_ActiveConnection(IDispatch*) override { return S_OK; }
  STDMETHODIMP raw_Create(BSTR, VARIANT*) override { return E_NOTIMPL; }
};

}  // namespace

TEST(DataStoreStartUpDeathTest, AFailingTableListIsCaughtAndReported) {
  // Runs in a child process: the catalog class is replaced there only. The
  // folder is the parent's, so that it is removed after the child has
  // written what it writes at exit.
  ProgramFolder folder;
  // The empty database is made with the real catalog class, which must happen before the broken
  // one is registered under the same class id. Failed expectations in the child would not reach
  // the parent, so the checks are gathered in one flag and passed on as the exit code. The raw
  // count of 0 shows that no table was made once the list could not be read.
  EXPECT_EXIT(
      {
        {
          CDataStore real;  // an empty database file
          _CatalogPtr catalog(u"ADOX.Catalog");
          _ConnectionPtr c(catalog->Create(real.m_connectionString.GetString()));
          c->Close();
        }
        pv::RegisterComClass(CLSID_Catalog, {u"ADOX.Catalog"}, [](REFIID riid, void** out) {
          auto* c = new BrokenCatalog;
          // On success the caller holds the one remaining reference. If the interface is refused,
          // the Release below drops the last one and the object is gone, so nothing leaks either
          // way.
          HRESULT hr = c->QueryInterface(riid, out);
          c->Release();
          return hr;
        });
        pv::MessageBoxRecorder boxes;
        CDataStore store;
        int result = store.CreateMissingTables();
        bool good = result == 0 && boxes.Shown().size() == 1 &&
                    boxes.Last().text == u"The table list cannot be read." && boxes.Last().caption == u"Prompt";
        store.CloseDatabase();
        RawDb raw(folder.Database());
        good = good && raw.One("select count(*) from sqlite_master where type='table'") == "0";
        std::exit(good ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

namespace {

// The indexes on taid the file holds, by table, and whether a task's rows
// are found through them.
std::vector<std::string> TaskIndexes(const std::string& path) {
  RawDb raw(path);
  std::vector<std::string> out;
  // In LIKE a bare underscore stands for any one character, so it is escaped to match only itself,
  // as in FILES_taid. Sorting by table name gives a fixed order to compare with.
  for (const auto& row : raw.Rows("select tbl_name from sqlite_master where type='index' and name like '%\\_taid' "
                                  "escape '\\' order by tbl_name"))
    out.push_back(row[0]);
  return out;
}

// Works on the file without the store. It creates the file if there is none, and runs several
// statements separated by semicolons in one call, stopping at the first that fails. A failed
// ASSERT leaves only this function, not the test that called it.
void RawExec(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close_v2(db);
}

}  // namespace

TEST(DataStoreStartUp, TaskColumnsAreIndexedInNewAndExistingFiles) {
  // In alphabetical order, because TaskIndexes sorts by table name and the vectors are compared
  // element by element.
  const std::vector<std::string> all{"DETAILS", "FILES", "FINANCIAL", "REMIND"};
  ProgramFolder folder;
  pv::MessageBoxRecorder boxes;
  {
    CDataStore store;  // a new file
    ASSERT_EQ(store.OpenDatabase(), 1);
  }
  EXPECT_EQ(TaskIndexes(folder.Database()), all);
  // A file made before the indexes, with rows in it: they are made on
  // opening and the rows stay as they were.
  RawExec(folder.Database(),
          "DROP INDEX DETAILS_taid; DROP INDEX FILES_taid; DROP INDEX REMIND_taid; DROP INDEX FINANCIAL_taid;"
          "INSERT INTO FINANCIAL (fiid,Item,income,expenditure,remarks,taid) VALUES (1,'pay',5,0,'r',3);"
          "INSERT INTO DETAILS (taid,detail) VALUES (3,'text');");
  // Confirms that the file really is without the indexes; otherwise the loop below could pass
  // without the store making any.
  ASSERT_TRUE(TaskIndexes(folder.Database()).empty());
  for (int open = 0; open < 2; ++open) {  // and opening it again changes nothing
    CDataStore store;
    ASSERT_EQ(store.OpenDatabase(), 2);
    EXPECT_EQ(TaskIndexes(folder.Database()), all) << "open " << open;
  }
  RawDb raw(folder.Database());
  EXPECT_EQ(raw.Rows("select Item,income,taid from FINANCIAL"), (std::vector<std::vector<std::string>>{{"pay", "5", "3"}}));
  EXPECT_EQ(raw.One("select detail from DETAILS where taid=3"), "text");
  // The last column of a query plan row is its description, which names the index in use. This
  // shows that SQLite picks the index for a search by taid, not merely that it exists.
  EXPECT_NE(raw.Rows("EXPLAIN QUERY PLAN select * from FINANCIAL where taid=3")[0].back().find("FINANCIAL_taid"),
            std::string::npos);
  EXPECT_EQ(raw.One("PRAGMA integrity_check"), "ok");
  EXPECT_TRUE(boxes.Shown().empty());
}

// A file lacking the tables gets no index and no message: the missing
// tables are reported when a statement uses them.
TEST(DataStoreStartUp, AFileLackingTheTablesOpensWithoutIndexesOrMessages) {
  ProgramFolder folder;
  // THINGS has no taid column, and the four tables that would be indexed are absent, so there is
  // nothing to build an index on.
  RawExec(folder.Database(), "CREATE TABLE THINGS(tid INTEGER PRIMARY KEY, workname TEXT)");
  pv::MessageBoxRecorder boxes;
  {
    CDataStore store;
    // 2 as for a complete file: the open does not report the missing tables or fail because of
    // them.
    EXPECT_EQ(store.OpenDatabase(), 2);
  }
  EXPECT_TRUE(TaskIndexes(folder.Database()).empty());
  EXPECT_TRUE(boxes.Shown().empty());
}
