// A font description's face name, and its twin turned a quarter for
// vertical text: written one way for every look. A face name is cut to the
// room the description has and ended there, the rest of the room cleared.
#pragma once

#include "platform/base/cstring.h"
#include "platform/gdi/wingdi.h"

void TKSetFaceName(LOGFONT* pLogFont, const CString& strFace);

// Which way turned text reads.
enum class TKTextTurn { TopToBottom, BottomToTop };

// The description turned a quarter, in the face vertical text is drawn in
// (CTKDrawHelpers::GetDefaultFontFaceName with the Tahoma preference).
LOGFONT TKVerticalLogFont(const LOGFONT& lf, BOOL bPreferTahoma, TKTextTurn turn = TKTextTurn::TopToBottom);
