// The minute timer and the reminder pop-ups in the running program: the
// application starts in a temporary home on a fake clock, the sound player
// and the text-message client are recorded, and the pop-ups are real
// windows on the test desktop.
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/data/des.h"
#include "app/mainframe/mainframe.h"
#include "app/messages/scheduledmessages.h"
#include "app/messages/textledger.h"
#include "app/messages/servicemessenger.h"
#include "app/messages/submitpending.h"
#include "app/reminders/remindcalendar.h"
#include "app/views/planstore.h"
#include "app/pravenorapp.h"
#include "platform/shell/mmsystem.h"
#include "platform/shell/shellapi.h"
#include "platform/system/msgbox.h"
#include "platform/system/registry.h"
#include "platform/window/test_input.h"
#include "fake_sms_service.h"
#include "store_fixture.h"
#include "tests/support/read_only_path.h"
#include "frame_fixture.h"
#include "remind_fixture.h"
#include "sms_fixture.h"
#include "texted_requests.h"
#include "tests/app/views/views_fixture.h"
#include "tests/platform/shell/http_server.h"
#include "tests/support/fixture_reset.h"
#include "tests/support/lock_wait.h"
#include "tests/support/modal_box.h"
#include "toolkit/common/registrymanager.h"
#include "toolkit/controls/popupitem.h"

namespace {

using namespace remindtest;
using pv::test::PumpUntilIdle;

// The text-message client as the timer sees it.
class RecordingMessenger : public CReminderMessenger {
 public:
  struct Log {
    std::vector<std::string> sent;  // "user/password/phone/text"
    std::vector<int> cancelled;     // identifiers
    CString cancelReply = u"0";
    std::vector<std::uint64_t> finishedBy;  // the exit's deadlines for the queue
  };
  explicit RecordingMessenger(Log& log) : log_(log) {}
  void SendTextMessage(const CString& user, const CString& password, const CString& phone, const CString& text,
                       Accepted accepted, Unanswered) override {
    log_.sent.push_back(Narrow(user) + "/" + Narrow(password) + "/" + Narrow(phone) + "/" + Narrow(text));
    if (accepted) accepted();  // the service took it at once
  }
  void CancelTextMessage(const CString&, const CString&, int identifier, ReplyHandler done) override {
    log_.cancelled.push_back(identifier);
    if (done) done(log_.cancelReply);
  }
  void FinishQueued(std::uint64_t deadline) override { log_.finishedBy.push_back(deadline); }

 private:
  Log& log_;
};

class ReminderTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frametest::ResetDesktopAndShell();
    pv::test::MouseMove(5, 5);
    PumpUntilIdle();
    pv::sound::ClearRequests();
  }
  void TearDown() override {
    if (app_.m_pMainWnd && app_.m_pMainWnd->m_hWnd) app_.m_pMainWnd->DestroyWindow();
    AfxDeleteTempMaps();
    pvtest::ResetShell();
    pvtest::ResetDesktop();
  }

  // Rows go in before the program starts, as a previous run left them.
  int Put(const Row& row) {
    CDataStore store;
    EXPECT_GE(store.OpenDatabase(), 1);
    return Insert(store, row);
  }
  void Start() {
    AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
    ASSERT_TRUE(app_.InitApplication());
    ASSERT_TRUE(app_.InitInstance());
    if (!keepServiceMessenger_) Frame().Reminders().SetMessenger(std::make_unique<RecordingMessenger>(messages_));
    Frame().Reminders().Popups().m_nShowTime = 24 * 60 * 60000;  // pop-ups stay while the test looks
    PumpUntilIdle();
  }
  CMainFrame& Frame() { return *static_cast<CMainFrame*>(app_.m_pMainWnd); }
  void Tick(const Moment& m) {
    Frame().OnReminderTick(At(m));
    PumpUntilIdle();
  }
  // The reminder texts of the open pop-ups, oldest first.
  std::vector<std::string> PopupTexts() {
    std::vector<std::string> out;
    for (POSITION pos = Frame().Reminders().Popups().m_popups.GetHeadPosition(); pos;)
      out.push_back(Narrow(ReminderItem(Frame().Reminders().Popups().m_popups.GetNext(pos))->GetCaption()));
    return out;
  }
  static CTKPopupItem* ReminderItem(CTKPopupControl* popup) {
    for (int i = 0; i < popup->GetItemCount(); ++i) {
      CTKPopupItem* item = popup->GetItem(i);
      if (item->GetID() == CMyPopupWnd::kReminderTextItem && !item->GetCaption().IsEmpty()) return item;
    }
    return nullptr;
  }
  int Sounds() {
    int n = 0;
    for (const auto& r : pv::sound::Requests())
      if (!r.stop && r.name.size() >= 5 && r.name.substr(r.name.size() - 5) == u"2.wav") ++n;
    return n;
  }
  int ScheduledForms() { return viewstest::OpenDocuments(app_, u"Scheduled"); }

  // The frame's own messenger, which sends to the service: until the
  // messenger's requests have had their replies, the window thread goes on
  // taking messages.
  CServiceMessenger& Service() { return dynamic_cast<CServiceMessenger&>(*Frame().Reminders().Messenger()); }
  void WaitForReplies() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Service().Outstanding() > 0 && std::chrono::steady_clock::now() < give_up) {
      PumpUntilIdle();
      std::this_thread::yield();
    }
    PumpUntilIdle();
  }
  // The service settings name the loopback server with these time-outs,
  // and the account is set.
  void UseService(const pvtest::HttpTestServer& service, int connectMs = 2000, int totalMs = 5000) {
    SmsServiceSettings at;
    at.port = service.port();
    at.connectTimeoutMs = connectMs;
    at.totalTimeoutMs = totalMs;
    smstest::StoreServiceSettings(at);
    SetAccount();
  }
  void SetAccount() {
    Frame().MessageSettings().m_userName = u"abc123";
    Frame().MessageSettings().m_userPwd = u"secret";
    Frame().MessageSettings().m_phoneNo = u"13800138000";
    Frame().MessageSettings().m_houZhui = u"Home";
  }
  // Puts a work and its scheduled task 1 in, for pop-ups that open it.
  void PutTask() {
    CDataStore store;
    ASSERT_EQ(store.OpenDatabase(), 1);
    COleDateTime started(2026, 3, 1, 9, 0, 0);
    CString cipher = CDES().TransformText(u"Garden", GetWorkNameKey(started), 0);
    ASSERT_EQ(store.InsertAndGetMaxId(u"insert into things (workname,worktype,starttime) values (?,2,?)",
                                      u"select max(tid) from things",
                                      {CDataStore::TextValue(cipher), _variant_t(DATE(started), VT_DATE)}),
              1);
    ASSERT_EQ(store.InsertAndGetMaxId(u"insert into task (tasktitle,tid,tasktype,tasktime) values "
                                      u"('Sow the beans',1,2,#2026-03-10#)",
                                      u"select max(taid) from task"),
              1);
  }

  // What a session killed after its tick through `firedThrough` left in
  // the settings, under the program's own names: the service, the account
  // and the note of its ticks (none: a session that ended by its exit).
  void LeaveKilledSession(const smstest::FakeSmsService& fake, const std::optional<Moment>& firedThrough) {
    AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
    ASSERT_TRUE(app_.InitApplication());
    app_.SetRegistryKey(u"Pravenor");
    smstest::StoreServiceSettings(fake.Settings());
    smstest::Account().Save();
    if (firedThrough) CScheduledMessages(CDataStore().m_databasePath).NoteTicksFiredThrough(At(*firedThrough));
    ASSERT_EQ(pv::FlushRegistry(), ERROR_SUCCESS);
    pv::ResetRegistryForTests();
  }

  // A start at 08:30:12 after a session killed with its ticks through
  // 08:29:59: "owed" (08:30:05) is what its next tick would have texted,
  // "starting" (08:31:00) falls due while the start-up waits. `others` go in
  // with them.
  struct AroundTheStart {
    int owed = 0, starting = 0;
  };
  AroundTheStart PutAroundAKilledSession(const smstest::FakeSmsService& fake, std::initializer_list<Row> others = {}) {
    pv::Clock::SetFakeLocal(2026, 3, 10, 8, 30, 12);
    AroundTheStart rows;
    rows.owed = Put({u"owed", {2026, 3, 10, 8, 30, 5}, 0, 0, 1, true});
    rows.starting = Put({u"starting", {2026, 3, 10, 8, 31, 0}, 0, 0, 1, true});
    for (const Row& row : others) Put(row);
    LeaveKilledSession(fake, Moment{2026, 3, 10, 8, 29, 59});
    return rows;
  }
  // The first tick, then the exit: "starting" pops up, each of the two is
  // texted once, at once (no moment to send it at), and noted as held under
  // the database's identity, read as the program reads it after
  // `beforeReading`.
  void ExpectFirstTickAndExitTextEachOnce(const smstest::FakeSmsService& fake, const AroundTheStart& rows,
                                          const std::function<void()>& beforeReading = {}) {
    pv::test::AdvanceAndPump(60000);
    WaitForReplies();
    EXPECT_EQ(PopupTexts(), std::vector<std::string>{"starting"});
    Frame().DestroyWindow();
    AfxDeleteTempMaps();
    app_.m_pMainWnd = nullptr;
    std::map<std::string, int> texted;
    for (const auto& r : fake.Requests()) {
      EXPECT_EQ(r.path, "/edeeserver/sendSMS.do");
      EXPECT_NE(r.body.find("TimeStamp=&"), std::string::npos) << "handed over: " << r.body;
      const size_t at = r.body.find("MsgContent=") + 11;
      ++texted[r.body.substr(at, r.body.find('%', at) - at)];
    }
    EXPECT_EQ(texted, (std::map<std::string, int>{{"owed", 1}, {"starting", 1}}));
    if (beforeReading) beforeReading();
    CDataStore store;
    ASSERT_GE(store.OpenDatabase(), 1);
    EXPECT_TRUE(CScheduledMessages(store).IsHeld(remindtest::WhichIn(store, rows.owed), At({2026, 3, 10, 8, 30, 5})));
    EXPECT_TRUE(
        CScheduledMessages(store).IsHeld(remindtest::WhichIn(store, rows.starting), At({2026, 3, 10, 8, 31, 0})));
  }

  bool keepServiceMessenger_ = false;
  pv::FakeClockScope clock_{2026, 3, 10, 8, 0, 0};
  Home home_;
  pv::MessageBoxRecorder boxes_;
  RecordingMessenger::Log messages_;
  CPravenorApp app_;
};

