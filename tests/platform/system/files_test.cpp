/*
 * Runs the Win32-style file calls against a real file system: module and temporary names, copies,
 * moves, attributes, wildcard searches, path text, special folders and message texts. Tests that
 * create files do so below the folder of a local TempHome, using UTF-8 paths for their own direct
 * checks and UTF-16 paths for the calls under test. Where an error code matters it is read right
 * after the call, because a later call may change it. Steps within a test build on each other, so
 * a file written or moved early decides what later lines expect.
 */
#include "platform/system/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include <filesystem>
#include <set>
#include <vector>

#include "platform/base/handletable.h"
#include "platform/base/threads.h"
#include "platform/system/modules.h"
#include "tests/platform/system/test_support.h"

namespace {

using pv::sys::FromUtf8;
using pv::sys::ToUtf8;
using pv::test::ReadFile;
using pv::test::TempHome;
using pv::test::WriteFile;

// Collects the names a search delivers, in the order delivered and without sorting, so callers
// also check the order. A search that finds nothing gives an empty list.
std::vector<std::u16string> List(const std::u16string& pattern) {
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW(pattern.c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) return names;
  // The first call has already filled in an entry, so it is stored before the next one is asked
  // for; a plain while loop would lose it.
  do names.push_back(d.cFileName);
  while (FindNextFileW(h, &d));
  // Has to be read before FindClose, which may set an error of its own. It tells a search that ran
  // to its end from one that broke off.
  EXPECT_EQ(ERROR_NO_MORE_FILES, GetLastError());
  FindClose(h);
  return names;
}

TEST(Files, ModuleFileNameFollowsPravenorHomeAndTruncates) {
  // The trailing slash is deliberate: the results below must contain a single separator and
  // ProgramFolder none at the end.
  pvtest::EnvScope programFolder("PRAVENOR_HOME", "/opt/pv/");
  WCHAR buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::u16string expected = u"/opt/pv/platform_system_tests";
  EXPECT_EQ(expected, std::u16string(buf, n));
  EXPECT_EQ(ERROR_SUCCESS, GetLastError());
  // Too short: cut to size-1 with a terminator, result = size, error set.
  WCHAR small[6];
  // Six units hold the five of "/opt/" and the terminator.
  EXPECT_EQ(6u, GetModuleFileNameW(nullptr, small, 6));
  EXPECT_EQ(u"/opt/", std::u16string(small));
  EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
  EXPECT_EQ(u"/opt/pv", pv::ProgramFolder());
  // What ships with the program stays where the executable is.
  const std::u16string installed = pv::InstalledFolder();
  // The installed folder must not follow PRAVENOR_HOME; the test executable itself serves as the
  // file known to lie there.
  EXPECT_NE(u"/opt/pv", installed);
  EXPECT_EQ(pv::FileKind::Regular, pv::FileKindOf(pv::JoinPath(installed, u"platform_system_tests")));
  // A built-in module is named in the program's folder.
  HMODULE m = pv::RegisterBuiltinModule(u"Skin.dll");
  n = GetModuleFileNameW(m, buf, MAX_PATH);
  EXPECT_EQ(u"/opt/pv/Skin.dll", std::u16string(buf, n));
}

TEST(Files, TempNamesCopyMoveDeleteAndFolders) {
  TempHome home;
  WCHAR tmp[MAX_PATH];
  DWORD n = GetTempPathW(MAX_PATH, tmp);
  EXPECT_EQ(FromUtf8(home.path() + "/tmp/"), std::u16string(tmp, n));
  // The returned length leaves out the terminator, but the size needed counts it, hence n + 1.
  EXPECT_EQ(n + 1, GetTempPathW(3, tmp));  // too short: the size needed

  WCHAR name1[MAX_PATH], name2[MAX_PATH];
  // With the number 0 the call picks a free name and creates the file, so the second call cannot
  // return the same name.
  UINT u1 = GetTempFileNameW(tmp, u"tkx", 0, name1);
  UINT u2 = GetTempFileNameW(tmp, u"tkx", 0, name2);
  ASSERT_NE(0u, u1);
  ASSERT_NE(0u, u2);
  EXPECT_NE(std::u16string(name1), std::u16string(name2));
  EXPECT_TRUE(PathFileExistsW(name1));  // created
  EXPECT_TRUE(std::u16string(PathFindFileNameW(name1)).starts_with(u"tkx"));
  EXPECT_EQ(u".tmp", std::u16string(PathFindExtensionW(name1)));
  WCHAR composed[MAX_PATH];
  // A given number is used as it is, in hexadecimal, and no file is created, so the folder need
  // not exist. The prefix is cut to three letters: "abcdef" and 0x1234 give abc1234.tmp.
  EXPECT_EQ(0x1234u, GetTempFileNameW(u"C:\\x\\", u"abcdef", 0x1234, composed));
  EXPECT_EQ(u"C:/x/abc1234.tmp", std::u16string(composed));

  std::string a = home.path() + "/a.txt", b = home.path() + "/b.txt";
  WriteFile(a, "alpha");
  WriteFile(b, "beta");
  std::u16string ua = FromUtf8(a), ub = FromUtf8(b);
  // TRUE forbids overwriting, so the old content must survive the refusal.
  EXPECT_FALSE(CopyFileW(ua.c_str(), ub.c_str(), TRUE));
  EXPECT_EQ(ERROR_FILE_EXISTS, GetLastError());
  EXPECT_EQ("beta", ReadFile(b));
  EXPECT_TRUE(CopyFileW(ua.c_str(), ub.c_str(), FALSE));
  EXPECT_EQ("alpha", ReadFile(b));
  // A missing file in an existing folder and a missing folder have different codes; the next pair
  // checks the second.
  EXPECT_FALSE(CopyFileW(home.U("none").c_str(), ub.c_str(), FALSE));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
  EXPECT_FALSE(CopyFileW(ua.c_str(), home.U("nodir/x").c_str(), FALSE));
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, GetLastError());

