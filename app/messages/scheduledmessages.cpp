#include "app/messages/scheduledmessages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "app/data/datastore.h"
#include "app/data/notesowner.h"
#include "platform/base/utf.h"
#include "platform/system/registry.h"
#include "platform/system/sysutil.h"
#include "toolkit/common/registrymanager.h"

namespace {

constexpr const char16_t* kSection = u"ScheduledMessages";
constexpr const char16_t* kFiredThrough = u"FiredThrough";
constexpr const char16_t* kTicksReached = u"TicksReached";
// Under an identity's key: the database file its notes were last used from.
constexpr const char16_t* kUsedFrom = u"UsedFrom";
// Beside it: that file as the file system knows it (device and inode), which
// a rename keeps and a copy does not.
constexpr const char16_t* kUsedFile = u"UsedFile";
// Under a path's key: the identity last seen in the file there.
constexpr const char16_t* kLastIdentity = u"LastIdentity";
// Under an identity's key: the identity the file carried before it took
// this one of its own, so that a backup of it from before is known again.
constexpr const char16_t* kReplaced = u"ReplacedIdentity";

CString Entry(int rid) {
  CString name;
  name.Format(u"rid%d", rid);
  return name;
}

// A replaced note whose sends may still be at the service: "withdraw<N>".
constexpr const char16_t* kAsidePrefix = u"withdraw";
constexpr int kAsidePrefixLength = 8;

CString Aside(int rid) {
  CString name;
  name.Format(u"%s%d", kAsidePrefix, rid);
  return name;
}

// After a cancel the service took: the sends of one reminder it withdrew,
// through their latest moment ("<N>-<digest>": the moment). Beside no note
// of the reminder's own (or an earlier one), a row that still says handed
// over (a backup put back) holds nothing at the service. Kept in a key of
// their own beside the notes' ("<notes' key>-cancelled"): dropping the
// passed ones reads the marks alone, not years of notes.
CString CancelsSection(const CString& notesSection) { return notesSection + u"-cancelled"; }

CString CancelledEntry(int rid, const CString& digest) {
  CString name;
  name.Format(u"%d-%s", rid, digest.GetString());
  return name;
}

// The reminder id a note's name carries after `prefixLength` characters;
// 0 when it is no id.
int RidIn(std::u16string_view name, int prefixLength) {
  const int length = static_cast<int>(name.size());
  if (length <= prefixLength || length > prefixLength + 9) return 0;
  int rid = 0;
  for (int i = prefixLength; i < length; ++i) {
    if (name[i] < u'0' || name[i] > u'9') return 0;
    rid = rid * 10 + (name[i] - u'0');
  }
  return rid;
}

// Tries of a reminder's text that may have reached the service without
// an answer: "tries<N>", its note's text, a space and the count.
CString TriesEntry(int rid) {
  CString name;
  name.Format(u"tries%d", rid);
  return name;
}

constexpr int kStampLength = 14;
constexpr int kDigestLength = 16;

CString StampOf(const COleDateTime& when) {
  CString text;
  text.Format(u"%04d%02d%02d%02d%02d%02d", when.GetYear(), when.GetMonth(), when.GetDay(), when.GetHour(),
              when.GetMinute(), when.GetSecond());
  return text;
}

// "YYYYMMDDHHMMSS"; invalid when damaged.
COleDateTime MomentOf(std::u16string_view text) {
  COleDateTime moment;
  moment.SetStatus(COleDateTime::invalid);
  if (text.size() != kStampLength) return moment;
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

COleDateTime MomentOf(const CString& text) { return MomentOf(std::u16string_view(text.GetString(), text.GetLength())); }

// A reminder's note: the moment, and the digest of the reminder it was made
// for (empty in a note written before notes carried it).
struct Note {
  COleDateTime moment;
  CString digest;
};

Note NoteFrom(std::u16string_view text) {
  if (text.size() == kStampLength + 1 + kDigestLength && text[kStampLength] == u' ')
    return {MomentOf(text.substr(0, kStampLength)), CString(text.substr(kStampLength + 1))};
  return {MomentOf(text), CString()};
}

Note NoteFrom(const CString& text) { return NoteFrom(std::u16string_view(text.GetString(), text.GetLength())); }

CString NoteText(const ReminderFingerprint& reminder, const COleDateTime& when) {
  return StampOf(when) + u" " + reminder.digest;
}

// Whether the note counts for the reminder: a note made for another one
// given the same id (a restored backup's new reminder, another database's)
// is as if none were kept.
bool CountsFor(const Note& note, const ReminderFingerprint& reminder) {
  return note.moment.GetStatus() == COleDateTime::valid && (note.digest.IsEmpty() || note.digest == reminder.digest);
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

// A value's text (a note, or a path); empty when it is not there.
CString Stored(const CString& section, const CString& name) {
  HKEY key = OpenExisting(section);
  if (!key) return CString();
  DWORD type = 0, bytes = 0;
  std::u16string text;
  bool read = RegQueryValueExW(key, name.GetString(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
              type == REG_SZ;
  if (read) {
    text.assign(bytes / sizeof(char16_t) + 1, u'\0');
    bytes = static_cast<DWORD>(text.size() * sizeof(char16_t));
    read = RegQueryValueExW(key, name.GetString(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) ==
               ERROR_SUCCESS &&
           type == REG_SZ;
  }
  RegCloseKey(key);
  if (!read) return CString();
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return CString(std::move(text));
}

// A value's text in an open key; empty when it is not there.
CString StoredIn(HKEY key, const CString& name) {
  DWORD type = 0, bytes = 0;
  if (RegQueryValueExW(key, name.GetString(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_SZ)
    return CString();
  std::u16string text(bytes / sizeof(char16_t) + 1, u'\0');
  bytes = static_cast<DWORD>(text.size() * sizeof(char16_t));
  if (RegQueryValueExW(key, name.GetString(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) !=
          ERROR_SUCCESS ||
      type != REG_SZ)
    return CString();
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return CString(std::move(text));
}

// Marks what the notes `withdrawn` (each an id and a note's text) were made
// for as withdrawn by a cancel the service took, beside `section`; the later
// of two moments counts. A note that does not say which reminder it was
// made for, or whose moment is past, leaves no mark: a row put back has
// nothing of it still to come.
void NoteCancelled(const CString& section, const std::vector<std::pair<int, CString>>& withdrawn) {
  const COleDateTime now = COleDateTime::GetCurrentTime();
  std::vector<std::pair<CString, COleDateTime>> marks;
  for (const auto& [rid, text] : withdrawn) {
    const Note note = NoteFrom(text);
    if (rid > 0 && !note.digest.IsEmpty() && note.moment.GetStatus() == COleDateTime::valid && now < note.moment)
      marks.emplace_back(CancelledEntry(rid, note.digest), note.moment);
  }
  if (marks.empty()) return;
  HKEY key = CTKRegistryManager(HKEY_CURRENT_USER)
                 .OpenSectionKey(CancelsSection(section).GetString(), KEY_READ | KEY_SET_VALUE);
  if (!key) return;
  for (const auto& [name, moment] : marks) {
    const COleDateTime kept = MomentOf(StoredIn(key, name));
    if (kept.GetStatus() == COleDateTime::valid && !(kept < moment)) continue;
    const CString stamp = StampOf(moment);
    RegSetValueExW(key, name.GetString(), 0, REG_SZ, reinterpret_cast<const BYTE*>(stamp.GetString()),
                   static_cast<DWORD>((stamp.GetLength() + 1) * sizeof(char16_t)));
  }
  RegCloseKey(key);
}

// A note, not a record of where a database was: "rid<N>", "withdraw<N>",
// FiredThrough or TicksReached.
bool IsNote(const CString& name) {
  return name == kFiredThrough || name == kTicksReached || (name.GetLength() > 3 && name.Left(3) == u"rid") ||
         (name.GetLength() > kAsidePrefixLength && name.Left(kAsidePrefixLength) == kAsidePrefix);
}

// Each text value kept in `section`, its name and text looked at where
// they lie, in one pass over the key (years of notes make no copy of every
// name and text). A name or text too long for a note is passed over; the
// key gone meanwhile passes nothing. `reserve` is told how many values the
// key holds first.
template <typename Visit, typename Reserve>
void ForEachTextValue(const CString& section, Reserve reserve, Visit visit) {
  HKEY key = OpenExisting(section);
  if (!key) return;
  DWORD count = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                       nullptr) == ERROR_SUCCESS)
    reserve(count);
  // One call for the key's values: years of notes would take the
  // registry's lock and find the key again per value.
  pv::RegVisitValues(key, [&](std::u16string_view name, DWORD type, const BYTE* bytes, DWORD size) {
    constexpr std::size_t kNameChars = 63, kTextBytes = 126;
    if (name.size() > kNameChars || size > kTextBytes || type != REG_SZ) return;
    // The text up to its end mark, as a buffer of the note's size reads it.
    BYTE data[kTextBytes + 2] = {};
    if (size) std::memcpy(data, bytes, size);
    const auto* chars = reinterpret_cast<const char16_t*>(data);
    visit(name.substr(0, std::min(name.size(), name.find(u'\0'))),
          std::u16string_view(chars, std::char_traits<char16_t>::length(chars)));
  });
  RegCloseKey(key);
}

// The notes kept in `section`, by name.
std::vector<std::pair<CString, CString>> NotesIn(const CString& section) {
  std::vector<std::pair<CString, CString>> notes;
  ForEachTextValue(
      section, [](DWORD) {},
      [&](std::u16string_view name, std::u16string_view text) {
        CString named(name);
        if (IsNote(named)) notes.emplace_back(std::move(named), CString(text));
      });
  return notes;
}

// The notes of `from` go to `to`, the later of two moments counting, in one
// pass: the new values set and the old ones erased together (thousands of
// notes erased one by one would renumber the key's values at each), and
// written as one rewrite of the settings file, so a kill keeps either the
// move whole or nothing of it, never a note in neither place. A note that
// cannot be kept in `to` stays in `from`. Whether all of them went.
bool MoveNotes(const CString& from, const CString& to) {
  const std::vector<std::pair<CString, CString>> notes = NotesIn(from);
  if (notes.empty()) return true;
  const pv::RegistryWriteBatch oneWrite;
  CTKRegistryManager registry(HKEY_CURRENT_USER);
  HKEY source = registry.OpenSectionKey(from.GetString(), KEY_READ | KEY_SET_VALUE);
  HKEY target = registry.OpenSectionKey(to.GetString(), KEY_READ | KEY_SET_VALUE);
  bool moved = source && target;
  std::vector<std::u16string> taken;
  if (moved)
    for (const auto& [name, text] : notes) {
      const COleDateTime older = NoteFrom(text).moment;
      const COleDateTime own = NoteFrom(StoredIn(target, name)).moment;
      const bool needed =
          older.GetStatus() == COleDateTime::valid && (own.GetStatus() != COleDateTime::valid || own < older);
      if (needed && RegSetValueExW(target, name.GetString(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()),
                                   static_cast<DWORD>((text.GetLength() + 1) * sizeof(char16_t))) != ERROR_SUCCESS) {
        moved = false;
        continue;
      }
      taken.emplace_back(name.GetString(), static_cast<std::size_t>(name.GetLength()));
    }
  if (source && pv::RegDeleteValues(source, taken) != ERROR_SUCCESS) moved = false;
  if (source) RegCloseKey(source);
  if (target) RegCloseKey(target);
  return moved;
}

// The database file's full path, one spelling for one place (links and
// ".." resolved).
std::string FullPath(const CString& databasePath) {
  std::error_code error;
  std::filesystem::path path(ToUtf8(databasePath));
  std::filesystem::path full = std::filesystem::weakly_canonical(path, error);
  if (error) full = std::filesystem::absolute(path, error).lexically_normal();
  return full.string();
}

bool SamePlace(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

std::uint32_t IdentityIn(const CString& text) {
  if (text.GetLength() != 8) return 0;
  std::uint32_t identity = 0;
  for (int i = 0; i < 8; ++i) {
    const char16_t c = text[i];
    const int digit = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1;
    if (digit < 0) return 0;
    identity = identity << 4 | static_cast<std::uint32_t>(digit);
  }
  return identity;
}

CString IdentityText(std::uint32_t identity) {
  CString text;
  text.Format(u"%08x", static_cast<unsigned>(identity));
  return text;
}

}  // namespace

CString CScheduledMessages::SectionFor(const CString& databasePath) {
  // One database reached by two spellings of its path (a link, "..") is
  // one database.
  return CString(kSection) + u"\\" + FromUtf8(pv::sys::TextDigest(FullPath(databasePath)));
}

CString CScheduledMessages::SectionFor(std::uint32_t identity) {
  CString section;
  section.Format(u"%s\\id-%08x", kSection, static_cast<unsigned>(identity));
  return section;
}

CScheduledMessages::CScheduledMessages(CDataStore& store) {
  ConfirmIdentity(store);
  KeyNotes(store.m_databasePath, store.Identity());
}

CScheduledMessages::CScheduledMessages(const CString& databasePath, std::uint32_t identity) {
  KeyNotes(databasePath, identity);
}

void CScheduledMessages::KeyNotes(const CString& databasePath, std::uint32_t identity) {
  m_section = identity ? SectionFor(identity) : SectionFor(databasePath);
  m_pathSection = SectionFor(databasePath);
  if (m_pathSection != m_section) TakeOverPathNotes();
}

bool CScheduledMessages::CanKeep() { return pv::RegistryCanSave(); }

void CScheduledMessages::ConfirmIdentity(CDataStore& store) {
  if (!store.IsOpen() || store.IdentityConfirmed()) return;
  // Before the program named its settings nothing can be looked up: the
  // next use settles it.
  if (HKEY app = CTKRegistryManager(HKEY_CURRENT_USER).OpenAppKey(KEY_READ)) RegCloseKey(app);
  else return;
  store.ConfirmIdentity();
  std::uint32_t identity = store.Identity();
  // Another program's file, or one of ours that has none: keyed by its path.
  if (!identity) return;
  const std::string here = FullPath(store.m_databasePath);
  const CString hereText = FromUtf8(here), pathSection = SectionFor(store.m_databasePath);

  // The facts; the data store decides whose notes they are.
  NotesFacts facts;
  facts.identity = identity;
  facts.identityMadeAtThisOpen = store.IdentityMadeAtOpen();
  facts.fileMadeAtThisOpen = store.FileMadeAtOpen();
  facts.file = FileIdOf(hereText);
  const CString section = SectionFor(identity);
  const CString usedFrom = Stored(section, kUsedFrom);
  facts.usedFromKnown = !usedFrom.IsEmpty();
  facts.usedHere = facts.usedFromKnown && SamePlace(ToUtf8(usedFrom), here);
  facts.usedFile = FileIdFromText(Stored(section, kUsedFile));
  facts.identityHasHistory = facts.usedFromKnown || facts.usedFile || !NotesIn(section).empty();
  facts.seenHere = IdentityIn(Stored(pathSection, kLastIdentity));
  const CString seenHereSection = facts.seenHere ? SectionFor(facts.seenHere) : CString();
  if (facts.seenHere && facts.seenHere != identity) {
    const CString seenHereUsedFrom = Stored(seenHereSection, kUsedFrom);
    facts.seenHereUsedHere = !seenHereUsedFrom.IsEmpty() && SamePlace(ToUtf8(seenHereUsedFrom), here);
    facts.seenHereFile = FileIdFromText(Stored(seenHereSection, kUsedFile));
    facts.seenHereReplaced = IdentityIn(Stored(seenHereSection, kReplaced));
  }

  std::uint32_t replaced = 0;
  switch (WhoseNotes(facts)) {
    case NotesOwner::kItsIdentity:
      break;
    case NotesOwner::kTakesOverThePlace:
      // The same database restored from a backup taken before it had an
      // identity: its notes are this one's,
      // or what the service holds would be texted again.
      if (MoveNotes(seenHereSection, section))
        CTKRegistryManager(HKEY_CURRENT_USER).WriteProfileString(seenHereSection.GetString(), nullptr, nullptr);
      break;
    case NotesOwner::kNewIdentity:
      // A copy, or a file that cannot be told from one: a database of its
      // own from now on, with notes of its own.
      replaced = identity;
      identity = store.TakeIdentityOfItsOwn();
      if (!identity) return;  // it cannot take one now: keyed by its path
      break;
  }
  CTKRegistryManager registry(HKEY_CURRENT_USER);
  const CString ownSection = SectionFor(identity), identityText = IdentityText(identity);
  if (replaced) registry.WriteProfileString(ownSection.GetString(), kReplaced, IdentityText(replaced).GetString());
  if (Stored(ownSection, kUsedFrom) != hereText)
    registry.WriteProfileString(ownSection.GetString(), kUsedFrom, hereText.GetString());
  const CString fileText = facts.file ? FileIdText(*facts.file) : CString();
  if (Stored(ownSection, kUsedFile) != fileText)
    registry.WriteProfileString(ownSection.GetString(), kUsedFile, fileText.IsEmpty() ? nullptr : fileText.GetString());
  if (Stored(pathSection, kLastIdentity) != identityText)
    registry.WriteProfileString(pathSection.GetString(), kLastIdentity, identityText.GetString());
}

void CScheduledMessages::TakeOverPathNotes() const { MoveNotes(m_pathSection, m_section); }

COleDateTime CScheduledMessages::HeldThrough(const ReminderFingerprint& reminder) const {
  CTKRegistryManager registry(HKEY_CURRENT_USER);
  const CString name = Entry(reminder.rid);
  Note held = NoteFrom(Stored(m_section, name));
  if (!CountsFor(held, reminder)) held.moment.SetStatus(COleDateTime::invalid);
  // A note left under the database's path (it could not be moved), and one
  // of an older version, per reminder only: this database takes them when
  // they count for this reminder and say more than its own.
  for (const CString& older : {m_pathSection, CString(kSection)}) {
    if (older == m_section) continue;
    const CString text = Stored(older, name);
    if (text.IsEmpty()) continue;
    const Note note = NoteFrom(text);
    if (CountsFor(note, reminder) && (held.moment.GetStatus() != COleDateTime::valid || held.moment < note.moment)) {
      held = note;
      registry.WriteProfileString(m_section.GetString(), name.GetString(), text.GetString());
    }
    registry.WriteProfileString(older.GetString(), name.GetString(), nullptr);
  }
  return held.moment;
}

std::vector<COleDateTime> CScheduledMessages::HeldThroughEach(const std::vector<ReminderFingerprint>& reminders) const {
  std::vector<COleDateTime> held;
  held.reserve(reminders.size());
  HKEY own = OpenExisting(m_section);
  std::vector<HKEY> older;
  for (const CString& section : {m_pathSection, CString(kSection)})
    if (section != m_section)
      if (HKEY key = OpenExisting(section)) older.push_back(key);
  for (const ReminderFingerprint& reminder : reminders) {
    const CString name = Entry(reminder.rid);
    bool elsewhere = false;
    for (HKEY key : older) elsewhere = elsewhere || !StoredIn(key, name).IsEmpty();
    // A note left under the path or by an older version: taken over as
    // HeldThrough takes it.
    if (elsewhere) {
      held.push_back(HeldThrough(reminder));
      continue;
    }
    Note note = NoteFrom(own ? StoredIn(own, name) : CString());
    if (!CountsFor(note, reminder)) note.moment.SetStatus(COleDateTime::invalid);
    held.push_back(note.moment);
  }
  for (HKEY key : older) RegCloseKey(key);
  if (own) RegCloseKey(own);
  return held;
}

void CScheduledMessages::NoteHeld(const ReminderFingerprint& reminder, const COleDateTime& when) const {
  if (when.GetStatus() != COleDateTime::valid) return;
  // The tries of an occurrence held now no longer count.
  for (const CString& section : {m_section, m_pathSection}) {
    const CString tries = Stored(section, TriesEntry(reminder.rid));
    if (tries.IsEmpty()) continue;
    const COleDateTime tried = MomentOf(tries.Left(kStampLength));
    if (tried.GetStatus() != COleDateTime::valid || !(when < tried))
      CTKRegistryManager(HKEY_CURRENT_USER).WriteProfileString(section.GetString(), TriesEntry(reminder.rid).GetString(),
                                                               nullptr);
  }
  const COleDateTime held = HeldThrough(reminder);
  // A later note of this reminder stands; one made for another reminder of
  // the same id is replaced.
  if (held.GetStatus() == COleDateTime::valid && !(held < when)) return;
  CTKRegistryManager registry(HKEY_CURRENT_USER);
  const CString name = Entry(reminder.rid);
  // A note of another reminder of this id whose sends may still come: kept
  // aside until a cancel of the id withdraws them (the later one counting).
  const CString replaced = Stored(m_section, name);
  const Note other = NoteFrom(replaced);
  if (!CountsFor(other, reminder) && other.moment.GetStatus() == COleDateTime::valid && when < other.moment) {
    const COleDateTime aside = NoteFrom(Stored(m_section, Aside(reminder.rid))).moment;
    if (aside.GetStatus() != COleDateTime::valid || aside < other.moment)
      registry.WriteProfileString(m_section.GetString(), Aside(reminder.rid).GetString(), replaced.GetString());
  }
  registry.WriteProfileString(m_section.GetString(), name.GetString(), NoteText(reminder, when).GetString());
}

void CScheduledMessages::Forget(int rid) const {
  CTKRegistryManager registry(HKEY_CURRENT_USER);
  std::vector<std::pair<int, CString>> withdrawn;
  for (const CString& name : {Entry(rid), Aside(rid)})
    for (const CString& section : {m_section, m_pathSection, CString(kSection)})
      if (CString text = Stored(section, name); !text.IsEmpty()) {
        registry.WriteProfileString(section.GetString(), name.GetString(), nullptr);
        withdrawn.emplace_back(rid, std::move(text));
      }
  NoteCancelled(m_section, withdrawn);
}

std::vector<CScheduledMessages::HeldUnderId> CScheduledMessages::HeldAfter(const COleDateTime& after) const {
  std::vector<HeldUnderId> held;
  // Left under the path when they could not be moved, too.
  std::vector<CString> sections{m_section};
  if (m_pathSection != m_section) sections.push_back(m_pathSection);
  for (const CString& section : sections) {
    ForEachTextValue(
        section, [&](DWORD count) { held.reserve(held.size() + count); },
        [&](std::u16string_view named, std::u16string_view text) {
          const bool aside = named.substr(0, kAsidePrefixLength) == kAsidePrefix;
          if (!aside && named.substr(0, 3) != u"rid") return;
          const int rid = RidIn(named, aside ? kAsidePrefixLength : 3);
          if (rid <= 0) return;
          Note read = NoteFrom(text);
          if (read.moment.GetStatus() != COleDateTime::valid || !(after < read.moment)) return;
          HeldUnderId& note = held.emplace_back();
          note.rid = rid;
          note.aside = aside;
          note.through = read.moment;
          note.digest = std::move(read.digest);
          note.text = CString(text);
        });
  }
  return held;
}

std::vector<CScheduledMessages::HeldUnderId> CScheduledMessages::HeldAfter(const COleDateTime& after,
                                                                           const std::set<int>& rids) const {
  std::vector<HeldUnderId> held;
  std::vector<CString> sections{m_section};
  if (m_pathSection != m_section) sections.push_back(m_pathSection);
  for (const CString& section : sections)
    for (const int rid : rids)
      for (const bool aside : {false, true}) {
        if (rid <= 0) continue;
        const CString text = Stored(section, aside ? Aside(rid) : Entry(rid));
        if (text.IsEmpty()) continue;
        const Note read = NoteFrom(text);
        if (read.moment.GetStatus() != COleDateTime::valid || !(after < read.moment)) continue;
        HeldUnderId note;
        note.rid = rid;
        note.aside = aside;
        note.through = read.moment;
        note.digest = read.digest;
        note.text = text;
        held.push_back(note);
      }
  return held;
}

void CScheduledMessages::ForgetWithdrawn(const HeldUnderId& note) const {
  CTKRegistryManager registry(HKEY_CURRENT_USER);
  // Kept aside meanwhile (a text of the reminder that has the id now
  // replaced it) it is the same note.
  for (const CString& name : {Entry(note.rid), Aside(note.rid)})
    for (const CString& section : {m_section, m_pathSection})
      if (Stored(section, name) == note.text)
        registry.WriteProfileString(section.GetString(), name.GetString(), nullptr);
  NoteCancelled(m_section, {{note.rid, note.text}});
}

void CScheduledMessages::ForgetAllWithdrawn(const std::vector<HeldUnderId>& notes) const {
  if (notes.empty()) return;
  HKEY app = CTKRegistryManager(HKEY_CURRENT_USER).OpenAppKey(KEY_READ);
  if (!app) return;
  std::vector<CString> sections{m_section};
  if (m_pathSection != m_section) sections.push_back(m_pathSection);
  for (const CString& section : sections) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(app, section.GetString(), 0, KEY_READ | KEY_SET_VALUE, &key) != ERROR_SUCCESS) continue;
    // As ForgetWithdrawn: only a note still as it was read (kept aside
    // meanwhile it is the same note).
    std::vector<std::u16string> names;
    for (const HeldUnderId& note : notes)
      for (const CString& name : {Entry(note.rid), Aside(note.rid)})
        if (StoredIn(key, name) == note.text)
          names.emplace_back(name.GetString(), static_cast<std::size_t>(name.GetLength()));
    pv::RegDeleteValues(key, names);
    RegCloseKey(key);
  }
  RegCloseKey(app);
  // The cancel withdrew each of them, forgotten here or replaced since.
  std::vector<std::pair<int, CString>> withdrawn;
  withdrawn.reserve(notes.size());
  for (const HeldUnderId& note : notes) withdrawn.emplace_back(note.rid, note.text);
  NoteCancelled(m_section, withdrawn);
}

COleDateTime CScheduledMessages::CancelledThrough(const ReminderFingerprint& reminder) const {
  COleDateTime latest;
  latest.SetStatus(COleDateTime::invalid);
  if (reminder.digest.IsEmpty()) return latest;
  const CString name = CancelledEntry(reminder.rid, reminder.digest);
  std::vector<CString> sections{m_section};
  if (m_pathSection != m_section) sections.push_back(m_pathSection);
  for (const CString& section : sections) {
    const COleDateTime moment = MomentOf(Stored(CancelsSection(section), name));
    if (moment.GetStatus() == COleDateTime::valid && (latest.GetStatus() != COleDateTime::valid || latest < moment))
      latest = moment;
  }
  return latest;
}

void CScheduledMessages::DropPassedCancels(const COleDateTime& after) const {
  std::vector<CString> sections{m_section};
  if (m_pathSection != m_section) sections.push_back(m_pathSection);
  for (const CString& notesSection : sections) {
    const CString section = CancelsSection(notesSection);
    std::vector<std::u16string> passed;
    DWORD marks = 0;
    ForEachTextValue(
        section, [&](DWORD count) { marks = count; },
        [&](std::u16string_view named, std::u16string_view text) {
          const COleDateTime moment = MomentOf(text);
          if (moment.GetStatus() != COleDateTime::valid || !(after < moment)) passed.emplace_back(named);
        });
    if (passed.empty()) continue;
    CTKRegistryManager registry(HKEY_CURRENT_USER);
    // None left: the key goes with them.
    if (passed.size() == marks) {
      registry.WriteProfileString(section.GetString(), nullptr, nullptr);
      continue;
    }
    HKEY key = registry.OpenSectionKey(section.GetString(), KEY_READ | KEY_SET_VALUE);
    if (!key) continue;
    pv::RegDeleteValues(key, passed);
    RegCloseKey(key);
  }
}

bool CScheduledMessages::IsHeld(const ReminderFingerprint& reminder, const COleDateTime& when) const {
  const COleDateTime held = HeldThrough(reminder);
  return held.GetStatus() == COleDateTime::valid && when.GetStatus() == COleDateTime::valid &&
         (when < held || when == held);
}

int CScheduledMessages::TriesMayHaveArrived(const ReminderFingerprint& reminder, const COleDateTime& when) const {
  if (when.GetStatus() != COleDateTime::valid) return 0;
  int most = 0;
  // One left under the database's path too.
  for (const CString& section : {m_section, m_pathSection}) {
    const CString text = Stored(section, TriesEntry(reminder.rid));
    const int space = text.ReverseFind(u' ');
    if (space <= 0 || space + 1 >= text.GetLength() || space + 3 < text.GetLength()) continue;
    const Note note = NoteFrom(text.Left(space));
    if (!CountsFor(note, reminder) || note.digest.IsEmpty() || !(note.moment == when)) continue;
    int tries = 0;
    for (int i = space + 1; i < text.GetLength(); ++i) {
      if (text[i] < u'0' || text[i] > u'9') {
        tries = 0;  // damaged: none counted
        break;
      }
      tries = tries * 10 + (text[i] - u'0');
    }
    if (most < tries) most = tries;
  }
  return most;
}

void CScheduledMessages::NoteTriesMayHaveArrived(const ReminderFingerprint& reminder, const COleDateTime& when,
                                                 int tries) const {
  if (when.GetStatus() != COleDateTime::valid) return;
  CTKRegistryManager registry(HKEY_CURRENT_USER);
  const CString name = TriesEntry(reminder.rid);
  if (m_pathSection != m_section && !Stored(m_pathSection, name).IsEmpty())
    registry.WriteProfileString(m_pathSection.GetString(), name.GetString(), nullptr);
  if (tries <= 0) {
    if (!Stored(m_section, name).IsEmpty()) registry.WriteProfileString(m_section.GetString(), name.GetString(), nullptr);
    return;
  }
  CString text;
  text.Format(u"%s %d", NoteText(reminder, when).GetString(), tries < 99 ? tries : 99);
  registry.WriteProfileString(m_section.GetString(), name.GetString(), text.GetString());
}

std::optional<COleDateTime> CScheduledMessages::LatestTickNote(const char16_t* name) const {
  std::optional<COleDateTime> latest;
  // Left under the path when it could not be moved.
  for (const CString& section : {m_section, m_pathSection}) {
    const COleDateTime moment = MomentOf(Stored(section, name));
    if (moment.GetStatus() == COleDateTime::valid && (!latest || *latest < moment)) latest = moment;
  }
  return latest;
}

std::optional<COleDateTime> CScheduledMessages::TicksFiredThrough() const { return LatestTickNote(kFiredThrough); }

std::optional<COleDateTime> CScheduledMessages::TicksReached() const { return LatestTickNote(kTicksReached); }

void CScheduledMessages::NoteTicksFiredThrough(const COleDateTime& through,
                                               const std::optional<COleDateTime>& reached) const {
  if (through.GetStatus() != COleDateTime::valid) return;
  CTKRegistryManager registry(HKEY_CURRENT_USER);
  registry.WriteProfileString(m_section.GetString(), kFiredThrough, StampOf(through).GetString());
  if (reached && reached->GetStatus() == COleDateTime::valid)
    registry.WriteProfileString(m_section.GetString(), kTicksReached, StampOf(*reached).GetString());
  else if (!Stored(m_section, kTicksReached).IsEmpty())
    registry.WriteProfileString(m_section.GetString(), kTicksReached, nullptr);
}

void CScheduledMessages::ForgetTicks() const {
  CTKRegistryManager registry(HKEY_CURRENT_USER);
  for (const CString& section : {m_section, m_pathSection})
    for (const char16_t* name : {kFiredThrough, kTicksReached})
      if (!Stored(section, name).IsEmpty()) registry.WriteProfileString(section.GetString(), name, nullptr);
}
