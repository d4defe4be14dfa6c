// UTF-8 <-> UTF-16 conversion, and where a UTF-16 text's characters begin.
//
// Invalid UTF-8 becomes U+FFFD, one replacement per maximal ill-formed
// subsequence (the Unicode recommended practice): overlong forms, encoded
// surrogates, values above U+10FFFF and truncated sequences are all
// invalid. Unpaired surrogates in UTF-16 become U+FFFD (EF BF BD).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CString;

namespace pv {

// Appends the UTF-16 form of `utf8` to `out`. Returns false when the input
// held an invalid sequence (it was replaced by U+FFFD).
bool AppendUtf8ToUtf16(std::u16string& out, std::string_view utf8);
// Appends the UTF-8 form of `utf16` to `out`. Returns false when the input
// held an unpaired surrogate (it was replaced by U+FFFD).
bool AppendUtf16ToUtf8(std::string& out, std::u16string_view utf16);

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// A character beyond the BMP takes two units: a lead half, then a trail half.
constexpr bool IsLeadSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsTrailSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
// Whether `at` falls between the two halves of a pair of `text`.
bool SplitsPair(std::u16string_view text, std::size_t at);
// The longest start of `text` of at most `units` units that ends on a
// whole character as the user sees it (grapheme.h): where a limit counted
// in units would cut a pair, a letter from its marks, a flag or a joined
// emoji, that character is left out whole.
std::size_t WholeCharacterUnits(std::u16string_view text, std::size_t units);
// The same for `text` put after `before`, which a character may go on from
// (a mark after its letter, the second indicator of a flag): `text` is cut
// where, in before + text, a character ends.
std::size_t WholeCharacterUnits(std::u16string_view before, std::u16string_view text, std::size_t units);
// The character boundary after and before `at` (a pair is one step);
// the end and the start stay where they are.
std::size_t NextCharacter(std::u16string_view text, std::size_t at);
std::size_t PreviousCharacter(std::u16string_view text, std::size_t at);

}  // namespace pv

std::string ToUtf8(const CString& s);
std::string ToUtf8(std::u16string_view s);
CString FromUtf8(std::string_view s);
