// The standard drop-down of combo boxes as the user sees it: its rows
// painted with their text, the hot row following the mouse, its frame; and
// its "Items" read from a damaged store.
#include <gtest/gtest.h>

#include <cwctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/archive.h"
#include "platform/base/file.h"
#include "platform/base/utf.h"
#include "platform/window/test_input.h"
#include "tests/support/temp_home.h"
#include "tests/toolkit/commandbars/barwindow_support.h"
#include "tests/toolkit/commandbars/combolist_support.h"
#include "tests/toolkit/commandbars/toolbar_support.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/commandbarlist.h"
#include "toolkit/commandbars/controlgallery_popup.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchange_backends.h"

namespace {

using cbtest::ListRow;
using cbtest::Narrow;
using cbtest::PaintedListRow;
using cbtest::RowBar;

constexpr int kComboId = 330;

class ComboBoxListTest : public cbtest::BarWindowFixture {
 public:
  ComboBoxListTest() : m_toolBar(TKBarType::Normal, TKBarPosition::Top, &m_site) {
    m_pCombo = static_cast<CTKControlComboBox*>(m_toolBar.Add(TKControlType::ComboBox, kComboId, u"Kind"));
    m_pCombo->SetDropDownStyle(TRUE);
    for (const char16_t* item : {u"Red", u"Green", u"Blue", u"Cyan"}) List()->AddString(item);
    m_toolBar.OnRecalcLayout();
    pv::test::PumpUntilIdle();
  }
  ~ComboBoxListTest() override { m_pCombo->SetFocused(FALSE); }

  CTKControlComboBoxList* List() const { return dynamic_cast<CTKControlComboBoxList*>(m_pCombo->GetCommandBar()); }
  HWND ListWnd() const { return List()->GetListBox(); }
  PaintedListRow Row(int nRow) const { return ListRow(ListWnd(), nRow); }
  void Open() {
    const POINT pt = m_toolBar.ScreenPoint(m_pCombo, 4);
    pv::test::AdvanceAndPump(1000);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::Click(pt.x, pt.y);
    pv::test::PumpUntilIdle();
  }

  RowBar m_toolBar;
  CTKControlComboBox* m_pCombo;
};

TEST_F(ComboBoxListTest, TheListPaintsEveryRowAndTheHotRowFollowsTheMouse) {
  Open();
  ASSERT_TRUE(::IsWindowVisible(ListWnd()));
  const COLORREF clrInk = ::GetSysColor(COLOR_WINDOWTEXT);
  const COLORREF clrHighlight = ::GetSysColor(COLOR_HIGHLIGHT);
  const COLORREF clrWindow = ::GetSysColor(COLOR_WINDOW);
  // Nothing chosen yet: every row shows its text in ink on the window colour.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const PaintedListRow row = Row(i);
    EXPECT_GT(row.Pixels(clrInk), 5);
    EXPECT_EQ(row.Pixels(clrHighlight), 0);
    EXPECT_GT(row.Pixels(clrWindow), row.Area() / 2);
  }
  for (int nHot : {2, 0, 3}) {
    SCOPED_TRACE(nHot);
    CPoint pt = Row(nHot).rc.CenterPoint();
    ::ClientToScreen(ListWnd(), &pt);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(List()->GetCurSel(), nHot);
    for (int i = 0; i < 4; ++i) {
      const PaintedListRow row = Row(i);
      EXPECT_EQ(row.Pixels(clrHighlight) > row.Area() / 2, i == nHot) << i;
      if (i != nHot) {
        EXPECT_GT(row.Pixels(clrInk), 5) << i;
      }
    }
  }
  // The edit keeps what it had: only a click chooses.
  EXPECT_EQ(Narrow(m_pCombo->GetEditText()), "");
  // The frame: the look's colour outside, the window colour inside it.
  EXPECT_EQ(pv::test::WindowPixelNc(ListWnd(), 0, 5), m_look->GetColor(43));
  EXPECT_EQ(pv::test::WindowPixelNc(ListWnd(), 1, 5), clrWindow);
}

