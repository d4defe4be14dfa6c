/*
 * Draws the flat Office look for bars, popup items, edit and combo fields, command-list rows,
 * icons and check marks, taking its colours from palette indexes chosen by state. Much of it
 * reduces a control to a TKControlStates and hands that to DrawRectangle, while
 * GetRectangleTextColor tests the same states so that the text suits the fill beneath it. Painting
 * runs from back to front: several methods let CTKPaintManager draw first and then lay fields,
 * marks and glyphs over its result, so the order of calls matters. Many methods that return a
 * CSize double as measuring calls when bDraw is off.
 */
#include "toolkit/themes/officetheme.h"

#include <algorithm>

#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controledit.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/common/shadowmanager.h"
#include "toolkit/common/winthemewrapper.h"

using namespace tkoffice;

namespace {

// Shadows under popups always, and under popped-up controls as well.
constexpr DWORD kShadowUnderPopupsAndControls = 3;
constexpr int kPopupTextIndent = 8;
constexpr int kBarGripperSize = 6;
constexpr int kOfficeVerticalGripperSize = 8;
constexpr int kOfficeFloatingGripperMinHeight = 22;
constexpr int kPopupSeparatorSize = 3;
constexpr int kBarSeparatorSize = 6;
constexpr int kOfficeTearOffHeight = 9;
constexpr int kResizeAlongBottom = 2;
// Colours closer than this to black need a white mark.
constexpr float kMarkDistinctThreshold = 50.0f;
constexpr int kOfficeMarkSize = 13;
// The value of nChecked for the third, undecided state. Marks are greyed for it, and DrawImage
// shows the icon's disabled image unless the control is pressed.
constexpr int kCheckedThird = 2;
// An edit's interior stops short of its spin buttons by this much.
constexpr int kSpinRoom = 17;
constexpr int kBuddyImageSize = 16;
// A command list's row: the caption's gap after the icon cell, the value
// box's gap after the caption.
constexpr int kListCaptionGap = 8;
constexpr int kListValueGap = 13;
constexpr int kListSplitWidth = 20;

// Keyboard selection is told apart from the mouse because a disabled item still shows a frame when
// the keyboard reaches it, but none when the mouse does.
bool IsSelectedByKeyboard(int nSelected) {
  return nSelected == kTKSelectedKeyboard || nSelected == kTKSelectedKeyboardBack;
}

}  // namespace

// The shadow options are written into the object GetShadowManager returns, not into a field of the
// theme, so that object must exist by the time this constructor runs.
CTKOfficeTheme::CTKOfficeTheme() {
  m_bFlatMenuBar = TRUE;
  m_iconsInfo.bUseFadedIcons = TRUE;
  m_iconsInfo.bUseDisabledIcons = TRUE;
  m_iconsInfo.bIconsWithShadow = TRUE;
  m_bUseTintedDisabledIcons = TRUE;
  m_bEmbossedDisabledText = FALSE;
  m_nPopupBarTextPadding = kPopupTextIndent;
  GetShadowManager()->m_nOptions = kShadowUnderPopupsAndControls;
}

TKPaintTheme CTKOfficeTheme::GetBaseTheme() { return TKPaintTheme::Office; }

// The tests mirror the order of fills in DrawRectangle; change both together. For example, a
// checked, selected, unpressed button gets kPressedText here and kPressedFill there, while one
// that is pressed (1) but not selected gets kHotText on kHotFill.
COLORREF CTKOfficeTheme::GetRectangleTextColor(const TKControlStates& states, TKBarType barType,
                                               TKBarPosition barPosition) {
  const bool bSelected = states.nSelected != 0;
  const bool bPressed = states.nPressed != 0;
  // In a popup only the selection matters: the row highlight ignores checked and pressed, so the
  // text does too.
  if (barType == TKBarType::Popup) {
    if (!states.nEnabled) return GetColor(kDisabledMark);
    return GetColor(bSelected ? kHotText : kPopupText);
  }
  if (!states.nEnabled) return GetColor(kDisabledText);
  if (states.nPopuped) return GetColor(kBarText);
  if (states.nChecked && !bSelected && !bPressed) return GetColor(kHotText);
  if (states.nPressed >= 2) return GetColor(kPressedText);
  if (bSelected) return GetColor(bPressed || states.nChecked ? kPressedText : kHotText);
  if (bPressed) return GetColor(kHotText);
  return GetColor(barPosition == TKBarPosition::Popup ? kPopupText : kBarText);
}

// The first matching state wins, and an enabled control with no state set draws nothing, leaving
// the bar's back in view. Callers rely on that and pass idle controls without testing them first.
void CTKOfficeTheme::DrawRectangle(CDC* pDC, CRect rc, const TKControlStates& states, TKBarType,
                                   TKBarPosition barPosition) {
  if (!pDC) return;
  const bool bSelected = states.nSelected != 0;
  const bool bPressed = states.nPressed != 0;
  const int nChecked = states.nChecked;
  if (states.nEnabled) {
    // An open popup comes before every other state, so that the button keeps the popup's frame
    // colour and the bar's face while its menu is down, even if it is also checked or hot.
    if (states.nPopuped) FillRectIndexed(pDC, rc, kPopupFrame, kBarFace);
    else if (nChecked == 1 && !bSelected && !bPressed) FillRectIndexed(pDC, rc, kCheckedBorder, kCheckedFill);
    else if (nChecked && bSelected && !bPressed) FillRectIndexed(pDC, rc, kPressedBorder, kPressedFill);
    else if (nChecked == 2 && !bSelected && !bPressed) FillRectIndexed(pDC, rc, kCheckedBorder, kThirdStateFill);
    else if (states.nPressed >= 2) FillRectIndexed(pDC, rc, kPressedBorder, kPressedFill);
    else if (bSelected && bPressed) FillRectIndexed(pDC, rc, kPressedBorder, kPressedFill);
    else if (bSelected || bPressed) FillRectIndexed(pDC, rc, kHotBorder, kHotFill);
    return;
  }
  const bool bPopupPosition = barPosition == TKBarPosition::Popup;
  // Disabled controls are framed only for keyboard selection or a check. kTKColorNone as the fill
  // leaves the inside as it was, so a disabled check in a popup is just an outline.
  if (IsSelectedByKeyboard(states.nSelected))
    FillRectIndexed(pDC, rc, kHotBorder, bPopupPosition ? kPopupBack : nChecked ? kPressedFill : kHotFill);
  else if (nChecked)
    FillRectIndexed(pDC, rc, kDisabledChecked, bPopupPosition ? kTKColorNone : kCheckedFill);
}

