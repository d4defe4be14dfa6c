// Painting a frame's docking panes in the look the program uses (11): 20
// tabbed containers of two panes each, their captions, tab strips and the
// splitters between them, each container painted off screen through the
// look (WM_PRINTCLIENT) and each bar through the look's bar drawing,
// against the same fills, frame lines and texts drawn directly with the
// draw helpers into the same memory DC. "look_over_direct" is the median
// of the rounds' ratios; the goal is at most 2.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "platform/framework/afxframe.h"
#include "platform/window/test_input.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpanepaintmanager.h"
#include "toolkit/docking/dockingpanesplittercontainer.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

namespace {

constexpr int kContainers = 20;
// The frame's outer size doubles as the size of the memory bitmap. A client area is never larger
// than its window, so a child placed in client coordinates lands on the bitmap as long as it lies
// within the client area.
constexpr int kFrameWidth = 1800;
constexpr int kFrameHeight = 1100;

// Walks direct children only, from the top of the z-order down, so the result follows the z-order
// and not the order of creation. The class name must match exactly, case included.
std::vector<HWND> ChildrenOfClass(HWND hParent, const char16_t* className) {
  std::vector<HWND> out;
  for (HWND h = ::GetWindow(hParent, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    WCHAR name[64] = {};
    ::GetClassNameW(h, name, 64);
    if (std::u16string(name) == className) out.push_back(h);
  }
  return out;
}

// Names the panes and also supplies the text Direct draws, so both ways shape strings of the same
// form. Direct calls it inside its timed part, three times per container.
CString Title(bool bWork, int i) {
  CString s;
  s.Format(bWork ? u"Work View %d" : u"Date View %d", i);
  return s;
}

class Bench {
 public:
  Bench() {
    pv::test::ResetWindowManager();
    pv::test::SetScreen(2000, 1200, 40);
    // A CFrameWnd deletes itself once its window is destroyed, hence the plain new and no delete
    // in the destructor.
    m_pFrame = new CFrameWnd();
    m_pFrame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, kFrameWidth, kFrameHeight));
    m_manager.InstallDockingPanes(m_pFrame);
    m_manager.SetTheme(TKDockingPaneTheme::Office2007Word);
    const TKDockingDirection directions[] = {TKDockingDirection::Left, TKDockingDirection::Top,
                                             TKDockingDirection::Right, TKDockingDirection::Bottom};
    // With two containers only the Left and Top directions are used; the "containers" counter
    // reports how many were really found.
    const int nContainers = BenchOnce() ? 2 : kContainers;
    for (int i = 0; i < nContainers; ++i) {
      // Ids go in pairs and directions repeat every four: i = 5 gives ids 1010 and 1011, and 5 % 4
      // = 1 docks the pair at the top.
      CTKDockingPane* pFirst = m_manager.CreatePane(1000 + 2 * i, CRect(0, 0, 160, 110), directions[i % 4]);
      CTKDockingPane* pSecond =
          m_manager.CreatePane(1001 + 2 * i, CRect(0, 0, 160, 110), TKDockingDirection::Right, pFirst);
      pFirst->SetTitle(Title(true, i));
      pSecond->SetTitle(Title(false, i));
      m_manager.AttachPane(pSecond, pFirst);
      m_manager.ShowPane(pFirst, FALSE);
    }
    // The handles below are gathered once and reused in every round, so layout and pending
    // messages have to be finished first.
    m_pFrame->RecalcLayout();
    pv::test::PumpUntilIdle();
    m_containers = ChildrenOfClass(m_pFrame->GetSafeHwnd(), CTKDockingPaneTabbedContainer::kWindowClass);
    m_bars = ChildrenOfClass(m_pFrame->GetSafeHwnd(), CTKDockingPaneSplitterWnd::kWindowClass);
    CWindowDC screen(nullptr);
    m_dc.CreateCompatibleDC(&screen);
    // Made from the screen DC, because a new memory DC holds a 1x1 monochrome bitmap and a bitmap
    // compatible with it would be monochrome too.
    m_bitmap.CreateCompatibleBitmap(&screen, kFrameWidth, kFrameHeight);
    m_pOld = m_dc.SelectObject(&m_bitmap);
  }
  ~Bench() {
    // m_bitmap is destroyed before m_dc, being declared after it, and a bitmap must not be deleted
    // while selected into a DC.
    m_dc.SelectObject(m_pOld);
    m_pFrame->DestroyWindow();
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  size_t Containers() const { return m_containers.size(); }
  size_t Bars() const { return m_bars.size(); }

  // Where a child lies in the frame's client area.
  CRect Place(HWND hWnd) const {
    // Both corners are mapped as two points: a child at screen (110, 80) in a frame whose client
    // area starts at (100, 50) ends up at (10, 30).
    CRect rc;
    ::GetWindowRect(hWnd, &rc);
    ::MapWindowPoints(nullptr, m_pFrame->GetSafeHwnd(), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
  }

  double Look() {
    CTKDockingPanePaintManager* pLook = m_manager.GetPaintManager();
    CRect rcFrame;
    ::GetClientRect(m_pFrame->GetSafeHwnd(), &rcFrame);
    const auto a = BenchClock::now();
    for (HWND h : m_containers) {
      const CRect rc = Place(h);
      // The container paints from its own (0, 0), so the origin is moved to its place in the
      // frame. SendMessage returns only after the painting, which makes it right to restore the
      // origin straight afterwards.
      const CPoint old = m_dc.SetViewportOrg(rc.left, rc.top);
      ::SendMessageW(h, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(m_dc.GetSafeHdc()), PRF_CLIENT);
      m_dc.SetViewportOrg(old);
    }
    for (HWND h : m_bars) {
      const CRect rc = Place(h);
      // The frame's client rectangle as seen from the bar: for a bar at (400, 0) in a client area
      // 1700 wide, it runs from -400 to 1300.
      CRect rcParent = rcFrame;
      rcParent.OffsetRect(-rc.left, -rc.top);
      const CPoint old = m_dc.SetViewportOrg(rc.left, rc.top);
      // The third argument is true for a bar wider than it is high.
      pLook->DrawSplitterBar(&m_dc, CRect(0, 0, rc.Width(), rc.Height()), rc.Width() > rc.Height(), rcParent);
      m_dc.SetViewportOrg(old);
    }
    return Seconds(a, BenchClock::now());
  }

  // The same parts drawn straight: margin, frame, caption and its title,
  // the tab strip and its two titles, the bars.
  double Direct() {
    // Colours and heights are fetched before the clock starts, so only placing, drawing and
    // building the titles are timed.
    CTKDockingPanePaintManager* pLook = m_manager.GetPaintManager();
    const COLORREF margin = pLook->GetColor(54), border = pLook->GetColor(38);
    const COLORREF caption = pLook->m_clrNormalCaption.clrLight, text = pLook->m_clrNormalCaptionText;
    const int nCaption = pLook->GetCaptionHeight() + 3, nTabs = pLook->GetTabsHeight();
    const auto a = BenchClock::now();
    int i = 0;
    for (HWND h : m_containers) {
      const CRect rc = Place(h);
      m_dc.FillSolidRect(rc, margin);
      // Four one-pixel lines that leave the corners in the margin colour. For a 200x100 container
      // at (0, 0), the top line covers x 3 to 196 at y 2, and the right one y 3 to 96 at x 197.
      m_dc.FillSolidRect(rc.left + 3, rc.top + 2, rc.Width() - 6, 1, border);
      m_dc.FillSolidRect(rc.left + 2, rc.top + 3, 1, rc.Height() - 6, border);
      m_dc.FillSolidRect(rc.right - 3, rc.top + 3, 1, rc.Height() - 6, border);
      m_dc.FillSolidRect(rc.left + 3, rc.bottom - 3, rc.Width() - 6, 1, border);
      CRect rcCaption(rc.left + 3, rc.top + 3, rc.right - 3, rc.top + 3 + nCaption);
      GetDrawHelpers()->GradientFill(&m_dc, rcCaption, caption, caption, TRUE);
      {
        CTKFontDC font(&m_dc, pLook->GetCaptionFont(), text);
        m_dc.SetBkMode(TRANSPARENT);
        CRect rcTitle = rcCaption;
        rcTitle.left += 2;
        m_dc.DrawText(Title(true, i), rcTitle,
                      DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
      }
      // The strip ends right above the bottom frame line: with a height of 100 and nTabs of 24 it
      // fills y 73 to 96.
      CRect rcTabs(rc.left + 3, rc.bottom - 3 - nTabs, rc.right - 3, rc.bottom - 3);
      m_dc.FillSolidRect(rcTabs, ::GetSysColor(COLOR_BTNFACE));
      // Both titles get fixed slots 84 pixels wide, and DrawText clips what does not fit.
      m_dc.DrawText(Title(true, i), CRect(rcTabs.left + 6, rcTabs.top, rcTabs.left + 90, rcTabs.bottom),
                    DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      m_dc.DrawText(Title(false, i), CRect(rcTabs.left + 96, rcTabs.top, rcTabs.left + 180, rcTabs.bottom),
                    DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      ++i;
    }
    for (HWND h : m_bars) m_dc.FillSolidRect(Place(h), margin);
    return Seconds(a, BenchClock::now());
  }

 private:
  CFrameWnd* m_pFrame = nullptr;
  CTKDockingPaneManager m_manager;
  std::vector<HWND> m_containers;
  std::vector<HWND> m_bars;
  CDC m_dc;
  CBitmap m_bitmap;
  CBitmap* m_pOld = nullptr;
};

void PaintTwentyContainers(benchmark::State& state) {
  Bench bench;
  std::vector<double> ratios;
  double look = 0, direct = 0;
  // Look runs first in every round, and only its time is reported as the iteration's time; Direct
  // shows up through the counters.
  for (auto _ : state) {
    const double l = bench.Look();
    const double d = bench.Direct();
    look += l;
    direct += d;
    // A round too short for the clock to measure would divide by zero, so it adds no ratio.
    if (d > 0) ratios.push_back(l / d);
    state.SetIterationTime(l);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["containers"] = static_cast<double>(bench.Containers());
  state.counters["bars"] = static_cast<double>(bench.Bars());
  // Sums of seconds become milliseconds per round: 0.1 s over 50 rounds gives 2. One slow round
  // shifts these means but hardly the median below.
  state.counters["look_ms"] = look / n * 1000;
  state.counters["direct_ms"] = direct / n * 1000;
  state.counters["look_over_direct"] = Median(ratios);
}

}  // namespace

BENCHMARK(PaintTwentyContainers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(50));
