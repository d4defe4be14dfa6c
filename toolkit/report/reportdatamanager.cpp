/*
 * Mirrors an ADO recordset in a report grid and keeps the two in step. Binding builds a column per
 * field and a record per row, then attaches an event sink; each record keeps its row's bookmark,
 * which later ties the two together. Writes made through the manager run under a local-update flag
 * that makes the sink ignore their record events, while a delete is left unflagged so that those
 * events remove the record. For other changes the sink stacks a reason when a change is announced
 * and pops it on completion to add, refresh or remove records. COM errors are kept in a short list
 * for the owner to fetch.
 */
#include "toolkit/report/reportdatamanager.h"

#include <cstring>
#include <utility>

#include "toolkit/common/refptr.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportitemeditoptions.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportrecords.h"

namespace {

// Sets the local-update flag for one write-back, whatever its outcome.
class LocalUpdateScope {
 public:
  // The destructor sets the flag to FALSE rather than to its former value, so these scopes must
  // not be nested: the inner one would end the outer one's protection early.
  explicit LocalUpdateScope(BOOL& flag) : m_flag(flag) { m_flag = TRUE; }
  ~LocalUpdateScope() { m_flag = FALSE; }
  LocalUpdateScope(const LocalUpdateScope&) = delete;
  LocalUpdateScope& operator=(const LocalUpdateScope&) = delete;

 private:
  BOOL& m_flag;
};

// Text fields of a declared size (a memo's size is no limit a user meets).
constexpr long kLongestSizedText = 255;
bool IsSizedText(DataTypeEnum type) {
  return type == adVarWChar || type == adWChar || type == adVarChar || type == adChar;
}

// On failure the count stays 0. A call that succeeds but yields no object becomes E_POINTER, so
// callers need to test only the result.
HRESULT GetFields(_Recordset* pRecordset, FieldsPtr& fields, long& count) {
  count = 0;
  Fields* raw = nullptr;
  HRESULT hr = pRecordset->get_Fields(&raw);
  if (FAILED(hr)) return hr;
  // get_Fields hands over a counted reference; Attach takes it without adding another.
  fields.Attach(raw);
  if (!fields) return E_POINTER;
  return fields->get_Count(&count);
}

// The index goes in as a number because Item also accepts a name. VT_I4 owns no memory, so the
// variant needs no clearing.
HRESULT GetField(Fields* pFields, long index, FieldPtr& field) {
  VARIANT vtIndex;
  VariantInit(&vtIndex);
  vtIndex.vt = VT_I4;
  vtIndex.lVal = index;
  Field* raw = nullptr;
  HRESULT hr = pFields->get_Item(vtIndex, &raw);
  if (FAILED(hr)) return hr;
  field.Attach(raw);
  return field ? S_OK : E_POINTER;
}

// A field whose provider cannot tell whether it is updatable counts as writable; the put itself
// then decides.
bool IsWritable(long attributes) { return (attributes & (adFldUpdatable | adFldUnknownUpdatable)) != 0; }

bool IsEmptyBookmark(const VARIANT& bookmark) { return bookmark.vt == VT_EMPTY; }

// Moves the recordset to the record's row and reads its fields; E_FAIL for
// a record without a row there.
HRESULT GetFieldsOfRecord(_Recordset* pRecordset, CTKReportRecord* pRecord, FieldsPtr& fields, long& count) {
  if (!pRecord || IsEmptyBookmark(pRecord->GetBookmark()) || !pRecordset) return E_FAIL;
  // This moves the recordset's current row and does not move it back: the callers' puts and Update
  // act on the row made current here.
  const HRESULT hr = pRecordset->put_Bookmark(pRecord->GetBookmark());
  if (FAILED(hr)) return hr;
  return GetFields(pRecordset, fields, count);
}

// The zero value of a field's type, for a record shaped like an empty
// recordset's rows.
COleVariant ZeroValueOf(DataTypeEnum type) {
  // Every integer width becomes a VT_I4 zero. Types not listed, such as adNumeric, get an empty
  // text instead.
  COleVariant value;
  switch (type) {
    case adSmallInt:
    case adInteger:
    case adTinyInt:
    case adUnsignedTinyInt:
    case adUnsignedSmallInt:
    case adUnsignedInt:
    case adBigInt:
    case adUnsignedBigInt:
      value.vt = VT_I4;
      value.lVal = 0;
      break;
    case adSingle:
      value.vt = VT_R4;
      value.fltVal = 0;
      break;
    case adDouble:
      value.vt = VT_R8;
      value.dblVal = 0;
      break;
    case adCurrency:
      value.vt = VT_CY;
      value.cyVal.int64 = 0;
      break;
    case adDate:
      value.vt = VT_DATE;
      value.date = 0;
      break;
    case adBoolean:
      value.vt = VT_BOOL;
      value.boolVal = VARIANT_FALSE;
      break;
    default:
      value.vt = VT_BSTR;
      // A null BSTR stands for an empty string and leaves nothing to free.
      value.bstrVal = nullptr;
      break;
  }
  return value;
}

}  // namespace

// ---- construction ----------------------------------------------------------------------------

CTKReportDataManager::CTKReportDataManager(CTKReportDataManagerTarget* pTarget) : m_pTarget(pTarget) {}

// Unbind runs while the members still exist, because the sink calls back into this manager until
// it is unadvised. The delete list and the index hold records and are emptied here too.
CTKReportDataManager::~CTKReportDataManager() {
  m_arrComErrors.clear();
  if (m_pDeleteRecords) {
    m_pDeleteRecords->RemoveAll();
    m_pDeleteRecords.Reset();
  }
  Unbind();
  ClearIndex();
  m_pConnection = nullptr;
  m_pDataSource = nullptr;
  m_arrComErrors.clear();
}

