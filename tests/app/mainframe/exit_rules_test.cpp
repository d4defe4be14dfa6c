// Rules of the minute timer and of the frame's own exit that hold the texts:
// the notes of a withdrawal stay while the database cannot mark the row,
// a change naming no reminder makes the next search for unwanted sends
// whole, the exit's waits for another program's lock end with its bound and
// show nothing, the timer's queued withdrawals wait behind the exit's
// hand-overs, and a text the service never had is tried once more at exit.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/messages/scheduledmessages.h"
#include "app/reminders/remindcalendar.h"
#include "app/reminders/reminderfingerprint.h"
#include "platform/ado/ado.h"
#include "platform/system/registry.h"
#include "platform/window/test_input.h"
#include "sms_program.h"
#include "tests/support/raw_sqlite.h"

// Named: the test programs are built as unity sources.
namespace exitrulestest {

using remindtest::At;
using remindtest::Moment;
using smstest::FakeSmsService;
using smstest::SmsProgram;

void SetClock(const Moment& m) { pv::Clock::SetFakeLocal(m.year, m.month, m.day, m.hour, m.minute, m.second); }

void TickAt(SmsProgram& program, const Moment& m) {
  SetClock(m);
  program.Frame().OnReminderTick(At(m));
  pv::test::PumpUntilIdle();
}

// The timer's messenger as a service that answers at once: a text by its
// first letter, refused with an error status (it certainly never had it)
// as often as the test says, else taken; every cancel taken. The log is
// shared with the test: the frame's exit may still use the messenger after
// the test's body has ended.
class AnsweringService : public CReminderMessenger {
 public:
  struct Log {
    std::map<char, int> refusals;  // texts still to refuse, by first letter
    std::map<char, int> tried, taken;
    std::vector<int> cancelled;
  };
  explicit AnsweringService(std::shared_ptr<Log> log) : log_(std::move(log)) {}
  void SendTextMessage(const CString&, const CString&, const CString&, const CString& text, Accepted accepted,
                       Unanswered unanswered) override {
    const char first = static_cast<char>(text.IsEmpty() ? 0 : text[0]);
    ++log_->tried[first];
    if (log_->refusals[first] > 0) {
      --log_->refusals[first];
      if (unanswered) unanswered(false);
      return;
    }
    ++log_->taken[first];
    if (accepted) accepted();
  }
  void CancelTextMessage(const CString&, const CString&, int identifier, ReplyHandler done) override {
    log_->cancelled.push_back(identifier);
    if (done) done(u"0");
  }

