#include "platform/base/collate.h"

#include <wctype.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <string>
#include <vector>

#include "platform/base/localedata.h"
#include "platform/base/wstr.h"

namespace pv {
namespace {

// Base letter of Latin-1 letters with marks; the letter itself otherwise.
// `mark` gets a non-zero accent class.
char16_t BaseLetter(char16_t c, int* mark) {
  static const char* latin1 =  // U+00C0 .. U+00FF
      "AAAAAAACEEEEIIII"
      "DNOOOOO*OUUUUYTs"
      "aaaaaaaceeeeiiii"
      "dnooooo/ouuuuyty";
  *mark = 0;
  if (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7 && c != 0xC6 && c != 0xE6 && c != 0xDE && c != 0xFE &&
      c != 0xDF && c != 0xD0 && c != 0xF0) {
    *mark = c;
    return static_cast<char16_t>(latin1[c - 0xC0]);
  }
  return c;
}

bool IsCombiningMark(char32_t c) {
  return (c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// ---- collation by the C library ---------------------------------------------------------------

// Appends the text as wide characters with the flags applied to `out`.
void Prepare(std::u16string_view s, DWORD flags, locale_t loc, std::wstring& out) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    if ((flags & kNormIgnoreSymbols) && c != 0 && !iswalnum_l(static_cast<wint_t>(c), loc) && !IsCombiningMark(c))
      continue;
    if (flags & kNormIgnoreNonSpace) {
      if (IsCombiningMark(c)) continue;
      if (c == 0xDF) {
        out += L"ss";
        continue;
      }
      int mark;
      if (c <= 0xFFFF) c = BaseLetter(static_cast<char16_t>(c), &mark);
    }
    if ((flags & (kNormIgnoreCaseFlag | kLinguisticIgnoreCase)) && c <= 0xFFFF) c = ToLower(static_cast<char16_t>(c));
    out += static_cast<wchar_t>(c);
  }
}

// wcscoll stops at a zero: compare the pieces between zeros in turn. Both
// texts are followed by a zero (a[na] and b[nb]).
int Collate(const wchar_t* a, std::size_t na, const wchar_t* b, std::size_t nb, locale_t loc) {
  const wchar_t* const endA = a + na;
  const wchar_t* const endB = b + nb;
  for (;;) {
    const int r = wcscoll_l(a, b, loc);
    if (r != 0) return r < 0 ? -1 : 1;
    a += std::wcslen(a);
    b += std::wcslen(b);
    const bool moreA = a < endA, moreB = b < endB;
    if (!moreA || !moreB) return moreA == moreB ? 0 : (moreA ? 1 : -1);
    ++a;
    ++b;
  }
}

// ---- our own ordering, for locales served from our tables -------------------------------------

struct Keys {
  std::vector<std::uint32_t> primary, accents, cases;
};

// A code unit's weights in our tables: letters by their base letter
// without regard to accent and case, digits before letters and
// punctuation before both; the accent and the case (lower first) decide
// after. Sharp s weighs as "ss". Answers how many weights it has (none for
// a symbol dropped by NORM_IGNORESYMBOLS).
struct TableWeight {
  std::uint32_t primary = 0, accent = 0, upper = 0;
};
int TableWeightsOf(char16_t c, DWORD flags, TableWeight* out) {
  if ((flags & kNormIgnoreSymbols) && c < 0x80 &&
      !((c >= u'0' && c <= u'9') || ((c | 0x20) >= u'a' && (c | 0x20) <= u'z')))
    return 0;
  if (c == 0xDF) {  // sharp s sorts as "ss"
    out[0] = out[1] = {0x2000 + u'S', 0xDF, 0};
    return 2;
  }
  int mark = 0;
  const char16_t base = BaseLetter(c, &mark);
  const char16_t upper = ToUpper(base);
  const bool letter = ToLower(base) != upper || ((upper | 0x20) >= u'a' && (upper | 0x20) <= u'z');
  std::uint32_t weight;
  if (c < 0x80 && c >= u'0' && c <= u'9') weight = 0x1000 + c;
  else if (letter) weight = 0x2000 + upper;
  else if (c < 0x80) weight = 0x100 + c;  // spaces and punctuation first
  else weight = 0x10000 + c;
  out[0] = {weight, static_cast<std::uint32_t>(mark), letter && base == upper && ToLower(base) != base ? 1u : 0u};
  return 1;
}

// A primary weight of our tables made dense, its order kept, for a sort's
// keys: punctuation, digits and the letters up to U+00FF (upper case) in
// nine bits, the rest above them. Our tables weigh nothing else below
// 0x2100.
constexpr std::uint32_t DenseTableWeight(std::uint32_t weight) {
  if (weight < 0x1000) return weight - 0x100 + 1;        // punctuation: 0x100 + c
  if (weight < 0x2000) return weight - 0x1030 + 0x81;    // digits: 0x1000 + c
  if (weight < 0x2100) return weight - 0x2000 + 0x8B;    // letters up to U+00FF
  return weight - 0x2100 + 0x18B;
}

// The largest dense weight a printable ASCII character has in our tables.
constexpr std::uint32_t kLargestAsciiTableWeight = DenseTableWeight(0x2000 + u'Z');

Keys MakeKeys(std::u16string_view s, DWORD flags) {
  Keys k;
  for (const char16_t c : s) {
    TableWeight w[2];
    for (int i = 0, n = TableWeightsOf(c, flags, w); i < n; ++i) {
      k.primary.push_back(w[i].primary);
      k.accents.push_back(w[i].accent);
      k.cases.push_back(w[i].upper);
    }
  }
  return k;
}

int CompareKeys(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int CompareByTable(const Keys& ka, const Keys& kb, DWORD flags) {
  int r = CompareKeys(ka.primary, kb.primary);
  if (r == 0 && !(flags & kNormIgnoreNonSpace)) r = CompareKeys(ka.accents, kb.accents);
  if (r == 0 && !(flags & (kNormIgnoreCaseFlag | kLinguisticIgnoreCase))) r = CompareKeys(ka.cases, kb.cases);
  return r;
}

}  // namespace

// ---- the first level of the C library's collation ----------------------------------------------
//
// The C library's transform of a text (wcsxfrm) is its weights level by
// level, each level ended by a 1, and two transforms compare as the texts
// collate. Where the first-level weights of two texts differ, they alone
// decide. For a character that forms no collating element with its
// neighbours, those weights are its own, in text order. They are read once
// per locale for the printable ASCII characters; each pair of them that
// stands side by side in a text is checked by the collation when first met
// (a pair that is one element, or weighs otherwise than its two
// characters, is one place where the text does not weigh as its
// characters; an element of ASCII characters alone is taken to begin with
// a pair that is one). Other characters are read by each collation as it
// meets them. The stretch of text around such places is read whole, once:
// it weighs as its characters, or has weights of its own (letters that
// collate as one, "ch", "dž", "lj"), which the text takes in its place
// (see OtherLetters).
//
// Weights are kept as 16-bit units: one below kWideWeight is one unit, a
// larger one two (kWideWeight plus its high part, then its low part), so
// that sequences of units compare as the sequences of weights.

constexpr std::uint32_t kWideWeight = 0xF000;
constexpr std::uint32_t kMostWeight = kWideWeight + (std::uint32_t{0x10000 - kWideWeight} << 16) - 1;

struct CollationFirstLevel {
  static constexpr char32_t kFirst = 0x20, kEnd = 0x7F;
  bool plain[kEnd - kFirst] = {};
  std::vector<std::uint16_t> weights[kEnd - kFirst];

