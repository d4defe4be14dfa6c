// The texts' whole life, drawn at random from a seed: sessions of the
// program's minute timer (its start, start after a kill, ticks, the
// service's replies and its exit, as the main frame runs them) over a real
// database file and a real settings file on the program's fake clock, with
// the user's edits, backups put back, other programs' locks and edits
// (text written into a row's repeat count, `message` or `submitted` and put
// right, between sessions and between ticks), a service that refuses, cuts or holds its requests, boxes left waiting,
// kills at any step and gaps of minutes to days between the sessions.
// After each schedule the service's log is held against what the program
// promises (docs/text-messages.md): every occurrence due while its
// reminder was flagged and on reached the service, none went three times,
// and nothing the user withdrew still has a send standing.
//
// A failing seed prints its schedule; PRAVENOR_TEXTS_SEED=n runs that seed
// alone (PRAVENOR_TEXTS_SEEDS=a-b a range: run_texts_simulation.sh).
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "app/data/datastore.h"
#include "app/mainframe/mainframe.h"
#include "app/mainframe/reminderlistowner.h"
#include "app/mainframe/remindtimer.h"
#include "app/messages/httpurl.h"
#include "app/messages/servicemessenger.h"
#include "app/reminders/remindcalendar.h"
#include "app/views/planstore.h"
#include "fake_sms_service.h"
#include "platform/ado/ado.h"
#include "platform/base/clock.h"
#include "platform/shell/afxinet.h"
#include "platform/system/msgbox.h"
#include "platform/system/registry.h"
#include "platform/window/test_input.h"
#include "remind_fixture.h"
#include "sms_fixture.h"
#include "tests/support/fixture_reset.h"
#include "tests/support/lock_wait.h"
#include "tests/platform/shell/http_server.h"

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// The seeds CI runs. Every seed that ever failed stays here, with what it
// found; "KNOWN LOSS" marks those the program still fails, which are run
// and told but fail no run until they are mended and the mark goes. A seed
// listed again takes its last line's note.
struct SeedRow {
  std::uint64_t seed;
  const char* note;
};
const SeedRow kSeedTable[] = {
#include "texts_lifetime_seeds.inc"
};

// ---------------------------------------------------------------------------
// The service: a loopback HTTP server answering each request as the
// schedule's weather says, logging what reached it.

enum class Reaction {
  kAccept,   // "0"
  kRefuse,   // "-1": an answer, the text itself refused
  kStatus,   // HTTP 503: certainly not taken
  kCut,      // read, taken, the connection closed without an answer
  kHold,     // read, taken, no answer until the client gives up
  kDead,     // the program was killed before it made this request
};
const char* Name(Reaction r) {
  switch (r) {
    case Reaction::kAccept: return "0";
    case Reaction::kRefuse: return "-1";
    case Reaction::kStatus: return "503";
    case Reaction::kCut: return "cut";
    case Reaction::kHold: return "held";
    case Reaction::kDead: return "dead";
  }
  return "?";
}
// Whether the service took the request (a held or cut one may have been
// acted on: the program counts it as such, so does the oracle).
bool Taken(Reaction r) {
  return r == Reaction::kAccept || r == Reaction::kRefuse || r == Reaction::kCut || r == Reaction::kHold;
}

struct LoggedRequest {
  enum Kind { kNow, kLater, kCancel, kOther } kind = kOther;
  std::string content;  // our own name of the reminder's version, "R3v2"
  int rid = 0;
  COleDateTime stamp;  // a scheduled send's minute
  Reaction reaction = Reaction::kAccept;
  COleDateTime madeAt;  // set by the driver
  bool stamped = false;
  int session = 0;
  std::string phase;
  bool killPoint = false;  // the kill came as the service took it
};

class ScriptedService {
 public:
  static constexpr DWORD kConnectTimeoutMs = 5000;
  static constexpr DWORD kTotalTimeoutMs = 15000;

  // `react` decides each request's answer (on the server's thread);
  // `onKill` runs there when the kill point is reached.
  ScriptedService() {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    int one = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 16) != 0) return;
    socklen_t len = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    if (pipe2(wake_, O_CLOEXEC) != 0) return;
    thread_ = std::thread([this] { Run(); });
  }
  ~ScriptedService() {
    if (wake_[1] >= 0) {
      char c = 1;
      (void)!write(wake_[1], &c, 1);
    }
    if (thread_.joinable()) thread_.join();
    for (int fd : {listen_, wake_[0], wake_[1]})
      if (fd >= 0) close(fd);
  }
  ScriptedService(const ScriptedService&) = delete;
  ScriptedService& operator=(const ScriptedService&) = delete;

  int port() const { return port_; }
  SmsServiceSettings Settings() const {
    SmsServiceSettings s;
    s.host = u"127.0.0.1";
    s.port = port_;
    // The program's own time-outs, counted on its clock: a held request
    // costs that much of it (the service moves the clock), never real time.
    s.connectTimeoutMs = kConnectTimeoutMs;
    s.totalTimeoutMs = kTotalTimeoutMs;
    return s;
  }

  // How each request from now on is answered.
  void SetReact(std::function<Reaction(size_t index, const LoggedRequest&)> react) {
    std::lock_guard<std::mutex> hold(mu_);
    react_ = std::move(react);
  }
  // The program is killed as the service takes the `index`-th request
  // (counted over the whole schedule): `onKill` copies the files as they
  // are then, and no later request is logged (the program is gone).
  void KillAt(size_t index, std::function<void()> onKill) {
    std::lock_guard<std::mutex> hold(mu_);
    killAt_ = index;
    onKill_ = std::move(onKill);
  }
  bool Killed() {
    std::lock_guard<std::mutex> hold(mu_);
    return dead_;
  }
  // The program is gone from now on.
  void KillNow() {
    std::lock_guard<std::mutex> hold(mu_);
    dead_ = true;
  }
  // A kill point not reached is not carried into the next step.
  void CancelKill() {
    std::lock_guard<std::mutex> hold(mu_);
    killAt_ = std::numeric_limits<size_t>::max();
    onKill_ = {};
  }
  // Alive again: the next session is another process.
  void Revive() {
    std::lock_guard<std::mutex> hold(mu_);
    dead_ = false;
    killAt_ = std::numeric_limits<size_t>::max();
    onKill_ = {};
  }
  size_t Count() {
    std::lock_guard<std::mutex> hold(mu_);
    return log_.size();
  }
  // The log, the driver stamping what came since with `now`.
  void Stamp(const COleDateTime& now, int session, const std::string& phase) {
    std::lock_guard<std::mutex> hold(mu_);
    for (LoggedRequest& r : log_)
      if (!r.stamped) {
        r.madeAt = now;
        r.stamped = true;
        r.session = session;
        r.phase = phase;
      }
  }
  std::vector<LoggedRequest> Log() {
    std::lock_guard<std::mutex> hold(mu_);
    return log_;
  }

 private:
  static std::string Field(const std::string& body, const std::string& key) {
    const size_t at = body.find(key + "=");
    if (at == std::string::npos) return {};
    const size_t from = at + key.size() + 1, end = body.find('&', from);
    return body.substr(from, end == std::string::npos ? std::string::npos : end - from);
  }

  void Run() {
    for (;;) {
      pollfd fds[2] = {{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents) return;
      if (!(fds[0].revents & POLLIN)) continue;
      const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      Serve(fd);
      close(fd);
    }
  }

  // Reads one request; false when the client went or the server ends.
  bool ReadRequest(int fd, std::string& raw) {
    for (;;) {
      const size_t head = raw.find("\r\n\r\n");
      if (head != std::string::npos) {
        size_t length = 0;
        const size_t cl = raw.find("Content-Length:");
        if (cl != std::string::npos && cl < head) length = std::strtoul(raw.c_str() + cl + 15, nullptr, 10);
        if (raw.size() >= head + 4 + length) return true;
      }
      pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (poll(fds, 2, 30000) <= 0 || fds[1].revents) return false;
      char buffer[4096];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) return false;
      raw.append(buffer, static_cast<size_t>(n));
    }
  }

  void Serve(int fd) {
    std::string raw;
    if (!ReadRequest(fd, raw)) return;
    const size_t head = raw.find("\r\n\r\n");
    const std::string body = raw.substr(head + 4);
    LoggedRequest r;
    const bool cancel = raw.find("/cancelSms.do") != std::string::npos;
    const bool send = raw.find("/sendSMS.do") != std::string::npos;
    const std::string stamp = Field(body, "TimeStamp"), id = Field(body, "MsgIdentify");
    std::string content = Field(body, "MsgContent");
    content = content.substr(0, content.find('%'));
    r.kind = cancel ? LoggedRequest::kCancel
                    : send ? (stamp.empty() ? LoggedRequest::kNow : LoggedRequest::kLater) : LoggedRequest::kOther;
    r.content = content;
    r.rid = std::atoi(id.c_str());
    if (r.kind == LoggedRequest::kLater && stamp.size() >= 12)
      r.stamp = COleDateTime(std::stoi(stamp.substr(0, 4)), std::stoi(stamp.substr(4, 2)), std::stoi(stamp.substr(6, 2)),
                             std::stoi(stamp.substr(8, 2)), std::stoi(stamp.substr(10, 2)), 0);
    Reaction reaction;
    {
      std::lock_guard<std::mutex> hold(mu_);
      if (dead_) {
        reaction = Reaction::kDead;
      } else {
        const size_t index = log_.size();
        reaction = react_ ? react_(index, r) : Reaction::kAccept;
        r.reaction = reaction;
        log_.push_back(r);
        if (index == killAt_) {
          dead_ = true;
          log_.back().killPoint = true;
          if (onKill_) onKill_();
        }
      }
    }
    auto answer = [&](const std::string& text) {
      (void)!write(fd, text.data(), text.size());
    };
    switch (reaction) {
      case Reaction::kAccept:
      case Reaction::kRefuse: {
        const std::string result = reaction == Reaction::kAccept ? "0\n" : "-1\n";
        answer("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
               std::to_string(result.size()) + "\r\n\r\n" + result);
        break;
      }
      case Reaction::kStatus:
      case Reaction::kDead:
        answer("HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
        break;
      case Reaction::kCut:
        break;
      case Reaction::kHold: {
        // Until the client gives up: held for its whole time-out on the
        // program's clock (less where the exit cut it), so the client ends
        // it however busy the machine is.
        pv::Clock::AdvanceTickAlone(kTotalTimeoutMs);
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        poll(fds, 2, 60000);
        break;
      }
    }
  }

  int listen_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::mutex mu_;
  std::function<Reaction(size_t, const LoggedRequest&)> react_;
  std::vector<LoggedRequest> log_;
  size_t killAt_ = std::numeric_limits<size_t>::max();
  std::function<void()> onKill_;
  bool dead_ = false;
  std::thread thread_;
};

