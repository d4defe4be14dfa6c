// The explorer docking look (8): the grippered look without bold captions
// or margins, toolbar-styled caption buttons (thin frames without visual
// styles), the rebar's background behind captions when visual styles are
// on; Visual Studio tabs and flat auto-hide tabs without them.
#pragma once

#include "toolkit/docking/dockingpanegripperedtheme.h"

namespace TKDockingPanePaintThemes {

class CTKDockingPaneWinExplorerTheme : public CTKDockingPaneGripperedTheme {
 public:
  CTKDockingPaneWinExplorerTheme();

  void RefreshMetrics() override;
  int DrawCaptionPart(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc, const CString& strTitle, BOOL bActive,
                      BOOL bVertical) override;
};

}  // namespace TKDockingPanePaintThemes
