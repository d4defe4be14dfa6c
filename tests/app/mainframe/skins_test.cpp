// The skin tables: every skin name and style command against the package
// and INI text it loads and the style it marks; font sizes; the pop-up
// transparency a user may type; the Styles libraries loaded once each.
#include "app/mainframe/skins.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/system/modules.h"
#include "platform/system/resources.h"
#include "platform/system/sysutil.h"

namespace {

std::string Text(const char16_t* s) { return s ? pv::sys::ToUtf8(s) : "<none>"; }

// Goes by name: FindSkinByName gives the source, whose library and INI text are compared as text,
// and StyleCommand turns its style into the command to be marked.
TEST(SkinTable, EachNameLoadsItsPackageAndMarksItsStyle) {
  struct Case {
    const char16_t* name;
    const char* library;
    const char* ini;
    UINT style;
  };
  // The commands do not follow the order of the names: Silver is 2891, before Black at 2892. An
  // expected id has to be looked up, not counted from the row's position.
  const Case cases[] = {
      {u"Office 2007 Blue", "<none>", "OFFICE2007BLUE.INI", 2890},
      {u"Office 2007 Black", "Office2007.dll", "OFFICE2007BLACK.INI", 2892},
      {u"Office 2007 Aqua", "Office2007.dll", "OFFICE2007AQUA.INI", 2893},
      {u"Office 2007 Silver", "Office2007.dll", "OFFICE2007SILVER.INI", 2891},
      // Two names, one look and one checked item.
      {u"Windows 7 Scneic", "Office2010.dll", "OFFICE2010SILVER.INI", 2897},
      {u"Office 2010 Silver", "Office2010.dll", "OFFICE2010SILVER.INI", 2897},
      {u"Office 2010 Blue", "Office2010.dll", "OFFICE2010BLUE.INI", 2896},
      {u"Office 2010 Black", "Office2010.dll", "OFFICE2010BLACK.INI", 2898},
  };
  for (const Case& c : cases) {
    const SkinSource* skin = FindSkinByName(c.name);
    ASSERT_NE(skin, nullptr) << Text(c.name);
    EXPECT_EQ(Text(skin->library), c.library) << Text(c.name);
    EXPECT_EQ(Text(skin->ini), c.ini) << Text(c.name);
    EXPECT_EQ(StyleCommand(skin->style), c.style) << Text(c.name);
  }
  // The name must match exactly. Lower case is not folded, the table's "Scneic" is not found as
  // "Scenic", and neither the empty name nor "System" has an entry.
  for (const char16_t* unknown : {u"", u"office 2007 blue", u"Windows 7 Scenic", u"System"})
    EXPECT_EQ(FindSkinByName(unknown), nullptr) << Text(unknown);
}

// A Style command's id is its look's number: each id of the range is one
// look, any other is refused; each look but the system one loads a package.
TEST(SkinTable, EachStyleCommandIsALookThatLoadsItsPackage) {
  struct Case {
    UINT id;
    SkinStyle style;
    const char* library;
    const char* ini;
  };
  // OwnFirstIni differs from the system look below: it does have a source, with both library and
  // INI text null, while System has no source at all. Code that gets a source must therefore still
  // allow for null fields.
  const Case cases[] = {
      {2890, SkinStyle::Office2007Blue, "<none>", "OFFICE2007BLUE.INI"},
      {2891, SkinStyle::Office2007Silver, "Office2007.dll", "OFFICE2007SILVER.INI"},
      {2892, SkinStyle::Office2007Black, "Office2007.dll", "OFFICE2007BLACK.INI"},
      {2893, SkinStyle::Office2007Aqua, "Office2007.dll", "OFFICE2007AQUA.INI"},
      {2894, SkinStyle::Windows7Blue, "Windows7.dll", "WINDOWS7BLUE.INI"},
      {2895, SkinStyle::OwnFirstIni, "<none>", "<none>"},
      {2896, SkinStyle::Office2010Blue, "Office2010.dll", "OFFICE2010BLUE.INI"},
      {2897, SkinStyle::Office2010Silver, "Office2010.dll", "OFFICE2010SILVER.INI"},
      {2898, SkinStyle::Office2010Black, "Office2010.dll", "OFFICE2010BLACK.INI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::optional<SkinStyle> style = SkinStyleFromNumber(c.id);
    ASSERT_TRUE(style.has_value());
    EXPECT_TRUE(*style == c.style);
    // The number has to survive the way there and back, so 2894 becomes Windows7Blue and then 2894
    // again.
    EXPECT_EQ(StyleCommand(*style), c.id);
    const SkinSource* skin = FindStyleSource(*style);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(Text(skin->library), c.library);
    EXPECT_EQ(Text(skin->ini), c.ini);
    EXPECT_TRUE(skin->style == c.style);
  }
  // The system look is a style with no package.
  ASSERT_TRUE(SkinStyleFromNumber(2899).has_value());
  EXPECT_TRUE(*SkinStyleFromNumber(2899) == SkinStyle::System);
  EXPECT_EQ(FindStyleSource(SkinStyle::System), nullptr);
  // 2889 and 2900 sit directly outside the range 2890 to 2899, and 32883 is a font size command,
  // which must not pass for a look.
  for (UINT id : {0u, 2889u, 2900u, 32883u, 0xFFFFFFFFu}) EXPECT_FALSE(SkinStyleFromNumber(id).has_value()) << id;
}

TEST(SkinTable, FontSizesByNameAndCommand) {
  struct Case {
    const char16_t* name;
    UINT command;
    int height;
  };
  // Default's height of 0 is a real answer, so callers must tell it from nullopt, which means that
  // the name or command is unknown.
  for (const Case& c : {Case{u"Default", 32883, 0}, Case{u"Normal", 32884, 11}, Case{u"Large", 32885, 13},
                        Case{u"Extra", 32886, 16}}) {
    EXPECT_EQ(FontHeightOfSizeName(c.name), c.height) << Text(c.name);
    EXPECT_EQ(FontHeightOfCommand(c.command), c.height) << c.command;
    EXPECT_EQ(SizeNameOfFontHeight(c.height), CString(c.name));
  }
  EXPECT_EQ(FontHeightOfSizeName(u"Huge"), std::nullopt);
  EXPECT_EQ(FontHeightOfCommand(32882), std::nullopt);
  EXPECT_EQ(FontHeightOfCommand(32887), std::nullopt);
  // Heights are matched exactly, not rounded: 12 lies between Normal's 11 and Large's 13 and gives
  // an empty name.
  EXPECT_TRUE(SizeNameOfFontHeight(12).IsEmpty());
}

TEST(SkinTable, TransparencyIsAWholeNumberFrom1To255) {
  struct Case {
    const char16_t* typed;
    std::optional<int> taken;
  };
  // Blanks around the number are dropped, but everything else must be the plain number: "0255" is
  // refused for its leading zero although its value is in range, "12a" for what follows the
  // digits, and "99999999999" is too large for a 32-bit int.
  const Case cases[] = {{u"1", 1},           {u"255", 255},        {u" 128 ", 128},        {u"0", std::nullopt},
                        {u"256", std::nullopt}, {u"abc", std::nullopt}, {u"", std::nullopt},  {u"-5", std::nullopt},
                        {u"12a", std::nullopt}, {u"0255", std::nullopt}, {u"99999999999", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseTransparency(c.typed), c.taken) << Text(c.typed);
}

TEST(SkinLibraries, EachLibraryIsLoadedOnceAndAMissingOneIsAskedAgain) {
  CSkinLibraries libraries(pv::sys::FromUtf8(PRAVENOR_STYLES_DIR).c_str());
  const HMODULE own = AfxGetInstanceHandle();
  // A skin without a library resolves to the module handed in, and nothing is loaded, so the count
  // stays at 0.
  EXPECT_EQ(libraries.ModuleOf(*FindSkinByName(u"Office 2007 Blue"), own), own);
  EXPECT_EQ(libraries.LoadedCount(), 0u);

  const HMODULE silver = libraries.ModuleOf(*FindSkinByName(u"Office 2010 Silver"), own);
  // Must hold before the comparisons below, which would also pass if every call returned null.
  ASSERT_NE(silver, nullptr) << "no Office2010.dll in " << PRAVENOR_STYLES_DIR;
  // Black by name and Blue by style share Office2010.dll with Silver, so three requests return one
  // handle and count as one library.
  EXPECT_EQ(libraries.ModuleOf(*FindSkinByName(u"Office 2010 Black"), own), silver);
  EXPECT_EQ(libraries.ModuleOf(*FindStyleSource(SkinStyle::Office2010Blue), own), silver);
  EXPECT_EQ(libraries.LoadedCount(), 1u);
  // The library's package holds the INI text the skin names (resource names
  // carry "_" for the dot).
  EXPECT_NE(FindResourceW(silver, u"OFFICE2010BLACK_INI", u"TEXTFILE"), nullptr);

  CSkinLibraries missing(u"/nonexistent/Styles");
  // A library that cannot be loaded gives null, not the program's own module, and is left out of
  // the count.
  EXPECT_EQ(missing.ModuleOf(*FindStyleSource(SkinStyle::Windows7Blue), own), nullptr);
  EXPECT_EQ(missing.LoadedCount(), 0u);
  EXPECT_EQ(missing.PathOf(u"Windows7.dll"), CString(u"/nonexistent/Styles/Windows7.dll"));
  // PathOf puts exactly one slash between directory and file, whether or not the directory already
  // ends in one. It answers for a directory that does not exist too, as the line above shows.
  EXPECT_EQ(CSkinLibraries(u"/a/Styles/").PathOf(u"x.dll"), CString(u"/a/Styles/x.dll"));
}

}  // namespace
