// What the font and size boxes exchange with their owner: sizes as text and
// twips (1/20 point), and the character-format record of their notifications.
#pragma once

#include "platform/base/cstring.h"
#include "platform/shell/richedit.h"
#include "toolkit/commandbars/commandbarsdefs.h"

// Sent by the font and size boxes through NotifySiteWithHeader with a
// TK_NMCHARFORMAT: apply the format (face and charset, or size) ...
constexpr UINT TK_CBN_APPLYCHARFORMAT = 4096;
// ... and fill in the current format (the size box asks before it lists sizes).
constexpr UINT TK_CBN_GETCHARFORMAT = 4097;
// The masks the boxes send with TK_CBN_APPLYCHARFORMAT.
constexpr DWORD kTKCharFormatFace = CFM_FACE | CFM_CHARSET;
constexpr DWORD kTKCharFormatSize = CFM_SIZE;

// The notification header followed by a character format (cbSize 92).
struct TK_NMCHARFORMAT {
  TK_NMCONTROL hdr;
  CHARFORMATW cf;
};

// What ParseTwips answers for text that is not a size.
constexpr int kTKTwipsEmpty = -1;    // nothing but blanks and tabs
constexpr int kTKTwipsInvalid = -2;  // not a number, or something after it
// Sizes above what an int holds in twips are answered as this, so that the
// caller's range check refuses them.
constexpr int kTKTwipsTooLarge = 0x7FFFFFFF;

// The size to the nearest half point: "10", "10.5" (the run-time locale's
// decimal point); empty for a negative value.
CString FormatTwips(int nTwips);
// Blanks and tabs around a decimal number (run-time locale rules) in points:
// the points x 20 truncated toward zero, 0 for a negative number.
int ParseTwips(LPCTSTR lpszText);
