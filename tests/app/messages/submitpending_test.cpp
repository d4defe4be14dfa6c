// Submission of pending text messages at exit, against a temporary database
// and the fake service: which occurrences go out, in which requests, and
// which rows are marked submitted.
#include "app/messages/submitpending.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "app/messages/httpurl.h"
#include "app/messages/scheduledmessages.h"
#include "app/reminders/remindcalendar.h"
#include "fake_sms_service.h"
#include "platform/window/test_input.h"
#include "remind_fixture.h"
#include "sms_fixture.h"
#include "tests/platform/shell/http_server.h"
#include "platform/ado/ado.h"
#include "platform/system/registry.h"
#include "tests/support/fixture_reset.h"

namespace {

using remindtest::At;
using remindtest::Moment;
using remindtest::Row;
using smstest::Account;
using smstest::FakeSmsService;
using smstest::Summary;

class SubmitTest : public ::testing::Test {
 protected:
  // The file is made by a store of its own: the maker keeps a second
  // connection to it until it goes, and store_, closed, must leave the file
  // to a read-only open.
  SubmitTest() {
    EXPECT_EQ(CDataStore().OpenDatabase(), 1);
    EXPECT_EQ(store_.OpenDatabase(), 2);
  }

  // Runs one pass over (from, from + days) and answers the requests it made.
  std::vector<std::string> Submit(FakeSmsService& fake, const Moment& from, int days,
                                  const CMessageSettings& settings = Account()) {
    const size_t before = fake.Requests().size();
    CHttpUrl client(fake.Settings());
    const COleDateTime start = At(from);
    SubmitPendingMessages(store_, client, settings, start, start + COleDateTimeSpan(days, 0, 0, 0));
    std::vector<std::string> out;
    auto all = fake.Requests();
    for (size_t i = before; i < all.size(); ++i) out.push_back(Summary(all[i]));
    return out;
  }
  // "1" or "0" (the file keeps true as -1).
  std::string Submitted(int rid) {
    return pvtest::RawSqlite(settings_.home().File("qty.tgd"))
        .One("select submitted<>0 from remind where rid=" + std::to_string(rid));
  }

