// Two starts of the program on one data folder whose lock file cannot be
// used: the second is still refused, whatever stands at the lock file's
// name, and the lock file is left as it was. As root, whom no permission
// stops, a file no user may open is tried with the second start run as the
// user nobody through setpriv.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "tests/support/child_deadline.h"
#include "tests/support/required_tool.h"
#include "tests/support/session_holder.h"
#include "tests/support/temp_home.h"

namespace {

constexpr uid_t kSessionStartNobody = 65534;

// A headless run of the program on `folder` (its data and settings), its
// stderr into `log`; as nobody through setpriv when asked.
// (its settings in `config` when given).
std::string SessionStartCommand(const std::string& folder, bool asNobody, const std::string& log,
                                const std::string& config = "") {
  std::string cmd = "PRAVENOR_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME='" +
                    (config.empty() ? folder : config) + "' PRAVENOR_HOME='" + folder + "' exec ";
  if (asNobody)
    cmd += "setpriv --reuid=" + std::to_string(kSessionStartNobody) +
           " --regid=" + std::to_string(kSessionStartNobody) + " --clear-groups ";
  cmd += std::string("'") + PRAVENOR_EXECUTABLE + "'" + " --exit-after-start-up" +
         " > /dev/null 2> '" + log + "'";
  return cmd;
}

std::string SessionStartLog(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int TimesSaid(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The exit status of a start that must end by itself.
std::optional<int> RunToItsEnd(const std::string& command) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const std::optional<int> status = pvtest::WaitForChild(child, 300);
  if (!status || !WIFEXITED(*status)) return std::nullopt;
  return WEXITSTATUS(*status);
}

bool HaveSetpriv() { return std::system("command -v setpriv > /dev/null 2>&1") == 0; }

// Gives the folder and all in it to nobody, so that a start as nobody may
// use it as its own.
void GiveToNobody(const std::string& folder) {
  ASSERT_EQ(::chown(folder.c_str(), kSessionStartNobody, kSessionStartNobody), 0);
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    ASSERT_EQ(::lchown(e.path().c_str(), kSessionStartNobody, kSessionStartNobody), 0);
}

}  // namespace

TEST(SessionStart, ASecondStartIsRefusedWhateverStandsAtTheLockFilesName) {
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    std::filesystem::file_type kept;
    bool secondAsNobody;
  };
  const Case cases[] = {
      {"a folder", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0755), 0); },
       std::filesystem::file_type::directory, false},
      {"a named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       std::filesystem::file_type::fifo, false},
      {"a link to /dev/null", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/null", p.c_str()), 0); },
       std::filesystem::file_type::symlink, false},
      // As root the first session can open it (and holds it) while the
      // second, as nobody, cannot; as another user neither can.
      {"a file this user may not open",
       [](const std::string& p) {
         ASSERT_EQ(::close(::open(p.c_str(), O_CREAT | O_WRONLY, 0644)), 0);
         ASSERT_EQ(::chmod(p.c_str(), 0), 0);
       },
       std::filesystem::file_type::regular, root},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.secondAsNobody && !HaveSetpriv()) {
      PV_MISSING_TOOL("setpriv is not installed (needed to run as nobody)");
      continue;
    }
    pvtest::TempFolder folder("pv-session-start");
    const std::string lock = folder.File("qty.tgd.lock");
    ASSERT_NO_FATAL_FAILURE(c.make(lock));
    if (root) {
      ASSERT_NO_FATAL_FAILURE(GiveToNobody(folder.path()));
      // The file nobody may open stays root's.
      if (c.secondAsNobody) {
        ASSERT_EQ(::lchown(lock.c_str(), 0, 0), 0);
      }
    }
    // The first session, as root where root may use the lock file.
    pvtest::SessionHolder first(lock, folder.path());
    ASSERT_TRUE(first.Holding());

    const std::optional<int> status =
        RunToItsEnd(SessionStartCommand(folder.path(), c.secondAsNobody, folder.File("second.txt")));
    const std::string told = SessionStartLog(folder.File("second.txt"));
    ASSERT_TRUE(status) << "the second start did not end by itself: " << told;
    EXPECT_EQ(*status, 1) << "the second start went on beside the first: " << told;
    EXPECT_EQ(TimesSaid(told, "Pravenor is already running with the database"), 1) << told;
    EXPECT_EQ(std::filesystem::symlink_status(lock).type(), c.kept) << "the lock file was changed";
  }
}

