// Where a UTF-16 text's characters begin: a limit counted in units and a
// caret's step never fall between the two halves of a pair.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/utf.h"

namespace {

// "a", U+1F600 (D83D DE00), "b": its boundaries are 0, 1, 3 and 4.
const std::u16string kSmile = u"a\U0001F600b";

TEST(Utf16Characters, ALimitInUnitsKeepsAPairWholeOrLeavesItOut) {
  ASSERT_EQ(kSmile.size(), 4u);
  struct Case {
    const char* what;
    std::u16string text;
    std::size_t units;
    std::size_t whole;
  } cases[] = {
      {"nothing", kSmile, 0, 0},
      {"before the pair", kSmile, 1, 1},
      {"between its halves", kSmile, 2, 1},
      {"after the pair", kSmile, 3, 3},
      {"the whole text", kSmile, 4, 4},
      {"more than the text", kSmile, 9, 4},
      {"a pair alone, cut", u"\U0001F600", 1, 0},
      {"two pairs, the second cut", u"\U0001F600\U0001F601", 3, 2},
      {"a lone first half is a unit of its own", {u'\xD83D', u'a'}, 1, 1},
      {"a lone second half is a unit of its own", u"\xDE00\xDE00", 1, 1},
      {"BMP text is cut where asked", u"abcdef", 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pv::WholeCharacterUnits(c.text, c.units), c.whole);
    EXPECT_EQ(pv::SplitsPair(c.text, c.units), c.whole != c.units && c.units < c.text.size());
  }
}

TEST(Utf16Characters, StepsGoOverAPairAsOneCharacter) {
  struct Case {
    std::size_t at, next, previous;
  } cases[] = {
      {0, 1, 0}, {1, 3, 0}, {2, 3, 1}, {3, 4, 1}, {4, 4, 3}, {7, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    EXPECT_EQ(pv::NextCharacter(kSmile, c.at), c.next);
    EXPECT_EQ(pv::PreviousCharacter(kSmile, c.at), c.previous);
  }
}

}  // namespace
