#include "platform/system/resourcepackage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_set>

#include "platform/system/sysutil.h"

namespace pv {

namespace {

DWORD Dword(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}
WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

constexpr std::size_t kNoText = ~std::size_t{0};

// A text of the package's texts, by where it starts and its length.
struct TextSpan {
  std::size_t at, length;
};

// The type and name texts of every entry, upper-cased and NUL-ended, one
// copy of each distinct text: so two references are the same text exactly
// when they have the same offset, which is what finding duplicates compares.
class TextPool {
 public:
  struct Last {
    DWORD ref = 0;
    std::size_t at = kNoText;
  };
  // Distinct records take at most half the names area in units (each
  // record's length word makes room for its NUL).
  TextPool(std::vector<char16_t>* texts, std::size_t references, std::size_t namesSize)
      : texts_(texts), spans_(references, SpanHash{texts}, SpanEqual{texts}) {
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
    const BYTE* unit = names + record + 2;
    for (std::size_t i = 0; i < length; ++i, unit += 2) {
      const char16_t c = static_cast<char16_t>(Word(unit));
      if (c == 0) return false;  // lookups compare terminated texts
      texts[start + i] = c < 0x80 ? (c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c) : sys::UpperUnit(c);
    }
    texts[start + length] = u'\0';
    auto [same, added] = spans_.insert(TextSpan{start, length});
    if (!added) texts.resize(start);  // another record already holds this text
    *at = same->at;
    *last = Last{ref, *at};
    return true;
  }

 private:
  struct SpanHash {
    const std::vector<char16_t>* texts;
    std::size_t operator()(const TextSpan& s) const {
      return std::hash<std::u16string_view>{}(std::u16string_view(texts->data() + s.at, s.length));
    }
  };
  struct SpanEqual {
    const std::vector<char16_t>* texts;
    bool operator()(const TextSpan& a, const TextSpan& b) const {
      return a.length == b.length &&
             std::char_traits<char16_t>::compare(texts->data() + a.at, texts->data() + b.at, a.length) == 0;
    }
  };
  std::vector<char16_t>* texts_;
  std::unordered_set<TextSpan, SpanHash, SpanEqual> spans_;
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
  TextPool pool(&package.texts, 2 * count, namesSize);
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
