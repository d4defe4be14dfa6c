/*
 * Turns a report's records into the rows shown on screen and lays out the three stacked sections
 * that show them. Populate builds a row tree (m_pTree) from the records, sorts it, wraps it in
 * group rows where grouping is on, and flattens its expanded part into the display list (m_pRows).
 * A row's index is its place in that list, so focus, selection, scrolling and drawing depend on
 * the list being numbered again after each change. RefreshRows keeps the tree and only sorts it
 * and rebuilds the list. The container gives each section its rectangle, which hit testing and
 * drawing then read, and a small collector at the end joins neighbouring cells into merged ranges.
 */
#include "toolkit/report/reportsection.h"

#include <algorithm>
#include <typeinfo>

#include "platform/framework/afx.h"
#include "toolkit/common/refptr.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportheader.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportpaintmanager.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrecords.h"
#include "toolkit/report/reportrow.h"
#include "toolkit/report/reportrows.h"
#include "toolkit/report/reportselectedrows.h"
#include "toolkit/report/reporttip.h"

CTKReportSection::CTKReportSection(CTKReportControl* pControl, int nSection)
    : m_pBorder(new CTKReportBorder()),
      m_pControl(pControl),
      m_clrDivider(::GetSysColor(COLOR_3DFACE)),
      m_nSection(nSection) {
  m_pRecords = CTKRefPtr<CTKReportRecords>::Adopt(new CTKReportRecords());
  m_pRecords->SetReportControl(pControl);
  m_pRows = CTKRefPtr<CTKReportRows>::Adopt(new CTKReportRows());
  m_pTree = CTKRefPtr<CTKReportRows>::Adopt(new CTKReportRows());
}

CTKReportSection::~CTKReportSection() {
  // The records are reference counted, so a holder elsewhere may keep them alive past this
  // section; they must not go on pointing at its markup context.
  if (m_pRecords) m_pRecords->SetMarkupContext(nullptr);
  m_pRows.Reset();
  m_pTree.Reset();
  m_pRecords.Reset();
  delete m_pBorder;
}

CTKReportRecord* CTKReportSection::AddRecord(CTKReportRecord* pRecord) { return m_pRecords->Add(pRecord); }

// Clears records, tree, display list and sorted positions together, since each is derived from the
// one before it and stale positions would describe rows that are gone.
void CTKReportSection::ResetContent() {
  m_pRecords->RemoveAll();
  m_pRows->Clear(TRUE);
  m_pTree->Clear(TRUE);
  m_nTreeCount = 0;
  m_arrSortedPositions.clear();
}

BOOL CTKReportSection::IsVirtualMode() const { return m_pRecords && m_pRecords->IsVirtualMode(); }

void CTKReportSection::SetMarkupContext(CTKMarkupContext* pContext) {
  m_pMarkupContext = pContext;
  m_pRecords->SetMarkupContext(pContext);
}

// ---- population --------------------------------------------------------------------------------

namespace {

// Rows and records met in an order the processor cannot foresee (sorted,
// or released) are asked for this many steps ahead: their misses then
// overlap instead of queuing one by one behind the reference counts'
// locked instructions.
constexpr std::size_t kPrefetchAhead = 16;

// Asks for one 64-byte step at a time over the whole row, so a row of 200 bytes takes four
// requests (0, 64, 128, 192). The second argument announces a write, because the reference count
// and the row's fields are about to change.
void PrefetchRow(const CTKReportRow* row) {
  const char* p = reinterpret_cast<const char*>(row);
  for (std::size_t at = 0; at < sizeof(CTKReportRow); at += 64) __builtin_prefetch(p + at, 1);
}

// Record lists can hold null entries, hence the test. Only the start of the record is asked for.
void PrefetchRecord(const CTKReportRecord* record) {
  if (record) __builtin_prefetch(record, 1);
}

}  // namespace

// Appends one row for each accepted record and recurses into its children. A record that is
// skipped takes its whole subtree with it, because the recursion only starts from a row that was
// created.
void CTKReportSection::BuildTree(CTKReportRows* pTree, CTKReportRow* pParentRow, CTKReportRecords* pRecords) {
  if (!pRecords) return;
  const int count = pRecords->GetCount();
  pTree->ReserveSize(count);
  const CString filter = m_pControl->GetFilterText();
  const BOOL preview = m_pControl->PaintIsPreviewMode();
  for (int i = 0; i < count; ++i) {
    if (i + static_cast<int>(kPrefetchAhead) < count)
      PrefetchRecord(pRecords->GetAt(i + static_cast<int>(kPrefetchAhead)));
    CTKReportRecord* record = pRecords->GetAt(i);
    if (!record) continue;
    // A locked record is kept whatever its visibility or the filter says; the others must pass
    // both tests.
    if (!record->IsLocked() && (!record->IsVisible() || m_pControl->IsRecordFiltered(record, filter, preview)))
      continue;
    CTKReportRow* row = m_pControl->CreateRow();
    row->InitRow(m_pControl, this, record);
    row->m_pParentRow = pParentRow;
    // A child sits one level below its parent but shares its group level, as no group rows exist
    // yet. GroupRows works out both levels again once they do.
    if (pParentRow) {
      row->m_nRowLevel = pParentRow->m_nRowLevel + 1;
      row->m_nGroupLevel = pParentRow->m_nGroupLevel;
    }
    pTree->Add(row);
    if (record->HasChildren()) {
      CTKReportRows* children = row->GetChildRows(TRUE);
      BuildTree(children, row, record->GetChilds());
      // Child lists are sorted here while the top list waits for Populate. With the option off,
      // children stay in record order. The child indices are renewed because sorting moves the
      // rows.
      if (m_pControl->IsSortRecordChilds() && children->GetCount() > 0) {
        SortRows(children);
        children->RefreshChildIndices(FALSE);
      }
    }
  }
}

