// Building the program's ribbon as the main window does at creation (its
// icons, the gallery collections, whose items and pictures wait until a
// gallery first shows them, the tabs with their groups and controls, and
// the first layout) beside loading the same tool-bar resources and
// pictures into an image manager alone. On both sides a picture strip with
// an alpha channel (all of these) is registered from its PNG header and
// decoded only when one of its icons is first drawn, which neither side
// does here. Each round builds on fresh command bars of the running main
// window, hidden as it is while it is made; the two take turns at going
// first, each timed by the thread's CPU time.
//
// The pair has no goal: since the pictures are decoded on first use, the
// loading side reads picture headers only, and nothing outside the ribbon
// makes its tabs, groups and controls, so no baseline does the same work.
// "x_icons" (the median of the rounds' build time / load time) says how
// much of the build is pictures; "controls" is the number of controls the
// build makes and "us_per_control" the build's CPU time per control, the
// figure to watch as the ribbon grows. The ribbon's share of the start is
// judged by the empty start-up pair (headless/headless_bench.cpp).
#include <benchmark/benchmark.h>

#include <vector>

#include "app/mainframe/mainframe.h"
#include "app/mainframe/ribbonids.h"
#include "app/pravenorapp.h"
#include "bench/app/bench_data.h"
#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "toolkit/commandbars/statusbar.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/ribbon/ribbonbar.h"

namespace {

// The pictures the ribbon's build reads: its tool bars, one per group, and
// the bitmap strips with their icon counts and sizes.
struct Strip {
  UINT nBitmap;
  int nCount;
  int cx, cy;
};
constexpr UINT kToolBars[] = {IDR_RIBBON_SMALL,   IDR_RIBBON_LARGE,   IDR_RIBBON_GROUPS,      IDR_RIBBON_SETTINGS,
                              ID_GROUP_WORK,      ID_GROUP_TASK,      ID_GROUP_FINANCIAL,     ID_GROUP_ATTACHMENT,
                              ID_GROUP_REMINDER,  ID_GROUP_DISPLAY,   ID_GROUP_ENQUIRY,       ID_GROUP_POPUP,
                              ID_GROUP_SKIN};
constexpr Strip kStrips[] = {
    {IDB_ICONS_WORK, 3, 16, 16},       {IDB_ICONS_SAVE, 2, 16, 16},     {IDB_ICONS_COMPLETED, 1, 16, 16},
    {IDB_ICONS_SCHEDULED, 1, 16, 16},  {IDB_ICONS_DELETETASK, 1, 16, 16}, {IDB_ICONS_ATTACHMENT, 3, 16, 16},
    {IDB_ICONS_FINANCIAL, 3, 16, 16},  {IDB_ICONS_REMINDER, 3, 16, 16}, {IDB_ICONS_TREE, 3, 16, 16},
    {IDB_ICONS_WINDOWS, 3, 16, 16},    {IDB_ICONS_SEARCH, 1, 16, 16},   {IDB_ICONS_SKIN, 2, 16, 16},
    {IDB_ICONS_SOUND, 1, 16, 16},      {IDB_ICONS_MESSAGES, 1, 16, 16}, {IDB_TOOLTIP_PICTURES, 5, 100, 130},
    {IDB_ICONS_MINIMIZE, 2, 16, 16},
};

// Kept out of line so that a profiler can count the build alone.
[[gnu::noinline]] long long BuildRibbon(CMainFrame* frame) {
  frame->LoadCommandIcons();
  frame->GetCommandBars()->EnableActions(TRUE);
  frame->Galleries().Create(frame->GetCommandBars());
  frame->CreateRibbonTabs();
  frame->RecalcLayout();
  return frame->GetRibbonBar()->GetControlCount();
}

int LoadPicturesAlone(CTKImageManager& images) {
  int nLoaded = 0;
  for (UINT nToolBar : kToolBars) nLoaded += images.SetIconsFromToolBarResource(nToolBar) ? 1 : 0;
  int nBase = 60000;
  for (const Strip& strip : kStrips) {
    std::vector<UINT> ids;
    for (int i = 0; i < strip.nCount; ++i) ids.push_back(static_cast<UINT>(nBase++));
    nLoaded += images.SetIconsFromBitmapResource(strip.nBitmap, ids.data(), strip.nCount, strip.cx, strip.cy) ? 1 : 0;
  }
  return nLoaded;
}

void BM_BuildProgramRibbon(benchmark::State& state) {
  const std::string folder = appbench::FreshFolder("app-bench-ribbon");
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  CPravenorApp app;
  AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
  app.InitApplication();
  if (!app.InitInstance()) state.SkipWithError("start-up failed");
  auto* frame = static_cast<CMainFrame*>(app.m_pMainWnd);
  // The program builds its ribbon in the frame's creation, before the frame
  // is shown: the builds here run on a hidden frame too, or each would also
  // draw the frame's border and caption, which the program's build never does.
  frame->ShowWindow(SW_HIDE);
  long long sink = 0;
  // Fresh, empty command bars for every build, made outside the timing.
  auto freshBars = [&] {
    if (CTKRibbonBar* pRibbon = frame->GetRibbonBar()) pRibbon->EnableFrameTheme(FALSE);
    frame->ForgetBarControls();
    frame->InitCommandBars();
    // Icons go into an empty image manager, as at the program's start.
    frame->GetCommandBars()->SetImageManager(new CTKImageManager());
    // The status bar draws through the bars it was given.
    const HWND hStatus = ::GetDlgItem(frame->GetSafeHwnd(), AFX_IDW_STATUS_BAR);
    if (auto* pStatus = dynamic_cast<CTKStatusBar*>(CWnd::FromHandlePermanent(hStatus)))
      pStatus->SetCommandBars(frame->GetCommandBars());
  };
  // The sides take turns at going first; each is timed by the thread's CPU
  // time, the empty bars made between builds outside it.
  std::vector<double> ratios, perControl;
  bool oursFirst = true;
  for (auto _ : state) {
    freshBars();
    double ours = 0, alone = 0;
    long long controls = 0;
    auto runOurs = [&] {
      const double t0 = ThreadSeconds();
      controls = BuildRibbon(frame);
      ours = ThreadSeconds() - t0;
    };
    // Freed outside the timing, as the old bars' pictures are.
    auto* pImages = new CTKImageManager();
    auto runAlone = [&] {
      const double t0 = ThreadSeconds();
      sink += LoadPicturesAlone(*pImages);
      alone = ThreadSeconds() - t0;
    };
    if (oursFirst) {
      runOurs();
      runAlone();
    } else {
      runAlone();
      runOurs();
    }
    pImages->InternalRelease();
    oursFirst = !oursFirst;
    ratios.push_back(alone > 0 ? ours / alone : 0);
    perControl.push_back(controls > 0 ? ours * 1e6 / static_cast<double>(controls) : 0);
    sink += controls;
    state.SetIterationTime(ours);
  }
  state.counters["x_icons"] = Median(ratios);
  state.counters["us_per_control"] = Median(perControl);
  state.counters["controls"] = static_cast<double>(frame->GetRibbonBar() ? frame->GetRibbonBar()->GetControlCount() : 0);
  benchmark::DoNotOptimize(sink);
  frame->CreateMiniToolBar();
  if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd) app.m_pMainWnd->DestroyWindow();
  AfxDeleteTempMaps();
  appbench::RemoveFolder(folder);
}
BENCHMARK(BM_BuildProgramRibbon)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));

}  // namespace
