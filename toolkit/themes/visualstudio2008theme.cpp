/*
 * Paints hot popup items, menu-bar items, popup separators and the popup icon column in colours
 * picked by the current colour scheme, and leaves other drawing to the Whidbey and Office 2003
 * classes. RefreshMetrics is the source of those colours: it lets the base fill its values, lays
 * defaults from the colour table over them and then applies the scheme's own set. The drawing
 * methods read the results, so RefreshMetrics has to run before they paint and again when the
 * scheme changes. Popup layout is shared too: the text padding set in the constructor places the
 * separators.
 */
#include "toolkit/themes/visualstudio2008theme.h"

#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/shadowmanager.h"

#include "toolkit/themes/gradientlookcolors.h"

using namespace tkoffice;
using namespace tkgradientlook;

namespace {

// Visual Studio 2008 hot popup items by scheme.
struct PopupHotColors {
  // The frame around a hot popup item, stored in m_clrPopupItemHotBorder.
  COLORREF border;
  Gradient hot;
  // The strip behind popup icons; two equal colours, as in the blue set, give a flat fill.
  Gradient iconColumn;
};
constexpr PopupHotColors kVS2008Blue = {
    RGB(152, 181, 226), {RGB(239, 243, 250), RGB(193, 210, 238)}, {RGB(241, 241, 241), RGB(241, 241, 241)}};
constexpr PopupHotColors kVS2008Olive = {
    RGB(147, 160, 112), {RGB(239, 242, 227), RGB(194, 207, 158)}, {RGB(247, 246, 239), RGB(233, 230, 214)}};
constexpr PopupHotColors kVS2008Silver = {
    RGB(255, 192, 111), {RGB(255, 246, 204), RGB(255, 194, 115)}, {RGB(232, 233, 242), RGB(193, 193, 211)}};
constexpr PopupHotColors kVS2008Aero = {
    RGB(150, 217, 249), {RGB(241, 248, 251), RGB(186, 228, 246)}, {RGB(244, 247, 252), RGB(212, 216, 230)}};
// Colour table indexes, matched by position with kVS2008AeroColors: index 31, the seventh, goes
// with RGB(182, 228, 247). Both arrays hold 14 entries and must be changed together.
constexpr int kVS2008AeroIndexes[] = {53, 38, 39, 40, 41, 43, 31, 32, 50, 37, 33, 36, 30, 47};
constexpr COLORREF kVS2008AeroColors[] = {
    RGB(240, 240, 240), RGB(160, 160, 180), RGB(160, 160, 180), RGB(128, 128, 128), RGB(240, 240, 240),
    RGB(160, 160, 160), RGB(182, 228, 247), RGB(41, 153, 255),  RGB(41, 153, 255),  RGB(48, 127, 177),
    RGB(206, 237, 250), RGB(206, 237, 250), RGB(233, 236, 250), RGB(0, 0, 0)};

}  // namespace

// The shadow options live in the shadow manager, not in the theme, so this assignment replaces
// whatever options it held.
CTKVisualStudio2008Theme::CTKVisualStudio2008Theme() {
  m_nPopupBarTextPadding = 10;
  GetShadowManager()->m_nOptions = kShadowUnderPopups;
}

TKPaintTheme CTKVisualStudio2008Theme::GetBaseTheme() { return TKPaintTheme::VisualStudio2008; }

