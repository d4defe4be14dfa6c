// Which reminder a note kept outside the database was made for. Reminder
// ids are the database's own and come back: a backup put back in place, or
// another database in the same folder, numbers a new reminder as the old
// one was numbered. Beside the id, a digest of what tells that reminder
// from another given the same id: its text, first occurrence, repeat count
// and step.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/oledatetime.h"

struct RemindSTR;

struct ReminderFingerprint {
  int rid = 0;
  CString digest;  // 16 lower-case hex digits

  static ReminderFingerprint Of(int rid, const CString& content, const COleDateTime& start, int numberOfTimes,
                                int separation);
  static ReminderFingerprint Of(const RemindSTR& reminder);
};
