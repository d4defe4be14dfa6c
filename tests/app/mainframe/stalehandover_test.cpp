// A flagged reminder whose row says handed over while the notes of its id
// were made for another reminder (another program changed it after its
// hand-over went, or while a cancel of the earlier send got no answer
// until that send went): the ticks take it back as pending and text it
// once, as any flagged reminder. The running program on a fake clock; the
// messenger logs the texts and leaves each cancel unanswered.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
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

class UnansweredCancelsMessenger : public CReminderMessenger {
 public:
  struct Log {
    std::vector<std::string> texted;  // "08:05:30 X": the tick's moment, the text
    std::vector<int> cancels;
    std::string tick;
  };
  explicit UnansweredCancelsMessenger(Log& log) : log_(log) {}
  void SendTextMessage(const CString&, const CString&, const CString&, const CString& text, Accepted accepted,
                       Unanswered) override {
    const std::string t = Narrow(text);
    log_.texted.push_back(log_.tick + " " + t.substr(0, t.find('\xe3')));
    if (accepted) accepted();
  }
  void CancelTextMessage(const CString&, const CString&, int identifier, ReplyHandler done) override {
    log_.cancels.push_back(identifier);
    if (done) done(u"");  // no answer
  }

 private:
  Log& log_;
};

class StaleHandOver : public frametest::MessengerFrame<UnansweredCancelsMessenger> {
 protected:
  void Tick(int minute) {
    char text[16];
    std::snprintf(text, sizeof text, "08:%02d:30", minute);
    service_.tick = text;
    Frame().OnReminderTick(At({2026, 3, 10, 8, minute, 30}));
    PumpUntilIdle();
  }
};

struct StaleCase {
  const char* what;
  Moment x;
  std::optional<Moment> earlierSend;  // none: the notes hold X itself
  std::vector<std::string> texted;
  bool cancelled;
};

void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.what; }

class StaleHandOverAt : public StaleHandOver, public ::testing::WithParamInterface<StaleCase> {};

// X, flagged, its row submitted, the program started at 08:00:00 and
// ticking at 30 s past each minute through 08:08:30. The notes of X's id
// speak of an earlier X handed over for 07:30 (gone), for 08:03 (its
// cancel never answered, the send gone at 08:03), or of X itself.
TEST_P(StaleHandOverAt, AReminderHandedOverAsAnotherIsTextedOnceAtItsTick) {
  const StaleCase& c = GetParam();
  const Row x{u"X", c.x, kRemindOnce, 0, 1, true, true};
  int rid = 0;
  {
    CDataStore store;
    ASSERT_GE(store.OpenDatabase(), 1);
    rid = Insert(store, x);
  }
  ASSERT_NO_FATAL_FAILURE(Start());
  const CScheduledMessages notes(app_.DataStore());
  if (c.earlierSend) {
    const COleDateTime at = At(*c.earlierSend);
    notes.NoteHeld(ReminderFingerprint::Of(rid, u"X before", at, kRemindOnce, 0), at);
  } else {
    notes.NoteHeld(Which(rid, x), At(c.x));
  }
  for (int minute = 1; minute <= 8; ++minute) Tick(minute);
  EXPECT_EQ(service_.texted, c.texted);
  EXPECT_EQ(!service_.cancels.empty(), c.cancelled);
  EXPECT_TRUE(boxes_.Shown().empty());
}

std::string CaseName(const ::testing::TestParamInfo<StaleCase>& info) {
  static const char* const kNames[] = {"ChangedAfterItsHandOverWent", "DueInTheFirstTicksMinute",
                                       "EarlierSendsCancelUnansweredUntilItWent", "TheServiceHoldsItself"};
  return kNames[info.index];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaleHandOverAt,
    ::testing::Values(StaleCase{"changed after its hand-over went", {2026, 3, 10, 8, 5, 20},
                                Moment{2026, 3, 10, 7, 30, 0}, {"08:05:30 X"}, false},
                      StaleCase{"due in the first tick's minute", {2026, 3, 10, 8, 1, 10},
                                Moment{2026, 3, 10, 7, 30, 0}, {"08:01:30 X"}, false},
                      StaleCase{"the earlier send's cancel unanswered until it went", {2026, 3, 10, 8, 5, 20},
                                Moment{2026, 3, 10, 8, 3, 0}, {"08:05:30 X"}, true},
                      StaleCase{"the service holds X itself", {2026, 3, 10, 8, 5, 20}, std::nullopt, {}, false}),
    CaseName);

}  // namespace
