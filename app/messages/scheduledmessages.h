// What the text-message service holds for each reminder of one database,
// or what was texted of it: the latest occurrence an exit handed over as a
// scheduled message and the service accepted, or that a tick or the exit
// texted. A reminder whose series goes on stays pending after the exit, so
// the minute timer of a later run must know which of its occurrences the
// service will send itself, and a run started after a crash which ones
// the crashed run texted: it texts none up to that moment.
//
// Kept in the ledger beside the settings file (CTextLedger), named as they
// were in the registry profile: one key per database, one value per
// reminder ("rid<N>": the moment as "YYYYMMDDHHMMSS", a space and the
// digest of the reminder it was made for, ReminderFingerprint): reminder
// ids are the database's own, two data folders used under one settings
// folder number theirs alike, and a backup put back in place gives a new
// reminder the id of one the notes speak of. A note counts only for the
// reminder it was made for; one written before notes carried the digest
// counts for whichever reminder has its id. The key is named by the identity an own database
// file keeps (CDataStore::Identity, "ScheduledMessages\id-<8 hex digits>"),
// so the notes follow the file when its folder is moved or renamed; another
// program's file, and one of ours without an identity (opened read-only),
// is named by a digest of its path ("ScheduledMessages\<16 hex digits>").
// A cancel of the reminder's messages that the service accepted forgets it,
// and leaves beside it, until that moment has passed, a mark of the
// reminder whose sends it withdrew (in a key of their own beside the
// notes', "<key>-cancelled": "<N>-<digest>", the moment).
// A note of another reminder that a later one replaces while the service
// may still send what it was made for (its moment is later) is kept aside
// ("withdraw<N>", the same text) until a cancel of the id is accepted: the
// reminder it was made for is gone or changed, and its sends are unwanted.
//
// Whose notes they are is settled at their first use after the database
// was opened (ConfirmIdentity), by the data store (WhoseNotes) from what is
// recorded in the settings file under the notes' key: an identity's key holds the file its notes
// were last used from ("UsedFrom", its path, and "UsedFile", its device and
// inode), a path's key the identity last seen there ("LastIdentity"). A
// file used where its notes were, or the very file they were used from
// (moved by a rename), keeps them; any other file with that identity is a
// copy, or cannot be told from one, and takes an identity of its own with
// notes of its own (keyed by its path while it cannot be written). The
// same file overwritten by a backup made before it had an identity takes
// the notes last used at its place; a file the program has just made, or
// one that came with an identity these settings never saw, never does.
//
// Older notes are taken over: those an earlier version kept in the
// settings file, into the ledger as they are first used (one transaction,
// then one write of the settings); those under the database's path when it
// has an identity now (all of them, as the notes are first used), and
// those of older versions kept per reminder only ("ScheduledMessages",
// "rid<N>"), by the first database that asks about that reminder. Where
// the ledger cannot be made, the settings file's notes are read where they
// are.
//
// The same key holds how far the minute timer of the running session has
// fired ("FiredThrough", never past a text the service has not taken) and
// how far it reached ("TicksReached"), written at each tick and removed by
// the exit unless texts it owed did not go: a run that finds them owes
// what came since. Beside a reminder's note, "tries<N>" counts the tries
// of its latest tried text or send that may have reached the service, as
// each request connects, so that no session sends it a third time.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "app/reminders/reminderfingerprint.h"
#include "platform/base/cstring.h"
#include "platform/base/oledatetime.h"

class CDataStore;

class CScheduledMessages {
 public:
  // The notes of the open database of `store`; the first use after it was
  // opened settles whose notes they are (a copy takes an identity of its
  // own).
  explicit CScheduledMessages(CDataStore& store);
  // The notes of the database at `databasePath` with `identity` (0: none).
  explicit CScheduledMessages(const CString& databasePath, std::uint32_t identity = 0);

  // The latest occurrence the service holds for the reminder, or that was
  // texted; invalid when none (also when the note of its id was made for
  // another reminder).
  COleDateTime HeldThrough(const ReminderFingerprint& reminder) const;
  // The same for many reminders, in their order, each key opened once: a
  // retry of a thousand texts asks about a thousand reminders.
  std::vector<COleDateTime> HeldThroughEach(const std::vector<ReminderFingerprint>& reminders) const;
  // The service accepted the occurrence at `when`, or it was texted.
  void NoteHeld(const ReminderFingerprint& reminder, const COleDateTime& when) const;
  // The service holds nothing more for `rid` (its messages go by the id).
  void Forget(int rid) const;
  // Whether the reminder's occurrence at `when` is the service's to send,
  // or was texted already.
  bool IsHeld(const ReminderFingerprint& reminder, const COleDateTime& when) const;

  // How many tries of the reminder's text of the occurrence at `when` may
  // have reached the service without an answer, as noted when each went
  // out ("tries<N>": its note's text and the count), so that a session
  // after a kill or an exit's cut request counts them; 0 when none is
  // noted for that occurrence and reminder. Noting the occurrence held
  // forgets them.
  int TriesMayHaveArrived(const ReminderFingerprint& reminder, const COleDateTime& when) const;
  // Notes that many (0 forgets the note). Each occurrence of a reminder
  // keeps its own count.
  void NoteTriesMayHaveArrived(const ReminderFingerprint& reminder, const COleDateTime& when, int tries) const;

