// The tab paint manager's choice of appearance and colour sets, and its
// captions shortened in the middle, checked by the pixels they draw.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "platform/gdi/syscolors.h"
#include "tests/support/fixture_reset.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/tabmanager/tabappearanceflat.h"
#include "toolkit/tabmanager/tabappearanceslanted.h"
#include "toolkit/tabmanager/tabappearancevisio.h"
#include "toolkit/tabmanager/tabpaintmanager.h"
#include "tab_test_support.h"

namespace {

using tabtest::Canvas;

// The manager is a member, so each test gets a fresh one, built before SetUp runs. Its first
// colours may therefore predate the reset, and tests that depend on a scheme pick a colour set or
// refresh the metrics after setting the scheme.
class TabPaintManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pvtest::ResetColors();
    GetColorManager()->DisableLunaColors(FALSE);
    GetColorManager()->SetCurrentTheme(TKColorScheme::None);
  }
  // The colour manager is reached through a global accessor and outlives the fixture. A scheme or
  // switch left behind here would leak into whatever test runs next in the process.
  void TearDown() override {
    GetColorManager()->DisableLunaColors(FALSE);
    GetColorManager()->SetCurrentTheme(TKColorScheme::None);
  }
  CTKTabPaintManager manager;
};

// ---- appearance and colour sets --------------------------------------------

TEST_F(TabPaintManagerTest, AppearanceNumbersGiveTheirSetAndDefaultColours) {
  // Both colour fields hold bits: color is the single bit of the default set, supported the sum of
  // the bits of all sets the style accepts. The bits are those listed in
  // ColourBitsMakeTheirSetsAndOtherValuesAreRefused.
  struct Case {
    int style;
    TKTabAppearance appearance;
    int color;
    int supported;
  };
  // Style 3, for example, supports 85 = 64 + 16 + 4 + 1 and defaults to bit 4, while styles 10 and
  // 11 support nothing but their default.
  const Case cases[] = {
      {0, TKTabAppearance::PropertyPage, 1, 13},
      {1, TKTabAppearance::PropertyPageSelected, 1, 13},
      {2, TKTabAppearance::PropertyPageFlat, 1, 263},
      {3, TKTabAppearance::PropertyPage2003, 4, 85},
      {4, TKTabAppearance::StateButtons, 2, 95},
      {5, TKTabAppearance::VisualStudio, 2, 7},
      {6, TKTabAppearance::Flat, 2, 263},
      {7, TKTabAppearance::Excel, 2, 263},
      {8, TKTabAppearance::Visio, 1, 5},
      {9, TKTabAppearance::VisualStudio2005, 4, 85},
      {10, TKTabAppearance::PropertyPage2007, 32, 32},
      {11, TKTabAppearance::PropertyPageAccess2007, 128, 128},
      {12, TKTabAppearance::VisualStudio2010, 256, 263},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // The conversion yields an optional, and an empty one compares unequal to any appearance, so a
    // refused number stops the test here before the set is used.
    ASSERT_EQ(TKTabAppearanceFromNumber(c.style), c.appearance);
    CTKTabPaintManagerAppearanceSet* pSet = manager.SetAppearance(c.appearance);
    ASSERT_EQ(pSet, manager.GetAppearanceSet());
    EXPECT_EQ(manager.GetAppearance(), c.appearance);
    EXPECT_EQ(pSet->GetAppearance(), c.appearance);
    EXPECT_EQ(pSet->GetSupportedColorSets(), c.supported);
    EXPECT_EQ(TKTabColorSetBit(pSet->GetDefaultColorSet()), c.color);
    // No colour was chosen in this loop, so the manager's colour can match only if SetAppearance
    // itself moved it to the new set's default.
    EXPECT_EQ(TKTabColorSetBit(manager.GetColor()), c.color);
    EXPECT_EQ(pSet->GetSupportedColorSets() & c.color, c.color) << "the default set is supported";
  }
  // A stored number no style has is refused.
  for (const int nUnknown : {99, 13, -1}) EXPECT_FALSE(TKTabAppearanceFromNumber(nUnknown).has_value()) << nUnknown;
}

