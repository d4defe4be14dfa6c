// Tries of a text that may have reached the service, counted across
// sessions: a try is noted in the settings file as its request's
// connection is made (not before: a text queued behind it is no try), so
// a kill while it is under way, or an exit's request cut, leaves the
// sessions after to send it at most once more; a try the service
// certainly never had (an error status, no connection) is no try, and the
// text stays owed. Against a loopback server scripted request by request.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/messages/httpurl.h"
#include "app/messages/scheduledmessages.h"
#include "app/messages/servicemessenger.h"
#include "app/messages/submitpending.h"
#include "app/messages/textledger.h"
#include "app/messages/unansweredtexts.h"
#include "fake_sms_service.h"
#include "platform/base/clock.h"
#include "platform/base/utf.h"
#include "platform/system/registry.h"
#include "remind_fixture.h"
#include "sms_fixture.h"
#include "tests/platform/shell/http_server.h"

namespace {

using remindtest::At;
using remindtest::Moment;
using remindtest::Row;

// The notes of the store's database as a kill would leave them: what the
// ledger committed, one "name=text" a line.
std::string NotesKeptNow(const CDataStore& store) {
  std::string kept;
  for (const CTextLedger::Entry& entry : CTextLedger::Entries(CScheduledMessages::SectionFor(store.Identity())))
    kept += pv::Utf16ToUtf8(entry.name.GetString()) + "=" + pv::Utf16ToUtf8(entry.text.GetString()) + "\n";
  return kept;
}

// Points the settings at a loopback server; its requests end within a
// second when it holds them.
void UseServer(const pvtest::HttpTestServer& server) {
  SmsServiceSettings service;
  service.port = server.port();
  service.connectTimeoutMs = 1000;
  service.totalTimeoutMs = 1000;
  smstest::StoreServiceSettings(service);
}

// The texts (sends now) among a server's requests.
int Texts(pvtest::HttpTestServer& server) {
  int texts = 0;
  for (const pvtest::RecordedRequest& r : server.Requests())
    if (r.path == "/edeeserver/sendSMS.do" && r.body.find("TimeStamp=&") != std::string::npos) ++texts;
  return texts;
}

class TriesAcrossSessionsTest : public ::testing::Test {
 protected:
  TriesAcrossSessionsTest() { EXPECT_GE(store_.OpenDatabase(), 1); }

  // A start after a session that ended with its ticks through 08:00:00,
  // texting what that one owed through a messenger of its own; the
  // session ends once its requests have.
  void Start(const Moment& now, int arrivals = 1) {
    CUnansweredTexts unanswered;
    CServiceMessenger messenger([] { return true; }, [] { return HWND(nullptr); });
    TextOwedAfterKill(store_, messenger, smstest::Account(), At({2026, 3, 10, 8, 0, 0}), At(now), &unanswered,
                      arrivals);
    messenger.FinishQueued(pv::Clock::TickCount64() + 30000);
  }

