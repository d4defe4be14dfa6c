// The default colour set (1): system colours, a dithered state-button face,
// sunken and raised navigate buttons.
#pragma once

#include "toolkit/tabmanager/tabcolorset.h"

class CTKTabColorSetDefault : public CTKTabPaintManagerColorSet {
 public:
  void RefreshMetrics() override;
  // Sunken when pressed (the content a pixel right and down), raised when
  // hot; the glyph in the button text colour.
  void FillNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect& rc) override;
};
