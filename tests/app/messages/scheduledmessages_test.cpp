// The notes of what the service holds or what was texted, per database:
// two data folders used under one settings folder number their reminders
// alike, and one's notes must never keep another's reminder from going.
#include "app/messages/scheduledmessages.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/data/datastore.h"
#include "platform/base/utf.h"
#include "platform/system/msgbox.h"
#include "platform/system/registry.h"
#include "sms_fixture.h"
#include "tests/support/raw_sqlite.h"
#include "tests/support/read_only_path.h"
#include "tests/support/temp_home.h"
#include "toolkit/common/registrymanager.h"

namespace {

CString DatabaseIn(const pvtest::TempFolder& folder) { return FromUtf8(folder.File("qty.tgd")); }

TEST(ScheduledMessageNotes, OneDatabasesNotesNeverSilenceAnothersReminderOfTheSameId) {
  smstest::SettingsHome settings;
  pvtest::TempFolder a("pv-notes-a"), b("pv-notes-b");
  const CScheduledMessages first(DatabaseIn(a)), second(DatabaseIn(b));
  const COleDateTime due(2026, 3, 10, 9, 0, 0), later(2026, 3, 11, 9, 0, 0);

  first.NoteHeld(1, later);
  first.NoteTicksFiredThrough(due);
  EXPECT_TRUE(first.IsHeld(1, due));
  EXPECT_FALSE(second.IsHeld(1, due));
  EXPECT_FALSE(second.TicksFiredThrough());
  // The same file reached by another spelling of its path is the same database.
  EXPECT_TRUE(CScheduledMessages(FromUtf8(a.path() + "/./qty.tgd")).IsHeld(1, due));

  second.NoteHeld(1, due);
  second.Forget(1);
  EXPECT_FALSE(second.IsHeld(1, due));
  EXPECT_TRUE(first.IsHeld(1, later));  // the other's cancel forgets only its own
}

// Notes an older version kept per reminder only: the first database that
// asks about the reminder takes the note (a user of one database keeps
// them), and no other database is silenced by it afterwards.
TEST(ScheduledMessageNotes, AnOlderVersionsNoteGoesToTheFirstDatabaseThatAsks) {
  struct Case {
    const char* name;
    const char16_t* stored;  // the unkeyed note
    const char16_t* own;     // the asking database's own note, if any
    bool held;               // whether the first database finds 09:00 held
  };
  const Case cases[] = {
      {"a note through 09:30", u"20260310093000", nullptr, true},
      {"a note through 08:00", u"20260310080000", nullptr, false},
      {"damaged", u"2026031009300x", nullptr, false},
      {"its own later note wins", u"20260310080000", u"20260310093000", true},
      {"the older note is later", u"20260310093000", u"20260310080000", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    smstest::SettingsHome settings;
    pvtest::TempFolder a("pv-notes-a"), b("pv-notes-b");
    const CScheduledMessages first(DatabaseIn(a)), second(DatabaseIn(b));
    CTKRegistryManager registry(HKEY_CURRENT_USER);
    registry.WriteProfileString(u"ScheduledMessages", u"rid7", c.stored);
    if (c.own) registry.WriteProfileString(CScheduledMessages::SectionFor(DatabaseIn(a)).GetString(), u"rid7", c.own);
    const COleDateTime nine(2026, 3, 10, 9, 0, 0);

    EXPECT_EQ(first.IsHeld(7, nine), c.held);
    EXPECT_FALSE(second.IsHeld(7, nine));
    EXPECT_EQ(first.IsHeld(7, nine), c.held);  // kept as its own
    EXPECT_TRUE(registry.GetProfileString(u"ScheduledMessages", u"rid7", u"").IsEmpty());
  }
}

}  // namespace

namespace {

// Notes kept under the database's path, as before it had an identity: the
// database with an identity takes them all as it first uses its notes (so
// they follow it when its folder moves, also those of reminders it has not
// asked about yet); the later of two moments counts, and another database
// gets none of them.
TEST(ScheduledMessageNotes, NotesUnderTheDatabasesPathGoWithItsIdentity) {
  struct Case {
    const char* name;
    const char16_t* underPath;  // the note under the path
    const char16_t* own;        // the identity's own note, if any
    bool held;                  // whether 09:00 is held where the database moved to
  };
  const Case cases[] = {
      {"a note through 09:30", u"20260310093000", nullptr, true},
      {"a note through 08:00", u"20260310080000", nullptr, false},
      {"damaged", u"2026031009300x", nullptr, false},
      {"its own later note wins", u"20260310080000", u"20260310093000", true},
      {"the path's note is later", u"20260310093000", u"20260310080000", true},
  };
  constexpr std::uint32_t kIdentity = 0x5eed1234, kOther = 0x0badcafe;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    smstest::SettingsHome settings;
    pvtest::TempFolder before("pv-notes-before"), after("pv-notes-after");
    CTKRegistryManager registry(HKEY_CURRENT_USER);
    const CString pathSection = CScheduledMessages::SectionFor(DatabaseIn(before));
    registry.WriteProfileString(pathSection.GetString(), u"rid7", c.underPath);
    registry.WriteProfileString(pathSection.GetString(), u"FiredThrough", u"20260310085900");
    if (c.own) registry.WriteProfileString(CScheduledMessages::SectionFor(kIdentity).GetString(), u"rid7", c.own);
    const COleDateTime nine(2026, 3, 10, 9, 0, 0);

    // First used where the notes were made, without asking about rid 7.
    (void)CScheduledMessages(DatabaseIn(before), kIdentity).TicksFiredThrough();
    const CScheduledMessages moved(DatabaseIn(after), kIdentity);
    EXPECT_EQ(moved.IsHeld(7, nine), c.held);
    ASSERT_TRUE(moved.TicksFiredThrough());
    EXPECT_EQ(*moved.TicksFiredThrough(), COleDateTime(2026, 3, 10, 8, 59, 0));
    EXPECT_TRUE(registry.GetProfileString(pathSection.GetString(), u"rid7", u"").IsEmpty());
    EXPECT_FALSE(CScheduledMessages(DatabaseIn(after), kOther).IsHeld(7, COleDateTime(2026, 3, 10, 8, 0, 0)));
  }
}

// Where the settings cannot be saved, a note under the path cannot be
// moved: it is read where it is, a reminder's and how far a session that
// never reached its exit fired alike.
TEST(ScheduledMessageNotes, ANoteThatCannotBeMovedIsReadWhereItIs) {
  for (const char16_t* name : {u"rid7", u"FiredThrough"}) {
    SCOPED_TRACE(pv::Utf16ToUtf8(name));
    smstest::SettingsHome settings;
    pvtest::TempFolder folder("pv-notes-a");
    const CString pathSection = CScheduledMessages::SectionFor(DatabaseIn(folder));
    CTKRegistryManager(HKEY_CURRENT_USER).WriteProfileString(pathSection.GetString(), name, u"20260310093000");
    ASSERT_EQ(pv::FlushRegistry(), ERROR_SUCCESS);
    pvtest::ReadOnlyForTest readOnly(settings.home().ConfigDir());
    if (!readOnly.Made()) GTEST_SKIP() << "no way to make a folder read-only here";
    pv::ResetRegistryForTests();

    const CScheduledMessages notes(DatabaseIn(folder), 0x5eed1234);
    EXPECT_FALSE(CScheduledMessages::CanKeep());
    if (CString(name) == u"rid7") {
      EXPECT_TRUE(notes.IsHeld(7, COleDateTime(2026, 3, 10, 9, 0, 0)));
    } else {
      const std::optional<COleDateTime> fired = notes.TicksFiredThrough();
      ASSERT_TRUE(fired) << "a session's run left under the path was not found";
      EXPECT_EQ(*fired, COleDateTime(2026, 3, 10, 9, 30, 0));
    }
    EXPECT_FALSE(
        CTKRegistryManager(HKEY_CURRENT_USER).GetProfileString(pathSection.GetString(), name, u"").IsEmpty());
  }
}

}  // namespace

