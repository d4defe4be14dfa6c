// Routed events, mouse routing through the context (enter/leave trimming,
// buttons, capture, cursor, wheel), context delegates, tooltips, fonts,
// invalidation and the host functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gdi/syscolors.h"
#include "platform/gdi/wingdi.h"
#include "toolkit/common/tooltipcontext.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/markup/markupelements.h"
#include "toolkit/markup/markupstyle.h"
#include "toolkit/markup/markuptext.h"

namespace {

// Each code unit outside ASCII becomes one question mark, so the result suits logs and messages
// but cannot be turned back into the text.
std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}
[[maybe_unused]] std::string Narrow(const CString& s) { return Narrow(std::u16string(s.GetString())); }
// A null pointer is read as an empty text, which lets an unset tooltip text be printed.
[[maybe_unused]] std::string Narrow(LPCWSTR s) { return Narrow(std::u16string(s ? s : u"")); }

// Host services that record what the engine asks of the window system.
class CRecordingHost : public CTKMarkupHostServices {
 public:
  // The call is only recorded and no window message comes back, so a test that needs a lost
  // capture has to send TKMARKUP_WM_CAPTURECHANGED itself.
  void SetCapture(HWND h) override { log.push_back("capture"); }
  void ReleaseCapture() override { log.push_back("release"); }
  // A null rectangle means the whole window and gets an entry of its own, so tests can tell a
  // partial repaint from a full one.
  void InvalidateRect(HWND, const RECT* rc, BOOL) override { log.push_back(rc ? "invalidate-rect" : "invalidate-all"); }
  LRESULT SendMessage(HWND, UINT msg, WPARAM, LPARAM) override {
    log.push_back("send:" + std::to_string(msg));
    return 0;
  }
  // The handle is logged as a number. LoadSystemCursor below turns the id straight into a handle,
  // so the log shows the cursor id itself.
  void SetCursor(HCURSOR h) override { log.push_back("cursor:" + std::to_string(reinterpret_cast<UINT_PTR>(h))); }
  HCURSOR LoadSystemCursor(int id) override { return reinterpret_cast<HCURSOR>(static_cast<UINT_PTR>(id)); }
  void TrackMouseLeave(HWND) override {}
  // Handles count up from 1, so they are never null and the counter doubles as the number of fonts
  // created.
  HFONT CreateFontIndirect(const TKMARKUPLOGFONT*) override { return reinterpret_cast<HFONT>(++fonts); }
  void DeleteFont(HFONT) override { deleted++; }
  // The answer is the same for every handle, so a height of -20 in a test shows that the font was
  // described through this call.
  BOOL GetLogFont(HFONT, TKMARKUPLOGFONT* lf) override {
    *lf = TKMARKUPLOGFONT();
    lf->lfHeight = -20;
    return TRUE;
  }
  std::vector<std::string> log;
  UINT_PTR fonts = 0;
  int deleted = 0;
};

// Logs "name:event" for every routed event it receives; may mark handled.
class CLogDelegate : public CTKMarkupDelegate {
 public:
  // The log is borrowed, not owned: the vector has to outlive any event that can still reach the
  // delegate.
  CLogDelegate(std::vector<std::string>* log, std::string name, bool handle = false)
      : m_log(log), m_name(std::move(name)), m_handle(handle) {}
  // The entry is written before the event is marked handled, so a delegate that stops the route
  // still shows up as the last one in the log.
  void Execute(CTKMarkupObject*, CTKMarkupRoutedEventArgs* args) override {
    m_log->push_back(m_name + ":" + Narrow(args->m_pEvent->GetName()));
    if (m_handle) args->m_bHandled = TRUE;
  }

 private:
  std::vector<std::string>* m_log;
  std::string m_name;
  bool m_handle;
};

// A made-up handle that the recorder never uses as a window. It must not be null, because a
// context without a host window handles no messages.
const HWND kHost = reinterpret_cast<HWND>(0x1234);

