// The main frame's side of the reminders: its pop-up and text-message
// settings in the registry profile (read at construction, the pop-up ones
// written at destruction, the text-message ones by the settings dialog,
// command 307), the minute timer's ticks and the start's boxes told once
// it runs, what the reminder pop-ups tell the frame (a click on a
// reminder's text opens its task, a closed pop-up is deleted, a dragged
// pop-up sets where the next ones open), and the submission of the coming
// days' text messages at exit.
#include "app/messages/httpurl.h"
#include "app/mainframe/mainframe.h"
#include "app/messages/phoneset.h"
#include "app/messages/submitpending.h"
#include "app/views/forms.h"
#include "app/views/formsapp.h"
#include "platform/window/winctl.h"
#include "platform/window/winuser.h"
#include "toolkit/controls/popupitem.h"

void CMainFrame::LoadReminderSettings() {
  m_popupSettings = CPopupSettings::Load();
  // The text-message settings from their own places.
  m_messages = CMessageSettings::Load();
  m_reminders.ApplyPopupSettings();
}

void CMainFrame::SavePopupSettings() { m_popupSettings.Save(); }

void CMainFrame::SaveMessageSettings() { m_messages.Save(); }

void CMainFrame::OnMessageSetup() {
  CMessageSettings settings = m_messages;
  CPHONESET dialog(settings, this);
  if (dialog.DoModal() != IDOK) return;  // the dialog stored the settings on OK
  m_messages = settings;
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kReminderTimerId) OnReminderTick(COleDateTime::GetCurrentTime());
  CTKMDIFrameWnd::OnTimer(nIDEvent);
}

void CMainFrame::OnReminderTick(const COleDateTime& now) {
  m_reminders.Tick(now);
  CloseWhenFree();  // a close that came while the tick ran
}

LRESULT CMainFrame::OnTellStart(WPARAM, LPARAM) {
  m_reminders.TellWhatWasNotRead();
  CloseWhenFree();  // a close that came while a box was up
  return 0;
}

LRESULT CMainFrame::OnTextMessageReply(WPARAM, LPARAM) {
  if (CReminderMessenger* pMessenger = m_reminders.Messenger()) pMessenger->DeliverReplies();
  return 0;
}

LRESULT CMainFrame::OnPopupNotify(WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case TK_POPUP_ITEMCLICK: {
      auto* pItem = reinterpret_cast<CTKPopupItem*>(lParam);
      CTKPopupControl* pPopup = pItem ? pItem->GetPopupControl() : nullptr;
      if (!pPopup) break;
      if (pItem->GetID() == CMyPopupWnd::kReminderTextItem) {
        auto* pReminder = dynamic_cast<CMyPopup*>(pPopup);
        int taid = pReminder ? pReminder->m_taid : 0;
        // The preview pop-up of the settings carries no task.
        if (taid != 0) OpenScheduledTaskForm(taid);
        pPopup->Close();
      } else if (pItem->GetID() == CMyPopupWnd::kCloseItem) {
        pPopup->Close();
      }
      break;
    }
    case TK_POPUP_STATECHANGED: {
      auto* pPopup = reinterpret_cast<CTKPopupControl*>(lParam);
      if (pPopup && pPopup->GetPopupState() == tkPopupStateClosed) m_reminders.Popups().DeleteClosedPopup(pPopup);
      break;
    }
    case TK_POPUP_POSCHANGED: {
      auto* pPopup = reinterpret_cast<CTKPopupControl*>(lParam);
      if (!pPopup) break;
      CPoint anchor = pPopup->GetPopupPos();
      m_reminders.Popups().m_nPosX = anchor.x;
      m_reminders.Popups().m_nPosY = anchor.y;
      break;
    }
    default:
      break;
  }
  return TRUE;
}

void CMainFrame::OpenScheduledTaskForm(int taid) {
  // Out of the notification area (or the task bar) first.
  if (m_bInTray) OnTrayRestore();
  else if (!IsWindowVisible() || IsIconic()) ShowWindow(SW_RESTORE);
  SetForegroundWindow();

  // The form a pop-up opened for this task before, when it is still open.
  std::map<int, HWND>& popupTaskForms = m_reminders.PopupTaskForms();
  auto open = popupTaskForms.find(taid);
  if (open != popupTaskForms.end()) {
    if (::IsWindow(open->second)) {
      MDIActivate(CWnd::FromHandle(open->second));
      return;
    }
    popupTaskForms.erase(open);
  }

  // The task becomes the current task and its work the current work, as a
  // click on the task in a tree makes them; then the Scheduled command.
  SetRecordId(taid);
  // Told once: a lookup refused (another program's lock) opens no form to
  // be refused again.
  if (!SetCurrentWorkOfTask(taid)) {
    ActivateOpenTaskView(taid);
    return;
  }
  CMDIChildWnd* before = MDIGetActive();
  OpenTaskOfItem(-static_cast<LPARAM>(taid));
  CMDIChildWnd* opened = MDIGetActive();
  if (opened && opened != before) popupTaskForms[taid] = opened->GetSafeHwnd();
}

namespace {

// A small window that says how far the submission at exit has come; the
// main window is gone by then.
class CSubmissionProgress {
 public:
  CSubmissionProgress() = default;
  CSubmissionProgress(const CSubmissionProgress&) = delete;
  CSubmissionProgress& operator=(const CSubmissionProgress&) = delete;
  ~CSubmissionProgress() {
    if (m_window) ::DestroyWindow(m_window);
  }

  void Show(int made, int planned) {
    if (!m_window) {
      const int width = 360, height = 48;
      const int x = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2, y = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
      m_window = ::CreateWindowExW(WS_EX_TOPMOST, WC_STATIC, u"", WS_POPUP | WS_BORDER | WS_VISIBLE | SS_CENTER, x, y,
                                   width, height, nullptr, nullptr, nullptr, nullptr);
      if (!m_window) return;
    }
    CString text;
    text.Format(CMainFrame::kExitProgressText, made + 1, planned);
    ::SetWindowTextW(m_window, text.GetString());
    ::UpdateWindow(m_window);
  }

 private:
  HWND m_window = nullptr;
};

}  // namespace

void CMainFrame::SubmitPendingMessagesAtExit(std::uint64_t deadline, std::uint64_t queueDeadline) {
  CFormsApp* app = FormsApp();
  CHttpUrl client;
  CSubmissionProgress progress;
  SubmissionLimits limits = SubmissionLimits::AtExit(deadline);
  limits.progress = [&](int made, int planned) { progress.Show(made, planned); };
  m_reminders.SubmitAtExit(app ? &app->DataStore() : nullptr, client, limits, queueDeadline);
}
