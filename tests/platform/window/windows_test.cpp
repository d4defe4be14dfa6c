// Windows: creation and destruction sequences, handles, the tree, window
// data and subclassing.
#include "tests/platform/window/wm_test_util.h"

#include "platform/base/lasterror.h"
#include "tests/support/fixture_reset.h"

using namespace wmtest;

namespace {

// Drives the window manager through its public calls on windows whose class procedure,
// RecordingProc, logs what they receive, then compares the log or the queried state with the
// expected result. Many tests build their windows first and clear Log() just before the step they
// check, so setup messages do not count. Where a test must answer a message itself, it installs
// ClassHandler(), which runs ahead of DefWindowProc. The fixture clears the log and handlers
// around each test, but Trail(), g_prevB and g_prevC are globals that the subclassing test sets up
// for itself.
const std::vector<UINT> kLifeMessages = {
    WM_GETMINMAXINFO, WM_NCCREATE,          WM_NCCALCSIZE,       WM_CREATE,      WM_SIZE,       WM_MOVE,
    WM_SHOWWINDOW,    WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE,
    WM_SETFOCUS,      WM_KILLFOCUS,         WM_PARENTNOTIFY,     WM_DESTROY,     WM_NCDESTROY};

TEST_F(WmTest, CreationSendsTheSequenceCallersRelyOn) {
  struct Case {
    const char* name;
    bool child;
    DWORD style;
    std::vector<UINT> expected;  // messages of the new window
  };
  // The hidden rows end at WM_MOVE: showing and position messages need WS_VISIBLE, and activation
  // and focus are expected only for the visible top-level window. As kLifeMessages lists those
  // kinds as well, an unexpected one fails the row just as a missing one does.
  const Case cases[] = {
      {"visible overlapped",
       false,
       WS_OVERLAPPEDWINDOW | WS_VISIBLE,
       {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
        WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_WINDOWPOSCHANGED}},
      {"hidden popup", false, WS_POPUP, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}},
      {"visible child",
       true,
       WS_CHILD | WS_VISIBLE,
       {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
        WM_WINDOWPOSCHANGED}},
      {"hidden child", true, WS_CHILD, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from a reset desktop, so that a window of the row before cannot influence
    // activation in this one.
    pvtest::ResetDesktop();
    HWND parent = c.child ? Top(0, 0, 400, 300, WS_POPUP | WS_VISIBLE) : nullptr;
    // The parent has logged its own creation by now; dropping that makes the child's messages the
    // first in the log.
    Log().clear();
    HWND w = c.child ? Child(parent, 7, 10, 10, 50, 40, c.style) : Top(50, 50, 300, 200, c.style);
    ASSERT_TRUE(IsWindow(w));
    // The comparison is exact in order and number for the kinds in kLifeMessages; other messages
    // may come in between without failing the test.
    EXPECT_EQ(Messages(w, kLifeMessages), c.expected);
    if (c.child) {
      // The parent hears about the new child once it exists, before it shows.
      auto pairs = Pairs({WM_PARENTNOTIFY, WM_SHOWWINDOW, WM_MOVE});
      // For the hidden child the filtered log holds just the child's WM_MOVE at index 0 and the
      // parent's WM_PARENTNOTIFY at index 1. The visible child adds WM_SHOWWINDOW after them. The
      // size check keeps pairs[1] within range.
      ASSERT_GE(pairs.size(), 2u);
      EXPECT_EQ(pairs[1], std::make_pair(parent, static_cast<UINT>(WM_PARENTNOTIFY)));
      for (const Entry& e : Log())
        if (e.msg == WM_PARENTNOTIFY) {
          EXPECT_EQ(LOWORD(e.wParam), WM_CREATE);
          // The high word carries the child's id, the 7 passed to Child above.
          EXPECT_EQ(HIWORD(e.wParam), 7);
          EXPECT_EQ(reinterpret_cast<HWND>(e.lParam), w);
        }
    }
  }
}

TEST_F(WmTest, CreationCanBeRefusedAndTheWindowIsGone) {
  struct Case {
    UINT refuseAt;
    LRESULT answer;
    bool expectNcDestroy;
  };
  // The refusing answer depends on the message: WM_NCCREATE refuses with 0, WM_CREATE with -1.
  for (Case c : {Case{WM_NCCREATE, FALSE, true}, Case{WM_CREATE, -1, true}}) {
    Log().clear();
    // The lambda refers to the loop's c, so it must be removed before the iteration ends; messages
    // other than the refused one return false and go on to DefWindowProc.
    ClassHandler() = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
      if (msg != c.refuseAt) return false;
      *r = c.answer;
      return true;
    };
    HWND w = Top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(w, nullptr);
    ASSERT_FALSE(Log().empty());
    // The caller gets null instead of a handle, so the handle of the short-lived window can only
    // be taken from the log.
    HWND made = Log().front().hwnd;
    EXPECT_FALSE(IsWindow(made));
    EXPECT_EQ(Messages().back(), static_cast<UINT>(WM_NCDESTROY));
    // A window refused at WM_CREATE is expected to see WM_DESTROY as well, before the closing
    // WM_NCDESTROY.
    if (c.refuseAt == WM_CREATE) {
      auto m = Messages();
      EXPECT_NE(std::find(m.begin(), m.end(), static_cast<UINT>(WM_DESTROY)), m.end());
    }
    ClassHandler() = nullptr;
  }
}

