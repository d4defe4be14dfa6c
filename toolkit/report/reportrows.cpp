#include "toolkit/report/reportrows.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/base/collate.h"
#include "platform/base/localedata.h"
#include "platform/base/wstr.h"
#include "platform/system/processmemory.h"
#include "platform/framework/afx.h"
#include "toolkit/common/refptr.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportcontrol.h"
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
};

// A vector of room for n elements: grown when short (new elements only
// are zeroed), let go when far larger than a sort needs.
template <class T>
T* Room(std::vector<T>& v, std::size_t n) {
  if (v.size() > 4 * n + 4096) std::vector<T>().swap(v);
  if (v.size() < n) v.resize(n);
  return v.data();
}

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
  Row* sorted = Room(spare, n);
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

// The text a sort column's row answers as a variant string: held by its
// record unmade, or its made variant item's (no sort priority). False for
// any other value or item. `records`: the collection whose case rule the
// comparison takes.
bool ReadRowText(CTKReportRecord* record, int index, std::u16string& text, CTKReportRecords** records) {
  text.clear();
  if (record->AppendHeldText(index, text)) {
    *records = record->GetRecords();
    return true;
  }
  CTKReportRecordItem* item = record->GetItem(index);
  if (!item || typeid(*item) != typeid(CTKReportRecordItemVariant) || item->SortPriorityAsSet() != -1) return false;
  const VARIANT& value = static_cast<CTKReportRecordItemVariant*>(item)->m_oleValue;
  if (value.vt != VT_BSTR) return false;
  if (value.bstrVal) text.append(value.bstrVal, SysStringLen(value.bstrVal));
  *records = item->m_pRecord ? item->m_pRecord->GetRecords() : nullptr;
  return true;
}

// Where one text of a held-title sort lies: in its record, or copied into
// the sort's pool when the record only copies it; one byte a unit when
// every unit fits one (as the records hold it), else UTF-16.
struct TextPlace {
  std::uintptr_t where = 0;  // the units, or their offset in the pool when copied
  std::uint32_t length = 0;  // code units
  std::uint8_t narrow = 0;
  std::uint8_t copied = 0;
};
static_assert(sizeof(TextPlace) == 16);

// The bytes of a text as the distinct texts are told apart by.
struct TextBytes {
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;  // bytes
  bool narrow = false;
};

// A held-title sort's column: the texts of records that only copy them,
// kept in a pool, and the case rule every row must share (the first's).
struct HeldColumn {
  std::vector<std::uint8_t> pool;
  bool noCase = false;
  CTKReportRecords* lastRecords = nullptr;

  TextBytes BytesOf(const TextPlace& t) const {
    const auto* at = t.copied ? pool.data() + t.where : reinterpret_cast<const std::uint8_t*>(t.where);
    return {at, t.narrow ? t.length : t.length * std::size_t{2}, t.narrow != 0};
  }
  void Widen(const TextPlace& t, std::u16string& out) const {
    const TextBytes b = BytesOf(t);
    if (b.narrow) out.assign(b.bytes, b.bytes + b.size);
    else out.assign(reinterpret_cast<const char16_t*>(b.bytes), t.length);
  }
  // Whether a row of `records` takes the column's case rule; the first
  // row's sets it.
  bool TakesCaseRule(CTKReportRecords* records, bool first) {
    if (!first && records == lastRecords) return true;
    lastRecords = records;
    const bool rowNoCase = records && !records->IsCaseSensitive();
    if (first) noCase = rowNoCase;
    return rowNoCase == noCase;
  }
  // Where a row's text lies: in its record when it shows it, else copied
  // into the pool in the form a record holding it would show. False as
  // ReadRowText.
  bool Read(CTKReportRecord* record, int index, std::u16string& text, TextPlace* place, CTKReportRecords** records) {
    TK_HELDTEXT view;
    if (record->ViewHeldText(index, &view)) {
      *records = record->GetRecords();
      *place = {reinterpret_cast<std::uintptr_t>(view.units), view.length, view.narrow ? std::uint8_t{1} : std::uint8_t{0},
                0};
      return true;
    }
    if (!ReadRowText(record, index, text, records)) return false;
    if (text.size() > std::numeric_limits<std::uint32_t>::max() / 2) return false;
    const bool narrow = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x100; });
    if (!narrow && pool.size() % 2) pool.push_back(0);  // UTF-16 units on a two-byte boundary
    *place = {pool.size(), static_cast<std::uint32_t>(text.size()), narrow ? std::uint8_t{1} : std::uint8_t{0}, 1};
    if (narrow) {
      pool.insert(pool.end(), text.begin(), text.end());
    } else {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
      pool.insert(pool.end(), bytes, bytes + text.size() * 2);
    }
    return true;
  }
  // A sort row's text (Read) and its record's index, when it has one and
  // takes the column's case rule.
  bool ReadRow(CTKReportRecord* record, int index, std::u16string& text, TextPlace* place, std::uint32_t* recordIndex) {
    const int at = record->GetIndex();
    CTKReportRecords* records = nullptr;
    if (at < 0 || !Read(record, index, text, place, &records) || !TakesCaseRule(records, false)) return false;
    *recordIndex = static_cast<std::uint32_t>(at);
    return true;
  }
};