TEST_F(ReminderTimerTest, TimerThirtyThreeFiresEachDueReminderOnceInListOrder) {
  Put({u"first", {2026, 3, 10, 8, 3, 0}});
  Put({u"second", {2026, 3, 10, 8, 3, 0}});
  Put({u"later", {2026, 3, 10, 8, 4, 30}});
  Start();
  ASSERT_EQ(app_.m_remindList.GetSize(), 3);
  pv::test::AdvanceAndPump(2 * 60000);  // 08:02
  EXPECT_TRUE(PopupTexts().empty());
  pv::test::AdvanceAndPump(60000);  // 08:03
  EXPECT_EQ(PopupTexts(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(Sounds(), 2);
  // Another timer of the frame fires nothing, even inside the minute.
  pv::test::AdvanceAndPump(30000);
  Frame().SendMessage(WM_TIMER, 34);
  EXPECT_EQ(PopupTexts().size(), 2u);
  pv::test::AdvanceAndPump(30000);  // 08:04: 08:04:30 has begun its minute
  EXPECT_EQ(PopupTexts(), (std::vector<std::string>{"first", "second", "later"}));
  pv::test::AdvanceAndPump(3 * 60000);
  EXPECT_EQ(PopupTexts().size(), 3u);
  EXPECT_EQ(Sounds(), 3);
  for (const auto& r : pv::sound::Requests())
    if (!r.stop && !(r.flags & SND_MEMORY)) {  // the built-in sound stands in for a missing file
      EXPECT_EQ(r.flags & SND_ASYNC, SND_ASYNC);
      EXPECT_EQ(r.name, pv::JoinPath(pv::ProgramFolder(), u"2.wav"));  // beside the program
    }
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(ReminderTimerTest, ALateTickFiresWhatItPassedOverExactlyOnce) {
  Put({u"08:10", {2026, 3, 10, 8, 10, 0}});
  Put({u"08:40", {2026, 3, 10, 8, 40, 0}});
  Put({u"09:30", {2026, 3, 10, 9, 30, 0}});
  Start();
  Tick({2026, 3, 10, 8, 1, 0});
  EXPECT_TRUE(PopupTexts().empty());
  Tick({2026, 3, 10, 9, 5, 12});  // the machine slept for an hour
  EXPECT_EQ(PopupTexts(), (std::vector<std::string>{"08:10", "08:40"}));
  Tick({2026, 3, 10, 9, 5, 40});  // a second tick in the same minute
  Tick({2026, 3, 10, 9, 6, 0});
  EXPECT_EQ(PopupTexts().size(), 2u);
  EXPECT_EQ(Sounds(), 2);
}

TEST_F(ReminderTimerTest, WithTheDefaultSettingsEachDueFlaggedReminderReachesTheServiceOnce) {
  smstest::FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  Put({u"water", {2026, 3, 10, 8, 3, 0}, 0, 0, 1, true});
  Put({u"plain", {2026, 3, 10, 8, 3, 0}, 0, 0, 1, false});
  Put({u"feed", {2026, 3, 10, 8, 3, 20}, 0, 0, 1, true});
  Put({u"done", {2026, 3, 10, 8, 3, 40}, 0, 0, 1, true, true});
  Put({u"later", {2026, 3, 10, 8, 4, 0}, 0, 0, 1, true});
  keepServiceMessenger_ = true;
  Start();
  smstest::StoreServiceSettings(fake.Settings());
  SetAccount();
  ASSERT_TRUE(Frame().MessageSettings().m_useMessage);
  ASSERT_FALSE(Frame().MessageSettings().m_runSend);  // the default: no condition for sending

  pv::test::AdvanceAndPump(3 * 60000);  // 08:03
  WaitForReplies();
  auto contents = [&] {
    std::vector<std::string> out;
    for (const auto& r : fake.Requests()) {
      EXPECT_EQ(r.path, "/edeeserver/sendSMS.do");
      const size_t at = r.body.find("MsgContent=");
      out.push_back(at == std::string::npos ? "?" : r.body.substr(at + 11));
    }
    return out;
  };
  EXPECT_EQ(contents(), (std::vector<std::string>{"water%A1%BEHome%A1%BF", "feed%A1%BEHome%A1%BF"}));
  EXPECT_EQ(PopupTexts().size(), 4u);
  Tick({2026, 3, 10, 8, 3, 50});    // again in the same minute: nothing twice
  pv::test::AdvanceAndPump(60000);  // 08:04
  WaitForReplies();
  EXPECT_EQ(contents().size(), 3u);
  EXPECT_EQ(contents().back(), "later%A1%BEHome%A1%BF");
}

// A session killed at 08:30, its ticks having fired through 08:29:59, is
// started again at 08:30:12, and its box about a damaged settings file
// waits a minute for the user. What the killed session owed before the start is
// texted at once; what falls due while the start-up waits is shown and
// texted by the first tick. Each goes once.
TEST_F(ReminderTimerTest, AnOccurrenceWhileTheStartUpWaitsIsShownOrTextedOnce) {
  smstest::FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  const AroundTheStart rows = PutAroundAKilledSession(fake);
  // Then one line damaged by hand.
  std::ofstream(pv::RegistryFilePath(), std::ios::app) << "\"damaged\"=dword:12\n";
  pv::ResetRegistryForTests();
  // The box stays up for a minute.
  pv::MessageBoxSink recorder;
  recorder = pv::SetMessageBoxSink([&recorder](const pv::MessageBoxRequest& box) {
    pv::Clock::AdvanceBy(60000);
    return recorder(box);
  });
  keepServiceMessenger_ = true;
  Start();
  pv::SetMessageBoxSink(recorder);
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  ASSERT_NE(boxes_.Shown()[0].text.find(u"damaged"), std::u16string::npos);
  ASSERT_EQ(COleDateTime::GetCurrentTime(), At({2026, 3, 10, 8, 31, 12}));

  ExpectFirstTickAndExitTextEachOnce(fake, rows);
}

// The same with each box the start-up can wait on, from the lock check
// to the first list: the database opened read-only (its file, its folder,
// a full disk), held by another program until the user retries, a change
// of the list's build refused; and the settings damaged, told once the
// timer runs.
enum class StartUpBox { kReadOnlyFile, kReadOnlyFolder, kLockedFile, kFullDisk, kListChangeRefused, kDamagedSettings };

struct StartUpBoxCase {
  StartUpBox box;
  const char* name;
  const char16_t* says;  // part of the text of the box that waits
};

void PrintTo(const StartUpBoxCase& c, std::ostream* out) { *out << c.name; }

class ReminderTimerStartUpBoxTest : public ReminderTimerTest, public ::testing::WithParamInterface<StartUpBoxCase> {
};

TEST_P(ReminderTimerStartUpBoxTest, AnOccurrenceWhileTheBoxWaitsIsShownAndTextedOnce) {
  const StartUpBoxCase& c = GetParam();
  smstest::FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  // "over"'s last occurrence is past: the list's build switches it off (so
  // does "owed"'s), which a file opened read-only refuses.
  const AroundTheStart rows = PutAroundAKilledSession(fake, {{u"over", {2026, 3, 7, 9, 0, 0}, 1, 8}});
  if (c.box == StartUpBox::kDamagedSettings) {
    std::ofstream(pv::RegistryFilePath(), std::ios::app) << "\"damaged\"=dword:12\n";
    pv::ResetRegistryForTests();
  }
  const std::string database = home_.Database();
  std::optional<pvtest::ReadOnlyForTest> readOnly;
  if (c.box == StartUpBox::kReadOnlyFile || c.box == StartUpBox::kListChangeRefused) readOnly.emplace(database);
  if (c.box == StartUpBox::kReadOnlyFolder) readOnly.emplace(database.substr(0, database.rfind('/')));
  if (readOnly && !readOnly->Made()) GTEST_SKIP() << "this file system cannot make a file read-only for root";
  std::optional<storetest::LockingProcess> other;
  if (c.box == StartUpBox::kLockedFile) other.emplace(database, 120000);
  if (c.box == StartUpBox::kFullDisk) pv::ado::SimulateFullDiskAtNextOpenForTesting();

  // The box stays up for a minute; the other program lets the file go
  // meanwhile and the user retries.
  int waited = 0;
  pv::MessageBoxSink recorder;
  recorder = pv::SetMessageBoxSink([&](const pv::MessageBoxRequest& box) {
    if (box.text.find(c.says) == std::u16string::npos) return recorder(box);
    ++waited;
    pv::Clock::AdvanceBy(60000);
    if (other) {
      other->End();
      recorder(box);
      return IDRETRY;
    }
    return recorder(box);
  });
  keepServiceMessenger_ = true;
  Start();
  pv::SetMessageBoxSink(recorder);
  ASSERT_EQ(waited, 1) << [&] {
    std::string all;
    for (const auto& box : boxes_.Shown()) all += pv::Utf16ToUtf8(box.text) + "\n";
    return all;
  }();
  ASSERT_EQ(COleDateTime::GetCurrentTime(), At({2026, 3, 10, 8, 31, 12}));

  ExpectFirstTickAndExitTextEachOnce(fake, rows, [&] { readOnly.reset(); });
}

INSTANTIATE_TEST_SUITE_P(
    EachBox, ReminderTimerStartUpBoxTest,
    ::testing::Values(StartUpBoxCase{StartUpBox::kReadOnlyFile, "ReadOnlyFile", u"is read-only: what"},
                      StartUpBoxCase{StartUpBox::kReadOnlyFolder, "ReadOnlyFolder", u"was opened read-only"},
                      StartUpBoxCase{StartUpBox::kLockedFile, "LockedFile", u"locked by another program"},
                      StartUpBoxCase{StartUpBox::kFullDisk, "FullDisk", u"disk is full"},
                      StartUpBoxCase{StartUpBox::kListChangeRefused, "ListChangeRefused", u"the change was not saved"},
                      StartUpBoxCase{StartUpBox::kDamagedSettings, "DamagedSettings", u"damaged"}),
    [](const ::testing::TestParamInfo<StartUpBoxCase>& info) { return std::string(info.param.name); });

// The start's own boxes: B's row holds 'two' in its repeat count (another
// program put it there), which today's list leaves out, and after a kill
// (its ticks through 08:02:59) B's text owed for 08:03:30 cannot be read.
// With the settings file damaged, their box; with C's message flag holding
// 'maybe', today's list leaves C out beside B and still reads R, whose row
// comes after C's. The program starts at 08:04:31 and the first of those boxes stays up three
// minutes. R, due at 08:07:10, is texted by a tick of those minutes (a kill
// with the box up would otherwise lose it); each box is shown once, in the
// order given, once the window is shown.
struct StartsOwnBoxCase {
  const char* name;
  std::optional<Moment> killedThrough;
  bool damagedSettings = false;
  bool flagUnreadable = false;
  std::vector<std::u16string> boxes;  // how each box the start shows begins
};

void PrintTo(const StartsOwnBoxCase& c, std::ostream* out) { *out << c.name; }

class ReminderTimerStartsOwnBoxTest : public ReminderTimerTest,
                                      public ::testing::WithParamInterface<StartsOwnBoxCase> {};

TEST_P(ReminderTimerStartsOwnBoxTest, TheTicksRunWhileItWaits) {
  const StartsOwnBoxCase& c = GetParam();
  smstest::FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  pv::Clock::SetFakeLocal(2026, 3, 10, 8, 4, 31);
  Put({u"B", {2026, 3, 10, 8, 3, 30}, 0, 0, 1, true});
  Put({u"C", {2026, 3, 10, 9, 0, 0}, 0, 0, 1, true});
  Put({u"R", {2026, 3, 10, 8, 7, 10}, 0, 0, 1, true});
  auto otherProgram = [&](const char* sql) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(home_.Database().c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close_v2(other);
  };
  otherProgram("update remind set NumberOfTimes='two' where content='B'");
  if (c.flagUnreadable) otherProgram("update remind set message='maybe' where content='C'");
  LeaveKilledSession(fake, c.killedThrough);
  if (c.damagedSettings) {
    std::ofstream(pv::RegistryFilePath(), std::ios::app) << "\"damaged\"=dword:12\n";
    pv::ResetRegistryForTests();
  }
  int waited = 0;
  bool windowShown = false;
  std::map<std::string, int> textedWhileUp;
  pv::MessageBoxSink recorder;
  recorder = pv::SetMessageBoxSink([&](const pv::MessageBoxRequest& box) {
    if (waited++ == 0) {
      windowShown = app_.m_pMainWnd && app_.m_pMainWnd->IsWindowVisible();
      pv::test::AdvanceAndPump(180000);  // 08:07:31, the box up
      WaitForReplies();
      textedWhileUp = textedrequeststest::TextedNow(fake);
    }
    return recorder(box);
  });
  keepServiceMessenger_ = true;
  Start();
  pv::SetMessageBoxSink(recorder);
  std::vector<std::u16string> shown;
  for (const pv::MessageBoxRequest& box : boxes_.Shown())
    for (const std::u16string& begins : c.boxes)
      if (box.text.rfind(begins, 0) == 0) shown.push_back(begins);
  EXPECT_EQ(shown, c.boxes);
  if (c.flagUnreadable) {
    bool named = false;
    for (const pv::MessageBoxRequest& box : boxes_.Shown())
      named = named || box.text.find(u": message holds 'maybe'") != std::u16string::npos;
    EXPECT_TRUE(named) << "the box of the rows left out names C and why";
  }
  EXPECT_EQ(waited, static_cast<int>(c.boxes.size()));
  EXPECT_TRUE(windowShown);
  EXPECT_EQ(textedWhileUp, (std::map<std::string, int>{{"R", 1}})) << "the ticks ran while the box was up";
}

constexpr const char16_t* kSettingsDamaged = u"Some settings could not be read: the settings file is damaged";
constexpr const char16_t* kLeftOut = u"Some reminders were left out";

INSTANTIATE_TEST_SUITE_P(
    EachBox, ReminderTimerStartsOwnBoxTest,
    ::testing::Values(
        StartsOwnBoxCase{"RowsLeftOutOfTheList", std::nullopt, false, false, {kLeftOut}},
        StartsOwnBoxCase{"TextsOwedUnreadableAfterAKill",
                         Moment{2026, 3, 10, 8, 2, 59},
                         false,
                         false,
                         {CReminderTimer::kRowsUnreadableText, kLeftOut}},
        StartsOwnBoxCase{"SettingsDamaged", std::nullopt, true, false, {kSettingsDamaged, kLeftOut}},
        StartsOwnBoxCase{"FlagUnreadable", std::nullopt, false, true, {kLeftOut}},
        StartsOwnBoxCase{"AllOfThem",
                         Moment{2026, 3, 10, 8, 2, 59},
                         true,
                         true,
                         {kSettingsDamaged, CReminderTimer::kRowsUnreadableText, kLeftOut}}),
    [](const ::testing::TestParamInfo<StartsOwnBoxCase>& info) { return std::string(info.param.name); });

// "send <TimeStamp>" or "cancel" for each request the service got.
std::vector<std::string> ServiceRequests(pvtest::HttpTestServer& service) {
  std::vector<std::string> out;
  for (const auto& r : service.Requests()) {
    const size_t at = r.body.find("TimeStamp=");
    const size_t end = r.body.find('&', at);
    if (r.path == "/edeeserver/cancelSms.do") out.push_back("cancel");
    else if (at != std::string::npos) out.push_back("send " + r.body.substr(at + 10, end - at - 10));
  }
  return out;
}

TEST_F(ReminderTimerTest, AReminderTheTimerTextedIsNotHandedOverAgainAtExit) {
  pvtest::HttpTestServer service;
  for (int i = 0; i < 4; ++i) service.Reply(200, "0");
  Put({u"water", {2026, 3, 10, 8, 30, 50}, 0, 0, 1, true});
  Put({u"feed", {2026, 3, 10, 8, 31, 30}, 0, 0, 1, true});
  Start();
  UseService(service);

  // 08:30:50 fires when its minute begins, and its message goes then.
  Tick({2026, 3, 10, 8, 30, 2});
  ASSERT_EQ(messages_.sent.size(), 1u);
  EXPECT_EQ(messages_.sent[0], "abc123/secret/13800138000/water\xE3\x80\x90Home\xE3\x80\x91");
  // The user quits a second later: only what the timer has not reached is
  // handed over to be sent at its time.
  pv::Clock::SetFakeLocal(2026, 3, 10, 8, 30, 3);
  Frame().DestroyWindow();
  AfxDeleteTempMaps();
  app_.m_pMainWnd = nullptr;
  EXPECT_EQ(ServiceRequests(service), (std::vector<std::string>{"cancel", "send 202603100831"}));
  EXPECT_EQ(messages_.sent.size(), 1u);
}

// The exit's bound holds for the whole exit: the service's waits end early
// enough to leave the teardown that follows them its part, and they count
// from the start of the window's destruction, what the frame's windows
// take included.
TEST(ExitBound, TheWaitsLeaveTheTeardownItsPartOfTheLimit) {
  const std::uint64_t closed = 1000000;
  const struct {
    std::uint32_t limit;
    std::uint64_t queue, submission;
  } cases[] = {
      {CMainFrame::kExitTimeLimitMs, closed + 7500, closed + 8500},
      {2000, closed + 750, closed + 1500},  // a short limit keeps the proportions
      {0, closed, closed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    const CMainFrame::ExitDeadlines d = CMainFrame::ExitDeadlinesFrom(closed, c.limit);
    EXPECT_EQ(d.queue, c.queue);
    EXPECT_EQ(d.submission, c.submission);
  }
}

// A child window whose destruction takes three seconds of the clock, as the
// frame's forms and bars may on a busy machine.
class SlowToDestroy : public CWnd {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_DESTROY) pv::Clock::AdvanceBy(3000);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(ReminderTimerTest, TheExitsWaitsCountFromTheStartOfTheWindowsDestruction) {
  Start();
  SlowToDestroy child;
  ASSERT_TRUE(child.CreateEx(0, AfxRegisterWndClass(0), u"slow", WS_CHILD, 0, 0, 10, 10, Frame().m_hWnd, nullptr));
  const std::uint64_t destroyed = pv::Clock::TickCount64();
  Frame().DestroyWindow();
  AfxDeleteTempMaps();
  app_.m_pMainWnd = nullptr;
  ASSERT_EQ(pv::Clock::TickCount64(), destroyed + 3000);
  EXPECT_EQ(messages_.finishedBy,
            std::vector<std::uint64_t>{CMainFrame::ExitDeadlinesFrom(destroyed, CMainFrame::kExitTimeLimitMs).queue});
}

TEST_F(ReminderTimerTest, SendsStillQueuedAtQuitAreMadeBeforeTheProgramEnds) {
  // A slow service: the first send is still being made, the second still
  // queued, when the user quits. The exit pass leaves what the timer
  // reached to the timer's sends, so both must be made.
  pvtest::HttpTestServer service;
  service.Script({pvtest::HttpStep::kReply, 200, "0", {}, 300});
  for (int i = 0; i < 4; ++i) service.Reply(200, "0");
  Put({u"water", {2026, 3, 10, 8, 30, 50}, 0, 0, 1, true});
  Put({u"feed", {2026, 3, 10, 8, 30, 55}, 0, 0, 1, true});
  keepServiceMessenger_ = true;
  Start();
  UseService(service);

  Tick({2026, 3, 10, 8, 30, 2});
  EXPECT_EQ(PopupTexts().size(), 2u);
  pv::Clock::SetFakeLocal(2026, 3, 10, 8, 30, 3);
  Frame().DestroyWindow();
  AfxDeleteTempMaps();
  app_.m_pMainWnd = nullptr;
  const std::vector<std::string> requests = ServiceRequests(service);
  EXPECT_EQ(std::count(requests.begin(), requests.end(), std::string("send ")), 2);
}

TEST_F(ReminderTimerTest, AnOccurrenceTheLastExitScheduledIsLeftToTheService) {
  // Every day at 09:00; last night's exit handed this morning's over.
  const int rid = Put({u"water", {2026, 3, 9, 9, 0, 0}, kRemindCountless, 8, 1, true});
  Start();  // the program's settings, where the exit notes what it handed over
  {
    pvtest::HttpTestServer service;
    service.Reply(200, "0");  // the cancel that goes first
    service.Reply(200, "0");  // 2026-03-10 09:00
    SmsServiceSettings at;
    at.port = service.port();
    at.connectTimeoutMs = 2000;
    at.totalTimeoutMs = 5000;
    CHttpUrl client(at);
    CMessageSettings account;
    account.m_userName = u"abc123";
    account.m_userPwd = u"secret";
    // Over the program's own database: a second connection that re-stamps
    // the file under the program's would be another database's.
    const COleDateTime evening = At({2026, 3, 9, 20, 0, 0});
    SubmitPendingMessages(app_.DataStore(), client, account, evening, evening + COleDateTimeSpan(1, 0, 0, 0));
    ASSERT_EQ(ServiceRequests(service), (std::vector<std::string>{"cancel", "send 202603100900"}));
  }
  // The series goes on, so the row stays pending.
  ASSERT_EQ(pvtest::RawSqlite(home_.Database()).One("select submitted from remind where rid=" + std::to_string(rid)),
            "0");
  SetAccount();
  Tick({2026, 3, 10, 9, 0, 0});
  EXPECT_EQ(PopupTexts(), std::vector<std::string>{"water"});
  EXPECT_TRUE(messages_.sent.empty());  // the service texts this one
  Tick({2026, 3, 11, 9, 0, 0});
  EXPECT_EQ(messages_.sent.size(), 1u);  // the next one nobody scheduled
}

TEST_F(ReminderTimerTest, ASendThatHangsLeavesTheWindowTakingInput) {
  smstest::FakeSmsService fake({"--hang"});
  SMS_REQUIRE_FAKE(fake);
  PutTask();
  Put({u"beans", {2026, 3, 10, 8, 5, 0}, 0, 0, 1, true});
  Put({u"beans too", {2026, 3, 10, 8, 5, 0}, 0, 0, 1, true});
  keepServiceMessenger_ = true;
  Start();
  // Long enough to outlast the test on a loaded machine: the fake, ending
  // with the test, closes the held connection.
  smstest::StoreServiceSettings(fake.Settings(500, 10000));
  SetAccount();

  Tick({2026, 3, 10, 8, 5, 0});
  ASSERT_TRUE(fake.WaitForNextRequest());  // the fake holds the first send
  ASSERT_EQ(PopupTexts(), (std::vector<std::string>{"beans", "beans too"}));
  EXPECT_EQ(Service().Outstanding(), 2);
  // A click on the reminder is handled while the send waits.
  CTKPopupItem* item = ReminderItem(Frame().Reminders().Popups().m_popups.GetHead());
  ASSERT_NE(item, nullptr);
  CRect rc;
  ::GetWindowRect(item->GetPopupControl()->GetSafeHwnd(), &rc);
  CPoint at = rc.TopLeft() + item->GetRect().CenterPoint();
  pv::test::MouseMove(at.x, at.y);
  pv::test::Click(at.x, at.y);
  PumpUntilIdle();
  EXPECT_EQ(ScheduledForms(), 1);
  EXPECT_EQ(Service().Outstanding(), 2);  // neither request has ended
}

TEST_F(ReminderTimerTest, ATicksSendsStopAtTheFirstThatGetsNoAnswer) {
  pvtest::HttpTestServer service;
  // The first request gets no answer: its connection ends with no status,
  // as the client's time-out leaves a held one, without waiting for it.
  service.Script({pvtest::HttpStep::kCloseWithoutReply, 0, {}, {}});
  Put({u"one", {2026, 3, 10, 8, 5, 0}, 0, 0, 1, true});
  Put({u"two", {2026, 3, 10, 8, 5, 10}, 0, 0, 1, true});
  Put({u"three", {2026, 3, 10, 8, 5, 20}, 0, 0, 1, true});
  Put({u"next", {2026, 3, 10, 8, 6, 0}, 0, 0, 1, true});
  keepServiceMessenger_ = true;
  Start();
  UseService(service);

  Tick({2026, 3, 10, 8, 5, 0});
  EXPECT_EQ(PopupTexts().size(), 3u);
  WaitForReplies();
  EXPECT_EQ(ServiceRequests(service).size(), 1u);  // "two" and "three" did not wait their turn
  // The next tick texts its own, then the three the service did not take,
  // and reaches a service that answers.
  for (int i = 0; i < 4; ++i) service.Reply(200, "0");
  Tick({2026, 3, 10, 8, 6, 0});
  WaitForReplies();
  EXPECT_EQ(ServiceRequests(service), (std::vector<std::string>(5, "send ")));
}

TEST_F(ReminderTimerTest, ATickAfterANightAsleepShowsEachReminderOnceWithWhatItMissed) {
  const int series = Put({u"water", {2026, 3, 10, 21, 0, 0}, kRemindCountless, 0, 1, true});
  Put({u"lock up", {2026, 3, 10, 23, 0, 0}});
  Put({u"breakfast", {2026, 3, 11, 6, 30, 0}, 0, 0, 1, true});
  Start();
  SetAccount();
  Tick({2026, 3, 10, 20, 58, 0});
  EXPECT_TRUE(PopupTexts().empty());
  Tick({2026, 3, 11, 6, 58, 30});  // ten hours later
  // 21:00 ... 23:55 and 00:00 ... 06:55, every five minutes: 36 + 84.
  EXPECT_EQ(PopupTexts(), (std::vector<std::string>{"lock up", "breakfast", "water (missed 120 times)"}));
  EXPECT_EQ(Sounds(), 3);
  ASSERT_EQ(messages_.sent.size(), 2u);  // one text for the series
  EXPECT_EQ(messages_.sent[0], "abc123/secret/13800138000/breakfast\xE3\x80\x90Home\xE3\x80\x91");
  EXPECT_EQ(messages_.sent[1], "abc123/secret/13800138000/water\xE3\x80\x90Home\xE3\x80\x91");
  // On time again: one occurrence, the text as it is.
  Tick({2026, 3, 11, 7, 0, 0});
  EXPECT_EQ(PopupTexts().back(), "water");
  EXPECT_EQ(messages_.sent.size(), 3u);
  (void)series;
}

// The database refuses every change of a reminder, as a file on read-only
// media does.
void RefuseReminderUpdates(const std::string& database) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(
      sqlite3_exec(db, "create trigger refuse before update on remind begin select raise(abort, 'read only'); end",
                   nullptr, nullptr, &error),
      SQLITE_OK)
      << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close_v2(db);
}

// Just before midnight a reminder is due, and the first tick of the new day
// switches off the series that ended: the database refuses the change, and
// its message box is up while the next minutes' ticks come. They do nothing
// (no second box, nothing fired twice); the tick after the box catches up.
TEST_F(ReminderTimerTest, TicksArrivingWhileARefusedChangeIsShownDoNothingAndTheNextCatchesUp) {
  const int once = Put({u"lock up", {2026, 3, 10, 23, 59, 30}});
  const int after = Put({u"feed", {2026, 3, 11, 0, 1, 30}});
  pv::Clock::SetFakeLocal(2026, 3, 10, 23, 59, 0);
  Start();
  ASSERT_EQ(app_.m_remindList.GetSize(), 1);
  RefuseReminderUpdates(home_.Database());
  COleDateTime insideUntil;
  pvtest::ModalBoxLoop box(
      [&] {
        pv::test::AdvanceAndPump(2 * 60000);  // 00:01 and 00:02 come while the box is up
        insideUntil = COleDateTime::GetCurrentTime();
      },
      CMainFrame::kCloseTitle, IDYES);
  pv::test::AdvanceAndPump(60000);  // 00:00: the new day's list, with the expiry scan
  ASSERT_GE(box.Count("Prompt"), 1) << "the refused change showed no message";
  EXPECT_EQ(box.Count("Prompt"), 1) << box.Shown().back();
  EXPECT_NE(box.Shown().front().find("read only"), std::string::npos) << box.Shown().front();
  EXPECT_EQ(Text(insideUntil), "2026-03-11 00:02:00");
  EXPECT_EQ(PopupTexts(), (std::vector<std::string>{"lock up"}));
  pv::test::AdvanceAndPump(60000);  // 00:03
  EXPECT_EQ(PopupTexts(), (std::vector<std::string>{"lock up", "feed"}));
  pv::test::AdvanceAndPump(2 * 60000);
  EXPECT_EQ(PopupTexts().size(), 2u);
  EXPECT_EQ(box.Count("Prompt"), 1);
  // The rows are as they were: nothing of the user's was changed.
  pvtest::RawSqlite raw(home_.Database());
  EXPECT_EQ(raw.One("select count(*) from remind where effect<>0 and rid in (" + std::to_string(once) + "," +
                    std::to_string(after) + ")"),
            "2");
}

// While that box is up the window is closed: by the window manager's close
// of the shown window, whose box holds it disabled, or by the session's end
// while the window sits in the notification area, where the box has no
// owner. Over the box nothing is asked: the shown window's close brings the
// box forward and is asked ("Confirm Close", Yes) once the user gives it
// again; the session's end waits until the tick has ended, then closes as
// any close does.
class ReminderTimerCloseTest : public ReminderTimerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReminderTimerCloseTest, ACloseWhileATicksMessageIsShownHappensWhenTheTickEnds) {
  const bool inTray = GetParam();
  {
    Put({u"lock up", {2026, 3, 10, 23, 59, 30}});
    pv::Clock::SetFakeLocal(2026, 3, 10, 23, 59, 0);
    Start();
    RefuseReminderUpdates(home_.Database());
    const HWND frame = Frame().m_hWnd;
    if (inTray) {
      Frame().ShowWindow(SW_HIDE);  // as the notification area hides it
      PumpUntilIdle();
    }
    bool shownWhileBoxUp = false, enabledInside = false;
    pvtest::ModalBoxLoop box(
        [&] {
          enabledInside = ::IsWindowEnabled(frame);
          pv::test::AdvanceAndPump(60000);  // the next minute's tick
          if (inTray) {
            ::PostMessage(frame, WM_CLOSE, 0, 0);  // the session ends
          } else {
            ::PostMessage(frame, WM_SYSCOMMAND, SC_CLOSE, 0);  // the window manager's close button
          }
          PumpUntilIdle();
          shownWhileBoxUp = ::IsWindow(frame);
        },
        CMainFrame::kCloseTitle, IDYES);
    pv::test::AdvanceAndPump(60000);  // 00:00
    ASSERT_EQ(box.Count("Prompt"), 1) << "the refused change showed no message";
    EXPECT_EQ(box.Count(remindtest::Narrow(CMainFrame::kCloseTitle)), 0) << "the close was asked over the box";
    EXPECT_EQ(enabledInside, inTray);
    EXPECT_TRUE(shownWhileBoxUp);
    PumpUntilIdle();
    if (!inTray) {
      EXPECT_TRUE(::IsWindow(frame)) << "a close given while the box was up closed the window";
      ::PostMessage(frame, WM_SYSCOMMAND, SC_CLOSE, 0);  // given again once the box is gone
      PumpUntilIdle();
      EXPECT_EQ(box.Count(remindtest::Narrow(CMainFrame::kCloseTitle)), 1);
    }
    EXPECT_FALSE(::IsWindow(frame)) << "the close was lost";
    EXPECT_EQ(app_.m_pMainWnd, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(ShownOrInTheNotificationArea, ReminderTimerCloseTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("InTray") : std::string("Shown");
                         });

TEST_F(ReminderTimerTest, TheListFollowsTheWholeDateAndTheFormsEdits) {
  Put({u"april", {2026, 4, 10, 0, 0, 30}});
  Start();
  EXPECT_EQ(app_.m_remindList.GetSize(), 0);
  Tick({2026, 3, 10, 23, 59, 5});
  // A month later on the same day of the month, just after midnight: the
  // list is rebuilt from midnight, so 00:00:30 is not lost.
  Tick({2026, 4, 10, 0, 1, 5});
  EXPECT_EQ(Text(app_.m_remindListDate), "2026-04-10 00:01:05");
  EXPECT_EQ(PopupTexts(), (std::vector<std::string>{"april"}));

  // A reminder added by the form counts once the form says so.
  {
    CDataStore store;
    ASSERT_EQ(store.OpenDatabase(), 2);
    Insert(store, {u"added", {2026, 4, 10, 0, 3, 0}});
  }
  Tick({2026, 4, 10, 0, 2, 5});
  EXPECT_EQ(app_.m_remindList.GetSize(), 1);
  app_.m_remindDirty = true;
  Tick({2026, 4, 10, 0, 2, 40});
  EXPECT_FALSE(app_.m_remindDirty);
  EXPECT_EQ(app_.m_remindList.GetSize(), 1);  // "april" fired before the window of the rebuild
  Tick({2026, 4, 10, 0, 3, 5});
  EXPECT_EQ(PopupTexts(), (std::vector<std::string>{"april", "added"}));
}

TEST_F(ReminderTimerTest, TextMessagesOnlyWhenTheUserAskedForThem) {
  struct Case {
    bool useMessage, runSend, message, submitted, sent;
  };
  const Case cases[] = {
      // Sending while running is no condition: the flag and the message switch decide.
      {true, true, true, false, true}, {false, true, true, false, false}, {true, false, true, false, true},
      {true, true, true, true, false}, {true, true, false, false, false},
  };
  int minute = 10;
  for (const Case& c : cases) Put({u"water", {2026, 3, 10, 8, minute++, 0}, 0, 0, 1, c.message, c.submitted});
  Start();
  Frame().MessageSettings().m_userName = u"abcdef";
  Frame().MessageSettings().m_userPwd = u"123456";
  Frame().MessageSettings().m_phoneNo = u"5550103";
  Frame().MessageSettings().m_houZhui = u"Garden";
  minute = 10;
  for (const Case& c : cases) {
    Frame().MessageSettings().m_useMessage = c.useMessage;
    Frame().MessageSettings().m_runSend = c.runSend;
    messages_.sent.clear();
    Tick({2026, 3, 10, 8, minute++, 0});
    EXPECT_EQ(messages_.sent.size(), c.sent ? 1u : 0u) << minute;
    if (c.sent && !messages_.sent.empty()) {
      EXPECT_EQ(messages_.sent[0], "abcdef/123456/5550103/water\xE3\x80\x90Garden\xE3\x80\x91");
    }
  }
  EXPECT_EQ(PopupTexts().size(), 5u);  // every one shows
}

// How far the ticks fired is noted for a session started after a kill, to
// text what this one owed: only with texts to send is there anything to
// note. Without an account (the default: messages on, no account) or with
// messages off, the ticks leave the notes alone; with both, each tick
// notes it in the ledger. The settings file is not rewritten for it (once
// at most, as the notes' first use records where the database was used).
TEST_F(ReminderTimerTest, TicksRewriteTheSettingsFileOnlyWhenTextsCanGo) {
  Start();
  const struct {
    const char* name;
    int useMessage;
    const char16_t *user, *password;
    bool noted;  // each tick changes the ledger
  } cases[] = {
      {"no account", 1, u"", u"", false},
      {"no password", 1, u"abc123", u"", false},
      {"messages off", 0, u"abc123", u"secret", false},
      {"texts go", 1, u"abc123", u"secret", true},
  };
  int minute = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Frame().MessageSettings().m_useMessage = c.useMessage;
    Frame().MessageSettings().m_userName = c.user;
    Frame().MessageSettings().m_userPwd = c.password;
    ASSERT_EQ(pv::FlushRegistry(), ERROR_SUCCESS);
    const unsigned long before = pv::RegistryFileWritesForTests();
    for (int tick = 0; tick < 3; ++tick) {
      const unsigned long commits = CTextLedger::CommitsForTesting();
      Tick({2026, 3, 10, 8, minute++, 30});
      ASSERT_EQ(pv::FlushRegistry(), ERROR_SUCCESS);
      EXPECT_EQ(CTextLedger::CommitsForTesting() > commits, c.noted) << "tick " << tick;
    }
    EXPECT_LE(pv::RegistryFileWritesForTests() - before, 1u);
  }
}

TEST_F(ReminderTimerTest, AnUnflaggedSubmittedReminderIsWithdrawnAheadOfItsTime) {
  int withdrawn = Put({u"withdrawn", {2026, 3, 10, 10, 30, 0}, 0, 0, 1, false, true});
  Start();
  Tick({2026, 3, 10, 9, 50, 0});  // another hour: not yet
  EXPECT_TRUE(messages_.cancelled.empty());
  messages_.cancelReply = u"-2";
  Tick({2026, 3, 10, 10, 20, 0});
  EXPECT_EQ(messages_.cancelled, std::vector<int>{withdrawn});
  EXPECT_TRUE(app_.m_remindList[0].submitted);  // refused: tried again
  messages_.cancelReply = u"0";
  Tick({2026, 3, 10, 10, 21, 0});
  EXPECT_EQ(messages_.cancelled, (std::vector<int>{withdrawn, withdrawn}));
  EXPECT_FALSE(app_.m_remindList[0].submitted);
  EXPECT_EQ(
      pvtest::RawSqlite(home_.Database()).One("select submitted from remind where rid=" + std::to_string(withdrawn)),
      "0");
  Tick({2026, 3, 10, 10, 22, 0});
  EXPECT_EQ(messages_.cancelled.size(), 2u);
}

// What the notes say the service holds under an id that no reminder wants
// now: a series made for another reminder than the one that has the id
// (a new one took it), and a reminder handed over and then edited in the
// form. Withdrawn at the session's first tick and at the tick after the
// edit, before the tick's texts; a cancel that got no answer is made again
// at the next tick, one the service accepted is not (its notes forgotten).
TEST_F(ReminderTimerTest, SendsNoReminderWantsAreWithdrawnOnceAtTheFirstTickAndAfterAnEdit) {
  const Row taken{u"new", {2026, 3, 10, 8, 3, 0}, kRemindOnce, 0, 1, true};
  const Row handedOver{u"later", {2026, 3, 10, 9, 0, 0}, kRemindOnce, 0, 1, true, true};
  const int rid = Put(taken), edited = Put(handedOver);
  Start();
  SetAccount();
  const CScheduledMessages notes(app_.DataStore());
  notes.NoteHeld(ReminderFingerprint::Of(rid, u"old", At({2026, 3, 9, 8, 0, 0}), kRemindCountless, 0),
                 At({2026, 3, 11, 8, 0, 0}));
  notes.NoteHeld(Which(edited, handedOver), At(handedOver.start));

  messages_.cancelReply = u"";  // no answer
  Tick({2026, 3, 10, 8, 1, 0});
  EXPECT_EQ(messages_.cancelled, std::vector<int>{rid});
  Tick({2026, 3, 10, 8, 2, 0});
  EXPECT_EQ(messages_.cancelled, (std::vector<int>{rid, rid}));
  messages_.cancelReply = u"0";
  Tick({2026, 3, 10, 8, 3, 0});
  EXPECT_EQ(messages_.cancelled, (std::vector<int>{rid, rid, rid}));
  EXPECT_EQ(messages_.sent.size(), 1u);  // "new", after the cancel
  Tick({2026, 3, 10, 8, 4, 0});
  EXPECT_EQ(messages_.cancelled.size(), 3u);
  EXPECT_EQ(notes.HeldAfter(At({2026, 3, 10, 8, 4, 59})).size(), 1u) << "the edited one's, still wanted";

  // "later" moved to 09:05 in the form.
  ReminderValues v{u"later", COleDateTime(2026, 3, 10, 0, 0, 0), COleDateTime(1899, 12, 30, 9, 5, 0), 0, 0, true,
                   edited};
  app_.MarkRemindersChanged();
  ASSERT_TRUE(UpdateReminder(app_.DataStore(), v));
  Tick({2026, 3, 10, 8, 5, 0});
  EXPECT_EQ(messages_.cancelled, (std::vector<int>{rid, rid, rid, edited}));
  Tick({2026, 3, 10, 8, 6, 0});
  EXPECT_EQ(messages_.cancelled.size(), 4u);
  EXPECT_TRUE(notes.HeldAfter(At({2026, 3, 10, 8, 6, 59})).empty());
  Tick({2026, 3, 10, 9, 0, 0});
  EXPECT_EQ(messages_.sent.size(), 1u);
  Tick({2026, 3, 10, 9, 5, 0});
  EXPECT_EQ(messages_.sent.size(), 2u);  // at its new moment
}

// The form names the reminder it changes: the tick after the change
// withdraws what the service holds of that id and nothing wants now
// (moved, deleted, un-flagged), once, as after a change that named none;
// a reminder named whose send is still wanted keeps it.
TEST_F(ReminderTimerTest, TheTickAfterEditsTheFormNamedWithdrawsTheirUnwantedSendsOnce) {
  const Row handedOver{u"later", {2026, 3, 10, 9, 0, 0}, kRemindOnce, 0, 1, true, true};
  const int moved = Put(handedOver), deleted = Put(handedOver), unflagged = Put(handedOver), kept = Put(handedOver);
  Start();
  SetAccount();
  const CScheduledMessages notes(app_.DataStore());
  for (const int rid : {moved, deleted, unflagged, kept}) notes.NoteHeld(Which(rid, handedOver), At(handedOver.start));
  Tick({2026, 3, 10, 8, 1, 0});
  EXPECT_TRUE(messages_.cancelled.empty()) << "every send still wanted";

  ReminderValues v{u"later", COleDateTime(2026, 3, 10, 0, 0, 0), COleDateTime(1899, 12, 30, 9, 5, 0), 0, 0, true,
                   moved};
  app_.MarkReminderEdited(moved);
  ASSERT_TRUE(UpdateReminder(app_.DataStore(), v));
  app_.MarkReminderEdited(deleted);
  ASSERT_TRUE(DeleteReminder(app_.DataStore(), deleted));
  app_.MarkReminderEdited(unflagged);
  ASSERT_TRUE(UpdateReminderMessage(app_.DataStore(), unflagged, false));
  app_.MarkReminderEdited(kept);
  Tick({2026, 3, 10, 8, 2, 0});
  std::vector<int> cancelled = messages_.cancelled;
  std::sort(cancelled.begin(), cancelled.end());
  EXPECT_EQ(cancelled, (std::vector<int>{moved, deleted, unflagged}));
  Tick({2026, 3, 10, 8, 3, 0});
  EXPECT_EQ(messages_.cancelled.size(), 3u) << "withdrawn once";
  const std::vector<CScheduledMessages::HeldUnderId> left = notes.HeldAfter(At({2026, 3, 10, 8, 3, 59}));
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].rid, kept);
}

// The session's first search for sends no reminder wants could not read
// the rows (another program's BEGIN EXCLUSIVE on its rollback-journal
// file): it looked at nothing and withdrew nothing, so the next tick
// searches again, once the rows can be read, and withdraws the send once.
TEST_F(ReminderTimerTest, AFirstSearchThatCouldNotReadTheRowsIsMadeAgainAtTheNextTick) {
  const Row handedOver{u"later", {2026, 3, 10, 9, 0, 0}, kRemindOnce, 0, 1, true, true};
  const int kept = Put(handedOver), gone = kept + 1;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(home_.Database().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA application_id=0", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close_v2(db);
  }
  Start();
  SetAccount();
  const CScheduledMessages notes(app_.DataStore());
  notes.NoteHeld(Which(kept, handedOver), At(handedOver.start));
  // Sends the service holds under an id no reminder has.
  notes.NoteHeld(ReminderFingerprint::Of(gone, u"gone", At({2026, 3, 9, 8, 0, 0}), kRemindOnce, 0),
                 At({2026, 3, 11, 8, 0, 0}));
  {
    const pvtest::NoLockWait noWait;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(home_.Database().c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    struct Close {
      sqlite3* db;
      ~Close() { sqlite3_close_v2(db); }
    } close{other};
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    Tick({2026, 3, 10, 8, 1, 0});
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  EXPECT_TRUE(messages_.cancelled.empty()) << "nothing read, nothing withdrawn";
  Tick({2026, 3, 10, 8, 2, 0});
  EXPECT_EQ(messages_.cancelled, std::vector<int>{gone});
  Tick({2026, 3, 10, 8, 3, 0});
  EXPECT_EQ(messages_.cancelled, std::vector<int>{gone}) << "withdrawn once";
}

// The service took the withdrawal but the database cannot record it: a
// change it refuses (told once, in its box) or a file opened read-only
// (told at the start). The reminder is not withdrawn again minute after
// minute, each time with a box; the row still says submitted, so the next
// session withdraws it again, which the service answers harmlessly.
class ReminderTimerUnrecordedWithdrawalTest : public ReminderTimerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReminderTimerUnrecordedWithdrawalTest, IsToldAtMostOnceAndNotRepeated) {
  const bool readOnlyFile = GetParam();
  const int withdrawn = Put({u"withdrawn", {2026, 3, 10, 10, 30, 0}, 0, 0, 1, false, true});
  std::optional<pvtest::ReadOnlyForTest> readOnly;
  if (readOnlyFile) {
    readOnly.emplace(home_.Database());
    if (!readOnly->Made()) GTEST_SKIP() << "this file system cannot make a file read-only for root";
  }
  Start();
  if (!readOnlyFile) RefuseReminderUpdates(home_.Database());
  boxes_.Clear();
  for (int minute = 20; minute <= 23; ++minute) Tick({2026, 3, 10, 10, minute, 0});
  EXPECT_EQ(messages_.cancelled, std::vector<int>{withdrawn});
  std::string told;
  for (const auto& box : boxes_.Shown()) told += pv::Utf16ToUtf8(box.text) + "\n";
  EXPECT_EQ(boxes_.Shown().size(), readOnlyFile ? 0u : 1u) << told;
  readOnly.reset();
  EXPECT_EQ(pvtest::RawSqlite(home_.Database())
                .One("select submitted<>0 from remind where rid=" + std::to_string(withdrawn)),
            "1");
}

INSTANTIATE_TEST_SUITE_P(Database, ReminderTimerUnrecordedWithdrawalTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "ReadOnlyFile" : "ChangeRefused";
                         });

TEST_F(ReminderTimerTest, WithdrawalWaitsWhileAnotherReminderComesFirstOrLessThanFiveMinutesRemain) {
  Put({u"withdrawn", {2026, 3, 10, 10, 30, 0}, 0, 0, 1, false, true});
  Put({u"before", {2026, 3, 10, 10, 28, 0}});
  Start();
  Tick({2026, 3, 10, 10, 20, 0});
  EXPECT_TRUE(messages_.cancelled.empty());
  Tick({2026, 3, 10, 10, 28, 0});
  EXPECT_TRUE(messages_.cancelled.empty());  // two minutes ahead
}

TEST_F(ReminderTimerTest, SameMinutePopupsStackUpwardsFromTheCorner) {
  for (const char16_t* text : {u"one", u"two", u"three"}) Put({text, {2026, 3, 10, 8, 5, 0}});
  Start();
  Tick({2026, 3, 10, 8, 5, 0});
  std::vector<CRect> rects;
  for (POSITION pos = Frame().Reminders().Popups().m_popups.GetHeadPosition(); pos;) {
    CRect rc;
    ::GetWindowRect(Frame().Reminders().Popups().m_popups.GetNext(pos)->GetSafeHwnd(), &rc);
    rects.push_back(rc);
  }
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0].BottomRight(), CPoint(1280, 984));  // above the task bar
  for (std::size_t i = 1; i < rects.size(); ++i) {
    EXPECT_EQ(rects[i].bottom, rects[i - 1].top) << i;
    EXPECT_EQ(rects[i].right, 1280) << i;
  }
  // A pop-up the user dragged sets where the next ones open.
  CTKPopupControl* dragged = Frame().Reminders().Popups().m_popups.GetHead();
  dragged->SetPopupPos(CPoint(600, 500));
  Frame().SendMessage(TK_WM_POPUPNOTIFY, TK_POPUP_POSCHANGED, reinterpret_cast<LPARAM>(dragged));
  EXPECT_EQ(Frame().Reminders().Popups().m_nPosX, 600);
  EXPECT_EQ(Frame().Reminders().Popups().m_nPosY, 500);
  Frame().Reminders().Popups().m_strText = u"next";
  POSITION next = Frame().Reminders().Popups().ShowReminderPopup(&Frame(), 0);
  ASSERT_NE(next, nullptr);
  CRect rcDragged(600 - 250, 500 - dragged->GetPopupSize().cy, 600, 500);
  EXPECT_EQ(Frame().Reminders().Popups().m_popups.GetAt(next)->GetPopupPos(), CPoint(600, rcDragged.top));
}

