// Today's reminder list: the expiry scan of finite series and the builder
// of the day's occurrences, both stepping series through the one series
// calendar.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/data/datastore.h"
#include "app/reminders/remind.h"
#include "app/reminders/remindcalendar.h"
#include "platform/system/msgbox.h"

namespace {

bool IsNull(const _variant_t& v) { return v.vt == VT_NULL || v.vt == VT_EMPTY; }

// The columns a row needs; a NULL in any of them skips the row. So does a
// value another tool stored that is no 32-bit whole number (text, 1e300):
// `wrong` (when given) collects what was skipped, for one message.
bool ReadInt(const _variant_t& v, int& out, CString* wrong = nullptr, const char16_t* column = nullptr,
             long rid = 0) {
  if (IsNull(v)) return false;
  // A fraction is no code either (the conversion would round it).
  const bool fraction =
      (v.vt == VT_R8 && v.dblVal != std::trunc(v.dblVal)) || (v.vt == VT_R4 && v.fltVal != std::trunc(v.fltVal));
  _variant_t whole;
  if (!fraction && SUCCEEDED(VariantChangeType(&whole, &v, 0, VT_I4))) {
    out = whole.lVal;
    return true;
  }
  if (wrong && column) {
    _variant_t shown;
    CString value = SUCCEEDED(VariantChangeType(&shown, &v, 0, VT_BSTR)) && shown.bstrVal
                        ? CString(std::u16string_view(shown.bstrVal, SysStringLen(shown.bstrVal)))
                        : CString(u"?");
    CString line;
    line.Format(u"\nreminder %ld: %s holds '%s', not a whole number", rid, column, value.GetString());
    *wrong += line;
  }
  return false;
}

CString ReadText(const _variant_t& v) {
  if (v.vt != VT_BSTR || !v.bstrVal) return CString();
  return CString(std::u16string_view(v.bstrVal, SysStringLen(v.bstrVal)));
}

// Shown at once, or with `unread` added to it for the caller to tell
// (a failure said once, each other one on a line of its own).
void ShowComError(const _com_error& e, CString* unread = nullptr) {
  const CString text = CString(u"Today's reminders could not be read: ") + ComErrorText(e);
  if (!unread) {
    ::MessageBoxExW(nullptr, text.GetString(), u"Prompt", MB_OK | MB_ICONEXCLAMATION, 1033);
    return;
  }
  if (unread->Find(text.GetString()) >= 0) return;
  if (!unread->IsEmpty()) *unread += u"\n";
  *unread += text;
}

_variant_t Column(_RecordsetPtr& rs, long index) { return rs->GetCollect(_variant_t(index)); }

}  // namespace

int CompareRemindSTR(const RemindSTR& a, const RemindSTR& b) {
  if (a.occurrence < b.occurrence) return -1;
  if (a.occurrence > b.occurrence) return 1;
  return 0;
}

namespace {

void ScanRepeatingReminders(CDataStore& store, const COleDateTime& now, CString* unread) {
  // Upkeep nobody asked for: another program's file with these tables is
  // left as it is. The list is built from the calendar alone, so a series
  // left switched on there brings no occurrence after its last.
  if (!store.IsOwnFile()) return;
  // Read outside a transaction: another program's write transaction takes
  // the write lock a transaction would need, not the rows.
  _RecordsetPtr rs(u"ADODB.Recordset");
  if (!store.ReadRecordset(u"select rid,RemindDate,RemindTime,NumberOfTimes,separation,message,submitted from remind "
                           u"where effect<>0 and NumberOfTimes<>3",
                           rs))
    return;
  std::vector<CDataStore::Statement> switchOff;
  try {
    for (; !rs->GetadoEOF(); rs->MoveNext()) {
      int rid, times, separation, flag;
      _variant_t date = Column(rs, 1), time = Column(rs, 2), message = Column(rs, 5), submitted = Column(rs, 6);
      if (!ReadInt(Column(rs, 0), rid) || !ReadInt(Column(rs, 3), times) || !ReadInt(Column(rs, 4), separation) ||
          IsNull(date) || IsNull(time))
        continue;
      // A row the list leaves out for a flag of the wrong type keeps what it
      // owes until it is put right: switched off, its texts would never go.
      if ((!IsNull(message) && !ReadInt(message, flag)) || (!IsNull(submitted) && !ReadInt(submitted, flag))) continue;
      COleDateTime last =
          RemindLastOccurrence(RemindFirstOccurrence(COleDateTime(date), COleDateTime(time)), times, separation);
      if (last.GetStatus() == COleDateTime::valid && now > last)
        switchOff.emplace_back(u"update remind set effect=0 where rid=?",
                               std::initializer_list<_variant_t>{_variant_t(static_cast<long>(rid))});
    }
    rs->Close();
  } catch (const _com_error& e) {
    ShowComError(e, unread);
    return;
  }
  if (!switchOff.empty()) store.ExecuteTogether(switchOff);
}

}  // namespace

