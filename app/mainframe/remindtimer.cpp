// The minute timer of the main frame: keeps today's reminder list current
// and fires the reminders that fall due, each with a pop-up, a sound and,
// when the user asked for it, a text message.
//
// A tick fires every occurrence whose minute has begun and that no earlier
// tick fired: a late tick (a busy message loop, a suspended machine)
// catches up on what it passed over, and two ticks in one minute fire
// nothing twice. A tick never runs inside another: a refused update's
// message box, shown from inside a tick, runs a message loop where the next
// minutes' timer comes.
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/data/datastore.h"
#include "app/mainframe/remindtimer.h"

#include <string>

#include "app/mainframe/reminderlistowner.h"
#include "app/messages/scheduledmessages.h"
#include "app/messages/unwantedsends.h"
#include "app/reminders/remind.h"
#include "app/reminders/reminderfingerprint.h"
#include "platform/ado/ado.h"
#include "platform/base/clock.h"
#include "platform/shell/mmsystem.h"
#include "platform/system/msgbox.h"
#include "platform/system/files.h"
#include "platform/system/resources.h"

namespace {

COleDateTime MinuteOf(const COleDateTime& t) {
  return COleDateTime(t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(), 0);
}

COleDateTime LastSecondOfMinute(const COleDateTime& t) { return MinuteOf(t) + COleDateTimeSpan(0, 0, 0, 59); }

bool SameDate(const COleDateTime& a, const COleDateTime& b) {
  return a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth() && a.GetDay() == b.GetDay();
}

bool SameHour(const COleDateTime& a, const COleDateTime& b) { return SameDate(a, b) && a.GetHour() == b.GetHour(); }

COleDateTime EndOfDay(const COleDateTime& t) { return COleDateTime(t.GetYear(), t.GetMonth(), t.GetDay(), 23, 59, 59); }

// How far a note of the ticks may say they fired: `through`, or the second
// before the earliest text not taken yet, which is still owed.
COleDateTime NotPastOwed(const COleDateTime& through, const std::optional<COleDateTime>& earliestOwed) {
  if (!earliestOwed) return through;
  const COleDateTime before = *earliestOwed - COleDateTimeSpan(0, 0, 0, 1);
  return before < through ? before : through;
}

// The note of rows left out of today's list, each since its moment: owed
// from the earliest on, up to `reached`. None while none is out.
std::optional<CScheduledMessages::RowsLeftOut> RowsLeftOut(const std::map<int, COleDateTime>& leftOut,
                                                           const COleDateTime& reached) {
  if (leftOut.empty()) return std::nullopt;
  CScheduledMessages::RowsLeftOut rows{leftOut.begin()->second, reached, {}};
  for (const auto& [rid, since] : leftOut) {
    rows.rids.insert(rid);
    if (since < rows.after) rows.after = since;
  }
  rows.after -= COleDateTimeSpan(0, 0, 0, 1);
  return rows;
}

// Texts taken to be tried again whose rows could not be read: all of them
// when the read failed, those of the rows named unreadable otherwise.
void GiveBackUnread(CUnansweredTexts& texts, const std::map<int, CUnansweredTexts::Owed>& owed, bool read,
                    const std::map<int, CString>& unreadable) {
  if (!read) {
    texts.GiveBack(owed);
    return;
  }
  std::map<int, CUnansweredTexts::Owed> back;
  for (const auto& [rid, text] : owed)
    if (unreadable.count(rid)) back.emplace(rid, text);
  if (!back.empty()) texts.GiveBack(back);
}

// The text-message notes of the running program's database; none without
// one. Shared with the messenger's thread, which notes each text as the
// service answers it.
std::shared_ptr<const CScheduledMessages> RunningDatabaseNotes() {
  CReminderListOwner* owner = ReminderListOwner();
  if (!owner) return nullptr;
  return std::make_shared<const CScheduledMessages>(owner->DataStore());
}

// The reminder sound built into the program (resources/app/2.wav).
constexpr const char16_t* kBuiltInSoundName = u"DEFAULTSOUND";
constexpr const char16_t* kBuiltInSoundType = u"WAVE";

// A wave file named without a folder is looked for in the program's folder.
CString SoundPath(const CString& stored) {
  std::u16string path(stored.GetString(), static_cast<std::size_t>(stored.GetLength()));
  if (path.empty() || path[0] == u'/' || path[0] == u'\\' || path.find(u':') != std::u16string::npos) return stored;
  return CString(pv::JoinPath(pv::ProgramFolder(), path));
}

}  // namespace

// Another program's lock holds the window at most one lock wait for all
// the reads of a tick (or of a start): a rollback-journal file under BEGIN
// EXCLUSIVE made one read wait it out five times over. The store shows no
// box for it: a box inside a tick would hold every later tick until it is
// answered; the timer tells it once, after the tick.
struct CReminderTimer::QuietReads {
  explicit QuietReads(CDataStore& s)
      : store(s), shown(s.HeldFailureShown()), waits(pv::Clock::TickCount64() + pv::ado::LockWaitMs()) {
    store.SetHeldFailureShown(false);
  }
  ~QuietReads() { store.SetHeldFailureShown(shown); }
  QuietReads(const QuietReads&) = delete;
  QuietReads& operator=(const QuietReads&) = delete;
  CDataStore& store;
  const bool shown;
  const pv::ado::LockWaitDeadline waits;
};

int CReminderTimer::TextOwedAfterKillNow(CDataStore& store) {
  if (!m_owedAfterKill || !m_reminderMessenger) return 0;
  OwedAfterKill& owed = *m_owedAfterKill;
  std::map<int, int> only;
  for (const int rid : owed.rids) only[rid] = 1;
  bool read = false;
  std::map<int, CString> unreadable;
  const int texts =
      TextOwedAfterKill(store, *m_reminderMessenger, m_messages, owed.firedThrough, owed.until, &m_unansweredTexts, 1,
                        owed.rids.empty() ? nullptr : &only, &read, &unreadable);
  // What was read went (or was texted by this session already); the rows
  // that could not be read stay owed, the others' texts are not held up.
  if (read) {
    owed.rids.clear();
    for (const auto& [rid, why] : unreadable) owed.rids.insert(rid);
    if (owed.rids.empty()) m_owedAfterKill.reset();
  }
  TellUnread(unreadable, {}, !read && store.LastFailureWasHeld());
  return texts;
}