// Pop-ups left open never leave the work area, whatever their number: a
// column full up to the top (whose strip holds a maximised window's caption
// buttons) goes on in a new one to its left, and with no room for another
// column they open at the corner, over the first. A corner the user dragged
// onto a screen since made smaller is brought back onto it.
TEST_F(ReminderTimerTest, PopupsLeftOpenStayWhollyInTheWorkArea) {
  Start();
  CMyPopupWnd& owner = Frame().Reminders().Popups();
  struct Case {
    int cx, cy, taskBar;
    CPoint dragged;  // the user's corner, (-1, -1) for none
    bool allApart;   // twenty fit side by side
  } cases[] = {
      {1280, 800, 0, CPoint(-1, -1), true},     {1280, 1024, 40, CPoint(-1, -1), true},
      {1280, 800, 0, CPoint(1900, 1400), true}, {1280, 800, 0, CPoint(700, 500), false},
      {640, 480, 40, CPoint(-1, -1), false},
  };
  const int caption = ::GetSystemMetrics(SM_CYCAPTION) + 2 * ::GetSystemMetrics(SM_CYFRAME);
  ASSERT_GT(caption, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cx) + "x" + std::to_string(c.cy) + " corner " + std::to_string(c.dragged.x) + "," +
                 std::to_string(c.dragged.y));
    owner.DeleteAllPopups();
    pv::test::SetScreen(c.cx, c.cy, c.taskBar);
    PumpUntilIdle();
    owner.m_nPosX = c.dragged.x;
    owner.m_nPosY = c.dragged.y;
    CRect work;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    std::vector<CRect> shown;
    for (int i = 0; i < 20; ++i) {
      owner.m_strText = CString(std::to_string(i).c_str());
      POSITION pos = owner.ShowReminderPopup(&Frame(), i + 1);
      ASSERT_NE(pos, nullptr);
      PumpUntilIdle();
      CRect rc;
      ::GetWindowRect(owner.m_popups.GetAt(pos)->GetSafeHwnd(), &rc);
      shown.push_back(rc);
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const CRect& rc = shown[i];
      CRect inside;
      inside.IntersectRect(rc, work);
      EXPECT_TRUE(inside == rc) << "pop-up " << i << " at " << rc.left << "," << rc.top << " leaves the work area";
      if (rc != shown[0]) {
        EXPECT_GE(rc.top, work.top + caption) << "pop-up " << i << " over the top strip";
      }
      for (std::size_t j = 0; j < i; ++j) {
        CRect meet;
        // Only with no room left does one open over another: at the corner.
        if (meet.IntersectRect(rc, shown[j])) {
          EXPECT_FALSE(c.allApart) << "pop-up " << i << " covers pop-up " << j;
          EXPECT_TRUE(rc == shown[0]) << "pop-up " << i << " covers pop-up " << j << " away from the corner";
        }
      }
    }
    EXPECT_LT(
        std::min_element(shown.begin(), shown.end(), [](const CRect& a, const CRect& b) { return a.left < b.left; })
            ->left,
        shown[0].left)
        << "no second column";
  }
  owner.DeleteAllPopups();
}

