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
  // The face colour inside a 1-pixel frame (colour 6), the caption part in
  // the caption strip, read downward on the left and right sides.
  void DrawSidePanel(CDC* pDC, CTKDockingPaneSidePanel* pPanel, CRect rc) override;
  // Three nested frames (face and black, highlight and shadow, face), then
  // a face-coloured caption strip with the caption part inset 1 and 2.
  void DrawFloatingFrame(CDC* pDC, CTKDockingPaneMiniWnd* pFrame, CRect rc) override;

 protected:
  // The floating frame's three 1-pixel frames, outermost first: top-left
  // and bottom-right colours of each.
  struct FloatingFrameColors {
    COLORREF clrOuterTopLeft, clrOuterBottomRight, clrMiddleTopLeft, clrMiddleBottomRight, clrInner;
  };
  void DrawFloatingFrameBorder(CDC* pDC, CRect rc, const FloatingFrameColors& colors);
  // The caption strip under the frames (the non-client caption), drawn off
  // screen and copied once so that a dragged frame does not flicker: the
  // strip's fill, then the caption part this far inside the strip.
  void DrawFloatingCaption(CDC* pDC, CTKDockingPaneMiniWnd* pFrame, CRect rc, const CRect& rcPartInsets);
  // The strip's fill: the face colour here.
  virtual void FillFloatingCaption(CDC* pDC, CRect rcStrip, BOOL bActive);
  // The strip's rectangle inside the frame rectangle.
  CRect GetFloatingCaptionRect(CRect rc) const;
  // Left and right panels read their caption downward.
  static BOOL IsSidePanelVertical(const CTKDockingPaneSidePanel* pPanel);
  BOOL IsFloatingFrameActive(const CTKDockingPaneMiniWnd* pFrame) const;
  // The caption part of a container, its top (left) edge nTop pixels in.
  void DrawContainerCaption(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc, int nTop);
  // The text colour, the pane icon and the title inside rc (already off
  // the buttons); answers the title's width and, in pnEnd, where it ends
  // along the caption.
  int DrawCaptionTitle(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc, const CString& strTitle, BOOL bActive,
                       BOOL bVertical, int* pnEnd = nullptr);
};

}  // namespace TKDockingPanePaintThemes
