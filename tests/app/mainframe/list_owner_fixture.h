// The application's side of today's reminder list, as the program keeps it,
// for tests that run the minute timer without the application: the list,
// its day, whether it must be built again, and the store it is read from.
#pragma once

#include "app/data/datastore.h"
#include "app/mainframe/reminderlistowner.h"
#include "app/reminders/remind.h"
#include "platform/framework/afxapp.h"

namespace listownertest {

class ListApp : public CWinApp, public CReminderListOwner {
 public:
  ListApp() : CWinApp(u"Pravenor") {}
  CArray<RemindSTR>& RemindList() override { return list_; }
  COleDateTime& RemindListDate() override { return date_; }
  bool& RemindDirty() override { return dirty_; }
  void BuildTodayReminders(const COleDateTime& now) override { AppendTodayReminders(store_, now, list_); }
  CDataStore& DataStore() override { return store_; }

 private:
  CArray<RemindSTR> list_;
  COleDateTime date_;
  bool dirty_ = false;
  CDataStore store_;
};

}  // namespace listownertest