TEST_F(WmTest, DestructionOrderParentsFirstForDestroyChildrenFirstForNcDestroy) {
  HWND top = Top(10, 10, 400, 300);
  HWND a = Child(top, 1, 0, 0, 100, 100);
  HWND a1 = Child(a, 11, 0, 0, 50, 50);
  HWND b = Child(top, 2, 100, 0, 100, 100);
  // With WS_POPUP the parent argument names an owner, so this window goes down with top without
  // being one of its children.
  HWND owned = CreateWindowEx(0, kClass, u"owned", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, top, nullptr, nullptr, nullptr);
  // Focus is placed two levels down, so destroying top has to clear focus held by a descendant as
  // well as its own activation.
  SetFocus(a1);
  Log().clear();
  ASSERT_TRUE(DestroyWindow(top));
  auto pairs = Pairs({WM_DESTROY, WM_NCDESTROY});
  // Owned windows go first, then the window, then its children top-down;
  // WM_NCDESTROY runs bottom-up.
  // Children were created a, b, so a is above b.
  std::vector<std::pair<HWND, UINT>> expected = {
      {owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {top, WM_DESTROY}, {a, WM_DESTROY},   {a1, WM_DESTROY},
      {b, WM_DESTROY},     {a1, WM_NCDESTROY},    {a, WM_NCDESTROY}, {b, WM_NCDESTROY}, {top, WM_NCDESTROY}};
  EXPECT_EQ(pairs, expected);
  for (HWND h : {top, a, a1, b, owned}) EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  // The window lost activation and focus before it went.
  auto before = Messages(nullptr, {WM_KILLFOCUS, WM_ACTIVATE, WM_DESTROY});
  ASSERT_GE(before.size(), 3u);
  EXPECT_NE(std::find(before.begin(), before.end(), static_cast<UINT>(WM_KILLFOCUS)), before.end());
}

// A change of order among children is announced for their parent, once
// per change; a move that keeps the order announces nothing.
TEST_F(WmTest, ChangesOfZOrderAreAnnouncedForTheParent) {
  HWND top = Top(0, 0, 400, 300);
  HWND a = Child(top, 1, 0, 0, 10, 10);
  HWND b = Child(top, 2, 0, 0, 10, 10);
  // Takes the events raised by creating the windows, so that the first reorders() reports only the
  // SetWindowPos below.
  pv::test::TakeWinEvents();
  // Hands back the window of each reorder event in order. Every call takes the pending events, so
  // an expectation covers only what happened since the last one.
  auto reorders = [] {
    std::vector<HWND> out;
    for (const auto& e : pv::test::TakeWinEvents())
      if (e.event == EVENT_OBJECT_REORDER) {
        EXPECT_EQ(e.idObject, OBJID_WINDOW);
        out.push_back(e.hwnd);
      }
    return out;
  };
  // The order goes from a, b to b, a: one change, hence one event for top.
  SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(reorders(), std::vector<HWND>{top});
  // SWP_NOZORDER makes the null insert-after argument, which equals HWND_TOP, count for nothing,
  // so b only moves to 5, 5.
  SetWindowPos(b, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // already there
  EXPECT_TRUE(reorders().empty());
  HWND other = Top(10, 10, 100, 100);
  pv::test::TakeWinEvents();
  // The new window other lies above top, so raising top is a real change. The parent of a
  // top-level window is the desktop window, which is therefore the one announced.
  SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(reorders(), std::vector<HWND>{GetDesktopWindow()});
  DestroyWindow(other);
}

TEST_F(WmTest, StaleHandlesAreDetectedAndCallsFailSafely) {
  std::vector<HWND> dead;
  // Creating and destroying one window at a time invites reuse of the same handle. None of these
  // 300 may turn valid again or equal one of the 100 live windows made next.
  for (int i = 0; i < 300; ++i) {
    HWND w = Top(0, 0, 10, 10, WS_POPUP);
    ASSERT_TRUE(IsWindow(w));
    dead.push_back(w);
    DestroyWindow(w);
  }
  std::vector<HWND> live;
  for (int i = 0; i < 100; ++i) live.push_back(Top(0, 0, 10, 10, WS_POPUP));
  for (HWND h : dead) {
    ASSERT_FALSE(IsWindow(h));
    for (HWND l : live) ASSERT_NE(h, l);
  }
  HWND stale = dead.back();
  // The 0 that SendMessage returns could also be a true text length; only the last error, cleared
  // first, tells the failure apart.
  SetLastError(0);
  EXPECT_EQ(SendMessage(stale, WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  RECT r;
  EXPECT_FALSE(GetWindowRect(stale, &r));
  EXPECT_FALSE(PostMessage(stale, WM_USER, 0, 0));
  EXPECT_FALSE(SetWindowText(stale, u"x"));
  EXPECT_FALSE(DestroyWindow(stale));
  EXPECT_FALSE(ShowWindow(stale, SW_SHOW));
  EXPECT_EQ(SetWindowLongPtr(stale, GWLP_USERDATA, 5), 0);
  EXPECT_EQ(GetParent(stale), nullptr);
  EXPECT_FALSE(IsWindow(nullptr));
  EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x12345678))));
  // Messages posted to a window die with it.
  HWND w = Top(0, 0, 10, 10, WS_POPUP);
  PostMessage(w, WM_USER + 1, 0, 0);
  DestroyWindow(w);
  Log().clear();
  // Pumping would deliver the posted message if it were still queued, and the log was emptied
  // after the destruction, so any delivery would show.
  pv::test::PumpUntilIdle();
  EXPECT_TRUE(Messages(nullptr, {WM_USER + 1}).empty());
}