// Paints over the popup's frame where it overlaps the button that opened it, so that the two look
// like one shape. Both rectangles are compared in screen coordinates and the overlap is brought
// back to the popup's client area. Without an overlap, or when the opener itself sits in a popup
// bar, nothing is drawn.
void CTKOfficeTheme::FillPopupJoin(CDC* pDC, CTKCommandBar* pBar, int nColor) {
  CTKControl* pOpener = pBar->GetControlPopup();
  if (!pOpener || !pBar->GetSafeHwnd()) return;
  CTKCommandBar* pOpenerBar = pOpener->GetParent();
  if (!pOpenerBar || pOpenerBar->GetType() == TKBarType::Popup || !pOpenerBar->GetSafeHwnd()) return;
  CRect rcControl = pOpener->GetRect();
  pOpenerBar->ClientToScreen(&rcControl);
  CRect rcWindow;
  pBar->GetWindowRect(&rcWindow);
  CRect rcJoin;
  if (!rcJoin.IntersectRect(rcWindow, rcControl)) return;
  pBar->ScreenToClient(&rcJoin);
  // Trimming keeps the frame's corners at both ends of the join. An overlap 60 wide and 1 high
  // becomes 58 wide and stays 1 high, since a one-pixel side is left alone to avoid an empty
  // rectangle.
  if (rcJoin.Width() > 1) rcJoin.DeflateRect(1, 0);
  if (rcJoin.Height() > 1) rcJoin.DeflateRect(0, 1);
  pDC->FillSolidRect(rcJoin, GetColor(nColor));
}

// Handles three cases in turn: popups, flat docked bars, and bars with a face of their own. The
// last group has its corners softened by four single pixels at the end.
void CTKOfficeTheme::FillCommandBarEntry(CDC* pDC, CTKCommandBar* pBar) {
  if (!pDC || !pBar || !pBar->GetSafeHwnd()) return;
  CRect rc;
  pBar->GetClientRect(&rc);
  const TKBarPosition position = pBar->GetPosition();
  if (position == TKBarPosition::Popup) {
    FillRectIndexed(pDC, rc, kPopupFrame, kPopupBack);
    // This must follow the frame fill above, because the join erases part of that frame.
    FillPopupJoin(pDC, pBar, m_nPopupJoinColor);
    return;
  }
  const bool bFloating = position == TKBarPosition::Floating;
  if (!bFloating && IsFlatToolBar(pBar)) {
    pDC->FillSolidRect(rc, GetColor(kFace));
    return;
  }
  int nFrame = kFace;
  int nInset = 1;
  // A floating bar gets two nested one-pixel frames. The rectangle is then grown back, so that the
  // corner pixels below are counted from the outer edge in both branches.
  if (bFloating) {
    const int nFill = pBar->GetType() == TKBarType::Popup ? kPopupBack : IsFlatToolBar(pBar) ? kFace : kBarFace;
    FillRectIndexed(pDC, rc, kFloatingFrame, kTKColorNone);
    rc.DeflateRect(1, 1);
    FillRectIndexed(pDC, rc, kFloatingFrame, nFill);
    nFrame = kFloatingFrame;
    nInset = 2;
    rc.InflateRect(1, 1);
  } else {
    FillRectIndexed(pDC, rc, kFace, kBarFace);
  }
  const COLORREF clr = GetColor(nFrame);
  // Colours the pixel just inside each corner of the frame, which makes the inner corners look
  // rounded. For a floating client area of 100 by 26 with an inset of 2, these are (2, 2), (97,
  // 2), (2, 23) and (97, 23).
  pDC->SetPixel(rc.left + nInset, rc.top + nInset, clr);
  pDC->SetPixel(rc.right - 1 - nInset, rc.top + nInset, clr);
  pDC->SetPixel(rc.left + nInset, rc.bottom - 1 - nInset, clr);
  pDC->SetPixel(rc.right - 1 - nInset, rc.bottom - 1 - nInset, clr);
}

// Returns the room the gripper takes along the bar: width on a horizontal bar, height on a
// vertical one. The same size comes back whether or not it draws, so layout and painting agree.
CSize CTKOfficeTheme::DrawCommandBarGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw) {
  if (!pBar) return CSize(0, 0);
  const TKBarPosition position = pBar->GetPosition();
  CRect rc;
  if (pBar->GetSafeHwnd()) pBar->GetClientRect(&rc);
  // A popup has no gripper. The call is used to paint the icon column down its whole height
  // instead, and it reports no size because the column is not extra room.
  if (pBar->GetType() == TKBarType::Popup && position == TKBarPosition::Popup) {
    if (bDraw && pDC) {
      const CRect rcBorders = GetCommandBarBorders(pBar);
      FillPopupIconColumn(pDC, rcBorders.left, rcBorders.top, GetPopupBarGripperWidth(pBar),
                          rc.Height() - rcBorders.top - rcBorders.bottom, FALSE);
    }
    return CSize(0, 0);
  }
  if (TKIsHorizontal(position)) {
    // Short strokes on every second row, kept five pixels clear of both ends. A bar 26 high gets
    // eight of them, at y = 5, 7 and so on up to 19.
    if (bDraw && pDC && rc.Height() - 5 > 5)
      for (int y = 5; y < rc.Height() - 5; y += 2) DrawLineIndexed(pDC, 3, y, 7, y, kGripper);
    return CSize(kBarGripperSize, 0);
  }
  if (TKIsVertical(position)) {
    if (bDraw && pDC && rc.Width() - 5 > 5)
      for (int x = 5; x < rc.Width() - 5; x += 2) DrawLineIndexed(pDC, x, 3, x, 7, kGripper);
    return CSize(0, kOfficeVerticalGripperSize);
  }
  if (position == TKBarPosition::Floating) return CTKPaintManager::DrawCommandBarGripper(pDC, pBar, bDraw);
  return CSize(0, 0);
}

// The height follows the controls but never drops below 22: a control height of 22 gives 26, one
// of 16 gives 22. At the minimum, seven strokes are drawn, from y = 6 to y = 18.
CSize CTKOfficeTheme::DrawFloatingBarGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw) {
  const CSize sz(kBarGripperSize, std::max(kOfficeFloatingGripperMinHeight, GetControlHeight() + 4));
  if (bDraw && pDC)
    for (int y = 6; y < sz.cy - 2; y += 2) DrawLineIndexed(pDC, 3, y, 7, y, kGripper);
  (void)pBar;
  return sz;
}

