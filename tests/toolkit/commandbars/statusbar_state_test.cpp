// The status bar's stored state, saved and loaded with the command bars'
// state: "StatusBar" only while the bar is hidden, the panes the user hid
// ("StatusBarPanes") coming back after a restart, damaged entries skipped,
// and the customisation menu that hides them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/toolkit/commandbars/frameloop_support.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/commandbars/statusbar_support.h"
#include "tests/toolkit/common/settings_test_support.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/propexchange_backends.h"

namespace cbtest {
namespace {

using tk_settings_test::QueryRaw;
using tk_settings_test::RawKey;
using tk_settings_test::RawValue;
using tk_settings_test::TempHome;

// Checks, against a real frame and the registry, that the status bar's visibility and hidden panes
// survive a save, a restart and a load. The fixture builds frame, command bars and status bar;
// Save and Load go through the command bars under kProfile, while ReadText and WriteText reach the
// same values directly through kProfileKey, so the two names must agree. Restart rebuilds the
// windows and objects and leaves the registry alone, which makes Load the step that brings state
// back. A test therefore saves before Restart and loads after it, or writes a damaged text itself
// and just loads.
constexpr const char16_t* kProfile = u"CommandBars";
constexpr const char16_t* kProfileKey = u"Software\\TestCo\\Planner\\CommandBars";

// A key that cannot be opened gives a default RawValue instead of failing the test.
RawValue ReadValue(const char16_t* name) {
  RawKey key(HKEY_CURRENT_USER, kProfileKey, false);
  if (!key) return RawValue{};
  return QueryRaw(key.get(), name);
}
std::u16string ReadText(const char16_t* name) {
  const RawValue v = ReadValue(name);
  std::u16string text;
  // The bytes are UTF-16 with the low byte first: 0x35 0x00 becomes the digit 5. An odd last byte
  // is dropped by the bound, and the stored terminator is trimmed below so that the text compares
  // equal to a literal.
  for (size_t i = 0; i + 1 < v.data.size(); i += 2) text.push_back(static_cast<char16_t>(v.data[i] | (v.data[i + 1] << 8)));
  while (!text.empty() && text.back() == 0) text.pop_back();
  return text;
}
void WriteText(const char16_t* name, const std::u16string& text) {
  RawKey key(HKEY_CURRENT_USER, kProfileKey);
  // A failed ASSERT returns from this helper only: the test is marked failed, but its caller goes
  // on.
  ASSERT_TRUE(key);
  const std::vector<BYTE> bytes = tk_settings_test::Utf16Bytes(text);
  ASSERT_EQ(RegSetValueExW(key.get(), name, 0, REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size())), ERROR_SUCCESS);
}

// The program as it starts: a frame, its command bars and its status bar
// with the user allowed to hide panes.
class StatusStateTest : public OwnerTest {
 protected:
  StatusStateTest() {
    // The look comes before the bar, because MakeStatusBar already lays out and paints.
    CTKBarPaintManager::SetCurrent(new StatusLook());
    MakeStatusBar();
  }
  ~StatusStateTest() override {
    // The window goes first, taking the bar's child window with it while the bar object still
    // exists to receive its last messages; then the object is freed.
    if (::IsWindow(FrameHwnd())) m_pFrame->DestroyWindow();
    m_pBar.reset();
  }
  // A void method and not part of the constructor, since ASSERT macros cannot be used in a
  // constructor and Restart needs the same steps.
  void MakeStatusBar() {
    m_pBar = std::make_unique<CTKStatusBar>();
    ASSERT_TRUE(m_pBar->Create(m_pFrame, kStatusBarStyle, AFX_IDW_STATUS_BAR));
    ASSERT_TRUE(m_pBar->SetIndicators(kIndicators, 4));
    m_pBar->SetCommandBars(m_pCommandBars.get());
    // Without this, Save stores no StatusBarPanes at all, as the end of the first test shows.
    m_pBar->EnableCustomization(TRUE);
    m_pFrame->RecalcLayout();
    pv::test::PumpUntilIdle();
  }
  // The program ends and starts again.
  void Restart() {
    CTKCommandBars::ClosePopups();
    // The frame's pointer is cleared before the command bars are freed, so messages sent while the
    // frame is being destroyed cannot reach them through it.
    m_pFrame->m_pCommandBars = nullptr;
    m_pCommandBars.reset();
    m_pFrame->DestroyWindow();
    m_pBar.reset();
    pv::test::PumpUntilIdle();
    m_pFrame = new FrameSite();
    // The handle is a separate copy and has to be renewed with the frame, or it would name the
    // destroyed window.
    m_hwndFrame = m_pFrame->GetSafeHwnd();
    m_pCommandBars = std::make_unique<CTKCommandBars>();
    m_pCommandBars->SetSite(m_pFrame);
    m_pFrame->m_pCommandBars = m_pCommandBars.get();
    m_pCommandBars->CreateDockBars();
    MakeStatusBar();
  }
  void Save() { m_pCommandBars->SaveBarState(kProfile); }
  void Load() {
    m_pCommandBars->LoadBarState(kProfile);
    pv::test::PumpUntilIdle();
  }
  // The panes a user sees: their ids, in order.
  std::vector<UINT> ShownPanes() const {
    std::vector<UINT> ids;
    for (int i = 0; i < m_pBar->GetPaneCount(); ++i) {
      CTKStatusBarPane* pPane = m_pBar->GetPane(i);
      // Both are asked: the flag tells that the pane may show, the rectangle that the layout gave
      // it room.
      if (pPane->IsVisible() && !pPane->GetRect().IsRectEmpty()) ids.push_back(pPane->GetID());
    }
    return ids;
  }
  // In the order of kIndicators; the 0 is the prompt, made from ID_SEPARATOR.
  static std::vector<UINT> AllPanes() { return {0, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL}; }

