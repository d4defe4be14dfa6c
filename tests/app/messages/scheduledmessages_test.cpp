// The notes of what the service holds or what was texted, per database:
// two data folders used under one settings folder number their reminders
// alike, and one's notes must never keep another's reminder from going.
#include "app/messages/scheduledmessages.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/data/datastore.h"
#include "app/data/notesowner.h"
#include "app/messages/textledger.h"
#include "app/reminders/remindcalendar.h"
#include "app/reminders/reminderfingerprint.h"
#include "platform/base/clock.h"
#include "platform/base/utf.h"
#include "platform/system/msgbox.h"
#include "platform/system/registry.h"
#include "platform/system/sysutil.h"
#include "sms_fixture.h"
#include "tests/support/raw_sqlite.h"
#include "tests/support/read_only_path.h"
#include "tests/support/temp_home.h"
#include "toolkit/common/registrymanager.h"

namespace {

CString DatabaseIn(const pvtest::TempFolder& folder) { return FromUtf8(folder.File("qty.tgd")); }

// Reminder `rid` of a database: a series every five minutes from 08:00,
// told from another reminder given the same id by its text.
ReminderFingerprint Reminder(int rid, const char16_t* content = u"SER") {
  return ReminderFingerprint::Of(rid, content, COleDateTime(2026, 3, 10, 8, 0, 0), kRemindCountless, 0);
}

// A note counts only for the reminder it was made for: another given the
// same id (a backup put back in place numbers a new reminder as an old
// one was numbered) differs in its text, first occurrence, repeat count or
// step, and finds nothing held; a note written before notes said which
// reminder they were for counts for whichever has the id.
TEST(ScheduledMessageNotes, ANoteCountsOnlyForTheReminderItWasMadeFor) {
  const COleDateTime eight(2026, 3, 10, 8, 0, 0), nine(2026, 3, 10, 9, 0, 0);
  struct Case {
    const char* what;
    ReminderFingerprint asked;
    bool held;
  };
  const Case cases[] = {
      {"the same reminder", Reminder(2), true},
      {"another text", Reminder(2, u"NEW"), false},
      {"another first occurrence", ReminderFingerprint::Of(2, u"SER", nine, kRemindCountless, 0), false},
      {"another repeat count", ReminderFingerprint::Of(2, u"SER", eight, kRemindOnce, 0), false},
      {"another step", ReminderFingerprint::Of(2, u"SER", eight, kRemindCountless, 1), false},
      {"another id", Reminder(3), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    smstest::SettingsHome settings;
    pvtest::TempFolder folder("pv-notes-which");
    const CScheduledMessages notes(DatabaseIn(folder), 0x5eed1234);
    notes.NoteHeld(Reminder(2), nine);
    EXPECT_EQ(notes.IsHeld(c.asked, nine), c.held);
    if (c.held) continue;
    // Its own note replaces the other's, later or not, and stands for it alone.
    notes.NoteHeld(c.asked, eight);
    EXPECT_TRUE(notes.IsHeld(c.asked, eight));
    EXPECT_EQ(notes.IsHeld(Reminder(2), eight), c.asked.rid != 2);
  }
  // Written before notes said which reminder they were for.
  smstest::SettingsHome settings;
  pvtest::TempFolder folder("pv-notes-which");
  const CScheduledMessages notes(DatabaseIn(folder), 0x5eed1234);
  smstest::PlantNote(CScheduledMessages::SectionFor(0x5eed1234), u"rid2", u"20260310090000");
  EXPECT_TRUE(notes.IsHeld(Reminder(2, u"NEW"), nine));
  EXPECT_TRUE(notes.IsHeld(Reminder(2), nine));
}

// The notes still to come tell what the service may hold under each id. A
// note of another reminder of the id replaced by a text of the one that has
// it now, while that other's sends may still come (its moment is later),
// is kept aside until a cancel of the id is accepted; a cancel forgets a
// note only as it was read, never one written since.
TEST(ScheduledMessageNotes, AReplacedNoteWhoseSendsMayStillComeIsKeptAsideUntilWithdrawn) {
  smstest::SettingsHome settings;
  pvtest::TempFolder folder("pv-notes-aside");
  const CScheduledMessages notes(DatabaseIn(folder), 0x5eed1234);
  const COleDateTime eight(2026, 3, 10, 8, 0, 0), nine(2026, 3, 10, 9, 0, 0), ten(2026, 3, 10, 10, 0, 0),
      tomorrow(2026, 3, 11, 8, 0, 0);
  auto told = [&](const COleDateTime& after) {
    std::vector<std::string> out;
    for (const CScheduledMessages::HeldUnderId& n : notes.HeldAfter(after))
      out.push_back((n.aside ? "aside " : "") + std::to_string(n.rid) + " " + pv::Utf16ToUtf8(n.text.GetString()));
    std::sort(out.begin(), out.end());
    return out;
  };
  notes.NoteHeld(Reminder(2), tomorrow);  // a series handed over through tomorrow
  notes.NoteHeld(Reminder(3), eight);     // texted at eight
  const std::vector<CScheduledMessages::HeldUnderId> before = notes.HeldAfter(eight);
  ASSERT_EQ(before.size(), 1u);
  const std::string series = pv::Utf16ToUtf8(before[0].text.GetString());
  EXPECT_EQ(series.substr(0, 15), "20260311080000 ");

  // Ids 2 and 3 taken by other reminders, texted at nine.
  notes.NoteHeld(Reminder(2, u"NEW"), nine);
  notes.NoteHeld(Reminder(3, u"NEW"), nine);
  notes.NoteHeld(Reminder(2, u"NEW"), ten);  // and again: the one kept aside stays as it was
  EXPECT_TRUE(notes.IsHeld(Reminder(2, u"NEW"), ten));
  EXPECT_FALSE(notes.IsHeld(Reminder(2), tomorrow));
  const std::vector<std::string> expected{"2 20260310100000 " + pv::Utf16ToUtf8(Reminder(2, u"NEW").digest.GetString()),
                                          "3 20260310090000 " + pv::Utf16ToUtf8(Reminder(3, u"NEW").digest.GetString()),
                                          "aside 2 " + series};
  EXPECT_EQ(told(eight), expected);
  EXPECT_EQ(told(ten), std::vector<std::string>{"aside 2 " + series});

  // The cancel of id 2, asked for when the series' note was the id's own,
  // forgets it where it is now, and leaves the note written since.
  notes.ForgetWithdrawn(before[0]);
  EXPECT_EQ(told(eight), (std::vector<std::string>{expected[0], expected[1]}));
  EXPECT_TRUE(notes.IsHeld(Reminder(2, u"NEW"), ten));
  // A cancel of the id at exit forgets everything of it.
  notes.NoteHeld(Reminder(2), tomorrow);
  notes.NoteHeld(Reminder(2, u"NEW"), ten + COleDateTimeSpan(0, 0, 1, 0));
  notes.Forget(2);
  EXPECT_EQ(told(eight), std::vector<std::string>{expected[1]});
}

// A cancel the service took leaves, beside the notes it forgets, a mark of
// the reminder whose sends it withdrew and through when, the later of two
// counting; not for another reminder of the id, nor a note that does not
// say its reminder or whose moment is past. A mark is no note (the notes
// of the id say nothing held), and goes once its moment has passed.
TEST(ScheduledMessageNotes, AnAcceptedCancelLeavesAMarkOfWhatItWithdrewUntilItsMomentHasPassed) {
  smstest::SettingsHome settings;
  pvtest::TempFolder folder("pv-notes-cancelled");
  pv::FakeClockScope clock;
  pv::Clock::SetFakeLocal(2026, 3, 10, 8, 1, 0);
  const CScheduledMessages notes(DatabaseIn(folder), 0x5eed4321);
  const COleDateTime seven(2026, 3, 10, 7, 0, 0), ten(2026, 3, 10, 8, 10, 0), twenty(2026, 3, 10, 8, 20, 0);
  const auto cancelled = [&](const ReminderFingerprint& r) {
    const COleDateTime through = notes.CancelledThrough(r);
    return through.GetStatus() == COleDateTime::valid ? pv::Utf16ToUtf8(through.Format(u"%H:%M").GetString())
                                                      : std::string("none");
  };
  // Each way a cancel forgets: the exit's of one id, the ticks' of many,
  // one note.
  notes.NoteHeld(Reminder(2), ten);
  notes.NoteHeld(Reminder(3), twenty);
  notes.NoteHeld(Reminder(4), ten);
  notes.NoteHeld(Reminder(5), seven);  // texted at seven
  notes.Forget(2);
  notes.ForgetAllWithdrawn(notes.HeldAfter(COleDateTime(2026, 3, 10, 8, 1, 59), {3}));
  notes.ForgetWithdrawn(notes.HeldAfter(COleDateTime(2026, 3, 10, 8, 1, 59), {4}).at(0));
  notes.Forget(5);
  EXPECT_TRUE(notes.HeldAfter(seven - COleDateTimeSpan(1, 0, 0, 0)).empty());
  EXPECT_FALSE(notes.IsHeld(Reminder(2), ten));
  EXPECT_EQ(cancelled(Reminder(2)), "08:10");
  EXPECT_EQ(cancelled(Reminder(3)), "08:20");
  EXPECT_EQ(cancelled(Reminder(4)), "08:10");
  EXPECT_EQ(cancelled(Reminder(5)), "none");  // past when withdrawn
  EXPECT_EQ(cancelled(Reminder(2, u"NEW")), "none");
  // An earlier send withdrawn later keeps the later mark; a note that
  // does not say its reminder leaves none.
  notes.NoteHeld(Reminder(3), ten);
  notes.Forget(3);
  EXPECT_EQ(cancelled(Reminder(3)), "08:20");
  smstest::PlantNote(CScheduledMessages::SectionFor(0x5eed4321), u"rid6", u"20260310081000");
  notes.Forget(6);
  EXPECT_EQ(cancelled(Reminder(6)), "none");

  notes.DropPassedCancels(COleDateTime(2026, 3, 10, 8, 9, 59));
  EXPECT_EQ(cancelled(Reminder(2)), "08:10");
  notes.DropPassedCancels(COleDateTime(2026, 3, 10, 8, 10, 59));
  EXPECT_EQ(cancelled(Reminder(2)), "none");
  EXPECT_EQ(cancelled(Reminder(4)), "none");
  EXPECT_EQ(cancelled(Reminder(3)), "08:20");
}

TEST(ScheduledMessageNotes, OneDatabasesNotesNeverSilenceAnothersReminderOfTheSameId) {
  smstest::SettingsHome settings;
  pvtest::TempFolder a("pv-notes-a"), b("pv-notes-b");
  const CScheduledMessages first(DatabaseIn(a)), second(DatabaseIn(b));
  const COleDateTime due(2026, 3, 10, 9, 0, 0), later(2026, 3, 11, 9, 0, 0);

  first.NoteHeld(Reminder(1), later);
  first.NoteTicksFiredThrough(due);
  EXPECT_TRUE(first.IsHeld(Reminder(1), due));
  EXPECT_FALSE(second.IsHeld(Reminder(1), due));
  EXPECT_FALSE(second.TicksFiredThrough());
  // The same file reached by another spelling of its path is the same database.
  EXPECT_TRUE(CScheduledMessages(FromUtf8(a.path() + "/./qty.tgd")).IsHeld(Reminder(1), due));

  second.NoteHeld(Reminder(1), due);
  second.Forget(1);
  EXPECT_FALSE(second.IsHeld(Reminder(1), due));
  EXPECT_TRUE(first.IsHeld(Reminder(1), later));  // the other's cancel forgets only its own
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
    // Kept in the settings file by that version, taken into the ledger as
    // the notes are first used.
    CTKRegistryManager registry(HKEY_CURRENT_USER);
    registry.WriteProfileString(u"ScheduledMessages", u"rid7", c.stored);
    if (c.own) registry.WriteProfileString(CScheduledMessages::SectionFor(DatabaseIn(a)).GetString(), u"rid7", c.own);
    const CScheduledMessages first(DatabaseIn(a)), second(DatabaseIn(b));
    const COleDateTime nine(2026, 3, 10, 9, 0, 0);

    EXPECT_EQ(first.IsHeld(Reminder(7), nine), c.held);
    EXPECT_FALSE(second.IsHeld(Reminder(7), nine));
    EXPECT_EQ(first.IsHeld(Reminder(7), nine), c.held);  // kept as its own
    EXPECT_TRUE(registry.GetProfileString(u"ScheduledMessages", u"rid7", u"").IsEmpty());
    EXPECT_TRUE(smstest::NoteIn(u"ScheduledMessages", u"rid7").IsEmpty());
  }
}

// Reminders asked about together (a retry's thousand texts) find what each
// asked alone finds: their own note when it was made for them (or says not
// for whom), nothing for a note of another reminder of the id or none; a
// note left under the path or by an older version is taken over as it is
// asked about.
TEST(ScheduledMessageNotes, RemindersAskedTogetherFindWhatEachFindsAlone) {
  smstest::SettingsHome settings;
  pvtest::TempFolder folder("pv-notes-each");
  constexpr std::uint32_t kIdentity = 0x5eed0001;
  const CScheduledMessages notes(DatabaseIn(folder), kIdentity);
  const CString own = CScheduledMessages::SectionFor(kIdentity);
  const CString path = CScheduledMessages::SectionFor(DatabaseIn(folder));
  const COleDateTime nineThirty(2026, 3, 10, 9, 30, 0);
  struct Case {
    int rid;
    const char16_t* section;  // where its note is; none without one
    CString text;
    bool held;  // through 09:30
  };
  const CString stamp = u"20260310093000";
  const Case cases[] = {
      {1, own.GetString(), stamp + u" " + Reminder(1).digest, true},
      {2, own.GetString(), stamp + u" " + Reminder(2, u"OLD").digest, false},
      {3, own.GetString(), stamp, true},
      {4, nullptr, CString(), false},
      {5, path.GetString(), stamp + u" " + Reminder(5).digest, true},
      {6, u"ScheduledMessages", stamp, true},
      {7, u"ScheduledMessages", stamp + u" " + Reminder(7, u"OLD").digest, false},
  };
  std::vector<ReminderFingerprint> asked;
  for (const Case& c : cases) {
    CString name;
    name.Format(u"rid%d", c.rid);
    if (c.section) smstest::PlantNote(c.section, name, c.text);
    asked.push_back(Reminder(c.rid));
  }
  const std::vector<COleDateTime> held = notes.HeldThroughEach(asked);
  ASSERT_EQ(held.size(), asked.size());
  for (std::size_t i = 0; i < asked.size(); ++i) {
    SCOPED_TRACE(asked[i].rid);
    EXPECT_EQ(held[i].GetStatus() == COleDateTime::valid && held[i] == nineThirty, cases[i].held);
    EXPECT_EQ(notes.HeldThrough(asked[i]).GetStatus() == COleDateTime::valid, cases[i].held) << "alone the same";
  }
  // The path's and the older version's notes are the database's own now.
  for (const int rid : {5, 6, 7}) {
    SCOPED_TRACE(rid);
    CString name;
    name.Format(u"rid%d", rid);
    EXPECT_TRUE(smstest::NoteIn(path, name).IsEmpty());
    EXPECT_TRUE(smstest::NoteIn(u"ScheduledMessages", name).IsEmpty());
  }
  EXPECT_FALSE(smstest::NoteIn(own, u"rid5").IsEmpty());
  EXPECT_FALSE(smstest::NoteIn(own, u"rid6").IsEmpty());
}

// The ticks ask about every row handed over at once: what they are told of
// each is what asking about it alone tells, whatever notes and cancels'
// marks its id has (also damaged ones, and a mark left under the path).
TEST(ScheduledMessageNotes, CancelsAskedTogetherFindWhatEachFindsAlone) {
  smstest::SettingsHome settings;
  pvtest::TempFolder folder("pv-notes-cancels-each");
  constexpr std::uint32_t kIdentity = 0x5eed0002;
  const CScheduledMessages notes(DatabaseIn(folder), kIdentity);
  const CString own = CScheduledMessages::SectionFor(kIdentity);
  const CString path = CScheduledMessages::SectionFor(DatabaseIn(folder));
  const CString ownMarks = own + u"-cancelled", pathMarks = path + u"-cancelled";
  const CString nine = u"20260310090000", nineThirty = u"20260310093000", ten = u"20260310100000";
  struct Case {
    const char* what;
    ReminderFingerprint asked;
    CString note;       // "rid<N>" of the database; none when empty
    CString aside;      // "withdraw<N>"
    CString mark;       // the cancel's mark of the asked reminder
    CString pathMark;   // the same left under the path
    CString otherMark;  // a mark of another reminder of the id
    const char* held;
    const char* cancelled;
  };
  const auto digestOf = [](int rid, const char16_t* content = u"SER") { return Reminder(rid, content).digest; };
  const Case cases[] = {
      {"its own note", Reminder(1), nineThirty + u" " + digestOf(1), {}, {}, {}, {}, "09:30", "none"},
      {"no digest", ReminderFingerprint{12, CString()}, nineThirty, {}, {}, {}, {}, "09:30", "none"},
      {"another reminder's note", Reminder(2), nineThirty + u" " + digestOf(2, u"OLD"), {}, {}, {}, {}, "none", "none"},
      {"an aside note", Reminder(3), {}, nineThirty + u" " + digestOf(3, u"OLD"), {}, {}, {}, "none", "none"},
      {"a mark older than its note", Reminder(4), nineThirty + u" " + digestOf(4), {}, nine, {}, {}, "09:30", "09:00"},
      {"a mark newer than its note", Reminder(5), nineThirty + u" " + digestOf(5), {}, ten, {}, {}, "09:30", "10:00"},
      {"a mark and no note", Reminder(6), {}, {}, ten, {}, {}, "none", "10:00"},
      {"nothing", Reminder(7), {}, {}, {}, {}, {}, "none", "none"},
      {"damaged texts", Reminder(8), u"2026x310093000 " + digestOf(8), {}, u"20261399", {}, {}, "none", "none"},
      {"the later of its two marks", Reminder(9), {}, {}, nine, ten, {}, "none", "10:00"},
      {"a mark under the path alone", Reminder(10), {}, {}, {}, nine, {}, "none", "09:00"},
      {"another reminder's mark", Reminder(11), {}, {}, {}, {}, ten, "none", "none"},
  };
  std::vector<ReminderFingerprint> asked;
  for (const Case& c : cases) {
    const int rid = c.asked.rid;
    CString noteName, asideName, markName, otherName;
    noteName.Format(u"rid%d", rid);
    asideName.Format(u"withdraw%d", rid);
    markName.Format(u"%d-%s", rid, c.asked.digest.GetString());
    otherName.Format(u"%d-%s", rid, digestOf(rid, u"OLD").GetString());
    if (!c.note.IsEmpty()) smstest::PlantNote(own, noteName, c.note);
    if (!c.aside.IsEmpty()) smstest::PlantNote(own, asideName, c.aside);
    if (!c.mark.IsEmpty()) smstest::PlantNote(ownMarks, markName, c.mark);
    if (!c.pathMark.IsEmpty()) smstest::PlantNote(pathMarks, markName, c.pathMark);
    if (!c.otherMark.IsEmpty()) smstest::PlantNote(ownMarks, otherName, c.otherMark);
    asked.push_back(c.asked);
  }
  const auto told = [](const COleDateTime& moment) {
    return moment.GetStatus() == COleDateTime::valid ? pv::Utf16ToUtf8(moment.Format(u"%H:%M").GetString())
                                                     : std::string("none");
  };
  const std::vector<COleDateTime> held = notes.HeldThroughEach(asked);
  const std::vector<COleDateTime> cancelled = notes.CancelledThroughEach(asked);
  ASSERT_EQ(held.size(), asked.size());
  ASSERT_EQ(cancelled.size(), asked.size());
  for (std::size_t i = 0; i < asked.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(told(held[i]), cases[i].held);
    EXPECT_EQ(told(cancelled[i]), cases[i].cancelled);
    EXPECT_EQ(told(notes.HeldThrough(asked[i])), told(held[i])) << "alone the same";
    EXPECT_EQ(told(notes.CancelledThrough(asked[i])), told(cancelled[i])) << "alone the same";
  }
  EXPECT_TRUE(notes.CancelledThroughEach({}).empty());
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
    EXPECT_EQ(moved.IsHeld(Reminder(7), nine), c.held);
    ASSERT_TRUE(moved.TicksFiredThrough());
    EXPECT_EQ(*moved.TicksFiredThrough(), COleDateTime(2026, 3, 10, 8, 59, 0));
    EXPECT_TRUE(registry.GetProfileString(pathSection.GetString(), u"rid7", u"").IsEmpty());
    EXPECT_TRUE(smstest::NoteIn(pathSection, u"rid7").IsEmpty());
    EXPECT_FALSE(CScheduledMessages(DatabaseIn(after), kOther).IsHeld(Reminder(7), COleDateTime(2026, 3, 10, 8, 0, 0)));
  }
}

