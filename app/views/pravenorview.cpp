/*
 * Runs the form for one task of tasktype 1 with its detail text, its attached files and its income
 * and expenditure rows. The form opens either empty, taking its work from the frame, or on a
 * stored task read by LoadTask; an empty one inserts its task when the first title is typed.
 * m_bTaskExists separates the two states and gates saving, deleting and adding rows. The two grids
 * are bound to recordsets queried by m_nTaskId, so the id must be set before they are bound. Tree
 * item handles kept in the view let a save relabel the task, and a delete remove it, in the work
 * and date trees.
 */
#include "app/views/pravenorview.h"

#include <memory>
#include <string>
#include <vector>

#include "app/data/datastore.h"
#include "app/resource.h"
#include "app/views/attachments.h"
#include "app/views/captiontree.h"
#include "app/views/datetree.h"
#include "app/views/forms.h"
#include "app/views/framestate.h"
#include "app/views/treetasks.h"
#include "platform/framework/afxdlg.h"
#include "platform/system/files.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportdatamanager.h"
#include "toolkit/report/reportinplaceedit.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportlocale.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrow.h"
#include "toolkit/report/reportrows.h"
#include "toolkit/report/reportselectedrows.h"

IMPLEMENT_DYNCREATE(CPravenorDoc, CTaskFormDoc)
IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CPravenorView, CTaskFormView)

BOOL CChildFrame::Create(LPCTSTR cls, LPCTSTR name, DWORD style, const RECT& rect, CMDIFrameWnd* parent,
                         CCreateContext* context) {
  return CreateChildFrame(this, cls, name, style, rect, parent, context);
}

// The title has a change handler of its own because typing it can create the task; the other four
// edits share OnFieldChange. All five report losing the focus to OnFieldLeft. The update handlers
// tie the row commands to the grid that has the focus, and the save and add commands to a stored
// task.
BEGIN_MESSAGE_MAP(CPravenorView, CTaskFormView)
ON_COMMAND(ID_TASK_SAVE, OnSaveTask)
ON_COMMAND(ID_TASK_DELETE, OnDeleteTask)
ON_EN_CHANGE(IDC_TASK_TITLE, OnTitleChange)
ON_EN_CHANGE(IDC_TASK_PERSONNEL, OnFieldChange)
ON_EN_CHANGE(IDC_TASK_PLACE, OnFieldChange)
ON_EN_CHANGE(IDC_TASK_BRIEF, OnFieldChange)
ON_EN_CHANGE(IDC_TASK_DETAIL, OnFieldChange)
ON_EN_KILLFOCUS(IDC_TASK_TITLE, OnFieldLeft)
ON_EN_KILLFOCUS(IDC_TASK_PERSONNEL, OnFieldLeft)
ON_EN_KILLFOCUS(IDC_TASK_PLACE, OnFieldLeft)
ON_EN_KILLFOCUS(IDC_TASK_BRIEF, OnFieldLeft)
ON_EN_KILLFOCUS(IDC_TASK_DETAIL, OnFieldLeft)
ON_NOTIFY(DTN_DATETIMECHANGE, IDC_TASK_DATE, OnDateChange)
ON_COMMAND(ID_ATTACHMENT_ADD, OnAddAttachment)
ON_COMMAND(ID_ATTACHMENT_RENAME, OnRenameAttachment)
ON_COMMAND(ID_ATTACHMENT_DELETE, OnDeleteAttachment)
ON_COMMAND(ID_ATTACHMENT_FOLDER, OnAttachmentFolder)
ON_NOTIFY(TK_NM_REPORT_VALUECHANGED, IDC_TASK_ATTACHMENTS, OnAttachmentValueChanged)
ON_NOTIFY(NM_DBLCLK, IDC_TASK_ATTACHMENTS, OnAttachmentDblClk)
ON_COMMAND(ID_INCOME_ADD, OnAddIncomeExpenditure)
ON_COMMAND(ID_INCOME_DELETE, OnDeleteIncomeExpenditure)
ON_NOTIFY(TK_NM_REPORT_VALUECHANGED, IDC_TASK_INCOME, OnIncomeExpenditureValueChanged)
ON_COMMAND(ID_FORM_IDLE_47, OnFormIdleCommand)
ON_COMMAND(ID_FORM_IDLE_48, OnFormIdleCommand)
ON_COMMAND(ID_FORM_IDLE_7608, OnFormIdleCommand)
ON_UPDATE_COMMAND_UI(ID_ATTACHMENT_ADD, OnUpdateTaskCommands)
ON_UPDATE_COMMAND_UI(ID_TASK_SAVE, OnUpdateTaskCommands)
ON_UPDATE_COMMAND_UI(ID_TASK_SAVEALL, OnUpdateTaskCommands)
ON_UPDATE_COMMAND_UI(ID_ATTACHMENT_RENAME, OnUpdateAttachmentCommands)
ON_UPDATE_COMMAND_UI(ID_ATTACHMENT_DELETE, OnUpdateAttachmentCommands)
ON_UPDATE_COMMAND_UI(ID_INCOME_ADD, OnUpdateAddIncomeExpenditure)
ON_UPDATE_COMMAND_UI(ID_INCOME_DELETE, OnUpdateDeleteIncomeExpenditure)
END_MESSAGE_MAP()

