// What an accessibility client learns of the docking panes: it asks the
// manager's and the container's windows (WM_GETOBJECT through
// AccessibleObjectFromWindow) and acts through the interfaces it gets.
#include "platform/shell/oleacc.h"
#include "tests/toolkit/docking/docking_look_support.h"
#include "toolkit/docking/dockingpaneres.h"

namespace docktest {
namespace {

// An interface the test holds one reference to.
class HeldAccessible {
 public:
  // Takes over the caller's reference without adding one, so the pointer must not be released
  // elsewhere. Null is allowed and makes the destructor do nothing.
  explicit HeldAccessible(IAccessible* p = nullptr) : m_p(p) {}
  ~HeldAccessible() {
    if (m_p) m_p->Release();
  }
  // A copy would release the same single reference a second time.
  HeldAccessible(const HeldAccessible&) = delete;
  HeldAccessible& operator=(const HeldAccessible&) = delete;
  // There is no null check here, so tests assert get() before they call through the holder.
  IAccessible* operator->() const { return m_p; }
  IAccessible* get() const { return m_p; }

 private:
  IAccessible* m_p;
};

// Wraps a child number the way IAccessible methods expect it: CHILDID_SELF (0) is the object
// itself, and children count from 1. A VT_I4 variant owns nothing, so callers need not clear it.
VARIANT ChildId(LONG n) {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = n;
  return v;
}

// Returns a reference the caller must release, usually by putting it in a HeldAccessible, or null
// when the window gives no interface.
IAccessible* AskWindow(HWND hWnd) {
  IAccessible* p = nullptr;
  const HRESULT hr =
      AccessibleObjectFromWindow(hWnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible, reinterpret_cast<void**>(&p));
  return SUCCEEDED(hr) ? p : nullptr;
}

// Returns a new reference to child `n`, or null if that child has no object of its own.
IAccessible* ChildObject(IAccessible* pParent, LONG n) {
  IDispatch* pDispatch = nullptr;
  // S_FALSE is a success code that means "no object", so the test is for S_OK and not for
  // SUCCEEDED.
  if (pParent->get_accChild(ChildId(n), &pDispatch) != S_OK || !pDispatch) return nullptr;
  IAccessible* p = nullptr;
  pDispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&p));
  // QueryInterface took its own reference, so the one from get_accChild is given back. If the
  // query failed, `p` is still null.
  pDispatch->Release();
  return p;
}

std::u16string NameOf(IAccessible* p, LONG n = CHILDID_SELF) {
  BSTR name = nullptr;
  // The marker keeps a missing name apart from an empty one, which comes back as u"".
  if (FAILED(p->get_accName(ChildId(n), &name)) || !name) return u"<none>";
  std::u16string text(name);
  ::SysFreeString(name);
  return text;
}

std::u16string ActionOf(IAccessible* p, LONG n = CHILDID_SELF) {
  BSTR action = nullptr;
  if (p->get_accDefaultAction(ChildId(n), &action) != S_OK || !action) return u"<none>";
  std::u16string text(action);
  ::SysFreeString(action);
  return text;
}

// Role and state getters share one signature, so a member pointer picks the one to call. A failed
// call, or an answer that is not a VT_I4 number, gives -1.
LONG Answer(HRESULT (IAccessible::*get)(VARIANT, VARIANT*), IAccessible* p, LONG n = CHILDID_SELF) {
  VARIANT v;
  ::VariantInit(&v);
  if (FAILED((p->*get)(ChildId(n), &v)) || v.vt != VT_I4) return -1;
  return v.lVal;
}
LONG RoleOf(IAccessible* p, LONG n = CHILDID_SELF) { return Answer(&IAccessible::get_accRole, p, n); }
LONG StateOf(IAccessible* p, LONG n = CHILDID_SELF) { return Answer(&IAccessible::get_accState, p, n); }

// accLocation reports left, top, width and height, while CRect wants edges: 10, 20, 30, 40 becomes
// (10, 20, 40, 60). Any result but S_OK gives the empty rectangle, which the tests read as "no
// place".
CRect LocationOf(IAccessible* p, LONG n = CHILDID_SELF) {
  LONG l = 0, t = 0, w = 0, h = 0;
  if (p->accLocation(&l, &t, &w, &h, ChildId(n)) != S_OK) return CRect(0, 0, 0, 0);
  return CRect(l, t, l + w, t + h);
}

LONG ChildCount(IAccessible* p) {
  // Stays -1 if the call writes no count, which no real count can equal.
  LONG n = -1;
  p->get_accChildCount(&n);
  return n;
}

