// The exit's pass and what stands between it and the reminders' hand-overs:
// a row another program made unreadable, a cancel of sends no reminder
// wants that also takes a flagged reminder's own hand-over, and the notes'
// work, which comes after the hand-overs.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/messages/httpurl.h"
#include "app/messages/scheduledmessages.h"
#include "app/messages/submitpending.h"
#include "app/messages/textledger.h"
#include "app/reminders/remindcalendar.h"
#include "app/reminders/reminderfingerprint.h"
#include "fake_sms_service.h"
#include "platform/system/msgbox.h"
#include "platform/system/registry.h"
#include "remind_fixture.h"
#include "sms_fixture.h"
#include "tests/support/fixture_reset.h"
#include "tests/support/other_program.h"
#include "tests/support/raw_sqlite.h"
#include "toolkit/common/registrymanager.h"

namespace {

using remindtest::At;
using remindtest::Moment;
using remindtest::Row;
using smstest::Account;
using smstest::FakeSmsService;
using smstest::Summary;
using V = std::vector<std::string>;

// The quit of every case: 2026-03-10 20:00:00, two days handed over.
const Moment kQuit{2026, 3, 10, 20, 0, 0};

class ExitHandOvers : public ::testing::Test {
 protected:
  ExitHandOvers() {
    EXPECT_EQ(CDataStore().OpenDatabase(), 1);
    EXPECT_EQ(store_.OpenDatabase(), 2);
  }

  // One pass at kQuit; the requests it made.
  V Exit(FakeSmsService& fake, const std::optional<COleDateTime>& firedThrough,
         const std::map<int, COleDateTime>* firedAsHandedOver = nullptr, const SubmissionLimits& limits = {}) {
    const size_t before = fake.RequestCount();
    CHttpUrl client(fake.Settings());
    const COleDateTime from = At(kQuit);
    report_ = SubmitPendingMessages(store_, client, Account(), from, from + COleDateTimeSpan(2, 0, 0, 0), limits,
                                    firedThrough, firedAsHandedOver);
    V out;
    for (const auto& r : fake.Requests(before)) out.push_back(Summary(r));
    return out;
  }
  // Another program's connection changes the row.
  void OtherProgram(const std::string& sql) { pvtest::OtherProgramExec(settings_.home().File("qty.tgd"), sql); }
  void ForgetNotes() {
    CTKRegistryManager(HKEY_CURRENT_USER)
        .WriteProfileString(CScheduledMessages::SectionFor(store_.Identity()).GetString(), nullptr, nullptr);
    smstest::DropNotes(CScheduledMessages::SectionFor(store_.Identity()));
  }
  std::string One(const std::string& sql) { return pvtest::RawSqlite(settings_.home().File("qty.tgd")).One(sql); }

