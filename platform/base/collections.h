// Collections: CArray, CList, CMap, their typed-pointer wrappers and the
// fixed-type arrays, lists and maps.
//
// CArray keeps its elements contiguous. Its capacity grows by at least the
// grow-by step and at least by half, so appending is amortised constant time
// whatever step a caller sets. CList and CMap take their nodes from blocks
// (a free list inside each container). CMap is a chained hash table whose
// table doubles when it holds more keys than buckets; it never shrinks, so
// removing keys while iterating keeps positions valid (see GetNextAssoc).
//
// Out-of-range indexes and positions raise CInvalidArgException; failed
// allocations raise CMemoryException.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/base/cstring.h"
#include "platform/base/object.h"

// A forward declaration is enough, because the templates only pass references to it on to the
// Archive functions below.
class CArchive;

// Iteration position before the first element (callers only compare
// positions with NULL).
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(static_cast<INT_PTR>(-1)))

namespace pv::detail {
// Archive access for the templates below (defined with CArchive).
bool ArchiveIsStoring(CArchive& ar);
void ArchiveWriteCount(CArchive& ar, DWORD_PTR count);
DWORD_PTR ArchiveReadCount(CArchive& ar);
void ArchiveWrite(CArchive& ar, const void* data, size_t size);
void ArchiveReadExact(CArchive& ar, void* data, size_t size);  // endOfFile when short
// These three are defined in collections.cpp, which keeps exceptions.h out of this header. Being
// noreturn, they let callers such as Reserve go on after a catch block without a dummy value for
// the pointer that was not allocated.
[[noreturn]] void ThrowInvalidArg();
[[noreturn]] void ThrowMemory();
[[noreturn]] void ThrowNotSupported();

// Elements read per step when loading, so that a lying count runs into the
// end of the data before it can make us allocate much.
template <class T>
constexpr INT_PTR LoadChunk() {
  // At least one element per step: for a type larger than 65536 bytes the division would give 0
  // and the loading loop in CArray would not advance. A 4-byte type gives 16384.
  return sizeof(T) >= 65536 ? 1 : static_cast<INT_PTR>(65536 / sizeof(T));
}

// Node storage for lists and maps: blocks of nodes with a free list.
template <class Node>
class NodePool {
 public:
  // A block size of zero or less falls back to 10, so Grow has at least one slot to hand out.
  explicit NodePool(INT_PTR blockSize) : blockSize_(blockSize > 0 ? blockSize : 10) {}
  // Copying is disabled because two pools holding the same block list would both free it.
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;
  ~NodePool() { FreeBlocks(); }

  // Raw storage for one node; the caller constructs it.
  void* Allocate() {
    // Grow either refills the free list or throws, so the slot taken below is not null.
    if (!free_) Grow();
    FreeSlot* slot = free_;
    free_ = slot->next;
    return slot;
  }
  // Storage of a node the caller has destroyed.
  void Release(void* p) noexcept {
    // The memory goes back to this pool's free list, not to the heap. The last slot released is
    // the first one reused.
    FreeSlot* slot = static_cast<FreeSlot*>(p);
    slot->next = free_;
    free_ = slot;
  }
  // Drops every block (all nodes must have been destroyed).
  void FreeBlocks() noexcept {
    while (blocks_) {
      // Read the link first, since it lives inside the block about to be freed.
      Block* next = blocks_->next;
      ::operator delete(blocks_, std::align_val_t(alignof(Block)));
      blocks_ = next;
    }
    // The free slots lay inside the blocks just freed, so the list must be emptied with them.
    // Resetting the capacity makes the next Grow start again from blockSize_.
    free_ = nullptr;
    capacity_ = 0;
  }

 private:
  // A slot holds either a free-list link or a node, never both, so the list needs no memory of its
  // own. The alignas makes the slot fit for constructing a Node in it.
  union FreeSlot {
    FreeSlot* next;
    alignas(Node) unsigned char storage[sizeof(Node)];
  };
  // Header at the front of a block, with the slots right behind it. Aligning it like FreeSlot pads
  // its size, so that block + 1 is a properly aligned first slot.
  struct alignas(FreeSlot) Block {
    Block* next;
  };

  void Grow() {
    // Blocks double up to 64K nodes so big containers make few allocations.
    INT_PTR count = blockSize_;
    // With a block size of 10 the blocks hold 10, 10, 20, 40 and 80 nodes, because each later
    // block matches the capacity so far until 65536 is reached.
    if (capacity_ > count) count = capacity_ < 65536 ? capacity_ : 65536;
    size_t bytes = sizeof(Block) + static_cast<size_t>(count) * sizeof(FreeSlot);
    void* raw;
    try {
      // Allocated before any member changes, so a failure leaves the pool as it was. FreeBlocks
      // has to pass the same alignment to operator delete.
      raw = ::operator new(bytes, std::align_val_t(alignof(Block)));
    } catch (const std::bad_alloc&) {
      ThrowMemory();
    }
    Block* block = static_cast<Block*>(raw);
    block->next = blocks_;
    blocks_ = block;
    FreeSlot* slots = reinterpret_cast<FreeSlot*>(block + 1);
    // Linking from the last slot down leaves slot 0 at the head, so nodes are handed out in rising
    // address order.
    for (INT_PTR i = count - 1; i >= 0; --i) {
      slots[i].next = free_;
      free_ = &slots[i];
    }
    capacity_ += count;
  }

  INT_PTR blockSize_;
  INT_PTR capacity_ = 0;
  Block* blocks_ = nullptr;
  FreeSlot* free_ = nullptr;
};

// Folds the upper half of a 64-bit value into the lower, so that pointers differing only in their
// high bits still hash differently. For 0x100000005 the result is 5 ^ 1 = 4.
inline UINT MixHash(UINT64 value) noexcept { return static_cast<UINT>(value ^ (value >> 32)); }
}  // namespace pv::detail

// ---- element helpers (overloadable per type) -------------------------------------------
template <class TYPE, class ARG_TYPE = const TYPE&>
BOOL CompareElements(const TYPE* element1, const ARG_TYPE* element2) {
  // TYPE and ARG_TYPE may differ, so a collection can compare a stored element with its argument
  // type without first building a TYPE.
  return *element1 == *element2;
}
// A null string pointer compares as the empty string.
inline BOOL CompareElements(const CString* element1, const LPCWSTR* element2) {
  // This must agree with HashKey, which gives a null pointer the hash of an empty string;
  // otherwise a map could not find its empty key through a null one.
  return *element2 ? element1->Compare(*element2) == 0 : element1->IsEmpty();
}

// Stores/loads elements: raw bytes for plain data; CString and CObject*
// have their own stored forms (defined with CArchive).
template <class TYPE>
void SerializeElements(CArchive& ar, TYPE* elements, INT_PTR count) {
  // Chosen at compile time. The collections call SerializeElements<TYPE> with the type spelled
  // out, which considers templates only, so a type that is not trivially copyable needs a
  // specialisation rather than a plain overload.
  if constexpr (std::is_trivially_copyable_v<TYPE>) {
    size_t bytes = static_cast<size_t>(count) * sizeof(TYPE);
    if (pv::detail::ArchiveIsStoring(ar)) pv::detail::ArchiveWrite(ar, elements, bytes);
    else pv::detail::ArchiveReadExact(ar, elements, bytes);
  } else {
    // Raised when the collection is stored or loaded, not at compile time, so such a type can
    // still be kept in a collection that is not serialized.
    pv::detail::ThrowNotSupported();
  }
}
// The specialisations must be declared before a collection first uses them; otherwise the general
// template would be instantiated, and for CObject* that would write raw pointer values.
template <>
void SerializeElements<CString>(CArchive& ar, CString* elements, INT_PTR count);
template <>
void SerializeElements<CObject*>(CArchive& ar, CObject** elements, INT_PTR count);

