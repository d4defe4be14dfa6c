// A child process that must end in time: a test that forks the code under
// test (a read that could wait on a pipe or read an endless device) fails
// instead of hanging when the child does not end.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

namespace pvtest {

// Waits up to `seconds` for the child's end: its wait status, or nothing
// when it did not end (it is then killed and reaped).
inline std::optional<int> WaitForChild(pid_t child, double seconds) {
  int status = 0;
  for (int i = 0; i < static_cast<int>(seconds * 20); ++i) {
    if (::waitpid(child, &status, WNOHANG) == child) return status;
    ::usleep(50 * 1000);
  }
  if (::waitpid(child, &status, WNOHANG) == child) return status;
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return std::nullopt;
}

}  // namespace pvtest