  bool Has(char32_t c) const { return c >= kFirst && c < kEnd && plain[c - kFirst]; }
  const std::vector<std::uint16_t>& Of(char32_t c) const { return weights[c - kFirst]; }
};

namespace {

// A weight of at most kMostWeight as units at `out`: how many.
int WeightUnits(std::uint32_t weight, std::uint16_t* out) {
  if (weight < kWideWeight) {
    out[0] = static_cast<std::uint16_t>(weight);
    return 1;
  }
  out[0] = static_cast<std::uint16_t>(kWideWeight + ((weight - kWideWeight) >> 16));
  out[1] = static_cast<std::uint16_t>((weight - kWideWeight) & 0xFFFF);
  return 2;
}

// The first-level weights of a transform of `n` units, as units; false
// when it has none apart (a weight of 0 or 1, or no level end) or one too
// large to keep.
bool ReadLevelOfTransform(const wchar_t* transform, std::size_t n, std::vector<std::uint16_t>& out) {
  out.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const auto weight = static_cast<std::uint32_t>(transform[i]);
    if (weight == 1) return true;
    if (weight == 0 || weight > kMostWeight) return false;
    std::uint16_t units[2];
    out.insert(out.end(), units, units + WeightUnits(weight, units));
  }
  return false;
}

// The first-level weights of a short text under `loc`, as units.
bool ReadFirstLevel(const wchar_t* text, locale_t loc, std::vector<std::uint16_t>& out) {
  out.clear();
  wchar_t buffer[64];
  const std::size_t n = wcsxfrm_l(buffer, text, sizeof buffer / sizeof buffer[0], loc);
  if (n >= sizeof buffer / sizeof buffer[0]) return false;
  return ReadLevelOfTransform(buffer, n, out);
}

// Whether the text of `c` and `d` weighs as `c` then `d` at the first level.
bool PairIsPlain(wchar_t c, wchar_t d, const std::uint16_t* wc, std::size_t nc, const std::uint16_t* wd, std::size_t nd,
                 locale_t loc, std::vector<std::uint16_t>& scratch) {
  const wchar_t text[3] = {c, d, 0};
  if (!ReadFirstLevel(text, loc, scratch) || scratch.size() != nc + nd) return false;
  return std::equal(wc, wc + nc, scratch.begin()) && std::equal(wd, wd + nd, scratch.begin() + nc);
}

// Each character alone; pairs are checked by the collations as they meet
// them (CollatedTexts::PairPlain): a session's first sort reads a few
// hundred pairs, not all nine thousand.
std::unique_ptr<CollationFirstLevel> ReadFirstLevelTable(locale_t loc) {
  using Level = CollationFirstLevel;
  auto table = std::make_unique<Level>();
  for (char32_t c = Level::kFirst; c < Level::kEnd; ++c) {
    const wchar_t text[2] = {static_cast<wchar_t>(c), 0};
    table->plain[c - Level::kFirst] = ReadFirstLevel(text, loc, table->weights[c - Level::kFirst]);
  }
  return table;
}

// The table of a C library locale, read on first use and kept.
const CollationFirstLevel& FirstLevelOf(locale_t loc) {
  static std::mutex mutex;
  static std::map<locale_t, std::unique_ptr<CollationFirstLevel>> tables;
  std::lock_guard<std::mutex> lock(mutex);
  std::unique_ptr<CollationFirstLevel>& table = tables[loc];
  if (!table) table = ReadFirstLevelTable(loc);
  return *table;
}

}  // namespace

// The characters beyond ASCII one collation has met, with their first-level
// weights, and the stretches of text around them (and around pairs of
// ASCII characters that are one element) it has read. A stretch is a run
// of such places with the ASCII letters either side and one character
// more each way: every collating element known to hold one of them lies
// within it (a letter and its mark, "l·", a vowel sign of three
// characters, "ch" and "dž" in a word), and it ends where no element
// goes on, so its first-level weights are what its characters weigh in
// any text: its characters' own, or its own.
struct CollatedTexts::OtherLetters {
  enum class State : std::uint8_t { kUnread, kPlain, kLeft, kOwn };
  struct Stretch {
    State state = State::kLeft;
    std::vector<std::uint16_t> weights;  // kOwn: the stretch's first-level weights
  };
  struct Letter {
    std::uint32_t at = 0;  // in `weights`
    std::uint8_t count = 0;
    State state = State::kUnread;
  };
  static constexpr std::size_t kPageBits = 8;
  static constexpr std::size_t kPages = (0x110000 >> kPageBits);

  struct ViewHash {
    using is_transparent = void;
    std::size_t operator()(std::wstring_view s) const { return std::hash<std::wstring_view>{}(s); }
  };

  explicit OtherLetters(locale_t locale) : loc(locale), pages(kPages) {}

  // The letter's entry, its weights read when first met.
  const Letter& Of(char32_t c) {
    std::unique_ptr<Letter[]>& page = pages[c >> kPageBits];
    if (!page) page = std::make_unique<Letter[]>(std::size_t{1} << kPageBits);
    Letter& letter = page[c & ((1u << kPageBits) - 1)];
    if (letter.state != State::kUnread) return letter;
    const wchar_t text[2] = {static_cast<wchar_t>(c), 0};
    letter.state = State::kLeft;
    if (ReadFirstLevel(text, loc, scratch) && scratch.size() <= 0xFF) {
      letter.at = static_cast<std::uint32_t>(weights.size());
      letter.count = static_cast<std::uint8_t>(scratch.size());
      letter.state = State::kPlain;
      weights.insert(weights.end(), scratch.begin(), scratch.end());
      for (const std::uint16_t w : scratch) largest = std::max(largest, w);
    }
    return letter;
  }

  // How the stretch weighs, each of its characters having its weights
  // (`table` for ASCII): read when first met. kOwn where it weighs
  // otherwise, in at most three units a character (the room a text's
  // reading has). Its entry, whose key stays where it is while this lives.
  const std::pair<const std::wstring, Stretch>& StretchOf(std::wstring_view stretch, const CollationFirstLevel& table) {
    const auto known = stretches.find(stretch);
    if (known != stretches.end()) return *known;
    expected.clear();
    for (const wchar_t c : stretch) {
      const auto code = static_cast<char32_t>(c);
      if (code < 0x80) {
        expected.insert(expected.end(), table.Of(code).begin(), table.Of(code).end());
      } else {
        const Letter& letter = Of(code);
        expected.insert(expected.end(), weights.begin() + letter.at, weights.begin() + letter.at + letter.count);
      }
    }
    // The transform takes a few units a character and level.
    wide.assign(stretch);
    std::vector<wchar_t> buffer(stretch.size() * 8 + 16);
    std::size_t n = wcsxfrm_l(buffer.data(), wide.c_str(), buffer.size(), loc);
    if (n >= buffer.size()) {
      buffer.resize(n + 1);
      n = wcsxfrm_l(buffer.data(), wide.c_str(), buffer.size(), loc);
    }
    Stretch found;
    if (n < buffer.size() && ReadLevelOfTransform(buffer.data(), n, scratch)) {
      if (scratch == expected) {
        found.state = State::kPlain;
      } else if (scratch.size() <= 3 * stretch.size()) {
        found.state = State::kOwn;
        found.weights = scratch;
        for (const std::uint16_t w : scratch) largest = std::max(largest, w);
      }
    }
    return *stretches.emplace(std::wstring(stretch), std::move(found)).first;
  }

  locale_t loc;
  std::vector<std::unique_ptr<Letter[]>> pages;
  std::vector<std::uint16_t> weights;
  std::uint16_t largest = 0;  // of `weights` and the stretches' own
  std::unordered_map<std::wstring, Stretch, ViewHash, std::equal_to<>> stretches;
  // Stretches read lately that weigh (their characters' or their own), by
  // a hash of their characters, one a slot; and the text's stretches read
  // last that weigh on their own, in text order.
  struct Recent {
    const std::wstring* text = nullptr;  // the key `stretches` keeps it under
    const Stretch* stretch = nullptr;
  };
  static constexpr int kRecentBits = 12;
  Recent recent[std::size_t{1} << kRecentBits];
  struct Own {
    std::size_t begin, end;
    const Stretch* stretch;
  };
  std::vector<Own> own;
  std::vector<std::uint16_t> scratch, expected;
  std::wstring wide;
  std::vector<wchar_t> transform;  // a whole text's, read when its characters do not weigh on their own
};

// A code unit of the Basic Multilingual Plane outside the surrogates, as
// Prepare makes it (case folded where the flags say so: the only flags
// that keep one character a unit) with its first-level weights; pages of
// 256 units made as met.
struct CollatedTexts::UnitLevels {
  enum class State : std::uint8_t { kUnread, kPlain, kNone, kWhole };
  struct Unit {
    char16_t prepared = 0;
    std::uint16_t weights[3] = {};
    std::uint8_t count = 0;
    State state = State::kUnread;
  };
  static constexpr DWORD kUnitFlags = kNormIgnoreCaseFlag | kLinguisticIgnoreCase;
  std::unique_ptr<Unit[]> pages[256];
};

namespace {

// The ties' levels are kept a byte a weight below kTwoBytes, else two
// (kTwoBytes plus the high part, then the low): the bytes compare as the
// weights.
constexpr std::uint32_t kTwoBytes = 0xE0;
constexpr std::uint32_t kMostTwoByteWeight = kTwoBytes + ((0x100 - kTwoBytes) << 8);

// Appends a weight of the ties' levels (a level's end is 1): false for one
// that cannot be kept so.
bool AppendLevelWeight(std::uint32_t weight, std::vector<std::uint8_t>& out) {
  if (weight == 0 || weight >= kMostTwoByteWeight) return false;
  if (weight < kTwoBytes) {
    out.push_back(static_cast<std::uint8_t>(weight));
  } else {
    out.push_back(static_cast<std::uint8_t>(kTwoBytes + ((weight - kTwoBytes) >> 8)));
    out.push_back(static_cast<std::uint8_t>((weight - kTwoBytes) & 0xFF));
  }
  return true;
}

// The weights of a text of a character or two at the first three levels
// (the transform leaves out the ends of levels that are empty to its end);
// false where it is too long or holds a weight of 0.
bool ReadThreeLevels(const wchar_t* text, locale_t loc, std::vector<std::uint32_t> (&levels)[3]) {
  wchar_t buffer[64];
  const std::size_t n = wcsxfrm_l(buffer, text, sizeof buffer / sizeof buffer[0], loc);
  if (n >= sizeof buffer / sizeof buffer[0]) return false;
  int level = 0;
  for (std::vector<std::uint32_t>& l : levels) l.clear();
  for (std::size_t i = 0; i < n && level < 3; ++i) {
    const auto weight = static_cast<std::uint32_t>(buffer[i]);
    if (weight == 0) return false;
    if (weight == 1) ++level;
    else levels[level].push_back(weight);
  }
  return level >= 1;
}

}  // namespace

// The second and third levels of each character one collation's ties have
// met, read from its transform alone, and whether pairs of characters
// weigh as the two at the first three levels: not where they are one
// element ("ch" in Czech), nor where the library writes a run of them
// backwards in a different order (marks and digits at the second level).
struct CollatedTexts::LaterLevels {
  enum class State : std::uint8_t { kUnread, kPlain, kLeft };
  static constexpr std::size_t kUnitBytes = 12;
  struct Unit {
    std::uint8_t bytes[kUnitBytes] = {};  // the second level's, then the third's
    std::uint8_t third[kUnitBytes] = {};  // the third level's again, from the start: copied whole
    std::uint8_t count[2] = {};
    State state = State::kUnread;
    bool weighs = false;  // at the first level
    // A mark written apart (no first-level weights, later ones), or a
    // character the library writes backwards beside a digit at a later
    // level: in a run written backwards the library's transform and its
    // comparison can disagree.
    bool backwards = false;
  };