// Each test gets a recording host, a context bound to the fake window, and a log for its
// delegates. Build fills root, Listen attaches the delegates, and Send feeds messages in at the
// root.
class MarkupEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorder goes in before the context exists, so that whatever the context asks for from
    // its creation on is recorded.
    MarkupSetHostServices(&host);
    ctx = MarkupCreateContext(kHost);
  }
  void TearDown() override {
    // The tree goes first, then the context, and the host services last, so calls made while the
    // first two are torn down still reach the recorder. In a test that never calls Build, root is
    // still null here.
    MarkupReleaseElement(root);
    MarkupReleaseContext(ctx);
    MarkupSetHostServices(nullptr);
  }
  // The old root is overwritten without being released, so a test that builds more than once has
  // to release it first.
  void Build(const char16_t* text) {
    root = ctx->Parse(text);
    ASSERT_NE(root, nullptr) << Narrow(ctx->GetLastParseError());
  }
  // Only the enter delegate can mark its event handled; the leave delegate always lets the route
  // go on.
  void Listen(CTKMarkupInputElement* e, const char* name, bool handleEnter = false) {
    e->AddHandler(CTKMarkupInputElement::m_pMouseEnterEvent, new CLogDelegate(&events, name, handleEnter));
    e->AddHandler(CTKMarkupInputElement::m_pMouseLeaveEvent, new CLogDelegate(&events, name));
  }
  // Returns whether the message was handled and drops the message result. The point travels in the
  // long parameter, x in the low word and y in the high word.
  BOOL Send(UINT msg, int x = 0, int y = 0, WPARAM wp = 0) {
    LRESULT r = 0;
    return MarkupRelayElementMessage(root, msg, wp, MAKELPARAM(x, y), &r);
  }
  CRecordingHost host;
  CTKMarkupContext* ctx = nullptr;
  CTKMarkupInputElement* root = nullptr;
  std::vector<std::string> events;
};

// Moving the mouse compares the old route with the new one. Ancestors found in both get no event,
// and the others are told from the innermost element outwards.
TEST_F(MarkupEvents, EnterAndLeaveReachOnlyTheElementsThatChanged) {
  Build(u"<StackPanel><Border/><Border><TextBlock/></Border></StackPanel>");
  CTKMarkupPanel* panel = static_cast<CTKMarkupPanel*>(root);
  auto* a = static_cast<CTKMarkupBorder*>(panel->GetVisualChild(0));
  auto* b = static_cast<CTKMarkupBorder*>(panel->GetVisualChild(1));
  auto* text = static_cast<CTKMarkupInputElement*>(b->GetChild());
  Listen(panel, "panel");
  Listen(a, "a");
  Listen(b, "b");
  Listen(text, "text");

  // There was no element under the mouse before, so the whole route from the border up to the
  // panel is entered.
  ctx->SetElementUnderMouse(a, 1, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"a:MouseEnter", "panel:MouseEnter"}));
  events.clear();
  // The old route is a, panel and the new one is text, b, panel. The shared panel drops out, and
  // the leave comes before the enters.
  ctx->SetElementUnderMouse(text, 1, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"a:MouseLeave", "text:MouseEnter", "b:MouseEnter"}));
  EXPECT_TRUE(panel->IsMouseOver());
  EXPECT_FALSE(a->IsMouseOver());
  EXPECT_TRUE(b->IsMouseOver());
  events.clear();
  // The mouse leaves the markup: everything on the route gets its leave.
  ctx->SetElementUnderMouse(nullptr, -1, -1);
  EXPECT_EQ(events, (std::vector<std::string>{"text:MouseLeave", "b:MouseLeave", "panel:MouseLeave"}));
  EXPECT_FALSE(panel->IsMouseOver());
}

