// What an accessibility client learns of a bar: it asks the bar's window
// (WM_GETOBJECT through AccessibleObjectFromWindow) and reads the answers
// of the interface it gets, with the pointer moved over the bar for real.
#include <gtest/gtest.h>

#include <string>

#include "platform/shell/oleacc.h"
#include "tests/toolkit/commandbars/barwindow_support.h"

namespace baraccessible_test {

using cbtest::AttachSubMenu;
using cbtest::RowBar;
using cbtest::SubMenuBar;

// An interface the test holds one reference to.
template <class I>
class Held {
 public:
  Held() = default;
  // Takes over the reference the caller already owns: nothing is added here, and the destructor
  // gives that one reference back.
  explicit Held(I* p) : m_p(p) {}
  ~Held() {
    if (m_p) m_p->Release();
  }
  // Two holders of one pointer would release the single reference twice, so copying is ruled out.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  I* operator->() const { return m_p; }
  I* get() const { return m_p; }
  // For calls that return an interface through a pointer. The callee writes straight into m_p and
  // nothing is released first, so pass it from a holder that is still empty.
  I** out() { return &m_p; }

 private:
  I* m_p = nullptr;
};

// What the window answers for an object id; null when it answers nothing
// usable.
IAccessible* Ask(HWND hwnd, LONG nObjectId) {
  IAccessible* pAccessible = nullptr;
  // The object ids are negative as a LONG while the call takes a DWORD; the cast keeps the bits,
  // so OBJID_CLIENT arrives unchanged.
  const HRESULT hr = AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(nObjectId), IID_IAccessible,
                                                reinterpret_cast<void**>(&pAccessible));
  // On success the caller owns the reference, which is why the tests wrap the result in Held at
  // once.
  return SUCCEEDED(hr) ? pAccessible : nullptr;
}

// Child ids travel as VT_I4 variants: CHILDID_SELF (0) means the object asked, and 1 upwards its
// children.
VARIANT Child(LONG n) {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = n;
  return v;
}

std::u16string Name(IAccessible* pAccessible, LONG nChild) {
  BSTR name = nullptr;
  if (FAILED(pAccessible->get_accName(Child(nChild), &name)) || !name) return u"<none>";
  // The text is copied before the BSTR is freed; the caller of get_accName has to free it.
  std::u16string text(name);
  ::SysFreeString(name);
  return text;
}

LONG Role(IAccessible* pAccessible, LONG nChild) {
  VARIANT v;
  ::VariantInit(&v);
  // A role may also come as a string; the tests expect a number, so anything but VT_I4 counts as
  // no answer, -1.
  if (FAILED(pAccessible->get_accRole(Child(nChild), &v)) || v.vt != VT_I4) return -1;
  return v.lVal;
}

// Gives the state bits, or -1 when the call fails. Since -1 has all bits set, compare the whole
// value and don't test single bits of it.
LONG State(IAccessible* pAccessible, LONG nChild) {
  VARIANT v;
  ::VariantInit(&v);
  if (FAILED(pAccessible->get_accState(Child(nChild), &v)) || v.vt != VT_I4) return -1;
  return v.lVal;
}

// The interface a dispatch pointer stands for.
IAccessible* AccessibleOf(IDispatch* pDispatch) {
  IAccessible* pAccessible = nullptr;
  // QueryInterface adds a reference of its own, so the result has to be released besides
  // pDispatch. A null pDispatch gives null.
  if (pDispatch) pDispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&pAccessible));
  return pAccessible;
}

class BarAccessibleTest : public cbtest::BarWindowFixture {
 protected:
  BarAccessibleTest() : m_bar(TKBarType::Normal, TKBarPosition::Top, &m_site) {
    m_bar.SetTitle(u"Standard");
    // The order of adding fixes the child ids used below: Cut has index 0 and is child 1, Copy
    // child 2, Paste child 3.
    m_pCut = m_bar.Add(TKControlType::Button, 301, u"&Cut");
    m_pCopy = m_bar.Add(TKControlType::Button, 302, u"C&opy");
    m_pCopy->SetShortcutText(u"Ctrl+C");
    // A doubled ampersand stands for a literal one and marks no mnemonic, so the accessible name
    // must read "R&D Paste".
    m_pPaste = m_bar.Add(TKControlType::Button, 303, u"R&&D Paste");
    ::SetActiveWindow(m_bar.GetSafeHwnd());
    pv::test::PumpUntilIdle();
  }
  // Runs after the test body, when its Held locals have released their interfaces, and before
  // m_bar is destroyed. A result of WM_GETOBJECT that nobody took up would show here.
  ~BarAccessibleTest() override { EXPECT_EQ(pv::acc::PendingResults(), 0u); }
  HWND Hwnd() const { return m_bar.GetSafeHwnd(); }
  // Moves the real pointer and pumps the messages this causes, so the bar's selection has settled
  // when it returns.
  void PointAt(const CTKControl* pControl) {
    const POINT pt = m_bar.ScreenPoint(pControl);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
  }

