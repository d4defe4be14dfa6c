// The resource look's colours from its package: every key lands in its
// place, the fixed values are set, and a key a package lacks leaves the
// look's own value, also after a package that had it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/toolkit/commandbars/cbtest_support.h"
#include "tests/toolkit/themes/resourcetheme_support.h"
#include "toolkit/commandbars/gallerypaintmanager.h"

namespace restheme_test {
namespace metrics {

using Getter = std::function<COLORREF(CTKResourceTheme&)>;

// The getters read the look when they are called, not when they are made, so one table of them can
// be run again after each SetImageHandle. The index is captured by value because it is gone once
// this function returns.
Getter Entry(int nIndex) {
  return [nIndex](CTKResourceTheme& t) { return t.GetColor(nIndex); };
}
// The pointer is typed on the derived look even where a base class declares the member, as a
// pointer to a base member converts to one of the derived class. Only the light end is read; Dark
// covers the other end.
Getter Light(CTKPaintManagerColorGradient CTKResourceTheme::*m) {
  return [m](CTKResourceTheme& t) { return (t.*m).clrLight.GetColor(); };
}
Getter Dark(CTKPaintManagerColorGradient CTKResourceTheme::*m) {
  return [m](CTKResourceTheme& t) { return (t.*m).clrDark.GetColor(); };
}
Getter Color(CTKPaintManagerColor CTKResourceTheme::*m) {
  return [m](CTKResourceTheme& t) { return (t.*m).GetColor(); };
}
Getter Plain(COLORREF CTKResourceTheme::*m) {
  return [m](CTKResourceTheme& t) { return t.*m; };
}
// The gallery colours live in the look's gallery painter, which is fetched again on each call. If
// that painter is of another type the getter gives 0xFFFFFFFE, whose top byte is set, so it cannot
// equal a colour made by RGB and the full-package test fails instead of dereferencing null.
Getter Gallery(CTKPaintManagerColor CTKControlGalleryResourceTheme::*m) {
  return [m](CTKResourceTheme& t) {
    auto* pGallery = dynamic_cast<CTKControlGalleryResourceTheme*>(t.GetGalleryPaintManager());
    return pGallery ? (pGallery->*m).GetColor() : static_cast<COLORREF>(-2);
  };
}

// One key of the package and where its colour must land.
struct Row {
  const char* section;
  const char* key;
  // Needs at least one getter, since the neighbour check reads targets[0]. DockBarFace has two,
  // because its one colour fills both ends of the gradient.
  std::vector<Getter> targets;
};

// A row's position is its identity: the same index picks its colour in KeyColor and the package
// that lacks it in Without. Rows may be added or moved freely as long as all three are used with
// the same table.
std::vector<Row> Rows() {
  using T = CTKResourceTheme;
  return {
      {"StatusBar", "StatusBarText", {Plain(&T::m_clrStatusTextColor)}},
      {"StatusBar", "StatusBarTextGray", {Plain(&T::m_clrStatusTextGrayColor)}},
      {"StatusBar", "StatusBarShadow", {Color(&T::m_clrStatusBarShadow)}},
      {"StatusBar", "StatusBarFaceTopLight", {Light(&T::m_grcStatusBarTop)}},
      {"StatusBar", "StatusBarFaceTopDark", {Dark(&T::m_grcStatusBarTop)}},
      {"StatusBar", "StatusBarFaceBottomLight", {Light(&T::m_grcStatusBarBottom)}},
      {"StatusBar", "StatusBarFaceBottomDark", {Dark(&T::m_grcStatusBarBottom)}},
      {"Toolbar", "DockBarFace", {Light(&T::m_grcDockBar), Dark(&T::m_grcDockBar)}},
      {"Toolbar", "ToolbarFaceLight", {Light(&T::m_grcToolBarFace)}},
      {"Toolbar", "ToolbarFaceDark", {Dark(&T::m_grcToolBarFace)}},
      {"Toolbar", "ToolbarFaceShadow", {Color(&T::m_clrToolBarShadow)}},
      {"Toolbar", "ControlToolbarExpandLight", {Light(&T::m_grcExpandButton)}},
      {"Toolbar", "ControlToolbarExpandDark", {Dark(&T::m_grcExpandButton)}},
      {"Toolbar", "ControlHighlightPopupedLight", {Light(&T::m_grcPoppedUp)}},
      {"Toolbar", "ControlHighlightPopupedDark", {Dark(&T::m_grcPoppedUp)}},
      {"Toolbar", "MenuPopupGripperLight", {Light(&T::m_grcPopupIconColumn)}},
      {"Toolbar", "MenuPopupGripperDark", {Dark(&T::m_grcPopupIconColumn)}},
      {"Toolbar", "MenuPopupExpandedGripperLight", {Light(&T::m_grcExpandedIconColumn)}},
      {"Toolbar", "MenuPopupExpandedGripperDark", {Dark(&T::m_grcExpandedIconColumn)}},
      {"Toolbar", "MenuPopupTearOffGripper", {Color(&T::m_clrTearOffGripper)}},
      {"Toolbar", "MenuBarText", {Color(&T::m_clrMenuBarText)}},
      {"Toolbar", "MenuPopupBorder", {Entry(43)}},
      {"Toolbar", "ToolbarGripper", {Entry(38)}},
      {"Window", "WindowFrame", {Entry(54)}},
      {"Toolbar", "FloatingBarGripper", {Color(&T::m_clrFloatingGripper)}},
      {"Toolbar", "FloatingBarGripperText", {Color(&T::m_clrFloatingGripperText)}},
      {"Toolbar", "FloatingBarBorder", {Entry(61)}},
      {"Workspace", "AppWorkspace", {Entry(12)}},
      {"Window", "ButtonFace", {Entry(51)}},
      {"Toolbar", "ToolbarFace", {Entry(30)}},
      {"Toolbar", "ToolbarSeparator", {Entry(39)}},
      {"Toolbar", "ControlDisabledIcon", {Entry(40)}},
      {"Workspace", "WorkspaceClientTop", {Color(&T::m_clrWorkspaceClientTop)}},
      {"Workspace", "WorkspaceClientMiddle", {Color(&T::m_clrWorkspaceClientMiddle)}},
      {"Workspace", "WorkspaceClientBottom", {Color(&T::m_clrWorkspaceClientBottom)}},
      {"Window", "HighlightSelected", {Entry(31)}},
      {"Window", "HighlightSelectedBorder", {Entry(32)}},
      {"Window", "HighlightPressed", {Entry(33)}},
      {"Window", "HighlightPressedBorder", {Entry(50)}},
      {"Window", "HighlightChecked", {Entry(36)}},
      {"Window", "HighlightCheckedBorder", {Entry(37)}},
      {"Window", "HighlightSelectedLight", {Light(&T::m_grcSelected)}},
      {"Window", "HighlightSelectedDark", {Dark(&T::m_grcSelected)}},
      {"Window", "HighlightCheckedLight", {Light(&T::m_grcChecked)}},
      {"Window", "HighlightCheckedDark", {Dark(&T::m_grcChecked)}},
      {"Window", "HighlightPressedLight", {Light(&T::m_grcPressed)}},
      {"Window", "HighlightPressedDark", {Dark(&T::m_grcPressed)}},
      {"Toolbar", "ControlLabel", {Entry(56)}},
      {"Toolbar", "ControlEditBorder", {Entry(53)}},
      {"Toolbar", "ControlDisabledIconLight", {Light(&T::m_clrDisabledIcon)}},
      {"Toolbar", "ControlDisabledIconDark", {Dark(&T::m_clrDisabledIcon)}},
      {"MessageBar", "MessageBarLight", {Light(&T::m_grcMessageBar)}},
      {"MessageBar", "MessageBarDark", {Dark(&T::m_grcMessageBar)}},
      {"MessageBar", "MessageBarFrame", {Color(&T::m_clrMessageBarFrame)}},
      {"MessageBar", "MessageBarText", {Plain(&T::m_clrMessageBarText)}},
      {"MessageBar", "MessageBar", {Color(&T::m_clrMessageBarFace)}},
      {"Toolbar", "ControlGallerySelected", {Gallery(&CTKControlGalleryResourceTheme::m_clrControlGallerySelected)}},
      {"Toolbar", "ControlGalleryNormal", {Gallery(&CTKControlGalleryResourceTheme::m_clrControlGalleryNormal)}},
      {"Toolbar", "ControlGalleryBorder", {Gallery(&CTKControlGalleryResourceTheme::m_clrControlGalleryBorder)}},
  };
}

// A colour of its own for each key.
COLORREF KeyColor(size_t i) {
  // Red alone keeps the keys apart, in steps of 3. Row 10 gets RGB(50, 230, 200), the blue from
  // 370 % 200 + 30. RGB cuts each part to a byte, so red wraps from row 79 on (20 + 237 = 257) and
  // the colours would then need another formula.
  return RGB(20 + i * 3, 250 - i * 2, (i * 37) % 200 + 30);
}

// The default nWithout is the largest size_t, which matches no row, so every key is kept.
std::vector<IniKey> Keys(const std::vector<Row>& rows, size_t nWithout = static_cast<size_t>(-1)) {
  std::vector<IniKey> keys;
  // The colour comes from the row's index and not from its place in the result, so leaving one key
  // out does not shift the colours of those after it.
  for (size_t i = 0; i < rows.size(); ++i)
    if (i != nWithout) keys.push_back({rows[i].section, rows[i].key, KeyColor(i)});
  return keys;
}

// Two letters count in base 26: row 0 gives WITHOUTAA_INI and row 29 gives WITHOUTBD_INI (29 / 26
// = 1, 29 % 26 = 3). Names stay distinct and alphabetic for up to 676 rows.
std::u16string Without(size_t i) { return u"WITHOUT" + std::u16string(1, u'A' + i / 26) + char16_t(u'A' + i % 26) + u"_INI"; }

class ResourceThemeMetricsTest : public cbtest::CommandBarsFixture {
 protected:
  ResourceThemeMetricsTest() : m_rows(Rows()) {
    m_package.Ini(u"FULL_INI", Keys(m_rows)).Ini(u"EMPTY_INI", {});
    // One ini for each row, with just that row's key left out; all of them sit in the one package,
    // so a test switches between them by name alone.
    for (size_t i = 0; i < m_rows.size(); ++i) m_package.Ini(Without(i), Keys(m_rows, i));
    m_package.Register();
    m_pTheme = new CTKResourceTheme();
  }
  // The look is released in the destructor's body, before the members go, so the package it was
  // loaded from is still there at that point.
  ~ResourceThemeMetricsTest() override { m_pTheme->InternalRelease(); }

