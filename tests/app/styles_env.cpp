// The program under test reads its skin libraries where the build writes
// them (its own folder is a temporary one here), unless a test names
// another folder.
#include <cstdlib>

namespace {

const bool kStylesFolderSet = [] {
  ::setenv("PRAVENOR_STYLES_DIR", PRAVENOR_STYLES_DIR, 0);
  return true;
}();

}  // namespace
