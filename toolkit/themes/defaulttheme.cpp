/*
 * Paints command bars, menus and their controls in a bevelled look built from indexed colours.
 * DrawBevel supplies the raised and sunken edges, and DrawRectangle turns a set of control states
 * into a highlight, a dithered face or one of those edges. Menu items are painted from the back
 * forward: background, icon or check mark, arrow, caption. Several methods both measure and paint,
 * and bDraw tells them which is wanted. Cases without a look of their own are passed on to
 * CTKPaintManager.
 */
#include "toolkit/themes/defaulttheme.h"

#include <algorithm>

#include "platform/framework/afxwnd.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controledit.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/scopeddc.h"

using namespace tksyscolor;

namespace {

// The classic look's own colour-table entry.
constexpr int kOfficeDotLight = 38;

// A separator's room: rows of a popup, then every other bar.
constexpr int kPopupSeparator = 8;
constexpr int kBarSeparator = 6;
// A docked gripper's bevel runs from 3 to 6 pixels into the bar.
constexpr int kGripperStart = 3;
constexpr int kGripperEnd = 6;
// A vertical bar reserves two pixels beyond the bevel's end at 6, while a horizontal bar reserves
// exactly up to it.
constexpr int kVerticalGripperSize = 8;
// A floor for the floating gripper: control heights up to 18 all give 22, because 4 is added
// before comparing.
constexpr int kFloatingGripperMinHeight = 22;
// Borders of popup bars.
constexpr int kPopupBorder = 3;
// The tear-off strip's height.
constexpr int kTearOffHeight = 8;
// A menu item's check mark square, and its popup arrow and split part.
constexpr int kCheckSquare = 20;
constexpr int kPopupArrowInset = 11;
constexpr int kMenuSplitWidth = 20;
// A tool bar split button's arrow part.
constexpr int kSplitArrowPart = 12;
// Measured from the button's right edge to the x position handed to the arrow, which puts it
// inside the 12 pixels of the arrow part.
constexpr int kSplitArrowInset = 7;
// A list row's caption starts this far after its icon cell.
constexpr int kListRowTextGap = 4;
// A menu item's shortcut ends this far from its right edge.
constexpr int kShortcutGap = 19;

// These types open a submenu, so their rows get an arrow at the right edge, both in menus and in
// list boxes.
bool IsMenuPopupType(TKControlType type) {
  return type == TKControlType::Popup || type == TKControlType::ButtonPopup || type == TKControlType::SplitButtonPopup;
}

// The 8 x 8 pattern of alternating pixels.
const WORD kDitherBits[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

}  // namespace

// m_nMenuTextColor holds a colour index, not a COLORREF, and has to go through GetColor at each
// use.
CTKDefaultTheme::CTKDefaultTheme() : m_nMenuTextColor(kButtonText) {
  m_iconsInfo.bUseFadedIcons = FALSE;
  m_iconsInfo.bIconsWithShadow = FALSE;
}

TKPaintTheme CTKDefaultTheme::GetBaseTheme() { return TKPaintTheme::Default; }

// The base refresh runs first, so that the two caption colours set here are the ones that remain.
void CTKDefaultTheme::RefreshMetrics() {
  CTKPaintManager::RefreshMetrics();
  m_clrFloatingGripper.SetStandardValue(GetColor(kActiveCaption));
  m_clrFloatingGripperText.SetStandardValue(GetColor(kCaptionText));
}

// ---- small pieces ----

void CTKDefaultTheme::DrawBevel(CDC* pDC, CRect rc, int nTopLeft, int nBottomRight) {
  // The edge is one pixel wide and lies inside rc. Swapping the two indices is all that turns a
  // raised edge into a sunken one.
  pDC->Draw3dRect(rc, GetColor(nTopLeft), GetColor(nBottomRight));
}
void CTKDefaultTheme::DrawRaisedBevel(CDC* pDC, CRect rc) { DrawBevel(pDC, rc, kHilight, kShadow); }
void CTKDefaultTheme::DrawSunkenBevel(CDC* pDC, CRect rc) { DrawBevel(pDC, rc, kShadow, kHilight); }

// Fills rc with a mix of the face and highlight colours. If the bitmap or the brush can't be
// created, rc keeps what it showed before.
void CTKDefaultTheme::DrawDitheredFace(CDC* pDC, CRect rc) {
  CBitmap bitmap;
  if (!bitmap.CreateBitmap(8, 8, 1, 1, kDitherBits)) return;
  CBrush brush;
  if (!brush.CreatePatternBrush(&bitmap)) return;
  // A one-bit pattern takes its two colours from the DC.
  const COLORREF clrOldBack = pDC->SetBkColor(GetColor(kFace));
  // Both DC colours are changed for the pattern and put back below, since callers go on to draw
  // text and edges with the same DC.
  const COLORREF clrOldText = pDC->SetTextColor(GetColor(kHilight));
  CGdiObject* pOldBrush = pDC->SelectObject(&brush);
  // The pattern is aligned to the DC's brush origin and not to rc, so neighbouring dithered areas
  // join without a seam.
  pDC->PatBlt(rc.left, rc.top, rc.Width(), rc.Height(), PATCOPY);
  // The brush is a local object and must leave the DC before its destructor deletes it.
  pDC->SelectObject(pOldBrush);
  pDC->SetBkColor(clrOldBack);
  pDC->SetTextColor(clrOldText);
}

// x is the column of the tip, and the base stands three columns to its left. With a half height of
// 3 the base runs from yCentre - 3 to yCentre + 3.
void CTKDefaultTheme::DrawRightTriangle(CDC* pDC, int x, int yCentre, int nHalfHeight, COLORREF clr) {
  DrawTriangle(pDC, CPoint(x - 3, yCentre - nHalfHeight), CPoint(x - 3, yCentre + nHalfHeight), CPoint(x, yCentre),
               clr);
}

// ---- states ----

COLORREF CTKDefaultTheme::GetRectangleTextColor(const TKControlStates& states, TKBarType barType,
                                                TKBarPosition barPosition) {
  // Disabled wins over all other states, so a selected disabled item still has grey text.
  if (!states.nEnabled) return GetColor(kGrayText);
  if (barType == TKBarType::Popup)
    return GetColor(states.nSelected && !states.nChecked ? kHighlightText : m_nMenuTextColor);
  // A bar that isn't of the popup type but is shown in a popup position also takes the menu's text
  // colour.
  return GetColor(barPosition == TKBarPosition::Popup ? m_nMenuTextColor : kButtonText);
}

// The order of the tests decides the look. On a popup bar an unchecked item gets a plain highlight
// or nothing and is finished, even when disabled. A checked one goes on to the rules for buttons,
// unless images are selected together with their row. From there on disabled comes before checked,
// and checked before pressed or selected.
void CTKDefaultTheme::DrawRectangle(CDC* pDC, CRect rc, const TKControlStates& states, TKBarType barType,
                                    TKBarPosition barPosition) {
  if (!pDC || rc.IsRectEmpty()) return;
  const bool bSelected = states.nSelected != 0;
  const bool bPressed = states.nPressed != 0;
  const bool bChecked = states.nChecked != 0;
  if (barType == TKBarType::Popup) {
    if (!bChecked) {
      if (bSelected || bPressed) FillRectIndexed(pDC, rc, kHighlight, kHighlight);
      return;
    }
    // With m_bSelectImageInPopupBar set, the checked cell looks the same whether or not the item
    // is selected, pressed or enabled.
    if (m_bSelectImageInPopupBar && barPosition == TKBarPosition::Popup) {
      DrawDitheredFace(pDC, rc);
      DrawSunkenBevel(pDC, rc);
      return;
    }
  }
  if (!states.nEnabled) {
    if (bChecked) DrawSunkenBevel(pDC, rc);
    // A disabled button shows its edge for a selection made by keyboard, so that the user can see
    // where the keyboard focus stands. A selection by mouse draws nothing.
    if (states.nSelected == kTKSelectedKeyboard || states.nSelected == kTKSelectedKeyboardBack)
      DrawSunkenBevel(pDC, rc);
    return;
  }
  if (bChecked) {
    // The dither marks a checked button at rest. Under the pointer or while pressed it is left
    // out, and the background already there shows inside the sunken edge.
    if (!bSelected && !bPressed) DrawDitheredFace(pDC, rc);
    DrawSunkenBevel(pDC, rc);
    return;
  }
  // Held down under the pointer, open or just executed: pushed in.
  const bool bPushed = states.nPopuped || (bSelected && bPressed) || (!bSelected && states.nPressed >= 2);
  // nPressed tells two cases apart when the button isn't selected: 1 still gives a raised edge, 2
  // or more a sunken one.
  if (bPushed) DrawSunkenBevel(pDC, rc);
  else if (bSelected || bPressed) DrawRaisedBevel(pDC, rc);
}

// ---- bars ----

void CTKDefaultTheme::FillCommandBarEntry(CDC* pDC, CTKCommandBar* pBar) {
  if (!pDC || !pBar || !pBar->GetSafeHwnd()) return;
  CRect rc;
  pBar->GetClientRect(&rc);
  // The fill covers the whole client area, so it has to come before the bevels.
  pDC->FillSolidRect(rc, GetColor(kFace));
  const TKBarPosition position = pBar->GetPosition();
  if (position == TKBarPosition::Floating || position == TKBarPosition::Popup) {
    // Floating and popup bars get two nested edges: this outer one, and a raised one a pixel
    // further in.
    DrawBevel(pDC, rc, kFace, kDarkShadow);
    rc.DeflateRect(1, 1);
    DrawRaisedBevel(pDC, rc);
  } else if (!IsFlatToolBar(pBar)) {
    // A docked bar has a single raised edge, and a flat one has none.
    DrawRaisedBevel(pDC, rc);
  }
}

CRect CTKDefaultTheme::GetCommandBarBorders(CTKCommandBar* pBar) {
  // Two of the three pixels are taken by the nested edges that FillCommandBarEntry draws, and the
  // third stays face-coloured between them and the items.
  if (pBar && pBar->GetType() == TKBarType::Popup) return CRect(kPopupBorder, kPopupBorder, kPopupBorder, kPopupBorder);
  return CTKPaintManager::GetCommandBarBorders(pBar);
}

// pBar must not be null here; DrawCommandBarGripper tests it beforehand. The size for a docked bar
// is returned whether or not anything is drawn, so layout and painting agree on the room.
CSize CTKDefaultTheme::DrawDefaultGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw) {
  const TKBarPosition position = pBar->GetPosition();
  if (position == TKBarPosition::Floating) return CTKPaintManager::DrawCommandBarGripper(pDC, pBar, bDraw);
  // A bar that is neither floating nor docked, such as a popup, has no gripper and gives up no
  // room.
  if (!TKIsDocked(position)) return CSize(0, 0);
  if (bDraw && pDC && pBar->GetSafeHwnd()) DrawGripperLine(pDC, pBar, 0);
  return TKIsVertical(position) ? CSize(0, kVerticalGripperSize) : CSize(kGripperEnd, 0);
}

