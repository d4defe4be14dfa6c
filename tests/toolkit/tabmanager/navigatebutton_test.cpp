// The header's navigate buttons held and clicked on the fake clock.
#include <cstdlib>
#include <functional>
#include <utility>

#include "platform/window/toolinfo.h"
#include "tests/toolkit/tabmanager/tabowner_support.h"

namespace tabtest {
namespace {

// Acts once the fake clock has moved `ms` past now.
class AtClock {
 public:
  AtClock(std::uint64_t ms, std::function<void()> action)
      : m_due(pv::Clock::TickCount64() + ms), m_action(std::move(action)) {
    m_id = pv::Clock::AddListener([this] {
      if (!m_done && pv::Clock::TickCount64() >= m_due) {
        m_done = true;
        m_action();
      }
    });
  }
  ~AtClock() { pv::Clock::RemoveListener(m_id); }
  AtClock(const AtClock&) = delete;
  AtClock& operator=(const AtClock&) = delete;

 private:
  std::uint64_t m_due;
  std::function<void()> m_action;
  bool m_done = false;
  int m_id = 0;
};

// Releases the left button once the fake clock has moved `ms` past the press.
AtClock ReleaseAfter(POINT pt, std::uint64_t ms) {
  return AtClock(ms, [pt] { pv::test::MouseUp(pv::test::Button::Left, pt.x, pt.y); });
}

// 600 pixels of items in a 300-pixel row: the arrows show.
struct Overflowing {
  Overflowing() : owner(300, 100) {
    for (int i = 0; i < 10; ++i) owner.Add(u"Tab", 60);
  }
  CTKTabManagerNavigateButton* Right() const { return owner.FindNavigateButton(TKNavigateButtonId::Right); }
  CTKTabManagerNavigateButton* Left() const { return owner.FindNavigateButton(TKNavigateButtonId::Left); }
  POINT Screen(const CRect& rc) const {
    return pv::test::ClientPoint(owner.hwnd(), rc.CenterPoint().x, rc.CenterPoint().y);
  }
  TabOwner owner;
};

TEST_F(TabTest, HoldingAnArrowScrollsOneStepAtThePressAndOneEvery20Ms) {
  struct Case {
    std::uint64_t holdMs;
    int expectedOffset;
  };
  const Case cases[] = {{10, -20}, {100, -5 * 20}, {0, -20}};
  for (const Case& c : cases) {
    pv::FakeClockScope clock;
    Overflowing row;
    const CRect rcRight = row.Right()->GetRect();
    ASSERT_FALSE(rcRight.IsRectEmpty());
    const POINT pt = row.Screen(rcRight);
    const std::uint64_t start = pv::Clock::TickCount64();
    {
      const AtClock release = ReleaseAfter(pt, c.holdMs);
      pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
      if (c.holdMs == 0) pv::test::MouseUp(pv::test::Button::Left, pt.x, pt.y);
      Pump();
    }
    EXPECT_EQ(row.owner.GetScrollOffset(), c.expectedOffset) << "held " << c.holdMs << " ms";
    // The loop slept to each step instead of spinning past the release.
    EXPECT_LE(pv::Clock::TickCount64() - start, c.holdMs + 20) << "held " << c.holdMs << " ms";
    EXPECT_FALSE(row.Right()->IsPressed());
    EXPECT_EQ(::GetCapture(), nullptr);
  }
}

TEST_F(TabTest, AHeldRightArrowStopsWhenTheLastItemIsInViewAndShowsItselfDisabled) {
  pv::FakeClockScope clock;
  Overflowing row;
  const CRect rcRight = row.Right()->GetRect();
  const POINT pt = row.Screen(rcRight);
  // Enabled, the glyph is filled: inside the triangle is the text colour.
  Pump();
  const CPoint c = rcRight.CenterPoint();
  EXPECT_EQ(Pixel(row.owner, c.x - 1, c.y - 1), RGB(0, 0, 0));
  const std::uint64_t start = pv::Clock::TickCount64();
  {
    const AtClock release = ReleaseAfter(pt, 5000);
    pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
    Pump();
  }
  EXPECT_FALSE(row.Right()->IsEnabled());
  EXPECT_TRUE(row.Left()->IsEnabled());
  // The last item ends at the header's end, and the steps stopped there: 16
  // repeats after the press, not a held loop running to the release.
  EXPECT_EQ(row.owner.GetItem(9)->GetRect().right, row.owner.GetHeaderRect().right - 2);
  EXPECT_EQ(pv::Clock::TickCount64() - start, 16u * 20u);
  Pump();
  EXPECT_EQ(Pixel(row.owner, c.x - 1, c.y - 1), kButton);  // hollow when disabled
}

// A quit or the capture taken away while an arrow is held ends the press
// where it is: the steps stop, nothing more is clicked, and a quit goes on
// to the program's loop.
TEST_F(TabTest, AQuitOrALostCaptureEndsAHeldArrow) {
  enum class Ending { Quit, CaptureLoss };
  for (const Ending ending : {Ending::Quit, Ending::CaptureLoss}) {
    SCOPED_TRACE(ending == Ending::Quit ? "quit" : "capture loss");
    pv::FakeClockScope clock;
    Overflowing row;
    const POINT pt = row.Screen(row.Right()->GetRect());
    const std::uint64_t start = pv::Clock::TickCount64();
    {
      // Steps at the press, 20 and 40 ms; the end comes at 50.
      const AtClock end(50, [ending] {
        if (ending == Ending::Quit)
          ::PostQuitMessage(3);
        else
          pv::test::CaptureLoss();
      });
      pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
      Pump();
    }
    int code = 0;
    EXPECT_EQ(pv::test::TakeQuit(&code), ending == Ending::Quit);
    if (ending == Ending::Quit) {
      EXPECT_EQ(code, 3);
    }
    EXPECT_EQ(row.owner.GetScrollOffset(), -3 * 20);
    EXPECT_EQ(pv::Clock::TickCount64() - start, 60u);
    EXPECT_FALSE(row.Right()->IsPressed());
    EXPECT_EQ(::GetCapture(), nullptr);
    // The release that follows moves nothing.
    pv::test::MouseUp(pv::test::Button::Left, pt.x, pt.y);
    Pump();
    EXPECT_EQ(row.owner.GetScrollOffset(), -3 * 20);
  }
}

TEST_F(TabTest, ArrowsCarryTheirTipsAndTheCloseButtonClicksOnlyOnRelease) {
  Overflowing row;
  TOOLINFOW ti = {};
  ti.cbSize = sizeof(ti);
  const CRect rcRight = row.Right()->GetRect();
  EXPECT_EQ(row.owner.PerformToolHitTest(row.owner.hwnd(), rcRight.CenterPoint(), &ti), 1);
  EXPECT_EQ(CString(ti.lpszText), CString(u"Scroll Right"));
  ::free(ti.lpszText);
  // A vertical header names them up and down.
  row.owner.metrics.position = TKTabPosition::Left;
  row.owner.Resize(100, 300);
  Pump();
  const CRect rcDown = row.Right()->GetRect();
  ASSERT_FALSE(rcDown.IsRectEmpty());
  TOOLINFOW tv = {};
  tv.cbSize = sizeof(tv);
  EXPECT_EQ(row.owner.PerformToolHitTest(row.owner.hwnd(), rcDown.CenterPoint(), &tv), 1);
  EXPECT_EQ(CString(tv.lpszText), CString(u"Scroll Down"));
  ::free(tv.lpszText);

  TabOwner owner(300, 100);
  owner.GetNavigateButtons()[2]->SetFlags(TKNavigateButtonFlags::Always);
  owner.Add(u"Tab", 60);
  owner.SetCurSel(0);
  const CRect rcClose = owner.FindNavigateButton(TKNavigateButtonId::Close)->GetRect();
  ASSERT_FALSE(rcClose.IsRectEmpty());
  const POINT in = pv::test::ClientPoint(owner.hwnd(), rcClose.CenterPoint().x, rcClose.CenterPoint().y);
  const POINT out = pv::test::ClientPoint(owner.hwnd(), 10, 90);
  // Released outside: nothing; released inside: one command.
  pv::test::MouseDown(pv::test::Button::Left, in.x, in.y);
  pv::test::MouseMove(out.x, out.y);
  pv::test::MouseUp(pv::test::Button::Left, out.x, out.y);
  Pump();
  EXPECT_TRUE(owner.commands.empty());
  pv::test::Click(in.x, in.y);
  Pump();
  EXPECT_EQ(owner.commands, std::vector<int>{static_cast<int>(TKNavigateButtonId::Close)});
}

TEST_F(TabTest, AnItemsCloseButtonDeletingItsItemEndsThePressSafely) {
  TabOwner owner(300, 100);
  owner.SetCloseButtonMode(TKNavigateButtonFlags::Always);
  owner.Add(u"One", 60);
  owner.Add(u"Two", 60);
  owner.SetCurSel(1);
  CTKTabManagerItem* pItem = owner.GetItem(1);
  ASSERT_EQ(pItem->GetNavigateButtons().GetSize(), 1);
  const CRect rcClose = pItem->GetNavigateButtons()[0]->GetRect();
  ASSERT_FALSE(rcClose.IsRectEmpty());
  EXPECT_EQ(pItem->GetNavigateButtons()[0]->GetTooltip(), CString(u"Close"));
  // The press shows itself (a redraw of the button): a message posted then
  // reaches the press loop, and deletes the item with its close button.
  bool posted = false;
  owner.onRedrawRect = [&] {
    if (!posted) ::PostMessageW(owner.hwnd(), WM_APP, 0, 0);
    posted = true;
  };
  owner.onApp = [&owner] { owner.DeleteItem(1); };
  const POINT pt = pv::test::ClientPoint(owner.hwnd(), rcClose.CenterPoint().x, rcClose.CenterPoint().y);
  pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
  pv::test::MouseUp(pv::test::Button::Left, pt.x, pt.y);
  Pump();
  EXPECT_TRUE(posted);
  EXPECT_EQ(owner.GetItemCount(), 1);
  EXPECT_TRUE(owner.commands.empty());
  EXPECT_EQ(owner.GetCurSel(), 0);
  EXPECT_EQ(::GetCapture(), nullptr);
}

}  // namespace
}  // namespace tabtest
