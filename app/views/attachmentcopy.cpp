#include "app/views/attachmentcopy.h"

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "platform/framework/afxdlg.h"
#include "platform/framework/afxgdi.h"
#include "platform/framework/owndialog.h"
#include "platform/system/files.h"

namespace {

// What the worker and this thread share while a copy runs.
struct CopyShared {
  std::atomic<ULONGLONG> done{0};
  std::atomic<ULONGLONG> total{0};
  BOOL cancel = FALSE;  // read by the copy as it goes (atomically)
};

std::mutex g_hookMutex;
std::function<void(ULONGLONG, ULONGLONG)>& StepHook() {
  static auto* hook = new std::function<void(ULONGLONG, ULONGLONG)>;
  return *hook;
}
std::function<void(HWND, ULONGLONG, ULONGLONG)>& ProgressHook() {
  static auto* hook = new std::function<void(HWND, ULONGLONG, ULONGLONG)>;
  return *hook;
}

DWORD CopyStep(LARGE_INTEGER total, LARGE_INTEGER transferred, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD, HANDLE,
               HANDLE, LPVOID data) {
  auto* shared = static_cast<CopyShared*>(data);
  shared->total = static_cast<ULONGLONG>(total.QuadPart);
  shared->done = static_cast<ULONGLONG>(transferred.QuadPart);
  std::function<void(ULONGLONG, ULONGLONG)> hook;
  {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    hook = StepHook();
  }
  if (hook) hook(shared->done, shared->total);
  return PROGRESS_CONTINUE;
}

CString Megabytes(ULONGLONG bytes) { return CString(std::to_string(bytes >> 20).c_str()); }

// The progress window: what is copied, how far, and Cancel.
class CAttachmentProgressDialog : public CDialog {
 public:
  explicit CAttachmentProgressDialog(CopyShared& shared) : m_shared(shared) {}

  BOOL Make(const CString& shownName, HWND owner) {
    m_name = shownName;
    pv::DialogTemplate t = pv::afx::OwnDialogTemplate(u"Attaching a file", 240, 66);
    t.style |= WS_VISIBLE;
    pv::afx::AddControl(t, WC_STATIC, u"", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, kAttachmentProgressTextId, 7, 7, 226,
                        9);
    pv::afx::AddControl(t, WC_BUTTON, u"Cancel", BS_DEFPUSHBUTTON | WS_TABSTOP, static_cast<UINT>(IDCANCEL), 183, 45,
                        50, 14);
    return CreateIndirect(t, CWnd::FromHandle(owner));
  }

  // Brings the text and the bar up to the copy's state.
  void Refresh() { Refresh(m_shared.done, m_shared.total); }
  // The same, from a state read once by the caller (who tells others of it).
  void Refresh(ULONGLONG done, ULONGLONG total) {
    if (m_shown && done == m_shownDone) return;
    m_shown = true;
    m_shownDone = done;
    CString text = m_cancelling ? CString(u"Cancelling the copy of ") + m_name + u"..."
                                : CString(u"Copying ") + m_name + u": " + Megabytes(done) + u" MB of " +
                                      Megabytes(total) + u" MB";
    ::SetDlgItemTextW(m_hWnd, kAttachmentProgressTextId, text.GetString());
    RECT bar = AttachmentProgressBarRect(m_hWnd);
    ::InvalidateRect(m_hWnd, &bar, FALSE);
    ::UpdateWindow(m_hWnd);
  }

  void OnCancel() override {
    __atomic_store_n(&m_shared.cancel, TRUE, __ATOMIC_RELEASE);
    m_cancelling = true;
    m_shown = false;
    if (HWND button = ::GetDlgItem(m_hWnd, IDCANCEL)) ::EnableWindow(button, FALSE);
    Refresh();
  }
  void OnOK() override {}  // Enter does not end the copy

 protected:
  void OnPaint() {
    CPaintDC dc(this);
    const RECT bar = AttachmentProgressBarRect(m_hWnd);
    dc.Draw3dRect(&bar, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    RECT inner{bar.left + 1, bar.top + 1, bar.right - 1, bar.bottom - 1};
    dc.FillSolidRect(&inner, ::GetSysColor(COLOR_WINDOW));
    const ULONGLONG total = m_shared.total, done = m_shared.done;
    if (total > 0 && inner.right > inner.left) {
      const ULONGLONG width = static_cast<ULONGLONG>(inner.right - inner.left);
      RECT filled = inner;
      filled.right = inner.left + static_cast<LONG>(width * std::min(done, total) / total);
      dc.FillSolidRect(&filled, ::GetSysColor(COLOR_HIGHLIGHT));
    }
  }

 private:
  CopyShared& m_shared;
  CString m_name;
  bool m_shown = false;
  bool m_cancelling = false;
  ULONGLONG m_shownDone = 0;

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CAttachmentProgressDialog, CDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

// While the copy runs: paint and answer messages other threads send, keep
// posted messages and input queued (a small file is done before anyone
// notices).
void WaitPainting(std::future<BOOL>& done) {
  while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE)) ::DispatchMessageW(&msg);
    done.wait_for(std::chrono::milliseconds(15));
  }
}

