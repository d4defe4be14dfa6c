// The selection's block algebra against a set of indexes, range selection
// and its notifications, and keyboard navigation across the sections.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>

#include "report_engine_support.h"
#include "toolkit/report/reportnavigator.h"

using namespace rptest;

namespace {

using Blocks = std::vector<CTKReportSelectedRows::SELECTED_BLOCK>;
using Strings = std::vector<std::string>;

// Expands the half-open blocks into single indexes, so {3, 6} gives 3, 4 and 5. A set hides
// overlaps and the way rows are split into blocks, which is why ExpectWellFormed checks the blocks
// themselves.
std::set<int> AsSet(const CTKReportSelectedRows& sel) {
  std::set<int> out;
  for (const auto& b : sel.GetBlocks())
    for (int i = b.nIndexBegin; i < b.nIndexEnd; ++i) out.insert(i);
  return out;
}

// Blocks must be sorted, non-empty, disjoint and maximal (never touching).
void ExpectWellFormed(const CTKReportSelectedRows& sel) {
  const Blocks& blocks = sel.GetBlocks();
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_LT(blocks[i].nIndexBegin, blocks[i].nIndexEnd);
    if (i > 0) {
      // Strictly less, as end is exclusive: {2, 5} followed by {5, 7} holds the right rows but
      // fails here, because it should be the one block {2, 7}.
      EXPECT_LT(blocks[i - 1].nIndexEnd, blocks[i].nIndexBegin) << "blocks touch or overlap";
    }
  }
}

class SelectionTest : public ControlTest {
 protected:
  void Fill(int n) {
    for (int i = 0; i < n; ++i) Add("r" + std::to_string(i), "t", i);
    control->RebuildRows();
    // Each test starts from an empty selection, whatever adding and rebuilding the rows left
    // selected.
    control->GetSelectedRows()->Clear(FALSE);
  }
  // Checked at every access, as the rows are.
  CTKReportSelectedRows& Sel() {
    ExpectSane();
    return *control->GetSelectedRows();
  }
};

TEST_F(SelectionTest, BlockAlgebraOfTheDescribedCases) {
  Fill(20);
  Sel().Add(Rows()->GetAt(3));
  Sel().Add(Rows()->GetAt(5));
  // Row 4 fills the gap between {3, 4} and {5, 6}, so three one-row blocks become one.
  Sel().Add(Rows()->GetAt(4));
  EXPECT_EQ(Sel().GetBlocks(), (Blocks{{3, 6}}));
  // Taking a row from the middle splits the block. Taking the only row of a block, as the next
  // removal does, drops the block and leaves no empty one.
  Sel().Remove(Rows()->GetAt(4));
  EXPECT_EQ(Sel().GetBlocks(), (Blocks{{3, 4}, {5, 6}}));
  Sel().Remove(Rows()->GetAt(3));
  EXPECT_EQ(Sel().GetBlocks(), (Blocks{{5, 6}}));
  Sel().Clear(FALSE);
  // AddBlock takes both ends as inclusive, so this is {2, 8} as stored. ShiftRows(4, 3) then
  // leaves rows up to 4 in place and moves 5, 6 and 7 on by 3 to 8, 9 and 10, which opens a gap in
  // the block.
  Sel().AddBlock(2, 7);
  Sel().ShiftRows(4, 3);
  EXPECT_EQ(Sel().GetBlocks(), (Blocks{{2, 5}, {8, 11}}));
  EXPECT_EQ(Sel().GetCount(), 6);
  // GetAt counts through the selected rows, not the display rows: 2, 3 and 4 take positions 0 to
  // 2, so position 3 is row 8. A position equal to the count gives null.
  EXPECT_EQ(Sel().GetAt(3), Rows()->GetAt(8));
  EXPECT_EQ(Sel().GetAt(6), nullptr);
  // Enumeration walks the same rows.
  std::vector<int> walked;
  // The call moves pos on as it returns a row, and a zero pos ends the walk.
  for (int pos = Sel().GetFirstSelectedRowPosition(); pos;) walked.push_back(Sel().GetNextSelectedRow(pos)->GetIndex());
  EXPECT_EQ(walked, (std::vector<int>{2, 3, 4, 8, 9, 10}));
}

