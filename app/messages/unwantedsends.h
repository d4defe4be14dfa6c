// Scheduled sends the text-message service may still hold under a reminder
// id that no reminder of the database wants now. The service knows them
// by the id alone; the notes say what they were made for. A note still to
// come whose id no reminder carries now (deleted, or the file put back from
// a backup), whose reminder is another one now (its text, first occurrence,
// repeat count or step changed, or a new reminder took the id), or whose
// reminder is no longer flagged or switched off, stands for sends the user
// would get though nothing asks for them: they are withdrawn by a cancel of
// the id, before the reminder that has the id now is texted or handed over.
// Not while the service also holds sends of the flagged reminder that has
// the id now (a cancel would take those too): its hand-over at exit, which
// cancels the id first, withdraws both.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "app/messages/scheduledmessages.h"
#include "platform/base/oledatetime.h"

class CDataStore;

struct UnwantedSends {
  int rid = 0;
  // The notes that say so; forgotten once a cancel of the id is accepted.
  std::vector<CScheduledMessages::HeldUnderId> notes;
  // The reminder that has the id is there, flagged no more: once withdrawn
  // it is a plain reminder.
  bool unflagged = false;
  // The reminder that has the id is there, flagged, its row says handed
  // over, and no note was made for it (a backup put back, another
  // program's change, older settings):
  // a cancel of the id withdraws its own hand-over too, so once withdrawn
  // it is pending again (MarkPendingAgain), to be texted or handed over.
  bool pendingAgain = false;
};

// Per reminder id, what the notes of `notes` say the service may hold after
// `after` that the database's reminders do not want. A row that cannot be
// read whole is left alone. Nothing after a database error (shown). With
// `only`, the ids of `only` alone (those an edit touched): for them the
// same as the whole search, which reads a row per note. With a `deadline`
// (a pv::Clock tick count), the ids whose rows were not read by then are
// left for a later pass. `*whole` (when given) says whether every id was
// looked at: false after a database error or with ids left out.
std::vector<UnwantedSends> UnwantedSendsOf(CDataStore& store, const CScheduledMessages& notes,
                                           const COleDateTime& after, const std::set<int>* only = nullptr,
                                           std::uint64_t deadline = 0, bool* whole = nullptr);

// The flagged rows whose row says handed over while the notes of their id
// were made for another reminder (another program changed the row, a
// backup was put back) and hold nothing of the id after `after`: the
// service sends nothing of what the row is now, and no cancel is left to
// wait for (one still to come goes through UnwantedSendsOf). Each is
// marked pending again (MarkPendingAgain), to be texted or handed over;
// without that, its occurrences would be taken for the service's for
// ever. The ids marked, and in `unmarked` (when given) those the database
// refused (another program's lock). Nothing where no note can be kept.
// With `only`, the rows of those ids alone.
std::vector<int> MarkStaleHandOversPending(CDataStore& store, const CScheduledMessages& notes,
                                           const COleDateTime& after, std::vector<int>* unmarked = nullptr,
                                           const std::set<int>* only = nullptr);

// After a cancel of `rid` the service took: the flagged reminder that has
// the id, if its row says handed over, is pending again. False when the
// database could not record it (read-only, or the change refused).
bool MarkPendingAgain(CDataStore& store, int rid);
