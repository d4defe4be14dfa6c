#include "toolkit/commandbars/dialogbar.h"

#include "platform/framework/afxframe.h"

CTKDialogBar::CControlButtonHide::CControlButtonHide() = default;
void CTKDialogBar::CControlButtonHide::Draw(CDC* pDC) { CTKControlButton::Draw(pDC); }
void CTKDialogBar::CControlButtonHide::OnExecute() {}

CTKDialogBar::CControlCaptionPopup::CControlCaptionPopup() = default;
void CTKDialogBar::CControlCaptionPopup::Draw(CDC* pDC) { CTKControlPopup::Draw(pDC); }
BOOL CTKDialogBar::CControlCaptionPopup::SetPopuped(BOOL bPopuped) { return CTKControlPopup::SetPopuped(bPopuped); }

CTKDialogBar::CCaptionPopupBar::CCaptionPopupBar() = default;
void CTKDialogBar::CCaptionPopupBar::UpdateLocation() { CTKPopupBar::UpdateLocation(); }

IMPLEMENT_DYNCREATE(CTKDialogBar, CTKToolBar)

BEGIN_MESSAGE_MAP(CTKDialogBar, CTKToolBar)
END_MESSAGE_MAP()

CTKDialogBar::CTKDialogBar() { m_bCustomizable = FALSE; }
CTKDialogBar::~CTKDialogBar() = default;

CSize CTKDialogBar::CalcDynamicLayout(int nLength, DWORD dwMode) { return CTKToolBar::CalcDynamicLayout(nLength, dwMode); }
CSize CTKDialogBar::CalcDockingLayout(int nLength, DWORD dwMode, int nMinThickness) {
  return CTKToolBar::CalcDockingLayout(nLength, dwMode, nMinThickness);
}
int CTKDialogBar::IsPointInBar(POINT ptScreen) const { return CTKToolBar::IsPointInBar(ptScreen); }
void CTKDialogBar::OnIdleUpdate() { CTKToolBar::OnIdleUpdate(); }
CTKCommandBar* CTKDialogBar::Clone(BOOL bRecursive) {
  auto* pBar = new CTKDialogBar;
  pBar->Copy(this, bRecursive);
  return pBar;
}
void CTKDialogBar::SetChild(CWnd* pChild) { m_pChild = pChild; }
CRect CTKDialogBar::GetClientMargins() { return m_rcBorders; }
void CTKDialogBar::PlaceChildWindow(int, int) {}
void CTKDialogBar::ResizeToRect(int, int, int, int, int) {}
CSize CTKDialogBar::CalcBarLayout(int, DWORD, int nClientWidth, int nClientHeight) {
  return CSize(nClientWidth, nClientHeight);
}
LRESULT CTKDialogBar::OnNcHitTest(CPoint point) { return CTKToolBar::OnNcHitTest(point); }
void CTKDialogBar::OnSize(UINT, int, int) {}
LRESULT CTKDialogBar::OnIdleUpdateCmdUI(WPARAM, LPARAM) { return 0; }
