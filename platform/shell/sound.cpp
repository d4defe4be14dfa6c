// PlaySound over SDL audio: one output device at a time, opened for the
// sound's own format and kept for the next sound of that format while it
// plays; a new sound replaces the one playing. Once its sound has played,
// the device is closed: an open device plays silence for as long as it
// stays open, so the desktop saw a stream that never ended and the sound
// card never idled.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/base/clock.h"
#include "platform/base/lasterror.h"
#include "platform/base/utf.h"
#include "platform/shell/mmsystem.h"
#include "platform/window/sdl_library.h"

namespace {

// No sound the program plays is larger; a larger file is no sound.
constexpr off_t kMaxSoundFileBytes = 64 << 20;
// How long after its sound's end an idle device is closed: the device's
// own buffer and the sound server's latency still play after SDL's queue
// is empty.
constexpr std::uint64_t kReleaseAfterMs = 500;
// The longest the releasing thread sleeps before it looks at the clock
// again (a test's fake clock may have been put back to the real one).
constexpr std::uint64_t kReleaseLookMs = 1000;

using pv::Sdl;

struct State {
  std::mutex mu;
  std::vector<pv::sound::Request> requests;
  std::map<std::u16string, std::string> aliases;  // lower-case name -> file
  bool sdlTried = false;
  bool sdlOk = false;
  bool missingLibraryReported = false;
  SDL_AudioDeviceID device = 0;
  SDL_AudioSpec deviceSpec{};  // what the open device plays
  // The open device is closed once the clock reads `releaseAt` and nothing
  // is queued on it; `armedAt` is when that was set.
  std::uint64_t armedAt = 0;
  std::uint64_t releaseAt = 0;
  bool releaserRunning = false;
  // The releasing thread, joined before the next one starts and as the
  // process exits; made in process `releaserProcess` (a forked child has
  // no such thread). Once the process exits, none starts again.
  std::thread releaser;
  pid_t releaserProcess = 0;
  bool exiting = false;
  std::condition_variable releaseChanged;
  // Counts the sounds queued and the devices closed: a synchronous sound
  // waits only while it is still the one playing.
  std::uint64_t soundSerial = 0;
};

// Never destroyed: a sound thread may still stop its sound while the
// process exits.
State& Sounds() {
  static State* s = new State();
  return *s;
}

// SDL keeps state for every thread that calls it (its error text) and
// frees it by itself only for threads it made. A thread of ours that plays
// sounds frees it when it ends.
struct SdlThreadState {
  ~SdlThreadState() {
    if (const pv::SdlApi* sdl = Sdl()) sdl->TLSCleanup();
  }
};

void FreeSdlStateWithThread() {
  thread_local SdlThreadState state;
  (void)&state;
}

std::u16string LowerName(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return out;
}

// Paths written with backslashes (even doubled ones) become '/' paths.
std::string FilePath(std::u16string_view name) {
  std::string utf8 = pv::Utf16ToUtf8(name);
  std::string out;
  for (char c : utf8) {
    if (c == '\\') c = '/';
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  return out;
}

bool EnsureAudio(State& s) {
  if (!s.sdlTried) {
    s.sdlTried = true;
    s.sdlOk = Sdl() && Sdl()->InitSubSystem(SDL_INIT_AUDIO) == 0;
  }
  return s.sdlOk;
}

void StopDevice(State& s) {
  if (s.device) {
    Sdl()->CloseAudioDevice(s.device);
    s.device = 0;
    ++s.soundSerial;
  }
}

bool Busy(State& s) { return s.device && Sdl()->GetQueuedAudioSize(s.device) > 0; }

// Milliseconds `bytes` of the open device's format take to play.
std::uint64_t PlayingMs(const State& s, std::uint64_t bytes) {
  const std::uint64_t frameBytes =
      static_cast<std::uint64_t>(SDL_AUDIO_BITSIZE(s.deviceSpec.format) / 8) * std::max<int>(s.deviceSpec.channels, 1);
  const std::uint64_t rate = static_cast<std::uint64_t>(std::max(s.deviceSpec.freq, 1));
  return frameBytes ? bytes * 1000 / frameBytes / rate + 1 : 0;
}

// Closes the open device when its time has come and nothing is queued on
// it; a device still playing (it started late) gets the time its queue
// needs. True when no device is open any more.
bool ReleaseWhenPlayed(State& s) {
  if (!s.device) return true;
  const std::uint64_t now = pv::Clock::TickCount64();
  if (now < s.armedAt) {
    // The clock was changed under us (a test's fake clock): count again
    // from now.
    s.releaseAt = now + (s.releaseAt - s.armedAt);
    s.armedAt = now;
  }
  if (now < s.releaseAt) return false;
  if (const Uint32 queued = Sdl()->GetQueuedAudioSize(s.device)) {
    s.armedAt = now;
    s.releaseAt = now + PlayingMs(s, queued) + kReleaseAfterMs;
    return false;
  }
  StopDevice(s);
  return true;
}

// The releasing thread: runs while a device is open, sleeping until its
// time (or a new sound) and closing it then. Sounds may start from any
// thread while it runs; both sides hold the state's lock.
void ReleaserLoop() {
  FreeSdlStateWithThread();
  State& s = Sounds();
  std::unique_lock<std::mutex> lock(s.mu);
  while (!s.exiting && !ReleaseWhenPlayed(s)) {
    const std::uint64_t now = pv::Clock::TickCount64();
    const std::uint64_t wait = std::min(s.releaseAt > now ? s.releaseAt - now : 1, kReleaseLookMs);
    s.releaseChanged.wait_for(lock, std::chrono::milliseconds(wait));
  }
  s.releaserRunning = false;
}

// A fake clock moves only when a test moves it: the device is let go on
// the moving thread, at once, so a test sees it closed when its step ends.
void ReleaseWhenTheClockMoves() {
  static const int listener = pv::Clock::AddListener([] {
    State& s = Sounds();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!s.device) return;
    ReleaseWhenPlayed(s);
    s.releaseChanged.notify_all();
  });
  (void)listener;
}

// As the process exits the releasing thread ends, joined, and the device
// is closed (its sound cut, SDL's thread for it ended): a thread left
// running while the process ends was reported by the leak checker for the
// per-thread state it still held. Made at the first start of the thread,
// so it goes before the statics made earlier (a player that stops its
// sound at exit still may).
struct EndReleaserAtExit {
  ~EndReleaserAtExit() {
    State& s = Sounds();
    std::thread ending;
    {
      std::lock_guard<std::mutex> lock(s.mu);
      s.exiting = true;
      StopDevice(s);
      s.releaseChanged.notify_all();
      ending = std::move(s.releaser);
    }
    if (!ending.joinable()) return;
    if (s.releaserProcess == ::getpid()) ending.join();
    else ending.detach();
  }
};

// Sets the open device to be closed `bytes` of sound from now, and starts
// the releasing thread when none runs. Without a thread the device stays
// open until the next sound or stop, as before.
void ReleaseAfter(State& s, std::uint64_t bytes) {
  s.armedAt = pv::Clock::TickCount64();
  s.releaseAt = s.armedAt + PlayingMs(s, bytes) + kReleaseAfterMs;
  s.releaseChanged.notify_all();
  if (s.releaserRunning || s.exiting) return;
  // One that ended let go of the lock already; its thread is at its end.
  if (s.releaser.joinable()) {
    if (s.releaserProcess == ::getpid()) s.releaser.join();
    else s.releaser.detach();
  }
  static EndReleaserAtExit endAtExit;
  (void)endAtExit;
  try {
    s.releaser = std::thread(ReleaserLoop);
    s.releaserProcess = ::getpid();
    s.releaserRunning = true;
  } catch (const std::system_error&) {
  }
}

// Sync sounds wait for their end on a real device; in tests (the dummy
// driver, or headless) nothing waits.
bool ShouldWait() {
  const char* h = std::getenv("PRAVENOR_HEADLESS");
  if (h && *h && std::strcmp(h, "0") != 0) return false;
  const char* drv = Sdl()->GetCurrentAudioDriver();
  return drv && std::strcmp(drv, "dummy") != 0;
}

}  // namespace

