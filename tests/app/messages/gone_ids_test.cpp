// Notes of sends under ids no reminder has any more (reminders deleted after
// their hand-over, a file put back from a backup): the exit's pass withdraws
// them after the hand-overs of the reminders there are, and forgets what the
// service withdrew in one write of the settings file; the exit's reads of
// them and its delivery of the timer's replies end with its time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/messages/httpurl.h"
#include "app/messages/scheduledmessages.h"
#include "app/messages/textledger.h"
#include "app/messages/servicemessenger.h"
#include "app/messages/submitpending.h"
#include "app/messages/unwantedsends.h"
#include "app/reminders/remindcalendar.h"
#include "app/reminders/reminderfingerprint.h"
#include "fake_sms_service.h"
#include "platform/base/clock.h"
#include "platform/system/msgbox.h"
#include "platform/system/registry.h"
#include "remind_fixture.h"
#include "sms_fixture.h"
#include "tests/support/fixture_reset.h"

namespace {

using remindtest::At;
using remindtest::Moment;
using remindtest::Row;
using smstest::Account;
using smstest::FakeSmsService;
using smstest::Summary;
using V = std::vector<std::string>;

class GoneIds : public ::testing::Test {
 protected:
  GoneIds() {
    EXPECT_EQ(CDataStore().OpenDatabase(), 1);
    EXPECT_EQ(store_.OpenDatabase(), 2);
  }

  // Notes of `count` reminders that no row has (ids from 1001 on), each
  // handed over for tomorrow at 10:00.
  void NoteGoneIds(int count) {
    const CScheduledMessages notes(store_);
    for (int i = 0; i < count; ++i)
      notes.NoteHeld(ReminderFingerprint::Of(1001 + i, u"gone", At({2026, 3, 11, 10, 0, 0}), kRemindOnce, 0),
                     At({2026, 3, 11, 10, 0, 0}));
  }
  int NotesLeft() {
    return static_cast<int>(CScheduledMessages(store_).HeldAfter(At({2026, 3, 10, 20, 0, 0})).size());
  }
  V Requests(FakeSmsService& fake, size_t from) {
    V out;
    for (const auto& r : fake.Requests(from)) out.push_back(Summary(r));
    return out;
  }

