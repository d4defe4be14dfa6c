// Reading rows: every way of walking a result (forward-only rows from
// Execute, client cursors; Field objects, GetCollect by name or number)
// reads each stored value exactly, over many rows and every column type;
// field lookup by name and number; reads in each state of a recordset.
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "tests/platform/ado/ado_test_util.h"

using namespace adotest;

namespace {

// A value as the layer should hand it out: its VARTYPE and its contents.
struct Want {
  // A default Want stands for a database null, and Null() below relies on that.
  VARTYPE vt = VT_NULL;
  long long i = 0;          // integers, VT_BOOL, VT_CY's int64
  double r = 0;             // VT_R4 (as float), VT_R8, VT_DATE: compared bit for bit
  std::u16string text;      // VT_BSTR
  std::vector<BYTE> bytes;  // VT_ARRAY | VT_UI1
};

// For VT_CY the number passed is the amount times 10000, as a CY stores it: 1.25 is written as
// 12500.
Want Int(VARTYPE vt, long long i) { return Want{vt, i, 0, {}, {}}; }
Want Real(VARTYPE vt, double r) { return Want{vt, 0, r, {}, {}}; }
Want Text(std::u16string s) { return Want{VT_BSTR, 0, 0, std::move(s), {}}; }
Want Null() { return Want{}; }

// Empty when `v` is what `w` describes, else what differs.
std::string Mismatch(const _variant_t& v, const Want& w) {
  // The type is compared before the contents, so each case below reads the union member that the
  // variant really holds. A right number in a wrong type is a mismatch too.
  if (v.vt != w.vt) return "vt " + std::to_string(v.vt) + " instead of " + std::to_string(w.vt);
  // Comparing the bytes tells 0.0 from -0.0 and accepts no rounding at all, which == on doubles
  // would not show for the two zeros.
  auto sameBits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  bool same = true;
  switch (w.vt) {
    case VT_NULL:
      break;
    case VT_UI1:
      same = v.bVal == w.i;
      break;
    case VT_I2:
      same = v.iVal == w.i;
      break;
    case VT_I4:
      same = v.lVal == w.i;
      break;
    case VT_I8:
      same = v.llVal == w.i;
      break;
    case VT_BOOL:
      // VARIANT_TRUE is -1, so a Want for true has to hold VARIANT_TRUE and not 1.
      same = v.boolVal == w.i;
      break;
    case VT_CY:
      same = v.cyVal.int64 == w.i;
      break;
    case VT_R4:
      // The wanted float was widened to a double when the Want was made; narrowing it again gives
      // back the same float, so a plain == is exact here.
      same = v.fltVal == static_cast<float>(w.r);
      break;
    case VT_R8:
      same = sameBits(v.dblVal, w.r);
      break;
    case VT_DATE:
      same = sameBits(v.date, w.r);
      break;
    case VT_BSTR:
      // The length comes from SysStringLen and not from a terminator, so text with a NUL inside,
      // such as the three characters a, NUL, b, is compared whole.
      same = std::u16string(v.bstrVal, SysStringLen(v.bstrVal)) == w.text;
      break;
    case VT_ARRAY | VT_UI1: {
      void* p = nullptr;
      // The upper bound of a safe array is inclusive, so the count is hi - lo + 1: bounds 0 and 2
      // give three bytes. The starting values 0 and -1 give a count of zero.
      LONG lo = 0, hi = -1;
      SafeArrayGetLBound(v.parray, 1, &lo);
      SafeArrayGetUBound(v.parray, 1, &hi);
      SafeArrayAccessData(v.parray, &p);
      same = std::vector<BYTE>(static_cast<BYTE*>(p), static_cast<BYTE*>(p) + (hi - lo + 1)) == w.bytes;
      SafeArrayUnaccessData(v.parray);
      break;
    }
    default:
      return "unexpected vt " + std::to_string(w.vt);
  }
  return same ? "" : "different contents";
}

// Turns a Want into the parameter that is to be stored. The result need not have the type the Want
// names: the declared column type has to produce that when the value is read back.
_variant_t Param(const Want& w) {
  _variant_t v;
  switch (w.vt) {
    case VT_NULL:
      v.vt = VT_NULL;
      break;
    case VT_BSTR:
      v.vt = VT_BSTR;
      // The text is allocated by length, which keeps NULs inside it. The variant owns the new BSTR
      // and frees it when it is destroyed.
      v.bstrVal = SysAllocStringLen(w.text.data(), static_cast<UINT>(w.text.size()));
      break;
    case VT_R4:
      v = static_cast<float>(w.r);
      break;
    case VT_R8:
      v = w.r;
      break;
    case VT_DATE:
      // The type is set by hand because assigning a double would make the variant a VT_R8, not a
      // date.
      v.vt = VT_DATE;
      v.date = w.r;
      break;
    default:
      // Bytes, shorts, longs and booleans all go in as a plain long. VT_CY must not come through
      // here, since its scaled integer would be stored as the amount itself, and VT_I8 and byte
      // arrays do not fit; the test below sends money separately and has the other two written by
      // SQLite directly.
      v = static_cast<long>(w.i);
      break;
  }
  return v;
}

constexpr int kColumns = 10;
// The order is that of the select list and of the Wants in each row, with the id column left out.
// Each name is a single lower-case letter, which the test relies on to make the upper-case
// spelling.
const char16_t* const kNames[kColumns] = {u"b", u"s", u"l", u"f", u"d", u"c", u"t", u"y", u"x", u"m"};

TEST(RowReading, EveryWayOfWalkingReadsEachStoredValueExactly) {
  TempDir dir;
  const std::string path = dir.File("qty.tgd");
  _ConnectionPtr c = CreateDatabase(path);
  c->Execute(
      u"CREATE TABLE MIXED(id COUNTER PRIMARY KEY,b BYTE,s SHORT,l LONG,f SINGLE,d DOUBLE,c CURRENCY,"
      u"t DATETIME,y logical,x TEXT(20),m MEMO)",
      nullptr, adCmdText);
  const std::u16string longText = [] {
    std::u16string s;
    for (int i = 0; i < 3000; ++i) s += static_cast<char16_t>(u'a' + i % 26);
    return s;
  }();
  // That is 3000 + 20000 + 3000 = 26000 characters. The middle part is unpaired high surrogates,
  // which have no valid UTF-8 form, so the text survives only if its UTF-16 units are kept as they
  // are.
  const std::u16string hugeText = longText + std::u16string(20000, u'\xD800') + longText;  // longer than any buffer
  // Each text is a way to lose characters: a quote, a NUL inside (hence the explicit length 3), a
  // lone high and a lone low surrogate, proper surrogate pairs, accented letters, and an empty
  // string, which must not come back as null.
  const std::u16string texts[] = {
      u"It's", std::u16string(u"a\0b", 3), u"\xD800x", u"x\xDC00", u"\U0001F600 \U00020000", u"", u"Ünïcödé ÉTAT"};

  // Rows written through the layer (a row of NULLs every fifth), and among
  // them rows another program wrote with values that do not fit the
  // declared types, which read back as their natural VARIANTs.
  std::vector<std::vector<Want>> rows;
  // Inserts one row over a separate SQLite connection, so the layer has no part in converting the
  // values. Columns not named stay null. The wanted row is appended at the same moment, which
  // keeps `rows` in the order of the ids; an ASSERT that fails in here leaves only the lambda,
  // before the append.
  auto foreignRow = [&](const char* values, std::vector<Want> want) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    std::string sql = std::string("INSERT INTO MIXED (l,d,x,m) VALUES (") + values + ")";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close_v2(db);
    rows.push_back(std::move(want));
  };
  const int n = 400;  // several blocks of cells, and a text arena that grows many times
  for (int i = 0; i < n; ++i) {
    // The foreign row lands at index 150, in the middle of the walk, and makes 401 rows in all.
    // 5000000000 is too big for 32 bits and is wanted as VT_I8, 'abc' in the DOUBLE column as
    // text, 42 in the TEXT column as "42", and the blob in the MEMO column as a byte array.
    if (i == 150)
      foreignRow("5000000000, 'abc', 42, X'00FF10'",
                 {Null(), Null(), Int(VT_I8, 5000000000LL), Null(), Text(u"abc"), Null(), Null(), Null(), Text(u"42"),
                  Want{VT_ARRAY | VT_UI1, 0, 0, {}, {0x00, 0xFF, 0x10}}});
    // Rows where i % 5 is 4 keep these nulls and are inserted like the others.
    std::vector<Want> row(kColumns, Null());
    _variant_t money;
    money.vt = VT_NULL;
    if (i % 5 != 4) {
      // The steps are quarters, which a double holds exactly, so the scaled amount is exact as
      // well: i = 1 gives -98.75, wanted as -987500. Amounts are negative up to i = 79 and zero at
      // i = 80.
      double currency = i * 1.25 - 100;
      // The formulas spread values over each type's range and differ from row to row, so a value
      // kept from the row before shows up. The short starts at -32768 for i = 0 and is -32431 for
      // i = 1. Row 3 has a date before day zero, -1.25; others carry quarter days, as 41001.25 for
      // i = 1. The memo is mostly short, but long at i = 18 and huge at i = 63, so big and small
      // texts alternate in one column.
      row = {Int(VT_UI1, i % 256),
             Int(VT_I2, (i * 337) % 65536 - 32768),
             Int(VT_I4, i * 1000003LL - 150000000),
             Real(VT_R4, static_cast<float>(i) / 7),
             Real(VT_R8, i / 3.0),
             Int(VT_CY, std::llround(currency * 10000)),
             Real(VT_DATE, i == 3 ? -1.25 : 41000.0 + i + (i % 4) / 4.0),
             Int(VT_BOOL, i % 2 ? VARIANT_TRUE : VARIANT_FALSE),
             Text(texts[i % std::size(texts)]),
             Text(i % 9 == 0 ? (i % 7 == 0 ? hugeText : longText) : texts[(i + 3) % std::size(texts)])};
      // Sent as a double; the CURRENCY column has to turn it into the VT_CY that row[5] describes.
      money = currency;
    }
    // `money` takes the sixth place instead of Param(row[5]). The other places follow the order of
    // the Wants.
    c->ExecuteWithParameters(u"insert into mixed (b,s,l,f,d,c,t,y,x,m) values (?,?,?,?,?,?,?,?,?,?)",
                             {Param(row[0]), Param(row[1]), Param(row[2]), Param(row[3]), Param(row[4]), money,
                              Param(row[6]), Param(row[7]), Param(row[8]), Param(row[9])});
    rows.push_back(row);
  }

