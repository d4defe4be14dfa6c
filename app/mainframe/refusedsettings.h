// Stored parts of the window the program refused at start (damaged or
// hostile values): each is kept aside in a file beside the settings, the
// user is told once which were reset, and a refused part is not written
// over with the program's own arrangement until the user changes it. A
// part refused again at a later start with the same stored content finds
// its copy kept and is not told again.
#pragma once

#include <string>
#include <vector>

#include "platform/base/cstring.h"

enum class RefusedPart { PaneLayout, CommandBars, Ribbon };

class CRefusedSettings {
 public:
  // The part's stored section (below the application's key) was refused:
  // its keys and values go, as the settings file spells them, to a file
  // beside it named by a digest of that text, unless that file holds them
  // already (kept and told at an earlier start).
  void Refuse(RefusedPart part, LPCTSTR lpszSection);
  bool IsRefused(RefusedPart part) const;
  // The user changed the part: what they see is theirs to store.
  void Release(RefusedPart part);
  // What the status bar says once the window is up (empty when nothing
  // new was refused): every part reset this time, and where the copies went.
  CString Notice() const;

 private:
  struct Refusal {
    RefusedPart part;
    std::string copy;   // empty when no copy could be written
    bool bToldBefore;   // its copy was there: an earlier start told it
  };
  std::vector<Refusal> m_refused;
  std::vector<RefusedPart> m_released;
};
