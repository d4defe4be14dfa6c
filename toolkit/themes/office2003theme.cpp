/*
 * Draws bars, docks, menus and buttons with colour gradients. RefreshMetrics first derives the
 * gradients from the system colours, then replaces them with one of three fixed schemes if the
 * current one has colours, and rebuilds the round bead of the popup's expand button from the
 * result. The painting methods read those members, with m_bSchemeColors deciding between gradients
 * and the flat look of CTKOfficeTheme for buttons. Docks, and the bars lying on them, compute
 * their background from the same dock rectangle, so changes to one side have to be made on the
 * other too.
 */
#include "toolkit/themes/office2003theme.h"

#include <algorithm>
#include <vector>

#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/dockbar.h"
#include "toolkit/commandbars/framehook.h"
#include "toolkit/commandbars/messagebar.h"
#include "toolkit/commandbars/statusbar.h"
#include "toolkit/common/winthemewrapper.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/common/shadowmanager.h"
#include "toolkit/themes/gradientlookcolors.h"

using namespace tkoffice;
using namespace tkgradientlook;

namespace {

constexpr int kStatusGripperPart = 3;
// The themed status gripper is drawn in the last 18 pixels of the bar.
constexpr int kStatusGripperWidth = 18;
constexpr int kOffice2003TearOffHeight = 9;
constexpr int kGripperSize = 6;
// Reported to layout in place of kGripperSize when the bar is vertical.
constexpr int kOffice2003VerticalGripperSize = 9;
constexpr int kFloatingGripperWidth = 8;
constexpr int kOffice2003FloatingGripperMinHeight = 25;
constexpr int kExpandButtonSize = 12;
// A floating bar's caption strip is at least this high.
constexpr int kFloatingCaptionMinHeight = 17;
constexpr int kPopupExpandHeight = 18;
// Two style bits, compared with == after masking, so a dock must have both set to match.
constexpr int kRightDockStyle = 0x4100;
// Fills the transparent cells of m_bead. GetExpandBeadPixel recognises these cells by the
// intensity table, not by this colour.
constexpr COLORREF kBeadMask = RGB(0, 255, 0);
constexpr int kBeadTransparent = 255;

// The colours a scheme gives the gradient look, one column of the table.
struct SchemeColors {
  // The three tables below initialise these fields by position, so inserting or moving a field
  // without changing every table gives colours to the wrong piece.
  Gradient dockBar, toolBarFace;
  COLORREF toolBarShadow, floatingCaption;
  Gradient poppedUp, expandButton, expandedColumn, selectedPopupControl;
  COLORREF statusPaneBorder, shadow;
  Gradient disabledIcon;
  COLORREF tearOffGripper;
  // The look's own table entries; those it shares with the panes' look
  // come from TKSchemeTableEntriesOf.
  COLORREF colors[6];
};

// The colour-table entries of SchemeColors::colors, in order.
constexpr int kSchemeIndexes[] = {53, 51, 52, 12, 56, 30};
// Computed from the index list so that the two cannot drift apart; the colors array in
// SchemeColors must still hold as many values.
constexpr int kSchemeIndexCount = sizeof(kSchemeIndexes) / sizeof(kSchemeIndexes[0]);

// The last row pairs up with kSchemeIndexes by position: its fourth colour, RGB(144, 153, 174),
// goes to table entry 12.
constexpr SchemeColors kBlue = {
    {RGB(158, 190, 245), RGB(196, 218, 250)},
    {RGB(221, 236, 254), RGB(129, 169, 226), 0.75f},
    RGB(59, 97, 156),
    RGB(42, 102, 201),
    {RGB(227, 239, 255), RGB(147, 181, 231)},
    {RGB(117, 166, 241), RGB(0, 53, 145), 0.75f},
    {RGB(203, 221, 246), RGB(121, 161, 220)},
    {RGB(227, 239, 254), RGB(129, 169, 226)},
    RGB(211, 211, 211),
    RGB(22, 30, 54),
    {RGB(233, 236, 242), RGB(97, 122, 172)},
    RGB(169, 199, 240),
    {RGB(203, 225, 252), RGB(216, 231, 252), RGB(158, 190, 245), RGB(144, 153, 174), RGB(189, 211, 247),
     RGB(196, 219, 249)},
};

// Same field order as the blue table; RefreshMetrics picks it for kSchemeOlive.
constexpr SchemeColors kOlive = {
    {RGB(217, 217, 167), RGB(242, 241, 228)},
    {RGB(244, 247, 222), RGB(183, 198, 145), 0.3f},
    RGB(96, 128, 88),
    RGB(116, 134, 94),
    {RGB(236, 240, 213), RGB(194, 206, 159)},
    {RGB(176, 194, 140), RGB(96, 119, 107), 0.3f},
    {RGB(230, 230, 209), RGB(164, 180, 120), 0.3f},
    {RGB(236, 240, 213), RGB(184, 198, 147)},
    RGB(211, 211, 211),
    RGB(31, 34, 25),
    {RGB(243, 244, 240), RGB(131, 144, 113)},
    RGB(197, 212, 159),
    {RGB(216, 227, 182), RGB(226, 231, 191), RGB(171, 192, 138), RGB(151, 160, 123), RGB(222, 227, 189),
     RGB(209, 222, 173)},
};

// Same field order again, used for kSchemeSilver.
constexpr SchemeColors kSilver = {
    {RGB(215, 215, 229), RGB(243, 243, 247)},
    {RGB(249, 249, 255), RGB(156, 155, 183), 0.75f},
    RGB(124, 124, 148),
    RGB(122, 121, 153),
    {RGB(233, 231, 241), RGB(186, 185, 205)},
    {RGB(179, 178, 200), RGB(118, 116, 146), 0.75f},
    {RGB(215, 215, 226), RGB(133, 131, 162)},
    {RGB(232, 232, 241), RGB(176, 174, 197)},
    RGB(236, 234, 218),
    RGB(36, 32, 41),
    {RGB(247, 245, 249), RGB(122, 121, 153)},
    RGB(192, 192, 211),
    {RGB(214, 211, 231), RGB(223, 223, 234), RGB(177, 176, 195), RGB(155, 154, 179), RGB(214, 215, 231),
     RGB(219, 218, 228)},
};

// Entries that schemes set to one grey.
constexpr int kSchemeGreyIndexes[] = {kDisabledChecked, kDisabledText, kDisabledMark};
// Written after the other scheme entries, so it has the last word on the three indexes above.
constexpr COLORREF kSchemeGrey = RGB(141, 141, 141);

// The expand bead's intensities, column by column (entry x * 16 + y);
// 255 is transparent.
constexpr unsigned char kBeadIntensities[CTKOffice2003Theme::kBeadSize * CTKOffice2003Theme::kBeadSize] = {
    255, 255, 255, 255, 233, 228, 223, 218, 214, 209, 204, 199, 255, 255, 255, 255,  // x = 0
    255, 242, 238, 233, 228, 223, 218, 214, 209, 204, 199, 194, 190, 185, 180, 255,  // x = 1
    255, 238, 233, 228, 223, 218, 214, 209, 204, 199, 194, 190, 185, 180, 168, 255,  // x = 2
    255, 233, 228, 223, 218, 214, 209, 204, 199, 194, 190, 185, 180, 168, 156, 255,  // x = 3
    233, 228, 223, 218, 214, 209, 204, 199, 194, 190, 185, 180, 168, 156, 144, 132,  // x = 4
    228, 223, 218, 214, 209, 204, 199, 194, 190, 185, 180, 168, 156, 144, 132, 120,  // x = 5
    223, 218, 214, 209, 204, 199, 194, 190, 185, 180, 168, 156, 144, 132, 120, 108,  // x = 6
    218, 214, 209, 204, 199, 194, 190, 185, 180, 168, 156, 144, 132, 120, 108,  96,  // x = 7
    214, 209, 204, 199, 194, 190, 185, 180, 168, 156, 144, 132, 120, 108,  96,  84,  // x = 8
    209, 204, 199, 194, 190, 185, 180, 168, 156, 144, 132, 120, 108,  96,  84,  72,  // x = 9
    204, 199, 194, 190, 185, 180, 168, 156, 144, 132, 120, 108,  96,  84,  72,  60,  // x = 10
    199, 194, 190, 185, 180, 168, 156, 144, 132, 120, 108,  96,  84,  72,  60,  48,  // x = 11
    255, 190, 185, 180, 168, 156, 144, 132, 120, 108,  96,  84,  72,  60,  48, 255,  // x = 12
    255, 185, 180, 168, 156, 144, 132, 120, 108,  96,  84,  72,  60,  48,  36, 255,  // x = 13
    255, 180, 168, 156, 144, 132, 120, 108,  96,  84,  72,  60,  48,  36,  24, 255,  // x = 14
    255, 255, 255, 255, 132, 120, 108,  96,  84,  72,  60,  48, 255, 255, 255, 255,  // x = 15
};

// Lets DrawRectangle show the selection on a disabled item when it was reached by keyboard; a
// disabled item selected in another way gets no such frame.
bool IsKeyboardSelection(int nSelected) {
  return nSelected == kTKSelectedKeyboard || nSelected == kTKSelectedKeyboardBack;
}

}  // namespace