  smstest::SettingsHome settings_;
  pv::MessageBoxRecorder boxes_;
  CDataStore store_;
};

// A start texts two reminders a killed session owed; the service holds the
// first text without answering. As the service has it, the settings file
// already counts it as a try, and the text queued behind it (not made) is
// none. Then the service goes away (the held request cut, the one behind
// it not made): the first may have arrived, the second certainly did not.
// The next start's try of the first is cut: tried a second time, it is
// given up (the second, behind it in its batch, is not made). The start
// after that (the service answering) texts the second alone. The first
// reached the service twice, the second once.
TEST_F(TriesAcrossSessionsTest, ATryCountsFromTheMomentItsRequestConnectsAndNotBefore) {
  const Row first{u"first", {2026, 3, 10, 8, 10, 0}, kRemindOnce, -1, 1, true};
  const Row behind{u"behind", {2026, 3, 10, 8, 11, 0}, kRemindOnce, -1, 1, true};
  const int firstRid = remindtest::Insert(store_, first);
  const int behindRid = remindtest::Insert(store_, behind);
  const ReminderFingerprint firstWhich = remindtest::Which(firstRid, first);
  const ReminderFingerprint behindWhich = remindtest::Which(behindRid, behind);
  const CScheduledMessages notes(store_);
  const std::string firstTries = "tries" + std::to_string(firstRid);
  const std::string behindTries = "tries" + std::to_string(behindRid);

  {
    auto held = std::make_unique<pvtest::HttpTestServer>();
    held->Hang();
    UseServer(*held);
    CUnansweredTexts unanswered;
    CServiceMessenger messenger([] { return true; }, [] { return HWND(nullptr); });
    TextOwedAfterKill(store_, messenger, smstest::Account(), At({2026, 3, 10, 8, 0, 0}),
                      At({2026, 3, 10, 8, 20, 0}), &unanswered, 0);
    // Waits for the service to have the first text.
    for (int i = 0; i < 2000 && held->Requests().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(held->Requests().size(), 1u);
    const std::string kept = NotesKeptNow(store_);
    EXPECT_NE(kept.find(firstTries), std::string::npos) << "the try under way is kept";
    EXPECT_EQ(kept.find(behindTries), std::string::npos) << "a text not made yet is no try";
    held.reset();  // the service goes away: the held text cut, the next refused a connection
    messenger.FinishQueued(pv::Clock::TickCount64() + 30000);
  }
  EXPECT_EQ(notes.TriesMayHaveArrived(firstWhich, At(first.start)), 1);
  EXPECT_EQ(notes.TriesMayHaveArrived(behindWhich, At(behind.start)), 0);
  EXPECT_FALSE(notes.IsHeld(firstWhich, At(first.start)));
  EXPECT_FALSE(notes.IsHeld(behindWhich, At(behind.start)));

  {
    pvtest::HttpTestServer cutting;
    cutting.Script({pvtest::HttpStep::kCloseWithoutReply});
    UseServer(cutting);
    // As a tick's tries of them: the session itself counts none.
    Start({2026, 3, 10, 8, 21, 0}, 0);
    EXPECT_EQ(Texts(cutting), 1);
  }
  EXPECT_TRUE(notes.IsHeld(firstWhich, At(first.start))) << "given up after two tries that may have arrived";
  EXPECT_FALSE(notes.IsHeld(behindWhich, At(behind.start)));
  EXPECT_EQ(notes.TriesMayHaveArrived(behindWhich, At(behind.start)), 0);

  {
    pvtest::HttpTestServer answering;
    answering.Reply(200, "0");
    UseServer(answering);
    Start({2026, 3, 10, 8, 22, 0});
    ASSERT_EQ(answering.Requests().size(), 1u);
    EXPECT_NE(answering.Requests()[0].body.find("behind"), std::string::npos);
  }
  EXPECT_TRUE(notes.IsHeld(behindWhich, At(behind.start)));
  EXPECT_EQ(NotesKeptNow(store_).find("tries"), std::string::npos) << "texted: its tries forgotten";
  EXPECT_TRUE(boxes_.Shown().empty());
}

// The exit's request of a reminder's occurrence (a text owed now, or a
// send handed over for its moment, after a cancel) meets the service as
// each case says; then the sessions after try its text, each session's
// service cutting it, until the service answers. A request the service may
// have (cut) counts: the occurrence reaches the service twice in all. One
// it certainly never had (an error status, a send refused) does not: the
// text is still owed after it and reaches the service twice from the
// sessions after. Nor does a later session's try met with an error status.
TEST_F(TriesAcrossSessionsTest, AnExitsRequestCountsAsATryOnlyWhenTheServiceMayHaveIt) {
  using Step = pvtest::HttpStep;
  struct Case {
    const char* what;
    Moment due;
    std::vector<Step> exit;  // the exit's requests, in order
    int reached;             // requests of the occurrence that may have reached the service
    Step next = {Step::kCloseWithoutReply};  // the first session after meets its try so
  };
  const Step cut{Step::kCloseWithoutReply};
  const Step taken{Step::kReply, 200, "0"};
  const Step status{Step::kReply, 503, ""};
  const Step refused{Step::kReply, 200, "-1"};
  const Case cases[] = {
      {"owed now, cut", {2026, 3, 10, 8, 8, 20}, {cut}, 2},
      {"handed over, cut", {2026, 3, 10, 8, 16, 5}, {taken, cut}, 2},
      {"owed now, an error status", {2026, 3, 10, 8, 8, 20}, {status}, 2},
      {"handed over, an error status", {2026, 3, 10, 8, 16, 5}, {taken, status}, 2},
      {"handed over, refused", {2026, 3, 10, 8, 16, 5}, {taken, refused}, 2},
      {"owed now, cut; the next try an error status", {2026, 3, 10, 8, 8, 20}, {cut}, 2, status},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(store_.ExecuteSql(u"delete from remind", {}));
    const Row row{u"due", c.due, kRemindOnce, -1, 1, true};
    const int rid = remindtest::Insert(store_, row);
    const ReminderFingerprint which = remindtest::Which(rid, row);
    const CScheduledMessages notes(store_);
    for (int earlier = 1; earlier <= rid; ++earlier) notes.Forget(earlier);  // the cases before, gone
    notes.NoteTriesMayHaveArrived(which, At(c.due), 0);
    const bool mayHaveIt = c.exit.back().kind == Step::kCloseWithoutReply;
    int reached = mayHaveIt ? 1 : 0;
    {
      pvtest::HttpTestServer service;
      for (const Step& step : c.exit) service.Script(step);
      UseServer(service);
      CHttpUrl client(SmsServiceSettings::Load());
      // The quit at 08:08:42, the ticks having fired through 08:08:00.
      const COleDateTime quit = At({2026, 3, 10, 8, 8, 42});
      SubmitPendingMessages(store_, client, smstest::Account(), quit, quit + COleDateTimeSpan(1, 0, 0, 0),
                            SubmissionLimits::Unbounded(), At({2026, 3, 10, 8, 8, 0}));
      EXPECT_EQ(service.Requests().size(), c.exit.size());
    }
    EXPECT_FALSE(notes.IsHeld(which, At(c.due)));
    EXPECT_EQ(notes.TriesMayHaveArrived(which, At(c.due)), reached);
    // The sessions after, each as a tick's try, the service cutting it; at
    // most three of them.
    for (int session = 0; session < 3 && !notes.IsHeld(which, At(c.due)); ++session) {
      pvtest::HttpTestServer service;
      service.Script(session == 0 ? c.next : cut);
      UseServer(service);
      Start({2026, 3, 10, 8, 20, session}, 0);
      if (session > 0 || c.next.kind == Step::kCloseWithoutReply) reached += Texts(service);
    }
    EXPECT_TRUE(notes.IsHeld(which, At(c.due)));
    EXPECT_EQ(reached, c.reached);
  }
  EXPECT_TRUE(boxes_.Shown().empty());
}

// The exit hands a reminder's coming occurrences over after a cancel of
// its id, while what the ticks owed is left to the next session (their
// note from before an occurrence a start texted since). The cancel
// withdraws the sends the service holds for later; a note up to the
// quit's minute tells of a text already made, which the next start, owing
// from before it, must not send again. A note of a send after the quit's
// minute goes with the cancel. The sends handed over are refused, so that
// no note of theirs covers the noted occurrence.
TEST_F(TriesAcrossSessionsTest, AnExitsCancelBeforeAHandOverKeepsTheNoteOfWhatWasTexted) {
  using Step = pvtest::HttpStep;
  const Step taken{Step::kReply, 200, "0"};
  const Step refused{Step::kReply, 200, "-1"};
  struct Case {
    const char* what;
    Moment noted;       // the occurrence noted held before the exit
    bool heldAfter;     // the noted occurrence is held after the exit
    int textsAfter;     // the next start's texts; -1: not looked at
  };
  const Case cases[] = {
      {"texted before the quit", {2026, 3, 10, 8, 5, 0}, true, 0},
      {"handed over for later", {2026, 3, 10, 9, 5, 0}, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(store_.ExecuteSql(u"delete from remind", {}));
    // Hourly, three times: 08:05, 09:05, 10:05.
    const Row row{u"hourly", {2026, 3, 10, 8, 5, 0}, kRemindThrice, 3, 1, true};
    const int rid = remindtest::Insert(store_, row);
    const ReminderFingerprint which = remindtest::Which(rid, row);
    const CScheduledMessages notes(store_);
    for (int earlier = 1; earlier <= rid; ++earlier) notes.Forget(earlier);  // the cases before, gone
    notes.NoteHeld(which, At(c.noted));
    {
      pvtest::HttpTestServer service;
      for (const Step& step : {taken, refused, refused}) service.Script(step);  // the cancel, the two sends
      UseServer(service);
      CHttpUrl client(SmsServiceSettings::Load());
      // The quit at 08:08:42, the ticks' note standing at 08:00:00.
      const COleDateTime quit = At({2026, 3, 10, 8, 8, 42});
      SubmitPendingMessages(store_, client, smstest::Account(), quit, quit + COleDateTimeSpan(1, 0, 0, 0),
                            SubmissionLimits::Unbounded(), At({2026, 3, 10, 8, 0, 0}));
      ASSERT_EQ(service.Requests().size(), 3u);
      EXPECT_NE(service.Requests()[0].path.find("cancelSms.do"), std::string::npos);
    }
    EXPECT_EQ(notes.IsHeld(which, At(c.noted)), c.heldAfter);
    if (c.textsAfter < 0) continue;
    pvtest::HttpTestServer answering;
    answering.Reply(200, "0");
    UseServer(answering);
    Start({2026, 3, 10, 8, 20, 0}, 0);
    EXPECT_EQ(Texts(answering), c.textsAfter) << "the next start owes from 08:00:00";
  }
  EXPECT_TRUE(boxes_.Shown().empty());
}

// A retry of a tick's text that got no answer finds another text of the
// same occurrence still queued (a tick fired it again): that one's answer
// notes it, and its giving up would forget the tries the retry's own text
// then counts from. The retry makes no request of it; the queued text is
// the one that goes.
TEST_F(TriesAcrossSessionsTest, ARetryMakesNoTextOfAnOccurrenceWhoseTextStillWaits) {
  const Row row{u"due", {2026, 3, 10, 8, 10, 0}, kRemindOnce, -1, 1, true};
  const int rid = remindtest::Insert(store_, row);
  const ReminderFingerprint which = remindtest::Which(rid, row);
  const CScheduledMessages notes(store_);
  notes.NoteTriesMayHaveArrived(which, At(row.start), 1);  // its first try was cut
  CUnansweredTexts unanswered;
  bool queuedAnswered = false;
  // Queued as a tick queues it, its request not made yet.
  CUnansweredTexts::Callbacks queued =
      unanswered.Queued(rid, At(row.start), [&] { queuedAnswered = true; }, 1);
  EXPECT_TRUE(unanswered.Pending(rid, At(row.start)));
  pvtest::HttpTestServer cutting;
  cutting.Script({pvtest::HttpStep::kCloseWithoutReply});
  UseServer(cutting);
  {
    CServiceMessenger messenger([] { return true; }, [] { return HWND(nullptr); });
    const std::map<int, int> only{{rid, 1}};
    TextOwedAfterKill(store_, messenger, smstest::Account(), At({2026, 3, 10, 8, 9, 59}),
                      At({2026, 3, 10, 8, 11, 0}), &unanswered, 0, &only);
    messenger.FinishQueued(pv::Clock::TickCount64() + 30000);
  }
  EXPECT_EQ(Texts(cutting), 0);
  EXPECT_EQ(notes.TriesMayHaveArrived(which, At(row.start)), 1);
  queued.accepted();  // the queued text answered
  EXPECT_TRUE(queuedAnswered);
  EXPECT_FALSE(unanswered.Pending(rid, At(row.start)));
  EXPECT_TRUE(boxes_.Shown().empty());
}

}  // namespace
