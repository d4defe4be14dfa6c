#include "toolkit/commandbars/twips.h"

#include <cmath>

#include "platform/base/wstr.h"

namespace {

bool IsBlank(TCHAR c) { return c == u' ' || c == u'\t'; }

}  // namespace

CString FormatTwips(int nTwips) {
  CString strText;
  if (nTwips < 0) return strText;
  // In half points, rounded; 64-bit so that the largest int does not overflow.
  const long long nHalfPoints = (static_cast<long long>(nTwips) + 5) / 10;
  if (nHalfPoints % 2 == 0) strText.Format(u"%i", static_cast<int>((static_cast<long long>(nTwips) + 5) / 20));
  else strText.Format(u"%.1f", static_cast<double>(nHalfPoints) / 2.0);
  return strText;
}

int ParseTwips(LPCTSTR lpszText) {
  if (!lpszText) return kTKTwipsEmpty;
  const TCHAR* p = lpszText;
  while (IsBlank(*p)) ++p;
  if (*p == 0) return kTKTwipsEmpty;
  // The number reader skips other white space too; only blanks and tabs may lead.
  if (*p == u'\n' || *p == u'\r' || *p == u'\v' || *p == u'\f') return kTKTwipsInvalid;
  TCHAR* pEnd = nullptr;
  const double dPoints = pv::LocaleStrtod(p, &pEnd);
  if (pEnd == p) return kTKTwipsInvalid;
  const TCHAR* q = pEnd;
  while (IsBlank(*q)) ++q;
  if (*q != 0) return kTKTwipsInvalid;
  if (std::isnan(dPoints)) return kTKTwipsInvalid;
  if (dPoints < 0) return 0;
  const double dTwips = dPoints * 20.0;
  // Converting a value an int cannot hold is undefined; such sizes are just too large.
  if (!(dTwips < 2147483648.0)) return kTKTwipsTooLarge;
  return static_cast<int>(dTwips);
}
