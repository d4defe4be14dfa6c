// Texts collated together for a sort answer every pair as the one-off
// comparison does, under each locale and set of flags: the texts the first
// level decides (printable ASCII), the ones left to the C library (accents,
// Chinese, zeros inside) and a locale served from our own tables.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/base/collate.h"
#include "platform/base/localedata.h"
#include "platform/base/utf.h"
#include "tests/support/locale_env.h"

namespace {

// clang-format off
const char16_t* const kTricky[] = {
    u"Task 1", u"Task 10", u"Task 2", u"task 2", u"TASK 2", u"Task  2", u"Task-2", u"Task2", u"", u" ", u"a", u"A",
    u"b", u"ab", u"a b", u"a-b", u"Ab", u"aB", u"10", u"9", u"09", u"1.5", u"-1", u"[", u"_", u"~", u"a'b", u"ab'",
    u"co-op", u"coop", u"\u00e4pfel", u"Apfel", u"apfel", u"\u00c4pfel", u"c\u00f4te", u"cote", u"cot\u00e9",
    u"stra\u00dfe", u"strasse", u"\u963f", u"\u5f20\u4e09", u"\u674e\u56db", u"Zhang", u"a\u0301", u"\U0001F600",
    u"ch", u"cz", u"aa", u"dz", u"ll"};
// clang-format on

// Random texts of letters of both cases, digits, spaces and punctuation.
std::vector<std::u16string> RandomAscii(unsigned seed, int count) {
  static const char16_t alphabet[] = u"aAbBcCdhlsz019 -'._";
  std::mt19937 random(seed);
  std::vector<std::u16string> texts;
  for (int i = 0; i < count; ++i) {
    std::u16string t;
    const std::size_t length = random() % 7;
    for (std::size_t k = 0; k < length; ++k) t += alphabet[random() % (sizeof alphabet / sizeof alphabet[0] - 1)];
    texts.push_back(t);
  }
  return texts;
}

}  // namespace

TEST(CollatedTexts, EveryPairComparesAsCompareLocaleStrings) {
  std::vector<std::u16string> texts(std::begin(kTricky), std::end(kTricky));
  // Zeros inside: the C library compares the pieces between them in turn.
  for (const std::u16string& t : {std::u16string(u"x\0y", 3), std::u16string(u"x\0z", 3), std::u16string(u"x")})
    texts.push_back(t);
  for (const std::u16string& t : RandomAscii(3, 70)) texts.push_back(t);
  // en-US, de-DE, fr-FR, zh-CN from the C library; Czech (its "ch") and
  // Swiss German from the library when installed, else from our tables or
  // as en-US.
  const LCID locales[] = {0x0409, 0x0407, 0x040C, 0x0804, 0x0405, 0x0807};
  const DWORD flagSets[] = {0, pv::kNormIgnoreCaseFlag, pv::kNormIgnoreCaseFlag | pv::kNormIgnoreNonSpace,
                            pv::kNormIgnoreSymbols};
  for (LCID lcid : locales) {
    for (DWORD flags : flagSets) {
      pv::CollatedTexts collated(lcid, flags);
      for (const std::u16string& t : texts) collated.Add(t);
      int wrong = 0;
      std::string first;
      for (std::uint32_t a = 0; a < texts.size(); ++a) {
        for (std::uint32_t b = 0; b < texts.size(); ++b) {
          int expected = 0;
          if (!pv::CompareLocaleStrings(lcid, flags, texts[a], texts[b], &expected))
            pv::CompareLocaleStrings(0x0409, flags, texts[a], texts[b], &expected);
          const int got = collated.Compare(a, b);
          if (got != expected && wrong++ == 0)
            first = ToUtf8(texts[a]) + " / " + ToUtf8(texts[b]) + ": " + std::to_string(got) + " instead of " +
                    std::to_string(expected);
        }
      }
      EXPECT_EQ(wrong, 0) << "locale " << std::hex << lcid << ", flags " << flags << ": " << first;
    }
  }
}

// The user's default locale is read when the texts are collated: a change
// made before the next sort holds for it.
TEST(CollatedTexts, TheUsersLocaleIsReadWhenMade) {
  ASSERT_TRUE(pvtest::Installed("zh_CN.UTF-8") && pvtest::Installed("en_US.UTF-8"));
  const std::u16string han = u"\u963f", latin = u"b";
  auto order = [&] {
    pv::CollatedTexts collated(0x0400, 0);
    collated.Add(han);
    collated.Add(latin);
    return collated.Compare(0, 1);
  };
  {
    pvtest::UserLocaleScope english("en_US.UTF-8");
    EXPECT_EQ(order(), 1) << "Latin letters before Han characters";
  }
  {
    pvtest::UserLocaleScope chinese("zh_CN.UTF-8");
    EXPECT_EQ(order(), -1) << "Han characters first";
  }
}
