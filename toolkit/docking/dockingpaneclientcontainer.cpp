#include "toolkit/docking/dockingpaneclientcontainer.h"

#include "platform/window/winuser.h"
#include "toolkit/docking/dockingpanelayout.h"
#include "toolkit/docking/dockingpanemanager.h"

CTKDockingPaneClientContainer::CTKDockingPaneClientContainer(CTKDockingPaneLayout* pLayout)
    : CTKDockingPaneBase(TKDockingPaneType::Client, pLayout) {}

BOOL CTKDockingPaneClientContainer::IsEmpty() const {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  return pManager && pManager->m_bHideClient;
}

void CTKDockingPaneClientContainer::GetMinMaxInfo(MINMAXINFO* pMinMaxInfo) const {
  CTKDockingPaneBase::GetMinMaxInfo(pMinMaxInfo);
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (pManager && !pManager->m_bHideClient) {
    // Replaces whatever minimum the base call left, so the base call has to come first.
    pMinMaxInfo->ptMinTrackSize =
        POINT{static_cast<LONG>(pManager->m_szClientMinSize.cx), static_cast<LONG>(pManager->m_szClientMinSize.cy)};
  }
}

void CTKDockingPaneClientContainer::DeletePane() { ReleaseLayoutReference(this); }
