/*
 * Keeps a grid whose cells from the top-left corner to the cursor are lit. Mouse moves, leaving
 * the control and bar layouts change the lit count through one method, which stores it, redraws
 * and tells the owner. A drag past the grid's edge raises the shown count and lays the bar out
 * again under a flag that keeps this count from being reset. A click copies the lit count to the
 * result before the command runs.
 */
#include "toolkit/commandbars/controlselector.h"

#include <algorithm>

#include "platform/base/exceptions.h"
#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/common/refptr.h"

IMPLEMENT_SERIAL(CTKControlSelector, CTKControl, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

namespace {

// The look's colours of a cell's frame and of what a cell outside the lit
// ones shows.
constexpr int kCellFrameColor = 43;
constexpr int kCellTextColor = 46;

BOOL IsSaneCount(CSize sz) {
  return sz.cx >= 0 && sz.cy >= 0 && sz.cx <= CTKControlSelector::kMaxCells && sz.cy <= CTKControlSelector::kMaxCells;
}

}  // namespace

CTKControlSelector::CTKControlSelector() = default;

void CTKControlSelector::SetSelection(int nColumns, int nRows, BOOL bForce) {
  const CSize szSelection(nColumns, nRows);
  // A move within the same cell stops here. Callers force the rest when the grid has changed
  // though the lit count may not have.
  if (szSelection == m_szSelection && !bForce) return;
  m_szSelection = szSelection;
  RedrawParent(FALSE);
  // Sent after the count is stored, so an owner that asks for the selection in reply reads the new
  // one.
  NotifySite(kSelectionChangedCode);
}

void CTKControlSelector::OnCalcDynamicSize(DWORD) {
  // CalcDynamicSize calls this before it measures, so the count set here decides GetSize. An
  // ordinary layout goes back to the starting grid with nothing lit.
  if (!m_bGrowing) {
    m_szSelection = CSize(0, 0);
    m_szCurrentCount = m_szItemsCount;
  }
  SetSelection(m_szSelection.cx, m_szSelection.cy, TRUE);
}

CSize CTKControlSelector::GetSize(CDC*) {
  return CSize(m_szCurrentCount.cx * m_szItemSize.cx, m_szCurrentCount.cy * m_szItemSize.cy);
}

void CTKControlSelector::Draw(CDC* pDC) {
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  if (!pDC || !pPaintManager) return;
  const CRect rc = GetRect();
  const int w = m_szItemSize.cx, h = m_szItemSize.cy;
  const COLORREF clrFrame = pPaintManager->GetColor(kCellFrameColor);
  for (int i = 0; i < m_szCurrentCount.cx; ++i) {
    for (int j = 0; j < m_szCurrentCount.cy; ++j) {
      // One pixel stays free on each side: with cells 28 wide from 0, the first spans 1 to 27 and
      // the second 29 to 55.
      const CRect rcItem(rc.left + i * w + 1, rc.top + j * h + 1, rc.left + (i + 1) * w - 1,
                         rc.top + (j + 1) * h - 1);
      const BOOL bLit = i < m_szSelection.cx && j < m_szSelection.cy;
      pDC->FillSolidRect(&rcItem, ::GetSysColor(bLit ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      pDC->Draw3dRect(&rcItem, clrFrame, clrFrame);
      DrawItem(pDC, rcItem,
               bLit ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : pPaintManager->GetColor(kCellTextColor));
    }
  }
}

// With cells 28 wide from 0, x = 30 gives two columns, x = 28 still one and x = 0 none; a point
// past the grid gives the columns shown.
void CTKControlSelector::OnMouseMove(CPoint point) {
  const CRect rc = GetRect();
  // The cells whose left (top) edge lies before the point.
  int nColumns = 0, nRows = 0;
  while (nColumns < m_szCurrentCount.cx && rc.left + nColumns * m_szItemSize.cx < point.x) ++nColumns;
  while (nRows < m_szCurrentCount.cy && rc.top + nRows * m_szItemSize.cy < point.y) ++nRows;
  SetSelection(nColumns, nRows);
}

BOOL CTKControlSelector::SetSelected(int nSelected) {
  CTKCommandBar* pBar = GetParent();
  if (nSelected == kTKSelectedNone && pBar && pBar->GetSafeHwnd() && m_szItemSize.cx > 0 && m_szItemSize.cy > 0) {
    CPoint pt;
    ::GetCursorPos(&pt);
    pBar->ScreenToClient(&pt);
    const CRect rc = GetRect();
    CSize szCount = m_szCurrentCount;
    if (::GetKeyState(VK_LBUTTON) & 0x8000) {
      // Five cells 28 wide from 0 end at 140; at x = 150 the count becomes 150 / 28 + 1 = 6, if
      // the maximum allows.
      if (pt.x >= rc.right) szCount.cx = std::min(m_szItemsMax.cx, (pt.x - rc.left) / m_szItemSize.cx + 1);
      if (pt.y >= rc.bottom) szCount.cy = std::min(m_szItemsMax.cy, (pt.y - rc.top) / m_szItemSize.cy + 1);
    }
    if (szCount == m_szCurrentCount) {
      SetSelection(0, 0);
    } else {
      // The bar's layout may run the owner's code: hold the control.
      const CTKRefPtr<CTKControlSelector> holdSelf(this);
      m_szCurrentCount = szCount;
      SetSelection(m_szSelection.cx, m_szSelection.cy, TRUE);
      // Without the flag, OnCalcDynamicSize would put the count back to m_szItemsCount during this
      // layout.
      m_bGrowing = TRUE;
      pBar->OnRecalcLayout();
      m_bGrowing = FALSE;
      // The layout may have taken the control off the bar or destroyed the window, so both are
      // tested again before the cursor lights the added cells.
      if (GetParent() == pBar && pBar->GetSafeHwnd()) {
        ::GetCursorPos(&pt);
        pBar->ScreenToClient(&pt);
        OnMouseMove(pt);
      }
      return CTKControl::SetSelected(nSelected);
    }
  }
  return CTKControl::SetSelected(nSelected);
}

void CTKControlSelector::OnLButtonUp(CPoint) {
  if (m_szSelection.cx == 0 || m_szSelection.cy == 0) return;
  m_szResult = m_szSelection;
  OnExecute();
}

void CTKControlSelector::DoPropExchange(CTKPropExchange* pPX) {
  CTKControl::DoPropExchange(pPX);
  // Loading goes through locals, so damaged sizes throw before the grid's own are touched. Zero
  // sizes pass and give an empty grid.
  SIZE szItemsCount = m_szItemsCount, szItemsMax = m_szItemsMax, szItemSize = m_szItemSize;
  const SIZE szNone{0, 0};
  PropExchangeSize(pPX, u"ItemsCount", &szItemsCount, szNone);
  PropExchangeSize(pPX, u"ItemsMax", &szItemsMax, szNone);
  PropExchangeSize(pPX, u"ItemSize", &szItemSize, szNone);
  if (!pPX->IsLoading()) return;
  // A grid of any size would be drawn cell by cell: only sane sizes load.
  if (!IsSaneCount(szItemsCount) || !IsSaneCount(szItemsMax) || szItemSize.cx < 0 || szItemSize.cy < 0 ||
      szItemSize.cx > kMaxItemSize || szItemSize.cy > kMaxItemSize)
    AfxThrowArchiveException(CArchiveException::badIndex);
  m_szItemsCount = szItemsCount;
  m_szItemsMax = szItemsMax;
  m_szItemSize = szItemSize;
}

void CTKControlSelector::Copy(CTKControl* pSource, BOOL bRecursive) {
  CTKControl::Copy(pSource, bRecursive);
  // The lit cells, result and shown count are not copied; the shown count is set by
  // OnCalcDynamicSize.
  if (auto* pSelector = dynamic_cast<CTKControlSelector*>(pSource); pSelector && pSelector != this) {
    m_szItemsCount = pSelector->m_szItemsCount;
    m_szItemsMax = pSelector->m_szItemsMax;
    m_szItemSize = pSelector->m_szItemSize;
  }
}

CTKControl* CTKControlSelector::Clone(BOOL bRecursive) { return CTKControl::Clone(bRecursive); }
