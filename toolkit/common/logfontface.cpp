#include "toolkit/common/logfontface.h"

#include <algorithm>
#include <iterator>

#include "toolkit/common/drawhelpers.h"

namespace {

// Tenths of a degree: turned text runs down the page or up it; the glyphs
// themselves always turn a quarter.
constexpr LONG kEscapementDown = 2700;
constexpr LONG kEscapementUp = 900;
constexpr LONG kOrientation = 900;

}  // namespace

void TKSetFaceName(LOGFONT* pLogFont, const CString& strFace) {
  std::fill(std::begin(pLogFont->lfFaceName), std::end(pLogFont->lfFaceName), u'\0');
  std::copy_n(strFace.GetString(), std::min<int>(strFace.GetLength(), LF_FACESIZE - 1), pLogFont->lfFaceName);
}

LOGFONT TKVerticalLogFont(const LOGFONT& lf, BOOL bPreferTahoma, TKTextTurn turn) {
  LOGFONT lfVertical = lf;
  lfVertical.lfEscapement = turn == TKTextTurn::TopToBottom ? kEscapementDown : kEscapementUp;
  lfVertical.lfOrientation = kOrientation;
  TKSetFaceName(&lfVertical, CTKDrawHelpers::GetDefaultFontFaceName(bPreferTahoma));
  return lfVertical;
}
