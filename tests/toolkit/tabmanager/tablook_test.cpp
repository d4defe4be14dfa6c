// Tab rows painted by their look through the window manager, and driven by
// the mouse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gdi/syscolors.h"
#include "tablook_owner_support.h"
#include "tests/toolkit/common/fake_uxtheme.h"

namespace {

using tabtest::LookOwner;

class TabLookTest : public tabtest::TabTest {
 protected:
  void SetUp() override {
    TabTest::SetUp();
    pvtest::ResetColors();
    GetColorManager()->SetCurrentTheme(TKColorScheme::None);
  }
  static COLORREF Pixel(const LookOwner& owner, int x, int y) { return pv::test::WindowPixel(owner.hwnd(), x, y); }
  static void ClickAt(const LookOwner& owner, int x, int y) {
    const POINT pt = pv::test::ClientPoint(owner.hwnd(), x, y);
    pv::test::Click(pt.x, pt.y);
    Pump();
  }
  // Three tabs at a header position, the middle one clicked (selected).
  static void ThreeTabsAt(LookOwner& owner, TKTabPosition position) {
    owner.look.SetPosition(static_cast<int>(position));
    owner.Add(u"Diary");
    owner.Add(u"Contacts");
    owner.Add(u"Tasks");
    owner.Reposition();
    Pump();
    const CRect rc = owner.GetItem(1)->GetRect();
    ClickAt(owner, rc.CenterPoint().x, rc.CenterPoint().y);
    Pump();
  }
  static void Save(const LookOwner& owner, const char* name) {
    if (const char* folder = std::getenv("PRAVENOR_TAB_SHOTS"))
      pv::test::SaveWindowPng(owner.hwnd(), (std::string(folder) + "/" + name + ".png").c_str());
  }
};

TEST_F(TabLookTest, ClickedTabRisesAndJoinsTheClient) {
  LookOwner owner;
  owner.Add(u"Diary");
  owner.Add(u"Contacts");
  owner.Add(u"Tasks");
  Pump();
  const CRect rc1 = owner.GetItem(1)->GetRect();
  ASSERT_FALSE(rc1.IsRectEmpty());
  ClickAt(owner, rc1.CenterPoint().x, rc1.CenterPoint().y);
  ASSERT_EQ(owner.GetCurSel(), 1);
  Pump();
  Save(owner, "window_property_page");
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  const CRect rc0 = owner.GetItem(0)->GetRect();
  const CRect rc1After = owner.GetItem(1)->GetRect();
  const int midX0 = rc0.CenterPoint().x, midX1 = rc1After.CenterPoint().x;
  // The selected tab stands 2 pixels higher than its neighbours.
  EXPECT_EQ(Pixel(owner, midX1, rc1After.top - 2), light);
  EXPECT_NE(Pixel(owner, midX0, rc0.top - 2), light);
  EXPECT_EQ(Pixel(owner, midX0, rc0.top), light);
  // Its bottom is open into the client; below a neighbour runs the client's
  // frame, 2 pixels outside the content area.
  const int clientTop = owner.GetClientRect().top - 2;
  EXPECT_EQ(Pixel(owner, midX1, clientTop), face);
  EXPECT_EQ(Pixel(owner, midX0, clientTop), light);
  EXPECT_EQ(Pixel(owner, owner.GetClientRect().left - 2, clientTop + 10), light) << "the client's left frame";
  EXPECT_EQ(Pixel(owner, owner.GetClientRect().right + 1, clientTop + 10), ::GetSysColor(COLOR_3DDKSHADOW));
}

// A tab on a left, bottom or right header is the top tab turned: the
// selected one rises away from the client and opens into it, and the
// others stand on the client's frame line.
TEST_F(TabLookTest, PropertyPageTabsTurnToTheirHeader) {
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF dark = ::GetSysColor(COLOR_3DDKSHADOW);
  struct Case {
    TKTabPosition position;
    const char* name;
    COLORREF frame;  // the client frame's line on the header side
    COLORREF outer;  // a tab's edge away from the client
  };
  const Case cases[] = {
      {TKTabPosition::Left, "pp_left", light, light},
      {TKTabPosition::Bottom, "pp_bottom", dark, dark},
      {TKTabPosition::Right, "pp_right", dark, dark},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LookOwner owner(220, 220);
    ThreeTabsAt(owner, c.position);
    ASSERT_EQ(owner.GetCurSel(), 1);
    Save(owner, c.name);
    const CRect client = owner.GetClientRect();
    const CRect rc0 = owner.GetItem(0)->GetRect(), rc1 = owner.GetItem(1)->GetRect();
    const CPoint m0 = rc0.CenterPoint(), m1 = rc1.CenterPoint();
    // (across, along): a point at a distance across the header from the
    // client frame's line, beside a tab's middle.
    switch (c.position) {
      case TKTabPosition::Left: {
        const int x = client.left - 2;
        EXPECT_EQ(Pixel(owner, x, m0.y), c.frame) << "the frame under a neighbour";
        EXPECT_EQ(Pixel(owner, x, m1.y), face) << "the selected tab joins the client";
        EXPECT_EQ(Pixel(owner, rc0.left, m0.y), c.outer);
        EXPECT_EQ(Pixel(owner, rc1.left - 2, m1.y), c.outer) << "the selected tab stands 2 pixels out";
        EXPECT_NE(Pixel(owner, rc0.left - 2, m0.y), c.outer);
        break;
      }
      case TKTabPosition::Bottom: {
        const int y = client.bottom + 1;
        EXPECT_EQ(Pixel(owner, m0.x, y), c.frame);
        EXPECT_EQ(Pixel(owner, m1.x, y), face);
        EXPECT_EQ(Pixel(owner, m0.x, rc0.bottom - 1), c.outer);
        EXPECT_EQ(Pixel(owner, m1.x, rc1.bottom + 1), c.outer);
        EXPECT_NE(Pixel(owner, m0.x, rc0.bottom + 1), c.outer);
        EXPECT_EQ(Pixel(owner, rc0.left, m0.y), light) << "lit from the left";
        break;
      }
      case TKTabPosition::Right: {
        const int x = client.right + 1;
        EXPECT_EQ(Pixel(owner, x, m0.y), c.frame);
        EXPECT_EQ(Pixel(owner, x, m1.y), face);
        EXPECT_EQ(Pixel(owner, rc0.right - 1, m0.y), c.outer);
        EXPECT_EQ(Pixel(owner, rc1.right + 1, m1.y), c.outer);
        EXPECT_NE(Pixel(owner, rc0.right + 1, m0.y), c.outer);
        EXPECT_EQ(Pixel(owner, m0.x, rc0.top), light) << "lit from the top";
        break;
      }
      case TKTabPosition::Top:
        break;
    }
  }
}

// The leaning tab's slant runs toward the client's side on every header:
// on a bottom header it climbs from the client back over its predecessor,
// on a left one it turns to run along the column.
TEST_F(TabLookTest, SlantedEdgesTurnWithTheHeader) {
  for (TKTabPosition position : {TKTabPosition::Top, TKTabPosition::Bottom, TKTabPosition::Left}) {
    SCOPED_TRACE(static_cast<int>(position));
    LookOwner owner(260, 260);
    owner.look.SetAppearance(TKTabAppearance::PropertyPage2003);
    owner.look.SetPosition(static_cast<int>(position));
    owner.Add(u"Diary");
    owner.Add(u"Contacts");
    owner.Add(u"Tasks");
    owner.Reposition();
    Pump();
    const CRect rc2 = owner.GetItem(2)->GetRect();
    ClickAt(owner, rc2.CenterPoint().x, rc2.CenterPoint().y);
    ASSERT_EQ(owner.GetCurSel(), 2);
    Save(owner, position == TKTabPosition::Top      ? "slanted_top"
                : position == TKTabPosition::Bottom ? "slanted_bottom"
                                                    : "slanted_left");
    const COLORREF border = owner.look.GetColorSet()->m_clrTabBorder;
    const CRect rc = owner.GetItem(0)->GetRect();
    // The first tab leans out over the start margin, where nothing else
    // draws; k steps along the 45-degree slant.
    for (int k = 3; k < 8; ++k) {
      SCOPED_TRACE(k);
      switch (position) {
        case TKTabPosition::Top:
          EXPECT_EQ(Pixel(owner, rc.left + 2 - k, rc.top + 2 + k), border);
          break;
        case TKTabPosition::Bottom:
          EXPECT_EQ(Pixel(owner, rc.left + 2 - k, rc.bottom - 3 - k), border);
          EXPECT_NE(Pixel(owner, rc.left + 2 - k, rc.top + 2 + k), border) << "not the top figure";
          break;
        case TKTabPosition::Left:
          EXPECT_EQ(Pixel(owner, rc.left + 2 + k, rc.top + 2 - k), border);
          EXPECT_NE(Pixel(owner, rc.left + 2 - k, rc.top + 2 + k), border) << "not the top figure";
          break;
        case TKTabPosition::Right:
          break;
      }
    }
  }
}

// The arrow under the mouse shows its colour set's hot face; before the
// mouse comes, the header shows through.
TEST_F(TabLookTest, HotNavigateButtonShowsItsColourSetsFace) {
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  struct Case {
    int colorSet;
    COLORREF fill;         // inside the face, off the glyph; 0 when unfilled
    COLORREF left, right;  // the frame's left and right edges
  };
  const Case cases[] = {
      {1, 0, light, shadow},
      {4, GetColorManager()->GetColor(32), GetColorManager()->GetColor(31), GetColorManager()->GetColor(31)},
      {256, RGB(255, 252, 244), RGB(229, 195, 101), RGB(229, 195, 101)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colorSet);
    LookOwner owner(300, 100);
    owner.look.SetColor(TKTabColorSetFromBit(c.colorSet).value());
    for (int i = 0; i < 10; ++i) owner.Add(u"Contacts");
    owner.Reposition();
    Pump();
    CTKTabManagerNavigateButton* pRight = owner.FindNavigateButton(TKNavigateButtonId::Right);
    ASSERT_NE(pRight, nullptr);
    const CRect rc = pRight->GetRect();
    ASSERT_FALSE(rc.IsRectEmpty());
    ASSERT_TRUE(pRight->IsEnabled());
    const int midY = rc.CenterPoint().y;
    const COLORREF before = Pixel(owner, rc.left + 1, rc.top + 1);
    EXPECT_NE(Pixel(owner, rc.left, midY), c.left) << "no frame before the mouse comes";
    const POINT pt = pv::test::ClientPoint(owner.hwnd(), rc.CenterPoint().x, midY);
    pv::test::MouseMove(pt.x, pt.y);
    Pump();
    ASSERT_EQ(owner.GetHighlightedNavigateButton(), pRight);
    Save(owner, c.colorSet == 1 ? "arrow_hot_default" : c.colorSet == 4 ? "arrow_hot_office" : "arrow_hot_vs2010");
    EXPECT_EQ(Pixel(owner, rc.left, midY), c.left);
    EXPECT_EQ(Pixel(owner, rc.right - 1, midY), c.right);
    EXPECT_EQ(Pixel(owner, rc.left + 1, rc.top + 1), c.fill ? c.fill : before);
  }
}

// The tab row is as tall as the font it is given, at each change of font
// and back: the client's frame line, right of the last tab, moves with it.
TEST_F(TabLookTest, TheTabRowIsAsTallAsEachFontItIsGiven) {
  LookOwner owner;
  ThreeTabsAt(owner, TKTabPosition::Top);
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  // The first row, from the top, where the client's frame line runs.
  auto frameLine = [&] {
    const int x = owner.GetItem(2)->GetRect().right + 20;
    for (int y = 0; y < 100; ++y)
      if (Pixel(owner, x, y) == light) return y;
    return -1;
  };
  struct Case {
    const char* step;
    LONG height;
  };
  const Case cases[] = {{"small", -11}, {"large", -24}, {"small again", -11}, {"medium", -16}};
  std::vector<int> lines;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    LOGFONT lf{};
    lf.lfHeight = c.height;
    owner.look.SetFontIndirect(&lf, FALSE);
    owner.look.RefreshMetrics();
    owner.Reposition();
    Pump();
    lines.push_back(frameLine());
    ASSERT_GT(lines.back(), 0);
  }
  EXPECT_GT(lines[1], lines[0] + 8);
  EXPECT_EQ(lines[2], lines[0]);
  EXPECT_GT(lines[3], lines[0]);
  EXPECT_LT(lines[3], lines[1]);
}

