// The theme-image store: INI reading rules on a package of our own, the
// name map and cache, package switching with its event, and nine-part
// drawing.
#include "toolkit/common/resourceimages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_test_support.h"
#include "platform/framework/afxgdi.h"
#include "platform/gdi/wingdi.h"
#include "platform/system/sysutil.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/notifyconnection.h"

using namespace imagetest;

namespace {

// The bytes are copied one for one with no terminator added, so a resource made from this ends
// exactly at the last character of the text.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Most lines serve one expectation below. BorderActive0 comes twice in different case, [window]
// repeats [Window], Num has a stray LF before its CR, Missing names a picture that Package never
// adds, and Last ends the text without a CR.
const char kIni[] =
    "[Global]\r\n"
    ";PremultiplyImages=1\r\n"
    "[Window]\r\n"
    "BorderActive0 = 59 90 130\r\n"
    "bORDERaCTIVE0 = 1 2 3\r\n"
    "SplitterFace=10 20 30   ; remark\r\n"
    "   Hex = 0x10 010 7\r\n"
    "[Toolbar]\r\n"
    "OnlyHere = 5 6 7\r\n"
    "Rect = 1 2 3 4\r\n"
    "Num = 42abc\n\r\n"
    "[window]\r\n"
    "SplitterFace = 9 9 9\r\n"
    "Late = 4 5 6\r\n"
    "[Images]\r\n"
    "ToolbarButtons50=Office2007Blue\\ToolbarButtons50.bmp\r\n"
    "Missing=Office2007Blue\\Missing.bmp\r\n"
    "Last=1 1 1";

// A module with two INI texts and one picture. The handle is what tests pass to SetModule, and the
// module object has to outlive the store that reads through it.
struct Package {
  ResourceModule module{u"tkthemefixture"};
  HMODULE handle;
  Package() {
    module.Add(u"TEXTFILE", u"OFFICE2007BLUE_INI", Text(kIni));
    module.Add(u"TEXTFILE", u"NOCR_INI", Text("[Window]\r\nKey=1 2 3"));
    // The resource name is the INI's image path in upper case with '\' and '.' turned into '_'.
    // The type is PNG even though the name ends in BMP, so the name says nothing about the format.
    module.Add(u"PNG", u"OFFICE2007BLUE_TOOLBARBUTTONS50_BMP", ReadFile(FixturePath("grey_alpha.png")));
    for (auto& item : module.items) item.data.shrink_to_fit();  // so that reading past an end is caught
    // Registered last, because shrink_to_fit may move the bytes to a new address.
    handle = module.Register();
  }
};

TEST(ResourceImagesIni, LookupsFollowTheReadingRules) {
  Package package;
  CTKResourceImages images;
  // A null INI name leaves the choice to the store. The module holds two INI texts, and the next
  // check pins which one it takes.
  ASSERT_TRUE(images.SetModule(package.handle, nullptr, FALSE));
  EXPECT_EQ(images.GetIniName(), CString(u"OFFICE2007BLUE_INI"));
  // Both spellings must reach the same line. If a later duplicate won, or case mattered, the
  // second pair would give 1 2 3 or nothing.
  for (auto [section, key] : {std::pair{u"Window", u"BorderActive0"}, {u"WINDOW", u"borderactive0"}}) {
    EXPECT_EQ(images.GetIniString(section, key), CString(u"59 90 130"));  // the first of two
    EXPECT_EQ(images.GetIniColor(section, key, 0), RGB(59, 90, 130));
  }
  // The blanks before the ';' go along with the remark. The 9 9 9 under the second [window] header
  // must not replace this value.
  EXPECT_EQ(images.GetIniString(u"Window", u"SplitterFace"), CString(u"10 20 30"));
  // A section counts at its first header only: a second one is never read.
  EXPECT_EQ(images.GetIniString(u"Window", u"Late"), CString());
  // Each number follows its C prefix: 0x10 is 16, 010 is octal 8 and 7 is plain. The blanks before
  // the key do not count.
  EXPECT_EQ(images.GetIniColor(u"Window", u"Hex", 0), RGB(16, 8, 7));
  // The key exists, but under [Toolbar]. A lookup ends at the next header and does not run on into
  // the following section.
  EXPECT_EQ(images.GetIniString(u"Window", u"OnlyHere"), CString());
  // The same miss asked for as a colour gives the caller's default, not black.
  EXPECT_EQ(images.GetIniColor(u"Window", u"OnlyHere", RGB(1, 1, 1)), RGB(1, 1, 1));
  // The four numbers are taken as left, top, right and bottom, in that order.
  EXPECT_EQ(images.GetIniRect(u"Toolbar", u"Rect", CRect()), CRect(1, 2, 3, 4));
  // Reading stops at the 'a', and the stray LF before the CR does no harm.
  EXPECT_EQ(images.GetIniInt(u"Toolbar", u"Num", 0), 42);
  EXPECT_EQ(images.GetIniInt(u"Global", u"PremultiplyImages", 7), 7);  // commented out
  // Values are upper-cased but keep '\' and '.'. Turning those into '_' belongs to MapImageName,
  // not to the INI reader.
  EXPECT_EQ(images.GetIniString(u"Images", u"ToolbarButtons50"), CString(u"OFFICE2007BLUE\\TOOLBARBUTTONS50.BMP"));
  EXPECT_EQ(images.GetIniString(u"Images", u"Last"), CString());  // no CR after the last line
}

TEST(ResourceImagesIni, TheReaderStopsAtTheEndOfTheResource) {
  Package package;
  CTKResourceImages images;
  // A given name may be written with a dot. It is looked up with '_' in its place, as the next
  // line shows.
  ASSERT_TRUE(images.SetModule(package.handle, u"NOCR.INI", FALSE));
  EXPECT_EQ(images.GetIniName(), CString(u"NOCR_INI"));
  // The value runs up to the last byte of the resource with no CR after it, so the line does not
  // count.
  EXPECT_EQ(images.GetIniString(u"Window", u"Key"), CString());
  // A given name that does not exist gives no text and no fallback.
  EXPECT_FALSE(images.SetModule(package.handle, u"ABSENT_INI", FALSE));
  // The failed switch also drops NOCR_INI, which was loaded until now. The store does not stay on
  // the old package.
  EXPECT_FALSE(images.IsLoaded());
  // OFFICE2007BLUE_INI in the same module does have this key, so getting the default back proves
  // that no other INI text was used.
  EXPECT_EQ(images.GetIniColor(u"Window", u"BorderActive0", 5), 5u);
}

// One INI text as the only TEXTFILE of a module of its own.
struct IniPackage {
  ResourceModule module;
  HMODULE handle;
  // The resource is named TABLE_INI in each such package, so tests ask for TABLE.INI and vary only
  // the module name.
  IniPackage(const std::u16string& name, const std::string& text) : module(name) {
    module.Add(u"TEXTFILE", u"TABLE_INI", Text(text));
    for (auto& item : module.items) item.data.shrink_to_fit();
    handle = module.Register();
  }
};

// A package is sound when every colour is 0-255 and every other number a
// metric within the bound; image names are not numbers.
TEST(ResourceImagesIni, APackageWithAColourOrAMetricOutOfRangeIsNotSound) {
  // One INI text with the answer ValuesInRange must give for it.
  struct Case {
    const char* what;
    std::string text;
    bool inRange;
  };
  // In these rows a value of three numbers is held to the colour range and other counts to the
  // metric bound of 1000 either way. So 256 fails as a part of Face though it is below 1000, and
  // -1 fails there but passes as Spacing. A value counts as numeric when it starts with a number:
  // 5000px fails, while "Segoe UI 9000" is text.
  const Case cases[] = {
      {"colours and metrics of a real package", "[Window]\r\nFace=0 128 255\r\nMargin=3 0 3 0\r\nSpacing=-1\r\n", true},
      {"a colour past 255", "[Window]\r\nFace=0 256 0\r\n", false},
      {"a negative colour", "[Window]\r\nFace=0 -1 0\r\n", false},
      {"every number the smallest int", "[Window]\r\nFace=-2147483648 -2147483648 -2147483648\r\n", false},
      {"a colour of 10^20 (read as the largest long)", "[Window]\r\nFace=100000000000000000000 0 0\r\n", false},
      {"a hexadecimal colour past 255", "[Window]\r\nFace=0x100 0 0\r\n", false},
      {"a metric past the bound", "[Ribbon]\r\nFileButtonImageCount=1001\r\n", false},
      {"a metric at the bound", "[Ribbon]\r\nFileButtonImageCount=1000\r\n", true},
      {"a margin below the bound", "[Ribbon]\r\nFileButtonMargin=0 0 -1001 0\r\n", false},
      {"a number before text", "[Ribbon]\r\nGroupSpacing=5000px\r\n", false},
      {"text is not a number", "[Window]\r\nFont=Segoe UI 9000\r\n", true},
      {"a commented-out value", "[Window]\r\n;Face=999 999 999\r\n", true},
      {"image names are not numbers", "[Images]\r\nFace=99999999999\r\n", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The suffix runs a, b, c and so on, giving each row a module name of its own. More than 26
    // rows would run past 'z'.
    IniPackage package(u"tkrangefixture" + std::u16string(1, static_cast<char16_t>(u'a' + n++)), c.text);
    CTKResourceImages images;
    // Loading succeeds for the unsound rows too. Range is a separate question that the caller has
    // to ask through ValuesInRange.
    ASSERT_TRUE(images.SetModule(package.handle, u"TABLE.INI", FALSE));
    EXPECT_EQ(images.ValuesInRange(), c.inRange);
  }
}

TEST(ResourceImagesIni, SectionsKeysAndCommentsInATable) {
  // No row holds this colour, as the colours in the table have one digit per part. Getting it back
  // can only mean that the key was not found.
  constexpr COLORREF kDefault = RGB(10, 11, 12);
  struct Case {
    const char* what;
    std::string text;
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;  // null: no such key
  };
  // Two rows need care. A header without its bracket still loses its last character, so "[Window"
  // opens a section named "Windo". The no-break space row is split into two literals because
  // "\xA0" followed directly by "1" would be read as one longer hex escape.
  const Case cases[] = {
      {"names in any case", "[WiNdOw]\r\nBorderFace = 1 2 3\r\n", u"window", u"BORDERface", u"1 2 3"},
      {"blanks around names and values", "  [Window]\r\n \t Key \t=\t 4 5 6 \t\r\n", u"Window", u"Key", u"4 5 6"},
      {"a commented-out line", "[Window]\r\n  ; Key=1 1 1\r\nKey=2 2 2\r\n", u"Window", u"Key", u"2 2 2"},
      {"a comment after a value", "[Window]\r\nKey=7 8 9 ; seven\r\n", u"Window", u"Key", u"7 8 9"},
      {"values upper-cased", "[Images]\r\nTab=office\\tab.png\r\n", u"Images", u"Tab", u"OFFICE\\TAB.PNG"},
      {"the first of two keys", "[Window]\r\nKEY=1 2 3\r\nkey=4 5 6\r\n", u"Window", u"Key", u"1 2 3"},
      {"a key before any section", "Key=1 2 3\r\n[Window]\r\n", u"Window", u"Key", nullptr},
      {"a key of another section", "[Toolbar]\r\nKey=1 2 3\r\n[Window]\r\n", u"Window", u"Key", nullptr},
      {"a section named twice", "[Window]\r\nA=1\r\n[Other]\r\n[window]\r\nKey=1 2 3\r\n", u"Window", u"Key", nullptr},
      {"a line without '='", "[Window]\r\nKey 1 2 3\r\n", u"Window", u"Key", nullptr},
      {"an empty value", "[Window]\r\nKey=   \r\n", u"Window", u"Key", nullptr},
      {"a line without its CR", "[Window]\r\nKey=1 2 3\n", u"Window", u"Key", nullptr},
      {"UTF-8 names", "[Fen\xC3\xAAtre]\r\nCl\xC3\xA9=1 2 3\r\n", u"fen\u00eatre", u"CL\u00c9", u"1 2 3"},
      {"no-break spaces around a value",
       "[Window]\r\nKey=\xC2\xA0"
       "1 2 3\xC2\xA0\r\n",
       u"Window", u"Key", u"1 2 3"},
      {"a value past ASCII", "[Window]\r\nKey=\xC3\xA9t\xC3\xA9 \xC3\xB8\r\n", u"Window", u"Key", u"\u00c9T\u00c9 \u00d8"},
      {"a comment past ASCII", "[Window]\r\nKey=1 2 3 ; \xC3\xA9t\xC3\xA9\r\n", u"Window", u"Key", u"1 2 3"},
      {"ASCII keys after a line past it",
       "[Fen\xC3\xAAtre]\r\nA=1\r\n[Window]\r\nOther=1\r\nkey = 4 5 6\r\n", u"WINDOW", u"Key", u"4 5 6"},
      {"the same key in two sections", "[A]\r\nKey=1 1 1\r\n[B]\r\nKey=2 2 2\r\n", u"b", u"KEY", u"2 2 2"},
      {"a header without its bracket", "[Window\r\nKey=1 2 3\r\n", u"Windo", u"Key", u"1 2 3"},
  };
  int n = 0;
  for (const Case& c : cases) {
    IniPackage package(u"tkinitable" + std::u16string(1, static_cast<char16_t>(u'a' + n++)), c.text);
    CTKResourceImages images;
    ASSERT_TRUE(images.SetModule(package.handle, u"TABLE.INI", FALSE)) << c.what;
    // GetIniString gives an empty string for a missing key, so null and "" look alike here. The
    // colour check below tells them apart, and it shows that a key with an empty value counts as
    // missing.
    EXPECT_EQ(images.GetIniString(c.section, c.key), CString(c.value ? c.value : u"")) << c.what;
    // The values that are colours ("r g b", one digit each) read as colours.
    const bool colour = c.value && std::u16string_view(c.value).size() == 5 && c.value[0] >= u'0' && c.value[0] <= u'9';
    // Rows with a text value are skipped. The digit test matters because the upper-cased accented
    // value is also five characters long. For "4 5 6" the digits sit at positions 0, 2 and 4,
    // which gives RGB(4, 5, 6).
    if (colour || !c.value) {
      EXPECT_EQ(images.GetIniColor(c.section, c.key, kDefault),
                colour ? RGB(c.value[0] - u'0', c.value[2] - u'0', c.value[4] - u'0') : kDefault)
          << c.what;
    }
  }
}

TEST(ResourceImagesIni, ColoursRectanglesAndNumbersInEachForm) {
  constexpr COLORREF kDefault = RGB(10, 11, 12);
  // One text and what each of the three readers makes of it. They differ in the number base and in
  // how they narrow what they read.
  struct Case {
    const char* value;
    COLORREF colour;
    CRect rect;
    int number;
  };
  // Colours and rectangles honour the 0x and 0 prefixes, while GetIniInt reads decimal only: "010
  // 020" gives 8 and 16 to the first two but 10 to the last. A colour part keeps its low byte, so
  // 300 becomes 300 - 256 = 44 and -1 becomes 255, where the rectangle keeps 300 and -1. Reading
  // stops at the first character that fits no number, such as a comma, and the remaining parts are
  // 0.
  const Case cases[] = {
      {"1 2 3", RGB(1, 2, 3), CRect(1, 2, 3, 0), 1},
      {"0x10 0X20 0xfF 0x1", RGB(16, 32, 255), CRect(16, 32, 255, 1), 0},
      {"010 020 0 07", RGB(8, 16, 0), CRect(8, 16, 0, 7), 10},
      {"+1 -1 300 -2", RGB(1, 255, 44), CRect(1, -1, 300, -2), 1},
      {"-0x10\t\t9   8 7", RGB(240, 9, 8), CRect(-16, 9, 8, 7), 0},
      {"1,2,3", RGB(1, 0, 0), CRect(1, 0, 0, 0), 1},
      {"1 2", RGB(1, 2, 0), CRect(1, 2, 0, 0), 1},
      {"12 34 56 78 90", RGB(12, 34, 56), CRect(12, 34, 56, 78), 12},
      {"red green blue", RGB(0, 0, 0), CRect(0, 0, 0, 0), 0},
      {"- 1 2 3", RGB(0, 0, 0), CRect(0, 0, 0, 0), 0},
      {"0x", RGB(0, 0, 0), CRect(0, 0, 0, 0), 0},
      {"42abc", RGB(42, 0, 0), CRect(42, 0, 0, 0), 42},
      {"7\xC3\xA9 1 2", RGB(7, 0, 0), CRect(7, 0, 0, 0), 7},
      // Past a long: the nearest long, kept as an int keeps it.
      {"99999999999999999999 1 2", RGB(255, 1, 2), CRect(-1, 1, 2, 0), -1},
      {"-99999999999999999999 1", RGB(0, 1, 0), CRect(0, 1, 0, 0), 0},
      {"18446744073709551615 2", RGB(255, 2, 0), CRect(-1, 2, 0, 0), -1},
      {"0x1FFFFFFFFFFFFFFFF 5", RGB(255, 5, 0), CRect(-1, 5, 0, 0), 0},
      {"4294967296 300", RGB(0, 44, 0), CRect(0, 300, 0, 0), 0},
  };
  std::string text = "[Values]\r\n";
  // All rows share one section as Key0, Key1 and so on. Key1 and Key10 both exist, so a lookup
  // that matched only the start of a name would mix rows up.
  for (std::size_t i = 0; i < std::size(cases); ++i) text += "Key" + std::to_string(i) + "=" + cases[i].value + "\r\n";
  IniPackage package(u"tkiniforms", text);
  CTKResourceImages images;
  ASSERT_TRUE(images.SetModule(package.handle, u"TABLE.INI", FALSE));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Asked in lower case while the text has "Key", so case folding is exercised for each row.
    const std::u16string key = u"key" + std::u16string(pv::sys::FromUtf8(std::to_string(i)));
    EXPECT_EQ(images.GetIniColor(u"values", key.c_str(), kDefault), cases[i].colour) << cases[i].value;
    // No row expects 5 5 5 5 here or -5 below, so a default that slips through shows as a failure.
    EXPECT_EQ(images.GetIniRect(u"values", key.c_str(), CRect(5, 5, 5, 5)), cases[i].rect) << cases[i].value;
    EXPECT_EQ(images.GetIniInt(u"values", key.c_str(), -5), cases[i].number) << cases[i].value;
  }
  // A missing key gives the default, however it is asked.
  EXPECT_EQ(images.GetIniColor(u"Values", u"Absent", kDefault), kDefault);
  EXPECT_EQ(images.GetIniRect(u"Values", u"Absent", CRect(5, 5, 5, 5)), CRect(5, 5, 5, 5));
  EXPECT_EQ(images.GetIniInt(u"Values", u"Absent", -5), -5);
}

TEST(ResourceImagesIni, EveryOneOfManyShortKeysIsFound) {
  // Every two-letter key once: more keys to the byte than the index plans
  // for, so it grows while it reads them.
  const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789";
  // The section holds 36 x 36 = 1296 keys. Each value is one of the letters a to j, picked from
  // the sum of the two character codes: for "ab", 97 + 98 = 195, the remainder by 10 is 5, and the
  // value is 'f'.
  std::string text = "[S]\r\n";
  for (char first : letters)
    for (char second : letters)
      text += std::string{first, second} + "=" + std::string(1, letters[(first + second) % 10]) + "\r\n";
  IniPackage package(u"tkinimany", text);
  CTKResourceImages images;
  ASSERT_TRUE(images.SetModule(package.handle, u"TABLE.INI", FALSE));
  // Hits are counted instead of checked one by one, so a broken index shows as one wrong number
  // and not as hundreds of failures.
  int found = 0;
  for (char first : letters) {
    for (char second : letters) {
      const std::u16string key{static_cast<char16_t>(first), static_cast<char16_t>(second)};
      const char expected = letters[(first + second) % 10];
      // Values come back upper-cased. Clearing bit 0x20 does the same to the expected letter, as
      // 'f' 0x66 becomes 'F' 0x46. That holds because the values are letters only, never digits.
      found += images.GetIniString(u"s", key.c_str()) ==
               CString(std::u16string(1, static_cast<char16_t>(expected & 0xDF)).c_str());
    }
  }
  EXPECT_EQ(found, 36 * 36);
  // Both "ab" and "bc" exist, yet a three-letter name must match neither of them.
  EXPECT_EQ(images.GetIniString(u"S", u"abc"), CString());
}

// Target of the notify sink in the test below. It counts the events and checks that each carries
// the expected code and no parameters.
class EventCounter {
 public:
  void OnImagesChanged(TK_NOTIFY_CODE code, WPARAM wParam, LPARAM lParam) {
    ++count;
    // The literal pins the number behind kEventImagesChanged, the event the sink is advised for.
    EXPECT_EQ(code, 10575u);
    EXPECT_EQ(wParam, 0u);
    EXPECT_EQ(lParam, 0);
  }
  int count = 0;
};

TEST(ResourceImages, ImagesAreMappedCachedAndDroppedOnAPackageSwitch) {
  Package package;
  CTKResourceImages images;
  EventCounter counter;
  auto* sink = new CTKNotifySink();
  // Connected before the first SetModule, so that the event of the first load is counted too.
  sink->Advise(images.GetConnection(), CTKResourceImages::kEventImagesChanged,
               new CTKNotifySinkClassDelegate<EventCounter>(&counter, &EventCounter::OnImagesChanged));
  // Even the first load, with no package before it, raises the event once.
  images.SetModule(package.handle, nullptr, FALSE);
  EXPECT_EQ(counter.count, 1);
  // The name goes through the [Images] entry to a path, and the path's separators then become '_'.
  EXPECT_EQ(images.MapImageName(u"ToolbarButtons50"), CString(u"OFFICE2007BLUE_TOOLBARBUTTONS50_BMP"));
  // A name with no [Images] entry stands for itself. Its separators are replaced but its case is
  // kept.
  EXPECT_EQ(images.MapImageName(u"Plain.Name\\x"), CString(u"Plain_Name_x"));
  CTKResourceImage* image = images.GetImage(u"ToolbarButtons50");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetExtent(), CSize(2, 1));
  EXPECT_TRUE(image->IsAlpha());
  // The same pointer comes back, so the second call did not load the picture again.
  EXPECT_EQ(images.GetImage(u"ToolbarButtons50"), image);
  // A failed load is cached: a resource that appears later is not seen
  // until the package is loaded again.
  EXPECT_EQ(images.GetImage(u"Missing"), nullptr);
  // This module has the same name as Package's, so its picture becomes findable through the handle
  // the store already holds.
  ResourceModule later(u"tkthemefixture");
  later.Add(u"PNG", u"OFFICE2007BLUE_MISSING_BMP", ReadFile(FixturePath("grey.png")));
  later.Register();
  EXPECT_EQ(images.GetImage(u"Missing"), nullptr);
  // Rereads the current package: it raises the event again and forgets cached images, failed loads
  // included. The pointer in image is not used after this.
  images.LoadIni();
  EXPECT_EQ(counter.count, 2);
  EXPECT_NE(images.GetImage(u"Missing"), nullptr);
  EXPECT_EQ(images.GetImage(nullptr), nullptr);
  // The sink holds a pointer to counter, so it has to go before counter leaves scope.
  sink->Delete();
}

