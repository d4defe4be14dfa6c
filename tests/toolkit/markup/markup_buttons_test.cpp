// Buttons: press, capture and click; check boxes and radio buttons toggling
// with their events and groups; the classic look drawn in the background's shades.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/wingdi.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/markup/markupelements.h"
#include "tests/toolkit/markup/markup_test_support.h"

namespace {

using markup_test::Narrow;
using markup_test::QuietHost;

// Turns each routed event into one "tag:event" string, so a test can compare a whole event
// sequence with a single vector. The vector is borrowed, not owned, and has to outlive the
// handler; the fixture keeps it as a member and releases the context in TearDown, before its
// members are destroyed.
class CLog : public CTKMarkupDelegate {
 public:
  explicit CLog(std::vector<std::string>* log) : m_log(log) {}
  void Execute(CTKMarkupObject*, CTKMarkupRoutedEventArgs* args) override {
    // Stays "?" when the source is no framework element or its Tag is not a string, so an untagged
    // element still leaves an entry.
    std::string who = "?";
    if (auto* e = MarkupDynamicCast<CTKMarkupFrameworkElement>(args->m_pSource))
      if (auto* tag = MarkupDynamicCast<CTKMarkupString>(e->GetValue(CTKMarkupFrameworkElement::m_pTagProperty)))
        who = Narrow(tag->GetBuffer());
    m_log->push_back(who + ":" + Narrow(args->m_pEvent->GetName()));
  }
  std::vector<std::string>* m_log;
};

class MarkupButtons : public ::testing::Test {
 protected:
  // The host services go in before the context is created and come out after it is released. The
  // window handle is a made-up number, so no real window stands behind these tests.
  void SetUp() override {
    MarkupSetHostServices(&host);
    ctx = MarkupCreateContext(reinterpret_cast<HWND>(0x4321));
  }
  void TearDown() override {
    MarkupReleaseElement(root);
    MarkupReleaseContext(ctx);
    MarkupSetHostServices(nullptr);
  }
  // Replaces the current tree, so element pointers taken from an earlier Build must not be used
  // afterwards. A failed ASSERT here leaves only this helper, not the calling test. The log is not
  // cleared; tests do that themselves.
  void Build(const char16_t* text, int w = 300, int h = 100) {
    MarkupReleaseElement(root);
    root = ctx->Parse(text);
    ASSERT_NE(root, nullptr) << Narrow(std::u16string(ctx->GetLastParseError().GetString()));
    // The events exist once the first markup registered the button types.
    if (!handlersAdded) {
      handlersAdded = true;
      for (auto* e : {CTKMarkupButtonBase::m_pClickEvent, CTKMarkupToggleButton::m_pCheckedEvent,
                      CTKMarkupToggleButton::m_pUncheckedEvent, CTKMarkupToggleButton::m_pIndeterminateEvent})
        ctx->AddEventHandler(e, new CLog(&log));
    }
    MarkupMeasureElement(root, w, h);
    static_cast<CTKMarkupUIElement*>(root)->Arrange(RECT{0, 0, w, h});
  }
  // Messages go to the root with client coordinates, x in the low word and y in the high word. The
  // wParam is 0, so no button or key state comes with a move.
  void Mouse(UINT msg, int x, int y) {
    LRESULT r = 0;
    MarkupRelayElementMessage(root, msg, 0, MAKELPARAM(x, y), &r);
  }
  void Click(int x, int y) {
    Mouse(0x0200, x, y);
    Mouse(0x0201, x, y);
    Mouse(0x0202, x, y);
  }
  QuietHost host;
  CTKMarkupContext* ctx = nullptr;
  CTKMarkupInputElement* root = nullptr;
  std::vector<std::string> log;
  bool handlersAdded = false;
};

TEST_F(MarkupButtons, ClickNeedsAReleaseOverTheButton) {
  // The button covers 50 by 20 at the canvas origin: (10, 10) lies on it, while (100, 60) is off
  // it but still within the 300 by 100 root.
  Build(u"<Canvas><Button Tag='b' Width='50' Height='20'/></Canvas>");
  auto* button = static_cast<CTKMarkupButton*>(static_cast<CTKMarkupPanel*>(root)->GetVisualChild(0));
  Mouse(0x0200, 10, 10);
  Mouse(0x0201, 10, 10);
  EXPECT_TRUE(button->IsPressed());
  Mouse(0x0200, 100, 60);  // off: looks released
  EXPECT_FALSE(button->IsPressed());
  Mouse(0x0200, 10, 10);  // back: pressed again
  EXPECT_TRUE(button->IsPressed());
  Mouse(0x0202, 10, 10);
  EXPECT_EQ(log, (std::vector<std::string>{"b:Click"}));

  log.clear();
  Mouse(0x0201, 10, 10);
  Mouse(0x0200, 100, 60);
  Mouse(0x0202, 100, 60);
  EXPECT_TRUE(log.empty()) << "released outside";
  EXPECT_FALSE(button->IsMouseOver()) << "the hover look ends";

  button->SetValue(CTKMarkupUIElement::m_pIsEnabledProperty, CTKMarkupBool::CreateBool(FALSE));
  Click(10, 10);
  EXPECT_TRUE(log.empty()) << "a disabled button swallows presses";
}

TEST_F(MarkupButtons, ButtonsAreFocusableFromTheStart) {
  // Every kind of button is made focusable (a style's trigger on it holds
  // from the first layout); an attribute says otherwise, other elements
  // are not.
  struct Case {
    // The element under test, spliced into the canvas after the resources so that its
    // StaticResource finds the style.
    const char16_t* element;
    bool focusable;
  } cases[] = {
      {u"<Button Style='{StaticResource s}'/>", true},
      {u"<CheckBox Style='{StaticResource s}'/>", true},
      {u"<RadioButton Style='{StaticResource s}'/>", true},
      {u"<Button Focusable='False' Style='{StaticResource s}'/>", false},
      {u"<Border Style='{StaticResource s}'/>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(std::u16string(c.element)));
    // The style's trigger makes the property visible through layout: Width becomes 44 only while
    // Focusable is True. The joined string is a temporary that lives until Build returns, so its
    // c_str() stays valid for the parse.
    Build((u"<Canvas><Canvas.Resources><Style x:Key='s' TargetType='FrameworkElement'>"
           u"<Style.Triggers><Trigger Property='Focusable' Value='True'><Trigger.Setters><Setter Property='Width' "
           u"Value='44'/></Trigger.Setters></Trigger>"
           u"</Style.Triggers></Style></Canvas.Resources>" +
           std::u16string(c.element) + u"</Canvas>")
              .c_str());
    auto* element = static_cast<CTKMarkupUIElement*>(static_cast<CTKMarkupPanel*>(root)->GetVisualChild(0));
    ASSERT_NE(element, nullptr);
    auto* focusable = MarkupDynamicCast<CTKMarkupBool>(element->GetValue(CTKMarkupUIElement::m_pFocusableProperty));
    ASSERT_NE(focusable, nullptr);
    EXPECT_EQ(focusable->GetValue() != FALSE, c.focusable);
    // The -1 is the fallback handed to MarkupIntValue, so it shows that the trigger set no width.
    EXPECT_EQ(MarkupIntValue(element->GetValue(CTKMarkupFrameworkElement::m_pWidthProperty), -1),
              c.focusable ? 44 : -1);
  }
}

TEST_F(MarkupButtons, CheckBoxesCycleAndRadioButtonsGroup) {
  Build(u"<Canvas><CheckBox Tag='c' IsThreeState='True' Width='50' Height='20'/></Canvas>");
  // Three clicks go once round the cycle and end unchecked. Each click logs the state event before
  // Click.
  for (int i = 0; i < 3; i++) Click(5, 10);
  EXPECT_EQ(log,
            (std::vector<std::string>{"c:Checked", "c:Click", "c:Indeterminate", "c:Click", "c:Unchecked", "c:Click"}));
  log.clear();
  Build(u"<Canvas><CheckBox Tag='c' Width='50' Height='20'/></Canvas>");
  auto* box = static_cast<CTKMarkupToggleButton*>(static_cast<CTKMarkupPanel*>(root)->GetVisualChild(0));
  Click(5, 10);
  EXPECT_EQ(box->GetChecked(), 1);
  Click(5, 10);
  EXPECT_EQ(box->GetChecked(), 0) << "two states without IsThreeState";

  Build(
      u"<StackPanel><RadioButton Tag='r1' IsChecked='True' Height='20'/><RadioButton Tag='r2' "
      u"Height='20'/><RadioButton Tag='r3' Height='20'/>"
      u"<Border><RadioButton Tag='r4' IsChecked='True' Height='20'/></Border></StackPanel>");
  auto* panel = static_cast<CTKMarkupPanel*>(root);
  // Drops whatever was logged while the tree was built, such as by the initial IsChecked values.
  log.clear();
  // The rows are 20 high and stacked, so y = 30 falls in the second one, r2 (20 to 39).
  Click(5, 30);
  // The old choice is unchecked before the new one is checked, and Click comes last. r3 was not
  // checked, so it logs nothing.
  EXPECT_EQ(log, (std::vector<std::string>{"r1:Unchecked", "r2:Checked", "r2:Click"}));
  EXPECT_EQ(static_cast<CTKMarkupToggleButton*>(panel->GetVisualChild(0))->GetChecked(), 0);
  auto* inBorder =
      static_cast<CTKMarkupToggleButton*>(static_cast<CTKMarkupBorder*>(panel->GetVisualChild(3))->GetChild());
  EXPECT_EQ(inBorder->GetChecked(), 1) << "a radio button in a border is a group of its own";
  log.clear();
  Click(5, 30);
  EXPECT_EQ(log, (std::vector<std::string>{"r2:Checked", "r2:Click"}))
      << "clicking a checked radio button checks it again";

  Build(u"<CheckBox IsChecked=''/>");
  // The check box is itself the root here, with no panel around it, so the cast is made on root
  // directly.
  EXPECT_EQ(static_cast<CTKMarkupToggleButton*>(root)->GetChecked(), 2);
}

TEST_F(MarkupButtons, AButtonWithABackgroundDrawsEdgesInItsShades) {
  BITMAPINFO bi{};
  // The negative height makes the bitmap top-down, so row 0 is the top edge. At 32 bits a pixel
  // the rows have no padding, which lets the lookup below use y * 40 + x.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 40, -20, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  // Goes round Build: the tree is drawn straight into the given rectangle, without the fixture's
  // measure and arrange.
  MarkupReleaseElement(root);
  root = ctx->Parse(u"<Button Background='#4080C0'/>");
  ASSERT_NE(root, nullptr);
  RECT rc{0, 0, 40, 20};
  MarkupRenderElement(root, dc, &rc);
  // A pixel holds red in bits 16 to 23 and blue in the low byte, the reverse of a COLORREF, so the
  // channels are taken apart and repacked. The top byte is ignored.
  auto at = [&](int x, int y) {
    uint32_t v = static_cast<uint32_t*>(bits)[y * 40 + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  };
  const DWORD hsl = CTKDrawHelpers::RGBtoHSLPacked(RGB(0x40, 0x80, 0xC0));
  // The packed value keeps hue in the low byte, saturation in the next and lightness in the third.
  const int h = hsl & 0xFF, s = (hsl >> 8) & 0xFF, l = (hsl >> 16) & 0xFF;
  // Only the lightness changes: light lies halfway up to 240, shadow at two thirds. A lightness of
  // 120 would give 180 and 80.
  const COLORREF light = CTKDrawHelpers::HSLPackedToRGB(h | (s << 8) | (((l + 240) / 2) << 16));
  const COLORREF shadow = CTKDrawHelpers::HSLPackedToRGB(h | (s << 8) | (MulDiv(l, 2, 3) << 16));
  EXPECT_EQ(at(10, 0), light) << "top edge";
  EXPECT_EQ(at(0, 10), light) << "left edge";
  EXPECT_EQ(at(10, 18), shadow) << "inner bottom";
  // The bottom edge is two pixels thick: row 18 has the shadow, row 19 the same colour with each
  // channel halved.
  EXPECT_EQ(at(10, 19), RGB(GetRValue(shadow) / 2, GetGValue(shadow) / 2, GetBValue(shadow) / 2)) << "outer bottom";
  EXPECT_EQ(at(20, 10), RGB(0x40, 0x80, 0xC0)) << "face";
  // The bitmap must be out of the DC before it can be deleted, so the old one is selected back
  // first. Deleting the bitmap also frees the memory that bits points to, so no pixel may be read
  // after this.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bmp);
}

}  // namespace