// The order matters: each later step overwrites an earlier one, from the base's values through the
// table colours to the scheme's.
void CTKVisualStudio2008Theme::RefreshMetrics() {
  CTKWhidbeyTheme::RefreshMetrics();
  Set(m_grcPopupIconColumn, CTKColorManager::MixColors(GetColor(kFace), GetColor(kWindow), 40), GetColor(kFace));
  // Defaults for schemes without a set of their own: a flat highlight fill with highlight text.
  // The known schemes replace them below.
  m_grcPopupItemHot.SetStandardColor(GetColor(kHighlight));
  m_clrPopupItemHotBorder.SetStandardValue(GetColor(kHighlight));
  m_clrPopupItemHotText.SetStandardValue(GetColor(kHighlightText));
  const TKColorScheme nScheme = GetColorManager()->GetCurrentTheme();
  const PopupHotColors* pHot = nullptr;
  // Royale shares the blue set.
  if (nScheme == kSchemeBlue || nScheme == kSchemeRoyale) pHot = &kVS2008Blue;
  else if (nScheme == kSchemeOlive) pHot = &kVS2008Olive;
  else if (nScheme == kSchemeSilver) pHot = &kVS2008Silver;
  else if (nScheme == kSchemeAero) pHot = &kVS2008Aero;
  // An unlisted scheme keeps the defaults set above.
  if (!pHot) return;
  m_clrPopupItemHotBorder.SetStandardValue(pHot->border);
  Set(m_grcPopupItemHot, pHot->hot);
  // The schemes' hot gradients are light, so the text turns black instead of keeping the highlight
  // text colour.
  m_clrPopupItemHotText.SetStandardValue(RGB(0, 0, 0));
  Set(m_grcPopupIconColumn, pHot->iconColumn);
  // Comparing the pointer tells which set was chosen, so Royale gets the blue extras too. Olive
  // has no extras.
  if (pHot == &kVS2008Blue) {
    m_grcExpandedIconColumn.SetStandardColor(RGB(215, 227, 234));
    const COLORREF clr = RGB(221, 231, 238);
    SetColorTableEntries(1, &kMenuLabel, &clr);
  } else if (pHot == &kVS2008Silver) {
    const COLORREF clr = RGB(110, 109, 143);
    SetColorTableEntries(1, &kSeparator, &clr);
    Set(m_grcPoppedUp, RGB(232, 233, 241), RGB(192, 191, 209));
  } else if (pHot == &kVS2008Aero) {
    Set(m_grcDockBar, RGB(233, 236, 250), RGB(244, 247, 252));
    m_clrToolBarShadow.SetStandardValue(RGB(181, 190, 206));
    Set(m_grcToolBarFace, RGB(250, 250, 253), RGB(196, 203, 219), 0.75f);
    m_clrFloatingCaption.SetStandardValue(RGB(128, 128, 128));
    Set(m_grcPoppedUp, RGB(255, 255, 255), RGB(118, 184, 219));
    Set(m_grcExpandButton, RGB(195, 202, 218), RGB(233, 236, 250), 0.75f);
    m_clrStatusPaneBorder.SetStandardValue(RGB(160, 160, 180));
    GetShadowManager()->m_clrShadow = RGB(0, 0, 0);
    Set(m_clrDisabledIcon, RGB(244, 247, 252), RGB(113, 124, 152));
    SetEntries(this, kVS2008AeroIndexes, kVS2008AeroColors);
    Set(m_grcChecked, RGB(237, 248, 253), RGB(129, 192, 224));
    Set(m_grcPressed, RGB(228, 245, 252), RGB(124, 177, 204));
    Set(m_grcSelected, RGB(237, 248, 253), RGB(129, 192, 224));
    // Makes DrawRectangle fill hot menu-bar items with the m_grcSelected gradient instead of the
    // flat kHotFill colour.
    m_bSchemeColors = TRUE;
  }
}

// Goes with the hot popup fill in DrawRectangle. A disabled hot item still gets that fill there,
// but its text colour comes from the base because nEnabled is required here.
COLORREF CTKVisualStudio2008Theme::GetRectangleTextColor(const TKControlStates& states, TKBarType barType,
                                                         TKBarPosition barPosition) {
  if (barType == TKBarType::Popup && barPosition == TKBarPosition::Popup && states.nSelected && states.nEnabled &&
      !states.nPressed)
    return m_clrPopupItemHotText.GetColor();
  return CTKOffice2003Theme::GetRectangleTextColor(states, barType, barPosition);
}

