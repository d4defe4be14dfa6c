// Tooltip contexts and their tip windows, driven by scripted input on the
// fake clock: the initial and reshow delays, clicks, held buttons and keys,
// inactive owners, placement inside the work area, activation, automatic
// pop, the text rules, the style table and the looks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/controls/commctrl.h"
#include "platform/framework/afx.h"
#include "platform/shell/shellapi.h"
#include "platform/window/test_input.h"
#include "tests/support/fixture_reset.h"
#include "tests/toolkit/common/image_test_support.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/tooltipcontext.h"
#include "toolkit/common/tooltipwindow.h"

namespace {

// Keeps the low byte of each UTF-16 unit, which is exact for the ASCII texts used in these tests.
std::string Narrow(const CString& s) {
  std::string out;
  for (WCHAR c : std::u16string_view(s.GetString())) out.push_back(static_cast<char>(c));
  return out;
}

// The rectangle is in the host's client coordinates. The fixture puts the borderless host at (0,
// 0), so these equal screen coordinates and the mouse positions in the tests can be read straight
// against them.
struct Tool {
  CRect rect;
  INT_PTR id;
  std::u16string text;
  std::u16string title;
  std::u16string body;
  UINT flags = 0;
};

// A window whose tools are rectangles; it relays its input to its context as
// the toolkit's controls do.
class CToolHost : public CWnd {
 public:
  // The first tool that holds the point wins. PtInRect leaves out the right and bottom edges, so
  // with tools at x 100 to 200 and 200 to 300, x = 200 belongs to the second only.
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pToolInfo) const override {
    for (const Tool& tool : m_tools) {
      if (!tool.rect.PtInRect(point)) continue;
      CTKToolTipContext::InitToolInfoEx(pToolInfo, m_hWnd, tool.rect, tool.id, tool.text.c_str(), tool.title.c_str(),
                                        tool.body.c_str(), m_pImages);
      // Added after InitToolInfoEx has filled the structure, so the tool's extra flags join those
      // it set.
      pToolInfo->uFlags |= tool.flags;
      return tool.id;
    }
    return -1;
  }
  // The context sees mouse and keyboard messages before the window handles them. The null test
  // matters in TearDown, where the host outlives its context.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (m_pContext &&
        ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || (message >= WM_KEYFIRST && message <= WM_KEYLAST)))
      m_pContext->RelayToolTipMessage(this, message, wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }

  // The host owns neither the context nor the images; the fixture creates and releases both.
  CTKToolTipContext* m_pContext = nullptr;
  CTKImageManager* m_pImages = nullptr;
  std::vector<Tool> m_tools;
};

// A global because the context creates the tip windows itself and may replace them; SetUp sets it
// back to 0 for each test.
int g_nAddTool = 0;

// The own tip window, counting the tools the context registers.
class CCountingTip : public CTKToolTipContextToolTip {
 public:
  using CTKToolTipContextToolTip::CTKToolTipContextToolTip;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == TTM_ADDTOOL) ++g_nAddTool;
    return CTKToolTipContextToolTip::WindowProc(message, wParam, lParam);
  }
};

// Replaces only the window of the Own style. The other styles, Theme included, get the toolkit's
// windows, so their registrations are not counted.
class CCountingContext : public CTKToolTipContext {
 public:
  CWnd* CreateToolTip(CWnd* pOwner) override {
    if (GetStyle() == TKToolTipStyle::Own) return new CCountingTip(this);
    return CTKToolTipContext::CreateToolTip(pOwner);
  }
};

