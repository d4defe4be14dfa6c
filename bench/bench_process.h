// Benchmarks that time whole processes: a program run on one processor and
// its CPU time, and a benchmark's own round run once in a fresh process, the
// round a user waits through first.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

struct Run {
  double cpuSeconds = 0;  // user + system
  double wallSeconds = 0;
  long maxRssKb = 0;
  bool ok = false;
};

// The processor every process of a round runs on: the one this process is
// on when the round starts. The virtual machines these run on have cores of
// very different speeds (the shell alone takes 0.16 s on some and 0.30 s on
// others), so the two sides of a pair must share one.
inline int RoundCpu() {
  const int cpu = sched_getcpu();
  return cpu < 0 ? 0 : cpu;
}

inline double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// Runs `args` on processor `cpu` with stdin from `input` (or /dev/null) and
// stdout to `output` (or /dev/null), its environment this process's with
// `env` ("NAME=value") added; its CPU and wall time and peak resident memory.
inline Run RunProcess(const std::vector<std::string>& args, const std::string& input, int cpu,
                      const std::vector<std::string>& env = {}, const std::string& output = "") {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  for (char** e = environ; *e; ++e) envp.push_back(*e);  // the first of a name wins
  envp.push_back(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t child = ::fork();
  if (child == 0) {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    CPU_SET(cpu, &cpus);
    sched_setaffinity(0, sizeof cpus, &cpus);
    int in = ::open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
    int out = output.empty() ? ::open("/dev/null", O_WRONLY)
                             : ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  Run run;
  int status = 0;
  struct rusage usage {};
  if (child > 0 && ::wait4(child, &status, 0, &usage) == child) {
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    run.maxRssKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return run;
}

// The process's resident memory in bytes (/proc/self/statm): what the pages
// it has touched take, where the allocator's count says only what it handed
// out.
inline double ResidentBytes() {
  long size = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// ---- a benchmark's round in a fresh process -------------------------------------------------
//
// The parent runs its own program again (RunFreshRound) with the benchmark
// named in --benchmark_filter and two variables set: where the child writes
// its figures, and what data it works on (a folder the parent made). The
// benchmark, finding FreshRoundOut() set, sets itself up on that data, times
// its round once and hands the figures back with EndFreshRound, which ends
// the process: nothing of the parent's warm heap, caches or pages is there.

struct FreshRound {
  double cpuSeconds = 0;     // the timed round's, as the child measured it
  double residentBytes = 0;  // the process's resident growth across the round
  // Optional figures of a round that shows a form: the form's first paint
  // after the round (CPU), the process's resident memory before the round,
  // once the form is filled and once it is closed, the CPU time of the
  // same round again after the close (the next form's first wait) and a
  // third time after that one's close, and the most any of the closes left
  // above what the process held before its form.
  double paintSeconds = 0;
  double residentBefore = 0;
  double residentFilled = 0;
  double residentClosed = 0;
  double againSeconds = 0;
  double thirdSeconds = 0;
  double closedOverBeforeMost = 0;
  bool ok = false;
};

// In a child started by RunFreshRound, the file for its figures; else null.
inline const char* FreshRoundOut() { return std::getenv("PRAVENOR_BENCH_FRESH_OUT"); }
// In such a child, the data the parent named.
inline std::string FreshRoundData() {
  const char* d = std::getenv("PRAVENOR_BENCH_FRESH_DATA");
  return d ? d : "";
}

[[noreturn]] inline void EndFreshRound(const FreshRound& round) {
  if (FILE* f = std::fopen(FreshRoundOut(), "w")) {
    std::fprintf(f, "%.9f %.0f %.9f %.0f %.0f %.0f %.9f %.9f %.0f\n", round.cpuSeconds, round.residentBytes,
                 round.paintSeconds, round.residentBefore, round.residentFilled, round.residentClosed,
                 round.againSeconds, round.thirdSeconds, round.closedOverBeforeMost);
    std::fclose(f);
  }
  std::fflush(nullptr);
  std::_Exit(round.ok ? 0 : 1);
}

// Runs benchmark `name` (its name and arguments, as "BM_Pair/10000") of this
// program once in a fresh process on processor `cpu`, on `data`.
inline FreshRound RunFreshRound(const std::string& name, const std::string& data, int cpu) {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  self[n] = '\0';
  const std::string out = data + "/fresh-round.txt";
  std::remove(out.c_str());
  const Run run = RunProcess({self, "--benchmark_filter=^" + name + "(/|$)"}, "", cpu,
                             {"PRAVENOR_BENCH_FRESH_OUT=" + out, "PRAVENOR_BENCH_FRESH_DATA=" + data});
  FreshRound round;
  if (FILE* f = std::fopen(out.c_str(), "r")) {
    round.ok =
        run.ok && std::fscanf(f, "%lf %lf %lf %lf %lf %lf %lf %lf %lf", &round.cpuSeconds, &round.residentBytes,
                              &round.paintSeconds, &round.residentBefore, &round.residentFilled, &round.residentClosed,
                              &round.againSeconds, &round.thirdSeconds, &round.closedOverBeforeMost) == 9;
    std::fclose(f);
  }
  std::remove(out.c_str());
  return round;
}
