#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/data/des.h"
#include "platform/base/clock.h"
#include "app/mainframe/mainframe.h"
#include "app/messages/messageids.h"
#include "app/mainframe/ribbonids.h"
#include "app/pravenorapp.h"
#include "app/views/forms.h"
#include "platform/window/test_input.h"
#include "store_fixture.h"
#include "tests/support/child_deadline.h"
#include "tests/support/fixture_reset.h"
#include "tests/support/read_only_path.h"
#include "tests/support/session_holder.h"
#include "tests/support/temp_home.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/toolbar.h"

using storetest::Narrow;
using storetest::ProgramFolder;
using storetest::RawDb;

namespace {

// The registry (settings) goes to a temporary folder too.
using ConfigFolder = pvtest::SettingsFolder;

// Puts a work (name enciphered), a placeholder work, a task and a reminder
// due today into a new database in the program folder.
void Prefill() {
  CDataStore store;
  ASSERT_EQ(store.OpenDatabase(), 1);
  COleDateTime start(2013, 3, 26, 9, 30, 0);
  CDES des;
  CString cipher = des.TransformText(u"Kitchen garden", GetWorkNameKey(start), 0);
  ASSERT_EQ(store.InsertAndGetMaxId(u"insert into things (workname,worktype,starttime) values (?,2,?)",
                                    u"select max(tid) from things",
                                    {CDataStore::TextValue(cipher), _variant_t(DATE(start), VT_DATE)}),
            1);
  ASSERT_EQ(store.InsertAndGetMaxId(u"insert into things (workname,worktype,starttime) values "
                                    u"('Enter work name',1,#2013-03-27 10:00:00#)",
                                    u"select max(tid) from things"),
            2);
  ASSERT_EQ(store.InsertAndGetMaxId(u"insert into task (tasktitle,tid,tasktype,tasktime) values "
                                    u"('Sow the beans',1,2,#2013-04-02#)",
                                    u"select max(taid) from task"),
            1);
  COleDateTime today = COleDateTime::GetCurrentTime();
  CString remind;
  remind.Format(
      u"insert into remind (content,RemindDate,RemindTime,NumberOfTimes,separation,taid,executenumber,"
      u"message,sendnumber,effect,submitted) values ('Water them',#%s#,#23:59:00#,0,0,1,-1,0,0,1,0)",
      today.Format(u"%Y-%m-%d").GetString());
  ASSERT_EQ(store.InsertAndGetMaxId(remind, u"select max(rid) from remind"), 1);
}

// Every path under `folder` with its kind and, for files, what they hold.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    std::string line = e.path().string();
    if (e.is_regular_file()) {
      std::ifstream in(e.path());
      line += " = " + std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    } else {
      line += "/";
    }
    out.push_back(line);
  }
  std::sort(out.begin(), out.end());
  return out;
}

int DocumentCount(CWinApp& app, const char16_t* docName) {
  int count = 0;
  POSITION pos = app.GetFirstDocTemplatePosition();
  while (pos) {
    CDocTemplate* t = app.GetNextDocTemplate(pos);
    CString name;
    t->GetDocString(name, CDocTemplate::docName);
    if (name != docName) continue;
    POSITION d = t->GetFirstDocPosition();
    while (d) {
      t->GetNextDoc(d);
      ++count;
    }
  }
  return count;
}

class AppTest : public ::testing::Test {
 protected:
  AppTest() : config_(folder_.Path()) {}
  ~AppTest() override {
    if (app_.m_pMainWnd && app_.m_pMainWnd->m_hWnd) app_.m_pMainWnd->DestroyWindow();
    AfxDeleteTempMaps();  // what the message loop's idle time would free
  }
  BOOL Start() {
    AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
    if (!app_.InitApplication()) return FALSE;
    return app_.InitInstance();
  }
  CMainFrame& Frame() { return *static_cast<CMainFrame*>(app_.m_pMainWnd); }

  ProgramFolder folder_;
  ConfigFolder config_;
  pv::MessageBoxRecorder boxes_;
  CPravenorApp app_;
};

TEST(ProgramRun, AHeadlessStartLoadsNoHttpDisplaySoundOrBusLibrary) {
  // Each is opened on first use (the first HTTP session; a display or a
  // sound; a desktop tray icon); a headless start-up needs none. The loader's own log names
  // every library it loads.
  ProgramFolder folder;
  const std::string log = folder.Path() + "/loader.txt";
  std::string cmd = "PRAVENOR_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LD_DEBUG=libs XDG_CONFIG_HOME='" +
                    folder.Path() + "' PRAVENOR_HOME='" + folder.Path() + "' '" + PRAVENOR_EXECUTABLE +
                    "' --exit-after-start-up > '" + log + "' 2>&1";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(log);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_NE(text.find("libsqlite3.so"), std::string::npos) << "no loader log";
  for (const char* library : {"libcurl.so", "libSDL2", "libasound.so", "libpulse.so", "libdbus-1.so"})
    EXPECT_EQ(text.find(library), std::string::npos) << library;
}

