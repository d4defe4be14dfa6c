// What the package-lookup tests share: a recorder of the store's lookups
// (what the looks asked and what the package could not answer), the scope
// that installs it, the packages to go through, and the drive of a frame
// under one package with its verdict.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/system/modules.h"
#include "platform/system/sysutil.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/themes/paintmanager.h"

namespace lookuptest {

inline std::string Upper(const char16_t* text) {
  std::string s = pv::sys::ToUtf8(text);
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// What the looks asked of the store, and what it could not answer.
class LookupRecorder : public CTKResourceImagesObserver {
 public:
  void OnIniLookup(LPCTSTR section, LPCTSTR key, BOOL found) override {
    Note("key " + Upper(section) + "/" + Upper(key), found);
  }
  void OnImageLookup(LPCTSTR name, BOOL found) override { Note("image " + Upper(name), found); }

  std::set<std::string> m_asked;
  std::set<std::string> m_missed;

 private:
  void Note(const std::string& lookup, BOOL found) {
    m_asked.insert(lookup);
    if (!found) m_missed.insert(lookup);
  }
};

// The store tells the recorder for one scope.
class RecordingScope {
 public:
  explicit RecordingScope(LookupRecorder* pRecorder) { GetResourceImages()->SetObserver(pRecorder); }
  ~RecordingScope() { GetResourceImages()->SetObserver(nullptr); }
  RecordingScope(const RecordingScope&) = delete;
  RecordingScope& operator=(const RecordingScope&) = delete;
};

inline std::u16string StylesFile(const char* name) {
  return pv::sys::FromUtf8(std::string(PRAVENOR_STYLES_DIR "/") + name);
}

struct PackageCase {
  const char* library;  // null: the program's own resources
  const char16_t* ini;
  TKPaintTheme look;
};

// Every package (the program's own and each INI of the Styles libraries)
// under each of the looks, look by look.
inline std::vector<PackageCase> EveryPackageUnder(std::initializer_list<TKPaintTheme> looks) {
  struct Package {
    const char* library;
    const char16_t* ini;
  };
  static constexpr Package kPackages[] = {
      {nullptr, u"OFFICE2007BLUE_INI"},           {"Office2007.dll", u"OFFICE2007BLACK_INI"},
      {"Office2007.dll", u"OFFICE2007AQUA_INI"},  {"Office2007.dll", u"OFFICE2007SILVER_INI"},
      {"Office2010.dll", u"OFFICE2010BLUE_INI"},  {"Office2010.dll", u"OFFICE2010SILVER_INI"},
      {"Office2010.dll", u"OFFICE2010BLACK_INI"}, {"Windows7.dll", u"WINDOWS7BLUE_INI"},
  };
  std::vector<PackageCase> cases;
  for (TKPaintTheme look : looks)
    for (const Package& p : kPackages) cases.push_back({p.library, p.ini, look});
  return cases;
}

inline void PrintTo(const PackageCase& c, std::ostream* os) {
  *os << (c.library ? c.library : "program") << " " << pv::sys::ToUtf8(c.ini) << " theme "
      << TKPaintThemeNumber(c.look);
}

// The case's package put in (its library loaded into `hLibrary`, which the
// caller frees) under its look while `drive` puts a frame up and works it,
// every lookup recorded; then each of `heard` was asked and none missed.
// PRAVENOR_LIST_LOOKUPS set prints what was asked.
inline void ExpectEveryLookupAnswered(const PackageCase& c, HMODULE& hLibrary, const std::function<void()>& drive,
                                      const std::vector<const char*>& heard) {
  if (c.library) {
    hLibrary = LoadLibraryW(StylesFile(c.library).c_str());
    ASSERT_NE(hLibrary, nullptr) << "no " << c.library << " in " << PRAVENOR_STYLES_DIR;
  }
  LookupRecorder recorder;
  {
    RecordingScope recording(&recorder);
    ASSERT_TRUE(GetResourceImages()->SetModule(hLibrary ? hLibrary : ::GetModuleHandleW(nullptr), c.ini, FALSE));
    CTKPaintManager::SetTheme(c.look);
    ASSERT_EQ(CTKPaintManager::GetCurrent()->GetThemeNumber(), c.look);
    drive();
    if (::testing::Test::HasFatalFailure()) return;
  }
  for (const char* part : heard) EXPECT_TRUE(recorder.m_asked.count(part)) << "never asked: " << part;
  if (std::getenv("PRAVENOR_LIST_LOOKUPS"))
    for (const std::string& lookup : recorder.m_asked) std::printf("%s\n", lookup.c_str());
  std::string list;
  for (const std::string& m : recorder.m_missed) list += "\n  " + m;
  EXPECT_TRUE(recorder.m_missed.empty()) << recorder.m_missed.size() << " of " << recorder.m_asked.size()
                                         << " lookups missed:" << list;
}

}  // namespace lookuptest
