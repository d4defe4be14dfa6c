// A flagged row that says handed over while the notes of its id were made
// for another reminder (another program changed the row after its
// hand-over, a backup put back) and hold nothing of the id still to come:
// the service sends nothing of what the row is now, and no cancel is left
// to wait for. It is pending again (MarkStaleHandOversPending), and the
// exit hands it over or texts it.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/messages/httpurl.h"
#include "app/messages/scheduledmessages.h"
#include "app/messages/submitpending.h"
#include "app/messages/unwantedsends.h"
#include "app/reminders/remindcalendar.h"
#include "app/reminders/reminderfingerprint.h"
#include "fake_sms_service.h"
#include "platform/system/msgbox.h"
#include "remind_fixture.h"
#include "sms_fixture.h"
#include "tests/support/other_program.h"
#include "tests/support/raw_sqlite.h"
#include "toolkit/common/registrymanager.h"

namespace {

using remindtest::At;
using remindtest::Moment;
using remindtest::Row;
using V = std::vector<std::string>;

// The quit: 2026-03-10 20:00:00, two days handed over.
const Moment kStaleQuit{2026, 3, 10, 20, 0, 0};

// What the notes of X's id say before the pass.
enum class IdNote { kNone, kAnotherPast, kAnotherAhead, kItsOwn, kOlderWithoutDigest };

class StaleHandOvers : public ::testing::Test {
 protected:
  StaleHandOvers() { EXPECT_GE(store_.OpenDatabase(), 1); }

  void Reset() {
    ASSERT_TRUE(store_.ExecuteSql(u"delete from remind"));
    CTKRegistryManager(HKEY_CURRENT_USER)
        .WriteProfileString(CScheduledMessages::SectionFor(store_.Identity()).GetString(), nullptr, nullptr);
    smstest::DropNotes(CScheduledMessages::SectionFor(store_.Identity()));
  }
  // X as its row is now, and the notes of its id.
  int Put(const Row& x, IdNote note) {
    const int rid = remindtest::Insert(store_, x);
    const CScheduledMessages notes(store_);
    const COleDateTime past = At({2026, 3, 10, 8, 0, 0}), ahead = At({2026, 3, 12, 8, 0, 0});
    // What an earlier version of X was handed over as.
    const auto before = [&](const COleDateTime& at) {
      return ReminderFingerprint::Of(rid, u"X before", at, kRemindOnce, 0);
    };
    switch (note) {
      case IdNote::kNone:
        break;
      case IdNote::kAnotherPast:
        notes.NoteHeld(before(past), past);
        break;
      case IdNote::kAnotherAhead:
        notes.NoteHeld(before(ahead), ahead);
        break;
      case IdNote::kItsOwn:
        notes.NoteHeld(remindtest::Which(rid, x), At(x.start));
        break;
      case IdNote::kOlderWithoutDigest: {
        CString name;
        name.Format(u"rid%d", rid);
        smstest::PlantNote(CScheduledMessages::SectionFor(store_.Identity()), name, u"20260310080000");
        break;
      }
    }
    return rid;
  }
  std::string Submitted(int rid) {
    return pvtest::RawSqlite(settings_.home().File("qty.tgd")).One("select submitted<>0 from remind where rid=" +
                                                                   std::to_string(rid));
  }

