// The scratch settings folder the settings-reader fuzz targets write their
// inputs into: made once per process (in shared memory when there is some,
// so the flushes cost no disk), named by XDG_CONFIG_HOME, removed at exit.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzfolder {

inline std::string& Folder() {
  static std::string folder;
  return folder;
}

inline void UseScratchSettingsFolder(const char* prefix) {
  std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::filesystem::temp_directory_path().string();
  std::string pattern = base + "/" + prefix + "-XXXXXX";
  if (!::mkdtemp(pattern.data())) std::abort();
  Folder() = pattern;
  ::setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
  });
}

// The settings files live in the "Pravenor" folder under it.
inline std::string SettingsDir() { return Folder() + "/Pravenor"; }

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

// Copies of damaged files a run left; removed so the folder does not grow.
inline void RemoveCopies() {
  std::error_code ignored;
  for (const auto& e : std::filesystem::directory_iterator(SettingsDir(), ignored))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) std::filesystem::remove(e.path(), ignored);
}

}  // namespace fuzzfolder
