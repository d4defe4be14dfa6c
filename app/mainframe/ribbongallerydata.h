// The colour and font tables of the main frame's galleries: the eight
// theme colour sets with their shade rows, the theme font pairs, the
// standard and highlight colours, and the shading and tooltips of the
// theme colour grid.
#pragma once

#include <optional>

#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

namespace ribbongallery {

constexpr int kThemeCount = 8;
constexpr int kThemeColumns = 10;
// Row 0 is the theme's colour; rows 1-5 its shades.
constexpr int kShadeRows = 5;

// The theme colour sets, in the order of the theme colours gallery; a
// set's number is its item's id there.
enum class ThemeColours : int { Office, Grayscale, Apex, Aspect, Civic, Concourse, Currency, Deluxe };
inline constexpr ThemeColours kAllThemeColours[kThemeCount] = {
    ThemeColours::Office, ThemeColours::Grayscale, ThemeColours::Apex,     ThemeColours::Aspect,
    ThemeColours::Civic,  ThemeColours::Concourse, ThemeColours::Currency, ThemeColours::Deluxe};
constexpr int ThemeNumber(ThemeColours theme) { return static_cast<int>(theme); }
// The set of a gallery item's id; none for a number no set has.
std::optional<ThemeColours> ThemeColoursFromNumber(int nTheme);

// The theme font pairs, in the order of the theme fonts gallery; a pair's
// number is its item's id there.
enum class ThemeFonts : int { Office, Apex, Aspect, Civic, Concourse, Currency, Deluxe, Equity };
inline constexpr ThemeFonts kAllThemeFonts[kThemeCount] = {
    ThemeFonts::Office,    ThemeFonts::Apex,     ThemeFonts::Aspect, ThemeFonts::Civic,
    ThemeFonts::Concourse, ThemeFonts::Currency, ThemeFonts::Deluxe, ThemeFonts::Equity};
constexpr int ThemeNumber(ThemeFonts theme) { return static_cast<int>(theme); }
// The pair of a gallery item's id; none for a number no pair has.
std::optional<ThemeFonts> ThemeFontsFromNumber(int nTheme);

struct NamedColour {
  COLORREF rgb;
  const char16_t* name;  // null: the theme gives the colour no name
};

// A set's colour of a column, in the role order Background 1, Text 1,
// Background 2, Text 2, Accent 1-6; and the set's name.
const NamedColour& ThemeColour(ThemeColours theme, int nColumn);
const char16_t* ThemeName(ThemeColours theme);
extern const char16_t* const kRoleNames[kThemeColumns];
// Per column, the lightness change of each shade row in percent (positive
// lighter, negative darker).
extern const int kShadePercent[kThemeColumns][kShadeRows];

struct FontPair {
  const char16_t* heading;
  const char16_t* body;
};
// A pair's heading and body faces, and the pair's name.
const FontPair& ThemeFontPair(ThemeFonts theme);
const char16_t* ThemeName(ThemeFonts theme);

constexpr int kStandardColourCount = 10;
extern const NamedColour kStandardColours[kStandardColourCount];

// The highlight colours with the string that names each.
struct IdColour {
  COLORREF rgb;
  int nNameId;
};
constexpr int kHighlightColourCount = 15;
extern const IdColour kHighlightColours[kHighlightColourCount];

// The colour with its HSL lightness L changed by p percent: darker
// (p < 0) L(1 + p/100), lighter (p > 0) L + (1 - L)p/100.
COLORREF ShadeColour(COLORREF clr, int nPercent);
// The colour of the grid cell: row 0 the theme's colour, rows 1-5 shades.
COLORREF GridColour(ThemeColours theme, int nRow, int nColumn);
// The swatch's tooltip: "<name>, " when the theme names the colour, the
// role, and for shades ", Lighter 80%" or ", Darker 25%".
CString GridTooltip(ThemeColours theme, int nRow, int nColumn);

}  // namespace ribbongallery
