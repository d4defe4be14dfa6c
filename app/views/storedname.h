// The plain names of works as the database stores them (enciphered, with
// their start times): the stored text and the start time together decide
// the plain name, so the names deciphered are kept under both.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/systime.h"

// Each name is kept once, sized to what it holds: the texts side by side in
// chunks (a name whose characters all fit in a byte takes a byte each), an
// entry of 24 bytes and a slot of 4 in an open-addressed index. A hash map
// of strings cost about twice as much: a node and two allocations a name.
class CDecipheredNames {
 public:
  // At most `most` names; the next one starts afresh.
  explicit CDecipheredNames(std::size_t most) : most_(most) {}

  // The name kept for `stored` under `start`, appended to `out`; false when
  // there is none.
  bool AppendFound(std::u16string_view stored, DATE start, std::u16string& out) const {
    if (index_.empty()) return false;
    const std::size_t mask = index_.size() - 1;
    for (std::size_t i = Hash(stored.data(), stored.size(), start) & mask;; i = (i + 1) & mask) {
      const std::uint32_t slot = index_[i];
      if (!slot) return false;
      const Entry& e = entries_[slot - 1];
      // The stored text is kept as its units' bytes: compared as bytes.
      if (e.start == start && e.storedLength == stored.size() &&
          std::memcmp(Bytes(e), stored.data(), 2 * stored.size()) == 0) {
        AppendName(e, out);
        return true;
      }
    }
  }

  // Keeps `name` for `stored` under `start` (which has none yet). Texts too
  // long for an entry's lengths are not kept.
  void Add(std::u16string_view stored, DATE start, std::u16string_view name) {
    if (stored.size() > kLongest || name.size() > kLongest) return;
    if (entries_.size() >= most_) Clear();
    Entry e{};
    e.start = start;
    e.storedLength = static_cast<std::uint16_t>(stored.size());
    e.nameLength = static_cast<std::uint16_t>(name.size());
    e.wideName = std::any_of(name.begin(), name.end(), [](char16_t c) { return c > 0xFF; });
    const std::size_t bytes = 2 * stored.size() + (e.wideName ? 2 : 1) * name.size();
    unsigned char* at = Room(bytes, e);
    std::memcpy(at, stored.data(), 2 * stored.size());
    at += 2 * stored.size();
    if (e.wideName) std::memcpy(at, name.data(), 2 * name.size());
    else std::transform(name.begin(), name.end(), at, [](char16_t c) { return static_cast<unsigned char>(c); });
    entries_.push_back(e);
    if (2 * entries_.size() > index_.size()) Reindex(std::max<std::size_t>(64, 2 * index_.size()));
    else Place(static_cast<std::uint32_t>(entries_.size()));
  }

  void Clear() {
    chunks_.clear();
    used_ = kChunkBytes;
    entries_.clear();
    index_.clear();
  }
  std::size_t Size() const { return entries_.size(); }

 private:
  static constexpr std::size_t kLongest = 0xFFFF;
  static constexpr std::size_t kChunkBytes = 0x10000;
  struct Entry {
    DATE start;
    std::uint32_t chunk, offset;  // where the stored text starts; the name follows it
    std::uint16_t storedLength, nameLength;
    bool wideName;
  };

  // The hash of a stored text's units as bytes: an entry's kept bytes hash
  // alike without being read back into a string first.
  static std::size_t Hash(const void* units, std::size_t length, DATE start) {
    const std::string_view bytes(static_cast<const char*>(units), 2 * length);
    return std::hash<std::string_view>{}(bytes) ^ (std::hash<DATE>{}(start) * 31);
  }
  const unsigned char* Bytes(const Entry& e) const { return chunks_[e.chunk].get() + e.offset; }
  void AppendName(const Entry& e, std::u16string& out) const {
    const unsigned char* name = Bytes(e) + 2 * e.storedLength;
    const std::size_t at = out.size();
    out.resize(at + e.nameLength);
    if (e.wideName) std::memcpy(out.data() + at, name, 2 * e.nameLength);
    else std::copy(name, name + e.nameLength, out.begin() + static_cast<std::ptrdiff_t>(at));
  }
  unsigned char* Room(std::size_t bytes, Entry& e) {
    if (kChunkBytes - used_ < bytes) {
      // A name longer than a chunk gets one of its own, which is full.
      chunks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(std::max(bytes, kChunkBytes)));
      used_ = 0;
    }
    e.chunk = static_cast<std::uint32_t>(chunks_.size() - 1);
    e.offset = static_cast<std::uint32_t>(used_);
    used_ = std::min(used_ + bytes, kChunkBytes);
    return chunks_.back().get() + e.offset;
  }
  void Place(std::uint32_t slot) {
    const Entry& e = entries_[slot - 1];
    const std::size_t mask = index_.size() - 1;
    std::size_t i = Hash(Bytes(e), e.storedLength, e.start) & mask;
    while (index_[i]) i = (i + 1) & mask;
    index_[i] = slot;
  }
  void Reindex(std::size_t size) {
    index_.assign(size, 0);
    for (std::size_t i = 1; i <= entries_.size(); ++i) Place(static_cast<std::uint32_t>(i));
  }

  std::size_t most_;
  std::vector<std::unique_ptr<unsigned char[]>> chunks_;
  std::size_t used_ = kChunkBytes;  // bytes used in the last chunk
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> index_;  // 0: empty, else 1 + an entry
};
