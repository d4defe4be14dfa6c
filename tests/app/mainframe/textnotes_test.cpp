// What the program notes of the texts it sent or handed to the service must
// reach the next session, or nothing may go that needs it: a 5-minute
// series flagged for text messages, one session that quits before its
// first occurrence (handing the coming day over) and one started after it
// that runs past three occurrences, counted at the fake service. Each
// occurrence reaches the phone once when the settings cannot be saved (the
// user is told once a session) and when the database's folder was moved or
// renamed in between; another database's reminder of the same id is still
// texted.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/messages/scheduledmessages.h"
#include "app/reminders/remindcalendar.h"
#include "app/views/planstore.h"
#include "platform/base/utf.h"
#include "platform/system/registry.h"
#include "platform/window/test_input.h"
#include "sms_program.h"
#include "tests/support/read_only_path.h"

namespace {

using remindtest::At;
using remindtest::Moment;
using smstest::FakeSmsService;
using smstest::SmsProgram;

// Every five minutes from 08:05 on, without end.
remindtest::Row Series(const char16_t* content) { return {content, {2026, 3, 10, 8, 5, 0}, kRemindCountless, 0, 1, true}; }

std::string NoteField(const std::string& body, const std::string& key) {
  const size_t at = body.find(key + "=");
  if (at == std::string::npos) return {};
  const size_t from = at + key.size() + 1, end = body.find('&', from);
  return body.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// The requests of the sessions, each with the moment it was made: a send
// without a moment is texted then (by a tick, for the occurrence of its
// minute); a scheduled one the service sends in its stamp's minute unless a
// cancel of its reminder comes before that minute.
class Texts {
 public:
  explicit Texts(FakeSmsService& fake) : fake_(fake) {}
  // The requests made since the last call were made at `when`.
  void MadeAt(const COleDateTime& when) {
    const std::vector<smstest::RecordedRequest> requests = fake_.Requests();
    for (size_t i = made_.size(); i < requests.size(); ++i) made_.push_back({requests[i], when});
  }
  // Times each reminder's occurrence reached the phone ("A 0805"), up to
  // `through`.
  std::map<std::string, int> Count(const COleDateTime& through) const {
    std::map<std::string, int> texted;
    std::multimap<std::string, COleDateTime> held;  // content -> stamp's minute
    for (const auto& [r, when] : made_) {
      const std::string content = NoteField(r.body, "MsgContent").substr(0, 1), stamp = NoteField(r.body, "TimeStamp");
      if (r.path != "/edeeserver/sendSMS.do") {
        // Withdrawn by id: what the service holds of every database's reminder of that id.
        for (auto it = held.begin(); it != held.end();) it = when < it->second ? held.erase(it) : std::next(it);
      } else if (stamp.empty()) {
        ++texted[content + " " + Minute(when)];
      } else {
        held.emplace(content, At({std::stoi(stamp.substr(0, 4)), std::stoi(stamp.substr(4, 2)),
                                  std::stoi(stamp.substr(6, 2)), std::stoi(stamp.substr(8, 2)),
                                  std::stoi(stamp.substr(10, 2)), 0}));
      }
    }
    for (const auto& [content, when] : held)
      if (!(through < when)) ++texted[content + " " + Minute(when)];
    return texted;
  }

 private:
  static std::string Minute(const COleDateTime& t) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d%02d", t.GetHour(), t.GetMinute());
    return text;
  }
  FakeSmsService& fake_;
  std::vector<std::pair<smstest::RecordedRequest, COleDateTime>> made_;
};

// What another tool does to a database file's header.
void SetHeader(const std::string& path, const char* pragmas) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, pragmas, nullptr, nullptr, nullptr), SQLITE_OK) << pragmas;
  sqlite3_close_v2(db);
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void SetNotesClock(const COleDateTime& t) {
  pv::Clock::SetFakeLocal(t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(), t.GetSecond());
}

// The first session, started at 08:00:30, quits at 08:01:00; the second,
// started at 08:02:00, ticks each minute from 08:03:00 to 08:16:00 and
// quits at 08:16:30. `between` runs after the first has ended.
template <class Between>
void TwoSessions(SmsProgram& program, FakeSmsService& fake, Texts& texts, Between&& between) {
  ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings()));
  AfxIdleOnce();
  SetNotesClock(At({2026, 3, 10, 8, 1, 0}));
  program.Quit();
  texts.MadeAt(At({2026, 3, 10, 8, 1, 0}));
  program.End();
  ASSERT_NO_FATAL_FAILURE(between());
  SetNotesClock(At({2026, 3, 10, 8, 2, 0}));
  ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings()));
  AfxIdleOnce();
  for (COleDateTime tick = At({2026, 3, 10, 8, 3, 0}); !(At({2026, 3, 10, 8, 16, 0}) < tick);
       tick += COleDateTimeSpan(0, 0, 1, 0)) {
    SetNotesClock(tick);
    program.Frame().OnReminderTick(tick);
    // The tick's texts reach the service before the next minute.
    if (CReminderMessenger* messenger = program.Frame().Reminders().Messenger())
      messenger->FinishQueued(pv::Clock::TickCount64() + 10000);
    pv::test::PumpUntilIdle();
    AfxIdleOnce();
    texts.MadeAt(tick);
  }
  SetNotesClock(At({2026, 3, 10, 8, 16, 30}));
  program.Quit();
  texts.MadeAt(At({2026, 3, 10, 8, 16, 30}));
}

std::vector<std::string> SettingsNotSavedBoxes(const pv::MessageBoxRecorder& boxes) {
  std::vector<std::string> told;
  for (const auto& box : boxes.Shown()) {
    const std::string text = pv::Utf16ToUtf8(box.text);
    if (text.find("cannot save its settings") != std::string::npos) told.push_back(text);
  }
  return told;
}