namespace {

// Depth and group level of every row below, as the invariant gives them.
void SetTreeLevels(CTKReportRows* rows, CTKReportRow* parent) {
  for (int i = 0; i < rows->GetCount(); ++i) {
    CTKReportRow* row = rows->GetAt(i);
    if (!row) continue;
    row->m_pParentRow = parent;
    row->m_nRowLevel = parent ? parent->m_nRowLevel + 1 : 0;
    // The row level counts all ancestors, the group level only those that are group rows. Under
    // two nested groups a record row gets 2 and 2, and its own child record gets 3 and 2.
    row->m_nGroupLevel = parent ? parent->m_nGroupLevel + (parent->IsGroupRow() ? 1 : 0) : 0;
    if (row->HasChildren()) SetTreeLevels(row->GetChildRows(), row);
  }
}

// What GetCaption(column) answers, read in place where a text item holds
// it as a CString (its caption); else a copy in scratch.
const CString& CaptionOf(CTKReportRecordItem* item, CTKReportColumn* column, CString& scratch) {
  // The exact type is compared, so a class derived from the text item still goes through its own
  // GetCaption. The item must not be null. A result that refers to scratch is good only until the
  // next call with the same scratch.
  if (typeid(*item) == typeid(CTKReportRecordItemText)) {
    if (!item->GetStoredCaption().IsEmpty()) return item->GetStoredCaption();
    // This format would give the text back unchanged, so the formatting step is left out.
    if (item->FormatString() == u"%s") {
      scratch = static_cast<CTKReportRecordItemText*>(item)->m_strText.Get();
      return scratch;
    }
  }
  scratch = item->GetCaption(column);
  return scratch;
}

}  // namespace

// Needs the tree already sorted: a row is compared only with the group open at each level, never
// with earlier ones. With one level, captions A A B give two groups, while A B A would give three.
void CTKReportSection::GroupRows() {
  CTKReportColumnOrder* groups = m_pControl->GetColumns()->GetGroupsOrder();
  const int levels = groups->GetCount();
  // Take the sorted rows out of the tree list, with their references.
  CTKRefPtr<CTKReportRow>* treeRows = m_pTree->m_arrRows.GetData();
  std::vector<CTKRefPtr<CTKReportRow>> sorted(std::make_move_iterator(treeRows),
                                              std::make_move_iterator(treeRows + m_pTree->m_arrRows.GetSize()));
  m_pTree->m_arrRows.RemoveAll();
  // A rough guess at the number of top rows, never below 300: 9000 rows with two group levels
  // reserve room for 3000.
  m_pTree->ReserveSize(std::max<INT_PTR>(300, static_cast<INT_PTR>(sorted.size()) / (levels + 1)));
  // The group row open at each level, with its caption's key: for items
  // whose group caption is the column caption, ": " and their caption,
  // that caption alone decides equality, so the full caption is only
  // formatted for a new group.
  struct Open {
    // Not owned here; the tree or the parent group keeps the row alive.
    CTKReportGroupRow* row = nullptr;
    bool plain = false;
    CString key;
    // Used only at levels that have ranks, while plain and key serve the other levels. Which way a
    // level works is settled before the loop and holds for all rows.
    std::uint32_t rank = 0;
  };
  std::vector<Open> path(static_cast<std::size_t>(levels));
  // Where the sort ranked a group column's captions (equal rank: equal
  // caption under the collection's case rule), the ranks decide.
  const bool markup = m_pControl->GetMarkupContext() || m_pRecords->GetMarkupContext();
  std::vector<const std::vector<std::uint32_t>*> ranked(static_cast<std::size_t>(levels), nullptr);
  // Ranks are read by sorted position, so they count only when there is one set for each level and
  // one rank for each row. After a sort through the control's compare function they are empty, and
  // captions are compared instead.
  if (m_groupRanks.size() == static_cast<std::size_t>(levels) && !markup) {
    for (int level = 0; level < levels; ++level) {
      const std::vector<std::uint32_t>& r = m_groupRanks[static_cast<std::size_t>(level)];
      if (r.size() == sorted.size() && groups->GetAt(level) && !groups->GetAt(level)->GetMarkupUIElement())
        ranked[static_cast<std::size_t>(level)] = &r;
    }
  }
  CString scratch;
  for (std::size_t position = 0; position < sorted.size(); ++position) {
    CTKReportRow* row = sorted[position].Get();
    CTKReportRecord* record = row->GetRecord();
    CTKReportGroupRow* parent = nullptr;
    // Turns false once a level opens a new group, as the deeper open groups then belong to the
    // previous parent. After a row (A, x), a row (B, x) opens B and also a second x beneath it,
    // though the inner caption is equal.
    bool candidateValid = true;
    for (int level = 0; level < levels; ++level) {
      CTKReportColumn* column = groups->GetAt(level);
      if (const std::vector<std::uint32_t>* ranks = ranked[static_cast<std::size_t>(level)]) {
        Open& open = path[static_cast<std::size_t>(level)];
        const std::uint32_t rank = (*ranks)[position];
        if (candidateValid && open.row && open.rank == rank) {
          parent = open.row;
          continue;
        }
        CTKReportRecordItem* item = record ? record->GetItem(column) : nullptr;
        CTKReportGroupRow* group = m_pControl->CreateGroupRow();
        group->InitRow(m_pControl, this, nullptr);
        // The caption plays no part in the decision here, so it is formatted only now. A row
        // without an item for this column gets an empty one.
        group->SetCaption(item ? item->GetGroupCaption(column).GetString() : u"");
        if (parent) parent->AddChild(group);
        else m_pTree->Add(group);
        open.row = group;
        open.rank = rank;
        parent = group;
        candidateValid = false;
        continue;
      }
      CTKReportRecordItem* item = record && column ? record->GetItem(column) : nullptr;
      // Only without markup on the item and the column can the bare caption stand for the full
      // group caption in the comparison.
      const bool plain = item && !item->GetMarkupUIElement() && !column->GetMarkupUIElement() &&
                         TKReportGroupComparesAsCompare(item, column);
      CString full;
      if (!plain && item) full = item->GetGroupCaption(column);
      const CString& key = plain ? CaptionOf(item, column, scratch) : full;
      Open& open = path[static_cast<std::size_t>(level)];
      if (candidateValid && open.row) {
        bool same;
        if (plain == open.plain) {
          same = m_pRecords->CompareStrings(key, open.key) == 0;
        } else {
          // One side holds a bare caption and the other a full one, so the keys cannot be compared
          // directly; both sides are brought to the full group caption first.
          CString caption = plain ? item->GetGroupCaption(column) : key;
          same = m_pRecords->CompareStrings(caption, open.row->GetCaption()) == 0;
        }
        if (same) {
          parent = open.row;
          continue;
        }
      }
      CTKReportGroupRow* group = m_pControl->CreateGroupRow();
      group->InitRow(m_pControl, this, nullptr);
      group->SetCaption(plain ? item->GetGroupCaption(column).GetString() : key.GetString());
      if (parent) parent->AddChild(group);
      else m_pTree->Add(group);
      open.row = group;
      open.plain = plain;
      // This must be a copy: key may refer to scratch, which the next CaptionOf call overwrites.
      open.key = key;
      parent = group;
      candidateValid = false;
    }
    if (parent) {
      parent->AddChild(sorted[position].Detach());  // the old list's reference moves here
    } else {
      // Reached only when there are no group columns; with at least one, the loop over the levels
      // always leaves a parent.
      m_pTree->Add(std::move(sorted[position]));
    }
  }
  // The rows got their levels before the group rows existed, so parents and levels are set anew
  // from the top.
  SetTreeLevels(m_pTree.Get(), nullptr);
}

