// Text messages on years of reminders: the user-like database of 10^5
// tasks (full people, place and brief; German titles that repeat) with
// 10^4 or 10^5 reminders flagged for a text message, the rows the ticks of
// earlier sessions texted and no exit handed over (pending, most long past
// and switched off), their texts mixing German, Czech and Chinese and
// titles that differ only in case.
//
// BM_StartUpAfterAKillVsACleanStart: the `pravenor` program run with
// --exit-after-start-up on settings a session killed 1 or 30 minutes ago
// left (its ticks' note, FiredThrough and TicksReached), against the same
// program on the same settings without that note (a clean start); both
// with messages on and an account, nothing handed over at exit, the
// service on a port nobody listens on. Both processes on one processor,
// their order turning each round after one untimed round; their CPU time
// (user + system). Counter `x_clean`.
//
// BM_RetryTickVsSqliteShell: a retry tick of 1,000 texts the service did
// not take (TextOwedAfterKill told the rows, as the timer's retry calls
// it; the texts go to a messenger that keeps them, never sent, so no try
// of them counts as the program counts a request's), timed by the window
// thread's CPU time, against the sqlite3 shell reading those 1,000 rows by
// id (`x_sqlite3` the whole process, `x_statements` its statements alone
// by its timer) and raw SQLite in this process doing the same read with one
// prepared statement (`x_raw`); `/service_messenger:1` hands the texts to the
// program's own messenger (CServiceMessenger: its worker thread makes the
// requests over HTTP to the local fake service, which takes them, and notes
// each as the program does; the notes are forgotten again between rounds)
// instead of one that keeps them; `/service_messenger:2` the same on a port
// nobody listens on. `first_ms` is the first round, on a store
// that has read nothing yet; `read_ms` the same rows read with nothing owed
// in the window (the read alone, without the notes and the queue);
// `wall_ms` the tick's own time on the clock (it may wait for the settings
// the messenger's worker writes meanwhile).
//
// BM_EditTickSearch: the search for sends no reminder wants at the tick
// after one reminder was edited, with 10^4 notes of sends the service
// holds for the coming days (UnwantedSendsOf told the edited id), against
// the whole search the tick made before (`x_whole`); `whole_ms` is that.
//
// BM_FirstTickSearch: the whole search a session's first tick (and the
// tick after a change that names no reminder) makes, with a note through
// tomorrow for every flagged reminder (10^5 notes; most rows switched off,
// so most notes stand for unwanted sends), against raw SQLite reading every
// reminder row's columns in this process (`x_raw`); `first_ms` the
// session's first search, before the timed rounds, on a store that has
// read nothing yet; `notes_ms` the notes read alone.
//
// BM_OlderNotesAskedInTurn: 10^5 reminders asked about in turn (IsHeld, as
// the exit asks), each with a note an older version kept per reminder
// only, which the database takes over as it asks (set in its own key,
// erased from the older one), against the same number asked whose notes
// are the database's own already (`x_own`).
//
// BM_PathNotesTakenOver: the notes kept under the database's path (as
// before it had an identity: 2*10^4, and 1.13*10^5 as a user's years left
// them) taken over by its identity at their first use, written with the
// settings file, against the floor of that: the same notes read whole and
// the settings file written once (`x_floor`). The settings file is put back
// before each round.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/messages/messagesettings.h"
#include "app/messages/remindmessenger.h"
#include "app/messages/scheduledmessages.h"
#include "app/messages/servicemessenger.h"
#include "app/messages/submitpending.h"
#include "app/messages/textledger.h"
#include "app/messages/unansweredtexts.h"
#include "app/messages/unwantedsends.h"
#include "app/reminders/remindcalendar.h"
#include "app/reminders/reminderfingerprint.h"
#include "bench/app/bench_data.h"
#include "bench/app/userlike_database.h"
#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "bench/bench_process.h"
#include "platform/base/clock.h"
#include "toolkit/common/registrymanager.h"
#ifdef PRAVENOR_BENCH_FAKE_SERVICE
#include "tests/app/messages/fake_sms_service.h"
#endif