// The collation a held-title sort of the column reads its weights with:
// the room's, kept while the locale and the case rule stay (it reads the
// letters beyond ASCII once for the sorts after).
pv::CollatedTexts& CollationFor(TK_REPORTSORTROOM& room, bool noCase) {
  const LCID lcid = pv::ResolveLcid(CTKReportControlLocale::GetActiveCompareLCID());
  const DWORD flags = noCase ? NORM_IGNORECASE : 0;
  if (!room.collation || !room.collation->Serves(lcid, flags))
    room.collation = std::make_unique<pv::CollatedTexts>(lcid, flags);
  return *room.collation;
}

// Appends a text's first-level weights to the room's region at `used`,
// growing the region (its first `used` kept) when short of room. False
// when the text has no weights of its own or the system gives no room.
bool AppendWeights(pv::CollatedTexts& collation, const TextBytes& t, std::size_t length,
                   TK_REPORTSORTROOM::Weights& weights, std::size_t& used) {
  for (;;) {
    std::uint16_t* const out = weights.data + used;
    const std::size_t room = weights.capacity - used;
    const std::size_t read =
        t.narrow ? collation.AppendFirstLevel(std::span<const std::uint8_t>(t.bytes, t.size), out, room)
                 : collation.AppendFirstLevel(std::u16string_view(reinterpret_cast<const char16_t*>(t.bytes), length),
                                              out, room);
    if (read == pv::CollatedTexts::kNoFirstLevel) return false;
    if (read != pv::CollatedTexts::kShortOfRoom) {
      used += read;
      return used <= std::numeric_limits<std::uint32_t>::max();
    }
    if (!weights.Reserve(2 * weights.capacity + 3 * length, used)) return false;
  }
}

// The first-level weights of a sort's texts, one after another: text i's
// from starts[i] to starts[i + 1].
struct TextWeights {
  const std::uint16_t* w = nullptr;
  const std::uint32_t* starts = nullptr;
  std::size_t count = 0;
  std::size_t shared = 0;  // how many weights every text begins with

