#include "toolkit/report/reportrows.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/base/collate.h"
#include "platform/base/wstr.h"
#include "platform/system/processmemory.h"
#include "platform/framework/afx.h"
#include "toolkit/common/refptr.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportheldtextsort.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportlocale.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrecords.h"
#include "toolkit/report/reportrow.h"
#include "toolkit/report/reportsort.h"
#include "toolkit/report/reportsortkeys.h"

// ---- screen rows -------------------------------------------------------------------------------

CTKReportRow* CTKReportScreenRows::HitTest(POINT pt) const {
  for (INT_PTR i = 0; i < GetSize(); ++i) {
    CTKReportRow* row = GetAt(i);
    if (row && CRect(row->GetRect()).PtInRect(pt)) return row;
  }
  return nullptr;
}

// ---- collection --------------------------------------------------------------------------------

CTKReportRows::CTKReportRows() = default;

CTKReportRows::~CTKReportRows() {
  Clear(FALSE);
  delete m_pScreenRows;
}

int CTKReportRows::GetCount() const {
  return m_pVirtualRow ? m_nVirtualRowsCount : static_cast<int>(m_arrRows.GetSize());
}

BOOL CTKReportRows::Contains(const CTKReportRow* pRow) const {
  for (INT_PTR i = 0; i < m_arrRows.GetSize(); ++i)
    if (m_arrRows[i].Get() == pRow) return TRUE;
  return FALSE;
}

void CTKReportRows::Clear(BOOL bResetRows) {
  for (INT_PTR i = m_arrRows.GetSize() - 1; i >= 0; --i) {
    CTKRefPtr<CTKReportRow>& row = m_arrRows[i];
    if (row && bResetRows) {
      row->SetVisible(FALSE);
      row->SetIndex(-1);
    }
    row.Reset();
  }
  // An empty list keeps its room (a rebuild emptied it to fill it again).
  if (m_arrRows.GetSize() > 0) m_arrRows.RemoveAll();
  m_pVirtualRow.Reset();
  m_nVirtualRowsCount = 0;
  if (m_pScreenRows) m_pScreenRows->Clear();
  m_nFocusedRow = -1;
}

CTKReportRow* CTKReportRows::GetAt(int nIndex) const {
  if (m_pVirtualRow) {
    m_pVirtualRow->SetIndex(nIndex);
    return m_pVirtualRow.Get();
  }
  if (nIndex < 0 || nIndex >= m_arrRows.GetSize()) return nullptr;
  return m_arrRows[nIndex].Get();
}

CTKReportScreenRows* CTKReportRows::GetScreenRows() {
  if (!m_pScreenRows) m_pScreenRows = new CTKReportScreenRows();
  return m_pScreenRows;
}

CTKReportRow* CTKReportRows::GetFocusedRow() const { return m_nFocusedRow == -1 ? nullptr : GetAt(m_nFocusedRow); }

int CTKReportRows::Add(CTKReportRow* pRow) { return Add(CTKRefPtr<CTKReportRow>::Adopt(pRow)); }

int CTKReportRows::Add(CTKRefPtr<CTKReportRow> row) {
  CTKReportRow* pRow = row.Get();
  int index = static_cast<int>(m_arrRows.Add(std::move(row)));
  if (pRow) {
    pRow->m_pParentRows = this;
    pRow->m_nChildIndex = index;
  }
  return index;
}

void CTKReportRows::RemoveAt(int nIndex) {
  if (nIndex < 0 || nIndex >= m_arrRows.GetSize()) return;
  m_arrRows.RemoveAt(nIndex);
}

int CTKReportRows::Remove(CTKReportRow* pRow) {
  for (INT_PTR i = 0; i < m_arrRows.GetSize(); ++i) {
    if (m_arrRows[i].Get() == pRow) {
      RemoveAt(static_cast<int>(i));
      return static_cast<int>(i);
    }
  }
  return -1;
}

void CTKReportRows::InsertAt(int nIndex, CTKReportRow* pRow) { InsertAt(nIndex, CTKRefPtr<CTKReportRow>::Adopt(pRow)); }

void CTKReportRows::InsertAt(int nIndex, CTKRefPtr<CTKReportRow> row) {
  nIndex = std::clamp(nIndex, 0, static_cast<int>(m_arrRows.GetSize()));
  m_arrRows.InsertAt(nIndex, std::move(row));
}

void CTKReportRows::SetAt(int nIndex, CTKReportRow* pRow) {
  if (!pRow || nIndex < 0 || nIndex >= m_arrRows.GetSize()) return;
  // The old row's reference goes, the caller's comes in its place.
  m_arrRows[nIndex] = CTKRefPtr<CTKReportRow>::Adopt(pRow);
  pRow->m_nChildIndex = nIndex;
  pRow->m_pParentRows = this;
}

