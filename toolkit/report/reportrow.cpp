/*
 * Implements the rows of the report grid: their height, hit testing, cell geometry, selection,
 * expansion, mouse input and accessible view, plus group rows whose caption can total the rows
 * beneath them. A row stores little itself: it takes its cells from its record, the column extents
 * from the control and its selected state from the control's selection. GetHeight has to run
 * before hit testing or cell rectangles, because it stores the preview height both of them
 * subtract. Mouse handlers turn a point into an item through HitTest, offer the event to that item
 * and otherwise notify the control. Expanding goes through SetExpanded, which keeps the control,
 * the record and the row in step.
 */
#include "toolkit/report/reportrow.h"

#include <algorithm>
#include <cstdlib>

#include "platform/framework/afx.h"
#include "toolkit/common/splittertracker.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportformat.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrecords.h"
#include "toolkit/report/reportrows.h"
#include "toolkit/report/reportsection.h"
#include "toolkit/report/reportselectedrows.h"

// A grid holds one row per record: its size decides the heap's size class.
static_assert(sizeof(void*) != 8 || sizeof(CTKReportRow) <= 136, "a row outgrew its 136 bytes");

// ---- item arguments ----------------------------------------------------------------------------

TK_REPORTRECORDITEM_ARGS::TK_REPORTRECORDITEM_ARGS(CTKReportControl* control, CTKReportRow* row,
                                                   CTKReportColumn* column)
    : pControl(control), pRow(row), pColumn(column) {
  // The item and its rectangle are filled in only when row, column and record are all there; for a
  // group row without a record both keep their defaults.
  if (row && column && row->GetRecord()) {
    pItem = row->GetRecord()->GetItem(column);
    if (pItem) rcItem = row->GetItemRect(pItem);
  }
}

CTKReportCellHold::CTKReportCellHold() noexcept = default;

CTKReportCellHold::CTKReportCellHold(const TK_REPORTRECORDITEM_ARGS& args)
    : m_pRow(args.pRow), m_pColumn(args.pColumn), m_pItem(args.pItem) {}

CTKReportCellHold::CTKReportCellHold(CTKReportCellHold&& other) noexcept = default;

CTKReportCellHold& CTKReportCellHold::operator=(CTKReportCellHold&& other) noexcept = default;

CTKReportCellHold::~CTKReportCellHold() { Reset(); }

// The destructor comes through here too, so the order of release is row, column, item however the
// members are declared.
void CTKReportCellHold::Reset() noexcept {
  m_pRow.Reset();
  m_pColumn.Reset();
  m_pItem.Reset();
}

// ---- the accessible part -----------------------------------------------------------------------

// A row's accessible part: its references are the row's, and it answers
// with the row's calls.
class CTKReportRowAccessible : public CTKAccessible {
 public:
  explicit CTKReportRowAccessible(CTKReportRow* row) : m_pRow(row) {}
  CCmdTarget* GetCmdTarget() override { return m_pRow; }
  HRESULT GetAccessibleParent(IDispatch** parent) override { return m_pRow->GetAccessibleParent(parent); }
  HRESULT GetAccessibleChildCount(LONG* count) override { return m_pRow->GetAccessibleChildCount(count); }
  HRESULT GetAccessibleName(VARIANT child, BSTR* name) override { return m_pRow->GetAccessibleName(child, name); }
  HRESULT GetAccessibleRole(VARIANT child, VARIANT* role) override { return m_pRow->GetAccessibleRole(child, role); }
  HRESULT GetAccessibleState(VARIANT child, VARIANT* state) override {
    return m_pRow->GetAccessibleState(child, state);
  }
  HRESULT AccessibleLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
    return m_pRow->AccessibleLocation(left, top, width, height, child);
  }
  HRESULT AccessibleHitTest(LONG x, LONG y, VARIANT* child) override { return m_pRow->AccessibleHitTest(x, y, child); }

 private:
  // A plain pointer: the row owns this object through m_pAccessible, so a counted reference back
  // would keep the row alive for good.
  CTKReportRow* m_pRow;
};

// ---- plain rows --------------------------------------------------------------------------------

CTKReportRow::CTKReportRow() = default;

CTKReportRow::~CTKReportRow() {
  m_pChilds.Reset();
  m_pRecord.Reset();
}

// The expanded state is taken from the record, where SetExpanded stores it, so a row built anew
// for the same record opens the way the last one was left.
void CTKReportRow::InitRow(CTKReportControl* pControl, CTKReportSection* pSection, CTKReportRecord* pRecord) {
  m_pControl = pControl;
  m_pSection = pSection;
  if (pRecord) {
    m_pRecord = CTKRefPtr(pRecord);
    m_bExpanded = pRecord->IsExpanded();
  }
  if (pControl && pControl->IsVariableRowHeight()) m_nFreeHeight = pControl->GetDefaultRowHeight();
}

