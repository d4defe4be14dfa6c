// libFuzzer target for the reader of the registry file: any bytes are read
// without a crash, every value that reads is kept, and what is read
// survives a rewrite whole. Each input becomes registry.txt in a scratch
// settings folder; the tree read is walked, one value is set, the file is
// flushed and read again: the second read must find the same tree (with
// the one value more) and no damage.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/system/registry.h"
#include "tests/platform/system/fuzz/fuzz_folder.h"

namespace {

using Entry = std::tuple<std::u16string, DWORD, std::vector<BYTE>>;             // value name, type, bytes
using Snapshot = std::map<std::pair<int, std::u16string>, std::vector<Entry>>;  // (root, key path) -> values

// Every key and value below both roots, without recursion (keys nest 512 deep).
Snapshot Walk() {
  Snapshot out;
  const HKEY roots[] = {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
  for (int r = 0; r < 2; ++r) {
    std::vector<std::u16string> paths{u""};
    while (!paths.empty()) {
      std::u16string path = std::move(paths.back());
      paths.pop_back();
      HKEY k = nullptr;
      if (LONG opened = RegOpenKeyExW(roots[r], path.empty() ? nullptr : path.c_str(), 0, KEY_READ, &k);
          opened != ERROR_SUCCESS) {
        std::fprintf(stderr, "key %d of %zu characters does not open (%ld):", r, path.size(),
                     static_cast<long>(opened));
        for (char16_t c : path) std::fprintf(stderr, " %04x", static_cast<unsigned>(c));
        std::fprintf(stderr, "\n");
        std::abort();
      }
      std::vector<Entry>& values = out[{r, path}];
      for (DWORD i = 0;; ++i) {
        char16_t name[512];
        DWORD chars = 512, type = 0, bytes = 0;
        LONG got = RegEnumValueW(k, i, name, &chars, nullptr, &type, nullptr, &bytes);
        if (got == ERROR_NO_MORE_ITEMS) break;
        if (got != ERROR_SUCCESS) std::abort();
        std::vector<BYTE> data(bytes);
        DWORD size = bytes;
        chars = 512;
        if (RegEnumValueW(k, i, name, &chars, nullptr, &type, data.data(), &size) != ERROR_SUCCESS || size != bytes)
          std::abort();
        values.emplace_back(std::u16string(name, chars), type, std::move(data));
      }
      for (DWORD i = 0;; ++i) {
        char16_t name[512];
        DWORD chars = 512;
        LONG got = RegEnumKeyExW(k, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
        if (got == ERROR_NO_MORE_ITEMS) break;
        if (got != ERROR_SUCCESS) std::abort();
        paths.push_back(path.empty() ? std::u16string(name, chars) : path + u"\\" + std::u16string(name, chars));
      }
      RegCloseKey(k);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzfolder::UseScratchSettingsFolder("pv-registry-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pv::ResetRegistryForTests();
  fuzzfolder::WriteFile(pv::RegistryFilePath(), data, size);
  fuzzfolder::RemoveCopies();
  Snapshot first = Walk();
  pv::TakeRegistryDamage(nullptr);

  // One value more, so the flush rewrites the file from what was read.
  HKEY mark = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, u"FuzzMark", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &mark, nullptr) !=
      ERROR_SUCCESS)
    std::abort();
  const DWORD one = 1;
  if (RegSetValueExW(mark, u"m", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4) != ERROR_SUCCESS) std::abort();
  RegCloseKey(mark);
  if (pv::FlushRegistry() != ERROR_SUCCESS) std::abort();
  Snapshot expected = Walk();

  pv::ResetRegistryForTests();
  Snapshot again = Walk();
  if (pv::TakeRegistryDamage(nullptr)) std::abort();  // what we write reads back whole
  if (again != expected) std::abort();
  // Nothing read from the input was lost on the way: every value first read
  // is still there with its type and bytes.
  for (const auto& [key, values] : first) {
    auto it = again.find(key);
    if (it == again.end()) std::abort();
    for (const Entry& e : values) {
      bool found = false;
      for (const Entry& a : it->second) found = found || a == e;
      if (!found) std::abort();
    }
  }
  return 0;
}
