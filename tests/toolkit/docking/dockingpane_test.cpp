// The pane itself: titles, tab captions and tab colours.
#include "tests/toolkit/docking/docking_test_support.h"

namespace docktest {
namespace {

// Adds nothing to DockingTest; the tests below work on the manager and frame window it supplies.
class PaneTest : public DockingTest {};

// A child window that answers the tab-colour question with `answer`.
LRESULT CALLBACK ColourAnsweringProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The answer is kept as a window property, so one window class can serve children with different
  // colours. A missing property reads as null and so answers 0, the same as a stored 0.
  if (message == TK_WM_DOCKINGPANE_GETITEMCOLOR)
    return static_cast<LRESULT>(reinterpret_cast<LONG_PTR>(::GetPropW(hwnd, u"answer")));
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// Makes a hidden, zero-sized child of `hwndParent`. The property is set before the handle is
// returned, so the answer is in place by the time a pane can ask for it.
HWND ColourAnsweringChild(HWND hwndParent, COLORREF answer) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ColourAnsweringProc;
  // The class is registered on each call. Once the name exists a further registration fails and
  // the first one stays in use, so the result is not checked.
  wc.lpszClassName = u"DockTestColourChild";
  ::RegisterClassW(&wc);
  HWND hwnd = ::CreateWindowExW(0, u"DockTestColourChild", u"", WS_CHILD, 0, 0, 0, 0, hwndParent, nullptr, nullptr,
                                nullptr);
  ::SetPropW(hwnd, u"answer", reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(answer)));
  return hwnd;
}

TEST_F(PaneTest, ItemColourTable) {
  struct Case {
    const char* what;
    int id;
    COLORREF tabColor;
    bool child;
    COLORREF childAnswer;
    COLORREF expected;
  };
  // All bits set: no RGB() value can equal it, because RGB() leaves the top byte zero.
  const COLORREF automatic = static_cast<COLORREF>(-1);
  // The automatic colour is 0x1000000 plus the id modulo 8, brought into 0 to 7: 4004 gives 4, and
  // -3 gives 5, where C++'s own % would give -3. The last two rows fix the precedence: the pane's
  // own colour, then the child's answer, then the automatic one.
  const Case cases[] = {
      {"4000, child answering 0", 4000, automatic, true, 0, 0x1000000},
      {"4004, no child", 4004, automatic, false, 0, 0x1000004},
      {"-3: the automatic colour of its non-negative remainder", -3, automatic, false, 0, 0x1000005},
      {"-8", -8, automatic, false, 0, 0x1000000},
      {"a tab colour of its own", 4000, RGB(10, 20, 30), true, RGB(1, 1, 1), RGB(10, 20, 30)},
      {"the child's answer", 4000, automatic, true, RGB(1, 2, 3), RGB(1, 2, 3)},
  };
  for (const Case& c : cases) {
    CTKDockingPane* pPane = m_pManager->CreatePane(c.id, PaneRect(), TKDockingDirection::Left);
    // Set even when it is automatic, since id 4000 comes up in several rows with different
    // colours.
    pPane->SetTabColor(c.tabColor);
    if (c.child) pPane->Attach(ColourAnsweringChild(m_hwndFrame, c.childAnswer));
    EXPECT_EQ(pPane->GetItemColor(), c.expected) << c.what;
    // Without a colour of its own or from its window, one of the eight
    // automatic colours, never an RGB value.
    if (c.tabColor == automatic && c.childAnswer == 0) {
      EXPECT_GE(pPane->GetItemColor(), 0x1000000u) << c.what;
      EXPECT_LE(pPane->GetItemColor(), 0x1000007u) << c.what;
    }
  }
}

// The steps build on each other: the last one needs the tab caption that the second one set.
TEST_F(PaneTest, TitlesAndTabCaptions) {
  CTKDockingPane* pPane = m_pManager->CreatePane(4000, PaneRect(), TKDockingDirection::Left);
  pPane->SetTitle(u"Work View");
  EXPECT_EQ(pPane->GetTabCaption(), CString(u"Work View"));
  // The text before the line break becomes the title, the text after it the tab caption. Without a
  // break, as above, one text serves as both.
  pPane->SetTitle(u"Works\nW");
  EXPECT_EQ(pPane->GetTitle(), CString(u"Works"));
  EXPECT_EQ(pPane->GetTabCaption(), CString(u"W"));
  // An empty title clears the title but leaves the earlier tab caption standing.
  pPane->SetTitle(u"");
  EXPECT_EQ(pPane->GetTitle(), CString());
  EXPECT_EQ(pPane->GetTabCaption(), CString(u"W"));
}

TEST_F(PaneTest, TheTabRowShowsTheTabCaptionsAndColours) {
  CTKDockingPane* pWork = m_pManager->CreatePane(4000, PaneRect(), TKDockingDirection::Left);
  CTKDockingPane* pDate = m_pManager->CreatePane(4004, PaneRect(), TKDockingDirection::Right, pWork);
  m_pManager->AttachPane(pDate, pWork);
  pWork->SetTitle(u"Work View");
  pDate->SetTitle(u"Date View\nDates");
  RunLayout();
  CTKDockingPaneTabbedContainer* pContainer = ContainerOf(4000);
  // Stops the test here if a tab is missing, as GetItem(1) is dereferenced below.
  ASSERT_EQ(pContainer->GetItemCount(), 2);
  EXPECT_EQ(pContainer->GetItem(0)->GetCaption(), CString(u"Work View"));
  EXPECT_EQ(pContainer->GetItem(1)->GetCaption(), CString(u"Dates"));
  // The tab shows the short caption, and its tooltip carries the title from before the line break.
  EXPECT_EQ(pContainer->GetItem(1)->GetTooltip(), CString(u"Date View"));
  // The pane attached last is the selected one.
  EXPECT_EQ(pContainer->GetSelectedItem(), pContainer->GetItem(1));
}

}  // namespace
}  // namespace docktest
