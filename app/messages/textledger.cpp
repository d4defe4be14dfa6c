#include "app/messages/textledger.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system/files.h"
#include "platform/system/registry.h"
#include "platform/system/sysutil.h"

namespace {

constexpr const char* kFileName = "textledger.db";
// How long a change waits for another process's transaction.
constexpr int kBusyMilliseconds = 5000;
constexpr int kStampLength = 14;

// One table of entries keyed as the settings kept them; the moment an
// entry's text starts with is a column of its own, so "later than" and
// "not later than" read an index, not every entry of the section.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS entries(section TEXT NOT NULL, name TEXT NOT NULL, text TEXT NOT NULL,"
    " moment TEXT, PRIMARY KEY(section, name)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS entries_by_moment ON entries(section, moment);"
    "CREATE TABLE IF NOT EXISTS taken_over(source TEXT PRIMARY KEY) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS probe(n INTEGER);";

enum Statement {
  kBegin,
  kBeginRead,
  kCommit,
  kRollback,
  kSelectText,
  kSelectSection,
  kSelectLater,
  kSelectAny,
  kUpsert,
  kDelete,
  kDeleteIfText,
  kDeleteNotLater,
  kInsertIfMissing,
  kMarkTaken,
  kSelectTaken,
  kProbeIn,
  kProbeOut,
  kStatementCount
};

constexpr const char* kStatements[kStatementCount] = {
    "BEGIN IMMEDIATE",
    "BEGIN",
    "COMMIT",
    "ROLLBACK",
    "SELECT text FROM entries WHERE section=?1 AND name=?2",
    "SELECT name, text FROM entries WHERE section=?1",
    "SELECT name, text FROM entries WHERE section=?1 AND moment>?2",
    "SELECT 1 FROM entries WHERE section=?1 LIMIT 1",
    "INSERT OR REPLACE INTO entries(section, name, text, moment) VALUES(?1, ?2, ?3, ?4)",
    "DELETE FROM entries WHERE section=?1 AND name=?2",
    "DELETE FROM entries WHERE section=?1 AND name=?2 AND text=?3",
    "DELETE FROM entries WHERE section=?1 AND (moment IS NULL OR moment<=?2)",
    "INSERT OR IGNORE INTO entries(section, name, text, moment) VALUES(?1, ?2, ?3, ?4)",
    "INSERT OR IGNORE INTO taken_over(source) VALUES(?1)",
    "SELECT 1 FROM taken_over WHERE source=?1",
    "INSERT INTO probe(n) VALUES(1)",
    "DELETE FROM probe",
};

// The moment a text starts with ("YYYYMMDDHHMMSS"), as the text's first
// characters; empty when it starts with none.
std::u16string_view MomentOf(std::u16string_view text) {
  if (text.size() < kStampLength) return {};
  for (int i = 0; i < kStampLength; ++i)
    if (text[i] < u'0' || text[i] > u'9') return {};
  if (text.size() > kStampLength && text[kStampLength] != u' ') return {};
  return text.substr(0, kStampLength);
}

std::u16string_view View(const CString& text) { return {text.GetString(), static_cast<std::size_t>(text.GetLength())}; }

bool IsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The process's connection, for the settings folder it was opened in.
class Connection {
 public:
  ~Connection() { Close(); }

  // Open for the settings folder in use; a file that cannot be used is
  // moved aside and a fresh one started. Caller holds the lock.
  bool Ready() {
    const std::string path = CTextLedger::FilePath();
    // The file still the one opened: one removed or put in its place (its
    // folder made anew, a backup copied back) is opened again, or what
    // the connection holds of the one gone would be taken for it.
    if (m_db && path == m_path && StillTheFileOpened()) return true;
    // One that could not be made (the folder takes no files) is tried
    // again, as its folder may be mended.
    if (path == m_path && m_openFailed) {
      m_openFailed = !OpenFile();
      return !m_openFailed;
    }
    Close();
    m_path = path;
    m_openFailed = false;
    if (OpenFile()) return true;
    // Damaged, or no file at all: moved aside. One that cannot be opened
    // for another reason (its folder's permissions) stays as it is.
    if (m_lastDamaged) {
      MoveAside(m_lastError);
      if (OpenFile()) return true;
    }
    m_openFailed = true;
    return false;
  }

  sqlite3_stmt* Prepared(Statement which) {
    sqlite3_stmt* statement = m_statements[which];
    if (statement) {
      sqlite3_reset(statement);
      sqlite3_clear_bindings(statement);
    }
    return statement;
  }

