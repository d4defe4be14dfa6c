// What the tests of the font and size boxes share: faces the font
// enumeration reports to this program besides the installed ones, from
// before its first test (the font boxes list the system's families once per
// process): a raster face in several sizes, a vertical face, a face
// enumerated first under the Mac character set and then under two others,
// and a face that is neither raster nor TrueType; reading and answering the
// boxes' records as an owner does, by byte offset; and typing into a box.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/fontenum_testing.h"
#include "platform/window/test_input.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/twips.h"

namespace cbtest {

inline constexpr char16_t kRasterFace[] = u"Pravenor Raster";
inline constexpr char16_t kVerticalFace[] = u"@Pravenor Vertical";
inline constexpr char16_t kThreeCharsetFace[] = u"Pravenor Charsets";
inline constexpr char16_t kPlainFace[] = u"Pravenor Plain";

inline std::vector<pv::gdi::EnumeratedFontForTests> FakeFaces() {
  std::vector<pv::gdi::EnumeratedFontForTests> faces;
  auto add = [&faces](const char16_t* face, BYTE charSet, DWORD type, const char16_t* script, LONG height,
                      LONG leading) {
    pv::gdi::EnumeratedFontForTests f;
    f.face = face;
    f.charSet = charSet;
    f.fontType = type;
    f.script = script;
    f.height = height;
    f.internalLeading = leading;
    f.pitchAndFamily = static_cast<BYTE>(type == RASTER_FONTTYPE ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_ROMAN);
    faces.push_back(f);
  };
  // Cell heights less internal leading, at 96 pixels an inch: 16 px is 12
  // points, 14 px 10.5, 11 px 8.5, 13 px 9.75 (shown as 10), -2 px none.
  add(kRasterFace, ANSI_CHARSET, RASTER_FONTTYPE, u"Western", 16, 0);
  add(kRasterFace, ANSI_CHARSET, RASTER_FONTTYPE, u"Western", 17, 3);
  add(kRasterFace, ANSI_CHARSET, RASTER_FONTTYPE, u"Western", 11, 0);
  add(kRasterFace, OEM_CHARSET, RASTER_FONTTYPE, u"OEM/DOS", 14, 0);
  add(kRasterFace, ANSI_CHARSET, RASTER_FONTTYPE, u"Western", 20, 4);
  add(kRasterFace, ANSI_CHARSET, RASTER_FONTTYPE, u"Western", 13, 0);
  add(kRasterFace, ANSI_CHARSET, RASTER_FONTTYPE, u"Western", 3, 5);  // more leading than height
  add(kVerticalFace, SHIFTJIS_CHARSET, TRUETYPE_FONTTYPE, u"Japanese", 16, 3);
  add(kThreeCharsetFace, MAC_CHARSET, TRUETYPE_FONTTYPE, u"Mac", 16, 3);
  add(kThreeCharsetFace, GREEK_CHARSET, TRUETYPE_FONTTYPE, u"Greek", 16, 3);
  add(kThreeCharsetFace, ANSI_CHARSET, TRUETYPE_FONTTYPE, u"Western", 16, 3);
  add(kPlainFace, ANSI_CHARSET, 0, u"Western", 16, 3);
  return faces;
}

class FakeFacesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { pv::gdi::SetExtraEnumeratedFontsForTests(FakeFaces()); }
  void TearDown() override { pv::gdi::SetExtraEnumeratedFontsForTests({}); }
};

// Registered once for the program, whichever test file includes this first.
inline ::testing::Environment* const g_pFakeFaces = ::testing::AddGlobalTestEnvironment(new FakeFacesEnvironment);

// What an owner reads from a 4096 or 4097 record, by byte offset from the record's
// start: the header, then cbSize 0, dwMask 4, yHeight 12, bCharSet 24,
// bPitchAndFamily 25, szFaceName 26.
struct FormatSeen {
  UINT code;
  UINT cbSize;
  DWORD dwMask;
  LONG yHeight;
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  std::u16string face;
};

inline FormatSeen ReadRecord(LPARAM lParam) {
  const auto* pBytes = reinterpret_cast<const BYTE*>(lParam);
  const BYTE* pFormat = pBytes + sizeof(TK_NMCONTROL);
  FormatSeen seen{};
  seen.code = reinterpret_cast<const TK_NMCONTROL*>(lParam)->hdr.code;
  // Other notifications are the header alone.
  if (seen.code != TK_CBN_APPLYCHARFORMAT && seen.code != TK_CBN_GETCHARFORMAT) return seen;
  std::memcpy(&seen.cbSize, pFormat + 0, 4);
  std::memcpy(&seen.dwMask, pFormat + 4, 4);
  std::memcpy(&seen.yHeight, pFormat + 12, 4);
  seen.bCharSet = pFormat[24];
  seen.bPitchAndFamily = pFormat[25];
  char16_t face[32] = {};
  std::memcpy(face, pFormat + 26, 64);
  seen.face = std::u16string(face, std::find(face, face + 32, u'\0'));
  return seen;
}

// What an owner writes into a 4097 record, by byte offset: its format's
// mask and face.
inline void AnswerRecord(LPARAM lParam, DWORD dwMask, std::u16string_view face) {
  BYTE* pFormat = reinterpret_cast<BYTE*>(lParam) + sizeof(TK_NMCONTROL);
  std::memcpy(pFormat + 4, &dwMask, 4);
  char16_t name[32] = {};
  std::copy_n(face.begin(), std::min<size_t>(face.size(), 31), name);
  std::memcpy(pFormat + 26, name, 64);
}

// Clicks into the box's field, replaces its text by typing, and presses
// Enter, as a user does.
inline void TypeIntoComboAndEnter(CTKControlComboBox* pCombo, std::u16string_view text) {
  CTKControlComboBoxEditCtrl* pEdit = pCombo->GetEditCtrl();
  ASSERT_NE(pEdit, nullptr);
  ASSERT_NE(pEdit->GetSafeHwnd(), nullptr);
  CRect rc;
  ::GetWindowRect(pEdit->GetSafeHwnd(), &rc);
  // Apart from the last click, so that it is no double click.
  pv::test::AdvanceAndPump(1000);
  pv::test::Click(rc.CenterPoint().x, rc.CenterPoint().y);
  pv::test::PumpUntilIdle();
  pv::test::Chord(FCONTROL, 'A');
  pv::test::KeyPress(VK_DELETE);
  pv::test::TypeText(text);
  pv::test::PumpUntilIdle();
  pv::test::KeyPress(VK_RETURN);
  pv::test::PumpUntilIdle();
}

}  // namespace cbtest