  // Backslashes from callers work as separators.
  std::u16string winStyle = FromUtf8(home.path()) + u"\\c.txt";
  // Unlike CopyFileW with FALSE, a plain move does not replace a target; that takes
  // MOVEFILE_REPLACE_EXISTING, as used below.
  EXPECT_FALSE(MoveFileW(ua.c_str(), ub.c_str()));
  EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
  EXPECT_TRUE(MoveFileW(ua.c_str(), winStyle.c_str()));
  EXPECT_EQ("alpha", ReadFile(home.path() + "/c.txt"));
  EXPECT_TRUE(MoveFileExW(winStyle.c_str(), ub.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ("alpha", ReadFile(b));
  EXPECT_FALSE(MoveFileExW(ub.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_EQ(ERROR_NOT_SUPPORTED, GetLastError());

  std::u16string dir = home.U("d1");
  EXPECT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryW(dir.c_str(), nullptr));
  EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
  // Only the last folder of a path is created; missing parents are an error.
  EXPECT_FALSE(CreateDirectoryW(home.U("x/y/z").c_str(), nullptr));
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, GetLastError());
  EXPECT_FALSE(DeleteFileW(dir.c_str()));
  EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
  WriteFile(home.path() + "/d1/f", "x");
  // The folder still holds "f". Once that is deleted the same call has to succeed at the end of
  // the test.
  EXPECT_FALSE(RemoveDirectoryW(dir.c_str()));
  EXPECT_EQ(ERROR_DIR_NOT_EMPTY, GetLastError());
  EXPECT_TRUE(DeleteFileW(home.U("d1/f").c_str()));
  EXPECT_FALSE(DeleteFileW(home.U("d1/f").c_str()));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
  EXPECT_TRUE(RemoveDirectoryW(dir.c_str()));
}

TEST(Files, AttributesHiddenAndReadOnly) {
  TempHome home;
  WriteFile(home.path() + "/plain", "12345");
  WriteFile(home.path() + "/.dot", "");
  std::filesystem::create_directories(home.path() + "/folder");
  std::u16string plain = home.U("plain");
  // NORMAL stands for the absence of other attributes and is expected alone.
  EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, GetFileAttributesW(plain.c_str()));
  EXPECT_EQ(FILE_ATTRIBUTE_HIDDEN, GetFileAttributesW(home.U(".dot").c_str()));
  EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, GetFileAttributesW(home.U("folder").c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(home.U("none").c_str()));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(home.U("none/x").c_str()));
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, GetLastError());

  // The name "plain" has no leading dot, so the hidden state checked next cannot come from the
  // name as it does for ".dot".
  ASSERT_TRUE(SetFileAttributesW(plain.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY, GetFileAttributesW(plain.c_str()));
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(plain.c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY, data.dwFileAttributes);
  EXPECT_EQ(5u, data.nFileSizeLow);
  // Hidden travels with a move; the name keeps its spelling.
  std::u16string moved = home.U("moved");
  ASSERT_TRUE(MoveFileW(plain.c_str(), moved.c_str()));
  EXPECT_EQ(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY, GetFileAttributesW(moved.c_str()));
  // Setting NORMAL has to clear both attributes at once.
  ASSERT_TRUE(SetFileAttributesW(moved.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, GetFileAttributesW(moved.c_str()));
}

TEST(Files, FindWithWildcards) {
  TempHome home;
  // Nothing else here creates the folder "f", so this relies on the helper creating missing
  // parents.
  for (const char* n : {"b.txt", "A.TXT", "c.log", "noext", "ab.txt.bak"}) WriteFile(home.path() + "/f/" + n, "");
  std::u16string dir = home.U("f");
  struct Case {
    const char16_t* mask;
    std::vector<std::u16string> expected;
  };
  // Masks ignore case and must cover the whole name, so "*.txt" leaves out ab.txt.bak. "*.*" also
  // matches names without a dot, such as noext, and like "*" it delivers the entries "." and "..".
  std::vector<Case> cases = {
      {u"*.txt", {u"A.TXT", u"b.txt"}},
      {u"?.TXT", {u"A.TXT", u"b.txt"}},
      {u"*.*", {u".", u"..", u"A.TXT", u"ab.txt.bak", u"b.txt", u"c.log", u"noext"}},
      {u"*", {u".", u"..", u"A.TXT", u"ab.txt.bak", u"b.txt", u"c.log", u"noext"}},
      {u"a*", {u"A.TXT", u"ab.txt.bak"}},
      {u"c.log", {u"c.log"}},
      {u"*.none", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.mask));
    EXPECT_EQ(c.expected, List(dir + u"\\" + c.mask));
  }
  WIN32_FIND_DATAW d;
  // A mask without a match in an existing folder reports a missing file; a missing folder reports
  // a missing path.
  EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileW((dir + u"/*.none").c_str(), &d));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
  EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileW(home.U("missing/*").c_str(), &d));
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, GetLastError());
  HANDLE h = FindFirstFileW((dir + u"/noext").c_str(), &d);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, d.dwFileAttributes);
  FindClose(h);
}

