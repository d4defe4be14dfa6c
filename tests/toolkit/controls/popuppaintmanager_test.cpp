// The pop-up themes, checked by the pixels they draw.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <typeinfo>

#include "platform/system/modules.h"
#include "popup_test_support.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/controls/popupcontrol.h"
#include "toolkit/controls/popupthememsn.h"
#include "toolkit/controls/popupthemeresource.h"

namespace popuptest {
namespace {

// A 32-bit memory DC the themes draw into, pre-filled with a marker colour.
class Canvas {
 public:
  // The negative height puts row 0 at the top, as the themes draw. A pixel that still has the fill
  // colour afterwards was not painted.
  Canvas(int cx, int cy, COLORREF fill) : m_cx(cx), m_cy(cy) {
    m_dc.CreateCompatibleDC(nullptr);
    m_bitmap = CTKImageManager::CreateDIB32(m_dc.GetSafeHdc(), cx, -cy, nullptr);
    m_old = m_dc.SelectObject(m_bitmap);
    m_dc.FillSolidRect(0, 0, cx, cy, fill);
  }
  ~Canvas() {
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    m_dc.SelectObject(m_old);
    ::DeleteObject(m_bitmap);
  }
  CDC* DC() { return &m_dc; }
  CRect Rect() const { return CRect(0, 0, m_cx, m_cy); }
  // The mask drops the top byte so that values compare with RGB(). It also turns the CLR_INVALID
  // of a point outside the bitmap into white, so x and y must lie on the canvas.
  COLORREF At(int x, int y) { return m_dc.GetPixel(x, y) & 0xFFFFFF; }

