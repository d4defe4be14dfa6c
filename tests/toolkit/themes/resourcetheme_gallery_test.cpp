// The resource look's inline gallery scroller as the window manager paints
// it on a bar: each of the three buttons shows the state of its picture the
// gallery's enabled, scroll and hot state call for.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/toolkit/commandbars/barwindow_support.h"
#include "tests/toolkit/themes/resourcetheme_support.h"
#include "toolkit/commandbars/controlgallery.h"
#include "toolkit/commandbars/controlgalleryitems.h"
#include "toolkit/common/scrollbase.h"

namespace restheme_test {
namespace gallery {

constexpr int kGalleryId = 500;
// The colour of each of the five states.
constexpr COLORREF kStates[5] = {RGB(10, 10, 200), RGB(10, 200, 10), RGB(200, 10, 10), RGB(200, 200, 10),
                                 RGB(10, 200, 200)};

// Five states of 15 x 21 stacked, each one colour with a magenta corner.
Bytes Buttons() {
  return Dib24(15, 105, [](int x, int y) { return x == 0 && y % 21 == 0 ? RGB(255, 0, 255) : kStates[y / 21]; });
}

class ResourceThemeGalleryTest : public cbtest::BarWindowFixture {
 protected:
  ResourceThemeGalleryTest() {
    m_package.Ini(u"PAINT_INI", {{"Toolbar", "ControlGalleryNormal", RGB(250, 250, 250)}});
    for (const char16_t* name : {u"CONTROLGALLERYUP", u"CONTROLGALLERYDOWN", u"CONTROLGALLERYPOPUP"})
      m_package.Image(name, Buttons());
    m_package.Register();
    m_pTheme = new CTKResourceTheme();
    m_pTheme->SetImageHandle(m_package.Handle(), u"PAINT_INI");

    m_commandBars.EnableActions(TRUE);
    m_commandBars.SetSite(&m_site);
    m_bar = std::make_unique<cbtest::RowBar>(TKBarType::Normal, TKBarPosition::Top, &m_site, CRect(100, 100, 500, 400));
    m_bar->SetCommandBars(&m_commandBars);
    m_bar->SetPaintManager(m_pTheme);
    m_pItems = CTKControlGalleryItems::CreateItems(&m_commandBars, kGalleryId);
    m_pItems->RemoveAll();
    m_pItems->SetItemSize(CSize(0, 20));
    for (int i = 0; i < 10; ++i) m_pItems->AddItemCaption(u"Item");
    m_pGallery = new CTKControlGallery();
    m_bar->GetControls()->Add(m_pGallery, kGalleryId);
    m_pGallery->SetItems(m_pItems);
    m_pGallery->SetWidth(120);
    m_pGallery->SetHeight(60);
    cbtest::AttachSubMenu(m_pGallery);  // the full gallery makes this one inline
    m_bar->OnRecalcLayout();
    Paint();
  }
  ~ResourceThemeGalleryTest() override {
    if (m_bar) m_bar->SetTrackingMode(TKTrackingMode::Off);
    GetMouseManager()->CloseAllTracked();
    m_bar.reset();
    pv::test::PumpUntilIdle();
  }
  void Paint() {
    m_bar->Redraw();
    m_bar->Invalidate();
    pv::test::PumpUntilIdle();
  }
  // The centre of button 0 (up), 1 (down) or 2 (popup), in bar coordinates.
  CPoint ButtonPoint(int nButton) const {
    const CRect rc = m_pGallery->GetScrollBarRect();
    const int nTops[] = {rc.top, rc.top + 21, rc.top + 40};
    const int nBottoms[] = {rc.top + 21, rc.top + 40, static_cast<int>(rc.bottom)};
    return CPoint(rc.CenterPoint().x, (nTops[nButton] + nBottoms[nButton]) / 2);
  }
  // Which state the button shows; -1 for none of them.
  int StateOf(int nButton) const {
    const CPoint pt = ButtonPoint(nButton);
    const COLORREF clr = pv::test::WindowPixel(m_bar->GetSafeHwnd(), pt.x, pt.y);
    for (int i = 0; i < 5; ++i)
      if (clr == kStates[i]) return i;
    return -1;
  }
  void HoverOn(int nButton) {
    CPoint pt = ButtonPoint(nButton);
    m_bar->ClientToScreen(&pt);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    Paint();
  }

