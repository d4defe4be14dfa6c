#include "app/messages/scheduledmessages.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/base/utf.h"
#include "platform/system/registry.h"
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

// FNV-1a of the database's full path: tells the databases apart, guards
// nothing.
std::string PathDigest(const std::string& text) {
  unsigned long long h = 14695981039346656037ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", h);
  return digits;
}

}  // namespace

CString CScheduledMessages::SectionFor(const CString& databasePath) {
  // One database reached by two spellings of its path (a link, "..") is
  // one database.
  std::error_code error;
  std::filesystem::path path(ToUtf8(databasePath));
  std::filesystem::path full = std::filesystem::weakly_canonical(path, error);
  if (error) full = std::filesystem::absolute(path, error).lexically_normal();
  return CString(kSection) + u"\\" + FromUtf8(PathDigest(full.string()));
}

CScheduledMessages::CScheduledMessages(const CString& databasePath) : m_section(SectionFor(databasePath)) {}

COleDateTime CScheduledMessages::HeldThrough(int rid) const {
  CTKRegistryManager registry(HKEY_CURRENT_USER);
  const CString name = Entry(rid);
  const COleDateTime held = MomentOf(registry.GetProfileString(m_section.GetString(), name.GetString(), u""));
  // A note of an older version, per reminder only: this database takes it.
  const CString unkeyed = registry.GetProfileString(kSection, name.GetString(), u"");
  if (unkeyed.IsEmpty()) return held;
  registry.WriteProfileString(kSection, name.GetString(), nullptr);
  const COleDateTime old = MomentOf(unkeyed);
  if (old.GetStatus() != COleDateTime::valid || (held.GetStatus() == COleDateTime::valid && !(held < old))) return held;
  registry.WriteProfileString(m_section.GetString(), name.GetString(), unkeyed.GetString());
  return old;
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
  if (!registry.GetProfileString(m_section.GetString(), name.GetString(), u"").IsEmpty())
    registry.WriteProfileString(m_section.GetString(), name.GetString(), nullptr);
  if (!registry.GetProfileString(kSection, name.GetString(), u"").IsEmpty())
    registry.WriteProfileString(kSection, name.GetString(), nullptr);
}

bool CScheduledMessages::IsHeld(int rid, const COleDateTime& when) const {
  const COleDateTime held = HeldThrough(rid);
  return held.GetStatus() == COleDateTime::valid && when.GetStatus() == COleDateTime::valid &&
         (when < held || when == held);
}

std::optional<COleDateTime> CScheduledMessages::TicksFiredThrough() const {
  const COleDateTime through =
      MomentOf(CTKRegistryManager(HKEY_CURRENT_USER).GetProfileString(m_section.GetString(), kFiredThrough, u""));
  if (through.GetStatus() != COleDateTime::valid) return std::nullopt;
  return through;
}

void CScheduledMessages::NoteTicksFiredThrough(const COleDateTime& through) const {
  if (through.GetStatus() != COleDateTime::valid) return;
  CTKRegistryManager(HKEY_CURRENT_USER)
      .WriteProfileString(m_section.GetString(), kFiredThrough, StampOf(through).GetString());
}

void CScheduledMessages::ForgetTicks() const {
  CTKRegistryManager registry(HKEY_CURRENT_USER);
  if (!registry.GetProfileString(m_section.GetString(), kFiredThrough, u"").IsEmpty())
    registry.WriteProfileString(m_section.GetString(), kFiredThrough, nullptr);
}