TEST_F(WmTest, TreeNavigationAndZOrder) {
  HWND top = Top(0, 0, 400, 300);
  HWND a = Child(top, 1, 0, 0, 10, 10);
  HWND b = Child(top, 2, 0, 0, 10, 10);
  HWND c = Child(top, 3, 0, 0, 10, 10);
  HWND c1 = Child(c, 31, 0, 0, 5, 5);
  // The owner asked for is c1, a grandchild of top; the checks on popup below expect the owner to
  // be top instead.
  HWND popup = CreateWindowEx(0, kClass, u"p", WS_POPUP, 0, 0, 5, 5, c1, nullptr, nullptr, nullptr);
  // New children go to the bottom, so the children follow creation order.
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), c);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetWindow(c, GW_HWNDFIRST), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
  SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // b, c, a
  EXPECT_EQ(GetWindow(top, GW_CHILD), b);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), a);
  SetWindowPos(a, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // a after b: b, a, c
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), c);

  EXPECT_EQ(GetParent(c1), c);
  EXPECT_EQ(GetParent(popup), top);  // owner is the root of what was given
  EXPECT_EQ(GetWindow(popup, GW_OWNER), top);
  EXPECT_EQ(GetParent(top), nullptr);
  EXPECT_EQ(GetAncestor(c1, GA_PARENT), c);
  EXPECT_EQ(GetAncestor(c1, GA_ROOT), top);
  // GA_ROOTOWNER follows owners as well as parents, so it leads from the popup to top, while
  // IsChild below does not count an owned window as a child.
  EXPECT_EQ(GetAncestor(popup, GA_ROOTOWNER), top);
  // GetParent gives null for a top-level window, whereas GA_PARENT names the desktop window.
  EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
  EXPECT_TRUE(IsChild(top, c1));
  EXPECT_FALSE(IsChild(top, popup));
  EXPECT_FALSE(IsChild(c1, top));

  std::vector<HWND> seen;
  EnumChildWindows(
      top,
      [](HWND h, LPARAM p) -> BOOL {
        // The vector travels through the LPARAM; returning TRUE keeps the enumeration going.
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen));
  // Siblings come in their current order b, a, c, not in creation order, and c1 follows its parent
  // c.
  EXPECT_EQ(seen, (std::vector<HWND>{b, a, c, c1}));

  EXPECT_EQ(GetDlgItem(top, 3), c);
  EXPECT_EQ(GetDlgCtrlID(c1), 31);
  EXPECT_EQ(GetDlgItem(top, 31), nullptr);  // only direct children
  SetWindowText(b, u"Needle");
  EXPECT_EQ(FindWindowEx(top, nullptr, kClass, u"Needle"), b);
  // The search begins after b, so b itself is not found a second time.
  EXPECT_EQ(FindWindowEx(top, b, kClass, u"Needle"), nullptr);
  EXPECT_EQ(FindWindow(kClass, u"Top"), top);
}

