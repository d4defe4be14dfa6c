// Start to first idle with the program's whole main window against a bare
// MDI frame holding the same two trees. Both sides run the application's
// start-up on the same database and settings: the database opened, the
// document types registered, the frame made, shown and painted, the work
// tree ("All") and the date tree (the days with tasks) filled, today's
// reminders built, then the message loop run until it has nothing left and
// the idle handlers have done their work. Ours is the real main frame:
// ribbon, status bar, tray icon, the trees in tabbed docking panes, the
// forms' tab row, the stored skin from the Styles libraries. The bare frame
// is the framework's plain MDI frame with the program's menu and the trees
// as children beside the MDI area: the work tree shown and the date tree
// made and filled but hidden, as the other tab of the panes is.
//
// The rounds alternate which side goes first, after one untimed start of
// each (what a process does once, such as making its font map, goes to
// neither side). Every start deciphers the work names afresh, as a new
// process does. "x_bare" is the median of the rounds' ratios of process
// CPU time (every thread, so the font matching's threads count and the
// machine's load does not); "x_bare_wall" the same for wall time.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

#include "app/mainframe/mainframe.h"
#include "app/pravenorapp.h"
#include "app/resource.h"
#include "app/views/captiontree.h"
#include "app/views/financial.h"
#include "app/views/forms.h"
#include "app/views/framestate.h"
#include "app/views/planthings.h"
#include "app/views/pravenorview.h"
#include "app/views/search.h"
#include "bench/app/bench_data.h"
#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "platform/controls/commctrl.h"
#include "platform/framework/afxframe.h"
#include "platform/shell/platform_modules.h"

namespace {

using namespace appbench;

// The frame the trees need (the views find it as the main window's frame
// state) and nothing else: no bars, no panes, no look of its own.
class CBareFrame : public CMDIFrameWnd, public CFrameState {
 public:
  static constexpr int kTreeWidth = 300;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override {
    // The size the program's frame takes at a first start.
    cs.cx = CMainFrame::kDefaultWidth;
    cs.cy = CMainFrame::kDefaultHeight;
    return CMDIFrameWnd::PreCreateWindow(cs);
  }
  int OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CMDIFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
    if (!WorkTree().Create(TREE_STYLE, CRect(0, 0, 0, 0), this, IDC_WORKTREE) ||
        !DateTree().Create(TREE_STYLE & ~WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_DATETREE))
      return -1;
    return 0;
  }
  // The trees take the left side, the MDI area the rest.
  void RecalcLayout(BOOL bNotify = TRUE) override {
    CMDIFrameWnd::RecalcLayout(bNotify);
    if (!m_hWndMDIClient || !WorkTree().GetSafeHwnd()) return;
    CRect area;
    ::GetWindowRect(m_hWndMDIClient, &area);
    ScreenToClient(&area);
    const int treeRight = std::min(area.left + kTreeWidth, static_cast<int>(area.right));
    WorkTree().MoveWindow(area.left, area.top, treeRight - area.left, area.Height());
    DateTree().MoveWindow(area.left, area.top, treeRight - area.left, area.Height());
    ::MoveWindow(m_hWndMDIClient, treeRight, area.top, area.right - treeRight, area.Height(), TRUE);
  }

 protected:
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBareFrame, CMDIFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

// The program's start-up step by step, with the bare frame in place of the
// main frame.
class CBareFrameApp : public CPravenorApp {
 public:
  BOOL InitInstance() override {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(INITCOMMONCONTROLSEX);
    controls.dwICC = 0xFF;
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    AfxLoadLibrary(u"RICHED32.DLL");
    if (!AfxOleInit()) return FALSE;
    AfxSocketInit();
    AfxEnableControlContainer();
    m_dataStore.OpenDatabase();
    SetRegistryKey(u"Pravenor");
    LoadStdProfileSettings(4);
    const struct {
      UINT id;
      CRuntimeClass* doc;
      CRuntimeClass* frame;
      CRuntimeClass* view;
    } templates[] = {
        {IDR_COMPLETEDTYPE, RUNTIME_CLASS(CPravenorDoc), RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CPravenorView)},
        {IDR_SCHEDULEDTYPE, RUNTIME_CLASS(CPlanThingsDoc), RUNTIME_CLASS(CPlanThingsFrame),
         RUNTIME_CLASS(CPlanThingsView)},
        {IDR_ENQUIRYTYPE, RUNTIME_CLASS(CSearchDoc), RUNTIME_CLASS(CSearchFrame), RUNTIME_CLASS(CSearchView)},
        {IDR_COUNTTYPE, RUNTIME_CLASS(CFinancialDoc), RUNTIME_CLASS(CFinancialFrame), RUNTIME_CLASS(CFinancialView)},
    };
    for (const auto& t : templates) AddDocTemplate(new CMultiDocTemplate(t.id, t.doc, t.frame, t.view));
    auto* frame = new CBareFrame;
    if (!frame->LoadFrame(IDR_PRAVENORFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr)) {
      delete frame;
      return FALSE;
    }
    m_pMainWnd = frame;
    frame->ShowWindow(m_nCmdShow);
    frame->UpdateWindow();
    frame->WorkTree().FillCategoryTree();
    frame->DateTree().FillDateTree();
    m_remindListDate = COleDateTime::GetCurrentTime();
    BuildTodayReminders(m_remindListDate);
    frame->SetTimer(CMainFrame::kReminderTimerId, CMainFrame::kReminderTimerPeriod, nullptr);
    return TRUE;
  }
};

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The message loop until it is idle: every message (paint included)
// handled through the application's pump, then the idle handlers run until
// they have nothing more to do, again while they posted anything.
void RunToFirstIdle(CWinApp& app) {
  MSG peek{};
  for (int round = 0; round < 100; ++round) {
    while (::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE))
      if (!app.PumpMessage()) return;
    for (LONG n = 0; app.OnIdle(n); ++n) {
    }
    if (!::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE)) return;
  }
}