  RowBar m_bar;
  CTKControl* m_pCut;
  CTKControl* m_pCopy;
  CTKControl* m_pPaste;
};

TEST_F(BarAccessibleTest, ChildNIsTheControlAtIndexNMinusOne) {
  Held<IAccessible> bar(Ask(Hwnd(), OBJID_CLIENT));
  ASSERT_TRUE(bar.get());
  LONG nCount = 0;
  ASSERT_EQ(bar->get_accChildCount(&nCount), S_OK);
  EXPECT_EQ(nCount, 3);
  CTKControl* controls[] = {m_pCut, m_pCopy, m_pPaste};
  for (LONG n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    Held<IDispatch> child;
    ASSERT_EQ(bar->get_accChild(Child(n), child.out()), S_OK);
    // Identity is checked, not just likeness: the bar must hand out the control's own interface.
    // The pointer from GetIDispatch(FALSE) is compared and not released, while the one from
    // get_accChild is released by its holder.
    EXPECT_EQ(child.get(), controls[n - 1]->GetIDispatch(FALSE));
    Held<IAccessible> control(AccessibleOf(child.get()));
    ASSERT_TRUE(control.get());
    // One name reached two ways: from the control as itself, and from the bar as child n.
    EXPECT_EQ(Name(control.get(), CHILDID_SELF), Name(bar.get(), n));
  }
  // The bar itself (0), one past the last child (4) and a negative id are no children. The out
  // pointer must stay null as well.
  for (LONG n : {0L, 4L, -1L}) {
    Held<IDispatch> none;
    EXPECT_EQ(bar->get_accChild(Child(n), none.out()), E_INVALIDARG) << n;
    EXPECT_EQ(none.get(), nullptr);
  }
}

TEST_F(BarAccessibleTest, TheHotChildIsFocusedSelectedAndHotTracked) {
  Held<IAccessible> bar(Ask(Hwnd(), OBJID_CLIENT));
  ASSERT_TRUE(bar.get());
  PointAt(m_pCopy);
  ASSERT_EQ(m_bar.GetSelected(), 1);
  struct Row {
    LONG nChild;
    LONG nState;
  };
  // 0x300000 is focusable (0x100000) with selectable (0x200000). The hot child adds selected
  // (0x2), focused (0x4) and hot-tracked (0x80), which makes 0x300086.
  const Row shown[] = {{CHILDID_SELF, 0}, {1, 0x300000}, {2, 0x300086}, {3, 0x300000}};
  for (const Row& row : shown) EXPECT_EQ(State(bar.get(), row.nChild), row.nState) << "child " << row.nChild;

  PointAt(m_pCut);
  EXPECT_EQ(State(bar.get(), 1), 0x300086);
  EXPECT_EQ(State(bar.get(), 2), 0x300000);

  m_bar.ShowWindow(SW_HIDE);
  // Hiding the bar adds invisible (0x8000) to the bar and to its children: 0x300000 becomes
  // 0x308000.
  const Row hidden[] = {{CHILDID_SELF, 0x8000}, {3, 0x308000}};
  for (const Row& row : hidden) EXPECT_EQ(State(bar.get(), row.nChild), row.nState) << "child " << row.nChild;
  EXPECT_EQ(State(bar.get(), 4), -1);
}

TEST_F(BarAccessibleTest, TheRoleFollowsTheBarType) {
  struct Row {
    TKBarType type;
    TKBarPosition position;
    LONG nRole;
  };
  // Normal appears at two positions with one role, to show that the position does not matter; a
  // ribbon bar answers as a tool bar.
  const Row rows[] = {
      {TKBarType::MenuBar, TKBarPosition::Top, ROLE_SYSTEM_MENUBAR},
      {TKBarType::Popup, TKBarPosition::Popup, ROLE_SYSTEM_MENUPOPUP},
      {TKBarType::Normal, TKBarPosition::Top, ROLE_SYSTEM_TOOLBAR},
      {TKBarType::Normal, TKBarPosition::Floating, ROLE_SYSTEM_TOOLBAR},
      {TKBarType::Ribbon, TKBarPosition::Top, ROLE_SYSTEM_TOOLBAR},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.type));
    RowBar bar(row.type, row.position, &m_site);
    bar.Add(TKControlType::Button, 401, u"Item");
    Held<IAccessible> acc(Ask(bar.GetSafeHwnd(), OBJID_CLIENT));
    ASSERT_TRUE(acc.get());
    EXPECT_EQ(Role(acc.get(), CHILDID_SELF), row.nRole);
    // Asked through the bar, a button is a menu item whatever the bar's type. Asked by its own
    // command id it calls itself a push button, as GetObjectAnswersByObjectId shows.
    EXPECT_EQ(Role(acc.get(), 1), ROLE_SYSTEM_MENUITEM);
    EXPECT_EQ(Role(acc.get(), 2), -1);
  }
}

