// Fuzz target for the window's stored state in the form the program keeps
// it: keyed registry values under "DockingPaneLayouts\NormalLayout",
// "CommandBars\Ribbon" and "CommandBars-Summary", "-Bar%d", "-DockBar%d".
// Each input is the text of the settings file below its first line (the
// seeds are a real customised one's keys); the program starts over it,
// headless, as a user starts it, and is closed as a user closes it, twice:
// - every start shows both tree panes (docked or on a strip, never
//   closed), the ribbon docked at the top and a work area that is not
//   empty, and the live pane tree passes its sanity check;
// - every close saves, and what the second close saves is what the first
//   saved: a store the program accepted reads back as it wrote it, and a
//   refused one stays as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/mainframe/mainframe.h"
#include "app/pravenorapp.h"
#include "app/resource.h"
#include "platform/system/msgbox.h"
#include "platform/system/registry.h"
#include "platform/window/test_input.h"
#include "tests/support/fixture_reset.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpanesanity.h"
#include "toolkit/ribbon/ribbonbar.h"

namespace {

constexpr const char* kHeader = "; Pravenor registry, format 1\n";

// The run script closes the program's stderr (it reports every refused
// store there): a finding is also written to a file in the working folder.
[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "store fuzz: %s\n", what.c_str());
  if (FILE* f = std::fopen("store-fuzz-finding.txt", "w")) {
    std::fprintf(f, "%s\n", what.c_str());
    std::fclose(f);
  }
  std::abort();
}

// The program's folders for the whole run: its database is made by the
// first start and kept. They go at exit, unless a finding ends the run.
pvtest::SettingsHome*& HomeHolder() {
  static pvtest::SettingsHome* home = nullptr;
  return home;
}
pvtest::SettingsHome& Home() {
  if (!HomeHolder()) {
    HomeHolder() = new pvtest::SettingsHome("pv-store-fuzz");
    std::atexit([] { delete HomeHolder(); });
  }
  return *HomeHolder();
}

std::string SettingsDir() { return Home().ConfigDir(); }  // the "Pravenor" folder
std::string RegistryFile() { return SettingsDir() + "/registry.txt"; }

std::string ReadText(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, got);
    std::fclose(f);
  }
  return text;
}

void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) Finding("cannot write " + path);
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f) != text.size()) Finding("short write");
  std::fclose(f);
}

// Everything but the registry file goes: the copies of refused stores and
// damaged files a start keeps beside the settings.
void RemoveKeptCopies() {
  std::error_code ignored;
  for (const auto& e : std::filesystem::directory_iterator(SettingsDir(), ignored))
    if (e.path().filename() != "registry.txt") std::filesystem::remove_all(e.path(), ignored);
}

class Program {
 public:
  Program() {
    pvtest::ResetDesktop();
    pv::test::SetScreen(1280, 1024, 40);
    pv::shell::RegisterModules();
    pvtest::ResetShell();
    pvtest::ResetSettings();
    m_app = std::make_unique<CPravenorApp>();
    AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
    if (!m_app->InitApplication() || !m_app->InitInstance()) Finding("the program did not start");
    for (int round = 0; round < 3; ++round) {
      MSG peek{};
      for (int guard = 0; guard < 10000 && ::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE); ++guard)
        if (!m_app->PumpMessage()) break;
      pv::test::PumpUntilIdle();
      AfxIdleOnce();
      pv::test::PumpUntilIdle();
    }
  }
  ~Program() {
    if (Hwnd()) m_app->m_pMainWnd->DestroyWindow();
    pv::test::PumpUntilIdle();
    pv::test::TakeQuit();
    AfxDeleteTempMaps();
    m_app.reset();
    pvtest::ResetShell();
    pvtest::ResetDesktop();
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  HWND Hwnd() const {
    return m_app->m_pMainWnd && ::IsWindow(m_app->m_pMainWnd->GetSafeHwnd()) ? m_app->m_pMainWnd->GetSafeHwnd()
                                                                              : nullptr;
  }
  CMainFrame& Frame() { return *static_cast<CMainFrame*>(m_app->m_pMainWnd); }

  // What a user must always find: the trees, the ribbon and room to work.
  void CheckUsable() {
    if (!Hwnd()) Finding("no main window");
    CTKDockingPaneManager& panes = Frame().m_paneManager;
    for (int id : {IDP_WORKVIEW_PANE, IDP_DATEVIEW_PANE}) {
      CTKDockingPane* pPane = panes.FindPane(id);
      if (!pPane) Finding("tree pane " + std::to_string(id) + " is gone");
      if (panes.IsPaneClosed(pPane)) Finding("tree pane " + std::to_string(id) + " is closed");
    }
    if (std::string problem = CheckDockingPaneLayout(panes.GetCurrentLayout()); !problem.empty())
      Finding("the live pane tree: " + problem);
    CTKRibbonBar* pRibbon = Frame().GetRibbonBar();
    if (!pRibbon || !::IsWindow(pRibbon->GetSafeHwnd())) Finding("no ribbon");
    if (!::IsWindowVisible(pRibbon->GetSafeHwnd())) Finding("the ribbon is hidden");
    if (pRibbon->GetPosition() != TKBarPosition::Top) Finding("the ribbon is not docked at the top");
    CRect rcWork;
    ::GetClientRect(Frame().m_hWndMDIClient, &rcWork);
    if (!::IsWindowVisible(Frame().m_hWndMDIClient) || rcWork.Width() <= 0 || rcWork.Height() <= 0)
      Finding("no work area (" + std::to_string(rcWork.Width()) + " x " + std::to_string(rcWork.Height()) + ")");
  }

  // The user's way out: everything is saved.
  void Close() {
    ::SendMessage(Hwnd(), WM_CLOSE, 0, 0);
    pv::test::PumpUntilIdle();
    pv::test::TakeQuit();
    if (Hwnd()) Finding("the window did not close");
    pv::FlushRegistry();
  }

 private:
  std::unique_ptr<CPravenorApp> m_app;
};

// One start and close over what the settings file holds now; answers what
// the close left in it.
std::string StartAndClose() {
  {
    Program program;
    program.CheckUsable();
    program.Close();
  }
  return ReadText(RegistryFile());
}

// The program keeps its settings under its own name, which here is the
// fuzz target's: the seeds' keys (a settings file of "pravenor") are moved
// there.
std::string ForThisProgram(std::string text) {
  static const std::string kStored = "\\Software\\Pravenor\\pravenor\\";
  static const std::string kHere =
      "\\Software\\Pravenor\\" + std::filesystem::read_symlink("/proc/self/exe").stem().string() + "\\";
  for (size_t at = 0; (at = text.find(kStored, at)) != std::string::npos; at += kHere.size())
    text.replace(at, kStored.size(), kHere);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("PRAVENOR_HEADLESS", "1", 1);
  Home();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  pv::MessageBoxRecorder boxes;  // any box is answered by its default button
  RemoveKeptCopies();
  WriteText(RegistryFile(), kHeader + ForThisProgram(std::string(reinterpret_cast<const char*>(data), size)));
  const std::string first = StartAndClose();
  const std::string second = StartAndClose();
  if (first != second) {
    WriteText(SettingsDir() + "/../first-close.txt", first);
    WriteText(SettingsDir() + "/../second-close.txt", second);
    Finding("the second close stored other settings than the first (first-close.txt, second-close.txt in " +
            Home().ConfigDir() + ")");
  }
  return 0;
}