TEST_F(SelectionTest, RandomAddsRemovesAndBlocksMatchASetModel) {
  Fill(40);
  // A fixed seed, so a failing step number can be reached again by running the test.
  std::mt19937 rng(12345);
  std::set<int> model;
  for (int step = 0; step < 3000; ++step) {
    // Operation 3 clears only once in 20 draws, about one step in 80 overall, and otherwise does
    // nothing. This lets the selection grow into many blocks between clears.
    const int op = static_cast<int>(rng() % 4);
    const int a = static_cast<int>(rng() % 40), b = static_cast<int>(rng() % 40);
    if (op == 0) {
      Sel().Add(Rows()->GetAt(a));
      model.insert(a);
    } else if (op == 1) {
      Sel().Remove(Rows()->GetAt(a));
      model.erase(a);
    } else if (op == 2) {
      Sel().AddBlock(a, b);
      // The ends are drawn in either order and may be equal, so the model sorts them and includes
      // both, as AddBlock must.
      for (int i = std::min(a, b); i <= std::max(a, b); ++i) model.insert(i);
    } else if (rng() % 20 == 0) {
      Sel().Clear(FALSE);
      model.clear();
    }
    ASSERT_EQ(AsSet(Sel()), model) << "step " << step;
    ExpectWellFormed(Sel());
    for (int i = 0; i < 40; ++i) ASSERT_EQ(Sel().Contains(Rows()->GetAt(i)), model.count(i) == 1) << i;
  }
}

TEST_F(SelectionTest, ShiftRangeSelectsOneBlockAndReportsIt) {
  Fill(10);
  int first = -1, last = -1;
  // The header is cast to the range structure only for the range code, since other notifications
  // pass through the same handler.
  host->onNotify = [&](int code, NMHDR* h) {
    if (code == TK_NM_REPORT_SELCHANGED_RANGE) {
      first = reinterpret_cast<TK_NM_SELECTION_RANGE*>(h)->nBegin;
      last = reinterpret_cast<TK_NM_SELECTION_RANGE*>(h)->nEnd;
    }
    return LRESULT{0};
  };
  // The ends are given backwards and must come out sorted. The notification's nEnd is the last row
  // itself, 7, while the block stores the exclusive end, 8.
  Sel().SelectBlock(7, 2, FALSE);
  EXPECT_EQ(Sel().GetBlocks(), (Blocks{{2, 8}}));
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 7);
  const int reports = host->Count(TK_NM_REPORT_SELCHANGED_RANGE);
  Sel().SelectBlock(7, 2, FALSE);
  EXPECT_EQ(host->Count(TK_NM_REPORT_SELCHANGED_RANGE), reports) << "the same range again does nothing";
  // Outside the rows the selection is cleared.
  Sel().SelectBlock(3, 10, FALSE);
  EXPECT_EQ(Sel().GetCount(), 0);
}

TEST_F(SelectionTest, CtrlShiftRangeKeepsEveryEarlierBlock) {
  Fill(20);
  // The first block is the first row alone: it and every other block stay.
  Sel().AddBlock(0, 0);
  Sel().AddBlock(4, 5);
  Sel().AddBlock(12, 12);
  // TRUE adds the range to what is selected instead of replacing it. Rows 13 and 14 stay
  // unselected, so {12, 13} and {15, 18} do not merge.
  Sel().SelectBlock(15, 17, TRUE);
  EXPECT_EQ(Sel().GetBlocks(), (Blocks{{0, 1}, {4, 6}, {12, 13}, {15, 18}}));
  // A target inside the overall span leaves the selection unchanged.
  Sel().m_nPivotRow = -1;
  // The selection spans rows 0 to 17, and 2 to 7 lies within that. Rows 2, 3, 6 and 7 therefore
  // stay unselected even though the range names them.
  Sel().SelectBlock(2, 7, TRUE);
  EXPECT_EQ(Sel().GetBlocks(), (Blocks{{0, 1}, {4, 6}, {12, 13}, {15, 18}}));
  // A range over earlier blocks widens to cover them.
  Sel().m_nPivotRow = -1;
  // Row 19 is past the span's end, so this range does count. It overlaps {12, 13} at row 13 and
  // covers {15, 18}, and all three become {12, 20}.
  Sel().SelectBlock(13, 19, TRUE);
  EXPECT_EQ(Sel().GetBlocks(), (Blocks{{0, 1}, {4, 6}, {12, 20}}));
}

