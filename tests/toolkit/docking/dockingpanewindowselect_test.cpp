// The pane chooser opened by the docking keyboard hook, driven by scripted
// keys on an MDI frame with docked panes: what it lists and preselects, how
// Tab, Shift+Tab and the arrows move, that releasing Control activates the
// choice, when nothing opens, and its painted lists.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/window/test_input.h"
#include "tests/support/fixture_reset.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanekeyboardhook.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpanepaintmanager.h"
#include "toolkit/docking/dockingpanewindowselect.h"

namespace {

// What the test's own keyboard hook saw of the open chooser at each key,
// before the chooser handled the key (the test's hook runs first: it was
// installed last).
struct ChooserWatch {
  static ChooserWatch* s_pCurrent;
  HHOOK hHook = nullptr;
  // The selection's caption at each key press other than a modifier, and
  // at Control's release: what the keys before it left.
  std::vector<std::string> selected;
  std::vector<std::string> listed;          // the items' captions, when first seen open
  int nColumns = 0;
  CRect rcWindow;
  std::function<void(CTKDockingPaneWindowSelect*)> onControlUp;

  ChooserWatch() {
    s_pCurrent = this;
    hHook = ::SetWindowsHookExW(WH_KEYBOARD, &Proc, nullptr, ::GetCurrentThreadId());
  }
  ~ChooserWatch() {
    ::UnhookWindowsHookEx(hHook);
    s_pCurrent = nullptr;
  }
  static std::string Utf8(const CString& text) {
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i) out += static_cast<char>(text[i]);
    return out;
  }
  static LRESULT Proc(int nCode, WPARAM wParam, LPARAM lParam) {
    ChooserWatch* pWatch = s_pCurrent;
    CTKDockingPaneWindowSelect* pSelect = CTKDockingPaneKeyboardHook::GetThreadHook()->GetWindowSelect();
    if (pWatch && pSelect && nCode == HC_ACTION && pSelect->GetSafeHwnd()) {
      if (pWatch->listed.empty()) {
        for (const auto& pItem : pSelect->GetItems()) pWatch->listed.push_back(Utf8(pSelect->GetItemCaption(pItem.get())));
        pWatch->nColumns = static_cast<int>(pSelect->GetColumns().size());
        pSelect->GetWindowRect(&pWatch->rcWindow);
      }
      const bool bUp = (lParam & (LPARAM(1) << 31)) != 0;
      const bool bModifier = wParam == VK_SHIFT || wParam == VK_CONTROL || wParam == VK_MENU;
      if ((!bUp && !bModifier) || (bUp && wParam == VK_CONTROL)) {
        auto* pItem = pSelect->GetSelectedItem();
        pWatch->selected.push_back(pItem ? Utf8(pSelect->GetItemCaption(pItem)) : "-");
      }
      if (bUp && wParam == VK_CONTROL && pWatch->onControlUp) pWatch->onControlUp(pSelect);
    }
    return ::CallNextHookEx(pWatch ? pWatch->hHook : nullptr, nCode, wParam, lParam);
  }
};
ChooserWatch* ChooserWatch::s_pCurrent = nullptr;

// Counts the choosers made (through the manager's window-select class).
class CountingWindowSelect : public CTKDockingPaneWindowSelect {
  DECLARE_DYNCREATE(CountingWindowSelect)
 public:
  static int s_nMade;
  CountingWindowSelect() { ++s_nMade; }
};
int CountingWindowSelect::s_nMade = 0;
IMPLEMENT_DYNCREATE(CountingWindowSelect, CTKDockingPaneWindowSelect)

LRESULT FocusableProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcW(hWnd, message, wParam, lParam);
}

