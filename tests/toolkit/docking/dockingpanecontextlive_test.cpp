// Dragging with live floating: the pane floats at once and its frame
// follows the mouse instead of an outline; over a docking place the
// outline comes back and the drop docks; Escape or a stolen capture puts
// everything back; a pane closed meanwhile is left alone.
#include <functional>

#include "platform/base/clock.h"
#include "platform/window/screenoutline.h"
#include "tests/toolkit/docking/docking_look_support.h"
#include "toolkit/docking/dockingpanecontext.h"

namespace docktest {
namespace {

// What the screen showed when the drag loop read a mouse message: the
// visible floating frames' rectangles and the outline (empty when none).
struct Seen {
  std::vector<CRect> frames;
  CRect outline;
  std::vector<CRect> previews;  // visible translucent windows
};

BOOL CALLBACK CollectShownPreview(HWND hWnd, LPARAM lParam) {
  WCHAR name[64] = {};
  ::GetClassNameW(hWnd, name, 64);
  if (std::u16string(name) == CTKDockingPaneContextAlphaWnd::kWindowClass && ::IsWindowVisible(hWnd)) {
    CRect rc;
    ::GetWindowRect(hWnd, &rc);
    reinterpret_cast<std::vector<CRect>*>(lParam)->push_back(rc);
  }
  return TRUE;
}

class LiveDragTest : public LookTest {
 public:
  void SetUp() override {
    pv::Clock::SetFakeUtc(2026, 12, 12, 12);
    Arrange();
    m_pManager->SetShowContentsWhileDragging(TRUE);
    s_pTest = this;
    m_hHook = ::SetWindowsHookExW(WH_GETMESSAGE, &OnGetMessage, nullptr, ::GetCurrentThreadId());
  }
  void TearDown() override {
    ::UnhookWindowsHookEx(m_hHook);
    s_pTest = nullptr;
    m_pFrame->onAction = nullptr;
    pv::Clock::UseReal();
  }

  CPoint CaptionOf(int nID) const { return CPoint(pv::test::ClientPoint(ContainerWindow(nID), 20, 5)); }
  CRect ClientRect() const { return m_pManager->GetClientContainer()->GetScreenRect(); }
  std::vector<CRect> FrameRects() const {
    std::vector<CRect> rects;
    for (CTKDockingPaneMiniWnd* pFrame : m_pManager->GetFloatingFrames()) {
      if (!pFrame->GetSafeHwnd() || !pFrame->IsWindowVisible()) continue;
      CRect rc;
      pFrame->GetWindowRect(&rc);
      rects.push_back(rc);
    }
    return rects;
  }
  std::string Floating() const {
    std::string text;
    for (CTKDockingPaneMiniWnd* pFrame : m_pManager->GetFloatingFrames()) {
      if (!pFrame->GetSafeHwnd() || !pFrame->IsWindowVisible()) continue;
      text += (text.empty() ? "" : " ") + Describe(pFrame);
    }
    return text;
  }
  // Presses at `from`, moves through the points one by one, then the keys
  // go down and up, and the button is released at the last point.
  void DragThrough(CPoint from, const std::vector<CPoint>& points, const std::vector<UINT>& keys = {}) {
    m_seen.clear();
    pv::test::MouseMove(from.x, from.y);
    pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
    for (const CPoint& pt : points) {
      // A key between moves keeps them apart (queued moves merge); the
      // drag ignores Shift.
      pv::test::MouseMove(pt.x, pt.y);
      pv::test::KeyPress(VK_SHIFT);
    }
    for (UINT vk : keys) pv::test::KeyPress(vk);
    const CPoint last = points.empty() ? from : points.back();
    pv::test::MouseUp(pv::test::Button::Left, last.x, last.y);
    pv::test::PumpUntilIdle();
    RunLayout();
    pv::test::AdvanceAndPump(1000);  // the next press is no double-click
  }
  void ExpectDragOver() {
    EXPECT_FALSE(pv::GetScreenOutline(nullptr));
    EXPECT_TRUE(::LockWindowUpdate(m_hwndFrame)) << "the desktop stayed locked";
    ::LockWindowUpdate(nullptr);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(Sanity(), "");
  }

