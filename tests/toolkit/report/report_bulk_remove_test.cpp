// Removing many rows or records at once: the grid is left as the same
// removals one after another leave it (order, indexes, focus, selection,
// group rows), each case checked against both.
#include <gtest/gtest.h>

#include "report_engine_support.h"

using namespace rptest;

namespace {

using Strings = std::vector<std::string>;

// Runs a table of removals on a small grid and compares rows, focus, selection and record indexes
// with the expected outcome. Each case is prepared from scratch twice: once for a single bulk
// call, once for a loop of single removals, and Check holds both to the same expectations. Names
// stand for rows and records throughout, because pointers from one filling mean nothing in the
// next.
enum class Shape { kFlat, kGrouped, kTree, kFiltered };
// Picks the calls under test: the row ones (RemoveRowsEx, RemoveRowEx) or the record ones
// (RemoveRecordsEx, RemoveRecordEx). Only the record ones can name a record that the filter hides.
enum class Through { kRows, kRecords };

// Display entries are the row's depth, a colon and its name, so "1:a2" is a child row and
// "0:G:Text: y" a group row. An empty focus means that no row is focused.
struct Case {
  const char* what;
  Shape shape;
  Through through;
  Strings removed;  // record names; "G:x" is the group row of text x
  std::string focus;
  Strings alsoSelected;
  Strings display;  // after
  std::string focusAfter;
  Strings selectedAfter;
};

class BulkRemoveTest : public ControlTest {
 protected:
  // Six records sorted by number; a has two children when the shape is a tree.
  void Fill(Shape shape) {
    // The same control serves all cases, so records, grouping, sorting and filter left by the
    // previous one are cleared first.
    control->ResetContent();
    control->GetColumns()->GetGroupsOrder()->Clear();
    control->GetColumns()->GetSortOrder()->Clear();
    control->SetFilterText(u"");
    control->GetColumns()->GetSortOrder()->Add(number);
    if (shape == Shape::kGrouped) control->GetColumns()->GetGroupsOrder()->Add(text);
    // Gives a, c and f the text x, b and d the text y, and e the text z. RemovedWithGroup repeats
    // this string, and the two must stay equal.
    const char* groups = "xyxyzx";
    for (int i = 0; i < 6; ++i) {
      CTKReportRecord* record = Add(std::string(1, static_cast<char>('a' + i)), std::string(1, groups[i]), i + 1);
      if (shape == Shape::kTree && i == 0) {
        // Expanded so that the children have rows of their own to remove, focus and select.
        record->SetExpanded(TRUE);
        record->GetChilds()->Add(NamedRecord("a1", "x", 0));
        record->GetChilds()->Add(NamedRecord("a2", "x", 0));
      }
    }
    if (shape == Shape::kFiltered) control->SetFilterText(u"y");  // shows b and d only
    control->RebuildRows();
  }

  // Searches the collections and not the rows, so filtered records are found too. It looks at
  // top-level records and their direct children, and returns null for a name that is gone.
  CTKReportRecord* RecordNamed(const std::string& n) {
    CTKReportRecords* records = control->GetRecords();
    for (int i = 0; i < records->GetCount(); ++i) {
      if (NameOf(records->GetAt(i)) == n) return records->GetAt(i);
      CTKReportRecords* children = records->GetAt(i)->HasChildren() ? records->GetAt(i)->GetChilds() : nullptr;
      for (int k = 0; children && k < children->GetCount(); ++k)
        if (NameOf(children->GetAt(k)) == n) return children->GetAt(k);
    }
    return nullptr;
  }
  // A name such as "G:y" is matched against the group row captioned "Text: y"; other names go to
  // RowNamed.
  CTKReportRow* RowOf(const std::string& n) {
    if (n.rfind("G:", 0) != 0) return RowNamed(n);
    for (int i = 0; i < Rows()->GetCount(); ++i) {
      CTKReportRow* row = Rows()->GetAt(i);
      if (row->IsGroupRow() && Narrow(static_cast<CTKReportGroupRow*>(row)->GetCaption()) == "Text: " + n.substr(2))
        return row;
    }
    return nullptr;
  }

