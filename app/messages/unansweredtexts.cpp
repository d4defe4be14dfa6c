/*
 * Keeps an entry for a queued text under a serial number, in a mutex-guarded map shared with the
 * callbacks handed out. Queued adds the entry, and its callbacks later erase it or mark it owed.
 * TakeOwed moves owed entries out, merged by reminder; the caller queues them again with their
 * arrivals, or returns them through GiveBack.
 */
#include "app/messages/unansweredtexts.h"

#include <algorithm>
#include <utility>

CUnansweredTexts::Callbacks CUnansweredTexts::Queued(int rid, const COleDateTime& when,
                                                     CReminderMessenger::Accepted answered, int arrivals) {
  unsigned long long serial = 0;
  {
    std::lock_guard<std::mutex> hold(m_texts->lock);
    serial = ++m_texts->serial;
    m_texts->bySerial.emplace(serial, Text{rid, when, false, arrivals});
  }
  // They hold the texts, not this object: the messenger's thread may answer
  // after the session that queued it has gone.
  auto noted = std::make_shared<CReminderMessenger::Accepted>(std::move(answered));
  Callbacks callbacks;
  // `answered` runs before the lock is taken, so it may call back into this object; until it
  // returns, Earliest still counts the text.
  callbacks.accepted = [texts = m_texts, serial, noted] {
    if (*noted) (*noted)();
    std::lock_guard<std::mutex> hold(texts->lock);
    texts->bySerial.erase(serial);
  };
  callbacks.unanswered = [texts = m_texts, serial, noted](bool mayHaveArrived) {
    {
      std::lock_guard<std::mutex> hold(texts->lock);
      const auto text = texts->bySerial.find(serial);
      // The entry is gone once accepted, given up or taken by TakeOwed; a late answer then changes
      // nothing.
      if (text == texts->bySerial.end()) return;
      if (mayHaveArrived) ++text->second.arrivals;
      // With one earlier arrival, a time-out makes 2 and gives the text up; an error status leaves
      // 1 and the text owed.
      if (text->second.arrivals < kMaxArrivals) {
        text->second.owed = true;
        return;
      }
      texts->bySerial.erase(text);
    }
    // Given up: noted as texted, as the service may have sent it twice, so
    // that no later try, nor a later session, sends it a third time.
    if (*noted) (*noted)();
  };
  return callbacks;
}

std::optional<COleDateTime> CUnansweredTexts::Earliest() const {
  std::lock_guard<std::mutex> hold(m_texts->lock);
  std::optional<COleDateTime> earliest;
  for (const auto& [serial, text] : m_texts->bySerial)
    if (!earliest || text.when < *earliest) earliest = text.when;
  return earliest;
}

bool CUnansweredTexts::AnyOwed(const COleDateTime& through) const {
  std::lock_guard<std::mutex> hold(m_texts->lock);
  for (const auto& [serial, text] : m_texts->bySerial)
    if (text.owed && !(through < text.when)) return true;
  return false;
}

bool CUnansweredTexts::Pending(int rid, const COleDateTime& when) const {
  std::lock_guard<std::mutex> hold(m_texts->lock);
  for (const auto& [serial, text] : m_texts->bySerial)
    if (!text.owed && text.rid == rid && text.when == when) return true;
  return false;
}

std::map<int, CUnansweredTexts::Owed> CUnansweredTexts::TakeOwed(const COleDateTime& through, bool onlyNeverHad) {
  std::lock_guard<std::mutex> hold(m_texts->lock);
  std::map<int, Owed> owed;
  for (auto it = m_texts->bySerial.begin(); it != m_texts->bySerial.end();) {
    const Text& text = it->second;
    // Entries under way stay, as their callbacks still look them up by serial.
    if (!text.owed || through < text.when || (onlyNeverHad && text.arrivals > 0)) {
      ++it;
      continue;
    }
    // One owed at 9:00 with 1 arrival and one at 8:00 with 0 merge into earliest 8:00, arrivals 1,
    // while `each` keeps both counts.
    auto [at, added] = owed.emplace(text.rid, Owed{text.when, text.arrivals, {}});
    if (!added) {
      if (text.when < at->second.earliest) at->second.earliest = text.when;
      if (at->second.arrivals < text.arrivals) at->second.arrivals = text.arrivals;
    }
    auto& each = at->second.each;
    const auto same = std::find_if(each.begin(), each.end(), [&](const auto& e) { return e.first == text.when; });
    if (same == each.end()) each.emplace_back(text.when, text.arrivals);
    else if (same->second < text.arrivals) same->second = text.arrivals;
    // Erased last, because `text` refers into this entry.
    it = m_texts->bySerial.erase(it);
  }
  // Entries were met in serial order, not by moment.
  for (auto& [rid, text] : owed)
    std::stable_sort(text.each.begin(), text.each.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  return owed;
}

void CUnansweredTexts::GiveBack(const std::map<int, Owed>& owed) {
  std::lock_guard<std::mutex> hold(m_texts->lock);
  for (const auto& [rid, text] : owed) {
    if (text.each.empty()) {
      // A fresh serial keeps callbacks of the earlier try from touching this entry.
      m_texts->bySerial.emplace(++m_texts->serial, Text{rid, text.earliest, true, text.arrivals});
      continue;
    }
    for (const auto& [when, arrivals] : text.each)
      m_texts->bySerial.emplace(++m_texts->serial, Text{rid, when, true, arrivals});
  }
}
