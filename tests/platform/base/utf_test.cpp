// Where a UTF-16 text's characters begin: a limit counted in units never
// falls inside a character as the user sees it, and a caret's step never
// falls between the two halves of a pair.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/utf.h"

namespace {

// "a", U+1F600 (D83D DE00), "b": its boundaries are 0, 1, 3 and 4.
const std::u16string kSmile = u"a\U0001F600b";

// A text cut by a limit of `units` units keeps its first `whole` units.
struct LimitCase {
  const char* what;
  std::u16string text;
  std::size_t units;
  std::size_t whole;
};

TEST(Utf16Characters, ALimitInUnitsKeepsAPairWholeOrLeavesItOut) {
  ASSERT_EQ(kSmile.size(), 4u);
  const LimitCase cases[] = {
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
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pv::WholeCharacterUnits(c.text, c.units), c.whole);
    EXPECT_EQ(pv::SplitsPair(c.text, c.units), c.whole != c.units && c.units < c.text.size());
  }
}

// What the user sees as one character (an extended grapheme cluster) is
// kept whole or left out whole by a limit counted in units.
TEST(Utf16Characters, ALimitKeepsACharacterAsTheUserSeesItWholeOrLeavesItOut) {
  const std::u16string flagDE = u"\U0001F1E9\U0001F1EA";  // two regional indicators, 4 units
  const std::u16string flagFR = u"\U0001F1EB\U0001F1F7";
  const std::u16string family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467";  // joined by ZWJ, 8 units
  const LimitCase cases[] = {
      {"a flag cut after its first indicator", flagDE, 2, 0},
      {"a flag cut inside its second indicator", flagDE, 3, 0},
      {"a flag whole", flagDE, 4, 4},
      {"a letter, then a flag cut", u"a" + flagDE, 3, 1},
      {"two flags, the second cut after one indicator", flagDE + flagFR, 6, 4},
      {"three indicators: the first two pair, the third stands alone", flagDE + u"\U0001F1EB", 6, 6},
      {"three indicators cut after the pair", flagDE + u"\U0001F1EB", 5, 4},
      {"a letter and its combining accent", u"e\u0301", 1, 0},
      {"a letter, its accent, then another letter", u"e\u0301x", 2, 2},
      {"two accents on one letter, cut between them", u"ae\u0301\u0302", 3, 1},
      {"a family joined by zero-width joiners, cut at a joiner", family, 5, 0},
      {"a family cut inside its last person", family, 7, 0},
      {"a family whole", family, 8, 8},
      {"a letter, then a family cut", u"x" + family, 4, 1},
      {"a heart and its emoji variation selector", u"\u2764\uFE0F", 1, 0},
      {"a thumb and its skin tone", u"\U0001F44D\U0001F3FD", 2, 0},
      {"a Hangul syllable of three jamo", u"\u1100\u1161\u11A8", 2, 0},
      {"a Hangul syllable and a final jamo", u"\uAC00\u11A8", 1, 0},
      {"two Hangul syllables", u"\uAC01\uAC00", 1, 1},
      {"a line break of CR and LF", u"a\r\n", 2, 1},
      {"a prefix sign and its number", u"\u06001", 1, 0},
      {"a consonant and its spacing vowel sign", u"\u0915\u093E", 1, 0},
      {"a joiner between a letter and an emoji joins nothing", u"a\u200D\U0001F600", 2, 2},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pv::WholeCharacterUnits(c.text, c.units), c.whole);
  }
}

// Cut after what comes before it, the text may go on with a character
// that began there.
TEST(Utf16Characters, ALimitAfterOtherTextKeepsACharacterThatBeganThere) {
  const std::u16string indicatorD = u"\U0001F1E9", indicatorE = u"\U0001F1EA", indicatorS = u"\U0001F1F8";
  struct Case {
    const char* what;
    std::u16string before, text;
    std::size_t units;
    std::size_t whole;
  } cases[] = {
      {"the second indicator of a flag begun before", indicatorD, indicatorE + indicatorS, 2, 2},
      {"the same indicators with nothing before", u"", indicatorE + indicatorS, 2, 0},
      {"a flag whole after a flag", indicatorD + indicatorE, indicatorE + indicatorS, 2, 0},
      {"an accent for the letter before", u"e", u"\u0301x", 1, 1},
      {"a second accent for the letter before", u"e", u"\u0301\u0302x", 1, 0},
      {"room for all", u"ab", u"cd", 5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pv::WholeCharacterUnits(c.before, c.text, c.units), c.whole);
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