  virtual void Arrange() { StackTwoPanes(6); }

  std::vector<Seen> m_seen;
  // Run at the n-th mouse message the drag loop reads (from 0), if set.
  std::function<void(size_t)> m_onMouse;

 private:
  static LRESULT CALLBACK OnGetMessage(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* pMsg = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && s_pTest && pMsg->message >= WM_MOUSEFIRST &&
        pMsg->message <= WM_MOUSELAST && s_pTest->m_pManager->GetDockingContext()->IsDragging()) {
      Seen seen;
      seen.frames = s_pTest->FrameRects();
      if (!pv::GetScreenOutline(&seen.outline)) seen.outline.SetRectEmpty();
      ::EnumWindows(&CollectShownPreview, reinterpret_cast<LPARAM>(&seen.previews));
      s_pTest->m_seen.push_back(seen);
      if (s_pTest->m_onMouse) s_pTest->m_onMouse(s_pTest->m_seen.size() - 1);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static LiveDragTest* s_pTest;
  HHOOK m_hHook = nullptr;
};

LiveDragTest* LiveDragTest::s_pTest = nullptr;

const char* const kDocked = "H(V(T[4000*],T[4004*]),C)";

// In the open the pane floats at once, no outline shows, and its frame
// moves with the mouse step by step; released there it stays.
TEST_F(LiveDragTest, TheFrameFollowsTheMouse) {
  const CPoint mid = ClientRect().CenterPoint();
  const std::vector<CPoint> path = {mid, mid + CPoint(30, 20), mid + CPoint(70, 30)};
  DragThrough(CaptionOf(4004), path);
  // Read at the second and third moves and at the release: the frame as
  // the move before left it.
  ASSERT_EQ(m_seen.size(), 4u);
  for (size_t i = 1; i < m_seen.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(m_seen[i].frames.size(), 1u);
    EXPECT_TRUE(m_seen[i].outline.IsRectEmpty()) << "an outline showed over the open";
  }
  EXPECT_TRUE(m_seen[0].frames.empty());
  for (size_t i = 2; i < m_seen.size(); ++i) {
    SCOPED_TRACE(i);
    const CSize moved = path[i - 1] - path[i - 2];
    EXPECT_EQ(m_seen[i].frames[0].TopLeft() - m_seen[i - 1].frames[0].TopLeft(), moved);
    EXPECT_EQ(m_seen[i].frames[0].Size(), m_seen[1].frames[0].Size());
  }
  EXPECT_TRUE(m_seen[1].frames[0].PtInRect(path[0]));
  EXPECT_EQ(Tree(), "H(V(T[4000*],T[]),C)");
  EXPECT_EQ(Floating(), "F(H(T[4004*]))");
  ASSERT_EQ(FrameRects().size(), 1u);
  EXPECT_EQ(FrameRects()[0], m_seen.back().frames[0]);
  // The frame shows the pane where it was let go.
  HWND hFloating = ContainerWindow(4004);
  const CRect rc = Client(hFloating);
  EXPECT_EQ(Pixel(hFloating, rc.Width() / 2, rc.Height() / 2), kDateFill);
  ExpectDragOver();
}

// Escape and a capture taken by another window end the drag with the pane
// docked where it was; a floating frame goes back to where it stood.
TEST_F(LiveDragTest, CancelledDragsPutItBack) {
  const CPoint mid = ClientRect().CenterPoint();
  const std::vector<CPoint> path = {mid, mid + CPoint(30, 20), mid + CPoint(70, 30)};
  // Escape.
  DragThrough(CaptionOf(4004), path, {VK_ESCAPE});
  EXPECT_EQ(Tree(), kDocked);
  EXPECT_EQ(Floating(), "");
  ExpectDragOver();
  // The capture lost at the third move.
  m_onMouse = [](size_t n) {
    if (n == 2) pv::test::CaptureLoss();
  };
  DragThrough(CaptionOf(4004), path);
  m_onMouse = nullptr;
  ASSERT_GE(m_seen.size(), 3u);
  EXPECT_EQ(m_seen[2].frames.size(), 1u) << "the pane did not float while dragged";
  EXPECT_EQ(Tree(), kDocked);
  EXPECT_EQ(Floating(), "");
  ExpectDragOver();
  HWND hBack = ContainerWindow(4004);
  ASSERT_TRUE(hBack);
  EXPECT_EQ(::GetAncestor(hBack, GA_ROOT), m_hwndFrame);

  // A floating frame dragged by its caption, then Escape.
  auto* pFrame =
      static_cast<CTKDockingPaneMiniWnd*>(m_pManager->FloatPane(m_pManager->FindPane(4004), CRect(400, 200, 660, 420)));
  ASSERT_TRUE(pFrame);
  pv::test::PumpUntilIdle();
  CRect rcStart;
  pFrame->GetWindowRect(&rcStart);
  CPoint grip(rcStart.left + 30, rcStart.top);
  for (; grip.y < rcStart.bottom; ++grip.y)
    if (::SendMessage(pFrame->GetSafeHwnd(), WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y)) == HTCAPTION) break;
  grip.y += 2;
  ASSERT_TRUE(rcStart.PtInRect(grip));
  DragThrough(grip, {grip + CPoint(-60, 40), grip + CPoint(-100, 60)}, {VK_ESCAPE});
  // Read at the second move: the frame as the first move left it.
  ASSERT_EQ(m_seen.size(), 2u);
  ASSERT_EQ(m_seen[1].frames.size(), 1u);
  EXPECT_EQ(m_seen[1].frames[0], rcStart + CPoint(-60, 40)) << "the frame did not follow";
  ASSERT_EQ(FrameRects().size(), 1u);
  EXPECT_EQ(FrameRects()[0], rcStart);
  EXPECT_EQ(Floating(), "F(H(T[4004*]))");
  ExpectDragOver();
}

// Over a docking place the frame stays and the outline shows the place;
// the drop docks the pane there, and the frame is gone.
TEST_F(LiveDragTest, DroppedOntoAPlaceItDocks) {
  const CRect rc = ClientRect();
  const CPoint edge(rc.left + 5, rc.CenterPoint().y);
  DragThrough(CaptionOf(4004), {rc.CenterPoint(), rc.CenterPoint() + CPoint(-20, 0), edge});
  ASSERT_EQ(m_seen.size(), 4u);
  // At the release: the outline at the client's left, the frame where the
  // last move in the open left it.
  const Seen& last = m_seen.back();
  ASSERT_EQ(last.frames.size(), 1u);
  EXPECT_EQ(last.frames[0], m_seen[2].frames[0]);
  EXPECT_EQ(last.outline.left, rc.left);
  EXPECT_EQ(last.outline.top, rc.top);
  EXPECT_EQ(last.outline.bottom, rc.bottom);
  EXPECT_EQ(Tree(), "H(V(T[4000*],T[]),T[4004*],C)");
  EXPECT_EQ(Floating(), "");
  ExpectDragOver();
}

// With the translucent preview: none shows while the pane floats in the
// open, one shows over a docking place and goes again back in the open,
// and none is left after the drop.
TEST_F(LiveDragTest, TheTranslucentPreviewOnlyShowsOverAPlace) {
  m_pManager->SetAlphaDockingContext(TRUE);
  const CRect rc = ClientRect();
  const CPoint edge(rc.left + 5, rc.CenterPoint().y);
  DragThrough(CaptionOf(4004), {rc.CenterPoint(), edge, rc.CenterPoint() + CPoint(-20, 0)});
  ASSERT_EQ(m_seen.size(), 4u);
  ASSERT_EQ(m_seen[1].frames.size(), 1u);
  EXPECT_TRUE(m_seen[1].previews.empty()) << "a preview showed over the open";
  ASSERT_EQ(m_seen[2].previews.size(), 1u);
  EXPECT_EQ(m_seen[2].previews[0].left, rc.left);
  EXPECT_EQ(m_seen[2].previews[0].top, rc.top);
  EXPECT_TRUE(m_seen[3].previews.empty()) << "the preview stayed back in the open";
  EXPECT_EQ(m_seen[3].frames.size(), 1u);
  EXPECT_EQ(Floating(), "F(H(T[4004*]))");
  std::vector<CRect> left;
  ::EnumWindows(&CollectShownPreview, reinterpret_cast<LPARAM>(&left));
  EXPECT_TRUE(left.empty());
  ExpectDragOver();
}

// The owner closes the pane as soon as it floats: the drag ends and the
// closed pane is neither docked back nor moved.
TEST_F(LiveDragTest, APaneClosedWhileDraggedIsLeftAlone) {
  m_pFrame->onAction = [&](int action) {
    if (action == static_cast<int>(TKDockingPaneAction::Floated)) m_pManager->ClosePane(4004);
  };
  const CPoint mid = ClientRect().CenterPoint();
  DragThrough(CaptionOf(4004), {mid, mid + CPoint(30, 20), mid + CPoint(70, 30)}, {VK_ESCAPE});
  m_pFrame->onAction = nullptr;
  EXPECT_TRUE(m_pManager->IsPaneClosed(m_pManager->FindPane(4004)));
  EXPECT_EQ(Floating(), "");
  EXPECT_EQ(m_seen.size(), 1u) << "the drag went on after the pane closed";
  ExpectDragOver();
}

}  // namespace
}  // namespace docktest