// Closes the main window outside the timing and empties the queue (its
// WM_QUIT among it) for the next start.
void Shutdown(CWinApp& app) {
  if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd) app.m_pMainWnd->DestroyWindow();
  MSG msg{};
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message != WM_QUIT) ::DispatchMessage(&msg);
  AfxDeleteTempMaps();
}

struct Times {
  double cpu = 0, wall = 0;
};

// One start of `App` to its first idle; `check` looks at the frame made.
template <class App, class Check>
Times StartOnce(benchmark::State& state, Check check) {
  App app;
  ForgetDecipheredWorkNames();
  const double cpu0 = ProcessSeconds();
  const double wall0 = Now();
  AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
  bool ok = app.InitApplication() && app.InitInstance();
  if (ok) RunToFirstIdle(app);
  const Times t{ProcessSeconds() - cpu0, Now() - wall0};
  if (!ok || !check(app.m_pMainWnd)) state.SkipWithError("start-up failed");
  Shutdown(app);
  return t;
}

void BM_StartToFirstIdleVsBareFrame(benchmark::State& state) {
  const int tasks = static_cast<int>(state.range(0));
  const std::string folder = MakeWorksAndTasks(
      "app-bench-frame", 2010, 10, [](int i) { return 40000 + i % 3000; }, tasks);
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  setenv("PRAVENOR_STYLES_DIR", PRAVENOR_STYLES_DIR, 1);
  pv::RegisterPlatformModules();  // as the program does before start-up
  pv::controls::RegisterStandardControls();
  // The whole frame: its ribbon made and the stored skin's library loaded
  // (the status bar names a library that did not load).
  auto fullFrame = [](CWnd* wnd) {
    auto* frame = dynamic_cast<CMainFrame*>(wnd);
    if (!frame || !frame->GetRibbonBar() || !frame->WorkTree().GetCount()) return false;
    CString shown, plain;
    frame->GetMessageString(AFX_IDS_IDLEMESSAGE, shown);
    frame->CTKMDIFrameWnd::GetMessageString(AFX_IDS_IDLEMESSAGE, plain);
    return shown == plain;
  };
  auto bareFrame = [](CWnd* wnd) {
    auto* frame = dynamic_cast<CBareFrame*>(wnd);
    return frame && frame->WorkTree().GetCount() > 0;
  };
  StartOnce<CPravenorApp>(state, fullFrame);
  StartOnce<CBareFrameApp>(state, bareFrame);
  std::vector<double> cpuRatios, wallRatios, ours, bare;
  bool oursFirst = true;
  for (auto _ : state) {
    Times full, plain;
    if (oursFirst) {
      full = StartOnce<CPravenorApp>(state, fullFrame);
      plain = StartOnce<CBareFrameApp>(state, bareFrame);
    } else {
      plain = StartOnce<CBareFrameApp>(state, bareFrame);
      full = StartOnce<CPravenorApp>(state, fullFrame);
    }
    oursFirst = !oursFirst;
    cpuRatios.push_back(full.cpu / plain.cpu);
    wallRatios.push_back(full.wall / plain.wall);
    ours.push_back(full.cpu);
    bare.push_back(plain.cpu);
    state.SetIterationTime(full.wall);
  }
  state.counters["x_bare"] = Median(cpuRatios);
  state.counters["x_bare_wall"] = Median(wallRatios);
  state.counters["ours_cpu_ms"] = Median(ours) * 1e3;
  state.counters["bare_cpu_ms"] = Median(bare) * 1e3;
  RemoveFolder(folder);
}
// 10^4 works, with no tasks and with 10^5 tasks.
BENCHMARK(BM_StartToFirstIdleVsBareFrame)
    ->Arg(0)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(7));

}  // namespace
