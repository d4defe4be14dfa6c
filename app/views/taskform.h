// What the two task forms (completed and scheduled) share: what the user
// types is stored as a field is left, as the date changes and when the form
// closes (also at exit), so nothing typed is lost to a close and at most
// the field being typed in to a kill. A grid cell being typed in is kept
// by Save and by the close as by leaving the cell; a cell refused as the
// form is asked to close keeps it open on that cell. What another
// program's lock refused is kept where the user can try again: the fields
// in the form, which stays open on them, and a cell's text in its editor.
// Each form names its own fields in its message map and says how its task
// is stored.
#pragma once

#include <functional>

#include "app/data/datastore.h"
#include "platform/base/oledatetime.h"
#include "platform/framework/afxdoc.h"

class CTKReportColumn;
class CTKReportControl;
class CTKReportRecord;

class CTaskFormView : public CFormView {
  DECLARE_DYNAMIC(CTaskFormView)
 public:
  explicit CTaskFormView(UINT nIDTemplate) : CFormView(nIDTemplate) {}

  // EN_CHANGE of a field other than the title.
  void OnFieldChange();
  // EN_KILLFOCUS of every field but the title.
  void OnFieldLeft();
  // EN_KILLFOCUS of the title: a new task's title held back by another
  // program's lock is tried again (a refusal told), then as any field.
  void OnTitleLeft();
  // EN_CHANGE of the title: the first title that is not empty makes the
  // new task.
  virtual void OnTitleChange() = 0;
  // DTN_DATETIMECHANGE of the date picker.
  void OnDateChange(NMHDR* pNMHDR, LRESULT* pResult);
  void OnDestroy();
  // Asked before the form closes, while it is whole: the cell being typed
  // in is applied, then the fields typed since they were last stored. A
  // refused cell (the refusal was shown) keeps the form open on its grid
  // for the correction, and fields refused by another program's lock keep
  // it open on them to be tried again: false then. Fields the database
  // refuses for good are not kept (the user was told). As the session ends
  // nobody is there to correct it, and the form closes all the same.
  bool MayClose();
  // An existing task's form whose task could not be read (the reason was
  // shown): its opener closes it, as it is no new task's form.
  bool TaskUnread() const { return m_bTaskUnread; }

 protected:
  // The form's own fields, exchanged with their controls. Writing them to
  // the controls raises change notices that are not typing.
  virtual void ExchangeFields(CDataExchange* pDX) = 0;
  void DoDataExchange(CDataExchange* pDX) final;
  // Whether the form's task is in the database.
  virtual bool HasStoredTask() const = 0;
  // Stores the fields as read from the controls into the form's task, with
  // no question asked; `relabel`: the task's tree items take the title.
  // FALSE when the database refused.
  virtual BOOL StoreTask(bool relabel) = 0;

  // A field was typed in; false while the controls are being filled.
  bool NoteTyping();
  // Whether a keystroke of the title may try to make the new task: not
  // after a read-only database refused it, as each try would be refused
  // alike and the user was told once; not while another program's lock
  // holds it back (each keystroke would wait for the lock again): the title
  // is tried again when it is left or the form closes. A form opened
  // on a stored task never makes one, read or not.
  bool MayTryNewTask() const { return !m_bNewTaskRefused && !m_bTaskUnread && !m_bNewTaskHeld; }
  // Runs the new task's `insert` (the new id; 0 or less refused). Another
  // program's lock met as the title is typed is not shown then: a box would
  // take the keys typed next. It is told when the title is tried again.
  int InsertNewTask(const std::function<int()>& insert);
  // The stored task the form was opened on could not be read.
  void NoteTaskUnread() { m_bTaskUnread = true; }
  // StoreTask, after which nothing typed is left to store.
  BOOL StoreFields(bool relabel);
  // The cell being typed in, in any of the form's grids, is applied as
  // leaving it would: neither Save nor the close moves the focus out of it.
  void CommitGridEdits();
  // A cell of the grid was refused, and the user told why.
  void NoteCellRefused(const CWnd& grid) { m_refusedGrid = grid.GetSafeHwnd(); }
  // Where a refused cell is, taken before the box that tells the refusal
  // (its row may be gone after it): the caption of the row's item
  // `keyItem`, and the cell's item index.
  struct CellPlace {
    int keyItem = 0;
    CString key;
    int item = 0;
  };
  static CellPlace PlaceOf(CTKReportRecord& record, int keyItem, const CTKReportColumn& column);
  // A cell's text refused by another program's lock, its row shown again as
  // stored: once its edit has ended, the cell's editor opens again holding
  // `text`, to be applied again (or Escape keeps what is stored). The row
  // is found again then by its key. Asked after the box: its loop would
  // open the editor while the refused edit is still ending.
  void RetypeCellLater(const CTKReportControl& grid, const CellPlace& place, const CString& text);
  bool Filling() const { return m_bFilling; }

  DECLARE_MESSAGE_MAP()

 private:
  void StoreTypedText(bool relabel);
  // Whether a field's leave is the user's: not while a box or dialog (its
  // owner disabled) has taken the focus for a while.
  bool LeftByTheUser() const;
  // The new task's insert was refused.
  void NoteNewTaskRefused();
  // The title held back by another program's lock is tried once more, a
  // refusal told.
  void RetryHeldNewTask();
  // The fields' store as the form is asked to close: the field to keep the
  // form open on, or null when nothing is left to keep.
  HWND StoreFieldsBeforeClose(HWND typedIn);
  LRESULT OnRetypeCell(WPARAM, LPARAM);
  struct RetypedCell {
    HWND grid = nullptr;
    CellPlace place;
    CString text;
  };
  RetypedCell m_retype;
  bool m_bFilling = false;
  // A store is running: a box telling its refusal takes the focus from
  // the field, and that leave stores nothing more.
  bool m_bStoring = false;
  bool m_bExchanging = false;
  // Typed since the task was last stored.
  bool m_bEdited = false;
  bool m_bNewTaskRefused = false;
  bool m_bTaskUnread = false;
  // The new task's insert was refused by another program's lock: the
  // title typed waits for it.
  bool m_bNewTaskHeld = false;
  // The held title is being tried again: its refusal is shown.
  bool m_bRetryingNewTask = false;
  HWND m_refusedGrid = nullptr;
};

// A task form's document: closed only when its form may close.
class CTaskFormDoc : public CDocument {
  DECLARE_DYNAMIC(CTaskFormDoc)
 public:
  BOOL SaveModified() override;
};

// A task's day as stored: midnight of the date, NULL without a date.
_variant_t TaskDateValue(const COleDateTime& date);
// The update of a task's own fields. An empty title keeps the stored one:
// a field left empty never leaves a task without its title.
CDataStore::Statement TaskFieldsUpdate(int taskId, const CString& title, const CString& personnel, const CString& place,
                                       const COleDateTime& date, const CString& brief);
