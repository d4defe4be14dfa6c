// The desktop back end end to end: a real (virtual) display shows a window,
// a click travels through SDL's event queue to a button, and what the
// display shows changes. Runs under xvfb-run (see CMakeLists.txt).
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window/backend_x11.h"
#include "platform/window/screenoutline.h"
#include "platform/window/sessionend.h"
#include "platform/window/test_input.h"
#include "platform/window/winuser.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

COLORREF g_face = RGB(200, 0, 0);
int g_commands = 0;

LRESULT ButtonProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT rc;
      GetClientRect(h, &rc);
      HBRUSH b = CreateSolidBrush(g_face);
      FillRect(dc, &rc, b);
      DeleteObject(b);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_LBUTTONUP:
      g_face = RGB(0, 160, 0);
      SetWindowText(h, u"clicked");
      InvalidateRect(h, nullptr, TRUE);
      SendMessage(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), 0), reinterpret_cast<LPARAM>(h));
      return 0;
  }
  return DefWindowProc(h, m, w, l);
}

LRESULT FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && LOWORD(w) == 7) ++g_commands;
  return DefWindowProc(h, m, w, l);
}

// The ordinary run of the window tests skips these; the smoke run (under
// xvfb-run, with PRAVENOR_SDL_SMOKE set) fails when it cannot reach the display.
#define REQUIRE_DISPLAY()                                                                                  \
  if (!std::getenv("PRAVENOR_SDL_SMOKE"))                                                                  \
    GTEST_SKIP() << "needs a virtual display (the platform_window_sdl_smoke test runs it under xvfb-run)"; \
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the smoke run has no DISPLAY";                            \
  ASSERT_TRUE(pv::test::UseDesktopBackend()) << "no display could be opened"

TEST(SdlSmoke, OpensAWindowClicksAButtonAndReadsTheResult) {
  REQUIRE_DISPLAY();
  WNDCLASSW wc{};
  wc.lpfnWndProc = ButtonProc;
  wc.lpszClassName = u"PvSmokeButton";
  RegisterClass(&wc);
  wc.lpfnWndProc = FrameProc;
  wc.lpszClassName = u"PvSmokeFrame";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_3DFACE + 1));
  RegisterClass(&wc);
  HWND frame = CreateWindowEx(0, u"PvSmokeFrame", u"Smoke", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 320, 240, nullptr,
                              nullptr, nullptr, nullptr);
  HWND button = CreateWindowEx(0, u"PvSmokeButton", u"Press", WS_CHILD | WS_VISIBLE, 20, 20, 120, 40, frame,
                               reinterpret_cast<HMENU>(7), nullptr, nullptr);
  ASSERT_TRUE(IsWindow(button));
  pv::test::PumpUntilIdle();
  POINT p{60, 40};  // inside the button, in the frame window's own coordinates
  RECT wr, br;
  GetWindowRect(frame, &wr);
  GetWindowRect(button, &br);
  p = POINT{(br.left + br.right) / 2 - wr.left, (br.top + br.bottom) / 2 - wr.top};
  EXPECT_EQ(pv::test::PresentedPixel(frame, p.x, p.y), RGB(200, 0, 0));
  EXPECT_EQ(pv::test::PresentedPixel(frame, 4, 10), GetSysColor(COLOR_ACTIVECAPTION));  // our caption
  ASSERT_TRUE(pv::test::SdlClick(frame, p.x, p.y));
  pv::test::PumpUntilIdle();
  WCHAR text[32];
  GetWindowText(button, text, 32);
  EXPECT_EQ(std::u16string(text), u"clicked");
  EXPECT_EQ(g_commands, 1);
  EXPECT_EQ(pv::test::PresentedPixel(frame, p.x, p.y), RGB(0, 160, 0));
  pv::test::UseHeadlessBackend();
}

std::vector<UINT> g_seen;
LRESULT TrackProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_MOUSELEAVE || m == WM_CANCELMODE || m == WM_CAPTURECHANGED || m == WM_ACTIVATEAPP) g_seen.push_back(m);
  return DefWindowProc(h, m, w, l);
}

HWND TrackedWindow() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = TrackProc;
    wc.lpszClassName = u"PvSmokeTracked";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
    RegisterClass(&wc);
    registered = true;
  }
  return CreateWindowEx(0, u"PvSmokeTracked", u"Tracked", WS_POPUP | WS_VISIBLE, 60, 60, 200, 120, nullptr, nullptr,
                        nullptr, nullptr);
}

// The pointer leaving for the desktop reaches a tracked window as
// WM_MOUSELEAVE; focus going to another program ends the capture and
// deactivates the application.
// A request naming a window the display has already destroyed is answered
// with an error, which the program records and survives (Xlib's own handler
// ends the process).
TEST(SdlSmoke, ARequestAgainstAWindowAlreadyGoneIsRecordedAndSurvived) {
  REQUIRE_DISPLAY();
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  Window gone = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(other, gone);
  const unsigned long before = pv::wm::X11ErrorsSurvived().count;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = gone;
  e.xclient.format = 32;
  XSendEvent(other, gone, False, NoEventMask, &e);
  XSync(other, False);
  const pv::wm::X11ErrorRecord after = pv::wm::X11ErrorsSurvived();
  EXPECT_EQ(after.count, before + 1);
  EXPECT_EQ(after.lastCode, BadWindow);
  EXPECT_EQ(after.lastRequest, 25);  // X_SendEvent
  EXPECT_EQ(after.lastResource, gone);
  XCloseDisplay(other);
}

TEST(SdlSmoke, PointerLeaveAndFocusLossReachTheWindows) {
  REQUIRE_DISPLAY();
  HWND w = TrackedWindow();
  SetActiveWindow(w);
  pv::test::PumpUntilIdle();
  POINT p = pv::test::ClientPoint(w, 30, 30);
  pv::test::MouseMove(p.x, p.y);
  pv::test::PumpUntilIdle();
  TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, w, 0};
  ASSERT_TRUE(TrackMouseEvent(&tme));
  g_seen.clear();
  ASSERT_TRUE(pv::test::SdlPointerLeave(w));
  pv::test::PumpUntilIdle();
  EXPECT_EQ(g_seen, std::vector<UINT>{WM_MOUSELEAVE});

  ASSERT_EQ(GetActiveWindow(), w);
  SetCapture(w);
  g_seen.clear();
  ASSERT_TRUE(pv::test::SdlFocusLost(w));
  pv::test::PumpUntilIdle();
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(g_seen, (std::vector<UINT>{WM_CANCELMODE, WM_CAPTURECHANGED, WM_ACTIVATEAPP}));
  DestroyWindow(w);
  pv::test::UseHeadlessBackend();
}