// Expects an empty display list and walks the tree in order, parents before children. A tree of an
// expanded group with two leaves, followed by a single row, gets indexes 0, 1, 2 and 3; with the
// group collapsed, the group gets 0 and the row gets 1.
void CTKReportSection::FillDisplayList() {
  m_pRows->ReserveSize(m_pRecords->GetCount() + m_pTree->GetCount() + 10);
  // One visit per row: the rows lie scattered in their sorted order.
  const int count = m_pTree->GetCount();
  for (int i = 0; i < count; ++i) {
    if (i + static_cast<int>(kPrefetchAhead) < count)
      PrefetchRow(m_pTree->m_arrRows[i + static_cast<int>(kPrefetchAhead)].Get());
    CTKReportRow* row = m_pTree->GetAt(i);
    row->m_nChildIndex = i;
    // Marks where this row's block starts. InsertRow may add many rows and sets no indexes, so the
    // loop below numbers exactly the rows from here to the end.
    const int first = m_pRows->GetCount();
    if (row->IsExpanded() && row->HasChildren()) {
      InsertRow(first, row);
    } else {
      // What InsertRow does at the end of the list, without the shift.
      m_pRows->m_arrRows.Add(CTKRefPtr(row));
    }
    for (int k = first; k < m_pRows->GetCount(); ++k) {
      CTKReportRow* shown = m_pRows->m_arrRows[k].Get();
      shown->SetIndex(k);
      shown->m_pSection = this;
      shown->SetVisible(TRUE);
    }
  }
}

// Looks for the new row of the record that had the focus before. If the record was filtered out or
// lies in a collapsed parent there is no such row, and the focus is not set.
void CTKReportSection::RestoreFocus(CTKReportRecord* pFocusedRecord) {
  if (!pFocusedRecord) return;
  CTKReportRow* row = m_pRows->FindRow(pFocusedRecord, FALSE);
  if (!row) return;
  m_pRows->SetFocusedRowIndex(row->GetIndex());
  if (!m_bAllowSelection || !m_pControl->IsInitialSelectionEnabled()) return;
  if (m_pControl->IsSkipGroupsFocusEnabled()) {
    while (row && row->IsGroupRow() && row->HasChildren()) row = row->GetChildRows()->GetAt(0);
  }
  // A negative index marks a row that is not in the display list, and such a row is not selected.
  if (row && row->GetIndex() >= 0) m_pControl->GetSelectedRows()->Select(row);
}

void CTKReportSection::ReleaseSharedRows() {
  // Without groups and expanded children the display list holds the tree's
  // rows in the tree's order: each row is reset and released by both in
  // one visit (in the order Clear releases them), instead of two walks
  // over rows that no longer sit in the caches.
  CTKReportRows::CTKReportRowsArray& shown = m_pRows->m_arrRows;
  CTKReportRows::CTKReportRowsArray& tree = m_pTree->m_arrRows;
  // Every early return here leaves both lists untouched; the Clear calls that follow in Populate
  // then do the whole work.
  if (m_pRows->m_pVirtualRow || m_pTree->m_pVirtualRow || shown.GetSize() != tree.GetSize()) return;
  if (!std::equal(
          shown.GetData(), shown.GetData() + shown.GetSize(), tree.GetData(),
          [](const CTKRefPtr<CTKReportRow>& a, const CTKRefPtr<CTKReportRow>& b) { return a.Get() == b.Get(); }))
    return;
  auto release = [&](int place) {
    CTKReportRow* row = shown[place].Get();
    // The state is reset first, since dropping the two references may free the row. If someone
    // else still holds it, it reads as no longer displayed.
    row->SetVisible(FALSE);
    row->SetIndex(-1);
    // Both lists' references go.
    shown[place].Reset();
    tree[place].Reset();
  };
  // The rows were made in record order and sorted since: released in
  // record order they are visited (and freed) in the order they lie in
  // memory, as their records are.
  const std::size_t n = static_cast<std::size_t>(tree.GetSize());
  std::vector<int> positionOf;
  if (m_arrSortedPositions.size() == n && n > 0) {
    const unsigned highest = *std::max_element(m_arrSortedPositions.begin(), m_arrSortedPositions.end());
    // Limits the table to about twice the row count, so that a few rows with very high record
    // indexes don't allocate a huge one. An index of -1, which becomes the largest unsigned value,
    // is turned away here too, before highest + 1 could wrap to 0.
    if (highest < 2 * n + 1024) {
      positionOf.assign(highest + 1, -1);
      std::size_t taken = 0;
      for (std::size_t p = 0; p < n; ++p) {
        // Inverts the sort: positions {2, 0, 1} mean that record 0 is at place 1, record 1 at
        // place 2 and record 2 at place 0, so the places are released in the order 1, 2, 0.
        int& slot = positionOf[m_arrSortedPositions[p]];
        // Counts only the first use of a slot. Positions {0, 0, 1} give 2 for three rows, and
        // since one row would then be left out, the table is dropped.
        taken += slot < 0;
        slot = static_cast<int>(p);
      }
      // Every row once, or the plain order.
      if (taken != n) positionOf.clear();
    }
  }
  // The places of the rows in the lists, in the order they go.
  std::vector<int> order;
  order.reserve(n);
  if (!positionOf.empty()) {
    for (int p : positionOf)
      if (p >= 0 && shown[p]) order.push_back(p);
  } else {
    for (INT_PTR i = shown.GetSize() - 1; i >= 0; --i)
      if (shown[i]) order.push_back(static_cast<int>(i));
  }
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k + kPrefetchAhead < order.size()) PrefetchRow(shown[order[k + kPrefetchAhead]].Get());
    // The record is asked for half as far ahead as the row, because finding its address means
    // reading the row, which should have arrived by then.
    if (k + kPrefetchAhead / 2 < order.size()) PrefetchRecord(shown[order[k + kPrefetchAhead / 2]]->m_pRecord.Get());
    release(order[k]);
  }
  // The lists keep their room: the rebuild fills them again at once.
  shown.RemoveAt(0, shown.GetSize());
  tree.RemoveAt(0, tree.GetSize());
}