void CReminderTimer::TellUnread(const std::map<int, CString>& unreadable, const std::set<int>& lockedRids,
                                bool locked) {
  CString lines;
  for (const auto& [rid, why] : unreadable) {
    CString line;
    line.Format(u"\nreminder %d: %s", rid, why.GetString());
    if (m_told.insert(line).second) lines += line;
  }
  if (!lines.IsEmpty()) m_toTell.push_back(CString(kRowsUnreadableText) + lines);
  if (!locked || !m_told.insert(CString(kLockedText)).second) return;
  CString text(kLockedText);
  for (const int rid : lockedRids) {
    CString id;
    id.Format(rid == *lockedRids.begin() ? u"\nreminders %d" : u", %d", rid);
    text += id;
  }
  m_toTell.push_back(text);
}

void CReminderTimer::TellLater(const CString& text) {
  if (text.IsEmpty()) return;
  if (text.Find(kRowsLeftOutText) != 0) {
    if (m_told.insert(text).second) m_toTell.push_back(text);
    return;
  }
  // The start's list left these rows out: the first tick learns them.
  if (!m_ticking && !m_remindTicked) m_startLeftRowsOut = true;
  // Each row once: a list built again names only the rows it has not.
  // Kept under the heading: the box of texts owed names rows alike.
  const CString heading(kRowsLeftOutText);
  CString lines;
  for (int at = heading.GetLength(); at < text.GetLength();) {
    int next = text.Find(u'\n', at + 1);
    if (next < 0) next = text.GetLength();
    const CString line = text.Mid(at, next - at);
    if (m_told.insert(heading + line).second) lines += line;
    at = next;
  }
  if (!lines.IsEmpty()) m_toTell.push_back(heading + lines);
}

void CReminderTimer::TellWhatWasNotRead() {
  // The box up tells the rest once it is answered; the ticks go on meanwhile.
  if (m_telling) return;
  m_telling = true;
  while (!m_toTell.empty()) {
    const CString text = m_toTell.front();
    m_toTell.erase(m_toTell.begin());
    ::MessageBoxExW(nullptr, text.GetString(), u"Prompt", MB_OK | MB_ICONEXCLAMATION, 1033);
  }
  m_telling = false;
}

void CReminderTimer::ApplyPopupSettings() {
  m_popupWnd.SetStyleName(m_popups.m_popStyle);
  m_popupWnd.SetTransparencyText(m_popups.m_popTran);
  m_popupWnd.SetAnimationName(m_popups.m_animateStyle);
  m_popupWnd.SetSpeedName(m_popups.m_animateSpeed);
  m_popupWnd.SetShowMinutes(m_popups.m_popTime);
  m_popupWnd.UpdateStyleMetrics();
  m_popupWnd.m_strText.Empty();
}

bool CReminderTimer::TextsGo() const {
  return m_messages.m_useMessage != 0 && !m_messages.m_userName.IsEmpty() && !m_messages.m_userPwd.IsEmpty();
}

void CReminderTimer::SetMessenger(std::unique_ptr<CReminderMessenger> messenger) {
  m_reminderMessenger = std::move(messenger);
}

void CReminderTimer::BeginSession(const COleDateTime& start) {
  CReminderListOwner* owner = ReminderListOwner();
  if (!m_reminderMessenger || m_remindTicked || !owner || !TextsGo() || start.GetStatus() != COleDateTime::valid)
    return;
  const auto notes = std::make_shared<const CScheduledMessages>(owner->DataStore());
  // A session of this database that never reached its exit, or whose exit
  // could not text what it owed: what its next tick would have texted up
  // to the start goes at once, as an exit sends it. Its texts were noted
  // as they went, and are not sent again. What no session fired (after
  // where it reached) is owed only within minutes of its end; what it
  // fired and the service did not take, or its exit owed, for hours after
  // it ended, however long before that its moment was. The service may
  // have had one of them (in flight at a kill, or timed out): such a text
  // is not tried a third time.
  //
  // Rows that cannot be read now (another program's lock, a value of the
  // wrong type) are no proof that nothing was owed: the killed session's
  // note stands until they are read, at a later tick or at the exit, and
  // the other rows' texts go meanwhile.
  int owed = 0;
  const COleDateTime before = start - COleDateTimeSpan(0, 0, 0, 1);
  if (const std::optional<COleDateTime> killed = notes->TicksFiredThrough())
    if (*killed < start) {
      const std::optional<COleDateTime> last = notes->TicksReached();
      const COleDateTime reached = last && *killed < *last ? *last : *killed;
      if (const std::optional<COleDateTime> until = OwedUntil(*killed, last, start)) {
        // Taken over up to the start: noted as reached before any text
        // goes, the killed session's FiredThrough kept. A kill while they
        // go, or rows left unread, then leave a start within minutes of
        // this one what both owed and what came since, not only what a
        // start within minutes of the killed session's last tick would.
        // Also after a gap too long to be owed: the killed session's own
        // texts owed then, this one's span would be forgotten by a kill
        // before its first tick (what fell in the gap goes too, once).
        if (reached < before) {
          notes->NoteTicksFiredThrough(*killed, before);
          KeepNotesNow();
        }
        m_owedAfterKill = OwedAfterKill{*killed, *until, {}};
        const QuietReads quiet(owner->DataStore());
        owed = TextOwedAfterKillNow(owner->DataStore());
      }
    }
  owed += TextOwedByRowsLeftOut(*notes, start);
  // What could not be read is told once the timer runs (the start calls
  // TellWhatWasNotRead then): a box now would hold the ticks it waits.
  // Not all read: the killed session's FiredThrough stays as it is.
  if (m_owedAfterKill) return;
  // This session runs from here on; a kill before its first tick leaves
  // the next one what came since. With texts owed, only once they have
  // been made, as a tick notes its own: until then the killed session's
  // FiredThrough stands, and a kill in the meantime leaves the next start
  // what both owed (those already answered are noted and do not go again).
  if (owed == 0) {
    notes->NoteTicksFiredThrough(before, before);
    return;
  }
  // What the service did not take of them stays owed.
  m_reminderMessenger->AfterQueued([notes, before, texts = m_unansweredTexts] {
    notes->NoteTicksFiredThrough(NotPastOwed(before, texts.Earliest()), before);
    KeepNotesNow();
  });
}

