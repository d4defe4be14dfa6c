#include "app/views/financial.h"

#include <string>
#include <utility>
#include <vector>

#include "app/data/datastore.h"
#include "app/resource.h"
#include "app/views/captiontree.h"
#include "app/views/financialrecord.h"
#include "app/views/forms.h"
#include "app/views/framestate.h"
#include "app/views/search.h"
#include "app/views/treetasks.h"
#include "platform/system/processmemory.h"
#include "toolkit/common/refptr.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportitemcontrols.h"
#include "toolkit/report/reportrecords.h"
#include "toolkit/report/reportrow.h"
#include "toolkit/report/reportrows.h"
#include "toolkit/report/reportselectedrows.h"

IMPLEMENT_DYNCREATE(CFinancialDoc, CDocument)
IMPLEMENT_DYNCREATE(CFinancialFrame, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CFinancialView, CFormView)

namespace {

// The in-cell button notification: the item block and the button.
struct ItemButtonNotify : ReportItemNotify {
  CTKReportRecordItemControl* pItemControl;
};

double FieldDouble(const _variant_t& v) {
  _variant_t d;
  if (v.vt == VT_NULL || v.vt == VT_EMPTY || FAILED(VariantChangeType(&d, &v, 0, VT_R8))) return 0;
  return d.dblVal;
}

int FieldInt(const _variant_t& v) {
  _variant_t d;
  if (v.vt == VT_NULL || v.vt == VT_EMPTY || FAILED(VariantChangeType(&d, &v, 0, VT_I4))) return 0;
  return d.lVal;
}

}  // namespace

BOOL CFinancialDoc::OnNewDocument() { return CDocument::OnNewDocument(); }

CFinancialFrame::CFinancialFrame() : m_nResidentBefore(pv::ProcessResidentMemory()) {}

// The frame goes last, after its view and the view's grid with every row:
// the rows' regions are gone with the grid; what the form left in the heap
// lies below what the session made after it, where the heap would keep it
// for the rest of the session.
CFinancialFrame::~CFinancialFrame() { pv::GiveBackFreedMemory(m_nResidentBefore); }

BOOL CFinancialFrame::Create(LPCTSTR cls, LPCTSTR name, DWORD style, const RECT& rect, CMDIFrameWnd* parent,
                             CCreateContext* context) {
  return CreateChildFrame(this, cls, name, style, rect, parent, context);
}

BEGIN_MESSAGE_MAP(CFinancialView, CFormView)
ON_BN_CLICKED(IDC_COUNT_SEARCH, OnSearch)
ON_BN_CLICKED(IDC_COUNT_ADD, OnAdd)
ON_BN_CLICKED(IDC_COUNT_CLEAR, OnClear)
ON_NOTIFY(TK_NM_REPORT_ITEMBUTTONCLICK, IDC_COUNT_ITEMS, OnItemButtonClick)
ON_NOTIFY(TK_NM_REPORT_CHECKED, IDC_COUNT_ITEMS, OnExcludeChecked)
ON_NOTIFY(TK_NM_REPORT_CHAR, IDC_COUNT_ITEMS, OnItemsChar)
ON_NOTIFY(NM_DBLCLK, IDC_COUNT_ITEMS, OnItemDblClk)
END_MESSAGE_MAP()

CFinancialView::CFinancialView()
    : CFormView(IDD), m_start(COleDateTime::GetCurrentTime()), m_end(COleDateTime::GetCurrentTime()) {}

CFinancialView::~CFinancialView() {
  if (m_pRecordset) CloseIfOpen(m_pRecordset);
}

void CFinancialView::DoDataExchange(CDataExchange* pDX) {
  CFormView::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_COUNT_INCOME, m_fIncome);
  DDX_Text(pDX, IDC_COUNT_EXPENDITURE, m_fExpenditure);
  DDX_Text(pDX, IDC_COUNT_TOTAL, m_fTotal);
  DDX_Control(pDX, IDC_COUNT_ITEMS, m_wndItems);
  DDX_DateTimeCtrl(pDX, IDC_COUNT_START, m_start);
  DDX_DateTimeCtrl(pDX, IDC_COUNT_END, m_end);
  DDX_Text(pDX, IDC_COUNT_KEYWORD, m_strKeyword);
}

