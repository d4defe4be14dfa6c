// The system look: what it asks the visual styles to draw for each piece
// and state, the menus' fallback when the menu style has no themed popups,
// and, with no visual styles at all, the classic look's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/toolkit/commandbars/cbtest_support.h"
#include "tests/toolkit/common/fake_uxtheme.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/themes/nativexptheme.h"
#include "tests/toolkit/themes/lookcanvas_support.h"

namespace nativexptheme_test {

using tk_test::FakeState;
using tk_test::FakeUxTheme;

// A 32-bit memory DC filled with one colour.
using themetest::Canvas;

// The tests check what CTKNativeXPTheme asks of the visual styles, with a fake in their place that
// logs the class, part, state and rectangle of each request. The fixture installs the fake,
// creates the look and refreshes its metrics; a test then makes one drawing call on a memory
// canvas and compares the log. The log is shared through FakeState(), so it has to be cleared
// before each drawing that is measured. Other tests take away a part, the themed popups or all the
// styles, and read the canvas pixels against the classic colours. The bare numbers in the case
// tables follow the parameter order here.
TKControlStates States(int nSelected, int nPressed, int nEnabled, int nChecked, int nPopuped) {
  TKControlStates states;
  states.nSelected = nSelected;
  states.nPressed = nPressed;
  states.nEnabled = nEnabled;
  states.nChecked = nChecked;
  states.nPopuped = nPopuped;
  return states;
}

// Every style the look opens, with themed popups unless told otherwise.
tk_test::FakeUxThemeState AllStyles(bool bThemedPopups = true) {
  // The maps are keyed by class, part, state and property. The three tool bar colours differ, so a
  // caption's colour tells which entry was read: part 0 for an idle button, part 1 state 2 for a
  // hot one and part 1 state 3 for a pressed one.
  tk_test::FakeUxThemeState state;
  state.classes = {u"REBAR", u"TOOLBAR", u"COMBOBOX", u"WINDOW", u"SPIN", u"MENU"};
  state.onlyListedInts = true;
  // This one integer decides whether the look goes on using the menu style; without it the menus
  // are drawn in the classic colours.
  if (bThemedPopups) state.ints[{u"MENU", 9, 0, 2403}] = 1;
  state.colors[{u"TOOLBAR", 0, 0, 3803}] = RGB(7, 8, 9);
  state.colors[{u"TOOLBAR", 1, 2, 3803}] = RGB(1, 2, 3);
  state.colors[{u"TOOLBAR", 1, 3, 3803}] = RGB(4, 5, 6);
  return state;
}

// A logged request without its rectangle, so that whole lists compare with ==; tests that care
// about the geometry read FakeState().drawn themselves.
struct Drawn {
  std::u16string cls;
  int part;
  int state;
  bool operator==(const Drawn& other) const { return cls == other.cls && part == other.part && state == other.state; }
};
// Lets a failed comparison print the requests as text, such as "TOOLBAR 1/2". The class name is
// narrowed unit by unit, which holds for plain ASCII names like those used here.
std::ostream& operator<<(std::ostream& os, const Drawn& d) {
  return os << std::string(d.cls.begin(), d.cls.end()) << " " << d.part << "/" << d.state;
}
// Returns a copy, which stays valid when the next drawing clears the log.
std::vector<Drawn> DrawnSoFar() {
  std::vector<Drawn> drawn;
  for (const auto& d : FakeState().drawn) drawn.push_back({d.cls, d.part, d.state});
  return drawn;
}

class NativeXPThemeTest : public cbtest::CommandBarsFixture {
 protected:
  explicit NativeXPThemeTest(bool bThemedPopups = true) {
    // The fake has to be in place before the look is made and refreshed, because the look takes up
    // the installed styles in RefreshMetrics. The log is emptied last, so each test starts from
    // nothing.
    FakeUxTheme::Install(AllStyles(bThemedPopups));
    m_pLook = new CTKNativeXPTheme();
    m_pLook->RefreshMetrics();
    FakeState().drawn.clear();
  }
  ~NativeXPThemeTest() override {
    // The look goes first, so whatever it gives back on release still reaches the fake.
    m_pLook->InternalRelease();
    FakeUxTheme::Remove();
  }
  // What one drawing asked of the styles.
  std::vector<Drawn> Draws(const std::function<void(CDC*)>& draw) {
    // The log is cleared before the drawing but not after it, so a caller can still read the
    // rectangles of this one drawing from FakeState().drawn. The canvas ends with the call; a test
    // that needs pixels makes its own.
    FakeState().drawn.clear();
    Canvas canvas(60, 40, RGB(1, 2, 3));
    draw(&canvas.dc);
    return DrawnSoFar();
  }

