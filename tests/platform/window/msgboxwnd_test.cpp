// The desktop's message box window: its caption and owner (also when asked
// as its window went into the notification area), and answers given from
// the keyboard and the caption's close button.
#include "platform/window/msgboxwnd.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/window/sessionend.h"
#include "wm_test_util.h"

using namespace wmtest;

namespace {

// Runs `inside` once, when the box first waits for the user (its owner
// hears WM_ENTERIDLE), with the box's handle.
HWND g_box = nullptr;

int ShowBox(HWND owner, UINT type, std::function<void(HWND)> inside, const char16_t* text = u"Exit now?") {
  g_box = nullptr;
  Handlers()[owner] = [inside](HWND, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
    if (m != WM_ENTERIDLE || w != MSGF_DIALOGBOX || g_box) return false;
    g_box = reinterpret_cast<HWND>(l);
    inside(g_box);
    *r = 0;
    return true;
  };
  pv::MessageBoxRequest r;
  r.owner = owner;
  r.caption = u"Confirm Close";
  r.text = text;
  r.type = type;
  int answer = pv::wm::ShowMessageBoxWindow(r);
  Handlers().erase(owner);
  return answer;
}

int Distance(COLORREF a, COLORREF b) {
  return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                   std::abs(GetBValue(a) - GetBValue(b))});
}

void Keys(std::initializer_list<UINT> keys) {
  for (UINT vk : keys) pv::test::KeyPress(vk);
}

}  // namespace

