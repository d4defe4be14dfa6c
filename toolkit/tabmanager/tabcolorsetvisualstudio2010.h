// The Visual Studio 2010 colour set (256): a dark patterned header, light
// selected and hot items, light navigate buttons.
#pragma once

#include "toolkit/tabmanager/tabcolorsetvisualstudio2008.h"

class CTKTabColorSetVisualStudio2010 : public CTKTabColorSetVisualStudio2008 {
 public:
  explicit CTKTabColorSetVisualStudio2010(BOOL bWhiteSelection);
  ~CTKTabColorSetVisualStudio2010() override;
  void RefreshMetrics() override;
  // The selected face with a light gradient on its outer half, a gradient
  // for the hot item, a plain fill for the others.
  COLORREF FillItem(CDC* pDC, CRect rc, const TKTabItemLook& look) override;
  // The header's fine 4 x 4 pattern (the header face without it).
  void FillHeader(CDC* pDC, CRect rc, CTKTabManager* pTabManager) override;
  // Light fills framed in the button frame colour when pressed or hot, a
  // black glyph on them; else the glyph in the state's colour.
  void FillNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect& rc) override;
  BOOL m_bWhiteSelection;
  BOOL m_bVista = TRUE;

 private:
  CBrush m_brushHeader;
};
