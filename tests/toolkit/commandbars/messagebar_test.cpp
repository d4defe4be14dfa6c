// The message bar on a frame: its size, where its buttons go as the frame
// narrows (from the right, a narrower one further left still fitting), the
// message cut with an ellipsis, the close button in the top-right corner,
// and presses followed with scripted mouse and keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "platform/window/toolinfo.h"
#include "tests/toolkit/commandbars/frameloop_support.h"
#include "tests/toolkit/common/input_test_support.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "toolkit/commandbars/messagebar.h"

namespace cbtest {
namespace {

constexpr COLORREF kFace = RGB(210, 210, 210);
constexpr COLORREF kShadow = RGB(40, 90, 200);
constexpr COLORREF kInfo = RGB(255, 255, 240);
constexpr COLORREF kHot = RGB(250, 200, 0);
constexpr COLORREF kText = RGB(0, 0, 0);

// The fixed look in light colours, with the shadow blue and a hot
// background yellow, so that frames, faces and ink tell apart.
class MessageBarLook : public TestPaintManager {
 public:
  MessageBarLook() { m_clrMessageBarText = kText; }
  COLORREF GetColor(int nIndex) override {
    switch (nIndex) {
      case COLOR_3DFACE:
        return kFace;
      case COLOR_3DSHADOW:
        return kShadow;
      case COLOR_INFOBK:
        return kInfo;
      case COLOR_BTNTEXT:
        return kText;
      default:
        return TestPaintManager::GetColor(nIndex);
    }
  }
  void DrawRectangle(CDC* pDC, CRect rc, const TKControlStates& states, TKBarType, TKBarPosition) override {
    if (states.nSelected || states.nPressed) pDC->FillSolidRect(&rc, kHot);
  }
};

bool IsInkPixel(COLORREF c) { return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100; }

constexpr int kFirst = 301;
constexpr int kWide = 302;
constexpr int kLast = 303;

class MessageBarTest : public OwnerTest {
 protected:
  MessageBarTest() {
    m_pCommandBars->SetPaintManager(new MessageBarLook());
    m_pView = std::make_unique<CWnd>();
    m_pView->CreateEx(0, AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), m_pFrame,
                      AFX_IDW_PANE_FIRST);
    m_pBar = std::make_unique<CTKMessageBar>();
    EXPECT_TRUE(m_pBar->Create(m_pFrame, m_pCommandBars.get()));
    ::SetFocus(FrameHwnd());
  }
  ~MessageBarTest() override {
    m_pBar.reset();
    m_pView.reset();
  }

  HWND Bar() const { return m_pBar->GetSafeHwnd(); }
  // The frame sized so that the bar's client area is this wide; painted.
  void SetBarWidth(int cx) {
    CRect rcWindow, rcClient;
    ::GetWindowRect(FrameHwnd(), &rcWindow);
    ::GetClientRect(FrameHwnd(), &rcClient);
    const int cxFrame = cx + rcWindow.Width() - rcClient.Width();
    ::SetWindowPos(FrameHwnd(), nullptr, 0, 0, cxFrame, rcWindow.Height(), SWP_NOMOVE | SWP_NOZORDER);
    Layout();
    ::InvalidateRect(Bar(), nullptr, FALSE);
    pv::test::PumpUntilIdle();
  }
  CRect ClientRect() const {
    CRect rc;
    ::GetClientRect(Bar(), &rc);
    return rc;
  }
  COLORREF Pixel(int x, int y) const { return pv::test::WindowPixel(Bar(), x, y); }
  static bool IsInk(COLORREF c) { return IsInkPixel(c); }
  // A button's rectangle as laid out, and a screen point inside it.
  CRect ButtonRect(int nId) const { return m_pBar->FindButtonById(nId)->rcButton; }
  POINT ScreenPointIn(int nId) const {
    CPoint pt = ButtonRect(nId).CenterPoint();
    ::ClientToScreen(Bar(), &pt);
    return pt;
  }
  // The idle button's frame: its two side edges at mid-height in the shadow
  // colour.
  bool ShowsButtonFrame(const CRect& rc) const {
    const int y = rc.CenterPoint().y;
    return !rc.IsRectEmpty() && Pixel(rc.left, y) == kShadow && Pixel(rc.right - 1, y) == kShadow &&
           Pixel(rc.left + 1, y) != kShadow;
  }
  int CommandsSent(int nId) const {
    int n = 0;
    for (const auto& m : m_pFrame->m_messages)
      n += m.message == WM_COMMAND && LOWORD(m.wParam) == nId && m.lParam == 0;
    return n;
  }

