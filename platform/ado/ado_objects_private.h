// The parts the ADO object families share (connection, recordset, catalog):
// the guard that turns failures into HRESULTs and error objects, the error
// objects themselves, the connection class the others reach into, and the
// few functions one family asks of another. Private to platform/ado.
#pragma once

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/ado/ado.h"
#include "platform/ado/ado_engine.h"
#include "platform/base/cstring.h"
#include "platform/base/utf.h"

namespace pv::ado::objects {

inline constexpr const char16_t* kSource = u"Pravenor database";

// The objects answer a query for IDispatch but offer no type information and no calls by name, so
// callers must go through the interface's own methods.
#define PV_DISPATCH_STUBS                                                                              \
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {                                                \
    if (count) *count = 0;                                                                             \
    return S_OK;                                                                                       \
  }                                                                                                    \
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }                     \
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }    \
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { \
    return E_NOTIMPL;                                                                                  \
  }

// The count starts at 1, so whoever creates an object already owns a reference and must release
// it. Release copies the count to a local because refs_ no longer exists after `delete this`.
// Objects must therefore come from new.
#define PV_REFCOUNT                                                              \
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs_); } \
  STDMETHODIMP_(ULONG) Release() override {                                      \
    long r = --refs_;                                                            \
    if (r == 0) delete this;                                                     \
    return static_cast<ULONG>(r);                                                \
  }                                                                              \
  long refs_ = 1;

// The length is passed explicitly, so the view needs no terminator and zero units inside it are
// kept.
inline BSTR AllocBstr(std::u16string_view s) { return SysAllocStringLen(s.data(), static_cast<UINT>(s.size())); }

