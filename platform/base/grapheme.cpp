#include "platform/base/grapheme.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "platform/base/utf.h"

namespace pv {
namespace {

// A code point's grapheme cluster break property, with Extended_Pictographic
// (which never falls on a code point of another property) as one more.
enum class GraphemeKind : std::uint8_t {
  Other,
  CR,
  LF,
  Control,
  Extend,
  ZWJ,
  RegionalIndicator,
  Prepend,
  SpacingMark,
  L,
  V,
  T,
  LV,
  LVT,
  Pictographic,
};

struct KindRange {
  char32_t first, last;
  GraphemeKind kind;
};

using K = GraphemeKind;
constexpr KindRange kRanges[] = {
#include "platform/base/grapheme_table.inc"
};

constexpr char32_t kHangulFirst = 0xAC00, kHangulLast = 0xD7A3;
constexpr char32_t kHangulTrailCount = 28;  // a syllable with no final consonant comes every 28

GraphemeKind KindOf(char32_t c) {
  if (c >= kHangulFirst && c <= kHangulLast) return (c - kHangulFirst) % kHangulTrailCount == 0 ? K::LV : K::LVT;
  const auto* after = std::upper_bound(std::begin(kRanges), std::end(kRanges), c,
                                       [](char32_t v, const KindRange& r) { return v < r.first; });
  if (after == std::begin(kRanges)) return K::Other;
  const KindRange& range = *std::prev(after);
  return c <= range.last ? range.kind : K::Other;
}

// The code point that begins at `at`, and the one that ends there; a lone
// half of a pair is taken as itself (a control character).
char32_t CodePointAt(std::u16string_view text, std::size_t at) {
  const char16_t unit = text[at];
  if (IsLeadSurrogate(unit) && at + 1 < text.size() && IsTrailSurrogate(text[at + 1]))
    return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(text[at + 1]) - 0xDC00);
  return unit;
}
std::size_t CodePointStartBefore(std::u16string_view text, std::size_t at) {
  return SplitsPair(text, at - 1) ? at - 2 : at - 1;
}

bool IsControlKind(GraphemeKind k) { return k == K::CR || k == K::LF || k == K::Control; }

}  // namespace

bool IsGraphemeBoundary(std::u16string_view text, std::size_t at) {
  if (at == 0 || at >= text.size()) return true;
  if (SplitsPair(text, at)) return false;
  const std::size_t beforeStart = CodePointStartBefore(text, at);
  const GraphemeKind before = KindOf(CodePointAt(text, beforeStart));
  const GraphemeKind after = KindOf(CodePointAt(text, at));
  if (before == K::CR && after == K::LF) return false;
  if (IsControlKind(before) || IsControlKind(after)) return true;
  // Hangul syllables made of jamo.
  if (before == K::L && (after == K::L || after == K::V || after == K::LV || after == K::LVT)) return false;
  if ((before == K::LV || before == K::V) && (after == K::V || after == K::T)) return false;
  if ((before == K::LVT || before == K::T) && after == K::T) return false;
  // Marks and joiners stay with what they follow; a prefix with what follows it.
  if (after == K::Extend || after == K::ZWJ || after == K::SpacingMark) return false;
  if (before == K::Prepend) return false;
  // An emoji joined to the one before it: pictograph, marks, joiner, pictograph.
  if (before == K::ZWJ && after == K::Pictographic) {
    std::size_t i = beforeStart;
    while (i > 0) {
      i = CodePointStartBefore(text, i);
      const GraphemeKind k = KindOf(CodePointAt(text, i));
      if (k == K::Pictographic) return false;
      if (k != K::Extend) break;
    }
  }
  // Regional indicators pair off from the first of a run: a flag each pair.
  if (before == K::RegionalIndicator && after == K::RegionalIndicator) {
    std::size_t run = 0;
    for (std::size_t i = at; i > 0 && KindOf(CodePointAt(text, CodePointStartBefore(text, i))) == K::RegionalIndicator;
         i = CodePointStartBefore(text, i))
      ++run;
    return run % 2 == 0;
  }
  return true;
}

std::size_t NextGraphemeBoundary(std::u16string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  do ++at;
  while (!IsGraphemeBoundary(text, at));
  return at;
}

std::size_t PreviousGraphemeBoundary(std::u16string_view text, std::size_t at) {
  at = std::min(at, text.size());
  if (at == 0) return 0;
  do --at;
  while (!IsGraphemeBoundary(text, at));
  return at;
}

}  // namespace pv
