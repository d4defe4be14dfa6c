/*
 * Turns the scheduled-task form's actions into SQL statements with bound values, and reads its
 * reminders back into plain structures. Small helpers convert dates, numbers and text on the way
 * in and out, so that a day and a time of day are stored as two separate values. A new row's id
 * comes from a second query given along with the insert. Writes report success as a bool or a
 * nonzero id, and reads tell a failure apart from an empty result.
 */
#include "app/views/planstore.h"

#include "app/views/captiontree.h"
#include "app/views/filereportcontrol.h"
#include "app/views/taskform.h"

#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The type is named because DATE is a plain double, which would otherwise be bound as a number.
_variant_t DateValue(const COleDateTime& d) { return _variant_t(DATE(d), VT_DATE); }
_variant_t LongValue(long v) { return _variant_t(v); }

// 3 May 14:25 becomes 3 May 00:00:00.
COleDateTime DayOf(const COleDateTime& d) { return COleDateTime(d.GetYear(), d.GetMonth(), d.GetDay(), 0, 0, 0); }
// A time of day on the zero date, as "#HH:MM:SS#" stores it.
COleDateTime TimeOf(const COleDateTime& d) {
  // 30 December 1899 is day zero of an OLE date, so the value is only the fraction of a day:
  // 09:30:00 gives 0.3958.
  return COleDateTime(1899, 12, 30, d.GetHour(), d.GetMinute(), d.GetSecond());
}

CString TextField(const _RecordsetPtr& rs, long index) {
  return FieldText(rs->GetFields()->GetItem(_variant_t(index))->GetValue());
}
// Converts into a second variant, so a number held as text reads too: "3" gives 3. What cannot be
// converted gives 0, like NULL.
long LongField(const _RecordsetPtr& rs, long index) {
  _variant_t v = rs->GetFields()->GetItem(_variant_t(index))->GetValue();
  _variant_t as;
  if (v.vt == VT_NULL || v.vt == VT_EMPTY || FAILED(VariantChangeType(&as, &v, 0, VT_I4))) return 0;
  return as.lVal;
}
COleDateTime DateField(const _RecordsetPtr& rs, long index) {
  _variant_t v = rs->GetFields()->GetItem(_variant_t(index))->GetValue();
  if (v.vt != VT_DATE) return COleDateTime();
  return COleDateTime(v.date);
}

}  // namespace

const std::vector<CString>& ReminderNumberCaptions() {
  // Built at the first call and kept, so the returned reference stays good. Rows store positions
  // in this list: a changed order would give stored reminders another meaning.
  static const std::vector<CString> captions(std::begin(kReminderNumberChoices), std::end(kReminderNumberChoices));
  return captions;
}

const std::vector<CString>& ReminderSeparationCaptions() {
  static const std::vector<CString> captions(std::begin(kReminderSeparationChoices),
                                             std::end(kReminderSeparationChoices));
  return captions;
}

CString CaptionAt(const std::vector<CString>& captions, int position) {
  // The sign is tested before the cast, which would turn -1 into a huge index. With the four
  // number captions, 3 gives the last one, and 4 gives "".
  return position >= 0 && position < static_cast<int>(captions.size()) ? captions[static_cast<std::size_t>(position)]
                                                                       : CString();
}

int PositionOf(const std::vector<CString>& captions, const CString& caption) {
  for (std::size_t i = 0; i < captions.size(); ++i)
    if (captions[i] == caption) return static_cast<int>(i);
  return -1;
}

int InsertScheduledTask(CDataStore& store, const CString& title, int workId, const COleDateTime& date) {
  // The values follow the order of the three markers: title, work, day. The type is fixed at 2 in
  // the statement.
  return store.InsertAndGetMaxId(u"insert into task (tasktitle,tid,tasktype,tasktime) values (?,?,2,?)",
                                 u"select max(taid) from task",
                                 {CDataStore::TextValue(title), LongValue(workId), DateValue(DayOf(date))});
}

bool UpdateScheduledTask(CDataStore& store, int taskId, const CString& title, const CString& personnel,
                         const CString& place, const COleDateTime& date, const CString& brief) {
  return store.ExecuteTogether({TaskFieldsUpdate(taskId, title, personnel, place, date, brief)}) != 0;
}

// An empty list and no list differ: after a delete, the empty one means that no reminder needs
// marking, the missing one that any might.
std::optional<std::vector<int>> ReadReminderIds(CDataStore& store, const char16_t* sql, long id) {
  _RecordsetPtr rs(u"ADODB.Recordset");
  if (!store.ReadRecordset(sql, {LongValue(id)}, rs)) return std::nullopt;
  std::vector<int> rids;
  try {
    for (; !rs->GetadoEOF(); rs->MoveNext()) {
      const _variant_t rid = rs->GetCollect(_variant_t(0L));
      if (rid.vt != VT_NULL && rid.vt != VT_EMPTY) rids.push_back(static_cast<long>(rid));
    }
    rs->Close();
  } catch (const _com_error&) {
    // Ids read before the error are dropped, since a partial list would pass for a complete one.
    return std::nullopt;
  }
  return rids;
}