TEST_F(SelectionTest, ShiftRangeOverGroupsPassesOverInnerExpandedGroupRows) {
  for (int i = 0; i < 4; ++i) Add("r" + std::to_string(i), i < 2 ? "x" : "y", i);
  control->GetColumns()->GetGroupsOrder()->Add(text);
  control->SetSelectionExcludeGroupRows(FALSE);
  control->RebuildRows();
  ASSERT_EQ(Display(Rows()), (Strings{"0:G:Text: x", "1:r0", "1:r1", "0:G:Text: y", "1:r2", "1:r3"}));
  Sel().Clear(FALSE);
  // Rows 0 to 4 take in both group rows. The one at index 0 starts the range and is kept; the one
  // at index 3 lies inside it, is expanded and is left out.
  Sel().SelectBlock(0, 4, FALSE);
  EXPECT_EQ(SelectedNames(*control), (Strings{"G:Text: x", "r0", "r1", "r2"}));
  // With group rows excluded from the selection, the clean-up drops them.
  control->SetSelectionExcludeGroupRows(TRUE);
  Sel().Clear(FALSE);
  Sel().SelectBlock(0, 4, FALSE);
  EXPECT_EQ(SelectedNames(*control), (Strings{"r0", "r1", "r2"}));
}

TEST_F(SelectionTest, SelectAllIsOneBlock) {
  Fill(30);
  Sel().AddBlock(0, Rows()->GetCount() - 1);
  EXPECT_EQ(Sel().GetBlocks(), (Blocks{{0, 30}}));
  EXPECT_EQ(Sel().GetCount(), 30);
}

