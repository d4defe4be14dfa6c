// Row collections of the report grid: a section's display list, its tree
// of top-level rows and every row's children (CTKReportRows), and the rows
// drawn on screen (CTKReportScreenRows). A collection holds one reference
// to each row. In virtual mode one shared row stands for every index.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/cmdtarget.h"
#include "platform/base/collections.h"
#include "platform/base/geometry.h"
#include "toolkit/common/refptr.h"
#include "toolkit/report/reportallocator.h"
#include "toolkit/report/reportarray.h"

namespace pv {
class CollatedTexts;
}
class CTKReportRow;
class CTKReportRecord;
class CTKReportRecordItem;
class CTKReportControl;

// The rows drawn on screen, one reference each.
class CTKReportScreenRows {
 public:
  INT_PTR GetSize() const { return m_arrRows.GetSize(); }
  // The framework's invalid-argument error for an index out of range.
  CTKReportRow* GetAt(INT_PTR nIndex) const { return m_arrRows.GetAt(nIndex).Get(); }
  // The row comes with the reference its holder brings.
  INT_PTR Add(CTKRefPtr<CTKReportRow> row) { return m_arrRows.Add(std::move(row)); }
  void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1) { m_arrRows.SetSize(nNewSize, nGrowBy); }
  // Lets every row go, first first.
  void Clear() { m_arrRows.RemoveAll(); }
  // The first row whose rectangle holds the point, or null.
  CTKReportRow* HitTest(POINT pt) const;

 private:
  CTKRefArray<CTKReportRow> m_arrRows;
};

// What FindItem searches: rows [first, last], item indexes [first, last],
// where to start, the text and the flags (8: the text must begin the
// caption; the low bits: mode 0 contains, 1 equal ignoring case, 2 the
// rest of the caption from the occurrence equals, 3 exactly equal).
struct TK_REPORTFINDITEM_RANGE {
  int nFirstRow = 0;
  int nLastRow = 0;
  int nFirstItem = 0;
  int nLastItem = 0;
  int nStartRow = 0;
  int nStartItem = 0;
  CString strText;
  int nFlags = 0;
};

class CTKReportRows : public CTKHeapObjectT<CCmdTarget, CTKReportDataAllocator> {
 public:
  using CTKReportRowsArray = CTKRefArray<CTKReportRow>;
  // The comparison the sorts use: negative puts the first row first.
  using T_CompareFunc = int (*)(const CTKReportRow* pRow1, const CTKReportRow* pRow2);

  CTKReportRows();
  ~CTKReportRows() override;

  virtual BOOL Contains(const CTKReportRow* pRow) const;
  // Releases every row (marking each not displayed with bResetRows), the
  // virtual row and the screen rows; no focused row afterwards.
  virtual void Clear(BOOL bResetRows = TRUE);
  virtual CTKReportRow* GetAt(int nIndex) const;
  virtual CTKReportScreenRows* GetScreenRows();
  virtual int GetFocusedRowIndex() const { return m_nFocusedRow; }
  virtual BOOL HasFocusedRow() const { return m_nFocusedRow != -1; }
  virtual void SetFocusedRowIndex(int nIndex) { m_nFocusedRow = nIndex; }
  virtual CTKReportRow* GetFocusedRow() const;
  virtual int GetTopRowIndex() const { return m_nTopRow; }
  virtual void SetTopRowIndex(int nIndex) { m_nTopRow = nIndex; }
  // Takes over the caller's reference; the row's position.
  virtual int Add(CTKReportRow* pRow);
  // The row comes with the reference its holder brings.
  int Add(CTKRefPtr<CTKReportRow> row);
  virtual void RemoveAt(int nIndex);
  // The former index of the row, -1 when absent.
  virtual int Remove(CTKReportRow* pRow);
  // Takes over the caller's reference; later child indexes stay stale.
  virtual void InsertAt(int nIndex, CTKReportRow* pRow);
  void InsertAt(int nIndex, CTKRefPtr<CTKReportRow> row);
  virtual CTKReportRow* GetNext(CTKReportRow* pRow, BOOL bSkipGroupFocus);
  virtual CTKReportRow* GetPrev(CTKReportRow* pRow, BOOL bSkipGroupFocus);
  // Takes over the caller's reference to the shared row.
  virtual void SetVirtualMode(CTKReportRow* pVirtualRow, int nCount);
  virtual CTKReportRow* FindRow(CTKReportRecord* pRecord, BOOL bRecursive = FALSE) const;
  virtual CTKReportRow* FindRowTopLevel(CTKReportRecord* pRecord) const { return FindRow(pRecord, FALSE); }
  virtual CTKReportRow* FindRowInTree(CTKReportRecord* pRecord) const { return FindRow(pRecord, TRUE); }
  // Where a new row belongs under the current grouping and sorting: null
  // to append; else insert before the row, or after it when bInsertAfter.
  virtual CTKReportRow* FindInsertionPos(CTKReportRow* pRow, BOOL& bInsertAfter);
  virtual int RefreshChildIndices(BOOL bRecursive = TRUE);
  virtual void SortEx(T_CompareFunc pCompareFunc);
  // Sorts with CompareRows, reading each item's sort key once.
  virtual void Sort();
  virtual CTKReportRecordItem* FindItem(TK_REPORTFINDITEM_RANGE& range);
  virtual void ReserveSize(INT_PTR nSize, INT_PTR nGrowBy = -1);
  virtual void RemoveFrom(int nIndex, INT_PTR nGrowBy = -1);
  virtual void SetAt(int nIndex, CTKReportRow* pRow);