std::optional<COleDateTime> CReminderTimer::OwedUntil(const COleDateTime& firedThrough,
                                                      const std::optional<COleDateTime>& reached,
                                                      const COleDateTime& start) {
  if (!(firedThrough < start)) return std::nullopt;
  const COleDateTime last = reached && firedThrough < *reached ? *reached : firedThrough;
  if (!(last < start) || (start - last).GetTotalMinutes() <= kResumeMinutes) return start;
  if ((start - last).GetTotalSeconds() <= kOwedTextHours * 3600.0) return last + COleDateTimeSpan(0, 0, 0, 1);
  return std::nullopt;
}

int CReminderTimer::TextOwedByRowsLeftOut(const CScheduledMessages& notes, const COleDateTime& start) {
  const std::optional<CScheduledMessages::RowsLeftOut> leftOut = notes.TicksLeftOut();
  CReminderListOwner* owner = ReminderListOwner();
  if (!leftOut || !(leftOut->after < start) || !owner) return 0;
  // Owed by the hours a killed session's texts are: up to the start within
  // minutes of where that session reached, up to there within hours.
  const std::optional<COleDateTime> until = OwedUntil(leftOut->after, leftOut->reached, start);
  if (!until) return 0;
  std::map<int, int> only;
  for (const int rid : leftOut->rids) only[rid] = 0;
  bool read = false;
  std::map<int, CString> unreadable;
  const QuietReads quiet(owner->DataStore());
  const int texts = TextOwedAfterKill(owner->DataStore(), *m_reminderMessenger, m_messages, leftOut->after, *until,
                                      &m_unansweredTexts, 0, &only, &read, &unreadable);
  // Those still out stay so, owed on as this session's ticks leave them.
  for (const int rid : leftOut->rids)
    if (!read || unreadable.count(rid)) m_leftOut.emplace(rid, leftOut->after + COleDateTimeSpan(0, 0, 0, 1));
  return texts;
}

std::optional<COleDateTime> CReminderTimer::FiredThrough() const {
  if (m_remindTicked) {
    if (m_remindFiredThrough.GetStatus() != COleDateTime::valid) return std::nullopt;
    // Texts held back are not texted yet: the exit texts those that have come.
    if (!m_textsToCome.empty()) {
      const COleDateTime first = m_textsToCome.front().occurrence - COleDateTimeSpan(0, 0, 0, 1);
      return first < m_remindFiredThrough ? first : m_remindFiredThrough;
    }
    return m_remindFiredThrough;
  }
  // Before the first tick: everything before the start, where the first
  // tick begins (an earlier run or its exit took those).
  CReminderListOwner* app = ReminderListOwner();
  if (!app || app->RemindListDate().GetStatus() != COleDateTime::valid) return std::nullopt;
  return app->RemindListDate() - COleDateTimeSpan(0, 0, 0, 1);
}

SubmissionReport CReminderTimer::SubmitAtExit(CDataStore* store, CHttpUrl& client, const SubmissionLimits& limits,
                                              std::uint64_t queueDeadline) {
  // Withdrawals of what no reminder wants wait for the pass, behind its
  // hand-overs.
  if (m_reminderMessenger) m_reminderMessenger->DropQueuedBehindOthers();
  // The pass leaves what the ticks reached to their own sends: those must
  // be made first.
  if (m_reminderMessenger) m_reminderMessenger->FinishQueued(queueDeadline);
  // What the service withdrew so far is not asked for again by the pass.
  ForgetWithdrawnNotes();
  if (!store) return {};
  // What a killed session owed that this one could not read yet: read
  // once more (no box now), within the queue's time.
  m_toTell.clear();
  if (m_owedAfterKill && m_reminderMessenger && TextsGo() && pv::Clock::TickCount64() < queueDeadline) {
    const QuietReads quiet(*store);
    if (TextOwedAfterKillNow(*store) > 0) m_reminderMessenger->FinishQueued(queueDeadline);
    m_toTell.clear();
  }
  // What the service certainly never had (refused, or never made) is
  // tried once more, within the queue's time. One it may have had waits
  // for the next session: a second try cut short too would leave it to go
  // a third time.
  if (m_reminderMessenger && TextsGo() && pv::Clock::TickCount64() < queueDeadline)
    if (const std::optional<COleDateTime> fired = FiredThrough()) {
      const std::map<int, CUnansweredTexts::Owed> owed = m_unansweredTexts.TakeOwed(*fired, true);
      std::map<int, int> rows;
      COleDateTime from = *fired;
      for (const auto& [rid, text] : owed) {
        rows[rid] = text.arrivals;
        if (text.earliest < from) from = text.earliest;
      }
      bool read = false;
      std::map<int, CString> unreadable;
      if (!rows.empty() &&
          TextOwedAfterKill(*store, *m_reminderMessenger, m_messages, from - COleDateTimeSpan(0, 0, 0, 1),
                            *fired + COleDateTimeSpan(0, 0, 0, 1), &m_unansweredTexts, 0, &rows, &read,
                            &unreadable, &owed) > 0)
        m_reminderMessenger->FinishQueued(queueDeadline);
      // Rows that cannot be read leave them owed to the next session.
      if (!rows.empty()) GiveBackUnread(m_unansweredTexts, owed, read, unreadable);
    }
  // Rows the list left out and another program put right after the last
  // tick: what fell due of them up to where the ticks reached is texted
  // (the pass takes what came after); those still out are owed on.
  std::map<int, COleDateTime> leftOutOwing;
  if (!m_leftOut.empty() && m_reminderMessenger && TextsGo() && pv::Clock::TickCount64() < queueDeadline)
    if (const std::optional<COleDateTime> fired = FiredThrough()) {
      const QuietReads quiet(*store);
      if (TextLeftOutRowsAtExit(*store, *fired, leftOutOwing)) m_reminderMessenger->FinishQueued(queueDeadline);
    }
  // The days ahead as stored now.
  const CMessageSettings days = CMessageSettings::Load();
  const COleDateTime now = COleDateTime::GetCurrentTime();
  const SubmissionReport report = SubmitPendingMessages(
      *store, client, m_messages, now, now + COleDateTimeSpan(days.DaysAhead(), 0, 0, 0), limits, FiredThrough(),
      &m_firedAsHandedOverAfter);
  // The exit took what the ticks owed: the next session starts afresh.
  // What it owed and could not text is left to the next session, as a
  // kill leaves it: one started within hours texts it at once. So is
  // what the ticks or the start queued and the service never took
  // (still queued or in flight when the time was up, dropped with its
  // batch, refused), however long ago, unless noted as texted by then;
  // its age is counted from this quit.
  std::optional<COleDateTime> owedAfter = report.owedLeftAfter;
  if (const std::optional<COleDateTime> unanswered = m_unansweredTexts.Earliest()) {
    const COleDateTime before = *unanswered - COleDateTimeSpan(0, 0, 0, 1);
    if (!owedAfter || before < *owedAfter) owedAfter = before;
  }
  // So is what a killed session owed and this one could not read.
  if (m_owedAfterKill && (!owedAfter || m_owedAfterKill->firedThrough < *owedAfter))
    owedAfter = m_owedAfterKill->firedThrough;
  const CScheduledMessages notes(*store);
  notes.ForgetTicks();
  if (owedAfter) {
    notes.NoteTicksFiredThrough(*owedAfter, LastSecondOfMinute(now));
    KeepNotesNow();
  }
  // The rows still left out owe theirs alone.
  if (const std::optional<CScheduledMessages::RowsLeftOut> leftOut =
          RowsLeftOut(leftOutOwing, LastSecondOfMinute(now))) {
    notes.NoteRowsLeftOut(*leftOut);
    KeepNotesNow();
  }
  return report;
}

