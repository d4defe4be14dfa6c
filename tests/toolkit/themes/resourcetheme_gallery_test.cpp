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
