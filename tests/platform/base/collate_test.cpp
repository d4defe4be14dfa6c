// Texts collated together for a sort answer every pair as the one-off
// comparison does, under each locale and set of flags: the texts the first
// level decides (printable ASCII), the ones left to the C library (accents,
// Chinese, zeros inside) and a locale served from our own tables.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "platform/base/collate.h"
#include "platform/base/localedata.h"
#include "platform/base/utf.h"
#include "platform/base/wstr.h"
#include "tests/support/locale_env.h"
#include "tests/support/required_tool.h"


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

namespace {

// The text as the C library takes it: one wide character a code point
// (the oracle below makes no other use of the code under test).
std::wstring Wide(const std::u16string& s) {
  std::wstring out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    out += static_cast<wchar_t>(c);
  }
  return out;
}

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Titles as users write them: words with accents, Han characters, case
// variants and numbers in any position, some of them twice. A few hold
// characters that form one collating element with their neighbour (a
// Cyrillic letter and its breve written apart, Arabic and Tibetan vowel
// signs, "l·").
std::vector<std::u16string> Titles(unsigned seed, int count) {
  // clang-format off
  static const char16_t* const words[] = {
      u"Task", u"task", u"TASK", u"mit", u"und", u"review", u"Review", u"co-op", u"l'\u00e9t\u00e9",
      u"M\u00fcller", u"m\u00fcller", u"M\u00dcLLER", u"Mueller", u"\u00dcber", u"\u00fcber", u"Stra\u00dfe", u"Strasse",
      u"\u00c4rger", u"Arger", u"\u00d6l", u"\u00f6l", u"Gr\u00fc\u00dfe", u"f\u00fcr",
      u"caf\u00e9", u"Caf\u00e9", u"CAF\u00c9", u"cafe", u"\u00e9l\u00e8ve", u"\u00c9l\u00e8ve", u"eleve", u"No\u00ebl",
      u"gar\u00e7on", u"\u00e0", u"\u0152uvre", u"\u0153uvre", u"na\u00efve", u"c\u00f4te", u"cote", u"cot\u00e9",
      u"c\u00f4t\u00e9", u"e\u0301te\u0301",
      u"\u4f1a\u8bae", u"\u9879\u76ee", u"\u5f20\u4e09", u"\u674e\u56db", u"\u963f", u"\u5317\u4eac", u"\u4e2d\u6587",
      u"\u6703\u8b70", u"\u65e5\u672c\u8a9e", u"\U00020000", u"\u4f1a",
      u"\u0438\u0306\u043e\u0434", u"\u0439\u043e\u0434", u"\u0438\u043e\u0434", u"\u0438\u044f", u"\u043a\u043e\u0442",
      u"\u0627\u0653", u"\u0622", u"\u0627", u"\u0fb2\u0f71\u0f80", u"\u0fb2\u0f71", u"col\u00b7lecci\u00f3", u"Paral\u00b7lel"};
  static const char16_t* const gaps[] = {u" ", u" ", u" ", u"-", u": ", u", ", u"  ", u"", u".", u" (", u"'"};
  // clang-format on
  std::mt19937 random(seed);
  auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::vector<std::u16string> titles;
  while (static_cast<int>(titles.size()) < count) {
    if (!titles.empty() && pick(12) == 0) {  // the same title again
      titles.push_back(titles[pick(titles.size())]);
      continue;
    }
    std::u16string t;
    const std::size_t pieces = 1 + pick(4);
    const std::size_t number = pick(pieces + 1);
    for (std::size_t k = 0; k <= pieces; ++k) {
      if (k == number) {
        t += pv::Utf8ToUtf16(std::to_string(pick(3) ? pick(120) : pick(12000)));
      } else {
        t += words[pick(sizeof words / sizeof words[0])];
      }
      if (k < pieces) t += gaps[pick(sizeof gaps / sizeof gaps[0])];
    }
    titles.push_back(t);
  }
  return titles;
}

struct CLocale {
  LCID lcid;
  const char* name;
};
const CLocale kSortLocales[] = {
    {0x0409, "en_US.UTF-8"}, {0x0407, "de_DE.UTF-8"}, {0x040C, "fr_FR.UTF-8"}, {0x0804, "zh_CN.UTF-8"}};

// Every pair of `texts` as `got` compares them (by their numbers) against
// what `expected` answers; the number wrong and the first of them.
template <class Got, class Expected>
int CountWrongPairsOf(const std::vector<std::u16string>& texts, Got got, Expected expected, std::string* first) {
  int wrong = 0;
  for (std::uint32_t a = 0; a < texts.size(); ++a) {
    for (std::uint32_t b = 0; b < texts.size(); ++b) {
      const int answer = got(a, b), right = expected(a, b);
      if (answer != right && wrong++ == 0)
        *first = ToUtf8(texts[a]) + " / " + ToUtf8(texts[b]) + ": " + std::to_string(answer) + " instead of " +
                 std::to_string(right);
    }
  }
  return wrong;
}

// Every pair of `texts` as `collated` compares them against wcscoll_l under
// `loc`; the number wrong and the first of them.
int CountWrongPairs(const pv::CollatedTexts& collated, const std::vector<std::u16string>& texts, locale_t loc,
                    std::string* first) {
  std::vector<std::wstring> wide;
  for (const std::u16string& t : texts) wide.push_back(Wide(t));
  return CountWrongPairsOf(
      texts, [&](std::uint32_t a, std::uint32_t b) { return collated.Compare(a, b); },
      [&](std::uint32_t a, std::uint32_t b) { return Sign(wcscoll_l(wide[a].c_str(), wide[b].c_str(), loc)); }, first);
}

}  // namespace