// The over state is set by the class handler for the enter event, which runs after the delegates
// added here. Marking the event handled therefore keeps both the inner element and the panel from
// being marked as under the mouse.
TEST_F(MarkupEvents, HandledEnterStopsTheRoute) {
  Build(u"<StackPanel><Border/></StackPanel>");
  CTKMarkupPanel* panel = static_cast<CTKMarkupPanel*>(root);
  auto* inner = static_cast<CTKMarkupInputElement*>(panel->GetVisualChild(0));
  Listen(panel, "panel");
  Listen(inner, "inner", true);
  ctx->SetElementUnderMouse(inner, 0, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"inner:MouseEnter"}));
  EXPECT_FALSE(inner->IsMouseOver()) << "the class handler is skipped too";
  EXPECT_FALSE(panel->IsMouseOver());
}

TEST_F(MarkupEvents, ClickBubblesToTheContextUnlessHandled) {
  Build(u"<StackPanel><TextBlock>see <Hyperlink>link</Hyperlink></TextBlock></StackPanel>");
  auto* tb = static_cast<CTKMarkupTextBlock*>(static_cast<CTKMarkupPanel*>(root)->GetVisualChild(0));
  // Item 0 is the plain text "see " and item 1 the link; the link's own first item is the run that
  // holds its text.
  auto* link = static_cast<CTKMarkupHyperlink*>(tb->GetInlines()->GetItem(1));
  auto* run = static_cast<CTKMarkupInputElement*>(link->GetInlines()->GetItem(0));
  tb->AddHandler(CTKMarkupHyperlink::m_pClickEvent, new CLogDelegate(&events, "textblock"));
  root->AddHandler(CTKMarkupHyperlink::m_pClickEvent, new CLogDelegate(&events, "panel"));
  ctx->AddEventHandler(CTKMarkupHyperlink::m_pClickEvent, new CLogDelegate(&events, "context"));
  ctx->AddEventHandler(CTKMarkupHyperlink::m_pClickEvent, new CLogDelegate(&events, "context2"));

  // Nothing has been arranged in this test, so the element under the mouse is set by hand instead
  // of being found by a hit test.
  ctx->SetElementUnderMouse(run, 5, 5);
  EXPECT_TRUE(Send(TKMARKUP_WM_LBUTTONDOWN, 5, 5));
  EXPECT_TRUE(Send(TKMARKUP_WM_LBUTTONUP, 5, 5));
  // Context handlers run after the whole element route, in the order they were added.
  EXPECT_EQ(events, (std::vector<std::string>{"textblock:Click", "panel:Click", "context:Click", "context2:Click"}));
  EXPECT_FALSE(Send(TKMARKUP_WM_LBUTTONUP, 5, 5)) << "a release without a press clicks nothing";

  events.clear();
  // It is added after the first delegate on the same element, and both still run. Only the panel
  // and the two context handlers are cut off.
  tb->AddHandler(CTKMarkupHyperlink::m_pClickEvent, new CLogDelegate(&events, "stopper", true));
  Send(TKMARKUP_WM_LBUTTONDBLCLK, 5, 5);  // a double click presses too
  Send(TKMARKUP_WM_LBUTTONUP, 5, 5);
  EXPECT_EQ(events, (std::vector<std::string>{"textblock:Click", "stopper:Click"}));
}

