// The texts' paths as the running program takes them, on the user-like
// database of 10^5 tasks whose 10^5 flagged reminders are daily series
// handed over to the service (each with a note of the sends it holds, or
// a thousand of them), and 50 one-time reminders for tomorrow pending.
//
// BM_ExitPathWithNotes: the program's exit (CReminderTimer::SubmitAtExit,
// as the frame calls it at its close, with the exit's bound of 10 s: the
// stale hand-overs looked for, then the hand-overs) over HTTP to the tests'
// fake service, which answers "0" to each request, with 1.13*10^5 notes
// (the series' 10^5 and 1.3*10^4 of gone ids) against the same exit with
// 10^3 notes (`x_1e3`); timed on the clock from the call to its end (at
// most 100 requests: the hand-overs, then withdrawals of gone ids' sends);
// `ms_1e3` the other side's time; `handover_ms` (`handover_ms_1e3`) from
// the call to the last hand-over answered. `handed` (`handed_1e3`) the fewest pending rows handed over
// within the bound in a round, of 50; `whole` (`whole_1e3`) the rounds
// that handed all 50 over within it; `first_ms` (`first_ms_1e3`) the time
// before the first request; `note_ms` (`note_ms_1e3`) the slowest of 50
// notes written to the ledger as a request's answer writes one.
//
// BM_TicksWithHandedOverSeries: whole ticks of the minute timer (Tick) on
// the same data with 1.13*10^5 notes (those of gone ids of sends made a
// day ago), a session a round: its first tick (the whole search for
// unwanted sends and the stale hand-overs), a tick with no change, a tick
// after a task was deleted as its form deletes it (its reminders named)
// and one after a change that named no reminder, by the window thread's
// CPU time: `first_ms`, `quiet_ms`, `deleted_ms`, `unnamed_ms`
// (`first_wall_ms`, `deleted_wall_ms` on the clock); `x_quiet` the tick
// after the delete against the quiet tick of the same session.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/data/datastore.h"
#include "app/mainframe/mainframe.h"
#include "app/mainframe/remindtimer.h"
#include "app/messages/httpurl.h"
#include "app/messages/messagesettings.h"
#include "app/messages/scheduledmessages.h"
#include "app/messages/servicemessenger.h"
#include "app/messages/submitpending.h"
#include "app/reminders/remindcalendar.h"
#include "app/reminders/reminderfingerprint.h"
#include "bench/app/bench_data.h"
#include "bench/app/userlike_database.h"
#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "platform/base/clock.h"
#include "toolkit/common/registrymanager.h"
#include "app/views/planstore.h"
#include "tests/app/mainframe/list_owner_fixture.h"
#include "tests/app/messages/fake_sms_service.h"

