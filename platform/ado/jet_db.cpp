// The SQLite connection under the ADO objects.
//
// Files are created with UTF-16le text so that text is stored as the exact
// UTF-16 units bound (SQLite converts only between different encodings),
// in write-ahead-log mode with synchronous=FULL so that a committed
// transaction survives a crash of the process or the machine
// (docs/database.md).
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/ado/ado.h"
#include "platform/ado/ado_engine.h"
#include "platform/ado/ado_values_private.h"
#include "platform/base/clock.h"
#include "platform/base/systime.h"
#include "platform/base/utf.h"

namespace pv::ado {

static_assert(kApplicationId == kOwnApplicationId);

namespace {

std::u16string U(const char* s) { return pv::Utf8ToUtf16(s ? s : ""); }

std::u16string UpperAscii(std::u16string_view s) {
  std::u16string r(s);
  for (char16_t& c : r)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return r;
}

// ---- functions and collation registered on every connection ------------------------
int NoCaseCompare(void*, int na, const void* a, int nb, const void* b) {
  // Registered with SQLITE_UTF16_ALIGNED: the keys are aligned native UTF-16.
  std::u16string_view x(static_cast<const char16_t*>(a), static_cast<size_t>(na) / 2);
  std::u16string_view y(static_cast<const char16_t*>(b), static_cast<size_t>(nb) / 2);
  return CompareNoCase(x, y);
}

// UTF-16 from SQLite may sit at an odd address (inside a page): copy it
// bytewise instead of reading char16_t through the pointer.
template <class Units>
void AppendUnits(Units& out, const void* p, size_t units) {
  if (!p || !units) return;
  size_t at = out.size();
  out.resize(at + units);
  std::memcpy(out.data() + at, p, units * 2);
}

std::u16string ArgText(sqlite3_value* v) {
  const void* p = sqlite3_value_text16(v);
  std::u16string out;
  AppendUnits(out, p, static_cast<size_t>(sqlite3_value_bytes16(v)) / 2);
  return out;
}

std::u16string ColumnText(sqlite3_stmt* s, int i) {
  const void* p = sqlite3_column_text16(s, i);
  std::u16string out;
  AppendUnits(out, p, static_cast<size_t>(sqlite3_column_bytes16(s, i)) / 2);
  return out;
}

// The argument's text where SQLite keeps it: valid until the value is
// asked for another form, which the like function never does.
std::u16string_view ArgView(sqlite3_value* v) {
  const void* p = sqlite3_value_text16(v);
  const size_t units = static_cast<size_t>(sqlite3_value_bytes16(v)) / 2;
  return p ? std::u16string_view(static_cast<const char16_t*>(p), units) : std::u16string_view();
}

void LikeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // x LIKE y [ESCAPE z] calls like(y, x [, z]).
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  // Matched in place: a row's text is not copied to be compared.
  const std::u16string_view text = ArgView(argv[1]);
  if (argc == 3) {
    const std::u16string_view e = ArgView(argv[2]);
    if (e.size() != 1) {
      sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
      return;
    }
    sqlite3_result_int(ctx, JetLike(text, ArgView(argv[0]), e[0]) ? 1 : 0);
    return;
  }
  // The pattern, a literal or a bound value the same for every row, is
  // read once and kept with the statement; SQLite drops it when it changes.
  if (const auto* kept = static_cast<const JetLikePattern*>(sqlite3_get_auxdata(ctx, 0))) {
    sqlite3_result_int(ctx, kept->Matches(text) ? 1 : 0);
    return;
  }
  try {
    auto keep = std::make_unique<JetLikePattern>(ArgView(argv[0]));
    sqlite3_result_int(ctx, keep->Matches(text) ? 1 : 0);
    sqlite3_set_auxdata(ctx, 0, keep.release(), [](void* p) { delete static_cast<JetLikePattern*>(p); });
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  }
}

bool ValueToDate(sqlite3_value* v, double* d) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      *d = sqlite3_value_double(v);
      return true;
    case SQLITE_TEXT:
      return ParseJetDate(ArgText(v), d);
    default:
      return false;
  }
}

void CDateFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  double d;
  if (!ValueToDate(argv[0], &d)) return sqlite3_result_error(ctx, "pv: data type mismatch in CDATE", -1);
  sqlite3_result_double(ctx, d);
}

void DatePartFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  int part = static_cast<int>(reinterpret_cast<intptr_t>(sqlite3_user_data(ctx)));
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  double d;
  int p[6];
  if (!ValueToDate(argv[0], &d) || !DateToParts(d, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]))
    return sqlite3_result_error(ctx, "pv: data type mismatch in a date function", -1);
  sqlite3_result_int(ctx, p[part]);
}

void NowFunction(sqlite3_context* ctx, int, sqlite3_value**) {
  // Local time from the injectable clock, to the second.
  FILETIME local = pv::Int64ToFileTime(pv::Clock::LocalNow());
  SYSTEMTIME st;
  DATE now = 0;
  if (!FileTimeToSystemTime(&local, &st) || !SystemTimeToVariantTime(&st, &now))
    return sqlite3_result_error(ctx, "pv: the clock is outside the dates a field can hold", -1);
  bool dateOnly = sqlite3_user_data(ctx) != nullptr;
  sqlite3_result_double(ctx, dateOnly ? std::floor(now) : now);
}

void IntFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  sqlite3_result_double(ctx, std::floor(sqlite3_value_double(argv[0])));
}

void RegisterFunctions(sqlite3* db) {
  const int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC;
  sqlite3_create_collation(db, "NOCASE", SQLITE_UTF16_ALIGNED, nullptr, NoCaseCompare);
  sqlite3_create_function(db, "like", 2, flags, nullptr, LikeFunction, nullptr, nullptr);
  sqlite3_create_function(db, "like", 3, flags, nullptr, LikeFunction, nullptr, nullptr);
  sqlite3_create_function(db, "pv_cdate", 1, flags, nullptr, CDateFunction, nullptr, nullptr);
  const char* parts[] = {"pv_year", "pv_month", "pv_day", "pv_hour", "pv_minute", "pv_second"};
  for (intptr_t i = 0; i < 6; ++i)
    sqlite3_create_function(db, parts[i], 1, flags, reinterpret_cast<void*>(i), DatePartFunction, nullptr, nullptr);
  sqlite3_create_function(db, "pv_now", 0, SQLITE_UTF8, nullptr, NowFunction, nullptr, nullptr);
  sqlite3_create_function(db, "pv_date", 0, SQLITE_UTF8, reinterpret_cast<void*>(1), NowFunction, nullptr, nullptr);
  sqlite3_create_function(db, "pv_int", 1, flags, nullptr, IntFunction, nullptr, nullptr);
}

// ---- file checks before SQLite touches the file -------------------------------------------
bool FileExists(const std::string& path, long long* size) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  if (size) *size = S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : -1;
  return true;
}

uint32_t Be32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

[[noreturn]] void NotADatabase(const std::u16string& path, const char* why) {
  throw Failure(kErrNotDatabase, u"The file '" + path + u"' is not a database or is damaged (" + U(why) +
                                     u"). It was not opened and has not been changed.");
}

// A write-ahead log beside the file that holds frames: committed pages may
// live there and not yet in the file.
bool HasLog(const std::string& path8) {
  long long size = 0;
  return FileExists(path8 + "-wal", &size) && size > 0;
}

