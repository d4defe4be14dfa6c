/*
 * Builds a table of interface colours and gradients from the Windows system colours and the active
 * theme, and supplies the colour arithmetic for it. RefreshColors drives the work: detect the
 * theme, load system colours, copy them into derived entries, blend, enforce contrast, then set
 * the gradients. Its order matters, since later steps read entries that earlier ones wrote. Custom
 * colours live in a parallel array that survives a refresh and takes precedence in GetColor.
 * Distances are measured in a weighted space where green counts most and blue least.
 */
#include "toolkit/common/colormanager.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/base/archive.h"
#include "platform/gdi/syscolors.h"
#include "platform/gdi/wingdi.h"
#include "platform/window/winuser.h"
#include "toolkit/common/winthemewrapper.h"

// ---- colour value types -------------------------------------------------------------------------

void CTKPaintManagerColor::Serialize(CArchive& ar) {
  // The stored order is standard, then custom, each as a DWORD; both branches must keep it or
  // existing archives are misread.
  if (ar.IsStoring()) {
    ar << static_cast<DWORD>(m_clrStandardValue) << static_cast<DWORD>(m_clrCustomValue);
  } else {
    DWORD standard = 0, custom = 0;
    ar >> standard >> custom;
    m_clrStandardValue = standard;
    m_clrCustomValue = custom;
  }
}

void CTKPaintManagerColorGradient::SetStandardColors(COLORREF light, COLORREF dark, float factor) {
  clrLight.SetStandardValue(light);
  clrDark.SetStandardValue(dark);
  fGradientFactor = factor;
}

// Equal ends make a flat fill, so the factor has no visible effect.
void CTKPaintManagerColorGradient::SetStandardColor(COLORREF color) { SetStandardColors(color, color, 0.5f); }

// Takes a snapshot: what the other gradient's GetColor returns now becomes this one's standard
// value, and later changes there do not follow.
void CTKPaintManagerColorGradient::SetStandardFrom(const CTKPaintManagerColorGradient& other) {
  SetStandardColors(other.clrLight.GetColor(), other.clrDark.GetColor(), other.fGradientFactor);
}

void CTKPaintManagerColorGradient::Serialize(CArchive& ar) {
  clrLight.Serialize(ar);
  clrDark.Serialize(ar);
  if (ar.IsStoring()) ar << fGradientFactor;
  else ar >> fGradientFactor;
}

// ---- the weighted colour space -------------------------------------------------------------------

