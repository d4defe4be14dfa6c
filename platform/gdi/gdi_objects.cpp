// Handles, stock objects, pens, brushes, bitmaps and the generic object calls.
#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/gdi_uncleared.h"

namespace pv::gdi {

// Keeps the process-wide table of GDI objects and makes the pens, brushes and bitmaps that live in
// it. A creation call fills in an object, registers it for a handle and returns that handle; later
// calls turn the handle back into the object through Lookup, and DeleteObject unregisters before
// freeing. Bitmaps are drawn from 32-bit pixels, while DIB sections of lower depth also hold the
// caller's raw rows, which RawToPixels and PixelsToRaw keep in step. Stock objects are made on
// first request and shared. The state is guarded by PV_GDI_LOCK, which is taken again in nested
// calls.
GdiState::GdiState() {
  const COLORREF* classic = GdiClassicSysColors();
  std::copy(classic, classic + PV_SYSCOLOR_COUNT, sysColors);
}

// The static's initialiser runs once even when several threads make the first call together, and
// the system colours are filled in before any of them gets the reference.
GdiState& State() {
  static auto* state = new GdiState();  // never destroyed: see GdiState
  return *state;
}

// Once this returns, other threads can find the object by its handle, so fields they depend on
// should be set beforehand.
void Register(Obj* o) {
  PV_GDI_LOCK;
  o->handle = State().objects.Add(o);
}
// Takes the object out of the table without freeing it; the caller still owns the memory.
void Unregister(Obj* o) {
  PV_GDI_LOCK;
  State().objects.Remove(o->handle);
  o->handle = 0;
}
// The lock covers the search alone. A caller that goes on to use the object while others might
// delete it takes PV_GDI_LOCK first and keeps it, as DeleteObject and GetObject do.
Obj* Lookup(const void* h) {
  if (!h) return nullptr;
  PV_GDI_LOCK;
  return State().objects.Find(reinterpret_cast<uintptr_t>(h));
}

// One string per thread, so a failure on one thread does not overwrite the message of another.
static thread_local std::string t_error;
void SetError(const std::string& e) { t_error = e; }

DC* GetDC_(HDC h) { return As<DC>(h, Kind::DC); }
// Bitmaps from NewFilledBitmap have no pixel memory until someone asks for them here. Code that
// reads or writes pixels must therefore come through this call; code that needs just the size or
// kind can use Lookup and leave the fill pending.
Bitmap* GetBitmap_(HGDIOBJ h) {
  PV_GDI_LOCK;
  Bitmap* b = As<Bitmap>(h, Kind::Bitmap);
  if (b && b->pendingFill) b->MakePixels();
  return b;
}

// ---- bitmaps ---------------------------------------------------------------------------
Bitmap::~Bitmap() {
  // The surface points into px without owning it. A destructor's body runs before the members are
  // destroyed, so the surface goes while its memory still exists.
  if (surface) cairo_surface_destroy(surface);
}

// Wraps the pixels in a cairo surface on first use and keeps it. Cairo does not copy the memory,
// so px must not be reallocated afterwards, and a pending fill must already have been carried out.
cairo_surface_t* Bitmap::Surface() {
  if (!surface) {
    // Cairo gets the lowest address and a positive stride. With a negative stride, pixels points
    // at the last row in memory, so the start of px is used instead and the surface sees the rows
    // in memory order.
    unsigned char* base = reinterpret_cast<unsigned char*>(stride < 0 ? px.data() : pixels);
    surface = cairo_image_surface_create_for_data(base, CAIRO_FORMAT_ARGB32, std::max(w, 1), std::max(h, 1),
                                                  stride < 0 ? -stride : stride);
  }
  return surface;
}

// Replaces the contents with n pixels of one value; n counts pixels, not bytes. Pointers taken
// from the old buffer are dead after this.
void PixelBuffer::assign(size_t n, uint32_t fill) {
  std::free(m_data);
  // Cleared before the new allocation, so if that throws the buffer is empty instead of holding a
  // freed pointer.
  m_data = nullptr;
  m_size = 0;
  if (n == 0) return;
  // calloc already delivers zeros, so a zero fill needs no pass over the memory; other values are
  // written by FillPixels below.
  void* memory = fill == 0 ? std::calloc(n, sizeof(uint32_t)) : std::malloc(n * sizeof(uint32_t));
  if (!memory) throw std::bad_alloc();
  m_data = static_cast<uint32_t*>(memory);
  m_size = n;
  if (fill != 0) FillPixels(m_data, n, fill);
}

// Like assign but without a fill: the pixels hold indeterminate values, and the caller must write
// each one before it is read.
void PixelBuffer::allocate(size_t n) {
  std::free(m_data);
  m_data = nullptr;
  m_size = 0;
  if (n == 0) return;
  void* memory = std::malloc(n * sizeof(uint32_t));
  if (!memory) throw std::bad_alloc();
  m_data = static_cast<uint32_t*>(memory);
  m_size = n;
}

// Sizes below 1 are raised to 1, so there is at least one pixel to point at. The stride is in
// bytes: a width of 100 gives 400.
Bitmap* NewUnclearedBitmap(int w, int h) {
  auto* b = new Bitmap();
  b->w = std::max(w, 1);
  b->h = std::max(h, 1);
  b->px.allocate(static_cast<size_t>(b->w) * b->h);
  b->pixels = b->px.data();
  b->stride = b->w * 4;
  Register(b);
  return b;
}

// The filled counterpart of NewUnclearedBitmap: memory is allocated and set at once, rows run
// top-down, and the bitmap is registered before it is returned.
Bitmap* NewBitmap(int w, int h, uint32_t fill) {
  auto* b = new Bitmap();
  b->w = std::max(w, 1);
  b->h = std::max(h, 1);
  b->px.assign(static_cast<size_t>(b->w) * b->h, fill);
  b->pixels = b->px.data();
  b->stride = b->w * 4;
  Register(b);
  return b;
}
// Records the colour and size but allocates no pixels; GetBitmap_ calls MakePixels when they are
// first needed. A bitmap that is never touched costs no pixel memory.
Bitmap* NewFilledBitmap(int w, int h, uint32_t fill) {
  auto* b = new Bitmap();
  b->w = std::max(w, 1);
  b->h = std::max(h, 1);
  b->stride = b->w * 4;
  b->pendingFill = true;
  b->fill = fill;
  Register(b);
  return b;
}

// Run with the GDI lock held, as GetBitmap_ does, so two threads cannot both allocate. The flag is
// cleared last: if the allocation throws, the fill stays pending and the next access tries again.
void Bitmap::MakePixels() {
  px.assign(static_cast<size_t>(w) * h, fill);
  pixels = px.data();
  pendingFill = false;
}

HBITMAP ToHandle(Bitmap* b) { return HandleOf<HBITMAP>(b); }

// DIB rows are padded to whole 32-bit words. Five pixels at 24 bits are 120 bits; (120 + 31) / 32
// is 4 words, so the row takes 16 bytes, one of them padding.
static int DibStride(int w, int bpp) { return ((w * bpp + 31) / 32) * 4; }

// Bitmaps beyond 2^28 pixels (1 GB) are refused rather than failing to allocate.
static bool TooBig(long long w, long long h) { return w * h > (1LL << 28); }

// Rebuilds the 32-bit pixels from the raw rows the caller of a DIB section writes to directly.
// Needed before reading the pixels, since such writes go unnoticed. Bitmaps without raw rows,
// including 32-bit sections, return at once.
void Bitmap::RawToPixels() {
  if (raw.empty()) return;
  Flush();
  for (int y = 0; y < h; ++y) {
    // A bottom-up section stores its last image row first: with h = 3, image row 0 is read from
    // stored row 2.
    const uint8_t* src = raw.data() + static_cast<size_t>(topDown ? y : h - 1 - y) * rawStride;
    uint32_t* dst = Row(y);
    for (int x = 0; x < w; ++x) {
      uint32_t p = 0;
      switch (bpp) {
        case 24:
          // The bytes lie in blue, green, red order, so 10 20 30 in hex becomes 0xFF302010.
          p = 0xFF000000u | (src[x * 3 + 2] << 16) | (src[x * 3 + 1] << 8) | src[x * 3];
          break;
        case 16: {
          uint16_t v = static_cast<uint16_t>(src[x * 2] | (src[x * 2 + 1] << 8));
          uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
          // Five bits widen to eight by repeating the top three at the bottom, so 31 gives 255 and
          // not 248, and 16 gives 128 + 4 = 132.
          p = 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
          break;
        }
        default: {
          int idx;
          // Packed pixels start at the high end of each byte: at 4 bits, x = 0 is the upper nibble
          // and x = 1 the lower; at 1 bit, x = 0 is bit 7.
          if (bpp == 8) idx = src[x];
          else if (bpp == 4) idx = (src[x / 2] >> ((x & 1) ? 0 : 4)) & 15;
          else idx = (src[x / 8] >> (7 - (x & 7))) & 1;
          // An index past the end of the colour table gives black instead of reading beyond the
          // vector.
          RGBQUAD q = idx < static_cast<int>(colors.size()) ? colors[idx] : RGBQUAD{0, 0, 0, 0};
          p = 0xFF000000u | (q.rgbRed << 16) | (q.rgbGreen << 8) | q.rgbBlue;
        }
      }
      dst[x] = p;
    }
  }
  // Tells the drawing side that the pixels changed behind its back; Flush above is the other half
  // of the pair, before direct access.
  Dirty();
}

// Finds the palette entry with the smallest squared distance in red, green and blue. On a tie the
// lower index wins, because only a strictly smaller distance replaces the best; an empty palette
// gives 0.
static int NearestIndex(const std::vector<RGBQUAD>& pal, uint32_t p) {
  int best = 0;
  long bestD = -1;
  int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  for (size_t i = 0; i < pal.size(); ++i) {
    long d = (pal[i].rgbRed - r) * (pal[i].rgbRed - r) + (pal[i].rgbGreen - g) * (pal[i].rgbGreen - g) +
             (pal[i].rgbBlue - b) * (pal[i].rgbBlue - b);
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// The reverse of RawToPixels, run after the pixels of a section changed so that the caller's view
// of the raw rows follows. Precision is lost at lower depths: colours become the nearest palette
// entry or their top five bits per channel.
void Bitmap::PixelsToRaw() {
  if (raw.empty()) return;
  Flush();
  for (int y = 0; y < h; ++y) {
    uint8_t* dst = raw.data() + static_cast<size_t>(topDown ? y : h - 1 - y) * rawStride;
    const uint32_t* src = Row(y);
    for (int x = 0; x < w; ++x) {
      uint32_t p = src[x];
      switch (bpp) {
        case 24:
          dst[x * 3] = p & 0xFF;
          dst[x * 3 + 1] = (p >> 8) & 0xFF;
          dst[x * 3 + 2] = (p >> 16) & 0xFF;
          break;
        case 16: {
          // Keeps the upper five bits of each channel. A value widened from 16 to 132 comes back
          // as 132 >> 3 = 16, so a round trip of unchanged pixels is exact.
          uint16_t v = static_cast<uint16_t>((((p >> 19) & 31) << 10) | (((p >> 11) & 31) << 5) | ((p >> 3) & 31));
          dst[x * 2] = v & 0xFF;
          dst[x * 2 + 1] = v >> 8;
          break;
        }
        default: {
          int idx = NearestIndex(colors, p);
          if (bpp == 8) dst[x] = static_cast<uint8_t>(idx);
          else if (bpp == 4) {
            // Two pixels share the byte, so only this pixel's nibble is cleared and set; its
            // neighbour must survive.
            int sh = (x & 1) ? 0 : 4;
            dst[x / 2] = static_cast<uint8_t>((dst[x / 2] & ~(15 << sh)) | (idx << sh));
          } else {
            // The same with eight pixels per byte: x = 3 has shift 4, so bit 4 is replaced and the
            // other seven stay.
            int sh = 7 - (x & 7);
            dst[x / 8] = static_cast<uint8_t>((dst[x / 8] & ~(1 << sh)) | (idx << sh));
          }
        }
      }
    }
  }
}

// ---- stock objects ----------------------------------------------------------------------
static HBRUSH MakeSolid(COLORREF c, bool stock) {
  // The stock flag makes DeleteObject report success while leaving the brush alive, which the
  // cached shared brushes depend on.
  auto* b = new Brush();
  b->style = BS_SOLID;
  b->color = c;
  b->stock = stock;
  Register(b);
  return HandleOf<HBRUSH>(b);
}

// Makes each stock brush on first request and returns the same handle from then on. The index is
// used on the array before the switch checks it, so callers must pass one that lies within
// stockBrushes, as GetStockObject does.
HBRUSH StockBrush(int index) {
  PV_GDI_LOCK;
  HBRUSH* brushes = State().stockBrushes;
  if (!brushes[index]) {
    switch (index) {
      case WHITE_BRUSH:
        brushes[index] = MakeSolid(RGB(255, 255, 255), true);
        break;
      case LTGRAY_BRUSH:
        brushes[index] = MakeSolid(RGB(192, 192, 192), true);
        break;
      case GRAY_BRUSH:
        brushes[index] = MakeSolid(RGB(128, 128, 128), true);
        break;
      case DKGRAY_BRUSH:
        brushes[index] = MakeSolid(RGB(64, 64, 64), true);
        break;
      case BLACK_BRUSH:
        brushes[index] = MakeSolid(RGB(0, 0, 0), true);
        break;
      case NULL_BRUSH: {
        brushes[index] = MakeSolid(0, true);
        // The style is changed after creation because MakeSolid always makes a solid brush.
        // MakeSampler turns this style down, so filling with it paints nothing.
        As<Brush>(brushes[index], Kind::Brush)->style = BS_NULL;
        break;
      }
      case DC_BRUSH: {
        brushes[index] = MakeSolid(0, true);
        // The colour of 0 is not used: BrushColor sees this flag and takes the colour from the
        // device context being drawn on.
        As<Brush>(brushes[index], Kind::Brush)->dcBrush = true;
        break;
      }
      default:
        return nullptr;
    }
  }
  return brushes[index];
}

// Stores its arguments as given, without the range checks and style changes that CreatePen
// applies.
static HPEN MakePen(int style, int width, COLORREF c, bool stock) {
  auto* p = new Pen();
  p->style = style;
  p->width = width;
  p->color = c;
  p->stock = stock;
  Register(p);
  return HandleOf<HPEN>(p);
}

// Works like StockBrush, with the same demand on the index and the same shared handle for later
// calls.
HPEN StockPen(int index) {
  PV_GDI_LOCK;
  HPEN* pens = State().stockPens;
  if (!pens[index]) {
    switch (index) {
      case WHITE_PEN:
        pens[index] = MakePen(PS_SOLID, 1, RGB(255, 255, 255), true);
        break;
      case BLACK_PEN:
        pens[index] = MakePen(PS_SOLID, 1, RGB(0, 0, 0), true);
        break;
      case NULL_PEN:
        pens[index] = MakePen(PS_NULL, 1, 0, true);
        break;
      case DC_PEN:
        pens[index] = MakePen(PS_SOLID, 1, 0, true);
        // The flag marks the pen as one whose colour does not come from its own field, as dcBrush
        // does for the brush.
        As<Pen>(pens[index], Kind::Pen)->dcPen = true;
        break;
      default:
        return nullptr;
    }
  }
  return pens[index];
}

// One opaque black monochrome pixel, shared. The bitmap creation calls return it when asked for a
// width or height of zero, and its stock flag lets callers delete it without effect.
HBITMAP StockBitmap() {
  PV_GDI_LOCK;
  HBITMAP& bmp = State().stockBitmap;
  if (!bmp) {
    Bitmap* b = NewBitmap(1, 1);
    b->mono = true;
    b->bpp = 1;
    b->stock = true;
    b->px[0] = 0xFF000000u;
    bmp = ToHandle(b);
  }
  return bmp;
}

// One cached brush per system colour. The colour itself is not stored, only the index, so a brush
// made earlier shows the current colour after the system colours change.
HBRUSH SysBrush(int index) {
  if (index < 0 || index >= PV_SYSCOLOR_COUNT) return nullptr;
  PV_GDI_LOCK;
  HBRUSH* brushes = State().sysBrushes;
  if (!brushes[index]) {
    brushes[index] = MakeSolid(0, true);
    As<Brush>(brushes[index], Kind::Brush)->sysIndex = index;
  }
  return brushes[index];
}

// Resolves the colour at the time of use. The system index is tested first, then the device
// context flag, then the brush's own colour; ordinary brushes must therefore keep sysIndex
// negative. Without a device context the DC brush counts as white, and a handle that is no brush
// gives 0.
COLORREF BrushColor(DC* dc, HBRUSH h) {
  auto* b = As<Brush>(h, Kind::Brush);
  if (!b) return 0;
  if (b->sysIndex >= 0) return GetSysColor(b->sysIndex);
  if (b->dcBrush) return dc ? dc->st.dcBrush : RGB(255, 255, 255);
  return b->color;
}

// ---- raster operations -------------------------------------------------------------------
uint32_t Rop2(int rop2, uint32_t pen, uint32_t dst) {
  // The operations work on the 24 colour bits alone. The inversions also set the top byte, which
  // the last line masks off before making the result opaque. For example, R2_XORPEN with pen
  // 0xFF0000 on 0xFFFF00 gives 0xFF00FF00. R2_NOP and R2_COPYPEN return their operand untouched,
  // alpha included.
  uint32_t p = pen & 0xFFFFFF, d = dst & 0xFFFFFF, r;
  switch (rop2) {
    case R2_BLACK:
      r = 0;
      break;
    case R2_NOTMERGEPEN:
      r = ~(p | d);
      break;
    case R2_MASKNOTPEN:
      r = ~p & d;
      break;
    case R2_NOTCOPYPEN:
      r = ~p;
      break;
    case R2_MASKPENNOT:
      r = p & ~d;
      break;
    case R2_NOT:
      r = ~d;
      break;
    case R2_XORPEN:
      r = p ^ d;
      break;
    case R2_NOTMASKPEN:
      r = ~(p & d);
      break;
    case R2_MASKPEN:
      r = p & d;
      break;
    case R2_NOTXORPEN:
      r = ~(p ^ d);
      break;
    case R2_NOP:
      return dst;
    case R2_MERGENOTPEN:
      r = ~p | d;
      break;
    case R2_MERGEPENNOT:
      r = p | ~d;
      break;
    case R2_MERGEPEN:
      r = p | d;
      break;
    case R2_WHITE:
      r = 0xFFFFFF;
      break;
    case R2_COPYPEN:
    default:
      return pen;
  }
  return 0xFF000000u | (r & 0xFFFFFF);
}

uint32_t Rop3(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
  // Common codes are answered directly; the loop below would give the same colour bits. The three
  // plain copies, of source, pattern or destination, also keep the operand's own alpha.
  switch (rop) {
    case 0xCC:
      return s;
    case 0xF0:
      return p;
    case 0xAA:
      return d;
    case 0x00:
      return 0xFF000000u;
    case 0xFF:
      return 0xFFFFFFFFu;
    case 0x88:
      return 0xFF000000u | (s & d);
    case 0xEE:
      return 0xFF000000u | (s | d);
    case 0x66:
      return 0xFF000000u | ((s ^ d) & 0xFFFFFF);
    case 0x5A:
      return 0xFF000000u | ((p ^ d) & 0xFFFFFF);
    case 0x55:
      return 0xFF000000u | (~d & 0xFFFFFF);
    default:
      break;
  }
  // Each result bit is bit (P<<2 | S<<1 | D) of the operation code.
  uint32_t r = 0;
  // Treats the code as a truth table and ORs together the input combinations whose bit is set. For
  // 0xC0, bits 6 and 7 are set: P and S without D, plus P and S with D, which together are P & S.
  for (int i = 0; i < 8; ++i) {
    if (!((rop >> i) & 1)) continue;
    uint32_t m = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    r |= m;
  }
  return 0xFF000000u | (r & 0xFFFFFF);
}

bool RopUsesSource(DWORD rop) {
  // Compares the table entries with S = 1 to those with S = 0; if they match, the source has no
  // influence. 0xCC gives 0x33 against 0x00, so it needs a source, while 0xF0 gives 0x30 on both
  // sides and does not.
  uint8_t r = (rop >> 16) & 0xFF;
  return ((r >> 2) & 0x33) != (r & 0x33);
}
bool RopUsesPattern(DWORD rop) {
  // The same test for the pattern, upper half against lower: 0xF0 gives 15 against 0 and uses it,
  // 0xCC gives 12 on both sides and does not.
  uint8_t r = (rop >> 16) & 0xFF;
  return ((r >> 4) & 0x0F) != (r & 0x0F);
}

// ---- brushes ---------------------------------------------------------------------------------
static const uint8_t kHatch[6][8] = {
    {0, 0, 0, 0, 0xFF, 0, 0, 0},                       // horizontal: row 4
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical: column 4
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal (top-left → bottom-right)
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

// Gives the brush's pixel at a device position; false means the position is to be left as it is.
// Solid brushes are answered first because MakeSampler leaves b null for them.
bool BrushSampler::At(int x, int y, uint32_t* out) const {
  if (IsSolid()) {
    *out = solid;
    return true;
  }
  // C++ remainders can be negative, so the size is added and the remainder taken again. With a
  // width of 8, an offset of -3 becomes 5, and the pattern continues unbroken left of and above
  // the origin.
  int px = ((x - ox) % b->pw + b->pw) % b->pw;
  int py = ((y - oy) % b->ph + b->ph) % b->ph;
  if (b->style == BS_HATCHED) {
    // The leftmost column is bit 7. In the vertical hatch, 0x08 is bit 3, which is reached when px
    // is 4.
    bool on = (kHatch[b->hatch % 6][py] >> (7 - px)) & 1;
    if (on) {
      *out = fg;
      return true;
    }
    if (transparentBk) return false;
    *out = bg;
    return true;
  }
  // A set entry takes the background colour and a clear one the foreground, which for these
  // brushes is the text colour.
  if (b->isMono) {
    *out = b->mono[py * b->pw + px] ? bg : fg;
    return true;
  }
  *out = b->pattern[py * b->pw + px];
  return true;
}

// Prepares a sampler for one brush on one device context, with colours mapped once so that At only
// has to pick one. False means nothing is to be painted. The sampler borrows the brush, which must
// stay alive while it is used, and later colour changes in the context do not reach it.
bool MakeSampler(DC* dc, HBRUSH h, BrushSampler* s) {
  auto* b = As<Brush>(h, Kind::Brush);
  if (!b || b->style == BS_NULL) return false;
  s->b = b;
  // Both origins are added, so the pattern is anchored in device coordinates: 2 and 10 put pattern
  // column 0 at x = 12.
  s->ox = dc->st.brushOrg.x + dc->sysOrigin.x;
  s->oy = dc->st.brushOrg.y + dc->sysOrigin.y;
  if (b->style == BS_SOLID) {
    // A null brush pointer marks the sampler as solid, so the pattern size, which a solid brush
    // does not set, is never divided by.
    s->b = nullptr;
    s->solid = ColorToPixel(dc->MapColor(BrushColor(dc, h)));
    return true;
  }
  if (b->style == BS_HATCHED) {
    // A hatch draws its lines in the brush's own colour; the context supplies just the gaps, and
    // in transparent mode not even those.
    s->fg = ColorToPixel(dc->MapColor(b->color));
    s->bg = ColorToPixel(dc->MapColor(dc->st.bk));
    s->transparentBk = dc->st.bkMode == TRANSPARENT;
  } else if (b->isMono) {
    s->fg = ColorToPixel(dc->MapColor(dc->st.text));
    s->bg = ColorToPixel(dc->MapColor(dc->st.bk));
  }
  return true;
}

}  // namespace pv::gdi

using namespace pv::gdi;

// ================================================================================================
HGDIOBJ GetStockObject(int index) {
  // The cases also act as the range check for the cached arrays behind them: only listed indexes
  // reach StockBrush and StockPen, and unknown ones return null.
  switch (index) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH:
    case DC_BRUSH:
      return StockBrush(index);
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN:
    case DC_PEN:
      return StockPen(index);
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT:
      return StockFont(index);
    default:
      return nullptr;
  }
}

HPEN CreatePen(int style, int width, COLORREF color) {
  // A style outside the simple range becomes solid instead of failing, so this call always returns
  // a pen.
  if (style < PS_SOLID || style > PS_INSIDEFRAME) style = PS_SOLID;
  auto* p = new Pen();
  p->style = style;
  p->width = std::max(width, 0);
  p->color = color & 0xFFFFFF;
  // Styled pens wider than one pixel draw solid, as on the classic system.
  if (p->width > 1 && style != PS_NULL && style != PS_INSIDEFRAME) p->style = PS_SOLID;
  // Uses the clamped width. A dashed pen of width 3 ends up solid and geometric; one of width 0 or
  // 1 keeps its dashes and is not geometric.
  p->geometric = p->width > 1;
  Register(p);
  return HandleOf<HPEN>(p);
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
  // Only the x part of the width point counts; y is ignored.
  if (!lp) return nullptr;
  return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* lb, DWORD styleCount, const DWORD* styles) {
  if (!lb) return nullptr;
  int s = static_cast<int>(style & PS_STYLE_MASK);
  // A user style without any dash lengths has nothing to draw from, so it is refused before the
  // pen is allocated.
  if (s == PS_USERSTYLE && (styleCount == 0 || !styles)) return nullptr;
  auto* p = new Pen();
  p->style = s;
  p->geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
  // Only geometric pens have a width of their own; for the others the argument is ignored and 1 is
  // used.
  p->width = p->geometric ? static_cast<int>(width) : 1;
  p->color = lb->lbStyle == BS_NULL ? 0 : (lb->lbColor & 0xFFFFFF);
  // A null brush makes the whole pen invisible, whatever line style was asked for.
  if (lb->lbStyle == BS_NULL) p->style = PS_NULL;
  p->endcap = style & PS_ENDCAP_MASK;
  p->join = style & PS_JOIN_MASK;
  // The dash lengths are copied, so the caller's array may go away after the call.
  if (s == PS_USERSTYLE) p->user.assign(styles, styles + styleCount);
  Register(p);
  return HandleOf<HPEN>(p);
}

HBRUSH CreateSolidBrush(COLORREF color) { return MakeSolid(color & 0xFFFFFF, false); }

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  // At indexes the hatch table with this value, so anything outside the six known hatches is
  // refused.
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  auto* b = new Brush();
  b->style = BS_HATCHED;
  b->hatch = hatch;
  b->color = color & 0xFFFFFF;
  // The size of the hatch cell; At wraps its coordinates by these two, so they must not stay zero.
  b->pw = b->ph = 8;
  Register(b);
  return HandleOf<HBRUSH>(b);
}

HBRUSH CreatePatternBrush(HBITMAP hbmp) {
  PV_GDI_LOCK;
  Bitmap* bmp = GetBitmap_(hbmp);
  if (!bmp) return nullptr;
  // The caller may have written to a section's raw rows since the last conversion, so the pixels
  // are brought up to date before they are copied.
  bmp->RawToPixels();
  bmp->Flush();
  auto* b = new Brush();
  b->style = BS_PATTERN;
  b->pw = bmp->w;
  b->ph = bmp->h;
  b->isMono = bmp->mono || bmp->bpp == 1;
  // The brush takes its own copy of the pixels, so the bitmap can be changed or deleted
  // afterwards. Monochrome bitmaps keep just one flag per pixel, 1 for anything that is not black,
  // and get their colours when drawn; others are stored opaque.
  for (int y = 0; y < bmp->h; ++y) {
    const uint32_t* row = bmp->Row(y);
    for (int x = 0; x < bmp->w; ++x) {
      if (b->isMono) b->mono.push_back((row[x] & 0xFFFFFF) != 0 ? 1 : 0);
      else b->pattern.push_back(row[x] | 0xFF000000u);
    }
  }
  Register(b);
  return HandleOf<HBRUSH>(b);
}

HBRUSH CreateDIBPatternBrushPt(const void* packed, UINT usage) {
  if (!packed) return nullptr;
  auto* bmi = static_cast<const BITMAPINFO*>(packed);
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  // In a packed DIB the pixel rows follow the header and colour table directly, so the table's
  // length gives their position. A 4-bit image with biClrUsed at 0 has 16 entries: 40 header bytes
  // plus 64 puts the rows at byte 104.
  int colors = h.biBitCount <= 8 ? (h.biClrUsed ? static_cast<int>(h.biClrUsed) : 1 << h.biBitCount) : 0;
  // Three 32-bit channel masks stand where the colour table would be.
  if (h.biCompression == BI_BITFIELDS) colors = 3;
  const auto* bits = static_cast<const uint8_t*>(packed) + h.biSize + colors * 4;
  HBITMAP bmp = CreateDIBitmap(nullptr, &h, CBM_INIT, bits, bmi, usage);
  if (!bmp) return nullptr;
  HBRUSH br = CreatePatternBrush(bmp);
  if (auto* b = As<Brush>(br, Kind::Brush)) {
    // A DIB pattern keeps its own colours, even when it has two of them.
    if (b->isMono) {
      // The flags cannot give back the colours, so the pattern is read again from the temporary
      // bitmap, which is why that is deleted only at the end.
      Bitmap* src = GetBitmap_(bmp);
      b->isMono = false;
      b->mono.clear();
      for (int y = 0; y < src->h; ++y)
        for (int x = 0; x < src->w; ++x) b->pattern.push_back(src->Row(y)[x] | 0xFF000000u);
    }
    b->style = BS_DIBPATTERN;
  }
  DeleteObject(bmp);
  return br;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  // The meaning of lbHatch depends on the style: a hatch number, a bitmap handle or a pointer to a
  // packed DIB. In the last case lbColor carries the colour usage, not a colour.
  switch (lb->lbStyle) {
    case BS_SOLID:
      return CreateSolidBrush(lb->lbColor);
    case BS_NULL:
      // The shared stock brush is returned instead of a new one; deleting it succeeds and changes
      // nothing.
      return StockBrush(NULL_BRUSH);
    case BS_HATCHED:
      return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_PATTERN:
    case BS_PATTERN8X8:
      return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_DIBPATTERNPT:
      return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(lb->lbHatch), lb->lbColor);
    default:
      return nullptr;
  }
}

