#include "app/views/taskform.h"

#include "app/views/captiontree.h"

#include <utility>
#include <vector>

#include "platform/framework/afxdlg.h"
#include "platform/framework/afxframe.h"
#include "platform/window/sessionend.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportinplaceedit.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrecorditem.h"
#include "toolkit/report/reportrow.h"
#include "toolkit/report/reportrows.h"

IMPLEMENT_DYNAMIC(CTaskFormView, CFormView)
IMPLEMENT_DYNAMIC(CTaskFormDoc, CDocument)

namespace {
// Posted by RetypeCellLater: the refused cell's editor opens again.
constexpr UINT kRetypeCellMessage = WM_APP + 0x2a31;
}  // namespace

BEGIN_MESSAGE_MAP(CTaskFormView, CFormView)
ON_WM_DESTROY()
ON_MESSAGE(kRetypeCellMessage, OnRetypeCell)
END_MESSAGE_MAP()

void CTaskFormView::DoDataExchange(CDataExchange* pDX) {
  CFormView::DoDataExchange(pDX);
  // A refused field throws out of the exchange: the flag is put back then too.
  struct Restore {
    bool& flag;
    bool was;
    ~Restore() { flag = was; }
  } filling{m_bFilling, m_bFilling}, exchanging{m_bExchanging, m_bExchanging};
  m_bFilling = !pDX->m_bSaveAndValidate;
  m_bExchanging = true;
  ExchangeFields(pDX);
}

void CTaskFormView::NoteNewTaskRefused() {
  m_bNewTaskRefused = AppDataStore().IsReadOnly();
  m_bNewTaskHeld = AppDataStore().LastFailureWasHeld();
}

int CTaskFormView::InsertNewTask(const std::function<int()>& insert) {
  CDataStore& store = AppDataStore();
  struct Shown {
    CDataStore& store;
    ~Shown() { store.SetHeldFailureShown(true); }
  } restore{store};
  store.SetHeldFailureShown(m_bRetryingNewTask);
  const int id = insert();
  if (id <= 0) NoteNewTaskRefused();
  return id;
}

void CTaskFormView::RetryHeldNewTask() {
  if (HasStoredTask() || !m_bNewTaskHeld || m_bFilling || m_bExchanging || m_bStoring) return;
  // The box telling a refusal takes the focus: that leave tries nothing more.
  const bool storing = std::exchange(m_bStoring, true);
  m_bNewTaskHeld = false;  // set again by a refusal
  m_bRetryingNewTask = true;
  OnTitleChange();
  m_bRetryingNewTask = false;
  m_bStoring = storing;
}

bool CTaskFormView::NoteTyping() {
  if (m_bFilling) return false;
  m_bEdited = true;
  return true;
}

BOOL CTaskFormView::StoreFields(bool relabel) {
  const bool storing = std::exchange(m_bStoring, true);
  const BOOL stored = StoreTask(relabel);
  m_bStoring = storing;
  if (!stored) return FALSE;
  m_bEdited = false;
  return TRUE;
}

void CTaskFormView::CommitGridEdits() {
  // Gathered first: what an applied cell sets off may change the children.
  std::vector<HWND> grids;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (dynamic_cast<CTKReportControl*>(CWnd::FromHandlePermanent(child))) grids.push_back(child);
  for (HWND grid : grids)
    if (auto* control = dynamic_cast<CTKReportControl*>(CWnd::FromHandlePermanent(grid))) control->CommitEdit();
}

bool CTaskFormView::MayClose() {
  const HWND typedIn = ::GetFocus();
  m_refusedGrid = nullptr;
  CommitGridEdits();
  HWND keep = std::exchange(m_refusedGrid, nullptr);
  if (pv::SessionEnding()) return true;
  // One refusal told at a time: the fields wait for the cell's correction.
  if (!keep || !::IsWindow(keep)) keep = StoreFieldsBeforeClose(typedIn);
  if (!keep) return true;
  // Shown among the other forms (Close All, Exit), on the refused cell or
  // field.
  if (CFrameWnd* frame = GetParentFrame()) frame->ActivateFrame();
  ::SetFocus(keep);
  return false;
}

HWND CTaskFormView::StoreFieldsBeforeClose(HWND typedIn) {
  if (!m_bEdited || m_bFilling || m_bExchanging || m_bStoring) return nullptr;
  const auto keep = [&] {
    if (typedIn && ::IsChild(m_hWnd, typedIn)) return typedIn;
    const HWND first = ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE);
    return first ? first : m_hWnd;
  };
  if (!HasStoredTask() && m_bNewTaskHeld) {
    // The title's task was refused by another program's lock: tried once
    // more before the form goes, and kept open on it while still held.
    RetryHeldNewTask();
    if (!HasStoredTask()) return m_bNewTaskHeld ? keep() : nullptr;
  }
  if (!HasStoredTask()) return nullptr;
  if (!UpdateData(TRUE)) return nullptr;
  if (StoreFields(true)) return nullptr;
  if (!AppDataStore().LastFailureWasHeld()) {
    // Refused for good, and told: the form goes without trying again.
    m_bEdited = false;
    return nullptr;
  }
  return keep();
}