namespace {

// Set only by tests, on the UI thread, before the colours are refreshed.
int g_screenBitsOverride = 0;

// Channel ranges of the weighted space; its diagonal is taken as 442.
constexpr float kRangeR = 195.0f, kRangeG = 390.0f, kRangeB = 65.0f;
// The exact diagonal is the root of 195² + 390² + 65² = 194350, about 440.8, so even white lies
// slightly below this value.
constexpr float kDiagonal = 442.0f;

struct Vec {
  float r, g, b;
};

// White becomes (195, 390, 65) and black the origin, so the length of a vector serves as the
// colour's brightness.
Vec Weighted(COLORREF c) {
  return Vec{GetRValue(c) * kRangeR / 255.0f, GetGValue(c) * kRangeG / 255.0f, GetBValue(c) * kRangeB / 255.0f};
}
float Dot(const Vec& a, const Vec& b) { return a.r * b.r + a.g * b.g + a.b * b.b; }
float Length(const Vec& v) { return std::sqrt(Dot(v, v)); }
// Reflects through the centre of the space: black and white change places, and a second call
// restores the original.
Vec Mirror(const Vec& v) { return Vec{kRangeR - v.r, kRangeG - v.g, kRangeB - v.b}; }

int Channel(float value, float range) {
  value = std::clamp(value, 0.0f, range);
  // Rounds to nearest: 97.5 in a range of 195 is 127.5 and becomes 128. The full range gives
  // 255.5, which truncates to 255.
  int c = static_cast<int>(value * 255.0f / range + 0.5f);
  return std::clamp(c, 0, 255);
}
COLORREF FromWeighted(const Vec& v) { return RGB(Channel(v.r, kRangeR), Channel(v.g, kRangeG), Channel(v.b, kRangeB)); }

// (channel of a) scaled by num/den, per channel, in integers.
COLORREF ScaleChannels(COLORREF c, int num, int den) {
  // Multiplies before dividing to keep precision. den must not be zero, and num / den must not
  // lift a channel past 255; callers that brighten pass the largest channel as den, so that
  // channel becomes exactly num.
  return RGB(GetRValue(c) * num / den, GetGValue(c) * num / den, GetBValue(c) * num / den);
}

// Only A to Z in text are folded and the needle is taken as it is, so it must be given in
// lower-case ASCII.
bool ContainsNoCase(const WCHAR* text, const char* needle) {
  std::u16string lower;
  for (const WCHAR* p = text; *p; ++p) lower += (*p >= u'A' && *p <= u'Z') ? static_cast<WCHAR>(*p + 32) : *p;
  std::u16string n;
  for (const char* p = needle; *p; ++p) n += static_cast<char16_t>(*p);
  return lower.find(n) != std::u16string::npos;
}

// The gradients 0-6 of the Luna colour schemes and their accent (colour 54).
struct LunaGradient {
  COLORREF light;
  COLORREF dark;
  float factor;
};
struct LunaGradients {
  std::array<LunaGradient, 7> gradients;
  COLORREF clrAccent;
};

constexpr LunaGradients kLunaBlueGradients = {{{{RGB(89, 135, 214), RGB(0, 45, 150), 0.5f},
                                                {RGB(158, 190, 245), RGB(196, 218, 250), 0.5f},
                                                {RGB(89, 135, 214), RGB(0, 45, 150), 0.5f},
                                                {RGB(221, 236, 254), RGB(129, 169, 226), 0.75f},
                                                {RGB(227, 239, 255), RGB(135, 173, 228), 0.5f},
                                                {RGB(203, 221, 246), RGB(121, 161, 220), 0.5f},
                                                {RGB(227, 239, 255), RGB(147, 181, 231), 0.5f}}},
                                              RGB(0, 45, 150)};
constexpr LunaGradients kLunaOliveGradients = {{{{RGB(175, 192, 130), RGB(99, 122, 68), 0.5f},
                                                 {RGB(217, 217, 167), RGB(242, 241, 228), 0.5f},
                                                 {RGB(120, 142, 111), RGB(73, 91, 67), 0.5f},
                                                 {RGB(244, 247, 222), RGB(183, 198, 145), 0.3f},
                                                 {RGB(255, 255, 237), RGB(184, 199, 146), 0.3f},
                                                 {RGB(230, 230, 209), RGB(164, 180, 120), 0.3f},
                                                 {RGB(236, 240, 213), RGB(194, 206, 159), 0.5f}}},
                                               RGB(96, 128, 88)};
constexpr LunaGradients kLunaSilverGradients = {{{{RGB(168, 167, 191), RGB(112, 111, 145), 0.5f},
                                                  {RGB(215, 215, 229), RGB(243, 243, 247), 0.5f},
                                                  {RGB(168, 167, 191), RGB(119, 118, 151), 0.5f},
                                                  {RGB(249, 249, 255), RGB(156, 155, 183), 0.75f},
                                                  {RGB(249, 249, 255), RGB(159, 157, 185), 0.75f},
                                                  {RGB(215, 215, 226), RGB(128, 126, 158), 0.75f},
                                                  {RGB(233, 231, 241), RGB(186, 185, 205), 0.5f}}},
                                                RGB(124, 124, 148)};

// Overwrites gradients 0 to 6 only; g must have room for them. Entries from 7 on keep what the
// constructor set.
void ApplyLunaGradients(const LunaGradients& scheme, CTKPaintManagerColorGradient* g, COLORREF& clrAccent) {
  for (std::size_t i = 0; i < scheme.gradients.size(); ++i)
    g[i].SetStandardColors(scheme.gradients[i].light, scheme.gradients[i].dark, scheme.gradients[i].factor);
  clrAccent = scheme.clrAccent;
}

}  // namespace