// Rebuilds everything from the records. With bAdjustLayout false the caller has to see to the
// layout, the scroll bars and the update bracket.
void CTKReportSection::Populate(BOOL bAdjustLayout) {
  if (bAdjustLayout) {
    m_pControl->EditItem(nullptr);
    m_pControl->BeginUpdate();
  }
  CTKReportRow* focused = m_pRows->GetFocusedRow();
  // The focus is remembered as a record because the rows themselves are replaced. The reference
  // keeps that record alive while the rows that also hold it are released.
  CTKRefPtr holdFocusedRecord(focused ? focused->GetRecord() : nullptr);
  CTKReportRecord* focusedRecord = holdFocusedRecord.Get();
  // Must run before the sorted positions are cleared, as it uses them to choose its order.
  ReleaseSharedRows();
  m_pRows->Clear(TRUE);
  m_pTree->Clear(TRUE);
  // SortRows returns early when there is nothing to sort by, and would then leave the positions of
  // the previous tree in place.
  m_arrSortedPositions.clear();

  // In virtual mode a single row, built on the virtual record, stands for all of them, and the
  // list is only told the count. Nothing is sorted, grouped or given the focus back.
  if (IsVirtualMode()) {
    CTKReportRow* row = m_pControl->CreateRow();
    row->InitRow(m_pControl, this, m_pRecords->m_pVirtualRecord.Get());
    row->SetVisible(TRUE);
    m_pRows->SetVirtualMode(row, m_pRecords->GetCount());
    m_nTreeCount = m_pRecords->GetCount();
  } else {
    BuildTree(m_pTree.Get(), nullptr, m_pRecords.Get());
    // Taken before grouping, so it counts top-level record rows and not group rows.
    m_nTreeCount = m_pTree->GetCount();
    SortRows(m_pTree.Get());
    if (m_bAllowGroup && m_pControl->GetColumns()->GetGroupsOrder()->GetCount() > 0) GroupRows();
    FillDisplayList();
    RestoreFocus(focusedRecord);
  }
  holdFocusedRecord.Reset();

  if (bAdjustLayout) {
    if (m_pControl->GetReportHeader())
      m_pControl->GetReportHeader()->SetIndentLevel(m_pControl->GetColumns()->GetGroupsOrder()->GetCount());
    m_pControl->AdjustLayout();
    m_pControl->AdjustScrollBars();
    m_pControl->EndUpdate();
  }
}

// Sorts the rows that exist instead of making new ones, so changes in the set of records or in the
// filter only show after Populate. Virtual mode has no tree to sort and goes through Populate.
void CTKReportSection::RefreshRows() {
  if (IsVirtualMode()) {
    Populate(TRUE);
    return;
  }
  CTKReportSelectedRows* selection = m_pControl->GetSelectedRows();
  CTKReportRow* focused = m_pRows->GetFocusedRow();
  // No reference is needed here, unlike in Populate: the tree keeps its rows, and they hold their
  // records.
  CTKReportRecord* focusedRecord = focused ? focused->GetRecord() : nullptr;
  const bool ours = selection->GetSectionKind() == m_nSection;
  const BOOL reselect = m_pControl->IsInitialSelectionEnabled() || (ours && selection->GetCount() > 0);
  // The selection follows the records: remember it in them, since the
  // display indexes it is kept by change with the sort.
  for (int i = 0; i < m_pRows->GetCount(); ++i) {
    CTKReportRow* row = m_pRows->GetAt(i);
    // The flag is written for every shown record, so old marks are wiped when the selection
    // belongs to another section or is not kept after a sort.
    if (row && row->GetRecord())
      row->GetRecord()->SetSelected(ours && m_pControl->m_bKeepSelectionAfterSort && row->IsSelected());
  }
  if (ours) {
    // The blocks are ranges of display indexes; left in place, they would select whatever rows the
    // sort moves there.
    selection->m_arrSelectedBlocks.clear();
    selection->m_nPivotRow = -1;
  }

  // The tree is sorted first, as the display list is then filled from it in its order.
  SortTree(m_pTree.Get());
  m_pRows->Clear(FALSE);
  FillDisplayList();

  // The focused row too takes the state its record remembers: a row the
  // user took out of the selection stays out. Without remembered states
  // the focused row keeps the selection it is given here.
  const bool remembered = ours && m_pControl->m_bKeepSelectionAfterSort;
  CTKReportRow* focusRow = nullptr;
  if (focusedRecord) {
    focusRow = m_pRows->FindRow(focusedRecord, FALSE);
    if (focusRow) {
      m_pRows->SetFocusedRowIndex(focusRow->GetIndex());
      if (reselect && m_bAllowSelection && !(remembered && !focusedRecord->IsSelected())) selection->Select(focusRow);
    }
  }
  for (int i = 0; i < m_pRows->GetCount(); ++i) {
    CTKReportRow* row = m_pRows->GetAt(i);
    if (!row || !row->GetRecord() || (row == focusRow && reselect && m_bAllowSelection && !remembered)) continue;
    // Brings the selection in line with the records' marks and touches only the rows that differ.
    // The focused row is passed over when no marks were kept, since its cleared mark would undo
    // the selection just made.
    const BOOL wanted = row->GetRecord()->IsSelected();
    if (wanted != row->IsSelected() && m_bAllowSelection) {
      if (wanted) selection->AddBlock(i, i);
      else selection->Remove(row);
    }
  }
}

