/*
 * Paints command bars, menus and the status bar in one fixed palette that does not follow the
 * system's colour scheme, with a plainer variant before Vista. RefreshMetrics loads the palette
 * into the inherited colour entries and table and sets m_bSchemeColors from the system version.
 * The drawing methods then use that flag to choose between gradients and flat fills, so it has to
 * run before they paint. Cases without a look of their own go to the Office 2003 or Office base
 * class.
 */
#include "toolkit/themes/visualstudio2010theme.h"

#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/statusbar.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/osversioninfo.h"
#include "toolkit/common/shadowmanager.h"
#include "toolkit/common/winthemewrapper.h"

#include "toolkit/themes/gradientlookcolors.h"

using namespace tkoffice;
using namespace tkgradientlook;

namespace {

// Visual Studio 2010's fixed colours.
constexpr int kVS2010Indexes[] = {53, 38, 39, 40, 41, 43, 31, 32, 50, 37, 33, 36, 30, 47, 51, 52, 12, 56, 58, 60, 35, 46};
// Matched by position with the 22 entries of kVS2010Indexes: the last, index 46, goes with RGB(28,
// 42, 63). Adding or removing a colour means doing the same there.
constexpr COLORREF kVS2010Colors[] = {
    RGB(133, 145, 162), RGB(97, 115, 140),  RGB(133, 145, 162), RGB(128, 128, 128), RGB(221, 226, 232),
    RGB(155, 167, 183), RGB(255, 243, 206), RGB(231, 195, 99),  RGB(229, 195, 101), RGB(229, 195, 101),
    RGB(255, 235, 165), RGB(255, 239, 189), RGB(188, 199, 216), RGB(0, 0, 0),       RGB(156, 170, 193),
    RGB(96, 114, 140),  RGB(47, 65, 95),    RGB(233, 236, 238), RGB(128, 128, 128), RGB(128, 128, 128),
    RGB(128, 128, 128), RGB(28, 42, 63)};
// Before Vista the bars look plainer.
constexpr int kVS2010XPIndexes[] = {41, 43, 38, 39, 46};
// Laid over the main table for five of its indexes, so it must be applied second: index 46 then
// changes from RGB(28, 42, 63) to RGB(24, 40, 57).
constexpr COLORREF kVS2010XPColors[] = {RGB(239, 239, 239), RGB(156, 166, 181), RGB(99, 113, 140), RGB(132, 146, 165),
                                        RGB(24, 40, 57)};
// The same colour that RefreshMetrics gives m_clrStatusPaneBorder, so a pane border in that colour
// blends into the bar.
constexpr COLORREF kVS2010StatusBack = RGB(41, 57, 85);
// One gripper dot of two by two pixels: top left, top right, bottom left, bottom right.
constexpr COLORREF kVS2010StatusDots[4] = {RGB(248, 249, 250), RGB(198, 206, 221), RGB(227, 231, 238),
                                           RGB(170, 183, 205)};

}  // namespace

CTKVisualStudio2010Theme::CTKVisualStudio2010Theme() {
  m_nPopupBarTextPadding = 10;
  GetShadowManager()->m_nOptions = kShadowUnderPopups;
  m_bNoLightDots = TRUE;
  m_bSingleLineSeparators = TRUE;
  // DrawStatusBarGripper needs this as well as a themed application before it draws its own dots.
  m_bThemedStatusBar = TRUE;
  m_nSeparatorInset = 2;
}

TKPaintTheme CTKVisualStudio2010Theme::GetBaseTheme() { return TKPaintTheme::VisualStudio2010; }

