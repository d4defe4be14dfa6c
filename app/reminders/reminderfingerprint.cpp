/*
 * Turns a reminder's first occurrence, repeat code, step code and text into one byte string and
 * digests it; the id travels beside the digest, not in it. The list-element overload feeds the
 * same routine, so both routes give equal digests for equal values. Changing the order, separators
 * or widths changes the digests, and notes already kept stop matching.
 */
#include "app/reminders/reminderfingerprint.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include "app/reminders/remind.h"
#include "platform/base/systime.h"
#include "platform/base/utf.h"
#include "platform/system/sysutil.h"

ReminderFingerprint ReminderFingerprint::Of(int rid, const CString& content, const COleDateTime& start,
                                            int numberOfTimes, int separation) {
  std::string told;
  told.reserve(48 + 2 * static_cast<std::size_t>(content.GetLength()));
  // An invalid start adds nothing, so the string then begins with the bar.
  if (start.GetStatus() == COleDateTime::valid) {
    // The fields read once, as "%04d%02d%02d%02d%02d%02d" writes them (the
    // search reads years of rows); any other field goes through printf.
    pv::DateFields f{};
    const bool plain = pv::DateToFields(start.m_dt, &f) && f.year >= 0 && f.year <= 9999 && f.month >= 0 &&
                       f.month <= 99 && f.day >= 0 && f.day <= 99 && f.hour >= 0 && f.hour <= 99 && f.minute >= 0 &&
                       f.minute <= 99 && f.second >= 0 && f.second <= 99;
    if (plain) {
      const auto digits = [&](int value, int width) {
        char text[4];
        // Filled from the right with leading zeros: 7 at width 2 gives "07".
        for (int i = width - 1; i >= 0; --i, value /= 10) text[i] = static_cast<char>('0' + value % 10);
        told.append(text, static_cast<std::size_t>(width));
      };
      digits(f.year, 4);
      for (const int field : {f.month, f.day, f.hour, f.minute, f.second}) digits(field, 2);
    } else {
      char moment[32];
      std::snprintf(moment, sizeof moment, "%04d%02d%02d%02d%02d%02d", start.GetYear(), start.GetMonth(),
                    start.GetDay(), start.GetHour(), start.GetMinute(), start.GetSecond());
      told += moment;
    }
  }
  told += '|';
  told += std::to_string(numberOfTimes);
  told += '|';
  told += std::to_string(separation);
  told += '|';
  // The text's code units as they are: an unpaired surrogate tells too.
  const char16_t* units = content.GetString();
  // The text goes last, so a bar inside it cannot be mistaken for a separator. Low byte first:
  // u'A' gives 0x41, 0x00.
  for (int i = 0; i < content.GetLength(); ++i) {
    told += static_cast<char>(units[i] & 0xff);
    told += static_cast<char>(units[i] >> 8);
  }
  return {rid, FromUtf8(pv::sys::TextDigest(told))};
}

ReminderFingerprint ReminderFingerprint::Of(const RemindSTR& reminder) {
  // Takes the series' start, not the occurrence, so each occurrence of one series gives the same
  // fingerprint.
  return Of(reminder.rid, reminder.content, reminder.start, reminder.NumberOfTimes, reminder.separation);
}
