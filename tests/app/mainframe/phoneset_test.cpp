// The text-message settings dialog: what it shows, its enabling rules, OK
// and Cancel, and its three actions against the fake service.
#include "app/messages/phoneset.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/mainframe/mainframe.h"
#include "app/messages/messageids.h"
#include "app/pravenorapp.h"
#include "fake_sms_service.h"
#include "platform/base/clock.h"
#include "platform/controls/commctrl.h"
#include "platform/framework/afxapp.h"
#include "platform/shell/shellapi.h"
#include "platform/system/msgbox.h"
#include "platform/window/test_input.h"
#include "remind_fixture.h"
#include "sms_fixture.h"
#include "tests/support/fixture_reset.h"

namespace {

using smstest::FakeSmsService;

// Drives the CPHONESET dialog with clicks and typed values under a fake clock, and checks where
// those values end up: the caller's CMessageSettings, the registry and the requests a
// FakeSmsService records. The fixture fills frame_ first; a test then calls Open, sets edits with
// Type and presses buttons with Click, which pumps messages so that results are ready to check.
// Service settings must be stored before the click that uses them. Two tests do without the
// fixture: one covers stored passwords and defaults, the other runs the whole program and opens
// the dialog by the frame's command.
CString Text(HWND dlg, int id) {
  CString s;
  CWnd::FromHandle(dlg)->GetDlgItemText(id, s);
  return s;
}

class PhoneSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pvtest::ResetDesktop();
    pv::test::SetScreen(1024, 768);
    pv::controls::RegisterStandardControls();
    pvtest::ResetShell();
    frame_.m_userName = u"abc123";
    // The & and = separate fields in a form body, so the test send has to escape them.
    frame_.m_userPwd = u"s&cr=t";
    frame_.m_phoneNo = u"13800138000";
    frame_.m_day = u"3";
    frame_.m_houZhui = u"Home";
    frame_.m_tongDao = u"A";
  }
  void TearDown() override {
    // If Create failed in Open there is no window to destroy, hence the check.
    if (dlg_.m_hWnd) dlg_.DestroyWindow();
    AfxDeleteTempMaps();
  }
  void Open() {
    ASSERT_TRUE(dlg_.Create(IDD_PHONESET));
    dlg_.ShowWindow(SW_SHOW);
    pv::test::PumpUntilIdle();
  }
  HWND Item(int id) { return ::GetDlgItem(dlg_.m_hWnd, id); }
  void Click(int id) {
    pv::test::ClickClient(Item(id), 4, 4);
    pv::test::PumpUntilIdle();
    // The pause is on the fake clock, so 2000 ms cost the test no real waiting.
    pv::test::AdvanceAndPump(2000);  // the next click is no double click
  }
  // Replaces the control's whole text in one call; no keystrokes are sent.
  void Type(int id, const char16_t* text) { ::SetDlgItemTextW(dlg_.m_hWnd, id, text); }
  // The registry file as text: what someone reading the settings sees.
  std::string RegistryText() {
    // Writes may still be in memory only; without the flush the file could show older settings.
    pv::FlushRegistry();
    std::ifstream in(settings_.home().ConfigDir() + "/registry.txt");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Members are destroyed in reverse order, so the dialog and the application go while the
  // settings home, the clock and the box recorder still exist.
  smstest::SettingsHome settings_;
  pv::FakeClockScope clock_{2026, 3, 5, 9, 30, 0};
  CWinApp app_{u"Pravenor"};
  pv::MessageBoxRecorder boxes_;
  CMessageSettings frame_;
  // The dialog works on frame_ itself, not on a copy: SetUp fills frame_ after this construction
  // and Open still shows those values, and OK writes back into it. So frame_ has to be declared
  // first.
  CPHONESET dlg_{frame_};
};

