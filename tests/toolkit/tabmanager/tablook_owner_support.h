// An owner window whose tab row is laid out and painted by a tab paint
// manager: Reposition asks the look for the layout, WM_PAINT for the
// drawing, and clicks and mouse moves go to the row. Items with an image
// index have an icon: a square of kIconColour, or `icon` drawn by the item.
// It records the navigate buttons clicked.
#pragma once

#include "tabowner_support.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace tabtest {

constexpr COLORREF kIconColour = RGB(0, 160, 0);

class LookOwner : public CTKTabManager {
 public:
  // The window gets `this` as its creation parameter, which WndProc stores to find the object
  // again, so the owner must stay at one address while its window lives.
  explicit LookOwner(int cx = 300, int cy = 120) {
    Register();
    m_hWnd = ::CreateWindowExW(0, u"TKTabLookOwnerTest", u"", WS_POPUP | WS_VISIBLE, 100, 100, cx, cy, nullptr,
                               nullptr, nullptr, this);
    // A WM_SIZE sent during creation finds m_hWnd still null and is ignored, so the first layout
    // has to be made here.
    Reposition();
  }
  ~LookOwner() override {
    if (m_hWnd) ::DestroyWindow(m_hWnd);
  }
  HWND hwnd() const { return m_hWnd; }

  CTKTabManagerItem* Add(const char16_t* caption) {
    CTKTabManagerItem* pItem = new CTKTabManagerItem();
    pItem->SetCaption(caption);
    return AddItem(-1, pItem);
  }

  // The layout is computed at once with the window's DC, but the drawing waits for the next
  // WM_PAINT, so messages must be pumped before pixels are read.
  void Reposition() override {
    if (!m_hWnd) return;
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    HDC hDC = ::GetDC(m_hWnd);
    look.RepositionTabControl(this, CDC::FromHandle(hDC), rc);
    ::ReleaseDC(m_hWnd, hDC);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
  }
  CTKTabPaintManager* GetPaintManager() const override { return const_cast<CTKTabPaintManager*>(&look); }
  void RedrawControl(const RECT* lpRect, BOOL) override {
    if (m_hWnd) ::InvalidateRect(m_hWnd, lpRect, TRUE);
  }
  // With bDraw false this only answers whether the item has an icon, and neither pDC nor pszIcon
  // is touched. When drawing, pszIcon must point to the size.
  BOOL DrawIcon(CDC* pDC, CPoint pt, CTKTabManagerItem* pItem, BOOL bDraw, CSize* pszIcon) override {
    if (!pItem || pItem->GetImageIndex() < 0) return FALSE;
    if (bDraw) {
      if (icon)
        pItem->DrawImage(pDC, CRect(pt, *pszIcon), icon);
      else
        pDC->FillSolidRect(CRect(pt, *pszIcon), kIconColour);
    }
    return TRUE;
  }
  BOOL IsFocused() const override { return focused; }
  void OnNavigateButtonClick(CTKTabManagerNavigateButton* pButton) override {
    // Recorded before the base class acts, so the entry holds the button's item as it was at the
    // click.
    buttonClicks.push_back({static_cast<int>(pButton->GetID()), pButton->GetItem()});
    CTKTabManager::OnNavigateButtonClick(pButton);
  }

  struct ButtonClick {
    int id;
    CTKTabManagerItem* item;
  };
  CTKTabPaintManager look;
  // Not owned: the caller keeps the icon alive while the window may paint. Null selects the plain
  // square.
  CTKImageManagerIcon* icon = nullptr;
  BOOL focused = FALSE;
  std::vector<ButtonClick> buttonClicks;

 private:
  static LRESULT CALLBACK WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before this one find no stored object and go straight to
    // DefWindowProcW.
    if (message == WM_NCCREATE) {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<LookOwner*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    if (self) {
      switch (message) {
        case WM_SIZE:
          if (self->m_hWnd) self->Reposition();
          return 0;
        case WM_LBUTTONDOWN:
          self->PerformClick(hWnd, pt);
          return 0;
        case WM_MOUSEMOVE:
          self->PerformMouseMove(hWnd, pt);
          return 0;
        case WM_PAINT: {
          PAINTSTRUCT ps;
          HDC hDC = ::BeginPaint(hWnd, &ps);
          RECT rc;
          ::GetClientRect(hWnd, &rc);
          self->look.DrawTabControl(self, CDC::FromHandle(hDC), rc);
          ::EndPaint(hWnd, &ps);
          return 0;
        }
        case WM_NCDESTROY:
          // Clearing the handle keeps the destructor from destroying the window twice and turns
          // later Reposition and RedrawControl calls into no-ops.
          self->m_hWnd = nullptr;
          break;
        default:
          break;
      }
    }
    return ::DefWindowProcW(hWnd, message, wParam, lParam);
  }
  // Runs for each owner. Once the class exists, registering it again fails harmlessly, and the
  // ignored result leaves the first registration in use.
  static void Register() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &LookOwner::WndProc;
    wc.lpszClassName = u"TKTabLookOwnerTest";
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    ::RegisterClassW(&wc);
  }

  HWND m_hWnd = nullptr;
};

}  // namespace tabtest
