// HTTP client classes over libcurl. One blocking transfer per SendRequest;
// the reply is kept in memory and read from there.
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/lasterror.h"
#include "platform/base/shared_library.h"
#include "platform/base/utf.h"
#include "platform/shell/afxinet.h"

namespace pv::inet {

// State shared by a session, its connections and, through them, its requests: CHttpConnection
// takes a shared pointer to it, so it outlives a deleted CInternetSession. SendRequest reads it
// afresh on each call, so a changed time-out or a closed mark applies from the next request on.
struct SessionState {
  DWORD connectTimeout = CInternetSession::kDefaultConnectTimeout;
  DWORD totalTimeout = CInternetSession::kDefaultTotalTimeout;
  std::string agent;
  bool closed = false;
  // Set by another thread to end the request in progress.
  std::shared_ptr<const std::atomic<bool>> stop;
};

// Held by the CHttpConnection and by each request opened on it. A request that outlives its
// connection object therefore still has valid state, but finds it marked closed and can no longer
// be sent.
struct ConnectionState {
  std::shared_ptr<SessionState> session;
  std::string server;
  INTERNET_PORT port = 0;
  bool secure = false;
  std::string user;
  std::string password;
  bool closed = false;
};

// One request and its reply. SendRequest passes the address of this object to libcurl as the user
// data of the callbacks, which fill in the reply fields while the transfer runs; the read methods
// then use them.
struct RequestState {
  std::shared_ptr<ConnectionState> connection;
  DWORD flags = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // request headers, in order
  bool sent = false;
  // Stays 0 until a transfer has fully succeeded, so 0 also marks a failed one for
  // QueryInfoStatusCode.
  long status = 0;
  std::vector<std::pair<std::string, std::string>> replyHeaders;
  std::string reply;
  // Index of the next unread byte of the reply, shared by Read, both ReadString forms and
  // GetLength, so calls to them can be mixed.
  size_t readPos = 0;
  // Checked by OnBody against the bytes that really arrive. Zero lets only an empty body through.
  ULONGLONG maxReply = CHttpFile::kDefaultMaxReplyLength;
  // What the transfer callbacks found; they never throw into libcurl.
  bool tooLarge = false;
  bool outOfMemory = false;
  bool headersComplete = false;  // the blank line after the last reply's headers arrived
  std::function<void()> onConnected;  // CHttpFile::SetOnConnected
  // What the progress callback looks at: the session's stop flag, and the
  // time-out on the program's clock where tests count it there.
  const std::atomic<bool>* stop = nullptr;
  // Tick count at which OnProgress ends the transfer; 0 means that no such deadline is set.
  std::uint64_t clockDeadline = 0;
  bool timedOutOnClock = false;
};

namespace {

// The libcurl calls this client makes. The library is opened with the first
// session, not at program start: with the TLS and authentication libraries
// it brings, loading and relocating it costs several megabytes of resident
// memory and a good part of an empty start-up, and most runs never send a
// request.
struct CurlApi {
  CURLcode (*globalInit)(long flags) = nullptr;
  CURL* (*easyInit)() = nullptr;
  CURLcode (*easySetopt)(CURL* curl, CURLoption option, ...) = nullptr;
  CURLcode (*easyPerform)(CURL* curl) = nullptr;
  CURLcode (*easyGetinfo)(CURL* curl, CURLINFO info, ...) = nullptr;
  void (*easyCleanup)(CURL* curl) = nullptr;
  curl_slist* (*slistAppend)(curl_slist* list, const char* text) = nullptr;
  void (*slistFreeAll)(curl_slist* list) = nullptr;
};

// Opened and initialised once, whichever thread asks first; null when the
// library cannot be loaded.
const CurlApi* Curl() {
  // The static's initialiser runs once and other threads wait for it, which also keeps
  // curl_global_init from running twice at the same time. A failure is remembered like a success:
  // null is returned from then on, without another attempt.
  static const CurlApi* const api = []() -> const CurlApi* {
    // Static, because the returned pointer must stay valid after the lambda ends.
    static CurlApi loaded;
    pv::LibraryCalls calls("libcurl.so.4");
    calls.Bind(loaded.globalInit, "curl_global_init");
    calls.Bind(loaded.easyInit, "curl_easy_init");
    calls.Bind(loaded.easySetopt, "curl_easy_setopt");
    calls.Bind(loaded.easyPerform, "curl_easy_perform");
    calls.Bind(loaded.easyGetinfo, "curl_easy_getinfo");
    calls.Bind(loaded.easyCleanup, "curl_easy_cleanup");
    calls.Bind(loaded.slistAppend, "curl_slist_append");
    calls.Bind(loaded.slistFreeAll, "curl_slist_free_all");
    if (!calls.Done(nullptr)) return nullptr;
    if (loaded.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;  // the library stays loaded
    return &loaded;
  }();
  return api;
}

std::string Narrow(LPCTSTR s) { return s ? pv::Utf16ToUtf8(std::u16string_view(s)) : std::string(); }

// Header names compare without regard to case. Only A to Z are folded, independent of the locale,
// so "content-type" equals "Content-Type" while other bytes must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Strips blanks and tabs at both ends, and line ends only at the back: " gzip\r\n" becomes "gzip".
// Text of nothing but blanks gives an empty string.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
  return std::string(s.substr(b, e - b));
}

// One switch for the whole process. It is atomic because a test may set it while other threads
// send; SendRequest looks at it once, when a transfer starts.
std::atomic<bool> g_timeOutsOnProgramClock{false};

// libcurl asks between its waits (at least once a second): a non-zero
// answer ends the transfer.
int OnProgress(void* request, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* r = static_cast<RequestState*>(request);
  if (r->stop && r->stop->load()) return 1;
  if (r->clockDeadline != 0 && pv::Clock::TickCount64() >= r->clockDeadline) {
    // Both ways of stopping here make libcurl report the same code, CURLE_ABORTED_BY_CALLBACK.
    // This mark lets SendRequest tell a time-out from a cancellation.
    r->timedOutOnClock = true;
    return 1;
  }
  return 0;
}

// libcurl calls it once the connection is made, before the request goes.
int OnConnected(void* request, char*, char*, int, int) {
  auto* r = static_cast<RequestState*>(request);
  // The handler is called through C code, hence the rule that it must not throw. When redirects
  // are followed it can run more than once for one SendRequest.
  if (r->onConnected) r->onConnected();
  return CURL_PREREQFUNC_OK;
}

// Called only for a failed transfer. The write error that libcurl reports after OnBody or OnHeader
// refuses data has no case here, because SendRequest looks at the marks those callbacks leave
// before it asks for a mapping.
DWORD MapCurlError(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return ERROR_INTERNET_TIMEOUT;
    case CURLE_COULDNT_CONNECT:
      return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_URL_MALFORMAT:
      return ERROR_INTERNET_INVALID_URL;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
      return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_GOT_NOTHING:
      return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_WEIRD_SERVER_REPLY:
      return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_ABORTED_BY_CALLBACK:
      return ERROR_INTERNET_OPERATION_CANCELLED;
    // libcurl gives this for a length announced beyond the limit; OnBody catches bodies whose size
    // was not announced. Both end in the same error code.
    case CURLE_FILESIZE_EXCEEDED:
      return ERROR_HTTP_REPLY_TOO_LARGE;
    default:
      return ERROR_INTERNET_INTERNAL_ERROR;
  }
}

// The transfer callbacks are called from C: nothing may be thrown out of
// them. A failure is noted and the transfer stopped by answering a count
// other than the one given.
size_t OnBody(char* data, size_t size, size_t n, void* user) noexcept {
  auto* r = static_cast<RequestState*>(user);
  const size_t bytes = size * n;
  // Written as a subtraction so that the sum cannot overflow; the first test keeps the subtraction
  // from going below zero. With a limit of 100 and 60 bytes held, a block of 40 fits (60 > 60 is
  // false), while one of 50 is refused (60 > 50).
  if (bytes > r->maxReply || r->reply.size() > r->maxReply - bytes) {
    r->tooLarge = true;
    // The answer must differ from the count given: 0 stops a normal block, but for an empty block
    // 0 would mean success, so 1 is used.
    return bytes == 0 ? 1 : 0;
  }
  try {
    r->reply.append(data, bytes);
  } catch (...) {
    r->outOfMemory = true;
    return bytes == 0 ? 1 : 0;
  }
  return bytes;
}

size_t OnHeader(char* data, size_t size, size_t n, void* user) noexcept {
  auto* r = static_cast<RequestState*>(user);
  const size_t bytes = size * n;
  std::string_view line(data, bytes);
  try {
    // Tested before the colon search, since the text of a status line may hold a colon too.
    // Clearing here means that only the last reply's headers remain for QueryInfo.
    if (line.rfind("HTTP/", 0) == 0) {
      r->replyHeaders.clear();  // a new reply (after a redirect or "100 Continue")
      r->headersComplete = false;
    } else if (line == "\r\n" || line == "\n") {
      r->headersComplete = true;
    } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
      r->replyHeaders.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
  } catch (...) {
    r->outOfMemory = true;
    return bytes == 0 ? 1 : 0;
  }
  return bytes;
}

}  // namespace
}  // namespace pv::inet