// nOffset moves the line along the bar's length: down on a vertical bar, to the right on a
// horizontal one. On a horizontal bar 26 high, offset 0 gives a bevel from 3 to 6 across and from
// 3 to 23 down.
void CTKDefaultTheme::DrawGripperLine(CDC* pDC, CTKCommandBar* pBar, int nOffset) {
  CRect rc;
  pBar->GetClientRect(&rc);
  if (TKIsVertical(pBar->GetPosition()))
    DrawRaisedBevel(pDC,
                    CRect(kGripperStart, kGripperStart + nOffset, rc.Width() - kGripperStart, kGripperEnd + nOffset));
  else
    DrawRaisedBevel(pDC,
                    CRect(kGripperStart + nOffset, kGripperStart, kGripperEnd + nOffset, rc.Height() - kGripperStart));
}

CSize CTKDefaultTheme::DrawCommandBarGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw) {
  if (!pBar) return CSize(0, 0);
  return DrawDefaultGripper(pDC, pBar, bDraw);
}

CSize CTKDefaultTheme::DrawFloatingBarGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw) {
  // A control height of 24 gives 28, while 16 would give 20 and is lifted to 22.
  const int nHeight = std::max(kFloatingGripperMinHeight, m_nControlHeight + 4);
  if (bDraw && pDC && pBar) DrawRaisedBevel(pDC, CRect(kGripperStart, kGripperStart, kGripperEnd, nHeight));
  return CSize(kGripperEnd, nHeight);
}