// The flat looks, painted on a top header with the middle tab selected.
TEST_F(TabLookTest, FlatTabsFrameEveryTab) {
  LookOwner owner;
  owner.look.SetAppearance(TKTabAppearance::Flat);
  ThreeTabsAt(owner, TKTabPosition::Top);
  Save(owner, "flat6");
  const COLORREF border = owner.look.GetColorSet()->m_clrFrameBorder;
  const CRect rc0 = owner.GetItem(0)->GetRect(), rc1 = owner.GetItem(1)->GetRect();
  const CPoint m0 = rc0.CenterPoint(), m1 = rc1.CenterPoint();
  EXPECT_EQ(Pixel(owner, rc0.left, m0.y), border);
  EXPECT_EQ(Pixel(owner, m0.x, rc0.top), border);
  EXPECT_EQ(Pixel(owner, m0.x, rc0.bottom - 1), border) << "a tab stands on the client's frame";
  EXPECT_EQ(Pixel(owner, m1.x, rc1.top), border);
  EXPECT_NE(Pixel(owner, m1.x, rc1.bottom - 1), border) << "the selected tab opens into the client";
  EXPECT_EQ(Pixel(owner, owner.GetClientRect().left - 2, owner.GetClientRect().CenterPoint().y), border);
}

TEST_F(TabLookTest, VisualStudioTabsFrameOnlyTheSelectedOne) {
  LookOwner owner;
  owner.look.SetAppearance(TKTabAppearance::VisualStudio);
  ThreeTabsAt(owner, TKTabPosition::Top);
  Save(owner, "vs5");
  CTKTabPaintManagerColorSet* pColors = owner.look.GetColorSet();
  const CRect rc0 = owner.GetItem(0)->GetRect(), rc1 = owner.GetItem(1)->GetRect();
  const CPoint m0 = rc0.CenterPoint(), m1 = rc1.CenterPoint();
  EXPECT_EQ(Pixel(owner, rc1.left, m1.y), pColors->m_clrButtonHighlight.GetColor());
  EXPECT_EQ(Pixel(owner, m1.x, rc1.top), pColors->m_clrButtonHighlight.GetColor());
  EXPECT_EQ(Pixel(owner, rc1.right - 1, m1.y), pColors->m_clrSelectedText.GetColor());
  // A neighbour is bare, parted from the next by a short line (the
  // selected tab covers the first one's).
  const CRect rc2 = owner.GetItem(2)->GetRect();
  const COLORREF header = Pixel(owner, m0.x, rc0.top + 1);
  EXPECT_EQ(Pixel(owner, m0.x, rc0.top), header);
  EXPECT_EQ(Pixel(owner, rc2.right, m0.y), pColors->m_clrFrameBorder.GetColor());
  EXPECT_EQ(Pixel(owner, rc2.right, rc2.top + 1), header) << "the line keeps 2 pixels from the ends";
  EXPECT_EQ(Pixel(owner, rc2.right, rc2.top + 2), pColors->m_clrFrameBorder.GetColor());
}

