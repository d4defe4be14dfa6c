// Tab rows painted by their look through the window manager, and driven by
// the mouse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/gdi/syscolors.h"
#include "tablook_owner_support.h"

namespace {

using tabtest::LookOwner;

class TabLookTest : public tabtest::TabTest {
 protected:
  void SetUp() override {
    TabTest::SetUp();
    pvtest::ResetColors();
    GetColorManager()->SetCurrentTheme(CTKColorManager::tkThemeNone);
  }
  static COLORREF Pixel(const LookOwner& owner, int x, int y) { return pv::test::WindowPixel(owner.hwnd(), x, y); }
  static void ClickAt(const LookOwner& owner, int x, int y) {
    const POINT pt = pv::test::ClientPoint(owner.hwnd(), x, y);
    pv::test::Click(pt.x, pt.y);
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

}  // namespace
