// What the text-message service holds for each reminder: the latest
// occurrence an exit handed over as a scheduled message and the service
// accepted. A reminder whose series goes on stays pending after the exit,
// so the minute timer of a later run must know which of its occurrences
// the service will send itself: it texts none up to that moment.
//
// Kept in the registry profile, section "ScheduledMessages", one value per
// reminder ("rid<N>", the moment as "YYYYMMDDHHMMSS"). A cancel of the
// reminder's messages that the service accepted forgets it.
#pragma once

#include "platform/base/oledatetime.h"

class CScheduledMessages {
 public:
  // The latest occurrence the service holds for `rid`; invalid when none.
  static COleDateTime HeldThrough(int rid);
  // The service accepted the occurrence at `when`.
  static void NoteHeld(int rid, const COleDateTime& when);
  // The service holds nothing more for `rid`.
  static void Forget(int rid);
  // Whether the occurrence of `rid` at `when` is the service's to send.
  static bool IsHeld(int rid, const COleDateTime& when);
};