TEST_F(TabLookTest, VisualStudio2010TabsFrameTheHotOne) {
  LookOwner owner;
  owner.look.SetAppearance(TKTabAppearance::VisualStudio2010);
  owner.look.m_bHotTracking = TRUE;
  ThreeTabsAt(owner, TKTabPosition::Top);
  // The header's fine pattern: darker specks at (0, 0) and (2, 2), lighter
  // ones at (0, 1) and (2, 3) of every 4 x 4 block.
  auto header = [](int x, int y) {
    const int n = (y % 4) * 4 + x % 4;
    if (n == 0 || n == 10) return RGB(41, 57, 86);
    if (n == 4 || n == 14) return RGB(53, 73, 106);
    return RGB(45, 63, 92);
  };
  const COLORREF hotFrame = RGB(155, 167, 183);
  const CRect rc0 = owner.GetItem(0)->GetRect(), rc1 = owner.GetItem(1)->GetRect();
  const CRect rc2 = owner.GetItem(2)->GetRect();
  const POINT pt = pv::test::ClientPoint(owner.hwnd(), rc2.CenterPoint().x, rc2.CenterPoint().y);
  pv::test::MouseMove(pt.x, pt.y);
  Pump();
  ASSERT_EQ(owner.GetHighlighted(), owner.GetItem(2));
  Save(owner, "vs2010");
  for (int y = rc2.top; y < rc2.top + 4; ++y)
    for (int x = rc2.right + 8; x < rc2.right + 12; ++x) EXPECT_EQ(Pixel(owner, x, y), header(x, y)) << x << "," << y;
  const int y0 = rc0.CenterPoint().y;
  EXPECT_EQ(Pixel(owner, rc0.left, y0), header(rc0.left, y0)) << "a plain tab is its caption alone";
  EXPECT_EQ(Pixel(owner, rc0.CenterPoint().x, rc0.top), header(rc0.CenterPoint().x, rc0.top));
  EXPECT_EQ(Pixel(owner, rc2.left, rc2.CenterPoint().y), hotFrame);
  EXPECT_EQ(Pixel(owner, rc2.CenterPoint().x, rc2.top), hotFrame);
  EXPECT_EQ(Pixel(owner, rc2.left, rc2.top), header(rc2.left, rc2.top)) << "its corners are cut";
  // The selected tab is filled, unframed: light toward the header's edge,
  // the selected face toward the client.
  EXPECT_NE(Pixel(owner, rc1.left, rc1.CenterPoint().y), hotFrame);
  EXPECT_EQ(Pixel(owner, rc1.left + 2, rc1.bottom - 2), RGB(255, 232, 166));
  EXPECT_NE(Pixel(owner, rc1.left + 2, rc1.top + 1), RGB(255, 232, 166));
}