  std::unique_ptr<CWnd> m_pView;
  std::unique_ptr<CTKMessageBar> m_pBar;
};

// Whether the text in the rectangle ends in dots: the ink of its last few
// columns is no more than three rows high (the message is of tall letters).
bool EndsInEllipsis(HWND hwnd, const CRect& rc, bool* pHasInk) {
  int nLast = -1;
  for (int x = rc.left; x < rc.right; ++x)
    for (int y = rc.top; y < rc.bottom; ++y)
      if (IsInkPixel(pv::test::WindowPixel(hwnd, x, y))) nLast = x;
  *pHasInk = nLast >= 0;
  if (nLast < 0) return false;
  int nTailTop = rc.bottom, nTailBottom = rc.top;
  for (int x = std::max<int>(rc.left, nLast - 8); x <= nLast; ++x)
    for (int y = rc.top; y < rc.bottom; ++y)
      if (IsInkPixel(pv::test::WindowPixel(hwnd, x, y))) {
        nTailTop = std::min(nTailTop, y);
        nTailBottom = std::max(nTailBottom, y);
      }
  return nTailBottom - nTailTop <= 2;
}

TEST_F(MessageBarTest, TheBarIsFortyHighAcrossTheFrameWithButtonsAtLeast89By23AndTheCloseButtonTopRight) {
  m_pBar->SetMessage(u"Saved");
  m_pBar->AddButton(kFirst, u"OK");
  m_pBar->AddCloseButton();
  SetBarWidth(500);

  CRect rcBar, rcFrameClient;
  ::GetWindowRect(Bar(), &rcBar);
  ::GetClientRect(FrameHwnd(), &rcFrameClient);
  EXPECT_EQ(rcBar.Height(), CTKMessageBar::kBarHeight);
  EXPECT_EQ(rcBar.Width(), rcFrameClient.Width());

  // Two letters still make a button 89 wide and 23 high, framed, with its
  // caption inside.
  const CRect rcOk = ButtonRect(kFirst);
  EXPECT_EQ(rcOk.Size(), CSize(89, 23));
  EXPECT_TRUE(ShowsButtonFrame(rcOk));
  EXPECT_TRUE(HasInk(Bar(), CRect(rcOk.left + 2, rcOk.top + 2, rcOk.right - 2, rcOk.bottom - 2)));

  // The close button: 18 square in the top-right corner, a cross on the
  // bar's face.
  const CRect rcClient = ClientRect();
  const CRect rcClose = ButtonRect(kTKMessageBarCloseId);
  EXPECT_EQ(rcClose, CRect(rcClient.right - 19, 3, rcClient.right - 1, 21));
  EXPECT_TRUE(IsInk(Pixel(rcClose.CenterPoint().x, rcClose.CenterPoint().y)));
  EXPECT_EQ(Pixel(rcClose.left + 1, rcClose.top + 1), kFace);
}

TEST_F(MessageBarTest, NarrowBarsHideButtonsFromTheRightAndCutTheMessageWithAnEllipsis) {
  struct Case {
    const char* what;
    int cx;
    bool bFirst;
    bool bWide;
    bool bLast;
    bool bEllipsis;
  };
  // The limit is 8 pixels in from the right, the message starts at 8, each
  // button is 5 after the one before; the short buttons are 89 wide.
  const Case cases[] = {
      {"wide: all fit after the whole message", 900, true, true, true, false},
      {"the wide button no longer fits, the short one before it does", 220, true, false, true, true},
      {"only the last", 140, false, false, true, true},
      {"none", 104, false, false, false, true},
  };
  m_pBar->SetMessage(u"HHHHHHHHHHHHHHHHHHHHHHHHH");
  m_pBar->AddButton(kFirst, u"OK");
  m_pBar->AddButton(kWide, u"A button with a much longer caption than the rest");
  m_pBar->AddButton(kLast, u"No");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetBarWidth(c.cx);
    ASSERT_EQ(ClientRect().Width(), c.cx);
    const bool shown[] = {ShowsButtonFrame(ButtonRect(kFirst)), ShowsButtonFrame(ButtonRect(kWide)),
                          ShowsButtonFrame(ButtonRect(kLast))};
    EXPECT_EQ(shown[0], c.bFirst);
    EXPECT_EQ(shown[1], c.bWide);
    EXPECT_EQ(shown[2], c.bLast);
    // Shown buttons keep their order, lie apart and inside the bar.
    int nRight = 8;
    for (int nId : {kFirst, kWide, kLast}) {
      const CRect rc = ButtonRect(nId);
      if (rc.IsRectEmpty()) continue;
      EXPECT_GE(rc.left, nRight + 5);
      EXPECT_LE(rc.right, c.cx - 8);
      nRight = rc.right;
    }
    if (c.bWide) {
      EXPECT_GT(ButtonRect(kWide).Width(), 150);
    }

    // The message: whole and tall at the end, or ending in dots before
    // the first shown button.
    CRect rcText = m_pBar->GetMessageTextRect();
    rcText.top = 4;
    rcText.bottom = 36;
    bool bInk = false;
    EXPECT_EQ(EndsInEllipsis(Bar(), rcText, &bInk), c.bEllipsis);
    EXPECT_TRUE(bInk);
  }
}

