// The Office 2007 Outlook docking look (12): the Office 2007 look with a
// large bold caption font and captions outlined in the frame colour with a
// highlight inside.
#pragma once

#include "toolkit/docking/dockingpaneoffice2007theme.h"

namespace TKDockingPanePaintThemes {

class CTKDockingPaneOffice2007OutlookTheme : public CTKDockingPaneOffice2007Theme {
 public:
  CTKDockingPaneOffice2007OutlookTheme();

  void RefreshMetrics() override;
  void DrawCaption(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc) override;
};

}  // namespace TKDockingPanePaintThemes
