// The MDI tab client's groups: their layout, the splitter, dropping a tab
// into another or a new group (with the outline on the screen), the group
// commands and groups that empty.
#include <cmath>
#include <functional>

#include "platform/window/screenoutline.h"
#include "tests/toolkit/tabmanager/tabclient_support.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/tabmanager/tabmanagerres.h"

namespace tabclienttest {
namespace {

using CWorkspace = CTKTabClientWnd::CWorkspace;

// Most tests build one or two groups from plain children, drive them through m_client or simulated
// mouse input, and end with ExpectSane(). The children are kept in m_pA, m_pB and m_pC so that
// helpers and the lambdas of GroupCommandsEnabling can hand them back to the test.
class TabGroupsTest : public TabClientFixture {
 public:
  TabGroupsTest() : TabClientFixture(TRUE) {}

  // Lays the groups out in a client of that width and height, as the
  // frame's layout does.
  void LayOut(int cx, int cy) {
    // The rectangle starts at 0,0, so tests can state group rectangles as plain numbers in the MDI
    // client's coordinates, whatever size the real frame has.
    CRect rc(0, 0, cx, cy);
    m_client.CalcWindowRect(&rc);
  }
  // Three children; the first two in one group, the third moved into a
  // new group beside them.
  void TwoGroups(BOOL bStacked = FALSE) {
    m_pA = AddChild(u"A");
    m_pB = AddChild(u"B");
    m_pC = AddChild(u"C");
    // The target is the group C is already in; the New kinds split a new group off it. A and B
    // stay in group 0 and C, added last and therefore active, ends up alone in group 1. Several
    // tests rely on exactly this arrangement.
    m_client.MoveItem(m_client.FindItem(m_pC->GetSafeHwnd()), m_client.GetWorkspace(0),
                      bStacked ? TKTabDropKind::NewStacked : TKTabDropKind::NewSideBySide);
    pv::test::PumpUntilIdle();
    // ASSERT_EQ compiles only in a function that returns void, so the children come back through
    // the members.
    ASSERT_EQ(m_client.GetWorkspaceCount(), 2);
  }
  // Every group's children lie in its client area; a tab is in exactly
  // one group.
  void ExpectSane() {
#ifndef NDEBUG
    // CheckInvariants() reports a broken rule as text, so a failure prints what is wrong. It is
    // only called in builds without NDEBUG.
    EXPECT_EQ(m_client.CheckInvariants(), "");
#endif
    for (int i = 0; i < m_client.GetWorkspaceCount(); ++i) {
      CWorkspace* pWorkspace = m_client.GetWorkspace(i);
      EXPECT_GT(pWorkspace->GetChildCount(), 0) << "an empty group stays";
      for (int j = 0; j < pWorkspace->GetItemCount(); ++j) {
        CTKTabManagerItem* pItem = pWorkspace->GetItem(j);
        // Looking the handle up again proves the tab is unique: if two groups held a tab for the
        // same window, FindItem() would return one of them and the comparison would fail for the
        // other.
        EXPECT_EQ(m_client.FindItem(pItem->GetHandle()), pItem);
        EXPECT_EQ(pItem->GetTabManager(), pWorkspace);
      }
    }
  }
  // Gives null when the child has no tab in the client. The cast relies on each item's manager
  // being the workspace that holds it, which ExpectSane() checks.
  CWorkspace* GroupOf(CWnd* pChild) const {
    CTKTabManagerItem* pItem = m_client.FindItem(pChild->GetSafeHwnd());
    return pItem ? static_cast<CWorkspace*>(pItem->GetTabManager()) : nullptr;
  }

