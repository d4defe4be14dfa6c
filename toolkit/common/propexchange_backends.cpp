/*
 * Stores and loads typed values and blobs in one of three places: a sequential archive, a registry
 * key or an INI file. The same calls serve both directions, and m_bLoading, set during
 * construction, picks the branch. The registry and INI forms find values by name and reach them
 * through OpenStorage, which opens or makes the storage on first use and remembers a failure. The
 * archive form ignores names, so loading code must repeat the calls of the storing code in the
 * same order. GetSection returns a new exchange that works on its parent's archive, key handle or
 * file name, and the profile section at the end chooses between registry and INI file from the
 * application's settings.
 */
#include "toolkit/common/propexchange_backends.h"
#include "toolkit/common/propexchangeschema.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/base/archive.h"
#include "platform/base/bstr.h"
#include "platform/base/exceptions.h"
#include "platform/base/oledatetime.h"
#include "platform/base/variant.h"
#include "platform/system/files.h"
#include "platform/system/profile.h"
#include "platform/system/registry.h"
#include "toolkit/common/registrymanager.h"

IMPLEMENT_DYNAMIC(CTKPropExchangeArchive, CTKPropExchange)
IMPLEMENT_DYNAMIC(CTKPropExchangeRegistry, CTKPropExchange)
IMPLEMENT_DYNAMIC(CTKPropExchangeIniFile, CTKPropExchange)

namespace {

[[noreturn]] void ThrowArchive(int cause) { AfxThrowArchiveException(cause); }

// Reads exactly `count` bytes or raises end-of-file.
void ReadExact(CArchive& ar, void* buffer, DWORD count) {
  BYTE* out = static_cast<BYTE*>(buffer);
  while (count) {
    // Long reads go in pieces of at most 64 KB: a count of 0x18000 is read as 0x10000 and then
    // 0x8000 bytes. A piece that comes back short ends the whole read with an exception, so a
    // normal return means that every byte arrived.
    UINT step = count > 0x10000 ? 0x10000 : count;
    UINT got = ar.Read(out, step);
    if (got != step) ThrowArchive(CArchiveException::endOfFile);
    out += step;
    count -= step;
  }
}

// A block of a stored length. The length is untrusted, so the block grows
// with the bytes actually read instead of being allocated up front.
BYTE* ReadBlock(CArchive& ar, DWORD count) {
  // The vector owns the bytes while reading, so an end-of-file exception from ReadExact frees
  // them. At most 64 KB beyond what has been read is added per round, so a huge stored length over
  // a short archive fails early.
  std::vector<BYTE> bytes;
  while (bytes.size() < count) {
    std::size_t step = count - bytes.size();
    if (step > 0x10000) step = 0x10000;
    std::size_t at = bytes.size();
    bytes.resize(at + step);
    ReadExact(ar, bytes.data() + at, static_cast<DWORD>(step));
  }
  // The result is a separate malloc block because ownership passes to the caller, who releases it
  // with free. A count of zero still allocates one byte, since malloc(0) may return null and would
  // look like a failure.
  BYTE* block = static_cast<BYTE*>(std::malloc(count ? count : 1));
  if (!block) AfxThrowMemoryException();
  if (count) std::memcpy(block, bytes.data(), count);
  return block;
}

// Looks at the next four bytes of a loading archive without consuming
// them; false when fewer than four remain.
struct ArchivePeek : CArchive {
  // FillBuffer and m_lpBufCur are protected in CArchive. Naming them through the derived struct
  // gives pointers to members of CArchive itself, which then work on any archive without a cast.
  // The struct is never instantiated.
  static bool PeekDword(CArchive& ar, DWORD* out) {
    void (CArchive::*fill)(UINT) = &ArchivePeek::FillBuffer;
    BYTE* CArchive::*cur = &ArchivePeek::m_lpBufCur;
    try {
      (ar.*fill)(sizeof(DWORD));
    } catch (CArchiveException* e) {
      // Only running out of data means "nothing to peek at". Other causes, such as a failed read,
      // go on to the caller. The caught exception is a framework heap object, so it must be
      // released with Delete.
      if (e->m_cause != CArchiveException::endOfFile) throw;
      e->Delete();
      return false;
    }
    // Copies from the buffer cursor without moving it, so the next read sees the same four bytes.
    // memcpy is used because the cursor need not be aligned for a DWORD.
    std::memcpy(out, ar.*cur, sizeof(DWORD));
    return true;
  }
};

}  // namespace

