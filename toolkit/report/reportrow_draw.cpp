// Drawing of rows and group rows through the paint manager; their tool
// hit tests for the tooltip context; cell tips.
#include <algorithm>

#include "platform/framework/afx.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/common/tooltipcontext.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportpaintmanager.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrow.h"
#include "toolkit/report/reportsection.h"
#include "toolkit/report/reporttip.h"

namespace {

// Draws with a clip region on the cell when on screen.
class CellClip {
 public:
  // While printing m_dc stays null, so neither SaveDC nor RestoreDC runs and the cell is drawn
  // without a clip region of its own.
  CellClip(CDC* dc, const CRect& rc, BOOL printing) : m_dc(printing ? nullptr : dc) {
    if (!m_dc) return;
    m_saved = m_dc->SaveDC();
    m_dc->IntersectClipRect(&rc);
  }
  ~CellClip() {
    if (m_dc) m_dc->RestoreDC(m_saved);
  }
  // A copy would call RestoreDC a second time for the same saved state.
  CellClip(const CellClip&) = delete;
  CellClip& operator=(const CellClip&) = delete;

 private:
  CDC* m_dc;
  int m_saved = 0;
};

}  // namespace

// Hidden columns are skipped and don't count towards `frozen`. With visible right edges at 50, 120
// and 200 and two columns frozen, the result is 120. With fewer visible columns than `frozen`, it
// is the right edge of the last visible one.
int CTKReportRow::FrozenColumnsRight(CTKReportColumns* columns, int frozen) {
  int right = 0;
  for (int i = 0, seen = 0; i < columns->GetCount() && seen < frozen; ++i) {
    CTKReportColumn* column = columns->GetAt(i);
    if (column && column->IsVisible()) {
      right = column->m_rcColumn.right;
      ++seen;
    }
  }
  return right;
}