TEST_F(ReminderTimerTest, StylesSizesAndTransparency) {
  Start();
  CMyPopupWnd& owner = Frame().Reminders().Popups();
  struct Case {
    const char16_t* name;
    PopupStyle style;
    int width, height;
  };
  const Case cases[] = {
      {u"office 2000", PopupStyle::Office2000, 170, 130},
      {u"office xp", PopupStyle::OfficeXP, 170, 130},
      {u"office 2003", PopupStyle::Office2003, 329, 74},
      {u"office 2007", PopupStyle::Office2003, 329, 74},
      {u"MSN Style", PopupStyle::MSN, 170, 130},
      {u"Blue", PopupStyle::Blue, 170, 130},
      {u"Black", PopupStyle::Black, 170, 130},
      {u"Green", PopupStyle::Green, 170, 130},
      {u"Red", PopupStyle::Red, 170, 130},
      {u"Simple", PopupStyle::Simple, 220, 90},
      {u"Silvery", PopupStyle::Silvery, 250, 200},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(owner.SetStyleName(c.name));
    EXPECT_TRUE(owner.m_style == c.style) << Narrow(CString(c.name));
    owner.UpdateStyleMetrics();
    EXPECT_EQ(CSize(owner.m_nWidth, owner.m_nHeight), CSize(c.width, c.height)) << Narrow(CString(c.name));
    // Every style builds and shows, with a reminder text to click except
    // office 2000 (none) and office 2003 (not a link).
    owner.m_strText = u"Water the beans";
    POSITION pos = owner.ShowReminderPopup(&Frame(), 3);
    ASSERT_NE(pos, nullptr);
    CTKPopupControl* popup = owner.m_popups.GetAt(pos);
    CTKPopupItem* text = ReminderItem(popup);
    EXPECT_EQ(text != nullptr, c.style != PopupStyle::Office2000 && c.style != PopupStyle::Office2003)
        << Narrow(CString(c.name));
    // Its close button has a picture.
    CTKPopupItem* close = nullptr;
    for (int i = 0; i < popup->GetItemCount(); ++i)
      if (popup->GetItem(i)->GetID() == CMyPopupWnd::kCloseItem) close = popup->GetItem(i);
    ASSERT_NE(close, nullptr) << Narrow(CString(c.name));
    EXPECT_NE(close->GetImage(), nullptr) << Narrow(CString(c.name));
    owner.DeleteAllPopups();
  }
  EXPECT_FALSE(owner.SetStyleName(u"silvery"));  // names match exactly
  EXPECT_TRUE(owner.m_style == PopupStyle::Silvery);

  struct Alpha {
    const char16_t* stored;
    int applied;
  };
  for (const Alpha& a : {Alpha{u"300", 255}, Alpha{u"0", 1}, Alpha{u"abc", 1}, Alpha{u"-5", 1}, Alpha{u"128", 128}}) {
    owner.SetTransparencyText(a.stored);
    POSITION pos = owner.ShowReminderPopup(&Frame(), 0);
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(owner.m_popups.GetAt(pos)->GetTransparency(), a.applied) << Narrow(CString(a.stored));
    owner.DeleteAllPopups();
  }
}

