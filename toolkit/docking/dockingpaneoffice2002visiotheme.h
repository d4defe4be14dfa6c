// The Visio docking looks (5, and the identical 17 and 18): panes on a
// face of their own (lighter while active) with Visio bar tabs at the top,
// captions without a fill of their own ending in four grip lines, Office
// caption buttons, a 3-pixel margin round the client.
#pragma once

#include "toolkit/docking/dockingpanevisualstudio2003theme.h"

namespace TKDockingPanePaintThemes {

class CTKDockingPaneOffice2002VisioTheme : public CTKDockingPaneVisualStudio2003Theme {
 public:
  CTKDockingPaneOffice2002VisioTheme();

  // The paint manager's colours only; the captions draw in fixed entries.
  void RefreshMetrics() override;
  void AdjustCaptionRect(const CTKDockingPaneTabbedContainer* pPane, CRect& rc) override;
  void DrawPane(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc) override;
  void DrawCaption(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc) override;
  // Frames on the pane face (lighter while active), the caption strip on
  // the same face, the title and grip lines in the text colour.
  void DrawFloatingFrame(CDC* pDC, CTKDockingPaneMiniWnd* pFrame, CRect rc) override;
  // The floating frame's caption (containers draw theirs in DrawCaption).
  int DrawCaptionPart(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc, const CString& strTitle, BOOL bActive,
                      BOOL bVertical) override;

 protected:
  void FillFloatingCaption(CDC* pDC, CRect rcStrip, BOOL bActive) override;
};

// The Office 2003 Visio look (17): the Office 2002 Visio look.
class CTKDockingPaneOffice2003VisioTheme : public CTKDockingPaneOffice2002VisioTheme {};

// The Office 2007 Visio look (18): the Office 2003 Visio look.
class CTKDockingPaneOffice2007VisioTheme : public CTKDockingPaneOffice2003VisioTheme {};

}  // namespace TKDockingPanePaintThemes
