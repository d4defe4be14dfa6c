// What a start texts for a killed session, and what a retry texts of the
// texts the service did not take (TextOwedAfterKill), against a temporary
// database and a messenger that keeps what it is handed.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/messages/scheduledmessages.h"
#include "app/messages/submitpending.h"
#include "app/messages/unansweredtexts.h"
#include "fake_sms_service.h"
#include "remind_fixture.h"
#include "sms_fixture.h"

namespace {

using remindtest::At;
using remindtest::Moment;
using remindtest::Row;

// Keeps each text; the service takes it at once, or gives no answer (a
// time-out: it may have arrived).
class KeepingMessenger : public CReminderMessenger {
 public:
  explicit KeepingMessenger(bool answers = true) : answers_(answers) {}
  void SendTextMessage(const CString&, const CString&, const CString&, const CString& text, Accepted accepted,
                       Unanswered unanswered) override {
    const std::string t = remindtest::Narrow(text);
    texts.push_back(t.substr(0, t.find("\xe3\x80\x90")));  // without the bracketed suffix
    if (answers_) {
      if (accepted) accepted();
    } else if (unanswered) {
      unanswered(true);
    }
  }
  void CancelTextMessage(const CString&, const CString&, int, ReplyHandler) override {}
  void FinishQueued(std::uint64_t) override {}
  std::vector<std::string> texts;

 private:
  bool answers_;
};

class OwedTextsTest : public ::testing::Test {
 protected:
  OwedTextsTest() { EXPECT_GE(store_.OpenDatabase(), 1); }

