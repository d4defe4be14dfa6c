#include "platform/system/registry.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "tests/platform/system/test_support.h"
#include "tests/support/child_deadline.h"
#include "tests/support/read_only_path.h"

namespace {

using pv::test::ReadFile;
using pv::test::TempHome;
using pv::test::WriteFile;

std::vector<BYTE> Bytes(std::u16string_view s, bool terminator = true) {
  std::vector<BYTE> b;
  for (char16_t c : s) {
    b.push_back(static_cast<BYTE>(c & 0xFF));
    b.push_back(static_cast<BYTE>(c >> 8));
  }
  if (terminator) b.insert(b.end(), {0, 0});
  return b;
}

std::vector<BYTE> Dword(DWORD v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

HKEY Create(HKEY root, const char16_t* path) {
  HKEY k = nullptr;
  EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr));
  return k;
}

void Set(HKEY k, const char16_t* name, DWORD type, const std::vector<BYTE>& data) {
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(k, name, 0, type, data.data(), static_cast<DWORD>(data.size())));
}

bool Query(HKEY k, const char16_t* name, DWORD* type, std::vector<BYTE>* data) {
  DWORD size = 0;
  if (RegQueryValueExW(k, name, nullptr, type, nullptr, &size) != ERROR_SUCCESS) return false;
  data->assign(size, 0);
  return RegQueryValueExW(k, name, nullptr, type, data->data(), &size) == ERROR_SUCCESS;
}

// The stored text is exactly the documented form: keys in name order,
// values in the order set, every type in its readable spelling, and
// escapes for quotes, backslashes, control characters and lone surrogates.
TEST(Registry, WritesTheDocumentedTextForm) {
  TempHome home;
  HKEY app = Create(HKEY_CURRENT_USER, u"Software\\Pravenor\\Settings");
  Set(app, u"Name", REG_SZ, Bytes(u"Tom \"T\" C:\\x\n\u00e9"));
  Set(app, u"Count", REG_DWORD, Dword(42));
  Set(app, u"Blob", REG_BINARY, {0x01, 0xab, 0x00});
  Set(app, nullptr, REG_SZ, Bytes(u"default"));
  Set(app, u"Path", REG_EXPAND_SZ, Bytes(u"%HOME%/x"));
  Set(app, u"List", REG_MULTI_SZ, Bytes(std::u16string(u"a\0bc\0", 5)));
  Set(app, u"Big", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8});
  Set(app, u"Odd", REG_DWORD, {1, 2});  // not 4 bytes: kept as raw bytes of type 4
  Set(app, u"Lone", REG_SZ, Bytes(std::u16string(1, char16_t(0xD800)) + u"\t"));
  // Texts at the edge of needing no escape.
  Set(app, u"Plain", REG_SZ, Bytes(u" a~!"));
  Set(app, u"Del", REG_SZ, Bytes(u"x\u007f"));
  Set(app, u"Nul", REG_SZ, Bytes(std::u16string(u"a\0b", 3)));
  Set(app, u"Say \"hi\"", REG_SZ, Bytes(u"plain"));
  HKEY named = Create(HKEY_CURRENT_USER, u"Software\\Pravenor\\\u00DCn\u00EF");
  Set(named, u"k", REG_DWORD, Dword(1));
  RegCloseKey(named);
  HKEY empty = Create(HKEY_CURRENT_USER, u"Software\\Pravenor\\Empty");
  HKEY machine = Create(HKEY_LOCAL_MACHINE, u"Software\\A\\B");
  Set(machine, u"v", REG_SZ, Bytes(u""));
  RegCloseKey(app);
  RegCloseKey(empty);
  RegCloseKey(machine);
  ASSERT_EQ(ERROR_SUCCESS, pv::FlushRegistry());

  const char* expected =
      "; Pravenor registry, format 1\n"
      "; Written by Pravenor. Keys are [ROOT\\path] lines, each followed by its values.\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Pravenor\\Empty]\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Pravenor\\Settings]\n"
      "\"Name\"=sz:\"Tom \\\"T\\\" C:\\\\x\\n\xc3\xa9\"\n"
      "\"Count\"=dword:0000002a\n"
      "\"Blob\"=hex:01,ab,00\n"
      "@=sz:\"default\"\n"
      "\"Path\"=expand_sz:\"%HOME%/x\"\n"
      "\"List\"=multi_sz:\"a\",\"bc\"\n"
      "\"Big\"=qword:0807060504030201\n"
      "\"Odd\"=hex(4):01,02\n"
      "\"Lone\"=sz:\"\\ud800\\t\"\n"
      "\"Plain\"=sz:\" a~!\"\n"
      "\"Del\"=sz:\"x\\u007f\"\n"
      "\"Nul\"=sz:\"a\\0b\"\n"
      "\"Say \\\"hi\\\"\"=sz:\"plain\"\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Pravenor\\\xc3\x9cn\xc3\xaf]\n"
      "\"k\"=dword:00000001\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\Software\\A\\B]\n"
      "\"v\"=sz:\"\"\n";
  EXPECT_EQ(expected, ReadFile(pv::RegistryFilePath()));
  EXPECT_EQ(home.ConfigDir() + "/registry.txt", pv::RegistryFilePath());

  // A key's own text is the file's lines for it and what lies below it,
  // named as the file names the keys whatever case opened them; a root's
  // is everything under it, and a deleted key has none.
  const std::string file = expected;
  const size_t first = file.find("\n[HKEY_CURRENT_USER\\Software\\Pravenor\\Empty]");
  const size_t machineAt = file.find("\n[HKEY_LOCAL_MACHINE");
  HKEY pravenor = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\pravenor", 0, KEY_READ, &pravenor));
  EXPECT_EQ(pv::RegistryKeyText(pravenor), file.substr(first, machineAt - first));
  EXPECT_EQ(pv::RegistryKeyText(HKEY_LOCAL_MACHINE), file.substr(machineAt));
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Pravenor"));
  EXPECT_EQ(pv::RegistryKeyText(pravenor), "");
  RegCloseKey(pravenor);
}

// Every value reads back with its exact type and bytes after the file is
// read again from disk, names match without regard to case, and a string
// stored without its terminator gets one.
TEST(Registry, ValuesRoundTripThroughTheFile) {
  TempHome home;
  struct Case {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> data;
    std::vector<BYTE> expected;
  };
  std::u16string tricky = std::u16string(u"a\0b", 3) + u"\"\\;[x]=\r\n\u4e2d\U0001F600" + char16_t(0xDC00);
  std::vector<Case> cases = {
      {u"sz", REG_SZ, Bytes(tricky), Bytes(tricky)},
      {u"unterminated", REG_SZ, Bytes(u"abc", false), Bytes(u"abc")},
      {u"empty", REG_SZ, {}, Bytes(u"")},
      {u"expand", REG_EXPAND_SZ, Bytes(u"%TEMP%"), Bytes(u"%TEMP%")},
      {u"multi", REG_MULTI_SZ, Bytes(std::u16string(u"x\0y\0", 4)), Bytes(std::u16string(u"x\0y\0", 4))},
      {u"multi-empty-item", REG_MULTI_SZ, Bytes(std::u16string(u"x\0\0y\0", 5)), Bytes(std::u16string(u"x\0\0y\0", 5))},
      {u"dword", REG_DWORD, Dword(0xFFFFFFFF), Dword(0xFFFFFFFF)},
      {u"binary", REG_BINARY, {0, 1, 2, 255}, {0, 1, 2, 255}},
      {u"binary-empty", REG_BINARY, {}, {}},
      {u"custom-type", 0x12345, {9, 8}, {9, 8}},
      {u"", REG_SZ, Bytes(u"the default value"), Bytes(u"the default value")},
      {u"=[name] \"quoted\"", REG_DWORD, Dword(7), Dword(7)},
  };
  HKEY k = Create(HKEY_CURRENT_USER, u"Software\\Odd [Key] %41\\Sub");
  for (const auto& c : cases) Set(k, c.name, c.type, c.data);
  RegCloseKey(k);
  ASSERT_EQ(ERROR_SUCCESS, pv::FlushRegistry());
  pv::ResetRegistryForTests();

  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\odd [key] %41\\sub", 0, KEY_READ, &k));
  for (const auto& c : cases) {
    SCOPED_TRACE(pv::sys::ToUtf8(c.name));
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_TRUE(Query(k, c.name, &type, &data));
    EXPECT_EQ(c.type, type);
    EXPECT_EQ(c.expected, data);
  }
  DWORD type = 0;
  std::vector<BYTE> data;
  EXPECT_TRUE(Query(k, u"DWORD", &type, &data));
  RegCloseKey(k);
}