// Without bDraw, or with an argument missing, this returns the gap to reserve: 3 pixels in a
// popup, 6 on a bar. When it draws it returns an empty size, so a caller must not take the gap
// from a drawing call.
CSize CTKOfficeTheme::DrawCommandBarSeparator(CDC* pDC, CTKCommandBar* pBar, CTKControl* pControl, BOOL bDraw) {
  const bool bPopup = pBar && pBar->GetType() == TKBarType::Popup;
  if (!bDraw || !pDC || !pBar || !pControl)
    return bPopup ? CSize(kPopupSeparatorSize, kPopupSeparatorSize) : CSize(kBarSeparatorSize, kBarSeparatorSize);
  const CRect rcControl = pControl->GetRect();
  const CRect rcRow = pControl->GetRowRect();
  // A ribbon group marks the first control of each column, not of a row:
  // its separators stand between columns.
  const bool bNewRow = pControl->GetWrap() != 0 && !pControl->GetRibbonGroup();
  const COLORREF clr = GetColor(kSeparator);
  // Lines are placed back from the control that begins the group, inside the gap before it. In a
  // popup, top - 2 is the middle of the three reserved rows.
  if (bPopup) {
    if (bNewRow) {
      DrawVerticalLine(pDC, rcControl.left - 2, rcRow.top - 1, rcRow.bottom + 1, clr);
    } else {
      // The line starts where the captions do, not at the icon column. With a column 24 wide and a
      // padding of 8 it begins 31 pixels from the control's left edge.
      const int nStart = rcControl.left + GetPopupBarGripperWidth(pBar) + m_nPopupBarTextPadding - 1;
      DrawHorizontalLine(pDC, nStart, rcControl.top - 2, rcControl.right + 1, clr);
    }
  } else if (TKIsVertical(pBar->GetPosition())) {
    if (bNewRow) DrawVerticalLine(pDC, rcRow.right + 2, rcRow.top + 4, rcRow.bottom, clr);
    else DrawHorizontalLine(pDC, rcRow.left, rcControl.top - 4, rcRow.right, clr);
  } else {
    if (bNewRow) DrawHorizontalLine(pDC, rcRow.left, rcRow.top - 4, rcRow.right, clr);
    else DrawVerticalLine(pDC, rcControl.left - 4, rcRow.top, rcRow.bottom, clr);
  }
  return CSize(0, 0);
}

// Paints a menu item in layers: column shade and label back, then the base's highlight and texts,
// then the split part, check frame, icon or mark, and last the submenu arrow. Moving a later layer
// ahead of the base call would let the highlight cover it.
CSize CTKOfficeTheme::DrawControlPopupParent(CDC* pDC, CTKControl* pControl, BOOL bDraw) {
  if (!bDraw || !pDC || !pControl) return CTKPaintManager::DrawControlPopupParent(pDC, pControl, bDraw);
  CTKCommandBar* pBar = pControl->GetParent();
  const CRect rc = pControl->GetRect();
  const TKControlType type = pControl->GetType();
  TKControlStates states = GetControlStates(pControl);
  // A split item whose command part is off is drawn disabled throughout.
  if (type == TKControlType::SplitButtonPopup && states.nEnabled == kTKEnabledNoCommand) states.nEnabled = 0;
  const CSize szIcon = GetControlIconSize(pControl);
  const int nGripper = pBar ? GetPopupBarGripperWidth(pBar) : 0;
  // The icon cell is square-ish around whichever is larger, icon or control height. An icon of 16
  // with a control height of 22 gives a cell of 26. DrawListBoxControl uses the same sum, so both
  // kinds of row line up.
  const int nCell = std::max(static_cast<int>(szIcon.cx) + 4, m_nControlHeight + 4);
  // Rarely used items get the darker column shade row by row, over the column already painted for
  // the whole popup. Items that start beyond the column, as in a further column of the popup, are
  // skipped.
  if (pControl->GetRarelyUsed() && rc.left < nGripper) FillPopupIconColumn(pDC, rc.left - 1, rc.top, nGripper, rc.Height(), TRUE);
  if (type == TKControlType::Label) {
    const int nLeft = pBar && pBar->GetShowGripper() && m_bOffsetPopupLabelText ? nGripper : rc.left;
    FillMenuLabel(pDC, CRect(nLeft, rc.top, rc.right, rc.bottom));
  }
  // The base draws the highlight (through DrawControlEntry) and the texts.
  CTKPaintManager::DrawControlPopupParent(pDC, pControl, bDraw);
  if (type == TKControlType::SplitButtonPopup) DrawMenuSplitDropDown(pDC, pControl);

  CRect rcCell(rc.left, rc.top, rc.left + nCell, rc.bottom);
  // Without a gripper there is no icon column, so the cell moves right by half the text padding, 4
  // pixels when the padding is 8.
  if (pBar && !pBar->GetShowGripper()) rcCell.OffsetRect(m_nPopupBarTextPadding / 2, 0);
  CTKImageManagerIcon* pIcon =
      pControl->GetStyle() != TKButtonStyle::Caption ? pControl->GetImage(static_cast<int>(szIcon.cx)) : nullptr;
  if (states.nChecked) {
    const CPoint c = rcCell.CenterPoint();
    // The differing 4 and 5 keep the frame exactly four pixels larger than the icon for odd sizes
    // too: 16 gives 10 + 10 = 20, and 17 gives 10 + 11 = 21.
    const CRect rcCheck(c.x - (szIcon.cx + 4) / 2, c.y - (szIcon.cy + 4) / 2, c.x + (szIcon.cx + 5) / 2,
                        c.y + (szIcon.cy + 5) / 2);
    // A fresh state without selection or press, so that the check frame keeps its checked colours
    // while the row around it is hot.
    TKControlStates checked;
    checked.nEnabled = states.nEnabled;
    checked.nChecked = states.nChecked;
    DrawRectangle(pDC, rcCheck, checked, TKBarType::Popup, TKBarPosition::Popup);
  }
  // An icon takes the place of the check mark: a checked item with an image shows only the frame
  // around it, and one without an image shows a tick or bullet.
  if (pIcon) {
    const CSize szDraw = ScaleIconSize(pIcon, szIcon.cx, szIcon.cy);
    const CPoint pt(rcCell.left + (rcCell.Width() - szDraw.cx) / 2, rcCell.top + (rcCell.Height() - szDraw.cy) / 2);
    DrawImage(pDC, pt, szDraw, pIcon, states, FALSE);
  } else if (states.nChecked) {
    COLORREF clrMark = GetColor(kDisabledIcon);
    // The mark is black when the checked fill is far enough from black to show it, otherwise
    // white.
    if (states.nEnabled)
      clrMark = CTKColorManager::AreColorsDistinct(GetColor(kCheckedFill), RGB(0, 0, 0), TRUE, kMarkDistinctThreshold)
                    ? RGB(0, 0, 0)
                    : RGB(255, 255, 255);
    const CPoint c = rcCell.CenterPoint();
    const CRect rcMark(c.x - 8, c.y - 8, c.x + 8, c.y + 8);
    if (type == TKControlType::RadioButton) DrawRadioBullet(pDC, rcMark, GetColor(kCheckedFill), clrMark);
    else DrawCheckMark(pDC, rcMark, GetColor(kCheckedFill), clrMark);
  }
  if (type == TKControlType::Popup || type == TKControlType::ButtonPopup || type == TKControlType::SplitButtonPopup)
    DrawMenuPopupGlyph(pDC, pControl);
  return CSize(0, 0);
}