// The focus leaving the active window for a box of ours being destroyed
// (the window manager focused it again as we activated its owner) is no
// other program's: nothing is deactivated and the focus stays where it is.
TEST(SdlSmoke, FocusPassingThroughOurGoingWindowDeactivatesNothing) {
  REQUIRE_DISPLAY();
  HWND w = TrackedWindow();
  SetActiveWindow(w);
  pv::test::PumpUntilIdle();
  ASSERT_EQ(GetActiveWindow(), w);
  g_seen.clear();
  ASSERT_TRUE(pv::test::SdlFocusLostToOurGoingWindow(w));
  pv::test::PumpUntilIdle();
  EXPECT_EQ(GetActiveWindow(), w);
  EXPECT_EQ(GetFocus(), w);
  EXPECT_EQ(g_seen, std::vector<UINT>{});
  DestroyWindow(w);
  pv::test::UseHeadlessBackend();
}

// The system clipboard: another program's copy after ours reaches us, in
// UTF-8 or legacy GBK; files dropped from the desktop arrive as WM_DROPFILES.
std::vector<std::u16string> g_dropped;
LRESULT DropProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_DROPFILES) {
    auto drop = reinterpret_cast<HDROP>(w);
    for (UINT i = 0, n = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0); i < n; ++i) {
      WCHAR buf[256];
      DragQueryFile(drop, i, buf, 256);
      g_dropped.push_back(buf);
    }
    DragFinish(drop);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

std::u16string Paste() {
  std::u16string t;
  if (!OpenClipboard(nullptr)) return u"<not open>";
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) t = static_cast<const WCHAR*>(GlobalLock(h));
  CloseClipboard();
  return t;
}

TEST(SdlSmoke, ClipboardOfOtherProgramsAndDroppedFiles) {
  REQUIRE_DISPLAY();
  WNDCLASSW wc{};
  wc.lpfnWndProc = DropProc;
  wc.lpszClassName = u"PvSmokeDrop";
  RegisterClass(&wc);
  HWND w = CreateWindowEx(WS_EX_ACCEPTFILES, u"PvSmokeDrop", u"Drop", WS_POPUP | WS_VISIBLE, 80, 80, 200, 120, nullptr,
                          nullptr, nullptr, nullptr);
  pv::test::PumpUntilIdle();
  ASSERT_TRUE(OpenClipboard(w));
  EmptyClipboard();
  std::u16string ours = u"ours";
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, (ours.size() + 1) * 2);
  std::copy(ours.c_str(), ours.c_str() + ours.size() + 1, static_cast<WCHAR*>(GlobalLock(g)));
  GlobalUnlock(g);
  SetClipboardData(CF_UNICODETEXT, g);
  CloseClipboard();
  EXPECT_EQ(Paste(), u"ours");
  ASSERT_TRUE(pv::test::SdlSetSystemClipboard("\xE4\xB8\xAD theirs"));
  EXPECT_EQ(Paste(), u"\u4E2D theirs");
  EXPECT_EQ(GetClipboardOwner(), nullptr);
  ASSERT_TRUE(pv::test::SdlSetSystemClipboard("\xB2\xBB\xC4\xDC"));  // GBK
  EXPECT_EQ(Paste(), u"\u4E0D\u80FD");

  POINT p = pv::test::ClientPoint(w, 50, 50);
  SetCursorPos(p.x, p.y);
  pv::test::PumpUntilIdle();
  g_dropped.clear();
  ASSERT_TRUE(pv::test::SdlDropFiles(w, {"/tmp/one.txt", "/tmp/\xE6\x96\x87.txt"}));
  pv::test::PumpUntilIdle();
  EXPECT_EQ(g_dropped, (std::vector<std::u16string>{u"/tmp/one.txt", u"/tmp/\u6587.txt"}));
  DestroyWindow(w);
  pv::test::UseHeadlessBackend();
}

// A layered window's transparent and colour-keyed pixels, and what a window
// region leaves out, are cut out of the desktop window's shape.
TEST(SdlSmoke, LayeredAndRegionWindowsAreShapedOnTheDesktop) {
  REQUIRE_DISPLAY();
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = u"PvSmokeShaped";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
  RegisterClass(&wc);
  HWND pop = CreateWindowEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW, u"PvSmokeShaped", u"", WS_POPUP | WS_VISIBLE, 100, 100,
                            40, 30, nullptr, nullptr, nullptr, nullptr);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 40;
  bi.bmiHeader.biHeight = -30;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &bi, 0, &bits, nullptr, 0);
  auto* px = static_cast<uint32_t*>(bits);
  for (int i = 0; i < 40 * 30; ++i) px[i] = (i % 40) < 20 ? 0xFF00FF00u : 0;
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bmp);
  POINT src{0, 0};
  SIZE size{40, 30};
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(UpdateLayeredWindow(pop, nullptr, nullptr, &size, mem, &src, 0, &bf, ULW_ALPHA));
  pv::test::PumpUntilIdle();
  EXPECT_EQ(pv::test::PresentedShape(pop, 5, 5), 1);
  EXPECT_EQ(pv::test::PresentedShape(pop, 30, 5), 0);
  EXPECT_EQ(pv::test::PresentedPixel(pop, 5, 5), RGB(0, 255, 0));
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bmp);
  // A plain window that takes a region later is made shaped.
  HWND round = CreateWindowEx(0, u"PvSmokeShaped", u"Round", WS_POPUP | WS_VISIBLE, 200, 100, 60, 60, nullptr, nullptr,
                              nullptr, nullptr);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(pv::test::PresentedShape(round, 1, 1), -1);
  SetWindowRgn(round, CreateEllipticRgn(0, 0, 60, 60), TRUE);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(pv::test::PresentedShape(round, 30, 30), 1);
  EXPECT_EQ(pv::test::PresentedShape(round, 1, 1), 0);
  DestroyWindow(pop);
  DestroyWindow(round);
  pv::test::UseHeadlessBackend();
}

