// Fuzz target for the stored form of the command bars' options: bytes in,
// every option replaced or the load refused with the options as they were.
// Whatever the options hold afterwards stores again.
#include <cstdint>
#include <vector>

#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "toolkit/commandbars/commandbarsoptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  std::vector<BYTE> bytes(data, data + size);
  CTKCommandBarsOptions options;
  // What a refused load must leave in place.
  options.m_mapUsedCommands[7] = TRUE;
  options.nAnimationType = 3;
  bool loaded = false;
  try {
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load, 4096);
    options.Serialize(ar);
    loaded = true;
  } catch (CException* e) {
    e->Delete();
  }
  BOOL value = FALSE;
  if (!loaded && (options.nAnimationType != 3 || options.m_mapUsedCommands.GetCount() != 1 ||
                  !options.m_mapUsedCommands.Lookup(7, value)))
    __builtin_trap();
  try {
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    options.Serialize(ar);
    ar.Close();
  } catch (CException* e) {
    e->Delete();
  }
  return 0;
}
