// Rules of the notes that the exit's pass and the notes themselves keep:
// a withdrawal forgets only what it withdrew, and a note stays while the
// database cannot say the reminder is pending again.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/data/datastore.h"
#include "app/messages/httpurl.h"
#include "app/messages/scheduledmessages.h"
#include "app/messages/submitpending.h"
#include "app/reminders/remindcalendar.h"
#include "app/reminders/reminderfingerprint.h"
#include "fake_sms_service.h"
#include "platform/ado/ado.h"
#include "platform/base/clock.h"
#include "platform/base/utf.h"
#include "platform/system/msgbox.h"
#include "remind_fixture.h"
#include "sms_fixture.h"
#include "tests/support/fixture_reset.h"
#include "tests/support/raw_sqlite.h"
#include "tests/support/temp_home.h"

// Named: the test programs are built as unity sources.
namespace textrulestest {

using remindtest::At;
using smstest::Account;
using smstest::FakeSmsService;
using smstest::Summary;
using V = std::vector<std::string>;

// A series every five minutes from 08:00, told from another reminder given
// the same id by its text.
ReminderFingerprint Series(int rid, const char16_t* content = u"SER") {
  return ReminderFingerprint::Of(rid, content, COleDateTime(2026, 3, 10, 8, 0, 0), kRemindCountless, 0);
}

// The notes still to come as "aside? rid moment", sorted.
V Told(const CScheduledMessages& notes, const COleDateTime& after) {
  V out;
  for (const CScheduledMessages::HeldUnderId& n : notes.HeldAfter(after))
    out.push_back((n.aside ? "aside " : "") + std::to_string(n.rid) + " " +
                  pv::Utf16ToUtf8(n.text.GetString()).substr(0, 14));
  std::sort(out.begin(), out.end());
  return out;
}

// The notes a pass read before its cancels went out are forgotten together
// once the service withdrew them; a note written since (a text or a send of
// the id the service took meanwhile) is not what was withdrawn, and stays.
TEST(WithdrawnNotes, ForgettingThemAllLeavesEveryNoteWrittenSinceTheyWereRead) {
  const COleDateTime eight(2026, 3, 10, 8, 0, 0), nine(2026, 3, 10, 9, 0, 0), tomorrow(2026, 3, 11, 8, 0, 0),
      later(2026, 3, 12, 8, 0, 0);
  struct Case {
    const char* what;
    // Written between the read and the forget; none: nothing.
    std::optional<ReminderFingerprint> since;
    COleDateTime at;
    V left;
  };
  const Case cases[] = {
      {"nothing written since", std::nullopt, {}, {}},
      {"the same reminder noted further", Series(2), later, {"2 20260312080000"}},
      {"another reminder of the id texted, the read note kept aside", Series(2, u"NEW"), nine,
       {"2 20260310090000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    smstest::SettingsHome settings;
    pvtest::TempFolder folder("pv-withdrawn");
    const CScheduledMessages notes(FromUtf8(folder.File("qty.tgd")), 0x5eed4321);
    notes.NoteHeld(Series(2), tomorrow);
    notes.NoteHeld(Series(3), tomorrow);
    const std::vector<CScheduledMessages::HeldUnderId> read = notes.HeldAfter(eight);
    ASSERT_EQ(read.size(), 2u);
    if (c.since) notes.NoteHeld(*c.since, c.at);
    notes.ForgetAllWithdrawn(read);
    EXPECT_EQ(Told(notes, eight), c.left);
  }
}

enum class Database { kWritable, kReadOnly, kLocked };
struct MarkCase {
  const char* what;
  Database database;
  bool handedOver;  // within the pass's bound
};

class MarkRefused : public ::testing::TestWithParam<MarkCase> {
 protected:
  MarkRefused() {
    EXPECT_EQ(CDataStore().OpenDatabase(), 1);
    EXPECT_EQ(store_.OpenDatabase(), 2);
  }
  std::string Submitted(int rid) {
    return pvtest::RawSqlite(settings_.home().File("qty.tgd"))
        .One("select submitted<>0 from remind where rid=" + std::to_string(rid));
  }

  smstest::SettingsHome settings_;
  pv::MessageBoxRecorder boxes_;
  CDataStore store_;
};

// A flagged reminder handed over whole (its row submitted) was moved since:
// the service holds its old send, which no reminder wants, and the cancel
// of its id withdraws its own hand-over with it. Whether or not the
// database can record the row pending again (read-only), the same pass
// hands the reminder over after that cancel, and the notes then say the
// service holds its new send, so no later session texts it again. Under
// another program's write lock the wait for the mark spends the pass's
// bound: the notes of the withdrawn send stay, and the next session
// withdraws, marks and hands over again. Nothing is told at the exit.
TEST_P(MarkRefused, WhetherOrNotTheExitCanMarkTheRowACancelThatTookItsHandOverIsFollowedByItAndNoted) {
  const MarkCase& c = GetParam();
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  const int rid = remindtest::Insert(store_, {u"m", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, true, true});
  const COleDateTime wasAt = At({2026, 3, 11, 8, 0, 0});
  {
    const CScheduledMessages notes(store_);
    notes.NoteHeld(ReminderFingerprint::Of(rid, u"m", wasAt, kRemindOnce, 0), wasAt);
  }
  ASSERT_TRUE(pv::FlushRegistry() == ERROR_SUCCESS);
  std::optional<CDataStore> readOnly;
  if (c.database == Database::kReadOnly) {
    ASSERT_TRUE(store_.CloseDatabase());
    pv::ado::SimulateFullDiskAtNextOpenForTesting();
    readOnly.emplace();
    ASSERT_EQ(readOnly->OpenDatabase(), 2);
    ASSERT_TRUE(readOnly->IsReadOnly());
  }
  sqlite3* other = nullptr;
  if (c.database == Database::kLocked) {
    ASSERT_EQ(SQLITE_OK,
              sqlite3_open_v2(settings_.home().File("qty.tgd").c_str(), &other, SQLITE_OPEN_READWRITE, nullptr));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
  }
  CDataStore& store = readOnly ? *readOnly : store_;
  boxes_.Clear();  // the read-only open tells the user
  CHttpUrl client(fake.Settings());
  const COleDateTime from = At({2026, 3, 10, 20, 0, 0});
  // The lock is waited for no later than the pass's end.
  SubmitPendingMessages(store, client, Account(), from, from + COleDateTimeSpan(7, 0, 0, 0),
                        SubmissionLimits::AtExit(pv::Clock::TickCount64() + 1500));
  if (other) {
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr));
    sqlite3_close_v2(other);
  }
  const std::string id = std::to_string(rid);
  V made;
  for (const smstest::RecordedRequest& r : fake.Requests(0)) made.push_back(Summary(r));
  EXPECT_EQ(made, (c.handedOver ? V{"cancel " + id, "send 202603110900 " + id} : V{"cancel " + id}));
  EXPECT_EQ(Submitted(rid), "1");
  const std::vector<CScheduledMessages::HeldUnderId> held = CScheduledMessages(store).HeldAfter(from);
  ASSERT_EQ(held.size(), 1u) << "the new send is not noted, or the withdrawn one's note was lost";
  EXPECT_EQ(held.front().digest == ReminderFingerprint::Of(rid, u"m", wasAt, kRemindOnce, 0).digest,
            !c.handedOver);
  for (const pv::MessageBoxRequest& box : boxes_.Shown()) ADD_FAILURE() << pv::Utf16ToUtf8(box.text);
}

INSTANTIATE_TEST_SUITE_P(Databases, MarkRefused,
                         ::testing::Values(MarkCase{"Writable", Database::kWritable, true},
                                           MarkCase{"ReadOnly", Database::kReadOnly, true},
                                           MarkCase{"UnderAnotherProgramsWriteLock", Database::kLocked, false}),
                         [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.what); });

}  // namespace textrulestest