// Lets comparisons against a squared threshold do without the root.
float CTKColorManager::ColorDistanceSquared(COLORREF a, COLORREF b) {
  Vec va = Weighted(a), vb = Weighted(b);
  Vec d{va.r - vb.r, va.g - vb.g, va.b - vb.b};
  return Dot(d, d);
}

float CTKColorManager::ColorDistance(COLORREF a, COLORREF b) { return std::sqrt(ColorDistanceSquared(a, b)); }

// Dark colours need more distance to look different: the factor falls from 2 at brightness 0 to 1
// at 220 and beyond. A threshold of 50 gives 100 at 0, 75 at 110 and 50 from 220 up.
float CTKColorManager::ScaleThreshold(int brightness, int threshold) {
  return (2.0f - static_cast<float>(std::min(brightness, 220)) / 220.0f) * static_cast<float>(threshold);
}

BOOL CTKColorManager::AreColorsDistinct(COLORREF a, COLORREF b, BOOL scaled, float threshold) {
  float s = threshold;
  // Brightness is that of a alone, so swapping the colours can change a scaled answer. The scaled
  // path also drops any fraction of the threshold.
  if (scaled) s = ScaleThreshold(static_cast<int>(ColorDistance(a, 0)), static_cast<int>(threshold));
  return ColorDistanceSquared(a, b) > s * s;
}

// Moves color along the line joining it to black, or to white, until it lies at the scaled
// threshold from reference. Staying on that line keeps the tint while the brightness changes.
COLORREF CTKColorManager::SeparateColor(COLORREF reference, COLORREF color, float threshold) {
  Vec a = Weighted(reference), b = Weighted(color);
  float lengthA = Length(a), lengthB = Length(b);
  float s = ScaleThreshold(static_cast<int>(lengthA), static_cast<int>(threshold));
  // A color brighter than the reference goes darker only if there is no room above: with s = 50, a
  // reference at 400 exceeds 442 - 50 = 392. A color no brighter goes darker only if the reference
  // is farther than s from black.
  bool darken = lengthA < lengthB ? (kDiagonal - s < lengthA) : (s < lengthA);
  if (!darken) {
    // Mirrored, moving toward the origin moves toward white.
    a = Mirror(a);
    b = Mirror(b);
  }
  // Black, or white once mirrored, has length zero; the floor avoids dividing by it, and the
  // result is that same colour again.
  float normB = std::max(Length(b), 0.001f);
  // along is how far down the line the point nearest to the reference lies, and perp is the gap
  // between that point and the reference.
  float dot = Dot(a, b);
  float along = dot / normB;
  float k = dot / (normB * normB);
  Vec perp{k * b.r - a.r, k * b.g - a.g, k * b.b - a.b};
  // A colour farther from the line than the threshold has no point at that
  // distance: take the nearest one instead of the root of a negative number.
  float rest = std::max(s * s - Dot(perp, perp), 0.0f);
  // Of the two points at distance s, takes the one nearer the origin. With along = 300, a gap of
  // 30 and s = 50, the root is 40 and the length 260.
  float length = along - std::sqrt(rest);
  Vec result{b.r * length / normB, b.g * length / normB, b.b * length / normB};
  if (!darken) result = Mirror(result);
  return FromWeighted(result);
}