namespace {

// The order of the selected fields fixes the grid's column numbers, which BindAttachments and the
// rename code use directly: 0 is filename, 1 is extendionname, 2 is taid. Reordering the list
// means changing those indexes too.
constexpr const char16_t* kFilesQuery = u"select filename,extendionname,taid from files where taid=?";
// Column numbers again follow this order: Item 0, income 1, expenditure 2, remarks 3, taid 4, fiid
// 5. BindIncome and kIncomeKeyItem depend on it.
constexpr const char16_t* kIncomeQuery =
    u"select Item,income,expenditure,remarks,taid,fiid from FINANCIAL where taid=?";

// The income grid's item that tells its rows apart: fiid.
constexpr int kIncomeKeyItem = 5;

// Ids are passed as a long, which makes a VT_I4 variant for the query parameter.
_variant_t Long(int n) { return _variant_t(static_cast<long>(n)); }

void Prompt(HWND owner, const CString& text) {
  ::MessageBoxW(owner, text.GetString(), u"Prompt", MB_OK | MB_ICONEXCLAMATION);
}

// Closes a recordset that is open and makes a fresh one.
void Bind(CFileReportControl& grid, _RecordsetPtr& recordset, const char16_t* query, int taskId) {
  RenewRecordset(recordset);
  // When the query fails the grid gets no new data source, and the callers still go on to set up
  // columns; that is why SizeColumn and HideColumn test for a missing column.
  if (!AppDataStore().OpenRecordset(query, {Long(taskId)}, recordset)) return;
  CTKReportDataManager* manager = grid.GetOrCreateDataManager();
  manager->SetDataSource(recordset);
  manager->DataBind();  // FALSE for an empty result, whose columns and new rows still work
}

void SizeColumn(CFileReportControl& grid, int index, int width) {
  if (CTKReportColumn* c = grid.GetColumns()->GetAt(index)) c->SetWidth(width);
}
void HideColumn(CFileReportControl& grid, int index) {
  if (CTKReportColumn* c = grid.GetColumns()->GetAt(index)) c->SetVisible(FALSE);
}

// The text in the grid's open editor when the item it is applied to could
// not take it as a value of its type (the item then keeps its value);
// empty otherwise.
CString TypedTextNotTaken(CTKReportControl& grid, CTKReportRecordItem* item) {
  // Returns a non-empty text only when the item is a variant item, so a caller that gets one may
  // cast the item without testing it again. In a cell holding a number, "12.5" converts and gives
  // an empty result, while "abc" does not convert and comes back as typed.
  auto* variant = dynamic_cast<CTKReportRecordItemVariant*>(item);
  CTKReportInplaceEdit* edit = grid.GetInplaceEdit();
  if (!variant || !edit || !edit->m_hWnd) return CString();
  const VARTYPE type = variant->GetValue().vt;
  if (type == VT_NULL || type == VT_BSTR) return CString();  // any text is taken
  CString text;
  edit->GetWindowText(text);
  // The conversion is tried on a separate variant, so the item's own value is not touched by the
  // test.
  COleVariant proposed(text);
  if (CTKReportControlLocale::ChangeVariantType(&proposed, type, FALSE)) return CString();
  return text;
}

// An item that is not a variant, or whose value is NULL or a number, gives an empty string, the
// same as an empty text. HoldsText tells these cases apart.
CString VariantText(CTKReportRecordItem* item) {
  auto* v = dynamic_cast<CTKReportRecordItemVariant*>(item);
  if (!v || v->GetValue().vt != VT_BSTR) return CString();
  return FieldText(v->GetValue());
}

bool HoldsText(CTKReportRecordItem* item) {
  auto* v = dynamic_cast<CTKReportRecordItemVariant*>(item);
  return v && v->GetValue().vt == VT_BSTR;
}

// Whether the grid window or a window inside it (its editor) has the focus.
bool FocusIn(const CWnd& grid) {
  HWND focus = ::GetFocus();
  return grid.m_hWnd && focus && (focus == grid.m_hWnd || ::IsChild(grid.m_hWnd, focus));
}

// Whether Tab (Shift+Tab: `back`) moves the grid's focus to another cell:
// the grid's own step, next column or the next row's first, has a target.
bool HasCellToTabTo(CFileReportControl& grid, bool back) {
  CTKReportRow* focused = grid.GetFocusedRow();
  if (!focused) return false;
  const int step = back ? -1 : 1;
  CTKReportColumn* column = grid.GetFocusedColumn();
  // With the focus in visible column 1, Tab starts looking at 2 and Shift+Tab at 0. From column 0
  // Shift+Tab gives -1, which skips the search in this row and leaves the answer to the previous
  // row. With no focused column, Tab starts at 0 and Shift+Tab goes straight to the previous row.
  const int start = column ? column->GetVisibleIndex() + step : (back ? -1 : 0);
  if (start >= 0 && grid.GetNextFocusableColumn(focused, start, step)) return true;
  CTKReportRows* rows = grid.GetBodyRows();
  CTKReportRow* row = back ? rows->GetPrev(focused, FALSE) : rows->GetNext(focused, FALSE);
  // A neighbour that is the focused row itself counts as no target, so the first and last rows let
  // the focus leave the grid.
  return row && row != focused;
}

}  // namespace

