#pragma once
// What every PNG reader in the program tells libpng before reading a picture.
#include <png.h>

namespace pv::gdi {

// Text, profile and other variable-length chunks no reader here uses are
// skipped unread. libpng would otherwise allocate and clear whatever length
// such a chunk claims (a few bytes can claim a gigabyte) before it finds
// the data cut off; skipped, it is read in small pieces and the cut shows.
inline void SkipChunksNoReaderUses(png_structp png) {
  static const png_byte kSkipped[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0pCAL\0sCAL\0eXIf";
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, static_cast<int>(sizeof kSkipped / 5));
}

}  // namespace pv::gdi