TEST_F(MessageBarTest, AMessageOrCaptionOfMarkupIsLaidOutByTheMarkupEngine) {
  struct Case {
    const char* what;
    const char16_t* message;
    const char16_t* caption;
  };
  // The same words as plain text and as markup take the same room.
  const Case cases[] = {
      {"plain", u"HHHH HHHH", u"Open"},
      {"markup", u"<TextBlock>HHHH HHHH</TextBlock>", u"<TextBlock>Open</TextBlock>"},
  };
  std::vector<CRect> messages, buttons;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_pBar->RemoveAllButtons();
    m_pBar->SetMessage(c.message);
    m_pBar->AddButton(kFirst, c.caption);
    SetBarWidth(600);
    const CRect rcMessage = m_pBar->GetMessageTextRect();
    EXPECT_TRUE(HasInk(Bar(), rcMessage));
    const CRect rcButton = ButtonRect(kFirst);
    EXPECT_TRUE(HasInk(Bar(), CRect(rcButton.left + 2, rcButton.top + 2, rcButton.right - 2, rcButton.bottom - 2)));
    // No tag shows as text: the ink ends within the words' width.
    int nLastInk = -1;
    for (int x = rcMessage.left; x < rcButton.left; ++x)
      for (int y = 4; y < 36; ++y)
        if (IsInk(Pixel(x, y))) nLastInk = x;
    EXPECT_LT(nLastInk, rcMessage.left + 120);
    messages.push_back(rcMessage);
    buttons.push_back(rcButton);
  }
  EXPECT_NEAR(messages[1].Width(), messages[0].Width(), 8);
  EXPECT_EQ(buttons[1].Width(), buttons[0].Width());
}

TEST_F(MessageBarTest, AButtonLightsUpUnderThePointerUntilThePointerLeavesTheBar) {
  m_pBar->AddButton(kFirst, u"Open");
  m_pBar->AddButton(kLast, u"Later");
  SetBarWidth(500);
  const CRect rcFirst = ButtonRect(kFirst), rcLast = ButtonRect(kLast);
  auto hot = [&](const CRect& rc) { return Pixel(rc.left + 3, rc.top + 3) == kHot; };
  const POINT ptFirst = ScreenPointIn(kFirst), ptLast = ScreenPointIn(kLast);
  pv::test::MouseMove(ptFirst.x, ptFirst.y);
  pv::test::PumpUntilIdle();
  EXPECT_TRUE(hot(rcFirst));
  EXPECT_FALSE(hot(rcLast));
  pv::test::MouseMove(ptLast.x, ptLast.y);
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(hot(rcFirst));
  EXPECT_TRUE(hot(rcLast));
  // Off the bar altogether: nothing stays lit.
  pv::test::MouseMove(ptLast.x, ptLast.y + 200);
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(hot(rcLast));
  EXPECT_EQ(m_pBar->GetHotButton(), nullptr);
}