// The grid's window class is registered here, before the form's window and its controls are
// created. The date starts as the current time, which a new task is stored with unless the user
// picks another first.
CPravenorView::CPravenorView() : CTaskFormView(IDD_PRAVENOR_FORM) {
  CTKReportControl::RegisterWindowClass();
  m_taskDate = COleDateTime::GetCurrentTime();
}

CPravenorView::~CPravenorView() {
  // std::addressof is needed because the smart pointer's own & operator releases the interface it
  // holds. A pointer may still be null here if the view was never initialised, hence the test
  // before closing.
  for (_RecordsetPtr* rs : {std::addressof(m_pAttachmentRecordset), std::addressof(m_pIncomeRecordset),
                            std::addressof(m_pTaskRecordset), std::addressof(m_pDetailRecordset)})
    if (*rs) CloseIfOpen(*rs);
}

CFrameState* CPravenorView::Frame() const { return MainFrameState(); }

// Each DDV_MaxChars has to follow the DDX_Text of its own field, since it limits the control
// exchanged last. A text over its limit makes UpdateData(TRUE) fail, and the callers then stop
// before anything is stored.
void CPravenorView::ExchangeFields(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_TASK_TITLE, m_strTitle);
  DDV_MaxChars(pDX, m_strTitle, 40);
  DDX_Text(pDX, IDC_TASK_PERSONNEL, m_strPersonnel);
  DDV_MaxChars(pDX, m_strPersonnel, 30);
  DDX_Text(pDX, IDC_TASK_PLACE, m_strPlace);
  DDV_MaxChars(pDX, m_strPlace, 20);
  DDX_DateTimeCtrl(pDX, IDC_TASK_DATE, m_taskDate);
  DDX_Text(pDX, IDC_TASK_DETAIL, m_strDetail);
  DDV_MaxChars(pDX, m_strDetail, 65000);
  DDX_Control(pDX, IDC_TASK_ATTACHMENTS, m_attachmentGrid);
  DDX_Text(pDX, IDC_TASK_BRIEF, m_strBrief);
  DDV_MaxChars(pDX, m_strBrief, 255);
  DDX_Text(pDX, IDC_TASK_WORKNAME, m_strWorkName);
  DDX_Control(pDX, IDC_TASK_INCOME, m_incomeGrid);
}

void CPravenorView::OnInitialUpdate() {
  // The base call runs the first data exchange, which attaches the two grid members to their
  // controls. Grid calls such as FocusSubItems therefore have to come after it.
  CFormView::OnInitialUpdate();
  // Tab and the arrow keys move from cell to cell of an item: item, income,
  // expenditure, remarks.
  m_incomeGrid.FocusSubItems(TRUE);
  ResizeParentToFit(TRUE);
  CFrameState* frame = Frame();
  // A nonzero OpeningTask means the form was opened for a stored task, whose id LoadTask takes
  // from the frame. Zero means a new form.
  m_bOpenExisting = frame && frame->OpeningTask() != 0;
  for (_RecordsetPtr* rs : {std::addressof(m_pAttachmentRecordset), std::addressof(m_pIncomeRecordset),
                            std::addressof(m_pTaskRecordset), std::addressof(m_pDetailRecordset)})
    rs->CreateInstance(u"ADODB.Recordset");
  if (!frame) return;
  // A new form only shows the work it will belong to. No row exists and the grids stay unbound
  // until OnTitleChange inserts the task.
  if (!m_bOpenExisting) {
    m_nWorkId = frame->CurrentWorkId();
    m_strWorkName = frame->CurrentWorkText();
    UpdateData(FALSE);
    return;
  }
  LoadTask();
}

