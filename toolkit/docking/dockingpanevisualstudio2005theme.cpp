/*
 * Gives both tab managers their appearance and colour set in the constructor, replacing what the
 * base constructors installed.
 */
#include "toolkit/docking/dockingpanevisualstudio2005theme.h"

#include "toolkit/tabmanager/tabappearanceflat.h"

namespace TKDockingPanePaintThemes {

CTKDockingPaneVisualStudio2005Theme::CTKDockingPaneVisualStudio2005Theme() {
  for (CTKTabPaintManager* pTabs : {m_pTabPaintManager.get(), m_pPanelPaintManager.get()}) {
    auto pAppearance = std::make_unique<CTKTabAppearancePropertyPageFlat>();
    pAppearance->m_bBlendCorners = FALSE;
    pTabs->SetAppearanceSet(std::move(pAppearance));
    // TRUE for the manager of the tabbed containers, FALSE for the one of the auto-hide panels.
    pTabs->SetColorSet(std::make_unique<CColorSetVisualStudio2003>(pTabs == m_pTabPaintManager.get()));
  }
  // Must follow the loop, which replaces the appearance set this flag belongs to.
  m_pTabPaintManager->GetAppearanceSet()->m_bRoundedSelected = TRUE;
  m_pTabPaintManager->m_clientFrame = TKTabClientFrame::SingleLine;
  m_pTabPaintManager->m_rcClientMargin.top = 1;
  m_pPanelPaintManager->m_bRotateImageOnVerticalDraw = TRUE;
}

}  // namespace TKDockingPanePaintThemes
