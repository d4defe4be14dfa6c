// A work deleted with Work > Delete takes its tasks' reminders out of the
// texts: one due later today is not texted at its minute, and what an exit
// handed over to the service for another is withdrawn, while the reminder
// of a work kept goes as ever. The program runs against the fake service,
// its ticks on the fake clock.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/mainframe/ribbonids.h"
#include "app/views/captiontree.h"
#include "app/views/planstore.h"
#include "app/views/workstore.h"
#include "platform/window/test_input.h"
#include "sms_program.h"
#include "tests/support/raw_sqlite.h"
#include "texted_requests.h"

namespace {

using remindtest::At;
using smstest::FakeSmsService;
using smstest::SmsProgram;
using textedrequeststest::Field;
using textedrequeststest::TextedNow;

// A named work with one scheduled task; the task's id.
int WorkWithTask(CDataStore& store, const CString& name, int* tid) {
  *tid = InsertPlaceholderWork(store, 1, At({2026, 3, 9, 9, 0, 0}));
  EXPECT_GT(*tid, 0);
  EXPECT_TRUE(StoreWorkName(store, *tid, name));
  const int taid = InsertScheduledTask(store, name + u" task", *tid, At({2026, 3, 10, 0, 0, 0}));
  EXPECT_GT(taid, 0);
  return taid;
}

// The work tree's item of work `tid`.
HTREEITEM WorkItem(CCaptionTree& tree, int tid) {
  for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextItem(item))
    if (GetTreeItemLevel(tree, item) == 3 && static_cast<LPARAM>(tree.GetItemData(item)) == tid) return item;
  return nullptr;
}

// The ids the fake was asked to cancel.
std::vector<std::string> CancelledIds(const FakeSmsService& fake) {
  std::vector<std::string> ids;
  for (const smstest::RecordedRequest& r : fake.Requests())
    if (r.path == "/edeeserver/cancelSms.do") ids.push_back(Field(r.body, "MsgIdentify"));
  return ids;
}

// Work W has two tasks: H's reminder (tomorrow 07:30) was handed over by
// the exit of a first session; A's is due at 08:10 today. Work K's
// reminder K is due at 08:10 too. The second session starts at 08:02:00,
// ticks from 08:03:00, and at 08:04:00 W is deleted through its command;
// the ticks run on to 08:12:00. A is not texted, H's send is withdrawn
// (its id cancelled), K is texted once.
TEST(WorkDelete, TheDeletedWorksRemindersAreNotTextedAndTheirHandedOverSendsAreWithdrawn) {
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  SmsProgram program(remindtest::Moment{2026, 3, 10, 8, 0, 30});
  int work = 0, kept = 0, handedOver = 0;
  {
    CDataStore store;
    ASSERT_EQ(store.OpenDatabase(), 1);
    const int taskH = WorkWithTask(store, u"Garden", &work);
    handedOver = remindtest::Insert(store, {u"H", {2026, 3, 11, 7, 30, 0}, kRemindOnce, 0, taskH, true});
    ASSERT_GT(handedOver, 0);
  }
  // The first session quits at 08:01:00 and hands H over.
  ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings()));
  AfxIdleOnce();
  pv::Clock::SetFakeLocal(2026, 3, 10, 8, 1, 0);
  program.Quit();
  program.End();
  ASSERT_EQ(pvtest::RawSqlite(program.home.Database()).One("select submitted<>0 from remind"), "1");
  ASSERT_EQ(fake.Requests().size(), 2u) << "a cancel of H's id, then its send";
  {
    CDataStore store;
    ASSERT_GE(store.OpenDatabase(), 1);
    const int taskA = InsertScheduledTask(store, u"Garden other", work, At({2026, 3, 10, 0, 0, 0}));
    ASSERT_GT(remindtest::Insert(store, {u"A", {2026, 3, 10, 8, 10, 0}, kRemindOnce, 0, taskA, true}), 0);
    const int taskK = WorkWithTask(store, u"House", &kept);
    ASSERT_GT(remindtest::Insert(store, {u"K", {2026, 3, 10, 8, 10, 0}, kRemindOnce, 0, taskK, true}), 0);
  }

  pv::Clock::SetFakeLocal(2026, 3, 10, 8, 2, 0);
  ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings()));
  AfxIdleOnce();
  for (COleDateTime tick = At({2026, 3, 10, 8, 3, 0}); !(At({2026, 3, 10, 8, 12, 0}) < tick);
       tick += COleDateTimeSpan(0, 0, 1, 0)) {
    pv::Clock::SetFakeLocal(tick.GetYear(), tick.GetMonth(), tick.GetDay(), tick.GetHour(), tick.GetMinute(), 0);
    if (tick == At({2026, 3, 10, 8, 4, 0})) {
      CCaptionTree& tree = program.Frame().WorkTree();
      const HTREEITEM item = WorkItem(tree, work);
      ASSERT_NE(item, nullptr);
      tree.SelectItem(item);
      program.boxes.Answer(IDYES);
      program.Frame().SendMessage(WM_COMMAND, ID_WORK_DELETE);
      ASSERT_EQ(pvtest::RawSqlite(program.home.Database()).One("select count(*) from remind"), "1")
          << "only K's reminder is left";
      ASSERT_EQ(WorkItem(tree, work), nullptr);
    }
    program.Frame().OnReminderTick(tick);
    if (CReminderMessenger* messenger = program.Frame().Reminders().Messenger())
      messenger->FinishQueued(pv::Clock::TickCount64() + 10000);
    pv::test::PumpUntilIdle();
    AfxIdleOnce();
  }
  EXPECT_EQ(TextedNow(fake), (std::map<std::string, int>{{"K", 1}}));
  EXPECT_EQ(CancelledIds(fake), (std::vector<std::string>{std::to_string(handedOver), std::to_string(handedOver)}))
      << "the exit's cancel before H's send, then the withdrawal after the delete";
  pv::Clock::SetFakeLocal(2026, 3, 10, 8, 12, 30);
  program.Quit();
  program.End();
}

}  // namespace