TEST(ProgramRun, OnADisplayWithoutItsLibraryTheProgramSaysWhyAndStops) {
  // A library of that name that is no library stands first on the search
  // path: the display's library cannot be loaded, and the program must not
  // run on unseen. Headless, it is never asked for.
  ProgramFolder folder;
  const std::string libs = folder.Path() + "/libs";
  ASSERT_EQ(std::system(("mkdir -p '" + libs + "' && : > '" + libs + "/libSDL2-2.0.so.0'").c_str()), 0);
  struct Case {
    const char* environment;
    int exitCode;
    const char* said;  // on stderr ("" for nothing in particular)
  };
  const Case cases[] = {
      {"PRAVENOR_HEADLESS= DISPLAY=:97", 1, "no display: cannot load libSDL2-2.0.so.0"},
      {"PRAVENOR_HEADLESS=1 DISPLAY=:97", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment);
    const std::string log = folder.Path() + "/stderr.txt";
    std::string cmd = std::string(c.environment) + " LD_LIBRARY_PATH='" + libs + "' XDG_CONFIG_HOME='" + folder.Path() +
                      "' PRAVENOR_HOME='" + folder.Path() + "' '" + PRAVENOR_EXECUTABLE +
                      "' --exit-after-start-up > /dev/null 2> '" + log + "'";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(c.said), std::string::npos) << text;
    if (c.exitCode != 0) {
      EXPECT_NE(text.find("the main window cannot be shown"), std::string::npos) << text;
    }
  }
}

// A display number nothing serves here: no X socket nor lock of it.
std::string UnservedDisplay() {
  for (int n = 55; n < 200; ++n) {
    const std::string number = std::to_string(n);
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + number) && !std::filesystem::exists("/tmp/.X" + number + "-lock"))
      return ":" + number;
  }
  return "";
}

TEST(ProgramRun, WhereNoWindowCanBeShownTheProgramSaysWhyAndEndsBeforeMakingAnything) {
  // Over a connection without a display, or with one that is not there: no
  // headless run was asked for, so the program must not run unseen, nor
  // leave a database or settings behind as if it had.
  const std::string display = UnservedDisplay();
  ASSERT_FALSE(display.empty());
  struct Case {
    std::string environment;
    std::string said;
  };
  const Case cases[] = {
      {"-u DISPLAY -u WAYLAND_DISPLAY", "no display is set"},
      {"-u WAYLAND_DISPLAY DISPLAY=" + display, "the display " + display + " could not be opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment);
    pvtest::TempFolder folder("pv_no_display");
    const std::string data = folder.File("data");
    const std::string config = folder.File("config");
    const std::string log = folder.File("stderr.txt");
    ASSERT_TRUE(std::filesystem::create_directory(data));
    // The display's libraries keep a few allocations for the process's life.
    const std::string cmd = "env -u PRAVENOR_HEADLESS -u SDL_VIDEODRIVER " + c.environment + " LSAN_OPTIONS=suppressions='" +
                            PRAVENOR_DESKTOP_LSAN_SUPPRESSIONS + "' XDG_CONFIG_HOME='" + config + "' PRAVENOR_HOME='" +
                            data + "' '" + PRAVENOR_EXECUTABLE + "' > /dev/null 2> '" + log + "'";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("pravenor: " + c.said), std::string::npos) << text;
    EXPECT_NE(text.find("the main window cannot be shown"), std::string::npos) << text;
    EXPECT_TRUE(std::filesystem::is_empty(data));
    EXPECT_FALSE(std::filesystem::exists(config));
  }
}

