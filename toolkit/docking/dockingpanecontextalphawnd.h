// The translucent preview of a drag: a topmost, click-through-looking
// layered pop-up filled with the highlight colour at alpha 100, shown where
// the dragged pane would land (one for the body, one for an attach's tab).
#pragma once

#include "platform/framework/afxmsg.h"
#include "platform/framework/afxwnd.h"

class CTKDockingPaneContextAlphaWnd : public CWnd {
 public:
  static constexpr const char16_t* kWindowClass = u"TKDockingPaneContextAlpha";
  static constexpr BYTE kAlpha = 100;
  using SetLayeredProc = BOOL (*)(HWND, COLORREF, BYTE, DWORD);

  CTKDockingPaneContextAlphaWnd() = default;
  ~CTKDockingPaneContextAlphaWnd() override;

  // Shows the preview at the screen rectangle without activating it,
  // making the window (owned by the parent) when it has none; an empty
  // rectangle closes it.
  void ShowAt(const CRect& rcScreen, CWnd* pParent, SetLayeredProc pfnSetLayered);
  void Close();

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};