// Titles with accented letters and Han characters anywhere in them compare
// as the C library compares them, in each of the four locales the program
// is tried in, and have their first-level weights read (the library is
// called only where those tie), but for those whose letters collate as one.
TEST(CollatedTexts, TitlesCompareAsTheCLibraryInEachLocale) {
  const std::vector<std::u16string> titles = Titles(7, 900);
  const std::u16string joined[] = {u"\u0438\u0306", u"\u0627\u0653", u"\u0f71\u0f80"};
  for (const CLocale& l : kSortLocales) {
    ASSERT_TRUE(pvtest::Installed(l.name)) << l.name << " (scripts/setup generates it)";
    locale_t loc = newlocale(LC_ALL_MASK, l.name, static_cast<locale_t>(nullptr));
    pv::CollatedTexts collated(l.lcid, 0);
    for (const std::u16string& t : titles) collated.Add(t);
    std::string first;
    EXPECT_EQ(CountWrongPairs(collated, titles, loc, &first), 0) << l.name << ": " << first;
    int slow = 0;
    for (std::uint32_t i = 0; i < titles.size(); ++i) {
      bool hasJoined = false;
      for (const std::u16string& j : joined) hasJoined = hasJoined || titles[i].find(j) != std::u16string::npos;
      if (!hasJoined && !collated.HasFirstLevel(i) && slow++ == 0) first = ToUtf8(titles[i]);
    }
    EXPECT_EQ(slow, 0) << l.name << ": titles left to the library, the first \"" << first << "\"";
    freelocale(loc);
  }
}

namespace {

// The texts' pieces between zeros, each compared by wcscoll_l in turn; where
// all the pieces both have are equal, the text with more pieces is greater.
int ComparePieces(const std::u16string& a, const std::u16string& b, locale_t loc) {
  auto pieces = [](const std::u16string& s) {
    std::vector<std::wstring> out(1);
    for (const wchar_t c : Wide(s)) {
      if (c == 0) out.emplace_back();
      else out.back() += c;
    }
    return out;
  };
  const std::vector<std::wstring> pa = pieces(a), pb = pieces(b);
  for (std::size_t i = 0; i < pa.size() && i < pb.size(); ++i)
    if (const int r = Sign(wcscoll_l(pa[i].c_str(), pb[i].c_str(), loc))) return r;
  return pa.size() == pb.size() ? 0 : pa.size() < pb.size() ? -1 : 1;
}

}  // namespace

// A zero inside a text does not end it: what follows still counts, piece
// after piece, in the one-off comparison and in a sort's.
TEST(CollatedTexts, TextsWithZerosInsideCompareTheirPiecesInTurn) {
  using namespace std::string_literals;
  // clang-format off
  const std::vector<std::u16string> texts = {
      u""s,        u"\0"s,         u"\0\0"s,     u"a"s,          u"a\0"s,        u"a\0\0"s,         u"\0a"s,
      u"\0b"s,     u"a\0b"s,       u"a\0B"s,     u"A\0b"s,       u"a\0a"s,       u"ab"s,            u"a\0b\0c"s,
      u"a\0b\0"s,  u"a\0b\0b"s,    u"b\0a"s,     u"x\0y"s,       u"x\0z"s,       u"x"s,             u"\u00e4\0x"s,
      u"a\0x"s,    u"\u4f1a\0\u8bae"s, u"\u4f1a\0\u963f"s, u"Task 1\0M\u00fcller"s, u"Task 1\0Muller"s,
      u"Task 1\0Task 2"s, u"Task 1\0\0Task 2"s};
  // clang-format on
  for (const CLocale& l : kSortLocales) {
    ASSERT_TRUE(pvtest::Installed(l.name)) << l.name << " (scripts/setup generates it)";
    locale_t loc = newlocale(LC_ALL_MASK, l.name, static_cast<locale_t>(nullptr));
    pv::CollatedTexts collated(l.lcid, 0);
    for (const std::u16string& t : texts) collated.Add(t);
    int wrong = 0;
    std::string first;
    for (std::uint32_t a = 0; a < texts.size(); ++a) {
      for (std::uint32_t b = 0; b < texts.size(); ++b) {
        const int expected = ComparePieces(texts[a], texts[b], loc);
        int once = 2;
        ASSERT_TRUE(pv::CompareLocaleStrings(l.lcid, 0, texts[a], texts[b], &once));
        const int sorted = collated.Compare(a, b);
        if ((once != expected || sorted != expected) && wrong++ == 0)
          first = "pair " + std::to_string(a) + "/" + std::to_string(b) + ": " + std::to_string(once) + " once, " +
                  std::to_string(sorted) + " in the sort, instead of " + std::to_string(expected);
      }
    }
    EXPECT_EQ(wrong, 0) << l.name << ", " << first;
    freelocale(loc);
  }
}