  AnsweringChild* m_pA = nullptr;
  AnsweringChild* m_pB = nullptr;
  AnsweringChild* m_pC = nullptr;
};

TEST_F(TabGroupsTest, ChildrenLoseCaptionAndFrame) {
  AnsweringChild* pChild = AddChild(u"Form");
  const LONG_PTR style = ::GetWindowLongPtrW(pChild->GetSafeHwnd(), GWL_STYLE);
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so this fails if either of them is
  // left.
  EXPECT_FALSE(style & WS_CAPTION);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_FALSE(style & WS_SYSMENU);
  // The form fills its group's client area.
  CRect rcChild;
  ::GetWindowRect(pChild->GetSafeHwnd(), &rcChild);
  ::ScreenToClient(m_pFrame->m_hWndMDIClient, reinterpret_cast<POINT*>(&rcChild.left));
  ::ScreenToClient(m_pFrame->m_hWndMDIClient, reinterpret_cast<POINT*>(&rcChild.right));
  // Both corners were converted from the screen first, because the group's rectangles are in the
  // MDI client's coordinates.
  EXPECT_EQ(rcChild, m_client.GetWorkspace(0)->GetClientRect());
  // RegisterWindowMessageW gives the same number for the same string throughout the session, so
  // the test reaches the client's handler by name alone. The client has to answer 1.
  EXPECT_EQ(::SendMessage(m_pFrame->m_hWndMDIClient, ::RegisterWindowMessageW(u"WM_SKINFRAMEWORK_QUERYSTATE"), 0, 0), 1);
}

TEST_F(TabGroupsTest, LayoutSharesTheLengthAndMirrorsRightToLeft) {
  TwoGroups();
  struct LayoutCase {
    double a, b;
    BOOL bRTL;
    CRect first, splitter, second;
  } cases[] = {
      {100, 100, FALSE, {0, 0, 200, 300}, {200, 0, 205, 300}, {205, 0, 405, 300}},
      {300, 100, FALSE, {0, 0, 300, 300}, {300, 0, 305, 300}, {305, 0, 405, 300}},
      {100, 100, TRUE, {205, 0, 405, 300}, {200, 0, 205, 300}, {0, 0, 200, 300}},
  };
  // Of the 405 px, 5 go to the splitter and 400 are shared in proportion to m_dSize. Shares of 100
  // and 100 give 200 px each, 300 and 100 give 300 and 100. Right to left, group 0 takes the right
  // end, 205 to 405, and group 1 starts at 0.
  for (const LayoutCase& c : cases) {
    // m_dSize is a relative share and not a pixel width, so only the ratio between the groups
    // matters here.
    m_client.GetWorkspace(0)->m_dSize = c.a;
    m_client.GetWorkspace(1)->m_dSize = c.b;
    m_client.SetLayoutRTL(c.bRTL);
    LayOut(405, 300);
    EXPECT_EQ(m_client.GetWorkspace(0)->GetControlRect(), c.first) << c.a << " " << c.bRTL;
    EXPECT_EQ(m_client.GetWorkspace(0)->m_rcSplitter, c.splitter) << c.a << " " << c.bRTL;
    EXPECT_EQ(m_client.GetWorkspace(1)->GetControlRect(), c.second) << c.a << " " << c.bRTL;
    // A splitter is kept by the group before it, so the last group has none.
    EXPECT_TRUE(m_client.GetWorkspace(1)->m_rcSplitter.IsRectEmpty());
  }
  // The last case leaves the client mirrored.
  m_client.SetLayoutRTL(FALSE);
}

TEST_F(TabGroupsTest, SplitterDraggedToTheMiddleSharesEqually) {
  TwoGroups();
  // Both tracker settings have to end with the same shares once the button is up.
  for (BOOL bTracker : {TRUE, FALSE}) {
    m_client.SetSplitterTracker(bTracker);
    // The shares are set unequal again on each pass. The first drag leaves them equal, and a
    // second drag from there would prove nothing.
    m_client.GetWorkspace(0)->m_dSize = 300;
    m_client.GetWorkspace(1)->m_dSize = 100;
    // The splitter's rectangle follows the new shares only after a layout, and the drag below
    // starts from that rectangle.
    m_pFrame->RecalcLayout();
    pv::test::PumpUntilIdle();
    CRect rcClient;
    ::GetClientRect(m_pFrame->m_hWndMDIClient, &rcClient);
    const CRect rcSplitter = m_client.GetWorkspace(0)->m_rcSplitter;
    ASSERT_FALSE(rcSplitter.IsRectEmpty());
    // The splitter's left edge to the middle of the two groups.
    const int nMiddle = (rcClient.Width() - m_client.GetSplitterWidth()) / 2;
    // The 2 px put the press inside the splitter rather than on its edge. The same 2 px at the
    // target cancel out, so the splitter's left edge lands on nMiddle.
    POINT from{rcSplitter.left + 2, rcSplitter.top + 100}, to{nMiddle + 2, rcSplitter.top + 100};
    ::ClientToScreen(m_pFrame->m_hWndMDIClient, &from);
    ::ClientToScreen(m_pFrame->m_hWndMDIClient, &to);
    pv::test::MouseMove(from.x, from.y);
    pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
    pv::test::MouseMove((from.x + to.x) / 2, to.y);
    pv::test::MouseMove(to.x, to.y);
    pv::test::MouseUp(pv::test::Button::Left, to.x, to.y);
    pv::test::PumpUntilIdle();
    // One unit of tolerance covers a client whose remaining width is odd and cannot be halved in
    // whole pixels.
    EXPECT_NEAR(m_client.GetWorkspace(0)->m_dSize, m_client.GetWorkspace(1)->m_dSize, 1.0) << bTracker;
    EXPECT_NEAR(m_client.GetWorkspace(0)->GetControlRect().Width(), m_client.GetWorkspace(1)->GetControlRect().Width(),
                1)
        << bTracker;
    ExpectSane();
  }
}

TEST_F(TabGroupsTest, ASplitterOverAClientOfNoLengthChangesNothing) {
  TwoGroups(TRUE);
  // The frame squeezed until the stacked groups have no height left: only
  // the splitter remains, and a drag on it shares out no length.
  CRect rcFrame, rcClient;
  ::GetWindowRect(m_hwndFrame, &rcFrame);
  ::GetClientRect(m_pFrame->m_hWndMDIClient, &rcClient);
  ::SetWindowPos(m_hwndFrame, nullptr, 0, 0, rcFrame.Width(), rcFrame.Height() - rcClient.Height() + m_client.GetSplitterWidth(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_pFrame->RecalcLayout();
  pv::test::PumpUntilIdle();
  ::GetClientRect(m_pFrame->m_hWndMDIClient, &rcClient);
  // The frame lost the client's height less the splitter's width: a client 300 px high with a 5 px
  // splitter makes it 295 px shorter. The assertion makes sure the frame really accepted that
  // size, since otherwise the groups would still have height to share.
  ASSERT_EQ(rcClient.Height(), m_client.GetSplitterWidth());
  const CRect rcSplitter = m_client.GetWorkspace(0)->m_rcSplitter;
  ASSERT_FALSE(rcSplitter.IsRectEmpty());
  for (BOOL bTracker : {TRUE, FALSE}) {
    m_client.SetSplitterTracker(bTracker);
    POINT from{rcSplitter.CenterPoint().x, rcSplitter.top + 1}, to{from.x + 3, rcSplitter.top + 3};
    ::ClientToScreen(m_pFrame->m_hWndMDIClient, &from);
    ::ClientToScreen(m_pFrame->m_hWndMDIClient, &to);
    pv::test::MouseMove(from.x, from.y);
    pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
    pv::test::MouseMove(to.x, to.y);
    pv::test::MouseUp(pv::test::Button::Left, to.x, to.y);
    pv::test::PumpUntilIdle();
    for (int i = 0; i < 2; ++i) {
      // With no length to share, a division by the groups' total would give infinity or NaN, and
      // such a share would carry over into later layouts.
      EXPECT_TRUE(std::isfinite(m_client.GetWorkspace(i)->m_dSize)) << bTracker;
      EXPECT_GE(m_client.GetWorkspace(i)->m_dSize, 0.0) << bTracker;
    }
  }
  ExpectSane();
}

TEST_F(TabGroupsTest, DropTargets) {
  m_pA = AddChild(u"A");
  m_pB = AddChild(u"B");
  // With one group in 400 by 300 there is no splitter, so the group covers the whole client and
  // the edges in the table below follow from that size.
  LayOut(400, 300);
  CWorkspace* pGroup = m_client.GetWorkspace(0);
  CTKTabManagerItem* pItem = m_client.FindItem(m_pB->GetSafeHwnd());
  const CRect rc = pGroup->GetControlRect();
  const CRect rcHeader = pGroup->GetHeaderRect();
  struct DropCase {
    const char* what;
    CPoint pt;
    TKTabDropKind kind;
    CRect marker;
  } cases[] = {
      {"header", {rcHeader.left + 5, rcHeader.CenterPoint().y}, TKTabDropKind::MoveInto, rc},
      {"lower 29 px", {rc.CenterPoint().x - 40, rc.bottom - 29}, TKTabDropKind::NewStacked,
       {rc.left, rc.top + rc.Height() / 2, rc.right, rc.bottom}},
      {"lower edge", {rc.CenterPoint().x - 40, rc.bottom - 1}, TKTabDropKind::NewStacked,
       {rc.left, rc.top + rc.Height() / 2, rc.right, rc.bottom}},
      {"30 px up is the middle", {rc.CenterPoint().x - 40, rc.bottom - 30}, TKTabDropKind::Menu, {}},
      {"right 29 px", {rc.right - 29, rc.CenterPoint().y}, TKTabDropKind::NewSideBySide,
       {rc.left + rc.Width() / 2, rc.top, rc.right, rc.bottom}},
      {"middle", rc.CenterPoint(), TKTabDropKind::Menu, {}},
      {"outside the client", {-5, rc.CenterPoint().y}, TKTabDropKind::None, {}},
  };
  // The bands at the lower and right edges are 29 px deep: in a group 300 px high, y 271 makes a
  // stacked group and y 270 already gives the menu. The marker is the half the new group would
  // take, here 0,150 to 400,300 for the lower edge. The lower points lie 40 px left of the centre,
  // well away from the right band. Menu and None come with an empty marker.
  for (const DropCase& c : cases) {
    CWorkspace* pTarget = nullptr;
    CRect rcMarker;
    EXPECT_EQ(m_client.HitTestDropTarget(pItem, c.pt, &pTarget, &rcMarker), c.kind) << c.what;
    EXPECT_EQ(rcMarker, c.marker) << c.what;
  }
  // A group's only tab makes no new group from itself.
  AnsweringChild* pOnly = AddChild(u"Only");
  // Splitting the tab off gives it a group of its own, which is the state the next check needs.
  m_client.MoveItem(m_client.FindItem(pOnly->GetSafeHwnd()), pGroup, TKTabDropKind::NewSideBySide);
  LayOut(400, 300);
  CWorkspace* pOwn = GroupOf(pOnly);
  ASSERT_NE(pOwn, pGroup);
  const CRect rcOwn = pOwn->GetControlRect();
  // The point is 5 px from the right edge, inside the band that gives NewSideBySide for a group
  // with two tabs. Splitting a lone tab off would only recreate its group, so the answer is Menu.
  // Both output pointers may be null.
  EXPECT_EQ(m_client.HitTestDropTarget(m_client.FindItem(pOnly->GetSafeHwnd()),
                                       CPoint(rcOwn.right - 5, rcOwn.CenterPoint().y), nullptr, nullptr),
            TKTabDropKind::Menu);
}

// Looks at the outline on the screen whenever the drag loop takes the
// button's release.
struct OutlineAtRelease {
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* pMsg = reinterpret_cast<const MSG*>(lParam);
    // A negative code must go straight to CallNextHookEx. The capture check limits the look to a
    // release that ends a drag, not any other click.
    if (code >= 0 && pMsg && pMsg->message == WM_LBUTTONUP && ::GetCapture()) {
      s_bShown = pv::GetScreenOutline(&s_rcShown);
      if (s_bShown) s_clrCorner = pv::test::WindowPixel(pv::ScreenOutlineWindow(), 0, 0);
    }
    return ::CallNextHookEx(s_hook, code, wParam, lParam);
  }
  OutlineAtRelease() {
    // A hook procedure is a plain function without an object, so the results live in statics. They
    // outlast the object and must be reset for each use.
    s_bShown = FALSE;
    s_rcShown = RECT{};
    // A WH_GETMESSAGE hook runs when a message is taken from the queue, before it is dispatched.
    // The outline is therefore seen before the release is handled and the drop erases it. Only
    // this thread is hooked, so no module handle is needed.
    s_hook = ::SetWindowsHookExW(WH_GETMESSAGE, Hook, nullptr, ::GetCurrentThreadId());
  }
  ~OutlineAtRelease() { ::UnhookWindowsHookEx(s_hook); }
  static inline HHOOK s_hook = nullptr;
  static inline BOOL s_bShown = FALSE;
  static inline RECT s_rcShown{};
  static inline COLORREF s_clrCorner = 0;
};

TEST_F(TabGroupsTest, TabDraggedToTheLowerEdgeMakesAStackedGroupWithTheOutlineShown) {
  m_pA = AddChild(u"A");
  m_pB = AddChild(u"B");
  CWorkspace* pGroup = m_client.GetWorkspace(0);
  pGroup->m_dSize = 100;
  CTKTabManagerItem* pItem = m_client.FindItem(m_pB->GetSafeHwnd());
  const CRect rc = pGroup->GetControlRect();
  POINT from = ScreenPoint(pGroup, pItem->GetRect().CenterPoint());
  // 10 px above the lower edge is well inside the band that makes a stacked group.
  POINT to = ScreenPoint(pGroup, CPoint(rc.CenterPoint().x, rc.bottom - 10));
  CRect rcExpected(rc.left, rc.top + rc.Height() / 2, rc.right, rc.bottom);
  ::ClientToScreen(m_pFrame->m_hWndMDIClient, reinterpret_cast<POINT*>(&rcExpected.left));
  ::ClientToScreen(m_pFrame->m_hWndMDIClient, reinterpret_cast<POINT*>(&rcExpected.right));
  {
    // The hook has to stay in place until PumpUntilIdle() returns, because it sees the release
    // only when that message is taken from the queue.
    OutlineAtRelease outline;
    pv::test::MouseMove(from.x, from.y);
    pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
    pv::test::MouseMove(to.x, to.y - 100);
    pv::test::MouseMove(to.x, to.y);
    pv::test::MouseUp(pv::test::Button::Left, to.x, to.y);
    pv::test::PumpUntilIdle();
    EXPECT_TRUE(OutlineAtRelease::s_bShown) << "the outline shows over the drop place";
    EXPECT_EQ(CRect(OutlineAtRelease::s_rcShown), rcExpected);
    // Only the colour's extremes are accepted: the outline's corner pixel may be black or white,
    // but nothing in between.
    EXPECT_TRUE(OutlineAtRelease::s_clrCorner == RGB(0, 0, 0) || OutlineAtRelease::s_clrCorner == RGB(255, 255, 255));
  }
  EXPECT_FALSE(pv::GetScreenOutline(nullptr)) << "the drop erases it";
  ASSERT_EQ(m_client.GetWorkspaceCount(), 2);
  EXPECT_TRUE(m_client.IsStacked());
  EXPECT_EQ(GroupOf(m_pB), m_client.GetWorkspace(1));
  EXPECT_EQ(GroupOf(m_pA), m_client.GetWorkspace(0));
  // The new group took half of the old one's share less the splitter.
  EXPECT_LT(m_client.GetWorkspace(1)->GetControlRect().Height(), rc.Height() / 2 + 1);
  EXPECT_GT(m_client.GetWorkspace(1)->GetControlRect().top, rc.top);
  ExpectSane();
}

// Reads the first popup that shows, then closes it with Escape.
struct MenuReader {
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0 && !s_bRead) {
      // Goes through the top-level windows from the top of the Z order. FromHandlePermanent()
      // finds only windows that already have a C++ object and creates no temporary one, so the
      // cast yields null for all other windows.
      for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        auto* pPopup = dynamic_cast<CTKPopupBar*>(CWnd::FromHandlePermanent(h));
        if (!pPopup || !::IsWindowVisible(h)) continue;
        for (int i = 0; i < pPopup->GetControlCount(); ++i) {
          CTKControl* pControl = pPopup->GetControl(i);
          // Hidden controls are skipped, so the list holds what a user would see in the menu.
          if (pControl->IsVisible()) s_captions.push_back(Narrow(pControl->GetCaption()));
        }
        // Set before the key press, so that later messages passing through the hook neither read
        // the menu again nor send a second Escape.
        s_bRead = TRUE;
        pv::test::KeyPress(VK_ESCAPE);
        break;
      }
    }
    return ::CallNextHookEx(s_hook, code, wParam, lParam);
  }
  MenuReader() {
    s_captions.clear();
    s_bRead = FALSE;
    s_hook = ::SetWindowsHookExW(WH_GETMESSAGE, Hook, nullptr, ::GetCurrentThreadId());
  }
  ~MenuReader() { ::UnhookWindowsHookEx(s_hook); }
  static inline HHOOK s_hook = nullptr;
  static inline BOOL s_bRead = FALSE;
  static inline std::vector<std::string> s_captions;
};

