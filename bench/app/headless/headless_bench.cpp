// The whole program started headless against the sqlite3 shell: the
// `pravenor` binary run with --exit-after-start-up on a user-like database
// of 10^3, 10^4 or 10^5 tasks and a tenth as many works (userlike_database.h:
// details, attachments, reminders and accounts beside the tasks; both trees
// filled, the reminders' expiry scan, today's reminders built, the window
// closed and the settings flushed) against `sqlite3` running the same
// statements on the same file (the program's statements as it prepares
// them, traced from a start, written for the shell), its rows
// written to /dev/null. Both are separate processes, each round's on one
// processor, and the order of the processes turns from round to round after
// one untimed round (which warms the file's pages for every side alike).
// Times are the processes' CPU time (user + system: a round's wait for the
// processor is counted against neither side) with their wall time beside:
// "x_sqlite3" is the median of the rounds' program CPU time / shell CPU
// time, "x_sqlite3_wall" the same by wall clock; "rss_per_file" is the
// program's peak resident memory over the database file's size (goal ≤ 4),
// "shell_rss_per_file" the shell's. "label_x_sqlite3" is the floor under
// the pair at that size (see headless/library_floor.cpp): a program linked
// with the same libraries that runs the shell's statements the shell's way
// and draws one line of text. The shell reads with the data layer's page
// cache (256 KiB; its own default is 2 MiB), as the program and the floor
// do, and its timer gives its statements' CPU time alone: "statements_ms",
// and "x_statements" the program over it.
// The second pair starts both on an empty database: the program's
// fixed cost.
//
// The program closed right after start-up ends before its main window is
// first painted, though a user waits for that too. So each round of both
// pairs also runs the program with --exit-after-first-paint, which goes on
// through the message loop until the main window is painted and writes the
// process's CPU time at the end of start-up and once painted: "first_paint_ms"
// is the paint's own CPU time (the difference), "to_first_paint_ms" the
// start through the paint and "to_first_paint_x_sqlite3" that over the
// whole shell process. The program's other figures stay those of the run
// closed right after start-up.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/data/schema.h"
#include "bench/app/bench_data.h"
#include "bench/app/bench_reminders.h"
#include "bench/app/userlike_database.h"
#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "bench/bench_process.h"

namespace {

using namespace appbench;

// The round's processes, each run once, in an order that turns from round
// to round (round r starts with process r mod n): none always runs first,
// after the benchmark's own work or on a cache another side warmed.
// Process i's output goes to outputs[i] where there is one.
std::vector<Run> RunRound(const std::vector<std::vector<std::string>>& commands, const std::vector<std::string>& inputs,
                          int round, const std::vector<std::string>& outputs = {}) {
  const int cpu = RoundCpu();
  const std::size_t n = commands.size();
  std::vector<Run> runs(n);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = (static_cast<std::size_t>(round) + k) % n;
    runs[i] = RunProcess(commands[i], inputs[i], cpu, {}, i < outputs.size() ? outputs[i] : "");
  }
  return runs;
}

bool AllRan(const std::vector<Run>& runs) {
  return std::all_of(runs.begin(), runs.end(), [](const Run& r) { return r.ok; });
}

// The untimed round before the timed ones; CI's single run, which times
// nothing, goes without it.
bool WarmUp(const std::vector<std::vector<std::string>>& commands, const std::vector<std::string>& inputs) {
  return BenchOnce() || AllRan(RunRound(commands, inputs, 0));
}

// The statements the program runs on the database from its start to its
// exit, in its order, written for the shell: the works of each kind, the
// work tree's tasks, the date tree's join, the reminders' expiry scan and
// today's reminders.
std::string StartUpStatements() {
  std::string sql;
  for (int kind = 1; kind <= 3; ++kind)
    sql += "select workname,starttime,tid from things where worktype=" + std::to_string(kind) +
           " and workname<>'Enter Work Name';\n";
  sql += "select tasktitle,taid,tasktype,tid from task where tasktitle<>'" + pv::Utf16ToUtf8(kTaskPlaceholder) + "';\n";
  sql += pv::Utf16ToUtf8(kJoinQuery) + std::string(";\n");
  sql += std::string(kRawScanQuery) + ";\n";
  sql += std::string(kRawBuildQuery) + ";\n";
  return sql;
}