// Hash values for map keys: integers, enums and pointers by value; strings
// by their characters.
template <class ARG_KEY>
inline UINT HashKey(ARG_KEY key) {
  // Pointers need reinterpret_cast to become a number, while integers and enums convert with
  // static_cast. A key type that does neither needs its own HashKey overload.
  if constexpr (std::is_pointer_v<ARG_KEY>) return pv::detail::MixHash(reinterpret_cast<UINT_PTR>(key));
  else return pv::detail::MixHash(static_cast<UINT64>(key));
}
inline UINT HashKey(LPCWSTR key) {
  // Each step mixes in one character and then multiplies, so the order of characters counts. A
  // null key skips the loop and returns the starting value, just as an empty string does.
  UINT hash = 2166136261u;
  if (key)
    for (; *key; ++key) hash = (hash ^ static_cast<UINT>(*key)) * 16777619u;
  return hash;
}
inline UINT HashKey(LPCSTR key) {
  UINT hash = 2166136261u;
  // The cast to unsigned char stops sign extension: a byte of 0xE9 enters as 233 whether or not
  // plain char is signed.
  if (key)
    for (; *key; ++key) hash = (hash ^ static_cast<unsigned char>(*key)) * 16777619u;
  return hash;
}
inline UINT HashKey(const CString& key) {
  // Same start and steps as the LPCWSTR overload, so the same text hashes alike in either form.
  // The two must be changed together, since a key may be stored as CString and looked up by
  // pointer.
  UINT hash = 2166136261u;
  for (char16_t ch : key.View()) hash = (hash ^ static_cast<UINT>(ch)) * 16777619u;
  return hash;
}

// ---- CArray ---------------------------------------------------------------------------------
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  CArray() noexcept = default;
  ~CArray() override { Free(); }

  // Elements 0 to m_nSize - 1 are constructed; the slots from there to m_nMaxSize are raw memory.
  // The methods below keep to this split when they choose between constructing and assigning.
  INT_PTR GetSize() const noexcept { return m_nSize; }
  INT_PTR GetCount() const noexcept { return m_nSize; }
  BOOL IsEmpty() const noexcept { return m_nSize == 0; }
  // Gives -1 for an empty array, so a loop running up to and including this index does nothing.
  INT_PTR GetUpperBound() const noexcept { return m_nSize - 1; }

  // New elements are zero-filled, then default-constructed. A size of 0
  // frees the storage. growBy -1 keeps the current step; 0 picks one.
  void SetSize(INT_PTR newSize, INT_PTR growBy = -1);
  void FreeExtra();
  void RemoveAll() { SetSize(0, -1); }

  const TYPE& GetAt(INT_PTR index) const {
    // The same check guards every indexed access here, in reads and writes alike. GetData returns
    // the bare pointer, so its callers must keep to the size themselves.
    Check(index);
    return m_pData[index];
  }
  TYPE& GetAt(INT_PTR index) {
    Check(index);
    return m_pData[index];
  }
  void SetAt(INT_PTR index, ARG_TYPE newElement) {
    Check(index);
    m_pData[index] = newElement;
  }
  const TYPE& ElementAt(INT_PTR index) const {
    Check(index);
    return m_pData[index];
  }
  TYPE& ElementAt(INT_PTR index) {
    Check(index);
    return m_pData[index];
  }
  const TYPE& operator[](INT_PTR index) const {
    Check(index);
    return m_pData[index];
  }
  TYPE& operator[](INT_PTR index) {
    Check(index);
    return m_pData[index];
  }
  // Null while no storage is held. The pointer stops being valid once the array reallocates or
  // frees its storage.
  const TYPE* GetData() const noexcept { return m_pData; }
  TYPE* GetData() noexcept { return m_pData; }

  void SetAtGrow(INT_PTR index, ARG_TYPE newElement);
  INT_PTR Add(ARG_TYPE newElement) {
    // With room to spare nothing moves, so newElement may safely refer to an element of this
    // array. The slot is raw memory, hence construction in place instead of assignment.
    if (m_nSize < m_nMaxSize) {
      ::new (static_cast<void*>(m_pData + m_nSize)) TYPE(newElement);
      return m_nSize++;
    }
    return AddGrow(newElement);
  }
  // An element handed over as a temporary is moved in, not copied: for a
  // counted holder that saves taking a reference the temporary then drops.
  INT_PTR Add(TYPE&& newElement)
    requires(!std::is_same_v<ARG_TYPE, TYPE> && !std::is_trivially_copyable_v<TYPE>)
  {
    // The constraint removes this overload when ARG_TYPE is TYPE itself, because a temporary would
    // then match the by-value Add equally well and the call would be ambiguous.
    if (m_nSize < m_nMaxSize) {
      ::new (static_cast<void*>(m_pData + m_nSize)) TYPE(std::move(newElement));
      return m_nSize++;
    }
    // Growing moves the elements; the new one may live among them, so it
    // is taken out first.
    TYPE element(std::move(newElement));
    INT_PTR index = m_nSize;
    // SetSize has already constructed the new slot, so the element is assigned to it, not
    // constructed over it.
    SetSize(index + 1, -1);
    m_pData[index] = std::move(element);
    return index;
  }
  INT_PTR Append(const CArray& src);
  void Copy(const CArray& src);

  void InsertAt(INT_PTR index, ARG_TYPE newElement, INT_PTR count = 1);
  void InsertAt(INT_PTR startIndex, CArray* newArray);
  void RemoveAt(INT_PTR index, INT_PTR count = 1);

  void Serialize(CArchive& ar) override;

 protected:
  void Check(INT_PTR index) const {
    // On an empty array every index fails this test, including 0.
    if (index < 0 || index >= m_nSize) pv::detail::ThrowInvalidArg();
  }
  INT_PTR AddGrow(ARG_TYPE newElement);
  void Reserve(INT_PTR newMax);
  void Free() noexcept;
  static void ConstructRange(TYPE* p, INT_PTR n);
  static void DestroyRange(TYPE* p, INT_PTR n) noexcept {
    // Nothing is run for types with trivial destructors. Elsewhere the range must hold constructed
    // elements only.
    if constexpr (!std::is_trivially_destructible_v<TYPE>)
      for (INT_PTR i = 0; i < n; ++i) p[i].~TYPE();
  }

  TYPE* m_pData = nullptr;
  // Number of constructed elements.
  INT_PTR m_nSize = 0;
  // Number of elements the storage has room for, never less than m_nSize.
  INT_PTR m_nMaxSize = 0;
  // The growth step set through SetSize; 0 lets SetSize choose. It survives Free, so a cleared
  // array keeps its step.
  INT_PTR m_nGrowBy = 0;
};

