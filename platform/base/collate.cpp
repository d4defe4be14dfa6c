#include "platform/base/collate.h"

#include <wctype.h>

#include <cstdint>
#include <cwchar>
#include <map>
#include <memory>
#include <mutex>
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

Keys MakeKeys(std::u16string_view s, DWORD flags) {
  Keys k;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if ((flags & kNormIgnoreSymbols) && c < 0x80 &&
        !((c >= u'0' && c <= u'9') || ((c | 0x20) >= u'a' && (c | 0x20) <= u'z')))
      continue;
    if (c == 0xDF) {  // sharp s sorts as "ss"
      for (int n = 0; n < 2; ++n) {
        k.primary.push_back(0x2000 + u'S');
        k.accents.push_back(0xDF);
        k.cases.push_back(0);
      }
      continue;
    }
    int mark = 0;
    char16_t base = BaseLetter(c, &mark);
    char16_t upper = ToUpper(base);
    bool letter = ToLower(base) != upper || ((upper | 0x20) >= u'a' && (upper | 0x20) <= u'z');
    std::uint32_t weight;
    if (c < 0x80 && c >= u'0' && c <= u'9') weight = 0x1000 + c;
    else if (letter) weight = 0x2000 + upper;
    else if (c < 0x80) weight = 0x100 + c;  // spaces and punctuation first
    else weight = 0x10000 + c;
    k.primary.push_back(weight);
    k.accents.push_back(static_cast<std::uint32_t>(mark));
    k.cases.push_back(letter && base == upper && ToLower(base) != base ? 1 : 0);  // lower case first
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
// neighbours, those weights are its own, in text order: they are read once
// per locale for the printable ASCII characters, each checked beside every
// other (a pair that is one element, or weighs otherwise than its two
// characters, leaves both out; a longer element is taken to begin with a
// pair that is one).

struct CollationFirstLevel {
  static constexpr char32_t kFirst = 0x20, kEnd = 0x7F;
  bool plain[kEnd - kFirst] = {};
  std::vector<std::uint16_t> weights[kEnd - kFirst];

  bool Has(char32_t c) const { return c >= kFirst && c < kEnd && plain[c - kFirst]; }
  const std::vector<std::uint16_t>& Of(char32_t c) const { return weights[c - kFirst]; }
};

namespace {

// The first-level weights of a text under `loc`; false when the transform
// has none apart (a weight of 0 or 1, or no level end) or one above 16 bits.
bool ReadFirstLevel(const wchar_t* text, locale_t loc, std::vector<std::uint16_t>& out) {
  out.clear();
  wchar_t buffer[64];
  const std::size_t n = wcsxfrm_l(buffer, text, sizeof buffer / sizeof buffer[0], loc);
  if (n >= sizeof buffer / sizeof buffer[0]) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (buffer[i] == 1) return true;
    if (buffer[i] == 0 || static_cast<std::uint32_t>(buffer[i]) > 0xFFFF) return false;
    out.push_back(static_cast<std::uint16_t>(buffer[i]));
  }
  return false;
}

std::unique_ptr<CollationFirstLevel> ReadFirstLevelTable(locale_t loc) {
  using Level = CollationFirstLevel;
  auto table = std::make_unique<Level>();
  for (char32_t c = Level::kFirst; c < Level::kEnd; ++c) {
    const wchar_t text[2] = {static_cast<wchar_t>(c), 0};
    table->plain[c - Level::kFirst] = ReadFirstLevel(text, loc, table->weights[c - Level::kFirst]);
  }
  std::vector<std::uint16_t> pair, expected;
  for (char32_t c = Level::kFirst; c < Level::kEnd; ++c) {
    for (char32_t d = Level::kFirst; d < Level::kEnd; ++d) {
      if (!table->Has(c) || !table->Has(d)) continue;
      const wchar_t text[3] = {static_cast<wchar_t>(c), static_cast<wchar_t>(d), 0};
      expected = table->Of(c);
      expected.insert(expected.end(), table->Of(d).begin(), table->Of(d).end());
      if (!ReadFirstLevel(text, loc, pair) || pair != expected)
        table->plain[c - Level::kFirst] = table->plain[d - Level::kFirst] = false;
    }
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

struct CollatedTexts::Text {
  const char16_t* text = nullptr;  // the caller's
  std::uint32_t length = 0;
  // Where its first-level weights are in m_level, or else its prepared
  // form in m_wide, and their length.
  std::uint32_t at = 0;
  std::uint32_t count = 0;
  bool levelRead = false;  // every character has its weights in the table
};

struct CollatedTexts::TableKeys {
  std::vector<Keys> keys;
};

CollatedTexts::CollatedTexts(LCID lcid, DWORD flags) : m_flags(flags) {
  // As VarBstrCmp: a locale that cannot be served compares as en-US.
  const LocaleData* locale = FindLocaleData(lcid);
  if (!locale) locale = FindLocaleData(0x0409);
  m_cLocale = locale ? locale->cLocale : nullptr;
  if (m_cLocale) m_firstLevel = &FirstLevelOf(m_cLocale);
  else m_tableKeys = std::make_unique<TableKeys>();
}

CollatedTexts::~CollatedTexts() = default;

void CollatedTexts::Reserve(std::size_t texts, std::size_t units) {
  m_texts.reserve(texts);
  if (m_cLocale) m_level.reserve(units);
  else m_tableKeys->keys.reserve(texts);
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
  t.levelRead = true;
  for (const wchar_t c : m_scratch[0]) {
    if (!m_firstLevel->Has(static_cast<char32_t>(c))) {
      t.levelRead = false;
      break;
    }
    const std::vector<std::uint16_t>& weights = m_firstLevel->Of(static_cast<char32_t>(c));
    m_level.insert(m_level.end(), weights.begin(), weights.end());
  }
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