// A checkerboard of single pixels, made once and shared. Being monochrome it has no colours of its
// own: the pixel at (0, 0) takes the text colour of the target, its neighbour at (1, 0) the
// background colour.
HBRUSH GdiGetHalftoneBrush() {
  PV_GDI_LOCK;
  HBRUSH& brush = State().halftoneBrush;
  if (!brush) {
    auto* b = new Brush();
    b->style = BS_PATTERN;
    b->pw = b->ph = 8;
    b->isMono = true;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) b->mono.push_back(((x + y) & 1) ? 1 : 0);
    b->stock = true;
    Register(b);
    brush = HandleOf<HBRUSH>(b);
  }
  return brush;
}

// ---- bitmaps ---------------------------------------------------------------------------------
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
  // The size limits are checked before anything is allocated, and the product is taken in 64 bits
  // inside TooBig so that it cannot wrap.
  if (width < 0 || height < 0 || planes != 1 || width > 65535 || height > 65535 || TooBig(width, height))
    return nullptr;
  if (width == 0 || height == 0) return StockBitmap();
  // A monochrome bitmap starts black.
  Bitmap* b = NewBitmap(width, height, bpp == 1 ? 0xFF000000u : 0u);
  if (bpp == 1) {
    b->mono = true;
    b->bpp = 1;
    // Device-dependent bitmap rows are padded to 16 bits.
    int rowBytes = ((width + 15) / 16) * 2;
    // Set bits become white, and clear ones stay black from the fill. A width of 17 needs (17 +
    // 15) / 16 = 2 words, so each source row is 4 bytes long.
    if (bits)
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          if ((static_cast<const uint8_t*>(bits)[y * rowBytes + x / 8] >> (7 - (x & 7))) & 1)
            b->px[y * width + x] = 0xFFFFFFFFu;
  } else {
    b->bpp = 32;
    if (bits && bpp == 32) {
      // The source rows have no padding at this depth, so the block is copied whole, with its
      // alpha bytes as they are.
      std::memcpy(b->px.data(), bits, b->px.size() * 4);
    } else if (bits && bpp == 24) {
      // Rows here are padded to an even byte count: three pixels take 9 bytes and the next row
      // starts at byte 10.
      int rowBytes = ((width * 3 + 1) / 2) * 2;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const uint8_t* p = static_cast<const uint8_t*>(bits) + y * rowBytes + x * 3;
          b->px[y * width + x] = 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
        }
    }
  }
  return ToHandle(b);
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
  if (!bm) return nullptr;
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  // Held from the lookup to the end, so the context and its target cannot be deleted in between.
  PV_GDI_LOCK;
  DC* dc = GetDC_(hdc);
  if (!dc || width < 0 || height < 0 || TooBig(width, height)) return nullptr;
  if (width == 0 || height == 0) return StockBitmap();
  // Only the target's kind matters: its pixels (the screen's, made on first
  // use) are not made for it.
  Bitmap* target = dc->TargetInfo();
  // A memory context that holds a monochrome bitmap yields another monochrome one; others get
  // 32-bit pixels.
  if (dc->type == DCType::Memory && target && target->mono) return CreateBitmap(width, height, 1, 1, nullptr);
  // A fresh device bitmap is black and opaque.
  return ToHandle(NewBitmap(width, height, 0xFF000000u));
}