// The button covers y 0 to 20 and the border y 20 to 40, so (10, 10) hits the first and (10, 30)
// the second. The steps build on each other, each starting from the mouse and capture state the
// one before has left.
TEST_F(MarkupEvents, ButtonCaptureLeaveAndClick) {
  Build(u"<Panel Background='White'><Button/><Border Background='Red'/></Panel>");
  CTKMarkupPanel* panel = static_cast<CTKMarkupPanel*>(root);
  auto* button = static_cast<CTKMarkupButton*>(panel->GetVisualChild(0));
  auto* border = static_cast<CTKMarkupBorder*>(panel->GetVisualChild(1));
  // A plain panel leaves its children where they are placed by hand.
  button->Arrange(RECT{0, 0, 50, 20});
  border->Arrange(RECT{0, 20, 50, 40});
  panel->Arrange(RECT{0, 0, 100, 100});
  Listen(button, "button");
  button->AddHandler(CTKMarkupButtonBase::m_pClickEvent, new CLogDelegate(&events, "button"));
  button->AddHandler(CTKMarkupInputElement::m_pLostMouseCaptureEvent, new CLogDelegate(&events, "button"));

  // A move is reported as not handled even though it updates the element under the mouse.
  EXPECT_FALSE(Send(TKMARKUP_WM_MOUSEMOVE, 10, 10));
  EXPECT_EQ(ctx->GetElementUnderMouse(), button);
  EXPECT_TRUE(Send(TKMARKUP_WM_LBUTTONDOWN, 10, 10));
  EXPECT_EQ(ctx->GetCapturedElement(), button);
  EXPECT_TRUE(button->IsPressed());

  // Outside the captured button: it leaves the route but keeps the capture.
  Send(TKMARKUP_WM_MOUSEMOVE, 10, 30);
  // The point lies over the border, yet nothing is reported: while the button holds the capture,
  // no other element takes its place.
  EXPECT_EQ(ctx->GetElementUnderMouse(), nullptr);
  EXPECT_EQ(ctx->GetCapturedElement(), button);
  EXPECT_FALSE(button->IsPressed());
  // Back in, then released: one click.
  Send(TKMARKUP_WM_MOUSEMOVE, 12, 12);
  // Coming back restores the pressed state without a new press, because the capture was kept all
  // the while.
  EXPECT_TRUE(button->IsPressed());
  EXPECT_TRUE(Send(TKMARKUP_WM_LBUTTONUP, 12, 12));
  // The button also listens for LostMouseCapture, and the absence of that entry shows that an
  // ordinary release does not raise it.
  EXPECT_EQ(events,
            (std::vector<std::string>{"button:MouseEnter", "button:MouseLeave", "button:MouseEnter", "button:Click"}));
  EXPECT_EQ(ctx->GetCapturedElement(), nullptr);

  // Released outside: no click. Losing the capture raises LostMouseCapture.
  events.clear();
  Send(TKMARKUP_WM_LBUTTONDOWN, 12, 12);
  Send(TKMARKUP_WM_MOUSEMOVE, 10, 30);
  EXPECT_EQ(ctx->GetElementUnderMouse(), nullptr);
  Send(TKMARKUP_WM_LBUTTONUP, 10, 30);
  // No enter is logged either, since the mouse was still over the button when this press began.
  EXPECT_EQ(events, (std::vector<std::string>{"button:MouseLeave"}));
  Send(TKMARKUP_WM_MOUSEMOVE, 10, 30);
  // With the capture gone, the same point now finds the border.
  EXPECT_EQ(ctx->GetElementUnderMouse(), border);
  events.clear();
  Send(TKMARKUP_WM_MOUSEMOVE, 10, 10);
  Send(TKMARKUP_WM_LBUTTONDOWN, 10, 10);
  // Stands for the system taking the capture away: the press is dropped without a click. No leave
  // is logged, as the mouse is still over the button.
  Send(TKMARKUP_WM_CAPTURECHANGED);
  EXPECT_EQ(events, (std::vector<std::string>{"button:MouseEnter", "button:LostMouseCapture"}));
  EXPECT_EQ(ctx->GetCapturedElement(), nullptr);
  EXPECT_FALSE(button->IsPressed());
}