void CTKReportRows::RemoveFrom(int nIndex, INT_PTR nGrowBy) { TKReportReleaseFrom(m_arrRows, nIndex, nGrowBy); }

void CTKReportRows::ReserveSize(INT_PTR nSize, INT_PTR nGrowBy) {
  if (m_arrRows.GetSize() != 0 || nSize <= 0) return;
  // SetSize(0) would free the storage again; taking the elements out
  // keeps it.
  m_arrRows.SetSize(nSize, nGrowBy);
  m_arrRows.RemoveAt(0, nSize);
}

void CTKReportRows::SetVirtualMode(CTKReportRow* pVirtualRow, int nCount) {
  // The caller's reference becomes the list's.
  m_pVirtualRow = CTKRefPtr<CTKReportRow>::Adopt(pVirtualRow);
  m_nVirtualRowsCount = nCount;
}

CTKReportRow* CTKReportRows::GetNext(CTKReportRow* pRow, BOOL bSkipGroupFocus) {
  if (!pRow) return GetCount() > 0 ? GetAt(0) : nullptr;
  int index = pRow->GetIndex();
  const int count = GetCount();
  CTKReportRow* result = pRow;
  while (index < count - 1) {
    ++index;
    result = GetAt(index);
    if (!result) return pRow;
    if (!bSkipGroupFocus || !result->IsGroupRow() || !result->IsExpanded()) return result;
  }
  return result;
}

CTKReportRow* CTKReportRows::GetPrev(CTKReportRow* pRow, BOOL bSkipGroupFocus) {
  if (!pRow) return GetCount() > 0 ? GetAt(0) : nullptr;
  int index = pRow->GetIndex();
  CTKReportRow* result = pRow;
  while (index > 0) {
    --index;
    result = GetAt(index);
    if (!result) return pRow;
    if (!bSkipGroupFocus || !result->IsGroupRow() || !result->IsExpanded()) return result;
  }
  return result;
}

CTKReportRow* CTKReportRows::FindRow(CTKReportRecord* pRecord, BOOL bRecursive) const {
  for (INT_PTR i = 0; i < m_arrRows.GetSize(); ++i) {
    CTKReportRow* row = m_arrRows[i].Get();
    if (!row) continue;
    if (row->GetRecord() == pRecord) return row;
    if (bRecursive && row->HasChildren()) {
      if (CTKReportRow* found = row->GetChildRows()->FindRow(pRecord, TRUE)) return found;
    }
  }
  return nullptr;
}

int CTKReportRows::RefreshChildIndices(BOOL bRecursive) {
  for (INT_PTR i = 0; i < m_arrRows.GetSize(); ++i) {
    CTKReportRow* row = m_arrRows[i].Get();
    if (!row) continue;
    row->m_nChildIndex = static_cast<int>(i);
    row->m_pParentRows = this;
    if (bRecursive && row->HasChildren()) row->GetChildRows()->RefreshChildIndices(TRUE);
  }
  return static_cast<int>(m_arrRows.GetSize());
}

// ---- comparison --------------------------------------------------------------------------------

namespace {

CTKReportColumns* ColumnsOf(const CTKReportRow* row) {
  return row && row->GetControl() ? row->GetControl()->GetColumns() : nullptr;
}

int RecordIndex(const CTKReportRecord* record) { return record ? record->GetIndex() : -1; }

// The first sort column on which the records differ decides, in that
// column's direction; 0 when every sort column ties.
int CompareBySortOrder(CTKReportColumns* columns, CTKReportRecord* a, CTKReportRecord* b) {
  CTKReportColumnOrder* sorts = columns->GetSortOrder();
  for (int i = 0; i < sorts->GetCount(); ++i) {
    CTKReportColumn* column = sorts->GetAt(i);
    if (!column) continue;
    CTKReportRecordItem* itemA = a->GetItem(column);
    CTKReportRecordItem* itemB = b->GetItem(column);
    if (!itemA || !itemB) continue;
    int r = itemA->Compare(column, itemB);
    if (r) return column->IsSortedIncreasing() ? r : -r;
  }
  return 0;
}

// Rows in sort order: two rows without records by their first children,
// then the auto-sorted group columns, the sort order and the records'
// places. An inserted row goes before every row it differs from below the
// first group level, and only equal places count as equal.
int CompareRowPair(const CTKReportRow* pRow1, const CTKReportRow* pRow2, bool forInsertion) {
  CTKReportRecord* a = pRow1 ? pRow1->GetRecord() : nullptr;
  CTKReportRecord* b = pRow2 ? pRow2->GetRecord() : nullptr;
  if (a == b && a) return 0;
  if (!a && !b) {
    auto* r1 = const_cast<CTKReportRow*>(pRow1);
    auto* r2 = const_cast<CTKReportRow*>(pRow2);
    if (r1 && r2 && r1->HasChildren() && r2->HasChildren())
      return CTKReportRows::CompareRows(r1->GetChildRows()->GetAt(0), r2->GetChildRows()->GetAt(0));
    return 0;
  }
  if (!a || !b) return 0;
  CTKReportColumns* columns = ColumnsOf(pRow1);
  if (columns) {
    CTKReportColumnOrder* groups = columns->GetGroupsOrder();
    for (int i = 0; i < groups->GetCount(); ++i) {
      CTKReportColumn* column = groups->GetAt(i);
      if (!column || !column->m_bAutoSortWhenGrouped) continue;
      CTKReportRecordItem* itemA = a->GetItem(column);
      CTKReportRecordItem* itemB = b->GetItem(column);
      if (!itemA || !itemB) continue;
      int r = itemA->CompareGroupCaption(column, itemB);
      if (r) {
        if (forInsertion && i > 0) return -1;
        return column->IsSortedIncreasing() ? r : -r;
      }
    }
    if (int r = CompareBySortOrder(columns, a, b)) return r;
  }
  const int ia = RecordIndex(a), ib = RecordIndex(b);
  if (!forInsertion) return ia > ib ? 1 : -1;
  return ia == ib ? 0 : ia < ib ? -1 : 1;
}

}  // namespace

