#include "app/views/search.h"

#include <vector>

#include "app/data/datastore.h"
#include "app/resource.h"
#include "app/views/captiontree.h"
#include "app/views/enquirysql.h"
#include "app/views/forms.h"
#include "app/views/formsapp.h"
#include "app/views/framestate.h"
#include "app/views/planthings.h"
#include "app/views/searchrecord.h"
#include "app/views/treetasks.h"
#include "platform/controls/afxcmn.h"
#include "platform/framework/afxdlg.h"
#include "platform/system/processmemory.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrow.h"
#include "toolkit/report/reportselectedrows.h"

IMPLEMENT_DYNCREATE(CSearchDoc, CDocument)
IMPLEMENT_DYNCREATE(CSearchFrame, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CSearchView, CFormView)

namespace {

// A bound cell's value as a 32-bit integer; false when it holds none.
bool ItemInt(CTKReportRecord* record, int index, int& value) {
  CTKReportRecordItem* item = record->GetItem(index);
  if (auto* v = dynamic_cast<CTKReportRecordItemVariant*>(item)) {
    const COleVariant var = v->GetValue();
    if (var.vt == VT_I4) {
      value = var.lVal;
      return true;
    }
    if (var.vt == VT_I2) {
      value = var.iVal;
      return true;
    }
    if (var.vt == VT_UI1) {
      value = var.bVal;
      return true;
    }
    return false;
  }
  if (auto* n = dynamic_cast<CTKReportRecordItemNumber*>(item)) {
    value = static_cast<int>(n->GetValue());
    return true;
  }
  return false;
}

}  // namespace

void OpenTaskFormFor(int taskId, int tasktype) {
  CFrameState* frame = MainFrameState();
  CFormsApp* app = FormsApp();
  if (!frame || !app || ActivateOpenTaskView(taskId)) return;
  if (tasktype != 1 && tasktype != 2) return;
  frame->SetOpeningTask(1);
  app->OpenExistingTaskForm(tasktype == 2);
  frame->SetOpeningTask(0);
}

BOOL MakeTaskWorkCurrent(int taskId, bool* refused) {
  if (refused) *refused = false;
  CFrameState* frame = MainFrameState();
  if (!frame) return FALSE;
  _RecordsetPtr rs(u"ADODB.Recordset");
  if (!AppDataStore().OpenRecordset(
          u"select things.tid,workname,starttime from task inner join things on task.tid=things.tid where taid=?",
          {_variant_t(static_cast<long>(taskId))}, rs)) {
    if (refused) *refused = true;
    return FALSE;
  }
  BOOL found = FALSE;
  try {
    if (!rs->GetadoEOF()) {
      FieldsPtr f = rs->GetFields();
      const _variant_t tid = f->GetItem(_variant_t(0L))->GetValue();
      const _variant_t start = f->GetItem(_variant_t(2L))->GetValue();
      if (tid.vt != VT_NULL && start.vt == VT_DATE) {
        frame->SetCurrentWorkId(static_cast<long>(tid));
        frame->SetCurrentWorkText(
            WorkNameFromStored(FieldText(f->GetItem(_variant_t(1L))->GetValue()), COleDateTime(start)));
        // The work tree shows the work that is now current: the task's item,
        // or the work's when the tree's filter hides the task.
        if (!SelectTaskInWorkTree(*frame, frame->CurrentWorkId(), taskId)) SelectWorkInWorkTree(*frame, frame->CurrentWorkId());
        found = TRUE;
      }
    }
  } catch (const _com_error&) {
    found = FALSE;
  }
  CloseIfOpen(rs);
  return found;
}

BOOL CSearchDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  if (CFrameState* frame = MainFrameState()) SetTitle(frame->EnquiryKeyword());
  return TRUE;
}

CSearchFrame::CSearchFrame() : m_nResidentBefore(pv::ProcessResidentMemory()) {}

// The frame goes last, after its view and the view's grid with every row:
// the rows' regions are gone with the grid; what the form left in the heap
// lies below what the session made after it, where the heap would keep it
// for the rest of the session.
CSearchFrame::~CSearchFrame() { pv::GiveBackFreedMemory(m_nResidentBefore); }

BOOL CSearchFrame::Create(LPCTSTR cls, LPCTSTR name, DWORD style, const RECT& rect, CMDIFrameWnd* parent,
                          CCreateContext* context) {
  return CreateChildFrame(this, cls, name, style, rect, parent, context);
}

BEGIN_MESSAGE_MAP(CSearchView, CFormView)
ON_NOTIFY(NM_DBLCLK, IDC_SEARCH_RESULTS, OnResultDblClk)
END_MESSAGE_MAP()

CSearchView::CSearchView() : CFormView(IDD) {}

CSearchView::~CSearchView() {
  if (m_pRecordset) CloseIfOpen(m_pRecordset);
}

void CSearchView::DoDataExchange(CDataExchange* pDX) {
  CFormView::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SEARCH_RESULTS, m_wndResults);
}

