// System services: version tests, module handles with version gates, the
// common-controls version, monitor areas with their fallbacks, the lock
// guard and the menu-sound worker.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/modules.h"
#include "platform/window/test_input.h"
#include "tests/support/fixture_reset.h"
#include "tests/support/screens.h"
#include "toolkit/common/lockguard.h"
#include "toolkit/common/menusoundplayer.h"
#include "toolkit/common/modulehandle.h"
#include "toolkit/common/multimonitor.h"
#include "toolkit/common/osversioninfo.h"
#include "toolkit/common/systemservices.h"

namespace {

// Builds version records by hand, so that systems other than the running one can be tried. The
// named tests look at platform and version together, while IsVersionAtLeast compares the numbers
// alone: the last row, platform 1 with 6.1, passes both "at least" checks but none of the NT ones.
TEST(OSVersionInfo, TestsFollowPlatformAndVersion) {
  struct Case {
    const char* name;
    DWORD platform, major, minor;
    bool win95, win9x, nt4OrLater, w2kOrLater, nt4, xpOrLater, vistaOrLater, sevenOrLater, atLeast52, atLeast61;
  } cases[] = {
      {"95", 1, 4, 0, true, true, false, false, false, false, false, false, false, false},
      {"98", 1, 4, 10, false, true, false, false, false, false, false, false, false, false},
      {"NT 4", 2, 4, 0, false, false, true, false, true, false, false, false, false, false},
      {"2000", 2, 5, 0, false, false, true, true, false, false, false, false, false, false},
      {"XP", 2, 5, 1, false, false, true, true, false, true, false, false, false, false},
      {"2003", 2, 5, 2, false, false, true, true, false, true, false, false, true, false},
      {"Vista", 2, 6, 0, false, false, true, true, false, true, true, false, true, false},
      {"7", 2, 6, 1, false, false, true, true, false, true, true, true, true, true},
      {"8", 2, 6, 2, false, false, true, true, false, true, true, true, true, true},
      {"9x claiming 6.1", 1, 6, 1, false, true, false, false, false, false, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OSVERSIONINFOW record{};
    record.dwPlatformId = c.platform;
    record.dwMajorVersion = c.major;
    record.dwMinorVersion = c.minor;
    CTKOSVersionInfo v(record);
    // BOOL may hold any nonzero value for true, so each answer is compared with FALSE before it
    // meets the bool of the table.
    EXPECT_EQ(v.IsWin95() != FALSE, c.win95);
    EXPECT_EQ(v.IsWin9x() != FALSE, c.win9x);
    EXPECT_EQ(v.IsWinNT4OrLater() != FALSE, c.nt4OrLater);
    EXPECT_EQ(v.IsWin2000OrLater() != FALSE, c.w2kOrLater);
    EXPECT_EQ(v.IsWinNT4() != FALSE, c.nt4);
    EXPECT_EQ(v.IsWinXPOrLater() != FALSE, c.xpOrLater);
    EXPECT_EQ(v.IsWinVistaOrLater() != FALSE, c.vistaOrLater);
    EXPECT_EQ(v.IsWin7OrLater() != FALSE, c.sevenOrLater);
    EXPECT_EQ(v.IsVersionAtLeast(5, 2) != FALSE, c.atLeast52);
    EXPECT_EQ(v.IsVersionAtLeast(6, 1) != FALSE, c.atLeast61);
    EXPECT_EQ(v.IsVersion(c.major, c.minor) != FALSE, true);
    // ClearType has no column of its own, because it is expected exactly where XP or later is.
    EXPECT_EQ(v.IsClearTypeQualityAvailable() != FALSE, c.xpOrLater);
  }
  // The process-wide record is one shared object: a second call must give the same pointer.
  CTKOSVersionInfo* process = GetOSVersionInfo();
  EXPECT_EQ(process, GetOSVersionInfo());
  EXPECT_EQ(process->dwOSVersionInfoSize, sizeof(OSVERSIONINFOW));
  EXPECT_TRUE(process->IsWin7OrLater());
  EXPECT_TRUE(process->IsLayoutRTLSupported());
}

// Follows the DllGetVersion contract, in which the caller states the size of its structure first.
// A caller that forgets cbSize gets E_INVALIDARG and no version.
HRESULT Version582(DLLVERSIONINFO* info) {
  if (!info || info->cbSize != sizeof(DLLVERSIONINFO)) return E_INVALIDARG;
  info->dwMajorVersion = 5;
  info->dwMinorVersion = 82;
  return S_OK;
}
// The return value lets a test see that the pointer it was given really leads to this function.
int Probe() { return 7; }

// Registers two modules with the same entry point, one that can tell its version and one that
// cannot, then follows a handle through its states: loaded and freed, attached and left alone, and
// empty.
TEST(ModuleHandle, EntryPointsAreGatedByTheLibraryVersion) {
  HMODULE versioned = pv::RegisterBuiltinModule(u"tkversioned");
  pv::AddModuleFunction(versioned, "DllGetVersion", &Version582);
  pv::AddModuleFunction(versioned, "Probe", &Probe);
  HMODULE plain = pv::RegisterBuiltinModule(u"tkunversioned");
  pv::AddModuleFunction(plain, "Probe", &Probe);

  {
    CTKModuleHandle module(u"tkversioned.dll");
    EXPECT_EQ(module.GetModuleState(), CTKModuleHandle::tkModuleLoaded);
    // The major version sits in the high word, so packed versions compare as plain numbers: 5.82
    // is 0x50052, below 6.0 (0x60000) and one below 5.83 (0x50053). An equal minimum is accepted,
    // and a minimum of 0 asks for no version at all.
    EXPECT_EQ(module.GetDllVersion(), static_cast<DWORD>(MAKELONG(82, 5)));
    struct Case {
      DWORD minimum;
      const char* name;
      bool found;
    } cases[] = {{0, "Probe", true},
                 {MAKELONG(0, 6), "Probe", false},
                 {MAKELONG(83, 5), "Probe", false},
                 {MAKELONG(82, 5), "Probe", true},
                 {MAKELONG(0, 4), "Probe", true},
                 {0, "Missing", false}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.minimum);
      // Starts out non-null on purpose: a refused or failed lookup has to clear the pointer, not
      // just return FALSE.
      int (*probe)() = &Probe;
      EXPECT_EQ(module.GetEntryPoint(probe, c.name, c.minimum) != FALSE, c.found);
      EXPECT_EQ(probe != nullptr, c.found);
      if (probe) {
        EXPECT_EQ(probe(), 7);
      }
    }
    // The module must stay loaded while the handle lives, since entry points taken from it would
    // otherwise dangle.
    EXPECT_TRUE(pv::IsLoadedModule(versioned));
  }
  EXPECT_FALSE(pv::IsLoadedModule(versioned));  // a module it loaded is freed

  // Without "DllGetVersion" the version is 0, and any minimum refuses.
  CTKModuleHandle unversioned(u"tkunversioned");
  EXPECT_EQ(unversioned.GetDllVersion(), 0u);
  int (*probe)() = nullptr;
  // The function exists, but version 0 is below 4.0 (0x40000), so the gate refuses it; the next
  // call gives no minimum and finds it.
  EXPECT_FALSE(unversioned.GetEntryPoint(probe, "Probe", MAKELONG(0, 4)));
  EXPECT_TRUE(unversioned.GetEntryPoint(probe, "Probe"));

  // A module that was loaded already is attached, and not freed by us.
  HMODULE loaded = LoadLibraryW(u"tkunversioned");
  {
    CTKModuleHandle attached(u"tkunversioned");
    EXPECT_EQ(attached.GetModuleState(), CTKModuleHandle::tkModuleAttached);
  }
  // The attached handle has gone out of scope, yet the module has to be still there for those who
  // loaded it.
  EXPECT_TRUE(pv::IsLoadedModule(loaded));
  FreeLibrary(loaded);
  // Two holders are left at this point, the LoadLibraryW call above and the first handle. Only
  // when both have let go does the module count as unloaded.
  unversioned.FreeModule();
  EXPECT_FALSE(pv::IsLoadedModule(plain));

  // A handle without a module fails softly: lookups and version queries return FALSE, and so does
  // Init with an unknown name. FreeModule still reports success, so it may be called without
  // checking first.
  CTKModuleHandle empty;
  FARPROC proc = nullptr;
  EXPECT_FALSE(empty.GetEntryPoint(proc, "Probe"));
  EXPECT_FALSE(empty.QueryDllVersion());
  EXPECT_FALSE(empty.Init(u"no-such-library.dll"));
  EXPECT_TRUE(empty.FreeModule());
}

TEST(ModuleHandle, CommonControlsVersionFallsBackToFourZero) {
  // The platform has no common-controls library to ask.
  EXPECT_EQ(TKReadComCtl32Version(), 0x40000u);
  // Packed as above, 0x40000 is major 4 in the high word and minor 0 in the low one.
  EXPECT_EQ(GetComCtl32Version(), 0x40000u);
}

// Places a second monitor to the right of the primary one. The work areas end at different
// heights, 768 - 40 = 728 on the primary and 700 on the second, so a wrong monitor shows up in the
// bottom edge as well as in x.
class MultiMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pvtest::ResetDesktop();
    pv::test::SetScreen(1024, 768, 40);
    pv::test::AddMonitor(RECT{1024, 0, 2048, 768}, RECT{1024, 0, 2048, 700});
  }
  void TearDown() override { pvtest::ResetDesktop(); }
};