// Returns the number of rows in the list, or 0 if it is empty or no sort or group column is set.
// Group columns alone are enough to sort, because GroupRows needs equal captions side by side.
int CTKReportSection::SortRows(CTKReportRows* pRows) {
  if (!pRows || pRows->GetCount() == 0) return 0;
  CTKReportColumns* columns = m_pControl->GetColumns();
  if (columns->GetSortOrder()->GetCount() == 0 && columns->GetGroupsOrder()->GetCount() == 0) return 0;
  // Only a sort of the whole tree may drop the ranks; sorting a child list must leave those of the
  // tree alone.
  if (pRows == m_pTree.Get()) m_groupRanks.clear();
  if (CTKReportRows::T_CompareFunc compare = m_pControl->GetSortCompareFunction()) pRows->SortEx(compare);
  else if (pRows == m_pTree.Get() && typeid(*pRows) == typeid(CTKReportRows)) {
    // Made on the first keyed sort and kept, so later sorts can reuse its buffers.
    if (!m_pSortRoom) m_pSortRoom = std::make_unique<TK_REPORTSORTROOM>();
    TKReportSortRowsKeyed(pRows->m_arrRows.GetData(), pRows->GetCount(), &m_groupRanks, m_pSortRoom.get());
    if (m_pSortRoom->indexesRead && m_pSortRoom->sortedIndexes.size() == static_cast<std::size_t>(pRows->GetCount())) {
      // The sort read the records' indexes in sorted order: no second walk
      // over the rows, now scattered.
      m_arrSortedPositions.swap(m_pSortRoom->sortedIndexes);
      return pRows->GetCount();
    }
  } else {
    pRows->Sort();
  }
  if (pRows == m_pTree.Get()) {
    m_arrSortedPositions.clear();
    m_arrSortedPositions.reserve(static_cast<std::size_t>(pRows->GetCount()));
    for (int i = 0; i < pRows->GetCount(); ++i) {
      CTKReportRecord* record = pRows->GetAt(i)->GetRecord();
      // Rows without a record, such as group rows, add nothing. The result is then shorter than
      // the list, which ReleaseSharedRows notices and answers with its plain order.
      if (record) m_arrSortedPositions.push_back(static_cast<unsigned>(record->GetIndex()));
    }
  }
  return pRows->GetCount();
}

void CTKReportSection::SortTree(CTKReportRows* pRows) {
  if (!pRows) return;
  SortRows(pRows);
  for (int i = 0; i < pRows->GetCount(); ++i) {
    CTKReportRow* row = pRows->GetAt(i);
    if (!row || !row->HasChildren()) continue;
    CTKReportRecord* record = row->GetRecord();
    // Children of a group row are sorted in any case; child records of a record row only if the
    // control asks for it, which is the same rule as in BuildTree.
    if (row->IsGroupRow() || !record || !record->HasChildren() || m_pControl->IsSortRecordChilds())
      SortTree(row->GetChildRows());
  }
  pRows->RefreshChildIndices(FALSE);
}

// ---- display list ------------------------------------------------------------------------------

int CTKReportSection::InsertRow(int nIndex, CTKReportRow* pRow) {
  // Inserts the row and, if it is expanded, all shown descendants, calling InsertChildRows and
  // being called by it in turn. Returns the number of rows added: 3 for an expanded row with two
  // leaves. The indexes are not set; FillDisplayList or RefreshIndexes has to do that.
  if (!pRow) return 0;
  m_pRows->InsertAt(nIndex, CTKRefPtr(pRow));
  pRow->m_pSection = this;
  pRow->SetVisible(TRUE);
  int inserted = 1;
  if (pRow->IsExpanded() && pRow->HasChildren()) inserted += InsertChildRows(nIndex, pRow);
  return inserted;
}

int CTKReportSection::InsertChildRows(int nIndex, CTKReportRow* pRow) {
  if (!pRow || !pRow->HasChildren()) return 0;
  CTKReportRows* children = pRow->GetChildRows();
  int inserted = 0;
  for (int i = 0; i < children->GetCount(); ++i) {
    CTKReportRow* child = children->GetAt(i);
    if (!child) continue;
    child->m_nRowLevel = pRow->m_nRowLevel + 1;
    child->m_nGroupLevel = pRow->m_nGroupLevel + (pRow->IsGroupRow() ? 1 : 0);
    // The running total includes grandchildren, so each child lands after the whole block of the
    // one before. With the parent at 4 and a first child that adds three rows at 5 to 7, the
    // second child goes to 8.
    inserted += InsertRow(nIndex + 1 + inserted, child);
  }
  return inserted;
}

// Takes the descendants of a row out of the display list and returns how many there were. They
// remain in their parent's child list and can be inserted again. The rows behind the gap keep
// their old indexes until RefreshIndexes runs.
int CTKReportSection::RemoveChildRows(CTKReportRow* pRow) {
  if (!pRow) return 0;
  int position = -1;
  for (int i = 0; i < m_pRows->GetCount(); ++i) {
    if (m_pRows->m_arrRows[i].Get() == pRow) {
      position = i;
      break;
    }
  }
  if (position < 0) return 0;
  // Descendants stand directly behind their ancestor, so the first row that does not have pRow
  // above it ends the block.
  const int first = position + 1;
  int last = first;
  while (last < m_pRows->GetCount() && m_pRows->m_arrRows[last]->IsParent(pRow)) ++last;
  const int count = last - first;
  if (count == 0) return 0;
  for (int i = first; i < last; ++i) {
    CTKReportRow* row = m_pRows->m_arrRows[i].Get();
    row->SetVisible(FALSE);
    row->SetIndex(-1);
  }
  // The display list's references go with the rows.
  m_pRows->m_arrRows.RemoveAt(first, count);
  int focused = m_pRows->GetFocusedRowIndex();
  // A focus behind the block moves up with its row, and one inside it falls to the parent. With
  // the parent at 2 and three rows removed, focus 7 becomes 4, and focus 4 becomes 2.
  if (focused >= first) m_pRows->SetFocusedRowIndex(std::max(focused - count, position));
  return count;
}

