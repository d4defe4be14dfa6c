// The pixel loops of AlphaBlend, GradientFill and the solid fills take
// shortcuts (whole rows, opaque and empty source pixels, sampling tables);
// every result must stay the one the plain per-pixel rules give. Each test
// compares whole bitmaps against a straightforward reference of those rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/platform/gdi/canvas.h"

namespace {

// Deterministic pixel noise.
uint32_t Mix(uint32_t v) {
  v ^= v >> 16;
  v *= 0x7FEB352Du;
  v ^= v >> 15;
  v *= 0x846CA68Bu;
  v ^= v >> 16;
  return v;
}

// Source pixels: every kind a picture holds, in rows and runs so that
// stretched and 1:1 blits meet runs of one kind as well as mixtures.
enum class SrcKind { Mixed, Premultiplied, Opaque, Empty, NotPremultiplied };

uint32_t SrcPixel(SrcKind kind, int x, int y, uint32_t seed) {
  uint32_t r = Mix(static_cast<uint32_t>(x * 7919 + y * 104729) ^ seed);
  uint32_t rgb = r & 0xFFFFFF;
  auto premul = [](uint32_t a, uint32_t c) {
    uint32_t out = a << 24;
    for (int sh = 0; sh < 24; sh += 8) out |= ((((c >> sh) & 0xFF) * a + 127) / 255) << sh;
    return out;
  };
  static const uint32_t kAlphas[] = {0, 1, 2, 127, 128, 253, 254, 255};
  switch (kind) {
    case SrcKind::Opaque:
      return 0xFF000000u | rgb;
    case SrcKind::Empty:
      return 0;
    case SrcKind::Premultiplied:
      return premul(kAlphas[(r >> 24) & 7], rgb);
    case SrcKind::NotPremultiplied:
      // Colour above its alpha: the sums must saturate, not wrap.
      return (kAlphas[(r >> 24) & 7] << 24) | rgb;
    case SrcKind::Mixed:
      break;
  }
  // Runs of eight pixels of one kind along each row.
  switch (Mix(static_cast<uint32_t>(x / 8 + y * 31) ^ seed) % 5) {
    case 0:
    case 1:
      return 0xFF000000u | rgb;
    case 2:
      return 0;
    case 3:
      return premul(kAlphas[(r >> 24) & 7], rgb);
    default:
      // Now and then a pixel of no alpha and almost no colour: the smallest
      // source that still changes the destination.
      if (((r >> 8) & 3) == 0) return r & 3;
      return (kAlphas[(r >> 24) & 7] << 24) | rgb;
  }
}

void FillNoise(Canvas& c, SrcKind kind, uint32_t seed) {
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) c.bits[y * c.w + x] = SrcPixel(kind, x, y, seed);
  GdiMarkDirty(c.bmp);
}

uint32_t Mul255(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }

uint32_t BlendRef(uint32_t s, uint32_t d, uint32_t k, bool perPixel) {
  uint32_t out = 0;
  if (perPixel) {
    uint32_t sa = Mul255(s >> 24, k);
    for (int c = 0; c < 32; c += 8) {
      uint32_t v = Mul255((s >> c) & 0xFF, k) + Mul255((d >> c) & 0xFF, 255 - sa);
      out |= std::min<uint32_t>(v, 255) << c;
    }
  } else {
    s |= 0xFF000000u;
    for (int c = 0; c < 32; c += 8) {
      uint32_t v = Mul255((s >> c) & 0xFF, k) + Mul255((d >> c) & 0xFF, 255 - k);
      out |= std::min<uint32_t>(v, 255) << c;
    }
  }
  return out;
}

// Clips in device pixels, as SelectClipRgn takes them.
enum class ClipKind { None, OneRect, Several };