// Runs each test with a fresh context, set to the Own style, and a host window with two adjoining
// tools. Tests move the mouse and advance the fake clock through the helpers, then read the tip
// window the context currently holds.
class ToolTipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pvtest::ResetDesktop();
    // The host created below is 728 high, 768 less these 40, and so ends where the work area does.
    pv::test::SetScreen(1024, 768, 40);
    pv::shell::RegisterModules();  // the rich-text services, as the program links them
    g_nAddTool = 0;
    m_pContext = new CCountingContext();
    m_pContext->SetStyle(TKToolTipStyle::Own);
    m_host.m_pContext = m_pContext;
    m_host.m_tools = {{CRect(100, 100, 200, 120), 1, u"Open"}, {CRect(200, 100, 300, 120), 2, u"Save"}};
    ASSERT_TRUE(
        m_host.CreateEx(0, AfxRegisterWndClass(0), u"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1024, 728), nullptr, 0));
    ::SetForegroundWindow(m_host.GetSafeHwnd());
    ::SetFocus(m_host.GetSafeHwnd());
    // Parks the mouse outside both tools, so a test's first move onto a tool is a real entry.
    Move(50, 50);
  }
  void TearDown() override {
    // Cut first, so that messages reaching the host during the teardown are not relayed to a
    // released context. The context then goes while the host, which owns the tip window, still
    // exists.
    m_host.m_pContext = nullptr;
    // The context is reference counted: this gives up the reference that came with new, in place
    // of a delete.
    m_pContext->InternalRelease();
    m_host.DestroyWindow();
    delete m_pImages;
    pvtest::ResetDesktop();
  }

  // Pumping lets the host relay the move to the context before the caller looks at the result; the
  // delays are left to Wait.
  void Move(int x, int y) {
    pv::test::MouseMove(x, y);
    pv::test::PumpUntilIdle();
  }
  void Wait(unsigned ms) { pv::test::AdvanceAndPump(ms); }
  // From no tool to the point, past the reshow delay, and the initial delay.
  void Hover(int x, int y) {
    // Leaving first hides a tip still up from an earlier step. The 1000 ms outlast the 200 ms
    // reshow time, so the tip always has to wait its full 500 ms, whatever was shown before.
    Move(50, 50);
    Wait(1000);
    Move(x, y);
    Wait(500);
  }
  // Null when the current window is not of the toolkit's own drawing kind, as with the Standard
  // style, or when there is no window yet.
  CTKToolTipContextToolTip* Tip() const { return dynamic_cast<CTKToolTipContextToolTip*>(m_pContext->GetToolTip()); }
  // The context may hold a tip window that is created but hidden, so having one is not enough.
  bool Shown() const {
    CWnd* pTip = m_pContext->GetToolTip();
    return pTip && pTip->GetSafeHwnd() && pTip->IsWindowVisible();
  }
  // Also empty for a visible tip that Tip() does not recognise, so use it with the own window and
  // its relatives.
  std::string ShownText() const { return Shown() && Tip() ? Narrow(Tip()->GetCurrentItem().strText) : ""; }
  // In screen coordinates. It needs an existing tip window, which is why the tests assert Shown()
  // before calling it.
  CRect TipRect() const {
    CRect rc;
    m_pContext->GetToolTip()->GetWindowRect(rc);
    return rc;
  }

  // Declared first, so the fake clock is in place before the host exists and goes away after it.
  pv::FakeClockScope m_clock;
  CCountingContext* m_pContext = nullptr;
  CToolHost m_host;
  CTKImageManager* m_pImages = nullptr;
};

TEST_F(ToolTipTest, InitialAndReshowDelays) {
  Move(150, 110);
  EXPECT_FALSE(Shown());
  // 499 ms and then 1 ms pin the delay from both sides: still hidden just before 500, shown at
  // 500.
  Wait(499);
  EXPECT_FALSE(Shown()) << "the tip waits 500 ms";
  Wait(1);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(ShownText(), "Open");

  Move(150, 300);
  EXPECT_FALSE(Shown()) << "leaving the tool hides the tip";
  // 150 ms is inside the 200 ms reshow time, so "Save" needs no Wait. The 300 ms further down are
  // outside it, and "Open" has to wait 500 ms again.
  Wait(150);
  Move(250, 110);
  EXPECT_TRUE(Shown()) << "within 200 ms of the tip going away the next tool shows at once";
  EXPECT_EQ(ShownText(), "Save");

  Move(250, 300);
  Wait(300);
  Move(150, 110);
  EXPECT_FALSE(Shown()) << "later the tip waits again";
  Wait(500);
  EXPECT_EQ(ShownText(), "Open");

  // Leaving a tool for nowhere and coming back to it shows its tip again.
  Move(150, 300);
  Wait(300);
  Move(150, 110);
  Wait(500);
  EXPECT_EQ(ShownText(), "Open");
}

