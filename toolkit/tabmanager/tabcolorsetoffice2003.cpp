/*
 * Colours tabs from one of three fixed schemes, or from system and toolkit colours when no scheme
 * applies. RefreshMetrics fills the system values, lets ApplyScheme overwrite them, and records
 * the outcome in m_bLunaTheme, which FillNavigateButton later uses to choose gradients or flat
 * faces. Entries derived from others are computed after the scheme has been applied.
 */
#include "toolkit/tabmanager/tabcolorsetoffice2003.h"

#include "platform/gdi/syscolors.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/tabmanager/tabappearance.h"

namespace {

// The Office 2003 navigate-button gradients with the scheme colours.
constexpr COLORREF kNavigatePressedLight = RGB(254, 142, 75);
constexpr COLORREF kNavigatePressedDark = RGB(255, 207, 139);
constexpr COLORREF kNavigateHotLight = RGB(255, 242, 200);
constexpr COLORREF kNavigateHotDark = RGB(255, 212, 151);

// One scheme's colours of the Office 2003 family.
struct SchemeColors {
  // The scheme constants are initialised by position, so a change in the order of these fields
  // must be made in all three tables.
  COLORREF frameBorder, darkShadow, shadow, navigateFrame;
  // In all three schemes the second header colour is the brighter one: blue runs from (196, 218,
  // 250) to (252, 253, 254).
  COLORREF headerLight, headerDark, secondLight, secondDark;
  COLORREF normalFace, hotFace;
};

constexpr SchemeColors kSchemeBlue = {RGB(59, 97, 156),   RGB(0, 53, 154),    RGB(117, 166, 241), RGB(0, 0, 128),
                                      RGB(196, 218, 250), RGB(252, 253, 254), RGB(158, 190, 245), RGB(196, 218, 250),
                                      RGB(162, 192, 246), RGB(255, 240, 201)};
constexpr SchemeColors kSchemeOlive = {RGB(96, 128, 88),   RGB(96, 119, 107),  RGB(176, 194, 140), RGB(63, 93, 56),
                                       RGB(228, 241, 242), RGB(252, 254, 254), RGB(217, 217, 167), RGB(228, 241, 242),
                                       RGB(208, 222, 170), RGB(255, 240, 199)};
constexpr SchemeColors kSchemeSilver = {RGB(124, 124, 148), RGB(118, 116, 146), RGB(186, 185, 206), RGB(75, 75, 111),
                                        RGB(243, 243, 247), RGB(252, 254, 254), RGB(215, 215, 229), RGB(243, 243, 247),
                                        RGB(217, 217, 230), RGB(255, 238, 194)};

// Royale and Aero share the blue table. None and Auto give null, which sends RefreshMetrics to the
// system colours.
const SchemeColors* SchemeOf(TKColorScheme scheme) {
  switch (scheme) {
    case TKColorScheme::LunaOlive:
      return &kSchemeOlive;
    case TKColorScheme::LunaSilver:
      return &kSchemeSilver;
    case TKColorScheme::LunaBlue:
    case TKColorScheme::Royale:
    case TKColorScheme::Aero:
      return &kSchemeBlue;
    case TKColorScheme::None:
    case TKColorScheme::Auto:
      break;
  }
  return nullptr;
}

}  // namespace

void CTKTabColorSetOffice2003::RefreshMetrics() {
  CTKTabColorSetDefault::RefreshMetrics();
  // Cleared on every refresh, so a scheme that no longer applies does not keep its gradients.
  m_bLunaTheme = FALSE;
  m_clrHeaderFace.SetStandardColors(Sys(COLOR_BTNFACE),
                                    CTKColorManager::MixColors(Sys(COLOR_BTNFACE), Sys(COLOR_WINDOW), 205));
  m_clrStateButtonSelected.SetStandardColor(Sys(kToolkitHotFace));
  m_clrStateButtonFrame.SetStandardColor(Sys(kToolkitStateFrame));
  m_clrButtonHighlighted.SetStandardValue(Sys(kToolkitHotFace));
  m_clrButtonPressed.SetStandardValue(Sys(kToolkitPressed));
  m_clrHighlightText.SetStandardValue(Sys(COLOR_BTNTEXT));
  // Only ApplyScheme gives this a colour; the reset removes the frame of an earlier scheme.
  m_clrNavigateButtonBorder.SetStandardValue(kNone);

  // ApplyScheme both writes the colours and reports success, so it is called only when Luna
  // colours are allowed, and only after the defaults it overwrites.
  if (!LunaColorsDisabled() && ApplyScheme(GetColorManager()->GetCurrentTheme())) {
    m_bLunaTheme = TRUE;
    m_clrButtonPressed.SetStandardValue(RGB(254, 142, 75));
  } else {
    m_clrButtonSelected.SetStandardValue(Sys(kToolkitHotFace));
  }
  // Runs after the scheme because the frame border may come from it: with blue, entries 0 to 2
  // become (59, 97, 156) and 3 to 5 kNone.
  for (int i = 0; i < 6; ++i) {
    m_csExcelSelected[i].SetStandardValue(i < 3 ? m_clrFrameBorder.GetColor() : kNone);
    m_csExcelNormal[i].SetStandardValue(m_csExcelSelected[i].GetColor());
  }
  m_clrAutoHideFace.SetStandardFrom(m_clrHeaderFace);
  // Must stay last, or the header gradient would win. A plain button face also meets the condition
  // under which the base FillHeader lets the parent's background show.
  if (OwnerAppearance() == TKTabAppearance::StateButtons) {
    m_clrHeaderFace.SetStandardColor(Sys(COLOR_BTNFACE));
    m_clrAutoHideFace.SetStandardColor(Sys(COLOR_BTNFACE));
  }
}