// ---- errors ----------------------------------------------------------------------------------

void CTKReportDataManager::AddComError(const _com_error& e) {
  // The list holds three errors at most. When it is full the newest entry is reused, so after A,
  // B, C a further D leaves A, B, D: the first causes stay, and the latest error is the next one
  // fetched.
  std::unique_ptr<TK_REPORTDATAMANAGER_COM_ERROR> entry;
  if (m_arrComErrors.size() >= 3) {
    entry = std::move(m_arrComErrors.back());
    m_arrComErrors.pop_back();
  } else {
    entry = std::make_unique<TK_REPORTDATAMANAGER_COM_ERROR>();
  }
  entry->hResult = e.Error();
  entry->strMessage = e.ErrorMessage();
  _bstr_t description = e.Description();
  const char16_t* text = description;
  // An error without a description gives a null pointer here, which must not reach the string
  // assignment.
  entry->strDescription = text ? text : u"";
  m_arrComErrors.push_back(std::move(entry));
}

// Takes the newest error off the list, so repeated calls walk back to the oldest. With an empty
// list the result is a default-constructed entry.
TK_REPORTDATAMANAGER_COM_ERROR CTKReportDataManager::GetLastComError() {
  TK_REPORTDATAMANAGER_COM_ERROR result;
  if (m_arrComErrors.empty()) return result;
  result = *m_arrComErrors.back();
  m_arrComErrors.pop_back();
  return result;
}

// ---- the bookmark index ---------------------------------------------------------------------

CTKReportDataManager::BookmarkKey CTKReportDataManager::MakeBookmarkKey(const VARIANT& bookmark) {
  // The key joins the type and the value, so 5 as VT_I4 and 5 as VT_I8 are different keys. A type
  // with no case below gives VT_EMPTY, which is never stored in the index.
  BookmarkKey key;
  key.vt = bookmark.vt;
  switch (bookmark.vt) {
    case VT_I1:
    case VT_UI1:
      key.bits = bookmark.bVal;
      break;
    case VT_I2:
    case VT_UI2:
      // The unsigned cast prevents sign extension: -1 as VT_I2 gives 65535, and the type in the
      // key keeps it apart from a VT_UI2 of 65535.
      key.bits = static_cast<unsigned short>(bookmark.iVal);
      break;
    case VT_BOOL:
      // VARIANT_TRUE is -1; any non-zero value is brought to 1 so that equal truths share a key.
      key.bits = bookmark.boolVal != 0;
      break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
      key.bits = static_cast<unsigned int>(bookmark.lVal);
      break;
    case VT_I8:
    case VT_UI8:
    case VT_CY:
      key.bits = static_cast<unsigned long long>(bookmark.llVal);
      break;
    case VT_R4: {
      // Either zero is +0, as the bookmarks compare equal.
      float value = bookmark.fltVal == 0 ? 0.0f : bookmark.fltVal;
      // The four bytes are copied into an integer of their own size first and then widened, so the
      // upper half of key.bits is zero and not left over.
      unsigned int bits;
      std::memcpy(&bits, &value, sizeof bits);
      key.bits = bits;
      break;
    }
    case VT_R8:
    case VT_DATE: {
      double value = bookmark.dblVal == 0 ? 0.0 : bookmark.dblVal;
      std::memcpy(&key.bits, &value, sizeof key.bits);
      break;
    }
    case VT_BSTR:
      // The length comes from the BSTR itself, so embedded null characters count. A null BSTR
      // gives the same key as an empty string.
      if (bookmark.bstrVal) key.text.assign(bookmark.bstrVal, SysStringLen(bookmark.bstrVal));
      break;
    default:
      key.vt = VT_EMPTY;  // looked for by a walk
      break;
  }
  return key;
}

void CTKReportDataManager::IndexRecord(CTKReportRecord* pRecord) {
  // Records made before the index exists join it when it is built.
  if (!pRecord || !m_bIndexBuilt) return;
  BookmarkKey key = MakeBookmarkKey(pRecord->GetBookmark());
  // A record with an empty bookmark, or one of a type without a key, stays out of the index; only
  // the walk in FindRecordByBookmark could reach the latter.
  if (key.vt == VT_EMPTY) return;
  auto [it, inserted] = m_mapBookmarks.try_emplace(std::move(key), pRecord);
  // When two records share a bookmark, the one indexed last wins.
  if (!inserted) it->second = CTKRefPtr(pRecord);
}

// The entry is looked up by the record's present bookmark, so that must not change between
// indexing and this call. An entry that now belongs to another record with the same bookmark is
// left alone.
void CTKReportDataManager::UnindexRecord(CTKReportRecord* pRecord) {
  if (!pRecord) return;
  auto it = m_mapBookmarks.find(MakeBookmarkKey(pRecord->GetBookmark()));
  if (it == m_mapBookmarks.end() || it->second.Get() != pRecord) return;
  m_mapBookmarks.erase(it);
}

// With the flag down IndexRecord does nothing, and the next keyed search builds the index anew.
void CTKReportDataManager::ClearIndex() {
  m_mapBookmarks.clear();
  m_bIndexBuilt = FALSE;
}

void CTKReportDataManager::RebuildIndex() {
  ClearIndex();
  CTKReportRecords* records = m_pTarget ? m_pTarget->GetRecords() : nullptr;
  if (!records || records->IsVirtualMode()) return;
  // Must be set before the loop: IndexRecord returns at once while the index counts as not built.
  m_bIndexBuilt = TRUE;
  m_mapBookmarks.reserve(static_cast<size_t>(records->GetCount()));
  // Only the grid's top-level records: a child's collection may go away
  // with its parent, so children are found by a walk.
  for (int i = 0; i < records->GetCount(); ++i) IndexRecord(records->GetAt(i));
}

