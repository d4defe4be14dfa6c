#include "tests/app/desktop/desktop_session.h"

#include <sqlite3.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

extern char** environ;

namespace desktoptest {

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string Which(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::string all = path ? path : "/usr/bin:/bin";
  for (size_t pos = 0;;) {
    size_t end = all.find(':', pos);
    std::string candidate = all.substr(pos, end == std::string::npos ? std::string::npos : end - pos) + "/" + tool;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) return {};
    pos = end + 1;
  }
}

namespace {

// A window listed by the window manager may be gone before it is asked
// about; Xlib's default handler would end the test and leave its server,
// window manager and program running.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

std::vector<char*> Argv(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const std::string& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

// The environment with `changes` applied (a missing value removes the name).
std::vector<std::string> Environment(const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    if (!changes.count(name)) env.push_back(entry);
  }
  for (const auto& [name, value] : changes)
    if (value) env.push_back(name + "=" + *value);
  return env;
}

}  // namespace

int Run(const std::vector<std::string>& argv, std::string* out) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> args = Argv(argv);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return -1;
  }
  std::string text;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---- Child ----

Child::~Child() {
  if (pid_ > 0 && !status_) {
    Kill(SIGKILL);
    Wait(10);
  }
}

bool Child::Start(const std::vector<std::string>& argv,
                  const std::map<std::string, std::optional<std::string>>& env) {
  std::vector<std::string> e = Environment(env);
  std::vector<char*> envp = Argv(e);
  envp.back() = nullptr;
  std::vector<char*> args = Argv(argv);
  status_.reset();
  // Started as a desktop starts a program: the signals a session ends it
  // with at their defaults, whatever this process ignores (a run through
  // nohup ignores SIGHUP).
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGHUP, SIGINT, SIGTERM}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  const bool started = posix_spawnp(&pid_, args[0], nullptr, &attr, args.data(), envp.data()) == 0;
  posix_spawnattr_destroy(&attr);
  return started;
}

bool Child::Alive() {
  if (pid_ <= 0 || status_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = status;
    return false;
  }
  return true;
}

namespace {

// The processor time the process has spent, in clock ticks (user and
// system, fields 14 and 15 of /proc/PID/stat); -1 when it cannot be read.
long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The name (field 2) may hold spaces: count from after its bracket.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long user = -1, system = -1;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::atol(field.c_str());
    if (i == 15) system = std::atol(field.c_str());
  }
  return user < 0 || system < 0 ? -1 : user + system;
}

// How long the process's threads have waited, runnable, for a processor
// (the second field of each /proc/PID/task/TID/schedstat), in nanoseconds;
// -1 when it cannot be read.
long long WaitedForProcessor(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  long long waited = 0;
  bool any = false;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream in(task.path() / "schedstat");
    long long ran = 0, queued = 0;
    if (in >> ran >> queued) {
      waited += queued;
      any = true;
    }
  }
  return any ? waited : -1;
}

// The processes a program's input passes through on its desktop (the X
// server, the window manager): a key typed is the program's only once they
// have passed it on.
std::vector<pid_t>& DesktopProcesses() {
  static std::vector<pid_t> processes;
  return processes;
}

// Whether a process is at rest, from its processor time read every
// kStepMs: at most a tenth of a processor over the last half second, and
// neither it nor the desktop's processes kept waiting for one meanwhile.
// A program at rest still wakes for its timers (a caret's blink, the
// pointer resting on a window looked at 20 times a second): under a
// sanitizer some 2 ticks a half second, while one at work takes most of a
// processor. On a busy machine a program at work can get next to no
// processor time too: it then waits for one, runnable, most of the time.
class RestWatch {
 public:
  static constexpr int kStepMs = 50;
  explicit RestWatch(pid_t pid) : pid_(pid) {}
  // Reads the time spent now; false when it cannot be read (the process
  // is gone).
  bool Sample() {
    const long now = CpuTicks(pid_);
    long long waited = WaitedForProcessor(pid_);
    if (now < 0 || waited < 0) return false;
    for (const pid_t helper : DesktopProcesses()) waited += std::max(0LL, WaitedForProcessor(helper));
    samples_.push_back({now, waited});
    return true;
  }
  // Whether the samples of the last half second show it at rest.
  bool AtRest() const {
    if (samples_.size() <= kSteps) return false;
    const Sample_& last = samples_.back();
    const Sample_& first = samples_[samples_.size() - 1 - kSteps];
    return last.ticks - first.ticks <= kRestTicks && last.waitedNs - first.waitedNs <= kRestWaitNs;
  }
  // Forgets what came before: the half second counts from now.
  void Restart() { samples_.clear(); }