// Measuring and painting are separate calls. Without bDraw, or with the DC, bar or control
// missing, the result is the separator's room; after painting it is an empty size that must not be
// used for layout.
CSize CTKDefaultTheme::DrawCommandBarSeparator(CDC* pDC, CTKCommandBar* pBar, CTKControl* pControl, BOOL bDraw) {
  const bool bPopup = pBar && pBar->GetType() == TKBarType::Popup;
  if (!bDraw || !pDC || !pBar || !pControl)
    return bPopup ? CSize(kPopupSeparator, kPopupSeparator) : CSize(kBarSeparator, kBarSeparator);
  const CRect rcControl = pControl->GetRect();
  const CRect rcRow = pControl->GetRowRect();
  // A control that starts a new row needs its line between the rows, or between the columns of a
  // popup, instead of directly before itself.
  const bool bNewLine = pControl->GetWrap() != 0;
  CRect rcLine;
  if (bPopup) {
    // The line is centred in its 8 pixels: with the item's top at 100 the room is rows 92 to 99
    // and the line takes rows 95 and 96, which leaves three rows on either side.
    rcLine = bNewLine ? CRect(rcControl.left - 5, rcRow.top + 3, rcControl.left - 3, rcRow.bottom - 3)
                      : CRect(rcControl.left + 11, rcControl.top - 5, rcControl.right - 11, rcControl.top - 3);
  } else if (TKIsVertical(pBar->GetPosition())) {
    rcLine = bNewLine ? CRect(rcRow.right + 2, rcRow.top, rcRow.right + 4, rcRow.bottom)
                      : CRect(rcRow.left, rcControl.top - 4, rcRow.right, rcControl.top - 2);
  } else {
    // In a room of 6 the line again takes the middle two pixels, from 4 to 2 before the control,
    // with two free on either side.
    rcLine = bNewLine ? CRect(rcRow.left + 4, rcRow.top - 4, rcRow.right, rcRow.top - 2)
                      : CRect(rcControl.left - 4, rcRow.top, rcControl.left - 2, rcRow.bottom);
  }
  // At a thickness of two pixels the bevel has no inside left: the shadow and the highlight lie
  // side by side and read as a groove.
  if (!rcLine.IsRectEmpty()) DrawSunkenBevel(pDC, rcLine);
  return CSize(0, 0);
}

// Changes rc in place. A popup's item is narrowed by a pixel at its left and right, other controls
// grow by a pixel at both ends along the bar, and combo boxes stay as they are.
void CTKDefaultTheme::AdjustExcludeRect(CRect& rc, CTKControl* pControl, BOOL bVertical) {
  if (!pControl || pControl->GetType() == TKControlType::ComboBox) return;
  CTKCommandBar* pBar = pControl->GetParent();
  if (pBar && pBar->GetType() == TKBarType::Popup) rc.DeflateRect(1, 0);
  else if (bVertical) rc.InflateRect(0, 1);
  else rc.InflateRect(1, 0);
}