  // After a statement failed: a damaged file goes aside and a fresh one is
  // opened, for the next change.
  void Failed(int rc) {
    if (!IsDamage(rc) || !m_db) return;
    m_lastError = sqlite3_errstr(rc);
    Close();
    MoveAside(m_lastError);
    OpenFile();
  }

  bool TakeDamage(CTextLedger::Damage* out) {
    if (!m_damageToTell) return false;
    m_damageToTell = false;
    if (out) *out = m_damage;
    return true;
  }

  void CloseFile() {
    Close();
    m_path.clear();
    m_openFailed = false;
  }

  sqlite3* Db() const { return m_db; }

  bool m_unwritable = false;

 private:
  bool StillTheFileOpened() const {
    struct stat st {};
    return ::stat(m_path.c_str(), &st) == 0 && st.st_dev == m_file.st_dev && st.st_ino == m_file.st_ino;
  }

  bool OpenFile() {
    const std::string folder = m_path.substr(0, m_path.rfind('/'));
    pv::sys::MakeDirectories(folder);
    struct stat st {};
    m_lastDamaged = false;
    if (::stat(m_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      m_lastError = "not a regular file";
      m_lastDamaged = true;
      return false;
    }
    int rc = sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    // Private, as the settings file is.
    if (rc == SQLITE_OK) ::chmod(m_path.c_str(), 0600);
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(m_db, kBusyMilliseconds);
      // A process killed loses nothing committed; only a power loss may
      // lose the last changes.
      rc = sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(m_db, kSchema, nullptr, nullptr, nullptr);
    // Pages a header alone does not tell: the schema and the index read.
    if (rc == SQLITE_OK)
      rc = sqlite3_exec(m_db, "SELECT count(*) FROM entries INDEXED BY entries_by_moment WHERE section=''", nullptr,
                        nullptr, nullptr);
    for (int i = 0; rc == SQLITE_OK && i < kStatementCount; ++i)
      rc = sqlite3_prepare_v3(m_db, kStatements[i], -1, SQLITE_PREPARE_PERSISTENT, &m_statements[i], nullptr);
    if (rc == SQLITE_OK && ::stat(m_path.c_str(), &m_file) == 0) return true;
    if (rc == SQLITE_OK) rc = SQLITE_CANTOPEN;
    m_lastError = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
    m_lastDamaged = IsDamage(rc);
    Close();
    return false;
  }

  void Close() {
    for (sqlite3_stmt*& statement : m_statements) {
      sqlite3_finalize(statement);
      statement = nullptr;
    }
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
  }

  // The file, with its write-ahead log (which must not be laid over a new
  // file), moved aside whole; told once.
  void MoveAside(const std::string& reason) {
    const std::string aside = pv::DamagedCopyName(m_path);
    const bool moved = ::rename(m_path.c_str(), aside.c_str()) == 0;
    if (moved) ::rename((m_path + "-wal").c_str(), (aside + "-wal").c_str());
    else ::unlink((m_path + "-wal").c_str());
    ::unlink((m_path + "-shm").c_str());
    pv::sys::ReportProblem("the text-message ledger " + m_path + " cannot be used (" + reason +
                           "); what the service holds is noted afresh" +
                           (moved ? ", and the file was moved aside unchanged as " + aside + "." : "."));
    m_damage = CTextLedger::Damage{m_path, moved ? aside : std::string(), reason};
    m_damageToTell = true;
  }

  std::string m_path;
  sqlite3* m_db = nullptr;
  struct stat m_file {};  // the file opened, as the file system knows it
  sqlite3_stmt* m_statements[kStatementCount] = {};
  std::string m_lastError;
  bool m_openFailed = false;
  bool m_lastDamaged = false;  // the last open failed on the file's contents
  CTextLedger::Damage m_damage;
  bool m_damageToTell = false;
};

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

Connection& Shared() {
  static Connection connection;
  return connection;
}

bool (*g_takeOverHook)(CTextLedger::TakeOverStep) = nullptr;
unsigned long g_commits = 0;  // under the lock
void (*g_beforeCommitHook)(const std::vector<CTextLedger::Step>&) = nullptr;

void Bind(sqlite3_stmt* statement, int at, std::u16string_view text) {
  sqlite3_bind_text16(statement, at, text.data(), static_cast<int>(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
}

void BindMoment(sqlite3_stmt* statement, int at, std::u16string_view text) {
  const std::u16string_view moment = MomentOf(text);
  if (moment.empty()) sqlite3_bind_null(statement, at);
  else Bind(statement, at, moment);
}

CString Column(sqlite3_stmt* statement, int at) {
  const auto* chars = static_cast<const char16_t*>(sqlite3_column_text16(statement, at));
  const int bytes = sqlite3_column_bytes16(statement, at);
  return chars ? CString(std::u16string_view(chars, static_cast<std::size_t>(bytes) / sizeof(char16_t))) : CString();
}

// Runs a statement that answers no rows.
int Run(sqlite3_stmt* statement) {
  const int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
}

std::vector<CTextLedger::Entry> Rows(sqlite3_stmt* statement) {
  std::vector<CTextLedger::Entry> rows;
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) rows.push_back({Column(statement, 0), Column(statement, 1)});
  sqlite3_reset(statement);
  if (rc != SQLITE_DONE) {
    Shared().Failed(rc);
    rows.clear();
  }
  return rows;
}

// A change of `steps`' kind, inside an open transaction.
int RunStep(Connection& c, const CTextLedger::Step& step) {
  switch (step.change) {
    case CTextLedger::Change::kSetIfLater: {
      sqlite3_stmt* read = c.Prepared(kSelectText);
      Bind(read, 1, View(step.section));
      Bind(read, 2, View(step.name));
      int rc = sqlite3_step(read);
      CString kept = rc == SQLITE_ROW ? Column(read, 0) : CString();
      sqlite3_reset(read);
      if (rc != SQLITE_ROW && rc != SQLITE_DONE) return rc;
      const std::u16string_view was = MomentOf(View(kept)), now = MomentOf(View(step.text));
      if (!was.empty() && !(was < now)) return SQLITE_OK;
      [[fallthrough]];
    }
    case CTextLedger::Change::kSet: {
      sqlite3_stmt* write = c.Prepared(kUpsert);
      Bind(write, 1, View(step.section));
      Bind(write, 2, View(step.name));
      Bind(write, 3, View(step.text));
      BindMoment(write, 4, View(step.text));
      return Run(write);
    }
    case CTextLedger::Change::kErase: {
      sqlite3_stmt* erase = c.Prepared(kDelete);
      Bind(erase, 1, View(step.section));
      Bind(erase, 2, View(step.name));
      return Run(erase);
    }
    case CTextLedger::Change::kEraseIfUnchanged: {
      sqlite3_stmt* erase = c.Prepared(kDeleteIfText);
      Bind(erase, 1, View(step.section));
      Bind(erase, 2, View(step.name));
      Bind(erase, 3, View(step.text));
      return Run(erase);
    }
  }
  return SQLITE_MISUSE;
}

// `change` inside one transaction, committed whole or rolled back. A
// change that found the file damaged is made again in the fresh one.
template <typename Change>
bool InTransaction(Change change) {
  std::lock_guard<std::mutex> hold(Lock());
  Connection& c = Shared();
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!c.Ready() || c.m_unwritable) return false;
    int rc = Run(c.Prepared(kBegin));
    if (rc == SQLITE_OK) rc = change(c);
    if (rc == SQLITE_OK) rc = Run(c.Prepared(kCommit));
    if (rc == SQLITE_OK) {
      ++g_commits;
      return true;
    }
    Run(c.Prepared(kRollback));
    c.Failed(rc);
    if (!IsDamage(rc)) return false;
  }
  return false;
}

}  // namespace