// Checks the header before SQLite reads the file. The header is read
// through the connection's own descriptor: closing a second descriptor of
// the file would drop every POSIX lock this process holds on it (the lock
// of this or another open connection), and another program would then take
// the file for unused and remove its write-ahead log. With a log beside it
// the file may be shorter than its header says (a checkpoint was
// interrupted after page 1 was written): SQLite judges such a file from the
// log, and the page check that follows refuses it if it is really damaged.
void CheckSize(const std::u16string& path, long long size) {
  if (size < 0) NotADatabase(path, "not a regular file");
  if (size == 0) NotADatabase(path, "the file is empty");
}

void CheckHeader(sqlite3* db, const std::string& path8, const std::u16string& path, long long size) {
  unsigned char h[100];
  sqlite3_file* file = nullptr;
  int rc = sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file);
  if (rc == SQLITE_OK && file && file->pMethods) rc = file->pMethods->xRead(file, h, sizeof h, 0);
  else rc = SQLITE_CANTOPEN;
  if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
    throw Failure(kErrGeneric, u"The database file '" + path + u"' cannot be read (permission denied?).");
  if (rc == SQLITE_IOERR_SHORT_READ || std::memcmp(h, "SQLite format 3", 16) != 0)
    NotADatabase(path, "unknown file format");
  uint32_t pageSize = (uint32_t{h[16]} << 8) | h[17];
  if (pageSize == 1) pageSize = 65536;
  if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) NotADatabase(path, "bad page size");
  if (HasLog(path8)) return;
  uint32_t pages = Be32(h + 28);
  bool countValid = pages != 0 && Be32(h + 92) == Be32(h + 24);
  if (countValid && static_cast<unsigned long long>(size) < static_cast<unsigned long long>(pages) * pageSize)
    NotADatabase(path, "the file is truncated");
  if (size % pageSize != 0) NotADatabase(path, "the file is truncated");
}

}  // namespace

// ---- Impl --------------------------------------------------------------------------------
// Looks texts up by view, without making a string of the key.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
};

// Statements given back by readers that finished, each reset and without
// bindings, the oldest first. Readers hold it weakly: one that outlives
// its connection finalizes its own statement.
struct ReaderSpares {
  static constexpr size_t kMost = 4;
  std::vector<sqlite3_stmt*> stmts;
  // Bumped by every Clear: a statement taken or made before it is not kept.
  unsigned long long generation = 0;
  ~ReaderSpares() { Clear(); }
  void Clear() {
    for (sqlite3_stmt* s : stmts) sqlite3_finalize(s);
    stmts.clear();
    ++generation;
  }
  // A kept statement of exactly this text, taken out of the list.
  sqlite3_stmt* Take(const std::string& sql) {
    for (size_t i = stmts.size(); i-- > 0;) {
      const char* text = sqlite3_sql(stmts[i]);
      if (text && sql.size() == std::strlen(text) && std::memcmp(text, sql.data(), sql.size()) == 0) {
        sqlite3_stmt* s = stmts[i];
        stmts.erase(stmts.begin() + static_cast<long>(i));
        return s;
      }
    }
    return nullptr;
  }
  void Give(sqlite3_stmt* s, unsigned long long madeIn) {
    if (madeIn != generation) {
      sqlite3_finalize(s);
      return;
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (stmts.size() >= kMost) {
      sqlite3_finalize(stmts.front());
      stmts.erase(stmts.begin());
    }
    stmts.push_back(s);
  }
};

struct Database::Impl {
  sqlite3* db = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> cache;
  // Translations by Jet text, valid for `schemaVersion`.
  std::unordered_map<std::u16string, std::shared_ptr<const Translation>, TextHash, std::equal_to<>> translations;
  // The entry found last: a statement run again and again (bulk inserts)
  // is compared with it before the text is hashed.
  const std::pair<const std::u16string, std::shared_ptr<const Translation>>* lastTranslation = nullptr;
  // The readers' kept statements go too: after a change of the schema a
  // kept statement would describe its columns as they were until it is
  // stepped again.
  void ForgetTranslations() {
    translations.clear();
    lastTranslation = nullptr;
    spares->Clear();
  }
  std::unordered_map<std::u16string, std::unique_ptr<TableInfo>> tables;  // key: upper-case name
  int schemaVersion = -1;
  sqlite3_stmt* versionStmt = nullptr;
  // Set when the file could only be opened read-only: why, as the user is
  // told at the start, and what a refused change says.
  std::u16string readOnlyReason;
  std::u16string readOnlyRefusal;

  // The transaction statements and the look-up of a table's stored name,
  // prepared once for the connection's life instead of at every use.
  sqlite3_stmt* beginStmt = nullptr;
  sqlite3_stmt* commitStmt = nullptr;
  sqlite3_stmt* rollbackStmt = nullptr;
  sqlite3_stmt* tableNameStmt = nullptr;
  // Statements of finished readers, kept for the next reader of the same
  // text (a start reads the works of each type with one query).
  std::shared_ptr<ReaderSpares> spares = std::make_shared<ReaderSpares>();

  ~Impl() {
    for (auto& [k, s] : cache) sqlite3_finalize(s);
    sqlite3_finalize(versionStmt);
    for (sqlite3_stmt* kept : {beginStmt, commitStmt, rollbackStmt, tableNameStmt}) sqlite3_finalize(kept);
    spares->Clear();
    if (db) {
      // A clean close checkpoints the log into the file.
      sqlite3_close_v2(db);
    }
  }

  [[noreturn]] void Fail(int rc, const Translation* t, const std::u16string& path);

  // Runs one of the layer's own statements without rows, prepared at its
  // first use into `*slot` and kept; fails as sqlite3_exec would.
  void RunKept(sqlite3_stmt** slot, const char* sql, const std::u16string& path) {
    if (!*slot) {
      int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
      if (rc != SQLITE_OK) {
        sqlite3_finalize(*slot);
        *slot = nullptr;
        Fail(rc, nullptr, path);
      }
    }
    int rc;
    while ((rc = sqlite3_step(*slot)) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE) {
      sqlite3_reset(*slot);
      Fail(rc, nullptr, path);
    }
    sqlite3_reset(*slot);
  }