// Tries the index, rebuilds it at most once, and then walks the records. A bookmark that is not in
// the grid therefore costs a full rebuild and a walk, even when the index was already built.
CTKReportRecord* CTKReportDataManager::FindRecordByBookmark(const VARIANT& vtBookmark) {
  CTKReportRecords* records = m_pTarget ? m_pTarget->GetRecords() : nullptr;
  if (!records || IsEmptyBookmark(vtBookmark)) return nullptr;
  BookmarkKey key = MakeBookmarkKey(vtBookmark);
  if (key.vt != VT_EMPTY && !records->IsVirtualMode()) {
    // An entry counts only while its record is still in the grid, at its
    // place, with this bookmark.
    auto current = [&]() -> CTKReportRecord* {
      auto it = m_mapBookmarks.find(key);
      if (it == m_mapBookmarks.end()) return nullptr;
      CTKReportRecord* record = it->second.Get();
      // The entry's reference keeps a removed record alive, so finding it in the map does not
      // prove that the grid still has it; its collection and position are checked as well.
      if (record->GetRecords() != records || records->GetAt(record->GetIndex()) != record) return nullptr;
      return pv::VariantEquals(record->GetBookmark(), vtBookmark) ? record : nullptr;
    };
    // Built on the first search (binding does not pay for it), and again
    // when an entry is missing or stale.
    const bool fresh = !m_bIndexBuilt;
    if (fresh) RebuildIndex();
    if (CTKReportRecord* found = current()) return found;
    // An index built just now would come out the same again, so only an older one is rebuilt.
    if (!fresh) {
      RebuildIndex();
      if (CTKReportRecord* found = current()) return found;
    }
  }
  // The walk serves what the index does not hold: child records, virtual mode and bookmark types
  // without a key.
  return records->FindRecordByBookmark(vtBookmark, TRUE);
}

// ---- binding ---------------------------------------------------------------------------------

void CTKReportDataManager::ResetControl() {
  // The index and the delete list hold references to the old records, so both are emptied before
  // the grid drops its content.
  ClearIndex();
  if (m_pDeleteRecords) m_pDeleteRecords->RemoveAll();
  if (!m_pTarget) return;
  m_pTarget->RemoveAllColumns();
  m_pTarget->ResetContent(TRUE);
}

// Detaches the sink and then drops the recordset. The order matters: the connection point is
// reached through m_pDataSource, so that pointer must still be set when Unadvise is called.
void CTKReportDataManager::Unbind() {
  try {
    if (m_pRstEvent) {
      if (m_pDataSource) {
        IConnectionPointContainerPtr container;
        if (SUCCEEDED(m_pDataSource->QueryInterface(__uuidof(IConnectionPointContainer),
                                                    reinterpret_cast<void**>(&container))) &&
            container) {
          IConnectionPointPtr point;
          if (SUCCEEDED(container->FindConnectionPoint(__uuidof(RecordsetEvents), &point)) && point)
            point->Unadvise(m_dwRsEventConnectionPoint);
        }
      }
      // Gives back the reference DataBind obtained through QueryInterface; the connection point's
      // own reference is a separate one.
      m_pRstEvent->Release();
      m_pRstEvent = nullptr;
      m_dwRsEventConnectionPoint = 0;
    }
    m_pDataSource = nullptr;
  } catch (const _com_error& e) {
    AddComError(e);
  }
}

// Only stores the recordset; nothing is loaded until DataBind. A former source is unbound first,
// since its sink could not be found for Unadvise once the pointer is replaced.
void CTKReportDataManager::SetDataSource(_RecordsetPtr pDataSource) {
  if (m_pDataSource) Unbind();
  m_pDataSource = pDataSource;
}

_RecordsetPtr CTKReportDataManager::GetDataSource() { return m_pDataSource; }

// Columns come before records, and the sink is attached last, so the moves of the initial load
// raise no events in it. A failure returns FALSE without undoing the steps already done.
BOOL CTKReportDataManager::DataBind() {
  if (!m_pDataSource) return FALSE;
  try {
    m_pConnection = nullptr;
    _variant_t connection;
    HRESULT hr = m_pDataSource->get_ActiveConnection(&connection);
    if (SUCCEEDED(hr) && connection.vt != VT_EMPTY && connection.vt != VT_NULL) {
      // Only object variants are queried. IDispatch derives from IUnknown, so punkVal is valid for
      // either type.
      IUnknown* unknown = (connection.vt == VT_DISPATCH || connection.vt == VT_UNKNOWN) ? connection.punkVal : nullptr;
      HRESULT qi = unknown ? unknown->QueryInterface(__uuidof(_Connection), reinterpret_cast<void**>(&m_pConnection))
                           : E_NOINTERFACE;
      // An object that is no connection is tolerated and leaves m_pConnection null. Any other
      // failure is thrown so that the handler below records it.
      if (FAILED(qi) && qi != E_NOINTERFACE) _com_issue_error(qi);
    }

    // A sink left by an earlier bind would deliver every event twice.
    if (m_pRstEvent) {
      // Unbind also clears m_pDataSource, so the recordset is held here and put back.
      _RecordsetPtr keep = m_pDataSource;
      Unbind();
      m_pDataSource = keep;
    }

    ResetControl();
    if (FAILED(CreateColumns())) return FALSE;
    if (FAILED(CreateReportRecords(m_pDataSource, FALSE))) return FALSE;
    if (m_pTarget) m_pTarget->RebuildRows();

    auto* sink = new CRstEvent(this);
    IUnknown* sinkUnknown = nullptr;
    // This query takes the sink's first reference, which passes to m_pRstEvent and is released in
    // Unbind.
    hr = sink->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&sinkUnknown));
    if (FAILED(hr)) {
      sink->AddRef();
      sink->Release();  // frees the uncounted sink
      return FALSE;
    }
    m_pRstEvent = sink;
    IConnectionPointContainerPtr container;
    hr = m_pDataSource->QueryInterface(__uuidof(IConnectionPointContainer), reinterpret_cast<void**>(&container));
    if (FAILED(hr) || !container) return FALSE;
    IConnectionPointPtr point;
    hr = container->FindConnectionPoint(__uuidof(RecordsetEvents), &point);
    container = nullptr;
    // Advise fills in the cookie that Unbind later hands to Unadvise.
    if (SUCCEEDED(hr) && point) hr = point->Advise(sinkUnknown, &m_dwRsEventConnectionPoint);
    return SUCCEEDED(hr);
  } catch (const _com_error& e) {
    AddComError(e);
    return FALSE;
  } catch (...) {
    return FALSE;
  }
}

