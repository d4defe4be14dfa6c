#include "app/views/financialrecord.h"

#include <new>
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

int CFinancialExcludeItemCheck::Compare(CTKReportColumn*, CTKReportRecordItem* pItem) {
  return GetCheckedState() - pItem->GetCheckedState();
}

CTKReportRecordItemControls* CFinancialDeleteItem::FindItemControls() {
  if (CTKReportRecordItemControls* made = CTKReportRecordItem::FindItemControls()) return made;
  CTKReportRecordItemControls* controls = MakeItemControls();
  CTKReportRecordItemControl* button = controls->AddControl(1);
  button->SetCaption(u"");
  button->SetSize(CSize(35, 0));
  button->SetAlignment(1);
  return controls;
}

CFinancialRecord::CFinancialRecord() = default;

namespace {
// The item classes of a count row by index, as MakeItems makes them.
const std::type_info* const kItemKinds[] = {&typeid(CTKReportRecordItemText),    &typeid(CTKReportRecordItemNumber),
                                            &typeid(CTKReportRecordItemNumber),  &typeid(CTKReportRecordItemText),
                                            &typeid(CFinancialExcludeItemCheck), &typeid(CFinancialDeleteItem),
                                            &typeid(CTKReportRecordItemNumber),  &typeid(CTKReportRecordItemNumber)};
constexpr int kItemCount = static_cast<int>(sizeof(kItemKinds) / sizeof(kItemKinds[0]));
}  // namespace

template <class Make>
void CFinancialRecord::MakeItems(Make&& make, CString& item, double income, double expenditure, CString& remarks,
                                 BOOL exclude, int itemId, int taskId) {
  make.template operator()<CTKReportRecordItemText>(0, std::move(item));
  make.template operator()<CTKReportRecordItemNumber>(1, income)->SetFormatString(u"%0.f");
  make.template operator()<CTKReportRecordItemNumber>(2, expenditure)->SetFormatString(u"%0.f");
  make.template operator()<CTKReportRecordItemText>(3, std::move(remarks));
  make.template operator()<CFinancialExcludeItemCheck>(4, exclude);
  make.template operator()<CFinancialDeleteItem>(5);
  make.template operator()<CTKReportRecordItemNumber>(6, static_cast<double>(taskId));
  make.template operator()<CTKReportRecordItemNumber>(7, static_cast<double>(itemId));
}

CFinancialRecord::CFinancialRecord(CString item, double income, double expenditure, CString remarks, BOOL exclude,
                                   int itemId, int taskId) {
  ReserveItems(kItemCount);
  MakeItems([this]<class T, class... Args>(
                int, Args&&... args) { return static_cast<T*>(AddItem(new T(std::forward<Args>(args)...))); },
            item, income, expenditure, remarks, exclude, itemId, taskId);
}

bool CFinancialRecord::CanRefill() const {
  if (typeid(*this) != typeid(CFinancialRecord) || m_dwRef != 1 || GetItemCount() != kItemCount) return false;
  // What the count form never gives a record: refilling would have to undo it.
  if (m_pPreviewItem || m_pChildren || IsAutomationEnabled()) return false;
  for (int i = 0; i < kItemCount; ++i) {
    const CTKReportRecordItem* held = m_arrItems[i].Get();
    if (!held || typeid(*held) != *kItemKinds[i] || held->m_dwRef != 1 || held->m_pRecord != this ||
        held->IsAutomationEnabled())
      return false;
  }
  return true;
}

bool CFinancialRecord::Refill(CString& item, double income, double expenditure, CString& remarks, BOOL exclude,
                              int itemId, int taskId) {
  if (!CanRefill()) return false;
  // Each item is ended and made again where it lies: whatever was edited,
  // ticked, drawn or pressed in it goes with the old one, and nothing is
  // freed or asked of the heap but the texts.
  MakeItems(
      [this]<class T, class... Args>(int index, Args&&... args) {
        void* place = m_arrItems[index].Get();
        static_cast<T*>(place)->~T();
        T* made = nullptr;
        try {
          made = ::new (place) T(std::forward<Args>(args)...);
        } catch (...) {
          // Only a text with links asks for memory: the record keeps a
          // live, empty item there.
          ::new (place) T();
          static_cast<T*>(place)->m_pRecord = this;
          throw;
        }
        made->m_pRecord = this;
        return made;
      },
      item, income, expenditure, remarks, exclude, itemId, taskId);
  // The record's own state as a new one has it: out of any collection and
  // any control, as its constructor leaves it.
  static const CTKReportRecord made;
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

FinancialSums SumFinancialRecords(CTKReportControl& grid) {
  FinancialSums sums;
  CTKReportRows* rows = grid.GetBodyRows();
  for (int i = 0; rows && i < rows->GetCount(); ++i) {
    CTKReportRecord* record = rows->GetAt(i)->GetRecord();
    if (!record || record->GetItemCount() < 5) continue;
    // Any state but unchecked leaves the row out.
    if (record->GetItem(4)->GetCheckedState() != 0) continue;
    if (auto* income = dynamic_cast<CTKReportRecordItemNumber*>(record->GetItem(1))) sums.income += income->GetValue();
    if (auto* spent = dynamic_cast<CTKReportRecordItemNumber*>(record->GetItem(2)))
      sums.expenditure += spent->GetValue();
  }
  return sums;
}

FinancialQuery MakeFinancialQuery(const COleDateTime& start, const COleDateTime& end, const CString& keyword,
                                  bool withItemId) {
  FinancialQuery q;
  q.sql = withItemId
              ? u"SELECT Item, income, expenditure, remarks, tasktime,task.taid,fiid FROM FINANCIAL INNER JOIN "
                u"task ON FINANCIAL.taid=task.taid where "
              : u"SELECT Item, income, expenditure, remarks, tasktime,task.taid FROM FINANCIAL INNER JOIN task ON "
                u"FINANCIAL.taid=task.taid where ";
  if (!keyword.IsEmpty()) {
    q.sql += u"Item like ? and ";
    q.values[q.count++] = CDataStore::TextValue(u"%" + EscapeLikeKeyword(keyword) + u"%");
  }
  q.sql += u"tasktime between ? and ?";
  // The time of day is dropped: both ends are midnight.
  q.values[q.count++] =
      _variant_t(DATE(COleDateTime(start.GetYear(), start.GetMonth(), start.GetDay(), 0, 0, 0)), VT_DATE);
  q.values[q.count++] = _variant_t(DATE(COleDateTime(end.GetYear(), end.GetMonth(), end.GetDay(), 0, 0, 0)), VT_DATE);
  return q;
}