namespace {

using namespace appbench;

void ProgramProfileNames(CString& registryKey, CString& profileName) {
  registryKey = u"Pravenor";
  profileName = u"Pravenor";
}

std::string SettingsFile(const std::string& home) { return home + "/Pravenor/registry.txt"; }

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// The settings of `home` used from this process from now on.
void UseSettingsOf(const std::string& home) {
  pv::FlushRegistry();
  pv::ResetRegistryForTests();
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  TKSetAppProfileNamesProvider(&ProgramProfileNames);
}

// A fresh folder named `name` (see FreshFolder) with a Pravenor folder in
// it, whose settings this process uses from now on.
std::string FreshSettingsFolder(const char* name) {
  const std::string folder = FreshFolder(name);
  std::system(("mkdir -p '" + folder + "/Pravenor'").c_str());
  UseSettingsOf(folder);
  return folder;
}

// The identity the notes benchmarks give their database.
constexpr std::uint32_t kNotesIdentity = 0x5eed1234;

// Messages on with an account; nothing handed over at exit; the service
// on a port nobody listens on (a text that goes fails at once).
CMessageSettings MessagesOn() {
  CMessageSettings s;
  s.m_useMessage = 1;
  s.m_userName = u"abc123";
  s.m_userPwd = u"secret";
  s.m_phoneNo = u"13800138000";
  s.m_quitSend = 0;
  return s;
}

void WriteMessageSettings(const std::string& home) {
  UseSettingsOf(home);
  MessagesOn().Save();
  CTKRegistryManager(HKEY_CURRENT_USER).WriteProfileInt(u"SmsService", u"m_port", 9);
  pv::FlushRegistry();
  pv::ResetRegistryForTests();
}

// The ledger of the notes gone, as before this version kept one: the next
// use of the notes takes the settings file's into a new one.
void ForgetLedger() {
  CTextLedger::CloseForTesting();
  const std::string file = CTextLedger::FilePath();
  for (const std::string& part : {file, file + "-wal", file + "-shm"}) std::remove(part.c_str());
}

CString Stamp(const COleDateTime& t) {
  CString s;
  s.Format(u"%04d%02d%02d%02d%02d%02d", t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(),
           t.GetSecond());
  return s;
}

// `clean` with the note a session killed `minutes` ago leaves under the
// database's key; "" when the key is not there.
std::string KilledSettings(const std::string& clean, int minutes) {
  const std::string key = "\\ScheduledMessages\\id-";
  std::size_t at = 0;
  while ((at = clean.find("\n[HKEY_CURRENT_USER\\", at)) != std::string::npos) {
    const std::size_t end = clean.find('\n', at + 1);
    if (end == std::string::npos) return "";
    if (clean.substr(at, end - at).find(key) != std::string::npos) {
      const std::string stamp =
          pv::Utf16ToUtf8(Stamp(COleDateTime::GetCurrentTime() - COleDateTimeSpan(0, 0, minutes, 0)).GetString());
      return clean.substr(0, end + 1) + "\"FiredThrough\"=sz:\"" + stamp + "\"\n\"TicksReached\"=sz:\"" + stamp +
             "\"\n" + clean.substr(end + 1);
    }
    at = end;
  }
  return "";
}

UserLikeOptions YearsOfReminders(int flagged) {
  UserLikeOptions options;
  options.texts = UserTexts::Full;
  options.titles = TitleLanguage::German;
  options.shape = TitleShape::About1200;
  options.flaggedReminders = flagged;
  return options;
}

void BM_StartUpAfterAKillVsACleanStart(benchmark::State& state) {
  const int flagged = static_cast<int>(state.range(0)), minutes = static_cast<int>(state.range(1));
  const std::string folder = MakeUserLikeDatabase(100000, YearsOfReminders(flagged));
  const std::string cleanHome = folder + "/clean-settings", killedHome = folder + "/killed-settings";
  std::system(("mkdir -p '" + cleanHome + "/Pravenor' '" + killedHome + "/Pravenor'").c_str());
  WriteMessageSettings(cleanHome);
  const std::vector<std::string> env = {"PRAVENOR_HOME=" + folder, "PRAVENOR_HEADLESS=1", "SDL_VIDEODRIVER=dummy",
                                        "SDL_AUDIODRIVER=dummy"};
  auto start = [&](const std::string& home, int cpu) {
    std::vector<std::string> e = env;
    e.push_back("XDG_CONFIG_HOME=" + home);
    return RunProcess({PRAVENOR_BINARY, "--exit-after-start-up"}, "", cpu, e);
  };
  // One start makes the database's identity and records it, as a user's
  // settings have them; its exit leaves no note of its ticks.
  if (!start(cleanHome, RoundCpu()).ok) {
    state.SkipWithError("the program did not start");
    return;
  }
  const std::string clean = ReadText(SettingsFile(cleanHome));
  if (KilledSettings(clean, minutes).empty()) {
    state.SkipWithError("no key of the database's notes");
    return;
  }
  auto between = [&] {
    WriteText(SettingsFile(cleanHome), clean);
    WriteText(SettingsFile(killedHome), KilledSettings(clean, minutes));
  };
  std::vector<double> ratios, ours, theirs;
  // One untimed round warms the file's pages for both alike; CI's single
  // run goes without it.
  if (!BenchOnce()) {
    between();
    start(killedHome, RoundCpu());
    start(cleanHome, RoundCpu());
  }
  int round = 0;
  for (auto _ : state) {
    const int cpu = RoundCpu();
    Run killed, fresh;
    between();
    if (round++ % 2 == 0) {
      killed = start(killedHome, cpu);
      fresh = start(cleanHome, cpu);
    } else {
      fresh = start(cleanHome, cpu);
      killed = start(killedHome, cpu);
    }
    if (!killed.ok || !fresh.ok) {
      state.SkipWithError("a start failed");
      break;
    }
    state.SetIterationTime(killed.cpuSeconds);
    ours.push_back(killed.cpuSeconds);
    theirs.push_back(fresh.cpuSeconds);
    ratios.push_back(killed.cpuSeconds / fresh.cpuSeconds);
  }
  state.counters["x_clean"] = Median(ratios);
  state.counters["killed_ms"] = Median(ours) * 1e3;
  state.counters["clean_ms"] = Median(theirs) * 1e3;
  RemoveFolder(folder);
}
BENCHMARK(BM_StartUpAfterAKillVsACleanStart)
    ->ArgNames({"flagged", "killed_minutes"})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({100000, 30})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(5));