namespace {

void SetHeader(const std::string& path, const char* pragma) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, pragma, nullptr, nullptr, nullptr), SQLITE_OK) << pragma;
  sqlite3_close_v2(db);
}

// A data folder's database opened as the program opens it.
class OpenedIn {
 public:
  explicit OpenedIn(const std::string& folder) : home_("PRAVENOR_HOME", folder) {
    pv::MessageBoxRecorder quiet;  // a read-only file is told
    opened_ = store_.OpenDatabase();
  }
  CDataStore& store() { return store_; }
  int opened() const { return opened_; }

 private:
  pvtest::EnvScope home_;
  CDataStore store_;
  int opened_ = 0;
};

// A database whose notes were used in folder P, and then a file at P or
// at Q: a copy used apart gets an identity and notes of its own (keyed by
// its path while it cannot be written), and the original keeps its own; a
// moved file, and one re-stamped or restored in its place, keeps them;
// another program's file never takes them and is never written.
TEST(ScheduledMessageNotes, AFileGetsTheNotesOfItsOwnDatabaseOnly) {
  enum class Then { kCopied, kCopiedReadOnly, kMoved, kCopiedOriginalRestamped, kRestamped, kRestored, kOtherProgram };
  enum class Identity { kTheSame, kNew, kNone, kSeven };
  struct Case {
    const char* what;
    Then then;
    Identity identity;  // of the file opened after
    bool held;          // the first database's note is its
  };
  const Case cases[] = {
      {"copied to Q, P kept", Then::kCopied, Identity::kNew, false},
      {"copied to a read-only Q, P kept", Then::kCopiedReadOnly, Identity::kNone, false},
      {"moved to Q", Then::kMoved, Identity::kTheSame, true},
      // Q is a copy whatever became of P: P, re-stamped, takes the notes.
      {"copied to Q, then P re-stamped", Then::kCopiedOriginalRestamped, Identity::kNew, false},
      {"re-stamped 7 by another tool at P", Then::kRestamped, Identity::kSeven, true},
      {"restored at P from a backup before identities", Then::kRestored, Identity::kNew, true},
      {"another program's file at P", Then::kOtherProgram, Identity::kNone, false},
  };
  const COleDateTime nine(2026, 3, 10, 9, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    smstest::SettingsHome settings;
    pvtest::TempFolder data("pv-notes-data");
    const std::string p = data.File("P"), q = data.File("Q");
    std::filesystem::create_directory(p);
    std::uint32_t first = 0;
    {
      OpenedIn opened(p);
      ASSERT_EQ(opened.opened(), 1);
      first = opened.store().Identity();
      ASSERT_NE(first, 0u);
      CScheduledMessages(opened.store()).NoteHeld(2, nine);
    }
    std::string after = p;
    std::optional<pvtest::ReadOnlyForTest> readOnly;
    switch (c.then) {
      case Then::kCopied:
      case Then::kCopiedReadOnly:
      case Then::kCopiedOriginalRestamped:
        std::filesystem::copy(p, q, std::filesystem::copy_options::recursive);
        after = q;
        if (c.then == Then::kCopiedReadOnly) {
          readOnly.emplace(q + "/qty.tgd");
          if (!readOnly->Made()) GTEST_SKIP() << "no way to make a file read-only here";
        }
        if (c.then == Then::kCopiedOriginalRestamped) {
          ASSERT_NO_FATAL_FAILURE(SetHeader(p + "/qty.tgd", "PRAGMA user_version=7"));
        }
        break;
      case Then::kMoved:
        std::filesystem::rename(p, q);
        after = q;
        break;
      case Then::kRestamped:
        ASSERT_NO_FATAL_FAILURE(SetHeader(p + "/qty.tgd", "PRAGMA user_version=7"));
        break;
      case Then::kRestored:
        ASSERT_NO_FATAL_FAILURE(SetHeader(p + "/qty.tgd", "PRAGMA user_version=0"));
        break;
      case Then::kOtherProgram:
        ASSERT_NO_FATAL_FAILURE(SetHeader(p + "/qty.tgd", "PRAGMA journal_mode=DELETE; PRAGMA application_id=0"));
        break;
    }
    {
      OpenedIn opened(after);
      ASSERT_EQ(opened.opened(), 2);
      const CScheduledMessages notes(opened.store());
      const std::uint32_t now = opened.store().Identity();
      switch (c.identity) {
        case Identity::kTheSame: EXPECT_EQ(now, first); break;
        case Identity::kNew: EXPECT_TRUE(now != 0 && now != first) << now; break;
        case Identity::kNone: EXPECT_EQ(now, 0u); break;
        case Identity::kSeven: EXPECT_EQ(now, 7u); break;
      }
      EXPECT_EQ(notes.IsHeld(2, nine), c.held);
      // Its own notes from now on.
      notes.NoteHeld(3, nine);
    }
    if (c.then == Then::kCopiedReadOnly || c.then == Then::kOtherProgram) {
      // Neither is written.
      EXPECT_EQ(pvtest::RawSqlite(after + "/qty.tgd").One("PRAGMA user_version"),
                std::to_string(static_cast<std::int32_t>(first)));
    }
    if (c.then == Then::kCopied || c.then == Then::kCopiedReadOnly) {
      // The original, opened again, keeps its identity and its notes, and
      // is not silenced by the copy's.
      OpenedIn original(p);
      const CScheduledMessages notes(original.store());
      EXPECT_EQ(original.store().Identity(), first);
      EXPECT_TRUE(notes.IsHeld(2, nine));
      EXPECT_FALSE(notes.IsHeld(3, nine));
    }
    if (c.then == Then::kCopiedOriginalRestamped) {
      // The original re-stamped in its place keeps the notes of its database.
      OpenedIn original(p);
      const CScheduledMessages notes(original.store());
      EXPECT_EQ(original.store().Identity(), 7u);
      EXPECT_TRUE(notes.IsHeld(2, nine));
      EXPECT_FALSE(notes.IsHeld(3, nine));
    }
  }
}

}  // namespace

