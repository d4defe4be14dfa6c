// A database like a user's after years, for the start-up pairs, the count
// form and the enquiry: works and tasks as MakeWorksAndTasks makes them
// (even tasks completed, odd ones scheduled), and beside them what years of use leave behind: a detail text
// of about 400 characters per completed task, an attachment row per fifth
// task, a reminder per scheduled task (most of them long past and switched
// off, the rest today's and future ones, some of them daily or weekly
// series), two income/expenditure rows per completed task (an item and a
// remark of a few words each), and 1,000 such rows on one task. Every
// task has people, a place and a brief as users write them (UserTexts), and
// titles in the language asked for (TitleLanguage). At 10^5 tasks the file
// is about 88 MiB with realistic texts.
#pragma once

#include <string>

namespace appbench {

// How long the tasks' people, place and brief are.
enum class UserTexts {
  Realistic,  // a name or two, a room or a town, a brief of one sentence (30-90 characters)
  Full,       // each near its column's limit: people 30, place 20, brief 250-255 of 255
};

// The language of the tasks' titles; each keeps "Task N" in it, so an
// enquiry of "Task" lists every task and "Task 1" a tenth of them.
enum class TitleLanguage {
  English,  // "Task N"
  German,   // "Task N mit Müller": letters outside ASCII at the end
  Chinese,  // "会议 Task N": CJK letters first
};

// How the tasks' titles recur. Titles people write repeat: an opening
// ("Besprechung mit ", "Meeting with ", "会议 "), a name and a number, in
// the language of TitleLanguage; these hold no "Task" (every one holds a
// space).
enum class TitleShape {
  TaskNumber,  // each title its own, as TitleLanguage says
  About1200,   // a number of ten: about 1,200 distinct titles, each about 80 times at 10^5
  About29000,  // a number of 240: about 29,000 distinct titles
};

struct UserLikeOptions {
  UserTexts texts = UserTexts::Realistic;
  TitleLanguage titles = TitleLanguage::English;
  TitleShape shape = TitleShape::TaskNumber;
  // Reminders flagged for a text message, as years of use leave them: the
  // ticks texted them (the rows stay pending) and no exit handed them over.
  // The scheduled tasks' reminders are flagged first, then one-time
  // reminders long past and switched off are added on scheduled tasks up
  // to this many. 0: none flagged.
  int flaggedReminders = 0;
};

// A fresh program folder (see FreshFolder) whose database holds `tasks`
// tasks and a tenth as many works, and the rows above.
std::string MakeUserLikeDatabase(int tasks, UserLikeOptions options = {});

// Task `taid`'s title in `language` and `shape`, as the database holds it (UTF-8).
std::string UserLikeTitle(int taid, TitleLanguage language, TitleShape shape = TitleShape::TaskNumber);

// A copy of the database of `folder` in a folder of its own, named after it
// with `suffix` (emptied first), for another process to start on while this
// one holds the first; "" when it could not be made.
std::string CopyDatabaseFolder(const std::string& folder, const char* suffix);

// The task that holds the 1,000 extra income/expenditure rows (completed).
constexpr int kLongAccountTask = 2;

}  // namespace appbench
