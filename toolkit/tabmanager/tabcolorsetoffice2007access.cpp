/*
 * Runs the Office 2007 refresh and then replaces its caption, border and header colours, but only
 * while a package is loaded.
 */
#include "toolkit/tabmanager/tabcolorsetoffice2007access.h"

void CTKTabColorSetOffice2007Access::RefreshMetrics() {
  CTKTabColorSetOffice2007::RefreshMetrics();
  CTKResourceImages* pImages = LoadedImages();
  if (!pImages) return;
  m_clrNormalText.SetStandardValue(RGB(0, 0, 0));
  m_clrSelectedText.SetStandardValue(RGB(0, 0, 0));
  m_clrHighlightText.SetStandardValue(RGB(0, 0, 0));
  ReadColor(pImages, m_clrFrameBorder, u"TabManager", u"AccessBorder");
  ReadColor(pImages, m_clrTabSelectedBorder, u"TabManager", u"AccessBorder");
  ReadFace(pImages, m_clrHeaderFace, u"TabManager", u"AccessHeader");
  ReadFace(pImages, m_clrAutoHideFace, u"TabManager", u"AccessHeader");
  // Read from the package so that button text keeps the ribbon colour instead of the black just
  // given to the captions.
  ReadColor(pImages, m_clrNavigateButtonText, u"Ribbon", u"TabNormalText");
}