TEST_F(TabGroupsTest, TabDroppedInTheMiddleShowsTheMenuAndMovesNothing) {
  m_pA = AddChild(u"A");
  m_pB = AddChild(u"B");
  CWorkspace* pGroup = m_client.GetWorkspace(0);
  CTKTabManagerItem* pItem = m_client.FindItem(m_pB->GetSafeHwnd());
  const POINT from = ScreenPoint(pGroup, pItem->GetRect().CenterPoint());
  const POINT to = ScreenPoint(pGroup, pGroup->GetControlRect().CenterPoint());
  {
    MenuReader menu;
    pv::test::MouseMove(from.x, from.y);
    pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
    pv::test::MouseMove(to.x, to.y);
    pv::test::MouseUp(pv::test::Button::Left, to.x, to.y);
    pv::test::PumpUntilIdle();
    // The group commands that apply to the dragged tab, then Cancel.
    EXPECT_EQ(MenuReader::s_captions,
              (std::vector<std::string>{"New Hori&zontal Tab Group", "New &Vertical Tab Group", "C&ancel"}));
  }
  EXPECT_EQ(m_client.GetWorkspaceCount(), 1);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(pv::GetScreenOutline(nullptr));
}

// A form closed while its tab is dragged (a pop-up's click, a timer's
// work, all dispatched by the drag's loop) leaves nothing behind for the
// drop.
struct CloseDuringDrag {
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* pMsg = reinterpret_cast<const MSG*>(lParam);
    // Acts on the first mouse move of the drag, recognised by the capture. Both messages are
    // posted, not sent, so the hook returns first and the drag's own loop dispatches the close and
    // then the idle update while the tab is still being dragged.
    if (code >= 0 && pMsg && pMsg->message == WM_MOUSEMOVE && ::GetCapture() && s_hClose) {
      ::PostMessageW(s_hClose, WM_CLOSE, 0, 0);
      ::PostMessageW(s_hClient, WM_IDLEUPDATECMDUI, TRUE, 0);
      // Clearing the handle makes this happen once; later moves find it null.
      s_hClose = nullptr;
    }
    return ::CallNextHookEx(s_hook, code, wParam, lParam);
  }
  CloseDuringDrag(HWND hClose, HWND hClient) {
    s_hClose = hClose;
    s_hClient = hClient;
    s_hook = ::SetWindowsHookExW(WH_GETMESSAGE, Hook, nullptr, ::GetCurrentThreadId());
  }
  ~CloseDuringDrag() { ::UnhookWindowsHookEx(s_hook); }
  static inline HHOOK s_hook = nullptr;
  static inline HWND s_hClose = nullptr;
  static inline HWND s_hClient = nullptr;
};

