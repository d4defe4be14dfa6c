// The ADO connection: opening a file, statements, transactions; and the
// registration of the ADO classes.
#include <algorithm>
#include <mutex>

#include "platform/ado/ado_objects_private.h"

namespace pv::ado::objects {

// Parts are read left to right and the first one keyed Data Source, in any case, decides the
// result. For example, `Provider=x; Data Source = "C:\db\a.mdb"` skips the first part, then trims
// and unquotes the second and returns C:/db/a.mdb.
std::u16string DataSourceOf(const std::u16string& cs) {
  size_t i = 0;
  while (i < cs.size()) {
    size_t end = cs.find(u';', i);
    if (end == std::u16string::npos) end = cs.size();
    std::u16string part = cs.substr(i, end - i);
    // Advancing before the tests below lets each `continue` go straight to the next part. After
    // the last part this is one past the size, which ends the loop.
    i = end + 1;
    // Only the first '=' divides key from value, so a path may itself contain one.
    size_t eq = part.find(u'=');
    if (eq == std::u16string::npos) continue;
    auto trim = [](std::u16string s) {
      while (!s.empty() && s.front() <= u' ') s.erase(s.begin());
      while (!s.empty() && s.back() <= u' ') s.pop_back();
      return s;
    };
    std::u16string key = trim(part.substr(0, eq));
    std::u16string value = trim(part.substr(eq + 1));
    if (pv::ado::CompareNoCase(key, u"Data Source") != 0) continue;
    // The length test keeps a value that is a single quote mark from counting as its own closing
    // quote, where size() - 2 would wrap around.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // The callers compose Windows paths; '/' is the separator here.
    std::replace(value.begin(), value.end(), u'\\', u'/');
    // An empty value ends the search; a later Data Source part is not tried, and the failure below
    // is raised.
    if (value.empty()) break;
    return value;
  }
  Fail(pv::ado::kErrGeneric, u"The connection string does not name the database file (Data Source=...).");
}

// The kinds callers bind most are read in place, as FromVariant reads them.
Value NaturalValue(const VARIANT& v) {
  switch (v.vt) {
    case VT_I4:
      return Value::FromInt(v.lVal);
    case VT_I2:
      return Value::FromInt(v.iVal);
    case VT_I8:
      return Value::FromInt(v.llVal);
    case VT_R8:
      return Value::FromReal(v.dblVal);
    case VT_BSTR:
      return Value::FromText(FromBstr(v.bstrVal));
    default:
      // Other kinds take the general conversion. No column is known at this point, so the type is
      // Unknown and "?" is passed as the field name.
      return FromVariant(v, JetType::Unknown, u"?");
  }
}

// Values for `?` markers as given; the translator converts each for the
// column it is stored into or compared with.
std::vector<Value> ParameterValues(const VARIANT* values, long count) {
  // A null array is accepted when the count is 0. The negative test must come before the cast to
  // size_t, which would turn -1 into a huge reservation.
  if (count < 0 || (count > 0 && !values)) FailAdo(adErrInvalidArgument, u"The parameter values are missing.");
  std::vector<Value> params;
  params.reserve(static_cast<size_t>(count));
  for (long i = 0; i < count; ++i) params.push_back(NaturalValue(values[i]));
  return params;
}

// Hands `hr` back unchanged so that a guard can return the call directly. With no connection, only
// the thread's error object is set. SetErrorInfo holds its own reference, so the one from creation
// is released here.
HRESULT Report(ConnectionImpl* connection, HRESULT hr, const std::u16string& text) {
  IErrorInfo* info = pv::MakeErrorInfo(text.c_str(), kSource);
  SetErrorInfo(0, info);
  info->Release();
  if (connection) {
    // The collection holds the errors of the last failing operation.
    connection->errors()->raw_Clear();
    connection->errors()->Add(hr, text);
  }
  return hr;
}

// The result is borrowed: the reference taken by the query is dropped before returning, so the
// caller's own reference must keep the object alive. The dynamic_cast yields null for a
// _Connection implemented by some other class.
ConnectionImpl* AsConnection(IUnknown* unknown) {
  if (!unknown) return nullptr;
  _Connection* c = nullptr;
  if (FAILED(unknown->QueryInterface(__uuidof(_Connection), reinterpret_cast<void**>(&c))) || !c) return nullptr;
  auto* impl = dynamic_cast<ConnectionImpl*>(c);
  c->Release();
  return impl;
}

HRESULT ConnectionImpl::raw_Close() {
  return Guard(this, [&] {
    if (!db_) FailAdo(adErrObjectClosed, u"The connection is already closed.");
    // Open recordsets of the connection close with it.
    std::vector<RecordsetImpl*> open = open_;
    // The loop walks a copy because an Untrack during the closing erases from open_ and would
    // invalidate its iterators.
    for (RecordsetImpl* rs : open) CloseWithConnection(rs);
    open_.clear();
    // Pending changes are discarded, not committed, when a connection closes in mid-transaction.
    // This needs the database, so db_ is reset last.
    if (db_->InTransaction()) db_->RollbackTransaction();
    db_.reset();
  });
}

void ConnectionImpl::ExecuteStatement(BSTR text, const std::vector<Value>* params, VARIANT* affected, long options,
                                      _Recordset** result) {
  // Cleared before anything can throw, so a failed call leaves the caller with null and not a
  // stale pointer.
  if (result) *result = nullptr;
  Database& db = Db();
  // The length comes from the BSTR itself, so zero units inside the text are passed on. A null
  // text is translated as an empty statement.
  Translation t = db.Translate(std::u16string_view(text ? text : u"", text ? SysStringLen(text) : 0), params);
  if (t.kind == StatementKind::Select) {
    // Execute gives forward-only, read-only rows, read as the caller moves.
    _Recordset* rs = NewStreamingRecordset(this, db.OpenReader(t));
    // The row count is not known before the rows are read, so -1 is reported.
    if (affected) {
      VariantClear(affected);
      affected->vt = VT_I4;
      affected->lVal = -1;
    }
    // The new recordset's reference passes to the caller, or is dropped at once if nobody asked
    // for it.
    if (result) *result = rs;
    else rs->Release();
    return;
  }
  long n = db.Execute(t);
  if (affected) {
    VariantClear(affected);
    affected->vt = VT_I4;
    affected->lVal = n;
  }
  // -1 has every bit set, so testing the flag alone would take it for adExecuteNoRecords. With -1
  // the caller gets a closed recordset; with the flag really given, the result stays null.
  if (result && !(options != -1 && (options & adExecuteNoRecords))) *result = NewClosedRecordset();
}

pv::ComFactory ConnectionFactory() { return Factory<ConnectionImpl, _Connection>(); }

}  // namespace pv::ado::objects

