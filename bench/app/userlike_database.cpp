#include "bench/app/userlike_database.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "bench/app/bench_data.h"
#include "platform/base/utf.h"

namespace appbench {

namespace {

// One statement prepared once and stepped for each row.
class Insert {
 public:
  Insert(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
  ~Insert() { sqlite3_finalize(m_stmt); }
  Insert(const Insert&) = delete;
  Insert& operator=(const Insert&) = delete;
  Insert& Int(int column, int value) {
    sqlite3_bind_int(m_stmt, column, value);
    return *this;
  }
  Insert& Real(int column, double value) {
    sqlite3_bind_double(m_stmt, column, value);
    return *this;
  }
  Insert& Text(int column, const std::string& value) {
    sqlite3_bind_text(m_stmt, column, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
  }
  void Step() {
    sqlite3_step(m_stmt);
    sqlite3_reset(m_stmt);
  }

 private:
  sqlite3_stmt* m_stmt = nullptr;
};

// About 400 characters of a completed task's notes, different per task
// (the file keeps text in UTF-16: 800 bytes).
std::string DetailText(int task) {
  std::string text = "Notes of task " + std::to_string(task) + ": ";
  while (text.size() < 400) text += "what was done, who came, what it cost and what is left to do; ";
  return text;
}

// What users write in a task's people (at most 30 characters), place (20)
// and brief (255): the realistic texts vary from task to task; the full
// ones are cut to each column's limit, the brief 250-255 characters.
const char* const kPeople[] = {"Anna Weber",         "Tom Baker, Li Wei", "Jürgen Groß",
                               "Maria Rossi",        "Sophie Martin",     "Ahmed Khan, Eva Berg",
                               "Jan Novák, Tom Baker", "Li Wei"};
const char* const kPlaces[] = {"Office", "Room 3.12", "Client site, Berlin", "Home", "Town hall", "Café am Markt"};
const char* const kBriefs[] = {
    "Bring the signed contract and last year's figures.",
    "Call before ten; the invoice is still open.",
    "Check the draft with the team, then send it to the client by Friday.",
    "Order paper and toner for the printer.",
    "Meet at the entrance; parking is behind the building, ask for the key.",
    "Agenda: budget, schedule, open questions from the last meeting.",
};

template <std::size_t N>
const char* Pick(const char* const (&texts)[N], int taid) {
  return texts[static_cast<std::size_t>(taid) % N];
}

// `text` cut to `units` UTF-16 code units (the column's size), never inside
// a UTF-8 sequence; every text here is within the basic plane.
std::string CutToUnits(const std::string& text, std::size_t units) {
  std::size_t bytes = 0, counted = 0;
  while (bytes < text.size() && counted < units) {
    const auto lead = static_cast<unsigned char>(text[bytes]);
    bytes += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    ++counted;
  }
  return text.substr(0, bytes);
}

// Texts repeated until `units` long, then cut there.
std::string Filled(std::string text, const std::string& more, std::size_t units) {
  while (pv::Utf8ToUtf16(text).size() < units) text += more;
  return CutToUnits(text, units);
}

struct TaskTexts {
  std::string people, place, brief;
};

TaskTexts TextsOf(int taid, UserTexts kind) {
  const std::string n = std::to_string(taid);
  TaskTexts t{Pick(kPeople, taid), Pick(kPlaces, taid), Pick(kBriefs, taid)};
  t.brief.append(" (").append(n).append(")");
  if (kind == UserTexts::Full) {
    std::string people(", "), place(" "), brief(" ");
    people += Pick(kPeople, taid + 1);
    place += n;
    brief += Pick(kBriefs, taid + 1);
    t.people = Filled(t.people, people, 30);
    t.place = Filled(t.place, place, 20);
    t.brief = Filled(t.brief, brief, static_cast<std::size_t>(250 + taid % 6));
  }
  return t;
}

}  // namespace

// Openings and names of the titles that repeat, per language.
// clang-format off
const char* const kOpenings[][4] = {
    {"Meeting with ", "Call ", "Visit ", "Quote for "},
    {"Besprechung mit ", "Rückruf ", "Termin bei ", "Angebot für "},
    {"会议 ", "回电 ", "拜访 ", "报价 "},
};
const char* const kNames[][30] = {
    {"Smith", "Johnson", "Williams", "Brown", "Jones", "Miller", "Davis", "García", "Rodriguez", "Wilson",
     "Martinez", "Anderson", "Taylor", "Thomas", "Hernández", "Moore", "Martin", "Jackson", "Thompson", "White",
     "López", "Lee", "González", "Harris", "Clark", "Lewis", "Robinson", "Walker", "Pérez", "Hall"},
    {"Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker", "Schulz", "Hoffmann",
     "Schäfer", "Koch", "Bauer", "Richter", "Klein", "Wolf", "Schröder", "Neumann", "Schwarz", "Zimmermann",
     "Braun", "Krüger", "Hofmann", "Hartmann", "Lange", "Schmitt", "Werner", "Schmitz", "Krause", "Meißner"},
    {"张伟", "王芳", "李娜", "刘洋", "陈静", "杨磊", "赵敏", "黄强", "周杰", "吴刚",
     "徐丽", "孙涛", "胡军", "朱琳", "高峰", "林洁", "何勇", "郭敏", "马超", "罗斌",
     "梁红", "宋佳", "郑凯", "谢婷", "韩雪", "唐亮", "冯涛", "于洋", "董平", "Wang Wei"},
};
// clang-format on

std::string UserLikeTitle(int taid, TitleLanguage language, TitleShape shape) {
  if (shape != TitleShape::TaskNumber) {
    // The task's picks from a mix of its id (the three independent).
    std::uint64_t h = static_cast<std::uint64_t>(taid) + 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    h ^= h >> 31;
    const auto k = static_cast<std::size_t>(language);
    const std::uint64_t numbers = shape == TitleShape::About1200 ? 10 : 240;
    return std::string(kOpenings[k][h % 4]) + kNames[k][(h >> 16) % 30] + " " + std::to_string(1 + (h >> 32) % numbers);
  }
  const std::string title = "Task " + std::to_string(taid);
  switch (language) {
    case TitleLanguage::German: return title + " mit Müller";
    case TitleLanguage::Chinese: return "会议 " + title;
    default: return title;
  }
}

namespace {

// A flagged reminder's text as users write them: German, Czech and Chinese
// texts that repeat, two of them differing only in case.
std::string FlaggedText(int n) {
  const std::string k = std::to_string(1 + n % 240);
  switch (n % 6) {
    case 0:
      return UserLikeTitle(n, TitleLanguage::German, TitleShape::About1200);
    case 1:
      return "Schůzka s Dvořákem " + k;
    case 2:
      return UserLikeTitle(n, TitleLanguage::Chinese, TitleShape::About1200);
    case 3:
      return "Zavolat Procházkovi " + k;
    case 4:
      return "Call back about task " + k;
    default:
      return "CALL BACK ABOUT TASK " + k;
  }
}

}  // namespace

std::string MakeUserLikeDatabase(int tasks, UserLikeOptions options) {
  // Tasks dated over eight years before the file's "now" and a little after.
  const double today = static_cast<DATE>(COleDateTime::GetCurrentTime());
  const double firstDay = today - 8 * 365;
  auto taskDay = [&](int i) { return static_cast<double>(static_cast<long long>(firstDay) + i % (8 * 365 + 60)); };
  std::string folder = MakeWorksAndTasks("app-bench-userlike", 2010, 10, taskDay, tasks, tasks / 10);
  sqlite3* db = RawOpen(folder + "/qty.tgd");
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  {
    Insert detail(db, "insert into DETAILS (no1,taid,detail) values (1,?,?)");
    Insert file(db, "insert into FILES (filename,extendionname,taid) values (?,?,?)");
    Insert remind(db,
                  "insert into REMIND (content,RemindDate,RemindTime,NumberOfTimes,separation,taid,executenumber,"
                  "message,sendnumber,effect,submitted) values (?,?,?,?,?,?,-1,?,0,?,0)");
    Insert money(db, "insert into FINANCIAL (fiid,Item,income,expenditure,remarks,taid) values (?,?,?,?,?,?)");
    Insert texts(db, "update task set tasktitle=?,personnel=?,place=?,brief=? where taid=?");
    int fiid = 0;
    const int count = BenchSize(tasks);
    const int flagged = BenchSize(options.flaggedReminders);
    int reminders = 0;
    for (int taid = 1; taid <= count; ++taid) {
      const TaskTexts t = TextsOf(taid, options.texts);
      texts.Text(1, UserLikeTitle(taid, options.titles, options.shape))
          .Text(2, t.people)
          .Text(3, t.place)
          .Text(4, t.brief);
      texts.Int(5, taid).Step();
      const bool completed = taid % 2 == 0;  // as MakeWorksAndTasks types them
      if (completed) {
        detail.Int(1, taid).Text(2, DetailText(taid)).Step();
        const std::string task = std::to_string(taid);
        money.Int(1, ++fiid).Text(2, "Fee for task " + task).Real(3, 10 + taid % 90).Real(4, 0);
        money.Text(5, "paid by transfer").Int(6, taid).Step();
        money.Int(1, ++fiid).Text(2, "Travel for task " + task).Real(3, 0).Real(4, 3 + taid % 40);
        money.Text(5, "receipt kept").Int(6, taid).Step();
      } else {
        // Nine in ten reminders are past and were switched off by earlier
        // starts; of the live ones, one in four is a daily or weekly series.
        const bool live = taid % 20 == 1;
        const double day = live ? today + (taid / 20) % 30 : taskDay(taid);
        const int times = live && (taid / 20) % 4 == 0 ? 3 : 0;
        const int step = times == 3 ? 8 + (taid / 80) % 2 : -1;
        const bool flaggedOne = ++reminders <= flagged;
        remind.Text(1, flaggedOne ? FlaggedText(reminders) : "Remember task " + std::to_string(taid))
            .Real(2, day)
            .Real(3, (9 * 60 + taid % 480) / 1440.0)
            .Int(4, times)
            .Int(5, step)
            .Int(6, taid)
            .Int(7, flaggedOne ? -1 : 0)
            .Int(8, live ? -1 : 0)
            .Step();
      }
      if (taid % 5 == 0) file.Text(1, "attachment " + std::to_string(taid)).Text(2, "pdf").Int(3, taid).Step();
    }
    // More flagged reminders than scheduled tasks: one-time ones of the
    // tasks' days, past and switched off, spread over the scheduled tasks.
    const int scheduled = count / 2;
    for (int i = 0; scheduled > 0 && reminders < flagged; ++i, ++reminders) {
      const int taid = 2 * (i % scheduled) + 1;
      remind.Text(1, FlaggedText(reminders + 1))
          .Real(2, static_cast<double>(static_cast<long long>(firstDay) + (taid + i) % (8 * 365 - 1)))
          .Real(3, (8 * 60 + i % 600) / 1440.0)
          .Int(4, 0)
          .Int(5, -1)
          .Int(6, taid)
          .Int(7, -1)
          .Int(8, 0)
          .Step();
    }
    // One task with a long account.
    for (int i = 0; i < BenchSize(1000); ++i)
      money.Int(1, ++fiid).Text(2, "Item " + std::to_string(i)).Real(3, i % 7).Real(4, i % 5).Text(5, "").Int(
          6, kLongAccountTask).Step();
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db);
  return folder;
}

std::string CopyDatabaseFolder(const std::string& folder, const char* suffix) {
  const std::string copy = folder + suffix;
  const std::string cmd = "rm -rf '" + copy + "' && mkdir -p '" + copy + "'";
  if (std::system(cmd.c_str()) != 0) return "";
  sqlite3* from = RawOpen(folder + "/qty.tgd");
  sqlite3* to = nullptr;
  bool copied = sqlite3_open_v2((copy + "/qty.tgd").c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                nullptr) == SQLITE_OK;
  if (copied) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    copied = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    copied = sqlite3_backup_finish(backup) == SQLITE_OK && copied;
  }
  sqlite3_close_v2(to);
  sqlite3_close_v2(from);
  return copied ? copy : "";
}

}  // namespace appbench
