// The toolkit's colours: one process-wide table of system colours, colours
// derived from them and ten gradients, which follow the active visual style
// (Luna blue, olive or silver, Royale, Aero); and the colour value types of
// the paint managers.
#pragma once

#include <optional>

#include "platform/base/cmdtarget.h"
#include "platform/base/wintypes.h"

class CArchive;

// A colour that follows a standard value (set by a theme) unless a custom
// value overrides it; -1 means unset.
class CTKPaintManagerColor {
 public:
  CTKPaintManagerColor() = default;
  explicit CTKPaintManagerColor(COLORREF standard) : m_clrStandardValue(standard) {}
  virtual ~CTKPaintManagerColor() = default;
  CTKPaintManagerColor(const CTKPaintManagerColor&) = default;
  CTKPaintManagerColor& operator=(const CTKPaintManagerColor&) = default;

  COLORREF GetColor() const { return m_clrCustomValue != kNone ? m_clrCustomValue : m_clrStandardValue; }
  operator COLORREF() const { return GetColor(); }  // NOLINT
  COLORREF GetStandardColor() const { return m_clrStandardValue; }
  void SetStandardValue(COLORREF color) { m_clrStandardValue = color; }
  void SetCustomValue(COLORREF color) { m_clrCustomValue = color; }
  BOOL IsCustomValue() const { return m_clrCustomValue != kNone; }
  BOOL IsDefaultValue() const { return !IsCustomValue(); }
  void SetDefaultValue() { m_clrCustomValue = kNone; }

  virtual void Serialize(CArchive& ar);

  static constexpr COLORREF kNone = static_cast<COLORREF>(-1);

 protected:
  COLORREF m_clrStandardValue = kNone;
  COLORREF m_clrCustomValue = kNone;
};

// A two-colour gradient with a mixing factor.
class CTKPaintManagerColorGradient {
 public:
  CTKPaintManagerColorGradient() = default;
  virtual ~CTKPaintManagerColorGradient() = default;
  CTKPaintManagerColorGradient(const CTKPaintManagerColorGradient&) = default;
  CTKPaintManagerColorGradient& operator=(const CTKPaintManagerColorGradient&) = default;

  void SetStandardColors(COLORREF light, COLORREF dark, float factor = 0.5f);
  void SetStandardColor(COLORREF color);
  void SetStandardFrom(const CTKPaintManagerColorGradient& other);
  virtual void Serialize(CArchive& ar);

  CTKPaintManagerColor clrLight;
  CTKPaintManagerColor clrDark;
  float fGradientFactor = 0.5f;
};

// The colour schemes by their stored number; Auto follows the detected one.
enum class TKColorScheme : int {
  None = 0,
  LunaBlue = 1,
  LunaOlive = 2,
  LunaSilver = 3,
  Royale = 4,
  Aero = 5,
  Auto = 6,
};

// The scheme of a stored number (7, an older spelling of Auto, reads as
// Auto); none for a number no scheme has.
std::optional<TKColorScheme> TKColorSchemeFromNumber(int nScheme);
inline int TKColorSchemeNumber(TKColorScheme scheme) { return static_cast<int>(scheme); }
// One of the five schemes with colour sets of their own (not None, not Auto).
inline bool TKHasSchemeColors(TKColorScheme scheme) {
  return scheme != TKColorScheme::None && scheme != TKColorScheme::Auto;
}

// The colour-table entries the Office 2003 looks of the bars and of the
// panes give such a scheme alike (both tables number their entries the
// same): the frames and the hot, pressed and checked fills.
struct TKSchemeTableEntries {
  static constexpr int kIndexes[] = {38, 39, 40, 41, 43, 31, 32, 50, 37, 33, 36, 47};
  static constexpr int kCount = static_cast<int>(sizeof(kIndexes) / sizeof(kIndexes[0]));
  COLORREF colors[kCount];
};
// The entries of a scheme with colours of its own (Royale and Aero take
// the blue scheme's); null for None and Auto.
const TKSchemeTableEntries* TKSchemeTableEntriesOf(TKColorScheme scheme);