// Keeps the texts it is handed; nothing reaches a service.
class KeepingMessenger : public CReminderMessenger {
 public:
  // A text kept is never connected: no try of it may have arrived (the
  // default notes one, and two rounds of those give the texts up as sent).
  void SendTextMessageNotingTry(const CString& userName, const CString& password, const CString& phone,
                                const CString& text, Accepted accepted, Unanswered unanswered, Going) override {
    SendTextMessage(userName, password, phone, text, std::move(accepted), std::move(unanswered));
  }
  void SendTextMessage(const CString&, const CString&, const CString&, const CString& text, Accepted,
                       Unanswered) override {
    texts.push_back(text);
  }
  void CancelTextMessage(const CString&, const CString&, int, ReplyHandler) override {}
  void FinishQueued(std::uint64_t) override {}
  std::vector<CString> texts;
};

// The database of 10^5 flagged reminders and its settings, for the pairs
// that run in this process.
struct Years {
  std::string folder, database;
  COleDateTime now;
  std::map<int, int> owed;  // 1,000 rows whose texts the service did not take, within the last hour
  int edited = 0;           // a reminder edited after its hand-over
};

// Notes, for each reminder row `where` picks (in rid order), a send the
// service holds for the reminder as it stands: at its first occurrence, or
// at `heldAt`. Answers the first one's rid (0: none).
int NoteHeldSends(sqlite3* db, const CScheduledMessages& notes, const char* where,
                  const std::optional<COleDateTime>& heldAt) {
  int first = 0;
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db,
                     ("select rid,content,RemindDate,RemindTime,NumberOfTimes,separation from remind where " +
                      std::string(where) + " order by rid")
                         .c_str(),
                     -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW) {
    const int rid = sqlite3_column_int(s, 0);
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(s, 1));
    const CString content(std::u16string(text, static_cast<std::size_t>(sqlite3_column_bytes16(s, 1)) / 2));
    const COleDateTime start =
        RemindFirstOccurrence(COleDateTime(sqlite3_column_double(s, 2)), COleDateTime(sqlite3_column_double(s, 3)));
    notes.NoteHeld(ReminderFingerprint::Of(rid, content, start, sqlite3_column_int(s, 4), sqlite3_column_int(s, 5)),
                   heldAt.value_or(start));
    if (!first) first = rid;
  }
  sqlite3_finalize(s);
  return first;
}