void WriteFile(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "w");
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

// What the program run with --exit-after-first-paint=<path> wrote: its
// CPU time at the end of start-up and once its main window was painted,
// and how many of the main window's paints came between.
struct FirstPaint {
  double startUpSeconds = 0;
  double paintedSeconds = 0;
  int paints = 0;
  bool ok = false;
};

std::string FirstPaintArgument(const std::string& path) { return "--exit-after-first-paint=" + path; }

// Reads and removes the figures, so that a later round never reads a stale
// file.
FirstPaint ReadFirstPaint(const std::string& path) {
  FirstPaint paint;
  if (FILE* f = std::fopen(path.c_str(), "r")) {
    paint.ok = std::fscanf(f, "%lf %lf %d", &paint.startUpSeconds, &paint.paintedSeconds, &paint.paints) == 3 &&
               paint.paints > 0 && paint.paintedSeconds >= paint.startUpSeconds;
    std::fclose(f);
  }
  std::remove(path.c_str());
  return paint;
}

// The first paint's figures of the rounds, against each round's shell.
struct FirstPaintFigures {
  std::vector<double> paint, through, ratios;
  // False when the program did not write them (it was not painted).
  bool Add(const std::string& path, const Run& shell) {
    const FirstPaint p = ReadFirstPaint(path);
    if (!p.ok) return false;
    paint.push_back(p.paintedSeconds - p.startUpSeconds);
    through.push_back(p.paintedSeconds);
    ratios.push_back(p.paintedSeconds / shell.cpuSeconds);
    return true;
  }
  void Report(benchmark::State& state) const {
    if (paint.empty()) return;
    state.counters["first_paint_ms"] = Median(paint) * 1e3;
    state.counters["to_first_paint_ms"] = Median(through) * 1e3;
    state.counters["to_first_paint_x_sqlite3"] = Median(ratios);
  }
};