// An element taken out of a live tree and freed: the context forgets it
// only where its mouse state pointed at it, gives back a capture it held,
// and drops the element's hold on it.
TEST_F(MarkupEvents, AFreedElementLeavesTheMouseStateOnlyWhereItWas) {
  struct Case {
    const char* name;
    bool pressButton;  // captured: pressed, then the mouse moves off it
    int removed;       // the child taken out: 0 the button, 1 the border
    bool underMouseAfter;
    bool capturedAfter;
    // Checked by counting the "release" entries that the host records during the removal.
    bool captureGivenBack;
  };
  const Case cases[] = {
      {"the button under the mouse goes", false, 0, false, false, false},
      {"the captured button goes", true, 0, false, false, true},
      {"another element goes", false, 1, true, false, false},
      {"another element goes while the button is captured", true, 1, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lets go of the tree from the row before, as Build would overwrite the pointer. In the first
    // row there is none yet.
    MarkupReleaseElement(root);
    events.clear();
    Build(u"<Panel Background='White'><Button/><Border Background='Red'/></Panel>");
    CTKMarkupPanel* panel = static_cast<CTKMarkupPanel*>(root);
    auto* button = static_cast<CTKMarkupButton*>(panel->GetVisualChild(0));
    button->Arrange(RECT{0, 0, 50, 20});
    static_cast<CTKMarkupBorder*>(panel->GetVisualChild(1))->Arrange(RECT{0, 20, 50, 40});
    panel->Arrange(RECT{0, 0, 100, 100});
    Send(TKMARKUP_WM_MOUSEMOVE, 10, 10);
    ASSERT_EQ(ctx->GetElementUnderMouse(), button);
    if (c.pressButton) {
      Send(TKMARKUP_WM_LBUTTONDOWN, 10, 10);
      // The point is inside the panel but outside both children, so the button stays captured
      // without being under the mouse.
      Send(TKMARKUP_WM_MOUSEMOVE, 60, 60);  // off every child: the capture stays
      ASSERT_EQ(ctx->GetCapturedElement(), button);
    }
    // With a second holder the removal below would only detach the element, and the test would not
    // reach the case where it is freed.
    ASSERT_EQ(panel->GetVisualChild(c.removed)->GetRefCount(), 1) << "only the panel holds it";
    // Pressing the button has already used the host, so the log is emptied to leave only what the
    // removal causes.
    host.log.clear();
    const LONG refs = ctx->GetRefCount();
    panel->GetChildren()->RemoveAt(c.removed);
    // Each element holds one reference on its context, so exactly one goes when the child is
    // freed.
    EXPECT_EQ(ctx->GetRefCount(), refs - 1);
    // After the removal the button may be gone, so its pointer is only compared and never
    // followed.
    EXPECT_EQ(ctx->GetElementUnderMouse() == button, c.underMouseAfter);
    EXPECT_EQ(ctx->GetCapturedElement() == button, c.capturedAfter);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "release"), c.captureGivenBack ? 1 : 0);
    // The next move finds the tree as it now is, with nothing stale.
    Send(TKMARKUP_WM_MOUSEMOVE, 10, 10);
    // Ends the press, so the captured button is let go before the tree is released.
    if (c.capturedAfter) Send(TKMARKUP_WM_LBUTTONUP, 10, 10);
  }
}

