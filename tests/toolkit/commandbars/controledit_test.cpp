// The text field of the bars, used as a user would: the hint shows grey in
// an empty field out of edit mode, typed text is the user's even when it
// reads like the hint, keys in the field, the spin buttons held with the
// mouse, the buddy button, the field's context menu, and a focused field
// removed with its bar leaving the other bars' hovering alone.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/wstr.h"
#include "tests/toolkit/commandbars/barwindow_support.h"
#include "tests/toolkit/commandbars/controlstore_support.h"
#include "tests/toolkit/commandbars/frameloop_support.h"
#include "tests/toolkit/commandbars/toolbar_support.h"
#include "tests/toolkit/common/input_test_support.h"
#include "toolkit/commandbars/autocompletewnd.h"
#include "toolkit/commandbars/controledit.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/propexchange_backends.h"

namespace {

using cbtest::AttachSubMenu;
using cbtest::LoadControls;
using cbtest::Narrow;
using cbtest::PixelsOfColour;
using cbtest::RowBar;
using cbtest::StoreControls;
using cbtest::SubMenuBar;
using pv::test::Button;
using tktest::ScriptTicker;

constexpr int kFieldId = 300;
constexpr int kButtonId = 301;

// The handlers set up here record each notice and command the bar sends, so a test drives real
// input and then compares the recorded lists. The fixture does not clear them between cases; a
// test clears m_notes or m_commands right before the stretch it measures.
class ControlEditTest : public cbtest::BarWindowFixture {
 protected:
  // m_pEdit and m_pButton point at controls that belong to m_toolBar. The edit is added first and
  // the button second, so they sit at indexes 0 and 1.
  ControlEditTest() : m_toolBar(TKBarType::Normal, TKBarPosition::Top, &m_site) {
    m_pEdit = static_cast<CTKControlEdit*>(m_toolBar.Add(TKControlType::Edit, kFieldId, u"Find"));
    m_pButton = m_toolBar.Add(TKControlType::Button, kButtonId, u"&Go");
    m_site.m_commands.insert(kFieldId);
    m_site.m_commands.insert(kButtonId);
    m_site.m_handlers[TK_CBM_CONTROLNOTIFY] = [this](WPARAM, LPARAM lParam) {
      auto* pHeader = reinterpret_cast<TK_NMCONTROL*>(lParam);
      // The tick is taken when the notice arrives, so a test can subtract the tick of the press
      // and compare exact times.
      Note note{pHeader->hdr.code, ::GetTickCount(), 0};
      // The header is read as a TK_NMSPIN for the two spin codes alone; other notices keep a delta
      // of 0 because their structure need not have that field.
      if (note.code == CTKControlEdit::kNotifySpinUp || note.code == CTKControlEdit::kNotifySpinDown)
        note.nDelta = reinterpret_cast<CTKControlEdit::TK_NMSPIN*>(pHeader)->nDelta;
      // Recorded before the answer is chosen, so a refused notice still shows up in Codes().
      m_notes.push_back(note);
      return note.code == m_nRefusedCode ? LRESULT{1} : LRESULT{0};
    };
    m_site.m_handlers[WM_COMMAND] = [this](WPARAM wParam, LPARAM) {
      // The low word of WM_COMMAND's wParam is the control id; the notification code in the high
      // word is dropped.
      m_commands.push_back(LOWORD(wParam));
      return LRESULT{0};
    };
    // Setup must leave m_notes empty: EditModeTellsTheOwnerAndHoldsTheLockCountOnce compares the
    // whole list without clearing it first.
    pv::test::PumpUntilIdle();
  }
  ~ControlEditTest() override {
    // Leaving edit mode can send a notice, and the handler writes to m_notes. Members are
    // destroyed in reverse order, so m_notes goes before m_toolBar; ending edit mode here lets the
    // notice arrive while the vector still exists. A field with no parent has already left its bar
    // and is skipped.
    if (m_pEdit->GetParent()) m_pEdit->SetFocused(FALSE);
  }

  // Asked for anew on each call rather than kept, since the handle becomes null once the field
  // leaves its bar.
  HWND Field() const { return m_pEdit->GetEditCtrl()->GetSafeHwnd(); }
  // The field's rectangle in the bar's client area, as the bar placed it.
  CRect FieldRect() const {
    CRect rc;
    ::GetWindowRect(Field(), &rc);
    // GetWindowRect answers in screen coordinates; the conversion makes the result comparable with
    // the control's GetRect().
    m_toolBar.ScreenToClient(&rc);
    return rc;
  }
  void ClickField() {
    CRect rc;
    ::GetWindowRect(Field(), &rc);
    // The middle of the edit window is clear of the icon, spin and buddy areas, which lie outside
    // that window. Pumping afterwards means the focus change and its notices are done when this
    // returns.
    pv::test::Click(rc.CenterPoint().x, rc.CenterPoint().y);
    pv::test::PumpUntilIdle();
  }
  // The focus goes elsewhere, as a click on another window does.
  void FocusAway() {
    ::SetFocus(m_site.GetSafeHwnd());
    pv::test::PumpUntilIdle();
  }
  // Reads what the window itself holds, which may be the hint. GetEditText() gives the user's text
  // instead, so with the hint "Search" showing, this returns "Search" and GetEditText() returns an
  // empty string.
  CString WindowText() const {
    CString s;
    CWnd::FromHandle(Field())->GetWindowText(s);
    return s;
  }
  std::vector<UINT> Codes() const {
    std::vector<UINT> codes;
    for (const Note& n : m_notes) codes.push_back(n.code);
    return codes;
  }