// A value no style has gets the first style's set; the table of the styles'
// metrics is never read past its end.
TEST_F(TabPaintManagerTest, AValueNoStyleHasGetsTheFirstStylesSet) {
  // The highest style number is 12, so 13 is the first value past the end, 99 lies far beyond it
  // and -1 lies before the start.
  for (const int nUnknown : {13, 99, -1}) {
    SCOPED_TRACE(nUnknown);
    // The factory hands ownership to the caller, and the set is examined without being installed
    // in a manager. The cast forces in a number that TKTabAppearanceFromNumber would have refused.
    std::unique_ptr<CTKTabPaintManagerAppearanceSet> pSet =
        TKCreateTabAppearanceSet(static_cast<TKTabAppearance>(nUnknown));
    ASSERT_TRUE(pSet);
    EXPECT_EQ(pSet->GetAppearance(), TKTabAppearance::PropertyPage);
    EXPECT_EQ(pSet->GetSupportedColorSets(), 13);
  }
}

// The flat family shares its fills: the property-page flat and sheet tabs
// are flat tabs, the Visual Studio 2010 tabs property-page flat ones.
TEST_F(TabPaintManagerTest, AppearanceSetsOfTheFlatFamilyDeriveFromTheFlatTabs) {
  // The two flags nest: a property-page flat set is also a flat one, so propertyPageFlat without
  // flat cannot occur. Styles 6 and 7 are flat only, styles 2 and 12 are both.
  struct Case {
    int style;
    bool flat, propertyPageFlat;
  };
  const Case cases[] = {{2, true, true}, {5, false, false}, {6, true, false}, {7, true, false},
                        {8, false, false}, {12, true, true}, {0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    CTKTabPaintManagerAppearanceSet* pSet = manager.SetAppearance(TKTabAppearanceFromNumber(c.style).value());
    // A dynamic_cast to a base class succeeds for derived sets too, so this tests descent, not the
    // exact class. Code that handles flat tabs through the base relies on that descent.
    EXPECT_EQ(dynamic_cast<CTKTabAppearanceFlat*>(pSet) != nullptr, c.flat);
    EXPECT_EQ(dynamic_cast<CTKTabAppearancePropertyPageFlat*>(pSet) != nullptr, c.propertyPageFlat);
  }
  EXPECT_NE(dynamic_cast<CTKTabAppearanceVisualStudio*>(manager.SetAppearance(TKTabAppearance::VisualStudio)), nullptr);
  EXPECT_NE(dynamic_cast<CTKTabAppearanceVisio*>(manager.SetAppearance(TKTabAppearance::Visio)), nullptr);
  EXPECT_NE(dynamic_cast<CTKTabAppearanceVisualStudio2010*>(manager.SetAppearance(TKTabAppearance::VisualStudio2010)),
            nullptr);
}

// The colour chosen first is one PropertyPage2003 does not have as its default, so the switch to
// Office2003 has to come from the change of appearance.
TEST_F(TabPaintManagerTest, ChangingTheAppearanceResetsTheColourToItsDefault) {
  manager.SetColor(TKTabColorSet::Office2007);
  EXPECT_EQ(manager.GetColor(), TKTabColorSet::Office2007);
  EXPECT_NE(dynamic_cast<CTKTabPaintManager::CColorSetOffice2007*>(manager.GetColorSet()), nullptr);
  manager.SetAppearance(TKTabAppearance::PropertyPage2003);
  EXPECT_EQ(manager.GetColor(), TKTabColorSet::Office2003);
  EXPECT_NE(dynamic_cast<CTKTabPaintManager::CColorSetOffice2003*>(manager.GetColorSet()), nullptr);
  // The cast to the 2003 set would also accept a class derived from it, so the 2007 set is ruled
  // out separately.
  EXPECT_EQ(dynamic_cast<CTKTabPaintManager::CColorSetOffice2007*>(manager.GetColorSet()), nullptr);
}

// The values refused at the end are two bits at once (3), no bit (0), the bit after the last one
// (512) and a negative number. A stored value has to be exactly one known bit.
TEST_F(TabPaintManagerTest, ColourBitsMakeTheirSetsAndOtherValuesAreRefused) {
  struct Case {
    int bit;
    // A plain function pointer is enough because the lambdas in the table capture nothing. They
    // compare typeid of the object, which gives its exact class: a dynamic_cast to the Office 2003
    // set would also accept the sets of bits 16 and 64.
    bool (*is)(CTKTabPaintManagerColorSet*);
  };
  auto exact = [](auto* p) { return p; };
  (void)exact;
  const Case cases[] = {
      {1, [](CTKTabPaintManagerColorSet* p) { return typeid(*p) == typeid(CTKTabColorSetDefault); }},
      {2, [](CTKTabPaintManagerColorSet* p) { return typeid(*p) == typeid(CTKTabColorSetVisualStudio2003); }},
      {4, [](CTKTabPaintManagerColorSet* p) { return typeid(*p) == typeid(CTKTabColorSetOffice2003); }},
      {8, [](CTKTabPaintManagerColorSet* p) { return typeid(*p) == typeid(CTKTabColorSetWinNative); }},
      {16, [](CTKTabPaintManagerColorSet* p) { return typeid(*p) == typeid(CTKTabColorSetVisualStudio2005); }},
      {32, [](CTKTabPaintManagerColorSet* p) { return typeid(*p) == typeid(CTKTabColorSetOffice2007); }},
      {64, [](CTKTabPaintManagerColorSet* p) { return typeid(*p) == typeid(CTKTabColorSetVisualStudio2008); }},
      {128, [](CTKTabPaintManagerColorSet* p) { return typeid(*p) == typeid(CTKTabColorSetOffice2007Access); }},
      {256, [](CTKTabPaintManagerColorSet* p) { return typeid(*p) == typeid(CTKTabColorSetVisualStudio2010); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bit);
    const std::optional<TKTabColorSet> color = TKTabColorSetFromBit(c.bit);
    ASSERT_TRUE(color.has_value());
    CTKTabPaintManagerColorSet* pSet = manager.SetColor(*color);
    EXPECT_EQ(TKTabColorSetBit(manager.GetColor()), c.bit);
    // SetColor returns the set the manager now holds, not a copy. The pointer is used only until
    // the next pass installs another set.
    ASSERT_EQ(pSet, manager.GetColorSet());
    EXPECT_TRUE(c.is(pSet));
    // The set points back to its manager, so it must have been attached to this one as it was
    // installed.
    EXPECT_EQ(pSet->GetOwner(), &manager);
  }
  // A stored value that is not one of the bits is refused.
  for (const int nUnknown : {3, 0, 512, -1}) EXPECT_FALSE(TKTabColorSetFromBit(nUnknown).has_value()) << nUnknown;
}

// Every option change reaches OnPropertyChanged once per setter.
TEST_F(TabPaintManagerTest, SettersTellTheObserversOnce) {
  // Overrides the notification to count it. Calls made while the base class is being constructed
  // cannot reach this override, so the count covers what the setters below do.
  struct Counting : CTKTabPaintManager {
    int nChanges = 0;
    void OnPropertyChanged() override { ++nChanges; }
  } counting;
  // The expected counts below are running totals from this zero, not counts per call, so an added
  // or removed setter shifts all the numbers after it.
  counting.nChanges = 0;
  counting.SetPosition(static_cast<int>(TKTabPosition::Left));
  EXPECT_EQ(counting.nChanges, 1);
  EXPECT_EQ(counting.GetPosition(), 1);
  counting.SetLayout(3);
  EXPECT_EQ(counting.nChanges, 2);
  EXPECT_EQ(counting.GetLayout(), 3);
  counting.SetColor(TKTabColorSet::Office2003);
  EXPECT_EQ(counting.nChanges, 3);
  counting.SetAppearance(TKTabAppearance::PropertyPageFlat);  // its own change and that of its colour set
  EXPECT_EQ(counting.nChanges, 5);
  // A null set still counts as one change, taking the total from 5 to 6, although the set in place
  // stays.
  counting.SetColorSet(nullptr);
  EXPECT_EQ(counting.nChanges, 6);
  EXPECT_NE(counting.GetColorSet(), nullptr) << "a null set leaves the old one";
}

TEST_F(TabPaintManagerTest, SlantedSetsWidenTheirHeaderMarginsByTheButtonHeight) {
  manager.SetAppearance(TKTabAppearance::PropertyPage);
  // The height is read once under the first style and reused for all the rows below, which
  // therefore also expect those styles to share it. The Access 2007 style has a larger minimum and
  // is checked apart.
  const int h = manager.GetAppearanceSet()->m_nButtonHeight;
  EXPECT_GE(h, 18);
  struct Case {
    int style;
    CRect margin;
    int rowMargin;
  };
  // The rectangles are left, top, right, bottom. With h = 18, style 3 adds the full height on the
  // left (20), style 9 half of it (11), and style 7 half on both sides. The halves are integer
  // divisions, so h = 19 gives 11 as well.
  const Case cases[] = {
      {0, CRect(2, 3, 6, 0), -2},          {3, CRect(2 + h, 3, 6, 0), -2},
      {4, CRect(2, 2, 4, 2), 0},           {7, CRect(2 + h / 2, 3, 2 + h / 2, 0), -2},
      {9, CRect(2 + h / 2, 3, 6, 0), -2},  {8, CRect(0, 0, 0, 0), -2},
      {5, CRect(4, 2, 4, 0), -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    manager.SetAppearance(TKTabAppearanceFromNumber(c.style).value());
    EXPECT_EQ(manager.GetAppearanceSet()->GetHeaderMargin(), c.margin);
    EXPECT_EQ(manager.GetAppearanceSet()->m_nRowMargin, c.rowMargin);
  }
  manager.SetAppearance(TKTabAppearance::PropertyPageAccess2007);
  EXPECT_GE(manager.GetAppearanceSet()->m_nButtonHeight, 24);
  EXPECT_EQ(manager.GetAppearanceSet()->GetHeaderMargin().right,
            manager.GetAppearanceSet()->m_nButtonHeight / 2);
}

// The looks set the same font at every refresh: the fonts still follow
// each change of the font or of the options they are made with.
TEST_F(TabPaintManagerTest, FontsFollowEveryChangeOfTheFontAndItsOptions) {
  // The steps run in order on one manager, and each depends on the state left by the one before.
  // The changes back to an earlier height or weight matter as much as the first ones: fonts kept
  // from an earlier step would show there.
  struct Case {
    const char* step;
    LONG height;
    BOOL boldNormal;
    BOOL topToBottom;
    LONG weight;      // of the normal font
    LONG escapement;  // of the vertical fonts
  };
  const Case cases[] = {
      {"first font", -12, FALSE, TRUE, 400, 2700},    {"the same again", -12, FALSE, TRUE, 400, 2700},
      {"another height", -16, FALSE, TRUE, 400, 2700}, {"back to the first", -12, FALSE, TRUE, 400, 2700},
      {"bold tabs", -12, TRUE, TRUE, 700, 2700},       {"bottom to top", -12, TRUE, FALSE, 700, 900},
      {"plain again", -12, FALSE, FALSE, 400, 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    // These options are plain fields, so setting them notifies nobody. They must be in place
    // before SetFontIndirect, which is the call that has to pick them up, even when the font
    // passed is the same as last time.
    manager.m_bBoldNormal = c.boldNormal;
    manager.m_bVerticalTextTopToBottom = c.topToBottom;
    // The weight is left at zero, so the 400 or 700 read back comes from the manager and its bold
    // option, not from the font passed in.
    LOGFONT lf{};
    lf.lfHeight = c.height;
    manager.SetFontIndirect(&lf, FALSE);
    LOGFONT normal{}, bold{}, vertical{};
    manager.GetFont()->GetLogFont(&normal);
    manager.GetBoldFont()->GetLogFont(&bold);
    manager.GetVerticalFont()->GetLogFont(&vertical);
    EXPECT_EQ(normal.lfHeight, c.height);
    EXPECT_EQ(normal.lfWeight, c.weight);
    // The bold font is 700 whether or not normal tabs are bold, while the vertical font takes the
    // weight of the normal one.
    EXPECT_EQ(bold.lfWeight, 700);
    EXPECT_EQ(vertical.lfWeight, c.weight);
    // Escapement is counted in tenths of a degree: 2700 turns the text to run downwards, 900 to
    // run upwards.
    EXPECT_EQ(vertical.lfEscapement, c.escapement);
  }
}

TEST_F(TabPaintManagerTest, VerticalFontsAreNeverSmallerThanElevenPixels) {
  struct Case {
    LONG height;
    LONG vertical;
  };
  // A negative height asks for a character height and a positive one for a cell height. So -8 and
  // -1 are raised to -11, -11 is the limit itself, -12 passes unchanged, and 12 keeps its sign.
  for (Case c : {Case{-8, -11}, Case{-12, -12}, Case{-1, -11}, Case{-11, -11}, Case{12, 12}}) {
    SCOPED_TRACE(c.height);
    LOGFONT lf{};
    lf.lfHeight = c.height;
    manager.SetFontIndirect(&lf, FALSE);
    LOGFONT normal{}, vertical{};
    manager.GetFont()->GetLogFont(&normal);
    manager.GetVerticalFont()->GetLogFont(&vertical);
    // The minimum applies to the vertical font alone; the horizontal one keeps even a height of
    // -1.
    EXPECT_EQ(normal.lfHeight, c.height);
    EXPECT_EQ(vertical.lfHeight, c.vertical);
    EXPECT_EQ(vertical.lfEscapement, 2700);
  }
}

// ---- colour sets per scheme --------------------------------------------------

TEST_F(TabPaintManagerTest, Office2003FollowsTheChosenSchemeUnlessSchemesAreOff) {
  // luna tells whether the set is expected to use the scheme's own colours. When it is false, the
  // colours come from the system: button shadow for the frame, button face for the rest.
  struct Case {
    TKColorScheme theme;
    BOOL disabled;
    COLORREF frameBorder;
    COLORREF normalFace;
    COLORREF headerLight;
    bool luna;
  };
  // Aero expects the same colours as LunaBlue. The olive row with the switch on expects the same
  // as no scheme at all, so the switch outranks the theme.
  const Case cases[] = {
      {TKColorScheme::LunaBlue, FALSE, RGB(59, 97, 156), RGB(162, 192, 246), RGB(196, 218, 250), true},
      {TKColorScheme::LunaOlive, FALSE, RGB(96, 128, 88), RGB(208, 222, 170), RGB(228, 241, 242), true},
      {TKColorScheme::LunaSilver, FALSE, RGB(124, 124, 148), RGB(217, 217, 230), RGB(243, 243, 247), true},
      {TKColorScheme::Aero, FALSE, RGB(59, 97, 156), RGB(162, 192, 246), RGB(196, 218, 250), true},
      {TKColorScheme::LunaOlive, TRUE, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNFACE),
       ::GetSysColor(COLOR_BTNFACE), false},
      {TKColorScheme::None, FALSE, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNFACE),
       ::GetSysColor(COLOR_BTNFACE), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "theme " << TKColorSchemeNumber(c.theme) << " disabled " << c.disabled);
    // Theme and switch are set before SetColor and nothing is refreshed afterwards, so the set has
    // to read both as it is installed.
    GetColorManager()->SetCurrentTheme(c.theme);
    GetColorManager()->DisableLunaColors(c.disabled);
    // Bits 4, 16 and 64 are the Office 2003, Visual Studio 2005 and 2008 sets. The latter two
    // derive from the first, so one cast serves all three and their scheme colours must agree.
    for (int bit : {4, 16, 64}) {
      SCOPED_TRACE(bit);
      auto* pSet = dynamic_cast<CTKTabColorSetOffice2003*>(manager.SetColor(TKTabColorSetFromBit(bit).value()));
      ASSERT_NE(pSet, nullptr);
      EXPECT_EQ(pSet->m_bLunaTheme, c.luna);
      if (!c.luna && bit != 4) continue;  // the later sets have their own classic colours
      EXPECT_EQ(pSet->m_clrFrameBorder.GetColor(), c.frameBorder);
      EXPECT_EQ(pSet->m_clrButtonNormal.GetColor(), c.normalFace);
      EXPECT_EQ(pSet->m_clrHeaderFace.clrLight.GetColor(), c.headerLight);
      // The pressed colour is the same under all the schemes in the table, so it needs no column
      // of its own.
      if (c.luna) {
        EXPECT_EQ(pSet->m_clrButtonPressed.GetColor(), RGB(254, 142, 75));
      }
    }
  }
}

TEST_F(TabPaintManagerTest, ThePaintManagersOwnSwitchTurnsSchemesOff) {
  GetColorManager()->SetCurrentTheme(TKColorScheme::LunaBlue);
  auto* pSet = dynamic_cast<CTKTabColorSetOffice2003*>(manager.SetColor(TKTabColorSet::Office2003));
  EXPECT_TRUE(pSet->m_bLunaTheme);
  // Setting the field does not recolour anything by itself; RefreshMetrics has to follow. The
  // refresh must update the set in place, because pSet is read again after it.
  manager.m_bDisableLunaColors = TRUE;
  EXPECT_TRUE(manager.IsLunaColorsDisabled());
  manager.RefreshMetrics();
  EXPECT_FALSE(pSet->m_bLunaTheme);
  EXPECT_EQ(pSet->m_clrButtonSelected.GetColor(), GetColorManager()->GetColor(36));
}

TEST_F(TabPaintManagerTest, VisualStudio2008ClassicColoursFollowTheScheme) {
  // With the switch on, the set leaves its scheme colours, yet its classic colours still depend on
  // the current theme, which is what the rows vary. TearDown turns the switch off again.
  GetColorManager()->DisableLunaColors(TRUE);
  struct Case {
    TKColorScheme theme;
    COLORREF selected, hot, border;
  };
  // The system and colour manager values in the first row are read here, once, while no scheme is
  // current. Royale shares the colours of LunaBlue.
  const Case cases[] = {
      {TKColorScheme::None, ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_WINDOW),
       GetColorManager()->GetColor(57)},
      {TKColorScheme::LunaOlive, RGB(141, 198, 182), RGB(175, 175, 142), RGB(147, 160, 112)},
      {TKColorScheme::LunaSilver, RGB(225, 226, 236), RGB(255, 201, 128), RGB(147, 145, 176)},
      {TKColorScheme::Aero, RGB(250, 230, 210), RGB(129, 208, 241), RGB(105, 161, 191)},
      {TKColorScheme::LunaBlue, RGB(193, 210, 238), RGB(167, 191, 227), RGB(152, 181, 226)},
      {TKColorScheme::Royale, RGB(193, 210, 238), RGB(167, 191, 227), RGB(152, 181, 226)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TKColorSchemeNumber(c.theme));
    GetColorManager()->SetCurrentTheme(c.theme);
    // The same colour set is asked for on each pass, so SetColor must take up the new theme even
    // when the colour itself has not changed.
    CTKTabPaintManagerColorSet* pSet = manager.SetColor(TKTabColorSet::VisualStudio2008);
    EXPECT_EQ(pSet->m_clrButtonSelected.GetColor(), c.selected);
    EXPECT_EQ(pSet->m_clrButtonHighlighted.GetColor(), c.hot);
    EXPECT_EQ(pSet->m_clrFrameBorder.GetColor(), c.border);
    EXPECT_EQ(pSet->m_clrTabSelectedBorder.GetColor(), c.border);
    EXPECT_FALSE(static_cast<CTKTabColorSetOffice2003*>(pSet)->m_bLunaTheme);
  }
}

TEST_F(TabPaintManagerTest, ExcelWithTheDefaultSetHasWindowItemsAndBlackFrame) {
  manager.SetAppearance(TKTabAppearance::Excel);
  // This has to follow SetAppearance, which resets the colour to the style's default, Visual
  // Studio 2003 for Excel.
  manager.SetColor(TKTabColorSet::Default);
  CTKTabPaintManagerColorSet* pSet = manager.GetColorSet();
  EXPECT_EQ(pSet->m_clrButtonNormal.GetColor(), ::GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(pSet->m_clrButtonSelected.GetColor(), ::GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(pSet->m_clrFrameBorder.GetColor(), ::GetSysColor(COLOR_BTNTEXT));
  // The same default set gives an ordinary shadow frame under another style, so its colours depend
  // on the appearance as well. The set is fetched anew below because pSet may no longer be the one
  // installed.
  manager.SetAppearance(TKTabAppearance::PropertyPage);
  EXPECT_EQ(manager.GetColorSet()->m_clrFrameBorder.GetColor(), ::GetSysColor(COLOR_BTNSHADOW));
}

TEST_F(TabPaintManagerTest, VisualStudio2010ColoursAndItsWhiteSelection) {
  CTKTabPaintManagerColorSet* pSet = manager.SetColor(TKTabColorSet::VisualStudio2010);
  EXPECT_EQ(pSet->m_clrButtonSelected.GetColor(), RGB(255, 232, 166));
  EXPECT_EQ(pSet->m_clrHeaderFace.clrLight.GetColor(), RGB(45, 63, 92));
  EXPECT_EQ(pSet->m_clrNormalText.GetColor(), RGB(255, 255, 255));
  auto white = std::make_unique<CTKTabColorSetVisualStudio2010>(TRUE);
  // The raw pointer is kept because the move below gives the set to the manager and leaves the
  // unique_ptr empty. It stays valid only while the manager holds that set.
  CTKTabColorSetVisualStudio2010* pWhite = white.get();
  manager.SetColorSet(std::move(white));
  EXPECT_EQ(pWhite->m_clrButtonSelected.GetColor(), RGB(255, 255, 255));
}

// ---- captions shortened in the middle ----------------------------------------

// The longest left + "..." + right (left one character longer when odd)
// that fits: the result the user should see.
CString Expected(CDC* pDC, const CString& text, int avail, UINT format) {
  // Takes its text by value, so stripping changes a copy. With prefixes on, the ampersand marks
  // are not drawn as written and must not count towards the width.
  auto width = [&](CString s) {
    if (!(format & DT_NOPREFIX)) CTKDrawHelpers::StripMnemonics(s);
    return static_cast<int>(pDC->GetTextExtent(s).cx);
  };
  // The bare dots are the answer when no character fits beside them, even if the room is too
  // narrow for the dots themselves.
  CString best = _T("...");
  // n counts the characters kept: n = 5 gives 3 on the left and 2 on the right. The loop does not
  // stop at the first n that overflows, because with stripped ampersands a larger n need not be
  // wider; the last one that fits wins.
  for (int n = 0; n <= text.GetLength(); ++n) {
    CString left = text.Left(n - n / 2), right = text.Right(n / 2);
    if (width(left) + width(right) + width(_T("...")) <= avail) best = left + _T("...") + right;
  }
  return best;
}

TEST_F(TabPaintManagerTest, PathEllipsisKeepsBothEndsOfALongCaption) {
  struct Case {
    const char16_t* text;
    UINT format;
    int avail;  // 0: the caption's own width less 20
  };
  // The same ampersand caption appears with and without DT_NOPREFIX, so it is measured once as
  // written and once stripped. "Short" fits its 200 pixels and stays whole, and 4 pixels leave
  // room for no caption text.
  const Case cases[] = {
      {u"Quarterly planning meeting notes", DT_SINGLELINE | DT_NOPREFIX, 0},
      {u"Save && restore & archive the diary", DT_SINGLELINE | DT_NOPREFIX, 0},
      {u"Save && restore & archive the diary", DT_SINGLELINE, 0},
      {u"Short", DT_SINGLELINE | DT_NOPREFIX, 200},
      {u"Quarterly planning meeting notes", DT_SINGLELINE | DT_NOPREFIX, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<const char*>(CStringA(c.text)) << " format " << c.format);
    Canvas drawn(manager, 300, 24), expected(manager, 300, 24);
    const CString text(c.text);
    int avail = c.avail;
    if (avail == 0) {
      CString measured = text;
      if (!(c.format & DT_NOPREFIX)) CTKDrawHelpers::StripMnemonics(measured);
      // Taking 20 off the width as drawn guarantees that the caption has to be shortened, whatever
      // the font measures.
      avail = drawn.DC()->GetTextExtent(measured).cx - 20;
    }
    CRect rc(10, 2, 10 + avail, 22);
    manager.DrawTextPathEllipsis(drawn.DC(), nullptr, text, rc, c.format);
    CRect rcExpected = rc;
    // Only the unprefixed captions can be expected whole: the prefixed case has a room 20 less
    // than its own width. Expected would append dots even to a text kept in full, so it must not
    // be asked about one that fits.
    const CString shown = drawn.DC()->GetTextExtent(text).cx <= avail && (c.format & DT_NOPREFIX)
                              ? text
                              : Expected(expected.DC(), text, avail, c.format);
    expected.DC()->DrawText(shown, rcExpected, c.format);
    EXPECT_TRUE(drawn.SameAs(expected)) << "expected " << static_cast<const char*>(CStringA(shown));
    EXPECT_GT(drawn.InkRight(), rc.left);
    EXPECT_LE(drawn.InkRight(), rc.right);
  }
}

TEST_F(TabPaintManagerTest, PathEllipsisLeavesAPathToTheSystemsPathEllipsis) {
  Canvas drawn(manager, 300, 24), expected(manager, 300, 24), plain(manager, 300, 24);
  const CString path(_T("C:\\Diaries\\2026\\December\\meeting notes.txt"));
  // The room is 30 pixels short of the path, so some shortening must happen.
  CRect rc(2, 2, 2 + drawn.DC()->GetTextExtent(path).cx - 30, 22);
  manager.DrawTextPathEllipsis(drawn.DC(), nullptr, path, rc, DT_SINGLELINE | DT_NOPREFIX);
  CRect rcExpected = rc, rcPlain = rc;
  expected.DC()->DrawText(path, rcExpected, DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS);
  // Draws what shortening in the middle would have given. The last check needs this picture to
  // differ from the system's, otherwise a match with the system's ellipsis would prove nothing.
  plain.DC()->DrawText(Expected(plain.DC(), path, rc.Width(), DT_NOPREFIX), rcPlain, DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_TRUE(drawn.SameAs(expected));
  EXPECT_FALSE(drawn.SameAs(plain)) << "a path is shortened by the system, not in the middle";
}

// A caption of doubled ampersands drawn with prefixes: its parts measure
// differently from the whole, and what is drawn still fits the item.
TEST_F(TabPaintManagerTest, PathEllipsisOfAmpersandsFitsTheItem) {
  Canvas drawn(manager, 400, 24);
  const CString text(_T("a&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&b"));
  CString stripped = text;
  CTKDrawHelpers::StripMnemonics(stripped);
  const int t = drawn.DC()->GetTextExtent(stripped).cx;
  // One pixel less than the stripped caption needs, the narrowest miss that still forces
  // shortening. A cut can fall inside a pair of ampersands, so the test asks only that something
  // is drawn and that it ends within the item.
  CRect rc(0, 2, t - 1, 22);
  manager.DrawTextPathEllipsis(drawn.DC(), nullptr, text, rc, DT_SINGLELINE);
  EXPECT_GT(drawn.InkRight(), 0);
  EXPECT_LE(drawn.InkRight(), rc.right);
}

}  // namespace

// Parts that never fill the room, or always overfill it: the count stops at
// the text's ends instead of running on.
TEST(TabPathEllipsisKeep, StaysWithinTheText) {
  // The measuring is faked with a formula, so no font or device context is needed and widths can
  // be made to contradict textWidth, as in the first two rows.
  struct Case {
    int length, textWidth, room;
    int perChar;  // width of each kept character; 0: the parts measure nothing
    int overfill;  // added to every measure
    int keep;
  };
  // With 10 per character and a room of 65, six characters measure 60 and fit while seven measure
  // 70 and do not, so 6 are kept. With an overfill of 1000 even none kept measures 1000, and the
  // count stops at 0.
  const Case cases[] = {
      {10, 100, 60, 0, 0, 10},   // never fills: all ten, not more
      {10, 100, 60, 10, 1000, 0},  // always overfills: none, not fewer
      {10, 100, 60, 10, 0, 6},   // agreeing widths: exactly the room
      {10, 100, 65, 10, 0, 6},
      {0, 0, 5, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " " << c.room << " " << c.perChar);
    int nCalls = 0;
    auto parts = [&](int n) {
      // These are EXPECT checks because an ASSERT returns without a value, which a lambda
      // returning int cannot do. They record a count outside the text but let the search go on.
      EXPECT_GE(n, 0);
      EXPECT_LE(n, c.length);
      // A search that runs on would hang the test, so the exception breaks it off and fails it.
      // The limit is far above what a text of ten characters needs.
      if (++nCalls > 1000) throw std::runtime_error("does not end");
      return n * c.perChar + c.overfill;
    };
    EXPECT_EQ(CTKTabPaintManager::PathEllipsisKeep(c.length, c.textWidth, c.room, parts), c.keep);
  }
}