TEST_F(PhoneSetTest, OpensWithTheFramesValuesAndItsOwnTexts) {
  CMessageSettings stored;
  stored.m_userName = u"zzz999";  // the registry differs from the frame: the frame wins
  stored.Save();
  Open();
  EXPECT_EQ(Text(dlg_.m_hWnd, IDC_PHONESET_USERNAME), CString(u"abc123"));
  EXPECT_EQ(Text(dlg_.m_hWnd, IDC_PHONESET_PASSWORD), CString(u"s&cr=t"));
  // GetDlgItemText returns the real password either way; ES_PASSWORD is what masks it on the
  // screen.
  EXPECT_TRUE(::GetWindowLongW(Item(IDC_PHONESET_PASSWORD), GWL_STYLE) & ES_PASSWORD);
  EXPECT_EQ(Text(dlg_.m_hWnd, IDC_PHONESET_PHONE), CString(u"13800138000"));
  EXPECT_EQ(Text(dlg_.m_hWnd, IDC_PHONESET_DAYS), CString(u"3"));
  EXPECT_EQ(Text(dlg_.m_hWnd, IDC_PHONESET_SUFFIX), CString(u"Home"));
  // SetUp leaves these three switches alone, so the boxes show what a default-constructed
  // CMessageSettings holds.
  EXPECT_EQ(dlg_.IsDlgButtonChecked(IDC_PHONESET_USEMESSAGE), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(dlg_.IsDlgButtonChecked(IDC_PHONESET_RUNSEND), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(dlg_.IsDlgButtonChecked(IDC_PHONESET_QUITSEND), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(::SendMessageW(Item(IDC_PHONESET_DAYS), CB_GETCOUNT, 0, 0), 7);
  // The limit of 12 leaves room for the 11-digit sample number.
  EXPECT_EQ(::SendMessageW(Item(IDC_PHONESET_PHONE), EM_GETLIMITTEXT, 0, 0), 12);
  CString caption;
  dlg_.GetWindowText(caption);
  EXPECT_EQ(caption, CString(u"message设置"));
  EXPECT_EQ(Text(dlg_.m_hWnd, IDC_PHONESET_DAYSLABEL), CString(u"退出状态发送message的期限"));
  EXPECT_EQ(Text(dlg_.m_hWnd, IDC_PHONESET_BALANCETEXT), CString());
}

TEST_F(PhoneSetTest, MessagesOffDisablesTheAccountAndTheTestSendButNotTheBalance) {
  Open();
  const int serviceControls[] = {IDC_PHONESET_USERNAME, IDC_PHONESET_PASSWORD, IDC_PHONESET_PHONE,
                                 IDC_PHONESET_TESTTEXT, IDC_PHONESET_SENDTEST};
  const int others[] = {IDC_PHONESET_BALANCE,
                        IDC_PHONESET_RUNSEND,
                        IDC_PHONESET_QUITSEND,
                        IDC_PHONESET_DAYS,
                        IDC_PHONESET_SUFFIX,
                        IDC_PHONESET_REQUESTACCOUNT,
                        IDOK,
                        IDCANCEL};
  // The box starts checked, so the first click turns messages off and the second on again: the
  // rule has to follow the box in both directions.
  Click(IDC_PHONESET_USEMESSAGE);
  ASSERT_EQ(dlg_.IsDlgButtonChecked(IDC_PHONESET_USEMESSAGE), static_cast<UINT>(BST_UNCHECKED));
  for (int id : serviceControls) EXPECT_FALSE(::IsWindowEnabled(Item(id))) << id;
  for (int id : others) EXPECT_TRUE(::IsWindowEnabled(Item(id))) << id;
  Click(IDC_PHONESET_USEMESSAGE);
  for (int id : serviceControls) EXPECT_TRUE(::IsWindowEnabled(Item(id))) << id;
}

// OK writes to two places, frame_ and the registry, and both are checked for the same values. The
// edits are changed without pressing anything else, so OK alone has to collect them.
TEST_F(PhoneSetTest, OkStoresEveryValueAndAnEmptySuffixAsTheDefault) {
  Open();
  Type(IDC_PHONESET_USERNAME, u"xyz789");
  Type(IDC_PHONESET_PASSWORD, u"pa55&=");
  Type(IDC_PHONESET_SUFFIX, u"");
  ::SendMessageW(Item(IDC_PHONESET_DAYS), CB_SETCURSEL, 6, 0);
  Click(IDC_PHONESET_RUNSEND);
  Click(IDOK);
  EXPECT_FALSE(dlg_.IsWindowVisible());

  EXPECT_EQ(dlg_.m_houZhui, CString());  // the dialog keeps what was typed
  EXPECT_EQ(frame_.m_houZhui, CString(u"Morvesk Digital"));
  EXPECT_EQ(frame_.m_userName, CString(u"xyz789"));
  EXPECT_EQ(frame_.m_userPwd, CString(u"pa55&="));
  // Entry 6, counted from 0, is the last of the seven and reads 7.
  EXPECT_EQ(frame_.m_day, CString(u"7"));
  EXPECT_EQ(frame_.m_runSend, 1);

  CTKRegistryManager reg(HKEY_CURRENT_USER);
  EXPECT_EQ(reg.GetProfileString(u"houzhui", u"m_houZhui"), CString(u"Morvesk Digital"));
  EXPECT_EQ(reg.GetProfileString(u"UserName", u"m_userName"), CString(u"xyz789"));
  EXPECT_EQ(reg.GetProfileString(u"day", u"m_day"), CString(u"7"));
  // Values not touched in the dialog are stored as well: this one and the phone number still have
  // what SetUp gave them.
  EXPECT_EQ(reg.GetProfileString(u"TongDao", u"m_tongDao"), CString(u"A"));
  EXPECT_EQ(reg.GetProfileString(u"PhoneNo", u"m_phoneNo"), CString(u"13800138000"));
  // The fallback of -1 is neither 0 nor 1, so a key that was never written fails the check instead
  // of passing for a setting.
  EXPECT_EQ(reg.GetProfileInt(u"UseMessage", u"m_useMessage", -1), 1);
  EXPECT_EQ(reg.GetProfileInt(u"RunSend", u"m_runSend", -1), 1);
  EXPECT_EQ(reg.GetProfileInt(u"QuitSend", u"m_quitSend", -1), 1);
  // The password is not in the settings as typed, and reads back whole.
  EXPECT_EQ(RegistryText().find("pa55"), std::string::npos);
  EXPECT_NE(reg.GetProfileString(u"UserPwd", u"m_userPwd"), CString(u"pa55&="));
  EXPECT_EQ(CMessageSettings::Load().m_userPwd, CString(u"pa55&="));
}

TEST_F(PhoneSetTest, CancelChangesNothing) {
  Open();
  Type(IDC_PHONESET_USERNAME, u"xyz789");
  Click(IDCANCEL);
  EXPECT_FALSE(dlg_.IsWindowVisible());
  EXPECT_EQ(frame_.m_userName, CString(u"abc123"));
  CTKRegistryManager reg(HKEY_CURRENT_USER);
  // SetUp and Open store no user name, so getting the fallback back shows that Cancel wrote none
  // either.
  EXPECT_EQ(reg.GetProfileString(u"UserName", u"m_userName", u"none"), CString(u"none"));
}

TEST(MessageSettings, PasswordsOfOlderSettingsAndDamagedValues) {
  smstest::SettingsHome settings;
  CTKRegistryManager reg(HKEY_CURRENT_USER);
  reg.WriteProfileString(u"UserPwd", u"m_userPwd", u"old123");  // stored as typed by an older version
  EXPECT_EQ(CMessageSettings::Load().m_userPwd, CString(u"old123"));
  // The prefix pv1: marks a value as obscured. This one is damaged behind the prefix, so Load
  // answers an empty password and not the raw text; old123 above, without the prefix, is taken as
  // it stands.
  reg.WriteProfileString(u"UserPwd", u"m_userPwd", u"pv1:12G4");
  EXPECT_EQ(CMessageSettings::Load().m_userPwd, CString());
  // The last password itself begins with the marker: it must be obscured like the others, so that
  // revealing it gives pv1:x again. The empty one and the one outside ASCII must survive the round
  // trip too.
  for (const char16_t* p : {u"", u"a", u"\u4E2D\u6587\u5BC6\u7801", u"pv1:x"})
    EXPECT_EQ(CMessageSettings::RevealPassword(CMessageSettings::ObscurePassword(p)), CString(p));
  // A first start: the defaults.
  smstest::SettingsHome fresh;
  CMessageSettings first = CMessageSettings::Load();
  EXPECT_EQ(first.m_useMessage, 1);
  EXPECT_EQ(first.m_runSend, 0);
  EXPECT_EQ(first.m_quitSend, 1);
  EXPECT_EQ(first.m_day, CString(u"1"));
  EXPECT_EQ(first.m_houZhui, CString(u"Morvesk Digital"));
}

TEST_F(PhoneSetTest, BalanceQueryShowsTheReplysLastLine) {
  // The argument holds a backslash and an n, which stand for a line break in the reply: its lines
  // are ok and 35, and the label shows the 35.
  FakeSmsService fake({"--reply", "account.do=ok\\n35"});
  SMS_REQUIRE_FAKE(fake);
  smstest::StoreServiceSettings(fake.Settings());
  Open();
  Type(IDC_PHONESET_USERNAME, u"qqq111");  // read from the edits, not the members
  Click(IDC_PHONESET_BALANCE);
  EXPECT_EQ(Text(dlg_.m_hWnd, IDC_PHONESET_BALANCETEXT), CString(u"剩余message条数:35"));
  auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/edeeserver/account.do");
  // Searching with rfind from position 0 can match only at the start, so this is a prefix check;
  // the rest of the body is not compared.
  EXPECT_EQ(requests[0].body.rfind("UserName=qqq111&TimeStamp=", 0), 0u);
  // Asking for the balance uses the typed name but does not store it; only OK does that.
  EXPECT_EQ(frame_.m_userName, CString(u"abc123"));

  // Messages off: the balance button still asks, with the account in the edits.
  Click(IDC_PHONESET_USEMESSAGE);
  ASSERT_EQ(dlg_.IsDlgButtonChecked(IDC_PHONESET_USEMESSAGE), static_cast<UINT>(BST_UNCHECKED));
  ::SetDlgItemTextW(dlg_.m_hWnd, IDC_PHONESET_BALANCETEXT, u"before");
  Click(IDC_PHONESET_BALANCE);
  EXPECT_EQ(Text(dlg_.m_hWnd, IDC_PHONESET_BALANCETEXT), CString(u"剩余message条数:35"));
  ASSERT_EQ(fake.Requests().size(), 2u);
  EXPECT_EQ(fake.Requests()[1].body.rfind("UserName=qqq111&TimeStamp=", 0), 0u);
  EXPECT_TRUE(boxes_.Shown().empty());  // an answer is no failure
}

// A service that is not there, answers with an error or does not answer in
// time: the label keeps its text and one box says so, as an empty test
// message is told.
TEST_F(PhoneSetTest, ABalanceQueryWithNoAnswerSaysSoOnceAndKeepsTheLabel) {
  FakeSmsService failing({"--status", "500"});
  FakeSmsService hanging({"--hang"});
  SMS_REQUIRE_FAKE(failing);
  SMS_REQUIRE_FAKE(hanging);
  SmsServiceSettings nowhere;
  // Nothing is expected to listen on port 1, so here the connection itself fails, unlike the two
  // cases where a service accepts the request.
  nowhere.port = 1;
  const struct {
    const char* what;
    SmsServiceSettings service;
  } cases[] = {
      {"nothing listens", nowhere},
      {"an error status", failing.Settings()},
      {"no answer in time", hanging.Settings(2000, 300)},
  };
  Open();
  // One dialog stays open through all the cases while the stored service settings change beneath
  // it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    smstest::StoreServiceSettings(c.service);
    // Emptied for each case, so that the count of one below means one box for this failure alone.
    boxes_.Clear();
    ::SetDlgItemTextW(dlg_.m_hWnd, IDC_PHONESET_BALANCETEXT, u"before");
    Click(IDC_PHONESET_BALANCE);
    EXPECT_EQ(Text(dlg_.m_hWnd, IDC_PHONESET_BALANCETEXT), CString(u"before"));
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Last().text, u"无法连接message服务");
    EXPECT_EQ(boxes_.Last().caption, u"Pravenor");
    EXPECT_EQ(boxes_.Last().Buttons(), static_cast<UINT>(MB_OK));
  }
}

TEST_F(PhoneSetTest, TestSendPostsTheTextAsTypedOrAsksForOne) {
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  smstest::StoreServiceSettings(fake.Settings());
  Open();
  // The test text is still empty, so this click must end in a box before anything is sent.
  Click(IDC_PHONESET_SENDTEST);
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Last().text, u"message内容不能为空");
  EXPECT_EQ(boxes_.Last().caption, u"Pravenor");
  EXPECT_EQ(boxes_.Last().Buttons(), static_cast<UINT>(MB_OK));
  EXPECT_TRUE(fake.Requests().empty());

  Type(IDC_PHONESET_TESTTEXT, u"Test \u4E2D");
  Click(IDC_PHONESET_SENDTEST);
  auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The text goes out as percent-encoded GBK: U+4E2D becomes the bytes D6 D0, where UTF-8 would
  // give E4 B8 AD. A space becomes %20, and the password's & and = become %26 and %3D, so they
  // cannot be read as field separators. TimeStamp stays empty for a message sent at once.
  EXPECT_EQ(requests[0].body,
            "UserName=abc123&TimeStamp=&Password=s%26cr%3Dt&MobileNumber=13800138000&MsgContent=Test%20%D6%D0");
}