// The first border sets no cursor and covers y 0 to 10; the second sets "None" and covers y 10 to
// 20. Both lie in a panel that asks for the hand.
TEST_F(MarkupEvents, CursorsWheelAndMessagesWithoutAHost) {
  Build(
      u"<Panel Cursor='Hand' Background='White'><Border Background='Red'/><Border Background='Red' "
      u"Cursor='None'/></Panel>");
  CTKMarkupPanel* panel = static_cast<CTKMarkupPanel*>(root);
  static_cast<CTKMarkupUIElement*>(panel->GetVisualChild(0))->Arrange(RECT{0, 0, 10, 10});
  static_cast<CTKMarkupUIElement*>(panel->GetVisualChild(1))->Arrange(RECT{0, 10, 10, 20});
  panel->Arrange(RECT{0, 0, 100, 100});

  // An element without a cursor lets its ancestor's apply.
  Send(TKMARKUP_WM_MOUSEMOVE, 5, 5);
  // The move may set a cursor by itself, so the log is emptied to keep only the answer to
  // WM_SETCURSOR.
  host.log.clear();
  EXPECT_TRUE(Send(TKMARKUP_WM_SETCURSOR));
  EXPECT_EQ(host.log, (std::vector<std::string>{"cursor:32649"}));
  // "None" ends the query without a cursor: the arrow is set on entering and
  // WM_SETCURSOR is left to the host.
  host.log.clear();
  Send(TKMARKUP_WM_MOUSEMOVE, 5, 15);
  EXPECT_EQ(host.log.back(), "cursor:32512");
  EXPECT_FALSE(Send(TKMARKUP_WM_SETCURSOR));
  EXPECT_FALSE(Send(TKMARKUP_WM_MOUSEWHEEL, 0, 0, MAKEWPARAM(0, 120))) << "nothing handles the wheel";

  // The mouse leaves the markup through the context relay.
  std::vector<std::string> leaves;
  panel->AddHandler(CTKMarkupInputElement::m_pMouseLeaveEvent, new CLogDelegate(&leaves, "panel"));
  LRESULT r = 0;
  // A mouse move sent to the context instead of an element means that the mouse is outside the
  // markup. It empties the route even though the point 0, 0 lies within the panel.
  EXPECT_FALSE(MarkupRelayContextMessage(ctx, TKMARKUP_WM_MOUSEMOVE, 0, 0, &r));
  EXPECT_EQ(leaves, (std::vector<std::string>{"panel:MouseLeave"}));
  EXPECT_EQ(ctx->GetElementUnderMouse(), nullptr);

  // Without a host window nothing is handled, not even WM_SETCURSOR.
  MarkupSetContextWindow(ctx, nullptr);
  // This point hit the first border earlier; without a window the move does not even update the
  // element under the mouse.
  Send(TKMARKUP_WM_MOUSEMOVE, 5, 5);
  EXPECT_EQ(ctx->GetElementUnderMouse(), nullptr);
  EXPECT_FALSE(Send(TKMARKUP_WM_SETCURSOR));
  // Both relay functions accept a null target and report the message as not handled.
  EXPECT_FALSE(MarkupRelayElementMessage(nullptr, TKMARKUP_WM_MOUSEMOVE, 0, 0, &r));
  EXPECT_FALSE(MarkupRelayContextMessage(nullptr, TKMARKUP_WM_MOUSEMOVE, 0, 0, &r));
}