TEST_F(BarAccessibleTest, NamesLeaveTheMnemonicOutAndPutTheShortcutAfterATab) {
  Held<IAccessible> bar(Ask(Hwnd(), OBJID_CLIENT));
  ASSERT_TRUE(bar.get());
  struct Row {
    LONG nChild;
    const char16_t* name;
  };
  const Row rows[] = {{CHILDID_SELF, u"Standard"}, {1, u"Cut"}, {2, u"Copy\tCtrl+C"}, {3, u"R&D Paste"}};
  for (const Row& row : rows) EXPECT_EQ(Name(bar.get(), row.nChild), row.name) << "child " << row.nChild;
  EXPECT_EQ(Name(bar.get(), 4), u"<none>");
}

TEST_F(BarAccessibleTest, LocationsAreOnTheScreen) {
  // The bar lies elsewhere than at the origin, so that an offset shows.
  m_bar.SetWindowPos(nullptr, 240, 170, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Held<IAccessible> bar(Ask(Hwnd(), OBJID_CLIENT));
  ASSERT_TRUE(bar.get());
  CRect rcWindow;
  m_bar.GetWindowRect(&rcWindow);
  ASSERT_EQ(rcWindow.TopLeft(), CPoint(240, 170));
  struct Row {
    LONG nChild;
    CRect rc;
  };
  CRect rcCopy = m_pCopy->GetRect();
  // GetRect is relative to the bar. Adding the window's corner gives the screen position, so a
  // left edge of 10 must be reported as 250.
  rcCopy.OffsetRect(rcWindow.TopLeft());
  CRect rcPaste = m_pPaste->GetRect();
  rcPaste.OffsetRect(rcWindow.TopLeft());
  const Row rows[] = {{CHILDID_SELF, rcWindow}, {2, rcCopy}, {3, rcPaste}};
  for (const Row& row : rows) {
    LONG x = 0, y = 0, cx = 0, cy = 0;
    ASSERT_EQ(bar->accLocation(&x, &y, &cx, &cy, Child(row.nChild)), S_OK) << row.nChild;
    // accLocation gives a width and a height, not a right and bottom edge.
    EXPECT_EQ(CRect(x, y, x + cx, y + cy), row.rc) << "child " << row.nChild;
  }
  LONG x = 0, y = 0, cx = 0, cy = 0;
  EXPECT_EQ(bar->accLocation(&x, &y, &cx, &cy, Child(4)), E_INVALIDARG);
}

TEST_F(BarAccessibleTest, HitTestsAnswerTheControlTheBarOrNothing) {
  Held<IAccessible> bar(Ask(Hwnd(), OBJID_CLIENT));
  ASSERT_TRUE(bar.get());
  CRect rcWindow;
  m_bar.GetWindowRect(&rcWindow);
  const POINT ptCopy = m_bar.ScreenPoint(m_pCopy);
  // A point 20 pixels right of the last button at its mid height: still on the bar, but on no
  // control.
  CPoint ptEmpty(m_pPaste->GetRect().right + 20, m_pPaste->GetRect().CenterPoint().y);
  m_bar.ClientToScreen(&ptEmpty);

  VARIANT hit;
  ::VariantInit(&hit);
  EXPECT_EQ(bar->accHitTest(rcWindow.right + 10, rcWindow.top + 5, &hit), S_FALSE);
  EXPECT_EQ(hit.vt, VT_EMPTY);

  ASSERT_EQ(bar->accHitTest(ptCopy.x, ptCopy.y, &hit), S_OK);
  ASSERT_EQ(hit.vt, VT_DISPATCH);
  EXPECT_EQ(hit.pdispVal, m_pCopy->GetIDispatch(FALSE));
  // The variant carries a reference the test owns. It is released by hand because VariantInit
  // below merely resets the type and would drop it.
  hit.pdispVal->Release();

  ::VariantInit(&hit);
  ASSERT_EQ(bar->accHitTest(ptEmpty.x, ptEmpty.y, &hit), S_OK);
  EXPECT_EQ(hit.vt, VT_I4);
  EXPECT_EQ(hit.lVal, CHILDID_SELF);
}

// An object id that is a control's command id gives that control; the
// client and menu ids the bar; any other id what a plain window gives.
TEST_F(BarAccessibleTest, GetObjectAnswersByObjectId) {
  // An id past the range of control ids names no control, even one with it.
  CTKControl* pFar = m_bar.Add(TKControlType::Button, 0x1000000, u"Far");
  struct Row {
    LONG nObjectId;
    bool bAnswered;
    LONG nRole;
    std::u16string name;
  };
  const Row rows[] = {
      {302, true, ROLE_SYSTEM_PUSHBUTTON, u"Copy\tCtrl+C"},
      {301, true, ROLE_SYSTEM_PUSHBUTTON, u"Cut"},
      {OBJID_CLIENT, true, ROLE_SYSTEM_TOOLBAR, u"Standard"},
      {OBJID_MENU, true, ROLE_SYSTEM_TOOLBAR, u"Standard"},
      {OBJID_WINDOW, true, ROLE_SYSTEM_WINDOW, u""},
      {999, false, 0, u""},
      {0x1000000, false, 0, u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.nObjectId);
    const LRESULT lResult = ::SendMessage(Hwnd(), WM_GETOBJECT, 0, static_cast<LPARAM>(row.nObjectId));
    // The window's own object is not the bar's to give: the message answers 0, yet the query below
    // still succeeds, because AccessibleObjectFromWindow then supplies the standard window object.
    if (row.nObjectId == OBJID_WINDOW || !row.bAnswered) {
      // Left to the default handling, which has nothing of its own.
      EXPECT_EQ(lResult, 0);
    } else {
      ASSERT_GT(lResult, 0);
      IAccessible* pTaken = nullptr;
      // A result of WM_GETOBJECT holds the object until it is turned back into an interface, so
      // the test redeems the one it asked for. Ask below sends a message of its own.
      ASSERT_EQ(ObjectFromLresult(lResult, IID_IAccessible, 0, reinterpret_cast<void**>(&pTaken)), S_OK);
      pTaken->Release();
    }
    Held<IAccessible> acc(Ask(Hwnd(), row.nObjectId));
    EXPECT_EQ(acc.get() != nullptr, row.bAnswered);
    if (!acc.get()) continue;
    EXPECT_EQ(Role(acc.get(), CHILDID_SELF), row.nRole);
    if (!row.name.empty()) {
      EXPECT_EQ(Name(acc.get(), CHILDID_SELF), row.name);
    }
  }
  (void)pFar;
}

// A menu's parent is the control that opened it; a top bar's the standard
// object of its window.
TEST_F(BarAccessibleTest, TheParentIsTheOpenerOrTheWindow) {
  RowBar menuBar(TKBarType::MenuBar, TKBarPosition::Top, &m_site);
  CTKControl* pFile = menuBar.Add(TKControlType::Popup, 0, u"&File");
  SubMenuBar* pMenu = AttachSubMenu(pFile);
  ASSERT_TRUE(menuBar.SetPopupedControl(pFile->GetIndex()));
  ASSERT_TRUE(pMenu->IsOpen());

  Held<IAccessible> menu(Ask(pMenu->GetSafeHwnd(), OBJID_CLIENT));
  ASSERT_TRUE(menu.get());
  Held<IDispatch> opener;
  ASSERT_EQ(menu->get_accParent(opener.out()), S_OK);
  // The parent must be the very interface of the control that opened the menu, not an object for
  // the menu's window.
  EXPECT_EQ(opener.get(), pFile->GetIDispatch(FALSE));

  Held<IAccessible> top(Ask(menuBar.GetSafeHwnd(), OBJID_CLIENT));
  ASSERT_TRUE(top.get());
  Held<IDispatch> window;
  ASSERT_EQ(top->get_accParent(window.out()), S_OK);
  Held<IAccessible> windowObject(AccessibleOf(window.get()));
  ASSERT_TRUE(windowObject.get());
  EXPECT_EQ(Role(windowObject.get(), CHILDID_SELF), ROLE_SYSTEM_WINDOW);
  LONG x = 0, y = 0, cx = 0, cy = 0;
  ASSERT_EQ(windowObject->accLocation(&x, &y, &cx, &cy, Child(CHILDID_SELF)), S_OK);
  CRect rcWindow;
  menuBar.GetWindowRect(&rcWindow);
  // The role alone would fit any window; the rectangle ties the parent object to this bar's
  // window.
  EXPECT_EQ(CRect(x, y, x + cx, y + cy), rcWindow);
  // Takes back the SetPopupedControl above, so that no menu is left open when menuBar goes out of
  // scope.
  menuBar.SetPopupedControl(-1);
}

}  // namespace baraccessible_test
