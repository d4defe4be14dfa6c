// The system-colour ribbon's round system button, the quick-access more
// button and its pop-up, the application menu with its foot buttons, and
// the strips under grouped controls.
#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbonsystembutton.h"
#include "toolkit/ribbon/ribbonsystemtheme.h"
#include "toolkit/themes/framepaintmanager.h"
#include "toolkit/themes/paintmanager.h"

namespace {

// The round plate's area, centred on the button.
constexpr int kPlateWidth = 46;
constexpr int kPlateHeight = 45;
constexpr int kIconSize = 32;
// The colour manager's colours: the frame of the more pop-up, the fill of
// the application menu's second column.
constexpr int kColorMorePopupFrame = 16;
constexpr int kColorMenuColumn = 30;

void FillPolygon(CDC* pDC, const POINT* pts, int nCount, COLORREF clr) {
  CPen pen(PS_SOLID, 1, clr);
  CBrush brush(clr);
  CPen* pOldPen = pDC->SelectObject(&pen);
  CBrush* pOldBrush = pDC->SelectObject(&brush);
  pDC->Polygon(pts, nCount);
  pDC->SelectObject(pOldBrush);
  pDC->SelectObject(pOldPen);
}

void DrawStateRectangle(CTKPaintManager* pTheme, CDC* pDC, CTKControl* pControl) {
  if (!pTheme) return;
  CTKCommandBar* pBar = pControl->GetParent();
  pTheme->DrawRectangle(pDC, pControl->GetRect(), CTKPaintManager::GetControlStates(pControl),
                        pBar ? pBar->GetType() : TKBarType::Ribbon, pBar ? pBar->GetPosition() : TKBarPosition::Top);
}

}  // namespace

// ---- the system button ----

void CTKRibbonSystemTheme::DrawRibbonFrameSystemButton(CDC* pDC, CTKControl* pControl, CRect rc) {
  auto* pRibbon = dynamic_cast<CTKRibbonBar*>(pControl->GetParent());
  if (!pRibbon || !pRibbon->IsCaptionBarVisible() || !pRibbon->IsTabsVisible()) {
    if (CTKPaintManager* pTheme = GetTheme()) pTheme->DrawControlToolBarParent(pDC, pControl, TRUE);
    return;
  }
  // A button reaching above the bar is drawn in the bar.
  if (rc.top < 0) rc.OffsetRect(0, -rc.top);
  DrawSystemButtonFace(pDC, pControl, rc);
}

