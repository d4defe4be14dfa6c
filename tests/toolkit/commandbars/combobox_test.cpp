// The combo box of the bars, used as a user would: the notifications of a
// choice by mouse or keys, Escape and a click away; type-ahead; the keys
// that open and close the list; the wheel; the grey hint in the edit and in
// a drop-down list; a focused combo removed with its bar; the stored form.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/window/test_input.h"
#include "tests/toolkit/commandbars/barwindow_support.h"
#include "tests/toolkit/commandbars/controlstore_support.h"
#include "tests/toolkit/commandbars/toolbar_support.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/controllistbox.h"
#include "toolkit/common/mousemanager.h"

namespace {

using cbtest::AttachSubMenu;
using cbtest::LoadControls;
using cbtest::Narrow;
using cbtest::PixelsOfColour;
using cbtest::RowBar;
using cbtest::StoreControls;
using cbtest::SubMenuBar;

constexpr int kComboId = 310;
constexpr int kButtonId = 311;
// Stands for the WM_COMMAND of the combo in the recorded sequence.
constexpr UINT kCommand = 0xFFFF;

constexpr UINT SETFOCUS = CTKControlComboBox::kNotifySetFocus;
constexpr UINT KILLFOCUS = CTKControlComboBox::kNotifyKillFocus;
constexpr UINT SELCHANGE = CTKControlComboBox::kNotifySelChange;
constexpr UINT EDITCHANGE = CTKControlComboBox::kNotifyEditChange;
constexpr UINT DROPDOWN = CTKControlComboBox::kNotifyDropDown;
constexpr UINT CLOSEUP = CTKControlComboBox::kNotifyCloseUp;
constexpr UINT SELENDOK = CTKControlComboBox::kNotifySelEndOk;
constexpr UINT SELENDCANCEL = CTKControlComboBox::kNotifySelEndCancel;

const char16_t* const kItems[] = {u"Apple", u"Apricot", u"Banana", u"Cherry", u"Cranberry"};

class ComboBoxTest : public cbtest::BarWindowFixture {
 public:
  ComboBoxTest() : m_toolBar(TKBarType::Normal, TKBarPosition::Top, &m_site) {
    m_pCombo = static_cast<CTKControlComboBox*>(m_toolBar.Add(TKControlType::ComboBox, kComboId, u"Find"));
    m_pCombo->SetDropDownStyle(TRUE);
    for (const char16_t* item : kItems) List(m_pCombo)->AddString(item);
    m_pButton = m_toolBar.Add(TKControlType::Button, kButtonId, u"&Go");
    m_toolBar.OnRecalcLayout();
    m_site.m_commands.insert(kComboId);
    m_site.m_commands.insert(kButtonId);
    m_site.m_handlers[TK_CBM_CONTROLNOTIFY] = [this](WPARAM, LPARAM lParam) {
      const UINT code = reinterpret_cast<TK_NMCONTROL*>(lParam)->hdr.code;
      if (code >= SELCHANGE && code <= SELENDCANCEL) m_codes.push_back(code);
      return LRESULT{0};
    };
    m_site.m_handlers[WM_COMMAND] = [this](WPARAM wParam, LPARAM) {
      if (LOWORD(wParam) == kComboId) m_codes.push_back(kCommand);
      return LRESULT{0};
    };
    pv::test::PumpUntilIdle();
  }
  ~ComboBoxTest() override {
    if (m_pCombo->GetParent()) m_pCombo->SetFocused(FALSE);
  }

  static CTKControlComboBoxList* List(CTKControlComboBox* pCombo) {
    return dynamic_cast<CTKControlComboBoxList*>(pCombo->GetCommandBar());
  }
  HWND Edit() const { return m_pCombo->GetEditCtrl()->GetSafeHwnd(); }
  HWND ListWnd() const { return List(m_pCombo)->GetListBox(); }
  bool ListShown() const { return ::IsWindowVisible(ListWnd()) != FALSE; }
  CString EditWindowText() const {
    CString s;
    CWnd::FromHandle(Edit())->GetWindowText(s);
    return s;
  }
  // The edit's rectangle in the bar's client area.
  CRect EditRect() const {
    CRect rc;
    ::GetWindowRect(Edit(), &rc);
    m_toolBar.ScreenToClient(&rc);
    return rc;
  }
  // Clicks far enough apart in time are no double click.
  void ClickEdit() {
    pv::test::AdvanceAndPump(1000);
    CRect rc;
    ::GetWindowRect(Edit(), &rc);
    pv::test::Click(rc.CenterPoint().x, rc.CenterPoint().y);
    pv::test::PumpUntilIdle();
  }
  void ClickDropDownButton() {
    pv::test::AdvanceAndPump(1000);
    const POINT pt = m_toolBar.ScreenPoint(m_pCombo, 4);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::Click(pt.x, pt.y);
    pv::test::PumpUntilIdle();
  }
  // The centre of a row of the shown list, on the screen.
  POINT RowPoint(int nRow) const {
    RECT rcItem{};
    ::SendMessage(ListWnd(), LB_GETITEMRECT, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&rcItem));
    POINT pt{(rcItem.left + rcItem.right) / 2, (rcItem.top + rcItem.bottom) / 2};
    ::ClientToScreen(ListWnd(), &pt);
    return pt;
  }
  void Key(UINT vk) {
    pv::test::KeyPress(vk);
    pv::test::PumpUntilIdle();
  }
  void AltKey(UINT vk) {
    pv::test::Chord(FALT, vk);
    pv::test::PumpUntilIdle();
  }
  void FocusAway() {
    ::SetFocus(m_site.GetSafeHwnd());
    pv::test::PumpUntilIdle();
  }

