// The withdrawals of sends under ids no reminder has any more (reminders
// deleted after their hand-over, a file put back from a backup), as many as
// a user's years leave: a tenfold count must cost at most ten times as much.
//
// BM_WithdrawGoneIds/<count>: the settings hold notes of `count` gone ids
// (and 10 times that for the other side), the database no reminder; one
// pass of the exit (SubmitPendingMessages, without its request bound) looks
// up each id, asks the service to cancel it and forgets the notes of what
// it withdrew. The service is a loopback server answering each request "0"
// at once. Both sides run in every round, taking turns at going first,
// each on notes written afresh (untimed), each timed by the thread's CPU
// time (the requests are made on it; the server's thread is not counted).
// The counter "x_tenfold" is the median over the rounds of
// time(10 x count) / time(count): linear work reads 10, the goal is at most
// 10.
//
// BM_ForgetGoneIds/<count>: the same without the service, what the program
// itself does for them in a pass of the timer or the exit: the ids looked
// up (UnwantedSendsOf) and the notes of all of them forgotten, written to
// the settings file (the requests, a quarter of a millisecond each on the
// loopback, would hide it).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/data/datastore.h"
#include "app/messages/httpurl.h"
#include "app/messages/messagesettings.h"
#include "app/messages/scheduledmessages.h"
#include "app/messages/submitpending.h"
#include "app/messages/unwantedsends.h"
#include "app/reminders/remindcalendar.h"
#include "app/reminders/reminderfingerprint.h"
#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "platform/system/profile.h"
#include "platform/system/registry.h"
#include "tests/platform/shell/http_server.h"
#include "toolkit/common/registrymanager.h"