  std::vector<Row> m_rows;
  Package m_package;
  CTKResourceTheme* m_pTheme = nullptr;
};

TEST_F(ResourceThemeMetricsTest, EveryKeyLandsInItsPlaceAndTheFixedValuesAreSet) {
  m_pTheme->SetImageHandle(m_package.Handle(), u"FULL_INI");
  CTKResourceTheme& t = *m_pTheme;
  for (size_t i = 0; i < m_rows.size(); ++i)
    for (const Getter& target : m_rows[i].targets) EXPECT_EQ(target(t), KeyColor(i)) << m_rows[i].key;

  // No row of the table targets the entries from here to 52, so these values come from the look
  // itself and not from a key of the package.
  EXPECT_EQ(t.GetColor(41), RGB(0xF6, 0xF6, 0xF6));
  for (int nIndex : {44, 45, 46, 47}) EXPECT_EQ(t.GetColor(nIndex), RGB(0, 0, 0)) << nIndex;
  for (int nIndex : {60, 58, 35}) EXPECT_EQ(t.GetColor(nIndex), RGB(0x8D, 0x8D, 0x8D)) << nIndex;
  // Entry 52 follows the ToolbarFaceShadow key, which the loop above has already checked against
  // its own colour.
  EXPECT_EQ(t.GetColor(52), t.m_clrToolBarShadow.GetColor());
  EXPECT_EQ(t.m_grcSelectedPopupControl.clrLight.GetColor(), t.m_grcPoppedUp.clrLight.GetColor());
  EXPECT_EQ(t.m_grcSelectedPopupControl.clrDark.GetColor(), t.m_grcPoppedUp.clrDark.GetColor());
  // 0.75 is exact in binary, so plain equality is enough for the floats.
  EXPECT_EQ(t.m_grcToolBarFace.fGradientFactor, 0.75f);
  EXPECT_EQ(t.m_grcExpandButton.fGradientFactor, 0.75f);
  EXPECT_EQ(t.GetBaseTheme(), TKPaintTheme::Resource);
}

// A key missing from the package keeps what the look has without it, even
// when the package before had the key; the other keys are still read.
TEST_F(ResourceThemeMetricsTest, AKeyMissingKeepsTheInheritedValue) {
  // The baseline is taken from a fresh look before any package with keys is loaded, so no key's
  // colour can slip into it.
  m_pTheme->SetImageHandle(m_package.Handle(), u"EMPTY_INI");
  std::vector<std::vector<COLORREF>> inherited;
  for (const Row& row : m_rows) {
    inherited.emplace_back();
    for (const Getter& target : row.targets) inherited.back().push_back(target(*m_pTheme));
  }
  for (size_t i = 0; i < m_rows.size(); ++i) {
    // Loading the full package first puts the key's colour in every target. Were the next load to
    // leave an old value standing, the target would show KeyColor(i) and not the inherited one.
    m_pTheme->SetImageHandle(m_package.Handle(), u"FULL_INI");
    m_pTheme->SetImageHandle(m_package.Handle(), Without(i).c_str());
    // The baseline had no shadow key either, so its face is not the value to expect here. The key
    // is a char pointer, hence the std::string for comparing text.
    if (std::string(m_rows[i].key) == "ToolbarFace") continue;  // falls back to the shadow, below
    for (size_t k = 0; k < m_rows[i].targets.size(); ++k)
      EXPECT_EQ(m_rows[i].targets[k](*m_pTheme), inherited[i][k]) << "without " << m_rows[i].key;
    // The neighbours are unaffected.
    for (size_t j : {i == 0 ? m_rows.size() - 1 : i - 1, (i + 1) % m_rows.size()})
      EXPECT_EQ(m_rows[j].targets[0](*m_pTheme), KeyColor(j)) << m_rows[j].key << " without " << m_rows[i].key;
  }
}

// Without its key the toolbar face takes the toolbar-face shadow colour.
TEST_F(ResourceThemeMetricsTest, WithoutToolbarFaceTheFaceTakesTheShadow) {
  // Both rows are looked up by key, so the test does not depend on the order of the table.
  size_t nFace = 0, nShadow = 0;
  for (size_t i = 0; i < m_rows.size(); ++i) {
    if (std::string(m_rows[i].key) == "ToolbarFace") nFace = i;
    if (std::string(m_rows[i].key) == "ToolbarFaceShadow") nShadow = i;
  }
  m_pTheme->SetImageHandle(m_package.Handle(), Without(nFace).c_str());
  // Only the face's key is absent, so the shadow still has its own colour, RGB(50, 230, 200) for
  // row 10, and entry 30 must show it.
  EXPECT_EQ(m_pTheme->GetColor(30), KeyColor(nShadow));
}

}  // namespace metrics
}  // namespace restheme_test
