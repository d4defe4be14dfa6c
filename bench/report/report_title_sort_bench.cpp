// A header click on a column of 10^5 titles as users write them, in the
// user's locale: "Task N mit Müller" and umlauts anywhere (de_DE), French
// accents (fr_FR), "会议 Task N" and Han characters anywhere (zh_CN),
// accented loan words (en_US), and plain "Task N" (en_US) for reference.
// The titles are made here, a few of them twice and some differing only in
// case. Ours: the click on a column of variant items holding the titles
// (the enquiry's title column: collated by the locale, ReSortRows). Beside
// it, in the same grid, the click on a column of text items holding the
// same titles (the count form's text sort: code unit by code unit,
// "x_count", goal at most 2), and a stable sort of the titles as wide
// strings by wcscoll_l under the locale (the C library's collation,
// "x_libc"). The three take turns at going first; each side is timed by
// the thread's CPU time, the counters are the medians of the rounds'
// ratios and "ms", "count_ms", "libc_ms" the medians of the times. Then
// each side in a fresh process, its click the session's first sort (the
// grid made untimed first), the three on one processor turning order each
// round: "first_x_count", "first_x_libc" and the worst round's
// "first_x_count_max".
#include <benchmark/benchmark.h>
#include <locale.h>
#include <stdlib.h>
#include <wchar.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "bench/bench_process.h"
#include "platform/base/utf.h"
#include "platform/system/processmemory.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportrecords.h"