TEST_F(TabGroupsTest, FormClosedDuringTheDragIsNotDropped) {
  m_pA = AddChild(u"A");
  m_pB = AddChild(u"B");
  CWorkspace* pGroup = m_client.GetWorkspace(0);
  CTKTabManagerItem* pItem = m_client.FindItem(m_pB->GetSafeHwnd());
  // The handle is taken beforehand, so the check after the drag needs nothing from the child
  // object.
  const HWND hB = m_pB->GetSafeHwnd();
  const POINT from = ScreenPoint(pGroup, pItem->GetRect().CenterPoint());
  // 5 px above the lower edge a live tab would make a new stacked group. One remaining group
  // afterwards thus shows that the drop did nothing.
  const POINT to = ScreenPoint(pGroup, CPoint(pGroup->GetControlRect().CenterPoint().x, pGroup->GetControlRect().bottom - 5));
  {
    CloseDuringDrag closer(hB, m_pFrame->m_hWndMDIClient);
    pv::test::MouseMove(from.x, from.y);
    pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
    pv::test::MouseMove(to.x, to.y);
    pv::test::MouseUp(pv::test::Button::Left, to.x, to.y);
    pv::test::PumpUntilIdle();
  }
  EXPECT_FALSE(::IsWindow(hB));
  EXPECT_EQ(m_client.GetWorkspaceCount(), 1);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"A"}));
  EXPECT_FALSE(pv::GetScreenOutline(nullptr));
  ExpectSane();
}