// RECT is a plain C structure without a comparison operator, so its four edges are compared one by
// one.
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// An area a query answered and the one it should have.
struct AreaCase {
  const char* what;
  RECT got;
  RECT expected;
};

// Every query must return a usable area. A place on no monitor gives the primary one and not the
// nearest: the rectangle at (9000, 9000) is closer to the second monitor but still gets the
// primary screen.
TEST_F(MultiMonitorTest, AreasComeFromTheMonitorOrThePrimaryScreen) {
  CTKMultiMonitor* monitors = GetMultiMonitor();
  ASSERT_TRUE(monitors->HasMonitorFunctions());
  const RECT primaryWork{0, 0, 1024, 728}, primaryScreen{0, 0, 1024, 768};
  const RECT secondWork{1024, 0, 2048, 700}, secondScreen{1024, 0, 2048, 768};
  // All rows share this one output rectangle. That works because initialisers in braces run in
  // order and each answer is copied into its row's got before the next query overwrites r.
  RECT r{};
  const AreaCase cases[] = {
      {"work at point on second", monitors->GetWorkAreaAtPoint(&r, POINT{1500, 10}), secondWork},
      {"screen at point on second", monitors->GetScreenAreaAtPoint(&r, POINT{1500, 10}), secondScreen},
      {"work at off-screen point", monitors->GetWorkAreaAtPoint(&r, POINT{-5000, 9000}), primaryWork},
      {"screen at off-screen point", monitors->GetScreenAreaAtPoint(&r, POINT{-5000, 9000}), primaryScreen},
      {"work of rect on second", monitors->GetWorkAreaOfRect(&r, RECT{1100, 10, 1200, 100}), secondWork},
      {"screen of off-screen rect", monitors->GetScreenAreaOfRect(&r, RECT{9000, 9000, 9100, 9100}), primaryScreen},
      {"work of null window", monitors->GetWorkAreaOfWindow(&r, nullptr), primaryWork},
      {"work of null hwnd", monitors->GetWorkAreaOfHwnd(&r, nullptr), primaryWork},
      {"work of null monitor", monitors->GetWorkAreaOfMonitor(&r, nullptr), primaryWork},
      {"screen of null monitor", monitors->GetScreenAreaOfMonitor(&r, nullptr), primaryScreen},
  };
  for (const AreaCase& c : cases) EXPECT_TRUE(Same(c.got, c.expected)) << c.what;
  MONITORINFO info{};
  // Unlike the area queries, which take a null monitor for the primary one, the plain information
  // call reports failure.
  EXPECT_FALSE(monitors->GetMonitorInfo(nullptr, &info));
}

