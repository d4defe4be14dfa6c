/*
 * Hands out small fixed-size slots from 64 KiB runs carved out of 2 MiB regions. Allocation takes
 * the first run listed for the rounded size, making a run, and if need be a region, when that list
 * is empty; freeing finds the run from the slot's address and relists it. Runs with a free slot
 * and regions with a free run sit in intrusive lists, so a full one is unlinked and costs no
 * search. One process-wide pool holds the lists and counters, and the public functions change or
 * read them only under its spin lock.
 */
#include "toolkit/report/reportslotpool.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/system/processmemory.h"

#if defined(__SANITIZE_ADDRESS__)
#define TK_SLOTPOOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TK_SLOTPOOL_ASAN 1
#endif
#endif
#ifdef TK_SLOTPOOL_ASAN
#include <sanitizer/asan_interface.h>
#define TK_SLOT_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define TK_SLOT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define TK_SLOT_POISON(p, n) ((void)(p), (void)(n))
#define TK_SLOT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// A run is found from any of its slots by masking the address, so runs lie
// on their size (regions lie on theirs).
constexpr std::uintptr_t kSlotRunBytes = 64 * 1024;
constexpr int kSlotRunsPerRegion = 32;  // a region of 2 MiB: one huge page
constexpr std::size_t kSlotRegionBytes = kSlotRunBytes * kSlotRunsPerRegion;
static_assert(kSlotRegionBytes == kTKReportSlotRegionBytes);
// Indexed by slot size over 8: 512 bytes gives index 64, hence 65 entries. Entry 0 stays empty
// because a request for 0 bytes is refused.
constexpr std::size_t kSlotClasses = kTKReportSlotMaxBytes / 8 + 1;

struct SlotRegion {
  void* pMemory = nullptr;
  // One bit per run, so a region can't have more than 32 runs without a wider mask.
  std::uint32_t nFreeRuns = 0;  // bit i: run i is free
  int nUsedRuns = 0;
  SlotRegion* pPrev = nullptr;  // in the list of regions with a free run
  SlotRegion* pNext = nullptr;
  bool bListed = false;
};

struct SlotRun {
  SlotRegion* pRegion;
  SlotRun* pPrev;  // in its size's list of runs with a free slot
  SlotRun* pNext;
  void* pFree;      // freed slots, each holding the next
  char* pUnused;    // slots never handed out begin here
  std::uint32_t nUsed;
  std::uint32_t nSlotBytes;
  bool bListed;
};
// With 8-byte pointers the header's 56 bytes round up to 64, leaving 65472 bytes: 2728 slots of 24
// bytes, or 127 of 512.
constexpr std::size_t kSlotRunHead = (sizeof(SlotRun) + 15) & ~std::size_t{15};

struct SlotPool {
  std::atomic_flag lock = ATOMIC_FLAG_INIT;
  SlotRun* runs[kSlotClasses] = {};
  SlotRegion* regions = nullptr;  // regions with a free run
  TK_REPORTSLOT_STATS stats;
};

SlotPool& Pool() {
  // Never destroyed: objects may be freed after static destructors ran.
  static SlotPool* pool = new SlotPool;
  return *pool;
}

class SlotLock {
 public:
  // Spins until the flag is clear. The lock is not recursive, so code holding it must not call the
  // pool's public functions.
  explicit SlotLock(SlotPool& pool) : m_pool(pool) {
    while (m_pool.lock.test_and_set(std::memory_order_acquire)) {}
  }
  ~SlotLock() { m_pool.lock.clear(std::memory_order_release); }
  SlotLock(const SlotLock&) = delete;
  SlotLock& operator=(const SlotLock&) = delete;

 private:
  SlotPool& m_pool;
};

template <class T>
void SlotLink(T** head, T* item) {
  item->pPrev = nullptr;
  item->pNext = *head;
  if (*head) (*head)->pPrev = item;
  *head = item;
  item->bListed = true;
}

template <class T>
void SlotUnlink(T** head, T* item) {
  if (item->pPrev) item->pPrev->pNext = item->pNext;
  else *head = item->pNext;
  if (item->pNext) item->pNext->pPrev = item->pPrev;
  item->pPrev = item->pNext = nullptr;
  item->bListed = false;
}

// Full means no freed slot to reuse and no room before the run's end for another whole slot; a
// shorter tail stays unused.
bool SlotRunFull(const SlotRun* run) {
  return !run->pFree && reinterpret_cast<std::uintptr_t>(run->pUnused) + run->nSlotBytes >
                            (reinterpret_cast<std::uintptr_t>(run) + kSlotRunBytes);
}

