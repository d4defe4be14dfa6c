// Fuzz target for the stored bars (the controls blob): bytes in, as the
// profile or the blob's file gives them; the blob is taken whole or refused
// with the live bars as they were. Whatever the bars hold afterwards keeps
// its invariants and stores again.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "tests/toolkit/commandbars/fuzz/blobprogram.h"
#include "toolkit/commandbars/commandbarlist.h"
#include "toolkit/common/propexchange_backends.h"
#include "toolkit/common/zipmemfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  std::vector<BYTE> bytes(data, data + size);
  auto program = std::make_unique<cbfuzz::BlobProgram>();
  CTKControls* pControls = program->pBar->GetControls();
  CTKControls* pMenuControls = program->pContextMenu->GetControls();
  TK_COMMANDBARS_STATE_PARAMS params;
  params.bOnlyCustomized = TRUE;
  // Merging never asks here: a question would wait for a user.
  params.bSilent = TRUE;
  params.pCommandBars = &program->commandBars;
  BOOL bLoaded = FALSE;
  {
    CTKZipMemFile file;
    if (file.AttachCompressedBuffer(bytes.data(), static_cast<DWORD>(bytes.size())))
      bLoaded = program->commandBars.LoadCommandBarsFromFile(&file, &params);
  }
  if (!bLoaded) {
    // Refused: nothing changed.
    if (program->commandBars.GetCount() != 1 || program->pBar->GetControls() != pControls ||
        pControls->GetCount() != 3 || pControls->GetAt(0)->GetID() != 100 ||
        program->pContextMenu->GetControls() != pMenuControls || pMenuControls->GetCount() != 1)
      __builtin_trap();
  }
#ifndef NDEBUG
  for (int i = 0; i < program->commandBars.GetCount(); ++i)
    if (!program->commandBars.GetAt(i)->CheckInvariants().empty()) __builtin_trap();
  if (!program->pContextMenu->CheckInvariants().empty()) __builtin_trap();
#endif
  // What the bars hold now stores again.
  CTKCommandBarList bars;
  params.bOnlyCustomized = FALSE;
  program->commandBars.GenerateCommandBarList(&bars, &params);
  try {
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    CTKPropExchangeArchive px(ar);
    px.m_pOwner = &params;
    program->commandBars.SaveCommandBarList(&px, &bars);
    ar.Close();
  } catch (CException* e) {
    e->Delete();
  }
  return 0;
}