// Under a compositor a layered window takes the visual with alpha and shows
// its half-transparent pixels premultiplied, to be blended; without one
// (Xvfb has none) it keeps the screen's visual and only its shape.
TEST(SdlSmoke, LayeredWindowsTakeTheVisualWithAlphaUnderACompositor) {
  REQUIRE_DISPLAY();
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = u"PvSmokeArgb";
  RegisterClass(&wc);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 30;
  bi.bmiHeader.biHeight = -10;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &bi, 0, &bits, nullptr, 0);
  auto* px = static_cast<uint32_t*>(bits);
  // Opaque green, half-transparent red (premultiplied), clear.
  for (int i = 0; i < 30 * 10; ++i) px[i] = (i % 30) < 10 ? 0xFF00FF00u : (i % 30) < 20 ? 0x80400000u : 0;
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bmp);
  auto show = [&] {
    HWND pop = CreateWindowEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW, u"PvSmokeArgb", u"", WS_POPUP | WS_VISIBLE, 300, 300,
                              30, 10, nullptr, nullptr, nullptr, nullptr);
    POINT src{0, 0};
    SIZE size{30, 10};
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    EXPECT_TRUE(UpdateLayeredWindow(pop, nullptr, nullptr, &size, mem, &src, 0, &bf, ULW_ALPHA));
    pv::test::PumpUntilIdle();
    return pop;
  };
  HWND plain = show();
  EXPECT_EQ(pv::test::PresentedAlpha(plain, 15, 5), -1);
  EXPECT_EQ(pv::test::PresentedShape(plain, 25, 5), 0);
  DestroyWindow(plain);
  pv::test::SdlAssumeCompositor(true);
  HWND argb = show();
  pv::test::SdlAssumeCompositor(false);
  EXPECT_EQ(pv::test::PresentedAlpha(argb, 5, 5), 255);
  EXPECT_EQ(pv::test::PresentedAlpha(argb, 15, 5), 0x80);
  EXPECT_EQ(pv::test::PresentedPixel(argb, 15, 5), RGB(0x40, 0, 0));
  EXPECT_EQ(pv::test::PresentedAlpha(argb, 25, 5), 0);
  EXPECT_EQ(pv::test::PresentedShape(argb, 15, 5), 1);  // still shaped: clear pixels let clicks through
  EXPECT_EQ(pv::test::PresentedShape(argb, 25, 5), 0);
  DestroyWindow(argb);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bmp);
  pv::test::UseHeadlessBackend();
}

}  // namespace

namespace {
HWND SmokeWindow(DWORD style, DWORD ex, int x, int y, int cx, int cy) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = u"PvSmokePlain";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
    RegisterClass(&wc);
    registered = true;
  }
  return CreateWindowEx(ex, u"PvSmokePlain", u"Plain", style, x, y, cx, cy, nullptr, nullptr, nullptr, nullptr);
}
}  // namespace

// Without a window manager nothing gives our window the keyboard: the
// active window takes it, and keeps it while tool tips and menus (windows
// that are not activated) come and go.
TEST(SdlSmoke, TheActiveWindowHasTheKeyboardFocusOnABareDisplay) {
  REQUIRE_DISPLAY();
  HWND frame = SmokeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 40, 40, 320, 240);
  pv::test::PumpUntilIdle();
  ASSERT_EQ(GetActiveWindow(), frame);
  EXPECT_EQ(pv::test::SdlKeyboardFocus(), frame);
  HWND tip = SmokeWindow(WS_POPUP | WS_BORDER, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, 60, 60, 100, 20);
  ShowWindow(tip, SW_SHOWNA);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(GetActiveWindow(), frame);
  EXPECT_EQ(pv::test::SdlKeyboardFocus(), frame);
  ShowWindow(tip, SW_HIDE);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(pv::test::SdlKeyboardFocus(), frame);
  DestroyWindow(tip);
  DestroyWindow(frame);
  pv::test::UseHeadlessBackend();
}

// A bare display does not iconify windows: a minimised window stays on the
// screen as its caption along the bottom, and its restore button works.
TEST(SdlSmoke, OnABareDisplayMinimisedWindowsStayAsCaptions) {
  REQUIRE_DISPLAY();
  HWND frame = SmokeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 40, 40, 320, 240);
  pv::test::PumpUntilIdle();
  EXPECT_NE(GetSystemMetrics(SM_ARRANGE), ARW_HIDE);
  ShowWindow(frame, SW_MINIMIZE);
  pv::test::PumpUntilIdle();
  ASSERT_TRUE(IsIconic(frame));
  RECT r, work;
  GetWindowRect(frame, &r);
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(r.bottom, work.bottom);
  EXPECT_EQ(r.left, work.left);
  int f = GetSystemMetrics(SM_CXFRAME);
  COLORREF cap = pv::test::PresentedPixel(frame, f + 1, f + 4);
  EXPECT_TRUE(cap == GetSysColor(COLOR_INACTIVECAPTION) || cap == GetSysColor(COLOR_ACTIVECAPTION)) << std::hex << cap;
  // The restore button: the third from the right.
  int bw = GetSystemMetrics(SM_CXSIZE);
  int x = (r.right - r.left) - f - 2 - bw / 2 - (bw + 2) - bw;
  ASSERT_TRUE(pv::test::SdlClick(frame, x, f + GetSystemMetrics(SM_CYCAPTION) / 2));
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(IsIconic(frame));
  GetWindowRect(frame, &r);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.top, 40);
  DestroyWindow(frame);
  pv::test::UseHeadlessBackend();
}

// A window that lays itself out by its size: a green bar along the right
// edge of its client area, wherever WM_SIZE last put that edge; a shaped one
// also cuts its corners to its new size (as the main frame does).
int g_barRight = 0;
int g_sizes = 0;
bool g_shapedLayout = false;
LRESULT LayoutProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_SIZE: {
      ++g_sizes;
      g_barRight = LOWORD(l);
      RECT r;
      GetWindowRect(h, &r);
      if (g_shapedLayout)
        SetWindowRgn(h, CreateRoundRectRgn(0, 0, r.right - r.left + 1, r.bottom - r.top + 1, 12, 12), TRUE);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT rc;
      GetClientRect(h, &rc);
      FillRect(dc, &rc, reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1)));
      RECT bar{g_barRight - 12, 0, g_barRight, rc.bottom};
      HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
      FillRect(dc, &bar, green);
      DeleteObject(green);
      EndPaint(h, &ps);
      return 0;
    }
  }
  return DefWindowProc(h, m, w, l);
}