COLORREF CTKTabColorSetOffice2003::FillItem(CDC* pDC, CRect rc, const TKTabItemLook& look) {
  // Pressed outranks hot, and both replace the selected or own colour, so a tab whose own colour
  // is kNone is still filled while hot or pressed.
  COLORREF clr = GetItemColor(look);
  if (look.bPressed) clr = m_clrButtonPressed.GetColor();
  else if (look.bHot) clr = m_clrButtonHighlighted.GetColor();
  if (clr == kNone) return clr;
  FillGradient(pDC, rc, CTKColorManager::MixColors(clr, RGB(255, 255, 255), 300), clr, look.nPosition);
  // Returns the unmixed colour, the dark end of the gradient, not the lightened one.
  return clr;
}

void CTKTabColorSetOffice2003::FillNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect& rc) {
  const BOOL bPressed = IsButtonPressed(pButton), bHot = IsButtonHot(pButton);
  // Pressed but dragged off the button: it shows the hot face.
  const BOOL bPressedFace = bPressed && bHot;
  // Pressed and hot gives the pressed face; either one alone gives the hot face; neither draws no
  // face, and only the glyph colour is set.
  const BOOL bHotFace = !bPressedFace && (bPressed || bHot);
  if (bPressedFace || bHotFace) {
    if (m_bLunaTheme) {
      if (bPressedFace) GetDrawHelpers()->GradientFill(pDC, rc, kNavigatePressedLight, kNavigatePressedDark, FALSE);
      else GetDrawHelpers()->GradientFill(pDC, rc, kNavigateHotLight, kNavigateHotDark, FALSE);
      const COLORREF clrFrame = m_clrNavigateButtonBorder.GetColor();
      Frame(pDC, rc, clrFrame, clrFrame);
    } else {
      pDC->FillSolidRect(rc, Sys(bPressedFace ? kToolkitNavigatePressedFace : kToolkitNavigateHotFace));
      const COLORREF clrFrame = Sys(bPressedFace ? kToolkitNavigatePressedFrame : kToolkitNavigateHotFrame);
      Frame(pDC, rc, clrFrame, clrFrame);
    }
  }
  COLORREF clrGlyph = Sys(COLOR_BTNTEXT);
  // The glyph follows the mouse: a button held down with the mouse elsewhere keeps the button text
  // colour on its hot face.
  if (bPressed && bHot) clrGlyph = Sys(kToolkitNavigatePressedGlyph);
  else if (bHot) clrGlyph = Sys(kToolkitNavigateHotGlyph);
  pDC->SetTextColor(clrGlyph);
}

BOOL CTKTabColorSetOffice2003::ApplyScheme(TKColorScheme scheme) {
  const SchemeColors* pScheme = SchemeOf(scheme);
  // The lookup precedes every write, so a FALSE result leaves the colours as RefreshMetrics set
  // them.
  if (!pScheme) return FALSE;
  const SchemeColors& s = *pScheme;
  CTKTabColorSetOffice2003& set = *this;
  set.m_clrFrameBorder.SetStandardValue(s.frameBorder);
  set.m_clrTabSelectedBorder.SetStandardValue(s.frameBorder);
  set.m_csPropertyPage[2].SetStandardValue(s.darkShadow);
  set.m_clrTabBorder.SetStandardValue(s.darkShadow);
  set.m_csPropertyPage[1].SetStandardValue(s.shadow);
  set.m_clrTabHighlight.SetStandardValue(s.shadow);
  set.m_clrTabInnerHighlight.SetStandardValue(RGB(255, 255, 255));
  // This face and the selected one below are the same in all schemes; the frame around it is the
  // scheme's own, such as (63, 93, 56) for olive.
  set.m_clrStateButtonSelected.SetStandardColor(RGB(255, 192, 111));
  set.m_clrStateButtonFrame.SetStandardColor(s.navigateFrame);
  set.m_clrNavigateButtonBorder.SetStandardValue(s.navigateFrame);
  set.m_clrHeaderFace.SetStandardColors(s.headerLight, s.headerDark);
  set.m_clrAutoHideFace.SetStandardColors(s.secondLight, s.secondDark);
  set.m_clrButtonNormal.SetStandardValue(s.normalFace);
  set.m_clrButtonSelected.SetStandardValue(RGB(255, 194, 115));
  set.m_clrButtonHighlighted.SetStandardValue(s.hotFace);
  return TRUE;
}
