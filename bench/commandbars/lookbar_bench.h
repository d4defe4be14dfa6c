// What the looks' benchmarks draw through the look: a docked bar as its
// window paints it (face, gripper, separators, controls), without the
// window's buffer.
#pragma once

#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/themes/paintmanager.h"

inline void DrawBarThroughLook(CTKPaintManager* pLook, CTKCommandBar* pBar, CDC& dc) {
  CFont* pOldFont = dc.SelectObject(pLook->GetCommandBarFont(pBar));
  pLook->FillCommandBarEntry(&dc, pBar);
  pLook->DrawCommandBarGripper(&dc, pBar, TRUE);
  for (int i = 0; i < pBar->GetControlCount(); ++i) {
    CTKControl* pControl = pBar->GetControl(i);
    if (!pControl->IsVisible()) continue;
    if (pControl->GetBeginGroup()) pLook->DrawCommandBarSeparator(&dc, pBar, pControl, TRUE);
    pControl->Draw(&dc);
  }
  dc.SelectObject(pOldFont);
}