TEST_F(ReminderTimerTest, AClickOnTheReminderOpensItsTaskFormAndClosesThePopup) {
  {
    CDataStore store;
    ASSERT_EQ(store.OpenDatabase(), 1);
    COleDateTime started(2026, 3, 1, 9, 0, 0);
    CString cipher = CDES().TransformText(u"Garden", GetWorkNameKey(started), 0);
    ASSERT_EQ(store.InsertAndGetMaxId(u"insert into things (workname,worktype,starttime) values (?,2,?)",
                                      u"select max(tid) from things",
                                      {CDataStore::TextValue(cipher), _variant_t(DATE(started), VT_DATE)}),
              1);
    ASSERT_EQ(store.InsertAndGetMaxId(u"insert into task (tasktitle,tid,tasktype,tasktime) values "
                                      u"('Sow the beans',1,2,#2026-03-10#)",
                                      u"select max(taid) from task"),
              1);
    Insert(store, {u"beans", {2026, 3, 10, 8, 5, 0}, 0, 0, 1});
    Insert(store, {u"beans again", {2026, 3, 10, 8, 6, 0}, 0, 0, 1});
  }
  Start();
  Frame().ShowWindow(SW_MINIMIZE);
  auto clickOn = [&](CTKPopupItem* item) {
    CRect rc;
    ::GetWindowRect(item->GetPopupControl()->GetSafeHwnd(), &rc);
    CPoint at = rc.TopLeft() + item->GetRect().CenterPoint();
    pv::test::MouseMove(at.x, at.y);
    pv::test::Click(at.x, at.y);
    PumpUntilIdle();
  };

  Tick({2026, 3, 10, 8, 5, 0});
  ASSERT_EQ(PopupTexts(), std::vector<std::string>{"beans"});
  clickOn(ReminderItem(Frame().Reminders().Popups().m_popups.GetHead()));
  EXPECT_EQ(ScheduledForms(), 1);
  EXPECT_TRUE(Frame().Reminders().Popups().m_popups.IsEmpty());  // closed and deleted
  EXPECT_FALSE(Frame().IsIconic());
  EXPECT_EQ(Narrow(Frame().CurrentWorkText()), "Garden");
  EXPECT_FALSE(app_.m_openExistingTask);

  // The next pop-up of the task brings the open form forward instead.
  CMDIChildWnd* form = Frame().MDIGetActive();
  ASSERT_NE(form, nullptr);
  app_.OnOpenCount();  // another form comes in front
  ASSERT_NE(Frame().MDIGetActive(), form);
  Tick({2026, 3, 10, 8, 6, 0});
  clickOn(ReminderItem(Frame().Reminders().Popups().m_popups.GetHead()));
  EXPECT_EQ(ScheduledForms(), 1);
  EXPECT_EQ(Frame().MDIGetActive(), form);

  // The close button closes without opening anything.
  Frame().Reminders().Popups().m_strText = u"preview";
  POSITION pos = Frame().Reminders().Popups().ShowReminderPopup(&Frame(), 1);
  ASSERT_NE(pos, nullptr);
  CTKPopupControl* popup = Frame().Reminders().Popups().m_popups.GetAt(pos);
  CTKPopupItem* close = nullptr;
  for (int i = 0; i < popup->GetItemCount(); ++i)
    if (popup->GetItem(i)->GetID() == CMyPopupWnd::kCloseItem) close = popup->GetItem(i);
  ASSERT_NE(close, nullptr);
  clickOn(close);
  EXPECT_TRUE(Frame().Reminders().Popups().m_popups.IsEmpty());
  EXPECT_EQ(ScheduledForms(), 1);
}