namespace {

// Each text's first-level weights as AppendFirstLevel writes them (UTF-16,
// and one byte a unit where every unit fits one: both must agree); the
// number of texts without any, and the first of them.
std::vector<std::vector<std::uint16_t>> AppendedWeights(pv::CollatedTexts& collated,
                                                        const std::vector<std::u16string>& texts, int* without,
                                                        std::string* first) {
  std::vector<std::vector<std::uint16_t>> weights;
  for (const std::u16string& t : texts) {
    std::vector<std::uint16_t> out(3 * t.size() + 8);
    std::size_t n = collated.AppendFirstLevel(std::u16string_view(t), out.data(), out.size());
    if (n != pv::CollatedTexts::kNoFirstLevel && std::all_of(t.begin(), t.end(), [](char16_t c) { return c < 0x100; })) {
      const std::vector<std::uint8_t> narrow(t.begin(), t.end());
      std::vector<std::uint16_t> bytes(out.size());
      const std::size_t nb = collated.AppendFirstLevel(std::span<const std::uint8_t>(narrow), bytes.data(), bytes.size());
      if (nb != n || !std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n), bytes.begin()))
        n = pv::CollatedTexts::kNoFirstLevel;
    }
    if (n == pv::CollatedTexts::kNoFirstLevel) {
      if ((*without)++ == 0) *first = ToUtf8(t);
      n = 0;
    }
    out.resize(n);
    weights.push_back(std::move(out));
  }
  return weights;
}

// The texts put in order by `compare` (-1, 0 or 1, as the library or our
// comparison answers): neighbours whose weights go down, and the first of
// them. None where every two texts whose weights differ order as those do.
template <class Compare>
int CountWeightsOutOfOrder(const std::vector<std::vector<std::uint16_t>>& weights,
                           const std::vector<std::u16string>& texts, Compare compare, std::string* first) {
  std::vector<std::size_t> order(texts.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return compare(a, b) < 0; });
  int wrong = 0;
  for (std::size_t i = 1; i < order.size(); ++i) {
    const auto& before = weights[order[i - 1]];
    const auto& after = weights[order[i]];
    if (std::lexicographical_compare(after.begin(), after.end(), before.begin(), before.end()) && wrong++ == 0)
      *first = ToUtf8(texts[order[i - 1]]) + " / " + ToUtf8(texts[order[i]]);
  }
  return wrong;
}

}  // namespace

// Czech sorts "ch" as one letter, after "h"; Croatian "dž", "lj" and "nj"
// (the first with its second letter beyond ASCII). No locale the set-up
// installs has such letters, so each is built for the test. Every text
// keeps its first-level weights, those of a word with such a letter read
// for the word, and compares as the C library says; the weights a sort
// reads where the texts lie order them as the library does where they
// differ.
TEST(CollatedTexts, LettersThatCollateAsOneKeepTheirWeights) {
  if (std::system("command -v localedef >/dev/null 2>&1") != 0)
    PV_MISSING_TOOL("localedef is not installed: no locale with letters that collate as one can be built");
  // clang-format off
  const struct {
    const char* name;
    const char16_t* alphabet;
    std::vector<std::u16string> texts;
  } locales[] = {
      {"cs_CZ", u"cChHiId -\u010d",
       {u"ch", u"c", u"h", u"i", u"hi", u"ci", u"chata", u"Chata", u"CHATA", u"cHata", u"hata", u"hrad", u"Chrudim",
        u"cihla", u"czech", u"c h", u"c-h", u"ich", u"ih", u"\u010daj", u"\u010cech", u"caj", u"\u0159eka", u"reka",
        u"\u0161\u00e1lek", u"salek", u"Task 1 chata", u"Task 1 hrad", u"Task 1 \u010daj", u"Task 1 i",
        u"Task 7 Chl\u00e1dek", u"Task 7 Hl\u00e1dek", u"Task 70 Chl\u00e1dek", u"Task 7 Cl\u00e1dek",
        u"Sch\u016fzka s Dvo\u0159\u00e1kem 123", u"Sch\u016fzka s Dvo\u0159\u00e1kem 13", u"Schuzka", u"Proch\u00e1zka",
        u"Proch\u00e1zka Chalupa", u"Besprechung mit M\u00fcller 7", u"Besprechung mit Mueller 7", u"chch", u"cch", u"hch",
        // Letters that collate as one either side of a character that
        // weighs, read once; beside a letter beyond ASCII.
        u"ch1ch", u"ch11", u"ch1d", u"Chata-chata", u"Chata 1 chata", u"Chata 11", u"\u010d1ch", u"ch1\u010d",
        u"ch1\u00e1", u"\u00e11ch", u"\u00e11ch1\u00e1", u"\u00e11\u00e1", u"Chata 1 \u00fakol", u"\u00dakol 1 chata"}},
      {"hr_HR", u"dDlLjJnN\u017e\u017d -",
       {u"d\u017eep", u"D\u017eep", u"D\u017dEP", u"dz", u"dzep", u"d\u0436em", u"\u0111ak", u"dan", u"lopta",
        u"no\u017e", u"Task 3 D\u017eaja", u"Task 3 Daja", u"Task 3 Dzaja", u"Ljubi\u010di\u0107", u"Lubi\u010di\u0107",
        u"Njegovan", u"Negovan", u"Nikoli\u0107", u"Luki\u0107", u"\u01c4ak", u"\u01c5aja", u"\u01c6aja",
        u"Task 1 lj", u"Task 1 l j", u"ljlj", u"llj", u"nnj", u"Ivana Ljubi\u010di\u0107", u"Ivana Lukic",
        u"d\u017e1d\u017e", u"d\u017e11", u"lj1nj", u"lj11"}},
  };
  // clang-format on
  for (const auto& l : locales) {
    locale_t loc = nullptr;
    const std::string name = std::string(l.name) + ".UTF-8";
    pvtest::WithBuiltLocale(l.name, [&] { loc = newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(nullptr)); });
    if (!loc) PV_MISSING_TOOL("localedef could not build " + name + " (the locale sources are missing)");
    std::vector<std::u16string> texts = l.texts;
    std::mt19937 random(11);
    const std::u16string alphabet = l.alphabet;
    for (int i = 0; i < 320; ++i) {
      std::u16string t;
      for (std::size_t k = random() % 6; k > 0; --k) t += alphabet[random() % alphabet.size()];
      texts.push_back(t);
    }
    const std::unique_ptr<pv::CollatedTexts> collated = pv::CollatedTexts::Under(loc, 0);
    for (const std::u16string& t : texts) collated->Add(t);
    std::string first;
    int slow = 0;
    for (std::uint32_t i = 0; i < texts.size(); ++i)
      if (!collated->HasFirstLevel(i) && slow++ == 0) first = ToUtf8(texts[i]);
    EXPECT_EQ(slow, 0) << name << ": texts left to the library, the first \"" << first << "\"";
    EXPECT_EQ(CountWrongPairs(*collated, texts, loc, &first), 0) << name << ": " << first;
    // Read where they lie, each collation from the start.
    const std::unique_ptr<pv::CollatedTexts> reading = pv::CollatedTexts::Under(loc, 0);
    int without = 0;
    const auto weights = AppendedWeights(*reading, texts, &without, &first);
    EXPECT_EQ(without, 0) << name << ": texts without weights, the first \"" << first << "\"";
    std::vector<std::wstring> wide;
    for (const std::u16string& t : texts) wide.push_back(Wide(t));
    const int outOfOrder = CountWeightsOutOfOrder(
        weights, texts, [&](std::size_t a, std::size_t b) { return Sign(wcscoll_l(wide[a].c_str(), wide[b].c_str(), loc)); },
        &first);
    EXPECT_EQ(outOfOrder, 0) << name << ": weights out of the library's order, the first " << first;
    for (const auto& w : weights)
      for (const std::uint16_t unit : w) ASSERT_LE(unit, reading->LargestWeightRead()) << name;
    freelocale(loc);
  }
}

