// A gallery of 10,000 items with a heading every 50, timed beside its
// baseline in the same iteration (manual time), with the default look:
//  - GalleryLayout10000: laying the items out again (a new rectangle for
//    the control); "x_loop" = its time / a plain loop computing the same
//    rectangles into an array (the goal is at most 3).
//  - GalleryRepaint10000: drawing the gallery into a memory DC;
//    "x_small" = its time / drawing a gallery of 100 such items the same
//    way (the goal is at most 1.2: only what shows is drawn).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_once.h"
#include "bench/bench_pairs.h"

#include "platform/framework/afx.h"
#include "platform/framework/afxgdi.h"
#include "platform/shell/platform_modules.h"
#include "platform/window/test_input.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controlgallery.h"
#include "toolkit/commandbars/controlgalleryitems.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/themes/paintmanager.h"

namespace {

using Clock = BenchClock;

// Index 0 is a label too, so a gallery of 100 has labels at 0 and 50, with 49 plain items after
// each.
constexpr int kLabelEvery = 50;
constexpr int kItemSize = 40;
// Starts at the origin, so the gallery's coordinates are also those of the bitmap in Paint(),
// which takes its size from here.
const CRect kControl(0, 0, 400, 300);

// A bar with a window, holding one gallery.
class GalleryBar : public CTKCommandBar {
 public:
  GalleryBar() {
    m_barType = TKBarType::Popup;
    m_barPosition = TKBarPosition::Popup;
    CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), u"", WS_POPUP, 0, 0, 420, 320, nullptr, nullptr);
  }
  ~GalleryBar() override {
    // Destroyed here, while the derived object is still whole; a bar whose window was not made or
    // is already gone has no handle and skips this.
    if (GetSafeHwnd()) DestroyWindow();
  }
};

class Bench {
 public:
  // The items are all added before the gallery gets them and its rectangle, so the first timed
  // SetRect() already works on a filled gallery.
  Bench(int nItems, int nId) {
    pv::test::ResetWindowManager();
    pv::test::SetScreen(1280, 1024, 40);
    m_commandBars.EnableActions(TRUE);
    CTKPaintManager* pLook = CTKPaintManager::CreateTheme(TKPaintTheme::Default);
    pLook->RefreshMetrics();
    m_commandBars.SetPaintManager(pLook);
    m_bar.SetCommandBars(&m_commandBars);
    m_pItems = CTKControlGalleryItems::CreateItems(&m_commandBars, nId);
    m_pItems->SetItemSize(CSize(kItemSize, kItemSize));
    for (int i = 0; i < nItems; ++i) {
      CString strCaption;
      strCaption.Format(i % kLabelEvery == 0 ? u"Group %d" : u"Item %d", i);
      if (i % kLabelEvery == 0) m_pItems->AddLabelCaption(strCaption);
      else m_pItems->AddItemCaption(strCaption);
    }
    m_pGallery = new CTKControlGallery();
    m_bar.GetControls()->Add(m_pGallery, nId);
    m_pGallery->SetItems(m_pItems);
    m_pGallery->SetRect(kControl);
  }
  // A copy would hold raw pointers to the first object's gallery and items.
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  double Layout() {
    // Alternates heights 301 and 300, starting with 301 because the constructor set 300. Each call
    // thus passes a rectangle unlike the last one, while the width, and with it the wrapping
    // width, stays the same.
    const CRect rc = m_bFlip ? kControl : CRect(0, 0, 400, 301);
    m_bFlip = !m_bFlip;
    auto a = Clock::now();
    m_pGallery->SetRect(rc);
    return Seconds(a, Clock::now());
  }
  // The same rectangles by a loop over the same items and sizes.
  double LoopLayout() {
    // The clock also covers the resize, which allocates on the first call; later calls find the
    // same count and reuse the storage.
    auto a = Clock::now();
    const CRect rcArea = m_pGallery->GetItemsRect();
    const int nCount = m_pItems->GetItemCount();
    m_loop.resize(static_cast<size_t>(nCount));
    // x and y are where the next item goes; nRow is the tallest item so far in the open row, 0
    // when the row is empty.
    int x = rcArea.left, y = rcArea.top, nRow = 0;
    bool bFirst = true;
    for (int i = 0; i < nCount; ++i) {
      CTKControlGalleryItem* pItem = m_pItems->GetItem(i);
      const CSize sz = pItem->GetSize();
      if (pItem->IsLabel()) {
        // A label first closes the open row, then takes the full width with one pixel left free
        // below it. Clearing nRow keeps the next wrap from adding the closed row's height again.
        y += nRow;
        m_loop[static_cast<size_t>(i)].SetRect(rcArea.left, y, rcArea.right, y + sz.cy);
        y += sz.cy + 1;
        x = rcArea.left;
        nRow = 0;
        bFirst = true;
        continue;
      }
      // An item may end exactly on the right edge. With items 40 wide in an area 400 wide, the
      // tenth ends at 400 and stays, the eleventh wraps. The first item after a label is not
      // wrapped, however wide.
      if (!bFirst && x + sz.cx > rcArea.right) {
        y += nRow;
        x = rcArea.left;
        nRow = 0;
      }
      m_loop[static_cast<size_t>(i)].SetRect(x, y, x + sz.cx, y + sz.cy);
      nRow = std::max(nRow, static_cast<int>(sz.cy));
      x += sz.cx;
      bFirst = false;
    }
    // Marks the array as used, so the compiler does not treat the loop's rectangles as a result
    // nobody needs.
    benchmark::DoNotOptimize(m_loop.data());
    return Seconds(a, Clock::now());
  }
  // Only Draw() is timed; making the DC and the bitmap is not. The old bitmap is selected back
  // before DeleteObject(), since GDI does not delete a bitmap that is still selected into a DC.
  double Paint() {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(kControl.Width(), kControl.Height(), 1, 32, nullptr);
    CBitmap* pOld = dc.SelectObject(&bitmap);
    auto a = Clock::now();
    m_pGallery->Draw(&dc);
    const double seconds = Seconds(a, Clock::now());
    dc.SelectObject(pOld);
    bitmap.DeleteObject();
    return seconds;
  }
  // Meaningful only after a LoopLayout() that followed the latest Layout(), as both sides must
  // come from the same control rectangle. Differing counts fail before any element is read.
  bool Same() const {
    const auto& positions = m_pGallery->GetItemPositions();
    if (positions.size() != m_loop.size()) return false;
    for (size_t i = 0; i < positions.size(); ++i)
      if (positions[i].rcItem != m_loop[i]) return false;
    return true;
  }

