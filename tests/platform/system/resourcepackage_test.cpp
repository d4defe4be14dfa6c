// Resource package files: the reader refuses every kind of damage, and
// LoadLibrary of a path opens a sound package as a resource-only module.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/system/locale.h"
#include "platform/system/modules.h"
#include "platform/system/resourcepackage.h"
#include "platform/system/resources.h"
#include "platform/system/sysutil.h"
#include "tests/platform/system/test_support.h"

namespace {

using Bytes = std::vector<BYTE>;

// Writes the lowest byte first, over bytes that exist already: 0x0407 becomes 07 04 00 00. The
// buffer never grows, so at + 4 must not pass its end.
void Put32(Bytes& b, std::size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
}
void Put16(Bytes& b, std::size_t at, WORD v) {
  b[at] = static_cast<BYTE>(v);
  b[at + 1] = static_cast<BYTE>(v >> 8);
}

// A sound package of two resources: TEXTFILE "HELLO" (type and name by
// text, written in mixed case) and RT_RCDATA #7 in language 0x0407.
// Layout: header 16, two entries of 20, the names, then the data. The
// names area ends with one more record, `spare`, that no entry names.
constexpr std::size_t kSpareName = 30;  // its offset in the names area
// The table starts right after the header's four 4-byte fields: magic, version, entry count and
// size of the names area.
constexpr std::size_t kEntries = 16;
// 16 + 2 * 20 = 56. This holds only for a package of two entries; MakeNamed works out its own
// start.
constexpr std::size_t kNames = kEntries + 2 * 20;
// A package together with the two positions that depend on the length of its names, so that a test
// can damage a chosen spot without parsing the bytes. With the default spare name, namesSize is 18
// + 12 + 12 = 42 and data is 56 + 42 = 98.
struct Good {
  Bytes bytes;
  std::size_t namesSize;
  std::size_t data;  // where the first resource's bytes start
};
// Builds the names first, because the data offsets in the table depend on their total size. The
// spare record comes last, so its length moves the data but not the two records before it:
// "TextFile" takes 2 + 8 * 2 = 18 bytes and "hello" 2 + 5 * 2 = 12, which puts the spare at 30
// whatever its text.
Good MakeGood(const char* spare = "Other") {
  Bytes names;
  // Appends one record, a 16-bit count of units followed by the units in UTF-16, low byte first.
  // The high bytes are fixed at zero, so the text must be ASCII and shorter than 256 characters.
  auto name = [&names](const char* s) {
    // Taken before anything is appended: a reference is the offset of the record's start within
    // the names area, with the flag marking it as text rather than a number.
    DWORD at = static_cast<DWORD>(names.size());
    std::size_t n = std::strlen(s);
    names.push_back(static_cast<BYTE>(n));
    names.push_back(0);
    for (std::size_t i = 0; i < n; ++i) {
      names.push_back(static_cast<BYTE>(s[i]));
      names.push_back(0);
    }
    return at | pv::kResourcePackageNameFlag;
  };
  const DWORD type = name("TextFile");
  const DWORD hello = name("hello");
  name(spare);
  const std::string text = "[Global]\r\nKey=1 2 3\r\n";
  const Bytes blob = {1, 2, 3, 4, 5};
  Good g;
  g.namesSize = names.size();
  g.data = kNames + names.size();
  // Zero-fills header, table and names together. Whatever the writes below leave out, such as the
  // two bytes after each language, stays zero.
  g.bytes.assign(g.data, 0);
  std::memcpy(g.bytes.data(), pv::kResourcePackageMagic, 4);
  Put32(g.bytes, 4, pv::kResourcePackageVersion);
  Put32(g.bytes, 8, 2);
  Put32(g.bytes, 12, static_cast<DWORD>(names.size()));
  std::memcpy(g.bytes.data() + kNames, names.data(), names.size());
  // An entry holds the type at +0, the name at +4, a 16-bit language at +8, the data offset at +12
  // and the data size at +16. Data offsets count from the start of the file, name offsets from the
  // start of the names area.
  Put32(g.bytes, kEntries, type);
  Put32(g.bytes, kEntries + 4, hello);
  Put16(g.bytes, kEntries + 8, 0);
  Put32(g.bytes, kEntries + 12, static_cast<DWORD>(g.data));
  Put32(g.bytes, kEntries + 16, static_cast<DWORD>(text.size()));
  Put32(g.bytes, kEntries + 20, 10);  // RT_RCDATA
  Put32(g.bytes, kEntries + 24, 7);
  Put16(g.bytes, kEntries + 28, 0x0407);
  // The second resource follows the first with no gap: the text is 21 bytes long, so with the
  // default spare the blob runs from 98 + 21 = 119 to the file's end at 124.
  Put32(g.bytes, kEntries + 32, static_cast<DWORD>(g.data + text.size()));
  Put32(g.bytes, kEntries + 36, static_cast<DWORD>(blob.size()));
  g.bytes.insert(g.bytes.end(), text.begin(), text.end());
  g.bytes.insert(g.bytes.end(), blob.begin(), blob.end());
  return g;
}

// For tests that need only the verdict. It also checks on each refusal that no half-read entries
// are left in the package.
pv::ResourcePackageError Read(const Bytes& b) {
  pv::ResourcePackage p;
  auto e = pv::ReadResourcePackage(b.data(), b.size(), &p);
  if (e != pv::ResourcePackageError::None) {
    EXPECT_TRUE(p.entries.empty());
  }
  return e;
}

// mkdtemp replaces the X characters in place, which is why the pattern is a writable array.
// Failure gives an empty string; callers must assert against that before they build paths or the
// final rm command from it.
std::string TempFolder() {
  char pattern[] = "/tmp/pv-package-XXXXXX";
  const char* made = mkdtemp(pattern);
  return made ? made : "";
}

}  // namespace

