// The Visual Studio 2003 docking look (1): the grippered look with captions
// filled by FillCaptionBackground (the active one in the caption colours),
// flat auto-hide tabs and Visual Studio tabs.
#pragma once

#include "toolkit/docking/dockingpanegripperedtheme.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace TKDockingPanePaintThemes {

class CTKDockingPaneVisualStudio2003Theme : public CTKDockingPaneGripperedTheme {
 public:
  // The auto-hide tabs' colours: with flat tabs, normal and selected text
  // in the dark 3-D shadow colour.
  class COfficePanelColorSet : public CTKTabPaintManager::CColorSetVisualStudio2003 {
   public:
    void RefreshMetrics() override;
  };

  CTKDockingPaneVisualStudio2003Theme();

  void RefreshMetrics() override;
  int DrawCaptionPart(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc, const CString& strTitle, BOOL bActive,
                      BOOL bVertical) override;
  // Fills the caption's background; answers the colour of its glyphs.
  virtual COLORREF FillCaptionBackground(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc, BOOL bActive,
                                         BOOL bVertical);

  BOOL m_bGradientCaption = FALSE;
  int m_nCaptionButtonSize = 14;
};

}  // namespace TKDockingPanePaintThemes
