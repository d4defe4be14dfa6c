// Where the minute timer hands the text messages of reminders that fall
// due. The text-message client implements it; while the main frame has
// none, reminders fire with pop-up and sound only.
//
// Requests never hold the window thread: they are queued, made elsewhere,
// and a reply comes back to the window thread when it is there.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/base/cstring.h"

class CReminderMessenger {
 public:
  // Runs on the window thread with the service's reply ("0" on success,
  // empty when no answer came).
  using ReplyHandler = std::function<void(const CString& reply)>;

  virtual ~CReminderMessenger() = default;
  // The requests queued from here to the next call are one tick's: once one
  // of them gets no answer (no connection, a time-out, an error status),
  // the rest of them are dropped, each handler getting an empty reply, so
  // a service that hangs costs a tick one time-out, not one per reminder.
  // The texts among them are told so (Unanswered) and stay owed.
  virtual void BeginBatch() {}
  // Runs once the service answered a text (whatever the answer: it has
  // the text), on the thread that made the request and before the next
  // request is made: the note of what was texted, so that a kill a moment
  // later texts it again at most once. A request that got no answer is
  // not noted: a session after a kill texts it again.
  using Accepted = std::function<void()>;
  // Runs once a text got no answer, on the thread that made it or left it
  // out: `mayHaveArrived` when the service may have it all the same (the
  // request timed out, or its connection broke or was stopped, with no
  // status back); false when it certainly has not (an error status, no
  // connection, left out with its batch or at the exit). Such a text is
  // still owed.
  using Unanswered = std::function<void(bool mayHaveArrived)>;
  // An immediate message; its reply is not looked at.
  virtual void SendTextMessage(const CString& userName, const CString& password, const CString& phone,
                               const CString& text, Accepted accepted, Unanswered unanswered) = 0;
  // Runs as a text's request goes out: once its connection to the service
  // is made, before any of its bytes go, on the thread that makes it. From
  // then on the service may have it. Not run for a text never made or
  // never connected.
  using Going = std::function<void()>;
  // SendTextMessage, telling `going` as the request goes out. A messenger
  // that makes no connection of its own (a stand-in) tells it as the text
  // is handed to it.
  virtual void SendTextMessageNotingTry(const CString& userName, const CString& password, const CString& phone,
                                        const CString& text, Accepted accepted, Unanswered unanswered, Going going) {
    if (going) going();
    SendTextMessage(userName, password, phone, text, std::move(accepted), std::move(unanswered));
  }
  // Runs `then` once every request queued before it has ended (answered,
  // unanswered or left out with its tick's batch), on the thread that makes
  // them and before the next one is made. A messenger that makes its
  // requests at once runs it at once. Not run when the requests before it
  // are dropped (the exit's time is up, the messenger goes away).
  virtual void AfterQueued(std::function<void()> then) { then(); }
  // Withdraws the scheduled messages that carry `identifier` (a reminder
  // id); `done` gets the reply.
  virtual void CancelTextMessage(const CString& userName, const CString& password, int identifier,
                                 ReplyHandler done) = 0;
  // The same, made only while no other request waits, those queued after
  // it too: the withdrawals of sends no reminder wants, which may be
  // thousands, never hold back a tick's texts. AfterQueued does not wait
  // for them; FinishQueued does.
  virtual void CancelTextMessageBehindOthers(const CString& userName, const CString& password, int identifier,
                                             ReplyHandler done) {
    CancelTextMessage(userName, password, identifier, std::move(done));
  }
  // Hands the replies that have come in to their handlers; the main frame
  // calls it when told that replies are waiting.
  virtual void DeliverReplies() {}
  // Before the program ends: makes the requests still queued (a batch
  // still stops at its first unanswered one) and hands their replies over.
  // The exit pass leaves what the minute timer reached to the timer's own
  // sends, so the queue goes first; but the exit is bounded: at `deadline`
  // (a pv::Clock tick count) the request being made is stopped and the
  // rest are dropped, their handlers getting an empty reply (the texts
  // among them were not accepted: the timer leaves them owed to the next
  // session). Replies not handed over by then are dropped unhandled: what
  // they would have noted or marked is left to the next session.
  virtual void FinishQueued(std::uint64_t deadline) { (void)deadline; }
  // The exit: the withdrawals queued behind the others and not made yet
  // are dropped, their handlers getting an empty reply. The exit's pass
  // asks for what is still unwanted after its own hand-overs.
  virtual void DropQueuedBehindOthers() {}
};

// The text of a reminder's message: its content, then the user's suffix
// between the full-width lenticular brackets 【 and 】.
inline CString ReminderMessageText(const CString& content, const CString& suffix) {
  return content + u"\u3010" + suffix + u"\u3011";
}