// HasImage answers what GetImage gives, whether it is asked before the
// picture is loaded (a PNG is then answered from its header) or after.
TEST(ResourceImages, HasImageAnswersAsGetImage) {
  Bytes damaged = ReadFile(FixturePath("grey.png"));
  // The write to byte 19 below needs at least 20 bytes.
  ASSERT_GT(damaged.size(), 20u);
  damaged[19] ^= 0x01;  // the header's width: its CRC no longer holds
  Bytes unsigned_ = ReadFile(FixturePath("grey.png"));
  // Byte 1 of a PNG signature is 'P'. With 'Q' there the data is no longer a PNG at all, whatever
  // the rest holds.
  unsigned_[1] = 'Q';
  ResourceModule module(u"tkhasimage");
  module.Add(u"TEXTFILE", u"PACK_INI", Text("[Images]\r\nMapped=pic.png\r\n"));
  module.Add(u"PNG", u"PIC_PNG", ReadFile(FixturePath("grey_alpha.png")));
  module.Add(u"PNG", u"DAMAGED", damaged);
  module.Add(u"PNG", u"UNSIGNED", unsigned_);
  // Type 2 is RT_BITMAP: a 2 x 1 picture at 32 bits, so two pixels of 4 bytes follow the header.
  // It makes HasImage look beyond the PNG resources.
  module.AddNamed(2, u"BITMAP", Writer().raw(InfoHeader(2, 1, 32)).raw(Bytes{1, 2, 3, 4, 5, 6, 7, 8}).bytes);
  for (auto& item : module.items) item.data.shrink_to_fit();
  const HMODULE handle = module.Register();
  // The rows cover a name mapped by [Images], a resource's own name, an absent one, two broken
  // PNGs and a bitmap resource.
  const struct Case {
    const char* label;
    LPCTSTR name;
    BOOL found;
  } cases[] = {{"mapped", u"Mapped", TRUE},       {"own name", u"PIC_PNG", TRUE},      {"missing", u"MISSING", FALSE},
               {"damaged", u"DAMAGED", FALSE},    {"unsigned", u"UNSIGNED", FALSE}, {"bitmap", u"BITMAP", TRUE}};
  // The first round asks HasImage on a store that has loaded nothing for that name. The second
  // loads first, so the answer can come from the cache, failed loads included. Each round has a
  // new store, so nothing carries over.
  for (const bool loadedFirst : {false, true}) {
    CTKResourceImages images;
    ASSERT_TRUE(images.SetModule(handle, u"PACK.INI", FALSE));
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.label << (loadedFirst ? ", loaded first" : ""));
      // The result is dropped on purpose; only its effect on the cache matters here.
      if (loadedFirst) images.GetImage(c.name);
      EXPECT_EQ(images.HasImage(c.name), c.found);
      EXPECT_EQ(images.GetImage(c.name) != nullptr, c.found);
    }
  }
  CTKResourceImages none;
  // With no module at all HasImage must simply answer no.
  none.SetModule(nullptr, nullptr, FALSE);
  EXPECT_FALSE(none.HasImage(u"Mapped"));
}

