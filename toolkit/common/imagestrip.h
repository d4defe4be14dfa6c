// A strip of same-sized command images that the image handles made from it
// share until each is first needed. An icon's own bitmap (and its place in
// the manager's sheet) is made when it is first drawn, copied or asked for
// its bitmap, the same as if it had been made at once. A PNG strip keeps
// its compressed bytes, whose header was read at registration, and is
// decoded when its first icon is made. Most icons of a program's strips
// are never drawn at start, and many never at all.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/base/wintypes.h"

class CTKImageHandle;

class CTKImageStrip {
 public:
  ~CTKImageStrip();
  CTKImageStrip(const CTKImageStrip&) = delete;
  CTKImageStrip& operator=(const CTKImageStrip&) = delete;

  // The straight-alpha pixels of a 32-bit strip cut into pieces `pieceWidth`
  // wide; null when the bitmap is not 32 bits or not a whole number of pieces.
  static std::shared_ptr<CTKImageStrip> FromAlphaBitmap(HBITMAP strip, int pieceWidth);
  // A 32-bit PNG of `width` x `height` pixels with an alpha channel (as its
  // header read), cut into pieces `pieceWidth` wide: the bytes are copied
  // and decoded when the first piece is made. `source` names the picture
  // in the report of a decoding failure. Null when the width is not a whole
  // number of pieces.
  static std::shared_ptr<CTKImageStrip> FromPng(const BYTE* data, size_t size, int width, int height, int pieceWidth,
                                                std::u16string source);
  // The images of a masked image list, taken over.
  static std::shared_ptr<CTKImageStrip> FromImageList(HIMAGELIST list);

  int GetCount() const { return m_nCount; }
  CSize GetPieceSize() const { return m_size; }
  BOOL IsAlpha() const { return m_bAlpha; }

  // Piece `index` into `out` (cleared first) as the strip's own image would
  // be: an owned 32-bit bitmap (straight alpha, or premultiplied with its
  // bits known when `premultiplied`) or an owned icon. FALSE when there is
  // no such piece, no memory, or a PNG that does not decode as its header
  // promised (reported once; every piece is then empty).
  BOOL MakePiece(int index, CTKImageHandle& out, bool premultiplied) const;

 private:
  CTKImageStrip() = default;
  // Decodes the PNG bytes, if any are still held, into m_pixels; FALSE when
  // there are no pixels.
  bool DecodePending() const;

  BOOL m_bAlpha = FALSE;
  CSize m_size{0, 0};
  int m_nCount = 0;
  int m_nStripWidth = 0;
  // Alpha strips: 32-bit rows, bottom-up; made from m_png on first use.
  mutable std::vector<BYTE> m_pixels;
  mutable std::vector<BYTE> m_png;  // a PNG strip not yet decoded
  std::u16string m_strSource;
  HIMAGELIST m_hList = nullptr;  // masked strips
};
