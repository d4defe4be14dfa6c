// Test hooks of the font layer: faces the enumeration reports besides the
// installed ones (raster, vertical or other-charset faces, which the
// project's font configuration has none of), a count of the calls that list
// every family, and the way fonts name their face to the text layer.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/wingdi.h"

namespace pv::gdi {

// One enumeration record: EnumFontFamilies/EnumFontFamiliesEx hand each
// matching entry to the callback once, after the installed families, in
// the order given. A raster face with several sizes is several entries.
struct EnumeratedFontForTests {
  std::u16string face;
  BYTE charSet = ANSI_CHARSET;
  BYTE pitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  DWORD fontType = TRUETYPE_FONTTYPE;  // RASTER_FONTTYPE, TRUETYPE_FONTTYPE or 0
  std::u16string script;               // elfScript of the record
  LONG height = 16;                    // tmHeight
  LONG internalLeading = 3;            // tmInternalLeading
};
// Replaces the extra entries (an empty list removes them).
void SetExtraEnumeratedFontsForTests(std::vector<EnumeratedFontForTests> fonts);
// EnumFontFamilies/EnumFontFamiliesEx calls made without a face name.
int AllFamilyEnumerationsForTests();
// Fonts made from now on name the installed family their face stands for
// where that draws the same and share the metrics of fonts alike (on, the
// default), or name the face they were given and are measured each on its
// own (off): a test compares the two.
void SetFontFamilySharingForTests(bool on);
// Fonts made from now on read their ascent, descent and lines from their
// face (on, the default) or ask Pango's context metrics for them, which lay
// out a sample text (off); both forget the metrics kept so far.
void SetFaceExtentsReadingForTests(bool on);
// Texts of printable ASCII characters the font has are shaped and drawn
// without a Pango layout (on, the default) or, like every other text,
// through one (off); widths kept so far are forgotten.
void SetShapingOutsideLayoutsForTests(bool on);
// Whether a font has a character is read from the character set it was
// matched with (on, the default) or asked of Pango's coverage (off).
void SetCharacterSetReadingForTests(bool on);
// Whether the first font of the DC's font has the character, asked the way
// set above.
bool FontHasCharacterForTests(HDC dc, UINT c);
// The cell height per pixel of em that a font of the face and weight with a
// positive height is sized by (read or asked of Pango as set above).
double CellHeightRatioForTests(LPCWSTR face, int weight);

}  // namespace pv::gdi