// Two packages of one module naming the same half-transparent picture,
// one of them asking for premultiplied images.
struct TwoPackages {
  // The INI texts differ only in the PremultiplyImages flag and share one PNG, so a difference in
  // pixels can only come from the flag.
  ResourceModule module{u"tktwopackages"};
  HMODULE handle;
  TwoPackages() {
    module.Add(u"TEXTFILE", u"PLAIN_INI", Text("[Global]\r\nPremultiplyImages=0\r\n[Images]\r\nPic=pic.png\r\n"));
    module.Add(u"TEXTFILE", u"PREMULTIPLIED_INI",
               Text("[Global]\r\nPremultiplyImages=1\r\n[Images]\r\nPic=pic.png\r\n"));
    module.Add(u"PNG", u"PIC_PNG", ReadFile(FixturePath("grey_alpha.png")));
    for (auto& item : module.items) item.data.shrink_to_fit();
    handle = module.Register();
  }
};

TEST(ResourceImages, APackageReplacedBeforeOrAfterReadsAnswersAsItsOwn) {
  TwoPackages packages;
  // The picture as each package should give it: grey 100 at alpha 50 is
  // 19 premultiplied.
  CTKResourceImage raw(nullptr);
  // Both reference pictures are loaded straight from the module, without a store and therefore
  // without any package's flag.
  ASSERT_TRUE(raw.LoadFromModule(packages.handle, u"PIC_PNG"));
  CTKResourceImage premultiplied(nullptr);
  ASSERT_TRUE(premultiplied.LoadFromModule(packages.handle, u"PIC_PNG"));
  premultiplied.PremultiplyAlpha();
  // 100 x 50 / 255 is 19.6, and the result is cut down to 19, not rounded up to 20.
  ASSERT_EQ(premultiplied.GetBits()[0], 19);
  // Guards the test itself: if both pictures were equal, the comparison at the end could not tell
  // which package had been used.
  ASSERT_NE(raw.GetBits(), premultiplied.GetBits());

  // A sequence of packages set on one store, and whether the last of them asks for premultiplied
  // images.
  struct Case {
    const char* what;
    std::vector<const char16_t*> packagesSet;  // in turn; the last is read
    bool readBetween;                          // each package read before the next is set
    bool premultiply;
  };
  const Case cases[] = {
      {"plain replaced before any read", {u"PLAIN_INI", u"PREMULTIPLIED_INI"}, false, true},
      {"premultiplied replaced before any read", {u"PREMULTIPLIED_INI", u"PLAIN_INI"}, false, false},
      {"plain replaced after reads", {u"PLAIN_INI", u"PREMULTIPLIED_INI"}, true, true},
      {"premultiplied replaced after reads", {u"PREMULTIPLIED_INI", u"PLAIN_INI"}, true, false},
      {"put back after reads", {u"PLAIN_INI", u"PREMULTIPLIED_INI", u"PLAIN_INI"}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTKResourceImages images;
    for (const char16_t* ini : c.packagesSet) {
      ASSERT_TRUE(images.SetModule(packages.handle, ini, FALSE));
      if (c.readBetween) {
        // Fills the cache from the package about to be replaced. A picture kept across the switch
        // would then show up in the final comparison.
        ASSERT_NE(images.GetImage(u"Pic"), nullptr);
      }
    }
    // The default of -1 matches neither package, so the flag must really have been read from the
    // last INI.
    EXPECT_EQ(images.GetIniInt(u"Global", u"PremultiplyImages", -1), c.premultiply ? 1 : 0);
    CTKResourceImage* image = images.GetImage(u"Pic");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetBits(), (c.premultiply ? premultiplied : raw).GetBits());
  }
}

