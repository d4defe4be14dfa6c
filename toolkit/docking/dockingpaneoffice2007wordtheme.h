// The Office 2007 Word docking look (11), the one the program's skins set:
// every colour from the theme package in use ("DockingPane", "Window"
// sections), panes framed in the package's border colour 3 pixels in,
// captions in one colour without gripper dots, Access-style tabs. The
// package's "Office2010Style" switches between thin bars drawn as the
// panes' margins (size 0, gap 2) and real bars (size 4, gap 0).
#pragma once

#include "toolkit/docking/dockingpaneoffice2003theme.h"

namespace TKDockingPanePaintThemes {

class CTKDockingPaneOffice2007WordTheme : public CTKDockingPaneOffice2003Theme {
 public:
  CTKDockingPaneOffice2007WordTheme();

  void RefreshMetrics() override;
  void AdjustClientRect(CTKDockingPaneTabbedContainer* pPane, CRect& rect, BOOL bReposition) override;
  void DrawPane(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc) override;
  void DrawCaption(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc) override;
  int DrawCaptionPart(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc, const CString& strTitle, BOOL bActive,
                      BOOL bVertical) override;

  BOOL m_bOffice2010Style = FALSE;
};

}  // namespace TKDockingPanePaintThemes
