#include "platform/system/processmemory.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PV_ALLOCATOR_REPLACED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define PV_ALLOCATOR_REPLACED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PV_LEAKS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PV_LEAKS_CHECKED 1
#endif
#endif
#ifdef PV_LEAKS_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace pv {
namespace {

constexpr size_t kMiB = 1024 * 1024;
// Below this much memory every huge page is precious: none are asked for.
constexpr unsigned long long kSmallMachine = 2048ull * kMiB;
constexpr size_t kDefaultHugePage = 2 * kMiB;

// Reads a small system file into `out` (NUL-ended); its length, 0 when unreadable.
size_t ReadSmallFile(const char* path, char* out, size_t capacity) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t n = ::read(fd, out, capacity - 1);
  ::close(fd);
  const size_t len = n > 0 ? static_cast<size_t>(n) : 0;
  out[len] = '\0';
  return len;
}

// The huge page size when the kernel backs memory with huge pages on
// request, else 0.
size_t ReadHugePageSizeOnRequest() {
  char text[128];
  if (!ReadSmallFile("/sys/kernel/mm/transparent_hugepage/enabled", text, sizeof text)) return 0;
  if (!std::strstr(text, "[always]") && !std::strstr(text, "[madvise]")) return 0;
  struct sysinfo info{};
  if (::sysinfo(&info) != 0 || static_cast<unsigned long long>(info.totalram) * info.mem_unit < kSmallMachine)
    return 0;
  size_t size = kDefaultHugePage;
  if (ReadSmallFile("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size", text, sizeof text)) {
    const unsigned long long v = std::strtoull(text, nullptr, 10);
    if (v >= 4096 && (v & (v - 1)) == 0) size = static_cast<size_t>(v);
  }
  return size;
}

size_t HugePageSizeOnRequest() {
  static const size_t size = ReadHugePageSizeOnRequest();
  return size;
}

// The process's resident memory (/proc/self/statm), 0 when unreadable.
size_t ProcessResidentBytes() {
  char text[64];
  if (!ReadSmallFile("/proc/self/statm", text, sizeof text)) return 0;
  const char* pages = std::strchr(text, ' ');
  if (!pages) return 0;
  return static_cast<size_t>(std::strtoull(pages + 1, nullptr, 10)) * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

uintptr_t AlignUp(uintptr_t v, size_t a) { return (v + a - 1) & ~static_cast<uintptr_t>(a - 1); }

#ifndef PV_ALLOCATOR_REPLACED
// Each growth of the heap reserves this much more than was asked for. Each
// step is marked for huge pages as it comes (MarkHeapGrowth) but for the
// partial huge pages at its two ends, about 2 MiB a step in 4 KiB pages:
// an enquiry of 10^5 rows grows the heap by about 21 MiB beside its regions.
constexpr size_t kTopPad = 32 * kMiB;
// The first reserve, marked for huge pages with the growth step after it. An
// empty start touches the first 6 MiB of it (only touched huge pages are
// backed); a start filling its trees with 10^5 tasks stays within the two.
constexpr size_t kFirstReserve = 22 * kMiB;
// Freed memory at the heap's end goes back to the system only past this;
// freed memory below the end stays until GiveBackFreedMemory.
constexpr size_t kTrimThreshold = 64 * kMiB;
// Blocks up to this size come from the heap, and are reused from it once
// freed: a large window's back-buffer (1920x1080 pixels is 8 MiB) made for
// every paint. Any setting fixes the allocator's own threshold, which it
// would raise this far for blocks freed again.
constexpr size_t kMmapThreshold = 32 * kMiB;
// Freeing the reserve's block leaves it, the growth's pad and the gap before
// the boundary at the heap's end: were that past the trim threshold, the
// reserve would be given back at once, huge-page marks and all.
static_assert(kFirstReserve + kTopPad + kDefaultHugePage <= kTrimThreshold);

// The address where a heap block's successor's memory starts.
uintptr_t AfterBlock(void* p) { return reinterpret_cast<uintptr_t>(p) + malloc_usable_size(p) + sizeof(size_t); }

// Grows the heap by a reserve that starts on a huge-page boundary and that
// nothing has written to yet, so each of its huge pages can be backed whole
// on first touch. A block is kept across the gap before the boundary; it is
// never written, so it costs address space only. Returns the reserve's
// start, or 0 when the heap is not laid out as expected (another allocator)
// and nothing was kept.
uintptr_t GrowReserveOnBoundary(size_t hugePage) {
  constexpr size_t kProbe = 64 * 1024;  // past the small-block caches: taken from the free end
  void* probe = std::malloc(kProbe);
  if (!probe) return 0;
  const uintptr_t gapStart = AfterBlock(probe);
  const uintptr_t boundary = AlignUp(gapStart + kProbe, hugePage);
  // A block whose successor's memory starts exactly at the boundary (each
  // block's size word sits just before its memory).
  void* gap = std::malloc(boundary - gapStart - sizeof(size_t));
  // One block over the whole reserve (below the mapping threshold) grows the
  // heap; the allocator writes only the words before and after it. Given
  // back, it joins the free end.
  void* reserve = gap ? std::malloc(kFirstReserve) : nullptr;
  const bool laidOut = reserve && reinterpret_cast<uintptr_t>(gap) == gapStart &&
                       reinterpret_cast<uintptr_t>(reserve) == boundary;
  std::free(reserve);
  std::free(probe);
  if (!laidOut) {
    std::free(gap);
    return 0;
  }
  return boundary;  // `gap` stays allocated for the life of the process
}

// The heap's end when it was last marked for huge pages; 0 while the heap
// is not on them.
std::atomic<uintptr_t> g_markedEnd{0};

uintptr_t HeapEnd() { return reinterpret_cast<uintptr_t>(::sbrk(0)); }

// Marks [from, to) of the heap for huge pages. Pages already touched stay as
// they are; the rest is backed by huge pages where whole ones fit.
void MarkForHugePages(uintptr_t from, uintptr_t to) {
  const uintptr_t start = AlignUp(from, static_cast<size_t>(::sysconf(_SC_PAGESIZE)));
  if (to > start) ::madvise(reinterpret_cast<void*>(start), to - start, MADV_HUGEPAGE);
}

HeapSetUp SetUp() {
  if (!mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMmapThreshold)) ||
      !mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThreshold)) || !mallopt(M_TOP_PAD, static_cast<int>(kTopPad)))
    return HeapSetUp::Untouched;
  const size_t hugePage = HugePageSizeOnRequest();
  if (!hugePage) return HeapSetUp::GrownInSteps;
  const uintptr_t start = GrowReserveOnBoundary(hugePage);
  // The reserve and the growth step after it.
  const uintptr_t end = HeapEnd();
  if (!start || ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE) != 0)
    return HeapSetUp::GrownInSteps;
  g_markedEnd.store(end, std::memory_order_relaxed);
  return HeapSetUp::OnHugePages;
}