 private:
  struct Sample_ {
    long ticks;
    long long waitedNs;
  };
  static constexpr size_t kSteps = 500 / kStepMs;
  static constexpr long kRestTicks = 5;
  // A timer's wake-up on a loaded processor waits a few milliseconds; work
  // held back waits most of the half second.
  static constexpr long long kRestWaitNs = 100'000'000;
  pid_t pid_;
  std::vector<Sample_> samples_;
};

}  // namespace

bool Child::WaitUntilIdle(double seconds) {
  // Looked at often, so that the wait ends soon after the quiet half second.
  RestWatch watch(pid_);
  for (int i = 0; i <= static_cast<int>(seconds * 1000 / RestWatch::kStepMs); ++i) {
    if (!Alive() || !watch.Sample()) return false;
    if (watch.AtRest()) return true;
    SleepMs(RestWatch::kStepMs);
  }
  return false;
}

std::optional<int> Child::Wait(double seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 50) && Alive(); ++i) SleepMs(20);
  Alive();
  return status_;
}

void Child::Kill(int signal) {
  if (pid_ > 0 && !status_) kill(pid_, signal);
}

// ---- XSession ----

XSession::~XSession() {
  DesktopProcesses().clear();
  if (dpy_) XCloseDisplay(dpy_);
  manager_.Kill(SIGTERM);
  manager_.Wait(5);
  server_.Kill(SIGTERM);
  server_.Wait(5);
}

bool XSession::Start(std::string* why) {
  for (const char* tool : {"Xvfb", "openbox", "xdotool"}) {
    if (Which(tool).empty()) {
      *why = std::string(tool) + " is not installed";
      return false;
    }
  }
  // A display no one uses: no socket and no lock file; the server refuses
  // one taken meanwhile and the next is tried. PRAVENOR_DESKTOP_DISPLAYS
  // ("61-64") keeps a run on the displays its machine gave it.
  int first = 40 + static_cast<int>(getpid() % 50), last = 399, step = 7;
  int from = 0, to = 0;
  if (const char* range = std::getenv("PRAVENOR_DESKTOP_DISPLAYS");
      range && std::sscanf(range, "%d-%d", &from, &to) == 2 && from <= to) {
    first = from;
    last = to;
    step = 1;
  }
  for (int n = first; n <= last; n += step) {
    const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    struct stat st {};
    if (stat(lock.c_str(), &st) == 0 || stat(socket.c_str(), &st) == 0) continue;
    display_ = ":" + std::to_string(n);
    if (!server_.Start({"Xvfb", display_, "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, {})) continue;
    for (int i = 0; i < 500 && server_.Alive() && stat(socket.c_str(), &st) != 0; ++i) SleepMs(20);
    if (!server_.Alive()) continue;
    for (int i = 0; i < 100 && !(dpy_ = XOpenDisplay(display_.c_str())); ++i) SleepMs(50);
    if (dpy_) break;
    server_.Kill(SIGKILL);
    server_.Wait(5);
  }
  if (!dpy_) {
    *why = "no virtual X server could be started";
    return false;
  }
  XSetErrorHandler(IgnoreXError);
  if (!manager_.Start({"openbox", "--sm-disable"}, {{"DISPLAY", display_}})) {
    *why = "openbox could not be started";
    return false;
  }
  DesktopProcesses() = {server_.pid(), manager_.pid()};
  // The window manager names its check window on the root window.
  Atom check = XInternAtom(dpy_, "_NET_SUPPORTING_WM_CHECK", False);
  bool up = WaitFor([&] {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(dpy_, DefaultRootWindow(dpy_), check, 0, 1, False, XA_WINDOW, &type, &format, &n, &after,
                       &data);
    if (data) XFree(data);
    return n == 1;
  });
  if (!up) *why = "openbox did not start managing the display";
  return up;
}

void XSession::Sync() { XSync(dpy_, False); }

namespace {
std::vector<unsigned long> WindowList(Display* dpy, Window w, const char* property, Atom type) {
  Atom a = XInternAtom(dpy, property, False);
  Atom got = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  if (XGetWindowProperty(dpy, w, a, 0, 4096, False, type, &got, &format, &n, &after, &data) == Success && data &&
      format == 32) {
    auto* items = reinterpret_cast<unsigned long*>(data);
    out.assign(items, items + n);
  }
  if (data) XFree(data);
  return out;
}
}  // namespace

std::string XSession::Title(Window w) {
  Atom utf8 = XInternAtom(dpy_, "UTF8_STRING", False);
  Atom name = XInternAtom(dpy_, "_NET_WM_NAME", False);
  Atom got = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(dpy_, w, name, 0, 1024, False, utf8, &got, &format, &n, &after, &data) == Success && data)
    title.assign(reinterpret_cast<char*>(data), n);
  if (data) XFree(data);
  return title;
}

std::vector<Window> XSession::Windows(const std::string& part) {
  std::vector<Window> out;
  for (unsigned long w : WindowList(dpy_, DefaultRootWindow(dpy_), "_NET_CLIENT_LIST", XA_WINDOW)) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy_, w, &a) || a.map_state != IsViewable) continue;
    if (Title(w).find(part) != std::string::npos) out.push_back(w);
  }
  return out;
}

