/*
 * Takes its colours from the colour manager by index and draws the Office 2000 frame and caption
 * with just a band below them, without that look's double body edge. RefreshMetrics calls the base
 * first, because the base also sets the frame colours that are replaced here.
 */
#include "toolkit/controls/popupthemeofficexp.h"

#include "toolkit/controls/popupcontrol.h"

namespace {

// The colour manager's indices of each colour of the look.
struct ManagerIndices {
  int background;
  int buttonSelected;
  int buttonPressed;
  int buttonBorder;
  int frame;
};
constexpr ManagerIndices kIndices = {30, 31, 33, 32, 16};

}  // namespace

void CTKPopupThemeOfficeXP::RefreshMetrics() {
  CTKPopupThemeOffice2000::RefreshMetrics();
  m_clrBackground.SetStandardColor(ManagerColor(kIndices.background));
  m_clrButtonSelected = ManagerColor(kIndices.buttonSelected);
  m_clrButtonPressed = ManagerColor(kIndices.buttonPressed);
  m_clrButtonSelectedBorder.SetStandardColor(ManagerColor(kIndices.buttonBorder));
  m_clrButtonPressedBorder.SetStandardColor(ManagerColor(kIndices.buttonBorder));
  m_clrFrame.SetStandardColor(ManagerColor(kIndices.frame));
}

void CTKPopupThemeOfficeXP::DrawBackground(CDC* pDC, CTKPopupControl* pControl, CRect rc) {
  CRect rcCaption;
  if (!DrawFrameAndCaption(pDC, pControl, rc, rcCaption)) return;
  CRect rcBand(rc.left, rcCaption.top + kCaptionHeight, rc.right, rc.bottom);
  rcBand.DeflateRect(1, 1);
  // The right edge is set after deflating, so the band stays kBandWidth wide whatever the width of
  // the pop-up.
  rcBand.right = rcBand.left + kBandWidth;
  pDC->FillSolidRect(rcBand, kCaption.band);
}
