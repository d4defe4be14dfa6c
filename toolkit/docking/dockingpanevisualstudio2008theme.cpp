/*
 * Switches both tab managers to native, hot-tracked tabs on a metrics refresh if the rebar theme
 * is active; otherwise leaves the tabs as they are.
 */
#include "toolkit/docking/dockingpanevisualstudio2008theme.h"

namespace TKDockingPanePaintThemes {

void CTKDockingPaneVisualStudio2008Theme::RefreshMetrics() {
  CTKDockingPaneVisualStudio2005Theme::RefreshMetrics();
  if (!m_themeRebar.IsAppThemed()) return;
  for (CTKTabPaintManager* pTabs : {m_pTabPaintManager.get(), m_pPanelPaintManager.get()}) {
    pTabs->SetAppearance(TKTabAppearance::PropertyPage);
    pTabs->SetColor(TKTabColorSet::WinNative);
    pTabs->m_bHotTracking = TRUE;
  }
}

}  // namespace TKDockingPanePaintThemes