bool XSession::Listed(Window w) {
  const std::vector<unsigned long> clients = WindowList(dpy_, DefaultRootWindow(dpy_), "_NET_CLIENT_LIST", XA_WINDOW);
  return std::find(clients.begin(), clients.end(), w) != clients.end();
}

std::vector<std::string> XSession::States(Window w) {
  std::vector<std::string> names;
  for (unsigned long state : WindowList(dpy_, w, "_NET_WM_STATE", XA_ATOM)) {
    char* name = XGetAtomName(dpy_, state);
    if (!name) continue;
    names.emplace_back(name);
    XFree(name);
  }
  return names;
}

Window XSession::Active() {
  std::vector<unsigned long> a = WindowList(dpy_, DefaultRootWindow(dpy_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  return a.empty() ? 0 : a[0];
}

bool XSession::Geometry(Window w, int* x, int* y, int* cx, int* cy) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(dpy_, w, &a)) return false;
  Window child = 0;
  XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, x, y, &child);
  *cx = a.width;
  *cy = a.height;
  return true;
}

bool XSession::Painted(Window w) {
  int x = 0, y = 0, cx = 0, cy = 0;
  if (!Geometry(w, &x, &y, &cx, &cy) || cx <= 0 || cy <= 0) return false;
  // Read from the root: what the screen shows there, whoever drew it.
  XImage* image = XGetImage(dpy_, DefaultRootWindow(dpy_), x, y, static_cast<unsigned>(cx), static_cast<unsigned>(cy),
                            AllPlanes, ZPixmap);
  if (!image) return false;
  long drawn = 0, all = 0;
  for (int py = 0; py < cy; py += 8)
    for (int px = 0; px < cx; px += 8, ++all)
      if ((XGetPixel(image, px, py) & 0xFFFFFF) != 0) ++drawn;
  XDestroyImage(image);
  return drawn * 2 > all;
}

bool XSession::Xdo(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"env", "DISPLAY=" + display_, "xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  // xdotool's synchronous move waits for the pointer to leave where it was,
  // which a move to the place it is already at never does: the wait runs
  // out after many seconds. Such a move has nothing to wait for.
  if (args.size() == 4 && args[0] == "mousemove" && args[1] == "--sync") {
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (XQueryPointer(dpy_, DefaultRootWindow(dpy_), &root, &child, &x, &y, &wx, &wy, &mask) &&
        std::to_string(x) == args[2] && std::to_string(y) == args[3])
      return true;
  }
  return Run(argv) == 0;
}