// Gives each row its place in the list as its index, to be called after rows were inserted or
// removed. Virtual mode has one row for all places and skips this.
void CTKReportSection::RefreshIndexes(BOOL bAdjustLayout, BOOL bReverseOrder) {
  if (!IsVirtualMode()) {
    CTKReportSelectedRows* selection = m_pControl->GetSelectedRows();
    const bool ours = selection && selection->GetSectionKind() == m_nSection && selection->GetCount() > 0;
    const int count = m_pRows->GetCount();
    // Each row's selection is read under its old index and kept under its
    // new one.
    std::vector<char> selected;
    if (ours) {
      selected.resize(static_cast<std::size_t>(count));
      for (int i = 0; i < count; ++i)
        selected[static_cast<std::size_t>(i)] = selection->Contains(m_pRows->m_arrRows[i].Get());
    }
    for (int n = 0; n < count; ++n) {
      // The reverse order only changes which row is visited first; the row at place i gets index i
      // either way.
      const int i = bReverseOrder ? count - 1 - n : n;
      CTKReportRow* row = m_pRows->m_arrRows[i].Get();
      row->SetIndex(i);
      row->m_pSection = this;
      row->SetVisible(TRUE);
    }
    if (ours) {
      selection->m_arrSelectedBlocks.clear();
      for (int i = 0; i < count;) {
        if (!selected[static_cast<std::size_t>(i)]) {
          ++i;
          continue;
        }
        int end = i + 1;
        while (end < count && selected[static_cast<std::size_t>(end)]) ++end;
        // The end is exclusive here: rows marked 1, 1, 0, 1 give the blocks {0, 2} and {3, 4}.
        selection->m_arrSelectedBlocks.push_back({i, end});
        i = end;
      }
    }
  }
  if (bAdjustLayout) m_pControl->AdjustScrollBars();
}

// ---- heights and scrolling ---------------------------------------------------------------------

int CTKReportSection::GetRowsHeight(CDC* pDC) const {
  return GetRowsHeightRange(pDC, GetRowsRect().Width(), m_pRows->GetCount());
}

int CTKReportSection::GetRowsHeightRange(CDC* pDC, int nWidth, int nCount) const {
  // Without a device context no row can be measured, and -1 says so. Otherwise the heights are
  // added one by one, so the cost grows with nCount.
  if (!pDC) return -1;
  int height = 0;
  nCount = std::min(nCount, m_pRows->GetCount());
  for (int i = 0; i < nCount; ++i) {
    CTKReportRow* row = m_pRows->GetAt(i);
    if (row) height += row->GetHeight(pDC, nWidth);
  }
  return height;
}

int CTKReportSection::GetContentHeight(CDC* pDC) const {
  // Clamps the -1 that stands for a missing device context, so that it does not shorten the
  // border's share.
  return std::max(0, GetRowsHeight(pDC)) + (m_pBorder ? m_pBorder->GetSize().cy : 0);
}

CRect CTKReportSection::GetRowsRect() const {
  if (!m_pBorder) return m_rcSection;
  // Works from the outside in: margin, border, then padding. Without a border object the rows fill
  // the whole section.
  RECT rc = DeflateByThickness(m_rcSection.left, m_rcSection.top, m_rcSection.right, m_rcSection.bottom,
                               m_pBorder->GetMargin());
  rc = DeflateByThickness(rc.left, rc.top, rc.right, rc.bottom, m_pBorder->GetBorderThickness());
  rc = DeflateByThickness(rc.left, rc.top, rc.right, rc.bottom, m_pBorder->GetPadding());
  return CRect(rc);
}

// Counts the rows that fit completely from the top row on. With 100 pixels and rows of 40 the
// answer is 2, and 0 if the first row alone is taller than the area.
int CTKReportSection::GetPageRowCount(CDC* pDC) const {
  const CRect rcRows = GetRowsRect();
  const int available = rcRows.Height();
  const int count = m_pRows->GetCount();
  int used = 0, rows = 0;
  for (int i = std::max(0, m_pRows->GetTopRowIndex()); i < count; ++i) {
    CTKReportRow* row = m_pRows->GetAt(i);
    int h = row ? row->GetHeight(pDC, rcRows.Width()) : 0;
    if (used + h > available) break;
    used += h;
    ++rows;
  }
  return rows;
}

BOOL CTKReportSection::FindRowAtOffset(CDC* pDC, int nWidth, int nOffset, int& nIndex, int& nTop) const {
  int top = 0;
  for (int i = 0; i < m_pRows->GetCount(); ++i) {
    CTKReportRow* row = m_pRows->GetAt(i);
    int h = row ? row->GetHeight(pDC, nWidth) : 0;
    // Both ends count, so an offset exactly on the boundary belongs to the upper row: with rows of
    // 20, offset 20 gives row 0. Past the last row the result is FALSE and the outputs keep their
    // values.
    if (nOffset >= top && nOffset <= top + h) {
      nIndex = i;
      nTop = top;
      return TRUE;
    }
    top += h;
  }
  return FALSE;
}

