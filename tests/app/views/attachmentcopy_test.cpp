// Attaching files that are not plain, small files: pipes, devices and
// folders are refused at once; names with control characters or bytes that
// are not UTF-8 are refused with their reason; a sparse file stays sparse;
// a large copy shows its progress in a window of its own and a cancel (or
// the program's quit) leaves nothing behind.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/views/attachmentcopy.h"
#include "app/views/attachments.h"
#include "app/views/filereportcontrol.h"
#include "toolkit/report/reportdatamanager.h"
#include "toolkit/report/reportrows.h"
#include "views_fixture.h"

namespace {

using viewstest::Narrow;
using viewstest::RawDb;
namespace fs = std::filesystem;

class AttachmentCopyTest : public viewstest::ViewsTest {
 protected:
  void SetUp() override {
    Start();
    ASSERT_TRUE(grid_.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &Frame(), 1054));
    task_ = AddTask(AddWork(u"Plans", 1), u"Meeting", 1);
    sources_ = fs::path(folder_.Path()) / "sources";
    fs::create_directories(sources_);
    recordset_.CreateInstance(u"ADODB.Recordset");
    ASSERT_EQ(Store().OpenRecordset(CString(u"select filename,extendionname,taid from files where taid=") +
                                        std::to_string(task_).c_str(),
                                    recordset_),
              1);
    grid_.GetOrCreateDataManager()->SetDataSource(recordset_);
    grid_.GetOrCreateDataManager()->DataBind();
    grid_.m_nTaskId = task_;
  }
  void TearDown() override {
    SetAttachmentCopyStepHookForTesting(nullptr);
    SetAttachmentProgressHookForTesting(nullptr);
    grid_.DestroyWindow();
    recordset_ = nullptr;
  }
  void DropOnGrid(const std::string& path) {
    grid_.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(pv::MakeDrop({pv::Utf8ToUtf16(path)}, POINT{5, 5})), 0);
  }
  BOOL Attach(const fs::path& path) {
    return AttachFile(&grid_, CString(pv::Utf8ToUtf16(path.string()).c_str()), task_, grid_.m_hWnd);
  }
  fs::path Attachments() const { return fs::path(folder_.Path()) / "Attachment"; }
  // Everything in the attachment folder, temporary files included.
  std::vector<std::string> AttachmentFolderNames() const {
    std::vector<std::string> names;
    if (fs::exists(Attachments()))
      for (const auto& e : fs::directory_iterator(Attachments())) names.push_back(e.path().filename().string());
    return names;
  }
  std::vector<std::vector<std::string>> FileRows() {
    return RawDb(folder_.Database()).Rows("select filename,extendionname from files order by fid");
  }
  std::string LastBoxText() const { return boxes_.Shown().empty() ? "" : pv::Utf16ToUtf8(boxes_.Shown().back().text); }

  CFileReportControl grid_;
  _RecordsetPtr recordset_;
  int task_ = 0;
  fs::path sources_;
};

TEST_F(AttachmentCopyTest, OnlyRegularFilesAreCopiedAndEachRefusalSaysWhy) {
  const fs::path pipe = sources_ / "feed.fifo";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const fs::path folder = sources_ / "folder.d";
  fs::create_directories(folder);
  // A socket's path must fit sun_path (108 bytes): a long TMPDIR would cut
  // the test folder's, so the socket lies in a short folder of its own.
  char shortFolder[] = "/tmp/pv-sock-XXXXXX";
  ASSERT_NE(::mkdtemp(shortFolder), nullptr) << "a folder under /tmp for the socket";
  const fs::path socketPath = fs::path(shortFolder) / "talk.sock";
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.native().size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.native().size() + 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // A name whose bytes are not UTF-8 reaches the program with a
  // replacement character: no file has that name.
  const fs::path latin1 = sources_ / std::string("caf\xE9.doc");
  std::ofstream(latin1) << "bytes";
  struct Case {
    fs::path path;
    const char* says;
  } cases[] = {
      {pipe, "is a named pipe, not a file"},
      {folder, "is a folder"},
      {"/dev/null", "is a device, not a file"},
      {socketPath, "is a socket, not a file"},
      {latin1, "is not valid UTF-8 text"},
      {sources_ / "missing.doc", "it does not exist"},
  };
  for (const Case& c : cases) {
    boxes_.Clear();
    DropOnGrid(c.path.string());
    ASSERT_EQ(boxes_.Shown().size(), 1u) << c.path;
    EXPECT_NE(LastBoxText().find(c.says), std::string::npos) << LastBoxText();
    EXPECT_EQ(pv::Utf16ToUtf8(boxes_.Shown().back().caption), "Prompt");
  }
  ::close(sock);
  fs::remove_all(shortFolder);
  EXPECT_TRUE(FileRows().empty());
  EXPECT_TRUE(AttachmentFolderNames().empty());
  EXPECT_EQ(grid_.GetBodyRows()->GetCount(), 0);
}