  explicit LaterLevels(locale_t locale) : loc(locale) {}

  // The character's levels, read when first met; null where they cannot be
  // kept a character at a time.
  const Unit* Of(char16_t c) {
    const Unit* page = pages[c >> 8].get();
    if (page && page[c & 0xFF].state == State::kPlain) return &page[c & 0xFF];
    return Read(c);
  }
  const Unit* Read(char16_t c) {
    std::unique_ptr<Unit[]>& page = pages[c >> 8];
    if (!page) page = std::make_unique<Unit[]>(256);
    Unit& unit = page[c & 0xFF];
    if (unit.state == State::kUnread) {
      unit.state = State::kLeft;
      const wchar_t text[2] = {static_cast<wchar_t>(c), 0};
      bytes.clear();
      std::size_t second = 0;
      bool kept = ReadThreeLevels(text, loc, levels[0]);
      for (int level = 1; kept && level < 3; ++level) {
        for (const std::uint32_t w : levels[0][level]) kept = kept && AppendLevelWeight(w, bytes);
        if (level == 1) second = bytes.size();
      }
      if (kept && bytes.size() <= kUnitBytes) {
        std::copy(bytes.begin(), bytes.end(), unit.bytes);
        std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(second), bytes.end(), unit.third);
        unit.count[0] = static_cast<std::uint8_t>(second);
        unit.count[1] = static_cast<std::uint8_t>(bytes.size() - second);
        unit.weighs = !levels[0][0].empty();
        unit.backwards = unit.weighs ? c != u'0' && ReadPair(static_cast<wchar_t>(c), L'0') == kWrittenOther
                                     : unit.count[0] > 0 || unit.count[1] > 0;
        unit.state = State::kPlain;
      }
    }
    return unit.state == State::kPlain ? &unit : nullptr;
  }

  // How `c` then `d` (neither 0) weigh at the first three levels, read
  // once; pairs beyond ASCII met last kept at hand.
  enum Pair : std::uint8_t {
    kUnreadPair = 0,
    kPlainPair = 1,     // as the two alone
    kOneElement = 2,    // otherwise at the first level: an element of two ("ch")
    kWrittenOther = 3,  // otherwise at a later level alone: written backwards
  };
  Pair PairOf(wchar_t c, wchar_t d) {
    if (c < 0x80 && d < 0x80) {
      std::uint8_t& known = asciiPairs[static_cast<std::size_t>(c) * 0x80 + static_cast<std::size_t>(d)];
      if (!known) known = ReadPair(c, d);
      return static_cast<Pair>(known);
    }
    const std::uint32_t key = static_cast<std::uint32_t>(c) << 16 | static_cast<std::uint32_t>(d);
    Recent& recent = recentPairs[(key * 0x9E3779B1u) >> (32 - kRecentBits)];
    if (recent.key != key || !recent.known) {
      std::uint8_t& known = otherPairs[key];
      if (!known) known = ReadPair(c, d);
      recent = {key, known};
    }
    return static_cast<Pair>(recent.known);
  }
  Pair ReadPair(wchar_t c, wchar_t d) {
    const wchar_t one[2] = {c, 0}, other[2] = {d, 0}, both[3] = {c, d, 0};
    if (!ReadThreeLevels(one, loc, levels[0]) || !ReadThreeLevels(other, loc, levels[1]) ||
        !ReadThreeLevels(both, loc, levels[2]))
      return kOneElement;
    for (int level = 0; level < 3; ++level) {
      std::vector<std::uint32_t>& joined = levels[0][level];
      joined.insert(joined.end(), levels[1][level].begin(), levels[1][level].end());
      if (joined != levels[2][level]) return level == 0 ? kOneElement : kWrittenOther;
    }
    return kPlainPair;
  }

  // A one-byte unit as a text of such units holds it: prepared (case
  // folded or not, as the ties' collation prepares it) with its levels, or
  // not to be read a character at a time on its own (a zero, a mark
  // written apart, a character written backwards, one without levels).
  struct Narrow {
    char16_t prepared = 0;
    const Unit* unit = nullptr;
    enum class State : std::uint8_t { kUnread, kPlain, kOther } state = State::kUnread;
    std::uint8_t levels = 0;  // kPlain: 1 where it has weights at the second level, 2 at the third
  };
  const Narrow& NarrowOf(std::uint8_t b, bool fold) {
    Narrow& n = narrow[b];
    if (n.state != Narrow::State::kUnread) return n;
    n.prepared = fold ? ToLower(static_cast<char16_t>(b)) : static_cast<char16_t>(b);
    n.unit = b == 0 ? nullptr : Of(n.prepared);
    const bool plain = n.unit && !n.unit->backwards && !IsCombiningMark(n.prepared);
    n.state = plain ? Narrow::State::kPlain : Narrow::State::kOther;
    if (plain) n.levels = static_cast<std::uint8_t>((n.unit->count[0] ? 1u : 0u) | (n.unit->count[1] ? 2u : 0u));
    return n;
  }
  // How two one-byte units weigh side by side, as PairOf answers for their
  // prepared characters: read once.
  Pair NarrowPairOf(std::uint8_t a, std::uint8_t b) {
    std::uint8_t& known = narrowPairs[std::size_t{a} << 8 | b];
    if (!known) known = PairOf(static_cast<wchar_t>(narrow[a].prepared), static_cast<wchar_t>(narrow[b].prepared));
    return static_cast<Pair>(known);
  }

  locale_t loc;
  std::unique_ptr<Unit[]> pages[256];
  Narrow narrow[256];
  // Whether a one-byte unit's prepared character weighs at the first level:
  // 0 unread, 1 it does, 2 not.
  std::uint8_t narrowWeighs[256] = {};
  // A one-byte unit the ties have read a character at a time, its answers
  // above all kept (kReady), with kSecond and kThird where it has weights
  // at those levels: 0 until then, and for a unit not so read.
  static constexpr std::uint8_t kReady = 1, kSecond = 2, kThird = 4;
  std::uint8_t narrowReady[256] = {};
  std::unique_ptr<std::uint8_t[]> narrowPairs = std::make_unique<std::uint8_t[]>(256 * 256);  // 0 unread
  std::uint8_t asciiPairs[0x80 * 0x80] = {};  // 0 unread, 1 plain, 2 not
  std::unordered_map<std::uint32_t, std::uint8_t> otherPairs;
  struct Recent {
    std::uint32_t key = 0;
    std::uint8_t known = 0;
  };
  static constexpr int kRecentBits = 10;
  Recent recentPairs[std::size_t{1} << kRecentBits];
  std::vector<std::uint32_t> levels[3][3];
  std::vector<std::uint8_t> bytes;
};

struct CollatedTexts::Text {
  const char16_t* text = nullptr;  // the caller's
  std::uint32_t length = 0;
  // Where its first-level weights are in m_level, or else its prepared
  // form in m_wide, and their length.
  std::uint32_t at = 0;
  std::uint32_t count = 0;
  bool levelRead = false;  // every character has its weights, every pair weighs as its two
};

struct CollatedTexts::TableKeys {
  std::vector<Keys> keys;
};

CollatedTexts::CollatedTexts(LCID lcid, DWORD flags) : m_flags(flags), m_lcid(lcid) {
  // As VarBstrCmp: a locale that cannot be served compares as en-US.
  const LocaleData* locale = FindLocaleData(lcid);
  if (!locale) locale = FindLocaleData(0x0409);
  m_cLocale = locale ? locale->cLocale : nullptr;
  if (m_cLocale) m_firstLevel = &FirstLevelOf(m_cLocale);
  else m_tableKeys = std::make_unique<TableKeys>();
}