  sqlite3_stmt* Prepare(const std::string& sql, const std::u16string& path, bool cached = true) {
    if (cached) {
      auto it = cache.find(sql);
      if (it != cache.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
      }
    }
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), cached ? SQLITE_PREPARE_PERSISTENT : 0,
                                &s, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(s);
      Fail(rc, nullptr, path);
    }
    if (!s) throw Failure(kErrSyntax, u"The SQL statement is empty.");
    if (cached) {
      if (cache.size() >= 64) {
        for (auto& [k, old] : cache) sqlite3_finalize(old);
        cache.clear();
      }
      cache.emplace(sql, s);
    }
    return s;
  }

  void Bind(sqlite3_stmt* s, const std::vector<Value>& params) {
    int n = sqlite3_bind_parameter_count(s);
    for (int i = 0; i < n && i < static_cast<int>(params.size()); ++i) {
      const Value& v = params[static_cast<size_t>(i)];
      switch (v.kind) {
        case Value::Null:
          sqlite3_bind_null(s, i + 1);
          break;
        case Value::Int:
          sqlite3_bind_int64(s, i + 1, v.i);
          break;
        case Value::Real:
          sqlite3_bind_double(s, i + 1, v.r);
          break;
        case Value::Text:
          sqlite3_bind_text16(s, i + 1, v.s.data(), static_cast<int>(v.s.size() * 2), SQLITE_STATIC);
          break;
        case Value::Blob:
          sqlite3_bind_blob(s, i + 1, v.blob.data(), static_cast<int>(v.blob.size()), SQLITE_STATIC);
          break;
      }
    }
  }

  // Inside a transaction the schema seen cannot change but through this
  // connection (whose DDL clears the maps itself): checked once per transaction.
  bool schemaCheckedInTransaction = false;
  void CheckSchemaVersion() {
    if (schemaCheckedInTransaction && !sqlite3_get_autocommit(db)) return;
    schemaCheckedInTransaction = !sqlite3_get_autocommit(db);
    if (!versionStmt)
      sqlite3_prepare_v3(db, "PRAGMA schema_version", -1, SQLITE_PREPARE_PERSISTENT, &versionStmt, nullptr);
    int v = -1;
    if (versionStmt && sqlite3_step(versionStmt) == SQLITE_ROW) v = sqlite3_column_int(versionStmt, 0);
    if (versionStmt) sqlite3_reset(versionStmt);
    if (v != schemaVersion) {
      tables.clear();
      ForgetTranslations();
      schemaVersion = v;
    }
  }

  // Prepares `sql` into `*slot` unless it is there already; false when it
  // cannot be prepared (the slot stays empty and is tried again next time).
  bool PrepareKept(sqlite3_stmt** slot, const char* sql) {
    if (*slot) return true;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr) == SQLITE_OK && *slot) return true;
    sqlite3_finalize(*slot);
    *slot = nullptr;
    return false;
  }

  const TableInfo* LoadTable(std::u16string_view name) {
    std::u16string key = UpperAscii(name);
    auto it = tables.find(key);
    if (it != tables.end()) return it->second.get();
    std::unique_ptr<TableInfo> info;
    std::string name8 = pv::Utf16ToUtf8(name);
    // The stored name (its case as created) comes from the schema table.
    // The query is prepared once and kept, reset after each use.
    if (PrepareKept(&tableNameStmt, "SELECT name FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE")) {
      sqlite3_stmt* s = tableNameStmt;
      sqlite3_bind_text(s, 1, name8.data(), static_cast<int>(name8.size()), SQLITE_STATIC);
      if (sqlite3_step(s) == SQLITE_ROW) {
        info = std::make_unique<TableInfo>();
        info->name = ColumnText(s, 0);
      }
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    }
    if (info) {
      std::string stored8 = pv::Utf16ToUtf8(info->name);
      // The pragma itself, as the pragma_table_info table runs it for its
      // rows, without that table's own statement around it.
      std::string pragma = "PRAGMA table_info='";
      for (char ch : stored8) {
        if (ch == '\'') pragma += '\'';
        pragma += ch;
      }
      pragma += '\'';
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(db, pragma.c_str(), static_cast<int>(pragma.size()), &s, nullptr) == SQLITE_OK && s) {
        constexpr int kName = 1, kType = 2, kNotNull = 3, kPrimaryKey = 5;  // cid, name, type, notnull, dflt, pk
        while (sqlite3_step(s) == SQLITE_ROW) {
          ColumnInfo c;
          c.name = ColumnText(s, kName);
          std::u16string declared = ColumnText(s, kType);
          c.notNull = sqlite3_column_int(s, kNotNull) != 0;
          c.primaryKey = sqlite3_column_int(s, kPrimaryKey) != 0;
          int autoinc = 0;
          std::string col8 = pv::Utf16ToUtf8(c.name);
          sqlite3_table_column_metadata(db, nullptr, stored8.c_str(), col8.c_str(), nullptr, nullptr, nullptr, nullptr,
                                        &autoinc);
          c.type = JetTypeFromDeclared(declared, autoinc != 0, &c.size);
          if (c.type == JetType::Unknown) {
            // Declared by another tool: follow SQLite's affinity rules.
            std::u16string d = UpperAscii(declared);
            if (d.find(u"INT") != std::u16string::npos) c.type = JetType::Long;
            else if (d.find(u"CHAR") != std::u16string::npos || d.find(u"CLOB") != std::u16string::npos ||
                     d.find(u"TEXT") != std::u16string::npos)
              c.type = JetType::Memo;
            else if (d.empty() || d.find(u"BLOB") != std::u16string::npos) c.type = JetType::Unknown;
            else c.type = JetType::Double;
          }
          info->columns.push_back(std::move(c));
        }
      }
      sqlite3_finalize(s);
    }
    const TableInfo* result = info.get();
    tables.emplace(std::move(key), std::move(info));
    return result;
  }

  ResultColumn Describe(sqlite3_stmt* s, int i, int* exprCounter) {
    ResultColumn c;
    const void* origin = sqlite3_column_origin_name16(s, i);
    const void* table = sqlite3_column_table_name16(s, i);
    if (origin && table) {
      c.table = static_cast<const char16_t*>(table);
      c.column = static_cast<const char16_t*>(origin);
      if (const TableInfo* t = LoadTable(c.table)) {
        c.table = t->name;
        if (const ColumnInfo* col = t->Find(c.column)) {
          c.type = col->type;
          c.size = col->size;
          c.nullable = !col->notNull && !col->primaryKey;
          c.counter = col->type == JetType::Counter;
          c.column = col->name;
        }
      }
      const void* alias = sqlite3_column_name16(s, i);
      c.name = alias ? static_cast<const char16_t*>(alias) : c.column;
    } else {
      const void* n = sqlite3_column_name16(s, i);
      std::u16string text = n ? static_cast<const char16_t*>(n) : u"";
      // Unnamed expressions are called Expr1000, Expr1001...; an AS name stays.
      std::u16string upper = UpperAscii(text);
      bool isExpression = text.find(u'(') != std::u16string::npos || text.find(u'?') != std::u16string::npos ||
                          text.find(u' ') != std::u16string::npos;
      c.name = isExpression ? u"Expr" + U(std::to_string(1000 + (*exprCounter)++).c_str()) : text;
      // Type of aggregates: max/min of a column keep its type; count is a long.
      auto starts = [&](const char16_t* f) { return upper.rfind(f, 0) == 0; };
      if (starts(u"COUNT")) {
        c.type = JetType::Long;
      } else if (starts(u"MAX") || starts(u"MIN") || starts(u"SUM") || starts(u"AVG")) {
        size_t q1 = text.rfind(u'"');
        size_t q0 = q1 == std::u16string::npos ? q1 : text.rfind(u'"', q1 - 1);
        if (q0 != std::u16string::npos) {
          std::u16string col = text.substr(q0 + 1, q1 - q0 - 1);
          // The column may belong to any table of the statement: search the tables named in the text.
          for (auto& [k, t] : tables)
            if (t)
              if (const ColumnInfo* ci = t->Find(col)) {
                c.type = ci->type == JetType::Counter ? JetType::Long : ci->type;
                c.size = ci->size;
                break;
              }
        }
        if (starts(u"AVG")) c.type = c.type == JetType::Currency ? JetType::Currency : JetType::Double;
        if (starts(u"SUM") && (c.type == JetType::Single)) c.type = JetType::Double;
      }
    }
    return c;
  }

  std::vector<ResultColumn> Columns(sqlite3_stmt* s, bool hidden) {
    std::vector<ResultColumn> cols;
    int n = sqlite3_column_count(s);
    int counter = 0;
    for (int i = hidden ? 1 : 0; i < n; ++i) cols.push_back(Describe(s, i, &counter));
    return cols;
  }
};

