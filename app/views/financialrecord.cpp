/*
 * Keeps each count row as packed texts and plain numbers, and makes a cell's item object when the
 * grid asks for it. Once made, the item is the authority for its cell, so sums read it first and
 * fall back on the kept value. A new search builds its statement here and pours the rows it reads
 * into the old records through Refill, where nothing else holds them; otherwise the form makes new
 * ones. Both ways go through Keep, which puts a record back to having no items made.
 */
#include "app/views/financialrecord.h"

#include <typeinfo>
#include <utility>

#include "app/data/datastore.h"
#include "app/views/enquirysql.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportitemcontrols.h"
#include "toolkit/report/reportrow.h"
#include "toolkit/report/reportrows.h"

IMPLEMENT_SERIAL(CFinancialExcludeItemCheck, CTKReportRecordItem, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CFinancialDeleteItem, CTKReportRecordItem, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CFinancialRecord, CTKReportRecord, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

CFinancialExcludeItemCheck::CFinancialExcludeItemCheck(BOOL checked) {
  SetHasCheckbox(TRUE, FALSE);
  SetChecked(checked);
  // The box toggles by a click or Space; there is no text to edit beside it.
  SetEditTextWithCheckbox(FALSE);
}

// Unchecked sorts before checked: 0 against 1 gives -1, equal states give 0.
int CFinancialExcludeItemCheck::Compare(CTKReportColumn*, CTKReportRecordItem* pItem) {
  return GetCheckedState() - pItem->GetCheckedState();
}

// The button is added at the first request; later requests find the block already made and return
// it, so a cell never gets a second button. The form recognises a press by comparing the pressed
// control with the first one in this block.
CTKReportRecordItemControls* CFinancialDeleteItem::FindItemControls() {
  if (CTKReportRecordItemControls* made = CTKReportRecordItem::FindItemControls()) return made;
  CTKReportRecordItemControls* controls = MakeItemControls();
  CTKReportRecordItemControl* button = controls->AddControl(1);
  button->SetCaption(u"");
  button->SetSize(CSize(35, 0));
  button->SetAlignment(1);
  return controls;
}

// IMPLEMENT_SERIAL needs it: the object is created empty before its contents are read.
CFinancialRecord::CFinancialRecord() = default;

namespace {
// The item classes of a count row by index, as MakeItem makes them.
const std::type_info* const kItemKinds[] = {&typeid(CTKReportRecordItemText),    &typeid(CTKReportRecordItemNumber),
                                            &typeid(CTKReportRecordItemNumber),  &typeid(CTKReportRecordItemText),
                                            &typeid(CFinancialExcludeItemCheck), &typeid(CFinancialDeleteItem),
                                            &typeid(CTKReportRecordItemNumber),  &typeid(CTKReportRecordItemNumber)};
constexpr int kItemCount = static_cast<int>(sizeof(kItemKinds) / sizeof(kItemKinds[0]));

// Only the display is rounded: 12.75 shows as 13, while GetValue, and so the sums, still give
// 12.75.
CTKReportRecordItemNumber* ShownWhole(double value) {
  auto* number = new CTKReportRecordItemNumber(value);
  number->SetFormatString(u"%0.f");
  return number;
}
}  // namespace

CFinancialRecord::CFinancialRecord(CString item, double income, double expenditure, CString remarks, BOOL exclude,
                                   int itemId, int taskId) {
  Keep(item, income, expenditure, remarks, exclude, itemId, taskId);
}

void CFinancialRecord::Keep(const CString& item, double income, double expenditure, const CString& remarks,
                            BOOL exclude, int itemId, int taskId) {
  // A record filled again writes over its texts' blocks where they fit;
  // otherwise both texts are made before anything changes.
  if (m_itemText.Fits(item.View()) && m_remarksText.Fits(remarks.View())) {
    DeferItems(kItemCount);
    m_itemText.Overwrite(item.View());
    m_remarksText.Overwrite(remarks.View());
  } else {
    // Making a text may run out of memory; thrown here, that leaves the record with its old values
    // and items.
    CTKReportPackedText itemText(item.View()), remarksText(remarks.View());
    DeferItems(kItemCount);
    m_itemText = std::move(itemText);
    m_remarksText = std::move(remarksText);
  }
  m_income = income;
  m_expenditure = expenditure;
  m_exclude = exclude != FALSE;
  m_itemId = itemId;
  m_taskId = taskId;
}

// Index 6 is the task and 7 the item, the reverse of the constructor's order; the form's double
// click reads the task from 6.
CTKReportRecordItem* CFinancialRecord::MakeItem(int nIndex) {
  // A text's value moves into its item.
  auto text = [](CTKReportPackedText& kept) {
    // The text is copied out before its packed block is emptied. From then on the item alone holds
    // it, so making the same item again without a Keep between would give an empty text.
    auto* made = new CTKReportRecordItemText(CString(kept.View()));
    kept = CTKReportPackedText();
    return made;
  };
  switch (nIndex) {
    case 0: return text(m_itemText);
    case 1: return ShownWhole(m_income);
    case 2: return ShownWhole(m_expenditure);
    case 3: return text(m_remarksText);
    case 4: return new CFinancialExcludeItemCheck(m_exclude ? TRUE : FALSE);
    case 5: return new CFinancialDeleteItem;
    case 6: return new CTKReportRecordItemNumber(static_cast<double>(m_taskId));
    case 7: return new CTKReportRecordItemNumber(static_cast<double>(m_itemId));
    default: return nullptr;
  }
}

// A made item may have been edited since, so it wins over the kept value: 20 kept and 25 typed
// gives 25. A made item that isn't a number counts as 0.
double CFinancialRecord::NumberOr(int nIndex, double value) const {
  CTKReportRecordItem* made = MadeItem(nIndex);
  if (!made) return value;
  auto* number = dynamic_cast<CTKReportRecordItemNumber*>(made);
  return number ? number->GetValue() : 0;
}

double CFinancialRecord::Income() const { return NumberOr(1, m_income); }

double CFinancialRecord::Expenditure() const { return NumberOr(2, m_expenditure); }

// A tick changes the made item and not m_exclude, which holds just the state the row was filled
// with.
int CFinancialRecord::ExcludeState() const {
  CTKReportRecordItem* made = MadeItem(4);
  return made ? made->GetCheckedState() : m_exclude ? 1 : 0;
}

// The single reference allowed is the caller's own. Class tests are exact, since a derived record
// or item could carry state that a refill wouldn't reset.
bool CFinancialRecord::CanRefill() const {
  if (typeid(*this) != typeid(CFinancialRecord) || m_dwRef != 1 || GetItemCount() != kItemCount) return false;
  // What the count form never gives a record: refilling would have to undo it.
  if (m_pPreviewItem || m_pChildren || IsAutomationEnabled()) return false;
  // Items not yet made can't be held elsewhere and pass.
  for (int i = 0; i < kItemCount; ++i) {
    const CTKReportRecordItem* held = MadeItem(i);
    if (held && (typeid(*held) != *kItemKinds[i] || held->m_dwRef != 1 || held->m_pRecord != this ||
                 held->IsAutomationEnabled()))
      return false;
  }
  return true;
}

// On FALSE the record and the texts passed in are untouched, so the caller can still build a new
// record from them.
bool CFinancialRecord::Refill(const CString& item, double income, double expenditure, const CString& remarks,
                              BOOL exclude, int itemId, int taskId) {
  if (!CanRefill()) return false;
  // The items made go with whatever was edited, ticked, drawn or pressed in
  // them; the new values make new ones when asked for.
  Keep(item, income, expenditure, remarks, exclude, itemId, taskId);
  // The record's own state as a new one has it: out of any collection and
  // any control, as its constructor leaves it.
  static const CTKReportRecord made;
  // Taken from a freshly constructed base record, kept for all calls, so these values follow the
  // base constructor's defaults.
  m_pControl = made.m_pControl;
  m_pRecords = made.m_pRecords;
  m_bExpanded = made.m_bExpanded;
  m_bEditable = made.m_bEditable;
  m_bVisible = made.m_bVisible;
  m_bLocked = made.m_bLocked;
  m_bSelected = made.m_bSelected;
  m_nRowHeight = made.m_nRowHeight;
  m_nIndex = made.m_nIndex;
  m_pBookmark.reset();
  return true;
}

// Walks the body rows, not the records, so a record without a row there adds nothing. Rows of 100
// income, 30.5 expenditure and a ticked 50 income give 100 and 30.5.
FinancialSums SumFinancialRecords(CTKReportControl& grid) {
  FinancialSums sums;
  CTKReportRows* rows = grid.GetBodyRows();
  for (int i = 0; rows && i < rows->GetCount(); ++i) {
    CTKReportRecord* record = rows->GetAt(i)->GetRecord();
    // Rows without a record are passed over, as are records too short to have the exclude box at
    // index 4.
    if (!record || record->GetItemCount() < 5) continue;
    // A count row is read without making its items.
    if (auto* row = dynamic_cast<CFinancialRecord*>(record)) {
      if (row->ExcludeState() != 0) continue;
      sums.income += row->Income();
      sums.expenditure += row->Expenditure();
      continue;
    }
    // Any state but unchecked leaves the row out.
    if (record->GetItem(4)->GetCheckedState() != 0) continue;
    // In other records, a cell that isn't a number adds nothing.
    if (auto* income = dynamic_cast<CTKReportRecordItemNumber*>(record->GetItem(1))) sums.income += income->GetValue();
    if (auto* spent = dynamic_cast<CTKReportRecordItemNumber*>(record->GetItem(2)))
      sums.expenditure += spent->GetValue();
  }
  return sums;
}

// Values must be added in the order of their question marks: keyword if given, then start, then
// end. The caller tells the two forms apart by the count, 3 or 2.
FinancialQuery MakeFinancialQuery(const COleDateTime& start, const COleDateTime& end, const CString& keyword,
                                  bool withItemId) {
  FinancialQuery q;
  // fiid comes last, so columns 0 to 5 have the same positions in both statements.
  q.sql = withItemId
              ? u"SELECT Item, income, expenditure, remarks, tasktime,task.taid,fiid FROM FINANCIAL INNER JOIN "
                u"task ON FINANCIAL.taid=task.taid where "
              : u"SELECT Item, income, expenditure, remarks, tasktime,task.taid FROM FINANCIAL INNER JOIN task ON "
                u"FINANCIAL.taid=task.taid where ";
  if (!keyword.IsEmpty()) {
    // The outer percent signs are added after escaping, so they stay wildcards and the keyword may
    // stand anywhere in Item.
    q.sql += u"Item like ? and ";
    q.values[q.count++] = CDataStore::TextValue(u"%" + EscapeLikeKeyword(keyword) + u"%");
  }
  // A start of 5 March 14:30 becomes 5 March 0:00, so a task at 9:00 that day is still found.
  q.sql += u"tasktime between ? and ?";
  // The time of day is dropped: both ends are midnight.
  q.values[q.count++] =
      _variant_t(DATE(COleDateTime(start.GetYear(), start.GetMonth(), start.GetDay(), 0, 0, 0)), VT_DATE);
  q.values[q.count++] = _variant_t(DATE(COleDateTime(end.GetYear(), end.GetMonth(), end.GetDay(), 0, 0, 0)), VT_DATE);
  return q;
}