  // How many occurrences of one reminder the notes keep as tried or owed,
  // and the most of them texted at once: more owed together (a frequent
  // series over hours owed) go as the latest this many, the earlier ones
  // dropped, as too late to be of use beside them.
  static constexpr int kMaxOwedOccurrences = 60;
  // The reminder's text of the occurrence at `when` is owed: the service
  // did not take it. Its tries (if any) stay counted. A later occurrence
  // noted held does not cover it: it is owed until noted held itself.
  void NoteOwed(const ReminderFingerprint& reminder, const COleDateTime& when) const;
  // The reminder's occurrences noted as tried or owed and not held since,
  // oldest first.
  std::vector<COleDateTime> OwedNoted(const ReminderFingerprint& reminder) const;

  // A note of this database whose moment is later than a given one: the
  // service may still hold scheduled sends under its id up to then.
  struct HeldUnderId {
    int rid = 0;
    COleDateTime through;
    CString digest;      // of the reminder it was made for; empty in an older note
    CString text;        // the note as kept, to forget it only while unchanged
    bool aside = false;  // replaced by a note of the reminder that has the id now
  };
  std::vector<HeldUnderId> HeldAfter(const COleDateTime& after) const;
  // The same for the reminder ids of `rids` alone: each id's two notes are
  // looked up, not every note read.
  std::vector<HeldUnderId> HeldAfter(const COleDateTime& after, const std::set<int>& rids) const;
  // A cancel of the note's id was accepted: the note is forgotten, unless
  // a later one replaced it meanwhile.
  void ForgetWithdrawn(const HeldUnderId& note) const;
  // The same for many notes, as one transaction of the ledger for them
  // all.
  void ForgetAllWithdrawn(const std::vector<HeldUnderId>& notes) const;

  // A cancel the service took (Forget, ForgetWithdrawn, ForgetAllWithdrawn)
  // leaves a mark of what each note it forgot was made for, while that
  // note's moment is to come ("<key>-cancelled", "<N>-<digest>"): the
  // latest moment of the reminder's sends withdrawn so; invalid when none.
  // A backup put back brings the row back marked handed over, and only
  // this tells that nothing of it stands at the service.
  COleDateTime CancelledThrough(const ReminderFingerprint& reminder) const;
  // The same for many reminders, in their order, each section read in one
  // look: the ticks ask about every row handed over.
  std::vector<COleDateTime> CancelledThroughEach(const std::vector<ReminderFingerprint>& reminders) const;
  // The marks whose moment is not after `after` go: a row put back has
  // nothing left of those sends to text. Read by their moment, not every mark.
  void DropPassedCancels(const COleDateTime& after) const;

  // How far the ticks of a session that has not reached its exit fired:
  // never past the earliest text the service has not taken.
  std::optional<COleDateTime> TicksFiredThrough() const;
  // How far that session's ticks (or its exit) reached: the session was
  // there last, and what it owed is as old as the time since. None in a
  // note of a version that kept only the first.
  std::optional<COleDateTime> TicksReached() const;
  void NoteTicksFiredThrough(const COleDateTime& through,
                             const std::optional<COleDateTime>& reached = std::nullopt) const;
  // Rows today's list left out for values of the wrong type (another
  // program's), which owe what fell due of them after `after`, up to where
  // the session reached: theirs alone, so the ticks' note of the other rows
  // is not held back by them (a start would take every row's occurrences
  // since as owed, one the user switched off too).
  struct RowsLeftOut {
    COleDateTime after;
    COleDateTime reached;
    std::set<int> rids;
  };
  std::optional<RowsLeftOut> TicksLeftOut() const;
  // As above, with the rows left out noted (none: their note goes) in the
  // same change.
  void NoteTicksFiredThrough(const COleDateTime& through, const COleDateTime& reached,
                             const std::optional<RowsLeftOut>& leftOut) const;
  // The exit's: the rows still left out, owed to the next session.
  void NoteRowsLeftOut(const RowsLeftOut& leftOut) const;
  // The exit took what the ticks owed (the rows left out too).
  void ForgetTicks() const;

  // Whether a note made now would be kept for later runs: the ledger takes
  // a write and the settings, which say whose notes they are, can be saved
  // (RegistryCanSave). A text or a hand-over whose note could not
  // be kept would go again from a later run.
  static bool CanKeep();

  // The key of the notes of the database at `databasePath` without an
  // identity, and of one with `identity`.
  static CString SectionFor(const CString& databasePath);
  static CString SectionFor(std::uint32_t identity);

 private:
  // Sets the count of the occurrence at `when` among the reminder's tries
  // (0: forgets it, or with `keepOwed` keeps it as owed).
  void NoteTriesOf(const ReminderFingerprint& reminder, const COleDateTime& when, int tries, bool keepOwed) const;
  // The later of a tick note (FiredThrough, TicksReached) under the
  // identity and under the path.
  std::optional<COleDateTime> LatestTickNote(const char16_t* name) const;
  // Whose notes the open database's are (WhoseNotes decides from the
  // file and the records): a copy takes an identity of its own; a moved
  // one keeps its notes; one restored in its place from a backup before
  // identities takes its earlier identity's notes. Records where and from which file each was
  // used. Once per open.
  static void ConfirmIdentity(CDataStore& store);
  void KeyNotes(const CString& databasePath, std::uint32_t identity);
  // The notes under the database's path go to its identity's key.
  void TakeOverPathNotes() const;
  // A cancel an exit of a process gone since left under way (its answer
  // not noted, CCancelUnderWay): the reminder's own notes are taken as
  // withdrawn, as after a cancel cut without an answer; what was texted
  // stands.
  void SettleCancelsLeftUnderWay() const;

  CString m_section;
  CString m_pathSection;  // where the notes were before the identity; m_section when none
};