BOOL PlaySoundW(LPCWSTR sound, HMODULE, DWORD flags) {
  FreeSdlStateWithThread();
  ReleaseWhenTheClockMoves();
  State& s = Sounds();
  std::unique_lock<std::mutex> lock(s.mu);
  pv::sound::Request r;
  r.flags = flags;
  r.tick = pv::Clock::TickCount64();
  if (!sound || (flags & SND_PURGE)) {
    r.stop = true;
    if (sound) r.name = sound;
    s.requests.push_back(r);
    StopDevice(s);
    return TRUE;
  }
  if ((flags & SND_RESOURCE) == SND_RESOURCE) {
    // Sounds from resources: none of our callers use them.
    s.requests.push_back(r);
    return FALSE;
  }
  // A whole WAV image in memory (a program's built-in sound): its length
  // is in its RIFF header.
  const bool inMemory = (flags & SND_MEMORY) != 0;
  const auto* image = reinterpret_cast<const unsigned char*>(sound);
  std::uint32_t imageBytes = 0;
  if (inMemory) {
    r.name = u"(memory)";
    if (std::memcmp(image, "RIFF", 4) == 0)
      imageBytes = 8 + (image[4] | image[5] << 8 | image[6] << 16 | static_cast<std::uint32_t>(image[7]) << 24);
  } else {
    r.name = sound;
  }
  auto alias = [&](std::u16string_view n) -> std::string {
    auto it = s.aliases.find(LowerName(n));
    return it == s.aliases.end() ? std::string() : it->second;
  };
  const bool byAlias = (flags & SND_ALIAS) == SND_ALIAS;
  const bool byFile = (flags & SND_FILENAME) != 0;
  if (inMemory) r.file.clear();
  else if (byAlias && !byFile) r.file = alias(r.name);
  else if (byFile) r.file = FilePath(r.name);
  else {
    r.file = alias(r.name);
    if (r.file.empty()) r.file = FilePath(r.name);
  }

  Uint8* data = nullptr;
  Uint32 len = 0;
  SDL_AudioSpec spec{};
  bool audio = EnsureAudio(s);
  auto load = [&](const std::string& path) {
    if (path.empty() || !Sdl()) return false;
    // Only a regular file of a sound's size: opening a named pipe would
    // wait for a writer, and a device never ends.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxSoundFileBytes) return false;
    // Decoding needs no audio device, only the library.
    return Sdl()->LoadWAV_RW(Sdl()->RWFromFile(path.c_str(), "rb"), 1, &spec, &data, &len) != nullptr;
  };
  bool ok = inMemory ? imageBytes > 8 && Sdl() &&
                           Sdl()->LoadWAV_RW(Sdl()->RWFromConstMem(image, static_cast<int>(imageBytes)), 1, &spec,
                                             &data, &len) != nullptr
                     : load(r.file);
  if (!ok && !(flags & SND_NODEFAULT)) {
    std::string def = alias(u"SystemDefault");
    if (load(def)) {
      r.file = def;
      ok = true;
    }
  }
  if (!ok) {
    s.requests.push_back(r);
    if (!Sdl()) {
      // Without the library no sound can play: said once, not per sound.
      if (!s.missingLibraryReported) std::fprintf(stderr, "no sound: %s\n", pv::SdlLoadError().c_str());
      s.missingLibraryReported = true;
      ::SetLastError(ERROR_MOD_NOT_FOUND);
    }
    return FALSE;  // quietly: a missing or broken file shows nothing
  }
  r.decoded = true;
  r.sampleRate = spec.freq;
  r.channels = spec.channels;
  r.bytes = len;
  s.requests.push_back(r);

  if ((flags & SND_NOSTOP) && Busy(s)) {
    Sdl()->FreeWAV(data);
    return FALSE;
  }
  BOOL played = FALSE;
  const bool sameFormat = s.device && s.deviceSpec.freq == spec.freq && s.deviceSpec.format == spec.format &&
                          s.deviceSpec.channels == spec.channels;
  if (sameFormat) {
    // The open device plays the new sound in place of the old one: closing
    // and opening a device waits for its thread, which held the window for
    // a quarter of a second per sound when many reminders fell due at once.
    Sdl()->ClearQueuedAudio(s.device);
    Sdl()->QueueAudio(s.device, data, len);
    Sdl()->PauseAudioDevice(s.device, 0);
    played = TRUE;
  } else {
    StopDevice(s);
  }
  if (audio && !played) {
    spec.samples = 1024;  // short buffers: quick to start and to stop
    s.device = Sdl()->OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
    if (s.device) {
      s.deviceSpec = spec;
      Sdl()->QueueAudio(s.device, data, len);
      Sdl()->PauseAudioDevice(s.device, 0);
      played = TRUE;
    }
  }
  Sdl()->FreeWAV(data);
  if (!played) return FALSE;
  const std::uint64_t serial = ++s.soundSerial;
  ReleaseAfter(s, len);
  if (!(flags & SND_ASYNC) && ShouldWait()) {
    // The device is looked at under the lock only: another thread may
    // close it (its release, a stop, a sound of another format) or play a
    // new sound on it while this one waits, and then this sound is over.
    while (s.device && s.soundSerial == serial && Sdl()->GetQueuedAudioSize(s.device) > 0) {
      lock.unlock();
      Sdl()->Delay(10);
      lock.lock();
    }
  }
  return TRUE;
}

BOOL sndPlaySoundW(LPCWSTR sound, UINT flags) { return PlaySoundW(sound, nullptr, flags); }

namespace pv::sound {

std::vector<Request> Requests() {
  std::lock_guard<std::mutex> lock(Sounds().mu);
  return Sounds().requests;
}

Device CurrentDevice() {
  State& s = Sounds();
  std::lock_guard<std::mutex> lock(s.mu);
  Device d;
  d.open = s.device != 0;
  if (d.open) d.queuedBytes = Sdl()->GetQueuedAudioSize(s.device);
  return d;
}

void ClearRequests() {
  std::lock_guard<std::mutex> lock(Sounds().mu);
  Sounds().requests.clear();
}

void SetAliasFile(std::u16string_view alias, std::string_view path) {
  std::lock_guard<std::mutex> lock(Sounds().mu);
  if (path.empty()) Sounds().aliases.erase(LowerName(alias));
  else Sounds().aliases[LowerName(alias)] = std::string(path);
}

}  // namespace pv::sound