using namespace pv::inet;

// ---- URL parsing ------------------------------------------------------------------------------

BOOL AfxParseURL(LPCTSTR url, DWORD& serviceType, CString& server, CString& object, INTERNET_PORT& port) {
  if (!url) return FALSE;
  std::u16string u(url);
  while (!u.empty() && (u.front() == u' ' || u.front() == u'\t')) u.erase(0, 1);
  size_t sep = u.find(u"://");
  if (sep == std::u16string::npos || sep == 0) return FALSE;
  std::u16string scheme = u.substr(0, sep);
  for (auto& c : scheme)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  // An unlisted scheme is not a failure: the call returns TRUE with AFX_INET_SERVICE_UNK, and port
  // 0 unless the URL names one. Callers must check the service type.
  DWORD type = AFX_INET_SERVICE_UNK;
  INTERNET_PORT defPort = 0;
  if (scheme == u"http") {
    type = AFX_INET_SERVICE_HTTP;
    defPort = INTERNET_DEFAULT_HTTP_PORT;
  } else if (scheme == u"https") {
    type = AFX_INET_SERVICE_HTTPS;
    defPort = INTERNET_DEFAULT_HTTPS_PORT;
  } else if (scheme == u"ftp") {
    type = AFX_INET_SERVICE_FTP;
    defPort = 21;
  } else if (scheme == u"file") {
    type = AFX_INET_SERVICE_FILE;
  }
  std::u16string rest = u.substr(sep + 3);
  // The server part ends at whichever of these comes first, so an "@" or ":" later in the path or
  // query is not mistaken for user data or a port.
  size_t slash = rest.find_first_of(u"/?#");
  std::u16string authority = rest.substr(0, slash);
  std::u16string path = slash == std::u16string::npos ? u"/" : rest.substr(slash);
  if (!path.empty() && path[0] != u'/') path.insert(path.begin(), u'/');
  // Drops user name and password. The last "@" counts, so one inside the password goes as well.
  if (size_t at = authority.rfind(u'@'); at != std::u16string::npos) authority.erase(0, at + 1);
  INTERNET_PORT p = defPort;
  size_t colon = authority.rfind(u':');
  size_t bracket = authority.find(u']');
  // A colon starts a port only when it follows the closing bracket of an IPv6 address. In
  // "[::1]:8080" the last colon is behind the bracket and gives 8080; in "[::1]" it is inside, so
  // the scheme's port stays. The brackets remain in the server name.
  if (colon != std::u16string::npos && (bracket == std::u16string::npos || colon > bracket)) {
    std::u16string digits = authority.substr(colon + 1);
    // A colon with nothing after it is refused. At most five digits keeps the number below 100000,
    // so the sum cannot overflow before the range check.
    if (digits.empty() || digits.size() > 5) return FALSE;
    unsigned v = 0;
    for (char16_t c : digits) {
      if (c < u'0' || c > u'9') return FALSE;
      v = v * 10 + (c - u'0');
    }
    if (v == 0 || v > 65535) return FALSE;
    p = static_cast<INTERNET_PORT>(v);
    authority.erase(colon);
  }
  if (authority.empty() && type != AFX_INET_SERVICE_FILE) return FALSE;
  // The outputs are written only after the last check, which is what leaves them unchanged on
  // FALSE.
  serviceType = type;
  server = CString(std::u16string_view(authority));
  object = CString(std::u16string_view(path));
  port = p;
  return TRUE;
}

