/*
 * Keeps one topmost pop-up per thread whose window region is cut to a frame, so what lies inside
 * the frame is no part of the window. The first show creates the window, later ones move and
 * reshape it, and hiding destroys it. The thread's state holds the rectangle and thickness last
 * shown, which lets a repeated show return early and the queries answer.
 */
#include "platform/window/screenoutline.h"

#include "platform/gdi/wingdi.h"
#include "platform/window/winuser.h"

namespace pv {
namespace {

constexpr const char16_t* kOutlineClass = u"PvScreenOutline";

// Windows belong to the thread that makes them; so does the outline.
struct OutlineState {
  HWND hwnd = nullptr;
  RECT rc{};
  SIZE thickness{};
};
thread_local OutlineState t_outline;

LRESULT CALLBACK OutlineProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // Painting fills the whole client area, so erasing first would only flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      // The halftone of the inverted frames, in black and white so that it
      // shows over any colour.
      const COLORREF oldText = SetTextColor(hdc, RGB(0, 0, 0));
      const COLORREF oldBack = SetBkColor(hdc, RGB(255, 255, 255));
      FillRect(hdc, &rc, GdiGetHalftoneBrush());
      SetTextColor(hdc, oldText);
      SetBkColor(hdc, oldBack);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

bool RegisterOutlineClass() {
  WNDCLASSW wc{};
  // A second outline, or another thread's, finds the class registered already; that counts as
  // success.
  if (GetClassInfo(nullptr, kOutlineClass, &wc)) return true;
  wc.lpfnWndProc = OutlineProc;
  wc.lpszClassName = kOutlineClass;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  return RegisterClass(&wc) != 0;
}

// The frame's shape in window coordinates.
HRGN FrameShape(int cx, int cy, SIZE thickness) {
  HRGN outer = CreateRectRgn(0, 0, cx, cy);
  // A 100 by 50 frame of thickness 4 gets a hole from (4, 4) to (96, 46). At a height of 8 no
  // inside is left (8 < 8 fails) and the rectangle stays solid.
  if (2 * thickness.cx < cx && 2 * thickness.cy < cy) {
    HRGN inner = CreateRectRgn(thickness.cx, thickness.cy, cx - thickness.cx, cy - thickness.cy);
    CombineRgn(outer, outer, inner, RGN_DIFF);
    DeleteObject(inner);
  }
  return outer;
}

}  // namespace

void ShowScreenOutline(const RECT& rcScreen, SIZE thickness) {
  const int cx = rcScreen.right - rcScreen.left;
  const int cy = rcScreen.bottom - rcScreen.top;
  if (cx <= 0 || cy <= 0 || thickness.cx <= 0 || thickness.cy <= 0) {
    HideScreenOutline();
    return;
  }
  OutlineState& s = t_outline;
  // A handle whose window was destroyed elsewhere is dropped, so that a new window is made below.
  if (s.hwnd && !IsWindow(s.hwnd)) s.hwnd = nullptr;
  if (!s.hwnd) {
    if (!RegisterOutlineClass()) return;
    s.hwnd = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TRANSPARENT,
                            kOutlineClass, u"", WS_POPUP, rcScreen.left, rcScreen.top, cx, cy, nullptr, nullptr,
                            nullptr, nullptr);
    if (!s.hwnd) return;
    SetLayeredWindowAttributes(s.hwnd, 0, 255, LWA_ALPHA);
  } else if (EqualRect(&s.rc, &rcScreen) && s.thickness.cx == thickness.cx && s.thickness.cy == thickness.cy) {
    return;
  }
  s.rc = rcScreen;
  s.thickness = thickness;
  // The window owns the region once it is set, so it is not deleted here.
  SetWindowRgn(s.hwnd, FrameShape(cx, cy, thickness), FALSE);
  SetWindowPos(s.hwnd, HWND_TOPMOST, rcScreen.left, rcScreen.top, cx, cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(s.hwnd, nullptr, FALSE);
  // Paints now, without waiting for a loop to dispatch WM_PAINT.
  UpdateWindow(s.hwnd);
}

void HideScreenOutline() {
  OutlineState& s = t_outline;
  if (s.hwnd && IsWindow(s.hwnd)) DestroyWindow(s.hwnd);
  s = OutlineState{};
}

bool GetScreenOutline(RECT* rcScreen) {
  const HWND hwnd = ScreenOutlineWindow();
  if (!hwnd) return false;
  // Read after the call above, which clears the state of a dead window.
  if (rcScreen) *rcScreen = t_outline.rc;
  return true;
}

HWND ScreenOutlineWindow() {
  OutlineState& s = t_outline;
  if (s.hwnd && !IsWindow(s.hwnd)) s = OutlineState{};
  return s.hwnd;
}

}  // namespace pv
