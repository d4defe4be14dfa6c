// What the tests of frames with command bars share: the program's loop
// with its pre-translation, and a look at what the window manager painted.
#pragma once

#include "platform/framework/afxwnd.h"
#include "platform/window/test_input.h"

namespace cbtest {

// Pumps as the program's loop does, pre-translation included.
inline void PumpWithPreTranslation() {
  MSG peek{};
  for (int guard = 0; guard < 10000 && ::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE); ++guard) {
    MSG msg{};
    if (!::GetMessage(&msg, nullptr, 0, 0)) break;
    if (!CWnd::WalkPreTranslateTree(nullptr, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  }
}

// What the program's loop sees after a modal loop ended: the quits it
// finds (a loop that takes a quit must post it again) and the last one's code.
struct QuitsSeen {
  int nCount = 0;
  WPARAM nCode = 0;
};
// Runs the program's loop over what is queued, counting the quits it meets
// instead of stopping at them, then lets the window manager go idle.
inline QuitsSeen DrainCountingQuits() {
  QuitsSeen seen;
  MSG msg{};
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      ++seen.nCount;
      seen.nCode = msg.wParam;
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  pv::test::PumpUntilIdle();
  return seen;
}

// Whether any pixel of the rectangle (client coordinates) is dark, as
// caption and glyph ink are.
inline bool HasInk(HWND hwnd, const CRect& rc) {
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) {
      const COLORREF c = pv::test::WindowPixel(hwnd, x, y);
      if (GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100) return true;
    }
  return false;
}

}  // namespace cbtest