class WindowSelectTest : public ::testing::Test {
 protected:
  WindowSelectTest() {
    pvtest::ResetDesktop();
    pv::test::SetScreen(1280, 800, 40);
    CountingWindowSelect::s_nMade = 0;
    m_pFrame = new CMDIFrameWnd();
    EXPECT_TRUE(m_pFrame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 50, 1000, 700)));
    m_hwndFrame = m_pFrame->GetSafeHwnd();
    m_pManager = std::make_unique<CTKDockingPaneManager>();
    EXPECT_TRUE(m_pManager->InstallDockingPanes(m_pFrame));
    m_pManager->SetTheme(TKDockingPaneTheme::Office2007Word);
    m_pManager->m_pWindowSelectClass = RUNTIME_CLASS(CountingWindowSelect);
  }
  ~WindowSelectTest() override {
    m_pManager.reset();
    if (::IsWindow(m_hwndFrame)) m_pFrame->DestroyWindow();
    pvtest::ResetDesktop();
  }

  HWND MakePaneWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &FocusableProc;
    wc.lpszClassName = u"DockSelectChild";
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    ::RegisterClassW(&wc);
    return ::CreateWindowExW(0, u"DockSelectChild", u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hwndFrame, nullptr,
                             nullptr, nullptr);
  }
  CTKDockingPane* AddPane(int nID, const char16_t* title, CTKDockingPaneBase* pNeighbour = nullptr) {
    CTKDockingPane* pPane = m_pManager->CreatePane(nID, CRect(0, 0, 200, 150),
                                                   pNeighbour ? TKDockingDirection::Bottom : TKDockingDirection::Left,
                                                   pNeighbour);
    pPane->SetTitle(title);
    pPane->Attach(MakePaneWindow());
    return pPane;
  }
  // Children "A", "B", ... made in order: the last one made is active and
  // on top.
  void AddDocuments(int nCount) {
    for (int i = 0; i < nCount; ++i) {
      auto* pChild = new CMDIChildWnd();
      const char16_t name[2] = {static_cast<char16_t>(u'A' + i), 0};
      ASSERT_TRUE(pChild->Create(nullptr, name, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault,
                                 m_pFrame));
      m_children.push_back(pChild->GetSafeHwnd());
    }
    m_pFrame->RecalcLayout();
    Idle();
  }
  void FocusDocument() {
    ::SetActiveWindow(m_hwndFrame);
    CMDIChildWnd* pActive = m_pFrame->MDIGetActive();
    ASSERT_NE(pActive, nullptr);
    ::SetFocus(pActive->GetSafeHwnd());
    pv::test::PumpUntilIdle();
  }
  std::string ActiveDocument() const {
    CMDIChildWnd* pActive = m_pFrame->MDIGetActive();
    if (!pActive) return "-";
    CString text;
    pActive->GetWindowText(text);
    return ChooserWatch::Utf8(text);
  }
  // Holds Control, presses the keys (each down and up; VK_SHIFT in the
  // list toggles Shift), releases Control, and runs everything.
  void ControlKeys(const std::vector<UINT>& keys) {
    pv::test::KeyDown(VK_CONTROL);
    bool bShift = false;
    for (UINT vk : keys) {
      if (vk == VK_SHIFT) {
        bShift = !bShift;
        bShift ? pv::test::KeyDown(VK_SHIFT) : pv::test::KeyUp(VK_SHIFT);
        continue;
      }
      pv::test::KeyPress(vk);
    }
    if (bShift) pv::test::KeyUp(VK_SHIFT);
    pv::test::KeyUp(VK_CONTROL);
    Idle();
  }
  // Runs the queue, then the frame's idle time (the manager follows the focus).
  void Idle() {
    pv::test::PumpUntilIdle();
    m_pManager->SendMessage(WM_IDLEUPDATECMDUI);
  }

  CMDIFrameWnd* m_pFrame = nullptr;
  HWND m_hwndFrame = nullptr;
  std::unique_ptr<CTKDockingPaneManager> m_pManager;
  std::vector<HWND> m_children;
};

using Strings = std::vector<std::string>;

