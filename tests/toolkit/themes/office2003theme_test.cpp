// The gradient looks: the colours each scheme gives them, the system mixes
// without a scheme, hot controls as framed gradients, the Visual Studio
// 2010 look before and after Vista, and the expand bead's transparency.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/toolkit/commandbars/cbtest_support.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/osversioninfo.h"
#include "toolkit/themes/office2003theme.h"
#include "toolkit/themes/visualstudio2010theme.h"
#include "toolkit/themes/whidbeytheme.h"
#include "tests/toolkit/themes/lookcanvas_support.h"

namespace office2003theme_test {

using themetest::Canvas;

// The tests check which colours the gradient looks settle on under a given scheme, and how those
// colours turn into pixels. A look works out its colours in RefreshMetrics, so the scheme, the
// custom values or the system version must be set before that call. The tests then read the
// gradient ends and indexed colours, or draw on a memory canvas filled with this colour, where a
// pixel that still has it was not painted. The fixture holds the looks and releases them, and puts
// the shared colour manager back to its automatic scheme.
constexpr COLORREF kBackground = RGB(1, 2, 3);

// A control that is enabled and selected but not pressed, which the looks draw as hot.
TKControlStates Hot() {
  TKControlStates states;
  states.nSelected = 1;
  states.nEnabled = 1;
  return states;
}

// The colour manager's scheme for one test, put back afterwards.
class GradientLooksTest : public cbtest::CommandBarsFixture {
 protected:
  ~GradientLooksTest() override {
    // The colour manager is shared by the whole process, so a scheme left behind would change the
    // colours of later tests.
    GetColorManager()->SetCurrentTheme(TKColorScheme::Auto);
    for (CTKPaintManager* pLook : m_looks) pLook->InternalRelease();
  }
  template <class Look>
  Look* Make(TKColorScheme scheme) {
    // The scheme goes in first, because the refresh below derives the look's colours from it. The
    // look is stored before it is refreshed, so the fixture owns it from then on.
    GetColorManager()->SetCurrentTheme(scheme);
    Look* pLook = new Look();
    m_looks.push_back(pLook);
    pLook->RefreshMetrics();
    return pLook;
  }
  // Holds one reference to each look until the test ends, so tests may keep plain pointers to them
  // but must not release them.
  std::vector<CTKPaintManager*> m_looks;
};

TEST_F(GradientLooksTest, WithoutASchemeTheSystemMixesAndFlatHotRectanglesStay) {
  auto* pLook = Make<CTKOffice2003Theme>(TKColorScheme::None);
  CTKColorManager* pColors = GetColorManager();
  const COLORREF face = pColors->GetColor(COLOR_BTNFACE);
  const COLORREF window = pColors->GetColor(COLOR_WINDOW);
  const COLORREF faceMix = CTKColorManager::MixColors(face, window, 205);
  EXPECT_FALSE(pLook->m_bSchemeColors);
  // The two gradients run opposite ways: the tool bar from the mix to the face colour, the dock
  // bar from the face colour to the mix.
  EXPECT_EQ(pLook->m_grcToolBarFace.clrLight.GetColor(), faceMix);
  EXPECT_EQ(pLook->m_grcToolBarFace.clrDark.GetColor(), face);
  EXPECT_EQ(pLook->m_grcDockBar.clrLight.GetColor(), face);
  EXPECT_EQ(pLook->m_grcDockBar.clrDark.GetColor(), faceMix);
  EXPECT_EQ(pLook->GetColor(30), pColors->GetColor(30));
  EXPECT_EQ(pLook->m_grcPopupIconColumn.clrLight.GetColor(), faceMix);

  // A hot button is the flat look's plain rectangle (32, 31).
  Canvas canvas(24, 24, kBackground);
  pLook->DrawRectangle(&canvas.dc, CRect(2, 2, 22, 22), Hot(), TKBarType::Normal, TKBarPosition::Top);
  // Row 2 is the top of the frame. Rows 4 and 20, near the two ends of the inside, have the same
  // colour, so there is no gradient.
  EXPECT_EQ(canvas.At(12, 2), pLook->GetColor(32));
  EXPECT_EQ(canvas.At(12, 4), pLook->GetColor(31));
  EXPECT_EQ(canvas.At(12, 20), pLook->GetColor(31));
}

TEST_F(GradientLooksTest, EachSchemeGivesItsTableColours) {
  struct Case {
    TKColorScheme scheme;
    // The fields c38, c30 and c41 are the expected results of GetColor for those indexes, and
    // caption is the one for index 61.
    COLORREF dockLight, faceDark;
    float faceFactor;
    COLORREF shadow, c38, c30, c41, tearOff, caption;
  } cases[] = {
      {TKColorScheme::LunaBlue, RGB(158, 190, 245), RGB(129, 169, 226), 0.75f, RGB(59, 97, 156),
       RGB(39, 65, 118), RGB(196, 219, 249), RGB(246, 246, 246), RGB(169, 199, 240), RGB(42, 102, 201)},
      {TKColorScheme::LunaOlive, RGB(217, 217, 167), RGB(183, 198, 145), 0.3f, RGB(96, 128, 88),
       RGB(81, 94, 51), RGB(209, 222, 173), RGB(244, 244, 238), RGB(197, 212, 159), RGB(116, 134, 94)},
      {TKColorScheme::LunaSilver, RGB(215, 215, 229), RGB(156, 155, 183), 0.75f, RGB(124, 124, 148),
       RGB(84, 84, 117), RGB(219, 218, 228), RGB(253, 250, 255), RGB(192, 192, 211), RGB(122, 121, 153)},
      // The other schemes take the blue column.
      {TKColorScheme::Royale, RGB(158, 190, 245), RGB(129, 169, 226), 0.75f, RGB(59, 97, 156),
       RGB(39, 65, 118), RGB(196, 219, 249), RGB(246, 246, 246), RGB(169, 199, 240), RGB(42, 102, 201)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TKColorSchemeNumber(c.scheme));
    auto* pLook = Make<CTKOffice2003Theme>(c.scheme);
    EXPECT_TRUE(pLook->m_bSchemeColors);
    EXPECT_EQ(pLook->m_grcDockBar.clrLight.GetColor(), c.dockLight);
    EXPECT_EQ(pLook->m_grcToolBarFace.clrDark.GetColor(), c.faceDark);
    EXPECT_FLOAT_EQ(pLook->m_grcToolBarFace.fGradientFactor, c.faceFactor);
    EXPECT_EQ(pLook->m_clrToolBarShadow.GetColor(), c.shadow);
    EXPECT_EQ(pLook->GetColor(38), c.c38);
    EXPECT_EQ(pLook->GetColor(30), c.c30);
    EXPECT_EQ(pLook->GetColor(41), c.c41);
    EXPECT_EQ(pLook->m_clrTearOffGripper.GetColor(), c.tearOff);
    EXPECT_EQ(pLook->GetColor(61), c.caption);
    // These indexes give the same grey under each scheme listed, so they are checked here and not
    // kept in the table.
    for (int nIndex : {58, 60, 35}) EXPECT_EQ(pLook->GetColor(nIndex), RGB(141, 141, 141));
    EXPECT_EQ(pLook->GetColor(33), RGB(254, 128, 62));

    // A hot button: the selected-highlight gradient framed in 32, running
    // down a horizontal bar.
    Canvas canvas(24, 24, kBackground);
    pLook->DrawRectangle(&canvas.dc, CRect(2, 2, 22, 22), Hot(), TKBarType::Normal, TKBarPosition::Top);
    EXPECT_EQ(canvas.At(12, 2), pLook->GetColor(32));
    // Rows 3 and 20 are the first and last inside the frame and must differ, while columns 3 and
    // 20 of one row must match, so the gradient runs down and not across.
    EXPECT_NE(canvas.At(12, 3), canvas.At(12, 20));
    EXPECT_EQ(canvas.At(3, 10), canvas.At(20, 10));
    EXPECT_NE(canvas.At(12, 12), pLook->GetColor(31));
  }
}

TEST_F(GradientLooksTest, WhidbeyFollowsTheColourManagersSchemeNotTheLooksChoice) {
  // The Office 2003 scheme table never applies to Whidbey.
  auto* pBlue = Make<CTKWhidbeyTheme>(TKColorScheme::LunaBlue);
  // Index 30 has to be the colour manager's own value, where the Office 2003 look under the same
  // scheme has one from its table.
  EXPECT_EQ(pBlue->GetColor(30), GetColorManager()->GetColor(30));
  EXPECT_EQ(pBlue->m_grcToolBarFace.clrLight.GetColor(), RGB(250, 249, 245));
  EXPECT_EQ(pBlue->m_grcExpandButton.clrDark.GetColor(), RGB(152, 152, 126));
  EXPECT_EQ(pBlue->m_grcPopupIconColumn.clrLight.GetColor(), RGB(250, 249, 245));

  auto* pOlive = Make<CTKWhidbeyTheme>(TKColorScheme::LunaOlive);
  // The same gradient end was (152, 152, 126) under the blue scheme, so the olive scheme has
  // values of its own here.
  EXPECT_EQ(pOlive->m_grcExpandButton.clrDark.GetColor(), RGB(176, 172, 158));
  EXPECT_EQ(pOlive->GetColor(47), RGB(255, 255, 255));

  auto* pSilver = Make<CTKWhidbeyTheme>(TKColorScheme::LunaSilver);
  EXPECT_EQ(pSilver->m_grcToolBarFace.clrLight.GetColor(), RGB(243, 244, 250));
  EXPECT_EQ(pSilver->GetColor(30), RGB(219, 218, 228));
  EXPECT_EQ(pSilver->GetColor(61), RGB(122, 121, 153));

  // The Office 2003 look told to use no scheme keeps the system mixes even
  // while the colour manager has one.
  GetColorManager()->SetCurrentTheme(TKColorScheme::LunaBlue);
  // Make is not used because it refreshes at once, and the look's own choice of scheme has to be
  // set before its first refresh.
  auto* pOffice = new CTKOffice2003Theme();
  m_looks.push_back(pOffice);
  pOffice->m_nCurrentColorScheme = TKColorSchemeNumber(TKColorScheme::None);
  pOffice->RefreshMetrics();
  EXPECT_FALSE(pOffice->m_bSchemeColors);
  EXPECT_EQ(pOffice->GetColor(30), GetColorManager()->GetColor(30));
}

TEST_F(GradientLooksTest, VisualStudio2010UsesGradientsFromVistaOnAndPlainColoursBefore) {
  struct Case {
    // The major version is the only input that differs between the rows: 6 for Vista and later, 5
    // for what came before.
    DWORD dwMajor;
    BOOL bScheme;
    COLORREF dock, face, c41;
  } cases[] = {{6, TRUE, RGB(156, 170, 193), RGB(188, 199, 216), RGB(221, 226, 232)},
               {5, FALSE, RGB(173, 186, 206), RGB(189, 199, 222), RGB(239, 239, 239)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dwMajor);
    // The version record is filled by hand, so both branches run whatever system the test is on.
    // The look must have it before the refresh, which picks gradients or plain colours from it.
    OSVERSIONINFOW record = {};
    record.dwMajorVersion = c.dwMajor;
    record.dwMinorVersion = 1;
    record.dwPlatformId = VER_PLATFORM_WIN32_NT;
    const CTKOSVersionInfo version(record);
    auto* pLook = new CTKVisualStudio2010Theme();
    m_looks.push_back(pLook);
    pLook->m_pOSVersion = &version;
    pLook->RefreshMetrics();
    EXPECT_EQ(pLook->m_bSchemeColors, c.bScheme);
    EXPECT_EQ(pLook->m_grcDockBar.clrDark.GetColor(), c.dock);
    EXPECT_EQ(pLook->m_grcToolBarFace.clrLight.GetColor(), c.face);
    EXPECT_EQ(pLook->GetColor(41), c.c41);

    // A hot menu item: plain colour 31 before Vista, a gradient after, in a
    // rounded frame of colour 32.
    Canvas canvas(40, 24, kBackground);
    pLook->DrawRectangle(&canvas.dc, CRect(2, 2, 38, 22), Hot(), TKBarType::Popup, TKBarPosition::Popup);
    EXPECT_EQ(canvas.At(20, 2), pLook->GetColor(32));
    // The rounding shows at the corner: 2, 2 keeps the canvas colour, while 3, 3, one step further
    // in, already belongs to the frame.
    EXPECT_EQ(canvas.At(3, 3), pLook->GetColor(32));
    EXPECT_EQ(canvas.At(2, 2), kBackground);
    // Rows 3 and 20 are the two ends of the inside, so they match exactly when the fill is plain,
    // which is the case without scheme colours.
    EXPECT_EQ(canvas.At(20, 3) == canvas.At(20, 20), !c.bScheme);
    if (!c.bScheme) {
      EXPECT_EQ(canvas.At(20, 12), RGB(255, 243, 206));
    }
  }
}

TEST_F(GradientLooksTest, ABeadPixelOf255IsTransparentWhateverTheGradient) {
  // Transparent: the corner runs of the outer rows and columns.
  const CPoint transparent[] = {{0, 0}, {3, 0}, {0, 3}, {15, 0}, {12, 0}, {0, 15}, {15, 15}, {15, 12}};
  // The bead is 16 pixels square, indexed 0 to 15. In the top row the points 0 and 3 are clear and
  // 4 is the first opaque one; 1, 1 and 14, 14 lie just inside the corners.
  const CPoint opaque[] = {{4, 0}, {7, 7}, {8, 8}, {1, 1}, {14, 14}, {0, 8}};
  struct Case {
    COLORREF light, dark;
  } cases[] = {{RGB(227, 239, 254), RGB(129, 169, 226)},
               // The mask colour itself stays visible where the bead is.
               {RGB(0, 255, 0), RGB(0, 255, 0)},
               {RGB(255, 255, 255), RGB(0, 0, 0)}};
  for (const Case& c : cases) {
    auto* pLook = new CTKOffice2003Theme();
    m_looks.push_back(pLook);
    // Custom values survive the refresh that follows, so the bead is drawn with the case's colours
    // and not with those of a scheme.
    pLook->m_grcSelectedPopupControl.clrLight.SetCustomValue(c.light);
    pLook->m_grcSelectedPopupControl.clrDark.SetCustomValue(c.dark);
    pLook->RefreshMetrics();
    Canvas canvas(20, 20, kBackground);
    pLook->DrawExpandBead(&canvas.dc, CPoint(2, 2));
    for (CPoint pt : transparent) {
      SCOPED_TRACE(testing::Message() << pt.x << "," << pt.y);
      // The bead is drawn at 2, 2, so its own coordinates are shifted by two on the canvas.
      EXPECT_EQ(canvas.At(pt.x + 2, pt.y + 2), kBackground);
    }
    for (CPoint pt : opaque) {
      SCOPED_TRACE(testing::Message() << pt.x << "," << pt.y);
      const COLORREF clr = canvas.At(pt.x + 2, pt.y + 2);
      EXPECT_NE(clr, kBackground);
      // Between the two colours, channel by channel.
      EXPECT_GE(GetGValue(clr), std::min(GetGValue(c.light), GetGValue(c.dark)));
      // Only the green channel is tested. In the pure green case both bounds are 255, so the pixel
      // must have exactly that value; in the last case any value from 0 to 255 passes.
      EXPECT_LE(GetGValue(clr), std::max(GetGValue(c.light), GetGValue(c.dark)));
    }
  }
  // Light at the upper left, dark at the lower right.
  auto* pLook = m_looks.back();
  Canvas canvas(20, 20, kBackground);
  static_cast<CTKOffice2003Theme*>(pLook)->DrawExpandBead(&canvas.dc, CPoint(0, 0));
  EXPECT_GT(GetRValue(canvas.At(1, 1)), 200);
  EXPECT_LT(GetRValue(canvas.At(14, 14)), 60);
}

TEST_F(GradientLooksTest, OnlyANonFlatBarWithADockSideHasAFloatingFace) {
  auto* pLook = Make<CTKOffice2003Theme>(TKColorScheme::None);
  struct Case {
    TKBarType type;
    DWORD dwFlags;
    BOOL bFace;
  } cases[] = {{TKBarType::Normal, 0x1, TRUE},  {TKBarType::Normal, 0x8, TRUE}, {TKBarType::Normal, 0x10, FALSE},
               {TKBarType::Normal, 0x0, FALSE}, {TKBarType::MenuBar, 0xF, FALSE}};
  for (const Case& c : cases) {
    cbtest::TestBar bar(c.type, TKBarPosition::Floating);
    // Each of the bits 0x1 and 0x8 is enough for a face, while 0x10 alone is not. The bar's type
    // outweighs the flags: a menu bar has no face even with 0xF.
    bar.ModifyFlags(c.dwFlags, 0);
    EXPECT_EQ(pLook->HasFloatingBarFace(&bar), c.bFace) << static_cast<int>(c.type) << " " << c.dwFlags;
  }
}

}  // namespace office2003theme_test