// ---- exceptions -------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CInternetException, CException)

CInternetException::CInternetException(DWORD error) : m_dwError(error) {}

// Returns TRUE for every code, since unlisted ones get a general text. Text that does not fit is
// cut and still ends in a null: with maxChars 5, the time-out message becomes "The ".
BOOL CInternetException::GetErrorMessage(LPTSTR text, UINT maxChars, PUINT helpContext) const {
  if (helpContext) *helpContext = 0;
  const char16_t* msg = nullptr;
  switch (m_dwError) {
    case ERROR_INTERNET_TIMEOUT:
      msg = u"The operation timed out";
      break;
    case ERROR_INTERNET_CANNOT_CONNECT:
      msg = u"A connection with the server could not be established";
      break;
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
      msg = u"The server name or address could not be resolved";
      break;
    case ERROR_INTERNET_INVALID_URL:
      msg = u"The URL is invalid";
      break;
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME:
      msg = u"The URL does not use a recognized protocol";
      break;
    case ERROR_INTERNET_CONNECTION_ABORTED:
      msg = u"The connection with the server was terminated abnormally";
      break;
    case ERROR_INTERNET_CONNECTION_RESET:
      msg = u"The connection with the server was reset";
      break;
    case ERROR_INTERNET_SECURITY_CHANNEL_ERROR:
      msg = u"A secure connection with the server could not be established";
      break;
    case ERROR_HTTP_INVALID_SERVER_RESPONSE:
      msg = u"The server response could not be parsed";
      break;
    case ERROR_INTERNET_INCORRECT_HANDLE_STATE:
      msg = u"The operation is not valid in the handle's current state";
      break;
    case ERROR_INTERNET_INVALID_OPTION:
      msg = u"An invalid option value was given";
      break;
    case ERROR_INTERNET_OPERATION_CANCELLED:
      msg = u"The operation was cancelled";
      break;
    case ERROR_HTTP_REPLY_TOO_LARGE:
      msg = u"The server's reply is larger than this request accepts";
      break;
    case ERROR_NOT_ENOUGH_MEMORY:
      msg = u"There is not enough memory for the server's reply";
      break;
    default:
      msg = u"An internal error occurred in the network layer";
      break;
  }
  // Without room for even the terminating null, nothing is written.
  if (!text || maxChars == 0) return TRUE;
  size_t n = std::min<size_t>(std::char_traits<char16_t>::length(msg), maxChars - 1);
  std::copy(msg, msg + n, text);
  text[n] = 0;
  return TRUE;
}