std::unique_ptr<CollatedTexts> CollatedTexts::Under(locale_t cLocale, DWORD flags) {
  // A made locale may be freed and its address given to another: its
  // table is not kept beside the program's locales.
  auto collated = std::make_unique<CollatedTexts>(LCID{0x0409}, flags);
  collated->m_cLocale = cLocale;
  collated->m_lcid = 0;
  collated->m_tableKeys.reset();
  collated->m_ownFirstLevel = ReadFirstLevelTable(cLocale);
  collated->m_firstLevel = collated->m_ownFirstLevel.get();
  return collated;
}

CollatedTexts::~CollatedTexts() = default;

bool CollatedTexts::HasFirstLevel(std::uint32_t text) const { return m_texts[text].levelRead; }

namespace {

// Texts' first-level weights, for sorting them: text i's are
// units[at[i] .. at[i] + count[i]).
struct WeightRows {
  const std::uint16_t* units;
  const std::uint32_t* at;
  const std::uint32_t* count;

  // The weight at `depth`, -1 past the end.
  std::int32_t Unit(std::uint32_t i, std::size_t depth) const { return depth < count[i] ? units[at[i] + depth] : -1; }
  bool Less(std::uint32_t a, std::uint32_t b, std::size_t depth) const {
    const std::uint16_t* p = units + at[a];
    const std::uint16_t* q = units + at[b];
    return std::lexicographical_compare(p + std::min<std::size_t>(depth, count[a]), p + count[a],
                                        q + std::min<std::size_t>(depth, count[b]), q + count[b]);
  }
};

// Sorts `n` texts whose weights before `depth` are the same by the rest of
// their weights, a weight at a time (three-way partitions): texts that
// share long beginnings ("Task ...") are not compared from the start over
// and over. Deep partitions go to a comparison sort.
void SortByWeights(std::uint32_t* a, std::size_t n, std::size_t depth, const WeightRows& rows, int budget) {
  while (n > 1) {
    if (n < 16 || budget-- <= 0) {
      std::sort(a, a + n, [&](std::uint32_t x, std::uint32_t y) { return rows.Less(x, y, depth); });
      return;
    }
    const std::int32_t u0 = rows.Unit(a[0], depth), u1 = rows.Unit(a[n / 2], depth), u2 = rows.Unit(a[n - 1], depth);
    const std::int32_t pivot = std::max(std::min(u0, u1), std::min(std::max(u0, u1), u2));
    std::size_t lt = 0, i = 0, gt = n;
    while (i < gt) {
      const std::int32_t u = rows.Unit(a[i], depth);
      if (u < pivot) std::swap(a[lt++], a[i++]);
      else if (u > pivot) std::swap(a[i], a[--gt]);
      else ++i;
    }
    SortByWeights(a, lt, depth, rows, budget);
    SortByWeights(a + gt, n - gt, depth, rows, budget);
    if (pivot < 0) return;  // these texts' weights ended: the same
    a += lt;
    n = gt - lt;
    ++depth;
  }
}

}  // namespace

bool CollatedTexts::Ranks(std::vector<std::uint32_t>& ranks) const {
  if (!m_cLocale) return false;
  const std::size_t n = m_texts.size();
  std::vector<std::uint32_t> at(n), count(n), order(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (!m_texts[i].levelRead) return false;
    at[i] = m_texts[i].at;
    count[i] = m_texts[i].count;
    order[i] = i;
  }
  // The weights alone order the texts strictly where they differ; runs of
  // texts with the same weights are then put in order by Compare.
  const WeightRows rows{m_level.data(), at.data(), count.data()};
  SortByWeights(order.data(), n, 0, rows, 4 * 64);
  auto same = [&](std::uint32_t a, std::uint32_t b) {
    return std::equal(rows.units + at[a], rows.units + at[a] + count[a], rows.units + at[b],
                      rows.units + at[b] + count[b]);
  };
  ranks.assign(n, 0);
  std::uint32_t rank = 0;
  for (std::size_t begin = 0; begin < n;) {
    std::size_t end = begin + 1;
    while (end < n && same(order[end], order[begin])) ++end;
    if (end - begin > 1)
      std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(begin),
                       order.begin() + static_cast<std::ptrdiff_t>(end),
                       [this](std::uint32_t a, std::uint32_t b) { return Compare(a, b) < 0; });
    for (std::size_t i = begin; i < end; ++i) {
      if (i > 0 && (i == begin || Compare(order[i - 1], order[i]) != 0)) ++rank;
      ranks[order[i]] = rank;
    }
    begin = end;
  }
  return true;
}

void CollatedTexts::Reserve(std::size_t texts, std::size_t units) {
  m_texts.reserve(texts);
  if (m_cLocale) m_level.reserve(units);
  else m_tableKeys->keys.reserve(texts);
}

bool CollatedTexts::PairPlain(char32_t c, char32_t d) {
  using Level = CollationFirstLevel;
  constexpr std::size_t kSide = Level::kEnd - Level::kFirst;
  if (!m_pairs) m_pairs = std::make_unique<std::uint8_t[]>(kSide * kSide);
  std::uint8_t& known = m_pairs[(c - Level::kFirst) * kSide + (d - Level::kFirst)];
  if (!known) {
    const std::vector<std::uint16_t>& wc = m_firstLevel->Of(c);
    const std::vector<std::uint16_t>& wd = m_firstLevel->Of(d);
    std::vector<std::uint16_t> scratch;
    known = PairIsPlain(static_cast<wchar_t>(c), static_cast<wchar_t>(d), wc.data(), wc.size(), wd.data(), wd.size(),
                        m_cLocale, scratch)
                ? 1
                : 2;
  }
  return known == 1;
}

bool CollatedTexts::ReadLevel(const std::wstring& prepared, std::vector<std::uint16_t>& out) {
  const std::size_t start = out.size();
  if (ReadLevelByCharacters(prepared, out)) return true;
  out.resize(start);
  return ReadWholeLevel(prepared, out);
}

bool CollatedTexts::ReadWholeLevel(const std::wstring& prepared, std::vector<std::uint16_t>& out) {
  // The transform stops at a zero: such a text is compared piece by piece.
  if (prepared.find(L'\0') != std::wstring::npos) return false;
  if (!m_otherLetters) m_otherLetters = std::make_unique<OtherLetters>(m_cLocale);
  std::vector<wchar_t>& buffer = m_otherLetters->transform;
  // The transform takes a few units a character and level.
  buffer.resize(prepared.size() * 8 + 16);
  std::size_t n = wcsxfrm_l(buffer.data(), prepared.c_str(), buffer.size(), m_cLocale);
  if (n >= buffer.size()) {
    buffer.resize(n + 1);
    n = wcsxfrm_l(buffer.data(), prepared.c_str(), buffer.size(), m_cLocale);
  }
  std::vector<std::uint16_t>& level = m_otherLetters->scratch;
  // At most three units a character: the room AppendFirstLevel's callers give.
  if (n >= buffer.size() || !ReadLevelOfTransform(buffer.data(), n, level) || level.size() > 3 * prepared.size())
    return false;
  for (const std::uint16_t w : level) m_otherLetters->largest = std::max(m_otherLetters->largest, w);
  out.insert(out.end(), level.begin(), level.end());
  return true;
}

bool CollatedTexts::ReadLevelByCharacters(const std::wstring& prepared, std::vector<std::uint16_t>& out) {
  const std::size_t start = out.size();
  const std::size_t n = prepared.size();
  std::size_t first = n, past = 0;  // where the places that need their stretch read lie
  char32_t before = 0;  // the ASCII character before, 0 after any other
  for (std::size_t i = 0; i < n; ++i) {
    const auto code = static_cast<char32_t>(prepared[i]);
    if (code < 0x80) {
      if (!m_firstLevel->Has(code)) return false;
      // Two characters that weigh otherwise together (one element): their
      // stretch is read.
      if (before && !PairPlain(before, code)) {
        first = std::min(first, i - 1);
        past = i + 1;
      }
      before = code;
      const std::vector<std::uint16_t>& weights = m_firstLevel->Of(code);
      out.insert(out.end(), weights.begin(), weights.end());
      continue;
    }
    before = 0;
    // Lone surrogates are left to the library.
    if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
    if (!m_otherLetters) m_otherLetters = std::make_unique<OtherLetters>(m_cLocale);
    const OtherLetters::Letter& letter = m_otherLetters->Of(code);
    if (letter.state != OtherLetters::State::kPlain) return false;
    const std::uint16_t* weights = m_otherLetters->weights.data() + letter.at;
    out.insert(out.end(), weights, weights + letter.count);
    first = std::min(first, i);
    past = i + 1;
  }
  if (first >= past) return true;
  using Level = CollationFirstLevel;
  constexpr std::size_t kSide = Level::kEnd - Level::kFirst;
  // Characters k and k + 1, both ASCII, are one element (as read above).
  auto onePair = [&](std::size_t k) {
    const auto c = static_cast<char32_t>(prepared[k]), d = static_cast<char32_t>(prepared[k + 1]);
    return m_pairs && c >= Level::kFirst && c < Level::kEnd && d >= Level::kFirst && d < Level::kEnd &&
           m_pairs[(c - Level::kFirst) * kSide + (d - Level::kFirst)] == 2;
  };
  const int stretches = ReadStretches(
      n, first, past, prepared.data(), [&](std::size_t k) {
        return static_cast<char32_t>(prepared[k]) >= 0x80 || (k > 0 && onePair(k - 1)) || (k + 1 < n && onePair(k));
      });
  if (stretches <= 0) return stretches == 0;
  out.resize(start);
  EmitWithOwnStretches(
      n,
      [this, &prepared](std::size_t k) -> std::span<const std::uint16_t> {
        const auto code = static_cast<char32_t>(prepared[k]);
        if (code < 0x80) return m_firstLevel->Of(code);
        const OtherLetters::Letter& letter = m_otherLetters->Of(code);
        return {m_otherLetters->weights.data() + letter.at, letter.count};
      },
      [&out](std::span<const std::uint16_t> weights) { out.insert(out.end(), weights.begin(), weights.end()); });
  return true;
}