  TextWeights(const std::uint16_t* weights, const std::uint32_t* textStarts, std::size_t texts)
      : w(weights), starts(textStarts), count(texts) {
    shared = Length(0);
    for (std::size_t i = 1; i < count && shared > 0; ++i) {
      const std::uint16_t* p = w + starts[i];
      const std::uint16_t* first = w + starts[0];
      const std::size_t limit = std::min(shared, Length(i));
      std::size_t k = 0;
      while (k < limit && p[k] == first[k]) ++k;
      shared = k;
    }
  }
  std::size_t Length(std::size_t i) const { return static_cast<std::size_t>(starts[i + 1] - starts[i]); }
  // -1, 0 or 1 by the weights: where they differ, else a text that ends
  // first before (as it sorts by its weights); 0 for the same weights.
  int Compare(std::size_t x, std::size_t y) const {
    const std::uint16_t* p = w + starts[x];
    const std::uint16_t* q = w + starts[y];
    const std::size_t np = Length(x), nq = Length(y);
    for (std::size_t k = shared, end = std::min(np, nq); k < end; ++k)
      if (p[k] != q[k]) return p[k] < q[k] ? -1 : 1;
    if (np != nq) return np < nq ? -1 : 1;
    return 0;
  }
  // Each text's key, put(i, key): the weights after the shared ones from
  // the highest bits, a missing one as 0 (below every weight: a text that
  // ends sorts first, as it does by its weights), each in as many bits as
  // `largest` (no weight is larger) needs, as many as fit in 64 bits (a
  // locale's letters mostly weigh below 1,024: six of them). Two keys that
  // differ order as their texts' weights do; equal keys say nothing.
  template <class Put>
  void PackKeys(std::uint16_t largest, Put put) const {
    const int bits = std::max(4, static_cast<int>(std::bit_width(largest)));
    const std::size_t per = std::size_t{64} / static_cast<std::size_t>(bits);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint16_t* p = w + starts[i];
      const std::size_t len = Length(i);
      std::uint64_t key = 0;
      for (std::size_t k = shared; k < shared + per; ++k) key = (key << bits) | (k < len ? p[k] : 0u);
      put(i, key);
    }
  }
};

std::uint64_t HashOfText(const TextBytes& t) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = (static_cast<std::uint64_t>(t.size) << 1 | (t.narrow ? 1u : 0u)) * kMultiplier;
  const std::uint8_t* p = t.bytes;
  std::size_t left = t.size;
  auto mix = [&h](std::uint64_t v) {
    h = (h ^ v) * kMultiplier;
    h ^= h >> 29;
  };
  for (; left >= 8; p += 8, left -= 8) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    mix(v);
  }
  if (left) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, left);
    mix(v);
  }
  // The finish spreads every bit over the low ones the table is indexed by.
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

// The rows moved to the places their sorted entries give (each entry's
// position is the row's place before the sort), through `spare`, room for
// n rows the sort has touched already (a session's first sort faults in
// no fresh pages for them); their records' indexes left in the room.
template <class Row>
void PutRowsInSortedPlaces(Row* rows, const TK_REPORTSORTROOM::Entry* entries, std::size_t n, TK_REPORTSORTROOM& room,
                           void* spare) {
  room.sortedIndexes.resize(n);
  for (std::size_t r = 0; r < n; ++r) room.sortedIndexes[r] = entries[r].index;
  static_assert(alignof(Row) <= alignof(TK_REPORTSORTROOM::Entry));
  Row* held = static_cast<Row*>(spare);
  for (std::size_t r = 0; r < n; ++r) ::new (static_cast<void*>(held + r)) Row(std::move(rows[entries[r].position]));
  for (std::size_t r = 0; r < n; ++r) {
    rows[r] = std::move(held[r]);
    held[r].~Row();
  }
  room.indexesRead = true;
}

