// A cancel of a reminder's id on its way to the service, noted in the
// ledger before it goes and settled once its answer is noted: a process
// killed in between (after the service withdrew the id's sends, before the
// notes forgot them) leaves the mark, and the next process that uses the
// notes takes what they say the id holds for that reminder as possibly
// withdrawn, so its occurrences are texted or handed over again rather
// than never.
//
// Kept beside the notes' key ("<key>-cancelling"), one entry per id
// ("<N>": the process's id, the reminder's fingerprint digest and the
// moment of its note that stands whatever the cancel, "-" when none).
#pragma once

#include <cstdint>
#include <vector>

#include "app/reminders/reminderfingerprint.h"
#include "platform/base/cstring.h"
#include "platform/base/oledatetime.h"

class CCancelUnderWay {
 public:
  // Noted before the cancel of `reminder`'s id goes from this process;
  // `stands` is the reminder's note of what was already texted, which no
  // cancel takes back (invalid: none).
  CCancelUnderWay(const CString& notesSection, const ReminderFingerprint& reminder, const COleDateTime& stands);
  // Its answer is noted, or it never went: the mark goes.
  ~CCancelUnderWay();
  CCancelUnderWay(const CCancelUnderWay&) = delete;
  CCancelUnderWay& operator=(const CCancelUnderWay&) = delete;

  // A cancel a process that is gone left under way.
  struct Left {
    ReminderFingerprint reminder;
    COleDateTime stands;  // invalid: none
  };
  // Those of `notesSection`; not this process's own nor a running one's.
  static std::vector<Left> LeftByProcessesGone(const CString& notesSection);
  // A left cancel settled: its mark goes.
  static void Settled(const CString& notesSection, int rid);

 private:
  CString m_section;
  CString m_name;
};