// ---- archive ----------------------------------------------------------------------------------

CTKPropExchangeArchive::CTKPropExchangeArchive(CArchive& archive) : m_pArchive(&archive) {
  m_bLoading = archive.IsLoading();
}

CTKPropExchangeArchive::CTKPropExchangeArchive(CArchive* archive) : m_pArchive(archive) {
  if (!archive) AfxThrowInvalidArgException();
  m_bLoading = archive->IsLoading();
}

// The default is ignored in both directions. A value equal to its default is written all the same,
// because leaving it out would shift every later value for a reader that goes by position.
BOOL CTKPropExchangeArchive::ExchangeProp(LPCTSTR, unsigned short type, void* value, const void*) {
  CArchive& ar = *m_pArchive;
  if (!value) return FALSE;
  switch (type) {
    case VT_UI1:
      if (m_bLoading) ar >> *static_cast<BYTE*>(value);
      else ar << *static_cast<BYTE*>(value);
      break;
    case VT_I2:
      if (m_bLoading) ar >> *static_cast<short*>(value);
      else ar << *static_cast<short*>(value);
      break;
    // A boolean here is the framework's four-byte BOOL, which is an int, and not the two-byte
    // VARIANT_BOOL that VT_BOOL denotes inside a VARIANT. That is why it can share the VT_I4
    // branch.
    case VT_I4:
    case VT_BOOL:
      if (m_bLoading) ar >> *static_cast<int*>(value);
      else ar << *static_cast<int*>(value);
      break;
    case VT_R4:
      if (m_bLoading) ar >> *static_cast<float*>(value);
      else ar << *static_cast<float*>(value);
      break;
    case VT_R8:
      if (m_bLoading) ar >> *static_cast<double*>(value);
      else ar << *static_cast<double*>(value);
      break;
    case VT_CY: {
      // A currency is a 64-bit integer counting ten-thousandths, moved as two DWORDs with the low
      // half first. For example, 1.5 is held as 15000 and goes out as 15000 followed by 0.
      DWORD* words = static_cast<DWORD*>(value);
      if (m_bLoading) ar >> words[0] >> words[1];
      else ar << words[0] << words[1];
      break;
    }
    case VT_DATE:
      if (m_bLoading) ar >> *static_cast<COleDateTime*>(value);
      else ar << *static_cast<const COleDateTime*>(value);
      break;
    case VT_VARIANT:
      if (m_bLoading) ar >> *static_cast<VARIANT*>(value);
      else ar << *static_cast<const VARIANT*>(value);
      break;
    case VT_TK_STRING:
      if (m_bLoading) ar >> *static_cast<CString*>(value);
      else ar << *static_cast<CString*>(value);
      break;
    case VT_TK_RECT:
    case VT_TK_SIZE: {
      // These structures travel as raw bytes, so their stored size is whatever GetValueSize gives
      // for the type. It must stay the same for existing archives to load.
      DWORD size = static_cast<DWORD>(GetValueSize(type));
      if (m_bLoading) ReadExact(ar, value, size);
      else ar.Write(value, size);
      break;
    }
    default:
      break;  // no stored form: nothing is written or read
  }
  return TRUE;
}

