// Tearing a menu off by the strip along its top: the strip lights up under
// the cursor, a drag beyond its zone makes a floating tool bar follow the
// cursor, and coming back puts everything as it was.
#include <string>
#include <vector>

#include "tests/toolkit/commandbars/owner_support.h"
#include "toolkit/commandbars/popupbar.h"

namespace cbtest {
namespace {

constexpr int kTearOffBarId = 500;
// The strip lies inside the look's 2-pixel border; the cursor may stray 10
// pixels beyond it before the bar tears off.
constexpr int kStripTop = TestPaintManager::kBorder;
constexpr int kZone = 10;

class TearOffTest : public OwnerTest {
 protected:
  TearOffTest() { m_pMenu = NewTearOffMenu(); }
  ~TearOffTest() override {
    if (m_pMenu->IsTrackingMode()) m_pMenu->SetTrackingMode(TKTrackingMode::Off);
    m_pMenu->InternalRelease();
  }
  CTKPopupBar* NewTearOffMenu() {
    CTKPopupBar* pMenu = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
    for (const char16_t* caption : {u"Red", u"Green", u"Blue"})
      pMenu->GetControls()->AddByType(TKControlType::Button, 600 + pMenu->GetControlCount())->SetCaption(caption);
    pMenu->m_bTearOffPopup = TRUE;
    pMenu->m_strTearOffCaption = u"Colours";
    pMenu->m_nTearOffId = kTearOffBarId;
    return pMenu;
  }
  // Where the user grabs the strip: the middle of its width, a few pixels
  // below the popup's top edge.
  CPoint StripPoint() const {
    const CRect rc = ScreenRect(m_pMenu);
    return CPoint(rc.CenterPoint().x, rc.top + kStripTop + 4);
  }
  // The y of a point the given distance above the strip's top edge.
  int AboveStrip(int nDistance) const { return ScreenRect(m_pMenu).top + kStripTop - nDistance; }

  // A press on the strip, moves through the points, then the release at
  // the last one (a key pressed just before it); the loop runs as the queue
  // empties.
  // `afterKey`: where the mouse goes after the key, before the release there.
  void Drag(const std::vector<CPoint>& points, UINT nKey = 0, const std::vector<CPoint>& afterKey = {}) {
    const CPoint pt = StripPoint();
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
    // Queued moves in a row merge into the last, as a real mouse reports
    // where it is now; a key let go between them keeps each move the loop
    // would have seen, and the loop swallows it.
    for (const CPoint& p : points) {
      pv::test::MouseMove(p.x, p.y);
      pv::test::KeyUp(VK_F24);
    }
    if (nKey) pv::test::KeyPress(nKey);
    for (const CPoint& p : afterKey) pv::test::MouseMove(p.x, p.y);
    const CPoint last = !afterKey.empty() ? afterKey.back() : points.empty() ? pt : points.back();
    pv::test::MouseUp(pv::test::Button::Left, last.x, last.y);
    pv::test::PumpUntilIdle();
  }
  CTKToolBar* TornOffBar() const { return m_pCommandBars->FindToolBar(kTearOffBarId); }

