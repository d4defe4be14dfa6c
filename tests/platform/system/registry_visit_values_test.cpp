// A key's values read in one call (pv::RegVisitValues): each value as
// RegEnumValueW reads it, in the same order, erased ones left out; nothing
// for a handle that is not open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/registry.h"
#include "tests/platform/system/test_support.h"

namespace {

// Name, type and raw bytes of one value. The defaulted comparison lets two whole lists be compared
// at once, order included.
struct Seen {
  std::u16string name;
  DWORD type;
  std::vector<BYTE> data;
  bool operator==(const Seen&) const = default;
};

// The reference reading: asks for index 0, 1, 2 and so on until a call fails. Any failure ends the
// list, so values must fit the buffers: a name of at most 63 units, data of at most 256 bytes.
std::vector<Seen> Enumerated(HKEY k) {
  std::vector<Seen> seen;
  for (DWORD i = 0;; ++i) {
    WCHAR name[64];
    // RegEnumValueW overwrites both sizes with the lengths it read, so they are set afresh for
    // each index.
    DWORD chars = 64, type = 0;
    BYTE data[256];
    DWORD bytes = sizeof data;
    if (RegEnumValueW(k, i, name, &chars, nullptr, &type, data, &bytes) != ERROR_SUCCESS) break;
    seen.push_back({std::u16string(name, chars), type, std::vector<BYTE>(data, data + bytes)});
  }
  return seen;
}

// Copies name and bytes inside the callback, so the list does not depend on how long the visitor's
// pointers stay valid.
std::vector<Seen> Visited(HKEY k, LONG* result) {
  std::vector<Seen> seen;
  *result = pv::RegVisitValues(k, [&](std::u16string_view name, DWORD type, const BYTE* data, DWORD bytes) {
    seen.push_back({std::u16string(name), type, std::vector<BYTE>(data, data + bytes)});
  });
  return seen;
}

TEST(RegistryVisitValues, EachValueAsEnumeratedInOrder) {
  pv::test::TempHome home;
  HKEY k = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Visited", 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &k, nullptr));
  const auto text = [&](const char16_t* name, const std::u16string& value) {
    // The size is in bytes and counts the NUL: "x" is stored as (1 + 1) * 2 = 4 bytes, the empty
    // text as 2.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                            static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))));
  };
  text(u"rid1", u"20260311090000 0123456789abcdef");
  const DWORD number = 7;
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(k, u"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                          sizeof number));
  text(u"rid2", u"");
  text(u"gone", u"x");
  text(u"rid3", u"Zahnarzt 会议");
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueW(k, u"gone"));
  text(u"rid2", u"20260312090000");  // set again: keeps its place

  LONG result = ERROR_INVALID_FUNCTION;
  const std::vector<Seen> visited = Visited(k, &result);
  EXPECT_EQ(result, ERROR_SUCCESS);
  // Stops the test here on a wrong count, since visited[2] is read below.
  ASSERT_EQ(visited.size(), 4u);
  EXPECT_EQ(visited, Enumerated(k));
  EXPECT_EQ(visited[2].name, u"rid2");
  RegCloseKey(k);

  EXPECT_TRUE(Visited(k, &result).empty());
  EXPECT_EQ(result, ERROR_INVALID_HANDLE);
}

}  // namespace
