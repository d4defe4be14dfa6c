// One keystroke in a combo box with type-ahead, timed beside its baseline
// in the same iteration (manual time): 10,000 items and a last one that
// the typed letter is the start of, so every search runs the whole list.
//  - ComboKeystrokeAutoComplete10000: a key typed into the focused combo's
//    edit (the key hook, the edit, the completion, the list following the
//    text, the owner's notification, the repaint); "x_baseline" = its
//    time / the bare LB_FINDSTRING and LB_FINDSTRINGEXACT calls the
//    keystroke makes on the same list (the goal is at most 1.5).
#include <benchmark/benchmark.h>

#include "bench/bench_once.h"
#include "bench/bench_pairs.h"

#include <vector>

#include "platform/framework/afxwnd.h"
#include "platform/window/test_input.h"
#include "tests/toolkit/commandbars/testpaintmanager.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/common/menusoundplayer.h"

namespace {

using Clock = BenchClock;

constexpr int kItems = 10000;

// A bar with a window that lays its controls out in a row.
class RowBar : public CTKCommandBar {
 public:
  explicit RowBar(CWnd* pOwner) {
    m_barType = TKBarType::Normal;
    m_barPosition = TKBarPosition::Top;
    SetOwner(pOwner);
    CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE, 100, 100, 300, 40, nullptr,
             nullptr);
  }
  ~RowBar() override {
    if (GetSafeHwnd()) DestroyWindow();
  }
  BOOL IsVisible() const override { return GetSafeHwnd() && ::IsWindowVisible(m_hWnd); }
  void OnRecalcLayout() override {
    CPoint pt(2, 2);
    for (int i = 0; i < GetControlCount(); ++i) {
      CTKControl* pControl = GetControl(i);
      const CSize sz = pControl->GetSize(nullptr);
      pControl->SetRect(CRect(pt, sz));
      pt.x += sz.cx;
    }
  }
};

class Bench {
 public:
  Bench() {
    pv::test::ResetWindowManager();
    pv::test::SetScreen(2000, 1200, 40);
    GetMenuSoundPlayer()->EnableSound(FALSE);
    m_site.CreateEx(0, AfxRegisterWndClass(0), u"site", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr);
    m_pBar = new RowBar(&m_site);
    m_pCombo = static_cast<CTKControlComboBox*>(m_pBar->GetControls()->AddByType(TKControlType::ComboBox, 300));
    m_pCombo->SetDropDownStyle(TRUE);
    m_pCombo->EnableAutoComplete(TRUE);
    m_pList = static_cast<CTKControlComboBoxList*>(m_pCombo->GetCommandBar());
    const int nItems = BenchSize(kItems);
    for (int i = 0; i < nItems - 1; ++i) {
      CString s;
      s.Format(u"item %05d", i);
      m_pList->AddString(s);
    }
    m_pList->AddString(u"zebra");
    m_pBar->OnRecalcLayout();
    pv::test::PumpUntilIdle();
    m_pCombo->SetFocused(TRUE);
    pv::test::PumpUntilIdle();
  }
  ~Bench() {
    m_pCombo->SetFocused(FALSE);
    m_pBar->InternalRelease();
    m_site.DestroyWindow();
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  void Clear() {
    m_pCombo->GetEditCtrl()->SetWindowText(u"");
    pv::test::PumpUntilIdle();
  }
  // The letter typed into the empty edit, until the screen is up to date.
  double Keystroke() {
    auto a = Clock::now();
    pv::test::KeyPress('Z');
    pv::test::PumpUntilIdle();
    return Seconds(a, Clock::now());
  }
  // The list searches the keystroke makes: the prefix search of the
  // completion and the exact search of the list following the text.
  double BareSearches() {
    const HWND hwndList = m_pList->GetListBox();
    auto a = Clock::now();
    benchmark::DoNotOptimize(::SendMessage(hwndList, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(u"z")));
    benchmark::DoNotOptimize(::SendMessage(hwndList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(u"zebra")));
    return Seconds(a, Clock::now());
  }
  bool Completed() {
    CString s;
    m_pCombo->GetEditCtrl()->GetWindowText(s);
    return s == CString(u"zebra");
  }

 private:
  cbtest::TestLookScope m_look;
  CWnd m_site;
  RowBar* m_pBar = nullptr;
  CTKControlComboBox* m_pCombo = nullptr;
  CTKControlComboBoxList* m_pList = nullptr;
};

void ComboKeystrokeAutoComplete10000(benchmark::State& state) {
  Bench bench;
  std::vector<double> ratios;
  for (auto _ : state) {
    state.PauseTiming();
    bench.Clear();
    state.ResumeTiming();
    const double keystroke = bench.Keystroke();
    const double baseline = bench.BareSearches();
    if (!bench.Completed()) state.SkipWithError("the keystroke did not complete");
    ratios.push_back(baseline > 0 ? keystroke / baseline : 0);
    state.SetIterationTime(keystroke);
  }
  state.counters["x_baseline"] = Median(ratios);
}
BENCHMARK(ComboKeystrokeAutoComplete10000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(BenchIterations(200));

}  // namespace
