// A one-pixel flat border in the colours of the command bars' look, for a
// standard static or edit control instead of the system's sunken edge:
// CTKOfficeBorder<CStatic, 1>, CTKOfficeBorder<CEdit, 1>.
#pragma once

#include "platform/framework/afxgdi.h"
#include "platform/framework/afxwnd.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/painttheme.h"

// The colour-manager colours of the border by look: the classic looks take
// the system's button shadow and highlight, the others one colour of their
// own for all four sides.
constexpr int kTKBorderColorOffice2003 = 54;
constexpr int kTKBorderColorNativeXP = 57;
constexpr int kTKBorderColorOther = 52;

// The process-wide bar look (made with the default look when there is none
// yet); a look that does not tell counts as the default one.
inline TKPaintTheme TKCurrentBarTheme() {
  auto* pSource = dynamic_cast<CTKPaintThemeSource*>(CTKBarPaintManager::GetCurrent());
  return pSource ? pSource->GetBaseTheme() : TKPaintTheme::Default;
}

template <class TBase, int kFlags = 1>
class CTKOfficeBorder : public TBase {
 public:
  // The colour of the top and left edges, or of the bottom and right ones.
  virtual COLORREF GetBorderColor(BOOL bTopLeft) {
    CTKColorManager* pColors = GetColorManager();
    switch (TKCurrentBarTheme()) {
      case TKPaintTheme::Default:
      case TKPaintTheme::Office:
        return pColors->GetColor(bTopLeft ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
      case TKPaintTheme::Office2003:
        return pColors->GetColor(kTKBorderColorOffice2003);
      case TKPaintTheme::NativeXP:
        return pColors->GetColor(kTKBorderColorNativeXP);
      default:
        return pColors->GetColor(kTKBorderColorOther);
    }
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CREATE: {
        if (TBase::WindowProc(message, wParam, lParam) == -1) return -1;
        // The system's edges go; the frame is measured again without them.
        this->ModifyStyle(WS_BORDER, 0);
        this->ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
        this->SetWindowPos(nullptr, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        return 0;
      }
      case WM_NCCALCSIZE: {
        LRESULT lResult = TBase::WindowProc(message, wParam, lParam);
        RECT* pRect = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        ::InflateRect(pRect, -1, -1);
        return lResult;
      }
      case WM_NCPAINT: {
        TBase::WindowProc(message, wParam, lParam);
        PaintBorder();
        return 0;
      }
      default:
        return TBase::WindowProc(message, wParam, lParam);
    }
  }

 private:
  void PaintBorder() {
    CWindowDC dc(this);
    CRect rcWindow, rcClient;
    this->GetWindowRect(&rcWindow);
    this->GetClientRect(&rcClient);
    this->ClientToScreen(&rcClient);
    const int nTop = rcClient.top - rcWindow.top;
    rcWindow.OffsetRect(-rcWindow.left, -rcWindow.top);
    dc.Draw3dRect(&rcWindow, GetBorderColor(TRUE), GetBorderColor(FALSE));
    // A taller non-client area (a scroll bar or caption above the client)
    // gets the window colour between the border and the client.
    if (nTop > 1) {
      rcWindow.DeflateRect(1, 1);
      const COLORREF clrWindow = GetColorManager()->GetColor(COLOR_WINDOW);
      dc.Draw3dRect(&rcWindow, clrWindow, clrWindow);
    }
  }
};
