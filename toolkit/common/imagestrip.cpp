// Strips of command images shared by the handles made from them.
#include "toolkit/common/imagestrip.h"

#include <cstring>

#include "platform/gdi/imagelist.h"
#include "platform/system/msgbox.h"
#include "platform/gdi/wingdi.h"
#include "toolkit/common/graphicbitmappng.h"
#include "toolkit/common/imagehandle.h"
#include "toolkit/common/imagemanager.h"

CTKImageStrip::~CTKImageStrip() {
  if (m_hList) ImageList_Destroy(m_hList);
}

// Two GetDIBits calls do the work: the first, with no buffer, only fills in the header so format
// and size can be checked; the second copies the rows. The strip keeps its own pixel copy and
// leaves the caller's bitmap alone.
std::shared_ptr<CTKImageStrip> CTKImageStrip::FromAlphaBitmap(HBITMAP strip, int pieceWidth) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  if (!strip || pieceWidth <= 0 || !GetDIBits(nullptr, strip, 0, 0, nullptr, &bi, DIB_RGB_COLORS) ||
      bi.bmiHeader.biBitCount != 32 || bi.bmiHeader.biWidth <= 0 || bi.bmiHeader.biHeight == 0)
    return nullptr;
  const int width = bi.bmiHeader.biWidth;
  const int height = bi.bmiHeader.biHeight < 0 ? -bi.bmiHeader.biHeight : bi.bmiHeader.biHeight;
  // A 160-pixel strip cut at 16 gives 10 pieces; one of 165 pixels leaves a remainder and is
  // refused.
  if (width % pieceWidth != 0) return nullptr;
  std::shared_ptr<CTKImageStrip> result(new CTKImageStrip());
  // A positive height makes GetDIBits deliver the rows bottom-up even if the bitmap reported a
  // negative one. MakePiece relies on this order when it copies row for row.
  bi.bmiHeader.biHeight = height;  // bottom-up
  bi.bmiHeader.biCompression = BI_RGB;
  result->m_pixels.resize(static_cast<size_t>(width) * height * 4);
  if (GetDIBits(nullptr, strip, 0, height, result->m_pixels.data(), &bi, DIB_RGB_COLORS) != height) return nullptr;
  result->m_bAlpha = TRUE;
  result->m_size = CSize(pieceWidth, height);
  result->m_nCount = width / pieceWidth;
  result->m_nStripWidth = width;
  return result;
}

// Nothing is decoded here, so the given width and height are provisional: GetCount and
// GetPieceSize answer from them at once, and DecodePending later compares them with the real
// picture.
std::shared_ptr<CTKImageStrip> CTKImageStrip::FromPng(const BYTE* data, size_t size, int width, int height,
                                                      int pieceWidth, std::u16string source) {
  if (!data || size == 0 || width <= 0 || height <= 0 || pieceWidth <= 0 || width % pieceWidth != 0) return nullptr;
  std::shared_ptr<CTKImageStrip> result(new CTKImageStrip());
  result->m_png.assign(data, data + size);
  result->m_strSource = std::move(source);
  result->m_bAlpha = TRUE;
  result->m_size = CSize(pieceWidth, height);
  result->m_nCount = width / pieceWidth;
  result->m_nStripWidth = width;
  return result;
}

bool CTKImageStrip::DecodePending() const {
  if (!m_png.empty()) {
    // The bytes leave m_png before decoding, so a failed picture is neither tried nor reported
    // again, and the compressed copy is freed when this block ends.
    std::vector<BYTE> png = std::move(m_png);
    m_png.clear();
    int width = 0, height = 0;
    BOOL alpha = FALSE;
    const bool decoded =
        CTKGraphicBitmapPng::DecodePixels(png.data(), png.size(), &m_pixels, &width, &height, &alpha) &&
        width == m_nStripWidth && height == m_size.cy && alpha;
    if (!decoded) {
      // A picture that decodes to another size must not stay: MakePiece computes its offsets from
      // m_nStripWidth and m_size and would read past a smaller buffer.
      m_pixels.clear();
      m_pixels.shrink_to_fit();
      const std::u16string message =
          u"The command picture " + m_strSource + u" could not be decoded; its icons are left empty.\n";
      OutputDebugStringW(message.c_str());
    }
  }
  return !m_pixels.empty();
}

std::shared_ptr<CTKImageStrip> CTKImageStrip::FromImageList(HIMAGELIST list) {
  int cx = 0, cy = 0;
  if (!list || !ImageList_GetIconSize(list, &cx, &cy)) return nullptr;
  std::shared_ptr<CTKImageStrip> result(new CTKImageStrip());
  // From here the destructor destroys the list. When null is returned above, the list still
  // belongs to the caller.
  result->m_hList = list;
  result->m_size = CSize(cx, cy);
  result->m_nCount = ImageList_GetImageCount(list);
  return result;
}

BOOL CTKImageStrip::MakePiece(int index, CTKImageHandle& out, bool premultiplied) const {
  out.Clear();
  if (index < 0 || index >= m_nCount) return FALSE;
  // A list strip hands out a new icon for each call and ignores premultiplied.
  if (m_hList) {
    HICON icon = ImageList_GetIcon(m_hList, index, ILD_NORMAL);
    if (!icon) return FALSE;
    out.SetIcon(icon);
    return TRUE;
  }
  if (!DecodePending()) return FALSE;
  const int w = m_size.cx, h = m_size.cy;
  LPBYTE bits = nullptr;
  HBITMAP piece = CTKImageManager::CreateDIB32(nullptr, w, h, &bits);  // bottom-up, as the strip was read
  if (!piece) return FALSE;
  // Memory row r of the strip goes to memory row r of the piece.
  for (int r = 0; r < h; ++r) {
    // In a 48-pixel-wide strip cut at 16, row 1 of piece 2 starts at (1 * 48 + 2 * 16) * 4 = byte
    // 320.
    const BYTE* src = m_pixels.data() + (static_cast<size_t>(r) * m_nStripWidth + static_cast<size_t>(index) * w) * 4;
    BYTE* dst = bits + static_cast<size_t>(r) * w * 4;
    if (!premultiplied) {
      std::memcpy(dst, src, static_cast<size_t>(w) * 4);
      continue;
    }
    for (int x = 0; x < w * 4; x += 4) {
      // Each colour is scaled by its alpha and rounded down: 200 at alpha 128 becomes 200 * 128 /
      // 255 = 100. Alpha itself is kept.
      const BYTE a = src[x + 3];
      dst[x] = static_cast<BYTE>(src[x] * a / 255);
      dst[x + 1] = static_cast<BYTE>(src[x + 1] * a / 255);
      dst[x + 2] = static_cast<BYTE>(src[x + 2] * a / 255);
      dst[x + 3] = a;
    }
  }
  GdiFlush();
  // The bits are passed only for premultiplied pixels; null tells the handle that the alpha is
  // straight.
  out.SetBitmap(piece, premultiplied ? bits : nullptr);
  return TRUE;
}
