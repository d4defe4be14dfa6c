// A test's own settings folder, with the registry manager answering under
// HKEY_CURRENT_USER\Software\Pravenor\Pravenor as the running program does.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/messages/textledger.h"
#include "platform/system/registry.h"
#include "tests/support/required_tool.h"
#include "tests/support/fixture_reset.h"
#include "toolkit/common/registrymanager.h"

namespace smstest {

inline void ProgramProfileNames(CString& registryKey, CString& profileName) {
  registryKey = u"Pravenor";
  profileName = u"Pravenor";
}

class SettingsHome {
 public:
  SettingsHome() { TKSetAppProfileNamesProvider(&ProgramProfileNames); }
  ~SettingsHome() { TKSetAppProfileNamesProvider(nullptr); }
  const pvtest::TempHome& home() const { return settings_.home(); }

 private:
  pvtest::SettingsHome settings_{"pv-sms"};
};

// Points the settings at `service` (scheme, host, port, time-outs).
template <class Settings>
void StoreServiceSettings(const Settings& s) {
  CTKRegistryManager reg(HKEY_CURRENT_USER);
  reg.WriteProfileString(u"SmsService", u"m_scheme", s.scheme.GetString());
  reg.WriteProfileString(u"SmsService", u"m_host", s.host.GetString());
  reg.WriteProfileInt(u"SmsService", u"m_port", s.port);
  reg.WriteProfileInt(u"SmsService", u"m_connectTimeout", static_cast<int>(s.connectTimeoutMs));
  reg.WriteProfileInt(u"SmsService", u"m_totalTimeout", static_cast<int>(s.totalTimeoutMs));
}

// The notes of what the service holds, as the text-message client keeps
// them in the ledger beside the settings: planted, read and dropped by a
// test as the notes' key and value name spell them.
inline void PlantNote(const CString& section, const CString& name, const CString& text) {
  ASSERT_TRUE(CTextLedger::Set(section, name, text));
}
inline CString NoteIn(const CString& section, const CString& name) { return CTextLedger::Text(section, name); }
// A section's notes gone, and the marks of withdrawn sends beside them.
inline void DropNotes(const CString& section) {
  std::vector<CTextLedger::Step> steps;
  for (const CString& from : {section, section + u"-cancelled"})
    for (const CTextLedger::Entry& entry : CTextLedger::Entries(from))
      steps.push_back({from, entry.name, CString(), CTextLedger::Change::kErase});
  ASSERT_TRUE(CTextLedger::Apply(steps));
}

// A full disk: neither the settings nor the notes beside them take a
// write.
inline void SimulateFullDisk(bool full) {
  pv::SimulateRegistryFullDiskForTesting(full);
  CTextLedger::SimulateUnwritableForTesting(full);
}

// The ledger's file copied to `to` as a kill (or a backup) would leave it:
// closed first, so its log is in the file. None where there is none.
inline void CopyNotesFile(const std::string& to) {
  CTextLedger::CloseForTesting();
  std::error_code error;
  std::filesystem::remove(to, error);
  if (std::filesystem::exists(CTextLedger::FilePath()))
    std::filesystem::copy_file(CTextLedger::FilePath(), to, std::filesystem::copy_options::overwrite_existing);
}
// A copy put back in the ledger's place (none: no ledger), read from the
// next use on.
inline void PutNotesFileBack(const std::string& from) {
  CTextLedger::CloseForTesting();
  const std::string file = CTextLedger::FilePath();
  std::error_code error;
  for (const std::string& part : {file, file + "-wal", file + "-shm"}) std::filesystem::remove(part, error);
  if (std::filesystem::exists(from)) std::filesystem::copy_file(from, file);
}

}  // namespace smstest

// Skips (or fails where tools are required) when the fake could not start.
#define SMS_REQUIRE_FAKE(fake)                                              \
  do {                                                                      \
    if (!(fake).Running()) PV_MISSING_TOOL("python3 for the fake service"); \
  } while (0)
