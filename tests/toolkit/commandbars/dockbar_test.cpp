// The dock bars' rows: where a dropped bar goes, how the bars of a row are
// pushed apart, shrunk and wrapped when the frame lays them out, and the
// dock bar's own window (background, context menu, hit test).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/commandbars/owner_support.h"
#include "toolkit/commandbars/dockcontext.h"
#include "toolkit/commandbars/menubar.h"
#include "toolkit/commandbars/popupbar.h"

namespace cbtest {
namespace {

// A tool bar of fixed sizes: its full length, the least it shrinks to when
// it may hide what does not fit, and its thickness. A stretched layout takes
// the length it is given; a bar that may not hide anything wraps into more
// lines when it is given less than its length.
struct FixedSizes {
  CSize Calc(int nLength, DWORD dwMode, int nMinThickness) {
    int nAlong = m_nFull;
    int nLines = 1;
    if (dwMode & LM_STRETCH) nAlong = nLength;
    else if ((dwMode & kTKLayoutHideWrap) && nLength < m_nFull) nAlong = std::max(nLength, m_nLeast);
    else if (nLength < m_nFull && nLength > 0) {
      nAlong = nLength;
      nLines = (m_nFull + nLength - 1) / nLength;
    }
    const int nAcross = std::max(m_nThickness * nLines, nMinThickness);
    if (dwMode & LM_COMMIT) m_dwCommitted = dwMode;
    return (dwMode & LM_VERTDOCK) ? CSize(nAcross, nAlong) : CSize(nAlong, nAcross);
  }

  int m_nFull = 100;
  int m_nLeast = 30;
  int m_nThickness = 22;
  BOOL m_bRibbon = FALSE;
  DWORD m_dwCommitted = 0;
};

// A bar of the class with those sizes.
template <class Bar>
class FixedSize : public Bar, public FixedSizes {
 public:
  CSize CalcDockingLayout(int nLength, DWORD dwMode, int nMinThickness) override {
    return Calc(nLength, dwMode, nMinThickness);
  }
  BOOL IsRibbonBar() const override { return m_bRibbon; }
};

class FixedSizeBar : public FixedSize<CTKToolBar> {
  DECLARE_DYNCREATE(FixedSizeBar)
};
IMPLEMENT_DYNCREATE(FixedSizeBar, CTKToolBar)

// The frame's menu bar with the same sizes (the command bars know their
// menu bar by its class).
class FixedSizeMenuBar : public FixedSize<CTKMenuBar> {
  DECLARE_DYNCREATE(FixedSizeMenuBar)
};
IMPLEMENT_DYNCREATE(FixedSizeMenuBar, CTKMenuBar)

// The frame's client area is 600 by 400, so the top dock bar is 600 long.
class DockBarTest : public OwnerTest {
 protected:
  static constexpr int kLength = 600;

