// One occurrence of a reminder due today, as the application object keeps
// them (sorted by time), and the list's builder.
#pragma once

#include <set>

#include "platform/base/collections.h"
#include "platform/base/cstring.h"
#include "platform/base/oledatetime.h"

class CDataStore;

struct RemindSTR {
  CString content;
  COleDateTime occurrence;
  int NumberOfTimes = 0;   // repeat count code of the series
  int executenumber = -1;  // carried as stored
  int rid = 0;             // reminder id
  int taid = 0;            // task id
  bool message = false;    // send as a text message
  bool submitted = false;  // handed to the text-message service already
  int sendnumber = 0;      // carried as stored
  // The series the occurrence belongs to, for what tells the reminder from
  // another given the same id (ReminderFingerprint).
  COleDateTime start;      // its first occurrence
  int separation = -1;     // its step code
};

// -1 when a falls before b, 1 when after, 0 at the same moment (within half
// a second).
int CompareRemindSTR(const RemindSTR& a, const RemindSTR& b);

// Switches off (effect = 0) the finite series whose last occurrence lies
// before `now`; unbounded series are never switched off. Rows whose codes
// or dates cannot be read are left as they are.
void ScanRepeatingReminders(CDataStore& store, const COleDateTime& now);

// Runs the expiry scan for `now`, then appends to `list` every occurrence
// of the live series that lies between `now` and 23:59:59 of its day (both
// included), and sorts the whole list by time; occurrences at the same
// moment keep the order of their rows. A row with a NULL date, time, code
// or id, or with codes the series calendar does not know, gives nothing.
// When reading fails half-way the list keeps what was read, sorted.
// Answers whether the rows were read to the end. Rows left out for values
// of the wrong type are told in a "Prompt" box, or, with `leftOut`, added
// to it for the caller to tell (a box inside a tick holds every tick); so
// is the error that stopped the reading, with `unread`. The ids of the rows
// left out go to `leftOutRids`, when given, to be read again once another
// program puts them right.
bool AppendTodayReminders(CDataStore& store, const COleDateTime& now, CArray<RemindSTR>& list,
                          CString* leftOut = nullptr, CString* unread = nullptr, std::set<int>* leftOutRids = nullptr);

// What the text of the rows left out begins with; a line naming each row
// and why follows ("\nreminder 12: NumberOfTimes holds 'two', not a whole
// number").
inline constexpr const char16_t* kRowsLeftOutText =
    u"Some reminders were left out: another program stored values of the wrong type in them.";

// The live rows of `rids` alone read again, in one statement, as
// AppendTodayReminders reads them (no expiry scan): their occurrences in
// [`from`, `to`] appended to `list`, the whole list sorted by time. The
// ids of those that still hold a value of the wrong type go to
// `leftOutRids`, told nowhere (the build that left them out named them).
// Answers whether the rows were read to the end.
bool AppendRemindersOf(CDataStore& store, const std::set<int>& rids, const COleDateTime& from, const COleDateTime& to,
                       CArray<RemindSTR>& list, std::set<int>& leftOutRids);
