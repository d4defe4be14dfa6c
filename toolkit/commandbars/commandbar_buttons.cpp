// The bar base's buttons from a tool-bar resource or a list of ids, its
// icon sizes and the tooltip of the control under the mouse.
#include "toolkit/commandbars/commandbar.h"

BOOL CTKCommandBar::LoadToolBar(UINT, BOOL) { return FALSE; }
BOOL CTKCommandBar::SetButtons(const UINT*, int) { return TRUE; }
CSize CTKCommandBar::GetAutoIconSize(BOOL) const { return CSize(16, 16); }
int CTKCommandBar::GetShowTextBelowIcons() const { return m_nShowTextBelowIcons == 1 ? 1 : 0; }
INT_PTR CTKCommandBar::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const { return CWnd::OnToolHitTest(point, pTI); }