TEST_F(WmTest, SetParentKeepsTheScreenPositionAndRefusesCycles) {
  HWND p1 = Top(100, 100, 300, 300, WS_POPUP | WS_VISIBLE);
  HWND p2 = Top(500, 100, 300, 300, WS_POPUP | WS_VISIBLE);
  HWND c = Child(p1, 1, 20, 30, 50, 40);
  HWND g = Child(c, 2, 1, 1, 5, 5);
  RECT before;
  // The child at 20, 30 in p1, which stands at 100, 100, is at 120, 130 on the screen. To stay
  // there under p2 at 500, 100 its position within the parent must become -380, 30.
  GetWindowRect(c, &before);
  EXPECT_EQ(SetParent(c, p2), p1);
  EXPECT_EQ(GetParent(c), p2);
  RECT after;
  GetWindowRect(c, &after);
  EXPECT_TRUE(EqualRect(&before, &after));
  EXPECT_EQ(SetParent(c, g), nullptr);  // a window cannot go under its own child
  EXPECT_EQ(GetParent(c), p2);
}

// A window given the parent it has already (a frame brought back from the
// notification area while it is shown) stays on the screen where it is: it
// is not hidden and shown again, which took a top-level window off the
// desktop and back, and the keys typed meanwhile went to another window.
TEST_F(WmTest, SetParentToTheParentAWindowHasLeavesItShown) {
  HWND top = Top(100, 100, 300, 300);
  HWND child = Child(top, 1, 20, 30, 50, 40);
  SetFocus(child);
  struct Case {
    const char* what;
    HWND hwnd;
    HWND parent;    // asked for
    HWND returned;  // the parent it had
  };
  // A null parent stands for the desktop, which a top-level window already has, so that row
  // expects the desktop window as the previous parent.
  const Case cases[] = {
      {"a top-level window", top, nullptr, GetDesktopWindow()},
      {"a child window", child, top, top},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RECT before;
    GetWindowRect(c.hwnd, &before);
    Log().clear();
    EXPECT_EQ(SetParent(c.hwnd, c.parent), c.returned);
    EXPECT_TRUE(Messages(c.hwnd, {WM_SHOWWINDOW}).empty()) << "hidden and shown again";
    EXPECT_TRUE(IsWindowVisible(c.hwnd));
    RECT after;
    GetWindowRect(c.hwnd, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    // Hiding the window even briefly could pass activation or focus elsewhere, so both are checked
    // after the call.
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(GetFocus(), child);
  }
}

TEST_F(WmTest, WindowLongsExtraBytesAndStyles) {
  HWND w = Top(0, 0, 100, 100, WS_POPUP);
  // 16 extra bytes: pointer-sized at 0 and 8, 32-bit up to 12.
  EXPECT_EQ(SetWindowLongPtr(w, 8, 0x1234), 0);
  EXPECT_EQ(GetWindowLongPtr(w, 8), 0x1234);
  // Offset 12 is the upper half of the pointer-sized value at 8. The 0x1234 stored there fits in
  // the lower half, so the old value read here is 0.
  EXPECT_EQ(SetWindowLong(w, 12, 77), 0);
  EXPECT_EQ(GetWindowLong(w, 12), 77);
  SetLastError(0);
  // A pointer-sized write at 12 would end at byte 20, past the 16 the class reserves with
  // cbWndExtra. As 0 is also a normal previous value, the last error has to show the failure.
  EXPECT_EQ(SetWindowLongPtr(w, 12, 1), 0);
  EXPECT_EQ(GetLastError(), 1413u);
  EXPECT_EQ(GetWindowLong(w, 12), 77);  // untouched
  EXPECT_EQ(GetWindowLong(w, -100), 0);

  // 32-bit access cannot carry a procedure.
  SetLastError(0);
  EXPECT_EQ(GetWindowLong(w, GWL_WNDPROC), 0);
  EXPECT_EQ(GetLastError(), 1413u);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(w, GWLP_WNDPROC)), &RecordingProc);

  Log().clear();
  LONG old = GetWindowLong(w, GWL_STYLE);
  SetWindowLong(w, GWL_STYLE, old | WS_BORDER);
  EXPECT_EQ(Messages(w, {WM_STYLECHANGING, WM_STYLECHANGED}), (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
  for (const Entry& e : Log())
    if (e.msg == WM_STYLECHANGED) {
      auto* ss = reinterpret_cast<STYLESTRUCT*>(e.lParam);
      (void)ss;  // only valid during the call; the order is what matters
      // GWL_STYLE is negative and wParam is unsigned, so the cast to int restores a value that can
      // be compared.
      EXPECT_EQ(static_cast<int>(e.wParam), GWL_STYLE);
    }
  EXPECT_TRUE(GetWindowLong(w, GWL_STYLE) & WS_BORDER);
  EXPECT_EQ(SetWindowLongPtr(w, GWLP_USERDATA, 99), 0);
  EXPECT_EQ(GetWindowLongPtr(w, GWLP_USERDATA), 99);

  HWND owner = Top(0, 0, 10, 10, WS_POPUP);
  // For a top-level window this index sets the owner, not a parent, which is why GW_OWNER is
  // queried.
  SetWindowLongPtr(w, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  EXPECT_EQ(GetWindow(w, GW_OWNER), owner);
  HWND c = Child(owner, 5, 0, 0, 1, 1);
  SetWindowLongPtr(c, GWLP_ID, 42);
  EXPECT_EQ(GetDlgCtrlID(c), 42);
}

// Three procedures chained by subclassing; each records and passes on.
std::vector<char>& Trail() {
  static std::vector<char> t;
  return t;
}
// The procedure ProcB replaced, as returned by SetWindowLongPtr; it must be set before a message
// reaches ProcB, which passes everything on to it.
WNDPROC g_prevB = nullptr;
WNDPROC g_prevC = nullptr;
LRESULT ProcB(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER) Trail().push_back('B');
  return CallWindowProc(g_prevB, h, m, w, l);
}
// Notes 'C' for WM_USER and passes each message to the procedure it replaced. A wParam of 1 first
// puts that procedure back on the window, which changes the path of later messages but not of the
// current one.
LRESULT ProcC(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER) {
    Trail().push_back('C');
    if (w == 1) {
      // Unsubclass from inside the call, then still pass this message on.
      SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_prevC));
    }
  }
  // g_prevC keeps its value after the unhooking, so the running message still reaches ProcB and
  // then RecordingProc.
  return CallWindowProc(g_prevC, h, m, w, l);
}

