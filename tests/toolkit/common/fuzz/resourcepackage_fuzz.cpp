// libFuzzer target for the reader of resource package files (the Styles
// libraries LoadLibrary opens by path): any bytes are refused or read into
// entries whose names and data lie wholly inside the package.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/system/resourcepackage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pv::ResourcePackage package;
  if (pv::ReadResourcePackage(data, size, &package) != pv::ResourcePackageError::None) {
    if (!package.entries.empty()) std::abort();  // a refusal leaves nothing behind
    return 0;
  }
  // Touch every byte each entry claims, so the sanitizers see any overread.
  unsigned sum = 0;
  const BYTE* begin = package.bytes.get();
  const BYTE* end = begin + package.size;
  for (const pv::ResourceEntry& e : package.entries) {
    if (e.data < begin || e.data + e.size > end) std::abort();
    for (DWORD i = 0; i < e.size; ++i) sum += e.data[i];
    for (const char16_t* t : {e.typeText, e.nameText})
      if (t)
        while (*t) sum += *t++;
  }
  // No two entries are the same resource: type, name (as upper-cased text)
  // and language together differ.
  auto same = [](const char16_t* a, const char16_t* b) {
    if (!a || !b) return a == b;
    return std::u16string_view(a) == std::u16string_view(b);
  };
  for (std::size_t i = 0; i < package.entries.size(); ++i)
    for (std::size_t j = 0; j < i; ++j) {
      const pv::ResourceEntry& a = package.entries[i];
      const pv::ResourceEntry& b = package.entries[j];
      if (a.typeId == b.typeId && a.nameId == b.nameId && a.language == b.language && same(a.typeText, b.typeText) &&
          same(a.nameText, b.nameText))
        std::abort();
    }
  return static_cast<int>(sum & 0);
}
