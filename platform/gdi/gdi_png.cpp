// PNG output of bitmaps and DCs, and PNG images loaded into DIB sections.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/gdi_uncleared.h"
#include "platform/gdi/png_reading.h"

namespace {
// One string per thread, so a failure on one thread does not overwrite the text another thread is
// about to read.
thread_local std::string t_last;
void PngError(png_structp png, png_const_charp);
void PngWarning(png_structp, png_const_charp);
}  // namespace

// The pointer is into the calling thread's string and holds until that thread's next failed save.
// A successful save does not clear the text and a failed PNG load does not set it, so it means
// something only right after GdiSavePng returned false.
const char* GdiLastError() { return t_last.c_str(); }

bool GdiSavePng(HBITMAP hbmp, const char* path) {
  using namespace pv::gdi;
  PV_GDI_LOCK;
  Bitmap* b = GetBitmap_(hbmp);
  if (!b || !path) {
    t_last = "not a bitmap";
    return false;
  }
  // Done before any row is read, so that drawing still pending reaches the file.
  b->RawToPixels();
  b->Flush();
  FILE* volatile f = std::fopen(path, "wb");
  if (!f) {
    t_last = std::string("cannot open ") + path + ": " + std::strerror(errno);
    return false;
  }
  std::vector<png_byte> row;  // before setjmp: an error's jump must not skip its destructor
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // setjmp returns 0 at first; a later libpng error jumps back here with 1, so encoder failures
  // share this cleanup with failed creation. The null tests come first because png_jmpbuf needs a
  // valid png.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    t_last = "PNG encoder failed";
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, b->w, b->h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  row.resize(static_cast<size_t>(b->w) * 4);
  for (int y = 0; y < b->h; ++y) {
    const uint32_t* src = b->Row(y);
    for (int x = 0; x < b->w; ++x) {
      uint32_t p = src[x];
      uint32_t a = p >> 24;
      uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
      // Stored colours are premultiplied while PNG wants straight ones, so divide by alpha,
      // rounding to nearest: a=128, r=64 gives (16320+64)/128 = 128. Alpha 0 would divide by zero
      // and 255 changes nothing, so both skip this. The min caps a colour larger than its alpha,
      // which would not fit a byte.
      if (a && a != 255) {
        r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
        g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
        bl = std::min<uint32_t>(255, (bl * 255 + a / 2) / a);
      }
      row[x * 4] = static_cast<png_byte>(r);
      row[x * 4 + 1] = static_cast<png_byte>(g);
      row[x * 4 + 2] = static_cast<png_byte>(bl);
      row[x * 4 + 3] = static_cast<png_byte>(a);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes what stdio still buffers, so a full disk may show up only here.
  bool ok = std::fclose(f) == 0;
  if (!ok) t_last = "write failed";
  return ok;
}

bool GdiSavePng(HDC hdc, const char* path) {
  HBITMAP b = GdiGetDCBitmap(hdc);
  if (!b) {
    t_last = "DC has no bitmap";
    return false;
  }
  return GdiSavePng(b, path);
}

namespace {
struct ReadState {
  const uint8_t* data;
  size_t size, pos;
};
void ReadFn(png_structp png, png_bytep out, png_size_t n) {
  auto* s = static_cast<ReadState*>(png_get_io_ptr(png));
  // png_error does not return, so the copy below never runs past the caller's buffer.
  if (s->pos + n > s->size) png_error(png, "truncated PNG");
  std::memcpy(out, s->data + s->pos, n);
  s->pos += n;
}
}  // namespace

namespace {
// libpng requires that an error handler not return; the jump lands at the setjmp of whichever
// function is running the codec.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// Decodes into `pixels` (BGRA rows); the buffers live in the caller's frame
// so that an error's long jump leaves them to be freed normally.
bool DecodePng(const void* data, size_t size, std::vector<uint8_t>& pixels, std::vector<png_bytep>& rows,
               png_uint_32* w, png_uint_32* h) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // libpng keeps the address of st, so it has to live until the last read.
  ReadState st{static_cast<const uint8_t*>(data), size, 0};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &st, ReadFn);
  pv::gdi::SkipChunksNoReaderUses(png);
  png_read_info(png, info);
  *w = png_get_image_width(png, info);
  *h = png_get_image_height(png, info);
  // Going through png_error reuses the cleanup above. The cap also bounds the pixel buffer: 16384
  // x 16384 x 4 bytes is 1 GiB.
  if (*w == 0 || *h == 0 || *w > 16384 || *h > 16384) png_error(png, "bad size");
  // These transforms bring every PNG colour type and depth to four 8-bit channels in B G R A
  // order. The 0xFF alpha is added only to images that have none of their own.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  // Must follow all the transforms and precede png_read_image: it makes libpng's row layout the w
  // * 4 bytes the row pointers below assume.
  png_read_update_info(png, info);
  pixels.resize(static_cast<size_t>(*w) * *h * 4);
  rows.resize(*h);
  for (png_uint_32 y = 0; y < *h; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * *w * 4;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}
}  // namespace

HBITMAP GdiLoadPngFromMemory(const void* data, size_t size) {
  // The signature is only checked, not consumed: decoding starts again at byte 0.
  if (!data || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8)) return nullptr;
  std::vector<uint8_t> pixels;
  std::vector<png_bytep> rows;
  png_uint_32 w = 0, h = 0;
  if (!DecodePng(data, size, pixels, rows, &w, &h)) return nullptr;
  // Every pixel is written below: the section need not be cleared first.
  void* bits = nullptr;
  // The negative height asks for a top-down section, so its rows run in the PNG's order and one
  // index serves both buffers.
  HBITMAP bmp =
      w > 0x7FFFu || h > 0x7FFFu ? nullptr : GdiCreateUnclearedDIB32(static_cast<int>(w), -static_cast<int>(h), &bits);
  if (!bmp) return nullptr;
  uint32_t* dst = static_cast<uint32_t*>(bits);
  for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
    const uint8_t* p = &pixels[i * 4];  // B G R A
    uint32_t a = p[3];
    // Premultiplies with rounding: c=200, a=128 gives (25600+127)/255 = 100. With a=255 the colour
    // is unchanged.
    auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
    dst[i] = (a << 24) | (pm(p[2]) << 16) | (pm(p[1]) << 8) | pm(p[0]);
  }
  GdiMarkDirty(bmp);
  return bmp;
}