// A null BSTR counts as an empty string, as COM convention has it.
inline std::u16string FromBstr(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

// COM marks an omitted optional argument with DISP_E_PARAMNOTFOUND. A VT_NULL is a value in its
// own right and does not count as missing.
inline bool IsMissing(const VARIANT& v) {
  return v.vt == VT_EMPTY || (v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND);
}

// Both helpers throw, so code reached from a COM method must run inside Guard, which turns the
// Failure into an HRESULT.
[[noreturn]] inline void Fail(HRESULT hr, std::u16string text) { throw Failure(hr, std::move(text)); }
// Takes an ADO error number, such as adErrObjectClosed, and converts it; Fail above takes a
// finished HRESULT.
[[noreturn]] inline void FailAdo(long number, std::u16string text) {
  throw Failure(AdoErrorHResult(number), std::move(text));
}

[[noreturn]] inline void FailClosed() {
  FailAdo(adErrObjectClosed, u"The operation is not allowed while the object is closed.");
}

// ---- Error, Errors ----------------------------------------------------------------------
class ErrorImpl final : public Error {
 public:
  ErrorImpl(HRESULT hr, std::u16string description) : hr_(hr), description_(std::move(description)) {}
  PV_REFCOUNT
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    // All three ids yield the same pointer, which keeps the rule that a query for IUnknown gives
    // one address for an object's whole life.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == __uuidof(Error)) {
      *out = static_cast<Error*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  PV_DISPATCH_STUBS
  STDMETHODIMP get_Number(long* v) override {
    if (!v) return E_POINTER;
    *v = hr_;
    return S_OK;
  }
  STDMETHODIMP get_Source(BSTR* v) override {
    if (!v) return E_POINTER;
    *v = SysAllocString(kSource);
    return S_OK;
  }
  STDMETHODIMP get_Description(BSTR* v) override {
    if (!v) return E_POINTER;
    *v = AllocBstr(description_);
    return S_OK;
  }
  // An entry keeps just the HRESULT and the description, so there is no engine code to give and
  // the answer is 0.
  STDMETHODIMP get_NativeError(long* v) override {
    if (!v) return E_POINTER;
    *v = 0;
    return S_OK;
  }
  STDMETHODIMP get_SQLState(BSTR* v) override {
    if (!v) return E_POINTER;
    *v = SysAllocString(u"");
    return S_OK;
  }

 private:
  // Private, so that an entry ends through Release and cannot be made on the stack.
  ~ErrorImpl() override = default;
  HRESULT hr_;
  std::u16string description_;
};

class ErrorsImpl final : public Errors {
 public:
  PV_REFCOUNT
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == __uuidof(Errors)) {
      *out = static_cast<Errors*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  PV_DISPATCH_STUBS
  STDMETHODIMP get_Count(long* v) override {
    if (!v) return E_POINTER;
    *v = static_cast<long>(items_.size());
    return S_OK;
  }
  // Positions count from 0, and the index may be any VARIANT that converts to a 32-bit integer.
  // With two entries, 0 and 1 are found and 2 fails the range test.
  STDMETHODIMP get_Item(VARIANT index, Error** item) override {
    if (!item) return E_POINTER;
    *item = nullptr;
    _variant_t i;
    if (FAILED(VariantChangeType(&i, &index, 0, VT_I4)) || i.lVal < 0 || i.lVal >= static_cast<long>(items_.size())) {
      // The error object is set directly and not through Report, which would clear a connection's
      // collection and so lose the very entries being read.
      IErrorInfo* info = pv::MakeErrorInfo(u"There is no error with that number in the collection.", kSource);
      SetErrorInfo(0, info);
      info->Release();
      return AdoErrorHResult(adErrItemNotFound);
    }
    *item = items_[static_cast<size_t>(i.lVal)];
    (*item)->AddRef();
    return S_OK;
  }
  // Drops only the collection's references; an entry a caller obtained through get_Item stays
  // alive until that caller releases it.
  STDMETHODIMP raw_Clear() override {
    for (Error* e : items_) e->Release();
    items_.clear();
    return S_OK;
  }
  // The new entry's initial reference belongs to the collection, so no AddRef is needed; raw_Clear
  // gives it back.
  void Add(HRESULT hr, const std::u16string& text) { items_.push_back(new ErrorImpl(hr, text)); }

 private:
  ~ErrorsImpl() override { raw_Clear(); }
  std::vector<Error*> items_;
};

class ConnectionImpl;

// Runs `f`, turning exceptions into an HRESULT, the thread's error object
// and (when a connection is given) an entry of its Errors collection.
HRESULT Report(ConnectionImpl* connection, HRESULT hr, const std::u16string& text);

// The handlers run from specific to general: Failure and bad_alloc both derive from std::exception
// and would lose their own HRESULT if that handler came first. Success does not touch the Errors
// collection, so entries of an earlier failure remain after a later call that works, unless `f`
// clears them itself.
template <class F>
HRESULT Guard(ConnectionImpl* connection, F&& f) {
  try {
    f();
    return S_OK;
  } catch (const Failure& e) {
    return Report(connection, e.hr(), e.description());
  } catch (const _com_error& e) {
    // A COM error may carry no description; the general message for its HRESULT is used then.
    _bstr_t d = e.Description();
    std::u16string text =
        d.length() ? std::u16string(static_cast<const char16_t*>(d), d.length()) : pv::HResultMessage(e.Error());
    return Report(connection, e.Error(), text);
  } catch (const std::bad_alloc&) {
    return Report(connection, E_OUTOFMEMORY, u"Out of memory.");
  } catch (const std::exception& e) {
    // Nothing may escape a COM method: whatever else fails is reported too.
    return Report(connection, E_FAIL, u"Database error: " + pv::Utf8ToUtf16(e.what()) + u".");
  }
}

// ---- what the families ask of each other ------------------------------------------------------
// A value given by a caller, converted for a column (recordset values).
Value FromVariant(const VARIANT& in, JetType type, const std::u16string& field);
// The file named by a connection string's Data Source (connection).
std::u16string DataSourceOf(const std::u16string& cs);
// Values for `?` markers as given (connection).
std::vector<Value> ParameterValues(const VARIANT* values, long count);
class ConnectionImpl;
// The connection behind an interface of ours, or null (connection).
ConnectionImpl* AsConnection(IUnknown* unknown);
class RecordsetImpl;
// Forward-only rows read as the caller moves (the rows of Execute), a closed
// recordset, and the closing of a recordset with its connection (recordset).
_Recordset* NewStreamingRecordset(ConnectionImpl* connection, std::unique_ptr<Database::Reader> reader);
_Recordset* NewClosedRecordset();
void CloseWithConnection(RecordsetImpl* recordset);
// The class factories of the three creatable classes.
pv::ComFactory ConnectionFactory();
pv::ComFactory RecordsetFactory();
pv::ComFactory CatalogFactory();

// The object starts with one reference, the query adds the caller's, and Release drops the first:
// 1, 2, 1. If the query fails, the same Release takes the count from 1 to 0 and destroys the
// object, so neither path needs a cleanup of its own.
template <class T, class I>
pv::ComFactory Factory() {
  return [](REFIID riid, void** out) -> HRESULT {
    T* object = new (std::nothrow) T;
    if (!object) return E_OUTOFMEMORY;
    HRESULT hr = object->QueryInterface(riid, out);
    object->Release();
    return hr;
  };
}

// ---- Connection -----------------------------------------------------------------------------------
class ConnectionImpl final : public _Connection {
 public:
  // The collection is made once and kept for the connection's whole life, so errors() can be used
  // while the connection is closed, for instance to report a failed open.
  ConnectionImpl() : errors_(new ErrorsImpl) {}
  PV_REFCOUNT
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == __uuidof(_Connection)) {
      *out = static_cast<_Connection*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  PV_DISPATCH_STUBS

  STDMETHODIMP get_ConnectionString(BSTR* v) override {
    if (!v) return E_POINTER;
    *v = AllocBstr(connectionString_);
    return S_OK;
  }
  // Refused while open, so that the string keeps describing the file in use.
  STDMETHODIMP put_ConnectionString(BSTR v) override {
    return Guard(this, [&] {
      if (db_) FailAdo(adErrObjectOpen, u"The operation is not allowed while the connection is open.");
      connectionString_ = FromBstr(v);
    });
  }
  STDMETHODIMP get_State(long* v) override {
    if (!v) return E_POINTER;
    *v = db_ ? adStateOpen : adStateClosed;
    return S_OK;
  }
  // Hands out the live collection with a reference for the caller, not a snapshot: a later failure
  // on this connection replaces what the caller sees in it.
  STDMETHODIMP get_Errors(Errors** v) override {
    if (!v) return E_POINTER;
    *v = errors_;
    errors_->AddRef();
    return S_OK;
  }
  STDMETHODIMP get_CursorLocation(CursorLocationEnum* v) override {
    if (!v) return E_POINTER;
    *v = location_;
    return S_OK;
  }
  STDMETHODIMP put_CursorLocation(CursorLocationEnum v) override {
    location_ = v;
    return S_OK;
  }
  STDMETHODIMP get_CommandTimeout(long* v) override {
    if (!v) return E_POINTER;
    *v = commandTimeout_;
    return S_OK;
  }
  STDMETHODIMP put_CommandTimeout(long v) override {
    commandTimeout_ = v;
    return S_OK;
  }
  STDMETHODIMP get_ConnectionTimeout(long* v) override {
    if (!v) return E_POINTER;
    *v = connectionTimeout_;
    return S_OK;
  }
  STDMETHODIMP put_ConnectionTimeout(long v) override {
    connectionTimeout_ = v;
    return S_OK;
  }

  // The two strings after the connection string and the final option are ignored. An empty
  // connection string falls back on the one set through put_ConnectionString.
  STDMETHODIMP raw_Open(BSTR connectionString, BSTR, BSTR, long) override {
    return Guard(this, [&] {
      if (db_) FailAdo(adErrObjectOpen, u"The connection is already open.");
      std::u16string cs = FromBstr(connectionString);
      if (cs.empty()) cs = connectionString_;
      std::u16string path = DataSourceOf(cs);
      db_ = Database::Open(path);
      // Stored only after the open has succeeded, so a failed attempt leaves the connection closed
      // with its earlier string.
      connectionString_ = cs;
      // Clearing first makes the read-only warning the sole entry. The call still returns S_OK in
      // that case, so a caller learns of it only by looking at the collection.
      errors_->raw_Clear();
      if (!db_->ReadOnlyReason().empty()) errors_->Add(kWarnOpenedReadOnly, db_->ReadOnlyReason());
    });
  }
  STDMETHODIMP raw_Close() override;
  STDMETHODIMP raw_Execute(BSTR text, VARIANT* affected, long options, _Recordset** result) override {
    return Guard(this, [&] { ExecuteStatement(text, nullptr, affected, options, result); });
  }
  STDMETHODIMP raw_ExecuteWithParameters(BSTR text, const VARIANT* values, long count, VARIANT* affected,
                                         _Recordset** result) override {
    return Guard(this, [&] {
      // Needed here as well as in ExecuteStatement, because converting the parameters can throw
      // before that method is reached.
      if (result) *result = nullptr;
      std::vector<Value> params = ParameterValues(values, count);
      // adCmdText does not include the no-records flag, so a statement without rows gives back a
      // closed recordset when a result is asked for.
      ExecuteStatement(text, &params, affected, adCmdText, result);
    });
  }
  // The level reported is 1 on every success, since no nesting depth is kept. It is written after
  // the transaction has begun, so a failure leaves it untouched.
  STDMETHODIMP raw_BeginTrans(long* level) override {
    return Guard(this, [&] {
      Db().BeginTransaction();
      if (level) *level = 1;
    });
  }
  STDMETHODIMP raw_CommitTrans() override {
    return Guard(this, [&] { Db().CommitTransaction(); });
  }
  STDMETHODIMP raw_RollbackTrans() override {
    return Guard(this, [&] { Db().RollbackTransaction(); });
  }

  // Throws while closed, which is why the methods above call it inside Guard. Code outside a guard
  // should test IsOpen first. The reference is valid only until the connection closes.
  Database& Db() {
    if (!db_) FailAdo(adErrObjectClosed, u"The operation is not allowed while the connection is closed.");
    return *db_;
  }
  bool IsOpen() const { return db_ != nullptr; }
  // Throws instead of returning an HRESULT, so the caller needs a guard of its own. As in
  // raw_Open, the string is stored only once the file is open.
  void OpenFile(const std::u16string& path, const std::u16string& cs) {
    db_ = Database::Open(path);
    connectionString_ = cs;
  }
  ErrorsImpl* errors() { return errors_; }
  // Stores a plain pointer without a reference, so a recordset must call Untrack before it is
  // destroyed, or raw_Close would reach a dead object.
  void Track(RecordsetImpl* rs) { open_.push_back(rs); }
  // Harmless for a recordset that is not in the list, for instance after raw_Close has emptied it.
  void Untrack(RecordsetImpl* rs) { open_.erase(std::remove(open_.begin(), open_.end(), rs), open_.end()); }

 private:
  // Going through raw_Close closes the recordsets still tracked and rolls back an open
  // transaction. The test of db_ avoids its "already closed" failure. errors_ is released
  // afterwards, because a failing close reports into it.
  ~ConnectionImpl() override {
    if (db_) raw_Close();
    errors_->Release();
  }
  // Runs one statement; throws on failure (the caller's guard reports it).
  void ExecuteStatement(BSTR text, const std::vector<Value>* params, VARIANT* affected, long options,
                        _Recordset** result);

  // Null exactly while the connection is closed; get_State, IsOpen and Db() all decide by it.
  std::unique_ptr<Database> db_;
  std::u16string connectionString_;
  // An owned reference, given back in the destructor; callers who still hold the collection keep
  // it alive beyond that.
  ErrorsImpl* errors_;
  CursorLocationEnum location_ = adUseServer;
  long commandTimeout_ = 30;
  long connectionTimeout_ = 15;
  // Borrowed pointers, in the order of tracking; recordsets are not kept alive by being listed
  // here.
  std::vector<RecordsetImpl*> open_;
};

}  // namespace pv::ado::objects