namespace pv::ado {

// The engine's lock failure is the one the public interface names.
static_assert(kErrBusy == kErrLockedByAnotherProcess);

void RegisterAdoClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    pv::RegisterComClass(CLSID_Connection, {u"ADODB.Connection", u"ADODB.Connection.6.0"},
                         objects::ConnectionFactory());
    pv::RegisterComClass(CLSID_Recordset, {u"ADODB.Recordset", u"ADODB.Recordset.6.0"}, objects::RecordsetFactory());
    pv::RegisterComClass(CLSID_Catalog, {u"ADOX.Catalog", u"ADOX.Catalog.6.0"}, objects::CatalogFactory());
  });
}

std::optional<HeaderFields> ReadHeaderFields(_Connection* connection) {
  objects::ConnectionImpl* impl = objects::AsConnection(connection);
  if (!impl || !impl->IsOpen()) return std::nullopt;
  HeaderFields fields;
  fields.applicationId = impl->Db().ApplicationId();
  fields.userVersion = impl->Db().UserVersion();
  return fields;
}

// IsOpen is tested first because Db() throws on a closed connection; here that case simply answers
// false.
bool WriteUserVersion(_Connection* connection, std::int32_t userVersion) {
  objects::ConnectionImpl* impl = objects::AsConnection(connection);
  return impl && impl->IsOpen() && impl->Db().SetUserVersion(userVersion);
}

std::u16string QuoteText16(std::u16string_view text) { return QuoteJetText(text); }

CString QuoteText(const CString& text) {
  return CString(QuoteJetText(std::u16string_view(text.GetString(), static_cast<size_t>(text.GetLength()))));
}

}  // namespace pv::ado
