// The report control's icon view: the rows as icons with captions in
// cells, line by line; switching it on saves and hides the row view's
// columns, grouping, header, footer, grid and indentation, and switching
// it off restores them.
#include <algorithm>
#include <vector>

#include "platform/framework/afx.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportheader.h"
#include "toolkit/report/reportnavigator.h"
#include "toolkit/report/reportpaintmanager.h"
#include "toolkit/report/reportrows.h"
#include "toolkit/report/reportselectedrows.h"

// Turns the same rows into a grid of icon cells by changing column, layout and paint settings in
// place, with the earlier values held in m_iconViewSaved, m_pPrevVisible and
// m_pIconViewColumnsOrder. SetIconViewColumn has to name an existing column before SetIconView can
// switch on. While icons are shown, ShowHeader and ShowFooter change only the saved values, which
// take effect when the rows return. DrawIconView places the cells from the cell size set during
// the switch.
void CTKReportControl::SetIconView(BOOL bIconView) {
  if (bIconView && m_nIconColumnIndex < 0) return;
  if (bIconView == m_bIconView) return;
  // The column is required only for switching on. Switching off goes ahead without it, which is
  // why that branch tests iconColumn again.
  CTKReportColumn* iconColumn = m_pColumns->Find(m_nIconColumnIndex);
  if (bIconView && !iconColumn) return;

  // The selected rows by index, selected again after the switch.
  std::vector<int> selected;
  for (int i = 0; i < m_pSelectedRows->GetCount(); i++)
    if (CTKReportRow* row = m_pSelectedRows->GetAt(i)) selected.push_back(row->GetIndex());

  CTKReportPaintManager* pm = m_pPaintManager;
  IconViewSaved& saved = m_iconViewSaved;
  if (bIconView) {
    m_pNavigator = m_pIconNavigator.Get();
    delete m_pIconViewColumnsOrder;
    // Grouping columns are copied, in order, before the list is cleared. They are also hidden
    // here, so that the later pass over visible columns does not record them in m_pPrevVisible as
    // well.
    m_pIconViewColumnsOrder = new CTKReportColumnOrder(m_pColumns.Get());
    CTKReportColumnOrder* groups = m_pColumns->GetGroupsOrder();
    for (int i = 0; i < groups->GetCount(); i++) {
      m_pIconViewColumnsOrder->Add(groups->GetAt(i));
      groups->GetAt(i)->m_bVisible = FALSE;
    }
    groups->Clear();
    // Set before RebuildRows, so that the rows are rebuilt with the flag and the grouping already
    // in their new state. The other branch keeps the same order.
    m_bIconView = TRUE;
    RebuildRows();
    delete m_pPrevVisible;
    m_pPrevVisible = new CTKReportColumnOrder(m_pColumns.Get());
    for (int i = 0; i < m_pColumns->GetCount(); i++) {
      CTKReportColumn* c = m_pColumns->GetAt(i);
      if (c->IsVisible()) {
        m_pPrevVisible->Add(c);
        c->m_bVisible = FALSE;
      }
    }
    m_nIconViewCellWidth = ::GetSystemMetrics(SM_CXICONSPACING) + 5;
    m_nIconViewCellHeight = pm->GetIconViewRowHeight();
    // Must come before the widths below are overwritten with that of an icon. The way back reads
    // this value when the column stays as row numbers.
    if (iconColumn->IsAutoSize()) pm->SetIconViewItemWidth(iconColumn->GetWidth());
    iconColumn->m_bVisible = TRUE;
    iconColumn->m_nColumnStaticWidth = iconColumn->m_nColumnAutoWidth = ::GetSystemMetrics(SM_CXICON);
    // The header and footer flags are saved before the next lines clear them; the same holds for
    // each saved value below.
    saved.bHeaderVisible = m_bHeaderVisible;
    saved.bFooterVisible = m_bFooterVisible;
    m_bHeaderVisible = m_bFooterVisible = FALSE;
    AdjustLayout();
    saved.bFocusSubItems = m_bFocusSubItems;
    saved.bAutoColumnSizing = m_pReportHeader->IsAutoColumnSizing();
    m_bFocusSubItems = FALSE;
    // The focused column may be one of those just hidden, so the focus on it is dropped.
    m_pFocusedColumn = nullptr;
    m_pReportHeader->m_bAutoColumnSizing = TRUE;
    saved.horizontalGrid = pm->GetGridStyle(FALSE);
    saved.verticalGrid = pm->GetGridStyle(TRUE);
    pm->SetGridStyle(FALSE, TKReportGridStyle::NoLines);
    pm->SetGridStyle(TRUE, TKReportGridStyle::NoLines);
    saved.bHeaderRows = m_pSectionHeader->IsVisible();
    saved.bFooterRows = m_pSectionFooter->IsVisible();
    m_pSectionHeader->SetVisible(FALSE);
    m_pSectionFooter->SetVisible(FALSE);
    // With an icon spacing of 75 a cell is 80 wide, and a header area of 650 gives 650 / 80 = 8
    // cells a line. The inner max prevents a division by zero, and the outer one keeps at least
    // one cell on a line.
    m_iIconViewColumns = std::max(1, m_rcHeaderArea.Width() / std::max(1, m_nIconViewCellWidth));
    saved.nTreeIndent = pm->GetTreeIndent();
    saved.bPreviewMode = pm->IsPreviewMode();
    pm->SetTreeIndent(0);
    pm->EnablePreviewMode(FALSE);
  } else {
    m_pNavigator = m_pRowNavigator.Get();
    pm->SetTreeIndent(saved.nTreeIndent);
    m_pReportHeader->m_bAutoColumnSizing = saved.bAutoColumnSizing;
    // Asked now because the list is deleted further down. Under grouping the row-number column is
    // at least 30 wide: a stored width of 18 becomes 30, while 50 stays.
    const BOOL grouped = m_pIconViewColumnsOrder && m_pIconViewColumnsOrder->GetCount() > 0;
    if (iconColumn && m_bKeepIconColumnInRowView && m_nIconColumnRowViewPosition >= 0) {
      // Kept as the row-number column, at its row-view position.
      const int width = grouped ? std::max(30, pm->GetIconViewItemWidth()) : pm->GetIconViewItemWidth();
      // Limits the stored position to the columns there are: position 7 among 5 columns becomes 4.
      const int position = std::min(m_nIconColumnRowViewPosition, m_pColumns->GetCount() - 1);
      if (iconColumn->GetIndex() != position) m_pColumns->ChangeColumnOrder(position, iconColumn->GetIndex());
      iconColumn->m_bVisible = TRUE;
      iconColumn->m_nColumnStaticWidth = iconColumn->m_nColumnAutoWidth = width;
      iconColumn->SetMinWidth(width);
    } else if (iconColumn) {
      iconColumn->m_bVisible = FALSE;
      iconColumn->m_nColumnStaticWidth = 0;
    }
    if (m_pPrevVisible) {
      for (int i = 0; i < m_pPrevVisible->GetCount(); i++) {
        CTKReportColumn* c = m_pPrevVisible->GetAt(i);
        c->m_bVisible = TRUE;
        // An icon column that was visible before the switch is in this list too and may have just
        // been given a static width of 0, so it falls back to its auto width.
        if (c->m_nColumnStaticWidth <= 0) c->m_nColumnStaticWidth = c->m_nColumnAutoWidth;
      }
      delete m_pPrevVisible;
      m_pPrevVisible = nullptr;
    }
    m_bIconView = FALSE;
    if (m_pIconViewColumnsOrder) {
      CTKReportColumnOrder* groups = m_pColumns->GetGroupsOrder();
      // The grouping goes back before RebuildRows, so that the rows are built grouped again.
      for (int i = 0; i < m_pIconViewColumnsOrder->GetCount(); i++) groups->Add(m_pIconViewColumnsOrder->GetAt(i));
      delete m_pIconViewColumnsOrder;
      m_pIconViewColumnsOrder = nullptr;
    }
    RebuildRows();
    m_bHeaderVisible = saved.bHeaderVisible;
    m_bFooterVisible = saved.bFooterVisible;
    AdjustLayout();
    m_bFocusSubItems = saved.bFocusSubItems;
    m_pFocusedColumn = nullptr;
    pm->SetGridStyle(FALSE, saved.horizontalGrid);
    pm->SetGridStyle(TRUE, saved.verticalGrid);
    m_pSectionHeader->SetVisible(saved.bHeaderRows);
    m_pSectionFooter->SetVisible(saved.bFooterRows);
    pm->EnablePreviewMode(saved.bPreviewMode);
  }

  CTKReportRows* rows = m_pSectionBody->GetRows();
  m_pSelectedRows->Clear();
  bool firstSelected = false;
  for (int index : selected) {
    if (index == 0) firstSelected = true;
    // The number of rows can differ after the switch, for instance when group rows come or go, so
    // an index past the end is dropped.
    if (index >= 0 && index < rows->GetCount()) rows->GetAt(index)->SetSelected(TRUE);
  }
  // Row 0 ends up selected only if it was among the rows selected before the switch.
  if (!firstSelected && rows->GetCount() > 0) rows->GetAt(0)->SetSelected(FALSE);
  m_bIconView = bIconView;
  AdjustScrollBars();
  RedrawControl();
}