  TempHome m_home;
  std::unique_ptr<CTKStatusBar> m_pBar;
};

TEST_F(StatusStateTest, StatusBarIsStoredOnlyWhileTheBarIsHidden) {
  Save();
  EXPECT_FALSE(ReadValue(u"StatusBar").present);
  // All panes shown: the list says so.
  EXPECT_EQ(ReadText(u"StatusBarPanes"), u"0=1;59137=1;59138=1;59139=1");

  // The last FALSE means no delay, so the bar is already hidden when Save runs.
  m_pFrame->ShowControlBar(m_pBar.get(), FALSE, FALSE);
  Save();
  const RawValue hidden = ReadValue(u"StatusBar");
  ASSERT_TRUE(hidden.present);
  // Hidden is stored as a 32-bit zero; shown is stored as no entry.
  EXPECT_EQ(hidden.data, tk_settings_test::Le32(0));

  Restart();
  // A new bar starts visible, so what hides it below can only be Load.
  EXPECT_TRUE(m_pBar->IsWindowVisible());
  Load();
  EXPECT_FALSE(m_pBar->IsWindowVisible());
  EXPECT_FALSE(m_pBar->IsVisible());

  // Shown again, the entry goes.
  m_pFrame->ShowControlBar(m_pBar.get(), TRUE, FALSE);
  // Save has to delete the 0 written earlier in this test; left there, it would hide the bar again
  // at the next Load.
  Save();
  EXPECT_FALSE(ReadValue(u"StatusBar").present);
  Restart();
  Load();
  EXPECT_TRUE(m_pBar->IsWindowVisible());

  // Without customisation the panes are not stored.
  m_pBar->EnableCustomization(FALSE);
  // The earlier saves did write the list, so this one must remove it and not merely skip writing
  // it.
  Save();
  EXPECT_FALSE(ReadValue(u"StatusBarPanes").present);
}

TEST_F(StatusStateTest, PanesTheUserHidComeBackHiddenAfterARestart) {
  // Pane 2 is NUM, id 59138, hence the third entry turns to 0.
  m_pBar->GetPane(2)->SetCustomVisible(FALSE);
  pv::test::PumpUntilIdle();
  Save();
  EXPECT_EQ(ReadText(u"StatusBarPanes"), u"0=1;59137=1;59138=0;59139=1");
  Restart();
  EXPECT_EQ(ShownPanes(), AllPanes());
  Load();
  EXPECT_EQ(ShownPanes(), (std::vector<UINT>{0, ID_INDICATOR_CAPS, ID_INDICATOR_SCRL}));
  EXPECT_FALSE(m_pBar->GetPane(2)->IsCustomVisible());
}

TEST_F(StatusStateTest, DamagedEntriesOfTheStoredPanesAreSkipped) {
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<UINT> hidden;
  };
  // Entries are parted by semicolons or newlines and count only as a whole number, an equals sign
  // and a 0 or 1. In "5;59137=0" the lone 5 is skipped and CAPS still hides. "0=0" is well formed
  // yet leaves the prompt shown, and of two entries for one pane the later wins.
  const Case cases[] = {
      {"one pane hidden", u"59138=0", {ID_INDICATOR_NUM}},
      {"id 0", u"0=0", {}},
      {"an id no pane has", u"4242=0;59139=0", {ID_INDICATOR_SCRL}},
      {"no number before =", u"x=1;59137=0", {ID_INDICATOR_CAPS}},
      {"a lone number", u"5;59137=0", {ID_INDICATOR_CAPS}},
      {"three numbers", u"5=1=2;59138=0=1", {}},
      {"no value", u"59138=;=0;59138", {}},
      {"a value that is no flag", u"59138=2;59137=x", {}},
      {"spaces", u" 59138=0;59137 =0", {}},
      {"an id beyond int", u"99999999999=0;4294908673=0", {}},
      {"newlines part entries", u"59137=0\n59138=0\r\n59139=1", {ID_INDICATOR_CAPS, ID_INDICATOR_NUM}},
      {"empty entries", u";;59139=0;;", {ID_INDICATOR_SCRL}},
      {"shown again", u"59137=0;59137=1", {}},
      {"empty", u"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A skipped entry leaves its pane as it was, so without this reset a case would inherit what
    // the one before it hid.
    for (int i = 0; i < m_pBar->GetPaneCount(); ++i) m_pBar->GetPane(i)->SetCustomVisible(TRUE);
    WriteText(u"StatusBarPanes", c.text);
    Load();
    std::vector<UINT> hidden;
    for (int i = 0; i < m_pBar->GetPaneCount(); ++i)
      if (!m_pBar->GetPane(i)->IsCustomVisible()) hidden.push_back(m_pBar->GetPane(i)->GetID());
    EXPECT_EQ(hidden, c.hidden);
    // What shows is what the entries left shown, laid out and painted.
    for (int i = 1; i < m_pBar->GetPaneCount(); ++i) {
      const CTKStatusBarPane* pPane = m_pBar->GetPane(i);
      EXPECT_EQ(pPane->GetRect().IsRectEmpty(), !pPane->IsCustomVisible()) << i;
    }
  }
}

TEST_F(StatusStateTest, APaneUncheckedInTheMenuHidesAtOnceAndAfterARestart) {
  // The user right-clicks the bar; once the menu shows, clicks the NUM
  // entry and, the menu still open, looks at it and presses Escape.
  constexpr UINT kUserActs = WM_APP + 77;
  CTKPopupBar* pShown = nullptr;
  int nChecked = -1;
  std::vector<UINT> shownWhileOpen;
  std::vector<CString> entries;
  // The test acts from message handlers because the menu is handled while messages are pumped
  // below. This one notes the popup and posts kUserActs, which then arrives once the menu is up.
  m_pFrame->m_handlers[TK_CBM_POPUPSHOWING] = [&](WPARAM, LPARAM lParam) -> LRESULT {
    pShown = reinterpret_cast<CTKPopupBar*>(lParam);
    ::PostMessage(FrameHwnd(), kUserActs, 0, 0);
    return 0;
  };
  int nStep = 0;
  m_pFrame->m_handlers[kUserActs] = [&](WPARAM, LPARAM) -> LRESULT {
    CTKControl* pEntry = pShown ? pShown->GetControls()->FindControl(ID_INDICATOR_NUM) : nullptr;
    if (!pEntry) return 0;
    // The first message lists the entries and clicks NUM, then posts a second one, which looks at
    // the result and closes the menu.
    if (nStep++ == 0) {
      for (int i = 0; i < pShown->GetControlCount(); ++i) entries.push_back(pShown->GetControl(i)->GetCaption());
      CPoint pt = pEntry->GetRect().CenterPoint();
      pShown->ClientToScreen(&pt);
      pv::test::MouseMove(pt.x, pt.y);
      pv::test::Click(pt.x, pt.y);
      ::PostMessage(FrameHwnd(), kUserActs, 0, 0);
    } else {
      // The click is input: it comes after this posted message.
      pv::test::PumpUntilIdle();
      nChecked = pEntry->GetChecked();
      shownWhileOpen = ShownPanes();
      pv::test::KeyPress(VK_ESCAPE);
    }
    return 0;
  };
  CPoint pt = m_pBar->GetPane(0)->GetRect().CenterPoint();
  m_pBar->ClientToScreen(&pt);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::Click(pt.x, pt.y, pv::test::Button::Right);
  const QuitsSeen quits = DrainCountingQuits();
  // The handlers capture this test's local variables by reference and must not outlive them.
  m_pFrame->m_handlers.clear();

  ASSERT_NE(pShown, nullptr);
  EXPECT_EQ(quits.nCount, 0);
  // The title and one entry per indicator, named by its text.
  EXPECT_EQ(entries, (std::vector<CString>{u"Customize Status Bar", u"CAP", u"NUM", u"SCRL"}));
  // It began as -1, so 0 also proves that the second step ran.
  EXPECT_EQ(nChecked, 0);
  EXPECT_EQ(shownWhileOpen, (std::vector<UINT>{0, ID_INDICATOR_CAPS, ID_INDICATOR_SCRL}));
  EXPECT_EQ(ShownPanes(), (std::vector<UINT>{0, ID_INDICATOR_CAPS, ID_INDICATOR_SCRL}));
  // No popup may stay tracked after Escape.
  EXPECT_EQ(GetMouseManager()->GetTrackedCount(), 0);
  Save();
  Restart();
  Load();
  EXPECT_EQ(ShownPanes(), (std::vector<UINT>{0, ID_INDICATOR_CAPS, ID_INDICATOR_SCRL}));
}

}  // namespace
}  // namespace cbtest
