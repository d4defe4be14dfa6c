#include "app/pravenorapp.h"

#include <errno.h>
#include <signal.h>

#include <cstring>
#include <utility>

#include "app/mainframe/mainframe.h"
#include "app/mainframe/sessionstartnote.h"
#include "app/resource.h"
#include "app/views/forms.h"
#include "app/views/financial.h"
#include "app/views/planthings.h"
#include "app/views/search.h"
#include "app/views/taskform.h"
#include "app/views/pravenorview.h"
#include "app/views/thingname.h"
#include "platform/ado/ado.h"
#include "platform/base/utf.h"
#include "platform/system/files.h"
#include "platform/system/msgbox.h"
#include "platform/system/registry.h"
#include "toolkit/themes/paintmanager.h"

namespace {
// A work that still bears this name must be named before tasks are added.
constexpr const char16_t* kWorkPlaceholder = u"Enter work name";

// Says where what could not be used went: `movedAs` and the path, then
// `after`; `kept` when it stayed where it was.
void SayWhereItWent(CString& text, const std::string& copy, const char16_t* movedAs, const char16_t* after,
                    const char16_t* kept) {
  if (copy.empty()) {
    text += kept;
    return;
  }
  text += movedAs;
  text += copy.c_str();
  text += after;
}

// What to tell the user once when the settings file was damaged, could
// not be read, or had no folder to go in: the settings that could be read
// were kept, the rest start from their defaults, and a copy of the file as
// it was (or the file itself, moved aside) is kept for whoever wants to
// mend it. Empty when there is nothing to tell.
CString DamagedSettingsText() {
  pv::RegistryDamage damage;
  if (!pv::TakeRegistryDamage(&damage)) return CString();
  if (damage.trouble != pv::RegistryTrouble::kDamaged) {
    // Nothing stored was used: say what stood in the way, where, and where
    // it went, so the user can mend or fetch it.
    const bool unreadable = damage.trouble == pv::RegistryTrouble::kUnreadable;
    CString text = unreadable ? u"The settings file " : u"The settings folder could not be used: ";
    text += damage.file.c_str();
    if (unreadable) {
      text += u" could not be read (";
      text += damage.reason.c_str();
      text += u").";
    } else {
      text += u" is a file, not a folder.";
    }
    text += u"\nThe settings start from their defaults.\n";
    SayWhereItWent(text, damage.copy, u"It was moved aside unchanged as ", u"; settings are saved again.",
                   u"It could not be moved aside; it is kept as it is and settings are not saved.");
    return text;
  }
  CString text = u"Some settings could not be read: the settings file is damaged (";
  text += damage.reason.c_str();
  if (damage.wholeFile) {
    // Not a settings file at all: nothing of it was read.
    text += u").\nNone of it could be read; the settings start from their defaults.\n";
    SayWhereItWent(text, damage.copy, u"The damaged file was moved aside as ", u".",
                   u"The damaged file could not be moved aside; it is kept as it is and settings are not saved.");
  } else {
    text += u").\nThe settings that could be read are kept; ";
    if (damage.linesLeftOut == 1) {
      text += u"1 line was left out";
    } else {
      CString count;
      count.Format(u"%u lines were left out", damage.linesLeftOut);
      text += count;
    }
    text += u" and what it held starts from its defaults.\n";
    SayWhereItWent(text, damage.copy, u"A copy of the damaged file was saved as ", u".",
                   u"A copy of the damaged file could not be saved; it is kept as it is until a setting is changed.");
  }
  return text;
}

// Tells the user once a session that the settings cannot be saved, where
// and why (the settings folder takes no files, the disk is full): what is
// changed is lost at the end, and text messages whose note could not be
// kept are held back until they have come, except at the exit, which
// texts what its minute still holds rather than lose it.
void TellSettingsNotSaved(CWnd* owner) {
  pv::RegistryWriteTrouble trouble;
  if (!pv::TakeRegistryWriteTrouble(&trouble)) return;
  CString text = u"Pravenor cannot save its settings: ";
  text += CString(pv::Utf8ToUtf16(trouble.file).c_str());
  text += u" could not be written (";
  text += CString(pv::Utf8ToUtf16(trouble.reason).c_str());
  text += u").\nSettings changed in this session are lost when it ends, and reminders' text messages cannot be "
          u"noted there: each is sent when it falls due, but one falling due in the minute Pravenor ends is sent as "
          u"it ends, and again if Pravenor is started before it falls due. Make the folder writable (or free some "
          u"space) and start Pravenor again.";
  // Owned by the window only where it is shown (not in the notification area).
  const HWND hOwner = owner && owner->IsWindowVisible() ? owner->GetSafeHwnd() : nullptr;
  ::MessageBoxW(hOwner, text.GetString(), u"Prompt", MB_OK | MB_ICONEXCLAMATION);
}

// Tells the user, before anything else is shown, that the data folder is in
// use by a running session and that this start ends.
void TellAlreadyRunning(const CString& databasePath) {
  CString text = u"Pravenor is already running with the database ";
  text += databasePath;
  // Its window may be hidden in the notification area, where the box
  // would otherwise send the user looking for nothing.
  text += u".\nUse its window (when it is not on the screen, its icon in the notification area shows it); this "
          u"start ends.";
  // Above every window: the running session's may appear after it (two
  // starts at once), and a box under it would leave this start waiting
  // for an answer nobody sees.
  ::MessageBoxW(nullptr, text.GetString(), u"Prompt", MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST | MB_SETFOREGROUND);
}

// Tells the user once that this start could not make sure it is the only
// one on its data folder, and why: the start goes on.
void TellSessionGuardOff(const CString& lockPath, int folderError) {
  CString text = u"Pravenor cannot make sure that it runs only once on this folder: neither the lock file ";
  text += lockPath;
  text += u" nor its folder can be locked (";
  text += CString(pv::Utf8ToUtf16(std::strerror(folderError)).c_str());
  text += u").\nThis start goes on. Do not start Pravenor again on this folder while it runs: two sessions would "
          u"store over each other and send every reminder twice.";
  ::MessageBoxW(nullptr, text.GetString(), u"Prompt", MB_OK | MB_ICONEXCLAMATION);
}

// Asks the user, while another program holds the database locked, to let
// it finish (Retry) or to end this start (Cancel, the default: where nobody
// can answer, the start ends rather than waits). True for Retry.
bool AskToWaitForDatabase(const CString& databasePath) {
  CString text = u"The database ";
  text += databasePath;
  text += u" is locked by another program. Pravenor cannot run without it: nothing could be read or saved, and no "
          u"reminder would come.\nChoose Retry once that program has let it go, or Cancel to end this start.";
  return ::MessageBoxW(nullptr, text.GetString(), u"Prompt", MB_RETRYCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2) ==
         IDRETRY;
}

// A termination signal (SIGTERM, SIGINT) ends a wait for another program's
// lock running on the window thread at once: the window layer's handler,
// called after it, ends the session once the window thread is back in its
// loop, and the exit's bound would otherwise begin only after that wait
// (a tick's, up to one lock wait). Chained only to a handler there is.
struct sigaction g_terminationBefore[2];

void OnTermination(int signal) {
  pv::ado::EndLockWaits();
  const struct sigaction& before = g_terminationBefore[signal == SIGTERM ? 0 : 1];
  if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) before.sa_handler(signal);
}

