// The Visual Studio 2008 docking look (15): the Visual Studio 2005 look;
// with the rebar's visual style, native tabs.
#pragma once

#include "toolkit/docking/dockingpanevisualstudio2005theme.h"

namespace TKDockingPanePaintThemes {

class CTKDockingPaneVisualStudio2008Theme : public CTKDockingPaneVisualStudio2005Theme {
 public:
  void RefreshMetrics() override;
};

}  // namespace TKDockingPanePaintThemes