// ---- nine-part drawing ------------------------------------------------------------------------------

// A 20 x 22 image whose nine parts (margins 4) each have their own blue
// value: part (row, col) = 20 + 20 x (row x 3 + col).
HBITMAP NinePartBitmap() {
  // The rows run bottom-up, as the index below assumes. The caller owns the returned bitmap and
  // deletes it.
  LPBYTE bits = nullptr;
  HBITMAP bitmap = CTKImageManager::CreateDIB32(nullptr, 20, 22, &bits);
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < 20; ++x) {
      // The margins of 4 put the cuts at rows 4 and 18 and at columns 4 and 16.
      int row = y < 4 ? 0 : y < 18 ? 1 : 2, col = x < 4 ? 0 : x < 16 ? 1 : 2;
      BYTE* p = bits + ((21 - y) * 20 + x) * 4;  // bottom-up
      // Blue is the first byte of a pixel. The largest value, for part (2, 2), is 20 + 20 x 8 =
      // 180, so each part fits in a byte.
      p[0] = static_cast<BYTE>(20 + 20 * (row * 3 + col));
      p[3] = 255;
    }
  // Pending GDI work has to finish before the bits written directly here are handed on to other
  // GDI calls.
  GdiFlush();
  return bitmap;
}

// The formula of NinePartBitmap again, for the expected side: Part(1, 2) is 20 + 20 x 5 = 120.
// Both have to change together.
int Part(int row, int col) { return 20 + 20 * (row * 3 + col); }