// Turns raw slots into elements. The zero fill alone gives plain types a defined value of zero;
// types with a constructor of their own then have it run for each slot. Live elements must not be
// in the range, as they would be overwritten without being destroyed.
template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::ConstructRange(TYPE* p, INT_PTR n) {
  std::memset(static_cast<void*>(p), 0, static_cast<size_t>(n) * sizeof(TYPE));
  if constexpr (!std::is_trivially_default_constructible_v<TYPE>)
    for (INT_PTR i = 0; i < n; ++i) ::new (static_cast<void*>(p + i)) TYPE();
}

// Destroys the elements and gives the storage back, leaving an array that can be used again. With
// no storage both steps do nothing.
template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Free() noexcept {
  DestroyRange(m_pData, m_nSize);
  if (m_pData) ::operator delete(m_pData, std::align_val_t(alignof(TYPE)));
  m_pData = nullptr;
  m_nSize = m_nMaxSize = 0;
}

// Moves the elements into storage for newMax elements, without changing m_nSize. It only ever
// grows: a request within the present capacity returns at once.
template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Reserve(INT_PTR newMax) {
  if (newMax <= m_nMaxSize) return;
  // Keeps the byte count below from overflowing. For an 8-byte type the limit is PTRDIFF_MAX / 8
  // elements.
  if (static_cast<size_t>(newMax) > static_cast<size_t>(PTRDIFF_MAX) / sizeof(TYPE)) pv::detail::ThrowMemory();
  TYPE* fresh;
  try {
    // The new storage is obtained before the old is touched, so a failed allocation leaves the
    // array unchanged.
    fresh =
        static_cast<TYPE*>(::operator new(static_cast<size_t>(newMax) * sizeof(TYPE), std::align_val_t(alignof(TYPE))));
  } catch (const std::bad_alloc&) {
    pv::detail::ThrowMemory();
  }
  if constexpr (std::is_trivially_copyable_v<TYPE>) {
    // The test avoids handing memcpy a null source when the array has no storage yet.
    if (m_nSize) std::memcpy(static_cast<void*>(fresh), m_pData, static_cast<size_t>(m_nSize) * sizeof(TYPE));
  } else {
    for (INT_PTR i = 0; i < m_nSize; ++i) {
      ::new (static_cast<void*>(fresh + i)) TYPE(std::move(m_pData[i]));
      // Each source is destroyed straight after its move, so the old storage holds no live
      // elements when it is released below.
      m_pData[i].~TYPE();
    }
  }
  if (m_pData) ::operator delete(m_pData, std::align_val_t(alignof(TYPE)));
  m_pData = fresh;
  m_nMaxSize = newMax;
}

// The one place where the growth policy is decided; Add, Append, the inserts and loading come
// through here. Growing may move the storage, so callers copy an argument that could live in the
// array before they call this.
template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetSize(INT_PTR newSize, INT_PTR growBy) {
  if (newSize < 0) pv::detail::ThrowInvalidArg();
  if (growBy >= 0) m_nGrowBy = growBy;
  if (newSize == 0) {
    // Unlike RemoveAt, which keeps the capacity, reaching size 0 here releases the storage.
    Free();
    return;
  }
  if (newSize > m_nMaxSize) {
    // Starting empty with no step set, adding one at a time gives capacities of 4, 8, 12, 18 and
    // 27: first the minimum step of 4, then half the capacity once that is larger.
    INT_PTR step = m_nGrowBy;
    if (step == 0) step = m_nSize / 8 < 4 ? 4 : m_nSize / 8;
    if (step < m_nMaxSize / 2) step = m_nMaxSize / 2;
    INT_PTR newMax = m_nMaxSize + step;
    // A large request wins over the step: SetSize(100) on an empty array reserves exactly 100.
    Reserve(newMax < newSize ? newSize : newMax);
  }
  // Must follow Reserve, which may have replaced m_pData. For an unchanged size the else branch
  // destroys an empty range.
  if (newSize > m_nSize) ConstructRange(m_pData + m_nSize, newSize - m_nSize);
  else DestroyRange(m_pData + newSize, m_nSize - newSize);
  // Set last, so an exception from Reserve or a constructor leaves the size counting only the
  // elements that were there before.
  m_nSize = newSize;
}

// Shrinks the capacity to the size by moving the elements into an exact allocation, which makes
// pointers into the old storage invalid.
template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::FreeExtra() {
  if (m_nSize == m_nMaxSize) return;
  if (m_nSize == 0) {
    Free();
    return;
  }
  // Reserve ignores requests within the capacity, so the array is made to look empty. It then
  // allocates exactly size slots and leaves the old elements alone.
  TYPE* old = m_pData;
  INT_PTR size = m_nSize;
  m_pData = nullptr;
  m_nMaxSize = 0;
  m_nSize = 0;
  try {
    Reserve(size);
  } catch (...) {
    // Puts the old storage back with its elements intact. The capacity is recorded as just the
    // size, so the spare slots behind it go unused.
    m_pData = old;
    m_nSize = m_nMaxSize = size;
    throw;
  }
  // Move the elements across (Reserve saw an empty array).
  if constexpr (std::is_trivially_copyable_v<TYPE>) {
    std::memcpy(static_cast<void*>(m_pData), old, static_cast<size_t>(size) * sizeof(TYPE));
  } else {
    for (INT_PTR i = 0; i < size; ++i) {
      ::new (static_cast<void*>(m_pData + i)) TYPE(std::move(old[i]));
      old[i].~TYPE();
    }
  }
  ::operator delete(old, std::align_val_t(alignof(TYPE)));
  // Only now do the new slots hold constructed elements, so the size may count them again.
  m_nSize = size;
}

template <class TYPE, class ARG_TYPE>
INT_PTR CArray<TYPE, ARG_TYPE>::AddGrow(ARG_TYPE newElement) {
  // newElement may live in this array: copy it before the storage moves.
  TYPE copy(newElement);
  INT_PTR index = m_nSize;
  SetSize(index + 1, -1);
  m_pData[index] = std::move(copy);
  return index;
}

// Assigns within the array or extends it. On an array of 2 elements, SetAtGrow(5, x) gives size 6,
// with elements 2 to 4 default-constructed.
template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetAtGrow(INT_PTR index, ARG_TYPE newElement) {
  if (index < 0) pv::detail::ThrowInvalidArg();
  if (index >= m_nSize) {
    // Copied first because newElement may refer to an element that SetSize is about to move.
    TYPE copy(newElement);
    SetSize(index + 1, -1);
    m_pData[index] = std::move(copy);
  } else {
    m_pData[index] = newElement;
  }
}

// Returns the index of the first appended element, which is the old size.
template <class TYPE, class ARG_TYPE>
INT_PTR CArray<TYPE, ARG_TYPE>::Append(const CArray& src) {
  // Appending to itself is refused: SetSize would change src.m_nSize too, and the loop below
  // relies on it as the source count.
  if (this == &src) pv::detail::ThrowInvalidArg();
  INT_PTR oldSize = m_nSize;
  SetSize(m_nSize + src.m_nSize, -1);
  for (INT_PTR i = 0; i < src.m_nSize; ++i) m_pData[oldSize + i] = src.m_pData[i];
  return oldSize;
}

