// The notes of what the service holds or what was texted, per database:
// two data folders used under one settings folder number their reminders
// alike, and one's notes must never keep another's reminder from going.
#include "app/messages/scheduledmessages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/base/utf.h"
#include "platform/system/registry.h"
#include "sms_fixture.h"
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
// moved: it is read where it is.
TEST(ScheduledMessageNotes, ANoteThatCannotBeMovedIsReadWhereItIs) {
  smstest::SettingsHome settings;
  pvtest::TempFolder folder("pv-notes-a");
  const CString pathSection = CScheduledMessages::SectionFor(DatabaseIn(folder));
  CTKRegistryManager(HKEY_CURRENT_USER).WriteProfileString(pathSection.GetString(), u"rid7", u"20260310093000");
  ASSERT_EQ(pv::FlushRegistry(), ERROR_SUCCESS);
  pvtest::ReadOnlyForTest readOnly(settings.home().ConfigDir());
  if (!readOnly.Made()) GTEST_SKIP() << "no way to make a folder read-only here";
  pv::ResetRegistryForTests();

  const CScheduledMessages notes(DatabaseIn(folder), 0x5eed1234);
  EXPECT_FALSE(CScheduledMessages::CanKeep());
  EXPECT_TRUE(notes.IsHeld(7, COleDateTime(2026, 3, 10, 9, 0, 0)));
  EXPECT_FALSE(CTKRegistryManager(HKEY_CURRENT_USER).GetProfileString(pathSection.GetString(), u"rid7", u"").IsEmpty());
}

}  // namespace
