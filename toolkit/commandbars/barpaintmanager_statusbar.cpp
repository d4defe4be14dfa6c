// The plain look of the status bar: a face-coloured bar, sunken pane
// borders, the pane texts and the dotted size gripper. Looks that draw it
// their own way override these.
#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/statusbar.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/scopeddc.h"

// Covers the whole client area, so it has to run before the borders, panes and gripper, or it
// would paint over them.
void CTKBarPaintManager::FillStatusBar(CDC* pDC, CTKStatusBar* pBar) {
  if (!pDC || !pBar) return;
  CRect rc;
  pBar->GetClientRect(&rc);
  pDC->FillSolidRect(&rc, GetColor(COLOR_3DFACE));
}

void CTKBarPaintManager::DrawStatusBarPaneBorder(CDC* pDC, CRect rc, CTKStatusBarPane* pPane, BOOL) {
  if (!pDC || !pPane) return;
  const COLORREF clrShadow = GetColor(COLOR_3DSHADOW), clrLight = GetColor(COLOR_3DHIGHLIGHT);
  // Draw3dRect takes the top and left colour first, then the bottom and right one. Light first
  // therefore looks raised, shadow first looks sunken.
  if (pPane->HasPopoutBorder()) pDC->Draw3dRect(&rc, clrLight, clrShadow);
  else pDC->Draw3dRect(&rc, clrShadow, clrLight);
}

// The line lies outside the pane, in the gap to its left. A pane with left 100, top 0 and height
// 20 gets a line at x 98 from y 2 to 18, so neighbours need that gap between them.
void CTKBarPaintManager::DrawStatusBarPaneSeparator(CDC* pDC, CRect rc, CTKStatusBarPane* pPane) {
  if (!pDC || !pPane) return;
  pDC->FillSolidRect(rc.left - 2, rc.top + 2, 1, rc.Height() - 4, GetColor(COLOR_3DSHADOW));
}

// Paints from back to front: own background, pressed frame, then either the switches or the icon
// and text.
void CTKBarPaintManager::DrawStatusBarPaneEntry(CDC* pDC, CRect rc, CTKStatusBarPane* pPane) {
  if (!pDC || !pPane) return;
  CTKStatusBar* pBar = pPane->GetStatusBar();
  // A colour of -1 means the pane has none of its own. The same mark is used for the two text
  // colours further down.
  if (pPane->GetBackgroundColor() != static_cast<COLORREF>(-1)) {
    CRect rcFill = rc;
    // Stays one pixel inside, so the fill does not wipe out the border.
    if (pPane->HasBorders()) rcFill.DeflateRect(1, 1);
    pDC->FillSolidRect(&rcFill, pPane->GetBackgroundColor());
  }
  if (pPane->IsPressed()) pDC->Draw3dRect(&rc, GetColor(COLOR_3DSHADOW), GetColor(COLOR_3DHIGHLIGHT));
  const CRect rcPadding = pPane->GetPadding();
  CRect rcText(rc.left + rcPadding.left, rc.top + rcPadding.top, rc.right - rcPadding.right,
               rc.bottom - rcPadding.bottom);

  // For a switch pane just the frames of its switches are drawn here; the return skips the pane's
  // own image and text. Checked or pressed wins over hot.
  if (auto* pSwitchPane = dynamic_cast<CTKStatusBarSwitchPane*>(pPane)) {
    for (int i = 0; i < pSwitchPane->GetSwitchCount(); ++i) {
      const CTKStatusBarSwitchPane::SWITCH* pSwitch = pSwitchPane->GetSwitch(i);
      CRect rcSwitch = pSwitchPane->GetSwitchRect(i);
      if (pSwitch->bChecked || pSwitch->bPressed)
        pDC->Draw3dRect(&rcSwitch, GetColor(COLOR_3DSHADOW), GetColor(COLOR_3DHIGHLIGHT));
      else if (pSwitch->bHot) pDC->Draw3dRect(&rcSwitch, GetColor(COLOR_3DHIGHLIGHT), GetColor(COLOR_3DSHADOW));
    }
    return;
  }

  if (CTKImageManagerIcon* pIcon = pPane->GetImage()) {
    const int y = rcText.top + (rcText.Height() - pIcon->GetHeight()) / 2;
    pIcon->Draw(pDC, CPoint(rcText.left, y), pPane->IsEnabled() ? pIcon->GetNormalImage() : pIcon->GetDisabledImage(),
                CSize(pIcon->GetWidth(), pIcon->GetHeight()));
    // The text begins two pixels after the icon, so a 16 pixel icon moves it right by 18.
    rcText.left += pIcon->GetWidth() + 2;
  }

  const CString& strText = pPane->GetText();
  if (strText.IsEmpty()) return;
  COLORREF clrText = pPane->GetTextColor() != static_cast<COLORREF>(-1) ? pPane->GetTextColor()
                                                                         : GetColor(COLOR_BTNTEXT);
  if (!pPane->IsEnabled()) {
    // The bar may ask for disabled texts to be left out altogether. A pane without a bar still
    // gets the grey text.
    if (pBar && !pBar->GetDrawDisabledText()) return;
    clrText = pPane->GetTextGrayColor() != static_cast<COLORREF>(-1) ? pPane->GetTextGrayColor()
                                                                       : GetColor(COLOR_GRAYTEXT);
  }
  CTKFontDC font(pDC, pPane->GetFont(), clrText);
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  UINT nFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  if (pPane->GetTextAlignment() == TKStatusPaneAlign::Centre) nFormat |= DT_CENTER;
  else if (pPane->GetTextAlignment() == TKStatusPaneAlign::Right) nFormat |= DT_RIGHT;
  pDC->DrawText(strText, &rcText, nFormat);
  pDC->SetBkMode(nOldMode);
}

void CTKBarPaintManager::DrawStatusBarGripper(CDC* pDC, CRect rcClient) {
  if (!pDC) return;
  const COLORREF clrShadow = GetColor(COLOR_3DSHADOW), clrLight = GetColor(COLOR_3DHIGHLIGHT);
  // The corner triangle of dots, each with its highlight.
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col <= row; ++col) {
      // Rows grow downwards from one dot to four, aligned at the right. In a client area of 200 by
      // 24 the first dot is at (196, 8) and the last row runs from x 196 to 184 at y 20.
      const int x = rcClient.right - 4 - col * 4, y = rcClient.bottom - 16 + row * 4;
      // The highlight goes first, shifted by one pixel, and the shadow then covers their common
      // pixel. In the other order the dot would lose its corner.
      pDC->FillSolidRect(x + 1, y + 1, 2, 2, clrLight);
      pDC->FillSolidRect(x, y, 2, 2, clrShadow);
    }
}