// Throws a pointer to a heap object, so handlers catch CInternetException* and become responsible
// for it. The same code is left in GetLastError, and 0 is turned into the internal error so that
// an exception never carries "no error".
void AfxThrowInternetException(DWORD_PTR context, DWORD error) {
  if (error == 0) error = ERROR_INTERNET_INTERNAL_ERROR;
  SetLastError(error);
  auto* e = new CInternetException(error);
  e->m_dwContext = context;
  throw e;
}

// ---- session ----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CInternetSession, CObject)

CInternetSession::CInternetSession(LPCTSTR agent, DWORD_PTR context, DWORD, LPCTSTR, LPCTSTR, DWORD)
    : m_dwContext(context), m_strAgent(agent), m_state(std::make_shared<SessionState>()) {
  // Loads libcurl now rather than at the first request. The result is not needed here: if loading
  // failed, SendRequest gets null from the same call and throws.
  Curl();
  m_state->agent = Narrow(agent);
}

CInternetSession::~CInternetSession() { Close(); }

// Only sets a mark that SendRequest tests before it starts. A transfer already running goes on;
// the stop flag is what ends that. Replies already received stay readable.
void CInternetSession::Close() { m_state->closed = true; }

CHttpConnection* CInternetSession::GetHttpConnection(LPCTSTR server, INTERNET_PORT port, LPCTSTR user,
                                                     LPCTSTR password) {
  return GetHttpConnection(server, 0, port, user, password);
}

CHttpConnection* CInternetSession::GetHttpConnection(LPCTSTR server, DWORD flags, INTERNET_PORT port, LPCTSTR user,
                                                     LPCTSTR password) {
  if (!server || !*server) AfxThrowInternetException(m_dwContext, ERROR_INTERNET_INVALID_URL);
  // Asking for a connection opens a closed session again, and with it the earlier connections that
  // share this state.
  m_state->closed = false;
  // The session keeps no pointer to the new connection, so the caller must delete it. Deleting or
  // closing the session first makes later SendRequest calls on the connection throw.
  return new CHttpConnection(this, server, flags, port, user, password);
}

void CInternetSession::SetTimeOutsOnProgramClockForTesting(bool on) { g_timeOutsOnProgramClock = on; }

// A running transfer looks at the flag through a plain pointer and relies on the session to keep
// it alive. Set or replace it only while no request of this session is in progress.
void CInternetSession::SetStopFlag(std::shared_ptr<const std::atomic<bool>> stop) { m_state->stop = std::move(stop); }

// Values take effect with the next SendRequest; a running one keeps what it started with. A
// refused option or a zero time-out leaves the old value and sets the last error.
BOOL CInternetSession::SetOption(DWORD option, DWORD value, DWORD) {
  switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
      if (value == 0) break;
      m_state->connectTimeout = value;
      return TRUE;
    // These four share one value, so the last one set wins: 20000 for receive followed by 3000 for
    // send leaves a total of 3000 ms.
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_SEND_TIMEOUT:
    case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_DATA_SEND_TIMEOUT:
      if (value == 0) break;
      m_state->totalTimeout = value;
      return TRUE;
    // Accepted without being stored: SendRequest performs a single transfer, and QueryOption
    // answers 1 whatever was set.
    case INTERNET_OPTION_CONNECT_RETRIES:
      return TRUE;
    default:
      break;
  }
  SetLastError(ERROR_INTERNET_INVALID_OPTION);
  return FALSE;
}