// Copies the record, placement and state, but not the child rows or the links to parent and
// siblings. The free height is not copied either: with variable heights it starts again at the
// control's default.
void CTKReportRow::InitRowFrom(CTKReportRow* pRow) {
  if (!pRow) return;
  m_pControl = pRow->m_pControl;
  m_pRecord = pRow->m_pRecord;
  m_pSection = pRow->m_pSection;
  m_rcRow = pRow->m_rcRow;
  m_rcCollapse = pRow->m_rcCollapse;
  m_bVisible = pRow->m_bVisible;
  m_bExpanded = pRow->m_bExpanded;
  m_nIndex = pRow->m_nIndex;
  m_nPreviewHeight = pRow->m_nPreviewHeight;
  m_nRowLevel = pRow->m_nRowLevel;
  m_nGroupLevel = pRow->m_nGroupLevel;
  if (m_pControl && m_pControl->IsVariableRowHeight()) m_nFreeHeight = m_pControl->GetDefaultRowHeight();
}

// The height is the cells plus the preview: cells of 18 and a preview of 30 give 48. A plain row
// whose items are hidden counts 0 for the cells, while a group row always gets its painted height.
int CTKReportRow::GetHeight(CDC* pDC, int nWidth) {
  if (!m_pControl) return 0;
  int height = (IsGroupRow() || IsItemsVisible()) ? m_pControl->PaintRowHeight(this, pDC) : 0;
  // Cleared before the test, since HitTest and GetItemRect take this height off the bottom of the
  // cells and a stale value would cut them short once the preview is hidden.
  m_nPreviewHeight = 0;
  if (IsPreviewVisible()) {
    // Neither the record nor the preview needs a null check here, as IsPreviewVisible has already
    // required both.
    CTKReportRecordItemPreview* preview = m_pRecord->GetItemPreview();
    m_nPreviewHeight = std::max(0, preview->GetPreviewHeight(pDC, this, nWidth));
  }
  return height + m_nPreviewHeight;
}

// Focus is kept as an index in the section's rows, so a row without an index (negative) is never
// focused.
BOOL CTKReportRow::IsFocused() const {
  if (!m_pSection || m_nIndex < 0) return FALSE;
  return m_pSection->GetRows()->GetFocusedRowIndex() == m_nIndex;
}

// The row keeps no flag of its own; the control's selection is the only place where this is
// recorded.
BOOL CTKReportRow::IsSelected() const {
  return m_pControl && m_pControl->GetSelectedRows() && m_pControl->GetSelectedRows()->Contains(this);
}

BOOL CTKReportRow::IsExpandLocked() const { return (m_pControl && m_pControl->IsLockExpand()) || m_bExpandLocked; }

// Does nothing when the state is already right, which also saves the redraw. Without multiple
// selection the old selection is cleared first, so this row ends up as the only one.
void CTKReportRow::SetSelected(BOOL bSelected) {
  if (!m_pControl || bSelected == IsSelected()) return;
  CTKReportSelectedRows* selection = m_pControl->GetSelectedRows();
  if (bSelected) {
    if (!m_pControl->IsMultipleSelection()) selection->Clear();
    selection->Add(this);
  } else {
    selection->Remove(this);
  }
  m_pControl->RedrawControl();
}

// Selects everything displayed below this row as one block of indexes. It follows the last child
// of each expanded level down to the last displayed descendant: for row 4 with children 5 and 6,
// where 6 is expanded to 7 and 8, the block is 5 to 8. The indexes must therefore be current.
void CTKReportRow::SelectChildRows() {
  if (!m_pControl || !m_pControl->IsMultipleSelection()) return;
  if (!m_bExpanded || !HasChildren() || m_nIndex == -1) return;
  const CTKReportRow* last = this;
  while (last->m_bExpanded && last->HasChildren()) last = last->m_pChilds->GetAt(last->m_pChilds->GetCount() - 1);
  if (last == this || last->m_nIndex < 0) return;
  m_pControl->BeginUpdate();
  m_pControl->GetSelectedRows()->AddBlock(m_nIndex + 1, last->m_nIndex);
  m_pControl->EndUpdate();
}

// With children and a control, a change goes to the control first, then to the record and the
// flag, and the notification comes last, so a handler already sees the new state. In other cases
// just the flag is set, without notification.
void CTKReportRow::SetExpanded(BOOL bExpanded, BOOL bRecursive) {
  if (bExpanded != m_bExpanded && HasChildren() && m_pControl) {
    if (bExpanded) m_pControl->DoExpandRow(this);
    else m_pControl->DoCollapseRow(this);
    if (m_pRecord) m_pRecord->SetExpanded(bExpanded);
    m_bExpanded = bExpanded;
    m_pControl->RefreshIndexesDeferred(TRUE, FALSE);
    m_pControl->SendItemNotify(this, nullptr, nullptr, TK_NM_REPORT_ROWEXPANDED);
  } else {
    m_bExpanded = bExpanded;
  }
  // Runs even when this row already had the wanted state, so children that differ from it are
  // still brought into line.
  if (bRecursive && m_pChilds) {
    for (int i = m_pChilds->GetCount() - 1; i >= 0; --i) {
      CTKReportRow* child = m_pChilds->GetAt(i);
      if (child) child->SetExpanded(bExpanded, bRecursive);
    }
  }
}