BOOL CSearchView::BuildEnquirySql(const CString& range, const CString& keyword) {
  if (m_pRecordset) CloseIfOpen(m_pRecordset);
  m_pRecordset = _RecordsetPtr(u"ADODB.Recordset");
  const EnquiryStatement st = MakeEnquiryStatement(range, keyword);
  if (st.sql.IsEmpty()) {
    ::MessageBoxW(m_hWnd, EnquiryRefusal(range, keyword), u"Prompt", MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  // Read once, front to back, straight from the file (ListResults).
  return AppDataStore().OpenForwardRecordset(st.sql, {st.value}, m_pRecordset) ? TRUE : FALSE;
}

void CSearchView::ListResults() {
  try {
    FieldsPtr fields = m_pRecordset->GetFields();
    const long count = fields->GetCount();
    // A field shows the current row's value: each is looked up once.
    std::vector<FieldPtr> fieldList;
    for (long i = 0; i < count; ++i) {
      fieldList.push_back(fields->GetItem(_variant_t(i)));
      const _bstr_t name = fieldList.back()->GetName();
      const char16_t* caption = name;
      // One column per field, captioned with its name. The ids and the task
      // type stay in the records, out of sight.
      m_wndResults.AddColumn(new CTKReportColumn(static_cast<int>(i), caption ? caption : u"", 100, TRUE, -1, TRUE,
                                                 i >= kHiddenIds ? TRUE : FALSE));
    }
    // The row's values, read into variants kept from row to row; a search
    // record keeps them compactly and makes its items when they are first
    // asked for (a screenful is drawn of up to every task listed).
    std::vector<VARIANT> values(static_cast<std::size_t>(count));
    for (VARIANT& value : values) VariantInit(&value);
    struct Cleared {
      std::vector<VARIANT>& values;
      ~Cleared() {
        for (VARIANT& value : values) VariantClear(&value);
      }
    } cleared{values};
    for (; !m_pRecordset->GetadoEOF(); m_pRecordset->MoveNext()) {
      bool kept = true;
      for (long i = 0; i < count; ++i) {
        VARIANT& value = values[static_cast<std::size_t>(i)];
        VariantClear(&value);
        const HRESULT hr = fieldList[static_cast<std::size_t>(i)]->get_Value(&value);
        if (FAILED(hr)) _com_issue_error(hr);
        kept = kept && CSearchRecord::Keeps(value);
      }
      if (kept) {
        m_wndResults.AddRecord(new CSearchRecord(values.data(), static_cast<int>(count)));
        continue;
      }
      // A value of a rare kind: the row's items are made now, each taking
      // its value over.
      auto record = CTKRefPtr<CTKReportRecord>::Adopt(new CTKReportRecord);
      record->ReserveItems(static_cast<int>(count));
      for (VARIANT& value : values) {
        auto item = CTKRefPtr<CTKReportRecordItemVariant>::Adopt(new CTKReportRecordItemVariant);
        item->m_oleValue.Attach(value);
        record->AddItem(std::move(item));
      }
      m_wndResults.AddRecord(record.Detach());  // the grid takes the reference
    }
  } catch (const _com_error& e) {
    // Said, and the rows read so far stay listed.
    ShowTreeError(m_hWnd, e);
  }
  // The records are all the form needs from now on: a sort and the double
  // click read them, and the results are never read again.
  CloseIfOpen(m_pRecordset);
  m_pRecordset = nullptr;
  m_wndResults.RebuildRows();
}

void CSearchView::OnInitialUpdate() {
  CFormView::OnInitialUpdate();
  CFrameState* frame = MainFrameState();
  const CString range = frame ? frame->EnquiryRange() : CString();
  const CString keyword = frame ? frame->EnquiryKeyword() : CString();
  if (BuildEnquirySql(range, keyword)) ListResults();
  SetDlgItemText(IDC_SEARCH_HEADING, CString(u"\u67e5\u8be2\u7ed3\u679c:") + keyword);
}

void CSearchView::OnResultDblClk(NMHDR* pNMHDR, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  if (!pNMHDR) return;
  CTKReportSelectedRows* selected = m_wndResults.GetSelectedRows();
  CTKReportRow* row = selected && selected->GetCount() > 0 ? selected->GetAt(0) : nullptr;
  if (!row || !row->GetRecord()) return;
  CTKReportRecord* record = row->GetRecord();
  int taskId = 0, workId = 0, tasktype = 0;
  ItemInt(record, 0, taskId);
  ItemInt(record, 1, workId);
  ItemInt(record, 2, tasktype);
  CFrameState* frame = MainFrameState();
  if (!frame) return;
  frame->SetRecordId(taskId);
  // The task's own work becomes the current one (the form's heading, and
  // the work later commands act on), selected in the work tree with it.
  // Refused (another program's lock: the store said so), nothing more is
  // tried: the task's form would only be refused and told again.
  bool refused = false;
  if (!MakeTaskWorkCurrent(taskId, &refused)) {
    if (refused) return;
    SelectTaskInWorkTree(*frame, workId, taskId);
  }
  SelectTaskInDateTree(*frame, taskId);
  OpenTaskFormFor(taskId, tasktype);
}

const char16_t* const kEnquiryRanges[8] = {u"tasktitle",
                                           u"personnel",
                                           u"place",
                                           u"Task RemindDate,like:20120205",
                                           u"brief",
                                           u"filename",
                                           u"Remind RemindDate,like:20120205",
                                           u"content"};