// Texts whose characters do not weigh on their own (control characters,
// lone surrogates, a mark with no letter) have the first-level weights of
// their whole transform, so that only they cost a transform each: they
// compare as the C library says, and their weights, read where they lie,
// order them as it does where they differ. A zero inside still leaves a
// text to the library, piece by piece.
TEST(CollatedTexts, TextsWhoseCharactersDoNotWeighAloneTakeTheirWholeTransform) {
  // clang-format off
  const std::vector<std::u16string> texts = {
      u"Task\u0001 1", u"Task\u0007 2", u"Task 1", u"Task 2", u"Task\u0001 2", u"\u0001", u"\u0001a", u"a\u001fb",
      u"ab", u"a b", u"A\u001fB", u"\u00ff\u0002", u"M\u00fcller\u0003", u"Muller", u"\xD800x", u"x\xDC00",
      u"\u4f1a\u0001\u8bae", u"\u4f1a\u8bae", u"\U0001F600\u0001", u"\u0306", u"\u0306x", u"\u0438\u0306\u043e\u0434",
      u"\u0439\u043e\u0434", u"\u0627\u0653\u0001"};
  // clang-format on
  for (const CLocale& l : kSortLocales) {
    ASSERT_TRUE(pvtest::Installed(l.name)) << l.name << " (scripts/setup generates it)";
    locale_t loc = newlocale(LC_ALL_MASK, l.name, static_cast<locale_t>(nullptr));
    pv::CollatedTexts collated(l.lcid, 0);
    for (const std::u16string& t : texts) collated.Add(t);
    std::string first;
    int slow = 0;
    for (std::uint32_t i = 0; i < texts.size(); ++i)
      if (!collated.HasFirstLevel(i) && slow++ == 0) first = ToUtf8(texts[i]);
    EXPECT_EQ(slow, 0) << l.name << ": texts left to the library, the first \"" << first << "\"";
    EXPECT_EQ(CountWrongPairs(collated, texts, loc, &first), 0) << l.name << ": " << first;
    pv::CollatedTexts reading(l.lcid, 0);
    int without = 0;
    const auto weights = AppendedWeights(reading, texts, &without, &first);
    EXPECT_EQ(without, 0) << l.name << ": texts without weights, the first \"" << first << "\"";
    std::vector<std::wstring> wide;
    for (const std::u16string& t : texts) wide.push_back(Wide(t));
    EXPECT_EQ(CountWeightsOutOfOrder(
                  weights, texts,
                  [&](std::size_t a, std::size_t b) { return Sign(wcscoll_l(wide[a].c_str(), wide[b].c_str(), loc)); },
                  &first),
              0)
        << l.name << ": the first " << first;
    for (const auto& w : weights)
      for (const std::uint16_t unit : w) ASSERT_LE(unit, reading.LargestWeightRead()) << l.name;
    const std::u16string zero(u"a\0b", 3);
    std::uint16_t out[16];
    EXPECT_EQ(reading.AppendFirstLevel(std::u16string_view(zero), out, std::size(out)), pv::CollatedTexts::kNoFirstLevel)
        << l.name;
    freelocale(loc);
  }
}

