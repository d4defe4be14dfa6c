// The tabs drawn from the theme package (appearances 10 and 11, colour sets
// 32 and 128), painted through the window manager over a package of our
// own whose every image state is one plain colour, so that a pixel tells
// which state of which image was drawn.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "platform/gdi/syscolors.h"
#include "tablook_owner_support.h"
#include "tests/toolkit/common/image_package_scope.h"
#include "tests/toolkit/common/image_test_support.h"
#include "toolkit/common/resourceimages.h"

namespace {

using tabtest::LookOwner;

struct ImageSpec {
  const char16_t* name;
  int nStates;
  int cx;
  int cy;
};

enum Image : int { kRibbonTab, kAccessTab, kPage, kGroups, kButtons, kImageCount };

constexpr ImageSpec kImages[kImageCount] = {
    {u"RIBBONTAB", 6, 20, 22},      {u"ACCESSTAB", 4, 40, 26},        {u"TABCONTROLPAGE", 1, 20, 20},
    {u"RIBBONGROUPS", 1, 20, 20},   {u"TOOLBARBUTTONS22", 4, 20, 20},
};

constexpr COLORREF Cell(int nImage, int nState) { return RGB(10 + 40 * nImage, 20 + 30 * nState, 200); }

constexpr COLORREF kRibbonFace = RGB(250, 240, 230);
constexpr COLORREF kAccessHeader = RGB(230, 250, 240);
constexpr COLORREF kFrameBorder = RGB(90, 20, 30);
constexpr COLORREF kLightShadow = RGB(100, 180, 60);
constexpr COLORREF kNormalText = RGB(10, 90, 10);
// The Office 2003 blue scheme's frame border: the colour without a key.
constexpr COLORREF kSchemeFrameBorder = RGB(59, 97, 156);

constexpr char kIni[] =
    "[Ribbon]\r\n"
    "RibbonFace = 250 240 230\r\n"
    "TabNormalText = 10 90 10\r\n"
    "TabSelectedText = 120 0 0\r\n"
    "[TabManager]\r\n"
    "FrameBorder = 90 20 30\r\n"
    "DarkShadow = 20 20 20\r\n"
    "LightShadow = 100 180 60\r\n"
    "AccessHeader = 230 250 240\r\n"
    "AccessBorder = 90 20 30\r\n"
    "[Window]\r\n"
    "ButtonFace = 200 200 200\r\n"
    "HighlightChecked = 240 120 40\r\n"
    "HighlightSelected = 250 230 150\r\n"
    "WindowFrame = 0 0 128\r\n";
constexpr char kIniWithoutKeys[] = "[Global]\r\nPremultiplyImages=0\r\n";

imagetest::Bytes MakeImage(int nImage) {
  const ImageSpec& spec = kImages[nImage];
  const int cy = spec.cy * spec.nStates;
  imagetest::Writer w;
  w.raw(imagetest::InfoHeader(spec.cx, cy, 32));
  for (int row = cy - 1; row >= 0; --row)
    for (int x = 0; x < spec.cx; ++x) {
      const COLORREF clr = Cell(nImage, row / spec.cy);
      w.u8(GetBValue(clr)).u8(GetGValue(clr)).u8(GetRValue(clr)).u8(255);
    }
  return w.bytes;
}

// What a package holds: its INI text (none: no package at all) and which
// images it lacks.
struct PackageSpec {
  const char* ini = kIni;
  std::set<int> missing;
};

// The process-wide image store shows the package while it lives.
class Package {
 public:
  explicit Package(const PackageSpec& spec = {}) {
    if (spec.ini) {
      const std::string strIni = spec.ini;
      m_module.Add(u"TEXTFILE", u"TABLOOKFIXTURE_INI", imagetest::Bytes(strIni.begin(), strIni.end()));
    }
    for (int i = 0; i < kImageCount; ++i)
      if (!spec.missing.count(i)) m_module.AddNamed(2, kImages[i].name, MakeImage(i));
    m_module.Register();
    m_scope.emplace(m_module.module, u"TABLOOKFIXTURE_INI");
  }
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