void CReminderTimer::Tick(const COleDateTime& now) {
  if (m_ticking) return;
  {
    m_ticking = true;
    struct EndOfTick {
      bool& ticking;
      ~EndOfTick() { ticking = false; }
    } end{m_ticking};
    TickOnce(now);
  }
  // Told once the tick is over: the ticks that come while the box is up
  // run and text what falls due.
  TellWhatWasNotRead();
}

void CReminderTimer::TickOnce(const COleDateTime& now) {
  CReminderListOwner* app = ReminderListOwner();
  if (!app || now.GetStatus() != COleDateTime::valid) return;
  m_popupWnd.UpdateStyleMetrics();
  // This tick's requests stop together at the first that gets no answer.
  if (m_reminderMessenger) m_reminderMessenger->BeginBatch();

  // What an earlier tick held back goes once it has come.
  std::vector<RemindSTR> toCome;
  toCome.swap(m_textsToCome);
  for (const RemindSTR& r : toCome) {
    if (now < r.occurrence) m_textsToCome.push_back(r);
    else TextReminder(r);
  }

  // How far the ticks before this one fired: what they texted and the
  // service did not take is tried again after this tick's own texts.
  const std::optional<COleDateTime> firedBefore = FiredThrough();

  // Occurrences from `from` on have not had their tick yet.
  COleDateTime from = m_remindTicked ? m_remindFiredThrough + COleDateTimeSpan(0, 0, 0, 1) : app->RemindListDate();
  if (from.GetStatus() != COleDateTime::valid || from > now) from = now;  // the clock went back
  const COleDateTime through = LastSecondOfMinute(now);

  // What falls due, collected over the old day and the new one: a tick that
  // passed over several occurrences of one reminder shows it once.
  std::vector<RemindSTR> due;
  auto collectDue = [&] {
    for (INT_PTR i = 0; i < app->RemindList().GetSize(); ++i) {
      const RemindSTR& r = app->RemindList()[i];
      if (r.occurrence >= from && r.occurrence <= through) due.push_back(r);
    }
  };

  // Rows left out of the list and put right since: from here on in the
  // list; what fell due of them while they were out is due now.
  const std::vector<RemindSTR> dueSinceLeftOut = ReadLeftOutRowsAgain(*app, from);

  const bool newDay = !SameDate(now, app->RemindListDate());
  const bool edited = app->RemindDirty();
  // The start's list left rows out: built again once, which knows them.
  const bool startLeftRowsOut = std::exchange(m_startLeftRowsOut, false);
  if (newDay || app->RemindDirty() || startLeftRowsOut) {
    // What is due of the old day first; the new list starts at the window
    // (at midnight when the window began on an earlier day).
    if (newDay) collectDue();
    COleDateTime buildFrom = from;
    if (!SameDate(buildFrom, now)) buildFrom = COleDateTime(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0);
    // What an earlier rebuild could not read is due from where it began.
    if (m_listUnreadFrom && SameDate(*m_listUnreadFrom, buildFrom) && *m_listUnreadFrom < buildFrom)
      buildFrom = *m_listUnreadFrom;
    // A list kept on the same day was fired up to `from` already.
    if (RebuildTodayList(*app, buildFrom, newDay) || newDay) from = buildFrom;
    if (newDay) app->RemindListDate() = now;
  }
  collectDue();
  for (const RemindSTR& r : dueSinceLeftOut)
    if (std::none_of(due.begin(), due.end(),
                     [&](const RemindSTR& d) { return d.rid == r.rid && CompareRemindSTR(d, r) == 0; }))
      due.push_back(r);
  // What the ticks fired from a kept list is not fired again once the rows
  // are read.
  if (!m_firedWhileUnread.empty())
    due.erase(std::remove_if(due.begin(), due.end(),
                             [&](const RemindSTR& r) {
                               return m_firedWhileUnread.count({r.rid, static_cast<DATE>(r.occurrence)}) != 0;
                             }),
              due.end());
  if (m_listUnreadFrom)
    for (const RemindSTR& r : due) m_firedWhileUnread.insert({r.rid, static_cast<DATE>(r.occurrence)});
  else
    m_firedWhileUnread.clear();
  FireDueReminders(due, now);
  {
    const QuietReads quiet(app->DataStore());
    if (m_owedAfterKill && TextsGo()) TextOwedAfterKillNow(app->DataStore());
    TextAgainWhatWasNotTaken(firedBefore);
  }
  // After the tick's texts and tries: withdrawals of what no reminder wants
  // may be thousands.
  WithdrawUnwantedSends(now, edited, firedBefore);

  // Withdrawal: the first occurrence after the current minute, when it lies
  // in the current hour at least five minutes ahead, is un-flagged and was
  // submitted as a scheduled message, has that message cancelled.
  for (INT_PTR i = 0; i < app->RemindList().GetSize(); ++i) {
    RemindSTR& r = app->RemindList()[i];
    if (!(r.occurrence > through)) continue;
    if (SameHour(r.occurrence, now) && (r.occurrence - now).GetTotalMinutes() >= 5 && !r.message && r.submitted &&
        m_reminderMessenger && m_withdrawing.insert(r.rid).second) {
      const int rid = r.rid;
      m_reminderMessenger->CancelTextMessage(
          m_messages.m_userName, m_messages.m_userPwd, rid, [this, rid](const CString& reply) {
            m_withdrawing.erase(rid);
            CReminderListOwner* owner = ReminderListOwner();
            if (reply != u"0" || !owner) return;
            CScheduledMessages(owner->DataStore()).Forget(rid);
            // The service holds it no more, whether or not the row can say
            // so: a refusal (its box shown once) or a read-only database
            // (told at the start) leaves the row submitted, and the next
            // session withdraws it again, which does no harm. This session
            // does not ask again every minute.
            if (!owner->DataStore().IsReadOnly())
              owner->DataStore().ExecuteUpdate(u"update remind set submitted=0 where rid=?",
                                               {_variant_t(static_cast<long>(rid))});
            for (INT_PTR k = 0; k < owner->RemindList().GetSize(); ++k)
              if (owner->RemindList()[k].rid == rid) owner->RemindList()[k].submitted = false;
          });
    }
    break;
  }

  m_remindFiredThrough = through;
  m_remindTicked = true;
  // Noted as the tick's texts have gone, not at exit: a session killed
  // after them leaves the next one to begin after this tick, and one
  // killed before leaves it what is still queued (a text noted as
  // answered is not sent again). Never past a text the service has not
  // taken: a kill leaves it owed.
  // Nor past what a killed session owed that could not be read yet.
  if (m_reminderMessenger && TextsGo())
    if (std::shared_ptr<const CScheduledMessages> notes = RunningDatabaseNotes()) {
      std::optional<COleDateTime> unread;
      if (m_owedAfterKill) unread = m_owedAfterKill->firedThrough + COleDateTimeSpan(0, 0, 0, 1);
      // Nor past what a list that could not be read has not fired yet.
      const std::optional<COleDateTime> unlisted = m_listUnreadFrom;
      // What the rows it left out owe once put right is noted as theirs
      // alone: the other rows' occurrences since were fired as they stood.
      const std::optional<CScheduledMessages::RowsLeftOut> leftOut = RowsLeftOut(m_leftOut, through);
      m_reminderMessenger->AfterQueued([notes, through, unread, unlisted, leftOut, texts = m_unansweredTexts] {
        notes->NoteTicksFiredThrough(NotPastOwed(NotPastOwed(NotPastOwed(through, texts.Earliest()), unread), unlisted),
                                     through, leftOut);
        KeepNotesNow();
      });
    }
}

