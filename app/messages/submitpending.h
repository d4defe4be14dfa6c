// Submission of pending text messages at exit: the coming days'
// occurrences of reminders flagged for a text message are handed to the
// service as scheduled messages, and the scheduled messages of reminders
// the user un-flagged since are withdrawn.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/messages/messagesettings.h"
#include "app/messages/remindmessenger.h"
#include "app/messages/unansweredtexts.h"
#include "app/reminders/reminderfingerprint.h"
#include "platform/base/oledatetime.h"

class CDataStore;
class CHttpUrl;
class CScheduledMessages;

// What one pass did.
struct SubmissionReport {
  int requests = 0;          // requests made
  bool unreachable = false;  // the service did not answer; the pass stopped there
  bool cutShort = false;     // a bound was reached; some requests were left for later
  // Texts owed now that did not go (no answer, out of time or requests):
  // the moment after which they are owed to the next session.
  std::optional<COleDateTime> owedLeftAfter;
};

// How much one pass may do. A frequent series over a week is thousands of
// occurrences, each a request that may wait for its time-out: the pass
// makes the soonest requests first and stops at the bound; what it leaves
// stays pending for the next exit (and for the minute timer meanwhile).
struct SubmissionLimits {
  int maxRequests = 0;                    // 0: no bound
  std::chrono::milliseconds timeLimit{};  // zero: no bound
  // A pv::Clock tick count by which the pass ends, its request in progress
  // included (each request's time-outs are cut to the time left); 0: none.
  std::uint64_t deadline = 0;
  // Told before each request: requests made so far, requests planned.
  std::function<void(int made, int planned)> progress;

  static SubmissionLimits Unbounded() { return {}; }
  // The program's exit, which must be over by `deadline`.
  static SubmissionLimits AtExit(std::uint64_t deadline);
};

// One pass over the REMIND rows for the window (from, to), both ends
// excluded. Nothing is sent unless messages are on and an account is set;
// with sending at exit off only the texts the ticks owe (below) go. A
// pending row is marked submitted only when every
// request for it answered "0" and its series has no occurrence after the
// window; a withdrawn row whose cancel answered "0" becomes a plain
// reminder. The first request that gets no answer ends the pass: the rows
// left stay as they are and are tried again at the next exit. Within
// `limits` the owed texts go first, then the withdrawals, then the pending
// occurrences soonest first; a row some of whose occurrences were left out
// stays pending.
//
// `timerFiredThrough` is the moment up to which the minute timer of this
// run fired every occurrence (none: no timer ran). It texted those of them
// the service did not hold, which are not handed over again; those the
// service held (an earlier exit scheduled them) it left to the service,
// and since a row's scheduled messages are withdrawn before it is handed
// over again, the ones still ahead go again. The occurrences after it up to
// the end of `from`'s minute are what the next tick would have texted: the
// pass texts them at once (each occurrence of a row that the service does
// not hold, oldest first, even with sending at exit off), first of all, and notes them as
// the service's so that a run started within the minute does not text them
// again; where no note can be kept, those still to come go too. So do those
// from `from` on that the ticks reached but the service never answered (a
// tick's text is noted only as it is answered). Owed texts that do not go
// are told in `owedLeftAfter`. Occurrences after that minute are handed
// over.
//
// Each note is written to the settings file as the request it follows is
// answered, before the next request: a kill at any moment of the pass
// costs at most the request in flight once more.
//
// The rows are read outside a transaction, so another program holding the
// database's write lock does not keep the pass from handing them over; a
// mark that lock refuses is not tried again in the pass (one wait, no
// box) and its row stays pending. Rows that cannot be read at all leave
// what the ticks owed in `owedLeftAfter`; one unreadable row stops none of
// the others, and leaves what the ticks owed there too.
//
// A cancel of sends no reminder wants that also takes the flagged
// reminder's own hand-over (no note was made for it) is followed by that
// reminder's sends: the latest occurrence the ticks fired as handed over
// (per id in `firedAsHandedOverAfter`, after the moment given, the ticks'
// own cancels not taken yet) or the next tick would have texted, texted at
// once, and the coming days handed over.
SubmissionReport SubmitPendingMessages(CDataStore& store, CHttpUrl& client, const CMessageSettings& settings,
                                       const COleDateTime& from, const COleDateTime& to,
                                       const SubmissionLimits& limits = SubmissionLimits::Unbounded(),
                                       const std::optional<COleDateTime>& timerFiredThrough = std::nullopt,
                                       const std::map<int, COleDateTime>* firedAsHandedOverAfter = nullptr);

