// Many values of one key deleted at once (pv::RegDeleteValues): the rest
// keep their order and are found by name, case folded, in memory and in the
// file; names not there are passed over; a handle without the right to
// write is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/registry.h"
#include "tests/platform/system/test_support.h"

namespace {

std::vector<std::u16string> ValueNames(HKEY k) {
  std::vector<std::u16string> names;
  for (DWORD i = 0;; ++i) {
    WCHAR name[64];
    DWORD chars = 64;
    if (RegEnumValueW(k, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, chars);
  }
  return names;
}

// 0 when it is not there.
DWORD Number(HKEY k, const char16_t* name) {
  DWORD value = 0, bytes = sizeof value, type = 0;
  if (RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes) != ERROR_SUCCESS) return 0;
  return value;
}

TEST(RegistryDeleteValues, TheRestKeepTheirOrderAndAreFoundByName) {
  pv::test::TempHome home;
  HKEY k = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Many", 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &k, nullptr));
  const std::vector<std::u16string> all = {u"a", u"b", u"c", u"d", u"e", u"f", u"g"};
  for (DWORD i = 0; i < all.size(); ++i) {
    const DWORD number = i + 1;
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueExW(k, all[i].c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4));
  }
  ASSERT_EQ(ERROR_SUCCESS, pv::RegDeleteValues(k, {u"B", u"e", u"absent", u"b", u"g"}));
  const std::vector<std::u16string> left = {u"a", u"c", u"d", u"f"};
  EXPECT_EQ(ValueNames(k), left);
  // Each found where it is: a number out of step would answer another's.
  EXPECT_EQ(Number(k, u"a"), 1u);
  EXPECT_EQ(Number(k, u"C"), 3u);
  EXPECT_EQ(Number(k, u"d"), 4u);
  EXPECT_EQ(Number(k, u"f"), 6u);
  EXPECT_EQ(RegQueryValueExW(k, u"e", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  // One set after them goes last, and one set again stays where it was.
  const DWORD nine = 9;
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(k, u"h", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&nine), 4));
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(k, u"c", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&nine), 4));
  EXPECT_EQ(ValueNames(k), (std::vector<std::u16string>{u"a", u"c", u"d", u"f", u"h"}));
  EXPECT_EQ(Number(k, u"c"), 9u);
  EXPECT_EQ(ERROR_SUCCESS, pv::RegDeleteValues(k, {u"none"}));
  ASSERT_EQ(ERROR_SUCCESS, RegFlushKey(k));
  RegCloseKey(k);

  // The file holds the same.
  pv::ResetRegistryForTests();
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Many", 0, KEY_READ, &k));
  EXPECT_EQ(ValueNames(k), (std::vector<std::u16string>{u"a", u"c", u"d", u"f", u"h"}));
  EXPECT_EQ(Number(k, u"f"), 6u);
  EXPECT_EQ(ERROR_ACCESS_DENIED, pv::RegDeleteValues(k, {u"a"}));
  EXPECT_EQ(Number(k, u"a"), 1u);
  RegCloseKey(k);
}

// Values deleted one at a time (each leaves a gap closed at the next look at
// them all): the rest keep their order and numbers, a name deleted and set
// again goes last, and a delete of many after them counts the same values.
TEST(RegistryDeleteValues, OneAtATimeTheRestKeepTheirOrderAndAreFoundByName) {
  pv::test::TempHome home;
  HKEY k = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\OneByOne", 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &k, nullptr));
  auto set = [&](const char16_t* name, DWORD number) {
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4));
  };
  const std::vector<std::u16string> all = {u"a", u"b", u"c", u"d", u"e", u"f", u"g"};
  for (DWORD i = 0; i < all.size(); ++i) set(all[i].c_str(), i + 1);
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueW(k, u"B"));
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueW(k, u"e"));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValueW(k, u"e"));
  set(u"b", 20);  // deleted and set again: last
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueW(k, u"a"));
  EXPECT_EQ(Number(k, u"g"), 7u);
  EXPECT_EQ(Number(k, u"b"), 20u);
  EXPECT_EQ(ValueNames(k), (std::vector<std::u16string>{u"c", u"d", u"f", u"g", u"b"}));
  DWORD values = 0;
  ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                                            nullptr, nullptr, nullptr));
  EXPECT_EQ(values, 5u);
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueW(k, u"d"));
  ASSERT_EQ(ERROR_SUCCESS, pv::RegDeleteValues(k, {u"c", u"g", u"d"}));
  set(u"h", 8);
  EXPECT_EQ(ValueNames(k), (std::vector<std::u16string>{u"f", u"b", u"h"}));
  EXPECT_EQ(Number(k, u"F"), 6u);
  ASSERT_EQ(ERROR_SUCCESS, RegFlushKey(k));
  RegCloseKey(k);

  pv::ResetRegistryForTests();
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\OneByOne", 0, KEY_READ, &k));
  EXPECT_EQ(ValueNames(k), (std::vector<std::u16string>{u"f", u"b", u"h"}));
  EXPECT_EQ(Number(k, u"b"), 20u);
  RegCloseKey(k);
}

}  // namespace