template <class NeedsStretch>
int CollatedTexts::ReadStretches(std::size_t n, std::size_t first, std::size_t past, const wchar_t* prepared,
                                 NeedsStretch needsStretch) {
  using State = OtherLetters::State;
  if (!m_otherLetters) m_otherLetters = std::make_unique<OtherLetters>(m_cLocale);
  OtherLetters& others = *m_otherLetters;
  int read = 0;
  std::size_t begin = 0, end = 0;  // the stretch found and not yet read
  auto readStretch = [&] {
    for (;;) {
      // Titles of a list mostly share their words: the stretches read
      // lately are looked at first, found by a hash of their characters
      // (two at a time).
      const wchar_t* const text = prepared + begin;
      const std::size_t length = end - begin;
      std::uint64_t hash = length;
      std::size_t k = 0;
      for (; k + 2 <= length; k += 2) {
        std::uint64_t two;
        std::memcpy(&two, text + k, sizeof two);
        hash = (hash ^ two) * 0x100000001B3ull;
      }
      if (k < length) hash = (hash ^ static_cast<std::uint32_t>(text[k])) * 0x100000001B3ull;
      OtherLetters::Recent& recent =
          others.recent[(hash * 0x9E3779B97F4A7C15ull) >> (64 - OtherLetters::kRecentBits)];
      const bool same = recent.stretch && length == recent.text->size() &&
                        std::wmemcmp(recent.text->data(), text, length) == 0;
      if (!same) {
        std::wstring& stretch = m_scratch[1];
        stretch.assign(text, length);
        const auto& [key, found] = others.StretchOf(stretch, *m_firstLevel);
        if (found.state == State::kLeft) return false;
        recent.text = &key;
        recent.stretch = &found;
      }
      if (recent.stretch->state != State::kOwn) return true;
      // Two that weigh on their own and share characters are read as one,
      // from the first's start (where one weighs as its characters, the
      // other's weights stand for the characters they share).
      if (!others.own.empty() && begin < others.own.back().end) {
        begin = others.own.back().begin;
        others.own.pop_back();
        continue;
      }
      others.own.push_back({begin, end, recent.stretch});
      read = 1;
      return true;
    }
  };
  // Each stretch read on its own first: a title's words come again in
  // other titles, beside other words; two that share the character
  // between them, read as one, would mostly be read once each. Where one
  // is left to the library, the text is read again, stretches that
  // overlap as one.
  for (const bool asOne : {false, true}) {
    others.own.clear();
    read = 0;
    bool found = false, left = false;
    for (std::size_t i = first; i < past && !left;) {
      if (!needsStretch(i)) {
        ++i;
        continue;
      }
      std::size_t b = i, e = i;
      while (e < n && needsStretch(e)) ++e;
      i = e;
      while (b > 0 && IsAsciiLetter(prepared[b - 1])) --b;
      while (e < n && IsAsciiLetter(prepared[e])) ++e;
      if (b > 0) --b;
      if (e < n) ++e;
      if (asOne && found && b < end) {
        end = std::max(end, e);
        continue;
      }
      if (found && !readStretch()) left = true;
      found = true;
      begin = b;
      end = e;
    }
    if (found && !left && !readStretch()) left = true;
    if (!left) return read;
    if (asOne) return -1;
  }
  return -1;
}

template <class WeightsOf, class Emit>
void CollatedTexts::EmitWithOwnStretches(std::size_t n, WeightsOf weightsOf, Emit emit) const {
  std::size_t k = 0;
  for (const OtherLetters::Own& own : m_otherLetters->own) {
    for (; k < own.begin; ++k) emit(weightsOf(k));
    emit(std::span<const std::uint16_t>(own.stretch->weights));
    k = own.end;
  }
  for (; k < n; ++k) emit(weightsOf(k));
}

template <class Units>
int CollatedTexts::AppendUnitLevels(Units text, std::uint16_t* out, std::size_t* count) {
  using Levels = UnitLevels;
  using Level = CollationFirstLevel;
  constexpr std::size_t kSide = Level::kEnd - Level::kFirst;
  if (m_flags & ~Levels::kUnitFlags) return -1;
  if (!m_unitLevels) m_unitLevels = std::make_unique<Levels>();
  if (!m_pairs) m_pairs = std::make_unique<std::uint8_t[]>(kSide * kSide);
  std::uint16_t* at = out;
  std::size_t first = text.size(), past = 0;  // where the places that need their stretch read lie
  char32_t before = 0;  // as ReadLevel
  // The units prepared, and the places that need their stretch read, kept
  // for reading the stretches.
  m_unitsPrepared.resize(text.size());
  m_unitsNeed.assign(text.size(), 0);
  // Held where the loop's writes cannot be taken to change them (a byte
  // written may alias anything): the first page (the one-byte units'),
  // the pairs, the prepared units and the places.
  std::unique_ptr<Levels::Unit[]>& firstPage = m_unitLevels->pages[0];
  if (!firstPage) firstPage = std::make_unique<Levels::Unit[]>(256);
  Levels::Unit* const narrowUnits = firstPage.get();
  const std::uint8_t* const pairs = m_pairs.get();
  wchar_t* const prepared = m_unitsPrepared.data();
  std::uint8_t* const need = m_unitsNeed.data();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    Levels::Unit* units = narrowUnits;
    if (c > 0xFF) {
      if (c >= 0xD800 && c <= 0xDFFF) return -1;
      std::unique_ptr<Levels::Unit[]>& page = m_unitLevels->pages[c >> 8];
      if (!page) page = std::make_unique<Levels::Unit[]>(256);
      units = page.get();
    }
    Levels::Unit& unit = units[c & 0xFF];
    if (unit.state == Levels::State::kUnread) [[unlikely]] {
      // As Prepare and ReadLevel read the unit alone.
      unit.prepared = (m_flags & Levels::kUnitFlags) ? ToLower(c) : c;
      const auto code = static_cast<char32_t>(unit.prepared);
      const std::uint16_t* weights = nullptr;
      std::size_t count = 0;
      unit.state = Levels::State::kNone;
      if (code < 0x80) {
        if (m_firstLevel->Has(code)) {
          weights = m_firstLevel->Of(code).data();
          count = m_firstLevel->Of(code).size();
          unit.state = Levels::State::kPlain;
        }
      } else if (code < 0xD800 || code > 0xDFFF) {
        if (!m_otherLetters) m_otherLetters = std::make_unique<OtherLetters>(m_cLocale);
        const OtherLetters::Letter& letter = m_otherLetters->Of(code);
        if (letter.state == OtherLetters::State::kPlain) {
          weights = m_otherLetters->weights.data() + letter.at;
          count = letter.count;
          unit.state = Levels::State::kPlain;
        }
      }
      if (unit.state == Levels::State::kPlain && count > std::size(unit.weights)) unit.state = Levels::State::kWhole;
      if (unit.state == Levels::State::kPlain) {
        std::copy(weights, weights + count, unit.weights);
        unit.count = static_cast<std::uint8_t>(count);
      }
    }
    if (unit.state != Levels::State::kPlain) return unit.state == Levels::State::kNone ? 0 : -1;
    const auto code = static_cast<char32_t>(unit.prepared);
    prepared[i] = static_cast<wchar_t>(code);
    if (code < 0x80) {
      // The pair's answer read in line once known (PairPlain reads it); a
      // pair that is one element has its stretch read.
      if (before) {
        const std::uint8_t known = pairs[(before - Level::kFirst) * kSide + (code - Level::kFirst)];
        if (known == 2 || (!known && !PairPlain(before, code))) {
          first = std::min(first, i - 1);
          past = i + 1;
          need[i - 1] = need[i] = 1;
        }
      }
      before = code;
    } else {
      before = 0;
      first = std::min(first, i);
      past = i + 1;
      need[i] = 1;
    }
    // All three copied, the unused ones overwritten next: `out` has room
    // for three a unit.
    at[0] = unit.weights[0];
    at[1] = unit.weights[1];
    at[2] = unit.weights[2];
    at += unit.count;
  }
  *count = static_cast<std::size_t>(at - out);
  if (first >= past) return 1;
  // The stretches around those places, as ReadLevel reads them.
  auto unitOf = [this](char16_t c) -> const Levels::Unit& { return m_unitLevels->pages[c >> 8][c & 0xFF]; };
  const int stretches =
      ReadStretches(text.size(), first, past, prepared, [need](std::size_t k) { return need[k] != 0; });
  if (stretches <= 0) return stretches == 0 ? 1 : 0;
  at = out;
  EmitWithOwnStretches(
      text.size(),
      [&](std::size_t k) {
        const Levels::Unit& unit = unitOf(text[k]);
        return std::span<const std::uint16_t>(unit.weights, unit.count);
      },
      [&at](std::span<const std::uint16_t> weights) { at = std::copy(weights.begin(), weights.end(), at); });
  *count = static_cast<std::size_t>(at - out);
  return 1;
}

