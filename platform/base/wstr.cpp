/*
 * Provides UTF-16 character classification and case mapping, string comparison, searching and
 * copying, and conversion between text and numbers. The pv functions work on single code units:
 * ASCII is decided inline, while other units go through a UTF-8 locale or through case tables
 * built from it on first use. The C-string functions are mostly thin wrappers over a few internal
 * helpers for comparing, parsing and writing, so a change in one helper reaches several public
 * functions. Those helpers generally read a null string as an empty one. The bounded _s copy and
 * number functions report failure by an error code and, where there is a buffer, leave an empty
 * string in it.
 */
#include "platform/base/wstr.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

#include <limits>
#include <string>
#include <type_traits>

namespace {

// The C.UTF-8 locale carries the Unicode simple case mapping; it is opened
// once and used through the *_l functions so the process locale does not
// matter.
locale_t Utf8Locale() {
  // Opened on the first call and kept for the life of the process. The result stays null when
  // neither locale exists, so every user has to check it before calling an *_l function.
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (l == static_cast<locale_t>(nullptr))
      l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    return l;
  }();
  return loc;
}

// A surrogate is half of a character and has no case or class of its own, so the functions below
// leave it alone.
bool IsSurrogate(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDFFF; }

// Case tables over the BMP, filled once.
struct CaseTables {
  // One entry for each possible char16_t, so a lookup needs no bounds check. Both tables together
  // take 256 KiB.
  char16_t upper[65536];
  char16_t lower[65536];
  CaseTables() {
    locale_t loc = Utf8Locale();
    // The counter must be wider than char16_t, which would wrap from 65535 to 0 and never end the
    // loop.
    for (unsigned c = 0; c < 65536; ++c) {
      // Each unit starts out mapped to itself; that is what surrogates, caseless units and a
      // missing locale end up with.
      char16_t u = static_cast<char16_t>(c), l = static_cast<char16_t>(c);
      // ASCII is mapped by arithmetic and so works without a locale and agrees with the shortcuts
      // in ToUpper and ToLower.
      if (c < 128) {
        if (c >= 'a' && c <= 'z') u = static_cast<char16_t>(c - 32);
        if (c >= 'A' && c <= 'Z') l = static_cast<char16_t>(c + 32);
      } else if (!IsSurrogate(static_cast<char16_t>(c)) && loc != static_cast<locale_t>(nullptr)) {
        wint_t uu = towupper_l(static_cast<wint_t>(c), loc);
        wint_t ll = towlower_l(static_cast<wint_t>(c), loc);
        // Only mappings that stay inside the BMP fit one unit.
        if (uu < 0x10000 && !IsSurrogate(static_cast<char16_t>(uu))) u = static_cast<char16_t>(uu);
        if (ll < 0x10000 && !IsSurrogate(static_cast<char16_t>(ll))) l = static_cast<char16_t>(ll);
      }
      upper[c] = u;
      lower[c] = l;
    }
  }
};

// The tables are allocated once and never deleted, so they remain usable while other static
// objects are destroyed at exit. The first call pays for filling them.
const CaseTables& Tables() {
  static const CaseTables* t = new CaseTables();
  return *t;
}

}  // namespace

