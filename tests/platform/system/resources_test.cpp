/*
 * Checks resources from source file to answer: fixtures compiled into the test program are found,
 * loaded and decoded, then compared with known values or with the fixture files themselves. Small
 * helpers turn a look-up into a string, so that most checks are one comparison. Look-ups depend on
 * two pieces of shared state, the thread's locale and the global resource handle, and the tests
 * put both back after changing them. Other tests register resource sets built in code, encode and
 * damage templates, and run the resource compiler on broken sources.
 */
#include "platform/system/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/cstring.h"
#include "platform/system/locale.h"
#include "platform/system/modules.h"
#include "platform/system/sysutil.h"
#include "tests/platform/system/fixtures/fixture_ids.h"
#include "tests/platform/system/test_support.h"

namespace {

// Goes through the full chain of find, load, lock and size. The length comes from SizeofResource,
// so data with zero bytes is copied whole. A failed search returns a marker text, which shows up
// in the failure message and cannot be taken for an empty resource.
std::string Data(HMODULE m, LPCWSTR name, LPCWSTR type) {
  HRSRC r = FindResourceW(m, name, type);
  if (!r) return "<missing>";
  const char* p = static_cast<const char*>(LockResource(LoadResource(m, r)));
  return std::string(p, SizeofResource(m, r));
}

// Binary mode keeps line ends and image bytes as they are. A file that cannot be opened gives an
// empty string.
std::string FileText(const char* name) {
  std::ifstream in(std::string(PV_TEST_FIXTURES) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// LoadStringW returns the length without the NUL, and 0 when there is no string, so a missing
// string comes back as empty text. Results are cut at 127 units.
std::u16string Str(UINT id, HINSTANCE m = nullptr) {
  WCHAR buf[128];
  int n = LoadStringW(m, id, buf, 128);
  return std::u16string(buf, n);
}

// Sets the thread's locale for one block and restores the earlier one at its end, also when a
// failed ASSERT leaves the test early. Scopes may be nested, since each remembers what it found.
class ThreadLocaleScope {
 public:
  // The old locale is read in the initializer list, before the body replaces it.
  explicit ThreadLocaleScope(LCID l) : old_(GetThreadLocale()) { SetThreadLocale(l); }
  ~ThreadLocaleScope() { SetThreadLocale(old_); }

 private:
  LCID old_;
};

// Strings are stored in blocks of 16, and a language is chosen for a block, not for a single
// string. String id n sits in block n / 16 + 1 at entry n % 16: id 17 is entry 1 of block 2, and
// id 999 would need block 63.
TEST(Resources, StringTablesByIdLanguageAndBuffer) {
  EXPECT_EQ(u"Hello", Str(IDS_HELLO));
  EXPECT_EQ(u"sixteen", Str(IDS_BLOCK2_FIRST));
  EXPECT_EQ(u"seventeen \"quoted\"\ttab", Str(IDS_SEVENTEEN));  // entry 1 of block 2
  EXPECT_EQ(u"Wide: \u4e2d\u6587 \u00e4", Str(IDS_WIDE));
  EXPECT_EQ(u"", Str(2));    // an empty slot of an existing block
  EXPECT_EQ(u"", Str(999));  // no such block
  {
    ThreadLocaleScope german(0x0407);
    EXPECT_EQ(u"Hallo", Str(IDS_HELLO));
    EXPECT_EQ(u"sixteen", Str(IDS_BLOCK2_FIRST));  // only the neutral block has it
  }
  {
    ThreadLocaleScope swiss(0x0807);  // German (Switzerland): the same primary language wins over neutral
    EXPECT_EQ(u"Hallo", Str(IDS_HELLO));
  }
  // Filled with a visible character, so that a missing NUL in the last place would show.
  WCHAR small[4] = {u'#', u'#', u'#', u'#'};
  // Four units hold three characters and the NUL; the return value counts what was copied, not the
  // full length of 5.
  EXPECT_EQ(3, LoadStringW(nullptr, IDS_HELLO, small, 4));
  EXPECT_EQ(u"Hel", std::u16string(small));
  const WCHAR* direct = nullptr;
  // With a buffer size of 0, LoadStringW stores a pointer to the string inside the resource
  // instead of copying it. That string need not end in a NUL, so the returned length must be used
  // with it.
  EXPECT_EQ(5, LoadStringW(nullptr, IDS_HELLO, reinterpret_cast<LPWSTR>(&direct), 0));
  EXPECT_EQ(u"Hello", std::u16string(direct, 5));

  CString s;
  EXPECT_TRUE(s.LoadString(IDS_SEVENTEEN));
  EXPECT_EQ(u"seventeen \"quoted\"\ttab", std::u16string(s.GetString()));
  EXPECT_FALSE(s.LoadString(12345));
}

TEST(Resources, MenuAcceleratorDialogAndToolBarData) {
  HRSRC r = FindResourceW(nullptr, MAKEINTRESOURCE(IDR_MAIN), RT_MENU);
  ASSERT_NE(nullptr, r);
  const void* blob = LockResource(LoadResource(nullptr, r));
  // The blob states its own size, and this must agree with the size in the resource table.
  EXPECT_EQ(SizeofResource(nullptr, r), pv::TemplateBlobSize(blob));
  pv::MenuTemplate menu;
  ASSERT_TRUE(pv::DecodeMenuResource(blob, SizeofResource(nullptr, r), &menu));
  // Counts are asserted before items are indexed, here and further down, so a short result ends
  // the test instead of reading past the vector.
  ASSERT_EQ(2u, menu.items.size());
  const auto& file = menu.items[0];
  EXPECT_EQ(u"&File", file.text);
  // The flags are compared whole, not masked, so a stray extra bit fails the check too.
  EXPECT_EQ(pv::kMenuPopup, file.flags);
  ASSERT_EQ(5u, file.children.size());
  EXPECT_EQ(u"&New\tCtrl+N", file.children[0].text);
  EXPECT_EQ(static_cast<UINT>(ID_FILE_NEW), file.children[0].id);
  EXPECT_EQ(pv::kMenuGrayed, file.children[1].flags);
  EXPECT_EQ(pv::kMenuSeparator, file.children[2].flags);
  EXPECT_EQ(pv::kMenuPopup | pv::kMenuBreak, file.children[3].flags);
  ASSERT_EQ(1u, file.children[3].children.size());
  EXPECT_EQ(pv::kMenuDisabled, file.children[3].children[0].flags);
  EXPECT_EQ(u"E&xit", file.children[4].text);
  EXPECT_EQ(pv::kMenuChecked | pv::kMenuDefault, menu.items[1].flags);

  r = FindResourceW(nullptr, MAKEINTRESOURCE(IDR_MAIN), MAKEINTRESOURCE(9));
  ASSERT_NE(nullptr, r);
  // The exact size shows that the entries are packed with no header or padding, which is what
  // allows the cast to an array below.
  ASSERT_EQ(4 * sizeof(pv::AcceleratorEntry), SizeofResource(nullptr, r));
  const auto* acc = static_cast<const pv::AcceleratorEntry*>(LockResource(LoadResource(nullptr, r)));
  struct Expected {
    BYTE fVirt;
    WORD key;
    WORD cmd;
  };
  // Entries are compared in the order they are stored. The 0x80 bit appears on the last one only.
  Expected expected[] = {{0x01 | 0x08, 'N', ID_FILE_NEW},
                         {0x00, 3, ID_EDIT_COPY},
                         {0x01 | 0x10, 0x73, ID_APP_EXIT},
                         {0x80, 'o', ID_FILE_OPEN}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].fVirt, acc[i].fVirt);
    EXPECT_EQ(expected[i].key, acc[i].key);
    EXPECT_EQ(expected[i].cmd, acc[i].cmd);
  }

  r = FindResourceW(nullptr, MAKEINTRESOURCE(IDD_ABOUT), RT_DIALOG);
  ASSERT_NE(nullptr, r);
  pv::DialogTemplate d;
  ASSERT_TRUE(pv::DecodeDialogResource(LockResource(LoadResource(nullptr, r)), SizeofResource(nullptr, r), &d));
  // The style is compared as one number, so bits the compiler adds by itself are checked along
  // with those in the source.
  EXPECT_EQ(0x80C800C0u, d.style);  // DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU + DS_SETFONT for the font
  EXPECT_EQ(0x400u, d.exStyle);
  EXPECT_EQ(235, d.cx);
  EXPECT_EQ(55, d.cy);
  EXPECT_EQ(u"About the fixture", d.caption);
  EXPECT_EQ(8, d.pointSize);
  EXPECT_EQ(u"MS Shell Dlg", d.faceName);
  ASSERT_EQ(5u, d.items.size());
  EXPECT_EQ(u"Static", d.items[0].className);
  EXPECT_EQ(u"#128", d.items[0].text);  // an icon control names its icon by id
  EXPECT_EQ(0x50000003u, d.items[0].style);
  EXPECT_EQ(0x50020080u, d.items[1].style);  // ltext + SS_NOPREFIX
  // The id is kept as an unsigned 16-bit pattern, 0xFFFF, and is not widened to a negative number.
  EXPECT_EQ(0xFFFFu, d.items[1].id);
  EXPECT_EQ(0x50010080u, d.items[2].style);  // edittext: ES_AUTOHSCROLL, border removed
  EXPECT_EQ(u"Edit", d.items[2].className);
  EXPECT_EQ(0x50030001u, d.items[3].style);  // defpushbutton + WS_GROUP
  EXPECT_EQ(static_cast<UINT>(1), d.items[3].id);
  EXPECT_EQ(u"TKReport", d.items[4].className);
  EXPECT_EQ(0x50010010u, d.items[4].style);
  EXPECT_EQ(0x200u, d.items[4].exStyle);
  EXPECT_EQ(178, d.items[3].x);
  EXPECT_EQ(14, d.items[3].cy);

  r = FindResourceW(nullptr, MAKEINTRESOURCE(IDR_MAIN), RT_TOOLBAR);
  ASSERT_NE(nullptr, r);
  pv::ToolBarTemplate tb;
  ASSERT_TRUE(pv::DecodeToolBarResource(LockResource(LoadResource(nullptr, r)), SizeofResource(nullptr, r), &tb));
  EXPECT_EQ(1, tb.version);
  EXPECT_EQ(16, tb.width);
  EXPECT_EQ(15, tb.height);
  // The 0 holds a place in the list, so the buttons after it keep their positions.
  EXPECT_EQ((std::vector<WORD>{ID_FILE_NEW, ID_FILE_OPEN, 0, ID_EDIT_COPY}), tb.ids);
}

TEST(Resources, ImagesAndRawFiles) {
  std::string bmp = FileText("small.bmp");
  // A bitmap file starts with a 14-byte file header, which the resource leaves out; the rest must
  // match byte for byte.
  EXPECT_EQ(bmp.substr(14), Data(nullptr, MAKEINTRESOURCE(IDB_SMALL), RT_BITMAP));  // a DIB: no file header
  EXPECT_EQ(FileText("tiny.png"), Data(nullptr, u"Office2007Blue_ToolbarButtons50_bmp", u"PNG"));
  EXPECT_EQ(FileText("theme.ini"), Data(nullptr, u"OFFICE2007BLUE_INI", u"textfile"));
  EXPECT_EQ(FileText("page.htm"), Data(nullptr, MAKEINTRESOURCE(5), RT_HTML));
  // The same resource as in the line before, asked for by other spellings: "#5" is the text form
  // of the number 5, and 23 is the value of RT_HTML.
  EXPECT_EQ(FileText("page.htm"), Data(nullptr, u"#5", MAKEINTRESOURCE(23)));
  EXPECT_EQ(FileText("theme.ini"), Data(nullptr, u"blob", RT_RCDATA));
  EXPECT_EQ(FileText("page.htm"), Data(nullptr, MAKEINTRESOURCE(7), u"Custom"));

  // Icon group: a directory whose entries name RT_ICON images of the file.
  std::string ico = FileText("app.ico");
  std::string group = Data(nullptr, MAKEINTRESOURCE(IDR_MAIN), RT_GROUP_ICON);
  // A 6-byte header and two 14-byte entries make 34 bytes.
  ASSERT_EQ(6u + 2 * 14, group.size());
  WORD count;
  std::memcpy(&count, group.data() + 4, 2);
  EXPECT_EQ(2, count);
  for (int i = 0; i < 2; ++i) {
    // An entry of the group takes 14 bytes and one of the .ico file 16, because the group ends it
    // with a 2-byte resource id where the file has a 4-byte offset. The fields before that are
    // laid out alike.
    const char* e = group.data() + 6 + 14 * i;
    DWORD bytes, offset;
    WORD id;
    // memcpy is used because the fields are not aligned: the first entry's size lies at 6 + 8 =
    // 14.
    std::memcpy(&bytes, e + 8, 4);
    std::memcpy(&id, e + 12, 2);
    // The image's place comes from the file's own directory, at 6 + 12 = 18 for the first entry
    // and 34 for the second.
    std::memcpy(&offset, ico.data() + 6 + 16 * i + 12, 4);
    EXPECT_EQ(static_cast<BYTE>(i == 0 ? 16 : 32), static_cast<BYTE>(e[0]));
    // The size read from the group cuts the image out of the file, so a wrong size, id or image
    // order fails here.
    EXPECT_EQ(ico.substr(offset, bytes), Data(nullptr, MAKEINTRESOURCE(id), RT_ICON));
  }
  // Cursor group: the RT_CURSOR image starts with its hot spot.
  std::string cgroup = Data(nullptr, MAKEINTRESOURCE(IDC_HAND_FIXTURE), RT_GROUP_CURSOR);
  ASSERT_EQ(6u + 14, cgroup.size());
  WORD cid;
  std::memcpy(&cid, cgroup.data() + 6 + 12, 2);
  std::string cur = Data(nullptr, MAKEINTRESOURCE(cid), RT_CURSOR);
  ASSERT_GE(cur.size(), 8u);
  // The length is given because the text contains zero bytes. The two 16-bit numbers, low byte
  // first, are 3 and 5.
  EXPECT_EQ(std::string("\x03\x00\x05\x00", 4), cur.substr(0, 4));
  EXPECT_EQ(40, cur[4]);  // then the DIB header
}

// `param` carries a pointer to the caller's vector. A numeric name arrives as a number inside the
// pointer and must not be read as text, so it is written as "#128"; returning TRUE asks for the
// next name.
BOOL CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
  auto* out = reinterpret_cast<std::vector<std::u16string>*>(param);
  out->push_back(IS_INTRESOURCE(name) ? u"#" + pv::sys::FromUtf8(std::to_string(reinterpret_cast<ULONG_PTR>(name)))
                                      : std::u16string(name));
  return TRUE;
}