// A locale the C library lacks, served from our own tables (as a user's
// locale named but not installed is): every text has first-level weights,
// and where two texts' differ they order as the one-off comparison does,
// in each set of flags.
TEST(CollatedTexts, OurTablesGiveWeightsThatOrderAsTheirComparison) {
  LCID tableLcid = 0;
  for (const LCID lcid : {LCID{0x0807}, LCID{0x1007}, LCID{0x1409}, LCID{0x1009}}) {
    const pv::LocaleData* data = pv::FindLocaleData(lcid);
    if (data && !data->cLocale && !tableLcid) tableLcid = lcid;
  }
  if (!tableLcid) GTEST_SKIP() << "every locale our tables serve is installed here";
  std::vector<std::u16string> texts(std::begin(kTricky), std::end(kTricky));
  for (const std::u16string& t : RandomAscii(5, 120)) texts.push_back(t);
  for (const std::u16string& t : Titles(5, 200)) texts.push_back(t);
  for (const DWORD flags : {DWORD{0}, pv::kNormIgnoreCaseFlag, pv::kNormIgnoreSymbols}) {
    pv::CollatedTexts collated(tableLcid, flags);
    int without = 0;
    std::string first;
    const auto weights = AppendedWeights(collated, texts, &without, &first);
    EXPECT_EQ(without, 0) << "flags " << flags << ": texts without weights, the first \"" << first << "\"";
    const int outOfOrder = CountWeightsOutOfOrder(
        weights, texts,
        [&](std::size_t a, std::size_t b) {
          int expected = 2;
          pv::CompareLocaleStrings(tableLcid, flags, texts[a], texts[b], &expected);
          return expected;
        },
        &first);
    EXPECT_EQ(outOfOrder, 0) << "flags " << flags << ": the first " << first;
    for (const auto& w : weights)
      for (const std::uint16_t unit : w) ASSERT_LE(unit, collated.LargestWeightRead()) << "flags " << flags;
  }
}

// Ranks order the texts as Compare does, equal texts sharing one, where
// every text has its first-level weights; with a text that has none there
// are no ranks (the sort compares).
TEST(CollatedTexts, RanksOrderTheTitlesAsCompare) {
  std::vector<std::u16string> titles;
  for (const std::u16string& t : Titles(19, 900))
    if (t.find(u"\u0306") == std::u16string::npos && t.find(u"\u0653") == std::u16string::npos &&
        t.find(u"\u0f80") == std::u16string::npos)
      titles.push_back(t);
  for (int i = 0; i < 200; ++i) titles.push_back(u"Task " + pv::Utf8ToUtf16(std::to_string(i * 7 % 200)));
  for (const CLocale& l : kSortLocales) {
    for (DWORD flags : {DWORD{0}, pv::kNormIgnoreCaseFlag}) {
      pv::CollatedTexts collated(l.lcid, flags);
      for (const std::u16string& t : titles) collated.Add(t);
      std::vector<std::uint32_t> ranks;
      ASSERT_TRUE(collated.Ranks(ranks)) << l.name;
      ASSERT_EQ(ranks.size(), titles.size());
      int wrong = 0;
      std::string first;
      for (std::uint32_t a = 0; a < titles.size(); ++a) {
        for (std::uint32_t b = 0; b < titles.size(); ++b) {
          const int byRank = ranks[a] < ranks[b] ? -1 : ranks[a] > ranks[b] ? 1 : 0;
          if (byRank != collated.Compare(a, b) && wrong++ == 0) first = ToUtf8(titles[a]) + " / " + ToUtf8(titles[b]);
        }
      }
      EXPECT_EQ(wrong, 0) << l.name << ", flags " << flags << ": " << first;
      // Dense: every rank up to the largest is someone's.
      std::vector<bool> held(titles.size(), false);
      for (std::uint32_t r : ranks) held[r] = true;
      const std::uint32_t largest = *std::max_element(ranks.begin(), ranks.end());
      EXPECT_EQ(std::count(held.begin(), held.begin() + largest + 1, true), largest + 1) << l.name;
    }
  }
  pv::CollatedTexts withZero(0x0409, 0);
  withZero.Add(u"a");
  withZero.Add(std::u16string(u"a\0b", 3));
  std::vector<std::uint32_t> none;
  EXPECT_FALSE(withZero.Ranks(none));
  EXPECT_TRUE(none.empty());
}

