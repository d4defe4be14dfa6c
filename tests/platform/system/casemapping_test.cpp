// Case mapping of UTF-16 units, which names, keys and package texts are
// compared through: ASCII and the scripts mapped, and what stays.
#include <gtest/gtest.h>

#include <string>

#include "platform/system/sysutil.h"

namespace {

TEST(CaseMapping, UnitsMapAsTheirScriptsSay) {
  struct Case {
    // The expected results of both directions for one unit; a unit without a mapping repeats
    // itself in all three places.
    char16_t unit, upper, lower;
  };
  // The signs '@', '[', '`' and '{' lie directly beside the ASCII letter ranges, so a range that
  // is one too wide fails here. 0xD7 and 0xF7 lie among the Latin-1 letters and still have to
  // stay. Mapping need not be reversible: 0x3C2 goes up to 0x3A3, and 0x131 goes up to a plain I.
  const Case cases[] = {
      {u'a', u'A', u'a'},          {u'z', u'Z', u'z'},          {u'A', u'A', u'a'},          {u'Z', u'Z', u'z'},
      {u'@', u'@', u'@'},          {u'[', u'[', u'['},          {u'`', u'`', u'`'},          {u'{', u'{', u'{'},
      {u'0', u'0', u'0'},          {u'_', u'_', u'_'},          {u'\0', u'\0', u'\0'},       {0x7F, 0x7F, 0x7F},
      {0xE9, 0xC9, 0xE9},          {0xC9, 0xC9, 0xE9},          {0xF7, 0xF7, 0xF7},          {0xD7, 0xD7, 0xD7},
      {0xFF, 0x178, 0xFF},         {0x178, 0x178, 0xFF},        {0x131, u'I', 0x131},        {0x130, 0x130, u'i'},
      {0x101, 0x100, 0x101},       {0x17E, 0x17D, 0x17E},       {0x3B1, 0x391, 0x3B1},       {0x3C2, 0x3A3, 0x3C2},
      {0x3AC, 0x386, 0x3AC},       {0x430, 0x410, 0x430},       {0x450, 0x400, 0x450},       {0x461, 0x460, 0x461},
      {0xFF41, 0xFF21, 0xFF41},    {0xFF21, 0xFF21, 0xFF41},    {0x4E00, 0x4E00, 0x4E00},    {0xA0, 0xA0, 0xA0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pv::sys::UpperUnit(c.unit), c.upper) << std::hex << static_cast<int>(c.unit);
    EXPECT_EQ(pv::sys::LowerUnit(c.unit), c.lower) << std::hex << static_cast<int>(c.unit);
  }
  // Every ASCII unit: letters move by 32, nothing else moves.
  for (char16_t c = 0; c < 0x80; ++c) {
    // For example 'a' is 0x61 and has to give 0x41, while 0x60 and 0x7B stay.
    const bool lower = c >= u'a' && c <= u'z';
    EXPECT_EQ(pv::sys::UpperUnit(c), lower ? c - 32 : c) << static_cast<int>(c);
  }
  EXPECT_EQ(pv::sys::Upper(u"Office2007Blue_\u00e9t\u00e9.png"), u"OFFICE2007BLUE_\u00c9T\u00c9.PNG");
  EXPECT_EQ(pv::sys::CompareNoCase(u"Skin\u0430", u"SKIN\u0410"), 0);
  // Unfolded, 's' (0x73) would sort after 'S' (0x53), so the result is negative only if case is
  // dropped before ordering.
  EXPECT_LT(pv::sys::CompareNoCase(u"skin_a", u"SKIN_B"), 0);
}

}  // namespace