// Finds the item under a client point and, if asked, its rectangle and column. The column can be
// set although the answer is null: a point in the indent of a tree column, or a cell without an
// item, still names its column.
CTKReportRecordItem* CTKReportRow::HitTest(POINT ptPoint, RECT* pRectItem, CTKReportColumn** ppColumn) const {
  if (!m_pRecord || !m_pControl) return nullptr;
  CRect rcRow(m_rcRow);
  // The preview is tested first; it lies along the bottom of the row and crosses all columns, so
  // no column matches there.
  if (IsPreviewVisible()) {
    CRect rcPreview(rcRow.left + m_pControl->PaintGroupIndent(), rcRow.bottom - m_nPreviewHeight, rcRow.right,
                    rcRow.bottom);
    if (rcPreview.PtInRect(ptPoint)) {
      if (pRectItem) *pRectItem = rcPreview;
      return m_pRecord->GetItemPreview();
    }
  }
  if (!IsItemsVisible()) return nullptr;
  CTKReportColumns* columns = m_pControl->GetColumns();
  const int frozen = m_pControl->GetFreezeColumnsCount();
  const int frozenRight = FrozenColumnsRight(columns, frozen);
  for (int i = 0, visible = 0; i < columns->GetCount(); ++i) {
    CTKReportColumn* column = columns->GetAt(i);
    if (!column || !column->IsVisible()) continue;
    CRect extent(column->m_rcColumn);
    // Columns after the frozen ones scroll beneath them, so their left edge is clipped to the end
    // of the frozen area. With that end at 120, a column from 80 to 180 can be hit from 120 on,
    // and one from 20 to 100 shrinks to no width and is skipped.
    if (visible++ >= frozen && frozen > 0) {
      extent.left = std::max<LONG>(extent.left, frozenRight);
      if (extent.right < extent.left) extent.right = extent.left;
    }
    if (extent.Width() <= 0) continue;
    CRect cell(extent.left, rcRow.top, extent.right, rcRow.bottom - m_nPreviewHeight);
    if (!cell.PtInRect(ptPoint)) continue;
    if (ppColumn) *ppColumn = column;
    ShiftTreeIndent(cell, column);
    // The point is in the column but left of the shifted cell, on the indent or the expand button,
    // so no item is hit.
    if (!cell.PtInRect(ptPoint)) return nullptr;
    if (pRectItem) *pRectItem = cell;
    CTKReportRecordItem* item = m_pRecord->GetItem(column);
    // A merged cell answers with the item it is merged into, not with its own.
    if (item && item->IsMerged()) return item->GetMergeItem();
    return item;
  }
  return nullptr;
}

// The reverse of HitTest, with the same clipping and tree indent, so both agree on where a cell
// is. The answer is empty for an item that is in no visible column or is wholly covered by the
// frozen ones.
RECT CTKReportRow::GetItemRect(CTKReportRecordItem* pItem) {
  CRect empty;
  if (!pItem || !m_pRecord || !m_pControl) return empty;
  if (pItem == m_pRecord->GetItemPreview())
    return CRect(m_rcRow.left + m_pControl->PaintGroupIndent(), m_rcRow.bottom - m_nPreviewHeight, m_rcRow.right,
                 m_rcRow.bottom);
  if (!IsItemsVisible()) return empty;
  CTKReportColumns* columns = m_pControl->GetColumns();
  const int frozen = m_pControl->GetFreezeColumnsCount();
  const int frozenRight = FrozenColumnsRight(columns, frozen);
  for (int i = 0, visible = 0; i < columns->GetCount(); ++i) {
    CTKReportColumn* column = columns->GetAt(i);
    if (!column || !column->IsVisible()) continue;
    // Counted before the item is compared, so that columns which do not match still use up the
    // frozen places.
    const bool scrollable = visible++ >= frozen && frozen > 0;
    if (m_pRecord->GetItem(column) != pItem) continue;
    CRect extent(column->m_rcColumn);
    if (scrollable) {
      extent.left = std::max<LONG>(extent.left, frozenRight);
      if (extent.right < extent.left) extent.right = extent.left;
    }
    if (extent.Width() < 1) return empty;
    CRect cell(extent.left, m_rcRow.top, extent.right, m_rcRow.bottom - m_nPreviewHeight);
    ShiftTreeIndent(cell, column);
    return cell;
  }
  return empty;
}

// Moves the left edge past indent and expand button, but returns the button's share alone. The
// level counts from the group level, and levels above 0 go up by one: row level 3 under group
// level 1 gives 2, which becomes GetIndent(3). A painted button width of 14 moves the edge by 16
// more and returns 16.
int CTKReportRow::ShiftTreeIndent(RECT& rcItem, CTKReportColumn* pColumn) const {
  if (!m_pControl || !pColumn || !pColumn->IsTreeColumn()) return 0;
  int level = m_nRowLevel - m_nGroupLevel;
  if (level > 0) ++level;
  rcItem.left += m_pControl->GetIndent(level);
  int button = m_pControl->PaintExpandButtonWidth(const_cast<CTKReportRow*>(this)) + 2;
  rcItem.left += button;
  return button;
}

