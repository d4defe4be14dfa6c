// Resource packages: data-only files that LoadLibrary opens as
// resource-only modules (the skin packages of the Styles folder). The
// layout is fixed by docs/resources.md ("Resource package files"): a
// header, a table of (type, name, language, offset, size), a names area,
// then the bytes. Nothing in a package is ever run.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/wintypes.h"
#include "platform/system/resources.h"

namespace pv {

constexpr char kResourcePackageMagic[4] = {'P', 'V', 'P', 'K'};
constexpr DWORD kResourcePackageVersion = 1;
constexpr std::size_t kResourcePackageHeaderSize = 16;  // magic, version, count, names size
constexpr std::size_t kResourcePackageEntrySize = 20;   // type, name, language, reserved, offset, size
// A type or name reference with this bit is an offset into the names area.
constexpr DWORD kResourcePackageNameFlag = 0x80000000u;
constexpr std::size_t kResourcePackageMaxName = 256;  // UTF-16 units

// Why a package was refused.
enum class ResourcePackageError {
  None,
  Truncated,     // shorter than its header, table or names area say
  BadMagic,      // not a package, or a version this reader does not know
  BadName,       // a reference that is neither an id nor a whole name in the names area
  OutOfRange,    // data outside the data area, or offset + size past the end
  Overlap,       // two entries' data share bytes
  Duplicate,     // the same type, name and language twice
};

// A package read into memory. Its entries point into `bytes` and `texts`,
// which never change after reading.
struct ResourcePackage {
  std::unique_ptr<BYTE[]> bytes;
  std::size_t size = 0;
  // Every type and name text of the entries, upper-cased, each ended by a
  // NUL; entries naming the same text share one copy. (A vector: its
  // units stay where they are when the package moves.)
  std::vector<char16_t> texts;
  std::vector<ResourceEntry> entries;
};

// Checks every count, reference and range against the size before use;
// on refusal `out` is left empty. `data` is copied.
ResourcePackageError ReadResourcePackage(const BYTE* data, std::size_t size, ResourcePackage* out);
// The same for bytes the caller read into a buffer of their own, which the
// package keeps (or frees, if it refuses them): no copy of a whole file.
ResourcePackageError ReadResourcePackage(std::unique_ptr<BYTE[]> data, std::size_t size, ResourcePackage* out);

}  // namespace pv