TEST_F(MarkupEvents, ToolTipsInvalidationAndHitTesting) {
  Build(
      u"<Panel ToolTip='panel tip' Background='White'><Border "
      u"Background='Red'><Border.ToolTip><Border/></Border.ToolTip></Border></Panel>");
  CTKMarkupPanel* panel = static_cast<CTKMarkupPanel*>(root);
  auto* border = static_cast<CTKMarkupBorder*>(panel->GetVisualChild(0));
  border->Arrange(RECT{10, 10, 30, 30});
  panel->Arrange(RECT{0, 0, 100, 100});
  EXPECT_EQ(panel->InputHitTest(15, 15), border);
  // A rectangle includes its left and top edges but not the right and bottom ones: x 30 is already
  // outside a border that spans 10 to 30.
  EXPECT_EQ(panel->InputHitTest(30, 15), panel) << "right edges are outside";
  EXPECT_EQ(panel->InputHitTest(100, 5), nullptr);
  TOOLINFO ti{};
  ti.cbSize = TKTOOLINFO_SIZE;
  // The tool lookup starts from the element under the mouse, and none has been set yet.
  EXPECT_EQ(ctx->HitTestTool(&ti), -1);
  ctx->SetElementUnderMouse(border, 15, 15);
  // The tool is identified by the element that supplies the text, here the panel, not by the
  // border under the mouse.
  EXPECT_EQ(ctx->HitTestTool(&ti), reinterpret_cast<INT_PTR>(panel));
  ASSERT_NE(ti.lpszText, nullptr);
  EXPECT_EQ(Narrow(ti.lpszText), "panel tip") << "an element tooltip shows nothing; the ancestor's text does";
  // The caller owns the text it was given and has to release it with free.
  std::free(ti.lpszText);
  EXPECT_EQ(ti.uId, reinterpret_cast<UINT_PTR>(panel));

  // The panel sits at 0, 0, so the result equals the rectangle passed to Arrange.
  RECT rc = ctx->GetElementRect(border);
  EXPECT_EQ((std::vector<LONG>{rc.left, rc.top, rc.right, rc.bottom}), (std::vector<LONG>{10, 10, 30, 30}));
  host.log.clear();
  border->InvalidateVisual();
  // A repaint also sends the host window a message. The recorder stores its number as decimal
  // text, hence the conversion here.
  EXPECT_EQ(host.log, (std::vector<std::string>{"invalidate-rect", "send:" + std::to_string(0x2A5C)}));
  host.log.clear();
  ctx->InvalidateHost();
  EXPECT_EQ(host.log, (std::vector<std::string>{"invalidate-all", "send:" + std::to_string(0x2A5C)}));

  // Hidden and collapsed elements are never hit.
  border->SetValue(CTKMarkupUIElement::m_pVisibilityProperty, CTKMarkupEnum::CreateEnum(1));
  // The border keeps its rectangle, but the hit now goes through it to the panel behind, which has
  // a background of its own.
  EXPECT_EQ(panel->InputHitTest(15, 15), panel);
}

// The delegate is registered under its name before the markup that refers to that name is parsed.
TEST_F(MarkupEvents, DelegatesFromMarkupAndLifetimes) {
  ctx->AddDelegate(u"OnGo", new CLogDelegate(&events, "go"));
  Build(u"<Button Click='OnGo'/>");
  // Raises the click directly, so the test needs neither layout nor mouse messages.
  static_cast<CTKMarkupButton*>(root)->OnClick();
  EXPECT_EQ(events, (std::vector<std::string>{"go:Click"}));

  // Elements hold their context: it lives until the last of them goes.
  LONG refs = ctx->GetRefCount();
  CTKMarkupInputElement* other = ctx->Parse(u"<Border/>");
  EXPECT_EQ(ctx->GetRefCount(), refs + 1);
  // The mouse state points at the element without keeping it alive: the release below still frees
  // it and gives its context reference back.
  ctx->SetElementUnderMouse(other, 0, 0);
  other->Release();
  EXPECT_EQ(ctx->GetElementUnderMouse(), nullptr) << "a released element is forgotten";
  EXPECT_EQ(ctx->GetRefCount(), refs);
  // MarkupReleaseContext gives up one reference and clears the variable. This extra one makes up
  // for it, so the pointer put back at the end can be released once more by TearDown.
  ctx->AddRef();
  CTKMarkupContext* held = ctx;
  MarkupReleaseContext(ctx);
  EXPECT_EQ(ctx, nullptr);
  EXPECT_EQ(MarkupGetElementContext(root), held);
  ctx = held;

  // Without a context an event attribute cannot be bound.
  EXPECT_EQ(MarkupParseText(nullptr, u"<Page/>"), nullptr);
}