// Column i shows item i, which holds field i. Loading, refreshing and write-back all rely on this
// shared numbering.
HRESULT CTKReportDataManager::CreateColumns() {
  if (!m_pDataSource) return E_FAIL;
  HRESULT hr = S_OK;
  try {
    FieldsPtr fields;
    long count = 0;
    hr = GetFields(m_pDataSource, fields, count);
    if (FAILED(hr) || count == 0) return hr;
    for (long i = 0; i < count; ++i) {
      FieldPtr field;
      hr = GetField(fields, i, field);
      if (FAILED(hr)) break;
      BSTR name = nullptr;
      hr = field->get_Name(&name);
      if (FAILED(hr)) break;
      // The false argument makes the wrapper take over the string from get_Name without copying
      // it, and free it.
      _bstr_t caption(name, false);
      const char16_t* text = caption;
      auto column = CTKRefPtr<CTKReportColumn>::Adopt(
          new CTKReportColumn(static_cast<int>(i), text ? text : u"", 100, TRUE, -1, TRUE, TRUE));
      // A text cell takes no more than its field holds: the database would
      // refuse the rest only when the cell is left, and the typing with it.
      DataTypeEnum type = adEmpty;
      long size = 0;
      // A text field declared with 50 characters limits typing to 50; one declared with 4000 sets
      // no limit. If the type or size cannot be read, only the limit is lost and the column is
      // still added.
      if (SUCCEEDED(field->get_Type(&type)) && IsSizedText(type) && SUCCEEDED(field->get_DefinedSize(&size)) &&
          size > 0 && size <= kLongestSizedText)
        column->GetEditOptions()->m_nMaxLength = static_cast<int>(size);
      if (m_pTarget) m_pTarget->AddColumn(column.Detach());  // the grid takes the new column's reference
    }
  } catch (const _com_error& e) {
    AddComError(e);
    // The wrapper calls throw while hr may still hold an earlier success, which must not be
    // returned as the outcome.
    if (!FAILED(hr)) hr = E_FAIL;
  } catch (...) {
    hr = E_FAIL;
  }
  return hr;
}

// Walks from the first row to the end and leaves the recordset there. DataBind passes FALSE and
// rebuilds the rows once after the load; the sink passes TRUE for rows added later.
HRESULT CTKReportDataManager::CreateReportRecords(_RecordsetPtr pRecordset, BOOL bAddNow) {
  if (!pRecordset) return E_FAIL;
  HRESULT hr = S_OK;
  try {
    FieldsPtr fields;
    long count = 0;
    hr = GetFields(pRecordset, fields, count);
    if (FAILED(hr)) return hr;
    if (count == 0) return S_OK;
    long rows = 0;
    hr = pRecordset->get_RecordCount(&rows);
    if (FAILED(hr)) return hr;
    // -1 means the count is not known: the walk to the end tells.
    if (rows == 0) return E_FAIL;
    pRecordset->MoveFirst();
    if (rows < 0 && pRecordset->GetadoEOF()) return E_FAIL;
    // The field objects follow the current row: looked up once.
    std::vector<FieldPtr> fieldList(static_cast<size_t>(count));
    // Counts the leading fields that could be fetched. If the one at index 3 of 5 fails, every
    // record gets the items 0 to 2.
    long found = 0;
    while (found < count && SUCCEEDED(GetField(fields, found, fieldList[static_cast<size_t>(found)]))) ++found;
    while (!pRecordset->GetadoEOF()) {
      const auto record = CTKRefPtr<CTKReportRecord>::Adopt(new CTKReportRecord);
      record->ReserveItems(static_cast<int>(found));  // one block for the items' pointers
      // An unreadable value ends this record's items, but the record is still added with those
      // before it.
      for (long i = 0; i < found; ++i) {
        auto item = CTKRefPtr<CTKReportRecordItemVariant>::Adopt(new CTKReportRecordItemVariant);
        // Read straight into the item's value: no copy of the text.
        if (FAILED(fieldList[static_cast<size_t>(i)]->get_Value(&item->m_oleValue))) break;
        record->AddItem(std::move(item));  // the record takes the new item's reference
      }
      _variant_t bookmark;
      hr = pRecordset->get_Bookmark(&bookmark);
      // Without a bookmark the record could not be tied to its row, so the load stops and this
      // record is dropped; those already added stay.
      if (FAILED(hr)) break;
      record->SetBookmark(bookmark);
      if (m_pTarget) {
        if (bAddNow) m_pTarget->AddRecordEx(record.Get());
        else m_pTarget->AddRecord(record.Get());
        // The bookmark must be set by now, as it is the key. During a bind the index is not built
        // and this does nothing; for later additions it keeps the index current.
        IndexRecord(record.Get());
      }
      pRecordset->MoveNext();
    }
  } catch (const _com_error& e) {
    AddComError(e);
    if (!FAILED(hr)) hr = E_FAIL;
  } catch (...) {
    hr = E_FAIL;
  }
  return hr;
}

