/*
 * Cuts a printf-style format into plain text and single conversions and formats each conversion by
 * itself. Walk copies the text and passes each valid result of ReadSpec to a callback; when the
 * conversion is invalid or the callback refuses it, the original characters are appended instead.
 * TKFormatNumber and TKFormatText differ in that callback. TKReportTextToNumber goes the other
 * way, from text to number.
 */
#include "toolkit/report/reportformat.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include "toolkit/common/resourcemanager.h"

namespace {

constexpr int kMaxWidth = 512;

enum class Kind { Floating, Integer, Unsigned, String, Other };

// The conversion letters of each kind; any other letter is Kind::Other.
constexpr std::pair<std::u16string_view, Kind> kConversionKinds[] = {
    {u"fFeEgGaA", Kind::Floating}, {u"di", Kind::Integer}, {u"uxXo", Kind::Unsigned}, {u"sS", Kind::String}};

struct Spec {
  std::u16string flags;  // flags, width and precision as written
  char16_t conversion = 0;
  Kind kind = Kind::Other;
  int end = 0;  // index after the conversion
  bool valid = false;
};

// Reads the conversion that starts at format[start] == '%'.
Spec ReadSpec(const char16_t* format, int start) {
  Spec spec;
  int i = start + 1;
  // Characters from 128 up are tested as 'x', which is no flag; narrowed directly, U+012D would
  // become '-' and pass.
  while (format[i] && std::strchr("-+ #0", static_cast<char>(format[i] < 128 ? format[i] : 'x'))) {
    spec.flags += format[i++];
  }
  auto readNumber = [&](bool& ok) {
    long value = 0;
    while (format[i] >= u'0' && format[i] <= u'9') {
      value = value * 10 + (format[i] - u'0');
      // 512 passes and 513 does not, but the digits are still consumed so that the copied text
      // covers the whole conversion.
      if (value > kMaxWidth) ok = false;
      spec.flags += format[i++];
    }
  };
  bool ok = true;
  if (format[i] == u'*') ok = false;
  readNumber(ok);
  if (format[i] == u'.') {
    spec.flags += format[i++];
    if (format[i] == u'*') ok = false;
    readNumber(ok);
  }
  // Size prefixes are dropped: the argument is passed at the size chosen here.
  for (;;) {
    char16_t c = format[i];
    if (c == u'h' || c == u'l' || c == u'L' || c == u'w' || c == u'z' || c == u't' || c == u'j' || c == u'q') {
      ++i;
    } else if (c == u'I') {
      ++i;
      if ((format[i] == u'3' && format[i + 1] == u'2') || (format[i] == u'6' && format[i + 1] == u'4')) i += 2;
    } else {
      break;
    }
  }
  spec.conversion = format[i];
  for (const auto& [letters, kind] : kConversionKinds)
    if (spec.conversion && letters.find(spec.conversion) != std::u16string_view::npos) spec.kind = kind;
  // When the format ends inside a conversion, end stays on the terminator, so Walk stops there
  // instead of stepping past it.
  spec.end = spec.conversion ? i + 1 : i;
  spec.valid = ok && spec.kind != Kind::Other;
  return spec;
}

// Converting NaN or a value outside the range of long long is undefined in C++, so these are
// answered before the cast. Within the range -2.7 gives -2.
long long Truncate(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9.2e18) return std::numeric_limits<long long>::max();
  if (value <= -9.2e18) return std::numeric_limits<long long>::min();
  return static_cast<long long>(value);
}

template <class OnSpec>
CString Walk(LPCTSTR format, OnSpec onSpec) {
  CString out;
  if (!format) return out;
  const char16_t* f = format;
  int i = 0;
  while (f[i]) {
    if (f[i] != u'%') {
      out += f[i++];
      continue;
    }
    if (f[i + 1] == u'%') {
      out += u'%';
      i += 2;
      continue;
    }
    Spec spec = ReadSpec(f, i);
    if (!spec.valid || !onSpec(spec, out)) out.Append(f + i, spec.end - i);
    i = spec.end;
  }
  return out;
}

}  // namespace

CString TKFormatNumber(LPCTSTR format, double value) {
  return Walk(format, [value](const Spec& spec, CString& out) {
    CString piece;
    std::u16string one = u"%" + spec.flags;
    switch (spec.kind) {
      case Kind::Floating:
        one += spec.conversion;
        piece.Format(one.c_str(), value);
        break;
      case Kind::Integer:
      case Kind::Unsigned:
        // The prefix matches the long long argument: "%05hd" with 42.9 is rebuilt as "%05lld" and
        // gives 00042.
        one += u"ll";
        one += spec.conversion;
        piece.Format(one.c_str(), Truncate(value));
        break;
      case Kind::String: {
        CString text;
        // A precision cuts the finished text: "%.3s" with 12.5 takes three characters of
        // "12.500000" and gives "12.".
        text.Format(u"%f", value);
        one += u's';
        piece.Format(one.c_str(), text.GetString());
        break;
      }
      default:
        return false;
    }
    out += piece;
    return true;
  });
}

CString TKFormatText(LPCTSTR format, LPCTSTR text) {
  return Walk(format, [text](const Spec& spec, CString& out) {
    if (spec.kind != Kind::String) return false;
    CString piece;
    std::u16string one = u"%" + spec.flags + u"s";
    piece.Format(one.c_str(), text ? text : u"");
    out += piece;
    return true;
  });
}

double TKReportTextToNumber(LPCTSTR text) {
  CString value(text ? text : u"");
  const char* locale = std::setlocale(LC_NUMERIC, nullptr);
  // "1,5" becomes "1.5", but "1,234.5" becomes "1.234.5", which atof reads as 1.234.
  if (!locale || std::strcmp(locale, "C") == 0) value.Replace(u',', u'.');
  CTKNarrowString narrow(value);
  return narrow.c_str() ? std::atof(narrow.c_str()) : 0.0;
}
