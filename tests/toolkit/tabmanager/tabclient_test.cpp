// The MDI tab client in single mode: the tabs follow the children, clicks
// activate and close them, the Active Files list, the look that follows
// the command bars' theme, and the drag that rests on a tab.
#include "platform/framework/afxole.h"
#include "tests/toolkit/tabmanager/tabclient_support.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/control.h"

namespace tabclienttest {
namespace {

class TabClientTest : public TabClientFixture {};

TEST_F(TabClientTest, AttachRefusesASecondFrameAndAFrameWithoutClient) {
  ASSERT_TRUE(m_bAttached);
  EXPECT_FALSE(m_client.Attach(m_pFrame, FALSE));
  CTKTabClientWnd other;
  EXPECT_FALSE(other.Attach(m_pFrame, FALSE)) << "the client is subclassed already";
  EXPECT_FALSE(other.Attach(nullptr, FALSE));
}

// A frame without command bars gives the client no look of its own: the
// system's colours when it is attached, not those it was made with, are the
// ones its strip is drawn in.
TEST(TabClientAttachTest, TheStripTakesTheColoursOfItsAttaching) {
  pvtest::ResetDesktop();
  pv::test::SetScreen(1280, 800, 40);
  pvtest::ColorSchemeScope colours;
  const COLORREF clrMade = ::GetSysColor(COLOR_BTNFACE);
  const COLORREF clrAttached = RGB(40, 200, 90);
  ASSERT_NE(clrMade, clrAttached);
  {
    CTKTabClientWnd client;
    const INT index = COLOR_BTNFACE;
    ::SetSysColors(1, &index, &clrAttached);
    auto* pFrame = new CTKMDIFrameWnd();
    ASSERT_TRUE(pFrame->Create(nullptr, u"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 400)));
    ASSERT_TRUE(client.Attach(pFrame, FALSE));
    auto* pChild = new AnsweringChild();
    pChild->Create(nullptr, u"Alpha", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, pFrame);
    pv::test::PumpUntilIdle();

    ASSERT_EQ(client.GetWorkspaceCount(), 1);
    CTKTabClientWnd::CWorkspace* pWorkspace = client.GetWorkspace(0);
    ASSERT_EQ(pWorkspace->GetItemCount(), 1);
    // The strip's row, across the workspace.
    const CRect rcItem = pWorkspace->GetItem(0)->GetRect();
    CRect rcWorkspace;
    ::GetClientRect(pWorkspace->GetWindow(), &rcWorkspace);
    int nNew = 0, nOld = 0;
    for (int y = rcItem.top; y < rcItem.bottom; ++y) {
      for (int x = 0; x < rcWorkspace.right; ++x) {
        const COLORREF clr = pv::test::WindowPixel(pWorkspace->GetWindow(), x, y) & 0xFFFFFF;
        nNew += clr == clrAttached;
        nOld += clr == clrMade;
      }
    }
    EXPECT_GT(nNew, rcWorkspace.right) << "the strip's face in the colour of the attaching";
    EXPECT_EQ(nOld, 0) << "no pixel in the colour the client was made with";
    pFrame->DestroyWindow();
    pv::test::PumpUntilIdle();
  }
  CTKPaintManager::ReleasePaintManager();
  pvtest::ResetDesktop();
}

TEST_F(TabClientTest, TabsFollowTheChildren) {
  AnsweringChild* pAlpha = AddChild(u"Alpha");
  AnsweringChild* pBeta = AddChild(u"Beta");
  AnsweringChild* pGamma = AddChild(u"Gamma");
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  ASSERT_EQ(m_client.GetWorkspaceCount(), 1);
  EXPECT_EQ(m_client.GetWorkspace(0)->GetSelectedItem()->GetHandle(), pGamma->GetSafeHwnd());

  // Activated through the client and by the next-window message.
  ::SendMessage(m_pFrame->m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(pAlpha->GetSafeHwnd()), 0);
  EXPECT_EQ(m_client.GetWorkspace(0)->GetSelectedItem()->GetHandle(), pAlpha->GetSafeHwnd());
  ::SendMessage(m_pFrame->m_hWndMDIClient, WM_MDINEXT, 0, 0);
  EXPECT_EQ(m_client.GetWorkspace(0)->GetSelectedItem()->GetHandle(), ActiveChild());

  // Hidden: no tab; shown again: a tab again.
  pBeta->ShowWindow(SW_HIDE);
  Idle();
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Alpha", "Gamma"}));
  pBeta->ShowWindow(SW_SHOW);
  Idle();
  EXPECT_EQ(Captions().size(), 3u);
  EXPECT_NE(m_client.FindItem(pBeta->GetSafeHwnd()), nullptr);

  // A new caption shows at the next update.
  pAlpha->SetWindowText(u"Alpha 2");
  Idle();
  EXPECT_EQ(Narrow(m_client.FindItem(pAlpha->GetSafeHwnd())->GetCaption()), "Alpha 2");

  // Closed: its tab goes.
  const HWND hGamma = pGamma->GetSafeHwnd();
  ::SendMessage(m_pFrame->m_hWndMDIClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(hGamma), 0);
  Idle();
  EXPECT_EQ(m_client.FindItem(hGamma), nullptr);
  EXPECT_EQ(m_client.GetItemCount(), 2);
  EXPECT_EQ(m_client.GetWorkspace(0)->GetSelectedItem()->GetHandle(), ActiveChild());
}

TEST_F(TabClientTest, InsertPositions) {
  struct InsertCase {
    TKTabInsertPosition position;
    std::vector<std::string> expected;
  } cases[] = {
      {TKTabInsertPosition::End, {"A", "B", "C", "New"}},
      {TKTabInsertPosition::First, {"New", "A", "B", "C"}},
      {TKTabInsertPosition::AfterSelected, {"A", "New", "B", "C"}},
  };
  for (const InsertCase& c : cases) {
    m_client.SetInsertPosition(TKTabInsertPosition::End);
    AnsweringChild* pA = AddChild(u"A");
    AddChild(u"B");
    AddChild(u"C");
    ::SendMessage(m_pFrame->m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(pA->GetSafeHwnd()), 0);
    m_client.SetInsertPosition(c.position);
    AddChild(u"New");
    EXPECT_EQ(Captions(), c.expected) << static_cast<int>(c.position);
    EXPECT_EQ(Narrow(m_client.GetWorkspace(0)->GetSelectedItem()->GetCaption()), "New");
    // Closing every child also ends the row.
    while (HWND hChild = ActiveChild()) ::SendMessage(m_pFrame->m_hWndMDIClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(hChild), 0);
    Idle();
    EXPECT_EQ(m_client.GetWorkspaceCount(), 0);
  }
}

TEST_F(TabClientTest, ChildAnswersGiveCaptionTooltipAndAColouredTab) {
  AddChild(u"Plain");
  auto* pRed = AddChild(u"Window text");
  pRed->m_strCaption = u"Red form";
  pRed->m_strTooltip = u"Its tip";
  pRed->m_clrTab = RGB(255, 0, 0);
  AddChild(u"Other");
  Idle();
  CTKTabManagerItem* pItem = m_client.FindItem(pRed->GetSafeHwnd());
  ASSERT_NE(pItem, nullptr);
  EXPECT_EQ(Narrow(pItem->GetCaption()), "Red form");
  EXPECT_EQ(Narrow(m_client.GetItemTooltip(pItem)), "Its tip");
  // Theme 2 draws tabs in their own colours: the red tab (not selected)
  // shows red where a user looks, its neighbour does not.
  auto* pWorkspace = m_client.GetWorkspace(0);
  const HWND hRow = pWorkspace->GetWindow();
  const CRect rcRed = pItem->GetRect();
  const CRect rcPlain = pWorkspace->GetItem(0)->GetRect();
  Shot("redtab");
  auto reddish = [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 120 && GetBValue(c) < 120; };
  int nRed = 0, nPlainRed = 0;
  for (int x = rcRed.left + 2; x < rcRed.right - 2; ++x) nRed += reddish(pv::test::WindowPixel(hRow, x, rcRed.bottom - 4));
  for (int x = rcPlain.left + 2; x < rcPlain.right - 2; ++x)
    nPlainRed += reddish(pv::test::WindowPixel(hRow, x, rcPlain.bottom - 4));
  EXPECT_GT(nRed, rcRed.Width() / 3);
  EXPECT_EQ(nPlainRed, 0);
}

TEST_F(TabClientTest, TheClientGetsTheRowsClientRectangle) {
  AddChild(u"One");
  AddChild(u"Two");
  auto* pWorkspace = m_client.GetWorkspace(0);
  ASSERT_NE(pWorkspace, nullptr);
  CRect rcRow, rcMdi;
  ::GetWindowRect(pWorkspace->GetWindow(), &rcRow);
  ::GetWindowRect(m_pFrame->m_hWndMDIClient, &rcMdi);
  CRect rcInner = pWorkspace->GetClientRect();
  rcInner.OffsetRect(rcRow.TopLeft());
  EXPECT_EQ(rcMdi, rcInner);
  EXPECT_GT(rcMdi.top, rcRow.top) << "the header lies above the forms";
  EXPECT_TRUE(::IsWindowVisible(pWorkspace->GetWindow()));
}

TEST_F(TabClientTest, ClickActivatesAndTheCloseButtonCloses) {
  AnsweringChild* pFirst = AddChild(u"First");
  AnsweringChild* pSecond = AddChild(u"Second");
  ASSERT_EQ(ActiveChild(), pSecond->GetSafeHwnd());
  ClickItem(m_client.FindItem(pFirst->GetSafeHwnd()));
  EXPECT_EQ(ActiveChild(), pFirst->GetSafeHwnd());

  auto* pWorkspace = m_client.GetWorkspace(0);
  CTKTabManagerNavigateButton* pClose = pWorkspace->FindNavigateButton(TKNavigateButtonId::Close);
  ASSERT_NE(pClose, nullptr);
  ASSERT_FALSE(pClose->GetRect().IsRectEmpty()) << "the selected tab's close button shows";
  const HWND hFirst = pFirst->GetSafeHwnd();
  const POINT p = ScreenPoint(pWorkspace, pClose->GetRect().CenterPoint());
  pv::test::Click(p.x, p.y);
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(::IsWindow(hFirst));
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Second"}));

  // Closing the last form ends the row and gives the client back its room.
  const POINT q = ScreenPoint(m_client.GetWorkspace(0), m_client.GetWorkspace(0)->FindNavigateButton(TKNavigateButtonId::Close)->GetRect().CenterPoint());
  pv::test::Click(q.x, q.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_client.GetWorkspaceCount(), 0);
  EXPECT_EQ(m_client.GetItemCount(), 0);
}

TEST_F(TabClientTest, ActiveFilesListsNumberedAndActivates) {
  m_client.SetNavigateButtonFlags(kTKTabClientShowActiveFiles);
  AnsweringChild* pA = AddChild(u"Report");
  AddChild(u"R&D");
  AnsweringChild* pC = AddChild(u"Count");
  ::SendMessage(m_pFrame->m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(pC->GetSafeHwnd()), 0);
  pv::test::PumpUntilIdle();
  auto* pWorkspace = m_client.GetWorkspace(0);
  CTKTabManagerNavigateButton* pButton = pWorkspace->FindNavigateButton(TKNavigateButtonId::ActiveFiles);
  ASSERT_NE(pButton, nullptr);
  ASSERT_FALSE(pButton->GetRect().IsRectEmpty());
  EXPECT_EQ(Narrow(pButton->GetTooltip()), "Active Files");

  // The popup runs its own loop: a hook looks at it and picks the first
  // entry with the keyboard once it is open.
  static std::vector<std::string> s_captions;
  static int s_nChecked;
  s_captions.clear();
  s_nChecked = -1;
  static HHOOK s_hook;
  s_hook = ::SetWindowsHookExW(
      WH_GETMESSAGE,
      [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
        CTKPopupBar* pPopup = nullptr;
        if (s_captions.empty()) {
          for (HWND h = ::GetTopWindow(nullptr); h && !pPopup; h = ::GetWindow(h, GW_HWNDNEXT))
            pPopup = dynamic_cast<CTKPopupBar*>(CWnd::FromHandlePermanent(h));
          if (pPopup && ::IsWindowVisible(pPopup->GetSafeHwnd())) {
            for (int i = 0; i < pPopup->GetControlCount(); ++i) {
              s_captions.push_back(Narrow(pPopup->GetControl(i)->GetCaption()));
              if (pPopup->GetControl(i)->GetChecked()) s_nChecked = i;
            }
            pv::test::KeyPress(VK_DOWN);
            pv::test::KeyPress(VK_RETURN);
          }
        }
        return ::CallNextHookEx(s_hook, code, wParam, lParam);
      },
      nullptr, ::GetCurrentThreadId());
  const POINT p = ScreenPoint(pWorkspace, pButton->GetRect().CenterPoint());
  pv::test::MouseMove(p.x, p.y);
  pv::test::Click(p.x, p.y);
  pv::test::PumpUntilIdle();
  ::UnhookWindowsHookEx(s_hook);
  EXPECT_EQ(s_captions, (std::vector<std::string>{"&1 Report", "&2 R&&D", "&3 Count"}));
  EXPECT_EQ(s_nChecked, 2);
  EXPECT_EQ(ActiveChild(), pA->GetSafeHwnd()) << "the choice activates its form";
}

// The tab look for each command-bar theme: appearance, colour set, options
// and margins.
TEST_F(TabClientTest, LookFollowsTheCommandBarsTheme) {
  struct LookCase {
    int nTheme;
    int nAppearance;
    int nColor;  // 0: the appearance's own
    BOOL bBold, bStaticFrame, bItemColors, bHot;
    CRect rcClientMargin, rcButtonMargin;
  } cases[] = {
      {0, 1, 1, TRUE, FALSE, FALSE, FALSE, {2, 2, 2, 2}, {0, 0, 0, 0}},
      {1, 5, 0, FALSE, TRUE, FALSE, FALSE, {2, 2, 2, 2}, {0, 0, 0, 0}},
      {2, 3, 4, TRUE, FALSE, TRUE, TRUE, {2, 2, 2, 2}, {0, 0, 0, 0}},
      {3, 0, 8, TRUE, FALSE, FALSE, TRUE, {2, 2, 2, 2}, {0, 0, 0, 0}},
      {4, 3, 16, FALSE, TRUE, FALSE, FALSE, {2, 2, 2, 2}, {0, 0, 0, 0}},
      {5, 3, 32, FALSE, FALSE, TRUE, TRUE, {2, 2, 2, 2}, {0, 0, 0, 0}},
      {6, 10, 0, FALSE, FALSE, FALSE, TRUE, {3, 2, 3, 4}, {2, 2, 2, 2}},
      {7, 3, 64, FALSE, FALSE, FALSE, TRUE, {2, 2, 2, 2}, {0, 0, 0, 0}},
      {8, 0, 1, TRUE, FALSE, FALSE, FALSE, {2, 2, 2, 2}, {0, 0, 0, 0}},
      {9, 12, 256, FALSE, FALSE, FALSE, TRUE, {0, 2, 0, 2}, {0, 2, 0, 1}},
  };
  AddChild(u"Form");
  for (const LookCase& c : cases) {
    CTKPaintManager::SetTheme(TKPaintThemeFromNumber(c.nTheme).value());
    Idle();
    ASSERT_EQ(m_client.GetLastTheme(), TKPaintThemeFromNumber(c.nTheme));
    CTKTabPaintManager* pLook = m_client.GetPaintManager();
    EXPECT_EQ(TKTabAppearanceNumber(pLook->GetAppearance()), c.nAppearance) << c.nTheme;
    if (c.nColor) EXPECT_EQ(TKTabColorSetBit(pLook->GetColor()), c.nColor) << c.nTheme;
    else EXPECT_EQ(pLook->GetColor(), pLook->GetAppearanceSet()->GetDefaultColorSet()) << c.nTheme;
    EXPECT_EQ(pLook->m_bBoldSelected, c.bBold) << c.nTheme;
    EXPECT_EQ(pLook->m_bStaticFrame, c.bStaticFrame) << c.nTheme;
    EXPECT_EQ(pLook->m_bOneNoteColors, c.bItemColors) << c.nTheme;
    EXPECT_EQ(pLook->m_bHotTracking, c.bHot) << c.nTheme;
    EXPECT_EQ(pLook->m_rcClientMargin, c.rcClientMargin) << c.nTheme;
    EXPECT_EQ(pLook->m_rcButtonMargin, c.rcButtonMargin) << c.nTheme;
  }
  // Theme 9 shows close buttons on the tabs opened after the switch only.
  EXPECT_EQ(m_client.GetNavigateButtonFlags(), 18u);
  EXPECT_EQ(m_client.FindItem(ActiveChild())->GetNavigateButtons().GetSize(), 0);
  AnsweringChild* pNew = AddChild(u"After");
  EXPECT_EQ(m_client.FindItem(pNew->GetSafeHwnd())->GetNavigateButtons().GetSize(), 1);
}

// Time passes during an in-process drag: each mouse move or key the drag's
// loop takes comes 200 ms after the one before.
struct SlowPointer {
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* pMsg = reinterpret_cast<const MSG*>(lParam);
    if (code >= 0 && pMsg && wParam == PM_REMOVE && (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_KEYDOWN))
      pv::Clock::AdvanceBy(200);
    return ::CallNextHookEx(s_hook, code, wParam, lParam);
  }
  SlowPointer() { s_hook = ::SetWindowsHookExW(WH_GETMESSAGE, Hook, nullptr, ::GetCurrentThreadId()); }
  ~SlowPointer() { ::UnhookWindowsHookEx(s_hook); }
  static inline HHOOK s_hook = nullptr;
};

// Rows dragged from a form (an in-process drag) resting 300 ms on a tab
// activate its form; passing over a tab does not.
TEST_F(TabClientTest, DragRestingOnATabActivatesIt) {
  AnsweringChild* pFirst = AddChild(u"First");
  AnsweringChild* pSecond = AddChild(u"Second");
  AnsweringChild* pThird = AddChild(u"Third");
  auto* pWorkspace = m_client.GetWorkspace(0);
  const POINT over = ScreenPoint(pWorkspace, m_client.FindItem(pSecond->GetSafeHwnd())->GetRect().CenterPoint());
  const POINT rest = ScreenPoint(pWorkspace, m_client.FindItem(pFirst->GetSafeHwnd())->GetRect().CenterPoint());
  POINT start{400, 400};
  ::ClientToScreen(m_pFrame->m_hWndMDIClient, &start);
  ASSERT_EQ(ActiveChild(), pThird->GetSafeHwnd());
  {
    // The button goes down on a form's rows, which begin the drag.
    pv::test::MouseMove(start.x, start.y);
    pv::test::MouseDown(pv::test::Button::Left, start.x, start.y);
    pv::test::PumpUntilIdle();
    SlowPointer slow;
    pv::test::MouseMove(over.x, over.y);  // passes over Second
    pv::test::MouseMove(rest.x, rest.y);  // comes to First
    // The pointer rests while the user presses Shift: 200 ms, then 400 ms
    // there.
    pv::test::KeyPress(VK_SHIFT);
    pv::test::KeyPress(VK_SHIFT);
    pv::test::MouseUp(pv::test::Button::Left, rest.x, rest.y);
    COleDataSource source;
    source.CacheGlobalData(CF_TEXT, nullptr);
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY), DROPEFFECT_NONE) << "the tabs take no drop";
    pv::test::PumpUntilIdle();
  }
  EXPECT_EQ(ActiveChild(), pFirst->GetSafeHwnd());
}

}  // namespace
}  // namespace tabclienttest