BOOL CTKPropExchangeArchive::ExchangeBlob(LPCTSTR, BYTE** data, DWORD* count) {
  if (!data || !count) return FALSE;
  CArchive& ar = *m_pArchive;
  if (!m_bLoading) {
    // A null block is stored as a count of zero, whatever *count says, so the reader still finds a
    // count at this position.
    DWORD n = *data ? *count : 0;
    ar.WriteCount(n);
    if (n) ar.Write(*data, n);
    return TRUE;
  }
  DWORD_PTR stored = ar.ReadCount();
  // ReadCount can return a 64-bit number where DWORD_PTR is that wide. A count beyond 32 bits is
  // refused here, as the cast below would otherwise cut it to a smaller, plausible length.
  if (stored > 0xFFFFFFFFu) ThrowArchive(CArchiveException::endOfFile);
  DWORD n = static_cast<DWORD>(stored);
  // A non-null *data is the caller's own buffer with *count as its capacity. With a null *data,
  // ReadBlock allocates the block and the caller becomes its owner.
  if (*data) {
    if (*count < n) return FALSE;
    ReadExact(ar, *data, n);
  } else {
    *data = ReadBlock(ar, n);
  }
  *count = n;
  return TRUE;
}

BOOL CTKPropExchangeArchive::ExchangeObjectClass(LPCTSTR, CRuntimeClass** cls, CRuntimeClass* defaultClass) {
  if (!cls) return FALSE;
  if (!m_bLoading) {
    // A class must be written: the reader expects one here.
    if (!*cls) ThrowArchive(CArchiveException::badClass);
    m_pArchive->WriteClass(*cls);
    return TRUE;
  }
  UINT schema = 0;
  *cls = m_pArchive->ReadClass(defaultClass, &schema);
  // The schema read with the class replaces the exchange's own, so code that loads the object's
  // values sees the version they were stored with. When no class was read, the earlier schema
  // stays.
  if (*cls) m_nSchema = static_cast<int>(schema);
  return *cls != nullptr;
}

BOOL CTKPropExchangeArchive::ExchangeObject(CObject** object, CRuntimeClass* expected) {
  BOOL ok = CTKPropExchange::ExchangeObject(object, expected);
  // Later object references in the same archive may point at it.
  if (ok && object && *object) m_pArchive->MapObject(*object);
  return ok;
}

CArchive* CTKPropExchangeArchive::GetArchive(LPCTSTR) { return m_pArchive; }

void CTKPropExchangeArchive::ReleaseArchive(LPCTSTR, CArchive*) {}

CTKPropExchange* CTKPropExchangeArchive::GetSection(LPCTSTR) {
  // The section has no position of its own: it reads and writes at the current point of the shared
  // archive, so its calls interleave with the parent's in plain call order.
  auto* section = new CTKPropExchangeArchive(*m_pArchive);
  section->InheritSettings(this);
  return section;
}

void CTKPropExchangeArchive::WriteCount(DWORD count) { m_pArchive->WriteCount(count); }

DWORD CTKPropExchangeArchive::ReadCount() {
  DWORD_PTR count = m_pArchive->ReadCount();
  if (count > 0xFFFFFFFFu) ThrowArchive(CArchiveException::endOfFile);
  return static_cast<DWORD>(count);
}

BOOL CTKPropExchangeArchive::WriteBinary(LPCTSTR, BYTE* data, DWORD count) {
  if (count && !data) return FALSE;
  m_pArchive->Write(data, count);
  return TRUE;
}

DWORD CTKPropExchangeArchive::ReadBinary(LPCTSTR, BYTE* buffer, DWORD count) {
  if (!buffer) return 0;
  // Unlike ReadExact, this may return fewer bytes than asked for without raising an exception, so
  // the caller has to compare the result with count.
  return m_pArchive->Read(buffer, count);
}

BOOL CTKPropExchangeArchive::ExchangeSchemaTolerant() {
  CArchive& ar = *m_pArchive;
  if (!m_bLoading) {
    ar << kSchemaMarker << static_cast<DWORD>(m_nSchema);
    return TRUE;
  }
  DWORD next = 0;
  // The marker is only peeked at first, because unmarked data begins directly with its first value
  // and must not lose four bytes. Once it matches, the marker is read again to consume it,
  // followed by the schema, eight bytes in total. An archive with fewer than four bytes left also
  // counts as unmarked.
  if (ArchivePeek::PeekDword(ar, &next) && next == kSchemaMarker) {
    DWORD schema = 0;
    ar >> next >> schema;
    m_nSchema = static_cast<int>(schema);
  } else {
    m_nSchema = kTKSchemaUnmarkedArchive;
  }
  return TRUE;
}

