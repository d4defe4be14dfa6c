// GDI drawing against raw cairo doing the same work on the same kind of
// surface.
//
// Each benchmark times the GDI layer (manual time) and runs the raw cairo
// baseline in the same iteration, alternating which goes first; the
// counter "x_cairo" is the median of the iterations' GDI time / cairo time
// (the goal is under 1.5).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "platform/gdi/wingdi.h"

namespace {

using Clock = BenchClock;
constexpr int kW = 800, kH = 600;

struct Target {
  HBITMAP bmp;
  HDC dc;
  Target() {
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kW, -kH, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits;
    bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bmp);
  }
  ~Target() {
    DeleteDC(dc);
    DeleteObject(bmp);
  }
};

// Runs both sides once, `first` first on even rounds and second on odd
// ones; returns the GDI side's seconds and adds the ratio.
template <class Gdi, class Raw>
double RunPair(int round, std::vector<double>& ratios, Gdi gdi, Raw raw) {
  auto timed = [](auto side) {
    auto a = Clock::now();
    side();
    return Seconds(a, Clock::now());
  };
  double g, r;
  if (round % 2 == 0) {
    g = timed(gdi);
    r = timed(raw);
  } else {
    r = timed(raw);
    g = timed(gdi);
  }
  ratios.push_back(g / r);
  return g;
}

// 10^5 small rectangles in varying colours.
void BM_FillRect(benchmark::State& state) {
  const int n = 100000;
  Target t;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  std::vector<HBRUSH> brushes;
  for (int i = 0; i < 16; ++i) brushes.push_back(CreateSolidBrush(RGB(i * 16, 255 - i * 16, 128)));
  std::vector<double> ratios;
  int round = 0;
  for (auto _ : state) {
    const double gdi = RunPair(
        round++, ratios,
        [&] {
          for (int i = 0; i < n; ++i) {
            int x = (i * 37) % (kW - 12), y = (i * 91) % (kH - 10);
            RECT r{x, y, x + 12, y + 10};
            FillRect(t.dc, &r, brushes[i & 15]);
          }
        },
        [&] {
          cairo_t* cr = cairo_create(s);
          for (int i = 0; i < n; ++i) {
            int x = (i * 37) % (kW - 12), y = (i * 91) % (kH - 10);
            int k = i & 15;
            cairo_set_source_rgb(cr, k * 16 / 255.0, (255 - k * 16) / 255.0, 128 / 255.0);
            cairo_rectangle(cr, x, y, 12, 10);
            cairo_fill(cr);
          }
          cairo_destroy(cr);
          cairo_surface_flush(s);
        });
    state.SetIterationTime(gdi);
  }
  state.counters["x_cairo"] = Median(ratios);
  for (HBRUSH br : brushes) DeleteObject(br);
  cairo_surface_destroy(s);
}
BENCHMARK(BM_FillRect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(9));

// A premultiplied picture as the look's images are: a band of partly
// transparent pixels at each edge, fully transparent rows, opaque inside.
struct Picture {
  int w, h;
  std::vector<uint32_t> px;
  HBITMAP bmp = nullptr;
  HDC dc = nullptr;
  cairo_surface_t* surface = nullptr;
  Picture(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
        const uint32_t a = y % 9 == 4 ? 0 : edge >= 3 ? 255 : 60 + 60 * edge;
        const uint32_t r = (x * 255 / w) * a / 255, g = (y * 255 / h) * a / 255, b = 128 * a / 255;
        px[y * w + x] = (a << 24) | (r << 16) | (g << 8) | b;
      }
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits;
    bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::copy(px.begin(), px.end(), static_cast<uint32_t*>(bits));
    dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bmp);
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(surface);
    for (int y = 0; y < h; ++y)
      std::copy(px.begin() + y * w, px.begin() + (y + 1) * w,
                reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) +
                                            y * cairo_image_surface_get_stride(surface)));
    cairo_surface_mark_dirty(surface);
  }
  ~Picture() {
    DeleteDC(dc);
    DeleteObject(bmp);
    cairo_surface_destroy(surface);
  }
};