// The buffer and error rules callers depend on.
TEST(Registry, QueryEnumerateAndErrorRules) {
  TempHome home;
  HKEY k = Create(HKEY_CURRENT_USER, u"Software\\T");
  Set(k, u"s", REG_SZ, Bytes(u"hello"));  // 12 bytes
  Set(k, u"longer-name", REG_DWORD, Dword(1));
  HKEY sub = Create(k, u"b-sub");
  RegCloseKey(Create(k, u"A-sub\\deeper"));

  DWORD type = 0, size = 0;
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(k, u"s", nullptr, &type, nullptr, &size));
  EXPECT_EQ(12u, size);
  BYTE small[4];
  size = sizeof small;
  EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExW(k, u"s", nullptr, &type, small, &size));
  EXPECT_EQ(12u, size);
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExW(k, u"missing", nullptr, &type, nullptr, &size));
  HKEY none = HKEY_CURRENT_USER;
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Nope", 0, KEY_READ, &none));
  EXPECT_EQ(nullptr, none);

  // Subkeys come in name order without regard to case.
  WCHAR name[32];
  DWORD chars = 32;
  ASSERT_EQ(ERROR_SUCCESS, RegEnumKeyExW(k, 0, name, &chars, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(std::u16string(u"A-sub"), name);
  EXPECT_EQ(5u, chars);
  chars = 32;
  ASSERT_EQ(ERROR_SUCCESS, RegEnumKeyExW(k, 1, name, &chars, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(std::u16string(u"b-sub"), name);
  chars = 32;
  EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumKeyExW(k, 2, name, &chars, nullptr, nullptr, nullptr, nullptr));
  chars = 3;
  EXPECT_EQ(ERROR_MORE_DATA, RegEnumKeyExW(k, 0, name, &chars, nullptr, nullptr, nullptr, nullptr));

  // Values come in the order they were set.
  chars = 32;
  size = 0;
  ASSERT_EQ(ERROR_SUCCESS, RegEnumValueW(k, 1, name, &chars, nullptr, &type, nullptr, &size));
  EXPECT_EQ(std::u16string(u"longer-name"), name);
  EXPECT_EQ(REG_DWORD, type);
  EXPECT_EQ(4u, size);

  DWORD subKeys = 0, maxSub = 0, values = 0, maxName = 0, maxData = 0;
  ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &values, &maxName,
                                            &maxData, nullptr, nullptr));
  EXPECT_EQ(2u, subKeys);
  EXPECT_EQ(5u, maxSub);
  EXPECT_EQ(2u, values);
  EXPECT_EQ(11u, maxName);
  EXPECT_EQ(12u, maxData);

  // A key with subkeys is not deleted by RegDeleteKey; the recursive delete does it.
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyW(k, u"A-sub"));
  EXPECT_EQ(ERROR_SUCCESS, SHDeleteKeyW(k, u"A-sub"));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, SHDeleteKeyW(k, u"A-sub"));
  // A handle to a deleted key reports it.
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyW(k, u"b-sub"));
  EXPECT_EQ(ERROR_KEY_DELETED, RegSetValueExW(sub, u"x", 0, REG_DWORD, Dword(1).data(), 4));
  RegCloseKey(sub);
  EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(sub));

  // A read-only handle cannot change values.
  HKEY ro = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\T", 0, KEY_READ, &ro));
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegSetValueExW(ro, u"x", 0, REG_DWORD, Dword(1).data(), 4));
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteValueW(ro, u"s"));
  RegCloseKey(ro);

  DWORD disposition = 0;
  HKEY again = nullptr;
  ASSERT_EQ(ERROR_SUCCESS,
            RegCreateKeyExW(HKEY_CURRENT_USER, u"software\\t", 0, nullptr, 0, KEY_READ, nullptr, &again, &disposition));
  EXPECT_EQ(REG_OPENED_EXISTING_KEY, disposition);
  RegCloseKey(again);
  EXPECT_EQ(ERROR_BAD_PATHNAME,
            RegCreateKeyExW(HKEY_CURRENT_USER, u"\\lead", 0, nullptr, 0, KEY_READ, nullptr, &again, nullptr));
  EXPECT_EQ(ERROR_INVALID_PARAMETER,
            RegCreateKeyExW(HKEY_CURRENT_USER, u"a\\\\b", 0, nullptr, 0, KEY_READ, nullptr, &again, nullptr));
  RegCloseKey(k);
}

void KillSelf(const char*) { ::kill(::getpid(), SIGKILL); }

// A writer killed after writing its temporary file but before the rename
// leaves the previous file exactly as it was.
TEST(Registry, WriterKilledBeforeRenameLeavesTheOldFile) {
  TempHome home;
  HKEY k = Create(HKEY_CURRENT_USER, u"Software\\Crash");
  Set(k, u"v", REG_DWORD, Dword(1));
  ASSERT_EQ(ERROR_SUCCESS, RegFlushKey(k));
  std::string before = ReadFile(pv::RegistryFilePath());

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    pv::sys::SetAtomicWriteHookForTests(&KillSelf);
    DWORD two = 2;
    RegSetValueExW(k, u"v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&two), 4);
    RegFlushKey(k);
    ::_exit(0);  // not reached
  }
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(before, ReadFile(pv::RegistryFilePath()));

  auto leftovers = [&] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(home.ConfigDir()))
      n += e.path().filename().string().starts_with("registry.txt.tmp-");
    return n;
  };
  EXPECT_EQ(1, leftovers());  // the dead writer's temporary file

  pv::ResetRegistryForTests();
  HKEY again = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Crash", 0, KEY_READ, &again));
  EXPECT_EQ(0, leftovers());  // cleared when the registry is read again
  DWORD type, data = 0, size = 4;
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(again, u"v", nullptr, &type, reinterpret_cast<BYTE*>(&data), &size));
  EXPECT_EQ(1u, data);
  RegCloseKey(again);
  RegCloseKey(k);
}

// A process killed while it asked whether the disk takes the settings
// leaves its probe file beside them; the next read of the settings removes
// it, and leaves the probe of a process still running (it is in use).
TEST(Registry, AProbeOfAKilledProcessIsRemovedWhenTheSettingsAreReadAgain) {
  TempHome home;
  HKEY k = Create(HKEY_CURRENT_USER, u"Software\\Probe");
  Set(k, u"v", REG_DWORD, Dword(1));
  ASSERT_EQ(ERROR_SUCCESS, RegFlushKey(k));
  RegCloseKey(k);

  // One process killed in its probe, one still running.
  const pid_t killed = ::fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    ::kill(::getpid(), SIGKILL);
    ::_exit(0);  // not reached
  }
  int status = 0;
  ASSERT_EQ(killed, ::waitpid(killed, &status, 0));
  int hold[2];
  ASSERT_EQ(0, ::pipe(hold));
  const pid_t running = ::fork();
  ASSERT_GE(running, 0);
  if (running == 0) {
    ::close(hold[1]);
    char c;
    while (::read(hold[0], &c, 1) > 0) {
    }
    ::_exit(0);
  }
  ::close(hold[0]);
  const std::string dead = pv::RegistryFilePath() + ".probe-" + std::to_string(killed);
  const std::string live = pv::RegistryFilePath() + ".probe-" + std::to_string(running);
  for (const std::string& probe : {dead, live}) ASSERT_EQ(0, ::close(::open(probe.c_str(), O_CREAT | O_WRONLY, 0600)));

  pv::ResetRegistryForTests();
  HKEY again = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Probe", 0, KEY_READ, &again));
  RegCloseKey(again);
  EXPECT_FALSE(std::filesystem::exists(dead));
  EXPECT_TRUE(std::filesystem::exists(live));

  ::close(hold[1]);
  ASSERT_EQ(running, ::waitpid(running, &status, 0));
}

