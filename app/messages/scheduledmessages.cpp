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
#include "app/messages/cancelunderway.h"
#include "app/messages/notestamp.h"
#include "app/messages/textledger.h"
#include "platform/base/utf.h"
#include "platform/system/registry.h"
#include "platform/system/sysutil.h"
#include "toolkit/common/registrymanager.h"

namespace {

constexpr const char16_t* kSection = u"ScheduledMessages";
constexpr const char16_t* kFiredThrough = u"FiredThrough";
constexpr const char16_t* kTicksReached = u"TicksReached";
// "<after> <reached> <rid> <rid>...": the rows the ticks left out.
constexpr const char16_t* kLeftOutRows = u"LeftOutRows";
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

// Tries of a reminder's texts that may have reached the service without
// an answer: "tries<N>", for each occurrence tried or owed its note's
// text, a space and the count, the occurrences apart by ';' (an older
// version kept one). A count of 0 is an occurrence owed that no try may
// have reached.
CString TriesEntry(int rid) {
  CString name;
  name.Format(u"tries%d", rid);
  return name;
}

constexpr int kStampLength = kNoteStampLength;
constexpr int kDigestLength = 16;

COleDateTime MomentOf(std::u16string_view text) { return NoteMomentOf(text); }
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
  return NoteStampOf(when) + u" " + reminder.digest;
}

// Whether the note counts for the reminder: a note made for another one
// given the same id (a restored backup's new reminder, another database's)
// is as if none were kept.
bool CountsFor(const Note& note, const ReminderFingerprint& reminder) {
  return note.moment.GetStatus() == COleDateTime::valid && (note.digest.IsEmpty() || note.digest == reminder.digest);
}

// One occurrence of a "tries<N>" value.
struct Tried {
  Note note;
  int tries = 0;
};

std::vector<Tried> TriedFrom(const CString& value) {
  std::vector<Tried> each;
  const std::u16string_view all(value.GetString(), static_cast<std::size_t>(value.GetLength()));
  std::size_t at = 0;
  while (at < all.size()) {
    std::size_t end = all.find(u';', at);
    if (end == std::u16string_view::npos) end = all.size();
    const std::u16string_view part = all.substr(at, end - at);
    at = end + 1;
    const std::size_t space = part.rfind(u' ');
    if (space == std::u16string_view::npos || space == 0 || space + 1 >= part.size() || space + 3 < part.size())
      continue;
    Tried tried{NoteFrom(part.substr(0, space)), 0};
    bool damaged = false;
    for (std::size_t i = space + 1; i < part.size(); ++i) {
      if (part[i] < u'0' || part[i] > u'9') damaged = true;  // none counted
      else tried.tries = tried.tries * 10 + (part[i] - u'0');
    }
    if (damaged) tried.tries = 0;
    if (tried.note.moment.GetStatus() == COleDateTime::valid) each.push_back(std::move(tried));
  }
  return each;
}