// With the settings folder read-only, or its disk full, nothing noted
// reaches the next session: the first one hands over nothing that needs a
// note, and the second's ticks text each occurrence once. Each session
// tells the user once, naming the place and the system's reason.
TEST(TextNotes, SettingsThatCannotBeSavedAreToldOnceAndNoOccurrenceIsTextedTwice) {
  enum class Trouble { kReadOnlyFolder, kFullDisk };
  struct Case {
    const char* what;
    Trouble trouble;
  };
  for (const Case& c : {Case{"a read-only settings folder", Trouble::kReadOnlyFolder},
                        Case{"a full disk", Trouble::kFullDisk}}) {
    SCOPED_TRACE(c.what);
    FakeSmsService fake;
    SMS_REQUIRE_FAKE(fake);
    SmsProgram program(Moment{2026, 3, 10, 8, 0, 30});
    // An earlier session, before the series, stored the service's place.
    ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings()));
    program.Quit();
    program.End();
    {
      CDataStore store;
      ASSERT_EQ(store.OpenDatabase(), 2);
      ASSERT_GT(remindtest::Insert(store, Series(u"A")), 0);
    }
    const std::string folder = program.home.Database().substr(0, program.home.Database().rfind('/')) +
                               "/config/Pravenor";
    ASSERT_TRUE(std::filesystem::exists(folder + "/registry.txt"));
    std::optional<pvtest::ReadOnlyForTest> readOnly;
    if (c.trouble == Trouble::kReadOnlyFolder) {
      readOnly.emplace(folder);
      if (!readOnly->Made()) GTEST_SKIP() << "no way to make a folder read-only here";
    }
    auto fullDisk = [&] { smstest::SimulateFullDisk(c.trouble == Trouble::kFullDisk); };
    fullDisk();
    Texts texts(fake);
    std::vector<std::string> told;
    ASSERT_NO_FATAL_FAILURE(TwoSessions(program, fake, texts, [&] {
      told = SettingsNotSavedBoxes(program.boxes);
      program.boxes.Clear();
      fullDisk();  // still full for the next session
    }));
    told.push_back("second session:");
    for (const std::string& box : SettingsNotSavedBoxes(program.boxes)) told.push_back(box);
    smstest::SimulateFullDisk(false);

    EXPECT_EQ(texts.Count(At({2026, 3, 10, 8, 16, 0})),
              (std::map<std::string, int>{{"A 0805", 1}, {"A 0810", 1}, {"A 0815", 1}}));
    // Once a session, where the settings go and why not.
    ASSERT_EQ(told.size(), 3u) << ::testing::PrintToString(told);
    for (const std::string& box : {told[0], told[2]}) {
      EXPECT_NE(box.find(c.trouble == Trouble::kFullDisk ? folder + "/registry.txt" : folder), std::string::npos)
          << box;
      EXPECT_NE(box.find(c.trouble == Trouble::kFullDisk ? "(No space left on device)" : "could not be written ("),
                std::string::npos)
          << box;
    }
  }
}

// The database's folder renamed or moved between the sessions keeps the
// notes of what the first session handed over; another database in the
// new place, whose reminder has the same id, is not silenced by them.
TEST(TextNotes, AMovedDatabaseKeepsItsNotesAndAnotherDatabaseIsNotSilencedByThem) {
  enum class Between {
    kFolderRenamed,
    kMovedToAnotherFolder,
    kCopiedAndOriginalRemoved,
    kAnotherDatabase,
    kRestamped,
    kRestored
  };
  struct Case {
    const char* what;
    Between between;
    std::map<std::string, int> texted;
  };
  const std::map<std::string, int> once{{"A 0805", 1}, {"A 0810", 1}, {"A 0815", 1}};
  // A copy whose original is gone cannot be told from a copy whose
  // original went elsewhere: what the service holds is texted again rather
  // than the copy's own reminders silenced.
  const std::map<std::string, int> twice{{"A 0805", 2}, {"A 0810", 2}, {"A 0815", 2}};
  std::map<std::string, int> both = once;
  both.insert({{"B 0805", 1}, {"B 0810", 1}, {"B 0815", 1}});
  for (const Case& c : {Case{"the folder renamed", Between::kFolderRenamed, once},
                        Case{"moved to another folder", Between::kMovedToAnotherFolder, once},
                        Case{"copied to another folder and the original removed",
                             Between::kCopiedAndOriginalRemoved, twice},
                        Case{"another database there", Between::kAnotherDatabase, both},
                        // Another tool's number in the same file cannot be
                        // told from another database copied over it: it
                        // starts afresh.
                        Case{"re-stamped by another tool", Between::kRestamped, twice},
                        Case{"restored from a backup made before identities", Between::kRestored, once}}) {
    SCOPED_TRACE(c.what);
    FakeSmsService fake;
    SMS_REQUIRE_FAKE(fake);
    pvtest::TempFolder data("pv-notes-data"), elsewhere("pv-notes-elsewhere");
    SmsProgram program(Moment{2026, 3, 10, 8, 0, 30});
    const std::string first = data.File("Pravenor");
    std::filesystem::create_directory(first);
    std::optional<pvtest::EnvScope> dataFolder(std::in_place, "PRAVENOR_HOME", first);
    ASSERT_NO_FATAL_FAILURE(program.Store({Series(u"A")}));
    // What a backup taken by an older version holds: the same rows, no identity.
    const std::string backup = elsewhere.File("qty.tgd.backup");
    std::filesystem::copy_file(first + "/qty.tgd", backup);
    ASSERT_NO_FATAL_FAILURE(SetHeader(backup, "PRAGMA user_version=0"));
    Texts texts(fake);
    ASSERT_NO_FATAL_FAILURE(TwoSessions(program, fake, texts, [&] {
      std::string second = first;
      switch (c.between) {
        case Between::kFolderRenamed:
          second = data.File("Pravenor renamed");
          std::filesystem::rename(first, second);
          break;
        case Between::kMovedToAnotherFolder:
          second = elsewhere.File("Pravenor");
          std::filesystem::rename(first, second);
          break;
        case Between::kCopiedAndOriginalRemoved:
          // As a move to another disk does.
          second = elsewhere.File("Pravenor");
          std::filesystem::copy(first, second, std::filesystem::copy_options::recursive);
          std::filesystem::remove_all(first);
          break;
        case Between::kAnotherDatabase:
          second = elsewhere.path();
          break;
        case Between::kRestamped:
          ASSERT_NO_FATAL_FAILURE(SetHeader(first + "/qty.tgd", "PRAGMA user_version=7"));
          break;
        case Between::kRestored:
          std::filesystem::copy_file(backup, first + "/qty.tgd", std::filesystem::copy_options::overwrite_existing);
          break;
      }
      dataFolder.emplace("PRAVENOR_HOME", second);
      if (c.between == Between::kAnotherDatabase) {
        ASSERT_NO_FATAL_FAILURE(program.Store({Series(u"B")}));
      }
      ASSERT_TRUE(std::filesystem::exists(second + "/qty.tgd"));
    }));
    EXPECT_EQ(texts.Count(At({2026, 3, 10, 8, 16, 0})), c.texted);
    EXPECT_TRUE(SettingsNotSavedBoxes(program.boxes).empty());
  }
}