void EndLockWaitsOnTermination() {
  const int signals[2] = {SIGTERM, SIGINT};
  for (int i = 0; i < 2; ++i) {
    struct sigaction now {};
    if (sigaction(signals[i], nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) != 0 || now.sa_handler == SIG_DFL ||
        now.sa_handler == SIG_IGN || now.sa_handler == OnTermination)
      continue;
    g_terminationBefore[i] = now;
    struct sigaction act {};
    act.sa_handler = OnTermination;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESTART;
    sigaction(signals[i], &act, nullptr);
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CPravenorApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_NEW_COMPLETED, OnNewCompletedTask)
ON_COMMAND(ID_NEW_SCHEDULED, OnNewScheduledTask)
ON_COMMAND(ID_OPEN_COUNT, OnOpenCount)
ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
END_MESSAGE_MAP()

CPravenorApp::CPravenorApp() : CWinApp(nullptr) {}

CPravenorApp::~CPravenorApp() = default;

BOOL CPravenorApp::InitInstance() {
  // The session's moment, taken before anything can wait for the user (a
  // box about the lock, the database or the settings): what a killed
  // session owed ends here and today's list begins here, however long the
  // start-up takes. An occurrence between two moments would be neither
  // texted nor shown.
  m_remindListDate = COleDateTime::GetCurrentTime();
  // The data folder is made first when it is missing, so that it can be
  // locked and hold the database. One that cannot be made, or something
  // else at its name, ends the start: a session there would keep nothing
  // (the store told the user which folder and why).
  if (!m_dataStore.MakeFolder()) return FALSE;
  // One session per data folder: a second one would show the same data in
  // two windows, each saving over the other, and send every text twice.
  // The lock file stands beside the database, and the folder itself is
  // locked too: where the lock file cannot be used (a folder, a pipe, a
  // device or a file this user may not open stands at its name) the folder
  // still tells, also a start that cannot use the file about a session that
  // could. Only when neither can be locked does the start go on unguarded,
  // and it says so.
  const CString lockPath = m_dataStore.m_databasePath + u".lock";
  const int slash = m_dataStore.m_databasePath.ReverseFind(u'/');
  const CString folder = slash > 0 ? m_dataStore.m_databasePath.Left(slash) : CString(u"/");
  // Always the file first, and the folder only when the file is not held
  // elsewhere: two starts at the same moment then take the two in one order,
  // so one of them goes on. (A start that took the folder after failing on
  // the file would hold it while the other, holding the file, failed on it:
  // both would end.)
  const pv::SessionLockResult byFile = m_sessionLock.Take(lockPath.GetString());
  const pv::SessionLockResult byFolder = byFile == pv::SessionLockResult::kHeldElsewhere
                                             ? pv::SessionLockResult::kHeldElsewhere
                                             : m_folderLock.TakeFolder(folder.GetString());
  if (byFile == pv::SessionLockResult::kHeldElsewhere || byFolder == pv::SessionLockResult::kHeldElsewhere) {
    m_sessionLock.Release();
    m_folderLock.Release();
    TellAlreadyRunning(m_dataStore.m_databasePath);
    return FALSE;
  }
  const bool guarded = byFile == pv::SessionLockResult::kTaken || byFolder == pv::SessionLockResult::kTaken;
  // A folder gone since it was made guards nothing: the database cannot be
  // made, and the data store says so.
  if (!guarded && m_folderLock.Error() != ENOENT) TellSessionGuardOff(lockPath, m_folderLock.Error());

  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(INITCOMMONCONTROLSEX);
  controls.dwICC = 0xFF;  // ICC_WIN95_CLASSES
  InitCommonControlsEx(&controls);

  CWinApp::InitInstance();
  // The command bars make their looks through the looks' layer.
  CTKPaintManager::InstallForBars();
  AfxLoadLibrary(u"RICHED32.DLL");  // the result does not matter
  if (!AfxOleInit()) {
    AfxMessageBox(IDP_OLE_INIT_FAILED);
    return FALSE;
  }
  AfxSocketInit();
  AfxEnableControlContainer();

  // The database: created with its tables when the file is missing. A file
  // that cannot be created ends the start, which would keep nothing; one
  // that cannot be opened does not. The data store has told the user once.
  // The reads of the start fail alike when another program holds the file:
  // each failure is said once.
  struct EachFailureOnceWhileStarting {
    CDataStore& store;
    explicit EachFailureOnceWhileStarting(CDataStore& s) : store(s) { store.SetEachFailureShownOnce(true); }
    ~EachFailureOnceWhileStarting() { store.SetEachFailureShownOnce(false); }
  } starting(m_dataStore);
  if (!PathFileExistsW(m_dataStore.m_databasePath.GetString())) {
    if (m_dataStore.CreateDatabaseFile() == -1) return FALSE;
    m_dataStore.CreateMissingTables();
  }
  m_dataStore.OpenDatabase();
  // The settings are named before the start's note is kept there.
  SetRegistryKey(u"Pravenor");
  // Before the box that can keep the start waiting or end it: a session of
  // this database began now, so that what falls due meanwhile is owed to
  // the next start if this one is cancelled or killed. Only this session's
  // own notes are touched: unguarded, another may be running.
  CSessionStartNote startNote;
  if (guarded) startNote.Leave(m_dataStore, m_remindListDate);
  // A file another program holds would leave a session that reads and
  // saves nothing and shows no reminder: the start waits for it, or ends.
  while (m_dataStore.HeldByAnotherProgram()) {
    if (!AskToWaitForDatabase(m_dataStore.m_databasePath)) return FALSE;
    if (!m_dataStore.IsOpen()) m_dataStore.OpenDatabase();
  }

  LoadStdProfileSettings(4);

  struct TemplateClasses {
    UINT id;
    CRuntimeClass* doc;
    CRuntimeClass* frame;
    CRuntimeClass* view;
  };
  const TemplateClasses templates[] = {
      {IDR_COMPLETEDTYPE, RUNTIME_CLASS(CPravenorDoc), RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CPravenorView)},
      {IDR_SCHEDULEDTYPE, RUNTIME_CLASS(CPlanThingsDoc), RUNTIME_CLASS(CPlanThingsFrame),
       RUNTIME_CLASS(CPlanThingsView)},
      {IDR_ENQUIRYTYPE, RUNTIME_CLASS(CSearchDoc), RUNTIME_CLASS(CSearchFrame), RUNTIME_CLASS(CSearchView)},
      {IDR_COUNTTYPE, RUNTIME_CLASS(CFinancialDoc), RUNTIME_CLASS(CFinancialFrame), RUNTIME_CLASS(CFinancialView)},
  };
  for (const auto& t : templates) {
    auto* docTemplate = new CMultiDocTemplate(t.id, t.doc, t.frame, t.view);
    AddDocTemplate(docTemplate);
  }

  auto* mainFrame = new CMainFrame;
  if (!mainFrame->LoadFrame(IDR_PRAVENORFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr)) {
    delete mainFrame;
    return FALSE;
  }
  m_pMainWnd = mainFrame;
  EndLockWaitsOnTermination();
  // The frame has read its settings by now (size, pop-up and message
  // settings): their damage is told first of the start's boxes, from the
  // loop once the timer runs, as the others are.
  if (const CString damaged = DamagedSettingsText(); !damaged.IsEmpty()) mainFrame->Reminders().TellLater(damaged);
  // The session's own beginning takes over from the start's note.
  startNote.PutBack();
  mainFrame->Reminders().BeginSession(m_remindListDate);
  mainFrame->ShowWindow(m_nCmdShow);
  mainFrame->UpdateWindow();
  // Settings that cannot be saved are found now, not at the first change,
  // and told when the program first goes idle, the reminders running.
  pv::RegistryCanSave();

  mainFrame->WorkTree().FillCategoryTree();
  mainFrame->DateTree().FillDateTree();

  BuildTodayReminders(m_remindListDate);
  mainFrame->SetTimer(CMainFrame::kReminderTimerId, CMainFrame::kReminderTimerPeriod, nullptr);
  // The settings' damage and what the session's start and today's list
  // could not read are told from the loop, the timer set: the ticks run
  // while those boxes wait.
  mainFrame->PostMessage(CMainFrame::kTellStartMessage);
  return TRUE;
}

