#include "app/messages/unansweredtexts.h"

#include <utility>

CReminderMessenger::Accepted CUnansweredTexts::Queued(int rid, const COleDateTime& when,
                                                      CReminderMessenger::Accepted answered) {
  {
    std::lock_guard<std::mutex> hold(m_texts->lock);
    m_texts->byWhen.emplace(when, rid);
  }
  // Holds the texts, not this object: the messenger's thread may answer
  // after the session that queued it has gone.
  return [texts = m_texts, rid, when, answered = std::move(answered)] {
    if (answered) answered();
    std::lock_guard<std::mutex> hold(texts->lock);
    const auto [first, last] = texts->byWhen.equal_range(when);
    for (auto it = first; it != last; ++it)
      if (it->second == rid) {
        texts->byWhen.erase(it);
        break;
      }
  };
}

std::optional<COleDateTime> CUnansweredTexts::Earliest(const COleDateTime& since) {
  std::lock_guard<std::mutex> hold(m_texts->lock);
  m_texts->byWhen.erase(m_texts->byWhen.begin(), m_texts->byWhen.lower_bound(since));
  if (m_texts->byWhen.empty()) return std::nullopt;
  return m_texts->byWhen.begin()->first;
}
