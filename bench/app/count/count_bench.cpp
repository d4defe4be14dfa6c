// The count form and the enquiry on the user-like database of the start-up
// pairs (bench/app/userlike_database.h: works and tasks, a tenth as many
// works, a detail text per completed task, an attachment row per fifth
// task, a reminder per scheduled task, two income/expenditure rows per
// completed task and 1,000 more on one task), the form's period covering
// every task. Run at 10^4 and 10^5 tasks (the once-run in CI at 100). The
// baseline is raw SQLite in the same process, the library the sqlite3 shell
// runs, on a connection set up as the data layer's. Each pair runs in turn,
// alternating which side goes first, each side timed by the thread's CPU
// time and by the wall clock, what a side prepares untimed: "x_..." is the
// median of the rounds' CPU ratios, "x_..._wall" of the wall ratios;
// "ours_wall_ms" our median wall time and "base_ms" the baseline's CPU.
//
// - BM_CountFirstSearch: Search into an empty form (every item of every
//   completed task listed, rows made, sums shown) against the same SELECT
//   run in raw SQLite, every column of every row read as stored ("x_select").
//   Also, from the benchmark's count of the C++ heap (operator new and
//   delete below): "bytes_per_row", what the form holds after a Search less
//   the rows' text (UTF-16), per row; "peak_x_text", the Search's peak over
//   that text; "text_per_row"; "blocks_per_row", the blocks the Search
//   asked for per row (arrays, which ask for their alignment, counted
//   too). And "heap_x_text", the C library's whole
//   heap after the Search over the text (SQLite's memory too; 0 or
//   meaningless under a sanitizer); "rss_per_row", the process's resident
//   growth across that Search (its free pages given back first) per row.
//   Then the wait a user meets: the first Search of a session, the count
//   form the process's first form, each in a fresh process (this program
//   run again on a copy of the database), against the sqlite3 shell
//   running the same SELECT on the copy with the data layer's page cache,
//   both on this processor, taking turns at going first: "first_ms" its CPU
//   time, "shell_ms" the shell process's (user + system), "first_x_shell"
//   the median of the rounds' ratios, "first_x_statement" the ratio to the
//   shell's timer for the statement alone, "first_paint_ms" the form's
//   first paint, "first_rss_per_row" its resident growth per row; the
//   resident memory before, filled and after the form is closed, and the
//   same wait again after the close (see FreshRoundsAgainstShell).
// - BM_CountTotals: the form's sums over the rows listed against the same
//   sums over the same values held in memory as a plain program holds them,
//   a heap block per row reached through an array of pointers ("x_held").
// - BM_CountSearchAgain: Search with the rows of a Search listed against
//   Search into an empty form ("x_first", goal at most 1.1).
// - BM_CountClear: Clear with the rows listed against Search into an empty
//   form ("x_first").
// - BM_EnquiryTitles/tasks/every/full: the enquiry form opened on task
//   titles matching "Task 1" (about a tenth of the tasks), or "Task" (every
//   one), and closed, against the same SELECT with the same pattern in raw
//   SQLite ("x_select"), on the database with realistic texts (full 0) or
//   with people, place and brief near their columns' limits (full 1, every
//   task only). Beside it the first enquiry of a session, the process's
//   first form, each round in a fresh process, timed until its rows are
//   listed, against the sqlite3 shell's SELECT of the same rows
//   ("first_x_shell", goal 2 at the median, "first_x_shell_over_3" at most
//   one round in seven; see FreshRoundsAgainstShell), and its resident
//   growth a row ("first_rss_per_row", goal 600 bytes with realistic texts,
//   900 with full ones).
//   The fresh rounds also open the form twice more after closing it: the
//   next large forms' waits against the session's first ("again_x_first",
//   "third_x_first", goal 1.2) and the resident memory each close leaves
//   ("closed_over_before_most_mib", goal 64). Listing every task, each
//   round also runs a session whose heap is never trimmed, and the next
//   waits are set against its ("again_x_kept", "third_x_kept", goal 1.2).
// - BM_CountSearchAfterEnquiry: the count form's Search after an enquiry of
//   every task was closed, in a fresh process, against the same Search as
//   its session's first form ("after_enquiry_x_first") and against the
//   sqlite3 shell, each round all three on one processor.
// - BM_OpenTaskWith1000Items: the completed-task form opened on the task
//   with 1,001 income/expenditure rows (and closed again), the task made
//   current first (untimed) as the enquiry's double click makes it, against
//   reading that task's rows of TASK, DETAILS, FILES and FINANCIAL in raw
//   SQLite ("x_rows"); "ours_wall_ms" at 10^4 and 10^5 tasks shows whether
//   it grows with the tables; "income_rows" what the form listed (the run
//   fails below the 1,000 the database put on the task, a hundredth of it
//   in a single run).
// - BM_EnquirySortByTitle/tasks/decreasing: a click on the title header of
//   the enquiry listing every task (the sort order set, the rows sorted:
//   the first click increasing, the second decreasing) against the same
//   click on the count form's item column (text items, as many rows:
//   "x_count") and against what SQLite's sorter adds to the enquiry's
//   SELECT (ORDER BY tasktitle COLLATE NOCASE, read whole, less the plain
//   SELECT: "x_sorter"), the three turning order each round. Then each in
//   a fresh process, the session's first sort ("first_x_count",
//   "first_x_sorter", see FreshSortRounds).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/data/schema.h"
#include "app/mainframe/mainframe.h"
#include "app/pravenorapp.h"
#include "app/views/financial.h"
#include "app/views/search.h"
#include "app/views/searchrecord.h"
#include "app/views/pravenorview.h"
#include "bench/app/bench_data.h"
#include "bench/app/userlike_database.h"
#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "bench/bench_process.h"
#include "platform/base/clock.h"
#include "platform/system/processmemory.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrecords.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportrecorditem.h"
#include "toolkit/report/reportrow.h"
#include "toolkit/report/reportrows.h"
#include "toolkit/report/reportslotpool.h"

