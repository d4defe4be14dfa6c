// A decoded strip of same-sized command images that the image handles made
// from it share until each is first needed. Registering a strip's icons
// costs one read of its pixels; an icon's own bitmap (and its place in the
// manager's sheet) is made when it is first drawn, copied or asked for its
// bitmap, the same as if it had been made at once. Most icons of a
// program's strips are never drawn at start, and many never at all.
#pragma once

#include <memory>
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
  // The images of a masked image list, taken over.
  static std::shared_ptr<CTKImageStrip> FromImageList(HIMAGELIST list);

  int GetCount() const { return m_nCount; }
  CSize GetPieceSize() const { return m_size; }
  BOOL IsAlpha() const { return m_bAlpha; }

  // Piece `index` into `out` (cleared first) as the strip's own image would
  // be: an owned 32-bit bitmap (straight alpha, or premultiplied with its
  // bits known when `premultiplied`) or an owned icon. FALSE when there is
  // no such piece or no memory.
  BOOL MakePiece(int index, CTKImageHandle& out, bool premultiplied) const;

 private:
  CTKImageStrip() = default;

  BOOL m_bAlpha = FALSE;
  CSize m_size{0, 0};
  int m_nCount = 0;
  int m_nStripWidth = 0;
  std::vector<BYTE> m_pixels;  // alpha strips: 32-bit rows, bottom-up
  HIMAGELIST m_hList = nullptr;  // masked strips
};