namespace {

// What happens to the data folders and the settings between uses, and
// what each use finds.
enum class Op {
  kUse,           // the database in `folder` opened and its notes used
  kHandOver,      // the same, and its exit hands rid 2's occurrence at 09:00 over
  kHeld,          // opened: rid 2's occurrence at 09:00 is held
  kNotHeld,       // opened: it is not
  kCopy,          // `folder` copied to `to`
  kRename,        // `folder` renamed to `to`
  kExchange,      // the database files of `folder` and `to` exchange places
  kLoseUsedFrom,  // the line recording where the notes of `folder`'s identity were used is lost
  kLoseUsedFile,  // the line beside it, recording which file they were used from, too
};
struct Step {
  Op op;
  const char* folder;
  const char* to = nullptr;
};

// Files that exchange places, a copy whose original is then renamed, and
// a copy whose settings lost the record of where its original was used:
// each database finds the notes of its own and no other's, in whichever
// order the files are opened next. Where it cannot be told, the file
// starts afresh rather than take notes that would silence its reminders.
TEST(ScheduledMessageNotes, FilesMovedOrCopiedInTurnFindTheirOwnNotesOnly) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"X and Y exchange their files, X's opened first",
       {{Op::kHandOver, "X"}, {Op::kUse, "Y"}, {Op::kExchange, "X", "Y"}, {Op::kNotHeld, "X"}, {Op::kHeld, "Y"}}},
      {"X and Y exchange their files, Y's opened first",
       {{Op::kHandOver, "X"}, {Op::kUse, "Y"}, {Op::kExchange, "X", "Y"}, {Op::kHeld, "Y"}, {Op::kNotHeld, "X"}}},
      {"P copied to Q, then P renamed to P2; Q opened first",
       {{Op::kUse, "P"},
        {Op::kCopy, "P", "Q"},
        {Op::kHandOver, "P"},
        {Op::kRename, "P", "P2"},
        {Op::kNotHeld, "Q"},
        {Op::kHeld, "P2"},
        {Op::kNotHeld, "Q"}}},
      {"P copied to Q, then P renamed to P2; P2 opened first",
       {{Op::kUse, "P"},
        {Op::kCopy, "P", "Q"},
        {Op::kHandOver, "P"},
        {Op::kRename, "P", "P2"},
        {Op::kHeld, "P2"},
        {Op::kNotHeld, "Q"},
        {Op::kHeld, "P2"}}},
      {"P copied to Q, where P's notes were used lost; Q opened first",
       {{Op::kUse, "P"},
        {Op::kCopy, "P", "Q"},
        {Op::kHandOver, "P"},
        {Op::kLoseUsedFrom, "P"},
        {Op::kNotHeld, "Q"},
        {Op::kHeld, "P"}}},
      {"P copied to Q, where and from which file P's notes were used lost; P opened first",
       {{Op::kUse, "P"},
        {Op::kCopy, "P", "Q"},
        {Op::kHandOver, "P"},
        {Op::kLoseUsedFrom, "P"},
        {Op::kLoseUsedFile, "P"},
        {Op::kHeld, "P"},
        {Op::kNotHeld, "Q"}}},
  };
  const COleDateTime nine(2026, 3, 10, 9, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    smstest::SettingsHome settings;
    pvtest::TempFolder data("pv-notes-turns");
    std::map<std::string, std::uint32_t> identityIn;
    auto folder = [&](const char* name) { return data.File(name); };
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      SCOPED_TRACE(::testing::Message() << "step " << i << " at " << step.folder);
      switch (step.op) {
        case Op::kUse:
        case Op::kHandOver:
        case Op::kHeld:
        case Op::kNotHeld: {
          std::filesystem::create_directories(folder(step.folder));
          OpenedIn opened(folder(step.folder));
          ASSERT_NE(opened.opened(), 0);
          const CScheduledMessages notes(opened.store());
          identityIn[step.folder] = opened.store().Identity();
          if (step.op == Op::kHandOver) notes.NoteHeld(2, nine);
          if (step.op == Op::kHeld || step.op == Op::kNotHeld) {
            EXPECT_EQ(notes.IsHeld(2, nine), step.op == Op::kHeld);
          }
          break;
        }
        case Op::kCopy:
          std::filesystem::copy(folder(step.folder), folder(step.to), std::filesystem::copy_options::recursive);
          break;
        case Op::kRename:
          std::filesystem::rename(folder(step.folder), folder(step.to));
          break;
        case Op::kExchange: {
          const std::string a = folder(step.folder) + "/qty.tgd", b = folder(step.to) + "/qty.tgd";
          for (const std::string& file : {a, b}) {
            ASSERT_FALSE(std::filesystem::exists(file + "-wal")) << file;
          }
          std::filesystem::rename(a, a + ".moving");
          std::filesystem::rename(b, a);
          std::filesystem::rename(a + ".moving", b);
          break;
        }
        case Op::kLoseUsedFrom:
        case Op::kLoseUsedFile:
          CTKRegistryManager(HKEY_CURRENT_USER)
              .WriteProfileString(CScheduledMessages::SectionFor(identityIn[step.folder]).GetString(),
                                  step.op == Op::kLoseUsedFrom ? u"UsedFrom" : u"UsedFile", nullptr);
          break;
      }
    }
  }
}