// The gradients for checked, pressed and selected buttons are fixed here, and the refresh below
// does not set them, so they stay the same from scheme to scheme.
CTKOffice2003Theme::CTKOffice2003Theme() {
  m_iconsInfo.bUseFadedIcons = FALSE;
  m_iconsInfo.bIconsWithShadow = FALSE;
  m_bThemedStatusBar = TRUE;
  m_nPopupJoinColor = kPopupBack;
  Set(m_grcChecked, RGB(255, 213, 140), RGB(255, 173, 85));
  Set(m_grcPressed, RGB(254, 142, 75), RGB(255, 207, 139));
  Set(m_grcSelected, RGB(255, 242, 200), RGB(255, 212, 151));
}

TKPaintTheme CTKOffice2003Theme::GetBaseTheme() { return TKPaintTheme::Office2003; }

BOOL CTKOffice2003Theme::HasFloatingBarFace(CTKCommandBar* pBar) {
  // One of the low four bits is enough. A bar that is flat, or has none of these flags, is painted
  // without the caption and shaded rows in FillCommandBarEntry.
  constexpr DWORD kDockSideFlags = 0xF;
  return pBar && !IsFlatToolBar(pBar) && (pBar->GetFlags() & kDockSideFlags) != 0;
}

// Works in two passes, system colours first and scheme colours over them, so a system without a
// scheme still ends up with a full set. The base refresh has to come first because mix reads the
// colour table.
void CTKOffice2003Theme::RefreshMetrics() {
  CTKPaintManager::RefreshMetrics();
  CTKColorManager* pColors = GetColorManager();
  auto mix = [&](int a, int b, int w) { return CTKColorManager::MixColors(GetColor(a), GetColor(b), w); };
  Set(m_grcExpandedIconColumn, mix(kWindow, kExpandedColumn, 550), GetColor(kExpandedColumn));
  Set(m_grcToolBarFace, mix(kFace, kWindow, 205), GetColor(kFace));
  Set(m_grcDockBar, GetColor(kFace), mix(kFace, kWindow, 205));
  m_clrTearOffGripper.SetStandardValue(GetColor(kBarFace));
  m_clrToolBarShadow.SetStandardValue(GetColor(kBarFace));
  m_clrFloatingCaption.SetStandardValue(GetColor(kShadow));
  Set(m_grcPoppedUp, GetColor(kPopupBack), mix(kWindow, kFace, 550));
  Set(m_grcSelectedPopupControl, GetColor(kPopupBack), mix(kWindow, kFace, 550));
  Set(m_grcExpandButton, mix(kThirdStateFill, kShadow, 51), GetColor(kShadow));
  m_clrStatusPaneBorder.SetStandardValue(mix(kFace, kWindow, 70));
  const COLORREF dockDark[] = {pColors->GetGradientColor(1).clrDark.GetColor()};
  const int dockDarkIndex[] = {kDockDark};
  SetEntries(this, dockDarkIndex, dockDark);
  // Cleared on each refresh and set again in the scheme branch, so leaving a scheme brings the
  // flat button look back.
  m_bSchemeColors = FALSE;
  // With few colours four gradients collapse to the plain face colour. A scheme, if there is one,
  // still replaces them below.
  if (CTKColorManager::IsLowResolution()) {
    for (auto* g : {&m_grcToolBarFace, &m_grcDockBar, &m_grcPoppedUp, &m_grcExpandButton})
      g->SetStandardColor(GetColor(kFace));
  }

  const TKColorScheme nScheme = GetCurrentColorScheme();
  if (TKHasSchemeColors(nScheme)) {
    // Blue serves every scheme with colours that is neither olive nor silver.
    const SchemeColors& s = nScheme == kSchemeOlive ? kOlive : nScheme == kSchemeSilver ? kSilver : kBlue;
    Set(m_grcDockBar, s.dockBar);
    Set(m_grcToolBarFace, s.toolBarFace);
    m_clrToolBarShadow.SetStandardValue(s.toolBarShadow);
    m_clrFloatingCaption.SetStandardValue(s.floatingCaption);
    Set(m_grcPoppedUp, s.poppedUp);
    Set(m_grcExpandButton, s.expandButton);
    Set(m_grcExpandedIconColumn, s.expandedColumn);
    Set(m_grcSelectedPopupControl, s.selectedPopupControl);
    m_clrStatusPaneBorder.SetStandardValue(s.statusPaneBorder);
    GetShadowManager()->m_clrShadow = s.shadow;
    Set(m_clrDisabledIcon, s.disabledIcon);
    m_clrTearOffGripper.SetStandardValue(s.tearOffGripper);
    // Order matters where indexes meet: the look's own entries go in first, then the ones shared
    // with the panes' look, then the grey.
    SetColorTableEntries(kSchemeIndexCount, kSchemeIndexes, s.colors);
    const TKSchemeTableEntries* pShared = TKSchemeTableEntriesOf(nScheme);
    SetColorTableEntries(TKSchemeTableEntries::kCount, TKSchemeTableEntries::kIndexes, pShared->colors);
    m_bSchemeColors = TRUE;
    for (int nIndex : kSchemeGreyIndexes) SetColorTableEntries(1, &nIndex, &kSchemeGrey);
    const COLORREF clrCaption = m_clrFloatingCaption.GetColor();
    // The frame of floating bars takes the caption's colour, so caption and frame read as one
    // piece.
    SetColorTableEntries(1, &kFloatingFrame, &clrCaption);
  }
  // Has to follow both passes, as it copies whichever tool bar gradient won. The bead is rebuilt
  // last for the same reason: it is mixed from m_grcSelectedPopupControl.
  m_grcPopupIconColumn = m_grcToolBarFace;
  RebuildExpandBead();
}