int CTKReportRows::CompareRows(const CTKReportRow* pRow1, const CTKReportRow* pRow2) {
  return CompareRowPair(pRow1, pRow2, false);
}

int CTKReportRows::CompareRowsForInsertion(const CTKReportRow* pNewRow, const CTKReportRow* pRow) {
  return CompareRowPair(pNewRow, pRow, true);
}

void CTKReportRows::SortEx(T_CompareFunc pCompareFunc) {
  if (!pCompareFunc || m_arrRows.GetSize() < 2) return;
  TKReportMergeSort(m_arrRows.GetData(), static_cast<std::size_t>(m_arrRows.GetSize()),
                    [pCompareFunc](const CTKRefPtr<CTKReportRow>& x, const CTKRefPtr<CTKReportRow>& y) {
                      return pCompareFunc(x.Get(), y.Get());
                    });
}

void CTKReportRows::Sort() { TKReportSortRowsKeyed(m_arrRows.GetData(), static_cast<int>(m_arrRows.GetSize())); }

// ---- the keyed sort ----------------------------------------------------------------------------

// Whether an item's CompareGroupCaption comes down to Compare (and its
// group caption to the column caption, ": " and its caption): no group
// priority, group caption or group id, and a class of the toolkit's own.
bool TKReportGroupComparesAsCompare(CTKReportRecordItem* item, CTKReportColumn* column) {
  const std::type_info& type = typeid(*item);
  const bool known = type == typeid(CTKReportRecordItem) || type == typeid(CTKReportRecordItemText) ||
                     type == typeid(CTKReportRecordItemNumber) || type == typeid(CTKReportRecordItemDateTime) ||
                     type == typeid(CTKReportRecordItemPercentNumber) || type == typeid(CTKReportRecordItemIcon) ||
                     type == typeid(CTKReportRecordItemPreview) || type == typeid(CTKReportRecordItemVariant);
  return known && item->GetGroupPriority() == -1 && item->GetStoredGroupCaption().IsEmpty() &&
         item->GetGroupId(column) <= 0;
}

