/*
 * Runs the form in which one scheduled task is created, edited and deleted together with its
 * attachments and reminders. An existing task is loaded when the form opens; a new form holds only
 * its work until a typed title gets a row inserted, and only then are the grids set up. Edits in
 * the reminder grid are written at once, while the task's own fields are stored by a save. The
 * last stored values of each reminder are kept by rid, so that a refused write can be undone in
 * the grid. The main frame's shared state supplies the work, the task id and the two trees, whose
 * items the form keeps in step.
 */
#include "app/views/planthings.h"

#include "app/data/des.h"
#include "app/resource.h"
#include "app/views/attachments.h"
#include "app/views/captiontree.h"
#include "app/views/datepicking.h"
#include "app/views/forms.h"
#include "app/views/formsapp.h"
#include "app/views/framestate.h"
#include "app/views/planstore.h"
#include "app/views/pravenorview.h"
#include "app/views/remindrecord.h"
#include "app/views/treetasks.h"
#include "platform/framework/afxdlg.h"
#include "platform/system/files.h"
#include "platform/system/locale.h"
#include "toolkit/report/reportdatamanager.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportdatamanager.h"
#include "toolkit/report/reportheader.h"
#include "toolkit/report/reportinplacebutton.h"
#include "toolkit/report/reportinplaceedit.h"
#include "toolkit/report/reportitemeditoptions.h"
#include "toolkit/report/reportrow.h"
#include "toolkit/report/reportrows.h"
#include "toolkit/report/reportselectedrows.h"

// The framework creates the document, frame and view from their runtime classes, which dynamic
// creation makes possible.
IMPLEMENT_DYNCREATE(CPlanThingsDoc, CTaskFormDoc)
IMPLEMENT_DYNCREATE(CPlanThingsFrame, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CPlanThingsView, CTaskFormView)

namespace {

// The reminder grid's message column: its item and the width it is shown at.
constexpr int kReminderMessageItem = 5;
constexpr int kReminderMessageWidth = 70;
// A place in the column order, not an item index: the column shows item 5 but stands second.
constexpr int kReminderMessagePosition = 1;
// The reminder grid's item that tells its rows apart: rid.
constexpr int kReminderKeyItem = 6;
// This form's words when a rename meets an existing copy.
constexpr const char16_t* kScheduledNameExists = u"filename is exist,change name";

void Prompt(HWND owner, const CString& text) { ::MessageBoxW(owner, text, u"Prompt", MB_OK | MB_ICONEXCLAMATION); }

// The record item a grid notification names, or null.
CTKReportRecordItem* NotifiedItem(NMHDR* pNMHDR) {
  // Null covers a missing block, a notification without an item and an item that belongs to no
  // record, so callers may use GetRecord() on the answer without testing it.
  auto* notify = reinterpret_cast<ReportItemNotify*>(pNMHDR);
  if (!notify || !notify->pItem || !notify->pItem->GetRecord()) return nullptr;
  return notify->pItem;
}

// Whether the cell's value is typed into its editor, not picked from a list.
bool IsTyped(CTKReportRecordItem& item, CTKReportColumn& column) {
  // A cell without edit options counts as typed. One limited to its list counts as picked, even
  // when its text may be edited.
  const CTKReportRecordItemEditOptions* options = item.GetEditOptions(&column);
  return !options || (options->m_bAllowEdit && !options->m_bConstraintEdit);
}

COleDateTime ItemDate(CTKReportRecord* record, int index) {
  auto* item = dynamic_cast<CTKReportRecordItemDateTime*>(record->GetItem(index));
  // An invalid status, not a default date, so that OnReminderEdited's status test stops the store
  // when the cell is not a date.
  if (!item) {
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    return invalid;
  }
  return item->GetValue();
}

// A bound attachment cell's text; empty when it holds none.
bool HoldsText(CTKReportRecordItem* item) {
  auto* v = dynamic_cast<CTKReportRecordItemVariant*>(item);
  // A NULL database field arrives as another variant type and so counts as no text.
  return v && v->GetValue().vt == VT_BSTR;
}
CString VariantText(CTKReportRecordItem* item) {
  // The static_cast relies on HoldsText, which has checked the item's class by then.
  return HoldsText(item) ? FieldText(static_cast<CTKReportRecordItemVariant*>(item)->GetValue()) : CString();
}

int ItemNumber(CTKReportRecord* record, int index) {
  auto* item = dynamic_cast<CTKReportRecordItemNumber*>(record->GetItem(index));
  // 0 when the cell is not a number; as a rid it then finds no stored values in the map.
  return item ? static_cast<int>(item->GetValue()) : 0;
}

}  // namespace

void MarkRemindersChanged() { FormsApp()->MarkRemindersChanged(); }
void MarkReminderEdited(int rid) { FormsApp()->MarkReminderEdited(rid); }

BOOL CPlanThingsDoc::OnNewDocument() { return CDocument::OnNewDocument(); }