  struct Note {
    UINT code;
    DWORD dwTick;
    // Signed: the step times the direction, so a step of 5 downwards is -5. It stays 0 for notices
    // that are not spins.
    int nDelta;
  };
  RowBar m_toolBar;
  CTKControlEdit* m_pEdit;
  CTKControl* m_pButton;
  std::vector<Note> m_notes;
  std::vector<UINT> m_commands;
  // A test sets this to the code the owner should answer with 1, which cancels the step that the
  // notice announces.
  UINT m_nRefusedCode = 0;
};

TEST_F(ControlEditTest, TheFieldIsAPlainEditWindowOfTheBarPlacedInsideTheControl) {
  ASSERT_NE(Field(), nullptr);
  EXPECT_EQ(::GetParent(Field()), m_toolBar.GetSafeHwnd());
  EXPECT_TRUE(CTKCommandBarEditCtrl::IsCommandBarEdit(Field()));
  // The rich-edit module loads here but registers no window class.
  EXPECT_EQ(GetRichEditLibrary().hModule, nullptr);
  char16_t szClass[32] = {};
  ::GetClassNameW(Field(), szClass, 32);
  EXPECT_EQ(::lstrcmpiW(szClass, u"Edit"), 0);
  EXPECT_TRUE(::IsWindowVisible(Field()));
  const CRect rcControl = m_pEdit->GetRect();
  EXPECT_EQ(rcControl.Width(), 100);
  // The window is inset by 4 on the left and 3 on the other sides, so a control 100 wide has a
  // field 93 wide.
  EXPECT_EQ(FieldRect(), CRect(rcControl.left + 4, rcControl.top + 3, rcControl.right - 3, rcControl.bottom - 3));
  // Spin and buddy buttons take their room from the field's right.
  m_pEdit->ShowSpinButtons(TRUE);
  m_pEdit->SetBuddyButtonId(9);
  m_toolBar.OnRecalcLayout();
  // The spin buttons take 18 and the buddy 17 on top of the usual 3, so the right edge lies 38
  // inside the control and the field shrinks from 93 to 58. The control keeps its own width, which
  // is why the rectangle read before the layout still serves.
  EXPECT_EQ(FieldRect().right, rcControl.right - 3 - 18 - 17);
  EXPECT_EQ(m_pEdit->GetSpinButtonsRect(),
            CRect(rcControl.right - 18, rcControl.top + 1, rcControl.right - 1, rcControl.bottom - 1));
  // The buddy is 18 wide and ends exactly where the spin buttons begin, at 18 from the control's
  // right edge. Its left edge at 36 leaves 2 pixels between it and the field.
  EXPECT_EQ(m_pEdit->GetBuddyButtonRect(),
            CRect(rcControl.right - 36, rcControl.top + 1, rcControl.right - 18, rcControl.bottom - 1));
}

TEST_F(ControlEditTest, AnEmptyFieldShowsTheHintGreyAndTypedWordsOfTheHintStayTheUsers) {
  const COLORREF clrGrey = ::GetSysColor(COLOR_GRAYTEXT);
  const COLORREF clrInk = ::GetSysColor(COLOR_WINDOWTEXT);
  const COLORREF clrBack = m_look->GetControlEditBackColor(m_pEdit);
  m_pEdit->SetEditHint(u"Search");
  pv::test::PumpUntilIdle();
  const CRect rc = FieldRect();
  // The tests on glyphs ask for more than 10 pixels of a colour rather than an exact count, which
  // would depend on the font. The zero counts are exact, because hint and text must not mix their
  // colours.
  EXPECT_GT(PixelsOfColour(&m_toolBar, rc, clrGrey), 10);
  EXPECT_EQ(PixelsOfColour(&m_toolBar, rc, clrInk), 0);
  // More than half the field in the background colour rules out a field merely filled with the
  // hint's grey.
  EXPECT_GT(PixelsOfColour(&m_toolBar, rc, clrBack), rc.Width() * rc.Height() / 2);
  EXPECT_EQ(Narrow(m_pEdit->GetEditText()), "");

  // Focus empties the field; the hint's very words typed by hand are text.
  ClickField();
  EXPECT_EQ(Narrow(WindowText()), "");
  EXPECT_TRUE(m_pEdit->IsFocused());
  pv::test::TypeText(u"Search");
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Narrow(m_pEdit->GetEditText()), "Search");
  // Two rounds, because a field that compared its text with the hint could lose the typed word on
  // the first loss of focus or only on a later one.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    FocusAway();
    EXPECT_FALSE(m_pEdit->IsFocused());
    EXPECT_EQ(Narrow(m_pEdit->GetEditText()), "Search");
    EXPECT_GT(PixelsOfColour(&m_toolBar, rc, clrInk), 10);
    EXPECT_EQ(PixelsOfColour(&m_toolBar, rc, clrGrey), 0);
    ClickField();
    EXPECT_EQ(Narrow(WindowText()), "Search");
  }
  // Emptied by the user, the hint comes back once the focus leaves.
  pv::test::Chord(FCONTROL, 'A');
  pv::test::KeyPress(VK_DELETE);
  pv::test::PumpUntilIdle();
  FocusAway();
  // The window holds the hint's words again while the field reports no text: the same words as
  // before, but now not the user's.
  EXPECT_EQ(Narrow(WindowText()), "Search");
  EXPECT_EQ(Narrow(m_pEdit->GetEditText()), "");
  EXPECT_GT(PixelsOfColour(&m_toolBar, rc, clrGrey), 10);
}

TEST_F(ControlEditTest, EditModeTellsTheOwnerAndHoldsTheLockCountOnce) {
  // The count is compared with its value at the start: entering edit mode must add exactly one,
  // typing must add nothing, and leaving must give that one back. A count left too high would keep
  // hovering suspended.
  const int nBefore = GetMouseManager()->GetSuspendCount();
  ClickField();
  EXPECT_TRUE(m_pEdit->IsFocused());
  EXPECT_TRUE(m_toolBar.IsTrackingMode());
  EXPECT_EQ(m_toolBar.GetSelected(), m_pEdit->GetIndex());
  EXPECT_EQ(GetMouseManager()->GetSuspendCount(), nBefore + 1);
  pv::test::TypeText(u"ab");
  pv::test::PumpUntilIdle();
  FocusAway();
  EXPECT_EQ(GetMouseManager()->GetSuspendCount(), nBefore);
  // One EN_CHANGE for each of the two letters typed, framed by the focus notices. Gaining and
  // losing the focus must not send a change of their own.
  EXPECT_EQ(Codes(), (std::vector<UINT>{EN_SETFOCUS, EN_CHANGE, EN_CHANGE, EN_KILLFOCUS}));
}