TEST_F(WindowSelectTest, CtrlTabPreselectsThePreviousDocumentAndReleasingControlActivatesIt) {
  AddDocuments(3);
  m_pManager->SetKeyboardOptions(kTKDockingPaneKeyChooseDocument);
  FocusDocument();
  ASSERT_EQ(ActiveDocument(), "C");
  ChooserWatch watch;
  ControlKeys({VK_TAB});
  EXPECT_EQ(CountingWindowSelect::s_nMade, 1);
  EXPECT_EQ(watch.listed, (Strings{"C", "B", "A"})) << "the active document, then the others in z-order";
  EXPECT_EQ(watch.selected, (Strings{"B"}));
  EXPECT_EQ(ActiveDocument(), "B");
  EXPECT_EQ(::GetFocus(), m_pFrame->MDIGetActive()->GetSafeHwnd());
  EXPECT_EQ(CTKDockingPaneKeyboardHook::GetThreadHook()->GetWindowSelect(), nullptr);
  EXPECT_TRUE(::IsWindowEnabled(m_hwndFrame));
}

TEST_F(WindowSelectTest, ASingleDocumentIsShownSelectedAndStaysActive) {
  AddDocuments(1);
  m_pManager->SetKeyboardOptions(kTKDockingPaneKeyChooseDocument);
  FocusDocument();
  const HWND hwndFocus = ::GetFocus();
  ChooserWatch watch;
  ControlKeys({VK_TAB});
  EXPECT_EQ(CountingWindowSelect::s_nMade, 1);
  EXPECT_EQ(watch.listed, (Strings{"A"}));
  EXPECT_EQ(watch.selected, (Strings{"A"}));
  EXPECT_EQ(ActiveDocument(), "A");
  EXPECT_EQ(::GetFocus(), hwndFocus);
}

TEST_F(WindowSelectTest, CtrlShiftTabPreselectsTheLastItem) {
  AddDocuments(4);
  m_pManager->SetKeyboardOptions(kTKDockingPaneKeyChooseDocument);
  FocusDocument();
  ChooserWatch watch;
  ControlKeys({VK_SHIFT, VK_TAB, VK_SHIFT});
  ASSERT_FALSE(watch.selected.empty());
  EXPECT_EQ(watch.selected.front(), "A");
  EXPECT_EQ(ActiveDocument(), "A");
}

TEST_F(WindowSelectTest, ASecondCtrlTabMovesInsteadOfOpeningAnother) {
  AddDocuments(3);
  m_pManager->SetKeyboardOptions(kTKDockingPaneKeyChooseDocument);
  FocusDocument();
  ChooserWatch watch;
  ControlKeys({VK_TAB, VK_TAB});
  EXPECT_EQ(CountingWindowSelect::s_nMade, 1);
  EXPECT_EQ(watch.selected, (Strings{"B", "A"}));
  EXPECT_EQ(ActiveDocument(), "A");
}

// Control held down repeats its key press: the open chooser neither moves
// nor accepts on it (nor on Shift), only releasing Control accepts.
TEST_F(WindowSelectTest, HeldModifiersRepeatingDoNotAccept) {
  AddDocuments(3);
  m_pManager->SetKeyboardOptions(kTKDockingPaneKeyChooseDocument);
  FocusDocument();
  ChooserWatch watch;
  pv::test::KeyDown(VK_CONTROL);
  pv::test::KeyPress(VK_TAB);
  pv::test::KeyDown(VK_CONTROL);  // the repeat
  pv::test::KeyDown(VK_SHIFT);
  pv::test::KeyUp(VK_SHIFT);
  pv::test::KeyPress(VK_TAB);
  pv::test::KeyUp(VK_CONTROL);
  Idle();
  EXPECT_EQ(CountingWindowSelect::s_nMade, 1);
  EXPECT_EQ(watch.selected, (Strings{"B", "A"})) << "still open at the second Tab";
  EXPECT_EQ(ActiveDocument(), "A");
}

