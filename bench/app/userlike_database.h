// A database like a user's after years, for the start-up pairs, the count
// form and the enquiry: works and tasks as MakeWorksAndTasks makes them
// (even tasks completed, odd ones scheduled), and beside them what years of use leave behind: a detail text
// of about 400 characters per completed task, an attachment row per fifth
// task, a reminder per scheduled task (most of them long past and switched
// off, the rest today's and future ones, some of them daily or weekly
// series), two income/expenditure rows per completed task (an item and a
// remark of a few words each), and 1,000 such rows on one task. At 10^5
// tasks the file is about 61 MiB.
#pragma once

#include <string>

namespace appbench {

// A fresh program folder (see FreshFolder) whose database holds `tasks`
// tasks and a tenth as many works, and the rows above.
std::string MakeUserLikeDatabase(int tasks);

// A copy of the database of `folder` in a folder of its own, named after it
// with `suffix` (emptied first), for another process to start on while this
// one holds the first; "" when it could not be made.
std::string CopyDatabaseFolder(const std::string& folder, const char* suffix);

// The task that holds the 1,000 extra income/expenditure rows (completed).
constexpr int kLongAccountTask = 2;

}  // namespace appbench