// A monitor left of the primary one, reaching above it: its negative
// coordinates find it, and a window across both belongs to the one holding
// most of it.
TEST_F(MultiMonitorTest, AMonitorAtNegativeCoordinatesIsFound) {
  // The layout comes from the shared helper, and the expected areas are taken from what it
  // returns, so they stay right if the helper's monitors change.
  const pvtest::TwoMonitorScreen screen = pvtest::UseTwoMonitors();
  CTKMultiMonitor* monitors = GetMultiMonitor();
  WNDCLASSW wc{};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.lpszClassName = u"TKMonitorTestWindow";
  ::RegisterClassW(&wc);
  // Spans x -300 to 100: 300 columns lie left of the primary monitor and 100 on it, so the window
  // belongs to the left one. The rectangle from -10 to 200 below is the opposite case, with 10
  // columns against 200.
  HWND across = ::CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP | WS_VISIBLE, -300, 100, 400, 100, nullptr,
                                  nullptr, nullptr, nullptr);
  ASSERT_NE(across, nullptr);
  RECT r{};
  const AreaCase cases[] = {
      {"work at a point left of the primary", monitors->GetWorkAreaAtPoint(&r, POINT{-10, 500}), screen.leftWork},
      {"screen above the primary's top", monitors->GetScreenAreaAtPoint(&r, POINT{-600, -120}), screen.left},
      {"work of a rect at negative x", monitors->GetWorkAreaOfRect(&r, RECT{-900, -50, -800, 0}), screen.leftWork},
      {"screen of a rect mostly on the primary", monitors->GetScreenAreaOfRect(&r, RECT{-10, 10, 200, 20}),
       screen.primary},
      {"work of a window mostly at negative x", monitors->GetWorkAreaOfHwnd(&r, across), screen.leftWork},
      {"work at a point on the primary", monitors->GetWorkAreaAtPoint(&r, POINT{10, 10}), screen.primaryWork},
  };
  for (const AreaCase& c : cases) EXPECT_TRUE(Same(c.got, c.expected)) << c.what;
  ::DestroyWindow(across);
}