// Expects the two colours to be farther apart than the scaled threshold, which callers establish
// with AreColorsDistinct; otherwise f turns negative and the colour moves away.
COLORREF CTKColorManager::PullColorCloser(COLORREF reference, COLORREF color, float threshold) {
  float d = ColorDistance(reference, color);
  // Identical colours give no direction to move in and would divide by zero below.
  if (d <= 0.0f) return color;
  Vec a = Weighted(reference), b = Weighted(color);
  float s = ScaleThreshold(static_cast<int>(Length(a)), static_cast<int>(threshold));
  // The share of the way to travel: at distance 100 with s = 60 it is 0.4, which leaves 60.
  float f = (d - s) / d;
  return FromWeighted(Vec{b.r + (a.r - b.r) * f, b.g + (a.g - b.g) * f, b.b + (a.b - b.b) * f});
}

namespace {
double RelativeLuminance(COLORREF clr) {
  // Each channel's linear light, worked out once: the search for a readable
  // grey asks for thousands of contrasts.
  static const std::array<double, 256> kLinear = [] {
    std::array<double, 256> table{};
    for (int v = 0; v < 256; ++v) {
      const double s = v / 255.0;
      // The sRGB transfer curve: values up to 10 take the linear part, since 10 / 255 is about
      // 0.0392, and brighter ones the power curve.
      table[static_cast<size_t>(v)] = s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    }
    return table;
  }();
  return 0.2126 * kLinear[GetRValue(clr)] + 0.7152 * kLinear[GetGValue(clr)] + 0.0722 * kLinear[GetBValue(clr)];
}
}  // namespace

