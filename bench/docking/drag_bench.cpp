// A pane dragged across a frame with 50 docked containers (five columns of
// ten): 200 cursor positions through the docking context's Move (which
// finds the target and the docking rectangle at each), against hit-testing
// the same 200 points on the same 50 window rectangles in a plain loop
// (the rectangle under the point and its nearest edge). Every round times
// both by the thread's CPU time, the two taking turns at going first; the
// median of the rounds' ratios is "move_over_hittest", whose goal is at
// most 3.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "platform/framework/afxframe.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanecontext.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

namespace {

constexpr int kColumns = 5;
constexpr int kRows = 10;
constexpr int kPoints = 200;

// The context with a drag prepared but no loop: what Track's moves do.
class MeasuredContext : public CTKDockingPaneContext {
 public:
  using CTKDockingPaneContext::CTKDockingPaneContext;
  void Prepare(CTKDockingPaneBase* pNode, CRect rc, CPoint pt) {
    m_pDragged = pNode;
    m_rcFloating = m_rcMoving = rc;
    m_ptCurrent = pt;
    // A new drag reads the layout's places again, as BeginDrag does.
    InvalidateTargets();
  }
  void Finish() { m_pDragged = nullptr; }
};

struct Scene {
  Scene() {
    frame = new CFrameWnd();
    frame->Create(nullptr, u"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1200, 900));
    manager = std::make_unique<CTKDockingPaneManager>();
    manager->InstallDockingPanes(frame);
    int id = 100;
    CTKDockingPane* pPrevColumn = nullptr;
    for (int c = 0; c < kColumns; ++c) {
      CTKDockingPane* pTop = manager->CreatePane(id++, CRect(0, 0, 150, 60), TKDockingDirection::Left, pPrevColumn);
      CTKDockingPane* pAbove = pTop;
      for (int r = 1; r < kRows; ++r)
        pAbove = manager->CreatePane(id++, CRect(0, 0, 150, 60), TKDockingDirection::Bottom, pAbove);
      pPrevColumn = pTop;
    }
    dragged = manager->CreatePane(id++, CRect(0, 0, 150, 60), TKDockingDirection::Right);
    frame->RecalcLayout();
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    frame->RecalcLayout();
    for (CTKDockingPaneBase* pNode : manager->GetNodeList()) {
      if (!pNode->IsType(TKDockingPaneType::TabbedContainer) || pNode->IsEmpty()) continue;
      if (pNode == dragged->GetContainer()) continue;
      CRect rc;
      ::GetWindowRect(pNode->GetPaneHwnd(), &rc);
      rects.push_back(rc);
    }
    CRect rcFrame;
    frame->GetWindowRect(&rcFrame);
    for (int i = 0; i < kPoints; ++i)
      points.emplace_back(rcFrame.left + 10 + i * (rcFrame.Width() - 20) / kPoints,
                          rcFrame.top + 60 + (i * 37) % (rcFrame.Height() - 100));
  }
  ~Scene() {
    manager.reset();
    if (frame->GetSafeHwnd()) frame->DestroyWindow();
  }
  CFrameWnd* frame = nullptr;
  std::unique_ptr<CTKDockingPaneManager> manager;
  CTKDockingPane* dragged = nullptr;
  std::vector<CRect> rects;
  std::vector<CPoint> points;
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// One round: the drag through the context's moves.
void DragRound(Scene& scene, MeasuredContext& context, int& targets) {
  context.Prepare(scene.dragged, CRect(0, 0, 150, 60), scene.points.front());
  for (const CPoint& pt : scene.points) {
    context.Move(pt);
    targets += context.GetTarget() ? 1 : 0;
  }
  context.Finish();
}

// One round: the same points against the same rectangles in a plain loop
// (the rectangle under the point and its nearest edge).
void PlainRound(const Scene& scene, int& found) {
  for (const CPoint& pt : scene.points) {
    for (const CRect& rc : scene.rects) {
      if (!rc.PtInRect(pt)) continue;
      const int best = std::min({pt.y - rc.top, rc.bottom - pt.y, pt.x - rc.left, rc.right - pt.x});
      found += best < CTKDockingPaneContext::kEdgeSensitivity ? 1 : 0;
    }
  }
}

void BM_DragAcrossFrame(benchmark::State& state) {
  Scene& scene = TheScene();
  if (scene.rects.size() != kColumns * kRows) {
    state.SkipWithError("the scene did not build 50 containers");
    return;
  }
  MeasuredContext context(scene.manager.get());
  int targets = 0, found = 0;
  RunPairs(state, "move_over_hittest", [&] { DragRound(scene, context, targets); },
           [&] { PlainRound(scene, found); });
  benchmark::DoNotOptimize(targets);
  benchmark::DoNotOptimize(found);
}

}  // namespace

BENCHMARK(BM_DragAcrossFrame)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(BenchIterations(50));