std::string CTextLedger::FilePath() {
  const std::string settings = pv::RegistryFilePath();
  return settings.substr(0, settings.rfind('/') + 1) + kFileName;
}

CString CTextLedger::Text(const CString& section, const CString& name) {
  std::lock_guard<std::mutex> hold(Lock());
  Connection& c = Shared();
  if (!c.Ready()) return CString();
  sqlite3_stmt* read = c.Prepared(kSelectText);
  Bind(read, 1, View(section));
  Bind(read, 2, View(name));
  const int rc = sqlite3_step(read);
  CString text = rc == SQLITE_ROW ? Column(read, 0) : CString();
  sqlite3_reset(read);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) c.Failed(rc);
  return text;
}

std::vector<CString> CTextLedger::Texts(const CString& section, const std::vector<CString>& names) {
  std::vector<CString> texts(names.size());
  std::lock_guard<std::mutex> hold(Lock());
  Connection& c = Shared();
  if (!c.Ready()) return texts;
  // One read of them all: a statement on its own takes and lets go of
  // the file's locks, which costs many times its lookup.
  const bool together = names.size() > 1 && Run(c.Prepared(kBeginRead)) == SQLITE_OK;
  const auto endRead = [&] {
    if (together && Run(c.Prepared(kCommit)) != SQLITE_OK) Run(c.Prepared(kRollback));
  };
  for (std::size_t i = 0; i < names.size(); ++i) {
    sqlite3_stmt* read = c.Prepared(kSelectText);
    Bind(read, 1, View(section));
    Bind(read, 2, View(names[i]));
    const int rc = sqlite3_step(read);
    if (rc == SQLITE_ROW) texts[i] = Column(read, 0);
    sqlite3_reset(read);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      endRead();
      c.Failed(rc);
      return std::vector<CString>(names.size());
    }
  }
  endRead();
  return texts;
}

