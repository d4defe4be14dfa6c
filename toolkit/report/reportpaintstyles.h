// The report's line looks by their stored numbers: the grid lines, the
// freeze-columns divider, the divider between sections and the tree lines.
// Each has a ...FromNumber that refuses a number it does not know and a
// ...Number for storing.
#pragma once

#include <optional>

// The look of the grid lines of one direction.
enum class TKReportGridStyle : int {
  NoLines = 0,
  SmallDots = 1,
  LargeDots = 2,
  Dashes = 3,
  Solid = 4,
};

std::optional<TKReportGridStyle> TKReportGridStyleFromNumber(int nStyle);
inline int TKReportGridStyleNumber(TKReportGridStyle style) { return static_cast<int>(style); }

// The freeze-columns divider: a set of flags, None drawing nothing.
enum class TKReportFreezeColsDividerStyle : int {
  None = 0,
  Thin = 1,        // a one-pixel line
  Bold = 2,        // a two-pixel line
  Header = 4,      // also in the header
  Shade = 8,       // a shade while scrolled by pixels
  ShowAlways = 16,  // also while the columns are sized automatically
};

constexpr TKReportFreezeColsDividerStyle operator|(TKReportFreezeColsDividerStyle a, TKReportFreezeColsDividerStyle b) {
  return static_cast<TKReportFreezeColsDividerStyle>(static_cast<int>(a) | static_cast<int>(b));
}
// Whether the style has any of the flags.
constexpr bool TKHasAny(TKReportFreezeColsDividerStyle style, TKReportFreezeColsDividerStyle flags) {
  return (static_cast<int>(style) & static_cast<int>(flags)) != 0;
}

// Any combination of the five flags; none for a number with another bit.
std::optional<TKReportFreezeColsDividerStyle> TKReportFreezeColsDividerStyleFromNumber(int nStyle);
inline int TKReportFreezeColsDividerStyleNumber(TKReportFreezeColsDividerStyle style) {
  return static_cast<int>(style);
}

// The divider of a section: one line look, optionally with the shade flag
// (which adds no thickness).
enum class TKReportSectionDividerStyle : int {
  None = 0,
  Thin = 1,   // filled in the divider colour, one pixel
  Bold = 2,   // filled in the divider colour, two pixels
  Shade = 4,  // a shade towards the scrolled body
  Band = 8,   // a column-like band of the column style, eight pixels
};

constexpr TKReportSectionDividerStyle operator|(TKReportSectionDividerStyle a, TKReportSectionDividerStyle b) {
  return static_cast<TKReportSectionDividerStyle>(static_cast<int>(a) | static_cast<int>(b));
}

// None, Thin, Bold or Band, each alone or with Shade; none for any other
// number.
std::optional<TKReportSectionDividerStyle> TKReportSectionDividerStyleFromNumber(int nStyle);
inline int TKReportSectionDividerStyleNumber(TKReportSectionDividerStyle style) { return static_cast<int>(style); }

// The tree lines of child rows.
enum class TKReportTreeStructureStyle : int {
  None = 0,
  Solid = 1,  // solid lines in the item's text colour
  Dots = 2,   // dotted lines in the 3D shadow colour
};

std::optional<TKReportTreeStructureStyle> TKReportTreeStructureStyleFromNumber(int nStyle);
inline int TKReportTreeStructureStyleNumber(TKReportTreeStructureStyle style) { return static_cast<int>(style); }