void CTKOffice2003Theme::RebuildExpandBead() {
  const COLORREF light = m_grcSelectedPopupControl.clrLight.GetColor();
  const COLORREF dark = m_grcSelectedPopupControl.clrDark.GetColor();
  // Moves from dark to light as t grows. With dark 129 and light 227, t = 233 gives 218 and t = 24
  // gives 138, so the table's high values make the bright side.
  auto channel = [](int d, int l, int t) { return d - (d - l) * t / 255; };
  for (int x = 0; x < kBeadSize; ++x)
    for (int y = 0; y < kBeadSize; ++y) {
      // The table is stored column by column, so x is multiplied by the size and y added; swapping
      // them would mirror the bead along its diagonal.
      const int t = kBeadIntensities[x * kBeadSize + y];
      m_bead[x][y] = t == kBeadTransparent
                         ? kBeadMask
                         : RGB(channel(GetRValue(dark), GetRValue(light), t),
                               channel(GetGValue(dark), GetGValue(light), t), channel(GetBValue(dark), GetBValue(light), t));
    }
}

COLORREF CTKOffice2003Theme::GetExpandBeadPixel(int x, int y) const {
  // Coordinates outside the bead count as transparent, so callers may pass them without a check.
  if (x < 0 || y < 0 || x >= kBeadSize || y >= kBeadSize) return CTKPaintManagerColor::kNone;
  // The mask colour alone marks transparency, as in a masked image list.
  if (kBeadIntensities[x * kBeadSize + y] == kBeadTransparent) return CTKPaintManagerColor::kNone;
  // Returned even if the mixed colour happens to equal the mask colour, since transparency was
  // decided by the table.
  return m_bead[x][y];
}

void CTKOffice2003Theme::DrawExpandBead(CDC* pDC, CPoint pt) {
  if (!pDC) return;
  // Transparent pixels are skipped, which leaves the item's background visible around the round
  // shape.
  for (int x = 0; x < kBeadSize; ++x)
    for (int y = 0; y < kBeadSize; ++y) {
      const COLORREF clr = GetExpandBeadPixel(x, y);
      if (clr != CTKPaintManagerColor::kNone) pDC->SetPixel(pt.x + x, pt.y + y, clr);
    }
}

void CTKOffice2003Theme::FillGradient(CDC* pDC, CRect rc, const CTKPaintManagerColorGradient& gradient,
                                      BOOL bHorizontal, const CRect* pClip) {
  // The shades are spread over rc while pClip limits what is painted. Callers use this to paint a
  // small patch of a larger gradient in its right place.
  GetDrawHelpers()->FillGradientColor(pDC, &rc, gradient, bHorizontal, pClip);
}

void CTKOffice2003Theme::FillGradientFramed(CDC* pDC, CRect rc, const CTKPaintManagerColorGradient& gradient,
                                            int nFrame, BOOL bHorizontal) {
  // The gradient covers the whole rectangle, so the frame must come second; kTKColorNone leaves
  // the inside alone.
  FillGradient(pDC, rc, gradient, bHorizontal);
  FillRectIndexed(pDC, rc, nFrame, kTKColorNone);
}

void CTKOffice2003Theme::DrawRectangle(CDC* pDC, CRect rc, const TKControlStates& states, TKBarType barType,
                                       TKBarPosition barPosition) {
  if (!pDC) return;
  // An open popup outranks every other state, even disabled, so the button joins its menu
  // visually.
  if (states.nPopuped) {
    FillGradientFramed(pDC, rc, m_grcPoppedUp, kPopupFrame, FALSE);
    return;
  }
  const int nPosition = static_cast<int>(barPosition);
  // The flat look takes over without scheme colours, for popup items and for positions outside 0
  // to 4.
  if (!m_bSchemeColors || barType == TKBarType::Popup || nPosition < 0 || nPosition > 4) {
    CTKOfficeTheme::DrawRectangle(pDC, rc, states, barType, barPosition);
    return;
  }
  // Across the bar: horizontal on vertical bars.
  const BOOL bHorizontal = TKIsVertical(barPosition);
  const bool bSelected = states.nSelected != 0;
  const bool bPressed = states.nPressed != 0;
  const int nChecked = states.nChecked;
  // The order of these tests matters. With nChecked 1, an idle button gets the checked gradient
  // and a selected one the pressed gradient. With nChecked 0, selection gives the selected
  // gradient, and selection with a press gives the pressed one. An enabled button with no state
  // set paints nothing.
  if (states.nEnabled) {
    if (nChecked == 2 && !bSelected && !bPressed) FillRectIndexed(pDC, rc, kPressedBorder, kThirdStateFill);
    else if (nChecked && bSelected && !bPressed) FillGradientFramed(pDC, rc, m_grcPressed, kPressedBorder, bHorizontal);
    else if (nChecked == 1 && !bSelected && !bPressed)
      FillGradientFramed(pDC, rc, m_grcChecked, kCheckedBorder, bHorizontal);
    else if (states.nPressed >= 2 || (bSelected && bPressed))
      FillGradientFramed(pDC, rc, m_grcPressed, kPressedBorder, bHorizontal);
    else if (bSelected || bPressed) FillGradientFramed(pDC, rc, m_grcSelected, kHotBorder, bHorizontal);
    return;
  }
  // A disabled button is painted only when selected by keyboard or checked; otherwise the bar
  // shows through.
  if (IsKeyboardSelection(states.nSelected))
    FillGradientFramed(pDC, rc, nChecked ? m_grcPressed : m_grcSelected, kPressedBorder, bHorizontal);
  else if (nChecked)
    FillGradientFramed(pDC, rc, m_grcChecked, kDisabledChecked, bHorizontal);
}

