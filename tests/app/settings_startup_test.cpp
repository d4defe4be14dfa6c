// The program's own start-up gives the toolkit's settings their home: after
// the application object's start-up, the registry manager reads and writes
// under HKEY_CURRENT_USER\Software\Pravenor\<application name>.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/mainframe/mainframe.h"
#include "app/pravenorapp.h"
#include "platform/system/msgbox.h"
#include "platform/system/registry.h"
#include "platform/window/test_input.h"
#include "store_fixture.h"
#include "tests/support/fixture_reset.h"
#include "toolkit/common/registrymanager.h"

namespace {

// The registry of one test lives in the program folder.

TEST(AppSettings, StartUpGivesTheRegistryManagerTheProgramsKey) {
  storetest::ProgramFolder folder;
  pvtest::SettingsFolder registry(folder.Path());
  pv::MessageBoxRecorder boxes;
  CPravenorApp app;
  AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
  ASSERT_TRUE(app.InitApplication());
  ASSERT_TRUE(app.InitInstance());

  CTKRegistryManager writer(HKEY_CURRENT_USER);
  EXPECT_TRUE(writer.WriteProfileInt(u"width", u"m_windowWidth", 1100));
  EXPECT_TRUE(writer.WriteProfileString(u"Message", u"m_phoneNo", u"555-0103"));
  CTKRegistryManager reader(HKEY_CURRENT_USER);
  EXPECT_EQ(1100, reader.GetProfileInt(u"width", u"m_windowWidth", 0));
  EXPECT_EQ(CString(u"555-0103"), reader.GetProfileString(u"Message", u"m_phoneNo"));
  EXPECT_EQ(CString(u"Pravenor"), reader.m_strRegistryKey);
  EXPECT_EQ(CString(app.m_pszAppName), reader.m_strProfileName);

  // Where the value went: the program's key, as the framework's own profile
  // functions see it too.
  EXPECT_EQ(1100u, app.GetProfileInt(u"width", u"m_windowWidth", 0));

  if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd) app.m_pMainWnd->DestroyWindow();
  AfxDeleteTempMaps();
}

std::string ReadWholeText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The one file in `folder` whose name starts with `prefix` (what was moved
// or copied aside), checked to hold `text`; empty when there is not one.
std::string TheOneAside(const std::filesystem::path& folder, const std::string& prefix, const std::string& text) {
  std::vector<std::string> aside;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename().string().starts_with(prefix)) aside.push_back(e.path().string());
  EXPECT_EQ(1u, aside.size()) << "files named " << prefix << "...";
  if (aside.size() != 1u) return {};
  EXPECT_EQ(text, ReadWholeText(aside[0]));
  return aside[0];
}

void SetText(HKEY root, const std::u16string& path, const char16_t* name, const std::u16string& text) {
  HKEY k = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr));
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                          static_cast<DWORD>((text.size() + 1) * 2)));
  RegCloseKey(k);
}