// A damaged file loses only the lines that do not read: every value that
// reads is kept, a copy of the file as it was is saved beside it, one
// message goes to stderr and the program is told once. The next flush
// rewrites the file from what was read, so the damage is found once.
TEST(Registry, DamagedLinesCostOnlyThemselves) {
  const std::string header = "; Pravenor registry, format 1\n";
  struct Case {
    const char* name;
    std::string text;
    std::vector<const char16_t*> kept;  // values of HKEY_CURRENT_USER\A that read (each dword 1)
    std::vector<const char16_t*> lost;
    const char* reason;
    unsigned linesLeftOut;
  };
  const std::vector<Case> cases = {
      {"no header", "[HKEY_CURRENT_USER\\A]\n\"x\"=dword:00000001\n", {u"x"}, {}, "not the registry header", 0},
      {"bad value",
       header + "[HKEY_CURRENT_USER\\A]\n\"x\"=dword:12\n\"y\"=dword:00000001\n\"z\"=sz:\"open\n\"w\"=dword:00000001\n",
       {u"y", u"w"},
       {u"x", u"z"},
       "line 3: bad value line",
       2},
      {"value before key",
       header + "\"x\"=sz:\"a\"\n[HKEY_CURRENT_USER\\A]\n\"y\"=dword:00000001\n",
       {u"y"},
       {u"x"},
       "line 2: value before any key",
       1},
      {"unknown root",
       header + "[HKEY_NOWHERE\\A]\n\"x\"=dword:00000001\n[HKEY_CURRENT_USER\\A]\n\"y\"=dword:00000001\n",
       {u"y"},
       {u"x"},
       "line 2: bad key path",
       2},
      {"unterminated key",
       header + "[HKEY_CURRENT_USER\\A]\n\"y\"=dword:00000001\n[HKEY_CURRENT_USER\\A\n\"x\"=dword:00000001\n",
       {u"y"},
       {u"x"},
       "line 4: unterminated key line",
       2},
      {"binary junk", std::string("\x00\xff\xfe garbage", 11), {}, {}, "not the registry header", 1},
      // Key names no caller could make or open again: a null, a backslash,
      // more than 255 characters.
      {"null in a key name",
       header + "[HKEY_CURRENT_USER\\A%0000]\n\"x\"=dword:00000001\n[HKEY_CURRENT_USER\\A]\n\"y\"=dword:00000001\n",
       {u"y"},
       {},
       "line 2: bad key path",
       2},
      {"backslash in a key name",
       header + "[HKEY_CURRENT_USER\\A%005cB]\n\"x\"=dword:00000001\n[HKEY_CURRENT_USER\\A]\n\"y\"=dword:00000001\n",
       {u"y"},
       {},
       "line 2: bad key path",
       2},
      {"long key name",
       header + "[HKEY_CURRENT_USER\\A\\" + std::string(256, 'n') +
           "]\n\"x\"=dword:00000001\n[HKEY_CURRENT_USER\\A]\n\"y\"=dword:00000001\n",
       {u"y"},
       {},
       "line 2: bad key path",
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome home;
    WriteFile(pv::RegistryFilePath(), c.text);
    testing::internal::CaptureStderr();
    HKEY k = nullptr;
    const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, u"A", 0, KEY_ALL_ACCESS, &k);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("damaged")) << err;
    EXPECT_NE(std::string::npos, err.find(c.reason)) << err;
    EXPECT_EQ(err.find("Pravenor:"), err.rfind("Pravenor:")) << "one message: " << err;
    if (c.kept.empty()) {
      EXPECT_EQ(ERROR_FILE_NOT_FOUND, opened);
    } else {
      ASSERT_EQ(ERROR_SUCCESS, opened);
    }
    for (const char16_t* name : c.kept) {
      DWORD type;
      std::vector<BYTE> data;
      EXPECT_TRUE(Query(k, name, &type, &data)) << pv::sys::ToUtf8(name);
      EXPECT_EQ(Dword(1), data);
    }
    for (const char16_t* name : c.lost) {
      DWORD type;
      std::vector<BYTE> data;
      EXPECT_FALSE(k && Query(k, name, &type, &data)) << pv::sys::ToUtf8(name);
    }
    if (k) RegCloseKey(k);

    // The copy holds the file as it was; the file itself is still there.
    std::vector<std::string> copies;
    for (const auto& e : std::filesystem::directory_iterator(home.ConfigDir()))
      if (e.path().filename().string().starts_with("registry.txt.corrupt-")) copies.push_back(e.path().string());
    ASSERT_EQ(1u, copies.size());
    EXPECT_EQ(c.text, ReadFile(copies[0]));
    EXPECT_EQ(0600u, static_cast<unsigned>(std::filesystem::status(copies[0]).permissions()) & 0777u);

    // Told once.
    pv::RegistryDamage damage;
    ASSERT_TRUE(pv::TakeRegistryDamage(&damage));
    EXPECT_EQ(pv::RegistryFilePath(), damage.file);
    EXPECT_EQ(copies[0], damage.copy);
    EXPECT_NE(std::string::npos, damage.reason.find(c.reason)) << damage.reason;
    EXPECT_EQ(c.linesLeftOut, damage.linesLeftOut);
    EXPECT_FALSE(pv::TakeRegistryDamage(&damage));

    // The next flush rewrites the file from what was read; read again, it
    // is whole, nothing more is copied and nothing is told.
    ASSERT_EQ(ERROR_SUCCESS, pv::FlushRegistry());
    pv::ResetRegistryForTests();
    testing::internal::CaptureStderr();
    HKEY again = nullptr;
    const LONG reopened = RegOpenKeyExW(HKEY_CURRENT_USER, u"A", 0, KEY_READ, &again);
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_FALSE(pv::TakeRegistryDamage(&damage));
    EXPECT_EQ(c.kept.empty() ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS, reopened);
    for (const char16_t* name : c.kept) {
      DWORD type;
      std::vector<BYTE> data;
      EXPECT_TRUE(again && Query(again, name, &type, &data)) << pv::sys::ToUtf8(name);
    }
    if (again) RegCloseKey(again);
    int copiesNow = 0;
    for (const auto& e : std::filesystem::directory_iterator(home.ConfigDir()))
      if (e.path().filename().string().starts_with("registry.txt.corrupt-")) ++copiesNow;
    EXPECT_EQ(1, copiesNow);
  }
}

// Another process's changes are seen and not lost when this one writes.
TEST(Registry, SecondProcessChangesAreMergedNotLost) {
  TempHome home;
  HKEY k = Create(HKEY_CURRENT_USER, u"Software\\Shared");
  Set(k, u"mine", REG_DWORD, Dword(1));
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DWORD v = 2;
    HKEY c = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &c, nullptr);
    LONG r = RegSetValueExW(c, u"theirs", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
    RegFlushKey(c);
    RegCloseKey(c);
    ::_exit(r == ERROR_SUCCESS ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  Set(k, u"mine2", REG_DWORD, Dword(3));
  ASSERT_EQ(ERROR_SUCCESS, RegFlushKey(k));
  DWORD type;
  std::vector<BYTE> data;
  ASSERT_TRUE(Query(k, u"theirs", &type, &data));
  EXPECT_EQ(Dword(2), data);
  std::string text = ReadFile(pv::RegistryFilePath());
  EXPECT_NE(std::string::npos, text.find("\"theirs\"=dword:00000002"));
  EXPECT_NE(std::string::npos, text.find("\"mine2\"=dword:00000003"));
  RegCloseKey(k);
}

// Changes waiting in a batch are laid over a file another process wrote
// meanwhile in the order they were made: a value set twice keeps its last
// value, a value set then deleted stays deleted, a key emptied then
// refilled holds only what came after, and the other process's own values
// stay.
TEST(Registry, WaitingChangesAreLaidOverAnotherProcessesFileInOrder) {
  TempHome home;
  HKEY k = Create(HKEY_CURRENT_USER, u"Software\\Order");
  HKEY x = Create(HKEY_CURRENT_USER, u"Software\\Order\\X");
  Set(x, u"old", REG_DWORD, Dword(1));
  ASSERT_EQ(ERROR_SUCCESS, RegFlushKey(k));
  {
    pv::RegistryWriteBatch batch;
    Set(k, u"a", REG_DWORD, Dword(1));
    Set(k, u"a", REG_DWORD, Dword(2));
    Set(k, u"b", REG_DWORD, Dword(1));
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueW(k, u"b"));
    Set(x, u"c", REG_DWORD, Dword(1));
    ASSERT_EQ(ERROR_SUCCESS, static_cast<LONG>(SHDeleteKeyW(k, u"X")));
    HKEY again = Create(HKEY_CURRENT_USER, u"Software\\Order\\X");
    Set(again, u"d", REG_DWORD, Dword(4));
    RegCloseKey(again);

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      pv::ResetRegistryForTests();  // not the parent's waiting changes
      HKEY c = nullptr, cx = nullptr;
      LONG r =
          RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Order", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &c, nullptr);
      r |= RegCreateKeyExW(c, u"X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &cx, nullptr);
      const DWORD nine = 9;
      r |= RegSetValueExW(c, u"b", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&nine), 4);
      r |= RegSetValueExW(c, u"theirs", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&nine), 4);
      r |= RegSetValueExW(cx, u"e", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&nine), 4);
      r |= RegFlushKey(c);
      ::_exit(r == ERROR_SUCCESS ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  RegCloseKey(x);
  RegCloseKey(k);

  pv::ResetRegistryForTests();  // what the file holds
  k = Create(HKEY_CURRENT_USER, u"Software\\Order");
  x = Create(HKEY_CURRENT_USER, u"Software\\Order\\X");
  DWORD type;
  std::vector<BYTE> data;
  ASSERT_TRUE(Query(k, u"a", &type, &data));
  EXPECT_EQ(Dword(2), data);
  EXPECT_FALSE(Query(k, u"b", &type, &data));
  ASSERT_TRUE(Query(k, u"theirs", &type, &data));
  EXPECT_EQ(Dword(9), data);
  ASSERT_TRUE(Query(x, u"d", &type, &data));
  EXPECT_EQ(Dword(4), data);
  for (const char16_t* gone : {u"old", u"c", u"e"}) EXPECT_FALSE(Query(x, gone, &type, &data)) << pv::sys::ToUtf8(gone);
  RegCloseKey(x);
  RegCloseKey(k);
}

// A write batch keeps the file unchanged until it ends, then writes every
// value once; reads inside the batch see the new values.
TEST(Registry, WriteBatchDefersTheFileUntilItEnds) {
  TempHome home;
  HKEY k = Create(HKEY_CURRENT_USER, u"Software\\Batch");
  std::string before = ReadFile(pv::RegistryFilePath());
  {
    pv::RegistryWriteBatch batch;
    for (DWORD i = 0; i < 200; ++i) {
      std::u16string name = u"v" + pv::sys::FromUtf8(std::to_string(i));
      Set(k, name.c_str(), REG_DWORD, Dword(i));
    }
    DWORD type;
    std::vector<BYTE> data;
    ASSERT_TRUE(Query(k, u"v199", &type, &data));
    EXPECT_EQ(Dword(199), data);
    EXPECT_EQ(before, ReadFile(pv::RegistryFilePath()));
  }
  std::string after = ReadFile(pv::RegistryFilePath());
  EXPECT_NE(std::string::npos, after.find("\"v0\"=dword:00000000"));
  EXPECT_NE(std::string::npos, after.find("\"v199\"=dword:000000c7"));
  RegCloseKey(k);
}

