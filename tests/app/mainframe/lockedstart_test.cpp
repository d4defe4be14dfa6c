// A start that waits in its box about another program's lock on the
// database (BEGIN EXCLUSIVE on a rollback-journal file) while a reminder
// falls due. Answered Cancel, or killed with the box up, it leaves the
// reminder owed: the next start texts it at once, once. Answered Retry
// once the lock is gone, its first tick texts it and the next start does
// not again. A note of an earlier session that still owes a text keeps it.
//
// The first start is the program's own (CPravenorApp::InitInstance),
// against the fake service, the clock standing where the test says.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/data/datastore.h"
#include "app/mainframe/mainframe.h"
#include "app/messages/scheduledmessages.h"
#include "app/messages/submitpending.h"
#include "app/pravenorapp.h"
#include "platform/base/utf.h"
#include "platform/system/msgbox.h"
#include "platform/system/registry.h"
#include "platform/window/test_input.h"
#include "sms_program.h"
#include "store_fixture.h"
#include "texted_requests.h"
#include "timer_bench_fixture.h"

namespace {

namespace fs = std::filesystem;
using remindtest::At;
using remindtest::Moment;
using smstest::FakeSmsService;
using smstest::SmsProgram;
using textedrequeststest::TextedNow;
using timerbenchtest::ExecOn;

// The settings answer as the running program's, also before it runs: the
// account and the service are stored as a user's settings hold them.
struct ProgramSettingsNames {
  ProgramSettingsNames() { TKSetAppProfileNamesProvider(&smstest::ProgramProfileNames); }
  ~ProgramSettingsNames() { TKSetAppProfileNamesProvider(nullptr); }
};

enum class File { kOwn, kAnotherPrograms };
enum class Answer { kCancel, kKilledWithTheBoxUp, kRetryOnceLetGo };

void SetClock(const Moment& m) { pv::Clock::SetFakeLocal(m.year, m.month, m.day, m.hour, m.minute, m.second); }

// The queued texts go, their replies handed over.
void SettleTexts(CMainFrame& frame) {
  if (CReminderMessenger* messenger = frame.Reminders().Messenger())
    messenger->FinishQueued(pv::Clock::TickCount64() + 10000);
  pv::test::PumpUntilIdle();
  AfxIdleOnce();
}

// The start at 08:00:30, another program holding the file: its box comes,
// and is answered at 08:01:20. B fell due at 08:01:00 meanwhile.
void StartWithTheBoxUp(const std::string& db, Answer answer) {
  storetest::LockingProcess other(db, 600000, "BEGIN EXCLUSIVE");
  bool letGo = false;
  const std::string settings = pv::RegistryFilePath(), killed = settings + ".killed";
  int lockBoxes = 0;
  pv::MessageBoxSink previous = pv::SetMessageBoxSink([&](const pv::MessageBoxRequest& box) {
    if (pv::Utf16ToUtf8(box.text).find("is locked by another program") == std::string::npos) return IDOK;
    ++lockBoxes;
    SetClock({2026, 3, 10, 8, 1, 20});
    switch (answer) {
      case Answer::kCancel:
        return IDCANCEL;
      case Answer::kKilledWithTheBoxUp:
        // The kill comes now: the settings file as it is.
        fs::copy_file(settings, killed, fs::copy_options::overwrite_existing);
        return IDCANCEL;
      case Answer::kRetryOnceLetGo:
        other.End();
        letGo = true;
        return IDRETRY;
    }
    return IDCANCEL;
  });
  auto app = std::make_unique<CPravenorApp>();
  AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
  ASSERT_TRUE(app->InitApplication());
  const BOOL started = app->InitInstance();
  pv::SetMessageBoxSink(std::move(previous));
  // The other program lets go of the file.
  if (!letGo) other.End();
  EXPECT_EQ(lockBoxes, 1);
  if (answer == Answer::kRetryOnceLetGo) {
    ASSERT_TRUE(started);
    auto& frame = *static_cast<CMainFrame*>(app->m_pMainWnd);
    SettleTexts(frame);
    frame.OnReminderTick(At({2026, 3, 10, 8, 1, 30}));
    SettleTexts(frame);
    SetClock({2026, 3, 10, 8, 1, 40});
    frame.DestroyWindow();
    AfxDeleteTempMaps();
  } else {
    EXPECT_FALSE(started);
  }
  app.reset();
  pv::FlushRegistry();
  if (answer == Answer::kKilledWithTheBoxUp) {
    fs::copy_file(killed, settings, fs::copy_options::overwrite_existing);
    fs::remove(killed);
  }
  pvtest::ResetSettings();
}

TEST(LockedStart, WhatFallsDueWhileTheLockBoxWaitsIsTextedOnce) {
  struct Case {
    const char* what;
    File file;
    Answer answer;
    bool earlierSessionOwes;  // a killed session's note owes R (07:50:30)
    std::map<std::string, int> texted;
  };
  const Case cases[] = {
      {"cancelled", File::kOwn, Answer::kCancel, false, {{"B", 1}}},
      {"killed with the box up", File::kOwn, Answer::kKilledWithTheBoxUp, false, {{"B", 1}}},
      {"another program's file, cancelled", File::kAnotherPrograms, Answer::kCancel, false, {{"B", 1}}},
      {"cancelled after a killed session that owes", File::kOwn, Answer::kCancel, true, {{"B", 1}, {"R", 1}}},
      {"retried once let go", File::kOwn, Answer::kRetryOnceLetGo, false, {{"B", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSmsService fake;
    SMS_REQUIRE_FAKE(fake);
    SmsProgram program(Moment{2026, 3, 10, 8, 0, 30});
    ProgramSettingsNames names;
    ASSERT_NO_FATAL_FAILURE(program.Store({{u"B", {2026, 3, 10, 8, 1, 0}, kRemindOnce, 0, 1, true},
                                           {u"R", {2026, 3, 10, 7, 50, 30}, kRemindOnce, 0, 1, true}}));
    smstest::StoreServiceSettings(fake.Settings());
    smstest::Account().Save();
    const std::string db = program.home.Database();
    {
      // Sessions with texts on have used the database before: its notes
      // are known where it is. The last one was killed in the case that
      // says so: its ticks reached 07:51:59, R not taken by the service,
      // owed for hours, what came after it for five minutes.
      CDataStore store;
      ASSERT_EQ(store.OpenDatabase(), 2);
      const CScheduledMessages notes(store);
      if (c.earlierSessionOwes)
        notes.NoteTicksFiredThrough(At({2026, 3, 10, 7, 50, 29}), At({2026, 3, 10, 7, 51, 59}));
    }
    pvtest::ResetSettings();
    ExecOn(db, c.file == File::kOwn ? "PRAGMA journal_mode=DELETE"
                                    : "PRAGMA journal_mode=DELETE; PRAGMA application_id=0");

    ASSERT_NO_FATAL_FAILURE(StartWithTheBoxUp(db, c.answer));

    // The next start, the lock gone.
    SetClock({2026, 3, 10, 8, 2, 0});
    ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings()));
    SettleTexts(program.Frame());
    EXPECT_EQ(TextedNow(fake), c.texted);
    SetClock({2026, 3, 10, 8, 2, 10});
    program.Quit();
    program.End();
  }
}

}  // namespace