int g_writesBeforeKill = 0;
void KillAtTheNthWrite(const char*) {
  if (--g_writesBeforeKill == 0) ::kill(::getpid(), SIGKILL);
}

// Where a take-over is stopped, and how.
enum class Stop { kKilled, kFailed, kSettingsWriteKilled, kFullDisk };
CTextLedger::TakeOverStep g_stopAt = CTextLedger::TakeOverStep::kCopy;
bool g_killAtStop = false;
bool StopTakeOver(CTextLedger::TakeOverStep step) {
  if (step != g_stopAt) return true;
  if (g_killAtStop) ::kill(::getpid(), SIGKILL);
  return false;
}

// Years of notes an earlier version kept in the settings file (under the
// database's path and its identity, with marks of withdrawn sends) go to
// the ledger: copied in one transaction, then removed from the settings in
// one write. Whichever step a kill or a failure stops, every note is still
// in one place or the other, and the next start ends the take-over: each
// note in the ledger once (the identity's own later note standing),
// nothing left in the settings, a note forgotten in between not brought
// back.
TEST(ScheduledMessageNotes, NotesOfTheSettingsFileGoToTheLedgerWholeWhereverATakeOverStops) {
  using Step = CTextLedger::TakeOverStep;
  constexpr std::uint32_t kIdentity = 0x5eed1234;
  constexpr int kNotes = 500;
  struct Case {
    Stop stop;
    Step at;
    int write;  // for kSettingsWriteKilled: the write of the settings file killed
  };
  std::vector<Case> cases;
  for (const Step at : {Step::kCopy, Step::kCommit, Step::kSettingsRemoval, Step::kSettingsWrite})
    for (const Stop stop : {Stop::kKilled, Stop::kFailed}) cases.push_back({stop, at, 0});
  for (int write = 1; write <= 3; ++write) cases.push_back({Stop::kSettingsWriteKilled, Step::kCopy, write});
  cases.push_back({Stop::kFullDisk, Step::kCopy, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE("stop " + std::to_string(static_cast<int>(c.stop)) + " at step " +
                 std::to_string(static_cast<int>(c.at)) + " write " + std::to_string(c.write));
    smstest::SettingsHome settings;
    pvtest::TempFolder folder("pv-notes-whole");
    const CString pathSection = CScheduledMessages::SectionFor(DatabaseIn(folder)),
                  ownSection = CScheduledMessages::SectionFor(kIdentity);
    {
      CTKRegistryManager registry(HKEY_CURRENT_USER);
      for (int rid = 1; rid <= kNotes; ++rid) {
        CString name;
        name.Format(u"rid%d", rid);
        registry.WriteProfileString(pathSection.GetString(), name.GetString(), u"20260310093000");
      }
      registry.WriteProfileString(pathSection.GetString(), u"FiredThrough", u"20260310085900");
      registry.WriteProfileString(ownSection.GetString(), u"rid1", u"20260310100000");  // its own later note stands
      registry.WriteProfileString((ownSection + u"-cancelled").GetString(), u"9-0123456789abcdef", u"20260310110000");
    }
    ASSERT_EQ(pv::FlushRegistry(), ERROR_SUCCESS);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      pv::ResetRegistryForTests();
      switch (c.stop) {
        case Stop::kKilled:
        case Stop::kFailed:
          g_stopAt = c.at;
          g_killAtStop = c.stop == Stop::kKilled;
          CTextLedger::SetTakeOverHookForTesting(&StopTakeOver);
          break;
        case Stop::kSettingsWriteKilled:
          g_writesBeforeKill = c.write;
          pv::sys::SetAtomicWriteHookForTests(&KillAtTheNthWrite);
          break;
        case Stop::kFullDisk:
          pv::SimulateRegistryFullDiskForTesting(true);
          break;
      }
      (void)CScheduledMessages(DatabaseIn(folder), kIdentity).TicksFiredThrough();
      ::_exit(0);  // a kill: nothing is written that was not written by now
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    // A kill at a step always comes; one at a settings write where there is
    // such a write (the first is the identity's notes' removal).
    if (c.stop == Stop::kKilled || (c.stop == Stop::kSettingsWriteKilled && c.write == 1)) {
      EXPECT_TRUE(WIFSIGNALED(status)) << "killed where asked";
    } else if (c.stop != Stop::kSettingsWriteKilled) {
      EXPECT_FALSE(WIFSIGNALED(status));
    }
    pv::ResetRegistryForTests();
    // Nothing lost: each note in the ledger or still in the settings.
    {
      CTKRegistryManager registry(HKEY_CURRENT_USER);
      int lost = 0;
      for (int rid = 1; rid <= kNotes; ++rid) {
        CString name;
        name.Format(u"rid%d", rid);
        lost += smstest::NoteIn(ownSection, name).IsEmpty() && smstest::NoteIn(pathSection, name).IsEmpty() &&
                registry.GetProfileString(pathSection.GetString(), name.GetString(), u"").IsEmpty();
      }
      EXPECT_EQ(lost, 0);
    }
    // A note forgotten in the ledger before the take-over ends (the cancel
    // that withdrew a series) stays forgotten.
    const bool copied = !smstest::NoteIn(pathSection, u"rid3").IsEmpty();
    if (copied) {
      ASSERT_TRUE(CTextLedger::Erase(pathSection, u"rid3"));
    }

    // The next start.
    const CScheduledMessages notes(DatabaseIn(folder), kIdentity);
    ASSERT_TRUE(notes.TicksFiredThrough());
    EXPECT_EQ(*notes.TicksFiredThrough(), COleDateTime(2026, 3, 10, 8, 59, 0));
    EXPECT_EQ(pv::Utf16ToUtf8(smstest::NoteIn(ownSection, u"rid1").GetString()), "20260310100000");
    EXPECT_EQ(pv::Utf16ToUtf8(smstest::NoteIn(ownSection, u"rid2").GetString()), "20260310093000");
    EXPECT_EQ(smstest::NoteIn(ownSection, u"rid3").IsEmpty(), copied);
    EXPECT_EQ(pv::Utf16ToUtf8(smstest::NoteIn(ownSection + u"-cancelled", u"9-0123456789abcdef").GetString()),
              "20260310110000");
    EXPECT_EQ(CTextLedger::Entries(ownSection).size(), static_cast<std::size_t>(kNotes + 1 - (copied ? 1 : 0)));
    EXPECT_TRUE(CTextLedger::Entries(pathSection).empty());
    // Nothing left in the settings file to be taken again.
    ASSERT_EQ(pv::FlushRegistry(), ERROR_SUCCESS);
    pv::ResetRegistryForTests();
    std::string file;
    ASSERT_TRUE(pv::sys::ReadWholeFile(pv::RegistryFilePath(), &file));
    EXPECT_EQ(file.find("\"rid"), std::string::npos);
    EXPECT_EQ(file.find("FiredThrough"), std::string::npos);
    EXPECT_EQ(file.find("-cancelled"), std::string::npos);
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
      EXPECT_TRUE(notes.IsHeld(Reminder(7), COleDateTime(2026, 3, 10, 9, 0, 0)));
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
// moved file, and one restored in its place from a backup before
// identities, keeps them; one re-stamped by another tool cannot be told
// from another database and starts afresh; another program's file never
// takes them and is never written.
TEST(ScheduledMessageNotes, AFileGetsTheNotesOfItsOwnDatabaseOnly) {
  enum class Then { kCopied, kCopiedReadOnly, kMoved, kCopiedOriginalRestamped, kRestamped, kRestored, kOtherProgram };
  enum class Identity { kTheSame, kNew, kNone };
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
      // Q is a copy whatever became of P.
      {"copied to Q, then P re-stamped", Then::kCopiedOriginalRestamped, Identity::kNew, false},
      {"re-stamped 7 by another tool at P", Then::kRestamped, Identity::kNew, false},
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
      CScheduledMessages(opened.store()).NoteHeld(Reminder(2), nine);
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
      }
      EXPECT_EQ(notes.IsHeld(Reminder(2), nine), c.held);
      // Its own notes from now on.
      notes.NoteHeld(Reminder(3), nine);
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
      EXPECT_TRUE(notes.IsHeld(Reminder(2), nine));
      EXPECT_FALSE(notes.IsHeld(Reminder(3), nine));
    }
    if (c.then == Then::kCopiedOriginalRestamped) {
      // The original re-stamped in its place starts afresh too, with an
      // identity of its own, and takes none of the copy's notes.
      OpenedIn original(p);
      const CScheduledMessages notes(original.store());
      EXPECT_NE(original.store().Identity(), 7u);
      EXPECT_NE(original.store().Identity(), first);
      EXPECT_FALSE(notes.IsHeld(Reminder(2), nine));
      EXPECT_FALSE(notes.IsHeld(Reminder(3), nine));
    }
  }
}

}  // namespace

