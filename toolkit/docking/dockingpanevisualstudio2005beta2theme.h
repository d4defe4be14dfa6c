// The Visual Studio 2005 (second) docking look (14): captions always in a
// gradient framed on three sides, Visual Studio 2005 tabs.
#pragma once

#include "toolkit/docking/dockingpanevisualstudio2005beta1theme.h"

namespace TKDockingPanePaintThemes {

class CTKDockingPaneVisualStudio2005Beta2Theme : public CTKDockingPaneVisualStudio2005Beta1Theme {
 public:
  CTKDockingPaneVisualStudio2005Beta2Theme();

  void RefreshMetrics() override;
  COLORREF FillCaptionBackground(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc, BOOL bActive,
                                 BOOL bVertical) override;

  COLORREF m_clrFrame = 0;  // the caption's frame
};

}  // namespace TKDockingPanePaintThemes
