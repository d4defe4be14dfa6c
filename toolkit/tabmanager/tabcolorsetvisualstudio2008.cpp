/*
 * Puts button-face colours over the Office 2003 set and then looks up the current theme in a table
 * of selected, hot and border colours. A matching row also turns on the gradient flag, which
 * FillItem reads to give unselected items a gradient as well. While the base set uses a scheme
 * table, the refresh stops early and none of this applies.
 */
#include "toolkit/tabmanager/tabcolorsetvisualstudio2008.h"

#include "platform/gdi/syscolors.h"

namespace {

// The selected item's gradient starts near white.
constexpr COLORREF kVs2008GradientLight = RGB(253, 253, 253);

}  // namespace

COLORREF CTKTabColorSetVisualStudio2008::FillItem(CDC* pDC, CRect rc, const TKTabItemLook& look) {
  COLORREF clr = GetItemColor(look);
  // An item that is both hot and selected keeps the colour GetItemColor gave it.
  if (look.bHot && !look.bSelected) clr = m_clrButtonHighlighted.GetColor();
  // With kNone nothing is painted, and the caller receives kNone back.
  if (clr == kNone) return clr;
  if (m_bGradientItems || look.bSelected) FillGradient(pDC, rc, kVs2008GradientLight, clr, look.nPosition);
  else pDC->FillSolidRect(rc, clr);
  return clr;
}

void CTKTabColorSetVisualStudio2008::RefreshMetrics() {
  CTKTabColorSetOffice2003::RefreshMetrics();
  m_bGradientItems = FALSE;
  if (m_bLunaTheme) return;
  m_clrButtonSelected.SetStandardValue(Sys(COLOR_BTNFACE));
  m_clrButtonNormal.SetStandardValue(Sys(COLOR_BTNFACE));
  m_clrHeaderFace.SetStandardColor(Sys(COLOR_BTNFACE));
  m_clrButtonHighlighted.SetStandardValue(Sys(COLOR_WINDOW));
  m_clrButtonPressed.SetStandardValue(Sys(kToolkitPressed));
  m_clrSelectedText.SetStandardValue(Sys(COLOR_WINDOWTEXT));
  m_clrHighlightText.SetStandardValue(Sys(COLOR_BTNTEXT));
  m_clrTabSelectedBorder.SetStandardValue(Sys(kToolkitBorderVs2005));
  m_clrFrameBorder.SetStandardValue(Sys(kToolkitBorderVs2005));
  struct ThemeRow {
    TKColorScheme nTheme;
    COLORREF selected, hot, border;
  };
  static constexpr ThemeRow kRows[] = {
      {TKColorScheme::LunaOlive, RGB(141, 198, 182), RGB(175, 175, 142), RGB(147, 160, 112)},
      {TKColorScheme::LunaSilver, RGB(225, 226, 236), RGB(255, 201, 128), RGB(147, 145, 176)},
      {TKColorScheme::Aero, RGB(250, 230, 210), RGB(129, 208, 241), RGB(105, 161, 191)},
      {TKColorScheme::LunaBlue, RGB(193, 210, 238), RGB(167, 191, 227), RGB(152, 181, 226)},
      {TKColorScheme::Royale, RGB(193, 210, 238), RGB(167, 191, 227), RGB(152, 181, 226)},
  };
  const TKColorScheme nTheme = GetColorManager()->GetCurrentTheme();
  // A theme without a row keeps the button-face colours and plain unselected items. LunaOlive, for
  // example, takes RGB(141, 198, 182) for the selected item and RGB(147, 160, 112) for both
  // borders.
  for (const ThemeRow& row : kRows) {
    if (row.nTheme != nTheme) continue;
    m_clrButtonSelected.SetStandardValue(row.selected);
    m_clrButtonHighlighted.SetStandardValue(row.hot);
    m_clrFrameBorder.SetStandardValue(row.border);
    // Only Aero changes the normal face; the other rows leave it at the button face.
    if (nTheme == TKColorScheme::Aero) m_clrButtonNormal.SetStandardValue(RGB(152, 180, 210));
    m_bGradientItems = TRUE;
    m_clrTabSelectedBorder.SetStandardValue(row.border);
  }
}
