// What the gradient looks' files share (Office 2003 and the looks built on
// it): a gradient's colours as one value, setting a gradient from it, table
// entries set from parallel tables, and the colour schemes they tell apart.
// Included by those .cpp files only.
#pragma once

#include "toolkit/common/colormanager.h"
#include "toolkit/themes/paintmanager.h"

namespace tkgradientlook {

inline constexpr TKColorScheme kSchemeBlue = TKColorScheme::LunaBlue;
inline constexpr TKColorScheme kSchemeOlive = TKColorScheme::LunaOlive;
inline constexpr TKColorScheme kSchemeSilver = TKColorScheme::LunaSilver;
inline constexpr TKColorScheme kSchemeRoyale = TKColorScheme::Royale;
inline constexpr TKColorScheme kSchemeAero = TKColorScheme::Aero;

// Shadows under popups always.
inline constexpr DWORD kShadowUnderPopups = 1;

struct Gradient {
  COLORREF light;
  COLORREF dark;
  float factor = 0.5f;
};

inline void Set(CTKPaintManagerColorGradient& g, const Gradient& v) { g.SetStandardColors(v.light, v.dark, v.factor); }
inline void Set(CTKPaintManagerColorGradient& g, COLORREF light, COLORREF dark, float factor = 0.5f) {
  g.SetStandardColors(light, dark, factor);
}

template <int N>
void SetEntries(CTKPaintManager* pLook, const int (&indexes)[N], const COLORREF (&colors)[N]) {
  pLook->SetColorTableEntries(N, indexes, colors);
}

}  // namespace tkgradientlook