void CTKOffice2003Theme::FillDockGradientBehind(CDC* pDC, CTKCommandBar* pBar, CRect rcClip) {
  // Repaints the part of the dock that lies behind the bar. The dock's rectangle is moved into the
  // bar's coordinates, so the shades continue those painted by FillDockBar. A bar without a live
  // parent window uses its own client area.
  CWnd* pDock = pBar->GetParent();
  CRect rcDock;
  if (pDock && pDock->GetSafeHwnd()) {
    pDock->GetWindowRect(&rcDock);
    pBar->ScreenToClient(&rcDock);
  } else {
    pBar->GetClientRect(&rcDock);
  }
  // The same right-dock test as in FillDockBar: such a dock is one solid colour, so the patch must
  // be as well.
  if (pDock && pDock->GetSafeHwnd() && (pDock->GetStyle() & kRightDockStyle) == kRightDockStyle) {
    pDC->FillSolidRect(rcClip, m_grcDockBar.clrDark.GetColor());
    return;
  }
  // The gradient is at least half a screen wide, as in FillDockBar. With a full-screen width of
  // 1920, a dock of 600 is shaded as if it were 960 wide; for a bar 100 from its left edge the
  // gradient runs from -100 to 860.
  rcDock.right = rcDock.left + std::max(static_cast<int>(rcDock.Width()), ::GetSystemMetrics(SM_CXFULLSCREEN) / 2);
  FillGradient(pDC, rcDock, m_grcDockBar, TRUE, &rcClip);
}

// Splits by position: popups go to the flat look, floating bars get a frame and shaded rows, and
// docked bars get a shaded body on the dock's gradient. Without a window nothing is painted.
void CTKOffice2003Theme::FillCommandBarEntry(CDC* pDC, CTKCommandBar* pBar) {
  if (!pDC || !pBar || !pBar->GetSafeHwnd()) return;
  const TKBarPosition position = pBar->GetPosition();
  // A popup is the flat look's (its join in the popup's back colour).
  if (position == TKBarPosition::Popup) {
    CTKOfficeTheme::FillCommandBarEntry(pDC, pBar);
    return;
  }
  CRect rc;
  pBar->GetClientRect(&rc);
  if (position == TKBarPosition::Floating) {
    // Floating bars without the face are either flat, with the dock gradient and a frame two
    // pixels thick, or left to CTKOfficeTheme.
    if (!HasFloatingBarFace(pBar)) {
      if (IsFlatToolBar(pBar)) {
        FillDockGradientBehind(pDC, pBar, rc);
        FillRectIndexed(pDC, rc, kFloatingFrame, kTKColorNone);
        rc.DeflateRect(1, 1);
        FillRectIndexed(pDC, rc, kFloatingFrame, kTKColorNone);
        return;
      }
      CTKOfficeTheme::FillCommandBarEntry(pDC, pBar);
      return;
    }
    // Fills the bar and draws the outer frame line. A second line follows one pixel further in,
    // and rcInner ends up as the area inside both.
    FillRectIndexed(pDC, rc, kFloatingFrame, kBarFace);
    CRect rcInner(rc);
    rcInner.DeflateRect(1, 1);
    FillRectIndexed(pDC, rcInner, kFloatingFrame, kTKColorNone);
    rcInner.DeflateRect(1, 1);
    // The inner block ends the font helper's life right after measuring, before the painting
    // below.
    int nBlank = 0;
    {
      CTKFontDC font(pDC, GetSmCaptionFont());
      nBlank = pDC->GetTextExtent(CString(u" ")).cy;
    }
    // Below the caption strip each row of controls gets a shading of its
    // own, down to the top of the next row.
    const int nFaceTop = rcInner.top + std::max(kFloatingCaptionMinHeight, nBlank + 2);
    std::vector<int> rowTops;
    for (int i = 0; i < pBar->GetControlCount(); ++i) {
      const CTKControl* pControl = pBar->GetControl(i);
      // A control with a wrap begins a row. Tops at or above nFaceTop are left out because the
      // first row starts there in any case.
      if (pControl->IsVisible() && pControl->GetWrap() && pControl->GetRect().top > nFaceTop)
        rowTops.push_back(pControl->GetRect().top);
    }
    // Several controls can report the same top, and they need not come in order; sorting and
    // removing repeats leaves one entry for each row.
    std::sort(rowTops.begin(), rowTops.end());
    rowTops.erase(std::unique(rowTops.begin(), rowTops.end()), rowTops.end());
    // The bottom edge closes the last row. With a face top of 19, row tops 45 and 71 and a bottom
    // of 98, the bands are 19 to 45, 45 to 71 and 71 to 98.
    rowTops.push_back(rcInner.bottom);
    int nTop = nFaceTop;
    for (const int nBottom : rowTops) {
      // Skips empty bands, such as the closing one when a row begins at or below the bar's bottom
      // edge.
      if (nBottom > nTop) FillGradient(pDC, CRect(rcInner.left, nTop, rcInner.right, nBottom), m_grcToolBarFace, FALSE);
      nTop = std::max(nTop, nBottom);
    }
    // One pixel in each inner corner takes the frame's colour, which makes the corners look
    // rounded.
    const COLORREF clrCorner = GetColor(kFloatingFrame);
    pDC->SetPixel(rcInner.left, rcInner.top, clrCorner);
    pDC->SetPixel(rcInner.right - 1, rcInner.top, clrCorner);
    pDC->SetPixel(rcInner.left, rcInner.bottom - 1, clrCorner);
    pDC->SetPixel(rcInner.right - 1, rcInner.bottom - 1, clrCorner);
    return;
  }
  if (IsFlatToolBar(pBar)) {
    FillDockGradientBehind(pDC, pBar, rc);
    return;
  }
  const bool bVertical = TKIsVertical(position);
  pDC->FillSolidRect(rc, GetColor(kFace));
  FillDockGradientBehind(pDC, pBar, rc);
  // The body starts three pixels in from the bar's leading edge, so a strip of the dock separates
  // neighbouring bars.
  CRect rcBody(rc);
  if (bVertical) rcBody.top += 3;
  else rcBody.left += 3;
  if (rcBody.IsRectEmpty()) return;
  // The face shades only as far as the controls reach (a stretched bar's
  // empty end is the face's dark colour).
  int nReach = -1;
  for (int i = 0; i < pBar->GetControlCount(); ++i) {
    const CTKControl* pControl = pBar->GetControl(i);
    if (!pControl->IsVisible()) continue;
    const CRect rcControl = pControl->GetRect();
    nReach = std::max(nReach, static_cast<int>(bVertical ? rcControl.bottom : rcControl.right) + 1);
  }
  CRect rcShaded(rcBody);
  if (nReach >= 0) {
    // Keeps the end within the body. With a body from 3 to 400 and the last visible control ending
    // at 250, nReach is 251, so the gradient covers 3 to 251 and the rest stays dark.
    if (bVertical) rcShaded.bottom = std::min(rcShaded.bottom, std::max(rcShaded.top, nReach));
    else rcShaded.right = std::min(rcShaded.right, std::max(rcShaded.left, nReach));
  }
  // Painted before the gradient, which then covers its own part of the body.
  if (rcShaded != rcBody) pDC->FillSolidRect(rcBody, m_grcToolBarFace.clrDark.GetColor());
  FillGradient(pDC, rcShaded, m_grcToolBarFace, bVertical);
  // Corners keep the dock's gradient behind.
  const CRect rcCorner = rcBody;
  // Puts one pixel of the dock back at each corner of the body, which rounds it. This has to
  // follow the body fills, or they would cover the pixels again.
  FillDockGradientBehind(pDC, pBar, CRect(rcCorner.left, rcCorner.top, rcCorner.left + 1, rcCorner.top + 1));
  FillDockGradientBehind(pDC, pBar, CRect(rcCorner.right - 1, rcCorner.top, rcCorner.right, rcCorner.top + 1));
  FillDockGradientBehind(pDC, pBar, CRect(rcCorner.left, rcCorner.bottom - 1, rcCorner.left + 1, rcCorner.bottom));
  FillDockGradientBehind(pDC, pBar, CRect(rcCorner.right - 1, rcCorner.bottom - 1, rcCorner.right, rcCorner.bottom));
  const COLORREF clrShadow = m_clrToolBarShadow.GetColor();
  // The shadow runs along the edge facing away from the body's start of shading and stops short of
  // both ends, so it does not touch the restored corner pixels.
  if (bVertical) DrawVerticalLine(pDC, rcBody.right - 1, rcBody.top + 5, rcBody.bottom - 2, clrShadow);
  else DrawHorizontalLine(pDC, rcBody.left + 5, rcBody.bottom - 1, rcBody.right - 2, clrShadow);
}

