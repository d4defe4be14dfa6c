// Locale helpers for tests: sets the user's locale variables for a scope and
// reads what the C library says about an installed locale.
#pragma once

#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define PV_LOCALE_ENV_LEAKS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PV_LOCALE_ENV_LEAKS_CHECKED 1
#endif
#endif
#ifdef PV_LOCALE_ENV_LEAKS_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace pvtest {

// Sets LANG (and clears the variables that would override it) until the
// scope ends; the previous values come back then.
class UserLocaleScope {
 public:
  explicit UserLocaleScope(const char* lang, const char* lcAll = nullptr, const char* lcTime = nullptr) {
    for (const char* name : {"LANG", "LC_ALL", "LC_TIME", "LC_MESSAGES", "PRAVENOR_LOCALE"}) {
      const char* v = std::getenv(name);
      saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
      ::unsetenv(name);
    }
    if (lang) ::setenv("LANG", lang, 1);
    if (lcAll) ::setenv("LC_ALL", lcAll, 1);
    if (lcTime) ::setenv("LC_TIME", lcTime, 1);
  }
  ~UserLocaleScope() {
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }
  UserLocaleScope(const UserLocaleScope&) = delete;
  UserLocaleScope& operator=(const UserLocaleScope&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// nl_langinfo_l of an installed locale ("de_DE.UTF-8"); nullopt when it is not installed.
inline std::optional<std::string> LangInfo(const char* locale, nl_item item) {
  locale_t loc = newlocale(LC_ALL_MASK, locale, static_cast<locale_t>(nullptr));
  if (!loc) return std::nullopt;
  std::string value = nl_langinfo_l(item, loc);
  freelocale(loc);
  return value;
}

inline bool Installed(const char* locale) {
  locale_t loc = newlocale(LC_ALL_MASK, locale, static_cast<locale_t>(nullptr));
  if (loc) freelocale(loc);
  return loc != nullptr;
}

// Builds locale `name` ("cs_CZ") in UTF-8 from its sources with
// localedef, in a folder of its own, and calls `load` while LOCPATH names
// that folder (the C library reads a locale from there when it is first
// made). The leak checker is off meanwhile: the library keeps its copy of
// the path list. The folder is removed afterwards; false, `load` not
// called, when the locale could not be built.
template <class Load>
bool WithBuiltLocale(const char* name, Load load) {
  char folder[] = "/tmp/pv-locale-XXXXXX";
  if (!mkdtemp(folder)) return false;
  const std::string built = std::string(folder) + "/" + name + ".UTF-8";
  const std::string command = "localedef -i " + std::string(name) + " -f UTF-8 '" + built + "' >/dev/null 2>&1";
  [[maybe_unused]] const int status = std::system(command.c_str());  // warnings give 1
  const bool made = std::filesystem::exists(built + "/LC_COLLATE");
  if (made) {
    const char* old = std::getenv("LOCPATH");
    const std::string saved = old ? old : "";
    ::setenv("LOCPATH", folder, 1);
#ifdef PV_LOCALE_ENV_LEAKS_CHECKED
    __lsan_disable();
#endif
    load();
#ifdef PV_LOCALE_ENV_LEAKS_CHECKED
    __lsan_enable();
#endif
    if (old) ::setenv("LOCPATH", saved.c_str(), 1);
    else ::unsetenv("LOCPATH");
  }
  std::filesystem::remove_all(folder);
  return made;
}

}  // namespace pvtest
