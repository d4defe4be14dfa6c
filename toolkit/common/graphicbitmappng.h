// PNG images as framework bitmaps: PNG data from a file, a resource or any
// framework file object becomes a top-down 32-bit DIB section (blue, green,
// red, alpha bytes; alpha 0 for images without an alpha channel, straight
// colour, not premultiplied).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/framework/afxgdi.h"

class CFile;

class CTKGraphicBitmapPng : public CBitmap {
 public:
  CTKGraphicBitmapPng() = default;

  // Each load drops the bitmap held before and clears the alpha flag; on
  // failure nothing is held.
  BOOL LoadFromFile(LPCTSTR path);
  // FALSE for a null resource, one that does not load, or one under 10 bytes.
  BOOL LoadFromResource(HMODULE module, HRSRC resource);
  BOOL LoadFromCFile(CFile* file);

  // The pixels of PNG bytes, without a bitmap: blue, green, red, alpha
  // (straight colour; 255 for images without an alpha channel), rows
  // bottom-up as GetDIBits gives them. FALSE, with `pixels` empty, when the
  // bytes are no PNG this reads.
  static BOOL DecodePixels(const BYTE* data, size_t size, std::vector<BYTE>* pixels, int* width, int* height,
                           BOOL* alpha);

  // What DecodePixels would give, read without inflating the pixels: the
  // size and whether the decoded image has an alpha channel (the same
  // transforms decide it). Besides the header and the chunks before the
  // image data, every chunk up to IEND must lie inside the bytes and every
  // critical chunk's CRC be right. FALSE when the decoder would refuse the
  // header or such damage; what only inflating shows (a broken compressed
  // stream, too little image data) is found when the pixels are decoded.
  struct Header {
    int width = 0;
    int height = 0;
    BOOL alpha = FALSE;
  };
  static BOOL ReadHeader(const BYTE* data, size_t size, Header* header);

  // TRUE when the decoded image had four channels.
  BOOL IsAlpha() const { return m_bAlpha; }

  BOOL m_bAlpha = FALSE;

  // Images whose decoded pixels would exceed this many bytes are refused
  // before anything is allocated for them.
  static constexpr size_t kMaxDecodedBytes = 64u << 20;

 private:
  // Decodes what the decoder state (file or memory) holds into a new DIB.
  BOOL LoadDIB(void* state);
};