// Takes one function away and expects the whole set to count as missing. The point queries then
// answer with the primary screen too, although (1500, 10) lies on the second monitor and only
// MonitorFromRect is gone.
TEST_F(MultiMonitorTest, AMissingEntryPointFallsBackToThePrimaryScreen) {
  // The module has to be registered before its handle can be asked for by name.
  TKEnsureUser32Module();
  HMODULE user32 = GetModuleHandleW(u"user32");
  FARPROC real = GetProcAddress(user32, "MonitorFromRect");
  pv::AddModuleExport(user32, "MonitorFromRect", nullptr);
  {
    // A new object is used so that the lookup happens while the export is gone; the shared one may
    // have found its functions earlier.
    CTKMultiMonitor monitors;
    EXPECT_FALSE(monitors.HasMonitorFunctions());
    RECT r{};
    EXPECT_TRUE(Same(monitors.GetWorkAreaAtPoint(&r, POINT{1500, 10}), RECT{0, 0, 1024, 728}));
    EXPECT_TRUE(Same(monitors.GetScreenAreaAtPoint(&r, POINT{1500, 10}), RECT{0, 0, 1024, 768}));
  }
  // The export table belongs to the process and not to the fixture, so the real function is put
  // back for the tests that follow.
  pv::AddModuleExport(user32, "MonitorFromRect", real);
}