bool CReminderTimer::RebuildTodayList(CReminderListOwner& app, const COleDateTime& from, bool newDay) {
  CDataStore& store = app.DataStore();
  CArray<RemindSTR> fresh;
  bool read = false, held = false;
  {
    const QuietReads quiet(store);
    // Why the rows could not be read and the rows left out are told after
    // the tick (the ticks go on while that box waits), each once: a list
    // that cannot be read is built again at every tick.
    CString leftOut, unread;
    std::set<int> leftOutRids;
    read = AppendTodayReminders(store, from, fresh, &leftOut, &unread, &leftOutRids);
    held = !read && store.LastFailureWasHeld();
    TellLater(unread);
    TellLater(leftOut);
    // Read again at each tick from here; one left out before keeps when.
    for (const int rid : leftOutRids) m_leftOut.emplace(rid, from);
  }
  if (read) {
    app.RemindList().Copy(fresh);
    app.RemindDirty() = false;
    m_listUnreadFrom.reset();
    return true;
  }
  // A read that failed is no proof that nothing is due: the list keeps
  // what it held today, with what was read added, and stays dirty.
  if (!newDay) {
    std::set<std::pair<int, DATE>> readNow;
    for (INT_PTR k = 0; k < fresh.GetSize(); ++k)
      readNow.insert({fresh[k].rid, static_cast<DATE>(fresh[k].occurrence)});
    for (INT_PTR i = 0; i < app.RemindList().GetSize(); ++i) {
      const RemindSTR& kept = app.RemindList()[i];
      if (!(kept.occurrence < from) && !readNow.count({kept.rid, static_cast<DATE>(kept.occurrence)}))
        fresh.Add(kept);
    }
    std::stable_sort(fresh.GetData(), fresh.GetData() + fresh.GetSize(),
                     [](const RemindSTR& a, const RemindSTR& b) { return CompareRemindSTR(a, b) < 0; });
  }
  app.RemindList().Copy(fresh);
  app.RemindDirty() = true;
  if (!m_listUnreadFrom || from < *m_listUnreadFrom) m_listUnreadFrom = from;
  TellUnread({}, {}, held);
  return false;
}