namespace {

using namespace appbench;

void ProgramProfileNames(CString& registryKey, CString& profileName) {
  registryKey = u"Pravenor";
  profileName = u"Pravenor";
}

// The pending rows: 50, as the exit's bound was set for (5 in CI's one
// round, whose requests would take most of its time).
int PendingRows() { return BenchOnce() ? 5 : 50; }

CMessageSettings HandingOverAtExit() {
  CMessageSettings s;
  s.m_useMessage = 1;
  s.m_quitSend = 1;
  s.m_userName = u"abc123";
  s.m_userPwd = u"secret";
  s.m_phoneNo = u"13800138000";
  return s;
}

double DayOf(const COleDateTime& t) { return static_cast<double>(static_cast<long long>(DATE(t))); }

// One side's database: its folder, the program's store on it and the
// pending rows' ids.
struct Side {
  std::string folder;
  std::unique_ptr<CDataStore> store;
  std::vector<int> pending;
};

// Every flagged reminder a daily series begun a year ago and handed over,
// at 12 hours from `now` (none falls due while the benchmark runs); the
// first `seriesNotes` of them (in rid order) with a note of the sends the
// service holds through tomorrow, and `goneNotes` notes of ids no row has,
// the sends still to come tomorrow or (`goneSent`) made a day ago; 50
// one-time reminders tomorrow, pending.
Side MakeSide(int seriesNotes, int goneNotes, const COleDateTime& now, bool goneSent = false) {
  Side side;
  UserLikeOptions options;
  options.texts = UserTexts::Full;
  options.titles = TitleLanguage::German;
  options.shape = TitleShape::About1200;
  options.flaggedReminders = 100000;
  side.folder = MakeUserLikeDatabase(100000, options);
  const std::string database = side.folder + "/qty.tgd";
  const COleDateTime tomorrow = now + COleDateTimeSpan(1, 0, 0, 0);
  sqlite3* db = RawOpen(database);
  const COleDateTime at = now + COleDateTimeSpan(0, 12, 0, 0);
  sqlite3_exec(db,
               ("update remind set NumberOfTimes=3,separation=8,submitted=1,effect=1,RemindDate=" +
                std::to_string(DayOf(now - COleDateTimeSpan(365, 0, 0, 0))) +
                ",RemindTime=" + std::to_string((at.GetHour() * 60 + at.GetMinute()) / 1440.0) + " where message<>0")
                   .c_str(),
               nullptr, nullptr, nullptr);
  sqlite3_close_v2(db);
  side.store = std::make_unique<CDataStore>();
  side.store->OpenDatabase();
  for (int i = 0, n = PendingRows(); i < n; ++i) {
    COleDateTime time;
    time.SetTime(9, i, 0);
    side.pending.push_back(side.store->InsertAndGetMaxId(
        u"insert into remind (content,RemindDate,RemindTime,NumberOfTimes,separation,taid,executenumber,message,"
        u"sendnumber,effect,submitted) values ('Abgabe',?,?,0,-1,1,-1,1,0,1,0)",
        u"select max(rid) from remind", {_variant_t(DayOf(tomorrow), VT_DATE), _variant_t(static_cast<DATE>(time), VT_DATE)}));
  }
  const CScheduledMessages notes(*side.store);
  db = RawOpen(database);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db,
                     "select rid,content,RemindDate,RemindTime,NumberOfTimes,separation from remind "
                     "where message<>0 and submitted<>0 order by rid limit ?",
                     -1, &s, nullptr);
  sqlite3_bind_int(s, 1, BenchSize(seriesNotes));
  while (sqlite3_step(s) == SQLITE_ROW) {
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(s, 1));
    const CString content(std::u16string(text, static_cast<std::size_t>(sqlite3_column_bytes16(s, 1)) / 2));
    const COleDateTime start =
        RemindFirstOccurrence(COleDateTime(sqlite3_column_double(s, 2)), COleDateTime(sqlite3_column_double(s, 3)));
    notes.NoteHeld(ReminderFingerprint::Of(sqlite3_column_int(s, 0), content, start, sqlite3_column_int(s, 4),
                                           sqlite3_column_int(s, 5)),
                   tomorrow);
  }
  sqlite3_finalize(s);
  sqlite3_close_v2(db);
  const COleDateTime when = goneSent ? now - COleDateTimeSpan(1, 0, 0, 0) : tomorrow + COleDateTimeSpan(0, 2, 0, 0);
  for (int i = 0, n = BenchSize(goneNotes); i < n; ++i)
    notes.NoteHeld(ReminderFingerprint::Of(1000000 + i, u"gone", when, kRemindOnce, 0), when);
  pv::FlushRegistry();
  return side;
}

// The pending rows as they were before the exit: pending, no notes.
void PendingAgain(Side& side) {
  const CScheduledMessages notes(*side.store);
  for (const int rid : side.pending) {
    side.store->ExecuteUpdate(u"update remind set submitted=0 where rid=?", {_variant_t(static_cast<long>(rid))});
    notes.Forget(rid);
  }
  pv::FlushRegistry();
}

int HandedOver(Side& side) {
  int handed = 0;
  for (const int rid : side.pending) {
    _RecordsetPtr rs(u"ADODB.Recordset");
    CString sql;
    sql.Format(u"select submitted from remind where rid=%d", rid);
    if (side.store->ReadRecordset(sql, rs) && !rs->GetadoEOF() && static_cast<long>(rs->GetCollect(0L)) != 0)
      ++handed;
  }
  return handed;
}