  DockBarTest() {
    CRect rcWindow;
    CRect rcClient;
    ::GetWindowRect(FrameHwnd(), &rcWindow);
    ::GetClientRect(FrameHwnd(), &rcClient);
    ::SetWindowPos(FrameHwnd(), nullptr, 0, 0, rcWindow.Width() + kLength - rcClient.Width(),
                   rcWindow.Height() + 400 - rcClient.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  CTKDockBar* Dock(TKBarPosition position) const { return m_pCommandBars->GetDockBar(position); }

  // A bar of the sizes given, docked on the side in a row of its own.
  FixedSizeBar* AddFixed(const char16_t* title, TKBarPosition position, int nFull, int nLeast = 30,
                         DWORD dwFlags = CTKToolBar::kDefaultFlags, int nThickness = 22) {
    auto* pBar = static_cast<FixedSizeBar*>(m_pCommandBars->Add(title, position, RUNTIME_CLASS(FixedSizeBar)));
    if (!pBar) return nullptr;
    pBar->m_nFull = nFull;
    pBar->m_nLeast = nLeast;
    pBar->m_nThickness = nThickness;
    pBar->ModifyFlags(dwFlags, ~dwFlags);
    ExpectListSane();
    return pBar;
  }

  // Drops the bar as the dock context does: a screen rectangle of its full
  // size, at a place along the dock bar and with its centre across it at
  // the offset given (both in the dock bar's client coordinates).
  void DropAt(FixedSizeBar* pBar, TKBarPosition position, int nAlong, int nCentre) {
    CTKDockBar* pDock = Dock(position);
    const int nHalf = pBar->m_nThickness / 2;
    CRect rc = pDock->IsHorizontal()
                   ? CRect(nAlong, nCentre - nHalf, nAlong + pBar->m_nFull, nCentre - nHalf + pBar->m_nThickness)
                   : CRect(nCentre - nHalf, nAlong, nCentre - nHalf + pBar->m_nThickness, nAlong + pBar->m_nFull);
    ::MapWindowPoints(pDock->GetSafeHwnd(), nullptr, reinterpret_cast<POINT*>(&rc), 2);
    ASSERT_TRUE(m_pCommandBars->DockCommandBar(pBar, &rc, pDock));
    ExpectListSane();
    Layout();
  }

  // The bar's window in its dock bar's client coordinates.
  static CRect InDock(const CTKToolBar* pBar) {
    CRect rc;
    ::GetWindowRect(pBar->GetSafeHwnd(), &rc);
    ::MapWindowPoints(nullptr, ::GetParent(pBar->GetSafeHwnd()), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
  }

  static std::string RectText(const CRect& rc) {
    return "(" + std::to_string(rc.left) + "," + std::to_string(rc.top) + ")-(" + std::to_string(rc.right) + "," +
           std::to_string(rc.bottom) + ")";
  }

  // The stored rows, "|" for each separator: "|A B|C|".
  static std::string Rows(const CTKDockBar* pDock) {
    std::string s;
    for (int i = 0; i < pDock->GetDockedCount(); ++i) {
      const CTKToolBar* pBar = pDock->GetDockedCommandBar(i);
      if (!pBar) {
        s += "|";
        continue;
      }
      if (i > 0 && pDock->GetDockedCommandBar(i - 1)) s += " ";
      s += Narrow(pBar->GetTitle());
    }
    return s;
  }

  void ExpectListSane() const {
#ifndef NDEBUG
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Dock(static_cast<TKBarPosition>(i))->CheckInvariants(), "") << i;
#endif
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Dock(static_cast<TKBarPosition>(i))->GetDockedCommandBar(0), nullptr);
  }
};

TEST_F(DockBarTest, TheFrameGivesTheTopDockBarItsWholeWidth) {
  AddFixed(u"A", TKBarPosition::Top, 100);
  Layout();
  CRect rc;
  ::GetClientRect(Dock(TKBarPosition::Top)->GetSafeHwnd(), &rc);
  EXPECT_EQ(rc.Width(), kLength);
  EXPECT_EQ(rc.Height(), 22);
}

// Each side's dock bar takes its bars' rows from its own edge of the frame's
// client area, and the dock bars do not overlap.
TEST_F(DockBarTest, EachDockBarLiesAlongItsEdge) {
  for (int i = 0; i < 4; ++i) AddFixed(u"A", static_cast<TKBarPosition>(i), 100, 30, CTKToolBar::kDefaultFlags, 24);
  Layout();
  CRect rcClient;
  ::GetClientRect(FrameHwnd(), &rcClient);
  CRect rcDock[4];
  for (int i = 0; i < 4; ++i) {
    ::GetWindowRect(Dock(static_cast<TKBarPosition>(i))->GetSafeHwnd(), &rcDock[i]);
    ::MapWindowPoints(nullptr, FrameHwnd(), reinterpret_cast<POINT*>(&rcDock[i]), 2);
  }
  const CRect& rcTop = rcDock[0];
  const CRect& rcBottom = rcDock[1];
  const CRect& rcLeft = rcDock[2];
  const CRect& rcRight = rcDock[3];
  EXPECT_EQ(rcTop.top, 0);
  EXPECT_EQ(rcTop.Height(), 24);
  EXPECT_EQ(rcBottom.bottom, rcClient.bottom);
  EXPECT_EQ(rcBottom.Height(), 24);
  EXPECT_EQ(rcLeft.left, 0);
  EXPECT_EQ(rcLeft.Width(), 24);
  EXPECT_EQ(rcRight.right, rcClient.right);
  EXPECT_EQ(rcRight.Width(), 24);
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) EXPECT_FALSE(CRect().IntersectRect(rcDock[i], rcDock[j])) << i << " " << j;
  // A vertical dock bar's bars stand in columns.
  EXPECT_EQ(RectText(InDock(Dock(TKBarPosition::Right)->GetDockedCommandBar(1))), RectText(CRect(0, 0, 24, 100)));
}

// Bars dropped one after the other at the places given; where each ends up.
TEST_F(DockBarTest, OverlappingBarsArePushedApartInTheirRow) {
  struct Drop {
    int nFull;
    int nAt;
  };
  struct Case {
    const char* what;
    std::vector<Drop> drops;
    std::vector<int> lefts;
  };
  const Case cases[] = {
      {"apart: each keeps its place", {{100, 0}, {100, 250}}, {0, 250}},
      {"the later one pushed right to touch", {{100, 0}, {100, 50}}, {0, 100}},
      // Each drop joins the row first: the bar dropped first is last in the
      // row, and the bars before it in the row give way to it.
      {"three in a heap", {{100, 10}, {100, 20}, {100, 30}}, {0, 100, 200}},
      {"past the end: pulled back inside", {{100, 0}, {100, 560}}, {0, 500}},
      {"the row pulled back pushes the bars before it", {{200, 300}, {200, 450}}, {200, 400}},
      {"left of the dock bar: pushed inside", {{100, -40}}, {0}},
      // The bar after it is pushed past the end, and pulled back it takes
      // the first one along instead of leaving it short.
      {"a bar pushed past the end pulls the one before it back", {{450, 150}, {100, 100}}, {150, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_pCommandBars->RemoveAll();
    std::vector<FixedSizeBar*> bars;
    for (const Drop& d : c.drops) {
      FixedSizeBar* pBar = AddFixed(u"B", TKBarPosition::Floating, d.nFull);
      ASSERT_NE(pBar, nullptr);
      DropAt(pBar, TKBarPosition::Top, d.nAt, 11);
      bars.push_back(pBar);
    }
    std::string oneRow = "|B";
    for (size_t i = 1; i < bars.size(); ++i) oneRow += " B";
    ASSERT_EQ(Rows(Dock(TKBarPosition::Top)), oneRow + "|") << "one row";
    for (size_t i = 0; i < bars.size(); ++i) {
      const CRect rc = InDock(bars[i]);
      EXPECT_EQ(rc.left, c.lefts[i]) << i;
      EXPECT_EQ(rc.Width(), c.drops[i].nFull) << i;
      EXPECT_EQ(rc.top, 0) << i;
      // The dock context remembers the side and where the bar was dropped.
      EXPECT_EQ(bars[i]->GetDockContext()->m_uMRUDockPosition, TKBarPosition::Top);
      EXPECT_EQ(bars[i]->GetDockContext()->m_rectMRUDockPos.left, c.drops[i].nAt) << i;
    }
  }
}

// A row wider than the dock bar: bars that may hide what does not fit
// shrink, the rightmost first; when even that is not enough the last bar
// goes to a line below, while the stored row stays one row.
TEST_F(DockBarTest, ATooWideRowShrinksRightmostFirstThenWrapsItsLastBar) {
  struct Bar {
    int nFull;
    int nLeast;  // 0: the bar cannot hide anything
  };
  struct Case {
    const char* what;
    std::vector<Bar> bars;
    std::vector<CRect> expected;
  };
  const Case cases[] = {
      {"the last bar gives up what it can",
       {{250, 40}, {250, 40}, {250, 60}},
       {{0, 0, 250, 22}, {250, 0, 500, 22}, {500, 0, 600, 22}}},
      {"then the one before it",
       {{300, 40}, {300, 40}, {300, 60}},
       {{0, 0, 300, 22}, {300, 0, 540, 22}, {540, 0, 600, 22}}},
      {"a bar that cannot shrink keeps its length", {{300, 0}, {400, 100}}, {{0, 0, 300, 22}, {300, 0, 600, 22}}},
      {"not even the least lengths fit: the last bar wraps",
       {{400, 0}, {300, 50}, {200, 0}},
       {{0, 0, 400, 22}, {400, 0, 600, 22}, {400, 22, 600, 44}}},
      {"the wrapped line is laid out on its own", {{450, 0}, {300, 0}}, {{0, 0, 450, 22}, {300, 22, 600, 44}}},
      {"a bar alone never wraps: it gets the whole line", {{900, 0}}, {{0, 0, 600, 44}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_pCommandBars->RemoveAll();
    std::vector<FixedSizeBar*> bars;
    int nAt = 0;
    for (const Bar& b : c.bars) {
      const DWORD dwFlags = b.nLeast ? CTKToolBar::kDefaultFlags : (CTKToolBar::kDefaultFlags & ~kTKBarFlagHideWrap);
      FixedSizeBar* pBar = AddFixed(u"B", TKBarPosition::Floating, b.nFull, b.nLeast, dwFlags);
      ASSERT_NE(pBar, nullptr);
      // Each dropped where the one before it ends, as a user lines them up.
      DropAt(pBar, TKBarPosition::Top, nAt, 11);
      nAt += b.nFull;
      bars.push_back(pBar);
    }
    std::string oneRow = "|B";
    for (size_t i = 1; i < bars.size(); ++i) oneRow += " B";
    EXPECT_EQ(Rows(Dock(TKBarPosition::Top)), oneRow + "|") << "the stored row is unchanged";
    for (size_t i = 0; i < bars.size(); ++i) EXPECT_EQ(RectText(InDock(bars[i])), RectText(c.expected[i])) << i;
    CRect rcDock;
    ::GetClientRect(Dock(TKBarPosition::Top)->GetSafeHwnd(), &rcDock);
    EXPECT_EQ(rcDock.Height(), c.expected.back().bottom) << "the dock bar holds every line";
  }
}

// While the user customises, a bar shows every control so that each can be
// moved: it does not shrink, and the row wraps instead.
TEST_F(DockBarTest, InCustomizeModeBarsDoNotShrink) {
  struct Case {
    BOOL bCustomize;
    CRect rcSecond;
    bool bHides;
  };
  const Case cases[] = {{FALSE, {400, 0, 600, 22}, true}, {TRUE, {300, 22, 600, 44}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bCustomize ? "customising" : "not customising");
    m_pCommandBars->RemoveAll();
    m_pCommandBars->SetCustomizeMode(c.bCustomize);
    FixedSizeBar* pFirst = AddFixed(u"A", TKBarPosition::Floating, 400, 50);
    FixedSizeBar* pSecond = AddFixed(u"B", TKBarPosition::Floating, 300, 50);
    DropAt(pFirst, TKBarPosition::Top, 0, 11);
    DropAt(pSecond, TKBarPosition::Top, 400, 11);
    EXPECT_EQ(Rows(Dock(TKBarPosition::Top)), "|B A|");
    EXPECT_EQ(RectText(InDock(pFirst)), RectText(CRect(0, 0, 400, 22)));
    EXPECT_EQ(RectText(InDock(pSecond)), RectText(c.rcSecond));
    EXPECT_EQ((pSecond->m_dwCommitted & kTKLayoutHideWrap) != 0, c.bHides);
  }
  m_pCommandBars->SetCustomizeMode(FALSE);
}

// The bars of a line share its thickness, and are committed with it.
TEST_F(DockBarTest, BarsOfALineShareItsThickness) {
  FixedSizeBar* pThin = AddFixed(u"Thin", TKBarPosition::Floating, 100, 30, CTKToolBar::kDefaultFlags, 22);
  FixedSizeBar* pThick = AddFixed(u"Thick", TKBarPosition::Floating, 100, 30, CTKToolBar::kDefaultFlags, 30);
  DropAt(pThin, TKBarPosition::Top, 0, 11);
  DropAt(pThick, TKBarPosition::Top, 100, 11);
  ASSERT_EQ(Rows(Dock(TKBarPosition::Top)), "|Thick Thin|");
  EXPECT_EQ(RectText(InDock(pThin)), RectText(CRect(0, 0, 100, 30)));
  EXPECT_EQ(RectText(InDock(pThick)), RectText(CRect(100, 0, 200, 30)));
  for (FixedSizeBar* pBar : {pThin, pThick}) {
    EXPECT_TRUE(pBar->m_dwCommitted & LM_COMMIT);
    EXPECT_EQ(pBar->m_dwCommitted & ~LM_COMMIT, static_cast<DWORD>(LM_HORZ | LM_HORZDOCK | kTKLayoutHideWrap));
  }
}

// Where a dropped bar goes by its centre across the rows: row 1 ends at 22,
// row 2 at 44.
TEST_F(DockBarTest, ADroppedBarGoesToTheRowUnderItsCentre) {
  struct Case {
    int nCentre;
    const char* rows;
  };
  const Case cases[] = {
      {-5, "|C|A|B|"},                                                     // above the dock bar: a new first row
      {0, "|C A|B|"},  {10, "|C A|B|"}, {21, "|C A|B|"}, {22, "|A|C|B|"},  // exactly on the boundary: a new row there
      {23, "|A|C B|"}, {43, "|A|C B|"}, {44, "|A|B|C|"},                   // on the last row's far edge: a new last row
      {90, "|A|B|C|"},
  };
  for (const Case& c : cases) {
    m_pCommandBars->RemoveAll();
    AddFixed(u"A", TKBarPosition::Top, 100);
    AddFixed(u"B", TKBarPosition::Top, 100);
    FixedSizeBar* pDropped = AddFixed(u"C", TKBarPosition::Floating, 100);
    ASSERT_NE(pDropped, nullptr);
    Layout();
    ASSERT_EQ(Rows(Dock(TKBarPosition::Top)), "|A|B|");
    DropAt(pDropped, TKBarPosition::Top, 300, c.nCentre);
    EXPECT_EQ(Rows(Dock(TKBarPosition::Top)), c.rows) << "centre " << c.nCentre;
    EXPECT_EQ(pDropped->GetDockBar(), Dock(TKBarPosition::Top));
    EXPECT_EQ(::GetParent(pDropped->GetSafeHwnd()), Dock(TKBarPosition::Top)->GetSafeHwnd());
  }
}

// Moving a bar inside its dock bar keeps one entry of it, and a row it
// leaves empty goes.
TEST_F(DockBarTest, MovingABarWithinItsDockBarKeepsOneEntry) {
  struct Case {
    int nCentre;
    const char* rows;
  };
  const Case cases[] = {{11, "|B A|"}, {33, "|A|B|"}, {60, "|A|B|"}, {-5, "|B|A|"}};
  for (const Case& c : cases) {
    m_pCommandBars->RemoveAll();
    AddFixed(u"A", TKBarPosition::Top, 100);
    FixedSizeBar* pMoved = AddFixed(u"B", TKBarPosition::Top, 100);
    Layout();
    DropAt(pMoved, TKBarPosition::Top, 200, c.nCentre);
    EXPECT_EQ(Rows(Dock(TKBarPosition::Top)), c.rows) << "centre " << c.nCentre;
  }
  // The same rectangle again changes nothing.
  m_pCommandBars->RemoveAll();
  FixedSizeBar* pBar = AddFixed(u"A", TKBarPosition::Top, 100);
  Layout();
  CRect rc;
  ::GetWindowRect(pBar->GetSafeHwnd(), &rc);
  Dock(TKBarPosition::Top)->DockCommandBar(pBar, &rc);
  Dock(TKBarPosition::Top)->DockCommandBar(pBar);
  EXPECT_EQ(Rows(Dock(TKBarPosition::Top)), "|A|");
  EXPECT_TRUE(pBar->GetDockContext()->m_rectMRUDockPos.IsRectEmpty());
}

TEST_F(DockBarTest, RemovingTakesOneEntryAndAnEmptiedRow) {
  FixedSizeBar* pA = AddFixed(u"A", TKBarPosition::Top, 100);
  FixedSizeBar* pB = AddFixed(u"B", TKBarPosition::Floating, 100);
  FixedSizeBar* pC = AddFixed(u"C", TKBarPosition::Top, 100);
  Layout();
  DropAt(pB, TKBarPosition::Top, 200, 11);
  CTKDockBar* pTop = Dock(TKBarPosition::Top);
  ASSERT_EQ(Rows(pTop), "|B A|C|");
  // A row's visible bars in window order, from any of its entries.
  struct RowCase {
    CTKToolBar* pFrom;
    bool bHideA;
    std::vector<CTKToolBar*> expected;
  };
  const RowCase rowCases[] = {{pB, false, {pA, pB}}, {pA, false, {pA, pB}}, {pC, false, {pC}}, {pB, true, {pB}}};
  for (const RowCase& c : rowCases) {
    pA->SetVisible(!c.bHideA);
    Layout();
    CArray<CTKToolBar*, CTKToolBar*> arrRow;
    pTop->GetRowBars(pTop->FindBar(c.pFrom), arrRow);
    EXPECT_EQ(std::vector<CTKToolBar*>(arrRow.GetData(), arrRow.GetData() + arrRow.GetSize()), c.expected)
        << Narrow(c.pFrom->GetTitle()) << (c.bHideA ? " A hidden" : "");
  }
  pA->SetVisible(TRUE);
  Layout();
  EXPECT_FALSE(pTop->RemoveCommandBar(pA, pTop->FindBar(pA))) << "its only entry is skipped";
  EXPECT_EQ(pTop->FindBar(pA, 2), -1);
  EXPECT_EQ(pTop->FindBar(pA, 1), 2);
  EXPECT_TRUE(pTop->RemoveCommandBar(pA));
  EXPECT_EQ(pA->GetDockBar(), nullptr);
  EXPECT_EQ(Rows(pTop), "|B|C|");
  EXPECT_TRUE(pTop->RemoveCommandBar(pB));
  EXPECT_EQ(Rows(pTop), "|C|");
  EXPECT_FALSE(pTop->RemoveCommandBar(pB));
  EXPECT_TRUE(pTop->RemoveCommandBar(pC));
  EXPECT_EQ(Rows(pTop), "|");
  EXPECT_EQ(pTop->FindBar(nullptr), -1) << "a separator is no bar";
  // Back home for the owner's clean-up.
  for (CTKToolBar* pBar : {static_cast<CTKToolBar*>(pA), static_cast<CTKToolBar*>(pB), static_cast<CTKToolBar*>(pC)})
    pTop->DockCommandBar(pBar);
  ExpectListSane();
}

// A bar with bar flag 0x40 stands alone in its row and spans it.
TEST_F(DockBarTest, AStretchedBarStandsAloneInItsRow) {
  struct Case {
    bool bDropStretched;  // else the plain bar is dropped on the stretched one's row
    const char* rows;
  };
  const Case cases[] = {{true, "|S|A|"}, {false, "|A|S|"}};
  for (const Case& c : cases) {
    m_pCommandBars->RemoveAll();
    const DWORD dwStretched = CTKToolBar::kDefaultFlags | kTKBarFlagStretched;
    FixedSizeBar* pFirst = c.bDropStretched ? AddFixed(u"A", TKBarPosition::Top, 100)
                                            : AddFixed(u"S", TKBarPosition::Top, 100, 30, dwStretched);
    FixedSizeBar* pDropped = c.bDropStretched ? AddFixed(u"S", TKBarPosition::Floating, 100, 30, dwStretched)
                                              : AddFixed(u"A", TKBarPosition::Floating, 100);
    ASSERT_TRUE(pFirst && pDropped);
    Layout();
    DropAt(pDropped, TKBarPosition::Top, 300, 11);
    EXPECT_EQ(Rows(Dock(TKBarPosition::Top)), c.rows);
    FixedSizeBar* pStretched = c.bDropStretched ? pDropped : pFirst;
    const CRect rc = InDock(pStretched);
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.right, kLength) << "it spans the dock bar";
    EXPECT_TRUE(pStretched->m_dwCommitted & LM_STRETCH);
  }
}

// A bar with bar flag 0x100000 fills the room between its neighbours (or
// the dock bar's ends).
TEST_F(DockBarTest, ASharedStretchBarFillsTheGapsBesideIt) {
  struct Case {
    const char* what;
    int nBefore;  // where the bar before it is dropped; -1: none
    int nAt;
    int nAfter;  // where the bar after it is dropped; -1: none
    int nLeft;
    int nRight;
  };
  const Case cases[] = {
      {"between two bars", 0, 250, 500, 100, 500},
      {"first: from the start", -1, 250, 500, 0, 500},
      {"last: to the end", 0, 250, -1, 100, kLength},
      {"alone: the whole row", -1, 250, -1, 0, kLength},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_pCommandBars->RemoveAll();
    FixedSizeBar* pFill =
        AddFixed(u"F", TKBarPosition::Floating, 100, 30, CTKToolBar::kDefaultFlags | kTKBarFlagStretchedShared);
    ASSERT_NE(pFill, nullptr);
    std::vector<CTKToolBar*> others;
    for (int nAt : {c.nBefore, c.nAfter}) {
      if (nAt < 0) continue;
      FixedSizeBar* pOther = AddFixed(u"O", TKBarPosition::Floating, 100);
      DropAt(pOther, TKBarPosition::Top, nAt, 11);
      others.push_back(pOther);
    }
    DropAt(pFill, TKBarPosition::Top, c.nAt, 11);
    const CRect rc = InDock(pFill);
    EXPECT_EQ(rc.left, c.nLeft);
    EXPECT_EQ(rc.right, c.nRight);
    for (CTKToolBar* pOther : others) EXPECT_EQ(InDock(pOther).Width(), 100) << "the neighbours keep their size";
  }
}

// A vertical dock bar runs the same rows down its length: bars pushed down,
// rows side by side.
TEST_F(DockBarTest, VerticalDockBarsRunTheRowsDownwards) {
  FixedSizeBar* pA = AddFixed(u"A", TKBarPosition::Floating, 100);
  FixedSizeBar* pB = AddFixed(u"B", TKBarPosition::Floating, 120);
  FixedSizeBar* pC = AddFixed(u"C", TKBarPosition::Floating, 80);
  DropAt(pA, TKBarPosition::Left, 10, 11);
  DropAt(pB, TKBarPosition::Left, 50, 11);  // overlaps A: pushed down
  DropAt(pC, TKBarPosition::Left, 0, 22);   // on the column's far edge: a new column
  CTKDockBar* pLeft = Dock(TKBarPosition::Left);
  EXPECT_EQ(Rows(pLeft), "|B A|C|");
  // B, first in the row, keeps its place; A gives way upwards.
  EXPECT_EQ(RectText(InDock(pA)), RectText(CRect(0, 0, 22, 100)));
  EXPECT_EQ(RectText(InDock(pB)), RectText(CRect(0, 100, 22, 220)));
  EXPECT_EQ(RectText(InDock(pC)), RectText(CRect(22, 0, 44, 80)));
  EXPECT_EQ(pA->m_dwCommitted & ~(LM_COMMIT | kTKLayoutHideWrap), static_cast<DWORD>(LM_VERTDOCK));
  EXPECT_EQ(pC->GetDockContext()->m_uMRUDockPosition, TKBarPosition::Left);
  CRect rcDock;
  ::GetClientRect(pLeft->GetSafeHwnd(), &rcDock);
  EXPECT_EQ(rcDock.Width(), 44);
  CRect rcFrame;
  ::GetClientRect(FrameHwnd(), &rcFrame);
  EXPECT_EQ(rcDock.Height(), rcFrame.Height());
  // A column too long for the frame wraps its last bar into a new column.
  pB->m_nFull = rcFrame.Height();
  pB->ModifyFlags(0, kTKBarFlagHideWrap);
  m_pCommandBars->RecalcFrameLayout();
  Layout();
  EXPECT_EQ(InDock(pB).left, 22) << "B in a column of its own";
  EXPECT_EQ(InDock(pC).left, 44);
  EXPECT_EQ(Rows(pLeft), "|B A|C|");
}

// With a ribbon as the menu bar in the top dock bar, a tool bar dropped on
// the ribbon's row goes to the next row; another ribbon may join it.
TEST_F(DockBarTest, TheRibbonKeepsTheFirstRowToItself) {
  struct Case {
    const char* what;
    bool bRibbon;
    bool bSecondRow;
    bool bDroppedIsRibbon;
    const char* rows;
  };
  const Case cases[] = {
      {"joins the row after the ribbon's", true, true, false, "|R|C A|"},
      {"no row after it: a new last row", true, false, false, "|R|C|"},
      {"a plain menu bar shares its row", false, true, false, "|C R|A|"},
      {"a ribbon may go there", true, false, true, "|C R|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_pCommandBars->RemoveAll();
    auto* pMenu =
        static_cast<FixedSizeMenuBar*>(m_pCommandBars->Add(u"R", TKBarPosition::Top, RUNTIME_CLASS(FixedSizeMenuBar)));
    ASSERT_NE(pMenu, nullptr);
    pMenu->m_nFull = 300;
    pMenu->m_bRibbon = c.bRibbon;
    // Not stretched, so that whether the row is shared shows.
    pMenu->ModifyFlags(CTKToolBar::kDefaultFlags, ~CTKToolBar::kDefaultFlags);
    ExpectListSane();
    ASSERT_EQ(m_pCommandBars->GetMenuBar(), pMenu);
    if (c.bSecondRow) AddFixed(u"A", TKBarPosition::Top, 100);
    FixedSizeBar* pDropped = AddFixed(u"C", TKBarPosition::Floating, 100);
    pDropped->m_bRibbon = c.bDroppedIsRibbon;
    Layout();
    DropAt(pDropped, TKBarPosition::Top, 400, 11);
    EXPECT_EQ(Rows(Dock(TKBarPosition::Top)), c.rows);
    // Over a ribbon the frame takes the mouse.
    CRect rc;
    ::GetWindowRect(Dock(TKBarPosition::Top)->GetSafeHwnd(), &rc);
    const LRESULT hit =
        ::SendMessage(Dock(TKBarPosition::Top)->GetSafeHwnd(), WM_NCHITTEST, 0, MAKELPARAM(rc.left + 1, rc.top + 1));
    EXPECT_EQ(hit == HTTRANSPARENT, c.bRibbon);
  }
}

TEST_F(DockBarTest, TheBackgroundIsTheLooksAndARightClickOffersTheBarList) {
  AddFixed(u"A", TKBarPosition::Top, 100, 30, CTKToolBar::kDefaultFlags, 40);
  Layout();
  const HWND hwndTop = Dock(TKBarPosition::Top)->GetSafeHwnd();
  // The look fills the dock bar with its face colour where no bar lies.
  EXPECT_EQ(pv::test::WindowPixel(hwndTop, 300, 20), m_look->GetColor(COLOR_3DFACE));
  EXPECT_EQ(pv::test::WindowPixel(hwndTop, 599, 39), m_look->GetColor(COLOR_3DFACE));
  // Printed into another device context, the same.
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateBitmap(kLength, 40, 1, 32, nullptr));
  CBitmap* pOld = dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, kLength, 40, RGB(200, 100, 50));
  ::SendMessage(hwndTop, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), PRF_CLIENT);
  EXPECT_EQ(dc.GetPixel(300, 20), m_look->GetColor(COLOR_3DFACE));
  dc.SelectObject(pOld);

  int nOffered = 0;
  m_pFrame->m_handlers[TK_CBM_TOOLBARSCONTEXTMENU] = [&](WPARAM wParam, LPARAM lParam) -> LRESULT {
    ++nOffered;
    EXPECT_EQ(wParam, 0u) << "for no bar in particular";
    // The site takes the entries away: no menu loop in a test.
    reinterpret_cast<CTKPopupBar*>(lParam)->GetControls()->RemoveAll();
    return 0;
  };
  pv::test::ClickClient(hwndTop, 300, 20, pv::test::Button::Right);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(nOffered, 1);
}

// Real tool bars through the frame's layout: two bars in one row and one in
// the next; a narrower frame shrinks the first row's bars and keeps them
// inside, in order.
TEST_F(DockBarTest, RealToolBarsFollowTheFramesWidth) {
  CTKToolBar* pFirst = AddBar(u"First", TKBarPosition::Top, 2);
  for (int i = 0; i < 6; ++i) pFirst->GetControls()->AddByType(TKControlType::Button, 700 + i)->SetCaption(u"Button");
  CTKToolBar* pSecond = AddBar(u"Second", TKBarPosition::Floating, 3);
  for (int i = 0; i < 4; ++i) pSecond->GetControls()->AddByType(TKControlType::Button, 800 + i)->SetCaption(u"Button");
  CTKToolBar* pThird = AddBar(u"Third", TKBarPosition::Top, 4);
  Layout();
  CTKDockBar* pTop = Dock(TKBarPosition::Top);
  CRect rcFirst = InDock(pFirst);
  CRect rcDrop = rcFirst;
  rcDrop.OffsetRect(rcFirst.Width() + 20, 0);
  ::MapWindowPoints(pTop->GetSafeHwnd(), nullptr, reinterpret_cast<POINT*>(&rcDrop), 2);
  ASSERT_TRUE(m_pCommandBars->DockCommandBar(pSecond, &rcDrop, pTop));
  Layout();
  // Joining a row puts the bar first in the list; the windows keep their
  // places.
  ASSERT_EQ(Rows(pTop), "|Second First|Third|");

  auto expectRows = [&](const char* when) {
    SCOPED_TRACE(when);
    CRect rcDock;
    ::GetClientRect(pTop->GetSafeHwnd(), &rcDock);
    rcFirst = InDock(pFirst);
    const CRect rcSecond = InDock(pSecond);
    const CRect rcThird = InDock(pThird);
    EXPECT_GE(rcFirst.left, 0);
    EXPECT_LE(rcFirst.right, rcSecond.left) << "in order, not overlapping";
    EXPECT_LE(rcSecond.right, rcDock.right);
    EXPECT_EQ(rcSecond.top, rcFirst.top);
    EXPECT_EQ(rcSecond.Height(), rcFirst.Height()) << "one thickness per line";
    EXPECT_EQ(rcThird.top, rcFirst.bottom) << "the next row below";
    EXPECT_EQ(rcDock.Height(), rcThird.bottom) << "the dock bar holds both rows";
    CRect rcFrame;
    ::GetClientRect(FrameHwnd(), &rcFrame);
    EXPECT_EQ(rcDock.Width(), rcFrame.Width());
  };
  expectRows("wide");
  EXPECT_EQ(rcFirst.left, 0);

  CRect rcWindow;
  ::GetWindowRect(FrameHwnd(), &rcWindow);
  ::SetWindowPos(FrameHwnd(), nullptr, 0, 0, rcWindow.Width() - 450, rcWindow.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Layout();
  expectRows("narrow");
  EXPECT_EQ(pFirst->GetControls()->FindControl(705)->GetHideFlags(), kTKHideWrap)
      << "the first bar hides what does not fit";

  // Squeezed to nothing (the desktop lets it), the frame still lays its
  // bars out inside.
  pv::test::SetMetric(SM_CXMINTRACK, 1);
  ::SetWindowPos(FrameHwnd(), nullptr, 0, 0, 1, rcWindow.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Layout();
  CRect rcSqueezed;
  ::GetClientRect(FrameHwnd(), &rcSqueezed);
  EXPECT_EQ(rcSqueezed.Width(), 0);
  for (CTKToolBar* pBar : {pFirst, pSecond, pThird}) {
    EXPECT_GE(InDock(pBar).left, 0);
    EXPECT_GE(InDock(pBar).Width(), 0);
  }
}

// The chevron's popup of a bar gathers what the bars of its row hid, not
// what bars of other rows hid.
TEST_F(DockBarTest, TheExpandPopupTakesTheHiddenControlsOfTheBarsRowOnly) {
  CTKToolBar* pFirst = AddBar(u"First", TKBarPosition::Top, 2);
  CTKToolBar* pSecond = AddBar(u"Second", TKBarPosition::Top, 3);
  for (int i = 0; i < 40; ++i) {
    pFirst->GetControls()->AddByType(TKControlType::Button, 700 + i)->SetCaption(u"Button");
    pSecond->GetControls()->AddByType(TKControlType::Button, 800 + i)->SetCaption(u"Button");
  }
  m_pCommandBars->RecalcFrameLayout();
  Layout();
  ASSERT_EQ(Rows(Dock(TKBarPosition::Top)), "|First|Second|");
  ASSERT_EQ(pSecond->GetControls()->FindControl(839)->GetHideFlags(), kTKHideWrap);
  int nHidden = 0;
  for (int i = 0; i < pFirst->GetControlCount(); ++i) nHidden += pFirst->GetControl(i)->GetHideFlags() == kTKHideWrap;
  ASSERT_GT(nHidden, 0);

  CTKPopupBar* pPopup = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
  m_pCommandBars->FillExpandPopup(pFirst, pPopup);
  EXPECT_EQ(pPopup->GetControlCount(), nHidden);
  for (int i = 0; i < pPopup->GetControlCount(); ++i) {
    EXPECT_GE(pPopup->GetControl(i)->GetID(), 700);
    EXPECT_LT(pPopup->GetControl(i)->GetID(), 800) << "only the first row's bar";
  }
  pPopup->InternalRelease();
}

}  // namespace
}  // namespace cbtest