TEST_F(ControlEditTest, KeysInTheFieldGoWhereTheyBelong) {
  // The popup has its own edit as its one control, so the two Escape cases differ only in the type
  // of bar that receives the key.
  RowBar popup(TKBarType::Popup, TKBarPosition::Popup, &m_site, CRect(100, 250, 300, 350));
  auto* pPopupEdit = static_cast<CTKControlEdit*>(popup.Add(TKControlType::Edit, kFieldId, u"Find"));
  pv::test::PumpUntilIdle();
  constexpr int kAnySelection = -2;  // the pointer resting on the field may keep it hot
  struct Case {
    const char* name;
    bool bPopup;
    std::function<void()> keys;
    const char* text;  // the field's text afterwards
    bool bFocused;     // still in edit mode
    bool bBarTracks;   // the bar still tracks
    int nCommands;     // WM_COMMAND of the field sent
    int nSelected;     // the bar's selection: 0 the field, 1 the button
  } cases[] = {
      {"Escape in a tool bar restores and the bar lets go", false, [] { pv::test::KeyPress(VK_ESCAPE); }, "start",
       false, false, 0, kAnySelection},
      {"Escape in a popup restores and is consumed", true, [] { pv::test::KeyPress(VK_ESCAPE); }, "start", false, true,
       0, 0},
      {"Enter executes, inserts nothing and ends editing", false, [] { pv::test::KeyPress(VK_RETURN); }, "start typed",
       false, false, 1, kAnySelection},
      {"Tab moves the bar on", false, [] { pv::test::KeyPress(VK_TAB); }, "start typed", false, true, 0, 1},
      {"Backspace and Home reach the field", false,
       [] {
         // From "start typed", Backspace gives "start type"; Home then puts the caret first, so
         // Delete takes the "s" and leaves "tart type". The missing first letter is what shows
         // that Home reached the field.
         pv::test::KeyPress(VK_BACK);
         pv::test::KeyPress(VK_HOME);
         pv::test::KeyPress(VK_DELETE);
       },
       "tart type", true, true, 0, 0},
      {"Ctrl+C then Ctrl+V copies", false,
       [] {
         // Selects from the caret at the end back to the start. End must come before the paste: it
         // drops the selection, so the copy is appended, where otherwise it would replace the
         // selected text and leave it looking unchanged.
         pv::test::Chord(FCONTROL | FSHIFT, VK_HOME);
         pv::test::Chord(FCONTROL, 'C');
         pv::test::KeyPress(VK_END);
         pv::test::Chord(FCONTROL, 'V');
       },
       "start typedstart typed", true, true, 0, 0},
      {"Ctrl+X cuts and Ctrl+Z takes it back", false,
       [] {
         pv::test::Chord(FCONTROL | FSHIFT, VK_HOME);
         pv::test::Chord(FCONTROL, 'X');
       },
       "", true, true, 0, 0},
      {"Ctrl+Z undoes the typing", false, [] { pv::test::Chord(FCONTROL, 'Z'); }, "start", true, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RowBar& bar = c.bPopup ? popup : m_toolBar;
    CTKControlEdit* pEdit = c.bPopup ? pPopupEdit : m_pEdit;
    pv::test::AdvanceAndPump(1000);  // no click of a case makes a double click
    // Set before the click starts edit mode, so "start" is the text that Escape has to bring back.
    pEdit->SetEditText(u"start");
    m_commands.clear();
    CRect rc;
    ::GetWindowRect(pEdit->GetEditCtrl()->GetSafeHwnd(), &rc);
    pv::test::Click(rc.CenterPoint().x, rc.CenterPoint().y);
    pv::test::PumpUntilIdle();
    ASSERT_TRUE(pEdit->IsFocused());
    // The click may leave the caret in the middle or text selected; End makes the typing append
    // and gives "start typed" in each case.
    pv::test::KeyPress(VK_END);
    pv::test::TypeText(u" typed");
    pv::test::PumpUntilIdle();
    c.keys();
    // The keys under test go through the pump that pre-translates messages, which gives the bars
    // their chance at a key before the field's window. The plain pump afterwards handles whatever
    // is left.
    cbtest::PumpWithPreTranslation();
    pv::test::PumpUntilIdle();
    EXPECT_EQ(Narrow(pEdit->GetEditText()), c.text);
    EXPECT_EQ(pEdit->IsFocused() != FALSE, c.bFocused);
    EXPECT_EQ(bar.IsTrackingMode() != FALSE, c.bBarTracks);
    EXPECT_EQ(static_cast<int>(m_commands.size()), c.nCommands);
    if (c.nSelected != kAnySelection) {
      EXPECT_EQ(bar.GetSelected(), c.nSelected == 0 ? pEdit->GetIndex() : m_pButton->GetIndex());
    }
    // The cases share the two bars, so each one ends edit mode, tracking and focus before the next
    // begins.
    pEdit->SetFocused(FALSE);
    bar.SetTrackingMode(TKTrackingMode::Off);
    FocusAway();
  }
}

TEST_F(ControlEditTest, ArrowKeysSpinOnlyAWritableEnabledFieldWithSpinButtons) {
  struct Case {
    const char* name;
    BOOL bSpin;
    BOOL bReadOnly;
    // With spin buttons the text goes 7, 8, 9 and back to 8. Two keys up and one down make the
    // result differ from the start, so a field that ignores the arrows stands out at 7.
    const char* afterUpUpDown;
  } cases[] = {
      {"spin buttons", TRUE, FALSE, "8"},
      {"no spin buttons", FALSE, FALSE, "7"},
      {"read-only", TRUE, TRUE, "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_pEdit->ShowSpinButtons(c.bSpin);
    m_pEdit->SetReadOnly(c.bReadOnly);
    m_toolBar.OnRecalcLayout();
    // Setting the text from code works on a read-only field too, so each case starts from 7.
    m_pEdit->SetEditText(u"7");
    ClickField();
    ASSERT_TRUE(m_pEdit->IsFocused());
    pv::test::KeyPress(VK_UP);
    pv::test::KeyPress(VK_UP);
    pv::test::KeyPress(VK_DOWN);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(Narrow(m_pEdit->GetEditText()), c.afterUpUpDown);
    FocusAway();
  }
}

TEST_F(ControlEditTest, ASpinStepMovesToTheNextMultipleOfTheStepWithinTheRangeOfInt) {
  struct Case {
    const char* text;
    int nStep;
    int nDirection;
    // The step is added first and the sum is then rounded on in the same direction to a multiple:
    // 12 + 5 = 17 gives 20, 13 - 5 = 8 gives 5, and -3 - 5 = -8 gives -10. Text that does not
    // start with a number counts as 0, and what follows a number is dropped, so "41 kg" by 20
    // gives 61 and then 80. The limits of int apply to the result: 99999999999 stepped down by 1
    // still gives 2147483647, not 2147483646.
    const char* result;
  } cases[] = {
      {"12", 5, +1, "20"},
      {"13", 5, -1, "5"},
      {"abc", 1, +1, "1"},
      {"", 1, -1, "-1"},
      {"-3", 5, -1, "-10"},
      {"-3", 5, +1, "5"},
      {"41 kg", 20, +1, "80"},
      {"2147483647", 20, +1, "2147483647"},
      {"2147483640", 20, +1, "2147483647"},
      {"99999999999", 1, +1, "2147483647"},
      {"99999999999", 1, -1, "2147483647"},
      {"-99999999999", 1, -1, "-2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " by " + std::to_string(c.nStep * c.nDirection));
    m_pEdit->SetEditText(CString(pv::Utf8ToUtf16(c.text).c_str()));
    m_notes.clear();
    // Called directly, without mouse or timer, so exactly one step runs and the notices can be
    // counted.
    m_pEdit->OnSpin(c.nStep, c.nDirection);
    EXPECT_EQ(Narrow(m_pEdit->GetEditText()), c.result);
    EXPECT_EQ(Narrow(WindowText()), c.result);
    // Both notices come even when the value is at its limit and the text stays the same. The spin
    // notice has to be first, because the owner's answer to it decides whether the step happens.
    ASSERT_EQ(m_notes.size(), 2u);
    EXPECT_EQ(m_notes[0].code, c.nDirection > 0 ? CTKControlEdit::kNotifySpinUp : CTKControlEdit::kNotifySpinDown);
    EXPECT_EQ(m_notes[0].nDelta, c.nStep * c.nDirection);
    EXPECT_EQ(m_notes[1].code, CTKControlEdit::kNotifyExecuted);
  }
  // An owner that answers the spin's notice stops the step.
  for (UINT code : {CTKControlEdit::kNotifySpinUp, CTKControlEdit::kNotifySpinDown}) {
    m_nRefusedCode = code;
    m_pEdit->SetEditText(u"12");
    m_notes.clear();
    m_pEdit->OnSpin(1, code == CTKControlEdit::kNotifySpinUp ? +1 : -1);
    EXPECT_EQ(Narrow(m_pEdit->GetEditText()), "12");
    // A refused step sends no kNotifyExecuted, so the spin notice stands alone.
    EXPECT_EQ(Codes(), std::vector<UINT>{code});
  }
}

TEST_F(ControlEditTest, AHeldSpinButtonRepeatsFasterAndInLargerStepsAndStartsOverWhenLeftAndRejoined) {
  m_pEdit->ShowSpinButtons(TRUE);
  m_toolBar.OnRecalcLayout();
  const CRect rcSpin = m_pEdit->GetSpinButtonsRect();
  // Two pixels below the top edge lies in the upper half, which spins up; the lower half spins
  // down.
  CPoint up(rcSpin.CenterPoint().x, rcSpin.top + 2);
  m_toolBar.ClientToScreen(&up);
  const POINT off{up.x, up.y + 80};
  // Script step k runs 10 * k ms after the press. A held button spins at 0, waits until 530 and
  // then spins every 100 ms, by 1 up to 2030, by 5 from 2130 and by 20 from 5130. In the second
  // case the pointer leaves at 2500 and is back at 3000, so the last spin before the gap is at
  // 2430 and the next at 3030, by 1 again.
  struct Case {
    const char* name;
    int nOffAt;  // 10 ms steps after the press; -1 stays on
    int nBackAt;
    int nSteps;
    // The spins: time from the press and the step.
    std::vector<std::pair<DWORD, int>> expectSome;
    // Both ends are included. For the held button, 1 to 529 is the wait after the first spin; for
    // the other case, 2431 to 3029 is the time around the pointer's absence.
    DWORD dwNoneBetweenFrom, dwNoneBetweenTo;
  } cases[] = {
      {"held",
       -1,
       -1,
       530,
       {{0, 1}, {530, 1}, {630, 1}, {2030, 1}, {2130, 5}, {5030, 5}, {5130, 20}, {5230, 20}},
       1,
       529},
      {"off and back", 250, 300, 400, {{0, 1}, {530, 1}, {2430, 5}, {3030, 1}, {3930, 1}}, 2431, 3029},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::function<void()>> steps(static_cast<size_t>(c.nSteps));
    if (c.nOffAt >= 0) {
      steps[static_cast<size_t>(c.nOffAt)] = [=] { pv::test::MouseMove(off.x, off.y); };
      steps[static_cast<size_t>(c.nBackAt)] = [=] { pv::test::MouseMove(up.x, up.y); };
    }
    // Follows the nSteps entries, so the release comes at 5300 ms when held and at 4000 ms in the
    // other case.
    steps.push_back([=] { pv::test::MouseUp(Button::Left, up.x, up.y); });
    m_pEdit->SetEditText(u"0");
    pv::test::MouseMove(up.x, up.y);
    pv::test::PumpUntilIdle();
    m_notes.clear();
    // The press is handled when the ticker's first step falls due, 10 ms from now, so times are
    // counted from there.
    const DWORD dwPress = ::GetTickCount() + 10;
    {
      ScriptTicker ticker(steps);
      pv::test::MouseDown(Button::Left, up.x, up.y);
      pv::test::PumpUntilIdle();
      EXPECT_EQ(ticker.StepsRun(), steps.size());
    }
    // Keyed by the time since the press. Two spins on one tick would share an entry, which the
    // count of notices at the end of the case would reveal.
    std::map<DWORD, int> spins;
    int nSum = 0;
    for (const Note& n : m_notes)
      if (n.code == CTKControlEdit::kNotifySpinUp) {
        spins[n.dwTick - dwPress] = n.nDelta;
        nSum += n.nDelta;
      }
    for (const auto& [dwAt, nStep] : c.expectSome) {
      SCOPED_TRACE(dwAt);
      // Must stop the test on a missing time, because the lookup that follows would insert the key
      // with a 0 and upset the later checks on the map.
      ASSERT_TRUE(spins.count(dwAt));
      EXPECT_EQ(spins[dwAt], nStep);
    }
    for (const auto& [dwAt, nStep] : spins)
      EXPECT_FALSE(dwAt >= c.dwNoneBetweenFrom && dwAt <= c.dwNoneBetweenTo) << dwAt;
    EXPECT_GT(nSum, 0);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(m_pEdit->GetPressed(), 0);
    EXPECT_EQ(GetMouseManager()->GetSuspendCount(), 0);
    pv::test::AdvanceAndPump(500);  // the timer went with the loop
    // Compares the notices with the distinct times collected before the extra 500 ms, so it fails
    // on a spin after the release as well as on two spins in one tick.
    EXPECT_EQ(std::count_if(m_notes.begin(), m_notes.end(),
                            [](const Note& n) { return n.code == CTKControlEdit::kNotifySpinUp; }),
              static_cast<long>(spins.size()));
  }
}

TEST_F(ControlEditTest, AQuitEndsTheSpinAndBuddyLoopsAndReachesTheProgram) {
  m_pEdit->ShowSpinButtons(TRUE);
  m_pEdit->SetBuddyButtonId(7);
  m_toolBar.OnRecalcLayout();
  struct Case {
    const char* name;
    CRect rc;
  } cases[] = {
      {"spin", m_pEdit->GetSpinButtonsRect()},
      {"buddy", m_pEdit->GetBuddyButtonRect()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPoint pt(c.rc.CenterPoint().x, c.rc.top + 2);
    m_toolBar.ClientToScreen(&pt);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    m_notes.clear();
    cbtest::QuitsSeen seen;
    {
      // The quit is posted in the second step, 10 ms after the first, so that the press loop is
      // already running when it arrives.
      ScriptTicker ticker({[] {}, [] { ::PostQuitMessage(7); }});
      pv::test::MouseDown(Button::Left, pt.x, pt.y);
      seen = cbtest::DrainCountingQuits();
    }
    // The drain must see one quit with its code of 7: a loop that swallowed it gives 0, and one
    // that posted it again without removing it gives more.
    EXPECT_EQ(seen.nCount, 1);
    EXPECT_EQ(seen.nCode, 7u);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(GetMouseManager()->GetSuspendCount(), 0);
    const std::vector<UINT> codes = Codes();
    // Ending by a quit is not a release over the button, so no click is reported. For the spin
    // case this holds trivially.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CTKControlEdit::kNotifyBuddyClick), 0);
    // The loop ended with the button still down; releasing it here lets the next case start with
    // the mouse button up.
    pv::test::MouseUp(Button::Left, pt.x, pt.y);
    pv::test::PumpUntilIdle();
  }
}

TEST_F(ControlEditTest, TheBuddyButtonNotifiesOnAReleaseOverIt) {
  m_pEdit->SetBuddyButtonId(7);
  m_toolBar.OnRecalcLayout();
  const CRect rcBuddy = m_pEdit->GetBuddyButtonRect();
  CPoint on = rcBuddy.CenterPoint();
  m_toolBar.ClientToScreen(&on);
  struct Case {
    const char* name;
    POINT release;
    int nClicks;
  } cases[] = {{"released on it", on, 1}, {"released off it", {on.x, on.y + 80}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pv::test::MouseMove(on.x, on.y);
    pv::test::PumpUntilIdle();
    m_notes.clear();
    // The move has a step of its own, so the loop sees the pointer leave before the release comes.
    ScriptTicker ticker({[=] { pv::test::MouseMove(c.release.x, c.release.y); },
                         [=] { pv::test::MouseUp(Button::Left, c.release.x, c.release.y); }});
    pv::test::MouseDown(Button::Left, on.x, on.y);
    pv::test::PumpUntilIdle();
    const std::vector<UINT> codes = Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CTKControlEdit::kNotifyBuddyClick), c.nClicks);
    // Checked for both releases: the pressed state must clear whether or not a click was reported.
    EXPECT_EQ(m_pEdit->GetPressed(), 0);
    EXPECT_EQ(::GetCapture(), nullptr);
  }
}

TEST_F(ControlEditTest, AFocusedFieldRemovedWithItsBarLeavesHoverOpeningMenus) {
  RowBar menu(TKBarType::Popup, TKBarPosition::Popup, &m_site, CRect(500, 300, 700, 400));
  CTKControl* pOpen = menu.Add(TKControlType::Popup, 0, u"&Open");
  SubMenuBar* pOpenMenu = AttachSubMenu(pOpen, 501);
  struct Case {
    const char* name;
    std::function<void(RowBar&, CTKControl*)> remove;
  } cases[] = {
      {"removed", [](RowBar& bar, CTKControl* pEdit) { bar.GetControls()->Remove(pEdit); }},
      {"all removed", [](RowBar& bar, CTKControl*) { bar.GetControls()->RemoveAll(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTKControlEdit* pEdit = nullptr;
    {
      RowBar bar(TKBarType::Normal, TKBarPosition::Top, &m_site, CRect(100, 250, 400, 300));
      pEdit = static_cast<CTKControlEdit*>(bar.Add(TKControlType::Edit, kFieldId, u"Find"));
      // The extra reference keeps the control alive after it is removed and its bar is gone, so
      // its state can still be read. InternalRelease() at the end of the case gives it back.
      pEdit->InternalAddRef();
      pv::test::PumpUntilIdle();
      CRect rc;
      ::GetWindowRect(pEdit->GetEditCtrl()->GetSafeHwnd(), &rc);
      pv::test::Click(rc.CenterPoint().x, rc.CenterPoint().y);
      pv::test::PumpUntilIdle();
      ASSERT_TRUE(pEdit->IsFocused());
      // Confirms that edit mode holds the suspension before the removal; without this, the check
      // for 0 afterwards would prove nothing.
      ASSERT_EQ(GetMouseManager()->GetSuspendCount(), 1);
      c.remove(bar, pEdit);
      EXPECT_EQ(pEdit->GetEditCtrl()->GetSafeHwnd(), nullptr);
      EXPECT_FALSE(pEdit->IsFocused());
    }
    pv::test::PumpUntilIdle();
    EXPECT_EQ(GetMouseManager()->GetSuspendCount(), 0);

    menu.SetTrackingMode(TKTrackingMode::Tracking, FALSE, FALSE);
    // Shows the effect of the count in use: a suspension left behind by the removed field would
    // keep the submenu from opening when the pointer rests on its control.
    RestOn(menu, pOpen, 300);
    EXPECT_TRUE(pOpenMenu->IsOpen());
    pOpenMenu->SetTrackingMode(TKTrackingMode::Off);
    menu.SetTrackingMode(TKTrackingMode::Off);
    pEdit->InternalRelease();
  }
}

TEST_F(ControlEditTest, TheFieldsContextMenuOffersWhatTheFieldAllows) {
  CTKCommandBars commandBars;
  commandBars.SetSite(&m_site);
  commandBars.EnableActions(FALSE);
  // commandBars is a local and m_toolBar outlives it, so the pointer is taken back on the last
  // line of the test.
  m_toolBar.SetCommandBars(&commandBars);
  struct Case {
    const char* name;
    const char16_t* text;
    BOOL bReadOnly;
    bool bClipboardText;
    bool bChooseCut;
    // The test selects nothing itself, yet Cut and Copy are enabled when there is text, and
    // choosing Cut leaves the field empty. So the whole text is selected by the time the menu
    // opens, and the empty field has nothing to offer but Paste.
    int nCut, nCopy, nPaste;  // enabled states in the menu
    const char* after;        // the field's text once the menu closed
  } cases[] = {
      {"writable with text", u"hello", FALSE, true, false, 1, 1, 1, "hello"},
      {"read-only", u"hello", TRUE, true, false, 0, 1, 0, "hello"},
      {"no text on the clipboard", u"hello", FALSE, false, false, 1, 1, 0, "hello"},
      {"nothing to select", u"", FALSE, true, false, 0, 0, 1, ""},
      {"Cut chosen", u"hello", FALSE, true, true, 1, 1, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pv::test::AdvanceAndPump(1000);
    if (c.bClipboardText) {
      pv::test::OtherProgramCopies("clip");
    } else if (::OpenClipboard(nullptr)) {
      ::EmptyClipboard();
      ::CloseClipboard();
    }
    pv::test::PumpUntilIdle();
    m_pEdit->SetReadOnly(c.bReadOnly);
    m_pEdit->SetEditText(c.text);
    CRect rc;
    ::GetWindowRect(Field(), &rc);
    const CPoint pt = rc.CenterPoint();
    // -1 is no value the table expects, so a state that was not read cannot pass for a disabled
    // one.
    int nCut = -1, nCopy = -1, nPaste = -1;
    bool bSeen = false;
    // Runs from the ticker while the menu is open and has to close it, by Cut or by Escape. It
    // stores what it saw in the locals outside, which are compared once the menu is gone.
    auto inspect = [&] {
      CTKMouseManager* pManager = GetMouseManager();
      auto* pPopup = pManager->GetTrackedCount() > 0
                         ? dynamic_cast<CTKPopupBar*>(pManager->GetTrackedBar(pManager->GetTrackedCount() - 1))
                         : nullptr;
      // Without the expected three-item menu on top it returns early and bSeen stays false, which
      // the assertion after the script reports.
      if (!pPopup || pPopup->GetControlCount() != 3) return;
      bSeen = true;
      nCut = pPopup->GetControl(0)->GetEnabled();
      nCopy = pPopup->GetControl(1)->GetEnabled();
      nPaste = pPopup->GetControl(2)->GetEnabled();
      EXPECT_EQ(pPopup->GetControl(0)->GetID(), ID_EDIT_CUT);
      EXPECT_EQ(pPopup->GetControl(1)->GetID(), ID_EDIT_COPY);
      EXPECT_EQ(pPopup->GetControl(2)->GetID(), ID_EDIT_PASTE);
      if (c.bChooseCut) {
        CRect rcCut = pPopup->GetControl(0)->GetRect();
        pPopup->ClientToScreen(&rcCut);
        pv::test::MouseMove(rcCut.CenterPoint().x, rcCut.CenterPoint().y);
        pv::test::Click(rcCut.CenterPoint().x, rcCut.CenterPoint().y);
      } else {
        pv::test::KeyPress(VK_ESCAPE);
      }
    };
    {
      // The two empty steps in front give the menu time to open, and the two behind let it close
      // before the ticker is destroyed.
      ScriptTicker ticker({[] {}, [] {}, inspect, [] {}, [] {}});
      pv::test::MouseMove(pt.x, pt.y);
      pv::test::Click(pt.x, pt.y, Button::Right);
      pv::test::PumpUntilIdle();
    }
    ASSERT_TRUE(bSeen);
    EXPECT_EQ(nCut, c.nCut);
    EXPECT_EQ(nCopy, c.nCopy);
    EXPECT_EQ(nPaste, c.nPaste);
    EXPECT_EQ(Narrow(WindowText()), c.after);
    // The menu must give back any suspension of its own. A field still in edit mode accounts for
    // 1, otherwise nothing may remain.
    EXPECT_EQ(GetMouseManager()->GetSuspendCount(), m_pEdit->IsFocused() ? 1 : 0);
    FocusAway();
    m_pEdit->SetReadOnly(FALSE);
  }
  m_toolBar.SetCommandBars(nullptr);
}

TEST_F(ControlEditTest, AStoredFieldComesBackWithItsSettingsAndADamagedStoreChangesNothing) {
  m_pEdit->SetShowLabel(TRUE);
  m_pEdit->SetWidth(140);
  m_pEdit->SetReadOnly(TRUE);
  m_pEdit->SetEditHint(u"Search");
  m_pEdit->SetShellAutoComplete(0x10);
  m_pEdit->SetEditStyle(ES_NOHIDESEL);
  m_pEdit->ShowSpinButtons(TRUE);
  m_pEdit->SetTextLimit(12);
  m_pEdit->SetEditIconId(77);
  m_pEdit->SetBuddyButtonId(78);
  // Holds both controls of the bar, the field and the button, which is why two controls are
  // expected after loading.
  const std::vector<BYTE> bytes = StoreControls(m_toolBar.GetControls());

  RowBar other(TKBarType::Normal, TKBarPosition::Top, &m_site, CRect(100, 250, 400, 300));
  other.Add(TKControlType::Button, 900, u"Kept");
  // Every cut of the store is refused and leaves the bar as it was.
  for (size_t n : {size_t{0}, bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(LoadControls(other.GetControls(), std::vector<BYTE>(bytes.begin(), bytes.begin() + n)));
    ASSERT_EQ(other.GetControlCount(), 1);
    EXPECT_EQ(other.GetControl(0)->GetID(), 900);
  }
  ASSERT_TRUE(LoadControls(other.GetControls(), bytes));
  // A successful load replaces what the bar held: the "Kept" button is gone and the two stored
  // controls stand in its place.
  ASSERT_EQ(other.GetControlCount(), 2);
  auto* pLoaded = dynamic_cast<CTKControlEdit*>(other.GetControl(0));
  ASSERT_NE(pLoaded, nullptr);
  EXPECT_TRUE(pLoaded->GetShowLabel());
  EXPECT_EQ(pLoaded->GetWidth(), 140);
  EXPECT_TRUE(pLoaded->GetReadOnly());
  EXPECT_EQ(Narrow(pLoaded->GetEditHint()), "Search");
  // The hint comes back as a setting and must not be taken for the user's text.
  EXPECT_EQ(Narrow(pLoaded->GetEditText()), "");
  EXPECT_EQ(pLoaded->GetShellAutoComplete(), 0x10u);
  EXPECT_EQ(pLoaded->GetEditStyle(), static_cast<DWORD>(ES_NOHIDESEL));
  EXPECT_TRUE(pLoaded->IsSpinButtonsVisible());
  EXPECT_EQ(pLoaded->GetTextLimit(), 12);
  EXPECT_EQ(pLoaded->GetEditIconId(), 77);
  EXPECT_EQ(pLoaded->GetBuddyButtonId(), 78);
  // The loaded field shows its hint once laid out.
  other.OnRecalcLayout();
  pv::test::PumpUntilIdle();
  CString strShown;
  pLoaded->GetEditCtrl()->GetWindowText(strShown);
  EXPECT_EQ(Narrow(strShown), "Search");
}

// A top-level window of the class, hidden.
HWND MakeWindowOfClass(const char16_t* szClass) {
  // The result of registering is not looked at: if the class already exists in the process,
  // registering fails but the window can still be created. The caller destroys the window; the
  // class stays registered.
  WNDCLASSW wc{};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.lpszClassName = szClass;
  ::RegisterClassW(&wc);
  return ::CreateWindowExW(WS_EX_TOOLWINDOW, szClass, u"", WS_POPUP, 10, 10, 50, 50, nullptr, nullptr, nullptr,
                           nullptr);
}

TEST_F(ControlEditTest, TheShellRefusesCompletionSoTheFieldKeepsOnlyTheFlags) {
  m_pEdit->SetShellAutoComplete(0x10);
  // No watcher is kept when the shell refuses, but the flags are, and the field must still take
  // and lose the focus normally.
  EXPECT_EQ(m_pEdit->GetAutoCompleteWnd(), nullptr);
  EXPECT_EQ(m_pEdit->GetShellAutoComplete(), 0x10u);
  ClickField();
  EXPECT_TRUE(m_pEdit->IsFocused());
  FocusAway();
}

TEST_F(ControlEditTest, TheWatcherKnowsTheShellsDropDownOnlyWhileTheFieldHasTheFocus) {
  const HWND hwndDropDown = MakeWindowOfClass(u"Auto-Suggest Dropdown");
  const HWND hwndOther = MakeWindowOfClass(u"Auto-Suggest Dropdown List");
  ASSERT_NE(hwndDropDown, nullptr);
  ASSERT_NE(hwndOther, nullptr);
  CTKControlComboBoxAutoCompleteWnd watcher;
  EXPECT_TRUE(FAILED(watcher.ShellAutoComplete(Field(), 0x10)));
  // The watcher remembers the edit window even though the shell's call failed, so the rest of the
  // test can exercise the hook without real completion.
  EXPECT_EQ(watcher.GetEditWindow(), Field());
  // Shows the window; whether the edit was told.
  auto show = [&](HWND hwnd, bool bShow) {
    MSG msg{};
    // Removes notices left from earlier changes, so the answer below belongs to this show or hide
    // alone.
    while (::PeekMessage(&msg, Field(), TK_WM_AUTOCOMPLETEDROPDOWN, TK_WM_AUTOCOMPLETEDROPDOWN, PM_REMOVE)) {}
    ::ShowWindow(hwnd, bShow ? SW_SHOWNA : SW_HIDE);
    return ::PeekMessage(&msg, Field(), TK_WM_AUTOCOMPLETEDROPDOWN, TK_WM_AUTOCOMPLETEDROPDOWN, PM_REMOVE) != FALSE;
  };
  watcher.SetupHook(TRUE);
  EXPECT_TRUE(watcher.IsWatching());
  CTKControlComboBoxAutoCompleteWnd second;
  second.SetupHook(TRUE);
  EXPECT_FALSE(second.IsWatching());  // one watcher at a time
  // Switching off a watcher that has no hook must not take the hook from the one that has it.
  second.SetupHook(FALSE);
  EXPECT_TRUE(watcher.IsWatching());

  struct Case {
    const char* name;
    HWND hwnd;
    bool bWatch;
    bool bKnown;
  } cases[] = {
      {"the shell's drop-down", hwndDropDown, true, true},
      {"a class whose name only begins alike", hwndOther, true, false},
      {"not watching", hwndDropDown, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first two cases switch on a watcher that is already on, so SetupHook has to stand being
    // repeated.
    watcher.SetupHook(c.bWatch);
    EXPECT_EQ(show(c.hwnd, true), c.bKnown);
    EXPECT_EQ(watcher.GetDropDown(), c.bKnown ? c.hwnd : nullptr);
    // The wheel goes to a known drop-down.
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT lResult = 0;
    // With a known drop-down the wheel message is routed to a window; without one the watcher
    // refuses it, leaving the message to others.
    EXPECT_EQ(watcher.HandleHookedMessage(nullptr, WM_MOUSEWHEEL, wParam, lParam, lResult),
              c.bKnown ? kTKKeyToWindow : kTKKeyRefused);
    show(c.hwnd, false);
    // Hiding the drop-down must make the watcher forget it, so the next case starts without one.
    EXPECT_EQ(watcher.GetDropDown(), nullptr);
  }
  watcher.SetupHook(FALSE);
  EXPECT_FALSE(watcher.IsWatching());
  ::DestroyWindow(hwndDropDown);
  ::DestroyWindow(hwndOther);
}

TEST_F(ControlEditTest, TheFieldsIconPushesTheWindowRightOnlyWhenTheBarHasIt) {
  auto* pImages = new CTKImageManager();
  m_toolBar.SetImageManager(pImages);
  CWindowDC screen(nullptr);
  BYTE* pBits = nullptr;
  HBITMAP hBitmap = CTKImageManager::CreateDIB32(screen.GetSafeHdc(), 20, -20, &pBits);
  ASSERT_NE(pBits, nullptr);
  // 20 by 20 pixels of 4 bytes each, all set to 255, which makes an opaque white icon.
  for (int i = 0; i < 20 * 20 * 4; ++i) pBits[i] = 255;
  const UINT ids[1] = {77};
  ASSERT_TRUE(pImages->SetIconsFromBitmap(hBitmap, ids, 1, 20, 20, 0, TRUE));
  ::DeleteObject(hBitmap);
  const int nPlain = FieldRect().left;
  struct Case {
    int nIconId;
    // Icon 77 is 20 wide and moves the field right by 22. Id 78 is not in the image manager and 0
    // means no icon, so neither reserves any room.
    int nShift;
  } cases[] = {{77, 22}, {78, 0}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nIconId);
    m_pEdit->SetEditIconId(c.nIconId);
    m_pEdit->OnThemeChanged();  // the next layout places the window again
    m_toolBar.OnRecalcLayout();
    EXPECT_EQ(FieldRect().left, nPlain + c.nShift);
  }
  m_toolBar.SetImageManager(nullptr);
}

TEST_F(ControlEditTest, ThePointerLightsTheSpinHalvesAndTheBuddyAndAReadOnlyFieldIgnoresSpinClicks) {
  m_pEdit->ShowSpinButtons(TRUE);
  m_pEdit->SetBuddyButtonId(7);
  m_toolBar.OnRecalcLayout();
  const CRect rcSpin = m_pEdit->GetSpinButtonsRect();
  const CRect rcBuddy = m_pEdit->GetBuddyButtonRect();
  struct Case {
    const char* name;
    CPoint pt;  // bar client point
    int nSelected;
  } cases[] = {
      // The pointer enters the control; its parts light from then on.
      {"the control's left part", CPoint(m_pEdit->GetRect().left + 1, m_pEdit->GetRect().top + 1), kTKSelectedMouse},
      {"upper half", CPoint(rcSpin.CenterPoint().x, rcSpin.top + 1), CTKControlEdit::kStateSpinUp},
      {"lower half", CPoint(rcSpin.CenterPoint().x, rcSpin.bottom - 2), CTKControlEdit::kStateSpinDown},
      {"buddy", rcBuddy.CenterPoint(), CTKControlEdit::kStateBuddy},
      {"back on the control's left part", CPoint(m_pEdit->GetRect().left + 1, m_pEdit->GetRect().top + 1),
       kTKSelectedMouse},
  };
  // The order of the cases matters: the pointer stays where the last case left it, and the final
  // case checks that leaving the buddy returns the control to the plain hover state.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPoint pt = c.pt;
    m_toolBar.ClientToScreen(&pt);
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
    EXPECT_EQ(m_pEdit->GetSelected(), c.nSelected);
  }
  // A read-only field keeps its buttons but a click on them changes nothing.
  m_pEdit->SetReadOnly(TRUE);
  m_pEdit->SetEditText(u"4");
  CPoint up(rcSpin.CenterPoint().x, rcSpin.top + 1);
  m_toolBar.ClientToScreen(&up);
  m_notes.clear();
  pv::test::AdvanceAndPump(1000);
  pv::test::MouseMove(up.x, up.y);
  pv::test::Click(up.x, up.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Narrow(m_pEdit->GetEditText()), "4");
  // The buttons keep their place on a read-only field, so the unchanged text comes from the click
  // being ignored and not from a click that missed.
  EXPECT_EQ(m_pEdit->GetSpinButtonsRect(), rcSpin);
  const std::vector<UINT> codes = Codes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), CTKControlEdit::kNotifySpinUp), 0);
  m_pEdit->SetFocused(FALSE);
}

TEST_F(ControlEditTest, AVerticalLayoutHidesTheFieldAndItsWindow) {
  struct Case {
    const char* name;
    DWORD dwMode;
    bool bShown;
  } cases[] = {
      {"docked down a side", LM_VERTDOCK, false},
      {"docked across", LM_HORZDOCK | LM_HORZ, true},
      {"hidden by the application", LM_HORZDOCK | LM_HORZ, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // True for the third case alone: it is hidden although the mode is horizontal. The first case
    // is hidden too, but there the vertical mode has to do it without this flag.
    m_pEdit->SetHideFlag(kTKHideGeneric, !c.bShown && c.dwMode != LM_VERTDOCK);
    m_pEdit->OnCalcDynamicSize(c.dwMode);
    EXPECT_EQ(m_pEdit->IsVisible() != FALSE, c.bShown);
    // The edit is a window of its own, so hiding the control is not enough; the window must
    // follow.
    EXPECT_EQ(::IsWindowVisible(Field()) != FALSE, c.bShown);
    EXPECT_TRUE(m_toolBar.IsLayoutDirty());
    m_toolBar.OnIdleUpdate();
  }
}

TEST_F(ControlEditTest, ACopiedFieldTakesTheTextAndSettings) {
  m_pEdit->SetEditHint(u"Search");
  m_pEdit->SetEditText(u"abc");
  m_pEdit->SetReadOnly(TRUE);
  m_pEdit->ShowSpinButtons(TRUE);
  m_pEdit->SetBuddyButtonId(5);
  m_pEdit->SetTextLimit(9);
  RowBar other(TKBarType::Normal, TKBarPosition::Top, &m_site, CRect(100, 250, 400, 300));
  auto* pCopy = dynamic_cast<CTKControlEdit*>(other.GetControls()->AddClone(m_pEdit));
  ASSERT_NE(pCopy, nullptr);
  // The layout comes before the copy's window text is read further down, so that the window has
  // been brought up to date.
  other.OnRecalcLayout();
  EXPECT_EQ(Narrow(pCopy->GetEditText()), "abc");
  EXPECT_EQ(Narrow(pCopy->GetEditHint()), "Search");
  EXPECT_TRUE(pCopy->GetReadOnly());
  EXPECT_TRUE(pCopy->IsSpinButtonsVisible());
  EXPECT_EQ(pCopy->GetBuddyButtonId(), 5);
  EXPECT_EQ(pCopy->GetTextLimit(), 9);
  CString strShown;
  pCopy->GetEditCtrl()->GetWindowText(strShown);
  EXPECT_EQ(Narrow(strShown), "abc");
  EXPECT_TRUE(m_pEdit->IsEqual(pCopy));
  EXPECT_FALSE(m_pEdit->IsEqual(m_pButton));
  // An emptied source copies as an empty field showing the hint.
  m_pEdit->SetEditText(u"");
  auto* pSecond = dynamic_cast<CTKControlEdit*>(other.GetControls()->AddClone(m_pEdit));
  ASSERT_NE(pSecond, nullptr);
  EXPECT_EQ(Narrow(pSecond->GetEditText()), "");
  EXPECT_TRUE(pSecond->IsHintShown());
}

}  // namespace
