// The backstage view as the user meets it: opened by the system button
// over the frame's client area, its menu column and pages painted, the
// frame's other windows out of the way until it closes, commands that run
// once it has closed, and the keys that move in it and close it.
#include <string>
#include <vector>

#include "platform/controls/afxcmn.h"
#include "platform/framework/afxwnd.h"
#include "tests/toolkit/ribbon/ribbon_support.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/ribbon/ribbonbackstageview.h"
#include "toolkit/ribbon/ribbonsystembutton.h"

namespace ribbontest {
namespace {

constexpr int ID_BACK_SAVE = 8321;
constexpr int ID_BACK_INFO = 8322;
constexpr int ID_BACK_PRINT = 8323;
constexpr int ID_BACK_EXIT = 8324;

class RibbonBackstageTest : public RibbonTest {
 protected:
  RibbonBackstageTest() {
    m_pFrame->m_handlers[WM_COMMAND] = [this](WPARAM wParam, LPARAM) -> LRESULT {
      // What the user sees when the command runs: is the view still there?
      m_commands.push_back({LOWORD(wParam), m_pView->IsOpen() != FALSE});
      return 0;
    };
    BuildTestRibbon();
    EXPECT_TRUE(m_pRibbon->LoadMenuBar(IDR_SYSTEMMENU));
    m_pView = CTKRibbonBackstageView::CreateBackstageView(m_pCommandBars.get());
    // The button keeps the view; the creation reference goes.
    Button()->SetCommandBar(m_pView);
    m_pView->InternalRelease();

    m_hwndInfo = NewWindow(m_info, 0, nullptr);
    m_hwndPrint = NewWindow(m_print, 0, nullptr);
    m_hwndMultiLine = NewWindow(m_multiLine, WS_VISIBLE | WS_TABSTOP | ES_MULTILINE, &m_print);
    m_hwndSingleLine = NewWindow(m_singleLine, WS_VISIBLE | WS_TABSTOP, &m_print);
    CTKControls* pItems = m_pView->GetControls();
    pItems->Add(new CTKRibbonBackstageCommand(), ID_BACK_SAVE)->SetCaption(u"Save");
    CTKControl* pInfo = pItems->Add(new CTKRibbonBackstageTab(m_hwndInfo), ID_BACK_INFO);
    pInfo->SetCaption(u"Info");
    pInfo->SetDefaultItem(TRUE);
    pItems->Add(new CTKRibbonBackstageTab(m_hwndPrint), ID_BACK_PRINT)->SetCaption(u"Print");
    pItems->Add(new CTKRibbonBackstageCommand(), ID_BACK_EXIT)->SetCaption(u"Exit");

    // Other windows of the frame: one shown, one hidden, one disabled.
    m_hwndShown = NewWindow(m_shown, WS_VISIBLE, nullptr);
    m_hwndHidden = NewWindow(m_hidden, 0, nullptr);
    m_hwndDisabled = NewWindow(m_disabled, WS_VISIBLE, nullptr);
    ::EnableWindow(m_hwndDisabled, FALSE);
    // A group control the application enables as the ribbon sees fit.
    CTKControl* pPaste = m_pRibbon->FindGroup(IDG_CLIPBOARD)->GetAt(0);
    pPaste->SetFlags(pPaste->GetFlags() & ~kTKControlFlagManualUpdate);
    m_pFrame->m_updates[ID_PASTE] = [](CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); };
    Layout();
    Idle();
  }
  ~RibbonBackstageTest() override {
    if (m_pView->IsOpen()) m_pView->Close();
    pv::test::PumpUntilIdle();
  }