namespace {

// One column of the comparison, its items' keys read once.
struct SortColumn {
  CTKReportColumn* column = nullptr;
  bool increasing = true;
  bool group = false;
  bool callGroup = false;  // call CompareGroupCaption instead of the keys
  int level = -1;          // the position in the group order of a group column
  bool heldTexts = false;  // the keys read texts the records hold: no items made, every row has one
  std::vector<CTKReportRecordItem*> items;
  std::unique_ptr<CTKReportItemSortKeys> keys;
  // Texts the records hold ranked by the held-text sort (no keys then):
  // each row's rank, increasing.
  std::vector<std::uint32_t> heldRanks;
};

CTKReportRow* RowOf(CTKReportRow* row) { return row; }
CTKReportRow* RowOf(const CTKRefPtr<CTKReportRow>& row) { return row.Get(); }

// The room a permutation of display-list holders goes through; plain
// pointers use the caller's.
template <class Row>
std::vector<Row>& SpareRows(TK_REPORTSORTROOM& room, std::vector<Row>& local) {
  if constexpr (std::is_same_v<Row, CTKRefPtr<CTKReportRow>>) return room.rows;
  else return local;
}

// Puts rows[position(r)] at r for every r through `spare`: the elements
// move, so a holder keeps its reference and the room is left holding none.
template <class Row, class Position>
void Permute(Row* rows, std::size_t n, std::vector<Row>& spare, Position position) {
  Row* sorted = TKReportRoom(spare, n);
  for (std::size_t r = 0; r < n; ++r) sorted[r] = std::move(rows[position(r)]);
  std::move(sorted, sorted + n, rows);
}

// One key per caption whose order is the captions' order wherever two
// keys differ: the code units after the prefix every caption shares,
// packed from the highest bits (eight of 8 bits when those units all fit,
// else four of 16), missing units as 0. Equal keys say nothing: the
// captions are then compared.
void ReadCaptionKeys(const std::u16string_view* captions, std::size_t n, bool noCase, TK_REPORTSORTROOM::Entry* entries,
                     bool increasing) {
  auto unit = [noCase](char16_t c) { return noCase ? pv::ToLower(c) : c; };
  std::size_t shared = captions[0].size();
  for (std::size_t r = 1; r < n && shared > 0; ++r) {
    const std::u16string_view c = captions[r];
    std::size_t k = 0;
    const std::size_t limit = std::min(shared, c.size());
    while (k < limit && unit(c[k]) == unit(captions[0][k])) ++k;
    shared = k;
  }
  bool narrow = true;
  for (std::size_t r = 0; r < n && narrow; ++r) {
    const std::u16string_view c = captions[r];
    for (std::size_t k = shared; k < std::min(c.size(), shared + 8); ++k)
      if (unit(c[k]) > 0xFF) narrow = false;
  }
  const int units = narrow ? 8 : 4;
  const int bits = narrow ? 8 : 16;
  for (std::size_t r = 0; r < n; ++r) {
    const std::u16string_view c = captions[r];
    std::uint64_t key = 0;
    for (int k = 0; k < units; ++k) {
      const std::size_t at = shared + static_cast<std::size_t>(k);
      key = (key << bits) | (at < c.size() ? unit(c[at]) : 0u);
    }
    entries[r].key = increasing ? key : ~key;
  }
}

// The texts a sort column's variant string items hold, read without
// making the items the records have not made yet (a long list's records
// make few), with the case rule of their collections: keys comparing as
// the items would, or null when some row has another value, an item of
// another kind or with a sort priority, or the rows' collections differ
// in case.
template <class Row>
std::unique_ptr<CTKReportItemSortKeys> ReadHeldTexts(Row* rows, int count, CTKReportColumn* column) {
  const int index = column->GetItemIndex();
  std::u16string texts;
  std::vector<std::uint32_t> ends(static_cast<std::size_t>(count));
  int noCase = -1;
  CTKReportRecords* lastRecords = nullptr;
  bool anyHeld = false;
  for (int r = 0; r < count; ++r) {
    CTKReportRecord* record = rows[r]->GetRecord();
    CTKReportRecords* records = record->GetRecords();
    if (record->AppendHeldText(index, texts)) {
      anyHeld = true;
    } else {
      // A made item is read as ReadOnlyStrings reads it.
      CTKReportRecordItem* item = record->GetItem(index);
      if (!item || typeid(*item) != typeid(CTKReportRecordItemVariant) || item->SortPriorityAsSet() != -1)
        return nullptr;
      const VARIANT& value = static_cast<CTKReportRecordItemVariant*>(item)->m_oleValue;
      if (value.vt != VT_BSTR) return nullptr;
      if (value.bstrVal) texts.append(value.bstrVal, SysStringLen(value.bstrVal));
      records = item->m_pRecord ? item->m_pRecord->GetRecords() : nullptr;
    }
    if (texts.size() > std::numeric_limits<std::uint32_t>::max()) return nullptr;
    ends[static_cast<std::size_t>(r)] = static_cast<std::uint32_t>(texts.size());
    if (r > 0 && records == lastRecords) continue;
    lastRecords = records;
    const int rowNoCase = records && !records->IsCaseSensitive() ? 1 : 0;
    if (noCase >= 0 && rowNoCase != noCase) return nullptr;
    noCase = rowNoCase;
  }
  // Items all made: the plain pass reads them.
  if (!anyHeld) return nullptr;
  return std::make_unique<CTKReportItemSortKeys>(std::move(texts), ends.data(), ends.size(), noCase == 1, column);
}

// Sorts the rows by one column whose items order totally by a plain key
// (CTKReportItemSortKeys::ReadOrderKeys) or by their captions alone
// (ReadCaptions): ties go by record index, so the one order the merge
// sort would give. The rows are first put in record order (made from
// their records, they come so), then sorted stably by key; captions of
// equal keys are then compared. False, the rows untouched, when the keys
// do not stand for the comparison.
template <class Row>
bool SortByOrderKeys(Row* rows, int count, CTKReportColumn* column, TK_REPORTSORTROOM& room) {
  using Entry = TK_REPORTSORTROOM::Entry;
  const std::size_t n = static_cast<std::size_t>(count);
  {
    // A first item that either reading refuses makes it refuse the whole
    // column: tried on that item alone first, a column neither reads takes
    // no room here. A text the record holds unmade is a variant string,
    // which neither reads.
    std::u16string held;
    if (rows[0]->GetRecord()->AppendHeldText(column->GetItemIndex(), held)) return false;
    CTKReportRecordItem* first = rows[0]->GetRecord()->GetItem(column);
    std::uint64_t key = 0;
    std::u16string_view view;
    std::u16string text;
    bool dates = false, noCase = false;
    if (!CTKReportItemSortKeys::ReadOrderKeys(&first, 1, &key, &dates) &&
        !CTKReportItemSortKeys::ReadCaptions(&first, 1, column, &view, text, &noCase))
      return false;
  }
  CTKReportRecordItem** items = TKReportRoom(room.items, n);
  Entry* entries = TKReportRoom(room.entries, n);
  bool inRecordOrder = true;
  for (std::size_t r = 0; r < n; ++r) {
    CTKReportRecord* record = rows[r]->GetRecord();
    const int index = record->GetIndex();
    if (index < 0) return false;
    items[r] = record->GetItem(column);
    entries[r] = {0, static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(index)};
    if (r > 0 && entries[r - 1].index >= entries[r].index) inRecordOrder = false;
  }
  const bool increasing = column->IsSortedIncreasing() != FALSE;
  bool dates = false, captions = false, noCase = false;
  std::uint64_t* keys = TKReportRoom(room.keys, n);
  std::u16string_view* views = TKReportRoom(room.captions, n);
  if (CTKReportItemSortKeys::ReadOrderKeys(items, n, keys, &dates)) {
    for (std::size_t r = 0; r < n; ++r) entries[r].key = increasing ? keys[r] : ~keys[r];
  } else if (CTKReportItemSortKeys::ReadCaptions(items, n, column, views, room.text, &noCase)) {
    captions = true;
    ReadCaptionKeys(views, n, noCase, entries, increasing);
  } else {
    return false;
  }
  if (!inRecordOrder) std::sort(entries, entries + n, [](const Entry& a, const Entry& b) { return a.index < b.index; });
  TKReportRadixSort(entries, TKReportRoom(room.spare, n), n, [](const Entry& e) { return e.key; });
  if (captions) {
    // Runs of equal keys: sorted by the captions unless all are equal
    // (stably: their record order stays for equal captions).
    auto compare = [views, noCase, increasing](const Entry& a, const Entry& b) {
      const int r = CTKReportItemSortKeys::CompareCaptions(views[a.position], views[b.position], noCase);
      return increasing ? r < 0 : r > 0;
    };
    for (std::size_t start = 0; start < n;) {
      std::size_t end = start + 1;
      bool same = true;
      while (end < n && entries[end].key == entries[start].key) {
        same = same && CTKReportItemSortKeys::CompareCaptions(views[entries[start].position],
                                                              views[entries[end].position], noCase) == 0;
        ++end;
      }
      if (!same) std::stable_sort(entries + start, entries + end, compare);
      start = end;
    }
  }
  if (dates) {
    std::uint32_t* order = TKReportRoom(room.order, n);
    for (std::size_t r = 0; r < n; ++r) order[r] = entries[r].position;
    if (!CTKReportItemSortKeys::DatesSeparated(items, order, n)) return false;
  }
  std::vector<Row> local;
  Permute(rows, n, SpareRows(room, local), [entries](std::size_t r) { return entries[r].position; });
  room.sortedIndexes.resize(n);
  for (std::size_t r = 0; r < n; ++r) room.sortedIndexes[r] = entries[r].index;
  room.indexesRead = true;
  return true;
}

// The keyed sort over a display list's holders or over plain row pointers.
template <class Row>
void SortRowsKeyed(Row* rows, int count, std::vector<std::vector<std::uint32_t>>* groupRanks, TK_REPORTSORTROOM* room) {
  if (groupRanks) groupRanks->clear();
  if (room) room->indexesRead = false;
  if (count < 2) return;
  CTKReportColumns* columns = ColumnsOf(RowOf(rows[0]));
  std::vector<SortColumn> passes;
  TK_REPORTSORTROOM local;
  bool anyNullRecord = false;
  for (int r = 0; r < count; ++r)
    if (!rows[r] || !rows[r]->GetRecord()) anyNullRecord = true;
  if (columns && !anyNullRecord && columns->GetSortOrder()->GetCount() == 1 && columns->GetSortOrder()->GetAt(0)) {
    // One sort column and no group column sorted with it: its items' plain
    // keys, when they stand for the comparison, sort the rows at once.
    bool grouped = false;
    CTKReportColumnOrder* groups = columns->GetGroupsOrder();
    for (int i = 0; i < groups->GetCount(); ++i)
      if (groups->GetAt(i) && groups->GetAt(i)->m_bAutoSortWhenGrouped) grouped = true;
    CTKReportColumn* column = columns->GetSortOrder()->GetAt(0);
    if (!grouped && (SortByOrderKeys(rows, count, column, room ? *room : local) ||
                     TKReportSortByHeldTexts(rows, count, column, room ? *room : local)))
      return;
    if (room) room->indexesRead = false;
  }
  if (columns) {
    auto addColumn = [&](CTKReportColumn* column, bool group, int level) {
      SortColumn pass;
      pass.level = level;
      pass.column = column;
      pass.increasing = column->IsSortedIncreasing() != FALSE;
      pass.group = group;
      pass.items.resize(static_cast<std::size_t>(count));
      if (!group && !anyNullRecord) {
        // Texts the records hold: ranked as one column's click sorts them.
        if (TKReportRankHeldTexts(rows, count, column, room ? *room : local, pass.heldRanks)) {
          pass.heldTexts = true;
          passes.push_back(std::move(pass));
          return;
        }
        pass.keys = ReadHeldTexts(rows, count, column);
        if (pass.keys) {
          pass.heldTexts = true;
          passes.push_back(std::move(pass));
          return;
        }
      }
      for (int r = 0; r < count; ++r) {
        CTKReportRecord* record = rows[r] ? rows[r]->GetRecord() : nullptr;
        CTKReportRecordItem* item = record ? record->GetItem(column) : nullptr;
        pass.items[static_cast<std::size_t>(r)] = item;
        if (group && item && !TKReportGroupComparesAsCompare(item, column)) pass.callGroup = true;
      }
      if (!pass.callGroup)
        pass.keys = std::make_unique<CTKReportItemSortKeys>(pass.items.data(), pass.items.size(), column);
      passes.push_back(std::move(pass));
    };
    CTKReportColumnOrder* groups = columns->GetGroupsOrder();
    for (int i = 0; i < groups->GetCount(); ++i) {
      CTKReportColumn* column = groups->GetAt(i);
      if (column && column->m_bAutoSortWhenGrouped) addColumn(column, true, i);
    }
    CTKReportColumnOrder* sorts = columns->GetSortOrder();
    for (int i = 0; i < sorts->GetCount(); ++i)
      if (sorts->GetAt(i)) addColumn(sorts->GetAt(i), false, -1);
  }
  if (anyNullRecord) {
    // Group rows compare through their first children: the plain comparison.
    TKReportMergeSort(rows, static_cast<std::size_t>(count),
                      [](const Row& x, const Row& y) { return CTKReportRows::CompareRows(RowOf(x), RowOf(y)); });
    return;
  }
  std::vector<int> recordIndex(static_cast<std::size_t>(count));
  std::vector<CTKReportRecord*> records(static_cast<std::size_t>(count));
  for (int r = 0; r < count; ++r) {
    records[static_cast<std::size_t>(r)] = rows[r]->GetRecord();
    recordIndex[static_cast<std::size_t>(r)] = rows[r]->GetRecord()->GetIndex();
  }
  std::vector<std::uint32_t> order(static_cast<std::size_t>(count));
  for (int r = 0; r < count; ++r) order[static_cast<std::size_t>(r)] = static_cast<std::uint32_t>(r);
  const auto [lowestIndex, highestIndex] = std::minmax_element(recordIndex.begin(), recordIndex.end());
  // Where every column orders its items totally, each comparison is a
  // comparison of ranks; the record index makes every key distinct, so
  // any sort gives the one order the merge sort would.
  std::vector<std::vector<std::uint32_t>> ranks;
  for (const SortColumn& pass : passes) {
    if (pass.callGroup) break;
    std::vector<std::uint32_t> r = pass.keys ? pass.keys->Ranks() : pass.heldRanks;
    if (r.empty()) break;
    ranks.push_back(std::move(r));
  }
  if (ranks.size() == passes.size() && *lowestIndex >= 0) {
    // Each pass needs the bits of its largest rank, the record index the
    // bits of the largest index; when they fit in 64 bits the whole key is
    // one integer.
    auto bitsFor = [](std::uint64_t largest) {
      int bits = 0;
      while (bits < 64 && (largest >> bits) != 0) ++bits;
      return bits;
    };
    std::vector<int> widths;
    const int indexBits = bitsFor(static_cast<std::uint64_t>(*highestIndex));
    int total = indexBits;
    for (const std::vector<std::uint32_t>& r : ranks) {
      widths.push_back(bitsFor(*std::max_element(r.begin(), r.end())));
      total += widths.back();
    }
    if (total <= 64) {
      std::vector<std::pair<std::uint64_t, std::uint32_t>> packed(static_cast<std::size_t>(count));
      for (std::size_t r = 0; r < static_cast<std::size_t>(count); ++r) {
        std::uint64_t key = 0;
        for (std::size_t p = 0; p < passes.size(); ++p) {
          if (widths[p] == 0) continue;
          const std::uint64_t mask = ~std::uint64_t{0} >> (64 - widths[p]);
          const std::uint64_t rank = passes[p].increasing ? ranks[p][r] : mask - ranks[p][r];
          key = (key << widths[p]) | rank;
        }
        key = (indexBits == 0 ? key : key << indexBits) | static_cast<std::uint64_t>(recordIndex[r]);
        packed[r] = {key, static_cast<std::uint32_t>(r)};
      }
      std::sort(packed.begin(), packed.end());
      for (std::size_t r = 0; r < packed.size(); ++r) order[r] = packed[r].second;
      if (groupRanks && columns) {
        groupRanks->assign(static_cast<std::size_t>(columns->GetGroupsOrder()->GetCount()), {});
        for (std::size_t p = 0; p < passes.size(); ++p) {
          if (passes[p].level < 0) continue;
          std::vector<std::uint32_t>& out = (*groupRanks)[static_cast<std::size_t>(passes[p].level)];
          out.resize(order.size());
          for (std::size_t r = 0; r < order.size(); ++r) out[r] = ranks[p][order[r]];
        }
      }
    } else {
      const std::size_t width = passes.size() + 1;
      std::vector<std::uint32_t> key(static_cast<std::size_t>(count) * width);
      for (std::size_t r = 0; r < static_cast<std::size_t>(count); ++r) {
        for (std::size_t p = 0; p < passes.size(); ++p)
          key[r * width + p] = passes[p].increasing ? ranks[p][r] : ~ranks[p][r];
        key[r * width + passes.size()] = static_cast<std::uint32_t>(recordIndex[r]);
      }
      std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
        const std::uint32_t* a = &key[x * width];
        const std::uint32_t* b = &key[y * width];
        for (std::size_t i = 0; i < width; ++i)
          if (a[i] != b[i]) return a[i] < b[i];
        return false;
      });
    }
  } else {
    TKReportMergeSort(order.data(), order.size(), [&](std::uint32_t x, std::uint32_t y) {
      if (records[x] == records[y]) return 0;
      for (const SortColumn& pass : passes) {
        CTKReportRecordItem* a = pass.items[x];
        CTKReportRecordItem* b = pass.items[y];
        if (!pass.heldTexts && (!a || !b)) continue;
        int r = 0;
        if (pass.callGroup) r = a->CompareGroupCaption(pass.column, b);
        else if (!pass.keys) r = pass.heldRanks[x] == pass.heldRanks[y] ? 0 : pass.heldRanks[x] < pass.heldRanks[y] ? -1 : 1;
        else r = pass.keys->Compare(x, y);
        if (r) return pass.increasing ? r : -r;
      }
      return recordIndex[x] > recordIndex[y] ? 1 : -1;
    });
  }
  std::vector<Row> spare;
  Permute(rows, order.size(), spare, [&order](std::size_t r) { return order[r]; });
}

}  // namespace

