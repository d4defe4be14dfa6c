// The process heap's set-up, each check in a process of its own: the set-up
// is made once per process and the allocator's state depends on what ran
// before it.
#include "platform/system/processmemory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/measured_exit.h"

namespace {

using pvtest::kSanitizedAllocator;

// Keeps the compiler from leaving out an allocation whose memory is unread.
void Keep(void* p) { asm volatile("" : : "r"(p) : "memory"); }

long MinorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

std::string ReadText(const char* path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool KernelOffersHugePages() {
  const std::string mode = ReadText("/sys/kernel/mm/transparent_hugepage/enabled");
  struct sysinfo info{};
  sysinfo(&info);
  const bool roomy = static_cast<unsigned long long>(info.totalram) * info.mem_unit >= 2048ull * 1024 * 1024;
  return roomy && (mode.find("[always]") != std::string::npos || mode.find("[madvise]") != std::string::npos);
}

// Huge-page faults the kernel could not serve, system wide.
unsigned long ThpFallbacks() {
  const std::string s = ReadText("/proc/vmstat");
  const size_t at = s.find("thp_fault_fallback ");
  return at == std::string::npos ? 0ul : std::strtoul(s.c_str() + at + 19, nullptr, 10);
}

// The flags line of the mapping holding `address`, from /proc/self/smaps.
std::string MappingFlags(const void* address, uintptr_t* start) {
  std::ifstream f("/proc/self/smaps");
  const auto a = reinterpret_cast<uintptr_t>(address);
  std::string line;
  bool inside = false;
  while (std::getline(f, line)) {
    unsigned long lo = 0, hi = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &lo, &hi) == 2) {  // a mapping's first line
      inside = a >= lo && a < hi;
      if (inside) *start = lo;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return "";
}

// Each check returns the number of faults it found, printed to stderr.
int SetUpSuitsTheAllocatorAndTheKernel() {
  int failures = 0;
  const pv::HeapSetUp got = pv::PrepareProcessHeap();
  const pv::HeapSetUp want = kSanitizedAllocator       ? pv::HeapSetUp::Untouched
                             : KernelOffersHugePages() ? pv::HeapSetUp::OnHugePages
                                                       : pv::HeapSetUp::GrownInSteps;
  if (got != want) {
    std::fprintf(stderr, "set-up %d, expected %d\n", static_cast<int>(got), static_cast<int>(want));
    ++failures;
  }
  // A second call changes nothing.
  void* const end = sbrk(0);
  if (pv::PrepareProcessHeap() != got || sbrk(0) != end) {
    std::fprintf(stderr, "a second set-up differs or grew the heap\n");
    ++failures;
  }
  if (got == pv::HeapSetUp::OnHugePages) {
    // Once the heap's holes are used, new blocks lie in the reserve marked
    // for huge pages, which begins on a huge-page boundary.
    std::vector<void*> blocks;
    for (int i = 0; i < 20000; ++i) blocks.push_back(std::malloc(100));
    uintptr_t start = 0;
    const std::string flags = MappingFlags(blocks.back(), &start);
    const auto hugePage = std::strtoul(ReadText("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size").c_str(), nullptr, 10);
    if (flags.find(" hg") == std::string::npos || hugePage == 0 || start % hugePage != 0) {
      std::fprintf(stderr, "fresh blocks in a mapping at %#lx flagged \"%s\"\n", static_cast<unsigned long>(start),
                   flags.c_str());
      ++failures;
    }
    for (void* b : blocks) std::free(b);
  }
  return failures;
}

// Blocks the size of a back-buffer or a picture strip come from the heap:
// from the huge pages' reserve when there is one, and once freed, used
// again without touching a fresh page, also when the reserve is spent.
int BitmapSizedBlocksComeFromTheHeap() {
  const bool huge = pv::PrepareProcessHeap() == pv::HeapSetUp::OnHugePages;
  int failures = 0;
  const auto useTwice = [&](size_t size, bool firstFromReserve) {
    for (int use = 1; use <= 2; ++use) {
      const long before = MinorFaults();
      auto* p = static_cast<unsigned char*>(std::malloc(size));
      std::memset(p, use, size);
      Keep(p);
      const long faults = MinorFaults() - before;
      std::free(p);
      if ((use == 2 || firstFromReserve) && faults > 8) {
        std::fprintf(stderr, "%zu bytes, use %d%s: %ld fresh pages\n", size, use,
                     firstFromReserve ? "" : " past the reserve", faults);
        ++failures;
      }
    }
  };
  for (size_t size : {840u * 500u * 4u, 300u * 1024u, 3u * 1024u * 1024u}) useTwice(size, huge);
  // Past the reserve and the growth step after it, and a back-buffer of a
  // window over a whole 2560x1440 screen.
  std::vector<void*> kept;
  for (int i = 0; i < 64 * 16; ++i) kept.push_back(std::malloc(64 * 1024));
  for (size_t size : {840u * 500u * 4u, 2560u * 1440u * 4u}) useTwice(size, false);
  for (void* p : kept) std::free(p);
  return failures;
}

// Small blocks made in a row, each touched once.
struct SmallBlocks {
  size_t mebibytes;
  bool pastReserve;  // made after the reserve and the growth step after it are used
  long mostFaults;
};

// Thousands of small blocks, as the start makes, come from huge pages: a
// few faults instead of one per 4 KiB; so do the 18 MiB a start filling its
// trees with 10^5 tasks makes. Past the reserve the heap grows in steps, and
// marked as it grows (every 256 blocks, as the report grid looks), the blocks
// of a grid of 10^5 rows (a hundred megabytes) come from huge pages too, but
// for the few pages touched before each step is found and the partial huge
// pages at each step's ends.
int SmallBlocksTouchFewFreshPages(const SmallBlocks& c) {
  if (pv::PrepareProcessHeap() != pv::HeapSetUp::OnHugePages) return pvtest::ExitCode(pvtest::Unmeasured::NoHugePages);
  std::vector<void*> reserve;
  if (c.pastReserve)
    for (int i = 0; i < 64 * 16; ++i) reserve.push_back(std::malloc(64 * 1024));
  const unsigned long fallbacksBefore = ThpFallbacks();
  // A 100-byte block takes 112 bytes of the heap.
  const size_t count = c.mebibytes * 1024 * 1024 / 112;
  std::vector<char*> blocks;
  blocks.reserve(count);
  const long before = MinorFaults();
  for (size_t i = 0; i < count; ++i) {
    if (i % 256 == 0) pv::MarkHeapGrowth();
    blocks.push_back(static_cast<char*>(std::malloc(100)));
    std::memset(blocks.back(), static_cast<int>(i), 100);
    Keep(blocks.back());
  }
  const long faults = MinorFaults() - before;
  for (char* b : blocks) std::free(b);
  for (void* b : reserve) std::free(b);
  // The kernel may have no huge page free at that moment (counted system
  // wide, so another process's miss excuses us too): nothing to check then.
  if (ThpFallbacks() != fallbacksBefore) return pvtest::ExitCode(pvtest::Unmeasured::KernelHadNoneFree);
  if (faults > c.mostFaults) {
    std::fprintf(stderr, "%zu MiB of small blocks%s: %ld faults\n", c.mebibytes,
                 c.pastReserve ? " past the reserve" : "", faults);
    return 1;
  }
  return 0;
}

TEST(ProcessHeapDeathTest, SetUpSuitsTheAllocatorAndTheKernel) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(SetUpSuitsTheAllocatorAndTheKernel()), ::testing::ExitedWithCode(0), "");
}