int XSession::ColouredPixels(int x, int y, int width, int height) {
  XImage* image = XGetImage(dpy_, DefaultRootWindow(dpy_), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return -1;
  int coloured = 0;
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px) {
      const unsigned long p = XGetPixel(image, px, py);
      const int r = static_cast<int>(p >> 16 & 0xFF), g = static_cast<int>(p >> 8 & 0xFF), b = static_cast<int>(p & 0xFF);
      coloured += std::max({r, g, b}) - std::min({r, g, b}) > 60;
    }
  XDestroyImage(image);
  return coloured;
}

std::vector<int> XSession::GreyLevels(int x, int y, int width, int height) {
  XImage* image = XGetImage(dpy_, DefaultRootWindow(dpy_), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<int> levels;
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px) {
      const unsigned long p = XGetPixel(image, px, py);
      levels.push_back((static_cast<int>(p >> 16 & 0xFF) * 30 + static_cast<int>(p >> 8 & 0xFF) * 59 +
                        static_cast<int>(p & 0xFF) * 11) / 100);
    }
  XDestroyImage(image);
  return levels;
}

std::vector<std::array<int, 4>> XSession::SmallPopups(int maxWidth, int maxHeight) {
  std::vector<std::array<int, 4>> out;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &n)) return out;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy_, children[i], &a) || a.map_state != IsViewable || !a.override_redirect) continue;
    if (a.width > 1 && a.height > 1 && a.width <= maxWidth && a.height <= maxHeight)
      out.push_back({a.x, a.y, a.width, a.height});
  }
  if (children) XFree(children);
  return out;
}

namespace {

// The window straight on the root that holds `w` (its window manager's
// frame, or `w` itself); 0 when there is none.
Window TopOfRoot(Display* dpy, Window w) {
  for (;;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &n)) return 0;
    if (children) XFree(children);
    if (parent == root || parent == 0) return w;
    w = parent;
  }
}

}  // namespace

bool XSession::StackedAbove(Window upper, Window lower) {
  const Window a = TopOfRoot(dpy_, upper), b = TopOfRoot(dpy_, lower);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!a || !b || a == b || !XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &n)) return false;
  int at = -1, bt = -1;  // bottom first
  for (unsigned i = 0; i < n; ++i) {
    if (children[i] == a) at = static_cast<int>(i);
    if (children[i] == b) bt = static_cast<int>(i);
  }
  if (children) XFree(children);
  return at >= 0 && bt >= 0 && at > bt;
}

int XSession::RootWindowCount() {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &n)) return -1;
  if (children) XFree(children);
  return static_cast<int>(n);
}

std::vector<unsigned long> XSession::PopupColormaps() {
  std::vector<unsigned long> out;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &n)) return out;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(dpy_, children[i], &a) && a.map_state == IsViewable && a.override_redirect &&
        a.colormap != None && a.colormap != DefaultColormap(dpy_, DefaultScreen(dpy_)))
      out.push_back(a.colormap);
  }
  if (children) XFree(children);
  return out;
}

namespace {
int g_lastXError = 0;
int NoteXError(Display*, XErrorEvent* e) {
  g_lastXError = e->error_code;
  return 0;
}
}  // namespace

bool XSession::ColormapExists(unsigned long colormap) {
  Sync();
  g_lastXError = 0;
  XErrorHandler before = XSetErrorHandler(NoteXError);
  XColor colour{};
  XQueryColor(dpy_, colormap, &colour);
  Sync();
  XSetErrorHandler(before);
  return g_lastXError != BadColor;
}

namespace {
// Whether most of a screen rectangle is black: a window mapped before it was
// drawn shows black on Xvfb.
bool MostlyBlack(Display* dpy, int x, int y, int width, int height) {
  XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return false;
  long black = 0, all = 0;
  for (int py = 0; py < height; py += 2)
    for (int px = 0; px < width; px += 2, ++all)
      if ((XGetPixel(image, px, py) & 0xFFFFFF) == 0) ++black;
  XDestroyImage(image);
  return black * 2 > all;
}
}  // namespace

