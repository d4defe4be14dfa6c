#include "toolkit/commandbars/dockcontext.h"

IMPLEMENT_DYNCREATE(CTKFloatingPopupBar, CTKToolBar)

void CTKDockContext::StartDrag(CPoint) {}
void CTKDockContext::StartResize(int, CPoint) {}
BOOL CTKDockContext::ToggleDocking() { return FALSE; }
void CTKDockContext::Track() {}
void CTKDockContext::MoveStep(CPoint) {}
void CTKDockContext::ResizeToolBarStep(CPoint) {}
void CTKDockContext::ResizeDialogBarStep(CPoint) {}

CTKFloatingPopupBar::CTKFloatingPopupBar() {
  m_barType = TKBarType::Popup;
  m_dwFlags = kTKBarFlagFloating;
  m_nMRUWidth = 0;
}

CTKCommandBar* CTKFloatingPopupBar::Clone(BOOL bRecursive) {
  auto* pBar = new CTKFloatingPopupBar;
  pBar->Copy(this, bRecursive);
  return pBar;
}
