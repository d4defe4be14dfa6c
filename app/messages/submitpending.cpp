#include "app/messages/submitpending.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/data/datastore.h"
#include "app/messages/httpurl.h"
#include "app/reminders/remindcalendar.h"
#include "app/reminders/reminderfingerprint.h"
#include "platform/base/clock.h"
#include "app/messages/remindmessenger.h"
#include "app/messages/cancelunderway.h"
#include "app/messages/scheduledmessages.h"
#include "app/messages/unansweredtexts.h"
#include "app/messages/unwantedsends.h"
#include "platform/system/msgbox.h"
#include "platform/system/registry.h"
#include "platform/window/winctl.h"
#include "platform/window/winuser.h"
#include "toolkit/common/registrymanager.h"

namespace {

struct Row {
  CString content;
  COleDateTime start;
  int times = 0, separation = 0, rid = 0;
  bool message = false, submitted = false;
  ReminderFingerprint which;  // whose notes count for it
};

bool IsNull(const _variant_t& v) { return v.vt == VT_NULL || v.vt == VT_EMPTY; }

// A cancel of the row's id that got no answer may have reached the
// service, and withdrawn what the notes say it holds of the row's own
// reminder: those notes go, so that its ticks text those occurrences as
// they fall due (twice at worst, should the service still send them). A
// note of another reminder of the id stays, to be withdrawn again.
void ForgetOwnHeldNotes(const CScheduledMessages& notes, const Row& r) {
  for (const CScheduledMessages::HeldUnderId& note : notes.HeldAfter(COleDateTime(1900, 1, 1, 0, 0, 0), {r.rid}))
    if (!note.aside && (note.digest.IsEmpty() || note.digest == r.which.digest)) notes.ForgetWithdrawn(note);
}

// The rows the exit acts on: pending and withdrawn.
constexpr const char16_t* kExitRows =
    u"select content,RemindDate,RemindTime,NumberOfTimes,separation,rid,message,submitted "
    u"from remind where (message<>0 and submitted=0 and effect<>0) or "
    u"(effect<>0 and message=0 and submitted<>0)";
// The rows whose texts a killed session may have owed: pending, whatever
// `effect` says. The list build at a start (the one after the kill, or one
// killed in its turn) switches a finite series off as soon as its last
// occurrence is past, which an owed occurrence just is; the window owed
// holds no occurrence of a series that ended before it.
constexpr const char16_t* kOwedRows =
    u"select content,RemindDate,RemindTime,NumberOfTimes,separation,rid,message,submitted "
    u"from remind where message<>0 and submitted=0";

// A whole number where the form keeps one; false for anything else another
// program may have stored there (text, a fraction, 1e300).
bool ReadWhole(const _variant_t& v, long& out) {
  if (IsNull(v)) return false;
  if ((v.vt == VT_R8 && v.dblVal != std::trunc(v.dblVal)) || (v.vt == VT_R4 && v.fltVal != std::trunc(v.fltVal)))
    return false;
  _variant_t whole;
  if (FAILED(VariantChangeType(&whole, &v, 0, VT_I4))) return false;
  out = whole.lVal;
  return true;
}

// Why a row cannot be read: the column and what it holds.
CString WrongValue(const _variant_t& v, const char16_t* column) {
  _variant_t shown;
  const CString value = SUCCEEDED(VariantChangeType(&shown, &v, 0, VT_BSTR)) && shown.bstrVal
                            ? CString(std::u16string_view(shown.bstrVal, SysStringLen(shown.bstrVal)))
                            : CString(u"?");
  CString why;
  why.Format(u"%s holds '%s', not a whole number", column, value.GetString());
  return why;
}

// The rows to act on, read whole before any request is made. False after a
// database error (shown). A row another program stored a value of the
// wrong type in is left out and named in `unreadable` (by id, and why),
// when given: the others are read; without it the read fails, told.
bool ReadRows(CDataStore& store, const char16_t* select, std::vector<Row>& rows,
              std::map<int, CString>* unreadable = nullptr) {
  _RecordsetPtr rs(u"ADODB.Recordset");
  // Read without the write lock: the exit must not wait on, or be stopped
  // by, another program writing the file.
  if (!store.ReadRecordset(select, rs)) return false;
  try {
    for (; !rs->GetadoEOF(); rs->MoveNext()) {
      _variant_t v[8];
      for (long i = 0; i < 8; ++i) v[i] = rs->GetCollect(_variant_t(i));
      bool complete = true;
      for (long i = 1; i < 8; ++i) complete = complete && !IsNull(v[i]);
      if (!complete) continue;  // a row the form never writes: leave it alone
      Row r;
      long whole[5] = {};
      static constexpr const char16_t* kWholeColumns[] = {u"NumberOfTimes", u"separation", u"rid", u"message",
                                                          u"submitted"};
      CString why;
      for (long i = 0; i < 5 && why.IsEmpty(); ++i)
        if (!ReadWhole(v[i + 3], whole[i])) why = WrongValue(v[i + 3], kWholeColumns[i]);
      if (!why.IsEmpty()) {
        long rid = 0;
        const bool named = ReadWhole(v[5], rid);
        // A row whose id itself is unreadable is kept under 0: named by its
        // column, it still stops no other row.
        if (unreadable) {
          unreadable->emplace(named ? static_cast<int>(rid) : 0, why);
          continue;
        }
        CString text;
        text.Format(u"Reminder %ld could not be read: %s.", rid, why.GetString());
        ::MessageBoxW(nullptr, text.GetString(), u"Prompt", MB_OK | MB_ICONEXCLAMATION);
        return false;
      }
      if (v[0].vt == VT_BSTR && v[0].bstrVal)
        r.content = CString(std::u16string_view(v[0].bstrVal, SysStringLen(v[0].bstrVal)));
      r.start = RemindFirstOccurrence(COleDateTime(v[1]), COleDateTime(v[2]));
      r.times = whole[0];
      r.separation = whole[1];
      r.rid = whole[2];
      r.message = whole[3] != 0;
      r.submitted = whole[4] != 0;
      r.which = ReminderFingerprint::Of(r.rid, r.content, r.start, r.times, r.separation);
      rows.push_back(std::move(r));
    }
    rs->Close();
  } catch (const _com_error& e) {
    _bstr_t d = e.Description();
    const char16_t* text = static_cast<const char16_t*>(d);
    ::MessageBoxW(nullptr, text ? text : u"", u"Prompt", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}

// The owed rows of the reminder ids of `only`, read by id a few hundred at
// a time: a retry reads the rows of its texts, not every flagged row of
// years of reminders. Read as ReadRows reads, in id order.
bool ReadOwedRowsOf(CDataStore& store, const std::map<int, int>& only, std::vector<Row>& rows,
                    std::map<int, CString>* unreadable) {
  constexpr std::size_t kIdsPerRead = 500;
  auto next = only.begin();
  while (next != only.end()) {
    std::u16string select(kOwedRows);
    select.reserve(select.size() + 12 * kIdsPerRead);
    select += u" and rid in (";
    for (std::size_t n = 0; n < kIdsPerRead && next != only.end(); ++n, ++next) {
      if (n != 0) select += u',';
      for (const char digit : std::to_string(next->first)) select += static_cast<char16_t>(digit);
    }
    select += u") order by rid";
    if (!ReadRows(store, select.c_str(), rows, unreadable)) return false;
  }
  return true;
}

// The owed rows that can have an occurrence after `after` and before
// `until`: years of flagged one-time reminders long past, and those of the
// days to come, are left in the file. A one-time row falls on its
// RemindDate's day, no row before it; a finite series ends at most two
// steps of a year after it (kept with a day to spare). A row whose values
// SQLite cannot compare as days (another program's text, which compares
// above every number) is read as ReadRows reads every row.
bool ReadOwedRowsIn(CDataStore& store, const COleDateTime& after, const COleDateTime& until, std::vector<Row>& rows,
                    std::map<int, CString>* unreadable) {
  if (after.GetStatus() != COleDateTime::valid || until.GetStatus() != COleDateTime::valid)
    return ReadRows(store, kOwedRows, rows, unreadable);
  constexpr long long kLastDay = 2958465;  // 9999-12-31, the last day a date holds
  const long long first = static_cast<long long>(std::floor(static_cast<DATE>(after)));
  const long long last = static_cast<long long>(std::floor(static_cast<DATE>(until)));
  CString select(kOwedRows);
  CString outside;
  outside.Format(
      u" and not ((NumberOfTimes=%d and RemindDate<%lld) or (NumberOfTimes in (%d,%d) and RemindDate<%lld)"
      u" or (RemindDate>%lld and RemindDate<=%lld))",
      kRemindOnce, first - 2, kRemindTwice, kRemindThrice, first - 2 - 2 * 366 - 2, last + 1, kLastDay);
  select += outside;
  return ReadRows(store, select.GetString(), rows, unreadable);
}

// Whether the series has an occurrence at `to` or later: the window's end
// is not sent, so an occurrence there still waits.
bool ContinuesAfter(const Row& r, const COleDateTime& to) {
  if (RemindOccurrenceCount(r.times) == 0) return true;  // unbounded
  const COleDateTime last = RemindLastOccurrence(r.start, r.times, r.separation);
  return last.GetStatus() == COleDateTime::valid && (last > to || last == to);
}

// The exit's bound on requests; its time is the frame's.
constexpr int kExitMaxRequests = 100;

}  // namespace

SubmissionLimits SubmissionLimits::AtExit(std::uint64_t deadline) {
  SubmissionLimits limits;
  limits.maxRequests = kExitMaxRequests;
  limits.deadline = deadline;
  return limits;
}

SubmissionReport SubmitPendingMessages(CDataStore& store, CHttpUrl& client, const CMessageSettings& settings,
                                       const COleDateTime& from, const COleDateTime& to, const SubmissionLimits& limits,
                                       const std::optional<COleDateTime>& timerFiredThrough,
                                       const std::map<int, COleDateTime>* firedAsHandedOverAfter) {
  SubmissionReport report;
  // Switched off, or no account to send with: the password stays home.
  // With sending at exit off, only what this run's ticks owed is texted.
  const bool handOver = settings.m_quitSend != 0;
  if (!settings.m_useMessage || (!handOver && !timerFiredThrough)) return report;
  if (settings.m_userName.IsEmpty() || settings.m_userPwd.IsEmpty()) return report;
  if (!store.IsOpen()) return report;
  // Another program's lock is told by the texts left owed, not by a box
  // that would hold the exit past its bound.
  struct HeldFailuresQuiet {
    CDataStore& store;
    ~HeldFailuresQuiet() { store.SetHeldFailureShown(true); }
  } quiet{store};
  store.SetHeldFailureShown(false);
  // Another program's lock is waited for no later than the pass's end,
  // however many reads and marks wait for it.
  std::optional<pv::ado::LockWaitDeadline> lockWaits;
  if (limits.deadline != 0) lockWaits.emplace(limits.deadline);
  std::vector<Row> rows;
  // One row another program made unreadable stops none of the others: it
  // stays as it is, and what the ticks owed is left to the next session
  // too, as a kill leaves it (what this pass texts is noted, and not sent
  // again then).
  std::map<int, CString> unreadable;
  // A row that says handed over while its id's notes were made for another
  // reminder, with nothing of them still to come (the service sent it, or
  // a cancel took it), is pending again: read below with the others, its
  // coming days handed over, what the tick that did not come owed texted.
  std::set<int> takenBack;
  {
    const COleDateTime minuteLast(from.GetYear(), from.GetMonth(), from.GetDay(), from.GetHour(), from.GetMinute(), 59);
    for (const int rid : MarkStaleHandOversPending(store, CScheduledMessages(store), minuteLast)) takenBack.insert(rid);
  }
  if (!ReadRows(store, kExitRows, rows, &unreadable)) {
    // Nothing read, nothing made: what the ticks owed is left to the next
    // session, as a kill leaves it.
    if (timerFiredThrough) report.owedLeftAfter = *timerFiredThrough;
    return report;
  }
  const CScheduledMessages notes(store);
  // The notes' key, as `notes` keys them (its identity, or its path).
  const CString notesSection = store.Identity() ? CScheduledMessages::SectionFor(store.Identity())
                                                : CScheduledMessages::SectionFor(store.m_databasePath);
  // Where the settings cannot be saved, no note of this pass would reach a
  // later run, which would then text again what the service holds or what
  // went ahead of its time: nothing goes that needs one. What has come
  // already is texted (no later run texts it), and a row is handed over
  // only whole, when the database can mark it submitted.
  const bool notesKept = CScheduledMessages::CanKeep();
  bool marksKept = !store.IsReadOnly();

  // What there is to do: the texts this run's ticks owe, withdrawals, and
  // each pending row's occurrences inside the window.
  struct Plan {
    const Row* row = nullptr;
    std::vector<COleDateTime> candidates;
    std::size_t chosen = 0;  // the first `chosen` candidates go in this pass
    bool keepHeld = false;   // no cancel first: what the service holds stays
  };
  // The service sends a scheduled message within its stamp's minute (the
  // stamp has no seconds): one of the current minute may be going out now,
  // and a cancel could withdraw it or come too late.
  const COleDateTime minuteStart(from.GetYear(), from.GetMonth(), from.GetDay(), from.GetHour(), from.GetMinute(), 0);
  const COleDateTime minuteEnd = minuteStart + COleDateTimeSpan(0, 0, 0, 59);
  // A tick comes a minute after the last, at the second the program
  // started, and fires what its minute holds: the occurrences from where
  // the ticks stopped to the end of the current minute are the exit's to
  // text at once, as that tick would have. Later ones are handed over.
  // A tick's text is noted only once the service answered it: an
  // occurrence from the quit on that has no note was not texted (its text
  // was refused, got no answer, or was still queued when the queue's time
  // ran out), though the ticks reached it. It is owed too.
  std::optional<COleDateTime> owedFrom, handOverAfter;
  if (timerFiredThrough) {
    owedFrom = *timerFiredThrough + COleDateTimeSpan(0, 0, 0, 1);
    if (from < *owedFrom) owedFrom = from;
    handOverAfter = minuteEnd < *timerFiredThrough ? *timerFiredThrough : minuteEnd;
  }
  struct Owed {
    const Row* row = nullptr;
    COleDateTime when;
  };
  std::vector<Owed> owed;
  // Per row, the latest occurrence of this minute texted at once below.
  std::map<int, COleDateTime> texted;
  std::vector<const Row*> withdrawals;
  std::vector<Plan> plans;
  for (const Row& r : rows) {
    if (!r.message) {
      if (handOver) withdrawals.push_back(&r);
      continue;
    }
    // Sends to an account the service cannot have would all be refused.
    if (!CHttpUrl::AccountLooksValid(settings.m_userName, settings.m_userPwd)) continue;
    if (!IsRemindSeries(r.times, r.separation) || r.start.GetStatus() != COleDateTime::valid) continue;
    // What the service holds (an earlier exit scheduled it) is its to send.
    if (timerFiredThrough) {
      // Owed: one text a row, for its latest occurrence, as a late tick
      // sends. Also where no note can be kept: a tick held back what was
      // still to come, and nobody texts it once the program has ended
      // unless it goes now (a run started again within the minute texts it
      // a second time; none would lose it).
      // One taken back: also what the ticks fired of it as handed over.
      COleDateTime rowOwedFrom = *owedFrom;
      if (firedAsHandedOverAfter && takenBack.count(r.rid))
        if (const auto since = firedAsHandedOverAfter->find(r.rid); since != firedAsHandedOverAfter->end()) {
          const COleDateTime after = since->second + COleDateTimeSpan(0, 0, 0, 1);
          if (after < rowOwedFrom) rowOwedFrom = after;
        }
      // Each occurrence on its own, oldest first (the latest
      // kMaxOwedOccurrences), one noted owed though a later one is held.
      std::vector<COleDateTime> each;
      std::optional<std::vector<COleDateTime>> owedNoted;
      ForEachRemindOccurrence(r.start, r.times, r.separation, rowOwedFrom, minuteEnd,
                              [&](long long, const COleDateTime& t) {
                                if (!notes.IsHeld(r.which, t)) {
                                  each.push_back(t);
                                  return;
                                }
                                if (!owedNoted) owedNoted = notes.OwedNoted(r.which);
                                if (std::find(owedNoted->begin(), owedNoted->end(), t) != owedNoted->end() &&
                                    !(notes.HeldThrough(r.which) == t))
                                  each.push_back(t);
                              });
      if (each.size() > static_cast<std::size_t>(CScheduledMessages::kMaxOwedOccurrences))
        each.erase(each.begin(), each.end() - CScheduledMessages::kMaxOwedOccurrences);
      for (const COleDateTime& t : each) owed.push_back({&r, t});
    }
    if (!handOver || (!notesKept && (!marksKept || ContinuesAfter(r, to)))) continue;
    Plan plan;
    plan.row = &r;
    // The row's scheduled messages are withdrawn and handed over again,
    // unless the service holds one of the current minute: then it keeps
    // what it holds and gets only what comes after.
    ForEachRemindOccurrence(r.start, r.times, r.separation, minuteStart, minuteEnd,
                            [&](long long, const COleDateTime& t) {
                              if (notes.IsHeld(r.which, t)) plan.keepHeld = true;
                            });
    ForEachRemindOccurrence(r.start, r.times, r.separation, from, to, [&](long long, const COleDateTime& t) {
      if (t == from || t == to) return;
      const bool held = notes.IsHeld(r.which, t);
      if (plan.keepHeld && held) return;
      // Texted by this run's timer, or at once above.
      if (handOverAfter && !(*handOverAfter < t) && !held) return;
      plan.candidates.push_back(t);
    });
    if (!plan.candidates.empty()) plans.push_back(std::move(plan));  // nothing in the window: still pending
  }

  // Within the bound: the texts owed now, the withdrawals, then the
  // occurrences soonest first; a row's first send also costs the cancel that
  // goes before it (unless the row keeps what the service holds).
  const int budget = limits.maxRequests > 0 ? limits.maxRequests : std::numeric_limits<int>::max();
  int planned = 0;
  auto within = [&](std::size_t wanted) {
    const std::size_t left = static_cast<std::size_t>(budget - planned);
    if (wanted > left) report.cutShort = true;
    const std::size_t taken = std::min(wanted, left);
    planned += static_cast<int>(taken);
    return taken;
  };
  const std::size_t texting = within(owed.size());
  const std::size_t withdrawing = within(withdrawals.size());
  std::vector<std::pair<COleDateTime, std::size_t>> occurrences;
  for (std::size_t i = 0; i < plans.size(); ++i)
    for (const COleDateTime& t : plans[i].candidates) occurrences.emplace_back(t, i);
  std::stable_sort(occurrences.begin(), occurrences.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [when, i] : occurrences) {
    const int cost = plans[i].chosen == 0 && !plans[i].keepHeld ? 2 : 1;
    if (planned > budget - cost) {
      report.cutShort = true;
      break;
    }
    ++plans[i].chosen;
    planned += cost;
  }
  // Without notes a row left pending in part would be texted again.
  if (!notesKept)
    for (Plan& plan : plans)
      if (plan.chosen < plan.candidates.size()) plan.chosen = 0;

  const std::uint64_t started = pv::Clock::TickCount64();
  if (limits.deadline != 0) client.SetDeadline(limits.deadline);
  bool stopped = false;
  // Makes one request unless the pass has to stop first; false when it
  // stopped (no answer, or out of time).
  auto ask = [&](auto&& request, CString& reply) {
    if (stopped) return false;
    const std::uint64_t now = pv::Clock::TickCount64();
    if ((limits.timeLimit.count() > 0 && now - started >= static_cast<std::uint64_t>(limits.timeLimit.count())) ||
        (limits.deadline != 0 && now >= limits.deadline)) {
      report.cutShort = true;
      stopped = true;
      return false;
    }
    if (limits.progress) limits.progress(report.requests, planned);
    reply = request();
    ++report.requests;
    if (client.LastRequestFailed()) {
      report.unreachable = true;
      stopped = true;
      return false;
    }
    return true;
  };
  // A text or a send goes as `ask` makes it, counted as a try of its
  // occurrence from the moment its connection is made: one cut without an
  // answer, or under way when the exit is killed, is counted by the
  // sessions after, which then text it at most once more. One the service
  // certainly never had (an error status, a send it refused) is no try.
  auto askCounting = [&](const ReminderFingerprint& which, const COleDateTime& when, auto&& request, CString& reply,
                         bool later) {
    int before = 0;
    bool went = false;
    if (notesKept)
      client.SetOnConnected([&] {
        before = notes.TriesMayHaveArrived(which, when);
        went = true;
        notes.NoteTriesMayHaveArrived(which, when, before + 1);
        KeepNotesNow();
      });
    const bool answered = ask(request, reply);
    client.SetOnConnected(nullptr);
    if (went && (answered ? later && reply != u"0" : !client.LastRequestMayHaveArrived())) {
      notes.NoteTriesMayHaveArrived(which, when, before);
      KeepNotesNow();
    }
    // A text owed now that got no answer stays owed on its own.
    if (!answered && !later && notesKept) {
      notes.NoteOwed(which, when);
      KeepNotesNow();
    }
    return answered;
  };
  auto markSubmitted = [&](int rid, int value) {
    // A read-only database refuses it with a box, which at exit would wait
    // for the user past the exit's bound; the start said nothing is saved.
    // The row stays as it was and is taken again by the next session.
    if (!marksKept) return;
    // Another program holding the write lock keeps the row as it was too;
    // the lock is waited for once, not for each row.
    if (!store.ExecuteUpdate(
            value ? u"update remind set submitted=1 where rid=?" : u"update remind set submitted=0 where rid=?",
            {_variant_t(static_cast<long>(rid))}) &&
        store.LastFailureWasHeld())
      marksKept = false;
  };

  // Every note reaches the settings file before the next request: a kill
  // of the exit at any moment texts again at most the request in flight.
  // What is owed and does not go is left owed to the next session, from
  // where the owed texts began.
  if (!owed.empty() || (!unreadable.empty() && owedFrom)) report.owedLeftAfter = *owedFrom - COleDateTimeSpan(0, 0, 0, 1);

  // Due now: sent as a tick sends, without a moment or an identifier.
  for (std::size_t i = 0; i < texting; ++i) {
    const Owed& o = owed[i];
    CString reply;
    // Two tries an earlier session made may have reached the service:
    // given up, noted as texted.
    if (notes.TriesMayHaveArrived(o.row->which, o.when) < CUnansweredTexts::kMaxArrivals &&
        !askCounting(
            o.row->which, o.when,
            [&] {
              return client.SendTextMessage(settings.m_userName, settings.m_userPwd, settings.m_phoneNo,
                                            ReminderMessageText(o.row->content, settings.m_houZhui));
            },
            reply, false))
      break;
    texted[o.row->rid] = o.when;
    notes.NoteHeld(o.row->which, o.when);
    KeepNotesNow();
    if (i + 1 == owed.size() && unreadable.empty()) report.owedLeftAfter.reset();
  }

  for (std::size_t i = 0; i < withdrawing; ++i) {  // withdrawn: cancel at the service
    const Row& r = *withdrawals[i];
    CString reply;
    if (!ask([&] { return client.CancelTextMessage(settings.m_userName, settings.m_userPwd, r.rid); }, reply)) break;
    if (reply == u"0") {
      markSubmitted(r.rid, 0);
      notes.Forget(r.rid);
      KeepNotesNow();
    }
  }

  const CString suffix = settings.m_houZhui;
  for (const Plan& plan : plans) {
    if (plan.chosen == 0) continue;
    const Row& r = *plan.row;
    // An earlier exit may have scheduled some of these already (the row
    // stayed pending because its series went on): withdraw them first, so
    // the service holds each occurrence once.
    CString reply;
    if (!plan.keepHeld) {
      // A note up to this minute tells of a text already made (by a tick,
      // a start, or given up after two tries) or of a send the service made:
      // a cancel takes back none of them, and a session owing from before
      // them must not text them again.
      const COleDateTime done = notes.HeldThrough(r.which);
      // Noted before the cancel goes: a kill after the service withdrew
      // the id's sends, before their notes are forgotten, leaves the next
      // start taking them as possibly withdrawn (what this minute texted
      // stands), or they would say held and go never.
      COleDateTime stands;
      stands.SetStatus(COleDateTime::invalid);
      if (done.GetStatus() == COleDateTime::valid && !(minuteEnd < done)) stands = done;
      if (const auto texting = texted.find(r.rid);
          texting != texted.end() && (stands.GetStatus() != COleDateTime::valid || stands < texting->second))
        stands = texting->second;
      const CCancelUnderWay underWay(notesSection, r.which, stands);
      if (!ask([&] { return client.CancelTextMessage(settings.m_userName, settings.m_userPwd, r.rid); }, reply)) {
        if (report.unreachable && client.LastRequestMayHaveArrived()) {
          ForgetOwnHeldNotes(notes, r);
          if (done.GetStatus() == COleDateTime::valid && !(minuteEnd < done)) notes.NoteHeld(r.which, done);
          KeepNotesNow();
        }
        break;
      }
      if (reply == u"0") {
        // What was texted of this minute stays done; one write for both.
        notes.Forget(r.rid);
        if (done.GetStatus() == COleDateTime::valid && !(minuteEnd < done)) notes.NoteHeld(r.which, done);
        if (const auto texting = texted.find(r.rid); texting != texted.end()) notes.NoteHeld(r.which, texting->second);
        KeepNotesNow();
      }
    }
    const CString text = ReminderMessageText(r.content, suffix);
    bool allAccepted = true;
    std::size_t sent = 0;
    for (; sent < plan.chosen; ++sent) {
      const COleDateTime& when = plan.candidates[sent];
      if (!askCounting(
              r.which, when,
              [&] {
                return client.SendTextMessageWithId(settings.m_userName, settings.m_userPwd, settings.m_phoneNo, text,
                                                    when, r.rid);
              },
              reply, true))
        break;
      // The service sends it now: the minute timer of a later run must not.
      if (reply == u"0") {
        notes.NoteHeld(r.which, when);
        KeepNotesNow();
      } else {
        allAccepted = false;
      }
    }
    // Done only when every occurrence went and was accepted, and later ones
    // (the window's end included) do not need the timer or a later exit.
    if (allAccepted && sent == plan.candidates.size() && !ContinuesAfter(r, to)) markSubmitted(r.rid, 1);
    if (stopped) break;
  }

  // What the service may hold under an id that no reminder wants now (a
  // reminder edited or un-flagged since its sends were handed over, one
  // deleted, another that took its id), withdrawn after what the reminders
  // there are want handed over: years of notes, or thousands of them
  // (reminders deleted, a file put back), must not take the pass's
  // requests and time from those. A note an owed text above replaced is
  // kept aside, and found here still. A row withdrawn above needs no
  // cancel of its own, nor one handed over again (its cancel went first;
  // one that keeps what the service holds of this minute leaves the rest
  // to a later exit).
  std::vector<UnwantedSends> unwanted;
  if (handOver && !stopped)
    for (UnwantedSends& u : UnwantedSendsOf(store, notes, minuteEnd, nullptr, limits.deadline)) {
      const auto same = [&](const Row* r) { return r->rid == u.rid; };
      if (std::any_of(withdrawals.begin(), withdrawals.end(), same) ||
          std::any_of(plans.begin(), plans.end(), [&](const Plan& p) { return same(p.row); }))
        continue;
      unwanted.push_back(std::move(u));
    }
  const std::size_t unwanting = within(unwanted.size());

  // The cancel took a flagged reminder's own hand-over too (no note was
  // made for it: a backup put back, another program's change): it is
  // pending again, and what the service no longer sends goes now, as the
  // row's own: the latest occurrence the ticks fired as handed over or
  // the tick that did not come owed, texted at once, and the coming days
  // handed over (its cancel just went).
  auto replaceWithdrawn = [&](int rid) {
    // Whatever its mark says: one the database could not mark pending is
    // handed over all the same, its notes then saying the service holds it.
    std::vector<Row> own;
    CString select;
    select.Format(
        u"select content,RemindDate,RemindTime,NumberOfTimes,separation,rid,message,submitted "
        u"from remind where message<>0 and rid=%d",
        rid);
    if (!ReadRows(store, select.GetString(), own, &unreadable) || own.empty()) return;
    const Row& r = own.front();
    if (!IsRemindSeries(r.times, r.separation) || r.start.GetStatus() != COleDateTime::valid ||
        !CHttpUrl::AccountLooksValid(settings.m_userName, settings.m_userPwd))
      return;
    CString reply;
    if (timerFiredThrough) {
      COleDateTime firedFrom = *owedFrom;
      if (firedAsHandedOverAfter)
        if (const auto since = firedAsHandedOverAfter->find(rid); since != firedAsHandedOverAfter->end()) {
          const COleDateTime after = since->second + COleDateTimeSpan(0, 0, 0, 1);
          if (after < firedFrom) firedFrom = after;
        }
      std::optional<COleDateTime> latest;
      ForEachRemindOccurrence(r.start, r.times, r.separation, firedFrom, minuteEnd,
                              [&](long long, const COleDateTime& t) {
                                if (!notes.IsHeld(r.which, t)) latest = t;
                              });
      if (latest && within(1) == 1) {
        if (notes.TriesMayHaveArrived(r.which, *latest) < CUnansweredTexts::kMaxArrivals &&
            !askCounting(
                r.which, *latest,
                [&] {
                  return client.SendTextMessage(settings.m_userName, settings.m_userPwd, settings.m_phoneNo,
                                                ReminderMessageText(r.content, settings.m_houZhui));
                },
                reply, false)) {
          // Left owed to the next session, from what the ticks fired.
          const COleDateTime before = firedFrom - COleDateTimeSpan(0, 0, 0, 1);
          if (!report.owedLeftAfter || before < *report.owedLeftAfter) report.owedLeftAfter = before;
          return;
        }
        notes.NoteHeld(r.which, *latest);
        KeepNotesNow();
      }
    }
    if (!notesKept && (!marksKept || ContinuesAfter(r, to))) return;
    std::vector<COleDateTime> coming;
    ForEachRemindOccurrence(r.start, r.times, r.separation, from, to, [&](long long, const COleDateTime& t) {
      if (t == from || t == to || (handOverAfter && !(*handOverAfter < t))) return;
      coming.push_back(t);
    });
    const std::size_t going = within(coming.size());
    if (!notesKept && going < coming.size()) return;
    const CString text = ReminderMessageText(r.content, settings.m_houZhui);
    bool allAccepted = true;
    std::size_t sent = 0;
    for (; sent < going; ++sent) {
      if (!askCounting(
              r.which, coming[sent],
              [&] {
                return client.SendTextMessageWithId(settings.m_userName, settings.m_userPwd, settings.m_phoneNo, text,
                                                    coming[sent], r.rid);
              },
              reply, true))
        break;
      if (reply == u"0") {
        notes.NoteHeld(r.which, coming[sent]);
        KeepNotesNow();
      } else {
        allAccepted = false;
      }
    }
    // Nothing in the window: still pending, as any row.
    if (!coming.empty() && allAccepted && sent == coming.size() && !ContinuesAfter(r, to)) markSubmitted(r.rid, 1);
  };

  // The notes of what the service withdrew are forgotten together, in one
  // write: a kill before it only has the next session ask again.
  std::vector<CScheduledMessages::HeldUnderId> withdrawn;
  for (std::size_t i = 0; i < unwanting; ++i) {
    const UnwantedSends& u = unwanted[i];
    CString reply;
    if (!ask([&] { return client.CancelTextMessage(settings.m_userName, settings.m_userPwd, u.rid); }, reply)) break;
    if (reply != u"0") continue;
    if (!u.pendingAgain) {
      withdrawn.insert(withdrawn.end(), u.notes.begin(), u.notes.end());
      continue;
    }
    // Pending again, in the row too. Until the row says so the notes stay,
    // and the next session withdraws and marks again.
    bool marked = marksKept && MarkPendingAgain(store, u.rid);
    if (!marked && marksKept && store.LastFailureWasHeld()) marksKept = false;
    if (marked) {
      // Forgotten before its own sends are noted.
      notes.ForgetAllWithdrawn(u.notes);
      KeepNotesNow();
    }
    replaceWithdrawn(u.rid);
  }
  if (!withdrawn.empty()) {
    notes.ForgetAllWithdrawn(withdrawn);
    KeepNotesNow();
  }
  return report;
}

void KeepNotesNow() { RegFlushKey(HKEY_CURRENT_USER); }

CReminderMessenger::Going NoteTryAsItGoes(const std::shared_ptr<const CScheduledMessages>& notes,
                                          const ReminderFingerprint& which, const COleDateTime& when,
                                          CReminderMessenger::Unanswered& unanswered) {
  if (!notes) return nullptr;
  // Both run on the thread that makes the request, one after the other.
  struct Try {
    int before = 0;
    bool went = false;
  };
  auto tried = std::make_shared<Try>();
  unanswered = [notes, which, when, tried, then = std::move(unanswered)](bool mayHaveArrived) {
    if (tried->went && !mayHaveArrived) notes->NoteTriesMayHaveArrived(which, when, tried->before);
    // Owed on its own: a later occurrence the service takes meanwhile
    // does not cover it for a later try, start or exit.
    notes->NoteOwed(which, when);
    KeepNotesNow();
    if (then) then(mayHaveArrived);
  };
  // Only the tries made count here, not those a session takes for granted
  // (a start's for the session before it): a kill before an error status
  // is read leaves one too many, which must not become two.
  return [notes, which, when, tried] {
    tried->before = notes->TriesMayHaveArrived(which, when);
    tried->went = true;
    notes->NoteTriesMayHaveArrived(which, when, tried->before + 1);
    KeepNotesNow();
  };
}

namespace {

// Of each row, the occurrences from `from` on and before `now` that the
// notes do not hold, each texted as a tick texts it, the latest first; a
// submitted row only with `handedOverToo`. One noted as owed (or in `taken`, the session's own
// texts not taken) goes though a later one is noted held. At most the
// latest CScheduledMessages::kMaxOwedOccurrences of a row go.
int TextOwedOf(const std::vector<Row>& rows, CDataStore& store, CReminderMessenger& messenger,
               const CMessageSettings& settings, const COleDateTime& from, const COleDateTime& now,
               CUnansweredTexts* unanswered, int arrivals, const std::map<int, int>* only, bool handedOverToo,
               const std::map<int, CUnansweredTexts::Owed>* taken) {
  const auto notes = std::make_shared<const CScheduledMessages>(store);
  // Each row's occurrences in the window; the notes only for a row the
  // window holds something of (years of flagged reminders hold nothing),
  // asked together.
  std::vector<std::pair<const Row*, std::vector<COleDateTime>>> due;
  std::vector<ReminderFingerprint> which;
  for (const Row& r : rows) {
    if (!r.message || (r.submitted && !handedOverToo)) continue;
    if (only && only->find(r.rid) == only->end()) continue;
    if (!IsRemindSeries(r.times, r.separation) || r.start.GetStatus() != COleDateTime::valid) continue;
    std::vector<COleDateTime> each;
    ForEachRemindOccurrence(r.start, r.times, r.separation, from, now, [&](long long, const COleDateTime& t) {
      if (t < now) each.push_back(t);
    });
    if (each.empty()) continue;
    due.emplace_back(&r, std::move(each));
    which.push_back(r.which);
  }
  const std::vector<COleDateTime> heldThrough = notes->HeldThroughEach(which);
  int texts = 0;
  for (std::size_t i = 0; i < due.size(); ++i) {
    const Row& r = *due[i].first;
    const COleDateTime& held = heldThrough[i];
    const bool anyHeld = held.GetStatus() == COleDateTime::valid;
    // The session's own texts not taken, each with its count.
    const std::vector<std::pair<COleDateTime, int>>* mine = nullptr;
    if (taken)
      if (const auto found = taken->find(r.rid); found != taken->end()) mine = &found->second.each;
    auto mineOf = [&](const COleDateTime& t) -> const std::pair<COleDateTime, int>* {
      if (!mine) return nullptr;
      for (const auto& text : *mine)
        if (text.first == t) return &text;
      return nullptr;
    };
    // A note through a later occurrence covers the earlier ones, but for
    // those noted owed: the service did not take them.
    std::vector<COleDateTime> owedNoted;
    if (anyHeld && !(held < due[i].second.front())) owedNoted = notes->OwedNoted(r.which);
    std::vector<COleDateTime> going;
    for (const COleDateTime& t : due[i].second) {
      const bool owed = mineOf(t) || std::find(owedNoted.begin(), owedNoted.end(), t) != owedNoted.end();
      if (anyHeld && (held == t || (t < held && !owed))) continue;
      going.push_back(t);
    }
    if (going.size() > static_cast<std::size_t>(CScheduledMessages::kMaxOwedOccurrences))
      going.erase(going.begin(), going.end() - CScheduledMessages::kMaxOwedOccurrences);
    // The latest first, as a late tick texts it, then the one before that.
    // The earlier ones are noted owed before any goes: the latest's note
    // would cover them, and a kill or a batch cut before their own
    // answers must leave them owed.
    std::reverse(going.begin(), going.end());
    for (std::size_t k = 1; k < going.size(); ++k)
      if (!mineOf(going[k]) && std::find(owedNoted.begin(), owedNoted.end(), going[k]) == owedNoted.end())
        notes->NoteOwed(r.which, going[k]);
    if (going.size() > 1) KeepNotesNow();
    for (const COleDateTime& when : going) {
      // A text of it a tick queued still waits: its answer or its giving up
      // settles it.
      if (unanswered && unanswered->Pending(r.rid, when)) continue;
      CReminderMessenger::Accepted noted = [notes, which = r.which, when] {
        notes->NoteHeld(which, when);
        KeepNotesNow();
      };
      // Tries an earlier session made count too (an exit's request cut, one
      // under way at a kill); the session's own, per occurrence.
      int before = only && !mine ? only->at(r.rid) : arrivals;
      if (const auto* text = mineOf(when)) before = text->second;
      const int tries = std::max(before, notes->TriesMayHaveArrived(r.which, when));
      if (tries >= CUnansweredTexts::kMaxArrivals) {
        noted();  // given up, as the session that made them would have
        continue;
      }
      CReminderMessenger::Unanswered owed;
      if (unanswered) {
        CUnansweredTexts::Callbacks queued = unanswered->Queued(r.rid, when, std::move(noted), tries);
        noted = std::move(queued.accepted);
        owed = std::move(queued.unanswered);
      }
      CReminderMessenger::Going goes = NoteTryAsItGoes(notes, r.which, when, owed);
      messenger.SendTextMessageNotingTry(settings.m_userName, settings.m_userPwd, settings.m_phoneNo,
                                         ReminderMessageText(r.content, settings.m_houZhui), std::move(noted),
                                         std::move(owed), std::move(goes));
      ++texts;
    }
  }
  return texts;
}

}  // namespace

int TextOwedAfterKill(CDataStore& store, CReminderMessenger& messenger, const CMessageSettings& settings,
                      const COleDateTime& firedThrough, const COleDateTime& now, CUnansweredTexts* unanswered,
                      int arrivals, const std::map<int, int>* only, bool* rowsRead,
                      std::map<int, CString>* unreadable, const std::map<int, CUnansweredTexts::Owed>* taken) {
  if (rowsRead) *rowsRead = false;
  if (!settings.m_useMessage || !store.IsOpen()) return 0;
  std::vector<Row> rows;
  if (!(only ? ReadOwedRowsOf(store, *only, rows, unreadable)
             : ReadOwedRowsIn(store, firedThrough, now, rows, unreadable)))
    return 0;
  if (rowsRead) *rowsRead = true;
  messenger.BeginBatch();
  return TextOwedOf(rows, store, messenger, settings, firedThrough + COleDateTimeSpan(0, 0, 0, 1), now, unanswered,
                    arrivals, only, false, taken);
}

bool TextFiredAsHandedOver(CDataStore& store, CReminderMessenger& messenger, const CMessageSettings& settings, int rid,
                           const COleDateTime& firedAfter, const COleDateTime& firedThrough,
                           CUnansweredTexts* unanswered) {
  if (!settings.m_useMessage || !store.IsOpen()) return false;
  // Whatever its marks say now: a list build may have switched a one-time
  // reminder off since (its moment past), or the database not have
  // recorded it pending again.
  CString select;
  select.Format(
      u"select content,RemindDate,RemindTime,NumberOfTimes,separation,rid,message,submitted "
      u"from remind where message<>0 and rid=%d",
      rid);
  std::vector<Row> rows;
  std::map<int, CString> unreadable;
  if (!ReadRows(store, select.GetString(), rows, &unreadable)) return false;
  return TextOwedOf(rows, store, messenger, settings, firedAfter + COleDateTimeSpan(0, 0, 0, 1),
                    firedThrough + COleDateTimeSpan(0, 0, 0, 1), unanswered, 0, nullptr, true, nullptr) > 0;
}
