// A small owner of a tab row for the tests: a window that lays the row out
// on every Reposition (measuring captions with the window's font, or with a
// length the test gives as the look's measurement through the item's data),
// paints items in their colours and the header buttons with their glyphs,
// and feeds mouse and key messages to the manager. It records what the
// manager tells its owner.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/framework/afxgdi.h"
#include "platform/window/test_input.h"
#include "platform/window/winuser.h"
#include "tests/support/fixture_reset.h"
#include "toolkit/tabmanager/tabmanager.h"

namespace tabtest {

constexpr COLORREF kBackground = RGB(255, 255, 255);
constexpr COLORREF kSelected = RGB(0, 0, 128);
constexpr COLORREF kButton = RGB(192, 192, 192);

// It is both the manager and the measurer, so it passes itself twice to RepositionTabControl.
// Input runs from WndProc into the manager's Perform methods, and the manager answers through the
// overrides below, which fill the counters and vectors that tests read.
class TabOwner : public CTKTabManager, public CTKTabItemMeasurer {
 public:
  struct Swap {
    int a;
    int b;
  };
  struct Move {
    CTKTabManagerItem* item;
    int from;
    int to;
  };

  // WndProc receives messages while CreateWindowExW is still running and m_hWnd is null, so the
  // WM_SIZE case skips the layout then. The explicit Reposition at the end does the first one,
  // after the metrics are set.
  explicit TabOwner(int cx = 400, int cy = 200) {
    Register();
    m_hWnd = ::CreateWindowExW(0, u"TKTabOwnerTest", u"", WS_POPUP | WS_VISIBLE, 100, 100, cx, cy, nullptr, nullptr,
                               nullptr, this);
    metrics.headerMargin = TKTabMargin{2, 2, 2, 0};
    metrics.nHeaderHeight = 20;
    Reposition();
  }
  ~TabOwner() override {
    // DestroyWindow sends WM_NCDESTROY before it returns, and WndProc then clears m_hWnd on this
    // object, so the window has to go while the object is still whole.
    if (m_hWnd) ::DestroyWindow(m_hWnd);
  }

  HWND hwnd() const { return m_hWnd; }

  // Adds an item the look measures as `length` (0: by its caption).
  CTKTabManagerItem* Add(const char16_t* caption, int length = 0) {
    CTKTabManagerItem* pItem = new CTKTabManagerItem();
    // Caption and length are set before AddItem, so the layout that follows measures a finished
    // item.
    pItem->SetCaption(caption);
    pItem->SetData(static_cast<DWORD_PTR>(length));
    return AddItem(-1, pItem);
  }

  void Resize(int cx, int cy) { ::SetWindowPos(m_hWnd, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER); }
  void Relayout() { Reposition(); }

  // ---- the owner's part ----
  void Reposition() override {
    ++repositions;
    if (!m_hWnd) return;
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    HDC hDC = ::GetDC(m_hWnd);
    CDC* pDC = CDC::FromHandle(hDC);
    CTKTabLayout::RepositionTabControl(this, pDC, rc, metrics, this);
    ::ReleaseDC(m_hWnd, hDC);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
  }
  // A length stored as item data is returned as it stands, without the minimum and maximum; a
  // caption is measured, widened by 8 and then clamped. Add(u"Tab", 60) thus gives 60, while a
  // caption 30 pixels wide gives 38 before the clamp.
  int GetItemLength(CDC* pDC, CTKTabManagerItem* pItem) override {
    ++measures;
    if (pItem->GetData()) return static_cast<int>(pItem->GetData());
    const CString caption = pItem->GetCaption();
    SIZE sz = {0, 0};
    ::GetTextExtentPoint32W(pDC->GetSafeHdc(), caption, caption.GetLength(), &sz);
    return CTKTabLayout::ClampItemLength(GetMetrics(), sz.cx + 8, GetMetrics().nMinItemLength,
                                         GetMetrics().nMaxItemLength);
  }
  CTKTabPaintManager* GetPaintManager() const override { return nullptr; }
  void RedrawControl(const RECT* lpRect, BOOL) override {
    ++redraws;
    if (m_hWnd) ::InvalidateRect(m_hWnd, lpRect, TRUE);
  }
  BOOL DrawIcon(CDC*, CPoint, CTKTabManagerItem*, BOOL, CSize*) override { return FALSE; }
  void OnSwapItems(CTKTabManagerItem* pItem, CTKTabManagerItem* pOther) override {
    swaps.push_back({pItem->GetIndex(), pOther->GetIndex()});
  }
  void OnItemMoved(CTKTabManagerItem* pItem, int nOld, int nNew) override { moves.push_back({pItem, nOld, nNew}); }
  // The base call keeps the manager's own handling of the click, which this override would
  // otherwise replace.
  void OnItemClick(CTKTabManagerItem* pItem) override {
    clicks.push_back(pItem);
    CTKTabManager::OnItemClick(pItem);
  }
  // Unlike OnItemClick, this only records the command and does not call the base class.
  void OnNavigateButtonCommand(int nID) override { commands.push_back(nID); }
  // Posts WM_APP before the click starts, so that `onApp` runs inside the
  // tracking loop.
  BOOL OnBeforeItemClick(CTKTabManagerItem*) override {
    if (onApp) ::PostMessageW(m_hWnd, WM_APP, 0, 0);
    return TRUE;
  }
  std::function<void()> onApp;

