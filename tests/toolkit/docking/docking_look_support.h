// A frame with two docked panes drawn in one look: each pane's window is
// filled with its own colour, so that where the look ends and the pane
// begins can be read from the pixels. The colour manager's scheme is put
// back after each test.
#pragma once

#include <string>
#include <vector>

#include "tests/toolkit/docking/docking_test_support.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/docking/dockingpanepaintmanager.h"

namespace docktest {

constexpr COLORREF kWorkFill = RGB(250, 120, 120);
constexpr COLORREF kDateFill = RGB(120, 120, 250);

class LookTest : public DockingTest {
 protected:
  ~LookTest() override {
    GetColorManager()->SetCurrentTheme(TKColorScheme::Auto);
    pvtest::ResetColors();
  }

  // A child window of the frame filled with the colour.
  HWND MakeFilledChild(COLORREF fill) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &FilledProc;
    wc.lpszClassName = u"DockLookChild";
    ::RegisterClassW(&wc);
    HWND hWnd = ::CreateWindowExW(0, u"DockLookChild", u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hwndFrame, nullptr,
                                  nullptr, nullptr);
    ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, static_cast<LONG_PTR>(fill));
    return hWnd;
  }

  CTKDockingPane* MakePane(int nID, const char16_t* title, COLORREF fill, TKDockingDirection direction,
                           CTKDockingPaneBase* pNeighbour = nullptr) {
    CTKDockingPane* pPane = m_pManager->CreatePane(nID, CRect(0, 0, 220, 150), direction, pNeighbour);
    pPane->SetTitle(title);
    pPane->Attach(MakeFilledChild(fill));
    return pPane;
  }

  // 4000 at the left, 4004 below it: two captions and a bar between them.
  void StackTwoPanes(int nTheme) {
    m_pManager->SetTheme(TKDockingPaneThemeFromNumber(nTheme).value());
    CTKDockingPane* pWork = MakePane(4000, u"Work View", kWorkFill, TKDockingDirection::Left);
    MakePane(4004, u"Date View", kDateFill, TKDockingDirection::Bottom, pWork);
    RunLayout();
  }

  // 4000 and 4004 as two tabs of one container at the left.
  void TabTwoPanes(int nTheme) {
    m_pManager->SetTheme(TKDockingPaneThemeFromNumber(nTheme).value());
    CTKDockingPane* pWork = MakePane(4000, u"Work View", kWorkFill, TKDockingDirection::Left);
    CTKDockingPane* pDate = MakePane(4004, u"Date View", kDateFill, TKDockingDirection::Right, pWork);
    m_pManager->AttachPane(pDate, pWork);
    Layout()->RemoveEmptyNodes();
    m_pManager->ShowPane(pWork, FALSE);
    RunLayout();
  }

  HWND ContainerWindow(int nID) const {
    CTKDockingPaneTabbedContainer* pContainer = ContainerOf(nID);
    return pContainer ? pContainer->GetSafeHwnd() : nullptr;
  }
  static COLORREF Pixel(HWND hWnd, int x, int y) { return pv::test::WindowPixel(hWnd, x, y) & 0xFFFFFF; }
  static CRect Client(HWND hWnd) {
    CRect rc;
    ::GetClientRect(hWnd, &rc);
    return rc;
  }
  // The splitter bars of the frame, in creation order.
  std::vector<HWND> SplitterBars() const {
    std::vector<HWND> bars;
    for (HWND h = ::GetWindow(m_hwndFrame, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      WCHAR name[64] = {};
      ::GetClassNameW(h, name, 64);
      if (std::u16string(name) == CTKDockingPaneSplitterWnd::kWindowClass) bars.push_back(h);
    }
    return bars;
  }
  // The first row from the top of a container where its pane's window shows.
  static int FirstPaneRow(HWND hContainer, int x, COLORREF fill) {
    const CRect rc = Client(hContainer);
    for (int y = 0; y < rc.bottom; ++y)
      if (Pixel(hContainer, x, y) == fill) return y;
    return -1;
  }
  // The focus into the pane's window (or elsewhere) and the captions told.
  void FocusPane(int nID) {
    CTKDockingPane* pPane = m_pManager->FindPane(nID);
    ::SetFocus(pPane ? pPane->GetChild() : m_hwndFrame);
    m_pManager->SyncActiveCaptions();
    pv::test::PumpUntilIdle();
  }
  // What the window shows, as a PNG in $PRAVENOR_DOCK_SHOTS (when named).
  void Shot(const char* name) const {
    if (const char* folder = std::getenv("PRAVENOR_DOCK_SHOTS"))
      pv::test::SaveWindowPng(m_hwndFrame, (std::string(folder) + "/" + name + ".png").c_str());
  }

 private:
  static LRESULT CALLBACK FilledProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC hDC = ::BeginPaint(hWnd, &ps);
      RECT rc;
      ::GetClientRect(hWnd, &rc);
      HBRUSH hBrush = ::CreateSolidBrush(static_cast<COLORREF>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA)));
      ::FillRect(hDC, &rc, hBrush);
      ::DeleteObject(hBrush);
      ::EndPaint(hWnd, &ps);
      return 0;
    }
    if (message == TK_WM_DOCKINGPANE_GETITEMCOLOR) return 0;
    return ::DefWindowProcW(hWnd, message, wParam, lParam);
  }
};

}  // namespace docktest
