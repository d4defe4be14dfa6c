#include "app/messages/unwantedsends.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
  // Of a flagged row only: a note of a row that is not flagged stands for
  // unwanted sends whomever it was made for.
  CString digest;
  bool flagged = false;
  bool handedOver = false;  // its row says submitted; of a flagged row only, as the digest
};

// The ids read by one statement: a statement per id would cost years of
// notes a statement each, and one per thousand keeps its text short.
constexpr std::size_t kIdsPerRead = 1000;

// One row as read; a row not whole (or not readable as numbers) is
// unreadable, and only it.
IdCarrier CarrierOf(int rid, const _variant_t (&v)[9]) {
  IdCarrier out;
  out.carrier = Carrier::kUnreadable;
  for (long i = 2; i < 8; ++i)
    if (IsMissing(v[i])) return out;
  try {
    // Every column read as a number all the same: one that is not makes
    // the row unreadable, flagged or not.
    const COleDateTime first = RemindFirstOccurrence(COleDateTime(v[2]), COleDateTime(v[3]));
    const long numberOfTimes = static_cast<long>(v[4]), separation = static_cast<long>(v[5]);
    out.flagged = static_cast<bool>(v[6]) && static_cast<bool>(v[7]);
    if (out.flagged) {
      CString content;
      if (v[1].vt == VT_BSTR && v[1].bstrVal)
        content = CString(std::u16string_view(v[1].bstrVal, SysStringLen(v[1].bstrVal)));
      out.digest = ReminderFingerprint::Of(rid, content, first, numberOfTimes, separation).digest;
      // A mark another program made unreadable counts as handed over: its
      // text then goes rather than being lost.
      try {
        out.handedOver = IsMissing(v[8]) || static_cast<bool>(v[8]);
      } catch (const _com_error&) {
        out.handedOver = true;
      }
    }
    out.carrier = Carrier::kRow;
  } catch (const _com_error&) {
    out = IdCarrier{Carrier::kUnreadable, CString(), false};
  }
  return out;
}

// Whether a row's cells say flagged and switched on; false where they
// cannot tell (CarrierOf then finds the row unreadable, or not flagged).
bool FlaggedIn(const _variant_t (&v)[9]) {
  if (IsMissing(v[6]) || IsMissing(v[7])) return false;
  try {
    return static_cast<bool>(v[6]) && static_cast<bool>(v[7]);
  } catch (const _com_error&) {
    return false;
  }
}

// The columns are asked by their places, made once: years of rows ask
// nine cells each.
struct CarrierColumns {
  _variant_t place[9];
  CarrierColumns() {
    for (long i = 0; i < 9; ++i) place[i] = _variant_t(i);
  }
};

// The recordset's current row of the columns CarrierOf reads: its id and
// what it carries; none when the row has no id, or one `wants` does not
// take (passed over unread). The text and the mark are read for a flagged
// row alone (most rows of years are switched off): the others' are not
// looked at.
template <typename Wants>
std::optional<std::pair<int, IdCarrier>> CarrierRow(const _RecordsetPtr& rs, const CarrierColumns& columns,
                                                    Wants wants) {
  _variant_t v[9];
  v[0] = rs->GetCollect(columns.place[0]);
  if (IsMissing(v[0])) return std::nullopt;
  const int rid = static_cast<long>(v[0]);
  if (!wants(rid)) return std::nullopt;
  for (const long i : {2, 3, 4, 5, 6, 7}) v[i] = rs->GetCollect(columns.place[i]);
  if (FlaggedIn(v))
    for (const long i : {1, 8}) v[i] = rs->GetCollect(columns.place[i]);
  return std::make_pair(rid, CarrierOf(rid, v));
}

// The columns of a row CarrierRow reads, of the rows of the ids that follow.
constexpr char16_t kCarrierRead[] =
    u"select rid,content,RemindDate,RemindTime,NumberOfTimes,separation,message,effect,submitted from remind where ";