 private:
  // Declared before m_bar, so it is destroyed after the bar that points to it.
  CTKCommandBars m_commandBars;
  GalleryBar m_bar;
  CTKControlGalleryItems* m_pItems = nullptr;
  CTKControlGallery* m_pGallery = nullptr;
  std::vector<CRect> m_loop;
  bool m_bFlip = false;
};

void RegisterModules() {
  // The static's initializer runs once per process, so both benchmarks can call this; the comma
  // expression only supplies a value to store.
  static const bool registered = (pv::RegisterPlatformModules(), true);
  (void)registered;
}

void GalleryLayout10000(benchmark::State& state) {
  RegisterModules();
  Bench bench(BenchSize(10000), 700);
  std::vector<double> ratios;
  for (auto _ : state) {
    // The layout must come first: the loop reads the items' area that this call has just set.
    const double layout = bench.Layout();
    const double loop = bench.LoopLayout();
    ratios.push_back(loop > 0 ? layout / loop : 0);
    state.SetIterationTime(layout);
  }
  // If the rectangles differ, the two sides did different work and the ratio says nothing, so the
  // run is reported as an error.
  if (!bench.Same()) state.SkipWithError("the loop placed the items elsewhere");
  state.counters["x_loop"] = Median(ratios);
}
BENCHMARK(GalleryLayout10000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(BenchIterations(300));

void GalleryRepaint10000(benchmark::State& state) {
  RegisterModules();
  Bench large(BenchSize(10000), 700);
  Bench small(100, 701);
  std::vector<double> ratios;
  for (auto _ : state) {
    const double paintLarge = large.Paint();
    const double paintSmall = small.Paint();
    // A baseline too short for the clock gives 0 instead of a division by zero. For example, 60 us
    // against 50 us gives 1.2.
    ratios.push_back(paintSmall > 0 ? paintLarge / paintSmall : 0);
    state.SetIterationTime(paintLarge);
  }
  state.counters["x_small"] = Median(ratios);
}
BENCHMARK(GalleryRepaint10000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(BenchIterations(300));

}  // namespace