SlotRun* NewSlotRun(SlotPool& pool, std::uint32_t slotBytes) {
  SlotRegion* region = pool.regions;
  // Must precede the mapping below: a fresh region also has no used runs but was never counted as
  // empty.
  if (region && region->nUsedRuns == 0) --pool.stats.nEmptyRegions;  // a kept one in use again
  if (!region) {
    region = new (std::nothrow) SlotRegion;
    if (!region) return nullptr;
    region->pMemory = pv::MapMemoryRegion(kSlotRegionBytes);
    if (!region->pMemory) {
      delete region;
      return nullptr;
    }
    TK_SLOT_POISON(region->pMemory, kSlotRegionBytes);
    region->nFreeRuns = 0xFFFFFFFFu;
    SlotLink(&pool.regions, region);
    ++pool.stats.nRegions;
    ++pool.stats.nRegionsMade;
  }
  // Never zero here, as a region leaves the list with its last free run; the lowest free run is
  // taken.
  int index = __builtin_ctz(region->nFreeRuns);
  region->nFreeRuns &= ~(1u << index);
  ++region->nUsedRuns;
  if (!region->nFreeRuns) SlotUnlink(&pool.regions, region);
  auto* run = reinterpret_cast<SlotRun*>(static_cast<char*>(region->pMemory) + kSlotRunBytes * index);
  // Only the header becomes accessible; each slot stays poisoned until it is handed out.
  TK_SLOT_UNPOISON(run, kSlotRunHead);
  run->pRegion = region;
  run->pFree = nullptr;
  run->pUnused = reinterpret_cast<char*>(run) + kSlotRunHead;
  run->nUsed = 0;
  run->nSlotBytes = slotBytes;
  run->bListed = false;
  SlotLink(&pool.runs[slotBytes / 8], run);
  ++pool.stats.nRuns;
  return run;
}

void FreeSlotRegion(SlotPool& pool, SlotRegion* region) {
  if (region->bListed) SlotUnlink(&pool.regions, region);
  // Cleared before unmapping, so that a later mapping at these addresses doesn't inherit the
  // poison.
  TK_SLOT_UNPOISON(region->pMemory, kSlotRegionBytes);
  pv::UnmapMemoryRegion(region->pMemory, kSlotRegionBytes);
  delete region;
  --pool.stats.nRegions;
}

void ReleaseSlotRun(SlotPool& pool, SlotRun* run) {
  // The run must be listed, or unlinking would overwrite the list's head. It is: a run holds at
  // least 127 slots, so an earlier free has already relisted one that was full.
  SlotUnlink(&pool.runs[run->nSlotBytes / 8], run);
  --pool.stats.nRuns;
  SlotRegion* region = run->pRegion;
  // A run 0x30000 bytes into its region has index 3.
  auto index = static_cast<int>((reinterpret_cast<char*>(run) - static_cast<char*>(region->pMemory)) / kSlotRunBytes);
  TK_SLOT_POISON(run, kSlotRunBytes);
  region->nFreeRuns |= 1u << index;
  if (!region->bListed) SlotLink(&pool.regions, region);
  // The last run of the region: the region stays for the next runs until
  // the pool is told to give its empty regions back.
  if (--region->nUsedRuns == 0) ++pool.stats.nEmptyRegions;
}

}  // namespace

void* TKReportSlotAlloc(std::size_t bytes) {
  if (bytes == 0 || bytes > kTKReportSlotMaxBytes) return nullptr;
  // 20 bytes become 24, index 3. The smallest slot, 8 bytes, still has room for the free-list
  // link.
  auto slotBytes = static_cast<std::uint32_t>((bytes + 7) & ~std::size_t{7});
  SlotPool& pool = Pool();
  SlotLock hold(pool);
  SlotRun* run = pool.runs[slotBytes / 8];
  if (!run && !(run = NewSlotRun(pool, slotBytes))) return nullptr;
  void* slot;
  if (run->pFree) {
    slot = run->pFree;
    // Unpoisoned first, because the link to the next freed slot is read from the slot itself.
    TK_SLOT_UNPOISON(slot, slotBytes);
    run->pFree = *static_cast<void**>(slot);
  } else {
    slot = run->pUnused;
    run->pUnused += slotBytes;
    TK_SLOT_UNPOISON(slot, slotBytes);
  }
  ++run->nUsed;
  ++pool.stats.nSlots;
  // Keeps the rule that a listed run can always serve a request.
  if (SlotRunFull(run)) SlotUnlink(&pool.runs[slotBytes / 8], run);
  return slot;
}

void TKReportSlotFree(void* slot, std::size_t bytes) {
  if (!slot) return;
  auto slotBytes = static_cast<std::uint32_t>((bytes + 7) & ~std::size_t{7});
  // Clearing the low 16 bits gives the run's header: a slot at 0x212340 belongs to the run at
  // 0x210000.
  auto* run = reinterpret_cast<SlotRun*>(reinterpret_cast<std::uintptr_t>(slot) & ~(kSlotRunBytes - 1));
  SlotPool& pool = Pool();
  SlotLock hold(pool);
  (void)slotBytes;
  *static_cast<void**>(slot) = run->pFree;
  run->pFree = slot;
  // Poisoned only after the link is written into it.
  TK_SLOT_POISON(slot, run->nSlotBytes);
  --pool.stats.nSlots;
  if (--run->nUsed == 0) {
    ReleaseSlotRun(pool, run);
    return;
  }
  if (!run->bListed) SlotLink(&pool.runs[run->nSlotBytes / 8], run);
}

void TKReportSlotGiveBack() {
  SlotPool& pool = Pool();
  SlotLock hold(pool);
  for (SlotRegion* region = pool.regions; region;) {
    // Read first, since the region may be deleted below. Empty regions have free runs, so this
    // list reaches them all.
    SlotRegion* next = region->pNext;
    if (region->nUsedRuns == 0) {
      FreeSlotRegion(pool, region);
      --pool.stats.nEmptyRegions;
    }
    region = next;
  }
}

TK_REPORTSLOT_STATS TKReportSlotStatistics() {
  SlotPool& pool = Pool();
  SlotLock hold(pool);
  return pool.stats;
}
