// What the tests of the font and size boxes share: faces the font
// enumeration reports to this program besides the installed ones, from
// before its first test (the font boxes list the system's families once per
// process): a raster face in several sizes, a vertical face, a face
// enumerated first under the Mac character set and then under two others,
// and a face that is neither raster nor TrueType; and typing into a box.
#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "platform/gdi/fontenum_testing.h"
#include "platform/window/test_input.h"
#include "toolkit/commandbars/combobox.h"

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
  // points, 14 px 10.5, 11 px 8.5, 13 px 9.75 (shown as 10).
  add(kRasterFace, ANSI_CHARSET, RASTER_FONTTYPE, u"Western", 16, 0);
  add(kRasterFace, ANSI_CHARSET, RASTER_FONTTYPE, u"Western", 17, 3);
  add(kRasterFace, ANSI_CHARSET, RASTER_FONTTYPE, u"Western", 11, 0);
  add(kRasterFace, OEM_CHARSET, RASTER_FONTTYPE, u"OEM/DOS", 14, 0);
  add(kRasterFace, ANSI_CHARSET, RASTER_FONTTYPE, u"Western", 20, 4);
  add(kRasterFace, ANSI_CHARSET, RASTER_FONTTYPE, u"Western", 13, 0);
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