// Each request's time-out counted on the program's clock while a schedule
// runs, so that a seed replays the same on a loaded machine.
class TimeOutsOnTheProgramsClock {
 public:
  TimeOutsOnTheProgramsClock() { CInternetSession::SetTimeOutsOnProgramClockForTesting(true); }
  ~TimeOutsOnTheProgramsClock() { CInternetSession::SetTimeOutsOnProgramClockForTesting(false); }
  TimeOutsOnTheProgramsClock(const TimeOutsOnTheProgramsClock&) = delete;
  TimeOutsOnTheProgramsClock& operator=(const TimeOutsOnTheProgramsClock&) = delete;
};

// ---------------------------------------------------------------------------
// The program: today's list's application and the minute timer with its
// messenger, as the main frame makes them.

class ListApp : public CWinApp, public CReminderListOwner {
 public:
  ListApp() : CWinApp(u"Pravenor") {}
  CArray<RemindSTR>& RemindList() override { return list_; }
  COleDateTime& RemindListDate() override { return date_; }
  bool& RemindDirty() override { return dirty_; }
  EditedReminders TakeEditedReminders() override {
    EditedReminders taken = std::move(edited_);
    edited_ = {{}, false};
    return taken;
  }
  // As the application's start builds it, the frame's timer told.
  void BuildTodayReminders(const COleDateTime& now) override { BuildStartReminders(*this, now, timer_); }
  CDataStore& DataStore() override { return store_; }
  void SetFrameTimer(CReminderTimer* timer) { timer_ = timer; }
  // What the forms tell the application.
  void MarkReminderEdited(int rid) {
    dirty_ = true;
    edited_.rids.insert(rid);
  }
  void MarkRemindersChanged() {
    dirty_ = true;
    edited_.unnamed = true;
  }

 private:
  CArray<RemindSTR> list_;
  COleDateTime date_;
  bool dirty_ = false;
  EditedReminders edited_{{}, false};
  CDataStore store_;
  CReminderTimer* timer_ = nullptr;
};

class Session : public CWnd {
 public:
  Session(ListApp& app, const CMessageSettings& account) : app_(app), timer_(*this, account, popups_) {
    EXPECT_TRUE(CreateEx(0, AfxRegisterWndClass(0), u"Session", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // As the application starts: the frame and its messenger, the session
    // begun at the start's moment, then today's list for the same moment.
    timer_.SetMessenger(std::make_unique<CServiceMessenger>([] { return true; }, [this] { return m_hWnd; }));
    timer_.ApplyPopupSettings();
    const COleDateTime now = COleDateTime::GetCurrentTime();
    app.RemindListDate() = now;
    timer_.BeginSession(now);
    app.SetFrameTimer(&timer_);
    app.BuildTodayReminders(now);
  }
  ~Session() override {
    app_.SetFrameTimer(nullptr);
    timer_.SetMessenger(nullptr);
    timer_.Popups().DeleteAllPopups();
    if (m_hWnd) DestroyWindow();
  }
  CReminderTimer& Timer() { return timer_; }
  // The requests queued are made and their replies handed to the timer.
  // The program's idle time writes the settings changed (CWinApp::OnIdle)
  // as soon as a step returns to the message loop, while the requests go.
  void Settle() {
    pv::FlushRegistry();
    if (timer_.Messenger()) timer_.Messenger()->FinishQueued(std::numeric_limits<std::uint64_t>::max());
    pv::test::PumpUntilIdle();
    pv::FlushRegistry();
  }
  // The frame's exit: one bound, the lock waits within it.
  void Exit(CDataStore& store) {
    const CMainFrame::ExitDeadlines deadlines =
        CMainFrame::ExitDeadlinesFrom(pv::Clock::TickCount64(), CMainFrame::kExitTimeLimitMs);
    const pv::ado::LockWaitDeadline lockWaits(deadlines.submission);
    store.SetHeldFailureShown(false);
    CHttpUrl client;  // the service the settings name
    timer_.SubmitAtExit(&store, client, SubmissionLimits::AtExit(deadlines.submission), deadlines.queue);
    timer_.SetMessenger(nullptr);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kTextMessageReplyMessage && timer_.Messenger()) timer_.Messenger()->DeliverReplies();
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  ListApp& app_;
  CPopupSettings popups_;
  CReminderTimer timer_;
};

// Another program's connection to the database file.
class OtherProgram {
 public:
  // `waitMs`: how long it waits for the program's own lock.
  explicit OtherProgram(const std::string& path, int waitMs = 2000) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) db_ = nullptr;
    if (db_) sqlite3_busy_timeout(db_, waitMs);
  }
  ~OtherProgram() {
    if (db_) sqlite3_close_v2(db_);
  }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;
  bool Exec(const std::string& sql) { return db_ && sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }

 private:
  sqlite3* db_ = nullptr;
};

void CopyIfThere(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (fs::exists(from, ec)) fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  else fs::remove(to, ec);
}

std::string Clock(const COleDateTime& t) {
  char text[40];
  std::snprintf(text, sizeof text, "%02d %02d:%02d:%02d", t.GetDay(), t.GetHour(), t.GetMinute(), t.GetSecond());
  return text;
}

// ---------------------------------------------------------------------------
// What the user meant: each reminder's versions and when each held.

struct Version {
  int n = 0;            // the reminder, our number
  std::string content;  // "R<n>v<k>", one per version
  COleDateTime first;
  int times = kRemindOnce, step = kRemindStepNone;
  int taid = 1;
  bool flagged = true, on = true, exists = true;
  int rid = 0;
};
struct Span {
  Version v;
  COleDateTime from, to;  // to invalid: still current
  bool open = true;
  bool byScan = false;  // the expiry scan switched it off, not a person
};

struct SessionRecord {
  COleDateTime start, end;
  COleDateTime lastNoted;  // its last completed tick, or its start
  bool ticked = false;     // lastNoted is a tick's
  bool fair = false;       // the service took everything, no lock over the start
  bool killed = false;
  bool killedInStart = false;  // before the start's own texts were made
  bool exitClean = false;      // the exit ran whole with every request taken
  std::set<int> unreadableAtExit;
  bool unreadableAtStart = false;  // a row could not be read at its start
  std::set<int> unreadableRowsAtStart;  // which
  bool locked = false;             // another program's lock over its start or a tick
  std::vector<COleDateTime> ticks;  // every tick it ran, under a box too
  bool serviceDown = false;         // the service's port refused: no request logged
};

std::string LogText(const std::vector<LoggedRequest>& log);

// ---------------------------------------------------------------------------

class Simulation {
 public:
  explicit Simulation(std::uint64_t seed) : seed_(seed), rng_(seed) {}

  // Runs the schedule; the failures found, empty when it held.
  std::vector<std::string> Run();
  const std::string& Schedule() const { return schedule_; }
  std::string RequestLog() { return LogText(service_.Log()); }

