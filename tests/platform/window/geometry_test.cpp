// Geometry: SetWindowPos flags, ShowWindow states, the frame, coordinate
// mapping (mirrored too), deferred positions, monitors and metrics.
#include "tests/platform/window/wm_test_util.h"
#include "tests/support/fixture_reset.h"

using namespace wmtest;

namespace {

// Drives windows through the window-management calls and checks the resulting rectangles, states
// and logged messages. The usual path is to create windows with Top or Child, drain pending work
// with PumpUntilIdle, clear the shared Log, act, and compare; without the clearing, creation
// messages would mix with the ones under test. The drag and menu tests queue their whole input
// first and pump afterwards, so the modal loops find it waiting. Expected values that depend on
// frame, caption or scroll bar sizes are computed from GetSystemMetrics. The list below is the
// filter for the position table: messages not in it are left out of the comparison.
const std::vector<UINT> kPosMessages = {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE,
                                        WM_SHOWWINDOW};

TEST_F(WmTest, SetWindowPosFlagTable) {
  struct Case {
    const char* name;
    // Creates the child without WS_VISIBLE, so that SWP_SHOWWINDOW has a real change to make.
    bool startHidden;
    // Width and height, not right and bottom; rows with SWP_NOMOVE or SWP_NOSIZE pass zeros for
    // the ignored pair.
    int x, y, cx, cy;
    UINT flags;
    // Compared for exact order and count. No row lists WM_SHOWWINDOW although the filter includes
    // it, so the show and hide rows also prove that SetWindowPos does not send it.
    std::vector<UINT> expected;
    RECT rect;  // in parent client coordinates afterwards
    bool visible;
  };
  // Each row starts from a child at {10, 10, 110, 60}. "size" keeps the origin, giving 10 + 120 =
  // 130 and 10 + 70 = 80; "move" keeps the 100 by 50 size, giving 130 and 90. WM_NCCALCSIZE is
  // expected only where the size changes or SWP_FRAMECHANGED forces it.
  const Case cases[] = {
      {"move",
       false,
       30,
       40,
       0,
       0,
       SWP_NOSIZE | SWP_NOZORDER,
       {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE},
       {30, 40, 130, 90},
       true},
      {"size",
       false,
       0,
       0,
       120,
       70,
       SWP_NOMOVE | SWP_NOZORDER,
       {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE},
       {10, 10, 130, 80},
       true},
      {"move and size",
       false,
       1,
       2,
       3,
       4,
       SWP_NOZORDER,
       {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE},
       {1, 2, 4, 6},
       true},
      {"same place",
       false,
       10,
       10,
       100,
       50,
       SWP_NOZORDER,
       {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED},
       {10, 10, 110, 60},
       true},
      {"frame changed",
       false,
       0,
       0,
       0,
       0,
       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED,
       {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED},
       {10, 10, 110, 60},
       true},
      {"no changing",
       false,
       5,
       5,
       0,
       0,
       SWP_NOSIZE | SWP_NOZORDER | SWP_NOSENDCHANGING,
       {WM_WINDOWPOSCHANGED, WM_MOVE},
       {5, 5, 105, 55},
       true},
      {"show",
       true,
       0,
       0,
       0,
       0,
       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW,
       {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED},
       {10, 10, 110, 60},
       true},
      {"hide",
       false,
       0,
       0,
       0,
       0,
       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW,
       {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED},
       {10, 10, 110, 60},
       false},
      {"show when shown is no show",
       false,
       0,
       0,
       0,
       0,
       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW,
       {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED},
       {10, 10, 110, 60},
       true},
      {"async on own thread",
       false,
       7,
       7,
       0,
       0,
       SWP_NOSIZE | SWP_NOZORDER | SWP_ASYNCWINDOWPOS,
       {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE},
       {7, 7, 107, 57},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts every row afresh, so a window moved or hidden by one row cannot influence the next.
    pvtest::ResetDesktop();
    HWND parent = Top(0, 0, 400, 300, WS_POPUP | WS_VISIBLE);
    HWND w = Child(parent, 1, 10, 10, 100, 50, WS_CHILD | (c.startHidden ? 0 : WS_VISIBLE));
    pv::test::PumpUntilIdle();
    Log().clear();
    ASSERT_TRUE(SetWindowPos(w, nullptr, c.x, c.y, c.cx, c.cy, c.flags));
    EXPECT_EQ(Messages(w, kPosMessages), c.expected);
    RECT r;
    GetWindowRect(w, &r);
    // Treats the RECT as its two corner points, hence the count of 2, to bring screen coordinates
    // into the parent's client area.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_TRUE(EqualRect(&r, &c.rect)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    EXPECT_EQ(IsWindowVisible(w) != FALSE, c.visible);
  }
}

TEST_F(WmTest, SetWindowPosHonoursTheChangingHandlerAndRedrawFlags) {
  HWND parent = Top(0, 0, 400, 300, WS_POPUP | WS_VISIBLE);
  HWND w = Child(parent, 1, 10, 10, 100, 50);
  pv::test::PumpUntilIdle();
  // The handler may rewrite the request.
  Handlers()[w] = [](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    // The WINDOWPOS is edited in place, and returning false lets the message go on to its normal
    // handling. Only cx is replaced, so the requested height of 80 survives.
    if (m == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(l)->cx = 60;
    return false;
  };
  SetWindowPos(w, nullptr, 0, 0, 200, 80, SWP_NOMOVE | SWP_NOZORDER);
  RECT rc;
  GetClientRect(w, &rc);
  EXPECT_EQ(rc.right, 60);
  EXPECT_EQ(rc.bottom, 80);
  // Dropped so that the moves below are not rewritten as well.
  Handlers().clear();
  // No redraw leaves nothing to paint; a redraw invalidates the moved window
  // and what it uncovered in the parent.
  pv::test::PumpUntilIdle();
  SetWindowPos(w, nullptr, 200, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
  RECT u;
  // FALSE asks without erasing, so the query itself does not disturb the update region.
  EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
  EXPECT_FALSE(GetUpdateRect(parent, &u, FALSE));
  // The child is 60 by 80 by now and leaves {200, 200, 260, 280}. The parent's update rectangle
  // must start there and not at 0,0, where the child itself now covers the parent.
  SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_TRUE(GetUpdateRect(w, &u, FALSE));
  EXPECT_TRUE(GetUpdateRect(parent, &u, FALSE));
  EXPECT_EQ(u.left, 200);
  EXPECT_EQ(u.top, 200);
}

TEST_F(WmTest, TopLevelZOrderKeepsTopmostAndOwnedWindowsAbove) {
  HWND a = Top(0, 0, 50, 50, WS_POPUP | WS_VISIBLE);
  HWND tm = Top(0, 0, 50, 50, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST);
  HWND b = Top(0, 0, 50, 50, WS_POPUP | WS_VISIBLE);
  // For a popup the parent argument names the owner, so this window belongs to a without being its
  // child.
  HWND owned = CreateWindowEx(0, kClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, 5, 5, a, nullptr, nullptr, nullptr);
  // Lists all top-level windows from top to bottom. The checks below compare the whole list, so an
  // extra top-level window would fail them.
  auto order = [] {
    std::vector<HWND> v;
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) v.push_back(h);
    return v;
  };
  // tm stays in front although b and the owned popup were created after it.
  EXPECT_EQ(order().front(), tm);
  // HWND_TOP means the top of the ordinary windows, below the topmost ones. The owned popup rises
  // along with a and stays above it, leaving b last. SWP_NOACTIVATE keeps activation from changing
  // the order too.
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(order(), (std::vector<HWND>{tm, owned, a, b}));
  SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(GetWindowLong(b, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(order(), (std::vector<HWND>{b, tm, owned, a}));
  // Leaving the topmost group puts b at the head of the ordinary windows, directly behind tm, not
  // back where it was before.
  SetWindowPos(b, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(order(), (std::vector<HWND>{tm, b, owned, a}));
  // SetWindowPos without SWP_NOACTIVATE activates a top-level window.
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetActiveWindow(), a);
}

TEST_F(WmTest, ShowWindowStatesAndPlacement) {
  // Gives activation somewhere to go when w is minimised.
  HWND other = Top(600, 0, 100, 100);
  HWND w = Top(100, 100, 300, 200);
  pv::test::PumpUntilIdle();
  RECT work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  Log().clear();
  ShowWindow(w, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(w));
  RECT r;
  GetWindowRect(w, &r);
  int f = GetSystemMetrics(SM_CXFRAME);
  // A maximised window hangs its sizing frame outside the work area on all four sides. With a
  // frame of 4 and a work area starting at 0, the left edge is -4.
  EXPECT_EQ(r.left, work.left - f);
  EXPECT_EQ(r.top, work.top - f);
  EXPECT_EQ(r.right, work.right + f);
  EXPECT_EQ(r.bottom, work.bottom + f);
  bool maximizedSize = false;
  // Walks the log directly because Messages yields only message numbers and the size type is in
  // wParam.
  for (const Entry& e : Log())
    if (e.hwnd == w && e.msg == WM_SIZE && e.wParam == SIZE_MAXIMIZED) maximizedSize = true;
  EXPECT_TRUE(maximizedSize);
  ShowWindow(w, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(w));
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right, 400);
  // Minimising hands activation on; the placement keeps the normal rectangle.
  SetActiveWindow(w);
  ShowWindow(w, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(w));
  EXPECT_EQ(GetActiveWindow(), other);
  // The first member is the record's length, which must be set before the call.
  WINDOWPLACEMENT wp{sizeof(wp)};
  GetWindowPlacement(w, &wp);
  // Reports the state, not the command used: SW_MINIMIZE was passed, SW_SHOWMINIMIZED comes back.
  EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
  EXPECT_EQ(wp.rcNormalPosition.left, 100);
  // Top 100 plus height 200, the rectangle from before minimising rather than the icon's.
  EXPECT_EQ(wp.rcNormalPosition.bottom, 300);
  ShowWindow(w, SW_RESTORE);
  EXPECT_FALSE(IsIconic(w));
  // Maximised, minimised, restored: back to maximised.
  ShowWindow(w, SW_SHOWMAXIMIZED);
  ShowWindow(w, SW_MINIMIZE);
  ShowWindow(w, SW_RESTORE);
  EXPECT_TRUE(IsZoomed(w));
  // Return value: was it visible before?
  EXPECT_TRUE(ShowWindow(w, SW_HIDE));
  EXPECT_FALSE(ShowWindow(w, SW_HIDE));
  Log().clear();
  // Returns FALSE because the window was hidden, even though the call shows it.
  EXPECT_FALSE(ShowWindow(w, SW_SHOWNA));
  // Unlike SetWindowPos with SWP_SHOWWINDOW, ShowWindow does announce the change with
  // WM_SHOWWINDOW.
  EXPECT_EQ(Messages(w, {WM_SHOWWINDOW}).size(), 1u);
  // Hiding gave up the activation, and SW_SHOWNA shows the window without taking it back.
  EXPECT_NE(GetActiveWindow(), w);
}

TEST_F(WmTest, FrameSizesAndAdjustWindowRect) {
  struct Case {
    DWORD style, ex;
    BOOL menu;
    RECT expected;  // from a 0,0,100,100 client
  };
  const int cap = GetSystemMetrics(SM_CYCAPTION), menu = GetSystemMetrics(SM_CYMENU);
  const int fr = GetSystemMetrics(SM_CXFRAME), dlg = GetSystemMetrics(SM_CXDLGFRAME);
  // Negative left and top are the frame's thickness on those sides. With a frame of 4, and a
  // caption and menu of 19 each, the overlapped window with a menu gives {-4, -42, 104, 104}. The
  // horizontal frame metrics serve for top and bottom too, so the rows rely on both directions
  // being equal.
  const Case cases[] = {
      {WS_POPUP, 0, FALSE, {0, 0, 100, 100}},
      {WS_POPUP | WS_BORDER, 0, FALSE, {-1, -1, 101, 101}},
      {WS_OVERLAPPEDWINDOW, 0, FALSE, {-fr, -fr - cap, 100 + fr, 100 + fr}},
      {WS_OVERLAPPEDWINDOW, 0, TRUE, {-fr, -fr - cap - menu, 100 + fr, 100 + fr}},
      {WS_POPUP | WS_CAPTION, 0, FALSE, {-dlg, -dlg - cap, 100 + dlg, 100 + dlg}},
      {WS_CHILD, WS_EX_CLIENTEDGE, FALSE, {-2, -2, 102, 102}},
      {WS_POPUP | WS_CAPTION,
       WS_EX_TOOLWINDOW,
       FALSE,
       {-dlg, -dlg - GetSystemMetrics(SM_CYSMCAPTION), 100 + dlg, 100 + dlg}},
  };
  for (const Case& c : cases) {
    RECT r{0, 0, 100, 100};
    AdjustWindowRectEx(&r, c.style, c.menu, c.ex);
    EXPECT_TRUE(EqualRect(&r, &c.expected))
        << c.style << " " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    // The window made below is given no menu, so its frame would lack the height this row counts.
    if (c.menu) continue;
    // A real window of that style has exactly that client area (big enough
    // for the minimum tracking size of sizable windows).
    r = RECT{0, 0, 200, 150};
    AdjustWindowRectEx(&r, c.style, FALSE, c.ex);
    // A WS_CHILD window cannot be created without a parent; the other styles stand alone.
    HWND parent = (c.style & WS_CHILD) ? Top(0, 0, 500, 500, WS_POPUP) : nullptr;
    HWND w = CreateWindowEx(c.ex, kClass, u"", c.style, 50, 50, r.right - r.left, r.bottom - r.top, parent, nullptr,
                            nullptr, nullptr);
    RECT cr;
    GetClientRect(w, &cr);
    EXPECT_EQ(cr.right, 200);
    EXPECT_EQ(cr.bottom, 150);
    // The distance from the window's corner to its client origin is the left and top frame
    // thickness, the expected values with their sign turned.
    POINT p{0, 0};
    ClientToScreen(w, &p);
    RECT wr;
    GetWindowRect(w, &wr);
    EXPECT_EQ(p.x - wr.left, -c.expected.left);
    EXPECT_EQ(p.y - wr.top, -c.expected.top);
  }
  // Scroll bars take their room from the client area.
  HWND s = Top(0, 0, 200, 200, WS_POPUP | WS_VSCROLL | WS_HSCROLL);
  RECT cr;
  GetClientRect(s, &cr);
  EXPECT_EQ(cr.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(cr.bottom, 200 - GetSystemMetrics(SM_CYHSCROLL));
}

TEST_F(WmTest, CoordinateMappingIncludingMirroredWindows) {
  HWND ltr = Top(100, 50, 200, 100, WS_POPUP | WS_VISIBLE);
  HWND rtl = Top(400, 50, 200, 100, WS_POPUP | WS_VISIBLE, WS_EX_LAYOUTRTL);
  HWND child = Child(rtl, 1, 10, 20, 30, 40);
  EXPECT_TRUE(GetWindowLong(child, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);  // inherited
  POINT p{5, 6};
  ClientToScreen(ltr, &p);
  EXPECT_EQ(p.x, 105);
  EXPECT_EQ(p.y, 56);
  p = POINT{5, 6};
  ClientToScreen(rtl, &p);
  // The mirrored window spans 400 to 600 on screen, and client x grows leftwards from 600.
  EXPECT_EQ(p.x, 600 - 5);  // measured from the right edge
  ScreenToClient(rtl, &p);
  EXPECT_EQ(p.x, 5);
  RECT r;
  GetWindowRect(child, &r);
  // The child starts 10 from the parent's right edge and is 30 wide, so it covers 560 to 590 on
  // screen. Vertical positions are not mirrored: 50 + 20 = 70.
  EXPECT_EQ(r.right, 600 - 10);
  EXPECT_EQ(r.left, 600 - 40);
  EXPECT_EQ(r.top, 70);
  // A rectangle mapped into a mirrored window stays well ordered.
  RECT m{105, 60, 115, 70};
  MapWindowPoints(nullptr, rtl, reinterpret_cast<POINT*>(&m), 2);
  MapWindowPoints(nullptr, ltr, reinterpret_cast<POINT*>(&m), 0);
  RECT k{505, 60, 515, 70};
  // Screen 505 maps to 600 - 505 = 95 and 515 to 85. Mapped as plain points, left would exceed
  // right; a count of 2 marks a rectangle, whose edges are swapped back.
  MapWindowPoints(nullptr, rtl, reinterpret_cast<POINT*>(&k), 2);
  EXPECT_LT(k.left, k.right);
  EXPECT_EQ(k.left, 85);
  EXPECT_EQ(k.right, 95);
  p = POINT{0, 0};
  // Goes through the screen: 0,0 in ltr is 100,50 there, which is 600 - 100 = 500 and 50 - 50 = 0
  // in rtl.
  MapWindowPoints(ltr, rtl, &p, 1);
  EXPECT_EQ(p.x, 500);
  EXPECT_EQ(p.y, 0);
}

TEST_F(WmTest, DeferredPositionsApplyTogether) {
  HWND parent = Top(0, 0, 400, 300, WS_POPUP | WS_VISIBLE);
  HWND a = Child(parent, 1, 0, 0, 10, 10);
  HWND b = Child(parent, 2, 0, 0, 10, 10);
  HDWP d = BeginDeferWindowPos(2);
  // Each call returns the handle to use from then on, so d is always replaced.
  d = DeferWindowPos(d, a, nullptr, 5, 5, 20, 20, SWP_NOZORDER);
  d = DeferWindowPos(d, b, nullptr, 50, 50, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  d = DeferWindowPos(d, a, nullptr, 0, 0, 30, 30, SWP_NOZORDER | SWP_NOMOVE);  // merges into the first
  RECT r;
  GetWindowRect(a, &r);
  EXPECT_EQ(r.right, 10);  // nothing moves before the end
  EXPECT_TRUE(EndDeferWindowPos(d));
  GetWindowRect(a, &r);
  // Position 5,5 comes from the first entry for a and size 30 by 30 from the last, giving 35. The
  // parent sits at 0,0, so screen and parent coordinates agree.
  EXPECT_TRUE(EqualRect(&r, std::make_unique<RECT>(RECT{5, 5, 35, 35}).get()));
  GetWindowRect(b, &r);
  EXPECT_EQ(r.left, 50);
  // A bad window ends the batch.
  d = BeginDeferWindowPos(1);
  EXPECT_EQ(DeferWindowPos(d, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234)), nullptr, 0, 0, 1, 1, 0), nullptr);
}

TEST_F(WmTest, MonitorsWorkAreaAndMetrics) {
  pv::test::SetScreen(1024, 768, 30);
  pv::test::AddMonitor(RECT{1024, 0, 2048, 768}, RECT{1024, 0, 2048, 768});
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 2048);
  RECT work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // The 30 passed to SetScreen comes off the bottom: 768 - 30 = 738.
  EXPECT_EQ(work.bottom, 738);
  HMONITOR left = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL);
  HMONITOR right = MonitorFromPoint(POINT{1500, 10}, MONITOR_DEFAULTTONULL);
  EXPECT_NE(left, right);
  // 5000 lies beyond both monitors, so the flag alone decides: none, the nearest, or the primary.
  EXPECT_EQ(MonitorFromPoint(POINT{5000, 10}, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_EQ(MonitorFromPoint(POINT{5000, 10}, MONITOR_DEFAULTTONEAREST), right);
  EXPECT_EQ(MonitorFromPoint(POINT{5000, 10}, MONITOR_DEFAULTTOPRIMARY), left);
  // 124 of its 400 columns lie left of 1024 and 276 right of it.
  RECT straddle{900, 0, 1300, 100};  // mostly on the right one
  EXPECT_EQ(MonitorFromRect(&straddle, MONITOR_DEFAULTTONULL), right);
  MONITORINFOEXW mi{};
  // The size tells GetMonitorInfo which form of the record it may fill, so it must be set first.
  mi.cbSize = sizeof(mi);
  ASSERT_TRUE(GetMonitorInfo(left, &mi));
  EXPECT_EQ(mi.dwFlags, static_cast<DWORD>(MONITORINFOF_PRIMARY));
  EXPECT_EQ(mi.rcWork.bottom, 738);
  int count = 0;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR, HDC, LPRECT, LPARAM p) -> BOOL {
        // The callback captures nothing, so the counter travels through the LPARAM; returning TRUE
        // keeps the enumeration going.
        ++*reinterpret_cast<int*>(p);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  EXPECT_EQ(count, 2);
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof(ncm);
  ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0));
  EXPECT_GT(ncm.lfMenuFont.lfFaceName[0], 0);
  // The size argument stays right, so it is the record's own cbSize that makes both the get and
  // the set fail.
  ncm.cbSize = 3;
  EXPECT_FALSE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0));
  EXPECT_FALSE(SystemParametersInfo(SPI_SETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0));
  // Set metrics are what later readers get, in either size of the record.
  ncm.cbSize = sizeof(ncm);
  // Reads a complete record first, so that the set below changes just the two fields edited here.
  ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0));
  ncm.lfMenuFont.lfHeight = -9;
  ncm.iMenuHeight = 23;
  ASSERT_TRUE(SystemParametersInfo(SPI_SETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0));
  // The second size leaves out the trailing int, as in the older form of the record; both must see
  // the same settings.
  for (const UINT nSize : {static_cast<UINT>(sizeof(ncm)), static_cast<UINT>(sizeof(ncm) - sizeof(int))}) {
    NONCLIENTMETRICSW got{};
    got.cbSize = nSize;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, nSize, &got, 0));
    EXPECT_EQ(got.cbSize, nSize);
    EXPECT_EQ(got.lfMenuFont.lfHeight, -9);
    EXPECT_EQ(got.iMenuHeight, 23);
  }
  // Changing a setting can tell every window.
  HWND w = Top(0, 0, 10, 10, WS_POPUP);
  Log().clear();
  // The new value goes in the second argument, while the matching get writes through the third.
  // SPIF_SENDCHANGE is what causes the broadcast, and w receives it though it was never shown.
  SystemParametersInfo(SPI_SETWHEELSCROLLLINES, 5, nullptr, SPIF_SENDCHANGE);
  UINT lines = 0;
  SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  EXPECT_EQ(lines, 5u);
  EXPECT_EQ(Messages(w, {WM_SETTINGCHANGE}).size(), 1u);
  pv::test::SetMetric(SM_MIDEASTENABLED, 1);
  EXPECT_EQ(GetSystemMetrics(SM_MIDEASTENABLED), 1);
}

}  // namespace

