// Face names written into font descriptions, and the turned twin of a font
// that vertical text is drawn in.
#include "toolkit/common/logfontface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "toolkit/common/drawhelpers.h"

namespace {

// The name up to its end, never past the room (an unended name reads whole).
std::u16string FaceOf(const LOGFONT& lf) {
  return std::u16string(std::begin(lf.lfFaceName), std::find(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), u'\0'));
}

TEST(LogFontFaceTest, FaceIsCutToTheRoomAndTheRestCleared) {
  struct Row {
    std::u16string face;
    std::u16string expected;
  };
  const std::u16string longest(LF_FACESIZE - 1, u'a');
  const Row rows[] = {
      {u"Tahoma", u"Tahoma"},
      {u"", u""},
      {longest, longest},
      {longest + u"bcd", longest},  // one character too many and more
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.face.begin(), row.face.end()));
    LOGFONT lf{};
    // A longer name written before: none of it may show after the new one.
    for (auto& c : lf.lfFaceName) c = u'x';
    TKSetFaceName(&lf, CString(row.face.c_str()));
    EXPECT_EQ(FaceOf(lf), row.expected);
    for (size_t i = row.expected.size(); i < LF_FACESIZE; ++i) EXPECT_EQ(lf.lfFaceName[i], u'\0') << i;
  }
}

TEST(LogFontFaceTest, VerticalTwinTurnsAQuarterInTheVerticalFace) {
  struct Row {
    TKTextTurn turn;
    LONG escapement;
  };
  const Row rows[] = {{TKTextTurn::TopToBottom, 2700}, {TKTextTurn::BottomToTop, 900}};
  for (BOOL bPreferTahoma : {FALSE, TRUE}) {
    for (const Row& row : rows) {
      LOGFONT lf{};
      lf.lfHeight = -13;
      lf.lfWeight = FW_BOLD;
      TKSetFaceName(&lf, CString(u"Courier New"));
      const LOGFONT lfVertical = TKVerticalLogFont(lf, bPreferTahoma, row.turn);
      EXPECT_EQ(lfVertical.lfEscapement, row.escapement);
      EXPECT_EQ(lfVertical.lfOrientation, 900);
      EXPECT_EQ(lfVertical.lfHeight, -13);
      EXPECT_EQ(lfVertical.lfWeight, FW_BOLD);
      const CString strFace = CTKDrawHelpers::GetDefaultFontFaceName(bPreferTahoma);
      EXPECT_EQ(FaceOf(lfVertical), std::u16string(strFace.GetString()));
    }
  }
}

}  // namespace