// Elements that exist already are assigned to, not rebuilt. A shorter source keeps the present
// capacity, while an empty one frees the storage. Copying from itself changes nothing.
template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Copy(const CArray& src) {
  if (this == &src) return;
  SetSize(src.m_nSize, -1);
  for (INT_PTR i = 0; i < src.m_nSize; ++i) m_pData[i] = src.m_pData[i];
}

// Puts count copies of one value at index. In [a, b, c], inserting two x at 1 grows the array to
// 5, moves b and c to slots 3 and 4, and writes x to slots 1 and 2.
template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(INT_PTR index, ARG_TYPE newElement, INT_PTR count) {
  if (index < 0 || count < 0) pv::detail::ThrowInvalidArg();
  if (count == 0) return;
  // newElement may refer to an element of this array, which growing and shifting would both
  // disturb.
  TYPE copy(newElement);
  INT_PTR oldSize = m_nSize;
  if (index >= oldSize) {
    // Past the end: the array grows to hold the new elements there.
    SetSize(index + count, -1);
  } else {
    SetSize(oldSize + count, -1);
    // The ranges can overlap with the target higher up, so the move has to run from the back, or
    // elements would be overwritten before they were moved.
    std::move_backward(m_pData + index, m_pData + oldSize, m_pData + oldSize + count);
  }
  for (INT_PTR i = 0; i < count; ++i) m_pData[index + i] = copy;
}

// Inserts the whole of another array. The array itself is refused as a source, because opening the
// gap would change what is being read.
template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(INT_PTR startIndex, CArray* newArray) {
  if (!newArray || startIndex < 0 || newArray == this) pv::detail::ThrowInvalidArg();
  INT_PTR count = newArray->GetSize();
  if (count == 0) return;
  // Opens the gap in one step by filling it with the first element; the loop then overwrites the
  // rest from index 1 on.
  InsertAt(startIndex, newArray->GetAt(0), count);
  for (INT_PTR i = 1; i < count; ++i) m_pData[startIndex + i] = newArray->m_pData[i];
}

// Closes the gap by moving the tail down, then destroys the surplus slots at the end. Removing 2
// at index 1 from [a, b, c, d] moves d to slot 1 and leaves size 2. The capacity stays, even when
// nothing is left.
template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::RemoveAt(INT_PTR index, INT_PTR count) {
  if (index < 0 || count < 0 || index + count > m_nSize) pv::detail::ThrowInvalidArg();
  if (count == 0) return;
  std::move(m_pData + index + count, m_pData + m_nSize, m_pData + index);
  DestroyRange(m_pData + m_nSize - count, count);
  m_nSize -= count;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (pv::detail::ArchiveIsStoring(ar)) {
    pv::detail::ArchiveWriteCount(ar, static_cast<DWORD_PTR>(m_nSize));
    // An empty array can pass a null pointer with a count of 0 here, so a specialisation of
    // SerializeElements must not touch the elements in that case.
    SerializeElements<TYPE>(ar, m_pData, m_nSize);
    return;
  }
  DWORD_PTR count = pv::detail::ArchiveReadCount(ar);
  // Loading replaces the contents, and the old elements are gone before the first new one is read.
  RemoveAll();
  // Grow step by step: each step's elements must be in the data.
  const INT_PTR chunk = pv::detail::LoadChunk<TYPE>();
  DWORD_PTR done = 0;
  while (done < count) {
    // The last step takes what remains: 100000 bytes in a CByteArray load as 65536 and then 34464.
    INT_PTR step = count - done < static_cast<DWORD_PTR>(chunk) ? static_cast<INT_PTR>(count - done) : chunk;
    SetSize(static_cast<INT_PTR>(done) + step, -1);
    SerializeElements<TYPE>(ar, m_pData + done, step);
    done += static_cast<DWORD_PTR>(step);
  }
}

// ---- CList ----------------------------------------------------------------------------------
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
 protected:
  // A POSITION is the address of one of these nodes. Nodes do not move, so a position stays valid
  // until its element is removed. NewNode fills the members by brace initialisation in this order,
  // so reordering them must be matched there.
  struct CNode {
    CNode* pNext;
    CNode* pPrev;
    TYPE data;
  };

 public:
  explicit CList(INT_PTR blockSize = 10) : m_pool(blockSize) {}
  // RemoveAll has to run here because the pool frees raw memory without running element
  // destructors.
  ~CList() override { RemoveAll(); }

  INT_PTR GetCount() const noexcept { return m_nCount; }
  INT_PTR GetSize() const noexcept { return m_nCount; }
  BOOL IsEmpty() const noexcept { return m_nCount == 0; }

  TYPE& GetHead() { return NonEmpty(m_pNodeHead)->data; }
  const TYPE& GetHead() const { return NonEmpty(m_pNodeHead)->data; }
  TYPE& GetTail() { return NonEmpty(m_pNodeTail)->data; }
  const TYPE& GetTail() const { return NonEmpty(m_pNodeTail)->data; }

  TYPE RemoveHead();
  TYPE RemoveTail();
  // In an empty list the head is null, and InsertBefore takes the resulting NULL position as a
  // request to insert at the head. AddTail relies on the same rule in InsertAfter.
  POSITION AddHead(ARG_TYPE newElement) { return InsertBefore(ToPos(m_pNodeHead), newElement); }
  POSITION AddTail(ARG_TYPE newElement) { return InsertAfter(ToPos(m_pNodeTail), newElement); }
  void AddHead(const CList* newList);
  void AddTail(const CList* newList);
  void RemoveAll() noexcept;

  POSITION GetHeadPosition() const noexcept { return ToPos(m_pNodeHead); }
  POSITION GetTailPosition() const noexcept { return ToPos(m_pNodeTail); }
  // The element at pos; pos moves to the next (NULL after the last).
  TYPE& GetNext(POSITION& pos) {
    // A NULL position throws, so a loop must test pos before each call. As pos has already moved
    // on, the returned element may be removed without breaking the loop.
    CNode* n = FromPos(pos);
    pos = ToPos(n->pNext);
    return n->data;
  }
  const TYPE& GetNext(POSITION& pos) const {
    CNode* n = FromPos(pos);
    pos = ToPos(n->pNext);
    return n->data;
  }
  TYPE& GetPrev(POSITION& pos) {
    CNode* n = FromPos(pos);
    pos = ToPos(n->pPrev);
    return n->data;
  }
  const TYPE& GetPrev(POSITION& pos) const {
    CNode* n = FromPos(pos);
    pos = ToPos(n->pPrev);
    return n->data;
  }
  TYPE& GetAt(POSITION pos) { return FromPos(pos)->data; }
  const TYPE& GetAt(POSITION pos) const { return FromPos(pos)->data; }
  void SetAt(POSITION pos, ARG_TYPE newElement) { FromPos(pos)->data = newElement; }
  void RemoveAt(POSITION pos);

  // A NULL position inserts at the head (InsertBefore) or tail (InsertAfter).
  POSITION InsertBefore(POSITION pos, ARG_TYPE newElement);
  POSITION InsertAfter(POSITION pos, ARG_TYPE newElement);

  // First element equal to value after startAfter (from the head when NULL).
  POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const;
  // Position of the index-th element, NULL when out of range.
  POSITION FindIndex(INT_PTR index) const;

  void Serialize(CArchive& ar) override;

 protected:
  // A null node becomes a NULL position, which is how an empty list and the end of an iteration
  // show themselves.
  static POSITION ToPos(CNode* node) noexcept { return reinterpret_cast<POSITION>(node); }
  static CNode* FromPos(POSITION pos) {
    // Only these two values are recognised as invalid. Otherwise the caller must pass a position
    // of an element still in this list.
    if (!pos || pos == BEFORE_START_POSITION) pv::detail::ThrowInvalidArg();
    return reinterpret_cast<CNode*>(pos);
  }
  static CNode* NonEmpty(CNode* node) {
    if (!node) pv::detail::ThrowInvalidArg();
    return node;
  }
  CNode* NewNode(CNode* prev, CNode* next, ARG_TYPE value);
  void FreeNode(CNode* node) noexcept;

  CNode* m_pNodeHead = nullptr;
  CNode* m_pNodeTail = nullptr;
  INT_PTR m_nCount = 0;
  pv::detail::NodePool<CNode> m_pool;
};