  smstest::SettingsHome settings_;
  pv::MessageBoxRecorder boxes_;
  CDataStore store_;
};

using V = std::vector<std::string>;

TEST_F(SubmitTest, WhatEachSeriesHandsOverAndWhetherItIsDone) {
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  struct Case {
    const char* what;
    Row row;
    Moment exit;
    int days;
    V requests;
    const char* submitted;
  };
  const Case cases[] = {
      {"three x day at 09:00, exit at 20:00: only tomorrow's goes, the third is still to come",
       {u"w", {2026, 3, 10, 9, 0, 0}, kRemindThrice, 8, 1, true},
       {2026, 3, 10, 20, 0, 0},
       1,
       {"cancel ID", "send 202603110900 ID"},
       "0"},
      {"two x day: the last occurrence goes, the series is done",
       {u"w", {2026, 3, 10, 9, 0, 0}, kRemindTwice, 8, 1, true},
       {2026, 3, 10, 20, 0, 0},
       1,
       {"cancel ID", "send 202603110900 ID"},
       "1"},
      {"two days ahead take both",
       {u"w", {2026, 3, 10, 9, 0, 0}, kRemindThrice, 8, 1, true},
       {2026, 3, 10, 20, 0, 0},
       2,
       {"cancel ID", "send 202603110900 ID", "send 202603120900 ID"},
       "1"},
      {"nothing in the window: no request, still pending",
       {u"w", {2026, 3, 12, 9, 0, 0}, kRemindOnce, 0, 1, true},
       {2026, 3, 10, 20, 0, 0},
       1,
       {},
       "0"},
      {"exactly at the window's end is outside",
       {u"w", {2026, 3, 11, 20, 0, 0}, kRemindOnce, 0, 1, true},
       {2026, 3, 10, 20, 0, 0},
       1,
       {},
       "0"},
      {"the last occurrence exactly at the window's end is not sent: the row waits for it",
       {u"w", {2026, 3, 11, 8, 0, 0}, kRemindTwice, 7, 1, true},
       {2026, 3, 10, 20, 0, 0},
       1,
       {"cancel ID", "send 202603110800 ID"},
       "0"},
      {"exactly at the exit is outside",
       {u"w", {2026, 3, 10, 20, 0, 0}, kRemindOnce, 0, 1, true},
       {2026, 3, 10, 20, 0, 0},
       1,
       {},
       "0"},
      {"the first occurrence of an unbounded series goes too",
       {u"w", {2026, 3, 11, 9, 0, 0}, kRemindCountless, 8, 1, true},
       {2026, 3, 10, 20, 0, 0},
       1,
       {"cancel ID", "send 202603110900 ID"},
       "0"},
      {"5 minutes for ever, started weeks ago, still reaches the window",
       {u"w", {2026, 2, 1, 8, 0, 0}, kRemindCountless, 0, 1, true},
       {2026, 3, 10, 23, 50, 0},
       1,
       {},
       "0"},
      {"monthly on the 31st skips to the next month that has one",
       {u"w", {2026, 1, 31, 9, 0, 0}, kRemindCountless, 10, 1, true},
       {2026, 3, 30, 20, 0, 0},
       2,
       {"cancel ID", "send 202603310900 ID"},
       "0"},
      {"yearly steps keep the date in a leap year",
       {u"w", {2023, 3, 11, 9, 0, 0}, kRemindTwice, 11, 1, true},
       {2024, 3, 10, 20, 0, 0},
       1,
       {"cancel ID", "send 202403110900 ID"},
       "1"},
      {"a switched-off series is left alone",
       {u"w", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, true, false, false},
       {2026, 3, 10, 20, 0, 0},
       1,
       {},
       "0"},
      {"no message flag, never submitted: nothing",
       {u"w", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, false},
       {2026, 3, 10, 20, 0, 0},
       1,
       {},
       "0"},
      {"un-flagged after submission: withdrawn",
       {u"w", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, false, true},
       {2026, 3, 10, 20, 0, 0},
       1,
       {"cancel ID"},
       "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(store_.ExecuteSql(u"delete from remind"));
    // Each case without notes: the rows deleted before it were handed over,
    // and the withdrawal of their sends would be among its requests.
    CTKRegistryManager(HKEY_CURRENT_USER)
        .WriteProfileString(CScheduledMessages::SectionFor(store_.Identity()).GetString(), nullptr, nullptr);
    smstest::DropNotes(CScheduledMessages::SectionFor(store_.Identity()));
    const int rid = remindtest::Insert(store_, c.row);
    V expected;
    for (std::string r : c.requests) expected.push_back(r.replace(r.find("ID"), 2, std::to_string(rid)));
    if (std::string(c.what).rfind("5 minutes", 0) == 0) {
      // After 23:50 and before 23:50 the next day: 287 occurrences, the cancel first.
      V got = Submit(fake, c.exit, c.days);
      ASSERT_EQ(got.size(), 288u);
      EXPECT_EQ(got[0], "cancel " + std::to_string(rid));
      EXPECT_EQ(got[1], "send 202603102355 " + std::to_string(rid));
      EXPECT_EQ(got.back(), "send 202603112345 " + std::to_string(rid));
    } else {
      EXPECT_EQ(Submit(fake, c.exit, c.days), expected);
    }
    EXPECT_EQ(Submitted(rid), c.submitted);
  }
  EXPECT_TRUE(boxes_.Shown().empty());
}

// A reminder handed over at one exit (a scheduled send, its note), then
// changed so that no reminder wants what the service holds under its id:
// moved out of the next exit's window (pending again, as the form leaves
// an edited one), deleted, or un-flagged while its series stays pending.
// The next exit withdraws it (its own cancel first where it hands the row
// over again), once: the exit after makes no request. A cancel that gets no
// answer leaves it to the exit after.
TEST_F(SubmitTest, WhatTheServiceHoldsUnderAnIdNoReminderWantsIsWithdrawnOnce) {
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  const Row once{u"x", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, true};
  const Row daily{u"x", {2026, 3, 11, 9, 0, 0}, kRemindCountless, 8, 1, true};
  struct Case {
    const char* what;
    Row handedOver;
    std::optional<Row> then;  // none: deleted
    bool unanswered;          // the next exit's service does not answer
    V next;
  };
  Row later = once, moved = once, unflagged = daily;
  later.start = {2026, 3, 13, 9, 0, 0};
  moved.start = {2026, 3, 11, 10, 0, 0};
  unflagged.message = false;
  const Case cases[] = {
      {"moved past the next exit's window", once, later, false, {"cancel ID"}},
      {"moved within it: handed over again after one cancel",
       once,
       moved,
       false,
       {"cancel ID", "send 202603111000 ID"}},
      {"deleted", once, std::nullopt, false, {"cancel ID"}},
      {"a pending series un-flagged", daily, unflagged, false, {"cancel ID"}},
      {"moved past the window, the service not answering at first", once, later, true, {"cancel ID"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(store_.ExecuteSql(u"delete from remind"));
    CTKRegistryManager(HKEY_CURRENT_USER)
        .WriteProfileString(CScheduledMessages::SectionFor(store_.Identity()).GetString(), nullptr, nullptr);
    smstest::DropNotes(CScheduledMessages::SectionFor(store_.Identity()));
    const int rid = remindtest::Insert(store_, c.handedOver);
    const std::string id = std::to_string(rid);
    ASSERT_EQ(Submit(fake, {2026, 3, 10, 20, 0, 0}, 1), (V{"cancel " + id, "send 202603110900 " + id}));
    if (!c.then) {
      ASSERT_TRUE(store_.ExecuteSql(u"delete from remind where rid=?", {_variant_t(static_cast<long>(rid))}));
    } else {
      const COleDateTime start = At(c.then->start);
      COleDateTime time;
      time.SetTime(start.GetHour(), start.GetMinute(), start.GetSecond());
      ASSERT_TRUE(store_.ExecuteUpdate(
          u"update remind set RemindDate=?,RemindTime=?,NumberOfTimes=?,separation=?,message=?,submitted=0 "
          u"where rid=?",
          {_variant_t(static_cast<double>(static_cast<long long>(static_cast<DATE>(start))), VT_DATE),
           _variant_t(static_cast<DATE>(time), VT_DATE), _variant_t(static_cast<long>(c.then->times)),
           _variant_t(static_cast<long>(c.then->separation)), _variant_t(c.then->message),
           _variant_t(static_cast<long>(rid))}));
    }
    if (c.unanswered) {
      SmsServiceSettings nowhere;
      nowhere.port = 1;
      CHttpUrl client(nowhere);
      const COleDateTime from = At({2026, 3, 10, 20, 10, 0});
      EXPECT_TRUE(
          SubmitPendingMessages(store_, client, Account(), from, from + COleDateTimeSpan(1, 0, 0, 0)).unreachable);
    }
    V expected;
    for (std::string r : c.next) expected.push_back(r.replace(r.find("ID"), 2, id));
    EXPECT_EQ(Submit(fake, {2026, 3, 10, 20, 30, 0}, 1), expected);
    EXPECT_EQ(Submit(fake, {2026, 3, 10, 20, 40, 0}, 1), V{}) << "withdrawn once";
  }
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(SubmitTest, ASendCarriesTheMomentTheIdentifierAndTheBracketedSuffixInGbk) {
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  const int rid = remindtest::Insert(store_, {u"Water \u4E2D", {2026, 3, 11, 9, 30, 0}, kRemindOnce, 0, 1, true});
  ASSERT_EQ(Submit(fake, {2026, 3, 10, 20, 0, 0}, 1).size(), 2u);
  auto requests = fake.Requests();
  EXPECT_EQ(requests[1].path, "/edeeserver/sendSMS.do");
  EXPECT_EQ(requests[1].body,
            "UserName=abc123&TimeStamp=202603110930&Password=secret&MobileNumber=13800138000"
            "&MsgContent=Water%20%D6%D0%A1%BEHome%A1%BF&MsgIdentify=" +
                std::to_string(rid));
}

TEST_F(SubmitTest, NothingLeavesWhenMessagesOrSendingAtExitAreOffOrNoAccountIsSet) {
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  const int pending = remindtest::Insert(store_, {u"p", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, true});
  remindtest::Insert(store_, {u"w", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, false, true});
  CMessageSettings off = Account(), quitOff = Account(), noAccount = Account(), shortName = Account();
  off.m_useMessage = 0;
  quitOff.m_quitSend = 0;
  noAccount.m_userPwd.Empty();
  shortName.m_userName = u"abc12";
  for (const CMessageSettings* s : {&off, &quitOff, &noAccount})
    EXPECT_EQ(Submit(fake, {2026, 3, 10, 20, 0, 0}, 1, *s), V{});
  // An account the service cannot have: the withdrawal still goes (a cancel
  // makes no account check), the send does not.
  EXPECT_EQ(Submit(fake, {2026, 3, 10, 20, 0, 0}, 1, shortName), V{"cancel 2"});
  EXPECT_EQ(Submitted(pending), "0");
}

TEST_F(SubmitTest, ARowIsDoneOnlyWhenEveryRequestForItSucceeded) {
  FakeSmsService refusing({"--reply", "sendSMS.do=-1", "--reply", "cancelSms.do=-1"});
  SMS_REQUIRE_FAKE(refusing);
  const int pending = remindtest::Insert(store_, {u"p", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, true});
  const int withdrawn = remindtest::Insert(store_, {u"w", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, false, true});
  EXPECT_EQ(Submit(refusing, {2026, 3, 10, 20, 0, 0}, 1).size(), 3u);
  EXPECT_EQ(Submitted(pending), "0");
  EXPECT_EQ(Submitted(withdrawn), "1");

  // The next exit, with a service that accepts, finishes both.
  FakeSmsService accepting;
  EXPECT_EQ(Submit(accepting, {2026, 3, 10, 21, 0, 0}, 1).size(), 3u);
  EXPECT_EQ(Submitted(pending), "1");
  EXPECT_EQ(Submitted(withdrawn), "0");
}

TEST_F(SubmitTest, AServiceThatDoesNotAnswerEndsThePass) {
  const int a = remindtest::Insert(store_, {u"a", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, true});
  const int b = remindtest::Insert(store_, {u"b", {2026, 3, 11, 10, 0, 0}, kRemindOnce, 0, 1, true});
  SmsServiceSettings nowhere;
  nowhere.port = 1;
  CHttpUrl client(nowhere);
  const COleDateTime from = At({2026, 3, 10, 20, 0, 0});
  SubmissionReport report = SubmitPendingMessages(store_, client, Account(), from, from + COleDateTimeSpan(1, 0, 0, 0));
  EXPECT_TRUE(report.unreachable);
  EXPECT_EQ(report.requests, 1);
  EXPECT_EQ(Submitted(a), "0");
  EXPECT_EQ(Submitted(b), "0");
}

// Another program holds the file's write lock (BEGIN IMMEDIATE) through
// the exit. The pass reads its rows all the same and hands them over; the
// marks wait for the lock once, silently, and the rows stay pending (their
// notes keep the ticks of later runs from texting what the service holds).
TEST_F(SubmitTest, AnotherProgramsWriteLockDoesNotKeepTheExitFromHandingOver) {
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  const int a = remindtest::Insert(store_, {u"a", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, true});
  const int b = remindtest::Insert(store_, {u"b", {2026, 3, 11, 10, 0, 0}, kRemindOnce, 0, 1, true});
  const ReminderFingerprint whichA = remindtest::WhichIn(store_, a), whichB = remindtest::WhichIn(store_, b);
  pv::ado::SetLockWaitForTesting(200);
  struct LockWaitBack {
    ~LockWaitBack() { pv::ado::SetLockWaitForTesting(-1); }
  } lockWaitBack;
  // Another program's connection, in a write transaction.
  sqlite3* other = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(settings_.home().File("qty.tgd").c_str(), &other, SQLITE_OPEN_READWRITE, nullptr));
  struct Close {
    sqlite3* db;
    ~Close() { sqlite3_close_v2(db); }
  } close{other};
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));

  const V sent = Submit(fake, {2026, 3, 10, 20, 0, 0}, 1);
  const std::string ida = std::to_string(a), idb = std::to_string(b);
  EXPECT_EQ(sent, (V{"cancel " + ida, "send 202603110900 " + ida, "cancel " + idb, "send 202603111000 " + idb}));
  const CScheduledMessages notes(store_);
  EXPECT_TRUE(notes.IsHeld(whichA, At({2026, 3, 11, 9, 0, 0})));
  EXPECT_TRUE(notes.IsHeld(whichB, At({2026, 3, 11, 10, 0, 0})));
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr));
  EXPECT_EQ(Submitted(a), "0");
  EXPECT_EQ(Submitted(b), "0");
  EXPECT_TRUE(boxes_.Shown().empty());
}