// Scrolls no further than needed to show the row. TRUE means the row could be handled, not that
// anything moved; a row outside the display list gives FALSE.
BOOL CTKReportSection::EnsureVisible(CDC* pDC, CTKReportRow* pRow) {
  if (!pDC || !pRow || pRow->GetIndex() < 0) return FALSE;
  const int index = pRow->GetIndex();
  const CRect rcRows = GetRowsRect();
  const int width = rcRows.Width();
  const int height = rcRows.Height();
  int top = m_pRows->GetTopRowIndex();
  if (m_pControl->IsVerticalPixelScrolling() && !m_pControl->IsIconView()) {
    int offset = GetRowsHeightRange(pDC, width, index);
    int rowHeight = pRow->GetHeight(pDC, width);
    const int position = m_pControl->GetTopOffset();
    // A row above the view is put at its top, one below it at its bottom. In a view of 100 pixels
    // at position 0, a row at 90 with height 20 moves the offset to 10.
    if (offset < position) m_pControl->SetTopOffset(offset);
    else if (offset + rowHeight > position + height) m_pControl->SetTopOffset(offset + rowHeight - height);
    return TRUE;
  }
  if (index < top) {
    top = index;
  } else {
    int used = 0;
    // Adds up the rows from the current top down to the target; if they fit, the top row stays.
    for (int i = top; i <= index; ++i) used += m_pRows->GetAt(i)->GetHeight(pDC, width);
    if (used > height) {
      int fit = 0;
      top = index;
      // Walks up from the target until a row no longer fits. With rows of 40 in 100 pixels and
      // target 5, rows 5 and 4 fit and row 3 does not, so the top becomes 4.
      while (top >= 0) {
        fit += m_pRows->GetAt(top)->GetHeight(pDC, width);
        if (fit > height) break;
        --top;
      }
      // The loop stops one row too high, hence the + 1. The minimum covers a target taller than
      // the view, where it stops at the target itself.
      top = std::min(index, top + 1);
    }
  }
  if (top != m_pRows->GetTopRowIndex()) {
    // The body scrolls through the control, while header and footer only change their own list.
    if (m_nSection == kTKReportSectionBody) m_pControl->SetTopRow(top);
    else m_pRows->SetTopRowIndex(top);
  }
  return TRUE;
}

void CTKReportSection::Draw(CDC* pDC) {
  if (!pDC || !m_bVisible) return;
  if (m_pBorder) {
    if (CTKReportPaintManager* pm = m_pControl->GetPaintManager()) m_pBorder->SetBorderColor(pm->m_clrGridLine);
    m_pBorder->Draw(pDC, m_rcSection.left, m_rcSection.top, m_rcSection.right, m_rcSection.bottom);
  }
  CRect rcRows = GetRowsRect();
  int top = m_pRows->GetTopRowIndex();
  int y = rcRows.top;
  // The control's pixel offset applies to the body alone. With rows of 20 and an offset of 50, row
  // 2 starts at 40, so drawing begins 10 pixels above the area. If no row lies at the offset, the
  // list's top row is used.
  if (m_pControl->IsVerticalPixelScrolling() && m_nSection == kTKReportSectionBody) {
    int index = 0, rowTop = 0;
    if (FindRowAtOffset(pDC, rcRows.Width(), m_pControl->GetTopOffset(), index, rowTop)) {
      top = index;
      y -= m_pControl->GetTopOffset() - rowTop;
    }
  }
  m_pControl->DrawRows(pDC, rcRows, y, m_pRows.Get(), top, 0, m_pControl->GetColumns()->GetCount());
  if (m_dividerStyle != TKReportSectionDividerStyle::None)
    if (CTKReportPaintManager* pm = m_pControl->GetPaintManager())
      pm->DrawSectionDivider(pDC, m_rcDivider, m_nDividerPosition, m_dividerStyle, m_clrDivider);
}

// ---- the three sections ------------------------------------------------------------------------

CTKReportSections::CTKReportSections(CTKReportControl* pControl) : m_pControl(pControl) {
  // The order of these three is the order in which sections are stacked, drawn and searched. The
  // array owns them, and the destructor deletes them.
  m_arrSections.push_back(new CTKReportSection(pControl, kTKReportSectionHeader));
  m_arrSections.push_back(new CTKReportSection(pControl, kTKReportSectionBody));
  m_arrSections.push_back(new CTKReportSection(pControl, kTKReportSectionFooter));
}

CTKReportSections::~CTKReportSections() {
  for (CTKReportSection* section : m_arrSections) delete section;
}

CTKReportSection* CTKReportSections::GetAt(int nIndex) const {
  return nIndex >= 0 && nIndex < GetSize() ? m_arrSections[static_cast<std::size_t>(nIndex)] : nullptr;
}

CTKReportSection* CTKReportSections::GetSection(int nKind) const {
  for (CTKReportSection* section : m_arrSections)
    if (section->GetSectionKind() == nKind) return section;
  return nullptr;
}

// Where rectangles overlap, the later section wins. A hidden section has a rectangle of zero
// height after AdjustLayout, which contains no point.
CTKReportSection* CTKReportSections::HitTest(POINT pt) const {
  CTKReportSection* found = nullptr;
  for (CTKReportSection* section : m_arrSections)
    if (section->GetRect().PtInRect(pt)) found = section;
  return found;
}

CTKReportRow* CTKReportSections::GetFocusedRow() const {
  for (CTKReportSection* section : m_arrSections)
    if (section->GetRows()->HasFocusedRow()) return section->GetRows()->GetFocusedRow();
  return nullptr;
}

BOOL CTKReportSections::EnsureVisible(CDC* pDC, CTKReportRow* pRow) {
  if (!pRow || !pRow->GetSection()) return FALSE;
  return pRow->GetSection()->EnsureVisible(pDC, pRow);
}

void CTKReportSections::Draw(CDC* pDC) {
  for (CTKReportSection* section : m_arrSections)
    if (section->IsVisible()) section->Draw(pDC);
}

