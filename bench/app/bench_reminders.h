// The reminder list's two reads through raw SQLite, as baselines do them:
// the expiry scan and the day's build, series stepped through the same
// series calendar as the program's.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/reminders/remindcalendar.h"
#include "platform/base/oledatetime.h"

namespace appbench {

inline const char* const kRawScanQuery =
    "select rid,RemindDate,RemindTime,NumberOfTimes,separation from remind where effect<>0 and NumberOfTimes<>3";
inline const char* const kRawBuildQuery =
    "select content,RemindDate,RemindTime,NumberOfTimes,separation,taid,rid,executenumber,message,sendnumber,"
    "submitted from remind where effect<>0";

// The expiry scan: each finite series' last occurrence against now.
inline long long RawScan(sqlite3_stmt* s, const COleDateTime& now) {
  long long over = 0;
  while (sqlite3_step(s) == SQLITE_ROW) {
    const COleDateTime last = RemindLastOccurrence(
        RemindFirstOccurrence(COleDateTime(sqlite3_column_double(s, 1)), COleDateTime(sqlite3_column_double(s, 2))),
        sqlite3_column_int(s, 3), sqlite3_column_int(s, 4));
    over += sqlite3_column_int(s, 0) * (last.GetStatus() == COleDateTime::valid && now > last);
  }
  sqlite3_reset(s);
  return over;
}

// The builder: the day's occurrences of every row, the rows' data read for
// those that have one, sorted by moment.
inline long long RawBuild(sqlite3_stmt* s, const COleDateTime& now) {
  struct Row {
    std::u16string content;
    int times, taid, rid, executenumber, sendnumber;
    bool message, submitted;
  };
  struct Occurrence {
    COleDateTime moment;
    std::size_t row;
  };
  std::vector<Row> rows;
  std::vector<Occurrence> found;
  const COleDateTime dayEnd(now.GetYear(), now.GetMonth(), now.GetDay(), 23, 59, 59);
  while (sqlite3_step(s) == SQLITE_ROW) {
    const std::size_t row = rows.size(), before = found.size();
    const int times = sqlite3_column_int(s, 3);
    ForEachRemindOccurrence(
        RemindFirstOccurrence(COleDateTime(sqlite3_column_double(s, 1)), COleDateTime(sqlite3_column_double(s, 2))),
        times, sqlite3_column_int(s, 4), now, dayEnd,
        [&](long long, const COleDateTime& occurrence) { found.push_back({occurrence, row}); });
    if (found.size() == before) continue;
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(s, 0));
    rows.push_back({std::u16string(text, static_cast<std::size_t>(sqlite3_column_bytes16(s, 0)) / 2), times,
                    sqlite3_column_int(s, 5), sqlite3_column_int(s, 6), sqlite3_column_int(s, 7),
                    sqlite3_column_int(s, 9), sqlite3_column_int(s, 8) != 0, sqlite3_column_int(s, 10) != 0});
  }
  sqlite3_reset(s);
  std::stable_sort(found.begin(), found.end(),
                   [](const Occurrence& a, const Occurrence& b) { return a.moment < b.moment; });
  long long sink = static_cast<long long>(found.size());
  for (const Occurrence& o : found) sink += rows[o.row].rid;
  return sink;
}

}  // namespace appbench