namespace {

TEST_F(WmTest, CaptionDragsMoveBorderDragsSizeAndEscapeUndoes) {
  HWND w = Top(100, 100, 300, 200);
  pv::test::PumpUntilIdle();
  RECT r;
  GetWindowRect(w, &r);
  // Drag the caption by (40, 30).
  POINT grab{r.left + 100, r.top + 8};
  pv::test::MouseMove(grab.x, grab.y);
  pv::test::MouseDown(pv::test::Button::Left, grab.x, grab.y);
  pv::test::MouseMove(grab.x + 40, grab.y + 30);
  pv::test::MouseUp(pv::test::Button::Left, grab.x + 40, grab.y + 30);
  // The input is queued but not yet pumped, so the log will hold what the drag itself produces.
  Log().clear();
  pv::test::PumpUntilIdle();
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 140);
  EXPECT_EQ(r.top, 130);
  EXPECT_EQ(r.right - r.left, 300);
  // One mouse move with the button down gives exactly one WM_MOVING between enter and exit.
  EXPECT_EQ(Messages(w, {WM_ENTERSIZEMOVE, WM_MOVING, WM_EXITSIZEMOVE}),
            (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_MOVING, WM_EXITSIZEMOVE}));
  // Drag the bottom-right corner by (50, 20).
  POINT corner{r.right - 1, r.bottom - 1};
  pv::test::MouseMove(corner.x, corner.y);
  pv::test::MouseDown(pv::test::Button::Left, corner.x, corner.y);
  pv::test::MouseMove(corner.x + 50, corner.y + 20);
  pv::test::MouseUp(pv::test::Button::Left, corner.x + 50, corner.y + 20);
  pv::test::PumpUntilIdle();
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, 350);
  EXPECT_EQ(r.bottom - r.top, 220);
  // Escape in the middle of a drag puts the window back.
  pv::test::MouseMove(r.left + 100, r.top + 8);
  pv::test::MouseDown(pv::test::Button::Left, r.left + 100, r.top + 8);
  // No button release follows; Escape alone has to end the drag. r still holds the rectangle from
  // before it.
  pv::test::MouseMove(r.left + 300, r.top + 300);
  pv::test::KeyPress(VK_ESCAPE);
  pv::test::PumpUntilIdle();
  RECT after;
  GetWindowRect(w, &after);
  EXPECT_TRUE(EqualRect(&r, &after));
  // A drag that ended without releasing the capture would keep swallowing the mouse.
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WmTest, AltSpaceOpensTheSystemMenuAndItsCommandsRun) {
  HWND w = Top(100, 100, 300, 200);
  SetFocus(w);
  pv::test::PumpUntilIdle();
  Log().clear();
  // Alt+Space, then Up from nothing selected wraps to the last item: Close.
  pv::test::Chord(FALT, VK_SPACE);
  pv::test::KeyPress(VK_UP);
  pv::test::KeyPress(VK_RETURN);
  pv::test::PumpUntilIdle();
  bool close = false;
  // The low four bits of a WM_SYSCOMMAND wParam are used by the system, so they are masked off
  // before comparing.
  for (const Entry& e : Log())
    if (e.msg == WM_SYSCOMMAND && (e.wParam & 0xFFF0) == SC_CLOSE) close = true;
  EXPECT_TRUE(close);
  EXPECT_FALSE(IsWindow(w));
  // The menu's items follow the window's state.
  HWND z = Top(0, 0, 300, 200);
  ShowWindow(z, SW_MAXIMIZE);
  HMENU sys = GetSystemMenu(z, FALSE);
  ASSERT_NE(sys, nullptr);
  // Restore, Move, Size, Minimize, Maximize, a separator and Close; the separator counts as an
  // item.
  EXPECT_EQ(GetMenuItemCount(sys), 7);
  SendMessage(z, WM_SYSCOMMAND, SC_KEYMENU, u' ');  // runs and ends dry
  EXPECT_TRUE(GetMenuState(sys, SC_MAXIMIZE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED);
}

}  // namespace