std::vector<RemindSTR> CReminderTimer::ReadLeftOutRowsAgain(CReminderListOwner& app, const COleDateTime& from) {
  std::vector<RemindSTR> dueNow;
  if (m_leftOut.empty() || app.RemindListDate().GetStatus() != COleDateTime::valid) return dueNow;
  std::set<int> rids;
  COleDateTime earliest = m_leftOut.begin()->second;
  for (const auto& [rid, since] : m_leftOut) {
    rids.insert(rid);
    if (since < earliest) earliest = since;
  }
  CArray<RemindSTR> read;
  std::set<int> stillOut;
  bool whole = false;
  {
    const QuietReads quiet(app.DataStore());
    whole = AppendRemindersOf(app.DataStore(), rids, earliest, EndOfDay(app.RemindListDate()), read, stillOut);
  }
  // Not read (another program's lock): the next tick tries again.
  if (!whole) {
    TellUnread({}, {}, app.DataStore().LastFailureWasHeld());
    return dueNow;
  }
  CArray<RemindSTR>& list = app.RemindList();
  std::set<std::pair<int, DATE>> listed;
  for (INT_PTR i = 0; i < list.GetSize(); ++i) listed.insert({list[i].rid, static_cast<DATE>(list[i].occurrence)});
  bool joined = false;
  for (INT_PTR k = 0; k < read.GetSize(); ++k) {
    const RemindSTR& r = read[k];
    const auto since = m_leftOut.find(r.rid);
    if (since == m_leftOut.end() || r.occurrence < since->second) continue;
    if (r.occurrence < from) {
      dueNow.push_back(r);
    } else if (listed.insert({r.rid, static_cast<DATE>(r.occurrence)}).second) {
      list.Add(r);
      joined = true;
    }
  }
  if (joined)
    std::stable_sort(list.GetData(), list.GetData() + list.GetSize(),
                     [](const RemindSTR& a, const RemindSTR& b) { return CompareRemindSTR(a, b) < 0; });
  // Read right, switched off or gone: no longer out.
  for (const int rid : rids)
    if (!stillOut.count(rid)) m_leftOut.erase(rid);
  return dueNow;
}

bool CReminderTimer::TextLeftOutRowsAtExit(CDataStore& store, const COleDateTime& fired,
                                           std::map<int, COleDateTime>& stillOut) {
  // Each row from when it was left out, those left out together read at once.
  std::map<DATE, std::map<int, int>> bySince;
  for (const auto& [rid, since] : m_leftOut) bySince[static_cast<DATE>(since)][rid] = 0;
  int texts = 0;
  for (const auto& [since, rows] : bySince) {
    const COleDateTime after = COleDateTime(since) - COleDateTimeSpan(0, 0, 0, 1);
    if (!(after < fired)) continue;
    bool read = false;
    std::map<int, CString> unreadable;
    texts += TextOwedAfterKill(store, *m_reminderMessenger, m_messages, after, fired + COleDateTimeSpan(0, 0, 0, 1),
                               &m_unansweredTexts, 0, &rows, &read, &unreadable);
    // Still out: what they owe is the next session's, as a kill leaves it.
    for (const auto& [rid, unused] : rows)
      if (!read || unreadable.count(rid)) stillOut.emplace(rid, COleDateTime(since));
  }
  return texts > 0;
}