void SelectClip(HDC dc, ClipKind kind, std::vector<RECT>* rects) {
  rects->clear();
  if (kind == ClipKind::OneRect) rects->push_back(RECT{3, 2, 29, 17});
  if (kind == ClipKind::Several) {
    // Overlapping pieces: the region's own bands differ from these.
    rects->push_back(RECT{0, 0, 9, 6});
    rects->push_back(RECT{5, 4, 22, 11});
    rects->push_back(RECT{14, 9, 40, 13});
    rects->push_back(RECT{2, 15, 6, 30});
    rects->push_back(RECT{20, 16, 33, 21});
  }
  if (rects->empty()) return;
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  for (const RECT& r : *rects) {
    HRGN part = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    CombineRgn(rgn, rgn, part, RGN_OR);
    DeleteObject(part);
  }
  SelectClipRgn(dc, rgn);
  DeleteObject(rgn);
}

bool InClip(const std::vector<RECT>& rects, int x, int y) {
  if (rects.empty()) return true;
  for (const RECT& r : rects)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

// Where two bitmaps first differ, for the failure message.
std::string FirstDifference(const std::vector<uint32_t>& want, const Canvas& got) {
  for (int y = 0; y < got.h; ++y)
    for (int x = 0; x < got.w; ++x)
      if (want[y * got.w + x] != got.Raw(x, y)) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "first difference at (%d,%d): want %08X got %08X", x, y, want[y * got.w + x],
                      got.Raw(x, y));
        return buf;
      }
  return "";
}

struct BlendCase {
  const char* name;
  int x, y, w, h;      // destination, logical
  int xs, ys, ws, hs;  // source
  BYTE constant;
  bool perPixel;
  SrcKind kind;
  ClipKind clip;
  bool mirrored = false;  // right-to-left destination: the picture is flipped
};