// The cursor shown when the left button comes up at the end of a drag.
struct CursorAtRelease {
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* pMsg = reinterpret_cast<const MSG*>(lParam);
    // Read before the release is dispatched, while the cursor is still the one the drag has set.
    if (code >= 0 && pMsg && pMsg->message == WM_LBUTTONUP) s_hCursor = ::GetCursor();
    return ::CallNextHookEx(s_hook, code, wParam, lParam);
  }
  CursorAtRelease() {
    s_hCursor = nullptr;
    s_hook = ::SetWindowsHookExW(WH_GETMESSAGE, Hook, nullptr, ::GetCurrentThreadId());
  }
  ~CursorAtRelease() { ::UnhookWindowsHookEx(s_hook); }
  static inline HHOOK s_hook = nullptr;
  static inline HCURSOR s_hCursor = nullptr;
};

HCURSOR ToolkitCursor(UINT nID) {
  // LoadCursorW returns the same shared handle each time it loads the same resource, so cursors
  // can be compared by handle.
  return ::LoadCursorW(::AfxFindResourceHandle(MAKEINTRESOURCEW(nID), RT_GROUP_CURSOR), MAKEINTRESOURCEW(nID));
}

// The cursor over the splitter between two groups, once they are laid out.
void ExpectSplitterCursor(CTKTabClientWnd& client, HWND hMDIClient, UINT nCursor) {
  // Needs at least two groups, as group 0 has a splitter only when another group follows it.
  const CRect rcSplitter = client.GetWorkspace(0)->m_rcSplitter;
  ASSERT_FALSE(rcSplitter.IsRectEmpty());
  POINT pt = rcSplitter.CenterPoint();
  ::ClientToScreen(hMDIClient, &pt);
  // Starting 40 px away makes the second move a real one onto the splitter, wherever the mouse was
  // before.
  pv::test::MouseMove(pt.x - 40, pt.y - 40);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  // Without this a cursor resource that fails to load would give null, which would equal the null
  // GetCursor() returns when no cursor is set.
  ASSERT_NE(ToolkitCursor(nCursor), nullptr);
  EXPECT_EQ(::GetCursor(), ToolkitCursor(nCursor));
}