BOOL CInternetSession::QueryOption(DWORD option, DWORD& value) const {
  switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
      value = m_state->connectTimeout;
      return TRUE;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_SEND_TIMEOUT:
    case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_DATA_SEND_TIMEOUT:
      value = m_state->totalTimeout;
      return TRUE;
    case INTERNET_OPTION_CONNECT_RETRIES:
      value = 1;
      return TRUE;
    default:
      SetLastError(ERROR_INTERNET_INVALID_OPTION);
      return FALSE;
  }
}

// ---- connection -------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CHttpConnection, CObject)

CHttpConnection::CHttpConnection(CInternetSession* session, LPCTSTR server, DWORD flags, INTERNET_PORT port,
                                 LPCTSTR user, LPCTSTR password)
    : m_strServer(server), m_state(std::make_shared<ConnectionState>()) {
  m_state->session = session->m_state;
  // Port 443 means HTTPS even without the flag. This must be settled before the default port is
  // chosen below: port 0 becomes 443 with INTERNET_FLAG_SECURE and 80 without it, while the flag
  // with port 8443 gives HTTPS on 8443.
  m_state->secure = (flags & INTERNET_FLAG_SECURE) != 0 || port == INTERNET_DEFAULT_HTTPS_PORT;
  if (port == INTERNET_INVALID_PORT_NUMBER)
    port = m_state->secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
  m_port = port;
  m_state->server = Narrow(server);
  m_state->port = port;
  m_state->user = Narrow(user);
  m_state->password = Narrow(password);
}

CHttpConnection::~CHttpConnection() { Close(); }

void CHttpConnection::Close() { m_state->closed = true; }

CHttpFile* CHttpConnection::OpenRequest(LPCTSTR verb, LPCTSTR objectName, LPCTSTR, DWORD_PTR context, LPCTSTR*, LPCTSTR,
                                        DWORD flags) {
  // Tests the connection's own mark only; a closed session is noticed later, in SendRequest.
  if (m_state->closed) AfxThrowInternetException(context, ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  // A null or empty verb means GET. The caller owns the returned request and should keep the
  // connection object until SendRequest has returned, because deleting it marks the shared state
  // closed.
  return new CHttpFile(this, verb && *verb ? verb : u"GET", objectName, context, flags);
}

CHttpFile* CHttpConnection::OpenRequest(int verb, LPCTSTR objectName, LPCTSTR referer, DWORD_PTR context,
                                        LPCTSTR* acceptTypes, LPCTSTR version, DWORD flags) {
  // Indexed by the HTTP_VERB_ values, so the order must follow that enum, from POST at 0 to UNLINK
  // at 6. The range check below guards the access.
  static const char16_t* const kVerbs[] = {u"POST", u"GET", u"HEAD", u"PUT", u"LINK", u"DELETE", u"UNLINK"};
  if (verb < HTTP_VERB_MIN || verb > HTTP_VERB_MAX) AfxThrowInternetException(context, ERROR_INTERNET_INVALID_OPTION);
  return OpenRequest(kVerbs[verb], objectName, referer, context, acceptTypes, version, flags);
}

// ---- request ----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CHttpFile, CObject)

CHttpFile::CHttpFile(CHttpConnection* connection, LPCTSTR verb, LPCTSTR object, DWORD_PTR context, DWORD flags)
    : m_strVerb(verb), m_strObject(object), m_dwContext(context), m_state(std::make_unique<RequestState>()) {
  m_state->connection = connection->m_state;
  m_state->flags = flags;
  if (flags & INTERNET_FLAG_SECURE) m_state->connection->secure = true;
}

CHttpFile::~CHttpFile() { Close(); }

// Frees the reply's memory, after which the read methods report the end. Status, reply headers and
// request headers are kept.
void CHttpFile::Close() {
  m_state->reply.clear();
  m_state->reply.shrink_to_fit();
  m_state->readPos = 0;
}

BOOL CHttpFile::AddRequestHeaders(const CString& headers, DWORD modifiers) {
  return AddRequestHeaders(headers.GetString(), modifiers, headers.GetLength());
}

// Works line by line, and a refused line does not stop the others: FALSE means that at least one
// was malformed or not applied, while the rest have taken effect.
BOOL CHttpFile::AddRequestHeaders(LPCTSTR headers, DWORD modifiers, int length) {
  if (!headers) return FALSE;
  std::u16string_view text = length < 0 ? std::u16string_view(headers) : std::u16string_view(headers, length);
  std::string all = pv::Utf16ToUtf8(text);
  auto& list = m_state->headers;
  BOOL ok = TRUE;
  size_t pos = 0;
  while (pos <= all.size()) {
    size_t end = all.find('\n', pos);
    std::string_view line(all.data() + pos, (end == std::string::npos ? all.size() : end) - pos);
    // One past the size ends the loop after a last line without a line feed. Text that does end in
    // one gives an empty last line, which is skipped.
    pos = end == std::string::npos ? all.size() + 1 : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) {
      ok = FALSE;
      continue;
    }
    std::string name = Trim(line.substr(0, colon));
    std::string value = Trim(line.substr(colon + 1));
    auto it = std::find_if(list.begin(), list.end(), [&](auto& h) { return SameName(h.first, name); });
    // REPLACE is tested first and so wins over the other modifiers. Without ADD it fails for a
    // header that is not there; removing an absent header by an empty value counts as success.
    if (modifiers & HTTP_ADDREQ_FLAG_REPLACE) {
      if (it != list.end()) {
        if (value.empty()) list.erase(it);
        else it->second = value;
      } else if (!value.empty() && (modifiers & HTTP_ADDREQ_FLAG_ADD)) {
        list.emplace_back(name, value);
      } else if (!value.empty()) {
        ok = FALSE;
      }
    } else if (modifiers & HTTP_ADDREQ_FLAG_ADD_IF_NEW) {
      if (it == list.end()) list.emplace_back(name, value);
      else ok = FALSE;  // already there: the header is left as it is
    } else if ((modifiers & HTTP_ADDREQ_FLAG_COALESCE) && it != list.end()) {
      // Joins both values in one header: "text/html" with "text/plain" added becomes "text/html,
      // text/plain".
      it->second += ", " + value;
    } else {
      list.emplace_back(name, value);
    }
  }
  return ok;
}