void CFinancialView::OnInitialUpdate() {
  CFormView::OnInitialUpdate();
  if (m_bColumnsMade) return;
  m_bColumnsMade = true;
  struct Column {
    int index;
    const char16_t* caption;
    int width;
    int alignment;
  };
  const Column columns[] = {
      {0, u"expenditure item", 200, -1}, {1, u"income", 70, 1},  {2, u"expenditure", 70, 1}, {3, u"remarks", 150, -1},
      {4, u"exclude", 80, -1},           {5, u"delete", 80, -1}, {6, u"taid", 0, -1},        {7, u"fiid", 0, -1}};
  for (const Column& c : columns) {
    auto* column = m_wndItems.AddColumn(new CTKReportColumn(c.index, c.caption, c.width, TRUE, -1, TRUE, TRUE));
    if (c.alignment >= 0) column->SetAlignment(c.alignment);
    if (c.index == 4) column->SetAlignment(0x200000);
    if (c.index >= 6) column->SetVisible(FALSE);
  }
}

void CFinancialView::RemoveAllRows(std::vector<CTKRefPtr<CTKReportRecord>>* kept) {
  CTKReportRecords* records = m_wndItems.GetRecords();
  if (!records || records->GetCount() == 0) return;
  // Every row goes: the records leave their collection at once, and the
  // rebuild releases the rows (and with them what nothing else holds) in
  // the order they lie in memory. One at a time, each removal would
  // renumber all the rows after it.
  if (kept) {
    // The collection's references move to `kept`, in the order the records
    // were listed: a Search fills them again in the order it reads its rows.
    kept->reserve(static_cast<std::size_t>(records->GetCount()));
    records->TakeFlagged(std::vector<char>(static_cast<std::size_t>(records->GetCount()), 1), *kept);
  }
  records->RemoveAll();
  m_wndItems.RebuildRows();
}

void CFinancialView::ListItems(bool withItemId) {
  if (m_pRecordset) CloseIfOpen(m_pRecordset);
  m_pRecordset = _RecordsetPtr(u"ADODB.Recordset");
  // Search lists anew. The records of the rows it removes are filled again
  // with the rows it reads, where nothing else holds them, rather than freed
  // and made again: freeing a row's blocks costs about what making them does.
  std::vector<CTKRefPtr<CTKReportRecord>> spare;
  if (!withItemId) RemoveAllRows(&spare);
  std::size_t reused = 0;
  auto add = [&](CString& item, double income, double expenditure, CString& remarks, int fiid, int taid) {
    for (; reused < spare.size(); ++reused) {
      auto* record = dynamic_cast<CFinancialRecord*>(spare[reused].Get());
      if (record && record->Refill(item, income, expenditure, remarks, FALSE, fiid, taid)) {
        // The form's reference goes to the grid's collection.
        m_wndItems.AddRecord(spare[reused++].Detach());
        return;
      }
      spare[reused] = nullptr;  // held elsewhere: it goes, a new one comes
    }
    m_wndItems.AddRecord(
        new CFinancialRecord(std::move(item), income, expenditure, std::move(remarks), FALSE, fiid, taid));
  };
  UpdateData(TRUE);
  const FinancialQuery q = MakeFinancialQuery(m_start, m_end, m_strKeyword, withItemId);
  // The rows are read once, front to back, straight from the file: a copy
  // of them all beside the grid's would double the form's peak.
  const int opened =
      q.count == 3 ? AppDataStore().OpenForwardRecordset(q.sql, {q.values[0], q.values[1], q.values[2]}, m_pRecordset)
                   : AppDataStore().OpenForwardRecordset(q.sql, {q.values[0], q.values[1]}, m_pRecordset);
  if (!opened) return;  // shown by the store
  try {
    // A field shows the current row's value: each is looked up once, and
    // the texts are read into one buffer kept from row to row, so a row's
    // text costs one allocation, its own.
    FieldsPtr f = m_pRecordset->GetFields();
    const FieldPtr itemField = f->GetItem(_variant_t(0L)), incomeField = f->GetItem(_variant_t(1L)),
                   spentField = f->GetItem(_variant_t(2L)), remarksField = f->GetItem(_variant_t(3L)),
                   taskField = f->GetItem(_variant_t(5L));
    const FieldPtr idField = withItemId ? f->GetItem(_variant_t(6L)) : FieldPtr();
    std::u16string buffer;
    for (; !m_pRecordset->GetadoEOF(); m_pRecordset->MoveNext()) {
      CString item(FieldTextInto(itemField, buffer));
      // The columns are single precision; the sums are not.
      const double income = static_cast<float>(FieldDouble(incomeField->GetValue()));
      const double expenditure = static_cast<float>(FieldDouble(spentField->GetValue()));
      CString remarks(FieldTextInto(remarksField, buffer));
      const int taid = FieldInt(taskField->GetValue());
      const int fiid = idField ? FieldInt(idField->GetValue()) : 0;
      add(item, income, expenditure, remarks, fiid, taid);
    }
  } catch (const _com_error& e) {
    // Said, and the rows read so far stay listed.
    ShowTreeError(m_hWnd, e);
  }
  CloseIfOpen(m_pRecordset);
  // Records left over go in the order they were made.
  for (; reused < spare.size(); ++reused) spare[reused] = nullptr;
  m_wndItems.RebuildRows();
  RecalcTotals();
}

