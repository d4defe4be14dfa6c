// Today's reminder list as the main frame's minute timer sees it. The
// application keeps the list and builds it; the timer fires from it,
// rebuilds it when the day changes or a reminder was edited, and marks the
// messages it withdrew. The timer reaches the running application's through
// ReminderListOwner(), never the application class itself, which sits above
// the frame.
#pragma once

#include <set>

#include "app/reminders/remind.h"
#include "platform/base/collections.h"
#include "platform/base/oledatetime.h"

class CDataStore;
class CReminderTimer;

class CReminderListOwner {
 public:
  virtual ~CReminderListOwner() = default;

  // Today's occurrences, sorted by time.
  virtual CArray<RemindSTR>& RemindList() = 0;
  // The moment the list was built for at start-up or at the last change of
  // day.
  virtual COleDateTime& RemindListDate() = 0;
  // Raised when a reminder was added, changed or deleted: the next tick
  // rebuilds.
  virtual bool& RemindDirty() = 0;
  // The reminders added, changed or deleted since the last call, by id,
  // taken out; `unnamed` when a change did not say which (any may have
  // changed then), as for an owner that does not keep them.
  struct EditedReminders {
    std::set<int> rids;
    bool unnamed = true;
  };
  virtual EditedReminders TakeEditedReminders() { return {}; }
  // Appends the occurrences due from `now` to the end of its day, after
  // the expiry scan, and sorts the list by time: the start's build. The
  // timer's rebuilds read DataStore() themselves, to keep the list when
  // the rows cannot be read.
  virtual void BuildTodayReminders(const COleDateTime& now) = 0;
  // The data store the list is read from.
  virtual CDataStore& DataStore() = 0;
};

// The running application's, or null while there is none.
CReminderListOwner* ReminderListOwner();

// The start's build of `owner`'s list for `now`, as the application runs
// it: rows that could not be read (another program's lock, an error
// half-way) leave the list due, to be built again at the next tick, not
// taken as nothing due. Why they could not, and the rows left out, are
// handed to `timer` (the frame's) to be told once it runs, in that order: a
// box here would hold the start. A list not read whole leaves the rows left
// out to that build, which reads and tells them again. With no timer (no
// frame) they are told at once.
void BuildStartReminders(CReminderListOwner& owner, const COleDateTime& now, CReminderTimer* timer);