BOOL CPlanThingsFrame::Create(LPCTSTR cls, LPCTSTR name, DWORD style, const RECT& rect, CMDIFrameWnd* parent,
                              CCreateContext* context) {
  return CreateChildFrame(this, cls, name, style, rect, parent, context);
}

// The title has its own change handler because typing it can create the task; the other fields
// share one. In the reminder grid an edited value and a ticked box arrive as different
// notifications, and the tick writes a single column.
BEGIN_MESSAGE_MAP(CPlanThingsView, CTaskFormView)
ON_COMMAND(ID_TASK_SAVE, OnSaveTask)
ON_COMMAND(ID_TASK_DELETE, OnDeleteTask)
ON_EN_CHANGE(IDC_PLAN_TITLE, OnTitleChange)
ON_EN_CHANGE(IDC_PLAN_PERSONNEL, OnFieldChange)
ON_EN_CHANGE(IDC_PLAN_PLACE, OnFieldChange)
ON_EN_CHANGE(IDC_PLAN_BRIEF, OnFieldChange)
ON_EN_KILLFOCUS(IDC_PLAN_TITLE, OnTitleLeft)
ON_EN_KILLFOCUS(IDC_PLAN_PERSONNEL, OnFieldLeft)
ON_EN_KILLFOCUS(IDC_PLAN_PLACE, OnFieldLeft)
ON_EN_KILLFOCUS(IDC_PLAN_BRIEF, OnFieldLeft)
ON_NOTIFY(DTN_DATETIMECHANGE, IDC_PLAN_DATE, OnDateChange)
ON_COMMAND(ID_ATTACHMENT_ADD, OnAddAttachment)
ON_COMMAND(ID_ATTACHMENT_RENAME, OnRenameAttachment)
ON_COMMAND(ID_ATTACHMENT_DELETE, OnDeleteAttachment)
ON_NOTIFY(TK_NM_REPORT_VALUECHANGED, IDC_PLAN_ATTACHMENTS, OnAttachmentValueChanged)
ON_NOTIFY(NM_DBLCLK, IDC_PLAN_ATTACHMENTS, OnAttachmentDblClk)
ON_COMMAND(ID_REMINDER_ADD, OnAddReminder)
ON_COMMAND(ID_REMINDER_MODIFY, OnModifyReminder)
ON_COMMAND(ID_REMINDER_DELETE, OnDeleteReminder)
ON_NOTIFY(TK_NM_REPORT_VALUECHANGED, IDC_PLAN_REMINDERS, OnReminderEdited)
ON_NOTIFY(TK_NM_REPORT_CHECKED, IDC_PLAN_REMINDERS, OnReminderMessageCheck)
ON_NOTIFY(TK_NM_REPORT_INPLACEBUTTONDOWN, IDC_PLAN_REMINDERS, OnReminderButton)
ON_UPDATE_COMMAND_UI(ID_ATTACHMENT_ADD, OnUpdateTaskCommands)
ON_UPDATE_COMMAND_UI(ID_TASK_SAVE, OnUpdateTaskCommands)
ON_UPDATE_COMMAND_UI(ID_TASK_SAVEALL, OnUpdateTaskCommands)
ON_UPDATE_COMMAND_UI(ID_ATTACHMENT_RENAME, OnUpdateAttachmentCommands)
ON_UPDATE_COMMAND_UI(ID_ATTACHMENT_DELETE, OnUpdateAttachmentCommands)
ON_UPDATE_COMMAND_UI(ID_REMINDER_ADD, OnUpdateAddReminder)
ON_UPDATE_COMMAND_UI(ID_REMINDER_MODIFY, OnUpdateReminderCommands)
ON_UPDATE_COMMAND_UI(ID_REMINDER_DELETE, OnUpdateReminderCommands)
END_MESSAGE_MAP()

CPlanThingsView::CPlanThingsView() : CTaskFormView(IDD), m_taskDate(COleDateTime::GetCurrentTime()) {}

CPlanThingsView::~CPlanThingsView() {
  // A pointer is still null when the view goes before OnInitialUpdate has made the recordsets.
  for (const _RecordsetPtr& rs : {m_pAttachmentRecordset, m_pTaskRecordset, m_pReminderRecordset})
    if (rs) CloseIfOpen(rs);
}

CFrameState* CPlanThingsView::Frame() const { return MainFrameState(); }

void CPlanThingsView::ExchangeFields(CDataExchange* pDX) {
  // Each length check directly follows the exchange of its own field, because a failed check puts
  // the focus back on the control exchanged last.
  DDX_Text(pDX, IDC_PLAN_TITLE, m_strTitle);
  DDV_MaxChars(pDX, m_strTitle, 40);
  DDX_Text(pDX, IDC_PLAN_PERSONNEL, m_strPersonnel);
  DDV_MaxChars(pDX, m_strPersonnel, 30);
  DDX_Text(pDX, IDC_PLAN_PLACE, m_strPlace);
  DDV_MaxChars(pDX, m_strPlace, 20);
  DDX_DateTimeCtrl(pDX, IDC_PLAN_DATE, m_taskDate);
  DDX_Control(pDX, IDC_PLAN_ATTACHMENTS, m_wndAttachments);
  DDX_Text(pDX, IDC_PLAN_BRIEF, m_strBrief);
  DDV_MaxChars(pDX, m_strBrief, 255);
  DDX_Text(pDX, IDC_PLAN_WORKNAME, m_strWorkName);
  DDX_Control(pDX, IDC_PLAN_REMINDERS, m_wndReminders);
}