// Every hundredth flagged reminder fell due within the last hour and its
// text was refused; every tenth is tomorrow's and was handed over (10^4
// notes); one of those was edited since.
Years MakeYears(bool noteEveryRow = false) {
  Years y;
  y.folder = MakeUserLikeDatabase(100000, YearsOfReminders(100000));
  y.database = y.folder + "/qty.tgd";
  y.now = COleDateTime::GetCurrentTime();
  UseSettingsOf(y.folder);
  sqlite3* db = RawOpen(y.database);
  const int flagged = BenchSize(100000);
  const COleDateTime tomorrow = y.now + COleDateTimeSpan(1, 0, 0, 0);
  const auto dayOf = [](const COleDateTime& t) { return static_cast<double>(static_cast<long long>(DATE(t))); };
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "update remind set RemindDate=?,RemindTime=?,NumberOfTimes=0,separation=-1 where rid=?", -1,
                       &s, nullptr);
    for (int rid = 1, i = 0; rid <= flagged; rid += 100, ++i) {
      const int ago = 3599 - 3 * i;
      const COleDateTime when = y.now - COleDateTimeSpan(0, 0, ago / 60, ago % 60);
      sqlite3_bind_double(s, 1, dayOf(when));
      sqlite3_bind_double(s, 2, (when.GetHour() * 3600 + when.GetMinute() * 60 + when.GetSecond()) / 86400.0);
      sqlite3_bind_int(s, 3, rid);
      sqlite3_step(s);
      sqlite3_reset(s);
      y.owed[rid] = 0;
    }
    sqlite3_finalize(s);
  }
  sqlite3_exec(db,
               ("update remind set RemindDate=" + std::to_string(dayOf(tomorrow)) +
                ",effect=-1,NumberOfTimes=0,separation=-1 where rid%10=5")
                   .c_str(),
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  // Notes of the sends the service holds for tomorrow, each for its
  // reminder as it stands.
  const CScheduledMessages notes{CString(pv::Utf8ToUtf16(y.database))};
  y.edited = NoteHeldSends(db, notes, "rid%10=5", std::nullopt);
  // Years of notes: every flagged row texted or handed over through
  // tomorrow, as it stands.
  if (noteEveryRow) NoteHeldSends(db, notes, "rid%10<>5", tomorrow);
  // The edited one moved by an hour: its note is another reminder's now.
  sqlite3_exec(db, ("update remind set RemindTime=RemindTime+1.0/24 where rid=" + std::to_string(y.edited)).c_str(),
               nullptr, nullptr, nullptr);
  sqlite3_close_v2(db);
  pv::FlushRegistry();
  return y;
}