// The benchmark's own count of the C++ heap: while counting is on, every
// operator new and delete of the process adds and takes off the usable size
// of each block (its payload with the allocator's rounding, without its
// header). SQLite's own memory (page cache, statements) goes through malloc
// and is not counted. Counting is on only for an untimed Search after the
// timed rounds: its atomics and size look-ups would be charged to our side
// alone, and the program has none of them.
namespace {
// The warm rounds run in this process: its heap is set up as the program
// sets up its own at its start, so a closed form's memory given back and
// faulted in again costs here what it costs the program (both sides of a
// pair share the set-up).
[[maybe_unused]] const pv::HeapSetUp kBenchHeapAsTheProgram = pv::PrepareProcessHeap();

std::atomic<bool> g_counting{false};
std::atomic<long long> g_heapLive{0};
std::atomic<long long> g_heapPeak{0};
std::atomic<long long> g_heapBlocks{0};  // blocks handed out so far

void* Counted(void* block) {
  if (!block || !g_counting.load(std::memory_order_relaxed)) return block;
  g_heapBlocks.fetch_add(1, std::memory_order_relaxed);
  const long long live =
      g_heapLive.fetch_add(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed) +
      static_cast<long long>(malloc_usable_size(block));
  long long peak = g_heapPeak.load(std::memory_order_relaxed);
  while (live > peak && !g_heapPeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {}
  return block;
}

void* CountedAlloc(std::size_t bytes) { return Counted(std::malloc(bytes ? bytes : 1)); }

// Arrays of the grid (a record's items, a collection's rows) ask for their
// element's alignment.
void* CountedAlignedAlloc(std::size_t bytes, std::align_val_t align) {
  const auto a = static_cast<std::size_t>(align);
  return Counted(a <= alignof(std::max_align_t) ? std::malloc(bytes ? bytes : 1)
                                                : std::aligned_alloc(a, (bytes + a - 1) / a * a));
}

void CountedFree(void* block) {
  if (!block) return;
  // A block made before counting began is taken off too: what is live is
  // read as a difference across one Search, and the few such blocks it
  // frees (the last recordset's) are a few hundred bytes among megabytes.
  if (g_counting.load(std::memory_order_relaxed))
    g_heapLive.fetch_sub(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
  std::free(block);
}
}  // namespace

void* operator new(std::size_t bytes) {
  if (void* block = CountedAlloc(bytes)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t bytes) {
  if (void* block = CountedAlloc(bytes)) return block;
  throw std::bad_alloc();
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return CountedAlloc(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return CountedAlloc(bytes); }
void operator delete(void* block) noexcept { CountedFree(block); }
void operator delete[](void* block) noexcept { CountedFree(block); }
void operator delete(void* block, std::size_t) noexcept { CountedFree(block); }
void operator delete[](void* block, std::size_t) noexcept { CountedFree(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { CountedFree(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { CountedFree(block); }
void* operator new(std::size_t bytes, std::align_val_t align) {
  if (void* block = CountedAlignedAlloc(bytes, align)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t bytes, std::align_val_t align) {
  if (void* block = CountedAlignedAlloc(bytes, align)) return block;
  throw std::bad_alloc();
}
void* operator new(std::size_t bytes, std::align_val_t align, const std::nothrow_t&) noexcept {
  return CountedAlignedAlloc(bytes, align);
}
void* operator new[](std::size_t bytes, std::align_val_t align, const std::nothrow_t&) noexcept {
  return CountedAlignedAlloc(bytes, align);
}
void operator delete(void* block, std::align_val_t) noexcept { CountedFree(block); }
void operator delete[](void* block, std::align_val_t) noexcept { CountedFree(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { CountedFree(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { CountedFree(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { CountedFree(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { CountedFree(block); }

// A session whose heap is never trimmed, for the next enquiries to be set
// against (FreshRoundsAgainstShell): in a fresh round's child started with
// kKeepHeapVariable set, the allocator keeps what is freed at the heap's end
// and the program's give-back trims nothing. Every other process trims as
// the program does. Not under a sanitizer, whose allocator has no heap to
// trim (those rounds are then left out).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PV_COUNT_BENCH_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PV_COUNT_BENCH_SANITIZED 1
#endif
namespace {
constexpr const char* kKeepHeapVariable = "PRAVENOR_BENCH_KEEP_HEAP";
bool g_keepHeap = false;
#ifndef PV_COUNT_BENCH_SANITIZED
constexpr bool kHeapCanBeKept = true;
#else
constexpr bool kHeapCanBeKept = false;
#endif
}  // namespace
#ifndef PV_COUNT_BENCH_SANITIZED
extern "C" int malloc_trim(size_t pad) noexcept {
  if (g_keepHeap) return 0;
  using Trim = int (*)(size_t);
  static const auto trim = reinterpret_cast<Trim>(dlsym(RTLD_NEXT, "malloc_trim"));
  return trim ? trim(pad) : 0;
}
#endif

namespace {

using namespace appbench;

// The first and last task days of the generated database: the count
// form's period covers them all.
struct Period {
  double first = 0;
  double last = 0;
};

Period TaskPeriod(sqlite3* db) {
  Period p;
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "select min(tasktime), max(tasktime) from task", -1, &s, nullptr);
  if (sqlite3_step(s) == SQLITE_ROW) {
    p.first = static_cast<double>(static_cast<long long>(sqlite3_column_double(s, 0)));
    p.last = static_cast<double>(static_cast<long long>(sqlite3_column_double(s, 1)) + 1);
  }
  sqlite3_finalize(s);
  return p;
}

Period g_period;

// The count form's statement without a keyword, as raw SQLite text.
constexpr const char* kCountSelect =
    "SELECT Item, income, expenditure, remarks, tasktime,task.taid FROM FINANCIAL INNER JOIN task ON "
    "FINANCIAL.taid=task.taid where tasktime between ? and ?";

long long RawRead(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& bind) {
  long long sink = 0;
  sqlite3_stmt* s = nullptr;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  bind(s);
  while (sqlite3_step(s) == SQLITE_ROW)
    for (int c = 0; c < sqlite3_column_count(s); ++c) sink += ReadColumnAsStored(s, c);
  sqlite3_finalize(s);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  return sink;
}

void BindPeriod(sqlite3_stmt* s) {
  sqlite3_bind_double(s, 1, g_period.first);
  sqlite3_bind_double(s, 2, g_period.last);
}

size_t HeapInUse() { return mallinfo2().uordblks; }

// The counted C++ heap now, and its peak since the last reset.
double CountedLive() { return static_cast<double>(g_heapLive.load()); }
double CountedPeak() { return static_cast<double>(g_heapPeak.load()); }
double CountedBlocks() { return static_cast<double>(g_heapBlocks.load()); }
void ResetCountedPeak() { g_heapPeak.store(g_heapLive.load()); }

// One side of a pair: what is done untimed before it, and what is timed.
struct Side {
  std::function<void()> prepare;
  std::function<void()> run;
};

// Runs both sides once per iteration, alternating which goes first, each
// timed by the thread's CPU time and by the wall clock (preparations are
// not timed). Counter `counter` is the median of the rounds' CPU ratios,
// `counter`_wall that of the wall ratios; ours_wall_ms and base_ms the
// medians of our wall time and the baseline's CPU time. Our CPU time is the
// iteration's (manual) time.
void RunSides(benchmark::State& state, const std::string& counter, const Side& ours, const Side& base) {
  std::vector<double> cpuRatios, wallRatios, oursWall, baseCpu;
  bool oursFirst = true;
  auto timed = [](const Side& side, double& cpu, double& wall) {
    if (side.prepare) side.prepare();
    const double c0 = ThreadSeconds();
    const auto w0 = BenchClock::now();
    side.run();
    wall = Seconds(w0, BenchClock::now());
    cpu = ThreadSeconds() - c0;
  };
  for (auto _ : state) {
    double oc = 0, ow = 0, bc = 0, bw = 0;
    if (oursFirst) {
      timed(ours, oc, ow);
      timed(base, bc, bw);
    } else {
      timed(base, bc, bw);
      timed(ours, oc, ow);
    }
    oursFirst = !oursFirst;
    cpuRatios.push_back(bc > 0 ? oc / bc : 0);
    wallRatios.push_back(bw > 0 ? ow / bw : 0);
    oursWall.push_back(ow);
    baseCpu.push_back(bc);
    state.SetIterationTime(oc);
  }
  state.counters[counter] = Median(cpuRatios);
  state.counters[counter + "_wall"] = Median(wallRatios);
  state.counters["ours_wall_ms"] = Median(oursWall) * 1e3;
  state.counters["base_ms"] = Median(baseCpu) * 1e3;
}

// 10^4 and 10^5 tasks; the once-run in CI takes the first only.
void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000);
  if (!BenchOnce()) b->Arg(100000);
  b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));
}

// `folder` made the program's folder (PRAVENOR_HOME); `folder` itself.
std::string ProgramFolderIs(std::string folder) {
  setenv("PRAVENOR_HOME", folder.c_str(), 1);
  return folder;
}

// Which form a session opens at its start.
enum class FirstForm { Count, None };

// The program started headless on a user-like database, with the count
// form open on the whole period (or no form open).
struct CountSession {
  explicit CountSession(int tasks, UserLikeOptions options = {})
      : CountSession(MakeUserLikeDatabase(tasks, options)) {}
  // On a database made before (by another process too). The program's
  // folder is named before the application object is made: its store takes
  // the database's path from it then.
  explicit CountSession(std::string made, FirstForm first = FirstForm::Count)
      : folder(ProgramFolderIs(std::move(made))) {
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    raw = RawOpen(folder + "/qty.tgd");
    g_period = TaskPeriod(raw);
    AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
    app.InitApplication();
    ok = app.InitInstance();
    if (!ok) return;
    frame = static_cast<CMainFrame*>(app.m_pMainWnd);
    if (first == FirstForm::Count) ok = OpenCountForm();
  }
  // Opens the count form on the whole period.
  bool OpenCountForm() {
    app.OnOpenCount();
    CMDIChildWnd* child = frame->MDIGetActive();
    view = child ? dynamic_cast<CFinancialView*>(child->GetActiveView()) : nullptr;
    if (!view) return false;
    view->m_start = COleDateTime(static_cast<DATE>(g_period.first));
    view->m_end = COleDateTime(static_cast<DATE>(g_period.last));
    view->UpdateData(FALSE);
    return true;
  }
  // The CPU time of the active form's first paint, every part of it drawn.
  double PaintActiveForm() {
    CMDIChildWnd* child = frame->MDIGetActive();
    if (!child) return 0;
    const double start = ThreadSeconds();
    child->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return ThreadSeconds() - start;
  }
  // Closes the active form as its close box does.
  void CloseActiveForm() {
    if (CMDIChildWnd* child = frame->MDIGetActive()) child->SendMessage(WM_CLOSE);
    view = nullptr;
    AfxDeleteTempMaps();
  }
  ~CountSession() {
    sqlite3_close_v2(raw);
    if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd) app.m_pMainWnd->DestroyWindow();
    AfxDeleteTempMaps();
    RemoveFolder(folder);
  }
  int Rows() const { return view->m_wndItems.GetBodyRows()->GetCount(); }

  std::string folder;
  CPravenorApp app;
  CMainFrame* frame = nullptr;
  CFinancialView* view = nullptr;
  sqlite3* raw = nullptr;
  bool ok = false;
};

// The text the listed rows hold, in bytes of UTF-16.
double RowsText(CFinancialView& view) {
  double units = 0;
  CTKReportRows* rows = view.m_wndItems.GetBodyRows();
  for (int i = 0; i < rows->GetCount(); ++i) {
    CTKReportRecord* record = rows->GetAt(i)->GetRecord();
    for (int k : {0, 3}) units += record->GetItem(k)->GetCaption(nullptr).GetLength();
  }
  return units * 2;
}

// Removes a folder made by CopyDatabaseFolder; this process's own settings
// stay as they are.
void RemoveCopy(const std::string& folder) {
  const std::string cmd = "rm -rf '" + folder + "'";
  if (std::system(cmd.c_str()) != 0) std::abort();
}

// In a fresh process started by FreshRoundsAgainstShell: the program
// started on its copy of the parent's database with `first` open, `wait`
// (what the user waits for, answering the rows it listed) timed, the form's
// first paint timed, the form closed, and the process's resident memory
// taken before, filled and closed. Then the next large forms' first waits,
// twice: `reopen` (untimed) and `wait` again, timed, the form closed again,
// what each close left above what the process held before its form taken.
// The process then ends.
template <typename Reopen, typename Wait>
void FreshRoundOfTheSession(FirstForm first, Reopen reopen, Wait wait) {
  pv::PrepareProcessHeap();  // as the program does first
  if (kHeapCanBeKept && std::getenv(kKeepHeapVariable)) {
    g_keepHeap = true;
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
  }
  CountSession s(FreshRoundData(), first);
  FreshRound round;
  if (s.ok) {
    round.residentBefore = ResidentBytes();
    const double start = ThreadSeconds();
    const double rows = wait(s);
    round.cpuSeconds = ThreadSeconds() - start;
    round.residentBytes = ResidentBytes() - round.residentBefore;
    round.paintSeconds = s.PaintActiveForm();
    round.residentFilled = ResidentBytes();
    s.CloseActiveForm();
    round.residentClosed = ResidentBytes();
    round.closedOverBeforeMost = round.residentClosed - round.residentBefore;
    round.ok = rows > 0;
    for (double* seconds : {&round.againSeconds, &round.thirdSeconds}) {
      const double before = ResidentBytes();
      const bool reopened = reopen(s);
      const double again = ThreadSeconds();
      const double rowsAgain = reopened ? wait(s) : 0;
      *seconds = ThreadSeconds() - again;
      s.CloseActiveForm();
      round.closedOverBeforeMost = std::max(round.closedOverBeforeMost, ResidentBytes() - before);
      round.ok = round.ok && rowsAgain == rows;
    }
  }
  EndFreshRound(round);
}

// The first Search of a session, the count form the process's first form.
void FirstSearchOfTheSession() {
  FreshRoundOfTheSession(
      FirstForm::Count, [](CountSession& s) { return s.OpenCountForm(); },
      [](CountSession& s) {
        s.view->OnSearch();
        return static_cast<double>(s.Rows());
      });
}

void WriteText(const std::string& path, const std::string& text) {
  if (FILE* f = std::fopen(path.c_str(), "w")) {
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
}

// Benchmark `name`'s first round (as "BM_Pair/10000"), each in a fresh
// process on a copy of `s`'s database, against the sqlite3 shell running
// `select` on the same file with the data layer's page cache (its rows to
// /dev/null, its timer on), both on this processor, their order turning
// every round, ten rounds. "first_ms" is the first round's CPU time, "shell_ms" the
// shell's whole process's (user + system), "first_x_shell" the median of
// the rounds' ratios, "first_x_shell_max" the largest and
// "first_x_shell_over_3" how many were above 3; "statement_ms" the shell's timer's CPU time for the
// statement alone and "first_x_statement" the first round over it;
// "first_paint_ms" the form's first paint after the round;
// "first_rss_per_row" the resident growth across the round per row listed;
// "rss_before_mib", "rss_filled_mib", "rss_closed_mib" the process's
// resident memory before the round, with the form filled and painted, and
// once it is closed, "closed_over_before_mib" the last less the first;
// "again_ms" and "again_x_shell" the same wait once more after the close
// (the next large form's first wait), "third_ms" once more after that one
// closed, "again_x_first" and "third_x_first" their medians over the first
// wait's, "later_x_shell_max" the slowest of them against the shell in any
// round and "later_x_shell_over_3" in how many rounds one of them was above
// 3, and "closed_over_before_most_mib" the most any of a round's three
// closes left above what the process held before its form. With
// `keptHeapSide`, each round also runs the same session with a heap that
// is never trimmed (kKeepHeapVariable), the three processes taking turns:
// "kept_again_ms", "kept_third_ms" its next waits, "again_x_kept" and
// "third_x_kept" ours over them (medians), "kept_closed_over_before_most_mib"
// the most its closes left.
void FreshRoundsAgainstShell(benchmark::State& state, const std::string& name, const CountSession& s,
                             const std::string& select, double rows, bool keptHeapSide = false) {
  // A copy of the file in a folder of its own: a second session does not
  // start on a folder a running one holds.
  const std::string folder = CopyDatabaseFolder(s.folder, "-fresh");
  if (folder.empty()) return state.SkipWithError("the database could not be copied");
  std::vector<double> ours, shell, ratios, resident, statement, statementRatios, paint, before, filled, closed, kept,
      again, againRatios, third, laterRatios, keptAgain, keptThird;
  double keptMost = 0, keptHeapMost = 0;
  const int sides = keptHeapSide && kHeapCanBeKept ? 3 : 2;
  const std::string shellInput = folder + "/shell.sql";
  const std::string shellTimes = folder + "/shell-times.txt";
  WriteText(shellInput, TimedShellInput(select + ";\n"));
  for (int round = 0; round < BenchIterations(10); ++round) {
    const int cpu = RoundCpu();
    FreshRound first, keptHeap;
    Run base;
    bool shellRan = false;
    for (int k = 0; k < sides; ++k) {
      const int side = (round + k) % sides;
      if (side == 0) {
        first = RunFreshRound(name, folder, cpu);
      } else if (side == 2) {
        setenv(kKeepHeapVariable, "1", 1);
        keptHeap = RunFreshRound(name, folder, cpu);
        unsetenv(kKeepHeapVariable);
      } else {
#ifdef SQLITE3_SHELL
        base = RunProcess(ShellCommand(SQLITE3_SHELL, folder + "/qty.tgd"), shellInput, cpu, {}, shellTimes);
        shellRan = base.ok;
#endif
      }
    }
    if (sides == 3 && keptHeap.ok) {
      keptAgain.push_back(keptHeap.againSeconds);
      keptThird.push_back(keptHeap.thirdSeconds);
      keptHeapMost = std::max(keptHeapMost, keptHeap.closedOverBeforeMost / (1024.0 * 1024.0));
    }
    if (!first.ok) {
      RemoveCopy(folder);
      return state.SkipWithError("the first round in a fresh process failed");
    }
    constexpr double kMiB = 1024.0 * 1024.0;
    ours.push_back(first.cpuSeconds);
    resident.push_back(rows > 0 ? first.residentBytes / rows : 0);
    paint.push_back(first.paintSeconds);
    before.push_back(first.residentBefore / kMiB);
    filled.push_back(first.residentFilled / kMiB);
    closed.push_back(first.residentClosed / kMiB);
    kept.push_back((first.residentClosed - first.residentBefore) / kMiB);
    keptMost = std::max(keptMost, first.closedOverBeforeMost / kMiB);
    again.push_back(first.againSeconds);
    third.push_back(first.thirdSeconds);
    if (shellRan) {
      shell.push_back(base.cpuSeconds);
      ratios.push_back(first.cpuSeconds / base.cpuSeconds);
      againRatios.push_back(first.againSeconds / base.cpuSeconds);
      laterRatios.push_back(std::max(first.againSeconds, first.thirdSeconds) / base.cpuSeconds);
      const double alone = StatementSeconds(shellTimes);
      if (alone > 0) {
        statement.push_back(alone);
        statementRatios.push_back(first.cpuSeconds / alone);
      }
    }
  }
  RemoveCopy(folder);
  state.counters["first_ms"] = Median(ours) * 1e3;
  state.counters["first_paint_ms"] = Median(paint) * 1e3;
  state.counters["first_rss_per_row"] = Median(resident);
  state.counters["rss_before_mib"] = Median(before);
  state.counters["rss_filled_mib"] = Median(filled);
  state.counters["rss_closed_mib"] = Median(closed);
  state.counters["closed_over_before_mib"] = Median(kept);
  state.counters["closed_over_before_most_mib"] = keptMost;
  state.counters["again_ms"] = Median(again) * 1e3;
  state.counters["third_ms"] = Median(third) * 1e3;
  // The next large forms against the session's first, medians of the rounds.
  if (Median(ours) > 0) {
    state.counters["again_x_first"] = Median(again) / Median(ours);
    state.counters["third_x_first"] = Median(third) / Median(ours);
  }
  if (!keptAgain.empty() && Median(keptAgain) > 0 && Median(keptThird) > 0) {
    state.counters["kept_again_ms"] = Median(keptAgain) * 1e3;
    state.counters["kept_third_ms"] = Median(keptThird) * 1e3;
    state.counters["again_x_kept"] = Median(again) / Median(keptAgain);
    state.counters["third_x_kept"] = Median(third) / Median(keptThird);
    state.counters["kept_closed_over_before_most_mib"] = keptHeapMost;
  }
  if (!ratios.empty()) {
    state.counters["shell_ms"] = Median(shell) * 1e3;
    state.counters["first_x_shell"] = Median(ratios);
    // Every round, not only the median: the slowest, and how many went past 3.
    state.counters["first_x_shell_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["first_x_shell_over_3"] =
        static_cast<double>(std::count_if(ratios.begin(), ratios.end(), [](double r) { return r > 3; }));
    state.counters["again_x_shell"] = Median(againRatios);
    state.counters["later_x_shell_max"] = *std::max_element(laterRatios.begin(), laterRatios.end());
    state.counters["later_x_shell_over_3"] =
        static_cast<double>(std::count_if(laterRatios.begin(), laterRatios.end(), [](double r) { return r > 3; }));
  }
  if (!statementRatios.empty()) {
    state.counters["statement_ms"] = Median(statement) * 1e3;
    state.counters["first_x_statement"] = Median(statementRatios);
  }
}

// The count form's statement over the whole period, as the shell runs it.
std::string CountSelectText() {
  char period[128];
  std::snprintf(period, sizeof period, " between %.17g and %.17g", g_period.first, g_period.last);
  return std::string(kCountSelect).substr(0, std::string(kCountSelect).find(" between")) + period;
}

// The first Search of a session, each in a fresh process, against the
// shell's SELECT of the same rows.
void FirstSearchesInFreshProcesses(benchmark::State& state, const CountSession& s, double rows) {
  FreshRoundsAgainstShell(state, "BM_CountFirstSearch/" + std::to_string(state.range(0)), s, CountSelectText(), rows);
}

void BM_CountFirstSearch(benchmark::State& state) {
  if (FreshRoundOut()) FirstSearchOfTheSession();
  CountSession s(static_cast<int>(state.range(0)));
  if (!s.ok) return state.SkipWithError("start-up failed");
  long long sink = 0;
  RunSides(state, "x_select", {[&] { s.view->OnClear(); }, [&] { s.view->OnSearch(); }},
           {nullptr, [&] { sink += RawRead(s.raw, kCountSelect, BindPeriod); }});
  benchmark::DoNotOptimize(sink);
  // One more Search into the cleared form, untimed, with the heap counted,
  // on fresh pages: the free ones go back to the system first.
  s.view->OnClear();
  // The grid's slot pool keeps its empty regions for the next list: given
  // back, the counted Search maps its own, and they are counted whole (they
  // are no heap blocks: the pool's statistics count them).
  TKReportSlotGiveBack();
  const std::size_t regionsBefore = TKReportSlotStatistics().nRegions;
  ReleaseFreeHeap();
  const double residentBefore = ResidentBytes();
  const double heapBefore = static_cast<double>(HeapInUse());
  g_counting.store(true);
  const double countedBefore = CountedLive();
  ResetCountedPeak();
  const double blocksBefore = CountedBlocks();
  s.view->OnSearch();
  const double countedPeak = CountedPeak();
  const double blocksAfter = CountedBlocks();
  const double countedAfter = CountedLive();
  g_counting.store(false);
  const double regionBytes =
      static_cast<double>(TKReportSlotStatistics().nRegions - regionsBefore) * kTKReportSlotRegionBytes;
  const double heapAfter = static_cast<double>(HeapInUse());
  const double residentAfter = ResidentBytes();
  const double rows = s.Rows();
  const double text = RowsText(*s.view);
  state.counters["rows"] = rows;
  state.counters["text_per_row"] = rows > 0 ? text / rows : 0;
  // Counted: what the form's rows hold beyond their text, per row, and the
  // Search's peak over the text.
  state.counters["bytes_per_row"] = rows > 0 ? (countedAfter + regionBytes - countedBefore - text) / rows : 0;
  state.counters["peak_x_text"] = text > 0 ? (countedPeak + regionBytes - countedBefore) / text : 0;
  // The blocks the Search asked the heap for, per row (those freed again
  // during it too): the allocator's work and the first writes they bring.
  state.counters["blocks_per_row"] = rows > 0 ? (blocksAfter - blocksBefore) / rows : 0;
  // The C library's whole heap (SQLite's memory too; 0 or meaningless under
  // a sanitizer).
  state.counters["heap_x_text"] = text > 0 ? (heapAfter - heapBefore) / text : 0;
  // What the pages the Search touched take, per row: the blocks' headers,
  // the allocator's rounding and its bookkeeping beside what was counted.
  state.counters["rss_per_row"] = rows > 0 ? (residentAfter - residentBefore) / rows : 0;
  FirstSearchesInFreshProcesses(state, s, rows);
}
BENCHMARK(BM_CountFirstSearch)->Apply(Sizes);

// A listed row as a plain program would hold it: its own heap block, reached
// through an array of pointers, as the grid reaches its records.
struct HeldRow {
  double income = 0;
  double expenditure = 0;
  bool excluded = false;
};

void BM_CountTotals(benchmark::State& state) {
  CountSession s(static_cast<int>(state.range(0)));
  if (!s.ok) return state.SkipWithError("start-up failed");
  s.view->OnSearch();
  // The values the form lists, copied once, untimed, in the rows' order.
  std::vector<std::unique_ptr<HeldRow>> held;
  CTKReportRows* rows = s.view->m_wndItems.GetBodyRows();
  for (int i = 0; i < rows->GetCount(); ++i) {
    CTKReportRecord* record = rows->GetAt(i)->GetRecord();
    auto row = std::make_unique<HeldRow>();
    row->income = static_cast<CTKReportRecordItemNumber*>(record->GetItem(1))->GetValue();
    row->expenditure = static_cast<CTKReportRecordItemNumber*>(record->GetItem(2))->GetValue();
    row->excluded = record->GetItem(CFinancialView::kExcludeItem)->GetCheckedState() != 0;
    held.push_back(std::move(row));
  }
  double sink = 0;
  RunSides(state, "x_held", {nullptr, [&] { s.view->RecalcTotals(); }}, {nullptr, [&] {
                                                                           double income = 0, spent = 0;
                                                                           for (const auto& row : held) {
                                                                             if (row->excluded) continue;
                                                                             income += row->income;
                                                                             spent += row->expenditure;
                                                                           }
                                                                           sink += income - spent;
                                                                         }});
  benchmark::DoNotOptimize(sink);
  state.counters["rows"] = s.Rows();
}
BENCHMARK(BM_CountTotals)->Apply(Sizes);

// `again`: Search with rows listed; else Clear with rows listed. Against
// Search into an empty form.
void RunAgainstFirstSearch(benchmark::State& state, bool again) {
  CountSession s(static_cast<int>(state.range(0)));
  if (!s.ok) return state.SkipWithError("start-up failed");
  auto listed = [&] {
    if (s.Rows() == 0) s.view->OnSearch();
  };
  RunSides(state, "x_first",
           {listed,
            [&] {
              if (again) s.view->OnSearch();
              else s.view->OnClear();
            }},
           {[&] { s.view->OnClear(); }, [&] { s.view->OnSearch(); }});
  state.counters["rows"] = s.Rows();
}

void BM_CountSearchAgain(benchmark::State& state) { RunAgainstFirstSearch(state, true); }
BENCHMARK(BM_CountSearchAgain)->Apply(Sizes);

void BM_CountClear(benchmark::State& state) { RunAgainstFirstSearch(state, false); }
BENCHMARK(BM_CountClear)->Apply(Sizes);

// The enquiry's database: realistic texts (0), or people, place and brief
// near their columns' limits (1).
UserLikeOptions EnquiryTexts(const benchmark::State& state) {
  UserLikeOptions options;
  if (state.range(2) != 0) options.texts = UserTexts::Full;
  return options;
}

// The enquiry's keyword: a tenth of the task titles ("Task 1", "Task 10",
// ...), or every one.
const char16_t* EnquiryKeyword(const benchmark::State& state) { return state.range(1) ? u"Task" : u"Task 1"; }

constexpr const char* kEnquirySelect =
    "select taid,tid,tasktype,tasktitle,personnel,place,tasktime,brief from task where tasktitle like ";

// Opens the enquiry on task titles matching `keyword`; the rows it lists
// (the form stays open).
double OpenEnquiry(CountSession& s, const char16_t* keyword) {
  s.frame->SetEnquiryRange(u"tasktitle");
  s.frame->SetEnquiryKeyword(keyword);
  s.app.OpenEnquiryView();
  CMDIChildWnd* child = s.frame->MDIGetActive();
  auto* search = child ? dynamic_cast<CSearchView*>(child->GetActiveView()) : nullptr;
  return search ? search->m_wndResults.GetBodyRows()->GetCount() : 0;
}

// The first enquiry of a session, the process's first form, timed until
// its rows are listed.
void FirstEnquiryOfTheSession(const benchmark::State& state) {
  FreshRoundOfTheSession(
      FirstForm::None, [](CountSession&) { return true; },
      [&](CountSession& s) { return OpenEnquiry(s, EnquiryKeyword(state)); });
}

void BM_EnquiryTitles(benchmark::State& state) {
  if (FreshRoundOut()) FirstEnquiryOfTheSession(state);
  CountSession s(static_cast<int>(state.range(0)), EnquiryTexts(state));
  if (!s.ok) return state.SkipWithError("start-up failed");
  const std::string pattern = "%" + pv::Utf16ToUtf8(EnquiryKeyword(state)) + "%";
  long long sink = 0;
  double rows = 0;
  RunSides(state, "x_select",
           {nullptr,
            [&] {
              rows = OpenEnquiry(s, EnquiryKeyword(state));
              if (CMDIChildWnd* child = s.frame->MDIGetActive()) child->DestroyWindow();
            }},
           {nullptr, [&] {
              sink += RawRead(s.raw, (std::string(kEnquirySelect) + "?").c_str(), [&](sqlite3_stmt* st) {
                sqlite3_bind_text(st, 1, pattern.c_str(), -1, SQLITE_STATIC);
              });
            }});
  benchmark::DoNotOptimize(sink);
  state.counters["rows"] = rows;
  const bool every = state.range(1) != 0;
  FreshRoundsAgainstShell(state,
                          "BM_EnquiryTitles/" + std::to_string(state.range(0)) + "/" + std::to_string(state.range(1)) +
                              "/" + std::to_string(state.range(2)),
                          s, std::string(kEnquirySelect) + "'" + pattern + "'", rows, every);
}
// 10^4 and 10^5 tasks, a tenth of them listed and every one; the once-run
// in CI takes the first only.
void EnquirySizes(benchmark::internal::Benchmark* b) {
  for (int tasks : {10000, 100000})
    for (int every : {0, 1})
      if (!BenchOnce() || (tasks == 10000 && every == 0)) b->Args({tasks, every});
  b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));
}
// The same, with realistic texts; every one with full texts too. The once-run in CI takes the first
// only.
void EnquiryTitleSizes(benchmark::internal::Benchmark* b) {
  for (int tasks : {10000, 100000})
    for (int every : {0, 1})
      for (int full : {0, 1})
        if ((every || !full) && (!BenchOnce() || (tasks == 10000 && every == 0))) b->Args({tasks, every, full});
  b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));
}
BENCHMARK(BM_EnquiryTitles)->Apply(EnquiryTitleSizes);

// In a fresh process: the program started with no form open, the enquiry
// listing every task opened and closed (untimed), then the count form's
// Search over the whole period timed: the next large form after a large
// one closed. Resident memory before the enquiry, with it listed and once
// it is closed.
void CountSearchAfterAClosedEnquiry() {
  pv::PrepareProcessHeap();  // as the program does first
  CountSession s(FreshRoundData(), FirstForm::None);
  FreshRound round;
  if (s.ok) {
    round.residentBefore = ResidentBytes();
    const double listed = OpenEnquiry(s, u"Task");
    round.residentFilled = ResidentBytes();
    s.CloseActiveForm();
    round.residentClosed = ResidentBytes();
    round.closedOverBeforeMost = round.residentClosed - round.residentBefore;
    if (listed > 0 && s.OpenCountForm()) {
      const double start = ThreadSeconds();
      s.view->OnSearch();
      round.cpuSeconds = ThreadSeconds() - start;
      round.ok = s.Rows() > 0;
    }
  }
  EndFreshRound(round);
}

// The count form's Search after a closed enquiry of every task, against the
// same Search as its session's first form (BM_CountFirstSearch's fresh
// round) and the shell's SELECT of the same rows: each round the three
// processes on this processor, the two sessions taking turns at going
// first, the shell between them, ten rounds. "after_enquiry_ms" and
// "first_ms" the medians of the two Searches' CPU times,
// "after_enquiry_x_first" the first over the second; "after_enquiry_x_shell"
// the median of the rounds' ratios to the shell's whole process and
// "x_shell_max" the slowest of either Search against it in any round,
// "after_enquiry_over_3" in how many rounds the Search after the enquiry
// was above 3 times it;
// "enquiry_closed_over_before_mib" the most the enquiry's close left above
// what the process held before it.
void BM_CountSearchAfterEnquiry(benchmark::State& state) {
  if (FreshRoundOut()) CountSearchAfterAClosedEnquiry();
  CountSession s(static_cast<int>(state.range(0)));
  if (!s.ok) return state.SkipWithError("start-up failed");
  const std::string folder = CopyDatabaseFolder(s.folder, "-fresh");
  if (folder.empty()) return state.SkipWithError("the database could not be copied");
  const std::string shellInput = folder + "/shell.sql";
  const std::string shellTimes = folder + "/shell-times.txt";
  WriteText(shellInput, TimedShellInput(CountSelectText() + ";\n"));
  const std::string size = std::to_string(state.range(0));
  std::vector<double> after, first, ratios;
  double slowest = 0, keptMost = 0;
  int lateOver3 = 0;
  for (auto _ : state) {
    const int cpu = RoundCpu();
    const bool afterFirst = after.size() % 2 == 0;
    const FreshRound one =
        RunFreshRound(afterFirst ? "BM_CountSearchAfterEnquiry/" + size : "BM_CountFirstSearch/" + size, folder, cpu);
    Run base;
#ifdef SQLITE3_SHELL
    base = RunProcess(ShellCommand(SQLITE3_SHELL, folder + "/qty.tgd"), shellInput, cpu, {}, shellTimes);
#endif
    const FreshRound two =
        RunFreshRound(afterFirst ? "BM_CountFirstSearch/" + size : "BM_CountSearchAfterEnquiry/" + size, folder, cpu);
    if (!one.ok || !two.ok) {
      RemoveCopy(folder);
      return state.SkipWithError("a round in a fresh process failed");
    }
    const FreshRound& late = afterFirst ? one : two;
    const FreshRound& early = afterFirst ? two : one;
    after.push_back(late.cpuSeconds);
    first.push_back(early.cpuSeconds);
    keptMost = std::max(keptMost, late.closedOverBeforeMost / (1024.0 * 1024.0));
    if (base.ok && base.cpuSeconds > 0) {
      ratios.push_back(late.cpuSeconds / base.cpuSeconds);
      slowest = std::max({slowest, late.cpuSeconds / base.cpuSeconds, early.cpuSeconds / base.cpuSeconds});
      if (late.cpuSeconds > 3 * base.cpuSeconds) ++lateOver3;
    }
    state.SetIterationTime(late.cpuSeconds);
  }
  RemoveCopy(folder);
  state.counters["after_enquiry_ms"] = Median(after) * 1e3;
  state.counters["first_ms"] = Median(first) * 1e3;
  if (Median(first) > 0) state.counters["after_enquiry_x_first"] = Median(after) / Median(first);
  state.counters["enquiry_closed_over_before_mib"] = keptMost;
  if (!ratios.empty()) {
    state.counters["after_enquiry_x_shell"] = Median(ratios);
    state.counters["x_shell_max"] = slowest;
    state.counters["after_enquiry_over_3"] = lateOver3;
  }
}
// 10^5 tasks; the once-run in CI takes 10^4 (a hundredth of it).
BENCHMARK(BM_CountSearchAfterEnquiry)
    ->Arg(BenchOnce() ? 10000 : 100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(10));

void BM_OpenTaskWith1000Items(benchmark::State& state) {
  CountSession s(static_cast<int>(state.range(0)));
  if (!s.ok) return state.SkipWithError("start-up failed");
  long long sink = 0;
  bool opened = true;
  int incomeRows = 0;
  auto bindTask = [](sqlite3_stmt* st) { sqlite3_bind_int(st, 1, kLongAccountTask); };
  RunSides(state, "x_rows",
           {// As the enquiry's double click does: the task and its work become
            // the current ones (the work tree selects the task), then the form
            // opens on them.
            [&] { opened = opened && MakeTaskWorkCurrent(kLongAccountTask); },
            [&] {
              OpenTaskFormFor(kLongAccountTask, kTaskCompleted);
              CMDIChildWnd* child = s.frame->MDIGetActive();
              auto* form = child ? dynamic_cast<CPravenorView*>(child->GetActiveView()) : nullptr;
              opened = opened && form;
              if (form) incomeRows = form->m_incomeGrid.GetBodyRows()->GetCount();
              if (child) child->DestroyWindow();
            }},
           {nullptr, [&] {
              sink += RawRead(s.raw, "select * from task where taid=?", bindTask);
              sink += RawRead(s.raw, "select * from details where taid=?", bindTask);
              sink += RawRead(s.raw, "select * from files where taid=?", bindTask);
              sink += RawRead(s.raw, "select * from financial where taid=?", bindTask);
            }});
  benchmark::DoNotOptimize(sink);
  state.counters["income_rows"] = incomeRows;
  if (!opened) state.SkipWithError("the task's form did not open");
  else if (incomeRows < BenchSize(1000)) state.SkipWithError("the form did not list the task's income rows");
}
BENCHMARK(BM_OpenTaskWith1000Items)->Apply(Sizes);

// ---- a header click on a large list ------------------------------------------------------------

// Which side a fresh round of BM_EnquirySortByTitle times (set by the
// parent for its child).
constexpr const char* kSortSideVariable = "PRAVENOR_BENCH_SORT_SIDE";
enum class SortSide { Enquiry, Count, Sqlite };

// The enquiry's title column and the count form's item column (text).
constexpr int kEnquiryTitleItem = 3;
constexpr int kCountItemItem = 0;

// What a click on the header of the grid's column showing `item` does:
// the first click sorts by it increasing, the next one turns the order.
void ClickHeader(CTKReportControl& grid, int item) {
  CTKReportColumn* column = grid.GetColumns()->Find(item);
  CTKReportColumnOrder* sorts = grid.GetColumns()->GetSortOrder();
  const bool listed = sorts->IndexOf(column) >= 0;
  sorts->Clear();
  sorts->Add(column);
  if (listed) column->SetSortIncreasing(!column->IsSortedIncreasing());
  grid.ReSortRows();
}

// The grid back in the order it was listed in, sorted by nothing, then
// clicked once when the click to time is the second (decreasing).
void UnsortThenClickBefore(CTKReportControl& grid, int item, bool decreasing) {
  grid.GetColumns()->GetSortOrder()->Clear();
  grid.GetColumns()->Find(item)->SetSortIncreasing(TRUE);
  grid.RebuildRows();
  if (decreasing) ClickHeader(grid, item);
}

CTKReportControl* EnquiryGrid(CountSession& s) {
  CMDIChildWnd* child = s.frame->MDIGetActive();
  auto* search = child ? dynamic_cast<CSearchView*>(child->GetActiveView()) : nullptr;
  return search ? &search->m_wndResults : nullptr;
}

// The enquiry of every task opened in the session (of every title holding
// `keyword`): its grid, or null.
CTKReportControl* EveryTaskEnquiry(CountSession& s, const char16_t* keyword = u"Task") {
  return OpenEnquiry(s, keyword) > 0 ? EnquiryGrid(s) : nullptr;
}

// The set-up the title-click pairs share: the session started, the count
// form's Search run when asked (its grid the baseline's), the enquiry of
// every task listed. Its grid, or null with the benchmark skipped.
CTKReportControl* ListEveryTask(benchmark::State& state, CountSession& s, bool countSearch) {
  if (!s.ok) {
    state.SkipWithError("start-up failed");
    return nullptr;
  }
  if (countSearch) s.view->OnSearch();
  CTKReportControl* enquiry = EveryTaskEnquiry(s);
  if (!enquiry) state.SkipWithError("the enquiry did not open");
  return enquiry;
}

// In a fresh round's process: the heap set up as the program sets it
// first, and the side the parent named.
SortSide FreshSortSide() {
  pv::PrepareProcessHeap();
  const char* named = std::getenv(kSortSideVariable);
  return static_cast<SortSide>(named ? std::atoi(named) : 0);
}

// The enquiry's SELECT of every task, and the same sorted by SQLite.
std::string EveryTaskSelect() { return std::string(kEnquirySelect) + "'%Task%'"; }
std::string EveryTaskSelectSorted(bool decreasing) {
  return EveryTaskSelect() + " order by tasktitle collate nocase" + (decreasing ? " desc" : "");
}

// The CPU time SQLite's sorter adds to the enquiry's SELECT: the sorted
// SELECT less the plain one, both read whole, the file's pages warm.
double SqliteSorterSeconds(sqlite3* db, bool decreasing) {
  auto none = [](sqlite3_stmt*) {};
  long long sink = RawRead(db, EveryTaskSelect().c_str(), none);
  double start = ThreadSeconds();
  sink += RawRead(db, EveryTaskSelect().c_str(), none);
  const double plain = ThreadSeconds() - start;
  start = ThreadSeconds();
  sink += RawRead(db, EveryTaskSelectSorted(decreasing).c_str(), none);
  const double sorted = ThreadSeconds() - start;
  benchmark::DoNotOptimize(sink);
  return sorted - plain;
}

// In a fresh process: the side the parent named, on its copy of the
// database, the click (or SQLite's sorter) timed once; the process then ends.
[[noreturn]] void SortRoundOfTheSession(const benchmark::State& state) {
  const SortSide side = FreshSortSide();
  const bool decreasing = state.range(1) != 0;
  FreshRound round;
  if (side == SortSide::Sqlite) {
    sqlite3* db = RawOpen(FreshRoundData() + "/qty.tgd");
    round.cpuSeconds = SqliteSorterSeconds(db, decreasing);
    sqlite3_close_v2(db);
    round.ok = true;
    EndFreshRound(round);
  }
  CountSession s(FreshRoundData(), side == SortSide::Count ? FirstForm::Count : FirstForm::None);
  CTKReportControl* grid = nullptr;
  int item = kCountItemItem;
  if (s.ok && side == SortSide::Count) {
    s.view->OnSearch();
    grid = &s.view->m_wndItems;
  } else if (s.ok && (grid = EveryTaskEnquiry(s)) != nullptr) {
    item = kEnquiryTitleItem;
  }
  if (grid) {
    if (decreasing) ClickHeader(*grid, item);
    const double start = ThreadSeconds();
    ClickHeader(*grid, item);
    round.cpuSeconds = ThreadSeconds() - start;
    round.ok = true;
  }
  EndFreshRound(round);
}

// The three sides each in a fresh process on one processor, their order
// turning each round: "first_ms", "first_count_ms", "first_sorter_ms" the
// medians, "first_x_count" and "first_x_sorter" those of the rounds'
// ratios, "first_x_count_max" and "first_x_sorter_max" the largest.
void FreshSortRounds(benchmark::State& state, const CountSession& s) {
  const std::string folder = CopyDatabaseFolder(s.folder, "-fresh");
  if (folder.empty()) return state.SkipWithError("the database could not be copied");
  const std::string name =
      "BM_EnquirySortByTitle/" + std::to_string(state.range(0)) + "/" + std::to_string(state.range(1));
  std::vector<double> ours, count, sorter, countRatios, sorterRatios;
  for (int round = 0; round < BenchIterations(5); ++round) {
    const int cpu = RoundCpu();
    double seconds[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      const int side = (round + k) % 3;
      setenv(kSortSideVariable, std::to_string(side).c_str(), 1);
      const FreshRound r = RunFreshRound(name, folder, cpu);
      if (!r.ok) {
        unsetenv(kSortSideVariable);
        RemoveCopy(folder);
        return state.SkipWithError("a sort round in a fresh process failed");
      }
      seconds[side] = r.cpuSeconds;
    }
    ours.push_back(seconds[0]);
    count.push_back(seconds[1]);
    sorter.push_back(seconds[2]);
    if (seconds[1] > 0) countRatios.push_back(seconds[0] / seconds[1]);
    if (seconds[2] > 0) sorterRatios.push_back(seconds[0] / seconds[2]);
  }
  unsetenv(kSortSideVariable);
  RemoveCopy(folder);
  state.counters["first_ms"] = Median(ours) * 1e3;
  state.counters["first_count_ms"] = Median(count) * 1e3;
  state.counters["first_sorter_ms"] = Median(sorter) * 1e3;
  if (!countRatios.empty()) {
    state.counters["first_x_count"] = Median(countRatios);
    state.counters["first_x_count_max"] = *std::max_element(countRatios.begin(), countRatios.end());
  }
  if (!sorterRatios.empty()) {
    state.counters["first_x_sorter"] = Median(sorterRatios);
    state.counters["first_x_sorter_max"] = *std::max_element(sorterRatios.begin(), sorterRatios.end());
  }
}

void BM_EnquirySortByTitle(benchmark::State& state) {
  if (FreshRoundOut()) SortRoundOfTheSession(state);
  CountSession s(static_cast<int>(state.range(0)));
  CTKReportControl* enquiry = ListEveryTask(state, s, true);
  if (!enquiry) return;
  const bool decreasing = state.range(1) != 0;
  CTKReportControl& countGrid = s.view->m_wndItems;
  std::vector<double> countRatios, sorterRatios, countCpu, sorterCpu;
  int turn = 0;
  for (auto _ : state) {
    double ours = 0, count = 0, sorter = 0;
    auto click = [&](CTKReportControl& grid, int item, double& seconds) {
      UnsortThenClickBefore(grid, item, decreasing);
      const double start = ThreadSeconds();
      ClickHeader(grid, item);
      seconds = ThreadSeconds() - start;
    };
    for (int k = 0; k < 3; ++k) {
      switch ((turn + k) % 3) {
        case 0:
          click(*enquiry, kEnquiryTitleItem, ours);
          break;
        case 1:
          click(countGrid, kCountItemItem, count);
          break;
        default:
          sorter = SqliteSorterSeconds(s.raw, decreasing);
          break;
      }
    }
    ++turn;
    if (count > 0) countRatios.push_back(ours / count);
    if (sorter > 0) sorterRatios.push_back(ours / sorter);
    countCpu.push_back(count);
    sorterCpu.push_back(sorter);
    state.SetIterationTime(ours);
  }
  state.counters["rows"] = enquiry->GetRows()->GetCount();
  state.counters["count_rows"] = countGrid.GetRows()->GetCount();
  state.counters["x_count"] = Median(countRatios);
  state.counters["x_sorter"] = Median(sorterRatios);
  state.counters["count_ms"] = Median(countCpu) * 1e3;
  state.counters["sorter_ms"] = Median(sorterCpu) * 1e3;
  FreshSortRounds(state, s);
}
// Every task listed (10^4 and 10^5), sorted increasing (0) and decreasing
// (1): the enquiry's sizes; the once-run in CI takes the first only.
BENCHMARK(BM_EnquirySortByTitle)->Apply(EnquirySizes);

// ---- the title header click on titles users write ----------------------------------------------

// The enquiry's titles in a language and shape, sorted under the user's
// locale; the keyword every one of them holds ("Task", or a space between
// the words of titles that repeat).
struct TitleLocale {
  TitleLanguage titles;
  const char* locale;
  TitleShape shape = TitleShape::TaskNumber;
  const char16_t* keyword = u"Task";
};
// clang-format off
constexpr TitleLocale kTitleLocales[] = {
    {TitleLanguage::English, "en_US.UTF-8"},
    {TitleLanguage::German, "de_DE.UTF-8"},
    {TitleLanguage::Chinese, "zh_CN.UTF-8"},
    {TitleLanguage::German, "fr_FR.UTF-8"},
    {TitleLanguage::German, "de_DE.UTF-8", TitleShape::About1200, u" "},
    {TitleLanguage::German, "de_DE.UTF-8", TitleShape::About29000, u" "},
    {TitleLanguage::Chinese, "zh_CN.UTF-8", TitleShape::About1200, u" "},
    {TitleLanguage::Chinese, "zh_CN.UTF-8", TitleShape::About29000, u" "},
    {TitleLanguage::English, "en_US.UTF-8", TitleShape::About1200, u" "},
    {TitleLanguage::English, "en_US.UTF-8", TitleShape::About29000, u" "},
    {TitleLanguage::German, "fr_FR.UTF-8", TitleShape::About1200, u" "},
    {TitleLanguage::German, "fr_FR.UTF-8", TitleShape::About29000, u" "},
};
// clang-format on
constexpr int kTitleSets = static_cast<int>(std::size(kTitleLocales));

// The enquiry's columns a click sorts by: the title, the people.
constexpr int kEnquiryColumns[] = {kEnquiryTitleItem, kEnquiryTitleItem + 1};

// The user's locale for the program's collation (and the rest of it).
void UserLocaleIs(const char* name) {
  for (const char* v : {"LC_ALL", "LC_TIME", "LC_MESSAGES", "PRAVENOR_LOCALE"}) unsetenv(v);
  setenv("LANG", name, 1);
}

// The count form's text sort on a column of the enquiry: a grid of text
// items (compared code unit by code unit, as the count form's item column
// sorts) holding every listed task's value of the enquiry's `item`, read
// from the file with raw SQLite in the enquiry's order.
std::unique_ptr<CTKReportControl> EnquiryColumnAsTextItems(const std::string& folder, const char16_t* keyword,
                                                           int item) {
  sqlite3* db = RawOpen(folder + "/qty.tgd");
  auto grid = std::make_unique<CTKReportControl>();
  grid->AddColumn(new CTKReportColumn(kCountItemItem, u"Item", 100));
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, (std::string(kEnquirySelect) + "?").c_str(), -1, &st, nullptr);
  const std::string pattern = "%" + pv::Utf16ToUtf8(keyword) + "%";
  sqlite3_bind_text(st, 1, pattern.c_str(), -1, SQLITE_STATIC);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(st, item));
    auto* record = new CTKReportRecord();
    record->AddItem(new CTKReportRecordItemText(CString(text ? text : u"")));
    grid->AddRecord(record);
  }
  sqlite3_finalize(st);
  sqlite3_close_v2(db);
  grid->RebuildRows();
  return grid;
}

// In a fresh process: the enquiry of every task opened (untimed) and the
// first click on its column's header timed (side 0), or the same values as
// a grid of text items made (untimed) and its first click timed (side 1).
[[noreturn]] void TitleSortRoundOfTheSession(const benchmark::State& state) {
  const SortSide side = FreshSortSide();
  const TitleLocale& set = kTitleLocales[state.range(1)];
  const int item = kEnquiryColumns[state.range(2)];
  UserLocaleIs(set.locale);
  FreshRound round;
  CountSession s(FreshRoundData(), FirstForm::None);
  std::unique_ptr<CTKReportControl> count;
  CTKReportControl* grid = nullptr;
  int clicked = item;
  if (s.ok && side == SortSide::Count) {
    count = EnquiryColumnAsTextItems(FreshRoundData(), set.keyword, item);
    grid = count.get();
    clicked = kCountItemItem;
  } else if (s.ok) {
    grid = EveryTaskEnquiry(s, set.keyword);
  }
  if (grid) {
    const double start = ThreadSeconds();
    ClickHeader(*grid, clicked);
    round.cpuSeconds = ThreadSeconds() - start;
    round.ok = grid->GetRows()->GetCount() > 0;
  }
  EndFreshRound(round);
}

// BM_EnquirySortTitles/tasks/k/c: the user-like database with titles in
// the language and shape of kTitleLocales[k] ("Task N": 0 English under
// en_US, 1 German under de_DE, 2 Chinese under zh_CN, 3 German under
// fr_FR; titles that repeat, about 1,200 and about 29,000 distinct: 4, 5
// German under de_DE, 6, 7 Chinese under zh_CN, 8, 9 English under en_US,
// 10, 11 German under fr_FR), the user's locale set. Ours: the first click
// on the header of the enquiry's column c (0 the title, 1 the people: a
// few names over and over), every task listed (its rows' items not made
// before), the rows unsorted again between rounds; against the first
// click on a grid of text items holding the same values, the count form's
// text sort ("x_count", goal at most 2;
// "ms", "count_ms" the medians), the two taking turns. Then each in a
// fresh process, the session's first sort, the two on one processor
// taking turns ("first_x_count", "first_x_count_max", "first_ms",
// "first_count_ms"). "title_items_per_row": the title items the warm
// clicks made, a share of the rows.
void BM_EnquirySortTitles(benchmark::State& state) {
  if (FreshRoundOut()) TitleSortRoundOfTheSession(state);
  const TitleLocale& set = kTitleLocales[state.range(1)];
  const int item = kEnquiryColumns[state.range(2)];
  UserLocaleIs(set.locale);
  UserLikeOptions options;
  options.titles = set.titles;
  options.shape = set.shape;
  CountSession s(static_cast<int>(state.range(0)), options);
  if (!s.ok) return state.SkipWithError("start-up failed");
  CTKReportControl* enquiry = EveryTaskEnquiry(s, set.keyword);
  if (!enquiry) return state.SkipWithError("the enquiry did not open");
  const std::unique_ptr<CTKReportControl> count = EnquiryColumnAsTextItems(s.folder, set.keyword, item);
  std::vector<double> ratios, oursCpu, countCpu;
  int turn = 0;
  for (auto _ : state) {
    double ours = 0, theirs = 0;
    auto click = [&](CTKReportControl& grid, int item, double& seconds) {
      UnsortThenClickBefore(grid, item, false);
      const double start = ThreadSeconds();
      ClickHeader(grid, item);
      seconds = ThreadSeconds() - start;
    };
    for (int k = 0; k < 2; ++k) {
      if ((turn + k) % 2 == 0) click(*enquiry, item, ours);
      else click(*count, kCountItemItem, theirs);
    }
    ++turn;
    if (theirs > 0) ratios.push_back(ours / theirs);
    oursCpu.push_back(ours);
    countCpu.push_back(theirs);
    state.SetIterationTime(ours);
  }
  state.counters["rows"] = enquiry->GetRows()->GetCount();
  // The title items the clicks made, a share of the rows (a row drawn makes its own).
  double titleItems = 0;
  CTKReportRecords* records = enquiry->GetRecords();
  for (int i = 0; i < records->GetCount(); ++i) {
    auto* record = dynamic_cast<CSearchRecord*>(records->GetAt(i));
    if (!record || !record->HoldsValue(item)) ++titleItems;
  }
  state.counters["title_items_per_row"] = records->GetCount() ? titleItems / records->GetCount() : 0;
  std::set<std::u16string> distinct;
  for (int i = 0; i < count->GetRecords()->GetCount(); ++i)
    distinct.insert(std::u16string(count->GetRecords()->GetAt(i)->GetItem(0)->GetCaption(nullptr).GetString()));
  state.counters["distinct"] = static_cast<double>(distinct.size());
  state.counters["x_count"] = Median(ratios);
  state.counters["ms"] = Median(oursCpu) * 1e3;
  state.counters["count_ms"] = Median(countCpu) * 1e3;
  const std::string folder = CopyDatabaseFolder(s.folder, "-fresh");
  if (folder.empty()) return state.SkipWithError("the database could not be copied");
  const std::string name = "BM_EnquirySortTitles/" + std::to_string(state.range(0)) + "/" +
                           std::to_string(state.range(1)) + "/" + std::to_string(state.range(2));
  std::vector<double> first, firstCount, firstRatios;
  for (int round = 0; round < BenchIterations(7); ++round) {
    const int cpu = RoundCpu();
    double seconds[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      const int side = (round + k) % 2;
      setenv(kSortSideVariable, std::to_string(side).c_str(), 1);
      const FreshRound r = RunFreshRound(name, folder, cpu);
      if (!r.ok) {
        unsetenv(kSortSideVariable);
        RemoveCopy(folder);
        return state.SkipWithError("a sort round in a fresh process failed");
      }
      seconds[side] = r.cpuSeconds;
    }
    first.push_back(seconds[0]);
    firstCount.push_back(seconds[1]);
    if (seconds[1] > 0) firstRatios.push_back(seconds[0] / seconds[1]);
  }
  unsetenv(kSortSideVariable);
  RemoveCopy(folder);
  state.counters["first_ms"] = Median(first) * 1e3;
  state.counters["first_count_ms"] = Median(firstCount) * 1e3;
  if (!firstRatios.empty()) {
    state.counters["first_x_count"] = Median(firstRatios);
    state.counters["first_x_count_max"] = *std::max_element(firstRatios.begin(), firstRatios.end());
  }
}
// 10^5 tasks in each language, shape and locale, the title clicked; the
// people clicked on German titles under de_DE. The once-run in CI takes
// 10^3 German titles under de_DE, "Task N" and repeating.
void EnquirySortTitleSizes(benchmark::internal::Benchmark* b) {
  for (int k = 0; k < kTitleSets; ++k)
    if (!BenchOnce() || k == 1 || k == 4) b->Args({BenchOnce() ? 1000 : 100000, k, 0});
  if (!BenchOnce()) b->Args({100000, 1, 1});
  b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(7));
}
BENCHMARK(BM_EnquirySortTitles)->Apply(EnquirySortTitleSizes);

}  // namespace