// Takes the name as text without checking for a number, so it may be used only on types whose
// first resource has a text name.
BOOL FirstNameOnly(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
  *reinterpret_cast<std::u16string*>(param) = name;
  // Stops the enumeration; the caller still expects EnumResourceNamesW to report success.
  return FALSE;
}

// Collects languages in the order they are reported, which the callers compare exactly.
BOOL CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param) {
  reinterpret_cast<std::vector<WORD>*>(param)->push_back(language);
  return TRUE;
}

TEST(Resources, EnumerationModulesAndFailures) {
  std::vector<std::u16string> names;
  ASSERT_TRUE(EnumResourceNamesW(nullptr, RT_BITMAP, &CollectName, reinterpret_cast<LONG_PTR>(&names)));
  EXPECT_EQ((std::vector<std::u16string>{u"#128", u"#200"}), names);
  names.clear();
  ASSERT_TRUE(EnumResourceNamesW(nullptr, RT_RCDATA, &CollectName, reinterpret_cast<LONG_PTR>(&names)));
  EXPECT_EQ((std::vector<std::u16string>{u"BLOB"}), names);
  std::u16string first;
  ASSERT_TRUE(EnumResourceNamesW(nullptr, u"TEXTFILE", &FirstNameOnly, reinterpret_cast<LONG_PTR>(&first)));
  EXPECT_EQ(u"OFFICE2007BLUE_INI", first);
  std::vector<WORD> langs;
  ASSERT_TRUE(EnumResourceLanguagesW(nullptr, RT_STRING, MAKEINTRESOURCE(1), &CollectLanguage,
                                     reinterpret_cast<LONG_PTR>(&langs)));
  EXPECT_EQ((std::vector<WORD>{0, 0x0407}), langs);
  EXPECT_NE(nullptr, FindResourceExW(nullptr, RT_STRING, MAKEINTRESOURCE(1), 0x0407));
  // Block 2 exists in the neutral language only, and a request for a given language does not fall
  // back to it.
  EXPECT_EQ(nullptr, FindResourceExW(nullptr, RT_STRING, MAKEINTRESOURCE(2), 0x0407));

  // A resource-only module found by its library name.
  EXPECT_EQ(nullptr, FindResourceW(nullptr, u"SKIN_INI", u"TEXTFILE"));
  HMODULE skin = LoadLibraryW(u"Styles\\SkinFixture.dll");
  ASSERT_NE(nullptr, skin);
  EXPECT_EQ(FileText("theme.ini"), Data(skin, u"skin_ini", u"TEXTFILE"));
  // String 5 exists in the skin and not in the program, so the pair of checks shows that the
  // module handle decides which is searched.
  EXPECT_EQ(u"from the skin", Str(5, skin));
  EXPECT_EQ(u"", Str(5));
  // With no resource handle set, the skin is loaded but not searched.
  EXPECT_EQ(nullptr, AfxFindResourceHandle(u"SKIN_INI", u"TEXTFILE"));
  AfxSetResourceHandle(skin);
  EXPECT_EQ(skin, AfxFindResourceHandle(u"SKIN_INI", u"TEXTFILE"));
  // The skin has no such bitmap, so the search goes on to the program's module and returns that
  // handle.
  EXPECT_EQ(pv::GetProgramModule(), AfxFindResourceHandle(MAKEINTRESOURCE(IDB_SMALL), RT_BITMAP));
  std::u16string viaHandle;
  EXPECT_TRUE(pv::LoadStringFromModule(nullptr, 5, &viaHandle));  // the resource handle first
  EXPECT_EQ(u"from the skin", viaHandle);
  // The handle is global, so it is cleared for later tests, and before the module it names is
  // freed.
  AfxSetResourceHandle(nullptr);
  FreeLibrary(skin);

  struct Miss {
    LPCWSTR name;
    LPCWSTR type;
  };
  // The odd names are a number past 16 bits, digits followed by a letter, and no name at all.
  for (const auto& m : std::vector<Miss>{{u"NOPE", u"TEXTFILE"},
                                         {MAKEINTRESOURCE(IDB_SMALL), RT_ICON},
                                         {u"#99999", RT_BITMAP},
                                         {u"#12x", RT_BITMAP},
                                         {nullptr, RT_BITMAP}}) {
    // Cleared before each search, so the non-zero code afterwards must come from that search;
    // which code it is does not matter here.
    SetLastError(0);
    EXPECT_EQ(nullptr, FindResourceW(nullptr, m.name, m.type));
    EXPECT_NE(0u, GetLastError());
  }
  EXPECT_EQ(0u, SizeofResource(nullptr, nullptr));
  EXPECT_EQ(nullptr, LoadResource(nullptr, nullptr));
}

