// The client node: stands for the frame's client area (the MDI client) in
// the docked tree, which takes whatever rectangle the node is given.
#pragma once

#include "platform/base/cmdtarget.h"
#include "toolkit/docking/dockingpanebase.h"

class CTKDockingPaneClientContainer : public CCmdTarget, public CTKDockingPaneBase {
 public:
  explicit CTKDockingPaneClientContainer(CTKDockingPaneLayout* pLayout);

  BOOL IsEmpty() const override;
  void GetMinMaxInfo(MINMAXINFO* pMinMaxInfo) const override;
  void DeletePane() override;
};
