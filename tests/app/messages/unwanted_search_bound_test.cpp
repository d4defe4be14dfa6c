// The search for sends no reminder wants says whether it looked at every
// id: one its time ran out on leaves ids for a later pass, and must not
// say it was whole, or the rest would never be searched.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "app/data/datastore.h"
#include "app/messages/scheduledmessages.h"
#include "app/messages/unwantedsends.h"
#include "platform/base/clock.h"
#include "remind_fixture.h"
#include "sms_fixture.h"

namespace unwantedsearchboundtest {
namespace {

using remindtest::At;

// An un-flagged reminder whose send, handed over for tomorrow, the notes
// still hold: unwanted. Searched with no bound, and with one already
// passed (the whole search, and the search of that id alone).
TEST(TheSearchForUnwantedSends, CutShortByItsTimeSaysItWasNotWhole) {
  smstest::SettingsHome settings;
  pv::MessageBoxRecorder boxes;
  CDataStore store;
  ASSERT_GE(store.OpenDatabase(), 1);
  const remindtest::Row unflagged{u"U", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, false, true};
  const int rid = remindtest::Insert(store, unflagged);
  ASSERT_GT(rid, 0);
  const CScheduledMessages notes(store);
  notes.NoteHeld(remindtest::Which(rid, unflagged), At({2026, 3, 11, 9, 0, 0}));
  const COleDateTime after = At({2026, 3, 10, 8, 0, 59});
  const std::set<int> only{rid};

  struct Case {
    const char* name;
    bool bounded;
    const std::set<int>* only;
  };
  for (const Case c : {Case{"no bound", false, nullptr}, Case{"no bound, the id alone", false, &only},
                       Case{"its time passed", true, nullptr}, Case{"its time passed, the id alone", true, &only}}) {
    SCOPED_TRACE(c.name);
    // A bound the clock has reached already (0 means none).
    const std::uint64_t deadline = c.bounded ? pv::Clock::TickCount64() : 0;
    ASSERT_TRUE(!c.bounded || deadline != 0);
    bool whole = c.bounded;  // the opposite of what the search must say
    const std::vector<UnwantedSends> found = UnwantedSendsOf(store, notes, after, c.only, deadline, &whole);
    EXPECT_EQ(whole, !c.bounded);
    EXPECT_EQ(found.size(), c.bounded ? 0u : 1u);
  }
}

}  // namespace
}  // namespace unwantedsearchboundtest