// Enter presses the default button (or the one Tab moved to); Escape gives
// Cancel, else No, else the only button; a box of Abort/Retry/Ignore has no
// Escape and waits for a choice.
TEST_F(WmTest, TheMessageBoxAnswersEnterWithItsDefaultAndEscapeWithCancelOrNo) {
  struct Case {
    const char* what;
    UINT type;
    std::initializer_list<UINT> keys;
    int answer;
  };
  const Case cases[] = {
      {"Enter, Yes/No/Cancel", MB_YESNOCANCEL, {VK_RETURN}, IDYES},
      {"Enter, second default", MB_YESNOCANCEL | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
      {"Tab then Enter", MB_YESNO, {VK_TAB, VK_RETURN}, IDNO},
      {"Tab round then Space", MB_OKCANCEL, {VK_TAB, VK_TAB, VK_SPACE}, IDOK},
      {"Escape, Yes/No/Cancel", MB_YESNOCANCEL, {VK_ESCAPE}, IDCANCEL},
      {"Escape, Yes/No", MB_YESNO, {VK_ESCAPE}, IDNO},
      {"Escape, OK", MB_OK | MB_ICONEXCLAMATION, {VK_ESCAPE}, IDOK},
      {"Escape does not end Abort/Retry/Ignore", MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {VK_ESCAPE, VK_RETURN}, IDIGNORE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND owner = Top(100, 100, 500, 400);
    pv::test::PumpUntilIdle();
    bool ownerDisabled = false;
    int answer = ShowBox(owner, c.type, [&](HWND) {
      ownerDisabled = !IsWindowEnabled(owner);
      Keys(c.keys);
    });
    EXPECT_EQ(answer, c.answer);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindow(g_box));
    DestroyWindow(owner);
  }
}

// The window inside the owner that had the focus has it again once the box
// is answered, by the keyboard or by the caption's close button, though
// disabling the owner took it away meanwhile.
TEST_F(WmTest, TheFocusGoesBackToTheWindowThatHadItWhenTheBoxIsAnswered) {
  struct Case {
    const char* what;
    std::function<void(HWND)> answer;
  };
  const Case cases[] = {
      {"Enter", [](HWND) { Keys({VK_RETURN}); }},
      {"the close button", [](HWND box) { SendMessage(box, WM_SYSCOMMAND, SC_CLOSE, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND owner = Top(100, 100, 500, 400);
    HWND first = Child(owner, 1, 10, 10, 100, 20);
    HWND second = Child(owner, 2, 10, 40, 100, 20);
    SetFocus(second);
    pv::test::PumpUntilIdle();
    HWND focusInside = nullptr;
    ShowBox(owner, MB_OK, [&](HWND box) {
      focusInside = GetFocus();
      c.answer(box);
    });
    EXPECT_NE(focusInside, second);
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(GetFocus(), second);
    EXPECT_NE(GetFocus(), first);
    DestroyWindow(owner);
  }
}

// The box is a captioned window owned by its owner (the desktop keeps it
// above it), centred over it, its caption showing the box's caption; the
// caption's close button answers as Escape does.
TEST_F(WmTest, TheMessageBoxHasACaptionWithItsTitleAndIsOwnedByItsOwner) {
  HWND owner = Top(100, 100, 500, 400);
  pv::test::PumpUntilIdle();
  HWND box = nullptr, boxOwner = nullptr;
  WCHAR title[64] = {};
  RECT br{};
  COLORREF captionFace = 0;
  int inkPixels = 0;
  POINT close{-1, -1};
  int answer = ShowBox(owner, MB_YESNO, [&](HWND h) {
    box = h;
    boxOwner = GetWindow(h, GW_OWNER);
    GetWindowText(h, title, 64);
    GetWindowRect(h, &br);
    UpdateWindow(h);
    // The caption band, as the window manager painted it: its face, and
    // the ink of its title across the middle of it.
    const int f = GetSystemMetrics(SM_CXFRAME), capMid = f + GetSystemMetrics(SM_CYCAPTION) / 2;
    captionFace = pv::test::WindowPixelNc(h, f + 2, f + 2);
    // Between the system menu's icon and the caption buttons: the title only.
    const int bw = GetSystemMetrics(SM_CXSIZE);
    for (int x = f + bw + 4; x < br.right - br.left - f - 3 * bw; ++x) {
      const COLORREF face = pv::test::WindowPixelNc(h, x, f + 1);  // the caption may shade along its length
      for (int y = capMid - 3; y <= capMid + 3; ++y)
        if (Distance(pv::test::WindowPixelNc(h, x, y), face) > 60) ++inkPixels;
    }
    // Where the window says its close button is, along the caption.
    for (int x = br.right - 1; x > br.left && close.x < 0; --x)
      if (SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(x, br.top + capMid)) == HTCLOSE)
        close = POINT{x - 3, br.top + capMid};
    if (close.x >= 0) pv::test::Click(close.x, close.y);
  });
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(boxOwner, owner);
  EXPECT_EQ(std::u16string(title), u"Confirm Close");
  EXPECT_LT(Distance(captionFace, GetSysColor(COLOR_ACTIVECAPTION)), 12);
  EXPECT_GT(inkPixels, 20);
  RECT orc;
  GetWindowRect(owner, &orc);
  EXPECT_NEAR((br.left + br.right) / 2, (orc.left + orc.right) / 2, 1);
  EXPECT_NEAR((br.top + br.bottom) / 2, (orc.top + orc.bottom) / 2, 1);
  ASSERT_GE(close.x, 0);
  EXPECT_EQ(answer, IDNO);
  EXPECT_EQ(GetActiveWindow(), owner);
}

// A box over a window of the program's that is not its main window (a
// floating pane owned by the main window): every window of the program is
// held off while it is up (the main window, the pane, another top-level
// window), a window disabled before stays so after, and the main window
// activated by the desktop or asked to close brings the box forward; once
// answered, the windows it held off take input again and the pane is
// active.
TEST_F(WmTest, ABoxOverAFloatingPaneHoldsOffEveryWindowOfTheProgram) {
  HWND main = Top(100, 100, 500, 400);
  HWND pane = CreateWindowEx(WS_EX_TOOLWINDOW, kClass, u"Pane", WS_POPUP | WS_CAPTION | WS_VISIBLE, 650, 100, 200, 300,
                             main, nullptr, nullptr, nullptr);
  HWND other = Top(100, 550, 300, 100);
  HWND disabled = Top(450, 550, 300, 100);
  EnableWindow(disabled, FALSE);
  SetActiveWindow(pane);
  pv::test::PumpUntilIdle();
  ASSERT_EQ(GetActiveWindow(), pane);
  struct Seen {
    bool mainEnabled = true, paneEnabled = true, otherEnabled = true;
    HWND ownerOfBox = nullptr, activeAfterActivation = nullptr, activeAfterClose = nullptr;
  } seen;
  const int answer = ShowBox(pane, MB_OK, [&](HWND box) {
    seen.mainEnabled = IsWindowEnabled(main) != FALSE;
    seen.paneEnabled = IsWindowEnabled(pane) != FALSE;
    seen.otherEnabled = IsWindowEnabled(other) != FALSE;
    seen.ownerOfBox = GetWindow(box, GW_OWNER);
    pv::test::DesktopActivates(main);
    pv::test::PumpUntilIdle();
    seen.activeAfterActivation = GetActiveWindow();
    pv::test::DesktopCloses(main);
    pv::test::PumpUntilIdle();
    seen.activeAfterClose = GetActiveWindow();
    Keys({VK_RETURN});
  });
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(seen.ownerOfBox, pane);
  EXPECT_FALSE(seen.mainEnabled) << "the main window took input under the box";
  EXPECT_FALSE(seen.paneEnabled);
  EXPECT_FALSE(seen.otherEnabled) << "another window of the program took input under the box";
  EXPECT_EQ(seen.activeAfterActivation, g_box) << "the main window was activated under the box";
  EXPECT_EQ(seen.activeAfterClose, g_box);
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_TRUE(IsWindowEnabled(pane));
  EXPECT_TRUE(IsWindowEnabled(other));
  EXPECT_FALSE(IsWindowEnabled(disabled)) << "a window disabled before the box was enabled by it";
  EXPECT_EQ(GetActiveWindow(), pane);
}

// Whether `upper` comes before `lower` among the desktop's windows, top first.
bool StackedAbove(HWND upper, HWND lower) {
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (h == upper) return true;
    if (h == lower) return false;
  }
  return false;
}

// A box asked, with no owner named, as its window went into the
// notification area: the window hangs hidden under a hidden pop-up of its
// own (which takes it off the task bar) and no window is active. The box
// is the window's all the same: the window is disabled, and brought back
// as the tray brings it (on the desktop again, shown, the pop-up and then
// the window activated) it has the box above it, active and focused, the
// window never activated under it; a click on the window is refused with a
// beep, and Return answers the box.
TEST_F(WmTest, ABoxAskedAsItsWindowWentIntoTheTrayComesBackAboveItActive) {
  HWND frame = Top(100, 100, 500, 400);
  HWND field = Child(frame, 1, 10, 10, 200, 20);
  HWND hider = CreateWindowEx(0, kClass, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  SetFocus(field);
  pv::test::PumpUntilIdle();
  SetParent(frame, hider);
  ShowWindow(frame, SW_HIDE);
  ASSERT_EQ(GetActiveWindow(), nullptr);

  struct Seen {
    HWND box = nullptr, owner = nullptr, active = nullptr, focus = nullptr;
    bool disabled = false, above = false;
    size_t frameActivations = 0, fieldClicks = 0, beeps = 0;
  } seen;
  int step = 0;
  Handlers()[frame] = [&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
    if (m != WM_ENTERIDLE || w != MSGF_DIALOGBOX) return false;
    const HWND box = reinterpret_cast<HWND>(l);
    *r = 0;
    const int now = step++;
    if (now == 0) {
      seen.box = box;
      seen.owner = GetWindow(box, GW_OWNER);
      seen.disabled = !IsWindowEnabled(frame);
      Log().clear();
      SetParent(frame, nullptr);
      SetWindowPos(frame, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
      SetActiveWindow(hider);
      SetActiveWindow(frame);
      SetForegroundWindow(frame);
      seen.active = GetActiveWindow();
      seen.focus = GetFocus();
      seen.above = StackedAbove(box, frame);
      for (const Entry& e : Log())
        if (e.hwnd == frame && e.msg == WM_ACTIVATE && LOWORD(e.wParam) != WA_INACTIVE) ++seen.frameActivations;
      pv::test::TakeBeeps();
      Log().clear();
      pv::test::ClickClient(field, 5, 5);
    } else if (now == 1) {
      seen.fieldClicks = Messages(field, {WM_LBUTTONDOWN, WM_LBUTTONUP}).size();
      seen.beeps = pv::test::TakeBeeps().size();
      pv::test::KeyPress(VK_RETURN);
    }
    return true;
  };
  pv::MessageBoxRequest request;
  request.caption = u"Prompt";
  request.text = u"The change could not be stored.";
  request.type = MB_OK | MB_ICONEXCLAMATION;
  const int dryBefore = pv::test::DryCancelCount();
  const int answer = pv::wm::ShowMessageBoxWindow(request);
  Handlers().erase(frame);
  ASSERT_GE(step, 2) << "the box was nobody's: it went up over no window";
  EXPECT_EQ(seen.owner, frame);
  EXPECT_TRUE(seen.disabled) << "the window in the tray stayed enabled";
  EXPECT_TRUE(seen.above) << "the window came back above the box";
  EXPECT_EQ(seen.active, seen.box) << "the box is not active";
  EXPECT_EQ(seen.frameActivations, 0u) << "the window was activated under the box";
  EXPECT_EQ(seen.focus, seen.box) << "the box has not the focus";
  EXPECT_EQ(seen.fieldClicks, 0u) << "a click reached the window under the box";
  EXPECT_GE(seen.beeps, 1u) << "the click was not refused";
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(pv::test::DryCancelCount(), dryBefore) << "Return did not answer the box";
  EXPECT_TRUE(IsWindowEnabled(frame));
  EXPECT_EQ(GetActiveWindow(), frame);
  DestroyWindow(frame);
  DestroyWindow(hider);
}

// A box up over its window, the application left for another program's
// window (which lies over the box); then the desktop brings the window
// behind the box forward: it focuses it (a click on it, or a task bar's
// activation), or asks it to close (Alt+F4 the window manager keeps for
// itself, given to the window it focused). The window is disabled: the box
// becomes active again with the keyboard, the window hears no close (no
// second close question), and Escape then answers the box Cancel.
TEST_F(WmTest, TheDesktopBringingTheWindowBehindABoxForwardGivesTheBoxTheKeyboard) {
  struct Case {
    const char* what;
    std::function<void(HWND)> bringForward;
  };
  const Case cases[] = {
      {"the desktop focuses the window", [](HWND w) { pv::test::DesktopActivates(w); }},
      {"the desktop asks the window to close", [](HWND w) { pv::test::DesktopCloses(w); }},
      {"the desktop focuses it, then asks it to close",
       [](HWND w) {
         pv::test::DesktopActivates(w);
         pv::test::DesktopCloses(w);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND frame = Top(100, 100, 500, 400);
    pv::test::PumpUntilIdle();
    ASSERT_EQ(GetActiveWindow(), frame);
    struct Seen {
      HWND box = nullptr, active = nullptr, focus = nullptr;
      size_t closes = 0;
    } seen;
    int step = 0;
    Handlers()[frame] = [&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
      if (m == WM_SYSCOMMAND && (w & 0xFFF0) == SC_CLOSE) {
        ++seen.closes;  // counted, not carried out
        *r = 0;
        return true;
      }
      if (m != WM_ENTERIDLE || w != MSGF_DIALOGBOX) return false;
      *r = 0;
      const int now = step++;
      if (now == 0) {
        seen.box = reinterpret_cast<HWND>(l);
        pv::test::AppDeactivate();
        c.bringForward(frame);
        // Input behind it (the pointer onto the box): the box waits once
        // more after taking it.
        RECT b{};
        GetWindowRect(seen.box, &b);
        pv::test::MouseMove((b.left + b.right) / 2, (b.top + b.bottom) / 2);
      } else if (now == 1) {
        seen.active = GetActiveWindow();
        seen.focus = GetFocus();
        pv::test::KeyPress(VK_ESCAPE);
      }
      return true;
    };
    pv::MessageBoxRequest request;
    request.owner = frame;
    request.caption = u"Confirm Close";
    request.text = u"Exit now?";
    request.type = MB_YESNOCANCEL;
    const int answer = pv::wm::ShowMessageBoxWindow(request);
    Handlers().erase(frame);
    ASSERT_GE(step, 2);
    EXPECT_EQ(seen.active, seen.box) << "the box is not active";
    EXPECT_EQ(seen.focus, seen.box) << "the box has not the keyboard";
    EXPECT_EQ(seen.closes, 0u) << "the window behind the box was asked to close";
    EXPECT_EQ(answer, IDCANCEL) << "Escape did not reach the box";
    EXPECT_EQ(GetActiveWindow(), frame);
    DestroyWindow(frame);
    pv::test::PumpUntilIdle();
  }
}

// A box asked as its window went into the notification area stands on the
// work area (the window is out of sight); once the window is shown again
// (restored, not maximised, at 700,400 or 40,380) the box is over it,
// centred; a box the user moved meanwhile stays where it was put.
TEST_F(WmTest, ABoxAskedAsItsWindowWentIntoTheTrayIsCentredOnItOnceItIsBack) {
  struct Case {
    const char* what;
    POINT at;
    bool movedByUser;
  };
  const Case cases[] = {
      {"the window back at 700,400", {700, 400}, false},
      {"the window back at 40,380", {40, 380}, false},
      {"the box moved by the user meanwhile", {40, 380}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND frame = Top(c.at.x, c.at.y, 520, 400);
    HWND hider = CreateWindowEx(0, kClass, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    pv::test::PumpUntilIdle();
    SetParent(frame, hider);
    ShowWindow(frame, SW_HIDE);
    RECT hidden{}, back{}, owner{};
    int step = 0;
    Handlers()[frame] = [&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
      if (m != WM_ENTERIDLE || w != MSGF_DIALOGBOX) return false;
      const HWND box = reinterpret_cast<HWND>(l);
      *r = 0;
      const int now = step++;
      if (now == 0) {
        if (c.movedByUser) SetWindowPos(box, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        GetWindowRect(box, &hidden);
        SetParent(frame, nullptr);
        SetWindowPos(frame, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
        SetActiveWindow(frame);
      } else if (now == 1) {
        GetWindowRect(box, &back);
        GetWindowRect(frame, &owner);
        pv::test::KeyPress(VK_RETURN);
      }
      return true;
    };
    pv::MessageBoxRequest request;
    request.caption = u"Prompt";
    request.text = u"The change could not be stored.";
    request.type = MB_OK | MB_ICONEXCLAMATION;
    EXPECT_EQ(pv::wm::ShowMessageBoxWindow(request), IDOK);
    Handlers().erase(frame);
    ASSERT_GE(step, 2);
    if (c.movedByUser) {
      EXPECT_TRUE(EqualRect(&back, &hidden)) << "the box moved from where the user put it to " << back.left << ","
                                             << back.top;
    } else {
      const int boxX = (back.left + back.right) / 2, boxY = (back.top + back.bottom) / 2;
      const int ownerX = (owner.left + owner.right) / 2, ownerY = (owner.top + owner.bottom) / 2;
      EXPECT_LE(std::abs(boxX - ownerX), 1) << "the box's centre is at " << boxX << "," << boxY << ", the window's at "
                                            << ownerX << "," << ownerY;
      EXPECT_LE(std::abs(boxY - ownerY), 1) << "the box's centre is at " << boxX << "," << boxY << ", the window's at "
                                            << ownerX << "," << ownerY;
    }
    DestroyWindow(frame);
    DestroyWindow(hider);
    pv::test::PumpUntilIdle();
  }
}

// What the box's painted client shows above its buttons: the pixels of a
// colour (the icon) and the dark ink of the text, each as a count and the
// rectangle around them.
struct BoxInk {
  int iconPixels = 0, textPixels = 0;
  RECT icon{INT_MAX, INT_MAX, INT_MIN, INT_MIN}, text{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  RECT client{};
};

void Grow(RECT* r, int x, int y) {
  r->left = std::min<int>(r->left, x);
  r->top = std::min<int>(r->top, y);
  r->right = std::max<int>(r->right, x + 1);
  r->bottom = std::max<int>(r->bottom, y + 1);
}

BoxInk ReadBox(HWND box, const std::function<bool(COLORREF)>& iconColour) {
  BoxInk ink;
  GetClientRect(box, &ink.client);
  const COLORREF face = GetSysColor(COLOR_3DFACE);
  // The buttons' row starts at the first row (from the top) with a long run
  // of anything but the face: a button's edge.
  int buttonsTop = ink.client.bottom;
  for (int y = 0; y < ink.client.bottom && buttonsTop == ink.client.bottom; ++y) {
    int run = 0;
    for (int x = 0; x < ink.client.right; ++x) {
      run = Distance(pv::test::WindowPixel(box, x, y), face) > 20 ? run + 1 : 0;
      if (run >= 40) {
        buttonsTop = y;
        break;
      }
    }
  }
  for (int y = 0; y < buttonsTop; ++y)
    for (int x = 0; x < ink.client.right; ++x) {
      const COLORREF c = pv::test::WindowPixel(box, x, y);
      if (iconColour(c)) {
        ++ink.iconPixels;
        Grow(&ink.icon, x, y);
      } else if (std::max({GetRValue(c), GetGValue(c), GetBValue(c)}) < 80) {
        ++ink.textPixels;
        Grow(&ink.text, x, y);
      }
    }
  return ink;
}

bool Yellowish(COLORREF c) { return GetRValue(c) > 170 && GetGValue(c) > 140 && GetBValue(c) < 90; }
bool Bluish(COLORREF c) { return GetBValue(c) > 150 && GetRValue(c) < 90 && GetBValue(c) > GetGValue(c) + 60; }
bool Reddish(COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) < 70 && GetBValue(c) < 70; }
bool AnyIconColour(COLORREF c) { return Yellowish(c) || Bluish(c) || Reddish(c); }

// A box shows the icon its style asks for at its left, in the icon's
// colour, with the text to its right and wholly inside the box; a box of
// no icon style shows none and its text starts at the left.
TEST_F(WmTest, TheMessageBoxShowsTheIconItsStyleAsksForLeftOfItsText) {
  struct Case {
    const char* what;
    UINT type;
    bool (*colour)(COLORREF);
    bool icon;
  };
  const Case cases[] = {
      {"none", MB_OK, AnyIconColour, false},  // first: its text's width is the whole text's
      {"exclamation", MB_OK | MB_ICONEXCLAMATION, Yellowish, true},
      {"information", MB_OK | MB_ICONINFORMATION, Bluish, true},
      {"question", MB_YESNO | MB_ICONQUESTION, Bluish, true},
      {"error", MB_OKCANCEL | MB_ICONERROR, Reddish, true},
  };
  int wholeWidth = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND owner = Top(100, 100, 500, 400);
    pv::test::PumpUntilIdle();
    BoxInk ink;
    ShowBox(
        owner, c.type,
        [&](HWND h) {
          UpdateWindow(h);
          ink = ReadBox(h, c.colour);
          pv::test::KeyPress(VK_ESCAPE);
        },
        u"The file could not be saved; the disk is full.");
    EXPECT_GT(ink.textPixels, 40);
    // The text is whole, on one line (the box grows for it): as wide as
    // where nothing stands beside it, and ending before the box's edge.
    const int width = ink.text.right - ink.text.left;
    if (!c.icon) wholeWidth = width;
    EXPECT_NEAR(width, wholeWidth, 2);
    EXPECT_LT(ink.text.right, ink.client.right - 4);
    EXPECT_LT(ink.text.bottom - ink.text.top, 18);
    if (c.icon) {
      EXPECT_GT(ink.iconPixels, 250);  // most of a 32-pixel icon
      EXPECT_LT(ink.icon.left, ink.client.right / 4);
      EXPECT_LE(ink.icon.right, ink.text.left);
      // Text and icon share the rows: the text stands beside it.
      EXPECT_LT(ink.icon.top, ink.text.bottom);
      EXPECT_GT(ink.icon.bottom, ink.text.top);
    } else {
      EXPECT_EQ(ink.iconPixels, 0);
      EXPECT_LT(ink.text.left, 24);
    }
    DestroyWindow(owner);
  }
}

TEST(MessageBoxEscape, IsCancelElseNoElseTheOnlyButton) {
  EXPECT_EQ(pv::wm::MessageBoxEscapeAnswer(MB_YESNOCANCEL), IDCANCEL);
  EXPECT_EQ(pv::wm::MessageBoxEscapeAnswer(MB_RETRYCANCEL), IDCANCEL);
  EXPECT_EQ(pv::wm::MessageBoxEscapeAnswer(MB_YESNO), IDNO);
  EXPECT_EQ(pv::wm::MessageBoxEscapeAnswer(MB_OK), IDOK);
  EXPECT_EQ(pv::wm::MessageBoxEscapeAnswer(MB_ABORTRETRYIGNORE), 0);
}

// Each button answers its letter, alone or with Alt, as a dialog's buttons
// do; a letter no button has does nothing.
TEST_F(WmTest, TheMessageBoxAnswersItsButtonsLetters) {
  struct Key {
    BYTE modifiers;
    UINT vk;
  };
  struct Case {
    const char* what;
    UINT type;
    std::vector<Key> keys;
    int answer;
  };
  const Case cases[] = {
      {"Y, Yes/No/Cancel", MB_YESNOCANCEL, {{0, 'Y'}}, IDYES},
      {"N, Yes/No/Cancel", MB_YESNOCANCEL, {{0, 'N'}}, IDNO},
      {"C, Yes/No/Cancel", MB_YESNOCANCEL, {{0, 'C'}}, IDCANCEL},
      {"Alt+N, Yes/No/Cancel", MB_YESNOCANCEL, {{FALT, 'N'}}, IDNO},
      {"Alt+Y, Yes/No", MB_YESNO, {{FALT, 'Y'}}, IDYES},
      {"O, OK/Cancel", MB_OKCANCEL | MB_DEFBUTTON2, {{0, 'O'}}, IDOK},
      {"C, OK/Cancel", MB_OKCANCEL, {{0, 'C'}}, IDCANCEL},
      {"O, OK", MB_OK, {{0, 'O'}}, IDOK},
      {"R, Retry/Cancel", MB_RETRYCANCEL | MB_DEFBUTTON2, {{0, 'R'}}, IDRETRY},
      {"A, Abort/Retry/Ignore", MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {{0, 'A'}}, IDABORT},
      {"R, Abort/Retry/Ignore", MB_ABORTRETRYIGNORE, {{0, 'R'}}, IDRETRY},
      {"I, Abort/Retry/Ignore", MB_ABORTRETRYIGNORE, {{0, 'I'}}, IDIGNORE},
      {"letters of no button, then N", MB_YESNO, {{0, 'C'}, {0, 'O'}, {0, 'N'}}, IDNO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND owner = Top(100, 100, 500, 400);
    pv::test::PumpUntilIdle();
    int answer = ShowBox(owner, c.type, [&](HWND) {
      for (const Key& k : c.keys) {
        if (k.modifiers) pv::test::Chord(k.modifiers, k.vk);
        else pv::test::KeyPress(k.vk);
      }
      // A box still up after the keys (none answered) goes by its Escape.
      pv::test::KeyPress(VK_ESCAPE);
    });
    EXPECT_EQ(answer, c.answer);
    EXPECT_FALSE(IsWindow(g_box));
    DestroyWindow(owner);
  }
}

// The session's end cancels the box that is up (the quit that ends it goes
// on to the program's loop), and a box asked for afterwards answers at once
// as cancelled, never shown.
TEST_F(WmTest, TheSessionsEndCancelsTheBoxUpAndAnswersLaterOnesUnshown) {
  HWND owner = Top(100, 100, 500, 400);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(ShowBox(owner, MB_YESNOCANCEL, [](HWND) { pv::BeginSessionEnd(); }), IDCANCEL);
  EXPECT_FALSE(IsWindow(g_box));
  // The owner, a shown top-level window, was asked to close (and did, as
  // a window without a handler for it does).
  EXPECT_FALSE(IsWindow(owner));
  MSG m{};
  EXPECT_TRUE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "the quit was not handed on";
  struct Later {
    UINT type;
    int answer;
  };
  for (const Later& later : {Later{MB_YESNO, IDNO}, Later{MB_OKCANCEL, IDCANCEL}, Later{MB_OK, IDOK},
                             Later{MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY}}) {
    SCOPED_TRACE(later.type);
    owner = Top(100, 100, 500, 400);
    bool shown = false;
    EXPECT_EQ(ShowBox(owner, later.type, [&](HWND) {
                shown = true;
                pv::test::KeyPress(VK_RETURN);
              }),
              later.answer);
    EXPECT_FALSE(shown);
    DestroyWindow(owner);
  }
  pv::test::ForgetSessionEnd();
}

// A box asked once the program's loop has taken the session's quit (an exit
// step that asks, with nobody left to answer) is not shown and answers at
// once as cancelled: no quit stands in the queue any more to end it.
TEST_F(WmTest, ABoxAskedAfterTheLoopTookTheSessionsQuitAnswersAtOnceUnshown) {
  // Whatever fails below, the next test starts with the session going on.
  struct SessionGoesOnAfter {
    ~SessionGoesOnAfter() { pv::test::ForgetSessionEnd(); }
  } goesOn;
  HWND owner = Top(100, 100, 500, 400);
  pv::test::PumpUntilIdle();
  pv::BeginSessionEnd();
  // The program's loop: the close it was posted, then the quit.
  MSG m{};
  while (GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
  EXPECT_FALSE(IsWindow(owner));
  ASSERT_FALSE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "the quit is still queued";
  owner = Top(100, 100, 500, 400);
  bool shown = false;
  EXPECT_EQ(ShowBox(owner, MB_YESNO, [&](HWND) {
              shown = true;
              pv::test::KeyPress(VK_RETURN);
            }),
            IDNO);
  EXPECT_FALSE(shown) << "the box waited for an answer";
  DestroyWindow(owner);
}
