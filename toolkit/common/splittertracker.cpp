/*
 * Runs a modal drag of a splitter outline and shows it in one of two ways. On a desktop that
 * supports it, the outline is a translucent topmost window that is simply moved; otherwise it is
 * inverted directly on a device context, where a second inversion restores the pixels. Track picks
 * the way, loops over captured messages and undoes everything before it returns. Each inverting
 * draw must therefore be paired with one on the same rectangle.
 */
#include "toolkit/common/splittertracker.h"

#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "platform/framework/afxwnd.h"
#include "platform/system/modules.h"
#include "platform/window/captureloop.h"
#include "platform/window/winuser.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/osversioninfo.h"
#include "toolkit/common/systemservices.h"

CTKSplitterTracker::CTKSplitterTracker(BOOL bSolid, BOOL bDesktopDC)
    : m_bSolid(bSolid), m_rcBoundRect(0, 0, 0, 0), m_bDesktopDC(bDesktopDC) {
  TKEnsureUser32Module();
  if (HMODULE user32 = ::GetModuleHandleW(u"USER32"))
    m_pfnSetLayeredWindowAttributes =
        pv::ProcAs<BOOL(HWND, COLORREF, BYTE, DWORD)>(::GetProcAddress(user32, "SetLayeredWindowAttributes"));
}

CTKSplitterTracker::~CTKSplitterTracker() {
  if (m_hWndLayered && ::IsWindow(m_hWndLayered)) ::DestroyWindow(m_hWndLayered);
  // Track clears both members when it finishes, so this only matters if it did not get that far.
  if (m_pDC) {
    ::ReleaseDC(m_hWndDC, m_pDC->Detach());
    delete m_pDC;
  }
}

BOOL CTKSplitterTracker::Track(CWnd* pTrackWnd, CRect rcAvail, CRect& rectTracker, CPoint point, BOOL bHoriz) {
  const HWND hWnd = CWnd::HwndOf(pTrackWnd);
  if (!hWnd || !::IsWindow(hWnd)) return FALSE;
  m_pWnd = pTrackWnd;
  pv::CaptureLoop loop(hWnd, pv::CaptureRules{.check = pv::CaptureCheck::BeforeEachMessage});

  m_hWndDC = m_bDesktopDC ? ::GetDesktopWindow() : hWnd;
  // One window can show only one rectangle, so a bound rectangle rules out the layered outline.
  const BOOL layered = m_bDesktopDC && m_rcBoundRect.IsRectEmpty() && GetOSVersionInfo()->IsWinVistaOrLater() &&
                       m_pfnSetLayeredWindowAttributes && !CTKColorManager::IsLowResolution();
  if (layered) {
    LPCTSTR className =
        AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    m_hWndLayered = ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, className, nullptr, WS_POPUP, 0,
                                      0, 0, 0, nullptr, nullptr, AfxGetInstanceHandle(), nullptr);
    if (m_hWndLayered) m_pfnSetLayeredWindowAttributes(m_hWndLayered, 0, 100, LWA_ALPHA);
  }
  if (!m_hWndLayered) {
    // The lock keeps other windows from painting over the inverted pixels, which would spoil the
    // erasing pass. DCX_LOCKWINDOWUPDATE lets this DC draw in spite of it.
    m_bLocked = ::LockWindowUpdate(m_hWndDC);
    m_pDC = new CDC;
    m_pDC->Attach(::GetDCEx(m_hWndDC, nullptr, DCX_WINDOW | DCX_CACHE | (m_bLocked ? DCX_LOCKWINDOWUPDATE : 0)));
  }

  // Keeps the grip under the cursor. With the tracker's left at 200 and the press at 203 the
  // offset is -3, so a mouse at 250 puts the left edge at 247.
  const int offset = bHoriz ? rectTracker.left - point.x : rectTracker.top - point.y;
  OnInvertTracker(rectTracker);
  if (!m_rcBoundRect.IsRectEmpty()) OnInvertTracker(m_rcBoundRect);

  const pv::CaptureEnd end = loop.Run([&](MSG& msg) {
    if (msg.message == WM_MOUSEMOVE) {
      // The casts to short keep coordinates negative when the mouse is left of or above the
      // capturing window.
      CPoint pt(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
      ::ClientToScreen(hWnd, &pt);
      if (bHoriz) pt.x += offset;
      else pt.y += offset;
      // The limits apply to the tracker's left or top edge, not to its far edge.
      pt.x = std::min(std::max(pt.x, rcAvail.left), rcAvail.right);
      pt.y = std::min(std::max(pt.y, rcAvail.top), rcAvail.bottom);
      // Redrawing only on a real change avoids flicker while the mouse moves along the bar or
      // beyond the limits.
      if (bHoriz ? pt.x != rectTracker.left : pt.y != rectTracker.top) {
        OnInvertTracker(rectTracker);
        if (bHoriz) rectTracker.OffsetRect(pt.x - rectTracker.left, 0);
        else rectTracker.OffsetRect(0, pt.y - rectTracker.top);
        OnInvertTracker(rectTracker);
      }
    } else {
      ::DispatchMessageW(&msg);  // untranslated: no characters come of keys while tracking
    }
    return pv::CaptureStep::Swallow;
  });

  // Drawing the same rectangles once more takes the inverted outline off the screen, so it has to
  // happen while the DC and the lock still exist.
  if (!m_rcBoundRect.IsRectEmpty()) OnInvertTracker(m_rcBoundRect);
  OnInvertTracker(rectTracker);
  loop.ReleaseCapture();
  if (m_hWndLayered) {
    if (::IsWindow(m_hWndLayered)) ::DestroyWindow(m_hWndLayered);
    m_hWndLayered = nullptr;
  } else {
    if (m_bLocked) ::LockWindowUpdate(nullptr);
    m_bLocked = FALSE;
    if (m_pDC) {
      ::ReleaseDC(m_hWndDC, m_pDC->Detach());
      delete m_pDC;
      m_pDC = nullptr;
    }
  }
  return end == pv::CaptureEnd::ButtonUp;
}

void CTKSplitterTracker::OnInvertTracker(const CRect& rect) {
  CRect rc = rect;
  // Without the desktop DC the rectangle is converted from screen to client coordinates of the
  // tracked window.
  if (!m_bDesktopDC && m_pWnd && m_pWnd->GetSafeHwnd()) m_pWnd->ScreenToClient(&rc);
  if (m_hWndLayered) {
    ::SetWindowPos(m_hWndLayered, nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
    return;
  }
  if (!m_pDC || !m_pDC->GetSafeHdc()) return;
  if (m_bSolid) {
    m_pDC->InvertRect(&rc);
    return;
  }
  CBrush* halftone = CDC::GetHalftoneBrush();
  CBrush* old = m_pDC->SelectObject(halftone);
  // PATINVERT combines the pattern with the screen by XOR, so repeating it restores the picture.
  m_pDC->PatBlt(rc.left, rc.top, rc.Width(), rc.Height(), PATINVERT);
  m_pDC->SelectObject(old);
}