// The destination is 40x30 and the source 24x20.
const BlendCase kBlendCases[] = {
    {"copy 1:1", 4, 3, 20, 12, 2, 1, 20, 12, 255, true, SrcKind::Mixed, ClipKind::None},
    {"copy 1:1 opaque", 0, 0, 24, 20, 0, 0, 24, 20, 255, true, SrcKind::Opaque, ClipKind::None},
    {"copy 1:1 empty", 0, 0, 24, 20, 0, 0, 24, 20, 255, true, SrcKind::Empty, ClipKind::OneRect},
    {"copy 1:1 premultiplied", 1, 1, 24, 20, 0, 0, 24, 20, 255, true, SrcKind::Premultiplied, ClipKind::None},
    {"copy 1:1 not premultiplied", 1, 1, 24, 20, 0, 0, 24, 20, 255, true, SrcKind::NotPremultiplied,
     ClipKind::None},
    {"constant 254", 4, 3, 20, 12, 2, 1, 20, 12, 254, true, SrcKind::Mixed, ClipKind::None},
    {"constant 1", 4, 3, 20, 12, 2, 1, 20, 12, 1, true, SrcKind::Mixed, ClipKind::OneRect},
    {"constant 0", 4, 3, 20, 12, 2, 1, 20, 12, 0, true, SrcKind::Mixed, ClipKind::None},
    {"constant 128 not premultiplied", 4, 3, 20, 12, 2, 1, 20, 12, 128, true, SrcKind::NotPremultiplied,
     ClipKind::Several},
    {"no alpha 255", 4, 3, 20, 12, 2, 1, 20, 12, 255, false, SrcKind::Mixed, ClipKind::None},
    {"no alpha 200", 4, 3, 20, 12, 2, 1, 20, 12, 200, false, SrcKind::Mixed, ClipKind::Several},
    {"no alpha 0", 4, 3, 20, 12, 2, 1, 20, 12, 0, false, SrcKind::Mixed, ClipKind::None},
    {"no alpha 1", 0, 0, 40, 30, 0, 0, 24, 20, 1, false, SrcKind::Opaque, ClipKind::None},
    {"stretch wide", 0, 2, 40, 5, 3, 4, 4, 5, 255, true, SrcKind::Mixed, ClipKind::None},
    {"stretch tall", 5, 0, 3, 30, 7, 0, 3, 6, 255, true, SrcKind::Mixed, ClipKind::OneRect},
    {"stretch both", 1, 1, 37, 27, 0, 0, 24, 20, 255, true, SrcKind::Premultiplied, ClipKind::Several},
    {"shrink", 2, 2, 9, 7, 0, 0, 24, 20, 255, true, SrcKind::Mixed, ClipKind::None},
    {"shrink with constant", 2, 2, 9, 7, 0, 0, 24, 20, 77, true, SrcKind::Mixed, ClipKind::OneRect},
    {"stretch no alpha", 0, 0, 40, 30, 1, 1, 7, 9, 255, false, SrcKind::Mixed, ClipKind::None},
    {"stretch no alpha 254", 0, 0, 40, 30, 1, 1, 7, 9, 254, false, SrcKind::Mixed, ClipKind::Several},
    {"one source pixel", 3, 3, 30, 20, 5, 5, 1, 1, 255, true, SrcKind::Premultiplied, ClipKind::None},
    // Rows that sample one source row twice, wholly opaque, partly empty or
    // without alpha, as a skin's stretched parts do.
    {"stretch both opaque", 1, 1, 37, 27, 0, 0, 6, 5, 255, true, SrcKind::Opaque, ClipKind::Several},
    {"stretch both mixed", 0, 0, 40, 30, 2, 2, 9, 7, 255, true, SrcKind::Mixed, ClipKind::None},
    {"stretch both no alpha", 2, 0, 33, 30, 3, 3, 5, 4, 255, false, SrcKind::Mixed, ClipKind::OneRect},
    {"partly outside left top", -6, -4, 20, 12, 0, 0, 20, 12, 255, true, SrcKind::Mixed, ClipKind::None},
    {"partly outside right bottom", 30, 22, 20, 12, 0, 0, 10, 6, 255, true, SrcKind::Mixed, ClipKind::OneRect},
    {"wholly outside", 45, 2, 10, 10, 0, 0, 10, 10, 255, true, SrcKind::Mixed, ClipKind::None},
    {"wholly clipped", 30, 25, 8, 4, 0, 0, 8, 4, 255, true, SrcKind::Mixed, ClipKind::OneRect},
    {"mirrored 1:1", 4, 3, 20, 12, 2, 1, 20, 12, 255, true, SrcKind::Mixed, ClipKind::None, true},
    {"mirrored stretch", 0, 0, 33, 25, 2, 1, 13, 12, 180, true, SrcKind::Mixed, ClipKind::None, true},
    {"mirrored no alpha", 1, 0, 35, 25, 2, 1, 13, 12, 255, false, SrcKind::Mixed, ClipKind::None, true},
};

TEST(GdiBlendLoops, AlphaBlendGivesThePerPixelRulesResult) {
  constexpr int kW = 40, kH = 30;
  for (const BlendCase& k : kBlendCases) {
    SCOPED_TRACE(k.name);
    Canvas src(24, 20), dst(kW, kH);
    FillNoise(src, k.kind, 0x51u);
    // A destination of every kind of pixel too: the blend reads it.
    FillNoise(dst, SrcKind::Mixed, 0x77u);
    std::vector<uint32_t> want(dst.bits, dst.bits + kW * kH);
    std::vector<RECT> clip;
    SelectClip(dst.dc, k.clip, &clip);
    if (k.mirrored) SetLayout(dst.dc, LAYOUT_RTL);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, k.constant, static_cast<BYTE>(k.perPixel ? AC_SRC_ALPHA : 0)};
    ASSERT_TRUE(AlphaBlend(dst.dc, k.x, k.y, k.w, k.h, src.dc, k.xs, k.ys, k.ws, k.hs, bf));
    // A right-to-left DC puts logical x at width - x.
    const int left = k.mirrored ? kW - k.x - k.w : k.x;
    for (int y = std::max(0, k.y); y < std::min(kH, k.y + k.h); ++y)
      for (int x = std::max(0, left); x < std::min(kW, left + k.w); ++x) {
        if (!InClip(clip, x, y)) continue;
        int ix = x - left, iy = y - k.y;
        if (k.mirrored) ix = k.w - 1 - ix;
        int sx = k.xs + (k.w == k.ws ? ix : (2 * ix + 1) * k.ws / (2 * k.w));
        int sy = k.ys + (k.h == k.hs ? iy : (2 * iy + 1) * k.hs / (2 * k.h));
        uint32_t& d = want[y * kW + x];
        d = BlendRef(src.Raw(sx, sy), d, k.constant, k.perPixel);
      }
    EXPECT_EQ(FirstDifference(want, dst), "");
  }
}