// The header's own buttons stand on the header's face, not on the
// control's: in the Visual Studio 2010 look the strip they take shows the
// header's pattern around their light glyphs, read from a distance.
TEST_F(TabLookTest, VisualStudio2010HeaderButtonsStandOnTheHeaderInLightGlyphs) {
  LookOwner owner(300, 100);
  owner.look.SetAppearance(TKTabAppearance::VisualStudio2010);
  owner.look.SetColor(TKTabColorSet::VisualStudio2010);
  for (int i = 0; i < 10; ++i) owner.Add(u"Contacts");
  owner.Reposition();
  Pump();
  auto header = [](int x, int y) {
    const int n = (y % 4) * 4 + x % 4;
    if (n == 0 || n == 10) return RGB(41, 57, 86);
    if (n == 4 || n == 14) return RGB(53, 73, 106);
    return RGB(45, 63, 92);
  };
  const COLORREF kGlyph = RGB(206, 212, 221);
  CTKTabManagerNavigateButton* pRight = owner.FindNavigateButton(TKNavigateButtonId::Right);
  ASSERT_NE(pRight, nullptr);
  ASSERT_TRUE(pRight->IsEnabled());
  const CRect rc = pRight->GetRect();
  ASSERT_FALSE(rc.IsRectEmpty());
  int nGlyph = 0, nHeader = 0, nOther = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) {
      const COLORREF c = Pixel(owner, x, y);
      if (c == kGlyph) ++nGlyph;
      else if (c == header(x, y)) ++nHeader;
      else ++nOther;
    }
  EXPECT_GT(nGlyph, 4) << "the arrow in the light glyph colour";
  EXPECT_GT(nHeader, rc.Width() * rc.Height() / 2) << "the header's pattern around it";
  // The strip's last column, which no button takes, is the header's too.
  const CRect rcBand = owner.GetHeaderBandRect();
  const int x = rcBand.right - 1, y = rc.CenterPoint().y;
  EXPECT_EQ(Pixel(owner, x, y), header(x, y));
}

