// What the work tree's commands store: a new work under its placeholder
// name, a work's name as the user typed it, and a work removed with
// everything that hangs on it.
//
// Each runs in one transaction through the data store; a database error is
// shown there (under "Prompt") and nothing changes. Callers change their
// trees only after a call succeeded.
#pragma once

#include <optional>
#include <vector>

#include "platform/base/cstring.h"

class CDataStore;
class COleDateTime;

// The name a new work carries until the user names it, stored in plain text.
inline constexpr const char16_t* kWorkNamePlaceholder = u"Enter work name";

// Inserts a work of `worktype` (1-3) started at `start` (whole seconds)
// under the placeholder name. Its tid; 0 on failure.
int InsertPlaceholderWork(CDataStore& store, int worktype, const COleDateTime& start);

// Stores `typed` (as typed: not trimmed) as the name of work `tid`,
// enciphered under the key of the work's start time. False when the work
// is missing or the database refused.
bool StoreWorkName(CDataStore& store, int tid, const CString& typed);

// Deletes work `tid`, every one of its tasks (whatever a tree filter shows)
// and their attachments, details, reminders, statistics and income and
// expenditure rows, all or nothing. Other works, placeholder ones too, stay.
// With `reminders`: the ids of the reminders of those tasks, read just
// before; none told when they could not be read.
bool DeleteWorkWithTasks(CDataStore& store, int tid, std::optional<std::vector<int>>* reminders = nullptr);