std::vector<CTextLedger::Entry> CTextLedger::Entries(const CString& section) {
  std::lock_guard<std::mutex> hold(Lock());
  Connection& c = Shared();
  if (!c.Ready()) return {};
  sqlite3_stmt* read = c.Prepared(kSelectSection);
  Bind(read, 1, View(section));
  return Rows(read);
}

std::vector<CTextLedger::Entry> CTextLedger::EntriesLaterThan(const CString& section, const CString& after) {
  std::lock_guard<std::mutex> hold(Lock());
  Connection& c = Shared();
  if (!c.Ready()) return {};
  sqlite3_stmt* read = c.Prepared(kSelectLater);
  Bind(read, 1, View(section));
  Bind(read, 2, View(after));
  return Rows(read);
}

bool CTextLedger::Holds(const CString& section) {
  std::lock_guard<std::mutex> hold(Lock());
  Connection& c = Shared();
  if (!c.Ready()) return false;
  sqlite3_stmt* read = c.Prepared(kSelectAny);
  Bind(read, 1, View(section));
  const int rc = sqlite3_step(read);
  sqlite3_reset(read);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) c.Failed(rc);
  return rc == SQLITE_ROW;
}

bool CTextLedger::Apply(const std::vector<Step>& steps) {
  if (steps.empty()) return true;
  return InTransaction([&](Connection& c) {
    for (const Step& step : steps)
      if (const int rc = RunStep(c, step); rc != SQLITE_OK) return rc;
    if (g_beforeCommitHook) g_beforeCommitHook(steps);
    return SQLITE_OK;
  });
}

bool CTextLedger::Set(const CString& section, const CString& name, const CString& text) {
  return Apply({{section, name, text, Change::kSet}});
}

bool CTextLedger::Erase(const CString& section, const CString& name) {
  return Apply({{section, name, CString(), Change::kErase}});
}

bool CTextLedger::EraseNotLaterThan(const CString& section, const CString& after) {
  return InTransaction([&](Connection& c) {
    sqlite3_stmt* erase = c.Prepared(kDeleteNotLater);
    Bind(erase, 1, View(section));
    Bind(erase, 2, View(after));
    return Run(erase);
  });
}

bool CTextLedger::Move(const CString& from, const CString& to) {
  if (from == to) return true;
  return InTransaction([&](Connection& c) {
    sqlite3_stmt* read = c.Prepared(kSelectSection);
    Bind(read, 1, View(from));
    std::vector<Entry> moving;
    int rc;
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) moving.push_back({Column(read, 0), Column(read, 1)});
    sqlite3_reset(read);
    if (rc != SQLITE_DONE) return rc;
    for (const Entry& entry : moving) {
      rc = RunStep(c, {to, entry.name, entry.text, Change::kSetIfLater});
      if (rc == SQLITE_OK) rc = RunStep(c, {from, entry.name, CString(), Change::kErase});
      if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
  });
}