// The program quitting while the chooser is open ends it cancelled and
// leaves the quit for the program's own loop.
TEST_F(WindowSelectTest, QuitWhileOpenCancelsAndIsPostedAgain) {
  AddDocuments(3);
  m_pManager->SetKeyboardOptions(kTKDockingPaneKeyChooseDocument);
  FocusDocument();
  pv::test::KeyDown(VK_CONTROL);
  pv::test::KeyPress(VK_TAB);
  ::PostQuitMessage(5);
  pv::test::PumpUntilIdle();
  int nCode = 0;
  EXPECT_TRUE(pv::test::TakeQuit(&nCode));
  EXPECT_EQ(nCode, 5);
  EXPECT_EQ(CountingWindowSelect::s_nMade, 1);
  EXPECT_EQ(CTKDockingPaneKeyboardHook::GetThreadHook()->GetWindowSelect(), nullptr);
  EXPECT_EQ(ActiveDocument(), "C") << "nothing activated";
  EXPECT_TRUE(::IsWindowEnabled(m_hwndFrame));
  pv::test::KeyUp(VK_CONTROL);
  Idle();
}

// Two panes and three documents: items One, Two | C, B, A. Each row is a
// key pressed with Control held and the selection it leaves.
TEST_F(WindowSelectTest, TabShiftTabAndArrowsWrap) {
  CTKDockingPane* pOne = AddPane(100, u"One");
  AddPane(101, u"Two", pOne);
  AddDocuments(3);
  m_pManager->SetKeyboardOptions(kTKDockingPaneKeyChooseDocument);
  FocusDocument();
  struct Step {
    std::vector<UINT> keys;
    const char* after;
  };
  const std::vector<Step> steps = {
      {{VK_TAB}, "B"},                       // opens on the previous document
      {{VK_TAB}, "A"},
      {{VK_TAB}, "C"},                       // after the last item: the first document
      {{VK_SHIFT, VK_TAB, VK_SHIFT}, "A"},   // before the first document: the last item
      {{VK_DOWN}, "One"},                    // down from the last: the first
      {{VK_UP}, "A"},                        // up from the first: the last
      {{VK_UP}, "B"},
      {{VK_UP}, "C"},
      {{VK_UP}, "Two"},
      {{VK_TAB}, "One"},                     // after the last pane: the first pane
      {{VK_SHIFT, VK_TAB, VK_SHIFT}, "Two"}, // before the first pane: the last pane
      {{VK_RIGHT}, "B"},                     // the same row of the next column
      {{VK_RIGHT}, "Two"},                   // wrapping to the first column
      {{VK_LEFT}, "B"},
      {{VK_DOWN}, "A"},
      {{VK_LEFT}, "Two"},                    // row 2 has no pane: the column's last
  };
  std::vector<UINT> keys;
  Strings expected;
  for (const Step& step : steps) {
    keys.insert(keys.end(), step.keys.begin(), step.keys.end());
    expected.push_back(step.after);
  }
  ChooserWatch watch;
  ControlKeys(keys);
  EXPECT_EQ(watch.listed, (Strings{"One", "Two", "C", "B", "A"}));
  // The first Tab opens the chooser: from the second key on, the watch
  // reads what each step left.
  EXPECT_EQ(watch.selected, expected);
  EXPECT_EQ(m_pManager->GetActivePane(), m_pManager->FindPane(101)) << "releasing Control shows the chosen pane";
}

TEST_F(WindowSelectTest, NothingOpensForADisabledSiteOrWithoutTheOption) {
  AddDocuments(3);
  FocusDocument();
  ControlKeys({VK_TAB});
  EXPECT_EQ(CountingWindowSelect::s_nMade, 0) << "no keyboard options";
  EXPECT_FALSE(CTKDockingPaneKeyboardHook::GetThreadHook()->IsHookInstalled());

  m_pManager->SetKeyboardOptions(kTKDockingPaneKeyChoosePane);
  EXPECT_TRUE(CTKDockingPaneKeyboardHook::GetThreadHook()->IsHookInstalled());
  ControlKeys({VK_TAB});
  EXPECT_EQ(CountingWindowSelect::s_nMade, 0) << "Ctrl+Tab needs the document option";

  m_pManager->SetKeyboardOptions(kTKDockingPaneKeyChooseDocument);
  ::EnableWindow(m_hwndFrame, FALSE);  // a modal dialog is up
  ControlKeys({VK_TAB});
  EXPECT_EQ(CountingWindowSelect::s_nMade, 0) << "a disabled site";
  ::EnableWindow(m_hwndFrame, TRUE);

  m_pManager->SetKeyboardOptions(0);
  EXPECT_FALSE(CTKDockingPaneKeyboardHook::GetThreadHook()->IsHookInstalled());
  EXPECT_EQ(CTKDockingPaneKeyboardHook::GetThreadHook()->GetSiteCount(), 0);
}

