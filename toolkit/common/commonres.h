// Resource ids of the toolkit foundation: what several toolkit components
// share under one id.
#pragma once

#include "platform/base/wintypes.h"

// The horizontal-resize cursor: over a grid's column divider, or the edge of
// a control resized while the command bars are customised.
constexpr UINT TK_IDC_HRESIZE = 9972;
