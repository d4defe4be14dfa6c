// The text-message settings in the settings file: the password goes in
// obscured, and the file is private to its owner afterwards, whatever mode
// it had before.
#include "app/messages/messagesettings.h"

#include <functional>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/mainframe/mainframe.h"
#include "platform/system/registry.h"
#include "sms_fixture.h"
#include "toolkit/common/registrymanager.h"

namespace {

// Saves, loads and converts the stored text-message password, then opens registry.txt itself to
// check what reached the disk. Every case builds its own SettingsHome, so each starts from its own
// settings folder. Writes pass through the registry layer, so FlushRegistry has to succeed before
// the file's mode or bytes say anything about a save.
TEST(MessageSettingsFile, APasswordLeavesTheSettingsFilePrivateWhateverItsModeWas) {
  struct Case {
    const char* what;
    mode_t before;  // 0: no file yet
  };
  const Case cases[] = {{"new file", 0}, {"readable by all", 0644}, {"group writable", 0664}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    smstest::SettingsHome settings_home;
    const std::string file = settings_home.home().ConfigDir() + "/registry.txt";
    if (c.before) {
      // A settings file another version left behind, before any password.
      CMessageSettings plain;
      plain.m_userName = u"ann";
      plain.Save();
      ASSERT_EQ(pv::FlushRegistry(), ERROR_SUCCESS);
      // The mode is set after the flush, when the file is there; the Save further down must then
      // bring 0644 or 0664 to 0600.
      ASSERT_EQ(::chmod(file.c_str(), c.before), 0);
    }
    CMessageSettings settings = CMessageSettings::Load();
    settings.m_userName = u"ann";
    settings.m_userPwd = u"s3cret";
    settings.Save();
    ASSERT_EQ(pv::FlushRegistry(), ERROR_SUCCESS);

    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file-type bits of st_mode: 0100600 for a regular file compares as 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    EXPECT_EQ(CMessageSettings::Load().m_userPwd, CString(u"s3cret"));
  }
}

// Stores the password raw, then reads it through Load and through a newly built CMainFrame; either
// read alone must replace the stored text.
TEST(MessageSettingsFile, APlainPasswordOfOlderSettingsIsObscuredAsSoonAsItIsRead) {
  struct Reader {
    const char* what;
    std::function<CString()> read;
  };
  const Reader readers[] = {
      {"settings", [] { return CMessageSettings::Load().m_userPwd; }},
      {"main frame", [] { return CMainFrame().MessageSettings().m_userPwd; }},
  };
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.what);
    smstest::SettingsHome settings_home;
    CTKRegistryManager(HKEY_CURRENT_USER).WriteProfileString(u"UserPwd", u"m_userPwd", u"s3cret");
    ASSERT_EQ(pv::FlushRegistry(), ERROR_SUCCESS);
    EXPECT_EQ(r.read(), CString(u"s3cret"));
    // The rewrite happens during the read, so without this second flush the file could still show
    // the plain text.
    ASSERT_EQ(pv::FlushRegistry(), ERROR_SUCCESS);
    std::ifstream in(settings_home.home().ConfigDir() + "/registry.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    const CString stored = CTKRegistryManager(HKEY_CURRENT_USER).GetProfileString(u"UserPwd", u"m_userPwd", u"");
    EXPECT_EQ(stored.Left(4), CString(u"pv1:"));
    EXPECT_EQ(CMessageSettings::Load().m_userPwd, CString(u"s3cret"));  // and reads back the same
  }
}

}  // namespace
