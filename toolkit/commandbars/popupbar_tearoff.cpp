// Tearing a popup off by its gripper into a floating tool bar.
#include "toolkit/commandbars/popupbar.h"

void CTKPopupBar::TrackTearOff() {}
void CTKPopupBar::ShowTearOffBar(BOOL, int, int) {}
void CTKPopupBar::OnTearOffHover(CPoint) {}
BOOL CTKPopupBar::OnTearOffTimer(UINT_PTR) { return FALSE; }
BOOL CTKPopupBar::OnTearOffButtonDown(CPoint) { return FALSE; }