// SortByHeldTexts for texts that repeat, as people's titles do: each
// distinct text is collated once: the rows' texts told apart by a hash of
// their units, each distinct text's first-level weights read into the
// room, the distinct texts put in order by the key of the weights after
// those every text shares, runs of the same key then by the rest of their
// weights, texts of the same weights by the C library; then the rows by
// their text's rank, equal texts (the collation's equal too) in record
// order. False as SortByHeldTexts.
template <class Row>
bool SortByDistinctTexts(Row* rows, std::size_t n, CTKReportColumn* column, HeldColumn& held,
                         TK_REPORTSORTROOM& room) {
  using Entry = TK_REPORTSORTROOM::Entry;
  if (n > std::numeric_limits<std::uint32_t>::max() / 4) return false;
  const int index = column->GetItemIndex();
  pv::CollatedTexts& collation = CollationFor(room, held.noCase);
  // One region for the rows' entries, the distinct texts, the table that
  // finds them, where each one's weights begin, their entries in order
  // (then the rows'), and their weights after those: a session's first
  // sort faults none of it in 4 KiB at a time.
  TK_REPORTSORTROOM::Weights& weights = room.weights;
  std::size_t tableSize = 16;
  while (tableSize < 2 * n) tableSize *= 2;
  constexpr std::size_t kUnit = sizeof(std::uint16_t);
  const std::size_t textsAt = n * sizeof(Entry);
  const std::size_t tableAt = textsAt + n * sizeof(TextPlace);
  const std::size_t startsAt = tableAt + tableSize * sizeof(std::uint64_t);
  const std::size_t sortedAt = startsAt + ((n + 1) * sizeof(std::uint32_t) + 7) / 8 * 8;
  const std::size_t weightsAt = (sortedAt + n * sizeof(Entry)) / kUnit;
  static_assert(sizeof(Entry) % 8 == 0 && alignof(Entry) <= 8 && alignof(TextPlace) <= 8);
  if (!weights.Reserve(weightsAt + n * 24, 0)) return false;
  Entry* entries = nullptr;
  TextPlace* texts = nullptr;
  std::uint64_t* table = nullptr;
  std::uint32_t* starts = nullptr;
  Entry* sorted = nullptr;
  auto lay = [&] {
    auto* base = reinterpret_cast<std::uint8_t*>(weights.data);
    entries = reinterpret_cast<Entry*>(base);
    texts = reinterpret_cast<TextPlace*>(base + textsAt);
    table = reinterpret_cast<std::uint64_t*>(base + tableAt);
    starts = reinterpret_cast<std::uint32_t*>(base + startsAt);
    sorted = reinterpret_cast<Entry*>(base + sortedAt);
  };
  lay();
  std::fill(table, table + tableSize, std::uint64_t{0});
  std::u16string& text = room.text;
  std::uint32_t distinct = 0;
  bool inRecordOrder = true;
  for (std::size_t r = 0; r < n; ++r) {
    TextPlace place;
    std::uint32_t recordIndex = 0;
    const std::size_t pooled = held.pool.size();
    if (!held.ReadRow(rows[r]->GetRecord(), index, text, &place, &recordIndex)) return false;
    // The distinct text it is, found by its hash or added.
    const TextBytes bytes = held.BytesOf(place);
    const std::uint64_t hash = HashOfText(bytes);
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    std::uint32_t d = 0;
    for (std::size_t slot = hash & (tableSize - 1);; slot = (slot + 1) & (tableSize - 1)) {
      const std::uint64_t found = table[slot];
      if (found == 0) {
        d = distinct++;
        texts[d] = place;
        table[slot] = static_cast<std::uint64_t>(tag) << 32 | (d + 1);
        break;
      }
      if (static_cast<std::uint32_t>(found >> 32) != tag) continue;
      const TextBytes other = held.BytesOf(texts[static_cast<std::uint32_t>(found) - 1]);
      if (other.narrow == bytes.narrow && other.size == bytes.size &&
          (bytes.size == 0 || std::memcmp(other.bytes, bytes.bytes, bytes.size) == 0)) {
        d = static_cast<std::uint32_t>(found) - 1;
        held.pool.resize(pooled);  // a copied text kept once
        break;
      }
    }
    entries[r] = {d, static_cast<std::uint32_t>(r), recordIndex};
    if (r > 0 && entries[r - 1].index >= entries[r].index) inRecordOrder = false;
  }
  // Each distinct text's first-level weights, read once.
  std::size_t used = weightsAt;
  for (std::uint32_t d = 0; d < distinct; ++d) {
    starts[d] = static_cast<std::uint32_t>(used);
    const std::uint16_t* before = weights.data;
    if (!AppendWeights(collation, held.BytesOf(texts[d]), texts[d].length, weights, used)) return false;
    if (weights.data != before) lay();
  }
  starts[distinct] = static_cast<std::uint32_t>(used);
  const TextWeights level(weights.data, starts, distinct);
  level.PackKeys(collation.LargestWeightRead(), [sorted](std::size_t d, std::uint64_t key) {
    sorted[d] = {key, static_cast<std::uint32_t>(d), static_cast<std::uint32_t>(d)};
  });
  // The table's room is free now: the radix sort's spare entries.
  static_assert(sizeof(Entry) == 2 * sizeof(std::uint64_t));
  TKReportRadixSort(sorted, reinterpret_cast<Entry*>(table), distinct, [](const Entry& e) { return e.key; });
  // Runs of the same key: the rest of the weights, then the texts.
  std::u16string a, b;
  auto compare = [&](std::uint32_t x, std::uint32_t y) {
    const int c = level.Compare(x, y);
    if (c != 0) return c;
    held.Widen(texts[x], a);
    held.Widen(texts[y], b);
    return collation.CompareTexts(a, b);
  };
  for (std::uint32_t start = 0; start < distinct;) {
    std::uint32_t end = start + 1;
    while (end < distinct && sorted[end].key == sorted[start].key) ++end;
    // Texts the collation holds equal take one rank: their order here is
    // of no account.
    if (end - start > 1)
      std::sort(sorted + start, sorted + end,
                [&](const Entry& x, const Entry& y) { return compare(x.position, y.position) < 0; });
    start = end;
  }
  // Each distinct text's rank, in the table's room; the rows' counts after.
  auto* rank = reinterpret_cast<std::uint32_t*>(table);
  std::uint32_t ranks = 0;
  for (std::uint32_t i = 0; i < distinct; ++i) {
    if (i > 0 && (sorted[i].key != sorted[i - 1].key || compare(sorted[i - 1].position, sorted[i].position) != 0))
      ++ranks;
    rank[sorted[i].position] = ranks;
  }
  ++ranks;
  const bool increasing = column->IsSortedIncreasing() != FALSE;
  std::uint32_t* place = rank + distinct;
  std::fill(place, place + ranks + 1, 0u);
  for (std::size_t r = 0; r < n; ++r) {
    const std::uint32_t k = rank[entries[r].key];
    entries[r].key = increasing ? k : ranks - 1 - k;
    ++place[entries[r].key + 1];
  }
  for (std::uint32_t k = 0; k < ranks; ++k) place[k + 1] += place[k];
  if (!inRecordOrder) std::sort(entries, entries + n, [](const Entry& x, const Entry& y) { return x.index < y.index; });
  // By rank, each rank's rows in record order.
  for (std::size_t r = 0; r < n; ++r) sorted[place[entries[r].key]++] = entries[r];
  // The table's room, free again, holds the rows on their way.
  static_assert(sizeof(std::uint64_t) * 2 >= sizeof(Row));
  PutRowsInSortedPlaces(rows, sorted, n, room, table);
  return true;
}