// The native colours draw through the visual styles: the pane, then the
// tabs from the last to the first (first and last tabs have their own
// parts), the selected one last.
class TabNativeLookTest : public TabLookTest {
 protected:
  void TearDown() override {
    tk_test::FakeUxTheme::Remove();
    TabLookTest::TearDown();
  }
  struct Drawn {
    std::u16string cls;
    int part, state;
    bool operator==(const Drawn& o) const { return cls == o.cls && part == o.part && state == o.state; }
  };
  static std::vector<Drawn> DrawnSoFar() {
    std::vector<Drawn> drawn;
    for (const tk_test::FakeThemeDraw& d : tk_test::FakeState().drawn) drawn.push_back({d.cls, d.part, d.state});
    return drawn;
  }
  static void Repaint(LookOwner& owner) {
    tk_test::FakeState().drawn.clear();
    ::InvalidateRect(owner.hwnd(), nullptr, TRUE);
    Pump();
  }
};

TEST_F(TabNativeLookTest, ThemedTabsAreTheStylesParts) {
  tk_test::FakeUxThemeState state;
  state.colors[{u"TAB", 5, 1, 3803}] = RGB(10, 20, 30);
  state.colors[{u"TAB", 5, 3, 3803}] = RGB(40, 50, 60);
  tk_test::FakeUxTheme::Install(state);
  LookOwner owner(300, 240);
  owner.look.SetColor(TKTabColorSet::WinNative);
  ASSERT_TRUE(owner.look.GetColorSet()->IsVisualStyle());
  ThreeTabsAt(owner, TKTabPosition::Top);
  Repaint(owner);
  EXPECT_EQ(DrawnSoFar(), (std::vector<Drawn>{{u"TAB", 9, 0}, {u"TAB", 7, 1}, {u"TAB", 6, 1}, {u"TAB", 5, 3}}));
  ASSERT_EQ(tk_test::FakeState().drawn.size(), 4u);
  // The pane draws a wider frame: the content keeps 2 more pixels from its
  // right and bottom edges than from its left one.
  const RECT pane = tk_test::FakeState().drawn[0].rect;
  const CRect client = owner.GetClientRect();
  EXPECT_EQ(client.left - pane.left, 2);
  EXPECT_EQ(pane.right - client.right, 4);
  EXPECT_EQ(pane.bottom - client.bottom, 4);
  const RECT selected = tk_test::FakeState().drawn[3].rect;
  EXPECT_GT(selected.bottom, owner.GetItem(1)->GetRect().bottom) << "the selected tab reaches into the client";
  EXPECT_EQ(owner.look.GetColorSet()->m_clrNormalText.GetColor(), RGB(10, 20, 30));
  EXPECT_EQ(owner.look.GetColorSet()->m_clrSelectedText.GetColor(), RGB(40, 50, 60));
  EXPECT_EQ(owner.look.GetColorSet()->m_clrHighlightText.GetColor(), RGB(10, 20, 30)) << "as the normal text";

  // A left header draws the top-header part off screen and turns it: the
  // part is as long as the tab is high.
  owner.look.SetPosition(static_cast<int>(TKTabPosition::Left));
  owner.Reposition();
  Repaint(owner);
  ASSERT_EQ(DrawnSoFar().size(), 4u);
  const RECT turned = tk_test::FakeState().drawn[3].rect;
  const CRect rcItem = owner.GetItem(1)->GetRect();
  EXPECT_GE(turned.right - turned.left, rcItem.Height());
  EXPECT_LT(turned.bottom - turned.top, rcItem.Height());
}