// The record, the item and the control fill in the metrics in that order, so each can override the
// one before it. The selection colors are applied after them and win over all three.
void CTKReportRow::GetItemMetrics(TK_REPORTRECORDITEM_DRAWARGS* pDrawArgs, TK_REPORTRECORDITEM_METRICS* pItemMetrics) {
  if (!m_pRecord || !pDrawArgs || !pDrawArgs->pItem || !pItemMetrics || !m_pControl) return;
  m_pControl->PaintInitMetrics(pItemMetrics);
  pItemMetrics->clrBackground = static_cast<COLORREF>(-1);
  pItemMetrics->nColumnAlignment = pDrawArgs->nTextAlign;
  pItemMetrics->nGroupIcon = -1;
  m_pRecord->GetItemMetrics(pDrawArgs, pItemMetrics);
  pDrawArgs->pItem->GetItemMetrics(pDrawArgs, pItemMetrics);
  m_pControl->OnGetItemMetrics(pDrawArgs, pItemMetrics);
  // Handed back to the draw arguments, so an alignment changed by one of the overrides reaches the
  // caller.
  pDrawArgs->nTextAlign = pItemMetrics->nColumnAlignment;

  // The selection colors are left out in icon view, when printing, and for the focused cell when
  // sub-items can take the focus, so that cell stands out from the rest of the selected row.
  if (!IsSelected() || m_pControl->IsIconView()) return;
  if (pDrawArgs->pDC && pDrawArgs->pDC->IsPrinting()) return;
  if (IsFocused() && m_pControl->GetFocusedColumn() == pDrawArgs->pColumn && m_pControl->IsFocusSubItems()) return;
  m_pControl->PaintSelectionColors(pItemMetrics, m_pControl->m_hWnd && ::GetFocus() == m_pControl->m_hWnd);
}

// Gets the metrics without painting: the arguments carry no device context set here, and the
// overrides run between BeginUpdate and EndUpdate.
void CTKReportRow::FillItemMetrics(CTKReportColumn* pColumn, CTKReportRecordItem* pItem,
                                   TK_REPORTRECORDITEM_METRICS* pMetrics) {
  if (!m_pControl) return;
  TK_REPORTRECORDITEM_DRAWARGS args;
  args.pControl = m_pControl;
  args.pRow = this;
  args.pColumn = pColumn;
  args.pItem = pItem;
  args.nTextAlign = pColumn ? pColumn->GetAlignment() : 0;
  m_pControl->BeginUpdate();
  GetItemMetrics(&args, pMetrics);
  m_pControl->EndUpdate();
}

void CTKReportRow::EnsureVisible() {
  if (m_pControl) m_pControl->EnsureVisible(this);
}

// TRUE promises that the control, the record and its preview item exist; GetHeight and HitTest use
// them unchecked on the strength of it.
BOOL CTKReportRow::IsPreviewVisible() const {
  if (IsGroupRow() || !m_pRecord || !m_pRecord->GetItemPreview() || !m_pControl) return FALSE;
  return m_pControl->PaintIsPreviewMode() && !m_pControl->IsIconView();
}

// ---- tree --------------------------------------------------------------------------------------

int CTKReportRow::GetSectionType() const { return m_pSection ? m_pSection->GetSectionKind() : -1; }

// TRUE for an ancestor at any height, not just the direct parent; a row is not its own parent.
BOOL CTKReportRow::IsParent(CTKReportRow* pRow) const {
  for (const CTKReportRow* p = m_pParentRow; p; p = p->m_pParentRow)
    if (p == pRow) return TRUE;
  return FALSE;
}

// Can answer null when bCreate is FALSE and no child was ever added.
CTKReportRows* CTKReportRow::GetChildRows(BOOL bCreate) {
  if (!m_pChilds && bCreate) m_pChilds = CTKRefPtr<CTKReportRows>::Adopt(new CTKReportRows());
  return m_pChilds.Get();
}

CTKReportRow* CTKReportRow::AddChild(CTKReportRow* pRow) {
  GetChildRows(TRUE)->Add(pRow);
  pRow->m_pParentRow = this;
  return pRow;
}

BOOL CTKReportRow::HasChildren() const { return m_pChilds && m_pChilds->GetCount() > 0; }

// Relies on m_pParentRows and m_nChildIndex; an index of -1 means the row has no place in a list.
// At index 2 of 3 rows there is no next one.
CTKReportRow* CTKReportRow::GetNextSiblingRow() const {
  if (!m_pParentRows || m_nChildIndex == -1 || m_nChildIndex + 1 >= m_pParentRows->GetCount()) return nullptr;
  return m_pParentRows->GetAt(m_nChildIndex + 1);
}

// Looks at the parent row's children, so a top-level row answers FALSE even when it is the last
// one.
BOOL CTKReportRow::IsLastTreeRow() const {
  if (!m_pParentRow || !m_pParentRow->HasChildren()) return FALSE;
  CTKReportRows* siblings = m_pParentRow->m_pChilds.Get();
  return siblings->GetAt(siblings->GetCount() - 1) == this;
}

// ---- input -------------------------------------------------------------------------------------