static Value ReadValue(sqlite3_stmt* s, int i) {
  Value v;
  switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
      v.kind = Value::Int;
      v.i = sqlite3_column_int64(s, i);
      break;
    case SQLITE_FLOAT:
      v.kind = Value::Real;
      v.r = sqlite3_column_double(s, i);
      break;
    case SQLITE_TEXT: {
      v.kind = Value::Text;
      v.s = ColumnText(s, i);
      break;
    }
    case SQLITE_BLOB: {
      v.kind = Value::Blob;
      const unsigned char* p = static_cast<const unsigned char*>(sqlite3_column_blob(s, i));
      int bytes = sqlite3_column_bytes(s, i);
      if (p) v.blob.assign(p, p + bytes);
      break;
    }
    default:
      break;
  }
  return v;
}

// The same, straight into a cell store (no allocation per value). Every
// sqlite3_column_* call takes the connection's mutex, so a column is fetched
// once and its value read with the sqlite3_value_* calls, which take none.
// That is sound because a connection is used by one thread at a time (the
// statement cache and the schema maps above already require it).
[[gnu::always_inline]] inline Cell ReadCell(sqlite3_stmt* s, int i, CellStore& store) {
  sqlite3_value* v = sqlite3_column_value(s, i);
  Cell c;
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      c.kind = Value::Int;
      c.i = sqlite3_value_int64(v);
      break;
    case SQLITE_FLOAT:
      c.kind = Value::Real;
      c.r = sqlite3_value_double(v);
      break;
    case SQLITE_TEXT: {
      c.kind = Value::Text;
      const void* p = sqlite3_value_text16(v);
      size_t units = static_cast<size_t>(sqlite3_value_bytes16(v)) / 2;
      c.length = static_cast<uint32_t>(units);
      c.offset = store.arena.Append(p, units);
      break;
    }
    case SQLITE_BLOB:
      return store.Put(ReadValue(s, i));
    default:
      break;
  }
  return c;
}

Cell CellStore::Put(const Value& v) {
  Cell c;
  c.kind = v.kind;
  switch (v.kind) {
    case Value::Int:
      c.i = v.i;
      break;
    case Value::Real:
      c.r = v.r;
      break;
    case Value::Text:
      c.length = static_cast<uint32_t>(v.s.size());
      c.offset = arena.Append(v.s.data(), v.s.size());
      break;
    case Value::Blob:
      c.offset = blobs.size();
      blobs.push_back(v.blob);
      break;
    case Value::Null:
      break;
  }
  return c;
}

Value CellStore::Get(const Cell& c) const {
  Value v;
  v.kind = c.kind;
  switch (c.kind) {
    case Value::Int:
      v.i = c.i;
      break;
    case Value::Real:
      v.r = c.r;
      break;
    case Value::Text:
      v.s = Text(c);
      break;
    case Value::Blob:
      v.blob = blobs[c.offset];
      break;
    case Value::Null:
      break;
  }
  return v;
}

void Database::Impl::Fail(int rc, const Translation* t, const std::u16string& path) {
  std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  int primary = rc & 0xFF;
  auto after = [&](const char* prefix) -> std::u16string {
    size_t p = msg.find(prefix);
    return p == std::string::npos ? std::u16string() : U(msg.substr(p + std::strlen(prefix)).c_str());
  };
  std::u16string table = t ? t->table : std::u16string();
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
    throw Failure(kErrBusy, u"The database file '" + path + u"' is locked by another process; try again later.");
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
    throw Failure(kErrNotDatabase, u"The database file '" + path + u"' is damaged and cannot be read.");
  if (primary == SQLITE_FULL) throw Failure(kErrGeneric, u"The disk is full; the change was not saved.");
  if (primary == SQLITE_READONLY) {
    if (!readOnlyRefusal.empty()) throw Failure(kErrGeneric, readOnlyRefusal);
    throw Failure(kErrGeneric, u"The database file '" + path + u"' is read-only.");
  }
  if (primary == SQLITE_IOERR)
    throw Failure(kErrGeneric, u"A disk error occurred while reading or writing the database file '" + path + u"'.");
  if (primary == SQLITE_NOMEM) throw Failure(static_cast<HRESULT>(0x8007000Eu), u"Out of memory.");
  if (msg.rfind("no such table: ", 0) == 0)
    throw Failure(kErrNoTable,
                  u"The table or query '" + after("no such table: ") + u"' does not exist in the database.");
  if (msg.rfind("no such column: ", 0) == 0)
    throw Failure(kErrNoValue, u"The field '" + after("no such column: ") +
                                   u"' does not exist in the tables of the statement (no value given for it).");
  if (msg.rfind("table ", 0) == 0 && msg.find(" has no column named ") != std::string::npos) {
    size_t at = msg.find(" has no column named ");
    throw Failure(kErrNoValue, u"The field '" + U(msg.substr(6, at - 6).c_str()) + u"." +
                                   U(msg.substr(at + 21).c_str()) + u"' does not exist.");
  }
  if (msg.find(" values for ") != std::string::npos && msg.find(" columns") != std::string::npos)
    throw Failure(kErrSyntax, u"The number of values and of destination fields differ in the INSERT statement (" +
                                  U(msg.c_str()) + u").");
  if (msg.rfind("ambiguous column name: ", 0) == 0)
    throw Failure(kErrSyntax, u"The field '" + after("ambiguous column name: ") +
                                  u"' could refer to more than one table of the statement; name its table.");
  if (msg.rfind("no such function: ", 0) == 0)
    throw Failure(kErrSyntax, u"Undefined function '" + after("no such function: ") + u"' in the SQL statement.");
  if (msg.find("already exists") != std::string::npos)
    throw Failure(kErrAlreadyExists, u"The table '" + table + u"' already exists.");
  if (msg.rfind("CHECK constraint failed: pv_fits:", 0) == 0) {
    std::u16string field = after("CHECK constraint failed: pv_fits:");
    const TableInfo* info = t ? LoadTable(t->table) : nullptr;
    const ColumnInfo* col = info ? info->Find(field) : nullptr;
    std::u16string where = (info ? info->name : table) + u"." + (col ? col->name : field);
    if (col && col->type == JetType::Text)
      throw Failure(kErrDataOverflow, u"The field '" + where + u"' is too small for the value: it holds at most " +
                                          U(std::to_string(col->size).c_str()) + u" characters.");
    throw Failure(kErrDataOverflow, u"The value is out of range for the field '" + where + u"'.");
  }
  if (msg.rfind("UNIQUE constraint failed: ", 0) == 0)
    throw Failure(kErrIntegrity, u"The change would store a duplicate value in the key field '" +
                                     after("UNIQUE constraint failed: ") + u"'.");
  if (msg.rfind("NOT NULL constraint failed: ", 0) == 0)
    throw Failure(kErrIntegrity, u"The field '" + after("NOT NULL constraint failed: ") +
                                     u"' cannot be empty (Null); give it a value.");
  if (msg == "datatype mismatch" || primary == SQLITE_MISMATCH)
    throw Failure(kErrTypeMismatch, u"Data type mismatch: the key field of '" + table + u"' takes whole numbers only.");
  if (msg.find("pv: data type mismatch") != std::string::npos)
    throw Failure(kErrTypeMismatch, u"Data type mismatch in the criteria expression: a value is not a date.");
  if (msg.rfind("near \"", 0) == 0) {
    size_t end = msg.find("\": syntax error");
    std::string token = msg.substr(6, end == std::string::npos ? std::string::npos : end - 6);
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"') token = token.substr(1, token.size() - 2);
    if (token == "?") token = "(a value)";
    throw Failure(kErrSyntax, u"Syntax error in the SQL statement near '" + U(token.c_str()) + u"'.");
  }
  if (msg.find("incomplete input") != std::string::npos)
    throw Failure(kErrSyntax, u"Syntax error in the SQL statement: it ends too early.");
  throw Failure(kErrGeneric, u"Database error: " + U(msg.c_str()) + u".");
}