namespace {

// The heap set up as the program sets up its own at its start (both sides
// share it).
[[maybe_unused]] const pv::HeapSetUp kBenchHeapAsTheProgram = pv::PrepareProcessHeap();

struct TitleSet {
  const char* locale;
  // Word lists the titles are made of; the number goes between them.
  std::vector<const char16_t*> words;
};

// clang-format off
const TitleSet kSets[] = {
    {"en_US.UTF-8", {u"Task"}},
    {"de_DE.UTF-8", {u"Task", u"mit", u"M\u00fcller", u"\u00dcbergabe", u"f\u00fcr", u"J\u00fcrgen", u"Stra\u00dfe",
                     u"\u00c4nderung", u"Gr\u00f6\u00dfe", u"m\u00fcller", u"Aufgabe", u"\u00f6l"}},
    {"fr_FR.UTF-8", {u"T\u00e2che", u"r\u00e9union", u"\u00e9l\u00e8ve", u"caf\u00e9", u"Caf\u00e9", u"No\u00ebl",
                     u"gar\u00e7on", u"\u00e0", u"\u0153uvre", u"c\u00f4te", u"cote", u"Task", u"\u00c9t\u00e9"}},
    {"zh_CN.UTF-8", {u"\u4f1a\u8bae", u"Task", u"\u9879\u76ee", u"\u5f20\u4e09", u"\u674e\u56db", u"\u5317\u4eac",
                     u"\u8fdb\u5ea6", u"\u62a5\u544a", u"\u5ba2\u6237", u"\u8ba1\u5212"}},
    {"en_US.UTF-8", {u"Task", u"caf\u00e9", u"r\u00e9sum\u00e9", u"na\u00efve", u"Se\u00f1or", u"fa\u00e7ade",
                     u"\u00dcber", u"review", u"Review"}},
};
// clang-format on

// `n` titles of set `k`, shuffled: plain "Task N" for the first set; else
// two or three words with the number in any position, some titles twice,
// some in upper case.
std::vector<std::u16string> MakeTitles(int k, int n) {
  std::vector<std::u16string> titles;
  titles.reserve(static_cast<std::size_t>(n));
  std::mt19937 random(static_cast<unsigned>(17 + k));
  const TitleSet& set = kSets[k];
  for (int i = 0; i < n; ++i) {
    const std::u16string number = pv::Utf8ToUtf16(std::to_string(i));
    if (k == 0) {
      titles.push_back(u"Task " + number);
      continue;
    }
    // A title again, or the same in upper case.
    if (i > 0 && random() % 20 == 0) {
      titles.push_back(titles[random() % titles.size()]);
      continue;
    }
    std::u16string t;
    const unsigned words = 2 + random() % 2;
    const unsigned at = random() % (words + 1);
    for (unsigned w = 0; w <= words; ++w) {
      if (w > 0) t += u' ';
      t += w == at ? number : std::u16string(set.words[random() % set.words.size()]);
    }
    if (random() % 25 == 0)
      for (char16_t& c : t) c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    titles.push_back(t);
  }
  // Listed in no order of theirs.
  std::shuffle(titles.begin(), titles.end(), random);
  return titles;
}

// The user's locale for the program's collation.
void UserLocaleIs(const char* name) {
  for (const char* v : {"LC_ALL", "LC_TIME", "LC_MESSAGES", "PRAVENOR_LOCALE"}) unsetenv(v);
  setenv("LANG", name, 1);
}

constexpr int kTextColumn = 0;     // text items: the count form's sort
constexpr int kVariantColumn = 1;  // variant items: the title sort

// A grid of the titles, each as a text item and as a variant item.
CTKReportControl* MakeGrid(const std::vector<std::u16string>& titles) {
  auto* control = new CTKReportControl();
  control->AddColumn(new CTKReportColumn(kTextColumn, u"Item", 100));
  control->AddColumn(new CTKReportColumn(kVariantColumn, u"tasktitle", 100));
  for (const std::u16string& t : titles) {
    auto* record = new CTKReportRecord();
    record->AddItem(new CTKReportRecordItemText(CString(t.c_str())));
    record->AddItem(new CTKReportRecordItemVariant(COleVariant(t.c_str())));
    control->AddRecord(record);
  }
  control->RebuildRows();
  return control;
}

// The first click on a header sorts by its column increasing (the grid
// unsorted before, outside the timing).
double ClickSeconds(CTKReportControl& grid, int item) {
  grid.GetColumns()->GetSortOrder()->Clear();
  grid.RebuildRows();
  CTKReportColumn* column = grid.GetColumns()->Find(item);
  column->SetSortIncreasing(TRUE);
  const double start = ThreadSeconds();
  grid.GetColumns()->GetSortOrder()->Add(column);
  grid.ReSortRows();
  return ThreadSeconds() - start;
}

// The C library's collation: the titles as wide strings (made untimed),
// stable-sorted by wcscoll_l under the locale.
struct LibcSort {
  explicit LibcSort(const std::vector<std::u16string>& titles, const char* name)
      : loc(newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr))) {
    for (const std::u16string& t : titles) {
      std::wstring w;
      for (const char16_t c : t) w += static_cast<wchar_t>(c);
      wide.push_back(std::move(w));
    }
  }
  ~LibcSort() {
    if (loc) freelocale(loc);
  }
  double Seconds() {
    std::vector<std::uint32_t> order(wide.size());
    std::iota(order.begin(), order.end(), 0u);
    const double start = ThreadSeconds();
    std::stable_sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
      return wcscoll_l(wide[a].c_str(), wide[b].c_str(), loc) < 0;
    });
    const double seconds = ThreadSeconds() - start;
    benchmark::DoNotOptimize(order.data());
    return seconds;
  }
  locale_t loc;
  std::vector<std::wstring> wide;
};

enum Side { kOurs = 0, kCount = 1, kLibc = 2 };
constexpr const char* kSideVariable = "PRAVENOR_BENCH_TITLE_SORT_SIDE";

// In a fresh process: the grid made, the side the parent named timed once.
[[noreturn]] void FirstClickOfTheSession(const benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  const char* named = std::getenv(kSideVariable);
  const int side = named ? std::atoi(named) : kOurs;
  UserLocaleIs(kSets[k].locale);
  const std::vector<std::u16string> titles = MakeTitles(k, BenchSize(100000));
  FreshRound round;
  if (side == kLibc) {
    LibcSort libc(titles, kSets[k].locale);
    round.cpuSeconds = libc.Seconds();
    round.ok = libc.loc != nullptr;
  } else {
    CTKReportControl* grid = MakeGrid(titles);
    const double start = ThreadSeconds();
    grid->GetColumns()->GetSortOrder()->Add(grid->GetColumns()->Find(side == kOurs ? kVariantColumn : kTextColumn));
    grid->ReSortRows();
    round.cpuSeconds = ThreadSeconds() - start;
    round.ok = true;
  }
  EndFreshRound(round);
}

