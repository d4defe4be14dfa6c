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
// The nearest such boundary after `at`, and before it: a caret's step over
// one character. The end and the start stay where they are; from inside a
// character, the step goes to its end or its start.
std::size_t NextGraphemeBoundary(std::u16string_view text, std::size_t at);
std::size_t PreviousGraphemeBoundary(std::u16string_view text, std::size_t at);

}  // namespace pv
