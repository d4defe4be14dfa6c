// The combo box of the bars, used as a user would: the notifications of a
// choice by mouse or keys, Escape and a click away; type-ahead; the keys
// that open and close the list; the wheel; the grey hint in the edit and in
// a drop-down list; a focused combo removed with its bar; the stored form.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/window/test_input.h"
#include "tests/toolkit/commandbars/barwindow_support.h"
#include "tests/toolkit/commandbars/controlstore_support.h"
#include "tests/toolkit/commandbars/toolbar_support.h"
#include "tests/toolkit/common/input_test_support.h"
#include "toolkit/commandbars/autocompletewnd.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/controllistbox.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/mousemanager.h"

namespace {

using cbtest::AttachSubMenu;
using cbtest::LoadControls;
using cbtest::Narrow;
using cbtest::PixelsOfColour;
using cbtest::RowBar;
using cbtest::StoreControls;
using cbtest::SubMenuBar;

// The tests that build a second bar give its combo this same id, so the site's WM_COMMAND handler
// records that combo's commands as well.
constexpr int kComboId = 310;
constexpr int kButtonId = 311;
// Stands for the WM_COMMAND of the combo in the recorded sequence.
constexpr UINT kCommand = 0xFFFF;

// The recorder in the fixture keeps codes by range, from SELCHANGE to SELENDCANCEL. SETFOCUS and
// KILLFOCUS turn up in the expected sequences because their values lie between those two, so a
// renumbering would drop them without any error.
constexpr UINT SETFOCUS = CTKControlComboBox::kNotifySetFocus;
constexpr UINT KILLFOCUS = CTKControlComboBox::kNotifyKillFocus;
constexpr UINT SELCHANGE = CTKControlComboBox::kNotifySelChange;
constexpr UINT EDITCHANGE = CTKControlComboBox::kNotifyEditChange;
constexpr UINT DROPDOWN = CTKControlComboBox::kNotifyDropDown;
constexpr UINT CLOSEUP = CTKControlComboBox::kNotifyCloseUp;
constexpr UINT SELENDOK = CTKControlComboBox::kNotifySelEndOk;
constexpr UINT SELENDCANCEL = CTKControlComboBox::kNotifySelEndCancel;

// The order and the shared first letters matter. "apr" has to pass over Apple to reach Apricot,
// and the letter C typed twice steps from Cherry (3) to Cranberry (4). The tests use the positions
// here as list indexes.
const char16_t* const kItems[] = {u"Apple", u"Apricot", u"Banana", u"Cherry", u"Cranberry"};

// Holds one tool bar with an editable combo at index 0 and a button at index 1, and records in
// m_codes what the combo tells the site. The members are public because the case tables call them
// through a ComboBoxTest reference, which protected access would not allow from a test's derived
// class.
class ComboBoxTest : public cbtest::BarWindowFixture {
 public:
  ComboBoxTest() : m_toolBar(TKBarType::Normal, TKBarPosition::Top, &m_site) {
    m_pCombo = static_cast<CTKControlComboBox*>(m_toolBar.Add(TKControlType::ComboBox, kComboId, u"Find"));
    // The drop-down style is what gives the combo an edit control. Without it GetEditCtrl returns
    // null and the combo is a plain drop-down list, as a later test asserts.
    m_pCombo->SetDropDownStyle(TRUE);
    for (const char16_t* item : kItems) List(m_pCombo)->AddString(item);
    m_pButton = m_toolBar.Add(TKControlType::Button, kButtonId, u"&Go");
    m_toolBar.OnRecalcLayout();
    // The site then answers that it has a handler for both ids when it is asked for one with
    // CN_COMMAND.
    m_site.m_commands.insert(kComboId);
    m_site.m_commands.insert(kButtonId);
    // Notifications and commands go into one vector, so that the tests can check their order
    // against each other. A handler set here replaces the window's own processing of that message.
    m_site.m_handlers[TK_CBM_CONTROLNOTIFY] = [this](WPARAM, LPARAM lParam) {
      const UINT code = reinterpret_cast<TK_NMCONTROL*>(lParam)->hdr.code;
      if (code >= SELCHANGE && code <= SELENDCANCEL) m_codes.push_back(code);
      return LRESULT{0};
    };
    // The button's commands are answered too, but only the combo's id leaves a mark in m_codes.
    m_site.m_handlers[WM_COMMAND] = [this](WPARAM wParam, LPARAM) {
      if (LOWORD(wParam) == kComboId) m_codes.push_back(kCommand);
      return LRESULT{0};
    };
    pv::test::PumpUntilIdle();
  }
  // Drops the focus while the members still exist. A focused combo keeps the mouse manager
  // suspended, and the notification of its losing focus is pushed into m_codes, which is destroyed
  // before m_toolBar. A combo without a parent is left alone.
  ~ComboBoxTest() override {
    if (m_pCombo->GetParent()) m_pCombo->SetFocused(FALSE);
  }

