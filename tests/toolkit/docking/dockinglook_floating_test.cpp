// Themed floating frames drawn by each look: the three 1-pixel frames of
// the border and the caption strip under them, read from the frame's
// window pixels as the window manager painted its non-client area. One
// row per look: the family whose frame it draws.
#include <algorithm>

#include "tests/toolkit/docking/docking_look_support.h"
// After the platform's drawing declarations it stands in for.
#include "tests/toolkit/common/fake_uxtheme.h"
#include "toolkit/docking/dockingpanevisualstudio2005beta2theme.h"

namespace docktest {
namespace {

enum class FloatingFamily { Default, Office2003, Visio, VisualStudio2010 };

struct FloatingRow {
  int nTheme;
  FloatingFamily family;
};

constexpr FloatingRow kFloatingRows[] = {
    {0, FloatingFamily::Default},     {1, FloatingFamily::Default},    {2, FloatingFamily::Office2003},
    {3, FloatingFamily::Default},     {4, FloatingFamily::Default},    {5, FloatingFamily::Visio},
    {6, FloatingFamily::Default},     {7, FloatingFamily::Office2003}, {8, FloatingFamily::Default},
    {9, FloatingFamily::Default},     {10, FloatingFamily::Office2003}, {11, FloatingFamily::Office2003},
    {12, FloatingFamily::Office2003}, {13, FloatingFamily::Default},   {14, FloatingFamily::Default},
    {15, FloatingFamily::Default},    {16, FloatingFamily::VisualStudio2010}, {17, FloatingFamily::Visio},
    {18, FloatingFamily::Visio},
};

class FloatingLookTest : public LookTest {
 protected:
  // 4000 docked, 4004 floating in a themed frame; the focus in 4000, so
  // the frame shows inactive.
  HWND FloatDateView(int nTheme) {
    StackTwoPanes(nTheme);
    m_pManager->SetThemedFloatingFrames(TRUE);
    auto* pFrame = static_cast<CTKDockingPaneMiniWnd*>(
        m_pManager->FloatPane(m_pManager->FindPane(4004), CRect(400, 200, 660, 420)));
    pv::test::PumpUntilIdle();
    if (!pFrame) return nullptr;
    ::SetFocus(ContainerWindow(4000));
    m_pManager->SyncActiveCaptions();
    const HWND hFrame = pFrame->GetSafeHwnd();
    ::RedrawWindow(hFrame, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    pv::test::PumpUntilIdle();
    return hFrame;
  }
  static COLORREF NcPixel(HWND hWnd, int x, int y) { return pv::test::WindowPixelNc(hWnd, x, y) & 0xFFFFFF; }
  static COLORREF Rgb(COLORREF clr) { return clr & 0xFFFFFF; }
};

TEST_F(FloatingLookTest, EachLookDrawsItsFloatingFrame) {
  for (const FloatingRow& row : kFloatingRows) {
    SCOPED_TRACE(row.nTheme);
    const HWND hFrame = FloatDateView(row.nTheme);
    ASSERT_TRUE(hFrame);
    CTKDockingPanePaintManager* pLook = m_pManager->GetPaintManager();
    ASSERT_EQ(TKDockingPaneThemeNumber(pLook->GetTheme()), row.nTheme);
    CRect rc;
    ::GetWindowRect(hFrame, &rc);
    const int w = rc.Width(), h = rc.Height(), mid = w / 2;
    const COLORREF clrFace = Rgb(pLook->GetColor(COLOR_3DFACE));
    COLORREF clrStrip = 0;
    switch (row.family) {
      case FloatingFamily::Default:
        EXPECT_EQ(NcPixel(hFrame, mid, 0), clrFace);
        EXPECT_EQ(NcPixel(hFrame, mid, h - 1), RGB(0, 0, 0));
        EXPECT_EQ(NcPixel(hFrame, mid, 1), Rgb(pLook->GetColor(COLOR_3DHIGHLIGHT)));
        EXPECT_EQ(NcPixel(hFrame, mid, h - 2), Rgb(pLook->GetColor(COLOR_3DSHADOW)));
        EXPECT_EQ(NcPixel(hFrame, 2, h / 2), clrFace);
        clrStrip = clrFace;
        break;
      case FloatingFamily::Office2003: {
        const COLORREF clrDark = Rgb(pLook->m_clrSplitter);
        EXPECT_EQ(NcPixel(hFrame, mid, 0), clrDark);
        EXPECT_EQ(NcPixel(hFrame, 0, h / 2), clrDark);
        EXPECT_EQ(NcPixel(hFrame, 0, 0), Rgb(pLook->GetColor(43))) << "the softened corner";
        EXPECT_EQ(NcPixel(hFrame, mid, 1), Rgb(pLook->GetColor(43)));
        EXPECT_EQ(NcPixel(hFrame, w - 3, h / 2), Rgb(pLook->GetColor(43)));
        clrStrip = Rgb(pLook->m_clrNormalCaption.clrLight);
        break;
      }
      case FloatingFamily::Visio:
        EXPECT_EQ(NcPixel(hFrame, mid, 0), Rgb(pLook->GetColor(30)));
        EXPECT_EQ(NcPixel(hFrame, mid, h - 1), RGB(0, 0, 0));
        EXPECT_EQ(NcPixel(hFrame, mid, 1), Rgb(pLook->GetColor(COLOR_3DHIGHLIGHT)));
        EXPECT_EQ(NcPixel(hFrame, 2, h / 2), Rgb(pLook->GetColor(30)));
        clrStrip = Rgb(pLook->GetColor(30));
        break;
      case FloatingFamily::VisualStudio2010: {
        auto* pBeta2 = dynamic_cast<TKDockingPanePaintThemes::CTKDockingPaneVisualStudio2005Beta2Theme*>(pLook);
        ASSERT_TRUE(pBeta2);
        const COLORREF clrFrame = Rgb(pBeta2->m_clrFrame);
        for (int i = 0; i < 3; ++i) {
          EXPECT_EQ(NcPixel(hFrame, mid, i), clrFrame) << i;
          EXPECT_EQ(NcPixel(hFrame, i, h / 2), clrFrame) << i;
        }
        EXPECT_EQ(NcPixel(hFrame, mid, h - 1), clrFrame);
        clrStrip = clrFrame;
        break;
      }
    }
    // The caption strip's first row starts in its fill; the strip holds
    // the title and the caption buttons in other colours.
    EXPECT_EQ(NcPixel(hFrame, 3, 3), clrStrip);
    // The strip's last row is the non-client caption's last row, in sight
    // above the client area: the Office 2003 strip's dark lower corners.
    const int nLastRow = 3 + pLook->GetCaptionHeight() + 1;
    if (row.family == FloatingFamily::Office2003) {
      EXPECT_EQ(NcPixel(hFrame, 3, nLastRow), Rgb(pLook->m_clrSplitter));
      EXPECT_EQ(NcPixel(hFrame, w - 4, nLastRow), Rgb(pLook->m_clrSplitter));
    } else if (row.family != FloatingFamily::VisualStudio2010) {
      EXPECT_EQ(NcPixel(hFrame, 3, nLastRow), clrStrip);
    }
    const int nStripBottom = 3 + pLook->GetCaptionHeight() + 2;
    int nInked = 0;
    for (int y = 3; y < nStripBottom; ++y)
      for (int x = 3; x < w - 3; ++x)
        if (NcPixel(hFrame, x, y) != clrStrip) ++nInked;
    EXPECT_GT(nInked, 30) << "title and buttons";
    m_pManager->ToggleDocking(m_pManager->FindPane(4004));
    pv::test::PumpUntilIdle();
    EXPECT_EQ(Sanity(), "");
  }
}

// Active, a frame takes the look's active colours: the Visio face lighter
// (31), the Office 2003 caption's active gradient.
TEST_F(FloatingLookTest, TheActiveFrameTakesTheActiveColours) {
  struct ActiveRow {
    int nTheme;
    bool bVisio;
  };
  for (const ActiveRow& row : {ActiveRow{5, true}, ActiveRow{2, false}}) {
    SCOPED_TRACE(row.nTheme);
    const HWND hFrame = FloatDateView(row.nTheme);
    ASSERT_TRUE(hFrame);
    CTKDockingPanePaintManager* pLook = m_pManager->GetPaintManager();
    ::SetFocus(m_pManager->FindPane(4004)->GetChild());
    m_pManager->SyncActiveCaptions();
    ::RedrawWindow(hFrame, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    pv::test::PumpUntilIdle();
    CRect rc;
    ::GetWindowRect(hFrame, &rc);
    if (row.bVisio) {
      EXPECT_EQ(NcPixel(hFrame, rc.Width() / 2, 0), Rgb(pLook->GetColor(31)));
      EXPECT_EQ(NcPixel(hFrame, 3, 3), Rgb(pLook->GetColor(31)));
    } else {
      EXPECT_EQ(NcPixel(hFrame, 3, 3), Rgb(pLook->m_clrActiveCaption.clrLight));
    }
    m_pManager->ToggleDocking(m_pManager->FindPane(4004));
    pv::test::PumpUntilIdle();
  }
}

// With the window class's visual style the native look (3) draws the
// small frame's left, right and bottom parts, 3 pixels thick, and the small
// caption over the caption height + 5, in the inactive state; its table
// row above is the fallback without visual styles.
TEST_F(FloatingLookTest, TheNativeLookDrawsTheWindowStyleFrame) {
  tk_test::FakeUxThemeState state;
  state.classes.push_back(u"WINDOW");
  tk_test::FakeUxTheme::Install(state);
  const HWND hFrame = FloatDateView(3);
  ASSERT_TRUE(hFrame);
  tk_test::FakeState().drawn.clear();
  ::RedrawWindow(hFrame, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  pv::test::PumpUntilIdle();
  CRect rc;
  ::GetWindowRect(hFrame, &rc);
  const int nCaption = m_pManager->GetPaintManager()->GetCaptionHeight() + 5;
  struct Part {
    int nPart;
    CRect rc;
  };
  const Part expected[] = {
      {10, CRect(0, nCaption, 3, rc.Height())},
      {11, CRect(rc.Width() - 3, nCaption, rc.Width(), rc.Height())},
      {12, CRect(0, rc.Height() - 3, rc.Width(), rc.Height())},
      {2, CRect(0, 0, rc.Width(), nCaption)},
  };
  for (const Part& part : expected) {
    SCOPED_TRACE(part.nPart);
    const auto& drawn = tk_test::FakeState().drawn;
    auto it = std::find_if(drawn.begin(), drawn.end(), [&](const tk_test::FakeThemeDraw& d) {
      return d.cls == u"WINDOW" && d.part == part.nPart && d.state == 2;
    });
    ASSERT_NE(it, drawn.end());
    EXPECT_EQ(CRect(it->rect), part.rc);
  }
  tk_test::FakeUxTheme::Remove();
}

}  // namespace
}  // namespace docktest
