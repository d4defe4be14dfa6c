// The search for sends no reminder wants (UnwantedSendsOf): the search
// after an edit, told the edited ids, finds for them what the whole search
// finds.
#include "app/messages/unwantedsends.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/messages/scheduledmessages.h"
#include "platform/base/utf.h"
#include "remind_fixture.h"
#include "sms_fixture.h"
#include "toolkit/common/registrymanager.h"

namespace {

using remindtest::At;
using remindtest::Row;

// A search's findings as text, each id's notes in one order.
std::vector<std::string> Findings(std::vector<UnwantedSends> found) {
  std::vector<std::string> out;
  std::sort(found.begin(), found.end(), [](const UnwantedSends& a, const UnwantedSends& b) { return a.rid < b.rid; });
  for (const UnwantedSends& u : found) {
    std::vector<std::string> notes;
    for (const CScheduledMessages::HeldUnderId& n : u.notes)
      notes.push_back(std::to_string(n.rid) + (n.aside ? " aside " : " ") + remindtest::Text(n.through) + " " +
                      remindtest::Narrow(n.digest) + " [" + remindtest::Narrow(n.text) + "]");
    std::sort(notes.begin(), notes.end());
    std::string line = std::to_string(u.rid) + (u.unflagged ? " unflagged:" : ":");
    for (const std::string& n : notes) line += " " + n;
    out.push_back(line);
  }
  return out;
}

std::vector<std::string> OfIds(const std::vector<std::string>& findings, const std::set<int>& rids) {
  std::vector<std::string> out;
  for (const std::string& f : findings)
    if (rids.count(std::stoi(f))) out.push_back(f);
  return out;
}

class UnwantedSendsTest : public ::testing::Test {
 protected:
  UnwantedSendsTest() { EXPECT_GE(store_.OpenDatabase(), 1); }

  smstest::SettingsHome settings_;
  pv::MessageBoxRecorder boxes_;
  CDataStore store_;
};

// Every kind of note the search meets, after 2026-03-10 10:00: each id
// alone, two together and all of them find what the whole search finds
// for those ids.
TEST_F(UnwantedSendsTest, TheSearchToldTheEditedIdsFindsWhatTheWholeSearchFindsForThem) {
  const Row flagged{u"flagged", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, true};
  Row unflagged = flagged, switchedOff = flagged, moved = flagged, unreadable = flagged;
  unflagged.content = u"unflagged";
  unflagged.message = false;
  switchedOff.content = u"switched off";
  switchedOff.effect = false;
  moved.content = u"moved";
  unreadable.content = u"unreadable";
  const int wanted = remindtest::Insert(store_, flagged);
  const int wantedBeside = remindtest::Insert(store_, flagged);  // a note of another reminder beside its own
  const int movedRid = remindtest::Insert(store_, moved);
  const int unflaggedRid = remindtest::Insert(store_, unflagged);
  const int offRid = remindtest::Insert(store_, switchedOff);
  const int asideOnly = remindtest::Insert(store_, flagged);  // its own note past, another's kept aside
  const int olderNote = remindtest::Insert(store_, unflagged);
  const int olderFlagged = remindtest::Insert(store_, moved);
  const int unreadableRid = remindtest::Insert(store_, unreadable);
  ASSERT_TRUE(store_.ExecuteSql(u"update remind set RemindDate=NULL where rid=?",
                                {_variant_t(static_cast<long>(unreadableRid))}));
  // Read in one pass with the others, a text where a number belongs spoils its row alone.
  const int notANumber = remindtest::Insert(store_, unreadable);
  {
    sqlite3* other = nullptr;  // another program's write
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(pv::Utf16ToUtf8(store_.m_databasePath.GetString()).c_str(), &other,
                                         SQLITE_OPEN_READWRITE, nullptr));
    const std::string sql = "update remind set NumberOfTimes='two' where rid=" + std::to_string(notANumber);
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(other, sql.c_str(), nullptr, nullptr, nullptr)) << sqlite3_errmsg(other);
    sqlite3_close_v2(other);
  }
  const int deleted = 900, pastDeleted = 901;
  const int deletedNext = notANumber + 1;  // no row: the last one made is notANumber

  const CScheduledMessages notes(store_);
  const COleDateTime tomorrow = At({2026, 3, 11, 9, 0, 0}), later = At({2026, 3, 12, 9, 0, 0});
  const auto gone = [](int rid) { return ReminderFingerprint::Of(rid, u"gone", At({2026, 3, 1, 9, 0, 0}), 0, 0); };
  notes.NoteHeld(remindtest::Which(wanted, flagged), tomorrow);
  notes.NoteHeld(gone(wantedBeside), later);
  notes.NoteHeld(remindtest::Which(wantedBeside, flagged), tomorrow);  // the other's kept aside
  notes.NoteHeld(gone(movedRid), tomorrow);
  notes.NoteHeld(remindtest::Which(unflaggedRid, unflagged), tomorrow);
  notes.NoteHeld(remindtest::Which(offRid, switchedOff), tomorrow);
  notes.NoteHeld(gone(asideOnly), later);
  notes.NoteHeld(remindtest::Which(asideOnly, flagged), At({2026, 3, 10, 9, 0, 0}));
  notes.NoteHeld(gone(deleted), tomorrow);
  notes.NoteHeld(gone(deletedNext), tomorrow);
  notes.NoteHeld(gone(pastDeleted), At({2026, 3, 10, 9, 0, 0}));
  notes.NoteHeld(gone(unreadableRid), tomorrow);
  notes.NoteHeld(gone(notANumber), tomorrow);
  // Notes of an older version: the moment alone, for whichever reminder has the id.
  CTKRegistryManager registry(HKEY_CURRENT_USER);
  const CString section = CScheduledMessages::SectionFor(store_.Identity());
  for (const int rid : {olderNote, olderFlagged}) {
    CString name;
    name.Format(u"rid%d", rid);
    smstest::PlantNote(section, name, u"20260311090000");
  }

  const COleDateTime after = At({2026, 3, 10, 10, 0, 0});
  const std::vector<std::string> whole = Findings(UnwantedSendsOf(store_, notes, after));
  std::set<int> foundIds;
  for (const std::string& f : whole) foundIds.insert(std::stoi(f));
  ASSERT_EQ(foundIds, (std::set<int>{movedRid, unflaggedRid, offRid, asideOnly, olderNote, deleted, deletedNext}));
  const std::set<int> all{wanted,       wantedBeside,  movedRid,   unflaggedRid, offRid,      asideOnly,   olderNote,
                          olderFlagged, unreadableRid, notANumber, deleted,      deletedNext, pastDeleted, 902};
  std::vector<std::set<int>> asked;
  for (const int rid : all) asked.push_back({rid});
  asked.push_back({movedRid, deleted});
  asked.push_back({wanted, asideOnly});
  // Read as the range between them: the rows between, not asked, count
  // for neither, nor for an id without a row.
  asked.push_back({wantedBeside, unflaggedRid});
  asked.push_back({unreadableRid, deletedNext});
  asked.push_back(all);
  for (const std::set<int>& rids : asked) {
    std::string ids;
    for (const int rid : rids) ids += std::to_string(rid) + " ";
    SCOPED_TRACE("ids " + ids);
    EXPECT_EQ(Findings(UnwantedSendsOf(store_, notes, after, &rids)), OfIds(whole, rids));
  }
  EXPECT_TRUE(boxes_.Shown().empty());
}

}  // namespace