std::string OwedRowsQuery(const std::map<int, int>& owed) {
  std::string sql =
      "select content,RemindDate,RemindTime,NumberOfTimes,separation,rid,message,submitted from remind "
      "where message<>0 and submitted=0 and rid in (";
  for (const auto& [rid, arrivals] : owed) sql += std::to_string(rid) + ",";
  sql.back() = ')';
  return sql;
}

void BM_RetryTickVsSqliteShell(benchmark::State& state) {
  Years y = MakeYears();
  const CMessageSettings settings = MessagesOn();
  // With the program's own messenger: the requests made by its worker
  // thread, to the fake service (1) or on a port nobody listens on (2),
  // drained after each timed tick.
  const bool service = state.range(0) != 0;
  int port = 9;
#ifdef PRAVENOR_BENCH_FAKE_SERVICE
  setenv("PRAVENOR_TEST_SOURCE_DIR", PRAVENOR_SOURCE_DIR, 0);
  std::unique_ptr<smstest::FakeSmsService> fake;
  if (state.range(0) == 1) {
    fake = std::make_unique<smstest::FakeSmsService>();
    if (!fake->Running()) {
      state.SkipWithError("the fake service did not start");
      RemoveFolder(y.folder);
      return;
    }
    port = fake->port();
  }
#else
  if (state.range(0) == 1) {
    state.SkipWithError("built without the fake service (PRAVENOR_TESTS off)");
    RemoveFolder(y.folder);
    return;
  }
#endif
  {
    CTKRegistryManager registry(HKEY_CURRENT_USER);
    registry.WriteProfileString(u"SmsService", u"m_host", u"127.0.0.1");
    registry.WriteProfileInt(u"SmsService", u"m_port", port);
  }
  CServiceMessenger serviceMessenger([] { return true; }, [] { return static_cast<HWND>(nullptr); });
  CDataStore store;
  store.OpenDatabase();
  (void)CScheduledMessages(store);  // the notes taken over by the database, as the start does
  const COleDateTime from = y.now - COleDateTimeSpan(0, 1, 0, 0), through = y.now;
  const std::string sql = OwedRowsQuery(y.owed);
  const std::string shellInput = y.folder + "/owed.sql", shellTimes = y.folder + "/owed-times.txt";
  WriteText(shellInput, TimedShellInput(sql + ";\n"));
  sqlite3* raw = RawOpen(y.database);
  sqlite3_stmt* rawRead = nullptr;
  sqlite3_prepare_v2(raw, sql.c_str(), -1, &rawRead, nullptr);
  std::vector<double> shellRatios, statementRatios, rawRatios, ours, readOnly, wall;
  const CScheduledMessages owedNotes(store);
  double first = -1;
  std::size_t texted = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    const int cpu = RoundCpu();
    double o = 0, r = 0;
    Run shell;
    auto timeOurs = [&] {
      KeepingMessenger keeping;
      CReminderMessenger& messenger = service ? static_cast<CReminderMessenger&>(serviceMessenger) : keeping;
      CUnansweredTexts unanswered;
      messenger.BeginBatch();
      const auto w0 = BenchClock::now();
      const double t0 = ThreadSeconds();
      TextOwedAfterKill(store, messenger, settings, from - COleDateTimeSpan(0, 0, 0, 1),
                        through + COleDateTimeSpan(0, 0, 0, 1), &unanswered, 0, &y.owed);
      o = ThreadSeconds() - t0;
      wall.push_back(Seconds(w0, BenchClock::now()));
      if (service) {
        texted = static_cast<std::size_t>(serviceMessenger.Outstanding());
        serviceMessenger.FinishQueued(pv::Clock::TickCount64() + 600000);
        serviceMessenger.DeliverReplies();
        // The texts the service took are noted: owed again next round.
        for (const auto& [rid, arrivals] : y.owed) owedNotes.Forget(rid);
        pv::FlushRegistry();
      } else {
        texted = keeping.texts.size();
      }
    };
    auto timeRaw = [&] {
      const double t0 = ThreadSeconds();
      std::vector<std::u16string> rows;
      while (sqlite3_step(rawRead) == SQLITE_ROW) {
        const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(rawRead, 0));
        rows.emplace_back(text, static_cast<std::size_t>(sqlite3_column_bytes16(rawRead, 0)) / 2);
        for (int c = 1; c < 8; ++c) benchmark::DoNotOptimize(sqlite3_column_double(rawRead, c));
      }
      sqlite3_reset(rawRead);
      r = ThreadSeconds() - t0;
    };
    // The same rows read with nothing owed in the window: the read alone.
    {
      KeepingMessenger messenger;
      const double t0 = ThreadSeconds();
      TextOwedAfterKill(store, messenger, settings, through, through, nullptr, 0, &y.owed);
      readOnly.push_back(ThreadSeconds() - t0);
    }
    if (oursFirst) {
      timeOurs();
      timeRaw();
      shell = RunProcess(ShellCommand(SQLITE3_SHELL, y.database), shellInput, cpu, {}, shellTimes);
    } else {
      shell = RunProcess(ShellCommand(SQLITE3_SHELL, y.database), shellInput, cpu, {}, shellTimes);
      timeRaw();
      timeOurs();
    }
    oursFirst = !oursFirst;
    if (first < 0) first = o;
    state.SetIterationTime(o);
    ours.push_back(o);
    if (shell.ok && shell.cpuSeconds > 0) shellRatios.push_back(o / shell.cpuSeconds);
    if (const double alone = StatementSeconds(shellTimes); alone > 0) statementRatios.push_back(o / alone);
    if (r > 0) rawRatios.push_back(o / r);
  }
  // The service's messenger counts what it was handed and had not answered
  // when the tick ended (all of it, or fewer when refusals came that fast).
  if (texted == 0 || texted > static_cast<std::size_t>(BenchSize(100000) / 100) ||
      (!service && texted != static_cast<std::size_t>(BenchSize(100000) / 100)))
    state.SkipWithError("not every owed text went");
  state.counters["x_sqlite3"] = Median(shellRatios);
  state.counters["x_statements"] = Median(statementRatios);
  state.counters["x_raw"] = Median(rawRatios);
  state.counters["first_ms"] = first * 1e3;
  state.counters["ours_ms"] = Median(ours) * 1e3;
  state.counters["read_ms"] = Median(readOnly) * 1e3;
  state.counters["wall_ms"] = Median(wall) * 1e3;
  sqlite3_finalize(rawRead);
  sqlite3_close_v2(raw);
  store.CloseDatabase();
  RemoveFolder(y.folder);
}
BENCHMARK(BM_RetryTickVsSqliteShell)
    ->ArgName("service_messenger")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(7));