// Runs a step for every row of the recordset that has a record in the grid and skips the others.
// The record is not touched after the step, so the step may remove it. Exceptions from the step
// end the walk with a failure.
template <class Each>
HRESULT CTKReportDataManager::ForEachBookmarkedRecord(_RecordsetPtr pRecordset, Each onRecord) {
  HRESULT hr = S_OK;
  try {
    long rows = 0;
    hr = pRecordset->get_RecordCount(&rows);
    if (FAILED(hr)) return hr;
    // Only a count known to be zero fails here; an unknown count of -1 goes on to the walk.
    if (rows == 0) return E_FAIL;
    pRecordset->MoveFirst();
    while (!pRecordset->GetadoEOF()) {
      _variant_t bookmark;
      hr = pRecordset->get_Bookmark(&bookmark);
      if (FAILED(hr)) break;
      if (CTKReportRecord* record = FindRecordByBookmark(bookmark)) onRecord(record);
      pRecordset->MoveNext();
    }
  } catch (const _com_error& e) {
    AddComError(e);
    if (!FAILED(hr)) hr = E_FAIL;
  } catch (...) {
    hr = E_FAIL;
  }
  return hr;
}

// Copies field i into item i of each matching record. A missing item, one of another kind or an
// unreadable field ends the copying for that record, which is still refreshed with what it got.
HRESULT CTKReportDataManager::UpdateReportRecords(_RecordsetPtr pRecordset) {
  if (!pRecordset || !m_pTarget || !m_pTarget->GetRecords()) return E_FAIL;
  FieldsPtr fields;
  long count = 0;
  if (const HRESULT hr = GetFields(pRecordset, fields, count); FAILED(hr)) return hr;
  return ForEachBookmarkedRecord(pRecordset, [&](CTKReportRecord* pRecord) {
    for (long i = 0; i < count; ++i) {
      auto* item = dynamic_cast<CTKReportRecordItemVariant*>(pRecord->GetItem(static_cast<int>(i)));
      if (!item) break;
      FieldPtr field;
      _variant_t value;
      if (FAILED(GetField(fields, i, field)) || FAILED(field->get_Value(&value))) break;
      item->SetValue(value);
    }
    m_pTarget->UpdateRecord(pRecord, TRUE);
  });
}

// Callers must have checked m_pTarget. The hold is needed because UnindexRecord reads the bookmark
// after the grid has let the record go.
void CTKReportDataManager::RemoveIndexedRecord(CTKReportRecord* pRecord) {
  const CTKRefPtr holdRecord(pRecord);  // alive until its index entry is gone too
  m_pTarget->RemoveRecordEx(pRecord);
  UnindexRecord(pRecord);
}

// First half of a delete: gathers the records while the rows can still be read, for
// DeleteReportRecords to remove on completion. The list is emptied before any check, so a failure
// here cannot leave an earlier delete's records in it.
HRESULT CTKReportDataManager::PrepareDeleteReportRecords(_RecordsetPtr pRecordset) {
  if (m_pDeleteRecords) m_pDeleteRecords->RemoveAll();
  else m_pDeleteRecords = CTKRefPtr<CTKReportRecords>::Adopt(new CTKReportRecords(TRUE));
  if (!pRecordset || !m_pTarget || !m_pTarget->GetRecords()) return E_FAIL;
  return ForEachBookmarkedRecord(pRecordset, [this](CTKReportRecord* pRecord) { m_pDeleteRecords->Add(pRecord); });
}

// Called when an undone delete completes, so that the records gathered for it stay in the grid.
void CTKReportDataManager::ClearDeleteList() {
  if (m_pDeleteRecords) m_pDeleteRecords->RemoveAll();
}

// Second half of a delete: needs no recordset, only the list gathered beforehand. Without such a
// list it fails; with an empty one it succeeds and removes nothing.
HRESULT CTKReportDataManager::DeleteReportRecords() {
  if (!m_pDeleteRecords) return E_FAIL;
  for (int i = 0; i < m_pDeleteRecords->GetCount(); ++i) {
    CTKReportRecord* record = m_pDeleteRecords->GetAt(i);
    if (!record || !m_pTarget) continue;
    RemoveIndexedRecord(record);
  }
  m_pDeleteRecords->RemoveAll();
  return S_OK;
}

// Removes during the walk, without the delete list, so the rows must still be readable when this
// is called.
HRESULT CTKReportDataManager::RemoveReportRecords(_RecordsetPtr pRecordset) {
  if (!pRecordset || !m_pTarget || !m_pTarget->GetRecords()) return E_FAIL;
  return ForEachBookmarkedRecord(pRecordset, [this](CTKReportRecord* pRecord) { RemoveIndexedRecord(pRecord); });
}

// ---- write-back ------------------------------------------------------------------------------

void CTKReportDataManager::CancelPendingUpdate() {
  if (!m_pDataSource) return;
  EditModeEnum mode = adEditNone;
  // If the edit mode cannot be read, the cancel is tried anyway. The raw call returns its failure
  // instead of throwing, which lets the exception handlers use this method.
  if (FAILED(m_pDataSource->get_EditMode(&mode)) || mode != adEditNone) m_pDataSource->raw_CancelUpdate();
}

// Turns a success code into E_FAIL, since a call that threw may have left hr at the result of the
// step before it.
HRESULT CTKReportDataManager::DropPendingUpdate(HRESULT hr) {
  CancelPendingUpdate();
  return FAILED(hr) ? hr : E_FAIL;
}

HRESULT CTKReportDataManager::CommitPendingUpdate() {
  try {
    m_pDataSource->Update();
  } catch (const _com_error& e) {
    AddComError(e);
    // A failed Update leaves the row in edit mode, and a later move of the recordset would try to
    // write it again.
    CancelPendingUpdate();
    return E_FAIL;
  }
  return S_OK;
}

