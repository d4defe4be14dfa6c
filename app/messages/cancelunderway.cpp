/*
 * A cancel in progress is a ledger entry written by the constructor and erased by the destructor,
 * so it stays behind when the process ends without running the destructor. LeftByProcessesGone
 * parses such entries back and Settled erases one by id. Writer and parser share one format: three
 * fields parted by single spaces.
 */
#include "app/messages/cancelunderway.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "app/messages/notestamp.h"
#include "app/messages/textledger.h"

namespace {

CString MarksSection(const CString& notesSection) { return notesSection + u"-cancelling"; }

// Gives 0 for text that is not a plain number, which callers treat as no id. Nine digits at most,
// 999999999, fit an int.
int NumberIn(std::u16string_view text) {
  if (text.empty() || text.size() > 9) return 0;
  int n = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return 0;
    n = n * 10 + (c - u'0');
  }
  return n;
}

// Whether the process that made a mark may still be making its cancel: it
// is this one, or it runs.
bool MayStillRun(int pid) {
  // Zero and negative values address process groups in kill, so they must not reach it.
  if (pid <= 0) return false;
  if (pid == static_cast<int>(::getpid())) return true;
  // Signal 0 only tests for existence, and EPERM means the process exists but belongs to another
  // user. A process id since reused also counts as running, so its mark waits.
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

CCancelUnderWay::CCancelUnderWay(const CString& notesSection, const ReminderFingerprint& reminder,
                                 const COleDateTime& stands)
    : m_section(MarksSection(notesSection)) {
  m_name.Format(u"%d", reminder.rid);
  CString text;
  // With neither digest nor moment, process 4211 writes "4211 - -".
  text.Format(u"%d %s %s", static_cast<int>(::getpid()), reminder.digest.IsEmpty() ? u"-" : reminder.digest.GetString(),
              stands.GetStatus() == COleDateTime::valid ? NoteStampOf(stands).GetString() : u"-");
  CTextLedger::Set(m_section, m_name, text);
}

CCancelUnderWay::~CCancelUnderWay() { CTextLedger::Erase(m_section, m_name); }

std::vector<CCancelUnderWay::Left> CCancelUnderWay::LeftByProcessesGone(const CString& notesSection) {
  std::vector<Left> left;
  for (const CTextLedger::Entry& entry : CTextLedger::Entries(MarksSection(notesSection))) {
    const std::u16string_view text(entry.text.GetString(), static_cast<std::size_t>(entry.text.GetLength()));
    const std::size_t first = text.find(u' '), second = first == text.npos ? text.npos : text.find(u' ', first + 1);
    if (second == text.npos) continue;
    const int rid = NumberIn(std::u16string_view(entry.name.GetString(), entry.name.GetLength()));
    // An unreadable process id becomes 0 and counts as gone, so its cancel is still reported.
    if (rid <= 0 || MayStillRun(NumberIn(text.substr(0, first)))) continue;
    Left cancel;
    cancel.reminder.rid = rid;
    const std::u16string_view digest = text.substr(first + 1, second - first - 1);
    if (digest != u"-") cancel.reminder.digest = CString(digest);
    cancel.stands = NoteMomentOf(text.substr(second + 1));
    left.push_back(cancel);
  }
  return left;
}

void CCancelUnderWay::Settled(const CString& notesSection, int rid) {
  CString name;
  name.Format(u"%d", rid);
  CTextLedger::Erase(MarksSection(notesSection), name);
}
