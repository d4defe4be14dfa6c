#include "toolkit/markup/markuppool.h"

#include <mutex>
#include <vector>

// ---- one pool ------------------------------------------------------------------------------

namespace {
// Slabs are never freed: a block made on one thread may be freed on
// another and live on in that thread's lists. Keeping them listed keeps
// them reachable for leak checkers.
std::mutex g_slabLock;
std::vector<void*>* g_pSlabs = nullptr;
}  // namespace

void* CTKMarkupBlockPool::Carve(size_t nSize) {
  if (static_cast<size_t>(m_pBumpEnd - m_pBump) < nSize) {
    m_pBump = static_cast<char*>(::operator new(kSlabBytes));
    m_pBumpEnd = m_pBump + kSlabBytes;
    std::lock_guard<std::mutex> lock(g_slabLock);
    if (!g_pSlabs) g_pSlabs = new std::vector<void*>();
    g_pSlabs->push_back(m_pBump);
  }
  void* p = m_pBump;
  m_pBump += nSize;
  return p;
}

void* CTKMarkupBlockPool::AllocLarge(size_t nBytes) { return ::operator new(nBytes); }
void CTKMarkupBlockPool::FreeLarge(void* p) { ::operator delete(p); }

// ---- the thread's pool ----------------------------------------------------------------------

#if TK_MARKUP_POOL_ENABLED
thread_local constinit CTKMarkupBlockPool t_markupPool;
#else
void* MarkupPoolAlloc(size_t nBytes) { return ::operator new(nBytes ? nBytes : 1); }
void MarkupPoolFree(void* p, size_t) { ::operator delete(p); }
#endif