// A bitmap selected into a memory DC and filled with pure green, which Blue takes as the mark of
// an untouched pixel.
struct Canvas {
  HBITMAP bitmap;
  HDC dc;
  HGDIOBJ old;
  Canvas(int w, int h) {
    bitmap = CTKImageManager::CreateDIB32(nullptr, w, -h, nullptr);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
    CRect all(0, 0, w, h);
    GdiFillSolidRect(dc, &all, RGB(0, 255, 0));
  }
  ~Canvas() {
    // The old bitmap goes back first, because a bitmap still selected into a DC cannot be deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // The blue value at a logical point, or -1 where nothing was drawn.
  int Blue(int x, int y) const {
    // Only a green of exactly 255 counts as untouched, so test pictures must keep their green
    // below that. A point outside the bitmap gives CLR_INVALID, whose green is also 255, and so
    // reads as -1 too.
    COLORREF c = GetPixel(dc, x, y);
    return GetGValue(c) == 255 ? -1 : GetBValue(c);
  }
  // FromHandle only wraps the DC. The Canvas still owns it and deletes it.
  CDC* cdc() const { return CDC::FromHandle(dc); }
};

TEST(ResourceImageDrawing, NinePartsKeepCornersAndStretchEdges) {
  CTKResourceImages images;
  CTKResourceImage image(&images);
  HBITMAP bitmap = NinePartBitmap();
  ASSERT_TRUE(image.LoadFromHandle(bitmap, FALSE));
  // The bitmap can go before any drawing, since the image does not need the handle after loading.
  DeleteObject(bitmap);
  const CRect source(0, 0, 20, 22), margins(4, 4, 4, 4);
  {
    Canvas canvas(100, 30);
    // The corners keep their 4 x 4 size. The destination splits at columns 4 and 96 and at rows 4
    // and 26, and the probes sit on both sides of these cuts.
    image.DrawImage(canvas.cdc(), CRect(0, 0, 100, 30), source, margins);
    struct {
      int x, y, part;
    } probes[] = {{0, 0, Part(0, 0)},   {3, 3, Part(0, 0)},  {4, 3, Part(0, 1)},   {95, 0, Part(0, 1)},
                  {96, 3, Part(0, 2)},  {99, 0, Part(0, 2)}, {3, 4, Part(1, 0)},   {50, 15, Part(1, 1)},
                  {97, 25, Part(1, 2)}, {3, 26, Part(2, 0)}, {50, 29, Part(2, 1)}, {99, 29, Part(2, 2)}};
    for (const auto& p : probes) EXPECT_EQ(canvas.Blue(p.x, p.y), p.part) << p.x << "," << p.y;
  }
  {
    // 6 x 6: top 3 rows and bottom 3 raised to 4 (the parity of 4); columns 3 and 3.
    Canvas canvas(6, 6);
    // The top part covers rows 0 to 3 and the bottom part rows 2 to 5. The bottom is drawn later
    // and wins where they overlap, while the columns meet at x = 3 without overlap.
    image.DrawImage(canvas.cdc(), CRect(0, 0, 6, 6), source, margins);
    EXPECT_EQ(canvas.Blue(0, 0), Part(0, 0));
    EXPECT_EQ(canvas.Blue(0, 1), Part(0, 0));
    EXPECT_EQ(canvas.Blue(0, 2), Part(2, 0));  // the bottom row starts at 6 - 4
    EXPECT_EQ(canvas.Blue(5, 0), Part(0, 2));
    EXPECT_EQ(canvas.Blue(5, 5), Part(2, 2));
    EXPECT_EQ(canvas.Blue(2, 5), Part(2, 0));
    EXPECT_EQ(canvas.Blue(3, 5), Part(2, 2));
  }
  {
    // As wide as the source: only the middle column is drawn, at full width.
    Canvas canvas(20, 40);
    // At the source's own width each column lands on itself, so the side margins still show their
    // own parts. Only the height stretches: the middle row covers 4 to 35 and the bottom starts at
    // 36.
    image.DrawImage(canvas.cdc(), CRect(0, 0, 20, 40), source, margins);
    EXPECT_EQ(canvas.Blue(0, 2), Part(0, 0));
    EXPECT_EQ(canvas.Blue(10, 2), Part(0, 1));
    EXPECT_EQ(canvas.Blue(19, 20), Part(1, 2));
    EXPECT_EQ(canvas.Blue(0, 38), Part(2, 0));
    EXPECT_EQ(canvas.Blue(10, 20), Part(1, 1));
  }
  {
    // Margins taller than the source and an empty destination draw nothing.
    Canvas canvas(10, 10);
    // The top and bottom margins need 4 + 4 = 8 rows and the source has only 6.
    image.DrawImage(canvas.cdc(), CRect(0, 0, 10, 10), CRect(0, 0, 20, 6), margins);
    image.DrawImage(canvas.cdc(), CRect(5, 5, 5, 9), source, margins);
    EXPECT_EQ(canvas.Blue(0, 0), -1);
    EXPECT_EQ(canvas.Blue(5, 6), -1);
  }
}

TEST(ResourceImageDrawing, StatesAndRightToLeftAlphaImages) {
  CTKResourceImages images;
  CTKResourceImage image(&images);
  // With nothing loaded there is no size to divide, so the state rectangle is empty.
  EXPECT_EQ(image.GetStateRect(0, 3), CRect(0, 0, 0, 0));
  HBITMAP bitmap = NinePartBitmap();
  ASSERT_TRUE(image.LoadFromHandle(bitmap, TRUE));
  DeleteObject(bitmap);
  // States are stacked from top to bottom: 22 rows for 2 states give 11 each, so state 1 covers
  // rows 11 to 22.
  EXPECT_EQ(image.GetStateRect(1, 2), CRect(0, 11, 20, 22));
  Canvas canvas(100, 30);
  // From here on the x values given to DrawImage and Blue are both logical under the right-to-left
  // layout.
  SetLayout(canvas.dc, LAYOUT_RTL);
  image.DrawImage(canvas.cdc(), CRect(0, 0, 100, 30), CRect(0, 0, 20, 22), CRect(4, 4, 4, 4));
  EXPECT_EQ(canvas.Blue(98, 1), Part(0, 0));  // the left corner at the right edge
  EXPECT_EQ(canvas.Blue(1, 1), Part(0, 2));
  EXPECT_EQ(canvas.Blue(50, 15), Part(1, 1));
}

// Images of one package draw through one shared buffer. A source reaching
// past an image (to the right, below) draws nothing there, whatever an
// image drawn before left in the buffer.
TEST(ResourceImageDrawing, ASourcePastTheImageDrawsNothingAnEarlierImageLeft) {
  CTKResourceImages images;
  // Both images belong to the same store, and that is what makes them share the buffer.
  CTKResourceImage large(&images), small(&images);
  HBITMAP bitmap = NinePartBitmap();
  ASSERT_TRUE(large.LoadFromHandle(bitmap, TRUE));
  DeleteObject(bitmap);
  LPBYTE bits = nullptr;
  bitmap = CTKImageManager::CreateDIB32(nullptr, 4, 4, &bits);
  // All 16 pixels are the same opaque blue, so the order of rows does not matter.
  for (int i = 0; i < 16; ++i) bits[i * 4] = 200, bits[i * 4 + 3] = 255;
  ASSERT_TRUE(small.LoadFromHandle(bitmap, TRUE));
  DeleteObject(bitmap);
  {
    // Fills the shared buffer with the large picture. A leftover would then show one of its part
    // values, such as 100 at the centre, where -1 is expected.
    Canvas canvas(20, 22);
    large.DrawImage(canvas.cdc(), CRect(0, 0, 20, 22), CRect(0, 0, 20, 22), CRect());
    ASSERT_EQ(canvas.Blue(10, 10), Part(1, 1));
  }
  // For CRect(0, -3, 4, 4) the first three rows lie above the image, so y = 1 is empty and y = 4
  // reads image row 1. For CRect(2, 0, 12, 4) x = 1 reads column 3, the last one, and x = 5 would
  // read column 7, past the edge.
  struct {
    CRect source;
    int x, y, blue;  // -1: nothing drawn
  } cases[] = {
      {CRect(0, 0, 20, 22), 1, 1, 200},  {CRect(0, 0, 20, 22), 10, 2, -1}, {CRect(0, 0, 20, 22), 2, 10, -1},
      {CRect(0, 0, 20, 22), 10, 10, -1}, {CRect(0, -3, 4, 4), 1, 1, -1},   {CRect(0, -3, 4, 4), 1, 4, 200},
      {CRect(2, 0, 12, 4), 1, 1, 200},   {CRect(2, 0, 12, 4), 5, 1, -1},
  };
  for (const auto& c : cases) {
    Canvas canvas(20, 22);
    // The destination has the size of the source, so nothing is stretched and each destination
    // pixel stands for exactly one source pixel.
    const CRect dest(0, 0, c.source.Width(), c.source.Height());
    small.DrawImage(canvas.cdc(), dest, c.source, CRect());
    EXPECT_EQ(canvas.Blue(c.x, c.y), c.blue) << c.source.left << "," << c.source.top << "," << c.source.right << ","
                                             << c.source.bottom << " at " << c.x << "," << c.y;
  }
}

TEST(ResourceImageDrawing, AColourKeyStaysTransparent) {
  CTKResourceImages images;
  CTKResourceImage image(&images);
  LPBYTE bits = nullptr;
  HBITMAP bitmap = CTKImageManager::CreateDIB32(nullptr, 2, 1, &bits);
  // Left pixel magenta (the key), right pixel blue.
  bits[0] = 255, bits[2] = 255, bits[3] = 255;
  bits[4] = 200, bits[7] = 255;
  ASSERT_TRUE(image.LoadFromHandle(bitmap, FALSE));
  DeleteObject(bitmap);
  // One canvas for each drawing call, since the second call could not show a gap that the first
  // had already filled.
  Canvas keyed(2, 1), glass(2, 1);
  image.DrawImageTransparent(keyed.cdc(), CRect(0, 0, 2, 1), CRect(0, 0, 2, 1), CRect(), RGB(255, 0, 255));
  // Had the magenta been drawn, its green of 0 would make Blue give 255, so -1 means that the
  // pixel was left alone.
  EXPECT_EQ(keyed.Blue(0, 0), -1);
  EXPECT_EQ(keyed.Blue(1, 0), 200);
  image.DrawImageWithAlpha(glass.cdc(), CRect(0, 0, 2, 1), CRect(0, 0, 2, 1), CRect(), RGB(255, 0, 255), 1);
  EXPECT_EQ(glass.Blue(0, 0), -1);
  EXPECT_EQ(glass.Blue(1, 0), 200);
}

}  // namespace