void TKReportSortRowsKeyed(CTKRefPtr<CTKReportRow>* rows, int count,
                           std::vector<std::vector<std::uint32_t>>* groupRanks, TK_REPORTSORTROOM* room) {
  SortRowsKeyed(rows, count, groupRanks, room);
}

void TKReportSortRowsKeyed(CTKReportRow** rows, int count, std::vector<std::vector<std::uint32_t>>* groupRanks,
                           TK_REPORTSORTROOM* room) {
  SortRowsKeyed(rows, count, groupRanks, room);
}

TK_REPORTSORTROOM::TK_REPORTSORTROOM() = default;
TK_REPORTSORTROOM::~TK_REPORTSORTROOM() = default;

namespace {
// The region's size for `weights` of them: a power of two of at least a
// huge page.
std::size_t WeightRegionBytes(std::size_t weights) {
  std::size_t bytes = std::size_t{2} << 20;
  while (bytes < weights * sizeof(std::uint16_t)) bytes *= 2;
  return bytes;
}
}  // namespace

TK_REPORTSORTROOM::Weights::~Weights() {
  if (data) pv::UnmapMemoryRegion(data, WeightRegionBytes(capacity));
}

bool TK_REPORTSORTROOM::Weights::Reserve(std::size_t n, std::size_t kept) {
  // Kept while a sort of about this size needs it, let go when far larger.
  if (capacity >= n && capacity <= 4 * n + (std::size_t{1} << 20)) return true;
  const std::size_t bytes = WeightRegionBytes(n);
  auto* region = static_cast<std::uint16_t*>(pv::MapMemoryRegion(bytes));
  if (!region) return false;
  if (kept) std::copy(data, data + kept, region);
  if (data) pv::UnmapMemoryRegion(data, WeightRegionBytes(capacity));
  data = region;
  capacity = bytes / sizeof(std::uint16_t);
  return true;
}