// ---- Database ---------------------------------------------------------------------------
namespace {

std::atomic<bool> g_fullDiskAtNextOpen{false};
std::atomic<int> g_lockWaitMs{kLockWaitMs};
// Set from a signal handler (EndLockWaits): lock-free.
std::atomic<bool> g_lockWaitsEnded{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// This thread's deadline for lock waits (LockWaitDeadline), and what is
// left of it counted by the waits made since it was set.
struct ThreadLockDeadline {
  bool on = false;
  std::uint64_t deadline = 0;
  long long budgetMs = 0;
};
thread_local ThreadLockDeadline t_lockDeadline;

// Another connection's lock waited for as SQLite's own busy time-out waits
// (sleeps growing to a tenth of a second), up to the wait in force at each
// try rather than the one a connection was opened with.
int WaitForLock(void*, int tries) {
  static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  constexpr int kSteps = static_cast<int>(std::size(kDelays));
  int waited = 0;
  for (int i = 0; i < std::min(tries, kSteps); ++i) waited += kDelays[i];
  if (tries > kSteps) waited += (tries - kSteps) * kDelays[kSteps - 1];
  int delay = kDelays[std::min(tries, kSteps - 1)];
  const int limit = g_lockWaitMs.load();
  if (waited + delay > limit) delay = limit - waited;
  if (g_lockWaitsEnded.load()) return 0;
  ThreadLockDeadline& bound = t_lockDeadline;
  if (bound.on) {
    const std::uint64_t now = pv::Clock::TickCount64();
    const long long left =
        std::min<long long>(bound.deadline > now ? static_cast<long long>(bound.deadline - now) : 0, bound.budgetMs);
    if (delay > left) delay = static_cast<int>(left);
  }
  if (delay <= 0) return 0;
  sqlite3_sleep(delay);
  if (bound.on) bound.budgetMs -= delay;
  return 1;
}

// The first read of a file in write-ahead-log mode makes its shared-memory
// side file ("-shm"); on a full disk that fails, and with it every read.
bool SideFileFailed(int rc) {
  return rc == SQLITE_IOERR_SHMOPEN || rc == SQLITE_IOERR_SHMSIZE || rc == SQLITE_IOERR_SHMMAP ||
         (rc & 0xFF) == SQLITE_FULL;
}

// The folder a file is in.
std::string FolderOf(const std::string& path8) {
  const std::size_t slash = path8.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path8.substr(0, slash);
}

// The first read of a file in write-ahead-log mode makes its side files
// beside it: in a folder this user may not write (its mode, a read-only
// mount, an immutable folder) that fails, though the file itself could be
// written.
bool FolderRefusedSideFiles(int rc, const std::string& path8) {
  if (rc == SQLITE_READONLY_DIRECTORY) return true;
  const int primary = rc & 0xFF;
  return (primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY) && ::access(FolderOf(path8).c_str(), W_OK) != 0;
}

// The side files beside a file in write-ahead-log mode that this user may
// not write (their mode, another owner, the immutable attribute). With any
// of them SQLite opens the file read-only without a word, however often it
// is opened again.
std::vector<std::string> UnwritableSideFiles(const std::string& path8) {
  std::vector<std::string> found;
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string side = path8 + suffix;
    if (::faccessat(AT_FDCWD, side.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) found.push_back(side);
  }
  return found;
}

// "file:" URI of a path, for opening with URI parameters.
std::string FileUri(const std::string& path8) {
  std::string uri = "file:";
  for (char c : path8) {
    if (c == '?' || c == '#' || c == '%') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      uri += hex;
    } else {
      uri += c;
    }
  }
  return uri;
}

}  // namespace

struct Database::ReadOnlyTexts {
  std::u16string opened;
  std::u16string refused;
  std::u16string unreadable;
};

namespace {

// What is read-only (`why`) and what makes it writable again, told alike at
// the open and, when the file cannot even be read, at its refusal.
Database::ReadOnlyTexts ReadOnlyBecause(const std::u16string& path, const std::u16string& why,
                                        const std::u16string& remedy) {
  Database::ReadOnlyTexts t;
  t.opened = why + u", so the database file '" + path +
             u"' was opened read-only: what it holds can be read, but nothing can be saved. " + remedy;
  t.refused = why + u", so the database file '" + path + u"' is open read-only; the change was not saved.";
  t.unreadable = why + u", so the database file '" + path + u"' cannot be opened, not even to read it. " + remedy;
  return t;
}

// The side file could not be made: the disk is full (ENOSPC) or another
// system error.
Database::ReadOnlyTexts FullDiskTexts(const std::u16string& path, int systemError) {
  Database::ReadOnlyTexts t =
      ReadOnlyBecause(path, systemError == ENOSPC ? u"The disk is full" : u"Its shared-memory file could not be made",
                      u"Free some space and start Pravenor again.");
  t.refused = u"The database file '" + path +
              u"' is open read-only (the disk was full when it was opened); the change was not saved. Free some "
              u"space and start Pravenor again.";
  return t;
}

Database::ReadOnlyTexts FolderTexts(const std::u16string& path, const std::string& path8) {
  return ReadOnlyBecause(path, u"The folder '" + pv::Utf8ToUtf16(FolderOf(path8)) + u"' is read-only",
                         u"Make the folder writable and start Pravenor again.");
}

// The file itself and its side files this user may not write, each named.
Database::ReadOnlyTexts FileTexts(const std::u16string& path, bool fileReadOnly,
                                  const std::vector<std::string>& sides) {
  const std::u16string file = u"The database file '" + path + u"'";
  Database::ReadOnlyTexts t;
  if (sides.empty()) {
    t.opened = file + u" is read-only: what it holds can be read, but nothing can be saved. Make the file writable "
                      u"and start Pravenor again.";
    t.refused = file + u" is read-only; the change was not saved.";
    t.unreadable = file + u" is read-only and its log '" + path +
                   u"-wal' holds changes not yet written into it, so it cannot be opened, not even to read it. Make "
                   u"the file writable and start Pravenor again.";
    return t;
  }
  const bool several = sides.size() > 1;
  std::u16string names;
  for (std::size_t i = 0; i < sides.size(); ++i) names += (i ? u" and '" : u"'") + pv::Utf8ToUtf16(sides[i]) + u"'";
  const std::u16string sideFiles = (several ? u"side files " : u"side file ") + names;
  if (!fileReadOnly)
    return ReadOnlyBecause(path, u"The database's " + sideFiles + (several ? u" are read-only" : u" is read-only"),
                           several ? u"Make those files writable and start Pravenor again."
                                   : u"Make that file writable and start Pravenor again.");
  const std::u16string why = file + u" and its " + sideFiles + u" are read-only";
  t.opened = why + u": what the database holds can be read, but nothing can be saved. Make them writable and start "
                   u"Pravenor again.";
  t.refused = why + u"; the change was not saved.";
  t.unreadable = why + u", and its log holds changes not yet written into the file, so it cannot be opened, not even "
                       u"to read it. Make them writable and start Pravenor again.";
  return t;
}

}  // namespace

