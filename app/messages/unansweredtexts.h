// The texts a session queued (a tick's, those a start owed after a kill,
// and those tried again) that the service has not taken yet. A text is
// queued on the window thread and answered on the messenger's; one that
// gets no answer (refused with an error status, no connection, a time-out,
// dropped with its batch or at the exit) is still owed: the session tries
// it again, and what is owed at its end is left to the next session.
//
// A text whose request may have reached the service without an answer (it
// timed out) may have been sent: tried until it is answered, it could go
// many times. So a text is given up once two of its tries may have
// reached the service, and noted as texted (as an answer notes it), so
// that no later session sends it a third time; those the service
// certainly never had (an error status, no connection, never made) are
// tried until one is answered.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "app/messages/remindmessenger.h"
#include "platform/base/oledatetime.h"

class CUnansweredTexts {
 public:
  // Tries that may have reached the service after which a text is given up.
  static constexpr int kMaxArrivals = 2;

  // What the messenger is handed with a text.
  struct Callbacks {
    CReminderMessenger::Accepted accepted;
    CReminderMessenger::Unanswered unanswered;
  };
  // Notes the text of reminder `rid`'s occurrence at `when` as queued,
  // `arrivals` earlier tries of it having possibly reached the service.
  // `accepted` runs `answered` and ends the note; `unanswered` marks the
  // text as owed, to be tried again, or gives it up (running `answered`).
  Callbacks Queued(int rid, const COleDateTime& when, CReminderMessenger::Accepted answered, int arrivals = 0);
  // The earliest occurrence whose text has not been taken, queued or owed;
  // none when every text was (or was given up).
  std::optional<COleDateTime> Earliest() const;
  // Whether a text of an occurrence up to `through` got no answer and
  // waits to be tried again.
  bool AnyOwed(const COleDateTime& through) const;
  // Whether a text of reminder `rid`'s occurrence at `when` is queued or
  // under way: another of it would go beside it, and the first one given
  // up (two tries that may have arrived) forgets the count the other
  // needs. Its answer notes it; no answer leaves it owed.
  bool Pending(int rid, const COleDateTime& when) const;

  // A reminder's texts to be tried again: its earliest occurrence owed and
  // how many tries of them may have reached the service; and each
  // occurrence owed with its own count, oldest first.
  struct Owed {
    COleDateTime earliest;
    int arrivals = 0;
    std::vector<std::pair<COleDateTime, int>> each;
  };
  // Takes the texts of occurrences up to `through` that got no answer out,
  // by reminder id, to be queued again (through Queued). With
  // `onlyNeverHad`, only the texts no try of which may have reached the
  // service.
  std::map<int, Owed> TakeOwed(const COleDateTime& through, bool onlyNeverHad = false);
  // Puts texts TakeOwed took back, owed still: their try could not be made
  // (the rows could not be read), and they are not taken yet.
  void GiveBack(const std::map<int, Owed>& owed);

 private:
  struct Text {
    int rid = 0;
    COleDateTime when;
    bool owed = false;  // its try ended without an answer
    int arrivals = 0;
  };
  struct Texts {
    mutable std::mutex lock;
    std::map<unsigned long long, Text> bySerial;
    unsigned long long serial = 0;
  };
  std::shared_ptr<Texts> m_texts = std::make_shared<Texts>();
};