TEST_F(ToolTipTest, ToolsRegisterOncePerRectangle) {
  Move(150, 110);
  // The count is taken without any Wait: the context registers a tool as soon as the mouse enters
  // it, not when its tip appears.
  const int nAdds = g_nAddTool;
  EXPECT_EQ(nAdds, 1);
  Move(160, 112);
  Move(170, 114);
  EXPECT_EQ(g_nAddTool, nAdds) << "moving within one tool adds nothing";
  // (171, 114) lies in both the old and the new rectangle and the id stays 1, so the changed
  // rectangle alone causes the new registration.
  m_host.m_tools[0].rect = CRect(100, 100, 210, 121);  // the same id in a new place
  Move(171, 114);
  EXPECT_EQ(g_nAddTool, nAdds + 1);
  EXPECT_EQ(Tip()->GetToolCount(), 1) << "the old registration went";
}

TEST_F(ToolTipTest, ClickedToolStaysSilentUntilTheMouseLeaves) {
  Hover(150, 110);
  ASSERT_TRUE(Shown());
  pv::test::MouseDown(pv::test::Button::Left, 150, 110);
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(Shown());
  pv::test::MouseUp(pv::test::Button::Left, 150, 110);
  pv::test::PumpUntilIdle();
  // Still inside the clicked tool, and the 2000 ms are four times the initial delay, so a tip that
  // was merely late would have appeared.
  Move(155, 112);
  Wait(2000);
  EXPECT_FALSE(Shown()) << "the clicked tool stays silent";
  Move(150, 300);
  // Longer than the reshow time, so the return goes through the normal 500 ms wait.
  Wait(300);
  Move(150, 110);
  Wait(500);
  EXPECT_TRUE(Shown()) << "after leaving and coming back";
}

TEST_F(ToolTipTest, HeldButtonsAndKeys) {
  // Pressed away from both tools, so it is the held button and not a click on a tool that keeps
  // the tip away.
  pv::test::MouseDown(pv::test::Button::Left, 50, 50);
  pv::test::PumpUntilIdle();
  Move(150, 110);
  Wait(1000);
  EXPECT_FALSE(Shown()) << "a held button suppresses tips";
  pv::test::MouseUp(pv::test::Button::Left, 150, 110);
  pv::test::PumpUntilIdle();

  // Uses the second tool because the button was released over the first.
  Hover(250, 110);
  ASSERT_TRUE(Shown());
  // The key reaches the host because SetUp gave it the focus, and the host relays it to the
  // context.
  pv::test::KeyPress('A');
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(Shown()) << "a key hides the tip";
}

TEST_F(ToolTipTest, InactiveOwnerShowsOnlyToolsThatAskForIt) {
  CWnd other;
  // Placed away from the tools, so the mouse keeps reaching the host even while this window is in
  // front. Creating it may take the activation, so the host is brought forward again before the
  // first hover.
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), u"other", WS_POPUP | WS_VISIBLE, CRect(900, 600, 1000, 700),
                             nullptr, 0));
  ::SetForegroundWindow(m_host.GetSafeHwnd());
  Hover(150, 110);
  ASSERT_TRUE(Shown());
  ::SetForegroundWindow(other.GetSafeHwnd());
  // The move stays on the first tool, so only the owner's loss of the foreground can have hidden
  // the tip.
  Move(152, 111);
  EXPECT_FALSE(Shown()) << "the owner went to the background";
  Hover(250, 110);
  EXPECT_FALSE(Shown());

  // Only the second tool gets the flag; the hover just before showed that the same tool stays
  // silent without it.
  m_host.m_tools[1].flags = TKTTF_ALWAYSACTIVATE;
  Hover(250, 110);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Tip()->GetCurrentItem().uFlags & (TKTTF_ALWAYSACTIVATE | TKTTF_RESERVED), 0u)
      << "the toolkit's flags stay with the context";
  Move(252, 111);
  Move(254, 112);
  EXPECT_TRUE(Shown()) << "and its tip stays while the mouse moves on the tool";
  other.DestroyWindow();
}