// The plain case, field by field, for one resource identified by text and one by numbers.
TEST(ResourcePackage, ReadsASoundPackage) {
  Good g = MakeGood();
  pv::ResourcePackage p;
  ASSERT_EQ(pv::ReadResourcePackage(g.bytes.data(), g.bytes.size(), &p), pv::ResourcePackageError::None);
  ASSERT_EQ(p.entries.size(), 2u);
  // The package spells them "TextFile" and "hello"; the reader hands texts out in upper case.
  EXPECT_EQ(std::u16string(p.entries[0].typeText), u"TEXTFILE");
  EXPECT_EQ(std::u16string(p.entries[0].nameText), u"HELLO");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.entries[0].data), p.entries[0].size),
            "[Global]\r\nKey=1 2 3\r\n");
  // A null text is what marks a type or name as a number; only then does the id count.
  EXPECT_EQ(p.entries[1].typeText, nullptr);
  EXPECT_EQ(p.entries[1].typeId, 10);
  EXPECT_EQ(p.entries[1].nameId, 7);
  EXPECT_EQ(p.entries[1].language, 0x0407);
  EXPECT_EQ(p.entries[1].size, 5u);
  EXPECT_EQ(p.entries[1].data[4], 5);
}

TEST(ResourcePackage, EntriesKeepTheirNamesWhenThePackageMoves) {
  // Names of one unit each ("t", "h"), so that all the texts together are
  // short; the second entry names its type by the first one's record.
  Good g = MakeGood();
  // Shortens the first record's length from 8 to 1, leaving "T". The other 14 bytes of the old
  // text stay as a gap, which does no harm because entries find records by offset.
  Put16(g.bytes, kNames, 1);
  Put16(g.bytes, kNames + 18, 1);
  // Copies only the 4-byte type reference, so the second entry keeps its name 7, its language and
  // its data.
  std::memcpy(g.bytes.data() + kEntries + 20, g.bytes.data() + kEntries, 4);
  pv::ResourcePackage read;
  ASSERT_EQ(pv::ReadResourcePackage(g.bytes.data(), g.bytes.size(), &read), pv::ResourcePackageError::None);
  pv::ResourcePackage moved = std::move(read);
  // Overwrites the moved-from package, so that a text pointer still leading into it would have a
  // chance to go bad before the checks below.
  read = pv::ResourcePackage{};
  ASSERT_EQ(moved.entries.size(), 2u);
  EXPECT_EQ(std::u16string(moved.entries[0].typeText), u"T");
  EXPECT_EQ(std::u16string(moved.entries[0].nameText), u"H");
  // Compares addresses, not characters: two entries that use the same text share one stored copy.
  EXPECT_EQ(moved.entries[1].typeText, moved.entries[0].typeText);
  EXPECT_EQ(moved.entries[1].nameId, 7);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(moved.entries[0].data), moved.entries[0].size),
            "[Global]\r\nKey=1 2 3\r\n");
}