BOOL CPravenorApp::OnIdle(LONG lCount) {
  const BOOL more = CWinApp::OnIdle(lCount);
  // The settings were written just now: settings found unsaveable at the
  // start, a write that failed (a full disk) or a change refused are told
  // once.
  if (lCount == 1 && m_pMainWnd) TellSettingsNotSaved(m_pMainWnd);
  return more;
}

void CPravenorApp::OnAppAbout() {
  CAboutDlg about;
  about.DoModal();
}

void CPravenorApp::OnNewCompletedTask() { OpenTaskForm(u"Completed"); }

void CPravenorApp::OnNewScheduledTask() { OpenTaskForm(u"Scheduled"); }

void CPravenorApp::OpenExistingTaskForm(bool scheduled) {
  m_openExistingTask = true;
  CDocument* doc = OpenTaskForm(scheduled ? u"Scheduled" : u"Completed");
  m_openExistingTask = false;
  if (!doc) return;
  // A task that could not be read (its form said why) is not left as an
  // empty form, where typing would make a task of its own.
  POSITION pos = doc->GetFirstViewPosition();
  while (pos)
    if (auto* form = dynamic_cast<CTaskFormView*>(doc->GetNextView(pos)); form && form->TaskUnread()) {
      doc->OnCloseDocument();
      return;
    }
}

