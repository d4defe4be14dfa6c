// The work tree's commands: a new work, renaming one through the tree's
// label editing, and deleting one with all of its tasks. The database is
// changed first; the trees follow only when it succeeded, so a refused
// change leaves what the user sees matching what is stored.
#include "app/mainframe/mainframe.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/data/datastore.h"
#include "app/mainframe/ribbonids.h"
#include "app/resource.h"
#include "app/views/captiontree.h"
#include "app/views/formsapp.h"
#include "app/views/workstore.h"
#include "platform/system/msgbox.h"

namespace {

// Tree levels of the work tree: the root, a kind, a work, a task.
constexpr int kKindLevel = 2;
constexpr int kWorkLevel = 3;
// The date tree: a day (below its year and month) takes a new task; the
// day's tasks lie under it.
constexpr int kDateDayLevel = 4;

constexpr int kWorkImage = 1;

// Now, to the whole second (the stored start time keys the name's cipher).
COleDateTime NowToTheSecond() {
  const COleDateTime now = COleDateTime::GetCurrentTime();
  return COleDateTime(now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(), now.GetMinute(), now.GetSecond());
}

}  // namespace

void CMainFrame::SetWorkLabelsEditable(bool editable) {
  if (editable) WorkTree().ModifyStyle(0, TVS_EDITLABELS);
  else WorkTree().ModifyStyle(TVS_EDITLABELS, 0);
}

void CMainFrame::OnNewWork() {
  const HTREEITEM kind = WorkTree().GetSelectedItem();
  if (!kind || GetTreeItemLevel(WorkTree(), kind) != kKindLevel) return;
  // The store tells a database that is not open only once a session; a
  // command the user gives is answered each time, as the start was.
  if (!AppDataStore().IsOpen()) {
    AppDataStore().TellNotOpen();
    return;
  }
  const int worktype = static_cast<int>(static_cast<LPARAM>(WorkTree().GetItemData(kind)));
  const int tid = InsertPlaceholderWork(AppDataStore(), worktype, NowToTheSecond());
  if (tid <= 0) return;  // the store has said why; the tree stays as it was
  SetWorkLabelsEditable(true);
  const HTREEITEM work = WorkTree().InsertItem(kWorkNamePlaceholder, kWorkImage, kWorkImage, kind, TVI_LAST);
  if (!work) return;
  WorkTree().SetItemData(work, static_cast<DWORD_PTR>(tid));
  WorkTree().SelectItem(work);
  SetWorkTreeItem(work);
  WorkTree().Expand(kind, TVE_EXPAND);
  WorkTree().SetFocus();
  WorkTree().EditLabel(work);
}

void CMainFrame::OnRenameWork() {
  const HTREEITEM work = WorkTree().GetSelectedItem();
  if (!work || GetTreeItemLevel(WorkTree(), work) != kWorkLevel) return;
  SetWorkLabelsEditable(true);
  m_strNameBeforeEdit = WorkTree().GetItemText(work);
  WorkTree().SetFocus();
  WorkTree().EditLabel(work);
}

void CMainFrame::OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* info = reinterpret_cast<const NMTVDISPINFOW*>(pNMHDR);
  if (info->item.pszText) WorkTree().SetItemText(info->item.hItem, info->item.pszText);
  *pResult = 0;
}

void CMainFrame::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;  // the label shows what was stored, set here
  const auto* info = reinterpret_cast<const NMTVDISPINFOW*>(pNMHDR);
  const HTREEITEM work = info->item.hItem;
  SetWorkLabelsEditable(false);
  CString stored;
  if (!info->item.pszText) {
    WorkTree().SetFocus();
    WorkTree().SelectItem(work);
  } else {
    const CString typed(info->item.pszText);
    CString trimmed = typed;
    trimmed.Trim();
    if (trimmed.IsEmpty()) {
      ::MessageBoxW(m_hWnd, kEmptyWorkNameText, u"Prompt", MB_OK);
      WorkTree().SelectItem(work);
      OnRenameWork();
    } else if (StoreWorkName(AppDataStore(), static_cast<int>(static_cast<LPARAM>(WorkTree().GetItemData(work))),
                             typed)) {
      WorkTree().SetItemText(work, typed);
      WorkTree().SetFocus();
      WorkTree().SelectItem(work);
      stored = typed;
    }
    // A refused store has been reported; the label keeps the stored name.
  }
  WorkTreeFlags()[kNewWork] = 0;
  WorkTreeFlags()[kRenameWork] = WorkTreeFlags()[kDeleteWork] = 1;
  SetCurrentWorkText(stored);
  SetCurrentWorkId(static_cast<int>(static_cast<LPARAM>(WorkTree().GetItemData(work))));
}

