/*
 * Overwrites parts of the base table after the base refresh and draws navigate buttons with
 * nothing but a two-colour frame.
 */
#include "toolkit/tabmanager/tabcolorsetdefault.h"

#include "platform/gdi/syscolors.h"
#include "toolkit/tabmanager/tabappearance.h"

void CTKTabColorSetDefault::RefreshMetrics() {
  CTKTabPaintManagerColorSet::RefreshMetrics();
  // A marker rather than a colour: the base FillStateButton recognises it and paints the checker
  // brush.
  m_clrStateButtonSelected.SetStandardColor(kDither);
  m_clrStateButtonFrame.SetStandardColors(Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
  const COLORREF selected[6] = {Sys(COLOR_BTNTEXT), Sys(COLOR_BTNTEXT),   Sys(COLOR_BTNTEXT),
                                Sys(COLOR_WINDOW),  Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW)};
  for (int i = 0; i < 6; ++i) {
    m_csExcelSelected[i].SetStandardValue(selected[i]);
    m_csExcelNormal[i].SetStandardValue(i < 3 ? selected[i] : kNone);
  }
  // Reverses the base choice for this appearance: the selected tab takes the button face and the
  // others the window colour.
  if (OwnerAppearance() == TKTabAppearance::Excel) {
    m_clrButtonSelected.SetStandardValue(Sys(COLOR_BTNFACE));
    m_clrButtonNormal.SetStandardValue(Sys(COLOR_WINDOW));
    m_clrFrameBorder.SetStandardValue(Sys(COLOR_BTNTEXT));
  }
}

void CTKTabColorSetDefault::FillNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect& rc) {
  if (IsButtonPressed(pButton)) {
    Frame(pDC, rc, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
    // Moves the caller's rectangle, after the frame has been drawn in the unmoved one.
    rc.OffsetRect(1, 1);
  } else if (IsButtonHot(pButton)) {
    Frame(pDC, rc, Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNSHADOW));
  }
  pDC->SetTextColor(Sys(COLOR_BTNTEXT));
}
