// The main frame's minute timer with its pop-ups: today's reminder list
// kept current, the reminders that fall due fired (a pop-up, a sound and,
// when the user asked for it, a text message), the pop-up owner and the
// forms the pop-ups opened.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/messages/messagesettings.h"
#include "app/mainframe/mypopup.h"
#include "app/mainframe/popupsettings.h"
#include "app/messages/remindmessenger.h"
#include "app/messages/scheduledmessages.h"
#include "app/messages/submitpending.h"
#include "app/messages/unansweredtexts.h"
#include "app/reminders/remind.h"

class CReminderListOwner;
class CScheduledMessages;

class CReminderTimer {
 public:
  // `owner` is the pop-ups' parent; the settings are the frame's, read at
  // every use.
  CReminderTimer(CWnd& owner, const CMessageSettings& messages, const CPopupSettings& popups)
      : m_owner(owner), m_messages(messages), m_popups(popups) {}

  // Added to the text of a pop-up that stands for several occurrences a
  // late tick passed over.
  static constexpr const char16_t* kMissedRemindersNote = u" (missed %d times)";

  // The pop-up settings converted into the pop-up owner.
  void ApplyPopupSettings();

  // One tick at `now`: rebuilds today's list when the date changed or
  // reminders were edited, fires every occurrence due since the last tick
  // that has not fired, and withdraws the scheduled message of an
  // un-flagged reminder coming up in the current hour.
  // A tick that arrives while one runs (a refused update's message box runs
  // a message loop, where the next minutes' timer comes) does nothing: the
  // running tick covers its own minute and the next tick catches up.
  void Tick(const COleDateTime& now);
  // True while a tick runs, or a box tells what a tick could not read:
  // the owner must outlive it.
  bool Ticking() const { return m_ticking || m_telling; }
  // Up to when the ticks fired every occurrence; before the first tick, the
  // second before the start (the first tick begins there); none without a
  // list.
  std::optional<COleDateTime> FiredThrough() const;
  // How long after a killed session's last tick a new one still takes over
  // what that one owed.
  static constexpr int kResumeMinutes = 5;
  // How long after a session ended (its quit, or its last tick before a
  // kill) the next one still sends the texts it fired and the service did
  // not take, or that its exit owed and could not send.
  static constexpr int kOwedTextHours = 6;
  // Up to when a start at `start` owes what the session of a note owed
  // (its FiredThrough and TicksReached): to `start` within kResumeMinutes
  // of where it reached, to that moment within kOwedTextHours; none when
  // the note owes nothing any more (or is not before `start`).
  static std::optional<COleDateTime> OwedUntil(const COleDateTime& firedThrough,
                                               const std::optional<COleDateTime>& reached, const COleDateTime& start);
  // A running session tries such texts again at its ticks, the pause
  // doubling from one tick (a minute) up to this many while the service
  // keeps refusing them.
  static constexpr int kMaxRetryPauseTicks = 16;

  // The exit's part of the timer: the requests still queued or being made
  // get until `queueDeadline` (a pv::Clock tick count), then one pass over
  // (now, now + the stored days ahead) hands the coming messages to the
  // service and texts what the next tick would have (SubmitPendingMessages,
  // told how far the ticks went). What the ticks or the start queued and the
  // service did not answer, and what the pass owed and could not text, is
  // left to the next session as a kill leaves it. No store: the queue only.
  SubmissionReport SubmitAtExit(CDataStore* store, CHttpUrl& client, const SubmissionLimits& limits,
                                std::uint64_t queueDeadline);

  // Plays the settings' pop-up sound (a name without a folder is looked
  // for in the program's folder); a file that is missing or does not play
  // gives the program's built-in sound instead, never silence.
  void PlayPopSound() const;