TEST_F(ReminderTimerTest, SettingsHaveTheirDefaultsAndAreReadAndWritten) {
  Start();
  CMainFrame& f = Frame();
  EXPECT_EQ(Narrow(f.PopupSettings().m_popStyle), "Silvery");
  EXPECT_EQ(Narrow(f.PopupSettings().m_popTran), "255");
  EXPECT_EQ(Narrow(f.PopupSettings().m_animateStyle), "No");
  EXPECT_EQ(Narrow(f.PopupSettings().m_animateSpeed), "Fast");
  EXPECT_EQ(Narrow(f.PopupSettings().m_popTime), "60");
  EXPECT_EQ(Narrow(f.PopupSettings().m_popSound), "2.wav");
  EXPECT_EQ(Narrow(f.PopupSettings().m_skinStyle), "Office 2010 Black");
  EXPECT_EQ(Narrow(f.PopupSettings().m_skinSize), "Normal");
  EXPECT_TRUE(f.MessageSettings().m_useMessage);
  EXPECT_FALSE(f.MessageSettings().m_runSend);
  EXPECT_TRUE(f.MessageSettings().m_quitSend);
  EXPECT_EQ(Narrow(f.MessageSettings().m_day), "1");
  EXPECT_EQ(Narrow(f.MessageSettings().m_houZhui), "Morvesk Digital");
  EXPECT_TRUE(f.Reminders().Popups().m_style == PopupStyle::Silvery);
  EXPECT_EQ(f.Reminders().Popups().m_nTransparency, 255);
  EXPECT_EQ(f.Reminders().Popups().m_nAnimation, 0);
  EXPECT_EQ(f.Reminders().Popups().m_nAnimationDelay, 100);
  EXPECT_EQ(f.Reminders().Popups().m_nShowTime, 24 * 60 * 60000);  // set by the fixture; the stored 60 gave an hour
  EXPECT_TRUE(f.SendsMessagesWhileRunning());                      // the message switch alone decides

  // The destructor writes the pop-up settings; the dialog the text-message ones.
  f.PopupSettings().m_popStyle = u"Blue";
  f.PopupSettings().m_popTran = u"abc";
  f.PopupSettings().m_animateStyle = u"Unfold";
  f.PopupSettings().m_animateSpeed = u"Mediun";
  f.PopupSettings().m_popTime = u"2";
  f.MessageSettings().m_runSend = true;
  f.MessageSettings().m_userName = u"abcdef";
  f.SaveMessageSettings();
  f.DestroyWindow();
  AfxDeleteTempMaps();
  app_.m_pMainWnd = nullptr;

  CTKRegistryManager registry(HKEY_CURRENT_USER);
  EXPECT_EQ(Narrow(registry.GetProfileString(u"PopSettings", u"m_popStyle")), "Blue");
  EXPECT_EQ(registry.GetProfileInt(u"RunSend", u"m_runSend", 0), 1);
  EXPECT_EQ(registry.GetProfileInt(u"QuitSend", u"m_quitSend", 0), 1);
  EXPECT_EQ(Narrow(registry.GetProfileString(u"UserName", u"m_userName")), "abcdef");

  CMainFrame again;  // reads them back, converted for the pop-ups
  EXPECT_TRUE(again.Reminders().Popups().m_style == PopupStyle::Blue);
  EXPECT_EQ(again.Reminders().Popups().m_nTransparency, 255);  // a stored value out of 1-255 gives the default
  EXPECT_EQ(again.Reminders().Popups().m_nAnimation, 3);
  EXPECT_EQ(again.Reminders().Popups().m_nAnimationDelay, 500);
  EXPECT_EQ(again.Reminders().Popups().m_nShowTime, 120000);
  EXPECT_EQ(CSize(again.Reminders().Popups().m_nWidth, again.Reminders().Popups().m_nHeight), CSize(170, 130));
  EXPECT_TRUE(again.SendsMessagesWhileRunning());
  EXPECT_TRUE(again.MessageSettings().m_runSend);
}