// Only selection and enabling are passed on for popup items. A checked or open item would
// otherwise have its whole row tinted, whereas the check belongs in the icon cell, where
// DrawControlPopupParent draws it.
void CTKOfficeTheme::DrawControlEntry(CDC* pDC, CTKControl* pControl) {
  CTKCommandBar* pBar = pControl->GetParent();
  if (!pBar || pBar->GetType() != TKBarType::Popup) {
    CTKPaintManager::DrawControlEntry(pDC, pControl);
    return;
  }
  const TKControlStates states = GetControlStates(pControl);
  TKControlStates item;
  item.nSelected = states.nSelected;
  item.nEnabled = states.nEnabled;
  DrawRectangle(pDC, pControl->GetRect(), item, TKBarType::Popup, TKBarPosition::Popup);
}

// Draws the two halves of a split button so that they react separately. Once its popup is open the
// button counts as one shape and is no longer active, so no dividing line is drawn.
void CTKOfficeTheme::DrawSplitButtonFrame(CDC* pDC, CTKControl* pControl, CRect rc) {
  if (!pDC || !pControl) return;
  CTKCommandBar* pBar = pControl->GetParent();
  const TKBarPosition position = pBar ? pBar->GetPosition() : TKBarPosition::None;
  const TKControlStates states = GetControlStates(pControl);
  const bool bActive = (states.nSelected || states.nPressed) && states.nEnabled && !states.nPopuped;
  if (pControl->GetStyle() == TKButtonStyle::IconAboveCaption) {
    // A large button: one shape, a line above its caption band, and the
    // command part pressed on its own.
    const int nBand = GetLargeControlTextHeight();
    const bool bVerticalText = GetControlTextOrientation(pControl) == TKTextOrientation::Vertical;
    const bool bCommandPressed = states.nSelected && states.nPressed && states.nEnabled && !states.nPopuped;
    TKControlStates whole = states;
    // The whole shape is first drawn as merely hot, then the pressed look is laid over the command
    // part alone. Leaving nPressed set would darken the caption band as well.
    if (bCommandPressed) whole.nPressed = 0;
    DrawRectangle(pDC, rc, whole, TKBarType::Normal, position);
    if (bActive) {
      if (bVerticalText) DrawVerticalLine(pDC, rc.left + nBand, rc.top, rc.bottom, GetColor(kHotBorder));
      else DrawHorizontalLine(pDC, rc.left, rc.bottom - nBand - 1, rc.right, GetColor(kHotBorder));
    }
    if (bCommandPressed) {
      // The command part's last row is the row of the dividing line, so its frame replaces the
      // line instead of doubling it. With a bottom of 66 and a band of 26 both lie at y = 39.
      CRect rcCommand(rc);
      if (bVerticalText) rcCommand.left += nBand;
      else rcCommand.bottom -= nBand;
      DrawRectangle(pDC, rcCommand, states, TKBarType::Normal, position);
    }
    return;
  }
  CRect rcCommand(rc);
  // With the popup open the frame spans the full width, otherwise the drop-down part is left for
  // the hot rectangle below.
  if (!states.nPopuped) rcCommand.right -= m_nSplitButtonDropDownWidth;
  DrawRectangle(pDC, rcCommand, states, TKBarType::Normal, position);
  if (bActive) {
    TKControlStates hot;
    hot.nSelected = TRUE;
    hot.nEnabled = TRUE;
    // The drop-down part begins one pixel early to share its left edge with the command part's
    // right edge. For a right edge of 60 and a width of 12, the command part ends in column 47 and
    // this one starts there.
    DrawRectangle(pDC, CRect(rc.right - m_nSplitButtonDropDownWidth - 1, rc.top, rc.right, rc.bottom), hot,
                  TKBarType::Normal, position);
  }
  // A control whose drop-down alone is off still has an active command part, so only its arrow is
  // greyed.
  const BOOL bEnabled = states.nEnabled && states.nEnabled != kTKEnabledNoDropDown;
  DrawDropDownArrow(pDC, pControl, rc.right - 7, rc.CenterPoint().y, states.nSelected, states.nPopuped, bEnabled,
                    FALSE);
}

// Alters the caller's rectangle in place. Shrinking it by a pixel makes a popup placed flush
// against it overlap the opener by one pixel, and FillPopupJoin needs that overlap to find
// anything to fill. A control from y = 2 to 24 becomes 3 to 23. Combo boxes keep their full
// rectangle.
void CTKOfficeTheme::AdjustExcludeRect(CRect& rc, CTKControl* pControl, BOOL bVertical) {
  if (!pControl) return;
  CTKCommandBar* pBar = pControl->GetParent();
  if (pBar && pBar->GetType() == TKBarType::Popup) {
    rc.InflateRect(1, 0);
    return;
  }
  if (pControl->GetType() == TKControlType::ComboBox) return;
  constexpr DWORD kPopupJoinFlag = 0x200000;
  if ((pBar && pBar->GetPosition() == TKBarPosition::Popup && (pBar->GetFlags() & kPopupJoinFlag)) || !bVertical)
    rc.DeflateRect(0, 1);
  else
    rc.DeflateRect(1, 0);
}

void CTKOfficeTheme::DrawStatusBarPaneBorder(CDC* pDC, CRect rc, CTKStatusBarPane*, BOOL) {
  if (pDC) FillRectIndexed(pDC, rc, kShadow, kTKColorNone);
}

void CTKOfficeTheme::DrawStatusBarPaneSeparator(CDC* pDC, CRect rc, CTKStatusBarPane*) {
  if (pDC) DrawVerticalLine(pDC, rc.left - 2, rc.top, rc.bottom, GetColor(kSeparator));
}

