// The colour and font tables of the main frame's galleries: the eight
// theme colour sets with their shade rows, the theme font pairs, the
// standard and highlight colours, and the shading and tooltips of the
// theme colour grid.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

namespace ribbongallery {

constexpr int kThemeCount = 8;
constexpr int kThemeColumns = 10;
// Row 0 is the theme's colour; rows 1-5 its shades.
constexpr int kShadeRows = 5;

struct NamedColour {
  COLORREF rgb;
  const char16_t* name;  // null: the theme gives the colour no name
};

// The theme colour sets, in the order of the theme colours gallery, each
// in the role order Background 1, Text 1, Background 2, Text 2, Accent 1-6.
extern const NamedColour kThemeColours[kThemeCount][kThemeColumns];
extern const char16_t* const kThemeNames[kThemeCount];
extern const char16_t* const kRoleNames[kThemeColumns];
// Per column, the lightness change of each shade row in percent (positive
// lighter, negative darker).
extern const int kShadePercent[kThemeColumns][kShadeRows];

struct FontPair {
  const char16_t* heading;
  const char16_t* body;
};
extern const FontPair kThemeFonts[kThemeCount];
extern const char16_t* const kThemeFontNames[kThemeCount];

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
COLORREF GridColour(int nTheme, int nRow, int nColumn);
// The swatch's tooltip: "<name>, " when the theme names the colour, the
// role, and for shades ", Lighter 80%" or ", Darker 25%".
CString GridTooltip(int nTheme, int nRow, int nColumn);

}  // namespace ribbongallery