// Writes one item to the field with the same index in the record's row and commits at once.
// Returns before the put need no cancel, as nothing is pending yet.
HRESULT CTKReportDataManager::UpdateField(CTKReportRecordItem* pItem) {
  LocalUpdateScope local(m_bLocalUpdate);
  CTKReportRecord* record = pItem ? pItem->GetRecord() : nullptr;
  HRESULT hr = S_OK;
  try {
    FieldsPtr fields;
    long count = 0;
    hr = GetFieldsOfRecord(m_pDataSource, record, fields, count);
    if (FAILED(hr)) return hr;
    int index = record->IndexOf(pItem);
    if (index < 0 || index >= count) return E_FAIL;
    FieldPtr field;
    hr = GetField(fields, index, field);
    if (FAILED(hr)) return hr;
    long attributes = 0;
    DataTypeEnum type = adEmpty;
    if (FAILED(hr = field->get_Attributes(&attributes)) || FAILED(hr = field->get_Type(&type))) return hr;
    auto* variantItem = dynamic_cast<CTKReportRecordItemVariant*>(pItem);
    // Long binary fields and items that are not variant items are refused before anything is put.
    if (!IsWritable(attributes) || type == adLongVarBinary || !variantItem) return E_FAIL;
    hr = field->put_Value(variantItem->GetValue());
    if (FAILED(hr)) {
      // The field's reason (a value out of its range, of the wrong type) is
      // kept with the other errors, for the owner to tell.
      IErrorInfo* info = nullptr;
      // The error object must be fetched before CancelPendingUpdate makes further COM calls that
      // could replace it. S_FALSE means there is none; otherwise _com_error takes over the
      // reference.
      if (GetErrorInfo(0, &info) != S_OK) info = nullptr;
      AddComError(_com_error(hr, info));
      CancelPendingUpdate();
      return hr;
    }
    return CommitPendingUpdate();
  } catch (const _com_error& e) {
    AddComError(e);
    return DropPendingUpdate(hr);
  } catch (...) {
    return DropPendingUpdate(E_FAIL);
  }
}

// Writes all writable fields, or only that of pItemChanged when one is given, and commits them
// with a single Update or not at all.
HRESULT CTKReportDataManager::UpdateRecord(CTKReportRecord* pRecord, CTKReportRecordItem* pItemChanged) {
  LocalUpdateScope local(m_bLocalUpdate);
  HRESULT hr = S_OK;
  try {
    FieldsPtr fields;
    long count = 0;
    hr = GetFieldsOfRecord(m_pDataSource, pRecord, fields, count);
    if (FAILED(hr)) return hr;
    if (count == 0) return E_FAIL;
    // Two kinds of failure are kept apart: a field or item that cannot be reached ends the loop,
    // while a refused value lets it go on to the next field.
    bool stoppedEarly = false;
    HRESULT firstFailure = S_OK;
    for (long i = 0; i < count; ++i) {
      FieldPtr field;
      long attributes = 0;
      DataTypeEnum type = adEmpty;
      if (FAILED(hr = GetField(fields, i, field)) || FAILED(hr = field->get_Attributes(&attributes)) ||
          FAILED(hr = field->get_Type(&type))) {
        stoppedEarly = true;
        break;
      }
      if (!IsWritable(attributes) || type == adLongVarBinary) continue;
      CTKReportRecordItem* item = pRecord->GetItem(static_cast<int>(i));
      if (!item) {
        stoppedEarly = true;
        break;
      }
      if (pItemChanged && pItemChanged != item) continue;
      auto* variantItem = dynamic_cast<CTKReportRecordItemVariant*>(item);
      hr = variantItem ? field->put_Value(variantItem->GetValue()) : E_INVALIDARG;
      // Every put must succeed: a row with some of its values is not
      // written.
      if (FAILED(hr) && SUCCEEDED(firstFailure)) firstFailure = hr;
    }
    if (stoppedEarly || FAILED(firstFailure)) {
      CancelPendingUpdate();
      // A later put that worked has overwritten hr, so the first refusal is kept separately: if
      // fields 1 and 3 are refused, field 1's code is returned.
      if (FAILED(firstFailure)) return firstFailure;
      // A missing item stops the loop with hr still at success, hence the E_FAIL.
      return FAILED(hr) ? hr : E_FAIL;
    }
    return CommitPendingUpdate();
  } catch (const _com_error& e) {
    AddComError(e);
    return DropPendingUpdate(hr);
  } catch (...) {
    return DropPendingUpdate(E_FAIL);
  }
}