void CTKOffice2003Theme::DrawGripperDot(CDC* pDC, int x, int y, BOOL bLight) {
  // The light square goes first, one pixel right and down. The two overlap in one pixel, and the
  // dark square has to win it.
  if (bLight) pDC->FillSolidRect(x + 1, y + 1, 2, 2, GetColor(kWindow));
  pDC->FillSolidRect(x, y, 2, 2, GetColor(kGripper));
}

CSize CTKOffice2003Theme::DrawCommandBarGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw) {
  if (!pBar) return CSize(0, 0);
  const TKBarPosition position = pBar->GetPosition();
  // These cases have no row of dots and belong to the flat look.
  if (position == TKBarPosition::Floating || position == TKBarPosition::Popup || pBar->GetType() == TKBarType::Popup)
    return CTKOfficeTheme::DrawCommandBarGripper(pDC, pBar, bDraw);
  const bool bHorizontal = TKIsHorizontal(position);
  if (!bHorizontal && !TKIsVertical(position)) return CSize(0, 0);
  // The size is given when measuring; after painting the result is zero, so callers must take the
  // layout size from a call with bDraw off.
  if (!bDraw || !pDC) return bHorizontal ? CSize(kGripperSize, 0) : CSize(0, kOffice2003VerticalGripperSize);
  CRect rc;
  pBar->GetClientRect(&rc);
  const int nLength = bHorizontal ? rc.Height() : rc.Width();
  // Dots come every four pixels and stop seven before the end. A bar 26 high gets them at 5, 9, 13
  // and 17; one of 12 or less gets none.
  if (nLength - 7 > 5)
    for (int n = 5; n < nLength - 7; n += 4) {
      if (bHorizontal) DrawGripperDot(pDC, 6, n, !m_bNoLightDots);
      else DrawGripperDot(pDC, n, 6, !m_bNoLightDots);
    }
  return CSize(0, 0);
}

CSize CTKOffice2003Theme::DrawFloatingBarGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw) {
  // A control height of 22 gives 28, and anything up to 19 gives the minimum of 25. This size is
  // returned whether or not the gripper is painted.
  const CSize sz(kFloatingGripperWidth, std::max(kOffice2003FloatingGripperMinHeight, GetControlHeight() + 6));
  if (!bDraw || !pDC || !pBar || !pBar->GetSafeHwnd()) return sz;
  CRect rc;
  pBar->GetClientRect(&rc);
  rc.DeflateRect(3, 3);
  FillGradient(pDC, rc, m_grcToolBarFace, FALSE);
  // With the minimum height of 25 and rc.top at 3, the dots sit at 7, 11, 15 and 19.
  for (int y = rc.top + 4; y < rc.top + sz.cy - 5; y += 4) {
    pDC->FillSolidRect(6, y + 1, 2, 2, GetColor(kWindow));
    pDC->FillSolidRect(5, y, 2, 2, GetColor(kGripper));
  }
  return sz;
}