void CTKReportRow::Draw(TK_REPORTDRAWROWARGS* pDrawArgs) {
  if (!m_pControl || !pDrawArgs) return;
  CRect rcRow(pDrawArgs->rcRow);
  const int frozen = m_pControl->GetFreezeColumnsCount();
  // With frozen columns the row rectangle stays unshifted. Cells take their left and right from
  // the column rectangles either way, so this shift moves only what is placed by rcRow: preview,
  // indent, focus and row lines.
  if (frozen == 0) rcRow.OffsetRect(-pDrawArgs->nHScrollOffset, 0);
  // Stored before the paint manager and device context are checked, because hit tests and tips
  // later read this rectangle in client coordinates.
  m_rcRow = rcRow;
  CTKReportPaintManager* pm = m_pControl->GetPaintManager();
  CDC* dc = pDrawArgs->pDC;
  if (!pm || !dc) return;
  const BOOL printing = pDrawArgs->bPrinting || dc->IsPrinting();
  const int indent = m_pControl->PaintGroupIndent();
  CTKReportColumns* columns = m_pControl->GetColumns();
  const int frozenRight = frozen > 0 ? FrozenColumnsRight(columns, frozen) : 0;
  CRect rcClip(rcRow);
  rcClip.IntersectRect(&rcClip, &pDrawArgs->rcClip);

  if (m_pRecord && IsItemsVisible()) {
    bool first = true;
    const int to = std::min(pDrawArgs->nColumnTo, columns->GetCount());
    for (int i = std::max(0, pDrawArgs->nColumnFrom); i < to; ++i) {
      CTKReportColumn* column = columns->GetAt(i);
      if (!column || !column->IsVisible()) continue;
      const int position = column->GetVisibleIndex();
      // The preview takes the bottom of the row. A row from 100 to 160 with a preview height of 40
      // has cells from 100 to 120 and the preview from 120 to 160.
      CRect cell(column->m_rcColumn.left, rcRow.top, column->m_rcColumn.right, rcRow.bottom - m_nPreviewHeight);
      // Only the first visible column of the drawn range gives up room for the group indent; later
      // cells keep their column's full width.
      if (first) {
        cell.left += indent;
        first = false;
      }
      CRect clip(rcClip);
      // Keeps scrolled cells from painting over frozen ones. With two frozen columns ending at
      // 120, positions 0 and 1 are clipped to end at 120 and the others to start there.
      if (frozen > 0) {
        if (position < frozen) clip.right = std::min<LONG>(clip.right, frozenRight);
        else clip.left = std::max<LONG>(clip.left, frozenRight);
      }
      CRect shown;
      // When printing, cells are drawn even if the intersection is empty; CellClip ignores `shown`
      // in that case.
      if (shown.IntersectRect(&cell, &clip) || printing) {
        CellClip cellClip(dc, shown, printing);
        // The order is back to front: row background, then the sort shade, then the item, then the
        // grid. Filling later would cover the content.
        pm->FillRow(dc, this, cell);
        if (column->IsInSortOrder()) pm->FillSortedColumnShade(dc, cell);
        if (CTKReportRecordItem* item = m_pRecord->GetItem(column)) {
          // The background of a merged cell is already filled here; only its content waits.
          // Without a collector in the draw arguments, that content is not drawn by this method.
          if (item->IsMerged()) {
            // Merged cells are drawn once over their whole area afterwards.
            if (pDrawArgs->pMergeItems) (*pDrawArgs->pMergeItems)[item->GetMergeItem()].AddItem(i, m_nIndex, cell);
          } else {
            TK_REPORTRECORDITEM_DRAWARGS args;
            args.pControl = m_pControl;
            args.pRow = this;
            args.pColumn = column;
            args.pItem = item;
            args.rcItem = cell;
            args.pDC = dc;
            args.nTextAlign = column->GetAlignment();
            const int width = item->Draw(&args);
            // The width only ever grows here, so after several rows the column holds the widest
            // cell drawn so far.
            if (width > column->GetWidestCell()) column->SetWidestCell(width);
            CRect grid(cell);
            grid.left -= 1;
            DrawItemGrid(dc, column, grid);
          }
        } else if (column == m_pControl->GetRowNumberColumn()) {
          // Reached only when the record has no item for this column. The rectangle starts at the
          // row's left edge rather than the cell's, so it also covers the indent.
          pm->DrawRowNumber(dc, CRect(rcRow.left, cell.top, cell.right, cell.bottom), this);
        }
      }
      // Stands outside the visibility test and after the cell's clip has been undone, so the
      // divider is drawn even when the last frozen cell itself was skipped.
      if (frozen > 0 && position == frozen - 1) pm->DrawFreezeColsDivider(dc, cell, m_pControl, this);
    }
  }

  if (IsPreviewVisible()) {
    CRect rcPreview(rcRow.left + indent, rcRow.bottom - m_nPreviewHeight, rcRow.right, rcRow.bottom);
    CRect shown;
    if (shown.IntersectRect(&rcPreview, &rcClip) || printing) {
      CellClip previewClip(dc, shown, printing);
      TK_REPORTRECORDITEM_DRAWARGS args;
      args.pControl = m_pControl;
      args.pRow = this;
      args.pItem = m_pRecord->GetItemPreview();
      args.rcItem = rcPreview;
      args.pDC = dc;
      args.pItem->Draw(&args);
    }
  }

  if (indent > 0) pm->FillIndent(dc, CRect(rcRow.left, rcRow.top, rcRow.left + indent, rcRow.bottom));

  const BOOL horizontalGrid = pm->GetGridStyle(FALSE) != TKReportGridStyle::NoLines;
  // The focus frame is for the screen only. With horizontal grid lines it ends one pixel higher,
  // leaving the bottom pixel row to the line.
  if (IsFocused() && m_pControl->IsFocusInside() && !m_pControl->IsIconView() && !printing) {
    CRect rcFocus(rcRow);
    if (horizontalGrid) rcFocus.bottom -= 1;
    pm->DrawFocusedRow(dc, rcFocus);
  }
  if (indent > 0 && horizontalGrid) {
    // The row's line starts where the next row's indentation allows.
    int left = rcRow.left;
    CTKReportRows* rows = m_pSection ? m_pSection->GetRows() : nullptr;
    CTKReportRow* next = rows && m_nIndex >= 0 ? rows->GetAt(m_nIndex + 1) : nullptr;
    // With an indent of 40, a tree indent of 20 and a next row at depth 1, the line starts 20
    // pixels in. After the last row there is no next one and it starts at the row's left edge. A
    // virtual list answers every index with the same row object, hence the test against this.
    if (next && next != this) left += std::min(indent, next->GetTreeDepth() * m_pControl->PaintTreeIndent());
    pm->DrawGridLine(dc, FALSE, CRect(left, rcRow.top, rcRow.right, rcRow.bottom - 1));
  }
  // DrawItemGrid leaves out the horizontal lines of cells while a preview shows, so the row gets
  // one line here for cells and preview together.
  if (IsPreviewVisible() && horizontalGrid)
    pm->DrawGridLine(dc, FALSE, CRect(rcRow.left + indent, rcRow.top, rcRow.right, rcRow.bottom - 1));
}

