// The report grid's sort of one column of texts the records hold (or
// their made variant items hold): each text's first-level collation
// weights read once, the rows put in order by keys packed from them, texts
// the weights cannot tell apart compared by the C library, equal texts in
// record order. Texts that repeat are collated once each.
#pragma once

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