void MarkGrowth() {
  uintptr_t marked = g_markedEnd.load(std::memory_order_relaxed);
  if (!marked) return;
  const uintptr_t end = HeapEnd();
  if (end == marked || !g_markedEnd.compare_exchange_strong(marked, end, std::memory_order_relaxed)) return;
  // A heap given back and grown again is marked from where it was given back.
  if (end > marked) MarkForHugePages(marked, end);
}

// Once the process holds more than the trim threshold beyond what it held
// before the form, gives back everything freed but a growth step at the
// heap's end, so that the next form's rows do not grow the heap again at
// once. Below that nothing goes: the allocator gives back free memory below
// the heap's end page by page, splitting the huge pages around it, and the
// next form faults those pages in again 4 KiB at a time (a second enquiry
// of 10^5 rows took 3.4 times as long as with the heap untrimmed).
void GiveBack(size_t residentBefore) {
  if (ProcessResidentBytes() <= residentBefore + kTrimThreshold) return;
  ::malloc_trim(kTopPad);
}
#else
// The sanitizers' allocator has its own heap and settings.
HeapSetUp SetUp() { return HeapSetUp::Untouched; }
void MarkGrowth() {}
void GiveBack(size_t) {}
#endif

std::atomic<long> g_giveBacks{0};

}  // namespace

HeapSetUp PrepareProcessHeap() {
  static const HeapSetUp done = SetUp();
  return done;
}

void MarkHeapGrowth() { MarkGrowth(); }

size_t ProcessResidentMemory() { return ProcessResidentBytes(); }

void GiveBackFreedMemory(size_t residentBefore) {
  g_giveBacks.fetch_add(1, std::memory_order_relaxed);
  GiveBack(residentBefore);
}

long FreedMemoryGiveBacks() { return g_giveBacks.load(std::memory_order_relaxed); }

void* MapMemoryRegion(size_t bytes) {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  if (bytes < page || (bytes & (bytes - 1)) != 0) return nullptr;
  constexpr int kProtection = PROT_READ | PROT_WRITE;
  constexpr int kFlags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
  // The system places a new mapping below the last one: after one region
  // on its size, the next one mostly lands on its size too.
  void* mapped = ::mmap(nullptr, bytes, kProtection, kFlags, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  auto start = reinterpret_cast<uintptr_t>(mapped);
  if (start % bytes != 0) {
    // Twice the size, less what lies either side of the aligned region.
    ::munmap(mapped, bytes);
    mapped = ::mmap(nullptr, 2 * bytes, kProtection, kFlags, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto from = reinterpret_cast<uintptr_t>(mapped);
    start = AlignUp(from, bytes);
    if (start > from) ::munmap(mapped, start - from);
    const uintptr_t end = from + 2 * bytes;
    if (end > start + bytes) ::munmap(reinterpret_cast<void*>(start + bytes), end - (start + bytes));
  }
  void* region = reinterpret_cast<void*>(start);
  const size_t hugePage = HugePageSizeOnRequest();
  if (hugePage && bytes >= hugePage) ::madvise(region, bytes, MADV_HUGEPAGE);
#ifdef PV_LEAKS_CHECKED
  // Blocks reached only from a region are not leaks.
  __lsan_register_root_region(region, bytes);
#endif
  return region;
}

void UnmapMemoryRegion(void* region, size_t bytes) {
  if (!region) return;
#ifdef PV_LEAKS_CHECKED
  __lsan_unregister_root_region(region, bytes);
#endif
  ::munmap(region, bytes);
}

}  // namespace pv
