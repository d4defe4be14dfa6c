// The grippered docking look (4): captions without a fill of their own,
// thin-frame caption buttons, two raised bars after the title.
#pragma once

#include "toolkit/docking/dockingpanedefaulttheme.h"

namespace TKDockingPanePaintThemes {

class CTKDockingPaneGripperedTheme : public CTKDockingPaneDefaultTheme {
 public:
  CTKDockingPaneGripperedTheme();

  void RefreshMetrics() override;
  // The caption part begins at the caption margin's top.
  void DrawCaption(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc) override;
  int DrawCaptionPart(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc, const CString& strTitle, BOOL bActive,
                      BOOL bVertical) override;

 protected:
  // Two raised bars 3 pixels thick along the caption from nStart to its end.
  void DrawGripperBars(CDC* pDC, CRect rc, int nStart, BOOL bVertical);
};

}  // namespace TKDockingPanePaintThemes