TEST_F(WmTest, ArrangeIconicWindowsLinesMinimisedChildrenUpAlongTheBottom) {
  // A parent 400 wide holds two 160-wide icons per row: three minimised
  // children fill the bottom row and start the one above; the others stay.
  HWND parent = Top(0, 0, 400, 300, WS_POPUP | WS_VISIBLE);
  // Child 1 is never minimised, which shows that arranging skips it without leaving a gap.
  HWND kids[4];
  for (int i = 0; i < 4; ++i)
    kids[i] = Child(parent, i + 1, 10 + i * 20, 10, 100, 80, WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_MINIMIZEBOX);
  ShowWindow(kids[0], SW_MINIMIZE);
  ShowWindow(kids[2], SW_MINIMIZE);
  ShowWindow(kids[3], SW_MINIMIZE);
  pv::test::PumpUntilIdle();
  const int cx = GetSystemMetrics(SM_CXMINSPACING), cy = GetSystemMetrics(SM_CYMINSPACING);
  // The result is the height of one icon row.
  EXPECT_EQ(ArrangeIconicWindows(parent), static_cast<UINT>(cy));
  auto at = [&](HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return std::make_pair(static_cast<int>(r.left), static_cast<int>(r.top));
  };
  // Icons run left to right from the bottom row up. With a spacing of 160 two end at 320, a third
  // would need 480 of the 400 available, so it starts the row above at 300 - 2 * cy.
  EXPECT_EQ(at(kids[0]), std::make_pair(0, 300 - cy));
  EXPECT_EQ(at(kids[2]), std::make_pair(cx, 300 - cy));
  EXPECT_EQ(at(kids[3]), std::make_pair(0, 300 - 2 * cy));
  // Its creation position: 10 + 1 * 20 = 30 across, 10 down.
  EXPECT_EQ(at(kids[1]), std::make_pair(30, 10)) << "not minimised";
  // Restored and minimised again, a window goes back to its arranged place.
  ShowWindow(kids[2], SW_RESTORE);
  ShowWindow(kids[2], SW_MINIMIZE);
  EXPECT_EQ(at(kids[2]), std::make_pair(cx, 300 - cy));
  // Zero reports failure, here for a handle that names no window.
  EXPECT_EQ(ArrangeIconicWindows(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF0))), 0u);
}