TEST_F(TabGroupsTest, SplitterBetweenSideBySideGroupsShowsItsCursor) {
  TwoGroups(FALSE);
  ExpectSplitterCursor(m_client, m_pFrame->m_hWndMDIClient, TK_IDC_TABCLIENT_SPLITH);
}

TEST_F(TabGroupsTest, SplitterBetweenStackedGroupsShowsItsCursor) {
  TwoGroups(TRUE);
  ExpectSplitterCursor(m_client, m_pFrame->m_hWndMDIClient, TK_IDC_TABCLIENT_SPLITV);
}

TEST_F(TabGroupsTest, DraggedTabShowsWhetherItCanDrop) {
  // Out of every group first (nothing moves), then over a group's lower
  // edge (a new group).
  m_pA = AddChild(u"A");
  m_pB = AddChild(u"B");
  CWorkspace* pGroup = m_client.GetWorkspace(0);
  CTKTabManagerItem* pItem = m_client.FindItem(m_pB->GetSafeHwnd());
  const CRect rc = pGroup->GetControlRect();
  CRect rcFrame;
  ::GetWindowRect(m_hwndFrame, &rcFrame);
  struct DragCase {
    POINT to;
    UINT nCursor;
  };
  const POINT from = ScreenPoint(pGroup, pItem->GetRect().CenterPoint());
  // The order of the cases matters. The drag to the frame's top edge moves nothing, so the tab is
  // still at the same starting point for the second drag, which does make a new group.
  for (const DragCase& c :
       {DragCase{POINT{rcFrame.left + 60, rcFrame.top + 4}, TK_IDC_TABCLIENT_DRAGOUTSIDE},
        DragCase{ScreenPoint(pGroup, CPoint(rc.CenterPoint().x, rc.bottom - 10)), TK_IDC_TABCLIENT_DRAGMOVE}}) {
    CursorAtRelease cursor;
    pv::test::MouseMove(from.x, from.y);
    pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
    pv::test::MouseMove((from.x + c.to.x) / 2, (from.y + c.to.y) / 2 + 20);
    pv::test::MouseMove(c.to.x, c.to.y);
    pv::test::MouseUp(pv::test::Button::Left, c.to.x, c.to.y);
    pv::test::PumpUntilIdle();
    ASSERT_NE(ToolkitCursor(c.nCursor), nullptr);
    EXPECT_EQ(CursorAtRelease::s_hCursor, ToolkitCursor(c.nCursor)) << c.nCursor;
  }
  // The second group comes from the last drag alone; the first one must not have added any.
  EXPECT_EQ(m_client.GetWorkspaceCount(), 2);
  ExpectSane();
}

