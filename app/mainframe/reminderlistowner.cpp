/*
 * Finds the running application's reminder list and fills it at start, passing on what went wrong.
 */
#include "app/mainframe/reminderlistowner.h"

#include <initializer_list>

#include "app/mainframe/remindtimer.h"
#include "platform/framework/afxapp.h"
#include "platform/system/msgbox.h"

// The cast gives null both without an application and for one that does not implement the
// interface.
CReminderListOwner* ReminderListOwner() { return dynamic_cast<CReminderListOwner*>(AfxGetApp()); }

void BuildStartReminders(CReminderListOwner& owner, const COleDateTime& now, CReminderTimer* timer) {
  CString leftOut, unread;
  const bool whole = AppendTodayReminders(owner.DataStore(), now, owner.RemindList(), &leftOut, &unread);
  if (!whole) owner.RemindDirty() = true;
  if (timer && !whole) leftOut.Empty();
  for (const CString* text : {&unread, &leftOut}) {
    if (text->IsEmpty()) continue;
    if (timer) timer->TellLater(*text);
    else ::MessageBoxExW(nullptr, text->GetString(), u"Prompt", MB_OK | MB_ICONEXCLAMATION, 1033);
  }
}
