// The Office 2003 docking look (2): captions in a gradient with their
// corners cut, a column of gripper dots at the caption's start, Office
// caption buttons, flat property-page tabs in the Office 2003 colours; under
// the blue, olive and silver schemes its colours come from tables.
#pragma once

#include "toolkit/docking/dockingpanevisualstudio2003theme.h"

namespace TKDockingPanePaintThemes {

class CTKDockingPaneOffice2003Theme : public CTKDockingPaneVisualStudio2003Theme {
 public:
  CTKDockingPaneOffice2003Theme();

  void RefreshMetrics() override;
  // The gripper dots' place at the caption's start.
  CRect GetCaptionGripperRect(const CTKDockingPaneTabbedContainer* pPane) override;
  void DrawCaption(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc) override;
  int DrawCaptionPart(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc, const CString& strTitle, BOOL bActive,
                      BOOL bVertical) override;
  // The caption strip 2 deeper than the base's.
  CRect GetSidePanelCaptionRect(const CTKDockingPaneSidePanel* pPanel) override;
  // The gradient's second colour inside a 1-pixel frame (colour 6), the
  // caption strip in the gradient across it.
  void DrawSidePanel(CDC* pDC, CTKDockingPaneSidePanel* pPanel, CRect rc) override;
  // The border in the frame colour (43) inside an edge of the splitter's
  // dark colour with its corner pixels left out; the caption strip in the
  // caption gradient, its lower corners dark.
  void DrawFloatingFrame(CDC* pDC, CTKDockingPaneMiniWnd* pFrame, CRect rc) override;

  BOOL m_bCaptionGripperDots = TRUE;
  BOOL m_bRoundedCaption = TRUE;  // the caption's four corner pixels cut

 protected:
  // The caption strip of a container (caption height + 3 deep from its
  // top, or its left edge when vertical).
  CRect CaptionStrip(const CTKDockingPaneTabbedContainer* pPane, CRect rc) const;
  void FillFloatingCaption(CDC* pDC, CRect rcStrip, BOOL bActive) override;
  // The caption's gradient along a horizontal caption (down a vertical one).
  void FillCaptionGradient(CDC* pDC, CRect rc, BOOL bActive, BOOL bVertical);
  // Overwrites the thirteen table entries of a scheme (1-5); FALSE for a
  // scheme without its own colours.
  BOOL SetSchemeEntries(TKColorScheme scheme);
  // The title's inset along the caption (1 across).
  int m_nTitleInset = 6;
};

}  // namespace TKDockingPanePaintThemes