// Searches are opened in the slot of the one closed last; put back however
// the test ends.
struct FindSlotReuse {
  // The switch belongs to no object, and the destructor sets it to false instead of restoring an
  // earlier value, so two of these must not be nested.
  FindSlotReuse() { pv::SetFindHandleReuseLastFreedForTesting(true); }
  ~FindSlotReuse() { pv::SetFindHandleReuseLastFreedForTesting(false); }
};

// A closed search's handle is refused for good: it reaches neither freed
// memory nor the search opened next in its slot.
TEST(Files, AClosedSearchsHandleIsRefusedAndNeverReachesTheNextSearch) {
  // Must stand before the first search is opened; without it the second search may take another
  // slot and the slot comparison below fails.
  FindSlotReuse reuse;
  TempHome home;
  for (const char* n : {"a1", "a2", "b1", "b2", "b3"}) WriteFile(home.path() + "/f/" + n, "");
  const std::u16string dir = home.U("f");
  WIN32_FIND_DATAW d;
  // Closed after its first match with "a2" still unread, so a stale handle that kept working would
  // have something to deliver.
  HANDLE stale = FindFirstFileW((dir + u"/a*").c_str(), &d);
  ASSERT_NE(INVALID_HANDLE_VALUE, stale);
  ASSERT_TRUE(FindClose(stale));
  HANDLE live = FindFirstFileW((dir + u"/b*").c_str(), &d);
  ASSERT_NE(INVALID_HANDLE_VALUE, live);
  EXPECT_EQ(std::u16string(u"b1"), std::u16string(d.cFileName));
  // The masked bits of a handle are its slot. Equal slots with different handle values show that
  // the remaining bits tell the two searches apart; with different slots the refusals below would
  // prove much less.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(live) & pv::detail::kHandleIndexMask,
            reinterpret_cast<uintptr_t>(stale) & pv::detail::kHandleIndexMask)
      << "the new search took the closed one's slot";
  EXPECT_NE(live, stale);
  // Clears the error so that the code checked next must come from this call and not from an
  // earlier one.
  SetLastError(0);
  EXPECT_FALSE(FindNextFileW(stale, &d));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
  SetLastError(0);
  EXPECT_FALSE(FindClose(stale));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
  // The live search goes on where it was, untouched by the stale handle.
  std::vector<std::u16string> rest;
  while (FindNextFileW(live, &d)) rest.push_back(d.cFileName);
  EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_FILES), GetLastError());
  // "b1" was already delivered by FindFirstFileW, so two names remain.
  EXPECT_EQ((std::vector<std::u16string>{u"b2", u"b3"}), rest);
  EXPECT_TRUE(FindClose(live));
  SetLastError(0);
  EXPECT_FALSE(FindClose(live)) << "closing twice";
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
  // Handles of other kinds and made-up values are refused too.
  HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  // The event is a valid handle of another kind. FindClose must refuse it without closing it, as
  // CloseHandle still needs it after the loop.
  for (HANDLE h : {event, reinterpret_cast<HANDLE>(0x10), INVALID_HANDLE_VALUE, HANDLE{}}) {
    EXPECT_FALSE(FindNextFileW(h, &d));
    EXPECT_FALSE(FindClose(h));
  }
  CloseHandle(event);
}