// Reads the task row and then its detail into the members, binds the grids, and only then copies
// the members to the controls. If the task query cannot be opened or a read throws, it returns
// with m_bTaskExists still unset, so the form can neither save nor add rows for that id.
void CPravenorView::LoadTask() {
  CFrameState* frame = Frame();
  m_nTaskId = frame->RecordId();
  m_nWorkId = frame->CurrentWorkId();
  CDataStore& store = AppDataStore();
  if (!store.OpenRecordset(u"select * from task where taid=?", {Long(m_nTaskId)}, m_pTaskRecordset)) return;
  try {
    if (!m_pTaskRecordset->GetadoEOF()) {
      FieldsPtr f = m_pTaskRecordset->GetFields();
      // A NULL field leaves the member as it is, since it has no text to convert.
      auto text = [&](const char16_t* name, CString& member) {
        _variant_t v = f->GetItem(name)->GetValue();
        if (v.vt != VT_NULL && v.vt != VT_EMPTY) member = FieldText(v);
      };
      text(u"tasktitle", m_strTitle);
      text(u"personnel", m_strPersonnel);
      text(u"place", m_strPlace);
      text(u"brief", m_strBrief);
      _variant_t time = f->GetItem(u"tasktime")->GetValue();
      // A task stored without a time gets a null date; otherwise the current time set by the
      // constructor would appear as the task's date.
      if (time.vt == VT_NULL || time.vt == VT_EMPTY) m_taskDate.SetStatus(COleDateTime::null);
      else m_taskDate = COleDateTime(time);
      // The work stored with the task takes precedence over the frame's current work, which
      // remains only when tid is NULL.
      _variant_t tid = f->GetItem(u"tid")->GetValue();
      if (tid.vt != VT_NULL && tid.vt != VT_EMPTY) m_nWorkId = static_cast<long>(tid);
    }
    m_pTaskRecordset->Close();
    if (store.OpenRecordset(u"select detail from details where taid=?", {Long(m_nTaskId)}, m_pDetailRecordset)) {
      if (!m_pDetailRecordset->GetadoEOF()) {
        _variant_t v = m_pDetailRecordset->GetFields()->GetItem(u"detail")->GetValue();
        if (v.vt != VT_NULL && v.vt != VT_EMPTY) m_strDetail = FieldText(v);
      }
      m_pDetailRecordset->Close();
    }
  } catch (const _com_error& e) {
    CloseIfOpen(m_pTaskRecordset);
    CloseIfOpen(m_pDetailRecordset);
    ShowTreeError(m_hWnd, e);
    return;
  }
  // Raised before UpdateData(FALSE) writes the title into its edit. That write can send a change
  // notification, and OnTitleChange inserts a task whenever this flag is unset and a new one may
  // be tried.
  m_bTaskExists = true;
  BindAttachments();
  BindIncome();
  m_incomeGrid.SetAllowEdit(TRUE);
  m_strWorkName = frame->CurrentWorkText();
  if (CDocument* doc = GetDocument()) doc->SetTitle(m_strTitle.GetString());
  UpdateData(FALSE);
  m_attachmentGrid.m_nTaskId = m_nTaskId;
  m_incomeGrid.m_nTaskId = m_nTaskId;
  m_attachmentGrid.DragAcceptFiles(TRUE);
  frame->SetCurrentWorkText(m_strWorkName);
  LocateTaskInWorkTree(m_nWorkId, m_nTaskId);
  LocateTaskInDateTree(m_nTaskId);
}

