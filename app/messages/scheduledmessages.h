// What the text-message service holds for each reminder of one database,
// or what was texted of it: the latest occurrence an exit handed over as a
// scheduled message and the service accepted, or that a tick or the exit
// texted. A reminder whose series goes on stays pending after the exit, so
// the minute timer of a later run must know which of its occurrences the
// service will send itself, and a run started after a crash which ones
// the crashed run texted: it texts none up to that moment.
//
// Kept in the registry profile, one key per database
// ("ScheduledMessages\<digest of the database's path>"), one value per
// reminder ("rid<N>", the moment as "YYYYMMDDHHMMSS"): reminder ids are the
// database's own, and two data folders used under one settings folder
// number theirs alike. A cancel of the reminder's messages that the service
// accepted forgets it.
//
// Notes of older versions, kept per reminder only ("ScheduledMessages",
// "rid<N>"), are taken by the first database that asks about that
// reminder: a user of one database keeps them, and no other database is
// silenced by them afterwards.
//
// The same key holds how far the minute timer of the running session has
// fired ("FiredThrough"), written at each tick and removed by the exit: a
// run that finds it was preceded by one that never reached its exit.
#pragma once

#include <optional>

#include "platform/base/cstring.h"
#include "platform/base/oledatetime.h"

class CScheduledMessages {
 public:
  // The notes of the database at `databasePath`.
  explicit CScheduledMessages(const CString& databasePath);

  // The latest occurrence the service holds for `rid`, or that was texted;
  // invalid when none.
  COleDateTime HeldThrough(int rid) const;
  // The service accepted the occurrence at `when`, or it was texted.
  void NoteHeld(int rid, const COleDateTime& when) const;
  // The service holds nothing more for `rid`.
  void Forget(int rid) const;
  // Whether the occurrence of `rid` at `when` is the service's to send, or
  // was texted already.
  bool IsHeld(int rid, const COleDateTime& when) const;

  // How far the ticks of a session that has not reached its exit fired.
  std::optional<COleDateTime> TicksFiredThrough() const;
  void NoteTicksFiredThrough(const COleDateTime& through) const;
  // The exit took what the ticks owed.
  void ForgetTicks() const;

  // The key of the notes of the database at `databasePath`.
  static CString SectionFor(const CString& databasePath);

 private:
  CString m_section;
};