TEST_F(WindowSelectTest, DisabledPanesAndHiddenOrDisabledChildrenAreNotListed) {
  CTKDockingPane* pOne = AddPane(100, u"One");
  CTKDockingPane* pTwo = AddPane(101, u"Two", pOne);
  AddPane(102, u"Three", pTwo);
  AddDocuments(4);
  m_pManager->FindPane(101)->SetEnabledState(TKDockingPaneEnabledActions);  // lacks the client bit
  ::ShowWindow(m_children[1], SW_HIDE);   // B
  ::EnableWindow(m_children[0], FALSE);   // A
  m_pManager->SetKeyboardOptions(kTKDockingPaneKeyChooseDocument);
  FocusDocument();
  ChooserWatch watch;
  ControlKeys({VK_TAB});
  EXPECT_EQ(watch.listed, (Strings{"One", "Three", "D", "C"}));
  EXPECT_EQ(ActiveDocument(), "C");
}

TEST_F(WindowSelectTest, TheChooserIsTwoColumnsWideAndSixteenDocumentsTakeASecondColumn) {
  struct Case {
    int nDocuments;
    int nColumns;
  };
  for (const Case& c : {Case{3, 1}, Case{15, 1}, Case{16, 2}}) {
    SCOPED_TRACE(c.nDocuments);
    for (HWND hChild : m_children) ::DestroyWindow(hChild);
    m_children.clear();
    AddDocuments(c.nDocuments);
    m_pManager->SetKeyboardOptions(kTKDockingPaneKeyChooseDocument);
    FocusDocument();
    ChooserWatch watch;
    int nRowHeight = 0;
    watch.onControlUp = [&](CTKDockingPaneWindowSelect* pSelect) { nRowHeight = pSelect->GetRowHeight(); };
    ControlKeys({VK_TAB});
    EXPECT_EQ(watch.nColumns, c.nColumns);
    EXPECT_EQ(watch.rcWindow.Width(), 2 * 175 + 4) << "at least two columns wide";
    const int nRows = c.nDocuments > 15 ? 15 : c.nDocuments;
    EXPECT_EQ(watch.rcWindow.Height(), (nRowHeight + 1) * nRows + nRowHeight + 123);
  }
}

TEST_F(WindowSelectTest, ThePanesKeyMovesFromTheActivePane) {
  CTKDockingPane* pOne = AddPane(100, u"One");
  AddPane(101, u"Two", pOne);
  AddPane(102, u"Three", pOne);
  AddDocuments(2);
  m_pManager->SetKeyboardOptions(kTKDockingPaneKeyChoosePane | kTKDockingPaneKeyChooseDocument);
  m_pManager->ShowPane(m_pManager->FindPane(102), TRUE);
  Idle();
  ASSERT_EQ(m_pManager->GetActivePane(), m_pManager->FindPane(102));
  ChooserWatch watch;
  // Alt+F7 opens on the pane after the active one, a second Alt+F7 moves
  // on; Enter accepts.
  pv::test::KeyDown(VK_MENU);
  pv::test::KeyPress(VK_F7);
  pv::test::KeyPress(VK_F7);
  pv::test::KeyUp(VK_MENU);
  pv::test::KeyPress(VK_RETURN);
  Idle();
  EXPECT_EQ(CountingWindowSelect::s_nMade, 1);
  EXPECT_EQ(watch.listed, (Strings{"One", "Two", "Three", "B", "A"}));
  EXPECT_EQ(watch.selected, (Strings{"One", "Two"})) << "after the active last pane: the first";
  EXPECT_EQ(m_pManager->GetActivePane(), m_pManager->FindPane(101));
}