// A flush asked by another thread (a note written from a worker) while a
// batch is half made writes none of the batch: the file takes it whole at
// its end, with the other thread's own change. The flushing thread says
// when it would wait, or has returned; the file is looked at then.
TEST(Registry, AnotherThreadsFlushWritesNoHalfBatch) {
  const struct {
    const char* name;
    std::function<void()> flush;
  } kFlushes[] = {
      {"RegFlushKey", [] { EXPECT_EQ(ERROR_SUCCESS, RegFlushKey(HKEY_CURRENT_USER)); }},
      {"RegistryCanSave", [] { EXPECT_TRUE(pv::RegistryCanSave()); }},
  };
  for (const auto& c : kFlushes) {
    SCOPED_TRACE(c.name);
    TempHome home;
    HKEY k = Create(HKEY_CURRENT_USER, u"Software\\Whole");
    Set(k, u"note", REG_DWORD, Dword(1));
    ASSERT_EQ(ERROR_SUCCESS, RegFlushKey(k));
    std::mutex m;
    std::condition_variable cv;
    bool flushing = false;  // the other thread waits in its flush, or is past it
    auto tell = [&] {
      std::lock_guard<std::mutex> hold(m);
      flushing = true;
      cv.notify_all();
    };
    pv::SetRegistryFlushWaitHookForTesting(tell);
    std::string midway;
    std::thread other;
    // Joined once the batch has ended, however the block is left.
    struct Join {
      std::thread& t;
      ~Join() {
        if (t.joinable()) t.join();
      }
    } join{other};
    {
      pv::RegistryWriteBatch batch;
      Set(k, u"first", REG_DWORD, Dword(1));
      other = std::thread([&] {
        Set(k, u"note", REG_DWORD, Dword(2));
        c.flush();
        tell();
      });
      {
        std::unique_lock<std::mutex> hold(m);
        cv.wait(hold, [&] { return flushing; });
      }
      midway = ReadFile(pv::RegistryFilePath());
      Set(k, u"second", REG_DWORD, Dword(2));
    }
    other.join();
    pv::SetRegistryFlushWaitHookForTesting(nullptr);
    EXPECT_EQ(std::string::npos, midway.find("\"first\"")) << midway;
    const std::string after = ReadFile(pv::RegistryFilePath());
    for (const char* line : {"\"first\"=dword:00000001", "\"second\"=dword:00000002", "\"note\"=dword:00000002"})
      EXPECT_NE(std::string::npos, after.find(line)) << line << "\n" << after;
    RegCloseKey(k);
  }
}

// Processes writing the registry at the same time lose nothing.
TEST(Registry, ConcurrentWritersLoseNothing) {
  TempHome home;
  constexpr int kWriters = 4, kValues = 10;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      HKEY k = nullptr;
      bool ok = RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Many", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                                nullptr) == ERROR_SUCCESS;
      for (int v = 0; v < kValues; ++v) {
        std::u16string name = pv::sys::FromUtf8("w" + std::to_string(w) + "v" + std::to_string(v));
        DWORD data = static_cast<DWORD>(w * 100 + v);
        ok = RegSetValueExW(k, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&data), 4) == ERROR_SUCCESS && ok;
      }
      ok = RegFlushKey(k) == ERROR_SUCCESS && ok;
      ok = RegCloseKey(k) == ERROR_SUCCESS && ok;
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(child);
  }
  for (pid_t c : children) {
    int status = 0;
    ASSERT_EQ(c, ::waitpid(c, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  HKEY k = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Many", 0, KEY_READ, &k));
  DWORD count = 0;
  ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr,
                                            nullptr, nullptr, nullptr));
  EXPECT_EQ(static_cast<DWORD>(kWriters * kValues), count);
  RegCloseKey(k);
}

}  // namespace

namespace {

const char kHeaderLine[] = "; Pravenor registry, format 1\n";

bool FailEveryRead(const char*) { return true; }

// Counts the files moved aside in the configuration folder.
int MovedAsideCount(const TempHome& home) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(home.ConfigDir()))
    if (e.path().filename().string().starts_with("registry.txt.corrupt-")) ++n;
  return n;
}

}  // namespace

// A registry file that exists but cannot be read is reported and kept as
// it is: reads give nothing and every change is refused, so it is never
// replaced by a file holding only the change. Once it reads again, its
// values are all there.
TEST(Registry, UnreadableFileIsKeptAndNeverOverwritten) {
  TempHome home;
  const std::string text = std::string(kHeaderLine) + "\n[HKEY_CURRENT_USER\\Software\\Kept]\n\"a\"=dword:00000007\n";
  WriteFile(pv::RegistryFilePath(), text);
  pv::sys::SetReadFailureHookForTests(&FailEveryRead);
  testing::internal::CaptureStderr();
  HKEY k = nullptr;
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kept", 0, KEY_READ, &k));
  EXPECT_EQ(static_cast<LONG>(ERROR_CANTREAD),
            RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr));
  {
    pv::RegistryWriteBatch batch;
    EXPECT_EQ(static_cast<LONG>(ERROR_CANTREAD), RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\New", 0, nullptr, 0,
                                                                 KEY_ALL_ACCESS, nullptr, &k, nullptr));
  }
  std::string err = testing::internal::GetCapturedStderr();
  pv::sys::SetReadFailureHookForTests(nullptr);
  EXPECT_NE(std::string::npos, err.find("could not be read")) << err;
  EXPECT_EQ(std::string::npos, err.find("could not be read", err.find("could not be read") + 1)) << "reported once";
  EXPECT_EQ(text, ReadFile(pv::RegistryFilePath()));
  EXPECT_EQ(0, MovedAsideCount(home));

  // Readable again: the values come back and changes are saved beside them.
  HKEY kept = Create(HKEY_CURRENT_USER, u"Software\\Kept");
  DWORD type;
  std::vector<BYTE> data;
  ASSERT_TRUE(Query(kept, u"a", &type, &data));
  EXPECT_EQ(Dword(7), data);
  Set(kept, u"b", REG_DWORD, Dword(8));
  RegCloseKey(kept);
  ASSERT_EQ(ERROR_SUCCESS, pv::FlushRegistry());
  std::string after = ReadFile(pv::RegistryFilePath());
  EXPECT_NE(std::string::npos, after.find("\"a\"=dword:00000007"));
  EXPECT_NE(std::string::npos, after.find("\"b\"=dword:00000008"));
}

// Bytes that are not UTF-8 (in names and in texts) read as the units
// U+DC80-U+DCFF and are written back as the same bytes when the file is
// rewritten for another change.
TEST(Registry, UndecodableBytesAreKept) {
  TempHome home;
  const std::string keyLine = "[HKEY_CURRENT_USER\\Software\\Caf\xE9]";
  const std::string valueLine = "\"n\xFF\"=sz:\"x\xE9\xC3 \xED\xA0\x80\"";
  WriteFile(pv::RegistryFilePath(), std::string(kHeaderLine) + "\n" + keyLine + "\n" + valueLine + "\n");
  HKEY k = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Caf\xDCE9", 0, KEY_ALL_ACCESS, &k));
  DWORD type;
  std::vector<BYTE> data;
  ASSERT_TRUE(Query(k, u"n\xDCFF", &type, &data));
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
  EXPECT_EQ(Bytes(u"x\xDCE9\xDCC3 \xDCED\xDCA0\xDC80"), data);
  Set(k, u"other", REG_DWORD, Dword(1));
  RegCloseKey(k);
  std::string text = ReadFile(pv::RegistryFilePath());
  EXPECT_NE(std::string::npos, text.find(keyLine + "\n" + valueLine + "\n")) << text;
  EXPECT_EQ(std::string::npos, text.find("\xEF\xBF\xBD"));  // no replacement characters
}

// Subkeys enumerate by index in name order however the indexes come:
// forwards, backwards, again, and with keys made and deleted between two
// calls, each index answers what a fresh enumeration answers there.
TEST(Registry, SubkeyIndexesAnswerTheKeyAtThatPlaceWhateverCameBefore) {
  TempHome home;
  HKEY k = Create(HKEY_CURRENT_USER, u"Software\E");
  std::set<std::u16string> names;
  for (int i = 0; i < 300; ++i) {
    char16_t name[8] = {u'k', char16_t(u'0' + i / 100), char16_t(u'0' + i / 10 % 10), char16_t(u'0' + i % 10), 0};
    RegCloseKey(Create(k, name));
    names.insert(name);
  }
  const auto at = [&](DWORD index) {
    WCHAR name[32];
    DWORD chars = 32;
    return RegEnumKeyExW(k, index, name, &chars, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS
               ? std::u16string(name)
               : std::u16string(u"(none)");
  };
  const auto expected = [&](DWORD index) {
    auto it = names.begin();
    if (index >= names.size()) return std::u16string(u"(none)");
    std::advance(it, index);
    return *it;
  };
  for (DWORD i = 0; i <= 300; ++i) ASSERT_EQ(expected(i), at(i)) << "forwards " << i;
  for (DWORD i = 300; i-- > 0;) ASSERT_EQ(expected(i), at(i)) << "backwards " << i;
  for (DWORD i = 0; i < 100; i += 7) ASSERT_EQ(expected(i), at(i)) << "skipping " << i;
  // A key made before the place reached, then one deleted before it.
  ASSERT_EQ(expected(100), at(100));
  RegCloseKey(Create(k, u"k0005"));
  names.insert(u"k0005");
  EXPECT_EQ(u"k099", at(100));
  EXPECT_EQ(u"k100", at(101));
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyW(k, u"k050"));
  names.erase(u"k050");
  for (DWORD i = 101; i <= 301; ++i) ASSERT_EQ(expected(i), at(i)) << "after the changes " << i;
  RegCloseKey(k);
}