  // The list is the command bar that hangs on the combo, so it is there whether or not it is
  // shown. The cast gives null for a bar of another type, and the callers use the result
  // unchecked.
  static CTKControlComboBoxList* List(CTKControlComboBox* pCombo) {
    return dynamic_cast<CTKControlComboBoxList*>(pCombo->GetCommandBar());
  }
  // For a combo with the drop-down style; a drop-down list has no edit to ask.
  HWND Edit() const { return m_pCombo->GetEditCtrl()->GetSafeHwnd(); }
  HWND ListWnd() const { return List(m_pCombo)->GetListBox(); }
  bool ListShown() const { return ::IsWindowVisible(ListWnd()) != FALSE; }
  // Reads what the window itself holds. This differs from GetEditText while the hint is shown: the
  // window then holds the hint's words and GetEditText returns an empty text.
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
  // Works as a toggle: the first click opens the list and the next one closes it.
  void ClickDropDownButton() {
    pv::test::AdvanceAndPump(1000);
    const POINT pt = m_toolBar.ScreenPoint(m_pCombo, 4);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::Click(pt.x, pt.y);
    pv::test::PumpUntilIdle();
  }
  // The centre of a row of the shown list, on the screen.
  POINT RowPoint(int nRow) const {
    // LB_GETITEMRECT answers in the list's client coordinates, while the simulated mouse takes
    // screen coordinates, hence the conversion at the end. The list must already be open, so the
    // cases call this after opening it.
    RECT rcItem{};
    ::SendMessage(ListWnd(), LB_GETITEMRECT, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&rcItem));
    POINT pt{(rcItem.left + rcItem.right) / 2, (rcItem.top + rcItem.bottom) / 2};
    ::ClientToScreen(ListWnd(), &pt);
    return pt;
  }
  // Pumps after the key, so that what the key caused has arrived before the next step or check.
  void Key(UINT vk) {
    pv::test::KeyPress(vk);
    pv::test::PumpUntilIdle();
  }
  void AltKey(UINT vk) {
    pv::test::Chord(FALT, vk);
    pv::test::PumpUntilIdle();
  }
  // Gives the focus to the site window. Tests use it to end an edit without Enter or Escape, which
  // leaves the typed text in place.
  void FocusAway() {
    ::SetFocus(m_site.GetSafeHwnd());
    pv::test::PumpUntilIdle();
  }

  RowBar m_toolBar;
  // Both controls belong to the bar; the fixture takes no reference of its own and never releases
  // them.
  CTKControlComboBox* m_pCombo;
  CTKControl* m_pButton;
  std::vector<UINT> m_codes;
};

// Turns the codes into one line of words, so that a wrong order can be read in the failure
// message. For example SETFOCUS, DROPDOWN, kCommand gives "SETFOCUS DROPDOWN COMMAND"; no codes
// give an empty text and an unlisted code gives "?".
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

// A choice sends SELENDOK before CLOSEUP, and the command comes last, after KILLFOCUS. The two
// ways to cancel differ: Escape closes the list and then reports SELENDCANCEL, a click away
// reports SELENDCANCEL first. Neither sends the command.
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
         // The list has to be open before RowPoint can measure row 2. The click moves the
         // selection from 1 to 2 in one step, hence a single SELCHANGE.
         t.ClickDropDownButton();
         const POINT pt = t.RowPoint(2);
         pv::test::MouseMove(pt.x, pt.y);
         pv::test::Click(pt.x, pt.y);
         pv::test::PumpUntilIdle();
       },
       "SETFOCUS DROPDOWN SELCHANGE SELENDOK CLOSEUP KILLFOCUS COMMAND", 2, "Banana"},
      {"keyboard-choose",
       [](ComboBoxTest& t) {
         // The click brings the focus and the later keys do not report it again. Two Downs go from
         // 1 over 2 to 3, with one SELCHANGE for each.
         t.ClickEdit();
         t.AltKey(VK_DOWN);
         t.Key(VK_DOWN);
         t.Key(VK_DOWN);
         t.Key(VK_RETURN);
       },
       "SETFOCUS DROPDOWN SELCHANGE SELCHANGE SELENDOK CLOSEUP KILLFOCUS COMMAND", 3, "Cherry"},
      {"escape",
       [](ComboBoxTest& t) {
         // Down moves the selection from 1 to 2 and Escape puts it back to 1. The second SELCHANGE
         // in the expected sequence comes from that restoring.
         t.ClickEdit();
         t.Key(VK_F4);
         t.Key(VK_DOWN);
         t.Key(VK_ESCAPE);
       },
       "SETFOCUS DROPDOWN SELCHANGE CLOSEUP SELENDCANCEL SELCHANGE KILLFOCUS", 1, "Apricot"},
      {"click-away",
       [](ComboBoxTest& t) {
         // The pointer rests on row 4 before the click elsewhere. No SELCHANGE is expected and the
         // selection stays at 1, so hovering over a row neither selects it nor leaves anything to
         // undo.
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
    // Every case starts from Apricot without the focus. The codes are cleared after these two
    // steps, so that notifications they cause do not count towards the case.
    m_pCombo->SetCurSel(1);
    FocusAway();
    m_codes.clear();
    c.act(*this);
    EXPECT_EQ(CodeNames(m_codes), c.codes);
    EXPECT_FALSE(ListShown());
    EXPECT_FALSE(m_pCombo->IsFocused());
    EXPECT_EQ(m_pCombo->GetCurSel(), c.nSel);
    EXPECT_EQ(Narrow(m_pCombo->GetEditText()), c.text);
    // A combo with the focus suspends the mouse manager, so whichever way the case ended, the
    // suspension must have been given back.
    EXPECT_EQ(GetMouseManager()->GetSuspendCount(), 0);
  }
}