// SortByHeldTexts for texts that seldom repeat: each row's text's
// first-level weights read into the room, the rows put in order by the
// key of the weights after those every text shares, runs of the same key
// then by the rest of their weights, texts of the same weights by the C
// library, equal texts in record order. False as SortByHeldTexts.
template <class Row>
bool SortByEachText(Row* rows, std::size_t n, CTKReportColumn* column, HeldColumn& held, TK_REPORTSORTROOM& room) {
  using Entry = TK_REPORTSORTROOM::Entry;
  const int index = column->GetItemIndex();
  pv::CollatedTexts& collation = CollationFor(room, held.noCase);
  // One region for the rows' entries, where each row's weights begin,
  // titles of a few words at once and the radix sort's spare entries
  // after them: a session's first sort faults none of it in 4 KiB at a
  // time.
  TK_REPORTSORTROOM::Weights& weights = room.weights;
  constexpr std::size_t kEntryWeights = sizeof(Entry) / sizeof(std::uint16_t);
  static_assert(sizeof(Entry) % alignof(Entry) == 0 && alignof(Entry) % alignof(std::uint32_t) == 0);
  const std::size_t startsAt = n * kEntryWeights;
  const std::size_t weightsAt = startsAt + ((n + 1) * 2 + kEntryWeights - 1) / kEntryWeights * kEntryWeights;
  if (!weights.Reserve(weightsAt + n * (24 + kEntryWeights), 0)) return false;
  std::size_t used = weightsAt;
  std::u16string& text = room.text;
  bool inRecordOrder = true;
  for (std::size_t r = 0; r < n; ++r) {
    TextPlace place;
    std::uint32_t recordIndex = 0;
    if (!held.ReadRow(rows[r]->GetRecord(), index, text, &place, &recordIndex)) return false;
    reinterpret_cast<std::uint32_t*>(weights.data + startsAt)[r] = static_cast<std::uint32_t>(used);
    if (!AppendWeights(collation, held.BytesOf(place), place.length, weights, used)) return false;
    // Copied texts are needed no more once read.
    if (place.copied) held.pool.clear();
    reinterpret_cast<Entry*>(weights.data)[r] = {0, static_cast<std::uint32_t>(r), recordIndex};
    if (r > 0 && reinterpret_cast<Entry*>(weights.data)[r - 1].index >= recordIndex) inRecordOrder = false;
  }
  auto* entries = reinterpret_cast<Entry*>(weights.data);
  auto* starts = reinterpret_cast<std::uint32_t*>(weights.data + startsAt);
  starts[n] = static_cast<std::uint32_t>(used);
  const bool increasing = column->IsSortedIncreasing() != FALSE;
  const TextWeights level(weights.data, starts, n);
  level.PackKeys(collation.LargestWeightRead(), [entries, increasing](std::size_t r, std::uint64_t key) { entries[r].key = increasing ? key : ~key; });
  if (!inRecordOrder) std::sort(entries, entries + n, [](const Entry& a, const Entry& b) { return a.index < b.index; });
  // The spare entries in the region after the weights where they fit:
  // backed there in huge pages, not faulted in 4 KiB at a time.
  Entry* spare = nullptr;
  {
    const std::size_t at = (used + alignof(Entry) - 1) / alignof(Entry) * alignof(Entry);
    if (at + n * kEntryWeights <= weights.capacity) spare = reinterpret_cast<Entry*>(weights.data + at);
    else spare = Room(room.spare, n);
  }
  TKReportRadixSort(entries, spare, n, [](const Entry& e) { return e.key; });
  // Runs of the same key: the rest of the weights, then the texts.
  std::u16string a, b;
  auto compare = [&](const Entry& x, const Entry& y) {
    const int c = level.Compare(x.position, y.position);
    if (c != 0) return c;
    CTKReportRecords* ignored = nullptr;
    ReadRowText(rows[x.position]->GetRecord(), index, a, &ignored);
    ReadRowText(rows[y.position]->GetRecord(), index, b, &ignored);
    return collation.CompareTexts(a, b);
  };
  for (std::size_t start = 0; start < n;) {
    std::size_t end = start + 1;
    bool same = true;
    while (end < n && entries[end].key == entries[start].key) {
      same = same && compare(entries[start], entries[end]) == 0;
      ++end;
    }
    if (!same)
      std::stable_sort(entries + start, entries + end, [&](const Entry& x, const Entry& y) {
        const int c = compare(x, y);
        return increasing ? c < 0 : c > 0;
      });
    start = end;
  }
  // The radix sort's spare entries, free again, hold the rows on their way.
  static_assert(sizeof(Entry) >= sizeof(Row));
  PutRowsInSortedPlaces(rows, entries, n, room, spare);
  return true;
}