// Keys nest at most 512 levels. A key nested deeper (100,000 levels) in a
// file is damaged: it is left out and the file copied aside with a
// message instead of crashing the program.
TEST(Registry, NestingIsBoundedAndADeeperKeyIsLeftOut) {
  TempHome home;
  std::string deep = std::string(kHeaderLine) + "[HKEY_CURRENT_USER";
  for (int i = 0; i < 100000; ++i) deep += "\\a";
  deep += "]\n\"v\"=dword:00000001\n";
  WriteFile(pv::RegistryFilePath(), deep);
  testing::internal::CaptureStderr();
  HKEY k = nullptr;
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_CURRENT_USER, u"a", 0, KEY_READ, &k));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, err.find("deeper than 512")) << err.substr(0, 300);
  EXPECT_EQ(1, MovedAsideCount(home));
  EXPECT_TRUE(pv::TakeRegistryDamage(nullptr));

  std::u16string path512, path513;
  for (int i = 0; i < 512; ++i) path512 += i ? u"\\k" : u"k";
  path513 = path512 + u"\\k";
  EXPECT_EQ(static_cast<LONG>(ERROR_INVALID_PARAMETER),
            RegCreateKeyExW(HKEY_CURRENT_USER, path513.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr));
  HKEY leaf = Create(HKEY_CURRENT_USER, path512.c_str());
  Set(leaf, u"v", REG_DWORD, Dword(2));
  RegCloseKey(leaf);
  ASSERT_EQ(ERROR_SUCCESS, pv::FlushRegistry());
  // The deepest key survives a fresh read of the file.
  pv::ResetRegistryForTests();
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, path512.c_str(), 0, KEY_READ, &leaf));
  DWORD type;
  std::vector<BYTE> data;
  EXPECT_TRUE(Query(leaf, u"v", &type, &data));
  RegCloseKey(leaf);
  EXPECT_EQ(1, MovedAsideCount(home));
}

// A change made inside a batch that could never reach the disk (the
// configuration folder cannot be made) fails at once instead of being
// answered as stored.
TEST(Registry, BatchedChangeThatCannotBeSavedFails) {
  TempHome home;
  WriteFile(home.path() + "/blocker", "a file where a folder should be");
  pvtest::EnvScope blocked("XDG_CONFIG_HOME", home.path() + "/blocker/config");
  pv::ResetRegistryForTests();
  HKEY k = nullptr;
  testing::internal::CaptureStderr();
  {
    pv::RegistryWriteBatch batch;
    EXPECT_EQ(static_cast<LONG>(ERROR_CANTWRITE), RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Lost", 0, nullptr, 0,
                                                                  KEY_ALL_ACCESS, nullptr, &k, nullptr));
  }
  // Unbatched, the same change fails as it always did.
  EXPECT_EQ(static_cast<LONG>(ERROR_CANTWRITE),
            RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Lost", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Lost", 0, KEY_READ, &k));
}

// Settings that cannot be saved (a folder that takes no files, a full
// disk): RegistryCanSave says so before anything depends on a write, and
// the first trouble, with its place and the system's reason, is answered
// once, however often it comes back. Where they can be saved, asking writes
// nothing to the file.
TEST(Registry, SettingsThatCannotBeSavedAreAnsweredOnceWithTheirPlaceAndReason) {
  struct Case {
    const char* what;
    bool readOnlyFolder;
    const char* reason;  // for the full disk
  };
  for (const Case& c : {Case{"a read-only folder", true, nullptr}, Case{"a full disk", false, "No space left on device"}}) {
    SCOPED_TRACE(c.what);
    TempHome home;
    HKEY k = Create(HKEY_CURRENT_USER, u"Software\\Kept");
    Set(k, u"v", REG_DWORD, Dword(1));
    ASSERT_EQ(ERROR_SUCCESS, pv::FlushRegistry());
    const unsigned long writes = pv::RegistryFileWritesForTests();
    EXPECT_TRUE(pv::RegistryCanSave());
    EXPECT_EQ(writes, pv::RegistryFileWritesForTests());
    EXPECT_FALSE(pv::TakeRegistryWriteTrouble(nullptr));

    std::optional<pvtest::ReadOnlyForTest> readOnly;
    if (c.readOnlyFolder) {
      readOnly.emplace(home.ConfigDir());
      if (!readOnly->Made()) GTEST_SKIP() << "no way to make a folder read-only here";
    }
    pv::SimulateRegistryFullDiskForTesting(!c.readOnlyFolder);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(pv::RegistryCanSave());
    pv::RegistryWriteTrouble trouble;
    ASSERT_TRUE(pv::TakeRegistryWriteTrouble(&trouble));
    EXPECT_EQ(trouble.file, c.readOnlyFolder ? home.ConfigDir() : pv::RegistryFilePath());
    if (c.reason) {
      EXPECT_EQ(trouble.reason, c.reason);
    }
    EXPECT_FALSE(trouble.reason.empty());
    // Once: a change refused or a write that fails again is not told again.
    const std::vector<BYTE> two = Dword(2);
    EXPECT_EQ(RegSetValueExW(k, u"v", 0, REG_DWORD, two.data(), 4),
              c.readOnlyFolder ? static_cast<LONG>(ERROR_CANTWRITE) : static_cast<LONG>(ERROR_SUCCESS));
    pv::FlushRegistry();
    EXPECT_FALSE(pv::RegistryCanSave());
    EXPECT_FALSE(pv::TakeRegistryWriteTrouble(nullptr));
    testing::internal::GetCapturedStderr();
    pv::SimulateRegistryFullDiskForTesting(false);
    readOnly.reset();
    // The disk takes files again: what is held is written.
    EXPECT_TRUE(pv::RegistryCanSave());
    RegCloseKey(k);
  }
}

// Changes wait in memory (reads see them) and are written together, one
// rewrite per flush: idle time (pv::FlushRegistry), RegFlushKey, a batch's
// end and the program's exit. Closing keys does not write, so a save that
// sets and closes many keys costs one write. A process killed between
// flushes loses only the changes since the last one, and the file it leaves
// is whole.
bool FileHas(const std::string& text) { return ReadFile(pv::RegistryFilePath()).find(text) != std::string::npos; }

TEST(Registry, ClosedKeysWaitForOneWriteAtTheNextFlush) {
  TempHome home;
  const unsigned long start = pv::RegistryFileWritesForTests();
  constexpr DWORD kValues = 20;
  for (DWORD i = 0; i < kValues; ++i) {
    std::u16string path = u"Software\\Flush\\k" + pv::sys::FromUtf8(std::to_string(i % 4));
    HKEY k = Create(HKEY_CURRENT_USER, path.c_str());
    std::u16string name = u"v" + pv::sys::FromUtf8(std::to_string(i));
    Set(k, name.c_str(), REG_DWORD, Dword(i));
    ASSERT_EQ(ERROR_SUCCESS, RegCloseKey(k));
  }
  EXPECT_EQ(start, pv::RegistryFileWritesForTests());
  EXPECT_FALSE(std::filesystem::exists(pv::RegistryFilePath()));
  // Another handle reads what waits.
  HKEY reader = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Flush\\k3", 0, KEY_READ, &reader));
  DWORD type;
  std::vector<BYTE> data;
  ASSERT_TRUE(Query(reader, u"v19", &type, &data));
  EXPECT_EQ(Dword(19), data);
  RegCloseKey(reader);

  struct Flush {
    const char* how;
    std::function<LONG()> flush;
  };
  const std::vector<Flush> flushes = {
      {"idle time", [] { return pv::FlushRegistry(); }},
      {"RegFlushKey",
       [] {
         HKEY k = Create(HKEY_CURRENT_USER, u"Software\\Flush");
         LONG r = RegFlushKey(k);
         RegCloseKey(k);
         return r;
       }},
      {"a batch's end",
       [] {
         { pv::RegistryWriteBatch batch; }
         return static_cast<LONG>(ERROR_SUCCESS);
       }},
  };
  DWORD next = kValues;
  bool first = true;
  for (const auto& f : flushes) {
    SCOPED_TRACE(f.how);
    if (!first) {  // the first round flushes the values set above
      HKEY k = Create(HKEY_CURRENT_USER, u"Software\\Flush\\k0");
      std::u16string name = u"v" + pv::sys::FromUtf8(std::to_string(next++));
      Set(k, name.c_str(), REG_DWORD, Dword(next));
      RegCloseKey(k);
    }
    first = false;
    const unsigned long before = pv::RegistryFileWritesForTests();
    ASSERT_EQ(ERROR_SUCCESS, f.flush());
    EXPECT_EQ(before + 1, pv::RegistryFileWritesForTests());
    EXPECT_TRUE(FileHas("\"v" + std::to_string(next - 1) + "\"=dword:")) << ReadFile(pv::RegistryFilePath());
    // Nothing waits any more: a second flush writes nothing.
    ASSERT_EQ(ERROR_SUCCESS, pv::FlushRegistry());
    EXPECT_EQ(before + 1, pv::RegistryFileWritesForTests());
  }
  for (DWORD i = 0; i < kValues; ++i) EXPECT_TRUE(FileHas("\"v" + std::to_string(i) + "\"=dword:")) << i;
}

