// The desktop's side of the notification area, for tests: a private session
// bus (dbus-daemon run as a child) and a fake StatusNotifierWatcher that
// records the items registering with it and the signals they send.
#pragma once

#include <dbus/dbus.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Plays the desktop's notification area on a private D-Bus session bus. PrivateBus starts the
// daemon and reads its address, Open turns that address into a registered connection, FakeWatcher
// answers registrations and notes signals on its own thread, and CallStatusItem calls an item as a
// panel would. The watcher's callbacks append to lists under mu_ and notify cv_, and the test's
// thread waits on those same lists. PrivateBus::Start must succeed before there is an address to
// open.
extern char** environ;

namespace pvtest {

constexpr const char* kItemIface = "org.kde.StatusNotifierItem";

// Tries each directory of PATH in turn: "/a:/b" gives "/a/dbus-daemon", then "/b/dbus-daemon".
// Returns an empty string when none can be executed.
inline std::string FindDaemon() {
  const char* path = std::getenv("PATH");
  std::string all = path ? path : "/usr/bin:/bin";
  size_t pos = 0;
  while (true) {
    size_t e = all.find(':', pos);
    std::string c = all.substr(pos, e == std::string::npos ? std::string::npos : e - pos) + "/dbus-daemon";
    if (access(c.c_str(), X_OK) == 0) return c;
    if (e == std::string::npos) return {};
    pos = e + 1;
  }
}

// A private bus: the daemon prints its address and runs until killed.
struct PrivateBus {
  // Stays -1 while no daemon runs, which the destructor takes as nothing to stop.
  pid_t pid = -1;
  std::string address;

  bool Start() {
    std::string daemon = FindDaemon();
    if (daemon.empty()) return false;
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The daemon prints its address to standard output, which becomes the write end of the pipe.
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    // With --nofork the daemon remains the spawned process, so pid is the one to stop and reap.
    const char* argv[] = {daemon.c_str(), "--session", "--print-address", "--nofork", nullptr};
    int rc = posix_spawn(&pid, daemon.c_str(), &fa, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent's copy of the write end must go, or a daemon that died early would never show as
    // end of file below.
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      pid = -1;
      return false;
    }
    // Bounded wait for the address line.
    char buf[512];
    std::string line;
    pollfd p{fds[0], POLLIN, 0};
    // The line may arrive in pieces, so reading goes on until a newline. The ten seconds apply to
    // each wait, not to the whole loop.
    while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
      ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, n);
    }
    close(fds[0]);
    size_t nl = line.find('\n');
    // The daemon may still be running here; pid stays set, so the destructor ends it.
    if (nl == std::string::npos) return false;
    address = line.substr(0, nl);
    return true;
  }

  ~PrivateBus() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      int status = 0;
      waitpid(pid, &status, 0);
    }
  }
};

inline DBusConnection* Open(const std::string& address) {
  DBusError err;
  dbus_error_init(&err);
  // A private connection is not shared within the process, so its owner must close it before
  // dropping the last reference.
  DBusConnection* c = dbus_connection_open_private(address.c_str(), &err);
  if (c && !dbus_bus_register(c, &err)) {
    dbus_connection_close(c);
    dbus_connection_unref(c);
    c = nullptr;
  }
  dbus_error_free(&err);
  // Registering on a bus makes libdbus end the process when the bus goes away; this keeps the test
  // alive when the daemon stops.
  if (c) dbus_connection_set_exit_on_disconnect(c, FALSE);
  return c;
}

// The desktop's watcher: owns the name, records registrations, and hears
// items' signals and names leaving the bus. Served by its own thread.
class FakeWatcher {
 public:
  explicit FakeWatcher(const std::string& address) {
    conn_ = Open(address);
    // Without a connection no thread is started and ok() reports false.
    if (!conn_) return;
    DBusError err;
    dbus_error_init(&err);
    dbus_bus_request_name(conn_, "org.kde.StatusNotifierWatcher", DBUS_NAME_FLAG_DO_NOT_QUEUE, &err);
    dbus_bus_add_match(conn_, "type='signal',interface='org.kde.StatusNotifierItem'", &err);
    dbus_bus_add_match(conn_, "type='signal',member='NameOwnerChanged'", &err);
    dbus_error_free(&err);
    DBusObjectPathVTable vt{};
    vt.message_function = &FakeWatcher::OnCall;
    dbus_connection_register_object_path(conn_, "/StatusNotifierWatcher", &vt, this);
    dbus_connection_add_filter(conn_, &FakeWatcher::OnSignal, this, nullptr);
    // Started last, once the name, matches and callbacks are in place, so that dispatching finds
    // them ready.
    thread_ = std::thread([this] {
      // Each round waits at most 50 ms for traffic, which bounds how long stop_ can go unnoticed.
      while (!stop_ && dbus_connection_read_write_dispatch(conn_, 50)) {}
    });
  }
  ~FakeWatcher() {
    stop_ = true;
    // The thread uses conn_, so it has to end before the connection is closed.
    if (thread_.joinable()) thread_.join();
    if (conn_) {
      dbus_connection_close(conn_);
      dbus_connection_unref(conn_);
    }
  }
  bool ok() const { return conn_ != nullptr; }

