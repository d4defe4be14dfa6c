// The moment of a note of what the service holds, as the ledger keeps it:
// "YYYYMMDDHHMMSS", local time, whole seconds.
#pragma once

#include <string_view>

#include "platform/base/cstring.h"
#include "platform/base/oledatetime.h"

inline constexpr int kNoteStampLength = 14;

inline CString NoteStampOf(const COleDateTime& when) {
  CString text;
  text.Format(u"%04d%02d%02d%02d%02d%02d", when.GetYear(), when.GetMonth(), when.GetDay(), when.GetHour(),
              when.GetMinute(), when.GetSecond());
  return text;
}

// Invalid when the text is not such a stamp (a damaged note holds nothing back).
inline COleDateTime NoteMomentOf(std::u16string_view text) {
  COleDateTime moment;
  moment.SetStatus(COleDateTime::invalid);
  if (text.size() != kNoteStampLength) return moment;
  int part[6] = {};
  const int widths[6] = {4, 2, 2, 2, 2, 2};
  for (int i = 0, at = 0; i < 6; at += widths[i++])
    for (int j = 0; j < widths[i]; ++j) {
      const char16_t c = text[at + j];
      if (c < u'0' || c > u'9') return moment;
      part[i] = part[i] * 10 + (c - u'0');
    }
  return COleDateTime(part[0], part[1], part[2], part[3], part[4], part[5]);
}