CSize CTKOffice2003Theme::DrawCommandBarSeparator(CDC* pDC, CTKCommandBar* pBar, CTKControl* pControl, BOOL bDraw) {
  if (!pBar || pBar->GetType() == TKBarType::Popup || pBar->GetPosition() == TKBarPosition::Popup)
    return CTKOfficeTheme::DrawCommandBarSeparator(pDC, pBar, pControl, bDraw);
  const TKBarPosition position = pBar->GetPosition();
  const bool bFloating = position == TKBarPosition::Floating;
  // A floating bar reserves no height for a separator, since no line is drawn between its rows
  // further down.
  if (!bDraw || !pDC || !pControl) return bFloating ? CSize(6, 0) : CSize(6, 6);
  const CRect rcControl = pControl->GetRect();
  const CRect rcRow = pControl->GetRowRect();
  // A ribbon group marks the first control of each column, not of a row:
  // its separators stand between columns.
  const bool bNewRow = pControl->GetWrap() != 0 && !pControl->GetRibbonGroup();
  const COLORREF clrDark = GetColor(kSeparator);
  const COLORREF clrLight = GetColor(kHilight);
  // Shortens the lines by this many pixels; in each pair the light line is shifted one pixel along
  // and one across, which gives an etched look.
  const int n = m_nSeparatorInset;
  if (TKIsVertical(position)) {
    // On a vertical bar a wrap begins a new column, so the pair of lines stands right of the row.
    if (bNewRow) {
      DrawVerticalLine(pDC, rcRow.right + 2, rcRow.top + n, rcRow.bottom, clrDark);
      DrawVerticalLine(pDC, rcRow.right + 3, rcRow.top + n + 1, rcRow.bottom + 1, clrLight);
    } else {
      DrawHorizontalLine(pDC, rcRow.left + n, rcControl.top - 4, rcRow.right - n, clrDark);
      // This flag drops the light line between neighbours; the lines at a wrap keep both.
      if (!m_bSingleLineSeparators)
        DrawHorizontalLine(pDC, rcRow.left + n + 1, rcControl.top - 3, rcRow.right - n + 1, clrLight);
    }
    return CSize(0, 0);
  }
  if (bNewRow) {
    if (bFloating) return CSize(0, 0);
    DrawHorizontalLine(pDC, rcRow.left + n, rcRow.top - 4, rcRow.right, clrDark);
    DrawHorizontalLine(pDC, rcRow.left + n + 1, rcRow.top - 3, rcRow.right + 1, clrLight);
    return CSize(0, 0);
  }
  // Lines stand four and three pixels before the control, near the middle of the six-pixel gap:
  // for a control at 50 that is 46 and 47.
  DrawVerticalLine(pDC, rcControl.left - 4, rcRow.top + n, rcRow.bottom - n, clrDark);
  if (!m_bSingleLineSeparators)
    DrawVerticalLine(pDC, rcControl.left - 3, rcRow.top + n + 1, rcRow.bottom - n + 1, clrLight);
  return CSize(0, 0);
}

void CTKOffice2003Theme::DrawStatusBarPaneBorder(CDC* pDC, CRect rc, CTKStatusBarPane* pPane, BOOL bGripperPane) {
  if (!pDC) return;
  // With a themed status bar the pane goes to CTKPaintManager; otherwise it gets a one-pixel frame
  // in a single colour.
  if (m_bThemedStatusBar && m_themeStatusBar->IsAppThemed()) {
    CTKPaintManager::DrawStatusBarPaneBorder(pDC, rc, pPane, bGripperPane);
    return;
  }
  pDC->Draw3dRect(rc, m_clrStatusPaneBorder.GetColor(), m_clrStatusPaneBorder.GetColor());
}

void CTKOffice2003Theme::DrawStatusBarGripper(CDC* pDC, CRect rcClient) {
  if (!pDC) return;
  if (m_bThemedStatusBar && m_themeStatusBar->IsAppThemed()) {
    CRect rc(rcClient.right - kStatusGripperWidth, rcClient.top, rcClient.right, rcClient.bottom);
    m_themeStatusBar->DrawThemeBackground(pDC->GetSafeHdc(), kStatusGripperPart, 0, &rc, nullptr);
    return;
  }
  // Three groups of diagonals: three dark lines and a light one each.
  CPen penDark(PS_SOLID, 1, GetColor(kShadow));
  CPen penLight(PS_SOLID, 1, GetColor(kHilight));
  CPen* pOld = pDC->SelectObject(&penDark);
  for (int nGroup = 0; nGroup < 3; ++nGroup) {
    // The groups start 3, 8 and 13 pixels from the corner. The first has dark lines at 3, 4 and 5
    // and a light one at 6; the pixel at 7 stays free before the next group.
    const int d = 3 + nGroup * 5;
    for (int i = 0; i < 4; ++i) {
      pDC->SelectObject(i == 3 ? &penLight : &penDark);
      pDC->MoveTo(rcClient.right - d - i, rcClient.bottom - 1);
      pDC->LineTo(rcClient.right, rcClient.bottom - d - i - 1);
    }
  }
  // The pens are destroyed at the end of the method, and GDI does not allow that while one is
  // still selected, so the old pen goes back first.
  pDC->SelectObject(pOld);
}

// The frame the dock bar lies in draws itself through the desktop's
// composition.
static bool IsOnCompositionFrame(CTKDockBar* pBar) {
  CTKCommandBars* pCommandBars = pBar->GetCommandBars();
  CWnd* pSite = pCommandBars ? pCommandBars->GetSite() : nullptr;
  if (!pSite || !pSite->GetSafeHwnd()) return false;
  // The frame's hook answers with its own address. A window that does not handle the message
  // returns 0, which counts as no composition. The address is usable because the window belongs to
  // this process.
  auto* pHook = reinterpret_cast<CTKCommandBarsFrameHook*>(
      ::SendMessageW(pSite->GetSafeHwnd(), CTKCommandBarsFrameHook::GetFrameHookMessage(), 0, 0));
  return pHook && pHook->IsDwmEnabled();
}

void CTKOffice2003Theme::FillDockBar(CDC* pDC, CTKDockBar* pBar) {
  if (!pDC || !pBar || !pBar->GetSafeHwnd()) return;
  CRect rc;
  pBar->GetClientRect(&rc);
  // Under composition the top dock bar lets the glass of the frame show.
  if (pBar->GetPosition() == TKBarPosition::Top && IsOnCompositionFrame(pBar)) {
    // On an extended glass frame, black painted by GDI carries zero alpha, and the composition
    // shows the glass there.
    pDC->FillSolidRect(rc, RGB(0, 0, 0));
    return;
  }
  // Must stay the same as the test in FillDockGradientBehind, or bars on such a dock would stand
  // out from it.
  if ((pBar->GetStyle() & kRightDockStyle) == kRightDockStyle) {
    pDC->FillSolidRect(rc, m_grcDockBar.clrDark.GetColor());
    return;
  }
  CRect rcFill(rc);
  // Half a screen is the least width, so short docks show the start of the same gradient as long
  // ones instead of a squeezed copy.
  rcFill.right = rcFill.left + std::max(static_cast<int>(rc.Width()), ::GetSystemMetrics(SM_CXFULLSCREEN) / 2);
  FillGradient(pDC, rcFill, m_grcDockBar, TRUE, &rc);
}

