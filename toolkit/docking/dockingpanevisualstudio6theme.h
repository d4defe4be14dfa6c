// The Visual Studio 6 docking look (13): captions without a title, two
// raised bars along the whole caption, push-button caption buttons.
#pragma once

#include "toolkit/docking/dockingpanegripperedtheme.h"

namespace TKDockingPanePaintThemes {

class CTKDockingPaneVisualStudio6Theme : public CTKDockingPaneGripperedTheme {
 public:
  CTKDockingPaneVisualStudio6Theme();

  int DrawCaptionPart(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc, const CString& strTitle, BOOL bActive,
                      BOOL bVertical) override;
};

}  // namespace TKDockingPanePaintThemes