// The chooser paints its frame, the titles, the selected item in colour 31
// framed in 32, the others' captions, and the detail box.
TEST_F(WindowSelectTest, TheChooserPaintsItsLists) {
  CTKDockingPane* pOne = AddPane(100, u"One");
  AddPane(101, u"Two", pOne);
  AddDocuments(3);
  m_pManager->SetKeyboardOptions(kTKDockingPaneKeyChooseDocument);
  FocusDocument();
  CTKDockingPanePaintManager* pLook = m_pManager->GetPaintManager();
  const COLORREF clrFill = pLook->GetColor(31) & 0xFFFFFF;
  const COLORREF clrFrame = pLook->GetColor(32) & 0xFFFFFF;
  const COLORREF clrFace = ::GetSysColor(COLOR_BTNFACE) & 0xFFFFFF;
  ASSERT_NE(clrFill, clrFace);
  ChooserWatch watch;
  bool bChecked = false;
  watch.onControlUp = [&](CTKDockingPaneWindowSelect* pSelect) {
    const HWND hWnd = pSelect->GetSafeHwnd();
    ::UpdateWindow(hWnd);
    auto pixel = [&](int x, int y) { return pv::test::WindowPixel(hWnd, x, y) & 0xFFFFFF; };
    CRect rc;
    ::GetClientRect(hWnd, &rc);
    const int nRow = pSelect->GetRowHeight();
    auto* pSelected = pSelect->GetSelectedItem();
    ASSERT_NE(pSelected, nullptr);
    // B: the second document, column 1 row 1.
    const CRect rcItem(9 + 175, nRow + 13 + (nRow + 1), 9 + 175 + 163, nRow + 13 + (nRow + 1) + nRow);
    EXPECT_EQ(pSelected->rc, rcItem);
    EXPECT_EQ(pixel(0, 0), clrFrame) << "the window's frame";
    EXPECT_EQ(pixel(rc.right - 1, rc.bottom / 2), clrFrame);
    EXPECT_EQ(pixel(rcItem.left, rcItem.CenterPoint().y), clrFrame) << "the selected item's frame";
    EXPECT_EQ(pixel(rcItem.right - 3, rcItem.CenterPoint().y), clrFill) << "the selected item's fill";
    EXPECT_EQ(pixel(11, rc.bottom - 100 + 30), clrFrame) << "the detail box";
    auto inked = [&](CRect area) {
      int n = 0;
      for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
          if (pixel(x, y) != clrFace) ++n;
      return n;
    };
    EXPECT_GT(inked(CRect(9, 1, 172, nRow + 12)), 20) << "Active Tool Windows";
    EXPECT_GT(inked(CRect(185, 1, 348, nRow + 12)), 20) << "Active Files";
    EXPECT_GT(inked(CRect(9 + 16 + 7, nRow + 13, 172, 2 * nRow + 13)), 5) << "the first pane's caption";
    EXPECT_GT(inked(CRect(26, rc.bottom - 87, rc.right - 26, rc.bottom - 60)), 5) << "the selected item's caption";
    const int nListBottom = nRow + 13 + 3 * (nRow + 1);
    EXPECT_EQ(inked(CRect(9, nListBottom, rc.right - 12, rc.bottom - 100)), 0) << "nothing between list and box";
    bChecked = true;
  };
  ControlKeys({VK_TAB});
  EXPECT_TRUE(bChecked);
}

TEST_F(WindowSelectTest, ADestroyedSiteLeavesTheHook) {
  AddDocuments(1);
  m_pManager->SetKeyboardOptions(kTKDockingPaneKeyChooseDocument | kTKDockingPaneKeyNextPane);
  EXPECT_EQ(CTKDockingPaneKeyboardHook::GetThreadHook()->GetSiteCount(), 1);
  m_pFrame->DestroyWindow();
  EXPECT_EQ(CTKDockingPaneKeyboardHook::GetThreadHook()->GetSiteCount(), 0);
  EXPECT_FALSE(CTKDockingPaneKeyboardHook::GetThreadHook()->IsHookInstalled());
  EXPECT_EQ(m_pManager->GetKeyboardOptions(), 0u);
}

}  // namespace