// A module with many resources: ids and names of several types, names that
// differ only by case, several languages of one resource, and a second set
// added after the first search. Every lookup answers as the lookup rules say.
TEST(Resources, LookupsOverAModuleWithManyResources) {
  // Each resource is a single byte of this alphabet. The tag is its index, so one letter tells
  // which entry a look-up returned.
  static const unsigned char kData[] = "abcdefghijklmnopqrstuvwxyz";
  // A null text means that the id beside it counts; a text is given with id 0.
  auto entry = [](const char16_t* typeText, WORD typeId, const char16_t* nameText, WORD nameId, WORD language,
                  int tag) {
    return pv::ResourceEntry{typeText, typeId, nameText, nameId, language, kData + tag, 1};
  };
  // The RT_ constants are numbers carried in a pointer, while an entry stores the plain 16-bit
  // value.
  const WORD rcdata = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(RT_RCDATA));
  const WORD bitmap = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(RT_BITMAP));
  std::vector<pv::ResourceEntry> entries = {
      entry(nullptr, rcdata, nullptr, 1, 0x0409, 0),     // a: English
      entry(nullptr, rcdata, nullptr, 1, 0x0407, 1),     // b: German
      entry(nullptr, rcdata, nullptr, 1, 0, 2),          // c: neutral
      entry(nullptr, rcdata, u"ALPHA", 0, 0, 3),         // d
      entry(u"CUSTOM", 0, u"ALPHA", 0, 0, 4),            // e: same name, a named type
      entry(u"CUSTOM", 0, nullptr, 1, 0, 5),             // f
      entry(nullptr, bitmap, nullptr, 1, 0, 6),          // g: same id, another type
      entry(nullptr, rcdata, nullptr, 2, 0x0411, 7),     // h: no neutral, no English
      entry(nullptr, rcdata, nullptr, 2, 0x0C07, 8),     // i: German (Austria)
      entry(nullptr, rcdata, u"1", 0, 0, 9),             // j: the text "1" is not the id 1
      entry(nullptr, rcdata, u"GAMMA", 0, 0x0407, 10),   // k: one language only
  };
  // Many more, so a lookup must find its own among hundreds.
  std::vector<std::u16string> manyNames;
  // All the names are made before any entry takes a c_str() of them. Adding more later could move
  // the strings and leave the entries with dangling pointers.
  for (int i = 0; i < 400; ++i) manyNames.push_back(u"N" + pv::sys::FromUtf8(std::to_string(i)));
  // Ids 1000 to 1399 and names N0 to N399 use the letters l to u, the names shifted by 5 so that
  // the two kinds cannot be confused. For i = 7, id 1007 holds index 18, "s", and N7 holds index
  // 11 + 12 % 10 = 13, "n".
  for (int i = 0; i < 400; ++i) {
    entries.push_back(entry(nullptr, rcdata, nullptr, static_cast<WORD>(1000 + i), 0, 11 + i % 10));
    entries.push_back(entry(u"MANY", 0, manyNames[i].c_str(), 0, 0, 11 + (i + 5) % 10));
  }
  static const char16_t* kModule = u"LookupFixture";
  // The set takes a bare pointer and a count, so `entries` must not grow or go away while the set
  // is registered.
  pv::ResourceSet first{kModule, entries.data(), entries.size()};
  HMODULE m = pv::RegisterResourceSet(&first);
  ASSERT_NE(nullptr, m);

  auto found = [&](HRSRC r) -> std::string {
    if (!r) return "-";
    return std::string(1, static_cast<const char*>(LockResource(LoadResource(m, r)))[0]);
  };
  struct Lookup {
    LPCWSTR name;
    LPCWSTR type;
    LCID threadLocale;
    std::string want;  // the tag letter, "-" for none
  };
  // The language is chosen in steps: an exact match, then the same primary language, then neutral,
  // then the first entry. The primary language is the low ten bits, so 0x0807 and 0x0C07 both give
  // 7, as 0x0407 does. The "#" forms are decimal and may have leading zeros: "#0001" is 1, and
  // "#10" is the type RT_RCDATA.
  const std::vector<Lookup> lookups = {
      {MAKEINTRESOURCE(1), RT_RCDATA, 0x0409, "a"},
      {MAKEINTRESOURCE(1), RT_RCDATA, 0x0407, "b"},
      {MAKEINTRESOURCE(1), RT_RCDATA, 0x0807, "b"},  // the same primary language
      {MAKEINTRESOURCE(1), RT_RCDATA, 0x040C, "c"},  // neutral
      {u"#1", RT_RCDATA, 0x0409, "a"},
      {u"#0001", u"#10", 0x0409, "a"},
      {u"alpha", RT_RCDATA, 0x0409, "d"},
      {u"Alpha", u"custom", 0x0409, "e"},
      {u"ALPHA", u"CUSTOM", 0x0409, "e"},
      {MAKEINTRESOURCE(1), u"Custom", 0x0409, "f"},
      {MAKEINTRESOURCE(1), RT_BITMAP, 0x0409, "g"},
      {MAKEINTRESOURCE(2), RT_RCDATA, 0x0409, "h"},  // none fits: the first
      {MAKEINTRESOURCE(2), RT_RCDATA, 0x0407, "i"},  // the same primary language
      {u"1", RT_RCDATA, 0x0409, "j"},
      {u"gamma", RT_RCDATA, 0x0409, "k"},
      {u"ALPHA", RT_BITMAP, 0x0409, "-"},
      {MAKEINTRESOURCE(3), RT_RCDATA, 0x0409, "-"},
      {u"ALPH", RT_RCDATA, 0x0409, "-"},
      {u"#1", u"#11", 0x0409, "-"},
  };
  for (const Lookup& l : lookups) {
    // Lives for one round, so each look-up runs in its own locale and the next one starts from the
    // original.
    ThreadLocaleScope locale(l.threadLocale);
    EXPECT_EQ(l.want, found(FindResourceW(m, l.name, l.type)))
        << (IS_INTRESOURCE(l.name) ? std::to_string(reinterpret_cast<ULONG_PTR>(l.name)) : "named") << " in locale "
        << l.threadLocale;
  }
  for (int i = 0; i < 400; ++i) {
    EXPECT_EQ(std::string(1, 'l' + i % 10), found(FindResourceW(m, MAKEINTRESOURCE(1000 + i), RT_RCDATA)));
    std::u16string lower = manyNames[i];
    // Only the first character is a letter, so this puts the whole name in lower case.
    lower[0] = u'n';
    EXPECT_EQ(std::string(1, 'l' + (i + 5) % 10), found(FindResourceW(m, lower.c_str(), u"many")));
  }

  // A given language: that one only; 0 falls back to the thread's choice.
  struct Exact {
    LPCWSTR name;
    WORD language;
    std::string want;
    DWORD error;
  };
  // Stays in force to the end of the test, so the later searches for neutral entries run in an
  // English thread too.
  ThreadLocaleScope english(0x0409);
  // Swiss German, 0x0807, finds nothing here although the thread's choice would accept 0x0407. The
  // error tells the two misses apart: "gamma" exists but not in that language, while "delta" does
  // not exist at all.
  for (const Exact& e : std::vector<Exact>{{MAKEINTRESOURCE(1), 0x0407, "b", 0},
                                           {MAKEINTRESOURCE(1), 0x0409, "a", 0},
                                           {MAKEINTRESOURCE(1), 0, "c", 0},
                                           {MAKEINTRESOURCE(1), 0x0807, "-", ERROR_RESOURCE_DATA_NOT_FOUND},
                                           {MAKEINTRESOURCE(2), 0, "h", 0},
                                           {u"gamma", 0, "k", 0},
                                           {u"gamma", 0x0409, "-", ERROR_RESOURCE_DATA_NOT_FOUND},
                                           {u"delta", 0x0409, "-", ERROR_RESOURCE_NAME_NOT_FOUND}}) {
    SetLastError(0);
    EXPECT_EQ(e.want, found(FindResourceExW(m, RT_RCDATA, e.name, e.language)));
    if (e.error) {
      EXPECT_EQ(e.error, GetLastError());
    }
  }

  // A set added after the first search is searched too; languages of one
  // resource keep the order the sets were added in.
  std::vector<pv::ResourceEntry> later = {entry(nullptr, rcdata, nullptr, 1, 0x0407, 21),  // v
                                          entry(nullptr, rcdata, u"DELTA", 0, 0, 22)};      // w
  // The same module name as the first set, so registering it must return the same handle rather
  // than make a second module.
  pv::ResourceSet second{kModule, later.data(), later.size()};
  EXPECT_EQ(m, pv::RegisterResourceSet(&second));
  EXPECT_EQ("w", found(FindResourceW(m, u"Delta", RT_RCDATA)));
  {
    ThreadLocaleScope german(0x0407);
    EXPECT_EQ("b", found(FindResourceW(m, MAKEINTRESOURCE(1), RT_RCDATA)));  // the first German one
  }
  EXPECT_EQ("v", found(FindResourceExW(m, RT_RCDATA, MAKEINTRESOURCE(1), 0x0407)));  // the last one given
  std::vector<WORD> langs;
  ASSERT_TRUE(EnumResourceLanguagesW(m, RT_RCDATA, MAKEINTRESOURCE(1), &CollectLanguage,
                                     reinterpret_cast<LONG_PTR>(&langs)));
  // 0x0407 is listed once, at its first place, although two entries now have it.
  EXPECT_EQ((std::vector<WORD>{0x0409, 0x0407, 0}), langs);

  // Sets removed again are no longer found.
  pv::UnregisterResourceSet(&second);
  EXPECT_EQ("-", found(FindResourceW(m, u"DELTA", RT_RCDATA)));
  // Both sets are locals of this test, so they are taken out before they go out of scope.
  pv::UnregisterResourceSet(&first);
  EXPECT_EQ("-", found(FindResourceW(m, MAKEINTRESOURCE(1), RT_RCDATA)));
  EXPECT_EQ("-", found(FindResourceW(m, u"N7", u"MANY")));
}