TEST(ProcessHeapDeathTest, BitmapSizedBlocksComeFromTheHeap) {
  if (kSanitizedAllocator) GTEST_SKIP() << "the sanitizers' allocator keeps freed memory away";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(BitmapSizedBlocksComeFromTheHeap()), ::testing::ExitedWithCode(0), "");
}

TEST(ProcessHeapDeathTest, SmallBlocksTouchFewFreshPages) {
  if (kSanitizedAllocator) GTEST_SKIP() << "the sanitizers' allocator is set up its own way";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 128 MiB in 4 KiB pages would be 32,768 faults.
  std::string unmeasured;
  for (const SmallBlocks& c : {SmallBlocks{4, false, 64}, SmallBlocks{18, false, 64}, SmallBlocks{128, true, 8192}}) {
    SCOPED_TRACE(c.mebibytes);
    int status = 0;
    EXPECT_EXIT(std::_Exit(SmallBlocksTouchFewFreshPages(c)), pvtest::MeasuredOrUnmeasured{&status}, "");
    if (const char* why = pvtest::UnmeasuredReason(status))
      unmeasured += std::to_string(c.mebibytes) + " MiB: " + why + "; ";
  }
  if (!unmeasured.empty()) GTEST_SKIP() << unmeasured;
}

// A form's rows, filled, then freed below blocks made after them, and the
// form's close giving back.
struct FreedRows {
  size_t mebibytes;
  bool givenBack;  // expected: resident again within 64 MiB of before; else all of it kept
  bool staysOpen = false;  // the form is not closed: its rows stay
};