// A data folder P copied to Q, each then given a reminder of its own that
// takes the same id (2); or two unrelated databases to which another tool
// gave the same user version. P's exit hands its series over; Q's session
// still texts Q's reminder: each texts its own occurrences once.
TEST(TextNotes, ACopyUsedApartAndAFileOfTheSameNumberTextTheirOwnReminders) {
  enum class Made { kCopied, kSameNumber };
  struct Case {
    const char* what;
    Made made;
  };
  for (const Case& c : {Case{"Q a copy of P", Made::kCopied}, Case{"both given user version 7", Made::kSameNumber}}) {
    SCOPED_TRACE(c.what);
    FakeSmsService fake;
    SMS_REQUIRE_FAKE(fake);
    pvtest::TempFolder data("pv-notes-copy");
    SmsProgram program(Moment{2026, 3, 10, 8, 0, 30});
    const std::string p = data.File("P"), q = data.File("Q");
    std::filesystem::create_directory(p);
    const remindtest::Row quiet{u"Z", {2026, 3, 10, 7, 0, 0}, kRemindOnce, 0, 1, false};
    std::optional<pvtest::EnvScope> dataFolder(std::in_place, "PRAVENOR_HOME", p);
    ASSERT_NO_FATAL_FAILURE(program.Store({quiet}));
    if (c.made == Made::kCopied) {
      std::filesystem::copy(p, q, std::filesystem::copy_options::recursive);
    } else {
      std::filesystem::create_directory(q);
      dataFolder.emplace("PRAVENOR_HOME", q);
      ASSERT_NO_FATAL_FAILURE(program.Store({quiet}));
      for (const std::string& folder : {p, q}) {
        ASSERT_NO_FATAL_FAILURE(SetHeader(folder + "/qty.tgd", "PRAGMA user_version=7"));
      }
    }
    for (const auto& [folder, row] : {std::pair{p, Series(u"A")},
                                      std::pair{q, remindtest::Row{u"Q7", {2026, 3, 10, 8, 10, 0}, kRemindOnce, 0, 1,
                                                                   true}}}) {
      dataFolder.emplace("PRAVENOR_HOME", folder);
      CDataStore store;
      ASSERT_EQ(store.OpenDatabase(), 2);
      ASSERT_EQ(remindtest::Insert(store, row), 2);
    }
    dataFolder.emplace("PRAVENOR_HOME", p);
    Texts texts(fake);
    ASSERT_NO_FATAL_FAILURE(TwoSessions(program, fake, texts, [&] { dataFolder.emplace("PRAVENOR_HOME", q); }));
    EXPECT_EQ(texts.Count(At({2026, 3, 10, 8, 16, 0})),
              (std::map<std::string, int>{{"A 0805", 1}, {"A 0810", 1}, {"A 0815", 1}, {"Q 0810", 1}}));
  }
}

// One session on the database of the data folder PRAVENOR_HOME names: one
// that quits before the series' first occurrence (its exit hands the day
// over), or one that ticks from 08:03:00 through 08:16:00 and quits.
// `beforeTick` runs before each tick, told its moment.
enum class Run { kQuitsAt0801, kTicksThrough0816 };
void OneSession(SmsProgram& program, FakeSmsService& fake, Texts& texts, Run run,
                const std::function<void(const COleDateTime&)>& beforeTick = {}) {
  const bool ticks = run == Run::kTicksThrough0816;
  SetNotesClock(At({2026, 3, 10, 8, ticks ? 2 : 0, ticks ? 0 : 30}));
  ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings()));
  AfxIdleOnce();
  for (COleDateTime tick = At({2026, 3, 10, 8, 3, 0}); ticks && !(At({2026, 3, 10, 8, 16, 0}) < tick);
       tick += COleDateTimeSpan(0, 0, 1, 0)) {
    SetNotesClock(tick);
    if (beforeTick) beforeTick(tick);
    program.Frame().OnReminderTick(tick);
    if (CReminderMessenger* messenger = program.Frame().Reminders().Messenger())
      messenger->FinishQueued(pv::Clock::TickCount64() + 10000);
    pv::test::PumpUntilIdle();
    AfxIdleOnce();
    texts.MadeAt(tick);
  }
  const COleDateTime quit = ticks ? At({2026, 3, 10, 8, 16, 30}) : At({2026, 3, 10, 8, 1, 0});
  SetNotesClock(quit);
  program.Quit();
  texts.MadeAt(quit);
  program.End();
}