// A value set again to exactly what it holds is no change: no rewrite of
// the file, however often (a window's start stores back much of what it
// read). Any difference in bytes or type is a change and is written.
TEST(Registry, ValuesSetToWhatTheyHoldWriteNothing) {
  TempHome home;
  HKEY k = Create(HKEY_CURRENT_USER, u"Software\\Same");
  Set(k, u"n", REG_DWORD, Dword(7));
  Set(k, u"s", REG_SZ, Bytes(u"text", true));
  Set(k, u"b", REG_BINARY, {1, 2, 3});
  ASSERT_EQ(ERROR_SUCCESS, pv::FlushRegistry());
  struct Case {
    const char* what;
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> data;
    bool writes;
  };
  const std::vector<Case> cases = {
      {"the same number", u"n", REG_DWORD, Dword(7), false},
      {"the same number, the name in another case", u"N", REG_DWORD, Dword(7), false},
      {"the same text without its terminator", u"s", REG_SZ, Bytes(u"text", false), false},
      {"the same bytes", u"b", REG_BINARY, {1, 2, 3}, false},
      {"another number", u"n", REG_DWORD, Dword(8), true},
      {"the same bytes as another type", u"b", REG_NONE, {1, 2, 3}, true},
      {"one byte more", u"b", REG_NONE, {1, 2, 3, 4}, true},
      {"a new value", u"new", REG_DWORD, Dword(0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const unsigned long before = pv::RegistryFileWritesForTests();
    for (int i = 0; i < 3; ++i) Set(k, c.name, c.type, c.data);
    ASSERT_EQ(ERROR_SUCCESS, pv::FlushRegistry());
    EXPECT_EQ(before + (c.writes ? 1 : 0), pv::RegistryFileWritesForTests());
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_TRUE(Query(k, c.name, &type, &data));
    EXPECT_EQ(c.type, type);
  }
  RegCloseKey(k);
  // What the file holds is what was set last.
  pv::ResetRegistryForTests();
  HKEY again = Create(HKEY_CURRENT_USER, u"Software\\Same");
  DWORD type = 0;
  std::vector<BYTE> data;
  ASSERT_TRUE(Query(again, u"n", &type, &data));
  EXPECT_EQ(Dword(8), data);
  ASSERT_TRUE(Query(again, u"b", &type, &data));
  EXPECT_EQ(static_cast<DWORD>(REG_NONE), type);
  EXPECT_EQ((std::vector<BYTE>{1, 2, 3, 4}), data);
  RegCloseKey(again);
}

TEST(Registry, ACrashLosesOnlyTheUnflushedAndExitFlushes) {
  TempHome home;
  HKEY k = Create(HKEY_CURRENT_USER, u"Software\\Flush");
  Set(k, u"a", REG_DWORD, Dword(1));
  ASSERT_EQ(ERROR_SUCCESS, pv::FlushRegistry());
  ASSERT_TRUE(FileHas("\"a\"=dword:00000001"));

  pid_t killed = ::fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    DWORD v = 3;
    RegSetValueExW(k, u"c", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
    RegFlushKey(k);
    // The next batch is set and its keys closed, but never flushed.
    HKEY other = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Flush\\Later", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &other,
                    nullptr);
    v = 4;
    RegSetValueExW(other, u"d", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
    RegCloseKey(other);
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(killed, ::waitpid(killed, &status, 0));
  ASSERT_TRUE(WIFSIGNALED(status));
  std::string text = ReadFile(pv::RegistryFilePath());
  EXPECT_NE(std::string::npos, text.find("\"a\"=dword:00000001")) << text;
  EXPECT_NE(std::string::npos, text.find("\"c\"=dword:00000003")) << text;
  EXPECT_EQ(std::string::npos, text.find("\"d\"")) << text;
  EXPECT_EQ(std::string::npos, text.find("Later")) << text;

  pid_t exiting = ::fork();
  ASSERT_GE(exiting, 0);
  if (exiting == 0) {
    DWORD v = 5;
    HKEY c = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Flush", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &c, nullptr);
    RegSetValueExW(c, u"e", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
    RegCloseKey(c);
    std::exit(0);
  }
  ASSERT_EQ(exiting, ::waitpid(exiting, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_TRUE(FileHas("\"e\"=dword:00000005"));
  RegCloseKey(k);
}

// A handle keeps the key it found only while that key lives: once the key
// (or a parent) is deleted the handle answers ERROR_KEY_DELETED, and a key
// made again under the same path is found afresh.
// Whichever way a handle was made (a new key, an existing one opened or
// created again, below the root or below another handle), it never
// reaches a deleted key, and reaches the key made again under its name.
TEST(Registry, HandlesFollowDeletedAndRemadeKeys) {
  struct Case {
    const char* how;
    bool existing;
    std::function<HKEY()> open;
  };
  const std::vector<Case> cases = {
      {"a new key", false, [] { return Create(HKEY_CURRENT_USER, u"Software\\Gone\\Leaf"); }},
      {"an existing key created again", true, [] { return Create(HKEY_CURRENT_USER, u"software\\gone\\leaf"); }},
      {"an existing key opened", true,
       [] {
         HKEY k = nullptr;
         EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Gone\\Leaf", 0, KEY_ALL_ACCESS, &k));
         return k;
       }},
      {"an existing key opened below a handle", true,
       [] {
         HKEY parent = Create(HKEY_CURRENT_USER, u"Software");
         HKEY k = nullptr;
         EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExW(parent, u"GONE\\Leaf", 0, KEY_ALL_ACCESS, &k));
         RegCloseKey(parent);
         return k;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TempHome home;
    if (c.existing) RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\Gone\\Leaf"));
    HKEY leaf = c.open();
    ASSERT_NE(nullptr, leaf);
    Set(leaf, u"v", REG_DWORD, Dword(1));
    DWORD type;
    std::vector<BYTE> data;
    ASSERT_TRUE(Query(leaf, u"v", &type, &data));
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Gone"));
    DWORD size = 4;
    EXPECT_EQ(static_cast<LONG>(ERROR_KEY_DELETED), RegQueryValueExW(leaf, u"v", nullptr, &type, nullptr, &size));
    EXPECT_EQ(static_cast<LONG>(ERROR_KEY_DELETED), RegSetValueExW(leaf, u"w", 0, REG_DWORD, Dword(3).data(), 4));
    HKEY again = Create(HKEY_CURRENT_USER, u"Software\\Gone\\Leaf");
    Set(again, u"v", REG_DWORD, Dword(2));
    ASSERT_TRUE(Query(leaf, u"v", &type, &data));
    EXPECT_EQ(Dword(2), data);
    RegCloseKey(again);
    RegCloseKey(leaf);
  }
}

// A key is found whatever the case of the name asked for, letters beyond
// ASCII included, and subkeys enumerate in the order of their upper-cased
// names whichever case made them.
TEST(Registry, KeysAreFoundWhateverTheCaseOfTheirName) {
  struct Case {
    const char16_t* made;
    const char16_t* asked;
    bool found;
  };
  const std::vector<Case> cases = {
      {u"Mixed", u"mIXED", true},       {u"\u00C4rger", u"\u00E4RGER", true},  // Ärger, äRGER
      {u"\u041A\u043B\u044E\u0447", u"\u043A\u041B\u042E\u0427", true},  // Ключ, кЛЮЧ
      {u"\u03A3\u03AF", u"\u03C3\u038A", true},                                // Σί, σΊ
      {u"\u00FF", u"\u0178", true},                                            // ÿ, Ÿ
      {u"Stra\u00DFe", u"STRASSE", false},  {u"Name", u"Name2", false},
      {u"Name2", u"Name", false},            {u"ab", u"a", false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    TempHome home;
    SCOPED_TRACE(testing::Message() << "case " << i);
    HKEY parent = Create(HKEY_CURRENT_USER, u"Software\\Case");
    RegCloseKey(Create(parent, c.made));
    RegCloseKey(Create(parent, u"Zz"));  // a sibling either side of most names
    RegCloseKey(Create(parent, u"0"));
    HKEY k = nullptr;
    EXPECT_EQ(c.found ? ERROR_SUCCESS : static_cast<LONG>(ERROR_FILE_NOT_FOUND),
              RegOpenKeyExW(parent, c.asked, 0, KEY_READ, &k));
    if (k) RegCloseKey(k);
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(parent, c.asked, 0, nullptr, 0, KEY_READ, nullptr, &k, &disposition));
    EXPECT_EQ(c.found ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY, disposition);
    RegCloseKey(k);
    RegCloseKey(parent);
  }

  TempHome home;
  HKEY parent = Create(HKEY_CURRENT_USER, u"Software\\Order");
  for (const char16_t* name : {u"b", u"\u00C4", u"a", u"Z", u"\u00E4", u"\u0430", u"B"})
    RegCloseKey(Create(parent, name));
  std::vector<std::u16string> listed;
  for (DWORD i = 0;; ++i) {
    WCHAR name[16];
    DWORD chars = 16;
    if (RegEnumKeyExW(parent, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    listed.emplace_back(name, chars);
  }
  // The first spelling of each name stays: "b" and "B", "Ä" and "ä" are one key each.
  EXPECT_EQ((std::vector<std::u16string>{u"a", u"b", u"Z", u"\u00C4", u"\u0430"}), listed);
  RegCloseKey(parent);
}

namespace {

// The registry file as the file system sees it: a rewrite makes a new file
// (another inode, another modification time).
struct FileStamp {
  ino_t ino = 0;
  long long mtimeNs = 0;
  unsigned mode = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(0, ::stat(path.c_str(), &st)) << path;
  return {st.st_ino, static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
          static_cast<unsigned>(st.st_mode & 0777)};
}

DWORD QueryDword(HKEY k, const char16_t* name) {
  DWORD type = 0;
  std::vector<BYTE> data;
  if (!Query(k, name, &type, &data) || data.size() != 4) return 0xFFFFFFFFu;
  return data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<DWORD>(data[3]) << 24);
}

}  // namespace

// A flush writes the file only when what it would write differs from what
// the file holds: changes that come back to the stored state leave the file
// alone (same inode, same time); any difference is written once, and a file
// others can read is made private again even when its bytes are right.
TEST(Registry, AFlushWritesOnlyWhatDiffersFromTheFile) {
  TempHome home;
  HKEY k = Create(HKEY_CURRENT_USER, u"Software\\Stored");
  Set(k, u"a", REG_DWORD, Dword(1));
  Set(k, u"b", REG_SZ, Bytes(u"text"));
  HKEY sub = Create(k, u"Sub");
  Set(sub, u"v", REG_DWORD, Dword(7));
  RegCloseKey(sub);
  ASSERT_EQ(ERROR_SUCCESS, pv::FlushRegistry());
  const std::string file = pv::RegistryFilePath();
  struct Case {
    const char* what;
    std::function<void()> change;
    bool writes;
    const char* fileHas;  // after the flush
  };
  const std::vector<Case> cases = {
      {"a value set and set back", [&] { Set(k, u"a", REG_DWORD, Dword(2)), Set(k, u"a", REG_DWORD, Dword(1)); },
       false, "\"a\"=dword:00000001"},
      {"a key deleted and made again with its values",
       [&] {
         ASSERT_EQ(ERROR_SUCCESS, RegDeleteTreeW(k, u"Sub"));
         HKEY again = Create(k, u"Sub");
         Set(again, u"v", REG_DWORD, Dword(7));
         RegCloseKey(again);
       },
       false, "\"v\"=dword:00000007"},
      {"a key made and deleted again",
       [&] {
         RegCloseKey(Create(k, u"Passing"));
         ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyW(k, u"Passing"));
       },
       false, "\"b\"=sz:\"text\""},
      {"the last value deleted and set again",
       [&] {
         ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueW(k, u"b"));
         Set(k, u"b", REG_SZ, Bytes(u"text"));
       },
       false, "\"b\"=sz:\"text\""},
      {"another number", [&] { Set(k, u"a", REG_DWORD, Dword(3)); }, true, "\"a\"=dword:00000003"},
      {"the first value deleted and set again (it moves to the end)",
       [&] {
         ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueW(k, u"a"));
         Set(k, u"a", REG_DWORD, Dword(3));
       },
       true, "\"b\"=sz:\"text\"\n\"a\"=dword:00000003"},
      {"the same bytes in a file others can read",
       [&] {
         ASSERT_EQ(0, ::chmod(file.c_str(), 0644));
         Set(k, u"a", REG_DWORD, Dword(4)), Set(k, u"a", REG_DWORD, Dword(3));
       },
       true, "\"a\"=dword:00000003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const unsigned long writes = pv::RegistryFileWritesForTests();
    c.change();
    const FileStamp before = StampOf(file);
    ASSERT_EQ(ERROR_SUCCESS, pv::FlushRegistry());
    EXPECT_EQ(writes + (c.writes ? 1 : 0), pv::RegistryFileWritesForTests());
    if (c.writes) {
      EXPECT_NE(before, StampOf(file));
      EXPECT_EQ(0600u, StampOf(file).mode);
    } else {
      EXPECT_EQ(before, StampOf(file));
    }
    EXPECT_TRUE(FileHas(c.fileHas)) << ReadFile(file);
    // Written once: the next flush finds nothing to do.
    const FileStamp after = StampOf(file);
    ASSERT_EQ(ERROR_SUCCESS, pv::FlushRegistry());
    EXPECT_EQ(after, StampOf(file));
  }
  RegCloseKey(k);
}

// A key created by a reader (asking no right to write: loading a section
// makes its key) is there at once for this process but causes no write of
// its own at idle time or a batch's end; it goes with the next write, an
// explicit RegFlushKey, or the exit.
TEST(Registry, KeysMadeByReadersWaitForTheNextWriteOrTheExit) {
  TempHome home;
  HKEY k = Create(HKEY_CURRENT_USER, u"Software\\Readers");
  Set(k, u"a", REG_DWORD, Dword(1));
  ASSERT_EQ(ERROR_SUCCESS, pv::FlushRegistry());
  const unsigned long writes = pv::RegistryFileWritesForTests();
  auto createForReading = [](HKEY parent, const char16_t* name) {
    HKEY r = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExW(parent, name, 0, nullptr, 0, KEY_READ, nullptr, &r, nullptr));
    if (r) RegCloseKey(r);
  };
  createForReading(k, u"Loaded");
  { pv::RegistryWriteBatch batch; }
  ASSERT_EQ(ERROR_SUCCESS, pv::FlushRegistry());
  EXPECT_EQ(writes, pv::RegistryFileWritesForTests());
  EXPECT_FALSE(FileHas("Loaded"));
  HKEY found = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(k, u"Loaded", 0, KEY_READ, &found));
  RegCloseKey(found);

  struct Case {
    const char* what;
    std::function<void()> write;
  };
  const std::vector<Case> cases = {
      {"the next change's flush",
       [&] {
         Set(k, u"b", REG_DWORD, Dword(2));
         ASSERT_EQ(ERROR_SUCCESS, pv::FlushRegistry());
       }},
      {"RegFlushKey", [&] { ASSERT_EQ(ERROR_SUCCESS, RegFlushKey(k)); }},
      {"the exit",
       [&] {
         pid_t child = ::fork();
         ASSERT_GE(child, 0);
         if (child == 0) {
           HKEY c = nullptr;
           RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Readers\\Loaded3", 0, nullptr, 0, KEY_READ, nullptr, &c,
                           nullptr);
           RegCloseKey(c);
           pv::FlushRegistry();
           std::exit(0);
         }
         int status = 0;
         ASSERT_EQ(child, ::waitpid(child, &status, 0));
         ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string name = n == 0 ? u"Loaded" : u"Loaded" + pv::sys::FromUtf8(std::to_string(n + 1));
    if (n == 1) createForReading(k, name.c_str());
    c.write();
    EXPECT_TRUE(FileHas("[HKEY_CURRENT_USER\\Software\\Readers\\" + pv::sys::ToUtf8(name) + "]\n"))
        << ReadFile(pv::RegistryFilePath());
    ++n;
  }
  RegCloseKey(k);
}

// A value another process stores is seen here after this program's next
// idle time or flush, and setting it back to what it was here before is a
// change that is written.
TEST(Registry, AnotherProcessesValueIsSeenAfterTheIdleTimeOrAFlush) {
  TempHome home;
  HKEY k = Create(HKEY_CURRENT_USER, u"Software\\Seen");
  Set(k, u"x", REG_DWORD, Dword(1));
  ASSERT_EQ(ERROR_SUCCESS, pv::FlushRegistry());
  struct Case {
    const char* what;
    std::function<void()> turn;
  };
  const std::vector<Case> cases = {
      {"idle time", [] { ASSERT_EQ(ERROR_SUCCESS, pv::FlushRegistry()); }},
      {"RegFlushKey", [&] { ASSERT_EQ(ERROR_SUCCESS, RegFlushKey(k)); }},
      {"a batch of its own",
       [&] {
         pv::RegistryWriteBatch batch;
         Set(k, u"mine", REG_DWORD, Dword(9));
       }},
  };
  DWORD theirs = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++theirs;
    // This process reads the value (and keeps the file's state in memory).
    HKEY reader = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Seen", 0, KEY_READ, &reader));
    ASSERT_EQ(1u, QueryDword(reader, u"x"));
    RegCloseKey(reader);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      pv::ResetRegistryForTests();
      HKEY ck = nullptr;
      LONG r =
          RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Seen", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &ck, nullptr);
      r |= RegSetValueExW(ck, u"x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&theirs), 4);
      r |= RegFlushKey(ck);
      ::_exit(r == ERROR_SUCCESS ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    c.turn();
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Seen", 0, KEY_READ, &reader));
    EXPECT_EQ(theirs, QueryDword(reader, u"x"));
    RegCloseKey(reader);
    // Back to what this process had: a change, written.
    const unsigned long writes = pv::RegistryFileWritesForTests();
    Set(k, u"x", REG_DWORD, Dword(1));
    ASSERT_EQ(ERROR_SUCCESS, pv::FlushRegistry());
    EXPECT_EQ(writes + 1, pv::RegistryFileWritesForTests());
    EXPECT_TRUE(FileHas("\"x\"=dword:00000001")) << ReadFile(pv::RegistryFilePath());
  }
  RegCloseKey(k);
}

// What stands where the registry file belongs but is no settings file (a
// named pipe without a writer, a link to an endless device, a folder, a
// file larger than any the program writes) is not read, not waited on and
// not overwritten: it is moved aside whole, told once, and the settings
// start from their defaults and are saved again. Each case runs in a child
// process that must end in time: a read that waits or never ends fails.
TEST(Registry, NoSettingsFileIsMovedAsideWholeAndToldOnce) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* reason;
    fs::file_type kind;
  };
  const std::string kept = std::string(kHeaderLine) + "[HKEY_CURRENT_USER\\Software\\Kept]\n\"a\"=dword:00000007\n";
  const Case cases[] = {
      {"a named pipe", [](const std::string& p) { ASSERT_EQ(0, ::mkfifo(p.c_str(), 0600)); }, "not a regular file",
       fs::file_type::fifo},
      {"a link to an endless device", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
       "not a regular file", fs::file_type::symlink},
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, "not a regular file",
       fs::file_type::directory},
      {"a file of 17 MiB", [&](const std::string& p) { WriteFile(p, kept + ";" + std::string(17u << 20, 'x') + "\n"); },
       "larger than 16 MiB", fs::file_type::regular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    const std::string path = pv::RegistryFilePath();
    fs::create_directories(home.ConfigDir());
    c.make(path);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Each answer a bit of the exit status: 0 when all hold.
      int failed = 0;
      HKEY k = nullptr;
      if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kept", 0, KEY_READ, &k) != ERROR_FILE_NOT_FOUND) failed |= 1;
      pv::RegistryDamage damage;
      if (!pv::TakeRegistryDamage(&damage) || !damage.wholeFile || damage.reason != c.reason ||
          damage.copy.empty() || damage.linesLeftOut != 0)
        failed |= 2;
      if (pv::TakeRegistryDamage(&damage)) failed |= 4;  // told once
      HKEY after = nullptr;
      if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\After", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &after,
                          nullptr) != ERROR_SUCCESS ||
          RegSetValueExW(after, u"b", 0, REG_DWORD, Dword(8).data(), 4) != ERROR_SUCCESS ||
          pv::FlushRegistry() != ERROR_SUCCESS)
        failed |= 8;
      ::_exit(failed);
    }
    const std::optional<int> status = pvtest::WaitForChild(child, 30);
    if (!status) {
      ADD_FAILURE() << "reading the settings never ended";
      continue;
    }
    ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
    EXPECT_EQ(0, WEXITSTATUS(*status)) << "1: a setting was read, 2: not told as a whole damaged file, "
                                         "4: told twice, 8: a new setting was not saved";
    // Moved aside as it was; a settings file of the program's own in its place.
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(home.ConfigDir()))
      if (e.path().filename().string().starts_with("registry.txt.corrupt-")) aside.push_back(e.path());
    if (aside.size() != 1u) { ADD_FAILURE() << aside.size() << " moved aside"; continue; }
    EXPECT_EQ(c.kind, fs::symlink_status(aside[0]).type());
    EXPECT_NE(std::string::npos, ReadFile(path).find("\"b\"=dword:00000008"));
  }
}

