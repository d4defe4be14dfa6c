#include "platform/system/resourcepackage.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/system/sysutil.h"

namespace pv {

namespace {

DWORD Dword(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}
WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

constexpr std::size_t kNoText = ~std::size_t{0};

// The type and name texts of every entry, upper-cased and NUL-ended, one
// copy of each distinct text: so two references are the same text exactly
// when they have the same offset, which is what finding duplicates compares.
// Distinct texts are found through an open-addressed table of their
// offsets, hashed as they are upper-cased.
class TextPool {
 public:
  struct Last {
    DWORD ref = 0;
    std::size_t at = kNoText;
  };
  // Distinct records take at most half the names area in units (each
  // record's length word makes room for its NUL).
  TextPool(std::vector<char16_t>* texts, std::size_t namesSize) : texts_(texts), slots_(64) {
    texts->reserve(namesSize / 2);
  }

  // Reads the reference `ref` of an entry: an id (1..0xFFFF) to `id`, or a
  // name record (WORD length, then that many non-NUL UTF-16 units) lying
  // whole inside the names area, whose text's offset goes to `at`.
  // `last` is the reference this caller read before (entries of one type
  // come together), kept so its text is not read again.
  bool Read(const BYTE* names, std::size_t namesSize, DWORD ref, WORD* id, std::size_t* at, Last* last) {
    *at = kNoText;
    *id = 0;
    if (!(ref & kResourcePackageNameFlag)) {
      if (ref == 0 || ref > 0xFFFF) return false;
      *id = static_cast<WORD>(ref);
      return true;
    }
    if (last->at != kNoText && last->ref == ref) {
      *at = last->at;
      return true;
    }
    const std::size_t record = ref & ~kResourcePackageNameFlag;
    if (record > namesSize || namesSize - record < 2) return false;
    const std::size_t length = Word(names + record);
    if (length == 0 || length > kResourcePackageMaxName || (namesSize - record - 2) / 2 < length) return false;
    std::vector<char16_t>& texts = *texts_;
    const std::size_t start = texts.size();
    texts.resize(start + length + 1);
    char16_t* const text = texts.data() + start;
    const BYTE* const units = names + record + 2;
    std::size_t i = 0;
    while (i < length) {
      if constexpr (std::endian::native == std::endian::little) {
        // Four units at once while they are ASCII and not NUL (most names).
        if (length - i >= 4) {
          std::uint64_t four;
          std::memcpy(&four, units + 2 * i, 8);
          if (!(four & 0xFF80FF80FF80FF80ull) && !((four - 0x0001000100010001ull) & ~four & 0x8000800080008000ull)) {
            // 0x80 in each unit from 'a' to 'z', taken down to 0x20.
            const std::uint64_t lower =
                (four + 0x001F001F001F001Full) & ~(four + 0x0005000500050005ull) & 0x0080008000800080ull;
            four -= lower >> 2;
            std::memcpy(text + i, &four, 8);
            i += 4;
            continue;
          }
        }
      }
      const char16_t c = static_cast<char16_t>(Word(units + 2 * i));
      if (c == 0) {
        texts.resize(start);
        return false;  // lookups compare terminated texts
      }
      text[i++] = sys::UpperUnit(c);
    }
    // Hashed as stored, so that texts equal once upper-cased hash alike.
    std::uint64_t hash = 14695981039346656037ull;
    std::size_t j = 0;
    for (; length - j >= 4; j += 4) {
      std::uint64_t four;
      std::memcpy(&four, text + j, 8);
      hash = (hash ^ four) * 1099511628211ull;
    }
    for (; j < length; ++j) hash = (hash ^ text[j]) * 1099511628211ull;
    text[length] = u'\0';
    *at = Find(start, length, hash);
    if (*at != start) texts.resize(start);  // another record already holds this text
    *last = Last{ref, *at};
    return true;
  }

 private:
  struct Slot {
    std::size_t at = kNoText;
    std::uint32_t length = 0, hash = 0;
  };

  // The offset of the text equal to the one at `start`, which is added
  // when none is.
  std::size_t Find(std::size_t start, std::size_t length, std::uint64_t fullHash) {
    const auto hash = static_cast<std::uint32_t>(fullHash ^ fullHash >> 32);
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    const char16_t* const texts = texts_->data();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.at == kNoText) {
        slot = Slot{start, static_cast<std::uint32_t>(length), hash};
        ++count_;
        return start;
      }
      if (slot.hash == hash && slot.length == length &&
          std::char_traits<char16_t>::compare(texts + slot.at, texts + start, length) == 0)
        return slot.at;
    }
  }

  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.at == kNoText) continue;
      std::size_t i = slot.hash & mask;
      while (slots_[i].at != kNoText) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::vector<char16_t>* texts_;
  std::vector<Slot> slots_;  // a power of two, at most half full
  std::size_t count_ = 0;
};

}  // namespace

