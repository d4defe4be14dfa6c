// A bar as the target of a customise drag: the insert marker that follows
// the cursor, and the copy of the dragged control that a drop inserts.
#include <cstdlib>

#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsinternal.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/common/refptr.h"

namespace {

// A drop on the dragged control itself within this distance changes nothing.
constexpr int kSelfDropSlop = 4;

}  // namespace

BOOL CTKCommandBar::OnCustomizeDragEnter(CTKControl* pDragged, CPoint point) {
  m_rcMarker.SetRectEmpty();
  return OnCustomizeDragOver(pDragged, point) != TKCustomizeDropEffect::None;
}

TKCustomizeDropEffect CTKCommandBar::OnCustomizeDragOver(CTKControl* pDragged, CPoint point) {
  CTKCommandBars* pCommandBars = GetCommandBars();
  // A bar that may not be customised takes nothing.
  if (!pCommandBars || !IsCustomizable() || !IsVisible()) return TKCustomizeDropEffect::None;
  CRect rcMarker;
  int nIndex = -1;
  BOOL bAfter = FALSE;
  FindInsertPosition(pDragged, point, rcMarker, nIndex, bAfter);
  TKCustomizeDropEffect effect = TKCustomizeDropEffect::Unchosen;
  if (!GetParentCommandBar()) {
    CTKControl* pOver = HitTestControl(point);
    if (pOver && (m_nPopuped == -1 || pOver->GetIndex() != m_nPopuped)) {
      // A popup control may open its popup for the drop; the control runs
      // code that may take it off the bar.
      const CTKRefPtr<CTKControl> hold(pOver);
      if (GetMouseManager()->GetTrackedCount() > 0) CTKCommandBars::ClosePopups();
      pOver->OnCustomizeDragOver(pDragged, point, effect);
    }
  }
  if (pDragged && !pDragged->IsCustomizeDragOverAvail(this, point, effect)) effect = TKCustomizeDropEffect::None;
  const CRect rcNew = effect == TKCustomizeDropEffect::None ? CRect() : rcMarker;
  m_bVerticalMarker =
      m_barType == TKBarType::Popup || TKIsVertical(m_barPosition);
  if (rcNew != m_rcMarker) {
    m_rcMarker = rcNew;
    Redraw();
  }
  return effect;
}

void CTKCommandBar::OnCustomizeDragLeave() {
  if (m_rcMarker.IsRectEmpty()) return;
  m_rcMarker.SetRectEmpty();
  Redraw();
}

void CTKCommandBar::OnCustomizeDrop(CTKControl* pDragged, TKCustomizeDropEffect& effect, CPoint point, CPoint ptStart) {
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (!pCommandBars || !pDragged || !m_pControls) return;
  CRect rcMarker;
  int nIndex = -1;
  BOOL bAfter = FALSE;
  FindInsertPosition(pDragged, point, rcMarker, nIndex, bAfter);
  CTKControl* pWinner = GetControl(nIndex);
  if (pWinner != pDragged) {
    // Before the winner, or after it; over no control, at the end.
    int nBefore = nIndex == -1 ? -1 : bAfter ? nIndex + 1 : nIndex;
    if (nBefore >= GetControlCount()) nBefore = -1;
    SetPopupedControl(-1);
    SetSelected(-1);
    // Dropped before a control that starts a group, the copy starts it.
    BOOL bBeginGroup = FALSE;
    if (!bAfter && pWinner && pWinner->GetBeginGroup()) {
      bBeginGroup = TRUE;
      pWinner->SetBeginGroup(FALSE);
    }
    if (CTKControl* pCopy = m_pControls->AddClone(pDragged, nBefore, FALSE)) {
      pCopy->SetBeginGroup(bBeginGroup);
      pCommandBars->SetDragControl(pCopy);
    }
  } else {
    // Dropped on itself: a move far enough toward the far half starts a
    // group there (never for the first control); nothing is taken away.
    const CSize szMove = point - ptStart;
    if (std::abs(szMove.cx) > kSelfDropSlop || std::abs(szMove.cy) > kSelfDropSlop)
      pDragged->SetBeginGroup(bAfter && pDragged->GetIndex() > 0);
    effect = TKCustomizeDropEffect::Cancel;
  }
  OnRecalcLayout();
  m_rcMarker.SetRectEmpty();
  Redraw();
}

void CTKCommandBar::DrawInsertMarker(CDC* pDC) {
  if (!pDC || m_rcMarker.IsRectEmpty()) return;
  CBrush brush(GetColorManager()->GetColor(COLOR_3DFACE));
  CBrush* pOldBrush = pDC->SelectObject(&brush);
  const CRect& rc = m_rcMarker;
  const int w = rc.Width(), h = rc.Height();
  if (m_bVerticalMarker) {
    // Across the bar: a bar two pixels thick between two short ends.
    pDC->PatBlt(rc.left, rc.top, 1, h, PATINVERT);
    pDC->PatBlt(rc.left + 1, rc.top + 1, 1, h - 2, PATINVERT);
    pDC->PatBlt(rc.left + 2, rc.top + 2, w - 4, 2, PATINVERT);
    pDC->PatBlt(rc.right - 1, rc.top, 1, h, PATINVERT);
    pDC->PatBlt(rc.right - 2, rc.top + 1, 1, h - 2, PATINVERT);
  } else {
    pDC->PatBlt(rc.left, rc.top, w, 1, PATINVERT);
    pDC->PatBlt(rc.left + 1, rc.top + 1, w - 2, 1, PATINVERT);
    pDC->PatBlt(rc.left + 2, rc.top + 2, 2, h - 4, PATINVERT);
    pDC->PatBlt(rc.left, rc.bottom - 1, w, 1, PATINVERT);
    pDC->PatBlt(rc.left + 1, rc.bottom - 2, w - 2, 1, PATINVERT);
  }
  pDC->SelectObject(pOldBrush);
}