 private:
  imagetest::ResourceModule m_module{u"tktablooktestpackage"};
  std::optional<imagetest::ImagePackageScope> m_scope;  // ends before the module goes
};

class TabLook2007Test : public tabtest::TabTest {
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
  static void HoverAt(const LookOwner& owner, int x, int y) {
    const POINT pt = pv::test::ClientPoint(owner.hwnd(), x, y);
    pv::test::MouseMove(pt.x, pt.y);
    Pump();
  }
  // Three tabs in the look, the middle one clicked (selected).
  static void ThreeTabs(LookOwner& owner, int nAppearance, TKTabPosition position = TKTabPosition::Top) {
    owner.look.SetAppearance(TKTabAppearanceFromNumber(nAppearance).value());
    owner.look.m_bHotTracking = TRUE;
    owner.look.SetPosition(static_cast<int>(position));
    owner.Add(u"Diary");
    owner.Add(u"Contacts");
    owner.Add(u"Tasks");
    owner.Reposition();
    Pump();
    const CRect rc = owner.GetItem(1)->GetRect();
    ClickAt(owner, rc.CenterPoint().x, rc.CenterPoint().y);
    ASSERT_EQ(owner.GetCurSel(), 1);
    // The pointer leaves the tabs: none is hot.
    HoverAt(owner, 0, 0);
    owner.PerformMouseMove(owner.hwnd(), CPoint(-1, -1));
    Pump();
  }
  // A pixel of the tab off its caption: just inside its top-left corner.
  static COLORREF TabPixel(const LookOwner& owner, int nItem) {
    const CRect rc = owner.GetItem(nItem)->GetRect();
    return Pixel(owner, rc.left + 2, rc.top + 2);
  }
  static void Save(const LookOwner& owner, const char* name) {
    if (const char* folder = std::getenv("PRAVENOR_TAB_SHOTS"))
      pv::test::SaveWindowPng(owner.hwnd(), (std::string(folder) + "/" + name + ".png").c_str());
  }
};

// Normal tabs are bare on the header face; the selected and hot ones show
// "RIBBONTAB" in the state of the tab.
TEST_F(TabLook2007Test, RibbonTabsShowTheImageOfTheirState) {
  Package package;
  LookOwner owner;
  ThreeTabs(owner, 10);
  Save(owner, "office2007_selected");
  EXPECT_EQ(TabPixel(owner, 1), Cell(kRibbonTab, 3)) << "selected";
  EXPECT_EQ(TabPixel(owner, 0), kRibbonFace) << "a normal tab has no image";
  EXPECT_EQ(TabPixel(owner, 2), kRibbonFace);

  const CRect rc0 = owner.GetItem(0)->GetRect();
  HoverAt(owner, rc0.CenterPoint().x, rc0.CenterPoint().y);
  EXPECT_EQ(TabPixel(owner, 0), Cell(kRibbonTab, 1)) << "hot";

  const CRect rc1 = owner.GetItem(1)->GetRect();
  HoverAt(owner, rc1.CenterPoint().x, rc1.CenterPoint().y);
  EXPECT_EQ(TabPixel(owner, 1), Cell(kRibbonTab, 4)) << "selected and hot";
  EXPECT_EQ(TabPixel(owner, 0), kRibbonFace);

  owner.PerformMouseMove(owner.hwnd(), CPoint(-1, -1));
  owner.focused = TRUE;
  ::InvalidateRect(owner.hwnd(), nullptr, TRUE);
  Pump();
  EXPECT_EQ(TabPixel(owner, 1), Cell(kRibbonTab, 5)) << "selected in a focused row";
}

// On every header the selected tab is the image turned into place; the
// header around the tabs is the package's ribbon face.
TEST_F(TabLook2007Test, SelectedImageOnEveryHeader) {
  Package package;
  for (TKTabPosition position :
       {TKTabPosition::Top, TKTabPosition::Left, TKTabPosition::Bottom, TKTabPosition::Right}) {
    SCOPED_TRACE(static_cast<int>(position));
    LookOwner owner(300, 200);
    ThreeTabs(owner, 10, position);
    const CRect rc = owner.GetItem(1)->GetRect();
    EXPECT_EQ(Pixel(owner, rc.left + 2, rc.top + 2), Cell(kRibbonTab, 3));
    EXPECT_EQ(Pixel(owner, rc.right - 3, rc.bottom - 3), Cell(kRibbonTab, 3));
    EXPECT_EQ(TabPixel(owner, 0), kRibbonFace);
  }
}

// The client is framed by the page image (the ribbon's groups image when
// the package lacks it) with a border, by a shadow line with a single line.
TEST_F(TabLook2007Test, ClientFrameFromThePackage) {
  struct Case {
    std::set<int> missing;
    TKTabClientFrame frame;
    COLORREF edge;  // on the client's left frame, halfway down
  };
  const Case cases[] = {
      {{}, TKTabClientFrame::Border, Cell(kPage, 0)},
      {{kPage}, TKTabClientFrame::Border, Cell(kGroups, 0)},
      {{kPage, kGroups}, TKTabClientFrame::Border, kFrameBorder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing.size());
    Package package(PackageSpec{kIni, c.missing});
    LookOwner owner;
    owner.look.m_clientFrame = c.frame;
    ThreeTabs(owner, 10);
    const CRect rcClient = owner.GetClientRect();
    EXPECT_EQ(Pixel(owner, rcClient.left - 2, rcClient.CenterPoint().y), c.edge);
    const CRect rcHeader = owner.GetHeaderRect();
    EXPECT_EQ(Pixel(owner, rcHeader.right - 2, rcHeader.top + 2), kRibbonFace);
  }
  Package package;
  LookOwner owner;
  owner.look.SetAppearance(TKTabAppearance::PropertyPage2007);
  owner.look.m_clientFrame = TKTabClientFrame::SingleLine;
  owner.Add(u"Diary");
  owner.Reposition();
  Pump();
  // The line on the header side of the client, in the frame shadow.
  const CRect rcClient = owner.GetClientRect();
  int nLine = -1;
  for (int y = owner.GetHeaderRect().bottom - 2; y <= rcClient.top; ++y)
    if (Pixel(owner, rcClient.CenterPoint().x, y) == kLightShadow) nLine = y;
  EXPECT_NE(nLine, -1) << "no shadow line between header and client";
}

// Access tabs: "ACCESSTAB" in four states, each tab reaching half a button
// height (less one) into the next; the header in the Access header colour.
TEST_F(TabLook2007Test, AccessTabsReachIntoTheNext) {
  Package package;
  LookOwner owner;
  ThreeTabs(owner, 11);
  Save(owner, "access2007_selected");
  const CRect rc1 = owner.GetItem(1)->GetRect();
  const int nReach = owner.look.GetAppearanceSet()->m_nButtonHeight / 2 - 1;
  ASSERT_GT(nReach, 2);
  EXPECT_EQ(TabPixel(owner, 1), Cell(kAccessTab, 2)) << "selected";
  EXPECT_EQ(Pixel(owner, rc1.right + nReach - 2, rc1.top + 2), Cell(kAccessTab, 2)) << "reaches into the next";
  EXPECT_EQ(Pixel(owner, rc1.right + nReach + 1, rc1.top + 2), kAccessHeader) << "and no further";
  EXPECT_EQ(TabPixel(owner, 0), kAccessHeader);

  const CRect rc0 = owner.GetItem(0)->GetRect();
  HoverAt(owner, rc0.CenterPoint().x, rc0.CenterPoint().y);
  EXPECT_EQ(TabPixel(owner, 0), Cell(kAccessTab, 1)) << "hot";
  HoverAt(owner, rc1.CenterPoint().x, rc1.CenterPoint().y);
  EXPECT_EQ(TabPixel(owner, 1), Cell(kAccessTab, 3)) << "selected and hot";
}

// In the program's own package the selected Access tab's reach into the
// next one slants away: the next tab's caption starts in sight.
TEST_F(TabLook2007Test, WithTheProgramsPackageTheNextCaptionStaysInSight) {
  const imagetest::ImagePackageScope package(AfxGetInstanceHandle(), u"OFFICE2007BLUE_INI");
  LookOwner owner;
  ThreeTabs(owner, 11);
  Save(owner, "access2007_program_package");
  const CRect rc2 = owner.GetItem(2)->GetRect();
  const int nReach = owner.look.GetAppearanceSet()->m_nButtonHeight / 2 - 1;
  int nInk = 0;  // the caption's near-black text, not the tab's own colours
  for (int y = rc2.top; y < rc2.bottom; ++y)
    for (int x = rc2.left; x <= rc2.left + nReach; ++x) {
      const COLORREF clr = Pixel(owner, x, y);
      if (GetRValue(clr) + GetGValue(clr) + GetBValue(clr) < 150) ++nInk;
    }
  EXPECT_GE(nInk, 4);
}

// A hot arrow shows the package's tool-bar button face with a black glyph;
// without that image the default raised frame.
TEST_F(TabLook2007Test, HotNavigateButtonShowsThePackagesFace) {
  struct Case {
    std::set<int> missing;
    COLORREF inside;  // just inside the face's top-left corner
    COLORREF glyph, restingGlyph;
  };
  const Case cases[] = {
      {{}, Cell(kButtons, 0), RGB(0, 0, 0), kNormalText},
      {{kButtons}, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNTEXT), ::GetSysColor(COLOR_BTNTEXT)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing.size());
    Package package(PackageSpec{kIni, c.missing});
    LookOwner owner(300, 100);
    owner.look.SetAppearance(TKTabAppearance::PropertyPage2007);
    for (int i = 0; i < 10; ++i) owner.Add(u"Contacts");
    owner.Reposition();
    Pump();
    CTKTabManagerNavigateButton* pRight = owner.FindNavigateButton(TKNavigateButtonId::Right);
    ASSERT_NE(pRight, nullptr);
    const CRect rc = pRight->GetRect();
    ASSERT_FALSE(rc.IsRectEmpty());
    // At rest the arrow is drawn in the package's tab text colour (the
    // default set's colour without the face image).
    auto glyphHas = [&](COLORREF clr) {
      for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
          if (Pixel(owner, x, y) == clr) return true;
      return false;
    };
    EXPECT_TRUE(glyphHas(c.restingGlyph));
    HoverAt(owner, rc.CenterPoint().x, rc.CenterPoint().y);
    ASSERT_EQ(owner.GetHighlightedNavigateButton(), pRight);
    // The whole row painted: the captions' colours come before the buttons.
    ::InvalidateRect(owner.hwnd(), nullptr, TRUE);
    Pump();
    EXPECT_EQ(Pixel(owner, rc.left, rc.top + 1), c.inside);
    EXPECT_TRUE(glyphHas(c.glyph)) << "the glyph on the face";
  }
}