void CMainFrame::OnDeleteWork() {
  const HTREEITEM work = WorkTree().GetSelectedItem();
  if (!work || GetTreeItemLevel(WorkTree(), work) != kWorkLevel) return;
  if (::MessageBoxW(m_hWnd, kDeleteWorkQuestion, u"Prompt", MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
  const int tid = static_cast<int>(static_cast<LPARAM>(WorkTree().GetItemData(work)));
  // Every task of the work goes, also those the tree's filter hides.
  std::optional<std::vector<int>> reminders;
  if (!DeleteWorkWithTasks(AppDataStore(), tid, &reminders)) return;
  NameDeletedReminders(reminders);
  const HTREEITEM kind = WorkTree().GetParentItem(work);
  if (WorkTreeItem() == work || (WorkTreeItem() && WorkTree().GetParentItem(WorkTreeItem()) == work))
    SetWorkTreeItem(nullptr);
  WorkTree().DeleteItem(work);
  WorkTree().SetFocus();
  if (kind) WorkTree().SelectItem(kind);
  WorkTreeFlags()[kNewWork] = 1;
  WorkTreeFlags()[kRenameWork] = WorkTreeFlags()[kDeleteWork] = 0;
  // The date tree lists the work's tasks by day: it is filled again.
  RefillDateTree();
}

void CMainFrame::NameDeletedReminders(const std::optional<std::vector<int>>& reminders) {
  // Today's reminder list may hold them, and the service sends handed over
  // for them: the next tick builds the list again and withdraws what no
  // reminder wants now, as after a task's delete. Named, that search looks
  // at them alone; unread, at every reminder.
  CFormsApp* app = FormsApp();
  if (!app) return;
  if (!reminders) {
    app->MarkRemindersChanged();
    return;
  }
  for (const int rid : *reminders) app->MarkReminderEdited(rid);
}

void CMainFrame::OnUpdateWorkCommand(CCmdUI* pCmdUI) {
  // Each work and task command follows its flag of the active tree (the
  // tree's selection sets them): nothing selected, or the root, enables none.
  static constexpr std::pair<UINT, TreeCommand> kFlags[] = {
      {ID_WORK_NEW, kNewWork},           {ID_WORK_RENAME, kRenameWork},       {ID_WORK_DELETE, kDeleteWork},
      {ID_NEW_COMPLETED, kNewCompleted}, {ID_NEW_SCHEDULED, kNewScheduled}, {ID_TASK_DELETE, kDeleteTask}};
  for (const auto& [nId, flag] : kFlags)
    if (pCmdUI->m_nID == nId) pCmdUI->Enable(ActiveTreeFlags()[flag] && (nId != ID_TASK_DELETE || ActiveFormDeletesTask()));
}

bool CMainFrame::ActiveFormDeletesTask() {
  // Only a task's own form deletes a task: with no window, or an enquiry or
  // count window in front, the command would reach no one.
  CMDIChildWnd* child = MDIGetActive();
  CView* view = child ? child->GetActiveView() : nullptr;
  AFX_CMDHANDLERINFO handler{};
  return view && view->OnCmdMsg(ID_TASK_DELETE, CN_COMMAND, nullptr, &handler);
}

void CMainFrame::SetTreeFlagsForLevel(Tree tree, int level) {
  // The commands an item of each level allows. Work tree: a kind takes a
  // new work; a work is renamed, deleted or given a new task; a task is
  // deleted. Date tree: a day takes a new task; a task is deleted. The
  // root, a year, a month and no item allow nothing.
  BYTE* flags = tree == Tree::kDate ? DateTreeFlags() : WorkTreeFlags();
  std::fill(flags, flags + kTreeCommands, BYTE{0});
  const int newTaskLevel = tree == Tree::kDate ? kDateDayLevel : kWorkLevel;
  if (tree == Tree::kWork && level == kKindLevel) {
    flags[kNewWork] = 1;
  } else if (level == newTaskLevel) {
    if (tree == Tree::kWork) flags[kRenameWork] = flags[kDeleteWork] = 1;
    flags[kNewCompleted] = flags[kNewScheduled] = 1;
  } else if (level > newTaskLevel) {
    flags[kDeleteTask] = 1;
  }
}