void BM_EditTickSearch(benchmark::State& state) {
  Years y = MakeYears();
  CDataStore store;
  store.OpenDatabase();
  const CScheduledMessages notes(store);
  const COleDateTime after = y.now + COleDateTimeSpan(0, 0, 1, 0);
  const std::set<int> edited{y.edited};
  std::size_t found = 0, foundWhole = 0;
  std::vector<double> whole;
  RunPairs(
      state, "x_whole", [&] { found = UnwantedSendsOf(store, notes, after, &edited).size(); },
      [&] {
        const double t0 = ThreadSeconds();
        foundWhole = UnwantedSendsOf(store, notes, after).size();
        whole.push_back(ThreadSeconds() - t0);
      });
  if (found != 1 || foundWhole != 1) state.SkipWithError("the edited reminder's send was not found");
  state.counters["whole_ms"] = Median(whole) * 1e3;
  store.CloseDatabase();
  RemoveFolder(y.folder);
}
BENCHMARK(BM_EditTickSearch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(7));

void BM_FirstTickSearch(benchmark::State& state) {
  Years y = MakeYears(true);
  CDataStore store;
  store.OpenDatabase();
  const CScheduledMessages notes(store);
  const COleDateTime after = y.now + COleDateTimeSpan(0, 0, 1, 0);
  sqlite3* raw = RawOpen(y.database);
  sqlite3_stmt* rawRead = nullptr;
  sqlite3_prepare_v2(raw,
                     "select rid,content,RemindDate,RemindTime,NumberOfTimes,separation,message,effect from remind",
                     -1, &rawRead, nullptr);
  std::size_t found = 0, rows = 0;
  // The session's first search, on a store and notes that have read
  // nothing yet, as the first tick makes it.
  {
    const double t0 = ThreadSeconds();
    benchmark::DoNotOptimize(UnwantedSendsOf(store, notes, after).size());
    state.counters["first_ms"] = (ThreadSeconds() - t0) * 1e3;
  }
  RunPairs(
      state, "x_raw", [&] { found = UnwantedSendsOf(store, notes, after).size(); },
      [&] {
        rows = 0;
        while (sqlite3_step(rawRead) == SQLITE_ROW) {
          const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(rawRead, 1));
          benchmark::DoNotOptimize(
              std::u16string(text, static_cast<std::size_t>(sqlite3_column_bytes16(rawRead, 1)) / 2));
          for (int c = 2; c < 8; ++c) benchmark::DoNotOptimize(sqlite3_column_double(rawRead, c));
          ++rows;
        }
        sqlite3_reset(rawRead);
      });
  // The notes read alone, a part of the search.
  std::vector<double> notesRead;
  for (int i = 0; i < 3; ++i) {
    const double t0 = ThreadSeconds();
    benchmark::DoNotOptimize(notes.HeldAfter(after).size());
    notesRead.push_back(ThreadSeconds() - t0);
  }
  state.counters["notes_ms"] = Median(notesRead) * 1e3;
  state.counters["unwanted"] = static_cast<double>(found);
  state.counters["rows"] = static_cast<double>(rows);
  sqlite3_finalize(rawRead);
  sqlite3_close_v2(raw);
  store.CloseDatabase();
  RemoveFolder(y.folder);
}
BENCHMARK(BM_FirstTickSearch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

void BM_PathNotesTakenOver(benchmark::State& state) {
  const int count = BenchSize(static_cast<int>(state.range(0)));
  const std::string folder = FreshSettingsFolder("pv-bench-path-notes");
  const CString database = CString(pv::Utf8ToUtf16(folder + "/qty.tgd"));
  // The floor reads a copy of the notes kept for another file: the take-over
  // empties the first.
  const CString floorDatabase = CString(pv::Utf8ToUtf16(folder + "/other.tgd"));
  for (const CString& section :
       {CScheduledMessages::SectionFor(database), CScheduledMessages::SectionFor(floorDatabase)}) {
    CTKRegistryManager registry(HKEY_CURRENT_USER);
    HKEY key = registry.OpenSectionKey(section.GetString(), KEY_READ | KEY_SET_VALUE);
    const COleDateTime start(2026, 3, 10, 8, 0, 0);
    for (int rid = 1; rid <= count; ++rid) {
      const COleDateTime when = start + COleDateTimeSpan(rid % 400, rid % 24, rid % 60, 0);
      const CString text = Stamp(when) + u" " + ReminderFingerprint::Of(rid, u"Termin", start, 0, -1).digest;
      CString name;
      name.Format(u"rid%d", rid);
      RegSetValueExW(key, name.GetString(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()),
                     static_cast<DWORD>((text.GetLength() + 1) * sizeof(char16_t)));
    }
    RegCloseKey(key);
  }
  pv::FlushRegistry();
  const std::string file = SettingsFile(folder), before = ReadText(file);
  std::size_t taken = 0, read = 0;
  RunPairs(
      state, "x_floor",
      [&] {
        const CScheduledMessages notes(database, kNotesIdentity);
        taken = notes.HeldAfter(COleDateTime(2000, 1, 1, 0, 0, 0)).size();
      },
      [&] {
        const CScheduledMessages notes(floorDatabase);
        read = notes.HeldAfter(COleDateTime(2000, 1, 1, 0, 0, 0)).size();
        CTKRegistryManager(HKEY_CURRENT_USER)
            .WriteProfileString(u"Bench", u"round", Stamp(COleDateTime::GetCurrentTime()).GetString());
        pv::FlushRegistry();
      },
      [&] {
        pv::ResetRegistryForTests();
        WriteText(file, before);
        ForgetLedger();  // the notes taken over again, from the settings file
        ReleaseFreeHeap();
      });
  if (taken != static_cast<std::size_t>(count) || read != static_cast<std::size_t>(count))
    state.SkipWithError(("not every note was found: " + std::to_string(taken) + " " + std::to_string(read)).c_str());
  pv::ResetRegistryForTests();
  RemoveFolder(folder);
}
BENCHMARK(BM_PathNotesTakenOver)
    ->ArgName("notes")
    ->Arg(20000)
    ->Arg(113000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(5));

void BM_OlderNotesAskedInTurn(benchmark::State& state) {
  const int count = BenchSize(static_cast<int>(state.range(0)));
  const std::string folder = FreshSettingsFolder("pv-bench-older-notes");
  const CString database = CString(pv::Utf8ToUtf16(folder + "/qty.tgd"));
  const COleDateTime start(2026, 3, 10, 8, 0, 0), held(2026, 3, 11, 8, 0, 0);
  const auto which = [&](int rid) { return ReminderFingerprint::Of(rid, u"Termin", start, 0, -1); };
  {
    // Ids 1..count kept by an older version (the moment alone); count+1..2*count
    // the database's own.
    CTKRegistryManager registry(HKEY_CURRENT_USER);
    HKEY older = registry.OpenSectionKey(u"ScheduledMessages", KEY_READ | KEY_SET_VALUE);
    HKEY own =
        registry.OpenSectionKey(CScheduledMessages::SectionFor(kNotesIdentity).GetString(), KEY_READ | KEY_SET_VALUE);
    for (int rid = 1; rid <= 2 * count; ++rid) {
      const CString text = rid <= count ? Stamp(held) : Stamp(held) + u" " + which(rid).digest;
      CString name;
      name.Format(u"rid%d", rid);
      RegSetValueExW(rid <= count ? older : own, name.GetString(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(text.GetString()),
                     static_cast<DWORD>((text.GetLength() + 1) * sizeof(char16_t)));
    }
    RegCloseKey(older);
    RegCloseKey(own);
  }
  pv::FlushRegistry();
  const std::string file = SettingsFile(folder), before = ReadText(file);
  int heldOlder = 0, heldOwn = 0;
  RunPairs(
      state, "x_own",
      [&] {
        const CScheduledMessages notes(database, kNotesIdentity);
        heldOlder = 0;
        for (int rid = 1; rid <= count; ++rid) heldOlder += notes.IsHeld(which(rid), held);
      },
      [&] {
        const CScheduledMessages notes(database, kNotesIdentity);
        heldOwn = 0;
        for (int rid = count + 1; rid <= 2 * count; ++rid) heldOwn += notes.IsHeld(which(rid), held);
      },
      [&] {
        pv::ResetRegistryForTests();
        WriteText(file, before);
        ForgetLedger();  // the notes taken over again, from the settings file
        ReleaseFreeHeap();
      });
  if (heldOlder != count || heldOwn != count) state.SkipWithError("not every note was found");
  pv::ResetRegistryForTests();
  RemoveFolder(folder);
}
BENCHMARK(BM_OlderNotesAskedInTurn)
    ->ArgName("notes")
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(5));

}  // namespace