// Two data folders P and Q under one settings folder, each used before
// it is given a flagged reminder 2: P a series (A) that its exit hands
// over, Q a one-time reminder (Q) at 08:10. Then the two files exchange
// folders; or Q was made as a copy of P and P's folder is renamed; or Q
// was made as a copy of P and the settings file's line recording where
// P's notes were used is damaged. A session on each: each database texts
// its own occurrences once, none the service holds again, none lost to
// the other's notes.
TEST(TextNotes, FilesExchangedOrCopiedFromARenamedOriginalTextTheirOwnReminders) {
  enum class Then { kExchanged, kOriginalRenamed, kUsedFromLineDamaged };
  struct Case {
    const char* what;
    Then then;
    bool pFirst;  // the first session after is on P's folder
  };
  for (const Case& c : {Case{"P's and Q's files exchanged", Then::kExchanged, true},
                        Case{"Q a copy of P, then P renamed to P2", Then::kOriginalRenamed, false},
                        Case{"Q a copy of P, the line of where P was used damaged", Then::kUsedFromLineDamaged, false}}) {
    SCOPED_TRACE(c.what);
    FakeSmsService fake;
    SMS_REQUIRE_FAKE(fake);
    pvtest::TempFolder data("pv-notes-turns");
    SmsProgram program(Moment{2026, 3, 10, 8, 0, 30});
    std::string p = data.File("P");
    const std::string q = data.File("Q");
    const remindtest::Row quiet{u"Z", {2026, 3, 10, 7, 0, 0}, kRemindOnce, 0, 1, false};
    std::optional<pvtest::EnvScope> dataFolder;
    Texts texts(fake);
    for (const std::string& folder : {p, q}) {
      if (folder == q && c.then != Then::kExchanged) break;
      std::filesystem::create_directory(folder);
      dataFolder.emplace("PRAVENOR_HOME", folder);
      ASSERT_NO_FATAL_FAILURE(program.Store({quiet}));
      ASSERT_NO_FATAL_FAILURE(OneSession(program, fake, texts, Run::kQuitsAt0801));  // used once
    }
    if (c.then != Then::kExchanged) std::filesystem::copy(p, q, std::filesystem::copy_options::recursive);
    for (const auto& [folder, row] : {std::pair{p, Series(u"A")},
                                      std::pair{q, remindtest::Row{u"Q7", {2026, 3, 10, 8, 10, 0}, kRemindOnce, 0, 1,
                                                                   true}}}) {
      dataFolder.emplace("PRAVENOR_HOME", folder);
      CDataStore store;
      ASSERT_EQ(store.OpenDatabase(), 2);
      ASSERT_EQ(remindtest::Insert(store, row), 2);
    }
    dataFolder.emplace("PRAVENOR_HOME", p);
    ASSERT_NO_FATAL_FAILURE(OneSession(program, fake, texts, Run::kQuitsAt0801));  // hands the series over
    switch (c.then) {
      case Then::kExchanged:
        std::filesystem::rename(p + "/qty.tgd", p + "/qty.tgd.moving");
        std::filesystem::rename(q + "/qty.tgd", p + "/qty.tgd");
        std::filesystem::rename(p + "/qty.tgd.moving", q + "/qty.tgd");
        break;
      case Then::kOriginalRenamed:
        std::filesystem::rename(p, data.File("P2"));
        p = data.File("P2");
        break;
      case Then::kUsedFromLineDamaged: {
        const std::string home = program.home.Database().substr(0, program.home.Database().rfind('/'));
        const std::string settings = home + "/config/Pravenor/registry.txt";
        std::string text = FileBytes(settings);
        const std::string line = "\"UsedFrom\"=sz:\"" + p + "/qty.tgd\"";
        const size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, line.size(), "\"UsedFrom\"=sz:" + p);
        std::ofstream(settings, std::ios::binary | std::ios::trunc) << text;
        break;
      }
    }
    for (const std::string& folder : c.pFirst ? std::vector<std::string>{p, q} : std::vector<std::string>{q, p}) {
      dataFolder.emplace("PRAVENOR_HOME", folder);
      ASSERT_NO_FATAL_FAILURE(OneSession(program, fake, texts, Run::kTicksThrough0816));
    }
    EXPECT_EQ(texts.Count(At({2026, 3, 10, 8, 16, 0})),
              (std::map<std::string, int>{{"A 0805", 1}, {"A 0810", 1}, {"A 0815", 1}, {"Q 0810", 1}}));
  }
}