// The base runs first because most of what it sets is replaced here. The block for older systems
// has to stay after the general colours, which it partly overwrites.
void CTKVisualStudio2010Theme::RefreshMetrics() {
  CTKOffice2003Theme::RefreshMetrics();
  m_grcToolBarFace.SetStandardColor(RGB(188, 199, 216));
  m_grcDockBar.SetStandardColor(RGB(156, 170, 193));
  m_clrToolBarShadow.SetStandardValue(RGB(201, 210, 225));
  m_clrFloatingCaption.SetStandardValue(RGB(72, 92, 127));
  m_grcPoppedUp.SetStandardColor(RGB(233, 236, 238));
  m_grcExpandButton.SetStandardColor(RGB(213, 220, 232));
  Set(m_grcExpandedIconColumn, RGB(203, 221, 246), RGB(121, 161, 220));
  Set(m_grcSelectedPopupControl, RGB(227, 239, 254), RGB(129, 169, 226));
  GetShadowManager()->m_clrShadow = RGB(0, 0, 0);
  m_clrTearOffGripper.SetStandardValue(RGB(169, 199, 240));
  Set(m_clrDisabledIcon, RGB(221, 227, 235), RGB(95, 100, 108));
  SetEntries(this, kVS2010Indexes, kVS2010Colors);
  // The floating frame takes the caption's colour, read back from the entry set above, so the
  // caption must be set before this line.
  const COLORREF clrCaption = m_clrFloatingCaption.GetColor();
  SetColorTableEntries(1, &kFloatingFrame, &clrCaption);
  m_grcPopupIconColumn.SetStandardColor(RGB(233, 236, 238));
  // A version object set on the theme takes precedence over the system's own, which lets the
  // plainer look be chosen on a newer system.
  const CTKOSVersionInfo* pVersion = m_pOSVersion ? m_pOSVersion : GetOSVersionInfo();
  m_bSchemeColors = pVersion->IsWinVistaOrLater();
  Set(m_grcChecked, RGB(255, 251, 241), RGB(255, 238, 190));
  m_grcPressed.SetStandardColor(RGB(255, 232, 166));
  Set(m_grcSelected, RGB(255, 252, 242), RGB(255, 236, 181));
  m_clrStatusPaneBorder.SetStandardValue(RGB(41, 57, 85));
  m_clrStatusTextColor = RGB(255, 255, 255);
  m_clrSeparator.SetStandardValue(RGB(190, 195, 203));
  // Before Vista: flat fills in slightly different shades, replacing values set a few lines
  // earlier.
  if (!m_bSchemeColors) {
    m_grcDockBar.SetStandardColor(RGB(173, 186, 206));
    m_grcToolBarFace.SetStandardColor(RGB(189, 199, 222));
    m_clrToolBarShadow.SetStandardValue(RGB(206, 211, 231));
    SetEntries(this, kVS2010XPIndexes, kVS2010XPColors);
    m_clrSeparator.SetStandardValue(RGB(189, 195, 206));
  }
  // Comes last, when both the general and the older systems' colours are in place.
  RebuildExpandBead();
}

// Goes to CTKOfficeTheme by name, not to the CTKOffice2003Theme used for most other fallbacks
// here.
COLORREF CTKVisualStudio2010Theme::GetRectangleTextColor(const TKControlStates& states, TKBarType barType,
                                                         TKBarPosition barPosition) {
  return CTKOfficeTheme::GetRectangleTextColor(states, barType, barPosition);
}

void CTKVisualStudio2010Theme::AdjustExcludeRect(CRect& rc, CTKControl* pControl, BOOL bVertical) {
  CTKOfficeTheme::AdjustExcludeRect(rc, pControl, bVertical);
}

// Only plain hot items of popups and menu bars are drawn here. Checked, pressed and popped-up
// items go to the base, which works with the colours from RefreshMetrics.
void CTKVisualStudio2010Theme::DrawRectangle(CDC* pDC, CRect rc, const TKControlStates& states, TKBarType barType,
                                             TKBarPosition barPosition) {
  if (!pDC) return;
  const bool bPlainHot = states.nSelected && !states.nChecked && !states.nPressed;
  // Shared by both hot cases so that popups and menu bars switch between gradient and flat fill
  // together.
  auto fillHot = [&](CRect rcInner) {
    if (m_bSchemeColors) FillGradient(pDC, rcInner, m_grcSelected, FALSE);
    else pDC->FillSolidRect(rcInner, GetColor(kHotFill));
  };
  // nEnabled is not asked here, so a disabled popup item still shows the hot frame; the menu-bar
  // case below does require it.
  if (barType == TKBarType::Popup && barPosition == TKBarPosition::Popup && bPlainHot) {
    CRect rcInner(rc);
    rcInner.DeflateRect(1, 1);
    fillHot(rcInner);
    TKDrawRoundedFrame(pDC, rc, GetColor(kHotBorder));
    return;
  }
  if (barType == TKBarType::MenuBar && bPlainHot && states.nEnabled && !states.nPopuped) {
    TKDrawRoundedFrame(pDC, rc, GetColor(kHotBorder));
    CRect rcInner(rc);
    rcInner.DeflateRect(1, 1);
    // The saved state keeps the corner exclusion from affecting later drawing on the same DC. Each
    // SaveDC needs its RestoreDC before the return.
    const int nSaved = pDC->SaveDC();
    CTKDrawHelpers::ExcludeCorners(pDC, &rcInner);
    fillHot(rcInner);
    pDC->RestoreDC(nSaved);
    return;
  }
  CTKOffice2003Theme::DrawRectangle(pDC, rc, states, barType, barPosition);
}

