/*
 * Supplies the calling thread's framework object and makes window functions available for lookup
 * by name. The registration runs once per process, and repeated calls cost almost nothing.
 */
#include "toolkit/common/systemservices.h"

#include <mutex>

#include "platform/framework/afxapp.h"
#include "platform/system/modules.h"
#include "platform/window/winuser.h"

CWinThread* GetCurrentWinThread() {
  CWinThread* thread = AfxGetThread();
  // AfxGetThread can return null, and then the application object stands in.
  return thread ? thread : AfxGetApp();
}

namespace {

template <class F>
void ExportIfMissing(HMODULE module, const char* name, F* function) {
  // An export that is already there wins; only a failed lookup adds the function.
  if (!::GetProcAddress(module, name)) pv::AddModuleFunction(module, name, function);
}

}  // namespace

void TKEnsureUser32Module() {
  // The window layer implements these functions but does not publish them
  // under the system module's name; callers that look them up by name need it.
  static std::once_flag once;
  // Threads arriving during the first run wait for it to end, so the names can be looked up as
  // soon as the call returns.
  std::call_once(once, [] {
    HMODULE user32 = pv::RegisterBuiltinModule(u"user32", true);
    ExportIfMissing(user32, "GetSystemMetrics", &::GetSystemMetrics);
    ExportIfMissing(user32, "MonitorFromWindow", &::MonitorFromWindow);
    ExportIfMissing(user32, "MonitorFromRect", &::MonitorFromRect);
    ExportIfMissing(user32, "MonitorFromPoint", &::MonitorFromPoint);
    ExportIfMissing(user32, "GetMonitorInfoW", &::GetMonitorInfoW);
    ExportIfMissing(user32, "NotifyWinEvent", &::NotifyWinEvent);
    ExportIfMissing(user32, "SetWinEventHook", &::SetWinEventHook);
    ExportIfMissing(user32, "UnhookWinEvent", &::UnhookWinEvent);
    ExportIfMissing(user32, "UpdateLayeredWindow", &::UpdateLayeredWindow);
    ExportIfMissing(user32, "SetLayeredWindowAttributes", &::SetLayeredWindowAttributes);
  });
}
