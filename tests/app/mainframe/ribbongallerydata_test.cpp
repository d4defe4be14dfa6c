// The theme galleries' numbers: each gallery item's id is its colour set's
// or font pair's number, read back as that set or pair; a number no set or
// pair has is refused.
#include "app/mainframe/ribbongallerydata.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/system/sysutil.h"

namespace {

using ribbongallery::ThemeColours;
using ribbongallery::ThemeFonts;

// Converting to UTF-8 lets the checks below compare by content against the plain literals in the
// table and print readable text when they fail.
std::string ThemeText(const char16_t* s) { return pv::sys::ToUtf8(s); }

TEST(ThemeNumbers, EachGalleryNumberIsOneSetOrPairAndOthersAreRefused) {
  struct Case {
    int number;
    ThemeColours colours;
    const char* coloursName;
    ThemeFonts fonts;
    const char* fontsName;
    const char* heading;
  };
  // The two galleries number the same name differently: the colours have Grayscale at 1 and the
  // fonts have no such pair, so from there each font number is one lower. Apex is 2 as colours but
  // 1 as fonts, and Deluxe is 7 against 6. A number from one gallery must not be reused in the
  // other.
  const Case cases[] = {
      {0, ThemeColours::Office, "Office", ThemeFonts::Office, "Office", "Cambria"},
      {1, ThemeColours::Grayscale, "Grayscale", ThemeFonts::Apex, "Apex", "Arial"},
      {2, ThemeColours::Apex, "Apex", ThemeFonts::Aspect, "Aspect", "Verdana"},
      {3, ThemeColours::Aspect, "Aspect", ThemeFonts::Civic, "Civic", "Georgia"},
      {4, ThemeColours::Civic, "Civic", ThemeFonts::Concourse, "Concourse", "Eras Medium ITC"},
      {5, ThemeColours::Concourse, "Concourse", ThemeFonts::Currency, "Currency", "Constantia"},
      {6, ThemeColours::Currency, "Currency", ThemeFonts::Deluxe, "Deluxe", "Corbel"},
      {7, ThemeColours::Deluxe, "Deluxe", ThemeFonts::Equity, "Equity", "Franklin Gothic Book"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const std::optional<ThemeColours> colours = ribbongallery::ThemeColoursFromNumber(c.number);
    // Ends the test here, because the lines below dereference the optional and an empty one has no
    // value to read.
    ASSERT_TRUE(colours.has_value());
    EXPECT_TRUE(*colours == c.colours);
    EXPECT_EQ(ribbongallery::ThemeNumber(*colours), c.number);
    EXPECT_EQ(ThemeText(ribbongallery::ThemeName(*colours)), c.coloursName);
    const std::optional<ThemeFonts> fonts = ribbongallery::ThemeFontsFromNumber(c.number);
    ASSERT_TRUE(fonts.has_value());
    EXPECT_TRUE(*fonts == c.fonts);
    EXPECT_EQ(ribbongallery::ThemeNumber(*fonts), c.number);
    EXPECT_EQ(ThemeText(ribbongallery::ThemeName(*fonts)), c.fontsName);
    EXPECT_EQ(ThemeText(ribbongallery::ThemeFontPair(*fonts).heading), c.heading);
  }
  // The values just outside 0 to 7, then far ones up to both ends of int. The lowest int is
  // written as a subtraction because 2147483648 does not fit an int, and the list's elements must
  // share one type.
  for (int unknown : {-1, 8, 9, 100, -2147483647 - 1, 2147483647}) {
    SCOPED_TRACE(unknown);
    EXPECT_FALSE(ribbongallery::ThemeColoursFromNumber(unknown).has_value());
    EXPECT_FALSE(ribbongallery::ThemeFontsFromNumber(unknown).has_value());
  }
}

}  // namespace
