// Small-block pool for markup objects and their small buffers (property
// stores, collections, strings). Building a tree makes tens of thousands of
// small objects and releasing it frees them all; the general-purpose heap
// spent more time on that than on the build itself. Blocks are kept per
// size class in per-thread free lists and never given back to the system,
// so the pool holds the peak memory of the trees built so far.
//
// Under AddressSanitizer every block comes from the ordinary heap, so
// use-after-free and leaks of markup objects are still reported.
#pragma once

#include <cstddef>
#include <new>

// One pool: free lists per 16-byte size class up to kMaxPooled bytes, fed
// from 64 KiB slabs; larger blocks come from the heap. Not thread-safe: each
// thread allocates through its own.
class CTKMarkupBlockPool {
 public:
  static const size_t kGranule = 16;
  static const size_t kMaxPooled = 512;
  static const size_t kSlabBytes = 64 * 1024;

  CTKMarkupBlockPool() = default;
  CTKMarkupBlockPool(const CTKMarkupBlockPool&) = delete;
  CTKMarkupBlockPool& operator=(const CTKMarkupBlockPool&) = delete;

  // Inline: every markup object and buffer is made and freed here.
  void* Alloc(size_t nBytes) {
    if (nBytes == 0) nBytes = 1;
    if (nBytes > kMaxPooled) return AllocLarge(nBytes);
    size_t c = ClassOf(nBytes);
    if (FreeBlock* p = m_free[c]) {
      FreeBlock* pNext = p->pNext;
      m_free[c] = pNext;
      // Freed blocks are scattered: fetch the next one now, while this one
      // is being filled, rather than stall on it at the next allocation.
      if (pNext) __builtin_prefetch(pNext, 1);
      return p;
    }
    // A new block from the current slab (every block of a first build).
    const size_t nSize = (c + 1) * kGranule;
    if (static_cast<size_t>(m_pBumpEnd - m_pBump) >= nSize) {
      void* p = m_pBump;
      m_pBump += nSize;
      return p;
    }
    return Carve(nSize);
  }
  // nBytes is the size the block was asked for.
  void Free(void* p, size_t nBytes) {
    if (!p) return;
    if (nBytes == 0) nBytes = 1;
    if (nBytes > kMaxPooled) {
      FreeLarge(p);
      return;
    }
    size_t c = ClassOf(nBytes);
    FreeBlock* pBlock = static_cast<FreeBlock*>(p);
    pBlock->pNext = m_free[c];
    m_free[c] = pBlock;
  }

 private:
  struct FreeBlock {
    FreeBlock* pNext;
  };
  static size_t ClassOf(size_t nBytes) { return (nBytes + kGranule - 1) / kGranule - 1; }
  // The rare paths, kept out of line so the common ones stay short.
  __attribute__((noinline)) void* Carve(size_t nSize);
  __attribute__((noinline)) static void* AllocLarge(size_t nBytes);
  __attribute__((noinline)) static void FreeLarge(void* p);
  FreeBlock* m_free[kMaxPooled / kGranule] = {};
  char* m_pBump = nullptr;
  char* m_pBumpEnd = nullptr;
};

// The calling thread's pool (the heap under AddressSanitizer).
#if defined(__SANITIZE_ADDRESS__)
#define TK_MARKUP_POOL_ENABLED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TK_MARKUP_POOL_ENABLED 0
#endif
#endif
#ifndef TK_MARKUP_POOL_ENABLED
#define TK_MARKUP_POOL_ENABLED 1
#endif

#if TK_MARKUP_POOL_ENABLED
// Made without code (constant-initialised), so the inline calls reach it
// without a guard.
extern thread_local constinit CTKMarkupBlockPool t_markupPool;
inline void* MarkupPoolAlloc(size_t nBytes) { return t_markupPool.Alloc(nBytes); }
inline void MarkupPoolFree(void* p, size_t nBytes) { t_markupPool.Free(p, nBytes); }
#else
void* MarkupPoolAlloc(size_t nBytes);
void MarkupPoolFree(void* p, size_t nBytes);
#endif

// A standard allocator over the pool, for the containers of markup objects.
template <class T>
struct MarkupPoolAllocator {
  typedef T value_type;
  MarkupPoolAllocator() noexcept = default;
  template <class U>
  MarkupPoolAllocator(const MarkupPoolAllocator<U>&) noexcept {}
  T* allocate(size_t n) { return static_cast<T*>(MarkupPoolAlloc(n * sizeof(T))); }
  void deallocate(T* p, size_t n) noexcept { MarkupPoolFree(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const MarkupPoolAllocator<U>&) const noexcept {
    return true;
  }
};