TEST_F(MessageBarTest, TheButtonUnderThePointerNamesItsTip) {
  m_pBar->AddButton(kFirst, u"Open", u"Opens the file");
  m_pBar->AddButton(kLast, u"Later");
  SetBarWidth(500);
  struct Case {
    const char* what;
    int nId;
    INT_PTR expected;
    const char* tip;
  };
  const Case cases[] = {
      {"a button with a tip", kFirst, kFirst, "Opens the file"},
      {"a button without one", kLast, -1, ""},
      {"off the buttons", 0, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CRect rc = c.nId ? ButtonRect(c.nId) : CRect(2, 2, 4, 4);
    CPoint pt = rc.CenterPoint();
    ::ClientToScreen(Bar(), &pt);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    const INT_PTR nHit = m_pBar->OnToolHitTest(rc.CenterPoint(), &ti);
    EXPECT_EQ(nHit, c.expected);
    if (nHit == -1) continue;
    EXPECT_EQ(Narrow(CString(ti.lpszText)), c.tip);
    EXPECT_EQ(CRect(ti.rect), rc);
    std::free(ti.lpszText);
  }
}

TEST_F(MessageBarTest, APressRunsItsCommandOnlyWhenReleasedOverTheButton) {
  enum class Then { Release, MoveOutRelease, OutAndBackRelease, Escape, RightButton, CaptureLost, ButtonsGo };
  struct Case {
    const char* what;
    Then then;
    int nCommands;
  };
  const Case cases[] = {
      {"released over it", Then::Release, 1},
      {"moved out and released", Then::MoveOutRelease, 0},
      {"out and back, then released", Then::OutAndBackRelease, 1},
      {"Escape", Then::Escape, 0},
      {"right button", Then::RightButton, 0},
      {"the capture taken away", Then::CaptureLost, 0},
      {"the buttons removed meanwhile", Then::ButtonsGo, 0},
  };
  m_pBar->SetMessage(u"Saved");
  m_pBar->AddButton(kFirst, u"Open");
  SetBarWidth(500);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_pFrame->m_messages.clear();
    const POINT pt = ScreenPointIn(kFirst);
    const POINT ptOut{pt.x, pt.y + 60};
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    // Hot under the pointer.
    const CRect rc = ButtonRect(kFirst);
    EXPECT_EQ(Pixel(rc.left + 3, rc.top + 3), kHot);
    // What the user does while the press runs, one step a tick, after a
    // look at the button held down.
    bool bHeld = false;
    std::vector<std::function<void()>> steps;
    steps.push_back([&] { bHeld = ::GetCapture() == Bar() && Pixel(rc.left + 3, rc.top + 3) == kHot; });
    auto release = [&steps](POINT p) { steps.push_back([p] { pv::test::MouseUp(pv::test::Button::Left, p.x, p.y); }); };
    auto move = [&steps](POINT p) { steps.push_back([p] { pv::test::MouseMove(p.x, p.y); }); };
    switch (c.then) {
      case Then::Release:
        release(pt);
        break;
      case Then::MoveOutRelease:
        move(ptOut);
        release(ptOut);
        break;
      case Then::OutAndBackRelease:
        move(ptOut);
        move(pt);
        release(pt);
        break;
      case Then::Escape:
        steps.push_back([] { pv::test::KeyPress(VK_ESCAPE); });
        release(pt);
        break;
      case Then::RightButton:
        steps.push_back([pt] { pv::test::MouseDown(pv::test::Button::Right, pt.x, pt.y); });
        release(pt);
        break;
      case Then::CaptureLost:
        steps.push_back([] { pv::test::CaptureLoss(); });
        release(pt);
        break;
      case Then::ButtonsGo:
        steps.push_back([this] { m_pBar->RemoveAllButtons(); });
        release(pt);
        break;
    }
    tktest::ScriptTicker ticker(steps);
    pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
    pv::test::PumpUntilIdle();
    EXPECT_TRUE(bHeld);
    EXPECT_EQ(CommandsSent(kFirst), c.nCommands);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(GetMouseManager()->GetMouseMoveLockCount(), 0);
    pv::test::MouseMove(10, 700);
    pv::test::PumpUntilIdle();
    if (c.then == Then::ButtonsGo) m_pBar->AddButton(kFirst, u"Open");
  }
}

TEST_F(MessageBarTest, AQuitDuringAPressEndsItAndReachesTheProgramsLoopOnce) {
  m_pBar->AddButton(kFirst, u"Open");
  SetBarWidth(500);
  const POINT pt = ScreenPointIn(kFirst);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  tktest::ScriptTicker ticker({[] { ::PostQuitMessage(7); }, [=] { pv::test::MouseUp(pv::test::Button::Left, pt.x, pt.y); }});
  pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
  const QuitsSeen seen = DrainCountingQuits();
  EXPECT_EQ(seen.nCount, 1);
  EXPECT_EQ(seen.nCode, 7u);
  EXPECT_EQ(CommandsSent(kFirst), 0);
  EXPECT_EQ(::GetCapture(), nullptr);
  // The pressed look went with the press.
  const CRect rc = ButtonRect(kFirst);
  EXPECT_NE(Pixel(rc.left + 3, rc.bottom - 3), kShadow);
}

TEST_F(MessageBarTest, TheCloseButtonHidesTheBarAndTheFrameLaysOutAgain) {
  m_pBar->SetMessage(u"Saved");
  m_pBar->AddButton(kFirst, u"Open");
  m_pBar->AddCloseButton();
  SetBarWidth(500);
  CRect rcViewBefore;
  ::GetWindowRect(m_pView->GetSafeHwnd(), &rcViewBefore);
  CRect rcBar;
  ::GetWindowRect(Bar(), &rcBar);
  ASSERT_EQ(rcViewBefore.top, rcBar.bottom);

  const POINT pt = ScreenPointIn(kTKMessageBarCloseId);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::Click(pt.x, pt.y);
  pv::test::PumpUntilIdle();

  EXPECT_FALSE(::IsWindowVisible(Bar()));
  CRect rcViewAfter;
  ::GetWindowRect(m_pView->GetSafeHwnd(), &rcViewAfter);
  EXPECT_EQ(rcViewAfter.top, rcBar.top);
  EXPECT_EQ(rcViewAfter.Height(), rcViewBefore.Height() + CTKMessageBar::kBarHeight);
  // The close button is the bar's own: the site hears no command of it.
  EXPECT_EQ(CommandsSent(kTKMessageBarCloseId), 0);
}

}  // namespace
}  // namespace cbtest