// The cases run from the most specific to the base's drawing, and each one returns. A selected
// popup item whose submenu is open therefore gets the hot look, not the popped-up one.
void CTKVisualStudio2008Theme::DrawRectangle(CDC* pDC, CRect rc, const TKControlStates& states, TKBarType barType,
                                             TKBarPosition barPosition) {
  if (!pDC) return;
  const bool bPlainHot = states.nSelected && !states.nChecked && !states.nPressed;
  if (barType == TKBarType::Popup && barPosition == TKBarPosition::Popup && bPlainHot) {
    CRect rcInner(rc);
    // The fill stays one pixel inside, leaving the outermost ring to the rounded frame.
    rcInner.DeflateRect(1, 1);
    FillGradient(pDC, rcInner, m_grcPopupItemHot, FALSE);
    TKDrawRoundedFrame(pDC, rc, m_clrPopupItemHotBorder.GetColor());
    return;
  }
  if (barType == TKBarType::MenuBar && states.nEnabled) {
    // Tested before the hot case, since an item with its menu open may be selected as well.
    if (states.nPopuped) {
      FillGradient(pDC, rc, m_grcPoppedUp, FALSE);
      return;
    }
    if (bPlainHot) {
      // Three nested layers: the border colour outside, a one-pixel ring of window colour, then
      // the hot fill. In an item of 60 by 20 the fill covers 56 by 16.
      FillRectIndexed(pDC, rc, kHotBorder, kTKColorNone);
      // Corner pixels halfway between border and window colour soften the square outline. The
      // inner layers start one pixel in and leave them alone.
      const COLORREF clrCorner = CTKColorManager::MixColors(GetColor(kHotBorder), GetColor(kWindow), 50);
      pDC->SetPixel(rc.left, rc.top, clrCorner);
      pDC->SetPixel(rc.right - 1, rc.top, clrCorner);
      pDC->SetPixel(rc.left, rc.bottom - 1, clrCorner);
      pDC->SetPixel(rc.right - 1, rc.bottom - 1, clrCorner);
      CRect rcLight(rc);
      rcLight.DeflateRect(1, 1);
      FillRectIndexed(pDC, rcLight, kWindow, kTKColorNone);
      rcLight.DeflateRect(1, 1);
      if (m_bSchemeColors) FillGradient(pDC, rcLight, m_grcSelected, FALSE);
      else pDC->FillSolidRect(rcLight, GetColor(kHotFill));
      return;
    }
  }
  // Menu-bar items that are popped up have already returned, so this frames items elsewhere, such
  // as a toolbar button with its menu open.
  if (states.nPopuped && states.nEnabled) {
    FillGradientFramed(pDC, rc, m_grcPoppedUp, kHotBorder, FALSE);
    return;
  }
  CTKOffice2003Theme::DrawRectangle(pDC, rc, states, barType, barPosition);
}

// Popup separators answer a zero size whether drawn or only measured; they are painted in the
// space just before the control's rectangle.
CSize CTKVisualStudio2008Theme::DrawCommandBarSeparator(CDC* pDC, CTKCommandBar* pBar, CTKControl* pControl,
                                                        BOOL bDraw) {
  if (!pBar || pBar->GetType() != TKBarType::Popup || pBar->GetPosition() != TKBarPosition::Popup)
    return CTKWhidbeyTheme::DrawCommandBarSeparator(pDC, pBar, pControl, bDraw);
  if (bDraw && pDC && pControl) {
    const CRect rcControl = pControl->GetRect();
    if (pControl->GetWrap()) {
      // A new column: the line down the column's left.
      const CRect rcRow = pControl->GetRowRect();
      DrawVerticalLine(pDC, rcControl.left - 2, rcRow.top - 1, rcRow.bottom + 1, GetColor(kSeparator));
      DrawVerticalLine(pDC, rcControl.left - 1, rcRow.top - 1, rcRow.bottom + 1, GetColor(kHilight));
      return CSize(0, 0);
    }
    // Starts the line past the icon strip, near the text: with the control at 0 and a gripper
    // width of 24 it begins at 0 + 24 + 10 - 1 = 33.
    const int nStart = rcControl.left + GetPopupBarGripperWidth(pBar) + m_nPopupBarTextPadding - 1;
    DrawHorizontalLine(pDC, nStart, rcControl.top - 2, rcControl.right + 1, GetColor(kSeparator));
    // The light line directly under the dark one gives an etched look.
    DrawHorizontalLine(pDC, nStart, rcControl.top - 1, rcControl.right + 1, GetColor(kHilight));
  }
  return CSize(0, 0);
}

// Widens the rectangle by one pixel at the left and right for controls on popups; the height stays
// as it is.
void CTKVisualStudio2008Theme::AdjustExcludeRect(CRect& rc, CTKControl* pControl, BOOL) {
  if (pControl && pControl->GetParent() && pControl->GetParent()->GetType() == TKBarType::Popup) rc.InflateRect(1, 0);
}

CRect CTKVisualStudio2008Theme::GetCommandBarBorders(CTKCommandBar* pBar) {
  if (pBar && pBar->GetType() == TKBarType::Popup && pBar->GetPosition() == TKBarPosition::Popup)
    return CRect(4, 3, 4, 3);
  return CTKWhidbeyTheme::GetCommandBarBorders(pBar);
}

void CTKVisualStudio2008Theme::FillPopupIconColumn(CDC* pDC, int x, int y, int nWidth, int nHeight, BOOL bExpanded) {
  if (!pDC) return;
  CTKWhidbeyTheme::FillPopupIconColumn(pDC, x, y, nWidth, nHeight, bExpanded);
  // Both lines lie just outside the column: for x = 0 and a width of 24 they are at 24 and 25. The
  // base fills first, so its fill cannot cover them.
  DrawVerticalLine(pDC, x + nWidth, y, y + nHeight, GetColor(kSeparator));
  DrawVerticalLine(pDC, x + nWidth + 1, y, y + nHeight, GetColor(kHilight));
}
