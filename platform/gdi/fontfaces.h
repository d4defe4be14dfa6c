// Whether a face is there, asked without measuring it: the enumeration hands
// every face it lists its metrics, which opens the face; a question of the
// name alone needs none of that.
#pragma once

#include "platform/gdi/wingdi.h"

namespace pv::gdi {

// TRUE when EnumFontFamiliesEx with DEFAULT_CHARSET and this face name
// lists a face of exactly this name, case ignored (the answer of such an
// enumeration). The names are kept until fonts are added.
BOOL FaceIsEnumerated(LPCWSTR face);

}  // namespace pv::gdi