// ---- insertion ---------------------------------------------------------------------------------

CTKReportRow* CTKReportRows::FindInsertionPos(CTKReportRow* pRow, BOOL& bInsertAfter) {
  bInsertAfter = FALSE;
  for (INT_PTR i = 0; i < m_arrRows.GetSize(); ++i) {
    CTKReportRow* row = m_arrRows[i].Get();
    if (!row) continue;
    if (row->IsGroupRow()) {
      CTKReportRecord* record = pRow ? pRow->GetRecord() : nullptr;
      CTKReportColumns* columns = ColumnsOf(row);
      if (!record || !columns) continue;
      CTKReportColumn* column = columns->GetGroupsOrder()->GetAt(row->GetGroupLevel());
      if (!column) continue;
      CTKReportRecordItem* item = record->GetItem(column);
      CString caption = item ? item->GetGroupCaption(column) : CString();
      CString groupCaption = static_cast<CTKReportGroupRow*>(row)->GetCaption();
      CTKReportRecords* records = record->GetRecords();
      const ULONG flags = records && records->IsCaseSensitive() ? 0 : NORM_IGNORECASE;
      BSTR left = ::SysAllocString(caption.GetString());
      BSTR right = ::SysAllocString(groupCaption.GetString());
      HRESULT cmp = ::VarBstrCmp(left, right, CTKReportControlLocale::GetActiveCompareLCID(), flags);
      ::SysFreeString(left);
      ::SysFreeString(right);
      if (column->IsSortedIncreasing() ? cmp == VARCMP_GT : cmp == VARCMP_LT) continue;
      if (cmp != VARCMP_EQ) return row;
      CTKReportRows* children = row->GetChildRows(TRUE);
      CTKReportRow* found = children->FindInsertionPos(pRow, bInsertAfter);
      if (found) return found;
      bInsertAfter = TRUE;
      return children->GetCount() > 0 ? children->GetAt(children->GetCount() - 1) : nullptr;
    }
    if (CompareRowsForInsertion(pRow, row) > 0) continue;
    return row;
  }
  return nullptr;
}