  // Walks `rs` to its end; `read(column)` reads a value of the current row.
  auto check = [&](const char* how, _Recordset* rs, const std::function<_variant_t(int)>& read) {
    SCOPED_TRACE(how);
    size_t row = 0;
    for (; !rs->GetadoEOF(); rs->MoveNext(), ++row) {
      // Guards the index into `rows` when a result has too many rows. It ends this walk only, and
      // the test goes on with the next one.
      ASSERT_LT(row, rows.size());
      for (int col = 0; col < kColumns; ++col) {
        std::string diff = Mismatch(read(col), rows[row][static_cast<size_t>(col)]);
        if (!diff.empty()) {
          // The first difference ends the walk; one wrong conversion could otherwise report
          // hundreds of failures.
          ADD_FAILURE() << "row " << row << " field " << Narrow(kNames[col]) << ": " << diff;
          return;
        }
      }
    }
    // Catches a walk that stopped early, which the loop alone would accept.
    EXPECT_EQ(row, rows.size());
  };
  const std::u16string sql = u"select b,s,l,f,d,c,t,y,x,m from mixed order by id";
  {
    _RecordsetPtr rs = c->Execute(sql.c_str(), nullptr, adCmdText);
    FieldsPtr fields = rs->GetFields();
    std::vector<FieldPtr> f;
    // The Field objects are fetched once, before the walk, so each of them has to follow the
    // recordset from row to row.
    for (long i = 0; i < kColumns; ++i) f.push_back(fields->GetItem(i));
    check("Execute, Field objects", rs, [&](int col) { return f[static_cast<size_t>(col)]->GetValue(); });
  }
  {
    _RecordsetPtr rs = c->Execute(sql.c_str(), nullptr, adCmdText);
    std::vector<_variant_t> upper;
    // Subtracting 32 makes an ASCII lower-case letter upper case: 'b' is 98 and 'B' is 66.
    for (const char16_t* name : kNames)
      upper.emplace_back(std::u16string(1, static_cast<char16_t>(name[0] - 32)).c_str());
    check("Execute, GetCollect by name in another case", rs,
          [&](int col) { return rs->GetCollect(upper[static_cast<size_t>(col)]); });
  }
  {
    // Text fields read into one buffer kept from row to row: the Value's
    // text for text and null (no text), nothing for anything else.
    SCOPED_TRACE("Execute, text into a buffer");
    _RecordsetPtr rs = c->Execute(sql.c_str(), nullptr, adCmdText);
    FieldsPtr fields = rs->GetFields();
    std::vector<FieldPtr> f;
    for (long i = 0; i < kColumns; ++i) f.push_back(fields->GetItem(i));
    // The first columns are not text, so this content must still be there when row 0 reaches
    // column 8. An empty buffer could not show that a refused read had cleared it.
    std::u16string buffer = u"before";
    size_t row = 0, read = 0;
    for (; !rs->GetadoEOF(); rs->MoveNext(), ++row) {
      ASSERT_LT(row, rows.size());
      for (int col = 0; col < kColumns; ++col) {
        const Want& want = rows[row][static_cast<size_t>(col)];
        const bool textColumn = col >= 8;  // x TEXT and m MEMO
        // Both the column and the stored value decide. The foreign row has 'abc' in column 4,
        // which is refused because the column is a number, and a blob in column 9, which is
        // refused although the column is text.
        const bool answers = textColumn && (want.vt == VT_BSTR || want.vt == VT_NULL);
        const std::u16string before = buffer;
        ASSERT_EQ(pv::ado::ReadFieldText(f[static_cast<size_t>(col)], buffer), answers)
            << "row " << row << " field " << Narrow(kNames[col]);
        if (answers) {
          // A null has to empty the buffer, or the text of an earlier row would pass for this
          // row's value.
          ASSERT_EQ(buffer, want.vt == VT_BSTR ? want.text : std::u16string()) << "row " << row << " field " << col;
          ++read;
        } else {
          ASSERT_EQ(buffer, before) << "row " << row << " field " << col;
        }
      }
    }
    EXPECT_EQ(row, rows.size());
    // Two text columns over 401 rows give 802 reads, less one for the blob: 801.
    EXPECT_EQ(read, 2 * rows.size() - 1);  // all but the blob
  }
  _RecordsetPtr client(u"ADODB.Recordset");
  client->PutCursorLocation(adUseClient);
  client->Open(sql.c_str(), _variant_t(static_cast<IDispatch*>(c.GetInterfacePtr())), adOpenStatic, adLockOptimistic,
               adCmdText);
  EXPECT_EQ(client->GetRecordCount(), static_cast<long>(rows.size()));
  {
    // A client cursor's current row reads the same way.
    std::u16string buffer = u"before";
    // The recordset stands on its first row after Open, so this is column x of row 0, "It's".
    ASSERT_TRUE(pv::ado::ReadFieldText(client->GetFields()->GetItem(8L), buffer));
    EXPECT_EQ(buffer, rows[0][8].text);
    EXPECT_FALSE(pv::ado::ReadFieldText(client->GetFields()->GetItem(2L), buffer));  // a number
    EXPECT_EQ(buffer, rows[0][8].text);
  }
  FieldsPtr fields = client->GetFields();
  // Looks the field up by name again for each value, unlike the first walk, which kept its Field
  // objects.
  check("client cursor, Field objects by name", client,
        [&](int col) { return fields->GetItem(kNames[col])->GetValue(); });
  // The walk before left the cursor past the last row; without this the next one would see no rows
  // and fail its count.
  client->MoveFirst();
  check("client cursor again, GetCollect by number", client,
        [&](int col) { return client->GetCollect(static_cast<long>(col)); });
}