// ---- registry ---------------------------------------------------------------------------------

namespace {

HKEY OpenApplicationKey() {
  CTKRegistryManager manager(HKEY_CURRENT_USER);
  return manager.OpenAppKey(KEY_READ | KEY_WRITE);
}

// The text of a REG_SZ-like value, cut at its first zero unit.
bool QueryText(HKEY key, LPCTSTR name, CString& text) {
  DWORD bytes = 0;
  if (RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &bytes) != ERROR_SUCCESS) return false;
  // Stored text need not end in a zero, so one spare zero unit is added. An odd byte count also
  // fits: 7 bytes give 7 / 2 + 1 = 4 units, which is 8 bytes.
  std::u16string buffer(bytes / 2 + 1, u'\0');
  DWORD size = bytes;
  // The value may have grown since its size was asked for. The call then fails instead of
  // returning cut text, and the caller falls back to the default.
  if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS)
    return false;
  text = CString(buffer.c_str());
  return true;
}

}  // namespace

CTKPropExchangeRegistry::CTKPropExchangeRegistry(BOOL loading, HKEY parentKey, LPCTSTR section)
    : CTKPropExchangeRegistry(ChildTag{}, loading, parentKey, section) {
  // Only this public constructor replaces a null parent with the application's key. Sections are
  // built through the ChildTag constructor, where a null parent stays null. The flag records that
  // this object opened the key and must close it.
  if (!m_hParentKey) {
    m_hParentKey = OpenApplicationKey();
    m_bCloseParentKey = m_hParentKey != nullptr;
  }
}

CTKPropExchangeRegistry::CTKPropExchangeRegistry(ChildTag, BOOL loading, HKEY parentKey, LPCTSTR section)
    : m_hParentKey(parentKey), m_strSectionName(section), m_pBatch(std::make_unique<pv::RegistryWriteBatch>()) {
  m_bLoading = loading;
}

CTKPropExchangeRegistry::~CTKPropExchangeRegistry() {
  // The section key always belongs to this object. The parent key is closed only if the
  // constructor opened it; otherwise it belongs to the caller or to the parent exchange.
  if (m_hSectionKey) RegCloseKey(m_hSectionKey);
  if (m_bCloseParentKey && m_hParentKey) RegCloseKey(m_hParentKey);
}

BOOL CTKPropExchangeRegistry::OpenStorage() {
  if (!m_hParentKey) return FALSE;
  if (!m_bInitialized) {
    // Set before the attempt, so a key that could not be opened is not tried again for each value.
    // Only EmptySection clears the flag and allows another attempt.
    m_bInitialized = TRUE;
    HKEY key = nullptr;
    if (RegCreateKeyExW(m_hParentKey, m_strSectionName, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        m_bLoading ? KEY_READ : KEY_WRITE, nullptr, &key, nullptr) == ERROR_SUCCESS)
      m_hSectionKey = key;
  }
  return m_hSectionKey != nullptr;
}

