/*
 * Holds the fixed colour and font tables behind the theme, standard and highlight galleries, and
 * works out the shades and tooltips of the theme colour grid from them. A gallery item's id goes
 * through ThemeColoursFromNumber or ThemeFontsFromNumber, which turn down numbers out of range;
 * the enum value they return then indexes the tables through ThemeColour, ThemeName and
 * ThemeFontPair. GridColour and GridTooltip read the same shade table, so a cell's colour and its
 * text agree on the percentage. The tables are constant and no state is kept between calls.
 */
#include "app/mainframe/ribbongallerydata.h"

#include <cstdlib>

#include "toolkit/common/drawhelpers.h"

namespace ribbongallery {

namespace {

// Indexed by the set's number.
const NamedColour kThemeColours[kThemeCount][kThemeColumns] = {
    {{RGB(255, 255, 255), u"White"},
     {RGB(0, 0, 0), u"Black"},
     {RGB(238, 236, 225), u"Tan"},
     {RGB(31, 73, 125), u"Dark Blue"},
     {RGB(79, 129, 189), u"Blue"},
     {RGB(192, 80, 77), u"Red"},
     {RGB(155, 187, 89), u"Olive Green"},
     {RGB(128, 100, 162), u"Purple"},
     {RGB(75, 172, 198), u"Aqua"},
     {RGB(247, 150, 70), u"Orange"}},
    {{RGB(255, 255, 255), u"White"},
     {RGB(0, 0, 0), u"Black"},
     {RGB(248, 248, 248), nullptr},
     {RGB(0, 0, 0), nullptr},
     {RGB(221, 221, 221), nullptr},
     {RGB(178, 178, 178), nullptr},
     {RGB(150, 150, 150), nullptr},
     {RGB(128, 128, 128), nullptr},
     {RGB(95, 95, 95), nullptr},
     {RGB(77, 77, 77), nullptr}},
    {{RGB(255, 255, 255), u"White"},
     {RGB(0, 0, 0), u"Black"},
     {RGB(201, 194, 209), nullptr},
     {RGB(105, 103, 109), nullptr},
     {RGB(206, 185, 102), nullptr},
     {RGB(156, 176, 132), nullptr},
     {RGB(107, 177, 201), nullptr},
     {RGB(101, 133, 207), nullptr},
     {RGB(126, 107, 201), nullptr},
     {RGB(163, 121, 187), nullptr}},
    {{RGB(255, 255, 255), u"White"},
     {RGB(0, 0, 0), u"Black"},
     {RGB(227, 222, 209), nullptr},
     {RGB(50, 50, 50), nullptr},
     {RGB(240, 127, 9), nullptr},
     {RGB(159, 41, 54), nullptr},
     {RGB(27, 88, 124), nullptr},
     {RGB(78, 133, 66), nullptr},
     {RGB(96, 72, 120), nullptr},
     {RGB(193, 152, 89), nullptr}},
    {{RGB(255, 255, 255), u"White"},
     {RGB(0, 0, 0), u"Black"},
     {RGB(197, 209, 215), nullptr},
     {RGB(100, 107, 134), nullptr},
     {RGB(209, 99, 73), nullptr},
     {RGB(204, 180, 0), nullptr},
     {RGB(140, 173, 174), nullptr},
     {RGB(140, 123, 112), nullptr},
     {RGB(143, 176, 140), nullptr},
     {RGB(209, 144, 73), nullptr}},
    {{RGB(255, 255, 255), u"White"},
     {RGB(0, 0, 0), u"Black"},
     {RGB(222, 245, 250), nullptr},
     {RGB(70, 70, 70), nullptr},
     {RGB(37, 162, 191), nullptr},
     {RGB(218, 31, 40), nullptr},
     {RGB(235, 100, 27), nullptr},
     {RGB(57, 99, 157), nullptr},
     {RGB(71, 75, 120), nullptr},
     {RGB(125, 60, 74), nullptr}},
    {{RGB(255, 255, 255), u"White"},
     {RGB(0, 0, 0), u"Black"},
     {RGB(209, 225, 227), nullptr},
     {RGB(74, 96, 110), nullptr},
     {RGB(121, 181, 176), nullptr},
     {RGB(180, 188, 76), nullptr},
     {RGB(183, 120, 81), nullptr},
     {RGB(119, 106, 91), nullptr},
     {RGB(182, 173, 118), nullptr},
     {RGB(149, 174, 177), nullptr}},
    {{RGB(255, 255, 255), u"White"},
     {RGB(0, 0, 0), u"Black"},
     {RGB(255, 249, 229), nullptr},
     {RGB(48, 53, 110), nullptr},
     {RGB(204, 71, 87), nullptr},
     {RGB(255, 111, 97), nullptr},
     {RGB(255, 149, 62), nullptr},
     {RGB(248, 189, 82), nullptr},
     {RGB(70, 166, 189), nullptr},
     {RGB(84, 136, 188), nullptr}},
};

// Runs parallel to the rows of kThemeColours and to the enum ThemeColours, so a set that is added
// or moved must change in step in all of them. Font pairs are numbered differently: number 1 is
// Grayscale here but Apex in kThemeFontNames.
const char16_t* const kThemeNames[kThemeCount] = {u"Office", u"Grayscale", u"Apex",     u"Aspect",
                                                  u"Civic",  u"Concourse", u"Currency", u"Deluxe"};

}  // namespace

// Stands outside the unnamed namespace because the header declares it extern; that declaration
// gives the const array external linkage.
const char16_t* const kRoleNames[kThemeColumns] = {u"Background 1", u"Text 1",   u"Background 2", u"Text 2",
                                                   u"Accent 1",     u"Accent 2", u"Accent 3",     u"Accent 4",
                                                   u"Accent 5",     u"Accent 6"};

// The percentages follow the column's role, not the actual colour. Column 0 is white in every set
// and can only darken, column 1 is black and can only lighten; a change the other way would leave
// their lightness where it is.
const int kShadePercent[kThemeColumns][kShadeRows] = {
    {-5, -15, -25, -35, -50}, {50, 35, 25, 15, 5},     {-10, -25, -50, -75, -90}, {80, 60, 40, -25, -50},
    {80, 60, 40, -25, -50},   {80, 60, 40, -25, -50},  {80, 60, 40, -25, -50},    {80, 60, 40, -25, -50},
    {80, 60, 40, -25, -50},   {80, 60, 40, -25, -50},
};

namespace {

// Indexed by the pair's number.
const FontPair kThemeFonts[kThemeCount] = {
    {u"Cambria", u"Calibri"},
    {u"Arial", u"Times New Roman"},
    {u"Verdana", u"Verdana"},
    {u"Georgia", u"Georgia"},
    {u"Eras Medium ITC", u"Eras Medium ITC"},
    {u"Constantia", u"Constantia"},
    {u"Corbel", u"Corbel"},
    {u"Franklin Gothic Book", u"Perpetua"},
};
// Must keep the order of kThemeFonts and of the enum ThemeFonts, since one number indexes both
// tables.
const char16_t* const kThemeFontNames[kThemeCount] = {u"Office", u"Apex",     u"Aspect", u"Civic",
                                                      u"Concourse", u"Currency", u"Deluxe", u"Equity"};

}  // namespace

std::optional<ThemeColours> ThemeColoursFromNumber(int nTheme) {
  // The accessors below index their tables without a check, so a raw item id has to pass here
  // first. With eight sets, 0 to 7 are accepted; -1 and 8 give nullopt.
  if (nTheme < 0 || nTheme >= kThemeCount) return std::nullopt;
  return kAllThemeColours[nTheme];
}

std::optional<ThemeFonts> ThemeFontsFromNumber(int nTheme) {
  if (nTheme < 0 || nTheme >= kThemeCount) return std::nullopt;
  return kAllThemeFonts[nTheme];
}

// The column is not checked and must lie in 0 to 9. The reference points into the constant table,
// so it stays valid for the whole run.
const NamedColour& ThemeColour(ThemeColours theme, int nColumn) { return kThemeColours[ThemeNumber(theme)][nColumn]; }
const char16_t* ThemeName(ThemeColours theme) { return kThemeNames[ThemeNumber(theme)]; }
const FontPair& ThemeFontPair(ThemeFonts theme) { return kThemeFonts[ThemeNumber(theme)]; }
// The two enum types choose between the ThemeName overloads, which keeps a font pair's number from
// being looked up among the colour sets.
const char16_t* ThemeName(ThemeFonts theme) { return kThemeFontNames[ThemeNumber(theme)]; }

const NamedColour kStandardColours[kStandardColourCount] = {
    {RGB(192, 0, 0), u"Dark Red"},      {RGB(255, 0, 0), u"Red"},        {RGB(255, 192, 0), u"Orange"},
    {RGB(255, 255, 0), u"Yellow"},      {RGB(146, 208, 80), u"Light Green"}, {RGB(0, 176, 80), u"Green"},
    {RGB(0, 176, 240), u"Light Blue"},  {RGB(0, 112, 192), u"Blue"},     {RGB(0, 32, 96), u"Dark Blue"},
    {RGB(112, 48, 160), u"Purple"},
};

// Each id lies in the range IDS_FONT_COLORS_FIRST to IDS_FONT_COLORS_LAST of ribbonids.h.
const IdColour kHighlightColours[kHighlightColourCount] = {
    {RGB(255, 255, 0), 9926}, {RGB(0, 255, 0), 9927},     {RGB(0, 255, 255), 9928}, {RGB(255, 0, 255), 9924},
    {RGB(0, 0, 255), 9913},   {RGB(255, 0, 0), 9916},     {RGB(0, 0, 128), 9905},   {RGB(0, 128, 128), 9912},
    {RGB(0, 128, 0), 9911},   {RGB(128, 0, 128), 9922},   {RGB(128, 0, 0), 9908},   {RGB(128, 128, 0), 9910},
    {RGB(128, 128, 128), 9915}, {RGB(192, 192, 192), 9931}, {RGB(0, 0, 0), 9900},
};

COLORREF ShadeColour(COLORREF clr, int nPercent) {
  double h = 0, s = 0, l = 0;
  // Working in HSL lets the lightness move alone; hue and saturation go back into HSLtoRGB
  // unchanged.
  CTKDrawHelpers::RGBtoHSL(clr, h, s, l);
  const double p = nPercent / 100.0;
  // Darkening scales L towards 0 and lightening closes part of the gap to 1, so percentages from
  // -100 to 100 keep L between 0 and 1. White (L = 1) at -15 gives 0.85; black (L = 0) at 35 gives
  // 0.35. A percentage of 0 takes the second branch and leaves L as it was.
  l = nPercent < 0 ? l * (1 + p) : l + (1 - l) * p;
  return CTKDrawHelpers::HSLtoRGB(h, s, l);
}

COLORREF GridColour(ThemeColours theme, int nRow, int nColumn) {
  const COLORREF clr = ThemeColour(theme, nColumn).rgb;
  // Row 0 returns the table's colour untouched, without a round trip through HSL. The shade table
  // has no entry for it, hence nRow - 1: row 4 of column 3 reads index 3, which is -25.
  return nRow == 0 ? clr : ShadeColour(clr, kShadePercent[nColumn][nRow - 1]);
}

CString GridTooltip(ThemeColours theme, int nRow, int nColumn) {
  CString strTip;
  // An unnamed colour starts the tip with its role alone, so Apex's column 4 in row 0 reads just
  // "Accent 1".
  if (const char16_t* pName = ThemeColour(theme, nColumn).name) strTip = CString(pName) + u", ";
  strTip += kRoleNames[nColumn];
  if (nRow > 0) {
    const int nPercent = kShadePercent[nColumn][nRow - 1];
    CString strShade;
    // The word carries the direction, so the sign is dropped from the number. Office, row 1,
    // column 3 has 80 and gives "Dark Blue, Text 2, Lighter 80%"; row 4 has -25 and ends in
    // "Darker 25%".
    strShade.Format(u", %s %i%%", nPercent > 0 ? u"Lighter" : u"Darker", std::abs(nPercent));
    strTip += strShade;
  }
  return strTip;
}

}  // namespace ribbongallery
