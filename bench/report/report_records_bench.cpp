// 10^5 records of five typed items (text, number, date-time, variant,
// percent): made, stored and loaded through the archive exchange, and
// sorted by a column, through keys read once per pass and, for reference,
// by calling Compare for every comparison. The baseline sorts plain copies
// of the same keys with std::stable_sort, the keys read from the items
// inside its timing; the two run in turn and each sort's counter "ratio"
// is the median of the rounds' ratios (thread CPU time). CI's once-run
// builds a hundredth of the records.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "platform/base/archive.h"
#include "platform/base/file.h"
#include "toolkit/common/propexchange_backends.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportrecords.h"
#include "toolkit/report/reportsort.h"
#include "toolkit/report/reportsortkeys.h"

namespace {

// 10^5 records; 10^3 when CI runs each benchmark once.
const int kRecords = BenchSize(100000);

CTKReportRecords* MakeRecords() {
  std::mt19937 random(1);
  auto* records = new CTKReportRecords;
  for (int i = 0; i < kRecords; ++i) {
    auto* record = new CTKReportRecord;
    CString text;
    text.Format(u"task %06d", static_cast<int>(random() % 1000000));
    record->AddItem(new CTKReportRecordItemText(text));
    record->AddItem(new CTKReportRecordItemNumber(static_cast<double>(random() % 100000) / 10));
    record->AddItem(new CTKReportRecordItemDateTime(COleDateTime(40000.0 + (random() % 3000000) / 100.0)));
    record->AddItem(new CTKReportRecordItemVariant(COleVariant(static_cast<long>(random() % 50000))));
    record->AddItem(new CTKReportRecordItemPercentNumber(static_cast<double>(random() % 101)));
    records->Add(record);
  }
  return records;
}

std::vector<BYTE> Store(CTKReportRecords* records) {
  CMemFile file(1 << 20);
  {
    CArchive ar(&file, CArchive::store, 1 << 16);
    CTKPropExchangeArchive px(ar);
    records->DoPropExchange(&px);
    ar.Close();
  }
  std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

void BM_CreateRecords(benchmark::State& state) {
  for (auto _ : state) {
    CTKReportRecords* records = MakeRecords();
    benchmark::DoNotOptimize(records);
    records->InternalRelease();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_CreateRecords)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

void BM_ExchangeRecords(benchmark::State& state) {
  CTKReportRecords* source = MakeRecords();
  for (auto _ : state) {
    std::vector<BYTE> bytes = Store(source);
    auto* loaded = new CTKReportRecords;
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load, 1 << 16);
    CTKPropExchangeArchive px(ar);
    loaded->DoPropExchange(&px);
    benchmark::DoNotOptimize(loaded->GetCount());
    loaded->InternalRelease();
    state.counters["bytes"] = static_cast<double>(bytes.size());
  }
  source->InternalRelease();
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ExchangeRecords)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

// Sorting the rows by the item at `column`, as rows are sorted by one
// column. The baseline reads the same keys out of the items into pairs
// with their positions and sorts them with std::stable_sort; both sides
// are timed from the items to the sorted order. Both start from the same
// order and compare the same values: text as code units (the collection
// is case-sensitive), numbers, date day numbers and the variants'
// integers. The sorts are kept out of line so that instruction profiles
// (callgrind) show each side on its own.
template <class Key>
[[gnu::noinline]] void StableSortKeys(std::vector<std::pair<Key, int>>& keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

double BaselineSeconds(CTKReportRecord* const* order, int column) {
  auto sorted = [](auto& keys) {
    StableSortKeys(keys);
    benchmark::DoNotOptimize(keys.data());
  };
  const double start = ThreadSeconds();
  if (column == 0) {
    std::vector<std::pair<std::u16string, int>> keys;
    keys.reserve(static_cast<std::size_t>(kRecords));
    for (int i = 0; i < kRecords; ++i) keys.push_back({order[i]->GetItem(0)->GetCaption().Str(), i});
    sorted(keys);
  } else if (column == 3) {
    std::vector<std::pair<long, int>> keys;
    keys.reserve(static_cast<std::size_t>(kRecords));
    for (int i = 0; i < kRecords; ++i)
      keys.push_back({static_cast<CTKReportRecordItemVariant*>(order[i]->GetItem(3))->m_oleValue.lVal, i});
    sorted(keys);
  } else {
    std::vector<std::pair<double, int>> keys;
    keys.reserve(static_cast<std::size_t>(kRecords));
    for (int i = 0; i < kRecords; ++i) {
      CTKReportRecordItem* item = order[i]->GetItem(column);
      keys.push_back({column == 2 ? static_cast<CTKReportRecordItemDateTime*>(item)->m_odtValue.m_dt
                                  : static_cast<CTKReportRecordItemNumber*>(item)->m_dValue,
                      i});
    }
    sorted(keys);
  }
  return ThreadSeconds() - start;
}

// The grid's sort: the column's keys read once, sorted, and the rows put in
// their order.
[[gnu::noinline]] std::vector<CTKReportRecord*> SortByKeys(CTKReportRecord* const* order, int column) {
  std::vector<CTKReportRecordItem*> items(kRecords);
  for (int i = 0; i < kRecords; ++i) items[i] = order[i]->GetItem(column);
  CTKReportItemSortKeys keys(items.data(), items.size(), nullptr);
  std::vector<std::uint32_t> sorted = keys.Sort();
  std::vector<CTKReportRecord*> rows(kRecords);
  for (int i = 0; i < kRecords; ++i) rows[i] = order[sorted[i]];
  return rows;
}

// The same sort calling each item's Compare for every comparison (the
// reference the keyed sort answers like).
[[gnu::noinline]] std::vector<CTKReportRecord*> SortByCompare(CTKReportRecord* const* order, int column) {
  std::vector<std::pair<CTKReportRecordItem*, CTKReportRecord*>> pairs(kRecords);
  for (int i = 0; i < kRecords; ++i) pairs[i] = {order[i]->GetItem(column), order[i]};
  TKReportMergeSort(pairs.data(), pairs.size(),
                    [](const auto& a, const auto& b) { return a.first->Compare(nullptr, b.first); });
  std::vector<CTKReportRecord*> rows(kRecords);
  for (int i = 0; i < kRecords; ++i) rows[i] = pairs[i].second;
  return rows;
}

template <std::vector<CTKReportRecord*> (*Sort)(CTKReportRecord* const*, int)>
void BM_Sort(benchmark::State& state) {
  int column = static_cast<int>(state.range(0));
  CTKReportRecords* records = MakeRecords();
  std::vector<CTKReportRecord*> listed(static_cast<std::size_t>(records->GetCount()));
  for (int i = 0; i < records->GetCount(); ++i) listed[static_cast<std::size_t>(i)] = records->GetAt(i);
  CTKReportRecord* const* order = listed.data();
  std::vector<double> ratios;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    std::vector<CTKReportRecord*> rows = Sort(order, column);
    benchmark::DoNotOptimize(rows.data());
    const double ours = ThreadSeconds() - start;
    state.PauseTiming();
    ratios.push_back(ours / BaselineSeconds(order, column));
    state.ResumeTiming();
  }
  state.counters["ratio"] = Median(ratios);
  records->InternalRelease();
}
// Columns: 0 text, 1 number, 2 date-time, 3 variant (long integers), 4 percent.
BENCHMARK(BM_Sort<SortByKeys>)
    ->Name("BM_SortRecords")
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(9));
BENCHMARK(BM_Sort<SortByCompare>)
    ->Name("BM_SortRecordsByCompare")
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(9));

}  // namespace