// The slowest of 50 notes written as the answer of a hand-over writes one.
double SlowestNote(Side& side, const COleDateTime& now) {
  const CScheduledMessages notes(*side.store);
  double slowest = 0;
  const COleDateTime when = now + COleDateTimeSpan(1, 3, 0, 0);
  for (int i = 0; i < 50; ++i) {
    const ReminderFingerprint which = ReminderFingerprint::Of(2000000 + i, u"Abgabe", when, kRemindOnce, 0);
    const auto t0 = BenchClock::now();
    notes.NoteHeld(which, when);
    slowest = std::max(slowest, Seconds(t0, BenchClock::now()));
    notes.Forget(which.rid);
  }
  return slowest;
}

struct ExitRound {
  double seconds = 0, firstRequest = 0, lastHandOver = 0;
  int requests = 0, handed = 0;
};

// The exit as the frame makes it at its close, timed on the clock: to its
// first request, to the answer of its last hand-over (the request after
// it begins, or the pass ends) and to its end.
ExitRound Exit(Side& side, const CMessageSettings& account, smstest::FakeSmsService& fake) {
  CWnd owner;
  const CPopupSettings popups;
  CReminderTimer timer(owner, account, popups);
  timer.SetMessenger(std::make_unique<CServiceMessenger>([] { return true; }, [] { return static_cast<HWND>(nullptr); }));
  SmsServiceSettings service;
  service.host = u"127.0.0.1";
  service.port = fake.port();
  CHttpUrl client(service);
  const std::size_t before = fake.RequestCount();
  ExitRound round;
  std::vector<double> begun;  // when each request began
  const auto t0 = BenchClock::now();
  const std::uint64_t deadline = pv::Clock::TickCount64() + CMainFrame::kExitTimeLimitMs;
  SubmissionLimits limits = SubmissionLimits::AtExit(deadline);
  limits.progress = [&](int, int) { begun.push_back(Seconds(t0, BenchClock::now())); };
  round.requests = timer.SubmitAtExit(side.store.get(), client, limits, deadline - 1000).requests;
  round.seconds = Seconds(t0, BenchClock::now());
  timer.SetMessenger(nullptr);
  if (!begun.empty()) round.firstRequest = begun.front();
  const std::vector<smstest::RecordedRequest> made = fake.Requests(before);
  for (std::size_t i = 0, sends = 0; i < made.size(); ++i)
    if (made[i].path == "/edeeserver/sendSMS.do" && ++sends == static_cast<std::size_t>(PendingRows()))
      round.lastHandOver = i + 1 < begun.size() ? begun[i + 1] : round.seconds;
  round.handed = HandedOver(side);
  PendingAgain(side);
  return round;
}