// Copies of one database first used together, each by a process of its
// own that does not see what the other records before it has used its
// own notes: under settings that never saw the database (a new user's,
// settings made anew), and under settings that know where the original
// was used, which then went away. P's exit hands its reminder 2 over; Q's
// reminder 2 is another, and must not be taken for held.
TEST(ScheduledMessageNotes, CopiesFirstUsedTogetherKeepNotesApart) {
  struct Case {
    const char* what;
    bool originalKnown;
  };
  for (const Case& c : {Case{"settings that never saw them", false}, Case{"the original known and gone", true}}) {
    SCOPED_TRACE(c.what);
    smstest::SettingsHome settings;
    pvtest::TempFolder data("pv-notes-together");
    const std::string original = data.File("O"), p = data.File("P"), q = data.File("Q");
    std::filesystem::create_directory(original);
    {
      OpenedIn opened(original);
      ASSERT_EQ(opened.opened(), 1);
      if (c.originalKnown) (void)CScheduledMessages(opened.store());
    }
    ASSERT_EQ(pv::FlushRegistry(), ERROR_SUCCESS);
    std::filesystem::copy(original, p, std::filesystem::copy_options::recursive);
    std::filesystem::copy(original, q, std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(original);

    const COleDateTime nine(2026, 3, 10, 9, 0, 0);
    // Q's process settles whose notes its file takes; P's does not see it.
    OpenedIn second(q);
    (void)CScheduledMessages(second.store());
    pv::ResetRegistryForTests();
    {
      OpenedIn first(p);
      CScheduledMessages(first.store()).NoteHeld(2, nine);
      ASSERT_EQ(pv::FlushRegistry(), ERROR_SUCCESS);
    }
    // What P's exit noted reaches Q's process.
    pv::ResetRegistryForTests();
    EXPECT_FALSE(CScheduledMessages(second.store()).IsHeld(2, nine));
    EXPECT_NE(second.store().Identity(), 0u);
  }
}

}  // namespace