void CTKReportRow::DrawItemGrid(CDC* pDC, CTKReportColumn* pColumn, RECT rcGrid) {
  CTKReportPaintManager* pm = m_pControl ? m_pControl->GetPaintManager() : nullptr;
  if (!pm || !pDC || !pColumn) return;
  CRect rc(rcGrid);
  rc.bottom -= 1;
  if (pm->GetGridStyle(FALSE) != TKReportGridStyle::NoLines && !IsPreviewVisible()) pm->DrawGridLine(pDC, FALSE, rc);
  const int kind = GetSectionType();
  // Column flags can switch off vertical lines in header and footer rows only; body rows and rows
  // without a section always have them.
  const BOOL vertical = kind == kTKReportSectionHeader   ? pColumn->m_bDrawHeaderRowsVGrid
                        : kind == kTKReportSectionFooter ? pColumn->m_bDrawFooterRowsVGrid
                                                         : TRUE;
  if (vertical) pm->DrawGridLine(pDC, TRUE, rc);
}

void CTKReportGroupRow::Draw(TK_REPORTDRAWROWARGS* pDrawArgs) {
  if (!m_pControl || !pDrawArgs) return;
  CRect rcRow(pDrawArgs->rcRow);
  if (m_pControl->GetFreezeColumnsCount() == 0) rcRow.OffsetRect(-pDrawArgs->nHScrollOffset, 0);
  m_rcRow = rcRow;
  CTKReportPaintManager* pm = m_pControl->GetPaintManager();
  CDC* dc = pDrawArgs->pDC;
  if (!pm || !dc) return;
  const BOOL printing = pDrawArgs->bPrinting || dc->IsPrinting();
  const int mode = dc->SetBkMode(TRANSPARENT);
  // Clips to the rectangle as passed in, not the scrolled one, so a caption shifted by scrolling
  // stays within the row's own area.
  CellClip clip(dc, pDrawArgs->rcRow, printing);
  const auto metrics = CTKRefPtr<TK_REPORTRECORDITEM_METRICS>::Adopt(new TK_REPORTRECORDITEM_METRICS());
  metrics->strText = m_strGroupText;
  // Defaults come first and the control's OnGetItemMetrics after them, so what the control sets is
  // what DrawGroupRow receives.
  pm->FillGroupRowMetrics(this, metrics.Get(), printing);
  TK_REPORTRECORDITEM_DRAWARGS args;
  args.pControl = m_pControl;
  args.pRow = this;
  args.pDC = dc;
  args.rcItem = rcRow;
  m_pControl->OnGetItemMetrics(&args, metrics.Get());
  pm->DrawGroupRow(dc, this, rcRow, metrics.Get());
  dc->SetBkMode(mode);
}

namespace {
// A single-line caption is cut when its text is wider than the caption
// rectangle less 4 pixels of slack.
BOOL IsCaptionCut(int nTextWidth, int nCaptionWidth) { return nTextWidth > nCaptionWidth - 4; }
}  // namespace