// The strip's last row is left unpainted, which sets it off from the items below. The height
// returned is fixed and doesn't depend on rc.
CSize CTKDefaultTheme::DrawTearOffGripper(CDC* pDC, CRect rc, BOOL bSelected, BOOL bDraw) {
  if (bDraw && pDC)
    pDC->FillSolidRect(CRect(rc.left, rc.top, rc.right, rc.bottom - 1),
                       GetColor(bSelected ? kActiveCaption : kInactiveCaption));
  return CSize(rc.Width(), kTearOffHeight);
}

void CTKDefaultTheme::DrawPopupResizeGripper(CDC* pDC, CRect rc, int nResizeMode) {
  if (!pDC) return;
  // Each dot: a window-coloured one below right, a darker one over it.
  auto dot = [&](int x, int y) {
    pDC->FillSolidRect(x + 1, y + 1, 2, 2, GetColor(kWindow));
    pDC->FillSolidRect(x, y, 2, 2, GetColor(kOfficeDotLight));
  };
  // Mode 2 draws a centred row of four dots, starting at cx - 8, cx - 4, cx and cx + 4. Any other
  // value draws three dots in the bottom right corner.
  if (nResizeMode == 2) {
    const int cx = rc.CenterPoint().x;
    for (int x = cx - 8; x < cx + 8; x += 4) dot(x, rc.top + 3);
    return;
  }
  dot(rc.right - 4, rc.bottom - 4);
  dot(rc.right - 8, rc.bottom - 4);
  dot(rc.right - 4, rc.bottom - 8);
}

CSize CTKDefaultTheme::DrawSpecialControl(CDC* pDC, int nKind, CTKControl* pControl, CTKCommandBar* pBar, BOOL bDraw,
                                          void* pParam) {
  const bool bCaptionButton = nKind == kTKSpecialCloseButton || nKind == kTKSpecialFloatingChevron;
  if (bDraw && pDC && pControl && bCaptionButton) {
    // Being open counts only for the chevron; a close button lights up just for selection or
    // press.
    const bool bActive = pControl->GetSelected() || pControl->GetPressed() ||
                         (nKind == kTKSpecialFloatingChevron && pControl->GetPopuped());
    // This background has to be down before the base class draws, or it would cover the button's
    // glyph.
    if (bActive) pDC->FillSolidRect(pControl->GetRect(), GetColor(kFace));
  }
  return CTKPaintManager::DrawSpecialControl(pDC, nKind, pControl, pBar, bDraw, pParam);
}

// The icon gets two pixels of margin on each side, but the button is at least as large as the
// control height. With a control height of 22, a 16-pixel icon gives 22 and a 32-pixel icon gives
// 36.
CSize CTKDefaultTheme::GetButtonSize(CTKCommandBar* pBar) {
  const CSize szIcon = pBar ? pBar->GetIconSize() : GetIconSize(FALSE);
  return CSize(std::max(m_nControlHeight, static_cast<int>(szIcon.cx) + 4),
               std::max(m_nControlHeight, static_cast<int>(szIcon.cy) + 4));
}

// ---- icons ----

void CTKDefaultTheme::DrawSilhouette(CDC* pDC, CPoint pt, CSize sz, CTKImageManagerIcon* pIcon, CTKImageHandle& image,
                                     COLORREF clr) {
  if (sz.cx <= 0 || sz.cy <= 0) return;
  // The image's own pixels are those that come out the same on black and
  // on white; the rest is transparent.
  CDC dcBlack, dcWhite;
  CBitmap bmBlack, bmWhite;
  // The bitmaps are made compatible with pDC, because a new memory DC holds a one-bit bitmap and
  // would give monochrome ones. If any of the four objects fails, nothing is drawn.
  if (!dcBlack.CreateCompatibleDC(pDC) || !dcWhite.CreateCompatibleDC(pDC) ||
      !bmBlack.CreateCompatibleBitmap(pDC, sz.cx, sz.cy) || !bmWhite.CreateCompatibleBitmap(pDC, sz.cx, sz.cy))
    return;
  CGdiObject* pOldBlack = dcBlack.SelectObject(&bmBlack);
  CGdiObject* pOldWhite = dcWhite.SelectObject(&bmWhite);
  dcBlack.FillSolidRect(0, 0, sz.cx, sz.cy, RGB(0, 0, 0));
  dcWhite.FillSolidRect(0, 0, sz.cx, sz.cy, RGB(255, 255, 255));
  pIcon->Draw(&dcBlack, CPoint(0, 0), image, sz);
  pIcon->Draw(&dcWhite, CPoint(0, 0), image, sz);
  // A partly transparent pixel also differs between the two backgrounds and is therefore dropped,
  // which is why callers use this for icons without alpha. Each pixel is read twice, so the cost
  // grows with the icon's area.
  for (int y = 0; y < sz.cy; ++y)
    for (int x = 0; x < sz.cx; ++x)
      if (dcBlack.GetPixel(x, y) == dcWhite.GetPixel(x, y)) pDC->SetPixelV(pt.x + x, pt.y + y, clr);
  dcBlack.SelectObject(pOldBlack);
  dcWhite.SelectObject(pOldWhite);
}