std::uint32_t CollatedTexts::Add(std::u16string_view text) {
  const auto number = static_cast<std::uint32_t>(m_texts.size());
  Text t;
  t.text = text.data();
  t.length = static_cast<std::uint32_t>(text.size());
  if (!m_cLocale) {
    m_tableKeys->keys.push_back(MakeKeys(text, m_flags));
    m_texts.push_back(t);
    return number;
  }
  // The flags applied, then the weights read when every character has them.
  m_scratch[0].clear();
  Prepare(text, m_flags, m_cLocale, m_scratch[0]);
  t.at = static_cast<std::uint32_t>(m_level.size());
  t.levelRead = ReadLevel(m_scratch[0], m_level);
  if (t.levelRead) {
    t.count = static_cast<std::uint32_t>(m_level.size() - t.at);
  } else {
    // Compared by the C library at every turn: prepared once, kept.
    m_level.resize(t.at);
    t.at = static_cast<std::uint32_t>(m_wide.size());
    t.count = static_cast<std::uint32_t>(m_scratch[0].size());
    m_wide.append(m_scratch[0]);
    m_wide.push_back(L'\0');
  }
  m_texts.push_back(t);
  return number;
}

int CollatedTexts::Compare(std::uint32_t a, std::uint32_t b) const {
  if (!m_cLocale) return CompareByTable(m_tableKeys->keys[a], m_tableKeys->keys[b], m_flags);
  const Text& x = m_texts[a];
  const Text& y = m_texts[b];
  if (x.levelRead && y.levelRead) {
    const std::uint16_t* p = m_level.data() + x.at;
    const std::uint16_t* q = m_level.data() + y.at;
    const std::uint32_t n = x.count < y.count ? x.count : y.count;
    for (std::uint32_t i = 0; i < n; ++i)
      if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
    // A text whose weights end first transforms to a level end (1) where
    // the other goes on with a weight above it.
    if (x.count != y.count) return x.count < y.count ? -1 : 1;
    // The same text collates equal to itself.
    if (std::u16string_view(x.text, x.length) == std::u16string_view(y.text, y.length)) return 0;
  }
  // A text of its first-level weights alone is prepared for the turn.
  auto wide = [this](const Text& t, std::wstring& scratch) -> const wchar_t* {
    if (!t.levelRead) return m_wide.data() + t.at;
    scratch.clear();
    Prepare(std::u16string_view(t.text, t.length), m_flags, m_cLocale, scratch);
    return scratch.c_str();
  };
  const wchar_t* p = wide(x, m_scratch[0]);
  const wchar_t* q = wide(y, m_scratch[1]);
  const std::size_t np = x.levelRead ? m_scratch[0].size() : x.count;
  const std::size_t nq = y.levelRead ? m_scratch[1].size() : y.count;
  return Collate(p, np, q, nq, m_cLocale);
}

template <class Units>
std::size_t CollatedTexts::AppendLevelOf(Units text, std::uint16_t* out, std::size_t room) {
  if (!m_cLocale) {
    // Our tables: the primary weights (dense), accents and case deciding
    // only between texts whose primary weights are the same.
    std::size_t count = 0;
    for (const auto c : text) {
      TableWeight weights[2];
      for (int i = 0, n = TableWeightsOf(static_cast<char16_t>(c), m_flags, weights); i < n; ++i) {
        std::uint16_t units[2];
        const int m = WeightUnits(DenseTableWeight(weights[i].primary), units);
        if (count + static_cast<std::size_t>(m) > room) return kShortOfRoom;
        for (int k = 0; k < m; ++k) {
          m_tableLargest = std::max(m_tableLargest, units[k]);
          out[count++] = units[k];
        }
      }
    }
    return count;
  }
  std::size_t count = 0;
  int read = -1;
  if (room >= 3 * text.size()) {
    read = AppendUnitLevels(text, out, &count);
  } else {
    m_spareLevel.resize(3 * text.size());
    read = AppendUnitLevels(text, m_spareLevel.data(), &count);
    if (read == 1 && count > room) return kShortOfRoom;
    if (read == 1) std::copy(m_spareLevel.begin(), m_spareLevel.begin() + static_cast<std::ptrdiff_t>(count), out);
  }
  if (read == 1) return count;
  std::u16string_view wide;
  if constexpr (std::is_same_v<Units, std::u16string_view>) {
    wide = text;
  } else {
    m_spareText.assign(text.begin(), text.end());
    wide = m_spareText;
  }
  m_scratch[0].clear();
  Prepare(wide, m_flags, m_cLocale, m_scratch[0]);
  m_spareLevel.clear();
  if (!ReadLevel(m_scratch[0], m_spareLevel)) return kNoFirstLevel;
  if (m_spareLevel.size() > room) return kShortOfRoom;
  std::copy(m_spareLevel.begin(), m_spareLevel.end(), out);
  return m_spareLevel.size();
}

std::size_t CollatedTexts::AppendFirstLevel(std::u16string_view text, std::uint16_t* out, std::size_t room) {
  return AppendLevelOf(text, out, room);
}

std::size_t CollatedTexts::AppendFirstLevel(std::span<const std::uint8_t> text, std::uint16_t* out, std::size_t room) {
  return AppendLevelOf(text, out, room);
}

std::uint16_t CollatedTexts::LargestWeightRead() const {
  if (!m_cLocale) return std::max<std::uint16_t>(m_tableLargest, kLargestAsciiTableWeight);
  std::uint16_t largest = m_otherLetters ? m_otherLetters->largest : 0;
  if (!m_firstLevel) return largest;
  for (char32_t c = CollationFirstLevel::kFirst; c < CollationFirstLevel::kEnd; ++c)
    if (m_firstLevel->Has(c))
      for (const std::uint16_t w : m_firstLevel->Of(c)) largest = std::max(largest, w);
  return largest;
}

int CollatedTexts::CompareTexts(std::u16string_view a, std::u16string_view b) const {
  if (!m_cLocale) return CompareByTable(MakeKeys(a, m_flags), MakeKeys(b, m_flags), m_flags);
  // The same text collates equal to itself, whatever its weights.
  if (a == b) return 0;
  m_scratch[0].clear();
  m_scratch[1].clear();
  Prepare(a, m_flags, m_cLocale, m_scratch[0]);
  Prepare(b, m_flags, m_cLocale, m_scratch[1]);
  return Collate(m_scratch[0].c_str(), m_scratch[0].size(), m_scratch[1].c_str(), m_scratch[1].size(), m_cLocale);
}

bool CollatedTexts::Serves(LCID lcid, DWORD flags) const {
  if (flags != m_flags || !m_lcid) return false;
  if (lcid == m_lcid) return true;
  // Another number for the same locale (the user's default resolved or not).
  const LocaleData* asked = FindLocaleData(lcid);
  const LocaleData* mine = FindLocaleData(m_lcid);
  return asked && asked == mine;
}

CollatedTexts::LaterLevels& CollatedTexts::LaterLevelsOfCharacters() {
  if (!m_laterLevels) m_laterLevels = std::make_unique<LaterLevels>(m_cLocale);
  return *m_laterLevels;
}

bool CollatedTexts::Weighs(char32_t c) {
  if (c < 0x80) return m_firstLevel->Has(c) && !m_firstLevel->Of(c).empty();
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
  if (!m_otherLetters) m_otherLetters = std::make_unique<OtherLetters>(m_cLocale);
  const OtherLetters::Letter& letter = m_otherLetters->Of(c);
  return letter.state == OtherLetters::State::kPlain && letter.count > 0;
}

void CollatedTexts::Ties::Reserve(std::size_t texts, std::size_t weights) {
  m_tied.reserve(texts);
  m_levels.reserve(weights);
}

