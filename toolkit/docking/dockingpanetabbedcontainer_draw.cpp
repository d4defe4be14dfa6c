// The tabbed container's painting: the whole container (caption, buttons,
// tabs) through the look, off screen, then copied in one piece.
#include "platform/framework/afxmsg.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/docking/dockingpanepaintmanager.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

void CTKDockingPaneTabbedContainer::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  if (rc.IsRectEmpty()) return;
  CTKBufferDC buffer(dc.GetSafeHdc(), rc);
  if (CTKDockingPanePaintManager* pPaintManager = CTKDockingPaneBase::GetPaintManager())
    pPaintManager->DrawPane(&buffer, this, rc);
}

LRESULT CTKDockingPaneTabbedContainer::OnPrintClient(WPARAM wParam, LPARAM) {
  CRect rc;
  GetClientRect(&rc);
  if (CTKDockingPanePaintManager* pPaintManager = CTKDockingPaneBase::GetPaintManager())
    pPaintManager->DrawPane(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), this, rc);
  return 1;
}

BOOL CTKDockingPaneTabbedContainer::OnEraseBkgnd(CDC*) { return TRUE; }
