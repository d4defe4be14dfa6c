// Start-up of the application object to "main window shown" with 10^4 works
// and 10^5 tasks: InitInstance opens the database, registers the document
// types, creates and shows the main window, fills both work trees
// (deciphering each work name once) and builds today's reminder list. The
// baseline is the same reads through raw SQLite: the work queries with each
// name deciphered once, the task query of the work tree, the date tree's
// join, and the reminder list's scan and build with its series expanded
// through the same calendar. The two run in turn, alternating which goes
// first; "x_raw" is the median of the rounds' start-up time / baseline
// time.
#include <benchmark/benchmark.h>

#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "bench/app/bench_reminders.h"
#include "app/pravenorapp.h"
#include "app/views/captiontree.h"
#include "bench/app/bench_data.h"
#include "platform/shell/platform_modules.h"

namespace {

using namespace appbench;

long long RawStartUp(const std::string& path) {
  long long sink = RawStartUpReads(path, true);
  sqlite3* db = RawOpen(path);
  sqlite3_stmt* s = nullptr;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_prepare_v2(db, "select tasktitle,taid,tasktype,tid from task where tasktitle<>'Enter task title'", -1, &s,
                     nullptr);
  while (sqlite3_step(s) == SQLITE_ROW)
    for (int c = 0; c < 4; ++c) sink += ReadColumnAsStored(s, c);
  sqlite3_finalize(s);
  const COleDateTime now = COleDateTime::GetCurrentTime();
  sqlite3_prepare_v2(db, kRawScanQuery, -1, &s, nullptr);
  sink += RawScan(s, now);
  sqlite3_finalize(s);
  sqlite3_prepare_v2(db, kRawBuildQuery, -1, &s, nullptr);
  sink += RawBuild(s, now);
  sqlite3_finalize(s);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db);
  return sink;
}

void BM_StartUpToMainWindow(benchmark::State& state) {
  std::string folder = MakeLargeDatabase();
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  std::vector<double> ratios;
  long long sink = 0;
  pv::RegisterPlatformModules();  // as the program does before start-up
  bool rawFirst = true;
  for (auto _ : state) {
    double raw = 0, layer = 0;
    auto runRaw = [&] {
      const double t0 = Now();
      sink += RawStartUp(folder + "/qty.tgd");
      raw = Now() - t0;
    };
    auto runOurs = [&] {
      CPravenorApp app;
      ForgetDecipheredWorkNames();  // each start-up deciphers as a fresh process does
      const double t0 = Now();
      AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
      app.InitApplication();
      if (!app.InitInstance()) state.SkipWithError("start-up failed");
      layer = Now() - t0;
      if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd) app.m_pMainWnd->DestroyWindow();
      AfxDeleteTempMaps();
    };
    if (rawFirst) {
      runRaw();
      runOurs();
    } else {
      runOurs();
      runRaw();
    }
    rawFirst = !rawFirst;
    ratios.push_back(layer / raw);
    state.SetIterationTime(layer);
  }
  benchmark::DoNotOptimize(sink);
  state.counters["x_raw"] = Median(ratios);
  RemoveFolder(folder);
}
BENCHMARK(BM_StartUpToMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

}  // namespace