  smstest::SettingsHome settings_;
  pv::MessageBoxRecorder boxes_;
  CDataStore store_;
};

// A session killed with its ticks through 08:00:00, the next started at
// 08:20:00: each flagged pending row is texted once for each occurrence in
// between, oldest first, unless a note says it went (or the service holds
// it); a note made for another reminder of the id does not count. Series
// begun long ago are owed their occurrences in the window only; the many
// rows long past are not texted.
TEST_F(OwedTextsTest, AfterAKillEachRowIsTextedForEachOccurrenceNoNoteCovers) {
  const Moment killed{2026, 3, 10, 8, 0, 0}, started{2026, 3, 10, 8, 20, 0};
  struct Case {
    Row row;
    std::optional<Moment> noted;   // a note of this reminder
    bool noteOfAnother = false;    // the note was made for another reminder of the id
    std::optional<Moment> texted;  // the occurrence noted once texted; none: not texted
    int occurrences = 1;           // owed, each a text
  };
  const Case cases[] = {
      {{u"once", {2026, 3, 10, 8, 10, 0}, kRemindOnce, -1, 1, true},
       std::nullopt,
       false,
       Moment{2026, 3, 10, 8, 10, 0}},
      {{u"once noted", {2026, 3, 10, 8, 10, 0}, kRemindOnce, -1, 1, true},
       Moment{2026, 3, 10, 8, 10, 0},
       false,
       std::nullopt},
      {{u"five-minute series", {2026, 3, 10, 7, 0, 0}, kRemindCountless, 0, 1, true},
       Moment{2026, 3, 10, 8, 5, 0},
       false,
       Moment{2026, 3, 10, 8, 15, 0},
       2},  // 08:10 and 08:15
      {{u"series noted through its latest", {2026, 3, 10, 7, 0, 0}, kRemindCountless, 0, 1, true},
       Moment{2026, 3, 10, 8, 15, 0},
       false,
       std::nullopt},
      {{u"handed over for later", {2026, 3, 10, 7, 0, 0}, kRemindCountless, 0, 1, true},
       Moment{2026, 3, 10, 9, 0, 0},
       false,
       std::nullopt},
      {{u"noted for another reminder", {2026, 3, 10, 8, 10, 0}, kRemindOnce, -1, 1, true},
       Moment{2026, 3, 10, 9, 0, 0},
       true,
       Moment{2026, 3, 10, 8, 10, 0}},
      {{u"switched off since", {2026, 3, 10, 8, 10, 0}, kRemindOnce, -1, 1, true, false, false},
       std::nullopt,
       false,
       Moment{2026, 3, 10, 8, 10, 0}},
      {{u"third of three, a year apart",
        {2024, 3, 10, 8, 10, 0},
        kRemindThrice,
        kRemindStepYear,
        1,
        true,
        false,
        false},
       std::nullopt,
       false,
       Moment{2026, 3, 10, 8, 10, 0}},
      {{u"second of two, a month apart",
        {2026, 2, 10, 8, 10, 0},
        kRemindTwice,
        kRemindStepMonth,
        1,
        true,
        false,
        false},
       std::nullopt,
       false,
       Moment{2026, 3, 10, 8, 10, 0}},
      {{u"daily since long ago", {2019, 5, 1, 8, 12, 0}, kRemindCountless, 8, 1, true},
       std::nullopt,
       false,
       Moment{2026, 3, 10, 8, 12, 0}},
      {{u"before the kill", {2026, 3, 10, 7, 59, 0}, kRemindOnce, -1, 1, true}, std::nullopt, false, std::nullopt},
      {{u"after the start", {2026, 3, 10, 8, 20, 30}, kRemindOnce, -1, 1, true}, std::nullopt, false, std::nullopt},
      {{u"not flagged", {2026, 3, 10, 8, 10, 0}, kRemindOnce, -1, 1, false}, std::nullopt, false, std::nullopt},
      {{u"handed over", {2026, 3, 10, 8, 10, 0}, kRemindOnce, -1, 1, true, true}, std::nullopt, false, std::nullopt},
  };
  const CScheduledMessages notes(store_);
  std::map<std::string, int> rids;
  for (const Case& c : cases) {
    const int rid = remindtest::Insert(store_, c.row);
    rids[remindtest::Narrow(c.row.content)] = rid;
    if (!c.noted) continue;
    const ReminderFingerprint which =
        c.noteOfAnother ? ReminderFingerprint::Of(rid, u"gone", At({2026, 3, 1, 9, 0, 0}), kRemindOnce, -1)
                        : remindtest::Which(rid, c.row);
    notes.NoteHeld(which, At(*c.noted));
  }
  // Years of flagged reminders, long past.
  for (int day = 1; day <= 60; ++day)
    remindtest::Insert(
        store_, {u"long past", {2025, 1 + day % 12, 1 + day % 28, 9, 0, 0}, kRemindOnce, -1, 1, true, false, false});

  KeepingMessenger messenger;
  const int texts = TextOwedAfterKill(store_, messenger, smstest::Account(), At(killed), At(started));
  std::vector<std::string> expected;
  for (const Case& c : cases)
    if (c.texted)
      for (int i = 0; i < c.occurrences; ++i) expected.push_back(remindtest::Narrow(c.row.content));
  EXPECT_EQ(messenger.texts, expected);
  EXPECT_EQ(texts, static_cast<int>(expected.size()));
  for (const Case& c : cases) {
    if (!c.texted) continue;
    SCOPED_TRACE(remindtest::Narrow(c.row.content));
    const int rid = rids[remindtest::Narrow(c.row.content)];
    EXPECT_EQ(remindtest::Text(notes.HeldThrough(remindtest::Which(rid, c.row))), remindtest::Text(At(*c.texted)));
  }
  EXPECT_TRUE(boxes_.Shown().empty());
}

// A retry is told the rows whose texts the service did not take: it texts
// those (as they stand now: one un-flagged or deleted meanwhile not at
// all), each with the tries that may have reached the service before, and
// no other row, however many rows it is told.
TEST_F(OwedTextsTest, ARetryTextsTheRowsItIsToldAndNoOther) {
  const COleDateTime from = At({2026, 3, 10, 8, 0, 0}), now = At({2026, 3, 10, 9, 0, 0});
  constexpr int kRows = 1200;
  std::vector<CDataStore::Statement> inserts;
  for (int i = 0; i < kRows; ++i) {
    const COleDateTime when = from + COleDateTimeSpan(0, 0, 0, 1 + i * 2);
    COleDateTime time;
    time.SetTime(when.GetHour(), when.GetMinute(), when.GetSecond());
    inserts.emplace_back(
        u"insert into remind (content,RemindDate,RemindTime,NumberOfTimes,separation,taid,executenumber,message,"
        u"sendnumber,effect,submitted) values (?,?,?,0,-1,1,-1,-1,0,-1,0)",
        std::initializer_list<_variant_t>{
            CDataStore::TextValue(CString(pv::Utf8ToUtf16("r" + std::to_string(i + 1)))),
            _variant_t(static_cast<double>(static_cast<long long>(static_cast<DATE>(when))), VT_DATE),
            _variant_t(static_cast<DATE>(time), VT_DATE)});
  }
  ASSERT_TRUE(store_.ExecuteTogether(inserts));
  // Every row but each third is owed, the first half having possibly
  // reached the service once; of those, two changed since.
  std::map<int, int> owed;
  for (int rid = 1; rid <= kRows; ++rid)
    if (rid % 3 != 0) owed[rid] = rid <= kRows / 2 ? 1 : 0;
  ASSERT_TRUE(store_.ExecuteUpdate(u"update remind set message=0 where rid=?", {_variant_t(7L)}));
  ASSERT_TRUE(store_.ExecuteSql(u"delete from remind where rid=?", {_variant_t(static_cast<long>(kRows - 1))}));

  CUnansweredTexts unanswered;
  KeepingMessenger messenger(false);  // no answer: owed again, or given up after a second arrival
  const int texts = TextOwedAfterKill(store_, messenger, smstest::Account(), from - COleDateTimeSpan(0, 0, 0, 1), now,
                                      &unanswered, 0, &owed);
  std::vector<std::string> expected;
  std::set<int> owedAgain;
  for (const auto& [rid, arrivals] : owed) {
    if (rid == 7 || rid == kRows - 1) continue;
    expected.push_back("r" + std::to_string(rid));
    if (arrivals == 0) owedAgain.insert(rid);
  }
  EXPECT_EQ(messenger.texts, expected);
  EXPECT_EQ(texts, static_cast<int>(expected.size()));
  std::set<int> taken;
  for (const auto& [rid, text] : unanswered.TakeOwed(now)) taken.insert(rid);
  EXPECT_EQ(taken, owedAgain) << "a text two of whose tries may have arrived is given up";
  EXPECT_TRUE(boxes_.Shown().empty());
}

}  // namespace