 private:
  std::shared_ptr<Log> log_;
};

std::shared_ptr<AnsweringService::Log> Answer(SmsProgram& program) {
  auto log = std::make_shared<AnsweringService::Log>();
  program.Frame().Reminders().SetMessenger(std::make_unique<AnsweringService>(log));
  return log;
}

std::string Submitted(SmsProgram& program, int rid) {
  return pvtest::RawSqlite(program.home.Database())
      .One("select submitted<>0 from remind where rid=" + std::to_string(rid));
}

// Another program's connection to the database, holding a lock while it lives.
class OtherProgram {
 public:
  OtherProgram(const std::string& database, const char* begin) {
    EXPECT_EQ(sqlite3_open_v2(database.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, begin, nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~OtherProgram() {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
  }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

 private:
  sqlite3* db_ = nullptr;
};

// A flagged reminder handed over whole, moved since: the first tick's
// search finds the old send no reminder wants, and its cancel takes the
// reminder's own hand-over too. Its notes go only once the row says it is
// pending again: under another program's write lock the tick cannot mark
// it, and the notes stay for the next session to withdraw and mark again.
TEST(TickRules, WhereTheTickCannotMarkTheRowPendingAgainTheNotesOfTheWithdrawnSendsStay) {
  pv::ado::SetLockWaitForTesting(200);
  struct LockWaitBack {
    ~LockWaitBack() { pv::ado::SetLockWaitForTesting(-1); }
  } lockWaitBack;
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  for (const bool locked : {true, false}) {
    SCOPED_TRACE(locked ? "locked" : "free");
    SmsProgram program(Moment{2026, 3, 10, 8, 0, 30});
    std::vector<int> rids;
    ASSERT_NO_FATAL_FAILURE(program.Store({{u"M", {2026, 3, 10, 11, 0, 0}, kRemindOnce, 0, 1, true, true}}, &rids));
    ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings()));
    AfxIdleOnce();
    const COleDateTime wasAt = At({2026, 3, 10, 10, 0, 0});
    const CScheduledMessages notes(program.App().DataStore());
    notes.NoteHeld(ReminderFingerprint::Of(rids[0], u"M", wasAt, kRemindOnce, 0), wasAt);
    const auto log = Answer(program);
    {
      std::optional<OtherProgram> other;
      if (locked) other.emplace(program.home.Database(), "BEGIN IMMEDIATE");
      TickAt(program, {2026, 3, 10, 8, 1, 30});
    }
    EXPECT_EQ(log->cancelled, std::vector<int>{rids[0]});
    EXPECT_EQ(Submitted(program, rids[0]), locked ? "1" : "0");
    EXPECT_EQ(notes.HeldAfter(At({2026, 3, 10, 8, 0, 0})).size(), locked ? 1u : 0u);
    program.Quit();
  }
}

// A whole task deleted names none of its reminders: the next tick looks at
// every note, also when an edit in the same minute named another reminder.
// The deleted reminder's send is withdrawn.
TEST(TickRules, AChangeNamingNoReminderMakesTheNextSearchWholeBesideANamedEdit) {
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  SmsProgram program(Moment{2026, 3, 10, 8, 0, 30});
  std::vector<int> rids;
  ASSERT_NO_FATAL_FAILURE(program.Store({{u"D", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 2, true, true},
                                         {u"B", {2026, 3, 11, 10, 0, 0}, kRemindOnce, 0, 1, true}},
                                        &rids));
  ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings()));
  AfxIdleOnce();
  const int deleted = rids[0], edited = rids[1];
  CDataStore& store = program.App().DataStore();
  CScheduledMessages(store).NoteHeld(remindtest::WhichIn(store, deleted), At({2026, 3, 11, 9, 0, 0}));
  const auto log = Answer(program);
  TickAt(program, {2026, 3, 10, 8, 1, 30});
  ASSERT_TRUE(log->cancelled.empty()) << "the handed-over reminder is wanted";

  // Its task deleted whole (its reminders with it), and another reminder
  // edited, within one minute.
  ASSERT_TRUE(store.ExecuteSql(u"delete from remind where taid=2"));
  program.App().MarkRemindersChanged();
  ASSERT_TRUE(store.ExecuteSql(u"update remind set content='B2' where rid=?", {_variant_t(static_cast<long>(edited))}));
  program.App().MarkReminderEdited(edited);
  TickAt(program, {2026, 3, 10, 8, 2, 30});
  EXPECT_EQ(log->cancelled, std::vector<int>{deleted});
  program.Quit();
}

// The frame's own exit, under another program's BEGIN EXCLUSIVE on a
// rollback-journal file, with a tick's text the service refused (an error
// status) owed: the exit's try of it cannot read its row, waits for the
// lock no longer than the exit's bound, shows no box, and leaves the text
// owed to the next start.
TEST(ExitRules, TheFramesExitWaitsForALockWithinItsBoundAndShowsNoBox) {
  FakeSmsService fake({"--status", "503"});
  SMS_REQUIRE_FAKE(fake);
  SmsProgram program(Moment{2026, 3, 10, 8, 0, 30});
  ASSERT_NO_FATAL_FAILURE(program.Store({{u"Due", {2026, 3, 10, 8, 1, 40}, kRemindOnce, 0, 1, true}}));
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(program.home.Database().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA application_id=0", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close_v2(db);
  }
  ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings()));
  AfxIdleOnce();
  program.Frame().SetExitTimeLimit(400);
  TickAt(program, {2026, 3, 10, 8, 1, 30});
  program.Frame().Reminders().Messenger()->FinishQueued(pv::Clock::TickCount64() + 60000);
  pv::test::PumpUntilIdle();
  ASSERT_EQ(fake.RequestCount(), 1u) << "the tick's text, refused";
  SetClock({2026, 3, 10, 8, 1, 50});
  {
    OtherProgram other(program.home.Database(), "BEGIN EXCLUSIVE");
    const auto quit = std::chrono::steady_clock::now();
    program.Quit();
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - quit);
    EXPECT_LT(waited.count(), pv::ado::kLockWaitMs) << "a read waited out the lock";
  }
  EXPECT_TRUE(program.boxes.Shown().empty());
  EXPECT_EQ(fake.RequestCount(), 1u) << "nothing read, nothing made";
  CDataStore store;
  ASSERT_EQ(store.OpenDatabase(), 2);
  const std::optional<COleDateTime> owed = CScheduledMessages(store).TicksFiredThrough();
  ASSERT_TRUE(owed.has_value());
  EXPECT_EQ(*owed, At({2026, 3, 10, 8, 1, 39})) << "the refused text is left owed";
}