namespace docktest {
namespace {

class LiveTabDragTest : public LiveDragTest {
 public:
  void Arrange() override { TabTwoPanes(6); }
  CPoint TabOf(int nIndex) const {
    CTKDockingPaneTabbedContainer* pTabs = ContainerOf(4000);
    CPoint pt = pTabs->GetItem(nIndex)->GetRect().CenterPoint();
    ::ClientToScreen(pTabs->GetSafeHwnd(), &pt);
    return pt;
  }
};

// A tab dragged out floats alone at once and follows the mouse; Escape
// puts it back among the tabs; released in the open it stays floating.
TEST_F(LiveTabDragTest, ATabDraggedOutGoesBackOnEscape) {
  ASSERT_EQ(ContainerOf(4000)->GetItemCount(), 2);
  const CPoint mid = ClientRect().CenterPoint();
  // Without live floating Escape leaves the pressed tab selected: so does
  // the live drag.
  m_pManager->SetShowContentsWhileDragging(FALSE);
  DragThrough(TabOf(1), {mid, mid + CPoint(30, 20), mid + CPoint(60, 30)}, {VK_ESCAPE});
  const std::string tabs = Tree();
  EXPECT_EQ(tabs, "H(T[4000,4004*],C)");
  ExpectDragOver();
  ASSERT_TRUE(m_pManager->FindPane(4000));
  m_pManager->ShowPane(m_pManager->FindPane(4000), FALSE);
  RunLayout();
  m_pManager->SetShowContentsWhileDragging(TRUE);
  // The first move leaves the tab strip and starts the drag.
  DragThrough(TabOf(1), {mid, mid + CPoint(30, 20), mid + CPoint(60, 30)}, {VK_ESCAPE});
  ASSERT_FALSE(m_seen.empty());
  ASSERT_EQ(m_seen.back().frames.size(), 1u) << "the tab did not float while dragged";
  EXPECT_EQ(Tree(), tabs);
  EXPECT_EQ(Floating(), "");
  ExpectDragOver();

  DragThrough(TabOf(1), {mid, mid + CPoint(30, 20)});
  EXPECT_EQ(Floating(), "F(H(T[4004*]))");
  ExpectDragOver();
}

}  // namespace
}  // namespace docktest