void CReminderTimer::WithdrawUnwantedSends(const COleDateTime& now, bool edited,
                                           const std::optional<COleDateTime>& firedBefore) {
  // Taken at every tick, as the rebuild flag is.
  const CReminderListOwner::EditedReminders changes =
      ReminderListOwner() ? ReminderListOwner()->TakeEditedReminders() : CReminderListOwner::EditedReminders{};
  if (!m_reminderMessenger || !TextsGo() || (m_unwantedLooked && !edited && m_unwantedAgain.empty())) return;
  CReminderListOwner* app = ReminderListOwner();
  std::shared_ptr<const CScheduledMessages> notes = RunningDatabaseNotes();
  if (!app || !notes) return;
  // After edits that named their reminders, and after cancels that got no
  // answer, those ids alone: nothing else changed since the last search
  // (years of notes cost a row read each). A list left dirty by a rebuild
  // that could not read its rows names no edit and changed no reminder.
  const bool whole = !m_unwantedLooked || changes.unnamed;
  std::set<int> ids = changes.rids;
  ids.insert(m_unwantedAgain.begin(), m_unwantedAgain.end());
  if (!whole && ids.empty()) return;
  m_unwantedLooked = true;
  m_unwantedAgain.clear();
  // What the ticks fire from here on until the reply comes (this tick's
  // own included: they went first) they fire as the rows stand then.
  const COleDateTime through = LastSecondOfMinute(now);
  // What an earlier pass had withdrawn is not asked for again.
  ForgetWithdrawnNotes();
  // A cancel unanswered until the send it was for went leaves its id's
  // row as stale as another program's change does: those ids looked at too.
  TakeBackStaleHandOvers(*app, *notes, through, firedBefore, whole ? nullptr : &ids);
  // The marks of withdrawn sends this minute has passed tell nothing more;
  // kept while a row refused its mark (looked at again, whole).
  if (whole && m_unwantedLooked) notes->DropPassedCancels(through);
  // Held while the cancels are queued: a messenger that answers at once
  // writes the notes once too.
  ++m_unwantedAwaited;
  // What the service sends within this minute goes whatever a cancel says.
  bool lookedAtAll = false;
  std::vector<UnwantedSends> found =
      UnwantedSendsOf(app->DataStore(), *notes, LastSecondOfMinute(now), whole ? nullptr : &ids, 0, &lookedAtAll);
  // Rows that could not be read (another program's lock): looked for
  // again at the next tick.
  if (!lookedAtAll) {
    if (whole)
      m_unwantedLooked = false;
    else
      m_unwantedAgain.insert(ids.begin(), ids.end());
  }
  for (UnwantedSends& u : found) {
    if (m_unwantedRefused.count(u.rid)) continue;
    // Already on its way (an un-flagged reminder's withdrawal): looked at
    // again once it has been answered.
    if (!m_withdrawing.insert(u.rid).second) {
      m_unwantedAgain.insert(u.rid);
      continue;
    }
    ++m_unwantedAwaited;
    // What the ticks fire of it from here on goes as handed over, until a
    // cancel is taken: one that gets no answer leaves the next its start.
    if (u.pendingAgain && firedBefore) m_firedAsHandedOverAfter.emplace(u.rid, *firedBefore);
    m_reminderMessenger->CancelTextMessageBehindOthers(
        m_messages.m_userName, m_messages.m_userPwd, u.rid,
        [this, notes, u, firedBefore, through](const CString& reply) {
          m_withdrawing.erase(u.rid);
          struct Answered {
            CReminderTimer& timer;
            ~Answered() { timer.UnwantedWithdrawalAnswered(); }
          } answered{*this};
          if (reply.IsEmpty()) {
            m_unwantedAgain.insert(u.rid);  // no answer: not withdrawn yet
            return;
          }
          std::optional<COleDateTime> firedAfter = firedBefore;
          if (const auto since = m_firedAsHandedOverAfter.find(u.rid); since != m_firedAsHandedOverAfter.end()) {
            firedAfter = since->second;
            m_firedAsHandedOverAfter.erase(since);
          }
          if (reply != u"0") {
            m_unwantedRefused.insert(u.rid);
            return;
          }
          CReminderListOwner* owner = ReminderListOwner();
          // The cancel took the flagged reminder's own hand-over too: it is
          // pending again, for its tick or the exit. Until its row says so
          // the notes stay, and the next session withdraws and marks again.
          bool marked = true;
          // Fired since the first cancel was queued, as handed over: no
          // text went.
          std::optional<RemindSTR> fired;
          const COleDateTime firedThrough =
              m_remindTicked && through < m_remindFiredThrough ? m_remindFiredThrough : through;
          if (u.pendingAgain && owner) {
            marked = MarkPendingAgain(owner->DataStore(), u.rid);
            for (INT_PTR k = 0; k < owner->RemindList().GetSize(); ++k) {
              RemindSTR& r = owner->RemindList()[k];
              if (r.rid != u.rid || !r.message) continue;
              if (r.submitted && firedAfter && *firedAfter < r.occurrence && !(firedThrough < r.occurrence) &&
                  (!fired || fired->occurrence < r.occurrence))
                fired = r;
              r.submitted = false;
            }
          }
          // Forgotten with the pass's others, in one write.
          if (marked) {
            m_withdrawnNotesOf = notes;
            m_withdrawnNotes.insert(m_withdrawnNotes.end(), u.notes.begin(), u.notes.end());
          }
          // Texted now, as its tick would have; from the row as it stands,
          // whatever became of today's list meanwhile (rebuilt, the
          // reminder switched off as past). One still to come waits for
          // its moment where no note can be kept.
          const COleDateTime now = COleDateTime::GetCurrentTime();
          if (fired && now < fired->occurrence && !CScheduledMessages::CanKeep()) {
            fired->submitted = false;
            m_textsToCome.push_back(*fired);
          } else if (u.pendingAgain && owner && firedAfter) {
            TextFiredAsHandedOver(owner->DataStore(), *m_reminderMessenger, m_messages, u.rid, *firedAfter,
                                  CScheduledMessages::CanKeep() || firedThrough < now ? firedThrough : now,
                                  &m_unansweredTexts);
          }
          if (!u.unflagged || !owner) return;
          // An un-flagged reminder the service held: a plain one now.
          if (!owner->DataStore().IsReadOnly())
            owner->DataStore().ExecuteUpdate(
                u"update remind set submitted=0 where rid=? and message=0 and submitted<>0",
                {_variant_t(static_cast<long>(u.rid))});
          for (INT_PTR k = 0; k < owner->RemindList().GetSize(); ++k)
            if (owner->RemindList()[k].rid == u.rid && !owner->RemindList()[k].message)
              owner->RemindList()[k].submitted = false;
        });
  }
  UnwantedWithdrawalAnswered();
}

void CReminderTimer::TakeBackStaleHandOvers(CReminderListOwner& app, const CScheduledMessages& notes,
                                            const COleDateTime& through,
                                            const std::optional<COleDateTime>& firedBefore,
                                            const std::set<int>* only) {
  std::vector<int> unmarked;
  std::vector<int> marked;
  {
    const QuietReads quiet(app.DataStore());
    marked = MarkStaleHandOversPending(app.DataStore(), notes, through, &unmarked, only);
  }
  // Refused (another program's lock): the ticks fire it as handed over
  // meanwhile, from here; the next tick looks again, and the exit after it.
  for (const int rid : unmarked)
    if (firedBefore) m_firedAsHandedOverAfter.emplace(rid, *firedBefore);
  if (!unmarked.empty()) m_unwantedLooked = false;  // the next search is whole again
  for (const int rid : marked) {
    std::optional<COleDateTime> firedAfter = firedBefore;
    if (const auto since = m_firedAsHandedOverAfter.find(rid); since != m_firedAsHandedOverAfter.end()) {
      firedAfter = since->second;
      m_firedAsHandedOverAfter.erase(since);
    }
    for (INT_PTR k = 0; k < app.RemindList().GetSize(); ++k)
      if (app.RemindList()[k].rid == rid) app.RemindList()[k].submitted = false;
    // What the ticks fired of it as handed over (this one's included) is
    // texted now, as after a cancel that took a hand-over still wanted.
    if (firedAfter)
      TextFiredAsHandedOver(app.DataStore(), *m_reminderMessenger, m_messages, rid, *firedAfter, through,
                            &m_unansweredTexts);
  }
}

void CReminderTimer::UnwantedWithdrawalAnswered() {
  if (m_unwantedAwaited > 0 && --m_unwantedAwaited == 0) ForgetWithdrawnNotes();
}

void CReminderTimer::ForgetWithdrawnNotes() {
  if (m_withdrawnNotes.empty() || !m_withdrawnNotesOf) return;
  m_withdrawnNotesOf->ForgetAllWithdrawn(m_withdrawnNotes);
  KeepNotesNow();
  m_withdrawnNotes.clear();
}

void CReminderTimer::FireDueReminders(const std::vector<RemindSTR>& due, const COleDateTime& now) {
  // One pop-up per reminder, for its latest occurrence, in the order of
  // those occurrences.
  struct Group {
    RemindSTR latest;
    int count = 0;
  };
  std::vector<Group> groups;
  std::map<int, std::size_t> byRid;
  for (const RemindSTR& r : due) {
    auto [at, added] = byRid.emplace(r.rid, groups.size());
    if (added) groups.push_back({r, 0});
    Group& g = groups[at->second];
    if (!(r.occurrence < g.latest.occurrence)) g.latest = r;
    ++g.count;
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const Group& a, const Group& b) { return a.latest.occurrence < b.latest.occurrence; });
  for (const Group& g : groups) FireReminder(g.latest, g.count, now);
}

