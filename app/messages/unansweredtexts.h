// The texts a session queued (a tick's, or those a start owed after a
// kill) that the service has not answered yet. A text is queued on the
// window thread and answered on the messenger's; one that never gets an
// answer (still queued or in flight when the exit's time is up, dropped
// with its batch, refused) is still owed, and the exit leaves it to the
// next session as a kill does.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "app/messages/remindmessenger.h"
#include "platform/base/oledatetime.h"

class CUnansweredTexts {
 public:
  // Notes the text of reminder `rid`'s occurrence at `when` as queued; the
  // callback returned runs `answered` and ends the note, and is to be
  // handed to the messenger with the text.
  CReminderMessenger::Accepted Queued(int rid, const COleDateTime& when, CReminderMessenger::Accepted answered);
  // The earliest occurrence whose text is still unanswered, among those
  // from `since` on (older ones are forgotten: no session takes them over).
  std::optional<COleDateTime> Earliest(const COleDateTime& since);

 private:
  struct Texts {
    std::mutex lock;
    std::multimap<COleDateTime, int> byWhen;  // occurrence -> reminder id
  };
  std::shared_ptr<Texts> m_texts = std::make_shared<Texts>();
};
