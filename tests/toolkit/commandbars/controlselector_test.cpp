// The grid selector in a menu: the cells lit up to the cursor, the grid
// growing while the user drags beyond it with the button held, the choice
// a release makes, and its stored settings.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tests/toolkit/commandbars/controlstore_support.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "tests/toolkit/commandbars/popupbar_support.h"
#include "toolkit/commandbars/controlselector.h"
#include "toolkit/commandbars/popupbar.h"

namespace cbtest {
namespace {

constexpr int kSelectorId = 610;
constexpr int kCell = 28;
constexpr COLORREF kFrameInk = RGB(43, 43, 43);

class SelectorTest : public OwnerTest {
 protected:
  SelectorTest() {
    m_pCommandBars->SetPaintManager(new SolidBackgroundLook(RGB(250, 250, 250)));
    // The site covers where the pointer goes.
    m_pFrame->SetWindowPos(nullptr, 0, 0, 1200, 700, SWP_NOZORDER | SWP_NOACTIVATE);
    m_pFrame->m_handlers[TK_CBM_CONTROLNOTIFY] = [this](WPARAM, LPARAM lParam) -> LRESULT {
      const auto* pHeader = reinterpret_cast<const TK_NMCONTROL*>(lParam);
      if (pHeader->hdr.code == CTKControlSelector::kSelectionChangedCode) m_selections.push_back(m_pSelector->GetSelection());
      return 0;
    };
    m_pFrame->m_handlers[WM_COMMAND] = [this](WPARAM wParam, LPARAM) -> LRESULT {
      if (LOWORD(wParam) == kSelectorId) m_results.push_back(m_pSelector->GetResult());
      return 0;
    };
    m_pMenu = CTKPopupBar::CreatePopupBar(m_pCommandBars.get());
    m_pSelector = new CTKControlSelector();
    m_pMenu->GetControls()->Add(m_pSelector, kSelectorId);
  }
  ~SelectorTest() override {
    if (m_pMenu->IsTrackingMode()) m_pMenu->SetTrackingMode(TKTrackingMode::Off);
    m_pMenu->InternalRelease();
  }

  // The cell's point on the screen, from the grid's top-left corner.
  CPoint CellPoint(int nColumn, int nRow) const {
    const CRect rc = m_pSelector->GetRect();
    CPoint pt(rc.left + nColumn * kCell + kCell / 2, rc.top + nRow * kCell + kCell / 2);
    m_pMenu->ClientToScreen(&pt);
    return pt;
  }
  static void MoveTo(CPoint pt) {
    pv::test::MouseMove(pt.x, pt.y);
    pv::test::PumpUntilIdle();
  }
  // The pointer travels to the point as a hand moves it, a few pixels at a
  // time.
  static void GlideTo(CPoint pt) {
    POINT from{};
    ::GetCursorPos(&from);
    const int nSteps = std::max(std::abs(pt.x - from.x), std::abs(pt.y - from.y)) / 5 + 1;
    for (int i = 1; i <= nSteps; ++i)
      MoveTo(CPoint(from.x + (pt.x - from.x) * i / nSteps, from.y + (pt.y - from.y) * i / nSteps));
  }
  // What the painted menu shows: the columns and rows of cells, and the
  // block of lit ones (every lit cell must lie in it).
  struct Grid {
    int nColumns = 0, nRows = 0, nLitColumns = 0, nLitRows = 0, nLit = 0;
    bool bFramed = true;
  };
  Grid LookAtGrid() const {
    const HWND hwnd = m_pMenu->GetSafeHwnd();
    ::UpdateWindow(hwnd);
    CRect rcClient;
    ::GetClientRect(hwnd, &rcClient);
    const CRect rc = m_pSelector->GetRect();
    Grid grid;
    const COLORREF clrLit = ::GetSysColor(COLOR_HIGHLIGHT), clrWindow = ::GetSysColor(COLOR_WINDOW);
    for (int i = 0; rc.left + i * kCell + kCell / 2 < rcClient.right; ++i) {
      for (int j = 0; rc.top + j * kCell + kCell / 2 < rcClient.bottom; ++j) {
        const COLORREF c = pv::test::WindowPixel(hwnd, rc.left + i * kCell + kCell / 2, rc.top + j * kCell + kCell / 2);
        if (c != clrLit && c != clrWindow) continue;
        grid.nColumns = std::max(grid.nColumns, i + 1);
        grid.nRows = std::max(grid.nRows, j + 1);
        grid.bFramed = grid.bFramed && pv::test::WindowPixel(hwnd, rc.left + i * kCell + 1, rc.top + j * kCell + 5) == kFrameInk;
        if (c != clrLit) continue;
        ++grid.nLit;
        grid.nLitColumns = std::max(grid.nLitColumns, i + 1);
        grid.nLitRows = std::max(grid.nLitRows, j + 1);
      }
    }
    return grid;
  }

