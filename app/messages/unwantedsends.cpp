#include "app/messages/unwantedsends.h"

#include <algorithm>
#include <unordered_map>
#include <string_view>

#include "app/data/datastore.h"
#include "app/reminders/remindcalendar.h"
#include "app/reminders/reminderfingerprint.h"
#include "platform/base/clock.h"

namespace {

bool IsMissing(const _variant_t& v) { return v.vt == VT_NULL || v.vt == VT_EMPTY; }

// What a note's id stands for in the database now.
enum class Carrier { kNone, kUnreadable, kRow };
struct IdCarrier {
  Carrier carrier = Carrier::kNone;
  CString digest;
  bool flagged = false;
  bool handedOver = false;  // its row says submitted
};

// The row of `rid`, read whole; false after a database error (shown).
// Read without the write lock, as the exit reads its rows: another
// program's write transaction neither holds up nor stops the withdrawal.
bool ReadReminder(CDataStore& store, int rid, IdCarrier& out) {
  _RecordsetPtr rs(u"ADODB.Recordset");
  if (!store.ReadRecordset(u"select content,RemindDate,RemindTime,NumberOfTimes,separation,message,effect,submitted "
                           u"from remind where rid=?",
                           {_variant_t(static_cast<long>(rid))}, rs))
    return false;
  try {
    if (!rs->GetadoEOF()) {
      _variant_t v[8];
      for (long i = 0; i < 8; ++i) v[i] = rs->GetCollect(_variant_t(i));
      out.carrier = Carrier::kUnreadable;
      bool complete = true;
      for (long i = 1; i < 7; ++i) complete = complete && !IsMissing(v[i]);
      if (complete) {
        CString content;
        if (v[0].vt == VT_BSTR && v[0].bstrVal)
          content = CString(std::u16string_view(v[0].bstrVal, SysStringLen(v[0].bstrVal)));
        out.digest =
            ReminderFingerprint::Of(rid, content, RemindFirstOccurrence(COleDateTime(v[1]), COleDateTime(v[2])),
                                    static_cast<long>(v[3]), static_cast<long>(v[4]))
                .digest;
        out.flagged = static_cast<bool>(v[5]) && static_cast<bool>(v[6]);
        // A mark another program made unreadable counts as handed over:
        // its text then goes rather than being lost.
        try {
          out.handedOver = IsMissing(v[7]) || static_cast<bool>(v[7]);
        } catch (const _com_error&) {
          out.handedOver = true;
        }
        out.carrier = Carrier::kRow;
      }
    }
    rs->Close();
  } catch (const _com_error&) {
    out.carrier = Carrier::kUnreadable;
  }
  return true;
}

}  // namespace

std::vector<UnwantedSends> UnwantedSendsOf(CDataStore& store, const CScheduledMessages& notes,
                                           const COleDateTime& after, const std::set<int>* only,
                                           std::uint64_t deadline) {
  std::vector<UnwantedSends> unwanted;
  if (!store.IsOpen()) return unwanted;
  std::unordered_map<int, IdCarrier> carriers;
  std::vector<CScheduledMessages::HeldUnderId> held =
      only ? notes.HeldAfter(after, *only) : notes.HeldAfter(after);
  bool outOfTime = false;
  for (const CScheduledMessages::HeldUnderId& note : held) {
    if (deadline != 0 && pv::Clock::TickCount64() >= deadline) {
      outOfTime = true;
      break;
    }
    if (!carriers.count(note.rid)) {
      IdCarrier reminder;
      if (!ReadReminder(store, note.rid, reminder)) return unwanted;
      carriers.emplace(note.rid, reminder);
    }
  }
  // Out of time: the ids not looked at are left out whole.
  if (outOfTime)
    held.erase(std::remove_if(held.begin(), held.end(),
                              [&](const CScheduledMessages::HeldUnderId& n) { return !carriers.count(n.rid); }),
               held.end());
  // A note kept aside was made for a reminder that is gone; an older note
  // without a digest counts for whichever reminder has the id.
  const auto madeForAnother = [&](const CScheduledMessages::HeldUnderId& note) {
    const IdCarrier& now = carriers[note.rid];
    return note.aside || now.carrier == Carrier::kNone || (!note.digest.IsEmpty() && note.digest != now.digest);
  };
  // The service holds sends of the flagged reminder that has the id now: a
  // cancel would withdraw those too. Its own hand-over at exit, a cancel
  // of the id first, withdraws the others with them.
  std::unordered_map<int, bool> wantedAhead;
  for (const CScheduledMessages::HeldUnderId& note : held)
    if (carriers[note.rid].flagged && !madeForAnother(note)) wantedAhead[note.rid] = true;
  std::unordered_map<int, std::size_t> byRid;
  for (const CScheduledMessages::HeldUnderId& note : held) {
    const IdCarrier& now = carriers[note.rid];
    if (now.carrier == Carrier::kUnreadable || wantedAhead[note.rid]) continue;
    if (!madeForAnother(note) && now.flagged) continue;
    auto [at, added] = byRid.emplace(note.rid, unwanted.size());
    if (added)
      unwanted.push_back({note.rid, {}, now.carrier == Carrier::kRow && !now.flagged,
                          now.carrier == Carrier::kRow && now.flagged && now.handedOver});
    unwanted[at->second].notes.push_back(note);
  }
  return unwanted;
}

bool MarkPendingAgain(CDataStore& store, int rid) {
  if (store.IsReadOnly()) return false;
  // Also one a list build switched off since, its moment past: the
  // service holds nothing of it any more.
  return store.ExecuteUpdate(u"update remind set submitted=0 where rid=? and message<>0 and submitted<>0",
                             {_variant_t(static_cast<long>(rid))}) != 0;
}