// The height is always 9, whatever rectangle is passed. The ring of popup background around the
// strip is painted first and remains after the strip is deflated.
CSize CTKOfficeTheme::DrawTearOffGripper(CDC* pDC, CRect rc, BOOL bSelected, BOOL bDraw) {
  if (bDraw && pDC) {
    CRect rcStrip(rc.left + 1, rc.top + 1, rc.right, rc.bottom);
    pDC->FillSolidRect(rcStrip, GetColor(kPopupBack));
    rcStrip.DeflateRect(1, 1);
    const int nHalf = rcStrip.Width() / 2;
    // Half the length of the strokes. Wide strips are capped at 16, narrower ones leave a margin
    // of 10 on each side, and the two rules meet at a half width of 26. A strip 40 wide gives 10,
    // so strokes of 20.
    const int w = nHalf > 26 ? 16 : nHalf - 10;
    const int cx = rcStrip.CenterPoint().x;
    if (bSelected) {
      FillRectIndexed(pDC, rcStrip, kHotBorder, kHotFill);
      for (int y : {4, 6}) DrawHorizontalLine(pDC, cx - w, rc.top + y, cx + w, GetColor(kHotText));
    } else {
      pDC->FillSolidRect(rcStrip, GetColor(kBarFace));
      for (int y : {3, 5, 7}) DrawHorizontalLine(pDC, cx - w, rc.top + y, cx + w, GetColor(kGripper));
    }
  }
  return CSize(rc.Width(), kOfficeTearOffHeight);
}

void CTKOfficeTheme::DrawPopupResizeGripper(CDC* pDC, CRect rc, int nResizeMode) {
  if (!pDC) return;
  pDC->FillSolidRect(rc, GetColor(kBarFace));
  // The light square goes first, one pixel down and right, so that the dark one covers their
  // shared pixel and the light one reads as its highlight.
  auto dot = [&](int x, int y) {
    pDC->FillSolidRect(x + 1, y + 1, 2, 2, GetColor(kWindow));
    pDC->FillSolidRect(x, y, 2, 2, GetColor(kGripper));
  };
  if (nResizeMode == kResizeAlongBottom) {
    const int cx = rc.CenterPoint().x;
    // Four dots about the middle, at cx - 8, cx - 4, cx and cx + 4. The other modes put three dots
    // in a triangle at the bottom right corner.
    for (int x = cx - 8; x < cx + 8; x += 4) dot(x, rc.top + 3);
    return;
  }
  dot(rc.right - 4, rc.bottom - 4);
  dot(rc.right - 8, rc.bottom - 4);
  dot(rc.right - 4, rc.bottom - 8);
}

// Takes a position and size instead of a rectangle. Popup bars, rarely used items and command-list
// rows all paint their column through it, so an override changes all three.
void CTKOfficeTheme::FillPopupIconColumn(CDC* pDC, int x, int y, int nWidth, int nHeight, BOOL bExpanded) {
  if (pDC) pDC->FillSolidRect(x, y, nWidth, nHeight, GetColor(bExpanded ? kExpandedColumn : kBarFace));
}

void CTKOfficeTheme::FillMenuLabel(CDC* pDC, CRect rc) {
  if (pDC) pDC->FillSolidRect(rc, GetColor(kMenuLabel));
}

void CTKOfficeTheme::DrawMenuSplitDropDown(CDC* pDC, CTKControl* pControl) {
  if (!pDC || !pControl) return;
  const CRect rc = pControl->GetRect();
  const TKControlStates states = GetControlStates(pControl);
  const CRect rcDrop(rc.right - m_nSplitButtonPopupWidth, rc.top, rc.right, rc.bottom);
  // An open, hot split item shows its arrow part as pressed. That frame already includes the
  // dividing edge, so the plain line is not needed.
  if (states.nPopuped && states.nSelected && states.nEnabled) {
    FillRectIndexed(pDC, rcDrop, kHotBorder, kPressedFill);
    return;
  }
  const COLORREF clr = states.nEnabled ? GetColor(states.nSelected ? kHotBorder : kShadow)
                                       : GetControlTextColor(pControl);
  DrawVerticalLine(pDC, rcDrop.left, rc.top, rc.bottom, clr);
}

void CTKOfficeTheme::DrawMenuPopupGlyph(CDC* pDC, CTKControl* pControl) {
  if (!pDC || !pControl) return;
  const CRect rc = pControl->GetRect();
  const TKControlStates states = GetControlStates(pControl);
  // The same condition under which DrawMenuSplitDropDown fills the part with kPressedFill, so the
  // arrow has to take the matching pressed text colour. Keep the two tests alike.
  const bool bHotOpenSplit = pControl->GetType() == TKControlType::SplitButtonPopup && states.nSelected &&
                             states.nEnabled && states.nPopuped;
  const COLORREF clr = bHotOpenSplit ? GetColor(kPressedText) : GetControlTextColor(pControl);
  const int cy = rc.CenterPoint().y;
  // A triangle pointing right, with its tip 8 pixels from the item's edge and its base three
  // pixels further left.
  DrawTriangle(pDC, CPoint(rc.right - 11, cy - 3), CPoint(rc.right - 8, cy), CPoint(rc.right - 11, cy + 3), clr);
}

// ---- edit and combo-box fields ----

CSize CTKOfficeTheme::DrawControlEdit(CDC* pDC, CTKControlEdit* pEdit, BOOL bDraw) {
  // The base call supplies the size for both uses and, when drawing, the parts outside the field.
  // What follows repaints the field itself, without the label.
  const CSize sz = CTKPaintManager::DrawControlEdit(pDC, pEdit, bDraw);
  if (!bDraw || !pDC || !pEdit) return sz;
  CTKCommandBar* pBar = pEdit->GetParent();
  const bool bPopup = pBar && pBar->GetType() == TKBarType::Popup;
  CRect rcField = pEdit->GetRect();
  rcField.left += pEdit->GetLabelWidth();
  const COLORREF clrField = GetControlEditBackColor(pEdit);
  const int nSelected = pEdit->GetSelected();
  if (pEdit->GetEnabled()) {
    CRect rcInner(rcField);
    rcInner.DeflateRect(1, 1);
    if (pEdit->IsSpinButtonsVisible()) rcInner.right = rcField.right - kSpinRoom;
    pDC->FillSolidRect(rcInner, clrField);
    // An idle field on a bar has no frame: with both indexes kTKColorNone the call leaves the
    // field as filled. In a popup the frame stays visible, and selection wins over both.
    const int nFrame = nSelected ? kHotBorder : bPopup ? kPopupFieldFrame : kTKColorNone;
    FillRectIndexed(pDC, rcField, nFrame, kTKColorNone);
  } else {
    // The first column stays the bar's, as a disabled field sits one pixel in.
    const CRect rcDisabled(rcField.left + 1, rcField.top, rcField.right, rcField.bottom);
    pDC->FillSolidRect(rcDisabled, clrField);
    FillRectIndexed(pDC, rcDisabled, IsSelectedByKeyboard(nSelected) ? kHotBorder : kDisabledIcon, kTKColorNone);
  }
  // The buttons lie on the field's rectangle or beside it, so they come after its fill and frame.
  DrawEditSpinButtons(pDC, pEdit, clrField);
  DrawEditBuddyButton(pDC, pEdit);
  return sz;
}

