// The list box and static controls of popup bars: a popup shown on a frame,
// painted by the window manager, driven by the mouse. The list's rows, its
// selection following the mouse, the layout that clears it, the mouse
// manager's lock while it is selected, a static caption's size and ink, and
// both classes through the stored form.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/utf.h"
#include "tests/support/temp_home.h"
#include "tests/toolkit/commandbars/barwindow_support.h"
#include "tests/toolkit/commandbars/controlstore_support.h"
#include "tests/toolkit/commandbars/frameloop_support.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "toolkit/commandbars/controllistbox.h"
#include "toolkit/commandbars/controlstatic.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchange_backends.h"

namespace {

using cbtest::HasInk;
using cbtest::LoadControls;
using cbtest::OwnerTest;
using cbtest::StoreControls;

struct ReleaseBar {
  void operator()(CTKCommandBar* pBar) const { pBar->InternalRelease(); }
};
using PopupPtr = std::unique_ptr<CTKPopupBar, ReleaseBar>;

// The fixed sizes, a white bar, and captions drawn in the colour the control
// chose, with the GUI font.
class CaptionInkLook : public cbtest::TestPaintManager {
 public:
  CSize DrawControlCaption(CDC* pDC, CTKControl* pControl, CRect rc, BOOL bDraw, BOOL bVertical, BOOL bCentered,
                           BOOL bDropDownArrow) override {
    if (!bDraw)
      return TestPaintManager::DrawControlCaption(pDC, pControl, rc, FALSE, bVertical, bCentered, bDropDownArrow);
    CFont* pOld = pDC->SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    pDC->SetBkMode(TRANSPARENT);
    pDC->DrawText(StripMnemonics(pControl->GetCaption()), rc,
                  DT_SINGLELINE | DT_VCENTER | (bCentered ? DT_CENTER : DT_LEFT));
    pDC->SelectObject(pOld);
    return CSize(0, 0);
  }
  void FillCommandBarEntry(CDC* pDC, CTKCommandBar* pBar) override {
    CRect rc;
    pBar->GetClientRect(&rc);
    pDC->FillSolidRect(rc, RGB(255, 255, 255));
  }
};

class ListBoxTest : public OwnerTest {
 protected:
  ListBoxTest() {
    // Commands without a handler are disabled in menus.
    m_pFrame->m_commands = {400, 401};
    m_pFrame->m_handlers[TK_CBM_CONTROLNOTIFY] = [this](WPARAM, LPARAM lParam) -> LRESULT {
      m_codes.push_back(reinterpret_cast<const TK_NMCONTROL*>(lParam)->hdr.code);
      return 0;
    };
  }
  ~ListBoxTest() override {
    if (m_menu) m_menu->SetTrackingMode(TKTrackingMode::Off);
  }

  // A popup holding a list box of the items, shown at (300, 200).
  CTKControlListBox* ShowList(int nItems, BOOL bMultipleSel = FALSE) {
    m_menu.reset(CTKPopupBar::CreatePopupBar(m_pCommandBars.get()));
    auto* pList = new CTKControlListBox();
    pList->SetMultipleSel(bMultipleSel);
    for (int i = 0; i < nItems; ++i) {
      CString strItem;
      strItem.Format(u"Item %d", i);
      pList->GetListCtrl()->AddString(strItem);
    }
    m_menu->GetControls()->Add(pList, 400);
    // Onto the frame, away from where the popup comes: the first point at
    // an item is a move.
    pv::test::MouseMove(120, 450);
    pv::test::PumpUntilIdle();
    EXPECT_TRUE(m_menu->PopupAt(300, 200));
    pv::test::PumpUntilIdle();
    return pList;
  }
  // The mouse over the middle of an item of the list.
  static void PointAtItem(CTKControlListBox* pList, int nItem) {
    CRect rc;
    pList->GetListCtrl()->GetItemRect(nItem, &rc);
    CPoint pt = rc.CenterPoint();
    ::ClientToScreen(pList->GetListCtrl()->GetSafeHwnd(), &pt);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
  }
  static std::vector<int> Selected(CTKControlListBox* pList) {
    std::vector<int> items;
    for (int i = 0; i < pList->GetListCtrl()->GetCount(); ++i)
      if (pList->GetListCtrl()->GetSel(i) > 0) items.push_back(i);
    return items;
  }
  int CodeCount(UINT nCode) const {
    int n = 0;
    for (UINT c : m_codes) n += c == nCode;
    return n;
  }