// Three requests lead to two fonts: a and b differ only in character set and underline, while c
// has another height.
TEST_F(MarkupEvents, FontCacheAndDefaults) {
  TKMARKUPLOGFONT a = TKMARKUPLOGFONT();
  a.lfHeight = -12;
  a.lfWeight = 400;
  std::u16string face = u"Tahoma";
  // The copy writes no terminator; the name ends properly because the structure was zeroed first.
  face.copy(a.lfFaceName, face.size());
  TKMARKUPLOGFONT b = a;
  b.lfCharSet = 134;
  b.lfUnderline = 1;
  TKMARKUPLOGFONT c = a;
  c.lfHeight = -13;
  // Each GetFont call hands out a reference of its own, even when the font comes from the cache.
  CTKMarkupFont* fa = ctx->GetFont(&a);
  CTKMarkupFont* fb = ctx->GetFont(&b);
  CTKMarkupFont* fc = ctx->GetFont(&c);
  EXPECT_EQ(fa, fb) << "fonts differing only in character set or underline share one";
  EXPECT_NE(fa, fc);
  EXPECT_EQ(host.fonts, 2u);
  // fa and fb are the same object, so the first release deletes nothing and the second accounts
  // for the single deletion counted below.
  fa->Release();
  fb->Release();
  EXPECT_EQ(host.deleted, 1);
  EXPECT_EQ(ctx->GetFirstCachedFont(), fc) << "a deleted font leaves the cache";
  fc->Release();
  EXPECT_EQ(ctx->GetFirstCachedFont(), nullptr);

  // The handle is made up, and the height of -20 comes from the recorder. A colour of -1 is not
  // kept as such: the default colour then reads 0.
  MarkupSetDefaultFont(ctx, reinterpret_cast<HFONT>(1), static_cast<COLORREF>(-1));
  EXPECT_EQ(ctx->GetDefaultFont().lfHeight, -20);
  EXPECT_EQ(ctx->GetDefaultColor(), 0u);
  // With a null font the colour still changes, while the default height goes on reading -20.
  MarkupSetDefaultFont(ctx, nullptr, RGB(1, 2, 3));
  EXPECT_EQ(ctx->GetDefaultColor(), RGB(1, 2, 3));
  EXPECT_EQ(ctx->GetDefaultFont().lfHeight, -20);
}

}  // namespace

namespace {

// Runs outside the fixture, so the host services are the default ones and the context has no
// window. The font passes through real GDI objects and is read back from them.
TEST(MarkupPlatformServices, FontsAndColoursComeFromTheGdiLayer) {
  // No recorder installed: the context works over the real GDI layer.
  CTKMarkupContext* ctx = MarkupCreateContext(nullptr);
  LOGFONTW lf = LOGFONTW();
  lf.lfHeight = -17;
  lf.lfWeight = 700;
  std::u16string face = u"Arial";
  face.copy(lf.lfFaceName, face.size());
  HFONT hFont = CreateFontIndirectW(&lf);
  ASSERT_NE(hFont, nullptr);
  MarkupSetDefaultFont(ctx, hFont, RGB(10, 20, 30));
  EXPECT_EQ(ctx->GetDefaultFont().lfHeight, -17);
  EXPECT_EQ(ctx->GetDefaultFont().lfWeight, 700);
  EXPECT_EQ(std::u16string(ctx->GetDefaultFont().lfFaceName), u"Arial");
  EXPECT_EQ(ctx->GetDefaultColor(), RGB(10, 20, 30));
  // The default font is read back above before the handle it came from is deleted.
  DeleteObject(hFont);

  CTKMarkupFont* font = ctx->GetFont(&lf);
  ASSERT_NE(font, nullptr);
  EXPECT_NE(font->m_hFont, nullptr);
  LOGFONTW back = LOGFONTW();
  // GetObjectW returns the number of bytes it wrote, so the full size shows that the whole
  // structure was filled in.
  EXPECT_EQ(GetObjectW(font->m_hFont, sizeof(back), &back), static_cast<int>(sizeof(back)));
  EXPECT_EQ(back.lfHeight, -17);
  font->Release();

  // The same index is asked through the host services and directly, to show that the default
  // services pass the platform's answer on unchanged.
  EXPECT_EQ(MarkupGetHostServices()->GetSysColor(15), GetSysColor(15));
  MarkupReleaseContext(ctx);
}

}  // namespace