// Fills the colour table for images of up to 8 bits and leaves the output alone for deeper ones,
// which have none. The header must have passed ValidHeader, since the bit count is used as a
// shift.
static bool ReadPalette(const BITMAPINFO* bmi, UINT usage, std::vector<RGBQUAD>* out) {
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (h.biBitCount > 8) return true;
  // A count past the bit depth's (or one so large it reads as negative) means
  // the full palette.
  const UINT full = 1u << h.biBitCount;
  // At 8 bits, a count of 0 or 300 is read as 256 entries, and a count of 20 as 20.
  const int n = static_cast<int>(h.biClrUsed && h.biClrUsed < full ? h.biClrUsed : full);
  const RGBQUAD* pal = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(bmi) + h.biSize);
  out->assign(pal, pal + n);
  if (usage == DIB_PAL_COLORS) {
    // Palette indexes into the default palette are not supported: grey ramp.
    for (int i = 0; i < n; ++i) {
      // Spreads the entries evenly from black to white: with 16 of them each step is 17. The inner
      // maximum avoids a division by zero when there is a single entry.
      BYTE v = static_cast<BYTE>(i * 255 / std::max(n - 1, 1));
      (*out)[i] = RGBQUAD{v, v, v, 0};
    }
  }
  // Padded with black to the full size for the depth, so every index a pixel can hold has an
  // entry; DecodeDibRow reads the table without a check of its own.
  out->resize(1 << h.biBitCount, RGBQUAD{0, 0, 0, 0});
  return true;
}