namespace {

// What happens to the data folders and the settings between uses, and
// what each use finds.
enum class Op {
  kUse,           // the database in `folder` opened and its notes used
  kHandOver,      // the same, and its exit hands SER's (rid 2's) occurrence at 09:00 over
  kHeld,          // opened: the occurrence at 09:00 of `reminder` (rid 2) is held
  kNotHeld,       // opened: it is not
  kCopy,          // `folder` copied to `to`
  kRename,        // `folder` renamed to `to`
  kExchange,      // the database files of `folder` and `to` exchange places
  kLoseUsedFrom,  // the line recording where the notes of `folder`'s identity were used is lost
  kLoseUsedFile,  // the line beside it, recording which file they were used from, too
  kBackUp,        // `folder`'s database copied to a backup beside it
  kRestoreCopy,   // the backup copied back over the database (cp: the file stays the same)
  kRestoreMove,   // the backup moved back over it (mv)
  kRemake,        // the database deleted; the next open makes a new one there, on the freed inode
  kMakeApart,     // a database made in `folder` under settings that never see it (another user's)
  kCopyOver,      // `folder`'s database copied over `to`'s (cp: `to`'s file stays the same)
  kMoveOver,      // `folder`'s database moved over `to`'s (mv)
};
struct Step {
  Op op;
  const char* folder;
  const char* to = nullptr;
  const char16_t* reminder = u"SER";  // the reminder with id 2 that kHeld and kNotHeld ask about
};

// Copies `from` over `to`, writing into the file at `to` as cp does.
void CopyInto(const std::string& from, const std::string& to) {
  const std::optional<FileId> before = FileIdOf(FromUtf8(to));
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(before);
  ASSERT_EQ(FileIdOf(FromUtf8(to)), before) << "the copy made a new file";
}

// Files that exchange places, a copy whose original is then renamed, a
// copy whose settings lost the record of where its original was used, a
// backup put back in place and given a reminder that takes an id its notes
// speak of, a database deleted and made anew on the freed inode, and
// another settings' database put in place: each database finds the notes
// of its own reminders and no other's, in whichever order the files are
// opened next. Where it cannot be told, the file starts afresh rather than
// take notes that would silence its reminders.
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
      // SER handed over after the backup was taken; NEW added to the backup
      // put back takes id 2 again.
      {"a backup put back with cp, a reminder added",
       {{Op::kUse, "X"},
        {Op::kBackUp, "X"},
        {Op::kHandOver, "X"},
        {Op::kRestoreCopy, "X"},
        {Op::kNotHeld, "X", nullptr, u"NEW"},
        {Op::kHeld, "X"}}},
      {"a backup put back with mv, a reminder added",
       {{Op::kUse, "X"},
        {Op::kBackUp, "X"},
        {Op::kHandOver, "X"},
        {Op::kRestoreMove, "X"},
        {Op::kNotHeld, "X", nullptr, u"NEW"},
        {Op::kHeld, "X"}}},
      // X's file came with an identity these settings never saw, and took
      // one of its own at its first use; the backup is from before.
      {"a backup from before it took an identity of its own put back with cp",
       {{Op::kMakeApart, "X"},
        {Op::kBackUp, "X"},
        {Op::kHandOver, "X"},
        {Op::kRestoreCopy, "X"},
        {Op::kNotHeld, "X", nullptr, u"NEW"},
        {Op::kHeld, "X"}}},
      {"deleted and made anew on the freed inode",
       {{Op::kHandOver, "X"}, {Op::kRemake, "X"}, {Op::kNotHeld, "X"}, {Op::kNotHeld, "X", nullptr, u"NEW"}}},
      // B's BONE takes id 2 too.
      {"another settings' database copied over with cp",
       {{Op::kHandOver, "X"},
        {Op::kMakeApart, "B"},
        {Op::kCopyOver, "B", "X"},
        {Op::kNotHeld, "X"},
        {Op::kNotHeld, "X", nullptr, u"BONE"}}},
      {"another settings' database moved over with mv",
       {{Op::kHandOver, "X"},
        {Op::kMakeApart, "B"},
        {Op::kMoveOver, "B", "X"},
        {Op::kNotHeld, "X"},
        {Op::kNotHeld, "X", nullptr, u"BONE"}}},
  };
  const COleDateTime nine(2026, 3, 10, 9, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    smstest::SettingsHome settings;
    pvtest::TempFolder data("pv-notes-turns");
    std::map<std::string, std::uint32_t> identityIn;
    // Folders whose next open makes the database anew, with the identity of
    // the one deleted there.
    std::map<std::string, std::uint32_t> remade;
    auto folder = [&](const char* name) { return data.File(name); };
    auto database = [&](const char* name) { return data.File(name) + "/qty.tgd"; };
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
          if (const auto deleted = remade.find(step.folder); deleted != remade.end()) {
            ASSERT_EQ(opened.opened(), 1);
            // Whether the file system gives the new file the freed inode is
            // its own affair; here it does: the new file is the one the
            // deleted database's notes were last used from.
            CTKRegistryManager(HKEY_CURRENT_USER)
                .WriteProfileString(CScheduledMessages::SectionFor(deleted->second).GetString(), u"UsedFile",
                                    FileIdText(*FileIdOf(FromUtf8(database(step.folder)))).GetString());
            remade.erase(deleted);
          }
          const CScheduledMessages notes(opened.store());
          identityIn[step.folder] = opened.store().Identity();
          if (step.op == Op::kHandOver) notes.NoteHeld(Reminder(2), nine);
          if (step.op == Op::kHeld || step.op == Op::kNotHeld) {
            EXPECT_EQ(notes.IsHeld(Reminder(2, step.reminder), nine), step.op == Op::kHeld);
          }
          break;
        }
        case Op::kMakeApart: {
          std::filesystem::create_directories(folder(step.folder));
          OpenedIn opened(folder(step.folder));
          ASSERT_EQ(opened.opened(), 1);
          break;
        }
        case Op::kBackUp:
          std::filesystem::copy_file(database(step.folder), folder(step.folder) + "/backup.tgd");
          break;
        case Op::kRestoreCopy:
          ASSERT_NO_FATAL_FAILURE(CopyInto(folder(step.folder) + "/backup.tgd", database(step.folder)));
          break;
        case Op::kRestoreMove:
          std::filesystem::rename(folder(step.folder) + "/backup.tgd", database(step.folder));
          break;
        case Op::kRemake:
          std::filesystem::remove(database(step.folder));
          remade[step.folder] = identityIn[step.folder];
          break;
        case Op::kCopyOver:
          ASSERT_NO_FATAL_FAILURE(CopyInto(database(step.folder), database(step.to)));
          break;
        case Op::kMoveOver:
          std::filesystem::rename(database(step.folder), database(step.to));
          break;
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
      CScheduledMessages(first.store()).NoteHeld(Reminder(2), nine);
      ASSERT_EQ(pv::FlushRegistry(), ERROR_SUCCESS);
    }
    // What P's exit noted reaches Q's process.
    pv::ResetRegistryForTests();
    EXPECT_FALSE(CScheduledMessages(second.store()).IsHeld(Reminder(2), nine));
    EXPECT_NE(second.store().Identity(), 0u);
  }
}

}  // namespace