// Builds a node that points to its neighbours and counts it, but leaves the neighbours, head and
// tail to the caller. Since those are linked only afterwards, an exception here leaves the list as
// it was.
template <class TYPE, class ARG_TYPE>
typename CList<TYPE, ARG_TYPE>::CNode* CList<TYPE, ARG_TYPE>::NewNode(CNode* prev, CNode* next, ARG_TYPE value) {
  void* raw = m_pool.Allocate();
  CNode* node;
  try {
    node = ::new (raw) CNode{next, prev, TYPE(value)};
  } catch (...) {
    // The slot holds no node if the copy fails, so it goes back to the pool without a destructor
    // call.
    m_pool.Release(raw);
    throw;
  }
  ++m_nCount;
  return node;
}

// Destroys a node that the caller has already unlinked; it must not be read afterwards.
template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::FreeNode(CNode* node) noexcept {
  node->~CNode();
  m_pool.Release(node);
  // Removing the last element also returns the pool's blocks, so a list that has been emptied
  // holds no node memory.
  if (--m_nCount == 0) {
    m_pNodeHead = m_pNodeTail = nullptr;
    m_pool.FreeBlocks();
  }
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::RemoveAll() noexcept {
  for (CNode* n = m_pNodeHead; n;) {
    // The link must be read before the node is destroyed. Nodes are not released one by one,
    // because FreeBlocks drops their storage as a whole.
    CNode* next = n->pNext;
    n->~CNode();
    n = next;
  }
  m_pNodeHead = m_pNodeTail = nullptr;
  m_nCount = 0;
  m_pool.FreeBlocks();
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::InsertBefore(POSITION pos, ARG_TYPE newElement) {
  if (!pos) {
    // The new node becomes the head; in an empty list it is the tail as well.
    CNode* node = NewNode(nullptr, m_pNodeHead, newElement);
    if (m_pNodeHead) m_pNodeHead->pPrev = node;
    else m_pNodeTail = node;
    m_pNodeHead = node;
    return ToPos(node);
  }
  CNode* old = FromPos(pos);
  CNode* node = NewNode(old->pPrev, old, newElement);
  // Uses old->pPrev while it still names the former neighbour, so this must come before old->pPrev
  // is redirected.
  if (old->pPrev) old->pPrev->pNext = node;
  else m_pNodeHead = node;
  old->pPrev = node;
  return ToPos(node);
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::InsertAfter(POSITION pos, ARG_TYPE newElement) {
  if (!pos) {
    CNode* node = NewNode(m_pNodeTail, nullptr, newElement);
    if (m_pNodeTail) m_pNodeTail->pNext = node;
    else m_pNodeHead = node;
    m_pNodeTail = node;
    return ToPos(node);
  }
  CNode* old = FromPos(pos);
  CNode* node = NewNode(old, old->pNext, newElement);
  // The mirror image of InsertBefore: the former successor has to be linked back before old->pNext
  // is overwritten.
  if (old->pNext) old->pNext->pPrev = node;
  else m_pNodeTail = node;
  old->pNext = node;
  return ToPos(node);
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::AddHead(const CList* newList) {
  // A list cannot be added to itself, since the walk would keep meeting the nodes it had just
  // added and never end. Adding [a, b] to the head of [c, d] inserts b and then a, giving [a, b,
  // c, d].
  if (!newList || newList == this) pv::detail::ThrowInvalidArg();
  // Walk backwards so the added elements keep their order.
  for (CNode* n = newList->m_pNodeTail; n; n = n->pPrev) AddHead(n->data);
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::AddTail(const CList* newList) {
  if (!newList || newList == this) pv::detail::ThrowInvalidArg();
  for (CNode* n = newList->m_pNodeHead; n; n = n->pNext) AddTail(n->data);
}

template <class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::RemoveHead() {
  CNode* old = NonEmpty(m_pNodeHead);
  // The value has to leave the node before FreeNode destroys it. An empty list has already thrown
  // at NonEmpty.
  TYPE value = std::move(old->data);
  m_pNodeHead = old->pNext;
  if (m_pNodeHead) m_pNodeHead->pPrev = nullptr;
  else m_pNodeTail = nullptr;
  FreeNode(old);
  return value;
}

template <class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::RemoveTail() {
  CNode* old = NonEmpty(m_pNodeTail);
  TYPE value = std::move(old->data);
  m_pNodeTail = old->pPrev;
  // The new tail must not point at the node about to be freed. With no tail left the head is
  // cleared as well.
  if (m_pNodeTail) m_pNodeTail->pNext = nullptr;
  else m_pNodeHead = nullptr;
  FreeNode(old);
  return value;
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::RemoveAt(POSITION pos) {
  CNode* old = FromPos(pos);
  // A missing neighbour means the node was the head or the tail, so that end of the list moves
  // instead. A sole element clears both.
  if (old->pPrev) old->pPrev->pNext = old->pNext;
  else m_pNodeHead = old->pNext;
  if (old->pNext) old->pNext->pPrev = old->pPrev;
  else m_pNodeTail = old->pPrev;
  FreeNode(old);
}

// Linear search using CompareElements. Passing the previous result as startAfter continues behind
// it, which visits all matches in turn.
template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::Find(ARG_TYPE searchValue, POSITION startAfter) const {
  CNode* n = startAfter ? FromPos(startAfter)->pNext : m_pNodeHead;
  for (; n; n = n->pNext)
    if (CompareElements(&n->data, &searchValue)) return ToPos(n);
  return nullptr;
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::FindIndex(INT_PTR index) const {
  if (index < 0 || index >= m_nCount) return nullptr;
  // Walks from the head, so the cost grows with index; iterate with GetNext rather than calling
  // this in a loop.
  CNode* n = m_pNodeHead;
  while (index--) n = n->pNext;
  return ToPos(n);
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (pv::detail::ArchiveIsStoring(ar)) {
    pv::detail::ArchiveWriteCount(ar, static_cast<DWORD_PTR>(m_nCount));
    for (CNode* n = m_pNodeHead; n; n = n->pNext) SerializeElements<TYPE>(ar, &n->data, 1);
    return;
  }
  DWORD_PTR count = pv::detail::ArchiveReadCount(ar);
  // Loaded elements are added behind those already in the list, unlike CArray, which clears itself
  // first. Each one is read before its node is made, so a count larger than the data allocates no
  // nodes for missing elements.
  for (DWORD_PTR i = 0; i < count; ++i) {
    TYPE value{};
    SerializeElements<TYPE>(ar, &value, 1);
    AddTail(value);
  }
}

// ---- CMap -----------------------------------------------------------------------------------
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
 public:
  using BASE_KEY = KEY;
  using BASE_ARG_KEY = ARG_KEY;
  using BASE_VALUE = VALUE;
  using BASE_ARG_VALUE = ARG_VALUE;

  // What callers see of an entry. The key is const because the entry's bucket follows from it, so
  // a changed key could no longer be found; the value may be changed freely.
  class CPair {
   public:
    const KEY key;
    VALUE value;

   protected:
    // Value-initialises the value, so a pointer or number starts as zero. Being protected, it
    // keeps callers from making pairs that are not map entries.
    explicit CPair(ARG_KEY keyval) : key(keyval), value() {}
  };

 protected:
  // The entry as stored: a pair plus its chain link and full hash. Keeping the hash lets Rehash
  // and Next find the bucket without hashing the key again, and lets Find skip most unequal keys
  // without comparing them.
  class CAssoc : public CPair {
   public:
    CAssoc(ARG_KEY keyval, UINT hash) : CPair(keyval), pNext(nullptr), nHashValue(hash) {}
    CAssoc* pNext;
    UINT nHashValue;
  };

 public:
  explicit CMap(INT_PTR blockSize = 10) : m_pool(blockSize) {}
  ~CMap() override { RemoveAll(); }

  INT_PTR GetCount() const noexcept { return m_nCount; }
  INT_PTR GetSize() const noexcept { return m_nCount; }
  BOOL IsEmpty() const noexcept { return m_nCount == 0; }

  BOOL Lookup(ARG_KEY key, VALUE& rValue) const {
    // When the key is absent rValue keeps its old value, so callers must test the result.
    const CAssoc* assoc = Find(key);
    if (!assoc) return FALSE;
    rValue = assoc->value;
    return TRUE;
  }
  const CPair* PLookup(ARG_KEY key) const { return Find(key); }
  CPair* PLookup(ARG_KEY key) { return Find(key); }

  // The value for key, added default-constructed when absent.
  VALUE& operator[](ARG_KEY key);
  // A new key gets a default-constructed value first, which is then assigned over.
  void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
  BOOL RemoveKey(ARG_KEY key);
  void RemoveAll() noexcept;

  // Iteration visits every key once, bucket by bucket. GetNextAssoc moves
  // pos to the following entry before returning, so the key it returned
  // may be removed before the next call. Keys added during an iteration
  // may or may not be visited.
  POSITION GetStartPosition() const noexcept { return reinterpret_cast<POSITION>(First()); }
  void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const;
  const CPair* PGetFirstAssoc() const noexcept { return First(); }
  CPair* PGetFirstAssoc() noexcept { return First(); }
  // The downcast holds because map entries are created as CAssoc. The pair must come from this map
  // and must not be null.
  const CPair* PGetNextAssoc(const CPair* pair) const { return Next(static_cast<const CAssoc*>(pair)); }
  CPair* PGetNextAssoc(const CPair* pair) { return Next(static_cast<const CAssoc*>(pair)); }

  // Before a table exists this is the size the first insertion will allocate, 16 unless
  // InitHashTable raised it.
  UINT GetHashTableSize() const noexcept { return m_nHashTableSize; }
  // Sets the table size (rounded up to a power of two) for the expected
  // number of keys; existing keys are kept.
  void InitHashTable(UINT hashSize, BOOL allocNow = TRUE);

  void Serialize(CArchive& ar) override;

 protected:
  // Multiplies the hash and keeps the top m_nShift bits, so the result is always below the table
  // size. With a shift of 4 the product moves right by 60, leaving 0 to 15. The shift must stay
  // above 0, as moving a 64-bit value by 64 is undefined.
  UINT Bucket(UINT hash) const noexcept {
    return static_cast<UINT>((static_cast<UINT64>(hash) * 0x9E3779B97F4A7C15ull) >> (64 - m_nShift));
  }
  CAssoc* Find(ARG_KEY key) const {
    if (!m_pHashTable) return nullptr;
    // The full hash is compared before the keys, since different hashes can share a bucket.
    UINT hash = HashKey(key);
    const std::remove_reference_t<ARG_KEY>* keyPtr = &key;
    for (CAssoc* a = m_pHashTable[Bucket(hash)]; a; a = a->pNext)
      if (a->nHashValue == hash && CompareElements(&a->key, keyPtr)) return a;
    return nullptr;
  }
  CAssoc* First() const noexcept {
    // A map without a table has no entries. Otherwise the scan costs time in proportion to the
    // table size when few buckets are filled.
    if (!m_pHashTable) return nullptr;
    for (UINT b = 0; b < m_nHashTableSize; ++b)
      if (m_pHashTable[b]) return m_pHashTable[b];
    return nullptr;
  }
  CAssoc* Next(const CAssoc* assoc) const noexcept {
    // First the rest of the chain, then the next bucket that is not empty. The bucket is worked
    // out from the stored hash and the present table size.
    if (assoc->pNext) return assoc->pNext;
    for (UINT b = Bucket(assoc->nHashValue) + 1; b < m_nHashTableSize; ++b)
      if (m_pHashTable[b]) return m_pHashTable[b];
    return nullptr;
  }
  void Rehash(UINT newSize);

  // Heads of the chains, null until the first insertion or InitHashTable allocates it.
  CAssoc** m_pHashTable = nullptr;
  // Always 1 << m_nShift; the two must change together, since Bucket uses the shift and the scans
  // use the size.
  UINT m_nHashTableSize = 16;
  UINT m_nShift = 4;  // log2 of the table size
  INT_PTR m_nCount = 0;
  pv::detail::NodePool<CAssoc> m_pool;
};

// Builds a table of at least newSize buckets and relinks the existing entries into it. Entries
// stay where they are in memory, so pointers and references to values remain valid, though the
// iteration order may change.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Rehash(UINT newSize) {
  // Rounds up to a power of two from 16 up to 1 << 30; a request for 100 gives shift 7 and 128
  // buckets.
  UINT shift = 4;
  while ((1u << shift) < newSize && shift < 30) ++shift;
  UINT size = 1u << shift;
  CAssoc** table;
  try {
    // The trailing parentheses set every bucket to null. The map's members are still untouched
    // here, so a failed allocation changes nothing.
    table = new CAssoc*[size]();
  } catch (const std::bad_alloc&) {
    pv::detail::ThrowMemory();
  }
  CAssoc** old = m_pHashTable;
  UINT oldSize = m_nHashTableSize;
  // These members must be switched before the loop, because Bucket reads m_nShift to place each
  // entry.
  m_pHashTable = table;
  m_nHashTableSize = size;
  m_nShift = shift;
  if (old) {
    for (UINT b = 0; b < oldSize; ++b) {
      for (CAssoc* a = old[b]; a;) {
        // Saved first, because the entry's link is overwritten when it joins its new chain.
        CAssoc* next = a->pNext;
        CAssoc*& head = m_pHashTable[Bucket(a->nHashValue)];
        a->pNext = head;
        head = a;
        a = next;
      }
    }
    delete[] old;
  }
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::InitHashTable(UINT hashSize, BOOL allocNow) {
  // An existing table is rebuilt whether the request is larger or smaller. Without a table and
  // with allocNow false, only the size is noted, and operator[] allocates it later.
  if (hashSize < 16) hashSize = 16;
  if (m_pHashTable || allocNow) Rehash(hashSize);
  else
    while ((1u << m_nShift) < hashSize && m_nShift < 30) m_nHashTableSize = 1u << ++m_nShift;
}

// Finds the entry or adds one. The returned reference stays valid while further keys are added,
// because growing the table relinks entries without moving them.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
VALUE& CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::operator[](ARG_KEY key) {
  if (CAssoc* found = Find(key)) return found->value;
  // Growing has to come before the bucket is chosen, as it changes where the hash leads. With 16
  // buckets the 17th key raises the size to 32.
  if (!m_pHashTable) Rehash(m_nHashTableSize);
  else if (static_cast<UINT64>(m_nCount) >= m_nHashTableSize) Rehash(m_nHashTableSize * 2);
  UINT hash = HashKey(key);
  void* raw = m_pool.Allocate();
  CAssoc* assoc;
  try {
    assoc = ::new (raw) CAssoc(key, hash);
  } catch (...) {
    // If copying the key or building the value throws, the slot returns to the pool and the map
    // still holds its earlier entries, with no half-made one in a chain.
    m_pool.Release(raw);
    throw;
  }
  // The entry joins at the front of its chain, so no walk is needed.
  CAssoc*& head = m_pHashTable[Bucket(hash)];
  assoc->pNext = head;
  head = assoc;
  ++m_nCount;
  return assoc->value;
}

// Returns FALSE when the key is absent. The table and the pool's blocks are kept for reuse;
// RemoveAll is what gives them back.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveKey(ARG_KEY key) {
  if (!m_pHashTable) return FALSE;
  UINT hash = HashKey(key);
  const std::remove_reference_t<ARG_KEY>* keyPtr = &key;
  // Follows the address of each link rather than the entry, so the first entry of a chain and a
  // later one are unlinked by the same assignment.
  for (CAssoc** link = &m_pHashTable[Bucket(hash)]; *link; link = &(*link)->pNext) {
    CAssoc* a = *link;
    if (a->nHashValue == hash && CompareElements(&a->key, keyPtr)) {
      *link = a->pNext;
      a->~CAssoc();
      m_pool.Release(a);
      --m_nCount;
      return TRUE;
    }
  }
  return FALSE;
}

// Destroys the entries and frees the table and the node blocks. The table size and shift are kept,
// so the next insertion allocates a table as large as before.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveAll() noexcept {
  if (m_pHashTable) {
    for (UINT b = 0; b < m_nHashTableSize; ++b) {
      for (CAssoc* a = m_pHashTable[b]; a;) {
        // Read before the entry that holds the link is destroyed.
        CAssoc* next = a->pNext;
        a->~CAssoc();
        a = next;
      }
    }
    delete[] m_pHashTable;
    m_pHashTable = nullptr;
  }
  m_nCount = 0;
  m_pool.FreeBlocks();
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const {
  const CAssoc* assoc =
      rNextPosition == BEFORE_START_POSITION ? First() : reinterpret_cast<const CAssoc*>(rNextPosition);
  // Calling this after the last entry, or on an empty map, throws, so callers must test the
  // position for NULL first.
  if (!assoc) pv::detail::ThrowInvalidArg();
  // The successor is looked up while assoc is certainly still in the map, since the caller may
  // remove it as soon as this returns.
  rNextPosition = reinterpret_cast<POSITION>(Next(assoc));
  rKey = assoc->key;
  rValue = assoc->value;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (pv::detail::ArchiveIsStoring(ar)) {
    pv::detail::ArchiveWriteCount(ar, static_cast<DWORD_PTR>(m_nCount));
    for (CAssoc* a = First(); a; a = Next(a)) {
      // Keys and values alternate, and loading reads them in the same order. The const is cast
      // away only because SerializeElements takes one pointer type for storing and loading.
      SerializeElements<KEY>(ar, const_cast<KEY*>(&a->key), 1);
      SerializeElements<VALUE>(ar, &a->value, 1);
    }
    return;
  }
  DWORD_PTR count = pv::detail::ArchiveReadCount(ar);
  // Entries are merged into the map without clearing it, and a loaded key that is already present
  // gets the loaded value.
  for (DWORD_PTR i = 0; i < count; ++i) {
    KEY key{};
    VALUE value{};
    SerializeElements<KEY>(ar, &key, 1);
    SerializeElements<VALUE>(ar, &value, 1);
    (*this)[key] = value;
  }
}

// ---- fixed-type collections ------------------------------------------------------------------
class CByteArray : public CArray<BYTE, BYTE> {
  DECLARE_SERIAL(CByteArray)
};
class CWordArray : public CArray<WORD, WORD> {
  DECLARE_SERIAL(CWordArray)
};
class CDWordArray : public CArray<DWORD, DWORD> {
  DECLARE_SERIAL(CDWordArray)
};
class CUIntArray : public CArray<UINT, UINT> {
  DECLARE_DYNAMIC(CUIntArray)
};
// Holds plain pointers; removing an element does not delete what it points to.
class CPtrArray : public CArray<void*, void*> {
  DECLARE_DYNAMIC(CPtrArray)
};
// Stores its objects (not their pointers) through the archive's object map.
class CObArray : public CArray<CObject*, CObject*> {
  DECLARE_SERIAL(CObArray)
};
class CStringArray : public CArray<CString, const CString&> {
  DECLARE_SERIAL(CStringArray)
 public:
  using CArray<CString, const CString&>::Add;
  // The using-declaration keeps the base overloads visible, which this Add would otherwise hide.
  // The qualified call goes straight to them.
  INT_PTR Add(LPCTSTR text) { return CArray<CString, const CString&>::Add(CString(text)); }
};

class CPtrList : public CList<void*, void*> {
  DECLARE_DYNAMIC(CPtrList)
 public:
  explicit CPtrList(INT_PTR blockSize = 10) : CList<void*, void*>(blockSize) {}
};
// Holds object pointers without deleting the objects when elements are removed or the list is
// destroyed.
class CObList : public CList<CObject*, CObject*> {
  DECLARE_SERIAL(CObList)
 public:
  explicit CObList(INT_PTR blockSize = 10) : CList<CObject*, CObject*>(blockSize) {}
};
class CStringList : public CList<CString, const CString&> {
  DECLARE_SERIAL(CStringList)
 public:
  explicit CStringList(INT_PTR blockSize = 10) : CList<CString, const CString&>(blockSize) {}
  using CList<CString, const CString&>::AddHead;
  using CList<CString, const CString&>::AddTail;
  // Makes a temporary CString, which the list copies into its node. The using-declarations above
  // are needed for the same reason as in CStringArray.
  POSITION AddHead(LPCTSTR text) { return CList<CString, const CString&>::AddHead(CString(text)); }
  POSITION AddTail(LPCTSTR text) { return CList<CString, const CString&>::AddTail(CString(text)); }
};

class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
  DECLARE_DYNAMIC(CMapWordToPtr)
};
class CMapPtrToWord : public CMap<void*, void*, WORD, WORD> {
  DECLARE_DYNAMIC(CMapPtrToWord)
};
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
  DECLARE_DYNAMIC(CMapPtrToPtr)
};
class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {
  DECLARE_SERIAL(CMapWordToOb)
};
// Keys are passed as LPCTSTR but stored as CString, so the caller's text need not outlive the
// call.
class CMapStringToPtr : public CMap<CString, LPCTSTR, void*, void*> {
  DECLARE_DYNAMIC(CMapStringToPtr)
};
class CMapStringToOb : public CMap<CString, LPCTSTR, CObject*, CObject*> {
  DECLARE_SERIAL(CMapStringToOb)
};
class CMapStringToString : public CMap<CString, LPCTSTR, CString, LPCTSTR> {
  DECLARE_SERIAL(CMapStringToString)
};

// ---- typed-pointer wrappers ------------------------------------------------------------------
namespace pv::detail {
// A C-style cast because the wrappers use it for several conversions: void* or CObject* to a typed
// pointer, but also plain integer keys such as WORD, which no single named cast covers.
template <class To, class From>
inline To PtrCast(From from) noexcept {
  return (To)from;  // NOLINT: pointer conversions between the stored and the typed pointer
}
}  // namespace pv::detail

// Puts typed signatures over a pointer array and adds no data. These methods hide the base
// versions instead of overriding them, so calls made through a base reference see the untyped
// pointers.
template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
 public:
  TYPE GetAt(INT_PTR index) const { return pv::detail::PtrCast<TYPE>(BASE_CLASS::GetAt(index)); }
  // Reinterprets the stored slot itself, so that assigning through the reference changes the
  // array. This converts no address, so TYPE must have the same size and pointer value as the
  // stored pointer.
  TYPE& ElementAt(INT_PTR index) { return reinterpret_cast<TYPE&>(BASE_CLASS::ElementAt(index)); }
  void SetAt(INT_PTR index, TYPE ptr) { BASE_CLASS::SetAt(index, ptr); }
  void SetAtGrow(INT_PTR index, TYPE newElement) { BASE_CLASS::SetAtGrow(index, newElement); }
  INT_PTR Add(TYPE newElement) { return BASE_CLASS::Add(newElement); }
  INT_PTR Append(const CTypedPtrArray& src) { return BASE_CLASS::Append(src); }
  void Copy(const CTypedPtrArray& src) { BASE_CLASS::Copy(src); }
  void InsertAt(INT_PTR index, TYPE newElement, INT_PTR count = 1) { BASE_CLASS::InsertAt(index, newElement, count); }
  void InsertAt(INT_PTR startIndex, CTypedPtrArray* newArray) { BASE_CLASS::InsertAt(startIndex, newArray); }
  TYPE operator[](INT_PTR index) const { return GetAt(index); }
  TYPE& operator[](INT_PTR index) { return ElementAt(index); }
  // Views the whole storage as an array of TYPE, under the same condition as ElementAt.
  TYPE* GetData() { return reinterpret_cast<TYPE*>(BASE_CLASS::GetData()); }
  const TYPE* GetData() const { return reinterpret_cast<const TYPE*>(BASE_CLASS::GetData()); }
};

// The list counterpart of CTypedPtrArray. Non-const access yields a TYPE& onto the stored pointer,
// while const access returns a converted copy.
template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
 public:
  explicit CTypedPtrList(INT_PTR blockSize = 10) : BASE_CLASS(blockSize) {}
  TYPE& GetHead() { return reinterpret_cast<TYPE&>(BASE_CLASS::GetHead()); }
  TYPE GetHead() const { return pv::detail::PtrCast<TYPE>(BASE_CLASS::GetHead()); }
  TYPE& GetTail() { return reinterpret_cast<TYPE&>(BASE_CLASS::GetTail()); }
  TYPE GetTail() const { return pv::detail::PtrCast<TYPE>(BASE_CLASS::GetTail()); }
  TYPE RemoveHead() { return pv::detail::PtrCast<TYPE>(BASE_CLASS::RemoveHead()); }
  TYPE RemoveTail() { return pv::detail::PtrCast<TYPE>(BASE_CLASS::RemoveTail()); }
  POSITION AddHead(TYPE newElement) { return BASE_CLASS::AddHead(newElement); }
  POSITION AddTail(TYPE newElement) { return BASE_CLASS::AddTail(newElement); }
  void AddHead(CTypedPtrList* newList) { BASE_CLASS::AddHead(newList); }
  void AddTail(CTypedPtrList* newList) { BASE_CLASS::AddTail(newList); }
  // Position handling stays in the base: pos moves on, and a NULL position throws.
  TYPE& GetNext(POSITION& pos) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetNext(pos)); }
  TYPE GetNext(POSITION& pos) const { return pv::detail::PtrCast<TYPE>(BASE_CLASS::GetNext(pos)); }
  TYPE& GetPrev(POSITION& pos) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetPrev(pos)); }
  TYPE GetPrev(POSITION& pos) const { return pv::detail::PtrCast<TYPE>(BASE_CLASS::GetPrev(pos)); }
  TYPE& GetAt(POSITION pos) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetAt(pos)); }
  TYPE GetAt(POSITION pos) const { return pv::detail::PtrCast<TYPE>(BASE_CLASS::GetAt(pos)); }
  void SetAt(POSITION pos, TYPE newElement) { BASE_CLASS::SetAt(pos, newElement); }
  POSITION InsertBefore(POSITION pos, TYPE newElement) { return BASE_CLASS::InsertBefore(pos, newElement); }
  POSITION InsertAfter(POSITION pos, TYPE newElement) { return BASE_CLASS::InsertAfter(pos, newElement); }
};