  // The pop-up owner: settings, the next pop-up's text, the open pop-ups.
  CMyPopupWnd& Popups() { return m_popupWnd; }
  // Sends and withdraws text messages; none: nothing is sent.
  CReminderMessenger* Messenger() const { return m_reminderMessenger.get(); }
  void SetMessenger(std::unique_ptr<CReminderMessenger> messenger);
  // The session begins at `start`, the moment today's list is built for
  // (the application calls it once the frame is made): what a session of
  // the same database that never reached its exit (killed, a crash, power
  // lost) less than kResumeMinutes before owed up to `start` is texted at
  // once, and this one is noted as running from there (once those texts
  // have been made; how far it reached at once, when it took over up to
  // `start`), so that a session started after it does the same. One
  // moment ends what is owed and begins the list: an occurrence between two
  // would belong to neither.
  void BeginSession(const COleDateTime& start);
  // What the start could not read (the texts owed BeginSession could not
  // read, the rows today's list left out) is kept and told by
  // TellWhatWasNotRead, which the start calls once the minute timer runs:
  // a box up holds no tick, and what falls due while it waits is texted.
  // Each text is told once a session; of the rows left out of today's
  // list (kRowsLeftOutText), each row is named once. Rows the start's list
  // left out make the first tick build the list again, which knows them
  // by id: from then on each tick reads them again until they are put
  // right.
  void TellLater(const CString& text);
  // Shows the boxes kept, one after the other, outside a tick; while one
  // is up, the ticks run and what they keep is told after it.
  void TellWhatWasNotRead();
  // Forms opened from pop-ups, by task id.
  std::map<int, HWND>& PopupTaskForms() { return m_popupTaskForms; }

  // What the boxes say of texts owed whose rows could not be read (the
  // caption is "Prompt"): rows holding a value of the wrong type, each
  // then named on a line ("reminder 12: NumberOfTimes holds 'two', not a
  // whole number"), and another program's lock.
  static constexpr const char16_t* kRowsUnreadableText =
      u"Text messages of these reminders could not be sent: another program stored values of the wrong type in "
      u"them. Each goes once its row is put right.";
  static constexpr const char16_t* kLockedText =
      u"Text messages owed could not be read: another program holds the database. They go once it lets it go.";

 private:
  // What a session that never reached its exit owed up to `until` after
  // `firedThrough` that this one could not read yet (another program's
  // lock; with `rids`, those rows alone, which hold values of the wrong
  // type): tried again at each tick and at the exit, and until then the
  // notes never say the ticks fired past `firedThrough`.
  struct OwedAfterKill {
    COleDateTime firedThrough, until;
    std::set<int> rids;
  };
  // Reads and texts what that session owed (all of it, or the rows still
  // unread); what cannot be read yet stays in m_owedAfterKill, told.
  // Returns the number of texts queued.
  int TextOwedAfterKillNow(CDataStore& store);
  // Reads of the texts' rows that may meet another program's lock: one
  // lock wait in all, no box from the store (this timer tells, once).
  struct QuietReads;
  // What could not be read and why, told once a session each, outside a
  // tick (a box inside one would hold every tick until it is answered).
  void TellUnread(const std::map<int, CString>& unreadable, const std::set<int>& lockedRids, bool locked);
  void TickOnce(const COleDateTime& now);
  // Today's list built anew from `from`; when the rows could not all be
  // read, the list keeps what it held (on the same day) and what was read,
  // and the next tick tries again. Answers whether it was read whole.
  bool RebuildTodayList(CReminderListOwner& app, const COleDateTime& from, bool newDay);
  // The rows the list left out read again, those alone: a row put right
  // since joins the list from `from` on, and its occurrences before `from`
  // since it was left out are answered, to be fired now.
  std::vector<RemindSTR> ReadLeftOutRowsAgain(CReminderListOwner& app, const COleDateTime& from);
  // At the start: what the rows an earlier session left out owe (their
  // note), texted as a killed session's owed texts are, those rows alone;
  // the rows still out are left out again, from when they were. Answers
  // the number of texts queued.
  int TextOwedByRowsLeftOut(const CScheduledMessages& notes, const COleDateTime& start);
  // At the exit: what the rows left out and put right since owe up to
  // `fired` is texted. Answers whether a text was queued; the rows still
  // left out, each with the moment it was out from, go to `stillOut`,
  // owed to the next session.
  bool TextLeftOutRowsAtExit(CDataStore& store, const COleDateTime& fired, std::map<int, COleDateTime>& stillOut);
  // Messages on and an account to send with: only then is there anything
  // to note of the ticks for a session after a kill.
  bool TextsGo() const;
  void FireDueReminders(const std::vector<RemindSTR>& due, const COleDateTime& now);
  void FireReminder(const RemindSTR& reminder, int occurrences, const COleDateTime& now);
  // The reminder's text, unless the service holds it; noted as the service
  // takes it.
  void TextReminder(const RemindSTR& reminder);
  // Queues again the texts the service did not take, when their pause is
  // over; `firedThrough`: how far the ticks before this one fired.
  void TextAgainWhatWasNotTaken(const std::optional<COleDateTime>& firedThrough);
  // Withdraws what the service holds under an id that no reminder wants now
  // (UnwantedSendsOf): at the session's first tick, after the forms' edits,
  // and again while a cancel got no answer.
  void WithdrawUnwantedSends(const COleDateTime& now, bool edited, const std::optional<COleDateTime>& firedBefore);
  // Rows that say handed over while their id's notes were made for
  // another reminder, with nothing of it left to withdraw: pending again,
  // and what the ticks fired of them as handed over since `firedBefore`
  // texted (part of each search for unwanted sends; with `only`, the rows
  // of those ids alone).
  void TakeBackStaleHandOvers(CReminderListOwner& app, const CScheduledMessages& notes, const COleDateTime& through,
                              const std::optional<COleDateTime>& firedBefore, const std::set<int>* only = nullptr);
  // One of those withdrawals was answered (or dropped); once none is
  // awaited, what the service withdrew is forgotten.
  void UnwantedWithdrawalAnswered();
  // Forgets the notes of the withdrawals the service accepted, all in one
  // write of the settings file.
  void ForgetWithdrawnNotes();

