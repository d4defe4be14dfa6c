// What one note of the text-message service costs, in a ledger of a
// thousand notes and in one of a user's years (113,000): the same.
//
// BM_LedgerNoteWrite/<count>: a database's notes of `count` reminders in
// the ledger of one settings folder, a thousand in another's; a side notes
// 200 reminders held through a later moment (CScheduledMessages::NoteHeld,
// each its own transaction, committed), one after the other.
// BM_LedgerIdLookup/<count>: the same sides, each looking up 200
// reminders' notes one id at a time (HeldThrough).
// Both sides run in every round, taking turns at going first, each timed
// by the thread's CPU time. The counter "x_flat" is the median over the
// rounds of time(count) / time(1,000): a cost that does not grow with the
// notes reads 1. "us_per_note" is one note's cost at `count`.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/messages/scheduledmessages.h"
#include "app/messages/textledger.h"
#include "app/reminders/remindcalendar.h"
#include "app/reminders/reminderfingerprint.h"
#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "platform/system/profile.h"
#include "platform/system/registry.h"
#include "toolkit/common/registrymanager.h"

namespace {

constexpr std::uint32_t kIdentity = 0x5eed0001;
constexpr int kSmall = 1000;
constexpr int kPerSide = 200;

ReminderFingerprint Reminder(int rid) {
  return ReminderFingerprint::Of(rid, u"bench", COleDateTime(2026, 3, 10, 8, 0, 0), kRemindCountless, 0);
}

// Two settings folders, the ledger of each holding one database's notes.
class LedgerBench {
 public:
  explicit LedgerBench(int count) {
    char folder[] = "/tmp/pv-ledger-bench-XXXXXX";
    m_folder = mkdtemp(folder) ? folder : "";
    if (m_folder.empty()) std::abort();
    TKSetAppProfileNamesProvider([](CString& key, CString& profile) {
      key = u"Pravenor";
      profile = u"Pravenor";
    });
    Fill("small", kSmall);
    Fill("large", count);
  }
  ~LedgerBench() {
    CTextLedger::CloseForTesting();
    TKSetAppProfileNamesProvider(nullptr);
    pv::ResetRegistryForTests();
    pv::ResetProfilesForTests();
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  LedgerBench(const LedgerBench&) = delete;
  LedgerBench& operator=(const LedgerBench&) = delete;

  // The side's settings folder in use, its ledger open (untimed).
  const CScheduledMessages& Use(const char* side) {
    setenv("XDG_CONFIG_HOME", (m_folder + "/" + side).c_str(), 1);
    pv::ResetRegistryForTests();
    m_notes.emplace_back(CString(u"/bench/qty.tgd"), kIdentity);
    (void)m_notes.back().HeldThrough(Reminder(1));
    return m_notes.back();
  }

  // The next moment noted: each round's notes are later than the last's.
  COleDateTime NextMoment() {
    ++m_round;
    return COleDateTime(2026, 3, 11, 0, 0, 0) + COleDateTimeSpan(0, 0, m_round, 0);
  }

 private:
  void Fill(const char* side, int count) {
    setenv("XDG_CONFIG_HOME", (m_folder + "/" + side).c_str(), 1);
    pv::ResetRegistryForTests();
    const CString section = CScheduledMessages::SectionFor(kIdentity);
    std::vector<CTextLedger::Step> steps;
    steps.reserve(count);
    for (int rid = 1; rid <= count; ++rid) {
      CString name;
      name.Format(u"rid%d", rid);
      steps.push_back({section, name, CString(u"20260301000000 ") + Reminder(rid).digest, CTextLedger::Change::kSet});
    }
    if (!CTextLedger::Apply(steps)) std::abort();
    CTextLedger::CloseForTesting();
  }

  std::string m_folder;
  std::vector<CScheduledMessages> m_notes;
  int m_round = 0;
};

// Runs `op` on both sides in turns, timing each; our side is `count`.
template <class Op>
void RunSides(benchmark::State& state, Op op) {
  const int count = BenchSize(static_cast<int>(state.range(0)));
  LedgerBench bench(count);
  std::vector<double> ratios;
  double perNote = 0;
  bool largeFirst = true;
  for (auto _ : state) {
    const COleDateTime when = bench.NextMoment();
    double large = 0, small = 0;
    for (const char* side : largeFirst ? std::vector<const char*>{"large", "small"}
                                       : std::vector<const char*>{"small", "large"}) {
      const CScheduledMessages& notes = bench.Use(side);
      const int spread = std::string(side) == "large" ? count : kSmall;
      const double start = ThreadSeconds();
      for (int i = 0; i < kPerSide; ++i) op(notes, 1 + (i * 7919) % spread, when);
      (std::string(side) == "large" ? large : small) = ThreadSeconds() - start;
    }
    largeFirst = !largeFirst;
    ratios.push_back(small > 0 ? large / small : 0);
    perNote = large / kPerSide;
    state.SetIterationTime(large);
  }
  state.counters["x_flat"] = Median(ratios);
  state.counters["us_per_note"] = perNote * 1e6;
}

void BM_LedgerNoteWrite(benchmark::State& state) {
  RunSides(state, [](const CScheduledMessages& notes, int rid, const COleDateTime& when) {
    notes.NoteHeld(Reminder(rid), when);
  });
}

void BM_LedgerIdLookup(benchmark::State& state) {
  RunSides(state, [](const CScheduledMessages& notes, int rid, const COleDateTime&) {
    benchmark::DoNotOptimize(notes.HeldThrough(Reminder(rid)));
  });
}

}  // namespace

BENCHMARK(BM_LedgerNoteWrite)->Arg(113000)->UseManualTime()->Iterations(BenchIterations(9))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LedgerIdLookup)->Arg(113000)->UseManualTime()->Iterations(BenchIterations(9))->Unit(benchmark::kMillisecond);
