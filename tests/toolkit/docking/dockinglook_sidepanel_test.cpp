// Side panels drawn by each look: the 1-pixel frame, the fill between it
// and the container, the caption strip along the panel's side and the
// title's ink in it, read from the panel's window pixels as the window
// manager painted them. One row per look: the family whose panel it draws.
#include <vector>

#include "tests/toolkit/docking/docking_look_support.h"
#include "toolkit/docking/dockingpanesidepanel.h"

namespace docktest {
namespace {

enum class PanelFamily { Default, Office2003 };

struct PanelRow {
  int nTheme;
  PanelFamily family;
  bool bTitle;  // the look's caption shows the title
};

constexpr PanelRow kPanelRows[] = {
    {0, PanelFamily::Default, true},     {1, PanelFamily::Default, true},     {2, PanelFamily::Office2003, true},
    {3, PanelFamily::Default, true},     {4, PanelFamily::Default, true},     {5, PanelFamily::Default, true},
    {6, PanelFamily::Default, true},     {7, PanelFamily::Office2003, true},  {8, PanelFamily::Default, true},
    {9, PanelFamily::Default, true},     {10, PanelFamily::Office2003, true}, {11, PanelFamily::Office2003, true},
    {12, PanelFamily::Office2003, true}, {13, PanelFamily::Default, false},   {14, PanelFamily::Default, true},
    {15, PanelFamily::Default, true},    {16, PanelFamily::Default, true},    {17, PanelFamily::Default, true},
    {18, PanelFamily::Default, true},
};

class SidePanelLookTest : public LookTest {
 protected:
  // 4000 ("Work View") docked as a panel on the side; the focus in 4004,
  // so the panel shows inactive.
  CTKDockingPaneSidePanel* DockWorkView(TKDockingDirection direction, CRect rc) {
    StackTwoPanes(0);
    auto* pPanel = static_cast<CTKDockingPaneSidePanel*>(
        m_pManager->DockSidePanel(m_pManager->FindPane(4000), direction, rc));
    RunLayout();
    EXPECT_EQ(Sanity(), "");
    if (pPanel) ::SetFocus(m_pManager->FindPane(4004)->GetChild());
    return pPanel;
  }
  void Repaint(CTKDockingPaneSidePanel* pPanel) {
    m_pManager->SyncActiveCaptions();
    RunLayout();
    ::RedrawWindow(pPanel->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pv::test::PumpUntilIdle();
  }
  static COLORREF Rgb(COLORREF clr) { return clr & 0xFFFFFF; }
  std::vector<COLORREF> Snapshot(HWND hWnd, CRect rc) const {
    std::vector<COLORREF> pixels;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) pixels.push_back(Pixel(hWnd, x, y));
    return pixels;
  }
  // The title's ink: pixels of rc that the title changes (against the same
  // caption without one) to within a smoothing step of the text colour.
  int TitleInk(CTKDockingPaneSidePanel* pPanel, CRect rc, COLORREF clrText) {
    const HWND hPanel = pPanel->GetSafeHwnd();
    const std::vector<COLORREF> titled = Snapshot(hPanel, rc);
    CTKDockingPane* pPane = m_pManager->FindPane(4000);
    pPane->SetTitle(u"");
    Repaint(pPanel);
    const std::vector<COLORREF> bare = Snapshot(hPanel, rc);
    pPane->SetTitle(u"Work View");
    Repaint(pPanel);
    auto near = [](COLORREF a, COLORREF b) {
      const auto d = [](int x, int y) { return x > y ? x - y : y - x; };
      return d(GetRValue(a), GetRValue(b)) <= 0x40 && d(GetGValue(a), GetGValue(b)) <= 0x40 &&
             d(GetBValue(a), GetBValue(b)) <= 0x40;
    };
    int n = 0;
    for (size_t i = 0; i < titled.size(); ++i)
      if (titled[i] != bare[i] && near(titled[i], Rgb(clrText))) ++n;
    return n;
  }
};

// A top panel in every look: frame colour 6 all round; the default family
// fills the face colour and draws its caption part 1 pixel in, caption
// height deep; the Office 2003 family fills the inactive gradient's dark
// end and its caption strip, 2 deeper, in the gradient from its light end.
TEST_F(SidePanelLookTest, EachLookDrawsItsSidePanel) {
  CTKDockingPaneSidePanel* pPanel = DockWorkView(TKDockingDirection::Top, CRect(40, 0, 340, 160));
  ASSERT_NE(pPanel, nullptr);
  const HWND hPanel = pPanel->GetSafeHwnd();
  for (const PanelRow& row : kPanelRows) {
    SCOPED_TRACE(row.nTheme);
    m_pManager->SetTheme(TKDockingPaneThemeFromNumber(row.nTheme).value());
    Repaint(pPanel);
    CTKDockingPanePaintManager* pLook = m_pManager->GetPaintManager();
    ASSERT_EQ(TKDockingPaneThemeNumber(pLook->GetTheme()), row.nTheme);
    ASSERT_FALSE(pPanel->IsActive());
    CRect rc;
    ::GetClientRect(hPanel, &rc);
    const int w = rc.Width(), h = rc.Height(), mid = w / 2;
    const int c = pLook->GetCaptionHeight();
    const COLORREF clrFrame = Rgb(pLook->GetColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(Pixel(hPanel, 0, 0), clrFrame);
    EXPECT_EQ(Pixel(hPanel, mid, 0), clrFrame);
    EXPECT_EQ(Pixel(hPanel, 0, h / 2), clrFrame);
    EXPECT_EQ(Pixel(hPanel, w - 1, h / 2), clrFrame);
    EXPECT_EQ(Pixel(hPanel, mid, h - 1), clrFrame);
    const int nStrip = row.family == PanelFamily::Office2003 ? c + 2 : c;
    EXPECT_EQ(pPanel->GetCaptionSize(), nStrip + 2);
    // The fill beside the container, below the caption strip.
    const COLORREF clrFill = row.family == PanelFamily::Office2003 ? Rgb(pLook->m_clrNormalCaption.clrDark)
                                                                   : Rgb(pLook->GetColor(COLOR_3DFACE));
    EXPECT_EQ(Pixel(hPanel, 1, h / 2), clrFill);
    EXPECT_EQ(Pixel(hPanel, mid, h - 2), clrFill);
    // The container starts 3 in below the caption.
    const HWND hPane = m_pManager->FindPane(4000)->GetChild();
    CRect rcPane;
    ::GetWindowRect(hPane, &rcPane);
    ::MapWindowPoints(nullptr, hPanel, reinterpret_cast<POINT*>(&rcPane), 2);
    EXPECT_GE(rcPane.top, 3 + c);
    EXPECT_EQ(Pixel(hPane, 5, 5), kWorkFill);
    if (row.family == PanelFamily::Office2003) {
      EXPECT_EQ(Pixel(hPanel, 1, 2), Rgb(pLook->m_clrNormalCaption.clrLight));
      EXPECT_EQ(rcPane.top, 3 + c) << "the strip reaches the container";
    } else {
      EXPECT_EQ(Pixel(hPanel, mid, 1 + c), Rgb(pLook->GetColor(COLOR_3DFACE))) << "below the caption part";
    }
    // The title's ink in the caption strip, in the look's inactive text colour.
    const int nInk = TitleInk(pPanel, CRect(1, 1, w - 1, 1 + nStrip), pLook->m_clrNormalCaptionText);
    if (row.bTitle)
      EXPECT_GT(nInk, 20) << "the title";
    else
      EXPECT_EQ(nInk, 0) << "no title";
    EXPECT_EQ(Sanity(), "");
  }
}

// With the focus in its pane the panel takes the active colours: the
// default look's caption in the active caption colour, the Office 2003
// strip in the active gradient; the title in the active text colour.
TEST_F(SidePanelLookTest, TheActivePanelTakesTheActiveColours) {
  CTKDockingPaneSidePanel* pPanel = DockWorkView(TKDockingDirection::Top, CRect(40, 0, 340, 160));
  ASSERT_NE(pPanel, nullptr);
  const HWND hPanel = pPanel->GetSafeHwnd();
  for (int nTheme : {0, 2}) {
    SCOPED_TRACE(nTheme);
    m_pManager->SetTheme(TKDockingPaneThemeFromNumber(nTheme).value());
    ::SetFocus(m_pManager->FindPane(4000)->GetChild());
    Repaint(pPanel);
    ASSERT_TRUE(pPanel->IsActive());
    CTKDockingPanePaintManager* pLook = m_pManager->GetPaintManager();
    CRect rc;
    ::GetClientRect(hPanel, &rc);
    const int c = pLook->GetCaptionHeight();
    if (nTheme == 0)
      EXPECT_EQ(Pixel(hPanel, rc.Width() - 3, 2), Rgb(pLook->m_clrActiveCaption.clrDark));
    else
      EXPECT_EQ(Pixel(hPanel, rc.Width() / 2, 1), Rgb(pLook->m_clrActiveCaption.clrLight));
    EXPECT_GT(TitleInk(pPanel, CRect(1, 1, rc.Width() - 1, 3 + c), pLook->m_clrActiveCaptionText), 20);
  }
}

// A left panel reads its caption downward in a strip along the left edge,
// the container to its right.
TEST_F(SidePanelLookTest, ALeftPanelHasItsCaptionAlongTheLeft) {
  CTKDockingPaneSidePanel* pPanel = DockWorkView(TKDockingDirection::Left, CRect(0, 30, 200, 260));
  ASSERT_NE(pPanel, nullptr);
  const HWND hPanel = pPanel->GetSafeHwnd();
  for (int nTheme : {0, 2}) {
    SCOPED_TRACE(nTheme);
    m_pManager->SetTheme(TKDockingPaneThemeFromNumber(nTheme).value());
    Repaint(pPanel);
    CTKDockingPanePaintManager* pLook = m_pManager->GetPaintManager();
    CRect rc;
    ::GetClientRect(hPanel, &rc);
    const int c = pLook->GetCaptionHeight();
    const int nStrip = nTheme == 2 ? c + 2 : c;
    const HWND hPane = m_pManager->FindPane(4000)->GetChild();
    CRect rcPane;
    ::GetWindowRect(hPane, &rcPane);
    ::MapWindowPoints(nullptr, hPanel, reinterpret_cast<POINT*>(&rcPane), 2);
    EXPECT_EQ(rcPane.left, 3 + c);
    EXPECT_EQ(rcPane.top, 3);
    if (nTheme == 2) {
      EXPECT_EQ(Pixel(hPanel, 1, rc.Height() / 2), Rgb(pLook->m_clrNormalCaption.clrLight));
    }
    EXPECT_GT(TitleInk(pPanel, CRect(1, 1, 1 + nStrip, rc.Height() - 1), pLook->m_clrNormalCaptionText), 20)
        << "the title read downward";
  }
}

}  // namespace
}  // namespace docktest