// Gatekeeper for headers given by callers. The bounds on height also make it possible to negate it
// without overflow, which the callers do for top-down images.
static bool ValidHeader(const BITMAPINFOHEADER& h) {
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return false;
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 32767 || h.biHeight > 32767 || h.biHeight < -32767) return false;
  switch (h.biBitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return false;
  }
  // Uncompressed data passes at each listed depth, bit masks only at 16 and 32 bits.
  if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32)))
    return false;
  return true;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE, DWORD) {
  // Cleared first, so the caller has a null pointer on each failing path.
  if (bits) *bits = nullptr;
  if (!bmi || !ValidHeader(bmi->bmiHeader)) return nullptr;
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  int w = h.biWidth, ht = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (TooBig(w, ht)) return nullptr;
  Bitmap* b = NewBitmap(w, ht);
  b->dib = true;
  b->bpp = h.biBitCount;
  b->topDown = h.biHeight < 0;
  if (h.biBitCount == 32) {
    // The caller writes rows in its own order; a bottom-up section is walked
    // through a negative stride over the same buffer (cairo sees the memory
    // rows and draws through a flipping matrix).
    if (bits) *bits = b->px.data();
    if (!b->topDown) {
      // With a width of 4 and a height of 3, pixels points at element 8, the last memory row, and
      // a stride of -16 bytes leads from there to elements 4 and 0. Image row 0 is thus the row
      // the caller stored last.
      b->pixels = b->px.data() + static_cast<size_t>(w) * (ht - 1);
      b->stride = -w * 4;
    }
  } else {
    // At lower depths the caller gets the raw rows, not the pixels. The two are separate memory,
    // which is why code here calls RawToPixels before reading and PixelsToRaw after writing.
    b->rawStride = DibStride(w, h.biBitCount);
    b->raw.assign(static_cast<size_t>(b->rawStride) * ht, 0);
    ReadPalette(bmi, usage, &b->colors);
    if (bits) *bits = b->raw.data();
    b->RawToPixels();
  }
  return ToHandle(b);
}