// The value of `each`, the latest kMaxOwedOccurrences kept.
CString TriedValue(std::vector<Tried> each) {
  std::stable_sort(each.begin(), each.end(),
                   [](const Tried& a, const Tried& b) { return a.note.moment < b.note.moment; });
  const std::size_t keep = static_cast<std::size_t>(CScheduledMessages::kMaxOwedOccurrences);
  if (each.size() > keep) each.erase(each.begin(), each.end() - static_cast<std::ptrdiff_t>(keep));
  CString value;
  for (const Tried& tried : each) {
    CString part;
    part.Format(u"%s%s %s %d", value.IsEmpty() ? u"" : u";", NoteStampOf(tried.note.moment).GetString(),
                tried.note.digest.GetString(), tried.tries < 99 ? tried.tries : 99);
    value += part;
  }
  return value;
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

// A note's text in the ledger; empty when none. Where the ledger cannot be
// made (the settings folder takes no files), the notes an earlier version
// kept in the settings are read where they are.
CString Noted(const CString& section, const CString& name) {
  if (!CTextLedger::CanRead()) return Stored(section, name);
  return CTextLedger::Text(section, name);
}

std::vector<CString> NotedEach(const CString& section, const std::vector<CString>& names) {
  if (CTextLedger::CanRead()) return CTextLedger::Texts(section, names);
  std::vector<CString> texts;
  texts.reserve(names.size());
  for (const CString& name : names) texts.push_back(Stored(section, name));
  return texts;
}

// Marks what the notes `withdrawn` (each an id and a note's text) were made
// for as withdrawn by a cancel the service took, beside `section`; the later
// of two moments counts. A note that does not say which reminder it was
// made for, or whose moment is past, leaves no mark: a row put back has
// nothing of it still to come. Added to `steps`, the change they go with.
void NoteCancelled(const CString& section, const std::vector<std::pair<int, CString>>& withdrawn,
                   std::vector<CTextLedger::Step>& steps) {
  const COleDateTime now = COleDateTime::GetCurrentTime();
  const CString marks = CancelsSection(section);
  for (const auto& [rid, text] : withdrawn) {
    const Note note = NoteFrom(text);
    if (rid > 0 && !note.digest.IsEmpty() && note.moment.GetStatus() == COleDateTime::valid && now < note.moment)
      steps.push_back(
          {marks, CancelledEntry(rid, note.digest), NoteStampOf(note.moment), CTextLedger::Change::kSetIfLater});
  }
}

// A note, not a record of where a database was: "rid<N>", "withdraw<N>",
// FiredThrough or TicksReached.
bool IsNote(const CString& name) {
  return name == kFiredThrough || name == kTicksReached || name == kLeftOutRows ||
         (name.GetLength() > 3 && name.Left(3) == u"rid") ||
         (name.GetLength() > kAsidePrefixLength && name.Left(kAsidePrefixLength) == kAsidePrefix);
}

// What the ledger keeps of a notes' key: the notes and the tries ("tries<N>").
bool IsKeptInTheLedger(const CString& name) { return IsNote(name) || (name.GetLength() > 5 && name.Left(5) == u"tries"); }

// Each text value kept in `section` of the settings, its name and text
// looked at where they lie, in one pass over the key (years of notes make
// no copy of every name and text). A name or text too long for a note is
// passed over; the key gone meanwhile passes nothing.
template <typename Visit>
void ForEachSettingsValue(const CString& section, Visit visit) {
  HKEY key = OpenExisting(section);
  if (!key) return;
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

// The notes an earlier version kept in the settings under `section`, and
// the marks beside them, go to the ledger: copied in one transaction (an
// entry the ledger holds is newer and stays) that also records the copy,
// then removed from the settings in one write. A kill between the two
// leaves them in both; the next take-over finds the copy recorded and only
// removes them, so a note forgotten since is not brought back. Notes the
// ledger cannot take stay in the settings, to be taken later.
void TakeOverSettingsNotes(const CString& section) {
  const CString marksSection = CancelsSection(section);
  std::vector<CTextLedger::Kept> kept;
  std::vector<std::u16string> notes, marks;
  ForEachSettingsValue(section, [&](std::u16string_view name, std::u16string_view text) {
    CString named(name);
    if (!IsKeptInTheLedger(named)) return;
    kept.push_back({section, named, CString(text)});
    notes.emplace_back(name);
  });
  ForEachSettingsValue(marksSection, [&](std::u16string_view name, std::u16string_view text) {
    kept.push_back({marksSection, CString(name), CString(text)});
    marks.emplace_back(name);
  });
  if (kept.empty()) return;
  if (!CTextLedger::TookOver(section) && !CTextLedger::TakeOver(section, kept)) return;
  if (!CTextLedger::TakeOverGoesOn(CTextLedger::TakeOverStep::kSettingsRemoval)) return;
  const pv::RegistryWriteBatch oneWrite;
  CTKRegistryManager registry(HKEY_CURRENT_USER);
  if (!notes.empty())
    if (HKEY key = registry.OpenSectionKey(section.GetString(), KEY_READ | KEY_SET_VALUE)) {
      pv::RegDeleteValues(key, notes);
      RegCloseKey(key);
    }
  // The marks' key holds nothing else.
  if (!marks.empty()) registry.WriteProfileString(marksSection.GetString(), nullptr, nullptr);
  CTextLedger::TakeOverGoesOn(CTextLedger::TakeOverStep::kSettingsWrite);
}

// The notes of `from` go to `to` in the ledger, the later of two moments
// counting, in one transaction: a kill keeps either the move whole or
// nothing of it, never a note in neither place. A note whose moment is
// damaged goes with nothing kept. The tries stay, read where they are.
// Whether all of them went.
bool MoveNotes(const CString& from, const CString& to) {
  return CTextLedger::Move(from, to,
                           {u"rid*", CString(kAsidePrefix) + u"*", kFiredThrough, kTicksReached, kLeftOutRows});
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
  // What an earlier version kept in the settings: each place's notes once.
  for (const CString& section : {m_section, m_pathSection, CString(kSection)}) TakeOverSettingsNotes(section);
  if (m_pathSection != m_section) TakeOverPathNotes();
  SettleCancelsLeftUnderWay();
}

void CScheduledMessages::SettleCancelsLeftUnderWay() const {
  for (const CCancelUnderWay::Left& cancel : CCancelUnderWay::LeftByProcessesGone(m_section)) {
    // A note of another reminder of the id stays, to be withdrawn again.
    for (const HeldUnderId& note : HeldAfter(COleDateTime(1900, 1, 1, 0, 0, 0), {cancel.reminder.rid}))
      if (!note.aside && (note.digest.IsEmpty() || note.digest == cancel.reminder.digest)) ForgetWithdrawn(note);
    if (cancel.stands.GetStatus() == COleDateTime::valid && !cancel.reminder.digest.IsEmpty())
      NoteHeld(cancel.reminder, cancel.stands);
    CCancelUnderWay::Settled(m_section, cancel.reminder.rid);
  }
}

// The records of whose notes they are stay in the settings: notes kept
// without them could be taken for another database's at the next start.
bool CScheduledMessages::CanKeep() { return CTextLedger::CanKeep() && pv::RegistryCanSave(); }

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
  TakeOverSettingsNotes(section);
  const CString usedFrom = Stored(section, kUsedFrom);
  facts.usedFromKnown = !usedFrom.IsEmpty();
  facts.usedHere = facts.usedFromKnown && SamePlace(ToUtf8(usedFrom), here);
  facts.usedFile = FileIdFromText(Stored(section, kUsedFile));
  facts.identityHasHistory = facts.usedFromKnown || facts.usedFile || CTextLedger::Holds(section);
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
      TakeOverSettingsNotes(seenHereSection);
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
  const CString name = Entry(reminder.rid);
  Note held = NoteFrom(Noted(m_section, name));
  if (!CountsFor(held, reminder)) held.moment.SetStatus(COleDateTime::invalid);
  // A note left under the database's path (it could not be moved), and one
  // of an older version, per reminder only: this database takes them when
  // they count for this reminder and say more than its own.
  std::vector<CTextLedger::Step> taken;
  for (const CString& older : {m_pathSection, CString(kSection)}) {
    if (older == m_section) continue;
    const CString text = Noted(older, name);
    if (text.IsEmpty()) continue;
    const Note note = NoteFrom(text);
    if (CountsFor(note, reminder) && (held.moment.GetStatus() != COleDateTime::valid || held.moment < note.moment)) {
      held = note;
      taken.push_back({m_section, name, text, CTextLedger::Change::kSet});
    }
    taken.push_back({older, name, CString(), CTextLedger::Change::kErase});
  }
  CTextLedger::Apply(taken);
  return held.moment;
}

std::vector<COleDateTime> CScheduledMessages::HeldThroughEach(const std::vector<ReminderFingerprint>& reminders) const {
  std::vector<CString> names;
  names.reserve(reminders.size());
  for (const ReminderFingerprint& reminder : reminders) names.push_back(Entry(reminder.rid));
  const std::vector<CString> own = NotedEach(m_section, names);
  std::vector<std::vector<CString>> older;
  for (const CString& section : {m_pathSection, CString(kSection)})
    if (section != m_section) older.push_back(NotedEach(section, names));
  std::vector<COleDateTime> held;
  held.reserve(reminders.size());
  for (std::size_t i = 0; i < reminders.size(); ++i) {
    bool elsewhere = false;
    for (const std::vector<CString>& texts : older) elsewhere = elsewhere || !texts[i].IsEmpty();
    // A note left under the path or by an older version: taken over as
    // HeldThrough takes it.
    if (elsewhere) {
      held.push_back(HeldThrough(reminders[i]));
      continue;
    }
    Note note = NoteFrom(own[i]);
    if (!CountsFor(note, reminders[i])) note.moment.SetStatus(COleDateTime::invalid);
    held.push_back(note.moment);
  }
  return held;
}

void CScheduledMessages::NoteHeld(const ReminderFingerprint& reminder, const COleDateTime& when) const {
  if (when.GetStatus() != COleDateTime::valid) return;
  std::vector<CTextLedger::Step> steps;
  // The tries of an occurrence held now no longer count, nor is it owed;
  // those of the reminder's other occurrences stay, each its own.
  for (const CString& section : {m_section, m_pathSection}) {
    const CString tries = Noted(section, TriesEntry(reminder.rid));
    if (tries.IsEmpty()) continue;
    std::vector<Tried> others;
    for (Tried& tried : TriedFrom(tries))
      if (CountsFor(tried.note, reminder) && !tried.note.digest.IsEmpty() && !(tried.note.moment == when))
        others.push_back(std::move(tried));
    if (others.empty())
      steps.push_back({section, TriesEntry(reminder.rid), CString(), CTextLedger::Change::kErase});
    else if (const CString kept = TriedValue(std::move(others)); kept != tries)
      steps.push_back({section, TriesEntry(reminder.rid), kept, CTextLedger::Change::kSet});
  }
  const COleDateTime held = HeldThrough(reminder);
  // A later note of this reminder stands; one made for another reminder of
  // the same id is replaced.
  if (held.GetStatus() == COleDateTime::valid && !(held < when)) {
    CTextLedger::Apply(steps);
    return;
  }
  const CString name = Entry(reminder.rid);
  // A note of another reminder of this id whose sends may still come: kept
  // aside until a cancel of the id withdraws them (the later one counting).
  const CString replaced = Noted(m_section, name);
  const Note other = NoteFrom(replaced);
  if (!CountsFor(other, reminder) && other.moment.GetStatus() == COleDateTime::valid && when < other.moment) {
    const COleDateTime aside = NoteFrom(Noted(m_section, Aside(reminder.rid))).moment;
    if (aside.GetStatus() != COleDateTime::valid || aside < other.moment)
      steps.push_back({m_section, Aside(reminder.rid), replaced, CTextLedger::Change::kSet});
  }
  steps.push_back({m_section, name, NoteText(reminder, when), CTextLedger::Change::kSet});
  CTextLedger::Apply(steps);
}

void CScheduledMessages::Forget(int rid) const {
  std::vector<CTextLedger::Step> steps;
  std::vector<std::pair<int, CString>> withdrawn;
  for (const CString& name : {Entry(rid), Aside(rid)})
    for (const CString& section : {m_section, m_pathSection, CString(kSection)})
      if (CString text = Noted(section, name); !text.IsEmpty()) {
        steps.push_back({section, name, CString(), CTextLedger::Change::kErase});
        withdrawn.emplace_back(rid, std::move(text));
      }
  NoteCancelled(m_section, withdrawn, steps);
  CTextLedger::Apply(steps);
}

namespace {

// A note of `section` read for HeldAfter: "rid<N>" or "withdraw<N>" whose
// moment is later than `after`.
void AddHeldAfter(const CString& named, const CString& text, const COleDateTime& after,
                  std::vector<CScheduledMessages::HeldUnderId>& held) {
  const std::u16string_view name(named.GetString(), static_cast<std::size_t>(named.GetLength()));
  const bool aside = name.substr(0, kAsidePrefixLength) == kAsidePrefix;
  if (!aside && name.substr(0, 3) != u"rid") return;
  const int rid = RidIn(name, aside ? kAsidePrefixLength : 3);
  if (rid <= 0) return;
  Note read = NoteFrom(text);
  if (read.moment.GetStatus() != COleDateTime::valid || !(after < read.moment)) return;
  CScheduledMessages::HeldUnderId& note = held.emplace_back();
  note.rid = rid;
  note.aside = aside;
  note.through = read.moment;
  note.digest = std::move(read.digest);
  note.text = text;
}

}  // namespace

std::vector<CScheduledMessages::HeldUnderId> CScheduledMessages::HeldAfter(const COleDateTime& after) const {
  std::vector<HeldUnderId> held;
  // Left under the path when they could not be moved, too.
  std::vector<CString> sections{m_section};
  if (m_pathSection != m_section) sections.push_back(m_pathSection);
  // The notes later than a moment are read by it, not every note.
  for (const CString& section : sections)
    for (const CTextLedger::Entry& entry : after.GetStatus() == COleDateTime::valid
                                               ? CTextLedger::EntriesLaterThan(section, NoteStampOf(after))
                                               : CTextLedger::Entries(section))
      AddHeldAfter(entry.name, entry.text, after, held);
  return held;
}

std::vector<CScheduledMessages::HeldUnderId> CScheduledMessages::HeldAfter(const COleDateTime& after,
                                                                           const std::set<int>& rids) const {
  std::vector<HeldUnderId> held;
  std::vector<CString> names;
  for (const int rid : rids)
    if (rid > 0) {
      names.push_back(Entry(rid));
      names.push_back(Aside(rid));
    }
  std::vector<CString> sections{m_section};
  if (m_pathSection != m_section) sections.push_back(m_pathSection);
  for (const CString& section : sections) {
    const std::vector<CString> texts = NotedEach(section, names);
    for (std::size_t i = 0; i < names.size(); ++i)
      if (!texts[i].IsEmpty()) AddHeldAfter(names[i], texts[i], after, held);
  }
  return held;
}

void CScheduledMessages::ForgetWithdrawn(const HeldUnderId& note) const { ForgetAllWithdrawn({note}); }

void CScheduledMessages::ForgetAllWithdrawn(const std::vector<HeldUnderId>& notes) const {
  if (notes.empty()) return;
  std::vector<CTextLedger::Step> steps;
  std::vector<CString> sections{m_section};
  if (m_pathSection != m_section) sections.push_back(m_pathSection);
  // Only a note still as it was read (kept aside meanwhile it is the same
  // note).
  for (const CString& section : sections)
    for (const HeldUnderId& note : notes)
      for (const CString& name : {Entry(note.rid), Aside(note.rid)})
        steps.push_back({section, name, note.text, CTextLedger::Change::kEraseIfUnchanged});
  // The cancel withdrew each of them, forgotten here or replaced since.
  std::vector<std::pair<int, CString>> withdrawn;
  withdrawn.reserve(notes.size());
  for (const HeldUnderId& note : notes) withdrawn.emplace_back(note.rid, note.text);
  NoteCancelled(m_section, withdrawn, steps);
  CTextLedger::Apply(steps);
}

COleDateTime CScheduledMessages::CancelledThrough(const ReminderFingerprint& reminder) const {
  COleDateTime latest;
  latest.SetStatus(COleDateTime::invalid);
  if (reminder.digest.IsEmpty()) return latest;
  const CString name = CancelledEntry(reminder.rid, reminder.digest);
  std::vector<CString> sections{m_section};
  if (m_pathSection != m_section) sections.push_back(m_pathSection);
  for (const CString& section : sections) {
    const COleDateTime moment = MomentOf(Noted(CancelsSection(section), name));
    if (moment.GetStatus() == COleDateTime::valid && (latest.GetStatus() != COleDateTime::valid || latest < moment))
      latest = moment;
  }
  return latest;
}

std::vector<COleDateTime> CScheduledMessages::CancelledThroughEach(
    const std::vector<ReminderFingerprint>& reminders) const {
  COleDateTime none;
  none.SetStatus(COleDateTime::invalid);
  std::vector<COleDateTime> latest(reminders.size(), none);
  // A reminder without a digest has no mark: asked under no name.
  std::vector<std::size_t> asked;
  std::vector<CString> names;
  for (std::size_t i = 0; i < reminders.size(); ++i)
    if (!reminders[i].digest.IsEmpty()) {
      asked.push_back(i);
      names.push_back(CancelledEntry(reminders[i].rid, reminders[i].digest));
    }
  if (names.empty()) return latest;
  std::vector<CString> sections{m_section};
  if (m_pathSection != m_section) sections.push_back(m_pathSection);
  for (const CString& section : sections) {
    const std::vector<CString> texts = NotedEach(CancelsSection(section), names);
    for (std::size_t n = 0; n < names.size(); ++n) {
      COleDateTime& out = latest[asked[n]];
      const COleDateTime moment = MomentOf(texts[n]);
      if (moment.GetStatus() == COleDateTime::valid && (out.GetStatus() != COleDateTime::valid || out < moment))
        out = moment;
    }
  }
  return latest;
}

void CScheduledMessages::DropPassedCancels(const COleDateTime& after) const {
  std::vector<CString> sections{m_section};
  if (m_pathSection != m_section) sections.push_back(m_pathSection);
  for (const CString& notesSection : sections) {
    const CString section = CancelsSection(notesSection);
    // A mark whose moment does not read goes too.
    if (after.GetStatus() == COleDateTime::valid) {
      CTextLedger::EraseNotLaterThan(section, NoteStampOf(after));
      continue;
    }
    std::vector<CTextLedger::Step> passed;
    for (const CTextLedger::Entry& mark : CTextLedger::Entries(section)) {
      const COleDateTime moment = MomentOf(mark.text);
      if (moment.GetStatus() != COleDateTime::valid || !(after < moment))
        passed.push_back({section, mark.name, CString(), CTextLedger::Change::kErase});
    }
    CTextLedger::Apply(passed);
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
  for (const CString& section : {m_section, m_pathSection})
    for (const Tried& tried : TriedFrom(Noted(section, TriesEntry(reminder.rid))))
      if (CountsFor(tried.note, reminder) && !tried.note.digest.IsEmpty() && tried.note.moment == when &&
          most < tried.tries)
        most = tried.tries;
  return most;
}

std::vector<COleDateTime> CScheduledMessages::OwedNoted(const ReminderFingerprint& reminder) const {
  std::vector<COleDateTime> owed;
  for (const CString& section : {m_section, m_pathSection})
    for (const Tried& tried : TriedFrom(Noted(section, TriesEntry(reminder.rid))))
      if (CountsFor(tried.note, reminder) && !tried.note.digest.IsEmpty() &&
          std::find(owed.begin(), owed.end(), tried.note.moment) == owed.end())
        owed.push_back(tried.note.moment);
  std::sort(owed.begin(), owed.end());
  return owed;
}

void CScheduledMessages::NoteTriesOf(const ReminderFingerprint& reminder, const COleDateTime& when, int tries,
                                     bool keepOwed) const {
  if (when.GetStatus() != COleDateTime::valid) return;
  const CString name = TriesEntry(reminder.rid);
  // The reminder's other occurrences, from both places, into the one.
  std::vector<Tried> each;
  bool noted = false;
  const std::vector<CString> places =
      m_pathSection == m_section ? std::vector<CString>{m_section} : std::vector<CString>{m_section, m_pathSection};
  for (const CString& section : places) {
    for (Tried& tried : TriedFrom(Noted(section, name))) {
      if (!CountsFor(tried.note, reminder) || tried.note.digest.IsEmpty()) continue;
      const bool same = std::any_of(each.begin(), each.end(),
                                    [&](const Tried& t) { return t.note.moment == tried.note.moment; });
      if (tried.note.moment == when) noted = true;
      if (!same && !(tried.note.moment == when)) each.push_back(std::move(tried));
    }
  }
  if (keepOwed && tries <= 0 && noted) return;  // owed already, its count kept
  if (tries > 0 || keepOwed) each.push_back({Note{when, reminder.digest}, tries > 0 ? tries : 0});
  std::vector<CTextLedger::Step> steps;
  if (m_pathSection != m_section) steps.push_back({m_pathSection, name, CString(), CTextLedger::Change::kErase});
  if (each.empty())
    steps.push_back({m_section, name, CString(), CTextLedger::Change::kErase});
  else
    steps.push_back({m_section, name, TriedValue(std::move(each)), CTextLedger::Change::kSet});
  CTextLedger::Apply(steps);
}

void CScheduledMessages::NoteTriesMayHaveArrived(const ReminderFingerprint& reminder, const COleDateTime& when,
                                                 int tries) const {
  NoteTriesOf(reminder, when, tries, false);
}

void CScheduledMessages::NoteOwed(const ReminderFingerprint& reminder, const COleDateTime& when) const {
  NoteTriesOf(reminder, when, 0, true);
}

std::optional<COleDateTime> CScheduledMessages::LatestTickNote(const char16_t* name) const {
  std::optional<COleDateTime> latest;
  // Left under the path when it could not be moved.
  for (const CString& section : {m_section, m_pathSection}) {
    const COleDateTime moment = MomentOf(Noted(section, name));
    if (moment.GetStatus() == COleDateTime::valid && (!latest || *latest < moment)) latest = moment;
  }
  return latest;
}

std::optional<COleDateTime> CScheduledMessages::TicksFiredThrough() const { return LatestTickNote(kFiredThrough); }

std::optional<COleDateTime> CScheduledMessages::TicksReached() const { return LatestTickNote(kTicksReached); }

void CScheduledMessages::NoteTicksFiredThrough(const COleDateTime& through,
                                               const std::optional<COleDateTime>& reached) const {
  if (through.GetStatus() != COleDateTime::valid) return;
  std::vector<CTextLedger::Step> steps{{m_section, kFiredThrough, NoteStampOf(through), CTextLedger::Change::kSet}};
  if (reached && reached->GetStatus() == COleDateTime::valid)
    steps.push_back({m_section, kTicksReached, NoteStampOf(*reached), CTextLedger::Change::kSet});
  else
    steps.push_back({m_section, kTicksReached, CString(), CTextLedger::Change::kErase});
  CTextLedger::Apply(steps);
}

namespace {

CString LeftOutText(const CScheduledMessages::RowsLeftOut& leftOut) {
  CString text = NoteStampOf(leftOut.after) + u" " + NoteStampOf(leftOut.reached);
  for (const int rid : leftOut.rids) {
    CString id;
    id.Format(u" %d", rid);
    text += id;
  }
  return text;
}

CTextLedger::Step LeftOutStep(const CString& section, const std::optional<CScheduledMessages::RowsLeftOut>& leftOut) {
  if (!leftOut || leftOut->rids.empty() || leftOut->after.GetStatus() != COleDateTime::valid ||
      leftOut->reached.GetStatus() != COleDateTime::valid)
    return {section, kLeftOutRows, CString(), CTextLedger::Change::kErase};
  return {section, kLeftOutRows, LeftOutText(*leftOut), CTextLedger::Change::kSet};
}

}  // namespace

std::optional<CScheduledMessages::RowsLeftOut> CScheduledMessages::TicksLeftOut() const {
  const CString text = Noted(m_section, kLeftOutRows);
  const std::u16string_view view(text.GetString(), static_cast<std::size_t>(text.GetLength()));
  if (view.size() < 2 * kStampLength + 1) return std::nullopt;
  RowsLeftOut leftOut{MomentOf(view.substr(0, kStampLength)),
                      MomentOf(view.substr(kStampLength + 1, kStampLength)), {}};
  if (leftOut.after.GetStatus() != COleDateTime::valid || leftOut.reached.GetStatus() != COleDateTime::valid)
    return std::nullopt;
  int rid = 0;
  for (std::size_t at = 2 * kStampLength + 1; at <= view.size(); ++at) {
    if (at < view.size() && view[at] >= u'0' && view[at] <= u'9') {
      rid = rid * 10 + (view[at] - u'0');
      continue;
    }
    if (rid > 0) leftOut.rids.insert(rid);
    rid = 0;
  }
  if (leftOut.rids.empty()) return std::nullopt;
  return leftOut;
}

void CScheduledMessages::NoteTicksFiredThrough(const COleDateTime& through, const COleDateTime& reached,
                                               const std::optional<RowsLeftOut>& leftOut) const {
  if (through.GetStatus() != COleDateTime::valid) return;
  CTextLedger::Apply({{m_section, kFiredThrough, NoteStampOf(through), CTextLedger::Change::kSet},
                      {m_section, kTicksReached, NoteStampOf(reached), CTextLedger::Change::kSet},
                      LeftOutStep(m_section, leftOut)});
}

void CScheduledMessages::NoteRowsLeftOut(const RowsLeftOut& leftOut) const {
  CTextLedger::Apply({LeftOutStep(m_section, leftOut)});
}

void CScheduledMessages::ForgetTicks() const {
  std::vector<CTextLedger::Step> steps;
  for (const CString& section : {m_section, m_pathSection})
    for (const char16_t* name : {kFiredThrough, kTicksReached, kLeftOutRows})
      steps.push_back({section, name, CString(), CTextLedger::Change::kErase});
  CTextLedger::Apply(steps);
}