BOOL CTKPropExchangeRegistry::ExchangeProp(LPCTSTR key, unsigned short type, void* value, const void* defaultValue) {
  if (!value) return FALSE;
  if (!m_bLoading) {
    if (!m_bUseDefaultOnSave) defaultValue = nullptr;
    if (!OpenStorage()) return FALSE;
    // A value equal to its default is represented by its absence. An older stored value has to be
    // deleted, or the next load would return it instead of the default. After EmptySection there
    // is nothing older left, so the delete is skipped.
    if (defaultValue && IsSameValue(type, value, defaultValue)) {
      if (!m_bEmptySection) RegDeleteValueW(m_hSectionKey, key);
      return TRUE;
    }
    switch (type) {
      case VT_I2:
      case VT_I4:
      case VT_BOOL:
      case VT_UI1: {
        DWORD word = 0;
        // Only the type's own bytes are copied into a zeroed DWORD. A short of -1 is stored as
        // 0x0000FFFF, or 65535, and loading copies the low two bytes back, which gives -1 again.
        std::memcpy(&word, value, static_cast<std::size_t>(GetValueSize(type)));
        return RegSetValueExW(m_hSectionKey, key, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&word), 4) ==
               ERROR_SUCCESS;
      }
      case VT_R4:
      case VT_R8:
        return RegSetValueExW(m_hSectionKey, key, 0, REG_BINARY, static_cast<const BYTE*>(value),
                              static_cast<DWORD>(GetValueSize(type))) == ERROR_SUCCESS;
      case VT_TK_STRING:
      case VT_TK_RECT:
      case VT_TK_SIZE: {
        CString text;
        if (type == VT_TK_STRING) text = *static_cast<const CString*>(value);
        else ExchangeValueText(text, type, value, nullptr);
        // The registry counts bytes and expects the closing zero to be included: "ab" is (2 + 1) *
        // 2 = 6 bytes.
        return RegSetValueExW(m_hSectionKey, key, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()),
                              static_cast<DWORD>((text.GetLength() + 1) * 2)) == ERROR_SUCCESS;
      }
      default:
        return FALSE;  // dates, VARIANTs, pairs and system strings have no registry form
    }
  }

  if (!m_bUseDefaultOnLoad) defaultValue = nullptr;
  if (!OpenStorage()) return CopyValue(type, value, defaultValue);
  switch (type) {
    case VT_I2:
    case VT_I4:
    case VT_BOOL:
    case VT_UI1: {
      DWORD word = 0, size = 4;
      // The value's registry type is not asked for, only its size matters. Data longer than four
      // bytes makes the query fail, so the default is used; shorter data leaves the upper bytes of
      // word at zero.
      if (RegQueryValueExW(m_hSectionKey, key, nullptr, nullptr, reinterpret_cast<BYTE*>(&word), &size) !=
          ERROR_SUCCESS)
        return CopyValue(type, value, defaultValue);
      std::memcpy(value, &word, static_cast<std::size_t>(GetValueSize(type)));
      return TRUE;
    }
    case VT_R4:
    case VT_R8: {
      // Only a value of the type's exact size is taken: a shorter one would
      // leave part of the variable as it was.
      BYTE bytes[8];
      DWORD want = static_cast<DWORD>(GetValueSize(type)), size = want;
      if (RegQueryValueExW(m_hSectionKey, key, nullptr, nullptr, bytes, &size) != ERROR_SUCCESS || size != want)
        return CopyValue(type, value, defaultValue);
      std::memcpy(value, bytes, want);
      return TRUE;
    }
    case VT_TK_STRING:
    case VT_TK_RECT:
    case VT_TK_SIZE: {
      CString text;
      if (!QueryText(m_hSectionKey, key, text)) return CopyValue(type, value, defaultValue);
      if (type == VT_TK_STRING) {
        *static_cast<CString*>(value) = text;
        return TRUE;
      }
      return ExchangeValueText(text, type, value, defaultValue);
    }
    default:
      return FALSE;
  }
}