  RowBar m_toolBar;
  CTKControlComboBox* m_pCombo;
  CTKControl* m_pButton;
  std::vector<UINT> m_codes;
};

std::string CodeNames(const std::vector<UINT>& codes) {
  std::string s;
  for (UINT c : codes) {
    const char* name = c == SETFOCUS       ? "SETFOCUS"
                       : c == KILLFOCUS    ? "KILLFOCUS"
                       : c == SELCHANGE    ? "SELCHANGE"
                       : c == EDITCHANGE   ? "EDITCHANGE"
                       : c == DROPDOWN     ? "DROPDOWN"
                       : c == CLOSEUP      ? "CLOSEUP"
                       : c == SELENDOK     ? "SELENDOK"
                       : c == SELENDCANCEL ? "SELENDCANCEL"
                       : c == kCommand     ? "COMMAND"
                                           : "?";
    s += std::string(s.empty() ? "" : " ") + name;
  }
  return s;
}

TEST_F(ComboBoxTest, ChoosingCancellingAndClickingAwayTellTheOwnerInOrder) {
  struct Case {
    const char* name;
    std::function<void(ComboBoxTest&)> act;
    const char* codes;
    int nSel;          // the list selection afterwards
    const char* text;  // the edit text afterwards
  } cases[] = {
      {"click-choose",
       [](ComboBoxTest& t) {
         t.ClickDropDownButton();
         const POINT pt = t.RowPoint(2);
         pv::test::MouseMove(pt.x, pt.y);
         pv::test::Click(pt.x, pt.y);
         pv::test::PumpUntilIdle();
       },
       "SETFOCUS DROPDOWN SELCHANGE SELENDOK CLOSEUP KILLFOCUS COMMAND", 2, "Banana"},
      {"keyboard-choose",
       [](ComboBoxTest& t) {
         t.ClickEdit();
         t.AltKey(VK_DOWN);
         t.Key(VK_DOWN);
         t.Key(VK_DOWN);
         t.Key(VK_RETURN);
       },
       "SETFOCUS DROPDOWN SELCHANGE SELCHANGE SELENDOK CLOSEUP KILLFOCUS COMMAND", 3, "Cherry"},
      {"escape",
       [](ComboBoxTest& t) {
         t.ClickEdit();
         t.Key(VK_F4);
         t.Key(VK_DOWN);
         t.Key(VK_ESCAPE);
       },
       "SETFOCUS DROPDOWN SELCHANGE CLOSEUP SELENDCANCEL SELCHANGE KILLFOCUS", 1, "Apricot"},
      {"click-away",
       [](ComboBoxTest& t) {
         t.ClickDropDownButton();
         const POINT pt = t.RowPoint(4);
         pv::test::MouseMove(pt.x, pt.y);
         pv::test::Click(20, 20);
         pv::test::PumpUntilIdle();
       },
       "SETFOCUS DROPDOWN SELENDCANCEL CLOSEUP KILLFOCUS", 1, "Apricot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_pCombo->SetCurSel(1);
    FocusAway();
    m_codes.clear();
    c.act(*this);
    EXPECT_EQ(CodeNames(m_codes), c.codes);
    EXPECT_FALSE(ListShown());
    EXPECT_FALSE(m_pCombo->IsFocused());
    EXPECT_EQ(m_pCombo->GetCurSel(), c.nSel);
    EXPECT_EQ(Narrow(m_pCombo->GetEditText()), c.text);
    EXPECT_EQ(GetMouseManager()->m_nSuspendCount, 0);
  }
}

}  // namespace