// On success with bAddToReport and a grid present, the caller's reference to pRecord is used up;
// in all other cases, failures included, it stays with the caller.
HRESULT CTKReportDataManager::AddRecord(CTKReportRecord* pRecord, BOOL bAddToReport) {
  // The sink ignores this AddNew because of the flag, so the record reaches the grid only through
  // the last step below.
  LocalUpdateScope local(m_bLocalUpdate);
  if (!pRecord || !m_pDataSource) return E_FAIL;
  // Starts a blank row, which the loop then fills field by field. The raw call returns its
  // failure, and at this point there is nothing to cancel.
  HRESULT hr = m_pDataSource->raw_AddNew(vtMissing, vtMissing);
  if (FAILED(hr)) return hr;
  // From here on every failure drops the pending new row.
  try {
    FieldsPtr fields;
    long count = 0;
    hr = GetFields(m_pDataSource, fields, count);
    if (FAILED(hr)) {
      CancelPendingUpdate();
      return hr;
    }
    for (long i = 0; i < count; ++i) {
      FieldPtr field;
      long attributes = 0;
      if (FAILED(hr = GetField(fields, i, field)) || FAILED(hr = field->get_Attributes(&attributes))) break;
      if (!IsWritable(attributes)) continue;
      auto* item = pRecord->GetItem(static_cast<int>(i));
      if (!item) {
        // GetItem gives no code of its own, and hr still holds a success here that would let the
        // incomplete row be committed.
        hr = E_FAIL;
        break;
      }
      auto* variantItem = dynamic_cast<CTKReportRecordItemVariant*>(item);
      hr = variantItem ? field->put_Value(variantItem->GetValue()) : E_INVALIDARG;
      if (FAILED(hr)) break;
    }
    if (FAILED(hr)) {
      CancelPendingUpdate();
      return hr;
    }
    _variant_t bookmark;
    hr = m_pDataSource->get_Bookmark(&bookmark);
    if (FAILED(hr)) {
      CancelPendingUpdate();
      return hr;
    }
    pRecord->SetBookmark(bookmark);
    if (FAILED(CommitPendingUpdate())) {
      // The row was never written, so its bookmark is withdrawn. With an empty one, UpdateRecord
      // and DeleteRecord refuse the record instead of acting on some other row.
      pRecord->SetBookmark(COleVariant());
      return E_FAIL;
    }
  } catch (const _com_error& e) {
    AddComError(e);
    pRecord->SetBookmark(COleVariant());
    return DropPendingUpdate(hr);
  } catch (...) {
    pRecord->SetBookmark(COleVariant());
    return DropPendingUpdate(E_FAIL);
  }
  if (bAddToReport && m_pTarget) {
    // The caller's reference is taken over here and goes once the grid
    // holds its own.
    const auto pCallers = CTKRefPtr<CTKReportRecord>::Adopt(pRecord);
    m_pTarget->AddRecordEx(pRecord);
    IndexRecord(pRecord);
  }
  return S_OK;
}

// Builds a record with one item per field and adds it nowhere. Its values are those of the first
// row, or zeros when there are no rows, and it has no bookmark until AddRecord gives it one. The
// caller owns the one reference returned; on failure *ppRecord is untouched. A recordset with rows
// is left on its first row.
HRESULT CTKReportDataManager::CreateEmptyRecord(CTKReportRecord** ppRecord) {
  if (!m_pDataSource || !ppRecord) return E_FAIL;
  auto record = CTKRefPtr<CTKReportRecord>::Adopt(new CTKReportRecord);
  HRESULT hr = S_OK;
  bool complete = false;
  try {
    FieldsPtr fields;
    long count = 0;
    long rows = 0;
    if (SUCCEEDED(hr = GetFields(m_pDataSource, fields, count)) &&
        SUCCEEDED(hr = m_pDataSource->get_RecordCount(&rows))) {
      // Also true for an unknown count of -1; the branch below corrects it once the first move
      // shows whether there is a row.
      bool fromRow = rows != 0;
      if (rows > 0) {
        m_pDataSource->MoveFirst();
        if (m_pDataSource->GetadoEOF()) hr = E_FAIL;
      } else if (rows < 0) {
        // An unknown count: the first row when there is one, else zeros.
        m_pDataSource->MoveFirst();
        fromRow = !m_pDataSource->GetadoEOF();
      }
      long made = 0;
      for (long i = 0; SUCCEEDED(hr) && i < count; ++i) {
        FieldPtr field;
        if (FAILED(hr = GetField(fields, i, field))) break;
        COleVariant value;
        if (fromRow) {
          _variant_t current;
          if (FAILED(hr = field->get_Value(&current))) break;
          value = current;
        } else {
          DataTypeEnum type = adEmpty;
          if (FAILED(hr = field->get_Type(&type))) break;
          value = ZeroValueOf(type);
        }
        record->AddItem(new CTKReportRecordItemVariant(value));
        ++made;
      }
      // A record is handed out only with all its items, as write-back matches items to fields by
      // index. With no fields, 0 == 0 holds and an item-less record is returned.
      complete = SUCCEEDED(hr) && made == count;
    }
  } catch (const _com_error& e) {
    AddComError(e);
    if (!FAILED(hr)) hr = E_FAIL;
  } catch (...) {
    hr = E_FAIL;
  }
  if (!complete) return FAILED(hr) ? hr : E_FAIL;
  *ppRecord = record.Detach();
  return S_OK;
}

HRESULT CTKReportDataManager::DeleteRecord(CTKReportRecord* pRecord) {
  if (!pRecord || IsEmptyBookmark(pRecord->GetBookmark()) || !m_pDataSource) return E_FAIL;
  // Delete acts on the current row, so the record's row must be made current first.
  HRESULT hr = m_pDataSource->put_Bookmark(pRecord->GetBookmark());
  if (FAILED(hr)) return hr;
  try {
    // Not a local update: the recordset's delete events remove the record
    // from the grid through the sink.
    m_pDataSource->Delete(adAffectCurrent);
  } catch (const _com_error& e) {
    AddComError(e);
    CancelPendingUpdate();
    return E_FAIL;
  } catch (...) {
    CancelPendingUpdate();
    return E_FAIL;
  }
  return S_OK;
}

// ---- the event sink --------------------------------------------------------------------------

