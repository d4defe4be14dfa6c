// The status bar in a frame, laid out by the frame and painted by the
// window manager: the indicators' layout, stretching, groups and panes
// that do not fit; the prompt pane's window text; the indicators following
// the lock keys; button panes pressed with the mouse; double clicks; the
// size gripper's hit test.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/archive.h"
#include "platform/base/clock.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/controls/commctrl.h"
#include "toolkit/common/painttheme.h"
#include "toolkit/common/propexchange_backends.h"
#include "toolkit/common/tooltipcontext.h"
#include "toolkit/common/tooltipwindow.h"
#include "tests/toolkit/commandbars/statusbar_support.h"

namespace cbtest {
namespace {

// Tests a status bar inside a real frame: pane layout and painting, mouse and lock keys, hit
// tests, fonts, child windows, tooltips and the archived form. The base fixture makes the prompt
// as pane 0 and the three lock key indicators as panes 1 to 3, so a pane that a test adds is pane
// 4. A test changes a pane or the frame, pumps messages so that layout and painting take place,
// and then compares rectangles, pixels or the messages the frame recorded. Functions put into the
// frame's m_handlers and m_updates let a test answer the bar, or act in the middle of its work.
// Expected widths come from measured text and system metrics instead of fixed numbers.
class StatusBarTest : public StatusBarFixture {};

// The gripper's room at the right end.
int GripperRoom() { return 2 * ::GetSystemMetrics(SM_CXBORDER) + ::GetSystemMetrics(SM_CXVSCROLL); }

TEST_F(StatusBarTest, IndicatorsStretchThePromptAndFitTheirTexts) {
  m_pBar->SetWindowText(u"Ready");
  // The indicators take their enabled state from the frame in this step; the ink checks at the end
  // depend on it.
  IdleUpdate();
  const CRect rcClient = BarClient();
  ASSERT_GT(rcClient.Width(), 400);
  // The prompt has no border and takes the room the others leave.
  const CRect rcPrompt = PaneRect(0);
  EXPECT_EQ(rcPrompt.left, 0);
  EXPECT_EQ(rcPrompt.top, 2);
  EXPECT_EQ(rcPrompt.bottom, rcClient.bottom);
  // Walks along the right edges: each pane must start 2 past the last one, and the walk must end
  // exactly where the gripper's room begins.
  int x = rcPrompt.right;
  const char16_t* texts[] = {u"CAP", u"NUM", u"SCRL"};
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    const CRect rc = PaneRect(i);
    // Each begins a group: the gap of 2 before it.
    EXPECT_EQ(rc.left, x + 2);
    EXPECT_EQ(rc.Width(), TextExtent(texts[i - 1]) + 6 + 2);
    x = rc.right;
  }
  EXPECT_EQ(x, rcClient.right - GripperRoom());
  // The prompt's text shows; the indicators are grey while their keys are off.
  EXPECT_TRUE(PaneHasInk(0));
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(PaneHasInk(i)) << i;
}


// Each indicator's width as laid out on a wide bar: text, padding 6 and
// borders 2.
int IndicatorWidth(const char16_t* text) { return TextExtent(text) + 6 + 2; }

TEST_F(StatusBarTest, ANarrowBarHidesTheFirstPaneThatDoesNotFitAndEveryPaneAfterIt) {
  // The frame's sides around the bar: the frame is this much wider.
  CRect rcFrame, rcFrameClient;
  m_pFrame->GetWindowRect(&rcFrame);
  m_pFrame->GetClientRect(&rcFrameClient);
  // SetFrameWidth takes the outer width, so the sides are added to every width wanted for the bar.
  const int nFrameSides = rcFrame.Width() - rcFrameClient.Width();
  const int w[] = {IndicatorWidth(u"CAP"), IndicatorWidth(u"NUM"), IndicatorWidth(u"SCRL")};
  // Room of a prompt of the width and the first k indicators with their
  // gaps. A frame has a least width: narrow rooms come with a wide prompt.
  auto Room = [&](int nPrompt, int k) {
    // With a prompt of 120 and CAP and NUM 30 wide each, Room(120, 2) is 120 + 32 + 32 = 184. At
    // 184 NUM still shows; at 183 it goes, and SCRL with it.
    int n = nPrompt;
    for (int i = 0; i < k; ++i) n += 2 + w[i];
    return n;
  };
  constexpr int kWide = 120;
  struct Case {
    const char* name;
    int nPrompt;   // the prompt's own width
    int nRoom;     // the panes' room on the bar
    int nFitting;  // indicators that show
  };
  const Case cases[] = {
      {"all fit exactly", 1, Room(1, 3), 3},
      {"one pixel short of SCRL", 1, Room(1, 3) - 1, 2},
      {"wide prompt, all fit exactly", kWide, Room(kWide, 3), 3},
      {"NUM fits exactly", kWide, Room(kWide, 2), 2},
      {"one pixel short of NUM", kWide, Room(kWide, 2) - 1, 1},
      {"only CAP", kWide, Room(kWide, 1), 1},
      {"nothing but the prompt", kWide, Room(kWide, 1) - 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_pBar->SetWindowText(u"Ready");
    m_pBar->GetPane(0)->SetWidth(c.nPrompt);
    SetFrameWidth(c.nRoom + GripperRoom() + nFrameSides);
    // Fails if the frame did not take the width asked for, for instance because of its least
    // width; the counts below would then mean nothing.
    ASSERT_EQ(BarClient().Width(), c.nRoom + GripperRoom());
    // The prompt keeps only its own width once nothing is left to share.
    EXPECT_EQ(PaneRect(0).Width(), c.nPrompt);
    // A prompt one pixel wide has no inside left to hold ink.
    EXPECT_TRUE(PaneHasInk(0) || c.nPrompt == 1);
    for (int i = 1; i <= 3; ++i) {
      const bool bShown = i <= c.nFitting;
      CTKStatusBarPane* pPane = m_pBar->GetPane(i);
      EXPECT_EQ(pPane->IsVisible(), bShown ? TRUE : FALSE) << i;
      // The reason is checked beside the result, so a pane hidden for some other cause would not
      // pass.
      EXPECT_EQ((pPane->GetHideFlags() & kTKStatusPaneHideNoFit) != 0, !bShown) << i;
      EXPECT_EQ(PaneRect(i).IsRectEmpty(), !bShown) << i;
      if (bShown) {
        EXPECT_EQ(PaneRect(i).Width(), w[i - 1]) << i;
      }
    }
  }
  // A narrower pane after one that does not fit stays hidden with it,
  // though SCRL would fit where NUM and its gap would have been.
  m_pBar->GetPane(2)->SetText(u"NUMBERS AND MORE");
  // The room after CAP is two gaps and SCRL's width. NUM would need its own long text to fit
  // there, while SCRL alone would fit with 2 to spare.
  SetFrameWidth(Room(kWide, 1) + 2 + 2 + w[2] + GripperRoom() + nFrameSides);
  EXPECT_TRUE(m_pBar->GetPane(1)->IsVisible());
  EXPECT_FALSE(m_pBar->GetPane(2)->IsVisible());
  EXPECT_FALSE(m_pBar->GetPane(3)->IsVisible());
  // Wide again, all come back.
  SetFrameWidth(600);
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(m_pBar->GetPane(i)->IsVisible()) << i;
}

TEST_F(StatusBarTest, TwoStretchPanesShareTheRoomLeftByIntegerDivision) {
  const int nNum = IndicatorWidth(u"NUM");
  // One pixel more of frame turns an even remainder into an odd one or the reverse, so both cases
  // of the division are met. With 300 left each pane gets 150; with 301 the prompt gets 150 and
  // NUM 151.
  for (int nExtra : {0, 1}) {
    SCOPED_TRACE(nExtra);
    SetFrameWidth(600 + nExtra);
    // Takes back the stretch set in the round before, so that the prompt alone holds the whole
    // remainder when it is measured.
    m_pBar->SetPaneStyle(2, 0);
    pv::test::PumpUntilIdle();
    // What the prompt takes beyond its own width is the room left.
    const int nLeft = PaneRect(0).Width() - 1;
    m_pBar->SetPaneStyle(2, kTKStatusPaneStretch);
    pv::test::PumpUntilIdle();
    // The 1 is the prompt's own width; the odd pixel goes to the later pane.
    EXPECT_EQ(PaneRect(0).Width(), 1 + nLeft / 2);
    EXPECT_EQ(PaneRect(2).Width(), nNum + (nLeft - nLeft / 2));
    EXPECT_EQ(PaneRect(3).right, BarClient().right - GripperRoom());
    EXPECT_TRUE(PaneHasInk(0) || m_pBar->GetPaneText(0).IsEmpty());
  }
}

TEST_F(StatusBarTest, AHiddenPaneThatBeginsAGroupPassesItsGapOn) {
  // NUM does not begin a group of its own: it joins CAP's.
  m_pBar->GetPane(2)->SetBeginGroup(FALSE);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(PaneRect(2).left, PaneRect(1).right);
  EXPECT_EQ(PaneRect(1).left, PaneRect(0).right + 2);
  // CAP hidden: NUM takes the gap CAP had.
  m_pBar->GetPane(1)->SetVisible(FALSE);
  pv::test::PumpUntilIdle();
  EXPECT_TRUE(PaneRect(1).IsRectEmpty());
  // NUM begins no group itself, so it would touch the prompt if the hidden CAP did not hand on its
  // gap.
  EXPECT_EQ(PaneRect(2).left, PaneRect(0).right + 2);
  EXPECT_EQ(PaneRect(3).left, PaneRect(2).right + 2);
  // The prompt stretched over the room CAP left.
  EXPECT_EQ(PaneRect(3).right, BarClient().right - GripperRoom());
}

TEST_F(StatusBarTest, ThePromptIsTheWindowText) {
  const CString strText = u"Opens a new task";
  const int nLength = strText.GetLength();
  ASSERT_TRUE(::SetWindowText(BarHwnd(), strText));
  pv::test::PumpUntilIdle();
  struct Case {
    const char* name;
    int nBuffer;
    LRESULT nCopied;
    const char16_t* expected;
  };
  // The size passed with WM_GETTEXT includes the terminator, and the result does not. The text has
  // 16 characters: a buffer of 17 returns 16, a buffer of 16 returns 15 and loses the last letter.
  const Case cases[] = {
      {"room for all and the terminator", nLength + 1, nLength, u"Opens a new task"},
      {"exactly the length", nLength, nLength - 1, u"Opens a new tas"},
      {"one character", 2, 1, u"O"},
      {"only the terminator", 1, 0, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The filler shows a missing terminator, since the comparison would then read on into the #
    // signs. The 4 extra characters lie beyond the size the bar is told.
    std::u16string buffer(static_cast<size_t>(c.nBuffer) + 4, u'#');
    const LRESULT nResult =
        ::SendMessage(BarHwnd(), WM_GETTEXT, static_cast<WPARAM>(c.nBuffer), reinterpret_cast<LPARAM>(buffer.data()));
    EXPECT_EQ(nResult, c.nCopied);
    EXPECT_EQ(std::u16string(buffer.c_str()), std::u16string(c.expected));
  }
  // A buffer of no size is left alone.
  char16_t untouched = u'#';
  EXPECT_EQ(::SendMessage(BarHwnd(), WM_GETTEXT, 0, reinterpret_cast<LPARAM>(&untouched)), 0);
  EXPECT_EQ(untouched, u'#');
  EXPECT_EQ(::SendMessage(BarHwnd(), WM_GETTEXTLENGTH, 0, 0), nLength);
  CString strRead;
  m_pBar->GetWindowText(strRead);
  EXPECT_EQ(strRead, strText);
  EXPECT_EQ(strRead.GetLength(), nLength);
  EXPECT_EQ(m_pBar->GetPaneText(0), strText);
  EXPECT_TRUE(PaneHasInk(0));

  // The frame's prompts reach it: a menu item's and the idle one.
  m_pFrame->SetMessageText(u"Closes the window");
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_pBar->GetPaneText(0), CString(u"Closes the window"));
  // Given an id, the frame loads the prompt from its string resources.
  m_pFrame->SetMessageText(AFX_IDS_IDLEMESSAGE);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_pBar->GetPaneText(0), CString(u"Ready"));
  EXPECT_TRUE(PaneHasInk(0));
  // An empty prompt leaves the pane blank.
  EXPECT_TRUE(::SetWindowText(BarHwnd(), u""));
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(PaneHasInk(0));

  // Without a pane of id 0 there is nothing to set or read.
  const UINT locks[] = {ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
  ASSERT_TRUE(m_pBar->SetIndicators(locks, 2));
  EXPECT_FALSE(::SetWindowText(BarHwnd(), u"Lost"));
  EXPECT_EQ(::SendMessage(BarHwnd(), WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F(StatusBarTest, IndicatorsFollowTheLockKeys) {
  // Key presses go to the active window's thread, so the frame is made active before the keys are
  // pressed.
  m_pFrame->SetActiveWindow();
  struct Case {
    const char* name;
    UINT vk;
    int nPane;
  };
  const Case cases[] = {{"Caps Lock", VK_CAPITAL, 1}, {"Num Lock", VK_NUMLOCK, 2}, {"Scroll Lock", VK_SCROLL, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IdleUpdate();
    // The low bit of GetKeyState is the toggle, not whether the key is down. The starting state is
    // read and not assumed, so the test works with a lock already on.
    const bool bOn = (::GetKeyState(static_cast<int>(c.vk)) & 1) != 0;
    EXPECT_EQ(PaneHasInk(c.nPane), bOn);
    pv::test::KeyPress(c.vk);
    pv::test::PumpUntilIdle();
    // The press alone does not change the pane; the bar has to ask the frame again at idle time.
    IdleUpdate();
    EXPECT_EQ(PaneHasInk(c.nPane), !bOn);
    EXPECT_EQ(m_pBar->GetPane(c.nPane)->IsEnabled(), !bOn ? TRUE : FALSE);
    // The second press puts the lock back as it was found.
    pv::test::KeyPress(c.vk);
    pv::test::PumpUntilIdle();
    IdleUpdate();
    EXPECT_EQ(PaneHasInk(c.nPane), bOn);
  }
}

TEST_F(StatusBarTest, PrintingTheClientDrawsTheBarIntoTheGivenDC) {
  ::SetWindowText(BarHwnd(), u"Printed prompt");
  const CRect rcClient = BarClient();
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateBitmap(rcClient.Width(), rcClient.Height(), 1, 32, nullptr));
  CBitmap* pOld = dc.SelectObject(&bitmap);
  // Magenta is neither the bar's face nor ink, so a spot the bar failed to draw cannot pass the
  // checks below.
  dc.FillSolidRect(&rcClient, RGB(255, 0, 255));
  EXPECT_EQ(::SendMessage(BarHwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), PRF_CLIENT), 1);
  // The bar's face where nothing else is, the prompt's ink in its pane.
  EXPECT_EQ(dc.GetPixel(PaneRect(0).right - 2, PaneRect(0).top + 1), ::GetSysColor(COLOR_3DFACE));
  bool bInk = false;
  const CRect rcPrompt = PaneRect(0);
  for (int y = rcPrompt.top; y < rcPrompt.bottom && !bInk; ++y)
    for (int x = rcPrompt.left; x < rcPrompt.right && !bInk; ++x) {
      const COLORREF c = dc.GetPixel(x, y);
      // Ink means all three channels are dark. The magenta fill has red and blue at 255 and does
      // not count.
      bInk = GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
    }
  EXPECT_TRUE(bInk);
  // The bitmap is selected out before it is destroyed, which happens ahead of the DC because
  // locals go in reverse order.
  dc.SelectObject(pOld);
}

TEST_F(StatusBarTest, SizingByTheBottomEdgeGoesToTheFrame) {
  int nSizing = 0;
  m_pFrame->m_handlers[WM_SYSCOMMAND] = [&nSizing](WPARAM wParam, LPARAM) -> LRESULT {
    // The system uses the low four bits of the command, here for the edge, so SC_SIZE | 6 must be
    // masked before it equals SC_SIZE. SC_KEYMENU would add 0.
    nSizing += (wParam & 0xFFF0) == SC_SIZE;
    return 0;
  };
  // Bottom-edge sizing is the frame's; anything else the bar's own.
  m_pBar->SendMessage(WM_SYSCOMMAND, SC_SIZE | 6, 0);
  m_pBar->SendMessage(WM_SYSCOMMAND, SC_KEYMENU, 0);
  // The handler holds a reference to nSizing and must go before that variable does.
  m_pFrame->m_handlers.erase(WM_SYSCOMMAND);
  EXPECT_EQ(nSizing, 1);
}

// ---- button panes ----

constexpr UINT kZoomId = 0x7101;

class StatusButtonTest : public StatusBarFixture {
 protected:
  StatusButtonTest() {
    CTKStatusBarPane* pPane = m_pBar->AddPane(kZoomId);
    pPane->SetText(u"100%");
    pPane->SetButton(TRUE);
    pv::test::PumpUntilIdle();
    // With the frame active and focused, the F5 and Escape presses of these tests have a window to
    // go to.
    m_pFrame->SetActiveWindow();
    m_pFrame->SetFocus();
  }
  // Counts what the frame has recorded since m_messages was last cleared, so each case clears it
  // first. A click arrives as WM_COMMAND with the pane's id in the low word.
  int Clicks() const {
    int n = 0;
    for (const auto& m : m_pFrame->m_messages) n += m.message == WM_COMMAND && LOWORD(m.wParam) == kZoomId;
    return n;
  }
  POINT Outside() const {
    // 30 to the left of the button is still on the bar: the pointer leaves the pane without
    // leaving the window.
    CPoint pt(PaneRect(4).left - 30, PaneRect(4).CenterPoint().y);
    m_pBar->ClientToScreen(&pt);
    return pt;
  }
  // The frame runs the function when F5 reaches it, in the middle of a press.
  void OnF5(std::function<void()> action) {
    // A key is a way to run code between the button going down and coming up, while the bar is
    // still following the press.
    m_pFrame->m_handlers[WM_KEYDOWN] = [action](WPARAM wParam, LPARAM) -> LRESULT {
      if (wParam == VK_F5) action();
      return 0;
    };
  }
};

TEST_F(StatusButtonTest, APressClicksOnlyWhenReleasedOnThePane) {
  // The ways a press can end. Only Release and OutAndBack, where the button comes up over the
  // pane, send the command.
  enum class End { Release, MoveOutRelease, OutAndBack, Escape, RightPress, CancelMode, CaptureLoss, Quit };
  struct Case {
    const char* name;
    End end;
    int nClicks;
    int nQuits;
  };
  const Case cases[] = {
      {"released on it", End::Release, 1, 0},
      {"moved out and released", End::MoveOutRelease, 0, 0},
      {"out and back", End::OutAndBack, 1, 0},
      {"Escape", End::Escape, 0, 0},
      {"right press", End::RightPress, 0, 0},
      {"cancel mode", End::CancelMode, 0, 0},
      {"capture lost", End::CaptureLoss, 0, 0},
      {"quit", End::Quit, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_pFrame->m_messages.clear();
    // An F5 action from an earlier case must not run in this one.
    m_pFrame->m_handlers.erase(WM_KEYDOWN);
    const HWND hwndBar = BarHwnd();
    if (c.end == End::CancelMode) OnF5([hwndBar] { ::SendMessage(hwndBar, WM_CANCELMODE, 0, 0); });
    if (c.end == End::CaptureLoss) OnF5([] { pv::test::CaptureLoss(); });
    if (c.end == End::Quit) OnF5([] { ::PostQuitMessage(7); });
    const POINT pt = PaneScreenPoint(4);
    const POINT ptOut = Outside();
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
    switch (c.end) {
      case End::MoveOutRelease:
        pv::test::MouseMove(ptOut.x, ptOut.y);
        break;
      case End::OutAndBack:
        pv::test::MouseMove(ptOut.x, ptOut.y);
        pv::test::MouseMove(pt.x, pt.y);
        break;
      case End::Escape:
        pv::test::KeyPress(VK_ESCAPE);
        break;
      case End::RightPress:
        // The right button goes down and up while the left is still held; that alone cancels the
        // press.
        pv::test::MouseDown(pv::test::Button::Right, pt.x, pt.y);
        pv::test::MouseUp(pv::test::Button::Right, pt.x, pt.y);
        break;
      case End::CancelMode:
      case End::CaptureLoss:
      case End::Quit:
        pv::test::KeyPress(VK_F5);
        break;
      case End::Release:
        break;
    }
    // The left button is released even after a cancelled press. It leaves no button down for the
    // next case, and shows that a late release over the pane does not click.
    pv::test::MouseUp(pv::test::Button::Left, c.end == End::MoveOutRelease ? ptOut.x : pt.x,
                      c.end == End::MoveOutRelease ? ptOut.y : pt.y);
    // Runs the pending messages and counts the quits met on the way. A quit posted during a press
    // has to come out exactly once, with its code 7, and not be swallowed by the press.
    const QuitsSeen quits = DrainCountingQuits();
    EXPECT_EQ(Clicks(), c.nClicks);
    EXPECT_EQ(quits.nCount, c.nQuits);
    if (c.nQuits) {
      EXPECT_EQ(quits.nCode, 7u);
    }
    EXPECT_FALSE(pv::test::TakeQuit());
    // However the press ended, the mouse capture must be given back and the pane must be drawn as
    // not pressed.
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_FALSE(m_pBar->GetPane(4)->IsPressed());
    EXPECT_TRUE(PaneHasInk(4));
  }
}

TEST_F(StatusButtonTest, ADoubleClickTheOwnerLeavesClicksThePaneAgain) {
  for (LRESULT nAnswer : {0, 1}) {
    SCOPED_TRACE(nAnswer);
    m_pFrame->m_messages.clear();
    std::vector<NMMOUSE> seen;
    // The answer is the owner's say: 0 leaves the double click to the bar, which treats it as
    // another press, while 1 keeps it. The structure is copied because it belongs to the sender
    // and is good only during the call.
    m_pFrame->m_handlers[WM_NOTIFY] = [&seen, nAnswer](WPARAM, LPARAM lParam) -> LRESULT {
      const auto* pNm = reinterpret_cast<const NMMOUSE*>(lParam);
      // NM_DBLCLK is a negative number and the code field is unsigned, hence the cast.
      if (pNm->hdr.code == static_cast<UINT>(NM_DBLCLK)) seen.push_back(*pNm);
      return nAnswer;
    };
    // Far enough in time from any earlier click that this pair is the
    // double click.
    pv::test::AdvanceAndPump(1000);
    const POINT pt = PaneScreenPoint(4);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::DoubleClick(pt.x, pt.y);
    DrainCountingQuits();
    m_pFrame->m_handlers.erase(WM_NOTIFY);
    // Stops the test here if no notification came, as the lines below index the first one.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].hdr.hwndFrom, BarHwnd());
    EXPECT_EQ(seen[0].hdr.idFrom, static_cast<UINT_PTR>(AFX_IDW_STATUS_BAR));
    EXPECT_EQ(seen[0].dwItemSpec, static_cast<DWORD_PTR>(kZoomId));
    EXPECT_TRUE(PaneRect(4).PtInRect(seen[0].pt));
    // The first click, and the second when the owner answered 0.
    EXPECT_EQ(Clicks(), nAnswer == 0 ? 2 : 1);
    EXPECT_EQ(::GetCapture(), nullptr);
  }
}

TEST_F(StatusButtonTest, ADisabledOrPlainPaneIsNoButton) {
  struct Case {
    const char* name;
    BOOL bButton;
    BOOL bEnabled;
    int nClicks;
  };
  const Case cases[] = {{"button", TRUE, TRUE, 1}, {"disabled", TRUE, FALSE, 0}, {"plain", FALSE, TRUE, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_pFrame->m_messages.clear();
    m_pBar->GetPane(4)->SetButton(c.bButton);
    m_pBar->GetPane(4)->SetEnabled(c.bEnabled);
    pv::test::PumpUntilIdle();
    const POINT pt = PaneScreenPoint(4);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::Click(pt.x, pt.y);
    DrainCountingQuits();
    EXPECT_EQ(Clicks(), c.nClicks);
    // The pointer is already over the pane from the first case, so the bar must also give up its
    // hot pane once that pane is disabled or plain.
    EXPECT_EQ(m_pBar->GetHotPane() != nullptr, c.nClicks == 1);
  }
}

// ---- the size gripper ----

TEST_F(StatusBarTest, TheGripperSizesTheFrameFromTheBottomRightCorner) {
  struct Case {
    const char* name;
    bool bRightToLeft;
    bool bMaximised;
    int nFromRight;  // the point's distance from the bar's right edge
    LRESULT nHit;
  };
  // With a border of 1 and a scroll bar of 17 the room is 19: a point 19 from the right edge still
  // hits the gripper, one 20 away does not.
  const int nRoom = GripperRoom();
  const Case cases[] = {
      {"at the right edge", false, false, 1, HTBOTTOMRIGHT},
      {"the gripper's left end", false, false, nRoom, HTBOTTOMRIGHT},
      {"just left of the gripper", false, false, nRoom + 1, HTCLIENT},
      {"right to left: the right edge", true, false, 1, HTCLIENT},
      {"maximised", false, true, 1, HTCLIENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case sets its own style or window state and undoes it at the end of the round, so the
    // cases do not add up.
    if (c.bRightToLeft) m_pBar->ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    if (c.bMaximised) m_pFrame->ShowWindow(SW_MAXIMIZE);
    pv::test::PumpUntilIdle();
    CRect rcBar;
    m_pBar->GetWindowRect(&rcBar);
    // WM_NCHITTEST takes screen coordinates, which is why the point comes from the window
    // rectangle and not the client one.
    const CPoint pt(rcBar.right - c.nFromRight, rcBar.bottom - 3);
    EXPECT_EQ(::SendMessage(BarHwnd(), WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)), c.nHit);
    if (c.bRightToLeft) {
      // Mirrored, the gripper is at the left end.
      const CPoint ptLeft(rcBar.left + 1, rcBar.bottom - 3);
      EXPECT_EQ(::SendMessage(BarHwnd(), WM_NCHITTEST, 0, MAKELPARAM(ptLeft.x, ptLeft.y)), HTBOTTOMLEFT);
      m_pBar->ModifyStyleEx(WS_EX_LAYOUTRTL, 0);
    }
    if (c.bMaximised) m_pFrame->ShowWindow(SW_RESTORE);
    pv::test::PumpUntilIdle();
  }

  // Dragged, the frame grows by what the mouse moved.
  CRect rcFrame, rcBar;
  m_pFrame->GetWindowRect(&rcFrame);
  m_pBar->GetWindowRect(&rcBar);
  // This point lies within the gripper, so the press starts the frame's own sizing from the bottom
  // right corner.
  const CPoint ptGrip(rcBar.right - 3, rcBar.bottom - 3);
  pv::test::MouseMove(ptGrip.x, ptGrip.y);
  pv::test::MouseDown(pv::test::Button::Left, ptGrip.x, ptGrip.y);
  pv::test::MouseMove(ptGrip.x + 40, ptGrip.y + 25);
  pv::test::MouseUp(pv::test::Button::Left, ptGrip.x + 40, ptGrip.y + 25);
  DrainCountingQuits();
  CRect rcAfter;
  m_pFrame->GetWindowRect(&rcAfter);
  // The opposite corner stays put, so the whole movement of 40 and 25 goes into the size.
  EXPECT_EQ(rcAfter.TopLeft(), rcFrame.TopLeft());
  EXPECT_EQ(rcAfter.Width(), rcFrame.Width() + 40);
  EXPECT_EQ(rcAfter.Height(), rcFrame.Height() + 25);
  // The bar followed, still at the bottom, its panes laid out anew.
  CRect rcBarAfter;
  m_pBar->GetWindowRect(&rcBarAfter);
  EXPECT_EQ(rcBarAfter.Width(), rcBar.Width() + 40);
  EXPECT_EQ(PaneRect(3).right, BarClient().right - GripperRoom());
}

// The ribbon look of a frame with its own skinned border.
class RibbonStatusLook : public StatusLook, public CTKPaintThemeSource {
 public:
  explicit RibbonStatusLook(TKPaintTheme theme) : m_theme(theme) {}
  // The theme is fixed when the look is made; a case changes it by installing a new look.
  TKPaintTheme GetBaseTheme() override { return m_theme; }

 private:
  TKPaintTheme m_theme;
};

TEST_F(StatusBarTest, TheBottomEdgeSizesOnlyASkinnedFrameInTheRibbonLook) {
  // The number of a registered message is given out at run time, so it is looked up by name and
  // cannot be a case label or a constant expression.
  const UINT kGetFrameHook = ::RegisterWindowMessageW(u"WM_GETFRAMEHOOK");
  struct Case {
    const char* name;
    TKPaintTheme theme;
    bool bHooked;
    LRESULT nHit;
  };
  const Case cases[] = {
      {"ribbon look, skinned frame", TKPaintTheme::Ribbon, true, HTBOTTOM},
      {"ribbon look, plain frame", TKPaintTheme::Ribbon, false, HTCLIENT},
      {"other look, skinned frame", TKPaintTheme::Office2003, true, HTCLIENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTKBarPaintManager::SetCurrent(new RibbonStatusLook(c.theme));
    // A frame that answers 1 counts as skinned. The other branch removes the answer, so the plain
    // case does not keep the one from the case before.
    if (c.bHooked) m_pFrame->m_handlers[kGetFrameHook] = [](WPARAM, LPARAM) -> LRESULT { return 1; };
    else m_pFrame->m_handlers.erase(kGetFrameHook);
    CRect rcBar;
    m_pBar->GetWindowRect(&rcBar);
    // Two points at the middle of the bar enclose the edge's limit: 2 above the bottom belongs to
    // the sizing edge when it applies, 4 above is plain client area in each case.
    EXPECT_EQ(::SendMessage(BarHwnd(), WM_NCHITTEST, 0, MAKELPARAM(rcBar.CenterPoint().x, rcBar.bottom - 2)), c.nHit);
    EXPECT_EQ(::SendMessage(BarHwnd(), WM_NCHITTEST, 0, MAKELPARAM(rcBar.CenterPoint().x, rcBar.bottom - 4)),
              HTCLIENT);
    // The gripper's corner stays the gripper's.
    EXPECT_EQ(::SendMessage(BarHwnd(), WM_NCHITTEST, 0, MAKELPARAM(rcBar.right - 1, rcBar.bottom - 1)), HTBOTTOMRIGHT);
  }
  m_pFrame->m_handlers.erase(kGetFrameHook);
  // The plain test look goes back in place of the last case's ribbon one.
  CTKBarPaintManager::SetCurrent(new StatusLook());
}

TEST_F(StatusBarTest, AFrameWithoutASizingBorderHasNoGripper) {
  // MakeFrame overwrites the frame and bar pointers, so the first pair has to be taken down before
  // it runs.
  DestroyFrame();
  // The style leaves out WS_THICKFRAME, the sizing border, and MakeFrame strips it from the frame
  // before the bar is created.
  MakeFrame(CRect(100, 100, 700, 500), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
  EXPECT_FALSE(m_pBar->HasSizeGripper());
  CRect rcBar;
  m_pBar->GetWindowRect(&rcBar);
  EXPECT_EQ(::SendMessage(BarHwnd(), WM_NCHITTEST, 0, MAKELPARAM(rcBar.right - 1, rcBar.bottom - 1)), HTCLIENT);
  // The panes reach the right end.
  EXPECT_EQ(PaneRect(3).right, BarClient().right);
}

// ---- command update, child windows, tips, switches, stored form ----

constexpr UINT kPageId = 0x7102;

TEST_F(StatusBarTest, PanesTakeTheirStateFromTheFramesUpdateHandlers) {
  m_pBar->AddPane(kPageId)->SetText(u"Page 1");
  pv::test::PumpUntilIdle();
  struct Case {
    const char* name;
    const char16_t* text;
    BOOL bEnable;
    int nCheck;
  };
  const Case cases[] = {
      {"new text", u"Page 12 of 40", TRUE, 0},
      {"checked: popped out", u"Page 2", TRUE, 1},
      {"disabled: greyed", u"Page 3", FALSE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_pFrame->m_updates[kPageId] = [&c](CCmdUI* pCmdUI) {
      pCmdUI->SetText(c.text);
      pCmdUI->Enable(c.bEnable);
      pCmdUI->SetCheck(c.nCheck);
    };
    // Runs the handler set above: the bar asks the frame about each pane, and the answers land in
    // the pane's text, enabled state and border.
    IdleUpdate();
    CTKStatusBarPane* pPane = m_pBar->GetPane(4);
    EXPECT_EQ(pPane->GetText(), CString(c.text));
    EXPECT_EQ(pPane->IsEnabled(), c.bEnable);
    // A pane has no check mark of its own; being checked shows as the popped-out border.
    EXPECT_EQ(pPane->HasPopoutBorder(), c.nCheck == 1 ? TRUE : FALSE);
    // A longer text widens the pane.
    EXPECT_EQ(PaneRect(4).Width(), TextExtent(c.text) + 6 + 2);
    // Grey text is too light to count as ink, so a disabled pane reads as blank here.
    EXPECT_EQ(PaneHasInk(4), c.bEnable == TRUE);
  }
  // A lower bound: each of the three cases asks at least once, and pumping may bring further idle
  // updates.
  EXPECT_GE(m_pFrame->m_nUpdates[kPageId], 3);
}

// Width of a text in the font.
int TextExtentIn(CFont* pFont, const CString& strText) {
  CWindowDC dc(nullptr);
  // The old font is selected back before the DC goes, so the caller's font is free to be destroyed
  // afterwards.
  CFont* pOld = dc.SelectObject(pFont);
  const int cx = dc.GetTextExtent(strText).cx;
  dc.SelectObject(pOld);
  return cx;
}

// The bar and a pane keep a copy of the font they are given; the copy
// handed back to its keeper (as its own GetFont gives it) stays, and the
// pane goes on measuring its text in it. Null returns to the look's font.
TEST_F(StatusBarTest, AFontHandedBackToItsKeeperStays) {
  CTKStatusBarPane* pPane = m_pBar->AddPane(kPageId);
  pPane->SetText(u"Page 1");
  Layout();
  const int nPlain = PaneRect(4).Width();
  ASSERT_EQ(nPlain, TextExtent(u"Page 1") + 6 + 2);
  CFont big;
  // The size is in tenths of a point, so 200 is 20 points.
  ASSERT_TRUE(big.CreatePointFont(200, u"Sans"));
  const int nBig = TextExtentIn(&big, u"Page 1") + 6 + 2;
  // The two widths must differ, or the checks below could not tell which font the pane was
  // measured in.
  ASSERT_GT(nBig, nPlain);
  for (const bool bPane : {false, true}) {
    SCOPED_TRACE(bPane ? "the pane's font" : "the bar's font");
    auto SetFont = [&](CFont* pFont) {
      if (bPane) pPane->SetFont(pFont);
      else m_pBar->SetFont(pFont);
      Layout();
    };
    SetFont(&big);
    CFont* pKept = bPane ? pPane->GetFont() : m_pBar->GetFont();
    // A different pointer shows that a copy was kept and not the caller's font.
    ASSERT_NE(pKept, &big);
    EXPECT_EQ(PaneRect(4).Width(), nBig);
    // The font passed in is the very one the setter is about to replace. Dropping the old copy
    // before reading the new one would leave nothing to copy from.
    SetFont(pKept);
    EXPECT_EQ(PaneRect(4).Width(), nBig);
    EXPECT_TRUE(PaneHasInk(4));
    // Back to the plain font, so that the round for the pane does not start with the bar still set
    // to the big one.
    SetFont(nullptr);
    EXPECT_EQ(PaneRect(4).Width(), nPlain);
  }
}

TEST_F(StatusBarTest, AChildWindowLiesOverItsPaneAndHidesWithIt) {
  CTKStatusBarPane* pPane = m_pBar->AddPane(kPageId);
  pPane->SetWidth(80);
  auto* pChild = new CWnd();
  ASSERT_TRUE(pChild->CreateEx(0, AfxRegisterWndClass(0), u"", WS_CHILD, CRect(0, 0, 10, 10), m_pBar.get(), 77));
  // The end of the test asks about the window by its handle, because pChild may be gone with its
  // pane by then.
  const HWND hwndChild = pChild->GetSafeHwnd();
  pPane->SetChildWindow(pChild, TRUE);
  pv::test::PumpUntilIdle();
  const int cxEdge = ::GetSystemMetrics(SM_CXEDGE);
  struct Case {
    const char* name;
    DWORD dwStyle;
    int nFrameWidth;
    bool bShown;
    int nInset;
  };
  // The order matters: the frame of 200 comes after two cases that show the child, and 650 after
  // it proves that the window returns with its pane.
  const Case cases[] = {
      {"bordered pane", 0, 700, true, cxEdge},
      {"borderless pane", kTKStatusPaneNoBorders, 700, true, 0},
      {"pane that does not fit", 0, 200, false, 0},
      {"wide again", 0, 650, true, cxEdge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pPane->SetStyle(c.dwStyle);
    SetFrameWidth(c.nFrameWidth);
    EXPECT_EQ(::IsWindowVisible(hwndChild) != FALSE, c.bShown);
    if (!c.bShown) continue;
    CRect rcChild;
    ::GetWindowRect(hwndChild, &rcChild);
    m_pBar->ScreenToClient(&rcChild);
    CRect rcExpected = PaneRect(4);
    // The child covers the pane inside its border: with an edge of 2, an 88 wide pane holds a
    // child of 84. Without borders it fills the pane.
    rcExpected.DeflateRect(c.nInset, c.nInset);
    EXPECT_EQ(rcChild, rcExpected);
  }
  // The panes go with the bar's indicators: the child window with them.
  ASSERT_TRUE(m_pBar->SetIndicators(kIndicators, 4));
  EXPECT_FALSE(::IsWindow(hwndChild));
}

class StatusTipsTest : public StatusBarFixture {
 protected:
  // As a member of the derived class it lasts for the whole test and ends before the base fixture
  // takes the frame down.
  pv::FakeClockScope m_clock;
};

TEST_F(StatusTipsTest, APaneWithATooltipShowsItUnderThePointer) {
  CTKToolTipContext* pContext = m_pBar->GetToolTipContext();
  pContext->SetStyle(TKToolTipStyle::Own);
  CTKStatusBarPane* pZoom = m_pBar->AddPane(kPageId);
  pZoom->SetText(u"100%");
  pZoom->SetTooltip(u"Zoom level");
  pv::test::PumpUntilIdle();
  ::SetForegroundWindow(m_hwndFrame);
  struct Case {
    int nPane;
    const char* tip;
  };
  // Pane 1 has no tooltip, so the middle step checks that pane 4's tip goes away and the last that
  // it can come back.
  const Case cases[] = {{4, "Zoom level"}, {1, ""}, {4, "Zoom level"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nPane);
    // The pointer leaves the bar and time passes, so each step starts without a tip and waits out
    // the full delay again.
    pv::test::MouseMove(0, 0);
    pv::test::PumpUntilIdle();
    pv::test::AdvanceAndPump(1000);
    const POINT pt = PaneScreenPoint(c.nPane);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    pv::test::AdvanceAndPump(600);
    // The tip may be absent, of another type or without a window, so its text is read only after
    // all of that is ruled out. An empty expected text stands for no tip.
    auto* pTip = dynamic_cast<CTKToolTipContextToolTip*>(pContext->GetToolTip());
    const bool bShown = pTip && pTip->GetSafeHwnd() && pTip->IsWindowVisible();
    EXPECT_EQ(bShown ? Narrow(pTip->GetCurrentItem().strText) : std::string(), c.tip);
  }
}

TEST_F(StatusBarTest, AClickOnASwitchSendsItsCommand) {
  // The cast fits because AddPane is handed a switch pane made in the same expression.
  auto* pSwitches = static_cast<CTKStatusBarSwitchPane*>(m_pBar->AddPane(new CTKStatusBarSwitchPane(), 0x7200));
  pSwitches->AddSwitch(0x7201, 20);
  pSwitches->AddSwitch(0x7202, 20);
  pSwitches->AddSwitch(0x7203, 20);
  pSwitches->SetChecked(0x7201);
  pv::test::PumpUntilIdle();
  // Three switches of 20, padding 6 and borders 2 make 68.
  EXPECT_EQ(PaneRect(4).Width(), 3 * 20 + 6 + 2);
  bool bThrown = false;
  try {
    // Three switches have the indexes 0 to 2, so 3 is the first one out of range.
    pSwitches->GetSwitch(3);
  } catch (CInvalidArgException* e) {
    // The exception is thrown by pointer and has to be released by whoever catches it.
    e->Delete();
    bThrown = true;
  }
  EXPECT_TRUE(bThrown) << "a switch beyond the last";
  // Not in ascending order, so a bar that merely stepped to the next switch would not pass.
  for (int i : {2, 0, 1}) {
    SCOPED_TRACE(i);
    m_pFrame->m_messages.clear();
    CPoint pt = pSwitches->GetSwitchRect(i).CenterPoint();
    m_pBar->ClientToScreen(&pt);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::Click(pt.x, pt.y);
    DrainCountingQuits();
    std::vector<UINT> commands;
    for (const auto& m : m_pFrame->m_messages)
      if (m.message == WM_COMMAND) commands.push_back(LOWORD(m.wParam));
    // Comparing the whole list also rules out a second command. For i = 2 the id is 0x7203.
    EXPECT_EQ(commands, (std::vector<UINT>{static_cast<UINT>(0x7201 + i)}));
    EXPECT_TRUE(pSwitches->GetSwitch(i)->bHot);
  }
  // Checking one switch must clear the one checked before, here 0x7201.
  pSwitches->SetChecked(0x7203);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pSwitches->GetSwitch(i)->bChecked, i == 2 ? TRUE : FALSE) << i;
}

TEST_F(StatusBarTest, TheStoredFormKeepsVisibilityAndTheUsersPanes) {
  m_pBar->EnableCustomization(TRUE);
  m_pBar->GetPane(3)->SetCustomVisible(FALSE);
  m_pFrame->ShowControlBar(m_pBar.get(), FALSE, FALSE);
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    CTKPropExchangeArchive px(ar);
    m_pBar->DoPropExchange(&px);
    // Closing writes the archive's buffer out to the file; until then the file may not hold
    // everything.
    ar.Close();
  }
  // Another start: everything shown until the stored form is read.
  m_pFrame->ShowControlBar(m_pBar.get(), TRUE, FALSE);
  m_pBar->GetPane(3)->SetCustomVisible(TRUE);
  // Storing left the file position at the end, and loading reads from the position it finds.
  file.SeekToBegin();
  {
    CArchive ar(&file, CArchive::load);
    CTKPropExchangeArchive px(ar);
    m_pBar->DoPropExchange(&px);
  }
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(m_pBar->IsWindowVisible());
  EXPECT_FALSE(m_pBar->GetPane(3)->IsCustomVisible());
  EXPECT_TRUE(m_pBar->GetPane(2)->IsCustomVisible());
  // Cut short, the stored form changes nothing.
  m_pFrame->ShowControlBar(m_pBar.get(), TRUE, FALSE);
  m_pBar->GetPane(3)->SetCustomVisible(TRUE);
  const ULONGLONG nLength = file.GetLength();
  CMemFile cut;
  std::vector<BYTE> bytes(static_cast<size_t>(nLength));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  // Three bytes short, so the data runs out while the bar is still reading and the archive throws.
  cut.Write(bytes.data(), static_cast<UINT>(bytes.size() - 3));
  cut.SeekToBegin();
  bool bRefused = false;
  try {
    CArchive ar(&cut, CArchive::load);
    CTKPropExchangeArchive px(ar);
    m_pBar->DoPropExchange(&px);
  } catch (CArchiveException* e) {
    e->Delete();
    bRefused = true;
  }
  EXPECT_TRUE(bRefused);
  // A load that applied each value as it was read could leave the bar half changed. Both the bar
  // and pane 3 must be just as they were set before the attempt.
  EXPECT_TRUE(m_pBar->IsWindowVisible());
  EXPECT_TRUE(m_pBar->GetPane(3)->IsCustomVisible());
}

}  // namespace
}  // namespace cbtest
