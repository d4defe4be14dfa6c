// PNG decoding with libpng's read path. libpng reports errors by a long
// jump to the point set with setjmp; nothing here lets a C++ exception pass
// through libpng's C frames: a failing read of the framework file is caught
// in the read callback and turned into a libpng error.
#include "toolkit/common/graphicbitmappng.h"

#include <png.h>
#include <zlib.h>

#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/gdi/png_reading.h"
#include "platform/gdi/wingdi.h"
#include "platform/system/resources.h"

namespace {

struct PngDecodeState;
// Makes the memory the pixels go to once the image's size is known: sets
// `first` (image row 0) and `stride` (bytes from a row to the next, negative
// for bottom-up memory); false when it cannot.
using PngTargetFn = bool (*)(PngDecodeState* st, png_uint_32 width, png_uint_32 height);

// What the decoder hands back; lives in the caller's frame so that a long
// jump out of libpng leaves nothing of it indeterminate.
struct PngDecodeState {
  CFile* file = nullptr;  // the data come from the file, or else from memory
  const BYTE* data = nullptr;
  size_t size = 0, at = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngTargetFn makeTarget = nullptr;
  void* target = nullptr;  // what makeTarget fills (a bitmap, a vector)
  BYTE* first = nullptr;
  ptrdiff_t stride = 0;
  // The alpha byte of images without an alpha channel.
  BYTE opaqueAlpha = 0;
  png_bytepp rows = nullptr;
  png_uint_32 width = 0, height = 0;
  int channels = 0;
  COLORREF background = RGB(127, 127, 127);
  // Stop once the transforms are set and the decoded layout is known.
  bool headerOnly = false;
  // Set when every chunk up to IEND was found whole with its CRC right.
  bool chunksChecked = false;
};

void PngErrorCallback(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarningCallback(png_structp, png_const_charp) {}

void PngReadCallback(png_structp png, png_bytep out, png_size_t length) {
  auto* st = static_cast<PngDecodeState*>(png_get_io_ptr(png));
  if (!st->file) {
    if (length > st->size - st->at) png_error(png, "unexpected end of PNG data");
    std::memcpy(out, st->data + st->at, length);
    st->at += length;
    return;
  }
  UINT got = 0;
  bool failed = false;
  try {
    got = st->file->Read(out, static_cast<UINT>(length));
  } catch (CException* e) {
    e->Delete();
    failed = true;
  } catch (...) {
    failed = true;
  }
  // Outside the handler: a long jump must not leave a catch block.
  if (failed || got != length) png_error(png, "unexpected end of PNG data");
}

// The body that libpng may leave by a long jump; every value it keeps goes
// into *st. The rows are decoded straight into the target, blue first; a
// three-channel row is then spread to four bytes a pixel where it lies.
bool DecodeRows(PngDecodeState* st) {
  if (setjmp(png_jmpbuf(st->png))) return false;
  png_set_read_fn(st->png, st, PngReadCallback);
  png_set_sig_bytes(st->png, 8);
  png_set_user_limits(st->png, 0x7FFF, 0x7FFF);
  pv::gdi::SkipChunksNoReaderUses(st->png);
  // Every chunk's CRC-32, the image data's included, is still checked, so
  // the second check of the same bytes after inflating is skipped.
  png_set_option(st->png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  png_read_info(st->png, st->info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colorType = 0;
  png_get_IHDR(st->png, st->info, &w, &h, &depth, &colorType, nullptr, nullptr, nullptr);
  if (depth == 16) png_set_strip_16(st->png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_expand(st->png);
  if (depth < 8) png_set_expand(st->png);
  if (png_get_valid(st->png, st->info, PNG_INFO_tRNS)) png_set_expand(st->png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(st->png);
  png_color_16p bkgd = nullptr;
  if (png_get_bKGD(st->png, st->info, &bkgd) && bkgd) {
    png_set_background(st->png, bkgd, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
    st->background = RGB(bkgd->red & 0xFF, bkgd->green & 0xFF, bkgd->blue & 0xFF);
  }
  double fileGamma = 0;
  if (png_get_gAMA(st->png, st->info, &fileGamma)) png_set_gamma(st->png, 2.2, fileGamma);
  png_set_bgr(st->png);
  png_set_interlace_handling(st->png);
  png_read_update_info(st->png, st->info);
  png_get_IHDR(st->png, st->info, &w, &h, &depth, &colorType, nullptr, nullptr, nullptr);
  size_t rowBytes = png_get_rowbytes(st->png, st->info);
  int channels = png_get_channels(st->png, st->info);
  if ((channels != 3 && channels != 4) || depth != 8 || rowBytes != static_cast<size_t>(w) * channels ||
      rowBytes * h > CTKGraphicBitmapPng::kMaxDecodedBytes)
    png_error(st->png, "unsupported PNG layout");
  st->width = w;
  st->height = h;
  st->channels = channels;
  if (st->headerOnly) return true;
  if (!st->makeTarget(st, w, h) || !st->first) png_error(st->png, "out of memory");
  st->rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * h));
  if (!st->rows) png_error(st->png, "out of memory");
  for (png_uint_32 y = 0; y < h; ++y) st->rows[y] = st->first + st->stride * static_cast<ptrdiff_t>(y);
  png_read_image(st->png, st->rows);
  png_read_end(st->png, nullptr);
  if (channels == 3) {
    // From the right, so that no pixel is written before it is read.
    for (png_uint_32 y = 0; y < h; ++y) {
      BYTE* row = st->rows[y];
      for (png_uint_32 x = w; x-- > 0;) {
        const BYTE blue = row[3 * x], green = row[3 * x + 1], red = row[3 * x + 2];
        row[4 * x] = blue;
        row[4 * x + 1] = green;
        row[4 * x + 2] = red;
        row[4 * x + 3] = st->opaqueAlpha;
      }
    }
  }
  return true;
}

uint32_t BigEndian32(const BYTE* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// The layout of a plain PNG: 8-bit RGB or RGBA, not interlaced, its chunks
// IHDR, one or more IDAT and IEND, each whole with its CRC right. Every
// picture the program ships is one. libpng decodes a row at a time, and an
// icon's row is too short an output for zlib's fast loop, so a plain PNG is
// inflated here in one go; whatever is not plain, or not sound, is left to
// libpng, whose answer stands.
struct PlainPng {
  uint32_t width = 0, height = 0;
  int channels = 0;
  size_t firstData = 0;  // the first IDAT chunk's offset
  size_t dataChunks = 0;
};

bool ReadPlainLayout(const BYTE* data, size_t size, PlainPng* out) {
  static constexpr size_t kHeaderEnd = 8 + 12 + 13;
  if (size < kHeaderEnd || BigEndian32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0 ||
      crc32(0, data + 12, 17) != BigEndian32(data + 29))
    return false;
  const BYTE* ihdr = data + 16;
  const uint32_t width = BigEndian32(ihdr), height = BigEndian32(ihdr + 4);
  const BYTE depth = ihdr[8], colorType = ihdr[9];
  // The same size limits the libpng path sets.
  if (width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF || depth != 8 ||
      (colorType != PNG_COLOR_TYPE_RGB && colorType != PNG_COLOR_TYPE_RGBA) || ihdr[10] != 0 || ihdr[11] != 0 ||
      ihdr[12] != 0)
    return false;
  const int channels = colorType == PNG_COLOR_TYPE_RGBA ? 4 : 3;
  if (static_cast<size_t>(width) * channels * height > CTKGraphicBitmapPng::kMaxDecodedBytes) return false;
  size_t at = kHeaderEnd, chunks = 0;
  for (;;) {
    if (size - at < 12) return false;
    const uint32_t length = BigEndian32(data + at);
    if (length > 0x7FFFFFFFu || length > size - at - 12) return false;
    const BYTE* type = data + at + 4;
    if (crc32(0, type, length + 4) != BigEndian32(type + 4 + length)) return false;
    if (std::memcmp(type, "IEND", 4) == 0) {
      if (length != 0 || chunks == 0) return false;
      break;
    }
    // IDAT chunks only, one after the other.
    if (std::memcmp(type, "IDAT", 4) != 0) return false;
    if (chunks++ == 0) out->firstData = at;
    at += 12 + static_cast<size_t>(length);
  }
  out->width = width;
  out->height = height;
  out->channels = channels;
  out->dataChunks = chunks;
  return true;
}

// The filtered rows of a plain PNG inflated into `rows` (height rows of a
// filter byte and the samples): false unless the stream ends with the last
// IDAT chunk's last byte, having given exactly that many bytes. zlib is set
// as libpng sets it: the window the stream's header asks for, no Adler-32.
bool InflatePlain(const BYTE* data, const PlainPng& png, BYTE* rows, size_t rowsSize) {
  z_stream z{};
  if (inflateInit2(&z, 0) != Z_OK) return false;
  bool ended = false, ok = inflateValidate(&z, 0) == Z_OK;
  z.next_out = rows;
  z.avail_out = static_cast<uInt>(rowsSize);
  size_t at = png.firstData;
  for (size_t i = 0; ok && i < png.dataChunks; ++i) {
    const uint32_t length = BigEndian32(data + at);
    z.next_in = const_cast<BYTE*>(data + at + 8);
    z.avail_in = length;
    at += 12 + static_cast<size_t>(length);
    if (length == 0) continue;
    if (ended) {
      ok = false;
      break;
    }
    const int result = inflate(&z, Z_NO_FLUSH);
    ended = result == Z_STREAM_END;
    ok = (result == Z_OK || ended) && z.avail_in == 0;
  }
  inflateEnd(&z);
  return ok && ended && z.avail_out == 0;
}

int Paeth(int left, int up, int upLeft) {
  const int p = left + up - upLeft;
  const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
  if (pa <= pb && pa <= pc) return left;
  return pb <= pc ? up : upLeft;
}

// Undoes each row's filter in place; false for an unknown filter type.
bool UnfilterPlain(BYTE* rows, size_t rowBytes, uint32_t height, int bpp) {
  const BYTE* previous = nullptr;
  for (uint32_t y = 0; y < height; ++y) {
    BYTE* filter = rows + y * (rowBytes + 1);
    BYTE* row = filter + 1;
    switch (*filter) {
      case PNG_FILTER_VALUE_NONE:
        break;
      case PNG_FILTER_VALUE_SUB:
        for (size_t i = bpp; i < rowBytes; ++i) row[i] = static_cast<BYTE>(row[i] + row[i - bpp]);
        break;
      case PNG_FILTER_VALUE_UP:
        if (previous)
          for (size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<BYTE>(row[i] + previous[i]);
        break;
      case PNG_FILTER_VALUE_AVG:
        for (size_t i = 0; i < rowBytes; ++i) {
          const int left = i >= static_cast<size_t>(bpp) ? row[i - bpp] : 0, up = previous ? previous[i] : 0;
          row[i] = static_cast<BYTE>(row[i] + ((left + up) >> 1));
        }
        break;
      case PNG_FILTER_VALUE_PAETH:
        for (size_t i = 0; i < rowBytes; ++i) {
          const bool hasLeft = i >= static_cast<size_t>(bpp);
          const int left = hasLeft ? row[i - bpp] : 0, up = previous ? previous[i] : 0,
                    upLeft = hasLeft && previous ? previous[i - bpp] : 0;
          row[i] = static_cast<BYTE>(row[i] + Paeth(left, up, upLeft));
        }
        break;
      default:
        return false;
    }
    previous = row;
  }
  return true;
}

// A plain PNG in memory decoded into st's target, as the libpng path would
// (blue first; st->opaqueAlpha where there is no alpha channel). False,
// with nothing made, when the data are not a plain, sound PNG.
bool DecodePlain(PngDecodeState* st) {
  PlainPng png;
  if (!ReadPlainLayout(st->data, st->size, &png)) return false;
  const size_t rowBytes = static_cast<size_t>(png.width) * png.channels;
  if (!st->headerOnly) {
    // Not cleared: inflating fills every byte or the data are left to libpng.
    const size_t rowsSize = (rowBytes + 1) * png.height;
    std::unique_ptr<BYTE[]> rows(new (std::nothrow) BYTE[rowsSize]);
    if (!rows || !InflatePlain(st->data, png, rows.get(), rowsSize) ||
        !UnfilterPlain(rows.get(), rowBytes, png.height, png.channels))
      return false;
    if (!st->makeTarget(st, png.width, png.height) || !st->first) return false;
    for (uint32_t y = 0; y < png.height; ++y) {
      const BYTE* in = rows.get() + y * (rowBytes + 1) + 1;
      BYTE* out = st->first + st->stride * static_cast<ptrdiff_t>(y);
      // A pixel at a time as one little-endian word: the bytes reversed
      // and rotated by one swap red and blue.
      if (png.channels == 4) {
        for (uint32_t x = 0; x < png.width; ++x, in += 4, out += 4) {
          uint32_t rgba;
          std::memcpy(&rgba, in, 4);
          const uint32_t bgra = std::rotr(__builtin_bswap32(rgba), 8);
          std::memcpy(out, &bgra, 4);
        }
      } else {
        const uint32_t alpha = static_cast<uint32_t>(st->opaqueAlpha) << 24;
        for (uint32_t x = 0; x < png.width; ++x, in += 3, out += 4) {
          const uint32_t bgra = alpha | (static_cast<uint32_t>(in[0]) << 16) | (static_cast<uint32_t>(in[1]) << 8) | in[2];
          std::memcpy(out, &bgra, 4);
        }
      }
    }
  }
  st->width = png.width;
  st->height = png.height;
  st->channels = png.channels;
  st->chunksChecked = true;
  return true;
}

// Decodes the PNG (from the file or the memory of *st) into the target
// st->makeTarget makes.
bool ReadPngImage(PngDecodeState* st) {
  png_byte signature[8];
  if (st->file) {
    UINT got = 0;
    try {
      got = st->file->Read(signature, 8);
    } catch (CException* e) {
      e->Delete();
      return false;
    }
    if (got != 8) return false;
  } else {
    if (!st->data || st->size < 8) return false;
    std::memcpy(signature, st->data, 8);
    st->at = 8;
  }
  if (png_sig_cmp(signature, 0, 8) != 0) return false;
  if (!st->file && DecodePlain(st)) return true;
  // The read structure is made for the libpng we link against: its version
  // check refuses a header of another major version.
  st->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorCallback, PngWarningCallback);
  if (!st->png) return false;
  st->info = png_create_info_struct(st->png);
  bool ok = st->info && DecodeRows(st);
  png_destroy_read_struct(&st->png, st->info ? &st->info : nullptr, nullptr);
  std::free(st->rows);
  st->rows = nullptr;
  return ok;
}

// A top-down 32-bit DIB section of the image's size; st->target is its
// HBITMAP* (left null on failure).
bool MakeDIBTarget(PngDecodeState* st, png_uint_32 width, png_uint_32 height) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = static_cast<LONG>(width);
  bi.bmiHeader.biHeight = -static_cast<LONG>(height);
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    return false;
  }
  *static_cast<HBITMAP*>(st->target) = bitmap;
  st->first = static_cast<BYTE*>(bits);
  st->stride = static_cast<ptrdiff_t>(width) * 4;
  return true;
}

// Bottom-up rows in the std::vector<BYTE> st->target.
bool MakeBottomUpTarget(PngDecodeState* st, png_uint_32 width, png_uint_32 height) {
  auto* pixels = static_cast<std::vector<BYTE>*>(st->target);
  const ptrdiff_t rowBytes = static_cast<ptrdiff_t>(width) * 4;
  pixels->resize(static_cast<size_t>(rowBytes) * height);
  if (pixels->empty()) return false;
  st->first = pixels->data() + rowBytes * (static_cast<ptrdiff_t>(height) - 1);
  st->stride = -rowBytes;
  return true;
}

// The chunks after the signature, up to IEND, each whole inside the data
// and each critical chunk's CRC right: what the decoder would refuse as cut
// off or damaged when it reads them (an ancillary chunk's bad CRC only
// makes it skip that chunk).
bool ChunksWholeToEnd(const BYTE* data, size_t size) {
  size_t at = 8;
  for (;;) {
    if (size - at < 12) return false;
    const uint32_t length = BigEndian32(data + at);
    if (length > 0x7FFFFFFFu || length > size - at - 12) return false;
    const BYTE* type = data + at + 4;
    const bool critical = (type[0] & 0x20) == 0;
    if (critical && crc32(0, type, length + 4) != BigEndian32(type + 4 + length)) return false;
    if (std::memcmp(type, "IEND", 4) == 0) return true;
    at += 12 + static_cast<size_t>(length);
  }
}

}  // namespace

BOOL CTKGraphicBitmapPng::LoadFromFile(LPCTSTR path) {
  m_bAlpha = FALSE;
  DeleteObject();
  CFile file;
  if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return FALSE;
  return LoadFromCFile(&file);
}

BOOL CTKGraphicBitmapPng::LoadFromResource(HMODULE module, HRSRC resource) {
  m_bAlpha = FALSE;
  DeleteObject();
  if (!resource) return FALSE;
  HGLOBAL data = LoadResource(module, resource);
  const void* bytes = data ? LockResource(data) : nullptr;
  DWORD size = SizeofResource(module, resource);
  if (!bytes || size < 10) return FALSE;
  PngDecodeState st;
  st.data = static_cast<const BYTE*>(bytes);
  st.size = size;
  return LoadDIB(&st);
}

BOOL CTKGraphicBitmapPng::LoadFromCFile(CFile* file) {
  m_bAlpha = FALSE;
  DeleteObject();
  if (!file) return FALSE;
  PngDecodeState st;
  st.file = file;
  return LoadDIB(&st);
}

BOOL CTKGraphicBitmapPng::LoadDIB(void* state) {
  auto* st = static_cast<PngDecodeState*>(state);
  HBITMAP bitmap = nullptr;
  st->makeTarget = MakeDIBTarget;
  st->target = &bitmap;
  if (!ReadPngImage(st)) {
    if (bitmap) ::DeleteObject(bitmap);
    return FALSE;
  }
  m_bAlpha = st->channels == 4;
  Attach(bitmap);
  return TRUE;
}

BOOL CTKGraphicBitmapPng::DecodePixels(const BYTE* data, size_t size, std::vector<BYTE>* pixels, int* width,
                                       int* height, BOOL* alpha) {
  pixels->clear();
  *width = *height = 0;
  *alpha = FALSE;
  PngDecodeState st;
  st.data = data;
  st.size = size;
  st.makeTarget = MakeBottomUpTarget;
  st.target = pixels;
  st.opaqueAlpha = 255;
  if (!ReadPngImage(&st)) {
    pixels->clear();
    return FALSE;
  }
  *width = static_cast<int>(st.width);
  *height = static_cast<int>(st.height);
  *alpha = st.channels == 4;
  return TRUE;
}

BOOL CTKGraphicBitmapPng::ReadHeader(const BYTE* data, size_t size, Header* header) {
  *header = Header{};
  PngDecodeState st;
  st.data = data;
  st.size = size;
  st.headerOnly = true;
  if (!ReadPngImage(&st) || (!st.chunksChecked && !ChunksWholeToEnd(data, size))) return FALSE;
  header->width = static_cast<int>(st.width);
  header->height = static_cast<int>(st.height);
  header->alpha = st.channels == 4;
  return TRUE;
}