  CWnd& m_owner;
  const CMessageSettings& m_messages;
  const CPopupSettings& m_popups;
  CMyPopupWnd m_popupWnd;
  std::unique_ptr<CReminderMessenger> m_reminderMessenger;
  // Reminders whose withdrawal is on its way to the service.
  std::set<int> m_withdrawing;
  // Unwanted sends: whether they were looked for this session, the ids
  // whose cancel got no answer or was on its way already, or whose rows
  // could not be read (looked at again at the next tick, those alone), and
  // the ids whose cancel the service refused (the next session asks again).
  bool m_unwantedLooked = false;
  std::set<int> m_unwantedAgain;
  std::set<int> m_unwantedRefused;
  // Per flagged reminder whose own hand-over a cancel on its way would
  // take: from when the ticks fired it as handed over (no text), kept
  // across cancels that got no answer until one is taken or refused.
  std::map<int, COleDateTime> m_firedAsHandedOverAfter;
  // The notes of the withdrawals the service accepted, not forgotten yet:
  // a pass of thousands is written once, not once per cancel; and how many
  // of its cancels (and the pass itself while it queues them) are awaited.
  std::shared_ptr<const CScheduledMessages> m_withdrawnNotesOf;
  std::vector<CScheduledMessages::HeldUnderId> m_withdrawnNotes;
  int m_unwantedAwaited = 0;
  // Every occurrence up to this moment has had its chance to fire; before
  // the first tick the list's start-up moment stands for it.
  COleDateTime m_remindFiredThrough;
  bool m_remindTicked = false;
  // Texts a tick held back because they were still to come in its minute
  // and no note of them could be saved (a session started again within
  // the minute would text them too): the next tick or the exit texts each
  // once it has come.
  std::vector<RemindSTR> m_textsToCome;
  // The texts queued that the service has not answered: owed still.
  CUnansweredTexts m_unansweredTexts;
  // Ticks between two tries of what the service did not take, and ticks
  // left until the next; 0 while it took everything.
  int m_retryPause = 0;
  int m_retryWait = 0;
  bool m_ticking = false;
  std::optional<OwedAfterKill> m_owedAfterKill;
  // A rebuild of today's list that could not read the rows: the start of
  // the occurrences it left unseen, and what the ticks fired since from the
  // list they kept (a later rebuild fires the rest, these not again).
  std::optional<COleDateTime> m_listUnreadFrom;
  std::set<std::pair<int, DATE>> m_firedWhileUnread;
  // Rows the list left out for values of the wrong type (another
  // program's), by id, each with the moment from which its occurrences
  // were not in the list: read again at every tick until put right. The
  // start's list named some: the first tick builds the list again.
  std::map<int, COleDateTime> m_leftOut;
  bool m_startLeftRowsOut = false;
  // Boxes waiting to be shown, what was told this session, and whether
  // one is up.
  std::vector<CString> m_toTell;
  std::set<CString> m_told;
  bool m_telling = false;
  std::map<int, HWND> m_popupTaskForms;
};