namespace {

class GoneIdsBench {
 public:
  GoneIdsBench() {
    char folder[] = "/tmp/pv-withdrawals-bench-XXXXXX";
    m_folder = mkdtemp(folder) ? folder : "";
    if (m_folder.empty()) std::abort();
    setenv("XDG_CONFIG_HOME", (m_folder + "/config").c_str(), 1);
    setenv("PRAVENOR_HOME", (m_folder + "/data").c_str(), 1);
    std::filesystem::create_directories(m_folder + "/data");
    pv::ResetRegistryForTests();
    TKSetAppProfileNamesProvider([](CString& key, CString& profile) {
      key = u"Pravenor";
      profile = u"Pravenor";
    });
    // The store takes its place from PRAVENOR_HOME as it is made.
    m_store = std::make_unique<CDataStore>();
    m_store->OpenDatabase();
    m_service.host = u"127.0.0.1";
    m_service.port = m_server.port();
    m_account.m_userName = u"abc123";
    m_account.m_userPwd = u"secret";
    m_account.m_phoneNo = u"13800138000";
  }
  ~GoneIdsBench() {
    m_store.reset();
    TKSetAppProfileNamesProvider(nullptr);
    pv::FlushRegistry();
    pv::ResetRegistryForTests();
    pv::ResetProfilesForTests();
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  GoneIdsBench(const GoneIdsBench&) = delete;
  GoneIdsBench& operator=(const GoneIdsBench&) = delete;

  // Notes of `count` gone ids, each handed over for tomorrow, written to
  // the settings file; the service scripted to answer as many cancels.
  void NoteGoneIds(int count) {
    const CScheduledMessages notes(*m_store);
    const COleDateTime when(2026, 3, 11, 10, 0, 0);
    for (int i = 0; i < count; ++i)
      notes.NoteHeld(ReminderFingerprint::Of(100001 + i, u"gone", when, kRemindOnce, 0), when);
    RegFlushKey(HKEY_CURRENT_USER);
    for (int i = 0; i < count; ++i) m_server.Reply(200, "0\r\n");
  }
  // One pass of the exit; the number of requests made.
  int Withdraw() {
    CHttpUrl client(m_service, CHttpUrl::Waiting::OnCallingThread);
    const COleDateTime from(2026, 3, 10, 20, 0, 0);
    return SubmitPendingMessages(*m_store, client, m_account, from, from + COleDateTimeSpan(1, 0, 0, 0)).requests;
  }
  // What the program does for the gone ids besides the requests: looks
  // them up, forgets what the service withdrew, writes the settings file.
  // The number of ids.
  int Forget() {
    const CScheduledMessages notes(*m_store);
    std::vector<CScheduledMessages::HeldUnderId> withdrawn;
    const std::vector<UnwantedSends> unwanted = UnwantedSendsOf(*m_store, notes, COleDateTime(2026, 3, 10, 20, 0, 59));
    for (const UnwantedSends& u : unwanted) withdrawn.insert(withdrawn.end(), u.notes.begin(), u.notes.end());
    notes.ForgetAllWithdrawn(withdrawn);
    KeepNotesNow();
    return static_cast<int>(unwanted.size());
  }
  // Only the notes (the service's script stays as it is).
  void NoteGoneIdsOnly(int count) {
    const CScheduledMessages notes(*m_store);
    const COleDateTime when(2026, 3, 11, 10, 0, 0);
    for (int i = 0; i < count; ++i)
      notes.NoteHeld(ReminderFingerprint::Of(100001 + i, u"gone", when, kRemindOnce, 0), when);
    RegFlushKey(HKEY_CURRENT_USER);
  }
  // Notes left after a pass (none when every cancel went).
  int NotesLeft() {
    return static_cast<int>(CScheduledMessages(*m_store).HeldAfter(COleDateTime(2026, 3, 10, 20, 0, 0)).size());
  }

 private:
  std::string m_folder;
  pvtest::HttpTestServer m_server;
  SmsServiceSettings m_service;
  CMessageSettings m_account;
  std::unique_ptr<CDataStore> m_store;
};

// `count` and ten times as many in turn, each on notes written afresh by
// `note(count)` (untimed), then `run()`, timed, which answers how many ids
// it withdrew.
template <class Note, class Run>
void RunTenfold(benchmark::State& state, GoneIdsBench& bench, Note note, Run run) {
  const int few = BenchSize(static_cast<int>(state.range(0))), many = 10 * few;
  std::vector<double> ratios;
  bool fewFirst = true;
  double fewSeconds = 0, manySeconds = 0;
  for (auto _ : state) {
    auto side = [&](int count, double& seconds) {
      note(count);
      ReleaseFreeHeap();
      const double start = ThreadSeconds();
      const int withdrawn = run();
      seconds = ThreadSeconds() - start;
      if (withdrawn != count || bench.NotesLeft() != 0) state.SkipWithError("not every gone id was withdrawn");
    };
    if (fewFirst) {
      side(few, fewSeconds);
      side(many, manySeconds);
    } else {
      side(many, manySeconds);
      side(few, fewSeconds);
    }
    fewFirst = !fewFirst;
    ratios.push_back(fewSeconds > 0 ? manySeconds / fewSeconds : 0);
    state.SetIterationTime(manySeconds);
  }
  state.counters["x_tenfold"] = Median(ratios);
  state.counters["few_ms"] = fewSeconds * 1000;
}

void BM_WithdrawGoneIds(benchmark::State& state) {
  GoneIdsBench bench;
  RunTenfold(
      state, bench, [&](int count) { bench.NoteGoneIds(count); }, [&] { return bench.Withdraw(); });
}
BENCHMARK(BM_WithdrawGoneIds)->Arg(1000)->UseManualTime()->Iterations(BenchIterations(5))->Unit(benchmark::kMillisecond);

void BM_ForgetGoneIds(benchmark::State& state) {
  GoneIdsBench bench;
  RunTenfold(
      state, bench, [&](int count) { bench.NoteGoneIdsOnly(count); }, [&] { return bench.Forget(); });
}
BENCHMARK(BM_ForgetGoneIds)->Arg(1000)->UseManualTime()->Iterations(BenchIterations(9))->Unit(benchmark::kMillisecond);

}  // namespace