TEST_F(AttachmentCopyTest, NamesWithControlCharactersAreRefusedEachWithItsReason) {
  struct Case {
    std::u16string base;
    std::u16string extension;
    const char* says;
  } cases[] = {
      {u"two\nlines", u"doc", "contains a line break"},
      {u"carriage\rreturn", u"doc", "contains a line break"},
      {u"tab\there", u"doc", "contains a tab"},
      {u"plan", u"d\noc", "contains a line break"},
      {std::u16string(u"zero\0unit", 9), u"", "control character U+0000"},
      {u"bell\a", u"doc", "control character U+0007"},
      {u"escape\x1B", u"doc", "control character U+001B"},
      {u"delete\x7F", u"doc", "control character U+007F"},
      {u"c1\x85", u"doc", "control character U+0085"},
      {u"a/b", u"doc", "may not contain '/' or '\\'"},
      {u"a\\b", u"doc", "may not contain '/' or '\\'"},
      {u"x..y", u"doc", "may not contain \"..\""},
      {u"", u"doc", "file name cannot be null"},
      {std::u16string(41, u'n'), u"doc", "longer than 40 characters"},
      {u"plan", u"abcdef", "extension is longer than 5"},
  };
  // A file being added is to be renamed and added again; a name typed in
  // the grid's rename is to be typed again. Each says its reason either way.
  const std::string addAgain = "; rename the file and add it again.";
  const std::string typeAgain = "; the attachment keeps its name. To rename it, choose Modify and type another name.";
  auto endsWith = [](const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(CString(c.base)) + "." + Narrow(CString(c.extension)));
    const std::string adding =
        Narrow(CheckAttachmentName(CString(c.base), CString(c.extension), AttachmentNaming::Adding));
    const std::string renaming =
        Narrow(CheckAttachmentName(CString(c.base), CString(c.extension), AttachmentNaming::Renaming));
    EXPECT_NE(adding.find(c.says), std::string::npos) << adding;
    EXPECT_NE(renaming.find(c.says), std::string::npos) << renaming;
    EXPECT_EQ(renaming.find("add it again"), std::string::npos) << renaming;
    if (c.base.empty()) {
      EXPECT_EQ(adding, "file name cannot be null");
      EXPECT_EQ(renaming, "file name cannot be null");
    } else {
      EXPECT_TRUE(endsWith(adding, addAgain)) << adding;
      EXPECT_TRUE(endsWith(renaming, typeAgain)) << renaming;
    }
  }
  for (const char16_t* fine : {u"plan final", u"café", u"計画", u"a.b"})
    for (const AttachmentNaming naming : {AttachmentNaming::Adding, AttachmentNaming::Renaming})
      EXPECT_EQ(Narrow(CheckAttachmentName(fine, u"doc", naming)), "") << Narrow(fine);

  // Dropped, such a file is refused with its reason and nothing is stored.
  for (const char* name : {"two\nlines.doc", "tab\there.doc", "cr\rname.txt"}) {
    std::ofstream(sources_ / name) << "text";
    boxes_.Clear();
    DropOnGrid((sources_ / name).string());
    ASSERT_EQ(boxes_.Shown().size(), 1u) << name;
    EXPECT_NE(LastBoxText().find("contains a"), std::string::npos) << LastBoxText();
  }
  EXPECT_TRUE(FileRows().empty());
  EXPECT_TRUE(AttachmentFolderNames().empty());
}

TEST_F(AttachmentCopyTest, ASparseFileStaysSparse) {
  const fs::path source = sources_ / "disk.img";
  constexpr off_t kSize = 256ll << 20;
  const std::string middle(1 << 20, 'm'), tail(4096, 't');
  {
    std::ofstream out(source, std::ios::binary);
    out.seekp(100ll << 20);
    out.write(middle.data(), static_cast<std::streamsize>(middle.size()));
    out.seekp(kSize - static_cast<off_t>(tail.size()));
    out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
  }
  ASSERT_EQ(fs::file_size(source), static_cast<uintmax_t>(kSize));

  ASSERT_TRUE(Attach(source));
  const fs::path copy = Attachments() / "disk.img";
  struct stat st {};
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, kSize);
  // The data and little more take room on the disk; the holes do not.
  EXPECT_LT(static_cast<long long>(st.st_blocks) * 512, 8ll << 20);
  std::ifstream in(copy, std::ios::binary);
  std::string read(middle.size(), '\0');
  in.seekg(100ll << 20);
  in.read(read.data(), static_cast<std::streamsize>(read.size()));
  EXPECT_EQ(read, middle);
  read.assign(tail.size(), '\0');
  in.seekg(kSize - static_cast<off_t>(tail.size()));
  in.read(read.data(), static_cast<std::streamsize>(read.size()));
  EXPECT_EQ(read, tail);
  read.assign(4096, 'x');
  in.seekg(10ll << 20);
  in.read(read.data(), 4096);
  EXPECT_EQ(read, std::string(4096, '\0'));
  EXPECT_EQ(FileRows(), (std::vector<std::vector<std::string>>{{"disk", "img"}}));
  EXPECT_TRUE(boxes_.Shown().empty());
}