// A data folder P, used; then its file gets a reminder that takes id 2 in
// a way the notes of what P's exit handed over do not know: a backup taken
// before the series A (id 2) was added and handed over, put back with cp
// or mv and given a one-time reminder N (id 2 again); or a database made
// in Q, under settings that never used it, given a one-time B (id 2), and
// copied over P's file with cp (the same file) or moved over it. A session
// on P ticks through N's or B's minute: it is texted once. The backup is
// P's database, whose notes say what the service holds of A under id 2:
// the session's first tick withdraws it, so none of A's texts reach the
// phone. Another settings' database is a stranger with notes of its own:
// what the service holds of A goes as it was scheduled.
TEST(TextNotes, AReminderThatTakesAnIdOfOneHandedOverIsTexted) {
  enum class Then { kBackupCopied, kBackupMoved, kOtherCopied, kOtherMoved };
  struct Case {
    const char* what;
    Then then;
  };
  for (const Case& c : {Case{"a backup put back with cp", Then::kBackupCopied},
                        Case{"a backup put back with mv", Then::kBackupMoved},
                        Case{"another settings' database copied over with cp", Then::kOtherCopied},
                        Case{"another settings' database moved over with mv", Then::kOtherMoved}}) {
    SCOPED_TRACE(c.what);
    FakeSmsService fake;
    SMS_REQUIRE_FAKE(fake);
    pvtest::TempFolder data("pv-notes-ids");
    SmsProgram program(Moment{2026, 3, 10, 8, 0, 30});
    const std::string p = data.File("P"), q = data.File("Q"), backup = data.File("qty.tgd.backup");
    const bool backupThen = c.then == Then::kBackupCopied || c.then == Then::kBackupMoved;
    std::filesystem::create_directory(p);
    const remindtest::Row quiet{u"Z", {2026, 3, 10, 7, 0, 0}, kRemindOnce, 0, 1, false};
    std::optional<pvtest::EnvScope> dataFolder(std::in_place, "PRAVENOR_HOME", p);
    ASSERT_NO_FATAL_FAILURE(program.Store({quiet}));
    Texts texts(fake);
    ASSERT_NO_FATAL_FAILURE(OneSession(program, fake, texts, Run::kQuitsAt0801));  // P used
    if (backupThen) {
      std::filesystem::copy_file(p + "/qty.tgd", backup);
    } else {
      std::filesystem::create_directory(q);
      dataFolder.emplace("PRAVENOR_HOME", q);
      ASSERT_NO_FATAL_FAILURE(program.Store({quiet}));
      CDataStore store;
      ASSERT_EQ(store.OpenDatabase(), 2);
      ASSERT_EQ(remindtest::Insert(store, {u"B1", {2026, 3, 10, 8, 10, 0}, kRemindOnce, 0, 1, true}), 2);
      dataFolder.emplace("PRAVENOR_HOME", p);
    }
    {
      CDataStore store;
      ASSERT_EQ(store.OpenDatabase(), 2);
      ASSERT_EQ(remindtest::Insert(store, Series(u"A")), 2);
    }
    ASSERT_NO_FATAL_FAILURE(OneSession(program, fake, texts, Run::kQuitsAt0801));  // hands A over
    const std::string database = p + "/qty.tgd";
    switch (c.then) {
      case Then::kBackupCopied:
        std::filesystem::copy_file(backup, database, std::filesystem::copy_options::overwrite_existing);
        break;
      case Then::kBackupMoved:
        std::filesystem::rename(backup, database);
        break;
      case Then::kOtherCopied:
        std::filesystem::copy_file(q + "/qty.tgd", database, std::filesystem::copy_options::overwrite_existing);
        break;
      case Then::kOtherMoved:
        std::filesystem::rename(q + "/qty.tgd", database);
        break;
    }
    if (backupThen) {
      CDataStore store;
      ASSERT_EQ(store.OpenDatabase(), 2);
      ASSERT_EQ(remindtest::Insert(store, {u"N1", {2026, 3, 10, 8, 10, 0}, kRemindOnce, 0, 1, true}), 2);
    }
    ASSERT_NO_FATAL_FAILURE(OneSession(program, fake, texts, Run::kTicksThrough0816));
    std::map<std::string, int> expected;
    if (backupThen) expected = {{"N 0810", 1}};
    else expected = {{"A 0805", 1}, {"A 0810", 1}, {"A 0815", 1}, {"B 0810", 1}};
    EXPECT_EQ(texts.Count(At({2026, 3, 10, 8, 16, 0})), expected);
  }
}