  Package m_package;
  CTKResourceTheme* m_pTheme = nullptr;
  cbtest::SiteWnd m_site;
  CTKCommandBars m_commandBars;
  std::unique_ptr<cbtest::RowBar> m_bar;
  CTKControlGalleryItems* m_pItems = nullptr;
  CTKControlGallery* m_pGallery = nullptr;
};

TEST_F(ResourceThemeGalleryTest, EachScrollButtonShowsTheStateOfItsPicture) {
  ASSERT_TRUE(m_pGallery->IsInline());
  ASSERT_EQ(m_pGallery->GetScrollBarRect().Width(), 15);
  // At the top: up cannot scroll (4); nothing hot: the others idle (0).
  EXPECT_EQ(StateOf(0), 4);
  EXPECT_EQ(StateOf(1), 0);
  EXPECT_EQ(StateOf(2), 0);
  // Scrolled to the end, down is the one that cannot scroll.
  m_pGallery->SetTopIndex(7);
  Paint();
  EXPECT_EQ(StateOf(0), 0);
  EXPECT_EQ(StateOf(1), 4);
  EXPECT_EQ(StateOf(2), 0);
  // Back at the top, the pointer on "down": it is hot (2), the popup
  // button merely not (1).
  m_pGallery->SetTopIndex(0);
  HoverOn(1);
  EXPECT_EQ(StateOf(0), 4);
  EXPECT_EQ(StateOf(1), 2);
  EXPECT_EQ(StateOf(2), 1);
  // A disabled gallery greys all three.
  m_pGallery->SetEnabled(FALSE);
  Paint();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(StateOf(i), 4) << i;
}

}  // namespace gallery
}  // namespace restheme_test

namespace restheme_test {
namespace galleryscroll {

constexpr COLORREF kBack = RGB(1, 2, 3);
constexpr COLORREF kTrack[2] = {RGB(230, 230, 240), RGB(180, 180, 250)};
constexpr COLORREF kArrow[4] = {RGB(10, 60, 10), RGB(10, 90, 10), RGB(10, 120, 10), RGB(10, 150, 10)};
constexpr COLORREF kThumb[3] = {RGB(60, 10, 10), RGB(90, 10, 10), RGB(120, 10, 10)};
constexpr COLORREF kGrip[3] = {RGB(10, 10, 60), RGB(10, 10, 90), RGB(10, 10, 120)};
// Glyph cell n (1-16) in a colour of its own.
COLORREF Glyph(int n) { return RGB(200, 100 + n * 8, 0); }

// A vertical bar of our own range, laid out by the scroll base.
class Bar : public CTKScrollBase {
 public:
  Bar(CTKScrollBarPaintManager* pPainter, int nPage) : m_pPainter(pPainter), m_nPage(nPage) { UpdateLayout(); }
  BOOL IsScrollBarEnabled() const override { return TRUE; }
  CWnd* GetParentWindow() const override { return nullptr; }
  CRect GetScrollBarRect() override { return CRect(0, 0, 15, 200); }
  void GetScrollInfo(SCROLLINFO* psi) override {
    psi->nMin = 0;
    psi->nMax = 100;
    psi->nPage = static_cast<UINT>(m_nPage);
    psi->nPos = 0;
  }
  void DoScroll(int, int) override {}
  void RedrawScrollBar() override {}
  CTKScrollBarPaintManager* GetScrollBarPaintManager() const override { return m_pPainter; }