TEST_F(WmTest, SubclassChainsRunNewestFirstAndCanUnhookWhileRunning) {
  HWND w = Top(0, 0, 10, 10, WS_POPUP);
  // The end of the chain answers 5, so the result of SendMessage shows that both subclass
  // procedures handed it back unchanged.
  ClassHandler() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_USER) return false;
    Trail().push_back('A');
    *r = 5;
    return true;
  };
  Trail().clear();
  g_prevB = reinterpret_cast<WNDPROC>(SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ProcB)));
  // Installed second, ProcC sits in front of ProcB, giving the order C, B, A.
  g_prevC = reinterpret_cast<WNDPROC>(SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ProcC)));
  EXPECT_EQ(g_prevB, &RecordingProc);
  EXPECT_EQ(g_prevC, &ProcB);
  EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 5);
  EXPECT_EQ(Trail(), (std::vector<char>{'C', 'B', 'A'}));
  Trail().clear();
  // This message removes ProcC while it runs, yet its trail is still C, B, A; the next one shows
  // only B, A.
  EXPECT_EQ(SendMessage(w, WM_USER, 1, 0), 5);
  EXPECT_EQ(Trail(), (std::vector<char>{'C', 'B', 'A'}));
  Trail().clear();
  SendMessage(w, WM_USER, 0, 0);
  EXPECT_EQ(Trail(), (std::vector<char>{'B', 'A'}));
}