void CPlanThingsView::OnInitialUpdate() {
  // This call runs the first data exchange, which attaches the two grid members to their controls;
  // the header can be asked for only after that.
  CFormView::OnInitialUpdate();
  if (CTKReportHeader* header = m_wndReminders.GetReportHeader()) header->SetAutoColumnSizing(FALSE);
  ResizeParentToFit(TRUE);
  CFrameState* frame = Frame();
  // Copied into a member because the frame holds its flag only while it is opening the form.
  m_bOpenExistingTask = frame && frame->OpeningTask();
  m_pAttachmentRecordset = _RecordsetPtr(u"ADODB.Recordset");
  m_pTaskRecordset = _RecordsetPtr(u"ADODB.Recordset");
  m_pReminderRecordset = _RecordsetPtr(u"ADODB.Recordset");
  if (!frame) return;
  if (!m_bOpenExistingTask) {
    // A new form takes over the current work and nothing else. No row is written until a title is
    // typed, so closing it untouched leaves no task behind.
    m_nWorkId = frame->CurrentWorkId();
    m_strWorkName = frame->CurrentWorkText();
    UpdateData(FALSE);
    return;
  }
  LoadTask();
}

void CPlanThingsView::LoadTask() {
  CFrameState* frame = Frame();
  CDataStore& store = AppDataStore();
  m_nTaskId = frame->RecordId();
  try {
    // The numbers given to value() below are positions in this select: 0 is the work name, 3 the
    // work's start, 8 the taid. The inner join returns a task only together with its work.
    if (!store.OpenRecordset(u"select workname,tasktitle,tasktime,starttime,personnel,place,brief,task.tid,taid "
                             u"from task inner join things on task.tid=things.tid where taid=?",
                             {_variant_t(static_cast<long>(m_nTaskId))}, m_pTaskRecordset)) {
      NoteTaskUnread();  // shown by the store: the form goes, not left as a new task's
      return;
    }
    if (!m_pTaskRecordset->GetadoEOF()) {
      FieldsPtr f = m_pTaskRecordset->GetFields();
      auto value = [&](long i) { return f->GetItem(_variant_t(i))->GetValue(); };
      const _variant_t start = value(3);
      // The shown work name is built from the stored name and the work's start date, so without a
      // date the member is left alone.
      if (start.vt == VT_DATE) m_strWorkName = WorkNameFromStored(FieldText(value(0)), COleDateTime(start));
      const _variant_t title = value(1), when = value(2), personnel = value(4), place = value(5), brief = value(6),
                       tid = value(7), taid = value(8);
      // A NULL field leaves its member as it was, which for the texts means empty.
      if (title.vt != VT_NULL) m_strTitle = FieldText(title);
      if (personnel.vt != VT_NULL) m_strPersonnel = FieldText(personnel);
      if (place.vt != VT_NULL) m_strPlace = FieldText(place);
      if (brief.vt != VT_NULL) m_strBrief = FieldText(brief);
      if (tid.vt != VT_NULL) m_nWorkId = static_cast<long>(tid);
      if (taid.vt != VT_NULL) m_nTaskId = static_cast<long>(taid);
      if (when.vt == VT_DATE) m_taskDate = COleDateTime(when);
      else if (when.vt == VT_NULL) m_taskDate.SetStatus(COleDateTime::null);
    }
    CloseIfOpen(m_pTaskRecordset);
    BindAttachments();
    // Set before the controls are filled: a change notice raised by the filling then meets an
    // existing task in OnTitleChange and cannot insert a second one.
    m_bTaskExists = TRUE;
    if (CDocument* doc = GetDocument()) doc->SetTitle(m_strTitle);
    UpdateData(FALSE);
    LoadReminderRows();
  } catch (const _com_error& e) {
    // The provider's description is preferred; when it is empty, the general message for the error
    // code stands in.
    Prompt(m_hWnd, e.Description().length() ? CString(static_cast<const char16_t*>(e.Description()))
                                            : CString(e.ErrorMessage()));
    // An error after the task's own fields were read, such as one in the reminder part, leaves the
    // form open on its task. An earlier one marks the task as unread.
    if (!m_bTaskExists) NoteTaskUnread();
    return;
  }
  frame->SetCurrentWorkText(m_strWorkName);
  // Both searches need values loaded above: the work tree goes by work and task, the date tree by
  // task and date. The items they find are the ones later relabelled on saving and removed on
  // deletion.
  LocateTaskInWorkTree(m_nWorkId, m_nTaskId);
  LocateTaskInDateTree(m_nTaskId);
}