class AccessibleTest : public LookTest {
 protected:
  // Each test starts with panes 4000 (Work View) and 4004 (Date View) as tabs of one container,
  // 4000 selected.
  void SetUp() override { TabTwoPanes(6); }
  // The child number of a caption button in the container's list.
  LONG ButtonChild(IAccessible* pContainer, UINT nID) const {
    CTKDockingPaneTabbedContainer* pTabbed = ContainerOf(4000);
    // Child 1 is the selected pane's window and the tabs follow from 2, so with two tabs the
    // buttons start at 4. With eight children the loop covers 4 to 8.
    const LONG first = 2 + pTabbed->GetItemCount();
    for (LONG n = first; n < ChildCount(pContainer) + 1; ++n) {
      CString strTip;
      strTip.LoadString(nID);
      // Buttons are told apart by name, which is the tip text loaded for their id. No match ends
      // in -1.
      if (NameOf(pContainer, n) == std::u16string(strTip.GetString())) return n;
    }
    return -1;
  }
};

TEST_F(AccessibleTest, TheManagerIsAPageOfThePanes) {
  HeldAccessible manager(AskWindow(m_pManager->GetSafeHwnd()));
  ASSERT_TRUE(manager.get());
  EXPECT_EQ(NameOf(manager.get()), u"TKDockingPaneManager");
  EXPECT_EQ(RoleOf(manager.get()), 38);
  EXPECT_EQ(StateOf(manager.get()), 0);
  EXPECT_EQ(LocationOf(manager.get()), CRect(0, 0, 10, 10));
  ASSERT_EQ(ChildCount(manager.get()), 2);
  const std::u16string names[] = {u"Work View", u"Date View"};
  for (LONG n = 1; n <= 2; ++n) {
    HeldAccessible pane(ChildObject(manager.get(), n));
    ASSERT_TRUE(pane.get()) << n;
    EXPECT_EQ(NameOf(pane.get()), names[n - 1]);
    EXPECT_EQ(RoleOf(pane.get()), ROLE_SYSTEM_PAGETAB);
  }
  // One past the last child: no object, not a repeat of the last pane.
  EXPECT_FALSE(ChildObject(manager.get(), 3));
  VARIANT hit;
  ::VariantInit(&hit);
  const CRect rc = LocationOf(manager.get());
  // The point lies inside the manager's own rectangle and still hits nothing, so the variant stays
  // empty.
  EXPECT_EQ(manager->accHitTest(rc.left + 1, rc.top + 1, &hit), S_FALSE);
  EXPECT_EQ(hit.vt, VT_EMPTY);
}

TEST_F(AccessibleTest, TheContainerIsATabListOfItsPanesAndButtons) {
  HeldAccessible container(AskWindow(ContainerWindow(4000)));
  ASSERT_TRUE(container.get());
  EXPECT_EQ(RoleOf(container.get()), ROLE_SYSTEM_PAGETABLIST);
  EXPECT_EQ(NameOf(container.get()), u"Work View");
  // The selected pane's window, two tabs, five caption buttons.
  ASSERT_EQ(ChildCount(container.get()), 8);
  struct Tab {
    LONG child;
    std::u16string name;
    LONG state;
  };
  const Tab tabs[] = {{2, u"Work View", STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_SELECTED},
                      {3, u"Date View", STATE_SYSTEM_SELECTABLE}};
  for (const Tab& tab : tabs) {
    HeldAccessible pane(ChildObject(container.get(), tab.child));
    ASSERT_TRUE(pane.get());
    EXPECT_EQ(NameOf(pane.get()), tab.name);
    EXPECT_EQ(StateOf(pane.get()), tab.state);
    EXPECT_EQ(ActionOf(pane.get()), u"Switch");
    // Its place is its tab: hit testing the middle of it finds the pane.
    const CRect rc = LocationOf(pane.get());
    // The middle of an empty rectangle would say nothing about the tab, so the hit test needs a
    // real one.
    ASSERT_FALSE(rc.IsRectEmpty());
    VARIANT hit;
    ::VariantInit(&hit);
    ASSERT_EQ(container->accHitTest(rc.CenterPoint().x, rc.CenterPoint().y, &hit), S_OK);
    ASSERT_EQ(hit.vt, VT_DISPATCH);
    IAccessible* pHit = nullptr;
    hit.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&pHit));
    // The variant owns a reference to the object it was given; after the query above, only the one
    // in `pHit` is still needed.
    hit.pdispVal->Release();
    HeldAccessible held(pHit);
    EXPECT_EQ(NameOf(pHit), tab.name);
  }
  // Child 1 is the window the selected pane shows.
  HeldAccessible window(ChildObject(container.get(), 1));
  ASSERT_TRUE(window.get());
  CRect rcWindow;
  ::GetWindowRect(m_pManager->FindPane(4000)->GetChild(), &rcWindow);
  // Here the container is asked about child 1 by number, without going through the child object.
  EXPECT_EQ(LocationOf(container.get(), 1), rcWindow);
}