// Templates built in code use the same layout; a cut-off or damaged blob
// is refused rather than read past its end.
TEST(Resources, TemplateBlobsRoundTripAndRejectDamage) {
  pv::DialogTemplate d;
  d.style = 0x80C80000;
  d.cx = 100;
  d.cy = 50;
  d.caption = u"Built \u4e2d";
  d.menu = u"#5";
  d.faceName = u"Tahoma";
  d.pointSize = 9;
  pv::DialogItemTemplate item;
  item.className = u"Button";
  item.text = u"OK";
  item.id = 1;
  // An odd number of extra bytes lies between the two items, so the second one reads back
  // correctly only if its start is worked out right.
  item.extra = {1, 2, 3};
  d.items = {item, item};
  // Encode, decode and compare, covering text past ASCII and a menu given as "#5".
  std::vector<BYTE> blob = pv::EncodeDialogResource(d);
  pv::DialogTemplate back;
  ASSERT_TRUE(pv::DecodeDialogResource(blob.data(), static_cast<DWORD>(blob.size()), &back));
  EXPECT_EQ(d.caption, back.caption);
  EXPECT_EQ(d.menu, back.menu);
  ASSERT_EQ(2u, back.items.size());
  EXPECT_EQ(item.extra, back.items[1].extra);
  // Tries every shorter length from 0 to one byte less than the whole, so a cut falls inside each
  // field in turn.
  for (std::size_t cut = 0; cut < blob.size(); ++cut) {
    // Copied into a buffer of exactly that size, so the missing bytes are not still lying behind
    // the data.
    std::vector<BYTE> part(blob.begin(), blob.begin() + static_cast<long>(cut));
    EXPECT_FALSE(pv::DecodeDialogResource(part.data(), static_cast<DWORD>(part.size()), &back)) << cut;
  }

  pv::MenuTemplate m;
  pv::MenuItemTemplate popup;
  popup.flags = pv::kMenuPopup;
  popup.text = u"&View";
  // Flags 0, id 7, the text and no children.
  popup.children.push_back(pv::MenuItemTemplate{0, 7, u"Item", {}});
  m.items = {popup};
  std::vector<BYTE> mb = pv::EncodeMenuResource(m);
  pv::MenuTemplate mback;
  ASSERT_TRUE(pv::DecodeMenuResource(mb.data(), static_cast<DWORD>(mb.size()), &mback));
  ASSERT_EQ(1u, mback.items.size());
  EXPECT_EQ(7u, mback.items[0].children[0].id);
  for (std::size_t cut = 0; cut < mb.size(); ++cut)
    EXPECT_FALSE(pv::DecodeMenuResource(mb.data(), static_cast<DWORD>(cut), &mback)) << cut;
  // A stated size smaller than the header itself (a hostile package's
  // blob): refused, never read from before its end.
  for (DWORD stated = 0; stated < 8; ++stated) {
    // Fresh copies each time, since the damage is written into them and the sound blobs are needed
    // again.
    std::vector<BYTE> dialogBlob = blob, menuBlob = mb;
    // Both kinds of blob keep their stated size in the four bytes at offset 4. The header ends at
    // 8, so each value from 0 to 7 claims less than the header itself.
    std::memcpy(dialogBlob.data() + 4, &stated, 4);
    std::memcpy(menuBlob.data() + 4, &stated, 4);
    EXPECT_FALSE(pv::DecodeDialogResource(dialogBlob.data(), static_cast<DWORD>(dialogBlob.size()), &back)) << stated;
    EXPECT_FALSE(pv::DecodeMenuResource(menuBlob.data(), static_cast<DWORD>(menuBlob.size()), &mback)) << stated;
  }
  // A popup count far beyond the data.
  mb[8] = 0xFF;
  // Bytes 8 and 9 now read 65535 items where one was encoded. The blob's size is unchanged, so
  // only the count is wrong; this comes last because it spoils `mb`.
  mb[9] = 0xFF;
  EXPECT_FALSE(pv::DecodeMenuResource(mb.data(), static_cast<DWORD>(mb.size()), &mback));
}