  PopupPtr m_menu;
  std::vector<UINT> m_codes;
};

TEST_F(ListBoxTest, RowsFollowTheItemsBetweenOneAndTwelve) {
  struct Case {
    int nItems;
    int nRows;
  } cases[] = {{0, 1}, {1, 1}, {5, 5}, {12, 12}, {20, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nItems);
    CTKControlListBox* pList = ShowList(c.nItems);
    HWND hwndList = pList->GetListCtrl()->GetSafeHwnd();
    // The list is a visible child of the shown popup, as tall as its rows.
    ASSERT_EQ(::GetParent(hwndList), m_menu->GetSafeHwnd());
    EXPECT_TRUE(::IsWindowVisible(hwndList));
    const int nItemHeight = pList->GetListCtrl()->GetItemHeight(0);
    ASSERT_GT(nItemHeight, 0);
    CRect rcList;
    ::GetWindowRect(hwndList, &rcList);
    EXPECT_EQ(rcList.Height(), nItemHeight * c.nRows);
    EXPECT_EQ(rcList.Width(), CTKControlListBox::kDefaultWidth);
    CRect rcMenu;
    ::GetWindowRect(m_menu->GetSafeHwnd(), &rcMenu);
    EXPECT_TRUE(rcMenu.PtInRect(rcList.TopLeft()) && rcMenu.PtInRect(rcList.BottomRight() - CSize(1, 1)));
    m_menu->SetTrackingMode(TKTrackingMode::Off);
  }
}

TEST_F(ListBoxTest, LineCountsBeyondAnyScreenKeepAWindowsHeight) {
  m_menu.reset(CTKPopupBar::CreatePopupBar(m_pCommandBars.get()));
  auto* pList = new CTKControlListBox();
  pList->SetLinesRange(1000000000, 2000000000);
  m_menu->GetControls()->Add(pList, 400);
  ASSERT_TRUE(m_menu->PopupAt(300, 200));
  pv::test::PumpUntilIdle();
  // The popup keeps to the 800-pixel screen.
  EXPECT_GT(pList->GetRect().Height(), 0);
  EXPECT_LE(pList->GetRect().Height(), 800);
}

TEST_F(ListBoxTest, ALongListScrollsByItsScrollBar) {
  CTKControlListBox* pList = ShowList(20);
  HWND hwndList = pList->GetListCtrl()->GetSafeHwnd();
  ASSERT_EQ(pList->GetListCtrl()->GetTopIndex(), 0);
  // The scroll bar's down arrow, at the list's bottom right corner.
  CRect rcList;
  ::GetWindowRect(hwndList, &rcList);
  pv::test::Click(rcList.right - 4, rcList.bottom - 4);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(pList->GetListCtrl()->GetTopIndex(), 1);
  // The list shows what it scrolled to: item 1 in the top row.
  CRect rcTop;
  pList->GetListCtrl()->GetItemRect(1, &rcTop);
  EXPECT_EQ(rcTop.top, 0);
  EXPECT_TRUE(::IsWindow(m_menu->GetSafeHwnd()) && m_menu->IsTrackingMode());
}

TEST_F(ListBoxTest, TheSelectionFollowsTheMouse) {
  struct Case {
    const char* name;
    BOOL bMultipleSel;
    std::vector<int> atFifth, atSecond;
  } cases[] = {
      {"multiple", TRUE, {0, 1, 2, 3, 4}, {0, 1}},
      {"single", FALSE, {4}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTKControlListBox* pList = ShowList(8, c.bMultipleSel);
    m_codes.clear();
    PointAtItem(pList, 4);
    EXPECT_EQ(Selected(pList), c.atFifth);
    EXPECT_EQ(pList->GetListCtrl()->GetCurSel(), 4);
    PointAtItem(pList, 1);
    EXPECT_EQ(Selected(pList), c.atSecond);
    EXPECT_GE(CodeCount(CTKControlListBox::kNotifySelChanged), 2);
    // The bar follows the mouse too: the list box is its hot control.
    EXPECT_EQ(m_menu->GetSelected(), pList->GetIndex());
    m_menu->SetTrackingMode(TKTrackingMode::Off);
  }
}

TEST_F(ListBoxTest, EachLayoutClearsTheSelectionAndSaysSo) {
  for (BOOL bMultipleSel : {FALSE, TRUE}) {
    SCOPED_TRACE(bMultipleSel);
    CTKControlListBox* pList = ShowList(6, bMultipleSel);
    for (int nLayout = 1; nLayout <= 2; ++nLayout) {
      // Each time to another item: a mouse resting where it was moves nothing.
      PointAtItem(pList, 1 + nLayout);
      ASSERT_FALSE(Selected(pList).empty()) << "layout " << nLayout;
      const int nCleared = CodeCount(CTKControlListBox::kNotifySelCleared);
      m_menu->OnRecalcLayout();
      EXPECT_TRUE(Selected(pList).empty()) << "layout " << nLayout;
      if (!bMultipleSel) {
        EXPECT_EQ(pList->GetListCtrl()->GetCurSel(), -1);
      }
      EXPECT_EQ(CodeCount(CTKControlListBox::kNotifySelCleared), nCleared + 1);
    }
    m_menu->SetTrackingMode(TKTrackingMode::Off);
  }
}

TEST_F(ListBoxTest, AClickExecutesThroughTheListAndTheKeyboard) {
  CTKControlListBox* pList = ShowList(4);
  const int nBefore = m_pFrame->Count(WM_COMMAND);
  PointAtItem(pList, 2);
  CRect rc;
  pList->GetListCtrl()->GetItemRect(2, &rc);
  CPoint pt = rc.CenterPoint();
  ::ClientToScreen(pList->GetListCtrl()->GetSafeHwnd(), &pt);
  pv::test::Click(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_pFrame->Count(WM_COMMAND), nBefore + 1);
  // The press did not move the selection away from the item under the mouse.
  EXPECT_EQ(pList->GetListCtrl()->GetCurSel(), 2);

  // Enter on the menu with the list box hot executes it too.
  pList = ShowList(4);
  PointAtItem(pList, 1);
  ASSERT_EQ(m_menu->GetSelected(), pList->GetIndex());
  pv::test::KeyPress(VK_RETURN);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_pFrame->Count(WM_COMMAND), nBefore + 2);
}

TEST_F(ListBoxTest, ASelectedListLeavingItsBarLetsHoverOpenMenusAgain) {
  enum class Leave { Removed, BarRebuilt, BarReleased };
  struct Case {
    const char* name;
    Leave leave;
    bool bHeld;  // something else holds the control, so it outlives its bar
  } cases[] = {
      {"removed", Leave::Removed, false},
      {"bar rebuilt", Leave::BarRebuilt, false},
      {"bar released", Leave::BarReleased, false},
      {"removed, held", Leave::Removed, true},
      {"bar rebuilt, held", Leave::BarRebuilt, true},
      {"bar released, held", Leave::BarReleased, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int nLocks = GetMouseManager()->GetSuspendCount();
    CTKControlListBox* pList = ShowList(5);
    PointAtItem(pList, 1);
    ASSERT_EQ(m_menu->GetSelected(), pList->GetIndex());
    EXPECT_EQ(GetMouseManager()->GetSuspendCount(), nLocks + 1);
    if (c.bHeld) pList->InternalAddRef();
    switch (c.leave) {
      case Leave::Removed:
        m_menu->GetControls()->Remove(pList);
        break;
      case Leave::BarRebuilt:
        m_menu->GetControls()->RemoveAll();
        break;
      case Leave::BarReleased:
        m_menu.reset();
        break;
    }
    pv::test::PumpUntilIdle();
    EXPECT_EQ(GetMouseManager()->GetSuspendCount(), nLocks);
    if (c.bHeld) {
      // Without a bar the list is hidden and no longer selected.
      EXPECT_EQ(pList->GetParent(), nullptr);
      EXPECT_FALSE(pList->IsLocked());
      EXPECT_FALSE(::IsWindowVisible(pList->GetListCtrl()->GetSafeHwnd()));
      pList->InternalRelease();
    }
    if (m_menu) m_menu->SetTrackingMode(TKTrackingMode::Off);
    m_menu.reset();
    CTKCommandBars::ClosePopups();

    // Hover still opens a sub-menu in another menu.
    cbtest::RowBar menu(TKBarType::Popup, TKBarPosition::Popup, m_pFrame, CRect(600, 100, 800, 200));
    CTKControl* pOpen = menu.Add(TKControlType::Popup, 0, u"&Open");
    cbtest::SubMenuBar* pSubMenu = cbtest::AttachSubMenu(pOpen, 501);
    menu.SetTrackingMode(TKTrackingMode::Tracking, FALSE, FALSE);
    const POINT pt = menu.ScreenPoint(pOpen);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    pv::test::AdvanceAndPump(1000);
    EXPECT_TRUE(pSubMenu->IsOpen());
    menu.SetTrackingMode(TKTrackingMode::Off);
    CTKCommandBars::ClosePopups();
    pv::test::PumpUntilIdle();
  }
}

// The site, told of a change from within the list window's own mouse
// message, changes the control under it.
TEST_F(ListBoxTest, TheSiteMayRemakeOrRemoveTheListWhileItTellsOfAChange) {
  enum class Action { Remake, Remove };
  for (Action action : {Action::Remake, Action::Remove}) {
    SCOPED_TRACE(static_cast<int>(action));
    CTKControlListBox* pList = ShowList(5);
    const HWND hwndOld = pList->GetListCtrl()->GetSafeHwnd();
    int nHandled = 0;
    m_pFrame->m_handlers[TK_CBM_CONTROLNOTIFY] = [&](WPARAM, LPARAM lParam) -> LRESULT {
      if (reinterpret_cast<const TK_NMCONTROL*>(lParam)->hdr.code != CTKControlListBox::kNotifySelChanged || nHandled++)
        return 0;
      if (action == Action::Remake) pList->SetMultipleSel(TRUE);
      else m_menu->GetControls()->Remove(pList);
      return 0;
    };
    const int nLocks = GetMouseManager()->GetSuspendCount();
    PointAtItem(pList, 2);
    EXPECT_EQ(nHandled, 1);
    // The old window went once its message was done.
    EXPECT_FALSE(::IsWindow(hwndOld));
    if (action == Action::Remake) {
      EXPECT_TRUE(pList->GetListCtrl()->GetStyle() & LBS_MULTIPLESEL);
      PointAtItem(pList, 3);
    }
    m_menu->SetTrackingMode(TKTrackingMode::Off);
    m_menu.reset();
    pv::test::PumpUntilIdle();
    EXPECT_EQ(GetMouseManager()->GetSuspendCount(), nLocks);
    m_pFrame->m_handlers.erase(TK_CBM_CONTROLNOTIFY);
  }
}

// ---- the static control ----

class StaticTest : public ListBoxTest {
 protected:
  StaticTest() : m_pLook(new CaptionInkLook()) { m_pCommandBars->SetPaintManager(m_pLook); }
  CaptionInkLook* m_pLook;
};

TEST_F(StaticTest, AStaticIsItsCaptionWideAtLeast22HighAndInkedOnThePaintedBar) {
  struct Case {
    const char16_t* caption;
    int nWidth;
    BOOL bEnabled;
    CSize size;
    bool bDarkInk;
  } cases[] = {
      {u"Total", 0, TRUE, CSize(5 * 7, 22), true},
      {u"A much longer caption", 0, TRUE, CSize(21 * 7, 22), true},
      {u"Sum", 90, TRUE, CSize(90, 22), true},
      // Disabled: the look's grey, no dark ink.
      {u"Total", 0, FALSE, CSize(5 * 7, 22), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(cbtest::Narrow(c.caption));
    m_menu.reset(CTKPopupBar::CreatePopupBar(m_pCommandBars.get()));
    auto* pStatic = new CTKControlStatic();
    m_menu->GetControls()->Add(pStatic, 401);
    pStatic->SetCaption(c.caption);
    pStatic->SetWidth(c.nWidth);
    pStatic->SetEnabled(c.bEnabled);
    ASSERT_TRUE(m_menu->PopupAt(300, 200));
    pv::test::PumpUntilIdle();
    const CRect rc = pStatic->GetRect();
    EXPECT_EQ(rc.Size(), c.size);
    HWND hwnd = m_menu->GetSafeHwnd();
    EXPECT_EQ(HasInk(hwnd, rc), c.bDarkInk);
    bool bAnyInk = false;
    for (int y = rc.top; y < rc.bottom && !bAnyInk; ++y)
      for (int x = rc.left; x < rc.right && !bAnyInk; ++x)
        bAnyInk = pv::test::WindowPixel(hwnd, x, y) != RGB(255, 255, 255);
    EXPECT_TRUE(bAnyInk);
    m_menu->SetTrackingMode(TKTrackingMode::Off);
  }
}

TEST_F(StaticTest, OnABarAlongTheLeftEdgeTheCaptionRunsDown) {
  struct Case {
    const char16_t* caption;
    int nWidth;
    CSize size;
  } cases[] = {
      {u"Total", 0, CSize(22, 5 * 7)},
      {u"Sum", 90, CSize(22, 90)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(cbtest::Narrow(c.caption));
    CTKToolBar* pBar = m_pCommandBars->Add(u"Side", TKBarPosition::Left);
    ASSERT_NE(pBar, nullptr);
    auto* pStatic = new CTKControlStatic();
    pBar->GetControls()->Add(pStatic, 401);
    pStatic->SetCaption(c.caption);
    pStatic->SetWidth(c.nWidth);
    Layout();
    EXPECT_EQ(pStatic->GetRect().Height(), c.size.cy);
    EXPECT_GE(pStatic->GetRect().Width(), c.size.cx);
    m_pCommandBars->Remove(pBar);
    Layout();
  }
}

// ---- the stored form ----

class ListBoxExchangeTest : public cbtest::CommandBarsFixture {
 protected:
  static std::vector<BYTE> Store(CTKControls* pControls) { return StoreControls(pControls); }
  static bool Load(CTKControls* pControls, const std::vector<BYTE>& bytes) { return LoadControls(pControls, bytes); }
  static std::vector<std::u16string> Items(CTKControlListBox* pList) {
    std::vector<std::u16string> items;
    for (int i = 0; i < pList->GetListCtrl()->GetCount(); ++i) {
      CString s;
      pList->GetListCtrl()->GetText(i, s);
      items.emplace_back(s.GetString(), static_cast<size_t>(s.GetLength()));
    }
    return items;
  }
  // A list box of three items, multiple selection, 2 to 5 lines, 140 wide,
  // and a static 60 wide.
  static void Fill(CTKControls* pControls) {
    auto* pList = new CTKControlListBox();
    pList->SetMultipleSel(TRUE);
    pList->SetLinesRange(2, 5);
    pList->SetWidth(140);
    for (const char16_t* s : {u"Alpha", u"Beta", u"Gamma"}) pList->GetListCtrl()->AddString(s);
    pControls->Add(pList, 400);
    auto* pStatic = new CTKControlStatic();
    pControls->Add(pStatic, 401);
    pStatic->SetCaption(u"Total");
    pStatic->SetWidth(60);
  }

  cbtest::TestBar m_bar;
};

TEST_F(ListBoxExchangeTest, BothClassesComeBackWithTheirValuesAndItems) {
  Fill(m_bar.GetControls());
  const std::vector<BYTE> bytes = Store(m_bar.GetControls());
  cbtest::TestBar other;
  ASSERT_TRUE(Load(other.GetControls(), bytes));
  ASSERT_EQ(other.GetControlCount(), 2);
  auto* pList = dynamic_cast<CTKControlListBox*>(other.GetControl(0));
  auto* pStatic = dynamic_cast<CTKControlStatic*>(other.GetControl(1));
  ASSERT_NE(pList, nullptr);
  ASSERT_NE(pStatic, nullptr);
  EXPECT_TRUE(pList->GetMultipleSel());
  // The window was made again for multiple selection before the items came.
  EXPECT_TRUE(pList->GetListCtrl()->GetStyle() & LBS_MULTIPLESEL);
  EXPECT_EQ(pList->GetMinLines(), 2);
  EXPECT_EQ(pList->GetMaxLines(), 5);
  EXPECT_EQ(pList->GetWidth(), 140);
  EXPECT_EQ(Items(pList), (std::vector<std::u16string>{u"Alpha", u"Beta", u"Gamma"}));
  EXPECT_EQ(pList->GetID(), 400);
  EXPECT_EQ(pStatic->GetWidth(), 60);
  EXPECT_EQ(pStatic->GetCaption(), CString(u"Total"));
  // And again: what was loaded stores the same bytes.
  EXPECT_EQ(Store(other.GetControls()), bytes);
  // A copy keeps the same.
  std::unique_ptr<CTKControl, void (*)(CTKControl*)> clone(pList->Clone(), [](CTKControl* p) { p->InternalRelease(); });
  auto* pCopy = dynamic_cast<CTKControlListBox*>(clone.get());
  ASSERT_NE(pCopy, nullptr);
  EXPECT_EQ(Items(pCopy), Items(pList));
  EXPECT_TRUE(pCopy->GetListCtrl()->GetStyle() & LBS_MULTIPLESEL);
  EXPECT_EQ(pCopy->GetMaxLines(), 5);
}

TEST_F(ListBoxExchangeTest, AnArchiveClaimingMoreItemsThanItHoldsChangesNothing) {
  Fill(m_bar.GetControls());
  std::vector<BYTE> bytes = Store(m_bar.GetControls());
  // Cut the store inside the items: the last item and what follows go.
  cbtest::TestBar other;
  other.GetControls()->AddByType(TKControlType::Button, 100)->SetCaption(u"Keep");
  for (size_t nCut : {bytes.size() - 1, bytes.size() / 2 + 1}) {
    SCOPED_TRACE(nCut);
    std::vector<BYTE> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(nCut));
    EXPECT_FALSE(Load(other.GetControls(), cut));
    ASSERT_EQ(other.GetControlCount(), 1);
    EXPECT_EQ(other.GetControl(0)->GetCaption(), CString(u"Keep"));
  }
}

// The list box stored in a profile file; the "Items" section is damaged by
// hand: its count raised, an item taken out.
TEST_F(ListBoxExchangeTest, DamagedItemsInAKeyedStoreEndAtTheFirstMissingItem) {
  struct Case {
    const char* name;
    const char* count;  // the count written over the stored one
    const char* drop;   // the item line taken out, or none
    std::vector<std::u16string> items;
  } cases[] = {
      {"as stored", nullptr, nullptr, {u"Alpha", u"Beta", u"Gamma"}},
      {"a gap", nullptr, "Item1=", {u"Alpha"}},
      {"more claimed", "5", nullptr, {u"Alpha", u"Beta", u"Gamma"}},
      {"more claimed and a gap", "7", "Item1=", {u"Alpha"}},
      {"a huge count", "2000000000", nullptr, {u"Alpha", u"Beta", u"Gamma"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pvtest::TempFolder dir("pv_listbox");
    const std::string path = dir.File("state.ini");
    const std::u16string wpath = pv::Utf8ToUtf16(path);
    CTKControlListBox stored;
    stored.SetMultipleSel(TRUE);
    for (const char16_t* s : {u"Alpha", u"Beta", u"Gamma"}) stored.GetListCtrl()->AddString(s);
    {
      CTKPropExchangeIniFile px(FALSE, nullptr, u"List");
      px.AssignFile(wpath.c_str());
      stored.DoPropExchange(&px);
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::string damaged;
    std::string line;
    bool bInItems = false;
    int nCountLines = 0;
    while (std::getline(text, line)) {
      if (!line.empty() && line[0] == '[') bInItems = line.find("Items") != std::string::npos;
      if (bInItems && c.drop && line.rfind(c.drop, 0) == 0) continue;
      if (bInItems && c.count && line.rfind("Count=", 0) == 0) {
        line = std::string("Count=") + c.count;
        ++nCountLines;
      }
      damaged += line + "\n";
    }
    if (c.count) {
      ASSERT_EQ(nCountLines, 1) << text.str();
    }
    std::ofstream(path) << damaged;

    CTKControlListBox loaded;
    {
      CTKPropExchangeIniFile px(TRUE, nullptr, u"List");
      px.AssignFile(wpath.c_str());
      loaded.DoPropExchange(&px);
    }
    EXPECT_TRUE(loaded.GetMultipleSel());
    EXPECT_EQ(Items(&loaded), c.items) << damaged;
  }
}

}  // namespace
