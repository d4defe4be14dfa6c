// The report control's rows: a rebuild (populate, sort by a number column,
// group by a text column) of 10^5 records beside reading the same keys,
// std::stable_sort and a naive grouper over them; a rebuild sorted by one
// column of each item type beside reading that column's keys and
// std::stable_sort; a two-token filter over 10^5 records beside lowering
// the captions and searching them; and Ctrl+A. Both sides of a pair run in
// every round, one after the other, and counter "ratio" is the median of
// the rounds' ratios (our time over the baseline's).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "platform/base/wstr.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportrecords.h"
#include "toolkit/report/reportselectedrows.h"

namespace {

// Both sides of a pair are timed by the thread's CPU time (the machine is
// shared).
struct Clock {
  static double now() { return ThreadSeconds(); }
};

double Since(double start) { return ThreadSeconds() - start; }

// A control of three columns (task, group, amount) over n records.
CTKReportControl* MakeControl(int n) {
  std::mt19937 random(3);
  auto* control = new CTKReportControl();
  control->AddColumn(new CTKReportColumn(0, u"Task", 100));
  control->AddColumn(new CTKReportColumn(1, u"Group", 100));
  control->AddColumn(new CTKReportColumn(2, u"Amount", 100));
  for (int i = 0; i < n; ++i) {
    auto* record = new CTKReportRecord();
    CString task, group;
    task.Format(u"Task %06d", static_cast<int>(random() % 1000000));
    group.Format(u"group %03d", static_cast<int>(random() % 200));
    record->AddItem(new CTKReportRecordItemText(task));
    record->AddItem(new CTKReportRecordItemText(group));
    record->AddItem(new CTKReportRecordItemNumber(static_cast<double>(random() % 100000) / 10));
    control->AddRecord(record);
  }
  return control;
}

// Reads the group caption and the amount of every record, sorts them with
// std::stable_sort, then opens a group whenever the caption changes.
double BaselineRebuildSeconds(CTKReportRecords* records) {
  struct Key {
    std::u16string group;
    double amount;
    int index;
  };
  auto start = Clock::now();
  const int n = records->GetCount();
  std::vector<Key> keys;
  keys.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    CTKReportRecord* r = records->GetAt(i);
    const std::u16string_view g = static_cast<CTKReportRecordItemText*>(r->GetItem(1))->m_strText.View();
    keys.push_back({std::u16string(g),
                    static_cast<CTKReportRecordItemNumber*>(r->GetItem(2))->GetValue(), i});
  }
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.group != b.group) return a.group < b.group;
    return a.amount < b.amount;
  });
  std::vector<std::pair<std::u16string, std::vector<int>>> groups;
  groups.reserve(300);
  for (const Key& k : keys) {
    if (groups.empty() || groups.back().first != k.group) groups.push_back({u"Group: " + k.group, {}});
    groups.back().second.push_back(k.index);
  }
  benchmark::DoNotOptimize(groups.data());
  return Since(start);
}

void BM_RebuildRows(benchmark::State& state) {
  const int n = BenchSize(static_cast<int>(state.range(0)));
  CTKReportControl* control = MakeControl(n);
  CTKReportColumns* columns = control->GetColumns();
  columns->GetGroupsOrder()->Add(columns->GetAt(1));
  columns->GetSortOrder()->Add(columns->GetAt(2));
  std::vector<double> ratios;
  for (auto _ : state) {
    auto start = Clock::now();
    control->RebuildRows();
    const double ours = Since(start);
    state.PauseTiming();
    ratios.push_back(ours / BaselineRebuildSeconds(control->GetRecords()));
    state.ResumeTiming();
  }
  state.counters["rows"] = control->GetBodyRows()->GetCount();
  state.counters["ratio"] = Median(ratios);
  delete control;
}
BENCHMARK(BM_RebuildRows)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

// A control of five columns, one per item type: text, number, date-time,
// variant (long integers) and percent, over n records.
CTKReportControl* MakeTypedControl(int n) {
  std::mt19937 random(1);
  auto* control = new CTKReportControl();
  const char16_t* names[] = {u"Text", u"Number", u"Date", u"Variant", u"Percent"};
  for (int c = 0; c < 5; ++c) control->AddColumn(new CTKReportColumn(c, names[c], 100));
  for (int i = 0; i < n; ++i) {
    auto* record = new CTKReportRecord;
    CString text;
    text.Format(u"task %06d", static_cast<int>(random() % 1000000));
    record->AddItem(new CTKReportRecordItemText(text));
    record->AddItem(new CTKReportRecordItemNumber(static_cast<double>(random() % 100000) / 10));
    record->AddItem(new CTKReportRecordItemDateTime(COleDateTime(40000.0 + (random() % 3000000) / 100.0)));
    record->AddItem(new CTKReportRecordItemVariant(COleVariant(static_cast<long>(random() % 50000))));
    record->AddItem(new CTKReportRecordItemPercentNumber(static_cast<double>(random() % 101)));
    control->AddRecord(record);
  }
  return control;
}

