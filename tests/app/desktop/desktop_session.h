// A desktop session for the program, as a user has one: a virtual X server
// of its own on a free display, a window manager (openbox), the desktop's
// notification area on a private session bus, the program started there,
// and input scripted through xdotool. What the desktop shows is read back
// through Xlib (the window manager's client list, the active window).
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace desktoptest {

// The full path of a program on PATH; empty when there is none.
std::string Which(const std::string& tool);

// Runs a program to its end; its exit status (-1 when it could not start)
// and, when asked, what it printed.
int Run(const std::vector<std::string>& argv, std::string* out = nullptr);

// A started child process, killed when dropped.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();
  bool Start(const std::vector<std::string>& argv, const std::map<std::string, std::optional<std::string>>& env);
  pid_t pid() const { return pid_; }
  bool Alive();
  // Waits up to `seconds` for the end: the wait status, or nothing.
  std::optional<int> Wait(double seconds);
  void Kill(int signal);
  // Waits up to `seconds` until the process has done with what it was
  // given: it spends next to no processor time (at most a tenth of one) for
  // half a second, and neither it nor the desktop's X server and window
  // manager waited for a processor meanwhile. A program under a sanitizer,
  // or on a busy machine, can be far behind keys typed quickly.
  bool WaitUntilIdle(double seconds);

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Xvfb and openbox on a display no one uses.
class XSession {
 public:
  XSession() = default;
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;
  ~XSession();
  // False with a reason when a tool is missing or the server never came.
  bool Start(std::string* why);
  const std::string& display() const { return display_; }
  Display* dpy() const { return dpy_; }

  // The managed, viewable top-level windows whose title holds `part`.
  std::vector<Window> Windows(const std::string& part);
  // Whether the window manager lists a window among its clients, shown or
  // iconified: a task bar has an entry for it.
  bool Listed(Window w);
  // The states a window holds for the window manager (_NET_WM_STATE), by
  // name: "_NET_WM_STATE_SKIP_TASKBAR" keeps it off the task bar.
  std::vector<std::string> States(Window w);
  // The window manager's active window (0 for none) and a window's title.
  Window Active();
  std::string Title(Window w);
  // Root coordinates and size of a client window.
  bool Geometry(Window w, int* x, int* y, int* cx, int* cy);
  // Whether most of a window's area on the screen shows something other
  // than black: a window mapped but never drawn shows black on Xvfb.
  bool Painted(Window w);
  // Waits up to `seconds` until `done` holds, reading the display between.
  template <class F>
  bool WaitFor(F done, double seconds = 10);
  // xdotool with the session's display; true when it succeeded. A synchronous
  // move to where the pointer already is returns at once.
  bool Xdo(const std::vector<std::string>& args);
  // How many strongly coloured (far from grey) pixels the screen shows in a
  // rectangle of it; -1 when it cannot be read.
  int ColouredPixels(int x, int y, int width, int height);
  // The grey level (0-255) of each pixel the screen shows in a rectangle of
  // it, row by row; empty when it cannot be read.
  std::vector<int> GreyLevels(int x, int y, int width, int height);
  // The viewable windows straight on the root that the window manager does
  // not manage (pop-ups, tips) and that are at most this large, as root
  // rectangles {x, y, width, height}.
  std::vector<std::array<int, 4>> SmallPopups(int maxWidth, int maxHeight);
  // Whether the desktop stacks one top-level window (with its window
  // manager's frame) above another.
  bool StackedAbove(Window upper, Window lower);
  // How many windows lie straight on the root (managed ones in their
  // window manager's frames, pop-ups and tips on their own).
  int RootWindowCount();
  // The colormaps the viewable pop-ups straight on the root were made with,
  // where not the screen's default one.
  std::vector<unsigned long> PopupColormaps();
  // Whether the display still holds a colormap.
  bool ColormapExists(unsigned long colormap);
  // What a user sees of new pop-ups at the very moment they appear: runs
  // `act`, then at each map of a window straight on the root holds the
  // program (SIGSTOP) while every small unmanaged pop-up on the screen is
  // read, and lets it go again. Watches until a map came and the program
  // has been at rest (as `Child::WaitUntilIdle`) for half a second since
  // the last one (at most `seconds`). The maps seen; `black` gets how many
  // times a pop-up showed black at such a moment.
  int WatchPopupMaps(pid_t program, const std::function<void()>& act, double seconds, int maxWidth, int maxHeight,
                     int* black);
  // A plain window of this test's own, as another program's, shown with
  // the title; 0 when it could not be made.
  Window PlainWindow(const std::string& title, int x, int y, int width, int height);
  void DestroyPlainWindow(Window w);
  // The screen as a PNG (imagemagick's import), for the record.
  void Screenshot(const std::string& path);

 private:
  void Sync();
  Child server_, manager_;
  Display* dpy_ = nullptr;
  std::string display_;
};

void SleepMs(int ms);

// What the program is started with on `x`'s display: the session bus at
// `busAddress`, the database in the folder `home` and the settings in
// `config`, SDL on X without sound, never headless.
std::map<std::string, std::optional<std::string>> ProgramEnvironment(const XSession& x, const std::string& home,
                                                                     const std::string& config,
                                                                     const std::string& busAddress);

// The first column of the first row a query of the database at `path`
// gives; empty when it gives none.
std::string FirstValue(const std::string& path, const char* query);

// Another program's write lock on a database (BEGIN IMMEDIATE), held by
// this process until Release or the end.
class OtherProgramsLock {
 public:
  explicit OtherProgramsLock(const std::string& path);
  ~OtherProgramsLock() { Release(); }
  OtherProgramsLock(const OtherProgramsLock&) = delete;
  OtherProgramsLock& operator=(const OtherProgramsLock&) = delete;
  bool Held() const { return held_; }
  void Release();

 private:
  sqlite3* db_ = nullptr;
  bool held_ = false;
};

template <class F>
bool XSession::WaitFor(F done, double seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 50); ++i) {
    Sync();
    if (done()) return true;
    SleepMs(20);
  }
  Sync();
  return done();
}

}  // namespace desktoptest