void CTKOfficeTheme::DrawEditSpinButtons(CDC* pDC, CTKControlEdit* pEdit, COLORREF clrField) {
  const CRect rc = pEdit->GetSpinButtonsRect();
  if (rc.IsRectEmpty()) return;
  const BOOL bEnabled = pEdit->GetEnabled() != 0;
  // With an odd height the lower button gets the extra row: 21 is split into 10 and 11.
  const int yCut = rc.top + rc.Height() / 2;
  const CRect rcUp(rc.left, rc.top, rc.right, yCut);
  const CRect rcDown(rc.left, yCut, rc.right, rc.bottom);
  if (bEnabled && pEdit->GetSelected()) {
    // Both halves get the hot fill, then the pressed half is painted over, and the dividing lines
    // come last so that neither fill hides them.
    pDC->FillSolidRect(rc, GetColor(kHotFill));
    if (pEdit->GetPressed() == CTKControlEdit::kStateSpinUp) pDC->FillSolidRect(rcUp, GetColor(kPressedFill));
    if (pEdit->GetPressed() == CTKControlEdit::kStateSpinDown) pDC->FillSolidRect(rcDown, GetColor(kPressedFill));
    DrawVerticalLine(pDC, rc.left, rc.top, rc.bottom, GetColor(kHotBorder));
    DrawHorizontalLine(pDC, rc.left, yCut, rc.right, GetColor(kHotBorder));
  } else if (bEnabled) {
    pDC->Draw3dRect(rc, clrField, clrField);
  }
  const COLORREF clrArrow = GetColor(bEnabled ? kButtonText : kGrayText);
  const CPoint cUp = rcUp.CenterPoint();
  const CPoint cDown = rcDown.CenterPoint();
  DrawTriangle(pDC, CPoint(cUp.x, cUp.y), CPoint(cUp.x - 2, cUp.y + 2), CPoint(cUp.x + 2, cUp.y + 2), clrArrow);
  DrawTriangle(pDC, CPoint(cDown.x, cDown.y), CPoint(cDown.x - 2, cDown.y - 2), CPoint(cDown.x + 2, cDown.y - 2),
               clrArrow);
}

void CTKOfficeTheme::DrawEditBuddyButton(CDC* pDC, CTKControlEdit* pEdit) {
  // An id of zero or less means the edit has no buddy button.
  if (pEdit->GetBuddyButtonId() <= 0) return;
  const CRect rc = pEdit->GetBuddyButtonRect();
  // Only a selection of the buddy itself makes it hot; hovering over the text or a spin button
  // leaves it idle.
  const BOOL bHot = pEdit->GetSelected() == CTKControlEdit::kStateBuddy;
  TKControlStates states;
  states.nSelected = bHot;
  states.nPressed = pEdit->GetPressed() == CTKControlEdit::kStateBuddy;
  states.nEnabled = pEdit->GetEnabled() != 0;
  DrawRectangle(pDC, rc, states, TKBarType::Normal, TKBarPosition::Top);
  CTKImageManager* pImages = pEdit->GetImageManager();
  CTKImageManagerIcon* pIcon =
      pImages ? pImages->LookupIcon(static_cast<UINT>(pEdit->GetBuddyButtonId()), kBuddyImageSize) : nullptr;
  // The button's back is drawn already, so one whose icon cannot be found still shows its hot and
  // pressed states.
  if (!pIcon) return;
  const CSize sz(pIcon->GetWidth(), pIcon->GetHeight());
  const CPoint pt(rc.left + (rc.Width() - sz.cx) / 2, rc.top + (rc.Height() - sz.cy) / 2);
  pIcon->Draw(pDC, pt,
              !states.nEnabled ? pIcon->GetDisabledImage()
              : bHot           ? pIcon->GetHotImage()
                               : pIcon->GetNormalImage(),
              sz);
}

CSize CTKOfficeTheme::DrawControlComboBox(CDC* pDC, CTKControlComboBox* pCombo, BOOL bDraw) {
  const CSize sz = CTKPaintManager::DrawControlComboBox(pDC, pCombo, bDraw);
  if (!bDraw || !pDC || !pCombo) return sz;
  CTKCommandBar* pBar = pCombo->GetParent();
  const bool bPopup = pBar && pBar->GetType() == TKBarType::Popup;
  const TKBarPosition position = pBar ? pBar->GetPosition() : TKBarPosition::Top;
  CRect rcField = pCombo->GetRect();
  rcField.left += pCombo->GetLabelWidth();
  const CRect rcButton(rcField.right - pCombo->GetButtonWidth(), rcField.top, rcField.right, rcField.bottom);
  CRect rcButtonInner(rcButton);
  rcButtonInner.DeflateRect(1, 1);
  const COLORREF clrField = GetControlEditBackColor(pCombo);
  const int nSelected = pCombo->GetSelected();
  const BOOL bDropped = pCombo->GetPopuped();
  const BOOL bEnabled = pCombo->GetEnabled() != 0;
  if (bEnabled) {
    // The fill runs one column into the button so that no strip of bar shows between field and
    // button. The field's outer ring is left out, since the selected and popup cases frame it.
    pDC->FillSolidRect(CRect(rcField.left + 1, rcField.top + 1, rcButton.left + 1, rcField.bottom - 1), clrField);
    if (nSelected) {
      pDC->FillSolidRect(rcField, clrField);
      FillRectIndexed(pDC, rcField, kHotBorder, kTKColorNone);
      TKControlStates states;
      states.nSelected = TRUE;
      // The dropped list counts as pressed, so DrawRectangle picks kPressedFill, and the arrow
      // below takes kPressedText to match.
      states.nPressed = bDropped;
      states.nEnabled = TRUE;
      DrawRectangle(pDC, rcButton, states, TKBarType::Normal, position);
    } else if (bPopup) {
      FillRectIndexed(pDC, rcField, kPopupFieldFrame, kTKColorNone);
      FillRectIndexed(pDC, rcButtonInner, kWindow, kPopupFieldFrame);
    } else {
      pDC->Draw3dRect(rcButtonInner, clrField, clrField);
    }
  } else {
    const CRect rcDisabled(rcField.left + 1, rcField.top, rcField.right, rcField.bottom);
    pDC->FillSolidRect(rcDisabled, clrField);
    FillRectIndexed(pDC, rcDisabled, IsSelectedByKeyboard(nSelected) ? kHotBorder : kDisabledIcon, kTKColorNone);
  }
  const int nArrow = !bEnabled ? kDisabledIcon : bDropped ? kPressedText : nSelected ? kHotText : kBarText;
  DrawDropDownGlyph(pDC, rcButtonInner, GetColor(nArrow));
  // The text comes last because the fills above have covered whatever lay in the field. It starts
  // 3 pixels in and stops at the button.
  pCombo->DrawEditText(pDC, CRect(rcField.left + 3, rcField.top + 1, rcButton.left, rcField.bottom - 1));
  return sz;
}