// A resize the desktop makes (the window manager's, a tool's) reaches the
// window: it takes the new size, hears WM_SIZE, and the display shows its
// new layout across the whole new size, for a plain and a shaped window.
TEST(SdlSmoke, AResizeByTheDesktopReachesTheWindow) {
  REQUIRE_DISPLAY();
  WNDCLASSW wc{};
  wc.lpfnWndProc = LayoutProc;
  wc.lpszClassName = u"PvSmokeLayout";
  RegisterClass(&wc);
  for (bool shaped : {false, true}) {
    SCOPED_TRACE(shaped ? "shaped" : "plain");
    g_shapedLayout = shaped;
    HWND frame = CreateWindowEx(0, u"PvSmokeLayout", u"Layout", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 320, 240,
                                nullptr, nullptr, nullptr, nullptr);
    pv::test::PumpUntilIdle();
    // A window manager may resize it (its size is not pinned for it); a
    // window without a sizing border keeps its size.
    EXPECT_TRUE(pv::test::DisplayLetsResize(frame));
    HWND fixed = CreateWindowEx(0, u"PvSmokeLayout", u"Fixed", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 400, 40,
                                200, 100, nullptr, nullptr, nullptr, nullptr);
    pv::test::PumpUntilIdle();
    EXPECT_FALSE(pv::test::DisplayLetsResize(fixed));
    DestroyWindow(fixed);
    SetActiveWindow(frame);
    pv::test::PumpUntilIdle();
    g_sizes = 0;
    ASSERT_TRUE(pv::test::SdlResizedByDesktop(frame, 520, 300));
    pv::test::PumpUntilIdle();
    RECT r, client;
    GetWindowRect(frame, &r);
    EXPECT_EQ(r.right - r.left, 520);
    EXPECT_EQ(r.bottom - r.top, 300);
    EXPECT_EQ(r.left, 40);
    EXPECT_GE(g_sizes, 1);
    GetClientRect(frame, &client);
    EXPECT_EQ(g_barRight, client.right);
    // The bar, where the new right edge of the client area is on the display.
    POINT c{client.right - 6, client.bottom / 2};
    ClientToScreen(frame, &c);
    EXPECT_EQ(pv::test::PresentedPixel(frame, c.x - r.left, c.y - r.top), RGB(0, 160, 0));
    // Where the bar was before: the window's own background now.
    POINT old{320 - 2 * GetSystemMetrics(SM_CXFRAME) - 6, client.bottom / 2};
    ClientToScreen(frame, &old);
    EXPECT_EQ(pv::test::PresentedPixel(frame, old.x - r.left, old.y - r.top), GetSysColor(COLOR_WINDOW));
    if (shaped) {
      // The shape is the new size's: shown out to the new corner, cut there.
      EXPECT_EQ(pv::test::PresentedShape(frame, 510, 290), 1);
      EXPECT_EQ(pv::test::PresentedShape(frame, 519, 299), 0);
    }
    DestroyWindow(frame);
    pv::test::PumpUntilIdle();
  }
  g_shapedLayout = false;
  pv::test::UseHeadlessBackend();
}

// What a window manager announces on the root window, played from a
// connection of its own: that it runs and, with a panel, that the desktop
// has a task bar (a dock window among its clients). Taken away at the end.
class AnnouncedDesktop {
 public:
  explicit AnnouncedDesktop(bool panel) : dpy_(XOpenDisplay(nullptr)) {
    if (!dpy_) return;
    ::Window root = DefaultRootWindow(dpy_);
    check_ = XCreateSimpleWindow(dpy_, root, 0, 0, 1, 1, 0, 0, 0);
    dock_ = XCreateSimpleWindow(dpy_, root, 0, 0, 10, 10, 0, 0, 0);
    Atom typeDock = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(dpy_, dock_, XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&typeDock), 1);
    XChangeProperty(dpy_, root, XInternAtom(dpy_, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&check_), 1);
    ::Window clients[2] = {check_, dock_};
    XChangeProperty(dpy_, root, XInternAtom(dpy_, "_NET_CLIENT_LIST", False), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(clients), panel ? 2 : 1);
    XSync(dpy_, False);
  }
  ~AnnouncedDesktop() {
    if (!dpy_) return;
    ::Window root = DefaultRootWindow(dpy_);
    XDeleteProperty(dpy_, root, XInternAtom(dpy_, "_NET_SUPPORTING_WM_CHECK", False));
    XDeleteProperty(dpy_, root, XInternAtom(dpy_, "_NET_CLIENT_LIST", False));
    XDestroyWindow(dpy_, check_);
    XDestroyWindow(dpy_, dock_);
    XCloseDisplay(dpy_);
  }
  bool ok() const { return dpy_ != nullptr; }

 private:
  Display* dpy_;
  ::Window check_ = 0, dock_ = 0;
};