// Every source channel value against every alpha, over destinations of
// every channel value: the blend's arithmetic has no case left untried.
TEST(GdiBlendLoops, AlphaBlendIsExactForEveryChannelAndAlpha) {
  struct Case {
    BYTE constant;
    bool perPixel;
  } cases[] = {{255, true}, {254, true}, {1, true}, {128, false}, {255, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "constant " << int(k.constant) << (k.perPixel ? " per pixel" : ""));
    Canvas src(256, 256), dst(256, 256);
    for (int a = 0; a < 256; ++a)
      for (int c = 0; c < 256; ++c) {
        src.bits[a * 256 + c] = (static_cast<uint32_t>(a) << 24) | (c << 16) | ((255 - c) << 8) | (c ^ a);
        dst.bits[a * 256 + c] = (static_cast<uint32_t>(c) << 24) | (a << 16) | ((c * 7) & 0xFF) << 8 | (255 - a);
      }
    GdiMarkDirty(src.bmp);
    GdiMarkDirty(dst.bmp);
    std::vector<uint32_t> want(dst.bits, dst.bits + 256 * 256);
    for (int i = 0; i < 256 * 256; ++i) want[i] = BlendRef(src.bits[i], want[i], k.constant, k.perPixel);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, k.constant, static_cast<BYTE>(k.perPixel ? AC_SRC_ALPHA : 0)};
    ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 256, 256, src.dc, 0, 0, 256, 256, bf));
    EXPECT_EQ(FirstDifference(want, dst), "");
  }
}

// A picture blended onto itself reads what the blend already wrote, pixel by
// pixel in rows from the top left, as the plain loop does.
TEST(GdiBlendLoops, AlphaBlendWithinOneBitmapReadsAsItWrites) {
  struct Case {
    const char* name;
    int x, y, w, h, xs, ys, ws, hs;
    BYTE constant;
    ClipKind clip;
    SrcKind kind = SrcKind::Mixed;
  } cases[] = {
      {"down right 1:1", 3, 2, 20, 15, 0, 0, 20, 15, 255, ClipKind::None},
      {"up left 1:1", 0, 0, 20, 15, 4, 3, 20, 15, 200, ClipKind::OneRect},
      {"stretch overlapping", 2, 1, 30, 25, 0, 0, 12, 10, 255, ClipKind::None},
      // Each row reads its own pixels: a source pixel may be blended over
      // before the next destination pixel that samples it.
      {"stretch across its own rows", 0, 0, 37, 20, 0, 0, 11, 20, 255, ClipKind::None},
      {"stretch across its own rows, constant", 0, 0, 37, 20, 0, 0, 11, 20, 170, ClipKind::OneRect},
      // A row sampled twice is read again after the first of them changed it.
      {"stretch tall across its own rows, opaque", 0, 0, 37, 24, 0, 0, 11, 8, 255, ClipKind::None, SrcKind::Opaque},
      {"shrink wide, stretch tall across its own rows", 0, 0, 5, 24, 0, 0, 11, 8, 255, ClipKind::None,
       SrcKind::Opaque},
  };
  constexpr int kW = 40, kH = 30;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Canvas c(kW, kH);
    FillNoise(c, k.kind, 0x99u);
    std::vector<uint32_t> want(c.bits, c.bits + kW * kH);
    std::vector<RECT> clip;
    SelectClip(c.dc, k.clip, &clip);
    ASSERT_TRUE(AlphaBlend(c.dc, k.x, k.y, k.w, k.h, c.dc, k.xs, k.ys, k.ws, k.hs,
                           BLENDFUNCTION{AC_SRC_OVER, 0, k.constant, AC_SRC_ALPHA}));
    for (int y = k.y; y < k.y + k.h; ++y)
      for (int x = k.x; x < k.x + k.w; ++x) {
        if (!InClip(clip, x, y)) continue;
        int ix = x - k.x, iy = y - k.y;
        int sx = k.xs + (k.w == k.ws ? ix : (2 * ix + 1) * k.ws / (2 * k.w));
        int sy = k.ys + (k.h == k.hs ? iy : (2 * iy + 1) * k.hs / (2 * k.h));
        want[y * kW + x] = BlendRef(want[sy * kW + sx], want[y * kW + x], k.constant, true);
      }
    EXPECT_EQ(FirstDifference(want, c), "");
  }
}