// The first matching state wins, in the order disabled, half checked, open, checked, pushed, hot
// and at rest. The tests for pushed and hot match those in DrawRectangle, so that the icon moves
// together with the edge around it.
void CTKDefaultTheme::DrawImage(CDC* pDC, CPoint pt, CSize sz, CTKImageManagerIcon* pIcon,
                                const TKControlStates& states, BOOL /*bToolBarImage*/) {
  if (!pDC || !pIcon) return;
  const CPoint ptShifted(pt.x + 1, pt.y + 1);
  auto drawDisabledImage = [&] {
    // The tinted image is made on first use, and only for an icon that has no disabled image yet.
    if (m_bUseTintedDisabledIcons && !pIcon->HasDisabledImage())
      pIcon->CreateDisabledImage(m_clrDisabledIcon.clrLight, m_clrDisabledIcon.clrDark);
    pIcon->Draw(pDC, pt, pIcon->GetDisabledImage(), sz);
  };
  const bool bSelected = states.nSelected != 0;
  const int nPressed = states.nPressed;
  if (!states.nEnabled) {
    // Embossing needs a hard outline, so an icon with alpha uses its disabled image even when
    // disabled icons are turned off.
    if (!m_iconsInfo.bUseDisabledIcons && !pIcon->IsAlpha()) {
      // Embossed: a highlight copy below right, the shadow copy over it.
      DrawSilhouette(pDC, ptShifted, sz, pIcon, pIcon->GetNormalImage(), GetColor(kHilight));
      DrawSilhouette(pDC, pt, sz, pIcon, pIcon->GetNormalImage(), GetColor(kShadow));
    } else {
      drawDisabledImage();
    }
  } else if (states.nChecked == 2 && !nPressed) {
    // Checked state 2 is drawn greyed to differ from a plain check, but a press takes precedence
    // over it.
    if (!pIcon->IsAlpha()) DrawSilhouette(pDC, pt, sz, pIcon, pIcon->GetCheckedImage(), GetColor(kShadow));
    else drawDisabledImage();
  } else if (states.nPopuped) {
    // An open button's icon stays in place, although its edge is drawn sunken.
    pIcon->Draw(pDC, pt, states.nChecked ? pIcon->GetCheckedImage() : pIcon->GetNormalImage(), sz);
  } else if (states.nChecked) {
    pIcon->Draw(pDC, pt, pIcon->GetCheckedImage(), sz);
  } else if ((bSelected && nPressed) || (!bSelected && nPressed >= 2)) {
    // One pixel right and down, to follow the sunken edge.
    pIcon->Draw(pDC, ptShifted, pIcon->GetPressedImage(), sz);
  } else if (bSelected || nPressed) {
    if (m_iconsInfo.bIconsWithShadow && !pIcon->GetShadowImage().IsAlpha()) {
      // The shadow is drawn first, one pixel right and down, and the hot image one pixel left and
      // up over it, so the two lie two pixels apart and the icon seems to lift.
      pIcon->Draw(pDC, ptShifted, pIcon->GetShadowImage(), sz);
      pIcon->Draw(pDC, CPoint(pt.x - 1, pt.y - 1), pIcon->GetHotImage(), sz);
    } else {
      pIcon->Draw(pDC, pt, pIcon->GetHotImage(), sz);
    }
  } else {
    pIcon->Draw(pDC, pt, m_iconsInfo.bUseFadedIcons ? pIcon->GetFadedImage() : pIcon->GetNormalImage(), sz);
  }
}

// ---- controls ----

