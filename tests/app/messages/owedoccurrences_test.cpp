// Several occurrences of one reminder owed at once: each goes as a text of
// its own, once, whichever path texts what is owed (a start after a kill,
// a tick's try of what the service did not take, the exit), also where a
// later occurrence of the reminder is noted held already.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/messages/httpurl.h"
#include "app/messages/scheduledmessages.h"
#include "app/messages/submitpending.h"
#include "app/messages/unansweredtexts.h"
#include "fake_sms_service.h"
#include "remind_fixture.h"
#include "sms_fixture.h"

// Named: the test programs are built as unity sources.
namespace owedoccurrencestest {

using remindtest::At;
using remindtest::Moment;
using remindtest::Row;

// Counts the texts; the service refuses each with an error status, so each
// stays owed in CUnansweredTexts with the occurrence it was made for.
class RefusingMessenger : public CReminderMessenger {
 public:
  void SendTextMessage(const CString&, const CString&, const CString&, const CString&, Accepted,
                       Unanswered unanswered) override {
    ++texts;
    if (unanswered) unanswered(false);
  }
  void CancelTextMessage(const CString&, const CString&, int, ReplyHandler) override {}
  void FinishQueued(std::uint64_t) override {}
  int texts = 0;
};

// A series every five minutes from 08:00.
const Row kSeries{u"every five minutes", {2026, 3, 10, 8, 0, 0}, kRemindCountless, 0, 1, true};

std::string Hm(const COleDateTime& t) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", t.GetHour(), t.GetMinute());
  return text;
}

std::vector<std::string> Hms(const std::vector<Moment>& moments) {
  std::vector<std::string> out;
  for (const Moment& m : moments) out.push_back(Hm(At(m)));
  return out;
}

enum class Path { kStartAfterAKill, kTickTry };

struct OwedCase {
  const char* name;
  Path path;
  std::vector<Moment> owed;  // the occurrences owed, oldest first
  // A later occurrence a tick texted and the service took meanwhile: the
  // owed ones are noted owed, and its note covers none of them.
  std::optional<Moment> heldLater;
};

void PrintTo(const OwedCase& c, std::ostream* os) { *os << c.name; }

class OwedOccurrences : public ::testing::TestWithParam<OwedCase> {
 protected:
  OwedOccurrences() { EXPECT_GE(store_.OpenDatabase(), 1); }

  smstest::SettingsHome settings_;
  pv::MessageBoxRecorder boxes_;
  CDataStore store_;
};

// Each owed occurrence is texted once, the latest first, and each is owed
// on its own when the service refuses it; one owed occurrence goes as
// before. A start after a kill texts the window since the killed session's
// note; a tick's try the texts it took back, each with its own count.
TEST_P(OwedOccurrences, EachGoesAsATextOfItsOwnOnce) {
  const OwedCase& c = GetParam();
  const int rid = remindtest::Insert(store_, kSeries);
  const ReminderFingerprint which = remindtest::Which(rid, kSeries);
  const CScheduledMessages notes(store_);
  const COleDateTime firedThrough = At(c.owed.front()) - COleDateTimeSpan(0, 0, 0, 1);
  const COleDateTime now = At(c.heldLater ? *c.heldLater : c.owed.back()) + COleDateTimeSpan(0, 0, 0, 1);
  if (c.heldLater) {
    for (const Moment& m : c.owed) notes.NoteOwed(which, At(m));
    notes.NoteHeld(which, At(*c.heldLater));
  }

  RefusingMessenger messenger;
  CUnansweredTexts unanswered;
  if (c.path == Path::kStartAfterAKill) {
    TextOwedAfterKill(store_, messenger, smstest::Account(), firedThrough, now, &unanswered, 1);
  } else {
    // The session's own texts, refused before: taken back to be tried.
    CUnansweredTexts session;
    for (const Moment& m : c.owed) {
      CUnansweredTexts::Callbacks queued = session.Queued(rid, At(m), nullptr);
      queued.unanswered(false);
    }
    const std::map<int, CUnansweredTexts::Owed> taken = session.TakeOwed(now);
    const std::map<int, int> rows{{rid, 0}};
    bool read = false;
    TextOwedAfterKill(store_, messenger, smstest::Account(), firedThrough, now, &unanswered, 0, &rows, &read,
                      nullptr, &taken);
    EXPECT_TRUE(read);
  }
  EXPECT_EQ(messenger.texts, static_cast<int>(c.owed.size()));
  std::vector<std::string> texted;
  for (const auto& [id, owed] : unanswered.TakeOwed(now))
    for (const auto& [when, arrivals] : owed.each) texted.push_back(Hm(when));
  EXPECT_EQ(texted, Hms(c.owed)) << "each owed occurrence, once";
  // Refused: each is still owed on its own, whatever the later note says.
  std::vector<std::string> noted;
  for (const COleDateTime& when : notes.OwedNoted(which)) noted.push_back(Hm(when));
  EXPECT_EQ(noted, Hms(c.owed));
  EXPECT_TRUE(boxes_.Shown().empty());
}

