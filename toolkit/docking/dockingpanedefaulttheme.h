// The default docking look (0): captions filled in the system's caption
// colours, push-button caption buttons, property-page tabs.
#pragma once

#include "toolkit/docking/dockingpanepaintmanager.h"

namespace TKDockingPanePaintThemes {

class CTKDockingPaneDefaultTheme : public CTKDockingPanePaintManager {
 public:
  CTKDockingPaneDefaultTheme();

  void RefreshMetrics() override;
  // The caption area (caption height + 3 deep) in the face colour, the
  // caption part from 2 to caption height + 1 inside it.
  void DrawCaption(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc) override;
  // Background, buttons, then the icon and title; answers the title's width.
  virtual int DrawCaptionPart(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc, const CString& strTitle, BOOL bActive,
                              BOOL bVertical);

 protected:
  // The caption part of a container, its top (left) edge nTop pixels in.
  void DrawContainerCaption(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc, int nTop);
  // The text colour, the pane icon and the title inside rc (already off
  // the buttons); answers the title's width and, in pnEnd, where it ends
  // along the caption.
  int DrawCaptionTitle(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc, const CString& strTitle, BOOL bActive,
                       BOOL bVertical, int* pnEnd = nullptr);
};

}  // namespace TKDockingPanePaintThemes