void CHttpFile::SetMaxReplyLength(ULONGLONG bytes) { m_state->maxReply = bytes; }

ULONGLONG CHttpFile::GetMaxReplyLength() const { return m_state->maxReply; }

void CHttpFile::SetOnConnected(std::function<void()> connected) { m_state->onConnected = std::move(connected); }

BOOL CHttpFile::SendRequest(const CString& headers, LPVOID optional, DWORD optionalLength) {
  return SendRequest(headers.GetString(), static_cast<DWORD>(headers.GetLength()), optional, optionalLength);
}

// Checks that sending is allowed, merges the headers, clears the previous reply, sets up a fresh
// libcurl handle and blocks until the transfer ends. It returns TRUE or throws. Any complete reply
// counts as success, a 404 too.
BOOL CHttpFile::SendRequest(LPCTSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength) {
  RequestState& r = *m_state;
  ConnectionState& c = *r.connection;
  SessionState& s = *c.session;
  if (c.closed || s.closed) AfxThrowInternetException(m_dwContext, ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  if (s.stop && s.stop->load()) AfxThrowInternetException(m_dwContext, ERROR_INTERNET_OPERATION_CANCELLED);
  if (headers && *headers) {
    // A length of 0 or -1 means that the text ends at its null character, which AddRequestHeaders
    // expects as -1.
    int len = headersLength == 0 || headersLength == static_cast<DWORD>(-1) ? -1 : static_cast<int>(headersLength);
    // These headers replace earlier ones of the same name and stay in the request, so they go out
    // again if it is sent a second time.
    AddRequestHeaders(headers, HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE, len);
  }

  const CurlApi* api = Curl();
  if (!api) AfxThrowInternetException(m_dwContext, ERROR_INTERNET_INTERNAL_ERROR);
  const auto setopt = api->easySetopt;
  CURL* curl = api->easyInit();
  if (!curl) AfxThrowInternetException(m_dwContext, ERROR_INTERNET_OUT_OF_HANDLES);

  std::string object = pv::Utf16ToUtf8(m_strObject.View());
  if (object.empty() || object[0] != '/') object.insert(object.begin(), '/');
  std::string host = c.server;
  // A bare IPv6 address needs brackets in a URL, or its colons would run into the port: "::1"
  // becomes "[::1]". One that already has them is left alone.
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  std::string url = std::string(c.secure ? "https://" : "http://") + host + ":" + std::to_string(c.port) + object;
  std::string verb = pv::Utf16ToUtf8(m_strVerb.View());

  // Everything from an earlier send is reset first, so a request can be sent again and a failure
  // never shows the previous status or reply.
  r.sent = true;
  r.status = 0;
  r.reply.clear();
  r.replyHeaders.clear();
  r.readPos = 0;
  r.tooLarge = r.outOfMemory = r.headersComplete = false;

  setopt(curl, CURLOPT_URL, url.c_str());
  // Keeps libcurl from using signals for its time-outs, which do not go together with requests on
  // several threads.
  setopt(curl, CURLOPT_NOSIGNAL, 1L);
  r.stop = s.stop.get();
  r.timedOutOnClock = false;
  r.clockDeadline = 0;
  if (g_timeOutsOnProgramClock.load() && pv::Clock::IsFake()) {
    // The whole request's time-out on the program's clock; libcurl's own
    // only keeps a test from waiting for ever.
    r.clockDeadline = pv::Clock::TickCount64() + std::max<DWORD>(s.totalTimeout, 1);
    setopt(curl, CURLOPT_TIMEOUT_MS, 600000L);
  } else {
    // The connect time-out covers only making the connection; the total one includes that phase as
    // well, so it ends the request even when the connect time-out is larger.
    setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connectTimeout));
    setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(s.totalTimeout));
  }
  setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Holds redirects to the same two schemes, so a server cannot send the request on to a file or
  // another protocol.
  setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // libcurl may take a proxy from the environment; these local names are reached directly even
  // then.
  setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  // With the flag set, a 3xx reply comes back to the caller as it is. Otherwise up to five
  // redirects are followed, and one more fails the request with the general internal error.
  if (!(r.flags & INTERNET_FLAG_NO_AUTO_REDIRECT)) {
    setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    setopt(curl, CURLOPT_MAXREDIRS, 5L);
  }
  if (!s.agent.empty()) setopt(curl, CURLOPT_USERAGENT, s.agent.c_str());
  if (!c.user.empty()) {
    setopt(curl, CURLOPT_USERNAME, c.user.c_str());
    setopt(curl, CURLOPT_PASSWORD, c.password.c_str());
  }

  const bool hasBody = optional && optionalLength > 0;
  // HEAD comes first because its reply has headers but no body to wait for; a body passed by the
  // caller is not sent.
  if (verb == "HEAD") {
    setopt(curl, CURLOPT_NOBODY, 1L);
  } else if (verb == "POST" || hasBody) {
    // The size is given explicitly because the body may contain zero bytes. libcurl does not copy
    // the body, so the caller's buffer must stay unchanged until this call returns.
    setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hasBody ? optionalLength : 0));
    // An empty string rather than null for a POST without a body: with null, libcurl would try to
    // read the body through its read callback.
    setopt(curl, CURLOPT_POSTFIELDS, hasBody ? static_cast<const char*>(optional) : "");
    // Setting the post fields turns the request into a POST; this puts back the verb asked for,
    // such as PUT.
    if (verb != "POST") setopt(curl, CURLOPT_CUSTOMREQUEST, verb.c_str());
  } else if (verb != "GET") {
    setopt(curl, CURLOPT_CUSTOMREQUEST, verb.c_str());
  }

  // The caller's headers as given; curl's own defaults for a body type and
  // "Expect: 100-continue" are suppressed so the request is what was asked.
  curl_slist* list = nullptr;
  bool hasType = false;
  for (auto& [name, value] : r.headers) {
    if (SameName(name, "Content-Type")) hasType = true;
    // The list copies each text, so the temporary string may go at once. The list itself must live
    // until the transfer is over.
    list = api->slistAppend(list, (name + ": " + value).c_str());
  }
  // In libcurl a name with a colon and no value removes that header. This is done only when the
  // caller gave no type, which would otherwise be lost.
  if (!hasType) list = api->slistAppend(list, "Content-Type:");
  list = api->slistAppend(list, "Expect:");
  setopt(curl, CURLOPT_HTTPHEADER, list);

  // A reply that announces a larger body fails before it is read.
  if (r.maxReply <= static_cast<ULONGLONG>(INT64_MAX))
    setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxReply));
  setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
  setopt(curl, CURLOPT_WRITEDATA, &r);
  setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
  setopt(curl, CURLOPT_HEADERDATA, &r);
  // libcurl makes no progress calls by default, so they are switched on only when there is a stop
  // flag or a deadline to watch.
  if (r.stop || r.clockDeadline != 0) {
    setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    setopt(curl, CURLOPT_XFERINFODATA, &r);
    setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }

  if (r.onConnected) {
    setopt(curl, CURLOPT_PREREQFUNCTION, &OnConnected);
    setopt(curl, CURLOPT_PREREQDATA, &r);
  }

  // Blocks until the transfer ends; the callbacks run inside this call, on this thread.
  CURLcode rc = api->easyPerform(curl);
  long status = 0;
  // Must come before the handle is freed. After redirects this is the status of the last reply.
  api->easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  api->slistFreeAll(list);
  api->easyCleanup(curl);
  DWORD error = 0;
  // The callbacks' own marks come before libcurl's code, which only says that a callback stopped
  // the transfer and not why.
  if (r.tooLarge) error = ERROR_HTTP_REPLY_TOO_LARGE;
  else if (r.outOfMemory) error = ERROR_NOT_ENOUGH_MEMORY;
  else if (r.timedOutOnClock) error = ERROR_INTERNET_TIMEOUT;
  else if (rc != CURLE_OK) error = MapCurlError(rc);
  // A connection closed before the blank line that ends the headers is no
  // reply, whatever status line came first.
  else if (!r.headersComplete) error = ERROR_INTERNET_CONNECTION_ABORTED;
  // A partly received reply is dropped before throwing, so the read methods find nothing and the
  // status stays 0.
  if (error) {
    r.reply.clear();
    r.reply.shrink_to_fit();
    r.replyHeaders.clear();
    AfxThrowInternetException(m_dwContext, error);
  }
  r.status = status;
  return TRUE;
}