// A window manager with a task bar iconifies minimised windows (the task
// bar brings them back); one without a task bar would hide them with no way
// back, so there they stay on the screen as captions, as on a bare display.
TEST(SdlSmoke, MinimisedWindowsAreIconifiedOnlyWhereATaskBarCanBringThemBack) {
  if (!std::getenv("PRAVENOR_SDL_SMOKE"))
    GTEST_SKIP() << "needs a virtual display (the platform_window_sdl_smoke test runs it under xvfb-run)";
  struct Case {
    const char* what;
    bool panel;
  };
  for (const Case& c : {Case{"with a task bar", true}, Case{"without a task bar", false}}) {
    SCOPED_TRACE(c.what);
    AnnouncedDesktop desktop(c.panel);
    ASSERT_TRUE(desktop.ok());
    ASSERT_TRUE(pv::test::UseDesktopBackend());
    HWND frame = SmokeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 40, 40, 320, 240);
    pv::test::PumpUntilIdle();
    ShowWindow(frame, SW_MINIMIZE);
    pv::test::PumpUntilIdle();
    ASSERT_TRUE(IsIconic(frame));
    EXPECT_EQ(GetSystemMetrics(SM_ARRANGE) == ARW_HIDE, c.panel);
    RECT r, work;
    GetWindowRect(frame, &r);
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    if (c.panel) {
      EXPECT_LT(r.left, -10000);  // out of sight: the task bar shows it
    } else {
      EXPECT_EQ(r.bottom, work.bottom);
      EXPECT_EQ(r.left, work.left);
      // On the display: its caption, which a click brings back.
      int f = GetSystemMetrics(SM_CXFRAME);
      COLORREF cap = pv::test::PresentedPixel(frame, f + 1, f + 4);
      EXPECT_TRUE(cap == GetSysColor(COLOR_INACTIVECAPTION) || cap == GetSysColor(COLOR_ACTIVECAPTION))
          << std::hex << cap;
      ASSERT_TRUE(pv::test::SdlClick(frame, f + 40, f + GetSystemMetrics(SM_CYCAPTION) / 2));
      pv::test::PumpUntilIdle();
      EXPECT_FALSE(IsIconic(frame));
      GetWindowRect(frame, &r);
      EXPECT_EQ(r.left, 40);
      EXPECT_EQ(r.right - r.left, 320);
    }
    DestroyWindow(frame);
    pv::test::UseHeadlessBackend();
  }
}

// The input method's events from SDL: the composition reaches the focus
// window as WM_IME_COMPOSITION, the committed text as WM_CHAR.
std::vector<UINT> g_ime;
std::u16string g_typed;
LRESULT ImeProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_IME_STARTCOMPOSITION || m == WM_IME_COMPOSITION || m == WM_IME_ENDCOMPOSITION) g_ime.push_back(m);
  if (m == WM_CHAR) g_typed += static_cast<char16_t>(w);
  return DefWindowProc(h, m, w, l);
}

TEST(SdlSmoke, TheInputMethodsCompositionAndTextReachTheFocusWindow) {
  REQUIRE_DISPLAY();
  WNDCLASSW wc{};
  wc.lpfnWndProc = ImeProc;
  wc.lpszClassName = u"PvSmokeIme";
  RegisterClass(&wc);
  HWND w = CreateWindowEx(0, u"PvSmokeIme", u"Ime", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 320, 240, nullptr,
                          nullptr, nullptr, nullptr);
  pv::test::PumpUntilIdle();
  ASSERT_EQ(GetFocus(), w);
  ASSERT_TRUE(pv::test::SdlTextEditing("zhong", 5));
  ASSERT_TRUE(pv::test::SdlTextInput("\xE4\xB8\xAD"));  // U+4E2D
  pv::test::PumpUntilIdle();
  std::vector<UINT> want = {WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION};
  EXPECT_EQ(g_ime, want);
  EXPECT_EQ(g_typed, u"\u4e2d");
  DestroyWindow(w);
  pv::test::UseHeadlessBackend();
}

// On a real display the screen's DC reads what our windows show there: the
// one on top where two overlap, each where it alone is.
namespace {
// A window class that paints itself in one colour.
void RegisterSolidClass(const char16_t* name, COLORREF colour) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = name;
  wc.hbrBackground = CreateSolidBrush(colour);
  RegisterClass(&wc);
}
}  // namespace

TEST(SdlSmoke, TheScreenDcReadsWhatTheWindowsShow) {
  REQUIRE_DISPLAY();
  RegisterSolidClass(u"PvSmokeRed", RGB(200, 0, 0));
  RegisterSolidClass(u"PvSmokeBlue", RGB(0, 0, 200));
  HWND below = CreateWindowEx(0, u"PvSmokeRed", u"", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr,
                              nullptr, nullptr);
  HWND above = CreateWindowEx(WS_EX_TOPMOST, u"PvSmokeBlue", u"", WS_POPUP | WS_VISIBLE, 200, 150, 200, 150, nullptr,
                              nullptr, nullptr, nullptr);
  pv::test::PumpUntilIdle();
  ASSERT_EQ(pv::test::PresentedPixel(below, 20, 20), RGB(200, 0, 0));
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetPixel(screen, 120, 120), RGB(200, 0, 0));
  EXPECT_EQ(GetPixel(screen, 250, 200), RGB(0, 0, 200));
  EXPECT_EQ(GetPixel(screen, 350, 280), RGB(0, 0, 200));
  ReleaseDC(nullptr, screen);
  DestroyWindow(above);
  DestroyWindow(below);
  pv::test::UseHeadlessBackend();
}