// A gradient's colour at step i of n, as 8-bit channel: ends exact, steps
// rounded to the nearest.
uint32_t LerpRef(int a, int b, long long i, long long n) {
  if (n <= 1) return static_cast<uint32_t>(a) >> 8;
  long long v = a + (static_cast<long long>(b - a) * i + (n - 1) / 2 * (b >= a ? 1 : -1)) / (n - 1);
  return static_cast<uint32_t>(std::clamp<long long>(v, 0, 0xFFFF)) >> 8;
}

TEST(GdiBlendLoops, GradientRectanglesPaintOnlyInsideTheBitmapAndClip) {
  constexpr int kW = 40, kH = 30;
  struct Case {
    const char* name;
    std::vector<TRIVERTEX> v;
    std::vector<GRADIENT_RECT> rects;
    ClipKind clip;
  };
  const TRIVERTEX red{2, 3, 0xFF00, 0x1000, 0x0000, 0}, blue{37, 26, 0x0000, 0x8000, 0xFFFF, 0};
  const TRIVERTEX wideL{-300, -5, 0x0000, 0xFFFF, 0x1234, 0}, wideR{500, 40, 0xFFFF, 0x0000, 0xFEDC, 0};
  const Case cases[] = {
      {"inside", {red, blue}, {{0, 1}}, ClipKind::None},
      {"reversed", {blue, red}, {{0, 1}}, ClipKind::None},
      {"one clip rectangle", {red, blue}, {{0, 1}}, ClipKind::OneRect},
      {"several clip rectangles", {red, blue}, {{0, 1}}, ClipKind::Several},
      {"beyond every edge", {wideL, wideR}, {{0, 1}}, ClipKind::None},
      {"beyond every edge, clipped", {wideR, wideL}, {{0, 1}}, ClipKind::Several},
      {"two rectangles, the second over the first", {red, blue, wideL, {20, 12, 0x4000, 0x4000, 0x4000, 0}},
       {{0, 1}, {2, 3}}, ClipKind::OneRect},
  };
  for (ULONG mode : {GRADIENT_FILL_RECT_H, GRADIENT_FILL_RECT_V})
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << k.name << (mode == GRADIENT_FILL_RECT_H ? " across" : " down"));
      Canvas c(kW, kH);
      FillNoise(c, SrcKind::Opaque, 0x33u);
      std::vector<uint32_t> want(c.bits, c.bits + kW * kH);
      std::vector<RECT> clip;
      SelectClip(c.dc, k.clip, &clip);
      ASSERT_TRUE(GradientFill(c.dc, k.v.data(), static_cast<ULONG>(k.v.size()), k.rects.data(),
                               static_cast<ULONG>(k.rects.size()), mode));
      for (const GRADIENT_RECT& gr : k.rects) {
        const TRIVERTEX &a = k.v[gr.UpperLeft], &e = k.v[gr.LowerRight];
        const bool across = mode == GRADIENT_FILL_RECT_H;
        const int l = std::min(a.x, e.x), t = std::min(a.y, e.y), r = std::max(a.x, e.x), b = std::max(a.y, e.y);
        const bool reversed = across ? e.x < a.x : e.y < a.y;
        const int n = across ? r - l : b - t;
        for (int y = std::max(0, t); y < std::min(kH, b); ++y)
          for (int x = std::max(0, l); x < std::min(kW, r); ++x) {
            if (!InClip(clip, x, y)) continue;
            long long k2 = across ? x - l : y - t;
            long long i = reversed ? n - 1 - k2 : k2;
            want[y * kW + x] = 0xFF000000u | (LerpRef(a.Red, e.Red, i, n) << 16) |
                               (LerpRef(a.Green, e.Green, i, n) << 8) | LerpRef(a.Blue, e.Blue, i, n);
          }
      }
      EXPECT_EQ(FirstDifference(want, c), "");
    }
}

