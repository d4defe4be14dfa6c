// The application's side of today's reminder list, as the program keeps it,
// for tests that run the minute timer without the application: the list,
// its day, whether it must be built again, and the store it is read from.
#pragma once

#include <functional>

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
  // As the application builds it: with `tellLater` set (the frame's timer
  // runs), what the build could not read, and the rows it left out, are
  // handed to it, a list not read whole staying due; else told at once.
  void BuildTodayReminders(const COleDateTime& now) override {
    if (!tellLater) {
      AppendTodayReminders(store_, now, list_);
      return;
    }
    CString leftOut, unread;
    const bool whole = AppendTodayReminders(store_, now, list_, &leftOut, &unread);
    if (!whole) {
      dirty_ = true;
      leftOut.Empty();
    }
    tellLater(unread);
    tellLater(leftOut);
  }
  std::function<void(const CString&)> tellLater;
  CDataStore& DataStore() override { return store_; }

 private:
  CArray<RemindSTR> list_;
  COleDateTime date_;
  bool dirty_ = false;
  CDataStore store_;
};

}  // namespace listownertest