ResourcePackageError ReadResourcePackage(const BYTE* source, std::size_t size, ResourcePackage* out) {
  *out = ResourcePackage{};
  if (!source || size < kResourcePackageHeaderSize) return ResourcePackageError::Truncated;
  if (std::memcmp(source, kResourcePackageMagic, 4) != 0 || Dword(source + 4) != kResourcePackageVersion)
    return ResourcePackageError::BadMagic;
  auto data = std::make_unique_for_overwrite<BYTE[]>(size);
  std::memcpy(data.get(), source, size);
  return ReadResourcePackage(std::move(data), size, out);
}

ResourcePackageError ReadResourcePackage(std::unique_ptr<BYTE[]> data, std::size_t size, ResourcePackage* out) {
  *out = ResourcePackage{};
  const BYTE* bytes = data.get();
  if (!bytes || size < kResourcePackageHeaderSize) return ResourcePackageError::Truncated;
  if (std::memcmp(bytes, kResourcePackageMagic, 4) != 0 || Dword(bytes + 4) != kResourcePackageVersion)
    return ResourcePackageError::BadMagic;
  const std::size_t count = Dword(bytes + 8);
  const std::size_t namesSize = Dword(bytes + 12);
  // Divide rather than multiply, so a huge count cannot wrap.
  if (count > (size - kResourcePackageHeaderSize) / kResourcePackageEntrySize)
    return ResourcePackageError::Truncated;
  const std::size_t namesStart = kResourcePackageHeaderSize + count * kResourcePackageEntrySize;
  if (namesSize > size - namesStart) return ResourcePackageError::Truncated;
  const std::size_t dataStart = namesStart + namesSize;

  ResourcePackage package;
  TextPool pool(&package.texts, namesSize);
  TextPool::Last lastType, lastName;
  // An entry's key for finding duplicates: its ids and language, and the
  // offsets of its texts (kNoText: an id), which the texts' pointers replace
  // at the end, once the texts have stopped growing.
  struct Key {
    std::uint64_t ids;  // type id, name id, language
    std::size_t type, name;
    std::size_t index;  // in the table
    auto operator<=>(const Key&) const = default;
    bool SameResource(const Key& o) const { return ids == o.ids && type == o.type && name == o.name; }
  };
  std::vector<Key> keys;
  keys.reserve(count);
  // The first entry refused, and why; entries before it are checked for
  // duplicates once all are read, so the first fault in table order wins.
  std::size_t refused = count;
  ResourcePackageError refusal = ResourcePackageError::None;
  package.entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const BYTE* e = bytes + kResourcePackageHeaderSize + i * kResourcePackageEntrySize;
    WORD typeId = 0, nameId = 0;
    std::size_t typeAt = kNoText, nameAt = kNoText;
    if (!pool.Read(bytes + namesStart, namesSize, Dword(e), &typeId, &typeAt, &lastType) ||
        !pool.Read(bytes + namesStart, namesSize, Dword(e + 4), &nameId, &nameAt, &lastName)) {
      refused = i;
      refusal = ResourcePackageError::BadName;
      break;
    }
    const WORD language = Word(e + 8);
    const std::size_t offset = Dword(e + 12), length = Dword(e + 16);
    if (offset < dataStart || offset > size || length > size - offset) {
      refused = i;
      refusal = ResourcePackageError::OutOfRange;
      break;
    }
    keys.push_back(Key{std::uint64_t{typeId} << 32 | std::uint64_t{nameId} << 16 | language, typeAt, nameAt, i});
    package.entries.push_back(
        ResourceEntry{nullptr, typeId, nullptr, nameId, language, bytes + offset, static_cast<DWORD>(length)});
  }
  const char16_t* texts = package.texts.data();
  for (std::size_t i = 0; i < package.entries.size(); ++i) {
    if (keys[i].type != kNoText) package.entries[i].typeText = texts + keys[i].type;
    if (keys[i].name != kNoText) package.entries[i].nameText = texts + keys[i].name;
  }
  // A duplicate is an entry with the type, name and language of an earlier
  // one: sorted, each after the first of a run of equal keys.
  std::sort(keys.begin(), keys.end());
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (keys[i].index < refused && keys[i - 1].SameResource(keys[i])) {
      refused = keys[i].index;
      refusal = ResourcePackageError::Duplicate;
    }
  }
  if (refusal != ResourcePackageError::None) return refusal;

  std::vector<std::pair<std::size_t, std::size_t>> ranges;  // offset, size of each entry's data
  ranges.reserve(package.entries.size());
  for (const ResourceEntry& entry : package.entries)
    ranges.emplace_back(static_cast<std::size_t>(entry.data - bytes), entry.size);
  std::sort(ranges.begin(), ranges.end());
  for (std::size_t i = 1; i < ranges.size(); ++i) {
    // Empty entries share no bytes with anything.
    if (ranges[i - 1].second && ranges[i].second && ranges[i - 1].first + ranges[i - 1].second > ranges[i].first)
      return ResourcePackageError::Overlap;
  }
  package.bytes = std::move(data);
  package.size = size;
  *out = std::move(package);
  return ResourcePackageError::None;
}

}  // namespace pv