  smstest::SettingsHome settings_;
  pv::MessageBoxRecorder boxes_;
  CDataStore store_;
  SubmissionReport report_;
};

// LATER (one-time, tomorrow 09:00) and SER (twice, a day apart, from
// tomorrow 08:00) are pending beside a flagged pending row another program
// made unreadable: both are handed over as ever, the unreadable one stays
// as it is, and what the ticks owed is left to the next session (nobody
// can say what that row owed), with no box at the exit.
TEST_F(ExitHandOvers, AnUnreadableRowStopsNoOtherHandOver) {
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  const struct {
    const char* what;
    const char* set;
  } cases[] = {
      {"text in its repeat count", "NumberOfTimes='two'"},
      {"text in its step", "separation='daily'"},
      {"text in its id's flag", "message='yes'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(store_.ExecuteSql(u"delete from remind"));
    ForgetNotes();
    const int later = remindtest::Insert(store_, {u"L", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, true});
    const int bad = remindtest::Insert(store_, {u"B", {2026, 3, 10, 20, 0, 30}, kRemindOnce, 0, 1, true});
    const int series = remindtest::Insert(store_, {u"S", {2026, 3, 11, 8, 0, 0}, kRemindTwice, 8, 1, true});
    ASSERT_NO_FATAL_FAILURE(OtherProgram(std::string("update remind set ") + c.set +
                                         " where rid=" + std::to_string(bad)));
    const COleDateTime firedThrough = At({2026, 3, 10, 19, 59, 59});
    const std::string l = std::to_string(later), s = std::to_string(series);
    EXPECT_EQ(Exit(fake, firedThrough), (V{"cancel " + l, "send 202603110900 " + l, "cancel " + s,
                                           "send 202603110800 " + s, "send 202603120800 " + s}));
    EXPECT_EQ(One("select submitted<>0 from remind where rid=" + l), "1");
    EXPECT_EQ(One("select submitted<>0 from remind where rid=" + s), "1");
    EXPECT_EQ(One("select submitted<>0 from remind where rid=" + std::to_string(bad)), "0");
    ASSERT_TRUE(report_.owedLeftAfter.has_value()) << "what the unreadable row owed is left to the next session";
    EXPECT_EQ(*report_.owedLeftAfter, firedThrough);
  }
  EXPECT_TRUE(boxes_.Shown().empty());
}

// X, flagged and handed over for tomorrow 09:00 (its row submitted), and
// a note of the moved X the service holds instead (a backup put back
// after the moved hand-over): the exit's cancel of X's id withdraws what
// the service held, X's own send with it, and X then goes in the same
// pass, texted at once where its tick owed it or the ticks fired it as
// handed over while their cancels got no answer, handed over where it is
// still to come. Not where the service refuses the cancel.
TEST_F(ExitHandOvers, ACancelThatTakesARestoredHandOverIsFollowedByItsSends) {
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  FakeSmsService refusing({"--reply", "cancelSms.do=-1"});
  SMS_REQUIRE_FAKE(refusing);
  const COleDateTime quitBeforeFirstTick = At({2026, 3, 10, 19, 50, 59});
  const struct Case {
    const char* what;
    Moment x;
    std::optional<Moment> firedAsHandedOverAfter;
    bool refused;
    V then;  // after the cancel; "ID" is X's id, "now" a text at once
    const char* submitted;
  } cases[] = {
      {"still to come: handed over", {2026, 3, 11, 9, 0, 0}, {}, false, {"send 202603110900 ID"}, "1"},
      {"due in the quit's minute: texted at once", {2026, 3, 10, 20, 0, 30}, {}, false, {"send  ?"}, "0"},
      {"due since the session began, its ticks' cancels unanswered: texted at once",
       {2026, 3, 10, 19, 55, 0},
       Moment{2026, 3, 10, 19, 50, 59},
       false,
       {"send  ?"},
       "0"},
      {"the cancel refused: the service still holds what it held", {2026, 3, 11, 9, 0, 0}, {}, true, {}, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(store_.ExecuteSql(u"delete from remind"));
    ForgetNotes();
    const Row x{u"X", c.x, kRemindOnce, 0, 1, true, true};
    const int rid = remindtest::Insert(store_, x);
    const COleDateTime moved = At({2026, 3, 11, 10, 0, 0});
    CScheduledMessages(store_).NoteHeld(ReminderFingerprint::Of(rid, u"X", moved, kRemindOnce, 0), moved);
    std::map<int, COleDateTime> fired;
    if (c.firedAsHandedOverAfter) fired[rid] = At(*c.firedAsHandedOverAfter);
    const std::string id = std::to_string(rid);
    V expected{"cancel " + id};
    for (const std::string& r : c.then) expected.push_back(r == "send 202603110900 ID" ? "send 202603110900 " + id : r);
    const COleDateTime firedThrough = c.firedAsHandedOverAfter ? At({2026, 3, 10, 19, 59, 59}) : quitBeforeFirstTick;
    EXPECT_EQ(Exit(c.refused ? refusing : fake, firedThrough, &fired), expected);
    EXPECT_EQ(One("select submitted<>0 from remind where rid=" + id), c.submitted);
    EXPECT_FALSE(report_.owedLeftAfter.has_value());
    // The next exit makes no request: what went is noted.
    if (!c.refused) {
      EXPECT_EQ(Exit(fake, At({2026, 3, 10, 20, 0, 59})), V{});
    }
  }
  EXPECT_TRUE(boxes_.Shown().empty());
}

// P, pending (its mark left unwritten under another program's lock), the
// notes saying the service holds its send for tomorrow 09:00, beside a
// note of another reminder of its id kept aside. The exit's cancel of the
// id before P's hand-over gets no answer: cut, it may have reached the
// service and withdrawn P's send, so P's own note goes and its tick texts
// it; met with an error status it certainly did not, and the note stays.
// The note of the other reminder stays either way, to be withdrawn again.
TEST_F(ExitHandOvers, ACancelWithoutAnAnswerThatMayHaveArrivedForgetsTheRowsOwnNote) {
  FakeSmsService cutting({"--cut-at", "1"}), refusing({"--status", "503"});
  SMS_REQUIRE_FAKE(cutting);
  SMS_REQUIRE_FAKE(refusing);
  const struct {
    const char* what;
    FakeSmsService& service;
    bool ownNoteKept;
  } cases[] = {
      {"cut", cutting, false},
      {"an error status", refusing, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(store_.ExecuteSql(u"delete from remind"));
    ForgetNotes();
    const Moment nine{2026, 3, 11, 9, 0, 0};
    const int rid = remindtest::Insert(store_, {u"P", nine, kRemindOnce, 0, 1, true});
    const ReminderFingerprint p = ReminderFingerprint::Of(rid, u"P", At(nine), kRemindOnce, 0);
    const COleDateTime ten = At({2026, 3, 11, 10, 0, 0});
    const CScheduledMessages notes(store_);
    notes.NoteHeld(ReminderFingerprint::Of(rid, u"O", ten, kRemindOnce, 0), ten);
    notes.NoteHeld(p, At(nine));
    const size_t before = c.service.RequestCount();
    Exit(c.service, At({2026, 3, 10, 19, 59, 59}));
    ASSERT_EQ(c.service.RequestCount(), before + 1);
    EXPECT_TRUE(report_.unreachable);
    EXPECT_EQ(One("select submitted<>0 from remind where rid=" + std::to_string(rid)), "0");
    EXPECT_EQ(notes.IsHeld(p, At(nine)), c.ownNoteKept);
    const auto left = notes.HeldAfter(At(kQuit), {rid});
    EXPECT_TRUE(std::any_of(left.begin(), left.end(), [](const auto& n) { return n.aside; }));
  }
}

int g_killedRid = 0;
// The notes of the row's id forgotten after the service took the cancel:
// the kill comes before they are.
void KillAsTheRowsNoteIsForgotten(const std::vector<CTextLedger::Step>& steps) {
  CString own;
  own.Format(u"rid%d", g_killedRid);
  for (const CTextLedger::Step& step : steps)
    if (step.change == CTextLedger::Change::kErase && step.name == own) ::kill(::getpid(), SIGKILL);
}

// P is pending while its note says the service holds its send for
// tomorrow 09:00 (an earlier exit handed it over under another program's
// write lock), beside a note of another reminder of its id kept aside. The
// exit's cancel of the id before P's hand-over goes; the process is killed
// as the service has answered it, before the notes forget what it
// withdrew, or while the service holds it unanswered. The next start takes
// P's note as possibly withdrawn: its tick texts it (or an exit hands it
// over again), rather than it never reaching the service; the note of the
// other reminder stays, to be withdrawn again.
TEST_F(ExitHandOvers, AKillAsTheCancelBeforeAHandOverIsAnsweredLeavesTheRowsNoteAsPossiblyWithdrawn) {
  FakeSmsService answering, holding({"--hang"});
  SMS_REQUIRE_FAKE(answering);
  SMS_REQUIRE_FAKE(holding);
  const struct {
    const char* what;
    FakeSmsService& service;
    bool answered;  // killed as the answer is noted; otherwise as the service holds the cancel
  } cases[] = {
      {"killed as the cancel's answer is noted", answering, true},
      {"killed while the service holds the cancel", holding, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSmsService& fake = c.service;
    ASSERT_TRUE(store_.ExecuteSql(u"delete from remind"));
    ForgetNotes();
    const Moment nine{2026, 3, 11, 9, 0, 0};
    const int rid = remindtest::Insert(store_, {u"P", nine, kRemindOnce, 0, 1, true});
    const ReminderFingerprint p = ReminderFingerprint::Of(rid, u"P", At(nine), kRemindOnce, 0);
    const COleDateTime ten = At({2026, 3, 11, 10, 0, 0});
    {
      const CScheduledMessages notes(store_);
      notes.NoteHeld(ReminderFingerprint::Of(rid, u"O", ten, kRemindOnce, 0), ten);
      notes.NoteHeld(p, At(nine));
    }
    const size_t before = fake.RequestCount();
    CTextLedger::CloseForTesting();  // the exit's process opens its own
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      g_killedRid = rid;
      if (c.answered) CTextLedger::SetBeforeCommitHookForTesting(&KillAsTheRowsNoteIsForgotten);
      CDataStore store;
      store.OpenDatabase();
      CHttpUrl client(fake.Settings());
      const COleDateTime from = At(kQuit);
      SubmitPendingMessages(store, client, Account(), from, from + COleDateTimeSpan(2, 0, 0, 0));
      ::_exit(0);
    }
    if (!c.answered) {
      // The kill comes once the service holds the cancel.
      for (int i = 0; i < 2000 && fake.RequestCount() == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ::kill(child, SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status)) << "killed where asked";
    ASSERT_EQ(fake.RequestCount(), before + 1);

    const CScheduledMessages notes(store_);  // the next start
    EXPECT_FALSE(notes.IsHeld(p, At(nine))) << "taken as held, it would never reach the service";
    const auto left = notes.HeldAfter(At(kQuit), {rid});
    EXPECT_TRUE(std::any_of(left.begin(), left.end(), [](const auto& n) { return n.aside; }));
    EXPECT_EQ(One("select submitted<>0 from remind where rid=" + std::to_string(rid)), "0");
    // The next exit hands it over again.
    EXPECT_EQ(Exit(answering, std::nullopt),
              (V{"cancel " + std::to_string(rid), "send 202603110900 " + std::to_string(rid)}));
    EXPECT_TRUE(notes.IsHeld(p, At(nine)));
  }
}

// The notes are looked at once the reminders there are have been handed
// over: a reminder deleted while the hand-overs go (here, as the first of
// them is made) has what the service holds of it withdrawn by the same
// pass, which read its row after them.
TEST_F(ExitHandOvers, TheNotesAreReadAfterTheHandOvers) {
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  const int pending = remindtest::Insert(store_, {u"P", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, true});
  const Row held{u"G", {2026, 3, 11, 11, 0, 0}, kRemindOnce, 0, 1, true, true};
  const int gone = remindtest::Insert(store_, held);
  CScheduledMessages(store_).NoteHeld(remindtest::Which(gone, held), At(held.start));
  SubmissionLimits limits;
  limits.progress = [&](int made, int) {
    if (made == 0) OtherProgram("delete from remind where rid=" + std::to_string(gone));
  };
  const std::string p = std::to_string(pending), g = std::to_string(gone);
  EXPECT_EQ(Exit(fake, std::nullopt, nullptr, limits), (V{"cancel " + p, "send 202603110900 " + p, "cancel " + g}));
}

}  // namespace