TEST_F(TabGroupsTest, GroupCommandsEnabling) {
  struct EnableCase {
    const char* what;
    // Takes the test as a parameter, so the lambdas in the table need no captures.
    std::function<void(TabGroupsTest*)> arrange;
    // Previous and next need a group on that side of the active one. A new group needs at least
    // two tabs in the active group, and once there are two groups it must also keep their
    // direction: side by side allows only vertical, stacked only horizontal. With C alone in the
    // second group, neither is allowed.
    BOOL prev, next, horz, vert;
  } cases[] = {
      {"one group, one tab", [](TabGroupsTest* t) { t->m_pA = t->AddChild(u"A"); }, FALSE, FALSE, FALSE, FALSE},
      {"one group, two tabs",
       [](TabGroupsTest* t) {
         t->m_pA = t->AddChild(u"A");
         t->m_pB = t->AddChild(u"B");
       },
       FALSE, FALSE, TRUE, TRUE},
      {"side by side, active in the second", [](TabGroupsTest* t) { t->TwoGroups(FALSE); }, TRUE, FALSE, FALSE, FALSE},
      {"stacked, active in the second", [](TabGroupsTest* t) { t->TwoGroups(TRUE); }, TRUE, FALSE, FALSE, FALSE},
      {"side by side, active in the first of two tabs",
       [](TabGroupsTest* t) {
         t->TwoGroups(FALSE);
         t->m_client.ActivateChild(t->m_pA);
       },
       FALSE, TRUE, FALSE, TRUE},
      {"stacked, active in the first of two tabs",
       [](TabGroupsTest* t) {
         t->TwoGroups(TRUE);
         t->m_client.ActivateChild(t->m_pA);
       },
       FALSE, TRUE, TRUE, FALSE},
  };
  for (const EnableCase& c : cases) {
    // Closes the active child until none is left, so each case starts from an empty client.
    while (HWND hChild = ActiveChild())
      ::SendMessage(m_pFrame->m_hWndMDIClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(hChild), 0);
    Idle();
    ASSERT_EQ(m_client.GetWorkspaceCount(), 0) << c.what;
    c.arrange(this);
    Idle();
    EXPECT_EQ(m_client.IsGroupCommandEnabled(TK_ID_TABGROUP_MOVEPREVIOUS), c.prev) << c.what;
    EXPECT_EQ(m_client.IsGroupCommandEnabled(TK_ID_TABGROUP_MOVENEXT), c.next) << c.what;
    EXPECT_EQ(m_client.IsGroupCommandEnabled(TK_ID_TABGROUP_NEWHORIZONTAL), c.horz) << c.what;
    EXPECT_EQ(m_client.IsGroupCommandEnabled(TK_ID_TABGROUP_NEWVERTICAL), c.vert) << c.what;
    ExpectSane();
  }
}