// One damaged line in the settings file costs only itself: the text-message
// account, the service address and the pop-up settings written beside it
// are read at start-up, the user is told once in a box that names the copy
// of the damaged file, and the file is whole again afterwards.
TEST(AppSettings, ADamagedLineCostsOnlyItselfAndTheUserIsToldOnce) {
  storetest::ProgramFolder folder;
  pvtest::SettingsFolder registry(folder.Path());
  pv::MessageBoxRecorder boxes;
  CPravenorApp app;
  AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
  ASSERT_TRUE(app.InitApplication());

  // The settings as the program keeps them, then one line damaged by hand
  // (a DWORD cut short) in the middle of the file.
  const std::u16string base = u"Software\\Pravenor\\" + std::u16string(app.m_pszAppName) + u"\\";
  SetText(HKEY_CURRENT_USER, base + u"UserName", u"m_userName", u"account-7");
  SetText(HKEY_CURRENT_USER, base + u"TongDao", u"m_tongDao", u"http://sms.example.test/api/");
  SetText(HKEY_CURRENT_USER, base + u"PopSettings", u"m_popStyle", u"Blue");
  SetText(HKEY_CURRENT_USER, base + u"PopSettings", u"m_popTime", u"15");
  ASSERT_EQ(ERROR_SUCCESS, pv::FlushRegistry());
  const std::string file = pv::RegistryFilePath();
  std::string text = ReadWholeText(file);
  const std::size_t at = text.find("\"m_popTime\"");
  ASSERT_NE(std::string::npos, at) << text;
  text.insert(at, "\"m_popTran\"=dword:12\n");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
  }
  pv::ResetRegistryForTests();

  testing::internal::CaptureStderr();
  ASSERT_TRUE(app.InitInstance());
  const std::string err = testing::internal::GetCapturedStderr();
  pv::test::PumpUntilIdle();  // the box comes from the loop, the timer set
  auto* frame = static_cast<CMainFrame*>(app.m_pMainWnd);
  ASSERT_TRUE(frame);
  EXPECT_EQ(CString(u"account-7"), frame->MessageSettings().m_userName);
  EXPECT_EQ(CString(u"http://sms.example.test/api/"), frame->MessageSettings().m_tongDao);
  EXPECT_EQ(CString(u"Blue"), frame->PopupSettings().m_popStyle);
  EXPECT_EQ(CString(u"15"), frame->PopupSettings().m_popTime);

  // Told once, in the program, with the copy named.
  const std::string copy = TheOneAside(std::filesystem::path(file).parent_path(), "registry.txt.corrupt-", text);
  ASSERT_FALSE(copy.empty());
  int told = 0;
  for (const auto& box : boxes.Shown()) {
    const std::u16string& shown = box.text;
    if (shown.find(u"settings file is damaged") == std::u16string::npos) continue;
    ++told;
    EXPECT_EQ(std::u16string(u"Prompt"), box.caption);
    EXPECT_NE(std::u16string::npos, shown.find(u"bad value line"));
    EXPECT_NE(std::u16string::npos, shown.find(CString(copy.c_str()).GetString()));
  }
  EXPECT_EQ(1, told);
  EXPECT_NE(std::string::npos, err.find("damaged")) << err;

  // Written back whole at the next flush: read again, nothing is told.
  ASSERT_EQ(ERROR_SUCCESS, pv::FlushRegistry());
  pv::ResetRegistryForTests();
  CTKRegistryManager reader(HKEY_CURRENT_USER);
  EXPECT_EQ(CString(u"account-7"), reader.GetProfileString(u"UserName", u"m_userName"));
  EXPECT_FALSE(pv::TakeRegistryDamage(nullptr));

  if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd) app.m_pMainWnd->DestroyWindow();
  AfxDeleteTempMaps();
}

// A file standing where the settings folder belongs: the program starts on
// its defaults, tells the user once under "Prompt" which file stood in the
// way and where it was moved, and its settings are saved again in their
// folder; the file itself is kept unchanged.
TEST(AppSettings, AFileWhereTheSettingsFolderBelongsIsMovedAsideAndToldOnce) {
  storetest::ProgramFolder folder;
  pvtest::SettingsFolder registry(folder.Path());
  const std::string blocker = std::filesystem::path(pv::RegistryFilePath()).parent_path().string();
  const std::string kept = "notes of the user's, not settings\n";
  {
    std::ofstream out(blocker, std::ios::binary);
    out << kept;
  }
  pv::MessageBoxRecorder boxes;
  CPravenorApp app;
  AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
  ASSERT_TRUE(app.InitApplication());
  testing::internal::CaptureStderr();
  ASSERT_TRUE(app.InitInstance());
  testing::internal::GetCapturedStderr();
  pv::test::PumpUntilIdle();  // the box comes from the loop, the timer set

  const std::string aside = TheOneAside(std::filesystem::path(blocker).parent_path(), "Pravenor.corrupt-", kept);
  ASSERT_FALSE(aside.empty());
  int told = 0;
  for (const auto& box : boxes.Shown()) {
    if (box.text.find(CString(blocker.c_str()).GetString()) == std::u16string::npos) continue;
    ++told;
    EXPECT_EQ(std::u16string(u"Prompt"), box.caption);
    EXPECT_NE(std::u16string::npos, box.text.find(CString(aside.c_str()).GetString())) << "not told where";
  }
  EXPECT_EQ(1, told);

  // Saved in the folder made again.
  CTKRegistryManager writer(HKEY_CURRENT_USER);
  EXPECT_TRUE(writer.WriteProfileString(u"Message", u"m_phoneNo", u"555-0104"));
  ASSERT_EQ(ERROR_SUCCESS, pv::FlushRegistry());
  EXPECT_NE(std::string::npos, ReadWholeText(pv::RegistryFilePath()).find("555-0104"));

  if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd) app.m_pMainWnd->DestroyWindow();
  AfxDeleteTempMaps();
}

}  // namespace
