// The text field of the bars, used as a user would: the hint shows grey in
// an empty field out of edit mode, typed text is the user's even when it
// reads like the hint, keys in the field, the spin buttons held with the
// mouse, the buddy button, the field's context menu, and a focused field
// removed with its bar leaving the other bars' hovering alone.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "tests/toolkit/commandbars/barwindow_support.h"
#include "tests/toolkit/commandbars/frameloop_support.h"
#include "tests/toolkit/commandbars/toolbar_support.h"
#include "tests/toolkit/common/input_test_support.h"
#include "toolkit/commandbars/controledit.h"
#include "toolkit/commandbars/popupbar.h"

namespace {

using cbtest::AttachSubMenu;
using cbtest::Narrow;
using cbtest::PixelsOfColour;
using cbtest::RowBar;
using cbtest::SubMenuBar;
using pv::test::Button;
using tktest::ScriptTicker;

constexpr int kFieldId = 300;
constexpr int kButtonId = 301;

class ControlEditTest : public cbtest::BarWindowFixture {
 protected:
  ControlEditTest() : m_toolBar(TKBarType::Normal, TKBarPosition::Top, &m_site) {
    m_pEdit = static_cast<CTKControlEdit*>(m_toolBar.Add(TKControlType::Edit, kFieldId, u"Find"));
    m_pButton = m_toolBar.Add(TKControlType::Button, kButtonId, u"&Go");
    m_site.m_commands.insert(kFieldId);
    m_site.m_commands.insert(kButtonId);
    m_site.m_handlers[TK_CBM_CONTROLNOTIFY] = [this](WPARAM, LPARAM lParam) {
      auto* pHeader = reinterpret_cast<TK_NMCONTROL*>(lParam);
      Note note{pHeader->hdr.code, ::GetTickCount(), 0};
      if (note.code == CTKControlEdit::kNotifySpinUp || note.code == CTKControlEdit::kNotifySpinDown)
        note.nDelta = reinterpret_cast<CTKControlEdit::TK_NMSPIN*>(pHeader)->nDelta;
      m_notes.push_back(note);
      return note.code == m_nRefusedCode ? LRESULT{1} : LRESULT{0};
    };
    m_site.m_handlers[WM_COMMAND] = [this](WPARAM wParam, LPARAM) {
      m_commands.push_back(LOWORD(wParam));
      return LRESULT{0};
    };
    pv::test::PumpUntilIdle();
  }
  ~ControlEditTest() override {
    if (m_pEdit->GetParent()) m_pEdit->SetFocused(FALSE);
  }

  HWND Field() const { return m_pEdit->GetEditCtrl()->GetSafeHwnd(); }
  // The field's rectangle in the bar's client area, as the bar placed it.
  CRect FieldRect() const {
    CRect rc;
    ::GetWindowRect(Field(), &rc);
    m_toolBar.ScreenToClient(&rc);
    return rc;
  }
  void ClickField() {
    CRect rc;
    ::GetWindowRect(Field(), &rc);
    pv::test::Click(rc.CenterPoint().x, rc.CenterPoint().y);
    pv::test::PumpUntilIdle();
  }
  // The focus goes elsewhere, as a click on another window does.
  void FocusAway() {
    ::SetFocus(m_site.GetSafeHwnd());
    pv::test::PumpUntilIdle();
  }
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
    int nDelta;
  };
  RowBar m_toolBar;
  CTKControlEdit* m_pEdit;
  CTKControl* m_pButton;
  std::vector<Note> m_notes;
  std::vector<UINT> m_commands;
  UINT m_nRefusedCode = 0;
};

TEST_F(ControlEditTest, TheFieldIsAPlainEditWindowOfTheBarPlacedInsideTheControl) {
  ASSERT_NE(Field(), nullptr);
  EXPECT_EQ(::GetParent(Field()), m_toolBar.GetSafeHwnd());
  EXPECT_TRUE(CTKCommandBarEditCtrl::IsCommandBarEdit(Field()));
  EXPECT_TRUE(::IsWindowVisible(Field()));
  const CRect rcControl = m_pEdit->GetRect();
  EXPECT_EQ(rcControl.Width(), 100);
  EXPECT_EQ(FieldRect(), CRect(rcControl.left + 4, rcControl.top + 3, rcControl.right - 3, rcControl.bottom - 3));
  // Spin and buddy buttons take their room from the field's right.
  m_pEdit->ShowSpinButtons(TRUE);
  m_pEdit->SetBuddyButtonId(9);
  m_toolBar.OnRecalcLayout();
  EXPECT_EQ(FieldRect().right, rcControl.right - 3 - 18 - 17);
  EXPECT_EQ(m_pEdit->GetSpinButtonsRect(),
            CRect(rcControl.right - 18, rcControl.top + 1, rcControl.right - 1, rcControl.bottom - 1));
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
  EXPECT_GT(PixelsOfColour(&m_toolBar, rc, clrGrey), 10);
  EXPECT_EQ(PixelsOfColour(&m_toolBar, rc, clrInk), 0);
  EXPECT_GT(PixelsOfColour(&m_toolBar, rc, clrBack), rc.Width() * rc.Height() / 2);
  EXPECT_EQ(Narrow(m_pEdit->GetEditText()), "");

  // Focus empties the field; the hint's very words typed by hand are text.
  ClickField();
  EXPECT_EQ(Narrow(WindowText()), "");
  EXPECT_TRUE(m_pEdit->IsFocused());
  pv::test::TypeText(u"Search");
  pv::test::PumpUntilIdle();
  EXPECT_EQ(Narrow(m_pEdit->GetEditText()), "Search");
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
  EXPECT_EQ(Narrow(WindowText()), "Search");
  EXPECT_EQ(Narrow(m_pEdit->GetEditText()), "");
  EXPECT_GT(PixelsOfColour(&m_toolBar, rc, clrGrey), 10);
}

TEST_F(ControlEditTest, EditModeTellsTheOwnerAndHoldsTheLockCountOnce) {
  const int nBefore = GetMouseManager()->m_nSuspendCount;
  ClickField();
  EXPECT_TRUE(m_pEdit->IsFocused());
  EXPECT_TRUE(m_toolBar.IsTrackingMode());
  EXPECT_EQ(m_toolBar.GetSelected(), m_pEdit->GetIndex());
  EXPECT_EQ(GetMouseManager()->m_nSuspendCount, nBefore + 1);
  pv::test::TypeText(u"ab");
  pv::test::PumpUntilIdle();
  FocusAway();
  EXPECT_EQ(GetMouseManager()->m_nSuspendCount, nBefore);
  EXPECT_EQ(Codes(), (std::vector<UINT>{EN_SETFOCUS, EN_CHANGE, EN_CHANGE, EN_KILLFOCUS}));
}

}  // namespace