// Hooks of window events are looked up by name in the system module; one
// installed that way hears a window's children change order.
std::vector<HWND> g_reordered;
// Keeps only events about a window as a whole; the object id filters out those about parts of it.
void CALLBACK RecordReorder(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG idObject, LONG, DWORD, DWORD) {
  if (event == EVENT_OBJECT_REORDER && idObject == OBJID_WINDOW) g_reordered.push_back(hwnd);
}

TEST(User32Module, WindowEventHooksAreFoundByName) {
  pvtest::ResetDesktop();
  TKEnsureUser32Module();
  // The name is in capitals here and in small letters above: module names are found regardless of
  // case.
  HMODULE user32 = GetModuleHandleW(u"USER32");
  ASSERT_NE(user32, nullptr);
  auto* setHook = pv::ProcAs<HWINEVENTHOOK(DWORD, DWORD, HMODULE, WINEVENTPROC, DWORD, DWORD, DWORD)>(
      GetProcAddress(user32, "SetWinEventHook"));
  auto* unhook = pv::ProcAs<BOOL(HWINEVENTHOOK)>(GetProcAddress(user32, "UnhookWinEvent"));
  ASSERT_NE(setHook, nullptr);
  ASSERT_NE(unhook, nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = u"TestReorder";
  RegisterClass(&wc);
  HWND frame =
      CreateWindowEx(0, u"TestReorder", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  HWND first =
      CreateWindowEx(0, u"TestReorder", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame, nullptr, nullptr, nullptr);
  // A second child is needed, because one alone has no order to change.
  CreateWindowEx(0, u"TestReorder", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame, nullptr, nullptr, nullptr);
  g_reordered.clear();
  // The same event serves as both ends of the range, so only reorder events arrive; zero for
  // process and thread means no restriction to one of them.
  HWINEVENTHOOK hook = setHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_REORDER, nullptr, RecordReorder, 0, 0, 0);
  ASSERT_NE(hook, nullptr);
  // Without a move or a size change, the order among the children is the only thing this call
  // alters.
  SetWindowPos(first, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The event names the parent whose children were reordered, not the child that moved. It is
  // checked without pumping messages, so the hook has to be called before SetWindowPos returns.
  EXPECT_EQ(g_reordered, std::vector<HWND>{frame});
  EXPECT_TRUE(unhook(hook));
  SetWindowPos(first, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The count is still 1 after another reorder, so the removed hook stayed silent.
  EXPECT_EQ(g_reordered.size(), 1u);
  DestroyWindow(frame);
}

// The counter is an ordinary long, so two threads adding without the lock could lose steps and end
// below 20000. The guard lives for one pass of the loop, which lets the threads take turns instead
// of one holding the section throughout.
TEST(LockGuard, SerialisesUsersOfOneCriticalSection) {
  CCriticalSection section;
  long counter = 0;
  auto work = [&] {
    for (int i = 0; i < 10000; ++i) {
      CTKLockGuard lock(section);
      ++counter;
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 20000);
}

// ---- the menu-sound worker, with a recording sound module ----
struct SoundLog {
  // Guards the fields below, which the worker thread writes through FakePlaySound while the test
  // reads them or sets its switches.
  std::mutex mutex;
  // Signalled after each recorded call and whenever a flag changes that somebody may wait for;
  // waiters check their own condition again each time.
  std::condition_variable changed;
  std::vector<std::pair<std::u16string, DWORD>> plays;  // "" for a purge
  // Makes a "MenuPopup" sound hold its caller until it is purged or, with ignorePurge, released.
  bool blockPopup = false;
  // Tells the test that the worker is now held inside the sound, so a stop from here on is sure to
  // meet it there.
  bool inside = false;
  // Stays set once a purge has been seen, until SetUp clears it; a held sound that starts after a
  // purge would return at once.
  bool purged = false;
  // A sound module that ignores the purge: the sound ends only when the
  // test releases it.
  bool ignorePurge = false;
  bool released = false;
};
// One log for the whole process, created on first use. It outlives the tests, so a worker that was
// left behind can still write to it.
SoundLog& Log() {
  static SoundLog log;
  return log;
}

// Stands in for PlaySoundW and runs on whichever thread calls it. A null name is a purge, logged
// as an empty string. The call is recorded before any blocking, so a test can see a sound that has
// started but not ended.
BOOL FakePlaySound(LPCWSTR sound, HMODULE, DWORD flags) {
  SoundLog& log = Log();
  // A unique_lock is needed because the waits below release the mutex; otherwise the purge from
  // the other thread could not get in to end the sound.
  std::unique_lock<std::mutex> lock(log.mutex);
  log.plays.emplace_back(sound ? sound : u"", flags);
  if (!sound) log.purged = true;
  log.changed.notify_all();
  if (sound && log.blockPopup && std::u16string(sound) == u"MenuPopup") {
    // A long sound: returns only when someone stops it.
    log.inside = true;
    log.changed.notify_all();
    if (log.ignorePurge) log.changed.wait(lock, [&] { return log.released; });
    else log.changed.wait(lock, [&] { return log.purged; });
  }
  return TRUE;
}

// Swaps the PlaySoundW export of the winmm module for the recording one and restores it
// afterwards. The log is shared by the whole suite, so its calls and switches are cleared before
// each test.
class MenuSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HMODULE winmm = pv::RegisterBuiltinModule(u"winmm");
    HMODULE loaded = LoadLibraryW(u"winmm.dll");
    // Must be read before the replacement goes in. It may be null, and TearDown then puts that
    // null back.
    m_realPlaySound = GetProcAddress(loaded, "PlaySoundW");  // the platform's, when it has one
    FreeLibrary(loaded);
    pv::AddModuleFunction(winmm, "PlaySoundW", &FakePlaySound);
    std::lock_guard<std::mutex> lock(Log().mutex);
    Log().plays.clear();
    Log().blockPopup = Log().inside = Log().purged = Log().ignorePurge = Log().released = false;
  }
  void TearDown() override { pv::AddModuleExport(pv::RegisterBuiltinModule(u"winmm"), "PlaySoundW", m_realPlaySound); }
  FARPROC m_realPlaySound = nullptr;
  // Waits (no time limit: the test runner's time-out guards a hang) until
  // `count` calls were recorded.
  void WaitForPlays(size_t count) {
    // The condition is tested before sleeping, so calls recorded before this point count as well
    // and no signal can be missed.
    std::unique_lock<std::mutex> lock(Log().mutex);
    Log().changed.wait(lock, [&] { return Log().plays.size() >= count; });
  }
};

// With no worker there is nothing to stop, and StopThread must not send a purge either: the log
// stays empty.
TEST_F(MenuSoundTest, StopThreadWithoutAWorkerReturnsFalse) {
  CTKMenuSoundPlayer player;
  EXPECT_FALSE(player.StopThread());
  EXPECT_FALSE(player.IsThreadRunning());
  EXPECT_TRUE(Log().plays.empty());
  EXPECT_EQ(GetMenuSoundPlayer(), GetMenuSoundPlayer());
}

// The first request starts the worker and the second goes to the same one. StopThread returns TRUE
// only when there was a worker to stop, so the second call returns FALSE.
TEST_F(MenuSoundTest, RequestsPlayTheirAliasesAndStopJoinsTheWorker) {
  CTKMenuSoundPlayer player;
  player.RequestSound(CTKMenuSoundPlayer::tkSoundMenuCommand);
  EXPECT_TRUE(player.IsThreadRunning());
  // Waiting for the first sound before asking for the second fixes the order of the two records.
  WaitForPlays(1);
  player.RequestSound(CTKMenuSoundPlayer::tkSoundMenuPopup);
  WaitForPlays(2);
  EXPECT_TRUE(player.StopThread());
  EXPECT_FALSE(player.IsThreadRunning());
  EXPECT_FALSE(player.StopThread());
  std::lock_guard<std::mutex> lock(Log().mutex);
  // Two sounds and at least one purge. How many purges stopping takes is left open, so the checks
  // look at the last entry and then require each one after the two sounds to be a purge.
  ASSERT_GE(Log().plays.size(), 3u);
  EXPECT_EQ(Log().plays[0], (std::pair<std::u16string, DWORD>{u"MenuCommand", 0x12002}));
  EXPECT_EQ(Log().plays[1], (std::pair<std::u16string, DWORD>{u"MenuPopup", 0x12002}));
  EXPECT_EQ(Log().plays.back(), (std::pair<std::u16string, DWORD>{u"", 0x40}));
  for (size_t i = 2; i < Log().plays.size(); ++i) EXPECT_EQ(Log().plays[i].first, u"");
}

TEST_F(MenuSoundTest, AWorkerThatNeverWakesStillEnds) {
  CTKMenuSoundPlayer player;
  player.RequestSound(CTKMenuSoundPlayer::tkSoundNone);  // starts a worker with nothing to play
  EXPECT_TRUE(player.IsThreadRunning());
  EXPECT_TRUE(player.StopThread());
  EXPECT_FALSE(player.IsThreadRunning());
  // A later request starts a new worker.
  player.RequestSound(CTKMenuSoundPlayer::tkSoundMenuCommand);
  EXPECT_TRUE(player.IsThreadRunning());
  {
    // Looks for the sound by name instead of counting calls: stopping the first worker may already
    // have logged a purge, so the length of the log proves nothing here.
    std::unique_lock<std::mutex> lock(Log().mutex);
    Log().changed.wait(lock, [&] {
      for (const auto& p : Log().plays)
        if (p.first == u"MenuCommand") return true;
      return false;
    });
  }
  EXPECT_TRUE(player.StopThread());
}

TEST_F(MenuSoundTest, AWorkerInsideALongSoundIsStoppedWithoutBeingKilled) {
  {
    // The switch is set under the lock and before the request, so the worker cannot start its
    // sound without seeing it.
    std::lock_guard<std::mutex> lock(Log().mutex);
    Log().blockPopup = true;
  }
  CTKMenuSoundPlayer player;
  player.RequestSound(CTKMenuSoundPlayer::tkSoundMenuPopup);
  {
    std::unique_lock<std::mutex> lock(Log().mutex);
    // Without this wait StopThread could run before the sound begins, and the test would not cover
    // a stop in the middle of one.
    Log().changed.wait(lock, [&] { return Log().inside; });
  }
  EXPECT_TRUE(player.StopThread());  // the purge ends the sound, then the join returns
  EXPECT_FALSE(player.IsThreadRunning());
}

// A worker stuck in a sound that ignores the purge does not hold the
// caller: StopThread returns after its bounded wait and the worker ends on
// its own once the sound does, touching nothing of the player.
TEST_F(MenuSoundTest, AWorkerStuckInASoundIsLeftBehindAfterTheBoundedWait) {
  {
    std::lock_guard<std::mutex> lock(Log().mutex);
    Log().blockPopup = true;
    Log().ignorePurge = true;
  }
  // Held by pointer so that the player can be destroyed at a chosen moment, before its worker has
  // ended.
  auto player = std::make_unique<CTKMenuSoundPlayer>();
  player->RequestSound(CTKMenuSoundPlayer::tkSoundMenuPopup);
  {
    std::unique_lock<std::mutex> lock(Log().mutex);
    Log().changed.wait(lock, [&] { return Log().inside; });
  }
  // TRUE means that a worker was there and has been given up, not that its thread has ended: the
  // fake sound is still waiting for released. From the player's side it no longer runs.
  EXPECT_TRUE(player->StopThread());
  EXPECT_FALSE(player->IsThreadRunning());
  player.reset();  // the player is gone while its old worker still plays
  std::unique_lock<std::mutex> lock(Log().mutex);
  // Counts the purges StopThread has already sent, so that the worker's own can be told apart. The
  // lock is kept from here until the wait below, and the held worker needs it to continue, so no
  // purge can slip in between the count and the release.
  const size_t purgesBefore = static_cast<size_t>(
      std::count_if(Log().plays.begin(), Log().plays.end(), [](const auto& p) { return p.first.empty(); }));
  Log().released = true;
  Log().changed.notify_all();
  // The worker leaves its loop and stops its sound as its last act.
  Log().changed.wait(lock, [&] {
    // Besides proving that the worker ended its loop, this keeps the test from finishing while the
    // old worker still has a call to log, which could land in the next test's records.
    return static_cast<size_t>(std::count_if(Log().plays.begin(), Log().plays.end(),
                                             [](const auto& p) { return p.first.empty(); })) > purgesBefore;
  });
}

// With menu sounds off a request plays nothing and starts no worker.
TEST_F(MenuSoundTest, SoundsOffPlayNothing) {
  CTKMenuSoundPlayer player;
  EXPECT_TRUE(player.IsSoundEnabled());
  player.EnableSound(FALSE);
  EXPECT_FALSE(player.IsSoundEnabled());
  // The request is dropped and not saved up: once sound is on again, the first entry in the log is
  // the one asked for then.
  player.RequestSound(CTKMenuSoundPlayer::tkSoundMenuCommand);
  EXPECT_FALSE(player.IsThreadRunning());
  EXPECT_FALSE(player.StopThread());
  // Read without the lock, which is fine because no worker was started that could be writing.
  EXPECT_TRUE(Log().plays.empty());
  player.EnableSound(TRUE);
  player.RequestSound(CTKMenuSoundPlayer::tkSoundMenuCommand);
  WaitForPlays(1);
  // Joined before the log is examined. The first entry is then the command sound, with the purge
  // from stopping after it.
  EXPECT_TRUE(player.StopThread());
  std::lock_guard<std::mutex> lock(Log().mutex);
  EXPECT_EQ(Log().plays[0].first, u"MenuCommand");
}

// The monitor queries that answer the rectangle alone give what the forms
// with an output rectangle give.
TEST_F(MultiMonitorTest, QueriesWithoutAnOutputRectangle) {
  CTKMultiMonitor* monitors = GetMultiMonitor();
  const RECT primaryWork{0, 0, 1024, 728}, primaryScreen{0, 0, 1024, 768};
  const RECT secondWork{1024, 0, 2048, 700}, secondScreen{1024, 0, 2048, 768};
  ::SetCursorPos(1500, 20);
  // The last row takes its point from the cursor, placed at (1500, 20) above; x is past 1024, so
  // the second monitor's work area is expected. A null window and a point off every screen lead to
  // the primary monitor, as in the forms with an output rectangle.
  const AreaCase cases[] = {
      {"work at point", monitors->GetWorkAreaAtPoint(POINT{1500, 10}), secondWork},
      {"screen at point", monitors->GetScreenAreaAtPoint(POINT{1500, 10}), secondScreen},
      {"screen off-screen", monitors->GetScreenAreaAtPoint(POINT{-5000, 9000}), primaryScreen},
      {"work of rect", monitors->GetWorkAreaOfRect(RECT{1100, 10, 1200, 100}), secondWork},
      {"screen of rect", monitors->GetScreenAreaOfRect(RECT{10, 10, 20, 20}), primaryScreen},
      {"work of no window", monitors->GetWorkAreaOfWindow(nullptr), primaryWork},
      {"work at cursor", monitors->GetWorkAreaAtCursor(), secondWork},
  };
  for (const AreaCase& c : cases) EXPECT_TRUE(Same(c.got, c.expected)) << c.what;
}

}  // namespace