// A window the frame owns (a floating tool bar) stays above the frame when
// a click raises the frame.
TEST(SdlSmoke, OwnedWindowsStayAboveTheirRaisedOwner) {
  REQUIRE_DISPLAY();
  RegisterSolidClass(u"PvSmokeOwner", RGB(200, 0, 0));
  RegisterSolidClass(u"PvSmokeOwned", RGB(0, 0, 200));
  HWND owner = CreateWindowEx(0, u"PvSmokeOwner", u"Owner", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
  HWND owned = CreateWindowEx(0, u"PvSmokeOwned", u"Owned", WS_POPUP | WS_VISIBLE, 150, 150, 80, 40, owner, nullptr,
                              nullptr, nullptr);
  pv::test::PumpUntilIdle();
  ASSERT_TRUE(pv::test::SdlClick(owner, 250, 150));
  pv::test::PumpUntilIdle();
  EXPECT_EQ(GetActiveWindow(), owner);
  const std::vector<HWND> stacking = pv::test::DisplayStacking();
  const auto at = [&](HWND h) { return std::find(stacking.begin(), stacking.end(), h) - stacking.begin(); };
  ASSERT_LT(at(owner), static_cast<long>(stacking.size()));
  ASSERT_LT(at(owned), static_cast<long>(stacking.size()));
  EXPECT_GT(at(owned), at(owner)) << "the display shows the owned window above its owner";
  DestroyWindow(owned);
  DestroyWindow(owner);
  pv::test::UseHeadlessBackend();
}

// The window manager learns whose an owned window is whichever of the two
// reaches the display first: a bar floated while its frame is still hidden
// is told its owner once the frame shows, and shows above it.
TEST(SdlSmoke, TheDisplayKnowsTheOwnerOfAWindowShownBeforeItsOwner) {
  REQUIRE_DISPLAY();
  RegisterSolidClass(u"PvSmokeOwner", RGB(200, 0, 0));
  RegisterSolidClass(u"PvSmokeOwned", RGB(0, 0, 200));
  for (const bool ownerFirst : {true, false}) {
    HWND owner =
        CreateWindowEx(0, u"PvSmokeOwner", u"Owner", WS_POPUP, 100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
    if (ownerFirst) ShowWindow(owner, SW_SHOWNA);
    HWND owned = CreateWindowEx(0, u"PvSmokeOwned", u"Owned", WS_POPUP | WS_VISIBLE, 150, 150, 80, 40, owner, nullptr,
                                nullptr, nullptr);
    pv::test::PumpUntilIdle();
    if (!ownerFirst) ShowWindow(owner, SW_SHOWNA);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(pv::test::DisplayOwner(owned), owner) << (ownerFirst ? "owner shown first" : "owned shown first");
    // And it starts above its owner (a pane restored floating while the
    // program's frame was still hidden must not open behind the frame).
    const std::vector<HWND> stacking = pv::test::DisplayStacking();
    const auto at = [&](HWND h) { return std::find(stacking.begin(), stacking.end(), h) - stacking.begin(); };
    ASSERT_LT(at(owned), static_cast<long>(stacking.size()));
    EXPECT_GT(at(owned), at(owner)) << (ownerFirst ? "owner shown first" : "owned shown first");
    DestroyWindow(owned);
    DestroyWindow(owner);
  }
  pv::test::UseHeadlessBackend();
}

// A window manager drops a window's states when the window is withdrawn, as
// every hide withdraws it; shown again, the window names them again before
// it is mapped: a tool window (a floating frame) stays off the task bar and
// the pager, a topmost window above the others.
TEST(SdlSmoke, AWindowShownAgainNamesItsStatesAgain) {
  REQUIRE_DISPLAY();
  struct Case {
    const char* what;
    DWORD style, ex;
    std::vector<std::string> states;
  } cases[] = {
      {"a tool window", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW,
       {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}},
      {"a topmost window", WS_OVERLAPPEDWINDOW, WS_EX_TOPMOST, {"_NET_WM_STATE_ABOVE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND w = SmokeWindow(c.style | WS_VISIBLE, c.ex, 60, 60, 200, 120);
    pv::test::PumpUntilIdle();
    for (const char* when : {"first shown", "shown again"}) {
      const std::vector<std::string> held = pv::test::DisplayStates(w);
      for (const std::string& state : c.states)
        EXPECT_NE(std::find(held.begin(), held.end(), state), held.end()) << state << " missing when " << when;
      ShowWindow(w, SW_HIDE);
      pv::test::PumpUntilIdle();
      pv::test::DisplayDropsStates(w);
      ShowWindow(w, SW_SHOWNA);
      pv::test::PumpUntilIdle();
    }
    DestroyWindow(w);
  }
  pv::test::UseHeadlessBackend();
}

// A box up over its window (a captioned window shown while the window that
// owns it is disabled for it, as the message box and a modal dialog are)
// is a dialog modal for that window to the window manager, which then gives
// the box the focus when the window is clicked or activated; an owned
// window of an enabled window (a floating frame) is neither.
TEST(SdlSmoke, ABoxUpOverItsDisabledWindowIsAModalDialogToTheWindowManager) {
  REQUIRE_DISPLAY();
  for (const bool ownerDisabled : {true, false}) {
    SCOPED_TRACE(ownerDisabled ? "its owner disabled" : "its owner enabled");
    HWND owner = SmokeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 60, 60, 400, 300);
    pv::test::PumpUntilIdle();
    if (ownerDisabled) EnableWindow(owner, FALSE);
    HWND box = CreateWindowEx(WS_EX_DLGMODALFRAME, u"PvSmokePlain", u"Box", WS_POPUP | WS_CAPTION | WS_SYSMENU, 120,
                              120, 200, 100, owner, nullptr, nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    ShowWindow(box, SW_SHOW);
    pv::test::PumpUntilIdle();
    const std::vector<std::string> states = pv::test::DisplayStates(box);
    const std::vector<std::string> types = pv::test::DisplayWindowTypes(box);
    const bool modal = std::find(states.begin(), states.end(), "_NET_WM_STATE_MODAL") != states.end();
    const bool dialog = std::find(types.begin(), types.end(), "_NET_WM_WINDOW_TYPE_DIALOG") != types.end();
    EXPECT_EQ(modal, ownerDisabled);
    EXPECT_EQ(dialog, ownerDisabled);
    EXPECT_EQ(pv::test::DisplayOwner(box), owner);
    DestroyWindow(box);
    EnableWindow(owner, TRUE);
    DestroyWindow(owner);
  }
  pv::test::UseHeadlessBackend();
}

// A drag outline shows on the display as a frame above the windows, with a
// hole the pointer and the pixels below show through.
TEST(SdlSmoke, TheScreenOutlineIsAFrameAboveTheWindows) {
  REQUIRE_DISPLAY();
  RegisterSolidClass(u"PvSmokeUnderOutline", RGB(0, 120, 0));
  HWND below = CreateWindowEx(0, u"PvSmokeUnderOutline", u"", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
  pv::ShowScreenOutline(RECT{150, 130, 300, 230}, SIZE{4, 4});
  pv::test::PumpUntilIdle();
  const HWND outline = pv::ScreenOutlineWindow();
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(pv::test::PresentedShape(outline, 1, 1), 1);
  EXPECT_EQ(pv::test::PresentedShape(outline, 75, 50), 0);
  const COLORREF ink = pv::test::PresentedPixel(outline, 1, 1);
  EXPECT_TRUE(ink == RGB(0, 0, 0) || ink == RGB(255, 255, 255));
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetPixel(screen, 225, 180), RGB(0, 120, 0)) << "the hole shows the window below";
  ReleaseDC(nullptr, screen);
  pv::HideScreenOutline();
  DestroyWindow(below);
  pv::test::UseHeadlessBackend();
}

namespace {
// A visible top-level window of its own class, for the desktop tests that
// only watch what reaches one window.
HWND SmokeTopLevel(const char16_t* className, WNDPROC proc) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  RegisterClass(&wc);
  return CreateWindowEx(0, className, u"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 200, 150, nullptr, nullptr,
                        nullptr, nullptr);
}

int g_closeRequests = 0;
LRESULT KeepOpenProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_CLOSE) {
    ++g_closeRequests;
    return 0;  // stays open, so the test can count and clean up
  }
  return DefWindowProc(h, m, w, l);
}
}  // namespace

// A termination, interruption or hang-up signal ends the session: the shown
// top-level windows are asked to close, and a quit follows for the loops.
TEST(SdlSmoke, ATerminationSignalAsksTheTopLevelWindowsToClose) {
  REQUIRE_DISPLAY();
  HWND frame = SmokeTopLevel(u"PvSmokeKeepOpen", KeepOpenProc);
  // An owned window goes with its owner; it is not asked on its own.
  HWND owned = CreateWindowEx(0, u"PvSmokeKeepOpen", u"Owned", WS_POPUP | WS_VISIBLE, 60, 60, 80, 40, frame, nullptr,
                              nullptr, nullptr);
  ASSERT_TRUE(IsWindow(owned));
  pv::test::PumpUntilIdle();
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    // A run that ignores hang-ups (nohup) keeps ignoring them.
    struct sigaction now {};
    if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
    g_closeRequests = 0;
    pv::test::TakeQuit();
    std::raise(sig);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(g_closeRequests, 1);
    EXPECT_TRUE(pv::SessionEnding());
    EXPECT_TRUE(pv::test::TakeQuit()) << "no quit for the loops";
    EXPECT_TRUE(IsWindow(frame));
    pv::test::ForgetSessionEnd();
  }
  DestroyWindow(frame);
  pv::test::UseHeadlessBackend();
}