// Applies one change at a time to a sound package and expects a particular error, not just some
// refusal. The offsets in the cases follow MakeGood's layout and have to change with it.
TEST(ResourcePackage, RefusesEveryKindOfDamage) {
  using E = pv::ResourcePackageError;
  const Good good = MakeGood();
  // The damage is a plain function pointer, so the lambdas capture nothing and work only from the
  // package passed in and the layout constants.
  struct Case {
    const char* what;
    void (*damage)(Good&);
    E expected;
  };
  // Worked positions, with a file of 124 bytes. Cutting at 46 lands inside the table (16 to 56),
  // and cutting at 60 inside the names (56 to 98). Dropping the last byte leaves table and names
  // whole, so it is the blob's range that fails. A blob size of 6 ends at 119 + 6 = 125, one past
  // the end. Moving the blob to 98 + 3 = 101 puts it inside the first resource's bytes, 98 to 119.
  const Case cases[] = {
      {"shorter than a header", [](Good& g) { g.bytes.resize(15); }, E::Truncated},
      {"cut inside the table", [](Good& g) { g.bytes.resize(kEntries + 30); }, E::Truncated},
      {"cut inside the names", [](Good& g) { g.bytes.resize(kNames + 4); }, E::Truncated},
      {"cut inside the data", [](Good& g) { g.bytes.resize(g.bytes.size() - 1); }, E::OutOfRange},
      {"another magic", [](Good& g) { g.bytes[0] = 'X'; }, E::BadMagic},
      {"another version", [](Good& g) { Put32(g.bytes, 4, 2); }, E::BadMagic},
      {"a count past the end", [](Good& g) { Put32(g.bytes, 8, 1000); }, E::Truncated},
      {"a count that wraps", [](Good& g) { Put32(g.bytes, 8, 0xFFFFFFFFu); }, E::Truncated},
      {"a names size past the end", [](Good& g) { Put32(g.bytes, 12, 0x7FFFFFF0u); }, E::Truncated},
      {"a name outside the names",
       [](Good& g) { Put32(g.bytes, kEntries + 4, pv::kResourcePackageNameFlag | static_cast<DWORD>(g.namesSize)); },
       E::BadName},
      {"a name longer than its area", [](Good& g) { Put16(g.bytes, kNames + 18, 40); }, E::BadName},
      {"an empty name", [](Good& g) { Put16(g.bytes, kNames, 0); }, E::BadName},
      {"a NUL inside a name", [](Good& g) { Put16(g.bytes, kNames + 18 + 2 + 4, 0); }, E::BadName},
      {"id 0", [](Good& g) { Put32(g.bytes, kEntries + 24, 0); }, E::BadName},
      {"an id past 16 bits", [](Good& g) { Put32(g.bytes, kEntries + 24, 0x10000); }, E::BadName},
      {"data inside the table", [](Good& g) { Put32(g.bytes, kEntries + 12, kEntries); }, E::OutOfRange},
      {"data inside the names", [](Good& g) { Put32(g.bytes, kEntries + 12, static_cast<DWORD>(g.data - 2)); },
       E::OutOfRange},
      {"an offset past the end",
       [](Good& g) { Put32(g.bytes, kEntries + 32, static_cast<DWORD>(g.bytes.size() + 1)); }, E::OutOfRange},
      {"offset plus size past the end", [](Good& g) { Put32(g.bytes, kEntries + 36, 6); }, E::OutOfRange},
      {"a size that wraps", [](Good& g) { Put32(g.bytes, kEntries + 36, 0xFFFFFFFFu); }, E::OutOfRange},
      {"two entries sharing bytes",
       [](Good& g) { Put32(g.bytes, kEntries + 32, static_cast<DWORD>(g.data + 3)); }, E::Overlap},
      {"the same resource twice",
       [](Good& g) {
         // 12 bytes cover type, name and language but not the data offset or size. The copy keeps
         // its own bytes, so the repeated identity is the only fault and Overlap cannot be the
         // answer.
         std::memcpy(g.bytes.data() + kEntries + 20, g.bytes.data() + kEntries, 12);
       },
       E::Duplicate},
      // The first damaged entry in the table says why.
      {"a copy whose bytes lie past the end",
       [](Good& g) {
         // This second entry has two faults, a repeated identity and an impossible size; the range
         // error is the one expected.
         std::memcpy(g.bytes.data() + kEntries + 20, g.bytes.data() + kEntries, 12);
         Put32(g.bytes, kEntries + 36, 0xFFFFFFFFu);
       },
       E::OutOfRange},
      {"a copy of a resource whose name is damaged",
       [](Good& g) {
         std::memcpy(g.bytes.data() + kEntries + 20, g.bytes.data() + kEntries, 12);
         // Changed after the copy, so only the first entry gets type 0. The second still has a
         // valid name, and the fault of the earlier entry is reported.
         Put32(g.bytes, kEntries, 0);
       },
       E::BadName},
  };
  // The control: without it, a reader that refused everything could satisfy many of the cases
  // below.
  EXPECT_EQ(Read(good.bytes), E::None);
  for (const Case& c : cases) {
    // A fresh package for each case, so that damage does not add up.
    Good g = MakeGood();
    c.damage(g);
    EXPECT_EQ(Read(g.bytes), c.expected) << c.what;
  }
}