  HWND NewWindow(CStatic& wnd, DWORD dwStyle, CWnd* pParent) {
    wnd.Create(u"", WS_CHILD | dwStyle, CRect(10, 300, 110, 320), pParent ? pParent : m_pFrame);
    return wnd.GetSafeHwnd();
  }
  HWND NewWindow(CEdit& wnd, DWORD dwStyle, CWnd* pParent) {
    wnd.Create(WS_CHILD | dwStyle, CRect(10, 10, 110, 30), pParent, 0);
    return wnd.GetSafeHwnd();
  }
  CTKRibbonControlSystemButton* Button() const { return m_pRibbon->GetSystemButton(); }
  CTKControl* Item(int nId) const { return m_pView->GetControls()->FindControl(nId); }
  void Repaint(CWnd* pWnd) {
    pWnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    pv::test::PumpUntilIdle();
  }
  void ClickButton() {
    Click(m_pRibbon, Button()->GetRect().CenterPoint());
    // The next click is no double click.
    pv::test::AdvanceAndPump(1000);
  }
  void Open() {
    ClickButton();
    ASSERT_TRUE(m_pView->IsOpen());
    ASSERT_TRUE(::IsWindowVisible(m_pView->GetSafeHwnd()));
    Repaint(m_pView);
    ExpectViewSane();
  }
  // The program's loop: every window on the way up sees a message first.
  void RunLoop() {
    MSG msg{};
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) break;
      if (CWnd::WalkPreTranslateTree(FrameHwnd(), &msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  }
  void Key(UINT vk) {
    pv::test::KeyPress(vk);
    RunLoop();
    ExpectViewSane();
  }
  void ExpectViewSane() const {
#ifndef NDEBUG
    EXPECT_EQ(m_pView->CheckInvariants(), "");
#endif
  }
  void ExpectClosedAndRestored() {
    ExpectViewSane();
    EXPECT_FALSE(m_pView->IsOpen());
    EXPECT_FALSE(m_pView->GetSafeHwnd());
    EXPECT_TRUE(::IsWindowVisible(m_hwndShown));
    EXPECT_FALSE(::IsWindowVisible(m_hwndHidden));
    EXPECT_TRUE(::IsWindowVisible(m_hwndDisabled));
    EXPECT_FALSE(Button()->GetPopuped());
    Idle();
    EXPECT_TRUE(m_pRibbon->FindGroup(IDG_CLIPBOARD)->GetAt(0)->GetEnabled());
  }

  struct Command {
    UINT nId;
    bool bViewOpen;
    bool operator==(const Command&) const = default;
  };
  CTKRibbonBackstageView* m_pView = nullptr;
  CStatic m_info, m_print, m_shown, m_hidden, m_disabled;
  CEdit m_multiLine, m_singleLine;
  HWND m_hwndInfo = nullptr;
  HWND m_hwndPrint = nullptr;
  HWND m_hwndMultiLine = nullptr;
  HWND m_hwndSingleLine = nullptr;
  HWND m_hwndShown = nullptr;
  HWND m_hwndHidden = nullptr;
  HWND m_hwndDisabled = nullptr;
  std::vector<Command> m_commands;
};

// Open: the white surface with its menu column below the tab row, the
// default tab active with its page beside the menu, the frame's other
// windows hidden and the ribbon's controls disabled but the button.
TEST_F(RibbonBackstageTest, OpensOverTheClientAreaBelowTheTabs) {
  Open();
  CRect rcView, rcRibbon;
  ::GetWindowRect(m_pView->GetSafeHwnd(), &rcView);
  ::GetWindowRect(m_pRibbon->GetSafeHwnd(), &rcRibbon);
  CRect rcTabs = m_pRibbon->GetTabControlRect();
  m_pRibbon->ClientToScreen(&rcTabs);
  EXPECT_GE(rcView.top, rcTabs.bottom - 1);
  EXPECT_LT(rcView.top, rcRibbon.bottom);
  CRect rcClient;
  ::GetClientRect(FrameHwnd(), &rcClient);
  EXPECT_EQ(rcView.Width(), rcClient.Width());

  const int nMenuWidth = m_pView->GetMenuWidth();
  EXPECT_GE(nMenuWidth, CTKRibbonBackstageView::kMinMenuWidth);
  EXPECT_EQ(Pixel(m_pView, CPoint(nMenuWidth + 40, 0)), CellColour(kBackstageTopBorder, 0));
  EXPECT_EQ(Pixel(m_pView, CPoint(2, rcView.Height() - 5)), CellColour(kBackstageMenuBackground, 0));
  const CRect rcInfo = Item(ID_BACK_INFO)->GetRect();
  EXPECT_EQ(Pixel(m_pView, CPoint(rcInfo.left + 3, rcInfo.top + 3)), CellColour(kBackstageMenuPage, 1));
  EXPECT_EQ(m_pView->GetActiveTab(), Item(ID_BACK_INFO));
  EXPECT_TRUE(::IsWindowVisible(m_hwndInfo));
  EXPECT_EQ(::GetParent(m_hwndInfo), m_pView->GetSafeHwnd());

  EXPECT_FALSE(::IsWindowVisible(m_hwndShown));
  EXPECT_TRUE(::IsWindowVisible(m_hwndDisabled));
  EXPECT_TRUE(m_pRibbon->IsBackstageViewVisible());
  EXPECT_FALSE(m_pRibbon->FindGroup(IDG_CLIPBOARD)->GetAt(0)->GetEnabled());
  EXPECT_TRUE(Button()->GetEnabled());
  EXPECT_TRUE(Button()->GetPopuped());

  Key(VK_ESCAPE);
  ExpectClosedAndRestored();
  // The page goes back to the frame, hidden.
  EXPECT_EQ(::GetParent(m_hwndInfo), FrameHwnd());
  EXPECT_FALSE(::IsWindowVisible(m_hwndInfo));
  ExpectRibbonSane();
}

// Every way out closes the view and brings back what it hid.
TEST_F(RibbonBackstageTest, WaysToClose) {
  enum class Way { Escape, EscapeOnFrame, Button, RibbonTab, FrameClose };
  const std::pair<const char*, Way> cases[] = {
      {"Escape", Way::Escape},
      {"Escape with the frame in focus", Way::EscapeOnFrame},
      {"the system button again", Way::Button},
      {"a tab of the ribbon", Way::RibbonTab},
      {"the frame closing", Way::FrameClose},
  };
  m_pFrame->m_handlers[WM_CLOSE] = [](WPARAM, LPARAM) -> LRESULT { return 0; };
  for (const auto& [name, way] : cases) {
    SCOPED_TRACE(name);
    Open();
    switch (way) {
      case Way::Escape:
        Key(VK_ESCAPE);
        break;
      case Way::EscapeOnFrame:
        ::SetFocus(FrameHwnd());
        Key(VK_ESCAPE);
        break;
      case Way::Button:
        ClickButton();
        break;
      case Way::RibbonTab:
        Click(m_pRibbon, m_pRibbon->GetTab(1)->GetRect().CenterPoint());
        pv::test::AdvanceAndPump(1000);
        break;
      case Way::FrameClose:
        ::SendMessage(FrameHwnd(), WM_CLOSE, 0, 0);
        break;
    }
    ExpectClosedAndRestored();
  }
}

// A command runs after the view has closed, by mouse or by keys.
TEST_F(RibbonBackstageTest, CommandsRunAfterClosing) {
  Open();
  Click(m_pView, Item(ID_BACK_SAVE)->GetRect().CenterPoint());
  EXPECT_EQ(m_commands, (std::vector<Command>{{ID_BACK_SAVE, false}}));
  ExpectClosedAndRestored();

  pv::test::AdvanceAndPump(1000);
  Open();
  // From the active tab down: Print, then Exit.
  Key(VK_DOWN);
  EXPECT_EQ(m_pView->GetSelectedItem(), Item(ID_BACK_PRINT));
  EXPECT_EQ(m_pView->GetActiveTab(), Item(ID_BACK_PRINT));
  Key(VK_DOWN);
  EXPECT_EQ(m_pView->GetSelectedItem(), Item(ID_BACK_EXIT));
  EXPECT_TRUE(m_pView->IsOpen());
  Repaint(m_pView);
  const CRect rcExit = Item(ID_BACK_EXIT)->GetRect();
  EXPECT_EQ(Pixel(m_pView, CPoint(rcExit.left + 2, rcExit.top + 2)), CellColour(kBackstageMenuCommand, 0));
  Key(VK_RETURN);
  EXPECT_EQ(m_commands, (std::vector<Command>{{ID_BACK_SAVE, false}, {ID_BACK_EXIT, false}}));
  ExpectClosedAndRestored();
}

// Choosing a tab shows its page beside the menu and puts the other away;
// a page that is gone leaves its tab in the menu.
TEST_F(RibbonBackstageTest, TabsShowTheirPages) {
  Open();
  Click(m_pView, Item(ID_BACK_PRINT)->GetRect().CenterPoint());
  ExpectViewSane();
  EXPECT_EQ(m_pView->GetActiveTab(), Item(ID_BACK_PRINT));
  EXPECT_TRUE(::IsWindowVisible(m_hwndPrint));
  EXPECT_FALSE(::IsWindowVisible(m_hwndInfo));
  CRect rcPage;
  ::GetWindowRect(m_hwndPrint, &rcPage);
  CPoint ptPage = rcPage.TopLeft();
  ::ScreenToClient(m_pView->GetSafeHwnd(), &ptPage);
  EXPECT_EQ(ptPage.x, m_pView->GetMenuWidth());
  EXPECT_TRUE(m_commands.empty());

  m_print.DestroyWindow();
  m_pView->RecalcLayout();
  Repaint(m_pView);
  ExpectViewSane();
  // The page area is the view's own white surface now.
  CRect rcView;
  m_pView->GetClientRect(&rcView);
  EXPECT_EQ(Pixel(m_pView, CPoint(m_pView->GetMenuWidth() + 40, rcView.bottom - 5)), RGB(255, 255, 255));
  const CRect rcPrint = Item(ID_BACK_PRINT)->GetRect();
  EXPECT_FALSE(rcPrint.IsRectEmpty());
  EXPECT_EQ(Pixel(m_pView, CPoint(rcPrint.left + 3, rcPrint.top + 3)), CellColour(kBackstageMenuPage, 1));
  Key(VK_ESCAPE);
  EXPECT_FALSE(m_pView->IsOpen());
}

// Escape in a multi-line field of a page closes the view; in a single-line
// field the page's own navigation has it and the view stays.
TEST_F(RibbonBackstageTest, EscapeInTheFieldsOfAPage) {
  Open();
  Click(m_pView, Item(ID_BACK_PRINT)->GetRect().CenterPoint());
  ExpectViewSane();
  ::SetFocus(m_hwndSingleLine);
  Key(VK_ESCAPE);
  EXPECT_TRUE(m_pView->IsOpen());
  ::SetFocus(m_hwndMultiLine);
  Key(VK_ESCAPE);
  EXPECT_FALSE(m_pView->IsOpen());
  ExpectClosedAndRestored();
}

// The view follows the frame's size at once.
TEST_F(RibbonBackstageTest, FollowsTheFramesSize) {
  Open();
  SetClientWidth(900);
  ExpectViewSane();
  CRect rcView, rcClient;
  ::GetWindowRect(m_pView->GetSafeHwnd(), &rcView);
  ::GetClientRect(FrameHwnd(), &rcClient);
  EXPECT_EQ(rcView.Width(), 900);
  EXPECT_EQ(rcClient.Width(), 900);
}

}  // namespace
}  // namespace ribbontest
