// The Office 2007 docking look (10): the Office 2003 look without gripper
// dots or cut corners, its colours from the theme package in use (the
// package's "DockingPane", "Window" and "Toolbar" sections; built-in blue
// values without a package or for a key the package lacks), splitters
// continuing a gradient down the frame, Office 2007 property-page tabs.
#pragma once

#include "toolkit/docking/dockingpaneoffice2003theme.h"

namespace TKDockingPanePaintThemes {

class CTKDockingPaneOffice2007Theme : public CTKDockingPaneOffice2003Theme {
 public:
  CTKDockingPaneOffice2007Theme();

  void RefreshMetrics() override;
  // The gradient over the caption (caption height + 3), then its part.
  void DrawCaption(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc) override;

 protected:
  // The caption's gradient from its top down (a vertical caption's from
  // its left across).
  void FillCaptionGradientAcross(CDC* pDC, CRect rc, BOOL bActive, BOOL bVertical);
};

}  // namespace TKDockingPanePaintThemes
