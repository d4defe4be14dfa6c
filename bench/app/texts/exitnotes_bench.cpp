// The exit's pass with years of notes: 25 one-time reminders flagged for
// tomorrow and pending (50 requests: a cancel and a send each) beside
// notes of sends the service holds for tomorrow under ids no reminder has
// any more (reminders deleted over the years).
//
// BM_ExitFirstHandOverWith1e5Notes: the pass, with 10^5 such notes, up to
// its first request (the service on a port nobody listens on: that request
// fails at once and ends the pass), timed by the thread's CPU time, against
// the same pass with 10^4 notes (`x_1e4`, goal about 1: the hand-overs
// wait for none of the notes' work); `ms_1e4` is that one.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/data/datastore.h"
#include "app/messages/httpurl.h"
#include "app/messages/messagesettings.h"
#include "app/messages/scheduledmessages.h"
#include "app/messages/submitpending.h"
#include "app/reminders/remindcalendar.h"
#include "app/reminders/reminderfingerprint.h"
#include "bench/app/bench_data.h"
#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "platform/system/registry.h"
#include "toolkit/common/registrymanager.h"

namespace {

using namespace appbench;

void ProgramProfileNames(CString& registryKey, CString& profileName) {
  registryKey = u"Pravenor";
  profileName = u"Pravenor";
}

// A database of its own folder, with the 25 reminders and `notes` notes
// of gone ids; the settings are the process's.
struct Database {
  std::string folder;
  std::unique_ptr<CDataStore> store;
};

Database MakeDatabase(const char* name, int notes, const COleDateTime& tomorrow) {
  Database d;
  d.folder = FreshFolder(name);
  d.store = std::make_unique<CDataStore>();
  d.store->OpenDatabase();
  const double day = static_cast<double>(static_cast<long long>(static_cast<DATE>(tomorrow)));
  for (int i = 0; i < 25; ++i) {
    COleDateTime time;
    time.SetTime(9, i, 0);
    d.store->InsertAndGetMaxId(
        u"insert into remind (content,RemindDate,RemindTime,NumberOfTimes,separation,taid,executenumber,message,"
        u"sendnumber,effect,submitted) values ('Abgabe',?,?,0,-1,1,-1,1,0,1,0)",
        u"select max(rid) from remind", {_variant_t(day, VT_DATE), _variant_t(static_cast<DATE>(time), VT_DATE)});
  }
  const CScheduledMessages held(*d.store);
  const COleDateTime when = tomorrow + COleDateTimeSpan(0, 2, 0, 0);
  for (int i = 0, n = BenchSize(notes); i < n; ++i)
    held.NoteHeld(ReminderFingerprint::Of(100000 + i, u"gone", when, kRemindOnce, 0), when);
  pv::FlushRegistry();
  return d;
}

void BM_ExitFirstHandOverWith1e5Notes(benchmark::State& state) {
  const std::string settings = FreshFolder("pv-exitnotes-settings");
  pv::FlushRegistry();
  pv::ResetRegistryForTests();
  setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
  TKSetAppProfileNamesProvider(&ProgramProfileNames);
  const COleDateTime now = COleDateTime::GetCurrentTime();
  const COleDateTime tomorrow = now + COleDateTimeSpan(1, 0, 0, 0);
  Database many = MakeDatabase("pv-exitnotes-1e5", 100000, tomorrow);
  Database fewer = MakeDatabase("pv-exitnotes-1e4", 10000, tomorrow);
  CMessageSettings account;
  account.m_useMessage = 1;
  account.m_quitSend = 1;
  account.m_userName = u"abc123";
  account.m_userPwd = u"secret";
  account.m_phoneNo = u"13800138000";
  SmsServiceSettings nobody;
  nobody.port = 9;
  int requests = 0;
  auto pass = [&](Database& d) {
    CHttpUrl client(nobody, CHttpUrl::Waiting::OnCallingThread);
    requests = SubmitPendingMessages(*d.store, client, account, now, now + COleDateTimeSpan(2, 0, 0, 0),
                                     SubmissionLimits::Unbounded(), now - COleDateTimeSpan(0, 0, 0, 1))
                   .requests;
  };
  std::vector<double> fewerTimes;
  RunPairs(
      state, "x_1e4", [&] { pass(many); },
      [&] {
        const double t0 = ThreadSeconds();
        pass(fewer);
        fewerTimes.push_back(ThreadSeconds() - t0);
      });
  if (requests != 1) state.SkipWithError("the pass did not stop at its first request");
  state.counters["ms_1e4"] = Median(fewerTimes) * 1e3;
  many.store->CloseDatabase();
  fewer.store->CloseDatabase();
  RemoveFolder(many.folder);
  RemoveFolder(fewer.folder);
  RemoveFolder(settings);
}
BENCHMARK(BM_ExitFirstHandOverWith1e5Notes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(5));

}  // namespace