BOOL CPravenorView::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB && FocusIn(m_incomeGrid)) {
    // GetKeyState sets the high bit of its short result while the key is down, so a negative value
    // means Shift is held.
    const bool back = ::GetKeyState(VK_SHIFT) < 0;
    if (!HasCellToTabTo(m_incomeGrid, back)) {
      // The grid wants every Tab; at its end the form's order takes over.
      m_incomeGrid.EditItem(nullptr);
      // The search starts from the grid itself, not from the cell editor that may have had the
      // focus. TRUE as the last argument of WM_NEXTDLGCTL says that the first one is a window
      // handle.
      if (HWND next = ::GetNextDlgTabItem(m_hWnd, m_incomeGrid.m_hWnd, back ? TRUE : FALSE))
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
      // Reports the key as handled, so the grid does not get this Tab as well.
      return TRUE;
    }
  }
  return CTaskFormView::PreTranslateMessage(pMsg);
}

// Shows the file name and the extension and hides taid. The extension column is closed to editing
// for good, while the grid as a whole is closed only until OnRenameAttachment opens it for a
// rename.
void CPravenorView::BindAttachments() {
  Bind(m_attachmentGrid, m_pAttachmentRecordset, kFilesQuery, m_nTaskId);
  SizeColumn(m_attachmentGrid, 0, 350);
  HideColumn(m_attachmentGrid, 2);
  if (CTKReportColumn* c = m_attachmentGrid.GetColumns()->GetAt(1)) c->SetEditable(FALSE);
  m_attachmentGrid.SetAllowEdit(FALSE);
  m_attachmentGrid.RebuildRows();
}

// taid and fiid are hidden but stay in the records: fiid is what identifies a row again after a
// refused edit.
void CPravenorView::BindIncome() {
  Bind(m_incomeGrid, m_pIncomeRecordset, kIncomeQuery, m_nTaskId);
  SizeColumn(m_incomeGrid, 0, 200);
  SizeColumn(m_incomeGrid, 3, 150);
  HideColumn(m_incomeGrid, 4);
  HideColumn(m_incomeGrid, 5);
  m_incomeGrid.RebuildRows();
}

// Typing "R" into an empty new form inserts a task titled "R"; the next letters stop at the
// m_bTaskExists test, and the longer title is stored by a later save. The details insert names
// only its text, because its taid is the id of the task row made just before it.
void CPravenorView::OnTitleChange() {
  if (!NoteTyping() || !UpdateData(TRUE)) return;
  if (m_bTaskExists || !MayTryNewTask() || m_strTitle.IsEmpty()) return;
  // TASK and DETAILS go in together: a task never lacks its detail row.
  const int id = AppDataStore().InsertWithDependents(
      CDataStore::Statement(u"insert into task (tasktitle,tid,tasktype,tasktime) values (?,?,1,?)",
                            {CDataStore::TextValue(m_strTitle), Long(m_nWorkId), TaskDateValue(m_taskDate)}),
      u"select max(taid) from task",
      {CDataStore::Statement(u"insert into details (detail,taid) values (?,?)", {CDataStore::TextValue(m_strDetail)})});
  // m_nTaskId and m_bTaskExists are left alone on a refusal, so the form is still a new one and a
  // later change of the title can try again when MayTryNewTask allows it.
  if (id == 0) {  // shown by the store; nothing stored, nothing adopted
    NoteNewTaskRefused();
    return;
  }
  // The id comes first because both Bind calls below query by it. From here on the form is in the
  // same state as one that loaded its task.
  m_nTaskId = id;
  m_bTaskExists = true;
  if (CDocument* doc = GetDocument()) doc->SetTitle(m_strTitle.GetString());
  BindAttachments();
  m_attachmentGrid.m_nTaskId = m_nTaskId;
  BindIncome();
  m_incomeGrid.m_nTaskId = m_nTaskId;
  m_attachmentGrid.DragAcceptFiles(TRUE);
  // The handles of the new tree items are kept for StoreTask, which relabels them, and
  // RemoveTreeItems, which deletes them.
  if (CFrameState* frame = Frame()) {
    m_hWorkTreeItem = AddTaskToWorkTree(frame->WorkTree(), m_nWorkId, m_nTaskId, 1, m_strTitle);
    m_hDateTreeItem = AddTaskToDateTree(frame->DateTree(), m_taskDate, m_strWorkName, m_strTitle, m_nTaskId, 1);
  }
}

void CPravenorView::OnSaveTask() {
  CommitGridEdits();
  // Reads the controls into the members and stops if a field breaks its length limit, so StoreTask
  // does not work with half-read values.
  if (!UpdateData(TRUE)) return;
  if (!m_bTaskExists) return;
  if (m_strTitle.IsEmpty()) {
    Prompt(m_hWnd, u"tasktitle\u4E0D\u80FD\u4E3A\u7A7A");  // "tasktitle不能为空": the title may not be empty
    if (CWnd* title = GetDlgItem(IDC_TASK_TITLE)) title->SetFocus();
    return;
  }
  StoreFields(true);
}