BOOL CTKPropExchangeRegistry::ExchangeBlob(LPCTSTR key, BYTE** data, DWORD* count) {
  if (!data || !count) return FALSE;
  if (!OpenStorage()) return FALSE;
  if (!m_bLoading) {
    DWORD n = *data ? *count : 0;
    return RegSetValueExW(m_hSectionKey, key, 0, REG_BINARY, *data, n) == ERROR_SUCCESS;
  }
  // The first query fetches only the size. It decides whether the caller's buffer is large enough
  // or how much to allocate, and nothing of the caller's is changed when the buffer is too small.
  DWORD size = 0;
  if (RegQueryValueExW(m_hSectionKey, key, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return FALSE;
  if (*data) {
    if (*count < size) return FALSE;
    if (RegQueryValueExW(m_hSectionKey, key, nullptr, nullptr, *data, &size) != ERROR_SUCCESS) return FALSE;
    *count = size;
    return TRUE;
  }
  // The block is handed over through *data only after the second query succeeds, so on failure it
  // is freed here and the caller's pointer stays null. The caller releases it with free.
  BYTE* block = static_cast<BYTE*>(std::malloc(size ? size : 1));
  if (!block) return FALSE;
  if (RegQueryValueExW(m_hSectionKey, key, nullptr, nullptr, block, &size) != ERROR_SUCCESS) {
    std::free(block);
    return FALSE;
  }
  *data = block;
  *count = size;
  return TRUE;
}

CTKPropExchange* CTKPropExchangeRegistry::GetSection(LPCTSTR section) {
  OpenStorage();
  // A section under a key that did not open has no parent and fails every
  // operation (it never falls back to the application's key).
  auto* child = new CTKPropExchangeRegistry(ChildTag{}, m_bLoading, m_hSectionKey, section);
  // The child borrows this object's section key as its parent key and does not close it. The
  // handle must therefore stay open for as long as the child still needs it to open or empty its
  // own key.
  child->InheritSettings(this);
  return child;
}

BOOL CTKPropExchangeRegistry::HasSection(LPCTSTR section) {
  if (!OpenStorage()) return FALSE;
  HKEY key = nullptr;
  // Opens instead of creating, so asking about a section does not bring it into being.
  if (RegOpenKeyExW(m_hSectionKey, section, 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
  RegCloseKey(key);
  return TRUE;
}

void CTKPropExchangeRegistry::EmptySection() {
  m_bEmptySection = TRUE;
  // The open handle refers to the key about to be deleted and could not be used afterwards.
  // Clearing m_bInitialized below makes the next OpenStorage create the key anew.
  if (m_hSectionKey) {
    RegCloseKey(m_hSectionKey);
    m_hSectionKey = nullptr;
  }
  if (m_hParentKey) RegDeleteTreeW(m_hParentKey, m_strSectionName);
  m_bInitialized = FALSE;
}

// ---- INI file ---------------------------------------------------------------------------------

namespace {

// The profile reader trims values and removes one pair of surrounding
// quotes; quoting such text keeps it whole.
CString ProtectForProfile(const CString& text) {
  std::u16string_view v = text.View();
  if (v.empty()) return text;
  // For example, the text 'a' with its quotes would be read back as a, so it is written as "'a'"
  // and the reader removes only the outer pair. A single quote character alone has no partner and
  // is left as it is.
  bool blankEnds = v.front() == u' ' || v.back() == u' ' || v.front() == u'\t' || v.back() == u'\t';
  bool quoted = v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front();
  if (!blankEnds && !quoted) return text;
  return CString(u"\"") + text + u"\"";
}

}  // namespace

CTKPropExchangeIniFile::CTKPropExchangeIniFile(BOOL loading, LPCTSTR parentSection, LPCTSTR section)
    : m_pTempFileDeleted(std::make_shared<bool>(false)), m_pBatch(std::make_unique<pv::ProfileWriteBatch>()) {
  m_bLoading = loading;
  // A fresh temporary file holds nothing to delete.
  m_bEmptySection = TRUE;
  if (parentSection) {
    // Nesting exists only in the name: parent Main and section Grid give the INI section
    // Main\Grid. EmptySection relies on this form to find the sections below its own.
    m_strSectionName = parentSection;
    m_strSectionName += u'\\';
    m_strSectionName += section ? section : u"";
  } else if (section) {
    m_strSectionName = section;
  }
}

CTKPropExchangeIniFile::~CTKPropExchangeIniFile() {
  // Only the root deletes the file, and only one it made itself: AssignFile clears m_bTempFile,
  // and the name is empty if no file was ever created.
  if (!m_bChildSection && m_bTempFile && !m_strFileName.IsEmpty()) {
    // Sections that outlive the root find the file gone and write nothing,
    // and an open batch forgets what it held for it: the file is not made
    // again behind the root's back.
    *m_pTempFileDeleted = true;
    pv::DeleteProfileFile(m_strFileName);
  }
  // Released after the delete above, when pending lines for the temporary file have already been
  // dropped.
  m_pBatch.reset();
}

void CTKPropExchangeIniFile::AssignFile(LPCTSTR path) {
  // Call this before the first access or GetSection. A temporary file made earlier would lose its
  // name here and no longer be deleted, and existing sections would keep the old path.
  // m_bEmptySection is cleared because the given file may already hold entries that need deleting.
  m_strFileName = path;
  m_bTempFile = FALSE;
  m_bEmptySection = FALSE;
}

BOOL CTKPropExchangeIniFile::OpenStorage() {
  if (m_bTempFile && *m_pTempFileDeleted) return FALSE;
  if (!m_bInitialized) {
    // Set first, so a failure to make the file is remembered as an empty name and later calls
    // return FALSE without trying again.
    m_bInitialized = TRUE;
    if (m_strFileName.IsEmpty()) {
      char16_t folder[MAX_PATH + 1] = {};
      char16_t path[MAX_PATH + 1] = {};
      DWORD n = GetTempPathW(MAX_PATH, folder);
      // GetTempPathW returns zero on failure, or the length it needs when the buffer is too small,
      // so both cases have to be excluded before the folder is used.
      if (n == 0 || n > MAX_PATH) return FALSE;
      // With zero as the unique number, the system picks a free name and also creates the file,
      // which reserves the name.
      if (GetTempFileNameW(folder, u"tk", 0, path) == 0) return FALSE;
      m_strFileName = path;
      m_bTempFile = TRUE;
    }
  }
  return !m_strFileName.IsEmpty();
}

BOOL CTKPropExchangeIniFile::ReadText(LPCTSTR key, CString& text) const {
  // Grows until the whole value fits: large blobs are stored as long letter
  // texts and must never be cut.
  DWORD size = 256;
  for (;;) {
    std::u16string buffer(size, u'\0');
    DWORD n = GetPrivateProfileStringW(m_strSectionName, key, u"", buffer.data(), size, m_strFileName);
    // A cut value is reported as size - 1 characters, the same as one that fits exactly. With size
    // 256, a result of 255 is therefore treated as cut and read again with 512, while 254 is
    // accepted.
    if (n + 1 < size) {
      buffer.resize(n);
      text = CString(std::move(buffer));
      return n != 0;
    }
    // Sizes double from 256, so the largest one tried is 0x80000000. Doubling that would wrap a
    // DWORD to zero.
    if (size > 0x40000000u) return FALSE;
    size *= 2;
  }
}

BOOL CTKPropExchangeIniFile::ExchangeProp(LPCTSTR key, unsigned short type, void* value, const void* defaultValue) {
  if (!value) return FALSE;
  if (!m_bLoading) {
    if (!m_bUseDefaultOnSave) defaultValue = nullptr;
    if (!OpenStorage()) return FALSE;
    if (defaultValue && IsSameValue(type, value, defaultValue)) {
      // A null text removes the key's line, so a later load finds nothing and takes the default.
      // In a section known to be empty there is no line to remove.
      if (!m_bEmptySection) WritePrivateProfileStringW(m_strSectionName, key, nullptr, m_strFileName);
      return TRUE;
    }
    CString text;
    if (!ExchangeValueText(text, type, value, defaultValue)) return FALSE;
    return WritePrivateProfileStringW(m_strSectionName, key, ProtectForProfile(text), m_strFileName);
  }
  if (!m_bUseDefaultOnLoad) defaultValue = nullptr;
  CString text;
  // An entry with empty text is handled like a missing one, so the default is copied in both
  // cases.
  if (!OpenStorage() || !ReadText(key, text)) return CopyValue(type, value, defaultValue);
  return ExchangeValueText(text, type, value, defaultValue);
}

CTKPropExchange* CTKPropExchangeIniFile::GetSection(LPCTSTR section) {
  // Opening first settles the file name before it is copied, so parent and section work on the
  // same file. The section also shares the deletion flag, which its own OpenStorage checks.
  OpenStorage();
  auto* child = new CTKPropExchangeIniFile(m_bLoading, m_strSectionName, section);
  child->InheritSettings(this);
  child->m_strFileName = m_strFileName;
  child->m_bTempFile = m_bTempFile;
  child->m_pTempFileDeleted = m_pTempFileDeleted;
  // The root made (or failed to make) the file; a section never makes one.
  child->m_bInitialized = TRUE;
  return child;
}

BOOL CTKPropExchangeIniFile::HasSection(LPCTSTR section) {
  // A section of the file that holds a value (a section that holds only
  // sections of its own has no entry of its own in the file).
  if (!OpenStorage()) return FALSE;
  const CString name = m_strSectionName.IsEmpty() ? CString(section) : m_strSectionName + u"\\" + section;
  char16_t buffer[4] = {};
  // Only the presence of entries matters, so four characters suffice: a listing that does not fit
  // is cut but still returns a count above zero.
  return GetPrivateProfileSectionW(name, buffer, 4, m_strFileName) > 0;
}

void CTKPropExchangeIniFile::EmptySection() {
  // A section already known to be empty needs no work. Without a section name there is nothing to
  // match in the list, so the file is left alone.
  if (m_bEmptySection || m_strSectionName.IsEmpty()) return;
  m_bEmptySection = TRUE;
  if (!OpenStorage()) return;
  DWORD size = 8000;
  std::u16string names;
  for (;;) {
    names.assign(size, u'\0');
    DWORD n = GetPrivateProfileSectionNamesW(names.data(), size, m_strFileName);
    // A cut list is reported as size - 2, which is 7998 for the first buffer. Any other result is
    // the complete list of names, each ended by a zero.
    if (n != size - 2) {
      names.resize(n);
      break;
    }
    if (size > 0x40000000u) return;
    size *= 2;
  }
  std::u16string_view mine = m_strSectionName.View();
  std::size_t start = 0;
  while (start < names.size()) {
    std::size_t end = names.find(u'\0', start);
    if (end == std::u16string::npos) end = names.size();
    std::u16string_view name(names.data() + start, end - start);
    // The character after the prefix must be a backslash. For Main, the names Main and Main\Grid
    // are removed, but Mainly stays because an l follows the prefix.
    bool below = name.size() > mine.size() && name.substr(0, mine.size()) == mine && name[mine.size()] == u'\\';
    if (name == mine || below) {
      CString doomed{std::u16string(name)};
      // A null key deletes the whole section. The names were copied beforehand, so deleting does
      // not disturb the walk through them.
      WritePrivateProfileStringW(doomed, nullptr, nullptr, m_strFileName);
    }
    start = end + 1;
  }
}

// ---- application profile ----------------------------------------------------------------------

CTKPropExchangeProfileSection::CTKPropExchangeProfileSection(BOOL loading, LPCTSTR section) {
  CString registryKey, profileName;
  TKGetAppProfileNames(registryKey, profileName);
  if (!registryKey.IsEmpty()) {
    // The null parent makes the registry exchange open and own the application's key. Adopt takes
    // over the reference that comes with new, so the holder releases the exchange without a
    // further step.
    m_pPX = CTKRefPtr<CTKPropExchange>::Adopt(new CTKPropExchangeRegistry(loading, nullptr, section));
    return;
  }
  auto* ini = new CTKPropExchangeIniFile(loading, nullptr, section);
  // Without a profile file the values live in a temporary file for the
  // life of the exchange.
  if (!profileName.IsEmpty()) ini->AssignFile(profileName);
  m_pPX = CTKRefPtr<CTKPropExchange>::Adopt(ini);
}