// Writes the settings file now, with what changed of the records of whose
// notes they are. The notes of what was just texted or handed over
// (CScheduledMessages) and how far the ticks went are committed to the
// ledger as they are made: a kill at any later moment keeps them. With
// nothing changed in the settings, nothing is written.
void KeepNotesNow();

// A try of the text of `which`'s occurrence at `when` counts across
// sessions from the moment its request may reach the service: the
// returned call, handed to the messenger (SendTextMessageNotingTry), notes
// one more try made (CScheduledMessages::TriesMayHaveArrived) as the
// request's connection is made, so that a kill while it is under way
// leaves the next session to count it. `unanswered` is wrapped to put the
// count back when the service certainly never had it (an error status).
// A text never made, or never connected, is no try. Empty without notes.
CReminderMessenger::Going NoteTryAsItGoes(const std::shared_ptr<const CScheduledMessages>& notes,
                                          const ReminderFingerprint& which, const COleDateTime& when,
                                          CReminderMessenger::Unanswered& unanswered);

// What the next tick of a session that ended without its exit (killed, a
// crash, power lost) would have texted: for each flagged pending row (also
// one a list build switched off since, its last occurrence past), its
// latest occurrence after `firedThrough` (how far that session's ticks
// fired) and before `now` that is not noted as held or texted, each
// handed to `messenger` at once as a text of its own, the latest first (at
// most CScheduledMessages::kMaxOwedOccurrences a row, the latest; the
// earlier ones noted owed before any goes), and
// noted as each is answered; each stays in `unanswered` (when given) until
// it is, as having possibly reached the service `arrivals` times already.
// An occurrence noted as owed (CScheduledMessages::NoteOwed) goes though a
// later one is noted held. The same tries again the texts a session's
// service did not take: then only the rows of `only` (by id, each with its
// own arrivals) are texted, and those of `taken` (TakeOwed) each with its
// own count, whatever later occurrence is noted held.
// Returns the number of texts; `rowsRead` (when given) says whether the
// rows could be read at all (not under another program's lock, none
// damaged): a try that could not be made leaves its texts owed. With
// `unreadable`, a row holding a value of the wrong type (another program's
// edit) is left out and named there, by id with why, and the others are
// read; without it such a row fails the read.
int TextOwedAfterKill(CDataStore& store, CReminderMessenger& messenger, const CMessageSettings& settings,
                      const COleDateTime& firedThrough, const COleDateTime& now, CUnansweredTexts* unanswered = nullptr,
                      int arrivals = 0, const std::map<int, int>* only = nullptr, bool* rowsRead = nullptr,
                      std::map<int, CString>* unreadable = nullptr,
                      const std::map<int, CUnansweredTexts::Owed>* taken = nullptr);

// After a cancel of `rid` the service took that withdrew the flagged
// reminder's own hand-over (UnwantedSends::pendingAgain), while the ticks
// fired its occurrences as handed over, without a text: its latest
// occurrence after `firedAfter` and up to `firedThrough` that the notes do
// not hold is handed to `messenger` as a tick's text, noted as it is
// answered and kept in `unanswered` (when given) until then. The row is
// read by id whatever its marks say now. True when a text was queued.
bool TextFiredAsHandedOver(CDataStore& store, CReminderMessenger& messenger, const CMessageSettings& settings, int rid,
                           const COleDateTime& firedAfter, const COleDateTime& firedThrough,
                           CUnansweredTexts* unanswered = nullptr);
