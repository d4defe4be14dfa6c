/*
 * Starts from the Office 2003 set and, unless that set is using a scheme table, replaces its item,
 * text, header and border colours. RefreshMetrics leaves two flags behind that FillItem reads to
 * choose between the gradient and the plain fill.
 */
#include "toolkit/tabmanager/tabcolorsetvisualstudio2005.h"

#include "platform/gdi/syscolors.h"

void CTKTabColorSetVisualStudio2005::RefreshMetrics() {
  CTKTabColorSetOffice2003::RefreshMetrics();
  // Cleared before the early return, so a flag from an earlier theme cannot survive a refresh.
  m_bGradientItems = FALSE;
  if (m_bLunaTheme) return;
  m_clrButtonSelected.SetStandardValue(Sys(COLOR_WINDOW));
  m_clrSelectedText.SetStandardValue(Sys(COLOR_WINDOWTEXT));
  m_clrButtonHighlighted.SetStandardValue(Sys(kToolkitHotFace));
  m_clrButtonPressed.SetStandardValue(Sys(kToolkitPressed));
  m_clrHighlightText.SetStandardValue(Sys(COLOR_BTNTEXT));
  // A theme other than the three Luna ones keeps the inherited header face and gets plain items.
  const TKColorScheme nTheme = GetColorManager()->GetCurrentTheme();
  if (nTheme == TKColorScheme::LunaBlue || nTheme == TKColorScheme::LunaOlive) {
    m_clrHeaderFace.SetStandardColor(RGB(228, 226, 213));
    m_bGradientItems = TRUE;
  } else if (nTheme == TKColorScheme::LunaSilver) {
    m_clrButtonNormal.SetStandardValue(RGB(245, 245, 248));
    m_clrHeaderFace.SetStandardColor(RGB(238, 238, 238));
    m_bGradientItems = TRUE;
  }
  m_clrTabSelectedBorder.SetStandardValue(Sys(kToolkitBorderVs2005));
  m_clrFrameBorder.SetStandardValue(Sys(kToolkitBorderVs2005));
}

COLORREF CTKTabColorSetVisualStudio2005::FillItem(CDC* pDC, CRect rc, const TKTabItemLook& look) {
  if (m_bLunaTheme || m_bGradientItems) return CTKTabColorSetOffice2003::FillItem(pDC, rc, look);
  return CTKTabPaintManagerColorSet::FillItem(pDC, rc, look);
}
