#include "app/messages/scheduledmessages.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/data/datastore.h"
#include "platform/base/utf.h"
#include "platform/system/registry.h"
#include "platform/system/sysutil.h"
#include "toolkit/common/registrymanager.h"

namespace {

constexpr const char16_t* kSection = u"ScheduledMessages";
constexpr const char16_t* kFiredThrough = u"FiredThrough";

CString Entry(int rid) {
  CString name;
  name.Format(u"rid%d", rid);
  return name;
}

CString StampOf(const COleDateTime& when) {
  CString text;
  text.Format(u"%04d%02d%02d%02d%02d%02d", when.GetYear(), when.GetMonth(), when.GetDay(), when.GetHour(),
              when.GetMinute(), when.GetSecond());
  return text;
}

// "YYYYMMDDHHMMSS"; invalid when damaged.
COleDateTime MomentOf(const CString& text) {
  COleDateTime moment;
  moment.SetStatus(COleDateTime::invalid);
  if (text.GetLength() != 14) return moment;
  int part[6] = {};
  const int widths[6] = {4, 2, 2, 2, 2, 2};
  for (int i = 0, at = 0; i < 6; at += widths[i++])
    for (int j = 0; j < widths[i]; ++j) {
      const char16_t c = text[at + j];
      if (c < u'0' || c > u'9') return moment;  // damaged: nothing is held back
      part[i] = part[i] * 10 + (c - u'0');
    }
  return COleDateTime(part[0], part[1], part[2], part[3], part[4], part[5]);
}

// The section's key when it is there; reading through the registry
// manager would make it, and every database asks about the older places.
HKEY OpenExisting(const CString& section) {
  HKEY app = CTKRegistryManager(HKEY_CURRENT_USER).OpenAppKey(KEY_READ);
  if (!app) return nullptr;
  HKEY key = nullptr;
  if (RegOpenKeyExW(app, section.GetString(), 0, KEY_READ, &key) != ERROR_SUCCESS) key = nullptr;
  RegCloseKey(app);
  return key;
}

// A note's text; empty when it is not there.
CString Stored(const CString& section, const CString& name) {
  HKEY key = OpenExisting(section);
  if (!key) return CString();
  char16_t text[32] = {};
  DWORD type = 0, bytes = sizeof text - sizeof(char16_t);
  const bool read = RegQueryValueExW(key, name.GetString(), nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes) ==
                        ERROR_SUCCESS &&
                    type == REG_SZ;
  RegCloseKey(key);
  return read ? CString(text) : CString();
}

}  // namespace

CString CScheduledMessages::SectionFor(const CString& databasePath) {
  // One database reached by two spellings of its path (a link, "..") is
  // one database.
  std::error_code error;
  std::filesystem::path path(ToUtf8(databasePath));
  std::filesystem::path full = std::filesystem::weakly_canonical(path, error);
  if (error) full = std::filesystem::absolute(path, error).lexically_normal();
  return CString(kSection) + u"\\" + FromUtf8(pv::sys::TextDigest(full.string()));
}

CString CScheduledMessages::SectionFor(std::uint32_t identity) {
  CString section;
  section.Format(u"%s\\id-%08x", kSection, static_cast<unsigned>(identity));
  return section;
}

CScheduledMessages::CScheduledMessages(const CDataStore& store)
    : CScheduledMessages(store.m_databasePath, store.Identity()) {}

CScheduledMessages::CScheduledMessages(const CString& databasePath, std::uint32_t identity)
    : m_section(identity ? SectionFor(identity) : SectionFor(databasePath)), m_pathSection(SectionFor(databasePath)) {
  if (m_pathSection != m_section) TakeOverPathNotes();
}

bool CScheduledMessages::CanKeep() { return pv::RegistryCanSave(); }