// What a ribbon's first paint asks of AlphaBlend: 200 pictures of 16x70
// stretched across 780x77 and 2,000 icons of 16x16 drawn 1:1, all with
// per-pixel alpha; cairo paints the same pictures at the same places, scaled
// with nearest sampling.
void BM_AlphaBlend(benchmark::State& state) {
  Target t;
  Picture band(16, 70), icon(16, 16);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  const BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  auto rawPaint = [](cairo_t* cr, const Picture& p, int x, int y, int w, int h) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, static_cast<double>(w) / p.w, static_cast<double>(h) / p.h);
    cairo_set_source_surface(cr, p.surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, p.w, p.h);
    cairo_fill(cr);
    cairo_restore(cr);
  };
  RunPairs(
      state, "x_cairo",
      [&] {
        for (int i = 0; i < 200; ++i) AlphaBlend(t.dc, 10, (i * 13) % (kH - 77), 780, 77, band.dc, 0, 0, 16, 70, bf);
        for (int i = 0; i < 2000; ++i)
          AlphaBlend(t.dc, (i * 37) % (kW - 16), (i * 91) % (kH - 16), 16, 16, icon.dc, 0, 0, 16, 16, bf);
      },
      [&] {
        cairo_t* cr = cairo_create(s);
        for (int i = 0; i < 200; ++i) rawPaint(cr, band, 10, (i * 13) % (kH - 77), 780, 77);
        for (int i = 0; i < 2000; ++i) rawPaint(cr, icon, (i * 37) % (kW - 16), (i * 91) % (kH - 16), 16, 16);
        cairo_destroy(cr);
        cairo_surface_flush(s);
      });
  cairo_surface_destroy(s);
}
BENCHMARK(BM_AlphaBlend)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(9));

// 10^4 single-line DrawText calls against Pango layouts shown directly,
// both in the same face at the same pixel size.
void BM_DrawText(benchmark::State& state) {
  const int n = 10000;
  Target t;
  HFONT f = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Liberation Sans");
  SelectObject(t.dc, f);
  SetBkMode(t.dc, TRANSPARENT);
  std::vector<std::u16string> lines;
  std::vector<std::string> lines8;
  for (int i = 0; i < 64; ++i) {
    std::string s = "Task " + std::to_string(i * 7919) + ": review the quarterly plan";
    lines8.push_back(s);
    lines.push_back(std::u16string(s.begin(), s.end()));
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoContext* ctx = pango_font_map_create_context(map);
  PangoLayout* layout = pango_layout_new(ctx);
  PangoFontDescription* desc = pango_font_description_from_string("Liberation Sans 12px");
  pango_layout_set_font_description(layout, desc);
  std::vector<double> ratios;
  int round = 0;
  for (auto _ : state) {
    const double gdi = RunPair(
        round++, ratios,
        [&] {
          for (int i = 0; i < n; ++i) {
            int y = (i * 14) % (kH - 14);
            RECT r{4, y, kW - 4, y + 14};
            DrawText(t.dc, lines[i & 63].c_str(), -1, &r, DT_SINGLELINE | DT_LEFT | DT_VCENTER);
          }
        },
        [&] {
          cairo_t* cr = cairo_create(s);
          cairo_set_source_rgb(cr, 0, 0, 0);
          for (int i = 0; i < n; ++i) {
            int y = (i * 14) % (kH - 14);
            const std::string& l = lines8[i & 63];
            pango_layout_set_text(layout, l.data(), static_cast<int>(l.size()));
            PangoRectangle ext;
            pango_layout_get_pixel_extents(layout, nullptr, &ext);  // the centring DrawText does
            cairo_move_to(cr, 4, y + (14 - ext.height) / 2);
            pango_cairo_show_layout(cr, layout);
          }
          cairo_destroy(cr);
        });
    state.SetIterationTime(gdi);
  }
  state.counters["x_cairo"] = Median(ratios);
  pango_font_description_free(desc);
  g_object_unref(layout);
  g_object_unref(ctx);
  cairo_surface_destroy(s);
  SelectObject(t.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}
BENCHMARK(BM_DrawText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(7));

}  // namespace