namespace {

// The user the children of the permission cases run as when the tests run
// as root, whom no permission stops from reading: "nobody".
constexpr uid_t kNobody = 65534;

// Hands a folder and everything in it to `nobody` (tests run as root only).
void GiveToNobody(const std::string& folder) {
  ASSERT_EQ(0, ::chown(folder.c_str(), kNobody, kNobody));
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    ASSERT_EQ(0, ::lchown(e.path().c_str(), kNobody, kNobody));
}

}  // namespace

// A settings file this user may not read, and a file standing where the
// settings folder belongs, are what the program cannot use. A file of ours
// is moved aside whole and unchanged (never overwritten with defaults), the
// settings start from their defaults and are saved again, and the program is
// told once, with where it went. What cannot be moved (the folder takes no
// changes, the file is above the program's own folder) stays as it is, is
// told once, and nothing is saved. As root, whom no permission stops, the
// child reading the settings runs as "nobody" and the files it may not read
// stay root's; otherwise the files lose their permissions.
TEST(Registry, SettingsThatCannotBeUsedAreMovedAsideAndToldOnce) {
  namespace fs = std::filesystem;
  const bool root = ::geteuid() == 0;
  const std::string kept = std::string(kHeaderLine) + "[HKEY_CURRENT_USER\\Software\\Kept]\n\"a\"=dword:00000007\n";
  struct Case {
    const char* what;
    // Makes the case in a fresh home; answers the path of what cannot be used.
    std::function<std::string(const TempHome&)> make;
    pv::RegistryTrouble trouble;
    bool movedAside;  // else kept where it is, and no setting is saved
  };
  // The registry file made unreadable; `lockFolder` also takes the right to
  // move it.
  const auto unreadable = [&](const TempHome& home, bool lockFolder) {
    const std::string path = pv::RegistryFilePath();
    fs::create_directories(home.ConfigDir());
    WriteFile(path, kept);
    if (root) {
      GiveToNobody(home.path());
      EXPECT_EQ(0, ::chown(path.c_str(), 0, 0));
      EXPECT_EQ(0, ::chmod(path.c_str(), 0600));
      if (lockFolder) {
        EXPECT_EQ(0, ::chown(home.ConfigDir().c_str(), 0, 0));
      }
    } else {
      EXPECT_EQ(0, ::chmod(path.c_str(), 0));
      if (lockFolder) {
        EXPECT_EQ(0, ::chmod(home.ConfigDir().c_str(), 0555));
      }
    }
    return path;
  };
  const auto fileAsFolder = [&](const TempHome& home, const std::string& where) {
    fs::create_directories(fs::path(where).parent_path());
    WriteFile(where, kept);
    if (root) GiveToNobody(home.path());
    return where;
  };
  const Case cases[] = {
      {"a settings file this user may not read", [&](const TempHome& h) { return unreadable(h, false); },
       pv::RegistryTrouble::kUnreadable, true},
      {"an unreadable file in a folder that takes no changes", [&](const TempHome& h) { return unreadable(h, true); },
       pv::RegistryTrouble::kUnreadable, false},
      {"a file where the settings folder belongs",
       [&](const TempHome& h) { return fileAsFolder(h, h.ConfigDir()); }, pv::RegistryTrouble::kFolderBlocked, true},
      {"a file where the configuration folder belongs",
       [&](const TempHome& h) { return fileAsFolder(h, fs::path(h.ConfigDir()).parent_path().string()); },
       pv::RegistryTrouble::kFolderBlocked, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    const std::string blocked = c.make(home);
    const std::string path = pv::RegistryFilePath();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(64);
      // Each answer a bit of the exit status: 0 when all hold.
      int failed = 0;
      HKEY k = nullptr;
      if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kept", 0, KEY_READ, &k) != ERROR_FILE_NOT_FOUND) failed |= 1;
      pv::RegistryDamage damage;
      if (!pv::TakeRegistryDamage(&damage) || damage.trouble != c.trouble || !damage.wholeFile ||
          damage.file != blocked || damage.copy.empty() == c.movedAside)
        failed |= 2;
      if (pv::TakeRegistryDamage(&damage)) failed |= 4;  // told once
      HKEY after = nullptr;
      const bool saved = RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\After", 0, nullptr, 0, KEY_ALL_ACCESS,
                                         nullptr, &after, nullptr) == ERROR_SUCCESS &&
                         RegSetValueExW(after, u"b", 0, REG_DWORD, Dword(8).data(), 4) == ERROR_SUCCESS &&
                         pv::FlushRegistry() == ERROR_SUCCESS;
      if (saved != c.movedAside) failed |= 8;
      ::_exit(failed);
    }
    const std::optional<int> status = pvtest::WaitForChild(child, 30);
    ASSERT_TRUE(status) << "reading the settings never ended";
    EXPECT_TRUE(WIFEXITED(*status)) << "status " << *status;
    EXPECT_EQ(0, WEXITSTATUS(*status)) << "1: a setting was read, 2: not told what and where, 4: told twice, "
                                         "8: saved when it could not be or not saved when it could, 64: no nobody";
    // What could not be used, unchanged: moved aside once, or where it was.
    const fs::path folder = fs::path(blocked).parent_path();
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string().starts_with(fs::path(blocked).filename().string() + ".corrupt-"))
        aside.push_back(e.path());
    if (aside.size() != (c.movedAside ? 1u : 0u)) {
      ADD_FAILURE() << aside.size() << " moved aside";
      continue;
    }
    const std::string now = c.movedAside ? aside[0].string() : blocked;
    if (!root) fs::permissions(now, fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(kept, ReadFile(now)) << "what could not be used was changed";
    if (c.movedAside) {
      EXPECT_NE(std::string::npos, ReadFile(path).find("\"b\"=dword:00000008")) << "the new setting was not saved";
    }
  }
}