TEST_F(ComboBoxListTest, AnOwnerDrawnListDrawsItsRowsThroughTheCombo) {
  List()->SetListStyle(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS);
  List()->DestroyWindow();
  ASSERT_TRUE(List()->CreateListBox());
  for (const char16_t* item : {u"Red", u"Green"}) List()->AddString(item);
  Open();
  ASSERT_TRUE(::IsWindowVisible(ListWnd()));
  CPoint pt = Row(1).rc.CenterPoint();
  ::ClientToScreen(ListWnd(), &pt);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  // The unselected row on the look's window colour, the selected one as the
  // look's selected popup entry (this look draws none: no fill at all).
  const COLORREF clrLookWindow = m_look->GetColor(COLOR_WINDOW);
  EXPECT_GT(Row(0).Pixels(clrLookWindow), Row(0).Area() / 2);
  EXPECT_EQ(Row(1).Pixels(clrLookWindow), 0);
  EXPECT_GT(m_look->m_nRectangles, 0);
}

// The list windows made on this thread while it runs.
class ListWindowsMade {
 public:
  ListWindowsMade() {
    s_nMade = 0;
    m_hook = ::SetWindowsHookExW(WH_CBT, &Count, nullptr, ::GetCurrentThreadId());
  }
  ~ListWindowsMade() {
    if (m_hook) ::UnhookWindowsHookEx(m_hook);
  }
  ListWindowsMade(const ListWindowsMade&) = delete;
  ListWindowsMade& operator=(const ListWindowsMade&) = delete;
  bool Hooked() const { return m_hook != nullptr; }
  int Count() const { return s_nMade; }