TEST_F(PhoneSetTest, RequestAccountOpensTheServicesPage) {
  Open();
  Click(IDC_PHONESET_REQUESTACCOUNT);
  auto calls = pv::shell::ShellExecuteCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, u"http://127.0.0.1:8080/");
  EXPECT_EQ(calls[0].show, SW_SHOWNORMAL);
}

// In the running program: the frame's command 307 opens the dialog on the
// frame's settings, and OK gives the frame what was typed.
LRESULT CALLBACK UserAtTheDialog(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The test is blocked in SendMessage while the dialog is up, so this window procedure plays the
  // user from within the dialog's loop. It has no handle to the dialog and finds it by its
  // caption.
  if (msg == WM_APP + 3) {
    HWND dlg = ::FindWindowW(nullptr, u"message设置");

    if (!dlg) return 0;
    CString shown;
    CWnd::FromHandle(dlg)->GetDlgItemText(IDC_PHONESET_USERNAME, shown);
    if (shown != u"old123") return 0;  // not the frame's value: leave the dialog to cancel
    ::SetDlgItemTextW(dlg, IDC_PHONESET_USERNAME, u"new456");
    ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

TEST(MessageSetupCommand, OpensTheDialogOnTheFramesSettings) {
  pvtest::ResetDesktop();
  pv::controls::RegisterStandardControls();  // as the program does at start
  remindtest::Home home;
  pv::MessageBoxRecorder boxes;
  CPravenorApp app;
  AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
  ASSERT_TRUE(app.InitApplication());
  ASSERT_TRUE(app.InitInstance());
  auto& frame = *static_cast<CMainFrame*>(app.m_pMainWnd);
  // Set after InitInstance and not saved, so only the frame holds this name; a dialog that read
  // the registry would show something else.
  frame.MessageSettings().m_userName = u"old123";

  WNDCLASSW wc{};
  wc.lpfnWndProc = &UserAtTheDialog;
  wc.lpszClassName = u"PvSmsUser";
  RegisterClassW(&wc);
  HWND user = CreateWindowExW(0, u"PvSmsUser", u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ::PostMessageW(user, WM_APP + 3, 0, 0);  // handled inside the dialog's loop
  // Returns only after the dialog has closed, so the outcome can be checked on the next line.
  frame.SendMessage(WM_COMMAND, ID_MESSAGE_SETUP, 0);
  EXPECT_EQ(frame.MessageSettings().m_userName, CString(u"new456"));
  CTKRegistryManager reg(HKEY_CURRENT_USER);
  EXPECT_EQ(reg.GetProfileString(u"UserName", u"m_userName"), CString(u"new456"));

  DestroyWindow(user);
  app.m_pMainWnd->DestroyWindow();
  AfxDeleteTempMaps();
  pvtest::ResetDesktop();
}

}  // namespace