BOOL CTKReportControl::SetIconViewColumn(int nItemIndex) {
  // Icon view shows that column and restores it when it ends.
  if (m_bIconView) return FALSE;
  // Any negative index becomes -1, and SetIconView refuses to switch on while it is below 0.
  m_nIconColumnIndex = std::max(-1, nItemIndex);
  return TRUE;
}

// In icon view an element with a row-view value has only that value changed, with no layout or
// redraw. The group-by area passes null for it and so changes at once in both views. bShow is
// reduced to TRUE or FALSE first, so that a nonzero value such as 2 compares equal to a stored
// TRUE.
void CTKReportControl::ShowElement(BOOL* pShown, BOOL* pShownInRowView, BOOL bShow) {
  bShow = bShow ? TRUE : FALSE;
  if (m_bIconView && pShownInRowView) {
    *pShownInRowView = bShow;
    return;
  }
  if (bShow == *pShown) return;
  *pShown = bShow;
  AdjustLayout();
  AdjustScrollBars();
  RedrawControl();
}

void CTKReportControl::ShowGroupBy(BOOL bShow) { ShowElement(&m_bGroupByEnabled, nullptr, bShow); }

void CTKReportControl::ShowHeader(BOOL bShow) {
  ShowElement(&m_bHeaderVisible, &m_iconViewSaved.bHeaderVisible, bShow);
}

