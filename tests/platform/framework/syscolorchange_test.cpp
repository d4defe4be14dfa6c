// A change of the system colours reaches the windows as on a desktop:
// every top-level window is told, and a top-level frame passes it on to
// each window inside it, once, however deep and through inner frames.
#include <map>

#include "fw_fixture.h"

namespace {

using SysColorChangeTest = fwtest::FrameworkTest;

std::map<HWND, int>& Told() {
  static std::map<HWND, int> told;
  return told;
}

LRESULT CountingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SYSCOLORCHANGE) ++Told()[h];
  return ::DefWindowProc(h, msg, wp, lp);
}

HWND MakeCounting(HWND parent, DWORD style) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = CountingProc;
  wc.lpszClassName = u"TestSysColorCounter";
  WNDCLASSW known{};
  if (!::GetClassInfo(nullptr, wc.lpszClassName, &known)) ::RegisterClass(&wc);
  return ::CreateWindowEx(0, wc.lpszClassName, u"", style, 0, 0, 50, 50, parent, nullptr, nullptr, nullptr);
}

TEST_F(SysColorChangeTest, TopLevelWindowsAreToldAndAFramePassesItOnToEachWindowInsideItOnce) {
  auto* frame = new CFrameWnd;  // deletes itself when destroyed
  ASSERT_TRUE(frame->Create(nullptr, u"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300)));
  const HWND child = MakeCounting(frame->m_hWnd, WS_CHILD | WS_VISIBLE);
  const HWND grandchild = MakeCounting(child, WS_CHILD | WS_VISIBLE);
  // A frame inside the frame (as an MDI child is) holding a window.
  auto* inner = new CFrameWnd;
  ASSERT_TRUE(inner->Create(nullptr, u"Inner", WS_CHILD | WS_VISIBLE, CRect(60, 60, 200, 200), frame));
  const HWND innerChild = MakeCounting(inner->m_hWnd, WS_CHILD | WS_VISIBLE);
  // A plain top-level window is told; it passes nothing on itself.
  const HWND top = MakeCounting(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  const HWND topChild = MakeCounting(top, WS_CHILD | WS_VISIBLE);
  ASSERT_TRUE(child && grandchild && innerChild && top && topChild);
  pv::test::PumpUntilIdle();
  Told().clear();

  const INT index = COLOR_BTNFACE;
  const COLORREF colour = RGB(12, 34, 56);
  ASSERT_TRUE(::SetSysColors(1, &index, &colour));
  pv::test::PumpUntilIdle();
  EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), colour);
  EXPECT_EQ(Told()[top], 1);
  EXPECT_EQ(Told()[topChild], 0);
  EXPECT_EQ(Told()[child], 1);
  EXPECT_EQ(Told()[grandchild], 1);
  EXPECT_EQ(Told()[innerChild], 1) << "reached once, not again through the inner frame";

  // A refused call tells nobody.
  Told().clear();
  EXPECT_FALSE(::SetSysColors(1, nullptr, &colour));
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Told()[top], 0);
  EXPECT_EQ(Told()[child], 0);

  GdiInstallSysColorScheme(nullptr);
  ::DestroyWindow(top);
  frame->DestroyWindow();
  pv::test::PumpUntilIdle();
}

}  // namespace