namespace {
int g_keyMenuRequests = 0;
LRESULT KeyMenuProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_SYSCOMMAND && (w & 0xFFF0) == SC_KEYMENU && l == 0) ++g_keyMenuRequests;
  return DefWindowProc(h, m, w, l);
}
}  // namespace

TEST(SdlSmoke, AltPressedAloneOnTheDesktopEntersTheMenuBar) {
  REQUIRE_DISPLAY();
  HWND frame = SmokeTopLevel(u"PvSmokeKeyMenu", KeyMenuProc);
  SetFocus(frame);
  pv::test::PumpUntilIdle();
  g_keyMenuRequests = 0;
  ASSERT_TRUE(pv::test::SdlAltPress(frame));
  pv::test::PumpUntilIdle();
  EXPECT_EQ(g_keyMenuRequests, 1);
  DestroyWindow(frame);
  pv::test::UseHeadlessBackend();
}

namespace {
int g_escapeDowns = 0, g_escapeUps = 0;
LRESULT KeysAtFocusProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_KEYDOWN && w == VK_ESCAPE) ++g_escapeDowns;
  if (m == WM_KEYUP && w == VK_ESCAPE) ++g_escapeUps;
  return KeyMenuProc(h, m, w, l);
}
}  // namespace

// The keys SDL reports as the keyboard focus arrives, read together with
// it: those typed ahead reach the window whole (SDL stamps each event as it
// reads it, so they seem to come at the focus's very moment), while a key
// SDL finds held as the focus comes was pressed for another window (Alt
// held through a box the window manager closed at Alt+F4) and its release
// starts nothing.
TEST(SdlSmoke, KeysTypedAheadOfTheFocusReachTheWindowAndKeysHeldThroughItDoNot) {
  REQUIRE_DISPLAY();
  using Report = pv::test::SdlKeyReport;
  const int esc = SDL_SCANCODE_ESCAPE, alt = SDL_SCANCODE_LALT;
  struct Case {
    const char* what;
    std::vector<Report> keys;
    int escapes;   // Escape's presses and releases the window gets
    int keyMenus;  // Alt alone entering the menu bar
  };
  const Case cases[] = {
      {"Escape typed ahead", {{esc, true, true}, {esc, false, true}}, 1, 0},
      {"Alt typed ahead, already down when SDL looked",
       {{alt, true, false}, {alt, true, true, true}, {alt, false, true}},
       0,
       1},
      {"Alt typed ahead, let go before SDL looked", {{alt, true, true}, {alt, false, true}}, 0, 1},
      {"Alt held through the focus's arrival", {{alt, true, false}, {alt, false, true}}, 0, 0},
  };
  HWND frame = SmokeTopLevel(u"PvSmokeKeysAtFocus", KeysAtFocusProc);
  SetFocus(frame);
  pv::test::PumpUntilIdle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_escapeDowns = g_escapeUps = g_keyMenuRequests = 0;
    ASSERT_TRUE(pv::test::SdlFocusArrives(frame, c.keys));
    pv::test::PumpUntilIdle();
    EXPECT_EQ(g_escapeDowns, c.escapes);
    EXPECT_EQ(g_escapeUps, c.escapes);
    EXPECT_EQ(g_keyMenuRequests, c.keyMenus);
    // Whatever the menu bar's entry left, ended.
    SendMessage(frame, WM_CANCELMODE, 0, 0);
    pv::test::PumpUntilIdle();
  }
  DestroyWindow(frame);
  pv::test::UseHeadlessBackend();
}

namespace {
std::u16string g_typedBeforeFocusLeaves;
LRESULT TypedProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_CHAR) g_typedBeforeFocusLeaves += static_cast<char16_t>(w);
  return KeyMenuProc(h, m, w, l);
}
}  // namespace

// The focus leaving for another program, read together with keys typed
// before it (a program behind): the keys reach the window, then it is
// deactivated.
TEST(SdlSmoke, KeysTypedBeforeTheFocusLeavesReachTheWindow) {
  REQUIRE_DISPLAY();
  using Report = pv::test::SdlKeyReport;
  const int a = SDL_SCANCODE_A, b = SDL_SCANCODE_B;
  struct Case {
    const char* what;
    std::vector<Report> keys;
    std::vector<int> letGo;
    std::u16string typed;
    int keyMenus;
  };
  const Case cases[] = {
      {"letters typed ahead", {{a, true, true}, {a, false, true}, {b, true, true}, {b, false, true}}, {}, u"ab", 0},
      {"a letter typed ahead", {{a, true, true}, {a, false, true}}, {}, u"a", 0},
  };
  HWND frame = SmokeTopLevel(u"PvSmokeKeysAsFocusLeaves", TypedProc);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetActiveWindow(frame);
    SetFocus(frame);
    pv::test::PumpUntilIdle();
    ASSERT_EQ(GetFocus(), frame);
    g_typedBeforeFocusLeaves.clear();
    g_keyMenuRequests = 0;
    ASSERT_TRUE(pv::test::SdlFocusLeaves(frame, c.keys, c.letGo));
    pv::test::PumpUntilIdle();
    EXPECT_EQ(g_typedBeforeFocusLeaves, c.typed);
    EXPECT_EQ(g_keyMenuRequests, c.keyMenus);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    SendMessage(frame, WM_CANCELMODE, 0, 0);
    pv::test::PumpUntilIdle();
  }
  DestroyWindow(frame);
  pv::test::UseHeadlessBackend();
}

