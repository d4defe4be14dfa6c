/*
 * Turns each text message or cancel into a job that moves from a waiting queue, through the worker
 * thread, into a queue of answers. The window thread empties that queue and runs the reply
 * handlers. Requests queued between two calls of BeginBatch share a number, and one that fails
 * without an answer ends the others still waiting under it. At the exit FinishQueued gives the
 * queues until a deadline, and the destructor then joins the worker.
 */
#include "app/messages/servicemessenger.h"

#include <chrono>
#include <utility>

#include "platform/base/clock.h"

CServiceMessenger::CServiceMessenger(std::function<bool()> enabled, std::function<HWND()> replyWindow)
    : m_enabled(std::move(enabled)), m_replyWindow(std::move(replyWindow)) {}

CServiceMessenger::~CServiceMessenger() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_stopping = true;
    m_waiting.clear();
    m_behind.clear();
  }
  // Notified and joined with m_lock released: the worker needs the lock to wake, see m_stopping
  // and return.
  m_wake.notify_all();
  if (m_worker.joinable()) m_worker.join();
}

void CServiceMessenger::SendTextMessage(const CString& userName, const CString& password, const CString& phone,
                                        const CString& text, Accepted accepted, Unanswered unanswered) {
  SendTextMessageNotingTry(userName, password, phone, text, std::move(accepted), std::move(unanswered), nullptr);
}

void CServiceMessenger::SendTextMessageNotingTry(const CString& userName, const CString& password,
                                                 const CString& phone, const CString& text, Accepted accepted,
                                                 Unanswered unanswered, Going going) {
  // Switched off, nothing is queued: `unanswered` runs here on the caller's thread, before the
  // call returns.
  if (!m_enabled || !m_enabled()) {
    if (unanswered) unanswered(false);
    return;
  }
  Job job;
  // Everything is captured by value, since the worker runs this after the caller has returned.
  job.request = [userName, password, phone, text](CHttpUrl& client) {
    return client.SendTextMessage(userName, password, phone, text);
  };
  job.accepted = std::move(accepted);
  job.unanswered = std::move(unanswered);
  job.going = std::move(going);
  Queue(std::move(job));
}

// A job without a request: it is made even with text messages off and is not counted as
// outstanding. If FinishQueued runs out of time before its turn, `then` is not run.
void CServiceMessenger::AfterQueued(std::function<void()> then) {
  Job job;
  job.then = std::move(then);
  Queue(std::move(job));
}

void CServiceMessenger::CancelTextMessage(const CString& userName, const CString& password, int identifier,
                                          ReplyHandler done) {
  // Unlike CancelTextMessageBehindOthers, `done` is not called when text messages are off.
  if (!m_enabled || !m_enabled()) return;
  Job job;
  job.request = [userName, password, identifier](CHttpUrl& client) {
    return client.CancelTextMessage(userName, password, identifier);
  };
  job.done = std::move(done);
  Queue(std::move(job));
}

void CServiceMessenger::CancelTextMessageBehindOthers(const CString& userName, const CString& password,
                                                      int identifier, ReplyHandler done) {
  if (!m_enabled || !m_enabled()) {
    if (done) done(CString());  // not made: no answer
    return;
  }
  Job job;
  job.request = [userName, password, identifier](CHttpUrl& client) {
    return client.CancelTextMessage(userName, password, identifier);
  };
  job.done = std::move(done);
  QueueBehind(std::move(job));
}

void CServiceMessenger::QueueBehind(Job job) {
  job.behind = true;
  Queue(std::move(job));
}

void CServiceMessenger::BeginBatch() {
  // 0 stands for no batch, so a counter that wraps from its highest value goes on at 1.
  if (++m_batch == 0) m_batch = 1;
  m_serviceBatch = 0;
}

// Window thread only: m_batch, m_serviceBatch and m_batchService are used here without the lock.
void CServiceMessenger::Queue(Job job) {
  // What runs after the requests is no request of a batch: a batch that
  // stops leaves it in its place.
  job.batch = job.request ? m_batch : 0;
  // The registry belongs to this thread: where the service is is read here,
  // once a batch.
  if (job.batch == 0 || job.batch != m_serviceBatch) {
    m_batchService = SmsServiceSettings::Load();
    m_serviceBatch = job.batch;
  }
  job.service = m_batchService;
  job.replyWindow = m_replyWindow ? m_replyWindow() : nullptr;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (job.request) ++m_outstanding;  // what runs after the requests is none
    if (job.batch != 0 && job.batch == m_failedBatch) {
      // An earlier request of this batch got no answer: this one is not made.
      if (job.unanswered) job.unanswered(false);
      const HWND window = job.replyWindow;
      // Put among the answers rather than dropped, so that `done` still runs with an empty reply
      // and m_outstanding comes down again.
      m_answered.push_back(std::move(job));
      if (window) ::PostMessage(window, kTextMessageReplyMessage, 0, 0);
      return;
    }
    (job.behind ? m_behind : m_waiting).push_back(std::move(job));
    // The worker starts with the first job queued, and cannot look at the queues until this block
    // lets go of the lock.
    if (!m_worker.joinable()) m_worker = std::thread([this] { Work(); });
  }
  m_wake.notify_all();
}

