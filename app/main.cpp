// Pravenor: an organiser of works and tasks.
//
// Runs the application object's start-up and message loop. With
// --exit-after-start-up the main window is closed as soon as start-up is
// done, so that a headless run checks the whole start and a clean exit.
// With --exit-after-first-paint=FILE it is closed once the main window has
// first been painted, and the process's CPU time at both ends of that paint
// goes to FILE (the start-up benchmark's figures).
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/pravenorapp.h"
#include "platform/controls/commctrl.h"
#include "platform/shell/platform_modules.h"
#include "platform/system/processmemory.h"
#include "platform/window/display_library.h"
#include "platform/window/winuser.h"

CPravenorApp theApp;

namespace {

constexpr const char kFirstPaintFlag[] = "--exit-after-first-paint=";

// The process's CPU time (user + system), counted as the benchmark counts
// the whole process's.
double ProcessCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Start-up leaves the main window's paints pending (the trees are filled
// and the bars' stored state is loaded after the window is first shown),
// and a close posted at once would come before them, though a user waits
// for them. So the message loop runs as it does up to its first idle time,
// until the queue is dry (what was painted is put on the screen then), and
// the main window's paints are counted. Writes
// "<CPU at start-up's end> <CPU once painted> <paints>" to `path`;
// answers whether the main window was painted and the figures written.
bool TimeFirstPaint(const char* path) {
  const double started = ProcessCpuSeconds();
  const HWND main = theApp.m_pMainWnd->m_hWnd;
  int paints = 0;
  MSG next{};
  while (::PeekMessage(&next, nullptr, 0, 0, PM_NOREMOVE) && next.message != WM_QUIT) {
    if (next.message == WM_PAINT && (next.hwnd == main || ::IsChild(main, next.hwnd))) ++paints;
    theApp.PumpMessage();
  }
  const double painted = ProcessCpuSeconds();
  if (paints == 0) std::fputs("pravenor: the main window was not painted\n", stderr);
  FILE* f = std::fopen(path, "w");
  bool written = f && std::fprintf(f, "%.6f %.6f %d\n", started, painted, paints) > 0;
  if (f && std::fclose(f) != 0) written = false;
  if (!written) std::fprintf(stderr, "pravenor: the first paint's figures could not be written to %s\n", path);
  return written && paints > 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything allocates much: the start's memory comes in large steps.
  pv::PrepareProcessHeap();
  bool exitAfterStartUp = false;
  const char* firstPaintTimes = nullptr;  // the file for the first paint's figures, if asked
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--exit-after-start-up") == 0) exitAfterStartUp = true;
    if (std::strncmp(argv[i], kFirstPaintFlag, sizeof kFirstPaintFlag - 1) == 0)
      firstPaintTimes = argv[i] + sizeof kFirstPaintFlag - 1;
  }

  // GDI, the shell, sound, rich-text and accessibility services are found by
  // module name; registering them also links them into the program.
  pv::RegisterPlatformModules();
  // Dialog templates create the standard controls by class name.
  pv::controls::RegisterStandardControls();
  AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
  // Asking picks the display back end now, before the first window, so the
  // main window's default size follows the real screen. Where no window can
  // be shown (no display set, one that cannot be opened, SDL2 missing) and
  // no headless run was asked for, the program would run unseen and end at
  // once: it says why and stops, before it makes any file.
  if (const std::string why = pv::WhyNoDisplay(); !why.empty()) {
    std::fprintf(stderr, "pravenor: %s: the main window cannot be shown\n", why.c_str());
    return 1;
  }
  if (!theApp.InitApplication() || !theApp.InitInstance()) {
    if (theApp.m_pMainWnd && theApp.m_pMainWnd->m_hWnd) theApp.m_pMainWnd->DestroyWindow();
    theApp.ExitInstance();
    return 1;
  }
  const bool painted = !firstPaintTimes || TimeFirstPaint(firstPaintTimes);
  if ((exitAfterStartUp || firstPaintTimes) && theApp.m_pMainWnd && ::IsWindow(theApp.m_pMainWnd->m_hWnd))
    theApp.m_pMainWnd->PostMessage(WM_CLOSE);
  const int code = theApp.Run();
  return painted ? code : 1;
}