TEST(Files, PathHelpers) {
  struct Case {
    const char16_t* path;
    const char16_t* fileName;
    const char16_t* extension;
    const char16_t* withoutSpec;
  };
  // A dot in a folder name is no extension, as in "/a.b/c", and only the last dot counts in
  // "b.tar.gz". A separator at the very end does not start an empty name, so "dir/" stays whole.
  // Removing the name from "/file" keeps the root.
  std::vector<Case> cases = {
      {u"C:\\dir\\file.txt", u"file.txt", u".txt", u"C:\\dir"},
      {u"/a/b.tar.gz", u"b.tar.gz", u".gz", u"/a"},
      {u"/a.b/c", u"c", u"", u"/a.b"},
      {u"name", u"name", u"", u""},
      {u"/file", u"file", u"", u"/"},
      {u"dir/", u"dir/", u"", u"dir"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    EXPECT_EQ(std::u16string(c.fileName), PathFindFileNameW(c.path));
    EXPECT_EQ(std::u16string(c.extension), PathFindExtensionW(c.path));
    WCHAR buf[MAX_PATH];
    std::u16string(c.path).copy(buf, MAX_PATH);
    // std::u16string::copy writes no terminator, and PathRemoveFileSpecW needs one because it
    // works on the buffer in place.
    buf[std::u16string(c.path).size()] = 0;
    PathRemoveFileSpecW(buf);
    EXPECT_EQ(std::u16string(c.withoutSpec), buf);
  }
  WCHAR buf[MAX_PATH] = u"C:\\data";
  // The leading backslash of the added part does not restart at the root, and the result comes
  // back with forward slashes only.
  ASSERT_TRUE(PathAppendW(buf, u"\\Styles\\a.ini"));
  EXPECT_EQ(u"C:/data/Styles/a.ini", std::u16string(buf));
  ASSERT_TRUE(PathRenameExtensionW(buf, u".bak"));
  EXPECT_EQ(u"C:/data/Styles/a.bak", std::u16string(buf));
  PathRemoveExtensionW(buf);
  PathStripPathW(buf);
  EXPECT_EQ(u"a", std::u16string(buf));
  WCHAR joined[MAX_PATH];
  EXPECT_EQ(u"/x/y", std::u16string(PathCombineW(joined, u"/x/", u"y")));
  // An absolute second part replaces the first instead of being joined to it.
  EXPECT_EQ(u"/abs", std::u16string(PathCombineW(joined, u"/x", u"/abs")));
  WCHAR slash[MAX_PATH] = u"/x";
  PathAddBackslashW(slash);
  EXPECT_EQ(u"/x/", std::u16string(slash));
  PathRemoveBackslashW(slash);
  EXPECT_EQ(u"/x", std::u16string(slash));
  EXPECT_FALSE(PathIsRelativeW(u"/x"));
  EXPECT_TRUE(PathIsRelativeW(u"x/y"));
  // MAX_PATH letters leave no room for the terminator, let alone for "/base". The refused call
  // must leave the buffer as it was.
  std::u16string tooLong(MAX_PATH, u'a');
  WCHAR small[MAX_PATH] = u"/base";
  EXPECT_FALSE(PathAppendW(small, tooLong.c_str()));
  EXPECT_EQ(u"/base", std::u16string(small));
  // Separators on both sides of the joint become one.
  EXPECT_EQ(u"a/b/c", pv::JoinPath(u"a\\", u"\\b\\c"));
}

TEST(Files, SpecialFoldersFollowXdg) {
  TempHome home;
  WCHAR path[MAX_PATH];
  // Has to come before the call with CSIDL_FLAG_CREATE: the folder does not exist yet, and without
  // the flag that is an error, not a reason to create it.
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, path));
  EXPECT_EQ(S_OK, SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path));
  EXPECT_EQ(FromUtf8(home.path() + "/data"), std::u16string(path));
  EXPECT_TRUE(PathIsDirectoryW(path));
  // With the variable unset the path falls back to .local/share below the home folder; TRUE in the
  // next call asks for its creation.
  pvtest::EnvScope noDataHome("XDG_DATA_HOME", std::nullopt);
  EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, TRUE));
  EXPECT_EQ(FromUtf8(home.path() + "/home/.local/share"), std::u16string(path));
  EXPECT_EQ(E_INVALIDARG, SHGetFolderPathW(nullptr, 0x7e, nullptr, 0, path));
}