// The same lock through an exit whose notes say the service holds a send
// of a reminder deleted since its hand-over: the pass reads what the id
// stands for now without the write lock too, and withdraws that send
// after it hands the pending row over, without a box.
TEST_F(SubmitTest, AnotherProgramsWriteLockDoesNotKeepTheExitFromWithdrawingWhatNoReminderWants) {
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  const int gone = remindtest::Insert(store_, {u"g", {2026, 3, 11, 8, 0, 0}, kRemindOnce, 0, 1, true});
  const CScheduledMessages notes(store_);
  notes.NoteHeld(remindtest::WhichIn(store_, gone), At({2026, 3, 11, 8, 0, 0}));
  ASSERT_TRUE(store_.ExecuteSql(u"delete from remind where rid=?", {_variant_t(static_cast<long>(gone))}));
  const int a = remindtest::Insert(store_, {u"a", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, true});
  pv::ado::SetLockWaitForTesting(200);
  struct LockWaitBack {
    ~LockWaitBack() { pv::ado::SetLockWaitForTesting(-1); }
  } lockWaitBack;
  sqlite3* other = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(settings_.home().File("qty.tgd").c_str(), &other, SQLITE_OPEN_READWRITE, nullptr));
  struct Close {
    sqlite3* db;
    ~Close() { sqlite3_close_v2(db); }
  } close{other};
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));

  const std::string idg = std::to_string(gone), ida = std::to_string(a);
  EXPECT_EQ(Submit(fake, {2026, 3, 10, 20, 0, 0}, 1), (V{"cancel " + ida, "send 202603110900 " + ida, "cancel " + idg}));
  for (const CScheduledMessages::HeldUnderId& note : notes.HeldAfter(At({2026, 3, 10, 20, 0, 0})))
    EXPECT_NE(note.rid, gone) << "withdrawn, its note forgotten";
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr));
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(SubmitTest, ARedirectedRequestMarksNothingAndPostsNothingElsewhere) {
  const int pending = remindtest::Insert(store_, {u"p", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, true});
  const int withdrawn = remindtest::Insert(store_, {u"w", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, false, true});
  for (int status : {302, 307}) {
    SCOPED_TRACE(status);
    pvtest::HttpTestServer elsewhere, service;  // elsewhere would accept anything
    const std::string location = "Location: http://127.0.0.1:" + std::to_string(elsewhere.port()) + "/";
    for (int i = 0; i < 3; ++i) {
      service.Script({pvtest::HttpStep::kReply, status, "0", {location}});
      elsewhere.Reply(200, "0");
    }
    SmsServiceSettings at;
    at.port = service.port();
    at.connectTimeoutMs = 2000;
    at.totalTimeoutMs = 5000;
    CHttpUrl client(at);
    const COleDateTime from = At({2026, 3, 10, 20, 0, 0});
    SubmissionReport report =
        SubmitPendingMessages(store_, client, Account(), from, from + COleDateTimeSpan(1, 0, 0, 0));
    EXPECT_TRUE(report.unreachable);
    EXPECT_EQ(report.requests, 1);  // the first redirect ends the pass
    EXPECT_EQ(service.Requests().size(), 1u);
    EXPECT_TRUE(elsewhere.Requests().empty());
    EXPECT_EQ(Submitted(pending), "0");
    EXPECT_EQ(Submitted(withdrawn), "1");
  }
}