// Updates the task row and its detail row in one ExecuteTogether call. The tab title and tree
// labels change only after that succeeded, and not at all when the title is empty.
BOOL CPravenorView::StoreTask(bool relabel) {
  const bool keepTitle = m_strTitle.IsEmpty();
  const int ok = AppDataStore().ExecuteTogether(
      {TaskFieldsUpdate(m_nTaskId, m_strTitle, m_strPersonnel, m_strPlace, m_taskDate, m_strBrief),
       CDataStore::Statement(u"update details set detail=? where taid=?",
                             {CDataStore::TextValue(m_strDetail), Long(m_nTaskId)})});
  if (!ok) return FALSE;  // the labels and the tab stay what the database holds
  if (!keepTitle)
    if (CDocument* doc = GetDocument()) doc->SetTitle(m_strTitle.GetString());
  CFrameState* frame = Frame();
  // Both items must be known, or neither label is changed. The work tree shows the title alone,
  // the date tree puts the work name before it: work "Garden" and title "Mow" give "Garden.Mow".
  if (relabel && !keepTitle && frame && m_hWorkTreeItem && m_hDateTreeItem) {
    frame->WorkTree().SetItemText(m_hWorkTreeItem, m_strTitle.GetString());
    frame->DateTree().SetItemText(m_hDateTreeItem, (m_strWorkName + u"." + m_strTitle).GetString());
  }
  return TRUE;
}

void CPravenorView::RemoveTreeItems() {
  CFrameState* frame = Frame();
  if (!frame) return;
  // With the task gone the selection is its parent item, so deleting a task is switched off and
  // creating either kind of task is switched on. Both trees keep their own set of these flags.
  auto done = [](BYTE* flags) {
    flags[CFrameState::kDeleteTask] = 0;
    flags[CFrameState::kNewCompleted] = 1;
    flags[CFrameState::kNewScheduled] = 1;
  };
  if (m_hWorkTreeItem) {
    CTKTreeCtrl& tree = frame->WorkTree();
    // The selection moves to the parent before the item is deleted, so it does not rest on an item
    // about to vanish.
    tree.SelectItem(tree.GetParentItem(m_hWorkTreeItem));
    done(frame->WorkTreeFlags());
    // The frame may remember this same item; its handle is cleared before the deletion makes it
    // invalid. The view's own handle is cleared just after, which also keeps StoreTask from
    // relabelling a deleted item.
    if (frame->WorkTreeItem() == m_hWorkTreeItem) frame->SetWorkTreeItem(nullptr);
    tree.DeleteItem(m_hWorkTreeItem);
    m_hWorkTreeItem = nullptr;
    tree.SetFocus();
  }
  if (m_hDateTreeItem) {
    CTKTreeCtrl& tree = frame->DateTree();
    tree.SelectItem(tree.GetParentItem(m_hDateTreeItem));
    if (frame->DateTreeItem() == m_hDateTreeItem) frame->SetDateTreeItem(nullptr);
    tree.DeleteItem(m_hDateTreeItem);
    m_hDateTreeItem = nullptr;
    done(frame->DateTreeFlags());
    frame->WorkTree().SetFocus();
  }
}