 private:
  CTKScrollBarPaintManager* m_pPainter;
  int m_nPage;
};

class ResourceThemeGalleryScrollBarTest : public cbtest::CommandBarsFixture {
 protected:
  ResourceThemeGalleryScrollBarTest() {
    m_package.Ini(u"PAINT_INI", {{"Toolbar", "ToolbarSeparator", RGB(5, 5, 5)}});
    m_package.Image(u"CONTROLGALLERYSCROLLVERTICALLIGHT", Dib24(15, 20, [](int, int y) { return kTrack[y / 10]; }));
    m_package.Image(u"CONTROLGALLERYSCROLLARROWSVERTICALLIGHT",
                    Dib24(15, 60, [](int, int y) { return kArrow[y / 15]; }));
    m_package.Image(u"CONTROLGALLERYSCROLLARROWGLYPHS", Dib24(9, 9 * 16, [](int, int y) { return Glyph(y / 9 + 1); }));
    m_package.Image(u"CONTROLGALLERYSCROLLTHUMBVERTICAL", Dib24(15, 60, [](int, int y) { return kThumb[y / 20]; }));
    m_package.Image(u"CONTROLGALLERYSCROLLTHUMBGRIPPERVERTICAL", Dib24(8, 24, [](int, int y) { return kGrip[y / 8]; }));
    m_package.Register();
    m_pTheme = new CTKResourceTheme();
    m_pTheme->SetImageHandle(m_package.Handle(), u"PAINT_INI");
  }
  ~ResourceThemeGalleryScrollBarTest() override { m_pTheme->InternalRelease(); }

  Package m_package;
  CTKResourceTheme* m_pTheme = nullptr;
};

TEST_F(ResourceThemeGalleryScrollBarTest, TheImageStyleDrawsTrackArrowsGlyphsAndThumbInTheirStates) {
  CTKControlGalleryPaintManager* pPainter = m_pTheme->GetGalleryPaintManager();
  struct Case {
    const char* what;
    int nPage, nHot;
    int nArrowState, nUpCell, nDownCell, nThumbState;  // -1: no thumb
  };
  const Case cases[] = {
      {"idle", 20, 0, 0, 1, 5, 0},
      {"thumb hot", 20, CTKScrollBase::kHitThumb, 1, 2, 6, 1},
      {"no thumb", 200, 0, 0, 4, 8, -1},
  };
  for (const Case& c : cases) {
    Canvas canvas(30, 210, kBack);
    Bar bar(pPainter, c.nPage);
    ASSERT_EQ(bar.GetScrollBarStyle(), TKScrollBarStyle::Images);
    bar.m_nPressedHt = c.nHot;
    pPainter->DrawScrollBar(&canvas.dc, &bar);
    const TK_SCROLLBAR_POSINFO& spi = bar.m_spi;
    const int yUp = (spi.pxTop + spi.pxUpArrow) / 2, yDown = (spi.pxDownArrow + spi.pxBottom) / 2;
    EXPECT_EQ(canvas.At(7, yUp), Glyph(c.nUpCell)) << c.what;
    EXPECT_EQ(canvas.At(7, yDown), Glyph(c.nDownCell)) << c.what;
    // The arrow button beside its glyph; the bar's long sides keep the track.
    EXPECT_EQ(canvas.At(1, yUp), kArrow[c.nArrowState]) << c.what;
    EXPECT_EQ(canvas.At(0, yUp), kTrack[0]) << c.what;
    if (c.nThumbState < 0) {
      EXPECT_EQ(canvas.At(7, 100), kTrack[0]) << c.what;
      continue;
    }
    ASSERT_GT(spi.pxThumbBottom - spi.pxThumbTop, 10) << c.what;
    EXPECT_EQ(canvas.At(1, (spi.pxThumbTop + spi.pxThumbBottom) / 2), kThumb[c.nThumbState]) << c.what;
    EXPECT_EQ(canvas.At(7, (spi.pxThumbTop + spi.pxThumbBottom) / 2), kGrip[c.nThumbState]) << c.what;
    EXPECT_EQ(canvas.At(7, (spi.pxThumbBottom + spi.pxDownArrow) / 2), kTrack[0]) << c.what;
    EXPECT_EQ(canvas.At(20, 100), kBack) << c.what;
  }
}

}  // namespace galleryscroll
}  // namespace restheme_test
