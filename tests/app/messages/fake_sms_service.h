// Runs the repository's fake text-message service
// (tools/fake-sms-service/fake_sms_service.py) on a free loopback port for
// one test, and reads back what it received, byte for byte.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/messages/httpurl.h"
#include "app/messages/messagesettings.h"
#include "tests/support/python.h"
#include "tests/support/temp_home.h"

extern char** environ;

namespace smstest {

struct RecordedRequest {
  std::string raw;  // request line, headers and body as received
  std::string method, path, body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string Header(const std::string& name) const {
    for (const auto& [n, v] : headers)
      if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
    return {};
  }
};

class FakeSmsService {
 public:
  // `options`: more command-line options of the fake ("--balance", "35").
  explicit FakeSmsService(std::vector<std::string> options = {}) : records_("pv-sms-records") {
    const char* source = std::getenv("PRAVENOR_TEST_SOURCE_DIR");
    std::string script = std::string(source ? source : ".") + "/tools/fake-sms-service/fake_sms_service.py";
    std::vector<std::string> args = {pvtest::Python(), script,          "--port",  "0",
                                     "--record-dir",   records_.path(), "--quiet", "--exit-on-stdin-eof"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const int spawned = posix_spawnp(&pid_, pvtest::Python(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
    if (spawned != 0) {
      pid_ = 0;
      return;
    }
    std::string first;
    const std::string prefix = "listening on http://127.0.0.1:";
    if (ReadLine(first) && first.rfind(prefix, 0) == 0) port_ = std::atoi(first.c_str() + prefix.size());
  }

  ~FakeSmsService() {
    if (input_ >= 0) close(input_);  // the fake ends when its input closes
    if (pid_ > 0) {
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (output_ >= 0) close(output_);
  }

  FakeSmsService(const FakeSmsService&) = delete;
  FakeSmsService& operator=(const FakeSmsService&) = delete;

  bool Running() const { return port_ > 0; }
  int port() const { return port_; }

  // The fake at its port, with time-outs short enough for a test.
  SmsServiceSettings Settings(DWORD connectMs = 2000, DWORD totalMs = 10000) const {
    SmsServiceSettings s;
    s.host = u"127.0.0.1";
    s.port = port_;
    s.connectTimeoutMs = connectMs;
    s.totalTimeoutMs = totalMs;
    return s;
  }

  // Blocks until the fake has recorded its next request (it says so on its
  // output before it answers). False when the fake ended.
  bool WaitForNextRequest() { return WaitForRequests(announced_ + 1); }

  // Blocks until the fake has recorded `count` requests in all, whoever made
  // them. False when the fake ended first, or said nothing for a minute
  // (a test that waits in vain fails instead of hanging).
  bool WaitForRequests(size_t count) {
    std::string line;
    while (announced_ < count) {
      if (!ReadLine(line)) return false;
      if (line.rfind("request ", 0) == 0) ++announced_;
    }
    return true;
  }

  // Every request recorded so far, in the order received.
  std::vector<RecordedRequest> Requests() const { return Requests(0); }
  // Those from the `from`-th on (0-based).
  std::vector<RecordedRequest> Requests(size_t from) const {
    ReadNewRecords();
    if (from >= read_.size()) return {};
    return {read_.begin() + static_cast<std::ptrdiff_t>(from), read_.end()};
  }
  size_t RequestCount() const {
    ReadNewRecords();
    return read_.size();
  }

 private:
  // The fake numbers its records from 1 and writes each whole (through a
  // rename) before the next: a record once read never changes, and the
  // first one missing is where the fake stands. Each is read once.
  void ReadNewRecords() const {
    // The fake's lines are kept for the waits: a full pipe would stop it.
    while (Take(0) == Output::kTaken) {
    }
    for (;;) {
      char name[32];
      std::snprintf(name, sizeof name, "%04zu.req", read_.size() + 1);
      std::ifstream in(std::filesystem::path(records_.path()) / name, std::ios::binary);
      if (!in) return;
      RecordedRequest r;
      std::ostringstream whole;
      whole << in.rdbuf();
      r.raw = whole.str();
      const size_t end = r.raw.find("\r\n\r\n");
      const std::string head = r.raw.substr(0, end);
      r.body = end == std::string::npos ? std::string() : r.raw.substr(end + 4);
      std::istringstream lines(head);
      std::string line;
      std::getline(lines, line);
      std::istringstream first(line);
      first >> r.method >> r.path;
      while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        r.headers.emplace_back(line.substr(0, colon), value);
      }
      read_.push_back(std::move(r));
    }
  }

  // The fake's next line of output. False at its end, or after a minute of
  // silence.
  bool ReadLine(std::string& line) {
    constexpr int kSilenceMs = 60000;
    for (;;) {
      const size_t end = unread_.find('\n');
      if (end != std::string::npos) {
        line = unread_.substr(0, end);
        unread_.erase(0, end + 1);
        while (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
      }
      if (Take(kSilenceMs) != Output::kTaken) return false;
    }
  }

  // Takes what the fake wrote, waiting up to `waitMs` for it.
  enum class Output { kTaken, kNone, kEnded };
  Output Take(int waitMs) const {
    for (;;) {
      if (output_ < 0) return Output::kEnded;
      pollfd ready{output_, POLLIN, 0};
      const int polled = poll(&ready, 1, waitMs);
      if (polled < 0 && errno == EINTR) continue;
      if (polled == 0) return Output::kNone;
      char buffer[4096];
      const ssize_t n = polled < 0 ? -1 : read(output_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Output::kEnded;
      unread_.append(buffer, static_cast<size_t>(n));
      return Output::kTaken;
    }
  }

  pvtest::TempFolder records_;
  pid_t pid_ = 0;
  int input_ = -1;
  int output_ = -1;
  mutable std::string unread_;  // what the fake wrote that no line took yet
  size_t announced_ = 0;        // the requests the fake said it recorded
  mutable std::vector<RecordedRequest> read_;
  int port_ = 0;
};

// Each recorded request as "send <TimeStamp> <MsgIdentify>" or "cancel <MsgIdentify>".
inline std::string Summary(const smstest::RecordedRequest& r) {
  auto field = [&](const std::string& key) {
    const std::string k = key + "=";
    size_t at = r.body.find(k);
    if (at == std::string::npos) return std::string("?");
    size_t end = r.body.find('&', at);
    return r.body.substr(at + k.size(), end == std::string::npos ? std::string::npos : end - at - k.size());
  };
  if (r.path == "/edeeserver/cancelSms.do") return "cancel " + field("MsgIdentify");
  return "send " + field("TimeStamp") + " " + field("MsgIdentify");
}

// A 6-and-6 account the service takes, with a phone and a suffix.
inline CMessageSettings Account() {
  CMessageSettings s;
  s.m_userName = u"abc123";
  s.m_userPwd = u"secret";
  s.m_phoneNo = u"13800138000";
  s.m_houZhui = u"Home";
  return s;
}

}  // namespace smstest