BOOL CHttpFile::QueryInfoStatusCode(DWORD& statusCode) const {
  if (!m_state->sent || m_state->status == 0) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    return FALSE;
  }
  statusCode = static_cast<DWORD>(m_state->status);
  return TRUE;
}

// Answers from the last reply's headers and gives the first of that name when it occurs more than
// once. The value is left untouched on FALSE.
BOOL CHttpFile::QueryInfo(LPCTSTR headerName, CString& value) const {
  if (!headerName) return FALSE;
  std::string name = Narrow(headerName);
  for (auto& [n, v] : m_state->replyHeaders)
    if (SameName(n, name)) {
      value = FromUtf8(v);
      return TRUE;
    }
  return FALSE;
}

// An empty line returns TRUE with empty text, so only the result tells the end. "ab\r\n\r\ncd"
// reads as "ab", "", "cd", then FALSE.
BOOL CHttpFile::ReadString(CString& line) {
  RequestState& r = *m_state;
  line.Empty();
  if (r.readPos >= r.reply.size()) return FALSE;
  size_t end = r.reply.find('\n', r.readPos);
  size_t stop = end == std::string::npos ? r.reply.size() : end;
  size_t textEnd = stop;
  // A "\r" is dropped only when it stands right before the "\n" found; one at the very end of the
  // reply is kept. The position test keeps the look back from reaching into text already read.
  if (end != std::string::npos && textEnd > r.readPos && r.reply[textEnd - 1] == '\r') --textEnd;
  std::u16string& out = line.Str();
  out.reserve(textEnd - r.readPos);
  // Going through unsigned char keeps bytes from 0x80 up positive: 0xE9 becomes U+00E9, not
  // U+FFE9. Nothing is decoded, so a UTF-8 character of two bytes arrives as two characters.
  for (size_t i = r.readPos; i < textEnd; ++i)
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(r.reply[i])));
  r.readPos = end == std::string::npos ? r.reply.size() : end + 1;
  return TRUE;
}

