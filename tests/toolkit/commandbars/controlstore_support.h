// A control collection's stored form in memory, for the tests of the
// controls' keys: the bytes a store writes, and loading them back.
#pragma once

#include <vector>

#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/common/propexchange_backends.h"

namespace cbtest {

inline std::vector<BYTE> StoreControls(CTKControls* pControls) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    CTKPropExchangeArchive px(ar);
    pControls->DoPropExchange(&px);
    ar.Close();
  }
  std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

// False when the load was refused.
inline bool LoadControls(CTKControls* pControls, const std::vector<BYTE>& bytes) {
  CMemFile file;
  file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
  file.SeekToBegin();
  try {
    CArchive ar(&file, CArchive::load);
    CTKPropExchangeArchive px(ar);
    pControls->DoPropExchange(&px);
    return true;
  } catch (CArchiveException* e) {
    e->Delete();
    return false;
  }
}

}  // namespace cbtest
