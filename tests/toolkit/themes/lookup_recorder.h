// What the package-lookup tests share: a recorder of the store's lookups
// (what the looks asked and what the package could not answer), the scope
// that installs it, and the packages to go through.
#pragma once

#include <cctype>
#include <ostream>
#include <set>
#include <string>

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

inline std::u16string StylesFile(const char* name) { return pv::sys::FromUtf8(std::string(PRAVENOR_STYLES_DIR "/") + name); }

struct PackageCase {
  const char* library;  // null: the program's own resources
  const char16_t* ini;
  TKPaintTheme look;
};

inline void PrintTo(const PackageCase& c, std::ostream* os) {
  *os << (c.library ? c.library : "program") << " " << pv::sys::ToUtf8(c.ini) << " theme "
      << TKPaintThemeNumber(c.look);
}

}  // namespace lookuptest
