/*
 * Stores a text as one block, a 32-bit length followed by the characters without a terminator; an
 * empty text has no block. The length also decides whether the block belongs to the slot pool or
 * the heap, so Overwrite may be called only after Fits has agreed.
 */
#include "toolkit/report/reportpackedtext.h"

#include <cstring>
#include <limits>
#include <new>

#include "platform/base/exceptions.h"
#include "toolkit/report/reportslotpool.h"

namespace {

std::size_t PackedTextBytes(std::size_t length) { return sizeof(std::uint32_t) + length * sizeof(char16_t); }

void FreePackedTextBlock(std::uint32_t* block) {
  // The size is worked out again from the stored length and must lead to the allocator that made
  // the block.
  const std::size_t bytes = PackedTextBytes(*block);
  if (bytes <= kTKReportSlotMaxBytes) TKReportSlotFree(block, bytes);
  else ::operator delete(block);
}

}  // namespace

void CTKReportPackedText::Assign(std::u16string_view text) {
  std::uint32_t* made = nullptr;
  if (!text.empty()) {
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) AfxThrowMemoryException();
    const std::size_t bytes = PackedTextBytes(text.size());
    // A text too long for a slot takes a heap block.
    void* block = bytes <= kTKReportSlotMaxBytes ? TKReportSlotAlloc(bytes) : ::operator new(bytes, std::nothrow);
    if (!block) AfxThrowMemoryException();
    made = static_cast<std::uint32_t*>(block);
    *made = static_cast<std::uint32_t>(text.size());
    std::memcpy(made + 1, text.data(), text.size() * sizeof(char16_t));
  }
  // Releasing last keeps the old text when an allocation throws and lets `text` point into the old
  // block.
  Release();
  m_pBlock = made;
}

bool CTKReportPackedText::Fits(std::u16string_view text) const noexcept {
  if (!m_pBlock || text.empty()) return !m_pBlock && text.empty();
  const std::size_t held = PackedTextBytes(*m_pBlock), wanted = PackedTextBytes(text.size());
  // Slots come in sizes of 8 bytes; a heap block is reused only when exact.
  if (held > kTKReportSlotMaxBytes || wanted > kTKReportSlotMaxBytes) return held == wanted;
  // 5 characters take 14 bytes and 6 take 16, both two units of 8; 7 take 18 and need three.
  return (held + 7) / 8 == (wanted + 7) / 8;
}

void CTKReportPackedText::Overwrite(std::u16string_view text) noexcept {
  if (!m_pBlock) return;
  *m_pBlock = static_cast<std::uint32_t>(text.size());
  std::memcpy(m_pBlock + 1, text.data(), text.size() * sizeof(char16_t));
}

void CTKReportPackedText::Release() noexcept {
  if (m_pBlock) FreePackedTextBlock(m_pBlock);
  m_pBlock = nullptr;
}