  CTKPopupBar* m_pMenu = nullptr;
  CTKControlSelector* m_pSelector = nullptr;
  std::vector<CSize> m_selections;
  std::vector<CSize> m_results;
};

TEST_F(SelectorTest, TheCellsUpToThePointerLightUpAndTheOwnerHears) {
  ASSERT_TRUE(m_pMenu->PopupAt(200, 150));
  Grid grid = LookAtGrid();
  EXPECT_EQ(grid.nColumns, 5);
  EXPECT_EQ(grid.nRows, 4);
  EXPECT_EQ(grid.nLit, 0);
  EXPECT_TRUE(grid.bFramed);

  struct Case {
    int nColumn, nRow;
  } cases[] = {{0, 0}, {2, 1}, {4, 3}, {1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nColumn << "," << c.nRow);
    m_selections.clear();
    MoveTo(CellPoint(c.nColumn, c.nRow));
    grid = LookAtGrid();
    EXPECT_EQ(grid.nLitColumns, c.nColumn + 1);
    EXPECT_EQ(grid.nLitRows, c.nRow + 1);
    EXPECT_EQ(grid.nLit, (c.nColumn + 1) * (c.nRow + 1)) << "the lit cells are one block from the corner";
    EXPECT_EQ(m_selections, std::vector<CSize>{CSize(c.nColumn + 1, c.nRow + 1)});
    // Another move within the same cell changes nothing and tells nobody.
    MoveTo(CellPoint(c.nColumn, c.nRow) + CPoint(3, 3));
    EXPECT_EQ(m_selections.size(), 1u);
  }
  EXPECT_TRUE(m_results.empty());
}

TEST_F(SelectorTest, DraggingBeyondTheGridGrowsItUpToTwelveColumnsAndTheReleaseChooses) {
  ASSERT_TRUE(m_pMenu->PopupAt(200, 150));
  const CPoint ptStart = CellPoint(1, 1);
  MoveTo(ptStart);
  pv::test::MouseDown(pv::test::Button::Left, ptStart.x, ptStart.y);
  pv::test::PumpUntilIdle();
  CRect rcMenu;
  ::GetWindowRect(m_pMenu->GetSafeHwnd(), &rcMenu);
  const int nWidthBefore = rcMenu.Width();

  // Past the right edge, a cell at a time, then far beyond.
  // Beyond the largest grid the grid stays and nothing is lit.
  struct Step {
    int nColumnsBeyond;
    int nColumns;
    int nLitColumns;
  } steps[] = {{5, 6, 6}, {6, 7, 7}, {8, 9, 9}, {11, 12, 12}, {16, 12, 0}};
  const CRect rcGrid = m_pSelector->GetRect();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.nColumnsBeyond);
    CPoint pt(rcGrid.left + s.nColumnsBeyond * kCell + kCell / 2, rcGrid.top + kCell + kCell / 2);
    m_pMenu->ClientToScreen(&pt);
    GlideTo(pt);
    const Grid grid = LookAtGrid();
    EXPECT_EQ(grid.nColumns, s.nColumns);
    EXPECT_EQ(grid.nRows, 4);
    EXPECT_TRUE(grid.bFramed);
    // The lit block follows the pointer, as far as the grid goes.
    EXPECT_EQ(grid.nLitColumns, s.nLitColumns);
    EXPECT_EQ(grid.nLitRows, s.nLitColumns ? 2 : 0);
    EXPECT_EQ(grid.nLit, grid.nLitColumns * grid.nLitRows);
    ::GetWindowRect(m_pMenu->GetSafeHwnd(), &rcMenu);
    EXPECT_EQ(rcMenu.Width(), nWidthBefore + (s.nColumns - 5) * kCell) << "the menu grows with the grid";
  }

