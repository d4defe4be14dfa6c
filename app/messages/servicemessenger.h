// The minute timer's text messages, sent to the service through CHttpUrl.
// Nothing goes out while the user has text messages switched off.
//
// Requests are made one after another by a worker thread of the
// messenger's own; the window thread only queues them, so a service that
// does not answer never holds input. When a request ends the worker posts
// kTextMessageReplyMessage to the window that queued it, whose handler
// calls DeliverReplies.
#pragma once

#include <condition_variable>
#include <atomic>
#include <deque>
#include <memory>
#include <functional>
#include <mutex>
#include <thread>

#include "app/messages/httpurl.h"
#include "app/messages/remindmessenger.h"
#include "platform/base/wintypes.h"
#include "platform/window/winuser.h"

// Posted (no parameters) to the reply window when replies are waiting.
constexpr UINT kTextMessageReplyMessage = WM_APP + 0x3310;

class CServiceMessenger : public CReminderMessenger {
 public:
  // `enabled` tells whether text messages are on at the moment of a
  // request; `replyWindow` names the window told of replies (read when a
  // request is queued). Where the service is is read from the registry
  // as requests are queued: once a batch (BeginBatch), and anew for what
  // reply handlers queue.
  CServiceMessenger(std::function<bool()> enabled, std::function<HWND()> replyWindow);
  // Waits for the request being made (bounded by its time-outs, or ended
  // at once after FinishQueued stopped it); queued ones are dropped.
  ~CServiceMessenger() override;

  void SendTextMessage(const CString& userName, const CString& password, const CString& phone, const CString& text,
                       Accepted accepted, Unanswered unanswered) override;
  void SendTextMessageNotingTry(const CString& userName, const CString& password, const CString& phone,
                                const CString& text, Accepted accepted, Unanswered unanswered, Going going) override;
  void AfterQueued(std::function<void()> then) override;
  void CancelTextMessage(const CString& userName, const CString& password, int identifier, ReplyHandler done) override;
  void CancelTextMessageBehindOthers(const CString& userName, const CString& password, int identifier,
                                     ReplyHandler done) override;
  void BeginBatch() override;
  void DeliverReplies() override;
  void FinishQueued(std::uint64_t deadline) override;
  void DropQueuedBehindOthers() override;

  // Requests queued or being made whose reply has not been delivered.
  int Outstanding();

 private:
  struct Job {
    std::function<CString(CHttpUrl&)> request;  // runs on the worker; none: only `then`
    Accepted accepted;                          // runs on the worker after an answer
    Unanswered unanswered;                      // runs where it is made or left out, without one
    Going going;                                // runs on the worker as the request connects
    std::function<void()> then;                 // runs on the worker, after the requests before it
    SmsServiceSettings service;
    HWND replyWindow = nullptr;
    ReplyHandler done;  // runs on the window thread
    CString reply;
    unsigned batch = 0;  // 0: none
    bool behind = false;  // waits in m_behind
  };
  void Queue(Job job);
  void Work();
  // Queued behind every other request (CancelTextMessageBehindOthers).
  void QueueBehind(Job job);
  // DeliverReplies, handing none over once `deadline` has passed.
  void DeliverRepliesUntil(std::uint64_t deadline);

  std::function<bool()> m_enabled;
  std::function<HWND()> m_replyWindow;
  // m_lock guards the two queues, m_outstanding, m_failedBatch and m_stopping.
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<Job> m_waiting, m_answered;
  std::deque<Job> m_behind;  // made only while m_waiting is empty
  int m_outstanding = 0;
  bool m_making = false;  // the worker is making a request
  std::condition_variable m_idle;  // the queue emptied and nothing is being made
  unsigned m_batch = 0;        // the batch requests are queued in now (window thread)
  // Where the service is, as read for the first request of batch
  // m_serviceBatch (window thread): a tick's thousand texts read it once.
  // Read again for each batch and for what reply handlers queue.
  SmsServiceSettings m_batchService;
  unsigned m_serviceBatch = 0;
  unsigned m_failedBatch = 0;  // the last batch a request of which got no answer
  bool m_stopping = false;
  // Set when the exit's time is up: ends the request being made.
  std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
  std::thread m_worker;
};
