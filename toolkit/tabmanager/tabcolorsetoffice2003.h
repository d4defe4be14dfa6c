// The Office 2003 colour set (4): the scheme colours of the Luna themes
// (blue, olive, silver) as tables, gradient items and orange navigate buttons.
#pragma once

#include "toolkit/tabmanager/tabcolorsetdefault.h"

class CTKTabColorSetOffice2003 : public CTKTabColorSetDefault {
 public:
  void RefreshMetrics() override;
  // A gradient from a light tint of the item's colour to the colour; the
  // pressed item takes the pressed face, the hot one the hot face.
  COLORREF FillItem(CDC* pDC, CRect rc, const TKTabItemLook& look) override;
  // Orange gradients in the scheme colours, toolkit colours without them;
  // pressed but not under the mouse shows the hot face.
  void FillNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect& rc) override;
  CTKPaintManagerColor m_clrNavigateButtonBorder;
  BOOL m_bLunaTheme = FALSE;  // the scheme table is in use

 protected:
  // The scheme table's colours of a colour-manager theme (Luna blue, olive
  // or silver; Royale and Aero take the blue one); FALSE, nothing set, for
  // a theme without a scheme.
  BOOL ApplyScheme(TKColorScheme scheme);
};
