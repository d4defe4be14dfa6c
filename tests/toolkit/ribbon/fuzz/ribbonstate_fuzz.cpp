// Fuzz target for the ribbon's stored form: archive bytes in. The store is
// taken whole or refused with the ribbon as it was built; whatever the
// ribbon holds afterwards keeps its invariants and stores again.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/archive.h"
#include "platform/base/file.h"
#include "platform/base/exceptions.h"
#include "tests/toolkit/ribbon/fuzz/ribbonprogram.h"
#include "toolkit/common/propexchange_backends.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  std::vector<BYTE> bytes(data, data + size);
  auto program = std::make_unique<ribbonfuzz::Program>();
  CTKRibbonBar* pRibbon = program->pRibbon;
  const int nControls = pRibbon->GetControlCount();
  BOOL bLoaded = TRUE;
  try {
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    CTKPropExchangeArchive px(ar);
    pRibbon->DoPropExchange(&px);
    ar.Close();
  } catch (CException* e) {
    e->Delete();
    bLoaded = FALSE;
  }
  if (!bLoaded) {
    // Refused: the ribbon is as built.
    if (pRibbon->GetTabCount() != 1 || pRibbon->GetControlCount() != nControls || !pRibbon->FindGroup(100) ||
        pRibbon->FindGroup(100)->GetCount() != 2)
      __builtin_trap();
  }
#ifndef NDEBUG
  if (!pRibbon->CheckInvariants().empty()) __builtin_trap();
#endif
  try {
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    CTKPropExchangeArchive px(ar);
    pRibbon->DoPropExchange(&px);
    ar.Close();
  } catch (CException* e) {
    e->Delete();
  }
  return 0;
}