namespace pv {

// The ASCII branch answers without touching the tables, so purely ASCII text never triggers
// building them.
char16_t ToUpper(char16_t ch) noexcept {
  if (ch < 128) return (ch >= u'a' && ch <= u'z') ? static_cast<char16_t>(ch - 32) : ch;
  return Tables().upper[ch];
}

char16_t ToLower(char16_t ch) noexcept {
  if (ch < 128) return (ch >= u'A' && ch <= u'Z') ? static_cast<char16_t>(ch + 32) : ch;
  return Tables().lower[ch];
}

// The terminator 0 is not a space, which lets a loop that skips spaces stop at the end of a
// string.
bool IsSpace(char16_t c) noexcept {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0x85) return false;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

// Without a locale, units outside ASCII are simply reported as not alphabetic.
bool IsAlpha(char16_t c) noexcept {
  if (c < 128) return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  if (IsSurrogate(c)) return false;
  locale_t loc = Utf8Locale();
  return loc != static_cast<locale_t>(nullptr) && iswalpha_l(static_cast<wint_t>(c), loc) != 0;
}

// Accepts ASCII digits only, so c - '0' is valid for every unit that passes.
bool IsDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

bool IsAlnum(char16_t c) noexcept { return IsDigit(c) || IsAlpha(c); }

// Outside ASCII a unit counts as upper case when lower-casing changes it. Letters without case,
// such as Chinese ones, are therefore neither upper nor lower.
bool IsUpper(char16_t c) noexcept {
  if (c < 128) return c >= u'A' && c <= u'Z';
  return ToLower(c) != c;
}

bool IsLower(char16_t c) noexcept {
  if (c < 128) return c >= u'a' && c <= u'z';
  return ToUpper(c) != c;
}

// In ASCII this covers each printable unit that is not a letter, digit or space, so symbols such
// as '$' and '+' count as well.
bool IsPunct(char16_t c) noexcept {
  if (c < 128) return c > 0x20 && c < 0x7F && !IsAlnum(c);
  if (IsSurrogate(c)) return false;
  locale_t loc = Utf8Locale();
  return loc != static_cast<locale_t>(nullptr) && iswpunct_l(static_cast<wint_t>(c), loc) != 0;
}

bool IsXDigit(char16_t c) noexcept { return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// Lengths are explicit, so a 0 unit inside the text is compared like any other. Folding to lower
// case also fixes the order: '_' (0x5F) sorts before 'a' (0x61), and so before 'A'. When one text
// is a prefix of the other, the shorter comes first.
int CompareNoCase(const char16_t* a, std::size_t na, const char16_t* b, std::size_t nb) noexcept {
  std::size_t n = na < nb ? na : nb;
  for (std::size_t i = 0; i < n; ++i) {
    char16_t x = ToLower(a[i]), y = ToLower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return na == nb ? 0 : (na < nb ? -1 : 1);
}

}  // namespace pv

// ---- C-string helpers ----------------------------------------------------------------------

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

std::size_t Len(const char16_t* s) noexcept {
  if (s == nullptr) return 0;
  std::size_t n = 0;
  while (s[n]) ++n;
  return n;
}

const char16_t* OrEmpty(const char16_t* s) noexcept { return s ? s : u""; }

// Orders by the numeric value of the units, not by language rules. Callers pass SIZE_MAX to
// compare up to the terminator; a limit of 0 makes any two strings equal. Null compares equal to
// an empty string.
int CompareUnits(const char16_t* a, const char16_t* b, std::size_t limit) noexcept {
  a = OrEmpty(a);
  b = OrEmpty(b);
  for (std::size_t i = 0; i < limit; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    // The units are known to be equal here, so a 0 means that both strings end together.
    if (a[i] == 0) return 0;
  }
  return 0;
}

int CompareUnitsNoCase(const char16_t* a, const char16_t* b, std::size_t limit) noexcept {
  a = OrEmpty(a);
  b = OrEmpty(b);
  for (std::size_t i = 0; i < limit; ++i) {
    char16_t x = pv::ToLower(a[i]), y = pv::ToLower(b[i]);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}

// The scan stops before the terminator of the set, so a c of 0 is never a member.
bool InSet(char16_t c, const char16_t* set) noexcept {
  for (const char16_t* p = OrEmpty(set); *p; ++p)
    if (*p == c) return true;
  return false;
}

// 99 exceeds every base up to 36, so the digit loop in ParseMagnitude stops at any other unit,
// including the terminator.
int DigitValue(char16_t c) noexcept {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  return 99;
}

// Parses an integer prefix. Returns the magnitude clamped to `limit` (with
// `overflow` set when it was exceeded) and the sign; `end` is where parsing
// stopped (s itself when there was no number).
std::uint64_t ParseMagnitude(const char16_t* s, int base, std::uint64_t limit, bool& negative, bool& overflow,
                             const char16_t*& end) noexcept {
  negative = false;
  overflow = false;
  end = s;
  // Base 0 is allowed and means that the prefix decides. For a rejected base or a null string, end
  // stays at s.
  if (s == nullptr || base < 0 || base == 1 || base > 36) return 0;
  const char16_t* p = s;
  while (pv::IsSpace(*p)) ++p;
  if (*p == u'+' || *p == u'-') {
    negative = *p == u'-';
    ++p;
  }
  // The prefix is consumed only when a hex digit follows. For "0xg" the number is just the "0" and
  // parsing stops at the x. The tests run left to right, so nothing past the terminator is read.
  if ((base == 0 || base == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && DigitValue(p[2]) < 16) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    // The leading 0 of an octal number is left in place as a digit, so a lone "0" still counts as
    // a number; "017" gives 15.
    base = p[0] == u'0' ? 8 : 10;
  }
  std::uint64_t value = 0;
  const char16_t* digits = p;
  for (; DigitValue(*p) < base; ++p) {
    unsigned d = static_cast<unsigned>(DigitValue(*p));
    // Digits are still consumed after an overflow, so end lands behind the whole number.
    if (overflow) continue;
    // The test is rearranged so that value * base + d cannot wrap. With a limit of 100 in base 10,
    // a value of 10 followed by 0 passes (10 > 100 / 10 is false), while 10 followed by 1
    // overflows (10 > 99 / 10 = 9).
    if (value > (limit - d) / static_cast<unsigned>(base)) {
      overflow = true;
      value = limit;
    } else {
      value = value * static_cast<unsigned>(base) + d;
    }
  }
  // A sign or spaces without digits are no number: the sign is dropped and end remains at the very
  // start of s.
  if (p == digits) {
    negative = false;
    return 0;
  }
  end = p;
  return value;
}

// The limit is the magnitude of the most negative value. For 32 bits that is 2147483648, so
// "-2147483648" parses without an overflow, while the same digits without the minus are caught by
// the m >= limit branch and clamped to 2147483647.
template <class Signed>
Signed ParseSigned(const char16_t* s, char16_t** end, int base, bool setErrno) noexcept {
  using U = std::make_unsigned_t<Signed>;
  bool negative, overflow;
  const char16_t* stop;
  // One more for the negative limit.
  std::uint64_t limit = static_cast<std::uint64_t>(static_cast<U>(std::numeric_limits<Signed>::max())) + 1;
  std::uint64_t m = ParseMagnitude(s, base, limit, negative, overflow, stop);
  if (end) *end = const_cast<char16_t*>(stop);
  Signed result;
  if (negative) {
    result = m >= limit ? std::numeric_limits<Signed>::min() : static_cast<Signed>(-static_cast<std::int64_t>(m));
  } else if (m >= limit) {
    overflow = true;
    result = std::numeric_limits<Signed>::max();
  } else {
    result = static_cast<Signed>(m);
  }
  // errno is written only on overflow, so a caller who wants to detect one must clear it first.
  if (overflow && setErrno) errno = ERANGE;
  return result;
}

template <class Unsigned>
Unsigned ParseUnsigned(const char16_t* s, char16_t** end, int base) noexcept {
  bool negative, overflow;
  const char16_t* stop;
  std::uint64_t m = ParseMagnitude(s, base, std::numeric_limits<Unsigned>::max(), negative, overflow, stop);
  if (end) *end = const_cast<char16_t*>(stop);
  if (overflow) {
    errno = ERANGE;
    return std::numeric_limits<Unsigned>::max();
  }
  Unsigned v = static_cast<Unsigned>(m);
  // A minus sign wraps the value instead of failing: "-1" gives 4294967295 for a 32-bit type, and
  // errno is not touched.
  return negative ? static_cast<Unsigned>(0u - v) : v;
}

// Writes the digits of `value` (with '-' when negative) into buffer, which
// has room for `size` units including the terminator. 0, EINVAL or ERANGE.
int WriteNumber(std::uint64_t magnitude, bool negative, char16_t* buffer, std::size_t size, int radix) noexcept {
  if (buffer == nullptr || size == 0) return EINVAL;
  if (radix < 2 || radix > 36) {
    buffer[0] = 0;
    return EINVAL;
  }
  // The longest output is 64 binary digits; the sign is the only other unit stored here.
  char16_t tmp[72];
  std::size_t n = 0;
  // The loop body runs at least once, so zero is written as "0". Digits come out lowest first and
  // are reversed when copied to the buffer.
  do {
    unsigned d = static_cast<unsigned>(magnitude % static_cast<unsigned>(radix));
    tmp[n++] = static_cast<char16_t>(d < 10 ? u'0' + d : u'a' + d - 10);
    magnitude /= static_cast<unsigned>(radix);
  } while (magnitude != 0);
  if (negative) tmp[n++] = u'-';
  if (n + 1 > size) {
    buffer[0] = 0;
    return ERANGE;
  }
  for (std::size_t i = 0; i < n; ++i) buffer[i] = tmp[n - 1 - i];
  buffer[n] = 0;
  return 0;
}

int WriteSigned(std::int64_t v, int bits, char16_t* buffer, std::size_t size, int radix) noexcept {
  // Only radix 10 shows a minus sign. Subtracting from 0 in unsigned arithmetic gives the right
  // magnitude even for the smallest 64-bit value, which cannot be negated as signed.
  if (radix == 10 && v < 0) return WriteNumber(0 - static_cast<std::uint64_t>(v), true, buffer, size, radix);
  std::uint64_t u = static_cast<std::uint64_t>(v);
  // Removes the sign extension, so a 32-bit -1 in radix 16 is "ffffffff" and not sixteen f's.
  if (bits == 32) u &= 0xFFFFFFFFull;
  return WriteNumber(u, false, buffer, size, radix);
}

// The functions without a size argument pass this in place of the real buffer size, so the caller
// must provide enough room: up to 33 units for a 32-bit value in radix 2, and 65 for a 64-bit one.
constexpr std::size_t kUnbounded = 72;  // enough for any 64-bit value in base 2

}  // namespace

int lstrlen(LPCWSTR s) noexcept { return static_cast<int>(Len(s)); }

// maxChars includes the terminator: copying "hello" with 4 gives "hel". With 0 or less, dst is
// left untouched.
LPWSTR lstrcpyn(LPWSTR dst, LPCWSTR src, int maxChars) noexcept {
  if (dst == nullptr || maxChars <= 0) return dst;
  src = OrEmpty(src);
  int i = 0;
  for (; i < maxChars - 1 && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

LPWSTR lstrcpy(LPWSTR dst, LPCWSTR src) noexcept {
  if (dst == nullptr) return nullptr;
  std::size_t n = Len(src);
  // memmove allows the two strings to overlap, and the length was taken before anything is
  // written.
  std::memmove(dst, OrEmpty(src), n * sizeof(char16_t));
  dst[n] = 0;
  return dst;
}

LPWSTR lstrcat(LPWSTR dst, LPCWSTR src) noexcept {
  if (dst == nullptr) return nullptr;
  lstrcpy(dst + Len(dst), src);
  return dst;
}

int lstrcmp(LPCWSTR a, LPCWSTR b) noexcept { return CompareUnits(a, b, SIZE_MAX); }
int lstrcmpi(LPCWSTR a, LPCWSTR b) noexcept { return CompareUnitsNoCase(a, b, SIZE_MAX); }

std::size_t _tcslen(const char16_t* s) noexcept { return Len(s); }
int _tcscmp(const char16_t* a, const char16_t* b) noexcept { return CompareUnits(a, b, SIZE_MAX); }
int _tcsncmp(const char16_t* a, const char16_t* b, std::size_t count) noexcept { return CompareUnits(a, b, count); }
int _tcsicmp(const char16_t* a, const char16_t* b) noexcept { return CompareUnitsNoCase(a, b, SIZE_MAX); }
int _tcsnicmp(const char16_t* a, const char16_t* b, std::size_t count) noexcept {
  return CompareUnitsNoCase(a, b, count);
}

const char16_t* _tcschr(const char16_t* s, char16_t ch) noexcept {
  if (s == nullptr) return nullptr;
  for (;; ++s) {
    // The match is tested before the end, so searching for 0 returns the terminator's position.
    if (*s == ch) return s;
    if (*s == 0) return nullptr;
  }
}

const char16_t* _tcsrchr(const char16_t* s, char16_t ch) noexcept {
  if (s == nullptr) return nullptr;
  const char16_t* found = nullptr;
  for (;; ++s) {
    if (*s == ch) found = s;
    if (*s == 0) return found;
  }
}

const char16_t* _tcsstr(const char16_t* s, const char16_t* sub) noexcept {
  if (s == nullptr) return nullptr;
  std::size_t n = Len(sub);
  // An empty or null sub is found at the start of s.
  if (n == 0) return s;
  for (; *s; ++s)
    if (*s == sub[0] && std::char_traits<char16_t>::compare(s, sub, n) == 0) return s;
  return nullptr;
}

const char16_t* _tcspbrk(const char16_t* s, const char16_t* set) noexcept {
  if (s == nullptr) return nullptr;
  for (; *s; ++s)
    if (InSet(*s, set)) return s;
  return nullptr;
}

std::size_t _tcsspn(const char16_t* s, const char16_t* set) noexcept {
  std::size_t n = 0;
  s = OrEmpty(s);
  while (s[n] && InSet(s[n], set)) ++n;
  return n;
}

// InSet is false for the terminator, so the separate s[n] test is what ends this loop.
std::size_t _tcscspn(const char16_t* s, const char16_t* set) noexcept {
  std::size_t n = 0;
  s = OrEmpty(s);
  while (s[n] && !InSet(s[n], set)) ++n;
  return n;
}

char16_t* _tcscpy(char16_t* dst, const char16_t* src) noexcept { return lstrcpy(dst, src); }
char16_t* _tcscat(char16_t* dst, const char16_t* src) noexcept { return lstrcat(dst, src); }

// Writes exactly count units. "abc" with a count of 5 is padded with two zeros, but with a count
// of 3 it gets no terminator.
char16_t* _tcsncpy(char16_t* dst, const char16_t* src, std::size_t count) noexcept {
  if (dst == nullptr) return nullptr;
  src = OrEmpty(src);
  std::size_t i = 0;
  for (; i < count && src[i]; ++i) dst[i] = src[i];
  for (; i < count; ++i) dst[i] = 0;
  return dst;
}

// The copy comes from malloc, so the caller must release it with free.
char16_t* _tcsdup(const char16_t* s) {
  if (s == nullptr) return nullptr;
  std::size_t n = Len(s);
  auto* p = static_cast<char16_t*>(std::malloc((n + 1) * sizeof(char16_t)));
  if (p == nullptr) return nullptr;
  std::memcpy(p, s, (n + 1) * sizeof(char16_t));
  return p;
}

char16_t* _tcsupr(char16_t* s) noexcept {
  if (s)
    for (char16_t* p = s; *p; ++p) *p = pv::ToUpper(*p);
  return s;
}

char16_t* _tcslwr(char16_t* s) noexcept {
  if (s)
    for (char16_t* p = s; *p; ++p) *p = pv::ToLower(*p);
  return s;
}

char16_t* _tcsrev(char16_t* s) noexcept {
  if (s) {
    std::size_t n = Len(s);
    for (std::size_t i = 0; i < n / 2; ++i) std::swap(s[i], s[n - 1 - i]);
  }
  return s;
}

int _tcscpy_s(char16_t* dst, std::size_t size, const char16_t* src) noexcept {
  if (dst == nullptr || size == 0) return EINVAL;
  if (src == nullptr) {
    dst[0] = 0;
    return EINVAL;
  }
  std::size_t n = Len(src);
  if (n + 1 > size) {
    dst[0] = 0;
    return ERANGE;
  }
  std::memmove(dst, src, (n + 1) * sizeof(char16_t));
  return 0;
}

int _tcscat_s(char16_t* dst, std::size_t size, const char16_t* src) noexcept {
  if (dst == nullptr || size == 0) return EINVAL;
  // The search for the end is bounded by size, so an unterminated dst is not read past its buffer.
  std::size_t have = 0;
  while (have < size && dst[have]) ++have;
  if (have == size || src == nullptr) {
    // dst is not terminated inside its buffer, or nothing to add from.
    dst[0] = 0;
    return EINVAL;
  }
  std::size_t n = Len(src);
  // When the result does not fit, the text already in dst is lost too.
  if (have + n + 1 > size) {
    dst[0] = 0;
    return ERANGE;
  }
  std::memmove(dst + have, src, (n + 1) * sizeof(char16_t));
  return 0;
}

int _tcsncpy_s(char16_t* dst, std::size_t size, const char16_t* src, std::size_t count) noexcept {
  if (dst == nullptr || size == 0) return EINVAL;
  if (src == nullptr) {
    dst[0] = 0;
    // Copying nothing from a null source is a success and yields an empty string.
    return count == 0 ? 0 : EINVAL;
  }
  std::size_t n = 0;
  while (n < count && src[n]) ++n;
  if (n + 1 > size) {
    // A count of -1 asks for truncation. With size 4 and "hello" it stores "hel" and returns
    // STRUNCATE, while a count of 5 empties dst and returns ERANGE; a count of 3 fits and returns
    // 0.
    if (count == static_cast<std::size_t>(-1)) {
      std::memmove(dst, src, (size - 1) * sizeof(char16_t));
      dst[size - 1] = 0;
      return STRUNCATE;
    }
    dst[0] = 0;
    return ERANGE;
  }
  std::memmove(dst, src, n * sizeof(char16_t));
  dst[n] = 0;
  return 0;
}

// The terminator must lie within size. If it does not, the string is emptied and EINVAL returned.
int _tcsupr_s(char16_t* s, std::size_t size) noexcept {
  if (s == nullptr || size == 0) return EINVAL;
  for (std::size_t i = 0; i < size; ++i) {
    if (s[i] == 0) return 0;
    s[i] = pv::ToUpper(s[i]);
  }
  s[0] = 0;
  return EINVAL;
}

int _tcslwr_s(char16_t* s, std::size_t size) noexcept {
  if (s == nullptr || size == 0) return EINVAL;
  for (std::size_t i = 0; i < size; ++i) {
    if (s[i] == 0) return 0;
    s[i] = pv::ToLower(s[i]);
  }
  s[0] = 0;
  return EINVAL;
}

// Parses as 32 bits even where long is wider, so "3000000000" gives 2147483647 with ERANGE on
// every platform.
long _tcstol(const char16_t* s, char16_t** end, int base) noexcept {
  return static_cast<long>(ParseSigned<std::int32_t>(s, end, base, true));
}
unsigned long _tcstoul(const char16_t* s, char16_t** end, int base) noexcept {
  return static_cast<unsigned long>(ParseUnsigned<std::uint32_t>(s, end, base));
}
std::int64_t _tcstoi64(const char16_t* s, char16_t** end, int base) noexcept {
  return ParseSigned<std::int64_t>(s, end, base, true);
}
std::uint64_t _tcstoui64(const char16_t* s, char16_t** end, int base) noexcept {
  return ParseUnsigned<std::uint64_t>(s, end, base);
}
// Clamps an out-of-range number without touching errno, and returns 0 for null or text without a
// number.
int _ttoi(const char16_t* s) noexcept { return ParseSigned<std::int32_t>(s, nullptr, 10, false); }
long _ttol(const char16_t* s) noexcept { return ParseSigned<std::int32_t>(s, nullptr, 10, false); }
std::int64_t _ttoi64(const char16_t* s) noexcept { return ParseSigned<std::int64_t>(s, nullptr, 10, false); }

namespace {

// The number is ASCII: copy the ASCII prefix and let the C library parse it
// (in `loc`, or the C run-time locale when null), then map the stop position
// back (one unit per byte).
double ReadDouble(const char16_t* s, char16_t** end, locale_t loc) noexcept {
  // Set before the null test, so end is defined on every path.
  if (end) *end = const_cast<char16_t*>(s);
  if (s == nullptr) return 0.0;
  char small[128];
  std::string big;
  std::size_t n = 0;
  while (s[n] != 0 && s[n] < 0x80) ++n;
  char* text = small;
  // Up to 127 units fit the stack buffer with their terminator; only longer text allocates.
  if (n + 1 > sizeof(small)) {
    big.resize(n + 1);
    text = big.data();
  }
  for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>(s[i]);
  text[n] = 0;
  char* stop = text;
  double v = loc != static_cast<locale_t>(nullptr) ? strtod_l(text, &stop, loc) : std::strtod(text, &stop);
  if (end) *end = const_cast<char16_t*>(s + (stop - text));
  return v;
}

}  // namespace

double _tcstod(const char16_t* s, char16_t** end) noexcept {
  // Opened once and kept. It fixes the decimal point as '.' whatever locale the process has
  // selected.
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return ReadDouble(s, end, cLocale);
}

// Uses the current locale's decimal point: where that is a comma, "1,5" reads as 1.5, while
// _tcstod returns 1 and stops at the comma.
double pv::LocaleStrtod(const char16_t* s, char16_t** end) noexcept {
  return ReadDouble(s, end, static_cast<locale_t>(nullptr));
}

// The C library may set errno for an out-of-range number, so the old value is put back.
double _tstof(const char16_t* s) noexcept {
  int saved = errno;
  double v = _tcstod(s, nullptr);
  errno = saved;
  return v;
}

// The status is dropped; an invalid radix shows only as an empty string in the buffer.
char16_t* _itot(int value, char16_t* buffer, int radix) noexcept {
  WriteSigned(value, 32, buffer, kUnbounded, radix);
  return buffer;
}
char16_t* _ltot(long value, char16_t* buffer, int radix) noexcept {
  WriteSigned(static_cast<std::int32_t>(value), 32, buffer, kUnbounded, radix);
  return buffer;
}
char16_t* _ultot(unsigned long value, char16_t* buffer, int radix) noexcept {
  WriteNumber(static_cast<std::uint32_t>(value), false, buffer, kUnbounded, radix);
  return buffer;
}
char16_t* _i64tot(std::int64_t value, char16_t* buffer, int radix) noexcept {
  WriteSigned(value, 64, buffer, kUnbounded, radix);
  return buffer;
}
char16_t* _ui64tot(std::uint64_t value, char16_t* buffer, int radix) noexcept {
  WriteNumber(value, false, buffer, kUnbounded, radix);
  return buffer;
}
int _itot_s(int value, char16_t* buffer, std::size_t size, int radix) noexcept {
  return WriteSigned(value, 32, buffer, size, radix);
}
int _ltot_s(long value, char16_t* buffer, std::size_t size, int radix) noexcept {
  return WriteSigned(static_cast<std::int32_t>(value), 32, buffer, size, radix);
}
int _ultot_s(unsigned long value, char16_t* buffer, std::size_t size, int radix) noexcept {
  return WriteNumber(static_cast<std::uint32_t>(value), false, buffer, size, radix);
}
int _i64tot_s(std::int64_t value, char16_t* buffer, std::size_t size, int radix) noexcept {
  return WriteSigned(value, 64, buffer, size, radix);
}
int _ui64tot_s(std::uint64_t value, char16_t* buffer, std::size_t size, int radix) noexcept {
  return WriteNumber(value, false, buffer, size, radix);
}

namespace {
// Guards the casts below, which would otherwise fold an int such as 0x10041 onto 'A'. Values
// outside the range, including -1, are returned unchanged by the mappings and fail the tests.
bool IsUnit(int c) noexcept { return c >= 0 && c <= 0xFFFF; }
}  // namespace

int _totupper(int c) noexcept { return IsUnit(c) ? pv::ToUpper(static_cast<char16_t>(c)) : c; }
int _totlower(int c) noexcept { return IsUnit(c) ? pv::ToLower(static_cast<char16_t>(c)) : c; }
int _istspace(int c) noexcept { return IsUnit(c) && pv::IsSpace(static_cast<char16_t>(c)); }
int _istdigit(int c) noexcept { return IsUnit(c) && pv::IsDigit(static_cast<char16_t>(c)); }
int _istalpha(int c) noexcept { return IsUnit(c) && pv::IsAlpha(static_cast<char16_t>(c)); }
int _istalnum(int c) noexcept { return IsUnit(c) && pv::IsAlnum(static_cast<char16_t>(c)); }
int _istupper(int c) noexcept { return IsUnit(c) && pv::IsUpper(static_cast<char16_t>(c)); }
int _istlower(int c) noexcept { return IsUnit(c) && pv::IsLower(static_cast<char16_t>(c)); }
int _istpunct(int c) noexcept { return IsUnit(c) && pv::IsPunct(static_cast<char16_t>(c)); }
int _istxdigit(int c) noexcept { return IsUnit(c) && pv::IsXDigit(static_cast<char16_t>(c)); }

// A value below 0x10000 is not a pointer but a single character, and the result comes back in the
// same form. Null takes this path too and returns null.
LPWSTR CharUpper(LPWSTR s) noexcept {
  auto v = reinterpret_cast<std::uintptr_t>(s);
  if (v >> 16 == 0) return reinterpret_cast<LPWSTR>(static_cast<std::uintptr_t>(pv::ToUpper(static_cast<char16_t>(v))));
  return _tcsupr(s);
}

LPWSTR CharLower(LPWSTR s) noexcept {
  auto v = reinterpret_cast<std::uintptr_t>(s);
  if (v >> 16 == 0) return reinterpret_cast<LPWSTR>(static_cast<std::uintptr_t>(pv::ToLower(static_cast<char16_t>(v))));
  return _tcslwr(s);
}

// Converts exactly length units and does not stop at a 0 among them.
DWORD CharUpperBuff(LPWSTR s, DWORD length) noexcept {
  if (s == nullptr) return 0;
  for (DWORD i = 0; i < length; ++i) s[i] = pv::ToUpper(s[i]);
  return length;
}

DWORD CharLowerBuff(LPWSTR s, DWORD length) noexcept {
  if (s == nullptr) return 0;
  for (DWORD i = 0; i < length; ++i) s[i] = pv::ToLower(s[i]);
  return length;
}

LPWSTR CharNext(LPCWSTR s) noexcept {
  if (s == nullptr || *s == 0) return const_cast<LPWSTR>(s);
  // A surrogate pair is stepped over as one character. Reading s[1] is valid because s[0] is not
  // the terminator.
  if (s[0] >= 0xD800 && s[0] <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF) return const_cast<LPWSTR>(s + 2);
  return const_cast<LPWSTR>(s + 1);
}

LPWSTR CharPrev(LPCWSTR start, LPCWSTR current) noexcept {
  if (start == nullptr || current == nullptr || current <= start) return const_cast<LPWSTR>(start);
  LPCWSTR p = current - 1;
  // The p > start test comes first, so p[-1] never reads before the string. A low surrogate
  // without its high half counts as one step.
  if (p > start && p[0] >= 0xDC00 && p[0] <= 0xDFFF && p[-1] >= 0xD800 && p[-1] <= 0xDBFF) --p;
  return const_cast<LPWSTR>(p);
}

BOOL IsCharAlpha(WCHAR c) noexcept { return pv::IsAlpha(c) ? TRUE : FALSE; }
BOOL IsCharAlphaNumeric(WCHAR c) noexcept { return pv::IsAlnum(c) ? TRUE : FALSE; }
BOOL IsCharUpper(WCHAR c) noexcept { return pv::IsUpper(c) ? TRUE : FALSE; }
BOOL IsCharLower(WCHAR c) noexcept { return pv::IsLower(c) ? TRUE : FALSE; }