// Both ways an accessibility client can switch tabs must have the same effect. The container and
// pane objects are fetched before the switch, so the checks after it also show that they report
// the current state.
TEST_F(AccessibleTest, SwitchingThroughThePaneShowsIt) {
  struct Way {
    const char* name;
    HRESULT (*act)(IAccessible*);
  };
  const Way ways[] = {
      {"default action", [](IAccessible* p) { return p->accDoDefaultAction(ChildId(CHILDID_SELF)); }},
      {"select", [](IAccessible* p) { return p->accSelect(SELFLAG_TAKESELECTION, ChildId(CHILDID_SELF)); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // The previous round left 4004 selected; without going back to 4000 the second way would have
    // nothing to change.
    m_pManager->ShowPane(4000, FALSE);
    RunLayout();
    HeldAccessible container(AskWindow(ContainerWindow(4000)));
    ASSERT_TRUE(container.get());
    // Child 3 is the second tab, Date View.
    HeldAccessible date(ChildObject(container.get(), 3));
    ASSERT_TRUE(date.get());
    ASSERT_EQ(way.act(date.get()), S_OK);
    RunLayout();
    EXPECT_EQ(ContainerOf(4000)->GetSelected()->GetID(), 4004);
    const HWND hContainer = ContainerWindow(4000);
    const CRect rc = Client(hContainer);
    // The fill colour in the middle shows that the pane's window really changed, not just the
    // selection.
    EXPECT_EQ(Pixel(hContainer, rc.Width() / 2, rc.Height() / 2), kDateFill);
    EXPECT_EQ(StateOf(date.get()), STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_SELECTED);
    // The container takes its name from the selected pane.
    EXPECT_EQ(NameOf(container.get()), u"Date View");
  }
}

TEST_F(AccessibleTest, CaptionButtonsArePushButtonsThatPress) {
  HeldAccessible container(AskWindow(ContainerWindow(4000)));
  ASSERT_TRUE(container.get());
  struct Button {
    UINT id;
    LONG state;
    const char16_t* name;  // the button's tip
  };
  // Close shows; maximise and restore need the maximise option, the menu
  // button a pane that asks for it; the pin shows while docked.
  const Button buttons[] = {{TK_IDS_DOCKINGPANE_CLOSE, 0, u"Close"},
                            {TK_IDS_DOCKINGPANE_MAXIMIZE, STATE_SYSTEM_INVISIBLE, u"Maximize"},
                            {TK_IDS_DOCKINGPANE_RESTORE, STATE_SYSTEM_INVISIBLE, u"Restore"},
                            {TK_IDS_DOCKINGPANE_AUTOHIDE, 0, u"Auto Hide"},
                            {TK_IDS_DOCKINGPANE_MENU, STATE_SYSTEM_INVISIBLE, u"Menu"}};
  for (const Button& button : buttons) {
    SCOPED_TRACE(button.id);
    const LONG n = ButtonChild(container.get(), button.id);
    // Children 1 to 3 are the window and the two tabs; this also catches the -1 of a failed
    // lookup.
    ASSERT_GT(n, 3);
    EXPECT_EQ(NameOf(container.get(), n), button.name);
    EXPECT_EQ(RoleOf(container.get(), n), ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_EQ(StateOf(container.get(), n), button.state);
    // Hidden buttons name the action too, although performing it does not succeed, as the maximise
    // button shows below.
    EXPECT_EQ(ActionOf(container.get(), n), u"Press");
    if (button.state == 0) {
      // A shown button lies where it is painted, on the caption.
      const CRect rc = LocationOf(container.get(), n);
      VARIANT hit;
      ::VariantInit(&hit);
      ASSERT_EQ(container->accHitTest(rc.CenterPoint().x, rc.CenterPoint().y, &hit), S_OK);
      // Buttons are plain numbered children, so the hit returns a child number where a tab returns
      // an object.
      EXPECT_EQ(hit.vt, VT_I4);
      EXPECT_EQ(hit.lVal, n);
    }
  }
  // A hidden button does not press.
  EXPECT_NE(container->accDoDefaultAction(ChildId(ButtonChild(container.get(), TK_IDS_DOCKINGPANE_MAXIMIZE))), S_OK);
  EXPECT_FALSE(ContainerOf(4000)->IsMaximized());
  // Close presses as a click would: the selected pane closes.
  ASSERT_EQ(container->accDoDefaultAction(ChildId(ButtonChild(container.get(), TK_IDS_DOCKINGPANE_CLOSE))), S_OK);
  RunLayout();
  EXPECT_TRUE(m_pManager->IsPaneClosed(m_pManager->FindPane(4000)));
  // The whole list is compared, so the refused maximise press must not have left an entry.
  EXPECT_EQ(m_pFrame->actions, (std::vector<int>{2, 3}));
  EXPECT_EQ(Sanity(), "");
}

TEST_F(AccessibleTest, APaneKnowsItsWindowAndItsContainer) {
  HeldAccessible manager(AskWindow(m_pManager->GetSafeHwnd()));
  HeldAccessible work(ChildObject(manager.get(), 1));
  ASSERT_TRUE(work.get());
  EXPECT_EQ(ChildCount(work.get()), 1);
  CRect rcWindow;
  ::GetWindowRect(m_pManager->FindPane(4000)->GetChild(), &rcWindow);
  EXPECT_EQ(LocationOf(work.get(), 1), rcWindow);
  IDispatch* pParent = nullptr;
  ASSERT_EQ(work->get_accParent(&pParent), S_OK);
  IAccessible* pContainer = nullptr;
  // As with a child object, the query adds a reference of its own and the IDispatch one is
  // released.
  pParent->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&pContainer));
  pParent->Release();
  HeldAccessible container(pContainer);
  EXPECT_EQ(RoleOf(pContainer), ROLE_SYSTEM_PAGETABLIST);
  // Closed, it is invisible, and has no place.
  m_pManager->ClosePane(4000);
  RunLayout();
  // `work` was fetched while the pane was showing; the same object now reports it closed and no
  // longer selected.
  EXPECT_EQ(StateOf(work.get()), STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_INVISIBLE);
  EXPECT_EQ(LocationOf(work.get()), CRect(0, 0, 0, 0));
  // Alone in its container, the pane's place is the whole container.
  HeldAccessible date(ChildObject(manager.get(), 2));
  CRect rcContainer;
  ::GetWindowRect(ContainerWindow(4004), &rcContainer);
  // With 4000 closed, 4004 has no neighbouring tab, and its place grows from a tab to the
  // container's window.
  EXPECT_EQ(LocationOf(date.get()), rcContainer);
}

// A client may hold a pane longer than the panes live: what it asks then
// reaches nothing that was freed (the sanitizer build watches).
TEST_F(AccessibleTest, APaneHeldPastItsManagerAnswersSafely) {
  IAccessible* pWork = nullptr;
  {
    // The manager's object is released at the end of this block, so the pane's object is the one
    // reference the test still holds when the manager goes.
    HeldAccessible manager(AskWindow(m_pManager->GetSafeHwnd()));
    pWork = ChildObject(manager.get(), 1);
  }
  ASSERT_TRUE(pWork);
  HeldAccessible work(pWork);
  m_pManager.reset();
  // Lets messages still queued from the teardown run before the object is questioned.
  pv::test::PumpUntilIdle();
  EXPECT_EQ(NameOf(work.get()), u"Work View");
  // The same answer as for a closed pane.
  EXPECT_EQ(StateOf(work.get()), STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_INVISIBLE);
  EXPECT_EQ(LocationOf(work.get()), CRect(0, 0, 0, 0));
  // With no pane left to switch to, the action still reports success.
  EXPECT_EQ(work->accDoDefaultAction(ChildId(CHILDID_SELF)), S_OK);
  IDispatch* pParent = nullptr;
  // Having no parent is S_FALSE with a null pointer, not an error code.
  EXPECT_EQ(work->get_accParent(&pParent), S_FALSE);
  EXPECT_EQ(pParent, nullptr);
}

// Likewise a container held past its end (its last pane closed).
TEST_F(AccessibleTest, AContainerHeldPastItsEndAnswersSafely) {
  HeldAccessible container(AskWindow(ContainerWindow(4000)));
  ASSERT_TRUE(container.get());
  m_pManager->ClosePane(4004);
  m_pManager->ClosePane(4000);
  // Closing the panes leaves an empty container in the tree; this removes it while the test keeps
  // its accessible object.
  Layout()->RemoveEmptyNodes();
  RunLayout();
  EXPECT_EQ(Sanity(), "");
  EXPECT_EQ(NameOf(container.get()), u"");
  // With the tabs gone, the window's slot and five buttons remain, so the buttons move down to 2
  // to 6.
  EXPECT_EQ(ChildCount(container.get()), 6);
  EXPECT_FALSE(ChildObject(container.get(), 2));
  LONG close = -1;
  // Searches from child 2 itself, because ButtonChild counts the tabs through the container of
  // pane 4000, which is closed by now.
  for (LONG n = 2; n <= ChildCount(container.get()); ++n)
    if (NameOf(container.get(), n) == u"Close") close = n;
  ASSERT_GT(close, 1);
  EXPECT_EQ(StateOf(container.get(), close), STATE_SYSTEM_INVISIBLE);
  EXPECT_NE(container->accDoDefaultAction(ChildId(close)), S_OK);
  // The object must also outlive the manager, so its role is asked once more afterwards.
  m_pManager.reset();
  EXPECT_EQ(RoleOf(container.get()), ROLE_SYSTEM_PAGETABLIST);
}

}  // namespace
}  // namespace docktest