 private:
  int m_cx, m_cy;
  CDC m_dc;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_old = nullptr;
};

class PopupThemeTest : public DesktopTest {
 protected:
  // Only an argument for the themes in the drawing tests, which never show it; the button test
  // does. FALSE because a member must not delete itself.
  CTKPopupControl control{FALSE};
};

TEST_F(PopupThemeTest, Office2003GripperStartsMidStripOrAtThreeWhenNarrow) {
  struct Case {
    int width;
    int x0;
  };
  for (Case c : {Case{170, 67}, Case{38, 3}}) {
    SCOPED_TRACE(c.width);
    // The strip is two pixels narrower than the window, one for the frame at each side. In 168
    // pixels the first dot is at 67 and the ninth at 67 + 32 = 99; in 36 pixels the start is held
    // at 3 and the ninth is at 35.
    EXPECT_EQ(CTKPopupThemeOffice2003::GripperStart(c.width - 2), c.x0);
    CTKPopupThemeOffice2003 theme;
    theme.RefreshMetrics();
    Canvas canvas(c.width, 130, RGB(1, 2, 3));
    theme.DrawBackground(canvas.DC(), &control, canvas.Rect());
    // The strip starts one pixel in (inside the frame): dot i spans x0 + 4i.
    for (int i = 0; i < 9; i += 8) {
      int x = c.x0 + 4 * i;
      // Keeps the reads on the canvas. For both widths the last dot fits: 100 < 170 and 36 < 38.
      if (x + 1 >= c.width) break;
      EXPECT_EQ(canvas.At(x - 1, 2), RGB(40, 50, 71));
      EXPECT_EQ(canvas.At(x, 3), RGB(97, 116, 152));
      EXPECT_EQ(canvas.At(x + 1, 3), RGB(249, 249, 251));
      EXPECT_EQ(canvas.At(x + 1, 4), RGB(249, 249, 251));
    }
    // One pixel left of the first dot's dark corner, which shows that no dot begins earlier.
    EXPECT_NE(canvas.At(c.x0 - 2, 2), RGB(40, 50, 71));
  }
}

TEST_F(PopupThemeTest, Office2000AndMsnFramesBandsAndCaption) {
  {
    CTKPopupThemeOffice2000 theme;
    theme.RefreshMetrics();
    Canvas canvas(170, 130, RGB(1, 2, 3));
    theme.DrawBackground(canvas.DC(), &control, canvas.Rect());
    // The band 30 pixels wide at the body's left, inside two frames.
    EXPECT_EQ(canvas.At(4, 60), RGB(0, 0, 128));
    // The band covers x = 4 to 33, 30 pixels; the checks at 3 and 34 pin both edges.
    EXPECT_EQ(canvas.At(33, 60), RGB(0, 0, 128));
    EXPECT_NE(canvas.At(34, 60), RGB(0, 0, 128));
    EXPECT_NE(canvas.At(3, 60), RGB(0, 0, 128));
    EXPECT_EQ(canvas.At(0, 0), theme.m_clrFrame.clrLight.GetColor());
    EXPECT_EQ(canvas.At(169, 129), theme.m_clrFrame.clrDark.GetColor());
    // The caption runs from dark blue at its left to blue-green at its right.
    const COLORREF left = canvas.At(2, 10), right = canvas.At(167, 10);
    // The caption is a gradient, so its ends are checked by bounds on the channels, not by exact
    // colours.
    EXPECT_LT(GetRValue(left), 30);
    EXPECT_GT(GetBValue(left), 100);
    EXPECT_LT(GetRValue(right), 60);
    EXPECT_GT(GetGValue(right), 150);
  }
  {
    CTKPopupThemeMSN theme;
    theme.RefreshMetrics();
    EXPECT_EQ(theme.m_clrButtonSelected, RGB(194, 238, 255));
    Canvas canvas(170, 130, RGB(1, 2, 3));
    theme.DrawBackground(canvas.DC(), &control, canvas.Rect());
    EXPECT_EQ(canvas.At(0, 0), RGB(166, 180, 207));
    EXPECT_EQ(canvas.At(169, 129), RGB(69, 86, 144));
    EXPECT_EQ(canvas.At(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(2, 60), RGB(114, 142, 184));  // the last frame, from t + 22 down
    // The top edge of that same frame: t is 2 here, so it runs along y = 24.
    EXPECT_EQ(canvas.At(100, 24), RGB(114, 142, 184));
    EXPECT_EQ(canvas.At(167, 60), RGB(185, 201, 239));
  }
}

TEST_F(PopupThemeTest, ResourceThemeTakesTheIniColoursAndSkipsFillsWithoutTheSection) {
  CTKResourceImages* images = GetResourceImages();
  // The module and ini have to be chosen before a theme refreshes its metrics, because the theme
  // takes its colours from them.
  ASSERT_TRUE(images->SetModule(::GetModuleHandleW(nullptr), u"POPUPWITHOUTSECTION_INI", FALSE));
  {
    CTKPopupThemeResource theme;
    theme.RefreshMetrics();
    // All bits set is no RGB() value, whose top byte is zero, so it can stand for a colour that
    // was not given.
    EXPECT_EQ(theme.m_clrButtonSelected, static_cast<COLORREF>(-1));
    EXPECT_EQ(theme.m_clrButtonPressed, static_cast<COLORREF>(-1));
    Canvas canvas(170, 130, RGB(1, 2, 3));
    theme.DrawBackground(canvas.DC(), &control, canvas.Rect());
    EXPECT_EQ(canvas.At(0, 0), RGB(1, 2, 3));        // no frame
    EXPECT_EQ(canvas.At(50, 60), RGB(1, 2, 3));      // no background
    EXPECT_EQ(canvas.At(50, 3), RGB(1, 2, 3));       // no caption strip
    EXPECT_EQ(canvas.At(67, 3), RGB(97, 116, 152));  // the gripper still
  }
  ASSERT_TRUE(images->SetModule(::GetModuleHandleW(nullptr), u"POPUPWITHSECTION_INI", FALSE));
  {
    CTKPopupThemeResource theme;
    theme.RefreshMetrics();
    EXPECT_EQ(theme.m_clrButtonSelected, RGB(7, 8, 9));
    EXPECT_EQ(theme.m_clrButtonPressed, RGB(11, 12, 13));
    EXPECT_EQ(theme.m_clrText, RGB(4, 5, 6));
    // A different marker from the first canvas: the ini's caption strip is RGB(1, 2, 3), which
    // could not be told from the old fill.
    Canvas canvas(170, 130, RGB(99, 99, 99));
    theme.DrawBackground(canvas.DC(), &control, canvas.Rect());
    EXPECT_EQ(canvas.At(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(canvas.At(50, 60), RGB(200, 210, 220));
    EXPECT_EQ(canvas.At(50, 4), RGB(1, 2, 3));  // the caption strip
  }
  // The image store outlives this test, so the ini choice is taken back for whatever uses it next.
  images->SetModule(::GetModuleHandleW(nullptr), nullptr, FALSE);
}

TEST_F(PopupThemeTest, ButtonsShowHotAndPressedColoursOnlyWhileHot) {
  pv::test::SetScreen(1280, 1024, 40);
  RecordingOwner owner;
  ASSERT_TRUE(owner.CreateOwner());
  control.SetTheme(TKPopupTheme::MSN);
  // No timed hide may take the window away while its pixels are read.
  control.SetShowDelay(CTKPopupControl::kShowUntilClosed);
  CRect rcButton(100, 60, 140, 80), rcText(10, 60, 80, 80);
  CTKPopupItem* button = control.AddItem(new CTKPopupItem(rcButton, u"OK"));
  button->SetButton(TRUE);
  control.AddItem(new CTKPopupItem(rcText, u"Text"));
  ASSERT_TRUE(control.Show(&owner));
  HWND hwnd = control.GetSafeHwnd();
  CPoint origin;
  {
    CRect rc;
    ::GetWindowRect(hwnd, &rc);
    origin = rc.TopLeft();
  }
  // Paints what is pending before reading, so the pixel shows the state after the last input.
  auto pixel = [&](int x, int y) {
    ::UpdateWindow(hwnd);
    pv::test::PumpUntilIdle();
    return pv::test::WindowPixel(hwnd, x, y);
  };
  pv::test::MouseMove(origin.x + 120, origin.y + 70);
  pv::test::PumpUntilIdle();
  // Three pixels in from the button's corner at (140, 80), clear of the border and the centre of
  // the caption.
  EXPECT_EQ(pixel(137, 77), RGB(194, 238, 255));  // hot fill
  EXPECT_EQ(pixel(100, 60), RGB(114, 142, 184));  // hot border
  pv::test::MouseDown(pv::test::Button::Left, origin.x + 120, origin.y + 70);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(pixel(137, 77), RGB(134, 162, 224));  // pressed and hot
  // Pressed but the mouse has left it: the hot colours.
  pv::test::MouseMove(origin.x + 30, origin.y + 70);
  pv::test::PumpUntilIdle();
  // The button is still the pressed item here, but only pressed and hot together give the pressed
  // colour.
  EXPECT_EQ(pixel(137, 77), RGB(194, 238, 255));
  // An item that is no button gets no fill when hot.
  pv::test::MouseUp(pv::test::Button::Left, origin.x + 30, origin.y + 70);
  pv::test::PumpUntilIdle();
  EXPECT_NE(pixel(78, 78), RGB(194, 238, 255));
  // The owner is a local while the control belongs to the fixture, so the pop-up is closed before
  // its owner goes.
  control.Close();
  owner.DestroyWindow();
}

TEST(PopupThemeFactory, EachLookIdMakesItsOwnClassAndUnknownNumbersAreRefused) {
  const auto isA = [](CTKPopupPaintManager* p, TKPopupTheme theme) {
    switch (theme) {
      case TKPopupTheme::Office2000:
        // typeid compares the exact dynamic class. A cast would also accept a derived theme, and
        // Plain, the base class, would then match every look.
        return typeid(*p) == typeid(CTKPopupThemeOffice2000);
      case TKPopupTheme::OfficeXP:
        return typeid(*p) == typeid(CTKPopupThemeOfficeXP);
      case TKPopupTheme::Office2003:
        return typeid(*p) == typeid(CTKPopupThemeOffice2003);
      case TKPopupTheme::MSN:
        return typeid(*p) == typeid(CTKPopupThemeMSN);
      case TKPopupTheme::Resource:
        return typeid(*p) == typeid(CTKPopupThemeResource);
      case TKPopupTheme::Plain:
        return typeid(*p) == typeid(CTKPopupPaintManager);
    }
    return false;
  };
  // Each number must survive the way to the enum and back, and the theme made from it must be of
  // the matching class.
  for (int number = 0; number <= 5; ++number) {
    const std::optional<TKPopupTheme> theme = TKPopupThemeFromNumber(number);
    ASSERT_TRUE(theme) << number;
    EXPECT_EQ(TKPopupThemeNumber(*theme), number);
    std::unique_ptr<CTKPopupPaintManager> made = TKCreatePopupPaintManager(*theme);
    EXPECT_TRUE(isA(made.get(), *theme)) << number;
  }
  for (int number : {-1, 6, 7, 1000}) EXPECT_FALSE(TKPopupThemeFromNumber(number)) << number;
}

TEST_F(PopupThemeTest, SetThemeGivesTheLookAndKeepsIt) {
  CTKPopupControl popup;
  EXPECT_EQ(popup.GetTheme(), TKPopupTheme::Office2000);  // the look it starts with
  struct Case {
    TKPopupTheme theme;
    // A reference is fine here, as type_info objects live until the program ends.
    const std::type_info& type;
  } cases[] = {{TKPopupTheme::MSN, typeid(CTKPopupThemeMSN)},
               {TKPopupTheme::Office2000, typeid(CTKPopupThemeOffice2000)},
               {TKPopupTheme::Plain, typeid(CTKPopupPaintManager)},
               {TKPopupTheme::Resource, typeid(CTKPopupThemeResource)},
               {TKPopupTheme::Office2003, typeid(CTKPopupThemeOffice2003)}};
  // One control goes through all the looks, so each SetTheme has to replace the manager the
  // previous one installed. The first case differs from the starting look, so a call that did
  // nothing would show.
  for (const Case& c : cases) {
    SCOPED_TRACE(TKPopupThemeNumber(c.theme));
    popup.SetTheme(c.theme);
    EXPECT_EQ(popup.GetTheme(), c.theme);
    ASSERT_TRUE(popup.GetPaintManager());
    const auto& manager = *popup.GetPaintManager();
    EXPECT_TRUE(typeid(manager) == c.type);
  }
}

}  // namespace
}  // namespace popuptest