CSize CTKDefaultTheme::DrawControlPopupParent(CDC* pDC, CTKControl* pControl, BOOL bDraw) {
  // Measuring is left to the base class. Once painted here, the item returns an empty size.
  if (!bDraw || !pDC || !pControl) return CTKPaintManager::DrawControlPopupParent(pDC, pControl, bDraw);
  CTKCommandBar* pBar = pControl->GetParent();
  const TKBarPosition position = pBar ? pBar->GetPosition() : TKBarPosition::Popup;
  const CRect rc = pControl->GetRect();
  const TKControlType type = pControl->GetType();
  const TKControlStates states = GetControlStates(pControl);
  const BOOL bEnabled = states.nEnabled != 0;
  const BOOL bSelected = states.nSelected != 0;
  const BOOL bChecked = states.nChecked != 0;
  const CSize szIcon = GetControlIconSize(pControl);
  // The cell for the icon or check mark is sized as in GetButtonSize: a 16-pixel icon needs 20,
  // and a larger control height replaces that.
  const int nCell = std::max(m_nControlHeight, static_cast<int>(szIcon.cx) + 4);
  const CRect rcCell(rc.left, rc.top, rc.left + nCell, rc.bottom);
  // With the Caption style pIcon stays null, so a checked item of that style shows a check mark
  // instead of its image.
  CTKImageManagerIcon* pIcon =
      pControl->GetStyle() != TKButtonStyle::Caption ? pControl->GetImage(static_cast<int>(szIcon.cx)) : nullptr;

  // This background comes first, so that the highlight and the check cell are drawn over it.
  if (pControl->GetRarelyUsed()) {
    pDC->FillSolidRect(rc, GetColor(kLight));
    FillPopupIconColumn(pDC, rc.left, rc.top, nCell, rc.Height(), TRUE);
  }
  // The check is left out on purpose: DrawRectangle fills the highlight on a popup bar only for
  // unchecked states, and the text colour follows the same test.
  TKControlStates textStates;
  textStates.nSelected = states.nSelected;
  textStates.nEnabled = states.nEnabled;
  const COLORREF clrText = GetRectangleTextColor(textStates, TKBarType::Popup, position);
  if (bSelected) {
    CRect rcHighlight(rc);
    // Where the image isn't selected with its row, the highlight starts to the right of the cell,
    // which draws its own edge. Without an image or a check the highlight covers the full row.
    if (!m_bSelectImageInPopupBar && (pIcon || bChecked)) rcHighlight.left = rcCell.right;
    DrawRectangle(pDC, rcHighlight, textStates, TKBarType::Popup, position);
  }
  if (bChecked) {
    TKControlStates checkedStates = textStates;
    checkedStates.nChecked = states.nChecked;
    DrawRectangle(pDC, rcCell, checkedStates, TKBarType::Popup, position);
  }
  if (pIcon) {
    const CSize szDraw = ScaleIconSize(pIcon, szIcon.cx, szIcon.cy);
    // Passing the Normal bar type gives the icon a button's edge instead of the menu highlight.
    if (!m_bSelectImageInPopupBar) DrawRectangle(pDC, rcCell, states, TKBarType::Normal, position);
    // Centres the scaled size: a 16-pixel icon in a cell of 22 starts 3 pixels in.
    const CPoint pt(rcCell.left + (rcCell.Width() - szDraw.cx) / 2, rcCell.top + (rcCell.Height() - szDraw.cy) / 2);
    DrawImage(pDC, pt, szDraw, pIcon, states, FALSE);
  } else if (bChecked) {
    const CPoint c = rcCell.CenterPoint();
    const CRect rcMark(c.x - kCheckSquare / 2, c.y - kCheckSquare / 2, c.x + kCheckSquare / 2, c.y + kCheckSquare / 2);
    const COLORREF clrMark = GetColor(bEnabled ? m_nMenuTextColor : kGrayText);
    if (type == TKControlType::RadioButton) DrawRadioBullet(pDC, rcMark, GetColor(kFace), clrMark);
    else DrawCheckMark(pDC, rcMark, GetColor(kFace), clrMark);
  }
  // The tip lands 8 pixels from the right edge and the base 11 pixels from it.
  if (IsMenuPopupType(type)) DrawRightTriangle(pDC, rc.right - kPopupArrowInset + 3, rc.CenterPoint().y, 3, clrText);
  if (type == TKControlType::SplitButtonPopup) {
    // The rightmost 20 pixels are the part that opens the submenu. While it is open they look
    // pushed in; otherwise a single line divides them off.
    if (states.nPopuped && bSelected && bEnabled)
      DrawSunkenBevel(pDC, CRect(rc.right - kMenuSplitWidth, rc.top, rc.right, rc.bottom));
    else
      DrawVerticalLine(pDC, rc.right - kMenuSplitWidth, rc.top, rc.bottom,
                       GetColor(bSelected ? kShadow : m_nMenuTextColor));
  }
  // The caption comes last, as the highlight would otherwise cover it.
  DrawPopupCaption(pDC, pControl, clrText);
  return CSize(0, 0);
}

void CTKDefaultTheme::DrawPopupCaption(CDC* pDC, CTKControl* pControl, COLORREF clrText) {
  CTKCommandBar* pBar = pControl->GetParent();
  const CRect rc = pControl->GetRect();
  CTKFontDC font(pDC, GetControlFont(pControl), clrText);
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  // One pixel of the gripper's width isn't added to the text offset, and the limit at 0 keeps a
  // bar without a gripper from shifting its text left.
  const int nGripper = pBar ? std::max(0, GetPopupBarGripperWidth(pBar) - 1) : 0;
  BOOL bCues = pBar ? pBar->IsKeyboardCuesVisible() : TRUE;
  // A negative setting leaves the choice to the bar; 0 hides the underlines and a positive value
  // shows them, whatever the bar says.
  if (m_nShowKeyboardCues >= 0) bCues = m_nShowKeyboardCues != 0;
  CString strCaption = pControl->GetCaption();
  if (!bCues) strCaption = StripMnemonics(strCaption);
  // Shortcuts are shown for plain buttons only; popup types have their arrow at that edge.
  const CString strShortcut = pControl->GetType() == TKControlType::Button ? pControl->GetShortcutText() : CString();
  CRect rcText(rc.left + m_nPopupBarTextPadding + nGripper, rc.top, rc.right, rc.bottom);
  // The caption ends where the shortcut begins: a shortcut 40 pixels wide ends 19 from the right
  // edge, so the caption has to stop 59 from it. The width is measured here because the font was
  // set on the DC above.
  if (!strShortcut.IsEmpty()) rcText.right -= pDC->GetTextExtent(strShortcut).cx + kShortcutGap;
  // Without cues the mnemonics are already stripped, and DT_NOPREFIX makes any ampersand still in
  // the caption print as itself.
  DrawControlText(pDC, strCaption, rcText, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | (bCues ? 0 : DT_NOPREFIX),
                  TRUE, pControl->GetSelected(), pControl->GetEnabled());
  if (!strShortcut.IsEmpty()) {
    CRect rcShortcut(rc.left + 8 + nGripper, rc.top, rc.right - kShortcutGap, rc.bottom);
    DrawControlText(pDC, strShortcut, rcShortcut, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX, TRUE,
                    pControl->GetSelected(), pControl->GetEnabled());
  }
  pDC->SetBkMode(nOldMode);
}

