// What the tests of tool bars and of their looks share: counting the pixels
// of a colour where a user would look at a bar.
#pragma once

#include "platform/base/geometry.h"
#include "platform/framework/afxwnd.h"
#include "platform/window/test_input.h"

namespace cbtest {

// The pixels of the colour inside a rectangle of the window's client area,
// as last painted.
inline int PixelsOfColour(const CWnd* pWnd, const CRect& rc, COLORREF clr) {
  int n = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) n += pv::test::WindowPixel(pWnd->GetSafeHwnd(), x, y) == clr;
  return n;
}

}  // namespace cbtest