// A text of letters up to U+00FF read a byte a letter, where a record
// holds it so, has the weights the same text has read in UTF-16, in each
// locale and case rule, the library's whole reading too (symbols dropped),
// and asks for room alike.
TEST(CollatedTexts, OneByteTextsHaveTheWeightsOfTheirUtf16) {
  std::vector<std::u16string> texts;
  for (const std::u16string& t : Titles(11, 600)) {
    if (std::all_of(t.begin(), t.end(), [](char16_t c) { return c < 0x100; })) texts.push_back(t);
  }
  for (const char16_t* t : {u"", u"\u00ff\u00e0 \u00b7x", u"\u00dfe\u00c6r\u00f0\u00fe", u"l\u00b7l a\u00a0b"})
    texts.emplace_back(t);
  ASSERT_GT(texts.size(), 200u);
  for (const CLocale& l : kSortLocales) {
    for (DWORD flags : {DWORD{0}, pv::kNormIgnoreCaseFlag, pv::kNormIgnoreSymbols}) {
      // Each reading its own way from the start: nothing the other read kept.
      pv::CollatedTexts bytes(l.lcid, flags), wide(l.lcid, flags);
      int wrong = 0;
      std::string first;
      for (const std::u16string& t : texts) {
        std::vector<std::uint8_t> narrow(t.begin(), t.end());
        std::vector<std::uint16_t> a(3 * t.size() + 8), b(3 * t.size() + 8);
        const std::size_t na = bytes.AppendFirstLevel(std::span<const std::uint8_t>(narrow), a.data(), a.size());
        const std::size_t nb = wide.AppendFirstLevel(std::u16string_view(t), b.data(), b.size());
        bool same = na == nb;
        if (same && na < a.size()) same = std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(na), b.begin());
        if (same && na > 0 && na < a.size())
          same = bytes.AppendFirstLevel(std::span<const std::uint8_t>(narrow), a.data(), na - 1) ==
                 pv::CollatedTexts::kShortOfRoom;
        if (!same && wrong++ == 0) first = ToUtf8(t);
      }
      EXPECT_EQ(wrong, 0) << l.name << ", flags " << flags << ": the first \"" << first << "\"";
    }
  }
}