// The program started headless on a folder a running session holds (a
// process of this test's): it says so once on stderr and ends before it
// makes the database; once the holder was killed (nothing of it cleaned
// up), a start goes on as always.
TEST(ProgramRun, ASecondStartOnAFolderInUseSaysSoOnceAndEnds) {
  ProgramFolder folder;
  pvtest::SessionHolder running(folder.Database() + ".lock");
  ASSERT_TRUE(running.Holding());
  const std::string log = folder.Path() + "/stderr.txt";
  const std::string cmd = "PRAVENOR_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME='" +
                          folder.Path() + "' PRAVENOR_HOME='" + folder.Path() + "' '" + PRAVENOR_EXECUTABLE +
                          "' --exit-after-start-up > /dev/null 2> '" + log + "'";
  struct Case {
    bool holderRuns;
    int exitCode;
    int toldTimes;
    bool databaseMade;
  };
  for (const Case& c : {Case{true, 1, 1, false}, Case{false, 0, 0, true}}) {
    SCOPED_TRACE(c.holderRuns ? "the holder runs" : "the holder was killed");
    if (!c.holderRuns) running.End(SIGKILL);
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int told = 0;
    for (std::size_t at = text.find("Pravenor is already running"); at != std::string::npos;
         at = text.find("Pravenor is already running", at + 1))
      ++told;
    EXPECT_EQ(told, c.toldTimes) << text;
    EXPECT_EQ(std::filesystem::exists(folder.Database()), c.databaseMade);
  }
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A file with the organiser's tables and a flagged one-time reminder that
// fell due yesterday, started and ended headless. The program's own file has
// the finished reminder switched off by the start; another program's (no
// application id, as a rebuild through the command-line shell leaves one)
// is left byte for byte, nothing beside it.
TEST(ProgramRun, AStartAndExitWriteNothingIntoAnotherProgramsFile) {
  struct Case {
    const char* what;
    const char* header;  // what the file's header is made to say ("": as made)
    const char* effect;  // after the run (a stored true reads -1)
    bool unchanged;
  };
  const Case cases[] = {
      {"the program's own file", "", "0", false},
      {"another program's file", "PRAGMA journal_mode=DELETE; PRAGMA application_id=0", "-1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFolder folder;
    {
      CDataStore store;
      ASSERT_EQ(store.OpenDatabase(), 1);
      const COleDateTime yesterday = COleDateTime::GetCurrentTime() - COleDateTimeSpan(1, 0, 0, 0);
      CString remind;
      remind.Format(u"insert into remind (content,RemindDate,RemindTime,NumberOfTimes,separation,taid,executenumber,"
                    u"message,sendnumber,effect,submitted) values ('Call back',#%s#,#09:00:00#,0,0,1,-1,1,0,1,0)",
                    yesterday.Format(u"%Y-%m-%d").GetString());
      ASSERT_EQ(store.InsertAndGetMaxId(remind, u"select max(rid) from remind"), 1);
    }
    if (*c.header) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open_v2(folder.Database().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
      EXPECT_EQ(sqlite3_exec(db, c.header, nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close_v2(db);
    }
    const std::string before = FileBytes(folder.Database());
    const std::string log = folder.Path() + "/stderr.txt";
    const std::string cmd = "PRAVENOR_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME='" +
                            folder.Path() + "/config' PRAVENOR_HOME='" + folder.Path() + "' '" + PRAVENOR_EXECUTABLE +
                            "' --exit-after-start-up > /dev/null 2> '" + log + "'";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << FileBytes(log);
    EXPECT_EQ(FileBytes(log).find("[message box]"), std::string::npos) << FileBytes(log);
    EXPECT_EQ(RawDb(folder.Database()).One("select effect from remind where rid=1"), c.effect);
    EXPECT_EQ(FileBytes(folder.Database()) == before, c.unchanged) << before.size() << " bytes before";
    if (c.unchanged) {
      for (const char* side : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(std::filesystem::exists(folder.Database() + side)) << side;
    }
  }
}

}  // namespace

// In process: the start that finds the folder held shows one box, and
// neither opens the database nor makes a main window. Once the holder is
// gone the start goes on, and it holds the folder in its turn.
TEST_F(AppTest, AStartOnAFolderARunningSessionHoldsShowsOneBoxAndNoWindow) {
  const std::string lockPath = folder_.Database() + ".lock";
  {
    pvtest::SessionHolder running(lockPath);
    ASSERT_TRUE(running.Holding());
    EXPECT_FALSE(Start());
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    const std::string text = pv::Utf16ToUtf8(boxes_.Last().text);
    EXPECT_NE(text.find("Pravenor is already running"), std::string::npos) << text;
    EXPECT_NE(text.find(folder_.Database()), std::string::npos) << text;
    // The running session's window may be hidden: the box says where.
    EXPECT_NE(text.find("its icon in the notification area shows it"), std::string::npos) << text;
    EXPECT_EQ(app_.m_pMainWnd, nullptr);
    EXPECT_FALSE(app_.m_dataStore.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(folder_.Database()));
  }
  boxes_.Clear();
  ASSERT_TRUE(Start());
  EXPECT_TRUE(boxes_.Shown().empty());
  EXPECT_TRUE(app_.m_dataStore.IsOpen());
  pvtest::SessionHolder next(lockPath);
  EXPECT_FALSE(next.Holding()) << "another process could take the folder of a running session";
}

// Counts the opens of a folder itself (not of what is in it) from its
// making on.
class FolderOpens {
 public:
  explicit FolderOpens(const std::string& folder)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
        watch_(fd_ >= 0 ? ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN) : -1) {}
  ~FolderOpens() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Watching() const { return watch_ >= 0; }
  int Count() {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
      for (char* at = buffer; at < buffer + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(at);
        if (e->wd == watch_ && (e->mask & IN_OPEN) && e->len == 0) ++opens_;
        at += sizeof(inotify_event) + e->len;
      }
    return opens_;
  }

 private:
  int fd_;
  int watch_;
  int opens_ = 0;
};

// Two starts at the same moment each take the lock file first and the
// folder only after it: one that finds the file held by the other never
// touches the folder, which the other is about to lock (had it taken the
// folder meanwhile, the other would fail on it and both would end). The
// other start is a process holding the lock file alone.
TEST_F(AppTest, AStartThatFindsTheLockFileHeldLeavesTheFolderToTheStartHoldingIt) {
  struct Case {
    bool fileHeld;
    bool starts;
    bool folderOpened;
  };
  for (const Case& c : {Case{true, false, false}, Case{false, true, true}}) {
    SCOPED_TRACE(c.fileHeld ? "the lock file held by another start" : "nothing held");
    std::optional<pvtest::SessionHolder> other;
    if (c.fileHeld) {
      other.emplace(folder_.Database() + ".lock");
      ASSERT_TRUE(other->Holding());
    }
    FolderOpens opens(folder_.Path());
    ASSERT_TRUE(opens.Watching());
    EXPECT_EQ(Start(), c.starts ? TRUE : FALSE);
    EXPECT_EQ(opens.Count() > 0, c.folderOpened) << opens.Count() << " opens of the folder";
  }
}

TEST_F(AppTest, FirstStartInAnEmptyFolder) {
  ASSERT_TRUE(Start());
  EXPECT_TRUE(boxes_.Shown().empty());
  ASSERT_NE(app_.m_pMainWnd, nullptr);
  EXPECT_TRUE(app_.m_pMainWnd->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)));
  EXPECT_TRUE(app_.m_pMainWnd->IsWindowVisible());
  AfxIdleOnce();  // the frame's title is set at idle time
  CString title;
  app_.m_pMainWnd->GetWindowText(title);
  EXPECT_EQ(Narrow(title), "Pravenor");
  EXPECT_TRUE(app_.m_dataStore.IsOpen());
  // The window carries the program's own icon, and its ribbon (in place of
  // menus) offers the program's commands: the task forms, count, enquiry,
  // the tree filters, the text messages and the About box.
  EXPECT_NE(app_.m_pMainWnd->GetIcon(TRUE), nullptr);
  EXPECT_EQ(app_.m_pMainWnd->GetMenu(), nullptr);
  CTKToolBar* menuBar = Frame().GetCommandBars()->GetMenuBar();
  ASSERT_NE(menuBar, nullptr);
  EXPECT_TRUE(menuBar->IsRibbonBar());
  for (UINT id : {UINT{ID_NEW_COMPLETED}, UINT{ID_NEW_SCHEDULED}, UINT{ID_OPEN_COUNT}, UINT{ID_OPEN_ENQUIRY},
                  UINT{ID_TREE_FILTER_25}, UINT{ID_TREE_FILTER_23}, UINT{ID_TREE_FILTER_24}, UINT{ID_MESSAGE_SETUP},
                  UINT{ID_HELP_ABOUT}})
    EXPECT_NE(menuBar->GetControls()->FindControl(TKControlType::Plain, static_cast<int>(id), FALSE, TRUE), nullptr)
        << id;

  // The four document types, in order, with their document strings.
  const char* expected[] = {
      "\nCompleted\nnCompleted\n\n\nMDI.Document\nPravenor Document",
      "\nScheduled\nnScheduled\n\n\nMDI.Document\nMy Document",
      "\nEnquiry\nEnquiry\n\n\nMDI.Document\nPravenor Document",
      "\nCount\nnCount\n\n\nMDI.Document\nPravenor Document",
  };
  std::vector<std::string> strings;
  POSITION pos = app_.GetFirstDocTemplatePosition();
  while (pos) strings.push_back(Narrow(app_.GetNextDocTemplate(pos)->m_strDocStrings));
  EXPECT_EQ(strings, std::vector<std::string>(std::begin(expected), std::end(expected)));

  // The root and the three kinds; the date tree's root alone.
  EXPECT_EQ(Frame().WorkTree().GetCount(), 4u);
  EXPECT_EQ(Frame().DateTree().GetCount(), 1u);
  EXPECT_EQ(app_.m_remindList.GetSize(), 0);
  EXPECT_EQ(Frame().ActiveTree(), CFrameState::Tree::kWork);
  EXPECT_EQ(Frame().CurrentWorkId(), 0);

  RawDb raw(folder_.Database());
  EXPECT_EQ(raw.One("select count(*) from sqlite_master where type='table' and name not like 'sqlite%'"), "8");
}

TEST_F(AppTest, StartUpFillsTreesAndTodaysRemindersFromTheFile) {
  // The reminder is due at 23:59 today: the start must come before it.
  pv::FakeClockScope clock(2026, 3, 10, 12, 0, 0);
  Prefill();
  ASSERT_TRUE(Start());
  EXPECT_TRUE(boxes_.Shown().empty());
  // The placeholder work is left out: the kind "Affairs of Life" holds the
  // one work with its task.
  CCaptionTree& works = Frame().WorkTree();
  HTREEITEM life = works.GetNextSiblingItem(works.GetChildItem(works.GetRootItem()));
  ASSERT_NE(life, nullptr);
  HTREEITEM work = works.GetChildItem(life);
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(Narrow(works.GetItemText(work)), "Kitchen garden");
  EXPECT_EQ(works.GetNextSiblingItem(work), nullptr);
  EXPECT_EQ(Narrow(works.GetItemText(works.GetChildItem(work))), "Sow the beans");
  CDateTree& dates = Frame().DateTree();
  HTREEITEM day = dates.GetChildItem(dates.GetChildItem(dates.GetChildItem(dates.GetRootItem())));
  ASSERT_NE(day, nullptr);
  EXPECT_EQ(Narrow(dates.GetItemText(dates.GetChildItem(day))), "Kitchen garden.Sow the beans");
  ASSERT_EQ(app_.m_remindList.GetSize(), 1);
  EXPECT_EQ(Narrow(app_.m_remindList[0].content), "Water them");
  EXPECT_EQ(app_.m_remindList[0].occurrence.GetHour(), 23);
  EXPECT_EQ(app_.m_remindListDate.GetDay(), COleDateTime::GetCurrentTime().GetDay());
}

TEST(AppStartUp, WithoutADatabaseOneMessageAndTheWindowStillOpens) {
  ProgramFolder folder;
  ConfigFolder config(folder.Path());
  // A file that cannot be opened (the start that cannot make one ends).
  std::ofstream(folder.Database()) << "this is not a database file, only some text that is long enough";
  pv::MessageBoxRecorder boxes;
  CPravenorApp app;
  AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
  ASSERT_TRUE(app.InitApplication());
  ASSERT_TRUE(app.InitInstance());
  EXPECT_FALSE(app.m_dataStore.IsOpen());
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_NE(pv::Utf16ToUtf8(boxes.Last().text).find("not a database or is damaged"), std::string::npos);
  EXPECT_TRUE(app.m_pMainWnd->IsWindowVisible());
  app.OnOpenCount();  // the window works without the database
  EXPECT_EQ(DocumentCount(app, u"Count"), 1);
  EXPECT_EQ(boxes.Shown().size(), 1u);
  app.m_pMainWnd->DestroyWindow();
  AfxDeleteTempMaps();
}

// A data folder that cannot hold the database: missing and not to be made,
// something else at its name, or one that takes no file. The start says
// which folder and the system's reason (not the name the file is built
// under) in one box and ends before the window is made, leaving nothing
// behind; a missing folder whose parent may be written is made and used.
// Root, whom no mode stops, gets its read-only folders from the immutable
// attribute, refused with "Operation not permitted".
TEST(AppStartUp, ADataFolderThatCannotHoldTheDatabaseIsNamedAndTheStartEnds) {
  const std::string refused = std::strerror(::geteuid() == 0 ? EPERM : EACCES);
  struct Case {
    const char* what;
    std::function<void(const std::string& base)> prepare;
    const char* data;  // the data folder, under the case's own folder
    const char* told;  // after "The data folder '<data>' "; nullptr: the start goes on
    std::string reason;
    const char* readOnly;  // made read-only for the case (nullptr: none)
  };
  const Case cases[] = {
      {"missing, its parent may be written", [](const std::string&) {}, "data", nullptr, "", nullptr},
      {"missing, its parent too", [](const std::string&) {}, "no/data", "does not exist and could not be made",
       std::strerror(ENOENT), nullptr},
      {"missing, a file in its parent's place",
       [](const std::string& base) { std::ofstream(base + "/file") << "kept"; }, "file/data",
       "does not exist and could not be made", std::strerror(ENOTDIR), nullptr},
      {"a file in its place", [](const std::string& base) { std::ofstream(base + "/data") << "kept"; }, "data",
       "is not a folder", std::strerror(ENOTDIR), nullptr},
      {"missing in a read-only parent",
       [](const std::string& base) { ASSERT_EQ(::mkdir((base + "/locked").c_str(), 0755), 0); }, "locked/data",
       "does not exist and could not be made", refused, "locked"},
      {"a read-only folder", [](const std::string& base) { ASSERT_EQ(::mkdir((base + "/data").c_str(), 0755), 0); },
       "data", "cannot be written", refused, "data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pvtest::TempFolder base("pv-data-folder");
    ConfigFolder config(base.File("config"));
    ASSERT_NO_FATAL_FAILURE(c.prepare(base.path()));
    const std::string data = base.File(c.data);
    std::optional<pvtest::ReadOnlyForTest> readOnly;
    if (c.readOnly) {
      readOnly.emplace(base.File(c.readOnly));
      // The read-only cases come last: the others have run.
      if (!readOnly->Made()) GTEST_SKIP() << "no way to make a folder read-only here";
    }
    const auto before = FolderEntries(base.path());
    pvtest::EnvScope home("PRAVENOR_HOME", data);
    pv::MessageBoxRecorder boxes;
    CPravenorApp app;
    AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
    ASSERT_TRUE(app.InitApplication());
    const BOOL started = app.InitInstance();
    if (!c.told) {
      EXPECT_TRUE(started);
      EXPECT_TRUE(boxes.Shown().empty());
      EXPECT_TRUE(std::filesystem::is_directory(data));
      EXPECT_TRUE(app.m_dataStore.IsOpen());
      EXPECT_TRUE(std::filesystem::exists(data + "/qty.tgd"));
      if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
      AfxDeleteTempMaps();
      continue;
    }
    EXPECT_FALSE(started);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_FALSE(app.m_dataStore.IsOpen());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const std::string text = pv::Utf16ToUtf8(boxes.Last().text);
    EXPECT_NE(text.find("The data folder '" + data + "' " + c.told + " (" + c.reason + ")."), std::string::npos)
        << text;
    EXPECT_NE(text.find("this start ends"), std::string::npos) << text;
    EXPECT_EQ(text.find(".new"), std::string::npos) << text;
    EXPECT_EQ(FolderEntries(base.path()), before) << "the start left something behind";
    AfxDeleteTempMaps();
  }
}

// Another program holds the file's write lock at the start: a session
// that went on would read and save nothing and show no reminder, even once
// the lock is gone. The start asks the user to wait for the other program
// (Retry, asked again while it still holds the file) or to end (Cancel,
// the default), and runs with its data once the file is free.
TEST(AppStartUp, ADatabaseAnotherProgramHoldsIsWaitedForOrTheStartEnds) {
  struct Case {
    const char* name;
    std::vector<int> answers;  // the answers to the boxes, in order; the file is let go before the last
    bool runs;
  };
  const Case cases[] = {
      {"retried while held, then once let go", {IDRETRY, IDRETRY}, true},
      {"cancelled", {IDCANCEL}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pv::FakeClockScope clock(2026, 3, 10, 12, 0, 0);
    ProgramFolder folder;
    ConfigFolder config(folder.Path());
    Prefill();
    const std::string before = RawDb(folder.Database()).One("select group_concat(rid) from remind");
    storetest::LockingProcess other(folder.Database(), 120000);
    std::vector<pv::MessageBoxRequest> shown;
    pv::MessageBoxSink previous = pv::SetMessageBoxSink([&](const pv::MessageBoxRequest& box) {
      shown.push_back(box);
      if (shown.size() == c.answers.size()) other.End();
      return shown.size() <= c.answers.size() ? c.answers[shown.size() - 1] : IDCANCEL;
    });
    CPravenorApp app;
    AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
    ASSERT_TRUE(app.InitApplication());
    const BOOL started = app.InitInstance();
    pv::SetMessageBoxSink(std::move(previous));
    ASSERT_EQ(shown.size(), c.answers.size());
    for (const auto& box : shown) {
      EXPECT_NE(pv::Utf16ToUtf8(box.text).find("is locked by another program"), std::string::npos)
          << pv::Utf16ToUtf8(box.text);
      EXPECT_EQ(box.Buttons(), static_cast<UINT>(MB_RETRYCANCEL));
      EXPECT_EQ(pv::MessageBoxDefaultAnswer(box.type), IDCANCEL);
    }
    EXPECT_EQ(started, c.runs ? TRUE : FALSE);
    if (c.runs) {
      ASSERT_NE(app.m_pMainWnd, nullptr);
      EXPECT_TRUE(app.m_pMainWnd->IsWindowVisible());
      CCaptionTree& works = static_cast<CMainFrame*>(app.m_pMainWnd)->WorkTree();
      HTREEITEM life = works.GetNextSiblingItem(works.GetChildItem(works.GetRootItem()));
      ASSERT_NE(life, nullptr);
      ASSERT_NE(works.GetChildItem(life), nullptr);
      EXPECT_EQ(Narrow(works.GetItemText(works.GetChildItem(life))), "Kitchen garden");
      ASSERT_EQ(app.m_remindList.GetSize(), 1);
      EXPECT_EQ(Narrow(app.m_remindList[0].content), "Water them");
      app.m_pMainWnd->DestroyWindow();
      AfxDeleteTempMaps();
    } else {
      EXPECT_EQ(app.m_pMainWnd, nullptr);
    }
    EXPECT_EQ(RawDb(folder.Database()).One("select group_concat(rid) from remind"), before);
  }
}

TEST_F(AppTest, TaskCommandsRefusePlaceholderAndAskForAWorkFromTheDateTreeOrWithoutACurrentWork) {
  Prefill();  // work 1 is stored
  ASSERT_TRUE(Start());
  std::vector<std::u16string> debugLines;
  auto oldSink = pv::SetDebugOutputSink([&](std::u16string_view s) { debugLines.emplace_back(s); });
  struct Case {
    const char* what;
    const char16_t* itemText;
    CFrameState::Tree activeTree;
    bool openExisting;
    bool scheduled;
    int opened;           // new documents of the command's type
    bool refused;         // the placeholder box
    int choosers;         // work choosers shown (the user cancels each with Escape)
    int currentWork = 1;  // the frame's current work id (1 is stored)
  };
  using enum CFrameState::Tree;
  const Case cases[] = {
      {"placeholder refused", u"Enter work name", kWork, false, false, 0, true, 0},
      {"other case is a name", u"Enter Work Name", kWork, false, false, 1, false, 0},
      {"placeholder refused before the chooser", u"Enter work name", kDate, true, true, 0, true, 0},
      {"date tree: chooser, cancelled", u"Garden", kDate, false, true, 0, false, 1},
      {"date tree, existing task: no chooser", u"Garden", kDate, true, true, 1, false, 0},
      {"work tree: no chooser", u"Garden", kWork, false, true, 1, false, 0},
      {"work tree without a current work: chooser", u"", kWork, false, false, 0, false, 1, 0},
      {"work tree, current work deleted: chooser", u"Garden", kWork, false, true, 0, false, 1, 99},
      {"work tree, existing task: no chooser", u"Garden", kWork, true, false, 1, false, 0, 0},
  };
  // Counts the dialogs created (the chooser is the only one these commands make).
  static int dialogsCreated = 0;
  HHOOK hook = SetWindowsHookExW(
      WH_CBT,
      [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
        WCHAR name[32] = {};
        // A form view is a child of the dialog class too: only top-level
        // dialogs count.
        const auto* cbt = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
        if (code == HCBT_CREATEWND && GetClassNameW(reinterpret_cast<HWND>(wParam), name, 32) &&
            std::u16string(name) == u"#32770" && !(cbt->lpcs->style & WS_CHILD))
          ++dialogsCreated;
        return CallNextHookEx(nullptr, code, wParam, lParam);
      },
      nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  for (const auto& c : cases) {
    boxes_.Clear();
    debugLines.clear();
    dialogsCreated = 0;
    const int dryBefore = pv::test::DryCancelCount();
    // The user's answer to a chooser: Escape. Left unread when none is shown.
    if (c.choosers) pv::test::KeyPress(VK_ESCAPE);
    Frame().SetCurrentWorkText(c.itemText);
    Frame().SetCurrentWorkId(c.currentWork);
    Frame().SetActiveTree(c.activeTree);
    app_.m_openExistingTask = c.openExisting;
    const char16_t* type = c.scheduled ? u"Scheduled" : u"Completed";
    int before = DocumentCount(app_, type);
    if (c.scheduled) app_.OnNewScheduledTask();
    else app_.OnNewCompletedTask();
    app_.m_openExistingTask = false;
    EXPECT_EQ(DocumentCount(app_, type) - before, c.opened) << c.what;
    EXPECT_EQ(dialogsCreated, c.choosers) << c.what;
    // Cancelled by the Escape, not by a test loop that ran out of input.
    EXPECT_EQ(pv::test::DryCancelCount(), dryBefore) << c.what;
    if (c.refused) {
      ASSERT_EQ(boxes_.Shown().size(), 1u) << c.what;
      EXPECT_EQ(boxes_.Last().text,
                u"Work Name cannot be\u201CEnter Work Name\u201D,Click\u201CModify\u201DButton to modify name");
      EXPECT_EQ(boxes_.Last().caption, u"Prompt");
      EXPECT_EQ(boxes_.Last().Icon(), MB_ICONEXCLAMATION);
      EXPECT_EQ(boxes_.Last().owner, nullptr);
    } else {
      EXPECT_TRUE(boxes_.Shown().empty()) << c.what;
    }
    // Nothing of the current work goes to the debug output (or stderr).
    EXPECT_TRUE(debugLines.empty()) << c.what;
  }
  UnhookWindowsHookEx(hook);
  pv::SetDebugOutputSink(oldSink);

  // Count opens a new form every time; the enquiry form on request.
  app_.OnOpenCount();
  app_.OnOpenCount();
  EXPECT_EQ(DocumentCount(app_, u"Count"), 2);
  app_.OpenEnquiryView();
  EXPECT_EQ(DocumentCount(app_, u"Enquiry"), 1);
  // The commands reach the object through its message map.
  EXPECT_TRUE(app_.OnCmdMsg(38, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(DocumentCount(app_, u"Count"), 3);
}

// The build installs the user's manual beside the program, where Help >
// Manual opens it: the manual as written, whole.
TEST(ProgramRun, TheManualIsInstalledBesideTheProgram) {
  const std::string program = PRAVENOR_EXECUTABLE;
  const std::string manual = program.substr(0, program.rfind('/')) + "/Manual.txt";
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string installed = read(manual);
  ASSERT_FALSE(installed.empty()) << manual;
  EXPECT_EQ(installed, read(PRAVENOR_MANUAL_SOURCE));
  // The parts a user looks for.
  for (const char* part : {"Works", "Tasks", "Attachments", "Income and expenditure", "Reminders and pop-ups",
                           "Text messages", "Enquiry", "Count", "The ribbon", "The tree panes", "Looks and skins",
                           "The notification area", "Where your data and settings live"})
    EXPECT_NE(installed.find(part), std::string::npos) << part;
}

TEST(ProgramRun, HeadlessStartUpAndCleanExit) {
  ProgramFolder folder;
  std::string cmd = "PRAVENOR_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME='" +
                    folder.Path() + "' PRAVENOR_HOME='" + folder.Path() + "' '" + PRAVENOR_EXECUTABLE +
                    "' --exit-after-start-up > '" + folder.Path() + "/out.txt' 2>&1";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  RawDb raw(folder.Database());
  EXPECT_EQ(raw.One("select count(*) from sqlite_master where type='table' and name not like 'sqlite%'"), "8");
  EXPECT_EQ(raw.One("PRAGMA integrity_check"), "ok");
}

// Asked to end after its main window's first paint, the program goes on
// past its start-up until the window is painted, then closes as after
// --exit-after-start-up (the close saves the panes' layout) and ends; the
// file named holds its CPU time at the end of start-up and once painted,
// and how many of the main window's paints came between. Where the file
// cannot be written it says so and ends with an error, closed all the same.
TEST(ProgramRun, AskedToEndAfterItsFirstPaintTheProgramIsPaintedClosesAndWritesItsFigures) {
  struct Case {
    const char* what;
    const char* file;  // in the data folder
    int exitCode;
    const char* said;  // on stderr ("" for nothing in particular)
  };
  const Case cases[] = {
      {"a file in the data folder", "first-paint.txt", 0, ""},
      {"a file in a missing folder", "missing/first-paint.txt", 1, "could not be written to"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFolder folder;
    const std::string figures = folder.Path() + "/" + c.file;
    const std::string log = folder.Path() + "/stderr.txt";
    const std::string cmd = "PRAVENOR_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME='" +
                            folder.Path() + "' PRAVENOR_HOME='" + folder.Path() + "' exec '" + PRAVENOR_EXECUTABLE +
                            "' '--exit-after-first-paint=" + figures + "' > /dev/null 2> '" + log + "'";
    const pid_t child = ::fork();
    if (child == 0) {
      ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const std::optional<int> status = pvtest::WaitForChild(child, 300);
    std::ifstream err(log);
    const std::string said((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(status) << "the program did not end by itself: " << said;
    ASSERT_TRUE(WIFEXITED(*status)) << said;
    EXPECT_EQ(WEXITSTATUS(*status), c.exitCode) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    std::ifstream registry(folder.Path() + "/Pravenor/registry.txt");
    const std::string settings((std::istreambuf_iterator<char>(registry)), std::istreambuf_iterator<char>());
    EXPECT_NE(settings.find("DockingPaneLayouts\\NormalLayout\\Summary]"), std::string::npos)
        << "the close saved no layout";
    std::ifstream in(figures);
    double startUp = -1, painted = -1;
    int paints = -1;
    in >> startUp >> painted >> paints;
    if (c.exitCode != 0) {
      EXPECT_FALSE(in) << "figures written where they cannot be";
      continue;
    }
    ASSERT_TRUE(in) << "no figures";
    EXPECT_GT(startUp, 0);
    EXPECT_GT(painted, startUp) << "the paint took no time";
    EXPECT_GE(paints, 1) << "the main window was not painted";
  }
}
