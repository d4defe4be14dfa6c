// Contrast of two colours as readers judge it: the relative luminance of
// each (sRGB) and their ratio, 1 (same) to 21 (black on white).
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/gdi/wingdi.h"

namespace pvtest {

inline double Luminance(COLORREF c) {
  auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(GetRValue(c)) + 0.7152 * channel(GetGValue(c)) + 0.0722 * channel(GetBValue(c));
}

inline double Contrast(COLORREF a, COLORREF b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace pvtest