TEST(RowReading, ForwardOnlyRowsHoldNoStatementOnceNoRowIsLeft) {
  TempDir dir;
  const std::string path = dir.File("qty.tgd");
  _ConnectionPtr c = CreateDatabase(path);
  for (int i = 1; i <= 3; ++i)
    c->ExecuteWithParameters(u"insert into details (no1,taid,detail) values (1,?,'x')",
                             {_variant_t(static_cast<long>(i))});
  // A kept one-row result has ended its statement before it is read; a walk
  // has ended its statement once it moved past the last row. A pending
  // statement would make dropping a table fail ("locked").
  _RecordsetPtr one = c->Execute(u"select max(taid) from details", nullptr, adCmdText);
  // Opened while `one` is still unread, so both results exist side by side until the end of the
  // test.
  _RecordsetPtr many = c->Execute(u"select taid from details order by taid", nullptr, adCmdText);
  long sum = 0;
  // The walk has to run to the end: moving past the third row is what ends the statement. The sum
  // is 1 + 2 + 3.
  for (; !many->GetadoEOF(); many->MoveNext()) sum += static_cast<long>(many->GetCollect(0L));
  EXPECT_EQ(sum, 6);
  // An empty string from ErrorOf means nothing was thrown. Both recordsets are still alive here,
  // so the drop succeeds only if neither holds a statement.
  EXPECT_EQ(ErrorOf([&] { c->Execute(u"DROP TABLE files", nullptr, adCmdText); }), "");
  // The maximum is read only now, after the drop, which shows that the value was kept in the
  // recordset and not left in a statement.
  EXPECT_EQ(static_cast<long>(one->GetCollect(0L)), 3);
}