// The offset is read from the cursor in use, not written as a number, because it depends on the
// cursor's shape.
TEST_F(ToolTipTest, PlacementInsideTheWorkArea) {
  m_host.m_tools.push_back({CRect(100, 690, 200, 728), 3, u"Bottom tool"});
  m_host.m_tools.push_back({CRect(990, 300, 1024, 320), 4, u"Right tool"});

  Hover(150, 110);
  ASSERT_TRUE(Shown());
  const int nOffset = CTKToolTipContextToolTip::GetCursorOffset();
  EXPECT_EQ(TipRect().TopLeft(), CPoint(150, 110 + nOffset)) << "below the cursor";

  // A tip below y = 715 would pass the work area's bottom at 728, so it moves above the cursor and
  // ends at 715 - 3 = 712.
  Hover(150, 715);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(TipRect().bottom, 712) << "at the bottom of the work area it ends 3 pixels above the cursor";

  // The screen is 1024 wide, so a tip starting at x = 1000 is pushed left until its right edge is
  // 1024 - 4 = 1020.
  Hover(1000, 310);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(TipRect().right, 1020) << "4 pixels inside the work area's right edge";
}

TEST_F(ToolTipTest, TipNeverTakesActivation) {
  Hover(150, 110);
  ASSERT_TRUE(Shown());
  CWnd* pTip = m_pContext->GetToolTip();
  EXPECT_EQ(::GetForegroundWindow(), m_host.GetSafeHwnd());
  EXPECT_EQ(::GetActiveWindow(), m_host.GetSafeHwnd());
  // Being transparent to hit tests passes the mouse on to the window below, and refusing
  // activation covers a mouse message that reaches the tip all the same. Both answers are needed
  // for the host to stay active.
  EXPECT_EQ(static_cast<int>(pTip->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(TipRect().left + 2, TipRect().top + 2))),
            HTTRANSPARENT);
  EXPECT_EQ(pTip->SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(m_host.GetSafeHwnd()), 0), MA_NOACTIVATE);
  const CPoint ptOnTip = TipRect().CenterPoint();
  EXPECT_NE(::WindowFromPoint(ptOnTip), pTip->GetSafeHwnd()) << "clicks go through the tip";
  pv::test::Click(ptOnTip.x, ptOnTip.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(::GetActiveWindow(), m_host.GetSafeHwnd());
}

TEST_F(ToolTipTest, AutomaticPop) {
  Hover(150, 110);
  ASSERT_TRUE(Shown());
  Wait(60000);
  EXPECT_TRUE(Shown()) << "an automatic-pop delay of 0 keeps the tip up";

  m_pContext->SetDelayTime(CTKToolTipContext::tkDelayAutoPop, 1000);
  // Hover ends at the moment the tip appears, so the 999 ms and 1 ms that follow measure the pop
  // delay from the showing, not from the mouse's arrival.
  Hover(150, 110);
  ASSERT_TRUE(Shown());
  Wait(999);
  EXPECT_TRUE(Shown());
  Wait(1);
  EXPECT_FALSE(Shown());
}

TEST_F(ToolTipTest, TextRules) {
  struct Case {
    const char* name;
    bool showTitle;
    bool prefixes;  // ampersands are mnemonics (the command bars' setting)
    // With titles off only the plain text is used; with titles on the title and body take its
    // place. A body equal to the title is shown once, as text under an empty title.
    std::u16string text, title, body;
    const char* shownTitle;
    const char* shownText;
  };
  // "Open..." loses its dots, but "..." keeps them, since nothing would be left. With prefixes on,
  // "&Save" becomes "Save" and "&&" becomes one "&", and titles follow the same rules: "Save
  // &As..." gives "Save As".
  const Case cases[] = {
      {"ellipsis", false, false, u"Open...", u"", u"", "", "Open"},
      {"only dots", false, false, u"...", u"", u"", "", "..."},
      {"ampersands kept", false, false, u"&Save", u"", u"", "", "&Save"},
      {"mnemonic removed", false, true, u"&Save", u"", u"", "", "Save"},
      {"doubled ampersand", false, true, u"Fish && Chips", u"", u"", "", "Fish & Chips"},
      {"title and body", true, false, u"Paste", u"Paste", u"Insert the clipboard", "Paste", "Insert the clipboard"},
      {"body equal to title", true, false, u"Paste", u"Paste", u"Paste", "", "Paste"},
      {"title ellipsis", true, true, u"Save &As...", u"Save &As...", u"Save a copy", "Save As", "Save a copy"},
      {"titles off", false, false, u"Paste", u"Paste", u"Insert the clipboard", "", "Paste"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_pContext->SetShowTitle(c.showTitle);
    // The first argument removes style bits and the second adds them. Each case sets the bit one
    // way or the other because the context carries its style over from the case before.
    m_pContext->ModifyToolTipStyle(c.prefixes ? TTS_NOPREFIX : 0, c.prefixes ? 0 : TTS_NOPREFIX);
    m_host.m_tools[0].text = c.text;
    m_host.m_tools[0].title = c.title;
    m_host.m_tools[0].body = c.body;
    // Goes off the tool and back, so the context asks the host for the changed texts.
    Hover(150, 110);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Narrow(Tip()->GetTitle()), c.shownTitle);
    EXPECT_EQ(ShownText(), c.shownText);
  }
}