void ScanRepeatingReminders(CDataStore& store, const COleDateTime& now) {
  ScanRepeatingReminders(store, now, nullptr);
}

void CDataStore::ScanRepeatingReminders() { ::ScanRepeatingReminders(*this, COleDateTime::GetCurrentTime()); }

namespace {

// The columns of a row of the list, in the order RowsOfToday reads them.
constexpr const char16_t* kListColumns =
    u"select content,RemindDate,RemindTime,NumberOfTimes,separation,taid,rid,executenumber,message,sendnumber,"
    u"submitted from remind where effect<>0";

// A row's occurrences in [from, to], as (moment, row): sorted into list
// elements once all rows are read.
struct Occurrence {
  COleDateTime moment;
  std::size_t row;
};

// Reads the rows `select` gives (kListColumns, narrowed): each row with
// occurrences in [from, to] once. A row holding a value of the wrong type
// is skipped and named in `wrong`, its id (when it has one) put in
// `leftOutRids`. Answers whether the rows were read to the end.
bool ReadListRows(CDataStore& store, const char16_t* select, const COleDateTime& from, const COleDateTime& to,
                  std::vector<RemindSTR>& rows, std::vector<Occurrence>& found, CString& wrong,
                  std::set<int>* leftOutRids, CString* unread) {
  _RecordsetPtr rs(u"ADODB.Recordset");
  if (!store.ReadRecordset(select, rs)) return false;
  auto leftOutAs = [&](int rid) {
    if (leftOutRids && rid != 0) leftOutRids->insert(rid);
  };
  try {
    // Most rows give at most one occurrence a day.
    const long count = rs->GetRecordCount();
    if (count > 0) found.reserve(found.size() + static_cast<std::size_t>(count));
    for (; !rs->GetadoEOF(); rs->MoveNext()) {
      RemindSTR r;
      int separation, rid = 0;
      _variant_t date = Column(rs, 1), time = Column(rs, 2);
      ReadInt(Column(rs, 6), rid);
      const int named = wrong.GetLength();
      if (IsNull(date) || IsNull(time) || !ReadInt(Column(rs, 3), r.NumberOfTimes, &wrong, u"NumberOfTimes", rid) ||
          !ReadInt(Column(rs, 4), separation, &wrong, u"separation", rid)) {
        if (wrong.GetLength() != named) leftOutAs(rid);
        continue;
      }
      const std::size_t row = rows.size(), before = found.size();
      r.start = RemindFirstOccurrence(COleDateTime(date), COleDateTime(time));
      r.separation = separation;
      ForEachRemindOccurrence(r.start, r.NumberOfTimes, separation, from, to,
                              [&](long long, const COleDateTime& occurrence) {
                                found.push_back({occurrence, row});
                              });
      // The rest of the row is read only when it has occurrences today.
      if (found.size() == before) continue;
      if (!ReadInt(Column(rs, 5), r.taid) || !ReadInt(Column(rs, 6), r.rid)) {
        found.resize(before);
        continue;
      }
      // The two flags are whole numbers, as the exit reads them: a row
      // holding anything else in one is left out and named, and the rows
      // after it are still read.
      int message = 0, submitted = 0;
      const _variant_t messageValue = Column(rs, 8), submittedValue = Column(rs, 10);
      if ((!IsNull(messageValue) && !ReadInt(messageValue, message, &wrong, u"message", r.rid)) ||
          (!IsNull(submittedValue) && !ReadInt(submittedValue, submitted, &wrong, u"submitted", r.rid))) {
        found.resize(before);
        leftOutAs(r.rid);
        continue;
      }
      r.message = message != 0;
      r.submitted = submitted != 0;
      r.content = ReadText(Column(rs, 0));
      ReadInt(Column(rs, 7), r.executenumber);
      ReadInt(Column(rs, 9), r.sendnumber);
      rows.push_back(std::move(r));
    }
    rs->Close();
    return true;
  } catch (const _com_error& e) {
    ShowComError(e, unread);
    return false;
  }
}

// The occurrences found appended to `list` as its elements, and the whole
// list sorted by time; equal moments keep the order of their rows.
void AppendFound(std::vector<RemindSTR>& rows, std::vector<Occurrence>& found, CArray<RemindSTR>& list) {
  // Sorted also after a failure; equal moments keep the order of the rows.
  while (!found.empty() && found.back().row >= rows.size()) found.pop_back();  // a row cut short by an error
  std::stable_sort(found.begin(), found.end(),
                   [](const Occurrence& a, const Occurrence& b) { return a.moment < b.moment; });
  const INT_PTR base = list.GetSize();
  list.SetSize(base + static_cast<INT_PTR>(found.size()));
  // A row's last occurrence takes its data over instead of copying it.
  std::vector<int> left(rows.size(), 0);
  for (const Occurrence& o : found) ++left[o.row];
  RemindSTR* out = list.GetData() + base;
  for (const Occurrence& o : found) {
    if (--left[o.row] == 0) *out = std::move(rows[o.row]);
    else *out = rows[o.row];
    out->occurrence = o.moment;
    ++out;
  }
  if (base > 0)
    std::stable_sort(list.GetData(), list.GetData() + list.GetSize(),
                     [](const RemindSTR& a, const RemindSTR& b) { return CompareRemindSTR(a, b) < 0; });
}

COleDateTime EndOfDay(const COleDateTime& t) { return COleDateTime(t.GetYear(), t.GetMonth(), t.GetDay(), 23, 59, 59); }

}  // namespace