void CPlanThingsView::BindAttachments() {
  // Run again after a deletion, so the recordset is renewed before each query. It stays open
  // behind the bound grid, and the destructor closes it.
  RenewRecordset(m_pAttachmentRecordset);
  if (!AppDataStore().OpenRecordset(u"select filename,extendionname,taid from files where taid=?",
                                    {_variant_t(static_cast<long>(m_nTaskId))}, m_pAttachmentRecordset))
    return;
  CTKReportDataManager* manager = m_wndAttachments.GetOrCreateDataManager();
  manager->SetDataSource(m_pAttachmentRecordset);
  manager->DataBind();
  // Columns are looked up after the binding and numbered as in the select. The extension is shown
  // but locked, so a rename changes the name alone, and the task id is hidden.
  CTKReportColumns* columns = m_wndAttachments.GetColumns();
  if (CTKReportColumn* name = columns->Find(0)) name->SetWidth(350);
  if (CTKReportColumn* ext = columns->Find(1)) ext->SetEditable(FALSE);
  if (CTKReportColumn* task = columns->Find(2)) task->SetVisible(FALSE);
  m_wndAttachments.RebuildRows();
  m_wndAttachments.m_nTaskId = m_nTaskId;
  m_wndAttachments.DragAcceptFiles(TRUE);
}

void CPlanThingsView::ShowReminderRow(const ReminderValues& stored) {
  // The map entry and the grid row are made from the same values, which is what lets
  // RestoreReminderRow put the row back later. The rows are not rebuilt here, so a caller adding
  // several rebuilds once at the end.
  m_storedReminders[stored.rid] = stored;
  m_wndReminders.AddRecord(new CRemindRecord(
      stored.content, stored.date, stored.time, CaptionAt(ReminderNumberCaptions(), stored.numberOfTimes),
      CaptionAt(ReminderSeparationCaptions(), stored.separation), stored.rid, stored.message ? TRUE : FALSE));
}

void CPlanThingsView::AddReminderGridColumns() {
  AddReminderColumns(&m_wndReminders);
  CTKReportColumns* columns = m_wndReminders.GetColumns();
  // Find goes by item index, while the reordering below needs the column's present place, hence
  // IndexOf.
  if (CTKReportColumn* message = columns->Find(kReminderMessageItem)) {
    message->SetWidth(kReminderMessageWidth);
    message->SetVisible(TRUE);
    // Beside the content, inside the grid's width: the last places are
    // beyond its right edge.
    columns->ChangeColumnOrder(kReminderMessagePosition, columns->IndexOf(message));
  }
}

void CPlanThingsView::LoadReminderRows() {
  // Set before the reading, so that reminders can be added even when the stored ones could not be
  // read.
  m_bRemindersReady = TRUE;
  AddReminderGridColumns();
  std::vector<ReminderValues> rows;
  // A failed read has been shown; the rows read before it are listed.
  LoadReminders(AppDataStore(), m_nTaskId, rows, m_hWnd);
  for (const ReminderValues& r : rows) {
    ShowReminderRow(r);
    m_nLastReminderId = r.rid;
  }
  m_wndReminders.m_nTaskId = m_nTaskId;
  m_wndReminders.RebuildRows();
}

void CPlanThingsView::RestoreReminderRow(CTKReportRecord* record) {
  // Looked up by the rid in item 6. A row whose reminder is not in the map is left as it stands.
  const auto stored = m_storedReminders.find(ItemNumber(record, 6));
  if (stored == m_storedReminders.end()) return;
  const ReminderValues& v = stored->second;
  // The casts rely on the item classes CRemindRecord gives its cells: text, day, time, then two
  // texts. A change to that layout must be made here too.
  static_cast<CTKReportRecordItemText*>(record->GetItem(0))->SetValue(v.content);
  static_cast<CTKReportRecordItemDateTime*>(record->GetItem(1))->SetValue(v.date);
  static_cast<CTKReportRecordItemDateTime*>(record->GetItem(2))->SetValue(v.time);
  static_cast<CTKReportRecordItemText*>(record->GetItem(3))
      ->SetValue(CaptionAt(ReminderNumberCaptions(), v.numberOfTimes));
  static_cast<CTKReportRecordItemText*>(record->GetItem(4))
      ->SetValue(CaptionAt(ReminderSeparationCaptions(), v.separation));
  record->GetItem(kReminderMessageItem)->SetChecked(v.message ? TRUE : FALSE);
  // The same rows: rebuilding them would apply an editor still open.
  m_wndReminders.RedrawControl();
}

