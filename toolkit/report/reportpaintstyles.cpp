// The report's line looks from their stored numbers.
#include "toolkit/report/reportpaintstyles.h"

// Turns stored numbers into the report's line styles and gives nullopt for an unknown one, so the
// result must be tested before use. Grid and tree numbers are checked as ranges, the dividers by
// their bits.
std::optional<TKReportGridStyle> TKReportGridStyleFromNumber(int nStyle) {
  if (nStyle < TKReportGridStyleNumber(TKReportGridStyle::NoLines) ||
      nStyle > TKReportGridStyleNumber(TKReportGridStyle::Solid))
    return std::nullopt;
  return static_cast<TKReportGridStyle>(nStyle);
}

std::optional<TKReportFreezeColsDividerStyle> TKReportFreezeColsDividerStyleFromNumber(int nStyle) {
  constexpr int kAllFlags = 1 | 2 | 4 | 8 | 16;
  // The five flags fill the lowest bits, so 0 to 31 pass and 32 is refused.
  if (nStyle < 0 || (nStyle & ~kAllFlags) != 0) return std::nullopt;
  return static_cast<TKReportFreezeColsDividerStyle>(nStyle);
}

std::optional<TKReportSectionDividerStyle> TKReportSectionDividerStyleFromNumber(int nStyle) {
  const int shade = TKReportSectionDividerStyleNumber(TKReportSectionDividerStyle::Shade);
  // Shade is ignored for the test but kept in the result: 6 passes as Bold with Shade, while 3 is
  // refused.
  switch (nStyle & ~shade) {
    case 0:
    case 1:
    case 2:
    case 8:
      return static_cast<TKReportSectionDividerStyle>(nStyle);
    default:
      return std::nullopt;
  }
}

std::optional<TKReportTreeStructureStyle> TKReportTreeStructureStyleFromNumber(int nStyle) {
  if (nStyle < 0 || nStyle > TKReportTreeStructureStyleNumber(TKReportTreeStructureStyle::Dots)) return std::nullopt;
  return static_cast<TKReportTreeStructureStyle>(nStyle);
}