// The compiler refuses broken sources with the file and line of the fault.
TEST(ResourceCompiler, ReportsErrorsWithTheirLine) {
  // A temporary home in which the compiler runs on each source.
  pv::test::TempHome home;
  // `message` is a part of the expected output, so the text around it, such as a folder before the
  // file name, may vary.
  struct Case {
    const char* source;
    const char* message;
  };
  std::vector<Case> cases = {
      {"stringtable\n  1 \"a\"\n  1 \"b\"\nend\n", "src.pvrc:3: string 1 is defined twice"},
      {"menu 1\n  item \"x\" UNKNOWN_ID\nend\n", "src.pvrc:2: unknown name UNKNOWN_ID"},
      {"menu 1\n  popup \"x\"\n", "src.pvrc:1: menu has no 'end'"},
      {"bitmap 1 \"missing.bmp\"\n", "src.pvrc:1: file missing.bmp not found"},
      {"bitmap 1 \"src.pvrc\"\n", "is not a BMP file"},
      {"dialog 1 0 0 99999 10\nend\n", "src.pvrc:1: width 99999 does not fit 16 bits"},
      {"accelerators 1\n  \"ab\" 5\nend\n", "src.pvrc:2: a key text is one character"},
      {"frobnicate 1\n", "src.pvrc:1: unknown statement 'frobnicate'"},
      {"stringtable\n  1 \"bad \\q escape\"\nend\n", "src.pvrc:2: unknown escape \\q"},
      {"stringtable\n  1 \"\xff\"\nend\n", "is not UTF-8 text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    std::string err;
    // Expects exit status 1, the compiler's orderly refusal; a crash or another status fails even
    // if the message appeared.
    EXPECT_EQ(1, pv::test::RunResourceCompiler(home.path(), c.source, &err));
    EXPECT_NE(std::string::npos, err.find(c.message)) << err;
  }
}

}  // namespace