// Another process that holds the settings' lock and never lets it go (a
// program stuck half-way) does not hold this one's flush: it waits a few
// seconds, writes without the lock and says so. Run in a child process that
// must end in time.
TEST(Registry, ALockHeldForeverDoesNotHoldTheFlush) {
  TempHome home;
  const std::string lockPath = home.ConfigDir() + "/registry.lock";
  std::filesystem::create_directories(home.ConfigDir());
  int ready[2];
  ASSERT_EQ(0, ::pipe(ready));
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
    ::flock(fd, LOCK_EX);
    ::write(ready[1], "x", 1);
    ::pause();
    ::_exit(0);
  }
  char c;
  ASSERT_EQ(1, ::read(ready[0], &c, 1));
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    HKEY k = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Locked", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                        nullptr) != ERROR_SUCCESS ||
        RegSetValueExW(k, u"v", 0, REG_DWORD, Dword(9).data(), 4) != ERROR_SUCCESS)
      ::_exit(1);
    ::_exit(pv::FlushRegistry() == ERROR_SUCCESS ? 0 : 2);
  }
  const std::optional<int> status = pvtest::WaitForChild(writer, 30);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_TRUE(status) << "the flush waited on the lock for good";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(0, WEXITSTATUS(*status));
  EXPECT_NE(std::string::npos, ReadFile(pv::RegistryFilePath()).find("\"v\"=dword:00000009"));
}
