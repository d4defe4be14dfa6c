// Stored parts of the window the program refused at start (damaged or
// hostile values): each is kept aside in a file beside the settings, the
// user is told once which were reset, and a refused part is not written
// over with the program's own arrangement until the user changes it.
#pragma once

#include <string>
#include <vector>

#include "platform/base/cstring.h"

enum class RefusedPart { PaneLayout, CommandBars, Ribbon };

class CRefusedSettings {
 public:
  // The part's stored section (below the application's key) was refused:
  // its keys and values go, as text, to a file beside the settings file.
  void Refuse(RefusedPart part, LPCTSTR lpszSection);
  bool IsRefused(RefusedPart part) const;
  // The user changed the part: what they see is theirs to store.
  void Release(RefusedPart part);
  // What the status bar says once the window is up (empty when nothing was
  // refused): every part reset, and where the copies went.
  CString Notice() const;

  // The text form of a registry key and everything below it, as kept aside.
  static std::string DumpKey(HKEY hKey, const std::u16string& path);

 private:
  struct Refusal {
    RefusedPart part;
    std::string copy;  // empty when no copy could be written
  };
  std::vector<Refusal> m_refused;
  std::vector<RefusedPart> m_released;
};
