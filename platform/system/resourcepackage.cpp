#include "platform/system/resourcepackage.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>

#include "platform/system/sysutil.h"

namespace pv {

namespace {

DWORD Dword(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}
WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

// A reference of an entry: an id (1..0xFFFF), or a name record (WORD
// length, then that many UTF-16 units) lying whole inside the names area.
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
  std::u16string s(length, u'\0');
  for (std::size_t i = 0; i < length; ++i) {
    s[i] = static_cast<char16_t>(Word(names + at + 2 + 2 * i));
    if (s[i] == 0) return false;  // lookups compare terminated texts
  }
  *id = 0;
  *text = sys::Upper(s);
  return true;
}

}  // namespace

ResourcePackageError ReadResourcePackage(const BYTE* data, std::size_t size, ResourcePackage* out) {
  *out = ResourcePackage{};
  if (!data || size < kResourcePackageHeaderSize) return ResourcePackageError::Truncated;
  if (std::memcmp(data, kResourcePackageMagic, 4) != 0 || Dword(data + 4) != kResourcePackageVersion)
    return ResourcePackageError::BadMagic;
  const std::size_t count = Dword(data + 8);
  const std::size_t namesSize = Dword(data + 12);
  // Divide rather than multiply, so a huge count cannot wrap.
  if (count > (size - kResourcePackageHeaderSize) / kResourcePackageEntrySize)
    return ResourcePackageError::Truncated;
  const std::size_t namesStart = kResourcePackageHeaderSize + count * kResourcePackageEntrySize;
  if (namesSize > size - namesStart) return ResourcePackageError::Truncated;
  const std::size_t dataStart = namesStart + namesSize;

  ResourcePackage package;
  package.bytes.assign(data, data + size);
  const BYTE* bytes = package.bytes.data();
  std::vector<std::pair<std::size_t, std::size_t>> ranges;  // offset, size of each entry's data
  std::set<std::tuple<WORD, std::u16string, WORD, std::u16string, WORD>> seen;
  package.entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const BYTE* e = bytes + kResourcePackageHeaderSize + i * kResourcePackageEntrySize;
    WORD typeId = 0, nameId = 0;
    std::u16string typeText, nameText;
    if (!ReadRef(bytes + namesStart, namesSize, Dword(e), &typeId, &typeText) ||
        !ReadRef(bytes + namesStart, namesSize, Dword(e + 4), &nameId, &nameText))
      return ResourcePackageError::BadName;
    const WORD language = Word(e + 8);
    const std::size_t offset = Dword(e + 12), length = Dword(e + 16);
    if (offset < dataStart || offset > size || length > size - offset) return ResourcePackageError::OutOfRange;
    if (!seen.emplace(typeId, typeText, nameId, nameText, language).second) return ResourcePackageError::Duplicate;
    ranges.emplace_back(offset, length);
    const char16_t* type = nullptr;
    const char16_t* name = nullptr;
    if (!typeText.empty()) {
      package.texts.push_back(std::make_unique<std::u16string>(std::move(typeText)));
      type = package.texts.back()->c_str();
    }
    if (!nameText.empty()) {
      package.texts.push_back(std::make_unique<std::u16string>(std::move(nameText)));
      name = package.texts.back()->c_str();
    }
    package.entries.push_back(ResourceEntry{type, typeId, name, nameId, language, bytes + offset,
                                            static_cast<DWORD>(length)});
  }
  std::sort(ranges.begin(), ranges.end());
  for (std::size_t i = 1; i < ranges.size(); ++i) {
    // Empty entries share no bytes with anything.
    if (ranges[i - 1].second && ranges[i].second && ranges[i - 1].first + ranges[i - 1].second > ranges[i].first)
      return ResourcePackageError::Overlap;
  }
  *out = std::move(package);
  return ResourcePackageError::None;
}

}  // namespace pv