TEST_F(SubmitTest, ABoundedPassSendsTheSoonestOccurrencesAndLeavesTheRestPending) {
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  // Every 5 minutes for ever, and a reminder the day after tomorrow.
  const int frequent = remindtest::Insert(store_, {u"f", {2026, 3, 10, 20, 30, 0}, kRemindCountless, 0, 1, true});
  const int once = remindtest::Insert(store_, {u"o", {2026, 3, 12, 9, 0, 0}, kRemindOnce, 0, 1, true});
  const int withdrawn = remindtest::Insert(store_, {u"w", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, false, true});
  struct Case {
    int maxRequests;
    V requests;  // F, O and W stand for the identifiers
    bool cutShort;
  };
  const Case cases[] = {
      {1, {"cancel W"}, true},
      {4, {"cancel W", "cancel F", "send 202603102030 F", "send 202603102035 F"}, true},
      {100, {}, true},  // the exit's bound: checked by its size below
  };
  auto name = [&](std::string r) {
    for (auto [k, id] : {std::pair{'F', frequent}, std::pair{'O', once}, std::pair{'W', withdrawn}})
      if (r.back() == k) r.replace(r.size() - 1, 1, std::to_string(id));
    return r;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxRequests);
    ASSERT_TRUE(store_.ExecuteSql(u"update remind set submitted=0 where message<>0"));
    ASSERT_TRUE(store_.ExecuteSql(u"update remind set submitted=1 where message=0"));
    SubmissionLimits limits;
    limits.maxRequests = c.maxRequests;
    std::vector<std::pair<int, int>> progress;
    limits.progress = [&](int made, int planned) { progress.emplace_back(made, planned); };
    const size_t before = fake.Requests().size();
    CHttpUrl client(fake.Settings());
    const COleDateTime from = At({2026, 3, 10, 20, 0, 0});
    SubmissionReport report =
        SubmitPendingMessages(store_, client, Account(), from, from + COleDateTimeSpan(7, 0, 0, 0), limits);
    V got;
    auto all = fake.Requests();
    for (size_t i = before; i < all.size(); ++i) got.push_back(Summary(all[i]));
    EXPECT_EQ(report.cutShort, c.cutShort);
    EXPECT_EQ(report.requests, static_cast<int>(got.size()));
    ASSERT_EQ(progress.size(), got.size());
    for (size_t i = 0; i < progress.size(); ++i)
      EXPECT_EQ(progress[i], (std::pair<int, int>(static_cast<int>(i), static_cast<int>(got.size()))));
    if (!c.requests.empty()) {
      V expected;
      for (const auto& r : c.requests) expected.push_back(name(r));
      EXPECT_EQ(got, expected);
    } else {
      // The withdrawal, the series' cancel and its 98 soonest occurrences.
      ASSERT_EQ(got.size(), 100u);
      EXPECT_EQ(got.back(), name("send 202603110435 F"));
    }
    EXPECT_EQ(Submitted(once), "0");  // left for the next exit
    EXPECT_EQ(Submitted(frequent), "0");
  }
}