TEST(Files, FormatMessageTextsAndInserts) {
  WCHAR buf[256];
  struct Case {
    DWORD code;
    const char16_t* text;
  };
  for (const auto& c : std::vector<Case>{{ERROR_FILE_NOT_FOUND, u"The file was not found.\r\n"},
                                         {ERROR_ACCESS_DENIED, u"Access is not allowed.\r\n"},
                                         {ERROR_MOD_NOT_FOUND, u"The module was not found.\r\n"},
                                         {static_cast<DWORD>(E_INVALIDARG), u"A parameter is not valid.\r\n"}}) {
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, c.code, 0, buf, 256,
                             nullptr);
    EXPECT_EQ(std::u16string(c.text), std::u16string(buf, n));
  }
  EXPECT_EQ(0u, FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0xDEAD, 0, buf, 256, nullptr));
  EXPECT_EQ(ERROR_MR_MID_NOT_FOUND, GetLastError());
  // Five units cannot hold the text, and the result is 0 rather than a shortened text.
  EXPECT_EQ(0u, FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, buf, 5, nullptr));
  EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());

  // With FORMAT_MESSAGE_ARGUMENT_ARRAY each insert takes one pointer-sized element, here a string
  // pointer for %1 and a plain number for %2!d!. In the format "%%" gives a percent sign and "%n"
  // a line break.
  DWORD_PTR args[] = {reinterpret_cast<DWORD_PTR>(u"qty.tgd"), 42};
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, u"%1 has %2!d! rows (100%%)%n",
                           0, 0, buf, 256, args);
  EXPECT_EQ(u"qty.tgd has 42 rows (100%)\r\n", std::u16string(buf, n));
  LPWSTR allocated = nullptr;
  // With ALLOCATE_BUFFER the buffer argument is really the address of a pointer, hence the cast,
  // and the caller frees the result with LocalFree. The width mask removes the line break that the
  // system texts above end with.
  n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                     nullptr, ERROR_DISK_FULL, 0, reinterpret_cast<LPWSTR>(&allocated), 0, nullptr);
  ASSERT_NE(nullptr, allocated);
  EXPECT_EQ(u"The disk is full.", std::u16string(allocated, n));
  LocalFree(allocated);
}

}  // namespace