// Makes the same layout as a 32-bit CreateDIBSection without clearing the memory. The caller must
// write all the pixels before they are drawn or read. A negative height asks for top-down rows.
HBITMAP GdiCreateUnclearedDIB32(int width, int height, void** bits) {
  if (bits) *bits = nullptr;
  const int ht = height < 0 ? -height : height;
  if (width <= 0 || ht <= 0 || width > 32767 || ht > 32767 || TooBig(width, ht)) return nullptr;
  Bitmap* b = NewUnclearedBitmap(width, ht);
  b->dib = true;
  b->bpp = 32;
  b->topDown = height < 0;
  if (bits) *bits = b->px.data();
  if (!b->topDown) {
    b->pixels = b->px.data() + static_cast<size_t>(width) * (ht - 1);
    b->stride = -width * 4;
  }
  return ToHandle(b);
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* bmi,
                       UINT usage) {
  if (!header) return nullptr;
  int w = header->biWidth, h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  // The result is a device bitmap, not a section: the header supplies only its size, and the
  // context decides whether it is monochrome. Without a context the screen is used.
  HBITMAP bmp = CreateCompatibleBitmap(hdc ? hdc : GetScreenDC(), w, h);
  // Without CBM_INIT, or with either pointer null, the bitmap stays as created.
  if (bmp && (init & CBM_INIT) && bits && bmi) SetDIBits(hdc, bmp, 0, static_cast<UINT>(h), bits, bmi, usage);
  return bmp;
}