void CPlanThingsView::OnTitleChange() {
  // Filling the controls changes the title too: the other fields are not
  // shown yet and must not be read back over their members.
  if (!NoteTyping() || !UpdateData(TRUE)) return;
  // The first accepted character creates the task: typing "Meeting" can insert a row titled "M",
  // and the later letters find the task existing and stop here. An empty title inserts nothing.
  if (m_bTaskExists || !MayTryNewTask() || m_strTitle.IsEmpty()) return;
  const int taid =
      InsertNewTask([&] { return InsertScheduledTask(AppDataStore(), m_strTitle, m_nWorkId, m_taskDate); });
  // A refused insert leaves the form without a task.
  if (taid <= 0) return;
  m_nTaskId = taid;
  if (CDocument* doc = GetDocument()) doc->SetTitle(m_strTitle);
  CFrameState* frame = Frame();
  if (frame) frame->SetCurrentWorkText(m_strWorkName);
  m_bTaskExists = TRUE;
  BindAttachments();
  if (frame) {
    // The handles are kept because StoreTask relabels these items and OnDeleteTask removes them.
    // The 2 is the same task type that the insert wrote.
    m_hWorkTreeItem = AddTaskToWorkTree(frame->WorkTree(), m_nWorkId, m_nTaskId, 2, m_strTitle);
    m_hDateTreeItem = AddTaskToDateTree(frame->DateTree(), m_taskDate, m_strWorkName, m_strTitle, m_nTaskId, 2);
  }
  // A task just inserted has no reminders, so the grid gets its columns and task id without a
  // read.
  m_bRemindersReady = TRUE;
  AddReminderGridColumns();
  m_wndReminders.m_nTaskId = m_nTaskId;
}

void CPlanThingsView::OnSaveTask() {
  // Cell editors still open are ended first, so their text is dealt with before the task itself is
  // stored.
  CommitGridEdits();
  // A field over its length has been refused with a message: nothing is stored.
  if (!UpdateData(TRUE)) return;
  if (!m_bTaskExists) return;
  // An explicit save insists on a title, whereas StoreTask by itself accepts an empty one and
  // keeps the stored title.
  if (m_strTitle.IsEmpty()) {
    Prompt(m_hWnd, u"tasktitle\u4e0d\u80fd\u4e3a\u7a7a");
    if (CWnd* title = GetDlgItem(IDC_PLAN_TITLE)) title->SetFocus();
    return;
  }
  StoreFields(true);
}

BOOL CPlanThingsView::StoreTask(bool relabel) {
  // With an empty title the other fields are still written, and the tab and tree labels keep the
  // old title instead of going blank.
  const bool keepTitle = m_strTitle.IsEmpty();
  if (!UpdateScheduledTask(AppDataStore(), m_nTaskId, m_strTitle, m_strPersonnel, m_strPlace, m_taskDate, m_strBrief))
    return FALSE;  // shown by the store; the trees and the tab keep their labels
  if (!keepTitle)
    if (CDocument* doc = GetDocument()) doc->SetTitle(m_strTitle);
  CFrameState* frame = Frame();
  if (relabel && !keepTitle && frame && m_hWorkTreeItem && m_hDateTreeItem) {
    frame->WorkTree().SetItemText(m_hWorkTreeItem, m_strTitle);
    // The date tree shows the work in front of the title: work "Garden" and title "Buy seeds" give
    // "Garden.Buy seeds".
    frame->DateTree().SetItemText(m_hDateTreeItem, m_strWorkName + u"." + m_strTitle);
  }
  return TRUE;
}