// Completion happens only when a character is typed at the end of the text. For "apr", the first
// two letters complete to Apple, and the r replaces the selected tail and gives Apricot with 3 to
// 7 selected. The text takes the item's capital letter, which is why later cases expect "Cr" and
// "Ch".
TEST_F(ComboBoxTest, TypingAtTheEndCompletesToTheFirstItemAndSelectsTheAddedTail) {
  m_pCombo->EnableAutoComplete(TRUE);
  struct Case {
    const char* name;
    std::function<void(ComboBoxTest&)> keys;
    const char* text;
    int nSelStart, nSelEnd;  // the edit's selection afterwards
  } cases[] = {
      {"typed at the end", [](ComboBoxTest&) { pv::test::TypeText(u"apr"); }, "Apricot", 3, 7},
      {"typed on after a completion", [](ComboBoxTest&) { pv::test::TypeText(u"cr"); }, "Cranberry", 2, 9},
      {"Backspace does not complete again",
       [](ComboBoxTest& t) {
         // "cra" becomes Cranberry with 3 to 9 selected. The first Backspace removes that tail and
         // leaves "Cra", the second leaves "Cr". Completing after a deletion would bring the tail
         // back and make it impossible to erase.
         pv::test::TypeText(u"cra");
         t.Key(VK_BACK);
         t.Key(VK_BACK);
       },
       "Cr", 2, 2},
      {"Delete does not complete again",
       [](ComboBoxTest& t) {
         // After "ch" the edit holds Cherry with "erry" selected. Delete removes just that tail
         // and leaves the caret at 2.
         pv::test::TypeText(u"ch");
         t.Key(VK_DELETE);
       },
       "Ch", 2, 2},
      {"typed in the middle",
       [](ComboBoxTest& t) {
         // The b completes to Banana and the n overwrites the tail, giving "Bn". Left puts the
         // caret at 1 and the a makes "Ban" with the caret at 2. Banana starts with that, but the
         // caret is not at the end, so nothing is added.
         pv::test::TypeText(u"bn");
         t.Key(VK_LEFT);
         pv::test::TypeText(u"a");
       },
       "Ban", 2, 2},
      {"no item starts so", [](ComboBoxTest&) { pv::test::TypeText(u"xy"); }, "xy", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The edit is emptied by keys, as a user would do it, because the text of the previous case is
    // still there.
    ClickEdit();
    pv::test::Chord(FCONTROL, 'A');
    Key(VK_DELETE);
    c.keys(*this);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(Narrow(EditWindowText()), c.text);
    int nStart = -1, nEnd = -1;
    m_pCombo->GetEditCtrl()->GetSel(nStart, nEnd);
    EXPECT_EQ(nStart, c.nSelStart);
    EXPECT_EQ(nEnd, c.nSelEnd);
    FocusAway();
  }
  // Without the switch typing stays as typed.
  m_pCombo->EnableAutoComplete(FALSE);
  // The edit is not emptied first. The last case left "xy", so the expected "apr" also needs the
  // typing to replace the old text.
  ClickEdit();
  pv::test::TypeText(u"apr");
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Narrow(EditWindowText()), "apr");
}

// The number of rows is the smaller of the item count and the drop-down item count, but never
// below one: an empty list and a count of 0 both give one row.
TEST_F(ComboBoxTest, TheListShowsAtMostTheItemCountRowsAndAtLeastOne) {
  struct Case {
    int nItems;
    int nItemCount;  // the combo's drop-down item count
    int nRows;
  } cases[] = {{0, 12, 1}, {5, 12, 5}, {30, 12, 12}, {30, 3, 3}, {5, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nItems << " items, count " << c.nItemCount);
    // Removes the fixture's five items, or those of the previous case.
    List(m_pCombo)->ResetContent();
    for (int i = 0; i < c.nItems; ++i) {
      CString s;
      s.Format(u"Item %d", i);
      List(m_pCombo)->AddString(s);
    }
    m_pCombo->SetDropDownItemCount(c.nItemCount);
    ClickDropDownButton();
    ASSERT_TRUE(ListShown());
    CRect rcClient;
    ::GetClientRect(ListWnd(), &rcClient);
    const int nItemHeight = static_cast<int>(::SendMessage(ListWnd(), LB_GETITEMHEIGHT, 0, 0));
    EXPECT_EQ(rcClient.Height(), nItemHeight * c.nRows);
    CRect rcWindow;
    ::GetWindowRect(ListWnd(), &rcWindow);
    // The window is 4 pixels higher than its client area. With rows 15 pixels high, for example,
    // 12 rows give a client height of 180 and a window height of 184.
    EXPECT_EQ(rcWindow.Height(), nItemHeight * c.nRows + 4);
    EXPECT_EQ(rcWindow.Width(), m_pCombo->GetRect().Width());
    // Below the combo.
    CRect rcCombo = m_pCombo->GetRect();
    // GetRect is in the bar's client coordinates and the list's rectangle is on the screen, so one
    // of them has to be converted before they are compared.
    m_toolBar.ClientToScreen(&rcCombo);
    EXPECT_EQ(rcWindow.top, rcCombo.bottom);
    ClickDropDownButton();
    EXPECT_FALSE(ListShown());
    FocusAway();
  }
}

// The cases depend on their order: each finds the list as the one before left it. Alt+Down opens a
// closed list and also closes an open one, and the combo keeps the focus throughout.
TEST_F(ComboBoxTest, AltDownAltUpAndF4ToggleTheListAndAltF4IsLeftToTheWindow) {
  ClickEdit();
  struct Case {
    const char* name;
    BYTE modifiers;
    UINT vk;
    bool bShown;
  } cases[] = {
      {"Alt+Down opens", FALT, VK_DOWN, true}, {"Alt+Up closes", FALT, VK_UP, false},
      {"F4 opens", 0, VK_F4, true},            {"F4 closes", 0, VK_F4, false},
      {"Alt+Down opens again", FALT, VK_DOWN, true}, {"Alt+Down closes", FALT, VK_DOWN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.modifiers) pv::test::Chord(c.modifiers, c.vk);
    else pv::test::KeyPress(c.vk);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(ListShown(), c.bShown);
    EXPECT_TRUE(m_pCombo->IsFocused());
  }
  // Alt+F4 is the window's: the combo does not open its list for it.
  pv::test::Chord(FALT, VK_F4);
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(ListShown());
}