// The rows of `rids` (ascending, unique), read whole a thousand ids a
// statement, into `out` beside them: an id without a row has none.
// Ids that lie close together (years of notes: most rows have one) are
// read as the range from the first to the last, the rows between that are
// not asked for passed over; ids far apart by their list. Returns how many
// ids (from the first) were read, or nothing after a
// database error (shown). Read without the write lock, as the exit reads
// its rows: another program's write transaction neither holds up nor stops
// the withdrawal. With a `deadline`, the ids not read by then are left out.
std::optional<std::size_t> ReadReminders(CDataStore& store, const std::vector<int>& rids, std::vector<IdCarrier>& out,
                                         std::uint64_t deadline) {
  out.assign(rids.size(), IdCarrier{});
  const CarrierColumns columns;
  for (std::size_t at = 0; at < rids.size(); at += kIdsPerRead) {
    if (deadline != 0 && pv::Clock::TickCount64() >= deadline) return at;
    const std::size_t end = std::min(rids.size(), at + kIdsPerRead);
    const auto first = rids.begin() + static_cast<std::ptrdiff_t>(at),
               last = rids.begin() + static_cast<std::ptrdiff_t>(end);
    _RecordsetPtr rs(u"ADODB.Recordset");
    // At most as many rows passed over as asked for.
    const long long span = static_cast<long long>(rids[end - 1]) - rids[at] + 1;
    if (span <= 2 * static_cast<long long>(end - at)) {
      if (!store.ReadRecordset(CString(kCarrierRead) + u"rid>=? and rid<=?",
                               {_variant_t(static_cast<long>(rids[at])), _variant_t(static_cast<long>(rids[end - 1]))},
                               rs))
        return std::nullopt;
    } else {
      std::u16string sql(kCarrierRead);
      sql += u"rid in (";
      for (std::size_t i = at; i < end; ++i) {
        for (const char digit : std::to_string(rids[i])) sql += static_cast<char16_t>(digit);
        sql += i + 1 < end ? u',' : u')';
      }
      if (!store.ReadRecordset(CString(std::move(sql)), rs)) return std::nullopt;
    }
    std::size_t place = 0;
    const auto asked = [&](int rid) {
      const auto found = std::lower_bound(first, last, rid);
      place = static_cast<std::size_t>(found - rids.begin());
      return found != last && *found == rid;
    };
    try {
      for (; !rs->GetadoEOF(); rs->MoveNext())
        if (auto row = CarrierRow(rs, columns, asked)) out[place] = std::move(row->second);
      rs->Close();
    } catch (const _com_error&) {
      // The rows not reached cannot be told: left for a later pass.
      return at;
    }
  }
  return rids.size();
}

}  // namespace

std::vector<UnwantedSends> UnwantedSendsOf(CDataStore& store, const CScheduledMessages& notes,
                                           const COleDateTime& after, const std::set<int>* only, std::uint64_t deadline,
                                           bool* whole) {
  std::vector<UnwantedSends> unwanted;
  if (whole) *whole = false;
  if (!store.IsOpen()) return unwanted;
  std::vector<CScheduledMessages::HeldUnderId> held = only ? notes.HeldAfter(after, *only) : notes.HeldAfter(after);
  std::vector<int> rids;
  rids.reserve(held.size());
  for (const CScheduledMessages::HeldUnderId& note : held) rids.push_back(note.rid);
  std::sort(rids.begin(), rids.end());
  rids.erase(std::unique(rids.begin(), rids.end()), rids.end());
  // Per id, by its place in `rids`: what carries it now, whether the
  // flagged reminder that has it wants sends ahead, and where its entry of
  // `unwanted` is. Years of notes are looked up in flat arrays.
  std::vector<IdCarrier> carriers;
  const std::optional<std::size_t> read = ReadReminders(store, rids, carriers, deadline);
  if (!read) return unwanted;
  if (whole) *whole = *read == rids.size();
  const auto placeOf = [&](int rid) {
    return static_cast<std::size_t>(std::lower_bound(rids.begin(), rids.end(), rid) - rids.begin());
  };
  // Out of time: the ids not looked at are left out whole.
  if (*read < rids.size())
    held.erase(std::remove_if(held.begin(), held.end(),
                              [&](const CScheduledMessages::HeldUnderId& n) { return placeOf(n.rid) >= *read; }),
               held.end());
  // A note kept aside was made for a reminder that is gone; an older note
  // without a digest counts for whichever reminder has the id.
  const auto madeForAnother = [](const CScheduledMessages::HeldUnderId& note, const IdCarrier& now) {
    return note.aside || now.carrier == Carrier::kNone || (!note.digest.IsEmpty() && note.digest != now.digest);
  };
  std::vector<std::size_t> places;
  places.reserve(held.size());
  for (const CScheduledMessages::HeldUnderId& note : held) places.push_back(placeOf(note.rid));
  // The service holds sends of the flagged reminder that has the id now: a
  // cancel would withdraw those too. Its own hand-over at exit, a cancel
  // of the id first, withdraws the others with them.
  std::vector<char> wantedAhead(rids.size(), 0);
  for (std::size_t n = 0; n < held.size(); ++n) {
    const IdCarrier& now = carriers[places[n]];
    if (now.flagged && !madeForAnother(held[n], now)) wantedAhead[places[n]] = 1;
  }
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> entryOf(rids.size(), kNone);
  for (std::size_t n = 0; n < held.size(); ++n) {
    const std::size_t place = places[n];
    const IdCarrier& now = carriers[place];
    if (now.carrier == Carrier::kUnreadable || wantedAhead[place]) continue;
    if (!madeForAnother(held[n], now) && now.flagged) continue;
    if (entryOf[place] == kNone) {
      entryOf[place] = unwanted.size();
      unwanted.push_back({held[n].rid,
                          {},
                          now.carrier == Carrier::kRow && !now.flagged,
                          now.carrier == Carrier::kRow && now.flagged && now.handedOver});
    }
    unwanted[entryOf[place]].notes.push_back(std::move(held[n]));
  }
  return unwanted;
}