void CTKReportRow::ShowToolTip(POINT ptTip, CTKReportTip* pTipWnd) {
  if (!m_pControl || !pTipWnd) return;
  CRect rcItem;
  CTKReportColumn* column = nullptr;
  CTKReportRecordItem* item = HitTest(ptTip, &rcItem, &column);
  // A hit without a column counts only for the preview item, which spans columns. Any other miss
  // forgets the remembered cell, so coming back to it evaluates the tip afresh.
  if (!item || (!column && !item->IsPreviewItem())) {
    pTipWnd->m_pItem = nullptr;
    pTipWnd->m_nRowIndex = -1;
    return;
  }
  const BOOL iconView = m_pControl->IsIconView();
  if (!iconView && !CTKDrawHelpers::IsTopParentActive(m_pControl)) return;
  // The same cell keeps the tip it has (or has none).
  if (item == pTipWnd->m_pItem && m_nIndex == pTipWnd->m_nRowIndex) return;
  // Remembered before the tip is decided, so a cell whose caption fits is not measured again on
  // every mouse move.
  pTipWnd->m_pItem = item;
  pTipWnd->m_nRowIndex = m_nIndex;

  CTKReportPaintManager* pm = m_pControl->GetPaintManager();
  const BOOL always = pm && pm->m_bShowCellTipAlways;
  // A tip text of its own is the tooltip context's to show.
  CString text = item->GetTooltip();
  m_pControl->OnGetToolTipInfo(this, item, text);
  // Only an empty text goes on to the tip for a cut caption. A single space shows neither kind of
  // tip, since OnToolHitTest turns it down as well.
  if (!text.IsEmpty() || text == u" ") return;
  // Captions in word-break columns wrap inside the cell, so they get a tip only when tips are
  // always shown.
  if (column && (column->GetAlignment() & DT_WORDBREAK) && !always) return;

  const auto metrics = CTKRefPtr<TK_REPORTRECORDITEM_METRICS>::Adopt(new TK_REPORTRECORDITEM_METRICS());
  metrics->strText = item->GetCaption(column);
  FillItemMetrics(column, item, metrics.Get());
  text = metrics->strText;
  text.Trim();
  CFont* font = metrics->pFont ? metrics->pFont : (pm ? pm->GetTextFont() : nullptr);
  if (m_pControl->GetMarkupContext() && text.GetLength() > 1 && text[0] == u'<' && text[text.GetLength() - 1] == u'>')
    return;

  TK_REPORTRECORDITEM_ARGS args(m_pControl, this, column);
  args.pItem = item;
  args.rcItem = rcItem;
  RECT rcCaption = rcItem;
  item->GetCaptionRect(&args, rcCaption);
  CRect rcTip(rcCaption);
  m_pControl->ClientToScreen(&rcTip);
  if (!pTipWnd->GetSafeHwnd()) pTipWnd->Create(m_pControl);
  // The text has to be set before IsMultiLineText is asked below, as that call is given no text.
  pTipWnd->SetTooltipText(text);
  const BOOL multiLine = item->IsPreviewItem() || iconView || pTipWnd->IsMultiLineText();

  BOOL cut = FALSE;
  {
    CClientDC dc(m_pControl);
    CTKFontDC fontDC(&dc, font);
    if (item->IsPreviewItem()) {
      // Measures the wrapped height at the caption's width and counts lines: a height of 64 at a
      // line height of 16 is 4 lines, cut when the maximum is 3. The lower bounds of 1 avoid an
      // empty width and a division by zero.
      CRect rcCalc(0, 0, std::max<LONG>(1, rcTip.Width()), 0);
      dc.DrawText(text, &rcCalc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
      const int lineHeight = std::max(1, static_cast<int>(dc.GetTextExtent(u" ", 1).cy));
      cut = pm && rcCalc.Height() / lineHeight > pm->GetMaxPreviewLines();
    } else if (multiLine) {
      // For a 100 by 20 caption the text wraps at 97 and is cut when wider than 97, as one long
      // word can be, or taller than 17. A measured 97 by 32 makes the tip 112 by 37; it never
      // shrinks below the caption.
      CRect rcCalc(0, 0, std::max<LONG>(1, rcTip.Width() - 3), 0);
      dc.DrawText(text, &rcCalc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
      cut = rcCalc.Width() > rcTip.Width() - 3 || rcCalc.Height() > rcTip.Height() - 3;
      rcTip.right = rcTip.left + std::max<LONG>(rcTip.Width(), rcCalc.Width() + 15);
      rcTip.bottom = rcTip.top + std::max<LONG>(rcTip.Height(), rcCalc.Height() + 5);
    } else {
      // In a caption 100 pixels wide, a text of 96 still fits and one of 97 is cut.
      cut = IsCaptionCut(dc.GetTextExtent(text).cx, rcTip.Width());
    }
  }

  if (cut || always) {
    pTipWnd->SetFont(font);
    // The hover area is the whole row, but in icon view, where rows can share a line, only the
    // caption. Both are client rectangles until converted below.
    CRect rcHover(m_rcRow);
    if (iconView) rcHover = CRect(rcCaption);
    m_pControl->ClientToScreen(&rcHover);
    pTipWnd->SetHoverRect(rcHover);
    const BOOL hGrid = pm && pm->GetGridStyle(FALSE) != TKReportGridStyle::NoLines;
    rcTip.OffsetRect(-1, hGrid ? -1 : 0);
    pTipWnd->SetTooltipRect(rcTip);
    pTipWnd->Activate(TRUE, multiLine);
    // A leave request is used up once WM_MOUSELEAVE has been sent, so it is made again each time a
    // tip is shown.
    TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_pControl->GetSafeHwnd(), 0};
    ::TrackMouseEvent(&tme);
  }
}

namespace {

// The text with markup tags removed: what lies before the first "<" joined
// with what follows the first ">" after it, until no tag is left.
CString StripTags(CString text) {
  for (;;) {
    const int open = text.Find(u'<');
    if (open < 0) return text;
    // Searching from the "<" leaves an earlier ">" alone. "<b>Sum</b>" becomes "Sum</b>", then
    // "Sum"; "a < b" has no closing ">" and is returned unchanged. Each pass shortens the text, so
    // the loop ends.
    const int close = text.Find(u'>', open);
    if (close < 0) return text;
    text = text.Left(open) + text.Mid(close + 1);
  }
}

}  // namespace

INT_PTR CTKReportRow::OnToolHitTest(POINT point, TOOLINFOW* pTI) {
  if (!m_pControl || !pTI) return -1;
  CRect rcItem;
  CTKReportRecordItem* item = HitTest(point, &rcItem);
  if (!item) return -1;
  CString text = item->GetTooltip();
  m_pControl->OnGetToolTipInfo(this, item, text);
  if (text.IsEmpty() || text == u" ") return -1;
  CTKReportPaintManager* pm = m_pControl->GetPaintManager();
  if (pm && pm->m_bCleanTooltip) text = StripTags(text);
  // The item's address serves as the tool id, so neighbouring cells count as different tools; -1
  // means no tool at this point.
  const INT_PTR id = reinterpret_cast<INT_PTR>(item);
  CTKToolTipContext::InitToolInfo(pTI, m_pControl->m_hWnd, rcItem, id, text.GetString());
  return id;
}

// The point is ignored: the whole row, as last drawn, is one tool identified by the row's address.
// Tags are always removed here, whatever m_bCleanTooltip says, and a caption made of tags alone
// gives no tip.
INT_PTR CTKReportGroupRow::OnToolHitTest(POINT, TOOLINFOW* pTI) {
  if (!m_pControl || !pTI) return -1;
  const CString text = StripTags(m_strGroupText);
  if (text.IsEmpty()) return -1;
  const INT_PTR id = reinterpret_cast<INT_PTR>(this);
  CTKToolTipContext::InitToolInfo(pTI, m_pControl->m_hWnd, m_rcRow, id, text.GetString());
  return id;
}