STDMETHODIMP CTKReportDataManager::CRstEvent::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Both interfaces get the same pointer, and any other request leaves *ppv null, as COM requires.
  if (riid == IID_IUnknown || riid == __uuidof(RecordsetEventsVt)) {
    *ppv = static_cast<RecordsetEventsVt*>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CTKReportDataManager::CRstEvent::Release() {
  // The count is kept in a local because the member is gone once the object has deleted itself.
  ULONG count = --m_cRef;
  if (count == 0) delete this;
  return count;
}

// An empty stack gives 0, which matches no reason, so a completion without a recorded start falls
// to the default case and changes nothing.
EventReasonEnum CTKReportDataManager::CRstEvent::PopReason() {
  if (m_arrReasons.empty()) return static_cast<EventReasonEnum>(0);
  EventReasonEnum reason = m_arrReasons.back();
  m_arrReasons.pop_back();
  return reason;
}

STDMETHODIMP CTKReportDataManager::CRstEvent::WillChangeField(long, VARIANT, EventStatusEnum* adStatus, _Recordset*) {
  // This status tells ADO to stop sending the event. Field changes need no handling, since the
  // record events cover them.
  if (adStatus) *adStatus = adStatusUnwantedEvent;
  return S_OK;
}

STDMETHODIMP CTKReportDataManager::CRstEvent::FieldChangeComplete(long, VARIANT, Error*, EventStatusEnum* adStatus,
                                                                  _Recordset*) {
  if (adStatus) *adStatus = adStatusUnwantedEvent;
  return S_OK;
}

// Records why a row is about to change, because the completion that acts on it arrives as
// adRsnUpdate whatever began the change. An edit pushes adRsnFirstChange here, and the later
// completion pops it and refreshes the record.
STDMETHODIMP CTKReportDataManager::CRstEvent::WillChangeRecord(EventReasonEnum adReason, long, EventStatusEnum*,
                                                               _Recordset* pRecordset) {
  if (m_pDataManager->IsLocalUpdate()) return S_OK;
  switch (adReason) {
    case adRsnDelete:
      m_arrReasons.push_back(adReason);
      // Done now, before the delete, since the records are found by the bookmarks of rows that
      // will be gone on completion.
      m_pDataManager->PrepareDeleteReportRecords(pRecordset);
      break;
    // Neither is pushed: an update completes a reason that is already stacked, and a resynch is
    // handled on completion without one.
    case adRsnUpdate:
    case adRsnResynch:
      break;
    case adRsnUndoAddNew:
    case adRsnUndoUpdate: {
      // The change being undone will never complete: forget its reason,
      // or a later update would act on it.
      EventReasonEnum undone = adReason == adRsnUndoAddNew ? adRsnAddNew : adRsnFirstChange;
      // Only the top of the stack is looked at, so a reason stacked for a different change is not
      // lost.
      if (!m_arrReasons.empty() && m_arrReasons.back() == undone) m_arrReasons.pop_back();
      break;
    }
    default:
      m_arrReasons.push_back(adReason);
      break;
  }
  return S_OK;
}

STDMETHODIMP CTKReportDataManager::CRstEvent::RecordChangeComplete(EventReasonEnum adReason, long, Error*,
                                                                   EventStatusEnum* adStatus, _Recordset* pRecordset) {
  // The manager's own writes pushed nothing, so they pop nothing either.
  if (m_pDataManager->IsLocalUpdate()) return S_OK;
  if (adStatus && *adStatus == adStatusErrorsOccurred) {
    // The failed change still has its reason stacked; leaving it there would make the next
    // completion act on the wrong one.
    PopReason();
    return S_OK;
  }
  if (adReason == adRsnUpdate) {
    switch (PopReason()) {
      case adRsnAddNew:
        m_pDataManager->CreateReportRecords(pRecordset, TRUE);
        break;
      case adRsnDelete:
        m_pDataManager->DeleteReportRecords();
        break;
      // An edit of an existing row starts with its first change.
      case adRsnUpdate:
      case adRsnFirstChange:
        m_pDataManager->UpdateReportRecords(pRecordset);
        break;
      case adRsnUndoDelete:
        m_pDataManager->ClearDeleteList();
        break;
      default:
        break;
    }
  } else if (adReason == adRsnResynch) {
    // No pop here, since a resynch pushed no reason.
    m_pDataManager->UpdateReportRecords(pRecordset);
  }
  return S_OK;
}

STDMETHODIMP CTKReportDataManager::CRstEvent::WillChangeRecordset(EventReasonEnum, EventStatusEnum* adStatus,
                                                                  _Recordset*) {
  if (adStatus) *adStatus = adStatusUnwantedEvent;
  return S_OK;
}

STDMETHODIMP CTKReportDataManager::CRstEvent::RecordsetChangeComplete(EventReasonEnum adReason, Error*,
                                                                      EventStatusEnum*, _Recordset*) {
  // Closing the recordset empties the grid, its columns, the index and the delete list. The status
  // is left alone so that ADO keeps sending this event.
  if (adReason == adRsnClose) m_pDataManager->ResetControl();
  return S_OK;
}

STDMETHODIMP CTKReportDataManager::CRstEvent::WillMove(EventReasonEnum, EventStatusEnum* adStatus, _Recordset*) {
  // Moves change no record, and the manager's own walks would raise this for each row, so it is
  // declined at the first call.
  if (adStatus) *adStatus = adStatusUnwantedEvent;
  return S_OK;
}

STDMETHODIMP CTKReportDataManager::CRstEvent::MoveComplete(EventReasonEnum, Error*, EventStatusEnum* adStatus,
                                                           _Recordset*) {
  if (adStatus) *adStatus = adStatusUnwantedEvent;
  return S_OK;
}

STDMETHODIMP CTKReportDataManager::CRstEvent::EndOfRecordset(VARIANT_BOOL*, EventStatusEnum* adStatus, _Recordset*) {
  // The walks test for the end of the recordset themselves, so this event has nothing to add.
  if (adStatus) *adStatus = adStatusUnwantedEvent;
  return S_OK;
}

STDMETHODIMP CTKReportDataManager::CRstEvent::FetchProgress(long, long, EventStatusEnum* adStatus, _Recordset*) {
  if (adStatus) *adStatus = adStatusUnwantedEvent;
  return S_OK;
}

STDMETHODIMP CTKReportDataManager::CRstEvent::FetchComplete(Error*, EventStatusEnum* adStatus, _Recordset*) {
  if (adStatus) *adStatus = adStatusUnwantedEvent;
  return S_OK;
}