  smstest::SettingsHome settings_;
  pv::MessageBoxRecorder boxes_;
  CDataStore store_;
};

// Only a flagged, handed-over row still to come whose id's notes speak of
// another reminder, none of them ahead, is taken back.
TEST_F(StaleHandOvers, OnlyAHandOverOfAnotherReminderWithNothingAheadIsTakenBack) {
  const Moment tomorrow{2026, 3, 11, 9, 0, 0};
  const struct Case {
    const char* what;
    Row x;
    IdNote note;
    bool takenBack;
  } cases[] = {
      {"changed after its hand-over went", {u"X", tomorrow, kRemindOnce, 0, 1, true, true}, IdNote::kAnotherPast, true},
      {"a series changed after its hand-over went",
       {u"X", tomorrow, kRemindThrice, 8, 1, true, true},
       IdNote::kAnotherPast,
       true},
      {"its earlier send still to come: a cancel's", {u"X", tomorrow, kRemindOnce, 0, 1, true, true},
       IdNote::kAnotherAhead, false},
      {"the service holds it", {u"X", tomorrow, kRemindOnce, 0, 1, true, true}, IdNote::kItsOwn, false},
      {"no note at all", {u"X", tomorrow, kRemindOnce, 0, 1, true, true}, IdNote::kNone, false},
      {"an older note, for whichever reminder has the id", {u"X", tomorrow, kRemindOnce, 0, 1, true, true},
       IdNote::kOlderWithoutDigest, false},
      {"not handed over", {u"X", tomorrow, kRemindOnce, 0, 1, true, false}, IdNote::kAnotherPast, false},
      {"not flagged", {u"X", tomorrow, kRemindOnce, 0, 1, false, true}, IdNote::kAnotherPast, false},
      {"switched off", {u"X", tomorrow, kRemindOnce, 0, 1, true, true, false}, IdNote::kAnotherPast, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Reset());
    const int rid = Put(c.x, c.note);
    std::vector<int> unmarked;
    const std::vector<int> marked = MarkStaleHandOversPending(store_, CScheduledMessages(store_), At(kStaleQuit), &unmarked);
    EXPECT_EQ(marked, c.takenBack ? std::vector<int>{rid} : std::vector<int>{});
    EXPECT_TRUE(unmarked.empty());
    EXPECT_EQ(Submitted(rid), c.x.submitted && !c.takenBack ? "1" : "0");
  }
  EXPECT_TRUE(boxes_.Shown().empty());
}

// Another program wrote text into a handed-over row's repeat count: that
// row is left as it is, and X beside it is taken back all the same.
TEST_F(StaleHandOvers, AnUnreadableRowStopsNoneOfTheOthers) {
  const Row x{u"X", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, true, true};
  const int spoiled = Put(x, IdNote::kAnotherPast);
  const int rid = Put(x, IdNote::kAnotherPast);
  ASSERT_NO_FATAL_FAILURE(pvtest::OtherProgramExec(
      settings_.home().File("qty.tgd"), "update remind set NumberOfTimes='two' where rid=" + std::to_string(spoiled)));
  EXPECT_EQ(MarkStaleHandOversPending(store_, CScheduledMessages(store_), At(kStaleQuit)), std::vector<int>{rid});
  EXPECT_EQ(Submitted(spoiled), "1");
  EXPECT_EQ(Submitted(rid), "0");
  EXPECT_TRUE(boxes_.Shown().empty());
}

// X was handed over as another reminder whose send went this morning,
// then another program changed it: the exit hands X over where it is still
// to come, texts it at once where the tick that did not come owed it, or
// where the ticks fired it as handed over. Before, its row said handed
// over and it never went.
TEST_F(StaleHandOvers, TheExitHandsOverOrTextsAReminderTakenBack) {
  smstest::FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  const struct Case {
    const char* what;
    Moment x;
    std::optional<Moment> firedAsHandedOverAfter;
    V requests;  // "ID": X's id
    const char* submitted;
  } cases[] = {
      {"still to come: handed over", {2026, 3, 11, 9, 0, 0}, {}, {"cancel ID", "send 202603110900 ID"}, "1"},
      {"due in the quit's minute: texted at once", {2026, 3, 10, 20, 0, 30}, {}, {"send  ?"}, "0"},
      {"fired by the ticks as handed over: texted at once",
       {2026, 3, 10, 19, 55, 0},
       Moment{2026, 3, 10, 19, 50, 59},
       {"send  ?"},
       "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Reset());
    const int rid = Put({u"X", c.x, kRemindOnce, 0, 1, true, true}, IdNote::kAnotherPast);
    std::map<int, COleDateTime> fired;
    if (c.firedAsHandedOverAfter) fired[rid] = At(*c.firedAsHandedOverAfter);
    CHttpUrl client(fake.Settings());
    const COleDateTime from = At(kStaleQuit);
    const size_t before = fake.RequestCount();
    const SubmissionReport report =
        SubmitPendingMessages(store_, client, smstest::Account(), from, from + COleDateTimeSpan(2, 0, 0, 0), {},
                              At({2026, 3, 10, 19, 59, 59}), &fired);
    V made;
    for (const auto& r : fake.Requests(before)) made.push_back(smstest::Summary(r));
    V expected;
    for (const std::string& r : c.requests) {
      const size_t id = r.find("ID");
      expected.push_back(id == std::string::npos ? r : r.substr(0, id) + std::to_string(rid));
    }
    EXPECT_EQ(made, expected);
    EXPECT_EQ(Submitted(rid), c.submitted);
    EXPECT_FALSE(report.owedLeftAfter.has_value());
  }
  EXPECT_TRUE(boxes_.Shown().empty());
}

}  // namespace