// Reads column `column`'s key of every record (the caption's text, the
// number, the date's day number, the variant's integer) beside the record,
// std::stable_sort, and the records in their new order.
template <class Key, class Read>
double StableSortSeconds(CTKReportRecords* records, Read read) {
  auto start = Clock::now();
  const int n = records->GetCount();
  std::vector<std::pair<Key, CTKReportRecord*>> keys;
  keys.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) keys.emplace_back(read(records->GetAt(i)), records->GetAt(i));
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<CTKReportRecord*> sorted(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) sorted[static_cast<std::size_t>(i)] = keys[static_cast<std::size_t>(i)].second;
  benchmark::DoNotOptimize(sorted.data());
  return Since(start);
}

double BaselineSortSeconds(CTKReportRecords* records, int column) {
  switch (column) {
    case 0:
      return StableSortSeconds<std::u16string>(records, [](CTKReportRecord* r) {
        return std::u16string(static_cast<CTKReportRecordItemText*>(r->GetItem(0))->m_strText.View());
      });
    case 2:
      return StableSortSeconds<double>(
          records, [](CTKReportRecord* r) { return static_cast<CTKReportRecordItemDateTime*>(r->GetItem(2))->m_odtValue.m_dt; });
    case 3:
      return StableSortSeconds<long>(
          records, [](CTKReportRecord* r) { return static_cast<CTKReportRecordItemVariant*>(r->GetItem(3))->m_oleValue.lVal; });
    default:
      return StableSortSeconds<double>(records, [column](CTKReportRecord* r) {
        return static_cast<CTKReportRecordItemNumber*>(r->GetItem(column))->m_dValue;
      });
  }
}

// RebuildRows sorted by one column of each item type (0 text, 1 number,
// 2 date-time, 3 variant, 4 percent), no groups, beside the baseline above.
void BM_RebuildRowsSortedBy(benchmark::State& state) {
  const int n = BenchSize(100000);
  const int column = static_cast<int>(state.range(0));
  CTKReportControl* control = MakeTypedControl(n);
  control->GetColumns()->GetSortOrder()->Add(control->GetColumns()->GetAt(column));
  std::vector<double> ratios;
  bool oursFirst = true;
  for (auto _ : state) {
    // The sides take turns at going first: the second finds the records in
    // the caches.
    state.PauseTiming();
    const double baselineBefore = oursFirst ? 0 : BaselineSortSeconds(control->GetRecords(), column);
    state.ResumeTiming();
    auto start = Clock::now();
    control->RebuildRows();
    const double ours = Since(start);
    state.PauseTiming();
    const double baseline = oursFirst ? BaselineSortSeconds(control->GetRecords(), column) : baselineBefore;
    ratios.push_back(ours / baseline);
    oursFirst = !oursFirst;
    state.ResumeTiming();
  }
  state.counters["ratio"] = Median(ratios);
  delete control;
}
BENCHMARK(BM_RebuildRowsSortedBy)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(7));

// Every record's captions read, joined, lowered, then searched for the
// tokens.
double BaselineFilterSeconds(CTKReportControl* control, const std::vector<std::u16string>& tokens, int* kept) {
  auto start = Clock::now();
  CTKReportRecords* records = control->GetRecords();
  int count = 0;
  std::u16string text;
  for (int i = 0; i < records->GetCount(); ++i) {
    CTKReportRecord* r = records->GetAt(i);
    text.clear();
    for (int c = 0; c < 3; ++c) {
      CString caption = r->GetItem(c)->GetCaption(control->GetColumns()->GetAt(c));
      text.append(caption.GetString(), static_cast<std::size_t>(caption.GetLength()));
      text += u'\n';
    }
    for (char16_t& ch : text) ch = pv::ToLower(ch);
    bool all = true;
    for (const std::u16string& t : tokens) all = all && text.find(t) != std::u16string::npos;
    count += all;
  }
  *kept = count;
  return Since(start);
}

void BM_FilterTwoTokens(benchmark::State& state) {
  const int n = BenchSize(static_cast<int>(state.range(0)));
  CTKReportControl* control = MakeControl(n);
  const CString filter(u"Group 04");
  const std::vector<std::u16string> tokens{u"group", u"04"};
  std::vector<double> ratios;
  int keptOurs = 0, keptBaseline = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    keptOurs = 0;
    for (int i = 0; i < n; ++i) keptOurs += !control->IsRecordFiltered(control->GetRecords()->GetAt(i), filter, FALSE);
    const double ours = Since(start);
    state.PauseTiming();
    ratios.push_back(ours / BaselineFilterSeconds(control, tokens, &keptBaseline));
    state.ResumeTiming();
  }
  if (keptOurs != keptBaseline) state.SkipWithError("the filter and the baseline disagree");
  state.counters["kept"] = keptOurs;
  state.counters["ratio"] = Median(ratios);
  delete control;
}
BENCHMARK(BM_FilterTwoTokens)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