// A one-time reminder X at 08:10, flagged: a session that quits at 08:01
// hands it over (a scheduled send, the row submitted). The next session,
// from 08:02, has it changed in the scheduled-task form at 08:04, as the
// form stores an edit (moved later, earlier, to the next day, or given
// another text), and ticks through 08:16; its exit hands over what is left
// of the next day. What the service held of X is withdrawn at the edit's
// tick; the reminder reaches the phone once, at its new moment with its
// new text, never at the old.
TEST(TextNotes, AHandedOverReminderEditedInTheFormGoesOnceAtItsNewMoment) {
  struct Case {
    const char* what;
    const char16_t* content;
    Moment moved;
    std::map<std::string, int> today, nextDay;
  };
  const Case cases[] = {
      {"moved later", u"X1", {2026, 3, 10, 8, 14, 0}, {{"X 0814", 1}}, {}},
      {"moved earlier", u"X1", {2026, 3, 10, 8, 6, 0}, {{"X 0806", 1}}, {}},
      {"moved to the next day", u"X1", {2026, 3, 11, 8, 10, 0}, {}, {{"X 0810", 1}}},
      {"given another text", u"Y1", {2026, 3, 10, 8, 10, 0}, {{"Y 0810", 1}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSmsService fake;
    SMS_REQUIRE_FAKE(fake);
    SmsProgram program(Moment{2026, 3, 10, 8, 0, 30});
    std::vector<int> rids;
    ASSERT_NO_FATAL_FAILURE(program.Store({{u"X1", {2026, 3, 10, 8, 10, 0}, kRemindOnce, 0, 1, true}}, &rids));
    Texts texts(fake);
    ASSERT_NO_FATAL_FAILURE(OneSession(program, fake, texts, Run::kQuitsAt0801));
    ASSERT_EQ(pvtest::RawSqlite(program.home.Database()).One("select submitted<>0 from remind"), "1");
    ASSERT_NO_FATAL_FAILURE(OneSession(program, fake, texts, Run::kTicksThrough0816, [&](const COleDateTime& tick) {
      if (!(tick == At({2026, 3, 10, 8, 4, 0}))) return;
      const COleDateTime to = At(c.moved);
      ReminderValues v;
      v.rid = rids[0];
      v.content = c.content;
      v.date = COleDateTime(to.GetYear(), to.GetMonth(), to.GetDay(), 0, 0, 0);
      v.time = COleDateTime(1899, 12, 30, to.GetHour(), to.GetMinute(), 0);
      v.message = true;
      program.App().MarkRemindersChanged();
      ASSERT_TRUE(UpdateReminder(program.App().DataStore(), v));
    }));
    EXPECT_EQ(texts.Count(At({2026, 3, 10, 8, 16, 0})), c.today);
    std::map<std::string, int> both = c.today;
    for (const auto& [text, times] : c.nextDay) both[text] += times;
    EXPECT_EQ(texts.Count(At({2026, 3, 11, 9, 0, 0})), both);
  }
}

// The same hand-over and edit at 08:04, while the service answers every
// request with HTTP 503 until a later tick: the cancel of the old send is
// refused at each tick; a text of the new moment that falls due then goes
// first and is refused too, the cancel behind it left out with its tick's
// batch, and the text is tried again from the next tick on (after a pause
// once refused again). Once the service is
// back the cancel goes, and the text goes then or after its pause; the
// reminder reaches the phone once, never at its old moment, and no note
// of the old send is left, kept aside or not.
TEST(TextNotes, AHandedOverReminderEditedWhileTheServiceRefusesGoesOnceWhenItIsBack) {
  struct Case {
    const char* what;
    const char16_t* content;
    Moment moved;
    Moment back;  // the tick from which the service answers again
    std::map<std::string, int> refused;  // requests made to the refusing service
    std::map<std::string, int> texted;
  };
  const Case cases[] = {
      {"moved earlier, back the tick after: the cancel and the text again in one tick",
       u"X1",
       {2026, 3, 10, 8, 6, 0},
       {2026, 3, 10, 8, 7, 0},
       {{"cancel", 2}, {"text", 1}},
       {{"X 0807", 1}}},
      {"moved earlier, back two ticks after: the text refused again, then after its pause",
       u"X1",
       {2026, 3, 10, 8, 6, 0},
       {2026, 3, 10, 8, 8, 0},
       {{"cancel", 2}, {"text", 2}},
       {{"X 0808", 1}}},
      {"moved later, back before its moment",
       u"X1",
       {2026, 3, 10, 8, 14, 0},
       {2026, 3, 10, 8, 7, 0},
       {{"cancel", 3}},
       {{"X 0814", 1}}},
      {"given another text and moved, back just before the old moment",
       u"Y1",
       {2026, 3, 10, 8, 12, 0},
       {2026, 3, 10, 8, 9, 0},
       {{"cancel", 5}},
       {{"Y 0812", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSmsService fake, refusing({"--status", "503"});
    SMS_REQUIRE_FAKE(fake);
    SMS_REQUIRE_FAKE(refusing);
    SmsProgram program(Moment{2026, 3, 10, 8, 0, 30});
    std::vector<int> rids;
    ASSERT_NO_FATAL_FAILURE(program.Store({{u"X1", {2026, 3, 10, 8, 10, 0}, kRemindOnce, 0, 1, true}}, &rids));
    Texts texts(fake);
    ASSERT_NO_FATAL_FAILURE(OneSession(program, fake, texts, Run::kQuitsAt0801));
    ASSERT_EQ(pvtest::RawSqlite(program.home.Database()).One("select submitted<>0 from remind"), "1");
    ASSERT_NO_FATAL_FAILURE(OneSession(program, fake, texts, Run::kTicksThrough0816, [&](const COleDateTime& tick) {
      if (tick == At(c.back)) smstest::StoreServiceSettings(fake.Settings());
      if (!(tick == At({2026, 3, 10, 8, 4, 0}))) return;
      smstest::StoreServiceSettings(refusing.Settings());
      const COleDateTime to = At(c.moved);
      ReminderValues v;
      v.rid = rids[0];
      v.content = c.content;
      v.date = COleDateTime(to.GetYear(), to.GetMonth(), to.GetDay(), 0, 0, 0);
      v.time = COleDateTime(1899, 12, 30, to.GetHour(), to.GetMinute(), 0);
      v.message = true;
      program.App().MarkRemindersChanged();
      ASSERT_TRUE(UpdateReminder(program.App().DataStore(), v));
    }));
    std::map<std::string, int> refused;
    for (const smstest::RecordedRequest& r : refusing.Requests())
      ++refused[r.path != "/edeeserver/sendSMS.do" ? "cancel" : "text"];
    EXPECT_EQ(refused, c.refused);
    EXPECT_EQ(texts.Count(At({2026, 3, 11, 9, 0, 0})), c.texted);
    CDataStore store;
    ASSERT_EQ(store.OpenDatabase(), 2);
    for (const CScheduledMessages::HeldUnderId& note : CScheduledMessages(store).HeldAfter(At({2026, 3, 10, 8, 0, 0})))
      EXPECT_FALSE(note.aside || note.through == At({2026, 3, 10, 8, 10, 0})) << "the old send's note is left";
  }
}

// Another program's SQLite file in the database's place, without
// Pravenor's application id, in its rollback-journal mode: a session with
// texts on, its start and its exit, leave it byte for byte as it was, and
// its user version (0, or the other program's own number) is never taken
// for Pravenor's.
TEST(TextNotes, AnotherProgramsDatabaseIsLeftByteForByte) {
  for (const int userVersion : {0, 7}) {
    SCOPED_TRACE(userVersion);
    FakeSmsService fake;
    SMS_REQUIRE_FAKE(fake);
    SmsProgram program(Moment{2026, 3, 10, 8, 0, 30});
    ASSERT_NO_FATAL_FAILURE(program.Store({}));
    const std::string database = program.home.Database();
    // The tables without the program's indexes, as another program made them.
    std::string pragmas = "PRAGMA journal_mode=DELETE; PRAGMA application_id=0; PRAGMA user_version=" +
                          std::to_string(userVersion) + ";";
    for (const auto& row : pvtest::RawSqlite(database).Rows(
             "SELECT name FROM sqlite_master WHERE type='index' AND name NOT LIKE 'sqlite!_%' ESCAPE '!'"))
      pragmas += "DROP INDEX \"" + row[0] + "\";";
    ASSERT_NO_FATAL_FAILURE(SetHeader(database, pragmas.c_str()));
    const std::string before = FileBytes(database);
    ASSERT_FALSE(before.empty());

    ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings()));
    AfxIdleOnce();
    EXPECT_EQ(program.App().DataStore().Identity(), 0u);
    program.Quit();
    program.End();
    EXPECT_TRUE(FileBytes(database) == before) << "the file was changed";
    for (const char* side : {"-wal", "-shm", "-journal"})
      EXPECT_FALSE(std::filesystem::exists(database + side)) << side;
  }
}

// The same file holding a flagged reminder for tomorrow: the exit hands it
// over and marks its row submitted, which keeps a later exit from handing
// it over again; nothing else of the file changes: not an index, not
// another row or column, and of its header only the two numbers SQLite
// itself counts up at any commit of a rollback-journal file (the change
// counter, bytes 24-27, and the version-valid-for number, 92-95).
TEST(TextNotes, AnotherProgramsDatabaseGetsOnlyTheMarksOfWhatItsExitHandedOver) {
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  SmsProgram program(Moment{2026, 3, 10, 8, 0, 30});
  ASSERT_NO_FATAL_FAILURE(program.Store({{u"T", {2026, 3, 11, 7, 0, 0}, kRemindOnce, 0, 1, true}}));
  const std::string database = program.home.Database();
  std::string pragmas = "PRAGMA journal_mode=DELETE; PRAGMA application_id=0; PRAGMA user_version=7;";
  for (const auto& row : pvtest::RawSqlite(database).Rows(
           "SELECT name FROM sqlite_master WHERE type='index' AND name NOT LIKE 'sqlite!_%' ESCAPE '!'"))
    pragmas += "DROP INDEX \"" + row[0] + "\";";
  ASSERT_NO_FATAL_FAILURE(SetHeader(database, pragmas.c_str()));
  // All but the marks: the header's fields, the schema, every row, and the
  // header's bytes but for the two counters of commits.
  auto whatItHolds = [&] {
    pvtest::RawSqlite raw(database);
    std::vector<std::vector<std::string>> held =
        raw.Rows("SELECT * FROM pragma_application_id, pragma_user_version, pragma_journal_mode");
    std::ifstream file(database, std::ios::binary);
    std::string header(100, '\0');
    file.read(header.data(), static_cast<std::streamsize>(header.size()));
    for (const size_t counter : {24u, 92u}) header.replace(counter, 4, "(n)_");
    held.push_back({header});
    const size_t mark = std::stoul(raw.One("SELECT cid FROM pragma_table_info('remind') WHERE name='submitted'"));
    for (const auto& table : raw.Rows("SELECT type, name, sql FROM sqlite_master ORDER BY name")) {
      held.push_back(table);
      if (table[0] != "table") continue;
      for (auto& row : raw.Rows("SELECT * FROM \"" + table[1] + "\" ORDER BY 1")) {
        if (strcasecmp(table[1].c_str(), "remind") == 0) row.at(mark) = "(mark)";
        held.push_back(row);
      }
    }
    return held;
  };
  const auto before = whatItHolds();
  ASSERT_EQ(pvtest::RawSqlite(database).One("SELECT submitted FROM remind"), "0");
  auto commitCounters = [&] {
    std::ifstream file(database, std::ios::binary);
    std::string header(100, '\0');
    file.read(header.data(), static_cast<std::streamsize>(header.size()));
    return header.substr(24, 4) + header.substr(92, 4);
  };
  const std::string countersBefore = commitCounters();

  auto handOvers = [&] {
    int sent = 0;
    for (const auto& r : fake.Requests())
      if (r.path == "/edeeserver/sendSMS.do" && !NoteField(r.body, "TimeStamp").empty()) ++sent;
    return sent;
  };
  for (const Moment& quit : {Moment{2026, 3, 10, 8, 1, 0}, Moment{2026, 3, 10, 8, 3, 0}}) {
    SCOPED_TRACE(quit.minute);
    ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings()));
    AfxIdleOnce();
    EXPECT_EQ(program.App().DataStore().Identity(), 0u);
    SetNotesClock(At(quit));
    program.Quit();
    program.End();
    EXPECT_EQ(handOvers(), 1) << "handed over again";
    EXPECT_NE(pvtest::RawSqlite(database).One("SELECT submitted FROM remind"), "0");
    EXPECT_EQ(whatItHolds(), before);
    for (const char* side : {"-wal", "-shm", "-journal"})
      EXPECT_FALSE(std::filesystem::exists(database + side)) << side;
  }
  EXPECT_NE(commitCounters(), countersBefore) << "the mark's commit counted in the header";
}

// A one-time reminder X at 08:10, flagged, handed over by a session that
// quits at 08:01 (a scheduled send, the row submitted), and then the row
// and the notes disagree while the row still says submitted: a backup of
// the file made then is put back with cp after X was moved in the form to
// 08:14 and handed over again by the next exit; another program changes
// the handed-over row's time; or X is moved and handed over again and the
// settings file of before comes back. The first tick of the session after
// withdraws what the service holds under X's id, rightly, and with it X's
// own hand-over: X is pending again and its tick texts it, once, as the
// row now stands. A session that quits before its first tick withdraws it
// at its exit, and hands X over in the same pass.
TEST(TextNotes, AReminderWhoseHandOverAWithdrawalTookIsTextedOnce) {
  enum class Then { kBackupPutBack, kRowChangedByAnotherProgram, kOlderSettingsBack };
  struct Case {
    const char* what;
    Then then;
    std::map<std::string, int> texted;
    enum Run last = Run::kTicksThrough0816;
  };
  const Case cases[] = {
      {"a backup put back with cp after a moved hand-over", Then::kBackupPutBack, {{"X 0810", 1}}},
      {"the handed-over row's time changed by another program", Then::kRowChangedByAnotherProgram, {{"X 0812", 1}}},
      {"the settings file of before a moved hand-over put back", Then::kOlderSettingsBack, {{"X 0814", 1}}},
      {"a backup put back with cp after a moved hand-over, a session too short to tick",
       Then::kBackupPutBack,
       {{"X 0810", 1}},
       Run::kQuitsAt0801},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSmsService fake;
    SMS_REQUIRE_FAKE(fake);
    pvtest::TempFolder kept("pv-notes-kept");
    SmsProgram program(Moment{2026, 3, 10, 8, 0, 30});
    std::vector<int> rids;
    ASSERT_NO_FATAL_FAILURE(program.Store({{u"X1", {2026, 3, 10, 8, 10, 0}, kRemindOnce, 0, 1, true}}, &rids));
    Texts texts(fake);
    ASSERT_NO_FATAL_FAILURE(OneSession(program, fake, texts, Run::kQuitsAt0801));
    const std::string database = program.home.Database();
    const std::string settingsFile = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Pravenor/registry.txt";
    ASSERT_EQ(pvtest::RawSqlite(database).One("select submitted<>0 from remind"), "1");
    auto moveTo = [&](const Moment& m) {
      CDataStore store;
      ASSERT_EQ(store.OpenDatabase(), 2);
      ReminderValues v;
      v.rid = rids[0];
      v.content = u"X1";
      v.date = COleDateTime(m.year, m.month, m.day, 0, 0, 0);
      v.time = COleDateTime(1899, 12, 30, m.hour, m.minute, 0);
      v.message = true;
      ASSERT_TRUE(UpdateReminder(store, v));
    };
    switch (c.then) {
      case Then::kBackupPutBack:
        std::filesystem::copy_file(database, kept.File("qty.tgd"));
        ASSERT_NO_FATAL_FAILURE(moveTo({2026, 3, 10, 8, 14, 0}));
        ASSERT_NO_FATAL_FAILURE(OneSession(program, fake, texts, Run::kQuitsAt0801));
        std::filesystem::copy_file(kept.File("qty.tgd"), database, std::filesystem::copy_options::overwrite_existing);
        break;
      case Then::kRowChangedByAnotherProgram: {
        CDataStore store;
        ASSERT_EQ(store.OpenDatabase(), 2);
        ASSERT_TRUE(store.ExecuteUpdate(u"update remind set RemindTime=? where rid=?",
                                        {_variant_t(static_cast<DATE>(COleDateTime(1899, 12, 30, 8, 12, 0)), VT_DATE),
                                         _variant_t(static_cast<long>(rids[0]))}));
        break;
      }
      case Then::kOlderSettingsBack:
        // The settings folder's backup: the settings and the notes.
        std::filesystem::copy_file(settingsFile, kept.File("registry.txt"));
        smstest::CopyNotesFile(kept.File("notes"));
        ASSERT_NO_FATAL_FAILURE(moveTo({2026, 3, 10, 8, 14, 0}));
        ASSERT_NO_FATAL_FAILURE(OneSession(program, fake, texts, Run::kQuitsAt0801));
        std::filesystem::copy_file(kept.File("registry.txt"), settingsFile,
                                   std::filesystem::copy_options::overwrite_existing);
        smstest::PutNotesFileBack(kept.File("notes"));
        pv::ResetRegistryForTests();  // read from the file put back
        break;
    }
    ASSERT_EQ(pvtest::RawSqlite(database).One("select submitted<>0 from remind"), "1");
    ASSERT_NO_FATAL_FAILURE(OneSession(program, fake, texts, c.last));
    EXPECT_EQ(texts.Count(At({2026, 3, 11, 9, 0, 0})), c.texted);
  }
}

// A one-time reminder X at 08:10, flagged, handed over by a session that
// quits at 08:01 (a scheduled send, the row submitted), a backup of the
// file made then. The user switches X off, un-flags it or deletes it, and
// the next session's exit, or its first tick, withdraws the send (the
// service takes the cancel), forgetting its note. The backup is put back with cp: the row
// says handed over again, and no note of X is left. X is texted once at
// its tick, or handed over again by a session too short to tick.
TEST(TextNotes, ARowABackupBringsBackHandedOverAfterItsSendWasWithdrawnGoesOnce) {
  enum class Then { kSwitchedOff, kUnflagged, kDeleted };
  struct Case {
    const char* what;
    Then then;
    enum Run last = Run::kTicksThrough0816;
    enum Run withdrawing = Run::kQuitsAt0801;
  };
  const Case cases[] = {
      {"switched off", Then::kSwitchedOff},
      {"un-flagged", Then::kUnflagged},
      {"deleted", Then::kDeleted},
      {"switched off, withdrawn by a tick", Then::kSwitchedOff, Run::kTicksThrough0816, Run::kTicksThrough0816},
      {"switched off, a session too short to tick after the backup", Then::kSwitchedOff, Run::kQuitsAt0801},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSmsService fake;
    SMS_REQUIRE_FAKE(fake);
    pvtest::TempFolder kept("pv-notes-withdrawn");
    SmsProgram program(Moment{2026, 3, 10, 8, 0, 30});
    std::vector<int> rids;
    ASSERT_NO_FATAL_FAILURE(program.Store({{u"X1", {2026, 3, 10, 8, 10, 0}, kRemindOnce, 0, 1, true}}, &rids));
    Texts texts(fake);
    ASSERT_NO_FATAL_FAILURE(OneSession(program, fake, texts, Run::kQuitsAt0801));
    const std::string database = program.home.Database();
    ASSERT_EQ(pvtest::RawSqlite(database).One("select submitted<>0 from remind"), "1");
    std::filesystem::copy_file(database, kept.File("qty.tgd"));
    {
      CDataStore store;
      ASSERT_EQ(store.OpenDatabase(), 2);
      const _variant_t rid(static_cast<long>(rids[0]));
      switch (c.then) {
        case Then::kSwitchedOff:
          ASSERT_TRUE(store.ExecuteUpdate(u"update remind set effect=0 where rid=?", {rid}));
          break;
        case Then::kUnflagged:
          ASSERT_TRUE(UpdateReminderMessage(store, rids[0], false));
          break;
        case Then::kDeleted:
          ASSERT_TRUE(DeleteReminder(store, rids[0]));
          break;
      }
    }
    const size_t before = fake.Requests().size();
    ASSERT_NO_FATAL_FAILURE(OneSession(program, fake, texts, c.withdrawing));
    const std::vector<smstest::RecordedRequest> requests = fake.Requests();
    ASSERT_EQ(requests.size(), before + 1);
    ASSERT_EQ(requests.back().path, "/edeeserver/cancelSms.do");
    EXPECT_TRUE(texts.Count(At({2026, 3, 11, 9, 0, 0})).empty()) << "the send withdrawn";
    std::filesystem::copy_file(kept.File("qty.tgd"), database, std::filesystem::copy_options::overwrite_existing);
    ASSERT_NO_FATAL_FAILURE(OneSession(program, fake, texts, c.last));
    EXPECT_EQ(texts.Count(At({2026, 3, 11, 9, 0, 0})), (std::map<std::string, int>{{"X 0810", 1}}));
  }
}

}  // namespace
