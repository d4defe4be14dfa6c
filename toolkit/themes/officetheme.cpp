#include "toolkit/themes/officetheme.h"

#include <algorithm>

#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/shadowmanager.h"

using namespace tkoffice;

namespace {

// Shadows under popups always, and under popped-up controls as well.
constexpr DWORD kShadowUnderPopupsAndControls = 3;
constexpr int kPopupTextIndent = 8;
constexpr int kBarGripperSize = 6;
constexpr int kVerticalGripperSize = 8;
constexpr int kFloatingGripperMinHeight = 22;
constexpr int kPopupSeparatorSize = 3;
constexpr int kBarSeparatorSize = 6;
constexpr int kTearOffHeight = 9;
constexpr int kResizeAlongBottom = 2;
// Colours closer than this to black need a white mark.
constexpr float kMarkDistinctThreshold = 50.0f;

bool IsVertical(TKBarPosition position) { return position == TKBarPosition::Left || position == TKBarPosition::Right; }
bool IsKeyboardSelection(int nSelected) {
  return nSelected == kTKSelectedKeyboard || nSelected == kTKSelectedKeyboardBack;
}

}  // namespace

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

int CTKOfficeTheme::GetBaseTheme() { return TKPaintThemeNumber(TKPaintTheme::Office); }

COLORREF CTKOfficeTheme::GetRectangleTextColor(const TKControlStates& states, TKBarType barType,
                                               TKBarPosition barPosition) {
  const bool bSelected = states.nSelected != 0;
  const bool bPressed = states.nPressed != 0;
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

void CTKOfficeTheme::DrawRectangle(CDC* pDC, CRect rc, const TKControlStates& states, TKBarType,
                                   TKBarPosition barPosition) {
  if (!pDC) return;
  const bool bSelected = states.nSelected != 0;
  const bool bPressed = states.nPressed != 0;
  const int nChecked = states.nChecked;
  if (states.nEnabled) {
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
  if (IsKeyboardSelection(states.nSelected))
    FillRectIndexed(pDC, rc, kHotBorder, bPopupPosition ? kPopupBack : nChecked ? kPressedFill : kHotFill);
  else if (nChecked)
    FillRectIndexed(pDC, rc, kDisabledChecked, bPopupPosition ? kTKColorNone : kCheckedFill);
}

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
  if (rcJoin.Width() > 1) rcJoin.DeflateRect(1, 0);
  if (rcJoin.Height() > 1) rcJoin.DeflateRect(0, 1);
  pDC->FillSolidRect(rcJoin, GetColor(nColor));
}

void CTKOfficeTheme::FillCommandBarEntry(CDC* pDC, CTKCommandBar* pBar) {
  if (!pDC || !pBar || !pBar->GetSafeHwnd()) return;
  CRect rc;
  pBar->GetClientRect(&rc);
  const TKBarPosition position = pBar->GetPosition();
  if (position == TKBarPosition::Popup) {
    FillRectIndexed(pDC, rc, kPopupFrame, kPopupBack);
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
  pDC->SetPixel(rc.left + nInset, rc.top + nInset, clr);
  pDC->SetPixel(rc.right - 1 - nInset, rc.top + nInset, clr);
  pDC->SetPixel(rc.left + nInset, rc.bottom - 1 - nInset, clr);
  pDC->SetPixel(rc.right - 1 - nInset, rc.bottom - 1 - nInset, clr);
}

CSize CTKOfficeTheme::DrawCommandBarGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw) {
  if (!pBar) return CSize(0, 0);
  const TKBarPosition position = pBar->GetPosition();
  CRect rc;
  if (pBar->GetSafeHwnd()) pBar->GetClientRect(&rc);
  if (pBar->GetType() == TKBarType::Popup && position == TKBarPosition::Popup) {
    if (bDraw && pDC) {
      const CRect rcBorders = GetCommandBarBorders(pBar);
      FillPopupIconColumn(pDC, rcBorders.left, rcBorders.top, GetPopupBarGripperWidth(pBar),
                          rc.Height() - rcBorders.top - rcBorders.bottom, FALSE);
    }
    return CSize(0, 0);
  }
  if (position == TKBarPosition::Top || position == TKBarPosition::Bottom) {
    if (bDraw && pDC && rc.Height() - 5 > 5)
      for (int y = 5; y < rc.Height() - 5; y += 2) DrawLineIndexed(pDC, 3, y, 7, y, kGripper);
    return CSize(kBarGripperSize, 0);
  }
  if (IsVertical(position)) {
    if (bDraw && pDC && rc.Width() - 5 > 5)
      for (int x = 5; x < rc.Width() - 5; x += 2) DrawLineIndexed(pDC, x, 3, x, 7, kGripper);
    return CSize(0, kVerticalGripperSize);
  }
  if (position == TKBarPosition::Floating) return CTKPaintManager::DrawCommandBarGripper(pDC, pBar, bDraw);
  return CSize(0, 0);
}

CSize CTKOfficeTheme::DrawFloatingBarGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw) {
  const CSize sz(kBarGripperSize, std::max(kFloatingGripperMinHeight, GetControlHeight() + 4));
  if (bDraw && pDC)
    for (int y = 6; y < sz.cy - 2; y += 2) DrawLineIndexed(pDC, 3, y, 7, y, kGripper);
  (void)pBar;
  return sz;
}

