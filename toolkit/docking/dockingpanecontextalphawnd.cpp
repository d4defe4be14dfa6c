// The translucent drag preview.
#include "toolkit/docking/dockingpanecontextalphawnd.h"

#include "platform/framework/afxgdi.h"
#include "platform/framework/afxmsg.h"
#include "toolkit/common/drawhelpers.h"

// Keeps one translucent pop-up for a drag: ShowAt creates it on first use and afterwards only
// moves it, while Close destroys it so that the next ShowAt starts afresh.
BEGIN_MESSAGE_MAP(CTKDockingPaneContextAlphaWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CTKDockingPaneContextAlphaWnd::~CTKDockingPaneContextAlphaWnd() { Close(); }

void CTKDockingPaneContextAlphaWnd::ShowAt(const CRect& rcScreen, CWnd* pParent, SetLayeredProc pfnSetLayered) {
  if (rcScreen.IsRectEmpty() || !pfnSetLayered) {
    Close();
    return;
  }
  if (!m_hWnd) {
    CTKDrawHelpers::RegisterWndClass(nullptr, kWindowClass, 0, nullptr, nullptr);
    if (!CreateEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kWindowClass, u"", WS_POPUP, rcScreen, pParent, 0))
      return;
    // A layered window stays invisible until its attributes are set. They last as long as the
    // window does, so later calls skip this.
    pfnSetLayered(m_hWnd, 0, kAlpha, LWA_ALPHA);
  }
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, rcScreen.left, rcScreen.top, rcScreen.Width(), rcScreen.Height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ::UpdateWindow(m_hWnd);
}

void CTKDockingPaneContextAlphaWnd::Close() {
  if (m_hWnd) DestroyWindow();
}

void CTKDockingPaneContextAlphaWnd::OnPaint() {
  PAINTSTRUCT ps;
  CDC* pDC = BeginPaint(&ps);
  CRect rc;
  GetClientRect(&rc);
  pDC->FillSolidRect(rc, ::GetSysColor(COLOR_HIGHLIGHT));
  EndPaint(&ps);
}

// OnPaint covers the whole client area, so erasing first would only add flicker.
BOOL CTKDockingPaneContextAlphaWnd::OnEraseBkgnd(CDC*) { return TRUE; }