// After a yes, a form without a stored task simply closes. Otherwise the task row and its rows in
// files, financial and details are deleted together, and the trees are changed only once that has
// succeeded.
void CPravenorView::OnDeleteTask() {
  if (::MessageBoxW(m_hWnd, u"Confirm delete the task?", u"Prompt", MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
  if (m_bTaskExists) {
    const _variant_t id = Long(m_nTaskId);
    const int ok = AppDataStore().ExecuteTogether({CDataStore::Statement(u"delete from task where taid=?", {id}),
                                                   CDataStore::Statement(u"delete from files where taid=?", {id}),
                                                   CDataStore::Statement(u"delete from financial where taid=?", {id}),
                                                   CDataStore::Statement(u"delete from details where taid=?", {id})});
    if (!ok) return;  // shown by the store; the task and its items stay
    RemoveTreeItems();
    m_bTaskExists = false;  // nothing left to store when the form closes
  }
  // SendMessage returns only after the close has been handled, and closing can destroy this view.
  // No member may be used after this line.
  if (CFrameWnd* parent = GetParentFrame()) parent->SendMessage(WM_CLOSE);
}

BOOL CPravenorView::LocateTaskInWorkTree(int workId, int taskId) {
  CFrameState* frame = Frame();
  if (!frame) return FALSE;
  // The :: is required: without it the name would find this member function and not the free one.
  // The 1 is the task type, the same value OnTitleChange stores and gives to the new tree items.
  return ::LocateTaskInWorkTree(*frame, workId, TaskItemData(taskId, 1), m_hWorkTreeItem);
}

BOOL CPravenorView::LocateTaskInDateTree(int taskId) {
  CFrameState* frame = Frame();
  if (!frame) return FALSE;
  return ::LocateTaskInDateTree(*frame, TaskItemData(taskId, 1), m_taskDate, m_hDateTreeItem);
}

// ---- attachments --------------------------------------------------------------------------------

void CPravenorView::OnAddAttachment() {
  if (!m_bTaskExists) return;
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
  if (dialog.DoModal() != IDOK) return;
  AttachFile(&m_attachmentGrid, dialog.GetPathName(), m_nTaskId, m_hWnd);
  m_attachmentGrid.SetFocus();
}

void CPravenorView::OnRenameAttachment() {
  // A rename still open ends first: a refused name rebuilds the rows, and the
  // row and name below are taken from the grid as it is after that.
  m_attachmentGrid.EditItem(nullptr);
  // BindAttachments leaves the grid closed to editing, so it has to be opened before EditItem can
  // start the rename below.
  m_attachmentGrid.SetAllowEdit(TRUE);
  CTKReportSelectedRows* selected = m_attachmentGrid.GetSelectedRows();
  if (!selected || selected->GetCount() == 0) return;
  CTKReportRecord* record = selected->GetAt(0)->GetRecord();
  if (!record) return;
  // The name and extension are noted before the editor opens, because OnAttachmentValueChanged
  // needs the old ones after the cell has taken the new text.
  if (HoldsText(record->GetItem(0))) m_strRenameName = VariantText(record->GetItem(0));
  if (HoldsText(record->GetItem(1))) m_strRenameExtension = VariantText(record->GetItem(1));
  CTKReportRow* focused = m_attachmentGrid.GetFocusedRow();
  if (!focused) return;
  TK_REPORTRECORDITEM_ARGS args(&m_attachmentGrid, focused, m_attachmentGrid.GetColumns()->Find(0));
  m_attachmentGrid.EditItem(&args);
}

void CPravenorView::OnAttachmentValueChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  if (FinishAttachmentRename(&m_attachmentGrid, pNMHDR, m_strRenameName, m_strRenameExtension, m_hWnd))
    NoteCellRefused(m_attachmentGrid);
}

void CPravenorView::OnAttachmentDblClk(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  CTKReportSelectedRows* selected = m_attachmentGrid.GetSelectedRows();
  if (!selected || selected->GetCount() == 0) return;
  CTKReportRecord* record = selected->GetAt(0)->GetRecord();
  if (!record) return;
  if (VariantText(record->GetItem(0)) == m_strRenameName) return;  // a double click inside a rename
  OpenAttachment(record, m_hWnd);
}

void CPravenorView::OnDeleteAttachment() {
  // A rename still open ends first, stored or refused for its own reason:
  // ended by the delete itself it would be stored into a row already gone.
  // The row deleted is the focused one as it is after that.
  m_attachmentGrid.EditItem(nullptr);
  DeleteFocusedRecord(&m_attachmentGrid);
  // Reads the remaining rows again and closes the grid to editing, which an earlier rename may
  // have left open.
  BindAttachments();
}

void CPravenorView::OnAttachmentFolder() { AttachmentFolder(); }

// ---- income and expenditure -----------------------------------------------------------------------

void CPravenorView::OnAddIncomeExpenditure() {
  if (!m_bTaskExists) return;  // no task, nothing to hang the item on
  m_incomeGrid.SetAllowEdit(TRUE);
  bool ok = false;
  // The new key is one above the highest fiid of any task, not just this one: if the highest is
  // 41, the row gets 42. A failed query ends here, since its result plus one would be no usable
  // key.
  const int fiid = AppDataStore().QueryScalarInt(u"select max(fiid) from FINANCIAL", &ok) + 1;
  if (!ok) return;
  AddIncomeExpenditureRow(&m_incomeGrid, CString(), CString(), 0.0f, 0.0f, m_nTaskId, fiid);
  // The added row is read back through a fresh query, so the grid is bound to it like the other
  // rows before its first cell is opened.
  BindIncome();
  CTKReportRows* rows = m_incomeGrid.GetBodyRows();
  if (!rows || rows->GetCount() == 0) return;
  CTKReportRow* last = rows->GetAt(rows->GetCount() - 1);
  m_incomeGrid.SetFocusedRow(last, FALSE);
  m_incomeGrid.RebuildRows();
  // The focused row is asked for again after RebuildRows, which may have replaced the row object
  // that `last` points to.
  if (CTKReportRow* focused = m_incomeGrid.GetFocusedRow()) {
    TK_REPORTRECORDITEM_ARGS args(&m_incomeGrid, focused, m_incomeGrid.GetColumns()->Find(0));
    m_incomeGrid.EditItem(&args);
  }
}

void CPravenorView::OnDeleteIncomeExpenditure() { DeleteFocusedRecord(&m_incomeGrid); }

// Stores one edited cell through the data manager. On success there is little more to do; on a
// refusal the cell is reset to the recordset's value, the focus returns to it and the reason is
// shown. If the cause was another program's lock, the typed text is also put back for a new try.
void CPravenorView::OnIncomeExpenditureValueChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  auto* notify = reinterpret_cast<ReportItemNotify*>(pNMHDR);
  if (!notify) return;
  if (notify->pRow && notify->pRow->GetSectionType() == 1) return;  // the header rows
  if (!notify->pItem || !notify->pItem->GetRecord()) return;
  CTKReportDataManager* manager = m_incomeGrid.GetOrCreateDataManager();
  // An amount the cell could not take (beyond the column's range, or no
  // number) left the cell as it was: it goes to the field as typed, so it
  // is refused as any refused cell is, saying why.
  const CString notTaken = TypedTextNotTaken(m_incomeGrid, notify->pItem);
  // The cast relies on TypedTextNotTaken, which returns text only for a variant item. If "12x" is
  // typed over an amount, the item now holds that string and UpdateField below gets it to store.
  if (!notTaken.IsEmpty()) static_cast<CTKReportRecordItemVariant*>(notify->pItem)->SetValue(COleVariant(notTaken));
  if (SUCCEEDED(manager->UpdateField(notify->pItem))) {
    // Stored after all: the cell shows it as the field holds it.
    if (!notTaken.IsEmpty()) manager->UpdateReportRecords(manager->GetDataSource());
    return;
  }
  // The error, the typed text and the cell's place are all taken before UpdateReportRecords below,
  // which puts the stored value back into the cell and could replace the manager's last error.
  const TK_REPORTDATAMANAGER_COM_ERROR error = manager->GetLastComError();
  const CString typed = notify->pItem->GetCaption(notify->pColumn);
  const bool held = error.hResult == pv::ado::kErrLockedByAnotherProcess && notify->pColumn;
  // The place is recorded by the row's fiid and its column, and only for a lock, the one case in
  // which the text is typed again later.
  const CellPlace place = held ? PlaceOf(*notify->pItem->GetRecord(), kIncomeKeyItem, *notify->pColumn) : CellPlace{};
  // The cell shows again what its row holds, taken from the recordset: a
  // fresh query would meet the same refusal (another program's lock) and
  // tell it a second time.
  CTKReportRecord* record = notify->pItem->GetRecord();
  manager->UpdateReportRecords(manager->GetDataSource());
  // Still on the refused cell, for the correction.
  if (CTKReportRow* row = m_incomeGrid.GetRows()->FindRow(record)) m_incomeGrid.SetFocusedRow(row);
  if (notify->pColumn) m_incomeGrid.SetFocusedColumn(notify->pColumn);
  NoteCellRefused(m_incomeGrid);
  Prompt(m_hWnd, u"The change could not be stored" +
                     (error.strDescription.IsEmpty() ? CString(u".") : u": " + error.strDescription));
  // Another program's lock may pass: what was typed waits in the cell's
  // editor to be applied again. A value refused for itself is not kept.
  if (held) RetypeCellLater(m_incomeGrid, place, typed);
}

// ---- command states -------------------------------------------------------------------------------

void CPravenorView::OnUpdateTaskCommands(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bTaskExists); }

// FocusIn also counts windows inside the grid, so the commands stay enabled while a cell editor is
// open.
void CPravenorView::OnUpdateAttachmentCommands(CCmdUI* pCmdUI) { pCmdUI->Enable(FocusIn(m_attachmentGrid)); }

void CPravenorView::OnUpdateAddIncomeExpenditure(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bTaskExists); }

void CPravenorView::OnUpdateDeleteIncomeExpenditure(CCmdUI* pCmdUI) { pCmdUI->Enable(FocusIn(m_incomeGrid)); }
