// The minute timer and the exit with many notes of sends under ids no
// reminder has (reminders deleted after their hand-over, a file put back):
// a tick's own texts go before those withdrawals, whose notes are forgotten
// in one write; and the exit under another program's exclusive lock ends
// within its bound, leaving what it could not do owed to the next start.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/messages/scheduledmessages.h"
#include "app/messages/textledger.h"
#include "app/reminders/remindcalendar.h"
#include "app/reminders/reminderfingerprint.h"
#include "platform/ado/ado.h"
#include "platform/system/registry.h"
#include "platform/window/test_input.h"
#include "sms_program.h"

// Named: the test programs are built as unity sources.
namespace exitboundtest {

using remindtest::At;
using remindtest::Moment;
using smstest::FakeSmsService;
using smstest::SmsProgram;

void SetClock(const COleDateTime& t) {
  pv::Clock::SetFakeLocal(t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(), t.GetSecond());
}

// Notes of `count` reminders no row has (ids from 1001 on), each handed over
// for tomorrow at 10:00, in the running program's notes.
void NoteGoneIds(SmsProgram& program, int count, int firstId = 1001) {
  const CScheduledMessages notes(program.App().DataStore());
  for (int i = 0; i < count; ++i)
    notes.NoteHeld(ReminderFingerprint::Of(firstId + i, u"gone", At({2026, 3, 11, 10, 0, 0}), kRemindOnce, 0),
                   At({2026, 3, 11, 10, 0, 0}));
  ASSERT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

std::string Field(const std::string& body, const std::string& key) {
  const size_t at = body.find(key + "=");
  if (at == std::string::npos) return {};
  const size_t from = at + key.size() + 1, end = body.find('&', from);
  return body.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// Each request as "text <first letter>", "send <first letter>" (with a
// moment) or "cancel".
std::vector<std::string> Made(FakeSmsService& fake) {
  std::vector<std::string> made;
  for (const smstest::RecordedRequest& r : fake.Requests()) {
    if (r.path != "/edeeserver/sendSMS.do") made.push_back("cancel");
    else made.push_back((Field(r.body, "TimeStamp").empty() ? "text " : "send ") + Field(r.body, "MsgContent").substr(0, 1));
  }
  return made;
}

// Sixty gone ids at the session's first tick, whose minute holds a
// reminder; the service takes a moment per request. The reminder's text is
// the first request, and the next tick's text, queued while the withdrawals
// go on, goes before the rest of them.
TEST(GoneIdsAtTheTick, TheTicksOwnTextsGoBeforeTheWithdrawalsOfGoneIds) {
  constexpr int kGone = 60;
  FakeSmsService fake({"--delay", "0.01"});
  SMS_REQUIRE_FAKE(fake);
  SmsProgram program(Moment{2026, 3, 10, 8, 0, 30});
  ASSERT_NO_FATAL_FAILURE(program.Store({{u"Due", {2026, 3, 10, 8, 1, 40}, kRemindOnce, 0, 1, true},
                                         {u"Next", {2026, 3, 10, 8, 2, 40}, kRemindOnce, 0, 1, true}}));
  ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings()));
  AfxIdleOnce();
  ASSERT_NO_FATAL_FAILURE(NoteGoneIds(program, kGone));
  for (const Moment& tick : {Moment{2026, 3, 10, 8, 1, 30}, Moment{2026, 3, 10, 8, 2, 30}}) {
    SetClock(At(tick));
    program.Frame().OnReminderTick(At(tick));
  }
  program.Frame().Reminders().Messenger()->FinishQueued(pv::Clock::TickCount64() + 60000);
  pv::test::PumpUntilIdle();
  program.Quit();
  const std::vector<std::string> made = Made(fake);
  ASSERT_EQ(made.size(), static_cast<size_t>(kGone + 2));
  EXPECT_EQ(made.front(), "text D") << "the tick's own text first";
  const auto next = std::find(made.begin(), made.end(), "text N");
  ASSERT_NE(next, made.end());
  EXPECT_LT(next - made.begin(), kGone / 2) << "the next tick's text waits for the withdrawals";
  EXPECT_EQ(std::count(made.begin(), made.end(), "cancel"), kGone);
}

// The timer's messenger as a service that answers each request at once.
class AnsweringMessenger : public CReminderMessenger {
 public:
  void SendTextMessage(const CString&, const CString&, const CString&, const CString&, Accepted accepted,
                       Unanswered) override {
    if (accepted) accepted();
  }
  void CancelTextMessage(const CString&, const CString&, int, ReplyHandler done) override {
    ++cancels;
    if (done) done(u"0");
  }
  int cancels = 0;
};

// However many gone ids a tick withdraws (at the session's first tick, and
// at the tick after an edit), their notes are forgotten in one change of
// the ledger, beside the tick's own changes (its note of how far it fired,
// the marks of passed cancels dropped): as many changes for 40 as for one,
// and no write of the settings file.
TEST(GoneIdsAtTheTick, ThePassForgetsWhatTheServiceWithdrewInOneWrite) {
  SmsProgram program(Moment{2026, 3, 10, 8, 0, 30});
  ASSERT_NO_FATAL_FAILURE(program.Store({}));
  ASSERT_NO_FATAL_FAILURE(program.Start(SmsServiceSettings()));
  AfxIdleOnce();
  ASSERT_NO_FATAL_FAILURE(NoteGoneIds(program, 1));
  auto owned = std::make_unique<AnsweringMessenger>();
  AnsweringMessenger& messenger = *owned;
  program.Frame().Reminders().SetMessenger(std::move(owned));
  struct Round {
    int gone;
    Moment tick;
  };
  int cancelled = 0;
  std::vector<unsigned long> changes;
  for (const Round& round : {Round{1, {2026, 3, 10, 8, 1, 30}}, Round{40, {2026, 3, 10, 8, 2, 30}}}) {
    SCOPED_TRACE(round.gone);
    if (round.gone > 1) {
      ASSERT_NO_FATAL_FAILURE(NoteGoneIds(program, round.gone, 2001));
      program.App().MarkRemindersChanged();  // an edit: the next tick looks again
    }
    ASSERT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    const unsigned long writes = pv::RegistryFileWritesForTests(), commits = CTextLedger::CommitsForTesting();
    SetClock(At(round.tick));
    program.Frame().OnReminderTick(At(round.tick));
    EXPECT_EQ(messenger.cancels - cancelled, round.gone);
    cancelled = messenger.cancels;
    changes.push_back(CTextLedger::CommitsForTesting() - commits);
    EXPECT_EQ(pv::RegistryFileWritesForTests() - writes, 0u) << "notes are no settings";
    CDataStore store;
    ASSERT_EQ(store.OpenDatabase(), 2);
    EXPECT_TRUE(CScheduledMessages(store).HeldAfter(At(round.tick)).empty());
  }
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0], changes[1]) << "the forgets one change, however many";
  EXPECT_LE(changes[1], 4u);
  program.Quit();
}