TEST_F(TabGroupsTest, CommandsMoveTheActiveTabThroughTheFrame) {
  m_pA = AddChild(u"A");
  // B is added last and is therefore the active child, which is the one the group commands move.
  m_pB = AddChild(u"B");
  // New Vertical Tab Group from the frame's command routing.
  m_pFrame->SendMessage(WM_COMMAND, TK_ID_TABGROUP_NEWVERTICAL, 0);
  pv::test::PumpUntilIdle();
  ASSERT_EQ(m_client.GetWorkspaceCount(), 2);
  EXPECT_FALSE(m_client.IsStacked());
  EXPECT_EQ(GroupOf(m_pB), m_client.GetWorkspace(1));
  // Back: the emptied group goes and its share returns to its neighbour.
  const CRect rcClient = [&] {
    CRect rc;
    ::GetClientRect(m_pFrame->m_hWndMDIClient, &rc);
    return rc;
  }();
  m_pFrame->SendMessage(WM_COMMAND, TK_ID_TABGROUP_MOVEPREVIOUS, 0);
  pv::test::PumpUntilIdle();
  ASSERT_EQ(m_client.GetWorkspaceCount(), 1);
  EXPECT_EQ(GroupOf(m_pB), m_client.GetWorkspace(0));
  // The remaining group covers the full width, including the strip the splitter took.
  EXPECT_EQ(m_client.GetWorkspace(0)->GetControlRect().Width(), rcClient.Width());
  ExpectSane();
  // Closing the last form with one group leaves no group.
  ::SendMessage(m_pFrame->m_hWndMDIClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_pA->GetSafeHwnd()), 0);
  ::SendMessage(m_pFrame->m_hWndMDIClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_pB->GetSafeHwnd()), 0);
  Idle();
  EXPECT_EQ(m_client.GetWorkspaceCount(), 0);
}

TEST_F(TabGroupsTest, NewGroupFromAGroupNarrowerThanTheSplitterHasNoNegativeShare) {
  TwoGroups();
  // The first group squeezed below the splitter's width.
  m_client.GetWorkspace(0)->m_dSize = 2;
  m_client.GetWorkspace(1)->m_dSize = 400;
  LayOut(405, 300);
  m_client.ActivateChild(m_pA);
  // A can be split off because B stays behind in the first group.
  m_client.MoveItem(m_client.FindItem(m_pA->GetSafeHwnd()), m_client.GetWorkspace(0), TKTabDropKind::NewSideBySide);
  LayOut(405, 300);
  for (int i = 0; i < m_client.GetWorkspaceCount(); ++i) {
    EXPECT_GE(m_client.GetWorkspace(i)->m_dSize, 0.0) << i;
    EXPECT_GE(m_client.GetWorkspace(i)->GetControlRect().Width(), 0) << i;
  }
  ExpectSane();
}

TEST_F(TabGroupsTest, ArrangeGroupsGivesEachTabItsGroup) {
  m_pA = AddChild(u"A");
  m_pB = AddChild(u"B");
  m_pC = AddChild(u"C");
  // TRUE stacks the groups. The three tabs start in one group and must come out one to a group, in
  // tab order.
  m_client.ArrangeGroups(TRUE);
  pv::test::PumpUntilIdle();
  ASSERT_EQ(m_client.GetWorkspaceCount(), 3);
  EXPECT_TRUE(m_client.IsStacked());
  EXPECT_EQ(Captions(0), (std::vector<std::string>{"A"}));
  EXPECT_EQ(Captions(2), (std::vector<std::string>{"C"}));
  ExpectSane();
}

}  // namespace
}  // namespace tabclienttest