const OwedCase kOwedCases[] = {
    {"StartOne", Path::kStartAfterAKill, {{2026, 3, 10, 8, 5, 0}}, std::nullopt},
    {"StartTwo", Path::kStartAfterAKill, {{2026, 3, 10, 8, 5, 0}, {2026, 3, 10, 8, 10, 0}}, std::nullopt},
    {"StartThree",
     Path::kStartAfterAKill,
     {{2026, 3, 10, 8, 5, 0}, {2026, 3, 10, 8, 10, 0}, {2026, 3, 10, 8, 15, 0}},
     std::nullopt},
    {"StartTwoBeforeOneHeld",
     Path::kStartAfterAKill,
     {{2026, 3, 10, 8, 5, 0}, {2026, 3, 10, 8, 10, 0}},
     Moment{2026, 3, 10, 8, 15, 0}},
    {"TryOne", Path::kTickTry, {{2026, 3, 10, 8, 5, 0}}, std::nullopt},
    {"TryTwo", Path::kTickTry, {{2026, 3, 10, 8, 5, 0}, {2026, 3, 10, 8, 10, 0}}, std::nullopt},
    {"TryThree",
     Path::kTickTry,
     {{2026, 3, 10, 8, 5, 0}, {2026, 3, 10, 8, 10, 0}, {2026, 3, 10, 8, 15, 0}},
     std::nullopt},
    {"TryTwoBeforeOneHeld",
     Path::kTickTry,
     {{2026, 3, 10, 8, 5, 0}, {2026, 3, 10, 8, 10, 0}},
     Moment{2026, 3, 10, 8, 15, 0}},
};

INSTANTIATE_TEST_SUITE_P(Paths, OwedOccurrences, ::testing::ValuesIn(kOwedCases),
                         [](const ::testing::TestParamInfo<OwedCase>& info) { return std::string(info.param.name); });

// The notes keep each occurrence's tries and owed mark on its own: a
// later occurrence tried or held leaves an earlier one's count as it was.
TEST_F(OwedOccurrences, TheNotesKeepEachOccurrencesTriesOnItsOwn) {
  const int rid = remindtest::Insert(store_, kSeries);
  const ReminderFingerprint which = remindtest::Which(rid, kSeries);
  const CScheduledMessages notes(store_);
  const COleDateTime five = At({2026, 3, 10, 8, 5, 0}), ten = At({2026, 3, 10, 8, 10, 0}),
                     fifteen = At({2026, 3, 10, 8, 15, 0});
  notes.NoteTriesMayHaveArrived(which, five, 1);
  notes.NoteTriesMayHaveArrived(which, ten, 1);
  notes.NoteOwed(which, fifteen);
  EXPECT_EQ(notes.TriesMayHaveArrived(which, five), 1);
  EXPECT_EQ(notes.TriesMayHaveArrived(which, ten), 1);
  EXPECT_EQ(notes.TriesMayHaveArrived(which, fifteen), 0);
  notes.NoteHeld(which, ten);
  EXPECT_EQ(notes.TriesMayHaveArrived(which, five), 1) << "an earlier occurrence's tries outlive a later one's note";
  EXPECT_EQ(notes.TriesMayHaveArrived(which, ten), 0);
  ASSERT_EQ(notes.OwedNoted(which).size(), 2u);
  notes.NoteHeld(which, five);
  notes.NoteHeld(which, fifteen);
  EXPECT_TRUE(notes.OwedNoted(which).empty());
}

// The exit texts each occurrence the ticks did not fire, up to the end of
// the quit's minute, as a text of its own: one, two or three owed, and two
// noted owed before one a tick texted.
TEST_F(OwedOccurrences, TheExitTextsEachOwedOccurrenceOnce) {
  struct Case {
    const char* name;
    Moment quit;
    std::vector<Moment> owedNoted;  // noted owed, a later one noted held
    std::optional<Moment> heldLater;
    int texts;
  };
  const Case cases[] = {
      {"one", {2026, 3, 10, 8, 5, 30}, {}, std::nullopt, 1},
      {"two", {2026, 3, 10, 8, 10, 30}, {}, std::nullopt, 2},
      {"three", {2026, 3, 10, 8, 15, 30}, {}, std::nullopt, 3},
      {"two before one held",
       {2026, 3, 10, 8, 15, 30},
       {{2026, 3, 10, 8, 5, 0}, {2026, 3, 10, 8, 10, 0}},
       Moment{2026, 3, 10, 8, 15, 0},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    smstest::SettingsHome settings;
    CDataStore store;
    ASSERT_GE(store.OpenDatabase(), 1);
    smstest::FakeSmsService fake;
    SMS_REQUIRE_FAKE(fake);
    const int rid = remindtest::Insert(store, kSeries);
    const ReminderFingerprint which = remindtest::Which(rid, kSeries);
    const CScheduledMessages notes(store);
    for (const Moment& m : c.owedNoted) notes.NoteOwed(which, At(m));
    if (c.heldLater) notes.NoteHeld(which, At(*c.heldLater));
    CHttpUrl client(fake.Settings());
    CMessageSettings account = smstest::Account();
    account.m_quitSend = 0;  // the owed texts alone
    const COleDateTime from = At(c.quit);
    const SubmissionReport report =
        SubmitPendingMessages(store, client, account, from, from + COleDateTimeSpan(1, 0, 0, 0),
                              SubmissionLimits::Unbounded(), At({2026, 3, 10, 8, 4, 59}));
    int texts = 0;
    for (const smstest::RecordedRequest& r : fake.Requests(0))
      if (r.body.find("MsgIdentify=") == std::string::npos) ++texts;
    EXPECT_EQ(texts, c.texts);
    EXPECT_FALSE(report.owedLeftAfter);
    EXPECT_TRUE(notes.OwedNoted(which).empty());
    EXPECT_EQ(Hm(notes.HeldThrough(which)), c.heldLater ? Hm(At(*c.heldLater)) : Hm(from));
  }
}

}  // namespace owedoccurrencestest
