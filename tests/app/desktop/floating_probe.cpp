// What the desktop test floats and clicks, on the desktop back end: a
// frame with a button, a floating tool bar (owned, shown without
// activation, answering MA_NOACTIVATE) and a floating pane (owned, with a
// caption of its own, shown without activation). It counts the clicks each
// got and how often the bar was activated, and writes them to the file
// named by its argument when its frame is closed.
#include <cstdio>

#include "platform/shell/platform_modules.h"
#include "platform/window/winuser.h"

namespace {

int g_buttonClicks = 0, g_barClicks = 0, g_paneClicks = 0, g_barActivations = 0;
constexpr UINT_PTR kShowFloatingTimer = 1;
HWND g_frame = nullptr, g_bar = nullptr, g_pane = nullptr;

void Fill(HWND hwnd, COLORREF colour) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rc, brush);
  DeleteObject(brush);
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_LBUTTONUP) ++g_buttonClicks;
  if (msg == WM_PAINT) {
    Fill(hwnd, RGB(40, 120, 200));
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK BarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE) ++g_barActivations;
      break;
    case WM_LBUTTONUP:
      ++g_barClicks;
      return 0;
    case WM_PAINT:
      Fill(hwnd, RGB(200, 160, 40));
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK PaneProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_LBUTTONUP) ++g_paneClicks;
  if (msg == WM_PAINT) {
    Fill(hwnd, RGB(60, 170, 90));
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      // Floated once the frame is up and active, as a bar torn off is.
      if (wp == kShowFloatingTimer) {
        KillTimer(hwnd, kShowFloatingTimer);
        ShowWindow(g_bar, SW_SHOWNA);
        ShowWindow(g_pane, SW_SHOWNA);
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void Register(const char16_t* name, WNDPROC proc) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  RegisterClassW(&wc);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  pv::RegisterPlatformModules();
  Register(u"ProbeFrame", FrameProc);
  Register(u"ProbeButton", ButtonProc);
  Register(u"ProbeBar", BarProc);
  Register(u"ProbePane", PaneProc);
  g_frame = CreateWindowExW(0, u"ProbeFrame", u"Probe Frame", WS_OVERLAPPEDWINDOW, 100, 100, 560, 400, nullptr,
                            nullptr, nullptr, nullptr);
  CreateWindowExW(0, u"ProbeButton", u"", WS_CHILD | WS_VISIBLE, 40, 60, 240, 120, g_frame, nullptr, nullptr, nullptr);
  // A floating bar: an owned pop-up, managed by the window manager as the
  // command bars' floating bars are.
  g_bar = CreateWindowExW(0, u"ProbeBar", u"Probe Bar", WS_POPUP | WS_BORDER, 720, 100, 240, 60, g_frame, nullptr,
                          nullptr, nullptr);
  g_pane = CreateWindowExW(WS_EX_TOOLWINDOW, u"ProbePane", u"Probe Pane",
                           WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, 720, 300, 320, 260, g_frame, nullptr,
                           nullptr, nullptr);
  if (!g_frame || !g_bar || !g_pane) return 3;
  ShowWindow(g_frame, SW_SHOW);
  UpdateWindow(g_frame);
  SetTimer(g_frame, kShowFloatingTimer, 700, nullptr);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  if (FILE* f = std::fopen(argv[1], "w")) {
    std::fprintf(f, "button=%d bar=%d pane=%d barActivations=%d\n", g_buttonClicks, g_barClicks, g_paneClicks,
                 g_barActivations);
    std::fclose(f);
  }
  return 0;
}
