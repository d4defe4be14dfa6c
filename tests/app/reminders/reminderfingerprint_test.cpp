// A reminder's fingerprint: the digests the notes of earlier sessions keep
// must come out the same, or every kept note would count for another
// reminder and its sends be withdrawn.
#include "app/reminders/reminderfingerprint.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/utf.h"

namespace {

struct Case {
  const char* what;
  int rid;
  std::u16string content;
  COleDateTime start;
  int numberOfTimes, separation;
  const char* digest;
};

COleDateTime Invalid() {
  COleDateTime t;
  t.SetStatus(COleDateTime::invalid);
  return t;
}

TEST(ReminderFingerprint, DigestsAreTheOnesNotesKept) {
  const Case cases[] = {
      {"a one-time reminder", 17, u"Zahnarzt", COleDateTime(2026, 3, 11, 9, 30, 0), 0, -1, "9a48932f0b6fd7ae"},
      {"a series, seconds set", 4711, u"Termin Müller", COleDateTime(2031, 12, 31, 23, 59, 58), 12, 7, "3352b058e35a8f15"},
      {"before 1900", 1, u"alt", COleDateTime(1850, 1, 2, 3, 4, 5), 1, 0, "2967080ab0b6f3a6"},
      {"the last year", 2, u"", COleDateTime(9999, 12, 31, 0, 0, 1), -1, 30, "26bf39aa32aa0310"},
      {"text of other scripts, an unpaired surrogate", 3, u"会议 schůzka \xD800x", COleDateTime(2000, 2, 29, 12, 0, 0),
       3, 1, "16188ec42a22ce93"},
      {"no valid start", 5, u"kaputt", Invalid(), 0, 0, "a36dc8d837e5ab04"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pv::Utf16ToUtf8(
                  ReminderFingerprint::Of(c.rid, CString(c.content), c.start, c.numberOfTimes, c.separation)
                      .digest.GetString()),
              c.digest);
  }
}

}  // namespace
