// Writes the seed stores of the ribbon's fuzz target into the folder given:
// the program's ribbon as built, with a quick-access toolbar and its
// defaults below the ribbon, and with a second tab, contextual colours and
// a minimised state.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/archive.h"
#include "platform/base/file.h"
#include "tests/toolkit/ribbon/fuzz/ribbonprogram.h"
#include "toolkit/ribbon/ribbonquickaccess.h"
#include "toolkit/common/propexchange_backends.h"

namespace {

std::vector<BYTE> Store(CTKRibbonBar* pRibbon) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    CTKPropExchangeArchive px(ar);
    pRibbon->DoPropExchange(&px);
    ar.Close();
  }
  std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

void Write(const std::string& path, const std::vector<BYTE>& bytes) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string folder = argv[1];
  ribbonfuzz::Program program;
  Write(folder + "/built", Store(program.pRibbon));
  CTKRibbonQuickAccessControls* pQuickAccess = program.pRibbon->GetQuickAccessControls();
  pQuickAccess->AddByType(TKControlType::Button, 101);
  pQuickAccess->AddByType(TKControlType::SplitButtonPopup, 102);
  pQuickAccess->CreateOriginalControls();
  pQuickAccess->AddByType(TKControlType::Button, 103);
  program.pRibbon->SetQuickAccessBelow(TRUE);
  Write(folder + "/quick_access", Store(program.pRibbon));
  CTKRibbonTab* pTab = program.pRibbon->AddTab(2);
  pTab->SetContextColor(3);
  pTab->SetContextCaption(u"Tools");
  pTab->GetGroups()->Add(u"Show", 200)->AddByType(TKControlType::Button, 201);
  program.pRibbon->SetMinimized(TRUE);
  Write(folder + "/two_tabs", Store(program.pRibbon));
  return 0;
}
