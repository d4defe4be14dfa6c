// The Visual Studio 2008 colour set (64): button-face tabs, a near-white
// gradient for the selected one, theme colours under the Luna themes.
#pragma once

#include "toolkit/tabmanager/tabcolorsetoffice2003.h"

class CTKTabColorSetVisualStudio2008 : public CTKTabColorSetOffice2003 {
 public:
  void RefreshMetrics() override;
  // The hot face for a hot, unselected item; a gradient from near white
  // for the selected item (every item with the gradient-items flag).
  COLORREF FillItem(CDC* pDC, CRect rc, const TKTabItemLook& look) override;
  BOOL m_bGradientItems = FALSE;
};
