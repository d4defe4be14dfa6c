// The outline a drag shows is where the pane goes: after the drop the
// pane's container covers the rectangle the outline showed at the release,
// also when one drag passed several docking places before (each place's
// rectangle is worked out once per drag, from sizes read once).
#include <functional>

#include "platform/base/clock.h"
#include "platform/window/screenoutline.h"
#include "tests/toolkit/docking/docking_look_support.h"
#include "toolkit/docking/dockingpanecontext.h"

namespace docktest {
namespace {

constexpr COLORREF kNoteFill = RGB(120, 220, 120);
constexpr COLORREF kListFill = RGB(220, 220, 120);

class DockingRectTest : public LookTest {
 public:
  void SetUp() override {
    pv::Clock::SetFakeUtc(2026, 12, 12, 12);
    // 4000 over 4004 at the left, 4008 at the right, 4012 along the bottom.
    StackTwoPanes(6);
    // Wider than it asks to be: its limit decides its share.
    MakePane(4008, u"Note View", kNoteFill, TKDockingDirection::Right)->SetMinTrackSize(CSize(260, 0));
    MakePane(4012, u"List View", kListFill, TKDockingDirection::Bottom);
    RunLayout();
    s_pTest = this;
    m_hHook = ::SetWindowsHookExW(WH_GETMESSAGE, &OnGetMessage, nullptr, ::GetCurrentThreadId());
  }
  void TearDown() override {
    ::UnhookWindowsHookEx(m_hHook);
    s_pTest = nullptr;
    pv::Clock::UseReal();
  }
  CRect WindowOf(int nID) const {
    CRect rc;
    ::GetWindowRect(ContainerWindow(nID), &rc);
    return rc;
  }
  CRect ClientRect() const { return m_pManager->GetClientContainer()->GetScreenRect(); }
  // Drags the container of 4004 by its caption through the points (a key
  // between them keeps the moves apart) and releases at the last.
  void DragThrough(const std::vector<CPoint>& points) {
    m_rcAtRelease.SetRectEmpty();
    const CPoint from(pv::test::ClientPoint(ContainerWindow(4004), 20, 5));
    pv::test::MouseMove(from.x, from.y);
    pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
    for (const CPoint& pt : points) {
      pv::test::MouseMove(pt.x, pt.y);
      pv::test::KeyPress(VK_SHIFT);
    }
    pv::test::MouseUp(pv::test::Button::Left, points.back().x, points.back().y);
    pv::test::PumpUntilIdle();
    RunLayout();
    pv::test::AdvanceAndPump(1000);
  }

  CRect m_rcAtRelease{0, 0, 0, 0};

 private:
  static LRESULT CALLBACK OnGetMessage(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* pMsg = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && s_pTest && pMsg->message == WM_LBUTTONUP &&
        s_pTest->m_pManager->GetDockingContext()->IsDragging() && !pv::GetScreenOutline(&s_pTest->m_rcAtRelease))
      s_pTest->m_rcAtRelease.SetRectEmpty();
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static DockingRectTest* s_pTest;
  HHOOK m_hHook = nullptr;
};

DockingRectTest* DockingRectTest::s_pTest = nullptr;

std::string Text(const CRect& rc) {
  return std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
         std::to_string(rc.bottom);
}

TEST_F(DockingRectTest, ThePaneLandsWhereTheOutlineShowed) {
  struct Case {
    const char* what;
    std::function<std::vector<CPoint>(DockingRectTest&)> path;
  };
  auto leftOfClient = [](DockingRectTest& t) {
    const CRect rc = t.ClientRect();
    return CPoint(rc.left + 5, rc.CenterPoint().y);
  };
  auto bottomOf4008 = [](DockingRectTest& t) {
    const CRect rc = t.WindowOf(4008);
    return CPoint(rc.CenterPoint().x, rc.bottom - 5);
  };
  auto leftOf4008 = [](DockingRectTest& t) {
    const CRect rc = t.WindowOf(4008);
    return CPoint(rc.left + 5, rc.CenterPoint().y);
  };
  auto rightOf4012 = [](DockingRectTest& t) {
    const CRect rc = t.WindowOf(4012);
    return CPoint(rc.right - 5, rc.CenterPoint().y);
  };
  auto topOfClient = [](DockingRectTest& t) {
    const CRect rc = t.ClientRect();
    return CPoint(rc.CenterPoint().x, rc.top + 5);
  };
  // Places whose size does not depend on 4004 leaving the left column.
  const Case cases[] = {
      {"the client's left edge", [&](DockingRectTest& t) { return std::vector<CPoint>{leftOfClient(t)}; }},
      {"the client's top edge after its left edge",
       [&](DockingRectTest& t) {
         return std::vector<CPoint>{leftOfClient(t), topOfClient(t)};
       }},
      {"4008's bottom edge after the client's edges",
       [&](DockingRectTest& t) {
         return std::vector<CPoint>{leftOfClient(t), topOfClient(t), bottomOf4008(t)};
       }},
      {"4012's right edge after 4008's bottom edge",
       [&](DockingRectTest& t) {
         return std::vector<CPoint>{bottomOf4008(t), rightOf4012(t)};
       }},
      {"4008's left edge after 4012's right edge",
       [&](DockingRectTest& t) {
         return std::vector<CPoint>{rightOf4012(t), leftOf4008(t)};
       }},
      {"the client's left edge after 4008's left edge",
       [&](DockingRectTest& t) {
         return std::vector<CPoint>{leftOf4008(t), leftOfClient(t)};
       }},
      {"4008's left edge after the client's left edge",
       [&](DockingRectTest& t) {
         return std::vector<CPoint>{leftOfClient(t), leftOf4008(t)};
       }},
  };
  CTKDockingPaneLayout initial(m_pManager.get());
  m_pManager->GetLayout(&initial);
  const std::string before = Tree();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DragThrough(c.path(*this));
    EXPECT_NE(Tree(), before) << "the pane did not dock";
    EXPECT_FALSE(m_rcAtRelease.IsRectEmpty());
    EXPECT_EQ(WindowOf(4004), m_rcAtRelease)
        << Text(WindowOf(4004)) << " landed, the outline showed " << Text(m_rcAtRelease);
    // The pane's own window shows in the middle of that rectangle.
    const CRect rc = Client(ContainerWindow(4004));
    EXPECT_EQ(Pixel(ContainerWindow(4004), rc.Width() / 2, rc.Height() / 2), kDateFill);
    EXPECT_EQ(Sanity(), "");
    ASSERT_TRUE(m_pManager->SetLayout(&initial));
    pv::test::PumpUntilIdle();
    RunLayout();
    ASSERT_EQ(Tree(), before);
  }
}

}  // namespace
}  // namespace docktest