TEST(ResourcePackage, TellsResourcesApartByTheirNamesInAnyCase) {
  // The second entry becomes a resource of type TextFile named by the spare
  // record, in language `language`: the same resource as the first exactly
  // when the name matches "hello" in any case and the language is 0.
  using E = pv::ResourcePackageError;
  // `expected` depends on both other fields: a spare name matching "hello" is a duplicate only
  // when the language is 0 as well.
  struct Case {
    const char* spare;
    WORD language;
    E expected;
  };
  // The near misses each differ in one way: the last letter ("hellp"), a shorter or longer text
  // ("hell", "helloo"), the first letter ("jello"), or a text already used as a type but not as a
  // name.
  const Case cases[] = {
      {"HELLO", 0, E::Duplicate}, {"hello", 0, E::Duplicate}, {"hElLo", 0, E::Duplicate},
      {"HELLO", 0x0407, E::None}, {"hellp", 0, E::None},      {"hell", 0, E::None},
      {"helloo", 0, E::None},     {"jello", 0, E::None},      {"TextFile", 0, E::None},
  };
  for (const Case& c : cases) {
    Good g = MakeGood(c.spare);
    // The type reference is copied, then name and language are replaced. The data fields stay as
    // MakeGood set them, so the ranges do not overlap and only identity is tested.
    std::memcpy(g.bytes.data() + kEntries + 20, g.bytes.data() + kEntries, 4);
    Put32(g.bytes, kEntries + 24, pv::kResourcePackageNameFlag | kSpareName);
    Put16(g.bytes, kEntries + 28, c.language);
    pv::ResourcePackage p;
    ASSERT_EQ(pv::ReadResourcePackage(g.bytes.data(), g.bytes.size(), &p), c.expected) << c.spare;
    if (c.expected != E::None) {
      EXPECT_TRUE(p.entries.empty()) << c.spare;
      continue;
    }
    ASSERT_EQ(p.entries.size(), 2u);
    // The first entry must keep its own text even when a very similar one is stored beside it.
    EXPECT_EQ(std::u16string(p.entries[0].nameText), u"HELLO");
    EXPECT_EQ(std::u16string(p.entries[1].nameText), pv::sys::Upper(pv::sys::FromUtf8(c.spare))) << c.spare;
    EXPECT_EQ(std::u16string(p.entries[1].typeText), u"TEXTFILE");
  }
}