// Three routes: menu bars that are not floating get a plain background, bars at positions 0 to 3 a
// rounded body over the dock colours, and the others the base's drawing.
void CTKVisualStudio2010Theme::FillCommandBarEntry(CDC* pDC, CTKCommandBar* pBar) {
  if (!pDC || !pBar || !pBar->GetSafeHwnd()) return;
  const TKBarPosition position = pBar->GetPosition();
  CRect rc;
  pBar->GetClientRect(&rc);
  if (pBar->GetType() == TKBarType::MenuBar && position != TKBarPosition::Floating) {
    if (m_bSchemeColors) {
      // A local gradient, so these two colours are not affected by changes to the theme's entries.
      CTKPaintManagerColorGradient menu;
      menu.SetStandardColors(RGB(200, 209, 224), RGB(174, 185, 205));
      FillGradient(pDC, rc, menu, TKIsVertical(position) || position == TKBarPosition::Popup);
    } else {
      pDC->FillSolidRect(rc, m_grcDockBar.clrDark.GetColor());
    }
    return;
  }
  const int nPosition = static_cast<int>(position);
  // Popups are turned away whatever their position, so the rounded body below is for docked bars
  // alone.
  if (nPosition < 0 || nPosition > 3 || pBar->GetType() == TKBarType::Popup) {
    CTKOffice2003Theme::FillCommandBarEntry(pDC, pBar);
    return;
  }
  pDC->FillSolidRect(rc, GetColor(kFace));
  // Painted before the body so that the dock's colours show in the strips and corners the body
  // leaves free.
  FillDockGradientBehind(pDC, pBar, rc);
  CRect rcBody(rc);
  // The gap lies at the bar's start: a horizontal bar of 200 by 26 gets a body from (2, 1) to
  // (200, 26), and a vertical one starts at (1, 2).
  if (TKIsVertical(position)) {
    rcBody.left += 1;
    rcBody.top += 2;
  } else {
    rcBody.left += 2;
    rcBody.top += 1;
  }
  const int nSaved = pDC->SaveDC();
  CTKDrawHelpers::ExcludeCorners(pDC, &rcBody);
  pDC->FillSolidRect(rcBody, m_grcToolBarFace.clrDark.GetColor());
  pDC->RestoreDC(nSaved);
  // Drawn after RestoreDC, so the corner exclusion used for the fill does not apply to the frame.
  TKDrawRoundedFrame(pDC, rcBody, m_clrToolBarShadow.GetColor());
}

// Popup separators are a single line and answer a zero size. Only the bar's type is tested, so the
// popup's position makes no difference.
CSize CTKVisualStudio2010Theme::DrawCommandBarSeparator(CDC* pDC, CTKCommandBar* pBar, CTKControl* pControl,
                                                        BOOL bDraw) {
  if (!pBar || pBar->GetType() != TKBarType::Popup)
    return CTKOffice2003Theme::DrawCommandBarSeparator(pDC, pBar, pControl, bDraw);
  if (bDraw && pDC && pControl) {
    const CRect rcControl = pControl->GetRect();
    if (pControl->GetWrap()) {
      const CRect rcRow = pControl->GetRowRect();
      // The control starts a new column, so the line runs down beside the whole row rectangle
      // instead of across the popup.
      DrawVerticalLine(pDC, rcControl.left - 2, rcRow.top - 1, rcRow.bottom + 1, m_clrSeparator.GetColor());
      return CSize(0, 0);
    }
    // With the control at 0 and a gripper width of 26 the line starts at 0 + 26 + 10 - 1 = 35,
    // past the icon strip.
    const int nStart = rcControl.left + GetPopupBarGripperWidth(pBar) + m_nPopupBarTextPadding - 1;
    DrawHorizontalLine(pDC, nStart, rcControl.top - 2, rcControl.right + 1, m_clrSeparator.GetColor());
  }
  return CSize(0, 0);
}

void CTKVisualStudio2010Theme::FillStatusBar(CDC* pDC, CTKStatusBar* pBar) {
  if (!pDC || !pBar || !pBar->GetSafeHwnd()) return;
  CRect rc;
  pBar->GetClientRect(&rc);
  pDC->FillSolidRect(rc, kVS2010StatusBack);
}

void CTKVisualStudio2010Theme::DrawStatusBarGripper(CDC* pDC, CRect rcClient) {
  if (!pDC) return;
  // Without visual styles the base's gripper is used.
  if (!(m_bThemedStatusBar && m_themeStatusBar->IsAppThemed())) {
    CTKOffice2003Theme::DrawStatusBarGripper(pDC, rcClient);
    return;
  }
  // Four, three, two and one dots from the bottom row up.
  for (int nRow = 0; nRow < 4; ++nRow)
    for (int nDot = 0; nDot < 4 - nRow; ++nDot) {
      // Dots are three pixels apart and end four pixels short of the edge: for a right edge of 200
      // they start at x = 194, 191, 188 and 185. Rows step upwards from the bottom in the same
      // way.
      const int x = rcClient.right - 4 - 3 * nDot - 2;
      const int y = rcClient.bottom - 4 - 3 * nRow - 2;
      pDC->SetPixel(x, y, kVS2010StatusDots[0]);
      pDC->SetPixel(x + 1, y, kVS2010StatusDots[1]);
      pDC->SetPixel(x, y + 1, kVS2010StatusDots[2]);
      pDC->SetPixel(x + 1, y + 1, kVS2010StatusDots[3]);
    }
}

// Popups get an even three-pixel border; the rest keep the base's.
CRect CTKVisualStudio2010Theme::GetCommandBarBorders(CTKCommandBar* pBar) {
  if (pBar && pBar->GetType() == TKBarType::Popup && pBar->GetPosition() == TKBarPosition::Popup)
    return CRect(3, 3, 3, 3);
  return CTKOffice2003Theme::GetCommandBarBorders(pBar);
}
