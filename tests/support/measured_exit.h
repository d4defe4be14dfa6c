// A death test's child that may find nothing to measure (no huge pages, or
// the kernel had none free while it measured) says so by its exit code, and
// the parent skips with the reason instead of passing on nothing; whether
// the allocator is a sanitizer's.
#pragma once

#include <sys/wait.h>

namespace pvtest {

// Whether a sanitizer replaced the C library's allocator: its heap keeps
// freed memory its own way, so the process's resident memory says little.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizedAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
inline constexpr bool kSanitizedAllocator = true;
#else
inline constexpr bool kSanitizedAllocator = false;
#endif
#else
inline constexpr bool kSanitizedAllocator = false;
#endif

// The child's exit codes beside 0 (measured, within bounds) and 1 (out of bounds).
enum class Unmeasured : int {
  NoHugePages = 2,        // the heap is not on huge pages (off, a small machine, a sanitizer's heap)
  KernelHadNoneFree = 3,  // a huge-page fault fell back to small pages meanwhile (counted system wide)
};

inline int ExitCode(Unmeasured why) { return static_cast<int>(why); }

// Why the child with wait status `status` measured nothing; null when it measured.
inline const char* UnmeasuredReason(int status) {
  if (!WIFEXITED(status)) return nullptr;
  switch (WEXITSTATUS(status)) {
    case static_cast<int>(Unmeasured::NoHugePages):
      return "the heap is not on huge pages here (off, a small machine or a sanitizer's heap): nothing measured";
    case static_cast<int>(Unmeasured::KernelHadNoneFree):
      return "the kernel fell back to small pages while the child measured (counted system wide): nothing measured";
    default:
      return nullptr;
  }
}

// A death test's exit predicate: exit code 0, or one of the Unmeasured
// codes, whose status it keeps in `status` for UnmeasuredReason.
struct MeasuredOrUnmeasured {
  int* status;
  bool operator()(int s) const {
    *status = s;
    return WIFEXITED(s) && (WEXITSTATUS(s) == 0 || UnmeasuredReason(s) != nullptr);
  }
};

}  // namespace pvtest
