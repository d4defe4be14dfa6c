/*
 * Converts between UTF-8 and UTF-16 and finds where UTF-16 text may be cut. The two Append
 * functions do the decoding and encoding; they replace ill-formed input with U+FFFD and carry on,
 * and the by-value wrappers drop their verdict. NextCharacter and PreviousCharacter step by
 * surrogate pairs alone, while the WholeCharacterUnits overloads ask IsGraphemeBoundary and so
 * keep longer clusters together. The functions share no state.
 */
#include "platform/base/utf.h"

#include <algorithm>

#include "platform/base/cstring.h"
#include "platform/base/grapheme.h"

namespace pv {

bool AppendUtf8ToUtf16(std::u16string& out, std::string_view in) {
  bool valid = true;
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  const auto* end = p + in.size();
  // Enough for the worst case: a byte yields at most one unit, and a four-byte sequence yields
  // two.
  out.reserve(out.size() + in.size());
  while (p < end) {
    unsigned c = *p;
    if (c < 0x80) {
      out.push_back(static_cast<char16_t>(c));
      ++p;
      continue;
    }
    int need;
    unsigned cp;
    unsigned lo = 0x80, hi = 0xBF;  // bounds of the first continuation byte
    // C0 and C1 could only start overlong forms, so they take the last branch with stray
    // continuation bytes and F5 to FF.
    if (c >= 0xC2 && c <= 0xDF) {
      need = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      need = 2;
      cp = c & 0x0F;
      if (c == 0xE0) lo = 0xA0;       // no overlong forms
      else if (c == 0xED) hi = 0x9F;  // no encoded surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      need = 3;
      cp = c & 0x07;
      if (c == 0xF0) lo = 0x90;
      else if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
      out.push_back(u'\xFFFD');
      valid = false;
      ++p;
      continue;
    }
    ++p;
    bool ok = true;
    for (int i = 0; i < need; ++i) {
      // The failing byte is not consumed, and decoding resumes on it: E2 82 41 gives one U+FFFD
      // and then 'A'.
      if (p >= end || *p < lo || *p > hi) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (*p & 0x3F);
      ++p;
      lo = 0x80;
      hi = 0xBF;
    }
    if (!ok) {
      // The bytes consumed so far form one maximal ill-formed subsequence.
      out.push_back(u'\xFFFD');
      valid = false;
      continue;
    }
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper bits 0x3D and low ten bits 0x200 give D83D DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return valid;
}

bool AppendUtf16ToUtf8(std::string& out, std::u16string_view in) {
  bool valid = true;
  // A lower bound only: one unit can need three bytes, and the string grows as required.
  out.reserve(out.size() + in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    unsigned c = in[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      if (c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
        // The halves are joined before encoding, so D83D DE00 goes out as the four bytes F0 9F 98
        // 80.
        c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
        ++i;
      } else {
        c = 0xFFFD;
        valid = false;
      }
    }
    if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return valid;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  AppendUtf8ToUtf16(out, utf8);
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  AppendUtf16ToUtf8(out, utf16);
  return out;
}

bool SplitsPair(std::u16string_view text, std::size_t at) {
  return at > 0 && at < text.size() && IsLeadSurrogate(text[at - 1]) && IsTrailSurrogate(text[at]);
}

std::size_t WholeCharacterUnits(std::u16string_view text, std::size_t units) {
  // The search below can reach 0, when the first character alone is longer than the limit.
  if (units >= text.size()) return text.size();
  while (units > 0 && !IsGraphemeBoundary(text, units)) --units;
  return units;
}

std::size_t WholeCharacterUnits(std::u16string_view before, std::u16string_view text, std::size_t units) {
  if (units >= text.size()) return text.size();
  if (before.empty()) return WholeCharacterUnits(text, units);
  std::u16string whole;
  whole.reserve(before.size() + text.size());
  // A boundary depends on the text on both sides of it, so the parts are joined; units still
  // counts from the start of text.
  whole.append(before).append(text);
  while (units > 0 && !IsGraphemeBoundary(whole, before.size() + units)) --units;
  return units;
}

std::size_t NextCharacter(std::u16string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  return SplitsPair(text, at + 1) ? at + 2 : at + 1;
}

std::size_t PreviousCharacter(std::u16string_view text, std::size_t at) {
  at = std::min(at, text.size());
  if (at == 0) return 0;
  // With at equal to 1, SplitsPair gets position 0 and answers false, so the step cannot pass the
  // start.
  return SplitsPair(text, at - 1) ? at - 2 : at - 1;
}

}  // namespace pv

std::string ToUtf8(const CString& s) { return pv::Utf16ToUtf8(s.View()); }
std::string ToUtf8(std::u16string_view s) { return pv::Utf16ToUtf8(s); }
CString FromUtf8(std::string_view s) { return CString(pv::Utf8ToUtf16(s)); }