std::vector<int> MarkStaleHandOversPending(CDataStore& store, const CScheduledMessages& notes,
                                           const COleDateTime& after, std::vector<int>* unmarked,
                                           const std::set<int>* only) {
  std::vector<int> marked;
  if (!store.IsOpen() || store.IsReadOnly()) return marked;
  // Handed over and not past: the list build switches a past row off.
  _RecordsetPtr rs(u"ADODB.Recordset");
  if (!store.ReadRecordset(u"select rid,content,RemindDate,RemindTime,NumberOfTimes,separation,message,effect,"
                           u"submitted from remind where message<>0 and submitted<>0 and effect<>0 order by rid",
                           rs))
    return marked;
  std::vector<ReminderFingerprint> handedOver;
  const CarrierColumns columns;
  try {
    for (; !rs->GetadoEOF(); rs->MoveNext()) {
      const auto row = CarrierRow(rs, columns, [&](int rid) { return !only || only->count(rid) != 0; });
      if (!row) continue;
      // A row that cannot be read whole is left alone.
      const IdCarrier& now = row->second;
      if (now.carrier != Carrier::kRow || !now.flagged) continue;
      handedOver.push_back({row->first, now.digest});
    }
    rs->Close();
  } catch (const _com_error&) {
    return marked;
  }
  // Years of rows handed over are asked about together: a lookup each
  // would hold the window for seconds.
  const std::vector<COleDateTime> heldEach = notes.HeldThroughEach(handedOver),
                                  cancelledEach = notes.CancelledThroughEach(handedOver);
  // Whether a cancel the service took withdrew the row's own sends, later
  // than any note of its own says: the row came back with a backup put
  // back, and nothing of it stands at the service.
  const auto withdrawn = [&](std::size_t i) {
    const COleDateTime &held = heldEach[i], &cancelled = cancelledEach[i];
    return cancelled.GetStatus() == COleDateTime::valid &&
           (held.GetStatus() != COleDateTime::valid || held < cancelled);
  };
  const auto askedFurther = [&](std::size_t i) {
    return heldEach[i].GetStatus() != COleDateTime::valid || withdrawn(i);
  };
  // The notes of the ids of the rows not settled by their own, in one look.
  std::set<int> further;
  for (std::size_t i = 0; i < handedOver.size(); ++i)
    if (askedFurther(i)) further.insert(handedOver[i].rid);
  std::map<int, std::vector<CScheduledMessages::HeldUnderId>> notesOf;
  if (!further.empty())
    for (CScheduledMessages::HeldUnderId& note : notes.HeldAfter(COleDateTime(1900, 1, 1, 0, 0, 0), further))
      notesOf[note.rid].push_back(std::move(note));
  std::optional<bool> notesKept;
  for (std::size_t i = 0; i < handedOver.size(); ++i) {
    if (!askedFurther(i)) continue;
    const ReminderFingerprint& row = handedOver[i];
    bool another = false, ahead = false;
    if (const auto found = notesOf.find(row.rid); found != notesOf.end())
      for (const CScheduledMessages::HeldUnderId& note : found->second) {
        if (after < note.through) ahead = true;
        if (!note.aside && !note.digest.IsEmpty() && note.digest != row.digest) another = true;
      }
    if (!(another || withdrawn(i)) || ahead) continue;
    // Without notes kept, a row handed over whole has none of its own.
    // Asked only for such a row: the question writes what waits.
    if (!notesKept) notesKept = CScheduledMessages::CanKeep();
    if (!*notesKept) return marked;
    if (MarkPendingAgain(store, row.rid)) marked.push_back(row.rid);
    else if (unmarked) unmarked->push_back(row.rid);
  }
  return marked;
}

bool MarkPendingAgain(CDataStore& store, int rid) {
  if (store.IsReadOnly()) return false;
  // Also one a list build switched off since, its moment past: the
  // service holds nothing of it any more.
  return store.ExecuteUpdate(u"update remind set submitted=0 where rid=? and message<>0 and submitted<>0",
                             {_variant_t(static_cast<long>(rid))}) != 0;
}
