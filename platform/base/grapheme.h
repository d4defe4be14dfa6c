// Where the characters a user sees begin in UTF-16 text: the extended
// grapheme clusters of the Unicode text segmentation rules. A letter with
// its combining marks, a flag (two regional indicators), an emoji joined
// by zero-width joiners or followed by a variation selector, and a Hangul
// syllable of jamo are each one character, however many units they take.
#pragma once

#include <cstddef>
#include <string_view>

namespace pv {

// Whether a character as the user sees it begins (and the one before it
// ends) at `at` of `text`. The start and the end of the text always are;
// the middle of a pair never is; a lone half of a pair stands alone.
bool IsGraphemeBoundary(std::u16string_view text, std::size_t at);

}  // namespace pv