// The kinds by their numbers: 0-7 are known, any other is refused.
TEST(ToolTipStyleFromNumber, KnowsTheKindsAndRefusesOtherNumbers) {
  // -1 and 8 are the nearest numbers outside the known range, and 0x7FFFFFFF is the largest int.
  const struct {
    int nNumber;
    std::optional<TKToolTipStyle> style;
  } cases[] = {
      {-1, std::nullopt},
      {0, TKToolTipStyle::Standard},
      {1, TKToolTipStyle::Balloon},
      {2, TKToolTipStyle::Own},
      {3, TKToolTipStyle::RichEdit},
      {4, TKToolTipStyle::Luna},
      {5, TKToolTipStyle::Theme},
      {6, TKToolTipStyle::HTML},
      {7, TKToolTipStyle::Markup},
      {8, std::nullopt},
      {9, std::nullopt},
      {0x7FFFFFFF, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nNumber);
    EXPECT_EQ(TKToolTipStyleFromNumber(c.nNumber), c.style);
    // Known kinds must also convert back to the number they came from; a refused number has no
    // kind to convert.
    if (c.style) {
      EXPECT_EQ(TKToolTipStyleNumber(*c.style), c.nNumber);
    }
  }
}

TEST_F(ToolTipTest, StylesMakeTheirWindows) {
  struct Case {
    TKToolTipStyle style;
    const char* kind;
    DWORD bits;  // the toolkit's bits after choosing the style
  };
  // The order matters, for the context is kept throughout. RichEdit after Own and HTML after Theme
  // check that the earlier style's bits are cleared, and Standard comes again at the end to check
  // the way back.
  const Case cases[] = {
      {TKToolTipStyle::Standard, "standard", 0}, {TKToolTipStyle::Own, "own", 0x3000},
      {TKToolTipStyle::RichEdit, "rich", 0},     {TKToolTipStyle::Luna, "luna", 0},
      {TKToolTipStyle::Theme, "own", 0x4000},    {TKToolTipStyle::HTML, "html", 0},
      {TKToolTipStyle::Markup, "markup", 0},     {TKToolTipStyle::Standard, "standard", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TKToolTipStyleNumber(c.style));
    m_pContext->SetStyle(c.style);
    // Read before the mouse moves, so the bits must come from SetStyle itself and not from making
    // the window.
    EXPECT_EQ(m_pContext->GetToolTipStyle() & 0x7000, c.bits);
    // Entering a tool is enough to create the tip window; no delay has to pass, since the window's
    // kind is checked and not its visibility.
    Move(150, 110);
    CWnd* pTip = m_pContext->GetToolTip();
    ASSERT_NE(pTip, nullptr);
    ASSERT_NE(pTip->GetSafeHwnd(), nullptr);
    // The own class is tried last because other kinds can pass that cast too: the rich tip does,
    // as RichTextAndHtmlLooks reads it through Tip().
    std::string kind = dynamic_cast<CTKToolTipContext::CStandardToolTip*>(pTip)   ? "standard"
                       : dynamic_cast<CTKToolTipContext::CRichEditToolTip*>(pTip) ? "rich"
                       : dynamic_cast<CTKToolTipContext::CLunaToolTip*>(pTip)     ? "luna"
                       : dynamic_cast<CTKToolTipContext::CHTMLToolTip*>(pTip)     ? "html"
                       : dynamic_cast<CTKToolTipContext::CMarkupToolTip*>(pTip)   ? "markup"
                       : dynamic_cast<CTKToolTipContextToolTip*>(pTip)            ? "own"
                                                                                  : "?";
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(::GetWindow(pTip->GetSafeHwnd(), GW_OWNER), m_host.GetSafeHwnd());
    Move(50, 50);
  }

  // Balloons need common controls 5.80.
  m_pContext->SetStyle(TKToolTipStyle::Standard);
  // The version packs major and minor into the high and low words: 0x5004F is 5.79, one short of
  // 0x50050, which is 5.80. At 5.79 the request for balloons leaves the style at Standard.
  m_pContext->SetCommCtrlVersion(0x5004F);
  m_pContext->SetStyle(TKToolTipStyle::Balloon);
  EXPECT_EQ(m_pContext->GetStyle(), TKToolTipStyle::Standard);
  m_pContext->SetCommCtrlVersion(0x50050);
  m_pContext->SetStyle(TKToolTipStyle::Balloon);
  EXPECT_EQ(m_pContext->GetStyle(), TKToolTipStyle::Balloon);
  Move(150, 110);
  EXPECT_TRUE(m_pContext->GetToolTip()->GetStyle() & TTS_BALLOON);
}