// ---- a control as a row of a command list ----

void CTKOfficeTheme::DrawListBoxControl(CDC* pDC, CTKControl* pControl, CRect rc, BOOL bSelected, BOOL bDraw,
                                        CTKCommandBars* /*pCommandBars*/) {
  // Unlike the methods that measure, this one returns nothing and leaves the DC untouched when
  // bDraw is off.
  if (!pDC || !pControl || !bDraw) return;
  const CSize szIcon = GetIconSize(FALSE);
  const int nCell = std::max(static_cast<int>(szIcon.cx), m_nControlHeight) + 4;
  const CRect rcCell(rc.left, rc.top, rc.left + nCell, rc.bottom);
  pDC->FillSolidRect(rc, GetColor(kPopupBack));
  FillPopupIconColumn(pDC, rc.left, rc.top, nCell, rc.Height(), FALSE);
  TKControlStates states;
  states.nSelected = bSelected;
  // Rows are always drawn as enabled, whatever the control's own state, since the list presents
  // commands and does not run them.
  states.nEnabled = TRUE;
  if (bSelected) DrawRectangle(pDC, rc, states, TKBarType::Popup, TKBarPosition::Popup);
  const TKControlType type = pControl->GetType();
  const TKButtonStyle style = pControl->GetStyle();
  const bool bPopupType =
      type == TKControlType::Popup || type == TKControlType::ButtonPopup || type == TKControlType::SplitButtonPopup;
  // Under the automatic style, popup types show no icon, but an explicit icon style shows it for
  // them as well.
  const bool bShowIcon = (style == TKButtonStyle::Automatic && !bPopupType) || style == TKButtonStyle::Icon ||
                         style == TKButtonStyle::IconAndCaption;
  if (bShowIcon)
    if (CTKImageManagerIcon* pIcon = pControl->GetImage(static_cast<int>(szIcon.cx))) {
      const CPoint pt(rcCell.left + (rcCell.Width() - szIcon.cx) / 2, rcCell.top + (rcCell.Height() - szIcon.cy) / 2);
      TKControlStates iconStates;
      iconStates.nEnabled = TRUE;
      DrawImage(pDC, pt, szIcon, pIcon, iconStates, FALSE);
    }
  const COLORREF clrText = GetRectangleTextColor(states, TKBarType::Popup, TKBarPosition::Popup);
  // The font must stay selected until the method ends: the caption and the space measured for the
  // value box and button depend on it.
  CTKFontDC font(pDC, GetRegularFont(), clrText);
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  // Mnemonic marks are removed here and DT_NOPREFIX is set below, so an ampersand left in the
  // caption is drawn as it is. The same stripped text is measured later, which keeps the value box
  // in step with it.
  const CString strCaption = StripMnemonics(pControl->GetCaption());
  CRect rcText(rcCell.right + kListCaptionGap, rc.top, rc.right, rc.bottom);
  pDC->DrawText(strCaption, &rcText, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  pDC->SetBkMode(nOldMode);
  const int cy = rc.CenterPoint().y;
  if (bPopupType)
    DrawTriangle(pDC, CPoint(rc.right - 12, cy - 5), CPoint(rc.right - 12, cy + 5), CPoint(rc.right - 7, cy), clrText);
  if (type == TKControlType::SplitButtonPopup)
    DrawVerticalLine(pDC, rc.right - kListSplitWidth, rc.top, rc.bottom, GetColor(bSelected ? kHotBorder : kShadow));
  if (type != TKControlType::ComboBox && type != TKControlType::Edit) return;
  // The value box after the caption, and a combo's button at its end.
  const CRect rcValue(rcText.left + pDC->GetTextExtent(strCaption).cx + kListValueGap, rc.top + 1, rc.right,
                      rc.bottom - 1);
  // The box begins after the caption as measured, not at a common column. With a cell of 26 and a
  // caption 40 wide it starts 26 + 8 + 40 + 13 = 87 pixels from the row's left edge.
  FillRectIndexed(pDC, rcValue, bSelected ? kHotBorder : kFace, kWindow);
  if (type != TKControlType::ComboBox) return;
  const int nButton = pDC->GetTextExtent(CString(u" ")).cy + 2;
  CRect rcButton(rcValue.right - nButton, rcValue.top, rcValue.right, rcValue.bottom);
  if (bSelected) {
    TKControlStates hot;
    hot.nSelected = TRUE;
    hot.nEnabled = TRUE;
    DrawRectangle(pDC, rcButton, hot, TKBarType::Normal, TKBarPosition::Popup);
  } else {
    rcButton.DeflateRect(1, 1);
    pDC->FillSolidRect(rcButton, GetColor(kFace));
  }
  DrawDropDownGlyph(pDC, rcButton, clrText);
}

// ---- images ----

void CTKOfficeTheme::DrawImage(CDC* pDC, CPoint pt, CSize sz, CTKImageManagerIcon* pIcon,
                               const TKControlStates& states, BOOL /*bToolBarImage*/) {
  // Picks one of the icon's images by testing states in a fixed order: disabled, open, checked,
  // pressed, hot, idle. The pressed test agrees with DrawRectangle, so icon and back change
  // together.
  if (!pDC || !pIcon) return;
  const bool bSelected = states.nSelected != 0;
  const int nPressed = states.nPressed;
  if (!states.nEnabled || (states.nChecked == kCheckedThird && !nPressed)) {
    // The single-colour drawing serves only icons without alpha; alpha icons go on to the disabled
    // image even when disabled icons are switched off.
    if (!m_iconsInfo.bUseDisabledIcons && !pIcon->IsAlpha()) {
      pIcon->DrawMono(pDC, pt, sz, GetColor(kDisabledIcon));
      return;
    }
    // An icon that brings its own disabled image keeps it; the tinted one is created only where
    // there is none.
    if (m_bUseTintedDisabledIcons && !pIcon->HasDisabledImage())
      pIcon->CreateDisabledImage(m_clrDisabledIcon.clrLight, m_clrDisabledIcon.clrDark);
    pIcon->Draw(pDC, pt, pIcon->GetDisabledImage(), sz);
  } else if (states.nPopuped) {
    pIcon->Draw(pDC, pt, states.nChecked ? pIcon->GetCheckedImage() : pIcon->GetNormalImage(), sz);
  } else if (states.nChecked) {
    pIcon->Draw(pDC, pt, pIcon->GetCheckedImage(), sz);
  } else if ((bSelected && nPressed) || (!bSelected && nPressed >= 2)) {
    pIcon->Draw(pDC, pt, pIcon->GetPressedImage(), sz);
  } else if (bSelected || nPressed) {
    // A hot icon lifts off its shadow.
    if (m_iconsInfo.bIconsWithShadow && !pIcon->GetShadowImage().IsAlpha()) {
      // The shadow moves one pixel down and right and the icon one up and left, so they end up two
      // pixels apart on each axis. The shadow has to be drawn first to stay beneath.
      pIcon->Draw(pDC, CPoint(pt.x + 1, pt.y + 1), pIcon->GetShadowImage(), sz);
      pIcon->Draw(pDC, CPoint(pt.x - 1, pt.y - 1), pIcon->GetHotImage(), sz);
    } else {
      pIcon->Draw(pDC, pt, pIcon->GetHotImage(), sz);
    }
  } else {
    pIcon->Draw(pDC, pt, m_iconsInfo.bUseFadedIcons ? pIcon->GetFadedImage() : pIcon->GetNormalImage(), sz);
  }
}

// ---- check-box and radio marks ----

void CTKOfficeTheme::GetMarkColors(BOOL bSelected, BOOL bPressed, BOOL bEnabled, int& nEdge, int& nFill) const {
  // Returns palette indexes, not colours; the callers look them up. Pressed without selection, as
  // when the pointer has left the box with the button held, looks merely hot.
  if (!bEnabled) {
    nEdge = kDisabledMark;
    nFill = kThirdStateFill;
  } else if (bSelected && bPressed) {
    nEdge = kHotBorder;
    nFill = kPressedFill;
  } else if (bSelected || bPressed) {
    nEdge = kHotBorder;
    nFill = kHotFill;
  } else {
    nEdge = kCheckBoxFrame;
    nFill = kWindow;
  }
}

CSize CTKOfficeTheme::DrawControlCheckBoxMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed,
                                              BOOL bChecked, BOOL bEnabled) {
  if (m_bThemedCheckBox && m_themeButton && m_themeButton->IsAppThemed())
    return CTKPaintManager::DrawControlCheckBoxMark(pDC, rc, bDraw, bSelected, bPressed, bChecked, bEnabled);
  // Measuring gives 13 by 13 regardless of the rectangle. The themed branch above comes first
  // because its size is the base's to decide.
  if (!bDraw || !pDC) return CSize(kOfficeMarkSize, kOfficeMarkSize);
  int nEdge = 0, nFill = 0;
  GetMarkColors(bSelected, bPressed, bEnabled, nEdge, nFill);
  // A disabled box keeps the bar's face inside its frame, so that its grey
  // check still shows.
  FillRectIndexed(pDC, rc, nEdge, bEnabled ? nFill : kTKColorNone);
  if (!bChecked) return CSize(kOfficeMarkSize, kOfficeMarkSize);
  const COLORREF clr = GetColor(!bEnabled || bChecked == kCheckedThird ? kDisabledMark : kButtonText);
  const CPoint c = rc.CenterPoint();
  const int cy = c.y + 1;
  const BOOL bRightToLeft = (::GetLayout(pDC->GetSafeHdc()) & LAYOUT_RTL) != 0;
  // Mirrored about the centre on a right-to-left DC.
  auto x = [&](int dx) { return bRightToLeft ? c.x - dx : c.x + dx; };
  CTKPenDC pen(pDC->GetSafeHdc(), clr);
  // The same stroke is drawn three times, each a row lower, to make a tick three pixels thick. In
  // a 13 by 13 box at the origin the centre is (6, 6), and the first pass runs (3, 5), (5, 7),
  // (10, 2). GDI leaves out the last point, so the ink spans x = 3 to 9, even about the centre.
  for (int nRow = 0; nRow < 3; ++nRow) {
    const POINT pts[3] = {{x(-3), cy - 2 + nRow}, {x(-1), cy + nRow}, {x(4), cy - 5 + nRow}};
    pDC->Polyline(pts, 3);
  }
  return CSize(kOfficeMarkSize, kOfficeMarkSize);
}

