// The native docking look (3): captions, frames and close buttons drawn by
// the window class's visual style, native tabs. Without visual styles
// (always so on this platform) captions are the grippered look's, filled
// in the caption gradients, with thin-frame buttons.
#pragma once

#include "toolkit/docking/dockingpanevisualstudio2003theme.h"

namespace TKDockingPanePaintThemes {

class CTKDockingPaneWinNativeTheme : public CTKDockingPaneVisualStudio2003Theme {
 public:
  CTKDockingPaneWinNativeTheme();

  void RefreshMetrics() override;
  void DrawCaption(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc) override;
  int DrawCaptionPart(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc, const CString& strTitle, BOOL bActive,
                      BOOL bVertical) override;
  // With the window class's visual style: its small frame's left, right
  // and bottom parts and its small caption; else the default look's frame.
  void DrawFloatingFrame(CDC* pDC, CTKDockingPaneMiniWnd* pFrame, CRect rc) override;
};

}  // namespace TKDockingPanePaintThemes