CSize CTKOfficeTheme::DrawCommandBarSeparator(CDC* pDC, CTKCommandBar* pBar, CTKControl* pControl, BOOL bDraw) {
  const bool bPopup = pBar && pBar->GetType() == TKBarType::Popup;
  if (!bDraw || !pDC || !pBar || !pControl)
    return bPopup ? CSize(kPopupSeparatorSize, kPopupSeparatorSize) : CSize(kBarSeparatorSize, kBarSeparatorSize);
  const CRect rcControl = pControl->GetRect();
  const CRect rcRow = pControl->GetRowRect();
  const bool bNewRow = pControl->GetWrap() != 0;
  const COLORREF clr = GetColor(kSeparator);
  if (bPopup) {
    if (bNewRow) {
      DrawVerticalLine(pDC, rcControl.left - 2, rcRow.top - 1, rcRow.bottom + 1, clr);
    } else {
      const int nStart = rcControl.left + GetPopupBarGripperWidth(pBar) + m_nPopupBarTextPadding - 1;
      DrawHorizontalLine(pDC, nStart, rcControl.top - 2, rcControl.right + 1, clr);
    }
  } else if (IsVertical(pBar->GetPosition())) {
    if (bNewRow) DrawVerticalLine(pDC, rcRow.right + 2, rcRow.top + 4, rcRow.bottom, clr);
    else DrawHorizontalLine(pDC, rcRow.left, rcControl.top - 4, rcRow.right, clr);
  } else {
    if (bNewRow) DrawHorizontalLine(pDC, rcRow.left, rcRow.top - 4, rcRow.right, clr);
    else DrawVerticalLine(pDC, rcControl.left - 4, rcRow.top, rcRow.bottom, clr);
  }
  return CSize(0, 0);
}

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
  const int nCell = std::max(static_cast<int>(szIcon.cx) + 4, m_nControlHeight + 4);
  if (pControl->GetRarelyUsed() && rc.left < nGripper) FillPopupIconColumn(pDC, rc.left - 1, rc.top, nGripper, rc.Height(), TRUE);
  if (type == TKControlType::Label) {
    const int nLeft = pBar && pBar->GetShowGripper() && m_bOffsetPopupLabelText ? nGripper : rc.left;
    FillMenuLabel(pDC, CRect(nLeft, rc.top, rc.right, rc.bottom));
  }
  // The base draws the highlight (through DrawControlEntry) and the texts.
  CTKPaintManager::DrawControlPopupParent(pDC, pControl, bDraw);
  if (type == TKControlType::SplitButtonPopup) DrawMenuSplitDropDown(pDC, pControl);

  CRect rcCell(rc.left, rc.top, rc.left + nCell, rc.bottom);
  if (pBar && !pBar->GetShowGripper()) rcCell.OffsetRect(m_nPopupBarTextPadding / 2, 0);
  CTKImageManagerIcon* pIcon =
      pControl->GetStyle() != TKButtonStyle::Caption ? pControl->GetImage(static_cast<int>(szIcon.cx)) : nullptr;
  if (states.nChecked) {
    const CPoint c = rcCell.CenterPoint();
    const CRect rcCheck(c.x - (szIcon.cx + 4) / 2, c.y - (szIcon.cy + 4) / 2, c.x + (szIcon.cx + 5) / 2,
                        c.y + (szIcon.cy + 5) / 2);
    TKControlStates checked;
    checked.nEnabled = states.nEnabled;
    checked.nChecked = states.nChecked;
    DrawRectangle(pDC, rcCheck, checked, TKBarType::Popup, TKBarPosition::Popup);
  }
  if (pIcon) {
    const CSize szDraw = ScaleIconSize(pIcon, szIcon.cx, szIcon.cy);
    const CPoint pt(rcCell.left + (rcCell.Width() - szDraw.cx) / 2, rcCell.top + (rcCell.Height() - szDraw.cy) / 2);
    DrawImage(pDC, pt, szDraw, pIcon, states, FALSE);
  } else if (states.nChecked) {
    COLORREF clrMark = GetColor(kDisabledIcon);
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

void CTKOfficeTheme::DrawSplitButtonFrame(CDC* pDC, CTKControl* pControl, CRect rc) {
  if (!pDC || !pControl) return;
  CTKCommandBar* pBar = pControl->GetParent();
  const TKBarPosition position = pBar ? pBar->GetPosition() : TKBarPosition::None;
  const TKControlStates states = GetControlStates(pControl);
  const bool bActive = (states.nSelected || states.nPressed) && states.nEnabled && !states.nPopuped;
  CRect rcCommand(rc);
  if (!states.nPopuped) rcCommand.right -= m_nSplitButtonDropDownWidth;
  DrawRectangle(pDC, rcCommand, states, TKBarType::Normal, position);
  if (bActive) {
    TKControlStates hot;
    hot.nSelected = TRUE;
    hot.nEnabled = TRUE;
    DrawRectangle(pDC, CRect(rc.right - m_nSplitButtonDropDownWidth - 1, rc.top, rc.right, rc.bottom), hot,
                  TKBarType::Normal, position);
  }
  const BOOL bEnabled = states.nEnabled && states.nEnabled != kTKEnabledNoDropDown;
  DrawDropDownArrow(pDC, pControl, rc.right - 7, rc.CenterPoint().y, states.nSelected, states.nPopuped, bEnabled,
                    FALSE);
}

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

CSize CTKOfficeTheme::DrawTearOffGripper(CDC* pDC, CRect rc, BOOL bSelected, BOOL bDraw) {
  if (bDraw && pDC) {
    CRect rcStrip(rc.left + 1, rc.top + 1, rc.right, rc.bottom);
    pDC->FillSolidRect(rcStrip, GetColor(kPopupBack));
    rcStrip.DeflateRect(1, 1);
    const int nHalf = rcStrip.Width() / 2;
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
  return CSize(rc.Width(), kTearOffHeight);
}

void CTKOfficeTheme::DrawPopupResizeGripper(CDC* pDC, CRect rc, int nResizeMode) {
  if (!pDC) return;
  pDC->FillSolidRect(rc, GetColor(kBarFace));
  auto dot = [&](int x, int y) {
    pDC->FillSolidRect(x + 1, y + 1, 2, 2, GetColor(kWindow));
    pDC->FillSolidRect(x, y, 2, 2, GetColor(kGripper));
  };
  if (nResizeMode == kResizeAlongBottom) {
    const int cx = rc.CenterPoint().x;
    for (int x = cx - 8; x < cx + 8; x += 4) dot(x, rc.top + 3);
    return;
  }
  dot(rc.right - 4, rc.bottom - 4);
  dot(rc.right - 8, rc.bottom - 4);
  dot(rc.right - 4, rc.bottom - 8);
}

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
  const bool bHotOpenSplit = pControl->GetType() == TKControlType::SplitButtonPopup && states.nSelected &&
                             states.nEnabled && states.nPopuped;
  const COLORREF clr = bHotOpenSplit ? GetColor(kPressedText) : GetControlTextColor(pControl);
  const int cy = rc.CenterPoint().y;
  DrawTriangle(pDC, CPoint(rc.right - 11, cy - 3), CPoint(rc.right - 8, cy), CPoint(rc.right - 11, cy + 3), clr);
}