  smstest::SettingsHome settings_;
  pv::MessageBoxRecorder boxes_;
  CDataStore store_;
};

// Thirty gone ids and an exit bounded to ten requests: the one-time reminder
// and the series are handed over first (each id's own cancel before its
// sends), and the bound's rest goes to the withdrawals.
TEST_F(GoneIds, AnExitWithManyGoneIdsAndASmallRequestBoundStillHandsOverTheReminders) {
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  const int once = remindtest::Insert(store_, {u"o", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, true});
  const int series = remindtest::Insert(store_, {u"s", {2026, 3, 11, 8, 0, 0}, kRemindTwice, 8, 1, true});
  NoteGoneIds(30);
  SubmissionLimits limits;
  limits.maxRequests = 10;
  CHttpUrl client(fake.Settings());
  const COleDateTime from = At({2026, 3, 10, 20, 0, 0});
  const SubmissionReport report =
      SubmitPendingMessages(store_, client, Account(), from, from + COleDateTimeSpan(2, 0, 0, 0), limits);
  EXPECT_TRUE(report.cutShort);
  const V sent = Requests(fake, 0);
  ASSERT_EQ(sent.size(), 10u);
  const std::string o = std::to_string(once), s = std::to_string(series);
  EXPECT_EQ(V(sent.begin(), sent.begin() + 5), (V{"cancel " + o, "send 202603110900 " + o, "cancel " + s,
                                                  "send 202603110800 " + s, "send 202603120800 " + s}));
  for (size_t i = 5; i < sent.size(); ++i) EXPECT_EQ(sent[i].rfind("cancel 10", 0), 0u) << sent[i];
  EXPECT_EQ(pvtest::RawSqlite(settings_.home().File("qty.tgd")).One("select count(*) from remind where submitted<>0"),
            "2");
  EXPECT_EQ(NotesLeft(), 2 + 25) << "the two hand-overs noted, five gone ids withdrawn";
  EXPECT_TRUE(boxes_.Shown().empty());
}

// However many the service withdraws, the pass forgets their notes in one
// change of the ledger, not one per cancel (its other change, the marks of
// passed cancels dropped, is one whatever their number), and writes no
// settings.
TEST_F(GoneIds, ThePassForgetsWhatTheServiceWithdrewInOneWrite) {
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  int rounds = 0;
  std::vector<unsigned long> changes;
  for (const int gone : {1, 40}) {
    SCOPED_TRACE(gone);
    NoteGoneIds(gone);
    ASSERT_EQ(NotesLeft(), gone);
    ASSERT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);  // nothing waits to be written
    const unsigned long writes = pv::RegistryFileWritesForTests(), commits = CTextLedger::CommitsForTesting();
    const size_t asked = fake.RequestCount();
    CHttpUrl client(fake.Settings());
    const COleDateTime from = At({2026, 3, 10, 20, 0, 0}) + COleDateTimeSpan(0, 0, ++rounds, 0);
    SubmitPendingMessages(store_, client, Account(), from, from + COleDateTimeSpan(1, 0, 0, 0));
    EXPECT_EQ(fake.RequestCount() - asked, static_cast<size_t>(gone));
    EXPECT_EQ(NotesLeft(), 0);
    EXPECT_EQ(pv::RegistryFileWritesForTests() - writes, 0u);
    changes.push_back(CTextLedger::CommitsForTesting() - commits);
    EXPECT_LE(changes.back(), 2u);
  }
  EXPECT_EQ(changes[0], changes[1]);
}

// The ids are looked up one by one, each a read of the database: a pass
// out of time looks at no more of them, and leaves them whole to a later
// one (on a stopped clock: out of time from the start, or never).
TEST_F(GoneIds, TheLookForWhatNoReminderWantsEndsAtItsDeadline) {
  pv::FakeClockScope clock(2026, 3, 10, 20, 0, 0);
  NoteGoneIds(5);
  const CScheduledMessages notes(store_);
  const COleDateTime after = At({2026, 3, 10, 20, 0, 0});
  EXPECT_EQ(UnwantedSendsOf(store_, notes, after).size(), 5u);
  EXPECT_EQ(UnwantedSendsOf(store_, notes, after, nullptr, pv::Clock::TickCount64() + 1000).size(), 5u);
  EXPECT_TRUE(UnwantedSendsOf(store_, notes, after, nullptr, pv::Clock::TickCount64()).empty());
}

// The exit hands the timer's replies to their handlers no later than its
// deadline: those it could not (handlers that took the time) are left, and
// what they would have noted is asked again by the next session.
TEST(ExitReplies, RepliesNotHandedOverByTheDeadlineAreLeftUnhandled) {
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  smstest::SettingsHome home;
  smstest::StoreServiceSettings(fake.Settings());
  pv::FakeClockScope clock;
  CServiceMessenger messenger([] { return true; }, [] { return HWND(nullptr); });
  int handled = 0;
  for (int id : {1, 2, 3})
    messenger.CancelTextMessageBehindOthers(u"abc123", u"secret", id, [&](const CString& reply) {
      EXPECT_EQ(reply, CString(u"0"));
      ++handled;
      pv::Clock::AdvanceBy(600);  // a handler that takes its time
    });
  messenger.FinishQueued(pv::Clock::TickCount64() + 1000);
  EXPECT_EQ(fake.RequestCount(), 3u) << "every request made in time";
  EXPECT_EQ(handled, 2);
  EXPECT_EQ(messenger.Outstanding(), 0);
}

}  // namespace