// The notes say the service holds a send under the id of a flagged,
// handed-over reminder that they were not made for (it was moved in a file
// put back since, or changed by another program). The first tick
// withdraws it, and with it the reminder's own hand-over: once the service
// took the cancel the reminder is pending again, in the database and in
// today's list, and its tick texts it, once. A cancel the service refused
// withdrew nothing: the row stays as it was, and the notes that asked for
// the cancel stay for the next session, which asks again (this one does
// not ask minute after minute).
class ReminderTimerWithdrawnHandOverTest : public ReminderTimerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReminderTimerWithdrawnHandOverTest, IsPendingAgainAndTextedWhenDueOnceTheCancelIsTaken) {
  const bool refused = GetParam();
  const Row handedOver{u"X", {2026, 3, 10, 9, 0, 0}, kRemindOnce, 0, 1, true, true};
  const int rid = Put(handedOver);
  Start();
  SetAccount();
  messages_.cancelReply = refused ? u"-1" : u"0";
  const COleDateTime moved = At({2026, 3, 10, 9, 30, 0});
  const CScheduledMessages notes(app_.DataStore());
  notes.NoteHeld(ReminderFingerprint::Of(rid, u"X", moved, kRemindOnce, 0), moved);
  Tick({2026, 3, 10, 8, 1, 0});
  EXPECT_EQ(messages_.cancelled, std::vector<int>{rid});
  ASSERT_EQ(app_.m_remindList.GetSize(), 1);
  EXPECT_EQ(app_.m_remindList[0].submitted, refused);
  EXPECT_EQ(pvtest::RawSqlite(home_.Database()).One("select submitted<>0 from remind where rid=" + std::to_string(rid)),
            refused ? "1" : "0");
  EXPECT_EQ(notes.HeldAfter(At({2026, 3, 10, 8, 1, 59})).size(), refused ? 1u : 0u);
  Tick({2026, 3, 10, 8, 2, 0});
  EXPECT_EQ(messages_.cancelled.size(), 1u);
  EXPECT_TRUE(messages_.sent.empty());
  Tick({2026, 3, 10, 9, 0, 0});
  Tick({2026, 3, 10, 9, 1, 0});
  EXPECT_EQ(messages_.sent.size(), refused ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Cancel, ReminderTimerWithdrawnHandOverTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Refused" : "Taken"; });

// A handed-over reminder's own send is the service's to make: a note of
// another reminder of its id kept aside beside the reminder's own (its
// sends withdrawn by the reminder's next hand-over, whose cancel of the id
// comes first) withdraws nothing at the ticks, and the reminder is not
// texted by them either.
TEST_F(ReminderTimerTest, AHandedOverRemindersOwnSendIsNotWithdrawnForANoteKeptAsideBesideIt) {
  const Row handedOver{u"X", {2026, 3, 10, 9, 0, 0}, kRemindOnce, 0, 1, true, true};
  const int rid = Put(handedOver);
  Start();
  SetAccount();
  const CScheduledMessages notes(app_.DataStore());
  const COleDateTime before = At({2026, 3, 10, 10, 0, 0});
  notes.NoteHeld(ReminderFingerprint::Of(rid, u"before", before, kRemindOnce, 0), before);
  notes.NoteHeld(Which(rid, handedOver), At(handedOver.start));
  std::vector<bool> aside;
  for (const CScheduledMessages::HeldUnderId& note : notes.HeldAfter(At({2026, 3, 10, 8, 0, 0})))
    aside.push_back(note.aside);
  std::sort(aside.begin(), aside.end());
  ASSERT_EQ(aside, (std::vector<bool>{false, true}));
  for (const Moment& tick : {Moment{2026, 3, 10, 8, 1, 0}, Moment{2026, 3, 10, 8, 2, 0}, Moment{2026, 3, 10, 9, 0, 0}})
    Tick(tick);
  EXPECT_TRUE(messages_.cancelled.empty());
  EXPECT_TRUE(messages_.sent.empty());
}

// A service that answers each text as the test says, by its first letter:
// taken, refused with an error status (it certainly never had it), or left
// without an answer though it may have had it (a time-out). No request is
// made: nothing waits.
class ScriptedService : public CReminderMessenger {
 public:
  enum class Answer { kTaken, kErrorStatus, kMayHaveArrived };
  struct Log {
    std::map<char, Answer> answers;  // by first letter; taken when none
    std::vector<char> texted;        // first letters, in order
  };
  // The log is shared: the frame's exit may still text what is owed after
  // the test's body has ended.
  explicit ScriptedService(std::shared_ptr<Log> log) : log_(std::move(log)) {}
  void SendTextMessage(const CString&, const CString&, const CString&, const CString& text, Accepted accepted,
                       Unanswered unanswered) override {
    const char first = static_cast<char>(text.IsEmpty() ? 0 : text[0]);
    log_->texted.push_back(first);
    const auto scripted = log_->answers.find(first);
    const Answer answer = scripted == log_->answers.end() ? Answer::kTaken : scripted->second;
    if (answer == Answer::kTaken) {
      if (accepted) accepted();
    } else if (unanswered) {
      unanswered(answer == Answer::kMayHaveArrived);
    }
  }
  void CancelTextMessage(const CString&, const CString&, int, ReplyHandler done) override {
    if (done) done(u"0");
  }

 private:
  std::shared_ptr<Log> log_;
};

// Two texts of the first tick go unanswered: A's with an error status at
// every try until the 40th tick, B's as a time-out, which the service may
// have had. The timer tries them again at the next tick and the one after
// it, then after pauses of 2, 4, 8 and 16 ticks, and 16 after that; A until
// it is taken (however many tries the service refused), B twice only: a
// text two of whose tries may have reached the service is given up, and
// noted as texted.
TEST_F(ReminderTimerTest, TextsNotTakenAreTriedAgainAtAGrowingPaceAndOnesThatMayHaveArrivedTwiceAtMost) {
  const int a = Put({u"A", {2026, 3, 10, 8, 5, 0}, kRemindOnce, 0, 1, true});
  const Row b{u"B", {2026, 3, 10, 8, 5, 10}, kRemindOnce, 0, 1, true};
  const int rb = Put(b);
  Start();
  SetAccount();
  const auto log = std::make_shared<ScriptedService::Log>();
  ScriptedService::Log& service = *log;
  service.answers = {{'A', ScriptedService::Answer::kErrorStatus}, {'B', ScriptedService::Answer::kMayHaveArrived}};
  Frame().Reminders().SetMessenger(std::make_unique<ScriptedService>(log));
  std::map<char, std::vector<int>> tried;  // the ticks (the first, at 08:05:30, is 0) that texted each
  for (int tick = 0; tick <= 50; ++tick) {
    if (tick == 40) service.answers.erase('A');
    const size_t before = service.texted.size();
    Tick({2026, 3, 10, 8, 5 + tick, 30});
    for (size_t i = before; i < service.texted.size(); ++i) tried[service.texted[i]].push_back(tick);
  }
  EXPECT_EQ(tried['A'], (std::vector<int>{0, 1, 2, 4, 8, 16, 32, 48}));
  EXPECT_EQ(tried['B'], (std::vector<int>{0, 1}));
  const CScheduledMessages notes(app_.DataStore());
  EXPECT_TRUE(notes.IsHeld(WhichIn(app_.DataStore(), a), At({2026, 3, 10, 8, 5, 0})));
  EXPECT_TRUE(notes.IsHeld(Which(rb, b), At(b.start))) << "given up: noted as texted";
}

// The messenger's replies come back once its worker made the request, after
// the tick that queued it: a cancel's reply then finds the tick's due
// reminders fired already. One whose row said handed over was fired
// without a text; once the cancel is taken it is texted at once, as its
// tick would have.
class HeldRepliesMessenger : public CReminderMessenger {
 public:
  struct Log {
    std::vector<std::string> sent;
    std::vector<std::pair<int, ReplyHandler>> cancels;  // answered when the test says
  };
  // Shared, as ScriptedService's: the frame's exit outlives the test's body.
  explicit HeldRepliesMessenger(std::shared_ptr<Log> log) : log_(std::move(log)) {}
  void SendTextMessage(const CString&, const CString&, const CString&, const CString& text, Accepted accepted,
                       Unanswered) override {
    log_->sent.push_back(Narrow(text));
    if (accepted) accepted();
  }
  void CancelTextMessage(const CString&, const CString&, int identifier, ReplyHandler done) override {
    log_->cancels.emplace_back(identifier, std::move(done));
  }

 private:
  std::shared_ptr<Log> log_;
};

class ReminderTimerCancelReplyTest : public ReminderTimerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReminderTimerCancelReplyTest, AHandedOverReminderDueInTheCancelsTickIsTextedOnceWhenItIsTaken) {
  const bool held = GetParam();
  const Row handedOver{u"X", {2026, 3, 10, 8, 1, 20}, kRemindOnce, 0, 1, true, true};
  const int rid = Put(handedOver);
  Start();
  SetAccount();
  const auto log = std::make_shared<HeldRepliesMessenger::Log>();
  HeldRepliesMessenger::Log& service = *log;
  if (held) Frame().Reminders().SetMessenger(std::make_unique<HeldRepliesMessenger>(log));
  const std::vector<std::string>& sent = held ? service.sent : messages_.sent;
  const COleDateTime moved = At({2026, 3, 10, 9, 30, 0});
  CScheduledMessages(app_.DataStore()).NoteHeld(ReminderFingerprint::Of(rid, u"X", moved, kRemindOnce, 0), moved);
  Tick({2026, 3, 10, 8, 1, 30});
  if (held) {
    ASSERT_EQ(service.cancels.size(), 1u);
    EXPECT_EQ(service.cancels[0].first, rid);
    EXPECT_TRUE(sent.empty()) << "handed over, as its row said";
    service.cancels[0].second(u"0");
    PumpUntilIdle();
  } else {
    EXPECT_EQ(messages_.cancelled, std::vector<int>{rid});
  }
  EXPECT_EQ(sent.size(), 1u);
  Tick({2026, 3, 10, 8, 2, 30});
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_EQ(held ? service.cancels.size() : messages_.cancelled.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Reply, ReminderTimerCancelReplyTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "AfterTheTick" : "WithinTheTick";
                         });

}  // namespace