void CReminderTimer::FireReminder(const RemindSTR& reminder, int occurrences, const COleDateTime& now) {
  m_popupWnd.m_strText = reminder.content;
  if (occurrences > 1) {
    CString missed;
    missed.Format(kMissedRemindersNote, occurrences);
    m_popupWnd.m_strText += missed;
  }
  m_popupWnd.ShowReminderPopup(&m_owner, reminder.taid);
  PlayPopSound();
  // The user's flag and the message switch decide; the messenger checks the
  // switch when it queues. An occurrence an exit handed over as a scheduled
  // message is the service's to send.
  if (!reminder.message || reminder.submitted || m_messages.m_useMessage == 0 || !m_reminderMessenger) return;
  // A text ahead of its time needs its note: a session started again
  // within the minute would text it too. Without one it waits until it has
  // come, for the next tick (or the exit).
  if (now < reminder.occurrence && !CScheduledMessages::CanKeep()) {
    m_textsToCome.push_back(reminder);
    return;
  }
  TextReminder(reminder);
}

void CReminderTimer::TextReminder(const RemindSTR& reminder) {
  if (!m_reminderMessenger) return;
  std::shared_ptr<const CScheduledMessages> notes = RunningDatabaseNotes();
  const ReminderFingerprint which = ReminderFingerprint::Of(reminder);
  if (notes && notes->IsHeld(which, reminder.occurrence)) return;
  // Noted as the service answers it, before the next text: a session
  // started after a kill must not text it again, and one killed before it
  // went leaves it owed.
  CReminderMessenger::Accepted noted = [notes, which, when = reminder.occurrence] {
    if (!notes) return;
    notes->NoteHeld(which, when);
    KeepNotesNow();
  };
  // Tries an earlier session made count (an exit's request cut, one under
  // way at a kill): after two the text is given up, as if answered.
  const int tries = notes ? notes->TriesMayHaveArrived(which, reminder.occurrence) : 0;
  if (tries >= CUnansweredTexts::kMaxArrivals) {
    noted();
    return;
  }
  CUnansweredTexts::Callbacks queued =
      m_unansweredTexts.Queued(reminder.rid, reminder.occurrence, std::move(noted), tries);
  CReminderMessenger::Going going = NoteTryAsItGoes(notes, which, reminder.occurrence, queued.unanswered);
  m_reminderMessenger->SendTextMessageNotingTry(m_messages.m_userName, m_messages.m_userPwd, m_messages.m_phoneNo,
                                                ReminderMessageText(reminder.content, m_messages.m_houZhui),
                                                std::move(queued.accepted), std::move(queued.unanswered),
                                                std::move(going));
}

void CReminderTimer::TextAgainWhatWasNotTaken(const std::optional<COleDateTime>& firedThrough) {
  CReminderListOwner* owner = ReminderListOwner();
  if (!m_reminderMessenger || !TextsGo() || !owner || !firedThrough) return;
  // Only earlier ticks' texts: one of this tick's, left out behind a
  // request that got no answer before this pass, waits for the next tick
  // and does not count as a try.
  if (!m_unansweredTexts.AnyOwed(*firedThrough)) {
    // Everything taken: a refusal later starts with the shortest pause.
    if (!m_unansweredTexts.Earliest()) m_retryPause = m_retryWait = 0;
    return;
  }
  // A service that keeps refusing is asked less and less often.
  if (m_retryWait > 1) {
    --m_retryWait;
    return;
  }
  m_retryPause = m_retryPause == 0 ? 1 : std::min(2 * m_retryPause, kMaxRetryPauseTicks);
  m_retryWait = m_retryPause;
  // Each reminder's occurrences since its earliest one not taken, each a
  // text of its own, oldest first, as the reminder stands now (one edited
  // or un-flagged meanwhile is texted as it is, or not at all); what was
  // texted since is noted and not sent, but for those not taken.
  std::map<int, int> rows;
  COleDateTime from = *firedThrough;
  const std::map<int, CUnansweredTexts::Owed> owed = m_unansweredTexts.TakeOwed(*firedThrough);
  for (const auto& [rid, text] : owed) {
    rows[rid] = text.arrivals;
    if (text.earliest < from) from = text.earliest;
  }
  if (rows.empty()) return;
  bool read = false;
  std::map<int, CString> unreadable;
  TextOwedAfterKill(owner->DataStore(), *m_reminderMessenger, m_messages, from - COleDateTimeSpan(0, 0, 0, 1),
                    *firedThrough + COleDateTimeSpan(0, 0, 0, 1), &m_unansweredTexts, 0, &rows, &read, &unreadable,
                    &owed);
  // The rows could not be read (another program's lock, a damaged row):
  // no try was made of them, and their texts stay owed, for a later tick
  // or a kill; the others went.
  GiveBackUnread(m_unansweredTexts, owed, read, unreadable);
  std::set<int> locked;
  if (!read)
    for (const auto& [rid, text] : owed) locked.insert(rid);
  TellUnread(unreadable, locked, !read && owner->DataStore().LastFailureWasHeld());
}

void CReminderTimer::PlayPopSound() const {
  const CString path = SoundPath(m_popups.m_popSound);
  if (!m_popups.m_popSound.IsEmpty() && ::sndPlaySoundW(path.GetString(), SND_ASYNC | SND_NODEFAULT)) return;
  HRSRC found = ::FindResourceW(nullptr, kBuiltInSoundName, kBuiltInSoundType);
  HGLOBAL loaded = found ? ::LoadResource(nullptr, found) : nullptr;
  if (const void* image = loaded ? ::LockResource(loaded) : nullptr)
    ::sndPlaySoundW(static_cast<LPCWSTR>(image), SND_ASYNC | SND_MEMORY | SND_NODEFAULT);
}
