// The paint manager's own drawing of the message bar's buttons and the
// caption text shared by the control layouts.
#include "toolkit/commandbars/messagebar.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/themes/paintmanager.h"

void CTKPaintManager::DrawControlCaptionText(CDC* pDC, CTKControl* pControl, const CString& strText, const CString&,
                                             CRect rc, BOOL bVertical, BOOL bCentered) {
  DrawCaptionText(pDC, pControl, strText, rc, bVertical, bCentered);
}

void CTKPaintManager::FillMessageBar(CDC* pDC, CTKMessageBar* pBar) { CTKBarPaintManager::FillMessageBar(pDC, pBar); }

void CTKPaintManager::DrawMessageBarButton(CDC* pDC, CTKMessageBarButton* pButton) {
  CTKBarPaintManager::DrawMessageBarButton(pDC, pButton);
}
