// What the tests of combo boxes' drop-down lists share: a row of the list
// window as it was painted, where a user looks for the row's text and for
// the hot row's highlight.
#pragma once

#include "platform/base/geometry.h"
#include "platform/framework/afxwnd.h"
#include "platform/window/winctl.h"
#include "platform/window/winuser.h"
#include "tests/toolkit/commandbars/toolbar_support.h"

namespace cbtest {

struct PaintedListRow {
  HWND hwndList = nullptr;
  // Where the list window puts the row (client coordinates).
  CRect rc;

  int Area() const { return rc.Width() * rc.Height(); }
  // The row's pixels of the colour, as the list last painted them.
  int Pixels(COLORREF clr) const { return PixelsOfColour(CWnd::FromHandle(hwndList), rc, clr); }
};

// The row as the list window lays it out and paints it.
inline PaintedListRow ListRow(HWND hwndList, int nRow) {
  RECT rc{};
  ::SendMessage(hwndList, LB_GETITEMRECT, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&rc));
  return PaintedListRow{hwndList, CRect(rc)};
}

}  // namespace cbtest
