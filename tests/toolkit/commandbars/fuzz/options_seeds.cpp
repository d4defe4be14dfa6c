// Writes seed stores for the stored-options fuzz target: the options a new
// set starts with, and every option changed with both command-id sets full.
#include <string>

#include "platform/base/archive.h"
#include "tests/support/archive_seed.h"
#include "toolkit/commandbars/commandbarsoptions.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string folder = argv[1];
  {
    CTKCommandBarsOptions options;
    pvtest::WriteArchiveSeed(folder + "/options-new", [&](CArchive& ar) { options.Serialize(ar); });
  }
  CTKCommandBarsOptions options;
  options.bAlwaysShowFullMenus = FALSE;
  options.bLargeIcons = TRUE;
  options.nAnimationType = 2;
  options.szIcons = CSize(24, 24);
  options.szPopupIcons = CSize(20, 20);
  options.nKeyboardCuesUse = 4;
  options.nKeyboardCuesShow = 1;
  for (UINT id : {100u, 200u, 57600u}) options.m_mapHiddenCommands[id] = TRUE;
  options.m_mapUsedCommands[200] = TRUE;
  pvtest::WriteArchiveSeed(folder + "/options-full", [&](CArchive& ar) { options.Serialize(ar); });
  return 0;
}
