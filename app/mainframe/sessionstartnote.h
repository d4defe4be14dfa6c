// The note a start leaves about its texts once it has opened its database
// (or found it held), before the box about another program's lock on it,
// which the user may answer Cancel (its default) or leave up while the
// program is killed: a session of the database began at the start's
// moment. Without it such a start noted nothing, and what fell due while
// the box waited was owed to no one. With it the next start owes what came
// since, as after a killed session, and texts it at once. A note of an
// earlier session that still owes something keeps its start: only how far
// it reached moves on.
//
// Once the start goes on, the note is put back as it was found: the
// session's own beginning (CReminderTimer::BeginSession) takes over from
// there, exactly as without the note, so a clean start and exit owes
// nothing.
#pragma once

#include <optional>

#include "app/messages/scheduledmessages.h"
#include "platform/base/oledatetime.h"

class CDataStore;

class CSessionStartNote {
 public:
  CSessionStartNote() = default;
  // A start that ended without putting it back (Cancel, a failure) reached
  // the moment it ended.
  ~CSessionStartNote();
  CSessionStartNote(const CSessionStartNote&) = delete;
  CSessionStartNote& operator=(const CSessionStartNote&) = delete;

  // Notes a session of the store's database as begun at `start`, and
  // writes the settings file at once: under the notes of the open database,
  // or, where another program's lock kept it from opening, under the
  // identity its file's header keeps (its path without one). Nothing when
  // texts do not go (messages off, no account), or for a file the open
  // made or none (a new database owes nothing).
  void Leave(CDataStore& store, const COleDateTime& start);
  // The session goes on: the note as it was found before Leave.
  void PutBack();

 private:
  std::optional<CScheduledMessages> m_notes;  // set while the note is left
  std::optional<COleDateTime> m_foundFired, m_foundReached;
  COleDateTime m_fired, m_reached;  // the note left
};