int XSession::WatchPopupMaps(pid_t program, const std::function<void()>& act, double seconds, int maxWidth,
                             int maxHeight, int* black) {
  *black = 0;
  // A connection of its own: the maps come as events, read as they come.
  Display* watch = XOpenDisplay(display_.c_str());
  if (!watch) return 0;
  XSelectInput(watch, DefaultRootWindow(watch), SubstructureNotifyMask);
  XSync(watch, False);
  act();
  int maps = 0;
  const auto start = std::chrono::steady_clock::now();
  // Until a map came and the program is at rest since the last one: no
  // more are coming.
  RestWatch rest(program);
  auto sampled = start;
  while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds) &&
         (maps == 0 || !rest.AtRest())) {
    if (!XPending(watch)) {
      if (std::chrono::steady_clock::now() - sampled >= std::chrono::milliseconds(RestWatch::kStepMs)) {
        sampled = std::chrono::steady_clock::now();
        if (!rest.Sample()) break;
      }
      SleepMs(2);
      continue;
    }
    XEvent e{};
    XNextEvent(watch, &e);
    if (e.type != MapNotify || !e.xmap.override_redirect) continue;
    kill(program, SIGSTOP);
    XSync(watch, False);
    ++maps;
    rest.Restart();
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (XQueryTree(watch, DefaultRootWindow(watch), &root, &parent, &children, &n)) {
      for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(watch, children[i], &a) || a.map_state != IsViewable || !a.override_redirect) continue;
        if (a.width > 1 && a.height > 1 && a.width <= maxWidth && a.height <= maxHeight &&
            MostlyBlack(watch, a.x, a.y, a.width, a.height))
          ++*black;
      }
      if (children) XFree(children);
    }
    kill(program, SIGCONT);
  }
  XCloseDisplay(watch);
  return maps;
}

Window XSession::PlainWindow(const std::string& title, int x, int y, int width, int height) {
  const Window w = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), x, y, static_cast<unsigned>(width),
                                       static_cast<unsigned>(height), 0, 0, 0xFFFFFF);
  if (!w) return 0;
  XStoreName(dpy_, w, title.c_str());
  XChangeProperty(dpy_, w, XInternAtom(dpy_, "_NET_WM_NAME", False), XInternAtom(dpy_, "UTF8_STRING", False), 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  XMapWindow(dpy_, w);
  XFlush(dpy_);
  return w;
}

void XSession::DestroyPlainWindow(Window w) {
  XDestroyWindow(dpy_, w);
  XFlush(dpy_);
}

void XSession::Screenshot(const std::string& path) {
  Run({"env", "DISPLAY=" + display_, "import", "-window", "root", path});
}

std::map<std::string, std::optional<std::string>> ProgramEnvironment(const XSession& x, const std::string& home,
                                                                     const std::string& config,
                                                                     const std::string& busAddress) {
  return {{"DISPLAY", x.display()},
          {"PRAVENOR_HOME", home},
          {"XDG_CONFIG_HOME", config},
          {"DBUS_SESSION_BUS_ADDRESS", busAddress},
          {"SDL_VIDEODRIVER", "x11"},
          {"SDL_AUDIODRIVER", "dummy"},
          {"PRAVENOR_HEADLESS", std::nullopt}};
}

std::string FirstValue(const std::string& path, const char* query) {
  sqlite3* db = nullptr;
  std::string value;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, query, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
      if (const unsigned char* text = sqlite3_column_text(statement, 0)) value = reinterpret_cast<const char*>(text);
    sqlite3_finalize(statement);
  }
  sqlite3_close_v2(db);
  return value;
}

OtherProgramsLock::OtherProgramsLock(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return;
  // Taken however long a write of the program's takes to end.
  sqlite3_busy_timeout(db_, 60000);
  held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

void OtherProgramsLock::Release() {
  if (!db_) return;
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(std::exchange(db_, nullptr));
  held_ = false;
}

}  // namespace desktoptest