void CTKReportRow::ToggleKeepingSelection() {
  CTKReportRows* rows = m_pSection ? m_pSection->GetRows() : nullptr;
  // Without displayed rows or a control there is no selection to keep, so this is a plain toggle.
  if (!rows || !m_pControl) {
    SetExpanded(!m_bExpanded);
    return;
  }
  // Remember the selection of the displayed rows by record, re-apply it
  // to the rows still displayed after the toggle.
  std::vector<std::pair<CTKRefPtr<CTKReportRow>, BOOL>> states;
  // Only rows whose record has no children are remembered. Each is held by reference, because the
  // toggle may take it out of the displayed rows.
  for (int i = 0; i < rows->GetCount(); ++i) {
    CTKReportRow* row = rows->GetAt(i);
    if (row && row->GetRecord() && !row->GetRecord()->HasChildren())
      states.emplace_back(CTKRefPtr(row), row->IsSelected());
  }
  m_pControl->BeginUpdate();
  SetExpanded(!m_bExpanded);
  CTKReportSelectedRows* selection = m_pControl->GetSelectedRows();
  for (auto& [row, selected] : states) {
    // Rows with no index, or now in another section, are passed over. AddBlock is given a block of
    // one row here, since SetSelected would clear the rest in single selection and redraw for
    // every row.
    if (row->m_nIndex >= 0 && row->m_pSection == m_pSection && row->IsSelected() != selected) {
      if (selected) selection->AddBlock(row->m_nIndex, row->m_nIndex);
      else selection->Remove(row.Get());
    }
    row.Reset();
  }
  m_pControl->EndUpdate();
}

TK_REPORTRECORDITEM_CLICKARGS CTKReportRow::ClickArgsAt(POINT ptClient) const {
  TK_REPORTRECORDITEM_CLICKARGS args;
  args.pControl = m_pControl;
  args.pRow = const_cast<CTKReportRow*>(this);
  args.pItem = HitTest(ptClient, &args.rcItem, &args.pColumn);
  args.ptClient = ptClient;
  return args;
}

// The expand button reacts only when the mouse was both pressed and released on it, so a drag that
// merely ends there does nothing. A click that toggles the row is used up and never reaches the
// item.
void CTKReportRow::OnClick(POINT ptClicked) {
  if (!m_pControl) return;
  TK_REPORTRECORDITEM_CLICKARGS args = ClickArgsAt(ptClicked);
  CTKReportColumn* column = args.pColumn;
  const BOOL onButton =
      CRect(m_rcCollapse).PtInRect(ptClicked) && CRect(m_rcCollapse).PtInRect(m_pControl->GetMouseDownPoint());
  // In virtual mode one record stands for every position, so the row does not expand itself; the
  // owner is notified and has to act on it.
  if (m_pControl->IsVirtualMode() && column && column->IsTreeColumn() && onButton) {
    m_pControl->SendItemNotify(this, nullptr, column, TK_NM_REPORT_ROWEXPANDED);
    return;
  }
  if (HasChildren() && onButton && !IsExpandLocked()) {
    SetExpanded(!m_bExpanded);
    return;
  }
  if (!args.pItem) return;
  args.pItem->OnClick(&args);
}

// The row divider comes first, then the item, then the control's notification. TRUE means the
// press was handled by one of them.
BOOL CTKReportRow::OnLButtonDown(TK_REPORTRECORDITEM_CLICKARGS* pClickArgs) {
  if (!m_pControl || !pClickArgs) return FALSE;
  if (m_pControl->IsVariableRowHeight() && m_pControl->GetMouseMode() == kTKReportMouseOverRowDivide) {
    TrackRowHeight(pClickArgs->ptClient);
    return TRUE;
  }
  if (pClickArgs->pItem && pClickArgs->pItem->OnLButtonDown(pClickArgs)) return TRUE;
  POINT pt = pClickArgs->ptClient;
  return m_pControl->SendItemNotify(this, pClickArgs->pItem, pClickArgs->pColumn, TK_NM_REPORT_LBUTTONDOWN, &pt) != 0;
}

// Lets the user drag the bottom edge of the row and takes the new height from where the tracker
// bar ends. With the row's top at 100 and the bar's bottom at 140 the height is 40; a bar ending
// at 110 with a default of 18 gives 18.
void CTKReportRow::TrackRowHeight(POINT ptClient) {
  CTKReportControl* control = m_pControl;
  if (!control->m_hWnd) return;
  control->SetCapture();
  control->SetMouseMode(kTKReportMouseNothing);
  CRect client;
  control->GetClientRect(&client);
  // Never shorter than the default row height.
  CRect avail(m_rcRow.left, m_rcRow.top + control->GetDefaultRowHeight(), m_rcRow.right,
              std::max<LONG>(client.bottom, m_rcRow.bottom) + 32000);
  CRect tracker(m_rcRow.left, ptClient.y, m_rcRow.right, ptClient.y + 1);
  POINT screen = ptClient;
  // The tracker works in screen coordinates, so area, bar and start point are all converted; the
  // bar is converted back below before it is compared with the row.
  control->ClientToScreen(&avail);
  control->ClientToScreen(&tracker);
  control->ClientToScreen(&screen);
  CTKSplitterTracker track(TRUE, control->m_bDesktopTrackerMode);
  const BOOL done = track.Track(control, avail, tracker, CPoint(screen), FALSE);
  // Released only if the control still has it, so a capture that has meanwhile passed to another
  // window is left alone.
  if (::GetCapture() == control->m_hWnd) ::ReleaseCapture();
  if (!done) return;
  control->ScreenToClient(&tracker);
  const int height = std::max(control->GetDefaultRowHeight(), static_cast<int>(tracker.bottom - m_rcRow.top));
  if (height == m_nFreeHeight) return;
  m_nFreeHeight = height;
  if (m_pRecord) m_pRecord->SetRowHeight(height);
  control->AdjustScrollBars();
  control->RedrawControl();
}

