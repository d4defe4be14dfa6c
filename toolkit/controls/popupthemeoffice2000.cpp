/*
 * Paints a pop-up background from the outside in: gradient, frame and caption first, then the
 * body's double edge and its dark band. DrawBackground hands rc to DrawFrameAndCaption, which
 * shrinks it past the frame, and stops when the answer is FALSE because the image has already
 * filled the pop-up. The frame colours come from RefreshMetrics, so painting relies on it having
 * run.
 */
#include "toolkit/controls/popupthemeoffice2000.h"

#include "toolkit/common/drawhelpers.h"
#include "toolkit/controls/popupcontrol.h"

namespace {

// Colour-manager indices.
constexpr int kOffice2000ColorBtnShadow = 16;
constexpr int kOffice2000ColorBtnHighlight = 20;

}  // namespace

const CTKPopupThemeOffice2000::CaptionColors CTKPopupThemeOffice2000::kCaption = {
    RGB(0, 0, 128),     // caption gradient from
    RGB(24, 180, 192),  // caption gradient to
    RGB(0, 0, 128),     // band
};

void CTKPopupThemeOffice2000::RefreshMetrics() {
  CTKPopupPaintManager::RefreshMetrics();
  m_clrFrame.SetStandardColors(ManagerColor(kOffice2000ColorBtnHighlight), ManagerColor(kOffice2000ColorBtnShadow));
}

BOOL CTKPopupThemeOffice2000::DrawFrameAndCaption(CDC* pDC, CTKPopupControl* pControl, CRect& rc, CRect& rcCaption) {
  if (pControl && pControl->GetBackgroundImage() > 0) {
    CTKPopupPaintManager::DrawBackground(pDC, pControl, rc);
    return FALSE;
  }
  FillGradient(pDC, rc, m_clrBackground, FALSE);
  Frame3d(pDC, rc, m_clrFrame.clrLight, m_clrFrame.clrDark);
  rc.DeflateRect(1, 1);
  rcCaption.SetRect(rc.left, rc.top, rc.right, rc.top + kCaptionHeight);
  GetDrawHelpers()->GradientFill(pDC, rcCaption, kCaption.captionFrom, kCaption.captionTo, TRUE);
  return TRUE;
}

void CTKPopupThemeOffice2000::DrawBackground(CDC* pDC, CTKPopupControl* pControl, CRect rc) {
  CRect rcCaption;
  if (!DrawFrameAndCaption(pDC, pControl, rc, rcCaption)) return;
  rc.DeflateRect(1, 1);
  // With rc starting at top 0 the frame leaves it at 1 and the caption covers 1 to 23, so the body
  // starts at 1 + 22 + 1 = 24, one pixel below the caption.
  CRect rcBody(rc.left, rcCaption.top + kCaptionHeight + 1, rc.right, rc.bottom);
  Frame3d(pDC, rcBody, m_clrFrame.clrDark, m_clrFrame.clrLight);
  rcBody.DeflateRect(1, 1);
  Frame3d(pDC, rcBody, m_clrFrame.clrLight, m_clrFrame.clrDark);
  rcBody.DeflateRect(1, 1);
  pDC->FillSolidRect(CRect(rcBody.left, rcBody.top, rcBody.left + kBandWidth, rcBody.bottom), kCaption.band);
}