// A package of empty entries, each (type, name) by text, language 0.
Bytes MakeNamed(const std::vector<std::pair<std::u16string, std::u16string>>& entries) {
  Bytes names;
  // Two references for each entry, the type at 2 * i and the name at 2 * i + 1.
  std::vector<DWORD> refs;
  for (const auto& [type, name] : entries) {
    for (const std::u16string* text : {&type, &name}) {
      // Every use of a text gets a record of its own, even when the text was written before.
      // Finding equal texts is thereby left wholly to the reader.
      refs.push_back(static_cast<DWORD>(names.size()) | pv::kResourcePackageNameFlag);
      // Only the low byte of the length is written, so a text may have at most 255 units. Unlike
      // MakeGood, the units themselves are written in full, so names past ASCII work.
      names.push_back(static_cast<BYTE>(text->size()));
      names.push_back(0);
      for (char16_t c : *text) {
        names.push_back(static_cast<BYTE>(c));
        names.push_back(static_cast<BYTE>(c >> 8));
      }
    }
  }
  // The table grows with the entry count, so the names start at 16 + 20 * count rather than at
  // kNames.
  const std::size_t data = kEntries + entries.size() * 20 + names.size();
  Bytes b(data, 0);
  std::memcpy(b.data(), pv::kResourcePackageMagic, 4);
  Put32(b, 4, pv::kResourcePackageVersion);
  Put32(b, 8, static_cast<DWORD>(entries.size()));
  Put32(b, 12, static_cast<DWORD>(names.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Put32(b, kEntries + i * 20, refs[2 * i]);
    Put32(b, kEntries + i * 20 + 4, refs[2 * i + 1]);
    // Each entry points at the very end of the file with the size left at zero. The reader accepts
    // this: an empty range may start at the end, and many empty ranges at one offset do not
    // overlap.
    Put32(b, kEntries + i * 20 + 12, static_cast<DWORD>(data));
  }
  std::memcpy(b.data() + kEntries + entries.size() * 20, names.data(), names.size());
  return b;
}

TEST(ResourcePackage, ManyNamesKeepOneCopyOfEachTextAndDuplicatesAreFound) {
  // Hundreds of names, each written a second time in another case under
  // another type: one stored text each, shared by both entries.
  constexpr int kCount = 700;
  auto text = [](const std::string& s) { return pv::sys::FromUtf8(s); };
  std::vector<std::pair<std::u16string, std::u16string>> entries;
  // The two loops run in the same order, so entry i and entry kCount + i have the same name in
  // different case. The types differ, which keeps the pairs from being duplicates.
  for (int i = 0; i < kCount; ++i) entries.emplace_back(u"Png", text("Skin_Picture_" + std::to_string(i) + ".png"));
  for (int i = 0; i < kCount; ++i) entries.emplace_back(u"BITMAP", text("SKIN_PICTURE_" + std::to_string(i) + ".PNG"));
  const Bytes bytes = MakeNamed(entries);
  pv::ResourcePackage p;
  ASSERT_EQ(pv::ReadResourcePackage(bytes.data(), bytes.size(), &p), pv::ResourcePackageError::None);
  ASSERT_EQ(p.entries.size(), 2u * kCount);
  // Counts UTF-16 units, for which the char counts serve because these texts are ASCII: 4 for
  // "PNG" and 7 for "BITMAP", NULs included.
  std::size_t units = sizeof("PNG") + sizeof("BITMAP");  // each with its NUL
  for (int i = 0; i < kCount; ++i) {
    const std::string name = "SKIN_PICTURE_" + std::to_string(i) + ".PNG";
    units += name.size() + 1;
    EXPECT_EQ(std::u16string(p.entries[i].nameText), pv::sys::FromUtf8(name));
    // Pointer equality proves the sharing; equal characters alone would also pass with two copies.
    EXPECT_EQ(p.entries[i].nameText, p.entries[kCount + i].nameText) << i;
    EXPECT_EQ(std::u16string(p.entries[kCount + i].typeText), u"BITMAP");
  }
  // The exact total shows that nothing is stored twice, neither the type written 700 times nor any
  // name.
  EXPECT_EQ(p.texts.size(), units) << "PNG, BITMAP and each name once";
  // The same type and name as an earlier entry, in another case: refused.
  for (int duplicate : {0, 137, kCount - 1}) {
    // A fresh copy for each round, with the duplicate appended last: its partner is the first, a
    // middle or the last of the PNG entries.
    auto again = entries;
    again.emplace_back(u"PNG", text("skin_picture_" + std::to_string(duplicate) + ".PNG"));
    EXPECT_EQ(Read(MakeNamed(again)), pv::ResourcePackageError::Duplicate) << duplicate;
  }
  // Names past ASCII that upper-case to an ASCII name are that name.
  struct Case {
    std::u16string first, second;
    pv::ResourcePackageError expected;
  };
  const Case cases[] = {
      {u"\u0131mage_one", u"IMAGE_ONE", pv::ResourcePackageError::Duplicate},
      {u"IMAGE_ONE", u"\u0131mage_one", pv::ResourcePackageError::Duplicate},
      {u"pict\u00e9", u"PICT\u00c9", pv::ResourcePackageError::Duplicate},
      {u"caf\u00e9s_\u00ff", u"CAF\u00c9S_\u0178", pv::ResourcePackageError::Duplicate},
      {u"imagE_one", u"IMAGE_ONE", pv::ResourcePackageError::Duplicate},
      {u"image_one", u"IMAGE_ONF", pv::ResourcePackageError::None},
      {u"imag\u00e9_one", u"IMAGE_ONE", pv::ResourcePackageError::None},
  };
  for (const Case& c : cases) {
    // The pair joins the 1400 entries already there, so it is told apart within a large table and
    // not in one of two entries.
    auto pair = entries;
    pair.emplace_back(u"PNG", c.first);
    pair.emplace_back(u"PNG", c.second);
    EXPECT_EQ(Read(MakeNamed(pair)), c.expected) << pv::sys::ToUtf8(c.first);
  }
}

TEST(ResourcePackage, LoadLibraryOpensAPackageFileByPath) {
  const std::string folder = TempFolder();
  ASSERT_FALSE(folder.empty());
  const Good good = MakeGood();
  // Built from iterators because the package holds zero bytes, at which a C string would end.
  pv::test::WriteFile(folder + "/Sample.dll", std::string(good.bytes.begin(), good.bytes.end()));
  const std::u16string path = pv::sys::FromUtf8(folder + "/Sample.dll");
  HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_NE(module, nullptr);
  // A null or fallback handle to the program itself would make the look-ups below search the wrong
  // resources.
  EXPECT_NE(module, GetModuleHandleW(nullptr));
  EXPECT_TRUE(pv::IsLoadedModule(module));
  // The resource look-ups answer from the file, with their usual rules.
  HRSRC text = FindResourceW(module, u"hello", u"textfile");
  ASSERT_NE(text, nullptr);
  // The resource's bytes have no NUL after them, so the string must take its length from
  // SizeofResource.
  EXPECT_EQ(std::string(static_cast<const char*>(LockResource(LoadResource(module, text))),
                        SizeofResource(module, text)),
            "[Global]\r\nKey=1 2 3\r\n");
  HRSRC data = FindResourceExW(module, RT_RCDATA, MAKEINTRESOURCE(7), 0x0407);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(SizeofResource(module, data), 5u);
  // Only resources: no entry point is ever answered from a package.
  EXPECT_EQ(GetProcAddress(module, "DllMain"), nullptr);
  // The program's own resources are not the package's.
  EXPECT_EQ(FindResourceW(nullptr, u"hello", u"textfile"), nullptr);
  // The same path again is the same module; backslashes name it too.
  std::u16string backslashed = path;
  // Turns every slash round, the leading one included, so the path has no forward slash left to
  // help.
  for (char16_t& c : backslashed)
    if (c == u'/') c = u'\\';
  EXPECT_EQ(LoadLibraryW(backslashed.c_str()), module);
  // Two successful loads are paired with two frees, since loading the same path again gives the
  // same handle.
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_TRUE(FreeLibrary(module));
  std::system(("rm -rf " + folder).c_str());
}

TEST(ResourcePackage, AMissingOrDamagedFileIsNoLibrary) {
  const std::string folder = TempFolder();
  ASSERT_FALSE(folder.empty());
  // Cleared first, so that the code checked below must come from this load and not from an earlier
  // call.
  SetLastError(0);
  const std::u16string missing = pv::sys::FromUtf8(folder + "/Missing.dll");
  EXPECT_EQ(LoadLibraryW(missing.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // A folder is no file, and no library either.
  const std::u16string folderPath = pv::sys::FromUtf8(folder + "/");
  SetLastError(0);
  // The path ends in a slash, so it names the folder itself; the next check uses a folder whose
  // name looks like a library's.
  EXPECT_EQ(LoadLibraryW(folderPath.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  std::system(("mkdir " + folder + "/Folder.dll").c_str());
  const std::u16string folderDll = pv::sys::FromUtf8(folder + "/Folder.dll");
  EXPECT_EQ(LoadLibraryW(folderDll.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // Nor is a FIFO, and opening one does not wait for a writer.
  ASSERT_EQ(mkfifo((folder + "/Pipe.dll").c_str(), 0600), 0);
  const std::u16string pipe = pv::sys::FromUtf8(folder + "/Pipe.dll");
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(pipe.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  Good g = MakeGood();
  // One byte short: header, table and names are intact, and only the last resource's range passes
  // the end. The file exists, so the error differs from that of a missing one.
  g.bytes.resize(g.bytes.size() - 1);
  pv::test::WriteFile(folder + "/Cut.dll", std::string(g.bytes.begin(), g.bytes.end()));
  const std::u16string cut = pv::sys::FromUtf8(folder + "/Cut.dll");
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(cut.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
  // Not a package at all (a program, say): refused, never run.
  pv::test::WriteFile(folder + "/Program.dll", "\x7f" "ELF and more bytes than a header");
  const std::u16string program = pv::sys::FromUtf8(folder + "/Program.dll");
  EXPECT_EQ(LoadLibraryW(program.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
  std::system(("rm -rf " + folder).c_str());
}

// A package file larger than any real one is damaged: refused before a byte
// of it is read, however large (the files are sparse: they take no disk).
TEST(ResourcePackage, AFileLargerThanAnyPackageIsRefusedUnread) {
  const std::string folder = TempFolder();
  ASSERT_FALSE(folder.empty());
  // 64 MiB, 67108864 bytes. The number is made an off_t before the shift so that the same form
  // works for the 64 GiB case, which does not fit 32 bits.
  constexpr off_t kLimit = off_t{64} << 20;
  struct Case {
    const char* file;
    off_t size;
    bool loads;
  };
  // A sound package padded with zeros (gaps are allowed) up to the size.
  const Case cases[] = {
      {"AtTheLimit.dll", kLimit, true},
      {"JustOver.dll", kLimit + 1, false},
      {"Huge.dll", off_t{64} << 30, false},
  };
  // One sound package serves all three sizes, so the size alone decides the outcome.
  const Good g = MakeGood();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = folder + "/" + c.file;
    pv::test::WriteFile(path, std::string(g.bytes.begin(), g.bytes.end()));
    // truncate extends the file here; the added part reads as zeros and lies after the last
    // resource, where no entry refers to it.
    ASSERT_EQ(::truncate(path.c_str(), c.size), 0);
    const std::u16string name = pv::sys::FromUtf8(path);
    SetLastError(0);
    HMODULE module = LoadLibraryW(name.c_str());
    EXPECT_EQ(module != nullptr, c.loads);
    // Loading alone is not enough at the limit: the resource must also be found.
    if (module) EXPECT_NE(FindResourceW(module, u"HELLO", u"TEXTFILE"), nullptr);
    else EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
  }
  std::system(("rm -rf " + folder).c_str());
}

// Runs the real compiler on a small source and reads its output with the C++ reader, so a change
// of format on one side only fails here.
TEST(ResourcePackage, TheCompilerWritesWhatTheReaderReads) {
  const std::string folder = TempFolder();
  ASSERT_FALSE(folder.empty());
  pv::test::WriteFile(folder + "/a.ini", "[Images]\r\nX=Y\r\n");
  pv::test::WriteFile(folder + "/src.pvrc",
                      "textfile SAMPLE_INI \"a.ini\"\nrcdata 12 \"a.ini\"\nlanguage LANG_GERMAN SUBLANG_GERMAN\n"
                      "resource \"MYTYPE\" OTHER \"a.ini\"\n");
  // The two macros give the interpreter and the script; the build has to define them. The command
  // goes through the shell unquoted, so none of the paths may contain spaces.
  const std::string cmd = std::string(PV_TEST_PYTHON) + " " + PV_TEST_RC + " --name t --package " + folder +
                          "/Out.dll " + folder + "/src.pvrc";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string bytes = pv::test::ReadFile(folder + "/Out.dll");
  pv::ResourcePackage p;
  ASSERT_EQ(pv::ReadResourcePackage(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), &p),
            pv::ResourcePackageError::None);
  ASSERT_EQ(p.entries.size(), 3u);
  // Entries are expected in the order of the source's statements, which lets the checks go by
  // index.
  EXPECT_EQ(std::u16string(p.entries[0].nameText), u"SAMPLE_INI");
  EXPECT_EQ(p.entries[1].typeId, 10);
  EXPECT_EQ(p.entries[1].nameId, 12);
  EXPECT_EQ(std::u16string(p.entries[2].typeText), u"MYTYPE");
  // The language statement stands before the third resource, and that resource carries it.
  EXPECT_EQ(p.entries[2].language, MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN));
  // All three statements name the same input file, so each entry must hold its full text
  // unchanged, line ends included.
  for (const auto& e : p.entries)
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.data), e.size), "[Images]\r\nX=Y\r\n");
  std::system(("rm -rf " + folder).c_str());
}
