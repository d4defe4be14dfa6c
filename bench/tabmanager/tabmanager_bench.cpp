// Laying out a tab row, timed beside its baseline in the same iteration
// (manual time):
//  - Layout200/<style>: 200 tabs of mixed captions laid out in the automatic,
//    size-to-fit and multi-row styles (every layout measures each caption);
//    "x_extent" = its time / GetTextExtentPoint32 of the same 200 captions in
//    the same font (goals: at most 1.5 for the first two, 3 for multi-row).
//  - MultiRow200At50Widths: the same 200 tabs in rows at 50 header widths
//    from 60 to 1530 pixels; "x_extent" = its time / 50 rounds of the
//    captions' extents (it stays near the multi-row figure when the row
//    balancing grows linearly with the items).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "platform/framework/afxgdi.h"
#include "platform/shell/platform_modules.h"
#include "platform/window/test_input.h"
#include "toolkit/tabmanager/tabmanager.h"

namespace {

using Clock = BenchClock;

class Row : public CTKTabManager, public CTKTabItemMeasurer {
 public:
  void Reposition() override {}
  int GetItemLength(CDC* pDC, CTKTabManagerItem* pItem) override {
    const CString caption = pItem->GetCaption();
    SIZE sz{};
    ::GetTextExtentPoint32(pDC->GetSafeHdc(), caption.GetString(), caption.GetLength(), &sz);
    return CTKTabLayout::ClampItemLength(GetMetrics(), sz.cx + 8, 0, 0);
  }
  CTKTabPaintManager* GetPaintManager() const override { return nullptr; }
  void RedrawControl(const RECT*, BOOL) override {}
  BOOL DrawIcon(CDC*, CPoint, CTKTabManagerItem*, BOOL, CSize*) override { return FALSE; }
};

class Bench {
 public:
  explicit Bench(int nTabs) {
    pv::test::ResetWindowManager();
    m_dc.CreateCompatibleDC(nullptr);
    const char16_t* words[] = {u"Report", u"Summary of the quarter", u"x", u"Tasks due this week", u"Notes",
                               u"A rather long caption that will not fit"};
    for (int i = 0; i < nTabs; ++i) {
      CString caption;
      caption.Format(u"%s %d", words[i % 6], i);
      m_row.AddItem(-1)->SetCaption(caption);
      m_captions.push_back(caption);
    }
    m_row.SetCurSel(nTabs / 2);
    m_metrics.headerMargin = TKTabMargin{2, 2, 2, 0};
    m_metrics.nHeaderHeight = 20;
  }

  double Layout(TKTabLayout layout, int width) {
    m_metrics.layout = layout;
    auto a = Clock::now();
    CTKTabLayout::RepositionTabControl(&m_row, &m_dc, CRect(0, 0, width, 400), m_metrics, &m_row);
    const double s = Seconds(a, Clock::now());
    m_nSum += m_row.GetItemsLength();
    return s;
  }
  double Extents() {
    auto a = Clock::now();
    for (const CString& caption : m_captions) {
      SIZE sz{};
      ::GetTextExtentPoint32(m_dc.GetSafeHdc(), caption.GetString(), caption.GetLength(), &sz);
      m_nSum += sz.cx;
    }
    return Seconds(a, Clock::now());
  }
  long long Sum() const { return m_nSum; }

 private:
  Row m_row;
  TKTabMetrics m_metrics;
  std::vector<CString> m_captions;
  CDC m_dc;
  long long m_nSum = 0;
};

void Register() {
  static const bool registered = (pv::RegisterPlatformModules(), true);
  (void)registered;
}

void Layout200(benchmark::State& state) {
  Register();
  Bench bench(BenchSize(200));
  const auto layout = static_cast<TKTabLayout>(state.range(0));
  std::vector<double> ratios;
  for (auto _ : state) {
    const double t = bench.Layout(layout, 800);
    const double e = bench.Extents();
    ratios.push_back(e > 0 ? t / e : 0);
    state.SetIterationTime(t);
  }
  benchmark::DoNotOptimize(bench.Sum());
  state.counters["x_extent"] = Median(ratios);
}
BENCHMARK(Layout200)
    ->Arg(static_cast<int>(TKTabLayout::Automatic))
    ->Arg(static_cast<int>(TKTabLayout::SizeToFit))
    ->Arg(static_cast<int>(TKTabLayout::MultiRow))
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(BenchIterations(300));

void MultiRow200At50Widths(benchmark::State& state) {
  Register();
  Bench bench(BenchSize(200));
  std::vector<double> ratios;
  for (auto _ : state) {
    double t = 0, e = 0;
    for (int w = 0; w < 50; ++w) {
      t += bench.Layout(TKTabLayout::MultiRow, 60 + 30 * w);
      e += bench.Extents();
    }
    ratios.push_back(e > 0 ? t / e : 0);
    state.SetIterationTime(t);
  }
  benchmark::DoNotOptimize(bench.Sum());
  state.counters["x_extent"] = Median(ratios);
}
BENCHMARK(MultiRow200At50Widths)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));

}  // namespace