TEST_F(TabNativeLookTest, HotArrowIsAToolBarButton) {
  tk_test::FakeUxTheme::Install();
  LookOwner owner(300, 100);
  owner.look.SetColor(TKTabColorSet::WinNative);
  for (int i = 0; i < 10; ++i) owner.Add(u"Contacts");
  owner.Reposition();
  Pump();
  CTKTabManagerNavigateButton* pRight = owner.FindNavigateButton(TKNavigateButtonId::Right);
  ASSERT_NE(pRight, nullptr);
  const CRect rc = pRight->GetRect();
  const POINT pt = pv::test::ClientPoint(owner.hwnd(), rc.CenterPoint().x, rc.CenterPoint().y);
  tk_test::FakeState().drawn.clear();
  pv::test::MouseMove(pt.x, pt.y);
  Pump();
  const std::vector<Drawn> drawn = DrawnSoFar();
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back(), (Drawn{u"TOOLBAR", 1, 2}));
}

// Without an active style the native colours are the default ones.
TEST_F(TabNativeLookTest, UnthemedItIsTheDefaultSet) {
  tk_test::FakeUxThemeState state;
  state.appThemed = false;
  tk_test::FakeUxTheme::Install(state);
  LookOwner owner;
  owner.look.SetColor(TKTabColorSet::WinNative);
  EXPECT_FALSE(owner.look.GetColorSet()->IsVisualStyle());
  ThreeTabsAt(owner, TKTabPosition::Top);
  Repaint(owner);
  EXPECT_TRUE(DrawnSoFar().empty());
  const CRect rc0 = owner.GetItem(0)->GetRect();
  EXPECT_EQ(Pixel(owner, rc0.left, rc0.CenterPoint().y), ::GetSysColor(COLOR_BTNHIGHLIGHT));
}