void CTKReportControl::ShowFooter(BOOL bShow) {
  ShowElement(&m_bFooterVisible, &m_iconViewSaved.bFooterVisible, bShow);
}

// Tests the same settings under which SetIconView keeps the icon column on returning to rows. A
// column that has since been hidden or removed gives null.
CTKReportColumn* CTKReportControl::GetRowNumberColumn() const {
  if (m_bIconView || !m_bKeepIconColumnInRowView || m_nIconColumnRowViewPosition < 0) return nullptr;
  CTKReportColumn* column = m_pColumns->Find(m_nIconColumnIndex);
  return column && column->IsVisible() ? column : nullptr;
}

void CTKReportControl::DrawIconView(CDC* pDC, CRect& rcClient) {
  CTKReportRows* rows = m_pSectionBody->GetRows();
  CTKReportScreenRows* screen = rows->GetScreenRows();
  if (screen) screen->Clear();
  const CRect body = m_pSectionBody->GetRect();
  const int cellWidth = std::max(1, m_nIconViewCellWidth);
  const int cellHeight = std::max(1, m_nIconViewCellHeight);
  // Worked out again on each draw, so a changed width moves the icons to other lines without a new
  // switch.
  m_iIconViewColumns = std::max(1, m_pReportHeader->GetTotalWidth() / cellWidth);
  const int perLine = m_iIconViewColumns;
  int top = rows->GetTopRowIndex();
  // Rounds the top row up to the start of a line, so that drawing begins in the first column: with
  // 4 a line, row 5 gives (5 + 3) / 4 * 4 = 8, and row 4 stays 4.
  top = (top + perLine - 1) / perLine * perLine;
  int y = body.top;
  for (int i = top; i < rows->GetCount(); i++) {
    const int column = i % perLine;
    // Each new line moves down one cell, except the first, which stays at the top of the body.
    if (column == 0 && i != top) y += cellHeight;
    // Only the top of a line is tested, so a last line that fits in part is still drawn.
    if (y > rcClient.bottom || y > body.bottom) break;
    CTKReportRow* row = rows->GetAt(i);
    if (!row) continue;
    TK_REPORTDRAWROWARGS args;
    args.pDC = pDC;
    // The place comes from the index alone, so a skipped null row leaves a gap. In cells 80 wide,
    // column 2 spans 160 to 240 from the body's left edge.
    args.rcRow = CRect(body.left + column * cellWidth, y, body.left + (column + 1) * cellWidth, y + cellHeight);
    args.rcClip = body;
    args.nColumnTo = m_pColumns->GetCount();
    row->Draw(&args);
    if (screen) KeepOnScreen(screen, row);
  }
}
