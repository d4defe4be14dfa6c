#include "app/reminders/reminderfingerprint.h"

#include <cstdio>
#include <string>

#include "app/reminders/remind.h"
#include "platform/base/utf.h"
#include "platform/system/sysutil.h"

ReminderFingerprint ReminderFingerprint::Of(int rid, const CString& content, const COleDateTime& start,
                                            int numberOfTimes, int separation) {
  std::string told;
  if (start.GetStatus() == COleDateTime::valid) {
    char moment[32];
    std::snprintf(moment, sizeof moment, "%04d%02d%02d%02d%02d%02d", start.GetYear(), start.GetMonth(), start.GetDay(),
                  start.GetHour(), start.GetMinute(), start.GetSecond());
    told += moment;
  }
  told += "|" + std::to_string(numberOfTimes) + "|" + std::to_string(separation) + "|";
  // The text's code units as they are: an unpaired surrogate tells too.
  for (int i = 0; i < content.GetLength(); ++i) {
    const char16_t unit = content[i];
    told += static_cast<char>(unit & 0xff);
    told += static_cast<char>(unit >> 8);
  }
  return {rid, FromUtf8(pv::sys::TextDigest(told))};
}

ReminderFingerprint ReminderFingerprint::Of(const RemindSTR& reminder) {
  return Of(reminder.rid, reminder.content, reminder.start, reminder.NumberOfTimes, reminder.separation);
}
