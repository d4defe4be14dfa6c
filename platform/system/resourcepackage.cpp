#include "platform/system/resourcepackage.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "platform/system/sysutil.h"

namespace pv {

namespace {

DWORD Dword(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}
WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

// A reference of an entry: an id (1..0xFFFF), or a name record (WORD
// length, then that many UTF-16 units) lying whole inside the names area,
// whose units (as stored) go to `text`.
bool ReadRef(const BYTE* names, std::size_t namesSize, DWORD ref, WORD* id, std::u16string* text) {
  if (!(ref & kResourcePackageNameFlag)) {
    if (ref == 0 || ref > 0xFFFF) return false;
    *id = static_cast<WORD>(ref);
    return true;
  }
  const std::size_t at = ref & ~kResourcePackageNameFlag;
  if (at > namesSize || namesSize - at < 2) return false;
  const std::size_t length = Word(names + at);
  if (length == 0 || length > kResourcePackageMaxName || (namesSize - at - 2) / 2 < length) return false;
  text->resize(length);
  for (std::size_t i = 0; i < length; ++i) {
    (*text)[i] = static_cast<char16_t>(Word(names + at + 2 + 2 * i));
    if ((*text)[i] == 0) return false;  // lookups compare terminated texts
  }
  *id = 0;
  return true;
}

}  // namespace

ResourcePackageError ReadResourcePackage(const BYTE* source, std::size_t size, ResourcePackage* out) {
  *out = ResourcePackage{};
  if (!source || size < kResourcePackageHeaderSize) return ResourcePackageError::Truncated;
  if (std::memcmp(source, kResourcePackageMagic, 4) != 0 || Dword(source + 4) != kResourcePackageVersion)
    return ResourcePackageError::BadMagic;
  auto data = std::make_unique_for_overwrite<BYTE[]>(size);
  std::memcpy(data.get(), source, size);
  const BYTE* bytes = data.get();
  const std::size_t count = Dword(bytes + 8);
  const std::size_t namesSize = Dword(bytes + 12);
  // Divide rather than multiply, so a huge count cannot wrap.
  if (count > (size - kResourcePackageHeaderSize) / kResourcePackageEntrySize)
    return ResourcePackageError::Truncated;
  const std::size_t namesStart = kResourcePackageHeaderSize + count * kResourcePackageEntrySize;
  if (namesSize > size - namesStart) return ResourcePackageError::Truncated;
  const std::size_t dataStart = namesStart + namesSize;

  ResourcePackage package;
  // The texts grow while the entries are read, so entries first hold each
  // text's offset in them (kNoText: an id), made pointers at the end.
  constexpr std::size_t kNoText = ~std::size_t{0};
  struct Texts {
    std::size_t type, name;
  };
  std::vector<Texts> textAt;
  textAt.reserve(count);
  std::unordered_map<DWORD, std::size_t> textOfRef;  // a name record's text, read once
  std::u16string text;
  auto readRef = [&](DWORD ref, WORD* id, std::size_t* at) {
    *at = kNoText;
    if (!ReadRef(bytes + namesStart, namesSize, ref, id, &text)) return false;
    if (*id) return true;
    auto [known, added] = textOfRef.try_emplace(ref, package.texts.size());
    if (added) {
      for (char16_t c : text) package.texts.push_back(sys::UpperUnit(c));
      package.texts.push_back(u'\0');
    }
    *at = known->second;
    return true;
  };
  // The first entry refused, and why; entries before it are checked for
  // duplicates once all are read, so the first fault in table order wins.
  std::size_t refused = count;
  ResourcePackageError refusal = ResourcePackageError::None;
  package.entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const BYTE* e = bytes + kResourcePackageHeaderSize + i * kResourcePackageEntrySize;
    WORD typeId = 0, nameId = 0;
    Texts at{};
    if (!readRef(Dword(e), &typeId, &at.type) || !readRef(Dword(e + 4), &nameId, &at.name)) {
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
    textAt.push_back(at);
    package.entries.push_back(
        ResourceEntry{nullptr, typeId, nullptr, nameId, language, bytes + offset, static_cast<DWORD>(length)});
  }
  const char16_t* texts = package.texts.data();
  for (std::size_t i = 0; i < package.entries.size(); ++i) {
    if (textAt[i].type != kNoText) package.entries[i].typeText = texts + textAt[i].type;
    if (textAt[i].name != kNoText) package.entries[i].nameText = texts + textAt[i].name;
  }
  // A duplicate is an entry with the type, name and language of an earlier one.
  std::vector<std::size_t> order(package.entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto keyOf = [&](std::size_t i) {
    const ResourceEntry& entry = package.entries[i];
    return std::tuple(entry.typeId, std::u16string_view(entry.typeText ? entry.typeText : u""), entry.nameId,
                      std::u16string_view(entry.nameText ? entry.nameText : u""), entry.language);
  };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keyOf(a) < keyOf(b); });
  for (std::size_t i = 1; i < order.size(); ++i) {
    if (order[i] < refused && keyOf(order[i - 1]) == keyOf(order[i])) {
      refused = order[i];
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