TEST_F(ComboBoxTest, TheWheelMovesTheSelectionByOneWhileTheComboHasTheInputAndTheListIsClosed) {
  m_pCombo->SetCurSel(2);
  const POINT pt = m_toolBar.ScreenPoint(m_pCombo);
  // Without the input the wheel does nothing to the combo.
  pv::test::Wheel(-120, pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_pCombo->GetCurSel(), 2);
  ClickEdit();
  // A negative delta moves down the list. At the last item, 4, a further step has no effect, and
  // 360, three times the usual 120, still moves by one, from 3 to 2.
  struct Case {
    int nDelta;
    int nSel;
  } cases[] = {{-120, 3}, {-120, 4}, {-120, 4}, {120, 3}, {360, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nSel);
    pv::test::Wheel(c.nDelta, pt.x, pt.y);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(m_pCombo->GetCurSel(), c.nSel);
    EXPECT_EQ(Narrow(EditWindowText()), Narrow(CString(kItems[c.nSel])));
  }
}

// The hint is put into the edit's window as text, so the combo must know whether those words are
// the hint or the user's. Comparing the text with the hint would not do, since a user may type the
// same word.
TEST_F(ComboBoxTest, AnEmptyEditShowsTheHintGreyAndTypedWordsOfTheHintStayTheUsers) {
  const COLORREF clrGrey = ::GetSysColor(COLOR_GRAYTEXT);
  const COLORREF clrInk = ::GetSysColor(COLOR_WINDOWTEXT);
  m_pCombo->SetEditHint(u"Search");
  pv::test::PumpUntilIdle();
  const CRect rc = EditRect();
  // The counts use a threshold because the number of pixels depends on how the text is drawn. The
  // other colour must be absent altogether, which tells grey text from ordinary text.
  EXPECT_GT(PixelsOfColour(&m_toolBar, rc, clrGrey), 10);
  EXPECT_EQ(PixelsOfColour(&m_toolBar, rc, clrInk), 0);
  EXPECT_EQ(Narrow(m_pCombo->GetEditText()), "");
  EXPECT_EQ(Narrow(m_pCombo->GetRawText()), "Search");

  // Taking the focus removes the hint from the window, so that typing starts in an empty edit.
  ClickEdit();
  EXPECT_EQ(Narrow(EditWindowText()), "");
  pv::test::TypeText(u"Search");
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Narrow(m_pCombo->GetEditText()), "Search");
  // Two rounds, because the typed word has to remain the user's through repeated changes of focus
  // and not just the first.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    FocusAway();
    EXPECT_EQ(Narrow(m_pCombo->GetEditText()), "Search");
    EXPECT_GT(PixelsOfColour(&m_toolBar, rc, clrInk), 10);
    EXPECT_EQ(PixelsOfColour(&m_toolBar, rc, clrGrey), 0);
    ClickEdit();
    EXPECT_EQ(Narrow(EditWindowText()), "Search");
  }
  // Emptied by the user, the hint comes back once the focus leaves.
  pv::test::Chord(FCONTROL, 'A');
  Key(VK_DELETE);
  FocusAway();
  EXPECT_EQ(Narrow(m_pCombo->GetEditText()), "");
  EXPECT_GT(PixelsOfColour(&m_toolBar, rc, clrGrey), 10);
}

