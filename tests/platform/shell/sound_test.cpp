#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/clock.h"
#include "platform/base/utf.h"
#include "platform/base/lasterror.h"
#include "platform/shell/mmsystem.h"
#include "platform/window/sdl_library.h"
#include "tests/support/child_deadline.h"
#include "tests/support/temp_home.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// One folder for the program's sound files, removed when the test program
// ends. A death test's child (the test program run again) ends without
// removing anything: it uses its parent's folder, named in the environment.
constexpr const char* kSoundFolderVariable = "PV_SOUND_TEST_FOLDER";

std::string TempFolder() {
  static const std::string path = [] {
    if (const char* parents = std::getenv(kSoundFolderVariable); parents && std::filesystem::is_directory(parents))
      return std::string(parents);
    static pvtest::TempFolder folder("pv-sound");
    ::setenv(kSoundFolderVariable, folder.path().c_str(), 1);
    return folder.path();
  }();
  return path;
}

void Put16(std::string& s, uint16_t v) {
  s += char(v & 0xFF);
  s += char(v >> 8);
}
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}

// A mono 16-bit PCM WAV of `frames` samples.
std::string Wav(int rate, int frames) {
  std::string data;
  for (int i = 0; i < frames; ++i) Put16(data, static_cast<uint16_t>((i % 50) * 600));
  std::string s = "RIFF";
  Put32(s, 36 + static_cast<uint32_t>(data.size()));
  s += "WAVEfmt ";
  Put32(s, 16);
  Put16(s, 1);
  Put16(s, 1);
  Put32(s, rate);
  Put32(s, rate * 2);
  Put16(s, 2);
  Put16(s, 16);
  s += "data";
  Put32(s, static_cast<uint32_t>(data.size()));
  return s + data;
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
  std::string path = TempFolder() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

std::u16string U(const std::string& s) { return pv::Utf8ToUtf16(s); }

TEST(Sound, WavFilesAreDecodedAndRecorded) {
  pv::sound::ClearRequests();
  std::string good = WriteFile("pop.wav", Wav(22050, 2205));
  std::string wav = Wav(8000, 100);
  std::string truncated = WriteFile("cut.wav", wav.substr(0, 30));
  std::string notWav = WriteFile("text.wav", "this is not a sound");
  std::string missing = TempFolder() + "/missing.wav";

  struct Case {
    std::string path;
    UINT flags;
    BOOL result;
    bool decoded;
  };
  const Case cases[] = {
      {good, SND_ASYNC, TRUE, true},        {good, SND_ASYNC | SND_FILENAME, TRUE, true},
      {missing, SND_ASYNC, FALSE, false},   {missing, SND_ASYNC | SND_NODEFAULT, FALSE, false},
      {truncated, SND_ASYNC, FALSE, false}, {notWav, SND_ASYNC, FALSE, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sndPlaySoundW(U(c.path).c_str(), c.flags), c.result) << c.path;
  }
  auto reqs = pv::sound::Requests();
  ASSERT_EQ(reqs.size(), std::size(cases));
  for (size_t i = 0; i < reqs.size(); ++i) {
    EXPECT_EQ(reqs[i].name, U(cases[i].path));
    EXPECT_EQ(reqs[i].flags, cases[i].flags);
    EXPECT_EQ(reqs[i].decoded, cases[i].decoded) << cases[i].path;
    EXPECT_FALSE(reqs[i].stop);
  }
  EXPECT_EQ(reqs[0].sampleRate, 22050);
  EXPECT_EQ(reqs[0].channels, 1);
  EXPECT_EQ(reqs[0].bytes, 2205u * 2);
  EXPECT_TRUE(PlaySoundW(nullptr, nullptr, SND_PURGE));
  EXPECT_TRUE(pv::sound::Requests().back().stop);
}

// A stored sound name may point anywhere: at a named pipe no program
// writes into, or at a device that never ends. Such a sound fails at once
// instead of holding the caller (the reminder pop-ups' tick). Played in a
// child process that must end in time.
TEST(Sound, ASoundThatIsNoFileFailsAtOnce) {
  const std::string pipe = TempFolder() + "/pipe.wav";
  ::unlink(pipe.c_str());
  ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int failed = 0;
    if (sndPlaySoundW(U(pipe).c_str(), SND_ASYNC | SND_NODEFAULT)) failed |= 1;
    if (sndPlaySoundW(u"/dev/zero", SND_ASYNC | SND_NODEFAULT)) failed |= 2;
    ::_exit(failed);
  }
  const std::optional<int> status = pvtest::WaitForChild(child, 30);
  ::unlink(pipe.c_str());
  ASSERT_TRUE(status) << "playing the sound never returned";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(0, WEXITSTATUS(*status)) << "1: the pipe played, 2: the device played";
}

