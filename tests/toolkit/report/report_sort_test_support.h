// Helpers for tests of a sort by a grid's first column.
#pragma once

#include <algorithm>
#include <vector>

#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrow.h"

namespace pvtest {

// The grid's rows in their records' order, as rows made from their
// records come to a sort.
inline std::vector<CTKReportRow*> RowsInRecordOrder(CTKReportControl& grid) {
  std::vector<CTKReportRow*> rows;
  for (int i = 0; i < grid.GetRows()->GetCount(); ++i) rows.push_back(grid.GetRows()->GetAt(i));
  std::sort(rows.begin(), rows.end(), [](const CTKReportRow* a, const CTKReportRow* b) {
    return a->GetRecord()->GetIndex() < b->GetRecord()->GetIndex();
  });
  return rows;
}

// Makes the grid's column 0 its one sort column, increasing or not, and
// answers the grid's rows in their records' order.
inline std::vector<CTKReportRow*> SortByFirstColumn(CTKReportControl& grid, BOOL increasing) {
  CTKReportColumn* column = grid.GetColumns()->Find(0);
  column->SetSortIncreasing(increasing);
  grid.GetColumns()->GetSortOrder()->Clear();
  grid.GetColumns()->GetSortOrder()->Add(column);
  return RowsInRecordOrder(grid);
}

}  // namespace pvtest