  int GetCount() const;
  BOOL IsVirtualMode() const { return m_pVirtualRow ? TRUE : FALSE; }
  CTKReportRow* GetVirtualRow() const { return m_pVirtualRow.Get(); }

  // The report comparison of two rows (group columns, sort columns, then
  // record order); never 0 for two different records.
  static int CompareRows(const CTKReportRow* pRow1, const CTKReportRow* pRow2);
  // The same for placing a new row among sorted ones.
  static int CompareRowsForInsertion(const CTKReportRow* pNewRow, const CTKReportRow* pRow);

 public:
  CTKReportRowsArray m_arrRows;
  CTKRefPtr<CTKReportRow> m_pVirtualRow;
  CTKReportScreenRows* m_pScreenRows = nullptr;
  int m_nVirtualRowsCount = 0;
  int m_nFocusedRow = -1;
  int m_nTopRow = 0;
};

class CTKReportColumn;
// Whether the item's group comparison is its Compare and its group caption
// the column caption, ": " and its caption (items of the toolkit's own
// classes without group priority, group caption or group id).
bool TKReportGroupComparesAsCompare(CTKReportRecordItem* item, CTKReportColumn* column);

// The room the keyed sort works in, kept by its caller from one sort to
// the next: a rebuild then reuses the memory of the last one instead of
// fresh pages (each a fault) and zeroed vectors. The sort of one column by
// plain keys also leaves the rows' record indexes in sorted order here.
struct TK_REPORTSORTROOM {
  TK_REPORTSORTROOM();
  ~TK_REPORTSORTROOM();
  TK_REPORTSORTROOM(const TK_REPORTSORTROOM&) = delete;
  TK_REPORTSORTROOM& operator=(const TK_REPORTSORTROOM&) = delete;
  struct Entry {
    std::uint64_t key;
    std::uint32_t position;  // the row's place before the sort
    std::uint32_t index;     // its record's index
  };
  std::vector<CTKReportRecordItem*> items;
  std::vector<std::uint64_t> keys;
  std::vector<Entry> entries, spare;
  std::vector<std::u16string_view> captions;
  std::u16string text;
  std::vector<std::uint32_t> order;
  std::vector<CTKRefPtr<CTKReportRow>> rows;
  // A column of texts the records hold: the rows' entries, where each
  // row's weights begin (and the end), the texts' first-level weights one
  // after another and the radix sort's spare entries, in a region of their
  // own, backed by huge pages where the system offers them (a session's
  // first sort would otherwise fault them in a page at a time, several
  // times the sort's own work); and the collation that read them, kept
  // while the locale and the case rule stay.
  struct Weights {
    std::uint16_t* data = nullptr;
    std::size_t capacity = 0;  // weights
    Weights() = default;
    Weights(const Weights&) = delete;
    Weights& operator=(const Weights&) = delete;
    ~Weights();
    // Room for `n` weights, the first `kept` kept; false, all as it was,
    // when the system refuses it.
    bool Reserve(std::size_t n, std::size_t kept);
  } weights;
  std::unique_ptr<pv::CollatedTexts> collation;
  // The record index of each row in sorted order; valid when
  // indexesRead (the sort read them all, none negative).
  std::vector<unsigned> sortedIndexes;
  bool indexesRead = false;
};

// Sorts rows as CompareRows orders them, each item's key read once for
// the pass (the same order as TKReportMergeSort calling CompareRows).
// When asked, and when the group columns' items were ranked, groupRanks
// gets for each group column the ranks of the rows in their sorted order
// (empty for a column that was not ranked). Works in `room` when given.
void TKReportSortRowsKeyed(CTKRefPtr<CTKReportRow>* rows, int count,
                           std::vector<std::vector<std::uint32_t>>* groupRanks = nullptr,
                           TK_REPORTSORTROOM* room = nullptr);
// The same over plain row pointers.
void TKReportSortRowsKeyed(CTKReportRow** rows, int count,
                           std::vector<std::vector<std::uint32_t>>* groupRanks = nullptr,
                           TK_REPORTSORTROOM* room = nullptr);