 private:
  static LRESULT CALLBACK Count(int code, WPARAM wParam, LPARAM lParam) {
    WCHAR name[32] = {};
    if (code == HCBT_CREATEWND && ::GetClassNameW(reinterpret_cast<HWND>(wParam), name, 32)) {
      std::u16string text(name);
      for (char16_t& c : text) c = static_cast<char16_t>(std::towlower(c));
      if (text == u"listbox") ++s_nMade;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline int s_nMade = 0;
  HHOOK m_hook = nullptr;
};

// A combo makes its list window only when the list first needs it: a combo
// whose drop-down is a gallery never makes one; an empty one makes it at its
// first drop-down, and the items added after it open with the mouse and the
// keys as always.
TEST_F(ComboBoxListTest, TheListWindowIsMadeWhenFirstNeededAndTheListOpensByMouseAndKeys) {
  ListWindowsMade made;
  ASSERT_TRUE(made.Hooked());
  RowBar bar(TKBarType::Normal, TKBarPosition::Top, &m_site, CRect(100, 250, 500, 300));
  auto* pGalleried = static_cast<CTKControlComboBox*>(bar.Add(TKControlType::ComboBox, kComboId + 1, u"Shape"));
  CTKControlComboBoxGalleryPopupBar* pGallery = CTKControlComboBoxGalleryPopupBar::CreateComboBoxGalleryPopupBar(nullptr);
  pGalleried->SetCommandBar(pGallery);
  pGallery->InternalRelease();
  auto* pCombo = static_cast<CTKControlComboBox*>(bar.Add(TKControlType::ComboBox, kComboId + 2, u"Size"));
  pCombo->SetDropDownStyle(TRUE);
  m_site.m_commands.insert(kComboId + 2);
  bar.OnRecalcLayout();
  pv::test::PumpUntilIdle();
  auto* pList = dynamic_cast<CTKControlComboBoxList*>(pCombo->GetCommandBar());
  ASSERT_NE(pList, nullptr);
  EXPECT_EQ(made.Count(), 0);
  EXPECT_EQ(pList->GetListBox(), nullptr);

  // Opened empty by its button: one empty row, made now.
  auto clickButton = [&] {
    pv::test::AdvanceAndPump(1000);
    const POINT pt = bar.ScreenPoint(pCombo, 4);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::Click(pt.x, pt.y);
    pv::test::PumpUntilIdle();
  };
  clickButton();
  EXPECT_EQ(made.Count(), 1);
  ASSERT_NE(pList->GetListBox(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(pList->GetListBox()));
  pv::test::KeyPress(VK_ESCAPE);
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(::IsWindowVisible(pList->GetListBox()));

  for (const char16_t* item : {u"Small", u"Medium", u"Large"}) pList->AddString(item);
  EXPECT_EQ(made.Count(), 1) << "one window, made once";
  // By the mouse: the button, then the third row.
  clickButton();
  ASSERT_TRUE(::IsWindowVisible(pList->GetListBox()));
  CPoint pt = ListRow(pList->GetListBox(), 2).rc.CenterPoint();
  ::ClientToScreen(pList->GetListBox(), &pt);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::Click(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(::IsWindowVisible(pList->GetListBox()));
  EXPECT_EQ(Narrow(pCombo->GetEditText()), "Large");
  // By the keys: F4 in the edit opens it, Up moves, Enter chooses.
  pv::test::AdvanceAndPump(1000);
  CRect rcEdit;
  ::GetWindowRect(pCombo->GetEditCtrl()->GetSafeHwnd(), &rcEdit);
  pv::test::MouseMove(rcEdit.CenterPoint().x, rcEdit.CenterPoint().y);
  pv::test::PumpUntilIdle();
  pv::test::Click(rcEdit.CenterPoint().x, rcEdit.CenterPoint().y);
  pv::test::PumpUntilIdle();
  ASSERT_TRUE(pCombo->IsFocused());
  pv::test::KeyPress(VK_F4);
  pv::test::PumpUntilIdle();
  EXPECT_TRUE(::IsWindowVisible(pList->GetListBox()));
  pv::test::KeyPress(VK_UP);
  pv::test::KeyPress(VK_RETURN);
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(::IsWindowVisible(pList->GetListBox()));
  EXPECT_EQ(Narrow(pCombo->GetEditText()), "Medium");
  EXPECT_EQ(pGalleried->GetCommandBar(), pGallery);
  EXPECT_EQ(made.Count(), 1);
  pCombo->SetFocused(FALSE);
}

// The list stored in a profile file; the "Items" section is damaged by hand:
// its count raised, an item taken out.
TEST_F(ComboBoxListTest, DamagedItemsInAKeyedStoreEndAtTheFirstMissingItem) {
  struct Case {
    const char* name;
    const char* count;  // the count written over the stored one
    const char* drop;   // the item line taken out, or none
    std::vector<std::string> items;
  } cases[] = {
      {"as stored", nullptr, nullptr, {"Alpha", "Beta", "Gamma"}},
      {"a gap", nullptr, "Item1=", {"Alpha"}},
      {"more claimed", "5", nullptr, {"Alpha", "Beta", "Gamma"}},
      {"more claimed and a gap", "7", "Item1=", {"Alpha"}},
      {"a huge count", "2000000000", nullptr, {"Alpha", "Beta", "Gamma"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pvtest::TempFolder dir("pv_combolist");
    const std::string path = dir.File("state.ini");
    const std::u16string wpath = pv::Utf8ToUtf16(path);
    CTKControlComboBoxList* pStored = CTKControlComboBoxList::CreateComboBoxList(nullptr);
    for (const char16_t* s : {u"Alpha", u"Beta", u"Gamma"}) pStored->AddString(s, 7);
    pStored->SetListIconId(12);
    {
      CTKPropExchangeIniFile px(FALSE, nullptr, u"List");
      px.AssignFile(wpath.c_str());
      pStored->DoPropExchange(&px);
    }
    pStored->InternalRelease();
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

    CTKControlComboBoxList* pLoaded = CTKControlComboBoxList::CreateComboBoxList(nullptr);
    {
      CTKPropExchangeIniFile px(TRUE, nullptr, u"List");
      px.AssignFile(wpath.c_str());
      pLoaded->DoPropExchange(&px);
    }
    std::vector<std::string> items;
    for (int i = 0; i < pLoaded->GetCount(); ++i) {
      CString s;
      pLoaded->GetText(i, s);
      items.push_back(Narrow(s));
      EXPECT_EQ(::SendMessage(pLoaded->GetListBox(), LB_GETITEMDATA, static_cast<WPARAM>(i), 0), 7);
    }
    EXPECT_EQ(items, c.items) << damaged;
    EXPECT_EQ(pLoaded->GetListIconId(), 12);
    pLoaded->InternalRelease();
  }
}

// A combo's items go with its list among the stored bars, and come back
// linked to the loaded combo; a store cut short is refused whole.
TEST_F(ComboBoxListTest, TheListsItemsTravelWithTheStoredBars) {
  CTKCommandBars commandBars;
  CTKPopupBar* pMenu = CTKPopupBar::CreatePopupBar(&commandBars);
  pMenu->SetBarID(5);
  auto* pCombo = static_cast<CTKControlComboBox*>(pMenu->GetControls()->AddByType(TKControlType::ComboBox, 300));
  auto* pList = dynamic_cast<CTKControlComboBoxList*>(pCombo->GetCommandBar());
  ASSERT_NE(pList, nullptr);
  pList->SetListIconId(40);
  pList->AddString(u"One", 11);
  pList->AddString(u"Two", 22);

  TK_COMMANDBARS_STATE_PARAMS params;
  params.pCommandBars = &commandBars;
  CTKCommandBarList bars;
  int nNextId = 0x1000000;
  pMenu->CollectCommandBars(&nNextId, &bars, &params);
  ASSERT_EQ(bars.GetCount(), 2);
  EXPECT_EQ(bars.GetAt(1), pList);
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    CTKPropExchangeArchive px(ar);
    px.m_pOwner = &params;
    ASSERT_TRUE(commandBars.SaveCommandBarList(&px, &bars));
    ar.Close();
  }
  std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  auto load = [&](size_t nBytes, CTKCommandBarList* pLoaded) {
    CMemFile in;
    in.Write(bytes.data(), static_cast<UINT>(nBytes));
    in.SeekToBegin();
    try {
      CArchive ar(&in, CArchive::load);
      CTKPropExchangeArchive px(ar);
      px.m_pOwner = &params;
      return commandBars.LoadCommandBarList(&px, pLoaded) != FALSE;
    } catch (CException* e) {
      e->Delete();
      return false;
    }
  };
  for (size_t nCut : {bytes.size() - 1, bytes.size() - 8}) {
    SCOPED_TRACE(nCut);
    CTKCommandBarList cut;
    EXPECT_FALSE(load(nCut, &cut));
    EXPECT_EQ(cut.GetCount(), 0);
  }
  CTKCommandBarList loaded;
  ASSERT_TRUE(load(bytes.size(), &loaded));
  ASSERT_EQ(loaded.GetCount(), 2);
  ASSERT_TRUE(loaded.GetAt(0)->LinkLoadedCommandBars(&loaded));
  auto* pLoadedCombo = dynamic_cast<CTKControlComboBox*>(loaded.GetAt(0)->GetControl(0));
  ASSERT_NE(pLoadedCombo, nullptr);
  auto* pLoadedList = dynamic_cast<CTKControlComboBoxList*>(pLoadedCombo->GetCommandBar());
  ASSERT_NE(pLoadedList, nullptr);
  EXPECT_EQ(pLoadedList, loaded.GetAt(1));
  EXPECT_EQ(pLoadedCombo->GetListIconId(), 40);
  ASSERT_EQ(pLoadedList->GetCount(), 2);
  CString strItem;
  pLoadedList->GetText(1, strItem);
  EXPECT_EQ(Narrow(strItem), "Two");
  EXPECT_EQ(::SendMessage(pLoadedList->GetListBox(), LB_GETITEMDATA, 1, 0), 22);
  pMenu->InternalRelease();
}

}  // namespace