void BM_HeadlessStartUpVsSqliteShell(benchmark::State& state) {
  const std::string folder = MakeUserLikeDatabase(static_cast<int>(state.range(0)));
  const std::string database = folder + "/qty.tgd";
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  const std::string queries = folder + "/startup.sql";
  WriteFile(queries, StartUpStatements());
  // The shell's input: the same statements with its timer on.
  const std::string timedQueries = folder + "/startup-timed.sql";
  WriteFile(timedQueries, TimedShellInput(StartUpStatements()));
  const std::string shellTimes = folder + "/shell-times.txt";
  struct stat st {};
  ::stat(database.c_str(), &st);
  const double fileKb = static_cast<double>(st.st_size) / 1024.0;
  const std::string paintTimes = folder + "/first-paint.txt";
  enum { kProgram, kShell, kFloor, kPainted };
  const std::vector<std::vector<std::string>> commands = {
      {PRAVENOR_BINARY, "--exit-after-start-up"},
      ShellCommand(SQLITE3_SHELL, database),
      {PRAVENOR_LIBRARY_FLOOR, database, "--queries", queries},
      {PRAVENOR_BINARY, FirstPaintArgument(paintTimes)}};
  const std::vector<std::string> inputs = {"", timedQueries, "", ""};
  const std::vector<std::string> outputs = {"", shellTimes, ""};
  if (!WarmUp(commands, inputs)) {
    state.SkipWithError("a process failed");
    return;
  }
  std::remove(paintTimes.c_str());
  std::vector<double> ratios, wallRatios, ours, oursWall, shell, shellWall, rss, shellRss, labelRatios, statements,
      statementRatios;
  FirstPaintFigures painted;
  int round = 0;
  for (auto _ : state) {
    const std::vector<Run> runs = RunRound(commands, inputs, round++, outputs);
    if (!AllRan(runs)) {
      state.SkipWithError("a process failed");
      break;
    }
    const Run& app = runs[kProgram];
    const Run& sqlite = runs[kShell];
    state.SetIterationTime(app.cpuSeconds);
    ours.push_back(app.cpuSeconds);
    oursWall.push_back(app.wallSeconds);
    shell.push_back(sqlite.cpuSeconds);
    shellWall.push_back(sqlite.wallSeconds);
    ratios.push_back(app.cpuSeconds / sqlite.cpuSeconds);
    wallRatios.push_back(app.wallSeconds / sqlite.wallSeconds);
    rss.push_back(app.maxRssKb / fileKb);
    shellRss.push_back(sqlite.maxRssKb / fileKb);
    labelRatios.push_back(runs[kFloor].cpuSeconds / sqlite.cpuSeconds);
    if (const double alone = StatementSeconds(shellTimes); alone > 0) {
      statements.push_back(alone);
      statementRatios.push_back(app.cpuSeconds / alone);
    }
    if (!painted.Add(paintTimes, sqlite)) {
      state.SkipWithError("the program wrote no first paint");
      break;
    }
  }
  painted.Report(state);
  state.counters["x_sqlite3"] = Median(ratios);
  if (!statementRatios.empty()) {
    state.counters["statements_ms"] = Median(statements) * 1e3;
    state.counters["x_statements"] = Median(statementRatios);
  }
  state.counters["x_sqlite3_wall"] = Median(wallRatios);
  state.counters["label_x_sqlite3"] = Median(labelRatios);
  state.counters["ours_ms"] = Median(ours) * 1e3;
  state.counters["ours_wall_ms"] = Median(oursWall) * 1e3;
  state.counters["shell_ms"] = Median(shell) * 1e3;
  state.counters["shell_wall_ms"] = Median(shellWall) * 1e3;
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
// program's peak resident memory. Timed and ordered as the pair above.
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
  WriteFile(queries, "select count(*) from sqlite_master;\n");
  const std::string paintTimes = folder + "/first-paint.txt";
  enum { kProgram, kShell, kLoad, kLabel, kPainted };
  const std::vector<std::vector<std::string>> commands = {{PRAVENOR_BINARY, "--exit-after-start-up"},
                                                          ShellCommand(SQLITE3_SHELL, database),
                                                          {PRAVENOR_LIBRARY_FLOOR, database, "--load-only"},
                                                          {PRAVENOR_LIBRARY_FLOOR, database},
                                                          {PRAVENOR_BINARY, FirstPaintArgument(paintTimes)}};
  const std::vector<std::string> inputs = {"", queries, "", "", ""};
  if (!WarmUp(commands, inputs)) {
    state.SkipWithError("a process failed");
    return;
  }
  std::remove(paintTimes.c_str());
  std::vector<double> ratios, wallRatios, ours, oursWall, rss, loadRatios, labelRatios, overLabel;
  FirstPaintFigures painted;
  int round = 0;
  for (auto _ : state) {
    const std::vector<Run> runs = RunRound(commands, inputs, round++);
    if (!AllRan(runs)) {
      state.SkipWithError("a process failed");
      break;
    }
    const Run& app = runs[kProgram];
    const Run& sqlite = runs[kShell];
    state.SetIterationTime(app.cpuSeconds);
    ours.push_back(app.cpuSeconds);
    oursWall.push_back(app.wallSeconds);
    ratios.push_back(app.cpuSeconds / sqlite.cpuSeconds);
    wallRatios.push_back(app.wallSeconds / sqlite.wallSeconds);
    rss.push_back(app.maxRssKb / 1024.0);
    loadRatios.push_back(runs[kLoad].cpuSeconds / sqlite.cpuSeconds);
    labelRatios.push_back(runs[kLabel].cpuSeconds / sqlite.cpuSeconds);
    overLabel.push_back(app.cpuSeconds / runs[kLabel].cpuSeconds);
    if (!painted.Add(paintTimes, sqlite)) {
      state.SkipWithError("the program wrote no first paint");
      break;
    }
  }
  painted.Report(state);
  state.counters["x_sqlite3"] = Median(ratios);
  state.counters["x_sqlite3_wall"] = Median(wallRatios);
  state.counters["ours_ms"] = Median(ours) * 1e3;
  state.counters["ours_wall_ms"] = Median(oursWall) * 1e3;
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
