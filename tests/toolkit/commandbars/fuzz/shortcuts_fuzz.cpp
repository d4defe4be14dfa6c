// Fuzz target for the stored accelerators: bytes in as the profile value
// (first byte 0; the second the value's version) or as the archive
// exchange (first byte 1; the second the schema). The table is replaced
// whole by what the bytes hold, or left as it was; whatever it holds is
// stored and read back unchanged.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/framework/afxapp.h"
#include "platform/system/registry.h"
#include "tests/support/archive_seed.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/shortcutmanager.h"
#include "toolkit/common/propexchange_backends.h"

namespace {

using Accel = TK_SHORTCUTMANAGER_ACCEL;
// The accelerator table of the command-bar tests (fixtures/shortcuts.pvrc).
constexpr UINT kShortcutsResource = 7220;

std::vector<BYTE> Records(CTKShortcutManager* pManager) { return pManager->GetAccelTable()->ExportRecords(); }

// The registry of the profile path lives in a folder of its own, removed
// when the run ends.
char g_settingsFolder[] = "/tmp/pv-shortcuts-fuzz-XXXXXX";

CWinApp& App() {
  static CWinApp* pApp = [] {
    if (mkdtemp(g_settingsFolder)) {
      setenv("XDG_CONFIG_HOME", g_settingsFolder, 1);
      std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_settingsFolder, ignored);
      });
    }
    auto* app = new CWinApp(u"ShortcutsFuzz");
    app->InitApplication();
    app->SetRegistryKey(u"Fuzz");
    return app;
  }();
  return *pApp;
}

// One manager for the run: the profile path acts only with a default table
// (the test resource's), which a load never changes.
CTKShortcutManager* Manager() {
  static CTKCommandBars* pBars = [] {
    auto* bars = new CTKCommandBars();
    bars->GetShortcutManager()->LoadAcceleratorTable(kShortcutsResource);
    if (!bars->GetShortcutManager()->HasDefaultAccelerators()) __builtin_trap();
    return bars;
  }();
  return pBars->GetShortcutManager();
}

void LoadArchive(CTKShortcutManager* pManager, std::vector<BYTE> bytes, int nSchema) {
  try {
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load, 4096);
    CTKPropExchangeArchive px(ar);
    px.m_nSchema = nSchema;
    pManager->DoPropExchange(&px);
  } catch (CException* e) {
    e->Delete();
  }
}

std::vector<BYTE> StoreArchive(CTKShortcutManager* pManager) {
  return pvtest::StoredArchiveBytes([&](CArchive& ar) {
    CTKPropExchangeArchive px(ar);
    pManager->DoPropExchange(&px);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 1 << 16) return 0;
  const int nMode = data[0] & 1;
  const int nSetting = data[1];
  std::vector<BYTE> bytes(data + 2, data + size);

  CTKShortcutManager* pManager = Manager();
  // What a refused load must leave in place.
  const Accel before[] = {{77, {{{FVIRTKEY | FCONTROL, 'B'}, {FVIRTKEY, 'C'}}}}};
  pManager->SetAccelerators(before, 1);
  const std::vector<BYTE> recordsBefore = Records(pManager);

  if (nMode == 0) {
    CWinApp& app = App();
    const int nVersion = nSetting % 3;  // 2 stands for any unknown version
    app.WriteProfileBinary(u"Fuzz", u"Accelerators", bytes.empty() ? nullptr : bytes.data(),
                           static_cast<UINT>(bytes.size()));
    app.WriteProfileInt(u"Fuzz", u"AcceleratorsVersion", nVersion);
    pManager->LoadShortcuts(u"Fuzz");
    // As the program's loop does when it goes idle: the changes reach the
    // file and nothing waits in memory for the next input.
    pv::FlushRegistry();
    const size_t nRecord = nVersion == 1 ? 12 : 6;
    const bool bValid = nVersion < 2 && !bytes.empty() && bytes.size() % nRecord == 0;
    std::vector<BYTE> expected = recordsBefore;
    if (bValid) {
      expected.clear();
      for (size_t off = 0; off < bytes.size(); off += nRecord) {
        const BYTE* r = bytes.data() + off;
        if (nVersion == 1) {
          expected.insert(expected.end(), {r[0], r[1], r[2], r[3], r[4], 0, r[6], r[7], r[8], 0, r[10], r[11]});
        } else {
          expected.insert(expected.end(), {r[4], r[5], 0, 0, r[0], 0, r[2], r[3], 0, 0, 0, 0});
        }
      }
    }
    if (Records(pManager) != expected) __builtin_trap();
  } else {
    const int nSchema = nSetting & 1 ? 38 : 32;
    LoadArchive(pManager, bytes, nSchema);
    const std::vector<BYTE> after = Records(pManager);
    if (after != recordsBefore) {
      // Replaced whole: the table stores and reads back as it is.
      CTKCommandBars other;
      LoadArchive(other.GetShortcutManager(), StoreArchive(pManager), 38);
      if (Records(other.GetShortcutManager()) != after) __builtin_trap();
    }
  }
  // Nothing of this input stays behind for the next.
  pManager->SetAccelerators(static_cast<const Accel*>(nullptr), 0);
  return 0;
}
