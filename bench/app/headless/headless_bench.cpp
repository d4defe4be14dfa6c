// The whole program started headless against the sqlite3 shell: the
// `pravenor` binary run with --exit-after-start-up on 10^3, 10^4 or 10^5
// tasks and a tenth as many works (both trees filled, today's reminders
// built, the window closed and the settings flushed) against `sqlite3`
// running the same queries on the same file, its rows written to /dev/null.
// Both are separate processes, started one after the other in every round,
// on one processor. "x_sqlite3" is the median of
// program time / shell time; "rss_per_file" is the program's peak resident
// memory over the database file's size (goal ≤ 4), "shell_rss_per_file" the
// shell's. "label_x_sqlite3" is the floor under the pair at that size (see
// headless/library_floor.cpp): a program linked with the same libraries
// that runs the shell's queries the shell's way and draws one line of text.
// The second pair starts both on an empty database: the program's
// fixed cost.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/data/schema.h"
#include "bench/app/bench_data.h"
#include "bench/bench_once.h"
#include "bench/bench_pairs.h"

namespace {

using namespace appbench;

struct Run {
  double seconds = 0;
  long maxRssKb = 0;
  bool ok = false;
};

// The processor every process of a round runs on: the one this process is
// on when the round starts. The virtual machines these run on have cores of
// very different speeds (the shell alone takes 0.16 s on some and 0.30 s on
// others), so the two sides of a pair must share one.
int RoundCpu() {
  const int cpu = sched_getcpu();
  return cpu < 0 ? 0 : cpu;
}

// Runs `argv` on processor `cpu` with stdin from `input` (or /dev/null) and
// stdout to /dev/null; its wall time and peak resident memory.
Run RunProcess(const std::vector<std::string>& args, const std::string& input, int cpu) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t child = ::fork();
  if (child == 0) {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    CPU_SET(cpu, &cpus);
    sched_setaffinity(0, sizeof cpus, &cpus);
    int in = ::open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
    int out = ::open("/dev/null", O_WRONLY);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  Run run;
  int status = 0;
  struct rusage usage {};
  if (child > 0 && ::wait4(child, &status, 0, &usage) == child) {
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.maxRssKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return run;
}

void BM_HeadlessStartUpVsSqliteShell(benchmark::State& state) {
  const std::string folder = MakeLargeDatabase(static_cast<int>(state.range(0)));
  const std::string database = folder + "/qty.tgd";
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  const std::string queries = folder + "/startup.sql";
  {
    std::string sql;
    for (int kind = 1; kind <= 3; ++kind)
      sql += "select workname,starttime,tid from things where worktype=" + std::to_string(kind) +
             " and workname<>'Enter Work Name';\n";
    sql +=
        "select tasktitle,taid,tasktype,tid from task where tasktitle<>'" + pv::Utf16ToUtf8(kTaskPlaceholder) + "';\n";
    sql += pv::Utf16ToUtf8(kJoinQuery) + std::string(";\n");
    sql += pv::Utf16ToUtf8(kReminderQuery) + std::string(";\n");
    FILE* f = std::fopen(queries.c_str(), "w");
    std::fputs(sql.c_str(), f);
    std::fclose(f);
  }
  struct stat st {};
  ::stat(database.c_str(), &st);
  const double fileKb = static_cast<double>(st.st_size) / 1024.0;
  std::vector<double> ratios, ours, shell, rss, shellRss, labelRatios;
  for (auto _ : state) {
    const int cpu = RoundCpu();
    const Run app = RunProcess({PRAVENOR_BINARY, "--exit-after-start-up"}, "", cpu);
    const Run sqlite = RunProcess({SQLITE3_SHELL, database}, queries, cpu);
    const Run label = RunProcess({PRAVENOR_LIBRARY_FLOOR, database, "--queries", queries}, "", cpu);
    if (!app.ok || !sqlite.ok || !label.ok) {
      state.SkipWithError("a process failed");
      break;
    }
    state.SetIterationTime(app.seconds);
    ours.push_back(app.seconds);
    shell.push_back(sqlite.seconds);
    ratios.push_back(app.seconds / sqlite.seconds);
    rss.push_back(app.maxRssKb / fileKb);
    shellRss.push_back(sqlite.maxRssKb / fileKb);
    labelRatios.push_back(label.seconds / sqlite.seconds);
  }
  state.counters["x_sqlite3"] = Median(ratios);
  state.counters["label_x_sqlite3"] = Median(labelRatios);
  state.counters["ours_ms"] = Median(ours) * 1e3;
  state.counters["shell_ms"] = Median(shell) * 1e3;
  state.counters["rss_per_file"] = Median(rss);
  state.counters["shell_rss_per_file"] = Median(shellRss);
  state.counters["file_mib"] = fileKb / 1024.0;
  RemoveFolder(folder);
}
BENCHMARK(BM_HeadlessStartUpVsSqliteShell)
    ->ArgName("tasks")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(5));

// The program's fixed cost: the same start on an empty database, against
// the shell opening that database and reading its schema. "rss_mib" is the
// program's peak resident memory.
//
// Each round also runs the floor under that cost (headless/library_floor.cpp):
// a program linked with the same libraries that only loads them
// ("load_x_sqlite3"), and one that also reads the schema and draws one line
// of text through the same text layer into a bitmap of the window's size
// ("label_x_sqlite3"). "x_label" is the program over the latter: what the
// program's own start costs above the least any program drawing text with
// these libraries pays.
void BM_HeadlessEmptyStartUpVsSqliteShell(benchmark::State& state) {
  const std::string folder = FreshFolder("app-bench-empty");
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  const std::string database = folder + "/qty.tgd";
  const std::string queries = folder + "/schema.sql";
  {
    FILE* f = std::fopen(queries.c_str(), "w");
    std::fputs("select count(*) from sqlite_master;\n", f);
    std::fclose(f);
  }
  std::vector<double> ratios, ours, rss, loadRatios, labelRatios, overLabel;
  for (auto _ : state) {
    const int cpu = RoundCpu();
    const Run app = RunProcess({PRAVENOR_BINARY, "--exit-after-start-up"}, "", cpu);
    const Run sqlite = RunProcess({SQLITE3_SHELL, database}, queries, cpu);
    const Run load = RunProcess({PRAVENOR_LIBRARY_FLOOR, database, "--load-only"}, "", cpu);
    const Run label = RunProcess({PRAVENOR_LIBRARY_FLOOR, database}, "", cpu);
    if (!app.ok || !sqlite.ok || !load.ok || !label.ok) {
      state.SkipWithError("a process failed");
      break;
    }
    state.SetIterationTime(app.seconds);
    ours.push_back(app.seconds);
    ratios.push_back(app.seconds / sqlite.seconds);
    rss.push_back(app.maxRssKb / 1024.0);
    loadRatios.push_back(load.seconds / sqlite.seconds);
    labelRatios.push_back(label.seconds / sqlite.seconds);
    overLabel.push_back(app.seconds / label.seconds);
  }
  state.counters["x_sqlite3"] = Median(ratios);
  state.counters["ours_ms"] = Median(ours) * 1e3;
  state.counters["rss_mib"] = Median(rss);
  state.counters["load_x_sqlite3"] = Median(loadRatios);
  state.counters["label_x_sqlite3"] = Median(labelRatios);
  state.counters["x_label"] = Median(overLabel);
  RemoveFolder(folder);
}
BENCHMARK(BM_HeadlessEmptyStartUpVsSqliteShell)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(9));

}  // namespace
