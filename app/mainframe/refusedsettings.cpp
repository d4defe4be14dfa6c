#include "app/mainframe/refusedsettings.h"

#include <algorithm>
#include <ctime>

#include "platform/base/utf.h"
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

std::string Hex(const BYTE* pData, DWORD nBytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(nBytes * 2);
  for (DWORD i = 0; i < nBytes; ++i) {
    text += kDigits[pData[i] >> 4];
    text += kDigits[pData[i] & 15];
  }
  return text;
}

}  // namespace

std::string CRefusedSettings::DumpKey(HKEY hKey, const std::u16string& path) {
  std::string text = "[" + pv::Utf16ToUtf8(path) + "]\n";
  for (DWORD i = 0;; ++i) {
    char16_t name[256];
    DWORD nChars = 256, nType = 0, nBytes = 0;
    if (RegEnumValueW(hKey, i, name, &nChars, nullptr, &nType, nullptr, &nBytes) != ERROR_SUCCESS) break;
    std::vector<BYTE> data(nBytes ? nBytes : 1);
    nChars = 256;
    if (RegEnumValueW(hKey, i, name, &nChars, nullptr, &nType, data.data(), &nBytes) != ERROR_SUCCESS) break;
    text += pv::Utf16ToUtf8(std::u16string(name, nChars)) + "=" + std::to_string(nType) + ":" + Hex(data.data(), nBytes) +
            "\n";
  }
  for (DWORD i = 0;; ++i) {
    char16_t name[256];
    DWORD nChars = 256;
    if (RegEnumKeyExW(hKey, i, name, &nChars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::u16string child(name, nChars);
    HKEY hChild = nullptr;
    if (RegOpenKeyExW(hKey, child.c_str(), 0, KEY_READ, &hChild) != ERROR_SUCCESS) continue;
    text += DumpKey(hChild, path + u"\\" + child);
    RegCloseKey(hChild);
  }
  return text;
}

void CRefusedSettings::Refuse(RefusedPart part, LPCTSTR lpszSection) {
  if (IsRefused(part)) return;
  Refusal refusal{part, {}};
  HKEY hApp = AfxGetApp() ? AfxGetApp()->GetAppRegistryKey() : nullptr;
  HKEY hSection = nullptr;
  if (hApp && RegOpenKeyExW(hApp, lpszSection, 0, KEY_READ, &hSection) == ERROR_SUCCESS) {
    const std::string text = DumpKey(hSection, lpszSection);
    RegCloseKey(hSection);
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    // Beside the settings file, owner only: the copy is the user's settings.
    const std::string file = pv::RegistryFilePath();
    const std::string base = file + ".refused-" + FileTag(part) + "-" + stamp;
    if (pv::sys::WriteFileAtomically(base, text, nullptr, pv::sys::FileAccess::OwnerOnly)) refusal.copy = base;
  }
  if (hApp) RegCloseKey(hApp);
  m_refused.push_back(refusal);
}

bool CRefusedSettings::IsRefused(RefusedPart part) const {
  const bool bRefused = std::any_of(m_refused.begin(), m_refused.end(), [part](const Refusal& r) { return r.part == part; });
  return bRefused && std::find(m_released.begin(), m_released.end(), part) == m_released.end();
}

void CRefusedSettings::Release(RefusedPart part) {
  if (IsRefused(part)) m_released.push_back(part);
}

CString CRefusedSettings::Notice() const {
  if (m_refused.empty()) return CString();
  CString text = u"Damaged settings were reset: ";
  for (size_t i = 0; i < m_refused.size(); ++i) {
    if (i) text += i + 1 == m_refused.size() ? u" and " : u", ";
    text += PartName(m_refused[i].part);
  }
  const bool bCopied =
      std::all_of(m_refused.begin(), m_refused.end(), [](const Refusal& r) { return !r.copy.empty(); });
  text += bCopied ? u" (a copy was kept beside the settings file)." : u" (no copy could be kept).";
  return text;
}