// With variable heights the mouse mode and the capture are cleared before the item sees the event,
// whether or not a divider was being dragged.
BOOL CTKReportRow::OnLButtonUp(TK_REPORTRECORDITEM_CLICKARGS* pClickArgs) {
  if (!m_pControl || !pClickArgs) return FALSE;
  if (m_pControl->IsVariableRowHeight()) {
    m_pControl->SetMouseMode(kTKReportMouseNothing);
    if (m_pControl->m_hWnd && ::GetCapture() == m_pControl->m_hWnd) ::ReleaseCapture();
  }
  if (pClickArgs->pItem && pClickArgs->pItem->OnLButtonUp(pClickArgs)) return TRUE;
  POINT pt = pClickArgs->ptClient;
  return m_pControl->SendItemNotify(this, pClickArgs->pItem, pClickArgs->pColumn, TK_NM_REPORT_LBUTTONUP, &pt) != 0;
}

void CTKReportRow::OnDblClick(POINT ptClicked) {
  if (!m_pControl) return;
  TK_REPORTRECORDITEM_CLICKARGS args = ClickArgsAt(ptClicked);
  if (args.pItem)
    args.pItem->OnDblClick(&args);
  else
    m_pControl->SendItemNotify(this, nullptr, args.pColumn, TK_NM_REPORT_DBLCLK, &ptClicked);
}

void CTKReportRow::OnMouseMove(UINT nFlags, POINT point) {
  if (!m_pControl) return;
  if (m_pControl->IsVariableRowHeight()) {
    const int mode = m_pControl->GetMouseMode();
    const int distance = m_rcRow.bottom - point.y;
    // The divider zone runs from 3 pixels above the row's bottom to 1 below: for a bottom of 200,
    // y from 197 to 201. Other mouse modes are not disturbed. The mode set here is what makes
    // OnLButtonDown start the height drag, and the item gets no move event inside the zone.
    if ((mode == kTKReportMouseNothing || mode == kTKReportMouseOverRowDivide) && distance >= -1 && distance <= 3) {
      if (mode == kTKReportMouseNothing) ::SetCursor(::LoadCursor(nullptr, IDC_SIZENS));
      m_pControl->SetMouseMode(kTKReportMouseOverRowDivide);
      return;
    }
  }
  CTKReportRecordItem* item = HitTest(point);
  if (item) item->OnMouseMove(nFlags, point, m_pControl);
}

void CTKReportRow::OnContextMenu(POINT ptClick) {
  if (!m_pControl) return;
  CTKReportColumn* column = nullptr;
  CTKReportRecordItem* item = HitTest(ptClick, nullptr, &column);
  // The hit test needs client coordinates, while the notification carries the point in screen
  // coordinates, so the conversion works on a copy.
  POINT screen = ptClick;
  if (m_pControl->m_hWnd) ::ClientToScreen(m_pControl->m_hWnd, &screen);
  m_pControl->SendItemNotify(this, item, column, TK_NM_REPORT_RCLICK, &screen);
}

// ---- accessibility -----------------------------------------------------------------------------

IAccessible* CTKReportRow::GetAccessibleInterface() {
  // Created on the first request and kept, so a row that no client asks about carries only the
  // pointer.
  if (!m_pAccessible) m_pAccessible = std::make_unique<CTKReportRowAccessible>(this);
  return m_pAccessible->GetAccessibleInterface();
}

// TRUE makes GetIDispatch add a reference, which the caller has to release, as COM expects of an
// interface handed out.
HRESULT CTKReportRow::GetAccessibleParent(IDispatch** ppdispParent) {
  if (!ppdispParent) return E_POINTER;
  *ppdispParent = nullptr;
  if (!m_pControl) return E_FAIL;
  *ppdispParent = m_pControl->GetIDispatch(TRUE);
  return *ppdispParent ? S_OK : E_FAIL;
}

// The accessible children are the record's items, not the child rows, so a row without a record
// has none.
HRESULT CTKReportRow::GetAccessibleChildCount(LONG* pcountChildren) {
  if (!pcountChildren) return E_POINTER;
  *pcountChildren = m_pRecord ? m_pRecord->GetItemCount() : 0;
  return S_OK;
}

// Child 0 is the row itself and the cells count from 1, so child 3 is item 2. A place without an
// item gives an empty name, not an error. The caller frees the string.
HRESULT CTKReportRow::GetAccessibleName(VARIANT varChild, BSTR* pszName) {
  if (!pszName) return E_POINTER;
  LONG child = CTKAccessible::GetChildIndex(&varChild);
  if (child == 0) {
    *pszName = ::SysAllocString(u"Report Row");
    return S_OK;
  }
  if (!m_pRecord || child < 1 || child > m_pRecord->GetItemCount()) return E_INVALIDARG;
  CTKReportRecordItem* item = m_pRecord->GetItem(child - 1);
  CTKReportColumn* column = m_pControl ? m_pControl->GetColumns()->Find(child - 1) : nullptr;
  CString caption = item ? item->GetCaption(column) : CString();
  *pszName = ::SysAllocString(caption.GetString());
  return S_OK;
}