void CTKOffice2003Theme::FillMessageBar(CDC* pDC, CTKMessageBar* pBar) {
  if (!pDC || !pBar || !pBar->GetSafeHwnd()) return;
  CRect rc;
  pBar->GetClientRect(&rc);
  CRect rcFill(rc);
  // The same minimum width as for the docks, so the shades of both line up when they share a left
  // edge.
  rcFill.right = rcFill.left + std::max(static_cast<int>(rc.Width()), ::GetSystemMetrics(SM_CXFULLSCREEN) / 2);
  FillGradient(pDC, rcFill, m_grcDockBar, TRUE, &rc);
  CRect rcInner = pBar->GetMessageRect();
  pDC->FillSolidRect(rcInner, GetColor(kInfoBack));
  pDC->Draw3dRect(rcInner, m_clrToolBarShadow.GetColor(), m_clrToolBarShadow.GetColor());
}

CSize CTKOffice2003Theme::DrawSpecialControl(CDC* pDC, int nKind, CTKControl* pControl, CTKCommandBar* pBar,
                                             BOOL bDraw, void* pParam) {
  // The chevron reports no size: DrawExpandButton places it by setting the control's rectangle
  // itself.
  if (nKind == kTKSpecialDockedChevron && pControl) {
    DrawExpandButton(pDC, pControl, pBar, bDraw, pParam);
    return CSize(0, 0);
  }
  if (nKind != kTKSpecialPopupExpand || !pControl)
    return CTKOfficeTheme::DrawSpecialControl(pDC, nKind, pControl, pBar, bDraw, pParam);
  if (bDraw && pDC) {
    DrawControlEntry(pDC, pControl);
    const CRect rc = pControl->GetRect();
    const int cx = rc.CenterPoint().x;
    // The bead is 16 pixels square and starts one below the top, which leaves one row free beneath
    // it within the height of 18.
    DrawExpandBead(pDC, CPoint(cx - 7, rc.top + 1));
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* pOld = pDC->SelectObject(&pen);
    // Offsets 0 and 1 make one arrow two pixels thick, 4 and 5 the second below it. LineTo leaves
    // out its end point, so the right arm ends at cx + 2 and mirrors the left one.
    for (int dy : {0, 1, 4, 5}) {
      pDC->MoveTo(cx - 2, rc.top + 5 + dy);
      pDC->LineTo(cx, rc.top + 7 + dy);
      pDC->LineTo(cx + 3, rc.top + 4 + dy);
    }
    pDC->SelectObject(pOld);
  }
  return CSize(0, kPopupExpandHeight);
}

void CTKOffice2003Theme::DrawExpandButton(CDC* pDC, CTKControl* pControl, CTKCommandBar* pBar, BOOL bDraw,
                                          void* pParam) {
  // pParam changes its meaning with bDraw: when placing, it points to the bar's CSize; when
  // painting, to a BOOL that adds the marks for hidden controls.
  const TKBarPosition position = pBar ? pBar->GetPosition() : TKBarPosition::Top;
  // Along a side or under a popup the button takes the bar's bottom.
  const bool bAlongSide = TKIsVertical(position) || position == TKBarPosition::Popup;
  if (!bDraw) {
    if (pParam) {
      const CSize szBar = *static_cast<const CSize*>(pParam);
      // A bar of 300 by 26 puts the button at (288, 0, 300, 26). One of 26 by 300 along a side
      // puts it at (0, 288, 26, 300).
      pControl->SetRect(bAlongSide ? CRect(0, szBar.cy - kExpandButtonSize, szBar.cx, szBar.cy)
                                   : CRect(szBar.cx - kExpandButtonSize, 0, szBar.cx, szBar.cy));
    }
    return;
  }
  if (!pDC) return;
  const CRect rc = pControl->GetRect();
  // The exclusions below narrow the clip region, and RestoreDC at the end takes them back; without
  // it, later painting on this context would miss these pixels.
  const int nSaved = pDC->SaveDC();
  // The button's outer corners are rounded off and its inner edge leaves
  // the body's last line, but for its end pixels, to the bar.
  if (bAlongSide) {
    pDC->ExcludeClipRect(rc.left, rc.bottom - 1, rc.left + 1, rc.bottom);
    pDC->ExcludeClipRect(rc.right - 1, rc.bottom - 1, rc.right, rc.bottom);
    pDC->ExcludeClipRect(rc.left + 1, rc.top, rc.right - 1, rc.top + 1);
  } else {
    pDC->ExcludeClipRect(rc.right - 1, rc.top, rc.right, rc.top + 1);
    pDC->ExcludeClipRect(rc.right - 1, rc.bottom - 1, rc.right, rc.bottom);
    pDC->ExcludeClipRect(rc.left, rc.top + 1, rc.left + 1, rc.bottom - 1);
  }
  // The shading runs across the bar.
  const BOOL bHorizontal = bAlongSide;
  const BOOL bPopuped = pControl->GetPopuped();
  const BOOL bSelected = pControl->GetSelected();
  // An open popup outranks selection, and each has a solid colour for when no scheme is in use.
  if (bPopuped) {
    if (m_bSchemeColors) FillGradient(pDC, rc, m_grcPressed, bHorizontal);
    else pDC->FillSolidRect(rc, GetColor(kCheckedFill));
  } else if (bSelected) {
    if (m_bSchemeColors) FillGradient(pDC, rc, m_grcSelected, bHorizontal);
    else pDC->FillSolidRect(rc, GetColor(kHotFill));
  } else {
    FillGradient(pDC, rc, m_grcExpandButton, bHorizontal);
  }
  // A null pointer means no hidden controls, so the extra marks are left out.
  const bool bHidden = pParam && *static_cast<const BOOL*>(pParam);
  const int nText = bPopuped ? kBarText : bSelected ? kHotText : kBarText;
  // An embossed glyph: the light one a pixel right and below, then the
  // glyph itself.
  CRect rcLight(rc);
  rcLight.OffsetRect(1, 1);
  DrawExpandGlyph(pDC, rcLight, bAlongSide, bHidden, GetColor(kHilight));
  DrawExpandGlyph(pDC, rc, bAlongSide, bHidden, GetColor(nText));
  pDC->RestoreDC(nSaved);
}