// A package that lacks the tab image still shows the selection: the tab
// filled and framed flat, in the package's frame colour, or the scheme's
// when the package lacks the key too (or there is no package).
TEST_F(TabLook2007Test, WithoutTheTabImageTheSelectionStillShows) {
  struct Case {
    const char* ini;
    COLORREF frame;
    BOOL bHeaderFilled;
  };
  const Case cases[] = {
      {kIni, kFrameBorder, TRUE},
      {kIniWithoutKeys, kSchemeFrameBorder, TRUE},
      {nullptr, kSchemeFrameBorder, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini ? c.ini : "no package");
    Package package(PackageSpec{c.ini, {kRibbonTab}});
    LookOwner owner;
    ThreeTabs(owner, 10);
    const CRect rc = owner.GetItem(1)->GetRect();
    EXPECT_EQ(Pixel(owner, rc.left, rc.CenterPoint().y), c.frame) << "the selected tab's frame";
    EXPECT_EQ(Pixel(owner, rc.left + 2, rc.top + 2) != c.frame, true) << "its face";
    const COLORREF header = Pixel(owner, owner.GetHeaderRect().right - 2, owner.GetHeaderRect().top + 2);
    EXPECT_EQ(header == kRibbonFace || header == RGB(196, 218, 250), c.bHeaderFilled == TRUE)
        << "the header is the package's face only with a package";
    EXPECT_NE(header, CTKPaintManagerColor::kNone);
  }
}

}  // namespace
