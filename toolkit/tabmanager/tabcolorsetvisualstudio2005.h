// The Visual Studio 2005 colour set (16): the Office 2003 set with window-
// coloured selected items, gradient items under the Luna themes.
#pragma once

#include "toolkit/tabmanager/tabcolorsetoffice2003.h"

class CTKTabColorSetVisualStudio2005 : public CTKTabColorSetOffice2003 {
 public:
  void RefreshMetrics() override;
  // The Office 2003 gradient with the scheme colours or the gradient-items
  // flag, else a plain fill.
  COLORREF FillItem(CDC* pDC, CRect rc, const TKTabItemLook& look) override;
  BOOL m_bGradientItems = FALSE;
};