void SimulateFullDiskAtNextOpenForTesting() { g_fullDiskAtNextOpen = true; }
int LockWaitMs() { return g_lockWaitMs.load(); }
void SetLockWaitForTesting(int ms) { g_lockWaitMs = ms < 0 ? kLockWaitMs : ms; }
void EndLockWaits() { g_lockWaitsEnded.store(true); }
void ResumeLockWaits() { g_lockWaitsEnded.store(false); }

LockWaitDeadline::LockWaitDeadline(std::uint64_t deadline) {
  ThreadLockDeadline& bound = t_lockDeadline;
  m_hadOne = bound.on;
  m_deadline = bound.deadline;
  m_budgetMs = bound.budgetMs;
  const std::uint64_t now = pv::Clock::TickCount64();
  const long long budget = deadline > now ? static_cast<long long>(deadline - now) : 0;
  if (!bound.on || deadline < bound.deadline) bound.deadline = deadline;
  bound.budgetMs = bound.on ? std::min(bound.budgetMs, budget) : budget;
  bound.on = true;
  m_startBudgetMs = bound.budgetMs;
}

LockWaitDeadline::~LockWaitDeadline() {
  ThreadLockDeadline& bound = t_lockDeadline;
  // What the inner one's waits used is gone from the outer one's time too.
  const long long used = m_startBudgetMs - bound.budgetMs;
  bound.on = m_hadOne;
  bound.deadline = m_deadline;
  bound.budgetMs = m_hadOne ? m_budgetMs - std::max(0LL, used) : 0;
}

Database::Database(std::u16string path) : path_(std::move(path)), impl_(std::make_unique<Impl>()) {}
Database::~Database() = default;