void CTKOffice2003Theme::DrawExpandGlyph(CDC* pDC, CRect r, bool bAlongSide, bool bHidden, COLORREF clr) {
  // The small triangles are laid row by row so that none of their pixels is
  // left to a polygon's fill rule.
  if (bAlongSide) {
    // A bar five pixels long, a gap, then a triangle of three lines that shrink from five pixels
    // to three to one. The ends of the lines are exclusive, hence cy + 3 for a bar centred on cy.
    const int cy = (r.top + r.bottom) / 2;
    DrawVerticalLine(pDC, r.right - 10, cy - 2, cy + 3, clr);
    // Pointing right: apex (right - 5, cy), base at right - 7.
    for (int i = 0; i < 3; ++i) DrawVerticalLine(pDC, r.right - 7 + i, cy - 2 + i, cy + 3 - i, clr);
    // Two small marks, four pixels apart, each a line of three pixels followed by one pixel, so
    // they point down here and right in the other branch.
    if (bHidden)
      for (const int d : {0, 4})
        for (int i = 0; i < 2; ++i) DrawHorizontalLine(pDC, r.left + 5 + i, r.top + 3 + d + i, r.left + 8 - i, clr);
  } else {
    const int cx = r.left + (r.right - r.left) / 2;
    DrawHorizontalLine(pDC, cx - 2, r.bottom - 10, cx + 3, clr);
    // Pointing down: base at bottom - 7, apex (cx, bottom - 5).
    for (int i = 0; i < 3; ++i) DrawHorizontalLine(pDC, cx - 2 + i, r.bottom - 7 + i, cx + 3 - i, clr);
    if (bHidden)
      for (const int d : {0, 4})
        for (int i = 0; i < 2; ++i) DrawVerticalLine(pDC, r.left + 3 + d + i, r.top + 5 + i, r.top + 8 - i, clr);
  }
}

CRect CTKOffice2003Theme::GetCommandBarBorders(CTKCommandBar* pBar) {
  // The left border of 4 leaves room for the three pixels by which FillCommandBarEntry insets the
  // body of a horizontal bar.
  if (pBar && pBar->GetType() != TKBarType::Popup &&
      TKIsHorizontal(pBar->GetPosition()))
    return CRect(4, 2, 2, 2);
  return CTKPaintManager::GetCommandBarBorders(pBar);
}

CSize CTKOffice2003Theme::DrawTearOffGripper(CDC* pDC, CRect rc, BOOL bSelected, BOOL bDraw) {
  if (bDraw && pDC) {
    CRect rcStrip(rc.left + 1, rc.top + 1, rc.right, rc.bottom);
    pDC->FillSolidRect(rcStrip, GetColor(kPopupBack));
    rcStrip.DeflateRect(1, 1);
    if (bSelected) FillRectIndexed(pDC, rcStrip, kHotBorder, kHotFill);
    else pDC->FillSolidRect(rcStrip, m_clrTearOffGripper.GetColor());
    // The row of dots reaches at most 32 pixels to each side. A strip 100 wide gives 32 and 16
    // dots; one 40 wide gives 10 and five dots; at 20 or less there are none.
    const int w = std::min(32, static_cast<int>(rcStrip.Width()) / 2 - 10);
    const int cx = rcStrip.CenterPoint().x;
    for (int x = cx - w; x < cx + w; x += 4) {
      // Light before dark, as in DrawGripperDot, because the squares overlap in one pixel.
      pDC->FillSolidRect(x + 1, rc.top + 5, 2, 2, GetColor(kHilight));
      pDC->FillSolidRect(x, rc.top + 4, 2, 2, GetColor(kGripper));
    }
  }
  return CSize(rc.Width(), kOffice2003TearOffHeight);
}

void CTKOffice2003Theme::FillPopupIconColumn(CDC* pDC, int x, int y, int nWidth, int nHeight, BOOL bExpanded) {
  if (!pDC) return;
  // The normal column uses the tool bar's gradient copied in RefreshMetrics; the expanded one has
  // its own colours. Both shade from side to side.
  FillGradient(pDC, CRect(x, y, x + nWidth, y + nHeight), bExpanded ? m_grcExpandedIconColumn : m_grcPopupIconColumn,
               TRUE);
}

void TKDrawRoundedFrame(CDC* pDC, CRect rc, COLORREF clr) {
  // Below 8 pixels the cut corners would leave too little of the sides, so a plain frame is drawn.
  // A null context is ignored.
  if (!pDC || rc.Width() < 8 || rc.Height() < 8) {
    if (pDC) pDC->Draw3dRect(rc, clr, clr);
    return;
  }
  constexpr int kCut = 3;
  const int r = rc.right - 1;
  const int b = rc.bottom - 1;
  // The four sides stop three pixels before each corner; the pixels between are set one by one
  // further down.
  pDC->FillSolidRect(rc.left + kCut, rc.top, rc.Width() - 2 * kCut, 1, clr);
  pDC->FillSolidRect(rc.left + kCut, b, rc.Width() - 2 * kCut, 1, clr);
  pDC->FillSolidRect(rc.left, rc.top + kCut, 1, rc.Height() - 2 * kCut, clr);
  pDC->FillSolidRect(r, rc.top + kCut, 1, rc.Height() - 2 * kCut, clr);
  // Mixes the frame's colour into the pixel already there, so the background must be painted
  // before this function runs. A black frame on white gives 195 at strength 60 and 135 at strength
  // 120.
  auto blend = [&](int x, int y, int nAlpha) {
    const COLORREF back = pDC->GetPixel(x, y);
    auto mix = [&](int f, int k) { return (f * nAlpha + k * (255 - nAlpha)) / 255; };
    pDC->SetPixel(x, y, RGB(mix(GetRValue(clr), GetRValue(back)), mix(GetGValue(clr), GetGValue(back)),
                            mix(GetBValue(clr), GetBValue(back))));
  };
  // Each corner: the diagonal pixel in full, then two pairs fading out.
  const int xs[4] = {rc.left, r, rc.left, r};
  const int ys[4] = {rc.top, rc.top, b, b};
  const int dx[4] = {1, -1, 1, -1};
  const int dy[4] = {1, 1, -1, -1};
  for (int i = 0; i < 4; ++i) {
    pDC->SetPixel(xs[i] + dx[i], ys[i] + dy[i], clr);
    // Strength rises away from the corner, from 60 at one pixel to 120 at two, and meets the full
    // line at three. The corner pixel itself keeps the background.
    blend(xs[i] + dx[i], ys[i], 60);
    blend(xs[i], ys[i] + dy[i], 60);
    blend(xs[i] + 2 * dx[i], ys[i], 120);
    blend(xs[i], ys[i] + 2 * dy[i], 120);
  }
}