TEST_F(ComboBoxTest, ADropDownListShowsTheHintGreyWithoutTheInputAndItsSelectionHighlightedWithIt) {
  // A second bar placed below the fixture's. Its combo keeps the default style, without an edit,
  // so its text is painted on the bar and can be checked there by colour.
  RowBar bar(TKBarType::Normal, TKBarPosition::Top, &m_site, CRect(100, 250, 400, 300));
  auto* pList = static_cast<CTKControlComboBox*>(bar.Add(TKControlType::ComboBox, kComboId, u"Kind"));
  for (const char16_t* item : kItems) List(pList)->AddString(item);
  pList->SetEditHint(u"Choose");
  bar.OnRecalcLayout();
  pv::test::PumpUntilIdle();
  ASSERT_EQ(pList->GetEditCtrl(), nullptr);
  // The text part: left of the drop-down button.
  const CRect rcControl = pList->GetRect();
  // Leaves out 2 pixels of border on three sides and 14 on the right for the button, whose arrow
  // could otherwise be counted as ink.
  const CRect rc(rcControl.left + 2, rcControl.top + 2, rcControl.right - 14, rcControl.bottom - 2);
  const COLORREF clrGrey = ::GetSysColor(COLOR_GRAYTEXT);
  const COLORREF clrHighlight = ::GetSysColor(COLOR_HIGHLIGHT);
  const COLORREF clrHighlightText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  const COLORREF clrInk = ::GetSysColor(COLOR_WINDOWTEXT);
  // Grey appears only with nothing chosen and no input. With the input the background is
  // highlighted even when there is no text to show.
  struct Case {
    const char* name;
    int nSel;
    bool bInput;
    bool bGrey, bHighlight, bInk;
  } cases[] = {
      {"nothing chosen", -1, false, true, false, false},
      {"nothing chosen, with the input", -1, true, false, true, false},
      {"chosen", 2, false, false, false, true},
      {"chosen, with the input", 2, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pList->SetCurSel(c.nSel);
    // Gives the combo the input without the mouse, which would also open the list.
    if (c.bInput) pList->Execute();
    bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(pList->IsFocused() != FALSE, c.bInput);
    EXPECT_EQ(PixelsOfColour(&bar, rc, clrGrey) > 10, c.bGrey);
    // The highlight is a filled area and not thin strokes of text, so it has the higher threshold.
    EXPECT_EQ(PixelsOfColour(&bar, rc, clrHighlight) > 50, c.bHighlight);
    EXPECT_EQ(PixelsOfColour(&bar, rc, clrInk) > 10, c.bInk);
    if (c.bInput && c.nSel >= 0) {
      EXPECT_GT(PixelsOfColour(&bar, rc, clrHighlightText), 10);
    }
    // Takes the input away again for the next case and, after the last one, before the bar is
    // destroyed.
    pList->SetFocused(FALSE);
  }
}

// The same Escape is tried on both kinds of bar. Both combos give up the focus and go back to
// Apricot, but the popup bar is expected to go on tracking, so Escape leaves the edit without
// closing the menu around it.
TEST_F(ComboBoxTest, EscapeRestoresTextAndSelectionAndIsTakenOnlyInAPopupBar) {
  RowBar popup(TKBarType::Popup, TKBarPosition::Popup, &m_site, CRect(100, 250, 300, 350));
  auto* pPopupCombo = static_cast<CTKControlComboBox*>(popup.Add(TKControlType::ComboBox, kComboId, u"Find"));
  pPopupCombo->SetDropDownStyle(TRUE);
  for (const char16_t* item : kItems) List(pPopupCombo)->AddString(item);
  popup.OnRecalcLayout();
  pv::test::PumpUntilIdle();
  struct Case {
    const char* name;
    RowBar* pBar;
    CTKControlComboBox* pCombo;
    bool bBarTracks;  // the key was taken: the bar goes on tracking
  } cases[] = {
      {"tool bar", &m_toolBar, m_pCombo, false},
      {"popup bar", &popup, pPopupCombo, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.pCombo->SetCurSel(1);
    CRect rc;
    ::GetWindowRect(c.pCombo->GetEditCtrl()->GetSafeHwnd(), &rc);
    pv::test::AdvanceAndPump(1000);
    pv::test::Click(rc.CenterPoint().x, rc.CenterPoint().y);
    pv::test::PumpUntilIdle();
    ASSERT_TRUE(c.pCombo->IsFocused());
    // A choice from the list and typing, both undone.
    Key(VK_DOWN);
    Key(VK_DOWN);
    pv::test::TypeText(u"x");
    pv::test::PumpUntilIdle();
    EXPECT_EQ(Narrow(c.pCombo->GetEditText()), "x");
    Key(VK_ESCAPE);
    EXPECT_FALSE(c.pCombo->IsFocused());
    EXPECT_EQ(c.pCombo->GetCurSel(), 1);
    EXPECT_EQ(Narrow(c.pCombo->GetEditText()), "Apricot");
    EXPECT_EQ(c.pBar->IsTrackingMode() != FALSE, c.bBarTracks);
    // The popup bar is still tracking here and would carry that into the checks that follow.
    c.pBar->SetTrackingMode(TKTrackingMode::Off);
    EXPECT_EQ(GetMouseManager()->GetSuspendCount(), 0);
  }
}

// A combo with the focus suspends the mouse manager. If it were removed without giving that back,
// the count would stay at 1 and menus would no longer open on hover, so each case ends by resting
// on a menu item.
TEST_F(ComboBoxTest, AFocusedComboRemovedWithItsBarLeavesHoverOpeningMenus) {
  // This menu outlives the bars of the cases, so every round tries hovering on the same item.
  RowBar menu(TKBarType::Popup, TKBarPosition::Popup, &m_site, CRect(500, 300, 700, 400));
  CTKControl* pOpen = menu.Add(TKControlType::Popup, 0, u"&Open");
  SubMenuBar* pOpenMenu = AttachSubMenu(pOpen, 501);
  struct Case {
    const char* name;
    bool bEdit;
    bool bListOpen;
    std::function<void(RowBar&, CTKControl*)> remove;
  } cases[] = {
      {"removed", true, false, [](RowBar& bar, CTKControl* pCombo) { bar.GetControls()->Remove(pCombo); }},
      {"all removed", true, false, [](RowBar& bar, CTKControl*) { bar.GetControls()->RemoveAll(); }},
      {"all removed, list open", true, true, [](RowBar& bar, CTKControl*) { bar.GetControls()->RemoveAll(); }},
      {"a drop-down list, all removed", false, false,
       [](RowBar& bar, CTKControl*) { bar.GetControls()->RemoveAll(); }},
      {"a drop-down list, all removed, list open", false, true,
       [](RowBar& bar, CTKControl*) { bar.GetControls()->RemoveAll(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared outside the inner block because the combo is released after its bar is gone.
    CTKControlComboBox* pCombo = nullptr;
    {
      RowBar bar(TKBarType::Normal, TKBarPosition::Top, &m_site, CRect(100, 250, 400, 300));
      pCombo = static_cast<CTKControlComboBox*>(bar.Add(TKControlType::ComboBox, kComboId, u"Find"));
      pCombo->SetDropDownStyle(c.bEdit);
      List(pCombo)->AddString(u"One");
      bar.OnRecalcLayout();
      // An extra reference keeps the combo alive after it is removed; the checks after the removal
      // read it. It is given back at the end of the case.
      pCombo->InternalAddRef();
      pv::test::PumpUntilIdle();
      if (c.bEdit) {
        CRect rc;
        ::GetWindowRect(pCombo->GetEditCtrl()->GetSafeHwnd(), &rc);
        pv::test::AdvanceAndPump(1000);
        pv::test::Click(rc.CenterPoint().x, rc.CenterPoint().y);
        pv::test::PumpUntilIdle();
      } else {
        pCombo->Execute();  // as a keyboard tip does
      }
      // Both conditions must hold before the removal, or the count of 0 afterwards would prove
      // nothing.
      ASSERT_TRUE(pCombo->IsFocused());
      ASSERT_EQ(GetMouseManager()->GetSuspendCount(), 1);
      if (c.bListOpen) {
        Key(VK_F4);
        ASSERT_TRUE(::IsWindowVisible(List(pCombo)->GetListBox()));
      }
      // The combo still has the focus at this moment, and in two of the cases its list is open as
      // well.
      c.remove(bar, pCombo);
      if (c.bEdit) {
        EXPECT_EQ(pCombo->GetEditCtrl()->GetSafeHwnd(), nullptr);
      }
      EXPECT_FALSE(pCombo->IsFocused());
      EXPECT_FALSE(List(pCombo)->IsTrackingMode());
    }
    pv::test::PumpUntilIdle();
    EXPECT_EQ(GetMouseManager()->GetSuspendCount(), 0);

    menu.SetTrackingMode(TKTrackingMode::Tracking, FALSE, FALSE);
    RestOn(menu, pOpen, 300);
    EXPECT_TRUE(pOpenMenu->IsOpen());
    // The submenu is closed before the menu that opened it, so that the next case starts with
    // neither tracking.
    pOpenMenu->SetTrackingMode(TKTrackingMode::Off);
    menu.SetTrackingMode(TKTrackingMode::Off);
    pCombo->InternalRelease();
  }
}

// Selecting the control in the bar is enough to give it the input; no click is needed. The first
// Down goes from no selection to item 0, and End and Home jump to 4 and 0.
TEST_F(ComboBoxTest, ASelectedListBoxControlTakesTheBarsKeys) {
  RowBar popup(TKBarType::Popup, TKBarPosition::Popup, &m_site, CRect(100, 250, 300, 450));
  auto* pListBox = static_cast<CTKControlListBox*>(popup.GetControls()->Add(new CTKControlListBox(), 320));
  for (const char16_t* item : kItems) pListBox->GetListCtrl()->AddString(item);
  popup.OnRecalcLayout();
  popup.SetTrackingMode(TKTrackingMode::Tracking, FALSE, FALSE);
  popup.SetSelected(pListBox->GetIndex(), TRUE);
  pv::test::PumpUntilIdle();
  ASSERT_TRUE(pListBox->IsFocused());
  struct Case {
    UINT vk;
    int nSel;
  } cases[] = {{VK_DOWN, 0}, {VK_DOWN, 1}, {VK_END, 4}, {VK_UP, 3}, {VK_HOME, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    Key(c.vk);
    EXPECT_EQ(pListBox->GetListCtrl()->GetCurSel(), c.nSel);
  }
  popup.SetTrackingMode(TKTrackingMode::Off);
}

// The caption-beside style puts the caption left of the box on a tool bar;
// the stored forms of the two styles differ in one byte, and a number of
// no style there refuses the load.
TEST_F(ComboBoxTest, TheCaptionBesideStyleShowsTheCaptionAndAStoredUnknownStyleIsRefused) {
  ASSERT_FALSE(m_pCombo->IsCaptionVisible());
  const CRect standardEdit = EditRect();
  // Stored before the style is changed, so that the style is the one setting in which the two
  // stored forms can differ.
  const std::vector<BYTE> standard = StoreControls(m_toolBar.GetControls());
  m_pCombo->SetComboStyle(TKComboStyle::CaptionBeside);
  m_toolBar.OnRecalcLayout();
  pv::test::PumpUntilIdle();
  EXPECT_TRUE(m_pCombo->IsCaptionVisible());
  EXPECT_GT(EditRect().left, standardEdit.left + 10);
  const std::vector<BYTE> beside = StoreControls(m_toolBar.GetControls());

  // Equal sizes are needed before comparing byte by byte: the loop reads both vectors with the
  // same index.
  ASSERT_EQ(beside.size(), standard.size());
  std::vector<size_t> differ;
  for (size_t i = 0; i < beside.size(); ++i)
    if (beside[i] != standard[i]) differ.push_back(i);
  // Stops the test if there is no single differing byte, since differ[0] is used below as the
  // place of the style.
  ASSERT_EQ(differ.size(), 1u);
  RowBar other(TKBarType::Normal, TKBarPosition::Top, &m_site, CRect(100, 250, 400, 300));
  // The known styles have the numbers 0 and 1, so 2 is the first unknown one. The rest of the
  // stored bytes stay valid, which leaves the style as the reason for the refusal.
  for (BYTE nUnknown : {BYTE{2}, BYTE{7}, BYTE{0xFF}}) {
    SCOPED_TRACE(static_cast<int>(nUnknown));
    std::vector<BYTE> bad = beside;
    bad[differ[0]] = nUnknown;
    EXPECT_FALSE(LoadControls(other.GetControls(), bad));
  }
  // The list that refused three loads must still accept good bytes.
  ASSERT_TRUE(LoadControls(other.GetControls(), beside));
  auto* pLoaded = dynamic_cast<CTKControlComboBox*>(other.GetControl(0));
  ASSERT_NE(pLoaded, nullptr);
  EXPECT_EQ(pLoaded->GetComboStyle(), TKComboStyle::CaptionBeside);

  // Covers numbers on both sides of the valid range, and the way back: a style converted to its
  // number must give the number it came from.
  for (int n = -2; n <= 4; ++n) {
    const std::optional<TKComboStyle> style = TKComboStyleFromNumber(n);
    EXPECT_EQ(style.has_value(), n == 0 || n == 1) << n;
    if (style) {
      EXPECT_EQ(TKComboStyleNumber(*style), n);
    }
  }
}

TEST_F(ComboBoxTest, TheStoredFormKeepsTheSettingsAndRefusesNegativeSizes) {
  m_pCombo->SetEditHint(u"Search");
  m_pCombo->SetComboStyle(TKComboStyle::CaptionBeside);
  m_pCombo->EnableAutoComplete(TRUE);
  m_pCombo->SetShellAutoComplete(0x10);
  m_pCombo->SetEditIconId(77);
  m_pCombo->SetDropDownItemCount(7);
  m_pCombo->SetEditStyle(ES_NOHIDESEL);
  m_pCombo->SetTextLimit(12);
  m_pCombo->SetWidth(140);
  // A third control, at index 2, left as a plain drop-down list. It shows that the style of the
  // first combo is not carried over to another one on loading.
  m_toolBar.GetControls()->AddByType(TKControlType::ComboBox, 312);
  const std::vector<BYTE> bytes = StoreControls(m_toolBar.GetControls());

  RowBar other(TKBarType::Normal, TKBarPosition::Top, &m_site, CRect(100, 250, 400, 300));
  ASSERT_TRUE(LoadControls(other.GetControls(), bytes));
  ASSERT_EQ(other.GetControlCount(), 3);
  auto* pLoaded = dynamic_cast<CTKControlComboBox*>(other.GetControl(0));
  ASSERT_NE(pLoaded, nullptr);
  EXPECT_TRUE(pLoaded->GetDropDownStyle());
  EXPECT_EQ(Narrow(pLoaded->GetEditHint()), "Search");
  EXPECT_EQ(pLoaded->GetComboStyle(), TKComboStyle::CaptionBeside);
  EXPECT_TRUE(pLoaded->IsAutoCompleteEnabled());
  EXPECT_EQ(pLoaded->GetShellAutoComplete(), 0x10u);
  EXPECT_EQ(pLoaded->GetEditIconId(), 77);
  EXPECT_EQ(pLoaded->GetDropDownItemCount(), 7);
  EXPECT_EQ(pLoaded->GetEditStyle(), static_cast<DWORD>(ES_NOHIDESEL));
  EXPECT_EQ(pLoaded->GetTextLimit(), 12);
  EXPECT_EQ(pLoaded->GetWidth(), 140);
  // A drop-down list stays one.
  auto* pLoadedDropList = dynamic_cast<CTKControlComboBox*>(other.GetControl(2));
  ASSERT_NE(pLoadedDropList, nullptr);
  EXPECT_FALSE(pLoadedDropList->GetDropDownStyle());
  EXPECT_EQ(pLoadedDropList->GetEditCtrl(), nullptr);
  // The loaded edit shows its hint once laid out.
  other.OnRecalcLayout();
  pv::test::PumpUntilIdle();
  CString strShown;
  pLoaded->GetEditCtrl()->GetWindowText(strShown);
  EXPECT_EQ(Narrow(strShown), "Search");
}

// The copy goes to another bar and must have its own list and edit. The five items are copied too,
// and IsEqual accepts the copy but not a control of another kind.
TEST_F(ComboBoxTest, ACopyTakesTheSettingsAndTheTextOrShowsTheHint) {
  m_pCombo->SetEditHint(u"Search");
  m_pCombo->SetEditText(u"abc");
  m_pCombo->EnableAutoComplete(TRUE);
  m_pCombo->SetDropDownItemCount(5);
  m_pCombo->SetTextLimit(9);
  RowBar other(TKBarType::Normal, TKBarPosition::Top, &m_site, CRect(100, 250, 400, 300));
  auto* pCopy = dynamic_cast<CTKControlComboBox*>(other.GetControls()->AddClone(m_pCombo));
  ASSERT_NE(pCopy, nullptr);
  other.OnRecalcLayout();
  EXPECT_EQ(Narrow(pCopy->GetEditText()), "abc");
  EXPECT_EQ(Narrow(pCopy->GetEditHint()), "Search");
  EXPECT_TRUE(pCopy->GetDropDownStyle());
  EXPECT_TRUE(pCopy->IsAutoCompleteEnabled());
  EXPECT_EQ(pCopy->GetDropDownItemCount(), 5);
  EXPECT_EQ(pCopy->GetTextLimit(), 9);
  EXPECT_EQ(List(pCopy)->GetCount(), 5);
  CString strShown;
  pCopy->GetEditCtrl()->GetWindowText(strShown);
  EXPECT_EQ(Narrow(strShown), "abc");
  EXPECT_TRUE(m_pCombo->IsEqual(pCopy));
  EXPECT_FALSE(m_pCombo->IsEqual(m_pButton));
  // With its text emptied, the source has just the hint to show. The second copy must take the
  // hint as a hint and not as text, so its edit text stays empty.
  m_pCombo->SetEditText(u"");
  auto* pSecond = dynamic_cast<CTKControlComboBox*>(other.GetControls()->AddClone(m_pCombo));
  ASSERT_NE(pSecond, nullptr);
  EXPECT_EQ(Narrow(pSecond->GetEditText()), "");
  EXPECT_TRUE(pSecond->IsHintShown());
}

TEST_F(ComboBoxTest, TheShellRefusesCompletionAndItsSuggestionsWouldCloseTheList) {
  m_pCombo->SetShellAutoComplete(0x10);
  // There is no completion window, yet the requested value is kept and can be read back.
  EXPECT_EQ(m_pCombo->GetAutoCompleteWnd(), nullptr);
  EXPECT_EQ(m_pCombo->GetShellAutoComplete(), 0x10u);
  ClickEdit();
  Key(VK_F4);
  ASSERT_TRUE(ListShown());
  // The shell's drop-down showing tells the edit: the combo's own list goes.
  ::PostMessage(Edit(), TK_WM_AUTOCOMPLETEDROPDOWN, 0, 0);
  pv::test::PumpUntilIdle();
  EXPECT_FALSE(ListShown());
  EXPECT_TRUE(m_pCombo->IsFocused());
}

TEST_F(ComboBoxTest, ADropDownListWithTheInputTakesArrowsAndFirstLettersAndEnterChooses) {
  RowBar bar(TKBarType::Normal, TKBarPosition::Top, &m_site, CRect(100, 250, 400, 300));
  auto* pList = static_cast<CTKControlComboBox*>(bar.Add(TKControlType::ComboBox, kComboId, u"Kind"));
  for (const char16_t* item : kItems) List(pList)->AddString(item);
  bar.OnRecalcLayout();
  pv::test::PumpUntilIdle();
  pList->Execute();
  ASSERT_TRUE(pList->IsFocused());
  // Execute has already reported the focus; clearing here lets the expected sequence start with
  // the first key.
  m_codes.clear();
  // Starting from no selection, Down gives 0 and then 1. C goes to Cherry, a second C to
  // Cranberry, the next item with that letter, and Up returns to 3. That makes five SELCHANGE.
  struct Case {
    UINT vk;
    int nSel;
  } cases[] = {{VK_DOWN, 0}, {VK_DOWN, 1}, {'C', 3}, {'C', 4}, {VK_UP, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nSel);
    Key(c.vk);
    EXPECT_EQ(pList->GetCurSel(), c.nSel);
    EXPECT_EQ(Narrow(pList->GetText()), Narrow(CString(kItems[c.nSel])));
  }
  // The list was never opened, so SELENDOK comes without DROPDOWN or CLOSEUP around it.
  Key(VK_RETURN);
  EXPECT_EQ(CodeNames(m_codes), "SELCHANGE SELCHANGE SELCHANGE SELCHANGE SELCHANGE SELENDOK KILLFOCUS COMMAND");
  EXPECT_FALSE(pList->IsFocused());
  EXPECT_EQ(pList->GetCurSel(), 3);
}

}  // namespace

namespace {

// The menu a right click on the edit shows, by its items' ids and enabled
// states; empty when no menu showed. Escape closes it.
std::vector<std::pair<int, BOOL>> MenuOfRightClickAt(POINT pt) {
  // Declared before the ticker, whose step fills it by reference, so it outlives the ticker.
  std::vector<std::pair<int, BOOL>> items;
  // Looks at the bar tracked last, which is the menu if one has opened. With nothing tracked the
  // index would be -1, hence the check of the count. If that bar is not a popup bar, the step
  // leaves items empty and sends no Escape.
  auto inspect = [&] {
    CTKMouseManager* pManager = GetMouseManager();
    auto* pPopup = pManager->GetTrackedCount() > 0
                       ? dynamic_cast<CTKPopupBar*>(pManager->GetTrackedBar(pManager->GetTrackedCount() - 1))
                       : nullptr;
    if (!pPopup) return;
    for (int i = 0; i < pPopup->GetControlCount(); ++i)
      items.emplace_back(pPopup->GetControl(i)->GetID(), pPopup->GetControl(i)->GetEnabled());
    pv::test::KeyPress(VK_ESCAPE);
  };
  // The menu is read from a timed step, so that it can be inspected and closed while the click
  // below is still being handled. The empty steps before it give the menu time to appear.
  tktest::ScriptTicker ticker({[] {}, [] {}, inspect, [] {}, [] {}});
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::Click(pt.x, pt.y, pv::test::Button::Right);
  pv::test::PumpUntilIdle();
  return items;
}

}  // namespace

TEST_F(ComboBoxTest, ARightClickOnTheEditClosesTheListTakesTheInputAndOffersCutCopyAndPaste) {
  CTKCommandBars commandBars;
  commandBars.SetSite(&m_site);
  commandBars.EnableActions(FALSE);
  m_toolBar.SetCommandBars(&commandBars);
  // Puts text on the clipboard, so that Paste has something to offer and is enabled.
  pv::test::OtherProgramCopies("clip");
  m_pCombo->SetEditText(u"Banana");
  ClickDropDownButton();
  ASSERT_TRUE(ListShown());
  CRect rc;
  ::GetWindowRect(Edit(), &rc);
  pv::test::AdvanceAndPump(1000);
  // Called with the list open, so the one right click has to close the list, take the input and
  // show the menu.
  const auto items = MenuOfRightClickAt(rc.CenterPoint());
  const std::vector<std::pair<int, BOOL>> expected = {
      {ID_EDIT_CUT, TRUE}, {ID_EDIT_COPY, TRUE}, {ID_EDIT_PASTE, TRUE}};
  // Compares the whole menu: a further item, another order or a disabled item would fail.
  EXPECT_EQ(items, expected);
  EXPECT_FALSE(ListShown());
  EXPECT_TRUE(m_pCombo->IsFocused());
  EXPECT_EQ(Narrow(EditWindowText()), "Banana");
  FocusAway();
  // commandBars is local and is destroyed before the fixture's tool bar, so the bar must let go of
  // it first.
  m_toolBar.SetCommandBars(nullptr);
}