// Selecting the rows of all records (Ctrl+A, and the rows a paste made)
// against a model that searches the display list record by record: the
// same rows, whatever the sort, grouping, children, filter and refusals.
TEST_F(SelectionTest, SelectAllRecordsSelectsWhatASearchPerRecordFinds) {
  struct Case {
    const char* what;
    bool sorted, grouped, collapsed, filtered, refuseEveryThird, keepEarlier;
  };
  const Case cases[] = {
      {"in record order", false, false, false, false, false, false},
      {"sorted against record order", true, false, false, false, false, false},
      {"grouped: group rows stay out", true, true, false, false, false, false},
      {"collapsed children have no row", false, false, true, false, false, false},
      {"filtered records have no row", true, false, false, true, false, false},
      {"the owner refuses some rows", true, false, false, false, true, false},
      {"added to an earlier selection", true, true, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one control, so records, grouping, sorting and filter are set anew each
    // time, or one case would leak into the next.
    control->ResetContent(FALSE);
    control->GetColumns()->GetGroupsOrder()->Clear();
    control->GetColumns()->GetSortOrder()->Clear();
    control->SetFilterText(c.filtered ? u"keep" : u"");
    for (int i = 0; i < 30; ++i) {
      // 7 and 30 share no factor, so (i * 7) % 30 gives each number once: 0, 7, 14, 21, 28, 5 and
      // so on. Sorting by it has no ties and differs from record order. Every fourth name lacks
      // "keep" and fails the filter.
      CTKReportRecord* r =
          NamedRecord("r" + std::to_string(i) + (i % 4 ? " keep" : ""), "g" + std::to_string(i % 3), (i * 7) % 30);
      if (i % 5 == 0) r->GetChilds()->Add(NamedRecord("c" + std::to_string(i) + " keep", "g", i));
      control->AddRecord(r);
    }
    if (c.sorted) control->GetColumns()->GetSortOrder()->Add(number);
    if (c.grouped) control->GetColumns()->GetGroupsOrder()->Add(text);
    control->RebuildRows();
    if (c.collapsed) control->CollapseAll();
    else control->ExpandAll();
    Sel().Clear(FALSE);
    if (c.keepEarlier) Sel().AddBlock(0, 2);

    // The model, on the same rows.
    std::set<int> expected = AsSet(Sel());
    // Counts the records that have a row, including rows already selected, since the owner is
    // asked about those too.
    int offered = 0;
    // A std::function, so that the lambda can call itself for child records. It visits a record
    // before its children, and the refusals match only if the control asks in this same order.
    std::function<void(CTKReportRecords*)> walk = [&](CTKReportRecords* records) {
      for (int i = 0; i < records->GetCount(); ++i) {
        CTKReportRow* row = Rows()->FindRow(records->GetAt(i), FALSE);
        if (row && row->GetIndex() >= 0) {
          // Refuses the offers numbered 2, 5, 8 and so on, counted from 0, just as the handler
          // below does with its own counter.
          if (!(c.refuseEveryThird && offered % 3 == 2)) expected.insert(row->GetIndex());
          ++offered;
        }
        if (records->GetAt(i)->HasChildren()) walk(records->GetAt(i)->GetChilds());
      }
    };
    walk(control->GetRecords());

    int asked = 0;
    host->onNotify = [&](int code, NMHDR*) {
      if (code != TK_NM_REPORT_SELCHANGING) return LRESULT{0};
      return LRESULT{c.refuseEveryThird && asked++ % 3 == 2 ? 1 : 0};
    };
    const int before = host->Count(TK_NM_REPORT_SELCHANGING);
    control->SelectAllRecords(control->GetRecords());
    // The handler refers to locals of this pass of the loop, so it is removed before they go out
    // of scope.
    host->onNotify = nullptr;
    EXPECT_EQ(AsSet(Sel()), expected);
    ExpectWellFormed(Sel());
    EXPECT_EQ(host->Count(TK_NM_REPORT_SELCHANGING) - before, offered) << "the owner is asked once per row";
  }
}

TEST_F(SelectionTest, FocusMovesSelectWithShiftAndCtrl) {
  Fill(10);
  control->SetFocusedRow(Rows()->GetAt(2));
  // The range runs from the row focused before, 2, to the new one, 5, with both ends selected.
  control->SetFocusedRowShift(Rows()->GetAt(5), TRUE);
  EXPECT_EQ(AsSet(Sel()), (std::set<int>{2, 3, 4, 5}));
  control->SetFocusedRow(Rows()->GetAt(8), TRUE);  // Ctrl alone keeps the selection
  EXPECT_EQ(AsSet(Sel()), (std::set<int>{2, 3, 4, 5}));
  control->SetMultipleSelection(FALSE);
  // With multiple selection off, Shift no longer extends from row 8: only the newly focused row is
  // selected.
  control->SetFocusedRowShift(Rows()->GetAt(9), TRUE);
  EXPECT_EQ(AsSet(Sel()), (std::set<int>{9}));
}

// ---- navigation --------------------------------------------------------------------------------

class NavigatorTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    for (int i = 0; i < 10; ++i) Add("b" + std::to_string(i), "t", i);
    control->GetFooterRecords()->Add(NamedRecord("f0", "t", 0));
    control->GetFooterRecords()->Add(NamedRecord("f1", "t", 1));
    control->GetHeaderRecords()->Add(NamedRecord("h0", "t", 0));
    control->ShowFooterRows(TRUE);
    control->ShowHeaderRows(TRUE);
    control->RebuildRows();
    // A body exactly five rows high.
    const int rowHeight = Rows()->GetAt(0)->GetHeight(nullptr, 300);
    ASSERT_GT(rowHeight, 0);
    // Set after the rows are built, because the height comes from a real row. Page moves and the
    // last row on screen depend on this rectangle.
    control->GetSection(kTKReportSectionBody)->SetRect(CRect(0, 0, 300, 5 * rowHeight));
  }
  CTKReportNavigator& Nav() { return *control->GetNavigator(); }
};

