// Fuzz target for the HTTP client's reading of replies: the status, the
// headers and their lookup, the cap on the body, and the three ways of
// reading the body (lines, bounded lines, raw bytes). A loopback server
// answers every request with the fuzzed bytes as they are, so the reply
// takes the road a hostile server's would.
//
// Whatever the bytes, a request may fail with a CInternetException, but
// must never crash, overread, leak, follow the reply elsewhere or hang.
//
// Input: one byte of options, then the reply.
//   bits 0-1: the reply cap (the default, 0, 16 or 1024 bytes)
//   bits 2-3: how the body is read (lines, lines of at most 7 units,
//             raw blocks of 5 bytes, not at all)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/shell/afxinet.h"

namespace {

// Answers each connection with the reply set for it, then waits for the
// client to hang up before closing (with no TIME_WAIT left behind: a run
// makes millions of connections).
class RawReplyServer {
 public:
  RawReplyServer() {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listen_, 4) != 0) std::abort();
    socklen_t len = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    std::thread([this] { Run(); }).detach();  // lives as long as the process
  }
  int port() const { return port_; }

  // Sets the next reply; Served() waits until its connection is over.
  void Answer(std::string reply) {
    std::lock_guard<std::mutex> hold(lock_);
    reply_ = std::move(reply);
    done_ = false;
  }
  void Served() {
    std::unique_lock<std::mutex> hold(lock_);
    served_.wait_for(hold, std::chrono::seconds(5), [this] { return done_; });
  }

 private:
  void Run() {
    for (;;) {
      const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::string reply;
      {
        std::lock_guard<std::mutex> hold(lock_);
        reply = reply_;
      }
      if (ReadRequest(fd)) {
        for (size_t off = 0; off < reply.size();) {
          const ssize_t n = send(fd, reply.data() + off, reply.size() - off, MSG_NOSIGNAL);
          if (n <= 0) break;
          off += static_cast<size_t>(n);
        }
        shutdown(fd, SHUT_WR);
        char sink[512];
        while (WaitReadable(fd) && read(fd, sink, sizeof sink) > 0) {
        }
      }
      linger abort{1, 0};
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
      close(fd);
      std::lock_guard<std::mutex> hold(lock_);
      done_ = true;
      served_.notify_all();
    }
  }
  static bool WaitReadable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 5000) > 0;
  }
  // The request's head and its announced body; false when the client went.
  static bool ReadRequest(int fd) {
    std::string in;
    char buf[2048];
    size_t end;
    while ((end = in.find("\r\n\r\n")) == std::string::npos) {
      if (!WaitReadable(fd)) return false;
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) return false;
      in.append(buf, static_cast<size_t>(n));
    }
    size_t want = 0;
    const size_t at = in.find("Content-Length: ");
    if (at != std::string::npos && at < end) want = std::strtoul(in.c_str() + at + 16, nullptr, 10);
    while (in.size() < end + 4 + want) {
      if (!WaitReadable(fd)) return false;
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) return false;
      in.append(buf, static_cast<size_t>(n));
    }
    return true;
  }

  int listen_ = -1;
  int port_ = 0;
  std::mutex lock_;
  std::condition_variable served_;
  std::string reply_;
  bool done_ = true;
};

RawReplyServer& Server() {
  static RawReplyServer* server = new RawReplyServer;
  return *server;
}

void ReadReply(CHttpFile& file, unsigned how) {
  DWORD status = 0;
  file.QueryInfoStatusCode(status);
  CString value;
  file.QueryInfo(u"Content-Type", value);
  file.QueryInfo(u"Location", value);
  (void)file.GetLength();
  switch (how) {
    case 0: {
      CString line;
      while (file.ReadString(line)) {
      }
      break;
    }
    case 1: {
      char16_t line[8];
      while (file.ReadString(line, 8)) {
      }
      break;
    }
    case 2: {
      unsigned char block[5];
      while (file.Read(block, sizeof block) > 0) {
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const ULONGLONG kCaps[] = {CHttpFile::kDefaultMaxReplyLength, 0, 16, 1024};
  const unsigned options = data[0];
  RawReplyServer& server = Server();
  server.Answer(std::string(reinterpret_cast<const char*>(data + 1), size - 1));

  CInternetSession session(nullptr, 1, PRE_CONFIG_INTERNET_ACCESS);
  session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, 2000);
  session.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, 4000);
  std::unique_ptr<CHttpConnection> connection;
  std::unique_ptr<CHttpFile> file;
  try {
    connection.reset(session.GetHttpConnection(u"127.0.0.1", static_cast<INTERNET_PORT>(server.port())));
    file.reset(connection->OpenRequest(u"POST", u"/edeeserver/sendSMS.do", nullptr, 1, nullptr, nullptr,
                                       INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_AUTO_REDIRECT));
    file->SetMaxReplyLength(kCaps[options & 3]);
    file->AddRequestHeaders(u"Content-Type: application/x-www-form-urlencoded;", HTTP_ADDREQ_FLAG_ADD_IF_NEW);
    char body[] = "UserName=abc123&TimeStamp=&Password=secret";
    file->SendRequest(nullptr, 0, body, sizeof body - 1);
    ReadReply(*file, (options >> 2) & 3);
    file->Close();
  } catch (CInternetException* e) {
    e->Delete();
  }
  file.reset();
  connection.reset();
  session.Close();
  server.Served();
  return 0;
}