// Whether a column's texts repeat, each held by two rows or more on the
// whole: read from the texts of up to kSamples rows drawn from the list
// (by their hashes; every row when there are no more), whose pairs of
// equal texts tell how often a text comes again (pairs × rows >
// samples², as for about n / 2 distinct texts of even shares: some 20
// pairs are expected where a text comes four times, none for texts each
// their own). Telling every row's text apart costs a look-up in a table
// the size of the list, which texts that seldom repeat do not repay. The
// rows are drawn at random places (a fixed sequence): texts made in a
// pattern repeat with a period a regular stride can miss.
template <class Row>
bool TextsRepeat(Row* rows, std::size_t n, int index, HeldColumn& held, std::u16string& text) {
  constexpr std::size_t kSamples = 1024;
  const std::size_t samples = std::min(n, kSamples);
  // The rows drawn, then their records, then their texts, each step for
  // every row at once: the records lie all over the heap, and look-ups
  // that do not wait one on another overlap.
  std::vector<CTKReportRecord*> records(samples);
  {
    std::vector<CTKReportRow*> drawn(samples);
    std::uint64_t draw = 0x2545F4914F6CDD1Dull;
    for (std::size_t s = 0; s < samples; ++s) {
      std::size_t at = s;
      if (samples < n) {
        draw ^= draw << 13;
        draw ^= draw >> 7;
        draw ^= draw << 17;
        at = static_cast<std::size_t>(draw % n);
      }
      drawn[s] = RowOf(rows[at]);
      __builtin_prefetch(drawn[s]);
    }
    for (std::size_t s = 0; s < samples; ++s) {
      records[s] = drawn[s]->GetRecord();
      __builtin_prefetch(records[s]);
    }
  }
  std::vector<std::uint64_t> hashes;
  hashes.reserve(samples);
  for (CTKReportRecord* record : records) {
    TextPlace place;
    CTKReportRecords* ignored = nullptr;
    if (!held.Read(record, index, text, &place, &ignored)) return false;
    hashes.push_back(HashOfText(held.BytesOf(place)));
  }
  held.pool.clear();
  std::sort(hashes.begin(), hashes.end());
  std::uint64_t pairs = 0;
  for (std::size_t i = 0; i < samples;) {
    std::size_t end = i + 1;
    while (end < samples && hashes[end] == hashes[i]) ++end;
    pairs += static_cast<std::uint64_t>(end - i) * (end - i - 1) / 2;
    i = end;
  }
  return pairs * n > static_cast<std::uint64_t>(samples) * (samples - 1);
}