TEST_F(ToolTipTest, PlatformTooltipShowsAfterItsOwnDelay) {
  m_pContext->SetStyle(TKToolTipStyle::Standard);
  Move(150, 110);
  EXPECT_FALSE(Shown());
  // The platform control's default initial delay is the double-click time, so this style is not
  // held to the 500 ms of the own window.
  Wait(::GetDoubleClickTime());
  EXPECT_TRUE(Shown());
  Move(150, 300);
  Wait(::GetDoubleClickTime() * 20);
  EXPECT_FALSE(Shown());
}

// Answering 1 tells the tip to treat the parent as the window under the mouse. DefWindowProcW
// returns 0 for the same message, so the plain child below stands for itself.
LRESULT CALLBACK HandsTipsToParent(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TK_TOOLTIPTOPARENT) return 1;
  return ::DefWindowProcW(hWnd, message, wParam, lParam);
}

TEST_F(ToolTipTest, ChildrenCanHandTheirTipsToTheParent) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = HandsTipsToParent;
  wc.lpszClassName = u"TKTipToParent";
  ::RegisterClassW(&wc);
  HWND hHanding = ::CreateWindowExW(0, u"TKTipToParent", u"", WS_CHILD | WS_VISIBLE, 400, 400, 50, 50,
                                    m_host.GetSafeHwnd(), nullptr, nullptr, nullptr);
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.lpszClassName = u"TKTipPlainChild";
  ::RegisterClassW(&wc);
  HWND hPlain = ::CreateWindowExW(0, u"TKTipPlainChild", u"", WS_CHILD | WS_VISIBLE, 500, 400, 50, 50,
                                  m_host.GetSafeHwnd(), nullptr, nullptr, nullptr);
  // Both the platform control and the own window must resolve the point alike.
  for (TKToolTipStyle style : {TKToolTipStyle::Standard, TKToolTipStyle::Own}) {
    SCOPED_TRACE(TKToolTipStyleNumber(style));
    m_pContext->SetStyle(style);
    // The context has to create the new style's tip window before the message can be sent to it.
    Move(150, 110);
    CWnd* pTip = m_pContext->GetToolTip();
    // The two points fall in the two children, at x 400 to 450 and 500 to 550; only the first
    // child hands its tips on.
    POINT pt{410, 410};
    EXPECT_EQ(reinterpret_cast<HWND>(pTip->SendMessage(TTM_WINDOWFROMPOINT, 0, reinterpret_cast<LPARAM>(&pt))),
              m_host.GetSafeHwnd());
    pt = {510, 410};
    EXPECT_EQ(reinterpret_cast<HWND>(pTip->SendMessage(TTM_WINDOWFROMPOINT, 0, reinterpret_cast<LPARAM>(&pt))), hPlain);
  }
  ::DestroyWindow(hHanding);
  ::DestroyWindow(hPlain);
}