  // Changing this field does not lay anything out by itself, so set it before adding items or call
  // Relayout afterwards.
  TKTabMetrics metrics;
  // The constructor already counts one layout, so tests compare values taken before and after a
  // step.
  int repositions = 0;
  int measures = 0;
  int redraws = 0;
  std::vector<Swap> swaps;
  std::vector<Move> moves;
  std::vector<CTKTabManagerItem*> clicks;
  std::vector<int> commands;

 private:
  void Paint(HDC hDC) {
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    HBRUSH hBack = ::CreateSolidBrush(kBackground);
    ::FillRect(hDC, &rc, hBack);
    ::DeleteObject(hBack);
    for (int i = 0; i < GetItemCount(); ++i) {
      CTKTabManagerItem* pItem = GetItem(i);
      const CRect rcItem = pItem->GetRect();
      if (!pItem->IsVisible() || rcItem.IsRectEmpty()) continue;
      // One pixel apart, so that neighbours can be told.
      CRect rcFill = rcItem;
      // A tab 60 pixels wide is filled 58 wide, so its edge pixels keep the background colour.
      rcFill.DeflateRect(1, 1);
      HBRUSH hItem = ::CreateSolidBrush(pItem == GetSelectedItem() ? kSelected : pItem->GetColor());
      ::FillRect(hDC, &rcFill, hItem);
      ::DeleteObject(hItem);
    }
    CDC* pDC = CDC::FromHandle(hDC);
    ::SetTextColor(hDC, RGB(0, 0, 0));
    for (INT_PTR i = 0; i < GetNavigateButtons().GetSize(); ++i) {
      CTKTabManagerNavigateButton* pButton = GetNavigateButtons()[i];
      const CRect rcButton = pButton->GetRect();
      if (rcButton.IsRectEmpty()) continue;
      HBRUSH hButton = ::CreateSolidBrush(kButton);
      ::FillRect(hDC, &rcButton, hButton);
      ::DeleteObject(hButton);
      pButton->DrawGlyph(pDC, rcButton, pButton->IsEnabled());
    }
  }

  // Messages that arrive before WM_NCCREATE find no object and go straight to DefWindowProcW.
  // WM_NCCREATE itself goes there too, after the pointer is stored, since creation fails unless it
  // is answered with TRUE.
  static LRESULT CALLBACK WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<TabOwner*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    if (self) {
      switch (message) {
        case WM_APP:
          if (self->onApp) self->onApp();
          return 0;
        case WM_SIZE:
          if (self->m_hWnd) self->Reposition();
          return 0;
        case WM_LBUTTONDOWN:
          // PerformClick runs its own message loop while it tracks the button, so WndProc is
          // entered again for the same object before this call returns.
          self->PerformClick(hWnd, pt);
          return 0;
        case WM_MOUSEMOVE:
          self->PerformMouseMove(hWnd, pt);
          return 0;
        case WM_KEYDOWN:
          self->keyAnswers.push_back(self->PerformKeyDown(hWnd, static_cast<UINT>(wParam)));
          return 0;
        case WM_PAINT: {
          PAINTSTRUCT ps;
          HDC hDC = ::BeginPaint(hWnd, &ps);
          self->Paint(hDC);
          ::EndPaint(hWnd, &ps);
          return 0;
        }
        case WM_NCDESTROY:
          // Later layouts and the destructor test this handle and leave the destroyed window
          // alone.
          self->m_hWnd = nullptr;
          break;
        default:
          break;
      }
    }
    return ::DefWindowProcW(hWnd, message, wParam, lParam);
  }
  // Runs for each owner; once the class exists RegisterClassW fails, and ignoring the result lets
  // the existing class be used.
  static void Register() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &TabOwner::WndProc;
    wc.lpszClassName = u"TKTabOwnerTest";
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    ::RegisterClassW(&wc);
  }

 public:
  std::vector<BOOL> keyAnswers;

 private:
  HWND m_hWnd = nullptr;
};

class TabTest : public ::testing::Test {
 protected:
  void SetUp() override { pvtest::ResetDesktop(); }
  void TearDown() override {
    // A test may have replaced the clock, and the next one must not inherit that.
    pv::Clock::UseReal();
    pvtest::ResetDesktop();
  }
  // Lets the window manager paint and deliver what is queued.
  static void Pump() { pv::test::PumpUntilIdle(); }
  static COLORREF Pixel(const TabOwner& owner, int x, int y) { return pv::test::WindowPixel(owner.hwnd(), x, y); }
  // Takes client coordinates, as item rectangles have them, and pumps so that the click has been
  // handled on return.
  static void ClickAt(const TabOwner& owner, int x, int y) {
    const POINT pt = pv::test::ClientPoint(owner.hwnd(), x, y);
    pv::test::Click(pt.x, pt.y);
    Pump();
  }
};

}  // namespace tabtest