class CTKColorManager : public CCmdTarget {
 public:
  enum { kColorCount = 63, kGradientCount = 10 };

  // Builds the gradients, runs RefreshColors, then sets gradients 7-9.
  CTKColorManager();
  ~CTKColorManager() override = default;

  // 0-62: the custom colour of the index when one is set, else the computed
  // table entry; any larger value is a colour, returned unchanged.
  COLORREF GetColor(int index) const;
  // Overrides the colour of an index 0-62 until it is set back with -1;
  // the override survives RefreshColors. Other indexes are ignored.
  void SetColor(int index, COLORREF color);
  const CTKPaintManagerColorGradient& GetGradientColor(int index) const { return m_arrGradients[index]; }

  void RefreshColors();
  void RefreshSysColors();
  void SetDefaultDerivedColors();
  void RefreshGradientColors();

  // The visual style's scheme; never Auto.
  TKColorScheme DetectTheme();
  // The scheme the last RefreshColors found; never Auto.
  TKColorScheme GetDetectedTheme() const { return m_detectedScheme; }
  // The scheme in use: the chosen one, or the detected one under Auto.
  TKColorScheme GetCurrentTheme() const;
  // Chooses the colour scheme; the colours are computed again.
  void SetCurrentTheme(TKColorScheme scheme);
  BOOL IsLunaColorsDisabled() const { return m_bDisableLunaColors; }
  // Turns the scheme colour sets off (every scheme then counts as none) or
  // on again; the colours are computed again.
  void DisableLunaColors(BOOL bDisable);

  static COLORREF MixColors(COLORREF a, COLORREF b, int weight);
  // The contrast ratio of two colours, 1 to 21, from their relative luminance.
  static double ContrastRatio(COLORREF a, COLORREF b);
  // The grey `clrGrey`, made darker (on light faces) or lighter (on dark
  // ones) until it reaches `goal` against every one of the `count` faces.
  static COLORREF ReadableGrey(const COLORREF* faces, int count, COLORREF clrGrey, double goal);
  // The DC (the desktop's for null) has 1 to 8 bits per pixel.
  static BOOL IsLowResolution(HDC hdc = nullptr);

  // Distances in the weighted colour space (red 195, green 390, blue 65).
  static float ColorDistanceSquared(COLORREF a, COLORREF b);
  static float ColorDistance(COLORREF a, COLORREF b);
  static float ScaleThreshold(int brightness, int threshold);
  static BOOL AreColorsDistinct(COLORREF a, COLORREF b, BOOL scaled, float threshold);
  static COLORREF SeparateColor(COLORREF reference, COLORREF color, float threshold);
  static COLORREF PullColorCloser(COLORREF reference, COLORREF color, float threshold);

  // Test support: the screen's bits per pixel as IsLowResolution(null) sees
  // them (0: the real screen).
  static void SetScreenBitsForTests(int bitsPerPixel);

  // Read in member order by the themes.
  CTKPaintManagerColorGradient m_arrGradients[kGradientCount];

 protected:
  BOOL m_bAllowRoyale = TRUE;
  BOOL m_bAllowAero = TRUE;
  BOOL m_bDisableLunaColors = FALSE;
  COLORREF m_arrColors[kColorCount] = {};
  COLORREF m_arrCustomColors[kColorCount];  // CTKPaintManagerColor::kNone where not overridden
  TKColorScheme m_chosenScheme = TKColorScheme::Auto;
  TKColorScheme m_detectedScheme = TKColorScheme::None;
};

// The process-wide manager, built on first use, destroyed at exit.
CTKColorManager* GetColorManager();
// Rebuilds the process-wide table (after a system colour change).
void RefreshColorManager();
