// An item's content as its look measures and paints it through the window
// manager: icon, caption, its own close button and the focus rectangle, in
// every header position; hot tracking and right-to-left keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gdi/syscolors.h"
#include "tablook_owner_support.h"
#include "toolkit/markup/markupcontext.h"

namespace tabtest {
namespace {

// Tests that put real tabs into a small owner window, let the message queue run, and then compare
// item rectangles and screen pixels with values worked out here. The fixture supplies the tools: a
// caption is measured in the look's own font, and a painted part is found as the bounding box of
// pixels matching a colour. The usual order is to set the look's fields, add items, select one and
// pump; reading pixels or button rectangles before the pump would see nothing painted yet. The
// last test leaves the look aside and checks arrow keys in a mirrored window.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);

class TabItemContentTest : public TabTest {
 protected:
  // The base set-up runs first, then colours and theme are put back to a known state, because the
  // tests compare exact pixel colours and must not inherit what an earlier test changed.
  void SetUp() override {
    TabTest::SetUp();
    pvtest::ResetColors();
    GetColorManager()->SetCurrentTheme(TKColorScheme::None);
  }
  // Takes client coordinates, the same as GetRect() of an item or button, so rectangles can be
  // scanned without conversion.
  static COLORREF Pixel(const LookOwner& owner, int x, int y) { return pv::test::WindowPixel(owner.hwnd(), x, y); }
  // Converts the client point to the screen for the mouse input, then pumps, so that selection and
  // click notifications have arrived before the caller's next check.
  static void ClickAt(const LookOwner& owner, CPoint pt) {
    const POINT screen = pv::test::ClientPoint(owner.hwnd(), pt.x, pt.y);
    pv::test::Click(screen.x, screen.y);
    Pump();
  }
  // For a look at what was painted: <$PRAVENOR_TAB_SHOTS>/<name>.png.
  static void Save(const LookOwner& owner, const std::string& name) {
    // Without the variable nothing is written and the test's result is the same either way.
    if (const char* folder = std::getenv("PRAVENOR_TAB_SHOTS"))
      pv::test::SaveWindowPng(owner.hwnd(), (std::string(folder) + "/" + name + ".png").c_str());
  }
  // What the test itself measures in a font: a caption's width, a text height.
  static CSize Extent(const LookOwner& owner, CFont* pFont, const CString& text) {
    // The DC is borrowed from the window and the CDC only wraps it: it is released here, not
    // deleted. The old font goes back in first, so the look's font is not left selected in a
    // released DC.
    HDC hDC = ::GetDC(owner.hwnd());
    CDC* pDC = CDC::FromHandle(hDC);
    CFont* pOld = pDC->SelectObject(pFont);
    const CSize sz = pDC->GetTextExtent(text);
    pDC->SelectObject(pOld);
    ::ReleaseDC(owner.hwnd(), hDC);
    return sz;
  }
  // The box of the pixels in rc that match (or, for ink, are dark).
  static CRect BoxOf(const LookOwner& owner, const CRect& rc, bool (*match)(COLORREF)) {
    // The box starts inside out, with the smallest edges at the maximum and the largest at the
    // minimum, so the first matching pixel sets all four edges without a special case.
    CRect box(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x)
        if (match(Pixel(owner, x, y))) {
          box.left = std::min<int>(box.left, x);
          box.top = std::min<int>(box.top, y);
          // Right and bottom are exclusive, as in any Win32 rectangle: a single match at x = 5
          // gives left 5, right 6 and width 1.
          box.right = std::max<int>(box.right, x + 1);
          box.bottom = std::max<int>(box.bottom, y + 1);
        }
    // An untouched left edge means that nothing matched. The inside-out box is then replaced by an
    // empty one, which callers test with IsRectEmpty().
    return box.left == INT32_MAX ? CRect(0, 0, 0, 0) : box;
  }
  // Dark text pixels (not the icon's green).
  static bool IsInk(COLORREF c) {
    // Dark means an average below 100 per channel: RGB(90, 90, 90) sums to 270 and counts, kGrey
    // sums to 384 and does not. Pure red or blue sums to 255 and would count as ink too, so this
    // test does not suit images in those colours.
    return c != kIconColour && GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 100;
  }
  static bool IsRed(COLORREF c) { return c == kRed; }
  static bool IsBlue(COLORREF c) { return c == kBlue; }
  static bool IsIcon(COLORREF c) { return c == kIconColour; }
  static bool IsGrey(COLORREF c) { return c == kGrey; }
};

// A 16 x 16 image: the upper half `top`, the lower half `bottom`, opaque.
HBITMAP HalvesBitmap(COLORREF top, COLORREF bottom) {
  // The negative height asks for a top-down bitmap, in which row 0 is the top one; with a positive
  // height the two halves would change places.
  LPBYTE bits = nullptr;
  HBITMAP bitmap = CTKImageManager::CreateDIB32(nullptr, 16, -16, &bits);
  auto* p = reinterpret_cast<uint32_t*>(bits);
  // A COLORREF holds red in its lowest byte, a 32-bit DIB pixel holds blue there, so the channels
  // are swapped and full alpha is added: kRed, 0x000000FF, becomes 0xFFFF0000.
  auto argb = [](COLORREF c) { return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) p[y * 16 + x] = argb(y < 8 ? top : bottom);
  ::GdiFlush();
  // The caller owns the bitmap and has to delete it.
  return bitmap;
}

TEST_F(TabItemContentTest, ItemLengthCountsCaptionInsetsIconAndItsOwnCloseButton) {
  struct Case {
    const char* name;
    bool icon;
    TKNavigateButtonFlags close;
    CRect buttonMargin;
    // The two expectations differ only in the automatic mode, where the selected item alone has a
    // button.
    bool closeOn0, closeOn1;  // item 1 is selected
  };
  const Case cases[] = {
      {"caption only", false, TKNavigateButtonFlags::Never, CRect(0, 0, 0, 0), false, false},
      {"icon", true, TKNavigateButtonFlags::Never, CRect(0, 0, 0, 0), false, false},
      {"close always", false, TKNavigateButtonFlags::Always, CRect(0, 0, 0, 0), true, true},
      {"close on the selected", true, TKNavigateButtonFlags::Automatic, CRect(0, 0, 0, 0), false, true},
      {"button margins", false, TKNavigateButtonFlags::Never, CRect(3, 0, 5, 0), false, false},
  };
  const CString captions[] = {_T("Diary"), _T("Contacts")};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LookOwner owner(600, 120);
    owner.look.m_rcButtonMargin = c.buttonMargin;
    owner.SetCloseButtonMode(c.close);
    // Index -1 stands for an item without an image.
    for (const CString& caption : captions) owner.Add(caption)->SetImageIndex(c.icon ? 0 : -1);
    owner.SetCurSel(1);
    Pump();
    const bool closes[] = {c.closeOn0, c.closeOn1};
    for (int i = 0; i < 2; ++i) {
      // The fixed parts are a 6 pixel inset at each end, 16 for the icon, 14 for the button and 3
      // for the gap behind it. In "close on the selected" item 0 is thus its caption plus 28 and
      // item 1 its caption plus 45; in "button margins" both are the caption plus 12 + 8.
      const int expected = Extent(owner, owner.look.GetFont(), captions[i]).cx + 6 + 6 + (c.icon ? 16 : 0) +
                           (closes[i] ? 14 + 3 : 0) + c.buttonMargin.left + c.buttonMargin.right;
      EXPECT_EQ(owner.GetItem(i)->GetRect().Width(), expected) << "item " << i;
    }
  }
}

// The look keeps the captions' widths between layouts; a new font or a
// new caption is measured afresh.
TEST_F(TabItemContentTest, KeptCaptionWidthsFollowTheFontAndTheCaption) {
  LookOwner owner(900, 120);
  CTKTabManagerItem* pItem = owner.Add(_T("Quarterly report"));
  owner.Add(_T("Other"));
  owner.SetCurSel(1);
  Pump();
  const int nSmall = owner.GetItem(0)->GetRect().Width();
  EXPECT_EQ(nSmall, Extent(owner, owner.look.GetFont(), _T("Quarterly report")).cx + 12);
  LOGFONT lf{};
  owner.look.GetFont()->GetLogFont(&lf);
  // A negative height is a character height, so doubling it keeps its kind and gives a font twice
  // as large; a zero or positive height is replaced by a fixed -24.
  lf.lfHeight = lf.lfHeight < 0 ? lf.lfHeight * 2 : -24;
  owner.look.SetFontIndirect(&lf);
  owner.Reposition();
  Pump();
  EXPECT_EQ(owner.GetItem(0)->GetRect().Width(), Extent(owner, owner.look.GetFont(), _T("Quarterly report")).cx + 12);
  // The equality above would also hold if the font had never changed, so the item must really have
  // grown as well.
  EXPECT_GT(owner.GetItem(0)->GetRect().Width(), nSmall);
  // Now the font stays and only the caption changes: a width remembered for the item or the font
  // alone would still be that of the long text.
  pItem->SetCaption(_T("Q"));
  owner.Reposition();
  Pump();
  EXPECT_EQ(owner.GetItem(0)->GetRect().Width(), Extent(owner, owner.look.GetFont(), _T("Q")).cx + 12);
}

// Kept widths are widths in pixels: a layout in a DC whose map mode
// scales measures its captions again, in that DC's units.
TEST_F(TabItemContentTest, ALayoutInAScaledDCMeasuresItsCaptionsAgain) {
  LookOwner owner(900, 120);
  CTKTabManagerItem* pItem = owner.Add(_T("Quarterly report"));
  owner.Add(_T("Other"));
  owner.SetCurSel(1);
  Pump();
  const int nPixels = pItem->GetNaturalLength();
  ASSERT_EQ(nPixels, Extent(owner, owner.look.GetFont(), _T("Quarterly report")).cx + 12);
  HDC hDC = ::GetDC(owner.hwnd());
  CDC* pDC = CDC::FromHandle(hDC);
  // The mode has to come before the extents, which GDI ignores in its fixed-scale modes. Two
  // logical units then make one device pixel.
  pDC->SetMapMode(MM_ANISOTROPIC);
  pDC->SetWindowExt(2, 2);
  pDC->SetViewportExt(1, 1);
  CRect rc;
  ::GetClientRect(owner.hwnd(), &rc);
  // What the caption measures in that DC (the font scales with it, its
  // hinting does not), the same pad.
  CFont* pOld = pDC->SelectObject(owner.look.GetFont());
  CRect rcText(0, 0, 0, 0);
  // DT_CALCRECT only sizes the rectangle and draws nothing.
  pDC->DrawText(_T("Quarterly report"), rcText, DT_CALCRECT | DT_SINGLELINE | DT_NOCLIP);
  pDC->SelectObject(pOld);
  ASSERT_NE(rcText.Width() + 12, nPixels) << "the DC must measure otherwise for the test to show anything";
  // The layout is called directly with the scaled DC, since the owner's own Reposition() is given
  // no DC to use.
  owner.look.RepositionTabControl(&owner, pDC, rc);
  EXPECT_EQ(pItem->GetNaturalLength(), rcText.Width() + 12);
  ::ReleaseDC(owner.hwnd(), hDC);
  // An ordinary layout afterwards must give the pixel width again: the width measured in the
  // scaled DC may not stay behind as the kept one.
  owner.Reposition();
  EXPECT_EQ(pItem->GetNaturalLength(), nPixels);
}

TEST_F(TabItemContentTest, LayoutStylesFixClampOrCompressTheLength) {
  struct Case {
    const char* name;
    TKTabLayout layout;
    // Zero means that no limit is set. No case sets both limits, which the expectations below rely
    // on when they test one and otherwise take the other.
    int min, max;
    bool icon;
  };
  const Case cases[] = {
      {"fixed", TKTabLayout::Fixed, 0, 0, false},          {"fixed under a maximum", TKTabLayout::Fixed, 0, 50, false},
      {"automatic raised to min", TKTabLayout::Automatic, 120, 0, false},
      {"automatic cut to max", TKTabLayout::Automatic, 0, 30, false},
      {"compressed", TKTabLayout::Compressed, 0, 0, false}, {"compressed with icons", TKTabLayout::Compressed, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LookOwner owner(600, 120);
    owner.look.SetLayout(static_cast<int>(c.layout));
    owner.look.m_nMinTabWidth = c.min;
    owner.look.m_nMaxTabWidth = c.max;
    owner.Add(u"Diary")->SetImageIndex(c.icon ? 0 : -1);
    owner.Add(u"Contacts and more")->SetImageIndex(c.icon ? 0 : -1);
    owner.Add(u"Tasks")->SetImageIndex(c.icon ? 0 : -1);
    owner.SetCurSel(0);
    Pump();
    const int widest = Extent(owner, owner.look.GetFont(), _T("Contacts and more")).cx;
    const int natural0 = Extent(owner, owner.look.GetFont(), _T("Diary")).cx + 12;
    int expected0 = 0, expected1 = 0;
    switch (c.layout) {
      case TKTabLayout::Fixed:
        // Fixed items ignore their captions: 70 pixels each, or the maximum if there is one, here
        // 50.
        expected0 = expected1 = c.max ? c.max : 70;
        break;
      case TKTabLayout::Automatic:
        // The limit applies to the whole item, insets included, not to the caption alone.
        expected0 = c.min ? std::max(natural0, c.min) : std::min(natural0, c.max);
        expected1 = c.min ? std::max(widest + 12, c.min) : std::min(widest + 12, c.max);
        break;
      default:
        // The selected item is as wide as the widest caption; the others
        // show only their icon's room.
        expected0 = widest + 12 + (c.icon ? 16 : 0);
        // An unselected item gets 24 pixels whether or not the case has icons, so its caption
        // takes no part in the length.
        expected1 = 16 + 8;
        break;
    }
    EXPECT_EQ(owner.GetItem(0)->GetRect().Width(), expected0);
    EXPECT_EQ(owner.GetItem(1)->GetRect().Width(), expected1);
  }
}

TEST_F(TabItemContentTest, HeaderHeightFollowsIconsFontsAndButtonMargins) {
  struct Case {
    const char* name;
    CSize icon;
    BOOL showIcons;
    CRect buttonMargin;
    LONG fontHeight;  // 0: the system's
  };
  const Case cases[] = {
      {"default", CSize(16, 16), TRUE, CRect(0, 0, 0, 0), 0},
      {"big icon", CSize(24, 32), TRUE, CRect(0, 0, 0, 0), 0},
      {"big icon not shown", CSize(24, 32), FALSE, CRect(0, 0, 0, 0), 0},
      {"margins around a big icon", CSize(32, 32), TRUE, CRect(0, 3, 0, 2), 0},
      {"margins around the text", CSize(16, 16), FALSE, CRect(0, 3, 0, 2), 0},
      {"big font", CSize(16, 16), TRUE, CRect(0, 0, 0, 0), -40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LookOwner owner(600, 200);
    owner.look.m_szIcon = c.icon;
    owner.look.m_bShowIcons = c.showIcons;
    owner.look.m_rcButtonMargin = c.buttonMargin;
    if (c.fontHeight) {
      LOGFONT lf{};
      ::SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof(LOGFONT), &lf, 0);
      lf.lfHeight = c.fontHeight;
      owner.look.SetFontIndirect(&lf, FALSE);
      owner.look.RefreshMetrics();
    }
    owner.Add(u"Diary");
    Pump();
    // The height is a property of the font, so a single space measures it as well as any caption.
    const int text = Extent(owner, owner.look.GetFont(), _T(" ")).cy;
    const int margins = c.buttonMargin.top + c.buttonMargin.bottom;
    // Text of 15 pixels or more gets 3 added, smaller text gets a flat 18; the two rules meet at
    // 15 + 3 = 18.
    int expected = margins + (text >= 15 ? text + 3 : 18);
    // The longer side of the icon counts, with 4 pixels of room: 24 x 32 needs 36, and 32 x 32
    // with margins 3 and 2 needs 41. An icon that is not shown must not raise the header.
    if (c.showIcons) expected = std::max<int>(expected, margins + std::max(c.icon.cx, c.icon.cy) + 4);
    EXPECT_EQ(owner.GetItem(0)->GetRect().Height(), expected);
  }
}

TEST_F(TabItemContentTest, IconIsPaintedAtTheItemsStartAndTheCaptionAfterIt) {
  LookOwner owner(400, 120);
  owner.Add(u"Diary")->SetImageIndex(0);
  owner.Add(u"Contacts");
  owner.SetCurSel(1);
  Pump();
  const CRect rc0 = owner.GetItem(0)->GetRect();
  const CRect icon = BoxOf(owner, rc0, IsIcon);
  ASSERT_FALSE(icon.IsRectEmpty()) << "the icon is painted";
  EXPECT_EQ(icon.Width(), 16);
  EXPECT_EQ(icon.Height(), 16);
  EXPECT_LE(icon.left, rc0.left + 6) << "after the text inset, one pixel early";
  // The sums of opposite edges are twice the centres, so a difference of 2 allows one pixel off
  // centre without rounding halves.
  EXPECT_LE(std::abs((icon.top + icon.bottom) - (rc0.top + rc0.bottom)), 2) << "centred across the header";
  // Inside the tab's frame lines.
  CRect inner = rc0;
  // The frame lines may be dark as well and would otherwise be taken for ink.
  inner.DeflateRect(3, 3);
  const CRect ink = BoxOf(owner, inner, IsInk);
  ASSERT_FALSE(ink.IsRectEmpty()) << "the caption is painted";
  EXPECT_GE(ink.left, icon.right) << "the caption follows the icon";
  EXPECT_LE(ink.right, rc0.right);
  EXPECT_TRUE(BoxOf(owner, owner.GetItem(1)->GetRect(), IsIcon).IsRectEmpty()) << "no icon on the other item";
}

TEST_F(TabItemContentTest, ItemsLongerThanTheirContentKeepItCentred) {
  struct Case {
    const char* name;
    TKTabLayout layout;
    int extra;
    // In the second case the narrow window is what breaks the items into rows, and justifying a
    // row stretches them.
    int width;
  };
  const Case cases[] = {
      {"extra length", TKTabLayout::Automatic, 60, 400},
      {"justified rows", TKTabLayout::MultiRow, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LookOwner owner(c.width, 160);
    owner.look.m_nItemExtraLength = c.extra;
    owner.look.SetLayout(static_cast<int>(c.layout));
    owner.Add(u"Diary")->SetImageIndex(0);
    owner.Add(u"Contacts");
    owner.Add(u"Tasks and notes");
    owner.SetCurSel(1);
    owner.Reposition();
    Pump();
    CTKTabManagerItem* pItem = owner.GetItem(0);
    // At least 20 pixels must be left over; in a tight item the content would look centred
    // wherever it was placed.
    ASSERT_GE(pItem->GetRect().Width(), Extent(owner, owner.look.GetFont(), _T("Diary")).cx + 12 + 16 + 20);
    CRect inner = pItem->GetRect();
    inner.DeflateRect(3, 3);
    const CRect icon = BoxOf(owner, inner, IsIcon);
    const CRect ink = BoxOf(owner, inner, IsInk);
    ASSERT_FALSE(icon.IsRectEmpty());
    ASSERT_FALSE(ink.IsRectEmpty());
    // Icon and caption together sit in the middle of the item.
    const int left = icon.left - pItem->GetRect().left, right = pItem->GetRect().right - ink.right;
    EXPECT_LE(std::abs(left - right), 4) << left << " / " << right;
  }
}

// Two-coloured images show which way an icon was turned, and a plain grey one shows which state's
// image was chosen.
TEST_F(TabItemContentTest, IconsDrawTheImageOfTheItemsStateAndTurnInSideHeaders) {
  CTKImageManager images;
  HBITMAP normal = HalvesBitmap(kRed, kBlue);
  // Grey in both halves, so that any red in the disabled item can only come from the normal image.
  HBITMAP disabled = HalvesBitmap(kGrey, kGrey);
  CTKImageHandle normalImage(normal), disabledImage(disabled);
  ASSERT_TRUE(images.SetIcon(normalImage, 1, 16, 16, tkImageNormal));
  ASSERT_TRUE(images.SetIcon(disabledImage, 1, 16, 16, tkImageDisabled));
  ::DeleteObject(normal);
  ::DeleteObject(disabled);
  struct Case {
    const char* name;
    TKTabPosition position;
    BOOL turn;
    bool turned;  // red (the image's top) ends up on the right
  };
  const Case cases[] = {
      {"top header", TKTabPosition::Top, TRUE, false},
      {"left header upright", TKTabPosition::Left, FALSE, false},
      {"left header turned", TKTabPosition::Left, TRUE, true},
      {"right header turned", TKTabPosition::Right, TRUE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LookOwner owner(300, 300);
    // The image manager is declared outside the loop and so outlives each owner that uses the icon
    // looked up in it.
    owner.icon = images.LookupIcon(1, 16);
    owner.look.m_bRotateImageOnVerticalDraw = c.turn;
    owner.look.SetPosition(static_cast<int>(c.position));
    owner.Add(u"Diary")->SetImageIndex(1);
    owner.Add(u"Tasks")->SetImageIndex(1);
    owner.GetItem(1)->SetEnabled(FALSE);
    owner.Reposition();
    Pump();
    Save(owner, std::string("item_icon_") + c.name);
    const CRect red = BoxOf(owner, owner.GetItem(0)->GetRect(), IsRed);
    const CRect blue = BoxOf(owner, owner.GetItem(0)->GetRect(), IsBlue);
    ASSERT_FALSE(red.IsRectEmpty());
    ASSERT_FALSE(blue.IsRectEmpty());
    if (c.turned) {
      // A quarter turn clockwise takes the top half to the right: red and blue are then 8 wide and
      // 16 high, and since right edges are exclusive, touching halves have equal coordinates.
      EXPECT_EQ(red.left, blue.right) << "the top half turned to the right";
      EXPECT_EQ(red.Height(), 16);
    } else {
      EXPECT_EQ(red.bottom, blue.top) << "the top half stays on top";
      EXPECT_EQ(red.Width(), 16);
    }
    const CRect rc1 = owner.GetItem(1)->GetRect();
    EXPECT_FALSE(BoxOf(owner, rc1, IsGrey).IsRectEmpty()) << "the disabled item shows the disabled image";
    EXPECT_TRUE(BoxOf(owner, rc1, IsRed).IsRectEmpty());
  }
}

TEST_F(TabItemContentTest, AnItemsCloseButtonIsPaintedAtItsEndAndAClickNotifiesWithItsItem) {
  LookOwner owner(400, 120);
  owner.SetCloseButtonMode(TKNavigateButtonFlags::Always);
  owner.Add(u"Diary");
  owner.Add(u"Contacts");
  owner.SetCurSel(0);
  Pump();
  CTKTabManagerItem* pItem = owner.GetItem(1);
  ASSERT_EQ(pItem->GetNavigateButtons().GetSize(), 1);
  const CRect rcItem = pItem->GetRect();
  // The button gets its rectangle during painting, so it can be read only after the pump above.
  const CRect rcButton = pItem->GetNavigateButtons()[0]->GetRect();
  ASSERT_FALSE(rcButton.IsRectEmpty()) << "placed while painted";
  EXPECT_EQ(rcButton.right, rcItem.right - 3);
  EXPECT_EQ(rcButton.Width(), 14);
  EXPECT_EQ(rcButton.Height(), 15);
  EXPECT_GE(rcButton.top, rcItem.top);
  EXPECT_LE(rcButton.bottom, rcItem.bottom);
  // The cross is drawn in the text colour through the button's centre, and
  // the caption stays clear of the button.
  EXPECT_EQ(Pixel(owner, rcButton.CenterPoint().x, rcButton.CenterPoint().y),
            static_cast<COLORREF>(owner.look.GetColorSet()->m_clrNormalText));
  // The area ends where the button begins, which keeps the dark cross out of the ink box.
  const CRect caption(rcItem.left, rcItem.top, rcButton.left, rcItem.bottom);
  const CRect ink = BoxOf(owner, caption, IsInk);
  ASSERT_FALSE(ink.IsRectEmpty());
  // The box cannot reach past the searched area, so the strict comparison is what matters: at
  // least one column before the button has no ink.
  EXPECT_LT(ink.right, rcButton.left);

  Save(owner, "item_close_button");
  ClickAt(owner, rcButton.CenterPoint());
  ASSERT_EQ(owner.buttonClicks.size(), 1u);
  EXPECT_EQ(owner.buttonClicks[0].id, static_cast<int>(TKNavigateButtonId::Close));
  EXPECT_EQ(owner.buttonClicks[0].item, pItem);
  EXPECT_EQ(owner.GetCurSel(), 0) << "the button's click does not select its item";
  // A click on the caption selects the item and presses no button.
  ClickAt(owner, CPoint(rcItem.left + 8, rcItem.CenterPoint().y));
  EXPECT_EQ(owner.GetCurSel(), 1);
  EXPECT_EQ(owner.buttonClicks.size(), 1u);
}

TEST_F(TabItemContentTest, MarkupCaptionsAreMeasuredAndPaintedAsTheirText) {
  LookOwner owner(500, 120);
  // The context must be there before the caption is set, because that is when the markup is
  // parsed.
  owner.SetMarkupContext(MarkupCreateContext(owner.hwnd()));
  const CString markup = _T("<TextBlock>Diary <Bold>today</Bold></TextBlock>");
  // Parsed when the caption is set on an item of the row.
  owner.AddItem(-1)->SetCaption(markup);
  owner.Add(u"Tasks");
  owner.SetCurSel(1);
  Pump();
  ASSERT_NE(owner.GetItem(0)->GetMarkupUIElement(), nullptr);
  const CRect rc = owner.GetItem(0)->GetRect();
  const int plain = Extent(owner, owner.look.GetFont(), _T("Diary today")).cx;
  // The element's width, not the tags': about the plain words, the bold
  // run a little wider.
  EXPECT_GE(rc.Width() - 12, plain);
  // Measured with its tags the caption would have 47 characters instead of 11 and go far beyond
  // these 12 pixels.
  EXPECT_LE(rc.Width() - 12, plain + 12);
  CRect inner = rc;
  inner.DeflateRect(3, 3);
  const CRect ink = BoxOf(owner, inner, IsInk);
  ASSERT_FALSE(ink.IsRectEmpty()) << "the element is painted";
  // Glyphs have a little empty space at their sides, so the ink may be somewhat narrower than the
  // measured text.
  EXPECT_GE(ink.Width(), plain - 4);
  EXPECT_LE(ink.right, rc.right - 6 + 1);
  EXPECT_LE(std::abs((ink.top + ink.bottom) - (rc.top + rc.bottom)), 4) << "centred across the header";
  // The first ink is the stem of the "D", not the tip of a "<".
  int stem = 0;
  // Counts the rows with ink in either of the two leftmost columns, since smoothing can spread a
  // stem over both. A "<" has ink there in just a few rows around its tip.
  for (int y = ink.top; y < ink.bottom; ++y) stem += IsInk(Pixel(owner, ink.left, y)) || IsInk(Pixel(owner, ink.left + 1, y));
  EXPECT_GE(stem, 6);
}

TEST_F(TabItemContentTest, SideAndRotatedHeadersRunTheCaptionAlongTheItem) {
  struct Case {
    const char* name;
    TKTabPosition position;
    TKTabLayout layout;
    BOOL downward;
    // The rotated layout turns the usual direction: captions stand upright to the header's run, so
    // a top header has vertical ones and a left header horizontal ones.
    bool vertical;
  };
  const Case cases[] = {
      {"top", TKTabPosition::Top, TKTabLayout::Automatic, TRUE, false},
      {"left reading down", TKTabPosition::Left, TKTabLayout::Automatic, TRUE, true},
      {"left reading up", TKTabPosition::Left, TKTabLayout::Automatic, FALSE, true},
      {"right", TKTabPosition::Right, TKTabLayout::Automatic, TRUE, true},
      {"rotated top", TKTabPosition::Top, TKTabLayout::Rotated, TRUE, true},
      {"rotated left", TKTabPosition::Left, TKTabLayout::Rotated, TRUE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LookOwner owner(400, 400);
    owner.look.m_bVerticalTextTopToBottom = c.downward;
    owner.look.RefreshMetrics();
    owner.look.SetPosition(static_cast<int>(c.position));
    owner.look.SetLayout(static_cast<int>(c.layout));
    owner.Add(u"Contacts and tasks");
    owner.Add(u"Diary");
    owner.SetCurSel(1);
    owner.Reposition();
    Pump();
    Save(owner, std::string("item_caption_") + c.name);
    const CRect rc = owner.GetItem(0)->GetRect();
    // Inside the tab's frame lines.
    CRect inner = rc;
    inner.DeflateRect(2, 2);
    const CRect ink = BoxOf(owner, inner, IsInk);
    ASSERT_FALSE(ink.IsRectEmpty()) << "the caption is painted inside its item";
    if (c.vertical) {
      // The caption is one long line, so its ink is several times longer than thick; text not
      // turned with the item would fail this by a wide margin.
      EXPECT_GT(ink.Height(), 3 * ink.Width());
      EXPECT_GT(rc.Height(), rc.Width());
      // Centred across the item.
      EXPECT_LE(std::abs((ink.left + ink.right) - (rc.left + rc.right)), 4);
    } else {
      EXPECT_GT(ink.Width(), 3 * ink.Height());
    }
  }
}

TEST_F(TabItemContentTest, AFocusedRowFramesItsSelectedItemInside) {
  struct Case {
    BOOL focused;
    BOOL option;
    bool framed;
  };
  const Case cases[] = {{TRUE, TRUE, true}, {FALSE, TRUE, false}, {TRUE, FALSE, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "focused " << c.focused << " option " << c.option);
    LookOwner owner(400, 120);
    owner.look.m_bDrawFocusRect = c.option;
    owner.Add(u"Diary");
    owner.Add(u"Contacts");
    owner.SetCurSel(1);
    Pump();
    const CRect rc = owner.GetItem(1)->GetRect();
    // Pixels are stored row by row. The second scan uses the same loops and advances i in the loop
    // header, so the index stays in step even when an unchanged pixel is skipped.
    std::vector<COLORREF> before;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) before.push_back(Pixel(owner, x, y));
    owner.focused = c.focused;
    ::InvalidateRect(owner.hwnd(), nullptr, TRUE);
    Pump();
    CRect frame = rc;
    // The focus frame is expected one pixel thick, 3 pixels inside the item; its last row and
    // column are bottom - 1 and right - 1.
    frame.DeflateRect(3, 3);
    int onFrame = 0, elsewhere = 0;
    size_t i = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x, ++i) {
        if (Pixel(owner, x, y) == before[i]) continue;
        const bool edge = (y == frame.top || y == frame.bottom - 1) && x >= frame.left && x < frame.right;
        const bool side = (x == frame.left || x == frame.right - 1) && y >= frame.top && y < frame.bottom;
        (edge || side ? onFrame : elsewhere)++;
      }
    EXPECT_EQ(elsewhere, 0);
    // A single edge can change no more than frame.Width() pixels, so exceeding that proves that
    // several sides were drawn.
    if (c.framed)
      EXPECT_GT(onFrame, frame.Width());
    else
      EXPECT_EQ(onFrame, 0);
  }
}

TEST_F(TabItemContentTest, HotTrackingFramesTheItemUnderTheMouse) {
  LookOwner owner(400, 120);
  owner.look.SetAppearance(TKTabAppearance::PropertyPageSelected);
  owner.look.m_bHotTracking = TRUE;
  owner.Add(u"Diary");
  owner.Add(u"Contacts");
  owner.Add(u"Tasks");
  owner.SetCurSel(0);
  owner.Reposition();
  Pump();
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  const CRect rc2 = owner.GetItem(2)->GetRect();
  const int midX = rc2.CenterPoint().x;
  // Checked before the mouse moves; if the pixel were light already, the later match would prove
  // nothing.
  ASSERT_NE(Pixel(owner, midX, rc2.top), light) << "a bare item has no frame";
  const POINT over = pv::test::ClientPoint(owner.hwnd(), midX, rc2.CenterPoint().y);
  pv::test::MouseMove(over.x, over.y);
  Pump();
  EXPECT_EQ(owner.GetHighlighted(), owner.GetItem(2));
  EXPECT_EQ(Pixel(owner, midX, rc2.top), light) << "the hot item is framed";
  // The neighbour is checked on the same pixel row, so a line drawn along the whole header would
  // not pass as an item's frame.
  EXPECT_NE(Pixel(owner, owner.GetItem(1)->GetRect().CenterPoint().x, rc2.top), light);
  // Leaving for the client area takes the frame away again.
  const POINT away = pv::test::ClientPoint(owner.hwnd(), midX, 100);
  pv::test::MouseMove(away.x, away.y);
  Pump();
  EXPECT_EQ(owner.GetHighlighted(), nullptr);
  EXPECT_NE(Pixel(owner, midX, rc2.top), light);
}

TEST_F(TabTest, RightToLeftWindowsSwapTheLeftAndRightKeys) {
  struct Case {
    bool rtl;
    UINT key;
    int expected;
  };
  // Starting from the middle of three items, the two directions end at 0 and 2, so a key that does
  // nothing, leaving 1, fails every case.
  const Case cases[] = {{false, VK_LEFT, 0}, {false, VK_RIGHT, 2}, {true, VK_LEFT, 2}, {true, VK_RIGHT, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rtl " << c.rtl << " key " << c.key);
    TabOwner owner;
    // The mirroring bit is added to the styles the window already has, so nothing else about it
    // changes.
    if (c.rtl) ::SetWindowLongW(owner.hwnd(), GWL_EXSTYLE, ::GetWindowLongW(owner.hwnd(), GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
    for (int i = 0; i < 3; ++i) owner.Add(u"Tab", 40);
    owner.SetCurSel(1);
    ::SetFocus(owner.hwnd());
    pv::test::KeyPress(c.key);
    Pump();
    // One key press must give exactly one answer, and it must say that the key was handled.
    ASSERT_EQ(owner.keyAnswers.size(), 1u);
    EXPECT_TRUE(owner.keyAnswers[0]);
    EXPECT_EQ(owner.GetCurSel(), c.expected);
  }
}

}  // namespace
}  // namespace tabtest