  // Focusing a row also selects it: the first case focuses e and adds only c, yet expects both c
  // and e to be selected.
  void Prepare(const Case& c) {
    Fill(c.shape);
    if (!c.focus.empty()) control->SetFocusedRow(RowOf(c.focus));
    for (const std::string& n : c.alsoSelected) control->GetSelectedRows()->Add(RowOf(n));
  }

  // Top-level record names in collection order, each with its index.
  Strings Records() {
    Strings out;
    CTKReportRecords* records = control->GetRecords();
    for (int i = 0; i < records->GetCount(); ++i)
      out.push_back(NameOf(records->GetAt(i)) + "@" + std::to_string(records->GetAt(i)->GetIndex()));
    return out;
  }

  void Check(const Case& c, const char* how) {
    SCOPED_TRACE(std::string(c.what) + " (" + how + ")");
    EXPECT_EQ(Display(Rows()), c.display);
    EXPECT_EQ(FocusedName(), c.focusAfter);
    EXPECT_EQ(SelectedNames(*control), c.selectedAfter);
    for (int i = 0; i < Rows()->GetCount(); ++i) EXPECT_EQ(Rows()->GetAt(i)->GetIndex(), i);
    // The surviving records are worked out from the removed names, not listed in the table. With b
    // and d removed this gives a@0, c@1, e@2, f@3, so a gap in the renumbering shows up. Children
    // are not covered here, only through the displayed rows.
    Strings kept;
    for (const std::string& n : Strings{"a", "b", "c", "d", "e", "f"})
      if (std::find(c.removed.begin(), c.removed.end(), n) == c.removed.end() && !RemovedWithGroup(c, n))
        kept.push_back(n + "@" + std::to_string(kept.size()));
    EXPECT_EQ(Records(), kept);
  }
  // Whether the record went with a removed group row.
  static bool RemovedWithGroup(const Case& c, const std::string& n) {
    const char* groups = "xyxyzx";
    const std::string group = std::string("G:") + groups[n[0] - 'a'];
    return std::find(c.removed.begin(), c.removed.end(), group) != c.removed.end();
  }
};

// When the focused row goes, the focus moves to the next surviving row, or to the new last row if
// none follows, without selecting it: removing d and a with the focus on d moves it to e, while
// only f stays selected.
const Case kCases[] = {
    {"rows between kept ones", Shape::kFlat, Through::kRows, {"b", "d"}, "e", {"c"},
     {"0:a", "0:c", "0:e", "0:f"}, "e", {"c", "e"}},
    {"every row", Shape::kFlat, Through::kRows, {"a", "b", "c", "d", "e", "f"}, "c", {"d"}, {}, "", {}},
    {"the focused row: the next one takes the focus", Shape::kFlat, Through::kRows, {"d", "a"}, "d", {"f"},
     {"0:b", "0:c", "0:e", "0:f"}, "e", {"f"}},
    {"the last rows with the focus: the new last one", Shape::kFlat, Through::kRecords, {"e", "f"}, "f", {},
     {"0:a", "0:b", "0:c", "0:d"}, "d", {}},
    {"every row of a group takes the group row", Shape::kGrouped, Through::kRows, {"a", "c", "f"}, "d", {},
     {"0:G:Text: y", "1:b", "1:d", "0:G:Text: z", "1:e"}, "d", {"d"}},
    {"a group row takes its rows", Shape::kGrouped, Through::kRows, {"G:y", "e"}, "f", {"a"},
     {"0:G:Text: x", "1:a", "1:c", "1:f"}, "f", {"a", "f"}},
    {"part of a group keeps the group row", Shape::kGrouped, Through::kRecords, {"c", "b"}, "f", {"b"},
     {"0:G:Text: x", "1:a", "1:f", "0:G:Text: y", "1:d", "0:G:Text: z", "1:e"}, "f", {"f"}},
    {"a parent takes its children's rows", Shape::kTree, Through::kRows, {"a", "e"}, "a2", {},
     {"0:b", "0:c", "0:d", "0:f"}, "b", {}},
    {"records without rows leave their collection", Shape::kFiltered, Through::kRecords, {"a", "d", "e"}, "b", {},
     {"0:b"}, "b", {"b"}},
    {"a record given twice goes once", Shape::kFlat, Through::kRecords, {"b", "b"}, "c", {},
     {"0:a", "0:c", "0:d", "0:e", "0:f"}, "c", {"c"}},
    {"a child and top-level records: two collections at once", Shape::kTree, Through::kRecords, {"a1", "c", "e"},
     "d", {"a2"}, {"0:a", "1:a2", "0:b", "0:d", "0:f"}, "d", {"a2", "d"}},
    {"every row of a tree from its rows", Shape::kTree, Through::kRows, {"a1", "a2", "a", "b", "c", "d", "e", "f"},
     "a2", {}, {}, "", {}},
};

TEST_F(BulkRemoveTest, LeavesTheGridAsRemovalsOneByOne) {
  for (const Case& c : kCases) {
    // All at once.
    Prepare(c);
    if (c.through == Through::kRows) {
      std::vector<CTKReportRow*> rows;
      // All rows are looked up before the call, so the list can hold a parent together with its
      // children, or a group row beside other rows.
      for (const std::string& n : c.removed) rows.push_back(RowOf(n));
      EXPECT_TRUE(control->RemoveRowsEx(rows)) << c.what;
    } else {
      std::vector<CTKReportRecord*> records;
      for (const std::string& n : c.removed) records.push_back(RecordNamed(n));
      EXPECT_TRUE(control->RemoveRecordsEx(records)) << c.what;
    }
    Check(c, "together");
    // One after another, as before.
    Prepare(c);
    // Each name is looked up just before its removal, as the previous one may have changed the
    // rows. For the record given twice, the second lookup of b yields null, and that call must
    // change nothing.
    for (const std::string& n : c.removed) {
      if (c.through == Through::kRows) control->RemoveRowEx(RowOf(n));
      else control->RemoveRecordEx(RecordNamed(n));
    }
    Check(c, "one by one");
  }
}

TEST_F(BulkRemoveTest, NothingToRemoveChangesNothing) {
  Fill(Shape::kFlat);
  control->SetFocusedRow(RowNamed("c"));
  EXPECT_FALSE(control->RemoveRowsEx({}));
  // A list holding only a null record counts as nothing to remove, just like an empty one.
  EXPECT_FALSE(control->RemoveRecordsEx({nullptr}));
  EXPECT_EQ(Display(Rows()), (Strings{"0:a", "0:b", "0:c", "0:d", "0:e", "0:f"}));
  EXPECT_EQ(FocusedName(), "c");
}

// A removal inside an update lock, after an insertion that left the
// renumbering pending, still finds and keeps the right rows.
TEST_F(BulkRemoveTest, InsideAnUpdateLockAfterAnInsertion) {
  Fill(Shape::kFlat);
  control->SetFocusedRow(RowNamed("e"));
  control->BeginUpdate();
  // Number 0 sorts before a, which has 1, so the new row lands first and moves the later rows down
  // by one.
  control->AddRecordEx(NamedRecord("early", "q", 0));
  control->RemoveRecordsEx({RecordNamed("b"), RecordNamed("c")});
  control->EndUpdate();
  // Checked only after EndUpdate, when the insertion and both removals must show together, with
  // focus and selection still on e.
  EXPECT_EQ(Display(Rows()), (Strings{"0:early", "0:a", "0:d", "0:e", "0:f"}));
  EXPECT_EQ(FocusedName(), "e");
  EXPECT_EQ(SelectedNames(*control), Strings{"e"});
}

}  // namespace