// Thirty sends under gone ids found at the session's first tick are queued
// behind every other request; the user quits at once. The exit drops what
// is still queued of them: the reminder it hands over goes right after the
// request in flight, and the withdrawals come after it, from the pass.
TEST(ExitRules, TheExitDropsTheTicksQueuedWithdrawalsOfGoneIdsAndHandsOverFirst) {
  constexpr int kGone = 30;
  FakeSmsService fake({"--delay", "0.05"});
  SMS_REQUIRE_FAKE(fake);
  SmsProgram program(Moment{2026, 3, 10, 8, 0, 30});
  std::vector<int> rids;
  ASSERT_NO_FATAL_FAILURE(program.Store({{u"Later", {2026, 3, 10, 20, 0, 0}, kRemindOnce, 0, 1, true}}, &rids));
  ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings()));
  AfxIdleOnce();
  {
    const CScheduledMessages notes(program.App().DataStore());
    for (int i = 0; i < kGone; ++i)
      notes.NoteHeld(ReminderFingerprint::Of(1001 + i, u"gone", At({2026, 3, 11, 10, 0, 0}), kRemindOnce, 0),
                     At({2026, 3, 11, 10, 0, 0}));
  }
  TickAt(program, {2026, 3, 10, 8, 1, 30});
  const size_t asked = fake.RequestCount();
  program.Quit();
  std::vector<std::string> made;
  for (const smstest::RecordedRequest& r : fake.Requests()) made.push_back(smstest::Summary(r));
  const auto handedOver = std::find(made.begin(), made.end(), "send 202603102000 " + std::to_string(rids[0]));
  ASSERT_NE(handedOver, made.end()) << ::testing::PrintToString(made) << " asked " << asked;
  // The one in flight, the reminder's own cancel, then its send.
  EXPECT_LE(static_cast<size_t>(handedOver - made.begin()), asked + 2) << "queued withdrawals went first";
}

// A tick's text refused with an error status (the service certainly never
// had it) is tried once more by the exit: a session started more than six
// hours after the quit no longer texts what the last one owed, and the
// exit's try is the text's last chance.
TEST(ExitRules, TheExitTriesATextTheServiceNeverHadAgainForAStartHoursLater) {
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  SmsProgram program(Moment{2026, 3, 10, 8, 0, 30});
  ASSERT_NO_FATAL_FAILURE(program.Store({{u"Refused", {2026, 3, 10, 8, 1, 40}, kRemindOnce, 0, 1, true}}));
  ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings()));
  AfxIdleOnce();
  const auto log = Answer(program);
  log->refusals['R'] = 1;
  TickAt(program, {2026, 3, 10, 8, 1, 30});
  ASSERT_EQ(log->tried['R'], 1);
  SetClock({2026, 3, 10, 8, 1, 50});
  program.Quit();
  program.End();

  SetClock({2026, 3, 10, 15, 5, 0});
  ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings()));
  program.Frame().Reminders().SetMessenger(std::make_unique<AnsweringService>(log));
  program.Frame().Reminders().BeginSession(At({2026, 3, 10, 15, 5, 0}));
  TickAt(program, {2026, 3, 10, 15, 6, 0});
  program.Quit();
  EXPECT_EQ(log->taken['R'], 1) << "texted by the exit, once";
  EXPECT_EQ(log->tried['R'], 2);
}

}  // namespace exitrulestest