// ---- item search -------------------------------------------------------------------------------

CTKReportRecordItem* CTKReportRows::FindItem(TK_REPORTFINDITEM_RANGE& range) {
  const int count = GetCount();
  if (count == 0) return nullptr;
  const bool atStart = (range.nFlags & 8) != 0;
  const int mode = range.nFlags & ~(8 | 4);
  range.nFirstRow = std::clamp(range.nFirstRow, 0, count - 1);
  range.nLastRow = std::clamp(range.nLastRow, range.nFirstRow, count - 1);
  range.nFirstItem = std::max(0, range.nFirstItem);
  range.nLastItem = std::max({0, range.nLastItem, range.nFirstItem});
  range.nStartRow = std::clamp(range.nStartRow, 0, count - 1);
  range.nStartItem = std::clamp(range.nStartItem, range.nFirstItem, range.nLastItem);
  const CString& text = range.strText;
  CString upperText = text;
  upperText.MakeUpper();
  for (int r = std::max(range.nFirstRow, range.nStartRow); r <= range.nLastRow; ++r) {
    CTKReportRow* row = GetAt(r);
    CTKReportRecord* record = row ? row->GetRecord() : nullptr;
    if (!record) continue;
    const int firstItem = r == range.nStartRow ? range.nStartItem : range.nFirstItem;
    const int lastItem = std::min(range.nLastItem, record->GetItemCount() - 1);
    for (int i = firstItem; i <= lastItem; ++i) {
      CTKReportRecordItem* item = record->GetItem(i);
      if (!item) continue;
      CString caption = item->GetCaption(nullptr);
      if (caption.IsEmpty()) continue;
      int at = caption.Find(text.GetString());
      bool match = false;
      if (atStart) {
        match = at == 0;
      } else if (at < 0) {
        CString upper = caption;
        upper.MakeUpper();
        match = (mode == 0 && upper.Find(upperText.GetString()) >= 0) || (mode == 1 && upper == upperText);
      } else {
        CString upper = caption;
        upper.MakeUpper();
        match = mode == 0 || (mode == 1 && upper == upperText) || (mode == 2 && caption.Mid(at) == text) ||
                (mode == 3 && caption == text);
      }
      if (match) return item;
    }
  }
  return nullptr;
}