void CTKDefaultTheme::DrawSplitButtonFrame(CDC* pDC, CTKControl* pControl, CRect rc) {
  if (!pDC || !pControl) return;
  CTKCommandBar* pBar = pControl->GetParent();
  const TKBarType barType = pBar ? pBar->GetType() : TKBarType::Normal;
  const TKBarPosition position = pBar ? pBar->GetPosition() : TKBarPosition::Top;
  const TKControlStates states = GetControlStates(pControl);
  CRect rcCommand(rc), rcArrow(rc);
  const bool bLarge = pControl->GetStyle() == TKButtonStyle::IconAboveCaption;
  if (!bLarge) {
    // A small button 35 wide gives 23 pixels to the command and 12 to the arrow.
    rcCommand.right -= kSplitArrowPart;
    rcArrow.left = rcCommand.right;
  } else if (GetControlTextOrientation(pControl) == TKTextOrientation::Vertical) {
    // On a large button the part that opens the menu is the strip that holds the text: at the left
    // for vertical text, otherwise at the bottom.
    rcArrow.right = rcArrow.left + GetLargeControlTextHeight();
    rcCommand.left = rcArrow.right;
  } else {
    rcArrow.top = rcArrow.bottom - GetLargeControlTextHeight();
    rcCommand.bottom = rcArrow.top;
  }
  TKControlStates commandStates = states;
  // While the menu is open the command part is drawn as selected and not as open, so that only the
  // arrow part looks pushed in.
  commandStates.nSelected = states.nSelected || states.nPopuped;
  commandStates.nPopuped = 0;
  DrawRectangle(pDC, rcCommand, commandStates, barType, position);
  // The arrow part stays bare at rest and when disabled. Its states omit press and check, so
  // pressing the command doesn't push the arrow in.
  if ((states.nSelected || states.nPressed || states.nPopuped) && states.nEnabled) {
    TKControlStates arrowStates;
    arrowStates.nSelected = states.nSelected;
    arrowStates.nEnabled = states.nEnabled;
    arrowStates.nPopuped = states.nPopuped;
    DrawRectangle(pDC, rcArrow, arrowStates, barType, position);
  }
  if (!bLarge)
    DrawDropDownArrow(pDC, pControl, rc.right - kSplitArrowInset, rc.CenterPoint().y, states.nSelected, states.nPopuped,
                      states.nEnabled, FALSE);
}

CSize CTKDefaultTheme::DrawControlComboBox(CDC* pDC, CTKControlComboBox* pComboBox, BOOL bDraw) {
  return CTKPaintManager::DrawControlComboBox(pDC, pComboBox, bDraw);
}

CSize CTKDefaultTheme::DrawControlEdit(CDC* pDC, CTKControlEdit* pEdit, BOOL bDraw) {
  return CTKPaintManager::DrawControlEdit(pDC, pEdit, bDraw);
}

void CTKDefaultTheme::DrawEditFrame(CDC* pDC, CRect rc, BOOL bEnabled, BOOL bSelected) {
  if (!pDC) return;
  CRect rcInner(rc);
  // The sunken edge takes the outermost pixels of rc and the inner rectangle starts one pixel
  // further in, so neither overwrites the other.
  rcInner.DeflateRect(1, 1);
  if (bEnabled) {
    if (bSelected) DrawSunkenBevel(pDC, rc);
    FillRectIndexed(pDC, rcInner, kFace, kTKColorNone);
    return;
  }
  FillRectIndexed(pDC, rcInner, bSelected ? kShadow : kHilight, kTKColorNone);
}

void CTKDefaultTheme::DrawComboDropButton(CDC* pDC, CRect rc, BOOL bEnabled, BOOL bSelected, BOOL bDropped) {
  if (!pDC) return;
  // The right side loses one pixel more than the left: 14 by 20 becomes 11 by 16.
  rc.DeflateRect(1, 2, 2, 2);
  if (bEnabled) {
    pDC->FillSolidRect(rc, GetColor(kFace));
    if (bDropped) {
      // The column left of the button is painted in the face colour as well, which keeps the
      // active button's edge apart from what lies beside it.
      DrawVerticalLine(pDC, rc.left - 1, rc.top, rc.bottom, GetColor(kFace));
      DrawSunkenBevel(pDC, rc);
      // rc is a copy and only the glyph still uses it, so this moves the arrow with the pushed
      // button.
      rc.OffsetRect(1, 1);
    } else if (bSelected) {
      DrawVerticalLine(pDC, rc.left - 1, rc.top, rc.bottom, GetColor(kFace));
      DrawRaisedBevel(pDC, rc);
    } else {
      FillRectIndexed(pDC, rc, kHilight, kTKColorNone);
    }
  }
  // The glyph is drawn in every state; a disabled button consists of nothing else.
  DrawDropDownGlyph(pDC, rc, GetColor(kButtonText));
}