// The menu sounds play on a thread of the program's own: when it ends it
// leaves nothing of the sound library behind, whether its sounds played,
// failed or were stopped.
TEST(Sound, AThreadPlayingMenuSoundsLeavesNothingBehind) {
  pv::sound::ClearRequests();
  pv::sound::SetAliasFile(u"MenuCommand", WriteFile("command.wav", Wav(8000, 400)));
  const std::u16string missing = U(TempFolder() + "/no-such-sound.wav");
  std::thread menuSounds([&] {
    PlaySoundW(u"MenuCommand", nullptr, SND_ALIAS | SND_NOWAIT | SND_NODEFAULT);
    PlaySoundW(missing.c_str(), nullptr, SND_FILENAME | SND_NOWAIT | SND_NODEFAULT);
    PlaySoundW(nullptr, nullptr, SND_PURGE);
  });
  menuSounds.join();
  pv::sound::SetAliasFile(u"MenuCommand", "");
  auto reqs = pv::sound::Requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_TRUE(reqs[0].decoded);
  EXPECT_FALSE(reqs[1].decoded);
  EXPECT_TRUE(reqs[2].stop);
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

TEST(Sound, AliasesAndTheDefaultSound) {
  pv::sound::ClearRequests();
  std::string click = WriteFile("click.wav", Wav(11025, 300));
  std::string ding = WriteFile("ding.wav", Wav(16000, 300));
  // No system sounds are mapped: a menu sound is asked for and fails quietly.
  EXPECT_FALSE(PlaySoundW(u"MenuCommand", nullptr, SND_ALIAS | SND_NODEFAULT | SND_NOWAIT));
  pv::sound::SetAliasFile(u"MenuCommand", click);
  EXPECT_TRUE(PlaySoundW(u"menucommand", nullptr, SND_ALIAS | SND_NODEFAULT | SND_NOWAIT));
  // A missing file without SND_NODEFAULT plays the default sound instead.
  pv::sound::SetAliasFile(u"SystemDefault", ding);
  EXPECT_TRUE(sndPlaySoundW(u"/nowhere/gone.wav", SND_ASYNC));
  EXPECT_FALSE(sndPlaySoundW(u"/nowhere/gone.wav", SND_ASYNC | SND_NODEFAULT));
  // Windows-style separators, even doubled ones, find the file.
  std::string back = click;
  for (auto& ch : back)
    if (ch == '/') ch = '\\';
  std::string doubled;
  for (char ch : back) {
    doubled += ch;
    if (ch == '\\') doubled += '\\';
  }
  EXPECT_TRUE(sndPlaySoundW(U(doubled).c_str(), SND_ASYNC));

  auto reqs = pv::sound::Requests();
  ASSERT_EQ(reqs.size(), 5u);
  EXPECT_EQ(reqs[0].file, "");
  EXPECT_EQ(reqs[1].file, click);
  EXPECT_EQ(reqs[1].sampleRate, 11025);
  EXPECT_EQ(reqs[2].file, ding);
  EXPECT_EQ(reqs[2].sampleRate, 16000);
  EXPECT_FALSE(reqs[3].decoded);
  EXPECT_EQ(reqs[4].file, click);
  pv::sound::SetAliasFile(u"MenuCommand", "");
  pv::sound::SetAliasFile(u"SystemDefault", "");
  EXPECT_TRUE(PlaySoundW(nullptr, nullptr, 0));
}

// Waits until SDL has handed every queued byte to the device, as it does
// in real time whatever the clock of the test says (at most a minute).
bool QueueDrained() {
  for (int i = 0; i < 6000; ++i) {
    if (pv::sound::CurrentDevice().queuedBytes == 0) return true;
    ::usleep(10 * 1000);
  }
  return false;
}

bool DeviceOpen() { return pv::sound::CurrentDevice().open; }

// An open device plays silence for as long as it stays open: once its
// sound has played it is closed, and not before the sound's time is over,
// also when a new sound took the place of one playing.
TEST(Sound, TheDeviceIsLetGoOnceItsSoundHasPlayed) {
  pv::FakeClockScope clock;
  PlaySoundW(nullptr, nullptr, SND_PURGE);
  const std::u16string tenth = U(WriteFile("tenth.wav", Wav(48000, 4800)));  // 0.1 s
  ASSERT_TRUE(sndPlaySoundW(tenth.c_str(), SND_ASYNC | SND_NODEFAULT));
  EXPECT_TRUE(DeviceOpen());
  pv::Clock::AdvanceBy(100);
  EXPECT_TRUE(DeviceOpen()) << "closed while the end of its sound could still be playing";
  ASSERT_TRUE(QueueDrained());
  pv::Clock::AdvanceBy(1000);
  EXPECT_FALSE(DeviceOpen()) << "the device stays open after its sound";

  // The next sound opens it again; one played in the place of another gets
  // its own time.
  ASSERT_TRUE(sndPlaySoundW(tenth.c_str(), SND_ASYNC | SND_NODEFAULT));
  EXPECT_TRUE(DeviceOpen());
  pv::Clock::AdvanceBy(550);
  ASSERT_TRUE(sndPlaySoundW(tenth.c_str(), SND_ASYNC | SND_NODEFAULT));
  ASSERT_TRUE(QueueDrained());
  pv::Clock::AdvanceBy(100);
  EXPECT_TRUE(DeviceOpen()) << "closed at the time of the sound it replaced";
  pv::Clock::AdvanceBy(1000);
  EXPECT_FALSE(DeviceOpen()) << "the device stays open after the second sound";
}

// The device's own buffer and the sound server still play for a while
// after SDL's queue is empty: the device is kept half a second past its
// sound's time, and closed once that is over.
TEST(Sound, TheDeviceKeepsItsTailAfterTheSound) {
  pv::FakeClockScope clock;
  PlaySoundW(nullptr, nullptr, SND_PURGE);
  const std::u16string tenth = U(WriteFile("tail.wav", Wav(48000, 4800)));  // 0.1 s
  ASSERT_TRUE(sndPlaySoundW(tenth.c_str(), SND_ASYNC | SND_NODEFAULT));
  ASSERT_TRUE(QueueDrained());
  pv::Clock::AdvanceBy(100 + 350);
  EXPECT_TRUE(DeviceOpen()) << "closed before the sound's tail had played";
  pv::Clock::AdvanceBy(200);
  EXPECT_FALSE(DeviceOpen()) << "the device stays open after its tail";
}

// A device that started late (a busy sound server) still holds sound when
// the clock says it should be over: it is not closed under its sound, and
// is closed once the sound has played.
TEST(Sound, ADeviceThatStartedLateIsNotClosedWhileItPlays) {
  pv::FakeClockScope clock;
  PlaySoundW(nullptr, nullptr, SND_PURGE);
  const std::u16string second = U(WriteFile("late.wav", Wav(48000, 48000)));  // 1 s
  ASSERT_TRUE(sndPlaySoundW(second.c_str(), SND_ASYNC | SND_NODEFAULT));
  // The test's clock runs far ahead of what the device has played.
  pv::Clock::AdvanceBy(1000 + 500 + 100);
  EXPECT_TRUE(DeviceOpen()) << "closed while its sound still played";
  ASSERT_GT(pv::sound::CurrentDevice().queuedBytes, 0u) << "the whole second played at once";
  ASSERT_TRUE(QueueDrained());
  pv::Clock::AdvanceBy(100);
  EXPECT_TRUE(DeviceOpen()) << "closed before the tail of the late sound";
  pv::Clock::AdvanceBy(2000);
  EXPECT_FALSE(DeviceOpen()) << "the device stays open after the late sound";
}

// On the real clock nobody moves time: the device is let go by itself.
TEST(Sound, OnTheRealClockTheDeviceIsLetGoByItself) {
  PlaySoundW(nullptr, nullptr, SND_PURGE);
  const std::u16string click = U(WriteFile("click-real.wav", Wav(48000, 480)));
  ASSERT_TRUE(sndPlaySoundW(click.c_str(), SND_ASYNC | SND_NODEFAULT));
  bool closed = false;
  for (int i = 0; i < 6000 && !closed; ++i) {
    closed = !DeviceOpen();
    if (!closed) ::usleep(10 * 1000);
  }
  EXPECT_TRUE(closed) << "the device was still open a minute after a hundredth of a second of sound";
}

// Sounds asked from another thread (the menu sounds' worker) while the
// device is being let go each play: none finds a closed device in its
// hands, and the last one's device is let go too.
TEST(Sound, SoundsStartedWhileTheDeviceIsLetGoPlay) {
  pv::FakeClockScope clock;
  PlaySoundW(nullptr, nullptr, SND_PURGE);
  const std::u16string click = U(WriteFile("click-race.wav", Wav(48000, 240)));
  constexpr int kSounds = 20;
  std::atomic<int> played{0};
  std::atomic<int> foundClosed{0};
  std::atomic<bool> done{false};
  std::thread player([&] {
    for (int i = 0; i < kSounds; ++i) {
      if (!DeviceOpen()) ++foundClosed;
      if (PlaySoundW(click.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT)) ++played;
      QueueDrained();
    }
    done = true;
  });
  while (!done) pv::Clock::AdvanceBy(700);
  player.join();
  EXPECT_EQ(played.load(), kSounds);
  EXPECT_GT(foundClosed.load(), 1) << "the device was never let go between the sounds";
  ASSERT_TRUE(QueueDrained());
  pv::Clock::AdvanceBy(1000);
  EXPECT_FALSE(DeviceOpen());
}

// 0 when SDL is opened by the first sound and not before it; another value
// names what went wrong.
int FirstSoundCheck() {
  const std::string pop = WriteFile("first.wav", Wav(8000, 80));
  if (dlopen("libSDL2-2.0.so.0", RTLD_NOLOAD | RTLD_LAZY)) return 1;
  if (!sndPlaySoundW(U(pop).c_str(), SND_ASYNC | SND_NODEFAULT)) return 2;
  if (!dlopen("libSDL2-2.0.so.0", RTLD_NOLOAD | RTLD_LAZY)) return 3;
  return pv::sound::Requests().back().decoded ? 0 : 4;
}

// 0 when every sound fails cleanly, saying why, with a library that cannot
// be loaded.
int MissingLibraryCheck() {
  pv::test::UseSdlLibrary("libpravenor-no-such-library.so");
  const std::string pop = WriteFile("missing-library.wav", Wav(8000, 80));
  pv::sound::SetAliasFile(u"SystemDefault", pop);
  for (UINT flags : {UINT{SND_ASYNC}, UINT{SND_SYNC}, UINT{SND_ASYNC | SND_NODEFAULT}}) {
    ::SetLastError(0);
    if (sndPlaySoundW(U(pop).c_str(), flags)) return 1;
    if (::GetLastError() != ERROR_MOD_NOT_FOUND) return 2;
    const pv::sound::Request r = pv::sound::Requests().back();
    if (r.file != pop || r.decoded) return 3;
  }
  if (!PlaySoundW(nullptr, nullptr, SND_PURGE)) return 4;  // nothing plays, so stopping succeeds
  return 0;
}

TEST(SoundDeathTest, TheLibraryIsOpenedByTheFirstSoundAndItsAbsenceIsAnError) {
  // Fresh processes: no other test has played a sound there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempFolder();  // the children's folder, made here
  EXPECT_EXIT(std::_Exit(FirstSoundCheck()), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(std::_Exit(MissingLibraryCheck()), ::testing::ExitedWithCode(0),
              "no sound: cannot load libpravenor-no-such-library.so");
}

// 0 when SDL's disk driver, which writes what the device plays into a file
// as fast as it would play, wrote the sound and not much more: the device
// was let go once the sound had played. Another value names what went
// wrong.
int DiskDriverCheck(const std::string& wav, const std::string& written) {
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", written.c_str(), 1);
  pv::FakeClockScope clock;
  if (!sndPlaySoundW(U(wav).c_str(), SND_ASYNC | SND_NODEFAULT)) return 1;
  if (!QueueDrained()) return 2;
  pv::Clock::AdvanceBy(1000);
  if (DeviceOpen()) return 3;
  struct stat st {};
  if (::stat(written.c_str(), &st) != 0) return 4;
  constexpr off_t kSoundBytes = 48000 / 4 * 2;  // a quarter of a second
  constexpr off_t kSecondBytes = 48000 * 2;
  if (st.st_size < kSoundBytes) return 5;
  return st.st_size <= kSoundBytes + kSecondBytes ? 0 : 6;
}

TEST(SoundDeathTest, TheDiskDriverWritesTheSoundAndLittleMore) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempFolder();  // the children's folder, made here
  const std::string wav = WriteFile("quarter.wav", Wav(48000, 12000));
  const std::string written = TempFolder() + "/written.raw";
  EXPECT_EXIT(std::_Exit(DiskDriverCheck(wav, written)), ::testing::ExitedWithCode(0), "")
      << "2: the sound never played, 3: the device stayed open, 5: the sound was cut, 6: silence went on";
}

// 0 when a synchronous sound whose device another thread takes over (a
// sound of another format started meanwhile, which closes it and opens one
// that SDL gives the same number) ends its wait then, instead of waiting
// for the other sound: the other one still has sound queued when it
// returns. SDL's disk driver plays in real time and is waited for.
int SyncSoundTakenOverCheck(const std::string& own, const std::string& other, const std::string& written) {
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", written.c_str(), 1);
  ::unsetenv("PRAVENOR_HEADLESS");
  std::atomic<int> result{-1};
  std::thread waiting([&] {
    if (!sndPlaySoundW(U(own).c_str(), SND_SYNC | SND_NODEFAULT)) {
      result = 1;
      return;
    }
    const pv::sound::Device d = pv::sound::CurrentDevice();
    result = d.open && d.queuedBytes > 0 ? 0 : 2;
  });
  bool playing = false;
  for (int i = 0; i < 5000 && !playing; ++i) {
    playing = pv::sound::CurrentDevice().queuedBytes > 0;
    if (!playing) ::usleep(1000);
  }
  ::usleep(100 * 1000);
  const bool started = playing && sndPlaySoundW(U(other).c_str(), SND_ASYNC | SND_NODEFAULT);
  waiting.join();
  PlaySoundW(nullptr, nullptr, SND_PURGE);
  if (!started) return 3;
  return result;
}

TEST(SoundDeathTest, ASyncSoundWhoseDeviceIsTakenOverStopsWaiting) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempFolder();  // the children's folder, made here
  const std::string own = WriteFile("sync-own.wav", Wav(8000, 8000));         // 1 s
  const std::string other = WriteFile("sync-other.wav", Wav(11025, 33075));  // 3 s
  const std::string written = TempFolder() + "/sync-written.raw";
  EXPECT_EXIT(std::_Exit(SyncSoundTakenOverCheck(own, other, written)), ::testing::ExitedWithCode(0), "")
      << "1: the sync sound did not play, 2: it waited for the other sound, 3: the other did not start";
}

