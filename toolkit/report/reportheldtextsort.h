// The report grid's sort of one column of texts the records hold (or
// their made variant items hold): each text's first-level collation
// weights read once, the rows put in order by keys packed from them, texts
// the weights cannot tell apart by their further levels (accents, case,
// read once each) or else the C library, equal texts in record order.
// Texts that repeat are collated once each. The same ranks the texts for
// a sort by several columns.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/common/refptr.h"

class CTKReportColumn;
class CTKReportRow;
struct TK_REPORTSORTROOM;

// Sorts the rows by the column as ranking its texts would, in `room`.
// False, the rows untouched, when some row holds no such text, the rows'
// collections differ in case, or some text has no weights of its own.
bool TKReportSortByHeldTexts(CTKRefPtr<CTKReportRow>* rows, int count, CTKReportColumn* column,
                             TK_REPORTSORTROOM& room);
// The same over plain row pointers.
bool TKReportSortByHeldTexts(CTKReportRow** rows, int count, CTKReportColumn* column, TK_REPORTSORTROOM& room);

// Each row's text's dense rank by the column as ranking its texts would
// (increasing whatever the column's direction; texts the collation holds
// equal share one) at ranks[row's place], the rows left as they are: a
// key of a sort by several columns. False, `ranks` empty, as the sort.
bool TKReportRankHeldTexts(CTKRefPtr<CTKReportRow>* rows, int count, CTKReportColumn* column, TK_REPORTSORTROOM& room,
                           std::vector<std::uint32_t>& ranks);
// The same over plain row pointers.
bool TKReportRankHeldTexts(CTKReportRow** rows, int count, CTKReportColumn* column, TK_REPORTSORTROOM& room,
                           std::vector<std::uint32_t>& ranks);
