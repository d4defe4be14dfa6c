// What the text-message service may hold, kept apart from the settings
// file: one SQLite file beside it (textledger.db in the settings folder,
// so a settings folder of its own has a ledger of its own), written ahead
// (WAL), one small transaction per change, so a change costs the same
// however many entries are kept and a killed process loses nothing it
// committed. Two processes sharing the settings folder wait their turn.
//
// Entries are named as the notes were in the settings: the section (the
// notes' key, e.g. "ScheduledMessages\id-<identity>") and the value name,
// holding the same text. Its use is CScheduledMessages'.
//
// Opened at its first use in a process, and again when the settings folder
// changed (tests point XDG_CONFIG_HOME elsewhere). A file that cannot be
// used (not a database, damaged, a folder in its place) is moved aside,
// told once (TakeDamage) and a fresh one started. Safe from any thread:
// the messenger's worker notes tries as its requests connect.
#pragma once

#include <string>
#include <vector>

#include "platform/base/cstring.h"

class CTextLedger {
 public:
  // What a step of Apply does to its entry.
  enum class Change {
    kSet,               // the entry holds `text`
    kErase,             // the entry goes
    kEraseIfUnchanged,  // the entry goes while it holds `text`
    kSetIfLater,        // as kSet, unless the entry's moment is as late or later
  };
  struct Step {
    CString section;
    CString name;
    CString text;
    Change change = Change::kSet;
  };
  struct Entry {
    CString name;
    CString text;
  };
  // One entry to take over, as it was kept elsewhere.
  struct Kept {
    CString section;
    CString name;
    CString text;
  };

  // The entry's text; empty when it is not there (or the ledger cannot be
  // read).
  static CString Text(const CString& section, const CString& name);
  // The texts of `names` in `section`, in their order, in one look.
  static std::vector<CString> Texts(const CString& section, const std::vector<CString>& names);
  // The entries of a section.
  static std::vector<Entry> Entries(const CString& section);
  // The entries of a section whose text starts with a moment
  // ("YYYYMMDDHHMMSS") later than `after`.
  static std::vector<Entry> EntriesLaterThan(const CString& section, const CString& after);
  // Whether the section holds any entry.
  static bool Holds(const CString& section);

  // The steps as one transaction: all of them or none. Whether they were
  // kept.
  static bool Apply(const std::vector<Step>& steps);
  static bool Set(const CString& section, const CString& name, const CString& text);
  static bool Erase(const CString& section, const CString& name);
  // The entries of `section` with no moment or one not later than `after`
  // go.
  static bool EraseNotLaterThan(const CString& section, const CString& after);
  // The entries of `from` go to `to`, the later moment counting where both
  // hold one, in one transaction.
  static bool Move(const CString& from, const CString& to);

  // The entries of `from` whose names match one of `names` (GLOB
  // patterns, e.g. "rid*") go to `to`, in one transaction: one with a
  // moment where `to` holds none of the entry or an earlier one, the others
  // dropped. Whether they went.
  static bool Move(const CString& from, const CString& to, const std::vector<CString>& names);

  // Entries kept before the ledger took them, marked as taken with them in
  // one transaction under `source`; an entry the ledger holds already is
  // newer and stays. Whether they are in.
  static bool TakeOver(const CString& source, const std::vector<Kept>& entries);
  // Whether the entries of `source` were taken over already: what is left
  // of them elsewhere is older than the ledger's.
  static bool TookOver(const CString& source);

  // Whether the ledger can be read: its file could be opened (or made).
  static bool CanRead();
  // Whether a change made now would be kept: the ledger is open and takes
  // a write.
  static bool CanKeep();

  // A ledger file that could not be used and was moved aside (or could not
  // be), answered once so the program tells the user once.
  struct Damage {
    std::string file;
    std::string aside;  // where it went; empty when it could not be moved
    std::string reason;
  };
  static bool TakeDamage(Damage* out);

  // The ledger file of the settings folder in use.
  static std::string FilePath();

  // Tests: the file closed, its log laid into it, so that a copy of the
  // file alone holds every entry; the next use opens it again.
  static void CloseForTesting();
  // Tests: told the steps of each change made by Apply before it commits
  // (a test kills the process there). Null: none.
  static void SetBeforeCommitHookForTesting(void (*hook)(const std::vector<Step>& steps));
  // Tests: how many transactions this process committed.
  static unsigned long CommitsForTesting();
  // Tests: every write fails as on a full disk while on.
  static void SimulateUnwritableForTesting(bool unwritable);
  // The steps of taking notes over from the settings file: the copy into
  // the ledger begins, it commits, the notes are removed from the
  // settings, the settings file is written.
  enum class TakeOverStep { kCopy, kCommit, kSettingsRemoval, kSettingsWrite };
  // Whether the take-over goes on to `step`: always, unless a test's hook
  // fails it there.
  static bool TakeOverGoesOn(TakeOverStep step);
  // Tests: asked before each step of a take-over; answering false fails
  // it there. Null: none.
  static void SetTakeOverHookForTesting(bool (*hook)(TakeOverStep step));
};