std::uint32_t CollatedTexts::Ties::Add(std::u16string_view text) { return AddUnits(text); }

std::uint32_t CollatedTexts::Ties::Add(std::span<const std::uint8_t> text) { return AddUnits(text); }

int CollatedTexts::Ties::Compare(std::uint32_t a, std::u16string_view p, std::uint32_t b, std::u16string_view q) const {
  return CompareUnits(a, p, b, q);
}

int CollatedTexts::Ties::Compare(std::uint32_t a, std::span<const std::uint8_t> p, std::uint32_t b,
                                 std::span<const std::uint8_t> q) const {
  return CompareUnits(a, p, b, q);
}

template <class Units>
std::uint32_t CollatedTexts::Ties::AddUnits(Units text) {
  const auto number = static_cast<std::uint32_t>(m_tied.size());
  Tied t;
  t.at = static_cast<std::uint32_t>(m_levels.size());
  const CollatedTexts& c = *m_collation;
  // The levels are read where a character stays one unit when prepared
  // (as Prepare makes it: case folded where the flags say so); the
  // library compares the others.
  if (!c.m_cLocale || (c.m_flags & ~UnitLevels::kUnitFlags) || text.size() > 0xFFFF) {
    m_tied.push_back(t);
    return number;
  }
  const bool fold = (c.m_flags & UnitLevels::kUnitFlags) != 0;
  LaterLevels& later = m_collation->LaterLevelsOfCharacters();
  const std::size_t n = text.size();
  // Each character's levels, and each pair of neighbours, and of
  // characters with weights at the second or third level with only
  // characters without between them (where the library may write a run
  // backwards), weighing as the two. Where the library writes such a run
  // otherwise, its transform and its comparison can disagree. The first
  // character without levels of its own, or the first such run, decides;
  // a character written backwards anywhere leaves the text to the library.
  std::size_t before[2] = {n, n};  // the last character with weights at level 2, 3
  Reading reading = Reading::kByCharacters;
  bool decided = false;
  auto take = [&](LaterLevels::Pair pair) {
    if (pair == LaterLevels::kWrittenOther) reading = Reading::kLibrary;
    else if (pair != LaterLevels::kPlainPair && reading == Reading::kByCharacters) reading = Reading::kWhole;
  };
  // One byte a unit, each of them with levels of its own (a Latin title):
  // its units and their pairs looked up in tables of their own, and no
  // character decides before the end, so the worst pair does. Where every
  // pair is plain the levels are not written at all: the comparison reads
  // them from the units' table (titles equal but for case mostly differ in
  // a unit's case alone). Other texts are read below.
  std::size_t start = 0;
  if constexpr (std::is_same_v<Units, std::span<const std::uint8_t>>) {
    const std::uint8_t* const pairs = later.narrowPairs.get();
    auto pairOf = [&](std::uint8_t a, std::uint8_t b) {
      const std::uint8_t known = pairs[std::size_t{a} << 8 | b];
      return known ? known : static_cast<std::uint8_t>(later.NarrowPairOf(a, b));
    };
    std::uint8_t worst = LaterLevels::kPlainPair;
    // A list's titles share their letters: where every unit and every pair
    // was read before, as plain, their answers are looked up alone. Each
    // unit is looked up beside the one before it and, where it has weights
    // at the second or third level, beside the last unit before it with
    // weights there (the unit before, mostly: the same pair again), a row
    // of plain pairs standing in while there is none. Anything else is
    // read below.
    if (n > 0) {
      using L = LaterLevels;
      static constexpr auto kPlainRow = [] {
        std::array<std::uint8_t, 256> row{};
        row.fill(L::kPlainPair);
        return row;
      }();
      const std::uint8_t* const ready = later.narrowReady;
      std::uint8_t flags = ready[text[0]];
      // Other than 0 once some answer is not kept or not plain.
      unsigned off = (flags & L::kReady) ^ L::kReady;
      // The pairs of the unit before, and of the last units with weights at
      // the second and third level, with any unit after them.
      const std::uint8_t* rowBefore = pairs + (std::size_t{text[0]} << 8);
      const std::uint8_t* rowSecond = (flags & L::kSecond) ? rowBefore : kPlainRow.data();
      const std::uint8_t* rowThird = (flags & L::kThird) ? rowBefore : kPlainRow.data();
      for (std::size_t i = 1; i < n; ++i) {
        const std::uint8_t b = text[i];
        flags = ready[b];
        off |= ((flags & L::kReady) ^ L::kReady) | (rowBefore[b] ^ L::kPlainPair);
        rowBefore = pairs + (std::size_t{b} << 8);
        if (flags & L::kSecond) {
          off |= rowSecond[b] ^ L::kPlainPair;
          rowSecond = rowBefore;
        }
        if (flags & L::kThird) {
          off |= rowThird[b] ^ L::kPlainPair;
          rowThird = rowBefore;
        }
      }
      if (off == 0) {
        t.read = true;
        t.byUnits = true;
        ++m_byCharacters;
        m_tied.push_back(t);
        return number;
      }
    }
    // The last unit with weights at the second and third level, one past
    // it (0 none yet).
    std::size_t after[2] = {0, 0};
    for (; start < n; ++start) {
      const std::uint8_t b = text[start];
      const LaterLevels::Narrow& known = later.NarrowOf(b, fold);
      if (known.state != LaterLevels::Narrow::State::kPlain) break;
      // Whether it weighs at the first level, kept for the comparison.
      if (!later.narrowReady[b]) {
        if (!later.narrowWeighs[b]) later.narrowWeighs[b] = m_collation->Weighs(known.prepared) ? 1 : 2;
        later.narrowReady[b] = static_cast<std::uint8_t>(LaterLevels::kReady |
                                                         ((known.levels & 1u) ? LaterLevels::kSecond : 0) |
                                                         ((known.levels & 2u) ? LaterLevels::kThird : 0));
      }
      if (start > 0) worst = std::max(worst, pairOf(text[start - 1], b));
      const unsigned levels = known.levels;
      if (levels & 1u) {
        if (after[0] && after[0] != start) worst = std::max(worst, pairOf(text[after[0] - 1], b));
        after[0] = start + 1;
      }
      if (levels & 2u) {
        if (after[1] && after[1] != start) worst = std::max(worst, pairOf(text[after[1] - 1], b));
        after[1] = start + 1;
      }
    }
    if (start == n && worst == LaterLevels::kPlainPair) {
      t.read = true;
      t.byUnits = true;
      ++m_byCharacters;
      m_tied.push_back(t);
      return number;
    }
    if (start < n) {
      // Read again a character at a time from the start.
      before[0] = before[1] = n;
      start = 0;
    } else {
      static_assert(LaterLevels::kPlainPair < LaterLevels::kOneElement &&
                    LaterLevels::kOneElement < LaterLevels::kWrittenOther);
      reading = worst == LaterLevels::kWrittenOther ? Reading::kLibrary : Reading::kWhole;
      m_wide.resize(n);
      for (std::size_t i = 0; i < n; ++i) m_wide[i] = static_cast<wchar_t>(later.narrow[text[i]].prepared);
    }
  }
  m_wide.resize(n);
  // One pass: each character's levels written as it is met, the second
  // level's in place (after the first level's end), the third's apart
  // until the second's is whole; room for the most a character has.
  // (Each character's levels are copied whole, kUnitBytes of them, the
  // next written over what is past its own.)
  m_levels.resize(t.at + (n + 1) * LaterLevels::kUnitBytes + 3);
  m_third.resize((n + 1) * LaterLevels::kUnitBytes);
  std::uint8_t* second = m_levels.data() + t.at;
  std::uint8_t* third = m_third.data();
  *second++ = 1;
  for (std::size_t i = start; i < n; ++i) {
    const auto u = static_cast<char16_t>(text[i]);
    const char16_t prepared = fold ? ToLower(u) : u;
    // Characters written backwards (marks written apart among them): the
    // library compares such texts.
    const bool unreadable = u == 0 || (u >= 0xD800 && u <= 0xDFFF);
    const LaterLevels::Unit* unit = unreadable ? nullptr : later.Of(prepared);
    if (unreadable || IsCombiningMark(prepared) || (unit && unit->backwards)) {
      m_levels.resize(t.at);
      m_tied.push_back(t);
      return number;
    }
    const auto wide = static_cast<wchar_t>(prepared);
    m_wide[i] = wide;
    if (decided) continue;
    if (!unit) {
      reading = Reading::kWhole;
      decided = true;
      continue;
    }
    if (i > 0) take(later.PairOf(m_wide[i - 1], wide));
    for (int level = 0; level < 2; ++level) {
      if (!unit->count[level]) continue;
      const std::size_t b = before[level];
      if (b != n && b + 1 != i) take(later.PairOf(m_wide[b], wide));
      before[level] = i;
    }
    if (reading == Reading::kLibrary) {
      decided = true;
      continue;
    }
    // As the transform writes them: the first level's end, the second
    // level, its end, the third, its end.
    std::memcpy(second, unit->bytes, LaterLevels::kUnitBytes);
    second += unit->count[0];
    std::memcpy(third, unit->third, LaterLevels::kUnitBytes);
    third += unit->count[1];
  }
  switch (reading) {
    case Reading::kByCharacters:
      *second++ = 1;
      second = std::copy(m_third.data(), third, second);
      *second++ = 1;
      m_levels.resize(static_cast<std::size_t>(second - m_levels.data()));
      ++m_byCharacters;
      t.read = true;
      break;
    case Reading::kWhole:
      m_levels.resize(t.at);
      t.read = AppendLevelsOfTransform();
      break;
    case Reading::kLibrary:
      m_levels.resize(t.at);
      break;
  }
  const std::size_t count = m_levels.size() - t.at;
  if (t.read && count <= 0xFFFF) {
    t.levels = static_cast<std::uint16_t>(count);
  } else {
    t.read = false;
    m_levels.resize(t.at);
  }
  m_tied.push_back(t);
  return number;
}