HRESULT CTKReportRow::GetAccessibleRole(VARIANT varChild, VARIANT* pvarRole) {
  if (!pvarRole) return E_POINTER;
  LONG child = CTKAccessible::GetChildIndex(&varChild);
  LONG count = m_pRecord ? m_pRecord->GetItemCount() : 0;
  if (child < 0 || child > count) return E_INVALIDARG;
  pvarRole->vt = VT_I4;
  pvarRole->lVal = child == 0 ? ROLE_SYSTEM_ROW : ROLE_SYSTEM_CELL;
  return S_OK;
}

// Selection is reported for the row alone; a cell reports just whether its column is hidden.
HRESULT CTKReportRow::GetAccessibleState(VARIANT varChild, VARIANT* pvarState) {
  if (!pvarState) return E_POINTER;
  LONG child = CTKAccessible::GetChildIndex(&varChild);
  LONG count = m_pRecord ? m_pRecord->GetItemCount() : 0;
  if (child < 0 || child > count) return E_INVALIDARG;
  pvarState->vt = VT_I4;
  pvarState->lVal = 0;
  if (child == 0) {
    if (IsSelected()) pvarState->lVal = STATE_SYSTEM_SELECTED;
  } else {
    CTKReportColumn* column = m_pControl ? m_pControl->GetColumns()->Find(child - 1) : nullptr;
    if (column && !column->IsVisible()) pvarState->lVal = STATE_SYSTEM_INVISIBLE;
  }
  return S_OK;
}

HRESULT CTKReportRow::AccessibleLocation(LONG* pxLeft, LONG* pyTop, LONG* pcxWidth, LONG* pcyHeight, VARIANT varChild) {
  if (!pxLeft || !pyTop || !pcxWidth || !pcyHeight) return E_POINTER;
  LONG child = CTKAccessible::GetChildIndex(&varChild);
  LONG count = m_pRecord ? m_pRecord->GetItemCount() : 0;
  if (child < 0 || child > count) return E_INVALIDARG;
  CRect rc(m_rcRow);
  // The record cannot be null here, because without one the count is 0 and a child above 0 has
  // been refused.
  if (child > 0) rc = GetItemRect(m_pRecord->GetItem(child - 1));
  if (m_pControl && m_pControl->m_hWnd) {
    POINT tl{rc.left, rc.top};
    ::ClientToScreen(m_pControl->m_hWnd, &tl);
    // Only the top left corner is converted and the rectangle moved by the difference, so its size
    // is unchanged.
    rc.OffsetRect(tl.x - rc.left, tl.y - rc.top);
  }
  *pxLeft = rc.left;
  *pyTop = rc.top;
  *pcxWidth = rc.Width();
  *pcyHeight = rc.Height();
  return S_OK;
}

// Outside the row the answer is VT_EMPTY with S_FALSE. Inside, it starts as the row itself and
// becomes a cell only if the record finds the item, with the index raised by one to match the
// child numbers.
HRESULT CTKReportRow::AccessibleHitTest(LONG xLeft, LONG yTop, VARIANT* pvarChild) {
  if (!pvarChild) return E_POINTER;
  POINT pt{xLeft, yTop};
  if (m_pControl && m_pControl->m_hWnd) ::ScreenToClient(m_pControl->m_hWnd, &pt);
  pvarChild->vt = VT_EMPTY;
  if (!CRect(m_rcRow).PtInRect(pt)) return S_FALSE;
  pvarChild->vt = VT_I4;
  pvarChild->lVal = CHILDID_SELF;
  CTKReportRecordItem* item = HitTest(pt);
  if (item && m_pRecord) {
    int index = m_pRecord->IndexOf(item);
    if (index >= 0) pvarChild->lVal = index + 1;
  }
  return S_OK;
}

// ---- group rows --------------------------------------------------------------------------------

CTKReportGroupRow::CTKReportGroupRow() = default;

CTKReportGroupRow::~CTKReportGroupRow() { MarkupReleaseElement(m_pMarkupUIElement); }

// The element is parsed from m_strGroupText, so this must run after each change of that text, as
// SetCaption does. Without a markup context the old element is released and no new one is made.
void CTKReportGroupRow::ResetMarkupUIElement() {
  MarkupReleaseElement(m_pMarkupUIElement);
  if (m_pControl && m_pControl->GetMarkupContext())
    m_pMarkupUIElement = MarkupParseText(m_pControl->GetMarkupContext(), m_strGroupText.GetString());
}

namespace {

// The item index of one reference ("R<row>C<item>"), -1 when it has no
// "C"; "*" answers `star`.
int ParseReference(const CString& reference, int star, bool& ok) {
  // Only the part after the first C counts; the row part is ignored. "R*C3)" loses its bracket and
  // gives 3, and a part with no leading digits gives 0, as atoi does.
  int c = reference.Find(u'C');
  if (c < 0) {
    ok = false;
    return -1;
  }
  CString item = reference.Mid(c + 1);
  item.Remove(u')');
  item.Remove(u'(');
  if (!item.IsEmpty() && item[0] == u'*') return star;
  CStringA narrow(item);
  return std::atoi(narrow.GetString());
}

}  // namespace

