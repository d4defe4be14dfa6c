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
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/system/registry.h"
#include "tests/platform/system/fuzz/fuzz_folder.h"

namespace {

using Entry = std::tuple<std::u16string, DWORD, std::vector<BYTE>>;  // value name, type, bytes

// One key as read: its parent's index in the snapshot (-1 for a root), its
// own name and its values. A snapshot lists the keys breadth first, each
// named by its parent and its own name only: a whole path per key would cost
// the square of the depth in copies and compares (keys nest 512 deep).
struct Node {
  int parent = -1;
  std::u16string name;
  std::vector<Entry> values;
  bool operator==(const Node&) const = default;
};
using Snapshot = std::vector<Node>;

[[noreturn]] void KeyDoesNotOpen(int parent, const std::u16string& name, LONG opened) {
  std::fprintf(stderr, "a key below key %d does not open (%ld):", parent, static_cast<long>(opened));
  for (char16_t c : name) std::fprintf(stderr, " %04x", static_cast<unsigned>(c));
  std::fprintf(stderr, "\n");
  std::abort();
}

// Every key and value below both roots, without recursion: each key is
// opened from its parent's handle by its own name.
Snapshot Walk() {
  Snapshot out;
  struct Open {
    HKEY key;
    int index;
  };
  std::deque<Open> queue;
  out.push_back(Node{-1, u"HKEY_CURRENT_USER", {}});
  queue.push_back({HKEY_CURRENT_USER, 0});
  out.push_back(Node{-1, u"HKEY_LOCAL_MACHINE", {}});
  queue.push_back({HKEY_LOCAL_MACHINE, 1});
  while (!queue.empty()) {
    const Open at = queue.front();
    queue.pop_front();
    for (DWORD i = 0;; ++i) {
      char16_t name[512];
      DWORD chars = 512, type = 0, bytes = 0;
      LONG got = RegEnumValueW(at.key, i, name, &chars, nullptr, &type, nullptr, &bytes);
      if (got == ERROR_NO_MORE_ITEMS) break;
      if (got != ERROR_SUCCESS) std::abort();
      std::vector<BYTE> data(bytes);
      DWORD size = bytes;
      chars = 512;
      if (RegEnumValueW(at.key, i, name, &chars, nullptr, &type, data.data(), &size) != ERROR_SUCCESS || size != bytes)
        std::abort();
      out[at.index].values.emplace_back(std::u16string(name, chars), type, std::move(data));
    }
    for (DWORD i = 0;; ++i) {
      char16_t name[512];
      DWORD chars = 512;
      LONG got = RegEnumKeyExW(at.key, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
      if (got == ERROR_NO_MORE_ITEMS) break;
      if (got != ERROR_SUCCESS) std::abort();
      std::u16string child(name, chars);
      HKEY k = nullptr;
      if (LONG opened = RegOpenKeyExW(at.key, child.c_str(), 0, KEY_READ, &k); opened != ERROR_SUCCESS)
        KeyDoesNotOpen(at.index, child, opened);
      out.push_back(Node{at.index, std::move(child), {}});
      queue.push_back({k, static_cast<int>(out.size()) - 1});
    }
    RegCloseKey(at.key);  // a root's close does nothing
  }
  return out;
}

// Whether every key and value of `first` is in `later`, which may hold more:
// each key of `first` is matched to the child of that name of its parent's
// match.
bool Within(const Snapshot& first, const Snapshot& later) {
  std::map<std::pair<int, std::u16string_view>, int> children;  // (parent, name) -> index in `later`
  for (int i = 0; i < static_cast<int>(later.size()); ++i)
    children.emplace(std::pair<int, std::u16string_view>{later[i].parent, later[i].name}, i);
  std::vector<int> match(first.size(), -1);
  for (int i = 0; i < static_cast<int>(first.size()); ++i) {
    const int parent = first[i].parent < 0 ? -1 : match[first[i].parent];
    auto it = children.find({parent, first[i].name});
    if (it == children.end()) return false;
    match[i] = it->second;
    for (const Entry& e : first[i].values) {
      bool found = false;
      for (const Entry& a : later[it->second].values) found = found || a == e;
      if (!found) return false;
    }
  }
  return true;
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
  if (!Within(first, again)) std::abort();
  // The store's tree goes now rather than with the next input, so each input
  // frees what it took and the fuzzer's leak check runs only for real leaks.
  pv::ResetRegistryForTests();
  return 0;
}