void CScheduledMessages::TakeOverPathNotes() const {
  std::vector<std::pair<CString, CString>> notes;
  if (HKEY section = OpenExisting(m_pathSection)) {
    for (DWORD i = 0;; ++i) {
      WCHAR name[64];
      DWORD nameChars = 64, type = 0;
      BYTE data[64] = {};
      DWORD bytes = sizeof data - sizeof(WCHAR);
      const LONG status = RegEnumValueW(section, i, name, &nameChars, nullptr, &type, data, &bytes);
      if (status == ERROR_NO_MORE_ITEMS) break;
      if (status != ERROR_SUCCESS || type != REG_SZ) continue;  // no note of ours
      notes.emplace_back(CString(name), CString(reinterpret_cast<const char16_t*>(data)));
    }
    RegCloseKey(section);
  }
  if (notes.empty()) return;
  CTKRegistryManager registry(HKEY_CURRENT_USER);
  // The later of the two moments of each value; the path's key goes only
  // when every note reached the identity's.
  bool moved = true;
  for (const auto& [name, text] : notes) {
    const COleDateTime older = MomentOf(text);
    const COleDateTime own = MomentOf(Stored(m_section, name));
    if (older.GetStatus() != COleDateTime::valid || (own.GetStatus() == COleDateTime::valid && !(own < older)))
      continue;
    moved = registry.WriteProfileString(m_section.GetString(), name.GetString(), text.GetString()) && moved;
  }
  if (moved) registry.WriteProfileString(m_pathSection.GetString(), nullptr, nullptr);
}

COleDateTime CScheduledMessages::HeldThrough(int rid) const {
  CTKRegistryManager registry(HKEY_CURRENT_USER);
  const CString name = Entry(rid);
  COleDateTime held = MomentOf(Stored(m_section, name));
  // A note left under the database's path (it could not be moved), and one
  // of an older version, per reminder only: this database takes them.
  for (const CString& older : {m_pathSection, CString(kSection)}) {
    if (older == m_section) continue;
    const CString text = Stored(older, name);
    if (text.IsEmpty()) continue;
    const COleDateTime moment = MomentOf(text);
    if (moment.GetStatus() == COleDateTime::valid && (held.GetStatus() != COleDateTime::valid || held < moment)) {
      held = moment;
      registry.WriteProfileString(m_section.GetString(), name.GetString(), text.GetString());
    }
    registry.WriteProfileString(older.GetString(), name.GetString(), nullptr);
  }
  return held;
}

void CScheduledMessages::NoteHeld(int rid, const COleDateTime& when) const {
  if (when.GetStatus() != COleDateTime::valid) return;
  const COleDateTime held = HeldThrough(rid);
  if (held.GetStatus() == COleDateTime::valid && !(held < when)) return;
  CTKRegistryManager(HKEY_CURRENT_USER)
      .WriteProfileString(m_section.GetString(), Entry(rid).GetString(), StampOf(when).GetString());
}

void CScheduledMessages::Forget(int rid) const {
  CTKRegistryManager registry(HKEY_CURRENT_USER);
  const CString name = Entry(rid);
  for (const CString& section : {m_section, m_pathSection, CString(kSection)})
    if (!Stored(section, name).IsEmpty())
      registry.WriteProfileString(section.GetString(), name.GetString(), nullptr);
}

bool CScheduledMessages::IsHeld(int rid, const COleDateTime& when) const {
  const COleDateTime held = HeldThrough(rid);
  return held.GetStatus() == COleDateTime::valid && when.GetStatus() == COleDateTime::valid &&
         (when < held || when == held);
}

std::optional<COleDateTime> CScheduledMessages::TicksFiredThrough() const {
  std::optional<COleDateTime> latest;
  // Left under the path when it could not be moved.
  for (const CString& section : {m_section, m_pathSection}) {
    const COleDateTime through = MomentOf(Stored(section, kFiredThrough));
    if (through.GetStatus() == COleDateTime::valid && (!latest || *latest < through)) latest = through;
  }
  return latest;
}

void CScheduledMessages::NoteTicksFiredThrough(const COleDateTime& through) const {
  if (through.GetStatus() != COleDateTime::valid) return;
  CTKRegistryManager(HKEY_CURRENT_USER)
      .WriteProfileString(m_section.GetString(), kFiredThrough, StampOf(through).GetString());
}

void CScheduledMessages::ForgetTicks() const {
  CTKRegistryManager registry(HKEY_CURRENT_USER);
  for (const CString& section : {m_section, m_pathSection})
    if (!Stored(section, kFiredThrough).IsEmpty())
      registry.WriteProfileString(section.GetString(), kFiredThrough, nullptr);
}