// A triangle under a clip of one rectangle and of several: the same pixels
// as the clip's own membership test gives.
TEST(GdiBlendLoops, GradientTriangleKeepsToTheClip) {
  constexpr int kW = 40, kH = 30;
  TRIVERTEX v[3] = {{-4, 1, 0xFF00, 0, 0, 0}, {39, 6, 0, 0xFF00, 0, 0}, {12, 33, 0, 0, 0xFF00, 0}};
  GRADIENT_TRIANGLE tri{0, 1, 2};
  Canvas whole(kW, kH);
  ASSERT_TRUE(GradientFill(whole.dc, v, 3, &tri, 1, GRADIENT_FILL_TRIANGLE));
  for (ClipKind kind : {ClipKind::OneRect, ClipKind::Several}) {
    Canvas c(kW, kH);
    std::vector<RECT> clip;
    SelectClip(c.dc, kind, &clip);
    ASSERT_TRUE(GradientFill(c.dc, v, 3, &tri, 1, GRADIENT_FILL_TRIANGLE));
    std::vector<uint32_t> want(kW * kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) want[y * kW + x] = InClip(clip, x, y) ? whole.Raw(x, y) : 0xFFFFFFFFu;
    EXPECT_EQ(FirstDifference(want, c), "");
  }
  EXPECT_NE(whole.Raw(20, 10), 0xFFFFFFFFu) << "the triangle paints";
}

// Solid fills of every width up to and past the long-row case, at every
// start within a step, in a colour of four equal bytes (white) and others,
// under no clip and under a clip of several rectangles.
TEST(GdiBlendLoops, SolidFillsCoverExactlyTheirPixels) {
  constexpr int kW = 90, kH = 30;
  for (COLORREF colour : {RGB(255, 255, 255), RGB(0x12, 0x34, 0x56), RGB(0, 0, 0)})
    for (ClipKind kind : {ClipKind::None, ClipKind::Several}) {
      SCOPED_TRACE(testing::Message() << std::hex << colour << (kind == ClipKind::None ? "" : " clipped"));
      Canvas c(kW, kH);
      FillNoise(c, SrcKind::Opaque, 0x21u);
      std::vector<uint32_t> want(c.bits, c.bits + kW * kH);
      std::vector<RECT> clip;
      SelectClip(c.dc, kind, &clip);
      HBRUSH brush = CreateSolidBrush(colour);
      const uint32_t pixel = 0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
      for (int width = 0; width <= 80; ++width) {
        const int x = width % 9, y = width % kH;
        RECT r{x, y, x + width, y + 1};
        FillRect(c.dc, &r, brush);
        for (int xx = x; xx < std::min(kW, x + width); ++xx)
          if (InClip(clip, xx, y)) want[y * kW + xx] = pixel;
      }
      DeleteObject(brush);
      EXPECT_EQ(FirstDifference(want, c), "");
    }
}

}  // namespace