// A player made before the first sound (as the program's menu-sound player
// is) stops its sound while the process exits, after every later static is
// gone.
struct StopsAtExit {
  ~StopsAtExit() { PlaySoundW(nullptr, nullptr, SND_PURGE); }
};

[[noreturn]] void PlayThenExit(const std::string& wav) {
  static StopsAtExit player;
  PlaySoundW(U(wav).c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
  std::exit(0);
}

// The threads of the process: its tasks.
int Threads() {
  int n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

int g_threadsBeforeTheSound = 0;

// Every thread the sounds started has ended once the process's statics
// have gone: this runs after them (set before the first sound).
void CountThreadsAtTheEnd() {
  if (Threads() > g_threadsBeforeTheSound) std::_Exit(3);
}

// A sound played on a stopped clock: its device is never let go by the
// clock, and the thread that lets it go waits while the process exits.
[[noreturn]] void PlayOnAStoppedClockThenExit(const std::string& wav) {
  static pv::FakeClockScope clock;
  std::atexit(CountThreadsAtTheEnd);
  g_threadsBeforeTheSound = Threads();
  if (!PlaySoundW(U(wav).c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT)) std::_Exit(2);
  if (Threads() <= g_threadsBeforeTheSound) std::_Exit(4);
  std::exit(0);
}

TEST(SoundDeathTest, NoThreadOfTheSoundsOutlivesTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempFolder();  // the children's folder, made here
  const std::string wav = WriteFile("threads.wav", Wav(8000, 8000));
  EXPECT_EXIT(PlayOnAStoppedClockThenExit(wav), ::testing::ExitedWithCode(0), "")
      << "2: no sound, 3: a thread still ran as the process ended, 4: no thread let the device go";
}

TEST(SoundDeathTest, ASoundMayBeStoppedWhileTheProcessExits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempFolder();  // the children's folder, made here
  const std::string wav = WriteFile("exit.wav", Wav(8000, 400));
  EXPECT_EXIT(PlayThenExit(wav), ::testing::ExitedWithCode(0), "");
}

}  // namespace
