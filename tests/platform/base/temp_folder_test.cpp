// The tests' temporary folder: its clean-up removes all it holds, folders
// this user may not enter or write too, and changes nothing outside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_home.h"

namespace {

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Links in the folder, and in a folder of it no one may enter, to a file and
// to a folder outside it: after the clean-up the folder is gone, and what
// the links point to is there with the modes it had (the clean-up used to
// give the owner every right through each link, /dev/null included).
TEST(TempFolder, CleanUpRemovesAllItHoldsAndLeavesWhatItsLinksPointToAsItWas) {
  namespace fs = std::filesystem;
  pvtest::TempFolder outside("pv-outside");
  const std::string file = outside.File("file");
  const std::string folder = outside.File("folder");
  std::ofstream(file) << "kept";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  std::ofstream(folder + "/inner") << "kept";
  ASSERT_EQ(::chmod((folder + "/inner").c_str(), 0400), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0400), 0);

  std::string cleaned;
  {
    pvtest::TempFolder temp("pv-cleaned");
    cleaned = temp.path();
    const std::string closed = temp.File("closed");
    ASSERT_EQ(::mkdir(closed.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((closed + "/below").c_str(), 0755), 0);
    for (const std::string& at : {temp.path(), closed, closed + "/below"}) {
      ASSERT_EQ(::symlink(file.c_str(), (at + "/to-file").c_str()), 0);
      ASSERT_EQ(::symlink(folder.c_str(), (at + "/to-folder").c_str()), 0);
    }
    ASSERT_EQ(::chmod((closed + "/below").c_str(), 0), 0);
    ASSERT_EQ(::chmod(closed.c_str(), 0), 0);
  }
  std::error_code ec;
  EXPECT_FALSE(fs::exists(fs::symlink_status(cleaned, ec))) << cleaned << " is still there";
  EXPECT_EQ(ModeOf(file), 0400u);
  EXPECT_EQ(ModeOf(folder), 0500u);
  EXPECT_EQ(ModeOf(folder + "/inner"), 0400u);
  EXPECT_TRUE(fs::exists(folder + "/inner"));
}

}  // namespace
