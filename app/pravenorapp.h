// The application object: owns the data store and today's reminder list,
// starts the program (InitInstance) and handles the commands that open the
// four task forms.
#pragma once

#include "app/data/datastore.h"
#include "app/mainframe/reminderlistowner.h"
#include "app/reminders/remind.h"
#include "app/views/formsapp.h"
#include "platform/base/collections.h"
#include "platform/base/oledatetime.h"
#include "platform/framework/afxdoc.h"
#include "platform/system/sessionlock.h"

class CMainFrame;

class CPravenorApp : public CWinApp, public CFormsApp, public CReminderListOwner {
 public:
  CPravenorApp();
  ~CPravenorApp() override;

  BOOL InitInstance() override;
  // Tells the user once when the settings could not be written.
  BOOL OnIdle(LONG lCount) override;

  // What the views and the main frame ask of the application (CFormsApp,
  // CReminderListOwner).
  CDataStore& DataStore() override { return m_dataStore; }
  void MarkRemindersChanged() override {
    m_bRemindersChanged = true;
    m_editedReminders.unnamed = true;
  }
  void MarkReminderEdited(int rid) override {
    m_bRemindersChanged = true;
    m_editedReminders.rids.insert(rid);
  }
  // The Completed or Scheduled command with m_openExistingTask set.
  void OpenExistingTaskForm(bool scheduled) override;

  // The reminder-rebuild flag (below) by the name the task forms use.
  bool& m_bRemindersChanged = m_remindDirty;

  // Commands (the Completed and Scheduled ones also through
  // OpenExistingTaskForm, which sets m_openExistingTask around the call).
  void OnAppAbout();
  void OnNewCompletedTask();
  void OnNewScheduledTask();
  void OnOpenCount();
  // Opens a new enquiry form (the main frame's Search command).
  void OpenEnquiryView() override;

  CDataStore m_dataStore;
  // Held from the start to the end of the session: a second start on the
  // same data folder finds it taken, tells the user and ends.
  pv::SessionLock m_sessionLock;
  // The data folder's own lock, held with the one above: it tells where
  // the lock file cannot be used.
  pv::SessionLock m_folderLock;
  // True while a caller opens an existing task: no work chooser then.
  bool m_openExistingTask = false;

  // ---- Reminders and pop-ups (app/reminders) ----
  // Runs the expiry scan, then appends the occurrences due from `now` to
  // the end of its day to m_remindList and sorts the list by time. Callers
  // empty the list first and keep m_remindListDate; rows that could not
  // be read raise m_remindDirty, for the next tick to build again.
  void BuildTodayReminders(const COleDateTime& now) override;
  CArray<RemindSTR>& RemindList() override { return m_remindList; }
  COleDateTime& RemindListDate() override { return m_remindListDate; }
  bool& RemindDirty() override { return m_remindDirty; }
  EditedReminders TakeEditedReminders() override;
  // Today's reminder occurrences, sorted by time.
  CArray<RemindSTR> m_remindList;
  // The moment the list was built for at start-up or at the last change of
  // day; the minute timer rebuilds when today's date differs from its date.
  COleDateTime m_remindListDate;
  // Set by the scheduled-task form whenever it adds, changes or deletes a
  // reminder or toggles its message flag; the next minute tick rebuilds.
  bool m_remindDirty = false;
  // The reminders the forms named as they changed them, for the text
  // messages' search after an edit.
  EditedReminders m_editedReminders{{}, false};
  // ---- end of reminders and pop-ups ----

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  // The Completed and Scheduled commands: the placeholder refusal, the work
  // chooser, then a new document of the template named `docName`; the
  // document, or null when none was opened.
  CDocument* OpenTaskForm(const char16_t* docName);
  // Whether the main frame's current work is a stored work: kGone also
  // without a current work; kUnread when the store refused the read (and
  // said why).
  enum class WorkCheck { kExists, kGone, kUnread };
  WorkCheck CheckCurrentWork(const CMainFrame& frame);
  // A new document of the first template whose document name is `docName`.
  CDocument* OpenDocumentNamed(const char16_t* docName);
};

// The about box (dialog 100).
class CAboutDlg : public CDialog {
 public:
  CAboutDlg();

 protected:
  DECLARE_MESSAGE_MAP()
};