std::unique_ptr<Database> Database::Open(const std::u16string& path) {
  std::string path8 = pv::Utf16ToUtf8(path);
  long long size = 0;
  if (path.empty()) throw Failure(kErrFileNotFound, u"No database file was named (Data Source is empty).");
  if (!FileExists(path8, &size)) throw Failure(kErrFileNotFound, u"Could not find the database file '" + path + u"'.");
  CheckSize(path, size);
  std::unique_ptr<Database> d(new Database(path));
  Impl& im = *d->impl_;
  // Without SQLite's lock on every call: a connection and its objects
  // (reference counts, statement cache, schema maps) are used by one thread
  // at a time anyway, and taking the lock was a large part of reading a row.
  int rc = sqlite3_open_v2(path8.c_str(), &im.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    if (rc == SQLITE_CANTOPEN || rc == SQLITE_PERM || rc == SQLITE_READONLY)
      throw Failure(kErrGeneric, u"The database file '" + path + u"' cannot be opened for writing.");
    im.Fail(rc, nullptr, path);
  }
  CheckHeader(im.db, path8, path, size);
  sqlite3_extended_result_codes(im.db, 1);
  // Another program writing the file holds its lock for a moment: wait for it.
  sqlite3_busy_handler(im.db, WaitForLock, nullptr);
  // A double-quoted name is always a name, never a text literal.
  sqlite3_db_config(im.db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(im.db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  // Read the schema before anything is written (a damaged first page or
  // schema fails here). The check of every page reads the whole file, so it
  // runs only when the file was not closed cleanly: its write-ahead log or
  // rollback journal is still beside it (a crash, or another program using
  // it now).
  long long journalSize = 0;
  const bool uncleanShutdown = HasLog(path8) || (FileExists(path8 + "-journal", &journalSize) && journalSize > 0);
  // A file or a side file this user may not write: SQLite would open the
  // file read-only without a word, and side files made by its first read
  // would take the file's read-only mode, keeping every later session
  // read-only after the file is made writable again. The file is read as in
  // a read-only folder, making nothing beside it, unless committed pages in
  // its log must be read through the side files; a side file is then never
  // made for a read-only file.
  const bool fileReadOnly = sqlite3_db_readonly(im.db, "main") == 1;
  const std::vector<std::string> unwritableSides = UnwritableSideFiles(path8);
  std::optional<ReadOnlyTexts> readOnly;
  if (fileReadOnly || !unwritableSides.empty()) {
    readOnly = FileTexts(path, fileReadOnly, unwritableSides);
    if (!uncleanShutdown) return OpenReadOnly(path, *readOnly);
    if (fileReadOnly && HasLog(path8) && !FileExists(path8 + "-shm", nullptr))
      throw Failure(kErrGeneric, readOnly->unreadable);
  }
  sqlite3_stmt* s = nullptr;
  std::string verdict;
  int systemError = 0;
  if (g_fullDiskAtNextOpen.exchange(false)) {
    rc = SQLITE_IOERR_SHMSIZE;
    systemError = ENOSPC;
  } else {
    rc = sqlite3_prepare_v2(im.db, uncleanShutdown ? "PRAGMA quick_check(1)" : "SELECT count(*) FROM sqlite_master", -1,
                            &s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    verdict = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "";
    systemError = sqlite3_system_errno(im.db);
    sqlite3_finalize(s);
  }
  if (rc != SQLITE_ROW && SideFileFailed(rc)) return OpenReadOnly(path, FullDiskTexts(path, systemError));
  if (rc != SQLITE_ROW && FolderRefusedSideFiles(rc, path8)) return OpenReadOnly(path, FolderTexts(path, path8));
  if (rc != SQLITE_ROW) {
    int primary = rc & 0xFF;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) NotADatabase(path, "damaged pages");
    im.Fail(rc, nullptr, path);
  }
  if (uncleanShutdown && verdict != "ok") NotADatabase(path, "damaged pages");
  // Only a file this layer made is switched to the write-ahead log (a change
  // of its header); another program's database is used as it is.
  if (d->ApplicationId() == kApplicationId) d->ExecRaw("PRAGMA journal_mode=WAL");
  d->ExecRaw("PRAGMA synchronous=FULL");
  // SQLite's page cache holds at most 256 KiB instead of 2 MiB: callers read
  // forward once, and pages already read come back from the system's file
  // cache, so the larger cache only added to the program's peak memory.
  d->ExecRaw("PRAGMA cache_size=-256");
  RegisterFunctions(im.db);
  if (readOnly) {
    im.readOnlyReason = readOnly->opened;
    im.readOnlyRefusal = readOnly->refused;
  }
  return d;
}

std::unique_ptr<Database> Database::OpenReadOnly(const std::u16string& path, const ReadOnlyTexts& texts) {
  const std::string path8 = pv::Utf16ToUtf8(path);
  // Committed changes still in the log can only be read through the side
  // file; without it the file alone would show an older state.
  if (HasLog(path8)) throw Failure(kErrGeneric, texts.unreadable);
  std::unique_ptr<Database> d(new Database(path));
  Impl& im = *d->impl_;
  // Immutable: read without the side file and without locks.
  int rc = sqlite3_open_v2((FileUri(path8) + "?immutable=1").c_str(), &im.db,
                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) im.Fail(rc, nullptr, path);
  sqlite3_extended_result_codes(im.db, 1);
  sqlite3_db_config(im.db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(im.db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_stmt* s = nullptr;
  rc = sqlite3_prepare_v2(im.db, "SELECT count(*) FROM sqlite_master", -1, &s, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(s);
  sqlite3_finalize(s);
  if (rc != SQLITE_ROW) im.Fail(rc, nullptr, path);
  d->ExecRaw("PRAGMA cache_size=-256");
  RegisterFunctions(im.db);
  im.readOnlyReason = texts.opened;
  im.readOnlyRefusal = texts.refused;
  return d;
}

const std::u16string& Database::ReadOnlyReason() const { return impl_->readOnlyReason; }

void Database::Create(const std::u16string& path) {
  std::string path8 = pv::Utf16ToUtf8(path);
  if (path.empty()) throw Failure(kErrFileNotFound, u"No database file was named (Data Source is empty).");
  if (FileExists(path8, nullptr))
    throw Failure(kErrAlreadyExists, u"The database file '" + path + u"' already exists.");
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path8.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](const char* what) {
    std::u16string m = U(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    std::remove(path8.c_str());
    throw Failure(kErrGeneric,
                  u"The database file '" + path + u"' could not be created (" + U(what) + u": " + m + u").");
  };
  if (rc != SQLITE_OK) fail("open");
  // The encoding must be set before the first table; the application id
  // writes the header so that the new file is a database at once.
  const char* setup =
      "PRAGMA encoding='UTF-16le';"
      "CREATE TABLE pv_fix_encoding(x); DROP TABLE pv_fix_encoding;"  // fixes the encoding in the header
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=FULL;"
      "PRAGMA application_id=1347833426;";  // kApplicationId
  if (sqlite3_exec(db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) fail("setup");
  sqlite3_close_v2(db);
}

Translation Database::Translate(std::u16string_view jet, const std::vector<Value>* external) {
  impl_->CheckSchemaVersion();
  const size_t given = external ? external->size() : 0;
  auto* found = impl_->lastTranslation;
  if (!found || found->first != jet) {
    auto it = impl_->translations.find(jet);
    found = it == impl_->translations.end() ? nullptr : &*it;
    impl_->lastTranslation = found;
  }
  if (found && found->second->bound.size() == given) {
    const Translation& kept = *found->second;
    Translation t;
    t.kind = kept.kind;
    t.kept = found->second;
    t.params = kept.params;  // the literals; bound places are null until filled below
    t.table = kept.table;
    t.updatable = kept.updatable;
    for (size_t k = 0; k < given; ++k) {
      const BoundSlot& slot = kept.bound[k];
      t.params[slot.param] = ConvertBound(slot, (*external)[k]);
    }
    return t;
  }
  Translation t = TranslateJet(jet, *this, external);
  if (impl_->translations.size() >= 256) impl_->ForgetTranslations();
  auto keep = std::make_shared<Translation>(t);
  // Kept without the values it was made with: each run binds its own.
  for (const BoundSlot& slot : keep->bound) keep->params[slot.param] = Value();
  impl_->lastTranslation = &*impl_->translations.insert_or_assign(std::u16string(jet), std::move(keep)).first;
  return t;
}

const TableInfo* Database::FindTable(std::u16string_view name) {
  impl_->CheckSchemaVersion();
  return impl_->LoadTable(name);
}

std::vector<std::u16string> Database::TableNames() {
  std::vector<std::u16string> names;
  sqlite3_stmt* s = impl_->Prepare(
      "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY rowid",
      path_, false);
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) names.push_back(ColumnText(s, 0));
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) impl_->Fail(rc, nullptr, path_);
  return names;
}

void Database::ExecRaw(const char* sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(impl_->db, sql, nullptr, nullptr, &err);
  sqlite3_free(err);
  if (rc != SQLITE_OK) impl_->Fail(rc, nullptr, path_);
}

int64_t Database::LastInsertRowid() { return sqlite3_last_insert_rowid(impl_->db); }

namespace {

// A header field read through its pragma; 0 when it cannot be read.
int32_t IntPragma(sqlite3* db, const char* pragma) {
  sqlite3_stmt* s = nullptr;
  int32_t value = 0;
  if (sqlite3_prepare_v2(db, pragma, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    value = sqlite3_column_int(s, 0);
  sqlite3_finalize(s);
  return value;
}

}  // namespace

int32_t Database::ApplicationId() { return IntPragma(impl_->db, "PRAGMA application_id"); }

std::optional<HeaderFields> ReadFileHeaderFields(const std::u16string& path) {
  // The header's first 100 bytes: the format's name, then big-endian
  // fields, the user version at 60 and the application id at 68.
  const int fd = ::open(pv::Utf16ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  unsigned char header[100] = {};
  size_t got = 0;
  while (got < sizeof header) {
    const ssize_t n = ::read(fd, header + got, sizeof header - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (got < sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) return std::nullopt;
  auto field = [&](size_t at) {
    return static_cast<int32_t>((uint32_t{header[at]} << 24) | (uint32_t{header[at + 1]} << 16) |
                                (uint32_t{header[at + 2]} << 8) | uint32_t{header[at + 3]});
  };
  HeaderFields fields;
  fields.userVersion = field(60);
  fields.applicationId = field(68);
  return fields;
}

int32_t Database::UserVersion() { return IntPragma(impl_->db, "PRAGMA user_version"); }

bool Database::SetUserVersion(int32_t value) {
  if (!impl_->readOnlyReason.empty() || inTransaction_) return false;
  char sql[48];
  std::snprintf(sql, sizeof sql, "PRAGMA user_version=%d", static_cast<int>(value));
  if (sqlite3_exec(impl_->db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  // Into the file itself at once: a reader of the file alone (another
  // session asking whose file this is) sees it, not only readers of the log.
  sqlite3_wal_checkpoint_v2(impl_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return true;
}

long Database::Execute(const Translation& t) {
  if (t.kind == StatementKind::CreateTable) {
    try {
      return ExecuteStatement(t);
    } catch (const Failure& e) {
      throw NamingTable(e, t.table);
    }
  }
  return ExecuteStatement(t);
}

long Database::ExecuteStatement(const Translation& t) {
  sqlite3_stmt* s = impl_->Prepare(t.Sql(), path_);
  impl_->Bind(s, t.params);
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {}
  if (rc != SQLITE_DONE) {
    sqlite3_reset(s);
    impl_->Fail(rc, &t, path_);
  }
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  if (t.kind == StatementKind::Insert || t.kind == StatementKind::Update || t.kind == StatementKind::Delete)
    return static_cast<long>(sqlite3_changes(impl_->db));
  if (t.kind == StatementKind::CreateTable || t.kind == StatementKind::DropTable || t.kind == StatementKind::Other) {
    impl_->tables.clear();
    impl_->ForgetTranslations();
  }
  return -1;
}

ResultSet Database::Query(const Translation& t) {
  sqlite3_stmt* s = impl_->Prepare(t.Sql(), path_);
  impl_->Bind(s, t.params);
  ResultSet r;
  impl_->CheckSchemaVersion();
  r.columns = impl_->Columns(s, t.updatable);
  int first = t.updatable ? 1 : 0;
  int n = sqlite3_column_count(s);
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    for (int i = first; i < n; ++i) r.store.cells.push_back(ReadCell(s, i, r.store));
    ++r.rowCount;
    if (t.updatable) r.rowids.push_back(sqlite3_column_int64(s, 0));
  }
  if (rc != SQLITE_DONE) {
    sqlite3_reset(s);
    impl_->Fail(rc, &t, path_);
  }
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  // Expressions whose type the schema does not tell take it from the values.
  for (size_t c = 0; c < r.columns.size(); ++c) {
    if (r.columns[c].type != JetType::Unknown) continue;
    JetType guess = JetType::Unknown;
    for (size_t row = 0; row < r.rowCount; ++row) {
      const Cell& v = r.store.cells[row * r.columns.size() + c];
      if (v.kind == Value::Null) continue;
      JetType k = v.kind == Value::Int    ? ((v.i >= INT32_MIN && v.i <= INT32_MAX) ? JetType::Long : JetType::BigInt)
                  : v.kind == Value::Real ? JetType::Double
                  : v.kind == Value::Text ? JetType::Memo
                                          : JetType::Binary;
      if (guess == JetType::Unknown || guess == JetType::Long) guess = k;
      else if (guess != k && !(guess == JetType::Double && k == JetType::Long)) guess = JetType::Memo;
    }
    r.columns[c].type = guess == JetType::Unknown ? JetType::Long : guess;
  }
  return r;
}

// ---- Reader ------------------------------------------------------------------------------
struct Database::Reader::State {
  Database* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
  Translation t;
  int first = 0;
  // Where the statement goes back when the reader ends, while the
  // connection lives.
  std::weak_ptr<ReaderSpares> spares;
  unsigned long long sparesGeneration = 0;
};

Database::Reader::Reader(std::unique_ptr<State> state) : state_(std::move(state)) {}
Database::Reader::~Reader() {
  if (!state_ || !state_->stmt) return;
  if (std::shared_ptr<ReaderSpares> spares = state_->spares.lock()) {
    spares->Give(state_->stmt, state_->sparesGeneration);
    return;
  }
  sqlite3_finalize(state_->stmt);
}

std::unique_ptr<Database::Reader> Database::OpenReader(const Translation& t) {
  auto st = std::make_unique<Reader::State>();
  st->db = this;
  st->t = t;
  // A reader's rows are never changed through it: the statement does not
  // ask for the hidden row id an updatable result carries.
  const Translation& made = t.kept ? *t.kept : t;
  std::string withoutRowid;
  if (t.updatable && made.rowidLength) {
    withoutRowid = made.sql;
    withoutRowid.erase(made.rowidAt, made.rowidLength);
  }
  const std::string& sql = t.updatable && made.rowidLength ? withoutRowid : t.Sql();
  // A kept statement is taken only under the schema it was made for (a
  // change of it clears the kept ones).
  impl_->CheckSchemaVersion();
  st->stmt = impl_->spares->Take(sql);
  if (!st->stmt) st->stmt = impl_->Prepare(sql, path_, false);
  st->spares = impl_->spares;
  st->sparesGeneration = impl_->spares->generation;
  impl_->Bind(st->stmt, st->t.params);
  st->first = 0;
  auto cols = impl_->Columns(st->stmt, false);
  auto r = std::make_unique<Reader>(std::move(st));
  r->columns_ = std::move(cols);
  return r;
}

bool Database::Reader::Next() {
  int rc = sqlite3_step(state_->stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Fail(rc);
}
int Database::Reader::TryNext() noexcept {
  int rc = sqlite3_step(state_->stmt);
  return rc == SQLITE_ROW ? 1 : rc == SQLITE_DONE ? 0 : -rc;
}
void Database::Reader::Fail(int code) const { state_->db->impl_->Fail(code, &state_->t, state_->db->path_); }

Value Database::Reader::Get(int column) const { return ReadValue(state_->stmt, column + state_->first); }
void Database::Reader::ReadRow(CellStore& store) const {
  int n = sqlite3_column_count(state_->stmt);
  for (int i = state_->first; i < n; ++i) store.cells.push_back(ReadCell(state_->stmt, i, store));
}
Cell Database::Reader::Peek(int column, const void** text) const {
  sqlite3_value* v = sqlite3_column_value(state_->stmt, column + state_->first);
  Cell c;
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      c.kind = Value::Int;
      c.i = sqlite3_value_int64(v);
      break;
    case SQLITE_FLOAT:
      c.kind = Value::Real;
      c.r = sqlite3_value_double(v);
      break;
    case SQLITE_TEXT:
      c.kind = Value::Text;
      *text = sqlite3_value_text16(v);
      c.length = static_cast<uint32_t>(sqlite3_value_bytes16(v) / 2);
      break;
    case SQLITE_BLOB:
      c.kind = Value::Blob;
      break;
    default:
      break;
  }
  return c;
}
bool Database::Reader::ReadQuick(size_t column, VARIANT* out) const noexcept {
  if (column >= columns_.size()) return false;
  const JetType type = columns_[column].type;
  VARIANT made;
  std::memset(static_cast<void*>(&made), 0, sizeof made);
  // One fetch of the column, its value read with the sqlite3_value_* calls (see ReadCell).
  sqlite3_value* v = sqlite3_column_value(state_->stmt, static_cast<int>(column) + state_->first);
  bool ok = false;
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      ok = NumberToVariant(true, sqlite3_value_int64(v), 0, type, &made);
      break;
    case SQLITE_FLOAT:
      ok = NumberToVariant(false, 0, sqlite3_value_double(v), type, &made);
      break;
    case SQLITE_NULL:
      made.vt = VT_NULL;
      ok = true;
      break;
    case SQLITE_TEXT:
      if (type == JetType::Text || type == JetType::Memo) {
        const void* text = sqlite3_value_text16(v);
        ok = TextToVariant(text, static_cast<uint32_t>(sqlite3_value_bytes16(v) / 2), &made);
      }
      break;
    default:
      break;
  }
  if (ok) *out = made;
  return ok;
}
bool Database::Reader::ReadQuickText(size_t column, std::u16string& out) const {
  if (column >= columns_.size()) return false;
  const JetType type = columns_[column].type;
  if (type != JetType::Text && type != JetType::Memo) return false;
  sqlite3_value* v = sqlite3_column_value(state_->stmt, static_cast<int>(column) + state_->first);
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      out.clear();
      return true;
    case SQLITE_TEXT: {
      // The engine's text may sit at any alignment: copied as bytes.
      const void* text = sqlite3_value_text16(v);
      const auto units = static_cast<size_t>(sqlite3_value_bytes16(v)) / 2;
      if (!text && units) return false;
      out.resize(units);
      if (units) std::memcpy(out.data(), text, 2 * units);
      return true;
    }
    default:
      return false;
  }
}
int64_t Database::Reader::RowId() const { return state_->first ? sqlite3_column_int64(state_->stmt, 0) : 0; }

// ---- transactions ------------------------------------------------------------------------
void Database::BeginTransaction() {
  if (inTransaction_) throw Failure(kErrGeneric, u"A transaction is already open; transactions cannot be nested.");
  // The write lock is taken at the start: a transaction that has read
  // cannot wait for it later (SQLite fails such an upgrade at once, as a
  // wait could deadlock), so a save would fail the moment another program
  // writes. Readers of the file are not held up by it.
  impl_->RunKept(&impl_->beginStmt, impl_->readOnlyReason.empty() ? "BEGIN IMMEDIATE" : "BEGIN", path_);
  impl_->schemaCheckedInTransaction = false;
  inTransaction_ = true;
}

void Database::CommitTransaction() {
  if (!inTransaction_) throw Failure(kErrGeneric, u"There is no open transaction to commit.");
  impl_->RunKept(&impl_->commitStmt, "COMMIT", path_);
  inTransaction_ = false;
}

void Database::RollbackTransaction() {
  if (!inTransaction_) throw Failure(kErrGeneric, u"There is no open transaction to roll back.");
  inTransaction_ = false;
  impl_->RunKept(&impl_->rollbackStmt, "ROLLBACK", path_);
}

}  // namespace pv::ado
