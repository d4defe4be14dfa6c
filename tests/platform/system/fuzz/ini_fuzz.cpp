// libFuzzer target for the INI file reader: any bytes are read without a
// crash or an overrun of the caller's buffer (every read is also made into
// buffers of exactly the size it passes, small ones among them, so the
// sanitizers see a write past the end), and a rewrite for a change keeps
// every value the file held: each input becomes fuzz.ini, is read whole,
// one value is added and flushed, and the file read again must give every
// value it gave before.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/profile.h"
#include "platform/system/sysutil.h"
#include "tests/platform/system/fuzz/fuzz_folder.h"

namespace {

constexpr const char16_t* kFile = u"fuzz.ini";
constexpr const char16_t* kMarkSection = u"FuzzMark";
// Room for anything an input of -max_len=8192 bytes can list whole.
constexpr DWORD kWhole = 20000;

// A list of zero-terminated entries read into a buffer of exactly `size`
// characters; checks the buffer rules of the answer.
std::vector<std::u16string> ReadList(DWORD (*read)(const char16_t*, LPWSTR, DWORD), const char16_t* section,
                                     DWORD size) {
  std::unique_ptr<char16_t[]> buffer(new char16_t[size]);
  const DWORD got = read(section, buffer.get(), size);
  if (got >= size && !(size < 2 && got == 0)) std::abort();
  if (got < size && buffer[got] != 0) std::abort();
  std::vector<std::u16string> items;
  for (DWORD i = 0; i < got;) {
    std::u16string item(buffer.get() + i);
    i += static_cast<DWORD>(item.size()) + 1;
    items.push_back(std::move(item));
  }
  return items;
}

DWORD SectionNames(const char16_t*, LPWSTR buffer, DWORD size) {
  return GetPrivateProfileSectionNamesW(buffer, size, kFile);
}
DWORD SectionLines(const char16_t* section, LPWSTR buffer, DWORD size) {
  return GetPrivateProfileSectionW(section, buffer, size, kFile);
}
DWORD KeyNames(const char16_t* section, LPWSTR buffer, DWORD size) {
  return GetPrivateProfileStringW(section, nullptr, u"", buffer, size, kFile);
}

std::u16string ReadValue(const char16_t* section, const char16_t* key, DWORD size) {
  std::unique_ptr<char16_t[]> buffer(new char16_t[size]);
  const DWORD got = GetPrivateProfileStringW(section, key, u"\x1", buffer.get(), size, kFile);
  if (got >= size || buffer[got] != 0) std::abort();
  return std::u16string(buffer.get(), got);
}

// Everything the reader gives: per section (as listed), its lines, its
// keys and each key's value and number.
using Snapshot = std::map<std::u16string, std::vector<std::u16string>>;

Snapshot Read() {
  Snapshot out;
  for (DWORD small : {1u, 2u, 3u, 7u}) {
    ReadList(&SectionNames, nullptr, small);
  }
  for (const std::u16string& section : ReadList(&SectionNames, nullptr, kWhole)) {
    std::vector<std::u16string>& seen = out[section];
    if (!seen.empty()) continue;  // a later section of the same name reads as the first
    for (DWORD small : {1u, 2u, 5u}) {
      ReadList(&SectionLines, section.c_str(), small);
      ReadList(&KeyNames, section.c_str(), small);
    }
    for (std::u16string& line : ReadList(&SectionLines, section.c_str(), kWhole)) seen.push_back(u"L" + line);
    for (const std::u16string& key : ReadList(&KeyNames, section.c_str(), kWhole)) {
      for (DWORD small : {1u, 2u, 4u}) ReadValue(section.c_str(), key.c_str(), small);
      seen.push_back(u"K" + key + u"=" + ReadValue(section.c_str(), key.c_str(), kWhole));
      const UINT number = GetPrivateProfileIntW(section.c_str(), key.c_str(), -7, kFile);
      const std::string digits = std::to_string(number);
      seen.push_back(u"N" + std::u16string(digits.begin(), digits.end()));
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzfolder::UseScratchSettingsFolder("pv-ini-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pv::ResetProfilesForTests();
  fuzzfolder::WriteFile(fuzzfolder::SettingsDir() + "/fuzz.ini", data, size);
  Snapshot before = Read();

  // A change rewrites the file; every other value must read back the same.
  if (!WritePrivateProfileStringW(kMarkSection, u"m", u"1", kFile)) std::abort();
  if (!WritePrivateProfileStringW(nullptr, nullptr, nullptr, kFile)) std::abort();
  pv::ResetProfilesForTests();
  Snapshot after = Read();
  if (ReadValue(kMarkSection, u"m", 16) != u"1") std::abort();
  before.erase(kMarkSection);
  for (auto it = after.begin(); it != after.end();) {
    if (pv::sys::EqualNoCase(it->first, kMarkSection)) it = after.erase(it);
    else ++it;
  }
  for (auto it = before.begin(); it != before.end();) {
    if (pv::sys::EqualNoCase(it->first, kMarkSection)) it = before.erase(it);
    else ++it;
  }
  if (before != after) std::abort();
  // The reader's cache goes now rather than with the next input, so each
  // input frees what it took and the fuzzer's leak check runs only for real
  // leaks.
  pv::ResetProfilesForTests();
  return 0;
}