void CServiceMessenger::Work() {
  std::unique_lock<std::mutex> hold(m_lock);
  for (;;) {
    m_wake.wait(hold, [this] { return m_stopping || !m_waiting.empty() || !m_behind.empty(); });
    if (m_stopping) return;
    // What waits behind the others goes only when nothing else waits.
    std::deque<Job>& from = m_waiting.empty() ? m_behind : m_waiting;
    Job job = std::move(from.front());
    from.pop_front();
    // Set under the same lock as the removal, so FinishQueued cannot take empty queues for idle
    // while a job is in hand.
    m_making = true;
    hold.unlock();
    unsigned failedBatch = 0;
    if (job.request) {
      CHttpUrl client(job.service, CHttpUrl::Waiting::OnCallingThread);
      client.SetStopFlag(m_stop);
      if (job.going) client.SetOnConnected(job.going);
      job.reply = job.request(client);
      // Stays 0 for a job outside a batch, whose failure stops no other.
      failedBatch = client.LastRequestFailed() ? job.batch : 0;
      // Noted before the next request is made.
      if (job.accepted && !client.LastRequestFailed()) job.accepted();
      if (job.unanswered && client.LastRequestFailed()) job.unanswered(client.LastRequestMayHaveArrived());
    }
    if (job.then) job.then();
    const HWND window = job.replyWindow;
    hold.lock();
    m_answered.push_back(std::move(job));
    // The service did not answer: the rest of the batch would wait for the
    // same time-out one after another. They are answered empty instead.
    if (failedBatch != 0) m_failedBatch = failedBatch;
    if (failedBatch != 0)
      for (std::deque<Job>* queue : {&m_waiting, &m_behind})
        for (auto it = queue->begin(); it != queue->end();) {
          if (it->batch != failedBatch) {
            ++it;
            continue;
          }
          it->reply.Empty();
          // Runs with m_lock held, as in Queue and FinishQueued, so this callback must not call
          // back into the messenger.
          if (it->unanswered) it->unanswered(false);
          m_answered.push_back(std::move(*it));
          it = queue->erase(it);
        }
    // Cleared only once the answer is in m_answered, where FinishQueued looks for it after its
    // wait.
    m_making = false;
    if (m_waiting.empty() && m_behind.empty()) m_idle.notify_all();
    if (window) ::PostMessage(window, kTextMessageReplyMessage, 0, 0);
  }
}

void CServiceMessenger::FinishQueued(std::uint64_t deadline) {
  {
    std::unique_lock<std::mutex> hold(m_lock);
    // Looked at in short waits: the deadline is on the program's clock.
    while (!m_stopping && !(m_waiting.empty() && m_behind.empty() && !m_making)) {
      if (pv::Clock::TickCount64() >= deadline) {
        // Time is up: the request being made ends, the rest are not made.
        m_stop->store(true);
        for (std::deque<Job>* queue : {&m_waiting, &m_behind}) {
          for (Job& job : *queue) {
            job.reply.Empty();
            if (job.unanswered) job.unanswered(false);
            m_answered.push_back(std::move(job));
          }
          queue->clear();
        }
        break;
      }
      m_idle.wait_for(hold, std::chrono::milliseconds(20));
    }
  }
  // Past the deadline this hands no reply over: the handlers of the jobs ended above do not run.
  DeliverRepliesUntil(deadline);
}

void CServiceMessenger::DropQueuedBehindOthers() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    for (Job& job : m_behind) {
      job.reply.Empty();
      m_answered.push_back(std::move(job));
    }
    m_behind.clear();
  }
  m_idle.notify_all();
}

void CServiceMessenger::DeliverRepliesUntil(std::uint64_t deadline) {
  m_serviceBatch = 0;
  std::deque<Job> answered;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    answered.swap(m_answered);
    // Counted down for every job taken, also for those the deadline leaves without a call of
    // `done`.
    for (const Job& job : answered)
      if (job.request) --m_outstanding;
  }
  for (Job& job : answered) {
    if (pv::Clock::TickCount64() >= deadline) break;
    if (job.done) job.done(job.reply);
  }
}

void CServiceMessenger::DeliverReplies() {
  // What the handlers queue reads where the service is anew.
  m_serviceBatch = 0;
  std::deque<Job> answered;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // Swapped out so that the handlers run without the lock and may queue further requests;
    // answers that come meanwhile wait for the next delivery.
    answered.swap(m_answered);
    for (const Job& job : answered)
      if (job.request) --m_outstanding;
  }
  for (Job& job : answered)
    if (job.done) job.done(job.reply);
}

int CServiceMessenger::Outstanding() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_outstanding;
}