CTaskFormView::CellPlace CTaskFormView::PlaceOf(CTKReportRecord& record, int keyItem, const CTKReportColumn& column) {
  CTKReportRecordItem* key = record.GetItem(keyItem);
  return CellPlace{keyItem, key ? key->GetCaption(nullptr) : CString(), column.GetItemIndex()};
}

void CTaskFormView::RetypeCellLater(const CTKReportControl& grid, const CellPlace& place, const CString& text) {
  if (!m_hWnd || place.key.IsEmpty()) return;
  m_retype = RetypedCell{grid.GetSafeHwnd(), place, text};
  PostMessage(kRetypeCellMessage);
}

LRESULT CTaskFormView::OnRetypeCell(WPARAM, LPARAM) {
  const RetypedCell cell = std::exchange(m_retype, RetypedCell{});
  auto* grid = dynamic_cast<CTKReportControl*>(CWnd::FromHandlePermanent(cell.grid));
  if (!grid || !::IsChild(m_hWnd, cell.grid)) return 0;
  // A cell opened since (Tab went on) is ended first; it and the refusal
  // may have built the rows again: the row is found by its key.
  grid->EditItem(nullptr);
  CTKReportRows* rows = grid->GetBodyRows();
  CTKReportRow* row = nullptr;
  for (int i = 0; rows && i < rows->GetCount() && !row; ++i) {
    CTKReportRecord* record = rows->GetAt(i)->GetRecord();
    CTKReportRecordItem* key = record ? record->GetItem(cell.place.keyItem) : nullptr;
    if (key && key->GetCaption(nullptr) == cell.place.key) row = rows->GetAt(i);
  }
  CTKReportColumn* column = grid->GetColumns()->Find(cell.place.item);
  if (!row || !column) return 0;
  grid->SetAllowEdit(TRUE);
  grid->SetFocusedRow(row);
  TK_REPORTRECORDITEM_ARGS args(grid, row, column);
  if (!grid->EditItem(&args)) return 0;
  CTKReportInplaceEdit* editor = grid->GetInplaceEdit();
  if (!editor || !editor->m_hWnd) return 0;
  editor->SetWindowText(cell.text);
  const int length = editor->GetWindowTextLength();
  editor->SendMessage(EM_SETSEL, length, length);
  editor->SetFocus();
  return 0;
}

void CTaskFormView::StoreTypedText(bool relabel) {
  // A refused field takes the focus back while the fields are read: that
  // leave is part of the same reading.
  if (!HasStoredTask() || !m_bEdited || m_bFilling || m_bExchanging || m_bStoring) return;
  // The edits' limits keep every field within its length: reading them
  // back asks nothing.
  if (!UpdateData(TRUE)) return;
  StoreFields(relabel);
}

void CTaskFormView::OnFieldChange() { NoteTyping(); }

bool CTaskFormView::LeftByTheUser() const {
  // The field has the focus back when the box is answered, and a close the
  // box asked for (Alt+F4's question) stores it then: told once.
  return ::IsWindowEnabled(::GetAncestor(m_hWnd, GA_ROOT)) != FALSE;
}

void CTaskFormView::OnFieldLeft() {
  if (LeftByTheUser()) StoreTypedText(true);
}

void CTaskFormView::OnTitleLeft() {
  if (!LeftByTheUser()) return;
  RetryHeldNewTask();
  StoreTypedText(true);
}

void CTaskFormView::OnDateChange(NMHDR*, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  if (NoteTyping()) StoreTypedText(true);
}

void CTaskFormView::OnDestroy() {
  // The grids are still whole here; their cells' owner is this form.
  CommitGridEdits();
  // The trees may be going too (at exit): their labels are left as they are.
  StoreTypedText(false);
  CFormView::OnDestroy();
}

_variant_t TaskDateValue(const COleDateTime& date) {
  if (date.GetStatus() != COleDateTime::valid) {
    _variant_t null;
    null.vt = VT_NULL;
    return null;
  }
  const COleDateTime day(date.GetYear(), date.GetMonth(), date.GetDay(), 0, 0, 0);
  return _variant_t(static_cast<DATE>(day), VT_DATE);
}

CDataStore::Statement TaskFieldsUpdate(int taskId, const CString& title, const CString& personnel, const CString& place,
                                       const COleDateTime& date, const CString& brief) {
  const bool keepTitle = title.IsEmpty();
  CDataStore::Statement update(
      keepTitle ? u"update task set personnel=?,place=?,tasktime=?,brief=? where taid=?"
                : u"update task set tasktitle=?,personnel=?,place=?,tasktime=?,brief=? where taid=?");
  if (!keepTitle) update.values.push_back(CDataStore::TextValue(title));
  for (const _variant_t& v : {CDataStore::TextValue(personnel), CDataStore::TextValue(place), TaskDateValue(date),
                              CDataStore::TextValue(brief), _variant_t(static_cast<long>(taskId))})
    update.values.push_back(v);
  return update;
}

BOOL CTaskFormDoc::SaveModified() {
  POSITION pos = GetFirstViewPosition();
  while (pos)
    if (auto* form = dynamic_cast<CTaskFormView*>(GetNextView(pos)); form && form->m_hWnd && !form->MayClose())
      return FALSE;
  return CDocument::SaveModified();
}
