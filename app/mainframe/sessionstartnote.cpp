#include "app/mainframe/sessionstartnote.h"

#include "app/data/datastore.h"
#include "app/mainframe/remindtimer.h"
#include "app/messages/messagesettings.h"
#include "app/messages/submitpending.h"
#include "platform/system/files.h"

void CSessionStartNote::Leave(CDataStore& store, const COleDateTime& start) {
  if (start.GetStatus() != COleDateTime::valid || store.FileMadeAtOpen()) return;
  const bool fileThere = store.IsOpen() || PathFileExistsW(store.m_databasePath.GetString());
  if (!fileThere) return;
  // As the frame will read them: with texts off nothing is owed to anyone.
  const CMessageSettings messages = CMessageSettings::Load();
  if (messages.m_useMessage == 0 || messages.m_userName.IsEmpty() || messages.m_userPwd.IsEmpty()) return;
  // Open, the notes are whose the first use says (a copy takes its own);
  // held, they are the file's as its header names them.
  const CScheduledMessages& notes = store.IsOpen() ? m_notes.emplace(store)
                                                   : m_notes.emplace(store.m_databasePath, store.IdentityInFile());
  m_foundFired = notes.TicksFiredThrough();
  m_foundReached = notes.TicksReached();
  const COleDateTime before = start - COleDateTimeSpan(0, 0, 0, 1);
  COleDateTime reached = before;
  m_fired = before;
  // An earlier session's note that a start now would still take over keeps
  // what it owes; this start's span follows on from it.
  if (m_foundFired && CReminderTimer::OwedUntil(*m_foundFired, m_foundReached, start)) {
    m_fired = *m_foundFired;
    if (m_foundReached && reached < *m_foundReached) reached = *m_foundReached;
  }
  m_reached = reached;
  notes.NoteTicksFiredThrough(m_fired, m_reached);
  KeepNotesNow();
}

void CSessionStartNote::PutBack() {
  if (!m_notes) return;
  if (m_foundFired) m_notes->NoteTicksFiredThrough(*m_foundFired, m_foundReached);
  else m_notes->ForgetTicks();
  m_notes.reset();
}

CSessionStartNote::~CSessionStartNote() {
  if (!m_notes) return;
  // The start reached here: what fell due while it waited is owed, for as
  // long as a killed session's last tick leaves it owed.
  const COleDateTime now = COleDateTime::GetCurrentTime();
  if (now.GetStatus() == COleDateTime::valid && m_reached < now) {
    m_notes->NoteTicksFiredThrough(m_fired, now);
    KeepNotesNow();
  }
}