TEST_F(SubmitTest, APassStopsAtItsTimeLimitAndLeavesTheRestPending) {
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  pv::FakeClockScope clock;
  const int a = remindtest::Insert(store_, {u"a", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, true});
  const int b = remindtest::Insert(store_, {u"b", {2026, 3, 11, 10, 0, 0}, kRemindOnce, 0, 1, true});
  SubmissionLimits limits;
  limits.timeLimit = std::chrono::milliseconds(2500);
  // Each request takes a second of the clock.
  limits.progress = [](int, int) { pv::Clock::AdvanceBy(1000); };
  CHttpUrl client(fake.Settings());
  const COleDateTime from = At({2026, 3, 10, 20, 0, 0});
  SubmissionReport report =
      SubmitPendingMessages(store_, client, Account(), from, from + COleDateTimeSpan(1, 0, 0, 0), limits);
  EXPECT_TRUE(report.cutShort);
  EXPECT_EQ(report.requests, 3);
  EXPECT_EQ(Submitted(a), "1");
  EXPECT_EQ(Submitted(b), "0");  // its cancel went, its send did not
  EXPECT_EQ(Summary(fake.Requests().back()), "cancel " + std::to_string(b));
}

// With settings that cannot be saved no note of a hand-over reaches the
// next session, so a row goes only when the database marks it done: not
// while the database is read-only, and never in part, when the pass's
// bound leaves some of its occurrences out (a later session would text
// those the service holds). Otherwise the same row goes whole.
TEST_F(SubmitTest, WithSettingsThatCannotBeSavedARowIsHandedOverOnlyWholeAndMarkedDone) {
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  // Three days from tomorrow at 09:00: the whole series is in a week.
  const int rid = remindtest::Insert(store_, {u"r", {2026, 3, 11, 9, 0, 0}, kRemindThrice, 8, 1, true});
  const std::string id = std::to_string(rid);
  struct Case {
    const char* what;
    bool databaseReadOnly;
    int maxRequests;
    V requests;
    const char* submitted;
  };
  const Case cases[] = {
      {"the database writable, room for all", false, 0,
       {"cancel " + id, "send 202603110900 " + id, "send 202603120900 " + id, "send 202603130900 " + id}, "1"},
      {"room for a part of the row", false, 3, {}, "0"},
      {"the database read-only", true, 0, {}, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Opened read-only as a full disk opens it, by a store of its own.
    std::optional<CDataStore> readOnly;
    if (c.databaseReadOnly) {
      ASSERT_TRUE(store_.CloseDatabase());
      pv::ado::SimulateFullDiskAtNextOpenForTesting();
      readOnly.emplace();
      ASSERT_EQ(readOnly->OpenDatabase(), 2);
      ASSERT_TRUE(readOnly->IsReadOnly());
    }
    CDataStore& store = readOnly ? *readOnly : store_;
    smstest::SimulateFullDisk(true);
    SubmissionLimits limits;
    limits.maxRequests = c.maxRequests;
    const size_t before = fake.Requests().size();
    CHttpUrl client(fake.Settings());
    const COleDateTime from = At({2026, 3, 10, 20, 0, 0});
    SubmitPendingMessages(store, client, Account(), from, from + COleDateTimeSpan(7, 0, 0, 0), limits);
    smstest::SimulateFullDisk(false);
    V got;
    const auto all = fake.Requests();
    for (size_t i = before; i < all.size(); ++i) got.push_back(Summary(all[i]));
    EXPECT_EQ(got, c.requests);
    EXPECT_EQ(Submitted(rid), c.submitted);
    if (readOnly) {
      readOnly.reset();
      ASSERT_EQ(store_.OpenDatabase(), 2);
    }
    ASSERT_TRUE(store_.ExecuteSql(u"update remind set submitted=0"));
  }
}

// With settings that cannot be saved and the database read-only neither
// the notes nor the row's mark reach the next session, whose ticks would
// text again whatever the service holds: the row waits, and what is still
// to come goes once, from the next session.
TEST_F(SubmitTest, WithSettingsThatCannotBeSavedAndTheDatabaseReadOnlyARowWaitsForTheNextSession) {
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  const int rid = remindtest::Insert(store_, {u"r", {2026, 3, 11, 9, 0, 0}, kRemindThrice, 8, 1, true});
  const int withdrawn = remindtest::Insert(store_, {u"w", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, false, true});
  const std::string id = std::to_string(rid), gone = std::to_string(withdrawn);
  ASSERT_TRUE(store_.CloseDatabase());
  pv::ado::SimulateFullDiskAtNextOpenForTesting();
  {
    CDataStore readOnly;
    ASSERT_EQ(readOnly.OpenDatabase(), 2);
    ASSERT_TRUE(readOnly.IsReadOnly());
    boxes_.Clear();
    smstest::SimulateFullDisk(true);
    CHttpUrl client(fake.Settings());
    const COleDateTime from = At({2026, 3, 10, 20, 0, 0});
    SubmitPendingMessages(readOnly, client, Account(), from, from + COleDateTimeSpan(7, 0, 0, 0));
    smstest::SimulateFullDisk(false);
  }
  V first;
  for (const auto& r : fake.Requests()) first.push_back(Summary(r));
  EXPECT_EQ(first, V{"cancel " + gone});  // a cancel needs no mark to be sound: it is made again
  EXPECT_EQ(Submitted(rid), "0");
  EXPECT_EQ(Submitted(withdrawn), "1");
  for (const auto& box : boxes_.Shown()) ADD_FAILURE() << "told at exit: " << pv::Utf16ToUtf8(box.text);

  // The next session's exit, with both writable: each occurrence once.
  ASSERT_EQ(store_.OpenDatabase(), 2);
  EXPECT_EQ(Submit(fake, {2026, 3, 10, 21, 0, 0}, 7), (V{"cancel " + gone, "cancel " + id, "send 202603110900 " + id,
                                                         "send 202603120900 " + id, "send 202603130900 " + id}));
  EXPECT_EQ(Submitted(rid), "1");
  EXPECT_EQ(Submitted(withdrawn), "0");
}

// The notes say the service holds a send under the id of a flagged,
// handed-over (submitted) reminder that they were not made for: the
// reminder moved since in a file put back from a backup, changed by
// another program, or an older settings file come back. The exit's cancel
// of the id withdraws that send and the reminder's own hand-over with it:
// once the service took it, the same pass hands the reminder over again
// (its cancel just went). A cancel the service refused leaves the row as
// it was.
TEST_F(SubmitTest, AHandedOverReminderWhoseSendsTheExitWithdrewIsHandedOverAgain) {
  FakeSmsService fake, refusing({"--reply", "cancelSms.do=-1"});
  SMS_REQUIRE_FAKE(fake);
  SMS_REQUIRE_FAKE(refusing);
  const Row row{u"x", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, true, true};
  const int rid = remindtest::Insert(store_, row);
  const std::string id = std::to_string(rid);
  const COleDateTime moved = At({2026, 3, 11, 9, 30, 0});
  const CScheduledMessages notes(store_);
  notes.NoteHeld(ReminderFingerprint::Of(rid, u"x", moved, kRemindOnce, 0), moved);

  EXPECT_EQ(Submit(refusing, {2026, 3, 10, 20, 0, 0}, 1), V{"cancel " + id});
  EXPECT_EQ(Submitted(rid), "1") << "refused: nothing was withdrawn";
  EXPECT_EQ(Submit(fake, {2026, 3, 10, 20, 10, 0}, 1), (V{"cancel " + id, "send 202603110900 " + id}));
  EXPECT_EQ(Submitted(rid), "1");
  EXPECT_TRUE(notes.IsHeld(remindtest::Which(rid, row), At(row.start)));
  EXPECT_EQ(Submit(fake, {2026, 3, 10, 20, 20, 0}, 1), V{});
  EXPECT_TRUE(boxes_.Shown().empty());
}

// A cancel of sends no reminder wants that the service refuses keeps the
// notes that asked for it: the next exit asks again, and once the service
// took it the exit after asks no more.
TEST_F(SubmitTest, AWithdrawalTheServiceRefusedIsAskedAgainAtTheNextExit) {
  FakeSmsService fake, refusing({"--reply", "cancelSms.do=-1"});
  SMS_REQUIRE_FAKE(fake);
  SMS_REQUIRE_FAKE(refusing);
  const Row gone{u"g", {2026, 3, 11, 8, 0, 0}, kRemindOnce, 0, 1, true};
  const int rid = remindtest::Insert(store_, gone);
  CScheduledMessages(store_).NoteHeld(remindtest::Which(rid, gone), At(gone.start));
  ASSERT_TRUE(store_.ExecuteSql(u"delete from remind where rid=?", {_variant_t(static_cast<long>(rid))}));
  const std::string id = std::to_string(rid);
  EXPECT_EQ(Submit(refusing, {2026, 3, 10, 20, 0, 0}, 1), V{"cancel " + id});
  EXPECT_EQ(Submit(refusing, {2026, 3, 10, 20, 10, 0}, 1), V{"cancel " + id});
  EXPECT_EQ(Submit(fake, {2026, 3, 10, 20, 20, 0}, 1), V{"cancel " + id});
  EXPECT_EQ(Submit(fake, {2026, 3, 10, 20, 30, 0}, 1), V{});
}

// What the notes say the service holds for a handed-over reminder is
// withdrawn only when no reminder wants it: not the reminder's own send
// because a note of another reminder of its id is kept aside beside its
// own, nor the sends of a row another program made unreadable (nothing
// says it is not wanted); a switched-off reminder's are.
TEST_F(SubmitTest, ANoteBesideAHandedOverRemindersOwnOrAnUnreadableRowWithdrawsNothing) {
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  enum class Then { kNoteAsideBesideItsOwn, kDateMissing, kTextForACount, kSwitchedOff };
  struct Case {
    const char* what;
    Then then;
    bool withdrawn;
  };
  const Case cases[] = {
      {"a note of another reminder of its id kept aside beside its own", Then::kNoteAsideBesideItsOwn, false},
      {"its date made empty by another program", Then::kDateMissing, false},
      {"its repeat count made text by another program", Then::kTextForACount, false},
      {"switched off", Then::kSwitchedOff, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(store_.ExecuteSql(u"delete from remind"));
    CTKRegistryManager(HKEY_CURRENT_USER)
        .WriteProfileString(CScheduledMessages::SectionFor(store_.Identity()).GetString(), nullptr, nullptr);
    smstest::DropNotes(CScheduledMessages::SectionFor(store_.Identity()));
    const Row row{u"h", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, true, true};
    const int rid = remindtest::Insert(store_, row);
    const CScheduledMessages notes(store_);
    if (c.then == Then::kNoteAsideBesideItsOwn) {
      const COleDateTime later = At({2026, 3, 11, 10, 0, 0});
      notes.NoteHeld(ReminderFingerprint::Of(rid, u"before", later, kRemindOnce, 0), later);
    }
    notes.NoteHeld(remindtest::Which(rid, row), At(row.start));
    // Another program's connection changes the row.
    auto otherProgram = [&](const std::string& set) {
      sqlite3* other = nullptr;
      ASSERT_EQ(SQLITE_OK,
                sqlite3_open_v2(settings_.home().File("qty.tgd").c_str(), &other, SQLITE_OPEN_READWRITE, nullptr));
      const std::string sql = "update remind set " + set + " where rid=" + std::to_string(rid);
      EXPECT_EQ(SQLITE_OK, sqlite3_exec(other, sql.c_str(), nullptr, nullptr, nullptr)) << sqlite3_errmsg(other);
      sqlite3_close_v2(other);
    };
    switch (c.then) {
      case Then::kNoteAsideBesideItsOwn: {
        bool aside = false;
        for (const CScheduledMessages::HeldUnderId& note : notes.HeldAfter(At({2026, 3, 10, 20, 0, 0})))
          aside = aside || note.aside;
        ASSERT_TRUE(aside);
        break;
      }
      case Then::kDateMissing:
        ASSERT_NO_FATAL_FAILURE(otherProgram("RemindDate=NULL"));
        break;
      case Then::kTextForACount:
        ASSERT_NO_FATAL_FAILURE(otherProgram("NumberOfTimes='two'"));
        break;
      case Then::kSwitchedOff:
        ASSERT_NO_FATAL_FAILURE(otherProgram("effect=0"));
        break;
    }
    EXPECT_EQ(Submit(fake, {2026, 3, 10, 20, 0, 0}, 1), c.withdrawn ? V{"cancel " + std::to_string(rid)} : V{});
  }
  EXPECT_TRUE(boxes_.Shown().empty());
}

}  // namespace