TEST_F(ToolTipTest, ThemeLookHasRoundedCorners) {
  for (TKToolTipStyle style : {TKToolTipStyle::Theme, TKToolTipStyle::Own}) {
    SCOPED_TRACE(TKToolTipStyleNumber(style));
    m_pContext->SetStyle(style);
    Hover(150, 110);
    ASSERT_TRUE(Shown());
    const CRect rc = TipRect();
    HRGN hRgn = ::CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn copies into a region that must already exist, and returns ERROR for a window
    // that has none.
    const int nKind = ::GetWindowRgn(m_pContext->GetToolTip()->GetSafeHwnd(), hRgn);
    if (style == TKToolTipStyle::Theme) {
      ASSERT_NE(nKind, ERROR);
      // Region coordinates start at the window's own corner. The corner pixel (0, 0) is cut and
      // its neighbour (1, 0) is kept; the bottom right corner is checked in the same way.
      EXPECT_FALSE(::PtInRegion(hRgn, 0, 0));
      EXPECT_TRUE(::PtInRegion(hRgn, 1, 0));
      EXPECT_FALSE(::PtInRegion(hRgn, rc.Width() - 1, rc.Height() - 1));
      EXPECT_TRUE(::PtInRegion(hRgn, rc.Width() - 1, rc.Height() - 2));
    } else {
      EXPECT_EQ(nKind, ERROR) << "only the theme look is shaped";
    }
    ::DeleteObject(hRgn);
  }
}

