// Where a character as the user sees it begins: each text is listed with
// every place a character begins (its start and end among them); every
// other place falls inside a character.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/grapheme.h"

namespace {

struct BoundaryCase {
  const char* what;
  std::u16string text;
  std::vector<std::size_t> boundaries;
};

void ExpectBoundaries(const BoundaryCase& c) {
  SCOPED_TRACE(c.what);
  for (std::size_t at = 0; at <= c.text.size(); ++at) {
    const bool listed = std::find(c.boundaries.begin(), c.boundaries.end(), at) != c.boundaries.end();
    EXPECT_EQ(pv::IsGraphemeBoundary(c.text, at), listed) << "at " << at;
  }
}

// A control character, a line feed or a carriage return stands alone:
// no mark, joiner or prefix sign joins it to another character (only a
// carriage return and its line feed are one).
TEST(GraphemeBoundaries, AControlCharacterStandsAlone) {
  const BoundaryCase cases[] = {
      {"a tab, then an accent", u"\t\u0301", {0, 1, 2}},
      {"a line feed, then an accent", u"\n\u0301", {0, 1, 2}},
      {"a carriage return, then a joiner", u"\r\u200D", {0, 1, 2}},
      {"a letter, then a control character", u"a\u0001", {0, 1, 2}},
      {"a prefix sign, then a tab", u"\u0600\t", {0, 1, 2}},
      {"a prefix sign, then a line feed", u"\u0600\n", {0, 1, 2}},
      {"a soft hyphen after a letter", u"a\u00AD", {0, 1, 2}},
      {"a carriage return and its line feed", u"a\r\nb", {0, 1, 3, 4}},
  };
  for (const BoundaryCase& c : cases) ExpectBoundaries(c);
}

// Hangul syllables: a precomposed syllable is LV (no final consonant) or
// LVT (with one), which of the two told by its place in the block (every
// 28th from U+AC00 is LV). A vowel jamo goes on only after L, V or LV; a
// final jamo after V, T, LV or LVT.
TEST(GraphemeBoundaries, HangulSyllablesJoinTheJamoThatCanFollowThem) {
  const BoundaryCase cases[] = {
      {"three jamo", u"\u1100\u1161\u11A8", {0, 3}},
      {"an LV syllable and a vowel jamo", u"\uAC00\u1161", {0, 2}},
      {"an LVT syllable and a vowel jamo", u"\uAC01\u1161", {0, 1, 2}},
      {"an LV syllable and a final jamo", u"\uAC00\u11A8", {0, 2}},
      {"an LVT syllable and a final jamo", u"\uAC01\u11A8", {0, 2}},
      {"an LVT syllable and two final jamo", u"\uAC01\u11A8\u11A8", {0, 3}},
      {"the 28th syllable is LV", u"\uAC1C\u1161", {0, 2}},
      {"the 27th is LVT", u"\uAC1B\u1161", {0, 1, 2}},
      {"the block's last LV syllable", u"\uD788\u1161", {0, 2}},
      {"the block's last syllable is LVT", u"\uD7A3\u1161\u11A8", {0, 1, 3}},
      {"the block's last syllable and a final jamo", u"\uD7A3\u11A8", {0, 2}},
      {"the block's first syllable and a final jamo", u"\uAC00\u11A8\u11A8", {0, 3}},
      {"a leading jamo and an LV syllable", u"\u1100\uAC00", {0, 2}},
      {"a leading jamo and an LVT syllable", u"\u1100\uAC01", {0, 2}},
      {"a syllable, then a leading jamo", u"\uAC00\u1100", {0, 1, 2}},
      {"two syllables", u"\uAC01\uAC00", {0, 1, 2}},
  };
  for (const BoundaryCase& c : cases) ExpectBoundaries(c);
}

// Emoji: a skin tone, a variation selector or a mark after an emoji is part
// of it, and a zero-width joiner after those joins the next emoji to it.
TEST(GraphemeBoundaries, EmojiJoinAfterTheirSkinTonesAndMarks) {
  const std::u16string man = u"\U0001F468", woman = u"\U0001F469", tone = u"\U0001F3FD", zwj = u"\u200D";
  const BoundaryCase cases[] = {
      {"a thumb and its tone", u"\U0001F44D" + tone, {0, 4}},
      {"a toned man joined to a woman", man + tone + zwj + woman, {0, 7}},
      {"a toned man joined to a toned woman", man + tone + zwj + woman + tone, {0, 9}},
      {"a man with two marks joined to a woman", man + tone + u"\uFE0F" + zwj + woman, {0, 8}},
      {"a letter and a tone joined to a woman: no emoji to join", u"a" + tone + zwj + woman, {0, 4, 6}},
      {"a man, a letter and a joiner before a woman", man + u"a" + zwj + woman, {0, 2, 4, 6}},
      {"a man, then a woman, not joined", man + woman, {0, 2, 4}},
  };
  for (const BoundaryCase& c : cases) ExpectBoundaries(c);
}

// A caret's step goes over one character, from inside one to its end or
// its start.
TEST(GraphemeBoundaries, StepsGoFromCharacterToCharacter) {
  const std::u16string text = u"xe\u0301\U0001F1E9\U0001F1EA\U0001F44D\U0001F3FDy";  // 0, 1, 3, 7, 11, 12
  struct Case {
    std::size_t at, next, previous;
  } cases[] = {
      {0, 1, 0},  {1, 3, 0},  {2, 3, 1},   {3, 7, 1},    {5, 7, 3},
      {7, 11, 3}, {9, 11, 7}, {11, 12, 7}, {12, 12, 11}, {20, 12, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    EXPECT_EQ(pv::NextGraphemeBoundary(text, c.at), c.next);
    EXPECT_EQ(pv::PreviousGraphemeBoundary(text, c.at), c.previous);
  }
}

}  // namespace
