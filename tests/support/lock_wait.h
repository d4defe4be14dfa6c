// While alive, the program's stores give up on another connection's lock at
// once instead of after pv::ado::kLockWaitMs. For a test that holds the lock
// across the whole call (on its own thread, or in another process until it
// ends it): the wait could only run out, and the refusal is what it tells.
#pragma once

#include "platform/ado/ado.h"

namespace pvtest {

class NoLockWait {
 public:
  NoLockWait() { pv::ado::SetLockWaitForTesting(0); }
  ~NoLockWait() { pv::ado::SetLockWaitForTesting(before_); }
  NoLockWait(const NoLockWait&) = delete;
  NoLockWait& operator=(const NoLockWait&) = delete;

 private:
  int before_ = pv::ado::LockWaitMs();
};

}  // namespace pvtest