// No weight a collation writes is larger than the largest it says it has
// read, whatever it read before: ASCII, letters beyond it (Han characters
// weigh far above Latin letters in a Latin locale), letters out of the
// Basic Multilingual Plane (read whole), one byte a letter or UTF-16.
TEST(CollatedTexts, NoWeightWrittenIsLargerThanTheLargestRead) {
  const std::u16string texts[] = {u"Task 12 mit M\u00fcller", u"\u4f1a\u8bae Task 7", u"caf\u00e9 \u00e9l\u00e8ve",
                                  u"\u5f20\u4f1f", u"x\U0001F600y", u"\u0416\u0435\u043d\u044f", u"zz"};
  for (const CLocale& l : kSortLocales) {
    ASSERT_TRUE(pvtest::Installed(l.name)) << l.name << " (scripts/setup generates it)";
    for (DWORD flags : {DWORD{0}, pv::kNormIgnoreCaseFlag}) {
      pv::CollatedTexts collation(l.lcid, flags);
      for (const std::u16string& t : texts) {
        std::vector<std::uint16_t> out(3 * t.size() + 8);
        std::size_t n = collation.AppendFirstLevel(std::u16string_view(t), out.data(), out.size());
        if (std::all_of(t.begin(), t.end(), [](char16_t c) { return c < 0x100; })) {
          std::vector<std::uint8_t> narrow(t.begin(), t.end());
          n = collation.AppendFirstLevel(std::span<const std::uint8_t>(narrow), out.data(), out.size());
        }
        ASSERT_NE(n, pv::CollatedTexts::kNoFirstLevel) << l.name << ": " << ToUtf8(t);
        const std::uint16_t written = *std::max_element(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_LE(written, collation.LargestWeightRead()) << l.name << ", flags " << flags << ": " << ToUtf8(t);
      }
    }
  }
}

namespace {

// Texts that mostly share their first-level weights: short words of a few
// letters in both cases, with and without accents, digits, and characters
// the first level ignores (a space, a hyphen, a full stop), each also in
// other cases and with its neighbours swapped, so that an ignored
// character stands elsewhere in a text of the same length ("-1a" beside
// "1-A", where the library's transform and its comparison disagree).
std::vector<std::u16string> TiedTexts(unsigned seed, int words) {
  static const char16_t alphabet[] = u"aAeE\u00e9\u00c9\u00fc\u00dc1 -.";
  constexpr std::size_t kLetters = sizeof alphabet / sizeof alphabet[0] - 1;
  std::mt19937 random(seed);
  std::vector<std::u16string> texts = {u"Meeting", u"meeting", u"MEETING", u"Meet-ing", u"meet ing", u"Task 1",
                                       u"task 1",  u"TASK 1",  u"Task-1",   u"task\u00a01", u"-1a",  u"1-A",
                                       u"1-a",     u"-1A",     u"caf\u00e9", u"Cafe",      u"CAF\u00c9", u"cafe\u0301"};
  for (int w = 0; w < words; ++w) {
    std::u16string t;
    for (std::size_t k = 2 + random() % 4; k > 0; --k) t += alphabet[random() % kLetters];
    texts.push_back(t);
    for (int v = 0; v < 3; ++v) {
      std::u16string variant = t;
      const std::size_t at = random() % t.size();
      if (v == 2 && at + 1 < t.size()) std::swap(variant[at], variant[at + 1]);
      for (char16_t& c : variant)
        if (random() % 2) c = c == pv::ToLower(c) ? pv::ToUpper(c) : pv::ToLower(c);
      texts.push_back(variant);
    }
  }
  return texts;
}

}  // namespace

// Texts of the same first-level weights, told apart by their accents and
// case read once each, compare as the C library compares them (wcscoll_l)
// and, ignoring case, as the one-off comparison does, in each of the four
// locales: where an ignored character stands in one text and not at the
// same place in the other the library decides.
TEST(CollatedTexts, TiesCompareAsTheCLibraryInEachLocale) {
  const std::vector<std::u16string> texts = TiedTexts(13, 90);
  std::vector<std::wstring> wide;
  for (const std::u16string& t : texts) wide.push_back(Wide(t));
  for (const CLocale& l : kSortLocales) {
    ASSERT_TRUE(pvtest::Installed(l.name)) << l.name << " (scripts/setup generates it)";
    locale_t loc = newlocale(LC_ALL_MASK, l.name, static_cast<locale_t>(nullptr));
    for (DWORD flags : {DWORD{0}, pv::kNormIgnoreCaseFlag}) {
      pv::CollatedTexts collation(l.lcid, flags);
      pv::CollatedTexts::Ties ties(collation);
      // Each text's first-level weights, as a sort reads them: pairs whose
      // weights are the same are the ties' to order (the others here the
      // library's too).
      std::vector<std::vector<std::uint16_t>> levels;
      for (const std::u16string& t : texts) {
        ties.Add(t);
        std::vector<std::uint16_t> level(3 * t.size() + 8);
        const std::size_t n = collation.AppendFirstLevel(std::u16string_view(t), level.data(), level.size());
        level.resize(n == pv::CollatedTexts::kNoFirstLevel ? 0 : n);
        levels.push_back(n == pv::CollatedTexts::kNoFirstLevel ? std::vector<std::uint16_t>{0} : level);
      }
      auto expected = [&](std::uint32_t a, std::uint32_t b) {
        int answer = 0;
        if (flags) pv::CompareLocaleStrings(l.lcid, flags, texts[a], texts[b], &answer);
        else answer = Sign(wcscoll_l(wide[a].c_str(), wide[b].c_str(), loc));
        return answer;
      };
      int tied = 0;
      std::string first;
      const int wrong = CountWrongPairsOf(
          texts,
          [&](std::uint32_t a, std::uint32_t b) {
            if (levels[a] != levels[b] || levels[a] == std::vector<std::uint16_t>{0}) return expected(a, b);
            ++tied;
            return ties.Compare(a, texts[a], b, texts[b]);
          },
          expected, &first);
      EXPECT_EQ(wrong, 0) << l.name << ", flags " << flags << ": " << first;
      EXPECT_GT(tied, static_cast<int>(texts.size())) << l.name << ", flags " << flags;
    }
    freelocale(loc);
  }
}

namespace {

// Words of `alphabet` each beside three of their variants: letters in the
// other case or swapped for their twin (a letter the first level does not
// tell from it), marks and ignored characters left where they stand, so
// that most variants tie with their word at the first level.
std::vector<std::u16string> VariantsOfWords(const std::u16string& alphabet, const std::u16string& twins,
                                            unsigned seed, int words) {
  std::mt19937 random(seed);
  auto twinOf = [&twins](char16_t c) {
    for (std::size_t i = 0; i + 1 < twins.size(); i += 2) {
      if (twins[i] == c) return twins[i + 1];
      if (twins[i + 1] == c) return twins[i];
    }
    return c;
  };
  std::vector<std::u16string> texts;
  for (int w = 0; w < words; ++w) {
    std::u16string t;
    for (std::size_t k = 2 + random() % 7; k > 0; --k) t += alphabet[random() % alphabet.size()];
    texts.push_back(t);
    for (int v = 0; v < 3; ++v) {
      std::u16string variant = t;
      for (char16_t& c : variant) {
        if (random() % 2) c = c == pv::ToLower(c) ? pv::ToUpper(c) : pv::ToLower(c);
        if (random() % 4 == 0) c = twinOf(c);
      }
      texts.push_back(variant);
    }
  }
  return texts;
}

constexpr std::uint32_t kNotNarrow = static_cast<std::uint32_t>(-1);

// The code points of a text, for a message: marks written apart show on
// their letter.
std::string CodePoints(const std::u16string& t) {
  std::string out;
  for (const char16_t c : t) {
    char unit[8];
    std::snprintf(unit, sizeof unit, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
    out += unit;
  }
  return out;
}

}  // namespace

// The ties' levels read a character at a time order texts of the same
// first-level weights as the C library does, in Latin, Chinese and the
// locales whose letters collate as one ("ch", "dž", "lj": those pairs are
// read from the whole transform), with marks written apart (which the
// library writes backwards at the second level, where its transform and
// its comparison disagree) and characters the first level ignores: every
// tied pair of some 1,600 texts in each locale, with and without case.
// Many texts are read a character at a time.
TEST(CollatedTexts, TiesReadByCharactersCompareAsTheCLibrary) {
  // clang-format off
  const struct {
    const char* name;
    bool built;
    const char16_t* alphabet;
    const char16_t* twins;
  } locales[] = {
      {"en_US", false, u"aAbeE\u00e9\u00c9\u00ef 1 -.\u0301\u0300", u"e\u00e9E\u00c9i\u00ef"},
      // Iteration marks, one with a second weight of its own, and digits:
      // written backwards together at the second level.
      {"en_US", false, u"\u309d\u309e\u30fd\u30fe12aA ", u"\u309d\u309e\u30fd\u30fe"},
      {"de_DE", false, u"uU\u00fc\u00dcsS\u00dfoO\u00f6 2 -\u0301\u0308", u"u\u00fcU\u00dco\u00f6"},
      {"fr_FR", false, u"eE\u00e9\u00e8\u00eacC\u00e7o\u0153 3 -\u0301\u0300", u"e\u00e9\u00e8\u00eac\u00e7"},
      // Latin-1 letters alone, each in its two cases: every text of one
      // byte a unit, read a unit at a time.
      {"de_DE", false, u"aA\u00e4\u00c4oO\u00f6\u00d6\u00fc\u00dc\u00dfsS\u00e9\u00c9\u00e5\u00c5\u00e6\u00c6\u00f8\u00d8\u00fe\u00de\u00ff", u"a\u00e4o\u00f6u\u00fce\u00e9a\u00e5"},
      {"fr_FR", false, u"eE\u00e9\u00c9\u00e8\u00c8\u00ea\u00cacC\u00e7\u00c7\u00e6\u00c6\u00ff\u00ee\u00ce\u00f4\u00d4", u"e\u00e9\u00e8\u00eac\u00e7i\u00eeo\u00f4"},
      {"zh_CN", false, u"aA\u4f1a\u8bae\u00e9e 4 \u0301\u0300", u"e\u00e9"},
      {"cs_CZ", true, u"cChHiI\u010d\u00e1a 5 -\u0301\u0300", u"a\u00e1"},
      {"hr_HR", true, u"dDzZ\u017e\u017dlLjJnN\u0107c 6 -\u0301", u"c\u0107z\u017e"},
  };
  // clang-format on
  for (const auto& l : locales) {
    locale_t loc = nullptr;
    const std::string name = std::string(l.name) + ".UTF-8";
    auto load = [&] { loc = newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(nullptr)); };
    if (!l.built) load();
    else if (std::system("command -v localedef >/dev/null 2>&1") == 0) pvtest::WithBuiltLocale(l.name, load);
    if (!loc && l.built) PV_MISSING_TOOL("localedef could not build " + name + " (the locale sources are missing)");
    ASSERT_NE(loc, nullptr) << name << " (scripts/setup generates it)";
    const std::vector<std::u16string> texts = VariantsOfWords(l.alphabet, l.twins, 23, 400);
    std::vector<std::wstring> wide;
    for (const std::u16string& t : texts) wide.push_back(Wide(t));
    for (DWORD flags : {DWORD{0}, pv::kNormIgnoreCaseFlag}) {
      const std::unique_ptr<pv::CollatedTexts> collation = pv::CollatedTexts::Under(loc, flags);
      const std::unique_ptr<pv::CollatedTexts> library = pv::CollatedTexts::Under(loc, flags);
      pv::CollatedTexts::Ties ties(*collation);
      // The texts of one byte a unit again, as the records hold them: read
      // through the one-byte tables.
      pv::CollatedTexts::Ties narrowTies(*collation);
      std::vector<std::vector<std::uint8_t>> narrow(texts.size());
      std::vector<std::uint32_t> narrowNumber(texts.size(), kNotNarrow);
      std::vector<std::vector<std::uint16_t>> levels;
      for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::u16string& t = texts[i];
        ties.Add(t);
        if (std::all_of(t.begin(), t.end(), [](char16_t c) { return c < 0x100; })) {
          narrow[i].assign(t.begin(), t.end());
          narrowNumber[i] = narrowTies.Add(std::span<const std::uint8_t>(narrow[i]));
        }
        std::vector<std::uint16_t> level(3 * t.size() + 8);
        const std::size_t n = collation->AppendFirstLevel(std::u16string_view(t), level.data(), level.size());
        level.resize(n == pv::CollatedTexts::kNoFirstLevel ? 0 : n);
        levels.push_back(n == pv::CollatedTexts::kNoFirstLevel ? std::vector<std::uint16_t>{0} : level);
      }
      int tied = 0, wrong = 0, narrowTied = 0;
      std::string first;
      for (std::uint32_t a = 0; a < texts.size(); ++a) {
        for (std::uint32_t b = 0; b < texts.size(); ++b) {
          if (levels[a] != levels[b] || levels[a] == std::vector<std::uint16_t>{0}) continue;
          ++tied;
          const int got = ties.Compare(a, texts[a], b, texts[b]);
          const int right =
              flags ? library->CompareTexts(texts[a], texts[b]) : Sign(wcscoll_l(wide[a].c_str(), wide[b].c_str(), loc));
          if (got != right && wrong++ == 0)
            first = CodePoints(texts[a]) + " / " + CodePoints(texts[b]) + ": " + std::to_string(got) + " instead of " +
                    std::to_string(right);
          if (narrowNumber[a] == kNotNarrow || narrowNumber[b] == kNotNarrow) continue;
          ++narrowTied;
          const int gotNarrow = narrowTies.Compare(narrowNumber[a], std::span<const std::uint8_t>(narrow[a]),
                                                   narrowNumber[b], std::span<const std::uint8_t>(narrow[b]));
          if (gotNarrow != right && wrong++ == 0)
            first = "one byte a unit: " + CodePoints(texts[a]) + " / " + CodePoints(texts[b]) + ": " +
                    std::to_string(gotNarrow) + " instead of " + std::to_string(right);
        }
      }
      EXPECT_EQ(wrong, 0) << name << ", flags " << flags << ": " << first;
      EXPECT_GT(tied, static_cast<int>(2 * texts.size())) << name << ", flags " << flags;
      EXPECT_GT(ties.ReadByCharacters(), texts.size() / 4) << name << ", flags " << flags;
      EXPECT_GT(narrowTies.ReadByCharacters(), texts.size() / 10) << name << ", flags " << flags;
      EXPECT_GT(narrowTied, static_cast<int>(texts.size())) << name << ", flags " << flags;
    }
    freelocale(loc);
  }
}