  CTKPopupBar* m_pMenu = nullptr;
};

// The look paints the strip in the face colour, hot in the highlight.
TEST_F(TearOffTest, StripLightsUpWhileTheCursorRestsOnIt) {
  ASSERT_TRUE(m_pMenu->PopupAt(300, 300));
  pv::test::PumpUntilIdle();
  const HWND hWnd = m_pMenu->GetSafeHwnd();
  // Just inside the strip's fill, clear of its lines.
  const CPoint ptPixel(kStripTop + 2, kStripTop + 2);
  const COLORREF clrIdle = pv::test::WindowPixel(hWnd, ptPixel.x, ptPixel.y);
  const CTKBarPaintManager* pLook = m_pCommandBars->GetPaintManager();
  ASSERT_EQ(clrIdle, const_cast<CTKBarPaintManager*>(pLook)->GetColor(COLOR_BTNFACE));

  const CPoint pt = StripPoint();
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(pv::test::WindowPixel(hWnd, ptPixel.x, ptPixel.y), clrIdle) << "not before 80 ms";
  pv::test::AdvanceAndPump(80);
  const COLORREF clrHot = pv::test::WindowPixel(hWnd, ptPixel.x, ptPixel.y);
  EXPECT_NE(clrHot, clrIdle);
  EXPECT_EQ(m_pMenu->GetSelected(), -1);

  // Over a command the strip goes cold again at the next tick.
  const CTKControl* pRed = m_pMenu->GetControl(0);
  CPoint ptRed = pRed->GetRect().CenterPoint();
  m_pMenu->ClientToScreen(&ptRed);
  pv::test::MouseMove(ptRed.x, ptRed.y);
  pv::test::PumpUntilIdle();
  pv::test::AdvanceAndPump(80);
  EXPECT_EQ(pv::test::WindowPixel(hWnd, ptPixel.x, ptPixel.y), clrIdle);
  EXPECT_EQ(m_pMenu->GetSelected(), 0);
}

TEST_F(TearOffTest, DragTable) {
  struct DragCase {
    const char* name;
    std::vector<CSize> moves;  // from the strip point: dx, and the distance above the strip
    UINT nKey;                 // pressed before the release
    bool bTornOff;             // a floating bar stays
    int nTearOffs;             // bars made on the way
    std::vector<CSize> afterKey = {};  // moves after the key, before the release
  } cases[] = {
      {"under 10 px out keeps the menu", {{0, kZone - 1}}, 0, false, 0},
      {"beyond, a bar follows", {{0, 40}, {60, 80}}, 0, true, 1},
      {"back inside the bar goes", {{0, 40}, {0, kZone - 2}}, 0, false, 1},
      {"out again makes a new bar", {{0, 40}, {0, 0}, {-30, 60}}, 0, true, 2},
      {"Escape keeps what was done and ends the drag", {{20, 50}}, VK_ESCAPE, true, 1, {{90, 120}}},
      {"other keys do nothing", {{0, 2}}, VK_DOWN, false, 0},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int nBars = m_pCommandBars->GetCount();
    const int nSent = m_pFrame->Count(TK_CBM_TEAROFF);
    ASSERT_TRUE(m_pMenu->PopupAt(300, 300));
    const CPoint pt = StripPoint();
    std::vector<CPoint> points;
    for (const CSize& move : c.moves) points.emplace_back(pt.x + move.cx, AboveStrip(move.cy));
    std::vector<CPoint> after;
    for (const CSize& move : c.afterKey) after.emplace_back(pt.x + move.cx, AboveStrip(move.cy));
    Drag(points, c.nKey, after);

    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(m_pFrame->Count(TK_CBM_TEAROFF) - nSent, c.nTearOffs);
    CTKToolBar* pBar = TornOffBar();
    if (!c.bTornOff) {
      EXPECT_EQ(pBar, nullptr);
      EXPECT_EQ(m_pCommandBars->GetCount(), nBars);
      EXPECT_TRUE(m_pMenu->IsTrackingMode()) << "the menu stays open";
      EXPECT_TRUE(::IsWindowVisible(m_pMenu->GetSafeHwnd()));
      EXPECT_EQ(m_pMenu->GetSelected(), -1) << "no command was chosen on the way";
      m_pMenu->SetTrackingMode(TKTrackingMode::Off);
      continue;
    }
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(m_pCommandBars->GetCount(), nBars + 1);
    EXPECT_FALSE(m_pMenu->IsTrackingMode()) << "the menus closed";
    EXPECT_TRUE(pBar->IsVisibleOnScreen());
    EXPECT_EQ(pBar->GetPosition(), TKBarPosition::Floating);
    EXPECT_TRUE(pBar->IsTearOff());
    EXPECT_EQ(Narrow(pBar->GetTitle()), "Colours");
    std::vector<std::string> captions;
    for (int i = 0; i < pBar->GetControlCount(); ++i)
      if (!pBar->GetControl(i)->IsTemporary() && pBar->GetControl(i)->IsVisible(kTKHideWrap))
        captions.push_back(Narrow(pBar->GetControl(i)->GetCaption()));
    EXPECT_EQ(captions, (std::vector<std::string>{"Red", "Green", "Blue"}));
    // Centred on the cursor, 10 pixels above it.
    const CRect rcBar = ScreenRect(pBar);
    const CPoint last = points.back();
    EXPECT_EQ(rcBar.left, last.x - rcBar.Width() / 2);
    EXPECT_EQ(rcBar.top, last.y - 10);
    m_pCommandBars->Remove(pBar);
  }
}

// The bar the menu's id names is the user's own: the drag borrows it and,
// when the cursor comes back, puts it back where and as it was.
TEST_F(TearOffTest, BarOfTheIdIsBorrowedAndPutBack) {
  struct OwnBarCase {
    const char* name;
    TKBarPosition position;
    BOOL bVisible;
  } cases[] = {
      {"docked at the top", TKBarPosition::Top, TRUE},
      {"docked on the left, hidden", TKBarPosition::Left, FALSE},
      {"floating", TKBarPosition::Floating, TRUE},
  };
  for (const OwnBarCase& c : cases) {
    SCOPED_TRACE(c.name);
    CTKToolBar* pOwn = AddBar(u"Palette", c.position, kTearOffBarId);
    ASSERT_NE(pOwn, nullptr);
    if (c.position == TKBarPosition::Floating)
      ::SetWindowPos(pOwn->GetSafeHwnd(), nullptr, 900, 500, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pOwn->SetVisible(c.bVisible);
    Layout();
    CTKDockBar* pDockBar = pOwn->GetDockBar();
    const CRect rcBefore = ScreenRect(pOwn);
    const int nBars = m_pCommandBars->GetCount();
    // The bar's own controls, not the chevron and close button it makes
    // when docked or floating.
    auto ownControls = [](const CTKToolBar* pBar) {
      int n = 0;
      for (int i = 0; i < pBar->GetControlCount(); ++i) n += !pBar->GetControl(i)->IsTemporary();
      return n;
    };
    const int nControls = ownControls(pOwn);

    // Out and back in: the bar is where and as it was.
    ASSERT_TRUE(m_pMenu->PopupAt(300, 300));
    const CPoint pt = StripPoint();
    Drag({CPoint(pt.x, AboveStrip(60)), CPoint(pt.x + 20, AboveStrip(80)), CPoint(pt.x, AboveStrip(0))});
    Layout();
    EXPECT_EQ(m_pFrame->Count(TK_CBM_TEAROFF) > 0, true);
    ASSERT_EQ(TornOffBar(), pOwn);
    EXPECT_EQ(m_pCommandBars->GetCount(), nBars);
    EXPECT_EQ(pOwn->GetPosition(), c.position);
    EXPECT_EQ(pOwn->GetDockBar(), pDockBar);
    EXPECT_EQ(pOwn->IsVisible(), c.bVisible);
    EXPECT_EQ(pOwn->IsVisibleOnScreen(), c.bVisible);
    if (c.bVisible) {
      EXPECT_EQ(ScreenRect(pOwn), rcBefore);
    }
    EXPECT_EQ(ownControls(pOwn), nControls);
    EXPECT_TRUE(m_pMenu->IsTrackingMode());
    m_pMenu->SetTrackingMode(TKTrackingMode::Off);

    // Released outside, the same bar floats where the user left it.
    ASSERT_TRUE(m_pMenu->PopupAt(300, 300));
    const CPoint ptOut(pt.x + 40, AboveStrip(70));
    Drag({ptOut});
    ASSERT_EQ(TornOffBar(), pOwn);
    EXPECT_EQ(m_pCommandBars->GetCount(), nBars);
    EXPECT_EQ(pOwn->GetPosition(), TKBarPosition::Floating);
    EXPECT_TRUE(pOwn->IsVisibleOnScreen());
    EXPECT_FALSE(pOwn->IsTearOff());
    EXPECT_EQ(ScreenRect(pOwn).top, ptOut.y - 10);
    m_pCommandBars->Remove(pOwn);
  }
}

// The site may take the new bar away as it is told of it; the drag goes on
// without it.
TEST_F(TearOffTest, SiteThatRemovesTheNewBarLeavesTheDragSound) {
  m_pFrame->m_handlers[TK_CBM_TEAROFF] = [this](WPARAM wParam, LPARAM) -> LRESULT {
    m_pCommandBars->Remove(reinterpret_cast<CTKToolBar*>(wParam));
    return 0;
  };
  const int nBars = m_pCommandBars->GetCount();
  ASSERT_TRUE(m_pMenu->PopupAt(300, 300));
  const CPoint pt = StripPoint();
  Drag({CPoint(pt.x, AboveStrip(40)), CPoint(pt.x + 30, AboveStrip(50)), CPoint(pt.x, AboveStrip(0)),
        CPoint(pt.x, AboveStrip(45))});
  EXPECT_EQ(m_pFrame->Count(TK_CBM_TEAROFF), 2);
  EXPECT_EQ(m_pCommandBars->GetCount(), nBars);
  EXPECT_EQ(::GetCapture(), nullptr);
}

// A tool bar whose window cannot be made.
class WindowlessToolBar : public CTKToolBar {
  DECLARE_DYNCREATE(WindowlessToolBar)

 public:
  BOOL CreateBarWindow(CWnd*, BOOL) override { return FALSE; }
};
IMPLEMENT_DYNCREATE(WindowlessToolBar, CTKToolBar)

// When no bar can be made the menu comes back at the release and still
// tracks, rather than tracking unseen.
TEST_F(TearOffTest, MenuComesBackWhenNoBarCanBeMade) {
  m_pCommandBars->SetToolBarClass(RUNTIME_CLASS(WindowlessToolBar));
  const int nBars = m_pCommandBars->GetCount();
  ASSERT_TRUE(m_pMenu->PopupAt(300, 300));
  const CPoint pt = StripPoint();
  Drag({CPoint(pt.x, AboveStrip(40))});
  EXPECT_EQ(m_pCommandBars->GetCount(), nBars);
  EXPECT_TRUE(m_pMenu->IsTrackingMode());
  EXPECT_TRUE(::IsWindowVisible(m_pMenu->GetSafeHwnd()));
  m_pCommandBars->SetToolBarClass(nullptr);
}

// A quit asked for during the drag ends it and reaches the program's own
// loop once; the bar torn off so far stays.
TEST_F(TearOffTest, QuitDuringTheDragEndsItAndIsKept) {
  m_pFrame->m_handlers[TK_CBM_TEAROFF] = [](WPARAM, LPARAM) -> LRESULT {
    ::PostQuitMessage(9);
    return 0;
  };
  ASSERT_TRUE(m_pMenu->PopupAt(300, 300));
  const CPoint pt = StripPoint();
  Drag({CPoint(pt.x, AboveStrip(40)), CPoint(pt.x, AboveStrip(0))});
  EXPECT_EQ(::GetCapture(), nullptr);
  int nCode = 0;
  EXPECT_TRUE(pv::test::TakeQuit(&nCode));
  EXPECT_EQ(nCode, 9);
  EXPECT_FALSE(pv::test::TakeQuit());
  CTKToolBar* pBar = TornOffBar();
  ASSERT_NE(pBar, nullptr) << "the move back came after the loop ended";
  EXPECT_TRUE(pBar->IsVisibleOnScreen());
  EXPECT_FALSE(m_pMenu->IsTrackingMode());
}

}  // namespace
}  // namespace cbtest
