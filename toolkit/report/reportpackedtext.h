// A text held in one block sized to it: its length, then its UTF-16 code
// units. An empty text holds no block. Text items keep their values so: 8
// bytes in the item where a CString takes 32, and a block that is a slot
// of the report slot pool up to its size (a CString's own block carries
// the heap's header and rounds its room up).
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/base/cstring.h"

class CTKReportPackedText {
 public:
  CTKReportPackedText() noexcept = default;
  explicit CTKReportPackedText(std::u16string_view text) { Assign(text); }
  CTKReportPackedText(const CTKReportPackedText& other) : CTKReportPackedText(other.View()) {}
  CTKReportPackedText(CTKReportPackedText&& other) noexcept : m_pBlock(std::exchange(other.m_pBlock, nullptr)) {}
  CTKReportPackedText& operator=(const CTKReportPackedText& other) {
    if (this != &other) Assign(other.View());
    return *this;
  }
  CTKReportPackedText& operator=(CTKReportPackedText&& other) noexcept {
    if (this != &other) {
      Release();
      m_pBlock = std::exchange(other.m_pBlock, nullptr);
    }
    return *this;
  }
  CTKReportPackedText& operator=(const CString& text) {
    Assign(text.View());
    return *this;
  }
  ~CTKReportPackedText() { Release(); }

  // The old block is freed only once the new one is made.
  void Assign(std::u16string_view text);
  // Whether the text fits the block as a new one would (a slot of the same
  // size; both texts empty): a list filled again with texts of the lengths
  // it held writes over its blocks rather than freeing and taking them.
  bool Fits(std::u16string_view text) const noexcept;
  // Writes a text that Fits over the block.
  void Overwrite(std::u16string_view text) noexcept;
  std::u16string_view View() const noexcept {
    return m_pBlock ? std::u16string_view(Units(), static_cast<std::size_t>(*m_pBlock)) : std::u16string_view();
  }
  int GetLength() const noexcept { return m_pBlock ? static_cast<int>(*m_pBlock) : 0; }
  bool IsEmpty() const noexcept { return !m_pBlock; }
  CString Get() const { return CString(View()); }

 private:
  void Release() noexcept;
  const char16_t* Units() const noexcept { return reinterpret_cast<const char16_t*>(m_pBlock + 1); }

  std::uint32_t* m_pBlock = nullptr;  // the length, then the code units
};