// Adds up the items from nFirst up to but not including nLast over the child rows, going down into
// nested group rows. The numbers are read from the captions. A range of 2 to 4 on a record with 3
// items takes item 2 alone.
double CTKReportGroupRow::SumChildItems(int nFirst, int nLast) const {
  double sum = 0;
  if (!m_pChilds) return sum;
  for (int i = 0; i < m_pChilds->GetCount(); ++i) {
    CTKReportRow* row = m_pChilds->GetAt(i);
    if (!row) continue;
    if (row->IsGroupRow()) {
      sum += static_cast<CTKReportGroupRow*>(row)->SumChildItems(nFirst, nLast);
      continue;
    }
    CTKReportRecord* record = row->GetRecord();
    if (!record) continue;
    // Bounded by the items the record has: a stored formula may name any index.
    const int last = std::min(nLast, record->GetItemCount());
    for (int j = std::max(0, nFirst); j < last; ++j) {
      CTKReportRecordItem* item = record->GetItem(j);
      if (item) sum += TKReportTextToNumber(item->GetCaption(nullptr).GetString());
    }
  }
  return sum;
}

void CTKReportGroupRow::SetCaption(LPCTSTR lpszCaption) {
  CString text(lpszCaption ? lpszCaption : u"");
  if (text == u"x") text.Empty();
  // Without a formula the text itself is the caption. The first one also becomes the label, which
  // later captions with a formula are built on.
  if (m_strFormula.IsEmpty()) {
    if (m_strGroupText != text) {
      m_strGroupText = text;
      if (m_strGroupLabel.IsEmpty()) m_strGroupLabel = text;
      ResetMarkupUIElement();
    }
    return;
  }
  CString result = text;
  CString work = m_strFormula;
  // Short references are brought to the form ParseReference reads: "SUMSUB(C2:C4)" becomes
  // "SUMSUB(R*C2(:R*C4)". Split at the colon, this gives 2 and 4, so items 2 and 3 are summed.
  // ParseReference drops the extra bracket.
  work.Replace(u"(C", u"(R*C");
  work.Replace(u":C", u"(:R*C");
  const int columns = m_pControl && m_pControl->GetColumns() ? m_pControl->GetColumns()->GetCount() : 0;
  double running = 0;
  int pos = 0;
  static const CString kKeyword(u"SUMSUB(");
  // Positions are taken after the blanks are gone, so blanks before a term
  // cannot shift where it is read.
  if (m_pChilds) work.Remove(u' ');
  while ((pos = work.Find(kKeyword.GetString(), pos)) >= 0) {
    pos += kKeyword.GetLength();
    if (!m_pChilds) continue;
    CString rest = work.Mid(pos);
    int colon = rest.Find(u':');
    // A term without a colon, or below without a C, ends the scan; the results of the terms before
    // it stay in the caption.
    if (colon < 0) break;
    CString first = rest.Left(colon);
    CString second = rest.Mid(colon + 1);
    int close = second.Find(u')');
    if (close >= 0) second = second.Left(close + 1);
    bool ok = true;
    // A "*" stands for the widest range: 0 as the first item and the column count as the end.
    int from = ParseReference(first, 0, ok);
    int to = ParseReference(second, columns, ok);
    if (!ok) break;
    // A term that covers a single item starts the total afresh, while a wider one adds to the
    // total so far. After C1:C2 with 5, a term C2:C4 with 7 shows 12.
    if (to == from + 1) running = 0;
    running += SumChildItems(from, to);
    CString format = m_strFormat;
    // The total is a double, so "%s" and "%d" cannot be passed on to the formatter; "%.0f" prints
    // it without decimals in place of "%d".
    if (format.IsEmpty() || format == u"%s") format = u"%f";
    if (format == u"%d") format = u"%.0f";
    result += TKFormatNumber(u" [%d]", from);
    result += TKFormatNumber(format.GetString(), running);
  }
  CString caption = m_strGroupLabel + result;
  // The markup is parsed again only when the caption really changed. With the label "Sum", an
  // empty text and a total of 30 for C2:C4 in the default format it reads "Sum [2]30.000000".
  if (m_strGroupText != caption) {
    m_strGroupText = caption;
    ResetMarkupUIElement();
  }
}

void CTKReportGroupRow::OnClick(POINT ptClicked) {
  if (!m_pControl) return;
  const CRect button(m_rcCollapse);
  if (!button.PtInRect(ptClicked) || !button.PtInRect(m_pControl->GetMouseDownPoint()) || IsExpandLocked()) return;
  ToggleKeepingSelection();
  const BOOL control = m_pControl->IsControlKeyAtMouseDown() || m_pControl->IsMultiSelectionMode();
  // Read after the toggle, so !m_bExpanded means the click has just collapsed the group.
  if ((control || m_pControl->IsShiftKeyAtMouseDown()) && !m_bExpanded && m_pControl->IsSelectionExcludeGroupRows())
    m_pControl->DeselectGroupRows();
}

void CTKReportGroupRow::OnDblClick(POINT ptClicked) {
  if (!m_pControl) return;
  // A double click on the button itself is left out, since OnClick already toggles there.
  if (!CRect(m_rcCollapse).PtInRect(ptClicked) && !IsExpandLocked()) ToggleKeepingSelection();
  CTKReportRow::OnDblClick(ptClicked);
}