// Order does not matter. Equal colours give 1; black against white gives 1.05 / 0.05 = 21, the
// maximum.
double CTKColorManager::ContrastRatio(COLORREF a, COLORREF b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Steps a grey level one at a time until its contrast reaches the goal against every face, not
// just the average one.
COLORREF CTKColorManager::ReadableGrey(const COLORREF* faces, int count, COLORREF clrGrey, double goal) {
  if (!faces || count <= 0) return clrGrey;
  double fMean = 0;
  for (int i = 0; i < count; ++i) fMean += RelativeLuminance(faces[i]) / count;
  // Compares the contrast black would have with the mean luminance against that of white, and
  // heads for the better. A mean of 0.5 gives 11 against about 1.9, so the grey darkens.
  const bool bDarken = (fMean + 0.05) / 0.05 >= 1.05 / (fMean + 0.05);
  auto readable = [&](int v) {
    return std::all_of(faces, faces + count, [&](COLORREF clr) { return ContrastRatio(RGB(v, v, v), clr) >= goal; });
  };
  // Only the red channel sets the starting level, so a tinted input comes back neutral. The search
  // ends at 0 or 255 even if the goal is out of reach.
  int v = GetRValue(clrGrey);
  while (!readable(v) && v > 0 && v < 255) v += bDarken ? -1 : 1;
  return RGB(v, v, v);
}

// The weight is the share of a: a percentage below 100, tenths of a percent from 100 up. So 30
// means 30 %, 165 means 16.5 %, and 100 means 10 %. Half the divisor is added to round to nearest.
COLORREF CTKColorManager::MixColors(COLORREF a, COLORREF b, int weight) {
  const int d = weight < 100 ? 100 : 1000;
  auto mix = [&](int x, int y) { return (weight * x + (d - weight) * y + d / 2) / d; };
  return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

// Zero or less removes the override. Colours already computed stay until the next refresh.
void CTKColorManager::SetScreenBitsForTests(int bitsPerPixel) { g_screenBitsOverride = bitsPerPixel; }

// True for 8 bits per pixel or fewer. A given device context is asked directly and ignores the
// test override; without any screen, 32 bits are assumed.
BOOL CTKColorManager::IsLowResolution(HDC hdc) {
  int bits = 0;
  if (hdc) {
    bits = ::GetDeviceCaps(hdc, BITSPIXEL);
  } else if (g_screenBitsOverride > 0) {
    bits = g_screenBitsOverride;
  } else {
    HDC screen = ::GetScreenDC();
    bits = screen ? ::GetDeviceCaps(screen, BITSPIXEL) : 32;
  }
  return bits >= 1 && bits <= 8;
}

// ---- the manager ------------------------------------------------------------------------------------

CTKColorManager::CTKColorManager() {
  // Must come before RefreshColors, which reads custom values through GetColor; any other content
  // would pass for a custom colour.
  for (COLORREF& custom : m_arrCustomColors) custom = CTKPaintManagerColor::kNone;
  RefreshColors();
  m_arrGradients[7].SetStandardColors(RGB(255, 213, 140), RGB(255, 173, 85), 0.5f);
  m_arrGradients[8].SetStandardColors(RGB(254, 142, 75), RGB(255, 207, 139), 0.5f);
  m_arrGradients[9].SetStandardColors(RGB(255, 242, 200), RGB(255, 212, 151), 0.5f);
}

COLORREF CTKColorManager::GetColor(int index) const {
  // An index outside the table is returned as a colour value, so callers may pass either a table
  // index or a literal colour.
  if (index < 0 || index >= kColorCount) return static_cast<COLORREF>(index);
  return m_arrCustomColors[index] != CTKPaintManagerColor::kNone ? m_arrCustomColors[index] : m_arrColors[index];
}

// Passing kNone removes the custom colour. Entries derived from this one change only at the next
// RefreshColors.
void CTKColorManager::SetColor(int index, COLORREF color) {
  if (index >= 0 && index < kColorCount) m_arrCustomColors[index] = color;
}

const TKSchemeTableEntries* TKSchemeTableEntriesOf(TKColorScheme scheme) {
  // In the order of kIndexes: 32, 50 and 37 share one value.
  static constexpr TKSchemeTableEntries kBlue = {
      {RGB(39, 65, 118), RGB(106, 140, 203), RGB(109, 150, 208), RGB(246, 246, 246), RGB(0, 45, 150),
       RGB(255, 238, 194), RGB(0, 0, 128), RGB(0, 0, 128), RGB(0, 0, 128), RGB(254, 128, 62), RGB(255, 192, 111),
       RGB(0, 0, 0)}};
  static constexpr TKSchemeTableEntries kOlive = {
      {RGB(81, 94, 51), RGB(96, 128, 88), RGB(159, 174, 122), RGB(244, 244, 238), RGB(117, 141, 94),
       RGB(255, 238, 194), RGB(63, 93, 56), RGB(63, 93, 56), RGB(63, 93, 56), RGB(254, 128, 62), RGB(255, 192, 111),
       RGB(0, 0, 0)}};
  static constexpr TKSchemeTableEntries kSilver = {
      {RGB(84, 84, 117), RGB(110, 109, 143), RGB(168, 167, 190), RGB(253, 250, 255), RGB(124, 124, 148),
       RGB(255, 238, 194), RGB(75, 75, 111), RGB(75, 75, 111), RGB(75, 75, 111), RGB(254, 128, 62), RGB(255, 192, 111),
       RGB(0, 0, 0)}};
  // Schemes without a table give null, so callers must test for it; any remaining scheme shares
  // the blue one. The tables are static and must not be freed.
  if (!TKHasSchemeColors(scheme)) return nullptr;
  if (scheme == TKColorScheme::LunaOlive) return &kOlive;
  if (scheme == TKColorScheme::LunaSilver) return &kSilver;
  return &kBlue;
}

std::optional<TKColorScheme> TKColorSchemeFromNumber(int nScheme) {
  // 7 is a second number for Auto, tested first so that the range check cannot reject it.
  if (nScheme == 7) return TKColorScheme::Auto;
  if (nScheme < TKColorSchemeNumber(TKColorScheme::None) || nScheme > TKColorSchemeNumber(TKColorScheme::Auto))
    return std::nullopt;
  return static_cast<TKColorScheme>(nScheme);
}

// Auto means "follow detection"; DetectTheme itself never returns Auto, so neither does this
// method.
TKColorScheme CTKColorManager::GetCurrentTheme() const {
  return m_chosenScheme != TKColorScheme::Auto ? m_chosenScheme : m_detectedScheme;
}

void CTKColorManager::SetCurrentTheme(TKColorScheme scheme) {
  m_chosenScheme = scheme;
  RefreshColors();
}

// Changes only the gradients and their accent colour; GetCurrentTheme goes on reporting the
// scheme.
void CTKColorManager::DisableLunaColors(BOOL bDisable) {
  m_bDisableLunaColors = bDisable;
  RefreshColors();
}

TKColorScheme CTKColorManager::DetectTheme() {
  CTKWinThemeWrapper wrapper;
  if (!wrapper.IsThemeActive()) return TKColorScheme::None;
  if (IsLowResolution(nullptr)) return TKColorScheme::None;
  WCHAR file[260] = {}, color[260] = {}, size[260] = {};
  if (FAILED(wrapper.GetCurrentThemeName(file, 260, color, 260, size, 260))) return TKColorScheme::None;
  // Guarantees that the scans below find an end; size is never read and needs none.
  file[259] = color[259] = 0;
  // The theme file may come with its path, hence the substring search, while the colour scheme
  // name has to match in full.
  if (ContainsNoCase(file, "luna.msstyles") || ContainsNoCase(file, "winxp.luna.cjstyles")) {
    std::u16string name;
    for (const WCHAR* p = color; *p; ++p) name += (*p >= u'A' && *p <= u'Z') ? static_cast<WCHAR>(*p + 32) : *p;
    if (name == u"normalcolor") return TKColorScheme::LunaBlue;
    if (name == u"homestead") return TKColorScheme::LunaOlive;
    if (name == u"metallic") return TKColorScheme::LunaSilver;
    return TKColorScheme::None;
  }
  // Royale and Aero count only when their flags allow it; otherwise they are treated as no known
  // theme.
  if (m_bAllowRoyale && (ContainsNoCase(file, "royale.msstyles") || ContainsNoCase(file, "winxp.royale.cjstyles")))
    return TKColorScheme::Royale;
  if (m_bAllowAero && ContainsNoCase(file, "aero.msstyles")) return TKColorScheme::Aero;
  return TKColorScheme::None;
}

void CTKColorManager::RefreshSysColors() {
  m_arrColors[0] = 0;
  // Entries 1 to 29 share the numbers of the Windows COLOR_ constants: 5 is the window background,
  // 13 the highlight, 15 the button face, 16 its shadow and 18 its text.
  for (int i = 1; i <= 29; ++i) m_arrColors[i] = ::GetSysColor(i);
}

// Gives every entry from 30 to 61 a plain system colour, so none keeps a value from the previous
// refresh. Needs RefreshSysColors first.
void CTKColorManager::SetDefaultDerivedColors() {
  COLORREF* c = m_arrColors;
  const COLORREF face = c[15], shadow = c[16];
  for (int i : {30, 51, 53, 55, 56}) c[i] = face;
  for (int i : {34, 38, 39, 40, 42, 43, 48, 52, 54, 57, 60, 61}) c[i] = shadow;
  c[31] = c[36] = c[41] = c[5];
  c[32] = c[33] = c[37] = c[50] = c[13];
  c[35] = c[58] = c[17];
  c[44] = c[8];
  c[45] = c[7];
  c[46] = c[18];
  c[47] = c[49] = c[14];
  c[59] = 0;
}

void CTKColorManager::RefreshColors() {
  // Stored before the gradients are set, because they pick their scheme through GetCurrentTheme.
  m_detectedScheme = DetectTheme();
  const BOOL low = IsLowResolution(nullptr);
  RefreshSysColors();
  SetDefaultDerivedColors();
  // With 256 colours or fewer the plain system copies stay final; blending and contrast correction
  // are skipped.
  if (low) {
    RefreshGradientColors();
    return;
  }
  COLORREF* c = m_arrColors;
  const COLORREF white = RGB(255, 255, 255);
  // Recognises a black face with white text, or the reverse. Blends would turn these into greys,
  // so system colours are assigned directly.
  const bool highContrast = (c[15] == 0 && c[18] == white) || (c[15] == white && c[18] == 0);
  if (highContrast) {
    c[31] = c[13];
    c[36] = c[13];
    c[45] = c[14];
    c[32] = c[18];
    c[37] = c[18];
    c[50] = c[13];
    c[43] = c[18];
    c[38] = c[18];
  } else {
    struct Mix {
      int d, a, b, w;
    };
    // Each row sets d to a share w of a over b. No row reads an entry that another row writes, so
    // their order is free. The first, with window 255 and face 240, gives (165 * 255 + 835 * 240 +
    // 500) / 1000 = 242.
    static const Mix kMixes[] = {{30, 5, 15, 165}, {31, 13, 5, 30}, {33, 13, 5, 50}, {41, 15, 5, 143},
                                 {35, 17, 5, 70},  {38, 16, 5, 75}, {39, 16, 5, 70}, {43, 46, 16, 20},
                                 {61, 46, 16, 15}, {40, 16, 5, 90}, {42, 15, 16, 90}};
    for (const Mix& m : kMixes) c[m.d] = MixColors(c[m.a], c[m.b], m.w);
  }

  // Limits how far entry 30 may stray from the button face, before the checks below use it as a
  // base.
  if (AreColorsDistinct(c[15], c[30], TRUE, 35)) c[30] = PullColorCloser(c[15], c[30], 35);

  struct Contrast {
    int d, base, other, t;
  };
  // Where base and other are too close, d receives other moved away from base. Row order matters:
  // 31 and 33 are corrected before they serve as bases for 45, 37 and 47. The row for 32 differs
  // in testing entry 13, not 32 itself.
  static const Contrast kChecks[] = {{31, 30, 31, 50},  {32, 30, 13, 100}, {33, 30, 33, 30},  {35, 41, 35, 80},
                                     {37, 33, 37, 100}, {38, 30, 38, 85},  {39, 30, 39, 50},  {43, 41, 43, 100},
                                     {61, 30, 61, 100}, {40, 30, 40, 80},  {44, 41, 44, 180}, {45, 31, 45, 180},
                                     {46, 30, 46, 180}, {47, 33, 47, 180}};
  for (const Contrast& k : kChecks) {
    const float t = static_cast<float>(k.t);
    if (!AreColorsDistinct(c[k.base], c[k.other], TRUE, t)) c[k.d] = SeparateColor(c[k.base], c[k.other], t);
  }

  // The table gave entry 35 a minimum distance from 41; this sets the maximum.
  if (AreColorsDistinct(c[41], c[35], TRUE, 145)) c[35] = PullColorCloser(c[41], c[35], 145);

  // Recomputed from the adjusted entry 30. Each share is truncated on its own, so three channels
  // of 255 give 127 + 102 + 25 = 254.
  if (!highContrast) {
    auto part = [&](int x, int y, int z) { return x * 50 / 100 + y * 40 / 100 + z * 10 / 100; };
    c[36] = RGB(part(GetRValue(c[30]), GetRValue(c[5]), GetRValue(c[13])),
                part(GetGValue(c[30]), GetGValue(c[5]), GetGValue(c[13])),
                part(GetBValue(c[30]), GetBValue(c[5]), GetBValue(c[13])));
  }

  const COLORREF face = c[15];
  const int m = std::max({GetRValue(face), GetGValue(face), GetBValue(face)});
  // Raises the brightest channel by 35, at most to 255, and the others in proportion: (200, 180,
  // 160) becomes (235, 211, 188). A black face has no proportion to keep and would divide by zero.
  c[48] = m == 0 ? RGB(35, 35, 35) : ScaleChannels(face, m + std::min(35, 255 - m), m);
  if (face == 0) {
    c[49] = RGB(127, 127, 127);
  } else {
    const COLORREF shadow = c[16];
    const int n = std::max({GetRValue(shadow), GetGValue(shadow), GetBValue(shadow)});
    // The same idea downward: the shadow's brightest channel drops by 43, not below 0, so a grey
    // of 128 becomes 85.
    c[49] = n == 0 ? 0 : ScaleChannels(shadow, std::max(n - 43, 0), n);
  }
  // Three quarters of entry 31, taken once the contrast checks have settled it.
  c[34] = ScaleChannels(c[31], 3, 4);
  // Replaces the system's own colour 22 with the face lightened by 15 per channel.
  c[22] = RGB(std::min(GetRValue(face) + 15, 255), std::min(GetGValue(face) + 15, 255),
              std::min(GetBValue(face) + 15, 255));

  // Entries 53 and 58 go through GetColor and so follow custom colours set for 30 and 40; entry 60
  // takes the computed 40.
  c[53] = GetColor(30);
  c[58] = GetColor(40);
  c[60] = c[40];

  RefreshGradientColors();

  CTKWinThemeWrapper tree;
  tree.OpenThemeData(nullptr, u"TREEVIEW");
  if (tree.IsAppThemed()) {
    COLORREF border = 0;
    // Entry 57 keeps the shadow colour unless the tree view theme supplies a border colour.
    if (SUCCEEDED(tree.GetThemeColor(0, 0, TMT_BORDERCOLOR, &border))) c[57] = border;
  }
}

void CTKColorManager::RefreshGradientColors() {
  const COLORREF* c = m_arrColors;
  CTKPaintManagerColorGradient* g = m_arrGradients;
  // Disabling the Luna colours overrides even an explicitly chosen scheme.
  const TKColorScheme theme = m_bDisableLunaColors ? TKColorScheme::None : GetCurrentTheme();
  switch (theme) {
    case TKColorScheme::LunaBlue:
    case TKColorScheme::Royale:
    case TKColorScheme::Aero:
      ApplyLunaGradients(kLunaBlueGradients, g, m_arrColors[54]);
      break;
    case TKColorScheme::LunaOlive:
      ApplyLunaGradients(kLunaOliveGradients, g, m_arrColors[54]);
      break;
    case TKColorScheme::LunaSilver:
      ApplyLunaGradients(kLunaSilverGradients, g, m_arrColors[54]);
      break;
    default:
      // Without a scheme the gradients come from window, face and shadow colours, and entry 54
      // keeps the default from SetDefaultDerivedColors, which must therefore have run before.
      g[0].SetStandardColors(c[16], c[16], 0.5f);
      g[1].SetStandardColors(c[15], MixColors(c[15], c[5], 215), 0.5f);
      g[2].SetStandardColors(c[15], c[16], 0.5f);
      g[3].SetStandardColors(MixColors(c[15], c[5], 205), c[15], 0.5f);
      g[4].SetStandardColors(MixColors(c[15], c[5], 145), MixColors(c[15], c[5], 93), 0.5f);
      g[5].SetStandardColors(MixColors(c[15], c[5], 40), MixColors(c[15], c[16], 95), 0.5f);
      g[6].SetStandardColors(MixColors(c[15], c[5], 165), MixColors(c[15], c[5], 42), 0.5f);
      break;
  }
  // Comes after the switch because a chosen scheme still applies on a low-colour screen; gradients
  // 1 and 3 then become flat.
  if (IsLowResolution(nullptr)) {
    g[3].SetStandardColor(c[15]);
    g[1].SetStandardColor(c[15]);
  }
}

// Built on the first call, which already runs a full refresh. The function keeps ownership;
// callers must not delete the pointer.
CTKColorManager* GetColorManager() {
  static CTKColorManager manager;
  return &manager;
}

void RefreshColorManager() { GetColorManager()->RefreshColors(); }