  std::vector<std::string> Registered() {
    std::lock_guard<std::mutex> l(mu_);
    return registered_;
  }
  // Bounded waits on the bus: true once the item's name has left / the
  // signal arrived (false after ten seconds of silence).
  bool WaitGone(const std::string& name) {
    return Wait([&] { return std::find(gone_.begin(), gone_.end(), name) != gone_.end(); });
  }
  bool WaitRegistered(size_t count) {
    return Wait([&] { return registered_.size() >= count; });
  }
  bool WaitSignal(const std::string& member, size_t count) {
    // Counts since the watcher started, so a test waiting for a second signal asks for 2.
    return Wait([&] { return std::count(signals_.begin(), signals_.end(), member) >= static_cast<long>(count); });
  }

 private:
  template <class F>
  bool Wait(F done) {
    std::unique_lock<std::mutex> l(mu_);
    // The condition is tested before waiting too, so an event that arrived earlier counts at once.
    // It runs with mu_ held and must not call Registered(), which locks mu_ again.
    return cv_.wait_for(l, std::chrono::seconds(10), done);
  }

  // Runs on the watcher's thread. It records the service name and sends an empty reply, so that
  // the registering item's call completes.
  static DBusHandlerResult OnCall(DBusConnection* c, DBusMessage* m, void* self) {
    auto* w = static_cast<FakeWatcher*>(self);
    if (!dbus_message_is_method_call(m, "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem"))
      return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    const char* service = nullptr;
    dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &service, DBUS_TYPE_INVALID);
    {
      std::lock_guard<std::mutex> l(w->mu_);
      // A call without a readable name is kept as an empty string and still counts for
      // WaitRegistered.
      w->registered_.push_back(service ? service : "");
    }
    w->cv_.notify_all();
    DBusMessage* r = dbus_message_new_method_return(m);
    dbus_connection_send(c, r, nullptr);
    dbus_message_unref(r);
    return DBUS_HANDLER_RESULT_HANDLED;
  }

  // Sorts bus signals into gone_ and signals_. It reports them as not handled even when recorded,
  // so that other handlers still see them.
  static DBusHandlerResult OnSignal(DBusConnection*, DBusMessage* m, void* self) {
    auto* w = static_cast<FakeWatcher*>(self);
    if (dbus_message_get_type(m) != DBUS_MESSAGE_TYPE_SIGNAL) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    std::lock_guard<std::mutex> l(w->mu_);
    if (dbus_message_is_signal(m, "org.freedesktop.DBus", "NameOwnerChanged")) {
      const char *name = nullptr, *old = nullptr, *now = nullptr;
      // The third argument is the new owner; when it is empty, the name has left the bus.
      if (dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &old, DBUS_TYPE_STRING, &now,
                                DBUS_TYPE_INVALID) &&
          !*now)
        w->gone_.push_back(name);
    } else if (dbus_message_has_interface(m, kItemIface)) {
      w->signals_.push_back(dbus_message_get_member(m));
    }
    w->cv_.notify_all();
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  }

  DBusConnection* conn_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::string> registered_, gone_, signals_;
};

// Calls a method of an item (Activate, ContextMenu, ...) with a point, as
// the desktop's panel does; true when the item answered.
inline bool CallStatusItem(DBusConnection* client, const std::string& service, const char* method, int x, int y) {
  DBusMessage* m = dbus_message_new_method_call(service.c_str(), "/StatusNotifierItem", kItemIface, method);
  dbus_int32_t a = x, b = y;
  dbus_message_append_args(m, DBUS_TYPE_INT32, &a, DBUS_TYPE_INT32, &b, DBUS_TYPE_INVALID);
  // Blocks the calling thread for up to five seconds, so the item must be served by another thread
  // or process. An error reply or a timeout gives null.
  DBusMessage* r = dbus_connection_send_with_reply_and_block(client, m, 5000, nullptr);
  dbus_message_unref(m);
  if (!r) return false;
  bool ok = dbus_message_get_type(r) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
  dbus_message_unref(r);
  return ok;
}

}  // namespace pvtest
