// The count form's rows: one income/expenditure item each, with the
// "exclude" check box that leaves it out of the sums, and the sums.
#pragma once

#include "platform/ado/ado.h"
#include "platform/base/oledatetime.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportpackedtext.h"
#include "toolkit/report/reportrecord.h"

class CTKReportControl;

// The "exclude" cell: a two-state check box whose text is not editable;
// sorts unchecked before checked.
class CFinancialExcludeItemCheck : public CTKReportRecordItem {
  DECLARE_SERIAL(CFinancialExcludeItemCheck)
 public:
  explicit CFinancialExcludeItemCheck(BOOL checked = FALSE);

  int Compare(CTKReportColumn* pColumn, CTKReportRecordItem* pItem) override;
};

// The "delete" cell: no text, one push button that removes the row. The
// button is made when the cell first needs it (drawn, measured, clicked),
// so the many rows never scrolled into view hold no button.
class CFinancialDeleteItem : public CTKReportRecordItem {
  DECLARE_SERIAL(CFinancialDeleteItem)
 public:
  CTKReportRecordItemControls* FindItemControls() override;
};

// Items: 0 item text, 1 income and 2 expenditure (shown "%0.f"), 3 remarks,
// 4 exclude, 5 the delete button's cell, 6 task id, 7 item id. A count form
// lists up to every income/expenditure row there is and draws a screenful:
// the record keeps the values and makes each item when it is first asked
// for (drawn, sorted by, clicked, read), so a row never looked at holds its
// record, two texts and nothing else.
class CFinancialRecord : public CTKReportRecord {
  DECLARE_SERIAL(CFinancialRecord)
 public:
  CFinancialRecord();
  // Takes the texts' values.
  CFinancialRecord(CString item, double income, double expenditure, CString remarks, BOOL exclude, int itemId,
                   int taskId);

  // Fills the record again, in place, with another row's values and leaves
  // it as the constructor above leaves a new one, out of any collection.
  // Answers false and changes nothing unless the caller's reference is the
  // only one on the record and on each item made, and the items are still
  // the eight the constructor gives.
  bool Refill(const CString& item, double income, double expenditure, const CString& remarks, BOOL exclude,
              int itemId, int taskId);

  // What the sums read, from the item when it is made, else from the value
  // it will be made from: an income or expenditure item that is not a
  // number counts 0.
  double Income() const;
  double Expenditure() const;
  // The exclude box's check state.
  int ExcludeState() const;

 protected:
  CTKReportRecordItem* MakeItem(int nIndex) override;

 private:
  void Keep(const CString& item, double income, double expenditure, const CString& remarks, BOOL exclude,
            int itemId, int taskId);
  bool CanRefill() const;
  double NumberOr(int nIndex, double value) const;

  // The values the items not made yet are made from. A text goes once its
  // item is made: the item holds it from then on.
  CTKReportPackedText m_itemText;
  CTKReportPackedText m_remarksText;
  double m_income = 0;
  double m_expenditure = 0;
  int m_itemId = 0;
  int m_taskId = 0;
  bool m_exclude = false;
};

// The sums of the rows not excluded, added in double precision (the
// stored values are single-precision, their sum need not be).
struct FinancialSums {
  double income = 0;
  double expenditure = 0;
  double Total() const { return income - expenditure; }
};
FinancialSums SumFinancialRecords(CTKReportControl& grid);

// The count form's query over [start, end] (days at midnight) with the
// keyword (matched literally, anywhere in Item) when not empty; Add's
// query also returns fiid. The statement and its bound values.
struct FinancialQuery {
  CString sql;
  _variant_t values[3];
  int count = 0;
};
FinancialQuery MakeFinancialQuery(const COleDateTime& start, const COleDateTime& end, const CString& keyword,
                                  bool withItemId);