bool DeleteScheduledTaskRows(CDataStore& store, int taskId, std::optional<std::vector<int>>* reminders) {
  // Read first: the delete leaves nothing to read.
  if (reminders) *reminders = ReadReminderIds(store, u"select rid from remind where taid=?", taskId);
  // The reminder and file rows are found by the task's id alone, so they go in the same call as
  // the task.
  return store.ExecuteTogether({
             {u"delete from task  where taid=?", {LongValue(taskId)}},
             {u"delete from remind  where taid=?", {LongValue(taskId)}},
             {u"delete from files  where taid=?", {LongValue(taskId)}},
         }) != 0;
}

// The sum may cross midnight: 23:55 gives 00:05 of the next day, and the day and the time are then
// both taken from that sum.
COleDateTime NewReminderDue(const COleDateTime& now) { return now + COleDateTimeSpan(0, 0, 10, 0); }

int InsertReminder(CDataStore& store, int taskId, const COleDateTime& due) {
  // The row starts with effect 1, without which LoadReminders would not list it, and with
  // submitted 0, as not handed over yet.
  return store.InsertAndGetMaxId(
      u"insert into remind (content,RemindDate,RemindTime,NumberOfTimes,separation,taid,executenumber,message,"
      u"sendnumber,effect,submitted) values (?,?,?,0,0,?,-1,0,0,1,0)",
      u"select max(rid) from remind",
      {CDataStore::TextValue(CString()), DateValue(DayOf(due)), DateValue(TimeOf(due)), LongValue(taskId)});
}

bool UpdateReminder(CDataStore& store, const ReminderValues& v) {
  // A flagged reminder handed over as a scheduled message (submitted) and
  // changed in what it was handed over as (text, day, time, repeat count or
  // step) is pending again: the minute timer texts its new occurrence and
  // the exit hands it over again, and both withdraw what the service holds
  // of the old one (the text-message notes tell it). Un-flagged, it stays
  // submitted: that is what withdraws it. Decided in the one statement, so
  // the row is not read first (another program's lock would be met twice);
  // a value stored in another form than the form's counts as changed, which
  // at worst hands the reminder over once more.
  const _variant_t content = CDataStore::TextValue(v.content), day = DateValue(DayOf(v.date)),
                   time = DateValue(TimeOf(v.time)), times = LongValue(v.numberOfTimes), step = LongValue(v.separation),
                   message = LongValue(v.message ? 1 : 0);
  // The first six values serve the comparison and the rest the assignments, so five of them are
  // bound twice. The comparison sees the row as it was before this update. The tolerance of
  // 0.000005 day is about 0.43 second, so rounding in a stored date does not count as a change.
  return store.ExecuteUpdate(
             u"update remind set submitted=case when ?=0 or (content is ? and abs(RemindDate-?)<0.000005 and "
             u"abs(RemindTime-?)<0.000005 and NumberOfTimes=? and separation=?) then submitted else 0 end,"
             u"content=?,RemindDate=?,RemindTime=?,NumberOfTimes=?,separation=?,message=? where rid=?",
             {message, content, day, time, times, step, content, day, time, times, step, message, LongValue(v.rid)}) !=
         0;
}

bool UpdateReminderMessage(CDataStore& store, int rid, bool message) {
  // Leaves submitted as it is, since the text, day, time and repeat values do not change here.
  return store.ExecuteUpdate(u"update remind set message=? where rid=?",
                             {LongValue(message ? 1 : 0), LongValue(rid)}) != 0;
}

bool DeleteReminder(CDataStore& store, int rid) {
  return store.ExecuteSql(u"delete from remind where rid=?", {LongValue(rid)}) != 0;
}

bool LoadReminders(CDataStore& store, int taskId, std::vector<ReminderValues>& out, HWND owner) {
  // Emptied before the query, so a failed one does not leave another task's rows in the list.
  out.clear();
  _RecordsetPtr rs(u"ADODB.Recordset");
  // The reads below go by position in this select, 0 for content to 6 for rid; a column added in
  // front would shift them all.
  if (!store.OpenRecordset(u"select content,RemindDate,RemindTime,NumberOfTimes,separation,message,rid,taid from "
                           u"remind where taid=? and effect<>0",
                           {LongValue(taskId)}, rs))
    return false;
  try {
    while (!rs->GetadoEOF()) {
      ReminderValues row;
      row.content = TextField(rs, 0L);
      row.date = DateField(rs, 1L);
      row.time = DateField(rs, 2L);
      row.numberOfTimes = static_cast<int>(LongField(rs, 3L));
      row.separation = static_cast<int>(LongField(rs, 4L));
      row.message = LongField(rs, 5L) != 0;
      row.rid = static_cast<int>(LongField(rs, 6L));
      out.push_back(row);
      rs->MoveNext();
    }
  } catch (const _com_error& e) {
    ShowTreeError(owner, e);
    CloseIfOpen(rs);
    return false;
  }
  CloseIfOpen(rs);
  return true;
}