void CTKDefaultTheme::DrawEditSpinButtons(CDC* pDC, CTKControlEdit* pEdit) {
  if (!pDC || !pEdit) return;
  const CRect rc = pEdit->GetSpinButtonsRect();
  if (rc.IsRectEmpty()) return;
  const BOOL bEnabled = pEdit->GetEnabled() != 0;
  const int nSelected = pEdit->GetSelected();
  // An odd height gives the extra row to the lower button: 17 is split into 8 and 9. The second
  // rectangle starts at the first one's bottom, so no row is lost.
  const CRect rcUp(rc.left, rc.top, rc.right, rc.top + rc.Height() / 2);
  const CRect rcDown(rc.left, rcUp.bottom, rc.right, rc.bottom);
  if (bEnabled && nSelected) {
    pDC->FillSolidRect(rc, GetColor(kFace));
    const bool bUpPressed = pEdit->GetPressed() == CTKControlEdit::kStateSpinUp;
    const bool bDownPressed = pEdit->GetPressed() == CTKControlEdit::kStateSpinDown;
    // The pressed state names one of the two buttons, and only that one has its edge colours
    // swapped to look sunken.
    DrawBevel(pDC, rcUp, bUpPressed ? kShadow : kWindow, bUpPressed ? kWindow : kShadow);
    DrawBevel(pDC, rcDown, bDownPressed ? kShadow : kWindow, bDownPressed ? kWindow : kShadow);
  } else if (bEnabled) {
    CRect rcInner(rc);
    rcInner.DeflateRect(1, 1);
    FillRectIndexed(pDC, rcInner, kWindow, kFace);
  }
  const COLORREF clr = GetColor(bEnabled ? kButtonText : kGrayText);
  const CPoint cUp = rcUp.CenterPoint(), cDown = rcDown.CenterPoint();
  // The glyphs are drawn after the backgrounds: five pixels wide at the base and three rows high,
  // with the tip one row beyond the centre.
  DrawTriangle(pDC, CPoint(cUp.x - 2, cUp.y + 1), CPoint(cUp.x + 2, cUp.y + 1), CPoint(cUp.x, cUp.y - 1), clr);
  DrawTriangle(pDC, CPoint(cDown.x - 2, cDown.y - 1), CPoint(cDown.x + 2, cDown.y - 1), CPoint(cDown.x, cDown.y + 1),
               clr);
}

void CTKDefaultTheme::DrawListBoxControl(CDC* pDC, CTKControl* pControl, CRect rc, BOOL bSelected, BOOL bDraw,
                                         CTKCommandBars* pCommandBars) {
  // Unlike the other control methods this one returns no size, so there is nothing to do unless it
  // draws.
  if (!pDC || !pControl || !bDraw) return;
  (void)pCommandBars;
  const CSize szIcon = GetIconSize(FALSE);
  const int nCell = std::max(static_cast<int>(szIcon.cx) + 4, m_nControlHeight);
  pDC->FillSolidRect(rc, GetColor(kFace));
  const TKControlType type = pControl->GetType();
  const TKButtonStyle style = pControl->GetStyle();
  // An Automatic row shows the icon cell unless it is a plain popup; of the other styles, only
  // those that name an icon do.
  const bool bShowIcon = (style == TKButtonStyle::Automatic && type != TKControlType::Popup) ||
                         style == TKButtonStyle::Icon || style == TKButtonStyle::IconAndCaption;
  const CRect rcCell(rc.left, rc.top, rc.left + nCell, rc.bottom);
  if (bShowIcon) {
    TKControlStates states;
    states.nSelected = bSelected;
    // The Normal bar type gives the selected row's cell a raised edge, while the highlight below
    // is kept for the caption.
    DrawRectangle(pDC, rcCell, states, TKBarType::Normal, TKBarPosition::Popup);
    if (CTKImageManagerIcon* pIcon = pControl->GetImage(static_cast<int>(szIcon.cx))) {
      const CPoint pt(rcCell.left + (rcCell.Width() - szIcon.cx) / 2, rcCell.top + (rcCell.Height() - szIcon.cy) / 2);
      // The icon is drawn with default states, so the selection changes the cell and the text but
      // not the image.
      TKControlStates iconStates;
      DrawImage(pDC, pt, szIcon, pIcon, iconStates, FALSE);
    }
  }
  if (bSelected)
    FillRectIndexed(pDC, CRect(bShowIcon ? rcCell.right : rc.left + 1, rc.top, rc.right - 1, rc.bottom), kHighlight,
                    kHighlight);
  const COLORREF clrText = GetColor(bSelected ? kHighlightText : kButtonText);
  CTKFontDC font(pDC, GetRegularFont(), clrText);
  // The text keeps its place after the cell even when no icon is shown, which lines up the
  // captions of all rows. With a cell of 22 it starts at 26.
  CRect rcText(rcCell.right + kListRowTextGap, rc.top, rc.right, rc.bottom);
  pDC->DrawText(StripMnemonics(pControl->GetCaption()), &rcText,
                DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  if (IsMenuPopupType(type)) {
    const int cy = rc.CenterPoint().y;
    // This arrow is larger than the menu's: its base runs five rows above and below the centre,
    // and its tip is 7 pixels from the right edge.
    DrawTriangle(pDC, CPoint(rc.right - 10, cy - 5), CPoint(rc.right - 10, cy + 5), CPoint(rc.right - 7, cy), clrText);
  }
  if (type == TKControlType::SplitButtonPopup) DrawVerticalLine(pDC, rc.right - 20, rc.top, rc.bottom, clrText);
}
