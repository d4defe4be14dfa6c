// The Visual Studio 2005 (first) docking look (6): gradient captions,
// splitters that continue their parent's gradient, flat tabs in their own
// colour sets. The program's panes use it.
#pragma once

#include "toolkit/docking/dockingpanevisualstudio2003theme.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace TKDockingPanePaintThemes {

class CTKDockingPaneVisualStudio2005Beta1Theme : public CTKDockingPaneVisualStudio2003Theme {
 public:
  // The tabs of tabbed containers (bTabbedContainer) or auto-hide panels:
  // Office 2003 tabs in the Visual Studio 2005 colours.
  class CColorSetVisualStudio2005 : public CTKTabPaintManager::CColorSetOffice2003 {
   public:
    explicit CColorSetVisualStudio2005(BOOL bTabbedContainer) : m_bTabbedContainer(bTabbedContainer) {}
    void RefreshMetrics() override;
    COLORREF FillItem(CDC* pDC, CRect rc, const TKTabItemLook& look) override;
    // Continues the gradient of the window behind the strip.
    void FillHeader(CDC* pDC, CRect rc, CTKTabManager* pTabManager) override;

    BOOL m_bTabbedContainer;
    BOOL m_bSelectedOnly = FALSE;
    BOOL m_bOffice2003ItemFill = FALSE;
  };

  // Its child with the muted text of Visual Studio 2003.
  class CColorSetVisualStudio2003 : public CColorSetVisualStudio2005 {
   public:
    explicit CColorSetVisualStudio2003(BOOL bTabbedContainer) : CColorSetVisualStudio2005(bTabbedContainer) {}
    void RefreshMetrics() override;
  };

  CTKDockingPaneVisualStudio2005Beta1Theme();

  void RefreshMetrics() override;
};

}  // namespace TKDockingPanePaintThemes