bool CollatedTexts::Ties::AppendLevelsOfTransform() {
  const CollatedTexts& c = *m_collation;
  // The transform takes a few units a character and level.
  if (m_transform.size() < 8 * m_wide.size() + 16) m_transform.resize(8 * m_wide.size() + 16);
  std::size_t n = wcsxfrm_l(m_transform.data(), m_wide.c_str(), m_transform.size(), c.m_cLocale);
  if (n >= m_transform.size()) {
    m_transform.resize(n + 1);
    n = wcsxfrm_l(m_transform.data(), m_wide.c_str(), m_transform.size(), c.m_cLocale);
  }
  if (n >= m_transform.size()) return false;
  // The second and third levels, from the first level's end through the
  // third's.
  int ends = 0;
  for (std::size_t i = 0; i < n && ends < 3; ++i) {
    const auto weight = static_cast<std::uint32_t>(m_transform[i]);
    if (weight == 1) ++ends;
    if (ends > 0 && !AppendLevelWeight(weight, m_levels)) return false;
  }
  if (ends < 1) return false;
  // Levels empty to the end are left out: their ends written as they are
  // read a character at a time (an end sorts before any weight, as the
  // transform's end does).
  m_levels.insert(m_levels.end(), static_cast<std::size_t>(3 - ends), std::uint8_t{1});
  return true;
}

template <class Units>
int CollatedTexts::Ties::CompareUnits(std::uint32_t a, Units p, std::uint32_t b, Units q) const {
  if (p.size() == q.size() && std::equal(p.begin(), p.end(), q.begin())) return 0;
  const Tied& x = m_tied[a];
  const Tied& y = m_tied[b];
  if (x.read && y.read && p.size() == q.size()) {
    // Prepared a unit each (case folded where the flags say so): where
    // they differ, both must weigh at the first level.
    const bool fold = (m_collation->m_flags & UnitLevels::kUnitFlags) != 0;
    constexpr bool kNarrow = std::is_same_v<Units, std::span<const std::uint8_t>>;
    LaterLevels& later = m_collation->LaterLevelsOfCharacters();
    // Whether a unit, prepared, weighs at the first level: one-byte units'
    // answers kept.
    auto weighs = [&](auto unit, char16_t prepared) {
      if constexpr (kNarrow) {
        std::uint8_t& known = later.narrowWeighs[unit];
        if (!known) known = m_collation->Weighs(prepared) ? 1 : 2;
        return known == 1;
      }
      return m_collation->Weighs(prepared);
    };
    if constexpr (kNarrow) {
      if (x.byUnits && y.byUnits) {
        const int c = CompareByUnits(p, q);
        if (c != kLinedNot) return c == kToLibrary ? m_collation->CompareTexts(Widened(p, 0), Widened(q, 1)) : c;
      }
    }
    bool same = true, levelsDecide = true;
    for (std::size_t i = 0; levelsDecide && i < p.size(); ++i) {
      if (p[i] == q[i]) continue;
      const char16_t u = fold ? ToLower(static_cast<char16_t>(p[i])) : static_cast<char16_t>(p[i]);
      const char16_t v = fold ? ToLower(static_cast<char16_t>(q[i])) : static_cast<char16_t>(q[i]);
      if (u == v) continue;
      same = false;
      levelsDecide = weighs(p[i], u) && weighs(q[i], v);
    }
    // The same prepared text collates equal to itself.
    if (same) return 0;
    if (levelsDecide) {
      if (const int c = CompareLevels(x, p, y, q); c != 0) return c;
    }
  }
  if constexpr (std::is_same_v<Units, std::u16string_view>) {
    return m_collation->CompareTexts(p, q);
  } else {
    return m_collation->CompareTexts(Widened(p, 0), Widened(q, 1));
  }
}

std::u16string_view CollatedTexts::Ties::Widened(std::span<const std::uint8_t> text, int spare) const {
  m_spare[spare].assign(text.begin(), text.end());
  return m_spare[spare];
}

int CollatedTexts::Ties::CompareByUnits(std::span<const std::uint8_t> p, std::span<const std::uint8_t> q) const {
  LaterLevels& later = m_collation->LaterLevelsOfCharacters();
  // Prepared a unit each (case folded where the flags say so): where they
  // differ, both must weigh at the first level. Units that differ in case
  // alone weigh the same at the second level and apart at the third, as
  // many bytes each: the levels line up unit by unit, and the first unit
  // that differs at a level decides it.
  bool same = true;
  int second = 0, third = 0;
  bool thirdLined = true;
  auto compareBytes = [](const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k)
      if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
    return 0;
  };
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] == q[i]) continue;
    const LaterLevels::Narrow& u = later.narrow[p[i]];
    const LaterLevels::Narrow& v = later.narrow[q[i]];
    if (u.prepared == v.prepared) continue;
    same = false;
    // (Each unit's answer was kept as the text was added: 1 it weighs.)
    if ((later.narrowWeighs[p[i]] & later.narrowWeighs[q[i]]) != 1) return kToLibrary;
    if (second == 0) {
      if (u.unit->count[0] != v.unit->count[0]) return kLinedNot;
      second = compareBytes(u.unit->bytes, v.unit->bytes, u.unit->count[0]);
    }
    if (third == 0 && thirdLined) {
      if (u.unit->count[1] != v.unit->count[1]) thirdLined = false;
      else third = compareBytes(u.unit->third, v.unit->third, u.unit->count[1]);
    }
  }
  // The same prepared text collates equal to itself.
  if (same) return 0;
  if (second != 0) return second;
  if (!thirdLined) return kLinedNot;
  return third != 0 ? third : kToLibrary;
}

template <class Units>
int CollatedTexts::Ties::CompareLevels(const Tied& x, Units p, const Tied& y, Units q) const {
  // As the library compares two transforms: byte by byte, shorter first
  // (memcmp compares bytes as unsigned).
  const std::span<const std::uint8_t> l = LevelsOf(x, p, 0), m = LevelsOf(y, q, 1);
  if (const int c = std::memcmp(l.data(), m.data(), std::min(l.size(), m.size())); c != 0) return c < 0 ? -1 : 1;
  if (l.size() != m.size()) return l.size() < m.size() ? -1 : 1;
  return 0;
}

template <class Units>
std::span<const std::uint8_t> CollatedTexts::Ties::LevelsOf(const Tied& t, Units text, int spare) const {
  if (!t.byUnits) return {m_levels.data() + t.at, t.levels};
  // Written out as AddUnits writes a text it reads a character at a time.
  // (Added one byte a unit, the text may come here widened: each unit
  // still below 0x100.)
  const LaterLevels::Narrow* narrow = m_collation->LaterLevelsOfCharacters().narrow;
  std::vector<std::uint8_t>& out = m_spareLevels[spare];
  out.assign(1, std::uint8_t{1});
  for (const auto c : text) {
    const LaterLevels::Unit& unit = *narrow[static_cast<std::uint8_t>(c)].unit;
    out.insert(out.end(), unit.bytes, unit.bytes + unit.count[0]);
  }
  out.push_back(1);
  for (const auto c : text) {
    const LaterLevels::Unit& unit = *narrow[static_cast<std::uint8_t>(c)].unit;
    out.insert(out.end(), unit.third, unit.third + unit.count[1]);
  }
  out.push_back(1);
  return out;
}

bool CompareLocaleStrings(LCID lcid, DWORD flags, std::u16string_view a, std::u16string_view b, int* result) {
  const LocaleData* locale = FindLocaleData(lcid);
  if (!locale) return false;
  if (locale->cLocale) {
    std::wstring wa, wb;
    Prepare(a, flags, locale->cLocale, wa);
    Prepare(b, flags, locale->cLocale, wb);
    *result = Collate(wa.c_str(), wa.size(), wb.c_str(), wb.size(), locale->cLocale);
  } else {
    *result = CompareByTable(MakeKeys(a, flags), MakeKeys(b, flags), flags);
  }
  return true;
}

}  // namespace pv