void CTKRibbonSystemTheme::DrawSystemButtonFace(CDC* pDC, CTKControl* pControl, CRect rc) {
  const BOOL bPopuped = pControl->GetPopuped() || pControl->GetPressed();
  const BOOL bSelected = pControl->GetSelected();
  CTKImageManagerIcon* pIcon = pControl->GetImage(kIconSize);
  const CSize szIcon = pIcon ? pIcon->GetExtent() : CSize(0, 0);
  if (pIcon && szIcon.cx > kIconSize) {
    // A picture of its own larger than the plate stands alone.
    TKControlStates states;
    states.nPopuped = bPopuped;
    states.nSelected = bSelected;
    const CPoint c = rc.CenterPoint();
    if (CTKPaintManager* pTheme = GetTheme())
      pTheme->DrawImage(pDC, CPoint(c.x - szIcon.cx / 2, c.y - szIcon.cy / 2), szIcon, pIcon, states, TRUE);
    return;
  }
  const CRect rcPlate(CPoint(rc.left + (rc.Width() - kPlateWidth) / 2, rc.top + (rc.Height() - kPlateHeight) / 2),
                      CSize(kPlateWidth, kPlateHeight));
  Render(pDC,
         bPopuped    ? TKRibbonSystemTemplate::SystemButtonPopped
         : bSelected ? TKRibbonSystemTemplate::SystemButtonSelected
                     : TKRibbonSystemTemplate::SystemButtonNormal,
         rcPlate);
  const CPoint c = rcPlate.CenterPoint();
  const CPoint ptIcon(c.x - kIconSize / 2, c.y - kIconSize / 2);
  if (pIcon) {
    pIcon->DrawNormal(pDC, ptIcon, CSize(kIconSize, kIconSize));
    return;
  }
  auto* pRibbon = dynamic_cast<CTKRibbonBar*>(pControl->GetParent());
  CWnd* pSite = pRibbon ? pRibbon->GetSite() : nullptr;
  if (HICON hIcon = pSite ? CTKFramePaintManager::GetFrameLargeIcon(pSite->GetSafeHwnd()) : nullptr)
    ::DrawIconEx(pDC->GetSafeHdc(), ptIcon.x, ptIcon.y, hIcon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
}

// ---- the quick-access more button and its pop-up ----

void CTKRibbonSystemTheme::DrawRibbonQuickAccessMoreButton(CDC* pDC, CTKControl* pControl) {
  DrawStateRectangle(GetTheme(), pDC, pControl);
  // Two small right-pointing triangles side by side, first in the light
  // colour one pixel lower, then in the text colour.
  const CPoint c = pControl->GetRect().CenterPoint();
  for (int nPass = 0; nPass < 2; ++nPass) {
    const COLORREF clr = ::GetSysColor(nPass == 0 ? COLOR_BTNHIGHLIGHT : COLOR_BTNTEXT);
    const int y = c.y + (nPass == 0 ? 1 : 0);
    for (const int x : {c.x - 3, c.x + 1}) {
      const POINT pts[3] = {{x, y - 2}, {x + 2, y}, {x, y + 2}};
      FillPolygon(pDC, pts, 3, clr);
    }
  }
}

void CTKRibbonSystemTheme::FillMorePopupToolBar(CDC* pDC, CTKCommandBar* pBar) {
  CRect rc;
  pBar->GetClientRect(&rc);
  pDC->FillSolidRect(rc, GetRibbonFace());
  CBrush brush(GetColorManager()->GetColor(kColorMorePopupFrame));
  pDC->FrameRect(&rc, &brush);
}

// ---- the application menu ----

void CTKRibbonSystemTheme::FillSystemPopupBar(CDC* pDC, CTKCommandBar* pBar) {
  CRect rc;
  pBar->GetClientRect(&rc);
  Render(pDC, TKRibbonSystemTemplate::SystemPopupBar, rc);
  // A round button the menu covers stays on top of it.
  auto* pPopup = dynamic_cast<CTKPopupBar*>(pBar);
  auto* pButton = pPopup ? dynamic_cast<CTKRibbonControlSystemButton*>(pPopup->GetControlPopup()) : nullptr;
  CTKRibbonBar* pRibbon = pButton ? pButton->GetRibbonBar() : nullptr;
  if (pRibbon && pRibbon->IsCaptionBarVisible() && pRibbon->GetSafeHwnd() && pBar->GetSafeHwnd()) {
    // Where the ribbon drew it, in the menu's coordinates.
    CRect rcButton = pButton->GetRect();
    if (rcButton.top < 0) rcButton.OffsetRect(0, -rcButton.top);
    pRibbon->ClientToScreen(&rcButton);
    pBar->ScreenToClient(&rcButton);
    if (CRect rcMeet; rcMeet.IntersectRect(&rcButton, &rc)) DrawSystemButtonFace(pDC, pButton, rcButton);
  }
  // The second column (the one the first new column starts) in its own
  // colour, between the borders, to the inner right edge.
  const CRect rcBorders = pBar->GetBorders();
  for (int i = 1; i < pBar->GetControlCount(); ++i) {
    CTKControl* pControl = pBar->GetControl(i);
    if (!pControl->IsVisible() || !pControl->GetWrap()) continue;
    pDC->FillSolidRect(CRect(pControl->GetRect().left, rcBorders.top, rc.right - rcBorders.right,
                             rc.bottom - rcBorders.bottom),
                       GetColorManager()->GetColor(kColorMenuColumn));
    break;
  }
}

CSize CTKRibbonSystemTheme::DrawSystemPopupBarButton(CDC* pDC, CTKControl* pControl, BOOL bDraw) {
  if (bDraw)
    Render(pDC,
           pControl->GetSelected() ? TKRibbonSystemTemplate::SystemPopupButtonSelected
                                   : TKRibbonSystemTemplate::SystemPopupButtonNormal,
           pControl->GetRect());
  CTKPaintManager* pTheme = GetTheme();
  return pTheme ? pTheme->DrawControlToolBarParent(pDC, pControl, bDraw) : CSize(0, 0);
}

// ---- grouped controls ----

BOOL CTKRibbonSystemTheme::DrawControlsGroupingButton(CDC* pDC, CTKControl* pControl) {
  auto* pGroup = static_cast<CTKRibbonGroup*>(pControl->GetRibbonGroup());
  if (!pGroup || !pGroup->IsControlsGrouping() || pControl->GetSelected()) return FALSE;
  // A run starts at a control that begins a group or a row and ends before
  // the next such control, or at the group's last shown control.
  const BOOL bFirst = pControl->GetBeginGroup() || pControl->GetWrap();
  BOOL bLast = TRUE;
  if (CTKControls* pControls = pControl->GetControls()) {
    for (int i = pControl->GetIndex() + 1; i < pControls->GetCount(); ++i) {
      const CTKControl* pNext = pControls->GetAt(i);
      if (!pNext || !pNext->IsVisible()) continue;
      bLast = pNext->GetRibbonGroup() != pControl->GetRibbonGroup() || pNext->GetBeginGroup() || pNext->GetWrap();
      break;
    }
  }
  Render(pDC,
         bFirst && bLast ? TKRibbonSystemTemplate::GroupingSingle
         : bFirst        ? TKRibbonSystemTemplate::GroupingFirst
         : bLast         ? TKRibbonSystemTemplate::GroupingLast
                         : TKRibbonSystemTemplate::GroupingMiddle,
         pControl->GetRect());
  return FALSE;
}