// Another program's SQLite file, in its rollback-journal mode, under that
// program's BEGIN EXCLUSIVE through the quit: no read of the exit gets
// through. With the wait for a lock at its three seconds, the exit ends
// within its own (short) bound, not after a wait per read; what the ticks
// owed is left owed, and a session started once the lock is gone texts it.
TEST(ExitUnderALock, AnotherProgramsExclusiveLockHoldsTheExitNoLongerThanItsBound) {
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  SmsProgram program(Moment{2026, 3, 10, 8, 0, 30});
  ASSERT_NO_FATAL_FAILURE(program.Store({{u"Soon", {2026, 3, 10, 8, 2, 50}, kRemindOnce, 0, 1, true},
                                         {u"Later", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, true}}));
  const std::string database = program.home.Database();
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA application_id=0", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close_v2(db);
  }
  ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings()));
  AfxIdleOnce();
  constexpr std::uint32_t kExitLimitMs = 400;
  program.Frame().SetExitTimeLimit(kExitLimitMs);
  SetClock(At({2026, 3, 10, 8, 1, 30}));
  program.Frame().OnReminderTick(At({2026, 3, 10, 8, 1, 30}));
  program.Frame().Reminders().Messenger()->FinishQueued(pv::Clock::TickCount64() + 60000);
  pv::test::PumpUntilIdle();
  // Quit before "Soon" is due, in its minute: the exit owes its text.
  SetClock(At({2026, 3, 10, 8, 2, 40}));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(database.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  struct Close {
    sqlite3* db;
    ~Close() { sqlite3_close_v2(db); }
  } close{other};
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const size_t asked = fake.RequestCount();
  const auto quit = std::chrono::steady_clock::now();
  program.Quit();
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - quit);
  EXPECT_LT(waited.count(), pv::ado::kLockWaitMs) << "a read waited out the lock";
  EXPECT_EQ(fake.RequestCount(), asked) << "nothing read, nothing made";
  EXPECT_TRUE(program.boxes.Shown().empty());
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    CDataStore store;
    ASSERT_EQ(store.OpenDatabase(), 2);
    const std::optional<COleDateTime> owed = CScheduledMessages(store).TicksFiredThrough();
    ASSERT_TRUE(owed.has_value());
    EXPECT_EQ(*owed, At({2026, 3, 10, 8, 1, 59})) << "what the exit owed is left owed";
  }
  program.End();
  EXPECT_EQ(pvtest::RawSqlite(database).One("select count(*) from remind where submitted<>0"), "0");

  SetClock(At({2026, 3, 10, 8, 3, 10}));
  ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings()));
  // The session begins with the account the test put on the frame.
  program.Frame().Reminders().BeginSession(At({2026, 3, 10, 8, 3, 10}));
  AfxIdleOnce();
  program.Frame().Reminders().Messenger()->FinishQueued(pv::Clock::TickCount64() + 60000);
  const std::vector<std::string> made = Made(fake);
  EXPECT_EQ(std::count(made.begin() + static_cast<std::ptrdiff_t>(asked), made.end(), "text S"), 1);
  program.Quit();
}

}  // namespace exitboundtest