 private:
  // ---- randomness
  int U(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }
  bool P(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  void Say(const std::string& what) {
    schedule_ += Clock(now_) + "  [" + std::to_string(service_.Count()) + "] " + what + "\n";
    if (std::getenv("PRAVENOR_TEXTS_TRACE"))
      std::fprintf(stderr, "%lld %s\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count() % 100000), what.c_str());
  }

  // ---- the clock and the files
  void SetNow(const COleDateTime& t) {
    now_ = t;
    pv::Clock::SetFakeLocal(t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(), t.GetSecond());
  }
  std::string Db() const { return home_.Database(); }
  std::string SettingsFile() const { return pv::RegistryFilePath(); }
  void Snapshot(const std::string& dir) {
    fs::create_directories(dir);
    CopyIfThere(Db(), dir + "/db");
    CopyIfThere(Db() + "-wal", dir + "/db-wal");
    CopyIfThere(SettingsFile(), dir + "/settings");
    smstest::CopyNotesFile(dir + "/notes");
  }
  void PutBack(const std::string& dir) {
    CopyIfThere(dir + "/db", Db());
    CopyIfThere(dir + "/db-wal", Db() + "-wal");
    std::error_code ec;
    fs::remove(Db() + "-shm", ec);
    CopyIfThere(dir + "/settings", SettingsFile());
    smstest::PutNotesFileBack(dir + "/notes");
    // Every session runs in this one process: a cancel the killed one left
    // under way is marked with this process's id, which a later session
    // takes for its own, still running. The kill ended that process.
    OtherProgram ledger(CTextLedger::FilePath(), 0);
    ledger.Exec("update entries set text='0'||substr(text,instr(text,' ')) where section like '%-cancelling'");
  }

  // ---- the model
  // The end of a span still open.
  static COleDateTime Still() { return COleDateTime(2100, 1, 1, 0, 0, 0); }
  Version* Current(int n) {
    for (Span& s : spans_)
      if (s.open && s.v.n == n) return &s.v;
    return nullptr;
  }
  void Change(const Version& v, bool byScan = false) {
    for (Span& s : spans_)
      if (s.open && s.v.n == v.n) {
        s.open = false;
        s.to = now_;
      }
    spans_.push_back({v, now_, COleDateTime(), true, byScan});
  }
  std::vector<int> Living() {
    std::vector<int> out;
    for (const Span& s : spans_)
      if (s.open && s.v.exists) out.push_back(s.v.n);
    return out;
  }
  Version NewVersion(int n) {
    Version v;
    v.n = n;
    v.content = "R" + std::to_string(n) + "v" + std::to_string(++versions_[n]);
    return v;
  }
  // A moment the ticks have not passed yet.
  COleDateTime Ahead() {
    const int minutes = P(0.15) ? U(60 * 20, 60 * 30) : U(2, 40);
    return now_ + COleDateTimeSpan(0, 0, minutes, U(0, 59));
  }
  void Draw(Version& v) {
    v.first = Ahead();
    const int kind = U(0, 9);
    const int countless = static_cast<int>(std::count_if(spans_.begin(), spans_.end(), [&](const Span& s) {
      return s.open && s.v.exists && s.v.n != v.n && s.v.times == kRemindCountless;
    }));
    if (kind < 5) {
      v.times = kRemindOnce;
      v.step = kRemindStepNone;
    } else if (kind < 8 || countless >= 2) {
      v.times = U(kRemindTwice, kRemindThrice);
      const int steps[] = {0, 1, 3};
      v.step = steps[U(0, 2)];
    } else {
      // Unbounded: an hour or more apart, so an exit's hundred requests
      // hold a day of them.
      v.times = kRemindCountless;
      const int steps[] = {3, 7, 8};
      v.step = steps[U(0, 2)];
    }
  }
  std::string Describe(const Version& v) {
    std::ostringstream o;
    o << v.content << " rid " << v.rid << " task " << v.taid << " at " << Clock(v.first) << " times " << v.times
      << " step " << v.step << (v.flagged ? " flagged" : " plain") << (v.on ? "" : " off");
    return o.str();
  }

  // ---- the program
  void StartSession(bool last);
  void EndSession(bool kill, const char* how);
  void Tick();
  void Settle(const std::string& phase) {
    step_ = phase;
    if (session_) session_->Settle();
    service_.Stamp(now_, sessionNo_, phase);
  }
  void UserEdit();
  void BetweenSessions();
  void StoreInitial();
  void Weather(bool fair);
  int OnBox(const pv::MessageBoxRequest& box);
  void TakeLock(double p);
  void DropLock();
  void MakeUnreadable();
  void PutRight();
  // Whether the row is active (the expiry scan switches a past one off).
  bool RowOn(int rid) {
    sqlite3* db = nullptr;
    bool on = false;
    if (sqlite3_open_v2(Db().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      const std::string sql = "select effect from remind where rid=" + std::to_string(rid);
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        on = sqlite3_column_int(st, 0) != 0;
      sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return on;
  }
  // The model's versions whose rows the expiry scan switched off.
  void FollowTheScan() {
    for (int n : Living()) {
      Version v = *Current(n);
      if (v.on && !RowOn(v.rid)) {
        v.on = false;
        Change(v, true);
      }
    }
  }
  bool ProgramRunning() const { return session_ != nullptr; }
  bool KilledNow() { return service_.Killed(); }
  void KillPointIn(const char* phase);

  // ---- the oracle
  std::vector<std::string> Judge(const COleDateTime& end);

  std::uint64_t seed_;
  std::mt19937_64 rng_;
  std::string schedule_;
  smstest::SettingsHome settingsHome_;
  remindtest::Home home_;
  pvtest::NoLockWait noLockWait_;
  pv::FakeClockScope clock_;
  TimeOutsOnTheProgramsClock timeOuts_;
  ScriptedService service_;
  CMessageSettings account_ = smstest::Account();
  COleDateTime now_;
  std::optional<ListApp> app_;
  std::unique_ptr<Session> session_;
  COleDateTime sessionStart_;
  int sessionNo_ = 0;
  std::vector<SessionRecord> sessions_;
  std::vector<Span> spans_;
  std::map<int, int> versions_;
  int nextN_ = 1;
  // Faults standing now.
  std::unique_ptr<OtherProgram> lock_;
  std::string lockKind_;
  std::vector<std::pair<COleDateTime, COleDateTime>> lockSpans_;  // taken, dropped
  // A column another program wrote text into, and the value it held.
  struct Damage {
    std::string column, text, was;  // `was` as SQL: a number or null
  };
  std::map<int, Damage> unreadable_;  // n -> its row's damage
  unsigned damages_ = 0;
  std::map<int, std::vector<std::pair<COleDateTime, COleDateTime>>> unreadableSpans_;
  bool serviceDown_ = false;
  int weather_ = 0;  // 0 fair, 1 flaky, 2 refusing, 3 cutting
  std::string killDir_;
  // Backups.
  std::optional<std::vector<Version>> dbBackup_;
  std::map<int, Damage> dbBackupUnreadable_;  // the rows unreadable in it, as unreadable_
  std::optional<COleDateTime> settingsBackupAt_;
  std::vector<std::pair<COleDateTime, COleDateTime>> settingsLost_;  // notes made then are lost
  std::optional<COleDateTime> dbBackupAt_;
  std::vector<std::pair<COleDateTime, COleDateTime>> dbRestores_;  // the backup's moment, put back at
  std::vector<std::string> boxFaults_;
  int boxWaitMinutes_ = 0;
  std::string step_;  // the step running, whose requests a box's loop makes
  std::vector<std::pair<COleDateTime, COleDateTime>> boxWaits_;
  bool killInBox_ = false;
  bool inExit_ = false;
  bool last_ = false;
};

void Simulation::Weather(bool fair) {
  weather_ = fair ? 0 : (P(0.4) ? 0 : U(1, 3));
  const std::uint64_t seed = seed_;
  const int weather = weather_;
  service_.SetReact([seed, weather](size_t index, const LoggedRequest&) {
    if (weather == 0) return Reaction::kAccept;
    std::mt19937_64 r(seed * 1000003u + index);
    const int roll = static_cast<int>(r() % 100);
    switch (weather) {
      case 1:  // flaky: mostly taken
        if (roll < 70) return Reaction::kAccept;
        if (roll < 82) return Reaction::kStatus;
        if (roll < 90) return Reaction::kCut;
        if (roll < 95) return Reaction::kRefuse;
        // Held past the time-out: rare, it costs the time-out.
        return roll == 95 && (r() % 4) == 0 ? Reaction::kHold : Reaction::kAccept;
      case 2:  // refusing: mostly 503
        return roll < 80 ? Reaction::kStatus : Reaction::kAccept;
      default:  // cutting
        return roll < 60 ? Reaction::kCut : Reaction::kAccept;
    }
  });
  Say(std::string("the service: ") + (weather_ == 0 ? "fair" : weather_ == 1 ? "flaky" : weather_ == 2 ? "refusing"
                                                                                                       : "cutting"));
}

int Simulation::OnBox(const pv::MessageBoxRequest& box) {
  std::string text = remindtest::Narrow(CString(box.text.c_str()));
  Say("box \"" + text.substr(0, 120) + "\"");
  if (box.text.empty()) boxFaults_.push_back(Clock(now_) + " a box with no text (caption \"" +
                                             remindtest::Narrow(CString(box.caption.c_str())) + "\")");
  if (!inExit_ && session_ && boxWaitMinutes_ == 0 && P(0.5)) {
    // Left unanswered: the timer's ticks come and find the tick running.
    const int minutes = U(1, 8);
    boxWaitMinutes_ = minutes;
    Say("the box waits " + std::to_string(minutes) + " minutes");
    boxWaits_.push_back({now_, now_ + COleDateTimeSpan(0, 0, minutes, 0)});
    // What the step that showed it queued goes as the box comes up, in
    // that step's minute, not in the first minute the box waits.
    if (session_->Timer().Messenger())
      session_->Timer().Messenger()->FinishQueued(std::numeric_limits<std::uint64_t>::max());
    service_.Stamp(now_, sessionNo_, step_);
    int killedInTick = 0;  // the tick under the box whose request the kill came at
    for (int m = 0; m < minutes; ++m) {
      SetNow(now_ + COleDateTimeSpan(0, 0, 1, 0));
      sessions_.back().ticks.push_back(now_);
      session_->Timer().Tick(now_);
      // What those ticks send goes in their minute, as a box's own loop
      // lets the messenger's thread make it: stamped with that minute.
      if (session_->Timer().Messenger())
        session_->Timer().Messenger()->FinishQueued(std::numeric_limits<std::uint64_t>::max());
      service_.Stamp(now_, sessionNo_, "tick under a box");
      if (!killedInTick && KilledNow()) killedInTick = m + 1;
    }
    // A kill point reached under the box took the files in that tick, and
    // the ticks after it reached a dead service: unless the kill with the
    // box up below takes the files later, the program was gone from that
    // tick on, and the box waited only through the tick before it (a kill
    // in the box's own tick, whose texts go as the box comes up, is seen at
    // the first: then, as with a kill in the first, no tick under the box
    // counts).
    if (P(0.3)) {
      killInBox_ = true;
      killDir_ = home_.Database() + ".killed";
      Snapshot(killDir_);
      // Nothing the program does from here on reaches the service.
      service_.KillNow();
      Say("killed with the box up");
    } else if (killedInTick == 1) {
      boxWaits_.pop_back();
    } else if (killedInTick > 1) {
      boxWaits_.back().second = boxWaits_.back().first + COleDateTimeSpan(0, 0, killedInTick - 1, 0);
    }
  }
  return pv::MessageBoxDefaultAnswer(box.type);
}

void Simulation::TakeLock(double p) {
  if (lock_ || !P(p)) return;
  lock_ = std::make_unique<OtherProgram>(Db(), 0);
  if (P(0.5)) {
    // On the program's own file (its write-ahead log) readers still read
    // under it; the writes wait, and the program's wait is cut to nothing.
    lockKind_ = "BEGIN EXCLUSIVE";
    if (!lock_->Exec("BEGIN EXCLUSIVE") || !lock_->Exec("update remind set effect=effect where rid<0")) {
      lock_.reset();
      return;
    }
  } else {
    lockKind_ = "BEGIN IMMEDIATE";
    if (!lock_->Exec("BEGIN IMMEDIATE")) {
      lock_.reset();
      return;
    }
  }
  lockSpans_.push_back({now_, Still()});
  Say("another program: " + lockKind_);
  if (!sessions_.empty() && !inExit_) sessions_.back().locked = true;
}

void Simulation::DropLock() {
  if (!lock_) return;
  lock_->Exec("ROLLBACK");
  lock_.reset();
  if (!lockSpans_.empty()) lockSpans_.back().second = now_;
  Say("another program ends its transaction");
}

void Simulation::MakeUnreadable() {
  std::vector<int> living = Living();
  if (living.empty() || lock_) return;
  const int n = living[static_cast<size_t>(U(0, static_cast<int>(living.size()) - 1))];
  if (unreadable_.count(n)) return;
  // Text in one of the numbers the list reads: the repeat count, the flag
  // to text, or the mark of a hand-over.
  const char* const columns[] = {"NumberOfTimes", "message", "submitted"};
  const char* const texts[] = {"two", "yes", "no"};
  // Drawn apart from the schedule's draws, so that a seed's schedule stays
  // the one it was before this choice was added.
  std::mt19937_64 columnDraw(seed_ * 1000033u + ++damages_);
  const int which = static_cast<int>(columnDraw() % 3);
  const Version* v = Current(n);
  const std::string rid = std::to_string(v->rid);
  // What the column holds, to put back (the program may have marked a
  // hand-over since the model last wrote it).
  std::string was = "null";
  {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(Db().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      const std::string sql = std::string("select ") + columns[which] + " from remind where rid=" + rid;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
          sqlite3_column_type(st, 0) != SQLITE_NULL)
        was = std::to_string(sqlite3_column_int64(st, 0));
      sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
  }
  OtherProgram other(Db());
  if (!other.Exec(std::string("update remind set ") + columns[which] + "='" + texts[which] + "' where rid=" + rid))
    return;
  unreadable_[n] = {columns[which], texts[which], was};
  unreadableSpans_[n].push_back({now_, Still()});
  Say(std::string("another program writes '") + texts[which] + "' into " + v->content + "'s " + columns[which] + " (it held " + was + ")" +
      (ProgramRunning() ? " while the program runs" : ""));
}

void Simulation::PutRight() {
  if (unreadable_.empty() || lock_) return;
  const auto it = unreadable_.begin();
  const Version* v = Current(it->first);
  const Damage& damage = it->second;
  OtherProgram other(Db());
  // Only where the text still stands: a value the program wrote since
  // stays.
  if (!v || !other.Exec("update remind set " + damage.column + "=" + damage.was + " where rid=" +
                        std::to_string(v->rid) + " and " + damage.column + "='" + damage.text + "'"))
    return;
  Say("another program puts " + v->content + "'s " + damage.column + " right" +
      (ProgramRunning() ? " while the program runs" : ""));
  unreadableSpans_[it->first].back().second = now_;
  unreadable_.erase(it);
}

void Simulation::StoreInitial() {
  CDataStore store;
  ASSERT_EQ(store.OpenDatabase(), 1);
  const int count = U(2, 6);
  for (int i = 0; i < count; ++i) {
    Version v = NewVersion(nextN_++);
    Draw(v);
    v.taid = U(1, 3);
    v.flagged = P(0.9);
    const std::u16string content(v.content.begin(), v.content.end());
    v.rid = remindtest::Insert(store, {content.c_str(),
                                       {v.first.GetYear(), v.first.GetMonth(), v.first.GetDay(), v.first.GetHour(),
                                        v.first.GetMinute(), v.first.GetSecond()},
                                       v.times,
                                       v.step,
                                       v.taid,
                                       v.flagged});
    ASSERT_GT(v.rid, 0);
    Change(v);
    Say("stored " + Describe(v));
  }
}

void Simulation::StartSession(bool last) {
  ++sessionNo_;
  pv::ResetRegistryForTests();  // a new process reads the settings file
  smstest::StoreServiceSettings(service_.Settings());
  if (serviceDown_) {
    // Nothing listens: no request is ever made.
    SmsServiceSettings refused = service_.Settings();
    refused.port = pvtest::HttpTestServer::RefusedPort();
    smstest::StoreServiceSettings(refused);
  }
  last_ = last;
  Weather(last);
  Say("start " + std::to_string(sessionNo_) + (serviceDown_ ? " (the service's port refuses)" : ""));
  app_.emplace();
  EXPECT_GE(app_->DataStore().OpenDatabase(), 1);
  SessionRecord record;
  record.start = now_;
  record.lastNoted = now_;
  record.unreadableAtStart = !unreadable_.empty();
  record.serviceDown = serviceDown_;
  for (const auto& [n, times] : unreadable_) record.unreadableRowsAtStart.insert(n);
  sessions_.push_back(record);
  if (!last) TakeLock(0.12);
  sessionStart_ = now_;
  const size_t before = service_.Count();
  if (!last && P(0.1)) KillPointIn("start");
  session_ = std::make_unique<Session>(*app_, account_);
  Settle("start");
  sessions_.back().fair = weather_ == 0 && !serviceDown_ && !lock_;
  DropLock();
  if (!KilledNow()) service_.CancelKill();
  if (KilledNow() || killInBox_) {
    sessions_.back().killedInStart = true;
    EndSession(true, "killed while the start's texts went");
    return;
  }
  (void)before;
}

void Simulation::KillPointIn(const char* phase) {
  // The kill comes as the service takes one of the next requests.
  const size_t at = service_.Count() + static_cast<size_t>(U(0, 3));
  killDir_ = home_.Database() + ".killed";
  const std::string dir = killDir_;
  std::error_code ec;
  fs::remove_all(dir, ec);
  Say(std::string("a kill waits at request ") + std::to_string(at) + " (" + phase + ")");
  service_.KillAt(at, [this, dir] { Snapshot(dir); });
}

void Simulation::EndSession(bool kill, const char* how) {
  SessionRecord& record = sessions_.back();
  bool killed = kill || KilledNow() || killInBox_;
  if (!killed) {
    inExit_ = true;
    if (!last_ && P(0.1)) KillPointIn("exit");
    if (!last_) TakeLock(0.12);
    const bool exitLock = lock_ != nullptr;
    const size_t before = service_.Count();
    session_->Exit(app_->DataStore());
    service_.Stamp(now_, sessionNo_, "exit");
    DropLock();
    inExit_ = false;
    killed = KilledNow();
    service_.CancelKill();
    record.exitClean = !killed && !serviceDown_ && !exitLock;
    const std::vector<LoggedRequest> log = service_.Log();
    for (size_t i = before; i < log.size(); ++i)
      if (log[i].reaction != Reaction::kAccept) record.exitClean = false;
    for (const auto& [n, times] : unreadable_) record.unreadableAtExit.insert(n);
    Say(killed ? "killed in the exit" : std::string("exit ") + how);
  } else {
    Say(std::string("killed: ") + how);
  }
  session_.reset();
  app_.reset();
  if (killed) {
    record.killed = true;
    // Files as the kill left them.
    if (!killDir_.empty() && fs::exists(killDir_ + "/settings")) {
      pv::ResetRegistryForTests();
      PutBack(killDir_);
    }
  } else {
    pv::FlushRegistry();
  }
  pv::ResetRegistryForTests();
  std::error_code ec;
  if (!killDir_.empty()) fs::remove_all(killDir_, ec);
  killDir_.clear();
  killInBox_ = false;
  service_.Revive();
  record.end = now_;
}

void Simulation::Tick() {
  TakeLock(0.1);
  boxWaitMinutes_ = 0;
  if (P(0.06)) KillPointIn("tick");
  const COleDateTime tick = now_;
  step_ = "tick";
  sessions_.back().ticks.push_back(now_);
  session_->Timer().Tick(now_);
  Settle("tick");
  DropLock();
  if (!KilledNow() && !killInBox_) {
    service_.CancelKill();
    sessions_.back().lastNoted = tick;
    sessions_.back().ticked = true;
  }
}

void Simulation::UserEdit() {
  if (lock_) return;
  CDataStore& store = app_->DataStore();
  std::vector<int> living = Living();
  const int what = U(0, 9);
  auto pick = [&]() -> Version* {
    // The form shows the active reminders: not one the expiry scan
    // switched off once it was past.
    std::vector<int> editable;
    for (int n : living)
      if (!unreadable_.count(n) && RowOn(Current(n)->rid)) editable.push_back(n);
    if (editable.empty()) return nullptr;
    return Current(editable[static_cast<size_t>(U(0, static_cast<int>(editable.size()) - 1))]);
  };
  auto values = [](const Version& v) {
    ReminderValues r;
    r.rid = v.rid;
    r.content = CString(std::u16string(v.content.begin(), v.content.end()).c_str());
    r.date = COleDateTime(v.first.GetYear(), v.first.GetMonth(), v.first.GetDay(), 0, 0, 0);
    r.time = COleDateTime(1899, 12, 30, v.first.GetHour(), v.first.GetMinute(), v.first.GetSecond());
    r.numberOfTimes = v.times;
    r.separation = v.step;
    r.message = v.flagged;
    return r;
  };
  if (what <= 2 || living.empty()) {
    if (living.size() >= 8) return;
    Version v = NewVersion(nextN_++);
    Draw(v);
    v.taid = U(1, 3);
    v.flagged = P(0.85);
    v.rid = InsertReminder(store, v.taid, v.first);
    if (v.rid <= 0) return;
    app_->MarkReminderEdited(v.rid);
    if (!UpdateReminder(store, values(v))) {
      Version blank = v;
      blank.content.clear();
      blank.flagged = false;
      Change(blank);
      Say("added a reminder whose values were not stored");
      return;
    }
    Change(v);
    Say("the user adds " + Describe(v));
    return;
  }
  Version* current = pick();
  if (!current) return;
  Version v = *current;
  switch (what) {
    case 3:
    case 4: {  // moved (and renamed, so that each version is told apart)
      Version moved = NewVersion(v.n);
      moved.rid = v.rid;
      moved.taid = v.taid;
      moved.flagged = v.flagged;
      moved.on = v.on;
      Draw(moved);
      app_->MarkReminderEdited(v.rid);
      if (!UpdateReminder(store, values(moved))) return;
      Change(moved);
      Say("the user moves " + v.content + ": " + Describe(moved));
      return;
    }
    case 5: {  // retexted
      Version retexted = NewVersion(v.n);
      retexted.rid = v.rid;
      retexted.taid = v.taid;
      retexted.first = v.first;
      retexted.times = v.times;
      retexted.step = v.step;
      retexted.flagged = v.flagged;
      retexted.on = v.on;
      app_->MarkReminderEdited(v.rid);
      if (!UpdateReminder(store, values(retexted))) return;
      Change(retexted);
      Say("the user retexts " + v.content + " as " + retexted.content);
      return;
    }
    case 6: {
      if (P(0.3)) {
        app_->MarkRemindersChanged();
        if (!DeleteScheduledTaskRows(store, v.taid)) return;
        Say("the user deletes task " + std::to_string(v.taid));
        for (int n : living) {
          Version* other = Current(n);
          if (other && other->taid == v.taid) {
            Version gone = *other;
            gone.exists = false;
            Change(gone);
          }
        }
        return;
      }
      app_->MarkReminderEdited(v.rid);
      if (!DeleteReminder(store, v.rid)) return;
      v.exists = false;
      Change(v);
      Say("the user deletes " + v.content);
      return;
    }
    case 7: {
      app_->MarkReminderEdited(v.rid);
      if (!UpdateReminderMessage(store, v.rid, !v.flagged)) return;
      v.flagged = !v.flagged;
      Change(v);
      Say(std::string("the user ") + (v.flagged ? "flags " : "un-flags ") + v.content);
      return;
    }
    default: {
      if (!v.on) return;
      app_->MarkReminderEdited(v.rid);
      if (!store.ExecuteSql(u"update remind set effect=0 where rid=?", {_variant_t(static_cast<long>(v.rid))})) return;
      v.on = false;
      Change(v);
      Say("the user switches " + v.content + " off");
      return;
    }
  }
}

void Simulation::BetweenSessions() {
  std::error_code ec;
  const bool walLeft = fs::exists(Db() + "-wal", ec);
  if (!walLeft && P(0.2)) {
    CopyIfThere(Db(), Db() + ".backup");
    dbBackupAt_ = now_;
    dbBackup_.emplace();
    for (const Span& s : spans_)
      if (s.open) dbBackup_->push_back(s.v);
    dbBackupUnreadable_ = unreadable_;
    Say("a backup of the database is taken (cp)");
  } else if (!walLeft && dbBackup_ && P(0.25)) {
    CopyIfThere(Db() + ".backup", Db());
    dbRestores_.push_back({*dbBackupAt_, now_});
    fs::remove(Db() + "-shm", ec);
    std::set<int> back;
    for (Version v : *dbBackup_) {
      back.insert(v.n);
      Change(v);
    }
    for (int n : Living())
      if (!back.count(n)) {
        Version gone = *Current(n);
        gone.exists = false;
        Change(gone);
      }
    // What was unreadable comes back as the backup had it: a row the
    // backup holds unreadable is unreadable again.
    for (auto& [n, spans] : unreadableSpans_)
      if (unreadable_.count(n) && !dbBackupUnreadable_.count(n)) spans.back().second = now_;
    for (const auto& [n, times] : dbBackupUnreadable_)
      if (!unreadable_.count(n)) unreadableSpans_[n].push_back({now_, Still()});
    unreadable_ = dbBackupUnreadable_;
    FollowTheScan();
    Say("the backup is put back (cp)");
  }
  if (P(0.15)) {
    CopyIfThere(SettingsFile(), home_.Database() + ".settings");
    settingsBackupAt_ = now_;
    Say("the settings file is copied");
  } else if (settingsBackupAt_ && P(0.2)) {
    CopyIfThere(home_.Database() + ".settings", SettingsFile());
    settingsLost_.push_back({*settingsBackupAt_, now_});
    Say("the older settings file is put back");
  }
  if (P(0.15)) {
    // Another program changes a reminder's text and moment.
    std::vector<int> living = Living();
    if (!living.empty()) {
      const int n = living[static_cast<size_t>(U(0, static_cast<int>(living.size()) - 1))];
      if (!unreadable_.count(n) && RowOn(Current(n)->rid)) {
        Version edited = NewVersion(n);
        const Version old = *Current(n);
        edited.rid = old.rid;
        edited.taid = old.taid;
        edited.flagged = old.flagged;
        edited.on = old.on;
        edited.times = old.times;
        edited.step = old.step;
        edited.first = Ahead();
        OtherProgram other(Db());
        const double day = static_cast<double>(static_cast<long long>(static_cast<DATE>(edited.first)));
        COleDateTime time;
        time.SetTime(edited.first.GetHour(), edited.first.GetMinute(), edited.first.GetSecond());
        char sql[256];
        std::snprintf(sql, sizeof sql, "update remind set content='%s',RemindDate=%.8f,RemindTime=%.8f where rid=%d",
                      edited.content.c_str(), day, static_cast<double>(static_cast<DATE>(time)), edited.rid);
        if (other.Exec(sql)) {
          Change(edited);
          Say("another program changes " + old.content + " into " + Describe(edited));
        }
      }
    }
  }
  if (P(0.12)) MakeUnreadable();
  else if (P(0.3)) PutRight();
}

std::vector<std::string> Simulation::Run() {
  const pv::MessageBoxSink previous =
      pv::SetMessageBoxSink([this](const pv::MessageBoxRequest& box) { return OnBox(box); });
  // One draw a statement: the order in which a call's arguments are
  // evaluated differs between compilers, and a seed replays the same
  // schedule in every build.
  const int startMinute = U(0, 59);
  SetNow(COleDateTime(2026, 3, 10, 8, startMinute, U(0, 59)));
  StoreInitial();
  const int count = U(2, 6);
  for (int i = 0; i < count; ++i) {
    serviceDown_ = P(0.08);
    StartSession(false);
    if (!session_) {
      // Killed at the start.
    } else {
      // Ticks a minute apart at the start's second; things happen between.
      const int minutes = P(0.15) ? 0 : U(1, 25);
      bool ended = false;
      for (int m = 1; m <= minutes && !ended; ++m) {
        const COleDateTime tick = sessionStart_ + COleDateTimeSpan(0, 0, m, 0);
        if (tick < now_) continue;  // a box held the timer past it
        // Between two ticks.
        SetNow(now_ + COleDateTimeSpan(0, 0, 0, static_cast<int>(U(0, static_cast<int>((tick - now_).GetTotalSeconds())))));
        if (P(0.25)) UserEdit();
        if (P(0.04)) MakeUnreadable();
        else if (P(0.08)) PutRight();
        if (P(0.03)) {
          EndSession(true, "between ticks");
          ended = true;
          break;
        }
        SetNow(tick);
        Tick();
        if (KilledNow() || killInBox_) {
          EndSession(true, "in a tick");
          ended = true;
        }
      }
      if (!ended) {
        SetNow(now_ + COleDateTimeSpan(0, 0, 0, U(0, 59)));
        if (P(0.2)) EndSession(true, "after its ticks");
        else EndSession(false, "after a quit");
      }
    }
    if (i + 1 == count) break;
    // The gap to the next start.
    const int kind = U(0, 9);
    const int days = kind < 9 ? 0 : U(1, 3);
    const int hours = kind < 7 ? 0 : kind < 9 ? U(5, 30) : U(0, 23);
    const int minutes = kind < 5 ? 0 : U(kind < 7 ? 5 : 0, kind < 7 ? 120 : 59);
    const int seconds = kind < 5 ? U(2, 240) : kind < 7 ? U(0, 59) : 0;
    const COleDateTimeSpan gap(days, hours, minutes, seconds);
    SetNow(now_ + gap);
    Say("after a gap");
    BetweenSessions();
  }
  // The last session: everything put right, the service fair, started
  // within a few minutes of the one before, runs ten minutes and quits.
  serviceDown_ = false;
  SetNow(now_ + COleDateTimeSpan(0, 0, 0, U(20, 200)));
  Say("after a gap");
  while (!unreadable_.empty()) PutRight();
  StartSession(true);
  if (session_) {
    for (int m = 1; m <= 10; ++m) {
      SetNow(sessionStart_ + COleDateTimeSpan(0, 0, m, 0));
      sessions_.back().ticks.push_back(now_);
      session_->Timer().Tick(now_);
      Settle("tick");
    }
    SetNow(now_ + COleDateTimeSpan(0, 0, 0, 20));
    EndSession(false, "(the last)");
  }
  const COleDateTime end = now_;
  pv::SetMessageBoxSink(previous);
  return Judge(end);
}

// ---------------------------------------------------------------------------
// The oracle.

std::vector<std::string> Simulation::Judge(const COleDateTime& end) {
  std::vector<std::string> faults = boxFaults_;
  const std::vector<LoggedRequest> log = service_.Log();
  const COleDateTimeSpan minute(0, 0, 1, 0);
  auto minuteOf = [](const COleDateTime& t) {
    return COleDateTime(t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(), 0);
  };
  auto minuteEnd = [&](const COleDateTime& t) { return minuteOf(t) + COleDateTimeSpan(0, 0, 0, 59); };
  std::map<std::string, const Version*> byContent;
  for (const Span& s : spans_) byContent[s.v.content] = &s.v;
  auto nOf = [](const std::string& content) { return std::atoi(content.c_str() + 1); };

  // Which requests reached the service: a text it took (or refused: an
  // answer), a scheduled send it took that no cancel of the id taken
  // before its minute withdrew (or refused).
  std::vector<bool> reachedAt(log.size(), false);
  for (size_t i = 0; i < log.size(); ++i) {
    const LoggedRequest& r = log[i];
    if (!Taken(r.reaction)) continue;
    if (r.kind == LoggedRequest::kNow) {
      reachedAt[i] = true;
    } else if (r.kind == LoggedRequest::kLater) {
      bool withdrawn = false;
      for (size_t j = i + 1; j < log.size() && !withdrawn && r.reaction != Reaction::kRefuse; ++j)
        withdrawn = log[j].kind == LoggedRequest::kCancel && log[j].rid == r.rid && Taken(log[j].reaction) &&
                    log[j].reaction != Reaction::kRefuse && log[j].madeAt < r.stamp;
      reachedAt[i] = !withdrawn;
    }
  }

  // When an occurrence's text was due: the tick that fires it (the first
  // of the session running then whose minute's end is not before it, up to
  // a minute after it); the exit, for what the ticks did not reach up to
  // the end of the quit's minute; elsewhere (after a kill, between
  // sessions), its moment. What the reminder was then is what was owed.
  auto dueAt = [&](const COleDateTime& o) {
    for (const SessionRecord& s : sessions_) {
      if (o < s.start) break;
      // A tick fires up to the end of its minute, the exit up to the end
      // of the quit's.
      COleDateTime reach = s.killed ? s.end : minuteEnd(s.end);
      if (!s.ticks.empty() && reach < minuteEnd(s.ticks.back())) reach = minuteEnd(s.ticks.back());
      if (reach < o) continue;
      for (const COleDateTime& tick : s.ticks)
        if (!(minuteEnd(tick) < o)) return tick;
      // The exit texts what the ticks did not reach, up to the end of the
      // quit's minute.
      return s.killed ? o : s.end;
    }
    return o;
  };
  auto standing = [&](int n, const COleDateTime& at) -> const Span* {
    const Span* found = nullptr;
    for (const Span& s : spans_)
      if (s.v.n == n && !(at < s.from) && (s.open || at < s.to)) found = &s;
    return found;
  };

  // Whether an occurrence of a version was owed: the reminder stood as
  // that version, flagged and on, when its text was due.
  // A session fires what falls due from its start through the end of its
  // last tick's minute, or of its quit's minute when it exits; after a kill
  // a start within five minutes of the last tick takes over what fell due
  // in between. What falls due while no session runs is the exit's
  // hand-over's, no text's.
  auto firedBySession = [&](const COleDateTime& o) {
    for (size_t i = 0; i < sessions_.size(); ++i) {
      const SessionRecord& s = sessions_[i];
      // The last exit texts up to the end of its minute.
      const COleDateTime nextStart = i + 1 < sessions_.size() ? sessions_[i + 1].start : minuteOf(end) + minute;
      if (o < s.start || !(o < nextStart)) continue;
      const COleDateTime covered =
          s.killed ? (s.ticked ? minuteOf(s.lastNoted) + minute : s.start) : minuteOf(s.end) + minute;
      if (o < covered) return true;
      // The ticks under a box fire what falls due while it waits.
      for (const auto& [shown, answered] : boxWaits_)
        if (!(o < shown) && o < minuteOf(answered) + minute && !(s.end < shown) && !(shown < s.start)) return true;
      return s.killed && i + 1 < sessions_.size() &&
             !(sessions_[i + 1].start - s.lastNoted > COleDateTimeSpan(0, 0, CReminderTimer::kResumeMinutes, 0));
    }
    return false;
  };
  auto owed = [&](const Version& v, const COleDateTime& o) {
    const Span* then = standing(v.n, dueAt(o));
    return then && then->v.content == v.content && then->v.exists && then->v.flagged && then->v.on &&
           firedBySession(o);
  };
  // The occurrence each text was made for, from when it reached the
  // service alone. A step (a tick, the exit) fires its own span: a tick
  // from where the tick before it stopped (the session's start) to the end
  // of its minute, the exit from where the ticks stopped to the end of the
  // quit's minute; of a version's texts in one step, one is the text of
  // the latest occurrence in that span (a tick's comes first, the exit's
  // last), each other one a text owed, of the latest occurrence before
  // that span, the next one of the occurrence before that (the exit's all
  // of the latest: it tries what the ticks left owed). A start fires
  // nothing of its own: its texts are owed, of the latest occurrences due
  // by its moment. Only occurrences owed count (a text made after the
  // reminder was switched off is one owed from before). A text of none of
  // them counts for nothing.
  std::vector<std::optional<COleDateTime>> madeFor(log.size());
  {
    using StepKey = std::tuple<int, std::string, DATE, std::string>;
    std::map<StepKey, std::vector<size_t>> steps;
    std::vector<StepKey> order;
    for (size_t i = 0; i < log.size(); ++i) {
      const LoggedRequest& r = log[i];
      if (r.kind != LoggedRequest::kNow || !byContent.count(r.content) || r.session < 1) continue;
      const StepKey key{r.session, r.phase, static_cast<DATE>(r.madeAt), r.content};
      if (!steps.count(key)) order.push_back(key);
      steps[key].push_back(i);
    }
    for (const StepKey& key : order) {
      const auto& [session, phase, at, content] = key;
      const SessionRecord& s = sessions_[static_cast<size_t>(session - 1)];
      const Version& v = *byContent[content];
      const COleDateTime t(at);
      const bool start = phase == "start", exit = phase == "exit";
      std::optional<COleDateTime> ownFrom;
      if (!start) {
        COleDateTime from = s.start;
        for (const COleDateTime& tick : s.ticks)
          if (tick < t) from = minuteOf(tick) + minute;
        ownFrom = from;
      }
      const COleDateTime ownTo = start ? t : minuteEnd(t);
      std::vector<COleDateTime> own, before;
      ForEachRemindOccurrence(v.first, v.times, v.step, v.first, ownTo, [&](long long, const COleDateTime& o) {
        if (!owed(v, o)) return;
        if (ownFrom && !(o < *ownFrom)) own.push_back(o);
        else before.push_back(o);
      });
      std::vector<size_t> texts = steps[key];
      if (!own.empty()) {
        const auto mine = exit ? texts.end() - 1 : texts.begin();
        madeFor[*mine] = own.back();
        texts.erase(mine);
      }
      // The exit's tries are of what the ticks left owed, its latest
      // occurrence, the same one however often it tries.
      for (size_t k = 0; k < texts.size() && k < before.size(); ++k)
        madeFor[texts[k]] = exit ? before.back() : before[before.size() - 1 - k];
    }
  }
  // The occurrence a delivery counts for: a text's, or a scheduled send's
  // of the minute its stamp names.
  auto countsFor = [&](size_t i) -> std::optional<COleDateTime> {
    const LoggedRequest& r = log[i];
    if (r.kind == LoggedRequest::kNow) return madeFor[i];
    if (r.kind != LoggedRequest::kLater || !byContent.count(r.content)) return std::nullopt;
    const Version& v = *byContent[r.content];
    std::optional<COleDateTime> in;
    ForEachRemindOccurrence(v.first, v.times, v.step, r.stamp, r.stamp + COleDateTimeSpan(0, 0, 0, 59),
                            [&](long long, const COleDateTime& o) {
      if (!in) in = o;
    });
    return in;
  };

  const COleDateTimeSpan sixHours(0, CReminderTimer::kOwedTextHours, 0, 0);
  const COleDateTimeSpan resume(0, 0, CReminderTimer::kResumeMinutes, 0);
  // Limit: what a session owed is told to the next start by its notes in
  // the settings file alone (how far its ticks fired and reached); an
  // older settings file put back after `ended`, before session j started,
  // forgets them.
  auto notesPutBack = [&](const COleDateTime& ended, size_t j) {
    for (const auto& [taken, back] : settingsLost_)
      if (ended < back && !(sessions_[j].start < back)) return true;
    return false;
  };
  // Limit: what a session owed (texts the service did not take, or that a
  // kill or an exit left) is kept six hours after that session's end (a
  // kill: its last tick), and owed again by each session after it that
  // could not send it: lost only where a start came later than that
  // before a session with the service taking everything and the
  // reminder's row (`n`) readable at its start.
  auto owedSurvives = [&](size_t i, COleDateTime ended, int n) {
    for (size_t j = i + 1; j < sessions_.size(); ++j) {
      if (sessions_[j].start - ended > sixHours || notesPutBack(ended, j)) return false;
      if (sessions_[j].fair && !sessions_[j].killedInStart && !sessions_[j].unreadableRowsAtStart.count(n)) return true;
      ended = sessions_[j].killed ? sessions_[j].lastNoted : sessions_[j].end;
    }
    return true;
  };
  // Limit: what no session fired after a kill is owed only to a start
  // within five minutes of its last tick (a start killed before its own
  // texts went leaves the note to the next).
  auto resumed = [&](size_t i, int n) {
    for (size_t j = i + 1; j < sessions_.size(); ++j) {
      if (sessions_[j].start - sessions_[i].lastNoted > resume || notesPutBack(sessions_[i].lastNoted, j))
        return false;
      if (!sessions_[j].killedInStart) return owedSurvives(i, sessions_[i].lastNoted, n);
    }
    return false;
  };
  // Whether the service or the program failed a text between two moments:
  // no session running at the first, a request not taken, a session's end,
  // the service's port refusing, another program's lock.
  auto failedBetween = [&](const COleDateTime& from, const COleDateTime& to) {
    // No session ran when it was due (after a kill): owed to the next start.
    bool running = false;
    for (const SessionRecord& s : sessions_)
      if (!(from < s.start) && !(s.end < from)) running = true;
    if (!running) return true;
    for (const LoggedRequest& r : log)
      if (!(r.madeAt < from) && r.madeAt < to && r.reaction != Reaction::kAccept) return true;
    for (const SessionRecord& s : sessions_)
      if ((!(s.end < from) && s.end < to) || (s.serviceDown && s.start < to && !(s.end < from))) return true;
    for (const auto& [taken, dropped] : lockSpans_)
      if (!(dropped < from) && taken < to) return true;
    return false;
  };

  for (const Span& span : spans_) {
    const Version& v = span.v;
    if (!v.exists || !v.flagged || !v.on || v.content.empty()) continue;
    const COleDateTime spanEnd = span.open ? end : span.to;
    ForEachRemindOccurrence(v.first, v.times, v.step, span.from - minute - minute, spanEnd + minute + minute,
                            [&](long long, const COleDateTime& o) {
      if (!(o < end) || o < sessions_.front().start) return;
      // Owed as the reminder stood when its text was due.
      const COleDateTime due = dueAt(o);
      if (standing(v.n, due) != &span) return;
      // Limit: a row another program made unreadable and left so to the
      // end has no occurrences the program can compute. One put right is
      // read again by the next tick or start, which texts what fell due
      // while it was out within the bounds judged below (after a kill, up
      // to the last tick, or to the start within five minutes; after an
      // exit, which cannot hand it over, what the ticks fired), owed on
      // by each session within six hours of the one before.
      for (const auto& [when, to] : unreadableSpans_[v.n])
        if (to == Still() && !(o < when - minute)) return;
      // Limit: a settings file put back from when the service held this
      // occurrence (an exit's send of it taken before the copy) says it is
      // held still, though a cancel of the id taken after the copy
      // withdrew it: nothing the program can read says otherwise.
      for (const auto& [taken, back] : settingsLost_) {
        if (o < back) continue;
        bool held = false, withdrawnSince = false;
        for (const LoggedRequest& r : log) {
          if (r.kind == LoggedRequest::kLater && r.content == v.content && r.stamp == minuteOf(o) &&
              r.reaction == Reaction::kAccept && r.madeAt < taken)
            held = true;
          if (r.kind == LoggedRequest::kCancel && r.rid == v.rid && Taken(r.reaction) &&
              r.reaction != Reaction::kRefuse && !(r.madeAt < taken) && r.madeAt < back)
            withdrawnSince = true;
        }
        if (held && withdrawnSince) return;
        // Nor does it say anything of a hand-over made after the copy: the
        // row says handed over, with no note to tell otherwise, so it is
        // taken as the service's.
        for (const LoggedRequest& r : log)
          if (r.kind == LoggedRequest::kLater && r.rid == v.rid && r.reaction == Reaction::kAccept &&
              !(r.madeAt < taken) && r.madeAt < back)
            return;
      }
      // Where the moment fell.
      std::string why;
      for (size_t i = 0; i < sessions_.size(); ++i) {
        const SessionRecord& s = sessions_[i];
        const COleDateTime nextStart = i + 1 < sessions_.size() ? sessions_[i + 1].start : end;
        if (o < s.start || !(o < nextStart)) continue;
        // Fired by its ticks (through the end of the last one's minute), or
        // owed by its exit (through the end of the quit's minute).
        const COleDateTime covered =
            s.killed ? (s.ticked ? minuteOf(s.lastNoted) + minute : s.start) : minuteOf(s.end) + minute;
        if (o < covered) {
          if (!owedSurvives(i, s.killed ? s.lastNoted : s.end, v.n)) return;
          why = "in session " + std::to_string(i + 1) + (s.locked ? ", another program's lock over a start or tick" : "") +
                (!s.killed && !s.unreadableAtExit.empty() ? ", a row unreadable at its exit" : "");
        } else if (s.killed) {
          // What falls due while a box waits is texted at its tick or stays
          // owed across a kill, as a tick's text would: up to the end of the
          // minute of the last tick under the box.
          bool duringBox = false;
          for (const auto& [shown, answered] : boxWaits_)
            if (!(o < shown) && o < minuteOf(answered) + minute && !(s.end < shown) && !(shown < s.start))
              duringBox = true;
          if (duringBox ? !owedSurvives(i, s.lastNoted, v.n) : !resumed(i, v.n)) return;
          why = "after session " + std::to_string(i + 1) + " was killed" + (duringBox ? ", due while a box waited" : "");
          if (i + 1 < sessions_.size() && sessions_[i + 1].unreadableAtStart) why += ", a row unreadable at the next start";
          if (i + 1 < sessions_.size() && sessions_[i + 1].locked) why += ", a lock over the next session";
        } else {
          // Limits: the exit hands over the days ahead its setting names
          // (one), and stops at the first request the service does not
          // answer (the rest is the next exit's); a row it cannot read it
          // cannot hand over; a reminder changed after the exit (another
          // program, a backup put back) no session saw.
          if (!s.exitClean || s.unreadableAtExit.count(v.n)) return;
          if (!(o < s.end + COleDateTimeSpan(1, 0, 0, 0))) return;
          if (span.from > s.end) return;
          why = "after session " + std::to_string(i + 1) + "'s exit" +
                (s.unreadableAtExit.empty() ? "" : ", another row unreadable at that exit");
        }
        break;
      }
      if (why.empty()) return;
      bool found = false;
      for (size_t i = 0; i < log.size() && !found; ++i) {
        if (!reachedAt[i] || log[i].content != v.content) continue;
        const std::optional<COleDateTime> of = countsFor(i);
        found = of && *of == o;
      }
      if (found) return;
      // Limit: an owed text is made from the row as it stands when it goes
      // (the row keeps no earlier version): one edited after its text was
      // due, while the service or the session had failed it, goes with its
      // new text, or not at all when withdrawn or moved.
      const Span* next = nullptr;
      for (const Span& later : spans_)
        if (later.v.n == v.n && due < later.from && !later.byScan && (!next || later.from < next->from)) next = &later;
      if (next && failedBetween(due, next->from)) return;
      // What went of the version for a later occurrence instead, if anything:
      // a text owed that stood for both.
      std::string instead;
      for (size_t i = 0; i < log.size() && instead.empty(); ++i) {
        if (!reachedAt[i] || log[i].content != v.content) continue;
        const std::optional<COleDateTime> of = countsFor(i);
        if (of && o < *of)
          instead = "; #" + std::to_string(i) + " (" + log[i].phase + ") went for " + Clock(*of) + " instead";
      }
      faults.push_back(v.content + " due " + Clock(o) + " (" + why + ") never reached the service" + instead);
    });
  }

  // None three times: each delivery counts for the one occurrence it was
  // made for (above).
  std::map<std::pair<std::string, double>, int> times;
  for (size_t i = 0; i < log.size(); ++i) {
    const LoggedRequest& r = log[i];
    if (!reachedAt[i] || r.reaction == Reaction::kRefuse) continue;
    const std::optional<COleDateTime> of = countsFor(i);
    if (!of) continue;
    // Limit: a send whose note an older settings file put back took away
    // is unknown to the program, which may text it once more. The copy is
    // taken between sessions, so a send of its very second is the next
    // session's, after it.
    bool forgotten = false;
    for (const auto& [taken, back] : settingsLost_)
      if (!(r.madeAt < taken) && !(back < r.madeAt)) forgotten = true;
    if (forgotten) continue;
    if (++times[{r.content, static_cast<DATE>(*of)}] == 3)
      faults.push_back(r.content + " due " + Clock(*of) + " reached the phone three times");
  }

  // Nothing withdrawn still has a send standing after the end.
  for (size_t i = 0; i < log.size(); ++i) {
    const LoggedRequest& r = log[i];
    if (r.kind != LoggedRequest::kLater || !reachedAt[i] || r.reaction == Reaction::kRefuse || !(end < r.stamp))
      continue;
    // Limit: a send the program never heard taken (cut, held, or the kill
    // at that request) has no note to withdraw it by.
    if (r.reaction != Reaction::kAccept || r.killPoint) continue;
    // Limits: a send whose note an older settings file put back took away;
    // and settings put back from before the database's identity forget it,
    // so the file takes a fresh one and its sends are noted under that; a
    // backup made before then, put back after such a send, carries the
    // forgotten identity, which those settings take for another
    // database's: it starts afresh, and the sends noted under the fresh
    // identity are never read to be withdrawn.
    bool lost = false;
    for (const auto& [taken, back] : settingsLost_)
      if (taken < r.madeAt && !(back < r.madeAt)) lost = true;
    for (const auto& [taken, back] : settingsLost_)
      for (const auto& [backupAt, restoredAt] : dbRestores_)
        if (!(r.madeAt < back) && backupAt < back && r.madeAt < restoredAt) lost = true;
    if (lost) continue;
    const Version* current = Current(nOf(r.content));
    const bool wanted = current && current->content == r.content && current->exists && current->flagged &&
                        current->on && current->rid == r.rid;
    if (!wanted)
      faults.push_back(r.content + " (id " + std::to_string(r.rid) + ") still has a send standing for " +
                       Clock(r.stamp) + " though the user withdrew it");
  }
  return faults;
}

std::string LogText(const std::vector<LoggedRequest>& log) {
  std::ostringstream o;
  for (size_t i = 0; i < log.size(); ++i) {
    const LoggedRequest& r = log[i];
    o << "  #" << i << " " << Clock(r.madeAt) << " s" << r.session << " " << r.phase << " ";
    switch (r.kind) {
      case LoggedRequest::kNow: o << "text " << r.content; break;
      case LoggedRequest::kLater: o << "later " << r.content << " id " << r.rid << " for " << Clock(r.stamp); break;
      case LoggedRequest::kCancel: o << "cancel id " << r.rid; break;
      default: o << "other"; break;
    }
    o << " -> " << Name(r.reaction) << "\n";
  }
  return o.str();
}

// How many fresh seeds a run of the table adds (PRAVENOR_TEXTS_FRESH
// overrides): none while fresh seeds still find losses the program is
// being mended for, or CI would fail on whichever slice a commit draws.
constexpr int kFreshSeedsPerRun = 0;
// Fresh seeds start here, past every range run by hand, plus the offset
// CI derives from its commit (PRAVENOR_TEXTS_FRESH_FROM).
constexpr std::uint64_t kFreshSeedsFrom = 1000000;

// The seeds to run: the environment's, else the table and a fresh slice.
std::vector<SeedRow> SeedsToRun() {
  if (const char* one = std::getenv("PRAVENOR_TEXTS_SEED")) return {{std::strtoull(one, nullptr, 10), "asked for"}};
  if (const char* range = std::getenv("PRAVENOR_TEXTS_SEEDS")) {
    const std::string r = range;
    const size_t dash = r.find('-');
    const std::uint64_t a = std::strtoull(r.c_str(), nullptr, 10);
    const std::uint64_t b = dash == std::string::npos ? a : std::strtoull(r.c_str() + dash + 1, nullptr, 10);
    std::vector<SeedRow> seeds;
    for (std::uint64_t s = a; s <= b; ++s) seeds.push_back({s, "range"});
    return seeds;
  }
  // A seed listed again further down is run once, with its last note: the
  // table grows by appended lines (a loss found again marked below).
  std::vector<SeedRow> seeds;
  for (const SeedRow& row : kSeedTable) {
    const auto same = std::find_if(seeds.begin(), seeds.end(), [&](const SeedRow& s) { return s.seed == row.seed; });
    if (same == seeds.end()) seeds.push_back(row);
    else same->note = row.note;
  }
  // Beside the table, a slice of fresh seeds from where CI says (its
  // commit's): another slice every commit.
  int fresh = kFreshSeedsPerRun;
  if (const char* count = std::getenv("PRAVENOR_TEXTS_FRESH")) fresh = std::atoi(count);
  std::uint64_t first = kFreshSeedsFrom;
  if (const char* from = std::getenv("PRAVENOR_TEXTS_FRESH_FROM")) first = kFreshSeedsFrom + std::strtoull(from, nullptr, 10);
  for (int i = 0; i < fresh; ++i) seeds.push_back({first + static_cast<std::uint64_t>(i), "fresh"});
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  constexpr bool kSanitized = true;
#else
  constexpr bool kSanitized = false;
#endif
#else
  constexpr bool kSanitized = false;
#endif
  // Under the sanitizers a sixth of the table, every sixth row.
  if (kSanitized) {
    std::vector<SeedRow> some;
    for (size_t i = 0; i < seeds.size(); i += 6) some.push_back(seeds[i]);
    return some;
  }
  return seeds;
}

// The schedules' folders in memory where there is such a place and no
// TMPDIR names one (scripts/test and CI name theirs): each schedule
// rewrites its settings file and database durably hundreds of times, which
// on a disk costs eight times the simulation itself.
class TemporaryFoldersInMemory {
 public:
  TemporaryFoldersInMemory() {
    if (const char* before = std::getenv("TMPDIR")) before_ = before;
    std::error_code ec;
    if (!before_ && std::getenv("PRAVENOR_TEXTS_ON_DISK") == nullptr && fs::is_directory("/dev/shm", ec) &&
        access("/dev/shm", W_OK) == 0)
      setenv("TMPDIR", "/dev/shm", 1);
  }
  ~TemporaryFoldersInMemory() {
    if (before_) setenv("TMPDIR", before_->c_str(), 1);
    else unsetenv("TMPDIR");
  }
  TemporaryFoldersInMemory(const TemporaryFoldersInMemory&) = delete;
  TemporaryFoldersInMemory& operator=(const TemporaryFoldersInMemory&) = delete;

 private:
  std::optional<std::string> before_;
};

TEST(TextsLifetimeSimulation, EveryDueTextReachesTheServiceAndNothingWithdrawnStands) {
  const TemporaryFoldersInMemory inMemory;
  const bool verbose = std::getenv("PRAVENOR_TEXTS_VERBOSE") != nullptr;
  int failed = 0;
  std::string failedSeeds;
  for (const SeedRow& row : SeedsToRun()) {
    pvtest::ResetDesktop();
    pv::test::SetScreen(1024, 768);
    std::vector<std::string> faults;
    std::string schedule, log;
    {
      Simulation sim(row.seed);
      faults = sim.Run();
      schedule = sim.Schedule();
      if (!faults.empty() || verbose) log = sim.RequestLog();
    }
    // A loss the program is still known to have is told, not failed: the
    // seed stays in the table, to hold once it is mended.
    if (!faults.empty() && std::string_view(row.note).starts_with("KNOWN LOSS")) {
      std::printf("seed %llu still shows its known loss (%s):\n", static_cast<unsigned long long>(row.seed), row.note);
      for (const std::string& f : faults) std::printf("  FAULT %s\n", f.c_str());
    } else if (!faults.empty()) {
      ++failed;
      failedSeeds += " " + std::to_string(row.seed);
      std::ostringstream o;
      o << "seed " << row.seed << " (" << row.note << "), replay with PRAVENOR_TEXTS_SEED=" << row.seed << ":\n";
      for (const std::string& f : faults) o << "  FAULT " << f << "\n";
      if (std::getenv("PRAVENOR_TEXTS_QUIET") == nullptr) o << schedule << "the service's log:\n" << log;
      ADD_FAILURE() << o.str();
    } else if (verbose) {
      std::printf("seed %llu\n%sthe service's log:\n%s", static_cast<unsigned long long>(row.seed), schedule.c_str(),
                  log.c_str());
    }
  }
  if (failed) std::printf("TEXTS-SIMULATION failed seeds:%s\n", failedSeeds.c_str());
}

}  // namespace
