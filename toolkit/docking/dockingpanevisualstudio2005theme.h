// The Visual Studio 2005 docking look (9): the second Visual Studio 2005
// look with flat property-page tabs in the muted Visual Studio 2003 tab
// colours, the selected tab rounded.
#pragma once

#include "toolkit/docking/dockingpanevisualstudio2005beta2theme.h"

namespace TKDockingPanePaintThemes {

class CTKDockingPaneVisualStudio2005Theme : public CTKDockingPaneVisualStudio2005Beta2Theme {
 public:
  CTKDockingPaneVisualStudio2005Theme();
};

}  // namespace TKDockingPanePaintThemes