bool AppendTodayReminders(CDataStore& store, const COleDateTime& now, CArray<RemindSTR>& list, CString* leftOut,
                          CString* unread, std::set<int>* leftOutRids) {
  ScanRepeatingReminders(store, now, unread);
  // Each row with occurrences today is read once; its occurrences are kept
  // as (moment, row) and become list elements after sorting.
  std::vector<RemindSTR> rows;
  std::vector<Occurrence> found;
  CString wrong;  // rows skipped for values of the wrong type
  const bool complete = ReadListRows(store, kListColumns, now, EndOfDay(now), rows, found, wrong, leftOutRids, unread);
  if (!wrong.IsEmpty()) {
    const CString text = CString(kRowsLeftOutText) + wrong;
    if (leftOut) *leftOut = text;
    else ::MessageBoxExW(nullptr, text.GetString(), u"Prompt", MB_OK | MB_ICONEXCLAMATION, 1033);
  }
  AppendFound(rows, found, list);
  return complete;
}

bool AppendRemindersOf(CDataStore& store, const std::set<int>& rids, const COleDateTime& from, const COleDateTime& to,
                       CArray<RemindSTR>& list, std::set<int>& leftOutRids) {
  if (rids.empty()) return true;
  std::u16string select(kListColumns);
  select += u" and rid in (";
  for (const int rid : rids) {
    if (rid != *rids.begin()) select += u',';
    for (const char digit : std::to_string(rid)) select += static_cast<char16_t>(digit);
  }
  select += u')';
  std::vector<RemindSTR> rows;
  std::vector<Occurrence> found;
  CString wrong;  // named once already, by the build that left them out
  CString unread;
  const bool complete = ReadListRows(store, select.c_str(), from, to, rows, found, wrong, &leftOutRids, &unread);
  AppendFound(rows, found, list);
  return complete;
}