// Where neither the lock file nor the folder can be locked (a folder this
// user may enter and write but not read), the start goes on and says once
// that nothing guards against a second session.
TEST(SessionStart, WhereNothingCanBeLockedTheStartSaysSoOnceAndGoesOn) {
  const bool root = ::geteuid() == 0;
  if (root && !HaveSetpriv()) PV_MISSING_TOOL("setpriv is not installed (needed to run as nobody)");
  pvtest::TempFolder folder("pv-session-start");
  const std::string data = folder.File("data");
  ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((data + "/qty.tgd.lock").c_str(), 0755), 0);
  if (root) {
    ASSERT_NO_FATAL_FAILURE(GiveToNobody(folder.path()));
  }
  ASSERT_EQ(::chmod(data.c_str(), 0333), 0);
  const std::string log = folder.File("log.txt");
  const std::optional<int> status = RunToItsEnd(SessionStartCommand(data, root, log));
  const std::string told = SessionStartLog(log);
  ASSERT_TRUE(status) << told;
  EXPECT_EQ(*status, 0) << told;
  EXPECT_EQ(TimesSaid(told, "Pravenor cannot make sure that it runs only once on this folder"), 1) << told;
  EXPECT_NE(told.find("Permission denied"), std::string::npos) << told;
  EXPECT_EQ(TimesSaid(told, "already running"), 0) << told;
}

// The program started headless by a user whose data folder it may not
// write (root's, as a user's folder is to another user): it says which
// folder and the system's reason once, names no file it builds, makes
// nothing and ends with status 1. A missing folder in a parent the user
// owns is made, and the start goes on. As root the start runs as nobody.
TEST(SessionStart, ADataFolderTheUserMayNotWriteIsNamedAndTheStartEnds) {
  const bool root = ::geteuid() == 0;
  if (root && !HaveSetpriv()) PV_MISSING_TOOL("setpriv is not installed (needed to run as nobody)");
  struct Case {
    const char* what;
    const char* data;  // under the case's folder
    bool there;        // the data folder is there before the start
    int status;
    const char* told;  // after "The data folder '<data>' " (nullptr: nothing)
  };
  const Case cases[] = {
      {"a folder of another user", "theirs/data", true, 1, "cannot be written (Permission denied)"},
      {"missing in a folder of another user", "theirs/data", false, 1,
       "does not exist and could not be made (Permission denied)"},
      {"missing in a folder of the user's own", "mine/data", false, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pvtest::TempFolder base("pv-data-folder");
    ASSERT_EQ(::chmod(base.path().c_str(), 0755), 0);  // others may pass through
    for (const char* folder : {"mine", "mine/config", "theirs"})
      ASSERT_EQ(::mkdir(base.File(folder).c_str(), 0755), 0);
    const std::string data = base.File(c.data);
    if (c.there) {
      ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);
    }
    // "mine" is the user's; "theirs" and what is in it another's (as root,
    // root's for nobody; as a user, the user's made read-only).
    if (root) {
      ASSERT_NO_FATAL_FAILURE(GiveToNobody(base.File("mine")));
      ASSERT_EQ(::chown(base.File("mine").c_str(), kSessionStartNobody, kSessionStartNobody), 0);
    } else {
      for (const std::string& f : {data, base.File("theirs")}) {
        if (std::filesystem::exists(f)) {
          ASSERT_EQ(::chmod(f.c_str(), 0555), 0);
        }
      }
    }
    const std::string log = base.File("log.txt");
    const std::string config = base.File("mine/config");
    const std::optional<int> status = RunToItsEnd(SessionStartCommand(data, root, log, config));
    const std::string told = SessionStartLog(log);
    ASSERT_TRUE(status) << told;
    EXPECT_EQ(*status, c.status) << told;
    if (c.told) {
      EXPECT_EQ(TimesSaid(told, "The data folder '" + data + "' " + c.told), 1) << told;
      EXPECT_EQ(TimesSaid(told, "[message box]"), 1) << told;
      EXPECT_EQ(told.find(".new"), std::string::npos) << told;
      EXPECT_TRUE(!std::filesystem::exists(data) || std::filesystem::is_empty(data));
    } else {
      EXPECT_TRUE(std::filesystem::exists(data + "/qty.tgd")) << told;
    }
  }
}