// Converts rows of a caller's DIB into premultiplied pixels.
static void DecodeDibRow(const BITMAPINFO* bmi, const std::vector<RGBQUAD>& pal, const uint8_t* src, uint32_t* dst,
                         int w) {
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  for (int x = 0; x < w; ++x) {
    uint32_t p;
    switch (h.biBitCount) {
      case 32: {
        uint32_t v;
        // memcpy because the caller's rows need not be aligned for 32-bit reads; the alpha byte is
        // taken over unchanged.
        std::memcpy(&v, src + x * 4, 4);
        p = v;
        break;
      }
      case 24:
        p = 0xFF000000u | (src[x * 3 + 2] << 16) | (src[x * 3 + 1] << 8) | src[x * 3];
        break;
      case 16: {
        uint16_t v = static_cast<uint16_t>(src[x * 2] | (src[x * 2 + 1] << 8));
        uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        p = 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
        break;
      }
      default: {
        int idx;
        if (h.biBitCount == 8) idx = src[x];
        else if (h.biBitCount == 4) idx = (src[x / 2] >> ((x & 1) ? 0 : 4)) & 15;
        else idx = (src[x / 8] >> (7 - (x & 7))) & 1;
        // Unchecked on purpose of speed or not, this relies on ReadPalette having sized the table
        // to the full depth.
        const RGBQUAD& q = pal[idx];
        p = 0xFF000000u | (q.rgbRed << 16) | (q.rgbGreen << 8) | q.rgbBlue;
      }
    }
    dst[x] = p;
  }
}

// Sets `lines` scan lines starting at scan `start` (counted from the bottom
// for bottom-up DIBs) of the bitmap.
int SetDIBits(HDC, HBITMAP hbmp, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage) {
  PV_GDI_LOCK;
  Bitmap* b = GetBitmap_(hbmp);
  if (!b || !bits || !bmi || !ValidHeader(bmi->bmiHeader)) return 0;
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  std::vector<RGBQUAD> pal;
  ReadPalette(bmi, usage, &pal);
  int srcH = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  bool topDown = h.biHeight < 0;
  // Taken from the source header, not the bitmap: the two may differ in width and depth, and the
  // narrower width limits what is stored.
  int stride = DibStride(h.biWidth, h.biBitCount);
  int w = std::min<int>(h.biWidth, b->w);
  b->Flush();
  int done = 0;
  for (UINT i = 0; i < lines; ++i) {
    int scan = static_cast<int>(start + i);  // scan index in the source rows as stored
    if (scan >= srcH) break;
    // For a bottom-up source 100 rows high, scan 10 is image row 89. Rows that fall below the
    // bitmap's last one are skipped and not counted in the result.
    int y = topDown ? scan : srcH - 1 - scan;  // image row
    if (y < 0 || y >= b->h) continue;
    // The buffer begins with scan `start`, so its offset uses i and not the scan number.
    const uint8_t* src = static_cast<const uint8_t*>(bits) + static_cast<size_t>(i) * stride;
    std::vector<uint32_t> row(h.biWidth);
    DecodeDibRow(bmi, pal, src, row.data(), h.biWidth);
    uint32_t* dst = b->Row(y);
    for (int x = 0; x < w; ++x) {
      uint32_t p = row[x];
      // Monochrome targets hold pure black or white: a channel sum of 384 or more turns white, so
      // grey 128 does and grey 127, with 381, does not.
      if (b->mono)
        p = ((p & 0xFFFFFF) == 0xFFFFFF || (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) >= 384) ? 0xFFFFFFFFu
                                                                                                         : 0xFF000000u;
      dst[x] = p;
    }
    ++done;
  }
  b->Dirty();
  // For a section of lower depth the caller's raw rows must show the new picture too; for other
  // bitmaps this returns at once.
  b->PixelsToRaw();
  return done;
}

