/*
 * Keeps a report's records in order, either as real objects in an array or, in virtual mode, as
 * one record that stands for each row in turn. An owning list writes its address and the place
 * into its records, and inserting or removing renumbers those that follow; a reference list points
 * at records that belong to another list. Searching by caption works in both modes through
 * GetCount and GetAt. Saving writes one section per record, and loading rebuilds the list from
 * them, going down into child lists through the records.
 */
#include "toolkit/report/reportrecords.h"

#include "platform/base/exceptions.h"
#include "platform/base/wstr.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchangeschema.h"

// VERSIONABLE_SCHEMA lets MFC hand over an archive with another schema number instead of rejecting
// it with an exception.
IMPLEMENT_SERIAL(CTKReportRecords, CCmdTarget, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

CTKReportRecords::CTKReportRecords(BOOL bReferenceList) : m_bArray(bReferenceList) {}

CTKReportRecords::CTKReportRecords(CTKReportRecord* pOwnerRecord) : m_pOwnerRecord(pOwnerRecord) {}

CTKReportRecords::~CTKReportRecords() {
  RemoveAll();
  m_pVirtualRecord.Reset();
}

int CTKReportRecords::CompareStrings(const CString& str1, const CString& str2) const {
  int result = m_bCaseSensitive ? str1.Compare(str2) : str1.CompareNoCase(str2);
  return result < 0 ? -1 : result > 0 ? 1 : 0;
}

int CTKReportRecords::GetCount() const {
  return m_pVirtualRecord ? m_nVirtualRecordsCount : static_cast<int>(m_arrRecords.GetSize());
}

// In virtual mode each call returns the same record with a new index, without a range check. A
// pointer from an earlier call therefore changes its row too: use it before asking for the next.
// In the array an index out of range gives null.
CTKReportRecord* CTKReportRecords::GetAt(int nIndex) const {
  if (m_pVirtualRecord) {
    m_pVirtualRecord->m_nIndex = nIndex;
    return m_pVirtualRecord.Get();
  }
  if (nIndex < 0 || nIndex >= m_arrRecords.GetSize()) return nullptr;
  return m_arrRecords[nIndex].Get();
}

// Decides who pays for the reference. A reference list adds its own and the caller keeps his; an
// owning list takes over the caller's, who must not release it afterwards.
CTKRefPtr<CTKReportRecord> CTKReportRecords::Hold(CTKReportRecord* pRecord) const {
  return m_bArray ? CTKRefPtr(pRecord) : CTKRefPtr<CTKReportRecord>::Adopt(pRecord);
}

CTKReportRecord* CTKReportRecords::Add(CTKReportRecord* pRecord) { return Add(Hold(pRecord)); }

CTKReportRecord* CTKReportRecords::Add(CTKRefPtr<CTKReportRecord> record) {
  CTKReportRecord* pRecord = record.Get();
  INT_PTR index = m_arrRecords.Add(std::move(record));
  // In a reference list the record's index, control and list stay untouched, because they describe
  // its place in the list that owns it.
  if (pRecord && !m_bArray) {
    pRecord->m_nIndex = static_cast<int>(index);
    pRecord->SetReportControl(m_pControl);
    pRecord->m_pRecords = this;
  }
  return pRecord;
}

void CTKReportRecords::InsertAt(int nIndex, CTKReportRecord* pRecord) {
  if (nIndex < 0) nIndex = 0;
  if (nIndex > m_arrRecords.GetSize()) nIndex = static_cast<int>(m_arrRecords.GetSize());
  m_arrRecords.InsertAt(nIndex, Hold(pRecord));
  if (pRecord) {
    pRecord->SetReportControl(m_pControl);
    pRecord->m_pRecords = this;
  }
  UpdateIndexes(nIndex);
}

int CTKReportRecords::RemoveRecord(CTKReportRecord* pRecord) {
  // A record names its place: look there before searching.
  if (pRecord && !m_bArray && pRecord->m_pRecords == this && pRecord->m_nIndex >= 0 &&
      pRecord->m_nIndex < m_arrRecords.GetSize() && m_arrRecords[pRecord->m_nIndex].Get() == pRecord) {
    // The index is copied first, since removing the reference may destroy the record.
    const int index = pRecord->m_nIndex;
    // The collection's reference leaves with the record.
    m_arrRecords.RemoveAt(index);
    UpdateIndexes(index);
    return index;
  }
  for (INT_PTR i = 0; i < m_arrRecords.GetSize(); ++i) {
    if (m_arrRecords[i].Get() != pRecord) continue;
    m_arrRecords.RemoveAt(i);
    UpdateIndexes(static_cast<int>(i));
    return static_cast<int>(i);
  }
  return -1;
}

namespace {

// Takes the records `leaves(place, record)` names out of the collection,
// each handed with the collection's reference to `leave`, in one pass that
// renumbers once; answers how many left.
template <class Leaves, class Leave>
int RemoveRecordsWhere(CTKReportRecords& records, Leaves leaves, Leave leave) {
  // Records that stay are moved down over the gaps. With A B C D and B leaving, C goes to place 1
  // and D to 2, the size becomes 3 and renumbering starts at 1. Empty slots are not offered to the
  // test and stay in the list.
  INT_PTR kept = 0, first = -1;
  CTKRefArray<CTKReportRecord>& list = records.m_arrRecords;
  const INT_PTR count = list.GetSize();
  for (INT_PTR i = 0; i < count; ++i) {
    CTKRefPtr<CTKReportRecord>& record = list[i];
    if (record && leaves(i, record.Get())) {
      if (first < 0) first = i;
      leave(std::move(record));
      continue;
    }
    if (kept != i) list[kept] = std::move(record);
    ++kept;
  }
  if (first < 0) return 0;
  list.SetSize(kept);
  records.UpdateIndexes(static_cast<int>(first));
  return static_cast<int>(count - kept);
}

}  // namespace

int CTKReportRecords::RemoveRecords(const std::unordered_set<CTKReportRecord*>& records) {
  if (records.empty()) return 0;
  return RemoveRecordsWhere(
      *this, [&](INT_PTR, CTKReportRecord* record) { return records.count(record) > 0; },
      [](CTKRefPtr<CTKReportRecord> leaving) { leaving.Reset(); });
}

int CTKReportRecords::TakeFlagged(const std::vector<char>& leaving, std::vector<CTKRefPtr<CTKReportRecord>>& taken) {
  // The flags are matched to records by place, so a vector of another length is refused as a
  // whole. Records are added to the end of taken in list order.
  if (m_pVirtualRecord || static_cast<INT_PTR>(leaving.size()) != m_arrRecords.GetSize()) return 0;
  return RemoveRecordsWhere(
      *this, [&](INT_PTR i, CTKReportRecord*) { return leaving[static_cast<std::size_t>(i)] != 0; },
      // The collection's reference goes with the record.
      [&](CTKRefPtr<CTKReportRecord> record) { taken.push_back(std::move(record)); });
}

void CTKReportRecords::RemoveAll() {
  // The references go, last first.
  TKReportReleaseFrom(m_arrRecords);
}

void CTKReportRecords::SetSize(INT_PTR nNewSize, INT_PTR nGrowBy) {
  if (nNewSize < 0) nNewSize = 0;
  TKReportReleaseFrom(m_arrRecords, nNewSize);
  m_arrRecords.SetSize(nNewSize, nGrowBy);
}

void CTKReportRecords::SetAt(INT_PTR nIndex, CTKReportRecord* pRecord) {
  if (!pRecord || nIndex < 0 || nIndex >= m_arrRecords.GetSize()) return;
  if (!m_bArray) {
    pRecord->m_nIndex = static_cast<int>(nIndex);
    pRecord->m_pRecords = this;
  }
  // The new holder is made before the old one lets go, so the same record
  // again lives on, with one reference here as any other record has.
  m_arrRecords[nIndex] = Hold(pRecord);
}

void CTKReportRecords::UpdateIndexes(int nStart) {
  for (INT_PTR i = nStart < 0 ? 0 : nStart; i < m_arrRecords.GetSize(); ++i) {
    if (m_arrRecords[i]) m_arrRecords[i]->m_nIndex = static_cast<int>(i);
  }
}

// A null record ends virtual mode, and the array shows through again, as it is not touched here.
// Passing the current record once more adopts no second reference and only sets the count.
void CTKReportRecords::SetVirtualMode(CTKReportRecord* pVirtualRecord, int nCount) {
  // The caller's reference becomes the list's.
  if (pVirtualRecord != m_pVirtualRecord.Get()) m_pVirtualRecord = CTKRefPtr<CTKReportRecord>::Adopt(pVirtualRecord);
  m_nVirtualRecordsCount = pVirtualRecord ? nCount : 0;
  if (m_pVirtualRecord) {
    m_pVirtualRecord->SetReportControl(m_pControl);
    m_pVirtualRecord->m_pRecords = this;
  }
}

void CTKReportRecords::MoveRecords(int nIndex, CTKReportRecords* pRecords) {
  if (!pRecords || !pRecords->m_bArray) return;
  if (nIndex < 0) nIndex = 0;
  if (nIndex > m_arrRecords.GetSize()) nIndex = static_cast<int>(m_arrRecords.GetSize());
  INT_PTR count = pRecords->m_arrRecords.GetSize();
  // First all the records to move are taken out, then they go in together. From A B C D E, moving
  // B and D to place 4: removing B lowers the target to 3 and D's index to 2, removing D lowers
  // the target to 2, and the result is A C B D E.
  for (INT_PTR k = 0; k < count; ++k) {
    CTKReportRecord* record = pRecords->m_arrRecords[k].Get();
    if (!record || record->m_pRecords != this) continue;
    int stored = record->m_nIndex;
    // The list's own reference keeps the record while it is out of here.
    if (stored >= 0 && stored < m_arrRecords.GetSize() && m_arrRecords[stored].Get() == record) {
      m_arrRecords.RemoveAt(stored);
      for (INT_PTR later = k + 1; later < count; ++later) {
        CTKReportRecord* other = pRecords->m_arrRecords[later].Get();
        if (other && other->m_pRecords == this && other->m_nIndex > stored) --other->m_nIndex;
      }
      if (stored < nIndex) --nIndex;
    } else {
      for (INT_PTR i = m_arrRecords.GetSize() - 1; i >= 0; --i)
        if (m_arrRecords[i].Get() == record) m_arrRecords.RemoveAt(i);
    }
  }
  if (nIndex > m_arrRecords.GetSize()) nIndex = static_cast<int>(m_arrRecords.GetSize());
  for (INT_PTR k = 0; k < count; ++k) {
    CTKReportRecord* record = pRecords->m_arrRecords[k].Get();
    if (!record || record->m_pRecords != this) continue;
    m_arrRecords.InsertAt(nIndex++, pRecords->m_arrRecords[k]);
  }
  UpdateIndexes(0);
}

// Searches depth first: a record is compared before its children, and its children before the next
// record. Only the array is searched, not the virtual record.
CTKReportRecord* CTKReportRecords::FindRecordByBookmark(const VARIANT& vtBookmark, BOOL bSearchChildren) {
  for (INT_PTR i = 0; i < m_arrRecords.GetSize(); ++i) {
    CTKReportRecord* record = m_arrRecords[i].Get();
    if (!record) continue;
    // Same type and same value: a BSTR bookmark by its text, never as the
    // bytes of its pointer read as a number.
    if (pv::VariantEquals(record->GetBookmark(), vtBookmark)) return record;
    if (bSearchChildren && record->HasChildren()) {
      if (CTKReportRecord* found = record->GetChilds()->FindRecordByBookmark(vtBookmark, TRUE)) return found;
    }
  }
  return nullptr;
}

namespace {

CString Upper(CString text) {
  text.MakeUpper();
  return text;
}

// Forward test of one caption (steps of the search described above).
bool MatchForward(const CString& caption, const CString& text, int mode, bool prefix) {
  // The first look is case-sensitive. Mode 2 wants the caption to end with the text found:
  // "data.txt" and "txt" give p = 5 and match. When this look fails, modes 0 and 1 try again in
  // upper case, but a prefix search does not: "re" does not match "Report".
  int p = caption.Find(text);
  auto modeTest = [&]() {
    switch (mode) {
      case 0:
        return true;
      case 1:
        return Upper(caption) == Upper(text);
      case 2:
        return caption.Mid(p) == text;
      case 3:
        return caption == text;
      default:
        return false;
    }
  };
  if (prefix) return p == 0 && modeTest();
  if (p == -1) {
    CString upperCaption = Upper(caption), upperText = Upper(text);
    if (upperCaption.Find(upperText) >= 0 && mode == 0) return true;
    return mode == 1 && upperCaption == upperText;
  }
  return modeTest();
}

bool MatchBackward(const CString& caption, const CString& text, int mode) {
  int p = caption.Find(text);
  if (p >= 0) {
    switch (mode) {
      case 4:
        return true;
      case 5:
        return Upper(caption) == Upper(text);
      case 6:
        return caption.Mid(p) == text;
      case 7:
        return caption == text;
      default:
        return false;
    }
  }
  // Without an exact-case hit only modes 4 and 5 can still match, by containing the text or
  // equalling it in upper case.
  CString upperCaption = Upper(caption), upperText = Upper(text);
  if (upperCaption.Find(upperText) < 0) return false;
  return mode == 4 || (mode == 5 && upperCaption == upperText);
}

}  // namespace

CTKReportRecordItem* CTKReportRecords::FindRecordItem(int nStartIndex, int nEndIndex, int nStartColumn, int nEndColumn,
                                                      int nRecordIndex, int nItem, LPCTSTR pcszText, int nFlags) {
  int count = GetCount();
  if (count <= 0) return nullptr;
  auto clamp = [](int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; };
  // Bounds are pulled into range, not rejected. With 10 records an end of 50 becomes 9, but an end
  // of -1 becomes the start row, so it does not mean "to the last".
  int startRow = clamp(nStartIndex, 0, count - 1);
  int endRow = clamp(nEndIndex, startRow, count - 1);
  int startItem = nStartColumn < 0 ? 0 : nStartColumn;
  int endItem = nEndColumn < startItem ? startItem : nEndColumn;
  int fromRow = clamp(nRecordIndex, 0, count - 1);
  int fromItem = clamp(nItem, startItem, endItem);
  bool prefix = (nFlags & 8) != 0;
  // Bit 8 asks for a prefix and is taken off before the mode is compared: 9 is mode 1 with prefix.
  // Bit 4 stays in the mode, so backward modes begin at 4.
  int mode = nFlags & ~8;
  CString text(pcszText ? pcszText : u"");
  bool backwards = (mode & 4) != 0;

  auto test = [&](CTKReportRecord* record, int row, int j) -> CTKReportRecordItem* {
    if (row == fromRow && j < fromItem) return nullptr;
    CTKReportRecordItem* item = record->GetItem(j);
    if (!item) return nullptr;
    CString caption = item->GetCaption(nullptr);
    if (caption.IsEmpty()) return nullptr;
    bool match = backwards ? MatchBackward(caption, text, mode) : MatchForward(caption, text, mode, prefix);
    return match ? item : nullptr;
  };

  if (!backwards) {
    for (int row = startRow; row <= endRow; ++row) {
      if (row < fromRow) continue;
      // In virtual mode this sets the shared record's index before the captions are read. On a
      // match the search stops at once, so the index still names the row found.
      CTKReportRecord* record = GetAt(row);
      if (!record) continue;
      // Records may have fewer items than the range asks for. One without items gives -1, and the
      // loop does not run.
      int last = endItem < record->GetItemCount() - 1 ? endItem : record->GetItemCount() - 1;
      for (int j = startItem; j <= last; ++j)
        if (CTKReportRecordItem* item = test(record, row, j)) return item;
    }
  } else {
    for (int row = endRow; row >= startRow; --row) {
      if (row < fromRow) continue;
      CTKReportRecord* record = GetAt(row);
      if (!record) continue;
      int last = endItem < record->GetItemCount() - 1 ? endItem : record->GetItemCount() - 1;
      for (int j = last; j >= startItem; --j)
        if (CTKReportRecordItem* item = test(record, row, j)) return item;
    }
  }
  return nullptr;
}

void CTKReportRecords::DoPropExchange(CTKPropExchange* pPX) {
  pPX->ExchangeSchemaTolerant();
  ExchangeRecords(pPX);
}

namespace {
// Nesting of child collections while loading.
thread_local int t_loadDepth = 0;
struct DepthGuard {
  DepthGuard() { ++t_loadDepth; }
  ~DepthGuard() { --t_loadDepth; }
};
}  // namespace

void CTKReportRecords::ExchangeRecords(CTKPropExchange* pPX) {
  CTKPropExchangeEnumeratorHolder enumerator(pPX->GetEnumerator(u"Record"));
  if (pPX->IsStoring()) {
    POSITION pos = enumerator->GetPosition(static_cast<DWORD>(GetCount()));
    for (int i = 0; pos; ++i) {
      CTKPropExchangeSection section(enumerator->GetNext(pos));
      CTKReportRecord* record = GetAt(i);
      CObject* object = record;
      // An empty slot cannot be stored: it ends the saving with an exception.
      if (!record) AfxThrowArchiveException(CArchiveException::badClass);
      section->ExchangeObject(&object, RUNTIME_CLASS(CTKReportRecord));
      record->DoPropExchange(section);
    }
    return;
  }
  DepthGuard depth;
  // The guard has already counted this level and counts it back when the exception unwinds, so a
  // refused load leaves the thread's depth as it was.
  if (t_loadDepth > kMaxLoadDepth) AfxThrowArchiveException(CArchiveException::badIndex);
  // The old records go before the first new one is read. If a later record fails, those already
  // read stay in the list, and the unfinished one is released by its own holder.
  RemoveAll();
  POSITION pos = enumerator->GetPosition();
  while (pos) {
    CTKPropExchangeSection section(enumerator->GetNext(pos));
    CObject* object = nullptr;
    if (!section->ExchangeObject(&object, RUNTIME_CLASS(CTKReportRecord)) || !object)
      AfxThrowArchiveException(CArchiveException::badClass);
    auto record = CTKRefPtr<CTKReportRecord>::Adopt(static_cast<CTKReportRecord*>(object));
    // Known to the collection while it reads (markup context, case
    // sensitivity of its children); held once read.
    record->m_pRecords = this;
    record->SetReportControl(m_pControl);
    record->DoPropExchange(section);
    Add(std::move(record));
  }
}