// Sorts the rows by one column of texts the records hold unmade or their
// made variant items hold, in the order ranking them gives
// (CTKReportItemSortKeys over ReadHeldTexts), equal texts in record order;
// texts that repeat collated once each. No text is copied beyond the one
// read, no item made. False, the rows untouched, when some row holds no
// such text, their collections differ in case, or some text has no
// weights of its own.
template <class Row>
bool SortByHeldTexts(Row* rows, int count, CTKReportColumn* column, TK_REPORTSORTROOM& room) {
  const std::size_t n = static_cast<std::size_t>(count);
  const int index = column->GetItemIndex();
  HeldColumn held;
  {
    // The first row's text sets the case rule, or refuses the column.
    TextPlace place;
    CTKReportRecords* records = nullptr;
    if (!held.Read(rows[0]->GetRecord(), index, room.text, &place, &records)) return false;
    held.TakesCaseRule(records, true);
    held.pool.clear();
  }
  if (TextsRepeat(rows, n, index, held, room.text)) return SortByDistinctTexts(rows, n, column, held, room);
  return SortByEachText(rows, n, column, held, room);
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
  CTKReportRecordItem** items = Room(room.items, n);
  Entry* entries = Room(room.entries, n);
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
  std::uint64_t* keys = Room(room.keys, n);
  std::u16string_view* views = Room(room.captions, n);
  if (CTKReportItemSortKeys::ReadOrderKeys(items, n, keys, &dates)) {
    for (std::size_t r = 0; r < n; ++r) entries[r].key = increasing ? keys[r] : ~keys[r];
  } else if (CTKReportItemSortKeys::ReadCaptions(items, n, column, views, room.text, &noCase)) {
    captions = true;
    ReadCaptionKeys(views, n, noCase, entries, increasing);
  } else {
    return false;
  }
  if (!inRecordOrder) std::sort(entries, entries + n, [](const Entry& a, const Entry& b) { return a.index < b.index; });
  TKReportRadixSort(entries, Room(room.spare, n), n, [](const Entry& e) { return e.key; });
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
    std::uint32_t* order = Room(room.order, n);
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
    TK_REPORTSORTROOM local;
    CTKReportColumn* column = columns->GetSortOrder()->GetAt(0);
    if (!grouped && (SortByOrderKeys(rows, count, column, room ? *room : local) ||
                     SortByHeldTexts(rows, count, column, room ? *room : local)))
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
    std::vector<std::uint32_t> r = pass.keys->Ranks();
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
        int r = pass.callGroup ? a->CompareGroupCaption(pass.column, b) : pass.keys->Compare(x, y);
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