int GetDIBits(HDC, HBITMAP hbmp, UINT start, UINT lines, void* bits, BITMAPINFO* bmi, UINT usage) {
  PV_GDI_LOCK;
  Bitmap* b = GetBitmap_(hbmp);
  if (!b || !bmi) return 0;
  BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  b->Flush();
  // A bit count of zero asks for the format alone. The answer is 1 bit for monochrome bitmaps and
  // 32 for others, whatever depth a section was made with, and the positive height means bottom-up
  // rows.
  if (h.biBitCount == 0) {
    // Query: fill in the format of the bitmap.
    h.biWidth = b->w;
    h.biHeight = b->h;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(b->mono ? 1 : 32);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(DibStride(b->w, h.biBitCount) * b->h);
    h.biClrUsed = 0;
    return b->h;
  }
  int dstH = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  bool topDown = h.biHeight < 0;
  if (h.biWidth <= 0 ||
      (h.biBitCount != 32 && h.biBitCount != 24 && h.biBitCount != 1 && h.biBitCount != 8 && h.biBitCount != 4))
    return 0;
  int stride = DibStride(h.biWidth, h.biBitCount);
  h.biSizeImage = static_cast<DWORD>(stride * dstH);
  RGBQUAD* pal = reinterpret_cast<RGBQUAD*>(reinterpret_cast<uint8_t*>(bmi) + h.biSize);
  std::vector<RGBQUAD> palette;
  if (h.biBitCount == 1) {
    palette = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  } else if (h.biBitCount <= 8) {
    int n = 1 << h.biBitCount;
    // Depths of 4 and 8 bits are written in grey levels, each pixel taking the nearest. Pure red
    // lies closest to level 85, which is index 85 at 8 bits and index 5 at 4 bits.
    for (int i = 0; i < n; ++i) {
      BYTE v = static_cast<BYTE>(i * 255 / (n - 1));
      palette.push_back(RGBQUAD{v, v, v, 0});
    }
  }
  // The table is written behind the caller's header, so there must be room for 2, 16 or 256
  // entries even when no bits are asked for.
  if (!palette.empty() && usage == DIB_RGB_COLORS) std::copy(palette.begin(), palette.end(), pal);
  // Without a buffer the call still fills in the image size and the colour table.
  if (!bits) return b->h;
  int done = 0;
  for (UINT i = 0; i < lines; ++i) {
    int scan = static_cast<int>(start + i);
    if (scan >= dstH) break;
    int y = topDown ? scan : dstH - 1 - scan;
    uint8_t* dst = static_cast<uint8_t*>(bits) + static_cast<size_t>(i) * stride;
    // The requested image may be taller than the bitmap; such rows are zeroed and left out of the
    // count.
    if (y >= b->h) {
      std::memset(dst, 0, stride);
      continue;
    }
    const uint32_t* row = b->Row(y);
    const int copied = std::min<int>(h.biWidth, b->w);
    if (h.biBitCount == 32) {  // the row as it is, zeros past the bitmap's width
      std::memcpy(dst, row, static_cast<size_t>(copied) * 4);
      std::memset(dst + static_cast<size_t>(copied) * 4, 0, stride - static_cast<size_t>(copied) * 4);
      ++done;
      continue;
    }
    // Cleared first because the 4-bit and 1-bit cases only OR their bits in; this also zeroes the
    // padding and columns past the bitmap's width.
    std::memset(dst, 0, stride);
    for (int x = 0; x < copied; ++x) {
      uint32_t p = row[x];
      switch (h.biBitCount) {
        case 32:
          std::memcpy(dst + x * 4, &p, 4);
          break;
        case 24:
          dst[x * 3] = p & 0xFF;
          dst[x * 3 + 1] = (p >> 8) & 0xFF;
          dst[x * 3 + 2] = (p >> 16) & 0xFF;
          break;
        case 8:
          dst[x] = static_cast<uint8_t>(NearestIndex(palette, p));
          break;
        case 4:
          dst[x / 2] |= static_cast<uint8_t>(NearestIndex(palette, p) << ((x & 1) ? 0 : 4));
          break;
        case 1:
          if (NearestIndex(palette, p)) dst[x / 8] |= static_cast<uint8_t>(1 << (7 - (x & 7)));
          break;
      }
    }
    ++done;
  }
  return done;
}

LONG GetBitmapBits(HBITMAP hbmp, LONG size, LPVOID bits) {
  PV_GDI_LOCK;
  Bitmap* b = GetBitmap_(hbmp);
  if (!b || !bits || size <= 0) return 0;
  b->Flush();
  if (b->mono) {
    // Rows are padded to 16 bits here, not to 32 as in DIBs: a width of 10 gives 2 bytes per row.
    int rowBytes = ((b->w + 15) / 16) * 2;
    LONG total = std::min<LONG>(size, rowBytes * b->h);
    std::memset(bits, 0, total);
    for (int y = 0; y < b->h; ++y)
      for (int x = 0; x < b->w; ++x) {
        LONG off = y * rowBytes + x / 8;
        if (off >= total) return total;
        if (b->Row(y)[x] & 0xFFFFFF) static_cast<uint8_t*>(bits)[off] |= static_cast<uint8_t>(1 << (7 - (x & 7)));
      }
    return total;
  }
  // Copies top-down rows without padding and stops at the caller's size, even within a row. For a
  // 2 by 2 bitmap and 12 bytes, row 0 takes 8 and row 1 the remaining 4.
  LONG total = std::min<LONG>(size, b->w * 4 * b->h);
  for (int y = 0; y < b->h; ++y) {
    LONG off = y * b->w * 4;
    if (off >= total) break;
    std::memcpy(static_cast<uint8_t*>(bits) + off, b->Row(y), std::min<LONG>(b->w * 4, total - off));
  }
  return total;
}

LONG SetBitmapBits(HBITMAP hbmp, DWORD size, const void* bits) {
  PV_GDI_LOCK;
  Bitmap* b = GetBitmap_(hbmp);
  if (!b || !bits) return 0;
  b->Flush();
  if (b->mono) {
    int rowBytes = ((b->w + 15) / 16) * 2;
    LONG total = std::min<LONG>(static_cast<LONG>(size), rowBytes * b->h);
    for (int y = 0; y < b->h; ++y)
      for (int x = 0; x < b->w; ++x) {
        LONG off = y * rowBytes + x / 8;
        if (off >= total) break;
        bool set = (static_cast<const uint8_t*>(bits)[off] >> (7 - (x & 7))) & 1;
        // Written as opaque black or white, the two values a monochrome bitmap holds elsewhere in
        // this code.
        b->Row(y)[x] = set ? 0xFFFFFFFFu : 0xFF000000u;
      }
    b->Dirty();
    return total;
  }
  LONG total = std::min<LONG>(static_cast<LONG>(size), b->w * 4 * b->h);
  for (int y = 0; y < b->h; ++y) {
    LONG off = y * b->w * 4;
    if (off >= total) break;
    std::memcpy(b->Row(y), static_cast<const uint8_t*>(bits) + off, std::min<LONG>(b->w * 4, total - off));
  }
  b->Dirty();
  // Carries the new pixels over to the raw rows of a lower-depth section.
  b->PixelsToRaw();
  return total;
}