// A large copy held at half way: the progress window says how far it is and
// fills half its bar, the form's window takes no input meanwhile, and each
// way of ending it early leaves no copy, no temporary file and no row.
TEST_F(AttachmentCopyTest, ALargeCopyShowsItsProgressAndEndingItEarlyLeavesNothing) {
  const fs::path source = sources_ / "video.bin";
  constexpr ULONGLONG kSize = 32ull << 20;
  {
    std::ofstream out(source, std::ios::binary);
    const std::string block(1 << 20, 'v');
    for (ULONGLONG i = 0; i < kSize; i += block.size()) out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  enum class End { CancelButton, EscapeKey, CloseBox, Quit };
  for (End end : {End::CancelButton, End::EscapeKey, End::CloseBox, End::Quit}) {
    std::atomic<bool> release{false};
    SetAttachmentCopyStepHookForTesting([&](ULONGLONG done, ULONGLONG) {
      while (done >= kSize / 2 && !release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    bool seen = false;
    std::string text;
    COLORREF filled = 0, empty = 0;
    bool frameEnabled = true;
    int callsAfter = 0;
    SetAttachmentProgressHookForTesting([&](HWND window, ULONGLONG done, ULONGLONG total) {
      if (seen) {
        // The worker goes on once the window has taken the test's input
        // (or, were it deaf to it, after a while, so the test ends).
        char16_t now[200] = {};
        ::GetDlgItemTextW(window, kAttachmentProgressTextId, now, 200);
        if (end == End::Quit || Narrow(now).rfind("Cancelling", 0) == 0 || ++callsAfter > 2000) release = true;
        return;
      }
      if (done < kSize / 2) return;
      seen = true;
      char16_t buffer[200] = {};
      ::GetDlgItemTextW(window, kAttachmentProgressTextId, buffer, 200);
      text = Narrow(buffer);
      const RECT bar = AttachmentProgressBarRect(window);
      const int y = (bar.top + bar.bottom) / 2;
      filled = pv::test::WindowPixel(window, bar.left + (bar.right - bar.left) / 4, y);
      empty = pv::test::WindowPixel(window, bar.left + (bar.right - bar.left) * 3 / 4, y);
      frameEnabled = ::IsWindowEnabled(Frame().m_hWnd) != FALSE;
      EXPECT_EQ(total, kSize);
      switch (end) {
        case End::CancelButton: {
          HWND button = ::GetDlgItem(window, IDCANCEL);
          RECT r{};
          ::GetClientRect(button, &r);
          POINT at = pv::test::ClientPoint(button, r.right / 2, r.bottom / 2);
          EXPECT_EQ(::WindowFromPoint(at), button);  // nothing covers it
          pv::test::ClickClient(button, r.right / 2, r.bottom / 2);
          break;
        }
        case End::EscapeKey:
          pv::test::KeyPress(VK_ESCAPE);
          break;
        case End::CloseBox:
          ::PostMessageW(window, WM_CLOSE, 0, 0);
          break;
        case End::Quit:
          ::PostQuitMessage(7);
          break;
      }
    });
    boxes_.Clear();
    EXPECT_FALSE(Attach(source)) << static_cast<int>(end);
    release = true;
    ASSERT_TRUE(seen) << static_cast<int>(end);
    EXPECT_EQ(text, "Copying video.bin: 16 MB of 32 MB");
    EXPECT_EQ(filled, ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(empty, ::GetSysColor(COLOR_WINDOW));
    EXPECT_FALSE(frameEnabled);
    EXPECT_TRUE(::IsWindowEnabled(Frame().m_hWnd));
    EXPECT_TRUE(AttachmentFolderNames().empty()) << static_cast<int>(end);
    EXPECT_TRUE(FileRows().empty());
    EXPECT_TRUE(boxes_.Shown().empty()) << LastBoxText();
    // The program's quit goes on after the copy's end.
    int code = 0;
    pv::test::PumpUntilIdle();
    EXPECT_EQ(pv::test::TakeQuit(&code), end == End::Quit);
    if (end == End::Quit) {
      EXPECT_EQ(code, 7);
    }
  }

  // Let through, the same copy completes and is stored.
  SetAttachmentCopyStepHookForTesting(nullptr);
  SetAttachmentProgressHookForTesting(nullptr);
  ASSERT_TRUE(Attach(source));
  EXPECT_EQ(fs::file_size(Attachments() / "video.bin"), kSize);
  EXPECT_EQ(FileRows(), (std::vector<std::vector<std::string>>{{"video", "bin"}}));
}

}  // namespace
