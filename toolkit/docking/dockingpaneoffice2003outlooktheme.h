// The Office 2003 Outlook docking look (7): the Office 2003 look without
// gripper dots (and without the move cursor over the caption's start) or
// cut corners, a large bold caption font, the inactive caption in the
// colour manager's second gradient under a colour scheme.
#pragma once

#include "toolkit/docking/dockingpaneoffice2003theme.h"

namespace TKDockingPanePaintThemes {

class CTKDockingPaneOffice2003OutlookTheme : public CTKDockingPaneOffice2003Theme {
 public:
  CTKDockingPaneOffice2003OutlookTheme();

  void RefreshMetrics() override;
  CRect GetCaptionGripperRect(const CTKDockingPaneTabbedContainer* pPane) override;
};

}  // namespace TKDockingPanePaintThemes
