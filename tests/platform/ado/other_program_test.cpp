// Another program reading the database while this process has it open
// (two connections, as the program has when it has just made the file)
// leaves the write-ahead log and this process's lock in place, and what is
// committed afterwards reaches the file that other programs see.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/platform/ado/ado_test_util.h"
#include "tests/support/required_tool.h"

extern char** environ;

using namespace adotest;

namespace {

// Runs the sqlite3 shell on the file, as another program; its printed answer.
bool ShellQuery(const std::string& path, const std::string& sql, std::string* out) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const char* argv[] = {"sqlite3", path.c_str(), sql.c_str(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "sqlite3", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return false;
  }
  out->clear();
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out->append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  while (!out->empty() && (out->back() == '\n' || out->back() == '\r')) out->pop_back();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool HaveShell() {
  std::string out;
  return ShellQuery(":memory:", "select 1", &out) && out == "1";
}

// Whether this process holds a POSIX lock on the file (/proc/locks lists
// them by device and inode).
bool ProcessLocks(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  std::ifstream locks("/proc/locks");
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  const std::string pid = " " + std::to_string(getpid()) + " ";
  for (std::string line; std::getline(locks, line);)
    if (line.find("POSIX") != std::string::npos && line.find(pid) != std::string::npos &&
        (line + " ").find(inode) != std::string::npos)
      return true;
  return false;
}

long long SizeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

}  // namespace

TEST(OtherProgram, ReadingTheFileLeavesTheLogAndTheLockAndLaterCommitsAreSeen) {
  if (!HaveShell()) PV_MISSING_TOOL("the sqlite3 shell is not installed");
  TempDir dir;
  const std::string path = dir.File("qty.tgd");
  // The catalog that made the tables keeps its connection, and the program
  // opens its own beside it.
  _ConnectionPtr first = CreateDatabase(path);
  _ConnectionPtr second(u"ADODB.Connection");
  second->Open(ConnectionString(path).c_str(), u"", u"", -1);
  second->Execute(u"insert into details (no1,taid,detail) values (1,1,'first')", nullptr, adCmdText);
  ASSERT_GT(SizeOf(path + "-wal"), 0);
  EXPECT_TRUE(ProcessLocks(path)) << "no lock on the database file itself";

  std::string seen;
  ASSERT_TRUE(ShellQuery(path, "select count(*) from details", &seen));
  EXPECT_EQ(seen, "1");
  // The other program closing found the file in use: the log stays.
  EXPECT_GT(SizeOf(path + "-wal"), 0) << "the other program removed the live log";
  EXPECT_TRUE(ProcessLocks(path));

  second->Execute(u"insert into details (no1,taid,detail) values (1,2,'second')", nullptr, adCmdText);
  ASSERT_TRUE(ShellQuery(path, "select count(*) from details", &seen));
  EXPECT_EQ(seen, "2") << "a commit went to a log nobody else can read";
  second->Close();
  first->Close();
}