// Typed access to a map whose values, and possibly keys, are stored as untyped pointers.
template <class BASE_CLASS, class KEY, class VALUE>
class CTypedPtrMap : public BASE_CLASS {
 public:
  using ArgKey = typename BASE_CLASS::BASE_ARG_KEY;
  BOOL Lookup(ArgKey key, VALUE& rValue) const {
    // The base needs a variable of its own stored type to write to. Converting only after success
    // leaves rValue untouched when the key is missing.
    typename BASE_CLASS::BASE_VALUE value{};
    if (!BASE_CLASS::Lookup(key, value)) return FALSE;
    rValue = pv::detail::PtrCast<VALUE>(value);
    return TRUE;
  }
  // As in the base, a missing key is added, so reading through this can enlarge the map; a new
  // value starts as a null pointer.
  VALUE& operator[](ArgKey key) { return reinterpret_cast<VALUE&>(BASE_CLASS::operator[](key)); }
  void SetAt(KEY key, VALUE newValue) { BASE_CLASS::SetAt(key, newValue); }
  BOOL RemoveKey(KEY key) { return BASE_CLASS::RemoveKey(key); }
  void GetNextAssoc(POSITION& rPosition, KEY& rKey, VALUE& rValue) const {
    // Key and value arrive in the stored types and are then converted. If the base throws on a
    // NULL position, rKey and rValue keep their old values.
    typename BASE_CLASS::BASE_KEY key{};
    typename BASE_CLASS::BASE_VALUE value{};
    BASE_CLASS::GetNextAssoc(rPosition, key, value);
    rKey = pv::detail::PtrCast<KEY>(key);
    rValue = pv::detail::PtrCast<VALUE>(value);
  }
};