// The stacked bars: the selected bar's content opens below it and the
// bars after it wait at the bottom; clicking one of those brings it up.
TEST_F(TabLookTest, VisioBarsOpenBelowTheSelectedOne) {
  LookOwner owner(200, 200);
  owner.look.SetAppearance(TKTabAppearance::Visio);
  owner.Add(u"Shapes");
  owner.Add(u"Stencils");
  owner.Add(u"Layers");
  owner.Reposition();
  Pump();
  // Nothing selected: every bar stacks from the top.
  EXPECT_EQ(owner.GetItem(1)->GetRect().top, owner.GetItem(0)->GetRect().bottom);
  const CRect rcFirst = owner.GetItem(0)->GetRect();
  ClickAt(owner, rcFirst.CenterPoint().x, rcFirst.CenterPoint().y);
  ASSERT_EQ(owner.GetCurSel(), 0);
  Pump();
  ASSERT_TRUE(owner.GetHeaderRect().IsRectEmpty());
  Save(owner, "visio_first");
  const CRect rc0 = owner.GetItem(0)->GetRect(), rc1 = owner.GetItem(1)->GetRect();
  const CRect rc2 = owner.GetItem(2)->GetRect();
  EXPECT_EQ(rc0.Width(), rc1.Width()) << "bars run across the control";
  EXPECT_GT(rc0.Width(), 190);
  EXPECT_LT(rc0.bottom, owner.GetClientRect().top + 1);
  EXPECT_GT(rc1.top, owner.GetClientRect().bottom - 1) << "the next bar waits below the content";
  EXPECT_EQ(rc2.top, rc1.bottom);
  EXPECT_GT(rc2.bottom, 190);
  CTKTabPaintManagerColorSet* pColors = owner.look.GetColorSet();
  EXPECT_EQ(Pixel(owner, rc0.left, rc0.CenterPoint().y), pColors->m_csPropertyPage[0].GetColor());
  EXPECT_EQ(Pixel(owner, rc0.right - 1, rc0.CenterPoint().y), pColors->m_clrFrameBorder.GetColor());
  const COLORREF grip = GetColorManager()->GetColor(38);
  EXPECT_EQ(Pixel(owner, rc0.right - 7, rc0.top + 4), grip);
  EXPECT_EQ(Pixel(owner, rc0.right - 5, rc0.top + 6), grip);
  EXPECT_NE(Pixel(owner, rc0.right - 7, rc0.top + 5), grip) << "the grip's lines are 2 pixels apart";
  EXPECT_EQ(Pixel(owner, 100, owner.GetClientRect().CenterPoint().y), pColors->m_clrControlFace.GetColor());

  ClickAt(owner, rc2.CenterPoint().x, rc2.CenterPoint().y);
  ASSERT_EQ(owner.GetCurSel(), 2);
  Pump();
  Save(owner, "visio_last");
  const CRect rc2After = owner.GetItem(2)->GetRect();
  EXPECT_EQ(owner.GetItem(1)->GetRect().top, rc0.bottom);
  EXPECT_EQ(rc2After.top, owner.GetItem(1)->GetRect().bottom);
  EXPECT_EQ(owner.GetClientRect().top, rc2After.bottom);
  EXPECT_EQ(Pixel(owner, rc2After.right - 7, rc2After.top + 4), grip);
}

// Every framed look opens its selected tab into the client on the side
// where the client lies: the client frame's line shows under a neighbour,
// not under the selected tab.
TEST_F(TabLookTest, SelectedTabJoinsTheClientOnEveryHeader) {
  for (int appearance : {2, 6, 7}) {
    for (TKTabPosition position : {TKTabPosition::Left, TKTabPosition::Bottom, TKTabPosition::Right}) {
      SCOPED_TRACE(testing::Message() << "appearance " << appearance << " position " << static_cast<int>(position));
      LookOwner owner(260, 260);
      owner.look.SetAppearance(TKTabAppearanceFromNumber(appearance).value());
      ThreeTabsAt(owner, position);
      ASSERT_EQ(owner.GetCurSel(), 1);
      const COLORREF border = owner.look.GetColorSet()->m_clrFrameBorder;
      const CRect client = owner.GetClientRect();
      const CPoint m0 = owner.GetItem(0)->GetRect().CenterPoint(), m1 = owner.GetItem(1)->GetRect().CenterPoint();
      // The client frame's line on the header side.
      auto line = [&](const CPoint& m) {
        switch (position) {
          case TKTabPosition::Left:
            return Pixel(owner, client.left - 2, m.y);
          case TKTabPosition::Bottom:
            return Pixel(owner, m.x, client.bottom + 1);
          case TKTabPosition::Right:
            return Pixel(owner, client.right + 1, m.y);
          case TKTabPosition::Top:
            break;
        }
        return Pixel(owner, m.x, client.top - 2);
      };
      EXPECT_EQ(line(m0), border);
      EXPECT_NE(line(m1), border);
    }
  }
}

}  // namespace
