// A tick's cancel of sends no reminder wants that also takes a flagged
// reminder's own hand-over (its row says submitted, but no note was made
// for it: a backup put back after a moved hand-over), answered after the
// ticks fired that reminder as handed over: it is texted once when the
// cancel is taken, whatever became of today's list meanwhile and however
// many cancels went unanswered before. The running program on a fake
// clock; the messenger holds each cancel's reply until the test answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/mainframe/mainframe.h"
#include "app/messages/scheduledmessages.h"
#include "app/reminders/remindcalendar.h"
#include "app/reminders/reminderfingerprint.h"
#include "messenger_frame_fixture.h"
#include "platform/window/test_input.h"
#include "remind_fixture.h"
#include "tests/support/raw_sqlite.h"

namespace {

using namespace remindtest;
using pv::test::PumpUntilIdle;

class HeldCancelsMessenger : public CReminderMessenger {
 public:
  struct Log {
    std::vector<std::string> texted;
    std::vector<std::pair<int, ReplyHandler>> cancels;  // answered when the test says
  };
  explicit HeldCancelsMessenger(Log& log) : log_(log) {}
  void SendTextMessage(const CString&, const CString&, const CString&, const CString& text, Accepted accepted,
                       Unanswered) override {
    log_.texted.push_back(Narrow(text));
    if (accepted) accepted();
  }
  void CancelTextMessage(const CString&, const CString&, int identifier, ReplyHandler done) override {
    log_.cancels.emplace_back(identifier, std::move(done));
  }

 private:
  Log& log_;
};

class CancelReply : public frametest::MessengerFrame<HeldCancelsMessenger> {
 protected:
  int Put(const Row& row) {
    CDataStore store;
    EXPECT_GE(store.OpenDatabase(), 1);
    return Insert(store, row);
  }
  void Tick(const Moment& m) {
    Frame().OnReminderTick(At(m));
    PumpUntilIdle();
  }
  void Answer(std::size_t cancel, const char16_t* reply) {
    ASSERT_LT(cancel, service_.cancels.size());
    service_.cancels[cancel].second(reply);
    PumpUntilIdle();
  }
};

enum class Meanwhile { kNothing, kListBuiltAgain, kFirstCancelUnanswered };

class CancelReplyAfter : public CancelReply, public ::testing::WithParamInterface<Meanwhile> {};

// X is due at 08:05:20, its row submitted, the notes holding a moved X for
// 09:30. The 08:01:30 tick queues the cancel of X's id; the 08:05:30 tick
// fires X as handed over, without a text. Then the cancel is taken: at
// once; after an edit of another reminder had the 08:06:30 tick build
// today's list again (X, past, switched off by it); or after the first
// cancel got no answer and the 08:06:30 tick's cancel is the one taken.
// X is texted once, and no later tick texts it or cancels again.
TEST_P(CancelReplyAfter, AHandedOverReminderFiredWhileItsCancelWasOnItsWayIsTextedOnceWhenTheCancelIsTaken) {
  const int rid = Put({u"X", {2026, 3, 10, 8, 5, 20}, kRemindOnce, 0, 1, true, true});
  ASSERT_NO_FATAL_FAILURE(Start());
  const COleDateTime moved = At({2026, 3, 10, 9, 30, 0});
  CScheduledMessages(app_.DataStore()).NoteHeld(ReminderFingerprint::Of(rid, u"X", moved, kRemindOnce, 0), moved);
  Tick({2026, 3, 10, 8, 1, 30});
  ASSERT_EQ(service_.cancels.size(), 1u);
  EXPECT_EQ(service_.cancels[0].first, rid);
  for (int minute = 2; minute <= 5; ++minute) Tick({2026, 3, 10, 8, minute, 30});
  EXPECT_TRUE(service_.texted.empty()) << "fired as handed over, as its row said";
  std::size_t taken = 0;
  switch (GetParam()) {
    case Meanwhile::kNothing:
      break;
    case Meanwhile::kListBuiltAgain:
      app_.RemindDirty() = true;
      Tick({2026, 3, 10, 8, 6, 30});
      EXPECT_EQ(pvtest::RawSqlite(home_.Database()).One("select effect<>0 from remind where rid=" + std::to_string(rid)),
                "0")
          << "switched off by the list's build, its moment past";
      break;
    case Meanwhile::kFirstCancelUnanswered:
      ASSERT_NO_FATAL_FAILURE(Answer(0, u""));
      Tick({2026, 3, 10, 8, 6, 30});
      ASSERT_EQ(service_.cancels.size(), 2u) << "asked again";
      taken = 1;
      break;
  }
  EXPECT_TRUE(service_.texted.empty());
  ASSERT_NO_FATAL_FAILURE(Answer(taken, u"0"));
  ASSERT_EQ(service_.texted.size(), 1u);
  EXPECT_EQ(service_.texted[0].substr(0, 1), "X");
  EXPECT_EQ(pvtest::RawSqlite(home_.Database()).One("select submitted<>0 from remind where rid=" + std::to_string(rid)),
            "0")
      << "the service holds nothing of it any more";
  for (int minute = 7; minute <= 9; ++minute) Tick({2026, 3, 10, 8, minute, 30});
  EXPECT_EQ(service_.texted.size(), 1u);
  EXPECT_EQ(service_.cancels.size(), taken + 1);
  EXPECT_TRUE(boxes_.Shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Taken, CancelReplyAfter,
                         ::testing::Values(Meanwhile::kNothing, Meanwhile::kListBuiltAgain,
                                           Meanwhile::kFirstCancelUnanswered),
                         [](const ::testing::TestParamInfo<Meanwhile>& info) {
                           switch (info.param) {
                             case Meanwhile::kNothing:
                               return "AtOnce";
                             case Meanwhile::kListBuiltAgain:
                               return "AfterTodaysListWasBuiltAgain";
                             case Meanwhile::kFirstCancelUnanswered:
                               return "AfterTheFirstCancelGotNoAnswer";
                           }
                           return "";
                         });

}  // namespace