// A longer line comes in pieces: with maxChars 4, "abcdef\n" gives "abc", "def" and "\n". A "\r"
// is kept too. Null means the end of the reply; with maxChars 1 the text is empty and the position
// does not move.
LPTSTR CHttpFile::ReadString(LPTSTR buffer, UINT maxChars) {
  RequestState& r = *m_state;
  if (!buffer || maxChars == 0 || r.readPos >= r.reply.size()) return nullptr;
  UINT n = 0;
  while (n + 1 < maxChars && r.readPos < r.reply.size()) {
    char ch = r.reply[r.readPos++];
    buffer[n++] = static_cast<char16_t>(static_cast<unsigned char>(ch));
    if (ch == '\n') break;
  }
  buffer[n] = 0;
  return buffer;
}

UINT CHttpFile::Read(void* buffer, UINT count) {
  RequestState& r = *m_state;
  if (!buffer) return 0;
  // The inner minimum keeps the subtraction from wrapping below zero. At the end of the reply n is
  // 0, which is also the returned value.
  size_t n = std::min<size_t>(count, r.reply.size() - std::min(r.readPos, r.reply.size()));
  if (n) std::memcpy(buffer, r.reply.data() + r.readPos, n);
  r.readPos += n;
  return static_cast<UINT>(n);
}

// Counts the bytes still unread, not the whole body: after 30 of 100 bytes have been read, it
// returns 70.
ULONGLONG CHttpFile::GetLength() const {
  return m_state->reply.size() - std::min(m_state->readPos, m_state->reply.size());
}
