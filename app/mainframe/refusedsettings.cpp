/*
 * Keeps track of the stored window parts refused at start. Refuse copies a part's registry text to
 * a file beside the settings and records the outcome, which Notice later turns into one sentence
 * for the user. IsRefused answers true from Refuse until Release.
 */
#include "app/mainframe/refusedsettings.h"

#include <algorithm>
#include <cerrno>

#include "platform/framework/afxapp.h"
#include "platform/system/registry.h"
#include "platform/system/sysutil.h"

namespace {

const char16_t* PartName(RefusedPart part) {
  switch (part) {
    case RefusedPart::PaneLayout:
      return u"the panes' arrangement";
    case RefusedPart::CommandBars:
      return u"the tool bars";
    case RefusedPart::Ribbon:
      return u"the ribbon and its quick access toolbar";
  }
  return u"";
}

const char* FileTag(RefusedPart part) {
  switch (part) {
    case RefusedPart::PaneLayout:
      return "panes";
    case RefusedPart::CommandBars:
      return "toolbars";
    case RefusedPart::Ribbon:
      return "ribbon";
  }
  return "settings";
}

// Names beside the settings file for one content: the digest's, then a few
// more should another text have taken it.
constexpr int kCopyNames = 4;

}  // namespace

// The part is recorded even when its section cannot be opened or copied: copy then stays empty,
// and the part still counts as refused and is still told.
void CRefusedSettings::Refuse(RefusedPart part, LPCTSTR lpszSection) {
  if (IsRefused(part)) return;
  Refusal refusal{part, {}, false};
  HKEY hApp = AfxGetApp() ? AfxGetApp()->GetAppRegistryKey() : nullptr;
  HKEY hSection = nullptr;
  if (hApp && RegOpenKeyExW(hApp, lpszSection, 0, KEY_READ, &hSection) == ERROR_SUCCESS) {
    const std::string text = pv::RegistryKeyText(hSection);
    RegCloseKey(hSection);
    // Beside the settings file, owner only: the copy is the user's settings.
    const std::string base = pv::RegistryFilePath() + ".refused-" + FileTag(part) + "-" + pv::sys::TextDigest(text);
    // Tries base, then base-2, base-3 and base-4. A file with other content is passed over, never
    // overwritten; finding the same text fills refusal.copy, which ends the loop.
    for (int n = 0; n < kCopyNames && refusal.copy.empty(); ++n) {
      const std::string name = n ? base + "-" + std::to_string(n + 1) : base;
      std::string kept;
      if (pv::sys::ReadWholeFile(name, &kept)) {
        // The same content kept at an earlier start, which told the user.
        if (kept == text) refusal = {part, name, true};
        continue;
      }
      // Only a file that does not exist frees the name. After any other read error something may
      // be there, so the next name is tried.
      if (errno != ENOENT) continue;
      if (pv::sys::WriteFileAtomically(name, text, nullptr, pv::sys::FileAccess::OwnerOnly)) refusal.copy = name;
      break;
    }
  }
  if (hApp) RegCloseKey(hApp);
  m_refused.push_back(refusal);
}

bool CRefusedSettings::IsRefused(RefusedPart part) const {
  const bool bRefused = std::any_of(m_refused.begin(), m_refused.end(), [part](const Refusal& r) { return r.part == part; });
  return bRefused && std::find(m_released.begin(), m_released.end(), part) == m_released.end();
}

// The check keeps m_released free of duplicates and of parts that were never refused.
void CRefusedSettings::Release(RefusedPart part) {
  if (IsRefused(part)) m_released.push_back(part);
}

CString CRefusedSettings::Notice() const {
  std::vector<const Refusal*> told;
  for (const Refusal& r : m_refused)
    if (!r.bToldBefore) told.push_back(&r);
  if (told.empty()) return CString();
  CString text = u"Damaged settings were reset: ";
  for (size_t i = 0; i < told.size(); ++i) {
    // Three parts read "A, B and C": at i = 1 the separator is a comma, at i = 2 the last part
    // gets "and".
    if (i) text += i + 1 == told.size() ? u" and " : u", ";
    text += PartName(told[i]->part);
  }
  const bool bCopied = std::all_of(told.begin(), told.end(), [](const Refusal* r) { return !r->copy.empty(); });
  text += bCopied ? u" (a copy was kept beside the settings file)." : u" (no copy could be kept).";
  return text;
}