// Stacks the sections in passes: first the heights that don't depend on others, then shrinking if
// they overflow, then filling what is left, and last the positions.
void CTKReportSections::AdjustLayout(CDC* pDC, CRect rcSections) {
  m_rcSections = rcSections;
  const int available = rcSections.Height();
  std::vector<int> heights(m_arrSections.size(), 0), dividers(m_arrSections.size(), 0);
  int used = 0;
  for (std::size_t i = 0; i < m_arrSections.size(); ++i) {
    CTKReportSection* s = m_arrSections[i];
    if (!s->IsVisible()) continue;
    const bool divided = s->GetDividerStyle() != TKReportSectionDividerStyle::None;
    dividers[i] = divided ? m_pControl->PaintDividerHeight(s->GetDividerStyle()) : 0;
    switch (s->GetHeightMode()) {
      case kTKReportSectionHeightFixed:
        heights[i] = s->GetHeight();
        break;
      case kTKReportSectionHeightPercent:
        // A share of the full height, dividers not taken off, rounded down: 25 percent of 410
        // gives 102.
        heights[i] = available * s->GetHeight() / 100;
        break;
      case kTKReportSectionHeightFill:
        // Counts as nothing for now, so that rest below is what the other sections leave over.
        heights[i] = 0;
        break;
      case kTKReportSectionHeightAuto:
      case kTKReportSectionHeightContent:
      case kTKReportSectionHeightShrink:
        heights[i] = s->GetContentHeight(pDC);
        break;
      default:
        heights[i] = 0;
        break;
    }
    used += heights[i] + dividers[i];
  }
  const int rest = available - used;
  for (std::size_t i = 0; i < m_arrSections.size(); ++i) {
    CTKReportSection* s = m_arrSections[i];
    if (!s->IsVisible()) continue;
    // A negative rest is the overflow: with -30, a shrinking section of 50 becomes 20, and it
    // never goes below 0.
    if (rest < 0 && s->GetHeightMode() == kTKReportSectionHeightShrink) heights[i] = std::max(0, heights[i] + rest);
  }
  for (std::size_t i = 0; i < m_arrSections.size(); ++i) {
    CTKReportSection* s = m_arrSections[i];
    // Uses rest as it was before any shrinking, so after an overflow a filling section gets 0.
    if (s->IsVisible() && s->GetHeightMode() == kTKReportSectionHeightFill) heights[i] = std::max(0, rest);
  }
  int y = rcSections.top;
  for (std::size_t i = 0; i < m_arrSections.size(); ++i) {
    CTKReportSection* s = m_arrSections[i];
    if (!s->IsVisible()) {
      // Hidden sections still get a place in the stack, but with no height, so that old rectangles
      // are not hit.
      s->m_rcSection.SetRect(rcSections.left, y, rcSections.right, y);
      s->m_rcDivider.SetRectEmpty();
      continue;
    }
    // Position 0 puts the divider above its section, position 1 below. From y 0, a divider of 4
    // above a section of 30 takes 0 to 4 and the section 4 to 34.
    if (s->GetDividerStyle() != TKReportSectionDividerStyle::None && s->GetDividerPosition() == 0) {
      s->m_rcDivider.SetRect(rcSections.left, y, rcSections.right, y + dividers[i]);
      y += dividers[i];
    }
    s->m_rcSection.SetRect(rcSections.left, y, rcSections.right, y + heights[i]);
    y += heights[i];
    if (s->GetDividerStyle() != TKReportSectionDividerStyle::None && s->GetDividerPosition() == 1) {
      s->m_rcDivider.SetRect(rcSections.left, y, rcSections.right, y + dividers[i]);
      y += dividers[i];
    }
  }
}

// Sections that don't allow sorting keep their rows as they are. Layout and redraw come once,
// after all sections have their new order.
void CTKReportSections::RefreshAll() {
  for (CTKReportSection* section : m_arrSections)
    if (section->IsAllowSort()) section->RefreshRows();
  if (m_pControl->GetReportHeader())
    m_pControl->GetReportHeader()->SetIndentLevel(m_pControl->GetColumns()->GetGroupsOrder()->GetCount());
  m_pControl->AdjustLayout();
  m_pControl->RedrawControl();
}

void CTKReportSections::RefreshAllIndexes(BOOL bAdjustLayout, BOOL bReverseOrder) {
  // FALSE is passed on so that the scroll bars are adjusted once below and not for each section.
  for (CTKReportSection* section : m_arrSections) section->RefreshIndexes(FALSE, bReverseOrder);
  if (bAdjustLayout) m_pControl->AdjustScrollBars();
}

void CTKReportSections::SetMarkupContext(CTKMarkupContext* pContext) {
  for (CTKReportSection* section : m_arrSections) section->SetMarkupContext(pContext);
}

// ---- merged cells ------------------------------------------------------------------------------

CTKReportRecordMergeItem& CTKReportRecordMergeItem::operator=(const CTKReportRecordMergeItem& other) {
  if (this != &other) m_arrEntries = other.m_arrEntries;
  return *this;
}

// Cells are kept in the order they are added, and FindMergedRect depends on that order.
void CTKReportRecordMergeItem::AddItem(int nColumnPos, int nRowIndex, const RECT& rect) {
  m_arrEntries.push_back({{nColumnPos, nRowIndex}, CRect(rect)});
}

// Takes one merged range out per call and leaves the other cells for the next, so callers repeat
// it until it returns FALSE. Cells (0,0), (1,0) and (3,0), given as column and row, yield columns
// 0 to 1, then column 3 alone, then FALSE. When no cells are left, rect keeps its old value.
BOOL CTKReportRecordMergeItem::FindMergedRect(TK_REPORTMERGEDRANGE& range, CRect& rect) {
  range = TK_REPORTMERGEDRANGE{};
  std::vector<Entry> kept;
  kept.reserve(m_arrEntries.size());
  for (const Entry& entry : m_arrEntries) {
    const int c = entry.id.nColumnPos, r = entry.id.nRowIndex;
    if (!range.IsValid()) {
      // The first cell starts the range. Later ones are tested once, against the range as it has
      // grown so far, so a cell that comes before its link is left for another call.
      range = {c, c, r, r};
      rect = entry.rect;
      continue;
    }
    const bool inside = c >= range.nColumnFrom && c <= range.nColumnTo && r >= range.nRowFrom && r <= range.nRowTo;
    const bool verticalNeighbour =
        c >= range.nColumnFrom && c <= range.nColumnTo && (r == range.nRowFrom - 1 || r == range.nRowTo + 1);
    const bool horizontalNeighbour =
        r >= range.nRowFrom && r <= range.nRowTo && (c == range.nColumnFrom - 1 || c == range.nColumnTo + 1);
    // Only cells that share an edge with the range join it: (1,1) does not join (0,0). The range
    // stays a rectangle, so it can cover cells not met yet; those count as inside when they come.
    if (inside || verticalNeighbour || horizontalNeighbour) {
      range.nColumnFrom = std::min(range.nColumnFrom, c);
      range.nColumnTo = std::max(range.nColumnTo, c);
      range.nRowFrom = std::min(range.nRowFrom, r);
      range.nRowTo = std::max(range.nRowTo, r);
      rect.UnionRect(rect, entry.rect);
    } else {
      kept.push_back(entry);
    }
  }
  m_arrEntries.swap(kept);
  return range.IsValid();
}