void CFinancialView::OnSearch() { ListItems(false); }

void CFinancialView::OnAdd() { ListItems(true); }

void CFinancialView::OnClear() {
  RemoveAllRows();
  RecalcTotals();
}

void CFinancialView::RecalcTotals() {
  const FinancialSums sums = SumFinancialRecords(m_wndItems);
  m_dIncome = sums.income;
  m_dExpenditure = sums.expenditure;
  m_fIncome = static_cast<float>(sums.income);
  m_fExpenditure = static_cast<float>(sums.expenditure);
  m_fTotal = static_cast<float>(sums.Total());
  UpdateData(FALSE);
}

void CFinancialView::OnItemButtonClick(NMHDR* pNMHDR, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  auto* notify = reinterpret_cast<ItemButtonNotify*>(pNMHDR);
  if (!notify || !notify->pRow || !notify->pItem || !notify->pItemControl) return;
  CTKReportRecordItemControls* controls = notify->pItem->GetItemControls();
  if (!controls || controls->GetSize() == 0 || controls->GetAt(0) != notify->pItemControl) return;
  m_wndItems.RemoveRowEx(notify->pRow, TRUE);
  m_wndItems.SetFocus();
  RecalcTotals();
}

void CFinancialView::OnExcludeChecked(NMHDR* pNMHDR, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  auto* notify = reinterpret_cast<ReportItemNotify*>(pNMHDR);
  if (!notify || !notify->pItem || !notify->pItem->GetRecord()) return;
  RecalcTotals();
}

void CFinancialView::OnItemsChar(NMHDR* pNMHDR, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  const auto* nm = reinterpret_cast<const NMCHAR*>(pNMHDR);
  if (!nm || nm->ch != VK_SPACE) return;
  // Space ticks the focused row's exclude box wherever in the row the focus
  // is; on the box's own cell the box toggles itself.
  CTKReportColumn* focusedColumn = m_wndItems.GetFocusedColumn();
  if (focusedColumn && focusedColumn->GetItemIndex() == kExcludeItem) return;
  CTKReportRow* row = m_wndItems.GetFocusedRow();
  CTKReportRecord* record = row ? row->GetRecord() : nullptr;
  if (!record || record->GetItemCount() <= kExcludeItem) return;
  record->GetItem(kExcludeItem)->ToggleCheckState();
  m_wndItems.RedrawControl();
  RecalcTotals();
}

void CFinancialView::OnItemDblClk(NMHDR* pNMHDR, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  if (!pNMHDR) return;
  CTKReportSelectedRows* selected = m_wndItems.GetSelectedRows();
  CTKReportRow* row = selected && selected->GetCount() > 0 ? selected->GetAt(0) : nullptr;
  if (!row || !row->GetRecord()) return;
  auto* id = dynamic_cast<CTKReportRecordItemNumber*>(row->GetRecord()->GetItem(6));
  if (!id) return;
  const int taskId = static_cast<int>(id->GetValue());
  CFrameState* frame = MainFrameState();
  if (!frame) return;
  frame->SetRecordId(taskId);
  SelectTaskInDateTree(*frame, taskId);
  // The form opens under the task's own work, not the last one pointed at;
  // refused (told by the store), it is not tried, to be told again.
  bool refused = false;
  MakeTaskWorkCurrent(taskId, &refused);
  if (refused) return;
  OpenTaskFormFor(taskId, 1);
}