void CPravenorApp::OnOpenCount() { OpenDocumentNamed(u"Count"); }

void CPravenorApp::OpenEnquiryView() { OpenDocumentNamed(u"Enquiry"); }

CPravenorApp::WorkCheck CPravenorApp::CheckCurrentWork(const CMainFrame& frame) {
  if (frame.CurrentWorkId() <= 0) return WorkCheck::kGone;
  bool read = false;
  const int found = m_dataStore.QueryScalarInt(u"select count(*) from things where tid=?",
                                               {_variant_t(static_cast<long>(frame.CurrentWorkId()))}, &read);
  if (!read) return WorkCheck::kUnread;
  return found > 0 ? WorkCheck::kExists : WorkCheck::kGone;
}

CDocument* CPravenorApp::OpenTaskForm(const char16_t* docName) {
  auto* frame = static_cast<CMainFrame*>(m_pMainWnd);
  if (!frame) return nullptr;
  const CString itemText = frame->CurrentWorkText();
  if (itemText == kWorkPlaceholder) {  // exact: "Enter Work Name" is a name like any other
    ::MessageBoxW(nullptr,
                  u"Work Name cannot be\u201CEnter Work Name\u201D,Click\u201CModify\u201DButton to modify name",
                  u"Prompt", MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
  }
  // From the work tree the form is for the current work; without one (none
  // clicked yet, or it was deleted) the work is asked for, as from the date
  // tree: no task is ever stored without its work.
  bool askForWork = !m_openExistingTask && frame->ActiveTree() == CFrameState::Tree::kDate;
  if (!m_openExistingTask && !askForWork) {
    const WorkCheck work = CheckCurrentWork(*frame);
    // A read refused (another program's lock, say) was told by the store;
    // the work is not gone for that: nothing is asked, nothing opens.
    if (work == WorkCheck::kUnread) return nullptr;
    askForWork = work == WorkCheck::kGone;
  }
  if (askForWork) {
    CThingName chooser;
    // Only a confirmed choice goes on: a chooser that could not be shown
    // (or could not list the works) opens nothing either.
    if (chooser.DoModal() != IDOK) return nullptr;
  }
  return OpenDocumentNamed(docName);
}

CDocument* CPravenorApp::OpenDocumentNamed(const char16_t* docName) {
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos) {
    CDocTemplate* docTemplate = GetNextDocTemplate(pos);
    CString name;
    if (docTemplate->GetDocString(name, CDocTemplate::docName) && name == docName) {
      return docTemplate->OpenDocumentFile(nullptr, TRUE);
    }
  }
  return nullptr;
}

void CPravenorApp::BuildTodayReminders(const COleDateTime& now) {
  auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
  BuildStartReminders(*this, now, frame ? &frame->Reminders() : nullptr);
}

CReminderListOwner::EditedReminders CPravenorApp::TakeEditedReminders() {
  EditedReminders taken = std::move(m_editedReminders);
  m_editedReminders = {{}, false};
  return taken;
}

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