// A query run again reads the rows of its own values, two runs of it open
// at once each read theirs, and after a change of the table (made through
// the connection, or by another program while a run was open) a run
// describes and reads the table as it is now.
TEST(RowReading, AQueryRunAgainReadsItsOwnRowsAndTheTableAsItIsNow) {
  TempDir dir;
  const std::string path = dir.File("qty.tgd");
  _ConnectionPtr c = CreateDatabase(path);
  // Gives tids 1 to 6 in this order, so type 0 owns tid 1, type 1 owns 2 and 3, and type 2 owns 4,
  // 5 and 6; `expected` below is indexed by type.
  for (long type : {0L, 1L, 1L, 2L, 2L, 2L})
    c->ExecuteWithParameters(u"insert into things (workname,worktype) values ('w',?)", {_variant_t(type)});
  const char16_t* query = u"select tid from things where worktype = ? order by tid";
  // The text is the same for each run and only the value differs, so nothing but the parameter can
  // tell the runs apart.
  auto run = [&](long type) { return c->ExecuteWithParameters(query, {_variant_t(type)}); };
  // The value is taken before moving, since MoveNext replaces the current row. The caller must
  // make sure that there is one.
  auto next = [](_RecordsetPtr& rs) {
    long tid = static_cast<long>(rs->GetCollect(0L));
    rs->MoveNext();
    return tid;
  };
  auto all = [&](_RecordsetPtr rs) {
    std::vector<long> tids;
    while (!rs->GetadoEOF()) tids.push_back(next(rs));
    return tids;
  };
  const std::vector<std::vector<long>> expected = {{1}, {2, 3}, {4, 5, 6}};
  // Starting with the type that has the most rows means that rows left over from an earlier run
  // would show in the shorter ones. The second round repeats each value after the others have run.
  for (int round = 0; round < 2; ++round)
    for (long type : {2L, 0L, 1L}) EXPECT_EQ(all(run(type)), expected[type]) << "type " << type;
  {
    _RecordsetPtr one = run(1), two = run(2);
    std::vector<long> a, b;
    // The runs take turns row by row. `one` ends after two rows and `two` goes on for a third, so
    // the end of one run must not end the other.
    while (!one->GetadoEOF() || !two->GetadoEOF()) {
      if (!one->GetadoEOF()) a.push_back(next(one));
      if (!two->GetadoEOF()) b.push_back(next(two));
    }
    EXPECT_EQ(a, expected[1]);
    EXPECT_EQ(b, expected[2]);
  }

  // The recordset is local and gone on return, so a count leaves no open result behind to hinder
  // the DROP TABLE that follows.
  auto fieldCount = [&](const char16_t* sql) {
    _RecordsetPtr rs = c->Execute(sql, nullptr, adCmdText);
    return rs->GetFields()->GetCount();
  };
  // Through the connection.
  EXPECT_EQ(fieldCount(u"select * from files"), 4);
  // The new table has the same name and the query text stays the same, so a description kept from
  // the first run would still say 4 fields.
  c->Execute(u"DROP TABLE files", nullptr, adCmdText);
  c->Execute(u"CREATE TABLE files (fid COUNTER PRIMARY KEY, filename TEXT(40))", nullptr, adCmdText);
  EXPECT_EQ(fieldCount(u"select * from files"), 2);

  // By another program, while a run is open: the run ends after the
  // connection has seen the change.
  for (int i = 0; i < 2; ++i) c->Execute(u"insert into details (no1,taid,detail) values (1,1,'x')", nullptr, adCmdText);
  EXPECT_EQ(fieldCount(u"select * from details"), 4);
  // The table has two rows, so this run is on its first with another to come, and it stays
  // unfinished while the other program changes the table.
  _RecordsetPtr open = c->Execute(u"select * from details", nullptr, adCmdText);
  ASSERT_FALSE(open->GetadoEOF());
  sqlite3* other = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr));
  // This has to succeed although `open` has not been walked to its end.
  EXPECT_EQ(SQLITE_OK, sqlite3_exec(other, "ALTER TABLE details ADD COLUMN extra INTEGER", nullptr, nullptr, nullptr));
  sqlite3_close_v2(other);
  EXPECT_EQ(fieldCount(u"select count(*) from things"), 1);
  // Letting go of the old run comes after the count above on purpose: whatever is put away here
  // belongs to the table as it was with four fields, and the next run of the same text must not
  // use it.
  open = nullptr;
  _RecordsetPtr now = c->Execute(u"select * from details", nullptr, adCmdText);
  EXPECT_EQ(now->GetFields()->GetCount(), 5);
  long rows = 0;
  for (; !now->GetadoEOF(); now->MoveNext()) {
    // Column 4 is the added one. It has no default, so the rows that were there before read as
    // null.
    EXPECT_EQ(now->GetCollect(4L).vt, VT_NULL);
    ++rows;
  }
  EXPECT_EQ(rows, 2);
}