BOOL GetBitmapDimensionEx(HBITMAP hbmp, LPSIZE size) {
  // The size reported is zero by zero for any valid bitmap, since no dimensions are stored with
  // it.
  if (!GetBitmap_(hbmp) || !size) return FALSE;
  size->cx = size->cy = 0;
  return TRUE;
}

// Touches no bitmap. Code here that reads pixels calls Bitmap::Flush on the bitmap concerned.
BOOL GdiFlush() { return TRUE; }

// ---- generic object calls -----------------------------------------------------------------------
BOOL DeleteObject(HGDIOBJ h) {
  PV_GDI_LOCK;
  Obj* o = Lookup(h);
  // Device contexts and icons share the handle table but are not freed through this call.
  if (!o || o->kind == Kind::DC || o->kind == Kind::Icon) return FALSE;
  // Success without freeing: callers may delete whatever handle they were given, while the cached
  // stock handles stay valid.
  if (o->stock) return TRUE;
  // A bitmap still selected into a device context is in use as a drawing target and is kept.
  if (o->kind == Kind::Bitmap && static_cast<Bitmap*>(o)->selected) return FALSE;
  // Unregistered before it is freed, so the handle cannot lead to freed memory.
  Unregister(o);
  delete o;
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ h) {
  Obj* o = Lookup(h);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::Pen:
      // A pen counts as extended when it is geometric or has its own dash list. GetObject uses
      // this answer to choose the structure it fills.
      return static_cast<Pen*>(o)->geometric || !static_cast<Pen*>(o)->user.empty() ? OBJ_EXTPEN : OBJ_PEN;
    case Kind::Brush:
      return OBJ_BRUSH;
    case Kind::Font:
      return OBJ_FONT;
    case Kind::Bitmap:
      return OBJ_BITMAP;
    case Kind::Region:
      return OBJ_REGION;
    case Kind::DC:
      return static_cast<DC*>(o)->type == DCType::Memory ? OBJ_MEMDC : OBJ_DC;
    default:
      return 0;
  }
}

int GetObject(HGDIOBJ h, int size, LPVOID out) {
  PV_GDI_LOCK;
  Obj* o = Lookup(h);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::Pen: {
      auto* p = static_cast<Pen*>(o);
      if (GetObjectType(h) == OBJ_EXTPEN) {
        // EXTLOGPEN already has room for one dash entry, so three entries add two DWORDs, 8 bytes.
        int need = static_cast<int>(sizeof(EXTLOGPEN) + (p->user.empty() ? 0 : (p->user.size() - 1) * sizeof(DWORD)));
        if (!out) return need;
        if (size < static_cast<int>(sizeof(EXTLOGPEN))) return 0;
        auto* e = static_cast<EXTLOGPEN*>(out);
        e->elpPenStyle = static_cast<DWORD>(p->style) | (p->geometric ? PS_GEOMETRIC : 0) | p->endcap | p->join;
        e->elpWidth = static_cast<DWORD>(p->width);
        e->elpBrushStyle = BS_SOLID;
        e->elpColor = p->color;
        e->elpHatch = 0;
        e->elpNumEntries = static_cast<DWORD>(p->user.size());
        // Stops at the last entry that fits into the caller's buffer, while elpNumEntries still
        // gives the full number.
        for (size_t i = 0; i < p->user.size() && sizeof(EXTLOGPEN) + i * sizeof(DWORD) <= static_cast<size_t>(size);
             ++i)
          e->elpStyleEntry[i] = p->user[i];
        return std::min(size, need);
      }
      if (!out) return sizeof(LOGPEN);
      if (size < static_cast<int>(sizeof(LOGPEN))) return 0;
      LOGPEN lp{static_cast<UINT>(p->style), POINT{p->width, 0}, p->color};
      std::memcpy(out, &lp, sizeof lp);
      return sizeof(LOGPEN);
    }
    case Kind::Brush: {
      if (!out) return sizeof(LOGBRUSH);
      if (size < static_cast<int>(sizeof(LOGBRUSH))) return 0;
      auto* b = static_cast<Brush*>(o);
      LOGBRUSH lb{static_cast<UINT>(b->style == BS_DIBPATTERN ? BS_DIBPATTERN : b->style),
                  BrushColor(nullptr, HandleOf<HBRUSH>(b)), static_cast<ULONG_PTR>(b->hatch)};
      std::memcpy(out, &lb, sizeof lb);
      return sizeof(LOGBRUSH);
    }
    case Kind::Font: {
      if (!out) return sizeof(LOGFONTW);
      // A shorter buffer gets the leading part of the structure, and the return value says how
      // much.
      int n = std::min<int>(size, sizeof(LOGFONTW));
      std::memcpy(out, &static_cast<Font*>(o)->lf, n);
      return n;
    }
    case Kind::Bitmap: {
      auto* b = static_cast<Bitmap*>(o);
      BITMAP bm{};
      bm.bmType = 0;
      bm.bmWidth = b->w;
      bm.bmHeight = b->h;
      bm.bmPlanes = 1;
      bm.bmBitsPixel = static_cast<WORD>(b->mono ? 1 : b->bpp);
      bm.bmWidthBytes = b->dib ? DibStride(b->w, b->bpp) : (b->mono ? ((b->w + 15) / 16) * 2 : b->w * 4);
      // Only sections expose their memory, and it is the block handed out at creation: the raw
      // rows if there are any, otherwise the start of px, also for bottom-up images.
      if (b->dib) bm.bmBits = b->raw.empty() ? static_cast<void*>(b->px.data()) : static_cast<void*>(b->raw.data());
      if (!out) return b->dib ? sizeof(DIBSECTION) : sizeof(BITMAP);
      // The buffer size picks the structure: with room for a DIBSECTION a section fills that, and
      // a smaller buffer gets the plain BITMAP.
      if (b->dib && size >= static_cast<int>(sizeof(DIBSECTION))) {
        DIBSECTION ds{};
        ds.dsBm = bm;
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = b->w;
        // The sign tells the caller the row order: negative for top-down.
        ds.dsBmih.biHeight = b->topDown ? -b->h : b->h;
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = static_cast<WORD>(b->bpp);
        ds.dsBmih.biSizeImage = static_cast<DWORD>(bm.bmWidthBytes * b->h);
        std::memcpy(out, &ds, sizeof ds);
        return sizeof(DIBSECTION);
      }
      if (size < static_cast<int>(sizeof(BITMAP))) return 0;
      std::memcpy(out, &bm, sizeof bm);
      return sizeof(BITMAP);
    }
    case Kind::Region:
      return 0;
    default:
      return 0;
  }
}

int GetObjectW(HGDIOBJ h, int size, LPVOID out) { return GetObject(h, size, out); }