void BM_ExitPathWithNotes(benchmark::State& state) {
  setenv("PRAVENOR_TEST_SOURCE_DIR", PRAVENOR_SOURCE_DIR, 0);
  smstest::FakeSmsService fake;
  if (!fake.Running()) {
    state.SkipWithError("the fake service did not start");
    return;
  }
  const std::string settings = FreshFolder("pv-textpaths-settings");
  pv::FlushRegistry();
  pv::ResetRegistryForTests();
  setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
  TKSetAppProfileNamesProvider(&ProgramProfileNames);
  const COleDateTime now = COleDateTime::GetCurrentTime();
  Side many = MakeSide(100000, 13000, now);
  Side fewer = MakeSide(1000, 0, now);
  const CMessageSettings account = HandingOverAtExit();
  std::vector<double> ratios, ours, theirs, firsts, firstsFewer, handOvers, handOversFewer;
  int whole = 0, wholeFewer = 0;  // rounds that handed all 50 over within the bound
  ExitRound lastMany, lastFewer;
  int handed = PendingRows(), handedFewer = PendingRows();
  bool oursFirst = true;
  for (auto _ : state) {
    auto runMany = [&] { lastMany = Exit(many, account, fake); };
    auto runFewer = [&] { lastFewer = Exit(fewer, account, fake); };
    if (oursFirst) {
      runMany();
      runFewer();
    } else {
      runFewer();
      runMany();
    }
    oursFirst = !oursFirst;
    handed = std::min(handed, lastMany.handed);
    whole += lastMany.handed == PendingRows() ? 1 : 0;
    wholeFewer += lastFewer.handed == PendingRows() ? 1 : 0;
    firstsFewer.push_back(lastFewer.firstRequest);
    handOvers.push_back(lastMany.lastHandOver);
    handOversFewer.push_back(lastFewer.lastHandOver);
    handedFewer = std::min(handedFewer, lastFewer.handed);
    state.SetIterationTime(lastMany.seconds);
    ours.push_back(lastMany.seconds);
    theirs.push_back(lastFewer.seconds);
    firsts.push_back(lastMany.firstRequest);
    if (lastFewer.seconds > 0) ratios.push_back(lastMany.seconds / lastFewer.seconds);
  }
  state.counters["x_1e3"] = Median(ratios);
  state.counters["ms_1e3"] = Median(theirs) * 1e3;
  state.counters["first_ms"] = Median(firsts) * 1e3;
  state.counters["first_ms_1e3"] = Median(firstsFewer) * 1e3;
  state.counters["handover_ms"] = Median(handOvers) * 1e3;
  state.counters["handover_ms_1e3"] = Median(handOversFewer) * 1e3;
  state.counters["whole"] = whole;
  state.counters["whole_1e3"] = wholeFewer;
  state.counters["handed"] = handed;
  state.counters["handed_1e3"] = handedFewer;
  state.counters["requests"] = lastMany.requests;
  state.counters["note_ms"] = SlowestNote(many, now) * 1e3;
  state.counters["note_ms_1e3"] = SlowestNote(fewer, now) * 1e3;
  if (handed != PendingRows()) state.SkipWithError("not every pending row was handed over within the exit's bound");
  many.store->CloseDatabase();
  fewer.store->CloseDatabase();
  RemoveFolder(many.folder);
  RemoveFolder(fewer.folder);
  RemoveFolder(settings);
}
BENCHMARK(BM_ExitPathWithNotes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

// The application's list as the program keeps it, with the reminders a
// form named as edited (or a change that named none).
class TickApp : public listownertest::ListApp {
 public:
  EditedReminders TakeEditedReminders() override { return std::exchange(edited_, EditedReminders{{}, false}); }
  void Named(const std::vector<int>& rids) {
    edited_.rids.insert(rids.begin(), rids.end());
    RemindDirty() = true;
  }
  void Unnamed() {
    edited_.unnamed = true;
    RemindDirty() = true;
  }

 private:
  EditedReminders edited_{{}, false};
};

// The minute timer's window, as the frame's: the replies delivered on it.
class TimerWindow : public CWnd {
 public:
  TimerWindow() { CreateEx(0, AfxRegisterWndClass(0), u"Ticks", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr); }
  ~TimerWindow() override {
    if (m_hWnd) DestroyWindow();
  }
};

struct TickTimes {
  double cpu = 0, wall = 0;
};

TickTimes TimeTick(CReminderTimer& timer, const COleDateTime& at) {
  const auto w0 = BenchClock::now();
  const double t0 = ThreadSeconds();
  timer.Tick(at);
  return {ThreadSeconds() - t0, Seconds(w0, BenchClock::now())};
}

// What the tick queued made and answered (the cancels of a deleted task's
// sends), outside the timed tick.
void Settle(CReminderTimer& timer) {
  if (!timer.Messenger()) return;
  timer.Messenger()->FinishQueued(std::numeric_limits<std::uint64_t>::max());
  timer.Messenger()->DeliverReplies();
}

void BM_TicksWithHandedOverSeries(benchmark::State& state) {
  setenv("PRAVENOR_TEST_SOURCE_DIR", PRAVENOR_SOURCE_DIR, 0);
  smstest::FakeSmsService fake;
  if (!fake.Running()) {
    state.SkipWithError("the fake service did not start");
    return;
  }
  const std::string settings = FreshFolder("pv-textticks-settings");
  pv::FlushRegistry();
  pv::ResetRegistryForTests();
  setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
  TKSetAppProfileNamesProvider(&ProgramProfileNames);
  {
    CTKRegistryManager registry(HKEY_CURRENT_USER);
    registry.WriteProfileString(u"SmsService", u"m_host", u"127.0.0.1");
    registry.WriteProfileInt(u"SmsService", u"m_port", fake.port());
  }
  const COleDateTime now = COleDateTime::GetCurrentTime();
  // The notes of gone ids are years of sends made: nothing to withdraw.
  Side side = MakeSide(100000, 13000, now, true);
  const CMessageSettings account = HandingOverAtExit();
  const CPopupSettings popups;
  TickApp app;
  std::vector<double> first, firstWall, quiet, deleted, deletedWall, unnamed, ratios;
  int taid = 3;  // task 1 holds the pending rows
  std::size_t deletedRows = 0;
  for (auto _ : state) {
    // A session: the store opened, the list built at its start, its ticks
    // a minute apart.
    app.DataStore().CloseDatabase();
    app.DataStore().OpenDatabase();
    TimerWindow window;
    CReminderTimer timer(window, account, popups);
    timer.SetMessenger(
        std::make_unique<CServiceMessenger>([] { return true; }, [&window] { return window.m_hWnd; }));
    const COleDateTime start = COleDateTime::GetCurrentTime();
    timer.BeginSession(start);
    app.RemindList().SetSize(0);
    app.RemindListDate() = start;
    app.RemindDirty() = false;
    app.BuildTodayReminders(start);
    const auto minute = [&](int n) { return start + COleDateTimeSpan(0, 0, n, 0); };
    const TickTimes f = TimeTick(timer, minute(1));
    Settle(timer);
    const TickTimes q = TimeTick(timer, minute(2));
    Settle(timer);
    // A task deleted as its form deletes it, its reminders named.
    std::optional<std::vector<int>> rids;
    DeleteScheduledTaskRows(app.DataStore(), taid, &rids);
    taid += 2;
    if (rids) {
      deletedRows = rids->size();
      app.Named(*rids);
    } else {
      app.Unnamed();
    }
    const TickTimes d = TimeTick(timer, minute(3));
    Settle(timer);
    // A change that named no reminder.
    app.Unnamed();
    const TickTimes u = TimeTick(timer, minute(4));
    Settle(timer);
    timer.SetMessenger(nullptr);
    state.SetIterationTime(f.cpu);
    first.push_back(f.cpu);
    firstWall.push_back(f.wall);
    quiet.push_back(q.cpu);
    deleted.push_back(d.cpu);
    deletedWall.push_back(d.wall);
    unnamed.push_back(u.cpu);
    if (q.cpu > 0) ratios.push_back(d.cpu / q.cpu);
  }
  state.counters["first_ms"] = Median(first) * 1e3;
  state.counters["first_wall_ms"] = Median(firstWall) * 1e3;
  state.counters["quiet_ms"] = Median(quiet) * 1e3;
  state.counters["deleted_ms"] = Median(deleted) * 1e3;
  state.counters["deleted_wall_ms"] = Median(deletedWall) * 1e3;
  state.counters["unnamed_ms"] = Median(unnamed) * 1e3;
  state.counters["x_quiet"] = Median(ratios);
  state.counters["deleted_rows"] = static_cast<double>(deletedRows);
  if (deletedRows == 0) state.SkipWithError("the deleted task had no reminder");
  app.DataStore().CloseDatabase();
  side.store->CloseDatabase();
  RemoveFolder(side.folder);
  RemoveFolder(settings);
}
BENCHMARK(BM_TicksWithHandedOverSeries)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(5));

}  // namespace