void FreshRounds(benchmark::State& state) {
  char folder[] = "/tmp/pv-title-sort-XXXXXX";
  if (!mkdtemp(folder)) return state.SkipWithError("no folder for the fresh rounds");
  const std::string name = "BM_TitleSortClick/" + std::to_string(state.range(0));
  std::vector<double> ours, countRatios, libcRatios;
  for (int round = 0; round < BenchIterations(5); ++round) {
    const int cpu = RoundCpu();
    double seconds[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      const int side = (round + k) % 3;
      setenv(kSideVariable, std::to_string(side).c_str(), 1);
      const FreshRound r = RunFreshRound(name, folder, cpu);
      if (!r.ok) {
        unsetenv(kSideVariable);
        std::filesystem::remove_all(folder);
        return state.SkipWithError("a round in a fresh process failed");
      }
      seconds[side] = r.cpuSeconds;
    }
    ours.push_back(seconds[kOurs]);
    if (seconds[kCount] > 0) countRatios.push_back(seconds[kOurs] / seconds[kCount]);
    if (seconds[kLibc] > 0) libcRatios.push_back(seconds[kOurs] / seconds[kLibc]);
  }
  unsetenv(kSideVariable);
  std::filesystem::remove_all(folder);
  state.counters["first_ms"] = Median(ours) * 1e3;
  if (!countRatios.empty()) {
    state.counters["first_x_count"] = Median(countRatios);
    state.counters["first_x_count_max"] = *std::max_element(countRatios.begin(), countRatios.end());
  }
  if (!libcRatios.empty()) state.counters["first_x_libc"] = Median(libcRatios);
}

void BM_TitleSortClick(benchmark::State& state) {
  if (FreshRoundOut()) FirstClickOfTheSession(state);
  const int k = static_cast<int>(state.range(0));
  UserLocaleIs(kSets[k].locale);
  const std::vector<std::u16string> titles = MakeTitles(k, BenchSize(100000));
  CTKReportControl* grid = MakeGrid(titles);
  LibcSort libc(titles, kSets[k].locale);
  if (!libc.loc) {
    delete grid;
    return state.SkipWithError("the locale is not installed (scripts/setup generates it)");
  }
  std::vector<double> oursMs, countMs, libcMs, countRatios, libcRatios;
  int turn = 0;
  for (auto _ : state) {
    double seconds[3] = {0, 0, 0};
    for (int s = 0; s < 3; ++s) {
      switch ((turn + s) % 3) {
        case kOurs:
          seconds[kOurs] = ClickSeconds(*grid, kVariantColumn);
          break;
        case kCount:
          seconds[kCount] = ClickSeconds(*grid, kTextColumn);
          break;
        default:
          seconds[kLibc] = libc.Seconds();
          break;
      }
    }
    ++turn;
    state.SetIterationTime(seconds[kOurs]);
    oursMs.push_back(seconds[kOurs] * 1e3);
    countMs.push_back(seconds[kCount] * 1e3);
    libcMs.push_back(seconds[kLibc] * 1e3);
    countRatios.push_back(seconds[kOurs] / seconds[kCount]);
    libcRatios.push_back(seconds[kOurs] / seconds[kLibc]);
  }
  state.counters["ms"] = Median(oursMs);
  state.counters["count_ms"] = Median(countMs);
  state.counters["libc_ms"] = Median(libcMs);
  state.counters["x_count"] = Median(countRatios);
  state.counters["x_libc"] = Median(libcRatios);
  delete grid;
  FreshRounds(state);
}
// 0: "Task N" (en_US), 1: German, 2: French, 3: Chinese, 4: English with
// accented loan words.
BENCHMARK(BM_TitleSortClick)
    ->DenseRange(0, 4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(5));

}  // namespace