// Forms one after another in one process: the rows lie below blocks made
// after them, where the allocator's own trimming never reaches. A form of
// 10^5 rows (128 MiB) is given back but for a growth step; a small one
// (16 MiB) is kept for the next form, which would otherwise fault every
// page in again, also after a large one was given back, and also when the
// process holds far more than it did at its start (a large form open): a
// form is measured against what the process held before it.
int FreedRowsGoBackPastTheThreshold(const std::vector<FreedRows>& forms) {
  pv::PrepareProcessHeap();
  constexpr double kMiB = 1024.0 * 1024.0;
  const auto resident = [] {
    long size = 0, pages = 0;
    std::ifstream("/proc/self/statm") >> size >> pages;
    return static_cast<double>(pages) * static_cast<double>(sysconf(_SC_PAGESIZE));
  };
  std::vector<void*> later, open;
  int failures = 0;
  for (const FreedRows& c : forms) {
    const double before = resident();
    std::vector<void*> rows;
    rows.reserve(c.mebibytes * 1024 * 1024 / 112);
    for (size_t i = 0; i < c.mebibytes * 1024 * 1024 / 112; ++i) {
      rows.push_back(std::malloc(100));
      std::memset(rows.back(), 1, 100);
    }
    for (int i = 0; i < 64; ++i) {
      later.push_back(std::malloc(200));
      std::memset(later.back(), 2, 200);
    }
    const double filled = resident();
    if (c.staysOpen) {
      open.insert(open.end(), rows.begin(), rows.end());
      continue;
    }
    for (void* r : rows) std::free(r);
    pv::GiveBackFreedMemory(static_cast<size_t>(before));
    const double after = resident();
    const bool ok = c.givenBack ? after - before <= 64 * kMiB : after >= filled - 2 * kMiB;
    if (!ok) {
      std::fprintf(stderr, "%zu MiB freed: resident %.0f MiB before, %.0f MiB filled, %.0f MiB after the give-back\n",
                   c.mebibytes, before / kMiB, filled / kMiB, after / kMiB);
      ++failures;
    }
  }
  for (void* b : later) std::free(b);
  for (void* b : open) std::free(b);
  return failures;
}

TEST(ProcessHeapDeathTest, FreedRowsGoBackToTheSystemPastTheTrimThreshold) {
  if (kSanitizedAllocator) GTEST_SKIP() << "the sanitizers' allocator keeps freed memory its own way";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<FreedRows> small{{16, false}};
  const std::vector<FreedRows> largeThenSmall{{128, true}, {16, false}, {16, false}, {128, true}};
  const std::vector<FreedRows> smallBesideALargeOpenOne{{96, false, true}, {16, false}, {16, false}};
  for (const auto* forms : {&small, &largeThenSmall, &smallBesideALargeOpenOne}) {
    SCOPED_TRACE(forms->size());
    EXPECT_EXIT(std::_Exit(FreedRowsGoBackPastTheThreshold(*forms)), ::testing::ExitedWithCode(0), "");
  }
}

struct RegionCase {
  size_t bytes;
  bool mapped;  // else refused: not a power of two of at least a page
};

double ResidentNow() { return static_cast<double>(pv::ProcessResidentMemory()); }

// A region lies on its size, is backed as it is written, and unmapping it
// gives every page back to the system at once, wherever the heap lies.
TEST(MemoryRegionTest, ARegionLiesOnItsSizeAndGoesBackWhole) {
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const RegionCase cases[] = {{64 * 1024, true}, {2 * 1024 * 1024, true}, {16 * 1024 * 1024, true},
                              {0, false},        {page / 2, false},       {3 * 1024 * 1024, false}};
  for (const RegionCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    void* region = pv::MapMemoryRegion(c.bytes);
    if (!c.mapped) {
      EXPECT_EQ(region, nullptr);
      continue;
    }
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(region) % c.bytes, 0u);
    const double before = ResidentNow();
    std::memset(region, 0x5A, c.bytes);
    Keep(region);
    const double filled = ResidentNow();
    EXPECT_GE(filled - before, 0.75 * static_cast<double>(c.bytes)) << "written pages are backed";
    EXPECT_EQ(static_cast<unsigned char*>(region)[c.bytes - 1], 0x5A);
    pv::UnmapMemoryRegion(region, c.bytes);
    const double after = ResidentNow();
    EXPECT_GE(filled - after, 0.75 * static_cast<double>(c.bytes)) << "unmapped, the pages leave the process";
  }
  pv::UnmapMemoryRegion(nullptr, 4096);  // nothing to give back
}

// Each call is counted, also where the allocator is a sanitizer's.
TEST(ProcessHeapTest, GiveBacksAreCounted) {
  const long before = pv::FreedMemoryGiveBacks();
  pv::GiveBackFreedMemory(pv::ProcessResidentMemory());
  pv::GiveBackFreedMemory(0);
  EXPECT_EQ(pv::FreedMemoryGiveBacks(), before + 2);
}

}  // namespace