  // Created by the fixture and released in its destructor, so the tests must not release it.
  CTKNativeXPTheme* m_pLook;
};

TEST_F(NativeXPThemeTest, ToolBarButtonsTakeTheirStateFromTheControl) {
  EXPECT_EQ(m_pLook->GetBaseTheme(), TKPaintTheme::NativeXP);
  // The less obvious rows fix the precedence. A press of 1 counts only while the control is also
  // selected, so "held outside" stays at 1, whereas a press of 2 gives 3 without selection. A
  // check of 2 is not drawn as checked: with selection it gives the plain hot state 2. A disabled
  // button gives 4, but a disabled checked one gives 3.
  struct Case {
    const char* name;
    TKControlStates states;
    int nState;
  } cases[] = {
      {"idle", States(0, 0, 1, 0, 0), 1},
      {"hot", States(1, 0, 1, 0, 0), 2},
      {"pressed", States(1, 1, 1, 0, 0), 3},
      {"held outside", States(0, 1, 1, 0, 0), 1},
      {"executed", States(0, 2, 1, 0, 0), 3},
      {"open", States(0, 0, 1, 0, 1), 3},
      {"checked", States(0, 0, 1, 1, 0), 5},
      {"checked hot", States(1, 0, 1, 1, 0), 6},
      {"checked pressed", States(1, 1, 1, 1, 0), 3},
      {"third checked state", States(1, 0, 1, 2, 0), 2},
      {"disabled", States(1, 0, 0, 0, 0), 4},
      {"disabled checked", States(0, 0, 0, 1, 0), 3},
  };
  for (const Case& c : cases) {
    const auto drawn = Draws([&](CDC* pDC) {
      m_pLook->DrawRectangle(pDC, CRect(2, 2, 24, 24), c.states, TKBarType::Normal, TKBarPosition::Top);
    });
    EXPECT_EQ(drawn, (std::vector<Drawn>{{u"TOOLBAR", 1, c.nState}})) << c.name;
  }
  // The log still holds the last case's drawing; the fatal size check keeps the next line from
  // indexing an empty list.
  ASSERT_EQ(FakeState().drawn.size(), 1u);
  EXPECT_EQ(CRect(FakeState().drawn[0].rect), CRect(2, 2, 24, 24));

  // Captions in the style's colours.
  EXPECT_EQ(m_pLook->GetRectangleTextColor(States(0, 0, 1, 0, 0), TKBarType::Normal, TKBarPosition::Top), RGB(7, 8, 9));
  // Hot and pressed captions take the colours listed for the button part in states 2 and 3. The
  // disabled caption below is the grey text colour although its control is selected, so disabled
  // outweighs hot.
  EXPECT_EQ(m_pLook->GetRectangleTextColor(States(1, 0, 1, 0, 0), TKBarType::Normal, TKBarPosition::Top), RGB(1, 2, 3));
  EXPECT_EQ(m_pLook->GetRectangleTextColor(States(1, 1, 1, 0, 0), TKBarType::Normal, TKBarPosition::Top), RGB(4, 5, 6));
  EXPECT_EQ(m_pLook->GetRectangleTextColor(States(1, 0, 0, 0, 0), TKBarType::Normal, TKBarPosition::Top),
            m_pLook->GetColor(COLOR_GRAYTEXT));
}

TEST_F(NativeXPThemeTest, ASplitButtonIsTwoPartsOfTheToolBarStyle) {
  cbtest::TestBar bar(TKBarType::Normal, TKBarPosition::Top);
  // One control serves all the cases, so each pass sets all four properties again and nothing
  // carries over from the case before.
  CTKControl* pSplit = bar.GetControls()->AddByType(TKControlType::SplitButtonPopup, 700);
  pSplit->SetRect(CRect(10, 2, 50, 24));
  struct Case {
    const char* name;
    int nSelected, nPressed, nEnabled, nChecked;
    int nCommandState, nArrowState;
  } cases[] = {
      {"idle", 0, 0, 1, 0, 1, 1},    {"hot", 1, 0, 1, 0, 2, 2},      {"pressed", 1, 1, 1, 0, 3, 3},
      {"checked", 0, 0, 1, 1, 5, 5}, {"disabled", 1, 0, 0, 0, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pSplit->SetEnabled(c.nEnabled);
    pSplit->SetChecked(c.nChecked);
    pSplit->SetPressed(c.nPressed);
    pSplit->SetSelected(c.nSelected);
    // The states are not passed in: the look reads them from the control, which is why they are
    // set on it first.
    const auto drawn = Draws([&](CDC* pDC) { m_pLook->DrawSplitButtonFrame(pDC, pSplit, pSplit->GetRect()); });
    EXPECT_EQ(drawn, (std::vector<Drawn>{{u"TOOLBAR", 3, c.nCommandState}, {u"TOOLBAR", 4, c.nArrowState}}));
    ASSERT_EQ(FakeState().drawn.size(), 2u);
    // The arrow takes the right 12 pixels of the control: 50 - 12 = 38, so the command part covers
    // 10 to 38 and the arrow 38 to 50, with neither a gap nor an overlap.
    EXPECT_EQ(CRect(FakeState().drawn[0].rect), CRect(10, 2, 38, 24));
    EXPECT_EQ(CRect(FakeState().drawn[1].rect), CRect(38, 2, 50, 24));
  }
}

TEST_F(NativeXPThemeTest, MdiButtonsAreTheWindowStylesCaptionButtons) {
  cbtest::TestBar bar(TKBarType::MenuBar, TKBarPosition::Top);
  struct Case {
    UINT nId;
    int nPart;
  } cases[] = {{TK_ID_MENUBAR_RESTORE, 22}, {TK_ID_MENUBAR_MINIMIZE, 16}, {TK_ID_MENUBAR_CLOSE, 20}};
  // The states pile up on each button and are not reset between the steps. The expected 2, 3 and 4
  // therefore also show the precedence: pressed wins over hot, and disabled wins over both.
  for (const Case& c : cases) {
    CTKControl* pButton = bar.GetControls()->AddByType(TKControlType::Button, static_cast<int>(c.nId));
    pButton->SetRect(CRect(100, 2, 116, 18));
    const auto idle = Draws([&](CDC* pDC) { m_pLook->DrawMarlettControl(pDC, pButton); });
    EXPECT_EQ(idle, (std::vector<Drawn>{{u"WINDOW", c.nPart, 1}})) << c.nId;
    pButton->SetSelected(kTKSelectedMouse);
    EXPECT_EQ(Draws([&](CDC* pDC) { m_pLook->DrawMarlettControl(pDC, pButton); }),
              (std::vector<Drawn>{{u"WINDOW", c.nPart, 2}}));
    pButton->SetPressed(kTKPressedHeld);
    EXPECT_EQ(Draws([&](CDC* pDC) { m_pLook->DrawMarlettControl(pDC, pButton); }),
              (std::vector<Drawn>{{u"WINDOW", c.nPart, 3}}));
    pButton->SetEnabled(FALSE);
    EXPECT_EQ(Draws([&](CDC* pDC) { m_pLook->DrawMarlettControl(pDC, pButton); }),
              (std::vector<Drawn>{{u"WINDOW", c.nPart, 4}}));
  }
  // A style that cannot draw the button leaves it to the font glyph on
  // the control's own background.
  FakeState().failingParts.insert({u"WINDOW", 20});
  CTKControl* pClose = bar.GetControls()->FindControl(static_cast<int>(TK_ID_MENUBAR_CLOSE));
  // The loop left this button disabled, pressed and selected. It is put back to idle so that the
  // fallback background is the tool bar button in state 1.
  pClose->SetEnabled(TRUE);
  pClose->SetPressed(0);
  pClose->SetSelected(0);
  EXPECT_EQ(Draws([&](CDC* pDC) { m_pLook->DrawMarlettControl(pDC, pClose); }),
            (std::vector<Drawn>{{u"TOOLBAR", 1, 1}}));
}

TEST_F(NativeXPThemeTest, MenusAreDrawnByTheMenuStyle) {
  cbtest::TestBar popup(TKBarType::Popup, TKBarPosition::Popup);
  // The bar is given 60 by 40 pixels because the look takes the border and background rectangles
  // from the window's size, and they are checked below.
  popup.SetWindowPos(nullptr, 0, 0, 60, 40, SWP_NOMOVE | SWP_NOZORDER);
  CTKControl* pItem = popup.GetControls()->AddByType(TKControlType::Button, 800);
  pItem->SetRect(CRect(3, 20, 57, 37));
  const CRect rcItem(3, 3, 57, 25);
  struct Case {
    const char* name;
    std::function<void(CDC*)> draw;
    // The requests in the order they must be made; an empty list means that the look may ask the
    // styles for nothing, as with the idle item.
    std::vector<Drawn> expected;
  } cases[] = {
      {"background", [&](CDC* pDC) { m_pLook->FillCommandBarEntry(pDC, &popup); }, {{u"MENU", 10, 0}, {u"MENU", 9, 0}}},
      {"hot item",
       [&](CDC* pDC) {
         m_pLook->DrawRectangle(pDC, rcItem, States(1, 0, 1, 0, 0), TKBarType::Popup, TKBarPosition::Popup);
       },
       {{u"MENU", 14, 2}}},
      {"idle item",
       [&](CDC* pDC) {
         m_pLook->DrawRectangle(pDC, rcItem, States(0, 0, 1, 0, 0), TKBarType::Popup, TKBarPosition::Popup);
       },
       {}},
      {"checked item",
       [&](CDC* pDC) {
         // A check without selection draws only the check background, in state 2; the disabled
         // case below gets state 1 from the same part.
         m_pLook->DrawRectangle(pDC, rcItem, States(0, 0, 1, 1, 0), TKBarType::Popup, TKBarPosition::Popup);
       },
       {{u"MENU", 12, 2}}},
      {"disabled checked item",
       [&](CDC* pDC) {
         m_pLook->DrawRectangle(pDC, rcItem, States(0, 0, 0, 1, 0), TKBarType::Popup, TKBarPosition::Popup);
       },
       {{u"MENU", 12, 1}}},
      {"icon column", [&](CDC* pDC) { m_pLook->FillPopupIconColumn(pDC, 3, 3, 22, 30, FALSE); }, {{u"MENU", 13, 0}}},
      {"check mark",
       [&](CDC* pDC) { m_pLook->DrawCheckMark(pDC, rcItem, 0, m_pLook->GetColor(COLOR_MENUTEXT)); },
       {{u"MENU", 11, 1}}},
      {"disabled check mark",
       [&](CDC* pDC) { m_pLook->DrawCheckMark(pDC, rcItem, 0, m_pLook->GetColor(COLOR_GRAYTEXT)); },
       {{u"MENU", 11, 2}}},
      {"bullet",
       [&](CDC* pDC) { m_pLook->DrawRadioBullet(pDC, rcItem, 0, m_pLook->GetColor(COLOR_MENUTEXT)); },
       {{u"MENU", 11, 3}}},
      {"disabled bullet",
       [&](CDC* pDC) { m_pLook->DrawRadioBullet(pDC, rcItem, 0, m_pLook->GetColor(COLOR_GRAYTEXT)); },
       {{u"MENU", 11, 4}}},
      {"separator", [&](CDC* pDC) { m_pLook->DrawCommandBarSeparator(pDC, &popup, pItem, TRUE); }, {{u"MENU", 15, 0}}},
  };
  // The check mark and bullet calls carry no enabled flag. The look tells it from the text colour:
  // with COLOR_GRAYTEXT the states are 2 and 4 in place of 1 and 3.
  for (const Case& c : cases) EXPECT_EQ(Draws(c.draw), c.expected) << c.name;
  // The border over the client area, the background three pixels in; the
  // separator from after the icon column to the item's right, above it.
  Draws([&](CDC* pDC) { m_pLook->FillCommandBarEntry(pDC, &popup); });
  // The border is requested first and the background second. For the 60 by 40 bar the background
  // runs from 3, 3 to 60 - 3 = 57 and 40 - 3 = 37.
  EXPECT_EQ(CRect(FakeState().drawn[0].rect), CRect(0, 0, 60, 40));
  EXPECT_EQ(CRect(FakeState().drawn[1].rect), CRect(3, 3, 57, 37));
  Draws([&](CDC* pDC) { m_pLook->DrawCommandBarSeparator(pDC, &popup, pItem, TRUE); });
  // The item's top is 20, so the separator's band from 12 to 18 ends two pixels above it; its
  // right edge, 57, is the item's own.
  EXPECT_EQ(CRect(FakeState().drawn[0].rect), CRect(3 + m_pLook->GetPopupBarGripperWidth(&popup), 12, 57, 18));
  // The menu style's column is three pixels wider.
  FakeUxTheme::Remove();
  // Removing the fake is not enough by itself: the look must refresh its metrics to see the
  // change. The same holds after the fake is installed again, so each width is read after a
  // refresh.
  m_pLook->RefreshMetrics();
  const int nClassic = m_pLook->GetPopupBarGripperWidth(&popup);
  FakeUxTheme::Install(AllStyles());
  m_pLook->RefreshMetrics();
  EXPECT_EQ(m_pLook->GetPopupBarGripperWidth(&popup), nClassic + 3);
}

class NativeXPWithoutThemedPopupsTest : public NativeXPThemeTest {
 protected:
  // Passing false leaves out only the themed popup integer; the styles, their colours and the rest
  // of the setup are the same as in the base fixture.
  NativeXPWithoutThemedPopupsTest() : NativeXPThemeTest(false) {}
};

TEST_F(NativeXPWithoutThemedPopupsTest, MenusFallBackToTheClassicColours) {
  // The menu style was opened and closed again.
  EXPECT_EQ(std::count(FakeState().opened.begin(), FakeState().opened.end(), std::u16string(u"MENU")), 1);
  EXPECT_GE(FakeState().closed, 1);
  // Draws would throw its canvas away, so the test draws on its own and clears the log by hand.
  Canvas canvas(30, 30, RGB(1, 2, 3));
  FakeState().drawn.clear();
  m_pLook->DrawRectangle(&canvas.dc, CRect(2, 2, 28, 28), States(1, 0, 1, 0, 0), TKBarType::Popup,
                         TKBarPosition::Popup);
  EXPECT_TRUE(FakeState().drawn.empty());
  // The highlight framed, filled with the menu highlight (which follows
  // the highlight while menus are not flat).
  EXPECT_EQ(canvas.dc.GetPixel(2, 10), m_pLook->GetColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(canvas.dc.GetPixel(10, 10), m_pLook->GetColor(COLOR_MENUHILIGHT));
  // Text in the classic colours of a popup.
  EXPECT_EQ(m_pLook->GetRectangleTextColor(States(1, 0, 1, 0, 0), TKBarType::Popup, TKBarPosition::Popup),
            m_pLook->GetColor(COLOR_HIGHLIGHTTEXT));

  // Tool bars still draw through their style.
  FakeState().drawn.clear();
  // The same hot states on a tool bar still reach the style, so giving up the menu style leaves
  // the others in use.
  m_pLook->DrawRectangle(&canvas.dc, CRect(2, 2, 28, 28), States(1, 0, 1, 0, 0), TKBarType::Normal, TKBarPosition::Top);
  EXPECT_EQ(DrawnSoFar(), (std::vector<Drawn>{{u"TOOLBAR", 1, 2}}));
}

TEST_F(NativeXPThemeTest, APopupWhoseBorderFailsIsFilledTheClassicWay) {
  cbtest::TestBar popup(TKBarType::Popup, TKBarPosition::Popup);
  popup.SetWindowPos(nullptr, 0, 0, 60, 40, SWP_NOMOVE | SWP_NOZORDER);
  // Part 10 is the popup border, the first request when the background is filled, so its failure
  // has to send the whole fill down the classic path.
  FakeState().failingParts.insert({u"MENU", 10});
  Canvas canvas(60, 40, RGB(1, 2, 3));
  m_pLook->FillCommandBarEntry(&canvas.dc, &popup);
  // Flat menus: a shadow frame around the menu colour; not flat: bevels.
  EXPECT_EQ(canvas.dc.GetPixel(20, 20), m_pLook->GetColor(COLOR_MENU));
  // The edge is only required to have been painted over, because its colour depends on whether
  // menus are flat.
  EXPECT_NE(canvas.dc.GetPixel(0, 20), RGB(1, 2, 3));
}

TEST_F(NativeXPThemeTest, DockedAndFloatingBarsAreRebarAndToolBarParts) {
  cbtest::TestBar top(TKBarType::Normal, TKBarPosition::Top);
  cbtest::TestBar left(TKBarType::Normal, TKBarPosition::Left);
  cbtest::TestBar floating(TKBarType::Normal, TKBarPosition::Floating);
  // The docked bars get a known size because the gripper's rectangle is checked below; for the
  // floating bar only the parts are compared.
  for (cbtest::TestBar* pBar : {&top, &left}) pBar->SetWindowPos(nullptr, 0, 0, 60, 40, SWP_NOMOVE | SWP_NOZORDER);
  CTKControl* pTopButton = top.GetControls()->AddByType(TKControlType::Button, 700);
  pTopButton->SetRect(CRect(30, 2, 52, 24));
  CTKControl* pLeftButton = left.GetControls()->AddByType(TKControlType::Button, 701);
  pLeftButton->SetRect(CRect(2, 20, 24, 36));
  struct Case {
    const char* name;
    // Each case needs only the device context; the bars and buttons are captured by reference and
    // outlive the table.
    std::function<void(CDC*)> draw;
    std::vector<Drawn> expected;
  } cases[] = {
      // A bar without a parent window has no background to continue.
      {"top bar", [&](CDC* pDC) { m_pLook->FillCommandBarEntry(pDC, &top); }, {{u"REBAR", 3, 0}}},
      {"left bar", [&](CDC* pDC) { m_pLook->FillCommandBarEntry(pDC, &left); }, {{u"REBAR", 3, 0}}},
      {"floating bar",
       [&](CDC* pDC) { m_pLook->FillCommandBarEntry(pDC, &floating); },
       {{u"TOOLBAR", 0, 0}, {u"WINDOW", 10, 1}, {u"WINDOW", 11, 1}, {u"WINDOW", 12, 1}}},
      {"top gripper", [&](CDC* pDC) { m_pLook->DrawCommandBarGripper(pDC, &top, TRUE); }, {{u"REBAR", 1, 1}}},
      {"left gripper", [&](CDC* pDC) { m_pLook->DrawCommandBarGripper(pDC, &left, TRUE); }, {{u"REBAR", 2, 1}}},
      {"floating gripper",
       [&](CDC* pDC) { m_pLook->DrawFloatingBarGripper(pDC, &floating, TRUE); },
       {{u"REBAR", 1, 1}}},
      {"top separator",
       [&](CDC* pDC) { m_pLook->DrawCommandBarSeparator(pDC, &top, pTopButton, TRUE); },
       {{u"TOOLBAR", 5, 0}}},
      {"left separator",
       [&](CDC* pDC) { m_pLook->DrawCommandBarSeparator(pDC, &left, pLeftButton, TRUE); },
       {{u"TOOLBAR", 6, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Draws(c.draw), c.expected) << c.name;
  // With FALSE as the last argument the call only measures, which is why a null device context
  // will do. The size counts along the bar: 8 wide for a top bar, 8 high for a left one.
  EXPECT_EQ(m_pLook->DrawCommandBarGripper(nullptr, &top, FALSE), CSize(8, 0));
  EXPECT_EQ(m_pLook->DrawCommandBarGripper(nullptr, &left, FALSE), CSize(0, 8));
  Draws([&](CDC* pDC) { m_pLook->DrawCommandBarGripper(pDC, &top, TRUE); });
  // Of the 8 pixels measured for the gripper the first 2 stay free, so it is drawn from 2 to 8,
  // over the full height of 40.
  EXPECT_EQ(CRect(FakeState().drawn[0].rect), CRect(2, 0, 8, 40));
  Draws([&](CDC* pDC) { m_pLook->DrawCommandBarSeparator(pDC, &top, pTopButton, TRUE); });
  // The button starts at 30 and the separator takes the 6 pixels before it: 30 - 6 = 24.
  EXPECT_EQ(CRect(FakeState().drawn[0].rect).left, 24);
  EXPECT_EQ(CRect(FakeState().drawn[0].rect).Width(), 6);
}

TEST_F(NativeXPThemeTest, EditAndComboPiecesAreComboAndSpinParts) {
  struct Case {
    const char* name;
    // The flags overlap on purpose: dropped wins over selected, and disabled wins over both, as
    // the last row shows with all but bEnabled set.
    BOOL bEnabled, bSelected, bDropped;
    int nState;
  } cases[] = {{"idle", TRUE, FALSE, FALSE, 1},
               {"hot", TRUE, TRUE, FALSE, 2},
               {"dropped", TRUE, TRUE, TRUE, 3},
               {"disabled", FALSE, TRUE, TRUE, 4}};
  for (const Case& c : cases) {
    const auto drawn = Draws([&](CDC* pDC) {
      m_pLook->DrawComboDropButton(pDC, CRect(20, 2, 36, 20), c.bEnabled, c.bSelected, c.bDropped);
    });
    EXPECT_EQ(drawn, (std::vector<Drawn>{{u"COMBOBOX", 1, c.nState}})) << c.name;
    // Two pixels left, one in at the top, right and bottom.
    EXPECT_EQ(CRect(FakeState().drawn[0].rect), CRect(18, 3, 33, 19));
  }
  // The edit's frame in the style's border colour.
  FakeState().colors[{u"COMBOBOX", 1, 1, TMT_BORDERCOLOR}] = RGB(9, 9, 200);
  Canvas canvas(40, 30, RGB(1, 2, 3));
  m_pLook->DrawEditFrame(&canvas.dc, CRect(2, 2, 30, 20), TRUE, FALSE);
  EXPECT_EQ(canvas.dc.GetPixel(2, 10), RGB(9, 9, 200));
  // The right edge is exclusive, so for a rectangle ending at 30 the last frame column is 29. The
  // point 10, 10 keeps the canvas colour, because only a frame is drawn and no fill.
  EXPECT_EQ(canvas.dc.GetPixel(29, 10), RGB(9, 9, 200));
  EXPECT_EQ(canvas.dc.GetPixel(10, 10), RGB(1, 2, 3));
}

TEST_F(NativeXPThemeTest, AFlatMenuBarsMenuIsHighlightedOnlyWhileActive) {
  cbtest::TestBar menuBar(TKBarType::MenuBar, TKBarPosition::Top);
  CTKControl* pMenu = menuBar.GetControls()->AddByType(TKControlType::Popup, 900);
  pMenu->SetRect(CRect(4, 4, 40, 24));
  const COLORREF clrBack = RGB(1, 2, 3);
  {
    // The idle menu gets a canvas and an empty log of its own, so both checks speak for this one
    // drawing.
    Canvas canvas(50, 30, clrBack);
    FakeState().drawn.clear();
    m_pLook->DrawControlEntry(&canvas.dc, pMenu);
    EXPECT_EQ(canvas.dc.GetPixel(20, 14), clrBack) << "idle: no background at all";
    EXPECT_TRUE(FakeState().drawn.empty());
  }
  pMenu->SetSelected(kTKSelectedMouse);
  Canvas canvas(50, 30, clrBack);
  m_pLook->DrawControlEntry(&canvas.dc, pMenu);
  // Opposite corners of the rectangle carry the highlight, so the fill reaches every edge: 39, 23
  // is the last pixel inside 4, 4 to 40, 24, and column 40 is the first outside.
  EXPECT_EQ(canvas.dc.GetPixel(4, 4), m_pLook->GetColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(canvas.dc.GetPixel(39, 23), m_pLook->GetColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(canvas.dc.GetPixel(40, 14), clrBack);
  EXPECT_EQ(m_pLook->GetControlTextColor(pMenu), m_pLook->GetColor(COLOR_HIGHLIGHTTEXT));
  // Another control of the menu bar is a tool bar button.
  CTKControl* pButton = menuBar.GetControls()->AddByType(TKControlType::Button, 901);
  pButton->SetRect(CRect(40, 4, 60, 24));
  // The log is cleared because the highlighted menu was drawn in between. Unlike the idle menu,
  // the idle button does ask for its background, in state 1.
  FakeState().drawn.clear();
  m_pLook->DrawControlEntry(&canvas.dc, pButton);
  EXPECT_EQ(DrawnSoFar(), (std::vector<Drawn>{{u"TOOLBAR", 1, 1}}));
}

// ---- without visual styles ----

// The classic look with the system look's own settings.
class ClassicWithSettings : public CTKDefaultTheme {
 public:
  // The values are set in the constructor, before RefreshMetrics runs, so that a difference in
  // pixels comes from the drawing and not from these settings.
  ClassicWithSettings() {
    m_iconsInfo.bUseFadedIcons = TRUE;
    m_nMenuTextColor = COLOR_MENUTEXT;
    m_bThemedStatusBar = TRUE;
    m_bThemedCheckBox = TRUE;
    m_bSelectImageInPopupBar = TRUE;
    m_bThickCheckMark = TRUE;
  }
};

TEST_F(NativeXPThemeTest, WithoutVisualStylesItDrawsAsTheClassicLook) {
  FakeUxTheme::Remove();
  // The refresh makes the look notice that the styles are gone; the fake was still installed when
  // the fixture refreshed it.
  m_pLook->RefreshMetrics();
  auto* pClassic = new ClassicWithSettings();
  pClassic->RefreshMetrics();
  cbtest::TestBar toolBar(TKBarType::Normal, TKBarPosition::Top);
  cbtest::TestBar popup(TKBarType::Popup, TKBarPosition::Popup);
  cbtest::TestBar floating(TKBarType::Normal, TKBarPosition::Floating);
  CTKControl* pButton = toolBar.GetControls()->AddByType(TKControlType::Button, 700);
  pButton->SetRect(CRect(40, 2, 62, 24));
  pButton->SetBeginGroup(TRUE);
  CTKControl* pItem = popup.GetControls()->AddByType(TKControlType::Button, 800);
  pItem->SetRect(CRect(3, 30, 97, 52));
  // Every piece both looks draw, onto one picture each.
  auto paint = [&](CTKDefaultTheme* pLook, CDC* pDC) {
    pLook->FillCommandBarEntry(pDC, &toolBar);
    pLook->DrawCommandBarGripper(pDC, &toolBar, TRUE);
    pLook->DrawCommandBarSeparator(pDC, &toolBar, pButton, TRUE);
    int y = 30;
    // The six rows start at 30, 54, 78, 102, 126 and 150; the last ends at 150 + 22 = 172, inside
    // the canvas height of 200. A larger set of states needs a higher canvas, or its last rows
    // would go uncompared.
    for (const TKControlStates& states : {States(0, 0, 1, 0, 0), States(1, 0, 1, 0, 0), States(1, 1, 1, 0, 0),
                                          States(0, 0, 1, 1, 0), States(1, 0, 1, 1, 0), States(0, 0, 0, 1, 0)}) {
      pLook->DrawRectangle(pDC, CRect(2, y, 24, y + 22), states, TKBarType::Normal, TKBarPosition::Top);
      pLook->DrawRectangle(pDC, CRect(30, y, 90, y + 22), states, TKBarType::Popup, TKBarPosition::Popup);
      y += 24;
    }
    pLook->DrawCommandBarSeparator(pDC, &popup, pItem, TRUE);
    pLook->DrawSplitButtonFrame(pDC, pButton, CRect(100, 2, 140, 24));
    pLook->DrawEditFrame(pDC, CRect(100, 30, 140, 50), TRUE, TRUE);
    pLook->DrawComboDropButton(pDC, CRect(100, 60, 118, 80), TRUE, TRUE, FALSE);
    pLook->DrawFloatingBarGripper(pDC, &floating, TRUE);
  };
  Canvas native(160, 200, RGB(1, 2, 3));
  Canvas classic(160, 200, RGB(1, 2, 3));
  paint(m_pLook, &native.dc);
  paint(pClassic, &classic.dc);
  // Differences are counted, not checked one by one, so a mismatch gives one failure with its
  // extent and not up to 160 * 200 = 32000 messages.
  int nDifferent = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 160; ++x) nDifferent += native.dc.GetPixel(x, y) != classic.dc.GetPixel(x, y);
  EXPECT_EQ(nDifferent, 0);
  // Equal pixels alone would not show that the styles were left alone; the empty log does.
  EXPECT_TRUE(FakeState().drawn.empty());
  for (const TKControlStates& states : {States(0, 0, 1, 0, 0), States(1, 0, 1, 0, 0), States(0, 0, 0, 0, 0)})
    for (const TKBarType barType : {TKBarType::Normal, TKBarType::Popup})
      EXPECT_EQ(m_pLook->GetRectangleTextColor(states, barType, TKBarPosition::Popup),
                pClassic->GetRectangleTextColor(states, barType, TKBarPosition::Popup));

  // Its own settings: faded idle icons, thick check marks, menu text.
  EXPECT_TRUE(m_pLook->m_iconsInfo.bUseFadedIcons);
  EXPECT_TRUE(m_pLook->m_bThickCheckMark);
  EXPECT_EQ(m_pLook->m_nMenuTextColor, COLOR_MENUTEXT);
  EXPECT_EQ(m_pLook->GetRectangleTextColor(States(0, 0, 1, 0, 0), TKBarType::Popup, TKBarPosition::Popup),
            m_pLook->GetColor(COLOR_MENUTEXT));
  // This look was made by the test itself, so the test releases it; the fixture takes care of
  // m_pLook only.
  pClassic->InternalRelease();
}

}  // namespace nativexptheme_test