CSize CTKOfficeTheme::DrawControlRadioButtonMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed,
                                                 BOOL bChecked, BOOL bEnabled) {
  if (m_bThemedCheckBox && m_themeButton && m_themeButton->IsAppThemed())
    return CTKPaintManager::DrawControlRadioButtonMark(pDC, rc, bDraw, bSelected, bPressed, bChecked, bEnabled);
  if (!bDraw || !pDC) return CSize(kOfficeMarkSize, kOfficeMarkSize);
  int nEdge = 0, nFill = 0;
  GetMarkColors(bSelected, bPressed, bEnabled, nEdge, nFill);
  // The disc is filled even when disabled, unlike the check box, which then keeps the bar's face
  // inside.
  FillCircleAntialiased(pDC, rc, GetColor(nEdge), GetColor(nFill));
  if (bChecked) {
    const COLORREF clr = GetColor(!bEnabled || bChecked == kCheckedThird ? kDisabledMark : kButtonText);
    // The offsets are fixed and suit a 13-pixel mark: 4 + 5 + 4 = 13 centres the bullet. In a
    // larger rectangle it would sit towards the top left.
    FillCircleAntialiased(pDC, CRect(rc.left + 4, rc.top + 4, rc.left + 9, rc.top + 9), clr, clr);
  }
  return CSize(kOfficeMarkSize, kOfficeMarkSize);
}