TEST_F(NavigatorTest, DownAndUpCrossTheSections) {
  control->SetFocusedRow(Rows()->GetAt(9));
  Nav().MoveDown();
  EXPECT_EQ(FocusedName(), "f0");
  Nav().MoveDown();
  // The second step down has nowhere to go: f1 is the last footer row, and the focus stays on it.
  Nav().MoveDown();
  EXPECT_EQ(FocusedName(), "f1");
  // Up from the first footer row goes to the last row on screen.
  Nav().MoveUp();
  EXPECT_EQ(FocusedName(), "f0");
  control->SetTopRow(0);
  // SetTopRow lays the control out for its window; keep the body five rows high.
  control->GetSection(kTKReportSectionBody)->SetRect(CRect(0, 0, 300, 5 * Rows()->GetAt(0)->GetHeight(nullptr, 300)));
  // With row 0 at the top and five rows fitting, the last row on screen is b4, so the focus goes
  // there and not to b9.
  Nav().MoveUp();
  EXPECT_EQ(FocusedName(), "b4");
  control->SetFocusedRow(Rows()->GetAt(0));
  Nav().MoveUp();
  EXPECT_EQ(FocusedName(), "h0");
  Nav().MoveDown();
  EXPECT_EQ(FocusedName(), "b0");
  // With the footer hidden, nothing follows the last body row.
  control->ShowFooterRows(FALSE);
  control->SetFocusedRow(Rows()->GetAt(9));
  Nav().MoveDown();
  EXPECT_EQ(FocusedName(), "b9");
}

TEST_F(NavigatorTest, PagesMoveByTheRowsThatFit) {
  control->SetFocusedRow(Rows()->GetAt(1));
  // A page is the five rows that fit: from 1 to 6, then back to 1.
  Nav().MovePageDown();
  EXPECT_EQ(FocusedName(), "b6");
  Nav().MovePageUp();
  EXPECT_EQ(FocusedName(), "b1");
  control->GetSection(kTKReportSectionBody)->SetRect(CRect(0, 0, 300, 1));  // no row fits
  Nav().MovePageDown();
  EXPECT_EQ(FocusedName(), "b1");
  // Goes to the last body row, though the footer is shown. MoveToRow(100) is likewise held to that
  // row.
  Nav().MoveLastRow();
  EXPECT_EQ(FocusedName(), "b9");
  Nav().MoveToRow(100);
  EXPECT_EQ(FocusedName(), "b9");
  Nav().MoveFirstRow();
  EXPECT_EQ(FocusedName(), "b0");
}

TEST_F(NavigatorTest, ColumnMovesWrapToTheNextRow) {
  control->FocusSubItems(TRUE);
  control->SetFocusedRow(Rows()->GetAt(3));
  control->SetFocusedColumn(number);
  // The number column is the last, so the next column is the first one, name, a row further down.
  // Moving back undoes both steps.
  Nav().MoveNextColumn();
  EXPECT_EQ(FocusedName(), "b4");
  EXPECT_EQ(control->GetFocusedColumn(), name);
  Nav().MovePreviousColumn();
  EXPECT_EQ(FocusedName(), "b3");
  EXPECT_EQ(control->GetFocusedColumn(), number);
}

TEST_F(NavigatorTest, IconViewMovesByLines) {
  ASSERT_TRUE(control->SetIconViewColumn(0));
  control->SetIconView(TRUE);
  ASSERT_TRUE(control->IsIconView());
  // The icons a line follow from the control's width.
  const int perLine = control->GetIconViewColumnsCount();
  ASSERT_GE(perLine, 2);
  // At most 8 keeps start at 1 or more, so the last move left still has a row to reach. At least 2
  // makes a move by a line differ from a move by one icon. With 4 a line, start is 5, down gives
  // 9, up gives 5 and left gives 4.
  ASSERT_LE(perLine, 8);
  CTKReportIconNavigator icons(control.get());
  const int start = 9 - perLine;
  control->SetFocusedRow(Rows()->GetAt(start));
  icons.MoveDown();
  EXPECT_EQ(FocusedName(), "b9");
  // Without the footer there is no section below, so moving down from the last icon must leave the
  // focus there.
  control->ShowFooterRows(FALSE);
  icons.MoveDown();
  EXPECT_EQ(FocusedName(), "b9");
  icons.MoveUp();
  EXPECT_EQ(FocusedName(), "b" + std::to_string(start));
  icons.MoveLeft();
  EXPECT_EQ(FocusedName(), "b" + std::to_string(start - 1));
}

}  // namespace