namespace {
// A window painting a square of its own colour over its class background
// (a tip's letter, a menu's items); its child paints another.
constexpr COLORREF kShownBackground = RGB(0, 90, 200);
constexpr COLORREF kShownSquare = RGB(220, 140, 0);
constexpr COLORREF kShownChild = RGB(0, 170, 60);
LRESULT SquareProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT square{10, 10, 40, 40};
    HBRUSH b = CreateSolidBrush(kShownSquare);
    FillRect(dc, &square, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

// The colour the X server shows at a root point, read through a connection
// of the test's own, as another program (a screenshot) reads it.
COLORREF ScreenPixelOf(Display* dpy, int x, int y) {
  XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return CLR_INVALID;
  // Xlib's own accessors (Xutil.h's names clash with the window layer's).
  const unsigned long p = image->f.get_pixel(image, 0, 0);
  image->f.destroy_image(image);
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}
}  // namespace

// A window shows its painted self from the moment it is on the screen: its
// background, its own painting and its children's are there as soon as
// ShowWindow returns, before the program gets round to its paint messages
// (a busy program would otherwise show a black square meanwhile).
TEST(SdlSmoke, AShownWindowIsPaintedBeforeItsPaintMessagesAreHandled) {
  REQUIRE_DISPLAY();
  Display* reader = XOpenDisplay(nullptr);
  ASSERT_NE(reader, nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = SquareProc;
  wc.lpszClassName = u"PvSmokeShownSquare";
  wc.hbrBackground = CreateSolidBrush(kShownBackground);
  RegisterClass(&wc);
  RegisterSolidClass(u"PvSmokeShownChild", kShownChild);
  struct Shown {
    const char* what;
    DWORD style;
    int showCommand;
  } const cases[] = {
      {"a pop-up shown without activation (a tip, a menu)", WS_POPUP, SW_SHOWNA},
      {"an activated pop-up", WS_POPUP, SW_SHOW},
      {"a framed window", WS_POPUP | WS_CAPTION | WS_SYSMENU, SW_SHOWNORMAL},
  };
  for (const Shown& c : cases) {
    SCOPED_TRACE(c.what);
    HWND w = CreateWindowEx(WS_EX_TOPMOST, u"PvSmokeShownSquare", u"Shown", c.style, 300, 200, 160, 120, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    CreateWindowEx(0, u"PvSmokeShownChild", u"", WS_CHILD | WS_VISIBLE, 60, 60, 40, 30, w, nullptr, nullptr, nullptr);
    pv::test::PumpUntilIdle();
    ShowWindow(w, c.showCommand);  // nothing pumped: what the display shows now is the first frame
    POINT square{25, 25}, child{80, 75}, background{130, 40};
    for (POINT* p : {&square, &child, &background}) ClientToScreen(w, p);
    XSync(reader, False);
    EXPECT_EQ(ScreenPixelOf(reader, square.x, square.y), kShownSquare) << "the window's own painting";
    EXPECT_EQ(ScreenPixelOf(reader, child.x, child.y), kShownChild) << "its child's background";
    EXPECT_EQ(ScreenPixelOf(reader, background.x, background.y), kShownBackground) << "its class background";
    DestroyWindow(w);
    pv::test::PumpUntilIdle();
  }
  XCloseDisplay(reader);
  pv::test::UseHeadlessBackend();
}

namespace {
// Our top-level window on the display, found by its title among the
// root's children (no window manager runs here); 0 when none.
Window DisplayWindowTitled(Display* dpy, const char* title) {
  Window root = 0, parent = 0, found = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(dpy, children[i], &name) && name) {
      if (std::string(name) == title) found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}
}  // namespace

// A window moved while it lies on the root, then framed by a window manager
// (put in a frame window where it was) before the display's word of the
// move is read: the window stays where the display shows it. The word of
// the move, taken relative to the frame it now has, said twice as far.
TEST(SdlSmoke, AMoveReadAfterTheWindowManagerFramedTheWindowKeepsItsPlace) {
  REQUIRE_DISPLAY();
  HWND w = TrackedWindow();
  SetWindowText(w, u"Framed");
  pv::test::PumpUntilIdle();
  Display* manager = XOpenDisplay(nullptr);
  ASSERT_NE(manager, nullptr);
  const Window client = DisplayWindowTitled(manager, "Framed");
  ASSERT_NE(client, 0u) << "the window is not on the display";

  // Moved by the program; nothing read from the display yet.
  SetWindowPos(w, nullptr, 400, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The window manager's frame around it, where it is.
  const Window frame = XCreateSimpleWindow(manager, DefaultRootWindow(manager), 400, 200, 200, 120, 0, 0, 0);
  XMapWindow(manager, frame);
  XReparentWindow(manager, client, frame, 0, 0);
  XSync(manager, False);
  // From now on the frame's manager hears the window's requests (a framed
  // window asks to be moved; it is not moved inside its frame).
  XSelectInput(manager, frame, SubstructureRedirectMask);
  XSync(manager, False);

  pv::test::PumpUntilIdle();
  int x = 0, y = 0;
  Window child = 0;
  ASSERT_TRUE(XTranslateCoordinates(manager, client, DefaultRootWindow(manager), 0, 0, &x, &y, &child));
  EXPECT_EQ(x, 400);
  EXPECT_EQ(y, 200);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 400);
  EXPECT_EQ(r.top, 200);
  EXPECT_EQ(r.right - r.left, 200);

  DestroyWindow(w);
  pv::test::PumpUntilIdle();
  XDestroyWindow(manager, frame);
  XCloseDisplay(manager);
  pv::test::UseHeadlessBackend();
}
