#include "app/data/datastore.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/data/notesowner.h"
#include "app/data/schema.h"
#include "platform/base/bstr.h"
#include "platform/base/utf.h"
#include "platform/system/files.h"
#include "platform/system/msgbox.h"

namespace {

constexpr const char16_t* kPromptCaption = u"Prompt";
// English (United States) buttons.
constexpr WORD kButtonLanguage = 1033;
constexpr const char16_t* kNotOpenText =
    u"The database qty.tgd is not open, so nothing can be read or saved. Close Pravenor and check the file and its "
    u"folder.";

// The program's folder, from the module file name, without a length limit.
CString ProgramFolder() {
  std::u16string buffer(MAX_PATH, u'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    buffer.assign(buffer.size() * 2, u'\0');
  }
  std::size_t slash = buffer.find_last_of(u"/\\");
  return CString(std::u16string_view(buffer).substr(0, slash == std::u16string::npos ? 0 : slash));
}

// The SQL as a BSTR of its full length: a zero unit inside a quoted value
// must reach the statement translator.
_bstr_t FullBstr(const CString& text) { return _bstr_t(text.AllocSysString(), false); }

CString DescriptionOf(const _com_error& e) { return ComErrorText(e); }

bool FileExists(const CString& path) { return PathFileExistsW(path.GetString()) != FALSE; }

std::string Narrow(const CString& text) {
  return pv::Utf16ToUtf8(std::u16string_view(text.GetString(), static_cast<std::size_t>(text.GetLength())));
}

// The folder of a path, without its last '/'.
CString FolderOf(const CString& path) {
  const int slash = path.ReverseFind(u'/');
  return slash > 0 ? path.Left(slash) : CString(u"/");
}

// Whether a new file can be made at `path` (which nothing holds): 0, or the
// system's reason why not. What is made is removed at once.
int NewFileRefused(const CString& path) {
  const std::string path8 = Narrow(path);
  const int fd = ::open(path8.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  ::close(fd);
  ::unlink(path8.c_str());
  return 0;
}

}  // namespace

CString ComErrorText(const _com_error& e) {
  _bstr_t d = e.Description();
  const char16_t* text = static_cast<const char16_t*>(d);
  CString out = text ? CString(std::u16string_view(text, SysStringLen(static_cast<BSTR>(static_cast<char16_t*>(d)))))
                     : CString();
  if (!out.IsEmpty()) return out;
  // An error raised without a description (a value that does not convert):
  // the system's text for its code, which at least names the kind.
  out = e.ErrorMessage();
  out.Trim();
  if (out.IsEmpty()) out.Format(u"Error 0x%08X.", static_cast<unsigned>(e.Error()));
  return out;
}

CDataStore::CDataStore() {
  m_databasePath = ProgramFolder() + u"/qty.tgd";
  m_connectionString = CString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + m_databasePath;
}

CDataStore::~CDataStore() {
  CloseDatabase();
  m_recordsAffected.Clear();
  m_catalog = nullptr;
  m_recordset = nullptr;
  m_connection = nullptr;
}

bool CDataStore::IsOpen() const {
  if (!m_connection) return false;
  long state = adStateClosed;
  return SUCCEEDED(m_connection.GetInterfacePtr()->get_State(&state)) && (state & adStateOpen) != 0;
}

void CDataStore::OpenConnection() {
  // Any previous connection is released first.
  m_connection.CreateInstance(__uuidof(Connection));
  m_readOnlyReason.Empty();
  m_connection->Open(FullBstr(m_connectionString), _bstr_t(u""), _bstr_t(u""), 0);
  m_recordset.CreateInstance(u"ADODB.Recordset");
  // Opened read-only (the disk is full, the folder or the file is
  // read-only): the connection's warning says why.
  ErrorsPtr errors = m_connection->GetErrors();
  for (long i = 0; i < errors->GetCount(); ++i) {
    _com_ptr_t<Error> warning = errors->GetItem(_variant_t(i));
    if (warning->GetNumber() == pv::ado::kWarnOpenedReadOnly)
      m_readOnlyReason = static_cast<const char16_t*>(warning->GetDescription());
  }
  TakeIdentity();
}

void CDataStore::TakeIdentity() {
  m_identityConfirmed = false;
  m_identityMadeAtOpen = false;
  m_identity = 0;
  const std::optional<pv::ado::HeaderFields> header = pv::ado::ReadHeaderFields(m_connection);
  // Another program's database: its header is its own, and its user
  // version means whatever that program made it mean.
  m_ownFile = header && header->applicationId == pv::ado::kOwnApplicationId;
  if (!m_ownFile) return;
  m_identity = static_cast<std::uint32_t>(header->userVersion);
  // A file made before identities, or given 0 by another tool.
  if (m_identity == 0) {
    m_identity = StampNewIdentity();
    m_identityMadeAtOpen = m_identity != 0;
  }
}

std::uint32_t CDataStore::StampNewIdentity() {
  if (!m_ownFile || !m_readOnlyReason.IsEmpty()) return 0;
  std::random_device random;
  std::uint32_t made = 0;
  while (made == 0 || made == m_identity) made = random();
  // Another program's lock or a file that refuses the write: none for now.
  return pv::ado::WriteUserVersion(m_connection, static_cast<std::int32_t>(made)) ? made : 0;
}

std::uint32_t CDataStore::TakeIdentityOfItsOwn() {
  if (!IsOpen()) return 0;
  m_identity = StampNewIdentity();
  return m_identity;
}

std::uint32_t CDataStore::IdentityInFile() const {
  // The database header: its magic text, the user version at 60 and the
  // application id at 68, both big-endian.
  constexpr char kMagic[] = "SQLite format 3";
  unsigned char header[100] = {};
  const int fd = ::open(Narrow(m_databasePath).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t read = ::pread(fd, header, sizeof header, 0);
  ::close(fd);
  if (read != static_cast<ssize_t>(sizeof header) || std::memcmp(header, kMagic, sizeof kMagic) != 0) return 0;
  auto bigEndian = [&header](int at) {
    return static_cast<std::uint32_t>(header[at]) << 24 | static_cast<std::uint32_t>(header[at + 1]) << 16 |
           static_cast<std::uint32_t>(header[at + 2]) << 8 | static_cast<std::uint32_t>(header[at + 3]);
  };
  if (bigEndian(68) != static_cast<std::uint32_t>(pv::ado::kOwnApplicationId)) return 0;
  return bigEndian(60);
}

bool CDataStore::IsReadOnly() const { return !m_readOnlyReason.IsEmpty() && IsOpen(); }

bool CDataStore::HeldByAnotherProgram() {
  if (!IsOpen()) return m_openHeldElsewhere;
  // A file opened read-only is read without locks.
  if (IsReadOnly()) return false;
  // Every operation begins by taking the write lock, waiting as long as
  // they do.
  try {
    m_connection->BeginTrans();
  } catch (const _com_error& e) {
    return e.Error() == pv::ado::kErrLockedByAnotherProcess;
  }
  m_connection.GetInterfacePtr()->raw_RollbackTrans();
  return false;
}

int CDataStore::OpenDatabase() {
  if (!FileExists(m_databasePath)) {
    // "Created" only when the file and its tables exist and are open.
    int created = CreateDatabaseFile();
    int tables = CreateMissingTables();
    if (IsOpen()) EnsureTaskIndexes();
    return created == 1 && tables == 1 && IsOpen() ? 1 : 0;
  }
  m_openHeldElsewhere = false;
  try {
    OpenConnection();
  } catch (const _com_error& e) {
    // The caller asks the user to wait for the other program instead.
    m_openHeldElsewhere = e.Error() == pv::ado::kErrLockedByAnotherProcess;
    if (!m_openHeldElsewhere) ReportOpenFailure(DescriptionOf(e), kPromptCaption, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  m_openFailureShown = false;
  ReportOpenWarning();
  EnsureTaskIndexes();
  return 2;
}

void CDataStore::EnsureTaskIndexes() {
  // Another program's database is left byte for byte as it is.
  if (!m_ownFile) return;
  for (const char16_t* statement : kSchemaIndexes) {
    try {
      Execute(statement, nullptr, 0);
    } catch (const _com_error&) {
      // The index is there already (the dialect has no IF NOT EXISTS), the
      // file is read-only, or the table is missing: its queries say so.
    }
  }
}

void CDataStore::ReportOpenWarning() {
  // The session can read, and the user must know that nothing will be saved.
  if (m_readOnlyReason.IsEmpty()) return;
  MessageBoxExW(nullptr, m_readOnlyReason.GetString(), kPromptCaption, MB_OK | MB_ICONEXCLAMATION, kButtonLanguage);
}

CString CDataStore::BuildingPath() const { return m_databasePath + u".new"; }

bool CDataStore::MakeFolder() {
  const std::string folder = Narrow(FolderOf(m_databasePath));
  struct stat st {};
  int error = ::stat(folder.c_str(), &st) == 0 ? 0 : errno;
  // Made with the user's usual rights (the mode less the umask), as a shell would.
  if (error == ENOENT) error = ::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST ? 0 : errno;
  if (error == 0 && ::stat(folder.c_str(), &st) != 0) error = errno;
  if (error == 0 && !S_ISDIR(st.st_mode)) error = ENOTDIR;
  if (error == 0) {
    m_folderTrouble = 0;
    return true;
  }
  ReportFolderTrouble(error);
  return false;
}

void CDataStore::ReportFolderTrouble(int error) {
  m_folderTrouble = error;
  const CString folder = FolderOf(m_databasePath);
  struct stat st {};
  const bool exists = ::stat(Narrow(folder).c_str(), &st) == 0;
  CString text = CString(u"The data folder '") + folder + u"' ";
  if (!exists) text += u"does not exist and could not be made";
  else if (!S_ISDIR(st.st_mode)) text += u"is not a folder";
  else text += u"cannot be written";
  text += u" (";
  text += CString(pv::Utf8ToUtf16(std::strerror(error)).c_str());
  text += u").\nPravenor keeps its database there and cannot run without it: this start ends. ";
  if (!exists) text += u"Make the folder (or let its parent be written) and start Pravenor again.";
  else if (!S_ISDIR(st.st_mode)) text += u"Move what stands at its name away and start Pravenor again.";
  else text += u"Make the folder writable and start Pravenor again.";
  ReportOpenFailure(text, kPromptCaption, MB_OK | MB_ICONEXCLAMATION);
}

void CDataStore::RemoveBuilding() const {
  const CString building = BuildingPath();
  for (const char16_t* suffix : {u"", u"-wal", u"-shm", u"-journal"}) DeleteFileW((building + suffix).GetString());
}

int CDataStore::CreateDatabaseFile() {
  if (FileExists(m_databasePath)) {
    CString text;
    text.Format(u"%s is exist!", m_databasePath.GetString());
    MessageBoxExW(nullptr, text.GetString(), kPromptCaption, MB_OK, kButtonLanguage);
    return 0;
  }
  // A folder that cannot take the file (missing and not to be made, no
  // folder, not writable by this user, on a read-only disk) is told as
  // such, with the system's reason, rather than as the building name that
  // could not be opened.
  if (!MakeFolder()) return -1;
  // The file is built complete under a name of its own beside the final one
  // and renamed into place at the end, so a start killed on the way leaves
  // no file or a whole one, never a half-made one. What a killed start left
  // under the building name is thrown away first.
  RemoveBuilding();
  const CString building = BuildingPath();
  // Something that still stands at the building name is told by the
  // creation below.
  if (const int refused = NewFileRefused(building); refused != 0 && refused != EEXIST) {
    ReportFolderTrouble(refused);
    return -1;
  }
  bool whole = true;
  try {
    m_catalog.CreateInstance(__uuidof(Catalog));
    m_catalog->Create(FullBstr(CString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + building));
    _variant_t active = m_catalog->GetActiveConnection();
    _ConnectionPtr connection(active);
    for (const auto& table : kSchemaTables) {
      try {
        connection->Execute(FullBstr(SchemaCreateStatement(table)), &m_recordsAffected, adCmdText);
      } catch (const _com_error& e) {
        ShowFailure(e);  // names the table; the others are still tried
        whole = false;
      }
    }
    // Closing the only connection writes the log into the file and removes it.
    connection->Close();
  } catch (const _com_error& e) {
    ReportOpenFailure(DescriptionOf(e), kPromptCaption, MB_OK | MB_ICONEXCLAMATION);
    RemoveBuilding();
    return -1;
  }
  if (!whole) {
    m_openFailureShown = true;  // the failing tables were shown
    RemoveBuilding();
    return -1;
  }
  if (PathFileExistsW((building + u"-wal").GetString()) ||
      !MoveFileExW(building.GetString(), m_databasePath.GetString(), MOVEFILE_WRITE_THROUGH)) {
    CString text = CString(u"The database file ") + m_databasePath + u" could not be put in place.";
    ReportOpenFailure(text, kPromptCaption, MB_OK | MB_ICONEXCLAMATION);
    RemoveBuilding();
    return -1;
  }
  m_fileMade = FileIdOf(m_databasePath);
  return 1;
}

bool CDataStore::FileMadeAtOpen() const {
  if (!IsOpen() || !m_fileMade) return false;
  const std::optional<FileId> now = FileIdOf(m_databasePath);
  return now && *now == *m_fileMade;
}

int CDataStore::CreateMissingTables() {
  try {
    m_catalog.CreateInstance(__uuidof(Catalog));
    _variant_t connection;
    connection.vt = VT_BSTR;
    connection.bstrVal = m_connectionString.AllocSysString();
    m_catalog->PutActiveConnection(connection);
  } catch (const _com_error& e) {
    ReportOpenFailure(DescriptionOf(e), kPromptCaption, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  try {
    OpenConnection();
  } catch (const _com_error& e) {
    CString text;
    text.Format(u"Database connection failed!\rError Information\uFF1A%s", e.ErrorMessage());
    ReportOpenFailure(text, DescriptionOf(e), MB_OK);
    return 0;
  }
  m_openFailureShown = false;

  // The names the catalog lists, read once before any table is created.
  std::vector<CString> existing;
  try {
    TablesPtr tables = m_catalog->GetTables();
    long count = tables->GetCount();
    for (long i = 0; i < count; ++i) {
      _bstr_t name = tables->GetItem(_variant_t(i))->GetName();
      existing.emplace_back(static_cast<const char16_t*>(name));
    }
  } catch (const _com_error& e) {
    // Without the list nothing can be known to be missing: create nothing.
    ShowFailure(e);
    return 0;
  }

  for (const auto& table : kSchemaTables) {
    bool found = false;
    for (const CString& name : existing) {
      if (name == table.name) {  // exact, case-sensitive
        found = true;
        break;
      }
    }
    if (found) continue;
    try {
      Execute(SchemaCreateStatement(table), nullptr, 0);
    } catch (const _com_error& e) {
      ShowFailure(e);  // the description names the table
    }
  }
  return 1;
}

int CDataStore::CloseDatabase() {
  if (m_recordset) {
    long state = adStateClosed;
    if (SUCCEEDED(m_recordset.GetInterfacePtr()->get_State(&state)) && state != adStateClosed)
      m_recordset.GetInterfacePtr()->raw_Close();
    m_recordset = nullptr;
  }
  if (m_connection) {
    long state = adStateClosed;
    if (SUCCEEDED(m_connection.GetInterfacePtr()->get_State(&state)) && state != adStateClosed)
      m_connection.GetInterfacePtr()->raw_Close();
    m_connection = nullptr;
  }
  return 1;
}

void CDataStore::ReportNotOpen() {
  m_lastFailureHeld = false;
  if (m_openFailureShown) return;
  m_openFailureShown = true;
  MessageBoxExW(nullptr, kNotOpenText, kPromptCaption, MB_OK | MB_ICONEXCLAMATION, kButtonLanguage);
}

void CDataStore::TellNotOpen() {
  if (IsOpen()) return;
  if (m_openFailureText.IsEmpty()) {
    MessageBoxExW(nullptr, kNotOpenText, kPromptCaption, MB_OK | MB_ICONEXCLAMATION, kButtonLanguage);
    return;
  }
  MessageBoxExW(nullptr, m_openFailureText.GetString(), m_openFailureCaption.GetString(), m_openFailureType,
                kButtonLanguage);
}

void CDataStore::SetEachFailureShownOnce(bool once) {
  m_eachFailureOnce = once;
  m_failuresShown.clear();
}

void CDataStore::ShowFailure(const _com_error& e) {
  m_lastFailureHeld = e.Error() == pv::ado::kErrLockedByAnotherProcess;
  if (m_lastFailureHeld && !m_heldFailureShown) return;
  const CString text = DescriptionOf(e);
  if (m_eachFailureOnce) {
    if (std::find(m_failuresShown.begin(), m_failuresShown.end(), text) != m_failuresShown.end()) return;
    m_failuresShown.push_back(text);
  }
  MessageBoxExW(nullptr, text.GetString(), kPromptCaption, MB_OK | MB_ICONEXCLAMATION, kButtonLanguage);
}

void CDataStore::ReportOpenFailure(const CString& text, const CString& caption, UINT type) {
  if (m_openFailureShown) return;
  m_openFailureShown = true;
  m_openFailureText = text;
  m_openFailureCaption = caption;
  m_openFailureType = type;
  MessageBoxExW(nullptr, text.GetString(), caption.GetString(), type, kButtonLanguage);
}

_RecordsetPtr CDataStore::Execute(const CString& sql, const _variant_t* values, long count) {
  m_recordsAffected.Clear();
  _Recordset* result = nullptr;
  _bstr_t text = FullBstr(sql);
  HRESULT hr = values ? m_connection->raw_ExecuteWithParameters(static_cast<char16_t*>(text), values, count,
                                                                &m_recordsAffected, &result)
                      : m_connection->raw_Execute(static_cast<char16_t*>(text), &m_recordsAffected, adCmdText, &result);
  if (FAILED(hr)) _com_issue_errorex(hr, m_connection.GetInterfacePtr(), __uuidof(_Connection));
  return _RecordsetPtr(result, false);
}

template <class Body>
int CDataStore::RunInTransaction(Body&& body) {
  if (!IsOpen()) {
    ReportNotOpen();
    return 0;
  }
  bool began = false;
  try {
    m_connection->BeginTrans();
    began = true;
    body();
    m_connection->CommitTrans();
    return 1;
  } catch (const _com_error& e) {
    if (began) m_connection.GetInterfacePtr()->raw_RollbackTrans();
    ShowFailure(e);
    return 0;
  }
}

int CDataStore::ExecuteSql(CString sql) {
  return RunInTransaction([&] { Execute(sql, nullptr, 0); });
}

int CDataStore::ExecuteSql(CString sql, std::initializer_list<_variant_t> values) {
  return RunInTransaction([&] { Execute(sql, values.begin(), static_cast<long>(values.size())); });
}

int CDataStore::ExecuteUpdate(CString sql) { return ExecuteSql(std::move(sql)); }

int CDataStore::ExecuteUpdate(CString sql, std::initializer_list<_variant_t> values) {
  return ExecuteSql(std::move(sql), values);
}

int CDataStore::InsertAndGetMaxId(CString insertSql, CString maxIdSql) {
  int id = 0;
  int ok = RunInTransaction([&] {
    Execute(insertSql, nullptr, 0);
    m_recordset.Attach(Execute(maxIdSql, nullptr, 0).Detach());
    id = static_cast<long>(m_recordset->GetCollect(_variant_t(0L)));
  });
  return ok ? id : 0;
}

int CDataStore::InsertAndGetMaxId(CString insertSql, CString maxIdSql, std::initializer_list<_variant_t> values) {
  int id = 0;
  int ok = RunInTransaction([&] {
    Execute(insertSql, values.begin(), static_cast<long>(values.size()));
    m_recordset.Attach(Execute(maxIdSql, nullptr, 0).Detach());
    id = static_cast<long>(m_recordset->GetCollect(_variant_t(0L)));
  });
  return ok ? id : 0;
}

int CDataStore::OpenRecordset(CString sql, _RecordsetPtr recordset) {
  return OpenRecordsetWith(sql, nullptr, 0, std::move(recordset));
}

int CDataStore::OpenRecordset(CString sql, std::initializer_list<_variant_t> values, _RecordsetPtr recordset) {
  return OpenRecordsetWith(sql, values.begin(), static_cast<long>(values.size()), std::move(recordset));
}

int CDataStore::OpenForwardRecordset(CString sql, _RecordsetPtr recordset) {
  return OpenRecordsetWith(sql, nullptr, 0, std::move(recordset), true);
}

int CDataStore::OpenForwardRecordset(CString sql, std::initializer_list<_variant_t> values, _RecordsetPtr recordset) {
  return OpenRecordsetWith(sql, values.begin(), static_cast<long>(values.size()), std::move(recordset), true);
}

int CDataStore::OpenRecordsetWith(const CString& sql, const _variant_t* values, long count, _RecordsetPtr recordset,
                                  bool forwardOnly) {
  if (!recordset) return 0;
  if (!IsOpen()) {
    ReportNotOpen();
    return 0;
  }
  const CursorTypeEnum cursor = forwardOnly ? adOpenForwardOnly : adOpenDynamic;
  const LockTypeEnum lock = forwardOnly ? adLockReadOnly : adLockPessimistic;
  recordset.GetInterfacePtr()->put_CursorType(cursor);
  recordset.GetInterfacePtr()->put_CursorLocation(forwardOnly ? adUseServer : adUseClient);
  return RunInTransaction([&] {
    _variant_t connection(static_cast<IDispatch*>(m_connection.GetInterfacePtr()), true);
    if (values) {
      _Recordset* rs = recordset.GetInterfacePtr();
      _bstr_t text = FullBstr(sql);
      HRESULT hr = rs->raw_OpenWithParameters(static_cast<char16_t*>(text), values, count, connection, cursor, lock);
      if (FAILED(hr)) _com_issue_errorex(hr, rs, __uuidof(_Recordset));
      return;
    }
    _variant_t source;
    source.vt = VT_BSTR;
    source.bstrVal = sql.AllocSysString();
    recordset->Open(source, connection, cursor, lock, adCmdText);
  });
}

int CDataStore::ReadRecordset(CString sql, _RecordsetPtr recordset) {
  return ReadRecordsetWith(sql, nullptr, 0, std::move(recordset));
}

int CDataStore::ReadRecordset(CString sql, std::initializer_list<_variant_t> values, _RecordsetPtr recordset) {
  return ReadRecordsetWith(sql, values.begin(), static_cast<long>(values.size()), std::move(recordset));
}

int CDataStore::ReadRecordsetWith(const CString& sql, const _variant_t* values, long count,
                                  _RecordsetPtr recordset) {
  if (!recordset) return 0;
  if (!IsOpen()) {
    ReportNotOpen();
    return 0;
  }
  recordset.GetInterfacePtr()->put_CursorType(adOpenStatic);
  recordset.GetInterfacePtr()->put_CursorLocation(adUseClient);
  try {
    _variant_t connection(static_cast<IDispatch*>(m_connection.GetInterfacePtr()), true);
    if (values) {
      _Recordset* rs = recordset.GetInterfacePtr();
      _bstr_t text = FullBstr(sql);
      HRESULT hr = rs->raw_OpenWithParameters(static_cast<char16_t*>(text), values, count, connection, adOpenStatic,
                                              adLockReadOnly);
      if (FAILED(hr)) _com_issue_errorex(hr, rs, __uuidof(_Recordset));
      return 1;
    }
    _variant_t source;
    source.vt = VT_BSTR;
    source.bstrVal = sql.AllocSysString();
    recordset->Open(source, connection, adOpenStatic, adLockReadOnly, adCmdText);
    return 1;
  } catch (const _com_error& e) {
    ShowFailure(e);
    return 0;
  }
}

int CDataStore::QueryScalarInt(CString sql, bool* succeeded) { return QueryScalarIntWith(sql, nullptr, 0, succeeded); }

int CDataStore::QueryScalarInt(CString sql, std::initializer_list<_variant_t> values, bool* succeeded) {
  return QueryScalarIntWith(sql, values.begin(), static_cast<long>(values.size()), succeeded);
}

int CDataStore::QueryScalarIntWith(const CString& sql, const _variant_t* values, long count, bool* succeeded) {
  int value = 0;
  int ok = RunInTransaction([&] {
    m_recordset.Attach(Execute(sql, values, count).Detach());
    _variant_t v = m_recordset->GetCollect(_variant_t(0L));
    value = (v.vt == VT_NULL || v.vt == VT_EMPTY) ? 0 : static_cast<int>(static_cast<long>(v));
  });
  if (succeeded) *succeeded = ok != 0;
  return ok ? value : 0;
}

int CDataStore::ExecuteTogether(const std::vector<Statement>& statements) {
  return RunInTransaction([&] {
    for (const Statement& s : statements)
      Execute(s.sql, s.values.empty() ? nullptr : s.values.data(), static_cast<long>(s.values.size()));
  });
}

int CDataStore::InsertWithDependents(const Statement& insert, CString maxIdSql,
                                     const std::vector<Statement>& dependents) {
  int id = 0;
  int ok = RunInTransaction([&] {
    Execute(insert.sql, insert.values.empty() ? nullptr : insert.values.data(),
            static_cast<long>(insert.values.size()));
    m_recordset.Attach(Execute(maxIdSql, nullptr, 0).Detach());
    id = static_cast<long>(m_recordset->GetCollect(_variant_t(0L)));
    for (const Statement& s : dependents) {
      std::vector<_variant_t> values = s.values;
      values.emplace_back(static_cast<long>(id));
      Execute(s.sql, values.data(), static_cast<long>(values.size()));
    }
  });
  return ok ? id : 0;
}

CString CDataStore::Quote(const CString& text) { return pv::ado::QuoteText(text); }

_variant_t CDataStore::TextValue(const CString& text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = text.AllocSysString();
  return _variant_t(v, false);
}