TEST_F(WmTest, PropertiesTextAndDialogItemNumbers) {
  HWND w = Top(0, 0, 10, 10, WS_POPUP);
  int a = 1, b = 2;
  EXPECT_TRUE(SetProp(w, u"Pv.Data", &a));
  EXPECT_EQ(GetProp(w, u"PV.DATA"), &a);  // names ignore case
  // The same name in another case replaces the value instead of adding a second property, so the
  // single RemoveProp below leaves nothing behind.
  EXPECT_TRUE(SetProp(w, u"pv.data", &b));
  EXPECT_EQ(GetProp(w, u"Pv.Data"), &b);
  EXPECT_TRUE(SetProp(w, MAKEINTATOM(0xC123), &a));
  EXPECT_EQ(GetProp(w, MAKEINTATOM(0xC123)), &a);
  EXPECT_EQ(RemoveProp(w, u"Pv.Data"), &b);
  EXPECT_EQ(GetProp(w, u"Pv.Data"), nullptr);

  SetWindowText(w, u"Caf\u00e9 \u4e2d\u6587");
  WCHAR buf[4];
  EXPECT_EQ(GetWindowText(w, buf, 4), 3);  // truncated, always terminated
  EXPECT_EQ(std::u16string(buf), u"Caf");
  // The full text has seven UTF-16 units: four for the word, one space and two ideographs. The
  // short buffer above had room for three and the terminator.
  EXPECT_EQ(GetWindowTextLength(w), 7);

  HWND parent = Top(0, 0, 100, 100, WS_POPUP);
  Child(parent, 9, 0, 0, 10, 10);
  struct Case {
    const char16_t* text;
    BOOL isSigned;
    BOOL ok;
    UINT value;
  };
  // Surrounding spaces are accepted, but a minus sign without isSigned, a trailing letter and
  // empty text are not. The large numbers sit at the limits: 4294967295 is the greatest unsigned
  // value, and 2147483648 is one more than the greatest signed one.
  const Case cases[] = {{u"42", FALSE, TRUE, 42},
                        {u" -7 ", TRUE, TRUE, static_cast<UINT>(-7)},
                        {u"-7", FALSE, FALSE, 0},
                        {u"12a", TRUE, FALSE, 0},
                        {u"", TRUE, FALSE, 0},
                        {u"4294967295", FALSE, TRUE, 4294967295u},
                        {u"4294967296", FALSE, FALSE, 0},
                        {u"2147483648", TRUE, FALSE, 0}};
  for (const Case& c : cases) {
    SetDlgItemText(parent, 9, c.text);
    // Starts as neither TRUE nor FALSE, so a call that left the flag unwritten would fail the
    // comparison.
    BOOL ok = 2;
    UINT v = GetDlgItemInt(parent, 9, &ok, c.isSigned);
    EXPECT_EQ(ok, c.ok) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)).size();
    EXPECT_EQ(v, c.value);
  }
}

TEST_F(WmTest, ClassesRegisterOnceAndReportTheirData) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = u"PvTwice";
  // Makes room for the pointer-sized class value stored at offset 0 further down.
  wc.cbClsExtra = 8;
  wc.style = CS_HREDRAW;
  ATOM atom = RegisterClassEx(&wc);
  ASSERT_NE(atom, 0);
  SetLastError(0);
  EXPECT_EQ(RegisterClassEx(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  WNDCLASSW info{};
  // Looked up in lower case, as class names ignore case.
  EXPECT_TRUE(GetClassInfo(nullptr, u"pvtwice", &info));
  EXPECT_EQ(info.style, static_cast<UINT>(CS_HREDRAW));
  HWND w = CreateWindowEx(0, MAKEINTATOM(atom), u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(IsWindow(w));
  WCHAR name[32];
  GetClassName(w, name, 32);
  EXPECT_EQ(std::u16string(name), u"PvTwice");
  EXPECT_EQ(GetClassLongPtr(w, GCW_ATOM), atom);
  SetClassLongPtr(w, 0, 0x55);
  EXPECT_EQ(GetClassLongPtr(w, 0), 0x55u);
  EXPECT_FALSE(UnregisterClass(u"PvTwice", nullptr));  // still has a window
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClass(u"PvTwice", nullptr));
  EXPECT_EQ(CreateWindowEx(0, u"PvTwice", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  // Registered message names ignore case too, so both spellings give one number, and such numbers
  // start at 0xC000.
  EXPECT_EQ(RegisterWindowMessage(u"Pv.Msg"), RegisterWindowMessage(u"PV.MSG"));
  EXPECT_GE(RegisterWindowMessage(u"Pv.Msg"), 0xC000u);
}

}  // namespace