namespace {

// Copies refuse what is not a regular file without waiting on it, keep
// holes, tell their progress and leave nothing when cancelled.
TEST(Files, CopyTakesRegularFilesOnlyKeepsHolesAndCancelsCleanly) {
  TempHome home;
  const std::string target = home.path() + "/copy.bin";
  const std::string fifo = home.path() + "/feed";
  // No one ever writes to this pipe, so a copy that opened it for ordinary blocking reads would
  // hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directories(home.path() + "/folder");
  struct Refused {
    std::string source;
    DWORD error;
  } refused[] = {{fifo, ERROR_BAD_FILE_TYPE}, {"/dev/null", ERROR_BAD_FILE_TYPE}, {home.path() + "/folder", ERROR_ACCESS_DENIED}};
  for (const Refused& r : refused) {
    EXPECT_FALSE(CopyFileW(FromUtf8(r.source).c_str(), FromUtf8(target).c_str(), FALSE)) << r.source;
    EXPECT_EQ(r.error, GetLastError()) << r.source;
    EXPECT_FALSE(std::filesystem::exists(target));
  }

  // 16 MiB with 1 MiB of data in the middle.
  const std::string sparse = home.path() + "/sparse.bin";
  {
    std::FILE* f = std::fopen(sparse.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Seeking past the end before writing leaves a hole on file systems that support them. The
    // data covers 8 to 9 MiB, and the single byte at 16 MiB - 1 sets the length to exactly 16 MiB.
    std::fseek(f, 8l << 20, SEEK_SET);
    std::string data(1 << 20, 'd');
    std::fwrite(data.data(), 1, data.size(), f);
    std::fseek(f, (16l << 20) - 1, SEEK_SET);
    std::fputc('e', f);
    std::fclose(f);
  }
  struct Seen {
    std::vector<long long> done;
    long long total = 0;
  } seen;
  // The callback captures nothing so that it can convert to a function pointer; its state arrives
  // through the data argument, here the Seen object.
  auto tell = [](LARGE_INTEGER total, LARGE_INTEGER done, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD, HANDLE, HANDLE,
                 LPVOID data) -> DWORD {
    auto* s = static_cast<Seen*>(data);
    s->total = total.QuadPart;
    s->done.push_back(done.QuadPart);
    return PROGRESS_CONTINUE;
  };
  ASSERT_TRUE(CopyFileExW(FromUtf8(sparse).c_str(), FromUtf8(target).c_str(), tell, &seen, nullptr, 0));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 16l << 20);
  // st_blocks counts units of 512 bytes. The data needs a little over 1 MiB, so 3 MiB leaves room
  // for file system overhead, while a copy with filled holes would take 16 MiB.
  EXPECT_LT(st.st_blocks * 512, 3l << 20);
  EXPECT_EQ(ReadFile(target), ReadFile(sparse));
  EXPECT_EQ(seen.total, 16l << 20);
  ASSERT_FALSE(seen.done.empty());
  EXPECT_TRUE(std::is_sorted(seen.done.begin(), seen.done.end()));
  // The last report has to reach the full length, so holes count as progress too.
  EXPECT_EQ(seen.done.back(), 16l << 20);

  // Cancelled half way, by the progress answer or the flag: the old target
  // stays, and no temporary file is left.
  WriteFile(target, "old");
  // One callback serves both ways of cancelling. Below 8 of the 16 MiB it goes on; from there it
  // answers PROGRESS_CANCEL if data is null, otherwise it sets the flag that data points to and
  // goes on, leaving the copy to notice the flag.
  auto cancelAt = [](LARGE_INTEGER total, LARGE_INTEGER done, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD, HANDLE,
                     HANDLE, LPVOID data) -> DWORD {
    if (done.QuadPart < total.QuadPart / 2) return PROGRESS_CONTINUE;
    if (data) {
      *static_cast<BOOL*>(data) = TRUE;
      return PROGRESS_CONTINUE;
    }
    return PROGRESS_CANCEL;
  };
  BOOL flag = FALSE;
  for (BOOL* cancel : {static_cast<BOOL*>(nullptr), &flag}) {
    // The pointer is passed twice, as the callback's data and as the cancel flag, so both name the
    // same BOOL or are both null.
    EXPECT_FALSE(CopyFileExW(FromUtf8(sparse).c_str(), FromUtf8(target).c_str(), cancelAt, cancel, cancel, 0));
    EXPECT_EQ(ERROR_REQUEST_ABORTED, GetLastError());
    EXPECT_EQ("old", ReadFile(target));
    // The target "copy.bin" has no dot at its end and does not match; a leftover named after it
    // with a further suffix would.
    for (const auto& e : std::filesystem::directory_iterator(home.path()))
      EXPECT_EQ(e.path().filename().string().find("copy.bin."), std::string::npos) << e.path();
  }
}

}  // namespace