// The progress window's own loop, modal to the owner's top-level window.
// A WM_QUIT cancels the copy and is posted again once the copy has ended.
void WaitWithProgress(std::future<BOOL>& done, CopyShared& shared, const CString& shownName, HWND owner) {
  HWND top = owner ? ::GetAncestor(owner, GA_ROOT) : nullptr;
  // The owner first: a frame disables its pop-ups with itself, and the
  // progress window must stay usable.
  const bool topWasEnabled = top && ::IsWindowEnabled(top);
  if (topWasEnabled) ::EnableWindow(top, FALSE);
  CAttachmentProgressDialog dialog(shared);
  if (!dialog.Make(shownName, top)) {
    if (topWasEnabled && ::IsWindow(top)) ::EnableWindow(top, TRUE);
    WaitPainting(done);
    return;
  }
  const HWND window = dialog.m_hWnd;
  // The window takes the keyboard: Escape cancels, as in any dialog.
  ::SetActiveWindow(window);
  if (HWND button = ::GetDlgItem(window, IDCANCEL)) ::SetFocus(button);
  bool quit = false;
  int quitCode = 0;
  while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    MSG msg;
    while (!quit && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        quitCode = static_cast<int>(msg.wParam);
        __atomic_store_n(&shared.cancel, TRUE, __ATOMIC_RELEASE);
        break;
      }
      if (::IsWindow(window) && ::IsDialogMessage(window, &msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (!::IsWindow(window)) {
      // Someone closed the window: that is a cancel too.
      __atomic_store_n(&shared.cancel, TRUE, __ATOMIC_RELEASE);
    } else {
      // One reading of the worker's progress: what the window shows is
      // what the hook is told.
      const ULONGLONG nowDone = shared.done, nowTotal = shared.total;
      dialog.Refresh(nowDone, nowTotal);
      std::function<void(HWND, ULONGLONG, ULONGLONG)> hook;
      {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        hook = ProgressHook();
      }
      if (hook) hook(window, nowDone, nowTotal);
    }
    done.wait_for(std::chrono::milliseconds(15));
  }
  if (topWasEnabled && ::IsWindow(top)) ::EnableWindow(top, TRUE);
  if (::IsWindow(window)) dialog.DestroyWindow();
  if (quit) ::PostQuitMessage(quitCode);
}

}  // namespace

RECT AttachmentProgressBarRect(HWND window) {
  RECT r{7, 24, 233, 36};  // dialog units
  pv::MapDialogRect(window, &r);
  return r;
}

AttachmentCopyOutcome CopyAttachmentFile(const CString& source, const CString& target, bool replace,
                                         const CString& shownName, HWND owner) {
  WIN32_FILE_ATTRIBUTE_DATA info{};
  ULONGLONG size = 0;
  if (GetFileAttributesExW(source.GetString(), GetFileExInfoStandard, &info))
    size = (static_cast<ULONGLONG>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;

  CopyShared shared;
  shared.total = size;
  DWORD error = 0;
  std::packaged_task<BOOL()> task([&] {
    BOOL ok = CopyFileExW(source.GetString(), target.GetString(), CopyStep, &shared, &shared.cancel,
                          replace ? 0 : COPY_FILE_FAIL_IF_EXISTS);
    if (!ok) error = GetLastError();
    return ok;
  });
  std::future<BOOL> done = task.get_future();
  std::thread worker(std::move(task));
  if (size >= kAttachmentProgressFromBytes) WaitWithProgress(done, shared, shownName, owner);
  else WaitPainting(done);
  worker.join();
  AttachmentCopyOutcome outcome;
  if (done.get()) {
    outcome.result = AttachmentCopyResult::Copied;
  } else {
    outcome.result = error == ERROR_REQUEST_ABORTED ? AttachmentCopyResult::Cancelled : AttachmentCopyResult::Failed;
    outcome.error = error;
  }
  return outcome;
}

void SetAttachmentCopyStepHookForTesting(std::function<void(ULONGLONG done, ULONGLONG total)> hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  StepHook() = std::move(hook);
}

void SetAttachmentProgressHookForTesting(std::function<void(HWND window, ULONGLONG done, ULONGLONG total)> hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  ProgressHook() = std::move(hook);
}