TEST_F(ToolTipTest, FramesAndBackgrounds) {
  // The plain own look: button-face top-left edge, black bottom-right, info background.
  Hover(150, 110);
  ASSERT_TRUE(Shown());
  HWND hTip = m_pContext->GetToolTip()->GetSafeHwnd();
  CRect rc;
  ::GetClientRect(hTip, &rc);
  EXPECT_EQ(pv::test::WindowPixel(hTip, 0, 0), GetColorManager()->GetColor(COLOR_BTNFACE));
  EXPECT_EQ(pv::test::WindowPixel(hTip, rc.right - 1, rc.bottom - 1), RGB(0, 0, 0));
  // One pixel inside the frame at the top right, to sample the background and not the text.
  EXPECT_EQ(pv::test::WindowPixel(hTip, rc.right - 2, 1), m_pContext->GetTipBkColor());

  // Luna without a Luna theme: the background colour fading to white, framed in black.
  m_pContext->SetStyle(TKToolTipStyle::Luna);
  // Fading blue to white leaves the blue part at 255 while red climbs from 0 to 255, so red tells
  // how far the fade has come. The limits 40 and 200 allow for sampling one row inside each end.
  m_pContext->SetTipBkColor(RGB(0, 0, 255));
  Hover(150, 110);
  ASSERT_TRUE(Shown());
  // Fetched again because the change of style brings a different tip window.
  hTip = m_pContext->GetToolTip()->GetSafeHwnd();
  ::GetClientRect(hTip, &rc);
  // With a Luna theme active the colours would differ, so the checks below only make sense after
  // this one.
  ASSERT_EQ(GetColorManager()->GetCurrentTheme(), TKColorScheme::None);
  EXPECT_EQ(pv::test::WindowPixel(hTip, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(pv::test::WindowPixel(hTip, rc.right - 1, rc.bottom / 2), RGB(0, 0, 0));
  const COLORREF clrTop = pv::test::WindowPixel(hTip, rc.right - 2, 1);
  const COLORREF clrBottom = pv::test::WindowPixel(hTip, rc.right - 2, rc.bottom - 2);
  EXPECT_LT(GetRValue(clrTop), 40);
  EXPECT_GT(GetRValue(clrBottom), 200);
  EXPECT_GT(GetBValue(clrBottom), 240);
}

TEST_F(ToolTipTest, SmallImageSitsBesideTheTitle) {
  m_pImages = new CTKImageManager();
  HICON hIcon = imagetest::MakeSolidIcon(16, 16, RGB(255, 0, 0));
  // Stored under 1, the first tool's id. The icon is destroyed straight away and still drawn
  // later, so the manager does not depend on the caller's handle.
  ASSERT_TRUE(m_pImages->SetIcon(hIcon, 1, CSize(16, 16)));
  ::DestroyIcon(hIcon);
  m_host.m_pImages = m_pImages;
  m_host.m_tools[0].title = u"Paste";
  m_host.m_tools[0].body = u"Insert the clipboard contents here";
  m_pContext->SetShowTitle(TRUE);
  m_pContext->SetShowImage(TRUE, 0, 16);
  Hover(150, 110);
  ASSERT_TRUE(Shown());
  ASSERT_NE(Tip()->GetImage(), nullptr);
  HWND hTip = m_pContext->GetToolTip()->GetSafeHwnd();
  // Content starts 3 pixels inside the frame (no margins).
  EXPECT_EQ(pv::test::WindowPixel(hTip, 3, 3), RGB(255, 0, 0));
  // The last pixel of the image: it starts at 3 and is 16 wide, so it ends at 3 + 16 - 1 = 18.
  EXPECT_EQ(pv::test::WindowPixel(hTip, 18, 18), RGB(255, 0, 0));
  EXPECT_NE(pv::test::WindowPixel(hTip, 3, 20), RGB(255, 0, 0)) << "the text below the title is not pushed aside";
  // The title's own size grew by the image: the tip is wider than the text alone would need.
  const CRect rc = TipRect();
  // Room for the 16 pixels of the image and at least 20 more, as the body text goes below and not
  // beside it.
  EXPECT_GT(rc.Height(), 16 + 20);
}

TEST_F(ToolTipTest, CursorOffsetFollowsTheCursorsVisiblePixels) {
  // A 32 x 32 monochrome cursor, opaque in rows 0 to 19, hot spot at row 2.
  BYTE bits[32 * 4 * 2];
  // The bitmap is 64 rows high: 32 of AND mask, then 32 of XOR mask, 4 bytes to a row. A clear AND
  // bit is opaque, so rows 0 to 19 are drawn; rows 20 to 31 are set and, with a zero XOR mask,
  // show nothing.
  for (int y = 0; y < 64; ++y)
    for (int b = 0; b < 4; ++b) bits[y * 4 + b] = (y < 20) ? 0x00 : (y < 32 ? 0xFF : 0x00);
  HBITMAP hMask = ::CreateBitmap(32, 64, 1, 1, bits);
  // FALSE makes it a cursor and not an icon, with its hot spot at x = 0, y = 2.
  ICONINFO ii{FALSE, 0, 2, hMask, nullptr};
  HCURSOR hCursor = ::CreateIconIndirect(&ii);
  ::DeleteObject(hMask);
  ASSERT_NE(hCursor, nullptr);
  HCURSOR hOld = ::SetCursor(hCursor);
  // The offset runs from the hot spot to just below the last visible row, so the empty rows 20 to
  // 31 of the cursor add no gap.
  EXPECT_EQ(CTKToolTipContextToolTip::GetCursorOffset(), 20 - 2);
  ::SetCursor(nullptr);
  EXPECT_EQ(CTKToolTipContextToolTip::GetCursorOffset(), 21) << "no cursor to read";
  ::SetCursor(hOld);
  ::DestroyCursor(hCursor);
}

TEST_F(ToolTipTest, RichTextAndHtmlLooks) {
  m_pContext->SetStyle(TKToolTipStyle::RichEdit);
  m_host.m_tools[0].text = u"{\\rtf1 Plain {\\b bold} text}";
  Hover(150, 110);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Tip()->GetTitle().GetLength(), 0) << "rich tips carry no title";
  const CRect rcRich = TipRect();
  // Wider than the edges alone, yet under the maximum: the tip takes its width from the measured
  // text.
  EXPECT_GT(rcRich.Width(), 6);
  EXPECT_LT(rcRich.Width(), m_pContext->GetMaxTipWidth());

  m_pContext->SetStyle(TKToolTipStyle::HTML);
  Hover(150, 110);
  // The window itself is still made, as StylesMakeTheirWindows checks; it just never becomes
  // visible.
  EXPECT_FALSE(Shown()) << "there is no browser control to show HTML";
}

}  // namespace
