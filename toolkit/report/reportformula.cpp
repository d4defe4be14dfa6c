/*
 * Computes the sum formulas of record items. TKParseFormulaTerm turns the text after a keyword
 * into row and item ranges, SumBlock clips them to what exists and adds the captions read as
 * numbers, and FormatSum writes the result. EvaluateFormula does this for the child records and
 * then for the siblings, sets the item's text colour along the way, and returns the given text
 * when neither sum applies.
 */
#include "toolkit/report/reportformula.h"

#include <cstdlib>

#include "toolkit/report/reportdatahost.h"
#include "toolkit/report/reportformat.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrecords.h"

namespace {

// _wtol: blanks, a sign, digits; 0 when none; saturating.
int ReadInt(const CString& text) {
  const char16_t* p = text.GetString();
  while (*p == u' ' || *p == u'\t') ++p;
  bool negative = false;
  if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
  long long value = 0;
  while (*p >= u'0' && *p <= u'9') {
    value = value * 10 + (*p++ - u'0');
    // Clamping after each digit also keeps the next multiplication by ten within long long,
    // however many digits follow.
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  }
  return static_cast<int>(negative ? -value : value);
}

// "R<r>C<c>" without its R characters, split at the first C.
BOOL ReadCell(CString part, BOOL last, CString* row, CString* column) {
  int c = part.Find(u'C');
  if (c < 0) return FALSE;
  // Removing the R characters moves the C, so it is searched again: "R2C5" has it at 2, "2C5" at
  // 1, which gives row "2" and column "5".
  part.Remove(u'R');
  c = part.Find(u'C');
  *row = part.Left(c);
  *column = part.Mid(c + 1);
  if (last) column->Remove(u')');
  return TRUE;
}

}  // namespace

BOOL TKParseFormulaTerm(LPCTSTR lpszFormula, LPCTSTR lpszKeyword, int nRows, int nColumns,
                        TK_REPORTFORMULA_TERM* pTerm) {
  if (!lpszFormula || !lpszKeyword || !pTerm) return FALSE;
  CString formula(lpszFormula);
  formula.Remove(u' ');
  // The position is taken after the blanks are gone, so blanks before the
  // keyword cannot shift the cut into the term.
  int at = formula.Find(lpszKeyword);
  if (at < 0) return FALSE;
  CString term = formula.Mid(at + CString::StringLength(lpszKeyword));
  int colon = term.Find(u':');
  if (colon < 0) return FALSE;
  CString r1, c1, r2, c2;
  if (!ReadCell(term.Left(colon), FALSE, &r1, &c1) || !ReadCell(term.Mid(colon + 1), TRUE, &r2, &c2)) return FALSE;
  auto isStar = [](const CString& s) { return s.GetLength() > 0 && s[0] == u'*'; };
  pTerm->nRowFrom = isStar(r1) ? 0 : ReadInt(r1);
  pTerm->nColumnFrom = isStar(c1) ? 0 : ReadInt(c1);
  // With 8 records "SUM(R*C1:R*C2)" gives rows 0 to 8 and items 1 to 2, which is item 1 of every
  // record.
  pTerm->nRowTo = isStar(r2) ? nRows : ReadInt(r2);
  pTerm->nColumnTo = isStar(c2) ? nColumns : ReadInt(c2);
  return TRUE;
}

namespace {

// Adds the captions of items [c1, c2) of records [r1, r2) of the
// collection, skipping `self`.
double SumBlock(CTKReportRecords* records, const TK_REPORTFORMULA_TERM& term, CTKReportRecordItem* self) {
  double sum = 0;
  int rowEnd = term.nRowTo < records->GetCount() ? term.nRowTo : records->GetCount();
  for (int i = term.nRowFrom < 0 ? 0 : term.nRowFrom; i < rowEnd; ++i) {
    CTKReportRecord* record = records->GetAt(i);
    if (!record) continue;
    // The end is clipped for each record, since records may hold different numbers of items.
    int columnEnd = term.nColumnTo < record->GetItemCount() ? term.nColumnTo : record->GetItemCount();
    for (int j = term.nColumnFrom < 0 ? 0 : term.nColumnFrom; j < columnEnd; ++j) {
      CTKReportRecordItem* item = record->GetItem(j);
      // The item with the formula may lie inside its own block; it is left out so that its sum
      // does not feed on itself.
      if (!item || item == self) continue;
      sum += TKReportTextToNumber(item->GetCaption(nullptr));
    }
  }
  return sum;
}

CString FormatSum(const CString& format, double sum) {
  if (format.IsEmpty() || format == u"%s") return TKFormatNumber(u"%f", sum);
  // "%d" rounds here instead of truncating: a sum of 2.7 is shown as 3, while TKFormatNumber with
  // "%d" would give 2.
  if (format == u"%d") return TKFormatNumber(u"%.0f", sum);
  return TKFormatNumber(format, sum);
}

}  // namespace

CString CTKReportRecordItem::EvaluateFormula(LPCTSTR lpszText) {
  CString text = lpszText ? lpszText : u"";
  CTKReportDataHost* host = TKGetReportDataHost(m_pControl);
  TK_REPORTFORMULA_TERM term;
  // Each term has its own sum.
  if (Extra().strFormula.Find(u"SUMSUB(") >= 0) {
    CTKReportRecords* children = m_pRecord->GetChilds();
    if (children &&
        TKParseFormulaTerm(Extra().strFormula, u"SUMSUB(", children->GetCount(), m_pRecord->GetItemCount(), &term) &&
        children->GetCount() > 0) {
      text = FormatSum(FormatString(), SumBlock(children, term, this));
      CTKReportRecordItem::SetTextColor(host->GetFormulaColor(1));
    }
  }
  CTKReportRecords* siblings = m_pRecord->GetRecords();
  // "SUM(" does not occur within "SUMSUB(", so neither keyword matches the other. When the formula
  // has both, the sibling sum replaces the text and colour of the child sum.
  if (Extra().strFormula.Find(u"SUM(") >= 0 && siblings &&
      TKParseFormulaTerm(Extra().strFormula, u"SUM(", siblings->GetCount(), m_pRecord->GetItemCount(), &term)) {
    text = FormatSum(FormatString(), SumBlock(siblings, term, this));
    CTKReportRecordItem::SetTextColor(host->GetFormulaColor(0));
  }
  return text;
}