  // Back on the grid, released over column 10, row 2: that is the choice.
  const CPoint ptChoice = CellPoint(9, 1);
  GlideTo(ptChoice);
  pv::test::MouseUp(pv::test::Button::Left, ptChoice.x, ptChoice.y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(m_results, std::vector<CSize>{CSize(10, 2)});
  EXPECT_FALSE(m_pMenu->IsTrackingMode()) << "choosing closes the menu";

  // Opened afresh, the grid is back to its own size.
  ASSERT_TRUE(m_pMenu->PopupAt(200, 150));
  const Grid grid = LookAtGrid();
  EXPECT_EQ(grid.nColumns, 5);
  EXPECT_EQ(grid.nLit, 0);
}

TEST_F(SelectorTest, LeavingWithoutTheButtonClearsTheCellsAndAReleaseOutsideChoosesNothing) {
  ASSERT_TRUE(m_pMenu->PopupAt(200, 150));
  MoveTo(CellPoint(3, 2));
  ASSERT_EQ(LookAtGrid().nLit, 12);
  // Beyond the right edge without the button: the grid stays, nothing lit.
  MoveTo(CellPoint(8, 2));
  Grid grid = LookAtGrid();
  EXPECT_EQ(grid.nColumns, 5);
  EXPECT_EQ(grid.nLit, 0);
  // A release with nothing lit executes nothing.
  // The grid's corner pixel lies right of no cell's edge.
  const CPoint pt(CellPoint(0, 0).x - kCell / 2, CellPoint(0, 0).y - kCell / 2);
  MoveTo(pt);
  pv::test::MouseDown(pv::test::Button::Left, pt.x, pt.y);
  pv::test::MouseUp(pv::test::Button::Left, pt.x, pt.y);
  pv::test::PumpUntilIdle();
  EXPECT_TRUE(m_results.empty());
}

// ---- stored settings ----

TEST_F(SelectorTest, SizesAreStoredAndOnlySaneOnesLoad) {
  struct Case {
    CSize count, max, item;
    bool bLoads;
  } cases[] = {
      {{6, 3}, {10, 8}, {20, 18}, true},
      {{0, 0}, {12, 12}, {28, 28}, true},
      {{-1, 3}, {12, 12}, {28, 28}, false},
      {{6, 3}, {100000, 12}, {28, 28}, false},
      {{6, 3}, {12, 12}, {28, 5000}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count.cx << "x" << c.count.cy << " " << c.max.cx << " " << c.item.cy);
    m_pSelector->SetItemsCount(c.count);
    m_pSelector->SetItemsMax(c.max);
    m_pSelector->SetItemSize(c.item);
    const std::vector<BYTE> bytes = StoreControls(m_pMenu->GetControls());
    PopupPtr target(CTKPopupBar::CreatePopupBar(m_pCommandBars.get()));
    target->GetControls()->Add(new CTKControlSelector(), kSelectorId);
    EXPECT_EQ(LoadControls(target->GetControls(), bytes), c.bLoads);
    ASSERT_EQ(target->GetControlCount(), 1);
    const auto* pLoaded = dynamic_cast<CTKControlSelector*>(target->GetControl(0));
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_EQ(pLoaded->GetItemsCount(), c.bLoads ? c.count : CSize(5, 4));
    EXPECT_EQ(pLoaded->GetItemsMax(), c.bLoads ? c.max : CSize(12, 12));
    EXPECT_EQ(pLoaded->GetItemSize(), c.bLoads ? c.item : CSize(28, 28));
  }
  // A copy takes the three sizes.
  m_pSelector->SetItemsCount(CSize(7, 2));
  CTKControl* pCopy = m_pSelector->Clone();
  EXPECT_EQ(static_cast<CTKControlSelector*>(pCopy)->GetItemsCount(), CSize(7, 2));
  EXPECT_EQ(static_cast<CTKControlSelector*>(pCopy)->GetItemsMax(), CSize(12, 12));
  pCopy->InternalRelease();
}

}  // namespace
}  // namespace cbtest
