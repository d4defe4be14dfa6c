// The Visual Studio 2003 colour set (2): the toolkit's header and text
// colours over the default set.
#pragma once

#include "toolkit/tabmanager/tabcolorsetdefault.h"

class CTKTabColorSetVisualStudio2003 : public CTKTabColorSetDefault {
 public:
  void RefreshMetrics() override;
  // Framed in button text and face; the state buttons and sheet tabs keep
  // the default faces.
  void FillNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect& rc) override;
};