// A table another program made is described from its schema whatever its
// name holds (apostrophes, spaces, another case than the query's): each
// field's stored name, type and size.
TEST(RowReading, FieldsOfAnotherProgramsTablesAreDescribedWhateverTheTablesName) {
  struct Case {
    const char* table;  // as created, double-quoted
    const char16_t* query;
    const char16_t* field;  // asked in another case than stored
    const char16_t* stored;
    DataTypeEnum type;
    // Characters for text, bytes for the other types: 12 for TEXT(12), 4 for a long, 8 for a date.
    long size;
  };
  // The names hold one apostrophe, two in a row, and two spaces, each of which must survive
  // unchanged when the schema is looked up. The third case lists its column and the others use *,
  // so both ways of selecting are described.
  const Case cases[] = {
      {"It's Mine", u"select * from [it's mine]", u"BODY", u"Body", adVarWChar, 12},
      {"It's Mine", u"select * from [IT'S MINE]", u"n", u"N", adInteger, 4},
      {"Two  Words", u"select Body from [two  words]", u"body", u"Body", adVarWChar, 12},
      {"q''", u"select * from [Q'']", u"when", u"When", adDate, 8},
      {"plain", u"select * from PLAIN", u"id", u"Id", adInteger, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " / " + Narrow(c.field));
    TempDir dir;
    const std::string path = dir.File("other.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    std::string quoted = "\"";
    // Inside a double-quoted SQL name a double quote is written twice; apostrophes and spaces
    // stand as they are.
    for (const char* p = c.table; *p; ++p) quoted += *p == '"' ? std::string("\"\"") : std::string(1, *p);
    quoted += '"';
    // "When" is quoted because it is an SQL keyword. The string holds two statements, and one
    // sqlite3_exec call runs both.
    const std::string create = "CREATE TABLE " + quoted +
                               "(Id INTEGER PRIMARY KEY AUTOINCREMENT, Body TEXT(12) NOT NULL, N LONG, \"When\" "
                               "DATETIME); INSERT INTO " +
                               quoted + "(Body, N) VALUES ('b', 1);";
    ASSERT_EQ(sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close_v2(db);
    _ConnectionPtr conn(u"ADODB.Connection");
    conn->Open(ConnectionString(path).c_str(), u"", u"", -1);
    _RecordsetPtr rs = conn->Execute(c.query, nullptr, adCmdText);
    FieldPtr f = rs->GetFields()->GetItem(c.field);
    // The lookup ignored case, but the name reported must be the stored spelling and not the one
    // asked for.
    EXPECT_EQ(Wide(static_cast<const char*>(f->GetName())), c.stored);
    EXPECT_EQ(f->GetType(), c.type);
    EXPECT_EQ(f->GetDefinedSize(), c.size);
    rs = nullptr;
    conn->Close();
  }
}

TEST(RowReading, TextOfAFileAnotherProgramWroteInUtf8ReadsAsTheSameCharacters) {
  TempDir dir;
  const std::string path = dir.File("other.db");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
  // The hex escapes are UTF-8 sequences of two, three and four bytes. In UTF-16 they become one,
  // one and two units, so a copy made byte by byte or a wrong length would show.
  EXPECT_EQ(sqlite3_exec(db,
                         "CREATE TABLE NOTES(id INTEGER PRIMARY KEY, body TEXT, n INTEGER);"
                         "INSERT INTO NOTES VALUES (1, 'caf\xC3\xA9 \xE5\xB7\xA5 \xF0\x9F\x98\x80', 5), (2, '', NULL),"
                         " (3, NULL, 7), (4, 'It''s', -1);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close_v2(db);
  // The rows with an empty string and with a null are kept apart: one must read as text of length
  // zero, the other as VT_NULL.
  const std::vector<std::vector<Want>> rows = {{Text(u"caf\u00E9 \u5DE5 \U0001F600"), Int(VT_I4, 5)},
                                               {Text(u""), Null()},
                                               {Null(), Int(VT_I4, 7)},
                                               {Text(u"It's"), Int(VT_I4, -1)}};
  _ConnectionPtr c(u"ADODB.Connection");
  c->Open(ConnectionString(path).c_str(), u"", u"", -1);
  for (bool client : {false, true}) {
    SCOPED_TRACE(client ? "client cursor" : "Execute");
    _RecordsetPtr rs;
    if (client) {
      rs.CreateInstance(u"ADODB.Recordset");
      rs->PutCursorLocation(adUseClient);
      rs->Open(u"select body, n from notes order by id", _variant_t(static_cast<IDispatch*>(c.GetInterfacePtr())),
               adOpenStatic, adLockReadOnly, adCmdText);
    } else {
      rs = c->Execute(u"select body, n from notes order by id", nullptr, adCmdText);
    }
    size_t row = 0;
    // Kept from row to row, so the empty and the null body must each clear what was read before.
    std::u16string body;
    for (; !rs->GetadoEOF(); rs->MoveNext(), ++row) {
      ASSERT_LT(row, rows.size());
      // The text read into a buffer is the same characters.
      ASSERT_TRUE(pv::ado::ReadFieldText(rs->GetFields()->GetItem(u"body"), body)) << "row " << row;
      EXPECT_EQ(body, rows[row][0].text) << "row " << row;
      EXPECT_EQ(Mismatch(rs->GetCollect(u"body"), rows[row][0]), "") << "row " << row;
      // Asked as N though the query says n, so the lookup by name has to ignore case here too.
      EXPECT_EQ(Mismatch(rs->GetCollect(u"N"), rows[row][1]), "") << "row " << row;
    }
    EXPECT_EQ(row, rows.size());
  }
}

TEST(RowReading, FieldsAreFoundByNameWithoutRegardToCaseAndByNumber) {
  TempDir dir;
  _ConnectionPtr c = CreateDatabase(dir.File("qty.tgd"));
  c->Execute(u"insert into things (workname,worktype) values ('w',7)", nullptr, adCmdText);
  // Two names differ only in case: the first one is found.
  const std::u16string sql = u"select tid as [État], workname, worktype as [Workname2], worktype as [ÉTAT] from things";
  // Makes a variant that points into `target` and owns nothing, so the target must outlive it.
  // Only strings and longs are handled: whatever is not a VT_BSTR is pointed at as a long.
  auto byRef = [](VARIANT* target) {
    _variant_t v;
    v.vt = static_cast<VARTYPE>(target->vt | VT_BYREF);
    v.byref = target->vt == VT_BSTR ? static_cast<void*>(&target->bstrVal) : static_cast<void*>(&target->lVal);
    return v;
  };
  _variant_t nameTarget(u"WORKNAME"), numberTarget(1L);
  struct Case {
    const char* what;
    _variant_t index;
    long field;  // -1: an error naming `error`
    const char* error;
  };
  _variant_t shortIndex;
  shortIndex.vt = VT_I2;
  shortIndex.iVal = 2;
  // The near misses matter most: "workname2" begins with the whole of another name, and "workmane"
  // has the length and the first letters of "workname". For the four fields, -1 and 4 are the
  // numbers just outside the range.
  const Case cases[] = {
      {"exact name", _variant_t(u"workname"), 1, ""},
      {"other case", _variant_t(u"WorkName"), 1, ""},
      {"accented letters in another case", _variant_t(u"éTAT"), 0, ""},
      {"longer name that starts the same", _variant_t(u"workname2"), 2, ""},
      {"same length, other letters", _variant_t(u"workmane"), -1, "workmane"},
      {"unknown name", _variant_t(u"nosuch"), -1, "'nosuch' is not in this recordset"},
      {"empty name", _variant_t(u""), -1, "is not in this recordset"},
      {"number", _variant_t(3L), 3, ""},
      {"short number", shortIndex, 2, ""},
      {"double", _variant_t(1.0), 1, ""},
      {"name by reference", byRef(&nameTarget), 1, ""},
      {"number by reference", byRef(&numberTarget), 1, ""},
      {"negative", _variant_t(-1L), -1, "no field with that number"},
      {"one past the last", _variant_t(4L), -1, "no field with that number"},
  };
  _RecordsetPtr client(u"ADODB.Recordset");
  client->PutCursorLocation(adUseClient);
  client->Open(sql.c_str(), _variant_t(static_cast<IDispatch*>(c.GetInterfacePtr())), adOpenStatic, adLockOptimistic,
               adCmdText);
  _RecordsetPtr forward = c->Execute(sql.c_str(), nullptr, adCmdText);
  const long values[] = {1, -1, 7, 7};  // -1: the text "w"
  const std::u16string names[] = {u"État", u"workname", u"Workname2", u"ÉTAT"};
  for (_Recordset* rs : {client.GetInterfacePtr(), forward.GetInterfacePtr()}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.what);
      if (k.field < 0) {
        // Both ways of asking must fail with the same text in their message. If nothing is thrown,
        // ErrorOf gives an empty string, in which the text is not found, so that fails as well.
        EXPECT_NE(ErrorOf([&] { rs->GetCollect(k.index); }).find(k.error), std::string::npos);
        EXPECT_NE(ErrorOf([&] { rs->GetFields()->GetItem(k.index); }).find(k.error), std::string::npos);
        continue;
      }
      FieldPtr f = rs->GetFields()->GetItem(k.index);
      EXPECT_EQ(Wide(static_cast<const char*>(f->GetName())), names[k.field]);
      _variant_t v = rs->GetCollect(k.index);
      if (values[k.field] < 0) EXPECT_EQ(std::string(static_cast<const char*>(_bstr_t(v))), "w");
      else EXPECT_EQ(static_cast<long>(v), values[k.field]);
    }
  }
}

TEST(RowReading, ValuesReadInEachStateOfARecordset) {
  TempDir dir;
  _ConnectionPtr c = CreateDatabase(dir.File("qty.tgd"));
  c->Execute(u"insert into files (filename,extendionname,taid) values ('a','doc',1)", nullptr, adCmdText);
  c->Execute(u"insert into files (filename,extendionname,taid) values ('b','xls',1)", nullptr, adCmdText);
  _RecordsetPtr rs(u"ADODB.Recordset");
  rs->PutCursorLocation(adUseClient);
  rs->Open(u"select filename,taid from files order by fid", _variant_t(static_cast<IDispatch*>(c.GetInterfacePtr())),
           adOpenStatic, adLockOptimistic, adCmdText);
  // Fetched once and used through all the steps, so this one object has to follow the moves, the
  // edits, the new row and the closing.
  FieldPtr name = rs->GetFields()->GetItem(u"filename");
  auto text = [](const _variant_t& v) {
    return v.vt == VT_NULL ? std::string("NULL") : std::string(static_cast<const char*>(_bstr_t(v)));
  };
  // What Value, GetCollect and OriginalValue show, or the error they all give.
  auto reads = [&]() -> std::string {
    // Tried once for its error alone. When there is one, GetCollect must give the very same
    // message; otherwise the value is read again below.
    std::string error = ErrorOf([&] { name->GetValue(); });
    if (!error.empty()) {
      EXPECT_EQ(ErrorOf([&] { rs->GetCollect(u"filename"); }), error);
      return "error: " + error;
    }
    EXPECT_EQ(text(rs->GetCollect(u"filename")), text(name->GetValue()));
    return text(name->GetValue()) + " / original " + text(name->GetOriginalValue());
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* expect;  // what reads() returns (prefix for errors)
  };
  // The steps run in order, each from the state the one before left, so they cannot be moved or
  // dropped singly. The new row becomes the third and stays current after Update, which is why a
  // single MoveNext then passes the end.
  const Step steps[] = {
      {"first row", [] {}, "a / original a"},
      {"a change not yet written", [&] { name->PutValue(u"changed"); }, "changed / original a"},
      {"change cancelled", [&] { rs->CancelUpdate(); }, "a / original a"},
      {"new row before Update", [&] { rs->AddNew(); }, "NULL / original NULL"},
      {"new row with a value", [&] { name->PutValue(u"new"); }, "new / original NULL"},
      {"new row written", [&] { rs->Update(); }, "new / original new"},
      {"after the last row", [&] { rs->MoveNext(); }, "error: There is no current row"},
      {"before the first row",
       [&] {
         // The cursor is past the end at this point; going to the first row and one back puts it
         // before the first.
         rs->MoveFirst();
         rs->MovePrevious();
       },
       "error: There is no current row"},
      {"second row",
       [&] {
         rs->MoveFirst();
         rs->MoveNext();
       },
       "b / original b"},
      {"closed", [&] { rs->Close(); }, "error: The operation is not allowed while the object is closed"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    std::string got = reads();
    // Only the beginning is compared, so an error message may go on after the expected words.
    EXPECT_EQ(got.substr(0, std::strlen(s.expect)), s.expect) << got;
  }
}

TEST(RowReading, NamesReadInAnyOrderFindTheFirstFieldOfTheirName) {
  TempDir dir;
  _ConnectionPtr c = CreateDatabase(dir.File("qty.tgd"));
  for (int i = 1; i <= 4; ++i)
    c->ExecuteWithParameters(u"insert into things (workname,worktype) values (?,?)",
                             {_variant_t(u"w"), _variant_t(static_cast<long>(i * 10))});
  // Fields 0 and 3 have one name in two cases: either spelling is field 0.
  const std::u16string sql =
      u"select tid as [État], workname, worktype as [Workname2], worktype + 100 as [ÉTAT] from things order by tid";
  struct Order {
    const char* what;
    std::vector<const char16_t*> names;
    std::vector<int> fields;  // the field each name reads
  };
  // The second order is the trap for a lookup that tries the field after the last one found: after
  // Workname2, field 2, the name ÉTAT matches field 3 exactly, yet field 0 is the first that
  // matches and must be read.
  const Order orders[] = {
      {"in order", {u"État", u"workname", u"Workname2", u"ÉTAT"}, {0, 1, 2, 0}},
      {"the later spelling right after the field before it", {u"Workname2", u"ÉTAT", u"workname"}, {2, 0, 1}},
      {"backwards", {u"ÉTAT", u"Workname2", u"workname", u"État"}, {0, 2, 1, 0}},
      {"one name again and again", {u"workname", u"workname", u"Workname2", u"Workname2"}, {1, 1, 2, 2}},
      {"another case", {u"WORKNAME", u"workname2", u"état"}, {1, 2, 0}},
  };
  // What field `f` of row `row` (from 1) holds, as text.
  auto want = [](int f, int row) {
    // Row 2 gives "2", "w" and "20". There is no entry for field 3, since no name may read it; it
    // holds worktype + 100, so reading it by mistake gives 120 where "2" is wanted.
    const std::u16string values[] = {std::u16string(1, static_cast<char16_t>(u'0' + row)), u"w",
                                     Wide(std::to_string(row * 10))};
    return values[f];
  };
  for (bool client : {false, true}) {
    for (const Order& o : orders) {
      SCOPED_TRACE(std::string(client ? "client cursor, " : "Execute, ") + o.what);
      _RecordsetPtr rs;
      if (client) {
        rs.CreateInstance(u"ADODB.Recordset");
        rs->PutCursorLocation(adUseClient);
        rs->Open(sql.c_str(), _variant_t(static_cast<IDispatch*>(c.GetInterfacePtr())), adOpenStatic, adLockOptimistic,
                 adCmdText);
      } else {
        rs = c->Execute(sql.c_str(), nullptr, adCmdText);
      }
      // The name variants are made once and used for all rows, so the same objects are looked up
      // again and again.
      std::vector<_variant_t> names(o.names.begin(), o.names.end());
      int row = 1;
      for (; !rs->GetadoEOF(); rs->MoveNext(), ++row)
        for (size_t k = 0; k < names.size(); ++k) {
          _variant_t v = rs->GetCollect(names[k]);
          EXPECT_EQ(Wide(static_cast<const char*>(_bstr_t(v))), want(o.fields[k], row))
              << "row " << row << ", " << Narrow(o.names[k]);
        }
      // Counting starts at 1, so four rows leave the counter at 5.
      EXPECT_EQ(row, 5);
    }
  }
  // The same recordset opened again on fewer fields still finds them.
  _RecordsetPtr rs(u"ADODB.Recordset");
  rs->PutCursorLocation(adUseClient);
  rs->Open(sql.c_str(), _variant_t(static_cast<IDispatch*>(c.GetInterfacePtr())), adOpenStatic, adLockOptimistic,
           adCmdText);
  (void)rs->GetCollect(u"ÉTAT");
  (void)rs->GetCollect(u"Workname2");
  rs->Close();
  // The names read just before the close were found at fields 0 and 2. Now there is one field, so
  // a position remembered from the first opening would lie outside the row or give a wrong value.
  rs->Open(u"select worktype as [ÉTAT] from things order by tid",
           _variant_t(static_cast<IDispatch*>(c.GetInterfacePtr())), adOpenStatic, adLockOptimistic, adCmdText);
  // ÉTAT is now worktype, 10 in the first row; under the first query the same name read tid, which
  // was 1.
  EXPECT_EQ(static_cast<long>(rs->GetCollect(u"ÉTAT")), 10);
  EXPECT_NE(ErrorOf([&] { rs->GetCollect(u"Workname2"); }).find("is not in this recordset"), std::string::npos);
}

TEST(RowReading, AForwardWalkReportsAFailureOfTheStatementAndEndsCleanly) {
  TempDir dir;
  _ConnectionPtr c = CreateDatabase(dir.File("qty.tgd"));
  const char16_t* details[] = {u"2020-01-05", u"2021-02-06", u"2022-03-07", u"2023-04-08", u"not a date"};
  for (const char16_t* d : details)
    c->ExecuteWithParameters(u"insert into details (no1,taid,detail) values (1,1,?)", {_variant_t(d)});
  // Rows are computed as the walk moves: the fifth fails inside the statement.
  _RecordsetPtr rs = c->Execute(u"select year(detail) from details order by did", nullptr, adCmdText);
  std::vector<long> years;
  std::string error;
  // The loop stops on the first error. Four values are read, and the move from the fourth row to
  // the fifth is the one that throws, so the fifth is not read.
  while (error.empty() && !rs->GetadoEOF()) {
    years.push_back(static_cast<long>(rs->GetCollect(0L)));
    error = ErrorOf([&] { rs->MoveNext(); });
  }
  EXPECT_EQ(years, (std::vector<long>{2020, 2021, 2022, 2023}));
  EXPECT_NE(error.find("mismatch"), std::string::npos) << error;
  // The failed walk has ended: moving again does not start the statement over.
  EXPECT_TRUE(rs->GetadoEOF());
  EXPECT_NE(ErrorOf([&] { rs->MoveNext(); }).find("no current row"), std::string::npos);
  EXPECT_NE(ErrorOf([&] { rs->GetCollect(0L); }).find("no current row"), std::string::npos);

  // A walk that ends has no current row, by number, by name or through a field.
  _RecordsetPtr ok = c->Execute(u"select taid from details where did < 3 order by did", nullptr, adCmdText);
  // Taken before the walk and read again after it, to show that a Field does not go on giving the
  // last row's value.
  FieldPtr taid = ok->GetFields()->GetItem(0L);
  long rows = 0;
  // Each taid is 1, so the sum is also the number of rows walked.
  for (; !ok->GetadoEOF(); ok->MoveNext()) rows += static_cast<long>(taid->GetValue());
  EXPECT_EQ(rows, 2);
  // Lambdas have distinct types, so the list needs std::function to hold all three.
  for (auto read : std::initializer_list<std::function<void()>>{
           [&] { ok->GetCollect(0L); }, [&] { ok->GetCollect(u"taid"); }, [&] { taid->GetValue(); }})
    EXPECT_NE(ErrorOf(read).find("no current row"), std::string::npos);
  // Moving on from the end is an error too, even after a walk that ended normally.
  EXPECT_NE(ErrorOf([&] { ok->MoveNext(); }).find("no current row"), std::string::npos);
}

}  // namespace