void CPlanThingsView::OnDeleteTask() {
  if (::MessageBoxW(m_hWnd, u"Confirm delete the task?", u"Prompt", MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
  if (m_bTaskExists) {
    std::optional<std::vector<int>> reminders;
    // On failure the form, its tree items and the task flag all stay, so the user can try again.
    if (!DeleteScheduledTaskRows(AppDataStore(), m_nTaskId, &reminders)) return;  // shown by the store
    m_bTaskExists = FALSE;  // nothing left to store when the form closes
    // Today's reminder list may hold this task's reminders; named, the
    // text messages' search after it looks at them alone.
    if (reminders)
      for (const int rid : *reminders) MarkReminderEdited(rid);
    else
      MarkRemindersChanged();
  }
  if (CFrameState* frame = Frame()) {
    // As the completed form: each tree selects the item's parent, and both
    // trees' command states say the task is gone.
    auto done = [](BYTE* flags) {
      flags[CFrameState::kDeleteTask] = 0;
      flags[CFrameState::kNewCompleted] = 1;
      flags[CFrameState::kNewScheduled] = 1;
    };
    if (m_hWorkTreeItem) {
      CTKTreeCtrl& tree = frame->WorkTree();
      tree.SelectItem(tree.GetParentItem(m_hWorkTreeItem));
      // The frame must not keep the handle of an item about to be deleted. Another item hit since
      // then is left alone.
      if (frame->WorkTreeItem() == m_hWorkTreeItem) frame->SetWorkTreeItem(nullptr);
      tree.DeleteItem(m_hWorkTreeItem);
      done(frame->WorkTreeFlags());
    }
    if (m_hDateTreeItem) {
      CTKTreeCtrl& tree = frame->DateTree();
      tree.SelectItem(tree.GetParentItem(m_hDateTreeItem));
      if (frame->DateTreeItem() == m_hDateTreeItem) frame->SetDateTreeItem(nullptr);
      tree.DeleteItem(m_hDateTreeItem);
      done(frame->DateTreeFlags());
    }
    // Cleared so that a later relabel or deletion cannot reach the removed items.
    m_hWorkTreeItem = m_hDateTreeItem = nullptr;
  }
  // Kept as the last statement: closing the frame can destroy this view before SendMessage
  // returns.
  if (CFrameWnd* parent = GetParentFrame()) parent->SendMessage(WM_CLOSE);
}

void CPlanThingsView::OnAddAttachment() {
  // An attachment is stored under the task's id, which a new form does not have yet.
  if (!m_bTaskExists) return;
  CFileDialog dialog(TRUE);
  if (dialog.DoModal() != IDOK) return;
  AttachFile(&m_wndAttachments, dialog.GetPathName(), m_nTaskId, m_hWnd);
}

void CPlanThingsView::OnRenameAttachment() {
  // A rename still open ends first: a refused name rebuilds the rows, and the
  // row and name below are taken from the grid as it is after that.
  m_wndAttachments.EditItem(nullptr);
  m_wndAttachments.SetAllowEdit(TRUE);
  // The name comes from the first selected row, the editor opens on the
  // focused one.
  CTKReportSelectedRows* selected = m_wndAttachments.GetSelectedRows();
  if (!selected || selected->GetCount() == 0) return;
  CTKReportRecord* record = selected->GetAt(0)->GetRecord();
  if (!record) return;
  // The name and extension from before the edit are kept for OnAttachmentValueChanged, because by
  // then the cell already holds the new text.
  if (HoldsText(record->GetItem(0))) m_strAttachmentName = VariantText(record->GetItem(0));
  if (HoldsText(record->GetItem(1))) m_strAttachmentExtension = VariantText(record->GetItem(1));
  CTKReportRow* focused = m_wndAttachments.GetFocusedRow();
  if (!focused) return;
  TK_REPORTRECORDITEM_ARGS args(&m_wndAttachments, focused, m_wndAttachments.GetColumns()->Find(0));
  m_wndAttachments.EditItem(&args);
}

void CPlanThingsView::OnAttachmentValueChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  // A true answer means that the new name was not accepted, and the grid is told so.
  if (FinishAttachmentRename(&m_wndAttachments, pNMHDR, m_strAttachmentName, m_strAttachmentExtension, m_hWnd,
                             kScheduledNameExists))
    NoteCellRefused(m_wndAttachments);
}

void CPlanThingsView::OnAttachmentDblClk(NMHDR*, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  CTKReportSelectedRows* selected = m_wndAttachments.GetSelectedRows();
  if (!selected || selected->GetCount() == 0) return;
  CTKReportRecord* record = selected->GetAt(0)->GetRecord();
  if (!record) return;
  if (VariantText(record->GetItem(0)) == m_strAttachmentName) return;  // a double click inside a rename
  OpenAttachment(record, m_hWnd);
}

void CPlanThingsView::OnDeleteAttachment() {
  // A rename still open ends first, stored or refused for its own reason:
  // ended by the delete itself it would be stored into a row already gone.
  // The row deleted is the focused one as it is after that.
  m_wndAttachments.EditItem(nullptr);
  DeleteFocusedRecord(&m_wndAttachments);
  // The files are read again instead of dropping one row, so the grid shows what the database
  // holds whether or not the deletion succeeded.
  BindAttachments();
}

void CPlanThingsView::OnAddReminder() {
  if (!m_bTaskExists) return;
  const COleDateTime due = NewReminderDue(COleDateTime::GetCurrentTime());
  const int rid = InsertReminder(AppDataStore(), m_nTaskId, due);
  if (rid <= 0) return;  // shown by the store; no row for a reminder that is not there
  MarkReminderEdited(rid);
  m_nLastReminderId = rid;
  ReminderValues added;
  // The row is shown without reading it back, so these values must match what InsertReminder
  // wrote: the same split into day and time, and zero for count, separation and message.
  added.rid = rid;
  added.date = COleDateTime(due.GetYear(), due.GetMonth(), due.GetDay(), 0, 0, 0);
  added.time = COleDateTime(1899, 12, 30, due.GetHour(), due.GetMinute(), due.GetSecond());
  ShowReminderRow(added);
  m_wndReminders.RebuildRows();
  CTKReportRows* rows = m_wndReminders.GetBodyRows();
  // OnModifyReminder edits the focused row, so the focus has to move to the last row before that
  // call.
  if (rows && rows->GetCount() > 0) m_wndReminders.SetFocusedRow(rows->GetAt(rows->GetCount() - 1), FALSE);
  m_bRemindersReady = TRUE;
  OnModifyReminder();
}

void CPlanThingsView::OnModifyReminder() {
  m_wndReminders.SetAllowEdit(TRUE);
  CTKReportRow* row = m_wndReminders.GetFocusedRow();
  if (!row) return;
  // Editing starts in the content cell, whichever cell was used before.
  CTKReportColumn* content = m_wndReminders.GetColumns()->Find(0);
  if (!content) return;
  TK_REPORTRECORDITEM_ARGS args(&m_wndReminders, row, content);
  m_wndReminders.EditItem(&args);
}

void CPlanThingsView::OnDeleteReminder() {
  CTKReportRow* row = m_wndReminders.GetFocusedRow();
  if (!row || !row->GetRecord()) return;
  const int rid = ItemNumber(row->GetRecord(), 6);
  MarkReminderEdited(rid);
  if (!DeleteReminder(AppDataStore(), rid)) return;  // the row stays while its reminder does
  // The kept values go with the reminder; the entry would otherwise outlive its row.
  m_storedReminders.erase(rid);
  m_wndReminders.RemoveRow(row);
  m_wndReminders.RebuildRows();
}

void CPlanThingsView::OnReminderEdited(NMHDR* pNMHDR, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  CTKReportRecordItem* item = NotifiedItem(pNMHDR);
  // The rid is item 6, so a record with fewer than seven items cannot name its reminder, and the
  // whole list is marked as changed instead.
  if (!item || item->GetRecord()->GetItemCount() < 7) {
    MarkRemindersChanged();
    return;
  }
  CTKReportRecord* record = item->GetRecord();
  MarkReminderEdited(ItemNumber(record, 6));
  if (auto* time = dynamic_cast<CRemindTime*>(item)) {
    // A day typed into the time ("9.30" reads as 30 September) kept the
    // time: nothing changed to store, and the user hears why.
    if (const CString typed = time->TakeTextWithoutTime(); !typed.IsEmpty()) {
      NoteCellRefused(m_wndReminders);
      Prompt(m_hWnd, u"The change could not be stored: \"" + typed +
                         u"\" gives no time of day. Please enter a time such as 09:30.");
      return;
    }
  }
  ReminderValues v;
  // The whole row is gathered from the grid, not just the edited cell, because UpdateReminder
  // writes all of these fields in one statement.
  v.content = record->GetItem(0)->GetCaption(nullptr);
  v.date = ItemDate(record, 1);
  v.time = ItemDate(record, 2);
  if (v.date.GetStatus() != COleDateTime::valid || v.time.GetStatus() != COleDateTime::valid) {
    // Nothing to store: the editor goes without applying its text.
    if (CTKReportInplaceEdit* edit = m_wndReminders.GetInplaceEdit(); edit && edit->m_hWnd)
      item->OnEndEdit(&m_wndReminders, FALSE);
    return;
  }
  // A caption that is not in the list gives -1, which is raised to 0, so the first choice, "one"
  // or "5 minutes", is stored.
  v.numberOfTimes = std::max(0, PositionOf(ReminderNumberCaptions(), record->GetItem(3)->GetCaption(nullptr)));
  v.separation = std::max(0, PositionOf(ReminderSeparationCaptions(), record->GetItem(4)->GetCaption(nullptr)));
  v.rid = ItemNumber(record, 6);
  v.message = record->GetItem(5)->GetCheckedState() != 0;
  m_nLastReminderId = v.rid;
  // Taken before the store's box, which is a re-entry.
  CTKReportColumn* column = reinterpret_cast<ReportItemNotify*>(pNMHDR)->pColumn;
  const bool typedIn = column && IsTyped(*item, *column);
  // The typed text is copied now because RestoreReminderRow overwrites the cell when the store
  // refuses.
  const CString typed = typedIn ? item->GetCaption(column) : CString();
  // The cell is remembered by its rid and column, not by a row pointer, since the retyping happens
  // later and the rows may have been rebuilt by then.
  const CellPlace place = typedIn ? PlaceOf(*record, kReminderKeyItem, *column) : CellPlace{};
  // Refused (shown by the store): the grid shows what is stored, not the
  // text that was not saved. Another program's lock may pass: what was
  // typed waits in the cell's editor to be applied again.
  if (!UpdateReminder(AppDataStore(), v)) {
    NoteCellRefused(m_wndReminders);
    RestoreReminderRow(record);
    // Only a typed value refused because of a lock is offered again. A choice picked from a list
    // simply returns to the stored one, and so does text refused for another reason.
    if (typedIn && AppDataStore().LastFailureWasHeld()) RetypeCellLater(m_wndReminders, place, typed);
    return;
  }
  // Updated only after the write succeeded, so the map keeps to what the database holds.
  m_storedReminders[v.rid] = v;
}

void CPlanThingsView::OnReminderMessageCheck(NMHDR* pNMHDR, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  CTKReportRecordItem* item = NotifiedItem(pNMHDR);
  if (!item || item->GetRecord()->GetItemCount() < 7) {
    MarkRemindersChanged();
    return;
  }
  CTKReportRecord* record = item->GetRecord();
  const int rid = ItemNumber(record, 6);
  MarkReminderEdited(rid);
  const bool message = record->GetItem(kReminderMessageItem)->GetCheckedState() != 0;
  // Only the message column is written, so text still being edited in another cell of the row is
  // not stored along with the tick. A refusal puts the old tick back.
  if (!UpdateReminderMessage(AppDataStore(), rid, message)) {
    RestoreReminderRow(record);
    return;
  }
  // Without this, a later refused edit of the same row would restore the tick as it was before.
  if (const auto stored = m_storedReminders.find(rid); stored != m_storedReminders.end())
    stored->second.message = message;
}

void CPlanThingsView::OnReminderButton(NMHDR* pNMHDR, LRESULT* pResult) {
  // The in-place button's block: the item and the pressed button, which
  // holds the cell (no row or column of its own).
  auto* pressed = reinterpret_cast<TK_NM_REPORTINPLACEBUTTON*>(pNMHDR);
  CTKReportInplaceButton* button = pressed ? pressed->pButton : nullptr;
  // Only the day column, item 1, has a date to pick; buttons in other columns are left to their
  // own handling.
  if (!button || !button->pColumn || button->pColumn->GetItemIndex() != 1 || !pressed->pItem) return;
  ReportItemNotify cellNotify{};
  cellNotify.hdr = pressed->hdr;
  cellNotify.pRow = button->pRow;
  cellNotify.pItem = pressed->pItem;
  cellNotify.pColumn = button->pColumn;
  ReportItemNotify* notify = &cellNotify;
  auto* item = dynamic_cast<CTKReportRecordItemDateTime*>(notify->pItem);
  if (!item) return;
  COleDateTime date = item->GetValue();
  // The value 0.0 is 30 December 1899, the date of an unset day, so the picker opens on today
  // instead of far in the past.
  if (date.GetStatus() != COleDateTime::valid || date.m_dt == 0.0) {
    const COleDateTime now = COleDateTime::GetCurrentTime();
    date = COleDateTime(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0);
  }
  SetFocus();
  CRect cell;
  if (notify->pRow) cell = notify->pRow->GetItemRect(notify->pItem);
  // When no date is picked the cell keeps its value and nothing is stored.
  if (!EditDateInPicker(cell, date, &m_wndReminders)) {
    if (pResult) *pResult = 1;
    return;
  }
  TK_REPORTRECORDITEM_ARGS args(&m_wndReminders, notify->pRow, notify->pColumn);
  // The picked day goes through the item's own edit path, as text in the user's locale, just as a
  // typed date would.
  item->OnEditChanged(&args, date.Format(0, LANG_USER_DEFAULT));
  // OnReminderEdited does the storing. It is reached by sending the button's cell again as a value
  // change, so a picked day gets the same checks, and the same restoring on refusal, as a typed
  // one.
  ReportItemNotify changed = *notify;
  changed.hdr.code = static_cast<UINT>(TK_NM_REPORT_VALUECHANGED);
  m_wndReminders.SendOwnerNotify(TK_NM_REPORT_VALUECHANGED, &changed.hdr);
  m_wndReminders.RebuildRows();
  if (pResult) *pResult = 1;
}

bool CPlanThingsView::GridHasFocus(const CWnd& grid) const {
  // The grid or its in-place editor.
  const HWND focus = ::GetFocus();
  // While a cell is edited the focus is in a child window of the grid, and the commands must stay
  // enabled then.
  return grid.m_hWnd && focus && (focus == grid.m_hWnd || ::IsChild(grid.m_hWnd, focus));
}

void CPlanThingsView::OnUpdateTaskCommands(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bTaskExists); }
// Rename and delete act on the grid's selected or focused row, so they are offered only while that
// grid is in use. The reminder commands follow the same rule.
void CPlanThingsView::OnUpdateAttachmentCommands(CCmdUI* pCmdUI) { pCmdUI->Enable(GridHasFocus(m_wndAttachments)); }
// Adding needs no focused row, only a grid whose columns are set up.
void CPlanThingsView::OnUpdateAddReminder(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bRemindersReady); }
void CPlanThingsView::OnUpdateReminderCommands(CCmdUI* pCmdUI) { pCmdUI->Enable(GridHasFocus(m_wndReminders)); }

BOOL CPlanThingsView::LocateTaskInWorkTree(int workId, int taskId) {
  CFrameState* frame = Frame();
  // Tasks are searched for by negative item data, so task 57 is looked up as -57, while the work
  // id is passed as it is. The leading :: is needed, because the plain name would find this member
  // itself.
  return frame && ::LocateTaskInWorkTree(*frame, workId, -static_cast<LPARAM>(taskId), m_hWorkTreeItem);
}

BOOL CPlanThingsView::LocateTaskInDateTree(int taskId) {
  CFrameState* frame = Frame();
  // The date helps to find the branch, so m_taskDate must be loaded before this call.
  return frame && ::LocateTaskInDateTree(*frame, -static_cast<LPARAM>(taskId), m_taskDate, m_hDateTreeItem);
}