// The least a search of rows by record costs: one hash map of the rows'
// records to their rows.
double MapRowsSeconds(CTKReportRows* rows) {
  auto start = Clock::now();
  std::unordered_map<CTKReportRecord*, CTKReportRow*> map;
  map.reserve(static_cast<std::size_t>(rows->GetCount()));
  for (int i = 0; i < rows->GetCount(); ++i) map.emplace(rows->GetAt(i)->GetRecord(), rows->GetAt(i));
  benchmark::DoNotOptimize(map.size());
  return Since(start);
}

// Ctrl+A as the key reaches the control (OnKeyDown with Ctrl held), which
// selects every row in one block whatever the row count, beside the map
// above (counter "ratio").
void BM_SelectAllRows(benchmark::State& state) {
  const int n = BenchSize(static_cast<int>(state.range(0)));
  CTKReportControl* control = MakeControl(n);
  control->RebuildRows();
  CTKReportSelectedRows* selection = control->GetSelectedRows();
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  ::SetKeyboardState(keys);
  std::vector<double> ratios;
  for (auto _ : state) {
    state.PauseTiming();
    selection->Clear(FALSE);
    state.ResumeTiming();
    auto start = Clock::now();
    control->OnKeyDown('A', 1, 0);
    const double ours = Since(start);
    state.PauseTiming();
    ratios.push_back(ours / MapRowsSeconds(control->GetBodyRows()));
    state.ResumeTiming();
  }
  keys[VK_CONTROL] = 0;
  ::SetKeyboardState(keys);
  if (selection->GetCount() != n) state.SkipWithError("Ctrl+A did not select every row");
  state.counters["blocks"] = static_cast<double>(selection->GetBlocks().size());
  state.counters["selected"] = selection->GetCount();
  state.counters["ratio"] = Median(ratios);
  delete control;
}
BENCHMARK(BM_SelectAllRows)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

// Ctrl+A over n records (SelectAllRecords, as the key runs it), beside
// the least a search of rows by record costs: one hash map of the n
// records to their rows (counter "ratio"). Linear when the time per record
// (counter "ns_per_record") stays flat from 10^4 to 10^5.
void BM_SelectAllRecords(benchmark::State& state) {
  const int n = BenchSize(static_cast<int>(state.range(0)));
  CTKReportControl* control = MakeControl(n);
  control->GetColumns()->GetSortOrder()->Add(control->GetColumns()->GetAt(2));
  control->RebuildRows();
  CTKReportSelectedRows* selection = control->GetSelectedRows();
  CTKReportRows* rows = control->GetBodyRows();
  double ours = 0;
  std::vector<double> ratios;
  for (auto _ : state) {
    state.PauseTiming();
    selection->Clear(FALSE);
    state.ResumeTiming();
    auto start = Clock::now();
    control->SelectAllRecords(control->GetRecords());
    const double one = Since(start);
    ours += one;
    state.PauseTiming();
    ratios.push_back(one / MapRowsSeconds(rows));
    state.ResumeTiming();
  }
  if (selection->GetCount() != n) state.SkipWithError("not every record was selected");
  state.counters["blocks"] = static_cast<double>(selection->GetBlocks().size());
  state.counters["ns_per_record"] = ours / static_cast<double>(state.iterations()) / n * 1e9;
  state.counters["ratio"] = Median(ratios);
  delete control;
}
BENCHMARK(BM_SelectAllRecords)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

// Cut of every other row of n records (Copy, then the rows and records
// removed), beside Copy of the same selection alone, which Cut does first
// (counter "x_copy"). Linear when "ns_per_record" stays flat.
void BM_CutRecords(benchmark::State& state) {
  const int n = BenchSize(static_cast<int>(state.range(0)));
  double ours = 0, copy = 0;
  int left = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CTKReportControl* control = MakeControl(n);
    control->RebuildRows();
    CTKReportRows* rows = control->GetBodyRows();
    CTKReportSelectedRows* selection = control->GetSelectedRows();
    selection->Clear(FALSE);
    for (int i = 0; i < rows->GetCount(); i += 2) selection->AddBlock(i, i);
    auto start = Clock::now();
    control->Copy();
    copy += Since(start);
    state.ResumeTiming();
    start = Clock::now();
    control->Cut();
    ours += Since(start);
    state.PauseTiming();
    left = control->GetRecords()->GetCount();
    delete control;
    state.ResumeTiming();
  }
  if (left != n / 2) state.SkipWithError("Cut did not take out the selected records");
  state.counters["ns_per_record"] = ours / static_cast<double>(state.iterations()) / n * 1e9;
  state.counters["x_copy"] = copy > 0 ? ours / copy : 0;
}
BENCHMARK(BM_CutRecords)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

}  // namespace