bool CTextLedger::Move(const CString& from, const CString& to, const std::vector<CString>& names) {
  if (from == to || names.empty()) return true;
  std::string matching = "(";
  for (std::size_t i = 0; i < names.size(); ++i) matching += (i ? " OR name GLOB ?" : "name GLOB ?") + std::to_string(i + 3);
  matching += ")";
  // Two statements over the section's entries, not three per entry: a
  // database's years of notes move at its first start with an identity.
  const std::string copy =
      "INSERT INTO entries(section, name, text, moment) SELECT ?2, name, text, moment FROM entries"
      " WHERE section=?1 AND moment IS NOT NULL AND " + matching +
      " ON CONFLICT(section, name) DO UPDATE SET text=excluded.text, moment=excluded.moment"
      " WHERE entries.moment IS NULL OR entries.moment<excluded.moment";
  const std::string drop = "DELETE FROM entries WHERE section=?1 AND " + matching;
  const auto prepared = [&](Connection& c, const std::string& sql, sqlite3_stmt** statement) {
    const int rc = sqlite3_prepare_v2(c.Db(), sql.c_str(), -1, statement, nullptr);
    if (rc != SQLITE_OK) return rc;
    Bind(*statement, 1, View(from));
    Bind(*statement, 2, View(to));
    for (std::size_t i = 0; i < names.size(); ++i) Bind(*statement, static_cast<int>(i) + 3, View(names[i]));
    return SQLITE_OK;
  };
  // Nothing to move, as at every use of the notes after the first: no
  // write at all.
  {
    std::lock_guard<std::mutex> hold(Lock());
    Connection& c = Shared();
    if (!c.Ready()) return false;
    sqlite3_stmt* any = nullptr;
    int rc = prepared(c, "SELECT 1 FROM entries WHERE section=?1 AND " + matching + " LIMIT 1", &any);
    if (rc == SQLITE_OK) rc = sqlite3_step(any);
    sqlite3_finalize(any);
    if (rc == SQLITE_DONE) return true;
  }
  return InTransaction([&](Connection& c) {
    for (const std::string* sql : {&copy, &drop}) {
      sqlite3_stmt* statement = nullptr;
      int rc = prepared(c, *sql, &statement);
      if (rc == SQLITE_OK) rc = Run(statement);
      sqlite3_finalize(statement);
      if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
  });
}

bool CTextLedger::TakeOver(const CString& source, const std::vector<Kept>& entries) {
  if (!TakeOverGoesOn(TakeOverStep::kCopy)) return false;
  return InTransaction([&](Connection& c) {
    for (const Kept& entry : entries) {
      sqlite3_stmt* insert = c.Prepared(kInsertIfMissing);
      Bind(insert, 1, View(entry.section));
      Bind(insert, 2, View(entry.name));
      Bind(insert, 3, View(entry.text));
      BindMoment(insert, 4, View(entry.text));
      if (const int rc = Run(insert); rc != SQLITE_OK) return rc;
    }
    sqlite3_stmt* mark = c.Prepared(kMarkTaken);
    Bind(mark, 1, View(source));
    if (const int rc = Run(mark); rc != SQLITE_OK) return rc;
    return TakeOverGoesOn(TakeOverStep::kCommit) ? SQLITE_OK : SQLITE_ABORT;
  });
}

bool CTextLedger::TookOver(const CString& source) {
  std::lock_guard<std::mutex> hold(Lock());
  Connection& c = Shared();
  if (!c.Ready()) return false;
  sqlite3_stmt* read = c.Prepared(kSelectTaken);
  Bind(read, 1, View(source));
  const int rc = sqlite3_step(read);
  sqlite3_reset(read);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) c.Failed(rc);
  return rc == SQLITE_ROW;
}

bool CTextLedger::CanRead() {
  std::lock_guard<std::mutex> hold(Lock());
  return Shared().Ready();
}

bool CTextLedger::CanKeep() {
  return InTransaction([](Connection& c) {
    int rc = Run(c.Prepared(kProbeIn));
    if (rc == SQLITE_OK) rc = Run(c.Prepared(kProbeOut));
    return rc;
  });
}

bool CTextLedger::TakeDamage(Damage* out) {
  std::lock_guard<std::mutex> hold(Lock());
  Connection& c = Shared();
  c.Ready();
  return c.TakeDamage(out);
}

bool CTextLedger::TakeOverGoesOn(TakeOverStep step) { return !g_takeOverHook || g_takeOverHook(step); }

void CTextLedger::CloseForTesting() {
  std::lock_guard<std::mutex> hold(Lock());
  Shared().CloseFile();
}

unsigned long CTextLedger::CommitsForTesting() {
  std::lock_guard<std::mutex> hold(Lock());
  return g_commits;
}

void CTextLedger::SimulateUnwritableForTesting(bool unwritable) {
  std::lock_guard<std::mutex> hold(Lock());
  Shared().m_unwritable = unwritable;
}

void CTextLedger::SetBeforeCommitHookForTesting(void (*hook)(const std::vector<Step>& steps)) {
  g_beforeCommitHook = hook;
}

void CTextLedger::SetTakeOverHookForTesting(bool (*hook)(TakeOverStep step)) { g_takeOverHook = hook; }
