/*
 * Turns the work commands into parameterised SQL run through the caller's store. The start time
 * links the first two steps: InsertPlaceholderWork writes it, and StoreWorkName reads it back to
 * derive the key for the name. Changing a stored start time without enciphering the name again
 * would therefore make the name unreadable.
 */
#include "app/views/workstore.h"

#include "app/data/datastore.h"
#include "app/data/des.h"
#include "app/views/planstore.h"
#include "platform/base/oledatetime.h"

namespace {

// The cast to long yields a VT_I4 variant for the query parameter.
_variant_t Id(int id) { return _variant_t(static_cast<long>(id)); }

}  // namespace

int InsertPlaceholderWork(CDataStore& store, int worktype, const COleDateTime& start) {
  // The placeholder goes in as plain text, so no key is needed until the work gets its real name.
  return store.InsertAndGetMaxId(u"insert into things (workname,worktype,starttime) values (?,?,?)",
                                 u"select max(tid) from things",
                                 {CDataStore::TextValue(CString(kWorkNamePlaceholder)), Id(worktype),
                                  _variant_t(DATE(start), VT_DATE)});
}

bool StoreWorkName(CDataStore& store, int tid, const CString& typed) {
  _RecordsetPtr rows;
  rows.CreateInstance(u"ADODB.Recordset");
  if (!store.OpenRecordset(u"select starttime from things where tid=?", {Id(tid)}, rows)) return false;
  // No such work: false without a message from here.
  if (rows->GetadoEOF()) {
    rows->Close();
    return false;
  }
  // Converted as the trees convert it when they read the name back.
  const COleDateTime start(rows->GetCollect(_variant_t(u"starttime")));
  rows->Close();
  CDES des;
  const CString cipher = des.TransformText(typed, GetWorkNameKey(start), 0);
  // Success means exactly one row changed; a work deleted since the read above gives false as
  // well.
  return store.ExecuteUpdate(u"update things set workname=? where tid=?", {CDataStore::TextValue(cipher), Id(tid)}) ==
         1;
}

// The ids go into `reminders` before the delete is tried, so they are filled in even when it then
// fails; a caller acts on them only after true.
bool DeleteWorkWithTasks(CDataStore& store, int tid, std::optional<std::vector<int>>* reminders) {
  using Statement = CDataStore::Statement;
  // Read first: the delete leaves nothing to read.
  if (reminders)
    *reminders = ReadReminderIds(store, u"select rid from remind where taid in (select taid from task where tid=?)", tid);
  // The rows of the work's tasks first, found through TASK; then the tasks,
  // then the work itself.
  return store.ExecuteTogether({
             Statement(u"delete from files where taid in (select taid from task where tid=?)", {Id(tid)}),
             Statement(u"delete from details where taid in (select taid from task where tid=?)", {Id(tid)}),
             Statement(u"delete from remind where taid in (select taid from task where tid=?)", {Id(tid)}),
             Statement(u"delete from statistics where taid in (select taid from task where tid=?)", {Id(tid)}),
             Statement(u"delete from financial where taid in (select taid from task where tid=?)", {Id(tid)}),
             Statement(u"delete from task where tid=?", {Id(tid)}),
             Statement(u"delete from things where tid=?", {Id(tid)}),
         }) == 1;
}
